#include "SuppressorSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
float sanitisedValue (float proposed, float lastGood, const SettingRange& range) noexcept
{
    if (! std::isfinite (proposed))
        return lastGood;
    return std::clamp (proposed, range.minimum, range.maximum);
}
} // namespace

SuppressorSettings sanitised (const SuppressorSettings& proposed, const SuppressorSettings& lastGood) noexcept
{
    namespace r = settingRanges;
    SuppressorSettings s = proposed;
    s.depth = sanitisedValue (proposed.depth, lastGood.depth, r::depth);
    s.sharpness = sanitisedValue (proposed.sharpness, lastGood.sharpness, r::sharpness);
    s.sensitivity = sanitisedValue (proposed.sensitivity, lastGood.sensitivity, r::sensitivity);
    s.attackMs = sanitisedValue (proposed.attackMs, lastGood.attackMs, r::attackMs);
    s.releaseMs = sanitisedValue (proposed.releaseMs, lastGood.releaseMs, r::releaseMs);
    s.lowFocusHz = sanitisedValue (proposed.lowFocusHz, lastGood.lowFocusHz, r::lowFocusHz);
    s.highFocusHz = sanitisedValue (proposed.highFocusHz, lastGood.highFocusHz, r::highFocusHz);
    s.link = sanitisedValue (proposed.link, lastGood.link, r::link);
    s.mix = sanitisedValue (proposed.mix, lastGood.mix, r::mix);
    s.trimDb = sanitisedValue (proposed.trimDb, lastGood.trimDb, r::trimDb);
    return s;
}
