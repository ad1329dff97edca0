// The channel modes and the key (the sidechain bus), through the built VST3 bundle as a DAW
// drives them: its Channels and Sidechain parameters, its second input bus switched on and fed.
#include "HostedPlugin.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wzero-as-null-pointer-constant")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr size_t latency = 2048;
constexpr size_t length = 300 * blockSize; // 3.2 s
constexpr float pi = 3.14159265f;

/** Two channels, or one in left. */
struct Signal
{
    std::vector<float> left, right;
};

using Settings = std::vector<std::pair<const char*, const char*>>;

float sine (float hz, size_t i) { return std::sin (2.0f * pi * hz / static_cast<float> (rate) * static_cast<float> (i)); }

/** Quiet noise on both channels, each its own. */
Signal noise (float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    Signal s { std::vector<float> (length), std::vector<float> (length) };
    for (size_t i = 0; i < length; ++i)
    {
        s.left[i] = dist (rng);
        s.right[i] = dist (rng);
    }
    return s;
}

// Three whistles, each on a bin's centre, that the channel modes tell apart: one in the centre
// (the same in both channels: all mid), one in the side (opposite: all side), one in the left alone.
constexpr float centreHz = 1500.0f, sideHz = 3000.0f, leftHz = 6000.0f;
constexpr float whistleAmplitude = 0.2f;

Signal whistles()
{
    auto s = noise (0.003f, 11);
    for (size_t i = 0; i < length; ++i)
    {
        const float centre = whistleAmplitude * sine (centreHz, i);
        const float side = whistleAmplitude * sine (sideHz, i);
        const float left = whistleAmplitude * sine (leftHz, i);
        s.left[i] += centre + side + left;
        s.right[i] += centre - side;
    }
    return s;
}

enum class View
{
    left,
    right,
    mid,
    side,
    none
};

std::vector<float> viewOf (const Signal& s, View view)
{
    std::vector<float> v (s.left.size());
    for (size_t i = 0; i < v.size(); ++i)
    {
        const float l = s.left[i], r = s.right[i];
        v[i] = view == View::left ? l : view == View::right ? r
                                    : view == View::mid     ? 0.5f * (l + r)
                                                            : 0.5f * (l - r);
    }
    return v;
}

/** The amplitude of the component at hz in x[from, from + count). */
double amplitudeAt (const std::vector<float>& x, size_t from, size_t count, double hz)
{
    const double omega = 2.0 * 3.141592653589793 * hz / rate;
    const auto step = std::polar (1.0, -omega);
    std::complex<double> sum, phasor = std::polar (1.0, -omega * static_cast<double> (from));
    for (size_t i = 0; i < count; ++i, phasor *= step)
        sum += static_cast<double> (x[from + i]) * phasor;
    return 2.0 * std::abs (sum) / static_cast<double> (count);
}

/** The energy in half a second of x from from on, between two frequencies, in dB (at the half
    second's resolution, 2 Hz apart, summed). */
double bandEnergyDb (const std::vector<float>& x, size_t from, double lowHz, double highHz)
{
    constexpr size_t halfSecond = 24000;
    double energy = 0.0;
    for (double hz = lowHz; hz <= highHz; hz += 2.0)
        energy += std::pow (amplitudeAt (x, from, halfSecond, hz), 2.0);
    return 10.0 * std::log10 (energy + 1e-30);
}

// What is measured: from 1 s on (the reductions settled), against the input one latency earlier.
constexpr size_t measuredFrom = 48000, measuredCount = length - measuredFrom - 1024;

/** The output's level against the input's at hz in one view, in dB (negative: turned down). */
double changeDb (const Signal& in, const Signal& out, View view, double hz)
{
    const auto input = viewOf (in, view);
    const auto output = viewOf (out, view);
    const double before = amplitudeAt (input, measuredFrom - latency, measuredCount, hz);
    const double after = amplitudeAt (output, measuredFrom, measuredCount, hz);
    return 20.0 * std::log10 (after / before);
}

/** The plug-in's VST3 component, as the host holds it. */
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    } visitor;
    plugin.getExtensions (visitor);
    return visitor.component;
}

