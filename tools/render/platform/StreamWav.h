#pragma once

#include "platform/FileSystem.h"

#include <juce_core/juce_core.h>

#include <memory>

/**
    Streams that cannot seek: standard input and pipes, which carry WAV. PcmReader reads them
    forward only, a chunk at a time, so memory stays flat however long the stream. (WavWriter
    writes, forward only when it must.)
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
