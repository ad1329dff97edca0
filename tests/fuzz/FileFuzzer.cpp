// libFuzzer target: any bytes given to the renderer's input readers (WAV and AIFF as a file and
// as a stream, FLAC) either are refused or read to their end, and never read outside what they
// hold: every frame a reader gives is inside the input, and a file and the same bytes through a
// pipe give the same samples wherever both find them in the same place.
#include "audio_io/FlacInput.h"
#include "audio_io/PcmReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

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

/** Reads the WAV or AIFF bytes as a file or as a stream; nullptr when refused. */
std::unique_ptr<PcmReader> readPcm (const std::uint8_t* data, std::size_t size, bool seekable)
{
    juce::InputStream* input = seekable ? static_cast<juce::InputStream*> (new juce::MemoryInputStream (data, size, false))
                                        : new InOrder (data, size);
    auto reader = std::make_unique<PcmReader> (input, seekable);
    if (! reader->header().isReadable())
        return nullptr;
    const auto& header = reader->header();
    if (header.dataStart < 12 || header.encoding.frameBytes() <= 0)
        fail ("a readable header without its samples' place or size");
    return reader;
}

/** The first channel's samples, read to the end in chunks as the renderer reads. */
std::vector<int> firstChannel (juce::AudioFormatReader& reader)
{
    std::vector<int> samples;
    if (reader.numChannels < 1 || reader.numChannels > 8)
        return samples; // the renderer refuses these before reading
    std::vector<std::vector<int>> chunk (reader.numChannels, std::vector<int> (4096));
    std::vector<int*> pointers;
    for (auto& channel : chunk)
        pointers.push_back (channel.data());
    for (juce::int64 at = 0; at < std::min (reader.lengthInSamples, mostFrames); at += 4096)
    {
        const auto n = static_cast<int> (std::min<juce::int64> (4096, reader.lengthInSamples - at));
        reader.read (pointers.data(), static_cast<int> (pointers.size()), at, n, false);
        samples.insert (samples.end(), chunk[0].begin(), chunk[0].begin() + n);
    }
    return samples;
}

void readWavAndAiff (const std::uint8_t* data, std::size_t size)
{
    const auto file = readPcm (data, size, true);
    const auto stream = readPcm (data, size, false);
    std::vector<int> fromFile, fromStream;
    if (file != nullptr)
    {
        fromFile = firstChannel (*file);
        const auto holds = (static_cast<juce::int64> (size) - file->header().dataStart) / file->header().encoding.frameBytes();
        if (file->extent().readable > std::max<juce::int64> (0, holds))
            fail ("an extent beyond the bytes");
        if (static_cast<juce::int64> (fromFile.size()) > std::max<juce::int64> (0, holds))
            fail ("more frames than the bytes hold");
    }
    if (stream != nullptr)
        fromStream = firstChannel (*stream);

    // Where both walks found the same samples, both ways of reading give the same ones.
    if (file == nullptr || stream == nullptr || file->header().dataStart != stream->header().dataStart)
        return;
    const auto& a = file->header().encoding;
    const auto& b = stream->header().encoding;
    if (a.frameBytes() != b.frameBytes() || a.isFloat != b.isFloat || a.bigEndian != b.bigEndian || a.sampleBytes != b.sampleBytes
        || a.unsignedBytes != b.unsignedBytes)
        return;
    const auto common = std::min (fromFile.size(), fromStream.size());
    if (! std::equal (fromFile.begin(), fromFile.begin() + static_cast<std::ptrdiff_t> (common), fromStream.begin()))
        fail ("a file and the same bytes as a stream give different samples");
}

void readFlac (const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || ! FlacReader::looksLikeFlac (reinterpret_cast<const char*> (data)))
        return;
    FlacReader reader (new juce::MemoryInputStream (data, size, false));
    if (! reader.isValid())
        return;
    firstChannel (reader);
    const auto extent = reader.extent();
    if (extent.readable < 0 || extent.promised < 0)
        fail ("a negative extent");
}
} // namespace

// libFuzzer's entry point.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    readWavAndAiff (data, size);
    readFlac (data, size);
    return 0;
}
