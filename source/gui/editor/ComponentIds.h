#pragma once

/**
    The component IDs of the window's widgets, by which tools and tests find them whatever their
    text or place. A control bound to a parameter (a knob's slider, DELTA, the trim fader, BYPASS,
    the channel mode's box, KEY, LIVE) is known by its parameter's ID, a caption (a knob's, the
    channel mode's) by that ID with captionSuffix. The depth
    curve's handles, children of the spectrum view, by the IDs in curveNodeBindings (CurveNodes.h).
*/
namespace componentIds
{
inline constexpr const char* spectrum = "spectrum";
inline constexpr const char* latency = "latency";
inline constexpr const char* ladderMeter = "ladderMeter";
inline constexpr const char* vuArc = "vuArc";
inline constexpr const char* language = "language";
inline constexpr const char* trimCaption = "trim.caption";
inline constexpr const char* captionSuffix = ".caption";
inline constexpr const char* undo = "undo";
inline constexpr const char* redo = "redo";
inline constexpr const char* setSwitch = "setSwitch";
inline constexpr const char* copySet = "copySet";
inline constexpr const char* previousPreset = "previousPreset";
inline constexpr const char* presetMenu = "presetMenu";
inline constexpr const char* nextPreset = "nextPreset";
} // namespace componentIds
