#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rounded on/off button showing its text; tinted with the accent while on. */
class OstrelPillButton : public juce::Button
{
public:
    explicit OstrelPillButton (const juce::String& buttonText);
    ~OstrelPillButton() override;

    void paintButton (juce::Graphics&, bool drawnAsHighlighted, bool drawnAsDown) override;

protected:
    juce::Rectangle<float> pillArea() const;
};

/** A pill with a small light left of its text, showing what the pill's own state cannot (KEY:
    whether a key arrives); its owner switches the light. */
class OstrelLightPillButton : public OstrelPillButton
{
public:
    using OstrelPillButton::OstrelPillButton;
    ~OstrelLightPillButton() override;

    void paintButton (juce::Graphics&, bool drawnAsHighlighted, bool drawnAsDown) override;

    /** Lights the light or puts it out, repainting only the light and only when it changes. */
    void showLight (bool lit);
    bool isLit() const { return lit; }

    /** Where the light sits, in the button's coordinates. */
    juce::Rectangle<float> lightArea() const;

private:
    bool lit = false;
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

/** A small square button with a curved arrow (undo, redo) or a triangle (the previous or next
    preset); dimmed while disabled. */
class OstrelArrowButton : public juce::Button
{
public:
    enum class Direction
    {
        back,    // a curved arrow: undo
        forward, // redo
        previous, // a small triangle: the previous preset
        next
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

/** The preset menu's button: the current preset's name, with a mark while the settings differ
    from it; or, for a while, a message in the warning colour. */
class OstrelPresetButton : public juce::Button
{
public:
    explicit OstrelPresetButton (const juce::String& name);
    ~OstrelPresetButton() override;

    void paintButton (juce::Graphics&, bool drawnAsHighlighted, bool drawnAsDown) override;

    /** Shows a preset's name (empty for none) and whether the settings differ from it,
        repainting only when either changes. */
    void showPreset (const juce::String& name, bool modified);
    /** Shows a message in place of the name until clearMessage. */
    void showMessage (const juce::String& text);
    void clearMessage();

    juce::String shownText() const;
    bool showsMessage() const { return message.isNotEmpty(); }

private:
    juce::String presetName, message;
    bool presetModified = false;
};
