// The mode controls in DELTA's column: the channel mode above DELTA, KEY and LIVE below it.
#include "editor/ComponentIds.h"
#include "editor/OstrellVelmoEditor.h"
#include "OstrellVelmoProcessor.h"
#include "ParamIDs.h"

namespace
{
/** Whether a key can reach the plug-in at all: it has a key bus a host can route a track into
    (the standalone app has the bus but no way to feed it). */
bool canTakeAKey (const OstrellVelmoProcessor& processor)
{
    return processor.getBusCount (true) > OstrellVelmoProcessor::sidechainBus
           && processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone;
}
} // namespace

void OstrellVelmoEditor::setupModeControls()
{
    auto& tree = processorRef.parameterTree;

    // The parameter's own choices, in its order, written as the window writes its captions.
    if (auto* channels = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (ParamIDs::channels)))
        for (int i = 0; i < channels->choices.size(); ++i)
            channelsBox.addItem (channels->choices[i].toUpperCase(), i + 1);
    channelsBox.setJustificationType (juce::Justification::centred);
    channelsBox.setRepaintsOnMouseActivity (true);
    addAndMakeVisible (channelsBox);
    // Clicks leave the keyboard focus with the window, for its undo and redo keys.
    channelsBox.setWantsKeyboardFocus (false);
    channelsAttachment = std::make_unique<PolledComboBoxAttachment> (tree, ParamIDs::channels, channelsBox);
    tooltips.add (channelsBox, tooltipTexts::channels);

    channelsLabel.setText ("CHANNELS", juce::dontSendNotification);
    channelsLabel.setJustificationType (juce::Justification::centred);
    channelsLabel.setColour (juce::Label::textColourId, textColour);
    addAndMakeVisible (channelsLabel);

    keyButton.setClickingTogglesState (true);
    liveButton.setClickingTogglesState (true);
    for (auto* pill : { static_cast<juce::Button*> (&keyButton), static_cast<juce::Button*> (&liveButton) })
    {
        pill->setWantsKeyboardFocus (false);
        addAndMakeVisible (pill);
    }
    keyButton.setEnabled (canTakeAKey (processorRef));
    keyAttachment = std::make_unique<PolledButtonAttachment> (tree, ParamIDs::sidechain, keyButton);
    liveAttachment = std::make_unique<PolledButtonAttachment> (tree, ParamIDs::live, liveButton);
    tooltips.add (keyButton, tooltipTexts::sidechain);
    tooltips.add (liveButton, tooltipTexts::live);

    // Live cannot be automated, but a change made here is still the host's to record and a step
    // of the window's history, as any other.
    channelsAttachment->recordGesturesIn (processorRef.windowEdits);
    keyAttachment->recordGesturesIn (processorRef.windowEdits);
    liveAttachment->recordGesturesIn (processorRef.windowEdits);

    channelsBox.setComponentID (ParamIDs::channels);
    channelsLabel.setComponentID (ParamIDs::channels + componentIds::captionSuffix);
    keyButton.setComponentID (ParamIDs::sidechain);
    liveButton.setComponentID (ParamIDs::live);
}

/** The channel mode and its caption stand above DELTA, KEY and LIVE below it, as wide as DELTA. */
void OstrellVelmoEditor::layoutModeControls (juce::Rectangle<int> column)
{
    constexpr int controlHeight = 24, captionHeight = 18, gapToDelta = 8, gapBetween = 4;
    const auto delta = deltaButton.getBounds();
    channelsBox.setBounds (delta.getX(), delta.getY() - gapToDelta - controlHeight, delta.getWidth(), controlHeight);
    channelsLabel.setBounds (column.getX(), channelsBox.getY() - captionHeight, column.getWidth(), captionHeight);
    keyButton.setBounds (delta.getX(), delta.getBottom() + gapToDelta, delta.getWidth(), controlHeight);
    liveButton.setBounds (delta.getX(), keyButton.getBottom() + gapBetween, delta.getWidth(), controlHeight);
}

/** On each tick: the controls follow automation, KEY's light whether a key arrives, and the
    spectrum view's key line the key's levels while one does. */
void OstrellVelmoEditor::refreshModeControls()
{
    channelsAttachment->refresh();
    keyAttachment->refresh();
    liveAttachment->refresh();

    const auto keyArrives = processorRef.isKeyArriving();
    keyButton.showLight (keyArrives);
    if (! keyArrives)
    {
        spectrumView.clearKeyBands();
        return;
    }
    const auto& bands = processorRef.getEngine().getKeyDisplayBands();
    std::array<float, SpectrumView::numBands> levels {};
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = bands.bandLevelDb[i].load (std::memory_order_relaxed);
    spectrumView.setKeyBands (levels);
}
