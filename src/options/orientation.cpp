/*
 * Applies a pitch and a yaw change to a craft's attitude. The stored angles become a matrix whose
 * rows are the local axes, the changes turn it about its own current rows, and a quaternion taken
 * from the result yields new angles. Everything works on the caller's memory and keeps no state
 * between calls. The order of turns and the quarter-turn pitch offset must match on the way in and
 * the way out.
 */
#include "options/orientation.h"

#include <math.h>

#include "host/runtime/sim_math.h"

// A half turn counts 32,767 units here, so a round trip may move yaw and roll by one unit.
static const float k_unitsToRadians = 9.5876727e-5f;
static const float k_radiansToUnits = 10430.06f;
static const float k_halfPi = 1.57079632679489661923f;

// Brings an angle into the range -pi to pi through its sine and cosine: 4.0 becomes about -2.28.
static float normalise(float a)
{
    float s, c;
    SimMath_SinCosf(a, &s, &c);
    return SimMath_Atan2f(s, c);
}

void QorOrientation_RotateLocal(float m[3][3], int32_t axis, float angle)
{
    if (axis < 0 || axis > 2) return;
    // Copied out first, because the loop below overwrites this row too. The formula needs the row
    // to have unit length.
    float x = m[axis][0], y = m[axis][1], z = m[axis][2];
    float s, c;
    SimMath_SinCosf(angle, &s, &c);
    const float o = 1.0f - c;
    float r[3][3] = {{c + x * x * o, x * y * o - z * s, x * z * o + y * s},
                     {y * x * o + z * s, c + y * y * o, y * z * o - x * s},
                     {z * x * o - y * s, z * y * o + x * s, c + z * z * o}};
    for (int row = 0; row < 3; row++) {
        float v[3] = {m[row][0], m[row][1], m[row][2]};
        for (int i = 0; i < 3; i++) m[row][i] = r[i][0] * v[0] + r[i][1] * v[1] + r[i][2] * v[2];
    }
}

static void turn(float m[3][3], int32_t axis, float angle)
{
    // Skipping a zero turn leaves the matrix free of needless rounding.
    if (angle != 0.0f) QorOrientation_RotateLocal(m, axis, angle);
}

// Divides by the component that is surely not near zero: w for a positive trace, otherwise the one
// with the largest diagonal. A half turn about axis 0 has the diagonal 1, -1, -1, so f is 4 and
// q[0] is 1.
static void to_quaternion(const float m[3][3], float q[4])
{
    float trace = m[0][0] + m[1][1] + m[2][2], f;
    if (trace > 0.0f) {
        f = 2.0f * sqrtf(trace + 1.0f);
        q[3] = f / 4.0f, q[0] = (m[1][2] - m[2][1]) / f, q[1] = (m[2][0] - m[0][2]) / f, q[2] = (m[0][1] - m[1][0]) / f;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        f = 2.0f * sqrtf(1.0f + m[0][0] - m[1][1] - m[2][2]);
        q[0] = f / 4.0f, q[1] = (m[1][0] + m[0][1]) / f, q[2] = (m[0][2] + m[2][0]) / f, q[3] = (m[1][2] - m[2][1]) / f;
    } else if (m[1][1] > m[2][2]) {
        f = 2.0f * sqrtf(1.0f + m[1][1] - m[0][0] - m[2][2]);
        q[1] = f / 4.0f, q[0] = (m[1][0] + m[0][1]) / f, q[2] = (m[2][1] + m[1][2]) / f, q[3] = (m[2][0] - m[0][2]) / f;
    } else {
        f = 2.0f * sqrtf(1.0f + m[2][2] - m[0][0] - m[1][1]);
        q[2] = f / 4.0f, q[0] = (m[2][0] + m[0][2]) / f, q[1] = (m[2][1] + m[1][2]) / f, q[3] = (m[0][1] - m[1][0]) / f;
    }
}

static int32_t to_units(float radians)
{
    float v = rintf(normalise(radians) * k_radiansToUnits);
    if (!(v >= -32767.0f)) v = -32767.0f;  // also a NaN, which never leaves the range
    if (v > 32767.0f) v = 32767.0f;
    return (int32_t)v;
}

QorOrientation *QorOrientation_ApplyPitchYaw(QorOrientation *out, const QorOrientation *source, int16_t pitch_change,
                                             int16_t yaw_change)
{
    if (!out || !source) return out;
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    turn(m, 1, normalise(-(float)source->yaw * k_unitsToRadians));
    // Pitch is measured from a quarter turn away; the same offset is removed when the angles are
    // read back.
    turn(m, 0, normalise(-k_halfPi - (float)source->pitch * k_unitsToRadians));
    turn(m, 2, normalise(-(float)source->roll * k_unitsToRadians));
    turn(m, 1, -(float)yaw_change * k_unitsToRadians);
    turn(m, 0, (float)pitch_change * k_unitsToRadians);

    float q[4];
    to_quaternion(m, q);
    float x = q[0], y = q[1], z = q[2], w = q[3];
    float a = 1.0f - 2.0f * x * x - 2.0f * y * y, b = 2.0f * x * z + 2.0f * y * w, c = 2.0f * y * z - 2.0f * x * w;
    float h = sqrtf(a * a + b * b);
    float middle = SimMath_Atan2f(-c, h), first, third;
    // Near zero, the first and third turns share one axis and cannot be told apart, so the first
    // is set to 0 and the third carries the whole turn.
    if (h > 0.00001f) {
        first = SimMath_Atan2f(b, a);
        third = SimMath_Atan2f(2.0f * z * w + 2.0f * x * y, 1.0f - 2.0f * x * x - 2.0f * z * z);
    } else {
        first = 0.0f;
        third = SimMath_Atan2f(-(2.0f * x * y - 2.0f * z * w), 1.0f - 2.0f * y * y - 2.0f * z * z);
    }
    first = normalise(first), middle = normalise(middle), third = normalise(third);

    int32_t yaw = to_units(-first), pitch = to_units(-k_halfPi - middle), roll = to_units(-third);
    // Yaw and roll move half a turn while pitch changes sign, which describes the same attitude.
    // The sum wraps in 16 bits: 100 becomes 32868, stored as -32668.
    out->yaw = (int16_t)(uint16_t)(yaw + 0x8000);
    out->pitch = (int16_t)(uint16_t)-pitch;
    out->roll = (int16_t)(uint16_t)(roll + 0x8000);
    return out;
}
