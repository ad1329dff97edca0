#pragma once

// Array versions of log10 and exp for the per-bin work of a frame. The polynomials are
// the classic single-precision minimax fits (about one ulp), four lanes at a time with
// SSE2, which every x86-64 CPU has; other targets use the standard library. Every helper is
// static: a unit built with other target flags must not supply the copy the others link to.

#include "spectral/CpuFeatures.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
 #include <immintrin.h>
 #define VELMO_VECTOR_MATH_SSE2 1
#else
 #define VELMO_VECTOR_MATH_SSE2 0
#endif

/** Plain loops that the compiler vectorises, built twice, for AVX2 and for any x86-64, and run in
    the build the CPU at hand can run. The loop is written once, as NAME##Body (always inlined);
    VELMO_VECTOR_CLONES (TEMPLATE_HEAD, NAME, TEMPLATE_ARGUMENTS, (PARAMETERS), (ARGUMENTS)) then
    defines NAME, which runs it:
    - with GCC (Linux and Windows alike), as two copies and a branch on cpu::hasAvx2Fma(), the
      question every fast path is chosen by. The AVX2 copy is built without FMA: both copies do
      the same operations in the same order, so they give the same bits;
    - elsewhere (clang's checking builds), once, for any x86-64.
    TEMPLATE_HEAD and TEMPLATE_ARGUMENTS are empty for a plain function. */
#define VELMO_VECTOR_BODY [[gnu::always_inline]] inline

#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__)
 #define VELMO_VECTOR_CLONES(head, name, templateArgs, params, args) \
    head __attribute__ ((target ("avx2"))) void name##Avx2 params noexcept { name##Body templateArgs args; } \
    head void name##Default params noexcept { name##Body templateArgs args; } \
    head void name params noexcept \
    { \
        if (cpu::hasAvx2Fma()) \
            name##Avx2 templateArgs args; \
        else \
            name##Default templateArgs args; \
    }
