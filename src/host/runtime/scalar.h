// Scalar helpers shared by the integer math of the game.
#pragma once

#include <stdint.h>

// |v| as an unsigned value, so that the least 32-bit value has a magnitude too.
static inline uint32_t Scalar_Magnitude(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }
