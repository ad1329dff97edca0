/*
 * Opens the plug-in's editor window and checks what its tooltips say, where the chosen language is
 * kept and how the tip is painted. The tests share one fixture: it pairs controls with their
 * texts, then compares the open window with that list in both directions. Language tests prepare
 * the settings path or click the switch, open an editor and check it. Several destroy the editor
 * and open another, so that the second has to find its language without the first window's
 * widgets.
 */
#include "EditorFixture.h"
#include "editor/TooltipTexts.h"

#include <algorithm>

namespace
{
/** Each tooltip as the window registers them, with the control that shows it. */
struct ExpectedTip
{
    // Not owned: it points at a widget of the open editor, so a list must not be used after
    // editor.reset().
    juce::SettableTooltipClient* control;
    TooltipText text;
};

struct Tooltips : EditorFixture
{
    std::vector<ExpectedTip> expectedTips()
    {
        const auto w = widgets();
        namespace t = tooltipTexts;
        std::vector<ExpectedTip> tips { { w.language, t::language }, { w.spectrum, t::spectrum } };
        for (size_t i = 0; i < numCurveNodes; ++i)
            tips.push_back ({ w.nodes[i], curveNodeBindings[i].tooltip });
        for (size_t i = 0; i < numKnobs; ++i)
            tips.push_back ({ w.knobs[i], knobBindings[i].tooltip });
        tips.insert (tips.end(), { { w.delta, t::delta }, { w.latency, t::latency }, { w.trim, t::trim }, { w.bypass, t::bypass } });
        tips.insert (tips.end(), { { w.channels, t::channels }, { w.key, t::sidechain }, { w.live, t::live } });
        tips.insert (tips.end(), { { w.undo, t::undo }, { w.redo, t::redo }, { w.setSwitch, t::setSwitch }, { w.copySet, t::copySet } });
        tips.insert (tips.end(), { { w.previousPreset, t::previousPreset }, { w.presetMenu, t::presetMenu }, { w.nextPreset, t::nextPreset } });
        return tips;
    }

    // Checks both directions: each listed control has the exact text, and a direct child of the
    // editor or of the spectrum that has a tip must be in the list. Components nested deeper are
    // not searched.
    void expectLanguage (bool spanish)
    {
        const auto tips = expectedTips();
        for (const auto& tip : tips)
            EXPECT_EQ (tip.control->getTooltip(), juce::String::fromUTF8 (spanish ? tip.text.spanish : tip.text.english));
        // ... and nothing else in the window shows one (a knob's caption, the meters, the
        // spectrum's value read-out).
        auto children = editor->getChildren();
        // auto made children a copy, so appending here leaves the editor's own child list alone.
        children.addArray (widgets().spectrum->getChildren());
        for (auto* child : children)
        {
            auto* client = dynamic_cast<juce::SettableTooltipClient*> (child);
            if (client != nullptr && client->getTooltip().isNotEmpty())
            {
                // Matched by address, not by text, so an unlisted control fails even if it repeats
                // a listed tip.
                EXPECT_TRUE (std::any_of (tips.begin(), tips.end(), [client] (const auto& tip) { return tip.control == client; }))
                    << child->getComponentID() << " shows a tip of its own";
            }
        }
        EXPECT_EQ (widgets().language->showsSpanish, spanish);
    }

    void clickLanguageSwitch()
    {
        // triggerClick only posts the click; it takes effect once the messages are pumped.
        widgets().language->triggerClick();
        pumpMessages();
    }

    juce::MemoryBlock settingsBytes() const
    {
        juce::MemoryBlock bytes;
        // A file that can't be read leaves the block empty, which then fails the byte comparison.
        settingsFile().loadFileAsData (bytes);
        return bytes;
    }
};
} // namespace

