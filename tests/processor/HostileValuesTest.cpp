// Values a host, a file or an automation source may send that no control can produce: NaN,
// infinities and values outside the parameter's range, set the way the VST3 client sets them
// (setValueNotifyingHost with the host's normalised value, unchecked).
#include "ProcessorFixture.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int totalBlocks = 300; // 1.6 s
constexpr int hostileBlock = 40;

/** Noise with a ringing tone in it, so every stage of the engine has work. */
juce::AudioBuffer<float> testBlock (int index, std::mt19937& rng)
{
    juce::AudioBuffer<float> block (2, blockSize);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    for (int i = 0; i < blockSize; ++i)
    {
        const auto n = index * blockSize + i;
        const auto tone = 0.4f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 2500.0 * n / rate));
        block.setSample (0, i, tone + noise (rng));
        block.setSample (1, i, 0.5f * tone + noise (rng));
    }
    return block;
}

struct Run
{
    bool allFinite = true;
    std::vector<float> tail; // the last quarter second, both channels
};

/** Runs a fresh processor; at hostileBlock one parameter takes the hostile value for one block. */
Run runWith (const juce::String& id, float normalised, bool hostile)
{
    HostedProcessor host;
    host.prepare (rate, blockSize);
    auto& p = host.parameter (id);
    const auto restore = p.getValue();

    std::mt19937 rng (3);
    juce::MidiBuffer midi;
    Run run;
    for (int b = 0; b < totalBlocks; ++b)
    {
        auto block = testBlock (b, rng);
        if (hostile && b == hostileBlock)
            p.setValueNotifyingHost (normalised);
        if (hostile && b == hostileBlock + 1)
            p.setValueNotifyingHost (restore);
        host.processor.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = block.getSample (ch, i);
                run.allFinite = run.allFinite && std::isfinite (x);
                if (b >= totalBlocks - static_cast<int> (rate / 4 / blockSize))
                    run.tail.push_back (x);
            }
    }
    return run;
}

TEST (HostileParameterValues, NeverReachTheSoundAndTheEngineRecovers)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<const char*, float> values[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN() },
        { "+inf", inf },
        { "-inf", -inf },
        { "below range", -0.5f },
        { "above range", 1.5f },
    };
    const auto reference = runWith (ParamIDs::depth, 0.0f, false);
    ASSERT_TRUE (reference.allFinite);

    for (const auto& parameter : parameterTable)
        for (const auto& [what, value] : values)
        {
            const juce::String id (parameter.id);
            const auto run = runWith (id, value, true);
            EXPECT_TRUE (run.allFinite) << id << " = " << what;
            ASSERT_EQ (run.tail.size(), reference.tail.size());
            float worst = 0.0f;
            for (size_t i = 0; i < run.tail.size(); ++i)
                worst = std::max (worst, std::abs (run.tail[i] - reference.tail[i]));
            EXPECT_LT (worst, 1e-3f) << id << " = " << what << ": the sound did not come back";
        }
}

TEST (HostileParameterValues, AFiniteValueOutsideTheRangeActsAsTheNearestEnd)
{
    // Depth above its range sounds as depth 100, the trim below it as -24 dB, and a choice past
    // its list as its last.
    for (const auto& [id, outside, end] : { std::tuple { ParamIDs::depth, 250.0f, 100.0f },
                                            std::tuple { ParamIDs::trim, -60.0f, -24.0f },
                                            std::tuple { ParamIDs::channels, 9.0f, 5.0f } })
    {
        juce::AudioBuffer<float> outputs[2];
        for (int which = 0; which < 2; ++which)
        {
            HostedProcessor host;
            host.prepare (rate, blockSize);
            std::mt19937 rng (9);
            juce::MidiBuffer midi;
            juce::AudioBuffer<float> block;
            for (int b = 0; b < 100; ++b)
            {
                // The raw value is what the engine reads; a host value outside 0..1 cannot reach it,
                // a state or an automation source writing the raw value can.
                host.processor.parameterTree.getRawParameterValue (id)->store (which == 0 ? outside : end);
                block = testBlock (b, rng);
                host.processor.processBlock (block, midi);
            }
            outputs[which] = block;
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (outputs[0].getSample (ch, i), outputs[1].getSample (ch, i)) << id;
    }
}
} // namespace
