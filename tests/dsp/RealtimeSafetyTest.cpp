#include "AllocationCounter.h"
#include "EngineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
/** Every parameter anywhere in its range; each switch on one time in five. */
SuppressorSettings randomSettings (std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    return settingsFromRawValues ([&] (size_t index) {
        const auto& parameter = parameterTable[index];
        if (parameter.isSwitch)
            return unit (rng) > 0.8f ? 1.0f : 0.0f;
        return parameter.minimum + (parameter.maximum - parameter.minimum) * unit (rng);
    });
}

TEST (RealtimeSafety, EngineNeverAllocatesAfterPrepare)
{
    if (! allocation_counter::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns malloc in this build";

    // Live switched now and then by the random settings, and held on (its filters running, a
    // node heard through them now and then).
    for (const bool liveHeld : { false, true })
    for (const double rate : { 48000.0, 96000.0 })
    {
        for (const bool mono : { false, true })
        {
            std::mt19937 rng (mono ? 3u : 4u);
            ResonanceSuppressor engine;
            engine.prepare (rate);
            std::vector<float> left = testsignals::resonantNoise (8192, rate, 1);
            std::vector<float> right = testsignals::resonantNoise (8192, rate, 2);
            const std::vector<float> keyLeft = testsignals::resonantNoise (8192, rate, 5);
            const std::vector<float> keyRight = testsignals::resonantNoise (8192, rate, 6);

            allocation_counter::Scope counting;
            for (int block = 0; block < (liveHeld ? 600 : 3000); ++block)
            {
                const int n = std::uniform_int_distribution<int> (0, 8192) (rng);
                auto settings = block % 7 == 0 ? randomSettings (rng) : SuppressorSettings {};
                settings.live = settings.live || liveHeld;
                engine.setParameters (settings);
                if (block % 5 == 0) // the window holding a node, another, or none
                    engine.setListenNode (std::uniform_int_distribution<int> (-1, 5) (rng));
                // No key, a mono key (one channel twice) or a stereo one, in turn.
                const int keyChannels = (block / 11) % 3;
                const float* keyL = keyChannels > 0 ? keyLeft.data() : nullptr;
                const float* keyR = keyChannels == 2 ? keyRight.data() : keyL;
                engine.process (left.data(), mono ? nullptr : right.data(), keyL, keyR, n);
            }
            EXPECT_EQ (counting.allocations(), 0) << rate << " Hz, " << (mono ? "mono" : "stereo") << (liveHeld ? ", Live" : "");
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
