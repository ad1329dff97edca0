#include "ReductionLaw.h"

#include "VectorMath.h"

#include <algorithm>
#include <cmath>

namespace reduction
{
namespace
{
float oneFrameCoefficient (float timeMs, float sampleRate, int hopSize) noexcept
{
    return std::exp (-static_cast<float> (hopSize) / (timeMs * 0.001f * sampleRate));
}
} // namespace

float attackCoefficient (float attackMs, float sampleRate, int hopSize) noexcept
{
    return oneFrameCoefficient (std::max (1.0f, attackMs), sampleRate, hopSize);
}

float releaseCoefficient (float releaseMs, float sampleRate, int hopSize) noexcept
{
    return oneFrameCoefficient (std::max (5.0f, releaseMs), sampleRate, hopSize);
}

float windowRatio (float sharpnessPercent) noexcept
{
    return std::exp2 ((0.62f - sharpnessPercent * 0.46f * 0.01f) * 0.5f);
}

float thresholdDb (float sensitivityPercent) noexcept
{
    return 12.0f - sensitivityPercent * 10.0f * 0.01f;
}

float depthScale (float depthPercent) noexcept
{
    return depthPercent * 0.01f * 1.25f;
}

void computeFocusWeights (float* weights, int numBins, int fftSize, float sampleRate,
                          float lowFocusHz, float highFocusHz) noexcept
{
    const float low = std::max (20.0f, lowFocusHz);
    const float high = std::max (100.0f, highFocusHz);
    const float size = static_cast<float> (fftSize);

    for (int i = 0; i < numBins; ++i)
    {
        const float f = std::max (1.0f, sampleRate * static_cast<float> (i) / size);
        const float u = std::clamp (2.0f * std::log2 (f / low) + 0.5f, 0.0f, 1.0f);
        const float v = std::clamp (2.0f * std::log2 (high / f) + 0.5f, 0.0f, 1.0f);
        weights[i] = v * u;
    }
}

void Neighbourhood::setNumBins (int numBins)
{
    const auto n = static_cast<size_t> (numBins);
    first.assign (n, 0);
    afterLast.assign (n, 0);
    count.assign (n, 0.0f);
}

void Neighbourhood::update (float ratio) noexcept
{
    const int numBins = getNumBins();
    for (int k = 0; k < numBins; ++k)
    {
        int lo = static_cast<int> (std::floor (static_cast<float> (k) / ratio));
        lo = std::max (std::min (lo, k - 1), 0);
        int hi = static_cast<int> (std::ceil (static_cast<float> (k) * ratio));
        hi = std::min (std::max (hi, k + 1), numBins - 1);

        const auto index = static_cast<size_t> (k);
        first[index] = lo;
        afterLast[index] = hi + 1;
        count[index] = static_cast<float> (hi - lo + 1);
    }
}

void computeTargets (const float* levelDb, float* prefixSum, const Neighbourhood& neighbourhood,
                     const float* focusWeight, float threshold, float scale, float* targetDb) noexcept
{
    const int numBins = neighbourhood.getNumBins();
    prefixSum[0] = 0.0f;
    for (int k = 0; k < numBins; ++k)
        prefixSum[k + 1] = prefixSum[k] + levelDb[k];

    const int* first = neighbourhood.first.data();
    const int* afterLast = neighbourhood.afterLast.data();
    const float* count = neighbourhood.count.data();

    for (int k = 0; k < numBins; ++k)
    {
        const float mean = (prefixSum[afterLast[k]] - prefixSum[first[k]]) / count[k];
        const float excess = levelDb[k] - mean - threshold;
        const float r = std::min (std::max (excess, 0.0f) * scale, maxReductionDb);
        targetDb[k] = r * focusWeight[k];
    }
}

void smoothAcrossFrequency (float* target, float* smoothed, int numBins) noexcept
{
    if (numBins < 2)
        return;

    for (int pass = 0; pass < 2; ++pass)
    {
        smoothed[0] = target[0];
        for (int k = 1; k < numBins - 1; ++k)
            smoothed[k] = target[k - 1] * 0.25f + target[k] * 0.5f + target[k + 1] * 0.25f;
        smoothed[numBins - 1] = target[numBins - 1];

        for (int k = 0; k < numBins; ++k)
            target[k] = std::max (target[k] * 0.8f, smoothed[k]);
    }
}

void smoothOverTime (const float* target, float* envelope, float* reductionDb, int numBins,
                     float attackCoef, float releaseCoef) noexcept
{
    for (int k = 0; k < numBins; ++k)
    {
        const float x = target[k];
        const float e = envelope[k];
        const float c = x > e ? attackCoef : releaseCoef;
        const float next = (1.0f - c) * x + c * e;
        envelope[k] = next;
        reductionDb[k] = next;
    }
}

void linkChannels (float* left, float* right, int numBins, float linkPercent) noexcept
{
    const float lambda = linkPercent * 0.01f;
    for (int k = 0; k < numBins; ++k)
    {
        const float m = std::max (left[k], right[k]);
        left[k] = left[k] + (m - left[k]) * lambda;
        right[k] = right[k] + (m - right[k]) * lambda;
    }
}

void applyGains (const float* reductionDb, float* re, float* im, int numBins) noexcept
{
    int k = 0;
#if VELMO_VECTOR_MATH_SSE2
    const __m128 scale = _mm_set1_ps (-dbToNeperScale);
    for (; k + 4 <= numBins; k += 4)
    {
        const __m128 gain = vectormath::exp (_mm_mul_ps (_mm_loadu_ps (reductionDb + k), scale));
        _mm_storeu_ps (re + k, _mm_mul_ps (_mm_loadu_ps (re + k), gain));
        _mm_storeu_ps (im + k, _mm_mul_ps (_mm_loadu_ps (im + k), gain));
    }
#endif
    for (; k < numBins; ++k)
    {
        const float gain = std::exp (-reductionDb[k] * dbToNeperScale);
        re[k] *= gain;
        im[k] *= gain;
    }
}
} // namespace reduction
