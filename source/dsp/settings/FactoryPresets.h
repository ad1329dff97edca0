#pragma once

#include "settings/SuppressorSettings.h"

#include <array>
#include <string>
#include <vector>

/** One value of a preset, by its parameter's ID, in the parameter's own units (a switch: 0 or 1). */
struct PresetValue
{
    const char* id;
    float value;
};

/** A preset's values: every parameter named once, those it was written with first. */
using PresetValues = std::array<PresetValue, numParameters>;

/** A starting point for a kind of material: its name, when to use it, and every setting. */
struct FactoryPreset
{
    const char* name;
    const char* use;
    PresetValues values; // as written, by name
    SuppressorSettings settings; // the same values, as the engine reads them
};

/** The factory presets, in the order menus list them. */
const std::vector<FactoryPreset>& factoryPresets();

/** The preset of that name, whatever its case (ASCII letters), or nullptr. */
const FactoryPreset* findFactoryPreset (const std::string& name);

/** The presets' names, comma-separated, for messages. */
std::string factoryPresetNames();
