#include "live/LiveFilter.h"
#include "live/MinimumPhase.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
constexpr int frameSize = 2048;
constexpr int numBins = frameSize / 2 + 1;
constexpr int filterLength = frameSize / 2;

/** A reduction curve: Gaussian bumps of depthDb at the given bins, a few bins wide. */
std::vector<float> bumps (std::initializer_list<std::pair<int, float>> bumpsAt, float widthBins = 2.0f)
{
    std::vector<float> r (numBins, 0.0f);
    for (const auto& [bin, depthDb] : bumpsAt)
        for (int k = 0; k < numBins; ++k)
            r[static_cast<size_t> (k)] += depthDb * std::exp (-0.5f * std::pow ((k - bin) / widthBins, 2.0f));
    return r;
}

/** |1 + change| in dB at bin k of the frame's grid. */
double responseDb (const std::vector<float>& change, int k)
{
    std::complex<double> sum = 1.0;
    for (size_t n = 0; n < change.size(); ++n)
        sum += static_cast<double> (change[n]) * std::polar (1.0, -testsignals::twoPi * k * static_cast<double> (n) / frameSize);
    return 20.0 * std::log10 (std::abs (sum));
}

TEST (MinimumPhase, NoReductionIsExactlyNoChange)
{
    MinimumPhase design;
    design.prepare (frameSize, filterLength);
    const std::vector<float> none (numBins, 0.0f);
    const auto cut = bumps ({ { 300, 12.0f } });
    std::vector<float> left (filterLength, 1.0f), right (filterLength, 1.0f);

    const auto zero = design.design (cut.data(), none.data(), left.data(), right.data());
    EXPECT_FALSE (zero.left);
    EXPECT_TRUE (zero.right);
    for (const float tap : right)
        ASSERT_EQ (tap, 0.0f) << "a channel that loses nothing changes nothing, whatever the other does";

    const auto neither = design.design (none.data(), none.data(), left.data(), right.data());
    EXPECT_TRUE (neither.left && neither.right);
    for (const float tap : left)
        ASSERT_EQ (tap, 0.0f);
}

TEST (MinimumPhase, MakesTheGainCurvesCutCausally)
{
    // Narrow and wide cuts, low and high, to the 24 dB cap: the filter's magnitude at every bin
    // is the curve's, and it acts at once (most of its energy in its first milliseconds).
    MinimumPhase design;
    design.prepare (frameSize, filterLength);
    const auto left = bumps ({ { 9, 10.0f }, { 43, 24.0f }, { 128, 6.0f }, { 700, 18.0f } });
    const auto right = bumps ({ { 341, 15.0f } }, 6.0f);
    std::vector<float> changeLeft (filterLength), changeRight (filterLength);
    design.design (left.data(), right.data(), changeLeft.data(), changeRight.data());

    double worstLeft = 0.0, worstRight = 0.0;
    for (int k = 0; k < numBins; k += 1)
    {
        worstLeft = std::max (worstLeft, std::abs (responseDb (changeLeft, k) + left[static_cast<size_t> (k)]));
        worstRight = std::max (worstRight, std::abs (responseDb (changeRight, k) + right[static_cast<size_t> (k)]));
    }
    EXPECT_LT (worstLeft, 0.3);
    EXPECT_LT (worstRight, 0.1);

    // Minimum phase: the change itself (h - 1 at 0) is front-loaded, nothing like a linear-phase
    // filter's response centred in the middle.
    double early = 0.0, all = 0.0;
    for (int n = 0; n < filterLength; ++n)
    {
        const double e = static_cast<double> (changeRight[static_cast<size_t> (n)]) * changeRight[static_cast<size_t> (n)];
        all += e;
        if (n < filterLength / 8)
            early += e;
    }
    EXPECT_GT (early / all, 0.99);
}

/** The reference: y[t] = sum of h[j] x[t - j], in double. */
std::vector<double> convolve (const std::vector<float>& h, const std::vector<float>& x)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t t = 0; t < x.size(); ++t)
        for (size_t j = 0; j < h.size() && j <= t; ++j)
            y[t] += static_cast<double> (h[j]) * x[t - j];
    return y;
}

std::vector<float> randomFilter (int length, unsigned seed)
{
    auto h = testsignals::noise (length, 0.3f, seed);
    for (int n = 0; n < length; ++n)
        h[static_cast<size_t> (n)] *= std::exp (-static_cast<float> (n) / 200.0f);
    return h;
}

