// The renderer's writers and stream reader, driven directly: the layout of the chunks they
// write and the headers a stream can bring, which the command line can only show as a file
// another program refuses or a run that fails.
#include "audio_io/PcmReader.h"
#include "audio_io/PcmWriters.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Holds offsets into the file's bytes rather than a copy, so it is only of use beside the block it
// was read from. The size is the one in the chunk header: it leaves out the pad byte and may be
// 0xFFFFFFFF.
struct Chunk
{
    std::string id;
    juce::uint32 size = 0;
    size_t body = 0; // where its content starts
};

// WAV stores its numbers little-endian and AIFF big-endian, so the caller names the order. The
// offset is not checked against the block: the caller must know that four bytes are there.
juce::uint32 read32 (const juce::MemoryBlock& bytes, size_t at, bool bigEndian)
{
    const auto* p = static_cast<const char*> (bytes.getData()) + at;
    return bigEndian ? juce::ByteOrder::bigEndianInt (p) : juce::ByteOrder::littleEndianInt (p);
}

juce::uint16 read16 (const juce::MemoryBlock& bytes, size_t at, bool bigEndian)
{
    const auto* p = static_cast<const char*> (bytes.getData()) + at;
    return bigEndian ? juce::ByteOrder::bigEndianShort (p) : juce::ByteOrder::littleEndianShort (p);
}

/** The chunks after the 12-byte RIFF or FORM header, each padded to an even length; fails the
    test if one runs past the end or the last does not end where the file does. A chunk of
    length 0xFFFFFFFF (a pipe's "to the end") is the last. */
std::vector<Chunk> chunksOf (const juce::MemoryBlock& bytes, bool bigEndian)
{
    std::vector<Chunk> chunks;
    size_t at = 12;
    // A chunk header takes 8 bytes. If 1 to 7 stray bytes are left the loop stops short of the
    // end, and the check after it reports them.
    while (at + 8 <= bytes.getSize())
    {
        Chunk chunk { std::string (static_cast<const char*> (bytes.getData()) + at, 4), read32 (bytes, at + 4, bigEndian), at + 8 };
        chunks.push_back (chunk);
        // Has to come before the step to the next chunk: 0xFFFFFFFF is no real length, and adding
        // it would land far past the end and fail the test.
        if (chunk.size == 0xffffffffu)
            return chunks;
        // Three frames of 24-bit mono make a size of 9, so the next header is 10 bytes after the
        // body. An even size adds nothing.
        at = chunk.body + chunk.size + (chunk.size & 1);
        EXPECT_LE (at, bytes.getSize()) << chunk.id << " runs past the end";
    }
    EXPECT_EQ (at, bytes.getSize()) << "bytes after the last chunk";
    return chunks;
}

std::vector<std::string> idsOf (const std::vector<Chunk>& chunks)
{
    std::vector<std::string> ids;
    ids.reserve (chunks.size());
    for (const auto& chunk : chunks)
        ids.push_back (chunk.id);
    return ids;
}

// Returns the first match as a reference into the vector, so the vector must outlive it. When
// there is none the test is marked failed but goes on, with an empty chunk at offset 0; that one
// is static so the reference stays valid.
const Chunk& find (const std::vector<Chunk>& chunks, const std::string& id)
{
    for (const auto& chunk : chunks)
        if (chunk.id == id)
            return chunk;
    ADD_FAILURE() << "no " << id << " chunk";
    static const Chunk none;
    return none;
}

// The id must have at least four characters; just those four are copied, without a terminator. The
// content keeps its own length, odd or not: padding is left to the writer.
RawChunk rawChunk (const char* id, const std::string& content)
{
    RawChunk chunk;
    std::copy (id, id + 4, chunk.id.begin());
    chunk.data.append (content.data(), content.size());
    return chunk;
}

// Each channel repeats -0.5, -0.25, 0, 0.25, and channel 1 starts one step later, at -0.25, so
// swapped channels would show. These values are exact in integer samples of 8 bits or more, which
// lets a round trip be compared for equality.
juce::AudioBuffer<float> ramp (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i, 0.25f * static_cast<float> ((i + ch) % 4) - 0.5f);
    return buffer;
}

/** Writes like a pipe: forward only, nothing to seek back to. */
class ForwardOnlyStream final : public juce::OutputStream
{
public:
    // Passing false starts the block afresh instead of appending. The block is borrowed and must
    // outlive the stream, and its size is only final once the stream has been flushed or
    // destroyed.
    explicit ForwardOnlyStream (juce::MemoryBlock& into) : memory (into, false) {}
    void flush() override { memory.flush(); }
    // Refusing each move is what makes this a pipe: a writer that tried to go back and fill in its
    // header could not. The position can still be asked for.
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return memory.getPosition(); }
    bool write (const void* data, size_t size) override { return memory.write (data, size); }

