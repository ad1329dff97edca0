/*
 * Finds the format, the samples and the chunks worth carrying over in a WAV or AIFF input, and
 * tolerates wrong lengths and missing pad bytes. walkChunks() recognises the container from the
 * first 12 bytes, then Walk::run() steps from chunk to chunk while take() hands each to its
 * parser. The parsers fill one shared PcmHeader; a text in its problem field ends the walk and
 * marks the input as unreadable. finish() settles the frame count once all that can be reached has
 * been seen. The same walk serves files and streams, the latter without stepping past the samples.
 */
#include "audio_io/ChunkWalk.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
constexpr juce::uint32 noLength = 0xffffffff;
// How far past a chunk whose length is wrong the walk looks for the next one: no tag list or
// marker list comes near it.
constexpr juce::int64 fileSearchSpan = SourceFile::largestChunk;
// Matches the amount ByteSource keeps behind a stream's last read.
constexpr juce::int64 streamSearchSpan = 1 << 16;

// Chunk IDs are four bytes without a terminator, so they are compared by length and not as
// strings.
bool is (const char* id, const char* tag)
{
    return std::memcmp (id, tag, 4) == 0;
}

bool isOneOf (const char* id, std::initializer_list<const char*> ids)
{
    return std::any_of (ids.begin(), ids.end(), [id] (const char* tag) { return is (id, tag); });
}

// Tells a likely chunk ID from arbitrary bytes. The range includes the space, which IDs such as
// "fmt " need.
bool printable (const char* id)
{
    return std::all_of (id, id + 4, [] (char c) { return c >= 0x20 && c <= 0x7e; });
}

juce::uint32 field32 (const char* p, bool bigEndian)
{
    return bigEndian ? juce::ByteOrder::bigEndianInt (p) : juce::ByteOrder::littleEndianInt (p);
}

juce::uint16 field16 (const char* p, bool bigEndian)
{
    return bigEndian ? juce::ByteOrder::bigEndianShort (p) : juce::ByteOrder::littleEndianShort (p);
}

/** The IEEE 754 80-bit extended number AIFF gives its sample rate in. */
double extended80 (const char* p)
{
    const auto exponent = static_cast<int> (juce::ByteOrder::bigEndianShort (p) & 0x7fff);
    const auto mantissa = juce::ByteOrder::bigEndianInt64 (p + 2);
    if (exponent == 0 && mantissa == 0)
        return 0.0;
    // The mantissa has its integer bit on top, hence the extra 63. For 44100 the exponent is 16398
    // and the mantissa 0xAC44 followed by 48 zero bits; the scale is 2^(15 - 63) = 2^-48, which
    // leaves 0xAC44 = 44100. The sign shares the first two bytes with the exponent, so it was
    // masked off above and is tested below.
    const auto value = std::ldexp (static_cast<double> (mantissa), exponent - 16383 - 63);
    return (static_cast<unsigned char> (p[0]) & 0x80) != 0 ? -value : value;
}

juce::String tagText (const char* id)
{
    return printable (id) ? "'" + juce::String (id, 4) + "'" : "0x" + juce::String::toHexString (id, 4, 0);
}

// One pass over the chunks. at is the offset of a chunk's ID, its body starts 8 bytes later, and
// end is -1 for a stream, where no length can be checked against the input's size.
class Walk
{
public:
    Walk (ByteSource& s, PcmHeader& h, bool aiff) : source (s), header (h), bigEndian (aiff), end (s.length()) {}

    void run();

private:
    const char* audioId() const { return bigEndian ? "SSND" : "data"; }
    const char* formatId() const { return bigEndian ? "COMM" : "fmt "; }
    bool isKnown (const char* id) const
    {
        return bigEndian ? isOneOf (id, { "COMM", "SSND", "FVER", "MARK", "INST", "COMT", "NAME", "AUTH", "(c) ", "ANNO", "APPL",
                                          "ID3 ", "id3 ", "CHAN", "MIDI", "AESD" })
                         : isOneOf (id, { "fmt ", "data", "fact", "LIST", "JUNK", "junk", "bext", "cue ", "PEAK", "ds64", "iXML",
                                          "axml", "cart", "smpl", "inst", "id3 ", "ID3 ", "levl", "PAD ", "FLLR", "plst", "acid" });
    }

