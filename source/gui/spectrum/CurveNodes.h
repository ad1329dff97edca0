#pragma once

#include "settings/ParameterTable.h"
#include "editor/TooltipTexts.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <iterator>

/** The depth curve's node kinds: a shelf at either end, bells between. */
enum class NodeKind
{
    lowShelf,
    bell,
    highShelf
};

/** What each of the depth curve's nodes on the spectrum view moves, left to right: its rows in the
    parameter table (a shelf has no width), its component ID and its hover texts. A node's place in
    this table is the engine's number for it (depth_curve::Node), which the listen call takes. */
struct CurveNodeBinding
{
    static constexpr std::size_t noWidth = numParameters;

    NodeKind kind;
    std::size_t frequency, amount, width;
    const char* componentId;
    TooltipText tooltip;

    bool hasWidth() const { return width != noWidth; }
};

inline constexpr CurveNodeBinding curveNodeBindings[] = {
    { NodeKind::lowShelf, parameterIndex::shapeLowFreq, parameterIndex::shapeLowAmount, CurveNodeBinding::noWidth,
      "node.lowShelf", tooltipTexts::lowShelfNode },
    { NodeKind::bell, parameterIndex::shape1Freq, parameterIndex::shape1Amount, parameterIndex::shape1Width, "node.band1",
      tooltipTexts::band1Node },
    { NodeKind::bell, parameterIndex::shape2Freq, parameterIndex::shape2Amount, parameterIndex::shape2Width, "node.band2",
      tooltipTexts::band2Node },
    { NodeKind::bell, parameterIndex::shape3Freq, parameterIndex::shape3Amount, parameterIndex::shape3Width, "node.band3",
      tooltipTexts::band3Node },
    { NodeKind::bell, parameterIndex::shape4Freq, parameterIndex::shape4Amount, parameterIndex::shape4Width, "node.band4",
      tooltipTexts::band4Node },
    { NodeKind::highShelf, parameterIndex::shapeHighFreq, parameterIndex::shapeHighAmount, CurveNodeBinding::noWidth,
      "node.highShelf", tooltipTexts::highShelfNode },
};

inline constexpr std::size_t numCurveNodes = std::size (curveNodeBindings);

/** One node's values, in their parameters' units (a shelf's width is unused). */
struct CurveNode
{
    float frequencyHz = 1000.0f, amountPercent = 0.0f, widthOctaves = 1.0f;

    bool operator== (const CurveNode& other) const
    {
        return frequencyHz == other.frequencyHz && amountPercent == other.amountPercent && widthOctaves == other.widthOctaves;
    }
    bool operator!= (const CurveNode& other) const { return ! (*this == other); }
};

using CurveNodes = std::array<CurveNode, numCurveNodes>;

/** The curve's value at a frequency, in percent: the sum of every node's amount times its weight,
    the engine's own (depth_curve::nodeWeight); the engine holds its depth scale to what -100 ...
    +100 % of this gives. */
float curvePercentAt (const CurveNodes&, float hz);

/** What a held or dragged node shows: "3.50 kHz  +40 %  1.0 oct", a shelf without its width. */
juce::String describeNode (NodeKind, const CurveNode&);
