#pragma once

#include "live/LiveFilter.h"
#include "live/MinimumPhase.h"

#include <array>
#include <vector>

/**
    The engine's live output: each frame's reductions made causal filters (MinimumPhase) and
    run on the undelayed input (LiveFilter), so the reduction found in a frame acts on the
    signal from the next sample on, crossfaded over a hop from the last frame's. A second pair
    of filters gives the change within a heard node's region alone, while one is heard.

    prepare() is the only call that allocates.
*/
class LivePath
{
public:
    void prepare (int fftSize);

    /** The engine's input ring, a frame long, with its oldest sample at oldest. */
    struct InputRing
    {
        const float* left;
        const float* right;
        int oldest;
    };

    /** Forgets the filters and takes the input history from the ring; called on a frame boundary. */
    void restart (const InputRing& ring) noexcept;

    /** The filters' input history taken into another channel coding (LiveFilter::recode). */
    void recode (channel_coding::Coding from, channel_coding::Coding to) noexcept
    {
        filter.recode (from, to);
        if (! regionAsleep)
            regionFilter.recode (from, to);
    }

    /** A frame's linked reductions (dB per bin). regionWeights (a weight per bin, or null when no
        region is heard) shape the heard region's change; its filters sleep while none is, and
        take their history from the ring when one is again. */
    void setReductions (const float* reductionLeftDb, const float* reductionRightDb, const float* regionWeights,
                        const InputRing& ring) noexcept;

    /** Runs a stretch of input (at most a hop; right may be left for mono). Afterwards dry()
        holds the stretch itself, change() what the filters change in it, heard() the change in
        the heard region. */
    void run (const float* left, const float* right, int numSamples) noexcept;

    float* change (int channel) noexcept { return changeRun[static_cast<size_t> (channel)].data(); }
    float* heard (int channel) noexcept { return heardRun[static_cast<size_t> (channel)].data(); }

private:
    int ringSize = 0;
    MinimumPhase design;
    LiveFilter filter, regionFilter;
    std::array<std::vector<float>, 2> taps;
    std::array<std::vector<float>, 2> changeRun, heardRun;
    bool regionHeard = false, regionAsleep = true;
};
