#include "audio_io/OutputFormat.h"

#include <algorithm>

juce::String OutputFormat::describe() const
{
    const auto name = container == SourceFile::Container::flac ? "FLAC" : container == SourceFile::Container::aiff ? (aifc ? "AIFF-C" : "AIFF") : "WAV";
    return juce::String (layout.bits) + "-bit " + (layout.isFloat ? "float " : "") + name;
}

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

std::variant<OutputFormat, juce::String> chooseOutputFormat (const SourceFile& source, int inputBits, bool inputFloat,
                                                            const juce::File& output, bool toPipe, bool floatOutput)
{
    OutputFormat format;
    format.container = toPipe ? SourceFile::Container::wav : containerForName (output);
    if (format.container == SourceFile::Container::other)
        return juce::String ("use a .wav, .aif, .aiff, .aifc or .flac name");
    format.carriesMetadata = format.container == source.container;

    const int wholeBytes = std::clamp ((inputBits + 7) / 8 * 8, 8, 32);
    if (floatOutput)
        format.layout = { 32, true };
    else if (inputFloat)
        format.layout = { inputBits == 64 ? 64 : 32, true };
    else
        format.layout = { wholeBytes, false };

    if (format.container == SourceFile::Container::flac)
    {
        if (floatOutput)
            return juce::String ("FLAC holds no float; --float writes .wav, .aif, .aiff or .aifc");
        if (format.layout.isFloat || format.layout.bits > 24)
            format.layout = { 24, false };
    }
    format.wavExtensible = format.container == SourceFile::Container::wav && source.container == SourceFile::Container::wav && source.wavExtensible;
    format.aifc = format.container == SourceFile::Container::aiff
                  && (format.layout.isFloat || output.hasFileExtension ("aifc") || (source.container == SourceFile::Container::aiff && source.aifc));
    return format;
}
