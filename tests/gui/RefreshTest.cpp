#include "EditorFixture.h"
#include "editor/TooltipTexts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
struct Refresh : EditorFixture
{
    void prepare (double rate, int blockSize = 512)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.inputBuses.add (juce::AudioChannelSet::disabled()); // no key
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    /** As a host with the key's bus on (stereo) or off: KEY then decides whether the key is used. */
    void prepareWithKeyBus (double rate, bool keyBusOn)
    {
        const auto stereo = juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (stereo);
        layout.inputBuses.add (keyBusOn ? stereo : juce::AudioChannelSet::disabled());
        layout.outputBuses.add (stereo);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
    }

    /** Noise on the main channels and a 3 kHz whistle on the key's, for as many channels as the
        layout gives the process call, in 512-sample blocks. */
    void playWithKey (double rate, int blocks)
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 512);
        juce::MidiBuffer midi;
        juce::Random random (11);
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    const auto t = static_cast<double> (b * 512 + i) / rate;
                    buffer.setSample (ch, i, ch < 2 ? 0.1f * (random.nextFloat() - 0.5f)
                                                    : 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * t)));
                }
            processor.processBlock (buffer, midi);
        }
    }

    void setSwitch (const juce::String& id, bool on)
    {
        processor.parameterTree.getParameter (id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    /** A second of a ringing 1 kHz tone over noise, in 512-sample blocks (silence at gain 0). */
    void playAudio (double rate, int blocks = 100, float gain = 1.0f)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        juce::Random random (7);
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    const auto t = static_cast<double> (b * 512 + i) / rate;
                    buffer.setSample (ch, i, gain * (0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t)) + 0.05f * (random.nextFloat() - 0.5f)));
                }
            processor.processBlock (buffer, midi);
        }
    }
};

/** Collects the areas the window would be asked to repaint (the editor's and its widgets' own
    requests), as a cached image sees them: in the editor's coordinates, at the moment they are made. */
struct RepaintRecorder final : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c) : component (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& component;
    juce::RectangleList<int> areas;
};

/**
    The window as the screen keeps it: painted whole when it opens, then painted again only where
    a repaint was asked for. Whatever the ticks leave out must already look right.
*/
struct ScreenPicture : Refresh
{
    juce::Image screen;
    RepaintRecorder* recorder = nullptr;

    void openOnScreen()
    {
        prepareWithKeyBus (48000.0, true); // the host feeds the key's bus; KEY decides
        openEditor();
        editor->setVisible (true);
        recorder = new RepaintRecorder (*editor);
        editor->setCachedComponentImage (recorder); // the editor owns it from here
        tick();
        screen = render (*editor);
        recorder->areas.clear();
    }

    /** Repaints the asked areas into the screen picture, as the window system does, and returns
        them. The window is opaque, so nothing clears an area before it is painted: a pixel that
        no paint covers keeps what it showed before, as on the screen. */
    juce::RectangleList<int> repaintAskedAreas()
    {
        pumpMessages();
        auto areas = recorder->areas;
        recorder->areas.clear();
        if (screen.getBounds() != editor->getLocalBounds())
            screen = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (screen);
        g.reduceClipRegion (areas);
        editor->paintEntireComponent (g, true);
        return areas;
    }

    /** Shows the window's hover tip at a point of the window, as the pointer resting there would. */
    void showTip (juce::Point<int> at, const char* englishText)
    {
        auto* tip = tooltipWindow();
        ASSERT_NE (tip, nullptr);
        tip->displayTip (editor->localPointToGlobal (at), juce::String::fromUTF8 (englishText));
        // With no pointer over the window, the tip's own timer would take it away again at
        // its next tick; the test holds it as a resting pointer would.
        ((juce::Timer&) *tip).stopTimer(); // NOLINT: the framework's timer is a private base
    }

    juce::TooltipWindow* tooltipWindow()
    {
        for (auto* child : editor->getChildren())
            if (auto* tip = dynamic_cast<juce::TooltipWindow*> (child))
                return tip;
        return nullptr;
    }

    juce::Rectangle<int> bypassLight()
    {
        auto* bypass = widgets().bypass;
        return OstrelLookAndFeel::bypassLightArea (bypass->getLocalBounds().toFloat()).getSmallestIntegerContainer() + bypass->getPosition();
    }

