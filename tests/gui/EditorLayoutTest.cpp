#include "EditorFixture.h"

#include <algorithm>

namespace
{
using R = juce::Rectangle<int>;

/** The window at its opening size, 1100 x 640, as it is promised: each widget by its component
    ID. Used by the one test that checks it, and by nothing else. */
const std::pair<const char*, R> openingLayout[] = {
    { "bypass", R (958, 26, 110, 38) },
    { "vuArc", R (864, 28, 92, 34) },
    { "latency", R (652, 26, 200, 38) },
    { "spectrum", R (30, 88, 920, 318) },
    { "depth", R (36, 476, 84, 102) },
    { "depth.caption", R (36, 458, 85, 18) },
    { "sharpness", R (125, 476, 84, 102) },
    { "sharpness.caption", R (125, 458, 85, 18) },
    { "sensitivity", R (214, 476, 84, 102) },
    { "sensitivity.caption", R (214, 458, 85, 18) },
    { "attack", R (313, 487, 64, 80) },
    { "attack.caption", R (303, 469, 85, 18) },
    { "release", R (402, 487, 64, 80) },
    { "release.caption", R (392, 469, 85, 18) },
    { "lowFocus", R (491, 487, 64, 80) },
    { "lowFocus.caption", R (481, 469, 85, 18) },
    { "highFocus", R (580, 487, 64, 80) },
    { "highFocus.caption", R (570, 469, 85, 18) },
    { "link", R (669, 487, 64, 80) },
    { "link.caption", R (659, 469, 85, 18) },
    { "mix", R (758, 487, 64, 80) },
    { "mix.caption", R (748, 469, 85, 18) },
    { "delta", R (842, 498, 98, 40) },
    // In DELTA's column: the channel mode with its caption above DELTA, KEY and LIVE below it.
    { "channels.caption", R (836, 448, 110, 18) },
    { "channels", R (842, 466, 98, 24) },
    { "sidechain", R (842, 546, 98, 24) },
    { "live", R (842, 574, 98, 24) },
    { "ladderMeter", R (976, 90, 16, 494) },
    { "trim", R (992, 90, 76, 494) },
    { "trim.caption", R (976, 584, 92, 20) },
    { "language", R (520, 620, 60, 17) },
    // The header's strip, in the room between the name and the latency read-out.
    { "previousPreset", R (245, 32, 22, 26) },
    { "presetMenu", R (269, 32, 153, 26) },
    { "nextPreset", R (424, 32, 22, 26) },
    { "undo", R (458, 32, 28, 26) },
    { "redo", R (490, 32, 28, 26) },
    { "setSwitch", R (530, 32, 56, 26) },
    { "copySet", R (590, 32, 56, 26) },
};

/** Sizes the invariants are checked at: the limits, the opening size, odd ones between. */
const std::pair<int, int> windowSizes[] = { { 940, 580 }, { 1100, 640 }, { 1021, 613 }, { 1333, 777 }, { 1700, 900 }, { 1700, 1000 } };

struct LayoutEditor : EditorFixture
{
    EditorWidgets open (int width, int height)
    {
        openEditor().setSize (width, height);
        return widgets();
    }

    /** Every widget of the window that has an ID: what a user can see and reach. */
    std::vector<juce::Component*> identifiedWidgets() const
    {
        std::vector<juce::Component*> found;
        for (auto* child : editor->getChildren())
            if (child->getComponentID().isNotEmpty() && child->isVisible())
                found.push_back (child);
        return found;
    }

    /** The knob panel's height: the panel runs from below the spectrum's panel (8 around the
        view, 8 of gap) to above the footer (the 18 margin and 8 for the footer). */
    int knobPanelHeight (const EditorWidgets& w) const
    {
        return editor->getHeight() - 18 - 8 - (w.spectrum->getBottom() + 8 + 8);
    }
};

int rotaryDiameter (const juce::Slider& knob)
{
    return knob.getHeight() - 18; // the text box below is 16 high, with 2 of gap
}

int largestDiameter (KnobSize size)
{
    return size == KnobSize::large ? 84 : 62;
}
} // namespace

