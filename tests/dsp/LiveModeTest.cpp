/*
 * Runs the ResonanceSuppressor engine with its live switch on and holds the output to what the
 * input allows: no latency, no change at depth zero or in bypass, no dependence on block sizes and
 * no step larger than the signal's own. The bit-exact comparisons go through
 * EngineHarness::render, which leaves its input alone and returns the output. Where settings move
 * during playback, the tests call setParameters and then process for each block; process
 * overwrites the buffers, so an untouched copy of the input is kept to measure against.
 */
#include "EngineHarness.h"
#include "TestSignals.h"
#include "Whistle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <functional>
#include <algorithm>

namespace
{
constexpr double rate = 48000.0;

// Seeds 1 and 2 give the channels different noise, so an output with left and right mixed up would
// not match.
EngineHarness::Stereo resonant (int numSamples, double sampleRate)
{
    return { testsignals::resonantNoise (numSamples, sampleRate, 1), testsignals::resonantNoise (numSamples, sampleRate, 2) };
}

using whistle::pinkNoise;

// Live is set before change runs, so the caller has the last word: the switching test turns live
// off again through it.
SuppressorSettings liveSettings (const std::function<void (SuppressorSettings&)>& change = [] (SuppressorSettings&) {})
{
    return EngineHarness::settingsWith ([&] (SuppressorSettings& s) {
        s.live = true;
        change (s);
    });
}

/** The largest step from one sample to the next. */
float largestStep (const std::vector<float>& x, size_t from = 1)
{
    float worst = 0.0f;
    // The start is raised to at least 1 because each step reads x[t - 1]; with fewer than two
    // samples the loop does not run and the result is 0.
    for (size_t t = std::max<size_t> (from, 1); t < x.size(); ++t)
        worst = std::max (worst, std::abs (x[t] - x[t - 1]));
    return worst;
}

TEST (LiveMode, HasNoLatencyAtAnyRate)
{
    for (const double r : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        ResonanceSuppressor engine;
        engine.setParameters (liveSettings());
        EXPECT_EQ (engine.getLatencySamples(), 0) << "before prepare, " << r << " Hz";
        engine.prepare (r);
        EXPECT_EQ (engine.getLatencySamples(), 0) << r << " Hz";
        // Default settings have live off, and with nothing processed yet there is nothing to fade,
        // so the full latency must be reported straight away. Once audio has run, the change waits
        // for a fade, as the switching test below checks.
        engine.setParameters ({});
        EXPECT_EQ (engine.getLatencySamples(), r > 88000.0 ? 4096 : 2048) << "off before anything played: at once";
    }
}

TEST (LiveMode, DepthZeroOrBypassIsTheInputBitForBitWithNoDelay)
{
    // At 4096-sample frames too, in blocks of any size.
    for (const double r : { 48000.0, 96000.0 })
        for (const bool bypass : { false, true })
        {
            // Bypass is tried at depth 100, so that an unchanged output cannot be put down to a
            // depth of zero.
            const auto settings = liveSettings ([bypass] (SuppressorSettings& s) {
                s.depth = bypass ? 100.0f : 0.0f;
                s.bypass = bypass;
            });
            const auto input = resonant (static_cast<int> (r), r);
            const auto output = EngineHarness::render (r, settings, input, EngineHarness::randomUpTo (3000, 7));
            // Whole vectors are compared for equality, so a delay of a single sample fails just as
            // a changed value does.
            EXPECT_EQ (output.left, input.left) << r << " Hz, " << (bypass ? "bypass" : "depth 0");
            EXPECT_EQ (output.right, input.right) << r << " Hz, " << (bypass ? "bypass" : "depth 0");
        }
}

TEST (LiveMode, OutputDoesNotDependOnBlockSizes)
{
    const auto input = resonant (48000, rate);
    // A link between 0 and 100 makes one channel's reduction depend partly on the other's, so that
    // path is compared across block sizes too.
    const auto settings = liveSettings ([] (SuppressorSettings& s) { s.link = 30.0f; });
    const auto byHops = EngineHarness::render (rate, settings, input, EngineHarness::fixed (512));
    for (const auto& blocks : { EngineHarness::fixed (1), EngineHarness::fixed (64), EngineHarness::randomUpTo (5000, 3) })
    {
        const auto other = EngineHarness::render (rate, settings, input, blocks);
        EXPECT_EQ (other.left, byHops.left);
        EXPECT_EQ (other.right, byHops.right);
    }
}

/** A 1 kHz sine 20 dB above pink noise, where the reduction bites and moves. */
EngineHarness::Stereo ringingVoice (int numSamples)
{
    const auto tone = testsignals::sine (numSamples, 1000.0, rate, 0.3f);
    return { testsignals::plus (pinkNoise (numSamples, 3, 0.01f), tone), testsignals::plus (pinkNoise (numSamples, 4, 0.01f), tone) };
}

TEST (LiveMode, SwitchingFadesOutChangesOverAndFadesIn)
{
    // Live on a second in, off again at two; the step between two samples never passes the
    // input's own, the output falls silent for the change and the latency follows it.
    const int total = 256 * 560;
    auto input = ringingVoice (total);
    auto left = input.left, right = input.right;
    ResonanceSuppressor engine;
    engine.prepare (rate);
    std::vector<int> latency;
    for (int pos = 0; pos < total; pos += 256)
    {
        const bool live = pos >= 48000 && pos < 96000;
        engine.setParameters (liveSettings ([live] (SuppressorSettings& s) { s.live = live; }));
        engine.process (left.data() + pos, right.data() + pos, 256);
        latency.push_back (engine.getLatencySamples());
    }
    // Jumping straight between the delayed and the undelayed signal would join unrelated samples
    // and could make a step larger than any in the input.
    EXPECT_LE (largestStep (left), largestStep (input.left));
    EXPECT_LE (largestStep (right), largestStep (input.right));

    // Each entry was read after its block was processed. The index is cut to a whole block: 1.035
    // s gives 49680 / 256 = 194.06, hence entry 194.
    const auto latencyAt = [&] (double seconds) { return latency[static_cast<size_t> (seconds * rate / 256)]; };
    EXPECT_EQ (latencyAt (1.0), 2048) << "at the request, the fade has only begun";
    EXPECT_EQ (latencyAt (1.035), 0) << "changed over within 20 ms and a hop";
    EXPECT_EQ (latencyAt (2.0), 0);
    EXPECT_EQ (latencyAt (2.035), 2048);
    for (const double at : { 1.0, 2.0 })
    {
        const auto from = static_cast<size_t> (at * rate);
        // Searches 2400 samples, 50 ms at 48 kHz, by absolute value; a plain minimum would find
        // the most negative sample instead of the quietest.
        const auto quietest = std::min_element (left.begin() + static_cast<std::ptrdiff_t> (from), left.begin() + static_cast<std::ptrdiff_t> (from + 2400),
                                                [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (*quietest, 0.0f) << "silent for the change at " << at << " s";
        // Level over the 100 ms that follow; the 12 dB margin leaves room for what the reduction
        // itself takes from the tone.
        EXPECT_GT (testsignals::rmsDb (left, from + 2400, 4800), testsignals::rmsDb (input.left, from + 2400, 4800) - 12.0)
            << "back within 50 ms at " << at << " s";
    }
}

TEST (LiveMode, MovingGainsAndSettingsNeverJumpMoreThanTheSignal)
{
    // A whistle that starts from nothing (the reduction attacks as fast as it can), then depth,
    // focus and link moved on every block, in 32-sample blocks.
    const int total = static_cast<int> (rate * 1.5);
    auto input = ringingVoice (total);
    // 12000 samples hold 250 whole cycles of 1 kHz at 48 kHz, which is why the tone comes in at a
    // zero crossing.
    const auto noiseOnly = pinkNoise (12000, 3, 0.01f); // the whistle starts a quarter second in, at a zero crossing
    std::copy (noiseOnly.begin(), noiseOnly.end(), input.left.begin());
    std::copy (noiseOnly.begin(), noiseOnly.end(), input.right.begin());
    auto left = input.left, right = input.right;
    ResonanceSuppressor engine;
    engine.prepare (rate);
    for (int pos = 0, block = 0; pos < total; pos += 32, ++block)
    {
        // Depth and link sweep between 0 and 100 and the low focus between 100 and 500 Hz, each at
        // its own rate so that their combinations keep changing. Depth takes 2 pi / 0.05, about
        // 126 blocks or 84 ms, for a full swing.
        engine.setParameters (liveSettings ([block] (SuppressorSettings& s) {
            s.attackMs = 1.0f;
            s.depth = 50.0f + 50.0f * static_cast<float> (std::sin (block * 0.05));
            s.lowFocusHz = 300.0f + 200.0f * static_cast<float> (std::sin (block * 0.03));
            s.link = 50.0f + 50.0f * static_cast<float> (std::sin (block * 0.07));
        }));
        engine.process (left.data() + pos, right.data() + pos, 32);
    }
    EXPECT_LE (largestStep (left), largestStep (input.left));
    EXPECT_LE (largestStep (right), largestStep (input.right));
}

TEST (LiveMode, HoldingANodePlaysWhatIsRemovedInItsRegionAlone)
{
    // Two whistles, at 300 Hz and in band 3's region (3.5 kHz): held, band 3 plays what Live
    // removes around 3.5 kHz and next to nothing of what it removes at 300 Hz.
    const int total = 48000;
    const auto tones = testsignals::plus (testsignals::sine (total, 300.0, rate, 0.3f), testsignals::sine (total, 3500.0, rate, 0.3f));
    const EngineHarness::Stereo input { testsignals::plus (pinkNoise (total, 5, 0.01f), tones), testsignals::plus (pinkNoise (total, 6, 0.01f), tones) };
    const auto output = EngineHarness::render (rate, liveSettings(), input);

    auto heard = input;
    ResonanceSuppressor engine;
    engine.prepare (rate);
    engine.setListenNode (depth_curve::band3);
    EngineHarness::run (engine, liveSettings(), heard.left, &heard.right, EngineHarness::fixed (512));

    std::vector<float> removed (input.left.size());
    // Subtracting sample by sample gives the removed part because Live adds no delay; with an
    // offset, the difference would also hold signal that was not removed.
    for (size_t t = 0; t < removed.size(); ++t)
        removed[t] = input.left[t] - output.left[t];
    // Measures the second half of the run, after the reduction has had half a second to settle.
    const auto level = [] (const std::vector<float>& x, double hz) { return testsignals::levelAtDb (x, 24000, 24000, hz, rate); };
    // The last check rests on this one: if nothing were removed at 300 Hz, hearing nothing there
    // would not show that the region is kept apart.
    EXPECT_GT (level (removed, 300.0), level (input.left, 300.0) - 12.0) << "Live removes at 300 Hz";
    EXPECT_NEAR (level (heard.left, 3500.0), level (removed, 3500.0), 1.0);
    EXPECT_LT (level (heard.left, 300.0), level (removed, 300.0) - 20.0);
}
} // namespace
