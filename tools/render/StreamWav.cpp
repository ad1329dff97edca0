#include "StreamWav.h"

#include "FileSystem.h"

#include <cstring>

namespace
{
constexpr juce::uint32 noLength = 0xffffffff;

juce::uint32 littleEndian32 (const char* p)
{
    return juce::ByteOrder::littleEndianInt (p);
}

juce::uint16 littleEndian16 (const char* p)
{
    return juce::ByteOrder::littleEndianShort (p);
}

bool isTag (const char* p, const char* tag)
{
    return std::memcmp (p, tag, 4) == 0;
}
} // namespace

//==============================================================================
SequentialInput::SequentialInput (file_system::Handle source, bool owned) : handle (source), ownsHandle (owned) {}

SequentialInput::~SequentialInput()
{
    if (ownsHandle && handle != file_system::noHandle())
        file_system::close (handle);
}

int SequentialInput::read (void* destination, int size)
{
    auto* bytes = static_cast<char*> (destination);
    int got = 0;
    while (got < size && ! ended)
    {
        const auto n = file_system::readSome (handle, bytes + got, static_cast<size_t> (size - got), failure);
        if (n > 0)
            got += static_cast<int> (n);
        else
            ended = true; // the end, or a failure that readError() tells
    }
    position += got;
    return got;
}

juce::String SequentialInput::readError() const
{
    return failure == 0 ? juce::String() : file_system::describe (failure);
}

std::unique_ptr<SequentialInput> makeStandardInputStream()
{
    return std::make_unique<SequentialInput> (file_system::standardInput(), false);
}

std::unique_ptr<SequentialInput> openSequentialInput (const juce::File& file)
{
    const auto handle = file_system::openForReadingInOrder (file);
    if (handle == file_system::noHandle())
        return nullptr;
    return std::make_unique<SequentialInput> (handle, true);
}

//==============================================================================
StreamWavReader::StreamWavReader (juce::InputStream* source) : juce::AudioFormatReader (source, "WAV stream")
{
    description.container = SourceFile::Container::wav;
    valid = readHeader();
}

