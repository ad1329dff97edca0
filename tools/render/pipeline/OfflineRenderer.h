#pragma once

#include "pipeline/RenderAnalysis.h"
#include "pipeline/RenderSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>
#include <variant>

/** The key a render was given, as the report tells it. */
struct KeyUse
{
    juce::File file;
    int numChannels = 0;
    double seconds = 0.0; // of key audio within the render (all of it when shorter than the input)
    bool endsEarly = false; // before the input ends: silence after that
};

/** What rendering one file did, for the report and the picture. */
struct RenderResult
{
    juce::File input, output;
    double sampleRate = 0.0;
    int numChannels = 0;
    double seconds = 0.0; // of audio rendered
    double missingSeconds = 0.0; // promised by the input's header but not in the file (--allow-short)
    double speed = 0.0; // times real time
    int bitDepth = 0; // of the output
    bool floatOutput = false; // else an integer format, which clips at full scale
    bool flacOutput = false;
    juce::int64 clippedSamples = 0; // output samples beyond full scale, in an integer format
    juce::int64 nonFiniteSamples = 0; // input samples that were NaN or infinite (taken as silence)
    juce::StringArray hiddenFilesBeside; // other renders' partial files found beside the output
    juce::int64 outOfRangeSamples = 0; // finite input samples beyond what the engine takes (clamped to it)
    bool live = false; // rendered with Live on
    int latencySamples = 0; // the plug-in's, compensated
    std::optional<KeyUse> key;
    bool sidechainOn = false; // the Sidechain switch, as the render had it
    ReductionHistory reduction; // rows kept only when a picture was asked for
    std::vector<float> inputSpectrumDb, outputSpectrumDb;
};

/** Why a file was not rendered; `commandLine` when the command line asked for what cannot be
    done (a key at another rate than the input), not a file that failed. */
struct RenderFailure
{
    juce::String reason;
    bool commandLine = false;
};

/**
    Runs one audio file through a fresh OstrellVelmoProcessor, exactly as a host with latency
    compensation plays it: blocks of the chosen size, the processor's latency of output dropped
    at the start and the same number of silent samples fed at the end. A key goes to the
    processor's sidechain input, sample for sample beside the input. An input that holds less
    than its header promises is refused (or, with --allow-short, rendered as far as it goes).
    The output is written through an OutputFile: complete, or not at all.
*/
class OfflineRenderer
{
public:
    /** fraction done (0 to 1) and speed so far (times real time) */
    using Progress = std::function<void (double fraction, double speed)>;

    explicit OfflineRenderer (const RenderSettings& settings, std::vector<juce::MemoryBlock> presetBlocks);

    /** The result, or a one-line reason why the file could not be rendered. */
    std::variant<RenderResult, RenderFailure> render (const juce::File& input, const juce::File& output,
                                                     bool analyseForPicture, const Progress& progress);

private:
    const RenderSettings& settings;
    std::vector<juce::MemoryBlock> presets; // in the order the presets appear among the changes
};

/** One line per file: length, speed, largest and mean reduction, where the most was removed,
    and any clipping. */
juce::String describe (const RenderResult& result);
