/*
 * Checks where the editor puts its widgets at several window sizes, then whether its controls and
 * the processor's parameters drive each other. Each test opens an editor through the fixture and
 * takes a fresh set of widget pointers from widgets(), in which knob i and caption i belong
 * together. The layout tests compare bounds in the editor's own coordinates. In the binding tests
 * a change made on a control is read back from the parameter, while one made on the parameter
 * shows on the control only after tick().
 */
#include "EditorFixture.h"

namespace
{
using R = juce::Rectangle<int>;

struct LayoutEditor : EditorFixture
{
    // Resizes before collecting the widgets, so the bounds read from the result belong to the
    // requested size. The counts use EXPECT because ASSERT returns without a value, which a
    // function returning EditorWidgets cannot do.
    EditorWidgets open (int width, int height)
    {
        openEditor().setSize (width, height);
        auto found = widgets();
        EXPECT_EQ (found.knobs.size(), 9u);
        EXPECT_EQ (found.captions.size(), 9u);
        return found;
    }
};
} // namespace

TEST_F (LayoutEditor, OpeningSizeMatchesTheLayoutTable)
{
    auto& e = openEditor();
    EXPECT_EQ (e.getBounds(), R (0, 0, 1100, 640));
    const auto w = widgets();
    ASSERT_EQ (w.knobs.size(), 9u);

    EXPECT_EQ (w.bypass->getBounds(), R (958, 26, 110, 38));
    EXPECT_EQ (w.vuArc->getBounds(), R (864, 28, 92, 34));
    EXPECT_EQ (w.latency->getBounds(), R (652, 26, 200, 38));
    EXPECT_EQ (w.spectrum->getBounds(), R (30, 88, 920, 318));
    EXPECT_EQ (w.delta->getBounds(), R (842, 498, 98, 40));
    EXPECT_EQ (w.ladderMeter->getBounds(), R (976, 90, 16, 494));
    EXPECT_EQ (w.trim->getBounds(), R (992, 90, 76, 494));
    EXPECT_EQ (w.trimLabel->getBounds(), R (976, 584, 92, 20));
    EXPECT_EQ (w.language->getBounds(), R (520, 620, 60, 17));

    for (int i = 0; i < 9; ++i)
    {
        // The first three knobs are larger than the other six, but all nine captions share one
        // 89-pixel pitch: 36 + 89 * 3 = 303, where the second group starts. A 64-wide knob is
        // centred under its 85-wide caption, so knob 3 starts at 303 + 10 = 313. Caption and knob
        // together are centred on y 518 in both groups: 458 to 578 and 469 to 567.
        const auto slider = i < 3 ? R (36 + 89 * i, 476, 84, 102) : R (313 + 89 * (i - 3), 487, 64, 80);
        const auto caption = i < 3 ? R (36 + 89 * i, 458, 85, 18) : R (303 + 89 * (i - 3), 469, 85, 18);
        EXPECT_EQ (w.knobs[static_cast<size_t> (i)]->getBounds(), slider) << "knob " << i;
        EXPECT_EQ (w.captions[static_cast<size_t> (i)]->getBounds(), caption) << "caption " << i;
        EXPECT_EQ (w.knobs[static_cast<size_t> (i)]->getTextBoxWidth(), i < 3 ? 84 : 64);
    }
}

TEST_F (LayoutEditor, SmallestWindowKeepsTheKnobPanelAtItsLowerLimit)
{
    const auto w = open (940, 580);
    // Knob panel 190 high from y 364: the delta pill is centred in its inner row.
    EXPECT_EQ (w.delta->getBounds(), R (682, 439, 98, 40));
    for (size_t i = 0; i < 9; ++i)
    {
        // Small knobs keep a 64-wide text box, wider than their 62-pixel dial, so width and dial
        // size differ. The large ones shrink from 84 to the 67 their cell leaves. The 18 added to
        // the height is the text box.
        const auto expectedWidth = i < 3 ? 67 : 64, expectedRotary = i < 3 ? 67 : 62;
        EXPECT_EQ (w.knobs[i]->getWidth(), expectedWidth) << i;
        EXPECT_EQ (w.knobs[i]->getHeight(), expectedRotary + 18) << i;
        EXPECT_EQ (w.captions[i]->getWidth(), 67) << i; // 71-wide cells reduced by 2 a side
    }
}

TEST_F (LayoutEditor, LargestWindowGivesExtraHeightToTheSpectrumOnly)
{
    const auto w = open (1700, 1000);
    EXPECT_EQ (w.delta->getBounds().getY(), 824); // knob panel capped at 260, from y 714
    EXPECT_EQ (w.spectrum->getBounds(), R (30, 88, 1520, 610));
    // The subtractions leave 854. The same sum at the opening height gives 640 - 146 = 494.
    EXPECT_EQ (w.ladderMeter->getHeight(), 1000 - 36 - 8 - 54 - 8 - 20 - 20);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ (w.knobs[i]->getWidth(), i < 3 ? 84 : 64) << i;
}

