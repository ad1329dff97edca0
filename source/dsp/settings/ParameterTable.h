#pragma once

/*
    The plug-in's parameters, one row each, in the order hosts list them. Everything that names a
    parameter is built from this table: the settings record the engine reads and its sanitiser,
    the host-facing layout and IDs, the settings snapshot, the renderer's options and help, and
    the tests' lists. A new parameter needs, besides its row:
      - the engine code that uses its field (source/dsp);
      - a value in every factory preset (source/dsp/settings/FactoryPresets.cpp; a preset that does not
        name every parameter does not compile);
      - in the window, a control: a knob is a row of knobBindings (source/gui/editor/KnobBindings.h),
        from which the editor sizes its knob row and the window tests find and check it, and its
        English and Spanish hover texts in source/gui/editor/TooltipTexts.h; a switch or a fader is laid
        out and bound by hand, as delta and trim are;
      - a new ID changes what hosts and saved states see: an ID is never renamed or reused.

      FLOAT  (field, id, name, unit, minimum, maximum, default, step, centre, help)
      SWITCH (field, id, name, automatable, help)
      CHOICE (field, id, name, choices, help)

    field   the SuppressorSettings member, in the parameter's own units
    id      the parameter's ID: hosts and saved states know the parameter by it, so it never changes
    name    what hosts show
    unit    the label hosts show beside the value
    step    the resolution the value snaps to, counted from the minimum
    centre  the value at half travel (the range is skewed to put it there); 0 for a linear range
    automatable  false for a setting hosts must not automate (one that changes the latency)
    choices the choices' names joined by '|', the first one the default; the field holds the index
    help    the renderer's one-line description of the option
*/
#define VELMO_PARAMETERS(FLOAT, SWITCH, CHOICE)                                                                                  \
    FLOAT (depth, depth, "Depth", "%", 0.0f, 100.0f, 50.0f, 1.0f, 0.0f, "how much of each peak is removed")              \
    FLOAT (sharpness, sharpness, "Sharpness", "%", 0.0f, 100.0f, 50.0f, 1.0f, 0.0f, "how narrow a peak must be")         \
    FLOAT (sensitivity, sensitivity, "Sensitivity", "%", 0.0f, 100.0f, 50.0f, 1.0f, 0.0f,                              \
           "how little a peak may stand out and still be treated")                                                       \
    FLOAT (attackMs, attack, "Attack", "ms", 1.0f, 200.0f, 10.0f, 0.1f, 20.0f, "how fast a reduction grows")             \
    FLOAT (releaseMs, release, "Release", "ms", 20.0f, 1500.0f, 150.0f, 1.0f, 250.0f, "how fast a reduction lets go")   \
    FLOAT (lowFocusHz, lowFocus, "Low Focus", "Hz", 20.0f, 2000.0f, 80.0f, 1.0f, 250.0f, "the effect fades out below")  \
    FLOAT (highFocusHz, highFocus, "High Focus", "Hz", 2000.0f, 20000.0f, 16000.0f, 1.0f, 8000.0f,                      \
           "the effect fades out above")                                                                                 \
    FLOAT (link, link, "Stereo Link", "%", 0.0f, 100.0f, 100.0f, 1.0f, 0.0f, "how far both channels share one reduction") \
    FLOAT (mix, mix, "Mix", "%", 0.0f, 100.0f, 100.0f, 1.0f, 0.0f, "dry/wet, the dry signal delayed to line up")         \
    FLOAT (trimDb, trim, "Trim", "dB", -24.0f, 12.0f, 0.0f, 0.1f, 0.0f, "output gain")                                  \
    SWITCH (delta, delta, "Delta", true, "play only what is being removed")                                                    \
    SWITCH (bypass, bypass, "Bypass", true, "glide to the delayed dry signal")                                                 \
    FLOAT (shapeLowFreq, shapeLowFreq, "Low Shelf Freq", "Hz", 20.0f, 2000.0f, 150.0f, 1.0f, 250.0f,                     \
           "the depth curve's low shelf sits here")                                                                      \
    FLOAT (shapeLowAmount, shapeLowAmount, "Low Shelf", "%", -100.0f, 100.0f, 0.0f, 1.0f, 0.0f,                          \
           "depth below the low shelf: -100 leaves it alone, +100 doubles it")                                           \
    FLOAT (shape1Freq, shape1Freq, "Band 1 Freq", "Hz", 20.0f, 20000.0f, 400.0f, 1.0f, 1000.0f,                          \
           "the depth curve's band 1 is centred here")                                                                   \
    FLOAT (shape1Amount, shape1Amount, "Band 1", "%", -100.0f, 100.0f, 0.0f, 1.0f, 0.0f,                                 \
           "depth around band 1: -100 leaves it alone, +100 doubles it")                                                 \
    FLOAT (shape1Width, shape1Width, "Band 1 Width", "oct", 0.1f, 4.0f, 1.0f, 0.01f, 1.0f,                               \
           "band 1's width at half height")                                                                              \
    FLOAT (shape2Freq, shape2Freq, "Band 2 Freq", "Hz", 20.0f, 20000.0f, 1200.0f, 1.0f, 1000.0f,                         \
           "the depth curve's band 2 is centred here")                                                                   \
    FLOAT (shape2Amount, shape2Amount, "Band 2", "%", -100.0f, 100.0f, 0.0f, 1.0f, 0.0f,                                 \
           "depth around band 2: -100 leaves it alone, +100 doubles it")                                                 \
    FLOAT (shape2Width, shape2Width, "Band 2 Width", "oct", 0.1f, 4.0f, 1.0f, 0.01f, 1.0f,                               \
           "band 2's width at half height")                                                                              \
    FLOAT (shape3Freq, shape3Freq, "Band 3 Freq", "Hz", 20.0f, 20000.0f, 3500.0f, 1.0f, 1000.0f,                         \
           "the depth curve's band 3 is centred here")                                                                   \
    FLOAT (shape3Amount, shape3Amount, "Band 3", "%", -100.0f, 100.0f, 0.0f, 1.0f, 0.0f,                                 \
           "depth around band 3: -100 leaves it alone, +100 doubles it")                                                 \
    FLOAT (shape3Width, shape3Width, "Band 3 Width", "oct", 0.1f, 4.0f, 1.0f, 0.01f, 1.0f,                               \
           "band 3's width at half height")                                                                              \
    FLOAT (shape4Freq, shape4Freq, "Band 4 Freq", "Hz", 20.0f, 20000.0f, 9000.0f, 1.0f, 1000.0f,                         \
           "the depth curve's band 4 is centred here")                                                                   \
    FLOAT (shape4Amount, shape4Amount, "Band 4", "%", -100.0f, 100.0f, 0.0f, 1.0f, 0.0f,                                 \
           "depth around band 4: -100 leaves it alone, +100 doubles it")                                                 \
    FLOAT (shape4Width, shape4Width, "Band 4 Width", "oct", 0.1f, 4.0f, 1.0f, 0.01f, 1.0f,                               \
           "band 4's width at half height")                                                                              \
    FLOAT (shapeHighFreq, shapeHighFreq, "High Shelf Freq", "Hz", 1000.0f, 20000.0f, 10000.0f, 1.0f, 5000.0f,            \
           "the depth curve's high shelf sits here")                                                                     \
    FLOAT (shapeHighAmount, shapeHighAmount, "High Shelf", "%", -100.0f, 100.0f, 0.0f, 1.0f, 0.0f,                       \
           "depth above the high shelf: -100 leaves it alone, +100 doubles it")                                           \
    CHOICE (channels, channels, "Channels", "Stereo|Mid/Side|Mid|Side|Left|Right",                                        \
            "which channels are treated: left and right, mid and side, or one of them alone")                             \
    SWITCH (sidechain, sidechain, "Sidechain", true, "detect from the key input instead of the signal itself")          \
    SWITCH (live, live, "Live", false, "no latency: the reduction follows the undelayed signal")

