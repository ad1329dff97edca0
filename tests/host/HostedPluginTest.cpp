/*
 * Plays the built plug-in through JUCE's VST3 hosting and checks what a host can observe:
 * identity, parameters, accepted layouts, latency, state and sound. Tests load fresh instances, so
 * no settings carry over from one test to the next. Layouts, and settings that must hold from the
 * first sample, are made before preparing; the host's message loop then has to run before the
 * reported latency can be relied on, and audio comes last. Sound is judged against the input
 * shifted by that latency, or against a second run of the plug-in. Random signals use fixed seeds,
 * so a failure repeats.
 */
#include "AllocationCounter.h"
#include "BusLayoutCases.h"
#include "HostedPlugin.h"
#include "NoiseBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace
{
TEST_F (HostedPlugin, IdentifiesItself)
{
    // The identity the bundle was built with (cmake/Product.cmake, which this program is built with too).
    EXPECT_EQ (description.name, JucePlugin_Name);
    EXPECT_EQ (description.manufacturerName, JucePlugin_Manufacturer);
    EXPECT_EQ (description.version, JucePlugin_VersionString);
    EXPECT_EQ (description.category, "Fx");
    EXPECT_FALSE (description.isInstrument);

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // A single program is not offered to VST3 hosts as a program list.
    EXPECT_LE (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getProgramName (0), "");
    EXPECT_FALSE (plugin->acceptsMidi());
}

TEST_F (HostedPlugin, ParametersInTableOrder)
{
    // What hosts show of the parameters, as text: the two ends of the range, the default and half
    // travel. Every row of the parameter table is also checked against its own numbers below.
    struct Shown
    {
        const char* name;
        const char* minimum;
        const char* maximum;
        const char* byDefault;
        const char* atHalfTravel;
    };
    // These texts are written out by hand, so an unintended edit to the parameter table still
    // fails here even though the table agrees with itself. Rows missing from this list are checked
    // only against the table. Switches have nullptr for half travel, which skips that check.
    const Shown shown[] = {
        { "Depth", "0", "100", "50", "50" },
        { "Sharpness", "0", "100", "50", "50" },
        { "Sensitivity", "0", "100", "50", "50" },
        { "Attack", "1.0", "200.0", "10.0", "20.0" },
        { "Release", "20", "1500", "150", "250" },
        { "Low Focus", "20", "2000", "80", "250" },
        { "High Focus", "2000", "20000", "16000", "8000" },
        { "Stereo Link", "0", "100", "100", "50" },
        { "Mix", "0", "100", "100", "50" },
        { "Trim", "-24.0", "12.0", "0.0", "-6.0" },
        { "Delta", "Off", "On", "Off", nullptr },
        { "Bypass", "Off", "On", "Off", nullptr },
    };

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    // The extra parameter sits after the table's own, at index numParameters. The loops below rely
    // on that: index i is both the table row and the host's parameter.
    ASSERT_EQ (parameters.size(), static_cast<int> (numParameters) + 1) << "ours and the host bypass the wrapper adds";

    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto& row = parameterTable[i];
        auto* p = parameters[static_cast<int> (i)];
        const auto text = [p] (float normalised) { return p->getText (normalised, 64); };
        EXPECT_EQ (p->getName (64), row.name) << i;
        EXPECT_EQ (p->getLabel(), row.unit) << row.name;
        // Compared as displayed text, so a difference too small to be shown does not count.
        EXPECT_EQ (text (p->getValue()), text (p->getDefaultValue())) << row.name << ": a fresh instance starts at its default";
        EXPECT_EQ (p->isAutomatable(), row.automatable) << row.name;
        if (row.isSwitch)
        {
            EXPECT_EQ (p->getNumSteps(), 2) << row.name;
            EXPECT_EQ (text (p->getDefaultValue()), "Off") << row.name;
        }
        else if (row.isChoice())
        {
            // The table keeps the choices in one string split at the bar character. The first must
            // be the text at 0 and also the default, the last the text at 1.
            const auto choices = juce::StringArray::fromTokens (row.choices, "|", {});
            EXPECT_EQ (p->getNumSteps(), choices.size()) << row.name;
            EXPECT_EQ (text (0.0f), choices[0]) << row.name;
            EXPECT_EQ (text (1.0f), choices[choices.size() - 1]) << row.name;
            EXPECT_EQ (text (p->getDefaultValue()), choices[0]) << row.name;
        }
        else
        {
            // The text is parsed back and compared exactly, so the display may not round away
            // digits of the range's ends or of the default.
            EXPECT_EQ (text (0.0f).getFloatValue(), row.minimum) << row.name;
            EXPECT_EQ (text (1.0f).getFloatValue(), row.maximum) << row.name;
            EXPECT_EQ (text (p->getDefaultValue()).getFloatValue(), row.byDefault) << row.name;
            // A positive centre marks a skewed range, whose half travel is that centre; otherwise
            // half travel is the arithmetic middle. Trim, from -24 to 12, gives (-24 + 12) / 2 =
            // -6, while Attack shows 20.0 at half travel where the middle of 1 to 200 would be
            // 100.5. One step of tolerance covers the snapping.
            const auto halfTravel = row.centre > 0.0f ? row.centre : (row.minimum + row.maximum) / 2.0f;
            EXPECT_NEAR (text (0.5f).getFloatValue(), halfTravel, row.step) << row.name;
        }

        for (const auto& expected : shown)
        {
            if (juce::String (row.name) != expected.name)
                continue;
            EXPECT_EQ (text (0.0f), expected.minimum) << row.name;
            EXPECT_EQ (text (1.0f), expected.maximum) << row.name;
            EXPECT_EQ (text (p->getDefaultValue()), expected.byDefault) << row.name;
            if (expected.atHalfTravel != nullptr)
            {
                EXPECT_EQ (text (0.5f), expected.atHalfTravel) << row.name;
            }
        }
    }
    // The loop above passes over names that match no row, so a renamed parameter would leave its
    // expected texts unchecked. Looking each name up here turns that into a failure.
    for (const auto& expected : shown)
        EXPECT_NE (parameterNamed (*plugin, expected.name), nullptr);
}

