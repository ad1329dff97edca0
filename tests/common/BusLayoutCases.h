#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/**
    Channel layouts a host may offer, and whether the plug-in takes each: the same in and out,
    mono or stereo, with the key (the second input bus, "Sidechain") off, mono or stereo. A VST3
    host may also switch a bus off at will; for the main bus the framework's wrapper then keeps
    the processor's layout and feeds silence.
*/
struct BusLayoutCase
{
    const char* name;
    juce::AudioChannelSet in, out;
    bool accepted;
    juce::AudioChannelSet key = juce::AudioChannelSet::disabled();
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
        { "stereo with a stereo key", Set::stereo(), Set::stereo(), true, Set::stereo() },
        { "stereo with a mono key", Set::stereo(), Set::stereo(), true, Set::mono() },
        { "mono with a mono key", Set::mono(), Set::mono(), true, Set::mono() },
        { "mono with a stereo key", Set::mono(), Set::mono(), true, Set::stereo() },
        { "stereo with a 5.1 key", Set::stereo(), Set::stereo(), false, Set::create5point1() },
        { "mono to stereo with a key", Set::mono(), Set::stereo(), false, Set::mono() },
    };
}

/** A bus of that many channels: none (the bus off), mono, or stereo for two or more. */
inline juce::AudioChannelSet channelSetOf (int channels)
{
    return channels == 0 ? juce::AudioChannelSet::disabled() : channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

/** The whole layout a host asks for: the main bus in and out, and the key's bus. */
inline juce::AudioProcessor::BusesLayout busesLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out,
                                                      const juce::AudioChannelSet& key = juce::AudioChannelSet::disabled())
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (key);
    layout.outputBuses.add (out);
    return layout;
}
