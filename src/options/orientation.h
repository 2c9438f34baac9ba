// The craft turn of the flight's steering: yaw, pitch and roll turned into a rotation, turned about
// the craft's own axes, and turned back into angles, free of gimbal lock at vertical attitudes.
// Single-precision throughout, so equal inputs give equal angles on every machine.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The object table's three orientation words, in its order.
struct QorOrientation {
    int16_t yaw, pitch, roll;
};
static_assert(sizeof(QorOrientation) == 6 && offsetof(QorOrientation, roll) == 4, "three 16-bit angles");

// Turns `matrix` (rows: the local axes 0, 1, 2) about its own row `axis` by `angle` radians.
void QorOrientation_RotateLocal(float matrix[3][3], int32_t axis, float angle);
// Applies a pitch change and a yaw change (16-bit angle units) about the craft's own axes; the
// result is an equivalent triple, not always the same one (yaw and roll may come back a half turn
// away with the pitch's sign changed). Returns `out`, which may be `source`.
QorOrientation *QorOrientation_ApplyPitchYaw(QorOrientation *out, const QorOrientation *source, int16_t pitch_change,
                                             int16_t yaw_change);
