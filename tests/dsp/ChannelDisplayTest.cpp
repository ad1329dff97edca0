// What the spectrum view is given under each channel mode and with a key: the channels being
// processed, and the key's own levels beside them.
#include "EngineHarness.h"
#include "spectral/FrequencyAxis.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int length = 512 * 60;

/** The highest of the bands around hz, level or reduction. */
float bandAt (const std::array<std::atomic<float>, DisplayBands::numBands>& bands, double hz)
{
    DisplayBandEdges edges;
    edges.build (static_cast<float> (rate), 2048);
    const int bin = static_cast<int> (std::lround (hz * 2048.0 / rate));
    float highest = -1000.0f;
    for (size_t j = 0; j < DisplayBands::numBands; ++j)
        if (edges.startBin[j] <= bin && edges.endBin[j] >= bin)
            highest = std::max (highest, bands[j].load());
    return highest;
}

SuppressorSettings inMode (ChannelMode mode)
{
    return EngineHarness::settingsWith ([mode] (auto& s) {
        s.depth = 100.0f;
        s.channels = static_cast<int> (mode);
    });
}

// A whistle in the side alone (3 kHz) and one in the right alone (6 kHz), in quiet noise: each
// mode shows the levels and reductions of the channels it treats, so a whistle in a channel it
// leaves alone is not on the display.
TEST (ChannelDisplay, EachModeShowsTheChannelsItTreats)
{
    struct Case
    {
        ChannelMode mode;
        bool showsSide, showsRight;
    };
    const Case cases[] = {
        { ChannelMode::stereo, true, true },
        { ChannelMode::midSide, true, true },
        { ChannelMode::mid, false, true },
        { ChannelMode::side, true, true },
        { ChannelMode::left, true, false },
        { ChannelMode::right, true, true },
    };
    const auto side = testsignals::sine (length, 3000.0, rate, 0.2f);
    const auto right = testsignals::sine (length, 6000.0, rate, 0.2f);
    for (const auto& c : cases)
    {
        EngineHarness::Stereo input { testsignals::noise (length, 0.001f, 1), testsignals::noise (length, 0.001f, 2) };
        for (size_t i = 0; i < input.left.size(); ++i)
        {
            input.left[i] += side[i];
            input.right[i] += -side[i] + right[i];
        }
        ResonanceSuppressor engine;
        engine.prepare (rate);
        auto in = input;
        EngineHarness::run (engine, inMode (c.mode), in.left, &in.right, EngineHarness::fixed (512));
        const auto& bands = engine.getDisplayBands();
        const int mode = static_cast<int> (c.mode);
        for (const auto& [hz, shown] : { std::pair { 3000.0, c.showsSide }, std::pair { 6000.0, c.showsRight } })
        {
            if (shown)
            {
                EXPECT_GT (bandAt (bands.bandLevelDb, hz), -30.0f) << "mode " << mode << " at " << hz;
                EXPECT_GT (bandAt (bands.bandReductionDb, hz), 6.0f) << "mode " << mode << " at " << hz;
            }
            else
            {
                EXPECT_LT (bandAt (bands.bandLevelDb, hz), -50.0f) << "mode " << mode << " at " << hz;
                EXPECT_LT (bandAt (bands.bandReductionDb, hz), 1.0f) << "mode " << mode << " at " << hz;
            }
        }
    }
}

// The key's levels sit on the display's floor until a key is listened to, show the key's whistle
// while one is, and go back to the floor when Sidechain goes off; the input's levels stay the
// signal's all along.
TEST (ChannelDisplay, TheKeysLevelsAreShownOnlyWhileAKeyIsListenedTo)
{
    constexpr double keyHz = 2015.625;
    auto left = testsignals::noise (length, 0.001f, 3);
    auto right = testsignals::noise (length, 0.001f, 4);
    const auto key = testsignals::sine (length, keyHz, rate, 0.3f);
    ResonanceSuppressor engine;
    engine.prepare (rate);
    const auto& keyBands = engine.getKeyDisplayBands();
    const auto& inputBands = engine.getDisplayBands();
    const auto allAtTheFloor = [&] {
        return std::all_of (keyBands.bandLevelDb.begin(), keyBands.bandLevelDb.end(),
                            [] (const auto& level) { return level.load() == DisplayBands::levelFloorDb; });
    };
    EXPECT_TRUE (allAtTheFloor()) << "prepared";

    // Each play takes the next quarter of the signal (its 15 blocks, processed in place).
    int pos = 0;
    const auto play = [&] (bool sidechain, const float* keyLeft) {
        auto settings = EngineHarness::settingsWith ([sidechain] (auto& s) { s.sidechain = sidechain; });
        for (const int end = pos + length / 4; pos < end; pos += 512)
        {
            engine.setParameters (settings);
            engine.process (left.data() + pos, right.data() + pos, keyLeft != nullptr ? keyLeft + pos : nullptr,
                            keyLeft != nullptr ? keyLeft + pos : nullptr, 512);
        }
    };
    play (true, nullptr);
    play (false, key.data());
    EXPECT_TRUE (allAtTheFloor()) << "Sidechain on with no key, then a key with Sidechain off";

    play (true, key.data());
    EXPECT_NEAR (bandAt (keyBands.bandLevelDb, keyHz), -10.46f, 0.5f) << "the key's whistle, 0.3 of full scale";
    EXPECT_LT (bandAt (keyBands.bandLevelDb, 500.0), -70.0f) << "the key has only the window's leakage there";
    EXPECT_LT (bandAt (inputBands.bandLevelDb, keyHz), -50.0f) << "the input's levels stay the signal's";
    EXPECT_GT (bandAt (inputBands.bandReductionDb, keyHz), 6.0f) << "the signal turned down where the key whistles";

    play (false, key.data());
    EXPECT_TRUE (allAtTheFloor()) << "Sidechain off again";
}
} // namespace
