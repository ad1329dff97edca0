#pragma once

#include <juce_core/juce_core.h>

/**
    How much audio an input holds, against what its header promises. A copy that was cut
    short must not become a "rendered" file whose end is silence.
*/
struct InputExtent
{
    juce::int64 promised = 0; // samples the header promises
    juce::int64 readable = 0; // samples that are there, from the start, before the first fault
    juce::String fault; // why a compressed stream stops decoding early, when it does
    bool checksumMismatch = false; // the whole stream was decoded, and it is not what its checksum says

    bool isShort() const { return readable < promised; }
};
