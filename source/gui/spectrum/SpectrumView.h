#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "painting/CachedLayer.h"
#include "spectrum/CurveNodeHandle.h"
#include "spectrum/CurveNodes.h"
#include "display/DisplayBands.h"
#include "spectral/FrequencyAxis.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

/**
    The spectrum display: the input level (grey area), the level after reduction (accent line),
    while a key is in use the key's level (a faint line), the reduction hanging from the top in
    red, the grid, and the focus range with darkened sides.
    It draws its own smoothed copy of the engine's display bands.

    Over it lies the depth curve (its own scale, -100 % at the bottom to +100 % at the top, 0 on a
    faint line across the middle) with a handle for each of its nodes.

    The view is opaque: the panel behind its rounded corners, its background, grid, labels and
    focus shading are one cached picture, and only the curves, bars and caption are drawn afresh,
    where they moved. The depth curve is a second cached picture, drawn again only when a node
    moves, and copied only over the strips its line covers; the curve's fill is part of the
    first picture.
*/
class SpectrumView : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int numBands = DisplayBands::numBands;

    SpectrumView();
    ~SpectrumView() override;

    /** Folds new band values in: a rise shows at once, a fall by a quarter of the gap per call. */
    void setBands (const std::array<float, numBands>& levelsDb, const std::array<float, numBands>& reductionsDb);

    /** Folds the key's band levels in as setBands does the input's, and shows its line; the first
        call after none shows them as they are. */
    void setKeyBands (const std::array<float, numBands>& levelsDb);
    /** No key is in use: its line goes. */
    void clearKeyBands();

    /** Asks for a repaint of just the parts that would look different from the last paint: the
        stretches of curve and the bars that moved, or the whole view if the focus moved. A still
        display asks for nothing. */
    void repaintWhatChanged();

    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void parentSizeChanged() override;

    /** The plot rectangle inside the view's margins, and the axes mapped onto it: frequencies on
        FrequencyAxis::full(), the bands where their frequencies lie on it. */
    struct Plot
    {
        float left, top, width, height;
        float bandSpan = 1.0f; // the part of the width the bands cover: 1 up to their 20 kHz top
        float right() const { return left + width; }
        float bottom() const { return top + height; }
        float yForLevel (float levelDb) const;
        float xForFrequency (float hz) const;
        float bandWidth() const;
        float xForBand (int band) const; // the band's centre
        float xForBandEdge (int edge) const; // edge i is band i's left side, numBands the last band's right
        float frequencyAtX (float x) const;
        float yForCurvePercent (float percent) const; // +100 at the top, -100 at the bottom
        float curvePercentAtY (float y) const;
    };
    Plot getPlot() const;

    std::array<float, numBands> shownLevelDb {};
    std::array<float, numBands> shownReductionDb {};
    std::array<float, numBands> shownKeyLevelDb {}; // the key's levels, while hasKey
    bool hasKey = false;
    float lowFocusHz = 80.0f;
    float highFocusHz = 16000.0f;
    float sampleRate = 48000.0f; // the bands' rate, which sets the frequencies they cover
    bool hasData = false;
    CurveNodes curveNodes; // the depth curve's nodes: repaintWhatChanged shows a change

    /** Who the node handles report their drags, wheel turns, double-clicks and holds to. */
    void setNodeActions (CurveNodeActions* actions) { nodeActions = actions; }
    CurveNodeActions* getNodeActions() const { return nodeActions; }

    /** The handle of a node, in the order of curveNodeBindings. */
    CurveNodeHandle& nodeHandle (std::size_t node) { return *handles[node]; }

    /** Shows a node's value beside its handle (while it is dragged), or nothing. */
    void showReadout (std::size_t node);
    void hideReadout();

private:
    /** Everything a paint draws from, limited as the drawing limits it: two pictures that compare
        equal give the same pixels. */
    struct Picture
    {
        std::array<float, numBands> levelDb {}, outputDb {}, barDb {}, keyDb {};
        float lowFocusHz = 0.0f, highFocusHz = 0.0f;
        float bandSpan = 0.0f;
        bool hasData = false, hasKey = false;
        bool operator== (const Picture&) const;
    };
    Picture picture() const;
    /** The curves a band's area is asked for: the input's and the output's (with the bar), or
        the key's line. */
    enum class Curves
    {
        signal,
        key
    };
    juce::Rectangle<float> areaAroundBand (const Picture& before, const Picture& after, int band, Curves) const;

    void paintStaticLayers (juce::Graphics&, const Plot&) const;
    void paintLiveLayers (juce::Graphics&, const Plot&, const Picture&) const;
    void paintKeyLine (juce::Graphics&, const Plot&, const Picture&) const;
    void paintCurve (juce::Graphics&, const Plot&) const; // its line, over the live layers
    void paintCurveFill (juce::Graphics&, const Plot&) const; // its fill, in the static layers

    /** Takes curveNodes as the curve shown: repaints where the old and the new curve lie, and
        moves the handles. */
    void showCurve();
    void layOutCurve();
    juce::Path curvePath (const Plot&) const;

    CachedLayer staticLayers;
    CachedLayer curveLayer;
    CurveNodes shownCurve; // what the curve layer, its area and the handles show
    bool curveShown = false;
    struct CurveSlice
    {
        std::vector<float> points; // the curve's heights through the strip, its two ends included
        juce::Rectangle<int> lineArea; // where its line has pixels there
        juce::Rectangle<int> fillArea; // and its line and its fill down (or up) to the zero line
    };
    std::vector<CurveSlice> curveSlices;
    juce::RectangleList<int> curveArea; // where the curve layer has pixels: the slices' line areas
    std::array<std::unique_ptr<CurveNodeHandle>, numCurveNodes> handles;
    CurveNodeReadout readout;
    CurveNodeActions* nodeActions = nullptr;
    float staticLowFocusHz = 0.0f, staticHighFocusHz = 0.0f;
    std::optional<Picture> lastPainted;
};
