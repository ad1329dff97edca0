#pragma once

#include <string>
#include <utility>
#include <vector>

/** Turtle for LV2 presets: the lines of a bundle's presets.ttl and manifest.ttl. Every text goes
    through turtleString, so a name or a description with a quote, a backslash or a line break
    reads back as written. */
namespace preset_turtle
{
/** A quoted Turtle string: backslash, double quote and control characters escaped. */
std::string turtleString (const std::string& text);

/** The prefixes the lines below use. */
std::string prefixes();

/** A control input port's value in a preset: its symbol and the value. */
using PortValues = std::vector<std::pair<std::string, float>>;

/** A preset of the plug-in: its label, a comment, the values of its control ports (hosts that
    drive ports set them from it), and its state as the plug-in's one state property
    (stateProperty, a string). */
std::string presetDescription (const std::string& presetUri, const std::string& pluginUri, const std::string& label,
                               const std::string& comment, const PortValues& portValues, const std::string& stateProperty,
                               const std::string& stateText);

/** The manifest's entry naming a preset, described in presets.ttl. */
std::string manifestEntry (const std::string& presetUri, const std::string& pluginUri);
} // namespace preset_turtle
