// The built LV2 bundle in the hosts that are not DAWs: parameters through control ports only,
// features and ports left out, options in other shapes, blocks longer than announced. Each way
// must sound as a DAW's does, crash nothing and allocate nothing on the audio thread; the ports
// and the patch properties must agree, and a session saved before the ports existed must restore.

#include "AllocationCounter.h"
#include "BuildPaths.h"
#include "Lv2PluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using namespace lv2_tests;
using BlockLength = HostShortcuts::BlockLengthOption;

// Noise with two steady tones over it, so the settings change what comes out.
std::vector<std::vector<float>> tonesInNoise (size_t length)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
    std::vector<std::vector<float>> signal (2, std::vector<float> (length));
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < length; ++i)
        {
            const auto t = static_cast<float> (i) / 48000.0f;
            signal[ch][i] = noise (rng) + 0.3f * std::sin (6.2831853f * 1480.0f * t) + 0.2f * std::sin (6.2831853f * 5200.0f * t);
        }
    return signal;
}

float largestDifference (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    float worst = 0.0f;
    for (size_t ch = 0; ch < a.size(); ++ch)
        for (size_t i = 0; i < a[ch].size(); ++i)
            worst = std::max (worst, std::abs (a[ch][i] - b[ch][i]));
    return worst;
}

struct ShortcutCase
{
    const char* host;
    HostShortcuts shortcuts;
    int announcedBlock;
    std::vector<int> blocks;
    bool throughPorts; // else patch:Set
};

TEST_F (Lv2Plugin, EachHostsShortcutsSoundAsADawAndAllocateNothingWhileRunning)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);
    const auto input = tonesInNoise (48000);
    constexpr float depth = 85.0f, sharpness = 20.0f;

    // The reference: a DAW's features and ports, the values as patch:Set.
    Lv2Instance reference (*world, p, 48000.0, 512);
    ASSERT_TRUE (reference.isValid());
    reference.setParameter (parameterUri ("depth"), depth);
    reference.setParameter (parameterUri ("sharpness"), sharpness);
    const auto expected = runInBlocks (reference, input, { 512 });
    ASSERT_GT (largestDifference (expected, std::vector<std::vector<float>> (2, std::vector<float> (input[0].size()))), 0.1f);

    const HostShortcuts daw;
    const HostShortcuts audacity { BlockLength::int8, true, true, true };
    const HostShortcuts longOption { BlockLength::long8, true, true, true };
    const HostShortcuts noBlockLength { BlockLength::none, true, true, true };
    const HostShortcuts noOptions { BlockLength::noOptionsFeature, true, true, true };
    const HostShortcuts pipewire { BlockLength::int4, true, false, true };
    const HostShortcuts noFeatures { BlockLength::noOptionsFeature, false, false, true }; // lv2apply, ecasound
    const HostShortcuts noControlPorts { BlockLength::int4, true, true, false };

    const ShortcutCase cases[] = {
        { "a DAW, values through the ports", daw, 512, { 512 }, true },
        { "8-byte atom:Int block lengths (Audacity)", audacity, 1024, { 1024, 1000, 7 }, true },
        { "atom:Long block lengths", longOption, 300, { 300, 1, 299 }, true },
        { "options without block lengths", noBlockLength, 0, { 4096, 8192 }, true },
        { "no options feature, blocks beyond the assumed 8192", noOptions, 0, { 10000, 8192, 16385 }, true },
        { "blocks longer than announced", daw, 256, { 1000, 256, 4097 }, false },
        { "atom ports unconnected (PipeWire's filter-chain)", pipewire, 1024, { 1024 }, true },
        { "no features, atom ports unconnected (lv2apply, ecasound)", noFeatures, 0, { 1024, 333 }, true },
        { "optional control ports unconnected, values as patch:Set", noControlPorts, 512, { 512, 100 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.host);
        Lv2Instance instance (*world, p, 48000.0, c.announcedBlock, c.shortcuts);
        ASSERT_TRUE (instance.isValid());
        if (c.throughPorts)
        {
            ASSERT_TRUE (instance.setControl ("depth", depth));
            ASSERT_TRUE (instance.setControl ("sharpness", sharpness));
        }
        else
        {
            instance.setParameter (parameterUri ("depth"), depth);
            instance.setParameter (parameterUri ("sharpness"), sharpness);
        }

        std::vector<std::vector<float>> output (2, std::vector<float> (input[0].size()));
        std::int64_t allocations = 0;
        size_t which = 0;
        for (size_t pos = 0; pos < input[0].size();)
        {
            const auto n = std::min (static_cast<size_t> (c.blocks[which++ % c.blocks.size()]), input[0].size() - pos);
            const float* in[] = { input[0].data() + pos, input[1].data() + pos };
            float* out[] = { output[0].data() + pos, output[1].data() + pos };
            instance.prepareRun (in, static_cast<int> (n));
            {
                const allocation_counter::Scope counting;
                instance.runPlugin (static_cast<int> (n));
                allocations += counting.allocations();
            }
            instance.finishRun (out, static_cast<int> (n));
            pos += n;
        }

        EXPECT_EQ (largestDifference (output, expected), 0.0f) << "bit for bit as the DAW's";
        if (allocation_counter::isAvailable())
        {
            EXPECT_EQ (allocations, 0);
        }
        if (c.shortcuts.connectControlPorts)
        {
            EXPECT_EQ (instance.latency(), 2048.0f);
        }
    }
}

