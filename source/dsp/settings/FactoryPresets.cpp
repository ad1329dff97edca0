#include "settings/FactoryPresets.h"

#include <initializer_list>
#include <iterator>

namespace
{
constexpr bool sameText (const char* a, const char* b)
{
    for (; *a != 0 && *a == *b; ++a, ++b)
    {
    }
    return *a == *b;
}

/** The parameter's place in the table, or numParameters for no parameter of ours. */
constexpr std::size_t indexOf (const char* id)
{
    for (std::size_t i = 0; i < numParameters; ++i)
        if (id != nullptr && sameText (id, parameterTable[i].id))
            return i;
    return numParameters;
}

// Called only for a preset that names an unknown parameter or one twice, or leaves out one of
// the rows every preset must name. It is no constant expression, so such a preset does not compile.
void presetMustNameEachParameterOnce() {}

// The rows every preset names: the controls that make its sound. The rows after them are
// features a preset may leave out, where they stay at their defaults, at which each is neutral.
constexpr std::size_t rowsEveryPresetNames = parameterIndex::shapeLowFreq;

constexpr FactoryPreset preset (const char* name, const char* use, std::initializer_list<PresetValue> written)
{
    std::array<bool, numParameters> named {};
    std::array<float, numParameters> raw {};
    PresetValues values {};
    std::size_t count = 0;
    for (const auto& v : written)
    {
        const auto i = indexOf (v.id);
        if (i == numParameters || named[i])
            presetMustNameEachParameterOnce();
        named[i] = true;
        raw[i] = v.value;
        values[count++] = v;
    }
    for (std::size_t i = 0; i < numParameters; ++i)
    {
        if (named[i])
            continue;
        if (i < rowsEveryPresetNames)
            presetMustNameEachParameterOnce();
        raw[i] = parameterTable[i].byDefault;
        values[count++] = { parameterTable[i].id, raw[i] };
    }
    return { name, use, values, settingsFromRawValues ([&raw] (std::size_t i) { return raw[i]; }) };
}

constexpr float off = 0.0f;

// Each value against its parameter: a new parameter, or a reordered table, cannot shift one into
// another's place. Built when compiled, so a preset that names a parameter wrongly is an error.
// Each names the controls that make its sound, then any later feature it sets.
constexpr FactoryPreset presetTable[] = {
    preset ("Gentle", "a light touch for any track: only clear rings and whistles",
            { { "depth", 35.0f }, { "sharpness", 50.0f }, { "sensitivity", 40.0f }, { "attack", 10.0f }, { "release", 150.0f },
              { "lowFocus", 80.0f }, { "highFocus", 16000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off } }),
    preset ("Lead Vocal", "a sung lead: narrow resonances of the voice and the room, above the chest",
            { { "depth", 50.0f }, { "sharpness", 60.0f }, { "sensitivity", 50.0f }, { "attack", 5.0f }, { "release", 120.0f },
              { "lowFocus", 150.0f }, { "highFocus", 12000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off } }),
    preset ("Harsh Vocal", "a harsh or sibilant voice, dialogue included: fast, firm cuts from 2 kHz up",
            { { "depth", 70.0f }, { "sharpness", 55.0f }, { "sensitivity", 60.0f }, { "attack", 2.0f }, { "release", 80.0f },
              { "lowFocus", 2000.0f }, { "highFocus", 12000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off } }),
    preset ("Acoustic Guitar", "steel strings and body: rings of the top and the pickup, slow to let go",
            { { "depth", 45.0f }, { "sharpness", 65.0f }, { "sensitivity", 50.0f }, { "attack", 8.0f }, { "release", 200.0f },
              { "lowFocus", 120.0f }, { "highFocus", 10000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off } }),
    preset ("Electric Bite", "a distorted guitar's fizz and the cabinet's peaks in the upper mids",
            { { "depth", 55.0f }, { "sharpness", 55.0f }, { "sensitivity", 55.0f }, { "attack", 5.0f }, { "release", 150.0f },
              { "lowFocus", 1000.0f }, { "highFocus", 6000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off } }),
    preset ("Cymbals", "cymbals and overheads: ringing partials from 2 kHz to the top",
            { { "depth", 50.0f }, { "sharpness", 60.0f }, { "sensitivity", 55.0f }, { "attack", 3.0f }, { "release", 250.0f },
              { "lowFocus", 2000.0f }, { "highFocus", 20000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off } }),
    preset ("Mix Bus", "a whole mix or a bus: little depth, only the sharpest peaks, slow",
            { { "depth", 20.0f }, { "sharpness", 70.0f }, { "sensitivity", 30.0f }, { "attack", 20.0f }, { "release", 400.0f },
              { "lowFocus", 60.0f }, { "highFocus", 16000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off } }),
    preset ("Low-Mid Rings", "drum rings, boxy and honky resonances between 80 Hz and 2 kHz, held a while",
            { { "depth", 60.0f }, { "sharpness", 50.0f }, { "sensitivity", 50.0f }, { "attack", 15.0f }, { "release", 300.0f },
              { "lowFocus", 80.0f }, { "highFocus", 2000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off } }),
    // The depth curve at work: hard where the trouble is, light or off where the material must stay.
    preset ("Vocal De-Harsh", "a voice harsh from 2 to 5 kHz: cut hard there and at the sibilance, the chest left alone",
            { { "depth", 55.0f }, { "sharpness", 55.0f }, { "sensitivity", 55.0f }, { "attack", 3.0f }, { "release", 100.0f },
              { "lowFocus", 100.0f }, { "highFocus", 14000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off },
              { "shapeLowFreq", 500.0f }, { "shapeLowAmount", -100.0f }, { "shape1Freq", 400.0f }, { "shape1Amount", 0.0f },
              { "shape1Width", 1.0f }, { "shape2Freq", 1200.0f }, { "shape2Amount", -40.0f }, { "shape2Width", 1.0f },
              { "shape3Freq", 3300.0f }, { "shape3Amount", 80.0f }, { "shape3Width", 1.6f }, { "shape4Freq", 7500.0f },
              { "shape4Amount", 40.0f }, { "shape4Width", 0.8f }, { "shapeHighFreq", 10000.0f }, { "shapeHighAmount", 0.0f } }),
    preset ("Cymbal Top", "cymbals or overheads: ringing partials above 8 kHz treated hard, the kit's body below left alone",
            { { "depth", 50.0f }, { "sharpness", 60.0f }, { "sensitivity", 55.0f }, { "attack", 2.0f }, { "release", 250.0f },
              { "lowFocus", 500.0f }, { "highFocus", 20000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off },
              { "shapeLowFreq", 2000.0f }, { "shapeLowAmount", -100.0f }, { "shape1Freq", 400.0f }, { "shape1Amount", 0.0f },
              { "shape1Width", 1.0f }, { "shape2Freq", 1200.0f }, { "shape2Amount", 0.0f }, { "shape2Width", 1.0f },
              { "shape3Freq", 4000.0f }, { "shape3Amount", -50.0f }, { "shape3Width", 1.5f }, { "shape4Freq", 9000.0f },
              { "shape4Amount", 0.0f }, { "shape4Width", 1.0f }, { "shapeHighFreq", 8000.0f }, { "shapeHighAmount", 90.0f } }),
    // Live: no latency, for a singer who monitors through it or a voice on a live desk or a stream.
    preset ("Live Vocal", "a voice heard as it is sung or spoken (monitoring, a live desk, a stream): no latency",
            { { "depth", 50.0f }, { "sharpness", 60.0f }, { "sensitivity", 50.0f }, { "attack", 3.0f }, { "release", 120.0f },
              { "lowFocus", 150.0f }, { "highFocus", 12000.0f }, { "link", 100.0f }, { "mix", 100.0f }, { "trim", 0.0f },
              { "delta", off }, { "bypass", off }, { "live", 1.0f } }),
};
} // namespace

const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> presets (std::begin (presetTable), std::end (presetTable));
    return presets;
}

const FactoryPreset* findFactoryPreset (const std::string& name)
{
    const auto sameLetters = [] (const std::string& a, const char* b) {
        const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; };
        std::size_t i = 0;
        for (; i < a.size() && b[i] != 0; ++i)
            if (lower (a[i]) != lower (b[i]))
                return false;
        return i == a.size() && b[i] == 0;
    };
    for (const auto& preset : factoryPresets())
        if (sameLetters (name, preset.name))
            return &preset;
    return nullptr;
}

std::string factoryPresetNames()
{
    std::string names;
    for (const auto& preset : factoryPresets())
        names += (names.empty() ? "" : ", ") + std::string (preset.name);
    return names;
}
