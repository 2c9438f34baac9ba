/*
 * Works in 16-bit fixed point on unsigned magnitudes or low words, settling zero divisors and
 * oversized quotients before dividing. The radar function projects both coordinates, takes the
 * blip's direction from trig2_calcarctan_core and limits it by a table it refills on each call.
 * Its results stay in the globals radarx and radary, so one blip must be read before the next is
 * computed.
 */
#include "host/runtime/math2.h"

#include "host/runtime/scalar.h"
#include "host/runtime/trig2.h"

int16_t radarx, radary;
uint8_t g_radarEllipseClampTable[37][2];
int32_t perspShift = 9;
uint16_t g_radarEllipseClampRadius;

uint32_t MATH2_fraction(uint32_t a, uint32_t f)
{
    uint32_t f16 = f & 0xFFFF;
    // 0xFFFF returns a with its high word intact. Other fractions use the low word of a and round:
    // 101 by 0x8000 is 50.5 and gives 51.
    if (f16 == 0xFFFF) return a;
    return ((a & 0xFFFF) * f16 + 0x8000) >> 16;
}

uint32_t MATH2_longfraction(uint32_t a, uint32_t f)
{
    uint32_t f16 = f & 0xFFFF;
    if (f16 == 0xFFFF) return a;
    return (a >> 16) * f16 + (((a & 0xFFFF) * f16) >> 16);
}

uint32_t MATH2_divide(uint32_t a, uint32_t b)
{
    uint32_t a16 = a & 0xFFFF, b16 = b & 0xFFFF;
    // Tested before the zero divisor, so 0 / 0 gives 0xFFFFFFFF while 1 / 0 gives 0.
    if (a16 == b16) return 0xFFFFFFFFu;
    if (b16 == 0) return 0;
    if (a16 >= b16) return 0xFFFFFFFFu;
    return (a16 << 16) / b16;
}

uint32_t MATH2_percentage(uint32_t a, uint32_t b)
{
    if (a >= b) return 0xFFFF;
    // a < b holds here, so b is not 0, and halving stops while b is still at least 0x8000.
    while (a > 0xFFFF || b > 0xFFFF) {
        a >>= 1;
        b >>= 1;
    }
    return (a << 16) / b;
}

int32_t MATH2_ABoverC32(int32_t a, int32_t b, int32_t c)
{
    int negative = (a < 0) ^ (b < 0) ^ (c < 0);
    uint64_t product = (uint64_t)Scalar_Magnitude(a) * Scalar_Magnitude(b);
    uint32_t divisor = Scalar_Magnitude(c);
    // A quotient that needs more than 32 bits (a zero divisor included) saturates.
    if ((uint32_t)(product >> 32) >= divisor) return negative ? (int32_t)0x80000001u : 0x7FFFFFFF;
    uint32_t q = (uint32_t)(product / divisor);
    return (int32_t)(negative ? 0u - q : q);
}

uint32_t MATH2_mphconvert(int16_t speed, uint32_t divisor)
{
    uint32_t d16 = divisor & 0xFFFF;
    if (d16 == 0) return 0;  // only ever displayed; a zero divisor must not stop the game
    // 128 is half of 256, so the shift by 8 below rounds.
    uint32_t x = (uint32_t)((int32_t)speed * 4660 + 128);
    uint32_t q = (x >> 8) / d16;
    // The game's own rounding test, kept so the shown speeds stay the same.
    if ((x >> 9) < (d16 & (x >> 8))) ++q;
    return q;
}

static int16_t radar_axis(uint32_t v, int32_t distance)
{
    int32_t q = (int32_t)v;
    // 64-bit so that the one quotient that does not fit (the least value by -1) wraps, not traps.
    if (distance != 0) q = (int32_t)((int64_t)q / distance);
    return (int16_t)(q < 0x7FFF ? q : 0x7FFF);
}

int16_t MATH2_getradarcoord(int32_t x, int32_t y, int32_t distance)
{
    int16_t r = (int16_t)g_radarEllipseClampRadius;
    // Row 0 holds 0 for x and the radius for y; 443 units a row bring row 36 to 15948, just short
    // of a quarter turn.
    for (int k = 0; k <= 36; ++k) {
        uint16_t angle = (uint16_t)(k * 443);
        g_radarEllipseClampTable[k][0] = (uint8_t)trig2_sinewordmult(r, angle);
        g_radarEllipseClampTable[k][1] = (uint8_t)trig2_cosinewordmult(r, angle);
    }
    uint32_t shift = (uint32_t)(perspShift - 5) & 31;
    uint32_t ax = Scalar_Magnitude(x) << shift;
    uint32_t ay = Scalar_Magnitude(y) << shift;
    radarx = radar_axis(ax, distance);
    radary = radar_axis(ay, distance);
    uint16_t theta;
    int32_t index;
    trig2_calcarctan_core((uint32_t)(int32_t)radarx, (uint32_t)(int32_t)radary, &theta, &index);
    // theta runs from the x axis but the table from the y axis, hence the subtraction: theta 0
    // gives 73, halved to row 36, and 0x4000 gives row 0.
    uint32_t k = ((0x4000u - theta) * 0x93Fu) >> 19;
    k = (k & ~1u) >> 1;
    const uint8_t *limit = g_radarEllipseClampTable[k];
    if (radarx > limit[0]) radarx = limit[0];
    if (radary > limit[1]) radary = limit[1];
    // Projection and limits used magnitudes, so the signs return last.
    if (x < 0) radarx = (int16_t)-radarx;
    if (y < 0) radary = (int16_t)-radary;
    return radary;
}