struct HostedChannels : HostedPlugin
{
    /** A fresh instance with parameters set as a host's generic editor sets them (from text), the
        main bus stereo (or mono) and the key's bus with keyChannels, prepared. */
    std::unique_ptr<juce::AudioPluginInstance> prepared (const Settings& settings, int keyChannels = 0, int mainChannels = 2)
    {
        auto plugin = load (rate, blockSize);
        if (plugin == nullptr)
            return nullptr;
        for (const auto& [name, text] : settings)
            setText (*plugin, name, text);
        EXPECT_TRUE (setLayout (*plugin, channelSetOf (mainChannels), channelSetOf (mainChannels), channelSetOf (keyChannels)));
        prepareAndSettle (*plugin, rate, blockSize);
        EXPECT_EQ (plugin->getLatencySamples(), static_cast<int> (latency));
        return plugin;
    }

    static void setText (juce::AudioPluginInstance& plugin, const char* name, const char* text)
    {
        if (auto* p = parameterNamed (plugin, name))
        {
            p->setValueNotifyingHost (p->getValueForText (text));
            EXPECT_EQ (p->getCurrentValueAsText(), text) << name;
        }
    }

    /** Plays the main signal (stereo, or mono in left with an empty right) and the key, whose
        channels go after the main ones as a host hands a second bus; before each block, at (pos). */
    static Signal play (juce::AudioPluginInstance& plugin, const Signal& in, const std::vector<std::vector<float>>& key = {},
                        const std::function<void (size_t)>& at = {})
    {
        const int mainChannels = in.right.empty() ? 1 : 2;
        const int channels = mainChannels + static_cast<int> (key.size());
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;
        Signal out { std::vector<float> (length), std::vector<float> (in.right.empty() ? 0 : length) };
        for (size_t pos = 0; pos + blockSize <= length; pos += blockSize)
        {
            if (at)
                at (pos);
            block.copyFrom (0, 0, in.left.data() + pos, blockSize);
            if (mainChannels == 2)
                block.copyFrom (1, 0, in.right.data() + pos, blockSize);
            for (size_t k = 0; k < key.size(); ++k)
                block.copyFrom (mainChannels + static_cast<int> (k), 0, key[k].data() + pos, blockSize);
            plugin.processBlock (block, midi);
            std::copy_n (block.getReadPointer (0), blockSize, out.left.begin() + static_cast<long> (pos));
            if (mainChannels == 2)
                std::copy_n (block.getReadPointer (1), blockSize, out.right.begin() + static_cast<long> (pos));
        }
        return out;
    }

    /** The largest difference from the input delayed by the latency, over both channels. */
    static float worstFromDelayedInput (const Signal& in, const Signal& out)
    {
        float worst = 0.0f;
        for (size_t i = latency; i < length; ++i)
        {
            worst = std::max (worst, std::abs (out.left[i] - in.left[i - latency]));
            if (! in.right.empty())
                worst = std::max (worst, std::abs (out.right[i] - in.right[i - latency]));
        }
        return worst;
    }
};

// Each mode turns down the whistles in the channels it treats and leaves the rest as they came:
// in a one-channel mode the other channel (the side in Mid, the left in Right) is the input,
// delayed, at every whistle.
struct ModeCase
{
    const char* mode;
    View untouchedView; // within 0.1 dB at every whistle
    std::array<bool, 3> reduced; // centre, side, left: down by 3 dB or more where the whistle is
    std::array<bool, 3> untouched; // within 0.1 dB in each channel that carries it
};

