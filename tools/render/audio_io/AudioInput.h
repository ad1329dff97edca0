#pragma once

#include "audio_io/FlacInput.h"
#include "audio_io/PcmReader.h"
#include "platform/StreamWav.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <variant>

/**
    An audio input opened with the renderer's own readers: a WAV or AIFF file (PcmReader), a
    FLAC file (FlacReader), or a WAV stream read in order (standard input, and anything else
    that cannot seek: a named pipe, a shell's <(...)). The render's input and its key are both
    opened here, so they take the same formats.
*/
struct AudioInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    PcmReader* pcm = nullptr; // WAV and AIFF, files and streams
    FlacReader* flac = nullptr;
    SequentialInput* streamSource = nullptr; // set for a stream; its reads report their errors here

    bool streamed() const { return streamSource != nullptr; }
};

/** Opens the input, or says in a few words why it cannot be read ("no such file"). */
std::variant<AudioInput, juce::String> openAudioInput (const juce::File& input, bool fromStandardInput);
