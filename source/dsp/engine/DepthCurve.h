#pragma once

#include "settings/SuppressorSettings.h"

/**
    The depth curve: how hard the engine may work at each frequency. Two shelves and four
    bells, each a node with a weight g over frequency (0 to 1) and an amount in percent; their
    weighted sum T scales the depth bin by bin, s = clamp (1 + T / 100, 0, 2): +100 % works
    twice as hard, -100 % leaves the region alone. With every amount at 0 the curve is exactly 1.
*/
namespace depth_curve
{
/** The nodes, as the window and the listen control number them. */
enum Node
{
    lowShelf = 0,
    band1,
    band2,
    band3,
    band4,
    highShelf,
    numNodes
};

/** Each node's frequency, amount and width (a shelf's width is unused) from a snapshot. */
struct NodeSetting
{
    float frequencyHz;
    float amountPercent;
    float widthOctaves;
};
using Shape = std::array<NodeSetting, numNodes>;

Shape shapeOf (const SuppressorSettings& settings) noexcept;

bool sameShape (const Shape& a, const Shape& b) noexcept;

/** Every amount at 0: the curve is 1 everywhere and the engine takes its plain depth. */
bool isFlat (const Shape& shape) noexcept;

/** The node's weight g at a frequency given in octaves (log2 of hertz): a half-sine shelf an
    octave wide centred on its frequency, or a bell exp (-4 ln 2 (x / width)^2), half height
    at half its width either side. */
float nodeWeight (const NodeSetting& node, Node which, float octave) noexcept;

/** s at every bin, from each bin's frequency in octaves (reduction::binOctaves). */
void computeCurve (const Shape& shape, const float* binOctaves, float* curve, int numBins) noexcept;

/** One node's g at every bin. */
void computeNodeWeights (const Shape& shape, Node which, const float* binOctaves, float* weights, int numBins) noexcept;

/** The gain law's depth scale at each bin: min (depth * s, 100) * 0.01 * 1.25, the plain
    reduction::depthScale where the curve is flat. */
void computeDepthScales (float depthPercent, const float* curve, bool flat, float* scales, int numBins) noexcept;
} // namespace depth_curve