#include <cstddef>
#include <iterator>

namespace parameter_table_detail
{
/** How many names a '|'-joined list holds. */
constexpr int countChoices (const char* joined) noexcept
{
    int count = 1;
    for (; *joined != '\0'; ++joined)
        count += *joined == '|' ? 1 : 0;
    return count;
}
} // namespace parameter_table_detail

/** One row of the table, for code that walks every parameter. A switch runs from 0 to 1 in
    steps of 1, off by default; a choice from 0 to its last index in steps of 1, at the first
    choice by default. */
struct ParameterInfo
{
    const char* id;
    const char* name;
    const char* unit;
    float minimum, maximum, byDefault, step, centre;
    bool isSwitch;
    const char* help;
    const char* choices = nullptr; // a choice's names joined by '|'; null for the others
    bool automatable = true;

    constexpr bool isChoice() const noexcept { return choices != nullptr; }
    /** A switch or a choice: a whole number that names a state rather than measures a quantity. */
    constexpr bool isStepped() const noexcept { return isSwitch || isChoice(); }
};

#define VELMO_FLOAT_INFO(field, id, name, unit, minimum, maximum, byDefault, step, centre, help) \
    ParameterInfo { #id, name, unit, minimum, maximum, byDefault, step, centre, false, help },
#define VELMO_SWITCH_INFO(field, id, name, automatable, help) \
    ParameterInfo { #id, name, "", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, true, help, nullptr, automatable },
#define VELMO_CHOICE_INFO(field, id, name, choices, help)                                                                     \
    ParameterInfo { #id, name, "", 0.0f, static_cast<float> (parameter_table_detail::countChoices (choices) - 1), 0.0f, 1.0f, \
                    0.0f, false, help, choices, true },
inline constexpr ParameterInfo parameterTable[] = { VELMO_PARAMETERS (VELMO_FLOAT_INFO, VELMO_SWITCH_INFO, VELMO_CHOICE_INFO) };
#undef VELMO_FLOAT_INFO
#undef VELMO_SWITCH_INFO
#undef VELMO_CHOICE_INFO

inline constexpr std::size_t numParameters = std::size (parameterTable);

/** Each parameter's place in the table, by ID: parameterIndex::attack is 3. */
namespace parameterIndex
{
#define VELMO_ROW_INDEX(field, id, ...) id,
enum : std::size_t
{
    VELMO_PARAMETERS (VELMO_ROW_INDEX, VELMO_ROW_INDEX, VELMO_ROW_INDEX)
};
#undef VELMO_ROW_INDEX
} // namespace parameterIndex
