#include "EngineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace
{
using testsignals::noise;
using Stereo = EngineHarness::Stereo;

Stereo stereoNoise (int numSamples, unsigned seed)
{
    return { noise (numSamples, 0.5f, seed), noise (numSamples, 0.5f, seed + 100) };
}

Stereo resonant (int numSamples, double sampleRate)
{
    return { testsignals::resonantNoise (numSamples, sampleRate, 1), testsignals::resonantNoise (numSamples, sampleRate, 2) };
}

/** Largest |out[t] - scale * in[t - delay]| over the samples where in[t - delay] exists. */
float worstDelayedMismatch (const std::vector<float>& out, const std::vector<float>& in, int delay, float scale = 1.0f)
{
    float worst = 0.0f;
    for (size_t t = 0; t < out.size(); ++t)
    {
        const float expected = t >= static_cast<size_t> (delay) ? scale * in[t - static_cast<size_t> (delay)] : 0.0f;
        worst = std::max (worst, std::abs (out[t] - expected));
    }
    return worst;
}

// ---------------------------------------------------------------------------------------------

TEST (ResonanceSuppressor, LatencyIsOneFrame)
{
    struct Case
    {
        double rate;
        int latency;
    };
    const Case cases[] = { { 44100.0, 2048 }, { 48000.0, 2048 }, { 88000.0, 2048 }, { 88200.0, 4096 }, { 96000.0, 4096 }, { 192000.0, 4096 } };

    ResonanceSuppressor engine;
    EXPECT_EQ (engine.getLatencySamples(), 2048) << "before prepare";
    for (const auto& c : cases)
    {
        engine.prepare (c.rate);
        EXPECT_EQ (engine.getLatencySamples(), c.latency) << c.rate << " Hz";
    }
}

TEST (ResonanceSuppressor, DepthZeroDelaysByExactlyOneFrameWhateverTheBlocks)
{
    struct Case
    {
        double rate;
        int latency;
        const char* blocks;
        EngineHarness::BlockSizes sizes;
    };
    const Case cases[] = {
        { 44100.0, 2048, "512", EngineHarness::fixed (512) },
        { 48000.0, 2048, "1", EngineHarness::fixed (1) },
        { 48000.0, 2048, "random up to 8192", EngineHarness::randomUpTo (8192, 5) },
        { 96000.0, 4096, "hop", EngineHarness::fixed (1024) },
        { 96000.0, 4096, "5000", EngineHarness::fixed (5000) },
    };
    const auto settings = EngineHarness::settingsWith ([] (auto& s) { s.depth = 0.0f; });

    for (const auto& c : cases)
    {
        const auto input = stereoNoise (6 * c.latency, 9);
        const auto out = EngineHarness::render (c.rate, settings, input, c.sizes);
        EXPECT_LT (worstDelayedMismatch (out.left, input.left, c.latency), 2e-6f) << c.rate << " Hz, blocks " << c.blocks;
        EXPECT_LT (worstDelayedMismatch (out.right, input.right, c.latency), 2e-6f) << c.rate << " Hz, blocks " << c.blocks;
        for (int t = 0; t < c.latency; ++t)
            ASSERT_NEAR (out.left[static_cast<size_t> (t)], 0.0f, 2e-6f) << "sample " << t << " is older than the input";
    }
}

TEST (ResonanceSuppressor, FirstHopAfterPrepareIsSilentAtAnyDepth)
{
    const auto input = resonant (4096, 48000.0);
    const auto out = EngineHarness::render (48000.0, EngineHarness::settingsWith ([] (auto& s) { s.depth = 100.0f; }), input);
    for (int t = 0; t < 512; ++t)
        ASSERT_EQ (out.left[static_cast<size_t> (t)], 0.0f) << t;
}

TEST (ResonanceSuppressor, OutputDoesNotDependOnBlockSizes)
{
    const auto settings = EngineHarness::settingsWith ([] (auto& s) {
        s.depth = 100.0f;
        s.link = 30.0f;
        s.mix = 70.0f;
    });
    const auto input = resonant (48000, 48000.0);
    const auto reference = EngineHarness::render (48000.0, settings, input, EngineHarness::fixed (512));

    const std::pair<const char*, EngineHarness::BlockSizes> patterns[] = {
        { "1", EngineHarness::fixed (1) },
        { "3", EngineHarness::fixed (3) },
        { "4096", EngineHarness::fixed (4096) },
        { "random up to 8192", EngineHarness::randomUpTo (8192, 11) },
    };
    for (const auto& [name, sizes] : patterns)
    {
        const auto out = EngineHarness::render (48000.0, settings, input, sizes);
        EXPECT_EQ (out.left, reference.left) << "blocks " << name;
        EXPECT_EQ (out.right, reference.right) << "blocks " << name;
    }
}

// ---------------------------------------------------------------------------------------------
// The output stage: mix, delta, bypass and trim, on a signal the engine really reduces.

struct OutputStage : ::testing::Test
{
    static constexpr double rate = 48000.0;
    static constexpr int latency = 2048;
    static constexpr int length = 48000;
    static constexpr size_t settled = 24000; // long after every 20 ms glide has finished

    Stereo input = resonant (length, rate);

    Stereo renderWith (std::function<void (SuppressorSettings&)> change)
    {
        return EngineHarness::render (rate, EngineHarness::settingsWith ([&] (auto& s) {
                                          s.depth = 100.0f;
                                          change (s);
                                      }),
                                      input);
    }

    /** Largest difference to the delayed dry signal over the settled stretch. */
    float distanceFromDry (const Stereo& out, float scale = 1.0f) const
    {
        float worst = 0.0f;
        for (size_t t = settled; t < out.left.size(); ++t)
        {
            worst = std::max (worst, std::abs (out.left[t] - scale * input.left[t - latency]));
            worst = std::max (worst, std::abs (out.right[t] - scale * input.right[t - latency]));
        }
        return worst;
    }
};

TEST_F (OutputStage, TheEngineReallyChangesThisSignal)
{
    EXPECT_GT (distanceFromDry (renderWith ([] (auto&) {})), 0.05f);
}

TEST_F (OutputStage, MixZeroGivesTheDelayedDrySignal)
{
    EXPECT_LT (distanceFromDry (renderWith ([] (auto& s) { s.mix = 0.0f; })), 1e-6f);
}

TEST_F (OutputStage, BypassGlidesToTheDelayedDrySignal)
{
    EXPECT_LT (distanceFromDry (renderWith ([] (auto& s) { s.bypass = true; })), 1e-6f);
}

TEST_F (OutputStage, DeltaIsWhatTheProcessingRemoves)
{
    const auto wet = renderWith ([] (auto&) {});
    const auto delta = renderWith ([] (auto& s) {
        s.delta = true;
        s.mix = 30.0f; // ignored in delta mode
    });
    for (size_t t = latency; t < wet.left.size(); ++t)
        ASSERT_NEAR (delta.left[t], input.left[t - latency] - wet.left[t], 1e-6f) << t;

    const auto deltaAtDepthZero = EngineHarness::render (rate, EngineHarness::settingsWith ([] (auto& s) {
                                                             s.depth = 0.0f;
                                                             s.delta = true;
                                                         }),
                                                         input);
    for (size_t t = 0; t < deltaAtDepthZero.left.size(); ++t)
        ASSERT_NEAR (deltaAtDepthZero.left[t], 0.0f, 2e-6f) << t;
}

TEST_F (OutputStage, DeltaWithBypassIsExactSilence)
{
    const auto out = renderWith ([] (auto& s) {
        s.delta = true;
        s.bypass = true;
    });
    for (size_t t = 0; t < out.left.size(); ++t)
    {
        ASSERT_EQ (out.left[t], 0.0f) << t;
        ASSERT_EQ (out.right[t], 0.0f) << t;
    }
}

TEST_F (OutputStage, TrimScalesEveryMode)
{
    const std::pair<const char*, std::function<void (SuppressorSettings&)>> modes[] = {
        { "wet", [] (auto&) {} },
        { "mix 40", [] (auto& s) { s.mix = 40.0f; } },
        { "delta", [] (auto& s) { s.delta = true; } },
        { "bypass", [] (auto& s) { s.bypass = true; } },
    };
    for (const auto& [name, mode] : modes)
    {
        const auto unity = renderWith (mode);
        const auto trimmed = renderWith ([&, m = mode] (auto& s) {
            m (s);
            s.trimDb = -20.0f;
        });
        for (size_t t = 0; t < unity.left.size(); ++t)
            ASSERT_NEAR (trimmed.left[t], 0.1f * unity.left[t], 1e-7f + 1e-6f * std::abs (unity.left[t]))
                << name << ", sample " << t;
    }
}

TEST_F (OutputStage, BypassIsA20MsCrossfadeWhileAnalysisKeepsRunning)
{
    const auto settings = EngineHarness::settingsWith ([] (auto& s) { s.depth = 100.0f; });
    const auto bypassed = EngineHarness::settingsWith ([] (auto& s) {
        s.depth = 100.0f;
        s.bypass = true;
    });

    ResonanceSuppressor engine;
    engine.prepare (rate);
    auto wet = input;
    const size_t switchAt = 24000;
    std::vector<float> head (wet.left.begin(), wet.left.begin() + static_cast<long> (switchAt));
    std::vector<float> headR (wet.right.begin(), wet.right.begin() + static_cast<long> (switchAt));
    EngineHarness::run (engine, settings, head, &headR, EngineHarness::fixed (512));

    // Reference: the same engine state carried on without bypass.
    const auto reference = EngineHarness::render (rate, settings, input);

    std::vector<float> tail (input.left.begin() + static_cast<long> (switchAt), input.left.end());
    std::vector<float> tailR (input.right.begin() + static_cast<long> (switchAt), input.right.end());
    EngineHarness::run (engine, bypassed, tail, &tailR, EngineHarness::fixed (512));

    // out - dry = (wet - dry) * m, with m falling as exp (-t / 20 ms).
    const auto wetFractionAt = [&] (size_t after) {
        double num = 0.0, den = 0.0;
        for (size_t t = after; t < after + 48; ++t)
        {
            const double dry = input.left[switchAt + t - latency];
            const double diff = reference.left[switchAt + t] - dry;
            num += (tail[t] - dry) * diff;
            den += diff * diff;
        }
        return num / den;
    };
    // Each estimate averages 48 samples, centred 24 samples after its start.
    const auto expectedWetFraction = [] (size_t after) { return std::exp (-(static_cast<double> (after) + 24.5) / 960.0); };
    EXPECT_NEAR (wetFractionAt (0), expectedWetFraction (0), 0.01);
    EXPECT_NEAR (wetFractionAt (960), expectedWetFraction (960), 0.01); // 20 ms later: down to 1/e
    EXPECT_NEAR (wetFractionAt (9600), 0.0, 1e-3);

    float largestReduction = 0.0f;
    for (const auto& band : engine.getDisplayBands().bandReductionDb)
        largestReduction = std::max (largestReduction, band.load());
    EXPECT_GT (largestReduction, 3.0f) << "the analysis stops while bypassed";
}

TEST (ResonanceSuppressor, MonoUsesTheLeftChannelForBothAndLinkHasNoEffect)
{
    const auto input = testsignals::resonantNoise (24000, 48000.0, 4);
    std::vector<float> linked = input, unlinked = input;
    for (auto [buffer, link] : { std::pair { &linked, 100.0f }, std::pair { &unlinked, 0.0f } })
    {
        ResonanceSuppressor engine;
        engine.prepare (48000.0);
        EngineHarness::run (engine, EngineHarness::settingsWith ([link = link] (auto& s) {
                                s.depth = 100.0f;
                                s.link = link;
                            }),
                            *buffer, nullptr, EngineHarness::fixed (512));
    }
    // Identical channels get the same reduction, up to the rounding of splitting one FFT in two.
    for (size_t t = 0; t < linked.size(); ++t)
        ASSERT_NEAR (linked[t], unlinked[t], 1e-5f) << t;

    // Same as a stereo pair whose channels are identical.
    auto stereo = EngineHarness::render (48000.0, EngineHarness::settingsWith ([] (auto& s) { s.depth = 100.0f; }),
                                         { input, input });
    EXPECT_EQ (stereo.left, linked);
}

// What the first settings after prepare ask for, the output is from its first sample: a render
// or a session started at mix 0 or bypassed carries nothing of the processed signal.
struct StartCase
{
    const char* name;
    std::function<void (SuppressorSettings&)> change;
    float wetFraction;
};

TEST (ResonanceSuppressor, OutputStageStartsAtItsFirstSettings)
{
    const auto input = resonant (8192, 48000.0);
    const auto withDepth = [] (std::function<void (SuppressorSettings&)> change) {
        return EngineHarness::settingsWith ([&] (auto& s) {
            s.depth = 100.0f;
            change (s);
        });
    };
    const auto fullyWet = EngineHarness::render (48000.0, withDepth ([] (auto&) {}), input);
    const StartCase cases[] = {
        { "mix 0", [] (auto& s) { s.mix = 0.0f; }, 0.0f },
        { "bypass", [] (auto& s) { s.bypass = true; }, 0.0f },
        { "bypass at mix 50", [] (auto& s) { s.bypass = true; s.mix = 50.0f; }, 0.0f },
        { "mix 50", [] (auto& s) { s.mix = 50.0f; }, 0.5f },
    };
    for (const auto& c : cases)
    {
        const auto out = EngineHarness::render (48000.0, withDepth (c.change), input);
        for (size_t t = 0; t < out.left.size(); ++t)
        {
            const float dry = t >= 2048 ? input.left[t - 2048] : 0.0f;
            if (c.wetFraction == 0.0f)
                ASSERT_EQ (out.left[t], dry) << c.name << ", sample " << t;
            else // the fully wet render less the dry signal is the engine's change to a float's rounding
                ASSERT_NEAR (out.left[t], dry + (fullyWet.left[t] - dry) * c.wetFraction, 1e-6f) << c.name << ", sample " << t;
        }
    }
}

TEST (ResonanceSuppressor, AMixChangedAfterTheFirstBlockGlides)
{
    // Set to 0 after a first block of one sample at 100: before the dry line has filled, dry is
    // 0 and out = wet * m, with m = (1 - c)^t falling from 1 in 20 ms.
    const auto input = resonant (8192, 48000.0);
    const auto wetSettings = EngineHarness::settingsWith ([] (auto& s) { s.depth = 100.0f; });
    const auto fullyWet = EngineHarness::render (48000.0, wetSettings, input);
    auto dryOnly = EngineHarness::settingsWith ([] (auto& s) {
        s.depth = 100.0f;
        s.mix = 0.0f;
    });
    auto out = input;
    ResonanceSuppressor engine;
    engine.prepare (48000.0);
    engine.setParameters (wetSettings);
    engine.process (out.left.data(), out.right.data(), 1);
    std::vector<float> restLeft (out.left.begin() + 1, out.left.end()), restRight (out.right.begin() + 1, out.right.end());
    EngineHarness::run (engine, dryOnly, restLeft, &restRight, EngineHarness::fixed (512));
    const float c = 1.0f - std::exp (-1.0f / (48000.0f * 0.02f));
    for (size_t t : { size_t (600), size_t (1200), size_t (2000) })
        EXPECT_NEAR (restLeft[t - 1], fullyWet.left[t] * std::pow (1.0f - c, static_cast<float> (t)), 1e-5f) << t;
}

// ---------------------------------------------------------------------------------------------
// What it does to sound.

struct ResonanceCase
{
    const char* name;
    double toneHz;
    float lowFocusHz, highFocusHz;
    bool expectReduced;
    double preparedBeforeAt = 0.0; // a rate run at before, whose bins lie elsewhere: nothing of it may stay
};

class RealResonance : public ::testing::TestWithParam<ResonanceCase>
{
};

TEST_P (RealResonance, IsReducedInsideTheFocusRangeOnly)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int length = 96000;
    auto left = testsignals::plus (noise (length, 0.05f, 21), testsignals::sine (length, c.toneHz, rate, 0.5f));
    const auto input = left;

    const auto settings = EngineHarness::settingsWith ([&] (auto& s) {
        s.depth = 100.0f;
        s.lowFocusHz = c.lowFocusHz;
        s.highFocusHz = c.highFocusHz;
    });
    ResonanceSuppressor engine;
    if (c.preparedBeforeAt > 0.0)
    {
        engine.prepare (c.preparedBeforeAt);
        auto before = testsignals::sine (8192, c.toneHz, c.preparedBeforeAt, 0.5f);
        EngineHarness::run (engine, settings, before, nullptr, EngineHarness::fixed (512));
    }
    engine.prepare (rate);
    EngineHarness::run (engine, settings, left, nullptr, EngineHarness::fixed (512));

    // Compare the settled second half with the input it came from.
    const size_t start = 48000, span = 32768;
    const double toneChange = testsignals::levelAtDb (left, start, span, c.toneHz, rate)
                              - testsignals::levelAtDb (input, start - 2048, span, c.toneHz, rate);
    const double noiseChange = testsignals::levelAtDb (left, start, span, 5000.0, rate)
                               - testsignals::levelAtDb (input, start - 2048, span, 5000.0, rate);

    if (c.expectReduced)
        EXPECT_LT (toneChange, -6.0) << c.name;
    else
        EXPECT_NEAR (toneChange, 0.0, 0.5) << c.name;
    EXPECT_NEAR (noiseChange, 0.0, 1.5) << c.name << ": noise far from the tone must be left alone";
}

