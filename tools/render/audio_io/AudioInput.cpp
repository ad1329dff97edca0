/*
 * Turns a path or standard input into an AudioInput, or into a short reason why not. Inputs that
 * cannot seek go to openStream, which accepts WAV alone; ordinary files go to openFile, which
 * tells FLAC from the rest by the first four bytes. In both, reader owns the object while pcm,
 * flac and streamSource are plain pointers into it, valid as long as reader lives.
 */
#include "audio_io/AudioInput.h"

namespace
{
using Opened = std::variant<AudioInput, juce::String>;

Opened openStream (const juce::File& input, bool fromStandardInput)
{
    auto source = fromStandardInput ? makeStandardInputStream() : openSequentialInput (input);
    if (source == nullptr)
        return file_system::describe (file_system::lastError());
    AudioInput opened;
    // Noted before release() hands the stream to the reader, because read errors are asked of it
    // later.
    opened.streamSource = source.get();
    auto stream = std::make_unique<PcmReader> (source.release(), false);
    // A failed read also leaves the container unrecognised, so the read error is reported first
    // when there is one.
    if (stream->source().container != SourceFile::Container::wav)
        return opened.streamSource->readError().isNotEmpty() ? opened.streamSource->readError()
                                                              : juce::String ("not a WAV stream (a pipe carries WAV)");
    if (! stream->header().isReadable())
        return stream->header().problem;
    opened.pcm = stream.get();
    opened.reader = std::move (stream);
    return opened;
}

Opened openFile (const juce::File& input)
{
    const juce::String unreadable ("not a WAV, AIFF or FLAC file, or unreadable");
    if (file_system::isFolder (input))
        return juce::String ("it is a folder");
    if (! file_system::isFile (input))
        return juce::String ("no such file");
    auto stream = file_system::openForReading (input);
    char magic[4] = {};
    // The rewind lets the chosen reader see the four bytes again. A file shorter than that counts
    // as unreadable.
    if (stream == nullptr || stream->read (magic, 4) != 4 || ! stream->setPosition (0))
        return unreadable;
    AudioInput opened;
    if (FlacReader::looksLikeFlac (magic))
    {
        auto decoder = std::make_unique<FlacReader> (stream.release());
        if (! decoder->isValid())
            return unreadable;
        opened.flac = decoder.get();
        opened.reader = std::move (decoder);
        return opened;
    }
    auto file = std::make_unique<PcmReader> (stream.release(), true);
    if (file->source().container == SourceFile::Container::other)
        return unreadable;
    if (! file->header().isReadable())
        return file->header().problem;
    opened.pcm = file.get();
    opened.reader = std::move (file);
    return opened;
}
} // namespace

std::variant<AudioInput, juce::String> openAudioInput (const juce::File& input, bool fromStandardInput)
{
    // Pipes and the like have a path but cannot seek, so they are read as streams too.
    if (fromStandardInput || file_system::kindOf (input) == file_system::Kind::other)
        return openStream (input, fromStandardInput);
    return openFile (input);
}
