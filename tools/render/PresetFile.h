#pragma once

#include <juce_core/juce_core.h>

#include <variant>

/**
    Reads a preset into the plug-in's state block: the block itself ("VC2!" + length + XML, as
    getStateInformation writes it), the bare XML, or a .vstpreset saved by a DAW (whose
    component chunk holds the block). Returns the reason when the file is none of those.
*/
std::variant<juce::MemoryBlock, juce::String> readPresetFile (const juce::File& file);