// A value set through a port is what the patch properties report, and a value set as patch:Set
// stays while the port keeps what it held.
TEST_F (Lv2Plugin, ControlPortsAndPatchPropertiesAgree)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);
    Lv2Instance instance (*world, p, 48000.0, 256);
    ASSERT_TRUE (instance.isValid());

    ASSERT_TRUE (instance.setControl ("release", 700.0f));
    ASSERT_TRUE (instance.setControl ("delta", 1.0f));
    auto reported = valuesReportedOverFourBlocks (instance);
    EXPECT_EQ (reported[parameterUri ("release")], 700.0f);
    EXPECT_EQ (reported[parameterUri ("delta")], 1.0f);
    EXPECT_EQ (reported.count (parameterUri ("depth")), 0u) << "a port left at its default changes nothing";

    // Out of range, or not a number: clamped to the range, or ignored.
    ASSERT_TRUE (instance.setControl ("trim", 1000.0f));
    ASSERT_TRUE (instance.setControl ("mix", std::nanf ("")));
    reported = valuesReportedOverFourBlocks (instance);
    EXPECT_EQ (reported[parameterUri ("trim")], 12.0f);
    EXPECT_EQ (reported.count (parameterUri ("mix")), 0u);

    // patch:Set over a port that holds another value: the port does not take it back.
    instance.setParameter (parameterUri ("release"), 90.0f);
    valuesReportedOverFourBlocks (instance);
    SavedState state;
    ASSERT_TRUE (instance.saveState (state));
    Lv2Instance fresh (*world, p, 48000.0, 256);
    ASSERT_TRUE (fresh.restoreState (state));
    reported = valuesReportedOverFourBlocks (fresh);
    EXPECT_EQ (reported[parameterUri ("release")], 90.0f);
    EXPECT_EQ (reported[parameterUri ("delta")], 1.0f);
    EXPECT_EQ (reported[parameterUri ("trim")], 12.0f);

    // The port moved again is a new value from the host.
    ASSERT_TRUE (instance.setControl ("release", 1200.0f));
    reported = valuesReportedOverFourBlocks (instance);
    EXPECT_EQ (reported[parameterUri ("release")], 1200.0f);
}

