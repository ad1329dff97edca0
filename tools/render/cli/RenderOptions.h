#pragma once

#include "pipeline/RenderSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <variant>
#include <vector>

class OstrellVelmoProcessor;

/** What one run of velmo-render was asked to do. */
struct RenderOptions
{
    juce::Array<juce::File> inputs;
    std::optional<juce::File> output;
    bool outputIsFolder = false; // -o named with a trailing slash
    RenderSettings settings; // what the pipeline is given
    bool quiet = false;
    bool demo = false;
    bool help = false;
    bool version = false;
    bool listPresets = false;
    std::optional<juce::File> plot;
    int jobs = 0; // files rendered at once; 0: one per core
    std::optional<juce::String> json; // a file name, or "-" for standard output
};

/** A command line that cannot be run, with the one-line reason. */
struct UsageError
{
    juce::String message;
};

/**
    Reads the command line. Parameter options are checked against the processor's own
    parameters (their IDs, units and ranges), so the tool and the plug-in never disagree.
*/
std::variant<RenderOptions, UsageError> parseCommandLine (const juce::StringArray& args, const OstrellVelmoProcessor& processor);

/** A plain decimal number (no hex, no inf or nan), or nothing. */
std::optional<float> parseNumber (const juce::String& text);

/** A parameter's range in its own units, as the help and the errors give it: "0 to 100 %". */
juce::String rangeText (const juce::RangedAudioParameter& parameter);

/** The --help text, with every option's range and default read from the processor. */
juce::String helpText (const OstrellVelmoProcessor& processor);

/** The --list-presets text: each factory preset's name and what it is for, one a line. */
juce::String presetList();
