/*
 * Carries metadata blocks from one FLAC file to another and encodes float audio to FLAC through
 * libFLAC. FlacMetadata::readFrom collects the blocks worth keeping, and the FlacWriter
 * constructor hands them to the encoder before initialising it, since the header is written at
 * that point. Each write then rounds and interleaves a block of floats for the encoder, whose
 * output reaches the stream through the callbacks in Encoder. The destructor finishes the stream,
 * and a failure recorded in ok stops further encoding.
 */
#include "audio_io/FlacOutput.h"

#include "platform/NativeName.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <vector>

// Owns its blocks: each pointer in the list is deleted here, so nothing else may free them.
struct FlacMetadata::Blocks
{
    std::vector<FLAC__StreamMetadata*> list;

    ~Blocks()
    {
        for (auto* block : list)
            FLAC__metadata_object_delete (block);
    }
};

FlacMetadata::FlacMetadata() : blocks (std::make_unique<Blocks>()) {}
FlacMetadata::~FlacMetadata() = default;
FlacMetadata::FlacMetadata (FlacMetadata&&) noexcept = default;

bool FlacMetadata::isEmpty() const
{
    // A moved-from object has no Blocks at all, hence the null check.
    return blocks == nullptr || blocks->list.empty();
}

// A file that cannot be opened as FLAC gives an empty result, not an error.
FlacMetadata FlacMetadata::readFrom (const juce::File& file)
{
    FlacMetadata metadata;
    auto* iterator = FLAC__metadata_simple_iterator_new();
    if (iterator == nullptr)
        return metadata;
    bool hasComments = false;
    if (FLAC__metadata_simple_iterator_init (iterator, native_name::libraryPath (file).c_str(), true, false))
    {
        do
        {
            const auto type = FLAC__metadata_simple_iterator_get_block_type (iterator);
            // The other types, such as STREAMINFO and the seek table, describe the old file's own
            // encoding and would be wrong for a new one. In this do-while loop, continue still
            // evaluates the condition, so the iterator moves on.
            if (type != FLAC__METADATA_TYPE_VORBIS_COMMENT && type != FLAC__METADATA_TYPE_PICTURE
                && type != FLAC__METADATA_TYPE_CUESHEET && type != FLAC__METADATA_TYPE_APPLICATION)
                continue;
            // libFLAC returns a copy that the caller must delete; it is either put in the list or
            // deleted below.
            auto* block = FLAC__metadata_simple_iterator_get_block (iterator);
            if (block == nullptr)
                continue;
            // The encoder takes one comment block and only pictures and cue sheets that follow
            // the format's rules; anything else would fail the whole output, so it is left out.
            const bool legal = type == FLAC__METADATA_TYPE_VORBIS_COMMENT ? ! hasComments
                               : type == FLAC__METADATA_TYPE_PICTURE      ? FLAC__format_picture_is_legal (&block->data.picture, nullptr) != 0
                               : type == FLAC__METADATA_TYPE_CUESHEET
                                   ? FLAC__format_cuesheet_is_legal (&block->data.cue_sheet, block->data.cue_sheet.is_cd, nullptr) != 0
                                   : true;
            if (! legal)
            {
                FLAC__metadata_object_delete (block);
                continue;
            }
            // Set once the first comment block is accepted, so a second one counts as not legal
            // and is dropped.
            hasComments = hasComments || type == FLAC__METADATA_TYPE_VORBIS_COMMENT;
            metadata.blocks->list.push_back (block);
        } while (FLAC__metadata_simple_iterator_next (iterator));
    }
    FLAC__metadata_simple_iterator_delete (iterator);
    return metadata;
}

//==============================================================================
struct FlacWriter::Encoder
{
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    // Not owned: the base class of FlacWriter deletes the stream, after this struct is gone.
    juce::OutputStream* output = nullptr;

    ~Encoder() { FLAC__stream_encoder_delete (encoder); }

