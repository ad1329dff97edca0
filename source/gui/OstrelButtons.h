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
