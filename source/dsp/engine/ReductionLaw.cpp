/*
 * Works out how many decibels to take from each bin and smooths that amount across frequency and
 * time. In a frame, running sums of the levels must exist before the targets are derived from
 * them; smoothing then turns targets into reductions, with the envelope as the state carried from
 * frame to frame. Neighbourhood ranges, focus weights, threshold and coefficients are inputs
 * worked out from the settings. Arrays belong to the caller, apart from those inside
 * Neighbourhood.
 */
#include "engine/ReductionLaw.h"

#include "spectral/SpectralKernels.h"
#include "spectral/VectorMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace reduction
{
namespace
{
float oneFrameCoefficient (float timeMs, float sampleRate, int hopSize) noexcept
{
    // The share of the old envelope kept after one hop. 10 ms at 48 kHz is 480 samples, so a hop
    // of 480 keeps exp (-1), about 0.37.
    return std::exp (-static_cast<float> (hopSize) / (timeMs * 0.001f * sampleRate));
}
} // namespace

float attackCoefficient (float attackMs, float sampleRate, int hopSize) noexcept
{
    // The lower limit keeps a zero time out of the division, and a negative one from giving a
    // coefficient above 1, with which the envelope would run away.
    return oneFrameCoefficient (std::max (1.0f, attackMs), sampleRate, hopSize);
}

float releaseCoefficient (float releaseMs, float sampleRate, int hopSize) noexcept
{
    return oneFrameCoefficient (std::max (5.0f, releaseMs), sampleRate, hopSize);
}

float windowRatio (float sharpnessPercent) noexcept
{
    // 0 % gives 2^0.31, about 1.24, and 100 % gives 2^0.08, about 1.06. As the ratio in
    // Neighbourhood::update, that is a range of 0.62 down to 0.16 octaves from edge to edge.
    return std::exp2 ((0.62f - sharpnessPercent * 0.46f * 0.01f) * 0.5f);
}

float thresholdDb (float sensitivityPercent) noexcept
{
    // More sensitivity means a lower threshold: 12 dB at 0 %, 2 dB at 100 %.
    return 12.0f - sensitivityPercent * 10.0f * 0.01f;
}

void binOctaves (float* octaves, int numBins, int fftSize, float sampleRate) noexcept
{
    const float size = static_cast<float> (fftSize);
    // Bin 0 is at 0 Hz, whose logarithm is minus infinity; the limit puts it, and anything else
    // below 1 Hz, at octave 0.
    for (int i = 0; i < numBins; ++i)
        octaves[i] = std::log2 (std::max (1.0f, sampleRate * static_cast<float> (i) / size));
}

// The weight is the product of two ramps, each half an octave wide and at 0.5 on its focus
// frequency: the lower one rises from 0 at a quarter octave below to 1 at a quarter octave above.
// If the low focus lies half an octave or more above the high one, every weight is 0.
void computeFocusWeights (float* weights, const float* binOctaves, int numBins, float lowFocusHz,
                          float highFocusHz) noexcept
{
    const float low = std::log2 (std::max (20.0f, lowFocusHz));
    const float high = std::log2 (std::max (100.0f, highFocusHz));
    const auto ramp = [] (float x) { return std::min (std::max (x, 0.0f), 1.0f); };

    int i = 0;
#if VELMO_VECTOR_MATH_SSE2
    // Written out four lanes at a time: the compiler keeps a clamp's two selects as branches.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f);
    const __m128 lowOctave = _mm_set1_ps (low), highOctave = _mm_set1_ps (high);
    for (; i + 4 <= numBins; i += 4)
    {
        const __m128 octave = _mm_loadu_ps (binOctaves + i);
        // Adding the difference to itself stands for the factor 2 of the scalar loop below.
        const __m128 a = _mm_add_ps (_mm_add_ps (_mm_sub_ps (octave, lowOctave), _mm_sub_ps (octave, lowOctave)), half);
        const __m128 b = _mm_add_ps (_mm_add_ps (_mm_sub_ps (highOctave, octave), _mm_sub_ps (highOctave, octave)), half);
        const __m128 u = _mm_min_ps (_mm_max_ps (a, zero), one);
        const __m128 v = _mm_min_ps (_mm_max_ps (b, zero), one);
        _mm_storeu_ps (weights + i, _mm_mul_ps (v, u));
    }
#endif
    // Finishes the bins that don't fill a group of four, with the same formula.
    for (; i < numBins; ++i)
        weights[i] = ramp (2.0f * (high - binOctaves[i]) + 0.5f) * ramp (2.0f * (binOctaves[i] - low) + 0.5f);
}

void Neighbourhood::setNumBins (int numBins)
{
    const auto n = static_cast<size_t> (numBins);
    // The zeros are placeholders: the ranges mean nothing until update has run.
    first.assign (n, 0);
    afterLast.assign (n, 0);
    count.assign (n, 0.0f);
    inverseCount.assign (n, 0.0f);
}

void Neighbourhood::update (float ratio) noexcept
{
    const int numBins = getNumBins();
    for (int k = 0; k < numBins; ++k)
    {
        // The range is symmetric in octaves, not in bins, and rounds outwards: with a ratio of
        // 1.24, bin 100 covers 80 to 124, which is 45 bins.
        int lo = static_cast<int> (std::floor (static_cast<float> (k) / ratio));
        // Reaching at least one bin to either side comes first and the array's limits last, so the
        // limits win: bin 0 gets 0 to 1, and the top bin has no upper neighbour.
        lo = std::max (std::min (lo, k - 1), 0);
        int hi = static_cast<int> (std::ceil (static_cast<float> (k) * ratio));
        hi = std::min (std::max (hi, k + 1), numBins - 1);

        const auto index = static_cast<size_t> (k);
        first[index] = lo;
        // One past the end, to match the running sums: prefix[afterLast] - prefix[first] is the
        // sum over the whole range, both ends included.
        afterLast[index] = hi + 1;
        count[index] = static_cast<float> (hi - lo + 1);
        inverseCount[index] = 1.0f / count[index];
    }
}

namespace
{
/** prefix[c][k] = level[c][0] + ... + level[c][k - 1], for each of the chains side by side. */
template <size_t chains>
void scan (const std::array<const float*, chains>& level, const std::array<float*, chains>& prefix, int numBins) noexcept
{
    // The leading zero lets a range start at bin 0 without a special case; each prefix array
    // therefore needs numBins + 1 entries.
    for (auto* p : prefix)
        p[0] = 0.0f;
    int k = 0;
#if VELMO_VECTOR_MATH_SSE2
    // Four sums at a time: a scan inside the vector, then the total carried so far.
    __m128 carry[chains];
    for (auto& c : carry)
        c = _mm_setzero_ps();
    for (; k + 4 <= numBins; k += 4)
        for (size_t c = 0; c < chains; ++c)
        {
            __m128 x = _mm_loadu_ps (level[c] + k);
            // Each lane gains its lower neighbour, then the pair below: 1, 2, 3, 4 becomes 1, 3,
            // 5, 7 and then 1, 3, 6, 10.
            x = _mm_add_ps (x, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (x), 4)));
            x = _mm_add_ps (x, _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (x), 8)));
            x = _mm_add_ps (x, carry[c]);
            _mm_storeu_ps (prefix[c] + k + 1, x);
            // The top lane holds the total so far; it is copied to all four lanes for the next
            // group.
            carry[c] = _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 3, 3));
        }
