#include "InputExtent.h"

#include "FileSystem.h"

#include <FLAC/stream_decoder.h>

#include <memory>

namespace
{
/** Passes reads through and remembers where the reader last moved to. */
class SeekWatch final : public juce::InputStream
{
public:
    explicit SeekWatch (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    int read (void* destination, int size) override { return source->read (destination, size); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override
    {
        lastSeek = position;
        return source->setPosition (position);
    }

    juce::int64 lastSeek = -1;

private:
    std::unique_ptr<juce::InputStream> source;
};
} // namespace

// Linear PCM: sample n of every channel lies at start + n * frame bytes. The layout is
// confirmed by reading samples 0 and 1, not assumed; when it does not hold, the file is taken
// at its word.
InputExtent measurePcm (const juce::File& file, juce::AudioFormatManager& formats)
{
    auto stream = file_system::openForReading (file);
    if (stream == nullptr)
        return {};
    auto* watch = new SeekWatch (std::move (stream));
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::unique_ptr<juce::InputStream> (watch)));
    if (reader == nullptr)
        return {};

    InputExtent extent;
    extent.promised = extent.readable = reader->lengthInSamples;
    if (extent.promised < 2)
        return extent;

    juce::AudioBuffer<float> sample (static_cast<int> (reader->numChannels), 1);
    reader->read (&sample, 0, 1, 0, true, true);
    const auto start = watch->lastSeek;
    reader->read (&sample, 0, 1, 1, true, true);
    const auto frameBytes = watch->lastSeek - start;
    if (start < 0 || frameBytes != static_cast<juce::int64> (reader->numChannels * reader->bitsPerSample / 8) || frameBytes <= 0)
        return extent;

    extent.readable = juce::jlimit<juce::int64> (0, extent.promised, (watch->getTotalLength() - start) / frameBytes);
    return extent;
}

namespace
{
/** What the decoder meets while it walks the frames. */
struct FlacWalk
{
    juce::int64 promised = 0;
    bool faulted = false;
    FLAC__StreamDecoderErrorStatus fault {};
};

FLAC__StreamDecoderWriteStatus ignoreAudio (const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*)
{
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void noteStreamInfo (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* walk)
{
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
        static_cast<FlacWalk*> (walk)->promised = static_cast<juce::int64> (metadata->data.stream_info.total_samples);
}

void noteFault (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* walk)
{
    auto& w = *static_cast<FlacWalk*> (walk);
    if (! w.faulted)
        w.faulted = true, w.fault = status;
}

juce::String describeFault (FLAC__StreamDecoderErrorStatus status)
{
    switch (status)
    {
        case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: return "lost sync";
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: return "a frame header is corrupt";
        case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: return "a frame's checksum does not match";
        case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM: return "an unparseable stream";
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA: return "corrupt metadata";
    }
    return "an unknown fault";
}
} // namespace

InputExtent measureFlac (const juce::File& file)
{
    std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)> decoder (FLAC__stream_decoder_new(),
                                                                                           &FLAC__stream_decoder_delete);
    FlacWalk walk;
    if (decoder == nullptr
        || FLAC__stream_decoder_init_file (decoder.get(), native_name::libraryPath (file).c_str(), ignoreAudio, noteStreamInfo, noteFault, &walk)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK
        || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()))
        return {};

    // Frames before the first fault count; frames after it tell a fault inside the stream
    // from a last frame cut short, which is just an early end.
    juce::int64 counted = 0;
    bool framesAfterFault = false;
    while (FLAC__stream_decoder_skip_single_frame (decoder.get())
           && FLAC__stream_decoder_get_state (decoder.get()) != FLAC__STREAM_DECODER_END_OF_STREAM)
    {
        if (walk.faulted)
            framesAfterFault = true;
        else
            counted += FLAC__stream_decoder_get_blocksize (decoder.get());
    }

    InputExtent extent;
    extent.promised = walk.promised > 0 ? walk.promised : counted; // 0: the encoder did not know the length
    extent.readable = std::min (counted, extent.promised);
    if (walk.faulted && framesAfterFault)
        extent.fault = describeFault (walk.fault);
    return extent;
}
