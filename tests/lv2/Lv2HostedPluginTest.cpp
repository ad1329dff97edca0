// The built LV2 bundle, loaded the way Linux hosts load it: through lilv, found on LV2_PATH by its
// URI, with parameters set as patch:Set messages on its control port.

#include "settings/FactoryPresets.h"
#include "settings/ParameterTable.h"
#include "Lv2PluginFixture.h"

#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
using namespace lv2_tests;

TEST_F (Lv2Plugin, DescribesItselfToTheHost)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);

    LilvNode* name = lilv_plugin_get_name (p);
    ASSERT_NE (name, nullptr);
    EXPECT_STREQ (lilv_node_as_string (name), VELMO_PLUGIN_NAME);
    lilv_node_free (name);

    LilvNode* author = lilv_plugin_get_author_name (p);
    ASSERT_NE (author, nullptr);
    EXPECT_STREQ (lilv_node_as_string (author), VELMO_COMPANY_NAME);
    lilv_node_free (author);

    // The maker has no address: none is given, rather than one that resolves to a file of the bundle.
    LilvNode* email = lilv_plugin_get_author_email (p);
    EXPECT_EQ (email, nullptr) << lilv_node_as_string (email);
    lilv_node_free (email);

    // Hosts that sort plug-ins by class find it among the spectral effects.
    LilvNode* type = lilv_new_uri (world->world, LILV_NS_RDF "type");
    LilvNode* spectral = lilv_new_uri (world->world, LV2_CORE__SpectralPlugin);
    EXPECT_TRUE (lilv_world_ask (world->world, lilv_plugin_get_uri (p), type, spectral));
    lilv_node_free (spectral);
    lilv_node_free (type);

    // Ports are only ever appended, so a session that knows them by index finds each where it was.
    EXPECT_EQ (lilv_plugin_get_num_ports (p), 9u + numParameters + 2u)
        << "stereo in and out, control in and out, latency, free-wheeling, enabled, one port per parameter, then the sidechain's two";
    const auto node = [w = world->world] (const char* uri) { return std::unique_ptr<LilvNode, void (*) (LilvNode*)> (lilv_new_uri (w, uri), lilv_node_free); };
    const auto audio = node (LV2_CORE__AudioPort), input = node (LV2_CORE__InputPort), optional = node (LV2_CORE__connectionOptional),
               sideChain = node (LV2_CORE_PREFIX "isSideChain");
    for (uint32_t index = 0; index < lilv_plugin_get_num_ports (p); ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (p, index);
        const bool isKey = index >= 9u + numParameters;
        EXPECT_EQ (lilv_port_has_property (p, port, sideChain.get()), isKey) << index;
        if (! isKey)
            continue;
        EXPECT_TRUE (lilv_port_is_a (p, port, audio.get()) && lilv_port_is_a (p, port, input.get())) << index;
        EXPECT_TRUE (lilv_port_has_property (p, port, optional.get())) << index << ": a host may leave the key unrouted";
        EXPECT_EQ (std::string (lilv_node_as_string (lilv_port_get_symbol (p, port))), "audio_in_" + std::to_string (index - 6u - numParameters));
    }
}