TEST_F (HostedChannels, EachModeTurnsDownTheWhistlesOfTheChannelsItTreatsAndNoOthers)
{
    const ModeCase cases[] = {
        { "Stereo", View::none, { true, true, true }, { false, false, false } },
        { "Mid/Side", View::none, { true, true, true }, { false, false, false } },
        { "Mid", View::side, { true, false, true }, { false, true, false } },
        { "Side", View::mid, { false, true, true }, { true, false, false } },
        { "Left", View::right, { true, true, true }, { false, false, false } },
        { "Right", View::left, { true, true, false }, { false, false, true } },
    };
    const float hz[] = { centreHz, sideHz, leftHz };
    const View home[] = { View::mid, View::side, View::left }; // where each whistle lives
    const char* names[] = { "centre", "side", "left" };
    const auto input = whistles();

    for (const auto& c : cases)
    {
        auto plugin = prepared ({ { "Depth", "100" }, { "Channels", c.mode } });
        ASSERT_NE (plugin, nullptr);
        const auto output = play (*plugin, input);
        for (size_t w = 0; w < 3; ++w)
        {
            if (c.reduced[w])
            {
                EXPECT_LT (changeDb (input, output, home[w], hz[w]), -3.0) << c.mode << ": the " << names[w] << " whistle";
            }
            if (c.untouched[w])
            {
                // In each channel that carries it (the left whistle is in the left alone).
                for (const auto view : { View::left, View::right })
                    if (w != 2 || view == View::left)
                    {
                        EXPECT_NEAR (changeDb (input, output, view, hz[w]), 0.0, 0.1) << c.mode << ": the " << names[w] << " whistle";
                    }
            }
            if (c.untouchedView != View::none)
            {
                EXPECT_NEAR (changeDb (input, output, c.untouchedView, hz[w]), 0.0, 0.1)
                    << c.mode << ": the untreated channel at the " << names[w] << " whistle";
            }
        }
    }
}

TEST_F (HostedChannels, MidSideAtDepthZeroGivesBackTheInputAndStereoAndMonoAreTheDefaultBitForBit)
{
    const auto input = whistles();
    {
        auto plugin = prepared ({ { "Depth", "0" }, { "Channels", "Mid/Side" } });
        ASSERT_NE (plugin, nullptr);
        EXPECT_LT (worstFromDelayedInput (input, play (*plugin, input)), 2e-7f) << "encoded and decoded: float rounding only";
    }

    // Stereo chosen by name after another mode, and Sidechain on with no key bus, are the default.
    auto fresh = prepared ({ { "Depth", "100" } });
    ASSERT_NE (fresh, nullptr);
    const auto byDefault = play (*fresh, input);
    const Settings neutral[] = {
        { { "Depth", "100" }, { "Channels", "Mid/Side" }, { "Channels", "Stereo" } },
        { { "Depth", "100" }, { "Sidechain", "On" } },
    };
    for (const auto& settings : neutral)
    {
        auto plugin = prepared (settings);
        ASSERT_NE (plugin, nullptr);
        const auto output = play (*plugin, input);
        EXPECT_TRUE (output.left == byDefault.left && output.right == byDefault.right) << settings.back().first;
    }

    // With one channel there is nothing to route: every mode plays as Stereo does.
    const Signal mono { input.left, {} };
    auto monoDefault = prepared ({ { "Depth", "100" } }, 0, 1);
    ASSERT_NE (monoDefault, nullptr);
    const auto monoByDefault = play (*monoDefault, mono);
    for (const auto* mode : { "Mid/Side", "Mid", "Side", "Left", "Right" })
    {
        auto plugin = prepared ({ { "Depth", "100" }, { "Channels", mode } }, 0, 1);
        ASSERT_NE (plugin, nullptr);
        EXPECT_TRUE (play (*plugin, mono).left == monoByDefault.left) << "mono in " << mode;
    }
}

// The key decides what the signal gives up: a whistle in the key turns the signal down where it
// rings, though the signal has none there; the key itself is never heard.
struct KeyCase
{
    const char* name;
    int keyChannels; // the key bus's channels; 0 leaves it off
    enum
    {
        centreWhistle,
        sideWhistle,
        silence
    } content;
    Settings settings;
    enum
    {
        bandTurnedDown, // in the view below, by 6 dB or more
        asWithoutKey, // bit for bit the render with no key bus
        delayedInput // nothing turned down anywhere: bit for bit, but for the mid/side coding's rounding
    } expected;
    View view = View::left;
    float rounding = 0.0f;
};