    /** Pixels where the screen differs from the window painted whole now; the pulsing light, whose
        shade follows the clock, is left out while the effect runs. On a busy machine one pixel
        beside a repainted strip was seen one step apart in two channels from the whole paint
        (the areas asked for were the same as on a quiet run): a channel may differ by one step.
        Anything left behind by a paint that did not happen is much further off. */
    int pixelsDifferingFromAWholePaint()
    {
        const auto whole = render (*editor);
        const auto light = widgets().bypass->getToggleState() ? juce::Rectangle<int>() : bypassLight();
        const auto sameShade = [] (juce::Colour a, juce::Colour b) {
            const auto near = [] (juce::uint8 p, juce::uint8 q) { return std::abs (static_cast<int> (p) - static_cast<int> (q)) <= 1; };
            return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue())
                   && near (a.getAlpha(), b.getAlpha());
        };
        auto differing = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                if (! light.contains (x, y) && ! sameShade (whole.getPixelAt (x, y), screen.getPixelAt (x, y)))
                    ++differing;
        return differing;
    }
};
} // namespace

TEST_F (Refresh, LatencyReadOutFollowsTheSampleRate)
{
    openEditor();
    tick();
    EXPECT_EQ (widgets().latency->getText(), "LATENCIA 42.7 ms") << "before the host prepares";
    editor.reset();

    const std::pair<double, const char*> cases[] = { { 44100.0, "LATENCIA 46.4 ms" }, { 48000.0, "LATENCIA 42.7 ms" }, { 88200.0, "LATENCIA 46.4 ms" }, { 96000.0, "LATENCIA 42.7 ms" }, { 192000.0, "LATENCIA 21.3 ms" } };
    for (const auto& [rate, text] : cases)
    {
        prepare (rate);
        openEditor();
        EXPECT_TRUE (widgets().latency->getText().isEmpty()) << "empty until the first tick";
        tick();
        EXPECT_EQ (widgets().latency->getText(), text) << rate;
        editor.reset();
    }
}

TEST_F (Refresh, OneTickCarriesBandsFocusAndLevelIntoTheViews)
{
    prepare (44100.0);
    processor.parameterTree.getParameter ("lowFocus")->setValueNotifyingHost (processor.parameterTree.getParameter ("lowFocus")->convertTo0to1 (150.0f));
    playAudio (44100.0);
    openEditor();
    tick();

    const auto w = widgets();
    const auto& bands = processor.getEngine().getDisplayBands();
    auto anyReduction = false;
    for (size_t i = 0; i < SpectrumView::numBands; ++i)
    {
        const auto level = bands.bandLevelDb[i].load(), reduction = bands.bandReductionDb[i].load();
        EXPECT_FLOAT_EQ (w.spectrum->shownLevelDb[i], level > 0.0f ? level : 0.25f * level) << i;
        EXPECT_FLOAT_EQ (w.spectrum->shownReductionDb[i], reduction) << i;
        anyReduction = anyReduction || reduction > 1.0f;
    }
    EXPECT_TRUE (anyReduction) << "the ringing tone is being turned down";
    EXPECT_TRUE (w.spectrum->hasData);
    EXPECT_FLOAT_EQ (w.spectrum->lowFocusHz, 150.0f);
    EXPECT_FLOAT_EQ (w.spectrum->highFocusHz, 16000.0f);

    const auto level = processor.outputLevelDb.load();
    EXPECT_GT (level, -20.0f);
    EXPECT_EQ (w.ladderMeter->meterLevelDb, level);
    EXPECT_EQ (w.vuArc->meterLevelDb, level);
}

