// Writes the factory presets as .vstpreset files, the container Steinberg documents for VST3
// presets, holding exactly what a host saves for this plug-in:
//   "VST3", format version 1, the component's class ID (32 hex digits), the chunk list's offset;
//   the component's state: the processor's own saved state, then the private trailer the
//     framework's VST3 client appends to it (its host-bypass flag);
//   the edit controller's state, empty (the framework's controller keeps none);
//   the chunk list: "List", the number of chunks, and each chunk's ID, offset and size.
// The host tests load every file through a VST3 host and save it again byte for byte, so a file
// that differs from what a host writes fails there.
//
// usage: velmo-preset-writer FOLDER
#include "settings/FactoryPresets.h"
#include "OstrellVelmoProcessor.h"
#include "PresetFiles.h"

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "velmo-preset-writer: " << message << "\n";
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velmo-preset-writer FOLDER\n";
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI framework;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
        return fail ("cannot create " + folder.getFullPathName());

    for (const auto& preset : factoryPresets())
    {
        // A processor per preset, so each file holds its preset's values and nothing left over.
        OstrellVelmoProcessor processor;
        const auto values = rawValuesOf (preset.settings);
        for (size_t i = 0; i < numParameters; ++i)
        {
            auto* parameter = processor.parameterTree.getParameter (parameterTable[i].id);
            if (parameter == nullptr)
                return fail (juce::String ("the plug-in has no parameter ") + parameterTable[i].id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[i]));
        }
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        const auto file = presetFiles::vstPresetFromState (state);
        const auto target = folder.getChildFile (juce::String (preset.name) + ".vstpreset");
        if (! target.replaceWithData (file.getData(), file.getSize()))
            return fail ("cannot write " + target.getFullPathName());
    }
    return 0;
}
