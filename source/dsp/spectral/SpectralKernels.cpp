/*
 * Turns a frame's spectrum into smoothed dB levels, levels into target reductions against a local
 * mean, and reductions into what the gain changes in each bin. Each step has a scalar loop and,
 * where the build allows, SSE2 and AVX2 versions that pass their last few bins to that scalar
 * loop, so a formula changed in one must change in all of them. The versions sit in tables with
 * one signature per step, and one table is picked at load time. Between calls the loops keep
 * nothing but the caller's power array.
 */
#include "spectral/SpectralKernels.h"

#include "spectral/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kernels
{
namespace
{
// Turns a natural logarithm into 10 log10: ln 100 = 4.605, times 4.3429 is 20 dB. The vector loops
// need it because their logarithm is natural.
constexpr float tenOverLn10 = 4.3429448f;
constexpr float largestFloat = std::numeric_limits<float>::max();

//==============================================================================
// Scalar: the definition, and the tail of every vector loop.

void measureLevelsScalar (const float* re, const float* im, float* power, float* level, int from, int numBins,
                          float smoothing, float floor, float offset) noexcept
{
    for (int k = from; k < numBins; ++k)
    {
        const float magnitude = re[k] * re[k] + im[k] * im[k];
        // One-pole smoothing: from a power of 1 and a new magnitude of 5, a smoothing of 0.25
        // gives 2. A smoothing of 1 takes the new value outright.
        float p = power[k] + (magnitude - power[k]) * smoothing;
        // Written as a negated comparison so that NaN, which fails every ordered comparison, is
        // caught along with infinity. Without the reset a single bad input would stay in power[k]
        // for good, since each call starts from the last result.
        if (! (p <= largestFloat))
            p = 0.0f;
        power[k] = p;
        // The floor keeps the logarithm finite in silent bins: with p = 0 and a floor of 1e-10 the
        // level is -100 dB before the offset. It must be a positive, normal number, because
        // logPositive in the vector loops accepts no other.
        level[k] = 10.0f * std::log10 (p + floor) - offset;
    }
}

void targetsScalar (const float* level, const float* prefix, const int* first, const int* afterLast,
                    const float* inverseCount, const float* focus, float threshold, const float* scale, float cap,
                    float* target, int from, int numBins) noexcept
{
    for (int k = from; k < numBins; ++k)
    {
        // The window runs from first to afterLast - 1. For levels -30, -20, -40 the prefix is 0,
        // -30, -50, -90, so first = 0 and afterLast = 3 give -90, and an inverse count of 1/3 a
        // mean of -30.
        const float windowSum = prefix[afterLast[k]] - prefix[first[k]];
        const float excess = level[k] - windowSum * inverseCount[k] - threshold;
        // The cap comes before the focus weight, so a bin with weight 0.5 reaches at most half the
        // cap. With level -20, mean -30, threshold 4, scale 0.5, cap 12 and focus 1 the target is
        // 3 dB.
        target[k] = std::min (std::max (excess, 0.0f) * scale[k], cap) * focus[k];
    }
}

void changesScalar (const float* reduction, float dbToNeper, float* re, float* im, int from, int numBins) noexcept
{
    for (int k = from; k < numBins; ++k)
    {
        // Skips the exponential and writes plain zeros, even where re or im is infinite and a
        // product with 0 would be NaN.
        if (reduction[k] == 0.0f)
        {
            re[k] = im[k] = 0.0f;
            continue;
        }
        // The gain minus 1, so adding the result to the original spectrum applies the gain. If
        // dbToNeper is ln 10 / 20, a reduction of 6.02 dB gives 0.5 - 1 = -0.5: a value of 2
        // becomes -1, and 2 - 1 leaves 1.
        const float change = std::exp (-reduction[k] * dbToNeper) - 1.0f;
        re[k] *= change;
        im[k] *= change;
    }
}

void measureLevelsPlain (const float* re, const float* im, float* power, float* level, int numBins, float smoothing,
                         float floor, float offset) noexcept
{
    measureLevelsScalar (re, im, power, level, 0, numBins, smoothing, floor, offset);
}

void targetsPlain (const float* level, const float* prefix, const int* first, const int* afterLast,
                   const float* inverseCount, const float* focus, float threshold, const float* scale, float cap,
                   float* target, int numBins) noexcept
{
    targetsScalar (level, prefix, first, afterLast, inverseCount, focus, threshold, scale, cap, target, 0, numBins);
}

void changesPlain (const float* reduction, float dbToNeper, float* re, float* im, int numBins) noexcept
{
    changesScalar (reduction, dbToNeper, re, im, 0, numBins);
}

// The entries are positional and must follow the order of the members in Table. The Plain wrappers
// exist because Table's signatures have no starting bin.
const Table scalarTable { measureLevelsPlain, targetsPlain, changesPlain };

#if VELMO_VECTOR_MATH_SSE2
//==============================================================================
void measureLevelsSse2 (const float* re, const float* im, float* power, float* level, int numBins, float smoothing,
                        float floor, float offset) noexcept
{
    const __m128 s = _mm_set1_ps (smoothing), largest = _mm_set1_ps (largestFloat);
    const __m128 f = _mm_set1_ps (floor), toDb = _mm_set1_ps (tenOverLn10), o = _mm_set1_ps (offset);
    int k = 0;
    // Takes whole groups of four and leaves k at the first bin not done: with 1025 bins the scalar
    // call below handles only bin 1024. Loads are unaligned, so the arrays need no special
    // alignment.
    for (; k + 4 <= numBins; k += 4)
    {
        const __m128 r = _mm_loadu_ps (re + k), i = _mm_loadu_ps (im + k);
        const __m128 magnitude = _mm_add_ps (_mm_mul_ps (r, r), _mm_mul_ps (i, i));
        __m128 p = _mm_loadu_ps (power + k);
        p = _mm_add_ps (p, _mm_mul_ps (_mm_sub_ps (magnitude, p), s));
        // Masked before both the store and the logarithm: a bad value must not reach the next
        // call, and logPositive takes finite lanes only.
        p = _mm_and_ps (p, _mm_cmple_ps (p, largest)); // NaN and infinity restart at 0
        _mm_storeu_ps (power + k, p);
        _mm_storeu_ps (level + k, _mm_sub_ps (_mm_mul_ps (vectormath::logPositive (_mm_add_ps (p, f)), toDb), o));
    }
    measureLevelsScalar (re, im, power, level, k, numBins, smoothing, floor, offset);
}

void targetsSse2 (const float* level, const float* prefix, const int* first, const int* afterLast,
                  const float* inverseCount, const float* focus, float threshold, const float* scale, float cap,
                  float* target, int numBins) noexcept
{
    const __m128 t = _mm_set1_ps (threshold), c = _mm_set1_ps (cap), zero = _mm_setzero_ps();
    // SSE2 has no gather instruction, so the four prefix entries are read one by one.
    const auto gather = [prefix] (const int* index) {
        return _mm_setr_ps (prefix[index[0]], prefix[index[1]], prefix[index[2]], prefix[index[3]]);
    };
    int k = 0;
    for (; k + 4 <= numBins; k += 4)
    {
        const __m128 windowSum = _mm_sub_ps (gather (afterLast + k), gather (first + k));
        const __m128 mean = _mm_mul_ps (windowSum, _mm_loadu_ps (inverseCount + k));
        const __m128 excess = _mm_sub_ps (_mm_sub_ps (_mm_loadu_ps (level + k), mean), t);
        const __m128 r = _mm_min_ps (_mm_mul_ps (_mm_max_ps (excess, zero), _mm_loadu_ps (scale + k)), c);
        _mm_storeu_ps (target + k, _mm_mul_ps (r, _mm_loadu_ps (focus + k)));
    }
    targetsScalar (level, prefix, first, afterLast, inverseCount, focus, threshold, scale, cap, target, k, numBins);
}

void changesSse2 (const float* reduction, float dbToNeper, float* re, float* im, int numBins) noexcept
{
    const __m128 scale = _mm_set1_ps (-dbToNeper);
    int k = 0;
    for (; k + 4 <= numBins; k += 4)
    {
        const __m128 r = _mm_loadu_ps (reduction + k);
        const __m128 uncut = _mm_cmpeq_ps (r, _mm_setzero_ps());
        // Skips the exponential when all four bins are uncut. A mixed group such as 0, 6, 0, 3 dB
        // goes on, and the mask clears lanes 0 and 2 below.
        if (_mm_movemask_ps (uncut) == 0xf)
        {
            _mm_storeu_ps (re + k, _mm_setzero_ps());
            _mm_storeu_ps (im + k, _mm_setzero_ps());
            continue;
        }
        // vectormath::exp clamps its input at -87, which does no harm here: the gain is by then so
        // small that the change rounds to -1.
        const __m128 change = _mm_sub_ps (vectormath::exp (_mm_mul_ps (r, scale)), _mm_set1_ps (1.0f));
        _mm_storeu_ps (re + k, _mm_andnot_ps (uncut, _mm_mul_ps (_mm_loadu_ps (re + k), change)));
        _mm_storeu_ps (im + k, _mm_andnot_ps (uncut, _mm_mul_ps (_mm_loadu_ps (im + k), change)));
    }
    changesScalar (reduction, dbToNeper, re, im, k, numBins);
}

const Table sse2Table { measureLevelsSse2, targetsSse2, changesSse2 };
#endif

#if VELMO_VECTOR_MATH_AVX2
//==============================================================================
VELMO_AVX2 void measureLevelsAvx2 (const float* re, const float* im, float* power, float* level, int numBins,
                                   float smoothing, float floor, float offset) noexcept
{
    const __m256 s = _mm256_set1_ps (smoothing), largest = _mm256_set1_ps (largestFloat);
    const __m256 f = _mm256_set1_ps (floor), toDb = _mm256_set1_ps (tenOverLn10), o = _mm256_set1_ps (offset);
    int k = 0;
    for (; k + 8 <= numBins; k += 8)
    {
        const __m256 r = _mm256_loadu_ps (re + k), i = _mm256_loadu_ps (im + k);
        // A fused multiply-add rounds once where the other versions round twice, so results can
        // differ from theirs in the last bits. Compare the tables with a tolerance, not for
        // equality.
        const __m256 magnitude = _mm256_fmadd_ps (r, r, _mm256_mul_ps (i, i));
        __m256 p = _mm256_loadu_ps (power + k);
        p = _mm256_fmadd_ps (_mm256_sub_ps (magnitude, p), s, p);
        p = _mm256_and_ps (p, _mm256_cmp_ps (p, largest, _CMP_LE_OQ)); // NaN and infinity restart at 0
        _mm256_storeu_ps (power + k, p);
        _mm256_storeu_ps (level + k, _mm256_fmsub_ps (vectormath::logPositive8 (_mm256_add_ps (p, f)), toDb, o));
    }
    measureLevelsScalar (re, im, power, level, k, numBins, smoothing, floor, offset);
}

/** prefix[indices[lane]] for eight lanes, prefix holding size entries. When the eight
    indices lie within sixteen entries of each other, as the window edges of neighbouring bins
    do, two loads and two in-register permutes pick them, several times cheaper than a gather;
    any other indices are gathered. */
VELMO_AVX2 inline __m256 lookUpEight (const float* prefix, int size, const int* indices) noexcept
{
    const __m256i index = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (indices));
    // Held back near the end so that both loads stay inside prefix: with size = 1025 and a first
    // index of 1020, start is 1009 and the last entry read is 1024. An array of fewer than 16
    // entries makes start negative and takes the gather.
    const int start = std::min (indices[0], size - 16);
    const __m256i local = _mm256_sub_epi32 (index, _mm256_set1_epi32 (start));
    // Each local index must lie in 0 .. 15 (unsigned: a negative one is huge).
    const __m256i outside = _mm256_xor_si256 (_mm256_max_epu32 (local, _mm256_set1_epi32 (15)), _mm256_set1_epi32 (15));
    // testz returns 1 only when no lane is outside. Since start comes from the first index, a
    // later index below it also ends up here.
    if (start < 0 || _mm256_testz_si256 (outside, outside) == 0)
        return _mm256_i32gather_ps (prefix, index, 4);
    // The permute looks at the low three bits of each local index only, so both halves are
    // permuted alike. Local index 11 takes lane 3 of each, and the blend keeps the high one,
    // prefix[start + 8 + 3].
    const __m256 low = _mm256_permutevar8x32_ps (_mm256_loadu_ps (prefix + start), local);
    const __m256 high = _mm256_permutevar8x32_ps (_mm256_loadu_ps (prefix + start + 8), local);
    // Bit 3 of the local index picks the upper eight: moved to the sign bit, it drives the blend.
    return _mm256_blendv_ps (low, high, _mm256_castsi256_ps (_mm256_slli_epi32 (local, 28)));
}

VELMO_AVX2 void targetsAvx2 (const float* level, const float* prefix, const int* first, const int* afterLast,
                             const float* inverseCount, const float* focus, float threshold, const float* scale, float cap,
                             float* target, int numBins) noexcept
{
    const __m256 t = _mm256_set1_ps (threshold), c = _mm256_set1_ps (cap);
    const __m256 zero = _mm256_setzero_ps();
    // One entry more than there are bins, because a window that reaches the last bin has afterLast
    // = numBins.
    const int prefixSize = numBins + 1;
    int k = 0;
    for (; k + 8 <= numBins; k += 8)
    {
        const __m256 windowSum = _mm256_sub_ps (lookUpEight (prefix, prefixSize, afterLast + k),
                                                lookUpEight (prefix, prefixSize, first + k));
        const __m256 mean = _mm256_mul_ps (windowSum, _mm256_loadu_ps (inverseCount + k));
        const __m256 excess = _mm256_sub_ps (_mm256_sub_ps (_mm256_loadu_ps (level + k), mean), t);
        const __m256 r = _mm256_min_ps (_mm256_mul_ps (_mm256_max_ps (excess, zero), _mm256_loadu_ps (scale + k)), c);
        _mm256_storeu_ps (target + k, _mm256_mul_ps (r, _mm256_loadu_ps (focus + k)));
    }
    targetsScalar (level, prefix, first, afterLast, inverseCount, focus, threshold, scale, cap, target, k, numBins);
}

VELMO_AVX2 void changesAvx2 (const float* reduction, float dbToNeper, float* re, float* im, int numBins) noexcept
{
    const __m256 scale = _mm256_set1_ps (-dbToNeper);
    int k = 0;
    for (; k + 8 <= numBins; k += 8)
    {
        const __m256 r = _mm256_loadu_ps (reduction + k);
        const __m256 uncut = _mm256_cmp_ps (r, _mm256_setzero_ps(), _CMP_EQ_OQ);
        if (_mm256_movemask_ps (uncut) == 0xff)
        {
            _mm256_storeu_ps (re + k, _mm256_setzero_ps());
            _mm256_storeu_ps (im + k, _mm256_setzero_ps());
            continue;
        }
        const __m256 change = _mm256_sub_ps (vectormath::exp8 (_mm256_mul_ps (r, scale)), _mm256_set1_ps (1.0f));
        _mm256_storeu_ps (re + k, _mm256_andnot_ps (uncut, _mm256_mul_ps (_mm256_loadu_ps (re + k), change)));
        _mm256_storeu_ps (im + k, _mm256_andnot_ps (uncut, _mm256_mul_ps (_mm256_loadu_ps (im + k), change)));
    }
    changesScalar (reduction, dbToNeper, re, im, k, numBins);
}

const Table avx2Table { measureLevelsAvx2, targetsAvx2, changesAvx2 };
#endif

const Table& choose() noexcept
{
#if VELMO_VECTOR_MATH_AVX2
    // The AVX2 code would stop with an illegal instruction on a CPU without it, so its table is
    // handed out only after this check. SSE2 needs none, being part of what the build already
    // targets.
    if (cpu::hasAvx2Fma())
        return avx2Table;
#endif
#if VELMO_VECTOR_MATH_SSE2
    return sse2Table;
#else
    return scalarTable;
#endif
}

// Set during this file's dynamic initialisation where the CPU is asked, so static initialisers in
// other files must not rely on selected(). The tables hold only function addresses and are ready
// before that.
const Table& chosen = choose();
} // namespace

const Table& selected() noexcept { return chosen; }

const Table* scalar() noexcept { return &scalarTable; }

const Table* sse2() noexcept
{
#if VELMO_VECTOR_MATH_SSE2
    return &sse2Table;
#else
    return nullptr;
#endif
}

const Table* avx2() noexcept
{
#if VELMO_VECTOR_MATH_AVX2
    // Repeats the CPU check, so a caller that tests for nullptr can run whatever table it gets.
    return cpu::hasAvx2Fma() ? &avx2Table : nullptr;
#else
    return nullptr;
#endif
}
} // namespace kernels
