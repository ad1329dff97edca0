// Opens the plug-in's window the way a DAW does: the built bundle's editor in a desktop window,
// with audio running, on a real X server (Xvfb). Takes a screenshot of the screen and checks it.
#include "AllocationCounter.h"
#include "spectral/FrequencyAxis.h"
#include "HostedPlugin.h"
#include "LenientXErrors.h"
#include "LiveAudio.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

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

juce::Point<float> nodeOnScreen (const juce::Component& editor, float hz, float percent);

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
    // A shaped depth curve, as the README's picture of the window shows it: harder around the
    // whistle, lighter in the lows.
    const std::pair<const char*, const char*> shape[] = {
        { "Band 3 Freq", "2500" }, { "Band 3", "60" },       { "Band 3 Width", "1.5" },
        { "Band 1 Freq", "400" },  { "Band 1", "-40" },      { "Low Shelf Freq", "120" },
        { "Low Shelf", "-80" },    { "High Shelf", "25" },
    };
    for (const auto& [name, text] : shape)
        if (auto* parameter = parameterNamed (*plugin, name))
            parameter->setValueNotifyingHost (parameter->getValueForText (text));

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

        // Band 3's handle, lifted to +60 % at 2.5 kHz: its ring in the accent colour.
        const auto node = nodeOnScreen (*editor, 2500.0f, 60.0f) - area.getPosition().toFloat();
        auto ringPixels = 0;
        for (int dx = -9; dx <= 9; ++dx)
            for (int dy = -9; dy <= 9; ++dy)
            {
                const auto p = image.getPixelAt (juce::roundToInt (node.x) + dx, juce::roundToInt (node.y) + dy);
                ringPixels += p.getGreen() > 200 && p.getBlue() > 150 && p.getRed() < 180 ? 1 : 0;
            }
        EXPECT_GT (ringPixels, 10) << "no handle where Band 3 was put";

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

namespace
{
/** The pointer of the X server the window is on, moved and clicked through the XTest extension,
    as a user's hand would: the events reach the plug-in's window through the host's run loop. */
struct FakePointer
{
    ::Display* display = XOpenDisplay (nullptr);

    FakePointer() = default;
    ~FakePointer()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void moveTo (juce::Point<float> screen)
    {
        XTestFakeMotionEvent (display, -1, juce::roundToInt (screen.x), juce::roundToInt (screen.y), CurrentTime);
        deliver();
    }
    void press (unsigned int button)
    {
        XTestFakeButtonEvent (display, button, True, CurrentTime);
        deliver();
    }
    void release (unsigned int button)
    {
        XTestFakeButtonEvent (display, button, False, CurrentTime);
        deliver();
    }

    /** Drags with the left button from one point to another in steps. */
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        moveTo (from);
        press (Button1);
        for (int step = 1; step <= 10; ++step)
            moveTo (from + (to - from) * (static_cast<float> (step) / 10.0f));
        release (Button1);
    }

    void doubleClick (juce::Point<float> at)
    {
        moveTo (at);
        for (int click = 0; click < 2; ++click)
        {
            press (Button1);
            release (Button1);
        }
    }

private:
    /** The server has taken the event once XSync returns; the host's loop then hands it on. */
    void deliver()
    {
        XSync (display, False);
        runMessageLoopFor (100);
    }
};

/** What the host hears of the plug-in's parameters: each one's gestures begun and ended and its
    changes of value, by index. */
struct GestureEar final : juce::AudioProcessorListener
{
    std::map<int, int> begun, ended, changed;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changed[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[index]; }
};

/** Where a node of the depth curve sits on the screen at the window's opening size: the spectrum
    view at 30, 88 in the window (the layout test's table), its plot 42 px in and 8 down, 870 x 286,
    frequencies on the full axis and the curve's -100 ... +100 % from its bottom to its top. */
juce::Point<float> nodeOnScreen (const juce::Component& editor, float hz, float percent)
{
    const auto origin = editor.getScreenPosition().toFloat() + juce::Point<float> (30.0f + 42.0f, 88.0f + 8.0f);
    return origin + juce::Point<float> (870.0f * FrequencyAxis::full().proportionOf (hz), 286.0f * (100.0f - percent) / 200.0f);
}

/** A steady 3.5 kHz whistle (where Band 3 sits by default) and a 12 kHz one over noise. */
void fillWhistles (juce::AudioBuffer<float>& buffer, int firstSample)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = firstSample + i;
            juce::Random noise (static_cast<juce::int64> (2 * t + ch));
            const auto phase = juce::MathConstants<double>::twoPi * t / 48000.0;
            buffer.setSample (ch, i, 0.2f * (noise.nextFloat() - 0.5f) + 0.3f * static_cast<float> (std::sin (3500.0 * phase)) + 0.2f * static_cast<float> (std::sin (12000.0 * phase)));
        }
}

double levelAtDb (const std::vector<float>& x, std::size_t start, std::size_t length, double hz)
{
    double re = 0.0, im = 0.0;
    for (std::size_t n = 0; n < length; ++n)
    {
        const auto w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * static_cast<double> (n) / static_cast<double> (length));
        const auto phase = juce::MathConstants<double>::twoPi * hz * static_cast<double> (n) / 48000.0;
        re += w * x[start + n] * std::cos (phase);
        im -= w * x[start + n] * std::sin (phase);
    }
    return 10.0 * std::log10 (re * re + im * im + 1e-30);
}
} // namespace

