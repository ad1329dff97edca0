#include "engine/ReductionLaw.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
constexpr int binsAt2048 = 1025;

/** One frame's worth of working arrays for the detector at N = 2048. */
struct DetectorFixture : ::testing::Test
{
    DetectorFixture()
    {
        neighbourhood.setNumBins (binsAt2048);
    }

    /** Raw targets for a level spectrum, all bins fully inside the focus range. */
    std::vector<float> targetsFor (const std::vector<float>& level, float sharpness, float sensitivity, float depth)
    {
        neighbourhood.update (reduction::windowRatio (sharpness));
        std::vector<float> target (binsAt2048 + 2, -1.0f);
        const std::vector<float> scales (binsAt2048 + 2, reduction::depthScale (depth));
        reduction::computeTargets (level.data(), prefix.data(), neighbourhood, focus.data(),
                                   reduction::thresholdDb (sensitivity), scales.data(), target.data());
        return target;
    }

    std::vector<float> smoothed (std::vector<float> target)
    {
        std::vector<float> scratch (target.size());
        reduction::smoothAcrossFrequency (target.data(), scratch.data(), binsAt2048);
        return target;
    }

    static std::vector<float> flatWithPeak (float floorDb, int peakBin, float peakAboveDb)
    {
        std::vector<float> level (binsAt2048 + 2, floorDb);
        if (peakBin >= 0)
            level[static_cast<size_t> (peakBin)] += peakAboveDb;
        return level;
    }

    reduction::Neighbourhood neighbourhood;
    std::vector<float> prefix = std::vector<float> (binsAt2048 + 2);
    std::vector<float> focus = std::vector<float> (binsAt2048 + 2, 1.0f);
};

TEST_F (DetectorFixture, FlatSpectrumAtAnyLevelAsksForNothing)
{
    for (float floorDb : { -176.0f, -60.0f, 0.0f, 12.0f })
    {
        const auto target = targetsFor (flatWithPeak (floorDb, -1, 0.0f), 50.0f, 100.0f, 100.0f);
        for (int k = 0; k < binsAt2048; ++k)
            ASSERT_EQ (target[static_cast<size_t> (k)], 0.0f) << "floor " << floorDb << " dB, bin " << k;
    }
}

TEST_F (DetectorFixture, NeighbourhoodOfBin100SpansBins87To115)
{
    neighbourhood.update (reduction::windowRatio (50.0f));
    EXPECT_EQ (neighbourhood.first[100], 87);
    EXPECT_EQ (neighbourhood.afterLast[100], 116);
    EXPECT_EQ (neighbourhood.count[100], 29.0f);
}

TEST_F (DetectorFixture, WindowRatiosAcrossTheSharpnessRange)
{
    EXPECT_NEAR (reduction::windowRatio (0.0f), 1.2397f, 1e-4f);
    EXPECT_NEAR (reduction::windowRatio (50.0f), 1.1447f, 1e-4f);
    EXPECT_NEAR (reduction::windowRatio (100.0f), 1.0570f, 1e-4f);
}

TEST_F (DetectorFixture, SpectrumEndsCompareWithTheBinsThatExist)
{
    for (float sharpness : { 0.0f, 50.0f, 100.0f })
    {
        const float ratio = reduction::windowRatio (sharpness);
        neighbourhood.update (ratio);
        EXPECT_EQ (neighbourhood.first[0], 0);
        EXPECT_EQ (neighbourhood.afterLast[0], 2);
        const int last = binsAt2048 - 1;
        EXPECT_EQ (neighbourhood.first[static_cast<size_t> (last)], static_cast<int> (static_cast<float> (last) / ratio));
        EXPECT_EQ (neighbourhood.afterLast[static_cast<size_t> (last)], binsAt2048);
    }
}

struct PeakExample
{
    float depth;
    float rawTarget;
    float atBin, oneAway, twoAway;
};

TEST_F (DetectorFixture, ThirtyDbPeakAtBin100)
{
    // Mean over the 29-bin window lies 30/29 = 1.034 dB above the floor; 21.97 dB exceed the
    // 7 dB threshold; depth 50 scales by 0.625, depth 100 by 1.25 (capped at 24).
    const PeakExample examples[] = {
        { 50.0f, 13.73f, 8.79f, 4.46f, 0.86f },
        { 100.0f, 24.0f, 15.36f, 7.8f, 1.5f },
    };
    for (const auto& e : examples)
    {
        const auto raw = targetsFor (flatWithPeak (-40.0f, 100, 30.0f), 50.0f, 50.0f, e.depth);
        EXPECT_NEAR (raw[100], e.rawTarget, 0.01f) << "depth " << e.depth;
        for (int k = 0; k < binsAt2048; ++k)
            if (k != 100)
                ASSERT_EQ (raw[static_cast<size_t> (k)], 0.0f) << "bin " << k;

        const auto target = smoothed (raw);
        EXPECT_NEAR (target[100], e.atBin, 0.01f) << "depth " << e.depth;
        EXPECT_NEAR (target[99], e.oneAway, 0.01f);
        EXPECT_NEAR (target[101], e.oneAway, 0.01f);
        EXPECT_NEAR (target[98], e.twoAway, 0.01f);
        EXPECT_NEAR (target[102], e.twoAway, 0.01f);
        EXPECT_EQ (target[97], 0.0f);
        EXPECT_EQ (target[103], 0.0f);
    }
}

