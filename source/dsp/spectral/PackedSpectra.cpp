/*
 * Splits the spectra of two real signals that shared one complex transform, merges them again, and
 * multiplies arrays element by element. The bodies hold the loops, and the macro calls at the end
 * turn each into the public function of the same name without Body. With numBins = n / 2 + 1, pack
 * rebuilds what unpack took apart, with no scaling in between. The __restrict pointers promise
 * that a written array overlaps no other argument.
 */
#include "spectral/PackedSpectra.h"

#include "spectral/VectorMath.h"

namespace packed_spectra
{
namespace
{
VELMO_VECTOR_BODY void unpackBody (const float* __restrict zr, const float* __restrict zi, float* __restrict lr,
                                   float* __restrict li, float* __restrict rr, float* __restrict ri, int n,
                                   int numBins) noexcept
{
    lr[0] = zr[0]; // bin 0 pairs with itself
    rr[0] = zi[0];
    // Starts at 1 because the mirror of bin 0 would be index n, past the end. With Z[k] = 3 + 1i
    // and Z[n-k] = 1 + 5i the loop gives A = 2 - 2i and B = 3 - 1i.
    for (int k = 1; k < numBins; ++k)
    {
        const float ar = zr[k], ai = zi[k], br = zr[n - k], bi = zi[n - k];
        lr[k] = (ar + br) * 0.5f;
        li[k] = (ai - bi) * 0.5f;
        rr[k] = (ai + bi) * 0.5f;
        ri[k] = (ar - br) * -0.5f;
    }
    li[0] = ri[0] = 0.0f;
    li[numBins - 1] = ri[numBins - 1] = 0.0f;
}

VELMO_VECTOR_BODY void packBody (const float* __restrict lr, const float* __restrict li, const float* __restrict rr,
                                 const float* __restrict ri, float* __restrict zr, float* __restrict zi, int n,
                                 int numBins) noexcept
{
    for (int k = 0; k < numBins; ++k)
    {
        zr[k] = lr[k] - ri[k];
        zi[k] = li[k] + rr[k];
    }
    // Bin 0 and the last bin are their own mirrors, so they are left out: for n = 8 and numBins =
    // 5 the first loop fills 0 to 4 and this one 7, 6 and 5.
    for (int k = 1; k < numBins - 1; ++k)
    {
        zr[n - k] = lr[k] + ri[k];
        zi[n - k] = rr[k] - li[k];
    }
}

VELMO_VECTOR_BODY void multiplyBody (const float* __restrict a, const float* __restrict b, float* __restrict out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = a[i] * b[i];
}

VELMO_VECTOR_BODY void multiplyAddBody (const float* __restrict a, const float* __restrict b, float* __restrict sum, int n) noexcept
{
    // Adds to what sum already holds, so the caller clears it before a new sum.
    for (int i = 0; i < n; ++i)
        sum[i] += a[i] * b[i];
}
} // namespace

VELMO_VECTOR_CLONES (, unpack, ,
                     (const float* __restrict zr, const float* __restrict zi, float* __restrict lr, float* __restrict li,
                      float* __restrict rr, float* __restrict ri, int n, int numBins),
                     (zr, zi, lr, li, rr, ri, n, numBins))
VELMO_VECTOR_CLONES (, pack, ,
                     (const float* __restrict lr, const float* __restrict li, const float* __restrict rr,
                      const float* __restrict ri, float* __restrict zr, float* __restrict zi, int n, int numBins),
                     (lr, li, rr, ri, zr, zi, n, numBins))
VELMO_VECTOR_CLONES (, multiply, , (const float* __restrict a, const float* __restrict b, float* __restrict out, int n),
                     (a, b, out, n))
VELMO_VECTOR_CLONES (, multiplyAdd, , (const float* __restrict a, const float* __restrict b, float* __restrict sum, int n),
                     (a, b, sum, n))
} // namespace packed_spectra
