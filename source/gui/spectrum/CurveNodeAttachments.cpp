#include "spectrum/CurveNodeAttachments.h"

#include "OstrellVelmoProcessor.h"
#include "spectrum/SpectrumView.h"

CurveNodeAttachments::CurveNodeAttachments (OstrellVelmoProcessor& owner, SpectrumView& shownOn) : processor (owner), view (shownOn)
{
    const auto parameter = [this] (std::size_t row) {
        return row < numParameters ? processor.parameterTree.getParameter (parameterTable[row].id) : nullptr;
    };
    for (std::size_t i = 0; i < numCurveNodes; ++i)
    {
        const auto& binding = curveNodeBindings[i];
        nodes[i] = { parameter (binding.frequency), parameter (binding.amount), parameter (binding.width) };
        jassert (nodes[i].frequency != nullptr && nodes[i].amount != nullptr && (binding.hasWidth() == (nodes[i].width != nullptr)));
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
    if (listening >= 0)
        processor.clearListenNode();
}

float CurveNodeAttachments::valueOf (const juce::RangedAudioParameter* parameter, float otherwise)
{
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : otherwise;
}

void CurveNodeAttachments::refresh()
{
    for (std::size_t i = 0; i < numCurveNodes; ++i)
    {
        auto& shown = view.curveNodes[i];
        shown.frequencyHz = valueOf (nodes[i].frequency, shown.frequencyHz);
        shown.amountPercent = valueOf (nodes[i].amount, shown.amountPercent);
        shown.widthOctaves = valueOf (nodes[i].width, shown.widthOctaves);
    }
}

void CurveNodeAttachments::showNow()
{
    refresh();
    view.repaintWhatChanged();
}

void CurveNodeAttachments::set (juce::RangedAudioParameter& parameter, float value)
{
    const auto normalised = parameter.convertTo0to1 (parameter.getNormalisableRange().snapToLegalValue (value));
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void CurveNodeAttachments::beginGesture (juce::RangedAudioParameter& parameter)
{
    parameter.beginChangeGesture();
    processor.windowEdits.beginGesture (static_cast<size_t> (parameter.getParameterIndex()));
}

void CurveNodeAttachments::endGesture (juce::RangedAudioParameter& parameter)
{
    parameter.endChangeGesture();
    processor.windowEdits.endGesture (static_cast<size_t> (parameter.getParameterIndex()));
}

void CurveNodeAttachments::dragStarted (std::size_t node)
{
    auto& n = nodes[node];
    if (n.inGesture || n.frequency == nullptr || n.amount == nullptr)
        return;
    n.inGesture = true;
    beginGesture (*n.frequency);
    beginGesture (*n.amount);
}

void CurveNodeAttachments::dragged (std::size_t node, float frequencyHz, float amountPercent)
{
    auto& n = nodes[node];
    if (! n.inGesture)
        return;
    set (*n.frequency, frequencyHz);
    set (*n.amount, amountPercent);
    showNow();
}

void CurveNodeAttachments::dragEnded (std::size_t node)
{
    auto& n = nodes[node];
    if (! n.inGesture)
        return;
    n.inGesture = false;
    endGesture (*n.frequency);
    endGesture (*n.amount);
}

void CurveNodeAttachments::widthScaled (std::size_t node, float factor)
{
    auto* width = nodes[node].width;
    if (width == nullptr || nodes[node].inGesture)
        return;
    beginGesture (*width);
    set (*width, valueOf (width, 1.0f) * factor);
    endGesture (*width);
    showNow();
}

void CurveNodeAttachments::amountReset (std::size_t node)
{
    auto* amount = nodes[node].amount;
    if (amount == nullptr || nodes[node].inGesture)
        return;
    beginGesture (*amount);
    set (*amount, 0.0f);
    endGesture (*amount);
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
        listening = -1;
        processor.clearListenNode();
    }
}
