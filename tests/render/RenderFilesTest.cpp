// What velmo-render gives back: each input's own format and depth, its name's bytes, and its
// metadata, through the built program.
#include "RenderCliFixture.h"

#include <FLAC/metadata.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace
{
struct Chunk
{
    std::string id;
    std::string data;
};

/** The top-level chunks of a RIFF (little-endian) or FORM (big-endian) file, in order. */
std::vector<Chunk> chunksOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 12)
        return {};
    const auto* b = static_cast<const char*> (bytes.getData());
    const bool bigEndian = std::memcmp (b, "FORM", 4) == 0;
    std::vector<Chunk> chunks;
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        const auto size = static_cast<size_t> (bigEndian ? juce::ByteOrder::bigEndianInt (b + at + 4) : juce::ByteOrder::littleEndianInt (b + at + 4));
        const auto available = std::min (size, bytes.getSize() - at - 8);
        chunks.push_back ({ std::string (b + at, 4), std::string (b + at + 8, available) });
        at += 8 + size + (size & 1);
    }
    return chunks;
}

std::string chunkData (const std::vector<Chunk>& chunks, const std::string& id)
{
    for (const auto& chunk : chunks)
        if (chunk.id == id)
            return chunk.data;
    return "(none)";
}

std::string chunk (const std::string& id, const std::string& data, bool bigEndian = false)
{
    std::string out = id;
    const auto size = static_cast<juce::uint32> (data.size());
    for (int i = 0; i < 4; ++i)
        out += static_cast<char> (bigEndian ? (size >> (24 - 8 * i)) & 0xff : (size >> (8 * i)) & 0xff);
    out += data;
    if ((data.size() & 1) != 0)
        out += '\0';
    return out;
}

/** A copy of a WAV or AIFF file with chunks added before the audio and after it. */
void addChunks (const juce::File& source, const juce::File& target, const std::string& before, const std::string& after)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (source.loadFileAsData (bytes));
    std::string file (static_cast<const char*> (bytes.getData()), bytes.getSize());
    const bool bigEndian = file.compare (0, 4, "FORM") == 0;
    const auto audio = file.find (bigEndian ? "SSND" : "data");
    ASSERT_NE (audio, std::string::npos);
    file = file.substr (0, audio) + before + file.substr (audio) + after;
    const auto size = static_cast<juce::uint32> (file.size() - 8);
    for (int i = 0; i < 4; ++i)
        file[4 + static_cast<size_t> (i)] = static_cast<char> (bigEndian ? (size >> (24 - 8 * i)) & 0xff : (size >> (8 * i)) & 0xff);
    ASSERT_TRUE (target.replaceWithData (file.data(), file.size()));
}

/** Each FLAC metadata block of a type, as bytes to compare. */
std::vector<std::string> flacBlocks (const juce::File& file, FLAC__MetadataType type)
{
    std::vector<std::string> found;
    auto* iterator = FLAC__metadata_simple_iterator_new();
    if (FLAC__metadata_simple_iterator_init (iterator, file.getFullPathName().toRawUTF8(), true, false))
        do
            if (FLAC__metadata_simple_iterator_get_block_type (iterator) == type)
            {
                auto* block = FLAC__metadata_simple_iterator_get_block (iterator);
                if (type == FLAC__METADATA_TYPE_VORBIS_COMMENT)
                    for (FLAC__uint32 i = 0; i < block->data.vorbis_comment.num_comments; ++i)
                        found.emplace_back (reinterpret_cast<const char*> (block->data.vorbis_comment.comments[i].entry),
                                            block->data.vorbis_comment.comments[i].length);
                else if (type == FLAC__METADATA_TYPE_PICTURE)
                    found.emplace_back (reinterpret_cast<const char*> (block->data.picture.data), block->data.picture.data_length);
                FLAC__metadata_object_delete (block);
            }
        while (FLAC__metadata_simple_iterator_next (iterator));
    FLAC__metadata_simple_iterator_delete (iterator);
    return found;
}

