/*
 * Opens a key, refuses one that does not fit the render, and then serves it chunk by chunk, padded
 * with silence. A WAV or AIFF key is measured in open(), but a FLAC key shows its real length only
 * while it is decoded. So read() works out the length again after each read, and
 * problemAfterReading() judges the FLAC key once the render is over, using the position read() has
 * reached.
 */
#include "pipeline/KeyInput.h"

#include "platform/FileSystem.h"

#include <cmath>

KeyInput::KeyInput (const juce::File& key, AudioInput opened, juce::int64 keyLength)
    : file (key), input (std::move (opened)), length (keyLength)
{
}

namespace
{
// Whole rates print without decimals, others with two: 44100.5 gives "44100.50 Hz".
juce::String rateText (double rate) { return juce::String (rate, rate == std::floor (rate) ? 0 : 2) + " Hz"; }
} // namespace

juce::String KeyInput::rateMismatch (const juce::File& key, double keyRate, const juce::String& inputName, double inputRate)
{
    return "the key " + key.getFullPathName() + " is at " + rateText (keyRate) + " and the input " + inputName + " at "
           + rateText (inputRate) + "; give a key at the input's sample rate";
}

std::variant<std::unique_ptr<KeyInput>, KeyInput::Refusal> KeyInput::open (const juce::File& key, double inputRate, const juce::String& inputName,
                                                                       bool allowShort)
{
    const auto& name = key.getFullPathName();
    // A missing key or a folder passes this test and gets its reason from openAudioInput()
    // instead.
    if (file_system::exists (key) && ! file_system::isFile (key) && ! file_system::isFolder (key))
        return Refusal { "--key reads a file, not a pipe or a device: " + name + " (a batch reads its key again for each input)" };
    auto opened = openAudioInput (key, false);
    if (const auto* reason = std::get_if<juce::String> (&opened))
        return Refusal { "cannot read the key " + name + ": " + *reason };
    auto& audio = std::get<AudioInput> (opened);
    // Undoes the readers' sign extension: 40000 channels arrive as 0xffff9c40, and the mask gives
    // 40000 back for the message.
    const auto channels = audio.reader->numChannels & 0xffffu; // 16 bits in every container read
    if (channels < 1 || channels > 2)
        return Refusal { "the key " + name + " has " + juce::String (channels) + " channels; a key is mono or stereo" };
    // The rates must match exactly, as the key is never resampled.
    if (inputRate > 0.0 && audio.reader->sampleRate != inputRate)
        return Refusal { rateMismatch (key, audio.reader->sampleRate, inputName, inputRate), true };

    auto length = audio.reader->lengthInSamples;
    if (audio.pcm != nullptr)
    {
        const auto extent = audio.pcm->extent();
        if (extent.isShort() && ! allowShort)
            return Refusal { "the key " + name + " ends early: " + juce::String (extent.readable) + " of " + juce::String (extent.promised)
                             + " samples are there; --allow-short uses what is there" };
        length = extent.readable;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<KeyInput> (new KeyInput (key, std::move (audio), length));
}

void KeyInput::read (juce::AudioBuffer<float>& into, juce::int64 position)
{
    const int size = into.getNumSamples();
    // Evaluated before and after the read, since reading can lower lengthInSamples. With position
    // and size 65536 and length 100000, 34464 samples are asked for; if the frames turn out to end
    // at 90000, only 24464 are kept and the rest is cleared. Past the end it gives 0, so the whole
    // chunk is silence.
    const auto inKey = [this, position, size] {
        return static_cast<int> (juce::jlimit<juce::int64> (0, size, std::min (length, input.reader->lengthInSamples) - position));
    };
    if (const int count = inKey(); count > 0)
        input.reader->read (&into, 0, count, position, true, true);
    // A FLAC key tells where its frames end only when they end.
    const int held = inKey();
    if (held < size)
        into.clear (held, size - held);
    // Counts the silence too, so it can pass the key's end, which problemAfterReading() relies on.
    nextPosition = position + size;
}

juce::int64 KeyInput::knownLength() const
{
    return std::min (length, input.reader->lengthInSamples);
}

std::optional<juce::String> KeyInput::problemAfterReading (bool allowShort) const
{
    if (input.flac == nullptr || knownLength() >= nextPosition)
        return std::nullopt; // a WAV or AIFF key was checked when it was opened; a longer key was not read to its end
    const auto extent = input.flac->extent();
    const auto name = file.getFullPathName();
    // Tested before allowShort is considered: that option accepts missing audio, not damaged
    // audio.
    if (extent.checksumMismatch)
        return "cannot read the key " + name + ": its audio does not match the MD5 checksum in its header (the file is damaged)";
    if ((extent.isShort() || extent.fault.isNotEmpty()) && ! allowShort)
        return "the key " + name + " stops decoding after " + juce::String (extent.readable) + " of " + juce::String (extent.promised)
               + " samples" + (extent.fault.isNotEmpty() ? " (" + extent.fault + ")" : juce::String()) + "; --allow-short uses what is there";
    return std::nullopt;
}
