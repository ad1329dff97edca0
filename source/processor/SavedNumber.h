#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <optional>

/** A value as a state or a preset file writes it: a plain finite number ("50", "-6.5", "1e3"),
    or nothing for any other text ("abc", "", "0x10", "nan", "inf", "1e999"). */
inline std::optional<float> savedNumber (const juce::String& saved)
{
    const auto text = saved.trim();
    if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
        return std::nullopt;
    const auto value = text.getFloatValue();
    return std::isfinite (value) ? std::optional<float> (value) : std::nullopt;
}