TEST_F (Refresh, KeysLightAndLineShowWhetherAKeyArrives)
{
    // The key arrives only with KEY on and the host feeding the key's bus.
    struct Case
    {
        const char* name;
        bool keyBusOn, keyOn, arrives;
    };
    const Case cases[] = {
        { "KEY on, the key's bus fed", true, true, true },
        { "KEY on, the key's bus off", false, true, false },
        { "KEY off, the key's bus fed", true, false, false },
        { "KEY off, the key's bus off", false, false, false },
    };
    for (const auto& c : cases)
    {
        prepareWithKeyBus (48000.0, c.keyBusOn);
        setSwitch (ParamIDs::sidechain, c.keyOn);
        openEditor();
        playWithKey (48000.0, 40);
        tick();
        const auto w = widgets();
        EXPECT_EQ (processor.isKeyArriving(), c.arrives) << c.name;
        EXPECT_EQ (w.key->getToggleState(), c.keyOn) << c.name;
        EXPECT_EQ (w.key->isLit(), c.arrives) << c.name;
        EXPECT_EQ (w.spectrum->hasKey, c.arrives) << c.name;
        if (c.arrives)
        {
            // The line is the engine's key levels, the first shown as they are: loudest at the
            // key's whistle, far above the key's silence an octave below.
            const auto& keyBands = processor.getEngine().getKeyDisplayBands();
            for (size_t i = 0; i < SpectrumView::numBands; ++i)
                EXPECT_FLOAT_EQ (w.spectrum->shownKeyLevelDb[i], keyBands.bandLevelDb[i].load()) << c.name << ", band " << i;
            const auto& shown = w.spectrum->shownKeyLevelDb;
            const auto loudest = static_cast<size_t> (std::max_element (shown.begin(), shown.end()) - shown.begin());
            const auto plot = w.spectrum->getPlot();
            EXPECT_NEAR (plot.xForBand (static_cast<int> (loudest)), plot.xForFrequency (3000.0f), plot.bandWidth()) << c.name;
            EXPECT_GT (shown[loudest], shown[loudest - SpectrumView::numBands / 10] + 40.0f) << c.name;
        }
        editor.reset();
        processor.releaseResources();
    }

    // On one open window: the light and the line follow the key at the next tick, both ways.
    prepareWithKeyBus (48000.0, true);
    openEditor();
    const auto w = widgets();
    for (const bool keyOn : { true, false, true, false })
    {
        setSwitch (ParamIDs::sidechain, keyOn);
        playWithKey (48000.0, 2);
        tick();
        EXPECT_EQ (w.key->isLit(), keyOn);
        EXPECT_EQ (w.spectrum->hasKey, keyOn);
    }
    // A key that stops coming (a host that stops calling with the key's channels) puts it out.
    setSwitch (ParamIDs::sidechain, true);
    playWithKey (48000.0, 2);
    tick();
    ASSERT_TRUE (w.key->isLit());
    playAudio (48000.0, 2); // two channels only: no key in these calls
    tick();
    EXPECT_FALSE (w.key->isLit());
    EXPECT_FALSE (w.spectrum->hasKey);
}

TEST_F (Refresh, LatencyReadOutShowsTheLatencyInForceAsLiveSwitches)
{
    // Live takes the latency to 0 in the block that switches (after its fade); the header shows
    // the latency in force at the next tick, both ways, at either frame size. The host is told
    // the same from the message thread soon after.
    const std::pair<double, const char*> rates[] = { { 48000.0, "LATENCIA 42.7 ms" }, { 96000.0, "LATENCIA 42.7 ms" }, { 44100.0, "LATENCIA 46.4 ms" } };
    for (const auto& [rate, delayed] : rates)
    {
        prepare (rate);
        openEditor();
        const auto w = widgets();
        for (const bool live : { false, true, false, true, false })
        {
            setSwitch (ParamIDs::live, live);
            playAudio (rate, 16);
            tick();
            EXPECT_EQ (w.latency->getText(), live ? "LATENCIA 0.0 ms" : delayed) << rate << " Hz, Live " << (live ? "on" : "off");

            const auto deadline = juce::Time::getMillisecondCounter() + 2000;
            while (processor.getLatencySamples() != processor.getEngine().getLatencySamples() && juce::Time::getMillisecondCounter() < deadline)
            {
                pumpMessages();
                juce::Thread::sleep (1);
            }
            EXPECT_EQ (processor.getLatencySamples(), live ? 0 : processor.getEngine().getLatencySamples())
                << rate << " Hz, Live " << (live ? "on" : "off") << ": the host is told what the header shows";
        }
        editor.reset();
        processor.releaseResources();
    }
}

