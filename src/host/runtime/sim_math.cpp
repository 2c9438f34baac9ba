#include "host/runtime/sim_math.h"

#include <math.h>
#include <string.h>

namespace {

// pi / 2 in three parts, the first two of 33 significant bits, so that n times either is exact
// for |n| < 2^20; together they hold pi / 2 to 118 bits.
const double kPio2Part1 = 0x1.921fb544p+0;
const double kPio2Part2 = 0x1.0b4611a6p-34;
const double kPio2Part3 = 0x1.3198a2e037073p-69;
const double kTwoOverPi = 0x1.45f306dc9c883p-1;
const double kPio4 = 0x1.921fb54442d18p-1;
const double kPio2 = 0x1.921fb54442d18p+0;
const double kPi = 0x1.921fb54442d18p+1;
const double kPiLow = 0x1.1a62633145c07p-53;  // pi - kPi
const double kTwoPi = 0x1.921fb54442d18p+2;
// Up to here the parts' products stay exact: 2^20 pi / 2.
const double kReductionLimit = 0x1.921fb5p+20;
// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 to the nearest integer, ties to even.
const double kRoundingShift = 0x1.8p52;

// Minimax polynomials on [-pi/4, pi/4]: sin x = x + x^3 (S1 + x^2 (S2 + ...)),
// cos x = 1 - x^2 / 2 + x^4 (C1 + x^2 (C2 + ...)); relative error below 2^-58.
const double S1 = -0x1.5555555555549p-3, S2 = 0x1.111111110f8a6p-7, S3 = -0x1.a01a019c161d5p-13,
             S4 = 0x1.71de357b1fe7dp-19, S5 = -0x1.ae5e68a2b9cebp-26, S6 = 0x1.5d93a5acfd57cp-33;
const double C1 = 0x1.555555555554cp-5, C2 = -0x1.6c16c16c15177p-10, C3 = 0x1.a01a019cb159p-16,
             C4 = -0x1.27e4f809c52adp-22, C5 = 0x1.1ee9ebdb4b1c4p-29, C6 = -0x1.8fae9be8838d4p-37;

// atan x = x - x^3 (T0 + x^2 T1 + ...) on [-7/16, 7/16]; relative error below 2^-57.
const double kAtanPoly[11] = {0x1.555555555550dp-2, -0x1.999999998ebc4p-3, 0x1.24924920083ffp-3, -0x1.c71c6fe231671p-4,
                              0x1.745cdc54c206ep-4, -0x1.3b0f2af749a6dp-4, 0x1.10d66a0d03d51p-4, -0x1.dde2d52defd9ap-5,
                              0x1.97b4b24760debp-5, -0x1.2b4442c6a6c2fp-5, 0x1.0ad3ae322da11p-6};
// atan(1/2), atan(1), atan(3/2) and atan(inf) as a high double and the rest.
const double kAtanHigh[4] = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1, 0x1.f730bd281f69bp-1, 0x1.921fb54442d18p+0};
const double kAtanLow[4] = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55, 0x1.007887af0cbbdp-56, 0x1.1a62633145c07p-54};

// The hot paths inline their pieces: the flight's turn takes several sines a craft each step.
#define SIM_MATH_INLINE inline __attribute__((always_inline))

// Clears the sign bit, as fabs does, without a call.
SIM_MATH_INLINE double magnitude(double x) { return __builtin_fabs(x); }

int sign_bit(double x)
{
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    return (int)(bits >> 63);
}

// sin(x + y) for |x + y| <= pi/4, y a small tail of x. Below 2^-27 it gives x itself, as the
// correctly rounded sine is.
SIM_MATH_INLINE double sin_kernel(double x, double y)
{
    const double z = x * x, w = z * z, v = z * x;
    const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x + y| <= pi/4 (1 below 2^-27). 1 - x^2/2 is taken apart into its rounded value
// and the rounding's error, which goes back into the small terms.
SIM_MATH_INLINE double cos_kernel(double x, double y)
{
    const double z = x * x, w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double half = 0.5 * z, first = 1.0 - half;
    return first + (((1.0 - first) - half) + (z * r - x * y));
}

// a modulo kTwoPi, exactly, for finite a >= 0: a long division whose every subtraction is exact
// (the divisor's multiple d lies within a / 2 .. a).
double fold_into_one_turn(double a)
{
    double d = kTwoPi;
    while (d <= a * 0.5) d *= 2.0;
    for (; d >= kTwoPi; d *= 0.5)
        if (a >= d) a -= d;
    return a;
}

// x = n pi/2 + (*high + *low) with |*high + *low| at most a little above pi/4; n mod 4.
SIM_MATH_INLINE int32_t reduce(double x, double *high, double *low)
{
    if (!(magnitude(x) < kReductionLimit)) {
        if (x - x != 0.0) {  // NaN or an infinity
            *high = x - x, *low = 0.0;
            return 0;
        }
        x = x < 0.0 ? -fold_into_one_turn(-x) : fold_into_one_turn(x);
    }
    const double n = (x * kTwoOverPi + kRoundingShift) - kRoundingShift;
    const double r1 = x - n * kPio2Part1;  // exact: n * part 1 is exact and within a factor 2 of x
    const double w = n * kPio2Part2;       // exact
    const double r2 = r1 - w;
    // The rounding error of r1 - w (Knuth's two-sum), then the third part.
    const double back = r2 - r1, error = (r1 - (r2 - back)) + (-w - back);
    const double tail = error - n * kPio2Part3;
    *high = r2 + tail;
    *low = (r2 - *high) + tail;
    return (int32_t)n & 3;
}

// sin x and cos x from x reduced to the quadrant and its remainder (high + low).
SIM_MATH_INLINE double sin_of_reduced(int32_t quadrant, double high, double low)
{
    switch (quadrant) {
        case 0:
            return sin_kernel(high, low);
        case 1:
            return cos_kernel(high, low);
        case 2:
            return -sin_kernel(high, low);
        default:
            return -cos_kernel(high, low);
    }
}

SIM_MATH_INLINE double cos_of_reduced(int32_t quadrant, double high, double low)
{
    return sin_of_reduced((quadrant + 1) & 3, high, low);
}

// atan x for x >= 0: the polynomial about 0, 1/2, 1, 3/2 or infinity, whichever is nearest.
SIM_MATH_INLINE double atan_of_nonnegative(double x)
{
    int id;
    if (x >= 0x1p66) return kAtanHigh[3] + kAtanLow[3];
    if (x < 0.4375) {
        if (x < 0x1p-27) return x;
        id = -1;
    } else if (x < 1.1875) {
        if (x < 0.6875) {
            id = 0, x = (2.0 * x - 1.0) / (2.0 + x);
        } else {
            id = 1, x = (x - 1.0) / (x + 1.0);
        }
    } else if (x < 2.4375) {
        id = 2, x = (x - 1.5) / (1.0 + 1.5 * x);
    } else {
        id = 3, x = -1.0 / x;
    }
    const double *t = kAtanPoly;
    const double z = x * x, w = z * z;
    const double even = z * (t[0] + w * (t[2] + w * (t[4] + w * (t[6] + w * (t[8] + w * t[10])))));
    const double odd = w * (t[1] + w * (t[3] + w * (t[5] + w * (t[7] + w * t[9]))));
    if (id < 0) return x - x * (even + odd);
    return kAtanHigh[id] - ((x * (even + odd) - kAtanLow[id]) - x);
}

}  // namespace