    static FLAC__StreamEncoderWriteStatus write (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t, uint32_t, void* self)
    {
        // A failed write makes the encoder's own call fail, which is how FlacWriter::write learns
        // of it.
        return static_cast<Encoder*> (self)->output->write (buffer, bytes) ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                                                                          : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }

    // With seek and tell, libFLAC can go back when it finishes and fill in the header's sample
    // count and checksum.
    static FLAC__StreamEncoderSeekStatus seek (const FLAC__StreamEncoder*, FLAC__uint64 offset, void* self)
    {
        return static_cast<Encoder*> (self)->output->setPosition (static_cast<juce::int64> (offset)) ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
                                                                                                     : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamEncoderTellStatus tell (const FLAC__StreamEncoder*, FLAC__uint64* offset, void* self)
    {
        *offset = static_cast<FLAC__uint64> (static_cast<Encoder*> (self)->output->getPosition());
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }
};

FlacWriter::FlacWriter (juce::OutputStream* destination, double rate, int channels, int bits, const FlacMetadata& metadata)
    : juce::AudioFormatWriter (destination, "FLAC file", rate, static_cast<unsigned int> (channels), static_cast<unsigned int> (bits)),
      quantiser (bits, false),
      encoder (std::make_unique<Encoder>())
{
    usesFloatingPointData = true; // given floats, rounded here, not by the framework
    auto* e = encoder->encoder;
    // Must be set before the encoder is initialised, because that already writes through the
    // callbacks.
    encoder->output = output;
    if (e == nullptr)
        return;
    // The level presets several other settings, the stereo ones among them, so it comes before
    // them. All settings must be made before initialisation.
    FLAC__stream_encoder_set_compression_level (e, 5);
    FLAC__stream_encoder_set_channels (e, static_cast<uint32_t> (channels));
    FLAC__stream_encoder_set_bits_per_sample (e, static_cast<uint32_t> (bits));
    FLAC__stream_encoder_set_sample_rate (e, static_cast<uint32_t> (rate));
    // Mid/side coding applies to two channels only.
    FLAC__stream_encoder_set_do_mid_side_stereo (e, channels == 2);
    FLAC__stream_encoder_set_loose_mid_side_stereo (e, channels == 2);
    // libFLAC keeps pointers to the blocks, not copies, so the metadata must stay alive until the
    // encoder has finished.
    if (! metadata.isEmpty())
        FLAC__stream_encoder_set_metadata (e, metadata.blocks->list.data(), static_cast<uint32_t> (metadata.blocks->list.size()));
    ok = FLAC__stream_encoder_init_stream (e, Encoder::write, Encoder::seek, Encoder::tell, nullptr, encoder.get())
         == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
}

FlacWriter::~FlacWriter()
{
    if (ok)
        FLAC__stream_encoder_finish (encoder->encoder);
    // Comes after the finish, which still writes the last samples and the updated header.
    output->flush();
}

bool FlacWriter::write (const int** samples, int numSamples)
{
    if (! ok)
        return false;
    // Floats in (as their bits), the stream's own width out, rounded and interleaved frame by
    // frame (the dither's sequence then does not depend on the blocks).
    const auto channels = static_cast<size_t> (numChannels);
    // Holds one value per channel and frame: in stereo, the right sample of frame 3 is at 3 * 2 +
    // 1 = 7.
    scratch.resize (channels * static_cast<size_t> (numSamples));
    for (size_t i = 0; i < static_cast<size_t> (numSamples); ++i)
        for (size_t ch = 0; ch < channels; ++ch)
        {
            const auto* source = reinterpret_cast<const float*> (samples[ch]);
            // A null channel is written as silence.
            scratch[i * channels + ch] = source != nullptr ? quantiser.toInteger (source[i]) : 0;
        }
    // A failure sticks: later writes return false at once, and the destructor skips its finish
    // call.
    ok = FLAC__stream_encoder_process_interleaved (encoder->encoder, scratch.data(), static_cast<uint32_t> (numSamples)) != 0;
    return ok;
}
