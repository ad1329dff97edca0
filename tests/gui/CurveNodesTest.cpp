// The depth curve's nodes on the spectrum view, handled with the mouse on a real processor: what
// the host hears of each drag, double-click and wheel turn, and where the curve is drawn.
#include "engine/DepthCurve.h"
#include "EditorFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
/** What a host hears of the parameters: each change of value and each gesture's begin and end. */
struct HostEar final : juce::AudioProcessorListener
{
    enum class Kind
    {
        begin,
        value,
        end
    };
    // The index is the host's parameter index. The tests compare it directly with rows of
    // parameterTable, so they hold only while the processor's parameters stand in the table's
    // order.
    struct Event
    {
        int index;
        Kind kind;
    };
    // Kept in order of arrival, which gesturesOf needs to pair each begin with its end.
    // openListening empties it, so what a test finds here came after the window opened.
    std::vector<Event> events;

    // The new value is dropped: the tests read values back from the parameters themselves and need
    // only the order of events from here.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ({ index, Kind::value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ index, Kind::begin }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ index, Kind::end }); }

    /** The parameters the window touched, in table order. */
    std::vector<int> touched() const
    {
        // Each index is taken once however often it occurs, then the list is sorted, so that
        // comparing it with rows() compares two sets. Events for 7, 4, 7 give { 4, 7 }.
        std::vector<int> indices;
        for (const auto& e : events)
            if (std::find (indices.begin(), indices.end(), e.index) == indices.end())
                indices.push_back (e.index);
        std::sort (indices.begin(), indices.end());
        return indices;
    }

    /** The parameter's events are whole gestures: each opened once and closed once, around at
        least one change, with no change outside them. */
    int gesturesOf (std::size_t row) const
    {
        // A small state machine: a begin opens and sets the count of changes to zero, a value
        // counts, an end closes and adds one gesture. Begin, value, value, end gives 1; begin, end
        // also gives 1 but fails the check for an empty gesture. The checks do not stop the walk,
        // so one call can report several faults of order.
        auto gestures = 0, changes = 0;
        auto open = false;
        for (const auto& e : events)
        {
            // Other parameters' events are passed over, so the frequency and amount gestures of
            // one drag may interleave and each is still judged alone.
            if (e.index != static_cast<int> (row))
                continue;
            if (e.kind == Kind::begin)
            {
                EXPECT_FALSE (open) << parameterTable[row].id << ": a gesture begun twice";
                open = true;
                changes = 0;
            }
            else if (e.kind == Kind::value)
            {
                EXPECT_TRUE (open) << parameterTable[row].id << ": changed outside a gesture";
                ++changes;
            }
            else
            {
                EXPECT_TRUE (open) << parameterTable[row].id << ": a gesture ended that was not begun";
                EXPECT_GT (changes, 0) << parameterTable[row].id << ": an empty gesture";
                open = false;
                ++gestures;
            }
        }
        EXPECT_FALSE (open) << parameterTable[row].id << ": a gesture left open";
        return gestures;
    }
};

// The processor belongs to the base class, so it outlives the listener declared here. The
// destructor must therefore take the listener off, or the processor would keep a pointer to a
// destroyed object.
struct Nodes : EditorFixture
{
    HostEar host;

    Nodes() { processor.addListener (&host); }
    ~Nodes() override { processor.removeListener (&host); }

    juce::RangedAudioParameter& parameter (std::size_t row) { return *processor.parameterTree.getParameter (parameterTable[row].id); }
    // Plain units such as hertz or percent, converted from the normalised 0 to 1 that getValue
    // returns.
    float value (std::size_t row) { return parameter (row).convertFrom0to1 (parameter (row).getValue()); }
    // Reaches the listener as a bare value change with no gesture around it. Used before
    // openListening it leaves no trace in the events; used after it, gesturesOf would report a
    // change outside a gesture.
    void setFromHost (std::size_t row, float v) { parameter (row).setValueNotifyingHost (parameter (row).convertTo0to1 (v)); }

    /** Opens the window with the nodes where the host put them, and listens from then on. */
    EditorWidgets openListening()
    {
        // The order matters: the window opens and has one tick to take over the parameters'
        // values, and only then are the events cleared. What the setup or the opening caused is
        // not counted as the mouse's doing.
        openEditor();
        tick();
        host.events.clear();
        return widgets();
    }

