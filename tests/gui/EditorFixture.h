#pragma once

#include "editor/ComponentIds.h"
#include "spectrum/CurveNodes.h"
#include "editor/KnobBindings.h"
#include "widgets/OstrelButtons.h"
#include "widgets/OstrelMeters.h"
#include "editor/OstrellVelmoEditor.h"
#include "OstrellVelmoProcessor.h"
#include "ParamIDs.h"
#include "spectrum/SpectrumView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);

/** A rectangle in a failure message as "x y w h", not as its bytes. */
inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << r.toString();
}
} // namespace juce

/** Runs the message queue dry, as a host's event loop would between two user actions. */
inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Renders a component with the software renderer, as the window would show it. */
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** One of the window's widgets, by its component ID; a failure (and null) if it is missing or
    of another kind. */
template <typename Widget>
Widget* findWidget (juce::Component& editor, const juce::String& componentId)
{
    auto* widget = dynamic_cast<Widget*> (editor.findChildWithID (componentId));
    if (widget == nullptr)
        ADD_FAILURE() << "the window has no widget of the expected kind with the ID " << componentId;
    return widget;
}

/** The editor's widgets, found by their component IDs; the knobs and their captions in the order
    of knobBindings. */
struct EditorWidgets
{
    explicit EditorWidgets (juce::Component& editor)
        : spectrum (findWidget<SpectrumView> (editor, componentIds::spectrum)),
          delta (findWidget<OstrelPillButton> (editor, ParamIDs::delta)),
          channels (findWidget<juce::ComboBox> (editor, ParamIDs::channels)),
          channelsCaption (findWidget<juce::Label> (editor, ParamIDs::channels + componentIds::captionSuffix)),
          key (findWidget<OstrelLightPillButton> (editor, ParamIDs::sidechain)),
          live (findWidget<OstrelPillButton> (editor, ParamIDs::live)),
          language (findWidget<OstrelLangSwitch> (editor, componentIds::language)),
          bypass (findWidget<juce::ToggleButton> (editor, ParamIDs::bypass)),
          ladderMeter (findWidget<OstrelLadderMeter> (editor, componentIds::ladderMeter)),
          vuArc (findWidget<OstrelVuArc> (editor, componentIds::vuArc)),
          trim (findWidget<juce::Slider> (editor, ParamIDs::trim)),
          trimLabel (findWidget<juce::Label> (editor, componentIds::trimCaption)),
          latency (findWidget<juce::Label> (editor, componentIds::latency)),
          undo (findWidget<OstrelArrowButton> (editor, componentIds::undo)),
          redo (findWidget<OstrelArrowButton> (editor, componentIds::redo)),
          setSwitch (findWidget<OstrelSetSwitch> (editor, componentIds::setSwitch)),
          copySet (findWidget<OstrelPillButton> (editor, componentIds::copySet)),
          previousPreset (findWidget<OstrelArrowButton> (editor, componentIds::previousPreset)),
          presetMenu (findWidget<OstrelPresetButton> (editor, componentIds::presetMenu)),
          nextPreset (findWidget<OstrelArrowButton> (editor, componentIds::nextPreset))
    {
        for (const auto& binding : curveNodeBindings)
            nodes.push_back (spectrum != nullptr ? findWidget<CurveNodeHandle> (*spectrum, binding.componentId) : nullptr);
        for (const auto& binding : knobBindings)
        {
            const juce::String id (parameterTable[binding.parameter].id);
            knobs.push_back (findWidget<juce::Slider> (editor, id));
            captions.push_back (findWidget<juce::Label> (editor, id + componentIds::captionSuffix));
        }
    }

    /** The knob that turns the parameter with this ID. */
    juce::Slider* knob (const juce::String& parameterId) const
    {
        for (size_t i = 0; i < numKnobs; ++i)
            if (parameterId == parameterTable[knobBindings[i].parameter].id)
                return knobs[i];
        ADD_FAILURE() << "no knob turns " << parameterId;
        return nullptr;
    }

