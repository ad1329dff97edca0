#pragma once

#include "pipeline/OfflineRenderer.h"

#include <functional>
#include <optional>
#include <vector>

/** What became of one file of a run. */
struct FileOutcome
{
    juce::File input, output;
    std::optional<RenderResult> result;
    juce::String error; // why it was not rendered, when it was not
    bool commandLineError = false; // the command line asked for what cannot be done (exit status 2)
};

/** The outcome of a file that an interruption kept from starting. */
FileOutcome notStarted (const juce::File& input, const juce::File& output);

/** Renders one file into an outcome: its result, or the reason it failed. */
FileOutcome renderFile (OfflineRenderer& renderer, const juce::File& input, const juce::File& output, bool analyseForPicture,
                        const OfflineRenderer::Progress& progress);

/**
    Renders several files `jobs` at a time, each on its own processor instance, with one progress
    line for the whole batch (when showProgress). finished is called on the calling thread for each file in input
    order, as soon as it and every file before it are done. A file that fails does not stop the
    others; an interruption stops files from starting (those get an error).
*/
std::vector<FileOutcome> renderBatch (const RenderSettings& settings, const std::vector<juce::MemoryBlock>& presets,
                                      const juce::Array<juce::File>& inputs, const juce::Array<juce::File>& outputs,
                                      int jobs, bool showProgress, const std::function<void (const FileOutcome&)>& finished);