INSTANTIATE_TEST_SUITE_P (
    Focus, RealResonance,
    ::testing::Values (ResonanceCase { "1 kHz inside the default range", 1000.0, 80.0f, 16000.0f, true },
                       ResonanceCase { "1 kHz below a 2 kHz low focus", 1000.0, 2000.0f, 16000.0f, false },
                       ResonanceCase { "12 kHz above a 6 kHz high focus", 12000.0, 80.0f, 6000.0f, false },
                       ResonanceCase { "12 kHz inside the default range", 12000.0, 80.0f, 16000.0f, true },
                       ResonanceCase { "1 kHz below a 2 kHz low focus, after 192 kHz", 1000.0, 2000.0f, 16000.0f, false, 192000.0 },
                       ResonanceCase { "12 kHz above a 6 kHz high focus, after 24 kHz", 12000.0, 80.0f, 6000.0f, false, 24000.0 }),
    [] (const auto& info) { return std::string ("case") + std::to_string (info.index); });

// ---------------------------------------------------------------------------------------------
// A bad sample from the host must not poison the engine.

struct BadSampleCase
{
    const char* name;
    float value;
    bool inRight;
    bool mono;
};

class BadInputSample : public ::testing::TestWithParam<BadSampleCase>
{
};

TEST_P (BadInputSample, IsTakenAsSilenceAndTheOutputStaysFinite)
{
    const auto& c = GetParam();
    auto input = resonant (48000, 48000.0);
    const size_t badAt = 10000;
    (c.inRight ? input.right : input.left)[badAt] = 0.0f;
    auto silenced = input;
    (c.inRight ? input.right : input.left)[badAt] = c.value;

    const auto settings = EngineHarness::settingsWith ([] (auto& s) { s.depth = 100.0f; });
    ResonanceSuppressor reference;
    reference.prepare (48000.0);
    EngineHarness::run (reference, settings, silenced.left, c.mono ? nullptr : &silenced.right, EngineHarness::randomUpTo (700, 3));
    ResonanceSuppressor engine;
    engine.prepare (48000.0);
    EngineHarness::run (engine, settings, input.left, c.mono ? nullptr : &input.right, EngineHarness::randomUpTo (700, 3));

    // Exactly what the same audio gives with a silent sample there.
    for (size_t t = 0; t < input.left.size(); ++t)
    {
        ASSERT_EQ (input.left[t], silenced.left[t]) << c.name << ", sample " << t;
        if (! c.mono)
            ASSERT_EQ (input.right[t], silenced.right[t]) << c.name << ", sample " << t;
    }
    for (const auto& band : engine.getDisplayBands().bandLevelDb)
        EXPECT_TRUE (std::isfinite (band.load())) << c.name;

    // And it still works: the resonances are being reduced again.
    float largestReduction = 0.0f;
    for (const auto& band : engine.getDisplayBands().bandReductionDb)
        largestReduction = std::max (largestReduction, band.load());
    EXPECT_GT (largestReduction, 3.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    NonFinite, BadInputSample,
    ::testing::Values (BadSampleCase { "NaN left", std::numeric_limits<float>::quiet_NaN(), false, false },
                       BadSampleCase { "NaN right", std::numeric_limits<float>::quiet_NaN(), true, false },
                       BadSampleCase { "+inf left", std::numeric_limits<float>::infinity(), false, false },
                       BadSampleCase { "-inf right", -std::numeric_limits<float>::infinity(), true, false },
                       BadSampleCase { "NaN mono", std::numeric_limits<float>::quiet_NaN(), false, true }),
    [] (const auto& info) { return std::string ("case") + std::to_string (info.index); });

// ---------------------------------------------------------------------------------------------
// Finite samples too large to square: the output stays finite, and the engine comes back.

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

constexpr float bound = ResonanceSuppressor::largestInputMagnitude;
constexpr float largest = std::numeric_limits<float>::max();

TEST (ResonanceSuppressor, TakesFiniteSamplesUpToTheBoundAsTheyAreAndClampsLargerOnes)
{
    // Bypassed, the output is exactly what the engine took, one frame late.
    const float given[] = { 0.25f, -1e15f, bound, -bound, std::nextafter (bound, largest), 1e36f, -largest,
                            largest, std::numeric_limits<float>::denorm_min() };
    const float taken[] = { 0.25f, -1e15f, bound, -bound, bound, bound, -bound, bound,
                            std::numeric_limits<float>::denorm_min() };
    std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
    for (size_t i = 0; i < std::size (given); ++i)
        left[100 + 7 * i] = right[101 + 7 * i] = given[i];
    ResonanceSuppressor engine;
    engine.prepare (48000.0);
    EngineHarness::run (engine, EngineHarness::settingsWith ([] (auto& s) { s.bypass = true; }), left, &right,
                        EngineHarness::fixed (512));
    for (size_t i = 0; i < std::size (given); ++i)
    {
        EXPECT_EQ (bitsOf (left[2148 + 7 * i]), bitsOf (taken[i])) << given[i];
        EXPECT_EQ (bitsOf (right[2149 + 7 * i]), bitsOf (taken[i])) << given[i];
    }
}

struct HugeCase
{
    const char* name;
    std::function<void (EngineHarness::Stereo&)> spoil; // writes the huge samples, from 0.2 s to at most 1.2 s
    bool inSilence = false; // the audio is silent there
    bool mono = false;
};

void PrintTo (const HugeCase& c, std::ostream* out) { *out << c.name; }

/** Each case at depth 100: finite output throughout, and 3 s after the last huge sample the
    output of the audio around them again, as an engine that never saw them gives it. */
class HugeInputSamples : public ::testing::TestWithParam<HugeCase>
{
};

TEST_P (HugeInputSamples, LeaveTheOutputFiniteAndTheEngineRecovers)
{
    const auto& c = GetParam();
    constexpr int length = 4 * 48000 + 24000, hugeFrom = 9600, hugeUntil = 57600, recoveredFrom = hugeUntil + 3 * 48000;
    auto clean = resonant (length, 48000.0);
    if (c.inSilence)
        for (auto* channel : { &clean.left, &clean.right })
            std::fill (channel->begin() + hugeFrom, channel->begin() + hugeUntil, 0.0f);
    auto spoilt = clean;
    c.spoil (spoilt);
    for (size_t t = 0; t < spoilt.left.size(); ++t)
        if (spoilt.left[t] != clean.left[t] || spoilt.right[t] != clean.right[t])
            ASSERT_TRUE (t >= hugeFrom && t < hugeUntil) << c.name << ": the case spoils sample " << t;

    const auto settings = EngineHarness::settingsWith ([] (auto& s) { s.depth = 100.0f; });
    auto reference = clean;
    for (auto* signal : { &reference, &spoilt })
    {
        ResonanceSuppressor engine;
        engine.prepare (48000.0);
        EngineHarness::run (engine, settings, signal->left, c.mono ? nullptr : &signal->right, EngineHarness::randomUpTo (700, 5));
        for (const auto& band : engine.getDisplayBands().bandLevelDb)
            EXPECT_TRUE (std::isfinite (band.load())) << c.name;
    }
    // Mono writes the left channel only.
    const auto& outputs = c.mono ? std::vector { &spoilt.left } : std::vector { &spoilt.left, &spoilt.right };
    const auto& references = c.mono ? std::vector { &reference.left } : std::vector { &reference.left, &reference.right };
    for (size_t ch = 0; ch < outputs.size(); ++ch)
    {
        const auto& out = *outputs[ch];
        for (size_t t = 0; t < out.size(); ++t)
            ASSERT_TRUE (std::isfinite (out[t])) << c.name << ", sample " << t;
        float worst = 0.0f;
        for (size_t t = recoveredFrom; t < out.size(); ++t)
            worst = std::max (worst, std::abs (out[t] - (*references[ch])[t]));
        EXPECT_LT (worst, 1e-4f) << c.name << ", channel " << ch;
    }
}

void impulse (EngineHarness::Stereo& x) { x.left[20000] = 1e36f; }

void loudSine (EngineHarness::Stereo& x)
{
    for (size_t t = 9600; t < 57600; ++t)
        x.left[t] = x.right[t] = 1e37f * static_cast<float> (std::sin (0.05 * static_cast<double> (t)));
}

void largestFloatsAmongAudio (EngineHarness::Stereo& x)
{
    for (size_t t = 20000; t < 20100; ++t)
        (t % 3 == 0 ? x.right : x.left)[t] = t % 2 == 0 ? largest : -largest;
}

/** An integer file read as float: random bits, of which only the non-finite are left out. */
void randomFiniteBits (EngineHarness::Stereo& x)
{
    std::mt19937 rng (7);
    for (auto* channel : { &x.left, &x.right })
        for (size_t t = 9600; t < 57600; ++t)
            do
            {
                const auto bits = static_cast<std::uint32_t> (rng());
                std::memcpy (&(*channel)[t], &bits, sizeof bits);
            } while (! std::isfinite ((*channel)[t]));
}

INSTANTIATE_TEST_SUITE_P (
    Finite, HugeInputSamples,
    ::testing::Values (HugeCase { "1e36 impulse in silence", impulse, true },
                       HugeCase { "1e37 sine", loudSine },
                       HugeCase { "1e37 sine, mono", loudSine, false, true },
                       HugeCase { "the largest floats among audio", largestFloatsAmongAudio },
                       HugeCase { "random finite bit patterns", randomFiniteBits }),
    [] (const auto& info) { return std::string ("case") + std::to_string (info.index); });
} // namespace
