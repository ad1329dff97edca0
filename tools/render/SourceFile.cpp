#include "SourceFile.h"

#include "FileSystem.h"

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

/** Walks the chunks of a RIFF/RF64 (little-endian) or FORM (big-endian) file, keeping the wanted ones. */
void readChunks (juce::InputStream& in, bool bigEndian, juce::int64 start, SourceFile& source)
{
    const auto total = in.getTotalLength();
    const bool wav = ! bigEndian;
    juce::int64 rf64DataSize = -1; // an RF64 file's data size, from its ds64 chunk
    for (auto at = start; at + 8 <= total;)
    {
        char header[8];
        if (! in.setPosition (at) || in.read (header, 8) != 8)
            return;
        const auto field = bigEndian ? juce::ByteOrder::bigEndianInt (header + 4) : juce::ByteOrder::littleEndianInt (header + 4);
        auto size = static_cast<juce::int64> (field);
        const bool isAudio = std::memcmp (header, wav ? "data" : "SSND", 4) == 0;
        if (wav && std::memcmp (header, "fmt ", 4) == 0 && size >= 2)
        {
            char tag[2];
            if (in.read (tag, 2) == 2)
                source.wavExtensible = juce::ByteOrder::littleEndianShort (tag) == 0xfffe;
        }
        else if (wav && std::memcmp (header, "ds64", 4) == 0 && size >= 16)
        {
            char sizes[16];
            if (in.read (sizes, 16) == 16)
                rf64DataSize = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (sizes + 8));
        }
        if (isAudio && field == 0xffffffff && rf64DataSize >= 0)
            size = rf64DataSize;
        // Audio of no stated length (a saved stream) runs to the end of the file.
        if (isAudio && (field == 0xffffffff || field == 0) && size == field)
            return;

        const bool keep = wav ? SourceFile::keepsWavChunk (header) : SourceFile::keepsAiffChunk (header);
        if (keep && size <= SourceFile::largestChunk && at + 8 + size <= total)
        {
            RawChunk chunk;
            std::memcpy (chunk.id.data(), header, 4);
            chunk.data.setSize (static_cast<size_t> (size));
            if (in.read (chunk.data.getData(), static_cast<int> (size)) != static_cast<int> (size))
                return;
            source.chunks.push_back (std::move (chunk));
        }
        at += 8 + size + (size & 1);
    }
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

SourceFile describeSourceFile (const juce::File& file)
{
    SourceFile source;
    const auto stream = file_system::openForReading (file);
    char head[12];
    if (stream == nullptr || stream->read (head, 12) != 12)
        return source;
    auto& in = *stream;
    if ((std::memcmp (head, "RIFF", 4) == 0 || std::memcmp (head, "RF64", 4) == 0) && std::memcmp (head + 8, "WAVE", 4) == 0)
    {
        source.container = SourceFile::Container::wav;
        readChunks (in, false, 12, source);
    }
    else if (std::memcmp (head, "FORM", 4) == 0 && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0))
    {
        source.container = SourceFile::Container::aiff;
        source.aifc = std::memcmp (head + 8, "AIFC", 4) == 0;
        readChunks (in, true, 12, source);
    }
    else if (std::memcmp (head, "fLaC", 4) == 0 || std::memcmp (head, "ID3", 3) == 0)
    {
        source.container = SourceFile::Container::flac;
    }
    return source;
}
