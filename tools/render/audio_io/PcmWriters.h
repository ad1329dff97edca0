#pragma once

#include "audio_io/Quantiser.h"
#include "audio_io/SourceFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

/** How the output's samples are stored. */
struct SampleLayout
{
    int bits = 24; // 8, 16, 24 or 32 for integers; 32 or 64 for floats
    bool isFloat = false;
};

/** What the WAV and AIFF writers share: the samples, converted and interleaved in the file's
    byte order, and where the header starts. */
class PcmFileWriter : public juce::AudioFormatWriter
{
public:
    /** Takes floats, whatever the layout (the framework passes them as their bits). */
    bool write (const int** samplesToWrite, int numSamples) override;

    /** TPDF dither before integers are rounded; off unless set. */
    void setDither (bool on);

protected:
    /** maxDataBytes: the most audio the format's lengths can count. */
    PcmFileWriter (juce::OutputStream* destination, const juce::String& name, double sampleRate, int numChannels,
                   SampleLayout layout, bool bigEndian, juce::int64 maxDataBytes, const std::vector<RawChunk>& chunks);

    /** Ends the audio with the pad byte an odd count of bytes needs. */
    void finishData();

    const SampleLayout layout;
    const std::vector<RawChunk> extraChunks;
    juce::int64 headerStart = 0, framesWritten = 0;
    bool failed = false;

private:
    /** The framework's integer samples as Big (AIFF) or Little (WAV) ones, in the file's byte order. */
    template <typename Big, typename Little>
    void writeInFileOrder (void* dest, const int** data, int numSamples) const;

    /** The floats as full-scale 32-bit integers, rounded to the layout's width. */
    const int** roundToIntegers (const int** floats, int numSamples);

    const bool bigEndian;
    const juce::int64 maxDataBytes;
    juce::MemoryBlock block;
    Quantiser quantiser;
    std::vector<int> integers;
    std::vector<const int*> integerChannels;
};

/**
    Writes WAV: 8-bit unsigned, 16-, 24- and 32-bit integer, 32- and 64-bit float. Float data
    gets the 18-byte format chunk and the fact chunk the format asks for; WAVE_FORMAT_EXTENSIBLE
    when asked (the input had it). The kept chunks go between the format and the samples.

    On a stream that can seek, the header is written first with room for an RF64 size table,
    and corrected when the writer is deleted: the real length, and RF64 beyond 4 GB. On one that
    cannot (a pipe), everything goes forward once: the header carries the length if it is known
    and small enough, else the largest a WAV header holds, as other programs do in a pipe.
    Integer samples are rounded to the nearest step (see Quantiser).
*/
class WavWriter final : public PcmFileWriter
{
public:
    /** Owns the stream, as the framework's writers do. knownLength: -1 if not known. */
    WavWriter (juce::OutputStream* destination, double sampleRate, int numChannels, SampleLayout layout, bool extensible,
               juce::int64 knownLength, bool canSeekBack, const std::vector<RawChunk>& chunks);
    ~WavWriter() override;

private:
    void writeHeader (juce::int64 frames, bool rf64);

    const bool extensible, seekable;
};

/**
    Writes AIFF, or AIFF-C (FVER, and a compression type in COMM) for floats, for an AIFF-C
    input and for an .aifc name: 8-, 16-, 24- and 32-bit integers ("NONE" in AIFF-C), 32- and
    64-bit floats ("fl32", "fl64"), big-endian. The kept chunks go before the samples. The
    lengths are corrected when the writer is deleted, so the stream must seek.
*/
class AiffWriter final : public PcmFileWriter
{
public:
    AiffWriter (juce::OutputStream* destination, double sampleRate, int numChannels, SampleLayout layout, bool aifc,
                const std::vector<RawChunk>& chunks);
    ~AiffWriter() override;

private:
    void writeHeader (juce::int64 frames);

    const bool aifc;
};
