#include "Fft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>
 #define VELMO_FFT_HAS_AVX_PATH 1
#else
 #define VELMO_FFT_HAS_AVX_PATH 0
#endif

namespace
{
constexpr float twoPi = 6.2831855f;

bool cpuHasAvx() noexcept
{
#if VELMO_FFT_HAS_AVX_PATH && defined(__GNUC__)
    return __builtin_cpu_supports ("avx");
#else
    return false;
#endif
}
} // namespace

void Fft::init (int newSize)
{
    size = newSize;
    const auto half = static_cast<size_t> (std::max (size / 2, 0));

    cosTable.assign (half, 0.0f);
    negSinTable.assign (half, 0.0f);
    for (size_t i = 0; i < half; ++i)
    {
        const float theta = static_cast<float> (i) * twoPi / static_cast<float> (size);
        cosTable[i] = std::cos (theta);
        negSinTable[i] = -std::sin (theta);
    }

    bitReverse.assign (static_cast<size_t> (std::max (size, 0)), 0);
    if (size <= 0)
        return;

    int bits = 0;
    for (int n = 1; n < size; n *= 2)
        ++bits;

    for (int j = 0; j < size; ++j)
    {
        int reversed = 0;
        for (int k = 0; k < bits; ++k)
            if ((j >> k) & 1)
                reversed |= 1 << (bits - 1 - k);
        bitReverse[static_cast<size_t> (j)] = reversed;
    }

    // Per-stage twiddles: the stage with half-length h uses table entries k * N / 2h,
    // stored contiguously from index h - 1.
    stageCos.assign (static_cast<size_t> (size), 0.0f);
    stageNegSin.assign (static_cast<size_t> (size), 0.0f);
    for (int h = 1; h < size; h *= 2)
    {
        const int stride = size / (2 * h);
        for (int k = 0; k < h; ++k)
        {
            stageCos[static_cast<size_t> (h - 1 + k)] = cosTable[static_cast<size_t> (k * stride)];
            stageNegSin[static_cast<size_t> (h - 1 + k)] = negSinTable[static_cast<size_t> (k * stride)];
        }
    }

    scratchRe.assign (static_cast<size_t> (size), 0.0f);
    scratchIm.assign (static_cast<size_t> (size), 0.0f);
    useAvx = size >= 64 && cpuHasAvx();
}

void Fft::transform (float* re, float* im) noexcept
{
#if VELMO_FFT_HAS_AVX_PATH
    if (useAvx)
    {
        transformAvx (re, im);
        return;
    }
#endif
    transformScalar (re, im);
}

void Fft::transformScalar (float* re, float* im) noexcept
{
    const int n = size;
    if (n <= 0)
        return;

    for (int i = 0; i < n; ++i)
    {
        const int j = bitReverse[static_cast<size_t> (i)];
        if (j > i)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }
    }

    for (int length = 2; length <= n; length *= 2)
    {
        const int h = length / 2;
        const int stride = n / length;
        for (int p = 0; p < n; p += length)
        {
            for (int k = 0; k < h; ++k)
            {
                const float wr = cosTable[static_cast<size_t> (k * stride)];
                const float wi = negSinTable[static_cast<size_t> (k * stride)];
                const int a = p + k;
                const int b = a + h;
                const float tr = wr * re[b] - wi * im[b];
                const float ti = wi * re[b] + wr * im[b];
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] = re[a] + tr;
                im[a] = im[a] + ti;
            }
        }
    }
}

#if VELMO_FFT_HAS_AVX_PATH

