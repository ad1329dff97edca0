/*
 * Runs the command line from its arguments to an exit status. Everything that can be refused
 * (options, presets, output paths) is checked before the first file is rendered, and such refusals
 * return exitUsage. Files then go one by one through a shared renderer or together through
 * renderBatch, and both ways yield a list of FileOutcome. That list feeds the failure summary, the
 * JSON report and the status. The demo branches off earlier and renders its own generated input
 * twice.
 */
#include "RenderCommand.h"

#include "DemoSignal.h"
#include "Interruption.h"
#include "JsonReport.h"
#include "OfflineRenderer.h"
#include "OstrellVelmoProcessor.h"
#include "PresetFile.h"
#include "ProgressBar.h"
#include "ReportPlot.h"

#include <climits>
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>

namespace
{
constexpr int exitOk = 0, exitRenderFailed = 1, exitUsage = 2;

int usageError (const juce::String& message)
{
    std::cerr << "velmo-render: " << message << std::endl;
    return exitUsage;
}

/** The path with every symbolic link and ./.. resolved; for a file not there yet, its folder's. */
std::string resolvedPath (const juce::File& file)
{
    // realpath fails for a file that does not exist yet, which is usual for an output. Its folder
    // is then resolved and the name put back: with link pointing to /a/b, /a/link/out.wav becomes
    // /a/b/out.wav. If the folder is missing too, the path is used as given.
    char resolved[PATH_MAX];
    if (realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return resolved;
    if (realpath (file.getParentDirectory().getFullPathName().toRawUTF8(), resolved) != nullptr)
        return std::string (resolved) + "/" + file.getFileName().toStdString();
    return file.getFullPathName().toStdString();
}

/** Whether two names lead to one file: the same device and inode when both exist (which
    catches hard links too), else the same resolved path. */
bool sameFile (const juce::File& a, const juce::File& b)
{
    struct stat infoA = {};
    struct stat infoB = {};
    if (stat (a.getFullPathName().toRawUTF8(), &infoA) == 0 && stat (b.getFullPathName().toRawUTF8(), &infoB) == 0)
        return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    return resolvedPath (a) == resolvedPath (b);
}

// Puts the output beside the input: song.wav gives song-velmo.wav.
juce::File defaultOutputFor (const juce::File& input)
{
    return input.getSiblingFile (input.getFileNameWithoutExtension() + "-velmo" + input.getFileExtension());
}

bool reportsToStdout (const RenderOptions& options)
{
    // With "-" the JSON report itself goes to stdout, and any text beside it would break it for a
    // program reading it.
    return ! options.quiet && options.json != juce::String ("-");
}

/** The file's report on stdout, or its error on stderr. */
void printOutcome (const FileOutcome& outcome, const RenderOptions& options)
{
    if (! outcome.result)
        std::cerr << "velmo-render: " << outcome.error << std::endl;
    else if (reportsToStdout (options))
        std::cout << describe (*outcome.result) << std::flush;
}

/** Renders one file with its own progress bar, draws the picture if asked, and prints the outcome. */
FileOutcome renderOne (OfflineRenderer& renderer, const RenderOptions& options, const juce::File& input, const juce::File& output,
                       const std::optional<juce::File>& plot)
{
    // The lambda limits the bar's life to the render: it is destroyed before printOutcome writes
    // to the same terminal.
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
            // A picture that could not be drawn fails the whole file. Callers judge success by
            // whether result is set, so it is cleared and the reason takes its place.
            outcome.result.reset();
            outcome.error = problem;
        }
    }
    printOutcome (outcome, options);
    return outcome;
}

int renderFailed (const juce::String& message)
{
    std::cerr << "velmo-render: " << message << std::endl;
    return exitRenderFailed;
}