TEST_F (Refresh, APeakBetweenTwoTicksReachesTheMeters)
{
    // 64-sample blocks at 48 kHz: about 25 of them pass between two ticks.
    prepare (48000.0, 64);
    processor.parameterTree.getParameter ("bypass")->setValueNotifyingHost (1.0f); // the output is the delayed input
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 64);
    const auto play = [&] (int blocks, float level) {
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    block.setSample (ch, i, (i % 2 == 0 ? level : -level));
            processor.processBlock (block, midi);
        }
    };
    play (100, 0.01f);
    openEditor();
    const auto w = widgets();
    tick();
    EXPECT_NEAR (w.ladderMeter->meterLevelDb, -40.0f, 0.01f);

    // One loud block among quiet ones; it leaves the plug-in 2048 samples (32 blocks) later.
    play (5, 0.01f);
    play (1, 0.9f);
    play (40, 0.01f);
    tick();
    EXPECT_NEAR (w.ladderMeter->meterLevelDb, juce::Decibels::gainToDecibels (0.9f), 0.01f);
    EXPECT_EQ (w.vuArc->meterLevelDb, w.ladderMeter->meterLevelDb);

    play (25, 0.01f);
    tick();
    EXPECT_NEAR (w.ladderMeter->meterLevelDb, -40.0f, 0.01f) << "the peak is shown once";
}

TEST_F (Refresh, AutomationFromTheAudioThreadReachesTheControlsAtTheNextTick)
{
    openEditor();
    const auto w = widgets();
    tick();
    // The host automates on its audio thread; nothing is posted to the message thread.
    std::thread audio ([this] {
        processor.parameterTree.getParameter ("depth")->setValueNotifyingHost (1.0f);
        processor.parameterTree.getParameter ("trim")->setValueNotifyingHost (0.0f);
        processor.parameterTree.getParameter ("delta")->setValueNotifyingHost (1.0f);
    });
    audio.join();
    EXPECT_EQ (w.knob (ParamIDs::depth)->getValue(), 50.0) << "not before the tick";
    tick();
    EXPECT_EQ (w.knob (ParamIDs::depth)->getValue(), 100.0);
    EXPECT_EQ (w.trim->getValue(), -24.0);
    EXPECT_TRUE (w.delta->getToggleState());
}

TEST_F (Refresh, FocusFollowsTheControlsWithoutAudio)
{
    openEditor();
    const auto w = widgets();
    w.knob (ParamIDs::lowFocus)->setValue (2000.0, juce::sendNotificationSync);
    w.knob (ParamIDs::highFocus)->setValue (5000.0, juce::sendNotificationSync);
    tick();
    EXPECT_FLOAT_EQ (w.spectrum->lowFocusHz, 2000.0f);
    EXPECT_FLOAT_EQ (w.spectrum->highFocusHz, 5000.0f);
    EXPECT_EQ (w.ladderMeter->meterLevelDb, -100.0f);
}

TEST_F (Refresh, OpeningAndClosingWhileAudioRunsIsSafe)
{
    prepare (48000.0);
    std::atomic<bool> running { true };
    std::thread audio ([this, &running] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        // Blocks come at a device's pace (256 samples at 48 kHz), or back to back when the
        // processing is slower than that: a busy loop would only take the window's core.
        const auto blockDuration = std::chrono::microseconds (256 * 1000000 / 48000);
        auto due = std::chrono::steady_clock::now();
        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
            due = std::max (due + blockDuration, std::chrono::steady_clock::now() - blockDuration);
            std::this_thread::sleep_until (due);
        }
    });

    for (int round = 0; round < 40; ++round)
    {
        openEditor();
        for (int t = 0; t < 3; ++t)
        {
            tick();
            render (*editor);
            pumpMessages();
        }
        editor.reset();
    }
    running = false;
    audio.join();
    SUCCEED();
}

