#include "BusLayoutCases.h"
#include "ProcessorFixture.h"

#include <cmath>

namespace
{
struct LatencyAnnouncements final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++count;
    }
    int count = 0;
};

TEST_F (ProcessorFixture, IdentityAndPrograms)
{
    EXPECT_EQ (processor.getName(), JucePlugin_Name);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    // The window comes from whoever makes the processor: the plug-in's entry point gives it one.
    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);
    OstrellVelmoProcessor withWindow ([] (OstrellVelmoProcessor&) -> juce::AudioProcessorEditor* { return nullptr; });
    EXPECT_TRUE (withWindow.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST_F (ProcessorFixture, FirstSnapshotHoldsTheDefaults)
{
    const auto s = processor.readSettings();
    EXPECT_EQ (s.depth, 50.0f);
    EXPECT_EQ (s.sharpness, 50.0f);
    EXPECT_EQ (s.sensitivity, 50.0f);
    EXPECT_EQ (s.attackMs, 10.0f);
    EXPECT_EQ (s.releaseMs, 150.0f);
    EXPECT_EQ (s.lowFocusHz, 80.0f);
    EXPECT_EQ (s.highFocusHz, 16000.0f);
    EXPECT_EQ (s.link, 100.0f);
    EXPECT_EQ (s.mix, 100.0f);
    EXPECT_EQ (s.trimDb, 0.0f);
    EXPECT_FALSE (s.delta);
    EXPECT_FALSE (s.bypass);
}

TEST_F (ProcessorFixture, SnapshotCarriesRawValuesAndSwitchesOnlyAboveHalf)
{
    set (ParamIDs::attack, 10.3f);
    set (ParamIDs::trim, -0.1f);
    set (ParamIDs::lowFocus, 2000.0f);
    set (ParamIDs::highFocus, 2000.0f);
    auto s = processor.readSettings();
    EXPECT_FLOAT_EQ (s.attackMs, 10.3f);
    EXPECT_NEAR (s.trimDb, -0.1f, 1e-5f);
    EXPECT_EQ (s.lowFocusHz, 2000.0f);
    EXPECT_EQ (s.highFocusHz, 2000.0f);

    struct Case
    {
        float raw;
        bool on;
    };
    for (const auto& c : { Case { 0.0f, false }, Case { 0.5f, false }, Case { 0.5000001f, true }, Case { 1.0f, true } })
    {
        processor.parameterTree.getRawParameterValue (ParamIDs::delta)->store (c.raw);
        processor.parameterTree.getRawParameterValue (ParamIDs::bypass)->store (c.raw);
        s = processor.readSettings();
        EXPECT_EQ (s.delta, c.on) << c.raw;
        EXPECT_EQ (s.bypass, c.on) << c.raw;
    }
}

TEST_F (ProcessorFixture, BusLayouts)
{
    auto cases = busLayoutCases();
    cases.push_back ({ "disabled input", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false });
    for (const auto& c : cases)
    {
        EXPECT_EQ (processor.checkBusesLayoutSupported (busesLayout (c.in, c.out, c.key)), c.accepted) << c.name;
    }
}

// The window's KEY light: a key arrives only with Sidechain on and the key's bus enabled and
// fed; the host's bypass changes nothing of that.
TEST_F (ProcessorFixture, AKeyArrivesOnlyWithSidechainOnAndItsBusEnabled)
{
    struct Case
    {
        const char* name;
        int keyChannels;
        bool sidechain;
        bool arriving;
    };
    const Case cases[] = {
        { "stereo key, Sidechain on", 2, true, true },
        { "mono key, Sidechain on", 1, true, true },
        { "stereo key, Sidechain off", 2, false, false },
        { "key bus off, Sidechain on", 0, true, false },
        { "key bus off again, Sidechain on", 0, true, false },
    };
    juce::MidiBuffer midi;
    for (const auto& c : cases)
    {
        const auto stereo = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (processor.setBusesLayout (busesLayout (stereo, stereo, channelSetOf (c.keyChannels)))) << c.name;
        processor.prepareToPlay (48000.0, 256);
        set (ParamIDs::sidechain, c.sidechain ? 1.0f : 0.0f);
        juce::AudioBuffer<float> buffer (2 + c.keyChannels, 256);
        buffer.clear();
        for (const bool hostBypassed : { false, true })
        {
            if (hostBypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            EXPECT_EQ (processor.isKeyArriving(), c.arriving) << c.name << (hostBypassed ? ", host bypass" : "");
        }
    }
}

TEST_F (ProcessorFixture, LatencyIsAnnouncedOnlyWhenItChanges)
{
    LatencyAnnouncements listener;
    processor.addListener (&listener);
    EXPECT_EQ (processor.getLatencySamples(), 0) << "nothing reported before the first prepare";
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 2048.0 / 48000.0);

    prepare (48000.0);
    EXPECT_EQ (processor.getLatencySamples(), 2048);
    EXPECT_EQ (listener.count, 1);
    EXPECT_NEAR (processor.getTailLengthSeconds() * 1000.0, 42.667, 1e-3);

    prepare (48000.0);
    EXPECT_EQ (listener.count, 1) << "same rate, same latency: the host is not told again";

    prepare (96000.0);
    EXPECT_EQ (processor.getLatencySamples(), 4096);
    EXPECT_EQ (listener.count, 2);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 4096.0 / 96000.0);
    processor.removeListener (&listener);
}

