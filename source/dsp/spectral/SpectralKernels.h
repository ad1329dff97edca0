#pragma once

/**
    The per-bin loops of a frame that carry transcendental functions, in the widest vectors
    the CPU offers: AVX2 with fused multiply-adds where present, SSE2 otherwise (every x86-64),
    plain C++ elsewhere. The choice is made once when the library loads.
*/
namespace kernels
{
struct Table
{
    /** power += (|X|^2 - power) * smoothing, restarting a non-finite power at 0; level = 10 log10 (power + floor) - offset. */
    void (*measureLevels) (const float* re, const float* im, float* power, float* levelDb, int numBins,
                           float smoothing, float powerFloor, float offsetDb) noexcept;

    /** With the window sum prefixSum[afterLast] - prefixSum[first] and mean = sum * inverseCount:
        target = min (max (level - mean - threshold, 0) * scale, cap) * focus, scale being the bin's depth scale. */
    void (*targetsFromRunningSums) (const float* levelDb, const float* prefixSum, const int* first,
                                    const int* afterLast, const float* inverseCount, const float* focusWeight,
                                    float thresholdDb, const float* scale, float capDb, float* targetDb,
                                    int numBins) noexcept;

    /** re, im *= exp (-reduction * dbToNeper) - 1, what the gain changes; exactly 0 in bins that lose nothing. */
    void (*gainChanges) (const float* reductionDb, float dbToNeper, float* re, float* im, int numBins) noexcept;
};

/** The table in use. */
const Table& selected() noexcept;

/** Each implementation, for tests; nullptr where this CPU or build lacks it. */
const Table* scalar() noexcept;
const Table* sse2() noexcept;
const Table* avx2() noexcept;
} // namespace kernels
