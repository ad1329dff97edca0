#pragma once

#include "settings/ChannelMode.h"

/**
    How the engine's two channels relate to the host's, for each channel mode: left and right
    as they come, or mid and side (M = (L + R) / 2, S = (L - R) / 2, and back L = M + S,
    R = M - S), and which of the two the reduction acts on.
*/
namespace channel_coding
{
enum class Coding
{
    leftRight,
    midSide
};

struct Routing
{
    Coding coding = Coding::leftRight;
    bool reduces[2] = { true, true };
    /** Stereo Link draws the two reductions together only when both channels are reduced. */
    bool linked = true;

    /** The one channel reduced, or -1 when both are. */
    int onlyChannel() const noexcept { return reduces[0] == reduces[1] ? -1 : (reduces[0] ? 0 : 1); }
};

/** The routing for a mode; a mono signal is always left and right with both reduced (one channel, twice). */
Routing routingFor (ChannelMode mode, bool mono) noexcept;

/** In place: a, b = (a + b) / 2, (a - b) / 2. */
void encodeMidSide (float* a, float* b, int numSamples) noexcept;

/** In place: a, b = a + b, a - b. */
void decodeMidSide (float* a, float* b, int numSamples) noexcept;

/** Turns two channels of samples held in one coding into the other (what mid/side history is as left/right). */
void recode (float* a, float* b, int numSamples, Coding from, Coding to) noexcept;
} // namespace channel_coding
