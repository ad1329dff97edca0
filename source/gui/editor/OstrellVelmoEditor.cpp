/*
 * Builds the plug-in's window, lays it out and keeps it in step with the processor. The
 * constructor ties the controls to parameters and ends with setSize() and the timer, because both
 * lead to code that expects the controls to be set up. From then on a 33 ms tick pulls parameter
 * values, band levels, latency and the output peak from the processor. Edits go the other way
 * through the attachments, whose gestures land in the processor's windowEdits; the undo, redo, A/B
 * and copy buttons and the shortcut keys act on that same object. Layout cuts strips off shrinking
 * rectangles, so the order of the cuts decides the geometry.
 */
#include "editor/OstrellVelmoEditor.h"

#include "BinaryData.h"
#include "editor/ComponentIds.h"
#include "OstrellVelmoProcessor.h"
#include "ParamIDs.h"

namespace
{
/**
    The window's two pictures, decoded once per process: every window opened later shares their
    pixels (reference-counted, and only ever read). Not through the framework's image cache,
    whose timer outlives the window: a host that unloads the plug-in from its own thread would
    delete it running. These are freed with the plug-in's other statics.
*/
struct DecodedPictures
{
    juce::Image wordmark = juce::ImageFileFormat::loadFrom (BinaryData::wordmark_png,
                                                            static_cast<size_t> (BinaryData::wordmark_pngSize));
    juce::Image logo = juce::ImageFileFormat::loadFrom (BinaryData::dog_png, static_cast<size_t> (BinaryData::dog_pngSize));
};

const DecodedPictures& decodedPictures()
{
    // A function-local static is built on the first call, so a process that opens no window
    // decodes nothing. C++ lets one thread run the initialiser while any other waits for it.
    static const DecodedPictures pictures;
    return pictures;
}
} // namespace

OstrellVelmoEditor::OstrellVelmoEditor (OstrellVelmoProcessor& owner)
    : juce::AudioProcessorEditor (owner), processorRef (owner)
{
    setLookAndFeel (&lookAndFeel);
    processorRef.takeOutputPeakDb(); // a peak from before the window opened is not news

    wordmarkImage = decodedPictures().wordmark;
    logoImage = decodedPictures().logo;

    addAndMakeVisible (spectrumView);
    tooltips.add (spectrumView, tooltipTexts::spectrum);
    for (std::size_t i = 0; i < numCurveNodes; ++i)
        tooltips.add (spectrumView.nodeHandle (i), curveNodeBindings[i].tooltip);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        // Knob i takes row i of knobBindings, and the row's parameter is an index into
        // parameterTable. setComponentIds() and resized() go by the same i, so reordering the rows
        // moves knob, caption, size and ID together.
        const auto& binding = knobBindings[i];
        const auto& parameter = parameterTable[binding.parameter];
        setupKnob (knobs[i], parameter.id, binding.caption, juce::String (" ") + parameter.unit, binding.tooltip);
    }

    // A plain JUCE button does not toggle on a click unless told to. The bypass switch is a
    // ToggleButton, which does so by itself.
    deltaButton.setClickingTogglesState (true);
    addAndMakeVisible (deltaButton);
    deltaAttachment = std::make_unique<PolledButtonAttachment> (processorRef.parameterTree, ParamIDs::delta, deltaButton);
    tooltips.add (deltaButton, tooltipTexts::delta);

    trimSlider.setSliderStyle (juce::Slider::LinearVertical);
    trimSlider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 18);
    addAndMakeVisible (trimSlider);

    trimLabel.setText ("[ TRIM ]", juce::dontSendNotification);
    trimLabel.setJustificationType (juce::Justification::centred);
    trimLabel.setColour (juce::Label::textColourId, textColour);
    addAndMakeVisible (trimLabel);

    latencyLabel.setJustificationType (juce::Justification::centredRight);
    latencyLabel.setColour (juce::Label::textColourId, dimColour);
    addAndMakeVisible (latencyLabel);
    tooltips.add (latencyLabel, tooltipTexts::latency);

    addAndMakeVisible (ladderMeter);
    addAndMakeVisible (vuArc);
    addAndMakeVisible (bypassButton);
    addAndMakeVisible (tooltips.langSwitch);

    trimAttachment = std::make_unique<PolledSliderAttachment> (processorRef.parameterTree, ParamIDs::trim, trimSlider);
    bypassAttachment = std::make_unique<PolledButtonAttachment> (processorRef.parameterTree, ParamIDs::bypass, bypassButton);
    tooltips.add (trimSlider, tooltipTexts::trim);
    tooltips.add (bypassButton, tooltipTexts::bypass);

    // Gives the attachments the history that undo() and redo() work on. A knob whose parameter was
    // not found has no attachment and is passed over.
    for (auto& knob : knobs)
        if (knob.attachment != nullptr)
            knob.attachment->recordGesturesIn (processorRef.windowEdits);
    deltaAttachment->recordGesturesIn (processorRef.windowEdits);
    trimAttachment->recordGesturesIn (processorRef.windowEdits);
    bypassAttachment->recordGesturesIn (processorRef.windowEdits);
    setupModeControls();
    setupEditButtons();
    setupPresetButtons();

    setComponentIds();
    // Clicks on the controls give the window the keyboard focus, for its undo and redo keys.
    setWantsKeyboardFocus (true);

    // setSize() calls resized() before it returns, so the children have to be set up by now. 1100
    // x 640 lies inside the limits below, which therefore leave the opening size alone.
    setSize (1100, 640);
    setResizable (true, true);
    setResizeLimits (940, 580, 1700, 1000);

    // About 30 ticks a second. timerCallback() uses the delta, trim and bypass attachments without
    // a null check, so they must exist before the timer runs.
    startTimer (33);
}

