#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/**
    How much audio an input file really holds, against what its header promises. The format
    readers fill whatever a file lacks with silence and call it a success; a copy that was cut
    short must not become a "rendered" file whose end is silence.
*/
struct InputExtent
{
    juce::int64 promised = 0; // samples the header promises
    juce::int64 readable = 0; // samples that are there, from the start, before the first fault
    juce::String fault; // why a compressed stream stops decoding early, when it does

    bool isShort() const { return readable < promised; }
};

/** Measures a WAV or AIFF file from where its audio starts and the file's length (two reads
    of a sample each). */
InputExtent measurePcm (const juce::File& file, juce::AudioFormatManager& formats);

/** Measures a FLAC file by walking its frames with libFLAC (checksums checked, audio not
    rebuilt): about two thirds of the cost of decoding it. */
InputExtent measureFlac (const juce::File& file);
