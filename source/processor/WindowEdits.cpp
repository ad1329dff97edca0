/*
 * Reads all parameters as normalised snapshots, writes back the ones that differ, and keeps an
 * undo history that also covers the two sets. Each recorded edit is a Step with the values and
 * sets before and after it and a mask of the parameters it changed; undo and redo move that Step
 * between two lists and apply one side of it. The lock covers the lists and currentSets, but is
 * not held while parameters are set, so host callbacks run outside it.
 */
#include "WindowEdits.h"

WindowEdits::WindowEdits (juce::AudioProcessor& owner) : processor (owner)
{
    jassert (static_cast<size_t> (processor.getParameters().size()) == numParameters);
}

WindowEdits::Values WindowEdits::currentValues() const
{
    Values values {};
    const auto& parameters = processor.getParameters();
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameters[static_cast<int> (i)]->getValue();
    return values;
}

std::bitset<numParameters> WindowEdits::differences (const Values& a, const Values& b)
{
    std::bitset<numParameters> changed;
    for (size_t i = 0; i < a.size(); ++i)
        changed[i] = a[i] != b[i];
    return changed;
}

void WindowEdits::setParameters (const Values& values, const std::bitset<numParameters>& which)
{
    const auto& parameters = processor.getParameters();
    for (size_t i = 0; i < values.size(); ++i)
    {
        // An unchanged parameter gets no gesture, so the host sees edits only where a value moves.
        if (! which[i])
            continue;
        auto* parameter = parameters[static_cast<int> (i)];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (values[i]);
        parameter->endChangeGesture();
    }
}

void WindowEdits::record (const Step& step)
{
    {
        const juce::ScopedLock locked (lock);
        undoSteps.push_back (step);
        if (undoSteps.size() > maxSteps)
            undoSteps.pop_front();
        // The redo steps started from values this edit has just replaced.
        redoSteps.clear();
    }
    ++changes;
}

//==============================================================================
void WindowEdits::beginGesture (size_t parameter)
{
    // Overlapping gestures make one step: begin a, begin b, end a, end b takes the snapshot at the
    // first begin and records at the last end.
    if (openGestures++ == 0)
    {
        gestureStart = currentValues();
        touched.reset();
    }
    touched.set (parameter);
}

void WindowEdits::endGesture (size_t parameter)
{
    touched.set (parameter);
    if (openGestures == 0 || --openGestures > 0)
        return;

    Step step;
    step.before = gestureStart;
    step.after = currentValues();
    // A parameter the host moved meanwhile is not in touched, so undo leaves it alone.
    step.changed = differences (step.before, step.after) & touched;
    step.setsBefore = step.setsAfter = sets();
    if (step.changed.any())
        record (step);
}

//==============================================================================
int WindowEdits::activeSet() const
{
    const juce::ScopedLock locked (lock);
    return currentSets.active;
}

WindowEdits::Sets WindowEdits::sets() const
{
    const juce::ScopedLock locked (lock);
    return currentSets;
}

bool WindowEdits::setsAreNeutral() const
{
    const auto now = currentValues();
    const juce::ScopedLock locked (lock);
    return currentSets.active == 0 && (! currentSets.other || *currentSets.other == now);
}

void WindowEdits::restoreSets (const Sets& restored)
{
    {
        const juce::ScopedLock locked (lock);
        currentSets = restored;
        // Old steps hold values and sets from the state that was replaced.
        undoSteps.clear();
        redoSteps.clear();
    }
    ++changes;
}

juce::uint32 WindowEdits::changeCount() const
{
    return changes.load();
}

void WindowEdits::swapSets()
{
    Step step;
    step.before = currentValues();
    step.setsBefore = sets();
    step.after = step.setsBefore.other.value_or (step.before);
    step.changed = differences (step.before, step.after);
    // With A active at 0.2 and the other set at 0.7, the parameter goes to 0.7, active becomes 1
    // and the other set keeps 0.2. Without an other set only the letter changes, and that is still
    // recorded.
    step.setsAfter = { 1 - step.setsBefore.active, step.before };

    setParameters (step.after, step.changed);
    {
        const juce::ScopedLock locked (lock);
        currentSets = step.setsAfter;
    }
    record (step);
}

void WindowEdits::copyActiveToOther()
{
    Step step;
    step.before = step.after = currentValues();
    step.setsBefore = sets();
    // changed stays empty, so undoing this step puts back the sets and writes no parameter.
    step.setsAfter = { step.setsBefore.active, step.before };
    if (! step.setsBefore.other || *step.setsBefore.other == step.before)
        return; // the other set is this one already
    {
        const juce::ScopedLock locked (lock);
        currentSets = step.setsAfter;
    }
    record (step);
}

void WindowEdits::applyValues (const Values& values)
{
    Step step;
    step.before = currentValues();
    step.after = values;
    step.changed = differences (step.before, step.after);
    step.setsBefore = step.setsAfter = sets();
    // Applying the values already held adds no step and leaves the redo steps in place.
    if (step.changed.none())
        return;
    setParameters (step.after, step.changed);
    record (step);
}

//==============================================================================
bool WindowEdits::canUndo() const
{
    const juce::ScopedLock locked (lock);
    return ! undoSteps.empty();
}

bool WindowEdits::canRedo() const
{
    const juce::ScopedLock locked (lock);
    return ! redoSteps.empty();
}

void WindowEdits::undo()
{
    Step step;
    {
        const juce::ScopedLock locked (lock);
        if (undoSteps.empty())
            return;
        step = undoSteps.back();
        undoSteps.pop_back();
        currentSets = step.setsBefore;
    }
    setParameters (step.before, step.changed);
    {
        const juce::ScopedLock locked (lock);
        // Not through record(), which would clear the redo steps.
        redoSteps.push_back (step);
    }
    ++changes;
}

void WindowEdits::redo()
{
    Step step;
    {
        const juce::ScopedLock locked (lock);
        if (redoSteps.empty())
            return;
        step = redoSteps.back();
        redoSteps.pop_back();
        currentSets = step.setsAfter;
    }
    setParameters (step.after, step.changed);
    {
        const juce::ScopedLock locked (lock);
        // No trimming needed: steps only move between the lists, which together hold no more than
        // maxSteps.
        undoSteps.push_back (step);
    }
    ++changes;
}