// Writes the generated input, renders it with the given options, then renders it again with delta
// on. Each step needs the one before it, so the first failure ends the demo.
int runDemo (const RenderOptions& options, const std::vector<juce::MemoryBlock>& presets)
{
    const auto folder = options.output.value_or (juce::File::getCurrentWorkingDirectory().getChildFile ("velmo-demo"));
    if (folder.existsAsFile())
        return renderFailed ("the demo needs a folder, and " + folder.getFullPathName() + " is a file");
    if (! folder.createDirectory())
        return renderFailed ("cannot create " + folder.getFullPathName());

    constexpr double rate = 48000.0;
    const auto signal = makeDemoSignal (rate, 8.0);
    const auto input = folder.getChildFile ("input.wav");
    {
        juce::WavAudioFormat wav;
        // The signal is written under a temporary name and moved afterwards, so a write that fails
        // halfway does not leave a broken input.wav.
        const auto partial = folder.getNonexistentChildFile (".input.partial", ".wav", false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (partial), rate, 2, 24, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()))
            return renderFailed ("cannot write " + input.getFullPathName());
        // Destroying the writer completes the WAV header and closes the file, which has to happen
        // before the move.
        writer.reset();
        partial.moveFileTo (input);
    }

    if (! options.quiet)
        std::cout << "Demo: 8 s of a tone with two ringing peaks (2.5 and 4.2 kHz) and a whistle sweeping 3 to 7 kHz,\n"
                  << "in " << folder.getFullPathName() << "\n\n";

    OfflineRenderer renderer (options, presets);
    // An interrupted render has no result either, so the interruption is asked about first and
    // reported with its own status.
    if (! renderOne (renderer, options, input, folder.getChildFile ("output.wav"), folder.getChildFile ("reduction.png")).result)
        return interruption::requested() ? interruption::exitStatus() : exitRenderFailed;

    // What was taken out, on its own: the same settings with delta on.
    auto deltaOptions = options;
    // Added as a parameter change, not a preset: presets holds one block for each change without a
    // parameter ID, so that list still matches.
    SettingChange delta;
    delta.parameterId = "delta";
    delta.value = 1.0f;
    deltaOptions.changes.push_back (delta);
    // Silences the second pass's progress bar and report; its errors still reach stderr. The
    // closing message below goes by the original options.
    deltaOptions.quiet = true;
    OfflineRenderer deltaRenderer (deltaOptions, presets);
    if (! renderOne (deltaRenderer, deltaOptions, input, folder.getChildFile ("delta.wav"), std::nullopt).result)
        return interruption::requested() ? interruption::exitStatus() : exitRenderFailed;

    if (! options.quiet)
        std::cout << "\nWrote input.wav, output.wav, delta.wav (what was removed) and reduction.png.\n";
    return exitOk;
}
} // namespace

