#pragma once

#include "settings/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <bitset>
#include <deque>
#include <optional>

/**
    What a user changes from the window, kept by the processor so it lives as long as the
    plug-in instance (a window closed and opened again keeps it): the undo history and the two
    sets of settings, A and B.

    The active set is what the parameters hold; the other one is kept here. Each change made from
    the window is one step: a gesture on a control (a knob drag, a typed value, a click), a swap
    or a copy of the sets, a whole set of values at once (a preset). Host automation moves the
    parameters without a gesture from the window, so it is never in the history, and undoing a
    step sets back only the parameters that step changed.

    Changes of parameters go to the host as such, each within a gesture. Called on the message
    thread; the state calls (otherSet, restoreSets) take a lock, as a host may save or load a
    state from another thread.
*/
class WindowEdits
{
public:
    /** Each parameter's normalised value, in the parameter table's order. */
    using Values = std::array<float, numParameters>;

    static constexpr size_t maxSteps = 100;

    explicit WindowEdits (juce::AudioProcessor& processor);

    /** A control of the window starts or ends a gesture on a parameter (by its table index);
        gestures that overlap make one step, recorded when the last one ends. */
    void beginGesture (size_t parameter);
    void endGesture (size_t parameter);

    /** 0 while A is active, 1 while B is. */
    int activeSet() const;
    /** Makes the other set active: the parameters take its values (the engine glides to them as
        for any change), and the set they held becomes the other one. One step. */
    void swapSets();
    /** Copies the active set into the other one. One step (when they differed). */
    void copyActiveToOther();
    /** Sets every parameter to these values as one step (loading a preset). */
    void applyValues (const Values& values);

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    /** The parameters' values now. */
    Values currentValues() const;

    /** For the saved state: which set is active and what the other one holds. Until the sets
        are made to differ (a swap, a copy) there is no other set: it is the active one, whatever
        the host or the window sets, as in a state from before there were sets. */
    struct Sets
    {
        int active = 0;
        std::optional<Values> other;
    };
    Sets sets() const;
    /** True when a saved state needs no more than the parameters: A active, B the same. */
    bool setsAreNeutral() const;
    /** After a state is loaded: these sets, and a history that starts again. */
    void restoreSets (const Sets&);

    /** Counts the window's changes (steps taken, undone, redone, the sets restored), so the
        window redraws what shows them only when this moves. */
    juce::uint32 changeCount() const;

private:
    struct Step
    {
        Values before {}, after {};
        std::bitset<numParameters> changed;
        Sets setsBefore, setsAfter;
    };

    void record (const Step& step);
    void setParameters (const Values& values, const std::bitset<numParameters>& which);
    static std::bitset<numParameters> differences (const Values& a, const Values& b);

    juce::AudioProcessor& processor;
    juce::CriticalSection lock;
    Sets currentSets;
    std::deque<Step> undoSteps, redoSteps;

    // The gesture under way: the values when it started and the parameters it touched.
    int openGestures = 0;
    Values gestureStart {};
    std::bitset<numParameters> touched;

    std::atomic<juce::uint32> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowEdits)
};
