#include "spectral/Fft.h"

#include "spectral/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if VELMO_AVX2_PATH
 #include <immintrin.h>
#endif

namespace
{
constexpr float twoPi = 6.2831855f;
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

    // Stages left after the first three: radix-8 steps, with radix-4 for a remainder of 2 or 4.
    steps.clear();
    size_t tableSize = 0;
    {
        int remaining = bits - 3;
        for (int h = 8; remaining > 0;)
        {
            const int radix = remaining == 1 ? 2 : (remaining == 2 || remaining == 4) ? 4
                                                                                      : 8;
            steps.push_back ({ radix, h, tableSize });
            tableSize += static_cast<size_t> ((radix == 8 ? 3 : radix - 1) * h);
            h *= radix;
            remaining -= radix == 8 ? 3 : radix == 4 ? 2
                                                     : 1;
        }
    }
    stepCos.assign (tableSize, 0.0f);
    stepNegSin.assign (tableSize, 0.0f);
    for (const auto& step : steps)
        for (int row = 0; row < (step.radix == 8 ? 3 : step.radix - 1); ++row)
            for (int k = 0; k < step.h; ++k)
            {
                const int power = step.radix == 8 ? 1 << row : row + 1; // radix 8 keeps w, w^2, w^4
                const double theta = 2.0 * 3.14159265358979323846 * power * k / (static_cast<double> (step.radix) * step.h);
                const auto index = step.offset + static_cast<size_t> (row * step.h + k);
                stepCos[index] = static_cast<float> (std::cos (theta));
                stepNegSin[index] = static_cast<float> (-std::sin (theta));
            }

    useVector = size >= 64 && cpu::hasAvx2Fma();
}