TEST_F (LayoutEditor, OpeningSizeMatchesTheLayoutTable)
{
    auto& e = openEditor();
    EXPECT_EQ (e.getBounds(), R (0, 0, 1100, 640));
    for (const auto& [id, expected] : openingLayout)
    {
        const auto* widget = e.findChildWithID (id);
        ASSERT_NE (widget, nullptr) << id;
        EXPECT_EQ (widget->getBounds(), expected) << id;
    }
    const auto w = widgets();
    for (size_t i = 0; i < numKnobs; ++i)
        EXPECT_EQ (w.knobs[i]->getTextBoxWidth(), w.knobs[i]->getWidth()) << w.knobs[i]->getComponentID();
}

TEST_F (LayoutEditor, AtEverySizeWidgetsStayInsideTheWindowWithoutOverlapping)
{
    for (const auto& [width, height] : windowSizes)
    {
        open (width, height);
        const auto widgets = identifiedWidgets();
        const auto margins = editor->getLocalBounds().reduced (22, 18).withTrimmedBottom (8);
        const auto footer = editor->getLocalBounds().removeFromBottom (22);
        for (auto* a : widgets)
        {
            const auto bounds = a->getBounds();
            EXPECT_FALSE (bounds.isEmpty()) << a->getComponentID() << " at " << width << "x" << height;
            const auto room = a->getComponentID() == componentIds::language ? footer : margins;
            EXPECT_TRUE (room.contains (bounds)) << a->getComponentID() << " " << bounds.toString() << " at " << width << "x" << height;
            for (auto* b : widgets)
            {
                if (a < b)
                {
                    EXPECT_FALSE (bounds.intersects (b->getBounds()))
                        << a->getComponentID() << " and " << b->getComponentID() << " at " << width << "x" << height;
                }
            }
        }
    }
}

TEST_F (LayoutEditor, AtEverySizeWidgetsKeepTheirOrder)
{
    for (const auto& [width, height] : windowSizes)
    {
        const auto w = open (width, height);
        const auto size = juce::String (width) + "x" + juce::String (height);

        // The header, right to left: BYPASS, the VU arc, the latency read-out; all above the spectrum.
        EXPECT_LE (w.latency->getRight(), w.vuArc->getX()) << size;
        EXPECT_LE (w.vuArc->getRight(), w.bypass->getX()) << size;
        for (const juce::Component* header : { (juce::Component*) w.latency, (juce::Component*) w.vuArc, (juce::Component*) w.bypass })
            EXPECT_LE (header->getBottom(), w.spectrum->getY()) << size;

        // The knob row below the spectrum, in table order, each caption right above its knob,
        // the cells equally wide, DELTA at the row's right end.
        for (size_t i = 0; i < numKnobs; ++i)
        {
            const auto& knob = *w.knobs[i];
            const auto& caption = *w.captions[i];
            const auto id = knob.getComponentID() + " at " + size;
            EXPECT_LE (w.spectrum->getBottom(), caption.getY()) << id;
            EXPECT_EQ (caption.getBottom(), knob.getY()) << id;
            EXPECT_LE (std::abs (caption.getBounds().getCentreX() - knob.getBounds().getCentreX()), 1) << id;
            EXPECT_EQ (caption.getWidth(), w.captions[0]->getWidth()) << id;
            if (i > 0)
            {
                EXPECT_LT (w.captions[i - 1]->getRight(), caption.getX()) << id;
            }
        }
        EXPECT_LT (w.captions.back()->getRight(), w.delta->getX()) << size;
        EXPECT_LT (w.knobs.front()->getY(), w.delta->getBounds().getCentreY()) << size;
        EXPECT_GT (w.knobs.front()->getBottom(), w.delta->getBounds().getCentreY()) << size;

        // The side column right of the spectrum and the knob row: the ladder meter beside the
        // fader, their caption under both.
        for (const juce::Component* side : { (juce::Component*) w.ladderMeter, (juce::Component*) w.trim, (juce::Component*) w.trimLabel })
        {
            EXPECT_LE (w.spectrum->getRight(), side->getX()) << size;
            EXPECT_LE (w.delta->getRight(), side->getX()) << size;
        }
        EXPECT_EQ (w.ladderMeter->getRight(), w.trim->getX()) << size;
        EXPECT_EQ (w.ladderMeter->getY(), w.trim->getY()) << size;
        EXPECT_EQ (w.ladderMeter->getBottom(), w.trimLabel->getY()) << size;
        EXPECT_EQ (w.trim->getBottom(), w.trimLabel->getY()) << size;
    }
}

