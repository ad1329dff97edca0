#pragma once

#include "audio_io/PcmWriters.h"
#include "audio_io/SourceFile.h"

#include <optional>
#include <variant>

/** How an output is stored: its container, its samples, and the header's form. */
struct OutputFormat
{
    SourceFile::Container container = SourceFile::Container::wav;
    SampleLayout layout;
    bool wavExtensible = false;
    bool aifc = false;
    bool carriesMetadata = false; // the input's container: its metadata goes on

    juce::String describe() const; // "24-bit WAV", "32-bit float AIFF-C"
};

/**
    Why an output cannot be written in the container it asks for, in words, or nothing: a name
    that gives none, a container other than WAV where the bytes go in order (a named pipe, a
    device: only a WAV header is written once, at the start), or FLAC with --float. Standard
    output carries WAV. The command asks it of every output before anything is rendered;
    chooseOutputFormat() asks it again of the one it is given.
*/
std::optional<juce::String> containerProblem (const juce::File& output, bool toStandardOutput, bool floatOutput);

/**
    What an output is written as: the name's container, holding the input's samples as they
    were (depth, integer or float, WAVE_FORMAT_EXTENSIBLE, AIFF-C) wherever it can. --float asks
    for 32-bit float. FLAC holds integers up to 24 bits: a float or 32-bit input goes to 24.
    An unusual integer depth (12, 20 bits) goes up to the next whole byte. The reason, in words,
    when it cannot be done at all (--float to FLAC).
*/
std::variant<OutputFormat, juce::String> chooseOutputFormat (const SourceFile& source, int inputBits, bool inputFloat,
                                                            const juce::File& output, bool toPipe, bool floatOutput);