TEST_F (HostedPlugin, ValuesSnapToTheirSteps)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // Turns a value into the host's 0 to 1 position on a skewed range: the skew is the exponent
    // that puts the centre at 0.5. For Attack the centre's proportion is 19 / 199 = 0.095, the
    // skew about 0.295, and 10.3 ms lands near 0.405. The centre must lie strictly between the
    // ends, or the logarithms break down.
    const auto normalised = [] (float value, float minimum, float maximum, float centre) {
        const float skew = std::log (0.5f) / std::log ((centre - minimum) / (maximum - minimum));
        return std::pow ((value - minimum) / (maximum - minimum), skew);
    };
    auto* attack = parameterNamed (*plugin, "Attack");
    auto* release = parameterNamed (*plugin, "Release");
    auto* trim = parameterNamed (*plugin, "Trim");
    EXPECT_EQ (attack->getText (normalised (10.3f, 1.0f, 200.0f, 20.0f), 64), "10.3");
    // 150.4 lies between two whole steps and has to come back as 150, whereas Attack above keeps
    // its tenth.
    EXPECT_EQ (release->getText (normalised (150.4f, 20.0f, 1500.0f, 250.0f), 64), "150");
    // Trim has no skew, so its position is plain proportion: 23.9 of the 36 dB span, about 0.664.
    EXPECT_EQ (trim->getText ((-0.1f + 24.0f) / 36.0f, 64), "-0.1");
}

TEST_F (HostedPlugin, AcceptsMonoAndStereoOnly)
{
    for (const auto& c : busLayoutCases())
    {
        // A new instance for each case, so a layout accepted earlier cannot influence whether the
        // next one is taken.
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (setLayout (*plugin, c.in, c.out, c.key), c.accepted) << c.name;
    }
}

TEST_F (HostedPlugin, LatencyAndTailFollowTheSampleRate)
{
    struct Case
    {
        double rate;
        int latency;
    };
    // 88000 and 88200 sit on either side of the point where the latency doubles. It does not
    // double again: 192000 still gives 4096.
    const Case cases[] = { { 44100.0, 2048 }, { 48000.0, 2048 }, { 88000.0, 2048 }, { 88200.0, 4096 }, { 96000.0, 4096 }, { 192000.0, 4096 } };
    for (const auto& c : cases)
    {
        auto plugin = load (c.rate);
        ASSERT_NE (plugin, nullptr);
        prepareAndSettle (*plugin, c.rate, 512);
        EXPECT_EQ (plugin->getLatencySamples(), c.latency) << c.rate;
        // The tail has to equal the latency in seconds to within one sample, for example 2048 /
        // 48000 = 42.7 ms.
        EXPECT_NEAR (plugin->getTailLengthSeconds(), c.latency / c.rate, 1.0 / c.rate) << c.rate;
        plugin->releaseResources();
    }
}

