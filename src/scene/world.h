// Integer world positions turned into camera-local floats: the difference is taken in 64-bit
// integers before any conversion, so positions far from the origin keep their precision.
#pragma once

#include <stdint.h>

struct KelvoWorldPos {
    int32_t x, y, z;  // game units
};
static_assert(sizeof(KelvoWorldPos) == 12, "three int32");

void KelvoWorld_LocalI32(const KelvoWorldPos *origin, const KelvoWorldPos *position, float out[3]);
void KelvoWorld_DeltaI32(const KelvoWorldPos *a, const KelvoWorldPos *b, float out[3]);
// (position - origin) + offset, the sum taken in double precision.
void KelvoWorld_LocalPointI32F32(const KelvoWorldPos *origin, const KelvoWorldPos *position, const float offset[3],
                                 float out[3]);
