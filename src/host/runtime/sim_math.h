// The transcendental functions of everything that reaches the world or a written file: sine,
// cosine, both at once, the arctangent of two arguments and the arcsine, in double and single
// precision, and the powers of ten. The C library's own differ in the last bit between systems
// (glibc and the mingw-w64 runtime), which sends a film or a multiplayer peer off its recorded
// world; these are built only from additions, subtractions, multiplications, divisions and square
// roots, each correctly rounded on every target and kept unfused by -ffp-contract=off, in a fixed
// order, so equal arguments give equal bits on every build. Presentation that writes nothing
// back may keep the C library (tools/check_layering.py names the folders that may not).
//
// Sine and cosine err by less than one unit in the last place, atan2 by less than 1.5 and asin
// by less than 2.5; the single-precision forms work in double and round once, which gives the
// correctly rounded float but for the rarest arguments. Arguments are radians; beyond about 1.6
// million radians the argument is first brought below one turn exactly, a turn being the double
// nearest 2 pi (so such results are the sine of that remainder). NaN and infinities give NaN
// where the C functions do, and atan2's signed zeros and infinities follow C99's table.
#pragma once

#include <stdint.h>

double SimMath_Sin(double x);
double SimMath_Cos(double x);
// Both from one argument reduction; the same bits as the two calls alone.
void SimMath_SinCos(double x, double *out_sin, double *out_cos);
double SimMath_Atan2(double y, double x);
// -pi/2..pi/2 for x in -1..1; NaN outside.
double SimMath_Asin(double x);

float SimMath_Sinf(float x);
float SimMath_Cosf(float x);
void SimMath_SinCosf(float x, float *out_sin, float *out_cos);
float SimMath_Atan2f(float y, float x);

// 10^n: the nearest double for |n| <= 22 (a power or the reciprocal of a power held exactly);
// farther out a product of those, the same on every build though not always the nearest.
double SimMath_Pow10(int32_t n);
