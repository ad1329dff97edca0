#include "spectral/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
using Spectrum = std::vector<std::complex<double>>;

Spectrum directDft (const std::vector<float>& re, const std::vector<float>& im)
{
    const size_t n = re.size();
    Spectrum out (n);
    for (size_t k = 0; k < n; ++k)
    {
        std::complex<double> sum;
        for (size_t t = 0; t < n; ++t)
        {
            const double angle = -6.283185307179586 * static_cast<double> ((k * t) % n) / static_cast<double> (n);
            sum += std::complex<double> (re[t], im[t]) * std::polar (1.0, angle);
        }
        out[k] = sum;
    }
    return out;
}

struct RandomFrame
{
    explicit RandomFrame (int n, unsigned seed = 1) : re (static_cast<size_t> (n)), im (static_cast<size_t> (n))
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        for (size_t i = 0; i < re.size(); ++i)
        {
            re[i] = dist (rng);
            im[i] = dist (rng);
        }
    }
    std::vector<float> re, im;
};

class FftAtFrameSize : public ::testing::TestWithParam<int>
{
};

TEST_P (FftAtFrameSize, MatchesDirectDft)
{
    const int n = GetParam();
    RandomFrame frame (n);
    const auto expected = directDft (frame.re, frame.im);

    Fft fft;
    fft.init (n);
    fft.transform (frame.re.data(), frame.im.data());

    // Float rounding over log2 N stages on values up to about sqrt (N).
    double worst = 0.0;
    for (size_t k = 0; k < expected.size(); ++k)
        worst = std::max (worst, std::abs (std::complex<double> (frame.re[k], frame.im[k]) - expected[k]));
    EXPECT_LT (worst, 1e-3) << "N = " << n;
}

TEST_P (FftAtFrameSize, FastPathAgreesWithTheScalarOneToRounding)
{
    const int n = GetParam();
    RandomFrame fast (n, 7), scalar (n, 7);
    Fft fft;
    fft.init (n);
    fft.transform (fast.re.data(), fast.im.data());
    fft.transformScalar (scalar.re.data(), scalar.im.data());

    // Radix-4 steps and fused multiply-adds round differently, never by more than a few ulps
    // of the largest bin (values reach about sqrt (N)).
    for (size_t k = 0; k < fast.re.size(); ++k)
    {
        ASSERT_NEAR (fast.re[k], scalar.re[k], 2e-4f) << "bin " << k;
        ASSERT_NEAR (fast.im[k], scalar.im[k], 2e-4f) << "bin " << k;
    }
}

TEST_P (FftAtFrameSize, ConjugateRoundTripRestoresTheInput)
{
    const int n = GetParam();
    const RandomFrame original (n, 3);
    RandomFrame frame (n, 3);
    Fft fft;
    fft.init (n);

    fft.transform (frame.re.data(), frame.im.data());
    for (auto& v : frame.im)
        v = -v;
    fft.transform (frame.re.data(), frame.im.data());
    const float scale = 1.0f / static_cast<float> (n);
    for (size_t i = 0; i < frame.re.size(); ++i)
    {
        EXPECT_NEAR (frame.re[i] * scale, original.re[i], 2e-6f);
        EXPECT_NEAR (frame.im[i] * -scale, original.im[i], 2e-6f);
    }
}

// The frame sizes, and every other way the fast path splits its stages (radix 8, 4 and 2 steps).
INSTANTIATE_TEST_SUITE_P (EngineSizes, FftAtFrameSize, ::testing::Values (8, 16, 64, 128, 256, 512, 1024, 2048, 4096));

struct KnownTransform
{
    const char* name;
    int n;
    int m;
    // Input sample t as a complex number.
    std::complex<double> (*input) (int t, int m, int n);
    // Expected value of bin k.
    std::complex<double> (*output) (int k, int m, int n);
};

const KnownTransform knownTransforms[] = {
    { "unit impulse", 2048, 0, [] (int t, int, int) { return std::complex<double> (t == 0 ? 1.0 : 0.0); },
      [] (int, int, int) { return std::complex<double> (1.0); } },
    { "positive exponential", 2048, 37,
      [] (int t, int m, int n) { return std::polar (1.0, 6.283185307179586 * m * t / n); },
      [] (int k, int m, int n) { return std::complex<double> (k == m ? n : 0.0); } },
    { "negative exponential lands in N - m", 2048, 37,
      [] (int t, int m, int n) { return std::polar (1.0, -6.283185307179586 * m * t / n); },
      [] (int k, int m, int n) { return std::complex<double> (k == n - m ? n : 0.0); } },
    { "real cosine", 4096, 100,
      [] (int t, int m, int n) { return std::complex<double> (std::cos (6.283185307179586 * m * t / n)); },
      [] (int k, int m, int n) { return std::complex<double> (k == m || k == n - m ? n / 2.0 : 0.0); } },
};

TEST (Fft, KnownTransforms)
{
    for (const auto& c : knownTransforms)
    {
        std::vector<float> re (static_cast<size_t> (c.n)), im (static_cast<size_t> (c.n));
        for (int t = 0; t < c.n; ++t)
        {
            const auto x = c.input (t, c.m, c.n);
            re[static_cast<size_t> (t)] = static_cast<float> (x.real());
            im[static_cast<size_t> (t)] = static_cast<float> (x.imag());
        }
        Fft fft;
        fft.init (c.n);
        fft.transform (re.data(), im.data());

        for (int k = 0; k < c.n; ++k)
        {
            const auto expected = c.output (k, c.m, c.n);
            ASSERT_NEAR (re[static_cast<size_t> (k)], expected.real(), 2e-3) << c.name << ", bin " << k;
            ASSERT_NEAR (im[static_cast<size_t> (k)], expected.imag(), 2e-3) << c.name << ", bin " << k;
        }
    }
}

TEST (Fft, BitReversedOrderAtEightPoints)
{
    // An impulse at t lands as e^(-2 pi i k t / 8): bin 1 of the output tells which t the
    // permutation picked up, so a wrong bit-reversal table shows as a wrong phase.
    for (int t = 0; t < 8; ++t)
    {
        std::vector<float> re (8, 0.0f), im (8, 0.0f);
        re[static_cast<size_t> (t)] = 1.0f;
        Fft fft;
        fft.init (8);
        fft.transform (re.data(), im.data());
        EXPECT_NEAR (re[1], std::cos (6.283185307179586 * t / 8), 1e-6);
        EXPECT_NEAR (im[1], -std::sin (6.283185307179586 * t / 8), 1e-6);
    }
}

TEST (Fft, DegenerateSizesLeaveTheDataAlone)
{
    float re = 0.25f, im = -0.5f;
    Fft unprepared;
    unprepared.transform (&re, &im);
    EXPECT_EQ (re, 0.25f);
    EXPECT_EQ (im, -0.5f);

    Fft single;
    single.init (1);
    single.transform (&re, &im);
    EXPECT_EQ (re, 0.25f);
    EXPECT_EQ (im, -0.5f);
}
} // namespace