TEST_F (Refresh, TheTonesBandIsDrawnAtTheTonesFrequencyAtEveryRate)
{
    // Below 44.4 kHz the display bands end under 20 kHz; they must still sit on the grid, so
    // the 1 kHz tone's reduction bar covers the 1 kHz grid line, within a pixel.
    for (const double rate : { 32000.0, 44100.0, 48000.0 })
    {
        prepare (rate);
        playAudio (rate);
        openEditor();
        for (int t = 0; t < 4; ++t)
            tick();
        auto& view = *widgets().spectrum;
        const auto image = render (view);
        const auto plot = view.getPlot();

        // Each column's red run down from the plot's top: the tallest run is the tone's bar.
        std::vector<int> barHeight (static_cast<size_t> (view.getWidth()), 0);
        for (int x = static_cast<int> (plot.left); x < static_cast<int> (plot.right()); ++x)
            for (int y = 9; y < static_cast<int> (plot.bottom()); ++y)
            {
                const auto c = image.getPixelAt (x, y);
                if (! (c.getRed() > 150 && c.getGreen() < 130))
                    break;
                ++barHeight[static_cast<size_t> (x)];
            }
        const auto tallest = std::max_element (barHeight.begin(), barHeight.end());
        ASSERT_GT (*tallest, 5) << rate << " Hz: no reduction bar drawn";
        auto first = tallest, last = tallest;
        while (first != barHeight.begin() && *(first - 1) >= *tallest - 1)
            --first;
        while (last + 1 != barHeight.end() && *(last + 1) >= *tallest - 1)
            ++last;

        const auto gridColumn = static_cast<int> (plot.xForFrequency (1000.0f)); // where the line is drawn
        EXPECT_EQ (gridColumn, 534) << "the grid does not move with the rate";
        EXPECT_GE (gridColumn, first - barHeight.begin() - 1) << rate << " Hz";
        EXPECT_LE (gridColumn, last - barHeight.begin() + 1) << rate << " Hz";
        editor.reset();
    }
}

