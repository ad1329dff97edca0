// libFuzzer target: any bytes given to the renderer's input readers (WAV and AIFF as a file and
// as a stream, FLAC) either are refused or read to their end, and never read outside what they
// hold: every frame a reader gives is inside the input.
#include "FlacInput.h"
#include "PcmReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "file fuzzer: %s\n", what);
    std::abort();
}

/** Gives the bytes in order only, as a pipe does. */
class InOrder final : public juce::InputStream
{
public:
    InOrder (const void* data, size_t size) : bytes (data, size, false) {}
    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return bytes.isExhausted(); }
    int read (void* destination, int size) override { return bytes.read (destination, size); }
    juce::int64 getPosition() override { return bytes.getPosition(); }
    bool setPosition (juce::int64 position) override { return position == bytes.getPosition(); }

private:
    juce::MemoryInputStream bytes;
};

// Enough for the corpus's files and then some; a header may promise far more.
constexpr juce::int64 mostFrames = 1 << 18;

/** Reads the whole input in chunks as the renderer does; the number of frames it gave. */
juce::int64 readToTheEnd (juce::AudioFormatReader& reader)
{
    if (reader.numChannels < 1 || reader.numChannels > 8)
        return 0; // the renderer refuses these before reading
    juce::AudioBuffer<float> chunk (static_cast<int> (reader.numChannels), 4096);
    juce::int64 at = 0;
    while (at < std::min (reader.lengthInSamples, mostFrames))
    {
        reader.read (&chunk, 0, chunk.getNumSamples(), at, true, true);
        at += chunk.getNumSamples();
    }
    return std::min (at, reader.lengthInSamples);
}

void readPcm (const std::uint8_t* data, std::size_t size, bool seekable)
{
    juce::InputStream* input = seekable ? static_cast<juce::InputStream*> (new juce::MemoryInputStream (data, size, false))
                                        : new InOrder (data, size);
    PcmReader reader (input, seekable);
    if (! reader.header().isReadable())
        return;
    const auto& header = reader.header();
    if (header.dataStart < 12 || header.encoding.frameBytes() <= 0)
        fail ("a readable header without its samples' place or size");
    const auto frames = readToTheEnd (reader);
    const auto holds = (static_cast<juce::int64> (size) - header.dataStart) / header.encoding.frameBytes();
    if (std::min (frames, mostFrames) > std::max<juce::int64> (0, holds))
        fail ("more frames than the bytes hold");
    if (seekable && reader.extent().readable > std::max<juce::int64> (0, holds))
        fail ("an extent beyond the bytes");
}

void readFlac (const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || ! FlacReader::looksLikeFlac (reinterpret_cast<const char*> (data)))
        return;
    FlacReader reader (new juce::MemoryInputStream (data, size, false));
    if (! reader.isValid())
        return;
    readToTheEnd (reader);
    const auto extent = reader.extent();
    if (extent.readable < 0 || extent.promised < 0)
        fail ("a negative extent");
}
} // namespace

// libFuzzer's entry point.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    readPcm (data, size, true);
    readPcm (data, size, false);
    readFlac (data, size);
    return 0;
}
