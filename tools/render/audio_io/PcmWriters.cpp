#include "audio_io/PcmWriters.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr juce::uint32 noLength = 0xffffffff;
constexpr int ds64Bytes = 28; // RIFF size, data size, sample count (8 each) and an empty table's count (4)

void writeTag (juce::OutputStream& out, const char* tag)
{
    out.write (tag, 4);
}

void writeChunks (juce::OutputStream& out, const std::vector<RawChunk>& chunks, bool bigEndian)
{
    for (const auto& chunk : chunks)
    {
        out.write (chunk.id.data(), 4);
        const auto size = static_cast<int> (chunk.data.getSize());
        if (bigEndian)
            out.writeIntBigEndian (size);
        else
            out.writeInt (size);
        out.write (chunk.data.getData(), chunk.data.getSize());
        if ((size & 1) != 0)
            out.writeByte (0);
    }
}

juce::int64 chunksBytes (const std::vector<RawChunk>& chunks)
{
    juce::int64 total = 0;
    for (const auto& chunk : chunks)
        total += 8 + static_cast<juce::int64> (chunk.data.getSize()) + static_cast<juce::int64> (chunk.data.getSize() & 1);
    return total;
}

/** A sample rate as the 80-bit extended float AIFF's COMM chunk holds it. */
void writeExtended (juce::OutputStream& out, double rate)
{
    int exponent = 0;
    const double mantissa = std::frexp (rate, &exponent); // rate = mantissa * 2^exponent, mantissa in [0.5, 1)
    out.writeShortBigEndian (static_cast<short> (exponent - 1 + 16383));
    out.writeInt64BigEndian (static_cast<juce::int64> (static_cast<juce::uint64> (std::ldexp (mantissa, 64))));
}

/** Float samples (passed as the bits of floats, as the framework does) as 64-bit floats. */
void writeDoubles (char* dest, int numChannels, const int** source, int numSamples, bool bigEndian)
{
    for (int i = 0; i < numSamples; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float value = 0.0f;
            if (source[ch] != nullptr)
                std::memcpy (&value, source[ch] + i, sizeof value);
            const auto wide = static_cast<double> (value);
            juce::uint64 bits = 0;
            std::memcpy (&bits, &wide, sizeof bits);
            bits = bigEndian ? juce::ByteOrder::swapIfLittleEndian (bits) : juce::ByteOrder::swapIfBigEndian (bits);
            std::memcpy (dest, &bits, sizeof bits);
            dest += 8;
        }
}
} // namespace

//==============================================================================
template <typename Big, typename Little>
void PcmFileWriter::writeInFileOrder (void* dest, const int** data, int numSamples) const
{
    using juce::AudioData;
    const int channels = static_cast<int> (numChannels);
    if (bigEndian)
        WriteHelper<Big, AudioData::Int32, AudioData::BigEndian>::write (dest, channels, data, numSamples);
    else
        WriteHelper<Little, AudioData::Int32, AudioData::LittleEndian>::write (dest, channels, data, numSamples);
}

PcmFileWriter::PcmFileWriter (juce::OutputStream* destination, const juce::String& name, double rate, int channels,
                              SampleLayout sampleLayout, bool isBigEndian, juce::int64 dataLimit, const std::vector<RawChunk>& chunks)
    : juce::AudioFormatWriter (destination, name, rate, static_cast<unsigned int> (channels), static_cast<unsigned int> (sampleLayout.bits)),
      layout (sampleLayout), extraChunks (chunks), bigEndian (isBigEndian), maxDataBytes (dataLimit),
      quantiser (sampleLayout.isFloat ? 32 : sampleLayout.bits, false)
{
    usesFloatingPointData = true; // every layout is given floats: integers are rounded here, not by the framework
    headerStart = std::max<juce::int64> (0, output->getPosition());
}

void PcmFileWriter::finishData()
{
    const auto dataBytes = framesWritten * static_cast<juce::int64> (numChannels * bitsPerSample / 8);
    if ((dataBytes & 1) != 0)
        output->writeByte (0);
}

void PcmFileWriter::setDither (bool on)
{
    quantiser = Quantiser (layout.bits, on);
}

const int** PcmFileWriter::roundToIntegers (const int** floats, int numSamples)
{
    // Full-scale 32-bit integers with the output's width in their top bits, as the byte-order
    // helpers below take them and reduce them exactly. Frame by frame, so that the dither's
    // sequence does not depend on how the audio is cut into blocks.
    const auto channels = static_cast<size_t> (numChannels), length = static_cast<size_t> (numSamples);
    const int shift = 32 - layout.bits;
    integers.resize (channels * length);
    integerChannels.resize (channels);
    for (size_t ch = 0; ch < channels; ++ch)
        integerChannels[ch] = integers.data() + ch * length;
    for (size_t i = 0; i < length; ++i)
        for (size_t ch = 0; ch < channels; ++ch)
        {
            const auto* source = reinterpret_cast<const float*> (floats[ch]);
            const auto value = source != nullptr ? quantiser.toInteger (source[i]) : 0;
            integers[ch * length + i] = static_cast<int> (static_cast<juce::uint32> (value) << shift);
        }
    return integerChannels.data();
}

