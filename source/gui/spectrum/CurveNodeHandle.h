#pragma once

#include "spectrum/CurveNodes.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SpectrumView;

/** What a node's handle asks of whatever binds the nodes to their parameters. */
struct CurveNodeActions
{
    virtual ~CurveNodeActions() = default;

    /** A drag moves the node's frequency and amount: one gesture from dragStarted to dragEnded. */
    virtual void dragStarted (std::size_t node) = 0;
    virtual void dragged (std::size_t node, float frequencyHz, float amountPercent) = 0;
    virtual void dragEnded (std::size_t node) = 0;
    /** The mouse wheel over a bell: its width times factor, as one gesture. */
    virtual void widthScaled (std::size_t node, float factor) = 0;
    /** A double-click: the node's amount back to 0, as one gesture. */
    virtual void amountReset (std::size_t node) = 0;
    /** Holding the node plays its region alone; letting go plays everything again. */
    virtual void listenHeld (std::size_t node, bool held) = 0;
};

/**
    The handle of one of the depth curve's nodes on the spectrum view: dragged with the left
    button (left/right its frequency, up/down its amount), turned with the wheel (a bell's width),
    double-clicked (its amount back to 0), held with the right button or Alt and the left (its
    region heard alone). It places itself nowhere: the view lays the handles out.
*/
class CurveNodeHandle final : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int size = 18;

    CurveNodeHandle (SpectrumView&, std::size_t node);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    bool isDragging() const { return dragging; }
    bool isHeldToListen() const { return listening; }

private:
    CurveNodeActions* actions() const;
    void setLit (bool& flag, bool on);

    SpectrumView& view;
    std::size_t node;
    juce::Point<float> centreAtDown, mouseAtDown; // in the view's coordinates
    bool armed = false, dragging = false, listening = false, hovered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveNodeHandle)
};

/** The value of the node being dragged, shown beside it. */
class CurveNodeReadout final : public juce::Component
{
public:
    CurveNodeReadout();
    void show (const juce::String& text, juce::Point<float> nodeCentre);
    void paint (juce::Graphics&) override;

private:
    juce::String text;
};
