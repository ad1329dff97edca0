#pragma once

#include "settings/FactoryPresets.h"
#include "WindowEdits.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>
#include <variant>
#include <vector>

class OstrellVelmoProcessor;

/**
    The presets the window offers: the factory presets and the user's own .vstpreset files in the
    user preset folder (presetFiles::userFolder(), where hosts list them too), and which one was
    loaded last. Loading sets the parameters as one step of the window's history (the host sees
    parameter changes with gestures) and touches nothing else. Each call that can fail returns
    the one line the window shows, and then has changed nothing. Message thread only.
*/
class PresetLibrary
{
public:
    struct Entry
    {
        juce::String name;
        const FactoryPreset* factory = nullptr; // or a user's preset, in file
        juce::File file;
    };

    using Problem = std::optional<juce::String>;

    explicit PresetLibrary (OstrellVelmoProcessor&);

    /** The factory presets in their order, then the user's by name (a user file with a factory
        preset's name is the installed copy of that preset, listed once). */
    std::vector<Entry> entries() const;

    Problem load (const Entry&);
    /** Loads the preset this many places after (or before) the current one, round the list. */
    Problem step (int places);

    /** Writes the parameters as a new user preset (or over the user preset of that name) and
        makes it the current one. */
    Problem saveAs (const juce::String& name);
    /** Writes the parameters over the current user preset. */
    Problem save();
    Problem renameCurrent (const juce::String& newName);
    /** Deletes the current user preset's file; the settings stay as they are. */
    Problem deleteCurrent();

    /** The name of the preset loaded or saved last, empty for none. Any thread (a host saves its
        state from where it likes). */
    juce::String currentName() const;
    bool currentIsUserPreset() const;
    /** After a state is loaded: the preset it names (none for an empty name), found again among
        the presets so the mark shows whether the settings still match it. */
    void restoreCurrent (const juce::String& name);
    /** The parameters differ from the current preset's values. */
    bool isModified() const;

    /** Counts what changes the current preset (loads, saves, renames, deletions). */
    juce::uint32 changeCount() const { return changes.load(); }

private:
    Problem checkNewName (const juce::String& name) const;
    WindowEdits::Values factoryValues (const FactoryPreset&, WindowEdits::Values values) const;
    std::variant<WindowEdits::Values, juce::String> userValues (const Entry&, const WindowEdits::Values& values) const;
    Problem write (const juce::File& file) const;
    void makeCurrent (const Entry& entry);

    OstrellVelmoProcessor& processor;
    juce::CriticalSection lock; // for current, which a state save reads from another thread
    Entry current;
    WindowEdits::Values currentValues {};
    std::atomic<juce::uint32> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibrary)
};