TEST_F (LayoutEditor, TheModeControlsStandAboveAndBelowDeltaInItsColumnAtEverySize)
{
    for (const auto& [width, height] : windowSizes)
    {
        const auto w = open (width, height);
        const auto size = juce::String (width) + "x" + juce::String (height);
        const auto delta = w.delta->getBounds();

        // Top to bottom: the caption, the channel mode, DELTA, KEY, LIVE; as wide as DELTA.
        const juce::Component* column[] = { w.channelsCaption, w.channels, w.delta, w.key, w.live };
        for (size_t i = 1; i < std::size (column); ++i)
            EXPECT_LE (column[i - 1]->getBottom(), column[i]->getY()) << column[i]->getComponentID() << " at " << size;
        EXPECT_EQ (w.channelsCaption->getBottom(), w.channels->getY()) << size;
        for (const juce::Component* control : { (juce::Component*) w.channels, (juce::Component*) w.key, (juce::Component*) w.live })
        {
            EXPECT_EQ (control->getX(), delta.getX()) << control->getComponentID() << " at " << size;
            EXPECT_EQ (control->getWidth(), delta.getWidth()) << control->getComponentID() << " at " << size;
            EXPECT_GE (control->getHeight(), 24) << control->getComponentID() << " at " << size;
        }

        // In the knob panel, between the last knob and the side column, under the spectrum.
        const auto caption = w.channelsCaption->getBounds();
        EXPECT_LT (w.captions.back()->getRight(), caption.getX()) << size;
        EXPECT_LE (caption.getRight(), w.ladderMeter->getX()) << size;
        EXPECT_LE (w.spectrum->getBottom(), caption.getY()) << size;
        EXPECT_LE (w.live->getBottom(), w.trimLabel->getBottom()) << size;
    }
}

TEST_F (LayoutEditor, KnobsGrowWithTheirCellsUpToTheirSize)
{
    for (const auto& [width, height] : windowSizes)
    {
        const auto w = open (width, height);
        for (size_t i = 0; i < numKnobs; ++i)
        {
            const auto& knob = *w.knobs[i];
            const auto id = knob.getComponentID() + " at " + juce::String (width) + "x" + juce::String (height);
            // As wide as the cell allows (a caption is as wide as its cell), up to the knob's size.
            const auto diameter = rotaryDiameter (knob);
            EXPECT_EQ (diameter, std::min (largestDiameter (knobBindings[i].size), w.captions[i]->getWidth())) << id;
            EXPECT_EQ (knob.getWidth(), std::max (diameter, 64)) << id << ": the text box is never narrower than 64";
            EXPECT_EQ (knob.getTextBoxWidth(), knob.getWidth()) << id;
            EXPECT_EQ (knob.getTextBoxHeight(), 16) << id;
        }
    }
}

