#pragma once

#include "engine/ChannelCoding.h"
#include "display/DisplayAnalysis.h"
#include "display/DisplayBands.h"

#include <array>
#include <vector>

class Fft;

/**
    The external key: its samples go through a ring of their own, in step with the main
    signal's, and each frame measures their levels per bin with the same window, transform and
    smoothing, so that the detector can listen to the key while the gains act on the main signal,
    both at the same latency.
*/
class KeyDetection
{
public:
    /** Sizes and clears everything (allocates: call where the engine prepares). */
    void prepare (int fftSize, int numBins);

    /** Clears the key's history, so a key that starts has no stale samples or levels in it. */
    void restart() noexcept;

    /** How a key's channels map onto the engine's two: as the main signal's are, but a mono
        key (one channel given twice) feeds both as it is, and a stereo key to a mono signal
        is mixed to one. */
    struct Mapping
    {
        channel_coding::Coding coding = channel_coding::Coding::leftRight;
        bool monoSignal = false;
    };

    /** Writes count key samples, from keyLeft + offset and keyRight + offset, into the ring from
        ringPos (which the run must not wrap). Samples that are not numbers are taken as silence
        and the magnitude is bounded as the main signal's is. */
    void take (const float* keyLeft, const float* keyRight, int offset, int ringPos, int count, Mapping mapping) noexcept;

    /** Measures the key's smoothed level per bin for the frame whose oldest sample is at writePos. */
    void analyse (Fft& fft, const float* window, int writePos, float powerSmoothing, float powerFloor, float normDb) noexcept;

    /** The key's level per bin (numBins + 2 entries), for channel 0 or 1. */
    const float* levelDb (int channel) const noexcept { return levels[static_cast<size_t> (channel)].data(); }

    /** Publishes the key's levels per display band: both channels', or only channel shown (0 or 1). */
    void publish (const DisplayBandEdges& edges, int shown) noexcept;
    /** Back to the floor: no key is being listened to. */
    void clearDisplay() noexcept { resetDisplayBands (bands); }

    const DisplayBands& displayBands() const noexcept { return bands; }

private:
    using ChannelArrays = std::array<std::vector<float>, 2>;

    int fftSize = 0;
    int numBins = 0;
    ChannelArrays ring, smoothedPower, levels;
    std::vector<float> re, im, spectrumRe[2], spectrumIm[2];
    std::vector<float> noReduction;
    // How a stereo key's samples in the ring are coded, so that a change of mode recodes them.
    channel_coding::Coding ringCoding = channel_coding::Coding::leftRight;
    DisplayBands bands;
};