TEST_F (DetectorFixture, FirstAndLastBinsAreNeverSmoothed)
{
    std::vector<float> target (binsAt2048 + 2, 0.0f);
    target[0] = 10.0f;
    target[1] = 20.0f;
    target[binsAt2048 - 1] = 10.0f;
    target[binsAt2048 - 2] = 20.0f;
    const auto result = smoothed (target);
    EXPECT_EQ (result[0], 10.0f);
    EXPECT_EQ (result[binsAt2048 - 1], 10.0f);
}

TEST_F (DetectorFixture, BothChannelsAtOnceGiveExactlyTheOneChannelTargets)
{
    // The engine builds both channels' running sums side by side; any mix-up between the two
    // chains, or in the tail after the vector part, shows here as an inexact bin.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> levels (-90.0f, 0.0f);
    for (const float sharpness : { 0.0f, 50.0f, 100.0f })
    {
        neighbourhood.update (reduction::windowRatio (sharpness));
        std::vector<float> left (binsAt2048 + 2), right (binsAt2048 + 2);
        for (size_t k = 0; k < binsAt2048; ++k)
        {
            left[k] = levels (rng);
            right[k] = levels (rng) + (k % 97 == 0 ? 40.0f : 0.0f);
        }
        std::vector<float> prefixLeft (prefix.size()), prefixRight (prefix.size());
        reduction::runningSums (left.data(), prefixLeft.data(), right.data(), prefixRight.data(), binsAt2048);

        for (const auto* channel : { &left, &right })
        {
            const auto& channelPrefix = channel == &left ? prefixLeft : prefixRight;
            std::vector<float> together (binsAt2048 + 2), alone (binsAt2048 + 2);
            const std::vector<float> scales (binsAt2048 + 2, 1.25f);
            reduction::targetsFromRunningSum (channel->data(), channelPrefix.data(), neighbourhood, focus.data(), 7.0f,
                                              scales.data(), together.data());
            reduction::computeTargets (channel->data(), prefix.data(), neighbourhood, focus.data(), 7.0f,
                                       scales.data(), alone.data());
            for (size_t k = 0; k < binsAt2048; ++k)
                ASSERT_EQ (together[k], alone[k]) << "sharpness " << sharpness << ", bin " << k;
        }
    }
}

TEST (ReductionLaw, TimeConstantsAt48kHz)
{
    EXPECT_NEAR (reduction::attackCoefficient (10.0f, 48000.0f, 512), 0.34415f, 1e-5f);
    EXPECT_NEAR (reduction::releaseCoefficient (150.0f, 48000.0f, 512), 0.93136f, 1e-5f);

    // One frame from a zero envelope towards a steady 10 dB.
    const float target = 10.0f;
    float envelope = 0.0f, out = 0.0f;
    reduction::smoothOverTime (&target, &envelope, &out, 1, reduction::attackCoefficient (10.0f, 48000.0f, 512),
                               reduction::releaseCoefficient (150.0f, 48000.0f, 512));
    EXPECT_NEAR (envelope, 6.558f, 1e-3f);
    EXPECT_EQ (out, envelope);

    // Falling targets release.
    const float zero = 0.0f;
    reduction::smoothOverTime (&zero, &envelope, &out, 1, 0.34415f, 0.93136f);
    EXPECT_NEAR (envelope, 6.558f * 0.93136f, 1e-3f);
}

