#pragma once

#include "audio_io/PcmWriters.h"
#include "audio_io/Quantiser.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** A FLAC file's metadata blocks that are carried over: Vorbis comments (the tags), pictures,
    the cue sheet and application blocks. The stream's own blocks (STREAMINFO, SEEKTABLE,
    PADDING) are written afresh. */
class FlacMetadata
{
public:
    FlacMetadata();
    ~FlacMetadata();
    FlacMetadata (FlacMetadata&&) noexcept;

    /** The blocks of a FLAC file (none if it has none or cannot be read). */
    static FlacMetadata readFrom (const juce::File& file);

    bool isEmpty() const;

private:
    friend class FlacWriter;
    struct Blocks;
    std::unique_ptr<Blocks> blocks;
};

/**
    Writes FLAC through libFLAC, as the framework's writer does (compression level 5, adaptive
    mid-side stereo, the encoder's block size), with the carried-over metadata after STREAMINFO.
    8-, 16- and 24-bit. The stream must seek: the encoder completes STREAMINFO at the end.
*/
class FlacWriter final : public juce::AudioFormatWriter
{
public:
    FlacWriter (juce::OutputStream* destination, double sampleRate, int numChannels, int bits, const FlacMetadata& metadata);
    ~FlacWriter() override;

    bool isValid() const { return ok; }
    /** Takes floats (the framework passes them as their bits), rounded to the stream's width. */
    bool write (const int** samplesToWrite, int numSamples) override;

    /** TPDF dither before the samples are rounded; off unless set. */
    void setDither (bool on) { quantiser = Quantiser (static_cast<int> (bitsPerSample), on); }

private:
    Quantiser quantiser;
    struct Encoder;
    std::unique_ptr<Encoder> encoder;
    bool ok = false;
    std::vector<int> scratch;
};
