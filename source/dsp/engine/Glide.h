#pragma once

#include <cmath>

/**
    A one-pole glide that lands on its target. A plain one-pole in float stalls short of it
    (at 48 kHz and 20 ms, 3e-5 below 1): the step rounds to nothing. Within 1e-4 of the target
    this one jumps there, a step far below anything audible, and then reports that it arrived.
*/
struct Glide
{
    float now = 0.0f;
    float target = 0.0f;

    bool arrived() const noexcept { return now == target; }
    void jumpToTarget() noexcept { now = target; }

    float step (float coefficient) noexcept
    {
        now += (target - now) * coefficient;
        if (std::abs (target - now) < 1e-4f)
            now = target;
        return now;
    }
};
