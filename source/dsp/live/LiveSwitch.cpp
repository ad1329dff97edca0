/*
 * Moves one position along a precomputed gain table, a step per sample, so a request taken back
 * turns the fade round from its current gain.
 */
#include "live/LiveSwitch.h"

#include <algorithm>
#include <cmath>

void LiveSwitch::prepare (double sampleRate)
{
    length = std::max (1, static_cast<int> (std::lround (sampleRate * 0.02)));
    // Both ends count: 48 kHz gives length 960 and 961 gains.
    gains.resize (static_cast<size_t> (length + 1));
    for (int i = 0; i <= length; ++i)
        gains[static_cast<size_t> (i)] = 0.5f + 0.5f * static_cast<float> (std::cos (3.141592653589793 * i / length));
    position = std::min (position, length);
}

void LiveSwitch::apply (float* left, float* right, int numSamples) noexcept
{
    // Until change() makes the two equal, position climbs to length and holds there, silent.
    const int step = wanted != live ? 1 : -1;
    for (int i = 0; i < numSamples; ++i)
    {
        position = std::clamp (position + step, 0, length);
        const float g = gains[static_cast<size_t> (position)];
        left[i] *= g;
        if (right != nullptr)
            right[i] *= g;
    }
}