/** Adds tags and a picture to a FLAC file in place. */
void tagFlac (const juce::File& file)
{
    auto* chain = FLAC__metadata_chain_new();
    ASSERT_TRUE (FLAC__metadata_chain_read (chain, file.getFullPathName().toRawUTF8()));
    auto* iterator = FLAC__metadata_iterator_new();
    FLAC__metadata_iterator_init (iterator, chain);
    FLAC__StreamMetadata* tags = nullptr; // the encoder's own comment block, with its vendor string
    do
        if (FLAC__metadata_iterator_get_block_type (iterator) == FLAC__METADATA_TYPE_VORBIS_COMMENT)
            tags = FLAC__metadata_iterator_get_block (iterator);
    while (FLAC__metadata_iterator_next (iterator));
    ASSERT_NE (tags, nullptr);
    for (const char* tag : { "TITLE=Take 3", "ARTIST=Someone" })
    {
        FLAC__StreamMetadata_VorbisComment_Entry entry { static_cast<FLAC__uint32> (std::strlen (tag)), reinterpret_cast<FLAC__byte*> (const_cast<char*> (tag)) };
        FLAC__metadata_object_vorbiscomment_append_comment (tags, entry, true);
    }
    auto* picture = FLAC__metadata_object_new (FLAC__METADATA_TYPE_PICTURE);
    std::string png = "\x89PNG\r\n\x1a\n not really a picture";
    FLAC__metadata_object_picture_set_mime_type (picture, const_cast<char*> ("image/png"), true);
    FLAC__metadata_object_picture_set_data (picture, reinterpret_cast<FLAC__byte*> (png.data()), static_cast<FLAC__uint32> (png.size()), true);
    ASSERT_TRUE (FLAC__metadata_iterator_insert_block_after (iterator, picture));
    ASSERT_TRUE (FLAC__metadata_chain_write (chain, true, false));
    FLAC__metadata_iterator_delete (iterator);
    FLAC__metadata_chain_delete (chain);
}
} // namespace

