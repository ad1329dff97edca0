// The offline renderer against the engine it wraps, on the same 60 s of stereo.
#include "BenchSignals.h"
#include "pipeline/OfflineRenderer.h"
#include "RatioReport.h"
#include "pipeline/RenderBatch.h"
#include "engine/ResonanceSuppressor.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace
{
constexpr int sixtySeconds = 60 * 48000;

/** A 24-bit stereo WAV of the benchmark signal, written once. */
const juce::File& sixtySecondFile()
{
    static const juce::File file = [] {
        auto target = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmo-bench-60s.wav");
        const auto left = bench_signals::resonant (sixtySeconds, 1), right = bench_signals::resonant (sixtySeconds, 2);
        juce::AudioBuffer<float> buffer (2, sixtySeconds);
        buffer.copyFrom (0, 0, left.data(), sixtySeconds);
        buffer.copyFrom (1, 0, right.data(), sixtySeconds);
        target.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (target), 48000.0, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, sixtySeconds);
        return target;
    }();
    return file;
}

/** The engine alone on the same audio, as the renderer's host would run it (512-sample blocks). */
void engineSixtySeconds (benchmark::State& state)
{
    const auto sourceLeft = bench_signals::resonant (sixtySeconds, 1), sourceRight = bench_signals::resonant (sixtySeconds, 2);
    auto left = sourceLeft, right = sourceRight;
    ResonanceSuppressor engine;
    engine.prepare (bench_signals::sampleRate);
    const SuppressorSettings settings;
    juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        state.PauseTiming();
        left = sourceLeft;
        right = sourceRight;
        state.ResumeTiming();
        for (int pos = 0; pos < sixtySeconds; pos += 512)
        {
            const int n = std::min (512, sixtySeconds - pos);
            engine.setParameters (settings);
            engine.process (left.data() + pos, right.data() + pos, n);
        }
        benchmark::DoNotOptimize (left.data());
    }
}

/** velmo-render's work for one file: read, process through the plug-in's processor, write. */
void renderSixtySecondFile (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto& input = sixtySecondFile();
    const auto output = input.getSiblingFile ("velmo-bench-60s-out.wav");
    RenderSettings settings;
    OfflineRenderer renderer (settings, {});
    for (auto _ : state)
    {
        auto result = renderer.render (input, output, false, {});
        benchmark::DoNotOptimize (result);
    }
    output.deleteFile();
}

/** A batch of eight 60 s stereo files (copies of the one above), rendered state.range (0) at a time. */
void renderEightFiles (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto& source = sixtySecondFile();
    juce::Array<juce::File> inputs, outputs;
    for (int i = 0; i < 8; ++i)
    {
        const auto copy = source.getSiblingFile ("velmo-bench-batch-" + juce::String (i) + ".wav");
        if (copy.getSize() != source.getSize())
            source.copyFileTo (copy);
        inputs.add (copy);
        outputs.add (copy.getSiblingFile ("velmo-bench-batch-" + juce::String (i) + "-out.wav"));
    }
    RenderSettings settings;
    for (auto _ : state)
    {
        auto outcomes = renderBatch (settings, {}, inputs, outputs, static_cast<int> (state.range (0)), false, [] (const FileOutcome&) {});
        benchmark::DoNotOptimize (outcomes);
    }
    for (const auto& output : outputs)
        output.deleteFile();
}

BENCHMARK (engineSixtySeconds)->Unit (benchmark::kMillisecond);
BENCHMARK (renderEightFiles)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
// The renderer reads and writes on a second thread while the engine works: the ratio is on
// wall-clock time, and the CPU column is the whole process's (both threads).
BENCHMARK (renderSixtySecondFile)->Unit (benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

const bool registered = [] {
    ratio_report::addRatio ("render 60 s file / engine on the same audio", "renderSixtySecondFile/process_time/real_time", "engineSixtySeconds", 1.2);
    ratio_report::addRatio ("eight 60 s files: -j 2 / -j 1", "renderEightFiles/2/iterations:1/real_time", "renderEightFiles/1/iterations:1/real_time", 0.6);
    return true;
}();
} // namespace