TEST_F (HostedWindow, ANodeDraggedAndDoubleClickedMovesItsParametersInGesturesTheHostSees)
{
    auto plugin = loadPrepared();
    ASSERT_NE (plugin, nullptr);
    auto* frequency = parameterNamed (*plugin, "Band 3 Freq");
    auto* amount = parameterNamed (*plugin, "Band 3");
    auto* width = parameterNamed (*plugin, "Band 3 Width");
    ASSERT_TRUE (frequency != nullptr && amount != nullptr && width != nullptr);
    const auto widthBefore = width->getValue();

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    HostWindow window;
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (20, 20);
    window.setVisible (true);
    runMessageLoopFor (1500);

    FakePointer pointer;
    ASSERT_NE (pointer.display, nullptr);
    GestureEar host;
    plugin->addListener (&host);

    // Band 3 from 3.5 kHz and 0 % to about 7 kHz and +40 %.
    const auto from = nodeOnScreen (*editor, 3500.0f, 0.0f), to = nodeOnScreen (*editor, 7000.0f, 40.0f);
    pointer.drag (from, to);
    runMessageLoopFor (300);
    EXPECT_NEAR (frequency->getText (frequency->getValue(), 32).getFloatValue(), 7000.0f, 150.0f) << frequency->getText (frequency->getValue(), 32);
    EXPECT_NEAR (amount->getText (amount->getValue(), 32).getFloatValue(), 40.0f, 2.0f) << amount->getText (amount->getValue(), 32);
    EXPECT_EQ (width->getValue(), widthBefore);
    for (auto* parameter : { frequency, amount })
    {
        const auto index = parameter->getParameterIndex();
        EXPECT_GE (host.begun[index], 1) << parameter->getName (32) << ": no gesture began";
        EXPECT_EQ (host.begun[index], host.ended[index]) << parameter->getName (32) << ": a gesture left open";
        EXPECT_GE (host.changed[index], 1) << parameter->getName (32);
    }
    for (const auto& [index, count] : host.begun)
        EXPECT_TRUE (index == frequency->getParameterIndex() || index == amount->getParameterIndex())
            << plugin->getParameters()[index]->getName (32) << " had a gesture too";

    // A double-click on it where it now is: its amount back to 0, its frequency where it was.
    const auto movedTo = frequency->getValue();
    host = {};
    pointer.doubleClick (to);
    runMessageLoopFor (300);
    EXPECT_EQ (amount->getText (amount->getValue(), 32).getFloatValue(), 0.0f) << amount->getText (amount->getValue(), 32);
    EXPECT_EQ (frequency->getValue(), movedTo);
    EXPECT_GE (host.begun[amount->getParameterIndex()], 1);
    EXPECT_EQ (host.begun[amount->getParameterIndex()], host.ended[amount->getParameterIndex()]);

    plugin->removeListener (&host);
    window.clearContentComponent();
    plugin->editorBeingDeleted (editor.get());
}

TEST_F (HostedWindow, HoldingANodeInTheWindowPlaysItsRegionsDeltaAndLettingGoRestoresTheOutput)
{
    // Three copies of the plug-in on the same whistles: one with its window open, whose Band 3
    // node is held with the right button from block 30 to block 60, one left alone, one on Delta.
    auto held = loadPrepared(), plain = loadPrepared(), delta = loadPrepared();
    ASSERT_TRUE (held != nullptr && plain != nullptr && delta != nullptr);
    parameterNamed (*delta, "Delta")->setValueNotifyingHost (1.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (held->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    HostWindow window;
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (20, 20);
    window.setVisible (true);
    runMessageLoopFor (1500);
    FakePointer pointer;
    ASSERT_NE (pointer.display, nullptr);
    pointer.moveTo (nodeOnScreen (*editor, 3500.0f, 0.0f));

    constexpr int blockSize = 512, numBlocks = 94;
    std::vector<float> heard, normal, removed;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < numBlocks; ++block)
    {
        if (block == 30)
            pointer.press (Button3);
        if (block == 60)
            pointer.release (Button3);
        for (auto [plugin, out] : { std::pair (held.get(), &heard), std::pair (plain.get(), &normal), std::pair (delta.get(), &removed) })
        {
            fillWhistles (buffer, block * blockSize);
            plugin->processBlock (buffer, midi);
            out->insert (out->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
    }

    const std::size_t heldFrom = 40 * blockSize, span = 8192;
    EXPECT_NEAR (levelAtDb (heard, heldFrom, span, 3500.0), levelAtDb (removed, heldFrom, span, 3500.0), 0.5);
    EXPECT_LT (levelAtDb (heard, heldFrom, span, 12000.0), levelAtDb (removed, heldFrom, span, 12000.0) - 40.0);
    for (std::size_t t = 0; t < 30 * blockSize; ++t)
        ASSERT_EQ (heard[t], normal[t]) << "before the hold, at sample " << t;
    for (std::size_t t = 60 * blockSize + 12000; t < heard.size(); ++t) // the glide back has landed
        ASSERT_EQ (heard[t], normal[t]) << "after letting go, at sample " << t;

    window.clearContentComponent();
    held->editorBeingDeleted (editor.get());
}
