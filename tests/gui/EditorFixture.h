#pragma once

#include "OstrelButtons.h"
#include "OstrelMeters.h"
#include "OstrellVelmoEditor.h"
#include "OstrellVelmoProcessor.h"
#include "SpectrumView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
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

/** The editor's widgets, found among its children the way a user sees them: by kind and place. */
struct EditorWidgets
{
    explicit EditorWidgets (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
        {
            if (auto* view = dynamic_cast<SpectrumView*> (child))
                spectrum = view;
            else if (auto* pill = dynamic_cast<OstrelPillButton*> (child))
                delta = pill;
            else if (auto* lang = dynamic_cast<OstrelLangSwitch*> (child))
                language = lang;
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                bypass = toggle;
            else if (auto* ladder = dynamic_cast<OstrelLadderMeter*> (child))
                ladderMeter = ladder;
            else if (auto* vu = dynamic_cast<OstrelVuArc*> (child))
                vuArc = vu;
            else if (auto* slider = dynamic_cast<juce::Slider*> (child))
            {
                if (slider->isRotary())
                    knobs.push_back (slider);
                else
                    trim = slider;
            }
            else if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                if (label->getText() == "[ TRIM ]")
                    trimLabel = label;
                else if (label->getJustificationType() == juce::Justification::centredRight)
                    latency = label;
                else
                    captions.push_back (label);
            }
        }
    }

    SpectrumView* spectrum = nullptr;
    OstrelPillButton* delta = nullptr;
    OstrelLangSwitch* language = nullptr;
    juce::ToggleButton* bypass = nullptr;
    OstrelLadderMeter* ladderMeter = nullptr;
    OstrelVuArc* vuArc = nullptr;
    juce::Slider* trim = nullptr;
    juce::Label* trimLabel = nullptr;
    juce::Label* latency = nullptr;
    std::vector<juce::Slider*> knobs;
    std::vector<juce::Label*> captions;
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