// The framework hands over floats as their bits (every layout says it takes floats). Integers
// are rounded to the output's width by the quantiser; floats go out as they are, in the file's order.
bool PcmFileWriter::write (const int** floats, int numSamples)
{
    const auto frameBytes = static_cast<juce::int64> (numChannels * bitsPerSample / 8);
    if (failed || (framesWritten + numSamples) * frameBytes > maxDataBytes)
        return false;
    const int** data = layout.isFloat ? floats : roundToIntegers (floats, numSamples);
    const auto bytes = static_cast<size_t> (frameBytes) * static_cast<size_t> (numSamples);
    block.ensureSize (bytes, false);
    auto* dest = block.getData();
    using juce::AudioData;
    switch (bitsPerSample)
    {
        case 8: // WAV's 8-bit samples are unsigned, AIFF's signed
            writeInFileOrder<AudioData::Int8, AudioData::UInt8> (dest, data, numSamples);
            break;
        case 16:
            writeInFileOrder<AudioData::Int16, AudioData::Int16> (dest, data, numSamples);
            break;
        case 24:
            writeInFileOrder<AudioData::Int24, AudioData::Int24> (dest, data, numSamples);
            break;
        case 64:
            writeDoubles (static_cast<char*> (dest), static_cast<int> (numChannels), data, numSamples, bigEndian);
            break;
        default:
            writeInFileOrder<AudioData::Int32, AudioData::Int32> (dest, data, numSamples);
            break;
    }
    failed = ! output->write (dest, bytes);
    framesWritten += numSamples;
    return ! failed;
}

//==============================================================================
WavWriter::WavWriter (juce::OutputStream* destination, double rate, int channels, SampleLayout sampleLayout, bool isExtensible,
                      juce::int64 knownLength, bool canSeekBack, const std::vector<RawChunk>& chunks)
    : PcmFileWriter (destination, "WAV file", rate, channels, sampleLayout, false, std::numeric_limits<juce::int64>::max(), chunks),
      extensible (isExtensible), seekable (canSeekBack)
{
    writeHeader (knownLength, false);
}

WavWriter::~WavWriter()
{
    finishData();
    if (seekable)
    {
        // The real length, now it is known; beyond what a RIFF header holds, RF64.
        const auto end = output->getPosition();
        const bool rf64 = end - headerStart - 8 > static_cast<juce::int64> (noLength) - 1;
        if (output->setPosition (headerStart))
        {
            writeHeader (framesWritten, rf64);
            output->setPosition (end);
        }
    }
    output->flush();
}

void WavWriter::writeHeader (juce::int64 frames, bool rf64)
{
    const bool known = frames >= 0;
    const auto frameBytes = static_cast<juce::int64> (numChannels * bitsPerSample / 8);
    const auto dataBytes = known ? frames * frameBytes : 0;
    const bool hasFact = layout.isFloat || extensible;
    const int formatBytes = extensible ? 40 : layout.isFloat ? 18 : 16;
    const juce::int64 headerBytes = 4 + (seekable ? 8 + ds64Bytes : 0) + 8 + formatBytes + (hasFact ? 12 : 0) + chunksBytes (extraChunks) + 8;
    const auto riffBytes = headerBytes + dataBytes + (dataBytes & 1);
    // A pipe's header is written once, before the length is known for sure: a length that
    // does not fit says "unknown", as other programs write it.
    const bool fits = known && riffBytes <= static_cast<juce::int64> (noLength) - 1;
    const auto field = [fits, rf64] (juce::int64 value) { return static_cast<int> (fits && ! rf64 ? static_cast<juce::uint32> (value) : noLength); };

    juce::MemoryOutputStream header;
    writeTag (header, rf64 ? "RF64" : "RIFF");
    header.writeInt (field (riffBytes));
    writeTag (header, "WAVE");
    if (seekable)
    {
        // Room for the sizes of a file too large for RIFF; filled in if it becomes one.
        writeTag (header, rf64 ? "ds64" : "JUNK");
        header.writeInt (ds64Bytes);
        header.writeInt64 (rf64 ? riffBytes : 0);
        header.writeInt64 (rf64 ? dataBytes : 0);
        header.writeInt64 (rf64 ? frames : 0);
        header.writeInt (0);
    }
    writeTag (header, "fmt ");
    header.writeInt (formatBytes);
    header.writeShort (static_cast<short> (extensible ? 0xfffe : layout.isFloat ? 3 : 1));
    header.writeShort (static_cast<short> (numChannels));
    header.writeInt (static_cast<int> (sampleRate));
    header.writeInt (static_cast<int> (static_cast<juce::int64> (sampleRate) * frameBytes));
    header.writeShort (static_cast<short> (frameBytes));
    header.writeShort (static_cast<short> (bitsPerSample));
    if (extensible)
    {
        header.writeShort (22);
        header.writeShort (static_cast<short> (bitsPerSample)); // valid bits
        header.writeInt (numChannels == 1 ? 0x4 : 0x3); // front centre; front left and right
        header.writeInt (layout.isFloat ? 3 : 1); // the sub-format GUID: the tag, then the base GUID
        const unsigned char base[] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        header.write (base, sizeof (base));
    }
    else if (layout.isFloat)
    {
        header.writeShort (0);
    }
    if (hasFact)
    {
        writeTag (header, "fact");
        header.writeInt (4);
        header.writeInt (field (frames));
    }
    writeChunks (header, extraChunks, false);
    writeTag (header, "data");
    header.writeInt (field (dataBytes));
    if (! output->write (header.getData(), header.getDataSize()))
        failed = true;
}

