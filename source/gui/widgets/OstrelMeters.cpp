/*
 * Two level meters that share one pattern: showLevel turns the new level into what would be
 * visible, asks for a repaint only if that differs, and then stores the level for paint to read.
 * The ladder redraws all its segments each time. The needle meter keeps its face and scale in a
 * cached layer and draws just the needle and caption on top, so the layer has to be invalidated
 * whenever its size or surroundings change.
 */
#include "widgets/OstrelMeters.h"

#include "widgets/OstrelLookAndFeel.h"

#include <cmath>

OstrelLadderMeter::OstrelLadderMeter()
{
    setOpaque (true); // black from edge to edge
}
OstrelLadderMeter::~OstrelLadderMeter() = default;

// Levels outside -48 to 0 dB are clamped. -24 dB gives 0.5 and so 8 segments; -46.5 dB gives
// exactly 0.5 of a segment, which rounds to 0, while -43.5 dB gives 1.5, which rounds to 2.
int OstrelLadderMeter::litSegments (float levelDb)
{
    const auto proportion = juce::jlimit (0.0f, 1.0f, (levelDb + 48.0f) / 48.0f);
    return static_cast<int> (std::nearbyint (16.0f * proportion)); // ties to even
}

void OstrelLadderMeter::showLevel (float levelDb)
{
    // The comparison needs the old level, so the new one is stored afterwards. repaint only marks
    // the area, and paint runs later with the stored level.
    if (litSegments (levelDb) != litSegments (meterLevelDb))
        repaint();
    meterLevelDb = levelDb;
}

void OstrelLadderMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.fillAll (juce::Colours::black);

    const auto lit = litSegments (meterLevelDb);
    // 16 segments with 15 gaps of 1 pixel. A height of 175 gives segments of 10 that fill it
    // exactly; at 180 the 5 spare pixels stay black at the top. Below 31 pixels the segments stay
    // 1 high and the upper ones fall outside.
    const auto segment = juce::jmax (1, (bounds.getHeight() - 15) / 16);
    for (int i = 0; i < 16; ++i)
    {
        // Counted from the bottom, the accent reaches -15 dB, the warning colour -6 dB and the
        // alert colour 0 dB.
        const auto colour = i <= 10 ? OstrelLookAndFeel::accent : i <= 13 ? partColours::meterWarning
                                                                          : alertColour;
        g.setColour (i < lit ? colour : dimColour.withAlpha (0.15f));
        g.fillRect (bounds.getX(), bounds.getY() + bounds.getHeight() + 1 - (i + 1) * (segment + 1), bounds.getWidth(), segment);
    }
}

OstrelVuArc::OstrelVuArc()
{
    setOpaque (true);
}
OstrelVuArc::~OstrelVuArc() = default;

void OstrelVuArc::resized()
{
    faceAndScale.invalidate();
}

// The cached picture includes the parent's panel behind the rounded corners, so a move makes it
// stale even at the same size.
void OstrelVuArc::moved()
{
    faceAndScale.invalidate();
}

void OstrelVuArc::parentSizeChanged()
{
    faceAndScale.invalidate();
}

// The 39 dB range is spread evenly over half a turn: -36 dB gives -pi/2, +3 dB gives pi/2 and 0 dB
// about 76 degrees. Levels beyond either end rest on it.
float OstrelVuArc::needleAngle (float levelDb)
{
    const auto t = juce::jlimit (0.0f, 1.0f, (levelDb + 36.0f) / 39.0f);
    return t * juce::MathConstants<float>::pi - juce::MathConstants<float>::halfPi;
}

void OstrelVuArc::showLevel (float levelDb)
{
    if (needleAngle (levelDb) != needleAngle (meterLevelDb))
        repaint();
    meterLevelDb = levelDb;
}

// Finds the largest half circle that fits, with its pivot 15 percent of the inner height above the
// bottom margin. For 116 by 72 the inner height is 60, of which 51 is used, and half the inner
// width is 50: centre (58, 57), radius 50.
OstrelVuArc::Scale OstrelVuArc::scale() const
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto a = juce::jmax (0.0f, h - 12.0f);
    const auto aUsed = a - juce::jmin (a, 0.15f * a);
    const auto b = juce::jmax (0.0f, w - 16.0f) / 2.0f;
    return { 8.0f + b, 6.0f + aUsed, juce::jmin (aUsed, b) };
}

void OstrelVuArc::paintFaceAndScale (juce::Graphics& g) const
{
    // The component is opaque, so the corners outside the rounded face must be painted too.
    paintParentBehind (*this, g);

    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    constexpr auto pi = juce::MathConstants<float>::pi;
    g.setColour (partColours::vuFace);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 6.0f, 1.0f);

    const auto s = scale();
    const auto strokeArc = [&] (float from, float to, juce::Colour colour) {
        juce::Path arc;
        arc.addCentredArc (s.cx, s.cy, s.radius, s.radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    strokeArc (-pi / 2.0f, pi / 2.0f, partColours::vuTrack);
    strokeArc (-pi / 2.0f, pi / 5.0f, OstrelLookAndFeel::accent);
    // The alert part starts at pi/5, about -8.7 dB on needleAngle's scale. It is stroked last, so
    // its rounded end lies over the accent's.
    strokeArc (pi / 5.0f, pi / 2.0f, alertColour);
}

void OstrelVuArc::paint (juce::Graphics& g)
{
    faceAndScale.draw (g, getWidth(), getHeight(), [this] (juce::Graphics& layer) { paintFaceAndScale (layer); });

    const auto s = scale();
    const auto angle = needleAngle (meterLevelDb);
    const auto length = 0.92f * s.radius;
    g.setColour (textColour);
    g.drawLine (s.cx, s.cy, s.cx + length * std::sin (angle), s.cy - length * std::cos (angle), 2.0f);
    g.fillEllipse (s.cx - 2.0f, s.cy - 2.0f, 4.0f, 4.0f);

    // The caption goes over the needle's pivot.
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (dimColour);
    g.setFont (juce::Font (11.0f).withExtraKerningFactor (0.1f));
    const auto labelHeight = juce::jmin (h, 14.0f);
    g.drawText ("VU", juce::Rectangle<float> (0.0f, h - labelHeight, w, labelHeight), juce::Justification::centred, true);
}
