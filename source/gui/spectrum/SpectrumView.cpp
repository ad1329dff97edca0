#include "spectrum/SpectrumView.h"

#include "widgets/OstrelLookAndFeel.h"

#include <cmath>
#include <limits>

SpectrumView::SpectrumView()
{
    setOpaque (true);
    for (std::size_t i = 0; i < numCurveNodes; ++i)
    {
        handles[i] = std::make_unique<CurveNodeHandle> (*this, i);
        addAndMakeVisible (*handles[i]);
    }
    addChildComponent (readout);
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

void SpectrumView::setKeyBands (const std::array<float, numBands>& levelsDb)
{
    for (size_t i = 0; i < numBands; ++i)
    {
        auto& shown = shownKeyLevelDb[i];
        const auto target = levelsDb[i];
        shown = ! hasKey || target > shown ? target : shown + (target - shown) * 0.25f;
    }
    hasKey = true;
}

void SpectrumView::clearKeyBands()
{
    hasKey = false;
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

float SpectrumView::Plot::frequencyAtX (float x) const
{
    return FrequencyAxis::full().frequencyAt (width > 0.0f ? (x - left) / width : 0.0f);
}

float SpectrumView::Plot::yForCurvePercent (float percent) const
{
    return top + (100.0f - juce::jlimit (-100.0f, 100.0f, percent)) * height / 200.0f;
}

float SpectrumView::Plot::curvePercentAtY (float y) const
{
    return height > 0.0f ? 100.0f - (y - top) * 200.0f / height : 0.0f;
}

bool SpectrumView::Picture::operator== (const Picture& other) const
{
    return levelDb == other.levelDb && outputDb == other.outputDb && barDb == other.barDb
           && keyDb == other.keyDb && lowFocusHz == other.lowFocusHz && highFocusHz == other.highFocusHz
           && bandSpan == other.bandSpan && hasData == other.hasData && hasKey == other.hasKey;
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
    p.hasKey = hasKey;

    for (size_t i = 0; i < numBands; ++i)
    {
        p.levelDb[i] = juce::jlimit (-100.0f, 0.0f, shownLevelDb[i]);
        p.outputDb[i] = juce::jlimit (-100.0f, 0.0f, shownLevelDb[i] - shownReductionDb[i]);
        const auto reduction = juce::jlimit (0.0f, 24.0f, shownReductionDb[i]);
        p.barDb[i] = reduction < 0.2f ? 0.0f : reduction; // thinner than a fifth of a dB: no bar
        if (hasKey)
            p.keyDb[i] = juce::jlimit (-100.0f, 0.0f, shownKeyLevelDb[i]);
    }
    return p;
}

void SpectrumView::repaintWhatChanged()
{
    if (! curveShown || curveNodes != shownCurve)
        showCurve();

    const auto now = picture();
    if (lastPainted.has_value() && *lastPainted == now)
        return;
    if (! lastPainted.has_value() || lastPainted->hasData != now.hasData || lastPainted->lowFocusHz != now.lowFocusHz
        || lastPainted->highFocusHz != now.highFocusHz || lastPainted->bandSpan != now.bandSpan
        || lastPainted->hasKey != now.hasKey)
    {
        repaint();
        return;
    }

    // The bands are gathered into a few strips, so the window system copies a few rectangles, not
    // one per band. The key's line has strips of its own where it lies away from the others (one
    // strip from it down to the input's would repaint all between), and shares theirs where they
    // meet (one rectangle costs less to clip to than two).
    constexpr int bandsPerStrip = 16;
    for (int first = 0; first < numBands; first += bandsPerStrip)
    {
        juce::Rectangle<float> strip, keyStrip;
        const auto add = [] (juce::Rectangle<float>& to, juce::Rectangle<float> area) { to = to.isEmpty() ? area : to.getUnion (area); };
        for (int band = first; band < first + bandsPerStrip; ++band)
        {
            const auto i = static_cast<size_t> (band);
            if (lastPainted->levelDb[i] != now.levelDb[i] || lastPainted->outputDb[i] != now.outputDb[i] || lastPainted->barDb[i] != now.barDb[i])
                add (strip, areaAroundBand (*lastPainted, now, band, Curves::signal));
            if (lastPainted->keyDb[i] != now.keyDb[i])
                add (keyStrip, areaAroundBand (*lastPainted, now, band, Curves::key));
        }
        if (strip.intersects (keyStrip))
        {
            strip = strip.getUnion (keyStrip);
            keyStrip = {};
        }
        for (const auto& area : { strip, keyStrip })
            if (! area.isEmpty())
                repaint (area.getSmallestIntegerContainer());
    }
}

/** Where a change of one band's values can change pixels: the two stretches of the input's and
    the output's curves (and of the area under the input curve) that meet at the band, from the
    highest to the lowest point either picture gives them, widened by the stroke and its
    smoothing, and the band's bar at either height; or, for the key's line, its two stretches. */
juce::Rectangle<float> SpectrumView::areaAroundBand (const Picture& before, const Picture& after, int band, Curves curves) const
{
    const auto plot = getPlot();
    const auto left = band == 0 ? plot.left : plot.xForBand (band - 1);
    const auto right = band == numBands - 1 ? plot.xForBandEdge (numBands) : plot.xForBand (band + 1);
    const auto key = curves == Curves::key;

    auto top = plot.bottom(), bottom = plot.top;
    for (int neighbour = juce::jmax (0, band - 1); neighbour <= juce::jmin (numBands - 1, band + 1); ++neighbour)
        for (const auto* p : { &before, &after })
        {
            const auto i = static_cast<size_t> (neighbour);
            for (const auto levelDb : { key ? p->keyDb[i] : p->levelDb[i], key ? p->keyDb[i] : p->outputDb[i] })
            {
                top = juce::jmin (top, plot.yForLevel (levelDb));
                bottom = juce::jmax (bottom, plot.yForLevel (levelDb));
            }
        }
    if (! key && (band == 0 || band == numBands - 1))
        bottom = plot.bottom(); // the area under the curve closes down the plot's edge here

    constexpr auto strokeReach = 2.0f;
    auto area = juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom).expanded (strokeReach);
    if (key)
        return area;

    const auto i = static_cast<size_t> (band);
    const auto tallestBar = plot.height * 0.3f * juce::jmax (before.barDb[i], after.barDb[i]) / 24.0f;
    if (tallestBar > 0.0f)
        area = area.getUnion (juce::Rectangle<float> (plot.xForBandEdge (band), 8.0f, plot.bandWidth() + 0.5f, tallestBar).expanded (1.0f));
    return area;
}

void SpectrumView::resized()
{
    staticLayers.invalidate();
    curveLayer.invalidate();
    shownCurve = curveNodes;
    curveShown = true;
    layOutCurve();
}

//==============================================================================
void SpectrumView::showCurve()
{
    // Only the strips whose points moved are repainted, where the curve was and where it is now,
    // and the handles that moved, where they were and are (asked here too: the framework asks for
    // a moved child's areas only while the window is on the screen).
    const auto before = curveSlices;
    std::array<juce::Rectangle<int>, numCurveNodes> handlesBefore;
    for (std::size_t i = 0; i < numCurveNodes; ++i)
        handlesBefore[i] = handles[i]->getBounds();
    shownCurve = curveNodes;
    curveShown = true;
    curveLayer.invalidate();
    staticLayers.invalidate(); // the curve's fill is part of it
    layOutCurve();
    for (std::size_t i = 0; i < numCurveNodes; ++i)
        if (handles[i]->getBounds() != handlesBefore[i])
        {
            repaint (handlesBefore[i]);
            repaint (handles[i]->getBounds());
        }
    for (std::size_t i = 0; i < curveSlices.size(); ++i)
    {
        if (i < before.size() && before[i].points == curveSlices[i].points)
            continue;
        repaint (curveSlices[i].fillArea);
        if (i < before.size())
            repaint (before[i].fillArea);
    }
}

namespace
{
constexpr float curveStepPixels = 2.0f; // the curve is drawn through a point every this many pixels
constexpr float curveSliceWidth = 32.0f; // and copied over strips this wide, each as tall as it reaches there
} // namespace

juce::Path SpectrumView::curvePath (const Plot& plot) const
{
    juce::Path path;
    for (auto x = plot.left;; x += curveStepPixels)
    {
        x = juce::jmin (x, plot.right());
        const juce::Point<float> point (x, plot.yForCurvePercent (curvePercentAt (shownCurve, plot.frequencyAtX (x))));
        if (x == plot.left)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
        if (x >= plot.right())
            break;
    }
    return path;
}

void SpectrumView::layOutCurve()
{
    const auto plot = getPlot();
    const auto zeroY = plot.yForCurvePercent (0.0f);
    curveSlices.clear();
    curveArea.clear();
    if (plot.width > 0.0f)
    {
        // In each strip the line reaches from the curve's highest to its lowest point there, the
        // points at its two ends included, and the fill from there to the zero line; both by the
        // stroke's width and smoothing beyond.
        for (auto sliceLeft = plot.left; sliceLeft < plot.right(); sliceLeft += curveSliceWidth)
        {
            const auto sliceRight = juce::jmin (plot.right(), sliceLeft + curveSliceWidth);
            CurveSlice slice;
            auto top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
            const auto first = std::floor ((sliceLeft - plot.left) / curveStepPixels) * curveStepPixels + plot.left;
            for (auto x = first;; x += curveStepPixels)
            {
                const auto at = juce::jmin (x, plot.right());
                const auto y = plot.yForCurvePercent (curvePercentAt (shownCurve, plot.frequencyAtX (at)));
                slice.points.push_back (y);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
                if (at >= sliceRight)
                    break;
            }
            const auto line = juce::Rectangle<float>::leftTopRightBottom (sliceLeft, top, sliceRight, bottom);
            slice.lineArea = line.expanded (3.0f).getSmallestIntegerContainer();
            slice.fillArea = juce::Rectangle<float>::leftTopRightBottom (sliceLeft, juce::jmin (top, zeroY), sliceRight, juce::jmax (bottom, zeroY))
                                 .expanded (3.0f)
                                 .getSmallestIntegerContainer();
            curveArea.add (slice.lineArea);
            curveSlices.push_back (std::move (slice));
        }
    }

    for (std::size_t i = 0; i < numCurveNodes; ++i)
    {
        const juce::Point<float> centre (plot.xForFrequency (shownCurve[i].frequencyHz), plot.yForCurvePercent (shownCurve[i].amountPercent));
        handles[i]->setBounds (juce::Rectangle<int> (CurveNodeHandle::size, CurveNodeHandle::size).withCentre (centre.roundToInt()));
    }
    for (std::size_t i = 0; i < numCurveNodes; ++i)
        if (handles[i]->isDragging())
            showReadout (i);
}

void SpectrumView::showReadout (std::size_t node)
{
    const auto before = readout.isVisible() ? readout.getBounds() : juce::Rectangle<int>();
    readout.show (describeNode (curveNodeBindings[node].kind, shownCurve[node]), handles[node]->getBounds().toFloat().getCentre());
    readout.toFront (false);
    if (readout.getBounds() != before)
    {
        repaint (before); // as for the handles: asked here whether or not the window is on the screen
        repaint (readout.getBounds());
    }
}

void SpectrumView::hideReadout()
{
    if (readout.isVisible())
    {
        readout.setVisible (false);
        repaint (readout.getBounds());
    }
}

void SpectrumView::paintCurveFill (juce::Graphics& g, const Plot& plot) const
{
    auto fill = curvePath (plot);
    const auto zeroY = plot.yForCurvePercent (0.0f);
    fill.lineTo (plot.right(), zeroY);
    fill.lineTo (plot.left, zeroY);
    fill.closeSubPath();
    g.setColour (OstrelLookAndFeel::accentDark.withAlpha (0.16f));
    g.fillPath (fill);
}

void SpectrumView::paintCurve (juce::Graphics& g, const Plot& plot) const
{
    g.setColour (OstrelLookAndFeel::accentMid);
    g.strokePath (curvePath (plot), juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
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

    if (! curveArea.isEmpty())
    {
        g.saveState();
        g.reduceClipRegion (curveArea);
        curveLayer.draw (g, getWidth(), getHeight(), [this, &plot] (juce::Graphics& layer) { paintCurve (layer, plot); });
        g.restoreState();
    }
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

    // The depth curve's fill (its line is drawn over the live layers), its own scale on the
    // right, and its 0 across the middle.
    paintCurveFill (g, plot);
    g.setColour (OstrelLookAndFeel::accent.withAlpha (0.22f));
    g.fillRect (plot.left, static_cast<float> (static_cast<int> (plot.yForCurvePercent (0.0f))), plot.width, 1.0f);
    g.setColour (OstrelLookAndFeel::accentMid.withAlpha (0.75f));
    for (const int percent : { 100, 0, -100 })
    {
        const auto y = plot.yForCurvePercent (static_cast<float> (percent));
        const auto label = (percent > 0 ? "+" : "") + juce::String (percent) + " %";
        const auto row = percent == -100 ? juce::Rectangle<float> (plot.right() - 64.0f, y - 13.0f, 60.0f, 12.0f)
                                         : juce::Rectangle<float> (plot.right() - 64.0f, y + 1.0f, 60.0f, 12.0f);
        g.drawText (label, row, juce::Justification::centredRight, true);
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

    if (p.hasKey)
        paintKeyLine (g, plot, p);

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

/** The key's levels as a faint line over the input's area and under the output's line. */
void SpectrumView::paintKeyLine (juce::Graphics& g, const Plot& plot, const Picture& p) const
{
    juce::Path keyLine;
    for (int i = 0; i < numBands; ++i)
    {
        const juce::Point<float> point (plot.xForBand (i), plot.yForLevel (p.keyDb[static_cast<size_t> (i)]));
        if (i == 0)
            keyLine.startNewSubPath (point);
        else
            keyLine.lineTo (point);
    }
    // Bevelled joints: at this width they look as round ones do, at half the cost, and reach no
    // further from the line than its half width (mitred ones would, out of the bands' areas).
    g.setColour (partColours::keyLine.withAlpha (0.6f));
    g.strokePath (keyLine, juce::PathStrokeType (1.2f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
}
