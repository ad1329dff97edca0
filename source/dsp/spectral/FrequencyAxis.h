#pragma once

#include <algorithm>
#include <cmath>

/**
    A logarithmic frequency axis from lowHz to highHz, mapped onto 0 to 1. Everything that shows
    frequencies places them with it: the engine's display bands lie evenly on bandsAt (rate), and
    the window's spectrum view and the renderer's plot draw on full(), where each band goes at its
    true frequency whatever the rate.
*/
struct FrequencyAxis
{
    float lowHz;
    float highHz;

    /** 20 Hz to 20 kHz: the grid of the spectrum view and of the renderer's plot. */
    static constexpr FrequencyAxis full() noexcept { return { 20.0f, 20000.0f }; }

    /** The display bands' axis at a sample rate: from 20 Hz to 0.45 fs (the analysis' useful top)
        or 20 kHz, whichever is lower. Band j of n spans proportions j / n to (j + 1) / n. */
    static FrequencyAxis bandsAt (float sampleRate) noexcept { return { 20.0f, std::min (sampleRate * 0.45f, 20000.0f) }; }

    /** Where a frequency lies: 0 at lowHz, 1 at highHz, below 0 or above 1 outside. */
    float proportionOf (float hz) const noexcept { return std::log (hz / lowHz) / std::log (highHz / lowHz); }

    /** proportionOf with the frequency held inside the axis. */
    float clampedProportionOf (float hz) const noexcept { return proportionOf (std::clamp (hz, lowHz, highHz)); }

    /** The frequency at a proportion of the axis. */
    float frequencyAt (float proportion) const noexcept { return lowHz * std::pow (highHz / lowHz, proportion); }
};
