/*
 * Turns the shape settings into a depth multiplier per bin, and those multipliers into the scales
 * for the gain law. A Shape gathers the six nodes; computeCurve adds up their weighted amounts and
 * clamps the sum, and computeDepthScales applies the result to the depth. Distances are measured
 * in octaves, so a node covers the same musical width wherever it sits. An entry's position in the
 * Shape decides whether it acts as a shelf or a bell.
 */
#include "engine/DepthCurve.h"

#include "engine/ReductionLaw.h"
#include "spectral/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace depth_curve
{
namespace
{
constexpr float pi = 3.1415927f;
constexpr float fourLn2 = 2.7725887f;

// x is in octaves above the node. The sine meets both flat parts without a step: it gives 1 at
// -0.5, 0.5 at 0 and 0 at 0.5.
float lowShelfWeight (float x) noexcept
{
    if (x <= -0.5f)
        return 1.0f;
    if (x >= 0.5f)
        return 0.0f;
    return 0.5f - 0.5f * std::sin (pi * x);
}

// Being the exact complement, it adds up to a constant with a low shelf of the same frequency and
// amount.
float highShelfWeight (float x) noexcept { return 1.0f - lowShelfWeight (x); }

float bellWeight (float x, float width) noexcept
{
    // At x = width / 2, r * r is 0.25 and the exponent is -ln 2, which gives one half. A width of
    // 0 would divide by zero.
    const float r = x / width;
    return std::exp (-fourLn2 * r * r);
}
} // namespace

Shape shapeOf (const SuppressorSettings& s) noexcept
{
    // The entries must stay in the order of Node, because computeCurve casts the index to it. The
    // shelves get a constant width, so sameShape never sees a difference there.
    return { { { s.shapeLowFreq, s.shapeLowAmount, 1.0f },
               { s.shape1Freq, s.shape1Amount, s.shape1Width },
               { s.shape2Freq, s.shape2Amount, s.shape2Width },
               { s.shape3Freq, s.shape3Amount, s.shape3Width },
               { s.shape4Freq, s.shape4Amount, s.shape4Width },
               { s.shapeHighFreq, s.shapeHighAmount, 1.0f } } };
}

bool sameShape (const Shape& a, const Shape& b) noexcept
{
    // Compared without a tolerance, so even the smallest change of a setting counts as a new
    // shape.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].frequencyHz != b[i].frequencyHz || a[i].amountPercent != b[i].amountPercent
            || a[i].widthOctaves != b[i].widthOctaves)
            return false;
    return true;
}

bool isFlat (const Shape& shape) noexcept
{
    return std::all_of (shape.begin(), shape.end(), [] (const NodeSetting& n) { return n.amountPercent == 0.0f; });
}

namespace
{
/** g at x octaves from the node's frequency. */
float weightAt (Node which, float x, float widthOctaves) noexcept
{
    if (which == lowShelf)
        return lowShelfWeight (x);
    if (which == highShelf)
        return highShelfWeight (x);
    return bellWeight (x, widthOctaves);
}

// The settings are sanitised into their ranges, so every frequency and width is positive.
float centreOctave (const NodeSetting& node) noexcept { return std::log2 (node.frequencyHz); }
} // namespace

float nodeWeight (const NodeSetting& node, Node which, float octave) noexcept
{
    return weightAt (which, octave - centreOctave (node), node.widthOctaves);
}

namespace
{
/** total += amount * a bell's g at each bin: the exponentials four at a time where the CPU can,
    since a band automated in every block rebuilds the curve on every frame. */
void addBell (float* total, const float* binOctaves, int numBins, float centre, float width, float amount) noexcept
{
    const float c = -fourLn2 / (width * width); // exp (-4 ln 2 (x / w)^2) = exp (c x^2)
    int k = 0;
#if VELMO_VECTOR_MATH_SSE2
    const __m128 centres = _mm_set1_ps (centre), cs = _mm_set1_ps (c), amounts = _mm_set1_ps (amount);
    for (; k + 4 <= numBins; k += 4)
    {
        const __m128 x = _mm_sub_ps (_mm_loadu_ps (binOctaves + k), centres);
        const __m128 g = vectormath::exp (_mm_mul_ps (_mm_mul_ps (x, x), cs));
        _mm_storeu_ps (total + k, _mm_add_ps (_mm_loadu_ps (total + k), _mm_mul_ps (amounts, g)));
    }
#endif
    // Picks up at the k where the vector loop stopped: the last one to three bins, or the whole
    // range without SSE2.
    for (; k < numBins; ++k)
    {
        const float x = binOctaves[k] - centre;
        total[k] += amount * std::exp (c * x * x);
    }
}

void addShelf (float* total, const float* binOctaves, int numBins, Node which, float centre, float amount) noexcept
{
    for (int k = 0; k < numBins; ++k)
        total[k] += amount * weightAt (which, binOctaves[k] - centre, 1.0f);
}
} // namespace

void computeCurve (const Shape& shape, const float* binOctaves, float* curve, int numBins) noexcept
{
    if (isFlat (shape))
    {
        std::fill (curve, curve + numBins, 1.0f);
        return;
    }
    // T in percent, node by node, then s.
    std::fill (curve, curve + numBins, 0.0f);
    for (size_t n = 0; n < shape.size(); ++n)
    {
        const auto& node = shape[n];
        // A node at 0 % adds nothing, so its exponentials or sines are saved.
        if (node.amountPercent == 0.0f)
            continue;
        const auto which = static_cast<Node> (n);
        if (which == lowShelf || which == highShelf)
            addShelf (curve, binOctaves, numBins, which, centreOctave (node), node.amountPercent);
        else
            addBell (curve, binOctaves, numBins, centreOctave (node), node.widthOctaves, node.amountPercent);
    }
    // Overlapping nodes can sum past the range: a total of 150 gives 2.5, held to 2, and -120
    // gives -0.2, held to 0, so the depth never turns negative.
    for (int k = 0; k < numBins; ++k)
        curve[k] = std::clamp (1.0f + curve[k] / 100.0f, 0.0f, 2.0f);
}

void computeNodeWeights (const Shape& shape, Node which, const float* binOctaves, float* weights, int numBins) noexcept
{
    // The amount plays no part, so a node set to 0 % still yields its full weight.
    const auto& node = shape[static_cast<size_t> (which)];
    const float centre = centreOctave (node);
    for (int k = 0; k < numBins; ++k)
        weights[k] = weightAt (which, binOctaves[k] - centre, node.widthOctaves);
}

void computeDepthScales (float depthPercent, const float* curve, bool flat, float* scales, int numBins) noexcept
{
    // The curve is not read when flat is set, so its contents don't matter then.
    if (flat)
    {
        std::fill (scales, scales + numBins, reduction::depthScale (depthPercent));
        return;
    }
    // The cap comes after the multiplication: a depth of 60 with a curve of 2 makes 120 and is
    // held to 100, while a curve of 0.5 makes 30.
    for (int k = 0; k < numBins; ++k)
        scales[k] = reduction::depthScale (std::min (depthPercent * curve[k], 100.0f));
}
} // namespace depth_curve