#endif
    // Needs no carry, since prefix[c][k] was already stored by the vector loop, or is the leading
    // zero.
    for (; k < numBins; ++k)
        for (size_t c = 0; c < chains; ++c)
            prefix[c][k + 1] = prefix[c][k] + level[c][k];
}
} // namespace

void runningSums (const float* levelA, float* prefixA, const float* levelB, float* prefixB, int numBins) noexcept
{
    scan<2> ({ levelA, levelB }, { prefixA, prefixB }, numBins);
}

// prefixSum must already hold the running sums of this same levelDb, from runningSums or
// computeTargets.
void targetsFromRunningSum (const float* levelDb, const float* prefixSum, const Neighbourhood& neighbourhood,
                            const float* focusWeight, float threshold, const float* scales, float* targetDb) noexcept
{
    kernels::selected().targetsFromRunningSums (levelDb, prefixSum, neighbourhood.first.data(),
                                                neighbourhood.afterLast.data(), neighbourhood.inverseCount.data(),
                                                focusWeight, threshold, scales, maxReductionDb, targetDb,
                                                neighbourhood.getNumBins());
}

void computeTargets (const float* levelDb, float* prefixSum, const Neighbourhood& neighbourhood,
                     const float* focusWeight, float threshold, const float* scales, float* targetDb) noexcept
{
    // prefixSum is only workspace here; its old contents are overwritten.
    scan<1> ({ levelDb }, { prefixSum }, neighbourhood.getNumBins());
    targetsFromRunningSum (levelDb, prefixSum, neighbourhood, focusWeight, threshold, scales, targetDb);
}