struct NullCase
{
    int channels;
    int blockSize;
};

TEST_F (HostedPlugin, DepthZeroIsAPureDelayOfTheReportedLatency)
{
    // The mono case uses 333 samples because that divides neither the latency nor the signal's
    // length, so block edges fall at changing places in the delayed signal.
    for (const auto& c : { NullCase { 2, 512 }, NullCase { 1, 333 } })
    {
        auto plugin = load (48000.0, c.blockSize);
        ASSERT_NE (plugin, nullptr);
        const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (setLayout (*plugin, set, set));
        // Set before preparing because the comparison starts at the first delayed sample and
        // leaves no time for the depth to move there from its default.
        parameterNamed (*plugin, "Depth")->setValueNotifyingHost (0.0f);
        prepareAndSettle (*plugin, 48000.0, c.blockSize);
        const int latency = plugin->getLatencySamples();
        ASSERT_EQ (latency, 2048);

        const int total = 48000;
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        juce::AudioBuffer<float> input (c.channels, total), output (c.channels, total);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < total; ++i)
                input.setSample (ch, i, dist (rng));

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block (c.channels, c.blockSize);
        for (int pos = 0; pos + c.blockSize <= total; pos += c.blockSize)
        {
            // processBlock overwrites the buffer it is given, so each block is a copy and the
            // input stays intact for the comparison.
            for (int ch = 0; ch < c.channels; ++ch)
                block.copyFrom (ch, 0, input, ch, pos, c.blockSize);
            plugin->processBlock (block, midi);
            for (int ch = 0; ch < c.channels; ++ch)
                output.copyFrom (ch, pos, block, ch, 0, c.blockSize);
        }

        float worst = 0.0f;
        // Only whole blocks are played: 93 of 512 reach sample 47616, and 144 of 333 reach 47952.
        // The rest of the output is never written, and AudioBuffer does not clear new memory, so
        // the comparison must stop here.
        const int processed = (total / c.blockSize) * c.blockSize;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = latency; i < processed; ++i)
                worst = std::max (worst, std::abs (output.getSample (ch, i) - input.getSample (ch, i - latency)));
        EXPECT_LT (worst, 2e-6f) << c.channels << " channel(s)";
        plugin->releaseResources();
    }
}

/** Runs one signal through both channels in 512-sample blocks (the input's length is a multiple
    of 512); before each block, at is told its position. Returns the left channel. */
std::vector<float> runThrough (juce::AudioPluginInstance& plugin, const std::vector<float>& input,
                               const std::function<void (int)>& at = {})
{
    // Starts as zeros, and samples after the last whole block would stay zero.
    std::vector<float> output (input.size());
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (size_t pos = 0; pos + 512 <= input.size(); pos += 512)
    {
        // Called before the block is processed, so a parameter set for position pos is in place
        // when that block plays.
        if (at)
            at (static_cast<int> (pos));
        // The buffer has exactly two channels, so the plug-in must be in a stereo layout with the
        // key's bus off.
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input.data() + pos, 512);
        plugin.processBlock (block, midi);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + 512, output.begin() + static_cast<long> (pos));
    }
    return output;
}

// A NaN or an infinity from the plug-in before it in a DAW's chain: taken as silence, and the
// output stays finite all along (it used to carry 75 ms of non-finite samples).
TEST_F (HostedPlugin, ASampleThatIsNotANumberLeavesTheOutputFinite)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, "Depth")->setValueNotifyingHost (1.0f);
    prepareAndSettle (*plugin, 48000.0, 512);
    // Integer division rounds down to whole blocks, as runThrough needs: 93 * 512 = 47616 samples.
    std::vector<float> input (48000 / 512 * 512);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.3f * std::sin (0.2f * static_cast<float> (i));
    // The two bad samples lie 4000 apart, in different blocks, so each is met separately with
    // ordinary audio around it.
    input[5000] = std::numeric_limits<float>::quiet_NaN();
    input[9000] = std::numeric_limits<float>::infinity();
    const auto output = runThrough (*plugin, input);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_TRUE (std::isfinite (output[i])) << "sample " << i;
}

