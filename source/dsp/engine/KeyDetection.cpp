#include "engine/KeyDetection.h"

#include "engine/InputBound.h"
#include "spectral/Fft.h"
#include "spectral/PackedSpectra.h"
#include "spectral/SpectralKernels.h"
#include "spectral/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
void zero (std::vector<float>& v, int n) { v.assign (static_cast<size_t> (n), 0.0f); }

/** Nothing below the floor. */
VELMO_VECTOR_BODY void raiseToBody (float* __restrict x, float floor, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        x[i] = std::max (x[i], floor);
}
VELMO_VECTOR_CLONES (, raiseTo, , (float* __restrict x, float floor, int n), (x, floor, n))
} // namespace

void KeyDetection::prepare (int newFftSize, int newNumBins)
{
    fftSize = newFftSize;
    numBins = newNumBins;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        zero (ring[ch], fftSize);
        zero (smoothedPower[ch], numBins);
        zero (levels[ch], numBins + 2);
        zero (spectrumRe[ch], numBins);
        zero (spectrumIm[ch], numBins);
    }
    zero (re, fftSize);
    zero (im, fftSize);
    zero (noReduction, numBins + 2);
    ringCoding = channel_coding::Coding::leftRight;
    resetDisplayBands (bands);
}

void KeyDetection::restart() noexcept
{
    for (size_t ch = 0; ch < 2; ++ch)
    {
        std::fill (ring[ch].begin(), ring[ch].end(), 0.0f);
        std::fill (smoothedPower[ch].begin(), smoothedPower[ch].end(), 0.0f);
    }
}

void KeyDetection::take (const float* keyLeft, const float* keyRight, int offset, int ringPos, int count,
                         Mapping mapping) noexcept
{
    const float* l = keyLeft + offset;
    const float* r = (keyRight != nullptr ? keyRight : keyLeft) + offset;
    float* a = ring[0].data() + ringPos;
    float* b = ring[1].data() + ringPos;
    const bool monoKey = l == r;
    // The frame spans the ring: what it holds of a stereo key follows the mode too.
    if (! monoKey && ! mapping.monoSignal && mapping.coding != ringCoding)
    {
        channel_coding::recode (ring[0].data(), ring[1].data(), fftSize, ringCoding, mapping.coding);
        ringCoding = mapping.coding;
    }

    std::copy (l, l + count, a);
    input_bound::apply (a, count);
    if (monoKey)
    {
        std::copy (a, a + count, b);
        return;
    }
    std::copy (r, r + count, b);
    input_bound::apply (b, count);
    if (mapping.monoSignal)
    {
        for (int i = 0; i < count; ++i)
            a[i] = b[i] = (a[i] + b[i]) * 0.5f;
        return;
    }
    channel_coding::recode (a, b, count, channel_coding::Coding::leftRight, mapping.coding);
}

void KeyDetection::analyse (Fft& fft, const float* window, int writePos, float powerSmoothing, float powerFloor,
                            float normDb) noexcept
{
    // Oldest sample first, as the main signal's frame: both channels in one complex transform.
    const int n = fftSize;
    const int firstPart = n - writePos;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const float* samples = ring[ch].data();
        float* out = ch == 0 ? re.data() : im.data();
        packed_spectra::multiply (samples + writePos, window, out, firstPart);
        packed_spectra::multiply (samples, window + firstPart, out + firstPart, n - firstPart);
    }
    fft.transform (re.data(), im.data());

    float *ar = spectrumRe[0].data(), *ai = spectrumIm[0].data();
    float *br = spectrumRe[1].data(), *bi = spectrumIm[1].data();
    packed_spectra::unpack (re.data(), im.data(), ar, ai, br, bi, n, numBins);

    // Below the display's floor a key counts as silence, flat: the transform's rounding leaves
    // traces of one channel in the other some 140 dB down (the mid of a key that is all side),
    // which stand out of a silent neighbourhood and would otherwise cut a loud signal there.
    for (size_t ch = 0; ch < 2; ++ch)
    {
        float* level = levels[ch].data();
        kernels::selected().measureLevels (spectrumRe[ch].data(), spectrumIm[ch].data(), smoothedPower[ch].data(), level,
                                           numBins, powerSmoothing, powerFloor, normDb);
        raiseTo (level, DisplayBands::levelFloorDb, numBins);
    }
}

void KeyDetection::publish (const DisplayBandEdges& edges, int shown) noexcept
{
    const float* first = levels[shown == 1 ? 1 : 0].data();
    const float* second = levels[shown == 0 ? 0 : 1].data();
    updateDisplayBands (bands, edges, first, second, noReduction.data(), noReduction.data());
}
