#pragma once

#include "spectral/Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

/**
    The steady whistle the Live targets are measured on: a sine 30 dB above pink noise (in the
    engine's own frames: the sine's level in a 2048-sample window stands 30 dB above the noise's
    there), and what the engine takes away from it and from everything else.
*/
namespace whistle
{
constexpr double sampleRate = 48000.0;
constexpr double twoPi = 6.283185307179586;

/** Pink noise: white noise through Kellet's three-pole filter (within 0.5 dB of -3 dB per octave). */
inline std::vector<float> pinkNoise (int numSamples, unsigned seed, float amplitude)
{
    std::mt19937 rng (seed);
    std::normal_distribution<float> white (0.0f, 1.0f);
    std::vector<float> out (static_cast<size_t> (numSamples));
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    for (auto& x : out)
    {
        const double w = white (rng);
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        x = amplitude * static_cast<float> (b0 + b1 + b2 + w * 0.1848);
    }
    return out;
}

/** |DFT|^2 at one frequency of a Hann-windowed stretch. */
inline double powerAt (const std::vector<float>& x, size_t start, size_t length, double hz)
{
    std::complex<double> sum = 0.0;
    const std::complex<double> step = std::polar (1.0, -twoPi * hz / sampleRate);
    std::complex<double> turn = 1.0;
    for (size_t n = 0; n < length; ++n, turn *= step)
    {
        const double w = 0.5 - 0.5 * std::cos (twoPi * static_cast<double> (n) / static_cast<double> (length));
        sum += w * static_cast<double> (x[start + n]) * turn;
    }
    return std::norm (sum);
}

struct Stereo
{
    std::vector<float> left, right;
};

/** The whistle at hz over two channels of pink noise (different on each), from the first sample. */
inline Stereo signal (double hz, int numSamples)
{
    Stereo s { pinkNoise (numSamples, 1, 0.05f), pinkNoise (numSamples, 2, 0.05f) };
    double noisePower = 0.0;
    constexpr int frames = 40;
    for (int frame = 0; frame < frames; ++frame)
        noisePower += powerAt (s.left, static_cast<size_t> (frame) * 1024, 2048, hz) / frames;
    // A sine of amplitude A reads (A N / 4)^2 through a Hann window of N.
    const double amplitude = std::sqrt (noisePower * 1000.0) * 4.0 / 2048.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = static_cast<float> (amplitude * std::sin (twoPi * hz * i / sampleRate));
        s.left[static_cast<size_t> (i)] += x;
        s.right[static_cast<size_t> (i)] += x;
    }
    return s;
}

/** Welch's long-term power spectrum: Hann frames of 4096, half overlapping. */
inline std::vector<double> longTermSpectrum (const std::vector<float>& x, size_t start, size_t length)
{
    constexpr int n = 4096;
    Fft fft;
    fft.init (n);
    std::vector<float> re (n), im (n);
    std::vector<double> sum (n / 2 + 1, 0.0);
    for (size_t at = start; at + n <= start + length; at += n / 2)
    {
        for (int i = 0; i < n; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (twoPi * i / n);
            re[static_cast<size_t> (i)] = static_cast<float> (w * x[at + static_cast<size_t> (i)]);
            im[static_cast<size_t> (i)] = 0.0f;
        }
        fft.transform (re.data(), im.data());
        for (size_t k = 0; k < sum.size(); ++k)
            sum[k] += static_cast<double> (re[k]) * re[k] + static_cast<double> (im[k]) * im[k];
    }
    return sum;
}

/** What one output took away, against the input it came from: at the whistle, and the worst
    difference of the long-term spectrum in sixth-octave bands from 40 Hz to 20 kHz lying more
    than a third of an octave from it. output[t + delay] answers input[t]. */
struct Removed
{
    double atWhistleDb;
    double worstElsewhereDb;
};

inline Removed removed (const std::vector<float>& input, const std::vector<float>& output, int delay, double hz,
                        size_t from, size_t length)
{
    const auto late = from + static_cast<size_t> (delay);
    Removed r {};
    r.atWhistleDb = 10.0 * std::log10 (powerAt (input, from, length, hz) / powerAt (output, late, length, hz));

    const auto in = longTermSpectrum (input, from, length), out = longTermSpectrum (output, late, length);
    const double sixth = std::pow (2.0, 1.0 / 6.0), third = std::pow (2.0, 1.0 / 3.0);
    for (double low = 40.0; low * sixth <= 20000.0; low *= sixth)
    {
        const double high = low * sixth;
        if (high > hz / third && low < hz * third)
            continue;
        double a = 0.0, b = 0.0;
        for (auto k = static_cast<size_t> (std::ceil (low / sampleRate * 4096)); k < high / sampleRate * 4096; ++k)
        {
            a += in[k];
            b += out[k];
        }
        if (a > 0.0)
            r.worstElsewhereDb = std::max (r.worstElsewhereDb, std::abs (10.0 * std::log10 (b / a)));
    }
    return r;
}
} // namespace whistle
