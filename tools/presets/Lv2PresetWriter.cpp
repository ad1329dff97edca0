// Adds the factory presets to the built LV2 bundle. The bundle is loaded as Linux hosts load it
// (through lilv), each preset's values reach the plug-in as patch:Set messages, and the state
// the plug-in then saves through its state interface becomes the preset's state, beside the
// same values for its control ports: presets.ttl holds the presets, and the bundle's manifest
// names them, so hosts list them with the plug-in.
//
// usage: velmo-lv2-preset-writer BUNDLE.lv2   (with the bundle's folder on LV2_PATH)
#include "settings/FactoryPresets.h"
#include "Lv2Host.h"
#include "PresetTurtle.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
const std::string pluginUri = VELMO_LV2_URI;

// Where the bundle's own manifest ends and the presets' part begins, so a second run replaces it.
const std::string manifestMarker = "# The factory presets, written by velmo-lv2-preset-writer.";

/** "Mix Bus" gives <plugin>:preset:mix-bus. */
std::string presetUri (const std::string& name)
{
    std::string slug;
    for (const char c : name)
    {
        if (c >= 'A' && c <= 'Z')
            slug += static_cast<char> (c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            slug += c;
        else if (! slug.empty() && slug.back() != '-')
            slug += '-';
    }
    return pluginUri + ":preset:" + slug;
}

/** The state the plug-in saves with the preset's values: its one state property, as text. */
bool savedStateText (Lv2World& world, const LilvPlugin* plugin, const FactoryPreset& preset, std::string& text)
{
    Lv2Instance instance (world, plugin, 48000.0, 256);
    if (! instance.isValid())
        return false;
    const auto values = rawValuesOf (preset.settings);
    for (size_t i = 0; i < numParameters; ++i)
        instance.setParameter (pluginUri + ":" + parameterTable[i].id, values[i]);
    std::vector<float> left (256, 0.0f), right (256, 0.0f), outLeft (256), outRight (256);
    const float* in[] = { left.data(), right.data() };
    float* out[] = { outLeft.data(), outRight.data() };
    instance.run (in, out, 256);

    SavedState state;
    if (! instance.saveState (state))
        return false;
    const auto found = state.values.find (world.urids.map (pluginUri + ":StateString"));
    if (state.values.size() != 1 || found == state.values.end() || found->second.type != world.urids.map (LV2_ATOM__String))
        return false;
    text.assign (found->second.bytes.data()); // a base64 string, ended by a zero byte
    return true;
}

int fail (const std::string& message)
{
    std::cerr << "velmo-lv2-preset-writer: " << message << "\n";
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmo-lv2-preset-writer BUNDLE.lv2\n";
        return 2;
    }
    const std::string bundle = argv[1];
    Lv2World world;
    const auto* plugin = world.findPlugin (pluginUri);
    if (plugin == nullptr)
        return fail (pluginUri + " is not on LV2_PATH");

    std::ostringstream presets, manifestPart;
    const auto stateProperty = pluginUri + ":StateString";
    presets << preset_turtle::prefixes()
            // The one property of the plug-in's saved state, described for validators.
            << "<" << stateProperty << ">\n\ta rdf:Property ;\n\trdfs:label \"Velmo state\" ;\n"
            << "\trdfs:comment \"The plug-in's saved state, base64-encoded.\" ;\n\trdfs:range atom:String .\n\n";
    manifestPart << manifestMarker << "\n";
    for (const auto& preset : factoryPresets())
    {
        std::string state;
        if (! savedStateText (world, plugin, preset, state))
            return fail (std::string ("the plug-in saved no usable state for ") + preset.name);
        const auto uri = presetUri (preset.name);
        const auto values = rawValuesOf (preset.settings);
        preset_turtle::PortValues ports;
        for (size_t i = 0; i < numParameters; ++i)
            ports.emplace_back (parameterTable[i].id, values[i]);
        presets << preset_turtle::presetDescription (uri, pluginUri, preset.name, preset.use, ports, stateProperty, state);
        manifestPart << preset_turtle::manifestEntry (uri, pluginUri);
    }

    // The manifest as the build wrote it (without a presets' part from an earlier run), then ours.
    std::ifstream manifestIn (bundle + "/manifest.ttl");
    if (! manifestIn)
        return fail ("cannot read " + bundle + "/manifest.ttl");
    std::stringstream original;
    original << manifestIn.rdbuf();
    auto manifest = original.str();
    if (const auto mark = manifest.find (manifestMarker); mark != std::string::npos)
        manifest.erase (mark);
    if (! manifest.empty() && manifest.back() != '\n')
        manifest += '\n';
    manifest += manifestPart.str();

    std::ofstream presetsOut (bundle + "/presets.ttl", std::ios::trunc);
    presetsOut << presets.str();
    std::ofstream manifestOut (bundle + "/manifest.ttl", std::ios::trunc);
    manifestOut << manifest;
    if (! presetsOut.flush() || ! manifestOut.flush())
        return fail ("cannot write the presets into " + bundle);
    return 0;
}
