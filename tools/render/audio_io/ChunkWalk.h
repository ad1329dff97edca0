#pragma once

#include "audio_io/ByteSource.h"
#include "audio_io/SourceFile.h"

/** How a WAV or AIFF file stores its samples. */
struct PcmEncoding
{
    int numChannels = 0;
    double sampleRate = 0.0;
    int bits = 0; // significant bits: 12 for 12-bit audio, which is stored in 16
    int sampleBytes = 0; // each sample's bytes in the file: the bits rounded up to whole bytes, left-justified
    bool isFloat = false;
    bool bigEndian = false;
    bool unsignedBytes = false; // 8-bit WAV: 128 is silence

    int frameBytes() const { return numChannels * sampleBytes; }
};

/** What a walk over a WAV (RIFF, RF64) or AIFF (AIFF, AIFF-C) header found. */
struct PcmHeader
{
    SourceFile description; // Container::other when the bytes are neither
    PcmEncoding encoding;
    juce::int64 dataStart = -1; // the first sample's byte
    juce::int64 promisedFrames = -1; // what the header says the audio holds; -1: it does not say (to the end)
    bool dataBeforeFormat = false;
    juce::String problem; // why the file cannot be read, in words; empty when it can

    bool isReadable() const { return description.container != SourceFile::Container::other && problem.isEmpty(); }
};

/**
    Walks the chunks of a WAV or AIFF header once, for the renderer's files and streams alike:
    the format, where the samples are and how many the header promises, and the metadata chunks
    to carry over (only those whose content parses).

    It reads what other readers read: the container's own length is not trusted (the file's
    length bounds the walk), a chunk of length 0 is a chunk, a chunk whose pad byte is missing
    is followed where the next chunk really starts, and a chunk whose length runs past the audio
    or the file is stepped over by finding the next known chunk after its start. What does not
    describe its samples (no format, no audio chunk, an encoding not read here) is refused in a
    line. A stream stops at its audio chunk: it cannot come back for what follows.
*/
PcmHeader walkChunks (ByteSource& source);
