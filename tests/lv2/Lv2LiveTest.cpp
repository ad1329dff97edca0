// Live through the built LV2 bundle: its latency port, and what comes out.

#include "DelayedDifference.h"
#include "Lv2PluginFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <random>
#include <thread>

namespace
{
using namespace lv2_tests;

/** Noise through an instance in host blocks, the plug-in's own threads given a moment between
    them as a host's blocks would; keeps the left channel in and out. */
struct LiveSession
{
    Lv2Instance& instance;
    std::vector<float> input, output;
    std::mt19937 rng { 3 };

    /** Plays blocks of 512 until `done` says so or `most` were played; returns the number played. */
    int playUntil (int most, const std::function<bool()>& done)
    {
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        std::vector<float> in (512), left (512), right (512);
        for (int block = 1; block <= most; ++block)
        {
            for (auto& x : in)
                x = noise (rng);
            const float* ins[] = { in.data(), in.data() };
            float* outs[] = { left.data(), right.data() };
            instance.run (ins, outs, 512);
            input.insert (input.end(), in.begin(), in.end());
            output.insert (output.end(), left.begin(), left.end());
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            if (done && done())
                return block;
        }
        return most;
    }

    float worstDifferenceFrom (size_t from, size_t delay) const { return worstDelayedDifference (output, input, from, delay); }
};

TEST_F (Lv2Plugin, TheLatencyPortReportsNoneWithLiveAndFollowsTheSwitch)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);
    Lv2Instance instance (*world, p, 48000.0, 512);
    ASSERT_TRUE (instance.isValid());
    ASSERT_TRUE (instance.setControl ("depth", 0.0f));
    LiveSession session { instance, {}, {} };

    for (const auto& [live, latency] : { std::pair { 1.0f, 0.0f }, std::pair { 0.0f, 2048.0f }, std::pair { 1.0f, 0.0f } })
    {
        ASSERT_TRUE (instance.setControl ("live", live));
        const auto expected = latency; // a lambda cannot capture a structured binding before C++20
        const auto blocks = session.playUntil (400, [&] { return instance.latency() == expected; });
        ASSERT_EQ (instance.latency(), latency) << "Live " << live << ": the port did not follow within 400 blocks";
        std::cout << "latency port " << latency << " after " << blocks << " block(s)\n";
        // Past the switch's fades, the output is the input as the port says.
        const auto settled = session.output.size() + 24000;
        session.playUntil (80, {});
        EXPECT_LT (session.worstDifferenceFrom (settled, static_cast<size_t> (latency)), latency == 0.0f ? 1e-30f : 2e-6f)
            << "Live " << live;
    }
}
} // namespace