TEST_F (HostedChannels, AKeyedWhistleTurnsTheSignalDownThereOnlyWhileSidechainIsOn)
{
    constexpr float keyHz = 2015.625f; // bin 86
    const auto input = noise (0.05f, 3);
    std::vector<float> whistle (length);
    for (size_t i = 0; i < length; ++i)
        whistle[i] = 0.3f * sine (keyHz, i);
    const std::vector<float> silent (length, 0.0f);
    std::vector<float> negated (length);
    std::transform (whistle.begin(), whistle.end(), negated.begin(), [] (float x) { return -x; });

    const KeyCase cases[] = {
        { "a stereo key", 2, KeyCase::centreWhistle, { { "Sidechain", "On" } }, KeyCase::bandTurnedDown },
        { "a mono key", 1, KeyCase::centreWhistle, { { "Sidechain", "On" } }, KeyCase::bandTurnedDown, View::right },
        { "a key with Sidechain off", 2, KeyCase::centreWhistle, {}, KeyCase::asWithoutKey },
        { "Sidechain on, the key bus off", 0, KeyCase::centreWhistle, { { "Sidechain", "On" } }, KeyCase::asWithoutKey },
        { "a silent key", 2, KeyCase::silence, { { "Sidechain", "On" } }, KeyCase::delayedInput },
        { "a key in the side, in Mid", 2, KeyCase::sideWhistle, { { "Sidechain", "On" }, { "Channels", "Mid" } }, KeyCase::delayedInput, View::left, 1e-7f },
        { "a key in the side, in Side", 2, KeyCase::sideWhistle, { { "Sidechain", "On" }, { "Channels", "Side" } }, KeyCase::bandTurnedDown, View::side },
        { "a key in the side, in Mid/Side", 2, KeyCase::sideWhistle, { { "Sidechain", "On" }, { "Channels", "Mid/Side" } }, KeyCase::bandTurnedDown, View::side },
    };

    auto unkeyed = prepared ({ { "Depth", "100" } });
    ASSERT_NE (unkeyed, nullptr);
    const auto withoutKey = play (*unkeyed, input);

    for (const auto& c : cases)
    {
        auto settings = c.settings;
        settings.insert (settings.begin(), { "Depth", "100" });
        auto plugin = prepared (settings, c.keyChannels);
        ASSERT_NE (plugin, nullptr);
        std::vector<std::vector<float>> key;
        const auto& first = c.content == KeyCase::silence ? silent : whistle;
        const auto& second = c.content == KeyCase::sideWhistle ? negated : first;
        if (c.keyChannels >= 1)
            key.push_back (first);
        if (c.keyChannels == 2)
            key.push_back (second);
        const auto output = play (*plugin, input, key);

        switch (c.expected)
        {
            case KeyCase::bandTurnedDown:
            {
                const auto in = viewOf (input, c.view);
                const auto out = viewOf (output, c.view);
                const auto change = [&] (double lowHz, double highHz) {
                    return bandEnergyDb (out, measuredFrom, lowHz, highHz) - bandEnergyDb (in, measuredFrom - latency, lowHz, highHz);
                };
                EXPECT_LT (change (keyHz - 20.0, keyHz + 20.0), -6.0) << c.name << ": where the key whistles";
                EXPECT_NEAR (change (500.0, 600.0), 0.0, 0.1) << c.name << ": elsewhere";
                break;
            }
            case KeyCase::asWithoutKey:
                EXPECT_TRUE (output.left == withoutKey.left && output.right == withoutKey.right) << c.name;
                break;
            case KeyCase::delayedInput:
                EXPECT_LE (worstFromDelayedInput (input, output), c.rounding) << c.name;
                break;
        }
    }
}

// A host that switches the key's bus off between two plays (the user unrouting the key): the
// same instance then plays as one that never had a key, and with the bus on again the key acts.
TEST_F (HostedChannels, AKeyBusSwitchedOffBetweenPlaysLeavesNothingBehind)
{
    const auto input = noise (0.05f, 3);
    const std::vector<std::vector<float>> key { viewOf (whistles(), View::left) };
    auto unkeyed = prepared ({ { "Depth", "100" }, { "Sidechain", "On" } });
    ASSERT_NE (unkeyed, nullptr);
    const auto withoutKey = play (*unkeyed, input);

    auto plugin = prepared ({ { "Depth", "100" }, { "Sidechain", "On" } }, 1);
    ASSERT_NE (plugin, nullptr);
    const auto keyed = play (*plugin, input, key);
    EXPECT_FALSE (keyed.left == withoutKey.left) << "the key turns the signal down";

    for (const int keyChannels : { 0, 1 })
    {
        plugin->releaseResources();
        ASSERT_TRUE (setLayout (*plugin, channelSetOf (2), channelSetOf (2), channelSetOf (keyChannels)));
        prepareAndSettle (*plugin, rate, blockSize);
        const auto output = keyChannels == 0 ? play (*plugin, input) : play (*plugin, input, key);
        const auto& expected = keyChannels == 0 ? withoutKey : keyed;
        EXPECT_TRUE (output.left == expected.left && output.right == expected.right) << "key bus of " << keyChannels;
    }
}

