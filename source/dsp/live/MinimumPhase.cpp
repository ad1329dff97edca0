#include "live/MinimumPhase.h"

#include "engine/ReductionLaw.h"
#include "spectral/PackedSpectra.h"
#include "spectral/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr float pi = 3.1415927f;

/** The nearest integer, for |x| below 2^22: adding and taking away 1.5 * 2^23 leaves no fraction. */
[[gnu::always_inline]] inline float roundedToInteger (float x) noexcept
{
    constexpr float shifter = 12582912.0f;
    return (x + shifter) - shifter;
}

/** e^x for |x| below about 80, in a form the compiler vectorises (no clamps: a float compare
    would keep it from it): 2^n times a polynomial. Cuts are capped at 24 dB, so the log
    magnitudes here lie within a few units of 0. */
[[gnu::always_inline]] inline float expOf (float x) noexcept
{
    const float nf = roundedToInteger (x * 1.44269504f);
    const int n = static_cast<int> (nf);
    const float f = (x - nf * 0.693359375f) - nf * -2.12194440e-4f;
    float p = 1.9875691500e-4f;
    p = p * f + 1.3981999507e-3f;
    p = p * f + 8.3334519073e-3f;
    p = p * f + 4.1665795894e-2f;
    p = p * f + 1.6666665459e-1f;
    p = p * f + 5.0000001201e-1f;
    p = p * f * f + f + 1.0f;
    const std::int32_t bits = (n + 127) << 23;
    return p * __builtin_bit_cast(float, bits);
}

/** sin and cos of an angle of moderate size (a minimum phase of a few radians): reduced to one turn,
    then taken from the half angle, where short Taylor series are good to float rounding. */
[[gnu::always_inline]] inline void sinCosOf (float x, float& sine, float& cosine) noexcept
{
    const float q = roundedToInteger (x * (0.5f / pi));
    const float y = (x - q * 6.28125f) - q * 1.9353071795864769e-3f; // 2 pi in two parts
    const float h = 0.5f * y, h2 = h * h;
    const float s = h * (1.0f + h2 * (-1.0f / 6.0f + h2 * (1.0f / 120.0f + h2 * (-1.0f / 5040.0f + h2 * (1.0f / 362880.0f - h2 * (1.0f / 39916800.0f))))));
    const float c = 1.0f + h2 * (-0.5f + h2 * (1.0f / 24.0f + h2 * (-1.0f / 720.0f + h2 * (1.0f / 40320.0f + h2 * (-1.0f / 3628800.0f + h2 * (1.0f / 479001600.0f))))));
    sine = 2.0f * s * c;
    cosine = c * c - s * s;
}

/** change = e^z - 1 bin by bin, z = re + i im. */
VELMO_VECTOR_BODY void changeOfLogSpectrumBody (float* __restrict re, float* __restrict im, int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        const float magnitude = expOf (re[k]);
        float s, c;
        sinCosOf (im[k], s, c);
        re[k] = magnitude * c - 1.0f;
        im[k] = magnitude * s;
    }
}
VELMO_VECTOR_CLONES (, changeOfLogSpectrum, , (float* __restrict re, float* __restrict im, int n), (re, im, n))

/** re, im *= weights. */
VELMO_VECTOR_BODY void weighBody (float* __restrict re, float* __restrict im, const float* __restrict weights, int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        re[k] *= weights[k];
        im[k] *= weights[k];
    }
}
VELMO_VECTOR_CLONES (, weigh, , (float* __restrict re, float* __restrict im, const float* __restrict weights, int n),
                     (re, im, weights, n))

bool losesNothing (const float* reductionDb, int numBins) noexcept
{
    return std::all_of (reductionDb, reductionDb + numBins, [] (float r) { return r == 0.0f; });
}
} // namespace

void MinimumPhase::prepare (int fftSize, int newFilterLength)
{
    size = fftSize;
    numBins = fftSize / 2 + 1;
    filterLength = std::min (newFilterLength, fftSize / 2);
    fft.init (size);
    re.assign (static_cast<size_t> (size), 0.0f);
    im.assign (static_cast<size_t> (size), 0.0f);
    for (auto* v : { &leftRe, &leftIm, &rightRe, &rightIm, &regionLeftRe, &regionLeftIm, &regionRightRe, &regionRightIm })
        v->assign (static_cast<size_t> (numBins), 0.0f);

    taper.assign (static_cast<size_t> (filterLength), 1.0f);
    const int fadeFrom = filterLength - filterLength / 4;
    for (int n = fadeFrom; n < filterLength; ++n)
        taper[static_cast<size_t> (n)] = 0.5f + 0.5f * std::cos (pi * (static_cast<float> (n - fadeFrom) + 0.5f) / static_cast<float> (filterLength - fadeFrom));
}

