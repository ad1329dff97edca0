#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/**
    The spectrum display: the input level (grey area), the level after reduction (accent line),
    the reduction hanging from the top in red, the grid, and the focus range with darkened sides.
    It draws its own smoothed copy of the engine's 128 display bands.
*/
class SpectrumView : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int numBands = 128;

    SpectrumView();
    ~SpectrumView() override;

    /** Folds new band values in: a rise shows at once, a fall by a quarter of the gap per call. */
    void setBands (const std::array<float, numBands>& levelsDb, const std::array<float, numBands>& reductionsDb);

    void paint (juce::Graphics&) override;

    /** The plot rectangle inside the view's margins, and the axes mapped onto it. */
    struct Plot
    {
        float left, top, width, height;
        float right() const { return left + width; }
        float bottom() const { return top + height; }
        float yForLevel (float levelDb) const;
        float xForFrequency (float hz) const;
        float xForBand (int band) const;
    };
    Plot getPlot() const;

    std::array<float, numBands> shownLevelDb {};
    std::array<float, numBands> shownReductionDb {};
    float lowFocusHz = 80.0f;
    float highFocusHz = 16000.0f;
    bool hasData = false;
};