// Every combination of layouts a host may try on the three buses, as a validator sweeps them:
// taken exactly where the main bus is mono or stereo, the same in and out, and the key off, mono
// or stereo; and in each layout taken, the key is never heard (a silent signal with a loud key
// plays silence), the signal itself plays.
TEST_F (HostedChannels, EveryLayoutAHostMayTryIsTakenOnlyWhereItPlaysAndTheKeyIsNeverHeard)
{
    using Set = juce::AudioChannelSet;
    const Set mains[] = { Set::mono(), Set::stereo(), Set::createLCR(), Set::create5point1() };
    const Set keys[] = { Set::disabled(), Set::mono(), Set::stereo(), Set::quadraphonic(), Set::create5point1() };
    const auto takes = [] (const Set& in, const Set& out, const Set& key) {
        const bool main = in == out && (in == Set::mono() || in == Set::stereo());
        return main && (key.isDisabled() || key == Set::mono() || key == Set::stereo());
    };
    const auto loud = noise (0.9f, 7);
    const auto quiet = noise (0.1f, 8);
    for (const auto& in : mains)
        for (const auto& out : mains)
            for (const auto& key : keys)
            {
                const auto name = in.getDescription() + " to " + out.getDescription() + ", key " + key.getDescription();
                auto plugin = load (rate, blockSize);
                ASSERT_NE (plugin, nullptr);
                const bool taken = setLayout (*plugin, in, out, key);
                EXPECT_EQ (taken, takes (in, out, key)) << name;
                if (! taken)
                    continue;
                for (const auto* mode : { "Stereo", "Mid/Side" })
                {
                    setText (*plugin, "Depth", "100");
                    setText (*plugin, "Sidechain", "On");
                    setText (*plugin, "Channels", mode);
                    prepareAndSettle (*plugin, rate, blockSize);
                    std::vector<std::vector<float>> keyChannels;
                    keyChannels.reserve (static_cast<size_t> (key.size()));
                    for (int ch = 0; ch < key.size(); ++ch)
                        keyChannels.push_back (ch == 0 ? loud.left : loud.right);
                    const int mainChannels = in.size();
                    const Signal silence { std::vector<float> (length), std::vector<float> (mainChannels == 2 ? length : 0) };
                    EXPECT_EQ (worstFromDelayedInput (silence, play (*plugin, silence, keyChannels)), 0.0f) << name << ", " << mode;

                    const Signal signal { quiet.left, mainChannels == 2 ? quiet.right : std::vector<float> {} };
                    const auto played = play (*plugin, signal, keyChannels);
                    EXPECT_GT (*std::max_element (played.left.begin() + latency, played.left.end()), 0.05f) << name << ", " << mode;
                    plugin->releaseResources();
                }
            }
}

