// A preset whose name and description hold a quote, a backslash and a line break, written as the
// preset writer writes the bundle's Turtle, reads back through lilv exactly as written.
#include "Lv2Host.h"
#include "PresetTurtle.h"

#include <lv2/presets/presets.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

TEST (PresetTurtle, ANameWithQuotesAndBackslashesLoadsInLilvAsWritten)
{
    const std::string pluginUri = VELMO_LV2_URI;
    const std::string label = "Say \"hi\" \\ to C:\\Presets", comment = "two lines:\nthe second\ttabbed";
    const std::string presetUri = pluginUri + ":preset:quoted";

    const auto bundle = std::filesystem::temp_directory_path() / ("velmo-quoted-" + std::to_string (::getpid()) + ".lv2");
    std::filesystem::create_directories (bundle);
    std::ofstream (bundle / "manifest.ttl") << preset_turtle::prefixes() << preset_turtle::manifestEntry (presetUri, pluginUri);
    std::ofstream (bundle / "presets.ttl") << preset_turtle::prefixes()
                                           << preset_turtle::presetDescription (presetUri, pluginUri, label, comment,
                                                                                { { "depth", 12.5f }, { "trim", -0.1f } },
                                                                                pluginUri + ":StateString", "not \"base64\"\\");

    Lv2World world;
    const auto* plugin = world.findPlugin (pluginUri);
    ASSERT_NE (plugin, nullptr) << pluginUri << " is not on LV2_PATH";
    LilvNode* bundleUri = lilv_new_file_uri (world.world, nullptr, (bundle.string() + "/").c_str());
    lilv_world_load_bundle (world.world, bundleUri);

    LilvNode* preset = lilv_new_uri (world.world, presetUri.c_str());
    LilvNode* labelPredicate = lilv_new_uri (world.world, LILV_NS_RDFS "label");
    LilvNode* commentPredicate = lilv_new_uri (world.world, LILV_NS_RDFS "comment");
    lilv_world_load_resource (world.world, preset);
    LilvNode* readLabel = lilv_world_get (world.world, preset, labelPredicate, nullptr);
    LilvNode* readComment = lilv_world_get (world.world, preset, commentPredicate, nullptr);
    ASSERT_NE (readLabel, nullptr);
    ASSERT_NE (readComment, nullptr);
    EXPECT_EQ (std::string (lilv_node_as_string (readLabel)), label);
    EXPECT_EQ (std::string (lilv_node_as_string (readComment)), comment);

    LilvState* state = lilv_state_new_from_world (world.world, &world.urids.mapFeature, preset);
    ASSERT_NE (state, nullptr) << "the preset's state loads";
    EXPECT_EQ (std::string (lilv_state_get_label (state)), label);
    EXPECT_EQ (lilv_state_get_num_properties (state), 1u);
    std::map<std::string, double> ports;
    lilv_state_emit_port_values (
        state,
        [] (const char* symbol, void* handle, const void* value, uint32_t size, uint32_t) {
            (*static_cast<std::map<std::string, double>*> (handle))[symbol] = size == sizeof (double) ? *static_cast<const double*> (value)
                                                                                                  : *static_cast<const float*> (value);
        },
        &ports);
    const auto portValue = [&ports] (const char* symbol) { return ports.count (symbol) != 0 ? ports[symbol] : std::nan (""); };
    EXPECT_EQ (portValue ("depth"), 12.5);
    EXPECT_EQ (static_cast<float> (portValue ("trim")), -0.1f);
    lilv_state_free (state);

    for (auto* node : { readLabel, readComment, labelPredicate, commentPredicate, preset, bundleUri })
        lilv_node_free (node);
    std::filesystem::remove_all (bundle);
}
