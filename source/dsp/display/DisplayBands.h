#pragma once

#include <array>
#include <atomic>
#include <cstddef>

/**
    What the engine publishes for the spectrum display: per log-spaced band, the highest
    input level in dB (floor -120) and the largest applied reduction in dB (floor 0).
    Written on the audio thread once per frame, read entry by entry by the editor.
*/
struct DisplayBands
{
    static constexpr int numBands = 128;
    static constexpr float levelFloorDb = -120.0f;

    DisplayBands() noexcept
    {
        for (int j = 0; j < numBands; ++j)
        {
            bandLevelDb[static_cast<std::size_t> (j)].store (0.0f);
            bandReductionDb[static_cast<std::size_t> (j)].store (0.0f);
        }
    }

    std::array<std::atomic<float>, numBands> bandLevelDb;
    std::array<std::atomic<float>, numBands> bandReductionDb;

    static_assert (std::atomic<float>::is_always_lock_free);
};
