// Live through the built VST3 bundle: the latency the host is told, and when.
#include "DelayedDifference.h"
#include "HostedPlugin.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <random>
#include <vector>

namespace
{
/** The plug-in's component state with these settings (id, value in its units), the others at
    their defaults: the block a host hands back when it opens a session saved with them. */
void restoreComponentState (juce::AudioPluginInstance& plugin, const std::vector<std::pair<const char*, float>>& settings)
{
    juce::XmlElement parameters ("PARAMETERS");
    for (const auto& [id, value] : settings)
    {
        auto* child = parameters.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", value);
    }
    juce::MemoryBlock component;
    juce::AudioProcessor::copyXmlToBinary (parameters, component);
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostBlock;
    juce::AudioProcessor::copyXmlToBinary (state, hostBlock);
    plugin.setStateInformation (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));
}

void runMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Plays noise through the plug-in in host blocks, running the host's message loop between
    them as a host's other threads would, and keeps what went in and came out. */
struct Session
{
    Session (juce::AudioPluginInstance& p, int samplesPerBlock) : plugin (p), blockSize (samplesPerBlock) {}

    juce::AudioPluginInstance& plugin;
    const int blockSize;
    std::vector<float> input, output; // the left channel; the right one carries the same noise
    std::mt19937 rng { 11 };

    /** Plays `blocks` blocks; after each, the host's loop runs and then `afterBlock` is asked
        whether to go on. Returns the blocks played. */
    int play (int blocks, const std::function<bool()>& afterBlock = {})
    {
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = noise (rng);
                input.push_back (x);
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }
            plugin.processBlock (block, midi);
            output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
            juce::Thread::sleep (1);
            runMessages();
            if (afterBlock && ! afterBlock())
                return b + 1;
        }
        return blocks;
    }

    /** The largest difference between output and input delayed by `delay`, from sample `from`. */
    float worstDifference (size_t from, size_t delay) const { return worstDelayedDifference (output, input, from, delay); }
};

TEST_F (HostedPlugin, LiveIsASwitchTheHostCannotAutomate)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* live = parameterNamed (*plugin, "Live");
    ASSERT_NE (live, nullptr);
    EXPECT_FALSE (live->isAutomatable());
    EXPECT_EQ (live->getNumSteps(), 2);
    EXPECT_EQ (live->getText (live->getDefaultValue(), 64), "Off");
}

TEST_F (HostedPlugin, ASessionSavedWithLiveOpensWithNoLatencyAndDepthZeroIsTheInput)
{
    // As a host opens a session: the state first, then prepare, then the latency is read.
    for (const auto rate : { 48000.0, 96000.0 })
    {
        auto plugin = load (rate);
        ASSERT_NE (plugin, nullptr);
        restoreComponentState (*plugin, { { "live", 1.0f }, { "depth", 0.0f } });
        plugin->prepareToPlay (rate, 512);
        EXPECT_EQ (plugin->getLatencySamples(), 0) << rate;

        Session session { *plugin, 512 };
        int latencyReadBack = 0;
        session.play (static_cast<int> (rate / 512), [&] {
            latencyReadBack = std::max (latencyReadBack, plugin->getLatencySamples());
            return true;
        });
        EXPECT_EQ (latencyReadBack, 0) << rate << ": the host was told of a latency at some point";
        EXPECT_EQ (session.worstDifference (0, 0), 0.0f) << rate << ": not the input sample for sample";
        plugin->releaseResources();
    }
}

TEST_F (HostedPlugin, SwitchingLiveWhileAudioRunsTellsTheHostTheNewLatency)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, "Depth")->setValueNotifyingHost (0.0f);
    prepareAndSettle (*plugin, 48000.0, 512);
    ASSERT_EQ (plugin->getLatencySamples(), 2048);
    auto* live = parameterNamed (*plugin, "Live");
    ASSERT_NE (live, nullptr);

    Session session { *plugin, 512 };
    session.play (40);
    // The plug-in looks quickly for a while after it was prepared or a change was found, and
    // at its regular pace otherwise: the first switch comes once the audio has played a while.
    const auto quietFrom = juce::Time::getMillisecondCounter() + 730;
    session.play (2000, [&] { return juce::Time::getMillisecondCounter() < quietFrom; });
    EXPECT_LT (session.worstDifference (4096, 2048), 2e-6f) << "Standard: the input, 2048 samples late";

    struct Switch
    {
        float value;
        int latency;
    };
    for (const auto& to : { Switch { 1.0f, 0 }, Switch { 0.0f, 2048 }, Switch { 1.0f, 0 } })
    {
        live->setValueNotifyingHost (to.value);
        const auto switchedAt = session.output.size();
        const auto switchedMs = juce::Time::getMillisecondCounterHiRes();
        // The host hears of it while the audio goes on, with no stop and no new prepare; how long
        // that took is printed.
        const auto blocks = session.play (400, [&] { return plugin->getLatencySamples() != to.latency; });
        ASSERT_EQ (plugin->getLatencySamples(), to.latency) << "the host was not told within 400 blocks";
        std::cout << "latency " << to.latency << " told " << blocks << " block(s), "
                  << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - switchedMs) << " ms after the switch\n";

        // Once the switch has faded over, the output is the input as the new latency says.
        const auto settled = session.output.size() + 24000;
        session.play (static_cast<int> ((settled - session.output.size()) / 512) + 20);
        EXPECT_LT (session.worstDifference (settled, static_cast<size_t> (to.latency)), to.latency == 0 ? 1e-30f : 2e-6f)
            << "after switching to latency " << to.latency << " at sample " << switchedAt;
    }
    plugin->releaseResources();
}
} // namespace
