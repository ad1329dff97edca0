#include "engine/InputBound.h"

#include "spectral/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace input_bound
{
namespace
{
/** What the engine takes of its input. Samples that are not numbers (NaN, infinities) become
    silence: one would otherwise spread through a whole frame's analysis and overlap-add, and
    through the dry delay, into 75 ms of non-finite output. A finite sample beyond the bound
    (a float file's garbage, say an integer file read as float) is clamped to it with its sign:
    a frame's power is the square of a sum of up to 4096 windowed samples, which overflows a
    float from about 2^52 on, and inf - inf in the levels and the overlap-add gave NaN output.
    Clamping the input keeps every later sum finite with room to spare; samples within the
    bound pass bit for bit, so no audio sounds any different. */
VELMO_VECTOR_BODY void applyBody (float* __restrict x, int n) noexcept
{
    constexpr float bound = largestMagnitude;
    for (int i = 0; i < n; ++i)
    {
        const float magnitude = std::abs (x[i]);
        const float clamped = std::copysign (std::min (magnitude, bound), x[i]);
        x[i] = magnitude <= std::numeric_limits<float>::max() ? clamped : 0.0f;
    }
}
} // namespace

VELMO_VECTOR_CLONES (, apply, , (float* __restrict x, int n), (x, n))
} // namespace input_bound
