// What a user pays: the built VST3 bundle loaded through the framework's VST3 hosting and
// driven as a DAW drives it, block by block, against the FFT floor measured in the same run.
#include "BenchSignals.h"
#include "FftFloor.h"
#include "HostedBundle.h"
#include "RatioReport.h"
#include "Whistle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{
// The message loop step of juce_events; a console host has no dispatch loop of its own.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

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

/** As hostedTenSeconds with Live on: no latency, the reduction as causal filters. */
void hostedLiveTenSeconds (benchmark::State& state)
{
    runHostedTenSeconds (state, [] (juce::AudioPluginInstance& plugin) -> BeforeEachBlock {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (64) == "Live")
            {
                parameter->setValueNotifyingHost (1.0f); // taken at once: nothing has played yet
                return [] (int) {};
            }
        return {};
    });
}

/** Prepares one instance at the default settings, Live on or off; null if it did not load. */
std::unique_ptr<juce::AudioPluginInstance> loadAtDefaults (juce::AudioPluginFormat& format, bool live)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, hosted_bundle::path());
    if (types.isEmpty())
        return {};
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], whistle::sampleRate, 512, error);
    if (plugin == nullptr)
        return {};
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (64) == "Live")
            parameter->setValueNotifyingHost (live ? 1.0f : 0.0f);
    plugin->prepareToPlay (whistle::sampleRate, 512);
    // The plug-in tells its host the latency from its message thread: run the host's loop until
    // the value it works at has arrived.
    const int expected = live ? 0 : 2048;
    const auto deadline = juce::Time::getMillisecondCounter() + 3000;
    while (plugin->getLatencySamples() != expected && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (2);
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }
    return plugin->getLatencySamples() == expected ? std::move (plugin) : nullptr;
}

/** A signal through an instance in 512-sample blocks; the first channel out. */
std::vector<float> render (juce::AudioPluginInstance& plugin, whistle::Stereo signal)
{
    juce::MidiBuffer midi;
    juce::ScopedNoDenormals noDenormals;
    const int total = static_cast<int> (signal.left.size());
    for (int pos = 0; pos < total; pos += 512)
    {
        float* channels[] = { signal.left.data() + pos, signal.right.data() + pos };
        juce::AudioBuffer<float> block (channels, 2, std::min (512, total - pos));
        plugin.processBlock (block, midi);
    }
    return signal.left;
}

/**
    Not a timing: what Live takes from a steady whistle (a sine 30 dB above pink noise, at the
    default settings, measured from 300 ms on) against what the delayed mode takes from the same
    input in the same run, and the worst difference of the long-term spectrum from the input's
    more than a third of an octave from the whistle.
*/
void liveWhistleFigures (benchmark::State& state)
{
    const double hz = static_cast<double> (state.range (0));
    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    const auto input = whistle::signal (hz, 72000);
    std::array<whistle::Removed, 2> removed {};
    for (auto _ : state)
        for (const bool live : { false, true })
        {
            auto plugin = loadAtDefaults (format, live);
            if (plugin == nullptr)
                return state.SkipWithError (("the VST3 bundle did not load: " + hosted_bundle::path()).toRawUTF8());
            const auto output = render (*plugin, input);
            removed[live ? 1 : 0] = whistle::removed (input.left, output, plugin->getLatencySamples(), hz, 14400, 48000);
        }
    state.counters["delayed_dB"] = removed[0].atWhistleDb;
    state.counters["live_dB"] = removed[1].atWhistleDb;
    state.counters["live_minus_delayed_dB"] = removed[1].atWhistleDb - removed[0].atWhistleDb;
    state.counters["elsewhere_delayed_dB"] = removed[0].worstElsewhereDb;
    state.counters["elsewhere_live_dB"] = removed[1].worstElsewhereDb;
}

/** The time from a whistle's start until half its final reduction (in dB) is taken for good, in
    ms, from short-time levels at the whistle (Hann windows of 1024, every 64 samples). */
double halfReductionMs (const std::vector<float>& input, const std::vector<float>& output, int delay, int onset,
                        double hz)
{
    const auto reductionAt = [&] (int t) {
        const auto from = static_cast<size_t> (t);
        return 10.0 * std::log10 (whistle::powerAt (input, from, 1024, hz)
                                  / whistle::powerAt (output, from + static_cast<size_t> (delay), 1024, hz));
    };
    double settled = 0.0;
    for (int t = onset + 24000; t < onset + 48000; t += 1024)
        settled += reductionAt (t) / 24.0;
    // From the last window still below half on: a window straddling the start can read high
    // for a moment before the reduction has really grown.
    int reached = onset - 1024;
    for (int t = reached; t < onset + 24000; t += 64)
        if (reductionAt (t) < settled * 0.5)
            reached = t + 64;
    return (reached + 512 - onset) * 1000.0 / whistle::sampleRate; // the window's centre
}

/** Not a timing: how much later Live's reduction of a whistle that starts grows than the delayed
    mode's, in the output's own time, and how soon after the start each reaches half of it. */
void liveLagFigures (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    constexpr int onset = 24000; // the sine crosses zero there
    auto input = whistle::signal (1000.0, onset + 60000);
    const auto noise = whistle::pinkNoise (onset, 1, 0.05f), noiseRight = whistle::pinkNoise (onset, 2, 0.05f);
    std::copy (noise.begin(), noise.end(), input.left.begin());
    std::copy (noiseRight.begin(), noiseRight.end(), input.right.begin());
    std::array<double, 2> halfMs {};
    for (auto _ : state)
        for (const bool live : { false, true })
        {
            auto plugin = loadAtDefaults (format, live);
            if (plugin == nullptr)
                return state.SkipWithError (("the VST3 bundle did not load: " + hosted_bundle::path()).toRawUTF8());
            const auto output = render (*plugin, input);
            halfMs[live ? 1 : 0] = halfReductionMs (input.left, output, plugin->getLatencySamples(), onset, 1000.0);
        }
    state.counters["delayed_half_ms"] = halfMs[0];
    state.counters["live_half_ms"] = halfMs[1];
    state.counters["live_lag_ms"] = halfMs[1] - halfMs[0];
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
BENCHMARK (hostedLiveTenSeconds)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (liveWhistleFigures)->Arg (200)->Arg (1000)->Arg (3000)->Arg (8000)->Arg (16000)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (liveLagFigures)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (hostedFocusAutomatedTenSeconds)->Arg (32)->Unit (benchmark::kMillisecond);
BENCHMARK (fftFloorTenSeconds)->Unit (benchmark::kMillisecond);

const bool registered = [] {
    ratio_report::addRatio ("hosted VST3 (512-sample blocks) / FFT floor", "hostedTenSeconds/512", "fftFloorTenSeconds", 2.5);
    ratio_report::addRatio ("hosted VST3 Live / delayed (512-sample blocks)", "hostedLiveTenSeconds/512", "hostedTenSeconds/512", 4.0);
    ratio_report::addRatio ("hosted VST3 32-sample / 512-sample blocks", "hostedTenSeconds/32", "hostedTenSeconds/512", 1.1);
    ratio_report::addRatio ("hosted VST3 32-sample blocks, focus automated / steady", "hostedFocusAutomatedTenSeconds/32",
                            "hostedTenSeconds/32", 2.0);
    return true;
}();
} // namespace