    // Sorted as touched() is, so callers may name the rows in whatever order reads best.
    std::vector<int> rows (std::initializer_list<std::size_t> list)
    {
        std::vector<int> r;
        for (auto row : list)
            r.push_back (static_cast<int> (row));
        std::sort (r.begin(), r.end());
        return r;
    }
};
} // namespace

TEST_F (Nodes, DraggingANodeMovesItsFrequencyAndAmountInOneGesture)
{
    struct Case
    {
        std::size_t node;
        juce::Point<float> distance;
    };
    // Distances are in pixels with y growing downwards, so -40 raises the amount and 100 lowers
    // it. Each node appears once, which matters because the parameters keep their values from one
    // case to the next.
    const Case cases[] = {
        { 0, { 60.0f, -40.0f } },
        { 1, { -80.0f, 100.0f } },
        { 2, { 30.0f, -120.0f } },
        { 3, { -45.0f, 70.0f } },
        { 4, { 25.0f, -35.0f } },
        { 5, { -90.0f, 20.0f } },
    };
    for (const auto& [node, distance] : cases)
    {
        const auto& binding = curveNodeBindings[node];
        const auto w = openListening();
        // A shelf has no width parameter to read. The 0 only fills the variable, and the
        // comparison after the drag is skipped for shelves.
        const auto widthBefore = binding.hasWidth() ? value (binding.width) : 0.0f;
        NodeMouse mouse { *w.nodes[node], juce::ModifierKeys::leftButtonModifier, {} };
        mouse.press();
        mouse.dragBy (distance);
        pumpMessages();

        // The node stays under the pointer, at the offset it was grabbed at (its values snap to
        // whole hertz and percent, less than a pixel here).
        const auto to = mouse.downAt + distance;
        EXPECT_NEAR (w.nodes[node]->getBounds().toFloat().getCentreX(), to.x, 1.0f) << binding.componentId;
        EXPECT_NEAR (w.nodes[node]->getBounds().toFloat().getCentreY(), to.y, 1.0f) << binding.componentId;
        // The same position worked out a second way, from the parameters through the plot's
        // scales. The handle and the host's values must agree, not just the handle and the
        // pointer.
        const auto plot = w.spectrum->getPlot();
        EXPECT_NEAR (plot.xForFrequency (value (binding.frequency)), to.x, 1.0f) << binding.componentId;
        EXPECT_NEAR (plot.yForCurvePercent (value (binding.amount)), to.y, 1.0f) << binding.componentId;

        // While dragged it shows its values, and the view draws the curve through them.
        auto* readout = dynamic_cast<CurveNodeReadout*> (w.spectrum->getChildComponent (w.spectrum->getNumChildComponents() - 1));
        // The readout was looked up as the spectrum's last child. If a component is ever added
        // after it, the cast gives null and the test stops here before using the pointer.
        ASSERT_NE (readout, nullptr);
        EXPECT_TRUE (readout->isVisible());
        // Compared exactly: the view must hold the parameter's own value, not one worked back from
        // the handle's rounded pixel position.
        EXPECT_EQ (w.spectrum->curveNodes[node].amountPercent, value (binding.amount));

        mouse.release (distance);
        EXPECT_FALSE (readout->isVisible());
        // Exactly these two rows, so a stray change to the width or to another node's parameter
        // fails here even if it is later put back.
        EXPECT_EQ (host.touched(), rows ({ binding.frequency, binding.amount })) << binding.componentId;
        EXPECT_EQ (host.gesturesOf (binding.frequency), 1) << binding.componentId;
        EXPECT_EQ (host.gesturesOf (binding.amount), 1) << binding.componentId;
        if (binding.hasWidth())
        {
            EXPECT_EQ (value (binding.width), widthBefore);
        }
        // Closes this window before the next case opens its own. The pointers in w belong to this
        // editor and must not be used after this line.
        editor.reset();
    }
}