// The sidechain ports feed the key: routed, with Sidechain on, the detector follows the key and
// the signal loses energy where the key whistles; left unconnected (a host with nothing routed
// there), Sidechain on plays exactly as off; routed to one port, it is a mono key.
TEST_F (Lv2Plugin, ARoutedKeyDrivesTheReductionAndAnUnroutedOneIsNoKey)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);
    constexpr size_t length = 48000 * 2, block = 512;
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> sample (-0.1f, 0.1f);
    std::vector<std::vector<float>> signal (2, std::vector<float> (length)), key (2, std::vector<float> (length));
    for (size_t i = 0; i < length; ++i)
    {
        signal[0][i] = signal[1][i] = sample (rng);
        key[0][i] = key[1][i] = 0.4f * std::sin (2.0f * 3.14159265f * 3000.0f * static_cast<float> (i) / 48000.0f) + 0.05f * sample (rng);
    }
    // routed: how many of the two sidechain ports the key reaches (the first, or both).
    const auto render = [&] (bool sidechain, int routed, float link = 100.0f) {
        Lv2Instance instance (*world, p, 48000.0, static_cast<int> (block));
        EXPECT_EQ (instance.numKeyChannels(), 2u);
        instance.setControl ("depth", 100.0f);
        instance.setControl ("link", link);
        instance.setControl ("sidechain", sidechain ? 1.0f : 0.0f);
        std::vector<std::vector<float>> out (2, std::vector<float> (length));
        for (size_t pos = 0; pos < length; pos += block)
        {
            const float* in[] = { signal[0].data() + pos, signal[1].data() + pos };
            const float* k[] = { key[0].data() + pos, routed > 1 ? key[1].data() + pos : nullptr };
            float* o[] = { out[0].data() + pos, out[1].data() + pos };
            instance.run (in, o, static_cast<int> (std::min (block, length - pos)), routed > 0 ? k : nullptr);
        }
        return out;
    };
    // The level within 40 Hz of hz over the second second, the output taken 2048 samples late.
    const auto levelDb = [] (const std::vector<float>& x, size_t offset, double hz) {
        double power = 0.0;
        for (double f = hz - 40.0; f <= hz + 40.0; f += 1.0)
        {
            double re = 0.0, im = 0.0;
            for (size_t i = 0; i < 48000; ++i)
            {
                const auto phase = 2.0 * 3.14159265358979 * f * static_cast<double> (i) / 48000.0;
                re += x[offset + i] * std::cos (phase);
                im -= x[offset + i] * std::sin (phase);
            }
            power += re * re + im * im;
        }
        return 10.0 * std::log10 (power + 1e-30);
    };
    const auto keyed = render (true, 2), unrouted = render (true, 0), off = render (false, 2);
    const auto inputAt3k = levelDb (signal[0], 48000 - 2048, 3000.0);
    EXPECT_GT (inputAt3k - levelDb (keyed[0], 48000, 3000.0), 6.0) << "the signal loses energy where the key whistles";
    EXPECT_LT (std::abs (inputAt3k - levelDb (off[0], 48000, 3000.0)), 1.0) << "Sidechain off: the key changes nothing";
    EXPECT_EQ (unrouted, off) << "unrouted sidechain ports are no key";
    // A key on the first port alone is a mono key: it serves the right channel too, each
    // channel on its own (Stereo Link 0), as the same key on both ports does.
    EXPECT_EQ (render (true, 1, 0.0f), render (true, 2, 0.0f));
}

// A host that drives only control ports sees every parameter as one, in the table's order, as
// velmo-render's options describe it.
TEST_F (Lv2Plugin, EachParameterIsAControlInputPortWithItsRangeAndKind)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);
    auto* w = world->world;
    const auto node = [w] (const char* uri) { return std::unique_ptr<LilvNode, void (*) (LilvNode*)> (lilv_new_uri (w, uri), lilv_node_free); };
    const auto control = node (LV2_CORE__ControlPort), input = node (LV2_CORE__InputPort), optional = node (LV2_CORE__connectionOptional),
               integer = node (LV2_CORE__integer), toggled = node (LV2_CORE__toggled), unitPredicate = node (LV2_UNITS__unit);
    const std::map<std::string, std::string> units { { "%", LV2_UNITS__pc }, { "ms", LV2_UNITS__ms }, { "Hz", LV2_UNITS__hz }, { "dB", LV2_UNITS__db } };

    for (size_t i = 0; i < numParameters; ++i)
    {
        const auto& parameter = parameterTable[i];
        const LilvPort* port = lilv_plugin_get_port_by_index (p, static_cast<uint32_t> (9 + i));
        ASSERT_NE (port, nullptr) << parameter.id;
        EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (p, port)), parameter.id);
        LilvNode* name = lilv_port_get_name (p, port);
        EXPECT_STREQ (lilv_node_as_string (name), parameter.name);
        lilv_node_free (name);
        EXPECT_TRUE (lilv_port_is_a (p, port, control.get()) && lilv_port_is_a (p, port, input.get())) << parameter.id;
        EXPECT_TRUE (lilv_port_has_property (p, port, optional.get())) << parameter.id;

        LilvNode *byDefault = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (p, port, &byDefault, &minimum, &maximum);
        ASSERT_TRUE (byDefault != nullptr && minimum != nullptr && maximum != nullptr) << parameter.id;
        EXPECT_EQ (lilv_node_as_float (byDefault), parameter.byDefault) << parameter.id;
        EXPECT_EQ (lilv_node_as_float (minimum), parameter.minimum) << parameter.id;
        EXPECT_EQ (lilv_node_as_float (maximum), parameter.maximum) << parameter.id;
        lilv_node_free (byDefault);
        lilv_node_free (minimum);
        lilv_node_free (maximum);

        // A switch is a toggle with its two labels, a choice lists its names; a range in whole
        // steps holds whole numbers.
        EXPECT_EQ (lilv_port_has_property (p, port, toggled.get()), parameter.isSwitch) << parameter.id;
        EXPECT_EQ (lilv_port_has_property (p, port, integer.get()), ! parameter.isSwitch && parameter.step == 1.0f) << parameter.id;
        LilvScalePoints* points = lilv_port_get_scale_points (p, port);
        const auto names = parameter.isSwitch ? 2u : parameter.isChoice() ? static_cast<unsigned> (parameter.maximum) + 1u : 0u;
        EXPECT_EQ (points != nullptr ? lilv_scale_points_size (points) : 0u, names) << parameter.id;
        lilv_scale_points_free (points);

        LilvNodes* unit = lilv_port_get_value (p, port, unitPredicate.get());
        const auto expected = units.find (parameter.unit);
        if (expected == units.end())
            EXPECT_EQ (unit, nullptr) << parameter.id;
        else
        {
            ASSERT_NE (unit, nullptr) << parameter.id;
            EXPECT_STREQ (lilv_node_as_uri (lilv_nodes_get_first (unit)), expected->second.c_str()) << parameter.id;
        }
        lilv_nodes_free (unit);
    }
}

