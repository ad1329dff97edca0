#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    Channel layouts a host may offer, and whether the plug-in takes each: the same in and out,
    mono or stereo. A disabled bus is left out: a VST3 host may switch buses off at will, and the
    framework's wrapper then keeps the processor's layout and feeds silence.
*/
struct BusLayoutCase
{
    const char* name;
    juce::AudioChannelSet in, out;
    bool accepted;
};

inline std::vector<BusLayoutCase> busLayoutCases()
{
    using Set = juce::AudioChannelSet;
    return {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
    };
}
