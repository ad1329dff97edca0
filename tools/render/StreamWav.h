#pragma once

#include "FileSystem.h"
#include "SourceFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>
#include <memory>

/**
    WAV from streams that cannot seek: standard input and pipes. The framework's WAV reader walks
    every chunk of a file before it reads a sample (in a pipe, that means reading it all); this
    one only goes forward, a chunk at a time, so memory stays flat however long the stream.
    (WavWriter writes, forward only when it must.)
*/

/** Reads what cannot seek (standard input, a named pipe, a process substitution's /dev/fd/N)
    as it comes, and never takes a read error for the end: interrupted reads are retried, a
    descriptor left non-blocking is waited on, and any other error ends the stream with
    readError() saying what it was. */
class SequentialInput final : public juce::InputStream
{
public:
    SequentialInput (file_system::Handle source, bool owned);
    ~SequentialInput() override;

    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return ended; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }
    int read (void* destination, int size) override;

    /** Empty unless a read failed. */
    juce::String readError() const;

private:
    file_system::Handle handle;
    bool ownsHandle;
    juce::int64 position = 0;
    bool ended = false;
    file_system::Error failure = 0;
};

/** Standard input (not owned), read with read(2) and nothing buffered ahead of what is asked. */
std::unique_ptr<SequentialInput> makeStandardInputStream();

/** FILE opened for reading in order, or nullptr. */
std::unique_ptr<SequentialInput> openSequentialInput (const juce::File& file);


/** Reads a WAV stream from its start, in order. A header that gives no length (0 or
    0xFFFFFFFF, as a program writing into a pipe does) means: until the stream ends. Reads
    8-, 16-, 24- and 32-bit integers and 32- and 64-bit floats (64-bit ones given as floats). */
class StreamWavReader final : public juce::AudioFormatReader
{
public:
    /** Takes ownership of the stream and reads the header; check isValid(). */
    explicit StreamWavReader (juce::InputStream* source);

    bool isValid() const { return valid; }

    /** Whether the samples came before the format chunk that describes them. */
    bool hasDataBeforeFormat() const { return dataBeforeFormat; }

    /** How the stream was stored, and the chunks before its samples that are carried over. */
    const SourceFile& source() const { return description; }

    /** The length the header promises, or -1 when it gives none. */
    juce::int64 promisedLength() const { return promised; }

    /** Samples are read in order only: startSampleInFile must be where the last read ended.
        When the stream ends, lengthInSamples becomes the length it really had. */
    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override;

    /** The length used for a stream whose end is not known yet. */
    static constexpr juce::int64 unknownLength = std::numeric_limits<juce::int64>::max() / 4;

private:
    bool readHeader();
    int readFully (void* destination, int bytes);

    bool valid = false;
    bool dataBeforeFormat = false;
    juce::int64 promised = -1;
    juce::int64 nextSample = 0;
    SourceFile description;
    juce::HeapBlock<char> block;
};
