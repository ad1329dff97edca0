#pragma once

#include <vector>

/**
    Complex radix-2 decimation-in-time FFT on split real/imaginary arrays.

    All trigonometry and the bit-reversal pattern are computed in init(); transform()
    only reads tables and never allocates. On CPUs with AVX the butterflies run
    eight at a time; every butterfly performs exactly the same products and sums as
    the scalar definition, so both paths agree to float rounding.
*/
class Fft
{
public:
    Fft() = default;

    /** Sizes the tables for a power-of-two transform length. The only call that allocates. */
    void init (int newSize);

    /** Forward, unscaled DFT in place: X[k] = sum x[n] e^(-2 pi i n k / N). */
    void transform (float* re, float* im) noexcept;

    /** The plain scalar transform, kept as the reference the fast path is checked against. */
    void transformScalar (float* re, float* im) noexcept;

    int getSize() const noexcept { return size; }

private:
    int size = 0;
    std::vector<float> cosTable;    // cos (2 pi i / N)
    std::vector<float> negSinTable; // -sin (2 pi i / N)
    std::vector<int> bitReverse;

    // Twiddles laid out stage by stage (k = 0 .. L/2-1 contiguous), so the vector
    // path loads them without strides. Same values as cosTable/negSinTable.
    std::vector<float> stageCos, stageNegSin;
    std::vector<float> scratchRe, scratchIm;
    bool useAvx = false;

    void transformAvx (float* re, float* im) noexcept;
};