//==============================================================================
AiffWriter::AiffWriter (juce::OutputStream* destination, double rate, int channels, SampleLayout sampleLayout, bool isAifc,
                        const std::vector<RawChunk>& chunks)
    // An AIFF file's lengths are 32-bit: it stops before they would wrap.
    : PcmFileWriter (destination, "AIFF file", rate, channels, sampleLayout, true, static_cast<juce::int64> (noLength) - (1 << 20), chunks),
      aifc (isAifc || sampleLayout.isFloat)
{
    writeHeader (0);
}

AiffWriter::~AiffWriter()
{
    finishData();
    const auto end = output->getPosition();
    if (output->setPosition (headerStart))
    {
        writeHeader (framesWritten);
        output->setPosition (end);
    }
    output->flush();
}

void AiffWriter::writeHeader (juce::int64 frames)
{
    const auto frameBytes = static_cast<juce::int64> (numChannels * bitsPerSample / 8);
    const auto dataBytes = frames * frameBytes;
    const char* compression = ! layout.isFloat ? "NONE" : layout.bits == 64 ? "fl64" : "fl32";
    const juce::String compressionName = ! layout.isFloat ? "not compressed" : layout.bits == 64 ? "64-bit floating point" : "32-bit floating point";
    const auto nameBytes = 1 + compressionName.length() + ((1 + compressionName.length()) & 1); // a Pascal string, padded even

    juce::MemoryOutputStream comm;
    comm.writeShortBigEndian (static_cast<short> (numChannels));
    comm.writeIntBigEndian (static_cast<int> (static_cast<juce::uint32> (frames)));
    comm.writeShortBigEndian (static_cast<short> (bitsPerSample));
    writeExtended (comm, sampleRate);
    if (aifc)
    {
        writeTag (comm, compression);
        comm.writeByte (static_cast<char> (compressionName.length()));
        comm.write (compressionName.toRawUTF8(), static_cast<size_t> (compressionName.length()));
        if (nameBytes > 1 + compressionName.length())
            comm.writeByte (0);
    }

    juce::MemoryOutputStream header;
    const auto formBytes = 4 + (aifc ? 12 : 0) + 8 + static_cast<juce::int64> (comm.getDataSize()) + chunksBytes (extraChunks) + 16 + dataBytes + (dataBytes & 1);
    writeTag (header, "FORM");
    header.writeIntBigEndian (static_cast<int> (static_cast<juce::uint32> (formBytes)));
    writeTag (header, aifc ? "AIFC" : "AIFF");
    if (aifc)
    {
        writeTag (header, "FVER");
        header.writeIntBigEndian (4);
        header.writeIntBigEndian (static_cast<int> (0xa2805140u)); // the one AIFF-C version
    }
    writeTag (header, "COMM");
    header.writeIntBigEndian (static_cast<int> (comm.getDataSize()));
    header << comm.getMemoryBlock();
    writeChunks (header, extraChunks, true);
    writeTag (header, "SSND");
    header.writeIntBigEndian (static_cast<int> (static_cast<juce::uint32> (8 + dataBytes)));
    header.writeIntBigEndian (0); // offset
    header.writeIntBigEndian (0); // block size
    if (! output->write (header.getData(), header.getDataSize()))
        failed = true;
}
