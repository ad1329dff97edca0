/*
 * Tests a curve that varies the suppression depth over frequency, first as bare numbers and then
 * through whole renders. The curve value s is 1 where no node changes anything and stays between 0
 * and 2; computeDepthScales turns it and the Depth setting into a scale for each bin. The engine
 * tests share one input with whistles at 1 kHz and 6 kHz, and compare output bits or the drop in
 * level at those two frequencies. The listening tests add a node chosen with setListenNode and
 * compare against a normal and a delta render of the same input and block size.
 */
#include "engine/DepthCurve.h"
#include "EngineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace
{
using depth_curve::Node;

/** s at one frequency for a shape, through the same call the engine makes for its bins. */
float curveAt (const SuppressorSettings& settings, float hz)
{
    // The curve works on log2 of the frequency, so a distance in octaves is a plain difference:
    // 2000 Hz and 500 Hz lie 2 apart.
    const float octave = std::log2 (hz);
    // No case expects -1, so a call that left s unwritten fails instead of passing by luck.
    float s = -1.0f;
    depth_curve::computeCurve (depth_curve::shapeOf (settings), &octave, &s, 1);
    return s;
}

// The shape function edits default settings, so a case states only the fields that matter. The
// shelf cases therefore rely on the default shelf frequencies, 150 Hz and 10000 Hz, and the bell
// cases that set no width rely on a default of one octave.
struct CurveCase
{
    const char* name;
    std::function<void (SuppressorSettings&)> shape;
    float hz;
    float expected;
};

TEST (DepthCurve, FollowsItsNodesShapes)
{
    // A shelf fades over one octave centred on its frequency, with weight 0.5 - 0.5 * sin (pi * d)
    // at d octaves past it: 1 at d = -0.5, 0.5 at d = 0, 0.1464 at d = 0.25 and 0 at d = 0.5. The
    // high shelf mirrors this.
    const float halfSineAtQuarter = 0.5f - 0.5f * std::sin (3.14159265f * 0.25f); // 0.1464
    // The expected bell is 1 + amount / 100 * 2^-((2d / width)^2) at d octaves from its centre.
    // For the wide bell, 4000 Hz is 2 octaves from 1000 Hz and the width is 4, so the weight is
    // 0.5 and s = 1 - 0.6 * 0.5 = 0.7. Contributions are summed before the limit applies: two cuts
    // of -80 give 1 - 1.6 = -0.6, which stops at 0.
    const CurveCase cases[] = {
        { "a bell's centre at +100 doubles", [] (auto& s) { s.shape3Freq = 3000.0f; s.shape3Amount = 100.0f; }, 3000.0f, 2.0f },
        { "half height half a width out", [] (auto& s) { s.shape3Freq = 3000.0f; s.shape3Amount = 100.0f; }, 3000.0f * std::sqrt (2.0f), 1.5f },
        { "a wide bell's half height", [] (auto& s) { s.shape2Freq = 1000.0f; s.shape2Amount = -60.0f; s.shape2Width = 4.0f; }, 4000.0f, 0.7f },
        { "two octaves off a 1-octave bell", [] (auto& s) { s.shape1Freq = 500.0f; s.shape1Amount = 100.0f; }, 2000.0f, 1.0f + std::exp (-16.0f * std::log (2.0f)) },
        { "a bell's centre at -100 leaves it alone", [] (auto& s) { s.shape4Freq = 9000.0f; s.shape4Amount = -100.0f; }, 9000.0f, 0.0f },
        { "overlapping boosts stop at 2", [] (auto& s) { s.shape1Freq = s.shape2Freq = 800.0f; s.shape1Amount = s.shape2Amount = 100.0f; }, 800.0f, 2.0f },
        { "overlapping cuts stop at 0", [] (auto& s) { s.shape1Freq = s.shape2Freq = 800.0f; s.shape1Amount = s.shape2Amount = -80.0f; }, 800.0f, 0.0f },
        { "the low shelf's flat part", [] (auto& s) { s.shapeLowAmount = 50.0f; }, 150.0f / std::sqrt (2.0f), 1.5f },
        { "the low shelf at its frequency", [] (auto& s) { s.shapeLowAmount = 50.0f; }, 150.0f, 1.25f },
        { "the low shelf a quarter octave up", [] (auto& s) { s.shapeLowAmount = 100.0f; }, 150.0f * std::pow (2.0f, 0.25f), 1.0f + halfSineAtQuarter },
        { "above the low shelf", [] (auto& s) { s.shapeLowAmount = 50.0f; }, 150.0f * std::sqrt (2.0f), 1.0f },
        { "the high shelf's flat part", [] (auto& s) { s.shapeHighAmount = -100.0f; }, 20000.0f, 0.0f },
        { "the high shelf at its frequency", [] (auto& s) { s.shapeHighAmount = -100.0f; }, 10000.0f, 0.5f },
        { "the high shelf a quarter octave down", [] (auto& s) { s.shapeHighAmount = 100.0f; }, 10000.0f * std::pow (2.0f, -0.25f), 1.0f + halfSineAtQuarter },
        { "below the high shelf", [] (auto& s) { s.shapeHighAmount = -100.0f; }, 5000.0f, 1.0f },
        { "every node adds", [] (auto& s) { s.shapeLowAmount = 20.0f; s.shape1Freq = 100.0f; s.shape1Amount = 30.0f; }, 100.0f, 1.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (curveAt (EngineHarness::settingsWith (c.shape), c.hz), c.expected, 2e-4f) << c.name;
}

// The comparison is exact on purpose. A result one rounding step away from 1 would change every
// depth scale slightly, and the engine could no longer match the plain depth bit for bit.
TEST (DepthCurve, IsExactlyOneWithEveryAmountAtZeroWhereverTheNodesAre)
{
    const auto moved = EngineHarness::settingsWith ([] (auto& s) {
        s.shapeLowFreq = 1999.0f;
        s.shape1Freq = 21.0f;
        s.shape2Width = 0.1f;
        s.shape3Freq = 19000.0f;
        s.shape4Width = 4.0f;
        s.shapeHighFreq = 1000.0f;
    });
    // The frequencies include points on moved nodes (1000 and 1999 Hz) and points outside the
    // nodes' span (1 and 24000 Hz).
    for (const float hz : { 1.0f, 20.0f, 150.0f, 1000.0f, 1999.0f, 9000.0f, 24000.0f })
        EXPECT_EQ (curveAt (moved, hz), 1.0f) << hz;
}

// The scale is that of min (100, depth * s). At Depth 80, s = 2 asks for 160 and s = 1.5 for 120,
// so both give the scale of Depth 100, while s = 0.5 gives that of Depth 40.
TEST (DepthCurve, ScalesTheDepthUpToDepth100)
{
    const float curve[] = { 1.0f, 2.0f, 1.5f, 0.5f, 0.0f };
    float scales[std::size (curve)];
    depth_curve::computeDepthScales (80.0f, curve, false, scales, static_cast<int> (std::size (curve)));
    EXPECT_EQ (scales[0], reduction::depthScale (80.0f));
    EXPECT_EQ (scales[1], reduction::depthScale (100.0f)) << "never beyond Depth 100";
    EXPECT_EQ (scales[2], reduction::depthScale (100.0f));
    EXPECT_FLOAT_EQ (scales[3], reduction::depthScale (40.0f));
    EXPECT_EQ (scales[4], 0.0f);
}

// ---------------------------------------------------------------------------------------------
// The engine with a curve.

constexpr double rate = 48000.0;
constexpr int length = 48000;
// Measurements start half a second in, past the engine's start-up. A span of 16384 samples from
// here ends at 40384, inside the 48000 rendered.
constexpr size_t settled = 24000;

EngineHarness::Stereo whistles()
{
    // Two whistles over noise, one in each region the cases below shape.
    auto left = testsignals::plus (testsignals::noise (length, 0.1f, 7), testsignals::sine (length, 1000.0, rate, 0.3f));
    left = testsignals::plus (left, testsignals::sine (length, 6000.0, rate, 0.2f));
    // The right channel gets different noise but the same whistles, so the channels are alike at
    // the measured frequencies without being identical.
    auto right = testsignals::plus (testsignals::noise (length, 0.1f, 8), testsignals::sine (length, 1000.0, rate, 0.3f));
    right = testsignals::plus (right, testsignals::sine (length, 6000.0, rate, 0.2f));
    return { left, right };
}

// Compares bytes, which is stricter than comparing floats: 0.0f and -0.0f count as different. Both
// signals must have the same length, since only a's sizes are used.
bool sameBits (const EngineHarness::Stereo& a, const EngineHarness::Stereo& b)
{
    return std::memcmp (a.left.data(), b.left.data(), a.left.size() * sizeof (float)) == 0
           && std::memcmp (a.right.data(), b.right.data(), a.right.size() * sizeof (float)) == 0;
}

TEST (DepthCurveInTheEngine, AFlatCurveSoundsBitForBitAsThePlainDepthWhateverItsNodes)
{
    const auto input = whistles();
    // Each render builds its own block pattern from seed 3, so both see the same sequence of
    // sizes. One shared pattern would carry on where the first render stopped.
    const auto plain = EngineHarness::render (rate, {}, input, EngineHarness::randomUpTo (700, 3));
    const auto moved = EngineHarness::settingsWith ([] (auto& s) {
        s.shape1Freq = 1000.0f;
        s.shape1Width = 0.1f;
        s.shapeHighFreq = 1000.0f;
        s.shapeLowFreq = 2000.0f;
    });
    EXPECT_TRUE (sameBits (EngineHarness::render (rate, moved, input, EngineHarness::randomUpTo (700, 3)), plain));
}

// Gives the level lost from input to output at hz, positive when the output is quieter.
double reductionDb (const EngineHarness::Stereo& input, const EngineHarness::Stereo& output, double hz)
{
    // The output runs 2048 samples late, so the input window starts at 24000 - 2048 = 21952 to
    // hold the same stretch of signal as the output window.
    constexpr size_t latency = 2048, span = 16384;
    return testsignals::levelAtDb (input.left, settled - latency, span, hz, rate)
           - testsignals::levelAtDb (output.left, settled, span, hz, rate);
}

TEST (DepthCurveInTheEngine, ABandSetsTheDepthOfItsRegionOnly)
{
    const auto input = whistles();
    // Returns the reduction at 1 kHz first and at 6 kHz second.
    const auto reductionsWith = [&] (const std::function<void (SuppressorSettings&)>& change) {
        const auto out = EngineHarness::render (rate, EngineHarness::settingsWith (change), input);
        return std::pair { reductionDb (input, out, 1000.0), reductionDb (input, out, 6000.0) };
    };
    const auto atDefault = reductionsWith ([] (auto&) {});
    const auto atDepth100 = reductionsWith ([] (auto& s) { s.depth = 100.0f; });
    const auto cut = reductionsWith ([] (auto& s) { s.shape2Freq = 1000.0f; s.shape2Amount = -100.0f; });
    const auto boosted = reductionsWith ([] (auto& s) { s.shape4Freq = 6000.0f; s.shape4Amount = 100.0f; });
    // These two preconditions keep the comparisons below meaningful: without reduction at 1 kHz
    // the cut would prove nothing, and without an effect of depth at 6 kHz neither would the
    // boost.
    ASSERT_GT (atDefault.first, 3.0);
    ASSERT_GT (atDepth100.second, atDefault.second + 2.0) << "depth must matter for this signal";

    EXPECT_LT (cut.first, 0.5) << "left alone";
    EXPECT_NEAR (cut.second, atDefault.second, 0.3);
    // A +100 bell doubles s at its centre and the depth stops at 100, so this whistle must be
    // treated as if the whole render ran at Depth 100.
    EXPECT_NEAR (boosted.second, atDepth100.second, 0.3);
    EXPECT_NEAR (boosted.first, atDefault.first, 0.3);
}

// ---------------------------------------------------------------------------------------------
// Listening to one node's region.

/** Renders in 256-sample blocks, listening to node from sample listenFrom to listenUntil. */
EngineHarness::Stereo renderListening (const SuppressorSettings& settings, EngineHarness::Stereo signal, int node,
                                       int listenFrom, int listenUntil)
{
    // A fresh engine with the same 256-sample blocks as the fixture's renders, so that differences
    // come from listening alone.
    ResonanceSuppressor engine;
    engine.prepare (rate);
    for (int pos = 0; pos < length; pos += 256)
    {
        // The node changes only at block starts, so listenFrom and listenUntil must be multiples
        // of 256 to take effect. Passing length as listenUntil keeps listening on to the end,
        // because pos never reaches it.
        if (pos == listenFrom)
            engine.setListenNode (node);
        if (pos == listenUntil)
            engine.clearListenNode();
        engine.setParameters (settings);
        engine.process (signal.left.data() + pos, signal.right.data() + pos, std::min (256, length - pos));
    }
    return signal;
}

// Members are initialised in the order they are declared, and that order matters: normal and delta
// are rendered from input and settings, which must come first.
struct Listening : ::testing::Test
{
    EngineHarness::Stereo input = whistles();
    // Band 2 narrow on the 1 kHz whistle, far from the 6 kHz one.
    SuppressorSettings settings = EngineHarness::settingsWith ([] (auto& s) {
        s.depth = 80.0f;
        // Only the band's place and width are set. Its amount stays at zero, so the normal render
        // is unshaped while the band still marks out a region to listen to.
        s.shape2Freq = 1000.0f;
        s.shape2Width = 0.5f;
    });
    EngineHarness::Stereo normal = EngineHarness::render (rate, settings, input, EngineHarness::fixed (256));
    EngineHarness::Stereo delta = EngineHarness::render (rate, EngineHarness::settingsWith ([this] (auto& s) {
                                                             // The copy comes first; after the next line it would
                                                             // overwrite the delta flag.
                                                             s = settings;
                                                             s.delta = true;
                                                         }),
                                                         input, EngineHarness::fixed (256));
};

TEST_F (Listening, PlaysTheDeltaOfTheNodesRegionAlone)
{
    const auto heard = renderListening (settings, input, Node::band2, 0, length);
    const auto level = [] (const EngineHarness::Stereo& x, double hz) {
        return testsignals::levelAtDb (x.right, settled, 16384, hz, rate);
    };
    ASSERT_GT (level (delta, 6000.0), level (delta, 1000.0) - 20.0) << "the delta holds both whistles";
    EXPECT_NEAR (level (heard, 1000.0), level (delta, 1000.0), 0.5);
    EXPECT_LT (level (heard, 6000.0), level (delta, 6000.0) - 40.0);
}

TEST_F (Listening, GlidesInAndOutAndLeavesTheNormalOutputAsItWas)
{
    // The glide is a 20 ms one-pole: nearly there in 100 ms, landed on its target by 250 ms.
    constexpr int from = 14336, until = 30720, nearly = 4800, landed = 12000;
    const auto heard = renderListening (settings, input, Node::band2, from, until);
    float before = 0.0f, firstMs = 0.0f, held = 0.0f, after = 0.0f;
    for (size_t t = 0; t < static_cast<size_t> (length); ++t)
    {
        const float difference = std::max (std::abs (heard.left[t] - normal.left[t]), std::abs (heard.right[t] - normal.right[t]));
        // Samples inside either glide, apart from the first 48, fall in no group, since their
        // difference is neither zero nor steady.
        if (t < from)
            before = std::max (before, difference);
        else if (t < from + 48)
            firstMs = std::max (firstMs, difference);
        else if (t >= from + nearly && t < until)
            held = std::max (held, difference);
        else if (t >= until + landed)
            after = std::max (after, difference);
    }
    EXPECT_EQ (before, 0.0f);
    EXPECT_GT (held, 0.2f);
    // A 20 ms one-pole has covered about 1 - e^(-1/20), or 5 %, after 1 ms, which leaves room
    // under the 10 % limit.
    EXPECT_LT (firstMs, held * 0.1f) << "no step into the listened region";
    // Exact equality needs the glide to land on its target; one that only came ever closer would
    // leave a small difference.
    EXPECT_EQ (after, 0.0f) << "released, the output is the normal one again";
}

TEST_F (Listening, AnyOtherNodeIsNoListening)
{
    ResonanceSuppressor engine;
    for (const int node : { -2, 6, 100 })
    {
        // A valid node is set first, so the next call must actively end listening; ignoring the
        // bad number would leave band1 in place.
        engine.setListenNode (Node::band1);
        engine.setListenNode (node);
        EXPECT_EQ (engine.getListenNode(), ResonanceSuppressor::noListenNode) << node;
    }
    EXPECT_TRUE (sameBits (renderListening (settings, input, 6, 0, length), normal));
}
} // namespace