    juce::uint32 sizeOf (const char* chunk) const { return field32 (chunk + 4, bigEndian); }
    /** Whether a chunk's content lies within the file. The audio may be cut short: that is
        told as an early end, not here. */
    bool fits (juce::int64 at, const char* chunk) const
    {
        // In a file of 1000 bytes, a chunk at 900 with a length of 100 would end at 1008 and does
        // not fit.
        return end < 0 || is (chunk, audioId()) || at + 8 + static_cast<juce::int64> (sizeOf (chunk)) <= end;
    }
    // Peeks at a possible chunk header. On a stream the bytes read stay in the source, so the walk
    // can read them again.
    bool plausibleAt (juce::int64 at)
    {
        char chunk[8];
        return source.read (at, chunk, 8) == 8 && printable (chunk) && fits (at, chunk);
    }
    juce::int64 findKnownChunk (juce::int64 from);

    /** Reads a chunk; false when the walk ends with it. */
    bool take (juce::int64 at, const char* chunk, bool complete);
    bool takeWavFormat (juce::int64 body, juce::int64 size);
    bool takeAiffFormat (juce::int64 body, juce::int64 size);
    bool takeAudio (juce::int64 at, juce::uint32 size);
    void keep (juce::int64 body, const char* chunk);
    void finish();

    ByteSource& source;
    PcmHeader& header;
    const bool bigEndian;
    const juce::int64 end;

    bool haveFormat = false, haveAudio = false;
    juce::int64 rf64DataSize = -1; // an RF64 file's data size, from its ds64 chunk
    juce::int64 audioBytes = -1; // -1: to the end
    juce::int64 commFrames = -1;
    std::optional<RawChunk> pending; // kept once the chunk after it shows its length was right
};

juce::int64 Walk::findKnownChunk (juce::int64 from)
{
    const auto span = source.canSeek() ? fileSearchSpan : streamSearchSpan;
    const auto limit = end < 0 ? from + span : std::min (end, from + span);
    char block[4096 + 3];
    for (auto at = from; at + 8 <= limit;)
    {
        const int got = source.read (at, block, sizeof (block));
        if (got < 8)
            return -1;
        // A printable ID is not enough here, since text inside a tag would pass as one; the name
        // has to be a known one as well.
        for (int i = 0; i + 4 <= got; ++i)
            if (isKnown (block + i) && plausibleAt (at + i))
                return at + i;
        // Steps three bytes less than were read, so an ID split across two blocks is found in the
        // second. At least 8 bytes were read, so the search moves on each time.
        at += got - 3;
    }
    return -1;
}

void Walk::keep (juce::int64 body, const char* chunk)
{
    const auto size = sizeOf (chunk);
    const bool wanted = bigEndian ? SourceFile::keepsAiffChunk (chunk) : SourceFile::keepsWavChunk (chunk);
    // Chunks that are unwanted, too large, cut short or not parseable are left out without an
    // error, as the samples can be read without them.
    if (! wanted || size > SourceFile::largestChunk)
        return;
    RawChunk kept;
    std::memcpy (kept.id.data(), chunk, 4);
    kept.data.setSize (size);
    if (source.read (body, kept.data.getData(), static_cast<int> (size)) != static_cast<int> (size)
        || ! SourceFile::parses (kept, bigEndian))
        return;
    // Held back, not yet added: run() adds it when the next chunk, or the end of the input,
    // confirms this one's length.
    pending = std::move (kept);
}

