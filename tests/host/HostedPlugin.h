#pragma once

#include "BuildPaths.h"
#include "BusLayoutCases.h"
#include "settings/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace juce
{
// The message loop step of juce_events; a console host has no dispatch loop of its own.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Loads the built VST3 bundle through JUCE's VST3 hosting, as a DAW would. */
struct HostedPlugin : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;

    /** The bundle this tree built, or another copy of it (the package test's installed one). */
    static juce::String bundlePath()
    {
        return juce::SystemStats::getEnvironmentVariable ("VELMO_VST3_BUNDLE", buildPaths::vst3Bundle);
    }

    void SetUp() override
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundlePath());
        ASSERT_EQ (types.size(), 1) << "no plug-in found in " << bundlePath();
        description = *types[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, rate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    /**
        On Linux the plug-in runs its own message thread and tells the host about a new
        latency from there, through the host's message loop: run that loop a while.
    */
    static void prepareAndSettle (juce::AudioPluginInstance& p, double rate, int blockSize)
    {
        p.prepareToPlay (rate, blockSize);
        const auto deadline = juce::Time::getMillisecondCounter() + 3000;
        while (p.getLatencySamples() == 0 && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (2);
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
        }
    }

    static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* parameter : p.getParameters())
            if (parameter->getName (64) == name)
                return parameter;
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    /** The main bus in and out, and the key's bus (the second input, off unless given). */
    static bool setLayout (juce::AudioPluginInstance& p, const juce::AudioChannelSet& in, const juce::AudioChannelSet& out,
                           const juce::AudioChannelSet& key = juce::AudioChannelSet::disabled())
    {
        return p.setBusesLayout (busesLayout (in, out, key));
    }
};
