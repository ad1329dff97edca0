#include "cli/PresetFile.h"

#include "cli/RenderOptions.h"
#include "OstrellVelmoProcessor.h"
#include "PresetFiles.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <optional>

namespace
{
/** What in a state's parameters the processor would not take as written, or nothing. */
std::optional<juce::String> invalidValue (const juce::XmlElement& state, const OstrellVelmoProcessor& processor)
{
    for (const auto* child : state.getChildIterator())
    {
        if (! child->hasAttribute ("id"))
            continue;
        const auto id = child->getStringAttribute ("id");
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (processor.parameterTree.getParameter (id));
        if (parameter == nullptr)
            return "names \"" + id + "\", which is no parameter of this plug-in (see velmo-render --help)";
        const auto text = child->getStringAttribute ("value");
        const auto value = parseNumber (text);
        if (! value)
            return "gives " + id + "=\"" + text + "\", which is not a number; allowed " + rangeText (*parameter);
        // What the plug-in writes can sit a rounding step beyond an end.
        const auto& range = parameter->getNormalisableRange();
        const auto slack = 1.0e-4f * (range.end - range.start);
        if (*value < range.start - slack || *value > range.end + slack)
            return "gives " + id + "=" + text + ", which is out of range; allowed " + rangeText (*parameter);
    }
    return std::nullopt;
}
} // namespace

std::variant<juce::MemoryBlock, juce::String> readPresetFile (const juce::File& file, const OstrellVelmoProcessor& processor)
{
    juce::MemoryBlock data;
    if (! file_system::isFile (file) || ! file_system::loadWhole (file, data))
        return "cannot read preset " + file.getFullPathName();

    const auto& name = file.getFullPathName();
    if (data.getSize() >= 4 && std::memcmp (data.getData(), "VST3", 4) == 0)
    {
        auto chunk = presetFiles::stateFromVstPreset (data);
        if (auto* reason = std::get_if<juce::String> (&chunk))
            return "preset " + name + " is " + *reason;
        data = std::get<juce::MemoryBlock> (chunk);
    }

    // A text editor may begin the XML with UTF-8's byte-order mark, which the XML reader refuses.
    if (data.getSize() >= 3 && std::memcmp (data.getData(), "\xEF\xBB\xBF", 3) == 0)
        data.removeSection (0, 3);

    // A bare XML file is put in a block as the plug-in would write it; either way the plug-in's
    // own reader decides, with its guards against what the framework's XML reader mishandles.
    juce::MemoryBlock block;
    if (data.getSize() >= 8 && std::memcmp (data.getData(), "VC2!", 4) == 0)
        block = data;
    else if (data.getSize() < (1u << 30))
    {
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt (static_cast<int> (data.getSize()));
        out.write (data.getData(), data.getSize());
        out.writeByte (0);
    }

    const auto state = OstrellVelmoProcessor::readStateXml (block.getData(), static_cast<int> (block.getSize()));
    if (state == nullptr)
        return "preset " + name + " does not parse (neither a state block, its XML nor a .vstpreset)";
    if (const auto problem = invalidValue (*state, processor))
        return "preset " + name + " " + *problem;
    return block;
}
