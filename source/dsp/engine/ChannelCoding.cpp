/*
 * Chooses how the two channels are coded and which of them are reduced for a channel mode, and
 * converts buffers in place between left/right and mid/side. Halving happens in the encoder alone,
 * so encoding and then decoding gives the input back up to rounding.
 */
#include "engine/ChannelCoding.h"

#include "spectral/VectorMath.h"

namespace channel_coding
{
Routing routingFor (ChannelMode mode, bool mono) noexcept
{
    Routing r;
    // Mono overrides the mode: with the same signal in both channels, the side would be all zeros.
    if (mono)
        return r;
    switch (mode)
    {
        case ChannelMode::stereo:
            break;
        case ChannelMode::midSide:
            r.coding = Coding::midSide;
            break;
        case ChannelMode::mid:
            // The braces fill coding, reduces and linked in that order, so onlyChannel() gives 0
            // here and 1 for side.
            r = { Coding::midSide, { true, false }, false };
            break;
        case ChannelMode::side:
            r = { Coding::midSide, { false, true }, false };
            break;
        case ChannelMode::left:
            r = { Coding::leftRight, { true, false }, false };
            break;
        case ChannelMode::right:
            r = { Coding::leftRight, { false, true }, false };
            break;
    }
    return r;
}

namespace
{
VELMO_VECTOR_BODY void encodeBody (float* __restrict a, float* __restrict b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // Both samples are read before either is overwritten: 1 and 0.5 become 0.75 and 0.25,
        // which decode to 1 and 0.5.
        const float l = a[i], r = b[i];
        a[i] = (l + r) * 0.5f;
        b[i] = (l - r) * 0.5f;
    }
}

VELMO_VECTOR_BODY void decodeBody (float* __restrict a, float* __restrict b, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float m = a[i], s = b[i];
        a[i] = m + s;
        b[i] = m - s;
    }
}
VELMO_VECTOR_CLONES (, encode, , (float* __restrict a, float* __restrict b, int n), (a, b, n))
VELMO_VECTOR_CLONES (, decode, , (float* __restrict a, float* __restrict b, int n), (a, b, n))
} // namespace

void encodeMidSide (float* a, float* b, int numSamples) noexcept { encode (a, b, numSamples); }
void decodeMidSide (float* a, float* b, int numSamples) noexcept { decode (a, b, numSamples); }

void recode (float* a, float* b, int numSamples, Coding from, Coding to) noexcept
{
    // Equal codings must stop here, or samples already in the wanted coding would be converted
    // again.
    if (from == to)
        return;
    if (to == Coding::midSide)
        encodeMidSide (a, b, numSamples);
    else
        decodeMidSide (a, b, numSamples);
}
} // namespace channel_coding