/** Output at a known peak: depth 0 and bypass make the output the delayed input, exactly. */
struct OutputLevel : ProcessorFixture
{
    /** Every block carries the same two impulses, so every output block holds the delayed ones
        wherever the latency puts them. */
    float levelForPeak (float leftPeak, float rightPeak, int channels = 2, int blockSize = 512, int leftAt = 100,
                        int rightAt = 300)
    {
        set (ParamIDs::depth, 0.0f);
        set (ParamIDs::bypass, 1.0f);
        prepare (48000.0, blockSize, channels);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        const int blocks = 2 * 2048 / blockSize + 2;
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                buffer.setSample (0, i, i == leftAt ? leftPeak : 0.0f);
                if (channels > 1)
                    buffer.setSample (1, i, i == rightAt ? rightPeak : 0.0f);
            }
            processor.processBlock (buffer, midi);
        }
        return processor.outputLevelDb.load();
    }
};

TEST_F (OutputLevel, PublishesThePeakInDecibels)
{
    struct Case
    {
        float left, right, db;
    };
    const Case cases[] = { { 0.0f, 0.0f, -100.0f }, { 1.0f, 0.25f, 0.0f }, { 0.25f, -1.0f, 0.0f }, { 0.5f, 0.0f, -6.0206f }, { 1e-6f, 0.0f, -100.0f }, { 2.0f, 0.0f, 6.0206f } };
    for (const auto& c : cases)
        EXPECT_NEAR (levelForPeak (c.left, c.right), c.db, 1e-3f) << c.left << " / " << c.right;
}

TEST_F (OutputLevel, FindsThePeakAtEveryPlaceInBlocksOfOddAndSmallSizes)
{
    // Host blocks of any length: the peak may sit in the lanes of the scan or in its tail.
    for (const int blockSize : { 1, 3, 8, 13, 32 })
        for (int at = 0; at < blockSize; ++at)
        {
            const int other = (at + 1) % blockSize;
            EXPECT_NEAR (levelForPeak (0.5f, -0.25f, 2, blockSize, at, other), -6.0206f, 1e-3f)
                << "block " << blockSize << ", left peak at input sample " << at;
            EXPECT_NEAR (levelForPeak (0.125f, -0.5f, 2, blockSize, other, at), -6.0206f, 1e-3f)
                << "block " << blockSize << ", right peak at input sample " << at;
        }
}

TEST_F (OutputLevel, MonoMeasuresItsOneChannel)
{
    EXPECT_NEAR (levelForPeak (0.5f, 0.0f, 1), -6.0206f, 1e-3f);
}

TEST_F (OutputLevel, EmptyBlocksChangeNothing)
{
    const float level = levelForPeak (0.5f, 0.0f);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 512);
    processor.processBlock (noSamples, midi);
    processor.processBlock (noChannels, midi);
    EXPECT_EQ (processor.outputLevelDb.load(), level);
}
} // namespace