// Finite samples too large for the engine to square (a float file's garbage, an integer file
// read as float): the output stays finite, and 3 s after the last of them the plug-in sounds as
// one that never saw them.
struct HugeSamplesCase
{
    const char* name;
    // When set, the clean signal is zero over the whole stretch that may be spoilt, so the huge
    // sample has no audio near it to hide behind.
    bool inSilence;
    // Must leave everything from hugeUntil on untouched, since the recovery time is counted from
    // there.
    std::function<void (std::vector<float>&)> spoil; // from 0.2 s to at most 1.2 s
};

TEST_F (HostedPlugin, FiniteSamplesTooLargeToSquareLeaveTheOutputFiniteAndItRecovers)
{
    // The comparison begins 3 s after hugeUntil, at 57600 + 144000 = 201600, which leaves 13440 of
    // the 215040 samples to compare. Shortening the signal below that start would make the check
    // pass without comparing anything.
    constexpr size_t hugeFrom = 9600, hugeUntil = 57600, length = 420 * 512; // 4.48 s
    // These are constexpr so that the lambdas below can use them without a capture. A float's
    // square overflows once its magnitude passes about 1.8e19, far below every peak used here.
    constexpr float largest = std::numeric_limits<float>::max();
    const HugeSamplesCase cases[] = {
        { "1e36 impulse in silence", true, [] (auto& x) { x[20000] = 1e36f; } },
        { "1e37 sine", false,
          [] (auto& x) {
              for (size_t i = hugeFrom; i < hugeUntil; ++i)
                  x[i] = 1e37f * std::sin (0.05f * static_cast<float> (i));
          } },
        { "the largest floats among audio", false,
          [] (auto& x) {
              // The sign alternates, so even the difference between two neighbours overflows to
              // infinity.
              for (size_t i = 20000; i < 20100; ++i)
                  x[i] = i % 2 == 0 ? largest : -largest;
          } },
        { "random finite bit patterns", false,
          [] (auto& x) {
              std::mt19937 rng (9);
              for (size_t i = hugeFrom; i < hugeUntil; ++i)
                  do
                  {
                      // The generator's result type may be wider than 32 bits, so it is narrowed
                      // first and its bits are then copied into the float. Patterns that are
                      // infinite or NaN are drawn again, which keeps this case to finite input.
                      const auto bits = static_cast<std::uint32_t> (rng());
                      std::memcpy (&x[i], &bits, sizeof bits);
                  } while (! std::isfinite (x[i]));
          } },
    };
    for (const auto& c : cases)
    {
        std::vector<float> clean (length);
        for (size_t i = 0; i < length; ++i)
            clean[i] = 0.3f * std::sin (0.2f * static_cast<float> (i)) + 0.1f * std::sin (0.031f * static_cast<float> (i));
        if (c.inSilence)
            std::fill (clean.begin() + hugeFrom, clean.begin() + hugeUntil, 0.0f);
        auto spoilt = clean;
        c.spoil (spoilt);

        std::vector<float> outputs[2];
        for (int run = 0; run < 2; ++run)
        {
            // Each run has its own instance: run 0 gives the reference that never met the huge
            // samples, run 1 the output under test.
            auto plugin = load();
            ASSERT_NE (plugin, nullptr);
            parameterNamed (*plugin, "Depth")->setValueNotifyingHost (1.0f);
            prepareAndSettle (*plugin, 48000.0, 512);
            outputs[run] = runThrough (*plugin, run == 0 ? clean : spoilt);
        }
        const auto& output = outputs[1];
        // Checked separately because std::max (worst, NaN) returns worst, so the comparison below
        // would not notice a NaN.
        EXPECT_EQ (std::count_if (output.begin(), output.end(), [] (float x) { return ! std::isfinite (x); }), 0) << c.name;
        float worst = 0.0f;
        for (size_t i = hugeUntil + 3 * 48000; i < output.size(); ++i)
            worst = std::max (worst, std::abs (output[i] - outputs[0][i]));
        EXPECT_LT (worst, 1e-4f) << c.name;
    }
}

