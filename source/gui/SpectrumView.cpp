#include "SpectrumView.h"

#include "OstrelLookAndFeel.h"

#include <cmath>

SpectrumView::SpectrumView()
{
    setOpaque (true);
}

SpectrumView::~SpectrumView() = default;

void SpectrumView::setBands (const std::array<float, numBands>& levelsDb, const std::array<float, numBands>& reductionsDb)
{
    const auto follow = [] (float& shown, float target) {
        shown = target > shown ? target : shown + (target - shown) * 0.25f;
    };
    for (size_t i = 0; i < numBands; ++i)
    {
        follow (shownLevelDb[i], levelsDb[i]);
        follow (shownReductionDb[i], reductionsDb[i]);
    }
    hasData = true;
}

SpectrumView::Plot SpectrumView::getPlot() const
{
    const auto w = juce::jmax (0.0f, static_cast<float> (getWidth()) - 16.0f);
    const auto h = juce::jmax (0.0f, static_cast<float> (getHeight()) - 16.0f);
    const auto labelRoom = juce::jmin (w, 34.0f);
    const auto bandSpan = FrequencyAxis::full().proportionOf (FrequencyAxis::bandsAt (sampleRate).highHz);
    return { 8.0f + labelRoom, 8.0f, w - labelRoom, h - juce::jmin (h, 16.0f), bandSpan };
}

float SpectrumView::Plot::yForLevel (float levelDb) const
{
    return 8.0f + (-juce::jlimit (-100.0f, 0.0f, levelDb)) * height / 100.0f;
}

float SpectrumView::Plot::xForFrequency (float hz) const
{
    return left + FrequencyAxis::full().clampedProportionOf (hz) * width;
}

float SpectrumView::Plot::bandWidth() const
{
    return width * bandSpan / static_cast<float> (numBands);
}

float SpectrumView::Plot::xForBand (int band) const
{
    return left + (static_cast<float> (band) + 0.5f) * width * bandSpan / static_cast<float> (numBands);
}

float SpectrumView::Plot::xForBandEdge (int edge) const
{
    return left + static_cast<float> (edge) * bandWidth();
}

bool SpectrumView::Picture::operator== (const Picture& other) const
{
    return levelDb == other.levelDb && outputDb == other.outputDb && barDb == other.barDb
        && lowFocusHz == other.lowFocusHz && highFocusHz == other.highFocusHz && bandSpan == other.bandSpan
        && hasData == other.hasData;
}

SpectrumView::Picture SpectrumView::picture() const
{
    Picture p;
    p.lowFocusHz = lowFocusHz;
    p.highFocusHz = highFocusHz;
    p.bandSpan = getPlot().bandSpan;
    p.hasData = hasData;
    if (! hasData)
        return p;

    for (size_t i = 0; i < numBands; ++i)
    {
        p.levelDb[i] = juce::jlimit (-100.0f, 0.0f, shownLevelDb[i]);
        p.outputDb[i] = juce::jlimit (-100.0f, 0.0f, shownLevelDb[i] - shownReductionDb[i]);
        const auto reduction = juce::jlimit (0.0f, 24.0f, shownReductionDb[i]);
        p.barDb[i] = reduction < 0.2f ? 0.0f : reduction; // thinner than a fifth of a dB: no bar
    }
    return p;
}

void SpectrumView::repaintWhatChanged()
{
    const auto now = picture();
    if (lastPainted.has_value() && *lastPainted == now)
        return;
    if (! lastPainted.has_value() || lastPainted->hasData != now.hasData || lastPainted->lowFocusHz != now.lowFocusHz
        || lastPainted->highFocusHz != now.highFocusHz || lastPainted->bandSpan != now.bandSpan)
    {
        repaint();
        return;
    }

    // The bands are gathered into a few strips, so the window system copies a few rectangles, not one per band.
    constexpr int bandsPerStrip = 16;
    for (int first = 0; first < numBands; first += bandsPerStrip)
    {
        juce::Rectangle<float> strip;
        for (int band = first; band < first + bandsPerStrip; ++band)
        {
            const auto i = static_cast<size_t> (band);
            if (lastPainted->levelDb[i] != now.levelDb[i] || lastPainted->outputDb[i] != now.outputDb[i] || lastPainted->barDb[i] != now.barDb[i])
                strip = strip.isEmpty() ? areaAroundBand (*lastPainted, now, band) : strip.getUnion (areaAroundBand (*lastPainted, now, band));
        }
        if (! strip.isEmpty())
            repaint (strip.getSmallestIntegerContainer());
    }
}

/** Where a change of one band's values can change pixels: the two stretches of curve (and of the
    area under the input curve) that meet at the band, from the highest to the lowest point either
    picture gives them, widened by the stroke and its smoothing; and the band's bar at either height. */
