/*
 * Scales, optionally dithers, rounds and clips one sample per call; the noise state carries over
 * between calls, so dithered results depend on call order.
 */
#include "audio_io/Quantiser.h"

#include <algorithm>
#include <cmath>

Quantiser::Quantiser (int bits, bool withDither) noexcept
    : scale (std::ldexp (1.0, bits - 1)), largest (scale - 1.0), smallest (-scale), dither (withDither)
{
}

double Quantiser::nextUniform() noexcept
{
    // xorshift64*: fast, and good enough for noise; the top 53 bits make the double.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<double> ((state * 0x2545f4914f6cdd1dull) >> 11) * 0x1.0p-53;
}

std::int32_t Quantiser::toInteger (float sample) noexcept
{
    // A NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan (sample))
        return 0;
    double value = static_cast<double> (sample) * scale;
    if (dither)
        value += nextUniform() - nextUniform(); // triangular on (-1, 1)
    // Halves round up (-2.5 gives -2). Clipping precedes the cast, which could otherwise overflow:
    // at 16 bits, 1.0 scales to 32768 and becomes 32767.
    return static_cast<std::int32_t> (std::clamp (std::floor (value + 0.5), smallest, largest));
}
