#include "live/LivePath.h"

#include <algorithm>

void LivePath::prepare (int fftSize)
{
    // Partitions of a 32nd of a frame (64 samples at 2048): the direct-form head and the
    // transforms of the rest cost about the same per sample there. Half a frame of taps holds
    // the narrowest cut's ringing; the crossfade spans the hop, the time between two frames.
    const int blockSize = fftSize / 32;
    const int filterLength = fftSize / 2;
    const int hopSize = fftSize / 4;
    ringSize = fftSize;
    design.prepare (fftSize, filterLength);
    filter.prepare (blockSize, filterLength, hopSize);
    regionFilter.prepare (blockSize, filterLength, hopSize);
    for (int ch = 0; ch < 2; ++ch)
    {
        taps[static_cast<size_t> (ch)].assign (static_cast<size_t> (filterLength), 0.0f);
        changeRun[static_cast<size_t> (ch)].assign (static_cast<size_t> (hopSize), 0.0f);
        heardRun[static_cast<size_t> (ch)].assign (static_cast<size_t> (hopSize), 0.0f);
    }
    regionHeard = false;
    regionAsleep = true;
}

void LivePath::restart (const InputRing& ring) noexcept
{
    filter.restart (ring.left, ring.right, ringSize, ring.oldest);
    regionHeard = false;
    regionAsleep = true;
}

void LivePath::setReductions (const float* reductionLeftDb, const float* reductionRightDb, const float* regionWeights,
                              const InputRing& ring) noexcept
{
    auto zero = design.design (reductionLeftDb, reductionRightDb, taps[0].data(), taps[1].data());
    filter.setFilters (taps[0].data(), taps[1].data(), zero.left, zero.right);

    // The heard region's filters fade out with the rest of the listen once it is let go.
    if (regionWeights != nullptr)
    {
        if (regionAsleep)
            regionFilter.restart (ring.left, ring.right, ringSize, ring.oldest);
        regionAsleep = false;
        zero = design.designRegion (regionWeights, taps[0].data(), taps[1].data());
        regionFilter.setFilters (taps[0].data(), taps[1].data(), zero.left, zero.right);
        regionHeard = true;
    }
    else if (regionHeard)
    {
        regionFilter.setFilters (taps[0].data(), taps[1].data(), true, true);
        regionHeard = false;
    }
}

void LivePath::run (const float* left, const float* right, int numSamples) noexcept
{
    filter.process (left, right, changeRun[0].data(), changeRun[1].data(), numSamples);
    if (regionAsleep)
        return; // heardRun holds zeros since it last ran
    regionFilter.process (left, right, heardRun[0].data(), heardRun[1].data(), numSamples);
    if (! regionHeard && regionFilter.isIdle())
    {
        regionAsleep = true;
        for (auto& run : heardRun)
            std::fill (run.begin(), run.end(), 0.0f);
    }
}
