// What the open window costs: the built VST3 bundle loaded through the framework's VST3 hosting,
// its editor in a desktop window on a real X server (run it under Xvfb), audio fed in real time
// from a thread of its own. Each state reports the CPU time of the threads that draw (the host's
// message thread, which runs the plug-in's window through the host's run loop, and the plug-in's
// own message thread) over the same stretch of wall time, against a floor measured in the same
// run: the same window showing one pre-rendered picture of itself, repainted whole 30 times a
// second.
#include "HostedBundle.h"
#include "LenientXErrors.h"
#include "RatioReport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <unistd.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Seconds of wall time each state is measured over (VELMO_WINDOW_BENCH_SECONDS, default 10). */
double measuringSeconds()
{
    return juce::SystemStats::getEnvironmentVariable ("VELMO_WINDOW_BENCH_SECONDS", "10").getDoubleValue();
}

/** CPU time a thread of this process has run, in seconds, from the scheduler's own count. */
double threadCpuSeconds (const juce::String& tid)
{
    std::ifstream stat ("/proc/self/task/" + tid.toStdString() + "/schedstat");
    double nanoseconds = 0.0;
    stat >> nanoseconds;
    return nanoseconds * 1e-9;
}

juce::String threadName (const juce::String& tid)
{
    return juce::File ("/proc/self/task/" + tid + "/comm").loadFileAsString().trim();
}

/** The threads that draw: this one (the host's message thread) if asked, and the plug-in's own
    message thread. The framework's name for that one is too long for Linux to take, so it is
    told apart as the thread that is neither this one, nor a timer thread, nor the audio feeder. */
juce::StringArray drawingThreads (bool hostThreadToo, int audioFeederTid = 0)
{
    const auto self = juce::String (static_cast<int> (gettid()));
    juce::StringArray tids;
    if (hostThreadToo)
        tids.add (self);
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        const auto tid = entry.getFile().getFileName();
        if (tid != self && tid.getIntValue() != audioFeederTid && ! threadName (tid).startsWith ("JUCE Timer"))
            tids.add (tid);
    }
    return tids;
}

double cpuSecondsOf (const juce::StringArray& tids)
{
    double total = 0.0;
    for (const auto& tid : tids)
        total += threadCpuSeconds (tid);
    return total;
}

/** Turns the message loop as a host's event loop does: blocked until an event or a message
    arrives, so that the host's own waiting costs nothing and only what the window does counts. */
