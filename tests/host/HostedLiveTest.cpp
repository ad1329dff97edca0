#include "HostedPlugin.h"
#include "Whistle.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
/** Prepares with the settings already made, then runs the host's message loop until the
    plug-in has reported the latency it works at (a host is told from the message thread). */
int prepareAndReadLatency (juce::AudioPluginInstance& plugin, int blockSize, int expected)
{
    plugin.prepareToPlay (48000.0, blockSize);
    const auto deadline = juce::Time::getMillisecondCounter() + 3000;
    while (plugin.getLatencySamples() != expected && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (2);
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }
    return plugin.getLatencySamples();
}

/** Runs a stereo signal through in blocks, calling before (position) ahead of each block. */
whistle::Stereo runStereo (juce::AudioPluginInstance& plugin, whistle::Stereo signal, int blockSize,
                           const std::function<void (int)>& before = {})
{
    juce::MidiBuffer midi;
    const int total = static_cast<int> (signal.left.size());
    for (int pos = 0; pos < total; pos += blockSize)
    {
        const int n = std::min (blockSize, total - pos);
        if (before)
            before (pos);
        float* channels[] = { signal.left.data() + pos, signal.right.data() + pos };
        juce::AudioBuffer<float> block (channels, 2, n);
        plugin.processBlock (block, midi);
    }
    return signal;
}

TEST_F (HostedPlugin, LiveAtDepthZeroOrBypassedIsTheInputSampleForSampleWithNoLatency)
{
    struct Case
    {
        const char* name;
        int channels, blockSize;
        std::function<void (juce::AudioPluginInstance&)> set;
    };
    const auto depthZero = [] (juce::AudioPluginInstance& p) { parameterNamed (p, "Depth")->setValueNotifyingHost (0.0f); };
    const auto bypassed = [] (juce::AudioPluginInstance& p) { parameterNamed (p, "Bypass")->setValueNotifyingHost (1.0f); };
    const auto hostBypassed = [] (juce::AudioPluginInstance& p) { p.getBypassParameter()->setValueNotifyingHost (1.0f); };
    const Case cases[] = {
        { "Depth 0, stereo", 2, 512, depthZero },
        { "Depth 0, mono", 1, 333, depthZero },
        { "Bypass", 2, 512, bypassed },
        { "host bypass", 2, 480, hostBypassed },
    };
    for (const auto& c : cases)
    {
        auto plugin = load (48000.0, c.blockSize);
        ASSERT_NE (plugin, nullptr);
        const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        ASSERT_TRUE (setLayout (*plugin, set, set));
        parameterNamed (*plugin, "Live")->setValueNotifyingHost (1.0f);
        c.set (*plugin);
        EXPECT_EQ (prepareAndReadLatency (*plugin, c.blockSize, 0), 0) << c.name;

        std::mt19937 rng (9);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        juce::AudioBuffer<float> input (c.channels, 48000);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (ch, i, dist (rng) + 0.4f * std::sin (0.13f * static_cast<float> (i)));
        auto output = input;
        juce::MidiBuffer midi;
        for (int pos = 0; pos < output.getNumSamples(); pos += c.blockSize)
        {
            const int n = std::min (c.blockSize, output.getNumSamples() - pos);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), c.channels, pos, n);
            plugin->processBlock (block, midi);
        }
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << c.name << ", sample " << i;
        plugin->releaseResources();
    }
}

TEST_F (HostedPlugin, LiveTakesFromASteadyWhistleWhatTheDelayedModeDoesAndLeavesTheRest)
{
    // A sine 30 dB above pink noise, at the default settings: after 300 ms, what Live removes at
    // the whistle is within 1.5 dB of what the delayed mode removes, and more than a third of
    // an octave from it the long-term spectrum is the input's to within 0.5 dB.
    const int total = 48000 + 24000;
    const size_t from = 14400, length = 48000; // 300 ms in, one second
    for (const double hz : { 200.0, 1000.0, 3000.0, 8000.0, 16000.0 })
    {
        const auto input = whistle::signal (hz, total);
        std::array<whistle::Removed, 2> removed {};
        for (const bool live : { false, true })
        {
            auto plugin = load();
            ASSERT_NE (plugin, nullptr);
            parameterNamed (*plugin, "Live")->setValueNotifyingHost (live ? 1.0f : 0.0f);
            const int latency = prepareAndReadLatency (*plugin, 512, live ? 0 : 2048);
            ASSERT_EQ (latency, live ? 0 : 2048);
            const auto output = runStereo (*plugin, input, 512);
            removed[live ? 1 : 0] = whistle::removed (input.left, output.left, latency, hz, from, length);
            plugin->releaseResources();
        }
        const auto& [delayed, live] = removed;
        EXPECT_GT (delayed.atWhistleDb, 3.0) << hz << " Hz: the whistle is found";
        EXPECT_NEAR (live.atWhistleDb, delayed.atWhistleDb, 1.5) << hz << " Hz";
        EXPECT_LT (live.worstElsewhereDb, 0.5) << hz << " Hz";
    }
}

TEST_F (HostedPlugin, LiveSwitchedAndSettingsMovedWhilePlayingNeverStepMoreThanTheInput)
{
    // A whistle that starts a quarter second in: the reduction attacks as fast as it can, depth
    // and focus move before every 64-sample block, and Live goes on at one second and off at two.
    // No step from one sample to the next is larger than the input's own largest.
    const int total = 48000 * 3;
    auto input = whistle::signal (1000.0, total);
    const auto noise = whistle::pinkNoise (12000, 1, 0.05f), noiseRight = whistle::pinkNoise (12000, 2, 0.05f);
    std::copy (noise.begin(), noise.end(), input.left.begin()); // the sine crosses zero at 12000
    std::copy (noiseRight.begin(), noiseRight.end(), input.right.begin());

    auto plugin = load (48000.0, 64);
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, "Attack")->setValueNotifyingHost (0.0f);
    prepareAndReadLatency (*plugin, 64, 2048);
    auto* depth = parameterNamed (*plugin, "Depth");
    auto* lowFocus = parameterNamed (*plugin, "Low Focus");
    auto* live = parameterNamed (*plugin, "Live");
    const auto output = runStereo (*plugin, input, 64, [&] (int pos) {
        depth->setValueNotifyingHost (0.5f + 0.5f * static_cast<float> (std::sin (pos * 1e-4)));
        lowFocus->setValueNotifyingHost (0.3f + 0.2f * static_cast<float> (std::sin (pos * 7e-5)));
        live->setValueNotifyingHost (pos >= 48000 && pos < 96000 ? 1.0f : 0.0f);
    });
    const auto largestStep = [] (const std::vector<float>& x) {
        float largest = 0.0f;
        for (size_t t = 1; t < x.size(); ++t)
            largest = std::max (largest, std::abs (x[t] - x[t - 1]));
        return largest;
    };
    EXPECT_LE (largestStep (output.left), largestStep (input.left));
    EXPECT_LE (largestStep (output.right), largestStep (input.right));
    for (const size_t at : { 48000u, 96000u })
    {
        float quietest = 1.0f;
        for (size_t t = at; t < at + 2400; ++t)
            quietest = std::min (quietest, std::abs (output.left[t]));
        EXPECT_EQ (quietest, 0.0f) << "silent for the change at sample " << at;
    }
    plugin->releaseResources();
}
} // namespace