juce::Rectangle<float> SpectrumView::areaAroundBand (const Picture& before, const Picture& after, int band) const
{
    const auto plot = getPlot();
    const auto left = band == 0 ? plot.left : plot.xForBand (band - 1);
    const auto right = band == numBands - 1 ? plot.xForBandEdge (numBands) : plot.xForBand (band + 1);

    auto top = plot.bottom(), bottom = plot.top;
    for (int neighbour = juce::jmax (0, band - 1); neighbour <= juce::jmin (numBands - 1, band + 1); ++neighbour)
        for (const auto* p : { &before, &after })
        {
            const auto i = static_cast<size_t> (neighbour);
            for (const auto levelDb : { p->levelDb[i], p->outputDb[i] })
            {
                top = juce::jmin (top, plot.yForLevel (levelDb));
                bottom = juce::jmax (bottom, plot.yForLevel (levelDb));
            }
        }
    if (band == 0 || band == numBands - 1)
        bottom = plot.bottom(); // the area under the curve closes down the plot's edge here

    constexpr auto strokeReach = 2.0f;
    auto area = juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom).expanded (strokeReach);

    const auto i = static_cast<size_t> (band);
    const auto tallestBar = plot.height * 0.3f * juce::jmax (before.barDb[i], after.barDb[i]) / 24.0f;
    if (tallestBar > 0.0f)
        area = area.getUnion (juce::Rectangle<float> (plot.xForBandEdge (band), 8.0f, plot.bandWidth() + 0.5f, tallestBar).expanded (1.0f));
    return area;
}

void SpectrumView::resized()
{
    staticLayers.invalidate();
}

void SpectrumView::moved()
{
    staticLayers.invalidate(); // the panel behind the corners is another part of the parent's picture
}

void SpectrumView::parentSizeChanged()
{
    staticLayers.invalidate();
}

void SpectrumView::paint (juce::Graphics& g)
{
    const auto plot = getPlot();
    const auto now = picture();

    if (now.lowFocusHz != staticLowFocusHz || now.highFocusHz != staticHighFocusHz)
    {
        staticLayers.invalidate();
        staticLowFocusHz = now.lowFocusHz;
        staticHighFocusHz = now.highFocusHz;
    }
    staticLayers.draw (g, getWidth(), getHeight(), [this, &plot] (juce::Graphics& layer) { paintStaticLayers (layer, plot); });

    paintLiveLayers (g, plot, now);
    lastPainted = now;
}

void SpectrumView::paintStaticLayers (juce::Graphics& g, const Plot& plot) const
{
    paintParentBehind (*this, g); // it shows in the rounded corners

    const auto labelAlphaColour = dimColour.withAlpha (0.18f);

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    g.setFont (juce::Font (10.0f));

    for (const int level : { 0, -20, -40, -60, -80 })
    {
        const auto y = plot.yForLevel (static_cast<float> (level));
        if (plot.width > 0.0f)
        {
            g.setColour (labelAlphaColour);
            g.fillRect (plot.left, static_cast<float> (static_cast<int> (y)), plot.width, 1.0f);
        }
        g.setColour (dimColour);
        g.drawText (juce::String (level), juce::Rectangle<float> (2.0f, y - 6.0f, 34.0f, 12.0f),
                    juce::Justification::centredRight, true);
    }

    for (const int hz : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        const auto x = plot.xForFrequency (static_cast<float> (hz));
        if (plot.height > 0.0f)
        {
            g.setColour (labelAlphaColour);
            g.fillRect (static_cast<float> (static_cast<int> (x)), 8.0f, 1.0f, plot.height);
        }
        g.setColour (dimColour);
        const auto label = hz < 1000 ? juce::String (hz) : juce::String (hz / 1000) + "k";
        g.drawText (label, juce::Rectangle<float> (x - 20.0f, plot.height + 10.0f, 40.0f, 12.0f),
                    juce::Justification::centred, true);
    }

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    const auto lowX = plot.xForFrequency (staticLowFocusHz), highX = plot.xForFrequency (staticHighFocusHz);
    g.fillRect (juce::Rectangle<float> (plot.left, 8.0f, lowX - plot.left, plot.height));
    g.fillRect (juce::Rectangle<float> (highX, 8.0f, plot.right() - highX, plot.height));
}

void SpectrumView::paintLiveLayers (juce::Graphics& g, const Plot& plot, const Picture& p) const
{
    if (! p.hasData)
        return;

    juce::Path inputArea;
    inputArea.startNewSubPath (plot.left, plot.bottom());
    for (int i = 0; i < numBands; ++i)
        inputArea.lineTo (plot.xForBand (i), plot.yForLevel (p.levelDb[static_cast<size_t> (i)]));
    inputArea.lineTo (plot.xForBandEdge (numBands), plot.bottom());
    inputArea.closeSubPath();
    g.setColour (dimColour.withAlpha (0.35f));
    g.fillPath (inputArea);

    juce::Path outputLine;
    for (int i = 0; i < numBands; ++i)
    {
        const juce::Point<float> point (plot.xForBand (i), plot.yForLevel (p.outputDb[static_cast<size_t> (i)]));
        if (i == 0)
            outputLine.startNewSubPath (point);
        else
            outputLine.lineTo (point);
    }
    g.setColour (OstrelLookAndFeel::accent);
    g.strokePath (outputLine, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    g.setColour (partColours::reductionBar.withAlpha (0.85f));
    for (int i = 0; i < numBands; ++i)
    {
        const auto reduction = p.barDb[static_cast<size_t> (i)];
        if (reduction == 0.0f)
            continue;
        g.fillRect (juce::Rectangle<float> (plot.xForBandEdge (i), 8.0f, plot.bandWidth() + 0.5f,
                                            plot.height * 0.3f * reduction / 24.0f));
    }

    g.setColour (dimColour);
    g.setFont (juce::Font (10.0f));
    g.drawText ("REDUCCION (hasta 24 dB)", juce::Rectangle<float> (plot.left + 6.0f, 0.3f * plot.height + 10.0f, 200.0f, 12.0f),
                juce::Justification::centredLeft, true);
}
