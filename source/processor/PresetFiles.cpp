/*
 * Wraps a processor state in a .vstpreset container and gets it out again, and also supplies the
 * user's preset folder and a check of preset names. The container is a 48-byte header, the
 * component's bytes and a chunk list that says where those bytes lie. Writing adds the client's
 * trailer to the state, and reading returns the component chunk whole, with its trailer, or a text
 * saying why the file was refused.
 */
#include "PresetFiles.h"

#include <cstring>

namespace presetFiles
{
juce::File userFolder()
{
#if JUCE_WINDOWS
    const auto root = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("VST3 Presets");
#else
    const auto root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/presets");
#endif
    return root.getChildFile (JucePlugin_Manufacturer).getChildFile (JucePlugin_Name);
}

namespace
{
/** The component's class ID as the framework's VST3 client declares it, in the text form the
    container holds (each 32-bit word as 8 upper-case hex digits, as the SDK prints it). */
juce::String componentClassId()
{
    const juce::uint32 words[] = { 0xABCDEF01, 0x9182FAEB, JucePlugin_ManufacturerCode, JucePlugin_PluginCode };
    juce::String text;
    // The zero padding keeps each word at 8 digits, so the four always fill the header's
    // 32-character field.
    for (const auto word : words)
        text << juce::String::formatted ("%08X", static_cast<unsigned int> (word));
    return text;
}

/** The state the plug-in's VST3 client gives its host: the processor's own, then the client's
    private trailer (its bypass flag, a size and a marker), as the framework's client writes it. */
juce::MemoryBlock componentState (const juce::MemoryBlock& processorState)
{
    static const char* const marker = "JUCEPrivateData";
    auto state = processorState;
    juce::MemoryOutputStream trailer;
    trailer.writeInt64 (0);
    juce::ValueTree privateData (marker);
    privateData.setProperty ("Bypass", juce::var (false), nullptr);
    privateData.writeToStream (trailer);
    // The size is taken before it is written itself, and leaves out the leading 8-byte zero: it
    // counts the value tree's bytes alone. The marker follows as bare characters, without a
    // terminator.
    trailer.writeInt64 (static_cast<juce::int64> (trailer.getDataSize() - sizeof (juce::int64)));
    trailer << marker;
    state.append (trailer.getData(), trailer.getDataSize());
    return state;
}

// Copies the bytes out because the offset may not be aligned for a 64-bit read. The caller must
// have checked that 8 bytes remain from there.
std::int64_t readInt64 (const juce::MemoryBlock& data, size_t offset)
{
    std::int64_t value = 0;
    std::memcpy (&value, static_cast<const char*> (data.getData()) + offset, sizeof value);
    return juce::ByteOrder::swapIfBigEndian (value);
}
} // namespace

juce::MemoryBlock vstPresetFromState (const juce::MemoryBlock& processorState)
{
    const auto component = componentState (processorState);
    const auto classId = componentClassId();
    jassert (classId.length() == 32);
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (classId.toRawUTF8(), 32);
    const auto listOffsetPosition = out.getPosition();
    // Holds the place, at byte 40, of the list's offset, which is known only once the component is
    // written.
    out.writeInt64 (0);

    const auto componentOffset = out.getPosition();
    out.write (component.getData(), component.getSize());
    // No controller state is written, so this equals the list's offset and the "Cont" entry gets
    // size 0.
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

    // Going back overwrites the 8 placeholder bytes and keeps what follows. With a 1000-byte
    // component the list starts at 48 + 1000 = 1048 and the file ends at 1048 + 8 + 2 * 20 = 1096.
    out.setPosition (listOffsetPosition);
    out.writeInt64 (listOffset);
    return out.getMemoryBlock();
}

std::variant<juce::MemoryBlock, juce::String> stateFromVstPreset (const juce::MemoryBlock& data)
{
    constexpr size_t headerSize = 4 + 4 + 32 + 8;
    const auto* bytes = static_cast<const char*> (data.getData());
    if (data.getSize() < 4 || std::memcmp (bytes, "VST3", 4) != 0)
        return juce::String ("not a .vstpreset");
    if (data.getSize() < headerSize)
        return juce::String ("a .vstpreset too short for its header");
    const auto listOffset = readInt64 (data, 40);
    // The lower bound comes first so that a negative offset is refused before the cast makes it
    // huge. The 8 bytes are the list's tag and its entry count.
    if (listOffset < static_cast<std::int64_t> (headerSize) || static_cast<size_t> (listOffset) + 8 > data.getSize())
        return juce::String ("a .vstpreset whose chunk list lies outside the file");
    const auto list = static_cast<size_t> (listOffset);
    if (std::memcmp (bytes + list, "List", 4) != 0)
        return juce::String ("a .vstpreset without a chunk list");
    std::int32_t entries = 0;
    std::memcpy (&entries, bytes + list + 4, 4);
    entries = juce::ByteOrder::swapIfBigEndian (entries);
    // The count comes from the file: zero or a negative one skips the loop, and one too large
    // stops at the first entry that would pass the end.
    for (std::int32_t e = 0; e < entries; ++e)
    {
        // An entry is a 4-byte tag, an 8-byte offset and an 8-byte size. With the list at 1048,
        // entry 1 starts at 1048 + 8 + 20 = 1076.
        const auto entry = list + 8 + static_cast<size_t> (e) * 20;
        if (entry + 20 > data.getSize())
            break;
        if (std::memcmp (bytes + entry, "Comp", 4) != 0)
            continue;
        const auto offset = readInt64 (data, entry + 4);
        const auto size = readInt64 (data, entry + 12);
        // Compared without adding: a hostile offset and size could overflow the sum.
        const auto fileSize = static_cast<std::int64_t> (data.getSize());
        if (offset < 0 || size < 0 || offset > fileSize || size > fileSize - offset)
            return juce::String ("a .vstpreset whose component chunk lies outside the file");
        return juce::MemoryBlock (bytes + offset, static_cast<size_t> (size));
    }
    return juce::String ("a .vstpreset without a component state");
}

// Returns the text to show for an unusable name, or nullopt when it will do. The name itself is
// not trimmed.
std::optional<juce::String> nameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return juce::String ("A preset needs a name.");
    for (const auto c : name)
        if (c < 32 || juce::String ("/\\:*?\"<>|").containsChar (c))
            return juce::String::fromUTF8 ("A preset name cannot hold / \\ : * ? \" < > |.");
    // Windows drops trailing dots and spaces from file names, so the file would not carry the name
    // given.
    if (name.endsWithChar ('.') || name.endsWithChar (' '))
        return juce::String ("A preset name cannot end in a dot or a space.");
    return std::nullopt;
}
} // namespace presetFiles
