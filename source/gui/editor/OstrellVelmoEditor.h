#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "painting/CachedLayer.h"
#include "spectrum/CurveNodeAttachments.h"
#include "editor/KnobBindings.h"
#include "widgets/OstrelButtons.h"
#include "widgets/OstrelLookAndFeel.h"
#include "widgets/OstrelMeters.h"
#include "widgets/OstrelTooltips.h"
#include "widgets/PolledAttachments.h"
#include "PresetLibrary.h"
#include "spectrum/SpectrumView.h"
#include "editor/TooltipTexts.h"

#include <array>
#include <memory>

class OstrellVelmoProcessor;

/**
    The plug-in's window: a knob per row of knobBindings, the trim fader, DELTA and BYPASS, the
    channel mode, KEY (with its light) and LIVE in DELTA's column, the spectrum view with the
    depth curve's nodes (curveNodeBindings), two output meters, the latency read-out and,
    between the product's name and the read-out, undo and redo and the A/B sets, refreshed
    from the processor every 33 ms. Each widget carries its component ID (ComponentIds.h).

    Members are declared so that attachments and the tooltip manager go before the widgets they
    refer to, and the look and feel after every widget that draws through it.
*/
class OstrellVelmoEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit OstrellVelmoEditor (OstrellVelmoProcessor&);
    ~OstrellVelmoEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    struct Knob
    {
        juce::Slider slider;
        juce::Label label { {}, {} };
        std::unique_ptr<PolledSliderAttachment> attachment;
    };

    void setupKnob (Knob&, const juce::String& parameterId, const juce::String& caption,
                    const juce::String& suffix, const TooltipText& tooltip);
    void setComponentIds();
    static void layoutKnob (Knob&, juce::Rectangle<int> cell, int largestDiameter);

    void paintChassis (juce::Graphics&) const;
    void drawTitle (juce::Graphics&) const;
    void drawFooter (juce::Graphics&) const;
    int titleWidth (bool withWordmark) const;

    // The channel mode, KEY and LIVE (EditorModeControls.cpp).
    void setupModeControls();
    void layoutModeControls (juce::Rectangle<int> deltaColumn);
    void refreshModeControls();

    void setupEditButtons();
    void layoutEditButtons (juce::Rectangle<int> strip);
    void showEditState();

    // The preset menu (EditorPresets.cpp).
    void setupPresetButtons();
    void layoutPresetButtons (juce::Rectangle<int> strip);
    void showPresetMenu();
    void askForPresetName (const juce::String& title, const juce::String& initialName,
                           const std::function<PresetLibrary::Problem (const juce::String&)>& use);
    void confirmDeletingPreset();
    void showPresetOutcome (const PresetLibrary::Problem&);
    void showPresetState();

public:
    /** What the preset menu's items do, for the menu and for tests. */
    enum class PresetCommand
    {
        save,
        saveAs,
        rename,
        remove,
        showFolder
    };
    /** Whether the menu offers the folder: where the system has a file manager to show it. */
    static bool canShowPresetFolder();

private:
    void runPresetCommand (PresetCommand);

    OstrellVelmoProcessor& processorRef;
    OstrelLookAndFeel lookAndFeel { velmoTheme };
    juce::Image wordmarkImage;
    juce::Image logoImage;
    juce::Rectangle<int> headerArea, spectrumArea, knobArea, sideArea;
    juce::Rectangle<int> titleArea;
    CachedLayer chassisLayer;

    SpectrumView spectrumView;
    CurveNodeAttachments curveAttachments { processorRef, spectrumView };
    std::array<Knob, numKnobs> knobs;
    OstrelPillButton deltaButton { "DELTA" };
    std::unique_ptr<PolledButtonAttachment> deltaAttachment;
    juce::Label trimLabel { {}, {} };
    juce::Label latencyLabel { {}, {} };
    juce::Slider trimSlider;
    juce::ToggleButton bypassButton;
    OstrelLadderMeter ladderMeter;
    OstrelVuArc vuArc;
    std::unique_ptr<PolledSliderAttachment> trimAttachment;
    std::unique_ptr<PolledButtonAttachment> bypassAttachment;

    // The mode controls in DELTA's column.
    juce::ComboBox channelsBox;
    juce::Label channelsLabel { {}, {} };
    OstrelLightPillButton keyButton { "KEY" };
    OstrelPillButton liveButton { "LIVE" };
    std::unique_ptr<PolledComboBoxAttachment> channelsAttachment;
    std::unique_ptr<PolledButtonAttachment> keyAttachment, liveAttachment;

    // The header's strip, between the product's name and the latency read-out.
    OstrelArrowButton undoButton { "undo", OstrelArrowButton::Direction::back };
    OstrelArrowButton redoButton { "redo", OstrelArrowButton::Direction::forward };
    OstrelSetSwitch setSwitch { "sets" };
    OstrelPillButton copySetButton { "COPY" };
    juce::uint32 shownEditCount = 0;
    OstrelArrowButton previousPresetButton { "previousPreset", OstrelArrowButton::Direction::previous };
    OstrelPresetButton presetButton { "presets" };
    OstrelArrowButton nextPresetButton { "nextPreset", OstrelArrowButton::Direction::next };
    int presetMessageTicks = 0; // how long the message on the preset button stays
    std::unique_ptr<juce::AlertWindow> presetDialog;
    bool showWordmark = true;

    OstrelTooltips tooltips { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrellVelmoEditor)
};