OstrellVelmoEditor::~OstrellVelmoEditor()
{
    stopTimer();
    presetDialog.reset();
    // The window is the base class and outlives its lookAndFeel member, so it has to let go of it
    // here; JUCE asserts when a look and feel is destroyed while a component still uses it.
    setLookAndFeel (nullptr);
}

void OstrellVelmoEditor::setupKnob (Knob& knob, const juce::String& parameterId, const juce::String& caption,
                                    const juce::String& suffix, const TooltipText& tooltip)
{
    knob.slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Only a starting size: layoutKnob() sets the text box again to suit the knob's diameter.
    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);
    knob.slider.setTextValueSuffix (suffix);
    addAndMakeVisible (knob.slider);

    knob.label.setText (caption, juce::dontSendNotification);
    knob.label.setJustificationType (juce::Justification::centred);
    knob.label.setColour (juce::Label::textColourId, textColour);
    addAndMakeVisible (knob.label);

    // getParameter() returns null for an unknown ID. The knob is then still shown with its caption
    // and tooltip but has no attachment, which is why the loops over the knobs test for one.
    if (processorRef.parameterTree.getParameter (parameterId) != nullptr)
        knob.attachment = std::make_unique<PolledSliderAttachment> (processorRef.parameterTree, parameterId, knob.slider);
    tooltips.add (knob.slider, tooltip);
}

void OstrellVelmoEditor::setComponentIds()
{
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const juce::String id (parameterTable[knobBindings[i].parameter].id);
        knobs[i].slider.setComponentID (id);
        knobs[i].label.setComponentID (id + componentIds::captionSuffix);
    }
    deltaButton.setComponentID (ParamIDs::delta);
    trimSlider.setComponentID (ParamIDs::trim);
    bypassButton.setComponentID (ParamIDs::bypass);
    trimLabel.setComponentID (componentIds::trimCaption);
    spectrumView.setComponentID (componentIds::spectrum);
    latencyLabel.setComponentID (componentIds::latency);
    ladderMeter.setComponentID (componentIds::ladderMeter);
    vuArc.setComponentID (componentIds::vuArc);
    tooltips.langSwitch.setComponentID (componentIds::language);
    undoButton.setComponentID (componentIds::undo);
    redoButton.setComponentID (componentIds::redo);
    setSwitch.setComponentID (componentIds::setSwitch);
    copySetButton.setComponentID (componentIds::copySet);
    previousPresetButton.setComponentID (componentIds::previousPreset);
    presetButton.setComponentID (componentIds::presetMenu);
    nextPresetButton.setComponentID (componentIds::nextPreset);
}

void OstrellVelmoEditor::setupEditButtons()
{
    auto& edits = processorRef.windowEdits;
    // edits is itself a reference, so capturing it by reference binds the callback to the
    // processor's object and not to this function's local name. It stays valid after the return,
    // as long as the processor outlives the window.
    undoButton.onClick = [&edits] { edits.undo(); };
    redoButton.onClick = [&edits] { edits.redo(); };
    setSwitch.onClick = [&edits] { edits.swapSets(); };
    copySetButton.onClick = [&edits] { edits.copyActiveToOther(); };
    for (auto* button : std::initializer_list<juce::Button*> { &undoButton, &redoButton, &setSwitch, &copySetButton })
    {
        // A button that refuses the focus lets a click pass it to the window, where keyPressed()
        // waits for the shortcuts.
        button->setWantsKeyboardFocus (false);
        addAndMakeVisible (button);
    }
    tooltips.add (undoButton, tooltipTexts::undo);
    tooltips.add (redoButton, tooltipTexts::redo);
    tooltips.add (setSwitch, tooltipTexts::setSwitch);
    tooltips.add (copySetButton, tooltipTexts::copySet);
    showEditState();
}