struct LiveFilterRun : ::testing::Test
{
    static constexpr int blockSize = 64, length = 1024, crossfade = 512;
    LiveFilter filter;
    std::vector<float> inLeft = testsignals::noise (8192, 0.5f, 11), inRight = testsignals::noise (8192, 0.5f, 12);
    std::vector<float> outLeft = std::vector<float> (8192), outRight = std::vector<float> (8192);

    void SetUp() override { filter.prepare (blockSize, length, crossfade); }

    /** Runs [from, to) in blocks of random size from 1 to 700 samples. */
    void run (int from, int to, unsigned seed)
    {
        std::mt19937 rng (seed);
        for (int pos = from; pos < to;)
        {
            const int n = std::min (std::uniform_int_distribution<int> (1, 700) (rng), to - pos);
            filter.process (inLeft.data() + pos, inRight.data() + pos, outLeft.data() + pos, outRight.data() + pos, n);
            pos += n;
        }
    }
};

TEST_F (LiveFilterRun, IsTheConvolutionWithNoDelayWhateverTheBlocks)
{
    const auto left = randomFilter (length, 1), right = randomFilter (length, 2);
    filter.setFilters (left.data(), right.data(), false, false);
    run (0, 4096, 5);
    // Past the crossfade from nothing, each channel is its own filter's output, sample for sample.
    const auto wantLeft = convolve (left, inLeft), wantRight = convolve (right, inRight);
    for (int t = crossfade; t < 4096; ++t)
    {
        ASSERT_NEAR (outLeft[static_cast<size_t> (t)], wantLeft[static_cast<size_t> (t)], 2e-5) << t;
        ASSERT_NEAR (outRight[static_cast<size_t> (t)], wantRight[static_cast<size_t> (t)], 2e-5) << t;
    }
}

TEST_F (LiveFilterRun, CrossfadesFromOneFilterToTheNextOverAHop)
{
    const auto first = randomFilter (length, 3), second = randomFilter (length, 4);
    const std::vector<float> none (length, 0.0f);
    filter.setFilters (first.data(), first.data(), false, false);
    run (0, 2048, 6);
    filter.setFilters (second.data(), none.data(), false, true); // on a block boundary, as frames fall
    run (2048, 4096, 7);

    const auto a = convolve (first, inLeft), b = convolve (second, inLeft), aRight = convolve (first, inRight);
    for (int t = 2048; t < 4096; ++t)
    {
        const int i = t - 2048;
        const double fade = i + 1 >= crossfade ? 1.0 : 0.5 - 0.5 * std::cos (3.14159265358979 * (i + 1) / crossfade);
        const auto at = static_cast<size_t> (t);
        ASSERT_NEAR (outLeft[at], a[at] + (b[at] - a[at]) * fade, 2e-5) << t;
        ASSERT_NEAR (outRight[at], aRight[at] * (1.0 - fade), 2e-5) << t;
    }
    EXPECT_FALSE (filter.isIdle());
    filter.setFilters (none.data(), none.data(), true, true);
    run (4096, 4096 + crossfade, 8);
    EXPECT_TRUE (filter.isIdle());
    run (4096 + crossfade, 8192, 9);
    for (int t = 4096 + crossfade; t < 8192; ++t)
        ASSERT_EQ (outLeft[static_cast<size_t> (t)], 0.0f) << "no filter: exactly no change";
}

TEST_F (LiveFilterRun, RestartsFromARingAsIfItHadHeardTheInput)
{
    // The engine's input ring holds the latest samples; a filter restarted from it mid-stream
    // gives what one that had streamed all along gives.
    const auto h = randomFilter (length, 5);
    std::vector<float> ringLeft (2048), ringRight (2048);
    const int switchAt = 3072; // a block boundary
    for (int t = 0; t < switchAt; ++t)
    {
        ringLeft[static_cast<size_t> (t & 2047)] = inLeft[static_cast<size_t> (t)];
        ringRight[static_cast<size_t> (t & 2047)] = inRight[static_cast<size_t> (t)];
    }
    filter.restart (ringLeft.data(), ringRight.data(), 2048, switchAt & 2047);
    filter.setFilters (h.data(), h.data(), false, false);
    run (switchAt, 8192, 10);
    const auto want = convolve (h, inLeft);
    for (int t = switchAt + crossfade; t < 8192; ++t)
        ASSERT_NEAR (outLeft[static_cast<size_t> (t)], want[static_cast<size_t> (t)], 2e-5) << t;
}
} // namespace