TEST_F (LayoutEditor, KnobPanelStaysWithinItsLimitsAndTheRestGoesToTheSpectrum)
{
    for (const auto& [width, height] : windowSizes)
    {
        const auto w = open (width, height);
        const auto panel = knobPanelHeight (w);
        EXPECT_GE (panel, 190) << width << "x" << height;
        EXPECT_LE (panel, 260) << width << "x" << height;
    }
    EXPECT_EQ (knobPanelHeight (open (940, 580)), 190);
    EXPECT_EQ (knobPanelHeight (open (1700, 1000)), 260);

    // Beyond the panel's upper limit every further pixel of height goes to the spectrum and the
    // side column; the knob row only moves down.
    const auto lower = open (1700, 900);
    const auto lowerSpectrum = lower.spectrum->getBounds(), lowerLadder = lower.ladderMeter->getBounds();
    std::vector<R> lowerKnobs;
    for (auto* knob : lower.knobs)
        lowerKnobs.push_back (knob->getBounds());
    const auto taller = open (1700, 1000);
    EXPECT_EQ (taller.spectrum->getBounds(), lowerSpectrum.withHeight (lowerSpectrum.getHeight() + 100));
    EXPECT_EQ (taller.ladderMeter->getBounds(), lowerLadder.withHeight (lowerLadder.getHeight() + 100));
    for (size_t i = 0; i < numKnobs; ++i)
        EXPECT_EQ (taller.knobs[i]->getBounds(), lowerKnobs[i].translated (0, 100)) << taller.knobs[i]->getComponentID();
}

TEST_F (LayoutEditor, HeaderWidgetsKeepTheirSizeAtEveryWidth)
{
    // Measured at the opening size: at any other the header's widgets keep their size, their
    // height in the window and their distance from its right edge; only the title strip grows.
    const auto opening = open (1100, 640);
    std::vector<std::pair<juce::Component*, R>> header;
    for (juce::Component* c : { (juce::Component*) opening.bypass, (juce::Component*) opening.vuArc, (juce::Component*) opening.latency })
        header.emplace_back (c, c->getBounds().translated (-1100, 0));
    const auto language = opening.language->getBounds();

    for (const auto& [width, height] : windowSizes)
    {
        const auto w = open (width, height);
        const auto size = juce::String (width) + "x" + juce::String (height);
        const juce::Component* now[] = { w.bypass, w.vuArc, w.latency };
        for (size_t i = 0; i < header.size(); ++i)
            EXPECT_EQ (now[i]->getBounds(), header[i].second.translated (width, 0)) << now[i]->getComponentID() << " at " << size;
        // The language switch stays centred in the footer.
        EXPECT_EQ (w.language->getBounds().withPosition (0, 0), language.withPosition (0, 0)) << size;
        EXPECT_LE (std::abs (w.language->getBounds().getCentreX() - width / 2), 1) << size;
        EXPECT_EQ (height - w.language->getBottom(), 640 - language.getBottom()) << size;
    }
}

TEST_F (LayoutEditor, WindowResizesOnlyWithinItsLimits)
{
    auto& e = openEditor();
    EXPECT_TRUE (e.isResizable());
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // These limits are the sizes used by the smallest and largest window tests above, so a change
    // here has to be carried over to them.
    EXPECT_EQ (constrainer->getMinimumWidth(), 940);
    EXPECT_EQ (constrainer->getMinimumHeight(), 580);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1700);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1000);
}

