#include "KeyDetection.h"

#include "Fft.h"
#include "SpectralKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** What the engine takes of any input sample: silence for a non-number, the bound's sign and size beyond it. */
float usable (float x) noexcept
{
    constexpr float bound = KeyDetection::largestInputMagnitude;
    const float magnitude = std::abs (x);
    return magnitude <= std::numeric_limits<float>::max() ? std::copysign (std::min (magnitude, bound), x) : 0.0f;
}

void zero (std::vector<float>& v, int n) { v.assign (static_cast<size_t> (n), 0.0f); }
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

    if (monoKey)
        for (int i = 0; i < count; ++i)
            a[i] = b[i] = usable (l[i]);
    else if (mapping.monoSignal)
        for (int i = 0; i < count; ++i)
            a[i] = b[i] = (usable (l[i]) + usable (r[i])) * 0.5f;
    else
    {
        for (int i = 0; i < count; ++i)
        {
            a[i] = usable (l[i]);
            b[i] = usable (r[i]);
        }
        channel_coding::recode (a, b, count, channel_coding::Coding::leftRight, mapping.coding);
    }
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
        for (int i = 0; i < firstPart; ++i)
            out[i] = samples[writePos + i] * window[i];
        for (int i = firstPart; i < n; ++i)
            out[i] = samples[i - firstPart] * window[i];
    }
    fft.transform (re.data(), im.data());

    // The two real spectra apart: A[k] = (Z[k] + conj Z[N-k]) / 2, B[k] = (Z[k] - conj Z[N-k]) / 2i.
    float *ar = spectrumRe[0].data(), *ai = spectrumIm[0].data();
    float *br = spectrumRe[1].data(), *bi = spectrumIm[1].data();
    ar[0] = re[0];
    br[0] = im[0];
    ai[0] = bi[0] = 0.0f;
    for (int k = 1; k < numBins; ++k)
    {
        const float zr = re[static_cast<size_t> (k)], zi = im[static_cast<size_t> (k)];
        const float mr = re[static_cast<size_t> (n - k)], mi = im[static_cast<size_t> (n - k)];
        ar[k] = (zr + mr) * 0.5f;
        ai[k] = (zi - mi) * 0.5f;
        br[k] = (zi + mi) * 0.5f;
        bi[k] = (zr - mr) * -0.5f;
    }
    ai[numBins - 1] = bi[numBins - 1] = 0.0f;

    for (size_t ch = 0; ch < 2; ++ch)
        kernels::selected().measureLevels (spectrumRe[ch].data(), spectrumIm[ch].data(), smoothedPower[ch].data(),
                                           levels[ch].data(), numBins, powerSmoothing, powerFloor, normDb);
}

void KeyDetection::publish (const DisplayBandEdges& edges, int shown) noexcept
{
    const float* first = levels[shown == 1 ? 1 : 0].data();
    const float* second = levels[shown == 0 ? 0 : 1].data();
    updateDisplayBands (bands, edges, first, second, noReduction.data(), noReduction.data());
}