TEST_F (Nodes, ADragStopsAtTheEndsOfTheParametersRanges)
{
    struct Case
    {
        std::size_t node;
        juce::Point<float> distance;
        float frequencyHz, amountPercent;
    };
    // The distances are meant to overshoot every range, so the result is the limit itself and can
    // be compared exactly. The shelves stop at their own frequency limits, while bells 2 and 4
    // reach 20 Hz and 20 kHz.
    const Case cases[] = {
        { 0, { 2000.0f, -1000.0f }, 2000.0f, 100.0f }, // the low shelf goes no higher than 2 kHz
        { 5, { -2000.0f, 1000.0f }, 1000.0f, -100.0f }, // the high shelf no lower than 1 kHz
        { 2, { -2000.0f, 1000.0f }, 20.0f, -100.0f },
        { 4, { 2000.0f, -1000.0f }, 20000.0f, 100.0f },
    };
    for (const auto& [node, distance, frequencyHz, amountPercent] : cases)
    {
        const auto w = openListening();
        NodeMouse mouse { *w.nodes[node], juce::ModifierKeys::leftButtonModifier, {} };
        mouse.press();
        mouse.dragBy (distance);
        mouse.release (distance);
        EXPECT_EQ (value (curveNodeBindings[node].frequency), frequencyHz) << node;
        EXPECT_EQ (value (curveNodeBindings[node].amount), amountPercent) << node;
        // Only the handle's centre has to lie inside the view; at the extremes its edge may reach
        // past the border.
        EXPECT_TRUE (w.spectrum->getLocalBounds().contains (w.nodes[node]->getBounds().getCentre())) << "the handle stays in the view";
        editor.reset();
    }
}

TEST_F (Nodes, AClickWithoutMovingChangesNothing)
{
    const auto w = openListening();
    NodeMouse mouse { *w.nodes[3], juce::ModifierKeys::leftButtonModifier, {} };
    mouse.press();
    mouse.release();
    // Not even a begin and end pair is allowed: a gesture may start only once the pointer moves.
    EXPECT_TRUE (host.events.empty());
}

TEST_F (Nodes, DoubleClickPutsTheAmountBackToZeroAndLeavesTheRest)
{
    for (std::size_t node = 0; node < numCurveNodes; ++node)
    {
        const auto& binding = curveNodeBindings[node];
        // Even nodes start at -60 % and odd ones at 45 %, so the return to zero is tried from both
        // sides.
        setFromHost (binding.amount, node % 2 == 0 ? -60.0f : 45.0f);
        // 1500 Hz lies within the range of both shelves, whose limits are 2 kHz at the top for the
        // low one and 1 kHz at the bottom for the high one. It is therefore stored unclipped for
        // every node.
        setFromHost (binding.frequency, 1500.0f);
        const auto w = openListening();
        NodeMouse { *w.nodes[node], juce::ModifierKeys::leftButtonModifier, {} }.doubleClick();
        pumpMessages();
        EXPECT_EQ (value (binding.amount), 0.0f) << binding.componentId;
        EXPECT_EQ (value (binding.frequency), 1500.0f) << binding.componentId;
        EXPECT_EQ (host.touched(), rows ({ binding.amount })) << binding.componentId;
        EXPECT_EQ (host.gesturesOf (binding.amount), 1) << binding.componentId;
        EXPECT_EQ (w.nodes[node]->getBounds().getCentreY(), juce::roundToInt (w.spectrum->getPlot().yForCurvePercent (0.0f)))
            << "the handle is back on the zero line";
        editor.reset();
    }
}