TEST_F (RenderCli, EachOutputKeepsItsInputsFormatAndDepth)
{
    const struct
    {
        const char* makeInput; // sox options for the input, and its name
        juce::StringArray args;
        const char* output;
        const char* type; // soxi -t
        const char* encoding; // soxi -e
        int bits;
    } cases[] = {
        { "-b 32 -e signed in.wav", {}, "in-velmo.wav", "wav", "Signed Integer PCM", 32 },
        { "-b 64 -e float in.wav", {}, "in-velmo.wav", "wav", "Floating Point PCM", 64 },
        { "-b 32 -e float in.wav", {}, "in-velmo.wav", "wav", "Floating Point PCM", 32 },
        { "-b 8 -e unsigned in.wav", {}, "in-velmo.wav", "wav", "Unsigned Integer PCM", 8 },
        { "-b 32 -e signed in.aiff", {}, "in-velmo.aiff", "aiff", "Signed Integer PCM", 32 },
        { "-b 32 -e float in.aifc", {}, "in-velmo.aifc", "aifc", "Floating Point PCM", 32 },
        { "-b 16 -e signed in.aifc", {}, "in-velmo.aifc", "aifc", "Signed Integer PCM", 16 },
        { "-b 16 -e signed in.wav", { "--float", "-o", "out.aiff" }, "out.aiff", "aifc", "Floating Point PCM", 32 },
        { "-b 64 -e float in.wav", { "-o", "out.aiff" }, "out.aiff", "aifc", "Floating Point PCM", 64 },
        { "-b 64 -e float in.wav", { "-o", "out.flac" }, "out.flac", "flac", "FLAC", 24 },
    };
    for (const auto& c : cases)
    {
        const juce::String input = juce::String (c.makeInput).fromLastOccurrenceOf (" ", false, false);
        ASSERT_EQ (runPipeline (juce::String ("rm -f in.* out.*; sox -n -r 44100 -c 2 ") + c.makeInput + " synth 1 sine 300 sine 1234 vol 0.5").exitCode, 0);
        juce::StringArray args { input, "--depth", "0", "-q" };
        args.addArray (c.args);
        const auto result = run (args);
        ASSERT_EQ (result.exitCode, 0) << c.makeInput << ": " << result.output;

        const auto described = runPipeline (juce::String ("soxi -t ") + c.output + " && soxi -e " + c.output + " && soxi -b " + c.output);
        EXPECT_EQ (described.output, juce::String (c.type) + "\n" + c.encoding + "\n" + juce::String (c.bits) + "\n") << c.makeInput << " -> " << c.output;

        // At depth 0 the audio comes back as it was.
        ASSERT_EQ (runPipeline (juce::String ("sox ") + input + " -e float -b 32 ref.wav && sox " + c.output + " -e float -b 32 got.wav").exitCode, 0);
        // The engine works in 32-bit floats, which carry 24 bits: a deeper input comes back
        // within one float step (2^-24 below full scale), the rest bit for bit.
        const juce::String made (c.makeInput);
        const bool deeperThanFloat = made.startsWith ("-b 64") || made.startsWith ("-b 32 -e signed");
        EXPECT_LE (largestDifference (read (file ("got.wav")).samples, read (file ("ref.wav")).samples), deeperThanFloat ? 0x1.0p-24f : 0.0f)
            << c.makeInput << " -> " << c.output;
    }

    // A float WAV has the 18-byte format chunk and the fact chunk its format asks for (sox
    // warns about a 16-byte one), and extensible stays extensible.
    ASSERT_EQ (runPipeline ("rm -f in.*; sox -n -r 48000 -c 2 -b 32 -e float in.wav synth 0.2 sine 300 && velmo-render in.wav -o f.wav -q"
                            " && sox -n -r 48000 -c 2 -b 24 in.wav synth 0.2 sine 300 && velmo-render in.wav -o ex.wav -q").exitCode, 0);
    const auto floatChunks = chunksOf (file ("f.wav"));
    EXPECT_EQ (chunkData (floatChunks, "fmt ").size(), 18u);
    EXPECT_EQ (chunkData (floatChunks, "fact").size(), 4u);
    EXPECT_EQ (runPipeline ("sox -V2 f.wav -n 2>&1").output, "");
    EXPECT_EQ (chunkData (chunksOf (file ("in.wav")), "fmt ").size(), 40u) << "sox writes 24 bits as WAVE_FORMAT_EXTENSIBLE";
    EXPECT_EQ (chunkData (chunksOf (file ("ex.wav")), "fmt ").substr (0, 2), std::string ("\xfe\xff", 2));

    // Too hot for FLAC's integers: the advice is one FLAC can follow.
    ASSERT_EQ (runPipeline ("sox -n -r 48000 -c 1 -b 32 -e float hot.wav synth 0.5 sine 300 vol 0.9").exitCode, 0);
    const auto hot = run ({ "hot.wav", "--depth", "0", "--trim", "6", "-o", "hot.flac" });
    EXPECT_EQ (hot.exitCode, 0);
    EXPECT_TRUE (hot.output.contains ("lower --trim, or write .wav or .aiff with --float (FLAC holds no float)")) << hot.output;
}

TEST_F (RenderCli, ANameThatIsNotUtf8KeepsItsBytes)
{
    write (file ("in.wav"), testSignal (1, 4800), 48000.0, 16);
    // lat\xe9n.wav (Latin-1), and a stray byte at the end of a name, where a lead byte would
    // swallow the terminating zero.
    const auto result = runPipeline ("cp in.wav \"$(printf 'lat\\351n.wav')\" && cp in.wav \"$(printf 'end\\303.wav')\""
                                     " && velmo-render \"$(printf 'lat\\351n.wav')\" \"$(printf 'end\\303.wav')\" --depth 0 -j 1 --json r.json"
                                     " && test -f \"$(printf 'lat\\351n-velmo.wav')\" && test -f \"$(printf 'end\\303-velmo.wav')\""
                                     " && velmo-render \"$(printf 'lat\\351n.wav')\" -o \"$(printf 'f\\377/o\\376.flac')\" -q"
                                     " && test -f \"$(printf 'f\\377/o\\376.flac')\" && echo all there");
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("all there")) << result.output;
    EXPECT_EQ (runPipeline ("velmo-render \"$(printf 'lat\\351n.wav')\" -o x.wav -q --json - | grep -c 'lat\\\\udce9n.wav'").output.trim(), "1")
        << "JSON writes the stray byte as Python's surrogateescape reads it back";
    EXPECT_TRUE (file ("r.json").loadFileAsString().contains ("\\udce9n-velmo.wav"));
    const auto report = runPipeline ("velmo-render \"$(printf 'lat\\351n.wav')\" -o x.wav | od -c | grep -c '351'");
    EXPECT_EQ (report.output.trim(), "1") << "the report prints the name's own byte";
}

