#include "RenderCommand.h"

#include "DemoSignal.h"
#include "OfflineRenderer.h"
#include "OstrellVelmoProcessor.h"
#include "PresetFile.h"
#include "ProgressBar.h"
#include "ReportPlot.h"

#include <iostream>

namespace
{
constexpr int exitOk = 0, exitRenderFailed = 1, exitUsage = 2;

int usageError (const juce::String& message)
{
    std::cerr << "velmo-render: " << message << std::endl;
    return exitUsage;
}

bool samePath (const juce::File& a, const juce::File& b)
{
    const auto resolve = [] (const juce::File& f) { return f.isSymbolicLink() ? f.getLinkedTarget() : f; };
    return resolve (a).getFullPathName() == resolve (b).getFullPathName();
}

juce::File defaultOutputFor (const juce::File& input)
{
    return input.getSiblingFile (input.getFileNameWithoutExtension() + "-velmo" + input.getFileExtension());
}

/** Renders one file with the report and the progress bar; false when it failed. */
bool renderOne (OfflineRenderer& renderer, const RenderOptions& options, const juce::File& input, const juce::File& output,
                const std::optional<juce::File>& plot)
{
    ProgressBar bar (! options.quiet, input.getFileName());
    auto outcome = renderer.render (input, output, plot.has_value(),
                                    [&bar] (double fraction, double speed) { bar.update (fraction, speed); });
    if (auto* reason = std::get_if<juce::String> (&outcome))
    {
        std::cerr << "velmo-render: " << *reason << std::endl;
        return false;
    }
    const auto& result = std::get<RenderResult> (outcome);
    if (plot)
    {
        const auto problem = drawReportPlot (result, *plot);
        if (problem.isNotEmpty())
        {
            std::cerr << "velmo-render: " << problem << std::endl;
            return false;
        }
    }
    if (! options.quiet)
        std::cout << describe (result) << std::flush;
    return true;
}

int runDemo (const RenderOptions& options, const std::vector<juce::MemoryBlock>& presets)
{
    const auto folder = options.output.value_or (juce::File::getCurrentWorkingDirectory().getChildFile ("velmo-demo"));
    if (folder.existsAsFile())
        return usageError ("the demo needs a folder, and " + folder.getFullPathName() + " is a file");
    if (! folder.createDirectory())
        return usageError ("cannot create " + folder.getFullPathName());

    constexpr double rate = 48000.0;
    const auto signal = makeDemoSignal (rate, 8.0);
    const auto input = folder.getChildFile ("input.wav");
    {
        juce::WavAudioFormat wav;
        const auto partial = folder.getNonexistentChildFile (".input.partial", ".wav", false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (partial), rate, 2, 24, {}, 0));
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()))
            return usageError ("cannot write " + input.getFullPathName());
        writer.reset();
        partial.moveFileTo (input);
    }

    if (! options.quiet)
        std::cout << "Demo: 8 s of a tone with two ringing peaks (2.5 and 4.2 kHz) and a whistle sweeping 3 to 7 kHz,\n"
                  << "in " << folder.getFullPathName() << "\n\n";

    OfflineRenderer renderer (options, presets);
    if (! renderOne (renderer, options, input, folder.getChildFile ("output.wav"), folder.getChildFile ("reduction.png")))
        return exitRenderFailed;

    // What was taken out, on its own: the same settings with delta on.
    auto deltaOptions = options;
    SettingChange delta;
    delta.parameterId = "delta";
    delta.value = 1.0f;
    deltaOptions.changes.push_back (delta);
    deltaOptions.quiet = true;
    OfflineRenderer deltaRenderer (deltaOptions, presets);
    if (! renderOne (deltaRenderer, deltaOptions, input, folder.getChildFile ("delta.wav"), std::nullopt))
        return exitRenderFailed;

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

    if (options.help)
    {
        std::cout << helpText (probe);
        return exitOk;
    }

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

    if (options.demo || options.inputs.isEmpty())
        return runDemo (options, presets);

    if (options.plot && options.inputs.size() > 1)
        return usageError ("--plot draws one file; give one input");

    // Where each output goes: the -o file, a file in the -o folder, or beside the input.
    juce::Array<juce::File> outputs;
    const bool toFolder = options.output && (options.inputs.size() > 1 || options.output->isDirectory());
    if (options.output && options.inputs.size() > 1 && options.output->existsAsFile())
        return usageError ("several inputs need a folder for -o, and " + options.output->getFullPathName() + " is a file");
    for (const auto& input : options.inputs)
    {
        const auto output = ! options.output ? defaultOutputFor (input)
                            : toFolder       ? options.output->getChildFile (input.getFileName())
                                             : *options.output;
        if (samePath (output, input))
            return usageError ("the output " + output.getFullPathName() + " is the input; choose another name");
        for (const auto& earlier : outputs)
            if (samePath (earlier, output))
                return usageError ("two inputs would both be written to " + output.getFullPathName());
        outputs.add (output);
    }
    if (toFolder && ! options.output->createDirectory())
        return usageError ("cannot create the folder " + options.output->getFullPathName());

    OfflineRenderer renderer (options, presets);
    int status = exitOk;
    for (int i = 0; i < options.inputs.size(); ++i)
        if (! renderOne (renderer, options, options.inputs[i], outputs[i], options.plot))
            status = exitRenderFailed;
    return status;
}
