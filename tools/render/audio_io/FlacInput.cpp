/*
 * Decodes a FLAC stream frame by frame into a queue per channel and hands the samples out in
 * order. The constructor reads the metadata and the first frame, and readSamples then pulls
 * further frames through decodeMore as it needs them. libFLAC answers each step through the static
 * callbacks, which keep their results in the shared Decoder: take queues good samples, noteFault
 * keeps the first fault. When a step brings no good samples, finish closes the stream and settles
 * how it ended, which is what extent reports from.
 */
#include "audio_io/FlacInput.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The words end up in InputExtent::fault, so they are written for a user to read.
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
    // The switch has no default, so a status without a case of its own lands here.
    return "an unknown fault";
}

// The fields are filled by position, from a frame header in take and from STREAMINFO in
// metadataCallback, so their order must stay channels, bits, rate.
struct FrameFormat
{
    unsigned channels = 0, bits = 0, rate = 0;
    bool operator!= (const FrameFormat& o) const { return channels != o.channels || bits != o.bits || rate != o.rate; }
};
} // namespace

// Holds the libFLAC handle and everything its callbacks write. Between calls, decoded equals
// delivered plus waiting().
struct FlacReader::Decoder
{
    explicit Decoder (juce::InputStream& in) : input (in) {}
    ~Decoder()
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    juce::InputStream& input;
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();

    // STREAMINFO
    bool haveInfo = false;
    FrameFormat info;
    juce::int64 promised = 0; // 0: not given
    bool hasChecksum = false;

    // The frames
    bool haveFirstFrame = false;
    FrameFormat first;
    // Samples are left-justified to 32 bits. All channels hold equally many, which lets waiting()
    // look at the first alone.
    std::vector<std::vector<int>> reservoir; // decoded, not handed out yet, per channel
    juce::int64 decoded = 0; // good samples, per channel, handed out or waiting
    juce::int64 delivered = 0; // samples handed out

    // Where the audio ends
    bool ended = false;
    // The first fault stops the queueing for good. The other two flags tell damage in the middle
    // from a cut-off end: badFrameWritesOnce lets one write pass uncounted, framesAfterFault
    // records that a further frame arrived.
    bool faulted = false, badFrameWritesOnce = false, framesAfterFault = false;
    juce::String fault;
    bool checksumMismatch = false;

    size_t waiting() const { return reservoir.empty() ? 0 : reservoir[0].size(); }

    // Later faults are usually consequences of the first, so the first one's words are kept. With
    // frameStillComes, the next frame written is the damaged one and does not count as a frame
    // after the fault.
    void noteFault (const juce::String& why, bool frameStillComes)
    {
        if (faulted)
            return;
        faulted = true;
        fault = why;
        badFrameWritesOnce = frameStillComes;
    }

