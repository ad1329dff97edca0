#pragma once

#include "settings/ChannelMode.h"
#include "settings/ParameterTable.h"

#include <array>
#include <cmath>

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
#define VELMO_CHOICE_RANGE(field, id, name, choices, ...) \
    inline constexpr int field##Count = parameter_table_detail::countChoices (choices);
VELMO_PARAMETERS (VELMO_FLOAT_RANGE, VELMO_SWITCH_RANGE, VELMO_CHOICE_RANGE)
#undef VELMO_FLOAT_RANGE
#undef VELMO_SWITCH_RANGE
#undef VELMO_CHOICE_RANGE
} // namespace settingRanges

/** One snapshot of the user's settings, in the parameters' own units (percent, ms, Hz, dB): a
    float per continuous parameter, a bool per switch, the index of a choice, in the table's order. */
struct SuppressorSettings
{
#define VELMO_FLOAT_FIELD(field, ...) float field = settingRanges::field.byDefault;
#define VELMO_SWITCH_FIELD(field, ...) bool field = false;
#define VELMO_CHOICE_FIELD(field, ...) int field = 0;
    VELMO_PARAMETERS (VELMO_FLOAT_FIELD, VELMO_SWITCH_FIELD, VELMO_CHOICE_FIELD)
#undef VELMO_FLOAT_FIELD
#undef VELMO_SWITCH_FIELD
#undef VELMO_CHOICE_FIELD

    ChannelMode channelMode() const noexcept { return static_cast<ChannelMode> (channels); }
};

/** A choice's raw value as its nearest index, at least 0 and at most a million; -1, which no
    choice has, for a value that is not a number. */
constexpr int choiceIndexOf (float rawValue) noexcept
{
    if (rawValue != rawValue)
        return -1;
    if (rawValue <= 0.0f)
        return 0;
    if (rawValue >= 1.0e6f)
        return 1000000;
    const auto whole = static_cast<int> (rawValue); // rounded towards zero, and the value is positive
    return rawValue - static_cast<float> (whole) < 0.5f ? whole : whole + 1;
}

/**
    A snapshot from the parameters' raw values, read in table order by rawValue (index): floats
    as they are, switches on above 0.5, choices rounded to their index.
*/
template <typename RawValue>
constexpr SuppressorSettings settingsFromRawValues (RawValue&& rawValue) noexcept
{
    SuppressorSettings s;
    std::size_t index = 0;
#define VELMO_FLOAT_READ(field, ...) s.field = rawValue (index++);
#define VELMO_SWITCH_READ(field, ...) s.field = rawValue (index++) > 0.5f;
#define VELMO_CHOICE_READ(field, ...) s.field = choiceIndexOf (rawValue (index++));
    VELMO_PARAMETERS (VELMO_FLOAT_READ, VELMO_SWITCH_READ, VELMO_CHOICE_READ)
#undef VELMO_FLOAT_READ
#undef VELMO_SWITCH_READ
#undef VELMO_CHOICE_READ
    return s;
}

/** The parameters' raw values that give a snapshot, in table order (switches as 0 or 1, choices as their index). */
inline std::array<float, numParameters> rawValuesOf (const SuppressorSettings& s) noexcept
{
    std::array<float, numParameters> values {};
    std::size_t index = 0;
#define VELMO_FLOAT_VALUE(field, ...) values[index++] = s.field;
#define VELMO_SWITCH_VALUE(field, ...) values[index++] = s.field ? 1.0f : 0.0f;
#define VELMO_CHOICE_VALUE(field, ...) values[index++] = static_cast<float> (s.field);
    VELMO_PARAMETERS (VELMO_FLOAT_VALUE, VELMO_SWITCH_VALUE, VELMO_CHOICE_VALUE)
#undef VELMO_FLOAT_VALUE
#undef VELMO_SWITCH_VALUE
#undef VELMO_CHOICE_VALUE
    return values;
}

/**
    What the engine may safely use of a proposed snapshot: every finite value clamped into its
    range, and every NaN or infinity replaced by that field's value in lastGood; a choice
    beyond its list takes its last, and one that was not a number keeps lastGood's. Hosts, files
    and automation can send anything; one NaN in the engine's state would silence it for good.
*/
SuppressorSettings sanitised (const SuppressorSettings& proposed, const SuppressorSettings& lastGood) noexcept;

/** Every field equal (a NaN equals nothing, so a snapshot holding one never counts as seen). */
inline bool sameValues (const SuppressorSettings& a, const SuppressorSettings& b) noexcept
{
#define VELMO_SAME(field, ...) &&a.field == b.field
    return true VELMO_PARAMETERS (VELMO_SAME, VELMO_SAME, VELMO_SAME);
#undef VELMO_SAME
}
