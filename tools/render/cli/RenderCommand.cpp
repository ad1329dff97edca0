#include "cli/RenderCommand.h"

#include "audio_io/AudioInput.h"
#include "audio_io/OutputFile.h"
#include "audio_io/OutputFormat.h"
#include "audio_io/PcmWriters.h"
#include "cli/PresetFile.h"
#include "cli/RenderOptions.h"
#include "OstrellVelmoProcessor.h"
#include "pipeline/DemoSignal.h"
#include "pipeline/JsonReport.h"
#include "pipeline/KeyInput.h"
#include "pipeline/OfflineRenderer.h"
#include "pipeline/ProgressBar.h"
#include "pipeline/ReportPlot.h"
#include "platform/FileSystem.h"
#include "platform/Interruption.h"

#include <iostream>

namespace
{
constexpr int exitOk = 0, exitRenderFailed = 1, exitUsage = 2;
constexpr int exitPipeClosed = 141; // 128 + SIGPIPE: what a shell shows for a program a closed pipe stopped

/** One line on stderr, names in their own bytes. */
void printError (const juce::String& message)
{
    std::cerr << "velmo-render: " << native_name::toBytes (message) << std::endl;
}

int usageError (const juce::String& message)
{
    printError (message);
    return exitUsage;
}

int renderFailed (const juce::String& message)
{
    printError (message);
    return exitRenderFailed;
}

juce::File defaultOutputFor (const juce::File& input)
{
    return input.getSiblingFile (input.getFileNameWithoutExtension() + "-velmo" + input.getFileExtension());
}

/** The JSON report's file, unless it goes to standard output or nowhere. */
std::optional<juce::File> jsonFile (const RenderOptions& options)
{
    if (! options.json || *options.json == "-")
        return std::nullopt;
    return native_name::workingFolder().getChildFile (*options.json);
}

bool writesToStandardOutput (const RenderOptions& options)
{
    return options.output && file_system::isStandardOutput (*options.output);
}

bool readsStandardInput (const RenderOptions& options)
{
    return options.inputs.contains (file_system::standardInputName());
}

/** The files the run reads: the audio inputs and the presets. (Standard input is left out: a
    file it was redirected from is held open, and replacing that file by name cannot harm it.) */
std::vector<juce::File> filesRead (const RenderOptions& options)
{
    std::vector<juce::File> read;
    for (const auto& input : options.inputs)
        if (! file_system::isStandardInput (input))
            read.push_back (input);
    for (const auto& change : options.settings.changes)
        if (change.isPresetFile())
            read.push_back (change.preset);
    if (options.settings.key)
        read.push_back (*options.settings.key);
    return read;
}

/** Why the run cannot read or write a standard stream it needs, which the program was started
    without, or nothing. Checked before anything is rendered: the audio or the report would be
    lost. (With standard error closed, the line itself is lost, but the status still says it.) */
std::optional<juce::String> closedStreamProblem (const RenderOptions& options)
{
    using file_system::StandardStream, file_system::wasClosed;
    if (readsStandardInput (options) && wasClosed (StandardStream::input))
        return juce::String ("standard input is closed, so - has nothing to read");
    if (wasClosed (StandardStream::output))
    {
        if (writesToStandardOutput (options))
            return juce::String ("standard output is closed, so -o - cannot write the audio there");
        if (options.json == juce::String ("-"))
            return juce::String ("standard output is closed, so --json - cannot write the report there");
        if (! options.quiet)
            return juce::String ("standard output is closed, so the report cannot be written there; -q renders without it");
    }
    if (wasClosed (StandardStream::error) && writesToStandardOutput (options) && ! options.quiet && options.json != juce::String ("-"))
        return juce::String ("standard error is closed, so the report cannot be written there; -q renders without it");
    return std::nullopt;
}

/** Writes the JSON report, if one was asked for; returns the exit status, given the run's. */
int writeJsonReport (const RenderOptions& options, const std::vector<FileOutcome>& outcomes, int status)
{
    if (! options.json)
        return status;
    const auto json = jsonReport (outcomes, interruption::requested());
    if (const auto file = jsonFile (options))
    {
        const auto problem = output_files::writeText (*file, json);
        return problem.isEmpty() ? status : renderFailed (problem);
    }
    output_files::writeStandardOutput (json);
    return status;
}

/** The file's report on stdout (on stderr when stdout carries the audio), or its error on stderr. */
void printOutcome (const FileOutcome& outcome, const RenderOptions& options)
{
    if (! outcome.result)
        printError (outcome.error);
    else if (options.quiet || options.json == juce::String ("-"))
        return;
    else if (writesToStandardOutput (options))
        std::cerr << native_name::toBytes (describe (*outcome.result)) << std::flush;
    else
        output_files::writeStandardOutput (describe (*outcome.result));
}

/** Renders one file with its own progress bar, draws the picture if asked, and prints the outcome. */
FileOutcome renderOne (OfflineRenderer& renderer, const RenderOptions& options, const juce::File& input, const juce::File& output,
                       const std::optional<juce::File>& plot)
{
    auto outcome = [&] {
        ProgressBar bar (! options.quiet, input.getFileName());
        return renderFile (renderer, input, output, plot.has_value(),
                           [&bar] (double fraction, double speed) { bar.update (fraction, speed); });
    }();
    if (outcome.result && plot)
    {
        const auto problem = drawReportPlot (*outcome.result, *plot);
        if (problem.isNotEmpty())
        {
            outcome.result.reset();
            outcome.error = problem;
        }
    }
    printOutcome (outcome, options);
    return outcome;
}

int runDemo (const RenderOptions& options, const std::vector<juce::MemoryBlock>& presets)
{
    const auto folder = options.output.value_or (native_name::workingFolder().getChildFile ("velmo-demo"));
    if (file_system::isFile (folder))
        return renderFailed ("the demo needs a folder, and " + folder.getFullPathName() + " is a file");
    const auto input = folder.getChildFile ("input.wav"), output = folder.getChildFile ("output.wav"),
               delta = folder.getChildFile ("delta.wav"), picture = folder.getChildFile ("reduction.png");
    std::vector<juce::File> written { input, output, delta, picture };
    if (const auto json = jsonFile (options))
        written.push_back (*json);
    if (const auto clash = output_files::checkOutputs (filesRead (options), written))
        return usageError (*clash);

    constexpr double rate = 48000.0;
    const auto signal = makeDemoSignal (rate, 8.0);
    {
        OutputFile out (input);
        if (const auto problem = out.open(); problem.isNotEmpty())
            return renderFailed (problem);
        // Written as every render is, so a render of it at depth 0 gives the same file.
        auto writer = std::make_unique<WavWriter> (out.borrowStream().release(), rate, 2, SampleLayout { 24, false }, false,
                                                   signal.getNumSamples(), true, std::vector<RawChunk>());
        writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
        writer.reset(); // writes the header, which commit() checks with the rest
        if (const auto problem = out.commit(); problem.isNotEmpty())
            return renderFailed (problem);
    }

    if (! options.quiet)
        output_files::writeStandardOutput ("Demo: 8 s of a tone with two ringing peaks (2.5 and 4.2 kHz) and a whistle "
                                           "sweeping 3 to 7 kHz,\nin " + folder.getFullPathName() + "\n\n");

    OfflineRenderer renderer (options.settings, presets);
    std::vector<FileOutcome> outcomes { renderOne (renderer, options, input, output, picture) };
    if (! outcomes.back().result)
        return interruption::requested() ? interruption::exitStatus() : writeJsonReport (options, outcomes, exitRenderFailed);

    // What was taken out, on its own: the same settings with delta on.
    auto deltaOptions = options;
    SettingChange deltaOn;
    deltaOn.parameterId = "delta";
    deltaOn.value = 1.0f;
    deltaOptions.settings.changes.push_back (deltaOn);
    deltaOptions.quiet = true;
    OfflineRenderer deltaRenderer (deltaOptions.settings, presets);
    outcomes.push_back (renderOne (deltaRenderer, deltaOptions, input, delta, std::nullopt));
    const int status = writeJsonReport (options, outcomes, outcomes.back().result ? exitOk : exitRenderFailed);
    if (interruption::requested())
        return interruption::exitStatus();
    if (status == exitOk && ! options.quiet)
        output_files::writeStandardOutput ("\nWrote input.wav, output.wav, delta.wav (what was removed) and reduction.png.\n");
    return status;
}
} // namespace

