#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The built VST3 bundle as the hosted benchmarks load it. */
namespace hosted_bundle
{
/** The bundle this tree built, or another build of it (to compare two builds in one run). */
inline juce::String path()
{
    return juce::SystemStats::getEnvironmentVariable ("VELMO_VST3_BUNDLE", VELMO_VST3_BUNDLE);
}

/** One instance at depth 100 %, the rest at their defaults, prepared; null if it did not load. */
inline std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, double sampleRate, int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, path());
    if (types.isEmpty())
        return {};
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        return {};
    for (auto* parameter : instance->getParameters())
        if (parameter->getName (64) == "Depth")
            parameter->setValueNotifyingHost (1.0f);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}
} // namespace hosted_bundle