TEST_F (LayoutEditor, HeaderWidgetsKeepTheirSizeAtEveryWidth)
{
    // The first entry gives the list its element type, so the others can be bare braces. The odd
    // width 1333 covers rounding: the language switch lands at (1333 - 60) / 2 = 636.
    for (const auto& [width, height] : { std::pair { 940, 580 }, { 1100, 640 }, { 1333, 777 }, { 1700, 1000 } })
    {
        const auto w = open (width, height);
        EXPECT_EQ (w.bypass->getBounds(), R (width - 142, 26, 110, 38)) << width;
        EXPECT_EQ (w.vuArc->getBounds(), R (width - 236, 28, 92, 34)) << width;
        EXPECT_EQ (w.latency->getBounds(), R (width - 448, 26, 200, 38)) << width;
        EXPECT_EQ (w.language->getBounds(), R ((width - 60) / 2, height - 20, 60, 17)) << width;
    }
}

TEST_F (LayoutEditor, WindowResizesOnlyWithinItsLimits)
{
    auto& e = openEditor();
    EXPECT_TRUE (e.isResizable());
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // These limits are the sizes used by the smallest and largest window tests above, so a change
    // here has to be carried over to them.
    EXPECT_EQ (constrainer->getMinimumWidth(), 940);
    EXPECT_EQ (constrainer->getMinimumHeight(), 580);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1700);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1000);
}

TEST_F (LayoutEditor, ControlsAreBoundToTheirParameters)
{
    openEditor();
    const auto w = widgets();
    // The three arrays run in knob order, so entry i of each must describe knob i.
    const char* ids[] = { "depth", "sharpness", "sensitivity", "attack", "release", "lowFocus", "highFocus", "link", "mix" };
    const char* suffixes[] = { " %", " %", " %", " ms", " ms", " Hz", " Hz", " %", " %" };
    const char* captions[] = { "DEPTH", "SHARPNESS", "SENSITIVITY", "ATTACK", "RELEASE", "LOW FOCUS", "HIGH FOCUS", "LINK", "MIX" };
    for (size_t i = 0; i < 9; ++i)
    {
        auto* parameter = processor.parameterTree.getParameter (ids[i]);
        EXPECT_EQ (w.knobs[i]->getMinimum(), parameter->getNormalisableRange().start) << ids[i];
        EXPECT_EQ (w.knobs[i]->getMaximum(), parameter->getNormalisableRange().end) << ids[i];
        EXPECT_EQ (w.knobs[i]->getTextValueSuffix(), suffixes[i]);
        EXPECT_EQ (w.captions[i]->getText(), captions[i]);
        EXPECT_TRUE (w.captions[i]->getTooltip().isEmpty()) << "captions carry no tooltip";

        // A turn of the knob reaches the parameter, and automation reaches the knob at the
        // next refresh.
        w.knobs[i]->setValue (w.knobs[i]->getMaximum(), juce::sendNotificationSync);
        // getValue() is normalised, so the top of any range reads 1, whatever the unit. The 0 sent
        // next is normalised too and stands for the range's minimum.
        EXPECT_FLOAT_EQ (parameter->getValue(), 1.0f) << ids[i];
        parameter->setValueNotifyingHost (0.0f);
        tick();
        EXPECT_EQ (w.knobs[i]->getValue(), w.knobs[i]->getMinimum()) << ids[i];
    }

    w.trim->setValue (-24.0, juce::sendNotificationSync);
    // The raw value is in the parameter's own units, unlike getValue() above, so it can be
    // compared with the slider's -24 directly.
    EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("trim")->load(), -24.0f);
    EXPECT_EQ (w.trim->getTextBoxWidth(), 56);
    EXPECT_EQ (w.trim->getTextBoxHeight(), 18);
}

TEST_F (LayoutEditor, ClickingDeltaAndBypassTogglesTheParametersAndAutomationShows)
{
    openEditor();
    const auto w = widgets();
    // Naming the pair type lets both buttons be handled through juce::Button, whatever their own
    // classes are.
    for (auto [button, id] : { std::pair<juce::Button*, const char*> { w.delta, "delta" }, { w.bypass, "bypass" } })
    {
        auto* value = processor.parameterTree.getRawParameterValue (id);
        // triggerClick() only posts the click, so the parameter changes once the messages have
        // been pumped.
        button->triggerClick();
        pumpMessages();
        EXPECT_EQ (value->load(), 1.0f) << id;
        button->triggerClick();
        pumpMessages();
        EXPECT_EQ (value->load(), 0.0f) << id;

        // The second click left the button off, so it can only read as on below if the tick
        // carried the automated value to it.
        processor.parameterTree.getParameter (id)->setValueNotifyingHost (1.0f);
        tick();
        EXPECT_TRUE (button->getToggleState()) << id;
    }
}
