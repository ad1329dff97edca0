#pragma once

#include "editor/TooltipTexts.h"
#include "widgets/OstrelButtons.h"

#include <functional>
#include <vector>

/**
    The window's hover texts in English and Spanish: owns the tooltip window, the registered
    controls with both texts, and the language switch. The language is kept in a small settings
    file in the user's application-data folder, so every window opened later starts in it.

    Registered controls are held by reference: declare this after every control it names.
*/
class OstrelTooltips
{
public:
    explicit OstrelTooltips (juce::Component& parent);

    /** Registers a control's two texts (an empty Spanish text falls back to the English one). */
    template <typename Control>
    void add (Control& control, const juce::String& english, const juce::String& spanish)
    {
        Entry entry { [&control] (const juce::String& text) { control.setTooltip (text); },
                      english,
                      spanish.isEmpty() ? english : spanish };
        entry.apply (useSpanish ? entry.spanish : entry.english);
        entries.push_back (std::move (entry));
    }

    /** The same, from the two UTF-8 texts of a table entry. */
    template <typename Control>
    void add (Control& control, const TooltipText& text)
    {
        add (control, juce::String::fromUTF8 (text.english), juce::String::fromUTF8 (text.spanish));
    }

    bool isSpanish() const { return useSpanish; }

private:
    struct Entry
    {
        std::function<void (const juce::String&)> apply;
        juce::String english, spanish;
    };

    void toggleLanguage();
    void showLanguageOnSwitch();

    juce::TooltipWindow tooltipWindow;
    bool useSpanish = false;

public:
    OstrelLangSwitch langSwitch { "language" };

private:
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (OstrelTooltips)
};
