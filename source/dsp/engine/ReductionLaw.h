#pragma once

#include <vector>

/**
    The judgement of the effect: how many dB each bin should lose. A bin is cut when its
    level stands out of the mean of its own neighbourhood (a fixed fraction of an octave)
    by more than a threshold; the excess is scaled by depth, capped, weighted by the focus
    range, spread across neighbours with a peak hold and smoothed over time.
*/
namespace reduction
{
constexpr float maxReductionDb = 24.0f;

/** ln 10 / 20: exp (-r * this) turns a reduction in dB into a linear gain. */
constexpr float dbToNeperScale = 0.11512925f;

/** One-pole coefficients stepped once per frame; attack below 1 ms acts as 1 ms, release below 5 ms as 5 ms. */
float attackCoefficient (float attackMs, float sampleRate, int hopSize) noexcept;
float releaseCoefficient (float releaseMs, float sampleRate, int hopSize) noexcept;

/** Neighbourhood of bin k reaches from k / ratio to k * ratio: 0.62 octave at sharpness 0, 0.16 at 100. */
float windowRatio (float sharpnessPercent) noexcept;
float thresholdDb (float sensitivityPercent) noexcept;
/** Inline: the depth curve takes it at every bin. */
inline float depthScale (float depthPercent) noexcept { return depthPercent * 0.01f * 1.25f; }

/** Each bin's frequency in octaves (log2 of hertz, DC counted as 1 Hz): the focus weights'
    axis, fixed by the frame size and the rate, so the logarithms are taken once in prepare. */
void binOctaves (float* octaves, int numBins, int fftSize, float sampleRate) noexcept;

/** Half-octave linear-in-octaves ramps centred on each focus edge; the DC bin always weighs 0.
    A subtraction and a clamp per bin: the engine recomputes them on each frame the focus moved. */
void computeFocusWeights (float* weights, const float* binOctaves, int numBins, float lowFocusHz,
                          float highFocusHz) noexcept;

/** The bins each local mean spans, cached because they only change with sharpness. */
class Neighbourhood
{
public:
    void setNumBins (int numBins);
    void update (float ratio) noexcept;

    int getNumBins() const noexcept { return static_cast<int> (first.size()); }

    std::vector<int> first; // lowest bin of the window
    std::vector<int> afterLast; // highest bin + 1, an index into the running sums
    std::vector<float> count; // number of bins in the window
    std::vector<float> inverseCount; // 1 / count: the mean becomes a product
};

/** The reduction each bin asks for in this frame, before any smoothing, with each bin's own depth
    scale (depthScale, or the depth curve's). prefixSum needs numBins + 1 entries. */
void computeTargets (const float* levelDb, float* prefixSum, const Neighbourhood& neighbourhood,
                     const float* focusWeight, float thresholdDb, const float* depthScales, float* targetDb) noexcept;

/** computeTargets in two steps, for two channels at once: first both channels' running sums,
    prefix[k] = level[0] + ... + level[k - 1] (numBins + 1 entries each), built side by side so
    that neither sum waits on its own carry alone; then each channel's targets from its sums.
    The results are exactly computeTargets'. */
void runningSums (const float* levelA, float* prefixA, const float* levelB, float* prefixB, int numBins) noexcept;
void targetsFromRunningSum (const float* levelDb, const float* prefixSum, const Neighbourhood& neighbourhood,
                            const float* focusWeight, float thresholdDb, const float* depthScales,
                            float* targetDb) noexcept;

/** Two passes of a 1/4-1/2-1/4 blur, each followed by a peak hold at 80 %. scratch needs numBins entries. */
void smoothAcrossFrequency (float* targetDb, float* scratch, int numBins) noexcept;

/** Attack while the target rises above the envelope, release otherwise; writes the envelope to reductionDb. */
void smoothOverTime (const float* targetDb, float* envelopeDb, float* reductionDb, int numBins,
                     float attackCoef, float releaseCoef) noexcept;

/** smoothAcrossFrequency, then smoothOverTime, in two trips through memory instead of three:
    the second blur-and-hold pass feeds the envelopes directly. targetDb is left as it came in;
    scratch (numBins entries) holds the first pass. The results are exactly the two steps'. */
void smoothAcrossFrequencyAndTime (const float* targetDb, float* scratch, float* envelopeDb, float* reductionDb,
                                   int numBins, float attackCoef, float releaseCoef) noexcept;

/** Draws both channels' reductions towards their per-bin maximum by linkPercent. */
void linkChannels (float* reductionLeft, float* reductionRight, int numBins, float linkPercent) noexcept;

/** Turns a spectrum into the change its gains make to it, X (10^(-r/20) - 1) bin by bin:
    exactly 0 in a bin with no reduction, so that it adds exactly nothing. */
void gainChanges (const float* reductionDb, float* re, float* im, int numBins) noexcept;
} // namespace reduction
