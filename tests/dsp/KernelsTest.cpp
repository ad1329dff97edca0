#include "spectral/SpectralKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
struct Implementation
{
    const char* name;
    const kernels::Table* table;
};

std::vector<Implementation> implementations()
{
    return { { "scalar", kernels::scalar() }, { "sse2", kernels::sse2() }, { "avx2", kernels::avx2() } };
}

std::vector<float> randomValues (int n, float low, float high, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (low, high);
    std::vector<float> values (static_cast<size_t> (n));
    for (auto& v : values)
        v = dist (rng);
    return values;
}

// Odd lengths leave a tail after the vectors of four and of eight.
constexpr int lengths[] = { 1, 7, 13, 1025, 2049 };
} // namespace

TEST (Kernels, EveryImplementationMeasuresLevelsLikeTheScalarOne)
{
    for (const auto& impl : implementations())
    {
        if (impl.table == nullptr)
            continue;
        for (const int n : lengths)
        {
            const auto re = randomValues (n, -50.0f, 50.0f, 1), im = randomValues (n, -50.0f, 50.0f, 2);
            auto powerExpected = randomValues (n, 0.0f, 100.0f, 3), power = powerExpected;
            powerExpected[0] = std::numeric_limits<float>::quiet_NaN(); // restarts at 0 in every path
            power[0] = powerExpected[0];
            std::vector<float> levelExpected (static_cast<size_t> (n)), level (static_cast<size_t> (n));

            kernels::scalar()->measureLevels (re.data(), im.data(), powerExpected.data(), levelExpected.data(), n, 0.3f, 1e-12f, 56.2f);
            impl.table->measureLevels (re.data(), im.data(), power.data(), level.data(), n, 0.3f, 1e-12f, 56.2f);
            for (size_t k = 0; k < level.size(); ++k)
            {
                ASSERT_NEAR (power[k], powerExpected[k], 1e-5f * powerExpected[k] + 1e-6f) << impl.name << " n " << n << " bin " << k;
                ASSERT_NEAR (level[k], levelExpected[k], 1e-4f) << impl.name << " n " << n << " bin " << k;
            }
            EXPECT_EQ (power[0], 0.0f) << impl.name << ": a NaN power restarts at 0";
        }
    }
}

TEST (Kernels, EveryImplementationComputesTargetsLikeTheScalarOne)
{
    // The windows as the engine builds them (k / ratio to k * ratio, at the widest and the
    // narrowest sharpness), and windows whose edges jump about, which no fast path may assume away.
    struct Windows
    {
        const char* name;
        int (*first) (int k, int n);
        int (*afterLast) (int k, int n);
    };
    const Windows windows[] = {
        { "fixed", [] (int k, int) { return std::max (0, k - 3); }, [] (int k, int n) { return std::min (n, k + 5); } },
        { "ratio 1.24", [] (int k, int) { return std::max (std::min (static_cast<int> (std::floor (static_cast<float> (k) / 1.24f)), k - 1), 0); },
          [] (int k, int n) { return std::min (std::max (static_cast<int> (std::ceil (static_cast<float> (k) * 1.24f)), k + 1), n - 1) + 1; } },
        { "ratio 1.057", [] (int k, int) { return std::max (std::min (static_cast<int> (std::floor (static_cast<float> (k) / 1.057f)), k - 1), 0); },
          [] (int k, int n) { return std::min (std::max (static_cast<int> (std::ceil (static_cast<float> (k) * 1.057f)), k + 1), n - 1) + 1; } },
        { "wide", [] (int k, int) { return k / 3; }, [] (int k, int n) { return std::min (n, 3 * k + 1); } },
        { "jumping", [] (int k, int) { return (k * 7919) % (k + 1); }, [] (int k, int n) { return std::min (n, k + 1 + (k * 104729) % 37); } },
    };
    for (const auto& impl : implementations())
    {
        if (impl.table == nullptr)
            continue;
        for (const auto& window : windows)
            for (const int n : lengths)
            {
                const auto level = randomValues (n, -90.0f, 0.0f, 4), focus = randomValues (n, 0.0f, 1.0f, 5);
                const auto scale = randomValues (n, 0.0f, 1.25f, 6); // each bin's depth scale, as the curve gives them
                std::vector<float> prefix (static_cast<size_t> (n) + 1, 0.0f);
                for (int k = 0; k < n; ++k)
                    prefix[static_cast<size_t> (k) + 1] = prefix[static_cast<size_t> (k)] + level[static_cast<size_t> (k)];
                std::vector<int> first (static_cast<size_t> (n)), afterLast (static_cast<size_t> (n));
                std::vector<float> inverseCount (static_cast<size_t> (n));
                for (int k = 0; k < n; ++k)
                {
                    const auto i = static_cast<size_t> (k);
                    first[i] = window.first (k, n);
                    afterLast[i] = std::max (window.afterLast (k, n), first[i] + 1);
                    inverseCount[i] = 1.0f / static_cast<float> (afterLast[i] - first[i]);
                }
                std::vector<float> expected (static_cast<size_t> (n)), target (static_cast<size_t> (n));
                kernels::scalar()->targetsFromRunningSums (level.data(), prefix.data(), first.data(), afterLast.data(),
                                                           inverseCount.data(), focus.data(), 4.0f, scale.data(), 24.0f, expected.data(), n);
                impl.table->targetsFromRunningSums (level.data(), prefix.data(), first.data(), afterLast.data(),
                                                    inverseCount.data(), focus.data(), 4.0f, scale.data(), 24.0f, target.data(), n);
                for (size_t k = 0; k < target.size(); ++k)
                    ASSERT_NEAR (target[k], expected[k], 1e-4f) << impl.name << ", " << window.name << " windows, n " << n << " bin " << k;
            }
    }
}

TEST (Kernels, EveryImplementationGivesTheGainsChangeAndExactlyNothingForUncutBins)
{
    for (const auto& impl : implementations())
    {
        if (impl.table == nullptr)
            continue;
        for (const int n : lengths)
        {
            auto reduction = randomValues (n, 0.0f, 24.0f, 6);
            for (size_t k = 0; k < reduction.size(); k += 3)
                reduction[k] = 0.0f;
            const auto re0 = randomValues (n, -10.0f, 10.0f, 7), im0 = randomValues (n, -10.0f, 10.0f, 8);
            auto re = re0, im = im0;
            impl.table->gainChanges (reduction.data(), 0.11512925f, re.data(), im.data(), n);
            for (size_t k = 0; k < re.size(); ++k)
            {
                const float change = std::exp (-reduction[k] * 0.11512925f) - 1.0f;
                if (reduction[k] == 0.0f)
                {
                    ASSERT_EQ (re[k], 0.0f) << impl.name << " bin " << k;
                    ASSERT_EQ (im[k], 0.0f) << impl.name << " bin " << k;
                }
                ASSERT_NEAR (re[k], re0[k] * change, 2e-6f * std::abs (re0[k]) + 1e-7f) << impl.name << " n " << n << " bin " << k;
                ASSERT_NEAR (im[k], im0[k] * change, 2e-6f * std::abs (im0[k]) + 1e-7f) << impl.name << " n " << n << " bin " << k;
            }
        }
    }
}
