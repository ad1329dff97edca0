#pragma once

#include "engine/ChannelCoding.h"
#include "spectral/Fft.h"

#include <array>
#include <vector>

/**
    Applies a pair of time-varying FIR filters (one per channel) to a stream with no delay, and
    gives what they change: a uniformly partitioned convolution whose first partition runs
    sample by sample (direct form) and whose later partitions run a block at a time in the
    frequency domain, from the spectra of past input blocks. Each new pair of filters is
    crossfaded from the previous pair over crossfadeLength samples, so a change of filter never
    clicks.

    Both channels ride in one complex transform of two blocks. prepare() is the only call that
    allocates; the rest is safe on the audio thread.
*/
class LiveFilter
{
public:
    /** blockSize a power of two; filterLength a multiple of it, from two to maxPartitions blocks. */
    void prepare (int blockSize, int filterLength, int crossfadeLength);

    /** Forgets the input and the filters: what follows starts from silence. */
    void reset() noexcept;

    /** Forgets the filters and takes its input history from a ring (a power of two long,
        filterLength or more, its oldest sample at oldest) whose newest sample ends a block:
        the stream goes on from there. */
    void restart (const float* ringLeft, const float* ringRight, int ringSize, int oldest) noexcept;

    /** Takes the input history it holds from one channel coding into the other (left and right,
        mid and side), as the engine's own history is taken when the channel mode changes; the
        filters stay, and the stream goes on without a step. */
    void recode (channel_coding::Coding from, channel_coding::Coding to) noexcept;

    /** New filters (filterLength taps each); a channel marked zero changes nothing. The
        crossfade from the previous ones starts with the next sample. */
    void setFilters (const float* left, const float* right, bool leftZero, bool rightZero) noexcept;

    /** The change the filters make to the next numSamples input samples of each channel. */
    void process (const float* inLeft, const float* inRight, float* changeLeft, float* changeRight,
                  int numSamples) noexcept;

    static constexpr int maxPartitions = 32;

    /** Whether the last filters change nothing, and the crossfade to them has ended. */
    bool isIdle() const noexcept;

private:
    struct Slot
    {
        std::array<std::vector<float>, 2> head; // the first partition's taps, direct form
        std::vector<float> spectra; // the later partitions' spectra, [partition][left re, im, right re, im][bin]
        std::array<std::vector<float>, 2> tail; // the later partitions' output over the current block
        std::array<bool, 2> zero { true, true };
    };

    void finishBlock() noexcept;
    void computeTail (Slot& slot) noexcept;
    void takeBlockSpectrum() noexcept;
    void runSlot (const Slot& slot, std::array<std::vector<float>, 2>& out, int count) noexcept;
    bool fading() const noexcept { return sinceChange < crossfadeLength; }
    float* historyEntry (int age) noexcept; // age 0: the newest block's spectrum

    int blockSize = 0, numPartitions = 0, stride = 0, crossfadeLength = 0;
    Fft fft;
    std::vector<float> workRe, workIm;
    std::array<std::vector<float>, 2> input; // [previous block | current block]
    int fill = 0; // samples of the current block taken
    std::vector<float> history; // the latest input blocks' spectra, numPartitions - 1 of them
    int newest = 0;
    std::array<Slot, 2> slots;
    int current = 0; // the slot of the latest filters; the other holds the ones faded from
    int sinceChange = 0;
    std::vector<float> fadeIn;
    std::array<std::vector<float>, 2> latest, faded; // the latest and the previous filters' change over a run
    std::vector<float> accumulated; // a slot's sum over partitions, [left re, im, right re, im][bin]
};
