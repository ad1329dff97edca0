#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace testsignals
{
constexpr double twoPi = 6.283185307179586;

inline std::vector<float> noise (int numSamples, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (auto& x : out)
        x = dist (rng);
    return out;
}

inline std::vector<float> sine (int numSamples, double frequencyHz, double sampleRate, float amplitude)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        out[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (twoPi * frequencyHz * i / sampleRate));
    return out;
}

inline std::vector<float> plus (std::vector<float> a, const std::vector<float>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    return a;
}

/** Noise with two loud ringing partials: something the engine should bite on. */
inline std::vector<float> resonantNoise (int numSamples, double sampleRate, unsigned seed)
{
    auto signal = noise (numSamples, 0.1f, seed);
    signal = plus (signal, sine (numSamples, 1000.0, sampleRate, 0.4f));
    return plus (signal, sine (numSamples, 3150.0, sampleRate, 0.2f));
}

/** Level in dB of one frequency over a stretch of a signal (a single-bin DFT with a Hann window). */
inline double levelAtDb (const std::vector<float>& x, size_t start, size_t length, double frequencyHz, double sampleRate)
{
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos (twoPi * static_cast<double> (n) / static_cast<double> (length));
        const double phase = twoPi * frequencyHz * static_cast<double> (n) / sampleRate;
        re += w * x[start + n] * std::cos (phase);
        im -= w * x[start + n] * std::sin (phase);
    }
    return 10.0 * std::log10 (re * re + im * im + 1e-30);
}

inline double rmsDb (const std::vector<float>& x, size_t start, size_t length)
{
    double sum = 0.0;
    for (size_t n = start; n < start + length; ++n)
        sum += static_cast<double> (x[n]) * x[n];
    return 10.0 * std::log10 (sum / static_cast<double> (length) + 1e-30);
}
} // namespace testsignals
