/*
 * Measures how much the loaded plug-in lowers three steady tones under different depth-curve
 * settings. One run gives the settings to a newly loaded plug-in, plays the shared input through
 * it block by block and compares tone levels before and after, allowing for latency. Two runs, at
 * the defaults and at Depth 100, serve as references. The table's cases are then judged against
 * those references or against zero, so the test holds no absolute reduction figures beyond its
 * minimum margins.
 */
#include "HostedPlugin.h"

#include <cmath>
#include <map>
#include <random>
#include <vector>

// The depth curve through the built bundle: each node sets the depth of its own region, set as a
// host's generic editor sets parameters, from text.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int length = 96 * blockSize; // about a second
// The window ends at 24576 + 16384 = 40960, inside the 49152 samples of input; a longer span or
// later start must keep to that limit.
constexpr size_t measuredFrom = 24576, span = 16384; // long after the attack has settled
const double whistles[] = { 500.0, 3000.0, 9000.0 };

/** Steady whistles at 500 Hz, 3 kHz and 9 kHz over white noise. */
std::vector<float> whistlesOverNoise()
{
    // The fixed seed repeats the same noise on every run.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    std::vector<float> x (length);
    for (size_t i = 0; i < x.size(); ++i)
    {
        double whistle = 0.0;
        // Three sines of 0.15 and noise up to 0.05 peak at 0.5 at most, well below full scale.
        for (const double hz : whistles)
            whistle += 0.15 * std::sin (6.283185307179586 * hz * static_cast<double> (i) / rate);
        x[i] = noise (rng) + static_cast<float> (whistle);
    }
    return x;
}

// Correlates a Hann-windowed stretch with one frequency and returns its power in dB. The result
// isn't normalised for span or window, so only differences between two calls mean anything. The
// caller must leave at least span samples after start.
double levelAtDb (const std::vector<float>& x, size_t start, double hz)
{
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < span; ++n)
    {
        // The span holds 170.67 cycles of 500 Hz, not a whole number; the taper to zero at the
        // ends keeps leakage from the cut edges, and from the other whistles, small.
        const double w = 0.5 - 0.5 * std::cos (6.283185307179586 * static_cast<double> (n) / static_cast<double> (span));
        const double phase = 6.283185307179586 * hz * static_cast<double> (n) / rate;
        re += w * x[start + n] * std::cos (phase);
        im -= w * x[start + n] * std::sin (phase);
    }
    // The tiny addend keeps silence finite, at -300 dB.
    return 10.0 * std::log10 (re * re + im * im + 1e-30);
}

struct Setting
{
    const char* name;
    const char* text;
};

struct CurveCase
{
    const char* name;
    std::vector<Setting> settings; // over Depth 50 and every other default
    // What each whistle loses: as at Depth 50 with a flat curve, as at Depth 100, or nothing.
    enum Expect
    {
        asDefault,
        asDepth100,
        leftAlone
    };
    Expect at500, at3k, at9k;
};

struct HostedCurve : HostedPlugin
{
    const std::vector<float> input = whistlesOverNoise();

    /** Each whistle's reduction in dB with these settings (left channel; both carry the input). */
    std::map<double, double> reductionsWith (const std::vector<Setting>& settings)
    {
        auto plugin = load (rate, blockSize);
        EXPECT_NE (plugin, nullptr);
        for (const auto& s : settings)
        {
            auto* parameter = parameterNamed (*plugin, s.name);
            // The text becomes the normalised value that the setter takes, so "3000" is never
            // passed on as a raw number.
            parameter->setValueNotifyingHost (parameter->getValueForText (s.text));
        }
        prepareAndSettle (*plugin, rate, blockSize);
        const auto latency = static_cast<size_t> (plugin->getLatencySamples());
        EXPECT_EQ (latency, 2048u);

        std::vector<float> output (input.size());
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        // The input's length is a whole number of blocks, so the last copy ends exactly at its
        // end.
        for (size_t pos = 0; pos < input.size(); pos += blockSize)
        {
            // Processing overwrites the block in place, so both channels are refilled on every
            // pass.
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input.data() + pos, blockSize);
            plugin->processBlock (block, midi);
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + blockSize, output.begin() + static_cast<long> (pos));
        }
        plugin->releaseResources();

        std::map<double, double> reduction;
        // Output sample 24576 answers input sample 22528, 2048 earlier, so both windows cover the
        // same sound. A positive result means quieter; the latency must not exceed measuredFrom,
        // as the subtraction is unsigned.
        for (const double hz : whistles)
            reduction[hz] = levelAtDb (input, measuredFrom - latency, hz) - levelAtDb (output, measuredFrom, hz);
        return reduction;
    }
};