// The host's bypass takes the plug-in out of the signal, whatever Delta says: with Delta on it
// plays the input too, not silence (which is what Delta with the plug-in's own Bypass plays).
TEST_F (HostedPlugin, HostBypassDelaysTheInputByTheReportedLatency)
{
    for (const bool delta : { false, true })
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        auto* hostBypass = plugin->getBypassParameter();
        ASSERT_NE (hostBypass, nullptr) << "the wrapper offers the host a bypass switch of its own";
        // Pins the bypass to the place right after the table's parameters, so it cannot be
        // mistaken for the plug-in's own "Bypass".
        EXPECT_EQ (hostBypass, plugin->getParameters()[static_cast<int> (numParameters)]);
        parameterNamed (*plugin, "Delta")->setValueNotifyingHost (delta ? 1.0f : 0.0f);
        prepareAndSettle (*plugin, 48000.0, 512);
        const int latency = plugin->getLatencySamples();
        ASSERT_EQ (latency, 2048);

        std::mt19937 rng (21);
        std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
        std::vector<float> input (94 * 512);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.5f * std::sin (0.3f * static_cast<float> (i)) + noise (rng);

        hostBypass->setValueNotifyingHost (1.0f);
        const auto output = runThrough (*plugin, input);

        // After the 20 ms glide into bypass, the output is the input, late by exactly the latency.
        float worst = 0.0f;
        // Sample 12000 is 250 ms in, well past the 2048 samples of latency and the 960 of the
        // glide, so the index into the input cannot go below zero.
        for (size_t i = 12000; i < output.size(); ++i)
            worst = std::max (worst, std::abs (output[i] - input[i - static_cast<size_t> (latency)]));
        EXPECT_LT (worst, 1e-6f) << "delta " << delta;
    }
}

TEST_F (HostedPlugin, HostBypassSwitchesWithoutAStep)
{
    for (const bool delta : { false, true })
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        auto* hostBypass = plugin->getBypassParameter();
        ASSERT_NE (hostBypass, nullptr);
        parameterNamed (*plugin, "Delta")->setValueNotifyingHost (delta ? 1.0f : 0.0f);
        prepareAndSettle (*plugin, 48000.0, 512);

        // A 1 kHz tone, which the effect turns down: the processed and the dry signal differ.
        const float omega = 2.0f * juce::MathConstants<float>::pi * 1000.0f / 48000.0f;
        // 375 blocks are 192000 samples, four seconds.
        std::vector<float> input (375 * 512);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] = 0.5f * std::sin (omega * static_cast<float> (i));

        // Bypassed from 48128 to 72192, and again from 96256 to 120320.
        const auto output = runThrough (*plugin, input, [&] (int pos) {
            // 24064 is 47 blocks of 512, so positions hit its multiples exactly; with a number
            // that is not a multiple of 512 most switches would be missed. The value flips at
            // 48128, 72192, 96256, 120320, 144384 and 168448, three times into bypass and three
            // times out.
            if (pos % 24064 == 0 && pos >= 48128)
                hostBypass->setValueNotifyingHost (hostBypass->getValue() > 0.5f ? 0.0f : 1.0f);
        });

        // The tone's own largest step, plus what a 20 ms glide between two signals within 1 of
        // each other adds per sample.
        const float allowed = 0.5f * 2.0f * std::sin (omega / 2.0f) + 0.002f;
        // In numbers: neighbouring samples of a sine of amplitude 0.5 differ by at most 2 * 0.5 *
        // sin (omega / 2) = 0.0654, and a glide over 960 samples adds about 0.001, so the limit of
        // 0.0674 still catches a small click.
        float largest = 0.0f;
        // Starts at 4096 to leave out the onset, where the empty delay gives way to the tone at
        // sample 2048.
        for (size_t i = 4096; i < output.size(); ++i)
            largest = std::max (largest, std::abs (output[i] - output[i - 1]));
        EXPECT_LT (largest, allowed) << "delta " << delta;

        // Well inside the bypassed stretch, the input itself, delayed.
        float worst = 0.0f;
        // 60000 is 11872 samples after the switch at 48128, long after the glide has ended, and
        // 72192 is where bypass goes off again.
        for (size_t i = 60000; i < 72192; ++i)
            worst = std::max (worst, std::abs (output[i] - input[i - 2048]));
        EXPECT_LT (worst, 1e-6f) << "delta " << delta;
    }
}

