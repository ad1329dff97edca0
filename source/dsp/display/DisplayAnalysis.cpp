#include "display/DisplayAnalysis.h"

#include "spectral/VectorMath.h"

#include <algorithm>
#include <cmath>

void DisplayBandEdges::build (float sampleRate, int fftSize) noexcept
{
    const int lastBin = fftSize / 2;
    const float size = static_cast<float> (fftSize);
    const auto axis = FrequencyAxis::bandsAt (sampleRate);
    const auto bands = static_cast<float> (DisplayBands::numBands);

    for (int j = 0; j < DisplayBands::numBands; ++j)
    {
        const float fLow = axis.frequencyAt (static_cast<float> (j) / bands);
        const float fHigh = axis.frequencyAt (static_cast<float> (j + 1) / bands);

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
        int k = edges.startBin[j];
        const int end = edges.endBin[j];
#if VELMO_VECTOR_MATH_SSE2
        // The upper bands span dozens of bins: four at a time (a maximum does not depend on order).
        if (end - k >= 7)
        {
            __m128 level4 = _mm_set1_ps (level), reduction4 = _mm_setzero_ps();
            const __m128 half = _mm_set1_ps (0.5f);
            for (; k + 3 <= end; k += 4)
            {
                level4 = _mm_max_ps (level4, _mm_max_ps (_mm_loadu_ps (levelLeftDb + k), _mm_loadu_ps (levelRightDb + k)));
                const __m128 sum = _mm_add_ps (_mm_loadu_ps (reductionRightDb + k), _mm_loadu_ps (reductionLeftDb + k));
                reduction4 = _mm_max_ps (reduction4, _mm_mul_ps (sum, half));
            }
            alignas (16) float lanes[8];
            _mm_store_ps (lanes, level4);
            _mm_store_ps (lanes + 4, reduction4);
            level = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
            reduction = std::max (std::max (lanes[4], lanes[5]), std::max (lanes[6], lanes[7]));
        }
#endif
        for (; k <= end; ++k)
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
