#pragma once

#include "ParameterTable.h"

#include <array>

/** The range of one numeric setting, in its own units, and its default. */
struct SettingRange
{
    float minimum;
    float maximum;
    float byDefault;
};

/** The ranges the parameters offer, by field (settingRanges::attackMs); the engine holds its
    settings inside them. */
namespace settingRanges
{
#define VELMO_FLOAT_RANGE(field, id, name, unit, minimum, maximum, byDefault, ...) \
    inline constexpr SettingRange field { minimum, maximum, byDefault };
#define VELMO_SWITCH_RANGE(...)
VELMO_PARAMETERS (VELMO_FLOAT_RANGE, VELMO_SWITCH_RANGE)
#undef VELMO_FLOAT_RANGE
#undef VELMO_SWITCH_RANGE
} // namespace settingRanges

/** One snapshot of the user's settings, in the parameters' own units (percent, ms, Hz, dB): a
    float per continuous parameter, a bool per switch, in the table's order. */
struct SuppressorSettings
{
#define VELMO_FLOAT_FIELD(field, ...) float field = settingRanges::field.byDefault;
#define VELMO_SWITCH_FIELD(field, ...) bool field = false;
    VELMO_PARAMETERS (VELMO_FLOAT_FIELD, VELMO_SWITCH_FIELD)
#undef VELMO_FLOAT_FIELD
#undef VELMO_SWITCH_FIELD
};

/**
    A snapshot from the parameters' raw values, read in table order by rawValue (index): floats
    as they are, switches on above 0.5.
*/
template <typename RawValue>
constexpr SuppressorSettings settingsFromRawValues (RawValue&& rawValue) noexcept
{
    SuppressorSettings s;
    std::size_t index = 0;
#define VELMO_FLOAT_READ(field, ...) s.field = rawValue (index++);
#define VELMO_SWITCH_READ(field, ...) s.field = rawValue (index++) > 0.5f;
    VELMO_PARAMETERS (VELMO_FLOAT_READ, VELMO_SWITCH_READ)
#undef VELMO_FLOAT_READ
#undef VELMO_SWITCH_READ
    return s;
}

/** The parameters' raw values that give a snapshot, in table order (switches as 0 or 1). */
inline std::array<float, numParameters> rawValuesOf (const SuppressorSettings& s) noexcept
{
    std::array<float, numParameters> values {};
    std::size_t index = 0;
#define VELMO_FLOAT_VALUE(field, ...) values[index++] = s.field;
#define VELMO_SWITCH_VALUE(field, ...) values[index++] = s.field ? 1.0f : 0.0f;
    VELMO_PARAMETERS (VELMO_FLOAT_VALUE, VELMO_SWITCH_VALUE)
#undef VELMO_FLOAT_VALUE
#undef VELMO_SWITCH_VALUE
    return values;
}

/**
    What the engine may safely use of a proposed snapshot: every finite value clamped into its
    range, and every NaN or infinity replaced by that field's value in lastGood. Hosts, files
    and automation can send anything; one NaN in the engine's state would silence it for good.
*/
SuppressorSettings sanitised (const SuppressorSettings& proposed, const SuppressorSettings& lastGood) noexcept;

/** Every field equal (a NaN equals nothing, so a snapshot holding one never counts as seen). */
inline bool sameValues (const SuppressorSettings& a, const SuppressorSettings& b) noexcept
{
#define VELMO_SAME(field, ...) &&a.field == b.field
    return true VELMO_PARAMETERS (VELMO_SAME, VELMO_SAME);
#undef VELMO_SAME
}
