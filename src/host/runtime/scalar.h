// Scalar helpers shared by the integer math of the game.
#pragma once

#include <stdint.h>

// |v| as an unsigned value, so that the least 32-bit value has a magnitude too.
static inline uint32_t Scalar_Magnitude(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }

// A float of outside data as an integer: truncated toward zero, saturated at +-(2^30 - 1), NaN 0.
static inline int32_t Scalar_FloatToIntSaturated(double f)
{
    if (!(f == f)) return 0;
    if (f > 1073741823.0) return 1073741823;
    if (f < -1073741823.0) return -1073741823;
    return (int32_t)f;
}