TEST_F (Lv2Plugin, DepthZeroIsAPureDelayOfTheReportedLatencyAt48And96Khz)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);

    for (const auto& [sampleRate, expectedLatency] : { std::pair { 48000.0, 2048.0f }, std::pair { 96000.0, 4096.0f } })
    {
        Lv2Instance instance (*world, p, sampleRate, 4096);
        ASSERT_TRUE (instance.isValid());
        instance.setParameter (parameterUri ("depth"), 0.0f);

        const auto length = static_cast<size_t> (sampleRate * 1.5);
        std::mt19937 rng (11);
        std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
        std::vector<std::vector<float>> input (2, std::vector<float> (length));
        for (auto& channel : input)
            for (auto& x : channel)
                x = sample (rng);

        const auto output = runInBlocks (instance, input, { 512, 64, 1000, 1, 333, 4096, 17 });
        EXPECT_EQ (instance.latency(), expectedLatency) << sampleRate;

        const auto latency = static_cast<size_t> (expectedLatency);
        float worst = 0.0f;
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = latency; i < length; ++i)
                worst = std::max (worst, std::abs (output[ch][i] - input[ch][i - latency]));
        EXPECT_LT (worst, 2e-6f) << sampleRate;
    }
}

TEST_F (Lv2Plugin, TheHostsBypassIsTheInputDelayedAndSwitchesWithoutAStep)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);
    Lv2Instance instance (*world, p, 48000.0, 512);
    ASSERT_TRUE (instance.isValid());

    // A tone the effect turns down, so the processed and the dry signal differ.
    const float omega = 2.0f * 3.14159265f * 997.0f / 48000.0f;
    std::vector<std::vector<float>> input (2, std::vector<float> (48000 * 3));
    for (auto& channel : input)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] = 0.5f * std::sin (omega * static_cast<float> (i));

    std::vector<std::vector<float>> output (2, std::vector<float> (input[0].size()));
    for (size_t pos = 0; pos < input[0].size(); pos += 480)
    {
        // The enabled port off from 1 s to 2 s.
        instance.enabled = pos >= 48000 && pos < 96000 ? 0.0f : 1.0f;
        const float* in[] = { input[0].data() + pos, input[1].data() + pos };
        float* out[] = { output[0].data() + pos, output[1].data() + pos };
        instance.run (in, out, 480);
    }

    float worst = 0.0f, largestStep = 0.0f;
    for (size_t i = 60000; i < 96000; ++i)
        worst = std::max (worst, std::abs (output[0][i] - input[0][i - 2048]));
    for (size_t i = 2049; i < output[0].size(); ++i)
        largestStep = std::max (largestStep, std::abs (output[0][i] - output[0][i - 1]));
    EXPECT_LT (worst, 1e-6f) << "disabled, the output is the input, late by the latency";
    // The tone's own largest step, plus what a 20 ms glide adds per sample.
    EXPECT_LT (largestStep, 0.5f * 2.0f * std::sin (omega / 2.0f) + 0.002f);
}

namespace
{
/** A value a third of the way up a parameter's range, on one of its steps, and not its default. */
float awayFromDefault (const ParameterInfo& row)
{
    const auto steps = std::floor ((row.maximum - row.minimum) / row.step / 3.0f);
    const auto value = row.minimum + steps * row.step;
    return value != row.byDefault ? value : value + row.step;
}
} // namespace