// Each path computes the same operations as the others for the same argument, so the pair and
// the single calls agree bit for bit.
double SimMath_Sin(double x)
{
    if (magnitude(x) <= kPio4) return sin_kernel(x, 0.0);
    double high, low;
    const int32_t quadrant = reduce(x, &high, &low);
    return sin_of_reduced(quadrant, high, low);
}

double SimMath_Cos(double x)
{
    if (magnitude(x) <= kPio4) return cos_kernel(x, 0.0);
    double high, low;
    const int32_t quadrant = reduce(x, &high, &low);
    return cos_of_reduced(quadrant, high, low);
}

void SimMath_SinCos(double x, double *out_sin, double *out_cos)
{
    double s, c;
    if (magnitude(x) <= kPio4) {
        s = sin_kernel(x, 0.0), c = cos_kernel(x, 0.0);
    } else {
        double high, low;
        const int32_t quadrant = reduce(x, &high, &low);
        s = sin_of_reduced(quadrant, high, low);
        c = cos_of_reduced(quadrant, high, low);
    }
    if (out_sin) *out_sin = s;
    if (out_cos) *out_cos = c;
}

// The zeros, infinities and NaNs of atan2, as C99 gives them.
static double atan2_of_special(double y, double x)
{
    if (x != x || y != y) return x + y;
    const int y_negative = sign_bit(y), x_negative = sign_bit(x);
    double z;
    if (y == 0.0) {
        if (!x_negative) return y;
        return y_negative ? -kPi - kPiLow : kPi + kPiLow;
    }
    if (x == 0.0) return y_negative ? -kPio2 : kPio2;
    if (magnitude(x) == INFINITY) {
        if (magnitude(y) == INFINITY)
            z = x_negative ? 3.0 * kPio4 : kPio4;
        else
            z = x_negative ? kPi + kPiLow : 0.0;
    } else {
        z = kPio2 + 0.5 * kPiLow;  // y infinite
    }
    return y_negative ? -z : z;
}

double SimMath_Atan2(double y, double x)
{
    const double ay = magnitude(y), ax = magnitude(x);
    if (!(ax > 0.0 && ay > 0.0 && ax < INFINITY && ay < INFINITY)) return atan2_of_special(y, x);
    const int y_negative = sign_bit(y), x_negative = sign_bit(x);
    double z;
    if (ay > ax * 0x1p60) {
        z = kPio2 + 0.5 * kPiLow;
        return y_negative ? -z : z;
    }
    if (x_negative && ay * 0x1p60 < ax)
        z = 0.0;
    else
        z = atan_of_nonnegative(ay / ax);
    if (x_negative) z = kPi - (z - kPiLow);
    return y_negative ? -z : z;
}

double SimMath_Asin(double x)
{
    if (!(x >= -1.0 && x <= 1.0)) return NAN;
    return SimMath_Atan2(x, sqrt((1.0 - x) * (1.0 + x)));
}

float SimMath_Sinf(float x) { return (float)SimMath_Sin((double)x); }
float SimMath_Cosf(float x) { return (float)SimMath_Cos((double)x); }

void SimMath_SinCosf(float x, float *out_sin, float *out_cos)
{
    double s, c;
    SimMath_SinCos((double)x, &s, &c);
    if (out_sin) *out_sin = (float)s;
    if (out_cos) *out_cos = (float)c;
}

float SimMath_Atan2f(float y, float x) { return (float)SimMath_Atan2((double)y, (double)x); }

double SimMath_Pow10(int32_t n)
{
    static const double exact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (n > 400) n = 400;  // past the range either way: infinity, or 0 below
    if (n < -400) n = -400;
    double r = 1.0;
    if (n >= 0) {
        for (; n > 22; n -= 22) r *= exact[22];
        return r * exact[n];
    }
    for (; n < -22; n += 22) r /= exact[22];
    return r / exact[-n];
}
