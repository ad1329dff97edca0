// Undo and redo from the window: each change made there (a knob drag, a typed value, a click, an
// A/B swap or copy) is one step, undone and redone exactly, by the buttons and by the keys; the
// host's automation is no step and is left as it is; the history is bounded and outlives the
// window.
#include "EditorFixture.h"

#include <array>

namespace
{
using Values = std::array<float, numParameters>;

struct EditHistory : EditorFixture
{
    EditHistory() { openEditor(); }

    Values values()
    {
        Values v {};
        for (size_t i = 0; i < numParameters; ++i)
            v[i] = processor.parameterTree.getRawParameterValue (parameterTable[i].id)->load();
        return v;
    }

    /** A drag on a knob or the fader: the slider moves through these values between one press
        and release. */
    void drag (const juce::String& id, std::initializer_list<double> path)
    {
        auto* knob = findWidget<juce::Slider> (*editor, id);
        const juce::Slider::ScopedDragNotification gesture (*knob);
        for (const auto value : path)
            knob->setValue (value, juce::sendNotificationSync);
    }

    /** A value typed into a knob's text box, as the box sends it when editing ends. */
    void type (const juce::String& id, const juce::String& text)
    {
        auto* knob = widgets().knob (id);
        for (auto* child : knob->getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                box->setText (text, juce::sendNotificationSync);
    }

    void click (juce::Button* button)
    {
        button->triggerClick();
        pumpMessages();
    }

    void press (int key, juce::ModifierKeys modifiers)
    {
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress (key, modifiers, 0)));
        tick();
    }

    void hostSets (const juce::String& id, float value)
    {
        auto* parameter = processor.parameterTree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
};

const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::commandModifier);
const auto ctrlShift = juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
} // namespace

TEST_F (EditHistory, ASequenceOfWindowChangesIsUndoneAndRedoneExactly)
{
    auto w = widgets();
    std::vector<Values> seen { values() };
    const std::function<void()> changes[] = {
        [&] { drag (ParamIDs::depth, { 60.0, 70.0, 85.0 }); },
        [&] { type (ParamIDs::release, "700"); },
        [&] { click (w.delta); },
        [&] { click (w.setSwitch); }, // to B: the same values until they are changed
        [&] { drag (ParamIDs::mix, { 30.0 }); },
        [&] { click (w.setSwitch); }, // back to A
        [&] { click (w.copySet); },
        [&] { drag (ParamIDs::trim, { -6.0, -2.5 }); },
    };
    for (const auto& change : changes)
    {
        change();
        tick();
        seen.push_back (values());
    }
    EXPECT_EQ (seen.back()[parameterIndex::depth], 85.0f);
    EXPECT_EQ (seen.back()[parameterIndex::release], 700.0f);
    EXPECT_EQ (seen.back()[parameterIndex::mix], 100.0f); // A's
    EXPECT_EQ (seen.back()[parameterIndex::trim], -2.5f);

    // Back through every step: by the button, then the key.
    for (size_t step = seen.size() - 1; step > 0; --step)
    {
        EXPECT_TRUE (w.undo->isEnabled());
        if (step % 2 == 0)
            click (w.undo);
        else
            press ('z', ctrl);
        EXPECT_EQ (values(), seen[step - 1]) << "undoing step " << step;
    }
    tick();
    EXPECT_FALSE (w.undo->isEnabled());
    EXPECT_EQ (w.setSwitch->shownSet(), 0);

    // And forward again: by the button and both keys.
    for (size_t step = 1; step < seen.size(); ++step)
    {
        EXPECT_TRUE (w.redo->isEnabled());
        if (step % 3 == 0)
            click (w.redo);
        else
            press (step % 3 == 1 ? 'z' : 'y', step % 3 == 1 ? ctrlShift : ctrl);
        EXPECT_EQ (values(), seen[step]) << "redoing step " << step;
    }
    EXPECT_FALSE (w.redo->isEnabled());

    // The copy was a step: B, made of A, holds the trim A had then.
    click (w.setSwitch);
    EXPECT_EQ (values()[parameterIndex::trim], 0.0f);
    EXPECT_EQ (values()[parameterIndex::depth], 85.0f);
    tick();
    EXPECT_EQ (w.setSwitch->shownSet(), 1);
}

