#pragma once

#include "settings/ParameterTable.h"
#include "editor/TooltipTexts.h"

#include <cstddef>
#include <iterator>

/** How far a knob's rotary may grow: the first controls of the row get the room to stand out. */
enum class KnobSize
{
    large,
    small
};

/** What each knob turns, left to right, with its caption, its tips and its size (the unit comes
    with the parameter). The window has one knob per row, and lays them out in this order. */
struct KnobBinding
{
    std::size_t parameter; // its row in the parameter table
    const char* caption;
    TooltipText tooltip;
    KnobSize size;
};

inline constexpr KnobBinding knobBindings[] = {
    { parameterIndex::depth, "DEPTH", tooltipTexts::depth, KnobSize::large },
    { parameterIndex::sharpness, "SHARPNESS", tooltipTexts::sharpness, KnobSize::large },
    { parameterIndex::sensitivity, "SENSITIVITY", tooltipTexts::sensitivity, KnobSize::large },
    { parameterIndex::attack, "ATTACK", tooltipTexts::attack, KnobSize::small },
    { parameterIndex::release, "RELEASE", tooltipTexts::release, KnobSize::small },
    { parameterIndex::lowFocus, "LOW FOCUS", tooltipTexts::lowFocus, KnobSize::small },
    { parameterIndex::highFocus, "HIGH FOCUS", tooltipTexts::highFocus, KnobSize::small },
    { parameterIndex::link, "LINK", tooltipTexts::link, KnobSize::small },
    { parameterIndex::mix, "MIX", tooltipTexts::mix, KnobSize::small },
};

inline constexpr std::size_t numKnobs = std::size (knobBindings);
