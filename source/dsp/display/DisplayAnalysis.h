#pragma once

#include "display/DisplayBands.h"
#include "spectral/FrequencyAxis.h"

#include <array>

/** Maps the FFT bins onto the display bands (DisplayBands::numBands), evenly spaced on FrequencyAxis::bandsAt (fs). */
struct DisplayBandEdges
{
    std::array<int, DisplayBands::numBands> startBin {};
    std::array<int, DisplayBands::numBands> endBin {};

    /** Start rounds down and end rounds up, so neighbouring bands share their boundary bin. */
    void build (float sampleRate, int fftSize) noexcept;
};

/** Writes per band the highest level of either channel and the largest mean reduction. */
void updateDisplayBands (DisplayBands& bands, const DisplayBandEdges& edges,
                         const float* levelLeftDb, const float* levelRightDb,
                         const float* reductionLeftDb, const float* reductionRightDb) noexcept;

/** Sets every level to the floor and every reduction to 0. */
void resetDisplayBands (DisplayBands& bands) noexcept;
