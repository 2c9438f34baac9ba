// Camera rotation rows (right, down, forward in world space) of a camera turned by a yaw about
// world up (z) and tilted by a pitch, for the remastered flight tests and benchmarks: at yaw 0 and
// pitch 0 it looks along +y with its down axis along -z; a positive pitch looks down.
#pragma once

#include <math.h>

inline void TurnedCameraRows(float yaw, float pitch, float rows[9])
{
    const float cy = cosf(yaw), sy = sinf(yaw), cp = cosf(pitch), sp = sinf(pitch);
    const float right[3] = {cy, -sy, 0}, down0[3] = {0, 0, -1}, fwd0[3] = {sy, cy, 0};
    for (int i = 0; i < 3; ++i) {
        rows[i] = right[i];
        rows[3 + i] = cp * down0[i] - sp * fwd0[i];
        rows[6 + i] = sp * down0[i] + cp * fwd0[i];
    }
}