bool Walk::takeWavFormat (juce::int64 body, juce::int64 size)
{
    char f[40] = {};
    const int got = source.read (body, f, static_cast<int> (std::min<juce::int64> (size, sizeof (f))));
    // The first 16 bytes hold all the fields a plain format chunk has; the ones after them are
    // read for the extensible form alone.
    if (got < 16)
    {
        header.problem = "its format chunk is too short";
        return false;
    }
    const auto tag = field16 (f, false);
    // Tag 0xfffe moves the real format code to the start of the sub-format at offset 24, so 26
    // bytes are needed to read it.
    const bool extensible = tag == 0xfffe && got >= 26;
    const auto subTag = extensible ? field16 (f + 24, false) : tag;
    auto& e = header.encoding;
    e.numChannels = field16 (f + 2, false);
    e.sampleRate = field32 (f + 4, false);
    const int blockAlign = field16 (f + 12, false);
    const int containerBits = field16 (f + 14, false);
    const int validBits = extensible ? field16 (f + 18, false) : 0;
    header.description.wavExtensible = tag == 0xfffe;
    e.isFloat = subTag == 3;
    // Samples of 24 valid bits in a 32-bit container give bits = 24 and sampleBytes = 4. Valid
    // bits of zero, or more than the container holds, are ignored.
    e.bits = validBits > 0 && validBits <= containerBits ? validBits : containerBits;
    e.sampleBytes = (containerBits + 7) / 8;
    e.unsignedBytes = e.sampleBytes == 1;
    // The first test that fails supplies the message. Passing them all means at least one channel
    // and one byte per sample, a frame size that finish() can divide by.
    if (subTag != 1 && subTag != 3)
        header.problem = "its WAV format " + juce::String::toHexString (static_cast<int> (subTag))
                         + " is not read here; velmo-render reads integer PCM and float WAV";
    else if (e.numChannels < 1)
        header.problem = "its format chunk gives no channels";
    else if (e.isFloat ? containerBits != 32 && containerBits != 64 : containerBits < 1 || containerBits > 32)
        header.problem = juce::String (containerBits) + "-bit " + (e.isFloat ? "float" : "integer") + " samples are not read here";
    else if (blockAlign != e.frameBytes())
        header.problem = "its format chunk's block of " + juce::String (blockAlign) + " bytes does not hold " + juce::String (e.numChannels)
                         + " samples of " + juce::String (e.sampleBytes) + " bytes";
    haveFormat = true;
    return header.problem.isEmpty();
}

bool Walk::takeAiffFormat (juce::int64 body, juce::int64 size)
{
    char c[22] = {};
    const bool aifc = header.description.aifc;
    // Channels (2), frame count (4), bits (2) and sample rate (10) make 18 bytes; AIFF-C adds a
    // four-byte compression code.
    const int wanted = aifc ? 22 : 18;
    if (size < wanted || source.read (body, c, wanted) != wanted)
    {
        header.problem = "its COMM chunk is too short";
        return false;
    }
    auto& e = header.encoding;
    e.numChannels = field16 (c, true);
    commFrames = field32 (c + 2, true);
    // Read as signed, so a count with its top bit set turns negative and is refused with the ones
    // below 1.
    const int bits = static_cast<juce::int16> (field16 (c + 6, true));
    e.sampleRate = extended80 (c + 8);
    e.bigEndian = true;
    const char* compression = aifc ? c + 18 : "NONE";
    if (isOneOf (compression, { "NONE", "twos", "sowt" }))
    {
        // "sowt" is uncompressed audio with its bytes in little-endian order; the other two are
        // big-endian.
        e.bigEndian = ! is (compression, "sowt");
        e.bits = bits;
        e.sampleBytes = (bits + 7) / 8;
        if (bits < 1 || bits > 32)
            header.problem = juce::String (bits) + "-bit samples are not read here";
    }
    else if (isOneOf (compression, { "fl32", "FL32", "fl64", "FL64" }))
    {
        e.isFloat = true;
        // The third character separates fl32 from fl64. The width comes from this code, and the
        // bit count in the chunk is not used.
        e.bits = compression[2] == '3' ? 32 : 64;
        e.sampleBytes = e.bits / 8;
    }
    else
    {
        header.problem = "its AIFF-C compression " + tagText (compression)
                         + " is not read here; velmo-render reads uncompressed and float AIFF";
    }
    if (header.problem.isEmpty() && e.numChannels < 1)
        header.problem = "its COMM chunk gives no channels";
    haveFormat = true;
    return header.problem.isEmpty();
}

