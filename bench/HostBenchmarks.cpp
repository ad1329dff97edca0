// What a user pays: the built VST3 bundle loaded through the framework's VST3 hosting and
// driven as a DAW drives it, block by block, against the FFT floor measured in the same run.
#include "BenchSignals.h"
#include "FftFloor.h"
#include "HostedBundle.h"
#include "RatioReport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
/** What a benchmark does before each block (given the block's length), set up on the loaded plug-in. */
using BeforeEachBlock = std::function<void (int numSamples)>;

/** Ten seconds of stereo at 48 kHz in host blocks; only the process calls (and what automation
    sets up to run before each) are timed. */
void runHostedTenSeconds (benchmark::State& state, const std::function<BeforeEachBlock (juce::AudioPluginInstance&)>& automation)
{
    const int blockSize = static_cast<int> (state.range (0));
    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    auto plugin = hosted_bundle::load (format, bench_signals::sampleRate, blockSize);
    if (plugin == nullptr)
    {
        state.SkipWithError (("the VST3 bundle did not load: " + hosted_bundle::path()).toRawUTF8());
        return;
    }
    const auto beforeEachBlock = automation != nullptr ? automation (*plugin) : BeforeEachBlock {};
    if (automation != nullptr && beforeEachBlock == nullptr)
    {
        state.SkipWithError ("the parameters to automate were not found");
        return;
    }

    juce::MidiBuffer midi;
    juce::ScopedNoDenormals noDenormals; // as a host's audio thread runs
    bench_signals::processTenSecondsInBlocks (state, blockSize, [&] (float* left, float* right, int numSamples) {
        if (beforeEachBlock != nullptr)
            beforeEachBlock (numSamples);
        float* channels[] = { left, right };
        juce::AudioBuffer<float> block (channels, 2, numSamples);
        plugin->processBlock (block, midi);
    });
    plugin->releaseResources();
}

void hostedTenSeconds (benchmark::State& state)
{
    runHostedTenSeconds (state, nullptr);
}

/** As hostedTenSeconds, with Low and High Focus automated: a new value of each before every
    block, as a host plays a sweep of both across most of their travel and back. */
void hostedFocusAutomatedTenSeconds (benchmark::State& state)
{
    runHostedTenSeconds (state, [] (juce::AudioPluginInstance& plugin) -> BeforeEachBlock {
        juce::AudioProcessorParameter *lowFocus = nullptr, *highFocus = nullptr;
        for (auto* parameter : plugin.getParameters())
        {
            if (parameter->getName (64) == "Low Focus")
                lowFocus = parameter;
            if (parameter->getName (64) == "High Focus")
                highFocus = parameter;
        }
        if (lowFocus == nullptr || highFocus == nullptr)
            return {};
        return [lowFocus, highFocus, position = 0] (int numSamples) mutable {
            const auto travelled = static_cast<float> (position) / static_cast<float> (bench_signals::tenSeconds);
            position = (position + numSamples) % bench_signals::tenSeconds;
            const auto sweep = 0.1f + 0.8f * std::abs (2.0f * travelled - 1.0f);
            lowFocus->setValueNotifyingHost (sweep);
            highFocus->setValueNotifyingHost (1.0f - sweep);
        };
    });
}

void fftFloorTenSeconds (benchmark::State& state)
{
    bench_fft_floor::run (state, bench_signals::tenSeconds);
}

BENCHMARK (hostedTenSeconds)->Arg (512)->Arg (32)->Unit (benchmark::kMillisecond);
BENCHMARK (hostedFocusAutomatedTenSeconds)->Arg (32)->Unit (benchmark::kMillisecond);
BENCHMARK (fftFloorTenSeconds)->Unit (benchmark::kMillisecond);

const bool registered = [] {
    ratio_report::addRatio ("hosted VST3 (512-sample blocks) / FFT floor", "hostedTenSeconds/512", "fftFloorTenSeconds", 2.5);
    ratio_report::addRatio ("hosted VST3 32-sample / 512-sample blocks", "hostedTenSeconds/32", "hostedTenSeconds/512", 1.1);
    ratio_report::addRatio ("hosted VST3 32-sample blocks, focus automated / steady", "hostedFocusAutomatedTenSeconds/32",
                            "hostedTenSeconds/32", 2.0);
    return true;
}();
} // namespace
