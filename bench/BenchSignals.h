#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace bench_signals
{
constexpr double sampleRate = 48000.0;
constexpr int tenSeconds = 480000;

/** Noise with ringing partials, so the engine has resonances to reduce. */
inline std::vector<float> resonant (int numSamples, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.1f, 0.1f);
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        out[static_cast<size_t> (i)] = dist (rng) + 0.4f * static_cast<float> (std::sin (6.283185307 * 1000.0 * t))
                                       + 0.2f * static_cast<float> (std::sin (6.283185307 * 3150.0 * t));
    }
    return out;
}

/**
    The timed loop of the ten-second benchmarks: each iteration restores the two resonant
    channels (untimed) and hands them to process (left, right, numSamples) in host blocks.
*/
template <typename Process>
void processTenSecondsInBlocks (benchmark::State& state, int blockSize, Process&& process)
{
    const auto sourceLeft = resonant (tenSeconds, 1), sourceRight = resonant (tenSeconds, 2);
    auto left = sourceLeft, right = sourceRight;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::copy (sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy (sourceRight.begin(), sourceRight.end(), right.begin());
        state.ResumeTiming();

        for (int pos = 0; pos < tenSeconds; pos += blockSize)
            process (left.data() + pos, right.data() + pos, std::min (blockSize, tenSeconds - pos));
        benchmark::DoNotOptimize (left.data());
    }
}
} // namespace bench_signals
