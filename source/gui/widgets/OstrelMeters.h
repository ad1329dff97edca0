#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "painting/CachedLayer.h"

/** A column of 16 segments, 3 dB each, from -48 dB (none lit) to 0 dB (all lit). */
class OstrelLadderMeter : public juce::Component
{
public:
    OstrelLadderMeter();
    ~OstrelLadderMeter() override;

    void paint (juce::Graphics&) override;

    /** Takes a new level, repainting only if it lights another number of segments. */
    void showLevel (float levelDb);

    /** Number of lit segments for a level; levels above 0 dB light no more. */
    static int litSegments (float levelDb);

    float meterLevelDb = -100.0f;
};

/** A needle on a half-circle scale from -36 dB (left) to +3 dB (right). Opaque: the face and
    the scale (with the parent's panel in the corners) are a cached picture under the needle. */
class OstrelVuArc : public juce::Component
{
public:
    OstrelVuArc();
    ~OstrelVuArc() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;

    /** Takes a new level, repainting only if the needle moves. */
    void showLevel (float levelDb);

    /** Needle angle in radians clockwise from 12 o'clock. */
    static float needleAngle (float levelDb);

    float meterLevelDb = -100.0f;

private:
    struct Scale
    {
        float cx, cy, radius;
    };
    Scale scale() const;
    void paintFaceAndScale (juce::Graphics&) const;

    CachedLayer faceAndScale;
};