TEST_F (Refresh, RenderedWindowShowsTheLiveData)
{
    prepare (48000.0);
    playAudio (48000.0);
    openEditor();
    for (int t = 0; t < 4; ++t)
        tick();
    const auto image = render (*editor);

    // Red reduction bars under the top of the plot, and a lit meter beside the fader.
    auto redPixels = 0;
    for (int x = 72; x < 942; ++x)
    {
        const auto c = image.getPixelAt (x, 100);
        redPixels += c.getRed() > 150 && c.getGreen() < 130 ? 1 : 0;
    }
    EXPECT_GT (redPixels, 3);
    EXPECT_EQ (image.getPixelAt (984, 570), OstrelLookAndFeel::accent) << "lowest ladder segment lit";

    // The emblem in the title strip (38 x 38 from x 32, y 26) is drawn opaque, not faded.
    const auto emblem = image.getPixelAt (51, 40);
    EXPECT_GT (emblem.getGreen(), 150) << "emblem faded or missing";

    if (const auto* dir = std::getenv ("VELMO_SCREENSHOT_DIR"))
    {
        const auto file = juce::File (juce::String::fromUTF8 (dir)).getChildFile ("editor-rendered.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

TEST_F (ScreenPicture, RepaintsOnlyWhatChangedAndWhatItLeavesAloneIsAlreadyRight)
{
    openOnScreen();
    const auto whileNothingMoves = [this] (const char* when) {
        for (int t = 0; t < 60; ++t) // the display falls from where it starts, then holds still
        {
            tick();
            repaintAskedAreas();
        }
        for (int t = 0; t < 3; ++t)
        {
            tick();
            const auto areas = repaintAskedAreas();
            EXPECT_TRUE (bypassLight().contains (areas.getBounds())) << when << ": only the pulsing light repaints, not "
                                                                     << areas.getBounds().toString();
        }
        EXPECT_EQ (pixelsDifferingFromAWholePaint(), 0) << when;
    };
    whileNothingMoves ("before any audio");

    NodeMouse band1 { *widgets().nodes[1], juce::ModifierKeys::leftButtonModifier, {} };
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "audio arrives", [this] { playAudio (48000.0, 20); } },
        { "audio goes on", [this] { playAudio (48000.0, 3); } },
        { "focus automated", [this] { processor.parameterTree.getParameter ("lowFocus")->setValueNotifyingHost (0.6f);
                                      processor.parameterTree.getParameter ("highFocus")->setValueNotifyingHost (0.7f); } },
        { "depth automated", [this] { processor.parameterTree.getParameter ("depth")->setValueNotifyingHost (0.9f); } },
        { "a band of the depth curve automated", [this] { processor.parameterTree.getParameter ("shape3Amount")->setValueNotifyingHost (0.9f);
                                                         processor.parameterTree.getParameter ("shape3Width")->setValueNotifyingHost (0.1f); } },
        { "a shelf of the depth curve automated", [this] { processor.parameterTree.getParameter ("shapeHighAmount")->setValueNotifyingHost (0.2f); } },
        { "a node dragged", [&band1] { band1.press(); band1.dragBy ({ 70.0f, -90.0f }); } },
        { "the node dragged further", [&band1] { band1.dragBy ({ 20.0f, 60.0f }, 1); } },
        { "the node let go", [&band1] { band1.release ({ 20.0f, 60.0f }); } },
        { "window resized", [this] { editor->setSize (1700, 1000); } },
        { "audio goes silent", [this] { playAudio (48000.0, 3, 0.0f); } },
        { "a tip over the spectrum", [this] { showTip (widgets().spectrum->getBounds().getCentre(), tooltipTexts::spectrum.english); } },
        { "audio under the tip", [this] { playAudio (48000.0, 3); } },
        { "the tip goes", [this] { tooltipWindow()->hideTip(); } },
        { "a tip over a knob", [this] { showTip (widgets().knob (ParamIDs::attack)->getBounds().getCentre(), tooltipTexts::attack.english); } },
        { "that tip goes", [this] { tooltipWindow()->hideTip(); } },
        { "KEY on, a key arrives", [this] { setSwitch (ParamIDs::sidechain, true); playWithKey (48000.0, 20); } },
        { "the key goes on", [this] { EXPECT_TRUE (widgets().spectrum->hasKey); playWithKey (48000.0, 3); } },
        { "the key stops coming", [this] { playAudio (48000.0, 3); } },
        { "the key again", [this] { EXPECT_FALSE (widgets().key->isLit()); playWithKey (48000.0, 3); } },
        { "KEY off", [this] { setSwitch (ParamIDs::sidechain, false); playWithKey (48000.0, 3); } },
    };
    for (const auto& [step, action] : steps)
    {
        action();
        tick();
        repaintAskedAreas();
        EXPECT_EQ (pixelsDifferingFromAWholePaint(), 0) << step;
    }

    playAudio (48000.0, 300, 0.0f);
    for (int t = 0; t < 100; ++t)
        tick();
    repaintAskedAreas();
    whileNothingMoves ("silence that has settled");

    processor.parameterTree.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    tick();
    EXPECT_FALSE (repaintAskedAreas().isEmpty()) << "the switch shows the new state";
    EXPECT_EQ (pixelsDifferingFromAWholePaint(), 0) << "bypassed";
    tick();
    EXPECT_TRUE (repaintAskedAreas().isEmpty()) << "bypassed and still, the window asks for nothing";
}

TEST_F (ScreenPicture, AMovedNodeRepaintsTheCurveAroundItAndNothingElse)
{
    openOnScreen();
    processor.parameterTree.getParameter ("bypass")->setValueNotifyingHost (1.0f); // the light holds still
    for (int t = 0; t < 60; ++t) // and the display falls from where it starts, then holds still
    {
        tick();
        repaintAskedAreas();
    }
    ASSERT_TRUE (repaintAskedAreas().isEmpty());

    // Band 1 sits at 400 Hz, an octave wide: raised, it changes the curve within a few octaves
    // of there, and the rest of the view stays as it was.
    processor.parameterTree.getParameter ("shape1Amount")->setValueNotifyingHost (0.8f);
    tick();
    const auto areas = repaintAskedAreas();
    ASSERT_FALSE (areas.isEmpty());
    const auto* spectrum = widgets().spectrum;
    const auto plot = spectrum->getPlot();
    const auto from = spectrum->getX() + juce::roundToInt (plot.xForFrequency (50.0f));
    const auto to = spectrum->getX() + juce::roundToInt (plot.xForFrequency (3200.0f));
    EXPECT_GE (areas.getBounds().getX(), from) << areas.getBounds().toString();
    EXPECT_LE (areas.getBounds().getRight(), to) << areas.getBounds().toString();
    EXPECT_EQ (pixelsDifferingFromAWholePaint(), 0);

    tick();
    const auto still = repaintAskedAreas();
    EXPECT_TRUE (still.isEmpty()) << "a curve that holds still asks for nothing: " << still.getBounds().toString();
}
