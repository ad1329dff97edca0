/*
 * Carries values both ways between the curve nodes' parameters and the spectrum view. Handle
 * actions arrive through the pointer given to the view, set parameters inside gestures, and show
 * at once because the parameters are read back into the view's nodes. A drag opens two gestures at
 * its start and closes them at its end, with inGesture guarding the pairing. The destructor
 * detaches from the view first, then ends what is still open.
 */
#include "spectrum/CurveNodeAttachments.h"

#include "OstrellVelmoProcessor.h"
#include "spectrum/SpectrumView.h"

CurveNodeAttachments::CurveNodeAttachments (OstrellVelmoProcessor& owner, SpectrumView& shownOn) : processor (owner), view (shownOn)
{
    const auto bind = [this] (std::optional<PolledParameterAttachment>& attachment, std::size_t row) {
        // A shelf's width row equals numParameters, so its attachment stays empty.
        if (row >= numParameters)
            return;
        attachment.emplace (processor.parameterTree, parameterTable[row].id, [] (float) {}); // refresh() shows the nodes
        attachment->recordGesturesIn (processor.windowEdits);
    };
    for (std::size_t i = 0; i < numCurveNodes; ++i)
    {
        const auto& binding = curveNodeBindings[i];
        bind (nodes[i].frequency, binding.frequency);
        bind (nodes[i].amount, binding.amount);
        bind (nodes[i].width, binding.width);
        jassert (nodes[i].frequency && nodes[i].amount && binding.hasWidth() == nodes[i].width.has_value());
    }
    refresh();
    view.setNodeActions (this);
}

CurveNodeAttachments::~CurveNodeAttachments()
{
    view.setNodeActions (nullptr);
    for (std::size_t i = 0; i < numCurveNodes; ++i)
        if (nodes[i].inGesture)
            dragEnded (i);
    // Without this, the processor would keep the listen call after the window had gone.
    if (listening >= 0)
        processor.clearListenNode();
}

float CurveNodeAttachments::valueOf (const std::optional<PolledParameterAttachment>& attachment, float otherwise)
{
    // The parameter holds a 0 to 1 position, converted here to its own units.
    return attachment ? attachment->parameter.convertFrom0to1 (attachment->parameter.getValue()) : otherwise;
}

void CurveNodeAttachments::refresh()
{
    for (std::size_t i = 0; i < numCurveNodes; ++i)
    {
        auto& shown = view.curveNodes[i];
        shown.frequencyHz = valueOf (nodes[i].frequency, shown.frequencyHz);
        shown.amountPercent = valueOf (nodes[i].amount, shown.amountPercent);
        // The shown width is its own fallback, so a shelf's stays as it was.
        shown.widthOctaves = valueOf (nodes[i].width, shown.widthOctaves);
    }
}

void CurveNodeAttachments::showNow()
{
    refresh();
    view.repaintWhatChanged();
}

void CurveNodeAttachments::dragStarted (std::size_t node)
{
    auto& n = nodes[node];
    // A second start would open the gestures twice, though the end closes them once.
    if (n.inGesture || ! n.frequency || ! n.amount)
        return;
    n.inGesture = true;
    n.frequency->beginGesture();
    n.amount->beginGesture();
}

void CurveNodeAttachments::dragged (std::size_t node, float frequencyHz, float amountPercent)
{
    auto& n = nodes[node];
    if (! n.inGesture)
        return;
    n.frequency->setValueAsPartOfGesture (frequencyHz);
    n.amount->setValueAsPartOfGesture (amountPercent);
    showNow();
}

void CurveNodeAttachments::dragEnded (std::size_t node)
{
    auto& n = nodes[node];
    if (! n.inGesture)
        return;
    n.inGesture = false;
    n.frequency->endGesture();
    n.amount->endGesture();
}

void CurveNodeAttachments::widthScaled (std::size_t node, float factor)
{
    auto& width = nodes[node].width;
    if (! width || nodes[node].inGesture)
        return;
    width->setValueAsCompleteGesture (valueOf (width, 1.0f) * factor);
    showNow();
}

void CurveNodeAttachments::amountReset (std::size_t node)
{
    auto& amount = nodes[node].amount;
    // A complete gesture here would nest inside the one the drag holds open.
    if (! amount || nodes[node].inGesture)
        return;
    amount->setValueAsCompleteGesture (0.0f);
    showNow();
}

void CurveNodeAttachments::listenHeld (std::size_t node, bool held)
{
    if (held)
    {
        listening = static_cast<int> (node);
        processor.setListenNode (listening);
    }
    else if (listening == static_cast<int> (node))
    {
        // If node 4 took over from node 2, releasing node 2 leaves node 4 playing.
        listening = -1;
        processor.clearListenNode();
    }
}
