/*
 * Subtracts integer positions axis by axis into floats, optionally adding a float offset.
 */
#include "scene/world.h"

void KelvoWorld_LocalI32(const KelvoWorldPos *origin, const KelvoWorldPos *position, float out[3])
{
    // Position goes first because the delta is a minus b.
    KelvoWorld_DeltaI32(position, origin, out);
}

void KelvoWorld_DeltaI32(const KelvoWorldPos *a, const KelvoWorldPos *b, float out[3])
{
    // Widening prevents overflow: 2000000000 - (-2000000000) is 4000000000, beyond int32_t.
    out[0] = (float)((int64_t)a->x - (int64_t)b->x);
    out[1] = (float)((int64_t)a->y - (int64_t)b->y);
    out[2] = (float)((int64_t)a->z - (int64_t)b->z);
}

void KelvoWorld_LocalPointI32F32(const KelvoWorldPos *origin, const KelvoWorldPos *position, const float offset[3],
                                 float out[3])
{
    // Rounds to float only once, after the offset: 16777217 + (-1.0) gives 16777216, where a float
    // difference would already have lost the 1.
    out[0] = (float)((double)((int64_t)position->x - (int64_t)origin->x) + (double)offset[0]);
    out[1] = (float)((double)((int64_t)position->y - (int64_t)origin->y) + (double)offset[1]);
    out[2] = (float)((double)((int64_t)position->z - (int64_t)origin->z) + (double)offset[2]);
}
