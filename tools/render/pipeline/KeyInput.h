#pragma once

#include "audio_io/AudioInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>
#include <variant>

/**
    The key of a render (the plug-in's sidechain input): a WAV, AIFF or FLAC file opened with
    the renderer's own readers, mono or stereo, at the input's sample rate, read forward beside
    the input, a chunk at a time. After its end it is silence. A file, not a stream: a batch
    reads the same key again for every input.
*/
class KeyInput
{
public:
    /** Why a key cannot be used; `rateDiffers` marks a key at another rate than the input,
        which the command line asked for (a usage error, not a file that failed). */
    struct Refusal
    {
        juce::String message;
        bool rateDiffers = false;
    };

    /** Opens the key for the input so named at inputRate (0: not checked). A key that holds
        less than its header promises is refused unless allowShort. */
    static std::variant<std::unique_ptr<KeyInput>, Refusal> open (const juce::File& key, double inputRate, const juce::String& inputName,
                                                                bool allowShort);

    int getNumChannels() const { return static_cast<int> (input.reader->numChannels); }
    double getSampleRate() const { return input.reader->sampleRate; }

    /** Samples [position, position + into.getNumSamples()) of the key, silence past its end.
        Reads go forward, each from where the last ended (a FLAC key cannot seek). */
    void read (juce::AudioBuffer<float>& into, juce::int64 position);

    /** The key's length in samples as far as it is known: the whole of it once its end was read. */
    juce::int64 knownLength() const;

    /** After the render: why what was read of the key cannot be trusted (a FLAC key whose
        frames stop early, or do not match their checksum), or nothing. */
    std::optional<juce::String> problemAfterReading (bool allowShort) const;

    /** "the key KEY is at 44100 Hz and the input IN at 48000 Hz; ..." */
    static juce::String rateMismatch (const juce::File& key, double keyRate, const juce::String& inputName, double inputRate);

private:
    KeyInput (const juce::File& key, AudioInput opened, juce::int64 length);

    juce::File file;
    AudioInput input;
    juce::int64 length; // the samples there are, or the reader's guess until its end is read
    juce::int64 nextPosition = 0;
};
