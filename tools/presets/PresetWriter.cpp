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
#include "FactoryPresets.h"
#include "OstrellVelmoProcessor.h"

#include <iostream>

namespace
{
/** The component's class ID as the framework's VST3 client declares it, in the text form the
    container holds (each 32-bit word as 8 upper-case hex digits, as the SDK prints it). */
juce::String componentClassId()
{
    const juce::uint32 words[] = { 0xABCDEF01, 0x9182FAEB, JucePlugin_ManufacturerCode, JucePlugin_PluginCode };
    juce::String text;
    for (const auto word : words)
        text << juce::String::formatted ("%08X", static_cast<unsigned int> (word));
    return text;
}

/** The state the plug-in's VST3 client gives its host: the processor's own, then the client's
    private trailer (its bypass flag, a size and a marker), as the framework's client writes it. */
juce::MemoryBlock componentState (OstrellVelmoProcessor& processor)
{
    static const char* const marker = "JUCEPrivateData";
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    juce::MemoryOutputStream trailer;
    trailer.writeInt64 (0);
    juce::ValueTree privateData (marker);
    privateData.setProperty ("Bypass", juce::var (false), nullptr);
    privateData.writeToStream (trailer);
    trailer.writeInt64 (static_cast<juce::int64> (trailer.getDataSize() - sizeof (juce::int64)));
    trailer << marker;
    state.append (trailer.getData(), trailer.getDataSize());
    return state;
}

/** The .vstpreset container around a component state. */
juce::MemoryBlock presetFile (const juce::MemoryBlock& component)
{
    const auto classId = componentClassId();
    jassert (classId.length() == 32);
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toRawUTF8(), 32);
    const auto listOffsetPosition = out.getPosition();
    out.writeInt64 (0);

    const auto componentOffset = out.getPosition();
    out.write (component.getData(), component.getSize());
    const auto controllerOffset = out.getPosition();

    const auto listOffset = out.getPosition();
    out.write ("List", 4);
    out.writeInt (2);
    out.write ("Comp", 4);
    out.writeInt64 (componentOffset);
    out.writeInt64 (static_cast<juce::int64> (component.getSize()));
    out.write ("Cont", 4);
    out.writeInt64 (controllerOffset);
    out.writeInt64 (0);

    out.setPosition (listOffsetPosition);
    out.writeInt64 (listOffset);
    return out.getMemoryBlock();
}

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
        const auto file = presetFile (componentState (processor));
        const auto target = folder.getChildFile (juce::String (preset.name) + ".vstpreset");
        if (! target.replaceWithData (file.getData(), file.getSize()))
            return fail ("cannot write " + target.getFullPathName());
    }
    return 0;
}
