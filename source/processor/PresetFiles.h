#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <variant>

/**
    The .vstpreset container (Steinberg's, as VST3 hosts write and list it) around the plug-in's
    state, and the user's preset folder in which hosts look for this plug-in's presets.
*/
namespace presetFiles
{
/** The user's presets of this plug-in: ~/.vst3/presets/MAKER/PLUG-IN on Linux,
    Documents\VST3 Presets\MAKER\PLUG-IN on Windows. */
juce::File userFolder();

/** A .vstpreset holding this processor state as the plug-in's VST3 client gives it to its host
    (the state, then the client's private trailer), with an empty controller state. */
juce::MemoryBlock vstPresetFromState (const juce::MemoryBlock& processorState);

/** The component state inside a .vstpreset, or why there is none. */
std::variant<juce::MemoryBlock, juce::String> stateFromVstPreset (const juce::MemoryBlock& file);

/** Why a preset cannot have this name, or nothing: the name must be a file name on both
    systems, so none of / \ : * ? " < > | (nor control characters), and no dot or space at its
    end. */
std::optional<juce::String> nameProblem (const juce::String& name);
} // namespace presetFiles