TEST_F (RenderCli, MetadataIsCarriedOverToAnOutputOfTheSameContainer)
{
    const std::string bext = std::string ("A take").append (250, '\0') + std::string (354, 'x');
    const std::string info = "INFO" + chunk ("INAM", std::string ("Take 3\0", 7)) + chunk ("IART", std::string ("Someone\0", 8));
    const std::string cue = std::string ("\x01\0\0\0\x01\0\0\0\xc0\x5d\0\0data\0\0\0\0\0\0\0\0\xc0\x5d\0\0", 28);
    write (file ("plain.wav"), testSignal (2, 48000), 48000.0, 24);
    addChunks (file ("plain.wav"), file ("tagged.wav"), chunk ("bext", bext) + chunk ("PEAK", std::string (24, '\1')) + chunk ("LIST", info), chunk ("cue ", cue));

    const struct
    {
        juce::StringArray args;
        const char* output;
    } wavCases[] = { { { "tagged.wav", "-o", "out.wav" }, "out.wav" }, { { "tagged.wav", "--float", "-o", "float.wav" }, "float.wav" } };
    for (const auto& c : wavCases)
    {
        auto args = c.args;
        args.add ("-q");
        ASSERT_EQ (run (args).exitCode, 0);
        const auto chunks = chunksOf (file (c.output));
        EXPECT_EQ (chunkData (chunks, "bext"), bext) << c.output;
        EXPECT_EQ (chunkData (chunks, "LIST"), info) << c.output;
        EXPECT_EQ (chunkData (chunks, "cue "), cue) << c.output << ": cue points after the audio are kept too";
        EXPECT_EQ (chunkData (chunks, "PEAK"), "(none)") << c.output << ": the input's peaks are not the output's";
    }
    const auto piped = runPipeline ("velmo-render - -o - -q < tagged.wav > piped.wav");
    ASSERT_EQ (piped.exitCode, 0) << piped.output;
    EXPECT_EQ (chunkData (chunksOf (file ("piped.wav")), "bext"), bext) << "a stream keeps what comes before its audio";

    // AIFF: text and markers.
    write (file ("plain.aiff"), testSignal (1, 20000), 44100.0, 16);
    const std::string name = "Take 3", annotation = "odd length";
    const std::string marker = std::string ("\0\x01\0\x01\0\0\x27\x10\x04", 9) + "cue1";
    addChunks (file ("plain.aiff"), file ("tagged.aiff"), chunk ("NAME", name, true) + chunk ("ANNO", annotation, true) + chunk ("MARK", marker, true), {});
    ASSERT_EQ (run ({ "tagged.aiff", "-o", "out.aiff", "-q" }).exitCode, 0);
    const auto aiffChunks = chunksOf (file ("out.aiff"));
    EXPECT_EQ (chunkData (aiffChunks, "NAME"), name);
    EXPECT_EQ (chunkData (aiffChunks, "ANNO"), annotation);
    EXPECT_EQ (chunkData (aiffChunks, "MARK"), marker);

    // FLAC: tags and pictures.
    ASSERT_EQ (run ({ "plain.wav", "--depth", "0", "-o", "plain.flac", "-q" }).exitCode, 0);
    tagFlac (file ("plain.flac"));
    const auto fromFlac = run ({ "plain.flac", "-o", "out.flac", "-q" });
    ASSERT_EQ (fromFlac.exitCode, 0) << fromFlac.output;
    const auto tags = flacBlocks (file ("out.flac"), FLAC__METADATA_TYPE_VORBIS_COMMENT);
    EXPECT_EQ (tags, (std::vector<std::string> { "TITLE=Take 3", "ARTIST=Someone" }));
    EXPECT_EQ (flacBlocks (file ("out.flac"), FLAC__METADATA_TYPE_PICTURE), flacBlocks (file ("plain.flac"), FLAC__METADATA_TYPE_PICTURE));
    EXPECT_EQ (flacBlocks (file ("out.flac"), FLAC__METADATA_TYPE_PICTURE).size(), 1u);
    ASSERT_EQ (runPipeline ("sox out.flac -b 24 from-flac.wav").exitCode, 0);
    EXPECT_LE (largestDifference (read (file ("from-flac.wav")).samples, read (file ("out.wav")).samples), 1.0e-5f)
        << "the FLAC and WAV outputs hold the same audio";

    EXPECT_TRUE (run ({ "--help" }).output.contains ("broadcast")) << "--help says what is carried over";
}

