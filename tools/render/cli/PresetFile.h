#pragma once

#include <juce_core/juce_core.h>

#include <variant>

class OstrellVelmoProcessor;

/**
    Reads a preset into the plug-in's state block: the block itself ("VC2!" + length + XML, as
    getStateInformation writes it), the bare XML, or a .vstpreset saved by a DAW (whose
    component chunk holds the block). Returns the reason when the file is none of those, or when
    it names a parameter the processor does not have or gives one a value that is not a number
    within its range (the plug-in would take such a file quietly, clamped or at defaults; a hand-
    written preset with a typo should not render as something else).
*/
std::variant<juce::MemoryBlock, juce::String> readPresetFile (const juce::File& file, const OstrellVelmoProcessor& processor);
