#pragma once

#include <cstddef>
#include <vector>

/**
    Complex decimation-in-time FFT on split real/imaginary arrays.

    All trigonometry and the bit-reversal pattern are computed in init(); transform()
    only reads tables and never allocates. The reference path is plain radix-2. On CPUs
    with AVX2 and FMA the fast path runs eight lanes at a time: the first three stages as
    one 8-point transform across eight vectors, then the rest three or two at a time as
    radix-8 and radix-4 steps (fewer passes over memory and fewer twiddle products);
    both paths agree to float rounding.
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
    std::vector<float> cosTable; // cos (2 pi i / N)
    std::vector<float> negSinTable; // -sin (2 pi i / N)
    std::vector<int> bitReverse;

    // Twiddles laid out stage by stage (k = 0 .. L/2-1 contiguous), so the vector
    // path loads them without strides. Same values as cosTable/negSinTable.
    std::vector<float> stageCos, stageNegSin;
    // After the first three stages the fast path runs radix-8 and radix-4 steps: step s
    // merges radix[s] transforms of length h[s]. Its twiddles, powers of w = e^(-2 pi i k / (radix h))
    // for k < h, are stored power after power from offset[s]: w, w^2, w^3 for radix 4 (w for
    // radix 2), and w, w^2, w^4 for radix 8, whose other powers are computed from those.
    struct Step
    {
        int radix, h;
        std::size_t offset;
    };
    std::vector<Step> steps;
    std::vector<float> stepCos, stepNegSin;
    bool useVector = false;

    void transformVector (float* re, float* im) noexcept;
};
