#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rounded on/off button showing its text; tinted with the accent while on. */
class OstrelPillButton : public juce::Button
{
public:
    explicit OstrelPillButton (const juce::String& buttonText);
    ~OstrelPillButton() override;

    void paintButton (juce::Graphics&, bool drawnAsHighlighted, bool drawnAsDown) override;
};

/** The "EN | ES" switch of the tooltip language; its owner decides which half is marked. */
class OstrelLangSwitch : public juce::Button
{
public:
    explicit OstrelLangSwitch (const juce::String& name);
    ~OstrelLangSwitch() override;

    void paintButton (juce::Graphics&, bool drawnAsHighlighted, bool drawnAsDown) override;

    bool showsSpanish = false;
};

/** A small square button with a curved arrow: back (undo) or forward (redo); dimmed while
    disabled. */
class OstrelArrowButton : public juce::Button
{
public:
    enum class Direction
    {
        back,
        forward
    };

    OstrelArrowButton (const juce::String& name, Direction);
    ~OstrelArrowButton() override;

    void paintButton (juce::Graphics&, bool drawnAsHighlighted, bool drawnAsDown) override;

private:
    Direction direction;
};

/** The "A | B" switch of the two sets of settings; its owner marks the active half. */
class OstrelSetSwitch : public juce::Button
{
public:
    explicit OstrelSetSwitch (const juce::String& name);
    ~OstrelSetSwitch() override;

    void paintButton (juce::Graphics&, bool drawnAsHighlighted, bool drawnAsDown) override;

    /** Marks A (0) or B (1), repainting only when that changes. */
    void showActiveSet (int set);
    int shownSet() const { return activeSet; }

private:
    int activeSet = 0;
};
