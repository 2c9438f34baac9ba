// Nearest colour of an RGB palette.
#pragma once

#include <stdint.h>

// The index in [start, end) whose red, green, blue triplet lies nearest (squared distance) to
// the colour, the lowest on ties; start when the range is empty.
int32_t Color_FindNearestRgbTripletIndex(const uint8_t *rgb, const uint8_t *palette, int32_t start, int32_t end);
