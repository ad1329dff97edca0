// The factory presets as a VST3 host finds them: the .vstpreset files the build saved load into
// the plug-in with exactly their values, and saving again gives the same bytes.
#include "settings/FactoryPresets.h"
#include "HostedPlugin.h"

namespace
{
/** The folder the presets are read from: this tree's, or the installed package's. */
juce::File presetFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("VELMO_PRESET_DIR", buildPaths::presetFolder));
}

struct PresetClient final : juce::ExtensionsVisitor
{
    explicit PresetClient (const juce::MemoryBlock* toLoad) : load (toLoad) {}

    void visitVST3Client (const VST3Client& client) override
    {
        loaded = load != nullptr && client.setPreset (*load);
        saved = client.getPreset();
    }

    const juce::MemoryBlock* load;
    bool loaded = false;
    juce::MemoryBlock saved;
};
} // namespace

TEST_F (HostedPlugin, EachFactoryPresetLoadsWithExactlyItsValuesAndSavesTheSameBytes)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto files = presetFolder().findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    EXPECT_EQ (static_cast<size_t> (files.size()), factoryPresets().size()) << presetFolder().getFullPathName();

    for (const auto& preset : factoryPresets())
    {
        juce::MemoryBlock bytes;
        const auto file = presetFolder().getChildFile (juce::String (preset.name) + ".vstpreset");
        ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();

        // Every parameter elsewhere first, so the preset has to set each one.
        for (size_t i = 0; i < numParameters; ++i)
            if (auto* parameter = parameterNamed (*plugin, parameterTable[i].name))
                parameter->setValueNotifyingHost (1.0f);

        PresetClient client (&bytes);
        plugin->getExtensions (client);
        ASSERT_TRUE (client.loaded) << preset.name;

        const auto values = rawValuesOf (preset.settings);
        for (size_t i = 0; i < numParameters; ++i)
        {
            if (auto* parameter = parameterNamed (*plugin, parameterTable[i].name))
            {
                EXPECT_NEAR (parameter->getValue(), parameter->getValueForText (juce::String (values[i])), 1.0e-6f)
                    << preset.name << ": " << parameterTable[i].name;
            }
        }
        EXPECT_TRUE (client.saved == bytes) << preset.name << ": saved again, the preset has other bytes";
    }
}
