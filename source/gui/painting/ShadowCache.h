#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    Drop shadows for shapes drawn over and over (a knob's body on every turn): each shape's blur
    is made once, then copied. It gives the framework's DropShadow pixels, which blur the shape
    afresh on every paint.
*/
class ShadowCache
{
public:
    void drawForPath (juce::Graphics&, const juce::DropShadow&, const juce::Path&);

private:
    struct Blurred
    {
        juce::Path shapeInMask; // the shape as placed in the mask, which identifies the blur
        int radius = 0;
        juce::Image mask;
    };

    // A window's shapes come in a handful of sizes and pixel offsets; a moving fader thumb adds
    // more, so the oldest are dropped beyond this.
    static constexpr size_t capacity = 16;
    std::vector<Blurred> blurs;
};