// The key's bus as a VST3 host sees it: an auxiliary input, off until the host switches it on.
// Hosts hand a bus they left off in different shapes (left out, its channels without buffers, no
// channels): each plays as JUCE's hosting plays it, bit for bit.
TEST_F (HostedChannels, TheKeyBusIsAnAuxiliaryInputOffByDefaultThatHostsMayHandInAnyShape)
{
    namespace Vst = Steinberg::Vst;
    {
        auto plugin = load (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        auto* component = componentOf (*plugin);
        ASSERT_NE (component, nullptr);
        ASSERT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 2);
        ASSERT_EQ (component->getBusCount (Vst::kAudio, Vst::kOutput), 1);
        Vst::BusInfo main {}, key {};
        ASSERT_EQ (component->getBusInfo (Vst::kAudio, Vst::kInput, 0, main), Steinberg::kResultTrue);
        ASSERT_EQ (component->getBusInfo (Vst::kAudio, Vst::kInput, 1, key), Steinberg::kResultTrue);
        EXPECT_EQ (main.busType, Vst::kMain);
        EXPECT_NE (main.flags & Vst::BusInfo::kDefaultActive, 0u);
        EXPECT_EQ (key.busType, Vst::kAux);
        EXPECT_EQ (key.flags & Vst::BusInfo::kDefaultActive, 0u);
        EXPECT_EQ (key.channelCount, 2);
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (key.name))),
                   "Sidechain");
    }

    const auto input = whistles();
    auto hosted = prepared ({});
    ASSERT_NE (hosted, nullptr);
    const auto reference = play (*hosted, input);

    enum class Shape
    {
        leftOut,
        channelsWithoutBuffers,
        noChannels
    };
    for (const auto shape : { Shape::leftOut, Shape::channelsWithoutBuffers, Shape::noChannels })
    {
        auto plugin = prepared ({});
        ASSERT_NE (plugin, nullptr);
        Steinberg::FUnknownPtr<Vst::IAudioProcessor> processor (componentOf (*plugin));
        ASSERT_TRUE (processor);

        std::vector<float> left (blockSize), right (blockSize);
        float* channels[] = { left.data(), right.data() };
        Vst::AudioBusBuffers buses[2] {}, output {};
        buses[0].numChannels = 2;
        buses[0].channelBuffers32 = channels;
        buses[1].numChannels = shape == Shape::channelsWithoutBuffers ? 2 : 0;
        output.numChannels = 2;
        output.channelBuffers32 = channels; // in place, as many hosts do
        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = shape == Shape::leftOut ? 1 : 2;
        data.inputs = buses;
        data.numOutputs = 1;
        data.outputs = &output;

        Signal out { std::vector<float> (length), std::vector<float> (length) };
        for (size_t pos = 0; pos + blockSize <= length; pos += blockSize)
        {
            std::copy_n (input.left.begin() + static_cast<long> (pos), blockSize, left.begin());
            std::copy_n (input.right.begin() + static_cast<long> (pos), blockSize, right.begin());
            ASSERT_EQ (processor->process (data), Steinberg::kResultTrue);
            std::copy_n (left.begin(), blockSize, out.left.begin() + static_cast<long> (pos));
            std::copy_n (right.begin(), blockSize, out.right.begin() + static_cast<long> (pos));
        }
        EXPECT_TRUE (out.left == reference.left && out.right == reference.right) << static_cast<int> (shape);
    }
}

// Changing the mode (or the key) while playing: the dry path carries on and the reductions move
// under the frames' windows, so no sample jumps further than the signal's own steps.
TEST_F (HostedChannels, ChangingTheModeOrTheKeyWhilePlayingMakesNoJump)
{
    const auto input = whistles();
    float ownStep = 0.0f;
    for (const auto* channel : { &input.left, &input.right })
        for (size_t i = 1; i < length; ++i)
            ownStep = std::max (ownStep, std::abs ((*channel)[i] - (*channel)[i - 1]));

    const char* modes[] = { "Mid/Side", "Mid", "Left", "Side", "Right", "Stereo", "Side", "Mid/Side", "Left", "Mid", "Stereo", "Right" };
    const std::vector<std::vector<float>> key { viewOf (input, View::side), viewOf (input, View::left) };
    // Delayed, and Live (no delay: its filters hold input history of their own).
    for (const auto* live : { "Off", "On" })
    {
        auto plugin = load (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        setText (*plugin, "Depth", "100");
        setText (*plugin, "Live", live);
        ASSERT_TRUE (setLayout (*plugin, channelSetOf (2), channelSetOf (2), channelSetOf (2)));
        plugin->prepareToPlay (rate, blockSize);
        size_t next = 0;
        const auto output = play (*plugin, input, key, [&] (size_t pos) {
            if (pos % (23 * blockSize) != 0 || pos == 0)
                return;
            setText (*plugin, "Channels", modes[next++ % std::size (modes)]);
            if (next % 3 == 0)
                setText (*plugin, "Sidechain", next % 2 == 0 ? "On" : "Off");
        });
        EXPECT_GE (next, std::size (modes));

        float largest = 0.0f;
        for (const auto* channel : { &output.left, &output.right })
            for (size_t i = latency + 1; i < length; ++i)
                largest = std::max (largest, std::abs ((*channel)[i] - (*channel)[i - 1]));
        // The steps of one channel left as it came are the input's own; a glide between two signals
        // within 1 of each other adds at most 0.002 per sample (as the bypass glide).
        EXPECT_LT (largest, ownStep + 0.002f) << "Live " << live << ": the input's own largest step is " << ownStep;
    }
}
} // namespace
