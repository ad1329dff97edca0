#include "DisplayAnalysis.h"

#include <algorithm>
#include <cmath>

void DisplayBandEdges::build (float sampleRate, int fftSize) noexcept
{
    const int lastBin = fftSize / 2;
    const float size = static_cast<float> (fftSize);
    const float top = std::min (sampleRate * 0.45f, 20000.0f) / 20.0f;

    for (int j = 0; j < DisplayBands::numBands; ++j)
    {
        const float fLow = 20.0f * std::pow (top, static_cast<float> (j) * 0.0078125f);
        const float fHigh = 20.0f * std::pow (top, static_cast<float> (j + 1) * 0.0078125f);

        int start = static_cast<int> (std::floor (fLow * size / sampleRate));
        start = std::clamp (start, 1, lastBin);
        int end = static_cast<int> (std::ceil (fHigh * size / sampleRate));
        end = std::clamp (std::max (end, start), 1, lastBin);

        startBin[static_cast<size_t> (j)] = start;
        endBin[static_cast<size_t> (j)] = end;
    }
}

void updateDisplayBands (DisplayBands& bands, const DisplayBandEdges& edges,
                         const float* levelLeftDb, const float* levelRightDb,
                         const float* reductionLeftDb, const float* reductionRightDb) noexcept
{
    for (size_t j = 0; j < static_cast<size_t> (DisplayBands::numBands); ++j)
    {
        float level = DisplayBands::levelFloorDb;
        float reduction = 0.0f;
        for (int k = edges.startBin[j]; k <= edges.endBin[j]; ++k)
        {
            level = std::max (level, std::max (levelLeftDb[k], levelRightDb[k]));
            reduction = std::max (reduction, (reductionRightDb[k] + reductionLeftDb[k]) * 0.5f);
        }
        bands.bandLevelDb[j].store (level, std::memory_order_relaxed);
        bands.bandReductionDb[j].store (reduction, std::memory_order_relaxed);
    }
}

void resetDisplayBands (DisplayBands& bands) noexcept
{
    for (size_t j = 0; j < static_cast<size_t> (DisplayBands::numBands); ++j)
    {
        bands.bandLevelDb[j].store (DisplayBands::levelFloorDb);
        bands.bandReductionDb[j].store (0.0f);
    }
}
