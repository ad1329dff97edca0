#include "live/LiveFilter.h"

#include "spectral/PackedSpectra.h"
#include "spectral/VectorMath.h"

#include <algorithm>
#include <cmath>

#if VELMO_AVX2_PATH
 #include <immintrin.h>
#endif

namespace
{
constexpr float pi = 3.1415927f;

/** out[i] = tail[i] + sum over j of taps[j] x[i - j], x indexed back from its pointer. */
VELMO_VECTOR_BODY void directFormPlainBody (const float* __restrict taps, int numTaps, const float* __restrict x,
                                            const float* __restrict tail, float* __restrict out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = tail[i];
    for (int j = 0; j < numTaps; ++j)
    {
        const float h = taps[j];
        const float* from = x - j;
        for (int i = 0; i < count; ++i)
            out[i] += h * from[i];
    }
}
VELMO_VECTOR_CLONES (, directFormPlain, ,
                     (const float* __restrict taps, int numTaps, const float* __restrict x,
                      const float* __restrict tail, float* __restrict out, int count),
                     (taps, numTaps, x, tail, out, count))

/** How far past a run the buffers the fast paths read and write reach: they work in whole groups
    of 32 outputs. */
constexpr int overhang = 32;

#if VELMO_AVX2_PATH
/** The direct form for up to `groups` times 8 outputs, held in registers across every tap. */
template <int groups>
VELMO_AVX2 inline void directFormGroups (const float* taps, int numTaps, const float* x, const float* tail,
                                         float* out) noexcept
{
    __m256 sum[groups];
    for (int g = 0; g < groups; ++g)
        sum[g] = _mm256_loadu_ps (tail + 8 * g);
    for (int j = 0; j < numTaps; ++j)
    {
        const __m256 h = _mm256_broadcast_ss (taps + j);
        const float* from = x - j;
        for (int g = 0; g < groups; ++g)
            sum[g] = _mm256_fmadd_ps (h, _mm256_loadu_ps (from + 8 * g), sum[g]);
    }
    for (int g = 0; g < groups; ++g)
        _mm256_storeu_ps (out + 8 * g, sum[g]);
}

/** Reads and writes up to overhang - 1 samples past the run. */
VELMO_AVX2 void directFormAvx2 (const float* taps, int numTaps, const float* x, const float* tail, float* out,
                                int count) noexcept
{
    for (int i = 0; i < count; i += 32)
    {
        switch ((std::min (count - i, 32) + 7) / 8)
        {
            case 1:
                directFormGroups<1> (taps, numTaps, x + i, tail + i, out + i);
                break;
            case 2:
                directFormGroups<2> (taps, numTaps, x + i, tail + i, out + i);
                break;
            case 3:
                directFormGroups<3> (taps, numTaps, x + i, tail + i, out + i);
                break;
            default:
                directFormGroups<4> (taps, numTaps, x + i, tail + i, out + i);
                break;
        }
    }
}

/** y = the sum over partitions of x[p] h[p], bins outer so that each sum stays in registers. */
VELMO_AVX2 void sumOfProductsAvx2 (const float* const* x, const float* const* h, int count, int stride, float* y) noexcept
{
    for (int k = 0; k < stride; k += 8)
    {
        __m256 sumRe = _mm256_setzero_ps(), sumIm = _mm256_setzero_ps();
        for (int p = 0; p < count; ++p)
        {
            const __m256 ar = _mm256_loadu_ps (x[p] + k), ai = _mm256_loadu_ps (x[p] + stride + k);
            const __m256 br = _mm256_loadu_ps (h[p] + k), bi = _mm256_loadu_ps (h[p] + stride + k);
            sumRe = _mm256_fmadd_ps (ar, br, _mm256_fnmadd_ps (ai, bi, sumRe));
            sumIm = _mm256_fmadd_ps (ar, bi, _mm256_fmadd_ps (ai, br, sumIm));
        }
        _mm256_storeu_ps (y + k, sumRe);
        _mm256_storeu_ps (y + stride + k, sumIm);
    }
}
#endif

void directForm (const float* taps, int numTaps, const float* x, const float* tail, float* out, int count) noexcept
{
#if VELMO_AVX2_PATH
    if (cpu::hasAvx2Fma())
        return directFormAvx2 (taps, numTaps, x, tail, out, count);
#endif
    directFormPlain (taps, numTaps, x, tail, out, count);
}

/** y += x h, complex, bin by bin. */
VELMO_VECTOR_BODY void multiplyAccumulatePlainBody (const float* __restrict xr, const float* __restrict xi,
                                                    const float* __restrict hr, const float* __restrict hi,
                                                    float* __restrict yr, float* __restrict yi, int n) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        yr[k] += xr[k] * hr[k] - xi[k] * hi[k];
        yi[k] += xr[k] * hi[k] + xi[k] * hr[k];
    }
}
VELMO_VECTOR_CLONES (, multiplyAccumulatePlain, ,
                     (const float* __restrict xr, const float* __restrict xi, const float* __restrict hr,
                      const float* __restrict hi, float* __restrict yr, float* __restrict yi, int n),
                     (xr, xi, hr, hi, yr, yi, n))

