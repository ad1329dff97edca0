#pragma once

#include "spectrum/CurveNodeHandle.h"
#include "spectrum/CurveNodes.h"
#include "widgets/PolledAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

class OstrellVelmoProcessor;
class SpectrumView;

/**
    Binds the spectrum view's curve nodes to their parameters: refresh() shows the parameters'
    values (read on the window's tick, as the other controls' are), and each drag, wheel turn and
    double-click of a handle sets them inside the host's begin and end of a gesture, so hosts
    record it as automation and as one undo step, and so does the window's own history. Holding a node is the processor's listen call,
    a state of the window alone: letting go, or closing the window, ends it.
*/
class CurveNodeAttachments final : public CurveNodeActions
{
public:
    CurveNodeAttachments (OstrellVelmoProcessor&, SpectrumView&);
    ~CurveNodeAttachments() override;

    /** Shows the parameters' current values in the view's nodes. */
    void refresh();

    void dragStarted (std::size_t node) override;
    void dragged (std::size_t node, float frequencyHz, float amountPercent) override;
    void dragEnded (std::size_t node) override;
    void widthScaled (std::size_t node, float factor) override;
    void amountReset (std::size_t node) override;
    void listenHeld (std::size_t node, bool held) override;

private:
    /** A node's parameters, each set in gestures the host sees that are steps of the window's
        undo history, as the other controls' are; refresh() shows them in the view itself. */
    struct NodeParameters
    {
        std::optional<PolledParameterAttachment> frequency, amount;
        std::optional<PolledParameterAttachment> width; // none on a shelf
        bool inGesture = false;
    };

    static float valueOf (const std::optional<PolledParameterAttachment>&, float otherwise);
    void showNow();

    OstrellVelmoProcessor& processor;
    SpectrumView& view;
    std::array<NodeParameters, numCurveNodes> nodes;
    int listening = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveNodeAttachments)
};