// Records where the samples start and how many bytes they take, -1 meaning up to the end. Returns
// whether the walk can go on to the chunks behind them.
bool Walk::takeAudio (juce::int64 at, juce::uint32 size)
{
    haveAudio = true;
    // In an AIFF file whose SSND chunk comes first the encoding is not filled in yet; just the WAV
    // branch uses this value.
    const auto frameBytes = static_cast<juce::int64> (header.encoding.frameBytes());
    if (bigEndian)
    {
        char offsets[8];
        if (size < 8 || source.read (at + 8, offsets, 8) != 8)
        {
            header.problem = "its SSND chunk is too short";
            return false;
        }
        const auto offset = static_cast<juce::int64> (field32 (offsets, true));
        // The SSND body opens with two 32-bit fields, the offset and a block size, ahead of the
        // samples. A chunk at 38 with offset 0 has its samples at 54, and its length counts those
        // 8 bytes too.
        header.dataStart = at + 16 + offset;
        const bool known = size != noLength && size >= 8 + offset;
        audioBytes = known ? size - 8 - offset : -1;
    }
    else
    {
        header.dataStart = at + 8;
        // No length: 0 or 0xFFFFFFFF (a program writing into a pipe), or sox's mark for a pipe
        // (the last whole frame below 0x7ffff000); RF64 gives it in ds64.
        const bool soxMark = size <= 0x7ffff000 && size > 0x7ffff000 - frameBytes;
        // With 6-byte frames sox's mark is 2147479548, the last multiple of 6 below 0x7ffff000. A
        // length of 0 means an empty chunk if a file has a plausible chunk right after it, and
        // otherwise that the samples run to the end.
        if (rf64DataSize >= 0 && size == noLength)
            audioBytes = rf64DataSize;
        else if (size == 0 && end >= 0 && plausibleAt (at + 8))
            audioBytes = 0; // really empty: another chunk follows
        else
            audioBytes = size == noLength || size == 0 || soxMark ? -1 : static_cast<juce::int64> (size);
    }
    // A stream cannot come back for what follows its samples; nor can a file whose samples
    // run to its end, or past it.
    return source.canSeek() && audioBytes >= 0 && header.dataStart + audioBytes <= end;
}

// The format and the samples are taken even when complete is false; other chunks are then passed
// over, since their length cannot be relied on.
bool Walk::take (juce::int64 at, const char* chunk, bool complete)
{
    const auto size = static_cast<juce::int64> (sizeOf (chunk));
    const auto body = at + 8;
    if (is (chunk, formatId()))
    {
        if (haveFormat)
            return true; // the first one counts
        return bigEndian ? takeAiffFormat (body, size) : takeWavFormat (body, size);
    }
    if (is (chunk, audioId()))
    {
        if (haveAudio)
            return true;
        if (! haveFormat && ! bigEndian)
        {
            // It cannot be read in order; the framework's reader took such a file for an empty one.
            header.dataBeforeFormat = true;
            header.problem = "its samples come before the format chunk that describes them";
            return false;
        }
        // A file that seeks can note the samples' place and find COMM later; a stream would have
        // gone past them by then.
        if (! haveFormat && ! source.canSeek())
        {
            header.problem = "its samples come before the COMM chunk that describes them";
            return false;
        }
        return takeAudio (at, static_cast<juce::uint32> (size));
    }
    // The ds64 body starts with the 64-bit RIFF size, followed at byte 8 by the data size that
    // takeAudio() uses.
    if (! bigEndian && is (chunk, "ds64") && size >= 16)
    {
        char sizes[16];
        if (source.read (body, sizes, 16) == 16)
            rf64DataSize = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (sizes + 8));
        return true;
    }
    if (complete)
        keep (body, chunk);
    return true;
}