/** y = the sum over partitions of x[p] h[p], complex, each [re | im] at stride (a multiple of 8). */
void sumOfProducts (const float* const* x, const float* const* h, int count, int stride, float* y) noexcept
{
#if VELMO_AVX2_PATH
    if (cpu::hasAvx2Fma())
        return sumOfProductsAvx2 (x, h, count, stride, y);
#endif
    std::fill (y, y + 2 * stride, 0.0f);
    for (int p = 0; p < count; ++p)
        multiplyAccumulatePlain (x[p], x[p] + stride, h[p], h[p] + stride, y, y + stride, stride);
}

/** out = from + (to - from) a, the crossfade's blend. */
VELMO_VECTOR_BODY void blendBody (const float* __restrict from, float* __restrict to, const float* __restrict a,
                                  int n) noexcept
{
    for (int i = 0; i < n; ++i)
        to[i] = from[i] + (to[i] - from[i]) * a[i];
}
VELMO_VECTOR_CLONES (, blend, , (const float* __restrict from, float* __restrict to, const float* __restrict a, int n),
                     (from, to, a, n))

/** The two real sequences' spectra out of Z = A + iB (size n), into [A re, A im, B re, B im] at stride. */
void separate (const float* zr, const float* zi, int n, float* out, int stride) noexcept
{
    packed_spectra::unpack (zr, zi, out, out + stride, out + 2 * stride, out + 3 * stride, n, n / 2 + 1);
}

/** Z = A + iB again from [A re, A im, B re, B im] (k = 0 ... n / 2), with the mirrored bins. */
void combine (const float* in, int stride, int n, float* zr, float* zi) noexcept
{
    packed_spectra::pack (in, in + stride, in + 2 * stride, in + 3 * stride, zr, zi, n, n / 2 + 1);
}
} // namespace

void LiveFilter::prepare (int newBlockSize, int filterLength, int newCrossfadeLength)
{
    blockSize = newBlockSize;
    numPartitions = std::clamp (filterLength / blockSize, 2, maxPartitions);
    stride = (blockSize + 1 + 7) / 8 * 8; // bins 0 ... blockSize, padded for eight-lane loops
    crossfadeLength = std::max (1, newCrossfadeLength);
    const auto twoBlocks = static_cast<size_t> (2 * blockSize);
    const auto spectra = static_cast<size_t> ((numPartitions - 1) * 4 * stride);

    fft.init (2 * blockSize);
    workRe.assign (twoBlocks, 0.0f);
    workIm.assign (twoBlocks, 0.0f);
    history.assign (spectra, 0.0f);
    accumulated.assign (static_cast<size_t> (4 * stride), 0.0f);
    // The run buffers reach past a block for the fast paths' whole groups.
    const auto padded = static_cast<size_t> (blockSize + overhang);
    for (int ch = 0; ch < 2; ++ch)
    {
        input[ch].assign (twoBlocks + static_cast<size_t> (overhang), 0.0f);
        latest[ch].assign (padded, 0.0f);
        faded[ch].assign (padded, 0.0f);
    }
    for (auto& slot : slots)
    {
        slot.spectra.assign (spectra, 0.0f);
        for (int ch = 0; ch < 2; ++ch)
        {
            slot.head[ch].assign (static_cast<size_t> (blockSize), 0.0f);
            slot.tail[ch].assign (padded, 0.0f);
        }
    }
    // A raised cosine that reaches the new filters on the crossfade's last sample.
    fadeIn.resize (static_cast<size_t> (crossfadeLength + blockSize));
    for (int i = 0; i < crossfadeLength + blockSize; ++i)
        fadeIn[static_cast<size_t> (i)] = i + 1 >= crossfadeLength ? 1.0f
                                                                   : 0.5f - 0.5f * std::cos (pi * static_cast<float> (i + 1) / static_cast<float> (crossfadeLength));
    reset();
}