#else
 #define VELMO_VECTOR_CLONES(head, name, templateArgs, params, args) \
    head void name params noexcept { name##Body templateArgs args; }
#endif

namespace vectormath
{
#if VELMO_VECTOR_MATH_SSE2

/** Natural logarithm of positive, normal, finite lanes. */
static inline __m128 logPositive (__m128 x) noexcept
{
    const __m128i bits = _mm_castps_si128 (x);
    // Mantissa in [0.5, 1) and the matching exponent.
    __m128i exponent = _mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (126));
    __m128 m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)),
                                               _mm_set1_epi32 (0x3f000000)));
    __m128 e = _mm_cvtepi32_ps (exponent);

    // Keep m in [sqrt(0.5), sqrt(2)) around 1 for the polynomial.
    const __m128 small = _mm_cmplt_ps (m, _mm_set1_ps (0.707106781186547524f));
    e = _mm_sub_ps (e, _mm_and_ps (small, _mm_set1_ps (1.0f)));
    m = _mm_sub_ps (_mm_add_ps (m, _mm_and_ps (small, m)), _mm_set1_ps (1.0f));

    const __m128 z = _mm_mul_ps (m, m);
    __m128 y = _mm_set1_ps (7.0376836292e-2f);
    y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (-1.1514610310e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (1.1676998740e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (-1.2420140846e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (1.4249322787e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (-1.6668057665e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (2.0000714765e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (-2.4999993993e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, m), _mm_set1_ps (3.3333331174e-1f));
    y = _mm_mul_ps (_mm_mul_ps (y, m), z);
    y = _mm_add_ps (y, _mm_mul_ps (e, _mm_set1_ps (-2.12194440e-4f)));
    y = _mm_sub_ps (y, _mm_mul_ps (z, _mm_set1_ps (0.5f)));
    return _mm_add_ps (_mm_add_ps (m, y), _mm_mul_ps (e, _mm_set1_ps (0.693359375f)));
}

/** e^x for lanes in roughly [-87, 88]. */
static inline __m128 exp (__m128 x) noexcept
{
    x = _mm_min_ps (_mm_max_ps (x, _mm_set1_ps (-87.0f)), _mm_set1_ps (88.0f));
    // n = round (x / ln 2), then x - n ln 2 in two parts for accuracy.
    const __m128 fx = _mm_add_ps (_mm_mul_ps (x, _mm_set1_ps (1.44269504088896341f)), _mm_set1_ps (0.5f));
    __m128i n = _mm_cvttps_epi32 (fx);
    __m128 nf = _mm_cvtepi32_ps (n);
    const __m128 tooBig = _mm_cmpgt_ps (nf, fx); // truncation rounded up for negatives: floor
    nf = _mm_sub_ps (nf, _mm_and_ps (tooBig, _mm_set1_ps (1.0f)));
    n = _mm_cvtps_epi32 (nf);

    x = _mm_sub_ps (x, _mm_mul_ps (nf, _mm_set1_ps (0.693359375f)));
    x = _mm_sub_ps (x, _mm_mul_ps (nf, _mm_set1_ps (-2.12194440e-4f)));

    const __m128 z = _mm_mul_ps (x, x);
    __m128 y = _mm_set1_ps (1.9875691500e-4f);
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (1.3981999507e-3f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (8.3334519073e-3f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (4.1665795894e-2f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (1.6666665459e-1f));
    y = _mm_add_ps (_mm_mul_ps (y, x), _mm_set1_ps (5.0000001201e-1f));
    y = _mm_add_ps (_mm_add_ps (_mm_mul_ps (y, z), x), _mm_set1_ps (1.0f));

    const __m128i pow2n = _mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23);
    return _mm_mul_ps (y, _mm_castsi128_ps (pow2n));
}

#endif

#if VELMO_VECTOR_MATH_SSE2 && VELMO_AVX2_PATH
 #define VELMO_VECTOR_MATH_AVX2 1

// The same polynomials eight lanes at a time, with fused multiply-adds. Only called where
// cpu::hasAvx2Fma(); static so that no other file links to them.

VELMO_AVX2 static inline __m256 logPositive8 (__m256 x) noexcept
{
    const __m256i bits = _mm256_castps_si256 (x);
    const __m256i exponent = _mm256_sub_epi32 (_mm256_srli_epi32 (bits, 23), _mm256_set1_epi32 (126));
    __m256 m = _mm256_castsi256_ps (_mm256_or_si256 (_mm256_and_si256 (bits, _mm256_set1_epi32 (0x007fffff)),
                                                     _mm256_set1_epi32 (0x3f000000)));
    __m256 e = _mm256_cvtepi32_ps (exponent);

    const __m256 small = _mm256_cmp_ps (m, _mm256_set1_ps (0.707106781186547524f), _CMP_LT_OQ);
    e = _mm256_sub_ps (e, _mm256_and_ps (small, _mm256_set1_ps (1.0f)));
    m = _mm256_sub_ps (_mm256_add_ps (m, _mm256_and_ps (small, m)), _mm256_set1_ps (1.0f));

    const __m256 z = _mm256_mul_ps (m, m);
    __m256 y = _mm256_set1_ps (7.0376836292e-2f);
    y = _mm256_fmadd_ps (y, m, _mm256_set1_ps (-1.1514610310e-1f));
    y = _mm256_fmadd_ps (y, m, _mm256_set1_ps (1.1676998740e-1f));
    y = _mm256_fmadd_ps (y, m, _mm256_set1_ps (-1.2420140846e-1f));
    y = _mm256_fmadd_ps (y, m, _mm256_set1_ps (1.4249322787e-1f));
    y = _mm256_fmadd_ps (y, m, _mm256_set1_ps (-1.6668057665e-1f));
    y = _mm256_fmadd_ps (y, m, _mm256_set1_ps (2.0000714765e-1f));
    y = _mm256_fmadd_ps (y, m, _mm256_set1_ps (-2.4999993993e-1f));
    y = _mm256_fmadd_ps (y, m, _mm256_set1_ps (3.3333331174e-1f));
    y = _mm256_mul_ps (_mm256_mul_ps (y, m), z);
    y = _mm256_fmadd_ps (e, _mm256_set1_ps (-2.12194440e-4f), y);
    y = _mm256_fnmadd_ps (z, _mm256_set1_ps (0.5f), y);
    return _mm256_fmadd_ps (e, _mm256_set1_ps (0.693359375f), _mm256_add_ps (m, y));
}

VELMO_AVX2 static inline __m256 exp8 (__m256 x) noexcept
{
    x = _mm256_min_ps (_mm256_max_ps (x, _mm256_set1_ps (-87.0f)), _mm256_set1_ps (88.0f));
    const __m256 nf = _mm256_floor_ps (_mm256_fmadd_ps (x, _mm256_set1_ps (1.44269504088896341f), _mm256_set1_ps (0.5f)));
    const __m256i n = _mm256_cvtps_epi32 (nf);

    x = _mm256_fnmadd_ps (nf, _mm256_set1_ps (0.693359375f), x);
    x = _mm256_fnmadd_ps (nf, _mm256_set1_ps (-2.12194440e-4f), x);

    const __m256 z = _mm256_mul_ps (x, x);
    __m256 y = _mm256_set1_ps (1.9875691500e-4f);
    y = _mm256_fmadd_ps (y, x, _mm256_set1_ps (1.3981999507e-3f));
    y = _mm256_fmadd_ps (y, x, _mm256_set1_ps (8.3334519073e-3f));
    y = _mm256_fmadd_ps (y, x, _mm256_set1_ps (4.1665795894e-2f));
    y = _mm256_fmadd_ps (y, x, _mm256_set1_ps (1.6666665459e-1f));
    y = _mm256_fmadd_ps (y, x, _mm256_set1_ps (5.0000001201e-1f));
    y = _mm256_add_ps (_mm256_fmadd_ps (y, z, x), _mm256_set1_ps (1.0f));

    const __m256i pow2n = _mm256_slli_epi32 (_mm256_add_epi32 (n, _mm256_set1_epi32 (127)), 23);
    return _mm256_mul_ps (y, _mm256_castsi256_ps (pow2n));
}
#else
 #define VELMO_VECTOR_MATH_AVX2 0
#endif
} // namespace vectormath