namespace
{
/** One of the crafted inputs (tests/fuzz/file-seeds, written by make_file_seeds.py). */
juce::String crafted (const char* name)
{
    return juce::File (buildPaths::fileCorpus).getChildFile (name).getFullPathName();
}

/** A file as sox reads it (the framework's reader takes no 64-bit float WAV), with its depth. */
RenderCli::Audio readThroughSox (const RenderCli& cli, const juce::String& name)
{
    const auto described = cli.runPipeline ("sox '" + name + "' -e float -b 32 as-float.wav && soxi -b '" + name + "' && soxi -e '" + name + "'");
    auto audio = RenderCli::read (cli.file ("as-float.wav"));
    const auto lines = juce::StringArray::fromLines (described.output.trim());
    audio.bits = described.exitCode == 0 ? static_cast<unsigned int> (lines[0].getIntValue()) : 0;
    audio.isFloat = lines[1].contains ("Floating");
    return audio;
}

/** The largest error a render at depth 0 may leave in a `bits`-bit output: its last bit, or the
    engine's own float rounding (below -126 dB) in a float one. */
float lastBit (unsigned int bits, bool isFloat)
{
    return (isFloat ? 0.0f : std::ldexp (1.0f, 1 - static_cast<int> (bits))) + 5.0e-7f;
}
} // namespace

TEST_F (RenderCli, EveryCraftedInputRendersItsAudioOrIsRefusedInALine)
{
    // Each readable one holds reference.wav's audio: 50 ms of stereo tones at 48 kHz.
    const auto reference = read (crafted ("reference.wav")).samples;
    const struct
    {
        const char* input;
        juce::StringArray extraArgs;
        unsigned int bits; // of the output; 0: refused
        const char* message; // the refusal's reason
    } cases[] = {
        // Depths that are not whole bytes, left-justified in the next whole byte.
        { "bits12.wav", {}, 16, "" },
        { "bits20.wav", {}, 24, "" },
        { "bits7.wav", {}, 8, "" },
        { "bits12.aiff", {}, 16, "" },
        // Chunks and lengths other programs read past.
        { "junk-empty.wav", {}, 16, "" },
        { "fact-empty.wav", {}, 16, "" },
        { "odd-no-pad.wav", {}, 16, "" },
        { "list-huge.wav", {}, 16, "" },
        { "list-long.wav", {}, 16, "" },
        { "fmt-huge.wav", {}, 16, "" },
        { "riff-20.wav", {}, 16, "" },
        { "comm-frames-max.aiff", {}, 16, "" },
        { "comm-frames-0.aiff", {}, 16, "" },
        // AIFF whose SSND chunk is hard to find, or missing.
        { "form-10.aiff", {}, 16, "" },
        { "odd-no-pad.aiff", {}, 16, "" },
        { "no-ssnd.aiff", {}, 0, "no-ssnd.aiff: it has no SSND chunk (its samples)" },
        // AIFF-C: 64-bit floats, little-endian integers.
        { "fl64.aifc", {}, 64, "" },
        { "sowt.aifc", {}, 16, "" },
        // FLAC: the frames are trusted over STREAMINFO, whose checksum is checked.
        { "reference.flac", {}, 16, "" },
        { "bits24-over-16.flac", {}, 16, "" },
        { "mono-over-stereo.flac", {}, 16, "" },
        { "rate-44k1-over-48k.flac", {}, 16, "" },
        { "total-1000.flac", {}, 16, "" },
        { "total-huge.flac", {}, 0, "total-huge.flac: input ends early: " },
        { "total-huge.flac", { "--allow-short" }, 16, "" },
        { "md5-wrong.flac", {}, 0, "md5-wrong.flac: its audio does not match the MD5 checksum in its header" },
        // What cannot be read.
        { "no-data.wav", {}, 0, "no-data.wav: it has no data chunk (its samples)" },
        { "adpcm.wav", {}, 0, "adpcm.wav: its WAV format 2 is not read here" },
        { "block-align.wav", {}, 0, "block-align.wav: its format chunk's block of 3 bytes does not hold 2 samples of 2 bytes" },
        { "ulaw.aifc", {}, 0, "ulaw.aifc: its AIFF-C compression 'ulaw' is not read here" },
        { "cut.aiff", {}, 0, "cut.aiff: input ends early: " },
    };
    for (const auto& c : cases)
    {
        const juce::String what = juce::String (c.input) + " " + c.extraArgs.joinIntoString (" ");
        file ("out.wav").replaceWithText ("an earlier result");
        juce::StringArray args { crafted (c.input), "--depth", "0", "-o", "out.wav", "-q" };
        args.addArray (c.extraArgs);
        const auto result = run (args);
        if (c.bits == 0)
        {
            EXPECT_EQ (result.exitCode, 1) << what << "\n" << result.output;
            EXPECT_TRUE (result.output.contains (c.message)) << what << "\n" << result.output;
            EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
            EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier result") << what;
            continue;
        }
        ASSERT_EQ (result.exitCode, 0) << what << "\n" << result.output;
        const auto out = readThroughSox (*this, "out.wav");
        EXPECT_EQ (out.rate, 48000.0) << what;
        EXPECT_EQ (out.bits, c.bits) << what;
        EXPECT_EQ (out.samples.getNumChannels(), 2) << what;
        EXPECT_EQ (out.samples.getNumSamples(), reference.getNumSamples()) << what;
        EXPECT_LE (largestDifference (out.samples, reference), lastBit (out.bits, out.isFloat)) << what;
    }
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, ".*").size(), 0) << "no partial files left behind";
}