TEST_F (HostedCurve, EachNodeSetsTheDepthOfItsRegionOnly)
{
    const auto atDefault = reductionsWith ({});
    const auto atDepth100 = reductionsWith ({ { "Depth", "100" } });
    for (const double hz : whistles)
    {
        ASSERT_GT (atDefault.at (hz), 3.0) << hz << " Hz: the whistles must be treated at all";
        // These margins keep the three outcomes apart: with 4 dB at default, Depth 100 must exceed
        // 7 dB, so tolerances of 0.5 dB can't overlap.
        ASSERT_GT (atDepth100.at (hz), atDefault.at (hz) + 3.0) << hz << " Hz: depth must matter for them";
    }

    using E = CurveCase::Expect;
    const CurveCase cases[] = {
        { "Band 3 at 3 kHz, -100 %, width 1",
          { { "Band 3 Freq", "3000" }, { "Band 3", "-100" }, { "Band 3 Width", "1" } }, E::asDefault, E::leftAlone, E::asDefault },
        { "Band 4 at 9 kHz, +100 %", { { "Band 4 Freq", "9000" }, { "Band 4", "100" } }, E::asDefault, E::asDefault, E::asDepth100 },
        { "Band 1 moved to 3 kHz, +100 %, narrow",
          { { "Band 1 Freq", "3000" }, { "Band 1", "100" }, { "Band 1 Width", "0.3" } }, E::asDefault, E::asDepth100, E::asDefault },
        { "Low shelf at 1 kHz, -100 %", { { "Low Shelf Freq", "1000" }, { "Low Shelf", "-100" } }, E::leftAlone, E::asDefault, E::asDefault },
        { "Low shelf at 1 kHz, +100 %", { { "Low Shelf Freq", "1000" }, { "Low Shelf", "100" } }, E::asDepth100, E::asDefault, E::asDefault },
        { "High shelf at 5 kHz, -100 %", { { "High Shelf Freq", "5000" }, { "High Shelf", "-100" } }, E::asDefault, E::asDefault, E::leftAlone },
        { "High shelf at 5 kHz, +100 %", { { "High Shelf Freq", "5000" }, { "High Shelf", "100" } }, E::asDefault, E::asDefault, E::asDepth100 },
        { "Both shelves down, Band 3 up",
          { { "Low Shelf Freq", "1000" }, { "Low Shelf", "-100" }, { "High Shelf Freq", "5000" }, { "High Shelf", "-100" },
            { "Band 3 Freq", "3000" }, { "Band 3", "100" } },
          E::leftAlone, E::asDepth100, E::leftAlone },
    };
    for (const auto& c : cases)
    {
        const auto reduction = reductionsWith (c.settings);
        // The frequencies must equal those in whistles exactly, since they are the map's keys and
        // at() throws for a missing one.
        const std::pair<double, E> expectations[] = { { 500.0, c.at500 }, { 3000.0, c.at3k }, { 9000.0, c.at9k } };
        for (const auto& [hz, expect] : expectations)
        {
            // The absolute value makes a boost fail as well as a cut.
            if (expect == E::leftAlone)
                EXPECT_LE (std::abs (reduction.at (hz)), 0.5) << c.name << ": " << hz << " Hz left as it came";
            else
                EXPECT_NEAR (reduction.at (hz), (expect == E::asDefault ? atDefault : atDepth100).at (hz), 0.5)
                    << c.name << ": " << hz << " Hz reduced as " << (expect == E::asDefault ? "at default" : "at Depth 100");
        }
    }
}
} // namespace