void LiveFilter::reset() noexcept
{
    for (auto& channel : input)
        std::fill (channel.begin(), channel.end(), 0.0f);
    std::fill (history.begin(), history.end(), 0.0f);
    for (auto& slot : slots)
    {
        slot.zero = { true, true };
        for (auto& tail : slot.tail)
            std::fill (tail.begin(), tail.end(), 0.0f);
    }
    fill = 0;
    newest = 0;
    sinceChange = crossfadeLength;
}

void LiveFilter::restart (const float* ringLeft, const float* ringRight, int ringSize, int oldest) noexcept
{
    reset();
    // The last numPartitions blocks of the ring, oldest first: the first only as the
    // previous half of the second's transform.
    const int mask = ringSize - 1;
    const int first = oldest + ringSize - numPartitions * blockSize;
    for (int b = 0; b < numPartitions; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* ring = ch == 0 ? ringLeft : ringRight;
            float* x = input[ch].data();
            std::copy (x + blockSize, x + 2 * blockSize, x);
            for (int i = 0; i < blockSize; ++i)
                x[blockSize + i] = ring[(first + b * blockSize + i) & mask];
        }
        if (b > 0)
            takeBlockSpectrum();
    }
    for (auto& channel : input)
        std::copy (channel.begin() + blockSize, channel.begin() + 2 * blockSize, channel.begin());
}

void LiveFilter::recode (channel_coding::Coding from, channel_coding::Coding to) noexcept
{
    if (from == to)
        return;
    channel_coding::recode (input[0].data(), input[1].data(), 2 * blockSize, from, to);
    // Each history entry holds the left's real and imaginary parts, then the right's: the
    // coding is linear, so it takes the spectra as it takes the samples.
    for (int entry = 0; entry < numPartitions - 1; ++entry)
    {
        float* spectra = history.data() + entry * 4 * stride;
        channel_coding::recode (spectra, spectra + 2 * stride, stride, from, to);
        channel_coding::recode (spectra + stride, spectra + 3 * stride, stride, from, to);
    }
    // The later partitions' output over this block came from the old history: made again.
    if (fill < blockSize)
    {
        computeTail (slots[static_cast<size_t> (current)]);
        if (fading())
            computeTail (slots[static_cast<size_t> (1 - current)]);
    }
}

bool LiveFilter::isIdle() const noexcept
{
    const auto& newestSlot = slots[static_cast<size_t> (current)];
    return newestSlot.zero[0] && newestSlot.zero[1] && ! fading();
}

float* LiveFilter::historyEntry (int age) noexcept
{
    const int entries = numPartitions - 1;
    const int index = (newest - age + entries) % entries;
    return history.data() + index * 4 * stride;
}

void LiveFilter::takeBlockSpectrum() noexcept
{
    std::copy (input[0].begin(), input[0].begin() + 2 * blockSize, workRe.begin());
    std::copy (input[1].begin(), input[1].begin() + 2 * blockSize, workIm.begin());
    fft.transform (workRe.data(), workIm.data());
    newest = (newest + 1) % (numPartitions - 1);
    separate (workRe.data(), workIm.data(), 2 * blockSize, historyEntry (0), stride);
}

void LiveFilter::setFilters (const float* left, const float* right, bool leftZero, bool rightZero) noexcept
{
    current = 1 - current;
    Slot& slot = slots[static_cast<size_t> (current)];
    slot.zero = { leftZero, rightZero };
    sinceChange = 0;
    if (leftZero && rightZero)
    {
        for (auto& tail : slot.tail)
            std::fill (tail.begin(), tail.end(), 0.0f);
        return;
    }

    const auto n = static_cast<size_t> (blockSize);
    std::copy (left, left + n, slot.head[0].begin());
    std::copy (right, right + n, slot.head[1].begin());
    for (int p = 1; p < numPartitions; ++p)
    {
        const auto from = static_cast<size_t> (p * blockSize);
        std::copy (left + from, left + from + n, workRe.begin());
        std::copy (right + from, right + from + n, workIm.begin());
        std::fill (workRe.begin() + static_cast<std::ptrdiff_t> (n), workRe.end(), 0.0f);
        std::fill (workIm.begin() + static_cast<std::ptrdiff_t> (n), workIm.end(), 0.0f);
        fft.transform (workRe.data(), workIm.data());
        separate (workRe.data(), workIm.data(), 2 * blockSize, slot.spectra.data() + (p - 1) * 4 * stride, stride);
    }
    // Within a block the later partitions' part of it is due now; at its end the next block's
    // is computed with the rest.
    if (fill < blockSize)
        computeTail (slot);
}

