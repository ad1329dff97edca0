#pragma once

#include <juce_graphics/juce_graphics.h>

/** The fixed palette, read by every piece of the plug-in's own drawing (the window's and the
    renderer's plot); no drawing code spells a colour of its own. */
inline const juce::Colour backgroundColour { 0xff06070d };
inline const juce::Colour panelColour { 0xff0d0f18 };
inline const juce::Colour trackColour { 0xff11131a };
inline const juce::Colour dimColour { 0xff7a87a3 };
inline const juce::Colour textColour { 0xffc9d2e0 };
inline const juce::Colour alertColour { 0xffff5a36 };

/** The metal and the frame: each colour named by what it paints. Light and shadow are plain
    white and black at some alpha, where they fall. */
namespace partColours
{
inline const juce::Colour chassisTop { 0xff1c1f2b }; // the body's gradient, top
inline const juce::Colour chassisBottom { 0xff14161f }; // and from 60 % down; the renderer's plot behind its panels
inline const juce::Colour edge { 0xff2a2e3d }; // the outline of the chassis and of a plain panel
inline const juce::Colour railGroove { 0xff0a0b10 };
inline const juce::Colour railStripe { 0xff1c1f2b };
inline const juce::Colour screwLight { 0xff6a7186 }; // the screw heads' radial gradient: centre,
inline const juce::Colour screwMid { 0xff363b4a }; // 55 %,
inline const juce::Colour screwDark { 0xff0e0f14 }; // rim
inline const juce::Colour knobLight { 0xff454b60 }; // a knob's body, top left to bottom right
inline const juce::Colour knobDark { 0xff1a1c26 };
inline const juce::Colour faderThumbHigh { 0xffd7dce6 }; // the fader thumb's gradient stops under white, at 18 %,
inline const juce::Colour faderThumbLow { 0xff98a3ba }; // 46 %,
inline const juce::Colour faderThumbMid { 0xffb7c0d4 }; // 58 %,
inline const juce::Colour faderThumbBottom { 0xff5a6280 }; // and its bottom while the pointer is elsewhere
inline const juce::Colour meterWarning { 0xffffff00 }; // the ladder's segments 11 to 13, below the alert
inline const juce::Colour vuFace { 0xff030304 };
inline const juce::Colour vuTrack { 0xff232635 };
inline const juce::Colour reductionBar { 0xffe5533b }; // the spectrum's reduction, hanging from the top
inline const juce::Colour keyLine { 0xffa58cff }; // the key's spectrum, a faint line over the input's
} // namespace partColours

/** The three colours a product chooses for its accents. */
struct Theme
{
    juce::Colour accent, accentDark, accentMid;
};

/** Velmo's accents: aquamarine. */
inline const Theme velmoTheme { juce::Colour (0xff7fffd4), juce::Colour (0xff2bb59b), juce::Colour (0xff5ed6bc) };
