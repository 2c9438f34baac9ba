/*
 * Scans the range linearly and keeps the best entry so far; the result is an index into the whole
 * palette, not an offset from start.
 */
#include "host/runtime/color.h"

int32_t Color_FindNearestRgbTripletIndex(const uint8_t *rgb, const uint8_t *palette, int32_t start, int32_t end)
{
    if (start >= end) return start;
    int32_t best = start;
    int64_t best_distance = INT64_MAX;
    for (int32_t i = start; i < end; ++i) {
        const uint8_t *p = palette + (int64_t)i * 3;
        int32_t dr = p[0] - rgb[0], dg = p[1] - rgb[1], db = p[2] - rgb[2];
        // At most 3 * 255 * 255 = 195,075, so int arithmetic suffices.
        int64_t distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}