int runRenderCommand (const juce::StringArray& args)
{
    OstrellVelmoProcessor probe; // the parameters' IDs, units and ranges
    auto parsed = parseCommandLine (args, probe);
    if (auto* error = std::get_if<UsageError> (&parsed))
        return usageError (error->message);
    auto options = std::get<RenderOptions> (parsed);

    // Version and help are answered before presets and inputs are looked at, so they work without
    // any file.
    if (options.version)
    {
        std::cout << "velmo-render " << JucePlugin_VersionString << "\n";
        return exitOk;
    }
    if (options.help)
    {
        std::cout << helpText (probe);
        return exitOk;
    }

    // An empty parameterId marks a change that loads a preset. The blocks are collected in the
    // order of those changes, and an unreadable preset stops the command before any output is
    // touched.
    std::vector<juce::MemoryBlock> presets;
    for (const auto& change : options.changes)
    {
        if (change.parameterId.isNotEmpty())
            continue;
        auto preset = readPresetFile (change.preset);
        if (auto* reason = std::get_if<juce::String> (&preset))
            return usageError (*reason);
        presets.push_back (std::get<juce::MemoryBlock> (preset));
    }

    if (options.demo)
        return runDemo (options, presets);
    if (options.inputs.isEmpty())
        return usageError ("no input file; usage: velmo-render [options] FILE... (--demo for the demo, --help for the options)");

    if (options.plot && options.inputs.size() > 1)
        return usageError ("--plot draws one file; give one input");

    // Where each output goes: the -o file, a file in the -o folder, or beside the input.
    juce::Array<juce::File> outputs;
    // A single input with -o out writes a file called out, unless out is already a folder or the
    // options mark it as one. Several inputs make it a folder in any case.
    const bool toFolder = options.output && (options.inputs.size() > 1 || options.outputIsFolder || options.output->isDirectory());
    if (options.output && options.inputs.size() > 1 && options.output->existsAsFile())
        return usageError ("several inputs need a folder for -o, and " + options.output->getFullPathName() + " is a file");
    for (const auto& input : options.inputs)
    {
        // In a folder the input's own name is kept, so a/x.wav and b/x.wav would both become x.wav
        // there; the pair check below refuses that.
        const auto output = ! options.output ? defaultOutputFor (input)
                            : toFolder       ? options.output->getChildFile (input.getFileName())
                                             : *options.output;
        outputs.add (output);
    }
    // Nothing is written before every output is known to be neither an input (by whatever name,
    // link or hard link) nor another output.
    for (int i = 0; i < outputs.size(); ++i)
    {
        // Each output is compared with all inputs, not just its own: given a.wav and a-velmo.wav,
        // the default output of the first is the second.
        for (const auto& input : options.inputs)
            if (sameFile (outputs[i], input))
                return usageError ("the output " + outputs[i].getFullPathName() + " is the input " + input.getFullPathName()
                                   + "; choose another name");
        for (int j = 0; j < i; ++j)
            if (sameFile (outputs[j], outputs[i]))
                return usageError ("two inputs would both be written to " + outputs[i].getFullPathName());
    }
    // Created after the checks, so a refused command leaves no new folder behind.
    if (toFolder && ! options.output->createDirectory())
        return usageError ("cannot create the folder " + options.output->getFullPathName());

    std::vector<FileOutcome> outcomes;
    // Zero or less means one job per CPU.
    const int jobs = options.jobs > 0 ? options.jobs : juce::SystemStats::getNumCpus();
    if (jobs == 1 || options.inputs.size() == 1)
    {
        OfflineRenderer renderer (options, presets);
        // After an interruption the remaining files still get an entry through notStarted, so
        // outcomes keeps one element per input, in input order.
        for (int i = 0; i < options.inputs.size(); ++i)
            outcomes.push_back (interruption::requested() ? notStarted (options.inputs[i], outputs[i])
                                                          : renderOne (renderer, options, options.inputs[i], outputs[i], options.plot));
    }
    else
    {
        outcomes = renderBatch (options, presets, options.inputs, outputs, jobs,
                                [&options] (const FileOutcome& outcome) { printOutcome (outcome, options); });
    }

    juce::StringArray failed;
    for (const auto& outcome : outcomes)
        if (! outcome.result)
            failed.add (outcome.input.getFileName());
    // With a single input its own error has already been printed, and a count would add nothing.
    if (options.inputs.size() > 1 && ! failed.isEmpty())
        std::cerr << "velmo-render: " << failed.size() << " of " << options.inputs.size() << " files failed: "
                  << failed.joinIntoString (", ") << std::endl;

    int status = failed.isEmpty() ? exitOk : exitRenderFailed;
    // The report is written even when files failed, and carries their outcomes. If writing it
    // fails, the status becomes exitRenderFailed although the audio may be fine. A relative path
    // counts from the working directory.
    if (options.json)
    {
        const auto json = jsonReport (outcomes, interruption::requested());
        if (*options.json == "-")
            std::cout << json << std::flush;
        else if (const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*options.json); ! file.replaceWithText (json))
            status = renderFailed ("cannot write the JSON report to " + file.getFullPathName());
    }
    // An interruption outranks both success and failure in the exit status.
    return interruption::requested() ? interruption::exitStatus() : status;
}