TEST_F (Nodes, TheWheelWidensOrNarrowsABellAndLeavesAShelfAlone)
{
    const auto w = openListening();
    const auto width = curveNodeBindings[2].width;
    NodeMouse band2 { *w.nodes[2], juce::ModifierKeys::leftButtonModifier, {} };
    band2.turnWheel (0.2f);
    const auto wider = value (width);
    // One notch must have a clear effect yet stay small, so the new width is held between two
    // bounds rather than to an exact step.
    EXPECT_GT (wider, 1.05f);
    EXPECT_LT (wider, 1.2f) << "a notch is a nudge";
    // One notch up and two down leave the width a net notch below where it began, which is why it
    // must now be under 1.0.
    band2.turnWheel (-0.2f);
    band2.turnWheel (-0.2f);
    EXPECT_LT (value (width), 1.0f);
    EXPECT_EQ (host.touched(), rows ({ width }));
    EXPECT_EQ (host.gesturesOf (width), 3) << "one gesture a notch";

    // Many more notches than the range needs, to show that the width stops at 4.0. The way down to
    // 0.1 is longer, so the second loop turns twice as often.
    for (int notch = 0; notch < 60; ++notch)
        band2.turnWheel (0.2f);
    EXPECT_FLOAT_EQ (value (width), 4.0f);
    for (int notch = 0; notch < 120; ++notch)
        band2.turnWheel (-0.2f);
    EXPECT_NEAR (value (width), 0.1f, 1e-6f);

    // The bell's turns filled the list, so it is emptied before the first and the last node, the
    // two shelves, are tried.
    host.events.clear();
    for (const auto shelf : { std::size_t { 0 }, numCurveNodes - 1 })
        NodeMouse { *w.nodes[shelf], juce::ModifierKeys::leftButtonModifier, {} }.turnWheel (0.2f);
    EXPECT_TRUE (host.events.empty()) << "a shelf has no width";
}

TEST_F (Nodes, AutomationMovesTheHandleAndTheCurveAtTheNextTick)
{
    const auto w = openListening();
    // Set while the window is open, unlike in the drag tests, so the handles must follow by the
    // tick alone.
    setFromHost (parameterIndex::shape3Freq, 2000.0f);
    setFromHost (parameterIndex::shape3Amount, 80.0f);
    setFromHost (parameterIndex::shape3Width, 0.5f);
    setFromHost (parameterIndex::shapeLowAmount, -50.0f);
    tick();

    const auto plot = w.spectrum->getPlot();
    // Component bounds are whole pixels, so the expected point is rounded in the same way before
    // the exact comparison.
    EXPECT_EQ (w.nodes[3]->getBounds().getCentre(), juce::Point<float> (plot.xForFrequency (2000.0f), plot.yForCurvePercent (80.0f)).roundToInt());
    EXPECT_EQ (w.nodes[0]->getBounds().getCentreY(), juce::roundToInt (plot.yForCurvePercent (-50.0f)));

    // The curve in the view: its stroke where the sum of the nodes puts it, the zero line beside
    // a node that is not there.
    const auto image = render (*w.spectrum);
    const auto curveColour = OstrelLookAndFeel::accentMid;
    // Looks at the 25 pixels within two of the expected point and returns the smallest sum of the
    // red, green and blue differences from the curve's colour. The margin allows for rounding and
    // the stroke's soft edge. The start value of 1000 lies above the largest possible sum, 3 * 255
    // = 765, so the first pixel always replaces it.
    const auto nearestCurvePixel = [&] (float hz) {
        const auto x = juce::roundToInt (plot.xForFrequency (hz));
        const auto y = juce::roundToInt (plot.yForCurvePercent (curvePercentAt (w.spectrum->curveNodes, hz)));
        auto best = 1000;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
            {
                const auto p = image.getPixelAt (x + dx, y + dy);
                best = std::min (best, std::abs (p.getRed() - curveColour.getRed()) + std::abs (p.getGreen() - curveColour.getGreen())
                                           + std::abs (p.getBlue() - curveColour.getBlue()));
            }
        return best;
    };
    // 1750 and 2250 Hz lie on either side of the raised bell, 60 Hz on the lowered shelf, and 8000
    // Hz where the curve should run along its zero line.
    for (const auto hz : { 1750.0f, 2250.0f, 60.0f, 8000.0f })
        EXPECT_LT (nearestCurvePixel (hz), 60) << "no curve at " << hz << " Hz";
    // The curve sums all the nodes, so these also show that the low shelf hardly reaches 2 kHz and
    // the bell hardly reaches 60 Hz.
    EXPECT_NEAR (curvePercentAt (w.spectrum->curveNodes, 2000.0f), 80.0f, 0.5f);
    EXPECT_NEAR (curvePercentAt (w.spectrum->curveNodes, 60.0f), -50.0f, 0.5f);
}