void Fft::transform (float* re, float* im) noexcept
{
#if VELMO_AVX2_PATH
    if (useVector)
    {
        transformVector (re, im);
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

#if VELMO_AVX2_PATH

namespace
{
struct Complex8
{
    __m256 re, im;
};

VELMO_AVX2 inline Complex8 load (const float* re, const float* im) noexcept
{
    return { _mm256_loadu_ps (re), _mm256_loadu_ps (im) };
}

VELMO_AVX2 inline void store (float* re, float* im, Complex8 x) noexcept
{
    _mm256_storeu_ps (re, x.re);
    _mm256_storeu_ps (im, x.im);
}

VELMO_AVX2 inline Complex8 multiply (Complex8 x, __m256 wr, __m256 wi) noexcept
{
    return { _mm256_fmsub_ps (wr, x.re, _mm256_mul_ps (wi, x.im)), _mm256_fmadd_ps (wi, x.re, _mm256_mul_ps (wr, x.im)) };
}

VELMO_AVX2 inline Complex8 add (Complex8 a, Complex8 b) noexcept
{
    return { _mm256_add_ps (a.re, b.re), _mm256_add_ps (a.im, b.im) };
}

VELMO_AVX2 inline Complex8 subtract (Complex8 a, Complex8 b) noexcept
{
    return { _mm256_sub_ps (a.re, b.re), _mm256_sub_ps (a.im, b.im) };
}

/** a - i b and a + i b. */
VELMO_AVX2 inline Complex8 subtractTimesI (Complex8 a, Complex8 b) noexcept
{
    return { _mm256_add_ps (a.re, b.im), _mm256_sub_ps (a.im, b.re) };
}

VELMO_AVX2 inline Complex8 addTimesI (Complex8 a, Complex8 b) noexcept
{
    return { _mm256_sub_ps (a.re, b.im), _mm256_add_ps (a.im, b.re) };
}

// rows[j][i] <- rows[i][j]
VELMO_AVX2 inline void transpose8x8 (__m256* rows) noexcept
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

/** 4-point DFT: F[m] = sum b[t] e^(-2 pi i t m / 4). */
VELMO_AVX2 inline void dft4 (Complex8 b0, Complex8 b1, Complex8 b2, Complex8 b3, Complex8* f) noexcept
{
    const Complex8 c0 = add (b0, b2), c1 = subtract (b0, b2), c2 = add (b1, b3), c3 = subtract (b1, b3);
    f[0] = add (c0, c2);
    f[2] = subtract (c0, c2);
    f[1] = subtractTimesI (c1, c3);
    f[3] = addTimesI (c1, c3);
}

/**
    Eight 8-point DFTs side by side, one per lane: y[m] = sum a[t] e^(-2 pi i t m / 8). The
    twiddles of the first three stages are 1, -i and (+-1 - i) / sqrt 2, so only two products.
*/
VELMO_AVX2 inline void dft8 (const Complex8* a, Complex8* y) noexcept
{
    Complex8 e[4], o[4];
    dft4 (a[0], a[2], a[4], a[6], e);
    dft4 (a[1], a[3], a[5], a[7], o);

    const __m256 r = _mm256_set1_ps (0.70710678118654752f);
    // w8 (x + iy) = (x + y) / sqrt 2 + i (y - x) / sqrt 2; w8^3 (x + iy) = (y - x) / sqrt 2 - i (x + y) / sqrt 2
    const Complex8 o1 { _mm256_mul_ps (_mm256_add_ps (o[1].re, o[1].im), r), _mm256_mul_ps (_mm256_sub_ps (o[1].im, o[1].re), r) };
    const Complex8 o3 { _mm256_mul_ps (_mm256_sub_ps (o[3].im, o[3].re), r),
                        _mm256_mul_ps (_mm256_add_ps (o[3].re, o[3].im), _mm256_set1_ps (-0.70710678118654752f)) };

    y[0] = add (e[0], o[0]);
    y[4] = subtract (e[0], o[0]);
    y[1] = add (e[1], o1);
    y[5] = subtract (e[1], o1);
    y[2] = subtractTimesI (e[2], o[2]); // w8^2 = -i
    y[6] = addTimesI (e[2], o[2]);
    y[3] = add (e[3], o3);
    y[7] = subtract (e[3], o3);
}

/**
    The stages of half-length h and 2h at once, on the points k, k+h, k+2h, k+3h of a block
    whose four quarters hold finished transforms A, B, C, D of length h. With w = e^(-2 pi i k / 4h):
    X[k] = (A + w^2 B) + (w C + w^3 D), X[k+2h] = (A + w^2 B) - (w C + w^3 D),
    X[k+h] = (A - w^2 B) - i (w C - w^3 D), X[k+3h] = (A - w^2 B) + i (w C - w^3 D).
*/
VELMO_AVX2 inline void radix4 (float* re, float* im, int h, const float* const* wr, const float* const* wi) noexcept
{
    const Complex8 a = load (re, im);
    const Complex8 b = multiply (load (re + h, im + h), _mm256_loadu_ps (wr[1]), _mm256_loadu_ps (wi[1]));
    const Complex8 c = multiply (load (re + 2 * h, im + 2 * h), _mm256_loadu_ps (wr[0]), _mm256_loadu_ps (wi[0]));
    const Complex8 d = multiply (load (re + 3 * h, im + 3 * h), _mm256_loadu_ps (wr[2]), _mm256_loadu_ps (wi[2]));

    const Complex8 s0 = add (a, b), s1 = subtract (a, b);
    const Complex8 t0 = add (c, d), t1 = subtract (c, d);
    store (re, im, add (s0, t0));
    store (re + 2 * h, im + 2 * h, subtract (s0, t0));
    store (re + h, im + h, subtractTimesI (s1, t1));
    store (re + 3 * h, im + 3 * h, addTimesI (s1, t1));
}

/**
    Stages of half-length h, 2h and 4h at once: the eight blocks of length h hold the
    transforms of the eight interleaved subsequences in bit-reversed order, so with
    w = e^(-2 pi i k / 8h), X[k + m h] = sum over t of (w^t D_t[k]) e^(-2 pi i t m / 8).
*/
VELMO_AVX2 inline void radix8 (float* re, float* im, int h, const float* wr, const float* wi) noexcept
{
    // Only w, w^2 and w^4 come from the tables; the other powers are their products, which
    // keeps the twiddle stream of the large last steps small.
    const Complex8 w1 { _mm256_loadu_ps (wr), _mm256_loadu_ps (wi) };
    const Complex8 w2 { _mm256_loadu_ps (wr + h), _mm256_loadu_ps (wi + h) };
    const Complex8 w4 { _mm256_loadu_ps (wr + 2 * h), _mm256_loadu_ps (wi + 2 * h) };
    const Complex8 w3 = multiply (w2, w1.re, w1.im);
    const Complex8 w5 = multiply (w4, w1.re, w1.im);
    const Complex8 w6 = multiply (w4, w2.re, w2.im);
    const Complex8 w7 = multiply (w4, w3.re, w3.im);
    const Complex8 twiddle[8] = { {}, w1, w2, w3, w4, w5, w6, w7 };

    constexpr int rev3[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    Complex8 a[8], y[8];
    a[0] = load (re, im);
    for (int t = 1; t < 8; ++t)
    {
        const int block = rev3[t] * h;
        a[t] = multiply (load (re + block, im + block), twiddle[t].re, twiddle[t].im);
    }
    dft8 (a, y);
    for (int m = 0; m < 8; ++m)
        store (re + m * h, im + m * h, y[m]);
}
} // namespace

VELMO_AVX2 void Fft::transformVector (float* re, float* im) noexcept
{
    const int n = size;

    // Bit-reversed order and the first three stages, 64 points at a time. Row t of group b
    // holds, in lane j, x[b + j + t N/8]: eight 8-point DFTs side by side, whose outputs are
    // what the first three stages leave at bitrev (b + j); one transpose turns lane j into
    // that vector. Those 64 places are exactly the points group bitrev (b) reads, so the two
    // groups are done together, in place.
    const int eighth = n / 8;
    const int* rev = bitReverse.data();
    const auto transformGroup = [re, im, eighth] (int b, __m256* rowsRe, __m256* rowsIm) VELMO_AVX2 {
        Complex8 a[8], y[8];
        for (int t = 0; t < 8; ++t)
            a[t] = load (re + b + t * eighth, im + b + t * eighth);
        dft8 (a, y);
        for (int m = 0; m < 8; ++m)
        {
            rowsRe[m] = y[m].re;
            rowsIm[m] = y[m].im;
        }
        transpose8x8 (rowsRe);
        transpose8x8 (rowsIm);
    };
    const auto storeGroup = [re, im, rev] (int b, const __m256* rowsRe, const __m256* rowsIm) VELMO_AVX2 {
        for (int j = 0; j < 8; ++j)
        {
            _mm256_storeu_ps (re + rev[b + j], rowsRe[j]);
            _mm256_storeu_ps (im + rev[b + j], rowsIm[j]);
        }
    };
    for (int b = 0; b < eighth; b += 8)
    {
        const int partner = rev[b];
        if (partner < b)
            continue;
        __m256 rowsRe[8], rowsIm[8];
        transformGroup (b, rowsRe, rowsIm);
        if (partner == b)
        {
            storeGroup (b, rowsRe, rowsIm);
            continue;
        }
        __m256 partnerRe[8], partnerIm[8];
        transformGroup (partner, partnerRe, partnerIm);
        storeGroup (b, rowsRe, rowsIm);
        storeGroup (partner, partnerRe, partnerIm);
    }

    for (const auto& step : steps)
    {
        const int h = step.h;
        const float* wr = stepCos.data() + step.offset;
        const float* wi = stepNegSin.data() + step.offset;
        if (step.radix == 8)
        {
            for (int p = 0; p < n; p += 8 * h)
                for (int k = 0; k < h; k += 8)
                    radix8 (re + p + k, im + p + k, h, wr + k, wi + k);
        }
        else if (step.radix == 4)
        {
            for (int p = 0; p < n; p += 4 * h)
                for (int k = 0; k < h; k += 8)
                {
                    const float* wrk[3] = { wr + k, wr + h + k, wr + 2 * h + k };
                    const float* wik[3] = { wi + k, wi + h + k, wi + 2 * h + k };
                    radix4 (re + p + k, im + p + k, h, wrk, wik);
                }
        }
        else
        {
            for (int p = 0; p < n; p += 2 * h)
                for (int k = 0; k < h; k += 8)
                {
                    const Complex8 a = load (re + p + k, im + p + k);
                    const Complex8 b = multiply (load (re + p + k + h, im + p + k + h), _mm256_loadu_ps (wr + k),
                                                 _mm256_loadu_ps (wi + k));
                    store (re + p + k, im + p + k, add (a, b));
                    store (re + p + k + h, im + p + k + h, subtract (a, b));
                }
        }
    }
}

#else

void Fft::transformVector (float* re, float* im) noexcept
{
    transformScalar (re, im);
}

#endif