// A host restoring a session sets the ports it saved and the state; when they disagree (the
// window moved a control the host's port did not follow), the state wins, and the ports count
// from there.
TEST_F (Lv2Plugin, ARestoredStateWinsOverWhatThePortsHold)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);
    SavedState state;
    {
        Lv2Instance saved (*world, p, 48000.0, 256);
        ASSERT_TRUE (saved.isValid());
        ASSERT_TRUE (saved.setControl ("depth", 60.0f));
        valuesReportedOverFourBlocks (saved);
        saved.setParameter (parameterUri ("depth"), 80.0f); // as the window sends it
        valuesReportedOverFourBlocks (saved);
        ASSERT_TRUE (saved.saveState (state));
    }

    for (const bool portsFirst : { true, false })
    {
        SCOPED_TRACE (portsFirst ? "ports set before the state" : "ports set after the state");
        Lv2Instance restored (*world, p, 48000.0, 256);
        ASSERT_TRUE (restored.isValid());
        if (portsFirst)
        {
            ASSERT_TRUE (restored.setControl ("depth", 60.0f));
        }
        ASSERT_TRUE (restored.restoreState (state));
        if (! portsFirst)
        {
            ASSERT_TRUE (restored.setControl ("depth", 60.0f));
        }
        auto reported = valuesReportedOverFourBlocks (restored);
        EXPECT_EQ (reported[parameterUri ("depth")], 80.0f);

        // The port moved after that is the host's new value.
        ASSERT_TRUE (restored.setControl ("depth", 25.0f));
        reported = valuesReportedOverFourBlocks (restored);
        EXPECT_EQ (reported[parameterUri ("depth")], 25.0f);
    }
}

// A session jalv or Ardour saved with the bundle as it was before it had control ports: its
// state and its port values restored as jalv restores them, the new ports at their defaults.
TEST_F (Lv2Plugin, ASessionSavedBeforeTheControlPortsRestoresEveryValue)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);
    const std::string file = std::string (buildPaths::lv2Fixtures) + "/session-before-control-ports/state.ttl";
    LilvState* state = lilv_state_new_from_file (world->world, &world->urids.mapFeature, nullptr, file.c_str());
    ASSERT_NE (state, nullptr) << file;

    Lv2Instance instance (*world, p, 48000.0, 256);
    ASSERT_TRUE (instance.isValid());
    instance.restoreState (state);
    lilv_state_free (state);

    const std::map<std::string, float> saved { { "depth", 73.0f }, { "sharpness", 10.0f }, { "sensitivity", 90.0f },
                                               { "attack", 42.0f }, { "release", 600.0f }, { "lowFocus", 250.0f },
                                               { "highFocus", 8000.0f }, { "link", 30.0f }, { "mix", 55.0f },
                                               { "trim", -6.0f }, { "delta", 1.0f }, { "bypass", 1.0f } };
    const auto reported = valuesReportedOverFourBlocks (instance);
    for (const auto& [id, value] : saved)
    {
        const auto it = reported.find (parameterUri (id.c_str()));
        ASSERT_NE (it, reported.end()) << id << " was not restored";
        EXPECT_NEAR (it->second, value, std::abs (value) * 1e-4f + 1e-4f) << id;
    }
    // What the session could not know stays at its default: Stereo, and no key.
    for (const auto* id : { "channels", "sidechain" })
    {
        const auto it = reported.find (parameterUri (id));
        EXPECT_TRUE (it == reported.end() || it->second == 0.0f) << id;
    }

    // And it stays so: the ports the session did not know keep their defaults and undo nothing.
    SavedState again;
    ASSERT_TRUE (instance.saveState (again));
    Lv2Instance fresh (*world, p, 48000.0, 256);
    ASSERT_TRUE (fresh.restoreState (again));
    const auto kept = valuesReportedOverFourBlocks (fresh);
    for (const auto& [id, value] : saved)
        EXPECT_NEAR (kept.at (parameterUri (id.c_str())), value, std::abs (value) * 1e-4f + 1e-4f) << id;
}
} // namespace
