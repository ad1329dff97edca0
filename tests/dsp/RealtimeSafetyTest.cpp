#include "AllocationCounter.h"
#include "EngineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
SuppressorSettings randomSettings (std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    SuppressorSettings s;
    s.depth = 100.0f * unit (rng);
    s.sharpness = 100.0f * unit (rng);
    s.sensitivity = 100.0f * unit (rng);
    s.attackMs = 1.0f + 199.0f * unit (rng);
    s.releaseMs = 20.0f + 1480.0f * unit (rng);
    s.lowFocusHz = 20.0f + 1980.0f * unit (rng);
    s.highFocusHz = 2000.0f + 18000.0f * unit (rng);
    s.link = 100.0f * unit (rng);
    s.mix = 100.0f * unit (rng);
    s.trimDb = -24.0f + 36.0f * unit (rng);
    s.delta = unit (rng) > 0.8f;
    s.bypass = unit (rng) > 0.8f;
    return s;
}

TEST (RealtimeSafety, EngineNeverAllocatesAfterPrepare)
{
    if (! allocation_counter::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns malloc in this build";

    for (const double rate : { 48000.0, 96000.0 })
    {
        for (const bool mono : { false, true })
        {
            std::mt19937 rng (mono ? 3u : 4u);
            ResonanceSuppressor engine;
            engine.prepare (rate);
            std::vector<float> left = testsignals::resonantNoise (8192, rate, 1);
            std::vector<float> right = testsignals::resonantNoise (8192, rate, 2);

            allocation_counter::Scope counting;
            for (int block = 0; block < 3000; ++block)
            {
                const int n = std::uniform_int_distribution<int> (0, 8192) (rng);
                engine.setParameters (block % 7 == 0 ? randomSettings (rng) : SuppressorSettings {});
                engine.process (left.data(), mono ? nullptr : right.data(), n);
            }
            EXPECT_EQ (counting.allocations(), 0) << rate << " Hz, " << (mono ? "mono" : "stereo");
        }
    }
}

TEST (RealtimeSafety, TheCounterSeesAllocations)
{
    if (! allocation_counter::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns malloc in this build";

    allocation_counter::Scope counting;
    ResonanceSuppressor engine;
    engine.prepare (48000.0);
    EXPECT_GT (counting.allocations(), 0);
}
} // namespace