int StreamWavReader::readFully (void* destination, int bytes)
{
    int got = 0;
    while (got < bytes)
    {
        const int n = input->read (static_cast<char*> (destination) + got, bytes - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

bool StreamWavReader::readHeader()
{
    char riff[12];
    if (readFully (riff, 12) != 12 || ! (isTag (riff, "RIFF") || isTag (riff, "RF64")) || ! isTag (riff + 8, "WAVE"))
        return false;

    bool haveFormat = false;
    juce::int64 rf64DataSize = -1;
    for (;;)
    {
        char chunk[8];
        if (readFully (chunk, 8) != 8)
            return false; // no data chunk
        const auto size = littleEndian32 (chunk + 4);
        juce::int64 toSkip = static_cast<juce::int64> (size) + (size & 1);

        if (isTag (chunk, "data"))
        {
            if (! haveFormat)
            {
                dataBeforeFormat = true;
                return false;
            }
            const auto frameBytes = static_cast<juce::int64> (numChannels * bitsPerSample / 8);
            // No length: 0 or 0xFFFFFFFF, or sox's mark for a pipe (the last whole frame below 0x7ffff000).
            const bool soxMark = size <= 0x7ffff000 && size > 0x7ffff000 - frameBytes;
            const auto bytes = rf64DataSize >= 0 && size == noLength         ? rf64DataSize
                               : size == noLength || size == 0 || soxMark ? -1
                                                                            : static_cast<juce::int64> (size);
            promised = bytes < 0 ? -1 : bytes / frameBytes;
            lengthInSamples = promised < 0 ? unknownLength : promised;
            return true;
        }

        if (isTag (chunk, "fmt ") && size >= 16)
        {
            char format[40] = {};
            const int wanted = static_cast<int> (std::min<juce::uint32> (size, 40));
            if (readFully (format, wanted) != wanted)
                return false;
            toSkip -= wanted;
            auto tag = littleEndian16 (format);
            if (tag == 0xfffe && wanted >= 26) // extensible: the real tag opens the sub-format
                tag = littleEndian16 (format + 24);
            numChannels = littleEndian16 (format + 2);
            sampleRate = littleEndian32 (format + 4);
            bitsPerSample = littleEndian16 (format + 14);
            const auto blockAlign = littleEndian16 (format + 12);
            usesFloatingPointData = tag == 3;
            description.wavExtensible = littleEndian16 (format) == 0xfffe;
            const bool pcm = tag == 1 && (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32);
            const bool floats = tag == 3 && (bitsPerSample == 32 || bitsPerSample == 64);
            if (! (pcm || floats) || numChannels < 1 || sampleRate <= 0.0 || blockAlign != numChannels * bitsPerSample / 8)
                return false;
            haveFormat = true;
        }
        else if (isTag (chunk, "ds64") && size >= 16)
        {
            char sizes[16];
            if (readFully (sizes, 16) != 16)
                return false;
            toSkip -= 16;
            rf64DataSize = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (sizes + 8));
        }

        else if (SourceFile::keepsWavChunk (chunk) && size <= SourceFile::largestChunk)
        {
            RawChunk kept;
            std::memcpy (kept.id.data(), chunk, 4);
            kept.data.setSize (size);
            if (readFully (kept.data.getData(), static_cast<int> (size)) != static_cast<int> (size))
                return false;
            toSkip -= size;
            description.chunks.push_back (std::move (kept));
        }

        // Any other chunk (and the rest of these) is read past: a pipe cannot skip.
        char discard[4096];
        while (toSkip > 0)
        {
            const int n = static_cast<int> (std::min<juce::int64> (toSkip, sizeof (discard)));
            if (readFully (discard, n) != n)
                return false;
            toSkip -= n;
        }
    }
}

bool StreamWavReader::readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                                   int numSamples)
{
    if (! valid || startSampleInFile != nextSample)
        return false;

    clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples, lengthInSamples);

    const int frameBytes = static_cast<int> (numChannels * bitsPerSample / 8);
    constexpr int framesPerRead = 8192;
    block.allocate (static_cast<size_t> (framesPerRead * frameBytes), false);

    while (numSamples > 0)
    {
        const int frames = std::min (numSamples, framesPerRead);
        const int got = readFully (block.get(), frames * frameBytes) / frameBytes;
        const auto* data = block.get();
        const int channels = static_cast<int> (numChannels);
        switch (bitsPerSample)
        {
            case 8: ReadHelper<juce::AudioData::Int32, juce::AudioData::UInt8, juce::AudioData::LittleEndian>::read (destSamples, startOffsetInDestBuffer, numDestChannels, data, channels, got); break;
            case 16: ReadHelper<juce::AudioData::Int32, juce::AudioData::Int16, juce::AudioData::LittleEndian>::read (destSamples, startOffsetInDestBuffer, numDestChannels, data, channels, got); break;
            case 24: ReadHelper<juce::AudioData::Int32, juce::AudioData::Int24, juce::AudioData::LittleEndian>::read (destSamples, startOffsetInDestBuffer, numDestChannels, data, channels, got); break;
            case 64:
                // Doubles, narrowed to the floats the framework's readers give.
                for (int ch = 0; ch < numDestChannels; ++ch)
                    if (auto* dest = destSamples[ch]; dest != nullptr)
                        for (int i = 0; i < got; ++i)
                        {
                            const auto at = data + (static_cast<size_t> (i) * static_cast<size_t> (channels) + static_cast<size_t> (std::min (ch, channels - 1))) * 8;
                            double value = 0.0;
                            const auto bits = juce::ByteOrder::littleEndianInt64 (at);
                            std::memcpy (&value, &bits, sizeof value);
                            const auto narrowed = static_cast<float> (value);
                            std::memcpy (dest + startOffsetInDestBuffer + i, &narrowed, sizeof narrowed);
                        }
                break;
            default:
                if (usesFloatingPointData)
                    ReadHelper<juce::AudioData::Float32, juce::AudioData::Float32, juce::AudioData::LittleEndian>::read (destSamples, startOffsetInDestBuffer, numDestChannels, data, channels, got);
                else
                    ReadHelper<juce::AudioData::Int32, juce::AudioData::Int32, juce::AudioData::LittleEndian>::read (destSamples, startOffsetInDestBuffer, numDestChannels, data, channels, got);
                break;
        }
        nextSample += got;
        startOffsetInDestBuffer += got;
        numSamples -= got;

        if (got < frames)
        {
            // The stream has ended: this is its real length, and the rest of the request is silence.
            lengthInSamples = nextSample;
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destSamples[ch] != nullptr)
                    std::fill_n (destSamples[ch] + startOffsetInDestBuffer, numSamples, 0);
            return true;
        }
    }
    return true;
}
