#pragma once

#include "spectral/Fft.h"

#include <vector>

/**
    Turns a frame's reductions (dB per bin, for two channels) into causal filters that make the
    same cut: the minimum-phase response of each channel's gain curve, by the real cepstrum
    (the log magnitude is -r ln10/20 itself; its transform is folded onto positive time and
    exponentiated back), less a unit impulse, so that each filter gives the change it makes to
    the signal. Where a channel loses nothing anywhere its change filter is exactly zero.

    Both channels share every transform: two real sequences ride in one complex one. prepare()
    is the only call that allocates.
*/
class MinimumPhase
{
public:
    /** fftSize points on the gain curves' own bins; filterLength taps out (at most fftSize / 2). */
    void prepare (int fftSize, int filterLength);

    /** Writes filterLength taps per channel; returns, per channel, whether its change is zero. */
    struct Zero
    {
        bool left, right;
    };
    Zero design (const float* reductionLeftDb, const float* reductionRightDb, float* changeLeft, float* changeRight) noexcept;

    /** The same reductions' filters with each bin's change scaled by weights (fftSize / 2 + 1
        entries), for a region heard alone: from the last design's spectra, with no transform of its own
        but the one back to time. */
    Zero designRegion (const float* weights, float* changeLeft, float* changeRight) noexcept;

private:
    void cepstraOfLogMagnitudes (const float* reductionLeftDb, const float* reductionRightDb) noexcept;
    void foldOntoPositiveTime() noexcept;
    void exponentiate() noexcept;
    void impulseResponses (const float* const* spectra, float* changeLeft, float* changeRight) noexcept;

    Fft fft;
    int size = 0, numBins = 0, filterLength = 0;
    std::vector<float> re, im;
    std::vector<float> leftRe, leftIm, rightRe, rightIm;
    std::vector<float> regionLeftRe, regionLeftIm, regionRightRe, regionRightIm;
    Zero lastZero { true, true };
    std::vector<float> taper; // fades the truncated response out over its last quarter
};