MinimumPhase::Zero MinimumPhase::design (const float* reductionLeftDb, const float* reductionRightDb, float* changeLeft,
                                         float* changeRight) noexcept
{
    const Zero zero { losesNothing (reductionLeftDb, numBins), losesNothing (reductionRightDb, numBins) };
    lastZero = zero;
    const auto length = static_cast<size_t> (filterLength);
    if (! (zero.left && zero.right))
    {
        cepstraOfLogMagnitudes (reductionLeftDb, reductionRightDb);
        foldOntoPositiveTime();
        exponentiate();
        const float* spectra[] = { leftRe.data(), leftIm.data(), rightRe.data(), rightIm.data() };
        impulseResponses (spectra, changeLeft, changeRight);
    }
    // The transforms' rounding crosses between the two channels: one that loses nothing is zero exactly.
    if (zero.left)
        std::fill (changeLeft, changeLeft + length, 0.0f);
    if (zero.right)
        std::fill (changeRight, changeRight + length, 0.0f);
    return zero;
}

void MinimumPhase::cepstraOfLogMagnitudes (const float* reductionLeftDb, const float* reductionRightDb) noexcept
{
    // ln |G| = -r ln10 / 20, even in frequency: its transform is real and even too, so one
    // complex transform gives both channels' cepstra, the left in re and the right in im.
    for (int k = 0; k < numBins; ++k)
    {
        re[static_cast<size_t> (k)] = -reductionLeftDb[k] * reduction::dbToNeperScale;
        im[static_cast<size_t> (k)] = -reductionRightDb[k] * reduction::dbToNeperScale;
    }
    for (int k = 1; k < numBins - 1; ++k)
    {
        re[static_cast<size_t> (size - k)] = re[static_cast<size_t> (k)];
        im[static_cast<size_t> (size - k)] = im[static_cast<size_t> (k)];
    }
    fft.transform (re.data(), im.data());
}

void MinimumPhase::foldOntoPositiveTime() noexcept
{
    // The causal cepstrum with the same even part: c[0], 2c[n] up to N/2, c[N/2], then nothing
    // (with the transform's 1/N).
    const float scale = 1.0f / static_cast<float> (size);
    const int half = size / 2;
    re[0] *= scale;
    im[0] *= scale;
    for (int n = 1; n < half; ++n)
    {
        re[static_cast<size_t> (n)] *= 2.0f * scale;
        im[static_cast<size_t> (n)] *= 2.0f * scale;
    }
    re[static_cast<size_t> (half)] *= scale;
    im[static_cast<size_t> (half)] *= scale;
    std::fill (re.begin() + half + 1, re.end(), 0.0f);
    std::fill (im.begin() + half + 1, im.end(), 0.0f);
    fft.transform (re.data(), im.data());
}

void MinimumPhase::exponentiate() noexcept
{
    // The two log spectra apart (each the transform of a real sequence), then each filter's
    // change e^z - 1.
    packed_spectra::unpack (re.data(), im.data(), leftRe.data(), leftIm.data(), rightRe.data(), rightIm.data(), size,
                            numBins);
    changeOfLogSpectrum (leftRe.data(), leftIm.data(), numBins);
    changeOfLogSpectrum (rightRe.data(), rightIm.data(), numBins);
    // A real filter's response is real at DC and at Nyquist.
    leftIm[0] = rightIm[0] = 0.0f;
    leftIm[static_cast<size_t> (numBins - 1)] = rightIm[static_cast<size_t> (numBins - 1)] = 0.0f;
}

void MinimumPhase::impulseResponses (const float* const* spectra, float* changeLeft, float* changeRight) noexcept
{
    // Z = L + iR, with Z[N-k] = conj L[k] + i conj R[k], back to time: the left response in re,
    // the right in im (the inverse as the forward transform with the parts swapped).
    packed_spectra::pack (spectra[0], spectra[1], spectra[2], spectra[3], re.data(), im.data(), size, numBins);
    fft.transform (im.data(), re.data());
    const float scale = 1.0f / static_cast<float> (size);
    for (int n = 0; n < filterLength; ++n)
    {
        const float t = taper[static_cast<size_t> (n)] * scale;
        changeLeft[n] = re[static_cast<size_t> (n)] * t;
        changeRight[n] = im[static_cast<size_t> (n)] * t;
    }
}

MinimumPhase::Zero MinimumPhase::designRegion (const float* weights, float* changeLeft, float* changeRight) noexcept
{
    const auto length = static_cast<size_t> (filterLength);
    if (! (lastZero.left && lastZero.right))
    {
        std::copy (leftRe.begin(), leftRe.end(), regionLeftRe.begin());
        std::copy (leftIm.begin(), leftIm.end(), regionLeftIm.begin());
        std::copy (rightRe.begin(), rightRe.end(), regionRightRe.begin());
        std::copy (rightIm.begin(), rightIm.end(), regionRightIm.begin());
        weigh (regionLeftRe.data(), regionLeftIm.data(), weights, numBins);
        weigh (regionRightRe.data(), regionRightIm.data(), weights, numBins);
        const float* spectra[] = { regionLeftRe.data(), regionLeftIm.data(), regionRightRe.data(), regionRightIm.data() };
        impulseResponses (spectra, changeLeft, changeRight);
    }
    if (lastZero.left)
        std::fill (changeLeft, changeLeft + length, 0.0f);
    if (lastZero.right)
        std::fill (changeRight, changeRight + length, 0.0f);
    return lastZero;
}
