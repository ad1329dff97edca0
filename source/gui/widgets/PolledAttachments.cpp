/*
 * Keeps sliders, buttons and combo boxes in step with plug-in parameters.
 * PolledParameterAttachment does the work: refresh compares the parameter with the value last
 * shown and passes a change to the control, while the gesture methods carry a user's edit to the
 * host and, if one is set, to the edits object. The three control attachments wrap it and listen
 * to their control. Showing a value makes the control notify its listeners, so they check
 * isShowing and ignore changes that came from the parameter.
 */
#include "widgets/PolledAttachments.h"

// parameterId must name a parameter of the state, since the pointer is dereferenced at once. The
// parameter is not owned and has to outlive the attachment.
PolledParameterAttachment::PolledParameterAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                                      std::function<void (float)> setControlIn)
    : parameter (*state.getParameter (parameterId)), setControl (std::move (setControlIn))
{
}

void PolledParameterAttachment::refresh()
{
    const auto value = parameter.getValue();
    if (value == shownValue)
        return;
    shownValue = value;
    // The flag is up only during setControl, which is why the controls are set with synchronous
    // notifications: a later one would look like a user's edit and be written back.
    const juce::ScopedValueSetter<bool> showingIt (showing, true);
    setControl (parameter.convertFrom0to1 (value));
}

void PolledParameterAttachment::beginGesture()
{
    parameter.beginChangeGesture();
    // Begin and end must come in pairs for the host and for edits alike; edits may be null, and
    // then only the host is told.
    if (edits != nullptr)
        edits->beginGesture (static_cast<size_t> (parameter.getParameterIndex()));
}

// Takes a value in the parameter's own units and belongs between beginGesture and endGesture. An
// unchanged value is not sent to the host.
void PolledParameterAttachment::setValueAsPartOfGesture (float value)
{
    const auto normalised = parameter.convertTo0to1 (value);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
    // Read back from the parameter, which may have rounded what it was given; the next refresh
    // then finds nothing new.
    shownValue = parameter.getValue(); // the control shows it already
}

// For controls whose edit is a single step, such as a click or a choice from a list.
void PolledParameterAttachment::setValueAsCompleteGesture (float value)
{
    beginGesture();
    setValueAsPartOfGesture (value);
    endGesture();
}

void PolledParameterAttachment::endGesture()
{
    parameter.endChangeGesture();
    if (edits != nullptr)
        edits->endGesture (static_cast<size_t> (parameter.getParameterIndex()));
}

//==============================================================================
PolledSliderAttachment::PolledSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                                juce::Slider& s)
    : slider (s),
      attachment (state, parameterId, [this] (float value) {
          slider.setValue (value, juce::sendNotificationSync);
      })
{
    auto& param = attachment.parameter;
    // Both functions convert between the parameter's 0 to 1 scale and the slider's real units.
    // They hold a reference to the parameter and stay on the slider after this object is gone.
    slider.valueFromTextFunction = [&param] (const juce::String& text) { return (double) param.convertFrom0to1 (param.getValueForText (text)); };
    slider.textFromValueFunction = [&param] (double value) { return param.getText (param.convertTo0to1 ((float) value), 0); };
    slider.setDoubleClickReturnValue (true, param.convertFrom0to1 (param.getDefaultValue()));

    // The slider moves along the parameter's own curve (skew, interval) between its ends.
    const auto range = param.getNormalisableRange();
    // The range's functions are handed the ends at each call, so they work on a copy of the
    // parameter's range with those ends put in.
    const auto withEnds = [range] (double start, double end) {
        auto r = range;
        r.start = (float) start;
        r.end = (float) end;
        return r;
    };
    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [withEnds] (double start, double end, double proportion) { return (double) withEnds (start, end).convertFrom0to1 ((float) proportion); },
        [withEnds] (double start, double end, double value) { return (double) withEnds (start, end).convertTo0to1 ((float) value); },
        [withEnds] (double start, double end, double value) { return (double) withEnds (start, end).snapToLegalValue ((float) value); }
    };
    // The constructor taking functions leaves these three at their defaults, so they are copied
    // for code that reads them from the range.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // The range has to be set before this, or the slider would limit the value to its old ends.
    // valueChanged is called directly because setValue does nothing when the slider already holds
    // the value. The listener comes last, so none of this setup reaches it.
    attachment.refresh();
    slider.valueChanged();
    slider.addListener (this);
}

PolledSliderAttachment::~PolledSliderAttachment()
{
    // The slider must still exist here, so it has to outlive the attachment.
    slider.removeListener (this);
}

// Writes the value only; the gesture around it is not opened or closed here.
void PolledSliderAttachment::sliderValueChanged (juce::Slider*)
{
    if (! attachment.isShowing())
        attachment.setValueAsPartOfGesture ((float) slider.getValue());
}

//==============================================================================
PolledButtonAttachment::PolledButtonAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                                juce::Button& b)
    : button (b),
      attachment (state, parameterId, [this] (float value) {
          // A button has two states, so the value is split at the middle: 0.5 counts as on, 0.49
          // as off.
          button.setToggleState (value >= 0.5f, juce::sendNotificationSync);
      })
{
    attachment.refresh();
    button.addListener (this);
}

PolledButtonAttachment::~PolledButtonAttachment()
{
    button.removeListener (this);
}

void PolledButtonAttachment::buttonClicked (juce::Button*)
{
    if (! attachment.isShowing())
        attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

//==============================================================================
PolledComboBoxAttachment::PolledComboBoxAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                                                    juce::ComboBox& b)
    : box (b),
      attachment (state, parameterId, [this] (float index) {
          // The index arrives as a float and is rounded, not cut off: 1.9999 selects item 2.
          box.setSelectedItemIndex (juce::roundToInt (index), juce::sendNotificationSync);
      })
{
    // The box needs its items before this point. refresh records the value as shown even if no
    // item matches, and does not try again until the value changes.
    attachment.refresh();
    box.addListener (this);
}

PolledComboBoxAttachment::~PolledComboBoxAttachment()
{
    box.removeListener (this);
}

void PolledComboBoxAttachment::comboBoxChanged (juce::ComboBox*)
{
    const auto index = box.getSelectedItemIndex();
    // The index is -1 while no item is selected, which is no value for the parameter.
    if (! attachment.isShowing() && index >= 0)
        attachment.setValueAsCompleteGesture (static_cast<float> (index));
}
