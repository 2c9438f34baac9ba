#include "options/orientation.h"

#include <math.h>

static const float TURN = 6.28318530717958647692f / 65536.0f;

static void rotate(float rows[3][3], const float axis[3], float angle)
{
    float c = cosf(angle), s = sinf(angle), k = 1.0f - c;
    float x = axis[0], y = axis[1], z = axis[2];
    float m[3][3] = {{x * x * k + c, x * y * k - z * s, x * z * k + y * s},
                     {x * y * k + z * s, y * y * k + c, y * z * k - x * s},
                     {x * z * k - y * s, y * z * k + x * s, z * z * k + c}};
    for (int r = 0; r < 3; r++) {
        float v[3] = {rows[r][0], rows[r][1], rows[r][2]};
        for (int i = 0; i < 3; i++) rows[r][i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    }
}

static int16_t to_angle(float radians) { return (int16_t)(int32_t)lrintf(radians / TURN); }

// Rows: side, up, backward (the integer orientation's conventions).
void QorOrientation_ApplyPitchYaw(int16_t *out_heading, int16_t *out_pitch, int16_t *out_roll, int16_t heading,
                                  int16_t pitch, int16_t roll, int16_t dpitch, int16_t dyaw)
{
    float h = -(float)heading * TURN, a = (float)(int16_t)(uint16_t)(0xC000 - (uint16_t)pitch) * TURN;
    float ch = cosf(h), sh = sinf(h), ca = cosf(a), sa = sinf(a);
    float rows[3][3] = {{ch, sh, 0}, {-sh * sa, ch * sa, -ca}, {-sh * ca, ch * ca, sa}};
    float axis[3] = {rows[2][0], rows[2][1], rows[2][2]};
    rotate(rows, axis, (float)roll * TURN);
    float side[3] = {rows[0][0], rows[0][1], rows[0][2]};
    rotate(rows, side, (float)dpitch * TURN);
    float up[3] = {rows[1][0], rows[1][1], rows[1][2]};
    rotate(rows, up, (float)dyaw * TURN);
    // Back to angles; straight up or down the heading comes from the up vector instead.
    float fx = -rows[2][0], fy = -rows[2][1], fz = -rows[2][2];
    float horizontal = sqrtf(fx * fx + fy * fy);
    float new_pitch = atan2f(horizontal, fz);
    float new_heading, new_roll;
    if (horizontal < 1e-4f) {
        float ux = rows[1][0], uy = rows[1][1];
        new_heading = fz > 0 ? atan2f(-ux, -uy) : atan2f(ux, uy);
        new_roll = 0;
    } else {
        new_heading = atan2f(fx, fy);
        float hc = cosf(new_heading), hs = sinf(new_heading);
        float pc = cosf(new_pitch), ps = sinf(new_pitch);
        // The side vector of the unrolled frame and its up vector.
        float sx = hc, sy = -hs;
        float ux = -pc * hs, uy = -pc * hc, uz = ps;
        float u = rows[0][0] * sx + rows[0][1] * sy;
        float w = rows[0][0] * ux + rows[0][1] * uy + rows[0][2] * uz;
        new_roll = atan2f(w, u);
    }
    *out_heading = to_angle(new_heading);
    *out_pitch = to_angle(new_pitch);
    *out_roll = to_angle(new_roll);
}
