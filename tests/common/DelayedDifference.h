#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

/** The largest difference between an output and its input `delay` samples late, from sample
    `from` of the output on (and never before the delay). */
inline float worstDelayedDifference (const std::vector<float>& output, const std::vector<float>& input, std::size_t from,
                                     std::size_t delay)
{
    float worst = 0.0f;
    for (std::size_t i = std::max (from, delay); i < output.size() && i - delay < input.size(); ++i)
        worst = std::max (worst, std::abs (output[i] - input[i - delay]));
    return worst;
}
