#include "display/DisplayAnalysis.h"
#include "EngineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct BandRow
{
    double rate;
    int band, startBin, endBin;
};

TEST (DisplayBands, EdgesAtCommonRates)
{
    const BandRow rows[] = {
        { 48000.0, 0, 1, 1 },
        { 48000.0, 64, 26, 29 },
        { 48000.0, 127, 808, 854 },
        { 44100.0, 0, 1, 1 },
        { 44100.0, 64, 29, 31 },
        { 44100.0, 127, 873, 922 },
        { 96000.0, 0, 1, 1 },
        { 96000.0, 64, 26, 29 },
        { 96000.0, 127, 808, 854 },
    };
    for (const auto& row : rows)
    {
        DisplayBandEdges edges;
        edges.build (static_cast<float> (row.rate), row.rate > 88000.0 ? 4096 : 2048);
        EXPECT_EQ (edges.startBin[static_cast<size_t> (row.band)], row.startBin) << row.rate << " Hz, band " << row.band;
        EXPECT_EQ (edges.endBin[static_cast<size_t> (row.band)], row.endBin) << row.rate << " Hz, band " << row.band;
    }
}

TEST (DisplayBands, EdgesCoverTheSpectrumInOrder)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const int n = rate > 88000.0 ? 4096 : 2048;
        DisplayBandEdges edges;
        edges.build (static_cast<float> (rate), n);
        for (size_t j = 0; j < DisplayBands::numBands; ++j)
        {
            ASSERT_GE (edges.startBin[j], 1) << rate;
            ASSERT_LE (edges.startBin[j], edges.endBin[j]) << rate;
            ASSERT_LE (edges.endBin[j], n / 2) << rate;
            if (j > 0)
                ASSERT_LE (edges.startBin[j - 1], edges.startBin[j]) << rate;
        }
    }
}

TEST (DisplayBands, ReductionIsTheMeanOfTheLinkedChannels)
{
    // One bin reduced by 6 dB on the left and 2 dB on the right.
    for (const auto& [link, shown] : { std::pair { 0.0f, 4.0f }, std::pair { 100.0f, 6.0f } })
    {
        DisplayBandEdges edges;
        edges.build (48000.0f, 2048);
        std::vector<float> level (1027, -50.0f), left (1027, 0.0f), right (1027, 0.0f);
        left[27] = 6.0f;
        right[27] = 2.0f;
        reduction::linkChannels (left.data(), right.data(), 1025, link);

        DisplayBands bands;
        updateDisplayBands (bands, edges, level.data(), level.data(), left.data(), right.data());
        EXPECT_FLOAT_EQ (bands.bandReductionDb[64].load(), shown) << "link " << link;
        EXPECT_EQ (bands.bandReductionDb[0].load(), 0.0f);
        EXPECT_EQ (bands.bandLevelDb[64].load(), -50.0f);
    }
}

TEST (DisplayBands, LifecycleThroughTheEngine)
{
    ResonanceSuppressor engine;
    const auto& bands = engine.getDisplayBands();
    for (size_t j = 0; j < DisplayBands::numBands; ++j)
    {
        ASSERT_EQ (bands.bandLevelDb[j].load(), 0.0f) << "before prepare";
        ASSERT_EQ (bands.bandReductionDb[j].load(), 0.0f) << "before prepare";
    }

    engine.prepare (48000.0);
    std::vector<float> silence (48000, 0.0f);
    EngineHarness::run (engine, SuppressorSettings {}, silence, nullptr, EngineHarness::fixed (100));
    for (size_t j = 0; j < DisplayBands::numBands; ++j)
    {
        ASSERT_EQ (bands.bandLevelDb[j].load(), -120.0f) << "silence, band " << j;
        ASSERT_EQ (bands.bandReductionDb[j].load(), 0.0f) << "silence, band " << j;
    }
}

TEST (DisplayBands, FullScaleSineCentredOnABinReadsZeroDb)
{
    // Bin 100 at N = 2048 and 48 kHz; the ring is full after four hops, then ten more frames.
    const double hz = 100.0 * 48000.0 / 2048.0;
    auto tone = testsignals::sine (512 * 14, hz, 48000.0, 1.0f);
    ResonanceSuppressor engine;
    engine.prepare (48000.0);
    EngineHarness::run (engine, EngineHarness::settingsWith ([] (auto& s) { s.depth = 0.0f; }), tone, nullptr,
                        EngineHarness::fixed (512));

    DisplayBandEdges edges;
    edges.build (48000.0f, 2048);
    float loudest = -200.0f;
    for (size_t j = 0; j < DisplayBands::numBands; ++j)
        if (edges.startBin[j] <= 100 && edges.endBin[j] >= 100)
            loudest = std::max (loudest, engine.getDisplayBands().bandLevelDb[j].load());
    EXPECT_NEAR (loudest, 0.0f, 0.03f);
}
} // namespace