private:
    juce::MemoryOutputStream memory;
};

// The first fields are what the writer is given; ids, formatBytes and formatTag are what the file
// must then show.
struct WavCase
{
    const char* name;
    SampleLayout layout;
    int channels, frames;
    bool extensible;
    std::vector<RawChunk> kept;
    std::vector<std::string> ids;
    juce::uint32 formatBytes;
    juce::uint16 formatTag;
};

// The stream is handed over to the writer, which is destroyed on return, so a caller sees the
// finished bytes. A knownLength of -1 means that the number of frames is not known in advance.
void writeWav (const WavCase& c, juce::OutputStream* stream, juce::int64 knownLength, bool seekable)
{
    auto writer = std::make_unique<WavWriter> (stream, 48000.0, c.channels, c.layout, c.extensible, knownLength, seekable, c.kept);
    const auto audio = ramp (c.channels, c.frames);
    EXPECT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, c.frames));
}
} // namespace

TEST (WavWriterLayout, ChunksSizesAndFormatFieldsHoldForEachKindOfOutput)
{
    // Rows with odd data (9 and 5 bytes) and the kept iXML chunk of 5 bytes exercise the pad byte.
    // Those with a format chunk longer than 16 bytes also expect a fact chunk.
    const std::vector<WavCase> cases {
        { "16-bit stereo", { 16, false }, 2, 10, false, {}, { "JUNK", "fmt ", "data" }, 16, 1 },
        { "24-bit mono, odd data", { 24, false }, 1, 3, false, {}, { "JUNK", "fmt ", "data" }, 16, 1 },
        { "8-bit mono, odd data", { 8, false }, 1, 5, false, {}, { "JUNK", "fmt ", "data" }, 16, 1 },
        { "32-bit float", { 32, true }, 2, 7, false, {}, { "JUNK", "fmt ", "fact", "data" }, 18, 3 },
        { "64-bit float", { 64, true }, 1, 4, false, {}, { "JUNK", "fmt ", "fact", "data" }, 18, 3 },
        { "24-bit extensible", { 24, false }, 2, 6, true, {}, { "JUNK", "fmt ", "fact", "data" }, 40, 0xfffe },
        { "kept chunks, one odd", { 16, false }, 2, 4, false, { rawChunk ("iXML", "<a/>x"), rawChunk ("LIST", "INFO") },
          { "JUNK", "fmt ", "iXML", "LIST", "data" }, 16, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock file;
        // No length is promised here, yet exact sizes are expected below: on a seekable output
        // they must be right once the writer is gone.
        writeWav (c, new juce::MemoryOutputStream (file, false), -1, true);

        // Stops the test here, since the reads below would run past the end of a shorter file.
        ASSERT_GE (file.getSize(), 12u);
        EXPECT_EQ (std::string (static_cast<const char*> (file.getData()), 4), "RIFF");
        EXPECT_EQ (read32 (file, 4, false), file.getSize() - 8);
        const auto chunks = chunksOf (file, false);
        EXPECT_EQ (idsOf (chunks), c.ids);

        const auto& format = find (chunks, "fmt ");
        // Bytes in one frame over all channels: 24-bit stereo gives 2 * 24 / 8 = 6.
        const auto frameBytes = static_cast<juce::uint32> (c.channels * c.layout.bits / 8);
        EXPECT_EQ (format.size, c.formatBytes);
        // The fields sit at fixed offsets in the body: tag at 0, channels at 2, rate at 4, bytes
        // per second at 8, bytes per frame at 12, bits at 14. For 16-bit stereo the bytes per
        // second are 48000 * 4 = 192000.
        EXPECT_EQ (read16 (file, format.body, false), c.formatTag);
        EXPECT_EQ (read16 (file, format.body + 2, false), c.channels);
        EXPECT_EQ (read32 (file, format.body + 4, false), 48000u);
        EXPECT_EQ (read32 (file, format.body + 8, false), 48000u * frameBytes);
        EXPECT_EQ (read16 (file, format.body + 12, false), frameBytes);
        EXPECT_EQ (read16 (file, format.body + 14, false), c.layout.bits);
        EXPECT_EQ (find (chunks, "data").size, frameBytes * static_cast<juce::uint32> (c.frames));
        if (c.formatBytes > 16)
        {
            // Counts frames, not samples over all channels: the 32-bit float stereo case has 7
            // here, not 14.
            EXPECT_EQ (read32 (file, find (chunks, "fact").body, false), static_cast<juce::uint32> (c.frames));
        }
        for (const auto& kept : c.kept)
        {
            const auto& written = find (chunks, std::string (kept.id.data(), 4));
            // Must stop on a mismatch, because the comparison below reads the kept length from
            // both sides.
            ASSERT_EQ (written.size, kept.data.getSize());
            EXPECT_EQ (0, memcmp (static_cast<const char*> (file.getData()) + written.body, kept.data.getData(), kept.data.getSize()));
        }
    }
}

TEST (WavWriterLayout, APipeGetsOneHeaderWithTheLengthWhenKnownAndNoLengthOtherwise)
{
    const WavCase c { "24-bit stereo", { 24, false }, 2, 9, false, {}, { "fmt ", "data" }, 16, 1 };
    for (const bool known : { true, false })
    {
        SCOPED_TRACE (known ? "length known" : "length unknown");
        juce::MemoryBlock file;
        writeWav (c, new ForwardOnlyStream (file), known ? c.frames : -1, false);
        const auto chunks = chunksOf (file, false);
        EXPECT_EQ (idsOf (chunks), c.ids); // no room kept for RF64: nothing goes back to fill it
        EXPECT_EQ (read32 (file, 4, false), known ? file.getSize() - 8 : 0xffffffffu);
        // 6 bytes a frame times 9 frames is 54. Without a length, chunksOf takes the marked data
        // chunk as the last one and does not measure it against the file.
        EXPECT_EQ (find (chunks, "data").size, known ? 6u * 9u : 0xffffffffu);
    }
}

TEST (AiffWriterLayout, FormCommAndSoundChunksHoldForEachKindOfOutput)
{
    struct AiffCase
    {
        const char* name;
        SampleLayout layout;
        int channels, frames;
        bool aifc;
        std::vector<RawChunk> kept;
        std::vector<std::string> ids;
        const char* compression; // nullptr for plain AIFF
    };
    // The float rows leave aifc false and still expect FVER and a compression type: float samples
    // make the file AIFF-C by themselves.
    const std::vector<AiffCase> cases {
        { "16-bit stereo", { 16, false }, 2, 10, false, {}, { "COMM", "SSND" }, nullptr },
        { "24-bit mono, odd data", { 24, false }, 1, 3, false, {}, { "COMM", "SSND" }, nullptr },
        { "AIFF-C integers", { 16, false }, 1, 4, true, {}, { "FVER", "COMM", "SSND" }, "NONE" },
        { "32-bit float", { 32, true }, 2, 5, false, {}, { "FVER", "COMM", "SSND" }, "fl32" },
        { "64-bit float", { 64, true }, 1, 3, false, {}, { "FVER", "COMM", "SSND" }, "fl64" },
        { "kept chunks, one odd", { 16, false }, 2, 2, false, { rawChunk ("NAME", "take"), rawChunk ("ANNO", "odd") },
          { "COMM", "NAME", "ANNO", "SSND" }, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock file;
        {
            // The inner scope destroys the writer, and its stream with it, before the bytes are
            // looked at.
            AiffWriter writer (new juce::MemoryOutputStream (file, false), 44100.0, c.channels, c.layout, c.aifc, c.kept);
            const auto audio = ramp (c.channels, c.frames);
            EXPECT_TRUE (writer.writeFromAudioSampleBuffer (audio, 0, c.frames));
        }
        ASSERT_GE (file.getSize(), 12u);
        EXPECT_EQ (std::string (static_cast<const char*> (file.getData()), 4), "FORM");
        EXPECT_EQ (std::string (static_cast<const char*> (file.getData()) + 8, 4), c.compression != nullptr ? "AIFC" : "AIFF");
        EXPECT_EQ (read32 (file, 4, true), file.getSize() - 8);
        const auto chunks = chunksOf (file, true);
        EXPECT_EQ (idsOf (chunks), c.ids);

        const auto& comm = find (chunks, "COMM");
        EXPECT_EQ (read16 (file, comm.body, true), c.channels);
        EXPECT_EQ (read32 (file, comm.body + 2, true), static_cast<juce::uint32> (c.frames));
        EXPECT_EQ (read16 (file, comm.body + 6, true), c.layout.bits);
        if (c.compression != nullptr)
        {
            // The compression type follows channels (2 bytes), frames (4), bits (2) and the rate
            // as an 80-bit float (10), which puts it at 18.
            EXPECT_EQ (std::string (static_cast<const char*> (file.getData()) + comm.body + 18, 4), c.compression);
        }
        const auto frameBytes = static_cast<juce::uint32> (c.channels * c.layout.bits / 8);
        const auto& sound = find (chunks, "SSND");
        // The chunk's size includes the two 4-byte fields ahead of the samples: three frames of
        // 24-bit mono give 8 + 9 = 17.
        EXPECT_EQ (sound.size, 8 + frameBytes * static_cast<juce::uint32> (c.frames));
        EXPECT_EQ (read32 (file, sound.body, true), 0u); // offset
        EXPECT_EQ (read32 (file, sound.body + 4, true), 0u); // block size
    }
}

namespace
{
/** A WAV stream's bytes, chunk by chunk, as a program writing into a pipe sends them. */
struct StreamBytes
{
    // The calls below append here and return the object, so the order of a chain is the order of
    // the bytes in the stream.
    juce::MemoryOutputStream bytes;

    StreamBytes& riff()
    {
        bytes.write ("RIFF", 4);
        // Written as 0xFFFFFFFF, the size of a sender that does not know how much will follow.
        bytes.writeInt (-1);
        bytes.write ("WAVE", 4);
        return *this;
    }
    // The size goes into the header as given and is not checked against the content, so a test can
    // promise more, less or nothing. Padding follows the content's real length.
    StreamBytes& chunk (const char* id, juce::uint32 size, const std::string& content)
    {
        bytes.write (id, 4);
        bytes.writeInt (static_cast<int> (size));
        bytes.write (content.data(), content.size());
        if (content.size() & 1)
            bytes.writeByte (0);
        return *this;
    }
    StreamBytes& format16BitStereo()
    {
        juce::MemoryOutputStream fmt;
        fmt.writeShort (1);
        fmt.writeShort (2);
        fmt.writeInt (48000);
        fmt.writeInt (48000 * 4);
        fmt.writeShort (4);
        fmt.writeShort (16);
        return chunk ("fmt ", 16, std::string (static_cast<const char*> (fmt.getData()), fmt.getDataSize()));
    }
    /** frames of 16-bit stereo: left n, right -n */
    static std::string frames (int count)
    {
        // Low byte first: frame 0 is E8 03 for 1000, then 18 FC for -1000. Up to 32 frames fit;
        // the 33rd would reach 33000, beyond 16 bits.
        std::string audio;
        for (int i = 0; i < count; ++i)
            for (const int value : { 1000 * (i + 1), -1000 * (i + 1) })
            {
                audio.push_back (static_cast<char> (value & 0xff));
                audio.push_back (static_cast<char> ((value >> 8) & 0xff));
            }
        return audio;
    }

    std::unique_ptr<PcmReader> asStream() const
    {
        // The input stream takes its own copy of the bytes, so the reader may outlive this object.
        return std::make_unique<PcmReader> (new juce::MemoryInputStream (bytes.getData(), bytes.getDataSize(), true), false);
    }
};
} // namespace

TEST (StreamReaderHeaders, APipesLengthIsTakenOnlyWhenTheHeaderGivesOne)
{
    struct Case
    {
        const char* name;
        juce::uint32 dataSize;
        juce::int64 promised;
    };
    // Each case carries the same 5 frames and differs only in the size its data header states. A
    // promise is in frames, 20 bytes / 4 = 5, and -1 stands for none.
    const Case cases[] {
        { "the length given", 5 * 4, 5 },
        { "0xFFFFFFFF: no length", 0xffffffffu, -1 },
        { "0: no length", 0, -1 },
        { "sox's mark for a pipe", 0x7ffff000u - 2u, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StreamBytes stream;
        stream.riff().format16BitStereo().chunk ("data", c.dataSize, StreamBytes::frames (5));
        const auto reader = stream.asStream();
        ASSERT_TRUE (reader->header().isReadable()) << reader->header().problem;
        EXPECT_EQ (reader->source().container, SourceFile::Container::wav);
        EXPECT_EQ (reader->promisedLength(), c.promised);

        // Read in order past the end: every frame there is, then silence, and the length
        // becomes what the stream held.
        juce::AudioBuffer<float> audio (2, 8);
        ASSERT_TRUE (reader->read (&audio, 0, 8, 0, true, true));
        for (int i = 0; i < 5; ++i)
        {
            // 16-bit samples are scaled by 32768, so the first frame reads as about 0.0305 on the
            // left and -0.0305 on the right.
            EXPECT_NEAR (audio.getSample (0, i), 1000.0f * static_cast<float> (i + 1) / 32768.0f, 1.0e-6f);
            EXPECT_NEAR (audio.getSample (1, i), -1000.0f * static_cast<float> (i + 1) / 32768.0f, 1.0e-6f);
        }
        for (int i = 5; i < 8; ++i)
            EXPECT_EQ (audio.getSample (0, i), 0.0f);
        EXPECT_EQ (reader->lengthInSamples, 5);
    }
}

TEST (StreamReaderHeaders, AStreamThatCannotBeReadInOrderSaysWhyInALine)
{
    struct Case
    {
        const char* name;
        std::function<void (StreamBytes&)> build;
        const char* problem;
    };
    // The short format chunk holds the tag, 2 channels and the rate (80 BB 00 00 is 48000) and
    // ends there, 8 bytes short of the usual 16. Its length is given because the text contains
    // zero bytes.
    const std::vector<Case> cases {
        { "samples before the format", [] (StreamBytes& s) { s.riff().chunk ("data", 8, StreamBytes::frames (2)).format16BitStereo(); },
          "its samples come before the format chunk that describes them" },
        { "no samples", [] (StreamBytes& s) { s.riff().format16BitStereo(); }, "it has no data chunk (its samples)" },
        { "no format", [] (StreamBytes& s) { s.riff().chunk ("LIST", 4, "INFO"); }, "it has no format chunk" },
        { "a format cut short", [] (StreamBytes& s) { s.riff().chunk ("fmt ", 8, std::string ("\x01\x00\x02\x00\x80\xbb\x00\x00", 8)); },
          "its format chunk is too short" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StreamBytes stream;
        c.build (stream);
        // A bad stream still gives a reader: the failure is told through its header, not by a null
        // pointer.
        const auto reader = stream.asStream();
        EXPECT_FALSE (reader->header().isReadable());
        // Compared word for word, so a change to the reader's wording has to be made here too.
        EXPECT_EQ (reader->header().problem, c.problem);
    }
}

TEST (StreamReaderHeaders, MetadataBeforeTheSamplesIsCarriedFromAStream)
{
    StreamBytes stream;
    // Four parts of 4 bytes: INFO, INAM, the length 4 and the text. Without the explicit 16 the
    // string would end at the first zero byte.
    const std::string info ("INFOINAM\x04\0\0\0take", 16);
    stream.riff().format16BitStereo().chunk ("LIST", 16, info).chunk ("data", 8, StreamBytes::frames (2));
    const auto reader = stream.asStream();
    ASSERT_TRUE (reader->header().isReadable()) << reader->header().problem;
    // Only the LIST chunk is counted: the format and data chunks are not passed on as metadata.
    ASSERT_EQ (reader->source().chunks.size(), 1u);
    EXPECT_EQ (std::string (reader->source().chunks[0].id.data(), 4), "LIST");
    EXPECT_EQ (reader->source().chunks[0].data, juce::MemoryBlock (info.data(), info.size()));
}

TEST (StreamReaderHeaders, WhatTheWriterSendsDownAPipeReadsBackSampleForSample)
{
    for (const bool known : { true, false })
    {
        SCOPED_TRACE (known ? "length known" : "length unknown");
        constexpr int frames = 1000;
        juce::MemoryBlock pipe;
        const auto audio = ramp (2, frames);
        {
            // As the stream only goes forward, the header must be right when first written; the
            // scope then ends the writer before the pipe is read.
            WavWriter writer (new ForwardOnlyStream (pipe), 48000.0, 2, { 24, false }, false, known ? frames : -1, false, {});
            ASSERT_TRUE (writer.writeFromAudioSampleBuffer (audio, 0, frames));
        }
        // Reads the block in place without a copy, so the pipe has to stay alive and unchanged as
        // long as the reader.
        PcmReader reader (new juce::MemoryInputStream (pipe, false), false);
        ASSERT_TRUE (reader.header().isReadable()) << reader.header().problem;
        EXPECT_EQ (reader.promisedLength(), known ? frames : -1);
        // Asks for 10 frames more than were sent, so that with no length in the header the reader
        // has to meet the end to settle on 1000.
        juce::AudioBuffer<float> back (2, frames + 10);
        ASSERT_TRUE (reader.read (&back, 0, frames + 10, 0, true, true));
        EXPECT_EQ (reader.lengthInSamples, frames);
        // Equality is fair because the ramp is exact in 24 bits: -0.5 is -4194304 of 8388608. The
        // first mismatch ends the test rather than reporting up to 2000.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < frames; ++i)
                ASSERT_EQ (back.getSample (ch, i), audio.getSample (ch, i)) << "channel " << ch << ", frame " << i;
    }
}
