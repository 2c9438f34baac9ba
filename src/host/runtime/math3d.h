// Single-precision 3-vectors (x, y, z) and 3x3 matrices (nine floats, row order). Vectors are
// rows multiplied from the left: v' = v M. The order of each sum is kept as the game had it.
#pragma once

float Math3D_Dot3(const float *a, const float *b);
float Math3D_RotateVec3X(const float *v, const float *m);
float Math3D_RotateVec3Y(const float *v, const float *m);
float Math3D_RotateVec3Z(const float *v, const float *m);
void Math3D_RotateVec3(float *v, const float *m);
// a = a b; a and b may be the same matrix.
void Math3D_MulMatrix3x3(float *a, const float *b);
// a = transpose(b) a; a and b may be the same matrix.
void Math3D_MulMatrix3x3T(float *a, const float *b);
// axis_angle: a unit axis x, y, z (not normalised here) and the angle in radians.
void Math3D_BuildAxisAngleMatrix(float *out_m, const float *axis_angle);
// Kept for the game routines that call it before their floating-point work; does nothing.
void Math_SetFpuSinglePrecisionMode(void);
