#pragma once

/**
    Two real sequences carried in one complex transform as Z = A + iB, and the loops every
    frame runs around such transforms: A and B apart, back together, and windowing.
*/
namespace packed_spectra
{
/** A[k] = (Z[k] + conj Z[n-k]) / 2 and B[k] = (Z[k] - conj Z[n-k]) / 2i for k < numBins; DC and the last bin real. */
void unpack (const float* zr, const float* zi, float* ar, float* ai, float* br, float* bi, int n, int numBins) noexcept;

/** Z = A + iB again, with Z[n-k] = conj A[k] + i conj B[k] for the mirrored bins. */
void pack (const float* ar, const float* ai, const float* br, const float* bi, float* zr, float* zi, int n,
           int numBins) noexcept;

/** out = a * b. */
void multiply (const float* a, const float* b, float* out, int n) noexcept;

/** sum += a * b. */
void multiplyAdd (const float* a, const float* b, float* sum, int n) noexcept;
} // namespace packed_spectra