TEST_F (RenderCli, CraftedInputsThroughAPipeRenderTheirAudioOrAreRefused)
{
    const auto reference = read (crafted ("reference.wav")).samples;
    for (const auto* name : { "bits12.wav", "junk-empty.wav", "odd-no-pad.wav", "list-long.wav", "riff-20.wav" })
    {
        const auto result = runPipeline ("velmo-render - --depth 0 -o out.wav -q < '" + crafted (name) + "'");
        ASSERT_EQ (result.exitCode, 0) << name << "\n" << result.output;
        EXPECT_LE (largestDifference (read (file ("out.wav")).samples, reference), lastBit (16, false)) << name;
    }
    // A format chunk whose size runs 30 000 bytes into the samples: the walk reads ahead to find
    // the data chunk, and what it read ahead is where the samples of the stream go on.
    write (file ("long.wav"), testSignal (1, 48000), 48000.0, 16);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file ("long.wav").loadFileAsData (bytes));
    const auto* begin = static_cast<const char*> (bytes.getData());
    const char tag[] = "fmt ";
    const auto format = static_cast<size_t> (std::search (begin, begin + bytes.getSize(), tag, tag + 4) - begin);
    ASSERT_LT (format + 8, bytes.getSize());
    bytes.copyFrom ("\x30\x75\0\0", static_cast<int> (format) + 4, 4); // 30 000
    ASSERT_TRUE (file ("fmt-long.wav").replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_EQ (run ({ "fmt-long.wav", "--depth", "0", "-o", "from-file.wav", "-q" }).exitCode, 0);
    const auto piped = runPipeline ("velmo-render - --depth 0 -o from-pipe.wav -q < fmt-long.wav");
    ASSERT_EQ (piped.exitCode, 0) << piped.output;
    const auto fromFile = read (file ("from-file.wav")).samples;
    EXPECT_EQ (fromFile.getNumSamples(), 48000);
    EXPECT_EQ (largestDifference (read (file ("from-pipe.wav")).samples, fromFile), 0.0f);

    // A length past the end cannot be stepped over in a stream: it is read to the stream's end.
    const auto huge = runPipeline ("velmo-render - -o huge.wav -q < '" + crafted ("list-huge.wav") + "'");
    EXPECT_EQ (huge.exitCode, 1) << huge.output;
    EXPECT_TRUE (huge.output.contains ("cannot read standard input: it has no data chunk (its samples)")) << huge.output;
    EXPECT_FALSE (file ("huge.wav").exists());
}

