// Opens the plug-in's window the way a DAW does: the built bundle's editor in a desktop window,
// with audio running, on a real X server (Xvfb). Takes a screenshot of the screen and checks it.
#include "AllocationCounter.h"
#include "HostedPlugin.h"
#include "LenientXErrors.h"
#include "LiveAudio.h"

#include <atomic>
#include <memory>
#include <thread>

namespace
{
struct HostWindow : juce::DocumentWindow
{
    HostWindow() : juce::DocumentWindow ("Velmo host", juce::Colours::black, 0) { setUsingNativeTitleBar (false); }
    void closeButtonPressed() override {}
};

void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (5);
    }
}

/** How many times the host's message thread is woken in a second: each return from its blocking
    wait dispatches one event (a message, a timer's or a window's). */
int hostWakeUpsInASecond()
{
    auto finished = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (1000, [finished] { *finished = true; });
    auto wakeUps = 0;
    while (! *finished)
    {
        juce::dispatchNextMessageOnSystemQueue (false);
        ++wakeUps;
    }
    return wakeUps;
}

/** The window tests: they need an X display, so a plain run skips them and ctest runs each
    again under xvfb-run. */
struct HostedWindow : HostedPlugin
{
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (ctest runs this under xvfb-run)";
        installLenientXErrorHandler();
        HostedPlugin::SetUp();
    }

    /** The bundle loaded and prepared as a host does it before it opens the window. */
    std::unique_ptr<juce::AudioPluginInstance> loadPrepared()
    {
        auto plugin = load();
        if (plugin != nullptr)
            prepareAndSettle (*plugin, 48000.0, 512);
        return plugin;
    }
};

/** The host window's content while the plug-in's window is closed. */
struct EmptyContent : juce::Component
{
    EmptyContent() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

// The processes this program starts itself (screenshots), apart from any the plug-in starts.
std::atomic<int> processesStartedByTheTests { 0 };

juce::Image screenshot (juce::Rectangle<int> area, const juce::File& file)
{
    juce::ChildProcess import;
    ++processesStartedByTheTests;
    const auto crop = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                      + juce::String (area.getX()) + "+" + juce::String (area.getY());
    if (! import.start (juce::StringArray { "import", "-window", "root", "-crop", crop, file.getFullPathName() }))
        return {};
    import.waitForProcessToFinish (30000);
    return juce::ImageFileFormat::loadFrom (file);
}
} // namespace

TEST_F (HostedWindow, EditorShowsLiveAudioInARealWindow)
{
    auto plugin = loadPrepared();
    ASSERT_NE (plugin, nullptr);

    {
        LiveAudio audio (*plugin);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1100);
        EXPECT_EQ (editor->getHeight(), 640);

        HostWindow window;
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (20, 20);
        window.setVisible (true);
        runMessageLoopFor (2500);

        const auto area = editor->getScreenBounds();
        const auto file = juce::File (buildPaths::screenshotFolder).getChildFile ("editor-in-host.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        const auto image = screenshot (area, file);
        ASSERT_TRUE (image.isValid()) << "no screenshot at " << file.getFullPathName();
        EXPECT_EQ (image.getWidth(), 1100);

        // The live parts of the window: the lowest ladder segment lit in the accent colour, and
        // the latency read-out written by the refresh (light text on the dark header).
        const auto segment = image.getPixelAt (984, 570);
        EXPECT_GT (segment.getGreen(), 200) << "ladder meter not lit";
        EXPECT_GT (segment.getBlue(), 150) << "ladder meter not lit";
        auto brightInReadOut = 0;
        for (int x = 700; x < 852; ++x)
            for (int y = 36; y < 54; ++y)
                brightInReadOut += image.getPixelAt (x, y).getBrightness() > 0.4f ? 1 : 0;
        EXPECT_GT (brightInReadOut, 20) << "latency read-out empty";

        window.clearContentComponent();
        plugin->editorBeingDeleted (editor.get());
    }
}