TEST (ReductionLaw, SmoothingAcrossFrequencyAndTimeInOneGoEqualsTheTwoStepsExactly)
{
    // Random targets against random envelopes, so that bins attack and release side by side;
    // lengths with and without a vector tail, and the one- and two-bin edge cases.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> dist (0.0f, 24.0f);
    for (const int numBins : { 1, 2, 3, 17, binsAt2048, 2049 })
    {
        const auto n = static_cast<size_t> (numBins);
        std::vector<float> target (n + 2), envelope (n);
        for (auto& t : target)
            t = dist (rng);
        for (auto& e : envelope)
            e = dist (rng);

        auto twoStepTarget = target, twoStepEnvelope = envelope;
        std::vector<float> twoStepReduction (n + 2), scratch (n + 2);
        reduction::smoothAcrossFrequency (twoStepTarget.data(), scratch.data(), numBins);
        reduction::smoothOverTime (twoStepTarget.data(), twoStepEnvelope.data(), twoStepReduction.data(), numBins, 0.34415f, 0.93136f);

        const auto untouchedTarget = target;
        std::vector<float> reductionDb (n + 2);
        reduction::smoothAcrossFrequencyAndTime (target.data(), scratch.data(), envelope.data(), reductionDb.data(),
                                                 numBins, 0.34415f, 0.93136f);
        for (size_t k = 0; k < n; ++k)
        {
            ASSERT_EQ (reductionDb[k], twoStepReduction[k]) << numBins << " bins, bin " << k;
            ASSERT_EQ (envelope[k], twoStepEnvelope[k]) << numBins << " bins, bin " << k;
        }
        EXPECT_EQ (target, untouchedTarget) << numBins << " bins: the targets are left as they came in";
    }
}

TEST (ReductionLaw, OutOfRangeSettingsAreClamped)
{
    EXPECT_EQ (reduction::attackCoefficient (0.0f, 48000.0f, 512), reduction::attackCoefficient (1.0f, 48000.0f, 512));
    EXPECT_EQ (reduction::releaseCoefficient (0.0f, 48000.0f, 512), reduction::releaseCoefficient (5.0f, 48000.0f, 512));

    std::vector<float> octaves (binsAt2048), clamped (binsAt2048), reference (binsAt2048);
    reduction::binOctaves (octaves.data(), binsAt2048, 2048, 48000.0f);
    reduction::computeFocusWeights (clamped.data(), octaves.data(), binsAt2048, 10.0f, 50.0f);
    reduction::computeFocusWeights (reference.data(), octaves.data(), binsAt2048, 20.0f, 100.0f);
    EXPECT_EQ (clamped, reference);
}

TEST (ReductionLaw, FocusRampsAreHalfAnOctaveWide)
{
    struct Case
    {
        float hz, weight;
    };
    // Low focus 80 Hz, high focus 16 kHz: 0.5 at each edge, full a quarter octave inside.
    const Case cases[] = { { 60.0f, 0.0f }, { 67.27f, 0.0f }, { 80.0f, 0.5f }, { 95.14f, 1.0f }, { 1000.0f, 1.0f }, { 13454.0f, 1.0f }, { 16000.0f, 0.5f }, { 19027.0f, 0.0f } };
    for (const auto& c : cases)
    {
        // With one-point frames bin 1 sits exactly at the sample rate given.
        float octaves[2], weights[2];
        reduction::binOctaves (octaves, 2, 1, c.hz);
        reduction::computeFocusWeights (weights, octaves, 2, 80.0f, 16000.0f);
        EXPECT_NEAR (weights[1], c.weight, 2e-3f) << c.hz << " Hz";
        EXPECT_EQ (weights[0], 0.0f) << "DC";
    }
}

TEST (ReductionLaw, StereoLink)
{
    struct Case
    {
        float link, left, right;
    };
    const Case cases[] = { { 100.0f, 6.0f, 6.0f }, { 50.0f, 6.0f, 4.0f }, { 0.0f, 6.0f, 2.0f } };
    for (const auto& c : cases)
    {
        float left = 6.0f, right = 2.0f;
        reduction::linkChannels (&left, &right, 1, c.link);
        EXPECT_FLOAT_EQ (left, c.left) << "link " << c.link;
        EXPECT_FLOAT_EQ (right, c.right) << "link " << c.link;
    }
}

TEST (ReductionLaw, GainsFollowTheReductionInDb)
{
    // What each gain changes: gain - 1 of the bin.
    std::vector<float> reductionDb = { 0.0f, 6.0206f, 20.0f, 24.0f, 0.0f, 12.0f };
    std::vector<float> re (reductionDb.size(), 1.0f), im (reductionDb.size(), -2.0f);
    reduction::gainChanges (reductionDb.data(), re.data(), im.data(), static_cast<int> (re.size()));
    const float gains[] = { 1.0f, 0.5f, 0.1f, 0.0631f, 1.0f, 0.2512f };
    for (size_t k = 0; k < re.size(); ++k)
    {
        EXPECT_NEAR (re[k], gains[k] - 1.0f, 1e-4f) << k;
        EXPECT_NEAR (im[k], -2.0f * (gains[k] - 1.0f), 2e-4f) << k;
    }
    EXPECT_EQ (re[0], 0.0f) << "no reduction must change nothing, exactly";
    EXPECT_EQ (im[4], 0.0f);
}
} // namespace