namespace
{
/** --version, --help and --list-presets: their text, or nothing for a run that renders. */
std::optional<juce::String> informationAskedFor (const RenderOptions& options, const OstrellVelmoProcessor& probe)
{
    if (options.version)
        return juce::String ("velmo-render ") + JucePlugin_VersionString + "\n";
    if (options.help)
        return helpText (probe);
    if (options.listPresets)
        return presetList();
    return std::nullopt;
}

/** The preset files' state blocks, in the order the changes give them, or why one cannot be used. */
std::variant<std::vector<juce::MemoryBlock>, juce::String> readPresets (const RenderOptions& options, const OstrellVelmoProcessor& probe)
{
    std::vector<juce::MemoryBlock> presets;
    for (const auto& change : options.settings.changes)
    {
        if (! change.isPresetFile())
            continue;
        auto preset = readPresetFile (change.preset, probe);
        if (auto* reason = std::get_if<juce::String> (&preset))
            return *reason;
        presets.push_back (std::get<juce::MemoryBlock> (preset));
    }
    return presets;
}

/** Why these inputs, with this -o, --plot and --json, make no run, or nothing. */
std::optional<juce::String> inputsProblem (const RenderOptions& options)
{
    if (options.inputs.isEmpty())
        return juce::String ("no input file; usage: velmo-render [options] FILE... (--demo for the demo, --help for the options)");
    if (options.plot && options.inputs.size() > 1)
        return juce::String ("--plot draws one file; give one input");
    if (readsStandardInput (options) && options.inputs.size() > 1)
        return juce::String ("standard input (-) is read alone; give no other input");
    if (readsStandardInput (options) && ! options.output)
        return juce::String ("reading standard input needs -o FILE, or -o - for standard output");
    if (writesToStandardOutput (options) && options.inputs.size() > 1)
        return juce::String ("-o - writes one input to standard output; give one input");
    if (writesToStandardOutput (options) && options.json == juce::String ("-"))
        return juce::String ("-o - and --json - would both write to standard output");
    return std::nullopt;
}

/** Where each output goes (the -o file, a file in the -o folder, or beside the input), or why
    one of them cannot be written. */
std::variant<juce::Array<juce::File>, juce::String> outputsFor (const RenderOptions& options)
{
    juce::Array<juce::File> outputs;
    const bool toFolder = options.output && (options.inputs.size() > 1 || options.outputIsFolder || file_system::isFolder (*options.output));
    if (options.output && options.inputs.size() > 1 && file_system::isFile (*options.output))
        return "several inputs need a folder for -o, and " + options.output->getFullPathName() + " is a file";
    for (const auto& input : options.inputs)
    {
        const auto output = ! options.output ? defaultOutputFor (input)
                            : toFolder       ? options.output->getChildFile (input.getFileName())
                                             : *options.output;
        outputs.add (output);
        if (const auto problem = containerProblem (output, file_system::isStandardOutput (output), options.settings.floatOutput))
            return "cannot write " + output.getFullPathName() + ": " + *problem;
    }
    return outputs;
}

/** Nothing is written before every file written is known to be neither a file read (by
    whatever name, link or hard link) nor another file written. */
std::optional<juce::String> writtenFilesProblem (const RenderOptions& options, const juce::Array<juce::File>& outputs)
{
    std::vector<juce::File> written (outputs.begin(), outputs.end());
    for (const auto& extra : { options.plot, jsonFile (options) })
        if (extra)
            written.push_back (*extra);
    // The -o folder is made by the first output that opens in it (OutputFile), so a run in
    // which no input could be read leaves none behind.
    if (const auto clash = output_files::checkOutputs (filesRead (options), written))
        return clash;
    if (options.plot && ! options.plot->hasFileExtension ("png"))
        return "--plot writes PNG; give a .png name, not " + options.plot->getFileName();
    return std::nullopt;
}

/** Why the key cannot serve these inputs, or nothing: checked before anything is rendered, the
    key's file and each input file's sample rate. (An input that is a stream tells its rate only
    when its render reads it: that render checks it again.) */
std::optional<juce::String> keyProblem (const RenderOptions& options)
{
    if (! options.settings.key)
        return std::nullopt;
    auto opened = KeyInput::open (*options.settings.key, 0.0, {}, options.settings.allowShort);
    if (const auto* refusal = std::get_if<KeyInput::Refusal> (&opened))
        return refusal->message;
    const auto& key = *std::get<std::unique_ptr<KeyInput>> (opened);
    for (const auto& input : options.inputs)
    {
        if (file_system::isStandardInput (input) || ! file_system::isFile (input))
            continue; // a stream, or what its render will refuse
        const auto audio = openAudioInput (input, false);
        if (const auto* header = std::get_if<AudioInput> (&audio); header != nullptr && header->reader->sampleRate != key.getSampleRate())
            return KeyInput::rateMismatch (*options.settings.key, key.getSampleRate(), input.getFullPathName(), header->reader->sampleRate);
    }
    return std::nullopt;
}

/** Renders every input, in turn or several at once, and reports; returns the exit status. */
int renderAll (const RenderOptions& options, const std::vector<juce::MemoryBlock>& presets, const juce::Array<juce::File>& outputs)
{
    std::vector<FileOutcome> outcomes;
    const int jobs = options.jobs > 0 ? options.jobs : juce::SystemStats::getNumCpus();
    if (jobs == 1 || options.inputs.size() == 1)
    {
        OfflineRenderer renderer (options.settings, presets);
        for (int i = 0; i < options.inputs.size(); ++i)
            outcomes.push_back (interruption::requested() ? notStarted (options.inputs[i], outputs[i])
                                                          : renderOne (renderer, options, options.inputs[i], outputs[i], options.plot));
    }
    else
    {
        outcomes = renderBatch (options.settings, presets, options.inputs, outputs, jobs, ! options.quiet,
                                [&options] (const FileOutcome& outcome) { printOutcome (outcome, options); });
    }

    juce::StringArray failed;
    bool commandLineError = false;
    for (const auto& outcome : outcomes)
        if (! outcome.result)
        {
            failed.add (outcome.input.getFileName());
            commandLineError = commandLineError || outcome.commandLineError;
        }
    if (options.inputs.size() > 1 && ! failed.isEmpty())
        printError (juce::String (failed.size()) + " of " + juce::String (options.inputs.size()) + " files failed: "
                    + failed.joinIntoString (", "));

    const int status = writeJsonReport (options, outcomes, failed.isEmpty() ? exitOk : commandLineError ? exitUsage : exitRenderFailed);
    if (output_files::pipeClosed())
        return exitPipeClosed;
    return interruption::requested() ? interruption::exitStatus() : status;
}

int runCommandLine (const juce::StringArray& args)
{
    OstrellVelmoProcessor probe; // the parameters' IDs, units and ranges
    auto parsed = parseCommandLine (args, probe);
    if (auto* error = std::get_if<UsageError> (&parsed))
        return usageError (error->message);
    const auto options = std::get<RenderOptions> (parsed);
    if (const auto text = informationAskedFor (options, probe))
    {
        output_files::writeStandardOutput (*text);
        return exitOk;
    }

    const auto presets = readPresets (options, probe);
    if (const auto* reason = std::get_if<juce::String> (&presets))
        return usageError (*reason);
    const auto& presetBlocks = std::get<std::vector<juce::MemoryBlock>> (presets);
    if (const auto problem = closedStreamProblem (options))
        return usageError (*problem);
    if (options.demo && ! options.inputs.isEmpty())
        return usageError ("--demo renders its own signal; it takes no input file (" + options.inputs[0].getFileName() + ")");
    if (options.demo && options.settings.key)
        return usageError ("--demo renders its own signal; it takes no --key");
    if (options.demo)
        return runDemo (options, presetBlocks);

    if (const auto problem = inputsProblem (options))
        return usageError (*problem);
    const auto outputs = outputsFor (options);
    if (const auto* reason = std::get_if<juce::String> (&outputs))
        return usageError (*reason);
    const auto& outputFiles = std::get<juce::Array<juce::File>> (outputs);
    if (const auto problem = writtenFilesProblem (options, outputFiles))
        return usageError (*problem);
    if (const auto problem = keyProblem (options))
        return usageError (*problem);
    return renderAll (options, presetBlocks, outputFiles);
}
} // namespace

int runRenderCommand (const juce::StringArray& args)
{
    const int status = runCommandLine (args);
    // Whatever was to go to standard output (a report, the JSON, the help) and did not is a
    // failure like any other: one line, and a status that says so.
    if (const auto problem = output_files::standardOutputProblem(); problem.isNotEmpty())
    {
        printError (problem);
        return output_files::pipeClosed() ? exitPipeClosed : std::max (status, exitRenderFailed);
    }
    return output_files::pipeClosed() && status == exitOk ? exitPipeClosed : status;
}