    // Called by libFLAC with each frame, from within the process calls in decodeMore and finish.
    // It continues even after a fault, so that finish can probe for frames behind it.
    FLAC__StreamDecoderWriteStatus take (const FLAC__Frame* frame, const FLAC__int32* const buffer[])
    {
        const FrameFormat format { frame->header.channels, frame->header.bits_per_sample, frame->header.sample_rate };
        if (! haveFirstFrame && ! faulted)
        {
            haveFirstFrame = true;
            first = format;
            reservoir.assign (format.channels, {});
        }
        // The queues were sized and the reader's format set from the first frame, so a frame of
        // another format cannot be appended. It did decode, so it counts as a frame after the
        // fault.
        if (! faulted && format != first)
        {
            noteFault ("a frame's channels, depth or rate differ from the first frame's", false);
            framesAfterFault = true;
        }
        if (faulted)
        {
            // The damaged frame itself (libFLAC hands it on as silence), then any that decode after it.
            if (badFrameWritesOnce)
                badFrameWritesOnce = false;
            else
                framesAfterFault = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        const auto samples = frame->header.blocksize;
        // Moves the sample's top bit to bit 31: at 16 bits the shift is 16, and a sample of 1
        // becomes 65536. The cast to unsigned keeps the shift of negative samples well defined.
        const auto shift = 32 - static_cast<int> (format.bits);
        for (unsigned ch = 0; ch < format.channels; ++ch)
        {
            auto& into = reservoir[ch];
            for (unsigned i = 0; i < samples; ++i)
                into.push_back (static_cast<int> (static_cast<juce::uint32> (buffer[ch][i]) << shift));
        }
        // decodeMore compares this count before and after a step to see whether a frame was
        // queued.
        decoded += samples;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    /** Decodes one more frame; false once the audio has ended. */
    bool decodeMore()
    {
        if (ended)
            return false;
        const auto before = decoded;
        // One step may consume a metadata block instead of a frame, so this repeats until samples
        // arrive, a fault is noted or the stream stops. If the last frame arrives together with
        // the end, the count has grown, and it is the next call that finishes.
        while (decoded == before && ! faulted)
            if (! FLAC__stream_decoder_process_single (decoder)
                || FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
                break;
        if (decoded == before)
            finish();
        return ! ended;
    }

    // Runs once, when decodeMore gets nothing more. Samples already queued stay available to
    // readSamples.
    void finish()
    {
        ended = true;
        if (faulted)
        {
            // A fault with frames after it is damage inside the stream; a last frame cut short is an early end.
            for (int i = 0; i < 2 && ! framesAfterFault && FLAC__stream_decoder_process_single (decoder)
                            && FLAC__stream_decoder_get_state (decoder) != FLAC__STREAM_DECODER_END_OF_STREAM;
                 ++i)
            {
            }
            FLAC__stream_decoder_finish (decoder);
            return;
        }
        // The checksum covers the whole stream, read in order: libFLAC compares it as it finishes.
        const bool wholeStream = promised <= 0 || decoded >= promised;
        // The comparison means nothing for a stream that stopped early: with 1000 samples promised
        // and 600 decoded, the sum must differ, and extent shows the shortfall instead. A promise
        // of 0 cannot be checked, so the stream then counts as whole.
        checksumMismatch = ! FLAC__stream_decoder_finish (decoder) && hasChecksum && wholeStream;
    }

    static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
    {
        auto& in = static_cast<Decoder*> (self)->input;
        // The cap of 1 MiB keeps the size within an int. A read that returns nothing or fails is
        // reported as the end of the stream.
        const auto got = in.read (buffer, static_cast<int> (std::min<size_t> (*bytes, 1 << 20)));
        *bytes = got > 0 ? static_cast<size_t> (got) : 0;
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[],
                                                         void* self)
    {
        return static_cast<Decoder*> (self)->take (frame, buffer);
    }

    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
    {
        auto& d = *static_cast<Decoder*> (self);
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        const auto& s = metadata->data.stream_info;
        d.haveInfo = true;
        d.info = { s.channels, s.bits_per_sample, s.sample_rate };
        d.promised = static_cast<juce::int64> (s.total_samples);
        // In STREAMINFO an MD5 field of all zeros means that the encoder gave no checksum.
        d.hasChecksum = std::any_of (std::begin (s.md5sum), std::end (s.md5sum), [] (FLAC__byte b) { return b != 0; });
    }

    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self)
    {
        // Only a checksum mismatch is followed by a write of the same damaged frame.
        static_cast<Decoder*> (self)->noteFault (describeFault (status), status == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH);
    }
};

// The base class owns the stream and Decoder only refers to it. The decoder member is destroyed
// before the base, so the stream outlives the libFLAC handle.
FlacReader::FlacReader (juce::InputStream* source) : juce::AudioFormatReader (source, "FLAC"), decoder (std::make_unique<Decoder> (*source))
{
    auto& d = *decoder;
    if (d.decoder == nullptr)
        return;
    FLAC__stream_decoder_set_md5_checking (d.decoder, true);
    if (FLAC__stream_decoder_init_stream (d.decoder, Decoder::readCallback, nullptr, nullptr, nullptr, nullptr, Decoder::writeCallback,
                                          Decoder::metadataCallback, Decoder::errorCallback, &d)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        FLAC__stream_decoder_delete (d.decoder);
        // Cleared so that ~Decoder does not delete it a second time and isValid() reports the
        // failure.
        d.decoder = nullptr;
        return;
    }
    FLAC__stream_decoder_process_until_end_of_metadata (d.decoder);
    if (! d.haveInfo)
        return;
    d.decodeMore(); // the first frame tells the format

    // The header's format serves only when no frame decoded, as in a file without audio.
    const auto& format = d.haveFirstFrame ? d.first : d.info;
    numChannels = format.channels;
    bitsPerSample = format.bits;
    sampleRate = format.rate;
    usesFloatingPointData = false;
    // If the audio has ended already, no good frame came and the length is 0. Otherwise
    // readSamples replaces the placeholder at the end.
    lengthInSamples = d.ended ? d.decoded : unknownLength;
}

FlacReader::~FlacReader() = default;

bool FlacReader::isValid() const
{
    return decoder->decoder != nullptr && decoder->haveInfo && numChannels > 0 && bitsPerSample > 0 && bitsPerSample <= 32;
}

bool FlacReader::looksLikeFlac (const char* firstFourBytes)
{
    return std::memcmp (firstFourBytes, "fLaC", 4) == 0 || std::memcmp (firstFourBytes, "ID3", 3) == 0;
}

juce::int64 FlacReader::headerLength() const
{
    return decoder->promised > 0 ? decoder->promised : -1;
}

InputExtent FlacReader::extent() const
{
    const auto& d = *decoder;
    InputExtent extent;
    extent.readable = d.decoded;
    extent.promised = d.promised > 0 ? d.promised : d.decoded; // 0: the encoder did not know the length
    // A fault with nothing decodable after it is left out: it shows as readable falling short of
    // promised.
    if (d.faulted && d.framesAfterFault)
        extent.fault = d.fault;
    extent.checksumMismatch = d.checksumMismatch;
    return extent;
}

bool FlacReader::readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                              int numSamples)
{
    auto& d = *decoder;
    // There is no seeking: a read must start exactly where the last one stopped.
    if (! isValid() || startSampleInFile != d.delivered)
        return false;
    // Whole frames are decoded until the request is covered. With frames of 4096, a request for
    // 1000 decodes one and leaves 3096 waiting.
    while (static_cast<juce::int64> (d.waiting()) < numSamples && d.decodeMore())
    {
    }
    const int available = static_cast<int> (std::min<juce::int64> (numSamples, static_cast<juce::int64> (d.waiting())));
    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        if (destSamples[ch] == nullptr)
            continue;
        auto* to = destSamples[ch] + startOffsetInDestBuffer;
        if (ch < static_cast<int> (d.reservoir.size()))
            std::copy_n (d.reservoir[static_cast<size_t> (ch)].begin(), available, to);
        else
            std::fill_n (to, available, 0);
        // Past the end the block is filled with silence: of 1000 requested with 300 left, 300 are
        // copied and 700 zeroed.
        std::fill (to + available, to + numSamples, 0);
    }
    // What was handed out goes; what is left of the last frame moves to the front.
    for (auto& channel : d.reservoir)
        channel.erase (channel.begin(), channel.begin() + available);
    // Counts real samples only, not the padding, so that the length set below is exact.
    d.delivered += available;
    if (d.ended && d.waiting() == 0)
        lengthInSamples = d.delivered;
    return true;
}
