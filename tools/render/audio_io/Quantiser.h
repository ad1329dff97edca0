#pragma once

#include <cstdint>

/**
    Turns float samples into the integers of an output's width: each rounded to the nearest
    step, and clipped at full scale (1.0 and above to the largest value, -1.0 and below to the
    smallest), so that an input's own integer samples come back as they were. With dither, TPDF
    noise of +-1 step (the sum of two uniform values, 1/sqrt(6) of a step RMS) is added before
    rounding: the total error is then 1/2 step RMS, mean zero, and independent of the signal,
    where plain rounding leaves an error that follows the signal (a quiet fade turns into steps).
    The noise comes from a generator with a fixed seed, so that a render is the same every time.
*/
class Quantiser
{
public:
    /** bits: 8 to 32. */
    Quantiser (int bits, bool dither) noexcept;

    /** Full scale is 1.0: the result lies in [-2^(bits-1), 2^(bits-1) - 1]. A NaN is 0. */
    std::int32_t toInteger (float sample) noexcept;

private:
    double nextUniform() noexcept; // in [0, 1)

    double scale, largest, smallest;
    bool dither;
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
};