TEST_F (EditHistory, TheChannelModeKeyAndLiveAreStepsLikeAnyControl)
{
    auto w = widgets();
    std::vector<Values> seen { values() };
    const std::function<void()> changes[] = {
        [&] { w.channels->setSelectedId (w.channels->getItemId (2), juce::sendNotificationAsync); pumpMessages(); }, // Mid
        [&] { click (w.key); },
        [&] { click (w.live); }, // not automatable, but a change the window made
        [&] { w.channels->setSelectedId (w.channels->getItemId (1), juce::sendNotificationAsync); pumpMessages(); }, // Mid/Side
    };
    for (const auto& change : changes)
    {
        change();
        tick();
        seen.push_back (values());
    }
    EXPECT_EQ (seen.back()[parameterIndex::channels], 1.0f);
    EXPECT_EQ (seen.back()[parameterIndex::sidechain], 1.0f);
    EXPECT_EQ (seen.back()[parameterIndex::live], 1.0f);

    for (size_t step = seen.size() - 1; step > 0; --step)
    {
        click (w.undo);
        tick();
        EXPECT_EQ (values(), seen[step - 1]) << "undoing step " << step;
    }
    EXPECT_EQ (w.channels->getSelectedItemIndex(), 0);
    EXPECT_FALSE (w.key->getToggleState());
    EXPECT_FALSE (w.live->getToggleState());
    for (size_t step = 1; step < seen.size(); ++step)
    {
        press ('y', ctrl);
        EXPECT_EQ (values(), seen[step]) << "redoing step " << step;
    }
    EXPECT_EQ (w.channels->getText(), "MID/SIDE");
    EXPECT_TRUE (w.live->getToggleState());
}

TEST_F (EditHistory, HostAutomationIsNoStepAndUndoLeavesItAsItIs)
{
    auto w = widgets();
    hostSets (ParamIDs::sharpness, 10.0f);
    tick();
    EXPECT_FALSE (w.undo->isEnabled());

    {
        // The host moves another parameter while the knob is held: not part of the knob's step.
        auto* knob = w.knob (ParamIDs::depth);
        const juce::Slider::ScopedDragNotification gesture (*knob);
        knob->setValue (90.0, juce::sendNotificationSync);
        hostSets (ParamIDs::attack, 50.0f);
    }
    hostSets (ParamIDs::sharpness, 20.0f);
    tick();
    ASSERT_TRUE (w.undo->isEnabled());

    click (w.undo);
    EXPECT_EQ (values()[parameterIndex::depth], 50.0f);
    EXPECT_EQ (values()[parameterIndex::attack], 50.0f);
    EXPECT_EQ (values()[parameterIndex::sharpness], 20.0f);
    tick();
    EXPECT_FALSE (w.undo->isEnabled());
}

TEST_F (EditHistory, TheHistoryKeepsTheLastHundredStepsAndOutlivesTheWindow)
{
    auto* depth = widgets().knob (ParamIDs::depth);
    for (int i = 1; i <= 130; ++i)
    {
        const juce::Slider::ScopedDragNotification gesture (*depth);
        depth->setValue (i % 2 == 0 ? 40.0 : 60.0, juce::sendNotificationSync);
        depth->setValue (static_cast<double> (i % 100), juce::sendNotificationSync);
    }
    EXPECT_EQ (values()[parameterIndex::depth], 30.0f);

    // A new window on the same plug-in: the same history.
    editor.reset();
    openEditor();
    tick();
    auto w = widgets();
    for (int i = 0; i < 100; ++i)
        click (w.undo);
    EXPECT_EQ (values()[parameterIndex::depth], 30.0f); // step 30's value, the oldest kept
    tick();
    EXPECT_FALSE (w.undo->isEnabled());
    press ('y', ctrl);
    EXPECT_EQ (values()[parameterIndex::depth], 31.0f);
}

TEST_F (EditHistory, AStateTheHostLoadsStartsTheHistoryAgain)
{
    auto w = widgets();
    drag (ParamIDs::depth, { 75.0 });
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    drag (ParamIDs::depth, { 20.0 });
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    tick();
    EXPECT_FALSE (w.undo->isEnabled());
    EXPECT_FALSE (w.redo->isEnabled());
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('x', ctrl, 0)));
}
