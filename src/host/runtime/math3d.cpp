/*
 * Rotates row vectors and composes matrices in single precision. Both matrix products share one
 * routine that reads its left operand through strides, and rotation matrices are built from an
 * axis and an angle.
 */
#include "host/runtime/math3d.h"
#include "host/runtime/sim_math.h"

#include <math.h>
#include <string.h>

float Math3D_Dot3(const float *a, const float *b) { return a[1] * b[1] + a[2] * b[2] + a[0] * b[0]; }
// One component of v M, taken from column 0; the Y and Z forms use columns 1 and 2.
float Math3D_RotateVec3X(const float *v, const float *m) { return v[2] * m[6] + v[1] * m[3] + v[0] * m[0]; }
float Math3D_RotateVec3Y(const float *v, const float *m) { return v[1] * m[4] + v[2] * m[7] + v[0] * m[1]; }
float Math3D_RotateVec3Z(const float *v, const float *m) { return v[2] * m[8] + v[1] * m[5] + v[0] * m[2]; }

void Math3D_RotateVec3(float *v, const float *m)
{
    // Copied first because v is overwritten while later sums still need the old values.
    float x = v[0], y = v[1], z = v[2];
    v[0] = x * m[0] + z * m[6] + y * m[3];
    v[1] = z * m[7] + y * m[4] + x * m[1];
    v[2] = z * m[8] + y * m[5] + x * m[2];
}

// out = L R, where L's element (i, k) sits at l[i * row + k * column]; both inputs are copied first
// so that out may be either of them.
static void multiply(float *out, const float *l, int row, int column, const float *r)
{
    float x[9], y[9];
    memcpy(x, l, sizeof x);
    memcpy(y, r, sizeof y);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = x[i * row] * y[j] + x[i * row + column] * y[3 + j] + x[i * row + 2 * column] * y[6 + j];
}

void Math3D_MulMatrix3x3(float *a, const float *b) { multiply(a, a, 3, 1, b); }
// Strides 1 and 3 walk b down its columns, which transposes it without a separate pass.
void Math3D_MulMatrix3x3T(float *a, const float *b) { multiply(a, b, 1, 3, a); }

void Math3D_BuildAxisAngleMatrix(float *out_m, const float *axis_angle)
{
    float x = axis_angle[0], y = axis_angle[1], z = axis_angle[2];
    double sd, cd;
    SimMath_SinCos((double)axis_angle[3], &sd, &cd);
    const float c = (float)cd, s = (float)sd;
    // For a quarter turn about z, c is near 0 and s is near 1, so row 0 becomes about (0, 1, 0):
    // +x turns to +y.
    const float t = 1.0f - c;
    out_m[0] = t * x * x + c;
    out_m[1] = t * x * y + s * z;
    out_m[2] = t * x * z - s * y;
    out_m[3] = t * x * y - s * z;
    out_m[4] = t * y * y + c;
    out_m[5] = t * y * z + s * x;
    out_m[6] = t * x * z + s * y;
    out_m[7] = t * y * z - s * x;
    out_m[8] = t * z * z + c;
}

void Math_SetFpuSinglePrecisionMode(void) {}
