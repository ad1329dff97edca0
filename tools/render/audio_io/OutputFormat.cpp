/*
 * Turns an output's name, the input's sample format and the --float choice into one OutputFormat,
 * or into a sentence saying why that cannot be done. The checks in containerProblem() run first,
 * so the rest of chooseOutputFormat() can count on a WAV, AIFF or FLAC container. The sample
 * layout is settled next, because the AIFF-C flag depends on it.
 */
#include "audio_io/OutputFormat.h"

#include "platform/FileSystem.h"

#include <algorithm>

juce::String OutputFormat::describe() const
{
    const auto name = container == SourceFile::Container::flac ? "FLAC" : container == SourceFile::Container::aiff ? (aifc ? "AIFF-C" : "AIFF") : "WAV";
    return juce::String (layout.bits) + "-bit " + (layout.isFloat ? "float " : "") + name;
}

namespace
{
/** The container an output name asks for (.wav; .aif, .aiff, .aifc; .flac), or other. */
SourceFile::Container containerForName (const juce::File& output)
{
    if (output.hasFileExtension ("wav"))
        return SourceFile::Container::wav;
    if (output.hasFileExtension ("aif;aiff;aifc"))
        return SourceFile::Container::aiff;
    if (output.hasFileExtension ("flac"))
        return SourceFile::Container::flac;
    return SourceFile::Container::other;
}

/** Standard output carries WAV; a file, what its name asks for. */
SourceFile::Container containerWritten (const juce::File& output, bool toStandardOutput)
{
    return toStandardOutput ? SourceFile::Container::wav : containerForName (output);
}
} // namespace

std::optional<juce::String> containerProblem (const juce::File& output, bool toStandardOutput, bool floatOutput)
{
    const auto container = containerWritten (output, toStandardOutput);
    if (container == SourceFile::Container::other)
        return juce::String ("use a .wav, .aif, .aiff, .aifc or .flac name");
    // Standard output never fails here, since containerWritten() has already made it WAV whatever
    // its name.
    if (container != SourceFile::Container::wav && file_system::kindOf (output) == file_system::Kind::other)
        return juce::String ("a pipe or device is written in order, which only WAV can be; use a .wav name");
    if (container == SourceFile::Container::flac && floatOutput)
        return juce::String ("FLAC holds no float; --float writes .wav, .aif, .aiff or .aifc");
    return std::nullopt;
}

std::variant<OutputFormat, juce::String> chooseOutputFormat (const SourceFile& source, int inputBits, bool inputFloat,
                                                            const juce::File& output, bool toPipe, bool floatOutput)
{
    if (auto problem = containerProblem (output, toPipe, floatOutput))
        return *problem;
    OutputFormat format;
    format.container = containerWritten (output, toPipe);
    format.carriesMetadata = format.container == source.container;

    // Rounds up to whole bytes, then limits to 8 to 32 bits: 12 gives 19 / 8 = 2 bytes, so 16; 20
    // gives 27 / 8 = 3, so 24.
    const int wholeBytes = std::clamp ((inputBits + 7) / 8 * 8, 8, 32);
    if (floatOutput)
        format.layout = { 32, true };
    else if (inputFloat)
        format.layout = { inputBits == 64 ? 64 : 32, true };
    else
        format.layout = { wholeBytes, false };

    // Float can only come from the input here, as --float with FLAC was refused above.
    if (format.container == SourceFile::Container::flac && (format.layout.isFloat || format.layout.bits > 24))
        format.layout = { 24, false };
    format.wavExtensible = format.container == SourceFile::Container::wav && source.container == SourceFile::Container::wav && source.wavExtensible;
    // AiffWriter makes any float file AIFF-C by itself; the same rule here keeps describe() true
    // to what is written, even under an .aiff name.
    format.aifc = format.container == SourceFile::Container::aiff
                  && (format.layout.isFloat || output.hasFileExtension ("aifc") || (source.container == SourceFile::Container::aiff && source.aifc));
    return format;
}
