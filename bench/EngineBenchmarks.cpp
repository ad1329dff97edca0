#include "BenchSignals.h"
#include "FftFloor.h"
#include "RatioReport.h"
#include "ResonanceSuppressor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#if defined(__SSE__)
 #include <xmmintrin.h>
#endif

namespace
{
/** What the host does for the plug-in: no denormals while processing. */
struct FlushDenormals
{
#if defined(__SSE__)
    FlushDenormals() : saved (_mm_getcsr())
    {
        _mm_setcsr (saved | 0x8040);
    }
    ~FlushDenormals() { _mm_setcsr (saved); }
    unsigned saved;
#endif
};

/** Ten seconds of stereo at 48 kHz through the engine, all defaults but depth 100. */
void engineTenSeconds (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const auto sourceLeft = bench_signals::resonant (bench_signals::tenSeconds, 1);
    const auto sourceRight = bench_signals::resonant (bench_signals::tenSeconds, 2);
    auto left = sourceLeft, right = sourceRight;

    SuppressorSettings settings;
    settings.depth = 100.0f;
    ResonanceSuppressor engine;
    engine.prepare (bench_signals::sampleRate);

    FlushDenormals noDenormals;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::copy (sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy (sourceRight.begin(), sourceRight.end(), right.begin());
        state.ResumeTiming();

        for (int pos = 0; pos < bench_signals::tenSeconds; pos += blockSize)
        {
            const int n = std::min (blockSize, bench_signals::tenSeconds - pos);
            engine.setParameters (settings);
            engine.process (left.data() + pos, right.data() + pos, n);
        }
        benchmark::DoNotOptimize (left.data());
    }
}

/** The least any STFT engine of this shape must spend: two N-point transforms per hop. */
void fftFloorTenSeconds (benchmark::State& state)
{
    bench_fft_floor::run (state, bench_signals::tenSeconds);
}

BENCHMARK (engineTenSeconds)->Arg (512)->Arg (32)->Unit (benchmark::kMillisecond);
BENCHMARK (fftFloorTenSeconds)->Unit (benchmark::kMillisecond);

const bool registered = [] {
    ratio_report::addRatio ("engine (512-sample blocks) / FFT floor", "engineTenSeconds/512", "fftFloorTenSeconds", 2.0);
    ratio_report::addRatio ("engine 32-sample / 512-sample blocks", "engineTenSeconds/32", "engineTenSeconds/512", 1.15);
    return true;
}();
} // namespace
