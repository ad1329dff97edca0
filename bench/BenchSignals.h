#pragma once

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
} // namespace bench_signals
