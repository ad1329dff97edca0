#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "painting/ShadowCache.h"
#include "Theme.h"

/**
    The plug-in's appearance: palette and theme colours, the two embedded typefaces, and the
    drawing of the framework widgets the window uses (knobs, fader, bypass switch, the channel
    mode's box, tooltips).
*/
class OstrelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit OstrelLookAndFeel (const Theme& theme);
    ~OstrelLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool drawnAsHighlighted, bool drawnAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool drawnAsHighlighted, bool drawnAsDown) override;

    /** Where the bypass switch's light sits inside the switch: the part that pulses while the effect runs. */
    static juce::Rectangle<float> bypassLightArea (juce::Rectangle<float> switchBounds);

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The VT323 display face at the given height (the default face if it failed to load). */
    juce::Font getDisplayFont (float height) const;

    /** Written by every construction: the look and feel built last colours the whole process. */
    static juce::Colour accent, accentDark, accentMid;

private:
    static juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height);
    static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr displayTypeface;
    ShadowCache shadows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelLookAndFeel)
};
