#include "audio_io/SourceFile.h"

#include <cstring>

namespace
{
bool isOneOf (const char* id, std::initializer_list<const char*> ids)
{
    for (const auto* candidate : ids)
        if (std::memcmp (id, candidate, 4) == 0)
            return true;
    return false;
}

/** Reads a chunk's content field by field; every read past its end fails. */
struct Fields
{
    const unsigned char* bytes;
    size_t size, at = 0;
    bool bigEndian;

    bool skip (size_t n)
    {
        if (n > size - at)
            return false;
        at += n;
        return true;
    }
    /** A pad byte to an even length; the last one of a chunk is often left out. */
    void pad (bool needed)
    {
        if (needed && at < size)
            ++at;
    }
    bool number (size_t width, juce::uint32& value)
    {
        if (width > size - at)
            return false;
        value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= static_cast<juce::uint32> (bytes[at + i]) << (8 * (bigEndian ? width - 1 - i : i));
        at += width;
        return true;
    }
};

/** RIFF sub-chunks (LIST's INFO tags, adtl labels) that fill the list exactly. */
bool subChunksFill (Fields f)
{
    juce::uint32 size = 0;
    while (f.size - f.at >= 8)
    {
        if (! f.skip (4) || ! f.number (4, size) || ! f.skip (size))
            return false;
        f.pad ((size & 1) != 0);
    }
    return f.at == f.size;
}

bool wavChunkParses (const char* id, Fields f)
{
    juce::uint32 count = 0;
    if (isOneOf (id, { "LIST" }))
        return f.skip (4) && subChunksFill (f);
    if (isOneOf (id, { "cue " }))
        return f.number (4, count) && f.skip (static_cast<size_t> (count) * 24);
    if (isOneOf (id, { "smpl" }))
        return f.skip (28) && f.number (4, count) && f.skip (4 + static_cast<size_t> (count) * 24);
    if (isOneOf (id, { "bext" }))
        return f.skip (602);
    if (isOneOf (id, { "inst" }))
        return f.skip (7);
    return true; // text: iXML, axml, cart
}

bool aiffChunkParses (const char* id, Fields f)
{
    juce::uint32 count = 0, length = 0;
    if (isOneOf (id, { "COMT" }))
    {
        // Each comment: time stamp, marker, the text's length, the text, padded to even.
        if (! f.number (2, count))
            return false;
        for (juce::uint32 i = 0; i < count; ++i)
        {
            if (! f.skip (6) || ! f.number (2, length) || ! f.skip (length))
                return false;
            f.pad ((length & 1) != 0);
        }
        return true;
    }
    if (isOneOf (id, { "MARK" }))
    {
        // Each marker: ID, position, a Pascal string padded to an even length with its count byte.
        if (! f.number (2, count))
            return false;
        for (juce::uint32 i = 0; i < count; ++i)
        {
            if (! f.skip (6) || ! f.number (1, length) || ! f.skip (length))
                return false;
            f.pad ((length & 1) == 0);
        }
        return true;
    }
    if (isOneOf (id, { "INST" }))
        return f.skip (20);
    if (isOneOf (id, { "APPL" }))
        return f.skip (4);
    if (isOneOf (id, { "ID3 ", "id3 " }))
        return f.size >= 10 && std::memcmp (f.bytes, "ID3", 3) == 0;
    return true; // text: NAME, AUTH, (c), ANNO
}
} // namespace

bool SourceFile::keepsWavChunk (const char* id)
{
    return isOneOf (id, { "bext", "LIST", "cue ", "iXML", "axml", "cart", "smpl", "inst" });
}

bool SourceFile::keepsAiffChunk (const char* id)
{
    return isOneOf (id, { "NAME", "AUTH", "(c) ", "ANNO", "COMT", "MARK", "INST", "APPL", "ID3 ", "id3 " });
}

bool SourceFile::parses (const RawChunk& chunk, bool bigEndian)
{
    const Fields fields { static_cast<const unsigned char*> (chunk.data.getData()), chunk.data.getSize(), 0, bigEndian };
    return bigEndian ? aiffChunkParses (chunk.id.data(), fields) : wavChunkParses (chunk.id.data(), fields);
}