void LiveFilter::computeTail (Slot& slot) noexcept
{
    if (slot.zero[0] && slot.zero[1])
    {
        for (auto& tail : slot.tail)
            std::fill (tail.begin(), tail.end(), 0.0f);
        return;
    }
    // Overlap-save: partition p meets the spectrum of the block p blocks back; the last half of
    // the sum's inverse transform is their output over this block.
    float* y = accumulated.data(); // the bins past blockSize are zero throughout
    std::array<const float*, maxPartitions> x {}, h {};
    for (int ch = 0; ch < 2; ++ch)
    {
        const int o = 2 * ch * stride;
        if (slot.zero[static_cast<size_t> (ch)])
        {
            std::fill (y + o, y + o + 2 * stride, 0.0f);
            continue;
        }
        for (int p = 1; p < numPartitions; ++p)
        {
            x[static_cast<size_t> (p - 1)] = historyEntry (p - 1) + o;
            h[static_cast<size_t> (p - 1)] = slot.spectra.data() + (p - 1) * 4 * stride + o;
        }
        sumOfProducts (x.data(), h.data(), numPartitions - 1, stride, y + o);
    }
    combine (y, stride, 2 * blockSize, workRe.data(), workIm.data());
    fft.transform (workIm.data(), workRe.data()); // the inverse, with the parts swapped
    const float scale = 1.0f / static_cast<float> (2 * blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        slot.tail[0][static_cast<size_t> (i)] = workRe[static_cast<size_t> (blockSize + i)] * scale;
        slot.tail[1][static_cast<size_t> (i)] = workIm[static_cast<size_t> (blockSize + i)] * scale;
    }
}

void LiveFilter::finishBlock() noexcept
{
    takeBlockSpectrum();
    for (auto& channel : input)
        std::copy (channel.begin() + blockSize, channel.begin() + 2 * blockSize, channel.begin());
    fill = 0;
    computeTail (slots[static_cast<size_t> (current)]);
    if (fading())
        computeTail (slots[static_cast<size_t> (1 - current)]);
}

void LiveFilter::runSlot (const Slot& slot, std::array<std::vector<float>, 2>& out, int count) noexcept
{
    for (int ch = 0; ch < 2; ++ch)
    {
        float* o = out[static_cast<size_t> (ch)].data();
        if (slot.zero[static_cast<size_t> (ch)])
        {
            std::fill (o, o + count, 0.0f);
            continue;
        }
        const float* x = input[static_cast<size_t> (ch)].data() + blockSize + fill;
        directForm (slot.head[static_cast<size_t> (ch)].data(), blockSize, x,
                    slot.tail[static_cast<size_t> (ch)].data() + fill, o, count);
    }
}

void LiveFilter::process (const float* inLeft, const float* inRight, float* changeLeft, float* changeRight,
                          int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        if (fill == blockSize)
            finishBlock();
        const int count = std::min (blockSize - fill, numSamples - done);
        std::copy (inLeft + done, inLeft + done + count, input[0].begin() + blockSize + fill);
        std::copy (inRight + done, inRight + done + count, input[1].begin() + blockSize + fill);

        runSlot (slots[static_cast<size_t> (current)], latest, count);
        if (fading())
        {
            runSlot (slots[static_cast<size_t> (1 - current)], faded, count);
            const float* a = fadeIn.data() + sinceChange;
            blend (faded[0].data(), latest[0].data(), a, count);
            blend (faded[1].data(), latest[1].data(), a, count);
            sinceChange = std::min (sinceChange + count, crossfadeLength);
        }
        std::copy (latest[0].begin(), latest[0].begin() + count, changeLeft + done);
        std::copy (latest[1].begin(), latest[1].begin() + count, changeRight + done);
        fill += count;
        done += count;
    }
}
