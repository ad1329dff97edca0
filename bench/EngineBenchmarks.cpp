#include "BenchSignals.h"
#include "FlushDenormals.h"
#include "FftFloor.h"
#include "RatioReport.h"
#include "engine/ResonanceSuppressor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
/** Ten seconds of stereo at 48 kHz through the engine, all defaults but depth 100 (and Live,
    with no delay, where the second argument says so). */
void engineTenSeconds (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    SuppressorSettings settings;
    settings.depth = 100.0f;
    settings.live = state.range (1) != 0;
    ResonanceSuppressor engine;
    engine.prepare (bench_signals::sampleRate);

    FlushDenormals noDenormals;
    bench_signals::processTenSecondsInBlocks (state, blockSize, [&] (float* left, float* right, int numSamples) {
        engine.setParameters (settings);
        engine.process (left, right, numSamples);
    });
}

/** The same with the depth curve shaped (a cut low shelf, a boosted band), and with one band's
    frequency automated in every block, which rebuilds the curve once per frame. */
void shapedEngineTenSeconds (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const bool sweeping = state.range (1) != 0;
    SuppressorSettings settings;
    settings.depth = 100.0f;
    settings.shapeLowAmount = -50.0f;
    settings.shape3Amount = 60.0f;
    ResonanceSuppressor engine;
    engine.prepare (bench_signals::sampleRate);

    FlushDenormals noDenormals;
    int block = 0;
    bench_signals::processTenSecondsInBlocks (state, blockSize, [&] (float* left, float* right, int numSamples) {
        if (sweeping)
            settings.shape3Freq = 2000.0f + static_cast<float> (block++ % 4000);
        engine.setParameters (settings);
        engine.process (left, right, numSamples);
    });
}

/** The window holding a node: its region's delta resynthesised besides the output. */
void listeningEngineTenSeconds (benchmark::State& state)
{
    SuppressorSettings settings;
    settings.depth = 100.0f;
    ResonanceSuppressor engine;
    engine.prepare (bench_signals::sampleRate);
    engine.setListenNode (depth_curve::band3);

    FlushDenormals noDenormals;
    bench_signals::processTenSecondsInBlocks (state, 512, [&] (float* left, float* right, int numSamples) {
        engine.setParameters (settings);
        engine.process (left, right, numSamples);
    });
}

/** The least any STFT engine of this shape must spend: two N-point transforms per hop. */
void fftFloorTenSeconds (benchmark::State& state)
{
    bench_fft_floor::run (state, bench_signals::tenSeconds);
}

BENCHMARK (engineTenSeconds)->Args ({ 512, 0 })->Args ({ 32, 0 })->Args ({ 512, 1 })->Args ({ 32, 1 })->Unit (benchmark::kMillisecond);
BENCHMARK (shapedEngineTenSeconds)->Args ({ 512, 0 })->Args ({ 32, 1 })->Unit (benchmark::kMillisecond);
BENCHMARK (listeningEngineTenSeconds)->Unit (benchmark::kMillisecond);
BENCHMARK (fftFloorTenSeconds)->Unit (benchmark::kMillisecond);

const bool registered = [] {
    ratio_report::addRatio ("engine (512-sample blocks) / FFT floor", "engineTenSeconds/512/0", "fftFloorTenSeconds", 2.0);
    ratio_report::addRatio ("engine 32-sample / 512-sample blocks", "engineTenSeconds/32/0", "engineTenSeconds/512/0", 1.15);
    ratio_report::addRatio ("Live / delayed (512-sample blocks)", "engineTenSeconds/512/1", "engineTenSeconds/512/0", 4.0);
    ratio_report::addRatio ("Live / delayed (32-sample blocks)", "engineTenSeconds/32/1", "engineTenSeconds/32/0", 4.0);
    ratio_report::addRatio ("shaped depth curve / flat", "shapedEngineTenSeconds/512/0", "engineTenSeconds/512/0", 1.05);
    ratio_report::addRatio ("curve automated every 32-sample block / flat", "shapedEngineTenSeconds/32/1",
                            "engineTenSeconds/32/0", 1.6);
    ratio_report::addRatio ("listening to one node / not", "listeningEngineTenSeconds", "engineTenSeconds/512/0", 1.4);
    return true;
}();
} // namespace