void runMessageLoopFor (double seconds)
{
    auto finished = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (juce::roundToInt (seconds * 1000.0), [finished] { *finished = true; });
    while (! *finished)
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** Feeds the plug-in 512-sample blocks in real time: pink-ish noise and a sweeping tone, then
    silence once asked; on the key's channels, when its bus is on, other noise and a steady tone. Without a plug-in it stands for the host's other tracks: it writes each block into
    the host's session memory, round after round. Keeps the longest gap between the starts of
    two blocks. */
class RealTimeAudio
{
public:
    explicit RealTimeAudio (juce::AudioPluginInstance& p) : plugin (&p), thread ([this] { run(); }) {}
    explicit RealTimeAudio (std::vector<float>& sessionIn) : session (&sessionIn), thread ([this] { run(); }) {}

    ~RealTimeAudio()
    {
        running = false;
        thread.join();
    }

    double longestGapMs() const { return longestGap.load(); }
    int threadId() const { return tid.load(); }
    void resetLongestGap() { longestGap = 0.0; }
    void goSilent() { silent = true; }

private:
    void run()
    {
        tid = static_cast<int> (gettid());
        const auto channels = plugin != nullptr ? std::max ({ 2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels() }) : 2;
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> white (-1.0f, 1.0f);
        float pink = 0.0f, keyPink = 0.0f;
        double phase = 0.0, sweep = 0.0, keyPhase = 0.0;
        const auto period = std::chrono::duration<double> (blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();
        auto lastStart = next;
        while (running)
        {
            const auto start = std::chrono::steady_clock::now();
            longestGap = std::max (longestGap.load(), std::chrono::duration<double, std::milli> (start - lastStart).count());
            lastStart = start;

            for (int i = 0; i < blockSize; ++i)
            {
                pink = 0.97f * pink + 0.03f * white (rng);
                sweep += 1.0 / (8.0 * sampleRate);
                phase += juce::MathConstants<double>::twoPi * (1000.0 + 3000.0 * std::abs (std::sin (sweep))) / sampleRate;
                const auto x = silent.load (std::memory_order_relaxed) ? 0.0f : 0.5f * pink + 0.2f * static_cast<float> (std::sin (phase));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
                keyPink = 0.9f * keyPink + 0.1f * white (rng);
                keyPhase += juce::MathConstants<double>::twoPi * 2500.0 / sampleRate;
                for (int ch = 2; ch < channels; ++ch)
                    buffer.setSample (ch, i, 0.3f * keyPink + 0.3f * static_cast<float> (std::sin (keyPhase)));
            }
            if (plugin != nullptr)
                plugin->processBlock (buffer, midi);
            else
                for (int ch = 0; ch < 2; ++ch, written = (written + blockSize) % (session->size() - blockSize))
                    std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize, session->data() + written);

            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance* plugin = nullptr;
    std::vector<float>* session = nullptr;
    size_t written = 0;
    std::atomic<bool> running { true };
    std::atomic<bool> silent { false };
    std::atomic<double> longestGap { 0.0 };
    std::atomic<int> tid { 0 };
    std::thread thread;
};

struct HostWindow final : juce::DocumentWindow
{
    HostWindow() : juce::DocumentWindow ("Velmo window benchmark", juce::Colours::black, 0) { setUsingNativeTitleBar (false); }
    void closeButtonPressed() override {}
};

/** The floor: a picture of the window, repainted whole 30 times a second. */
struct PictureOfTheWindow final : juce::Component, private juce::Timer
{
    explicit PictureOfTheWindow (juce::Image pictureIn) : picture (std::move (pictureIn))
    {
        setOpaque (true);
        setSize (picture.getWidth(), picture.getHeight());
        startTimerHz (30);
    }
    void paint (juce::Graphics& g) override { g.drawImageAt (picture, 0, 0); }
    void timerCallback() override { repaint(); }
    juce::Image picture;
};

std::atomic<bool> windowOpenedInThisProcess { false };

enum class Audio
{
    playing,
    none,
    goneSilentTwoSecondsBefore
};

/** One loaded plug-in with depth 100, prepared, in a host that keeps its message loop turning. */
struct Session
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    explicit Session (benchmark::State& state)
    {
        installLenientXErrorHandler();
        plugin = hosted_bundle::load (format, sampleRate, blockSize);
        if (plugin == nullptr)
        {
            state.SkipWithError (("the VST3 bundle did not load: " + hosted_bundle::path()).toRawUTF8());
            return;
        }
        runMessageLoopFor (0.5);
    }

    ~Session()
    {
        if (plugin != nullptr)
            plugin->releaseResources();
    }
};

/** The drawing threads' CPU over the measuring time, in % of a core. */
double corePercent (const juce::StringArray& threads)
{
    const auto seconds = measuringSeconds();
    const auto before = cpuSecondsOf (threads);
    runMessageLoopFor (seconds);
    return 100.0 * (cpuSecondsOf (threads) - before) / seconds;
}

/** Measures the drawing threads' CPU over the measuring time and reports it. */
void measure (benchmark::State& state, const juce::StringArray& threads)
{
    const auto percent = corePercent (threads);
    state.SetIterationTime (percent * measuringSeconds() / 100.0);
    state.counters["core_percent"] = percent;
}

/** An empty host window in the plug-in window's place. */
struct EmptyContent final : juce::Component
{
    EmptyContent() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

/** A depth curve with every node away from the default, so the curve and its handles cover much
    of the spectrum, at Depth 0: the curve then changes nothing of the sound, nor of what the
    display shows of it. A build without the curve has none of its parameters and keeps its window
    as it was: the same row on it, at Depth 0 too, is the comparison. */
void shapeTheCurve (juce::AudioPluginInstance& plugin)
{
    const std::pair<const char*, const char*> shape[] = {
        { "Depth", "0" },
        { "Low Shelf", "-80" },
        { "Band 1", "-40" },
        { "Band 2", "30" },
        { "Band 3", "70" },
        { "Band 3 Width", "2" },
        { "Band 4", "-60" },
        { "High Shelf", "50" },
    };
    for (const auto& [name, text] : shape)
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (64) == name)
                parameter->setValueNotifyingHost (parameter->getValueForText (text));
}

/** The host feeds the key's bus (stereo) and KEY is on, so the window shows the key's line; a
    build without the key keeps its window as it was, which is what this row is compared with. */
void feedAKey (juce::AudioPluginInstance& plugin)
{
    auto layout = plugin.getBusesLayout();
    if (layout.inputBuses.size() < 2)
        return;
    plugin.releaseResources();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    plugin.setBusesLayout (layout);
    plugin.prepareToPlay (sampleRate, blockSize);
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == "Sidechain")
            parameter->setValueNotifyingHost (1.0f);
}

void windowState (benchmark::State& state, int width, int height, Audio audio, bool shapedCurve = false, bool keyed = false)
{
    for (auto _ : state)
    {
        Session session (state);
        if (session.plugin == nullptr)
            return;
        if (shapedCurve)
            shapeTheCurve (*session.plugin);
        if (keyed)
            feedAKey (*session.plugin);
        std::unique_ptr<RealTimeAudio> feeding;
        if (audio != Audio::none)
            feeding = std::make_unique<RealTimeAudio> (*session.plugin);

        const auto threads = [&] { return drawingThreads (true, feeding != nullptr ? feeding->threadId() : 0); };
        HostWindow window;
        windowOpenedInThisProcess = true;

        // First the host alone: its own message loop and timers (the VST3 hosting's parameter
        // timer runs at 60 Hz whatever the plug-in does), with the same audio, its window showing
        // nothing of the plug-in. No plug-in window can take this part away.
        EmptyContent empty;
        empty.setSize (width, height);
        window.setContentNonOwned (&empty, true);
        window.setVisible (true);
        runMessageLoopFor (1.0);
        const auto hostAlone = corePercent (threads());
        window.clearContentComponent();

        std::unique_ptr<juce::AudioProcessorEditor> editor (session.plugin->createEditorIfNeeded());
        window.setContentNonOwned (editor.get(), true);
        editor->setSize (width, height);
        runMessageLoopFor (1.0);
        if (audio == Audio::goneSilentTwoSecondsBefore)
        {
            feeding->goSilent(); // the meters and the display fall while the window shows them
            runMessageLoopFor (2.0);
        }

        measure (state, threads());
        state.counters["host_alone_percent"] = hostAlone;
        state.counters["window_own_percent"] = state.counters["core_percent"] - hostAlone;

        window.clearContentComponent();
        session.plugin->editorBeingDeleted (editor.get());
    }
}

void windowDefaultWithAudio (benchmark::State& state) { windowState (state, 1100, 640, Audio::playing); }
void windowDefaultShapedWithAudio (benchmark::State& state) { windowState (state, 1100, 640, Audio::playing, true); }
void windowDefaultKeyedWithAudio (benchmark::State& state) { windowState (state, 1100, 640, Audio::playing, false, true); }
void windowLargestWithAudio (benchmark::State& state) { windowState (state, 1700, 1000, Audio::playing); }
void windowDefaultNoAudio (benchmark::State& state) { windowState (state, 1100, 640, Audio::none); }
void windowDefaultSettledSilence (benchmark::State& state) { windowState (state, 1100, 640, Audio::goneSilentTwoSecondsBefore); }

/** No window and no audio: what the loaded, prepared plug-in's own message thread costs. */
void noWindowIdle (benchmark::State& state)
{
    for (auto _ : state)
    {
        Session session (state);
        if (session.plugin == nullptr)
            return;
        const auto threads = drawingThreads (false);
        if (threads.size() != 1)
        {
            state.SkipWithError ("expected the plug-in's message thread alone beside the host's threads");
            return;
        }
        measure (state, threads);
    }
}

/** The floor: a picture of the editor at its default size, repainted whole 30 times a second. */
void floorPictureAt30Hz (benchmark::State& state)
{
    for (auto _ : state)
    {
        Session session (state);
        if (session.plugin == nullptr)
            return;
        std::unique_ptr<juce::AudioProcessorEditor> editor (session.plugin->createEditorIfNeeded());
        const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
        session.plugin->editorBeingDeleted (editor.get());
        editor.reset();

        PictureOfTheWindow content (picture.isValid() ? picture : juce::Image (juce::Image::RGB, 1100, 640, true));
        HostWindow window;
        window.setContentNonOwned (&content, true);
        window.setVisible (true);
        runMessageLoopFor (1.0);
        measure (state, drawingThreads (true));
        window.clearContentComponent();
    }
}

/** The longest gap between two audio blocks while a plug-in is loaded and its window opened for
    the first time in the process. The host holds a session of VELMO_WINDOW_BENCH_HOST_MB
    megabytes (default 1024), as a DAW holds gigabytes, and a track plays through it meanwhile:
    anything that forks the process copies that session's page tables and stalls the track. */
void firstWindowOpenAudioGap (benchmark::State& state)
{
    for (auto _ : state)
    {
        if (windowOpenedInThisProcess)
        {
            state.SkipWithError ("not the first window of this process: run it alone (--benchmark_filter=firstWindow)");
            return;
        }
        const juce::ScopedJuceInitialiser_GUI hostRunning; // the host runs before the plug-in loads
        const auto megabytes = juce::SystemStats::getEnvironmentVariable ("VELMO_WINDOW_BENCH_HOST_MB", "1024").getIntValue();
        std::vector<float> hostSession (static_cast<size_t> (megabytes) << 18, 0.001f);
        RealTimeAudio track (hostSession);
        runMessageLoopFor (1.0);
        const auto gapBefore = track.longestGapMs();
        track.resetLongestGap();

        Session session (state);
        if (session.plugin == nullptr)
            return;
        std::unique_ptr<juce::AudioProcessorEditor> editor (session.plugin->createEditorIfNeeded());
        HostWindow window;
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        windowOpenedInThisProcess = true;
        runMessageLoopFor (1.0);

        const auto gap = track.longestGapMs();
        state.SetIterationTime (gap * 1e-3);
        state.counters["block_period_ms"] = 1000.0 * blockSize / sampleRate;
        state.counters["longest_gap_ms"] = gap;
        state.counters["gap_before_ms"] = gapBefore;
        window.clearContentComponent();
        session.plugin->editorBeingDeleted (editor.get());
    }
}

void setUp (benchmark::internal::Benchmark* b)
{
    b->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
}

BENCHMARK (firstWindowOpenAudioGap)->Apply (setUp);
BENCHMARK (floorPictureAt30Hz)->Apply (setUp);
BENCHMARK (windowDefaultWithAudio)->Apply (setUp);
BENCHMARK (windowDefaultShapedWithAudio)->Apply (setUp);
BENCHMARK (windowDefaultKeyedWithAudio)->Apply (setUp);
BENCHMARK (windowLargestWithAudio)->Apply (setUp);
BENCHMARK (windowDefaultNoAudio)->Apply (setUp);
BENCHMARK (windowDefaultSettledSilence)->Apply (setUp);
BENCHMARK (noWindowIdle)->Apply (setUp);

// The targets are the goals in % of a core over the floor's share as measured here (about 3 %
// since the host's loop blocks on its events).
const bool registered = [] {
    const auto add = [] (const char* label, const std::string& state, double target) {
        ratio_report::addRatio (label, state + "/iterations:1/manual_time", "floorPictureAt30Hz/iterations:1/manual_time", target);
    };
    add ("window, default size, with audio / floor", "windowDefaultWithAudio", 1.33);
    add ("window, default size, shaped curve, with audio / floor", "windowDefaultShapedWithAudio", 1.33);
    add ("window, default size, with a key, with audio / floor", "windowDefaultKeyedWithAudio", 1.33);
    add ("window, largest size, with audio / floor", "windowLargestWithAudio", 2.67);
    add ("window, default size, no audio / floor", "windowDefaultNoAudio", 0.17);
    add ("window, default size, settled silence / floor", "windowDefaultSettledSilence", 0.17);
    add ("no window, idle plug-in / floor", "noWindowIdle", 0.033);
    // The key's line on the spectrum, against the same window without it, in the same run.
    ratio_report::addRatio ("window, default size, with a key / without", "windowDefaultKeyedWithAudio/iterations:1/manual_time",
                            "windowDefaultWithAudio/iterations:1/manual_time", 1.2);
    return true;
}();
} // namespace
