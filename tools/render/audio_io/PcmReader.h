#pragma once

#include "audio_io/ByteSource.h"
#include "audio_io/ChunkWalk.h"
#include "audio_io/InputExtent.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>
#include <memory>

/**
    Reads WAV and AIFF samples where one chunk walk (ChunkWalk) found them, from a file or, in
    order, from a stream (standard input, a pipe). Every depth the walk takes: integers of 1 to
    32 bits (stored left-justified in whole bytes, as 12-bit audio is in 16), 32- and 64-bit
    floats (64-bit ones given as floats, as the framework's readers give them); little- and
    big-endian. Every sample handed back is one the input holds, or silence past its end.
*/
class PcmReader final : public juce::AudioFormatReader
{
public:
    /** Takes ownership of the stream and walks its header; check header(). */
    PcmReader (juce::InputStream* source, bool seekable);

    const PcmHeader& header() const { return walked; }
    /** How the input was stored, and the chunks that are carried over. */
    const SourceFile& source() const { return walked.description; }

    /** The frames the header promises, or -1 when it gives none (a stream's audio runs to its end). */
    juce::int64 promisedLength() const { return walked.promisedFrames; }

    /** A file's promise against what its bytes hold. */
    InputExtent extent() const;

    /** A stream is read in order: startSampleInFile must be where the last read ended. When the
        input ends before lengthInSamples, lengthInSamples becomes the length it really had. */
    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override;

    /** The length used for a stream whose end is not known yet. */
    static constexpr juce::int64 unknownLength = std::numeric_limits<juce::int64>::max() / 4;

private:
    void convert (const char* bytes, int frames, int* const* dest, int numDestChannels, int destOffset) const;

    ByteSource bytes;
    PcmHeader walked;
    juce::HeapBlock<char> block;
};