TEST_F (Nodes, TheReadoutSaysWhereTheNodeIs)
{
    // The cases cover each choice in the text: whole hertz or kilohertz with two decimals, a sign
    // on any amount but zero, and one decimal for the width (0.36 becomes 0.4). Shelves carry a
    // width of 1.0 here too, but it must not be shown.
    const std::pair<std::pair<NodeKind, CurveNode>, const char*> cases[] = {
        { { NodeKind::bell, { 3500.0f, 40.0f, 1.0f } }, "3.50 kHz  +40 %  1.0 oct" },
        { { NodeKind::bell, { 400.0f, -25.0f, 0.36f } }, "400 Hz  -25 %  0.4 oct" },
        { { NodeKind::lowShelf, { 150.0f, 0.0f, 1.0f } }, "150 Hz  0 %" },
        { { NodeKind::highShelf, { 12000.0f, 100.0f, 1.0f } }, "12.00 kHz  +100 %" },
    };
    for (const auto& [node, text] : cases)
        EXPECT_EQ (describeNode (node.first, node.second), text);
}

namespace
{
/** The window on a processor that plays: two whistles over noise, 1 kHz where Band 2 is set and
    6 kHz far from it, a second in 512-sample blocks. */
struct ListeningNodes : Nodes
{
    static constexpr double rate = 48000.0;
    // 94 blocks of 512 are 48128 samples, just over a second at 48 kHz.
    static constexpr int blockSize = 512, numBlocks = 94;

    ListeningNodes()
    {
        setFromHost (parameterIndex::depth, 80.0f);
        setFromHost (parameterIndex::shape2Freq, 1000.0f);
        setFromHost (parameterIndex::shape2Width, 0.5f);
    }

    // The noise generator is seeded from the sample's position and channel, so every run of play
    // gets the same input bit for bit. The exact comparison of two runs depends on that. The noise
    // spans -0.1 to 0.1, so the sum stays within about 0.6 of zero.
    static float sampleAt (int t, int channel)
    {
        juce::Random noise (static_cast<juce::int64> (2 * t + channel));
        const auto phase = juce::MathConstants<double>::twoPi * t / rate;
        return 0.2f * (noise.nextFloat() - 0.5f) + 0.3f * static_cast<float> (std::sin (1000.0 * phase))
               + 0.2f * static_cast<float> (std::sin (6000.0 * phase));
    }

    /** The left channel of the second, calling beforeBlock (index) before each block. */
    std::vector<float> play (const std::function<void (int)>& beforeBlock = [] (int) {})
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.inputBuses.add (juce::AudioChannelSet::disabled()); // no key
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_TRUE (processor.setBusesLayout (layout));
        // Rate and layout are set and the processor is prepared again on every call, so each run
        // starts from a fresh preparation rather than carrying on from the last.
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int block = 0; block < numBlocks; ++block)
        {
            // The buffer must be refilled for each block because processBlock writes its output
            // over the input.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, sampleAt (block * blockSize + i, ch));
            // Called before the block is processed and on the same thread, so a mouse action for
            // block 30 always falls at sample 15360.
            beforeBlock (block);
            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return out;
    }

    // Correlates a stretch of x with one frequency under a Hann window, which keeps the strong
    // tone at 1 kHz from leaking into the reading at 6 kHz. The sum is not scaled by the length,
    // so only levels taken over equal lengths can be compared. The caller must keep start + length
    // within x. The added 1e-30 gives silence a floor of -300 dB instead of the logarithm of zero.
    static double levelAtDb (const std::vector<float>& x, std::size_t start, std::size_t length, double hz)
    {
        double re = 0.0, im = 0.0;
        for (std::size_t n = 0; n < length; ++n)
        {
            const auto w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * static_cast<double> (n) / static_cast<double> (length));
            const auto phase = juce::MathConstants<double>::twoPi * hz * static_cast<double> (n) / rate;
            re += w * x[start + n] * std::cos (phase);
            im -= w * x[start + n] * std::sin (phase);
        }
        return 10.0 * std::log10 (re * re + im * im + 1e-30);
    }
};
} // namespace