TEST_F (Tooltips, WithoutSettingsFileEveryTipIsEnglish)
{
    openEditor();
    expectLanguage (false);
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (Tooltips, ClickWritesTheFileAndSwitchesEveryTipBothWays)
{
    openEditor();
    clickLanguageSwitch();
    expectLanguage (true);
    // 11 characters plus CR and LF make 13 bytes; the literal's terminating zero is left out.
    EXPECT_EQ (settingsBytes(), juce::MemoryBlock ("tooltips=es\r\n", 13));

    clickLanguageSwitch();
    expectLanguage (false);
    // Still 13 bytes after a second write, so the file is replaced and not appended to.
    EXPECT_EQ (settingsBytes(), juce::MemoryBlock ("tooltips=en\r\n", 13));
}

TEST_F (Tooltips, ANewEditorStartsInTheLanguageLastChosen)
{
    openEditor();
    clickLanguageSwitch();
    editor.reset();
    openEditor();
    expectLanguage (true);
    EXPECT_TRUE (widgets().language->getTooltip().contains (juce::String::fromUTF8 ("inglés / español")));
}

TEST_F (Tooltips, SettingsFileIsReadBySubstring)
{
    const std::pair<const char*, bool> cases[] = {
        { "tooltips=es", true },
        { "tooltips=es\r\n", true },
        { "theme=dark\nvolume=3\ntooltips=es\nother=1\n", true },
        { "xxtooltips=esxx", true },
        { "tooltips=en\r\n", false },
        { "tooltips = es", false },
        { "TOOLTIPS=ES", false },
        { "", false },
    };
    for (const auto& [text, spanish] : cases)
    {
        settingsFile().getParentDirectory().createDirectory();
        // The null line ending keeps each case's bytes as written; the default would turn \n into
        // \r\n.
        ASSERT_TRUE (settingsFile().replaceWithText (text, false, false, nullptr));
        openEditor();
        expectLanguage (spanish);
        editor.reset();
    }
}

TEST_F (Tooltips, AFolderInPlaceOfTheFileMeansEnglish)
{
    // Puts a directory at the file's own path, so the path exists but has no text to read.
    settingsFile().createDirectory();
    openEditor();
    expectLanguage (false);
}

TEST_F (Tooltips, UnwritableSettingsChangeTheOpenWindowOnly)
{
    // A plain file where the application-data folder should be: nothing can be created below it.
    ASSERT_TRUE (appDataFolder().replaceWithText ("not a folder"));
    openEditor();
    clickLanguageSwitch();
    expectLanguage (true);
    EXPECT_FALSE (settingsFile().exists());

    editor.reset();
    openEditor();
    expectLanguage (false);
}

TEST_F (Tooltips, TheTipPaintsEveryPixelItClaimsToCover)
{
    // A window that says it is opaque is not painted under: any pixel it leaves alone keeps
    // what was there before. The tip, drawn on a sentinel colour, must either cover every pixel
    // or say it is not opaque.
    openEditor();
    juce::TooltipWindow* tip = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* found = dynamic_cast<juce::TooltipWindow*> (child))
            tip = found;
    ASSERT_NE (tip, nullptr);
    // Takes a screen position, and shows the tip at once without waiting for a hover.
    tip->displayTip (editor->localPointToGlobal (juce::Point<int> (300, 200)), juce::String::fromUTF8 (tooltipTexts::spectrum.english));
    ASSERT_GT (tip->getWidth(), 20);

    const auto sentinel = juce::Colour (0xffff00ff);
    juce::Image image (juce::Image::ARGB, tip->getWidth(), tip->getHeight(), true);
    {
        juce::Graphics g (image);
        g.fillAll (sentinel);
        tip->paintEntireComponent (g, false);
    }
    int untouched = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            untouched += image.getPixelAt (x, y) == sentinel ? 1 : 0;
    // Passes if either half holds. As the next check demands untouched pixels, the two together
    // pass only when the tip says it is not opaque.
    EXPECT_TRUE (! tip->isOpaque() || untouched == 0) << untouched << " pixels of an opaque tip were left as they were";
    EXPECT_GT (untouched, 0) << "the card's rounded corners let the window show through";
    // Halfway along the top edge, away from the corners, so the count above can't come from a tip
    // that painted nothing.
    EXPECT_NE (image.getPixelAt (image.getWidth() / 2, 2), sentinel) << "the card itself is painted";
    tip->hideTip();
}
