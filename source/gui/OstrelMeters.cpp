#include "OstrelMeters.h"

#include "OstrelLookAndFeel.h"

#include <cmath>

OstrelLadderMeter::OstrelLadderMeter()
{
    setOpaque (true); // black from edge to edge
}
OstrelLadderMeter::~OstrelLadderMeter() = default;

int OstrelLadderMeter::litSegments (float levelDb)
{
    const auto proportion = juce::jlimit (0.0f, 1.0f, (levelDb + 48.0f) / 48.0f);
    return static_cast<int> (std::nearbyint (16.0f * proportion)); // ties to even
}

void OstrelLadderMeter::showLevel (float levelDb)
{
    if (litSegments (levelDb) != litSegments (meterLevelDb))
        repaint();
    meterLevelDb = levelDb;
}

void OstrelLadderMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    g.fillAll (juce::Colours::black);

    const auto lit = litSegments (meterLevelDb);
    const auto segment = juce::jmax (1, (bounds.getHeight() - 15) / 16);
    for (int i = 0; i < 16; ++i)
    {
        const auto colour = i <= 10 ? OstrelLookAndFeel::accent : i <= 13 ? juce::Colour (0xffffff00)
                                                                          : alertColour;
        g.setColour (i < lit ? colour : dimColour.withAlpha (0.15f));
        g.fillRect (bounds.getX(), bounds.getY() + bounds.getHeight() + 1 - (i + 1) * (segment + 1), bounds.getWidth(), segment);
    }
}

OstrelVuArc::OstrelVuArc() = default;
OstrelVuArc::~OstrelVuArc() = default;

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

void OstrelVuArc::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    constexpr auto pi = juce::MathConstants<float>::pi;

    g.setColour (juce::Colour (0xff030304));
    g.fillRoundedRectangle (x, y, w, h, 6.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 6.0f, 1.0f);

    const auto a = juce::jmax (0.0f, h - 12.0f);
    const auto aUsed = a - juce::jmin (a, 0.15f * a);
    const auto b = juce::jmax (0.0f, w - 16.0f) / 2.0f;
    const auto radius = juce::jmin (aUsed, b);
    const auto cx = x + 8.0f + b, cy = y + 6.0f + aUsed;

    const auto strokeArc = [&] (float from, float to, juce::Colour colour) {
        juce::Path arc;
        arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    strokeArc (-pi / 2.0f, pi / 2.0f, juce::Colour (0xff232635));
    strokeArc (-pi / 2.0f, pi / 5.0f, OstrelLookAndFeel::accent);
    strokeArc (pi / 5.0f, pi / 2.0f, alertColour);

    const auto angle = needleAngle (meterLevelDb);
    const auto length = 0.92f * radius;
    g.setColour (textColour);
    g.drawLine (cx, cy, cx + length * std::sin (angle), cy - length * std::cos (angle), 2.0f);
    g.fillEllipse (cx - 2.0f, cy - 2.0f, 4.0f, 4.0f);

    g.setColour (dimColour);
    g.setFont (juce::Font (11.0f).withExtraKerningFactor (0.1f));
    const auto labelHeight = juce::jmin (h, 14.0f);
    g.drawText ("VU", juce::Rectangle<float> (x, y + h - labelHeight, w, labelHeight), juce::Justification::centred, true);
}
