/*
 * Works out the depth curve's height from the nodes' values with the engine's weights, and puts a
 * node's values into words.
 */
#include "spectrum/CurveNodes.h"

#include "engine/DepthCurve.h"

#include <algorithm>
#include <cmath>

static_assert (numCurveNodes == depth_curve::numNodes, "a handle for each of the engine's nodes, in its order");

float curvePercentAt (const CurveNodes& nodes, float hz)
{
    // Held to 1 Hz, so zero or a negative frequency gives octave 0 instead of an invalid
    // logarithm.
    const auto octave = std::log2 (std::max (1.0f, hz));
    auto total = 0.0f;
    for (std::size_t i = 0; i < numCurveNodes; ++i)
        if (nodes[i].amountPercent != 0.0f)
        {
            const depth_curve::NodeSetting node { nodes[i].frequencyHz, nodes[i].amountPercent, nodes[i].widthOctaves };
            total += nodes[i].amountPercent * depth_curve::nodeWeight (node, static_cast<depth_curve::Node> (i), octave);
        }
    // Not limited here: overlapping nodes may sum beyond 100 %.
    return total;
}

juce::String describeNode (NodeKind kind, const CurveNode& node)
{
    const auto hz = node.frequencyHz;
    // 3500 becomes "3.50 kHz", while 999.6 is still below the limit and becomes "1000 Hz".
    auto text = hz >= 1000.0f ? juce::String (hz / 1000.0f, 2) + " kHz" : juce::String (juce::roundToInt (hz)) + " Hz";
    const auto amount = juce::roundToInt (node.amountPercent);
    text << "  " << (amount > 0 ? "+" : "") << amount << " %";
    if (kind == NodeKind::bell)
        text << "  " << juce::String (node.widthOctaves, 1) << " oct";
    return text;
}
