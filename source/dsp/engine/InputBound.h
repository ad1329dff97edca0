#pragma once

/** What the engine takes of any input sample, the main signal's and the key's alike. */
namespace input_bound
{
/** 2^50, about 1.1e15 or 301 dB above full scale (ResonanceSuppressor::largestInputMagnitude says why). */
inline constexpr float largestMagnitude = 0x1p50f;

/** In place: a sample that is not a number becomes silence, a finite one beyond the bound the
    bound with its sign; every other passes bit for bit. */
void apply (float* x, int n) noexcept;
} // namespace input_bound
