/*
 * Renders a list of files on several threads and hands the results back in input order. Each
 * worker builds its own renderer and draws the next index from a shared counter, so while
 * rendering, a slot of the result, progress and done vectors is written by one worker and needs no
 * lock. The calling thread polls those slots, draws the progress bar and passes finished outcomes
 * on. Setting a done flag publishes the outcome written before it, so an outcome is read only
 * after its flag.
 */
#include "pipeline/RenderBatch.h"

#include "pipeline/ProgressBar.h"
#include "platform/Interruption.h"

#include <atomic>
#include <thread>

FileOutcome notStarted (const juce::File& input, const juce::File& output)
{
    return { input, output, std::nullopt, "not rendered: interrupted", false };
}

FileOutcome renderFile (OfflineRenderer& renderer, const juce::File& input, const juce::File& output, bool analyseForPicture,
                        const OfflineRenderer::Progress& progress)
{
    FileOutcome outcome { input, output, std::nullopt, {}, false };
    auto rendered = renderer.render (input, output, analyseForPicture, progress);
    if (auto* failure = std::get_if<RenderFailure> (&rendered))
    {
        outcome.error = failure->reason;
        outcome.commandLineError = failure->commandLine;
    }
    else
        outcome.result = std::move (std::get<RenderResult> (rendered));
    return outcome;
}

std::vector<FileOutcome> renderBatch (const RenderSettings& settings, const std::vector<juce::MemoryBlock>& presets,
                                      const juce::Array<juce::File>& inputs, const juce::Array<juce::File>& outputs,
                                      int jobs, bool showProgress, const std::function<void (const FileOutcome&)>& finished)
{
    const auto count = static_cast<size_t> (inputs.size());
    std::vector<FileOutcome> outcomes (count);
    std::vector<std::atomic<double>> fractions (count);
    std::vector<std::atomic<bool>> done (count);
    std::atomic<size_t> next { 0 };
    std::atomic<int> running { 0 };

    const auto worker = [&] {
        OfflineRenderer renderer (settings, presets);
        // An index drawn after an interruption is dropped without its done flag, which is how the
        // last loop of this function knows that the file never started.
        for (size_t i = next++; i < count && ! interruption::requested(); i = next++)
        {
            outcomes[i] = renderFile (renderer, inputs[static_cast<int> (i)], outputs[static_cast<int> (i)], false,
                                      [&fraction = fractions[i]] (double f, double) { fraction.store (f); });
            fractions[i].store (1.0);
            done[i].store (true, std::memory_order_release);
        }
        --running;
    };

    // Three files with eight jobs start three threads, and zero jobs still start one. An empty
    // list starts none, so the polling loop never runs and never divides by count.
    const auto threads = std::min (count, static_cast<size_t> (std::max (1, jobs)));
    running = static_cast<int> (threads);
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t)
        workers.emplace_back (worker);

    BatchProgressBar bar (showProgress, static_cast<int> (count));
    size_t reported = 0;
    const auto reportInOrder = [&] {
        for (; reported < count && done[reported].load (std::memory_order_acquire); ++reported)
        {
            bar.clear();
            finished (outcomes[reported]);
        }
    };
    while (running.load() > 0)
    {
        reportInOrder();
        int filesDone = 0;
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i)
        {
            filesDone += done[i].load() ? 1 : 0;
            sum += fractions[i].load();
        }
        bar.update (filesDone, sum / static_cast<double> (count));
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    for (auto& w : workers)
        w.join();
    // Picks up files that finished after the polling loop's last pass.
    reportInOrder();
    bar.clear();

    // After an interruption: what finished is reported; files that never started are only noted.
    for (size_t i = reported; i < count; ++i)
    {
        // A file can be done behind one that never started, where the in-order report stopped.
        if (done[i].load())
            finished (outcomes[i]);
        else
            outcomes[i] = notStarted (inputs[static_cast<int> (i)], outputs[static_cast<int> (i)]);
    }
    return outcomes;
}
