#pragma once

#include "DisplayBands.h"

#include <array>

/** Frequency at a position along the display bands: 0 is 20 Hz, numBands is min (0.45 fs, 20 kHz), log-spaced between. */
float displayBandFrequencyHz (float bandPosition, float sampleRate) noexcept;

/** Where a frequency lies along the display bands (below 0 or above numBands outside them). */
float displayBandPosition (float hz, float sampleRate) noexcept;

/** Maps the FFT bins onto the 128 log-spaced display bands from 20 Hz to min (0.45 fs, 20 kHz). */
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
