/*
 * Builds the report as a tree of juce::var objects and turns it into text once, at the end. Each
 * outcome becomes an entry under files, and one without a result is also listed in the summary, so
 * a script finds the failures without scanning the entries. Keys that do not apply to a render are
 * left out rather than written empty.
 */
#include "pipeline/JsonReport.h"

namespace
{
// A failed outcome gives only input, output and error; a rendered one has no error key, so its
// presence tells the two apart.
juce::var fileEntry (const FileOutcome& outcome)
{
    // DynamicObject is reference counted: the var made from the raw pointer on return takes
    // ownership, as it does for the nested objects below.
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("input", outcome.input.getFullPathName());
    entry->setProperty ("output", outcome.output.getFullPathName());
    if (! outcome.result)
    {
        entry->setProperty ("error", outcome.error);
        return entry;
    }

    const auto& r = *outcome.result;
    entry->setProperty ("seconds", r.seconds);
    entry->setProperty ("missingSeconds", r.missingSeconds);
    entry->setProperty ("sampleRate", r.sampleRate);
    entry->setProperty ("channels", r.numChannels);
    entry->setProperty ("bitDepth", r.bitDepth);
    entry->setProperty ("speed", r.speed);
    entry->setProperty ("largestReductionDb", r.reduction.largestDb);
    entry->setProperty ("meanStrongestReductionDb", r.reduction.meanStrongestDb());
    juce::Array<juce::var> removed;
    for (const auto& found : r.reduction.mostRemoved())
    {
        auto* place = new juce::DynamicObject();
        place->setProperty ("hz", found.hz);
        place->setProperty ("precisionHz", found.precisionHz);
        place->setProperty ("reductionDb", found.meanReductionDb);
        removed.add (place);
    }
    // Written even when nothing stood out, as an empty array.
    entry->setProperty ("mostRemoved", removed);
    if (! r.hiddenFilesBeside.isEmpty())
        entry->setProperty ("partialFilesBeside", juce::var (r.hiddenFilesBeside));
    entry->setProperty ("float", r.floatOutput);
    // Clipping is counted only for integer output, so a missing key means it does not apply, while
    // 0 means no sample clipped.
    if (! r.floatOutput)
        entry->setProperty ("clippedSamples", r.clippedSamples);
    entry->setProperty ("sidechain", r.sidechainOn);
    // Independent of sidechain above: that can be on without a key, and a key can be given while
    // it is off.
    if (r.key)
    {
        auto* key = new juce::DynamicObject();
        key->setProperty ("file", r.key->file.getFullPathName());
        key->setProperty ("channels", r.key->numChannels);
        key->setProperty ("seconds", r.key->seconds);
        key->setProperty ("endsEarly", r.key->endsEarly);
        entry->setProperty ("key", key);
    }
    entry->setProperty ("nonFiniteSamples", r.nonFiniteSamples);
    entry->setProperty ("outOfRangeSamples", r.outOfRangeSamples);
    // The plug-in's latency, compensated in every render: 0 with Live.
    entry->setProperty ("live", r.live);
    entry->setProperty ("latencySamples", r.latencySamples);
    return entry;
}
} // namespace

juce::String jsonReport (const std::vector<FileOutcome>& outcomes, bool interrupted)
{
    juce::Array<juce::var> files, failed;
    int rendered = 0;
    for (const auto& outcome : outcomes)
    {
        files.add (fileEntry (outcome));
        if (outcome.result)
            ++rendered;
        else
        {
            auto* failure = new juce::DynamicObject();
            failure->setProperty ("input", outcome.input.getFullPathName());
            failure->setProperty ("error", outcome.error);
            failed.add (failure);
        }
    }
    auto* summary = new juce::DynamicObject();
    // The cast picks one of var's integer constructors; a size_t would be ambiguous.
    summary->setProperty ("files", static_cast<int> (outcomes.size()));
    summary->setProperty ("rendered", rendered);
    // An array, not a count: three outcomes with one failure give files 3, rendered 2 and one
    // element here.
    summary->setProperty ("failed", failed);
    summary->setProperty ("interrupted", interrupted);

    auto* document = new juce::DynamicObject();
    document->setProperty ("files", files);
    document->setProperty ("summary", summary);
    return juce::JSON::toString (juce::var (document)) + "\n";
}
