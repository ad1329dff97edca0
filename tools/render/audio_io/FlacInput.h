#pragma once

#include "audio_io/InputExtent.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/**
    Reads a FLAC stream with libFLAC, in order, and trusts its frames over its STREAMINFO
    header: the channels, depth and rate are the first frame's, and the audio ends where the
    frames end, whatever length the header gives (it may be wrong, or 2^36 - 1). The header's
    length is only the promise that extent() holds the frames to; its MD5 checksum, where it
    gives one, is checked against the decoded audio when the stream was read to its end.
    A frame that does not decode ends the audio there.
*/
class FlacReader final : public juce::AudioFormatReader
{
public:
    /** Takes ownership of the stream and reads the metadata and the first frame; check isValid(). */
    explicit FlacReader (juce::InputStream* source);
    ~FlacReader() override;

    bool isValid() const;

    /** Samples are read in order only. When the frames end, lengthInSamples becomes their length. */
    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override;

    /** The header's promise against the frames, once the samples were read to the end. */
    InputExtent extent() const;

    /** The length STREAMINFO gives, or -1: only a guess, for progress. */
    juce::int64 headerLength() const;

    /** Whether these bytes open a FLAC file (or an ID3 tag, which FLAC files may start with). */
    static bool looksLikeFlac (const char* firstFourBytes);

    /** The length used while the end is not known yet. */
    static constexpr juce::int64 unknownLength = std::numeric_limits<juce::int64>::max() / 4;

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder;
};