void Walk::run()
{
    // The first chunk follows the 12 bytes of container ID, size and type. lastBody is -1 while
    // there is no chunk body to search again.
    juce::int64 at = 12, lastBody = -1;
    for (;;)
    {
        char chunk[8];
        if (source.read (at, chunk, 8) != 8)
            break;
        if (! printable (chunk))
        {
            // The last chunk's length was wrong: its end is not a chunk.
            pending.reset();
            if (haveAudio || lastBody < 0)
                break;
            // The search restarts inside the last chunk's body, because a length that was too
            // large has jumped over whatever followed. Clearing lastBody prevents a second search
            // until another chunk has been stepped over.
            const auto found = findKnownChunk (lastBody);
            lastBody = -1;
            if (found < 0)
                break;
            at = found;
            continue;
        }
        // A printable ID right behind the held chunk is the proof of its length that it was
        // waiting for.
        if (pending)
            header.description.chunks.push_back (std::move (*pending));
        pending.reset();

        const bool complete = fits (at, chunk);
        if (! take (at, chunk, complete))
            break;
        const auto size = static_cast<juce::int64> (sizeOf (chunk));
        if (! complete)
        {
            // A length past the end of the file: what comes next is found by its name.
            if (haveAudio)
                break;
            const auto found = findKnownChunk (at + 8);
            if (found < 0)
                break;
            at = found;
            continue;
        }
        // Chunks start on even offsets: one at 100 with 5 bytes ends at 113, and the next is
        // expected at 114. If a header is plausible at 113 and not at 114, the pad byte was left
        // out.
        auto next = at + 8 + size + (size & 1);
        // A writer that left out the pad byte after an odd length.
        if ((size & 1) != 0 && ! plausibleAt (next) && plausibleAt (next - 1))
            --next;
        lastBody = at + 8;
        at = next;
    }
    // No chunk follows the last one, so in a file it is confirmed by ending there. The extra 1
    // allows for an odd length without its pad byte at the very end.
    if (pending && (end < 0 || at <= end + 1))
        header.description.chunks.push_back (std::move (*pending));
    finish();
}

void Walk::finish()
{
    // The first problem found is the one reported, so a missing chunk does not replace it.
    if (header.problem.isNotEmpty())
        return;
    const auto frameBytes = static_cast<juce::int64> (header.encoding.frameBytes());
    if (! haveFormat)
    {
        header.problem = bigEndian ? "it has no COMM chunk (the format of its samples)" : "it has no format chunk";
        return;
    }
    if (! haveAudio)
    {
        // AIFF may leave out the samples' chunk when there are none.
        if (bigEndian && commFrames == 0)
        {
            header.dataStart = 12;
            header.promisedFrames = 0;
            return;
        }
        header.problem = bigEndian ? "it has no SSND chunk (its samples)" : "it has no data chunk (its samples)";
        return;
    }
    // Whole frames count: 1003 bytes of 4-byte frames give 250, and the remainder is dropped. For
    // AIFF the smaller count wins, so 1000 frames in COMM over samples for 800 promise 800.
    const auto framesInChunk = audioBytes >= 0 ? audioBytes / frameBytes : -1;
    header.promisedFrames = framesInChunk;
    // COMM counts the frames; a count the SSND chunk cannot hold (0xFFFFFFFF) gives way to it,
    // and so does a count of 0 over samples (a header never finished), as other readers read it.
    if (bigEndian && commFrames > 0)
        header.promisedFrames = framesInChunk >= 0 ? std::min (commFrames, framesInChunk) : commFrames;
}
} // namespace

// Input that is too short or of another kind returns early with no container set and no problem
// text, so callers recognise it by the container.
PcmHeader walkChunks (ByteSource& source)
{
    PcmHeader header;
    char head[12];
    if (source.read (0, head, 12) != 12)
        return header;
    const bool wav = (is (head, "RIFF") || is (head, "RF64")) && is (head + 8, "WAVE");
    const bool aiff = is (head, "FORM") && (is (head + 8, "AIFF") || is (head + 8, "AIFC"));
    if (! wav && ! aiff)
        return header;
    header.description.container = wav ? SourceFile::Container::wav : SourceFile::Container::aiff;
    // Set before the walk, since takeAiffFormat() reads it to know how long the COMM chunk must
    // be.
    header.description.aifc = aiff && is (head + 8, "AIFC");
    Walk (source, header, aiff).run();
    return header;
}
