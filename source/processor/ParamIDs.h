#pragma once

#include <juce_core/juce_core.h>

/** The twelve parameter IDs, shared by the processor, the editor and the tools. */
namespace ParamIDs
{
inline const juce::String depth { "depth" };
inline const juce::String sharpness { "sharpness" };
inline const juce::String sensitivity { "sensitivity" };
inline const juce::String attack { "attack" };
inline const juce::String release { "release" };
inline const juce::String lowFocus { "lowFocus" };
inline const juce::String highFocus { "highFocus" };
inline const juce::String link { "link" };
inline const juce::String mix { "mix" };
inline const juce::String trim { "trim" };
inline const juce::String delta { "delta" };
inline const juce::String bypass { "bypass" };
} // namespace ParamIDs
