#pragma once

#include "BusLayoutCases.h"
#include "OstrellVelmoProcessor.h"
#include "ParamIDs.h"

#include <gtest/gtest.h>

/** A processor as a host would hold one, with helpers to set parameters in their own units. */
struct HostedProcessor
{
    juce::ScopedJuceInitialiser_GUI juce;
    OstrellVelmoProcessor processor;

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameterTree.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    void set (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float get (const juce::String& id)
    {
        return processor.parameterTree.getRawParameterValue (id)->load();
    }

    void prepare (double rate, int blockSize = 512, int channels = 2)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        EXPECT_TRUE (processor.setBusesLayout (busesLayout (set, set)));
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }
};

struct ProcessorFixture : ::testing::Test, HostedProcessor
{
};
