#include "PcmReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
constexpr int framesPerRead = 8192;

/** A sample of `bytes` bytes, left-justified in 32 bits. */
template <int bytes, bool bigEndian>
juce::uint32 leftJustified (const unsigned char* p)
{
    juce::uint32 value = 0;
    for (int k = 0; k < bytes; ++k)
        value |= static_cast<juce::uint32> (p[bigEndian ? k : bytes - 1 - k]) << (24 - 8 * k);
    return value;
}

juce::uint64 whole64 (const unsigned char* p, bool bigEndian)
{
    juce::uint64 value = 0;
    for (int k = 0; k < 8; ++k)
        value |= static_cast<juce::uint64> (p[bigEndian ? k : 7 - k]) << (56 - 8 * k);
    return value;
}

/** One channel's samples as the framework's readers give them: integers left-justified in an
    int, floats as their bits. */
template <int bytes, bool bigEndian>
void copyChannel (const unsigned char* from, int stride, int frames, int* to, juce::uint32 flip)
{
    for (int i = 0; i < frames; ++i, from += stride)
        to[i] = static_cast<int> (leftJustified<bytes, bigEndian> (from) ^ flip);
}

void copyDoubles (const unsigned char* from, int stride, int frames, int* to, bool bigEndian)
{
    for (int i = 0; i < frames; ++i, from += stride)
    {
        const auto bits = whole64 (from, bigEndian);
        double value = 0.0;
        std::memcpy (&value, &bits, sizeof value);
        // A finite sample beyond a float's range is the largest float of its sign (a cast would
        // be undefined), so that it is clamped and counted as out of range, not taken as silence.
        constexpr auto largest = std::numeric_limits<float>::max();
        const auto narrowed = value > static_cast<double> (largest)    ? largest
                              : value < -static_cast<double> (largest) ? -largest
                                                                       : static_cast<float> (value);
        std::memcpy (to + i, &narrowed, sizeof narrowed);
    }
}

template <bool bigEndian>
void copyAnyChannel (const PcmEncoding& e, const unsigned char* from, int frames, int* to)
{
    const int stride = e.frameBytes();
    const juce::uint32 flip = e.unsignedBytes ? 0x80000000u : 0u;
    switch (e.sampleBytes)
    {
        case 1: copyChannel<1, bigEndian> (from, stride, frames, to, flip); break;
        case 2: copyChannel<2, bigEndian> (from, stride, frames, to, flip); break;
        case 3: copyChannel<3, bigEndian> (from, stride, frames, to, flip); break;
        case 4: copyChannel<4, bigEndian> (from, stride, frames, to, flip); break;
        case 8: copyDoubles (from, stride, frames, to, bigEndian); break;
        default: std::fill_n (to, frames, 0); break;
    }
}
} // namespace

PcmReader::PcmReader (juce::InputStream* source, bool seekable)
    : juce::AudioFormatReader (source, "WAV/AIFF"), bytes (*source, seekable), walked (walkChunks (bytes))
{
    if (! walked.isReadable())
        return;
    const auto& e = walked.encoding;
    sampleRate = e.sampleRate;
    numChannels = static_cast<unsigned int> (e.numChannels);
    bitsPerSample = static_cast<unsigned int> (e.bits);
    usesFloatingPointData = e.isFloat;
    lengthInSamples = extent().readable;
    if (! seekable && walked.promisedFrames < 0)
        lengthInSamples = unknownLength;
}

InputExtent PcmReader::extent() const
{
    InputExtent extent;
    const auto frameBytes = walked.encoding.frameBytes();
    if (! walked.isReadable() || frameBytes <= 0)
        return extent;
    const auto available = bytes.length() < 0 ? -1 : std::max<juce::int64> (0, bytes.length() - walked.dataStart) / frameBytes;
    extent.promised = walked.promisedFrames >= 0 ? walked.promisedFrames : available;
    extent.readable = available >= 0 ? std::min (extent.promised, available) : extent.promised;
    return extent;
}

void PcmReader::convert (const char* data, int frames, int* const* dest, int numDestChannels, int destOffset) const
{
    const auto& e = walked.encoding;
    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        if (dest[ch] == nullptr)
            continue;
        auto* to = dest[ch] + destOffset;
        if (ch >= e.numChannels)
        {
            std::fill_n (to, frames, 0);
            continue;
        }
        const auto* from = reinterpret_cast<const unsigned char*> (data) + ch * e.sampleBytes;
        if (e.bigEndian)
            copyAnyChannel<true> (e, from, frames, to);
        else
            copyAnyChannel<false> (e, from, frames, to);
    }
}

bool PcmReader::readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                             int numSamples)
{
    if (! walked.isReadable())
        return false;
    clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    const int frameBytes = walked.encoding.frameBytes();
    block.allocate (static_cast<size_t> (framesPerRead) * static_cast<size_t> (frameBytes), false);
    auto at = walked.dataStart + startSampleInFile * frameBytes;
    while (numSamples > 0)
    {
        const int frames = std::min (numSamples, framesPerRead);
        const int got = bytes.read (at, block.get(), frames * frameBytes, false) / frameBytes;
        convert (block.get(), got, destSamples, numDestChannels, startOffsetInDestBuffer);
        at += static_cast<juce::int64> (got) * frameBytes;
        startOffsetInDestBuffer += got;
        numSamples -= got;
        startSampleInFile += got;
        if (got < frames)
        {
            // The input has ended (or a read failed): this is its real length, and the rest of
            // the request is silence.
            lengthInSamples = std::min (lengthInSamples, startSampleInFile);
            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destSamples[ch] != nullptr)
                    std::fill_n (destSamples[ch] + startOffsetInDestBuffer, numSamples, 0);
            return true;
        }
    }
    return true;
}