/** The buttons show what the history and the sets hold; looked at on each tick, redrawn only
    when the window's edits moved. */
void OstrellVelmoEditor::showEditState()
{
    const auto& edits = processorRef.windowEdits;
    // Remembered so that timerCallback() calls this again only once the count has moved on.
    shownEditCount = edits.changeCount();
    undoButton.setEnabled (edits.canUndo());
    redoButton.setEnabled (edits.canRedo());
    setSwitch.showActiveSet (edits.activeSet());
}

bool OstrellVelmoEditor::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    // commandModifier is Ctrl on Windows and Linux and Cmd on macOS. The modifiers have to match
    // exactly, so Ctrl+Shift+Z falls through to the redo test. The key counts as handled even if
    // there is nothing to undo; other keys return false and travel on.
    if (key == juce::KeyPress ('z', command, 0))
    {
        processorRef.windowEdits.undo();
        return true;
    }
    if (key == juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0) || key == juce::KeyPress ('y', command, 0))
    {
        processorRef.windowEdits.redo();
        return true;
    }
    return false;
}

//==============================================================================
void OstrellVelmoEditor::resized()
{
    const auto width = getWidth(), height = getHeight();
    chassisLayer.invalidate();

    const auto footer = juce::jmin (height, 22);
    tooltips.langSwitch.setBounds ((width - 60) / 2, height - footer + (footer - 17) / 2, 60, 17);

    auto area = getLocalBounds().reduced (22, 18);
    area.removeFromBottom (8);

    headerArea = area.removeFromTop (54);
    area.removeFromTop (8);

    auto header = headerArea.reduced (10, 8);
    // Cut from right to left. In a window 1100 wide the padded header has 1036, and 110, 96, 10
    // and 200 come off it, leaving 620 for the title and the strip.
    bypassButton.setBounds (header.removeFromRight (110));
    vuArc.setBounds (header.removeFromRight (96).reduced (2, 2));
    header.removeFromRight (10);
    latencyLabel.setBounds (header.removeFromRight (200));
    titleArea = header;
    // The strip wants room for the edit buttons and a preset name; a narrow window drops the
    // wordmark for it (the emblem and the name stay).
    constexpr int stripWanted = 380;
    // Of those 620 the title may take 240 with its wordmark. At the minimum width of 940 only 460
    // are left, so it may take 80.
    showWordmark = header.getWidth() - titleWidth (true) >= stripWanted;
    header.removeFromLeft (titleWidth (showWordmark));
    layoutEditButtons (header);

    sideArea = area.removeFromRight (112);
    area.removeFromRight (8);

    // 36 per cent of the remaining height, held between 190 and 260 and capped at what there is.
    // At the opening size 534 * 36 / 100 gives 192; at the minimum height 474 gives 170, which is
    // raised to 190.
    const auto knobPanelHeight = juce::jmin (area.getHeight(), juce::jlimit (190, 260, area.getHeight() * 36 / 100));
    knobArea = area.removeFromBottom (knobPanelHeight);
    area.removeFromBottom (8);

    spectrumArea = area;
    spectrumView.setBounds (spectrumArea.reduced (8, 8));

    auto row = knobArea.reduced (12, 8);
    const auto deltaColumn = row.removeFromRight (110);
    // Integer division: the remainder, less than one pixel per knob, stays empty at the right of
    // the row.
    const auto cellWidth = row.getWidth() / static_cast<int> (knobs.size());
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const juce::Rectangle<int> cell (row.getX() + static_cast<int> (i) * cellWidth, row.getY(), cellWidth, row.getHeight());
        layoutKnob (knobs[i], cell.reduced (2, 2), knobBindings[i].size == KnobSize::large ? 84 : 62);
    }

    deltaButton.setBounds (deltaColumn.getX() + 6, deltaColumn.getY() + (deltaColumn.getHeight() - 40) / 2,
                           deltaColumn.getWidth() - 12, 40);
    layoutModeControls (deltaColumn);

    auto side = sideArea.reduced (10, 10);
    // Cut first, so that the caption spans the panel beneath both the meter and the fader.
    trimLabel.setBounds (side.removeFromBottom (20));
    ladderMeter.setBounds (side.removeFromLeft (16));
    trimSlider.setBounds (side);
}