    SpectrumView* spectrum;
    OstrelPillButton* delta;
    juce::ComboBox* channels;
    juce::Label* channelsCaption;
    OstrelLightPillButton* key;
    OstrelPillButton* live;
    OstrelLangSwitch* language;
    juce::ToggleButton* bypass;
    OstrelLadderMeter* ladderMeter;
    OstrelVuArc* vuArc;
    juce::Slider* trim;
    juce::Label* trimLabel;
    juce::Label* latency;
    OstrelArrowButton* undo;
    OstrelArrowButton* redo;
    OstrelSetSwitch* setSwitch;
    OstrelPillButton* copySet;
    OstrelArrowButton* previousPreset;
    OstrelPresetButton* presetMenu;
    OstrelArrowButton* nextPreset;
    std::vector<juce::Slider*> knobs;
    std::vector<juce::Label*> captions;
    std::vector<CurveNodeHandle*> nodes; // the depth curve's handles, in the order of curveNodeBindings
};

/**
    The mouse on one of the spectrum view's node handles, as the window system hands it the
    events: each at a point of the view, given to the handle in its own coordinates at that moment
    (a dragged handle moves under the pointer).
*/
struct NodeMouse
{
    CurveNodeHandle& handle;
    juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier;
    juce::Point<float> downAt;
    juce::Time downTime = juce::Time::getCurrentTime();

    juce::MouseEvent at (juce::Point<float> inView, int clicks = 1, bool dragged = false) const
    {
        const auto offset = handle.getPosition().toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), inView - offset, buttons, juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, &handle, &handle, juce::Time::getCurrentTime(), downAt - offset, downTime, clicks, dragged };
    }

    juce::Point<float> centre() const { return handle.getBounds().toFloat().getCentre(); }

    void press (int clicks = 1)
    {
        downAt = centre();
        handle.mouseDown (at (downAt, clicks));
    }

    /** Moves the pointer by this much from where it went down, in steps, as a hand would. */
    void dragBy (juce::Point<float> distance, int steps = 8)
    {
        for (int s = 1; s <= steps; ++s)
            handle.mouseDrag (at (downAt + distance * (static_cast<float> (s) / static_cast<float> (steps)), 1, true));
    }

    void release (juce::Point<float> distance = {}) { handle.mouseUp (at (downAt + distance, 1, distance != juce::Point<float>())); }

    void doubleClick()
    {
        press();
        release();
        press (2);
        handle.mouseDoubleClick (at (downAt, 2));
        release();
    }

    void turnWheel (float deltaY)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = deltaY;
        handle.mouseWheelMove (at (centre()), wheel);
    }
};

/**
    A processor with its editor open. The user's home (and with it the application-data folder,
    ~/.config on Linux) is pointed at a fresh temporary folder, so the language file starts absent.
*/
struct EditorFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::TemporaryFile home;
    juce::String savedHome = juce::String::fromUTF8 (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "");
    OstrellVelmoProcessor processor;
    std::unique_ptr<OstrellVelmoEditor> editor;

    EditorFixture()
    {
        home.getFile().createDirectory();
        ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
    }

    ~EditorFixture() override
    {
        editor.reset();
        ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        home.getFile().deleteRecursively();
    }

    juce::File appDataFolder() const { return home.getFile().getChildFile (".config"); }
    juce::File settingsFile() const { return appDataFolder().getChildFile ("ostrellabs").getChildFile ("suite-settings.txt"); }

    OstrellVelmoEditor& openEditor()
    {
        editor = std::make_unique<OstrellVelmoEditor> (processor);
        return *editor;
    }

    EditorWidgets widgets() { return EditorWidgets (*editor); }

    /** One refresh of the open window, as its 33 ms timer does it. */
    void tick() { static_cast<juce::Timer&> (*editor).timerCallback(); }
};