namespace
{
// Multiplies x[b] by w and forms the two butterfly outputs: a + w b and a - w b.
__attribute__ ((target ("avx"))) inline void butterfly8 (float* reA, float* imA, float* reB, float* imB,
                                                          __m256 wr, __m256 wi) noexcept
{
    const __m256 rb = _mm256_loadu_ps (reB);
    const __m256 ib = _mm256_loadu_ps (imB);
    const __m256 ra = _mm256_loadu_ps (reA);
    const __m256 ia = _mm256_loadu_ps (imA);
    const __m256 tr = _mm256_sub_ps (_mm256_mul_ps (wr, rb), _mm256_mul_ps (wi, ib));
    const __m256 ti = _mm256_add_ps (_mm256_mul_ps (wi, rb), _mm256_mul_ps (wr, ib));
    _mm256_storeu_ps (reB, _mm256_sub_ps (ra, tr));
    _mm256_storeu_ps (imB, _mm256_sub_ps (ia, ti));
    _mm256_storeu_ps (reA, _mm256_add_ps (ra, tr));
    _mm256_storeu_ps (imA, _mm256_add_ps (ia, ti));
}

// rows[j][i] <- rows[i][j]
__attribute__ ((target ("avx"))) inline void transpose8x8 (__m256* rows) noexcept
{
    const __m256 t0 = _mm256_unpacklo_ps (rows[0], rows[1]);
    const __m256 t1 = _mm256_unpackhi_ps (rows[0], rows[1]);
    const __m256 t2 = _mm256_unpacklo_ps (rows[2], rows[3]);
    const __m256 t3 = _mm256_unpackhi_ps (rows[2], rows[3]);
    const __m256 t4 = _mm256_unpacklo_ps (rows[4], rows[5]);
    const __m256 t5 = _mm256_unpackhi_ps (rows[4], rows[5]);
    const __m256 t6 = _mm256_unpacklo_ps (rows[6], rows[7]);
    const __m256 t7 = _mm256_unpackhi_ps (rows[6], rows[7]);
    const __m256 u0 = _mm256_shuffle_ps (t0, t2, 0x44);
    const __m256 u1 = _mm256_shuffle_ps (t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps (t1, t3, 0x44);
    const __m256 u3 = _mm256_shuffle_ps (t1, t3, 0xEE);
    const __m256 u4 = _mm256_shuffle_ps (t4, t6, 0x44);
    const __m256 u5 = _mm256_shuffle_ps (t4, t6, 0xEE);
    const __m256 u6 = _mm256_shuffle_ps (t5, t7, 0x44);
    const __m256 u7 = _mm256_shuffle_ps (t5, t7, 0xEE);
    rows[0] = _mm256_permute2f128_ps (u0, u4, 0x20);
    rows[1] = _mm256_permute2f128_ps (u1, u5, 0x20);
    rows[2] = _mm256_permute2f128_ps (u2, u6, 0x20);
    rows[3] = _mm256_permute2f128_ps (u3, u7, 0x20);
    rows[4] = _mm256_permute2f128_ps (u0, u4, 0x31);
    rows[5] = _mm256_permute2f128_ps (u1, u5, 0x31);
    rows[6] = _mm256_permute2f128_ps (u2, u6, 0x31);
    rows[7] = _mm256_permute2f128_ps (u3, u7, 0x31);
}

struct Complex8
{
    __m256 re, im;
};

__attribute__ ((target ("avx"))) inline void butterfly (Complex8& a, Complex8& b, __m256 wr, __m256 wi) noexcept
{
    const __m256 tr = _mm256_sub_ps (_mm256_mul_ps (wr, b.re), _mm256_mul_ps (wi, b.im));
    const __m256 ti = _mm256_add_ps (_mm256_mul_ps (wi, b.re), _mm256_mul_ps (wr, b.im));
    b.re = _mm256_sub_ps (a.re, tr);
    b.im = _mm256_sub_ps (a.im, ti);
    a.re = _mm256_add_ps (a.re, tr);
    a.im = _mm256_add_ps (a.im, ti);
}

// Stages of half-length h and 2h on the points p+k, p+k+h, p+k+2h, p+k+3h: the same
// butterflies, in the same order per point, as running the two stages one after the other.
__attribute__ ((target ("avx"))) inline void twoStages8 (float* re, float* im, int h, __m256 wrInner, __m256 wiInner,
                                                          __m256 wrOuter0, __m256 wiOuter0, __m256 wrOuter1,
                                                          __m256 wiOuter1) noexcept
{
    Complex8 x0 { _mm256_loadu_ps (re), _mm256_loadu_ps (im) };
    Complex8 x1 { _mm256_loadu_ps (re + h), _mm256_loadu_ps (im + h) };
    Complex8 x2 { _mm256_loadu_ps (re + 2 * h), _mm256_loadu_ps (im + 2 * h) };
    Complex8 x3 { _mm256_loadu_ps (re + 3 * h), _mm256_loadu_ps (im + 3 * h) };
    butterfly (x0, x1, wrInner, wiInner);
    butterfly (x2, x3, wrInner, wiInner);
    butterfly (x0, x2, wrOuter0, wiOuter0);
    butterfly (x1, x3, wrOuter1, wiOuter1);
    _mm256_storeu_ps (re, x0.re);
    _mm256_storeu_ps (im, x0.im);
    _mm256_storeu_ps (re + h, x1.re);
    _mm256_storeu_ps (im + h, x1.im);
    _mm256_storeu_ps (re + 2 * h, x2.re);
    _mm256_storeu_ps (im + 2 * h, x2.im);
    _mm256_storeu_ps (re + 3 * h, x3.re);
    _mm256_storeu_ps (im + 3 * h, x3.im);
}

// One vector holding a whole block of length 8 (h = 4) or two blocks of length 4 (h = 2) or
// four of length 2 (h = 1): "a" lanes and "b" lanes are gathered by shuffles, the butterfly is
// the same, and negating tr in the b lanes turns a + tr into a - tr exactly.
template <int h>
__attribute__ ((target ("avx"))) inline void smallStage (__m256& re, __m256& im, __m256 wr, __m256 wi) noexcept
{
    __m256 ra, rb, ia, ib, signB;
    if constexpr (h == 1)
    {
        ra = _mm256_shuffle_ps (re, re, _MM_SHUFFLE (2, 2, 0, 0));
        rb = _mm256_shuffle_ps (re, re, _MM_SHUFFLE (3, 3, 1, 1));
        ia = _mm256_shuffle_ps (im, im, _MM_SHUFFLE (2, 2, 0, 0));
        ib = _mm256_shuffle_ps (im, im, _MM_SHUFFLE (3, 3, 1, 1));
        signB = _mm256_setr_ps (0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    }
    else if constexpr (h == 2)
    {
        ra = _mm256_shuffle_ps (re, re, _MM_SHUFFLE (1, 0, 1, 0));
        rb = _mm256_shuffle_ps (re, re, _MM_SHUFFLE (3, 2, 3, 2));
        ia = _mm256_shuffle_ps (im, im, _MM_SHUFFLE (1, 0, 1, 0));
        ib = _mm256_shuffle_ps (im, im, _MM_SHUFFLE (3, 2, 3, 2));
        signB = _mm256_setr_ps (0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.0f, -0.0f, -0.0f);
    }
    else
    {
        static_assert (h == 4);
        ra = _mm256_permute2f128_ps (re, re, 0x00);
        rb = _mm256_permute2f128_ps (re, re, 0x11);
        ia = _mm256_permute2f128_ps (im, im, 0x00);
        ib = _mm256_permute2f128_ps (im, im, 0x11);
        signB = _mm256_setr_ps (0.0f, 0.0f, 0.0f, 0.0f, -0.0f, -0.0f, -0.0f, -0.0f);
    }
    const __m256 tr = _mm256_sub_ps (_mm256_mul_ps (wr, rb), _mm256_mul_ps (wi, ib));
    const __m256 ti = _mm256_add_ps (_mm256_mul_ps (wi, rb), _mm256_mul_ps (wr, ib));
    re = _mm256_add_ps (ra, _mm256_xor_ps (tr, signB));
    im = _mm256_add_ps (ia, _mm256_xor_ps (ti, signB));
}
} // namespace

__attribute__ ((target ("avx"))) void Fft::transformAvx (float* re, float* im) noexcept
{
    const int n = size;
    std::memcpy (scratchRe.data(), re, sizeof (float) * static_cast<size_t> (n));
    std::memcpy (scratchIm.data(), im, sizeof (float) * static_cast<size_t> (n));

    // The first three stages work inside one vector of eight.
    alignas (32) float lanes[6][8];
    for (int lane = 0; lane < 8; ++lane)
    {
        for (int stage = 0, h = 1; stage < 3; ++stage, h *= 2)
        {
            lanes[2 * stage][lane] = stageCos[static_cast<size_t> (h - 1 + lane % h)];
            lanes[2 * stage + 1][lane] = stageNegSin[static_cast<size_t> (h - 1 + lane % h)];
        }
    }
    const __m256 wr1 = _mm256_load_ps (lanes[0]), wi1 = _mm256_load_ps (lanes[1]);
    const __m256 wr2 = _mm256_load_ps (lanes[2]), wi2 = _mm256_load_ps (lanes[3]);
    const __m256 wr4 = _mm256_load_ps (lanes[4]), wi4 = _mm256_load_ps (lanes[5]);

    // Bit-reversed order, 64 points at a time: for p = bitrev (b), lane l of the vector at p
    // holds x[b + rev3 (l) N/8]. Eight contiguous rows of eight, one transpose, and each
    // transposed row is a whole vector ready for the first three stages.
    const int eighth = n / 8;
    constexpr int rev3[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    const int* rev = bitReverse.data();
    const float* sourceRe = scratchRe.data();
    const float* sourceIm = scratchIm.data();
    for (int b = 0; b < eighth; b += 8)
    {
        __m256 rowsRe[8], rowsIm[8];
        for (int lane = 0; lane < 8; ++lane)
        {
            rowsRe[lane] = _mm256_loadu_ps (sourceRe + b + rev3[lane] * eighth);
            rowsIm[lane] = _mm256_loadu_ps (sourceIm + b + rev3[lane] * eighth);
        }
        transpose8x8 (rowsRe);
        transpose8x8 (rowsIm);
        for (int j = 0; j < 8; ++j)
        {
            smallStage<1> (rowsRe[j], rowsIm[j], wr1, wi1);
            smallStage<2> (rowsRe[j], rowsIm[j], wr2, wi2);
            smallStage<4> (rowsRe[j], rowsIm[j], wr4, wi4);
            _mm256_storeu_ps (re + rev[b + j], rowsRe[j]);
            _mm256_storeu_ps (im + rev[b + j], rowsIm[j]);
        }
    }

    // Remaining stages two at a time: the four quarter-blocks stay in registers between the
    // stage of half-length h and the one of 2h, halving the memory traffic.
    int h = 8;
    for (; 2 * h < n; h *= 4)
    {
        const float* wrInner = stageCos.data() + (h - 1);
        const float* wiInner = stageNegSin.data() + (h - 1);
        const float* wrOuter = stageCos.data() + (2 * h - 1);
        const float* wiOuter = stageNegSin.data() + (2 * h - 1);
        for (int p = 0; p < n; p += 4 * h)
            for (int k = 0; k < h; k += 8)
                twoStages8 (re + p + k, im + p + k, h, _mm256_loadu_ps (wrInner + k), _mm256_loadu_ps (wiInner + k),
                            _mm256_loadu_ps (wrOuter + k), _mm256_loadu_ps (wiOuter + k),
                            _mm256_loadu_ps (wrOuter + k + h), _mm256_loadu_ps (wiOuter + k + h));
    }

    for (; h < n; h *= 2)
    {
        const float* wrTable = stageCos.data() + (h - 1);
        const float* wiTable = stageNegSin.data() + (h - 1);
        for (int p = 0; p < n; p += 2 * h)
            for (int k = 0; k < h; k += 8)
                butterfly8 (re + p + k, im + p + k, re + p + k + h, im + p + k + h,
                            _mm256_loadu_ps (wrTable + k), _mm256_loadu_ps (wiTable + k));
    }
}

#else

void Fft::transformAvx (float* re, float* im) noexcept { transformScalar (re, im); }

#endif
