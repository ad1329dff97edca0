#include "BenchSignals.h"
#include "FlushDenormals.h"
#include "RatioReport.h"
#include "engine/ResonanceSuppressor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
/** The delayed engine row's ten seconds (depth 100, 512-sample blocks) in Mid/Side: the coding
    both ways around the engine, every block. */
void midSideEngineTenSeconds (benchmark::State& state)
{
    SuppressorSettings settings;
    settings.depth = 100.0f;
    settings.channels = static_cast<int> (ChannelMode::midSide);
    ResonanceSuppressor engine;
    engine.prepare (bench_signals::sampleRate);

    FlushDenormals noDenormals;
    bench_signals::processTenSecondsInBlocks (state, 512, [&] (float* left, float* right, int numSamples) {
        engine.setParameters (settings);
        engine.process (left, right, numSamples);
    });
}

/** The same in Stereo with a stereo key listened to: its ring, and a second transform per frame. */
void keyedEngineTenSeconds (benchmark::State& state)
{
    SuppressorSettings settings;
    settings.depth = 100.0f;
    settings.sidechain = true;
    ResonanceSuppressor engine;
    engine.prepare (bench_signals::sampleRate);
    const auto keyLeft = bench_signals::resonant (bench_signals::tenSeconds, 3);
    const auto keyRight = bench_signals::resonant (bench_signals::tenSeconds, 4);

    FlushDenormals noDenormals;
    int pos = 0;
    bench_signals::processTenSecondsInBlocks (state, 512, [&] (float* left, float* right, int numSamples) {
        engine.setParameters (settings);
        engine.process (left, right, keyLeft.data() + pos, keyRight.data() + pos, numSamples);
        pos = (pos + numSamples) % bench_signals::tenSeconds;
    });
}

BENCHMARK (midSideEngineTenSeconds)->Unit (benchmark::kMillisecond);
BENCHMARK (keyedEngineTenSeconds)->Unit (benchmark::kMillisecond);

const bool registered = [] {
    ratio_report::addRatio ("Mid/Side / Stereo", "midSideEngineTenSeconds", "engineTenSeconds/512/0", 1.05);
    ratio_report::addRatio ("a key listened to / none", "keyedEngineTenSeconds", "engineTenSeconds/512/0", 1.6);
    return true;
}();
} // namespace
