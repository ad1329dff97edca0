#include "OstrellVelmoProcessor.h"

#include "ParamIDs.h"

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
    addFloatParameter (list, ParamIDs::depth, "Depth", settingRanges::depth, "%", 1.0f, 0.0f);
    addFloatParameter (list, ParamIDs::sharpness, "Sharpness", settingRanges::sharpness, "%", 1.0f, 0.0f);
    addFloatParameter (list, ParamIDs::sensitivity, "Sensitivity", settingRanges::sensitivity, "%", 1.0f, 0.0f);
    addFloatParameter (list, ParamIDs::attack, "Attack", settingRanges::attackMs, "ms", 0.1f, 20.0f);
    addFloatParameter (list, ParamIDs::release, "Release", settingRanges::releaseMs, "ms", 1.0f, 250.0f);
    addFloatParameter (list, ParamIDs::lowFocus, "Low Focus", settingRanges::lowFocusHz, "Hz", 1.0f, 250.0f);
    addFloatParameter (list, ParamIDs::highFocus, "High Focus", settingRanges::highFocusHz, "Hz", 1.0f, 8000.0f);
    addFloatParameter (list, ParamIDs::link, "Stereo Link", settingRanges::link, "%", 1.0f, 0.0f);
    addFloatParameter (list, ParamIDs::mix, "Mix", settingRanges::mix, "%", 1.0f, 0.0f);
    addFloatParameter (list, ParamIDs::trim, "Trim", settingRanges::trimDb, "dB", 0.1f, 0.0f);
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::delta, 1 }, "Delta", false));
    list.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::bypass, 1 }, "Bypass", false));
    return { list.begin(), list.end() };
}

SuppressorSettings OstrellVelmoProcessor::readSettings() const noexcept
{
    const auto raw = [this] (RawValue which) { return rawValues[static_cast<size_t> (which)]->load (std::memory_order_relaxed); };

    SuppressorSettings s;
    s.depth = raw (RawValue::depth);
    s.sharpness = raw (RawValue::sharpness);
    s.sensitivity = raw (RawValue::sensitivity);
    s.attackMs = raw (RawValue::attack);
    s.releaseMs = raw (RawValue::release);
    s.lowFocusHz = raw (RawValue::lowFocus);
    s.highFocusHz = raw (RawValue::highFocus);
    s.link = raw (RawValue::link);
    s.mix = raw (RawValue::mix);
    s.trimDb = raw (RawValue::trim);
    s.delta = raw (RawValue::delta) > 0.5f;
    s.bypass = raw (RawValue::bypass) > 0.5f;
    return s;
}