TEST_F (ListeningNodes, HoldingANodePlaysItsRegionsDeltaAndLettingGoRestoresTheOutput)
{
    // Two reference runs without a window: the usual output, which must return after the hold, and
    // the full delta, which the held node is compared with. Delta is switched off again so that
    // the cases start from the usual setting.
    const auto normal = play();
    setFromHost (parameterIndex::delta, 1.0f);
    const auto delta = play();
    setFromHost (parameterIndex::delta, 0.0f);

    enum class End
    {
        letGo,
        windowClosed
    };
    struct Case
    {
        const char* how;
        juce::ModifierKeys buttons;
        End end;
    };
    const Case cases[] = {
        { "the right button", juce::ModifierKeys::rightButtonModifier, End::letGo },
        { "Alt and the left button", juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), End::letGo },
        { "the window closed while held", juce::ModifierKeys::rightButtonModifier, End::windowClosed },
    };
    for (const auto& [how, buttons, end] : cases)
    {
        const auto w = openListening();
        NodeMouse mouse { *w.nodes[depth_curve::band2], buttons, {} };
        // Held from block 30 to block 60, then the rest of the second as it was.
        const auto heard = play ([&, end = end] (int block) {
            if (block == 30)
                mouse.press();
            if (block == 45)
                mouse.dragBy ({ 40.0f, -40.0f }); // a hand that moves while it holds moves nothing
            // The lambda takes its own copy of end because C++17 does not let it capture a
            // structured binding directly.
            if (block == 60 && end == End::letGo)
                mouse.release ({ 40.0f, -40.0f });
            // Here the button is never released: closing the window alone must end the listening.
            // The mouse still refers to the destroyed node, so it must not be used after this.
            if (block == 60 && end == End::windowClosed)
                editor.reset();
        });

        // Measuring starts at sample 20480, ten blocks after the press, to let the change settle.
        // It ends at 28672, before the release at 30720, so the whole stretch is heard while the
        // node is held.
        const std::size_t heldFrom = 40 * blockSize, span = 8192;
        // In the node's own region the sound matches the full delta within half a decibel. At 6
        // kHz, far outside it, at least 40 dB of the delta must be gone.
        EXPECT_NEAR (levelAtDb (heard, heldFrom, span, 1000.0), levelAtDb (delta, heldFrom, span, 1000.0), 0.5) << how;
        EXPECT_LT (levelAtDb (heard, heldFrom, span, 6000.0), levelAtDb (delta, heldFrom, span, 6000.0) - 40.0) << how;
        for (std::size_t t = 60 * blockSize + 12000; t < heard.size(); ++t) // the glide back has landed
            ASSERT_EQ (heard[t], normal[t]) << how << " at sample " << t;
        EXPECT_EQ (processor.getListenNode(), ResonanceSuppressor::noListenNode) << how;
        EXPECT_TRUE (host.events.empty()) << how << ": listening is no parameter";
        // In the last case the window is already closed, and resetting the empty pointer again
        // does nothing.
        editor.reset();
    }
}

TEST_F (Nodes, EachDragWheelTurnAndDoubleClickIsOneStepOfTheWindowsUndo)
{
    const auto w = openListening();
    const auto& band3 = curveNodeBindings[3];
    // A snapshot after each action. The checks that neighbouring snapshots differ matter: an
    // action that changed nothing would make the later comparisons prove little.
    const auto before = processor.windowEdits.currentValues();
    NodeMouse mouse { *w.nodes[3], juce::ModifierKeys::leftButtonModifier, {} };
    mouse.press();
    mouse.dragBy ({ 40.0f, -60.0f });
    mouse.release ({ 40.0f, -60.0f });
    const auto dragged = processor.windowEdits.currentValues();
    ASSERT_NE (dragged, before);
    mouse.turnWheel (0.2f);
    const auto widened = processor.windowEdits.currentValues();
    ASSERT_NE (widened, dragged);
    NodeMouse { *w.nodes[3], juce::ModifierKeys::leftButtonModifier, {} }.doubleClick();
    pumpMessages();
    EXPECT_EQ (value (band3.amount), 0.0f);

    // Undo runs backwards, so the double-click goes first and reveals the widened state, then the
    // wheel turn, then the drag. All three drag calls together must have made a single step.
    for (const auto* expected : { &widened, &dragged, &before })
    {
        ASSERT_TRUE (processor.windowEdits.canUndo());
        processor.windowEdits.undo();
        EXPECT_EQ (processor.windowEdits.currentValues(), *expected);
    }
    EXPECT_FALSE (processor.windowEdits.canUndo()) << "three steps, no more";
}