namespace
{
struct AudioThreadCost
{
    std::int64_t allocations = 0, locks = 0;
};

/** Plays blocks on an audio thread while the host automates every parameter before each
    one, and counts what the plug-in's processing does on that thread. The host's message loop
    keeps turning meanwhile, so an open window repaints. */
AudioThreadCost automateWhilePlaying (juce::AudioPluginInstance& plugin, int blocks)
{
    AudioThreadCost cost;
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (5);
        const auto& parameters = plugin.getParameters();
        constexpr int warmUp = 20;
        for (int b = 0; b < warmUp + blocks; ++b)
        {
            {
                // The host hands each change to the plug-in's controller from its message thread
                // too (on a timer); should that win the race with this block, the plug-in sees
                // no change to announce and takes fewer locks. Holding that thread for the block
                // makes the count the same on every run.
                const juce::MessageManagerLock hostMessageThreadWaits;
                for (int p = 0; p < static_cast<int> (numParameters); ++p)
                    parameters[p]->setValueNotifyingHost (random.nextFloat());
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i, 0.4f * (random.nextFloat() - 0.5f));
                const auto counted = b >= warmUp;
                allocation_counter::Scope counting;
                plugin.processBlock (buffer, midi);
                if (counted)
                {
                    cost.allocations += counting.allocations();
                    cost.locks += counting.locks();
                }
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        done = true;
    });
    while (! done)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (5);
    }
    audio.join();
    return cost;
}
} // namespace

TEST_F (HostedWindow, AutomationWithTheWindowOpenAddsNothingToTheAudioThread)
{
    if (! allocation_counter::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns malloc in this build";
    auto plugin = loadPrepared();
    ASSERT_NE (plugin, nullptr);

    // The same automation with the window closed, then open: the window may add neither an
    // allocation nor a lock to the audio thread (the framework's own locks are in both).
    const auto closed = automateWhilePlaying (*plugin, 200);
    EXPECT_EQ (closed.allocations, 0);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    HostWindow window;
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    runMessageLoopFor (500);

    const auto open = automateWhilePlaying (*plugin, 200);
    EXPECT_EQ (open.allocations, 0);
    EXPECT_LE (open.locks, closed.locks) << "window closed: " << closed.locks << " locks in 200 blocks";

    window.clearContentComponent();
    plugin->editorBeingDeleted (editor.get());
}

TEST_F (HostedWindow, OpeningTheWindowStartsNoProcess)
{
    if (! allocation_counter::isAvailable())
        GTEST_SKIP() << "the sanitizer runtime owns fork in this build";
    // Xvfb runs no XSettings daemon: the framework would ask gsettings, which must be there for
    // this test to show that nothing is started.
    ASSERT_TRUE (juce::File ("/usr/bin/gsettings").existsAsFile()) << "install libglib2.0-bin";
    // Counted from the program's start: the bundle was loaded in SetUp, and the framework's
    // desktop (which asked gsettings for dark mode) may come up with the plug-in's message thread.
    auto plugin = loadPrepared();
    ASSERT_NE (plugin, nullptr);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        HostWindow window;
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        runMessageLoopFor (1000);
        window.clearContentComponent();
        plugin->editorBeingDeleted (editor.get());
    }
    EXPECT_EQ (allocation_counter::processStarts(), processesStartedByTheTests.load())
        << "a process was started: a fork stalls every thread of the host";
}

// A window whose picture does not move (bypassed, so its light holds still, and no audio) costs
// the host little beyond its own refresh ticks (30 a second) and the tooltip's watch on the mouse
// (8 a second): about 50 wake-ups a second on this machine. A window system timer at the
// display's rate (60 to 100 a second, for each of the two windows) is what this keeps out.
TEST_F (HostedWindow, AStillWindowWakesTheHostOnlyForItsOwnTicks)
{
    auto plugin = loadPrepared();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = parameterNamed (*plugin, "Bypass");
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    HostWindow window;
    EmptyContent empty;
    empty.setSize (1100, 640);
    window.setContentNonOwned (&empty, true);
    window.setVisible (true);
    runMessageLoopFor (500);
    const auto closed = hostWakeUpsInASecond();

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    window.setContentNonOwned (editor.get(), true);
    runMessageLoopFor (1000); // the display falls from where it starts, then holds still
    const auto open = hostWakeUpsInASecond();

    EXPECT_LE (open - closed, 75) << open << " wake-ups a second with the window open, " << closed << " without";
    window.clearContentComponent();
    plugin->editorBeingDeleted (editor.get());
}