TEST_F (RenderCli, ABatchNeverRendersAnEarlierFilesAudio)
{
    // The odd depths follow a loud file in one renderer: each output is its own input's audio.
    write (file ("loud.wav"), testSignal (2, 96000), 48000.0, 24);
    const auto result = run ({ "loud.wav", crafted ("bits12.wav"), crafted ("bits20.wav"), crafted ("bits7.wav"), crafted ("bits12.aiff"),
                               "--depth", "0", "-o", "batch", "-j", "1", "-q" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto reference = read (crafted ("reference.wav")).samples;
    for (const auto* name : { "bits12.wav", "bits20.wav", "bits7.wav", "bits12.aiff" })
    {
        const auto out = read (file ("batch").getChildFile (name));
        EXPECT_LE (largestDifference (out.samples, reference), lastBit (out.bits, false)) << name;
    }
}

TEST_F (RenderCli, TheSixtyFourBitFloatAiffItWritesReadsBack)
{
    ASSERT_EQ (runPipeline ("sox '" + crafted ("reference.wav") + "' -e float -b 64 in.wav"
                            " && velmo-render in.wav --depth 0 -o out.aiff -q && velmo-render out.aiff --depth 0 -o back.wav -q")
                   .exitCode,
               0);
    const auto back = readThroughSox (*this, "back.wav");
    EXPECT_EQ (back.bits, 64u);
    EXPECT_LE (largestDifference (back.samples, read (crafted ("reference.wav")).samples), 2 * lastBit (64, true)) << "two renders";
}

TEST_F (RenderCli, SixtyFourBitSamplesBeyondAFloatsRangeAreClampedAndCountedNotSilenced)
{
    // Four finite samples past a float's largest: out of range, as a float's 1e37 is, not "not numbers".
    const auto result = run ({ crafted ("fl64-beyond-float.wav"), "-o", "out.wav", "--json", "report.json" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("out of range: 4 input samples")) << result.output;
    EXPECT_FALSE (result.output.contains ("not numbers")) << result.output;
    const auto json = juce::JSON::parse (file ("report.json"));
    EXPECT_EQ (static_cast<int> (json["files"][0]["outOfRangeSamples"]), 4);
    EXPECT_EQ (static_cast<int> (json["files"][0]["nonFiniteSamples"]), 0);
}

TEST_F (RenderCli, OnlyMetadataChunksThatParseAreCarriedOver)
{
    // A COMT chunk whose count promises five comments and holds one: other readers refuse a file
    // that has it. The good name beside it goes on; so does a sound COMT.
    ASSERT_EQ (run ({ crafted ("comt-broken.aiff"), "-o", "out.aiff", "-q" }).exitCode, 0);
    const auto chunks = chunksOf (file ("out.aiff"));
    EXPECT_EQ (chunkData (chunks, "NAME"), "Take 3");
    EXPECT_EQ (chunkData (chunks, "COMT"), "(none)");
    EXPECT_EQ (runPipeline ("soxi out.aiff > /dev/null").exitCode, 0);

    const std::string comment = std::string ("\0\x01\0\0\0\0\0\0\0\x04good", 14);
    write (file ("plain.aiff"), testSignal (2, 4800), 48000.0, 16);
    addChunks (file ("plain.aiff"), file ("comment.aiff"), chunk ("COMT", comment, true), {});
    ASSERT_EQ (run ({ "comment.aiff", "-o", "kept.aiff", "-q" }).exitCode, 0);
    EXPECT_EQ (chunkData (chunksOf (file ("kept.aiff")), "COMT"), comment);

    // A LIST whose length runs into the audio is not a LIST; one in a file whose RIFF length is wrong is.
    ASSERT_EQ (run ({ crafted ("list-long.wav"), "-o", "long.wav", "-q" }).exitCode, 0);
    EXPECT_EQ (chunkData (chunksOf (file ("long.wav")), "LIST"), "(none)");
    ASSERT_EQ (run ({ crafted ("riff-20.wav"), "-o", "riff.wav", "-q" }).exitCode, 0);
    EXPECT_EQ (chunkData (chunksOf (file ("riff.wav")), "LIST"), "INFO" + chunk ("INAM", std::string ("Take 3\0\0", 8)));
}
