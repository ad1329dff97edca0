/*
 * Builds a usable settings snapshot by expanding the parameter table into one repair statement per
 * float and choice field.
 */
#include "settings/SuppressorSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
float sanitisedValue (float proposed, float lastGood, const SettingRange& range) noexcept
{
    // Must precede the clamp, which would let a NaN through; lastGood returns unclamped, so it
    // must already be in range.
    if (! std::isfinite (proposed))
        return lastGood;
    return std::clamp (proposed, range.minimum, range.maximum);
}
} // namespace

SuppressorSettings sanitised (const SuppressorSettings& proposed, const SuppressorSettings& lastGood) noexcept
{
    SuppressorSettings s = proposed;
#define VELMO_FLOAT_SANITISE(field, ...) s.field = sanitisedValue (proposed.field, lastGood.field, settingRanges::field);
// Switches need no repair and keep the value copied into s.
#define VELMO_SWITCH_SANITISE(...)
// With three choices, 7 becomes 2 and -1 takes lastGood's index.
#define VELMO_CHOICE_SANITISE(field, ...) \
    s.field = proposed.field < 0 ? lastGood.field : std::min (proposed.field, settingRanges::field##Count - 1);
    VELMO_PARAMETERS (VELMO_FLOAT_SANITISE, VELMO_SWITCH_SANITISE, VELMO_CHOICE_SANITISE)
#undef VELMO_FLOAT_SANITISE
#undef VELMO_SWITCH_SANITISE
#undef VELMO_CHOICE_SANITISE
    return s;
}
