#include "OstrellVelmoProcessor.h"

#include <cmath>

namespace
{
using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

/** Appends one float parameter; a centre above 0 skews the range so it sits at half travel. */
void addFloatParameter (ParameterList& list, const juce::String& id, const juce::String& name, const SettingRange& setting,
                        const juce::String& label, float interval, float centre)
{
    juce::NormalisableRange<float> range (setting.minimum, setting.maximum, interval, 1.0f, false);
    if (centre > 0.0f)
        range.skew = std::log (0.5f) / std::log ((centre - setting.minimum) / (setting.maximum - setting.minimum));
    list.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, setting.byDefault,
                                                                 juce::AudioParameterFloatAttributes().withLabel (label)));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout OstrellVelmoProcessor::createParameterLayout()
{
    ParameterList list;
    for (const auto& parameter : parameterTable)
    {
        if (parameter.isSwitch)
            list.push_back (std::make_unique<juce::AudioParameterBool> (
                juce::ParameterID { parameter.id, 1 }, parameter.name, false,
                juce::AudioParameterBoolAttributes().withAutomatable (parameter.automatable)));
        else if (parameter.isChoice())
            list.push_back (std::make_unique<juce::AudioParameterChoice> (
                juce::ParameterID { parameter.id, 1 }, parameter.name,
                juce::StringArray::fromTokens (parameter.choices, "|", {}), 0));
        else
            addFloatParameter (list, parameter.id, parameter.name, { parameter.minimum, parameter.maximum, parameter.byDefault },
                               parameter.unit, parameter.step, parameter.centre);
    }
    return { list.begin(), list.end() };
}

SuppressorSettings OstrellVelmoProcessor::readSettings() const noexcept
{
    return settingsFromRawValues ([this] (size_t index) { return rawValues[index]->load (std::memory_order_relaxed); });
}