TEST_F (Lv2Plugin, SavedStateRestoresEveryParameterInAFreshInstance)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);

    // Every parameter away from its default, on a value its range can hold exactly; a parameter
    // not listed here is taken a third of the way up its range, on a step.
    std::vector<std::pair<const char*, float>> values = {
        { "depth", 73.0f },
        { "sharpness", 10.0f },
        { "sensitivity", 90.0f },
        { "attack", 42.0f },
        { "release", 600.0f },
        { "lowFocus", 250.0f },
        { "highFocus", 8000.0f },
        { "link", 30.0f },
        { "mix", 55.0f },
        { "trim", -6.0f },
        { "delta", 1.0f },
        { "bypass", 1.0f },
    };
    for (const auto& row : parameterTable)
        if (std::none_of (values.begin(), values.end(), [&] (const auto& v) { return std::string (v.first) == row.id; }))
            values.emplace_back (row.id, row.isSwitch ? 1.0f - row.byDefault : awayFromDefault (row));
    ASSERT_EQ (values.size(), numParameters);

    const std::vector<std::vector<float>> silence (2, std::vector<float> (256, 0.0f));
    SavedState state;
    {
        Lv2Instance first (*world, p, 48000.0, 256);
        ASSERT_TRUE (first.isValid());
        for (const auto& [id, value] : values)
            first.setParameter (parameterUri (id), value);
        runInBlocks (first, silence, { 256 });
        ASSERT_TRUE (first.saveState (state));
    }
    ASSERT_FALSE (state.values.empty());

    Lv2Instance fresh (*world, p, 48000.0, 256);
    ASSERT_TRUE (fresh.isValid());
    runInBlocks (fresh, silence, { 256 });
    ASSERT_TRUE (fresh.restoreState (state));

    // The plug-in tells the host of every value the state changed, on its control output.
    const auto reported = valuesReportedOverFourBlocks (fresh);

    for (const auto& [id, value] : values)
    {
        const auto it = reported.find (parameterUri (id));
        ASSERT_NE (it, reported.end()) << id << " was not restored";
        EXPECT_NEAR (it->second, value, std::abs (value) * 1e-4f + 1e-4f) << id;
    }
}

TEST_F (Lv2Plugin, EachFactoryPresetIsListedWithThePluginAndRestoresItsValues)
{
    const auto* p = plugin();
    ASSERT_NE (p, nullptr);

    // The presets a host finds for the plug-in, by label.
    LilvNode* presetClass = lilv_new_uri (world->world, LV2_PRESETS__Preset);
    LilvNode* labelPredicate = lilv_new_uri (world->world, LILV_NS_RDFS "label");
    LilvNodes* related = lilv_plugin_get_related (p, presetClass);
    std::map<std::string, const LilvNode*> byLabel;
    LILV_FOREACH (nodes, i, related)
    {
        const auto* preset = lilv_nodes_get (related, i);
        lilv_world_load_resource (world->world, preset);
        if (LilvNode* label = lilv_world_get (world->world, preset, labelPredicate, nullptr))
        {
            byLabel[lilv_node_as_string (label)] = preset;
            lilv_node_free (label);
        }
    }
    EXPECT_EQ (byLabel.size(), factoryPresets().size());

    const std::vector<std::vector<float>> silence (2, std::vector<float> (256, 0.0f));
    for (const auto& preset : factoryPresets())
    {
        const auto found = byLabel.find (preset.name);
        ASSERT_NE (found, byLabel.end()) << preset.name << " is not listed";
        LilvState* state = lilv_state_new_from_world (world->world, &world->urids.mapFeature, found->second);
        ASSERT_NE (state, nullptr) << preset.name;

        // From other values (an end of each range), the preset through the state interface, then
        // what the plug-in reports: it reports every value the state changed.
        const auto values = rawValuesOf (preset.settings);
        Lv2Instance instance (*world, p, 48000.0, 256);
        ASSERT_TRUE (instance.isValid());
        for (size_t i = 0; i < numParameters; ++i)
        {
            const auto& range = parameterTable[i];
            instance.setParameter (parameterUri (range.id), values[i] == range.maximum ? range.minimum : range.maximum);
        }
        runInBlocks (instance, silence, { 256 });
        instance.restoreState (state);
        lilv_state_free (state);

        const auto reported = valuesReportedOverFourBlocks (instance);
        for (size_t i = 0; i < numParameters; ++i)
        {
            const auto it = reported.find (parameterUri (parameterTable[i].id));
            ASSERT_NE (it, reported.end()) << preset.name << ": " << parameterTable[i].id << " was not set";
            EXPECT_NEAR (it->second, values[i], std::abs (values[i]) * 1e-4f + 1e-4f) << preset.name << ": " << parameterTable[i].id;
            // A host that shows the control ports shows the preset's values on them.
            EXPECT_EQ (instance.control (parameterTable[i].id), values[i]) << preset.name << ": " << parameterTable[i].id;
        }
    }
    lilv_nodes_free (related);
    lilv_node_free (labelPredicate);
    lilv_node_free (presetClass);
}
} // namespace
