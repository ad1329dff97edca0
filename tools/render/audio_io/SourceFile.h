#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** A chunk of a WAV or AIFF file, kept byte for byte: its four-letter ID and its content. */
struct RawChunk
{
    std::array<char, 4> id {};
    juce::MemoryBlock data;
};

/**
    What the renderer keeps of an input besides its samples: how they were stored, and the
    metadata that goes on to an output of the same container.

    The chunks kept are those that describe the recording and stay true of it when only the
    sound changes, since the length and the timing do not: in WAV the broadcast extension
    (bext, with its time stamp), LIST (INFO tags, adtl labels), cue points, iXML, axml, cart,
    smpl and inst; in AIFF the text chunks (NAME, AUTH, (c), ANNO), COMT, MARK, INST, APPL and
    ID3. Chunks that describe the audio itself (its format, length or levels: fmt, fact, ds64,
    PEAK, levl, COMM) are written afresh or dropped.
*/
struct SourceFile
{
    enum class Container
    {
        wav,
        aiff,
        flac,
        other
    };

    Container container = Container::other;
    bool wavExtensible = false; // the fmt chunk is WAVE_FORMAT_EXTENSIBLE
    bool aifc = false; // FORM type AIFC, not AIFF
    std::vector<RawChunk> chunks; // to carry over, in file order

    /** Whether a WAV chunk of this ID is carried over. */
    static bool keepsWavChunk (const char* id);
    /** Whether an AIFF chunk of this ID is carried over. */
    static bool keepsAiffChunk (const char* id);

    /** Whether a kept chunk's content is what its ID says: counts and lengths inside it that
        hold. One that does not would make the output a file other readers refuse. */
    static bool parses (const RawChunk& chunk, bool bigEndian);

    /** A chunk larger than this is not carried over: no tag or marker list comes near it. */
    static constexpr juce::uint32 largestChunk = 16u << 20;
};