// Set before the first block, Mix, Bypass and the host's bypass hold from the first sample: a
// session or a render started bypassed is the delayed input throughout, with nothing of the
// processed signal gliding out of it.
struct StartCase
{
    const char* name;
    // 1 expects the processed signal alone, 0 the delayed input alone.
    float mixShare; // of the processed signal in the output
    std::function<void (juce::AudioPluginInstance&)> set;
};

TEST_F (HostedPlugin, MixAndBypassSetBeforeTheFirstBlockHoldFromTheFirstSample)
{
    const auto setMix = [] (float normalised) {
        // The value is captured by copy because the returned function runs after setMix has
        // returned.
        return [normalised] (juce::AudioPluginInstance& p) { parameterNamed (p, "Mix")->setValueNotifyingHost (normalised); };
    };
    // "Mix 100" has to stay first: its output is the processed signal the other cases are measured
    // against.
    const StartCase cases[] = {
        { "Mix 100", 1.0f, [] (auto&) {} },
        { "Mix 0", 0.0f, setMix (0.0f) },
        { "Bypass", 0.0f, [] (auto& p) { parameterNamed (p, "Bypass")->setValueNotifyingHost (1.0f); } },
        { "host bypass", 0.0f, [] (auto& p) { p.getBypassParameter()->setValueNotifyingHost (1.0f); } },
        { "Mix 50", 0.5f, setMix (0.5f) },
    };
    // A 1 kHz tone the plug-in turns down, in noise: the processed and the dry signal differ.
    std::mt19937 rng (4);
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
    std::vector<float> input (24 * 512);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f / 48000.0f * static_cast<float> (i)) + noise (rng);

    std::vector<float> processed;
    for (const auto& c : cases)
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        // Full depth makes the processed signal differ clearly from the dry one. It is set before
        // the case's own setting, and both before preparing, so that the first block already finds
        // them.
        parameterNamed (*plugin, "Depth")->setValueNotifyingHost (1.0f);
        c.set (*plugin);
        prepareAndSettle (*plugin, 48000.0, 512);
        ASSERT_EQ (plugin->getLatencySamples(), 2048);
        const auto output = runThrough (*plugin, input);
        // Empty only for the first case, which has nothing to be compared with yet.
        if (processed.empty())
        {
            processed = output; // Mix 100
            continue;
        }
        float worst = 0.0f;
        for (size_t i = 0; i < output.size(); ++i)
        {
            // For the first 2048 samples the delay holds no input yet, so the dry signal there is
            // silence.
            const float dry = i >= 2048 ? input[i - 2048] : 0.0f;
            // The expected output is a straight blend. With dry 0.4, processed 0.2 and a share of
            // 0.5 it is 0.4 + (0.2 - 0.4) * 0.5 = 0.3.
            worst = std::max (worst, std::abs (output[i] - (dry + (processed[i] - dry) * c.mixShare)));
        }
        EXPECT_LT (worst, 1e-6f) << c.name;
    }
    // Guards the test itself: if the plug-in changed nothing, processed and dry would be equal and
    // every mix would pass.
    float removed = 0.0f;
    for (size_t i = 2048; i < input.size(); ++i)
        removed = std::max (removed, std::abs (processed[i] - input[i - 2048]));
    EXPECT_GT (removed, 0.05f) << "the processed signal differs from the dry one";
}

TEST_F (HostedPlugin, PreparedAgainMidStreamAtAnotherRate)
{
    // 48 -> 96 -> 44.1 kHz on one instance, with no release in between, as hosts do when the
    // session's rate changes: the latency follows, and depth 0 stays a pure delay of it.
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, "Depth")->setValueNotifyingHost (0.0f);
    std::mt19937 rng (8);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (const auto& [rate, expected] : { std::pair { 48000.0, 2048 }, std::pair { 96000.0, 4096 }, std::pair { 44100.0, 2048 } })
    {
        plugin->prepareToPlay (rate, 512);
        const auto deadline = juce::Time::getMillisecondCounter() + 3000;
        // prepareAndSettle stops at any latency other than zero, so it could return with the
        // previous rate's value. This loop waits for the expected one instead, for at most 3 s.
        while (plugin->getLatencySamples() != expected && juce::Time::getMillisecondCounter() < deadline)
        {
            juce::Thread::sleep (2);
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
        }
        ASSERT_EQ (plugin->getLatencySamples(), expected) << rate;

        // The generator runs on between rates, so each gets new noise and leftovers from the
        // previous rate would not match it.
        std::vector<float> input (40 * 512);
        for (auto& x : input)
            x = noise (rng);
        const auto output = runThrough (*plugin, input);
        float worst = 0.0f;
        // The first `expected` outputs have no input from this run behind them and are left out.
        for (size_t i = static_cast<size_t> (expected); i < output.size(); ++i)
            worst = std::max (worst, std::abs (output[i] - input[i - static_cast<size_t> (expected)]));
        EXPECT_LT (worst, 2e-6f) << rate;
    }
}

