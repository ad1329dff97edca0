#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "WindowEdits.h"

/**
    Binds a control to a parameter by ID like the framework's attachments do, with one
    difference: the control follows the parameter by looking at it on the window's refresh tick
    (refresh()), not by listening to it. A parameter listener runs on whatever thread changes
    the value, which during host automation is the audio thread, and the framework's attachment
    then posts a message from there: a lock, maybe an allocation, a system call. Looked at from
    the message thread, the parameter's value is one atomic read.
*/
class PolledParameterAttachment
{
public:
    /** setControl shows a value (in the parameter's own units) without sending it back. */
    PolledParameterAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                               std::function<void (float)> setControl);

    /** Shows the parameter's value in the control if it changed since the last look. */
    void refresh();
    /** True while refresh() is showing a value: the control's own callbacks then send nothing back. */
    bool isShowing() const { return showing; }

    void beginGesture();
    void setValueAsPartOfGesture (float value);
    void setValueAsCompleteGesture (float value);
    void endGesture();

    /** Each gesture becomes a step of this history (the window's controls; not the host's). */
    void recordGesturesIn (WindowEdits& history) { edits = &history; }

    juce::RangedAudioParameter& parameter;

private:
    WindowEdits* edits = nullptr;
    std::function<void (float)> setControl;
    float shownValue = -1.0f; // normalised; -1 until first shown
    bool showing = false;
};

/** A slider bound to a parameter, with the parameter's range, texts and default. */
class PolledSliderAttachment final : private juce::Slider::Listener
{
public:
    PolledSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Slider& slider);
    ~PolledSliderAttachment() override;

    void refresh() { attachment.refresh(); }
    void recordGesturesIn (WindowEdits& history) { attachment.recordGesturesIn (history); }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override { attachment.beginGesture(); }
    void sliderDragEnded (juce::Slider*) override { attachment.endGesture(); }

    juce::Slider& slider;
    PolledParameterAttachment attachment;
};

/** A toggle button bound to an on/off parameter. */
class PolledButtonAttachment final : private juce::Button::Listener
{
public:
    PolledButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Button& button);
    ~PolledButtonAttachment() override;

    void refresh() { attachment.refresh(); }
    void recordGesturesIn (WindowEdits& history) { attachment.recordGesturesIn (history); }

private:
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    PolledParameterAttachment attachment;
};

/** A combo box bound to a choice parameter: item i (ID i + 1) is the parameter's choice i. Each
    choice made is one gesture. */
class PolledComboBoxAttachment final : private juce::ComboBox::Listener
{
public:
    PolledComboBoxAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::ComboBox& box);
    ~PolledComboBoxAttachment() override;

    void refresh() { attachment.refresh(); }
    void recordGesturesIn (WindowEdits& history) { attachment.recordGesturesIn (history); }

private:
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& box;
    PolledParameterAttachment attachment;
};