namespace
{
/** One blur-and-hold pass over from, each result handed to take (bin, value): one trip
    through memory where a blur pass then a hold pass took two. */
template <typename Take>
inline void blurAndHoldEach (const float* __restrict from, int numBins, Take&& take) noexcept
{
    // An end bin lacks a neighbour, so it is not blurred. Elsewhere the 0.8 holds up narrow peaks:
    // a lone 10 would blur to 5 but stays at 8, with 2.5 on either side. At least two bins are
    // needed, or both end calls would land on bin 0.
    take (0, std::max (from[0] * 0.8f, from[0]));
    for (int k = 1; k < numBins - 1; ++k)
        take (k, std::max (from[k] * 0.8f, from[k - 1] * 0.25f + from[k] * 0.5f + from[k + 1] * 0.25f));
    take (numBins - 1, std::max (from[numBins - 1] * 0.8f, from[numBins - 1]));
}

VELMO_VECTOR_BODY void blurAndHoldBody (const float* __restrict from, float* __restrict to, int numBins) noexcept
{
    // The two buffers must not overlap: bin k - 1 is still read after its result has been written.
    blurAndHoldEach (from, numBins, [to] (int k, float value) { to[k] = value; });
}
VELMO_VECTOR_CLONES (, blurAndHold, , (const float* __restrict from, float* __restrict to, int numBins), (from, to, numBins))

/** Attack while the target rises above the envelope, release otherwise. */
inline float followed (float target, float envelope, float attackCoef, float releaseCoef) noexcept
{
    // The coefficient is the share of the old envelope kept, so a smaller one follows faster: from
    // 0 towards 10 with 0.37, one frame reaches 6.3.
    const float c = target > envelope ? attackCoef : releaseCoef;
    return (1.0f - c) * target + c * envelope;
}

/** The second blur-and-hold pass with the envelope step of smoothOverTime on each result. */
VELMO_VECTOR_BODY void blurHoldAndFollowBody (const float* __restrict from, float* __restrict envelope,
                                             float* __restrict reductionDb, int numBins, float attackCoef,
                                             float releaseCoef) noexcept
{
    blurAndHoldEach (from, numBins, [=] (int k, float value) {
        // The value goes into both arrays so that reductionDb can be altered afterwards without
        // disturbing the envelope the next frame starts from.
        envelope[k] = reductionDb[k] = followed (value, envelope[k], attackCoef, releaseCoef);
    });
}
VELMO_VECTOR_CLONES (, blurHoldAndFollow, ,
                     (const float* __restrict from, float* __restrict envelope, float* __restrict reductionDb,
                      int numBins, float attackCoef, float releaseCoef),
                     (from, envelope, reductionDb, numBins, attackCoef, releaseCoef))
} // namespace

void smoothAcrossFrequency (float* targetDb, float* scratch, int numBins) noexcept
{
    if (numBins < 2)
        return;
    // Two passes bring the result back into targetDb, leaving the first pass in scratch.
    blurAndHold (targetDb, scratch, numBins);
    blurAndHold (scratch, targetDb, numBins);
}

namespace
{
VELMO_VECTOR_BODY void smoothOverTimeBody (const float* __restrict target, float* __restrict envelope,
                                          float* __restrict reductionDb, int numBins, float attackCoef,
                                          float releaseCoef) noexcept
{
    for (int k = 0; k < numBins; ++k)
        envelope[k] = reductionDb[k] = followed (target[k], envelope[k], attackCoef, releaseCoef);
}

VELMO_VECTOR_BODY void linkChannelsBody (float* __restrict left, float* __restrict right, int numBins,
                                        float linkPercent) noexcept
{
    const float lambda = linkPercent * 0.01f;
    for (int k = 0; k < numBins; ++k)
    {
        // The larger value is taken before either side is written. At 50 %, 6 and 2 become 6 and
        // 4: linking raises the smaller reduction and leaves the larger as it is.
        const float m = std::max (left[k], right[k]);
        left[k] = left[k] + (m - left[k]) * lambda;
        right[k] = right[k] + (m - right[k]) * lambda;
    }
}
} // namespace

VELMO_VECTOR_CLONES (, smoothOverTime, ,
                     (const float* __restrict target, float* __restrict envelope, float* __restrict reductionDb,
                      int numBins, float attackCoef, float releaseCoef),
                     (target, envelope, reductionDb, numBins, attackCoef, releaseCoef))

void smoothAcrossFrequencyAndTime (const float* targetDb, float* scratch, float* envelopeDb, float* reductionDb,
                                   int numBins, float attackCoef, float releaseCoef) noexcept
{
    // With a single bin there is nothing to blur, and the combined pass would step its envelope
    // twice.
    if (numBins < 2)
    {
        smoothOverTime (targetDb, envelopeDb, reductionDb, numBins, attackCoef, releaseCoef);
        return;
    }
    // Gives what smoothAcrossFrequency followed by smoothOverTime would, but leaves targetDb
    // untouched and never stores the second pass separately.
    blurAndHold (targetDb, scratch, numBins);
    blurHoldAndFollow (scratch, envelopeDb, reductionDb, numBins, attackCoef, releaseCoef);
}

VELMO_VECTOR_CLONES (, linkChannels, , (float* __restrict left, float* __restrict right, int numBins, float linkPercent),
                     (left, right, numBins, linkPercent))

void gainChanges (const float* reductionDb, float* re, float* im, int numBins) noexcept
{
    kernels::selected().gainChanges (reductionDb, dbToNeperScale, re, im, numBins);
}
} // namespace reduction