TEST_F (HostedPlugin, StateMovesBetweenInstances)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    const float values[] = { 0.73f, 0.1f, 0.9f, 0.42f, 0.6f, 0.25f, 0.8f, 0.3f, 0.55f, 0.2f, 1.0f, 0.0f };
    // The values are reused from the start when there are more parameters than values, so index 12
    // would get 0.73 again. The host's bypass, at index numParameters, is not part of this check.
    for (int i = 0; i < static_cast<int> (numParameters); ++i)
        first->getParameters()[i]->setValueNotifyingHost (values[static_cast<size_t> (i) % std::size (values)]);

    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // Compared as shown text, so both sides have passed through the same snapping and tiny
    // differences in the normalised value do not matter.
    for (int i = 0; i < static_cast<int> (numParameters); ++i)
        EXPECT_EQ (second->getParameters()[i]->getText (second->getParameters()[i]->getValue(), 64),
                   first->getParameters()[i]->getText (first->getParameters()[i]->getValue(), 64))
            << first->getParameters()[i]->getName (64);
}

TEST_F (HostedPlugin, ProcessingAllocatesNothingInsideTheBundle)
{
    if (! allocation_counter::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns malloc in this build";

    struct Case
    {
        int mainChannels, keyChannels; // the key's bus off at 0
    };
    for (const auto c : { Case { 2, 0 }, Case { 1, 0 }, Case { 2, 2 }, Case { 1, 1 } })
    {
        auto plugin = load (48000.0, 8192);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (setLayout (*plugin, channelSetOf (c.mainChannels), channelSetOf (c.mainChannels), channelSetOf (c.keyChannels)));
        // The key's bus being present and the switch being on are separate things; both are set
        // here so that the cases with a key ask for it to be used.
        if (c.keyChannels > 0)
            parameterNamed (*plugin, "Sidechain")->setValueNotifyingHost (1.0f);
        // Only the block size matters here, so there is no wait for the latency. 8192 is the
        // largest block this test sends.
        plugin->prepareToPlay (48000.0, 8192);

        const int channels = c.mainChannels + c.keyChannels; // the key's after the main bus's
        std::mt19937 rng (static_cast<unsigned> (channels));
        auto storage = noiseBuffer (channels, 8192, rng);
        juce::MidiBuffer midi;

        // Warm up: the host side sizes its own buffers on the first calls.
        for (int i = 0; i < 4; ++i)
        {
            // The view refers to the storage without copying it, so each output overwrites its
            // input and becomes the input of later blocks.
            juce::AudioBuffer<float> view (storage.getArrayOfWritePointers(), channels, 8192);
            plugin->processBlock (view, midi);
        }

        std::int64_t allocations = 0;
        for (int block = 0; block < 3000; ++block)
        {
            // Every fifth block moves one parameter to a random place, with the block number
            // wrapped to the table's length to choose it. This happens before counting starts,
            // since the call itself is not what is measured.
            if (block % 5 == 0)
                plugin->getParameters()[block % static_cast<int> (numParameters)]->setValueNotifyingHost (
                    std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
            // Block lengths vary from 1 up to the prepared maximum, never beyond it.
            const int n = std::uniform_int_distribution<int> (1, 8192) (rng);
            juce::AudioBuffer<float> view (storage.getArrayOfWritePointers(), channels, n);
            // Created after the parameter change and the view, so their own allocations stay out
            // of the count.
            allocation_counter::Scope counting;
            plugin->processBlock (view, midi);
            // Summed over all 3000 blocks, so a single allocation in a rarely taken path is enough
            // to fail.
            allocations += counting.allocations();
        }
        EXPECT_EQ (allocations, 0) << c.mainChannels << " channel(s), key of " << c.keyChannels;
        plugin->releaseResources();
    }
}
} // namespace