/** From the right of the strip (beside the latency read-out): A/B and copy, then undo and redo. */
void OstrellVelmoEditor::layoutEditButtons (juce::Rectangle<int> strip)
{
    strip.removeFromRight (6);
    // strip is captured by reference and loses its right end with each call, so the calls run from
    // the rightmost widget to the leftmost.
    const auto place = [&strip] (juce::Component& widget, int width, int gapAfter) {
        auto cell = strip.removeFromRight (width);
        widget.setBounds (cell.withSizeKeepingCentre (width, juce::jmin (cell.getHeight(), 26)));
        strip.removeFromRight (gapAfter);
    };
    // With the 6 above, these widths and gaps add up to 206. Of the 380 that resized() asks for,
    // 174 remain for the preset buttons.
    place (copySetButton, 56, 4);
    place (setSwitch, 56, 12);
    place (redoButton, 28, 4);
    place (undoButton, 28, 12);
    layoutPresetButtons (strip);
}

void OstrellVelmoEditor::layoutKnob (Knob& knob, juce::Rectangle<int> cell, int largestDiameter)
{
    const auto captionHeight = juce::jmin (cell.getHeight(), 18);
    const auto rest = cell.getHeight() - captionHeight;
    // The dial may be as wide as the cell and as tall as the caption and text box allow. A cell of
    // 90 x 172 gives min (90, 154 - 18) = 90, so a large knob keeps its 84; a cell 60 wide cuts it
    // to 60. It does not shrink below 36.
    const auto s = juce::jmin (cell.getWidth(), rest - 18);
    const auto diameter = largestDiameter < s ? largestDiameter : juce::jmax (s, 36);
    const auto boxWidth = juce::jmax (diameter, 64);

    knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, boxWidth, 16);
    // Centres dial and text box below the caption's share: for a cell 172 high and a diameter of
    // 84, (154 - 84 - 18) / 2 is 26. The caption then sits right above the dial, not at the top of
    // the cell.
    const auto top = cell.getY() + captionHeight + (rest - diameter - 18) / 2;
    knob.slider.setBounds (cell.getX() + (cell.getWidth() - boxWidth) / 2, top, boxWidth, diameter + 18);
    knob.label.setBounds (cell.getX(), top - 18, cell.getWidth(), 18);
}

//==============================================================================
void OstrellVelmoEditor::timerCallback()
{
    // The controls follow automation here, on the message thread (see PolledAttachments.h).
    for (auto& knob : knobs)
        if (knob.attachment != nullptr)
            knob.attachment->refresh();
    // The list needs a single pointer type, so trim, which has a slider attachment, gets its own
    // call.
    for (auto* attachment : { deltaAttachment.get(), bypassAttachment.get() })
        attachment->refresh();
    trimAttachment->refresh();
    refreshModeControls();
    if (processorRef.windowEdits.changeCount() != shownEditCount)
        showEditState();
    showPresetState();

    const auto& bands = processorRef.getEngine().getDisplayBands();
    std::array<float, SpectrumView::numBands> levels {}, reductions {};
    for (size_t i = 0; i < levels.size(); ++i)
    {
        // Relaxed loads put no order between the bands, so one picture can mix values from two
        // updates. For a display that is redrawn from fresh values on the next tick this does no
        // harm.
        levels[i] = bands.bandLevelDb[i].load (std::memory_order_relaxed);
        reductions[i] = bands.bandReductionDb[i].load (std::memory_order_relaxed);
    }
    // The bands, the rate, the focus edges and the curve nodes all have to be handed over before
    // repaintWhatChanged() decides what looks different.
    spectrumView.setBands (levels, reductions);
    spectrumView.sampleRate = static_cast<float> (processorRef.currentSampleRate.load());
    spectrumView.highFocusHz = processorRef.parameterTree.getRawParameterValue (ParamIDs::highFocus)->load();
    spectrumView.lowFocusHz = processorRef.parameterTree.getRawParameterValue (ParamIDs::lowFocus)->load();
    curveAttachments.refresh();
    // Each widget repaints only what would look different, so a still window costs nothing.
    spectrumView.repaintWhatChanged();

    const auto latency = static_cast<double> (processorRef.getEngine().getLatencySamples());
    // For example, 480 samples at 48 kHz read 10.0 ms. The label repaints only if its text
    // changes, so setting it on every tick costs little.
    const auto ms = latency * 1000.0 / processorRef.currentSampleRate.load();
    latencyLabel.setText ("LATENCIA " + juce::String (ms, 1) + " ms", juce::dontSendNotification);

    // Taken once and shared, so that both meters show the same reading.
    const auto level = processorRef.takeOutputPeakDb();
    ladderMeter.showLevel (level);
    vuArc.showLevel (level);

    // The light pulses while the effect runs; bypassed, it holds still and the switch repaints itself.
    if (! bypassButton.getToggleState())
        bypassButton.repaint (OstrelLookAndFeel::bypassLightArea (bypassButton.getLocalBounds().toFloat()).getSmallestIntegerContainer());

    // This tick is the display's frame clock: painting now saves the window a wake-up of its own.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}