TEST_F (LayoutEditor, ControlsAreBoundToTheirParameters)
{
    openEditor();
    const auto w = widgets();
    for (size_t i = 0; i < numKnobs; ++i)
    {
        const auto& row = parameterTable[knobBindings[i].parameter];
        auto* parameter = processor.parameterTree.getParameter (row.id);
        ASSERT_NE (parameter, nullptr) << row.id;
        EXPECT_EQ (w.knobs[i]->getMinimum(), parameter->getNormalisableRange().start) << row.id;
        EXPECT_EQ (w.knobs[i]->getMaximum(), parameter->getNormalisableRange().end) << row.id;
        EXPECT_EQ (w.knobs[i]->getTextValueSuffix(), juce::String (" ") + row.unit) << row.id;
        EXPECT_EQ (w.captions[i]->getText(), knobBindings[i].caption) << row.id;
        EXPECT_TRUE (w.captions[i]->getTooltip().isEmpty()) << "captions carry no tooltip";

        // A turn of the knob reaches the parameter, and automation reaches the knob at the
        // next refresh.
        w.knobs[i]->setValue (w.knobs[i]->getMaximum(), juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (parameter->getValue(), 1.0f) << row.id;
        parameter->setValueNotifyingHost (0.0f);
        tick();
        EXPECT_EQ (w.knobs[i]->getValue(), w.knobs[i]->getMinimum()) << row.id;
    }

    w.trim->setValue (-24.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameterTree.getRawParameterValue ("trim")->load(), -24.0f);
    EXPECT_EQ (w.trim->getTextBoxWidth(), 56);
    EXPECT_EQ (w.trim->getTextBoxHeight(), 18);
}

TEST_F (LayoutEditor, ClickingASwitchTogglesItsParameterAndAutomationShows)
{
    openEditor();
    const auto w = widgets();
    const std::pair<juce::Button*, const char*> switches[] = { { w.delta, "delta" }, { w.bypass, "bypass" }, { w.key, "sidechain" }, { w.live, "live" } };
    for (auto [button, id] : switches)
    {
        auto* value = processor.parameterTree.getRawParameterValue (id);
        button->triggerClick();
        pumpMessages();
        EXPECT_EQ (value->load(), 1.0f) << id;
        button->triggerClick();
        pumpMessages();
        EXPECT_EQ (value->load(), 0.0f) << id;

        processor.parameterTree.getParameter (id)->setValueNotifyingHost (1.0f);
        tick();
        EXPECT_TRUE (button->getToggleState()) << id;
    }
}

TEST_F (LayoutEditor, ChoosingAChannelModeSetsTheParameterAndAutomationShows)
{
    openEditor();
    auto* box = widgets().channels;
    auto* parameter = processor.parameterTree.getParameter (ParamIDs::channels);
    auto* index = processor.parameterTree.getRawParameterValue (ParamIDs::channels);
    const auto& choices = dynamic_cast<juce::AudioParameterChoice&> (*parameter).choices;
    ASSERT_EQ (box->getNumItems(), 6);
    EXPECT_EQ (box->getText(), "STEREO") << "the default";

    // Each item, as the box's menu picks it (by its ID, the change sent as a message).
    for (int i : { 1, 2, 3, 4, 5, 0 })
    {
        EXPECT_EQ (box->getItemText (i), choices[i].toUpperCase());
        box->setSelectedId (box->getItemId (i), juce::sendNotificationAsync);
        pumpMessages();
        EXPECT_EQ (index->load(), static_cast<float> (i)) << choices[i];
    }

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (3.0f));
    tick();
    EXPECT_EQ (box->getSelectedItemIndex(), 3);
    EXPECT_EQ (box->getText(), "SIDE");
    EXPECT_EQ (index->load(), 3.0f) << "showing automation sends nothing back";
}

TEST_F (LayoutEditor, KeyIsGreyedOutWhereNoKeyCanArrive)
{
    // The formats as the plug-in is loaded in each: VST3 and LV2 have a key input a host can
    // route a track to; the standalone app has no way to feed one.
    using Processor = juce::AudioProcessor;
    const std::pair<Processor::WrapperType, bool> cases[] = {
        { Processor::wrapperType_VST3, true }, { Processor::wrapperType_LV2, true }, { Processor::wrapperType_Standalone, false }
    };
    for (const auto& [format, takesAKey] : cases)
    {
        const auto name = Processor::getWrapperTypeDescription (format);
        const auto loadedAs = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = format;
        Processor::setTypeOfNextNewPlugin (format);
        OstrellVelmoProcessor plugin;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = loadedAs;
        Processor::setTypeOfNextNewPlugin (Processor::wrapperType_Undefined);

        OstrellVelmoEditor window (plugin);
        auto* key = findWidget<OstrelLightPillButton> (window, ParamIDs::sidechain);
        ASSERT_NE (key, nullptr) << name;
        EXPECT_EQ (key->isEnabled(), takesAKey) << name;

        // Greyed out, it still shows the parameter, and a click changes nothing.
        auto* sidechain = plugin.parameterTree.getParameter (ParamIDs::sidechain);
        sidechain->setValueNotifyingHost (1.0f);
        static_cast<juce::Timer&> (window).timerCallback();
        EXPECT_TRUE (key->getToggleState()) << name;
        key->triggerClick();
        pumpMessages();
        EXPECT_EQ (sidechain->getValue(), takesAKey ? 0.0f : 1.0f) << name;
    }
}
