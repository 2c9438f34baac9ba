/*
 * Converts between rectangular and polar coordinates with integer tables; an angle is 16 bits,
 * 0x4000 being a quarter turn. Angles come from the ratio of two legs through
 * trig2_calcarctan_core, whose index also selects the entry that turns the longer leg into a
 * distance. The way back multiplies lengths by sine magnitudes and applies the signs afterwards.
 * Many results and some inputs travel through the trig2_ globals, which later calls overwrite, so
 * they must be read before the next conversion. The signed sine and cosine bypass the tables and
 * use SimMath.
 */
#include "host/runtime/trig2.h"

#include <math.h>

#include "host/runtime/scalar.h"
#include "host/runtime/sim_math.h"

// Magnitudes of the sine over one half turn, 64 angle units a step, then padding.
const uint16_t g_sinTable[528] = {
    0,     402,   804,   1206,  1608,  2010,  2412,  2814,  3216,  3617,  4019,  4420,  4821,  5222,  5623,  6023,
    6424,  6824,  7224,  7623,  8022,  8421,  8820,  9218,  9616,  10014, 10411, 10808, 11204, 11600, 11996, 12391,
    12785, 13180, 13573, 13966, 14359, 14751, 15143, 15534, 15924, 16314, 16703, 17091, 17479, 17867, 18253, 18639,
    19024, 19409, 19792, 20175, 20557, 20939, 21320, 21699, 22078, 22457, 22834, 23210, 23586, 23961, 24335, 24708,
    25080, 25451, 25821, 26190, 26558, 26925, 27291, 27656, 28020, 28383, 28745, 29106, 29466, 29824, 30182, 30538,
    30893, 31248, 31600, 31952, 32303, 32652, 33000, 33347, 33692, 34037, 34380, 34721, 35062, 35401, 35738, 36075,
    36410, 36744, 37076, 37407, 37736, 38064, 38391, 38716, 39040, 39362, 39683, 40002, 40320, 40636, 40951, 41264,
    41576, 41886, 42194, 42501, 42806, 43110, 43412, 43713, 44011, 44308, 44604, 44898, 45190, 45480, 45769, 46056,
    46341, 46624, 46906, 47186, 47464, 47741, 48015, 48288, 48559, 48828, 49095, 49361, 49624, 49886, 50146, 50404,
    50660, 50914, 51166, 51417, 51665, 51911, 52156, 52398, 52639, 52878, 53114, 53349, 53581, 53812, 54040, 54267,
    54491, 54714, 54934, 55152, 55368, 55582, 55794, 56004, 56212, 56418, 56621, 56823, 57022, 57219, 57414, 57607,
    57798, 57986, 58172, 58356, 58538, 58718, 58896, 59071, 59244, 59415, 59583, 59750, 59914, 60075, 60235, 60392,
    60547, 60700, 60851, 60999, 61145, 61288, 61429, 61568, 61705, 61839, 61971, 62101, 62228, 62353, 62476, 62596,
    62714, 62830, 62943, 63054, 63162, 63268, 63372, 63473, 63572, 63668, 63763, 63854, 63944, 64031, 64115, 64197,
    64277, 64354, 64429, 64501, 64571, 64639, 64704, 64766, 64827, 64884, 64940, 64993, 65043, 65091, 65137, 65180,
    65220, 65259, 65294, 65328, 65358, 65387, 65413, 65436, 65457, 65476, 65492, 65505, 65516, 65525, 65531, 65533,
    65534, 65533, 65531, 65525, 65516, 65505, 65492, 65476, 65457, 65436, 65413, 65387, 65358, 65328, 65294, 65259,
    65220, 65180, 65137, 65091, 65043, 64993, 64940, 64884, 64827, 64766, 64704, 64639, 64571, 64501, 64429, 64354,
    64277, 64197, 64115, 64031, 63944, 63854, 63763, 63668, 63572, 63473, 63372, 63268, 63162, 63054, 62943, 62830,
    62714, 62596, 62476, 62353, 62228, 62101, 61971, 61839, 61705, 61568, 61429, 61288, 61145, 60999, 60851, 60700,
    60547, 60392, 60235, 60075, 59914, 59750, 59583, 59415, 59244, 59071, 58896, 58718, 58538, 58356, 58172, 57986,
    57798, 57607, 57414, 57219, 57022, 56823, 56621, 56418, 56212, 56004, 55794, 55582, 55368, 55152, 54934, 54714,
    54491, 54267, 54040, 53812, 53581, 53349, 53114, 52878, 52639, 52398, 52156, 51911, 51665, 51417, 51166, 50914,
    50660, 50404, 50146, 49886, 49624, 49361, 49095, 48828, 48559, 48288, 48015, 47741, 47464, 47186, 46906, 46624,
    46341, 46056, 45769, 45480, 45190, 44898, 44604, 44308, 44011, 43713, 43412, 43110, 42806, 42501, 42194, 41886,
    41576, 41264, 40951, 40636, 40320, 40002, 39683, 39362, 39040, 38716, 38391, 38064, 37736, 37407, 37076, 36744,
    36410, 36075, 35738, 35401, 35062, 34721, 34380, 34037, 33692, 33347, 33000, 32652, 32303, 31952, 31600, 31248,
    30893, 30538, 30182, 29824, 29466, 29106, 28745, 28383, 28020, 27656, 27291, 26925, 26558, 26190, 25821, 25451,
    25080, 24708, 24335, 23961, 23586, 23210, 22834, 22457, 22078, 21699, 21320, 20939, 20557, 20175, 19792, 19409,
    19024, 18639, 18253, 17867, 17479, 17091, 16703, 16314, 15924, 15534, 15143, 14751, 14359, 13966, 13573, 13180,
    12785, 12391, 11996, 11600, 11204, 10808, 10411, 10014, 9616,  9218,  8820,  8421,  8022,  7623,  7224,  6824,
    6424,  6023,  5623,  5222,  4821,  4420,  4019,  3617,  3216,  2814,  2412,  2010,  1608,  1206,  804,   402,
    0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,
};

// Arctangents of the first octant by the ratio of the legs in 256ths, then the end repeated.
const uint16_t g_arctantable[258] = {
    0,    41,   81,   122,  163,  204,  244,  285,  326,  367,  407,  448,  489,  529,  570,  610,  651,  692,  732,
    773,  813,  854,  894,  935,  975,  1015, 1056, 1096, 1136, 1177, 1217, 1257, 1297, 1337, 1377, 1417, 1457, 1497,
    1537, 1577, 1617, 1656, 1696, 1736, 1775, 1815, 1854, 1894, 1933, 1973, 2012, 2051, 2090, 2129, 2168, 2207, 2246,
    2285, 2324, 2363, 2401, 2440, 2478, 2517, 2555, 2593, 2632, 2670, 2708, 2746, 2784, 2822, 2860, 2897, 2935, 2973,
    3010, 3047, 3085, 3122, 3159, 3196, 3233, 3270, 3307, 3344, 3380, 3417, 3453, 3490, 3526, 3562, 3598, 3634, 3670,
    3706, 3742, 3778, 3813, 3849, 3884, 3920, 3955, 3990, 4025, 4060, 4095, 4129, 4164, 4199, 4233, 4267, 4302, 4336,
    4370, 4404, 4438, 4471, 4505, 4539, 4572, 4605, 4639, 4672, 4705, 4738, 4771, 4803, 4836, 4869, 4901, 4933, 4966,
    4998, 5030, 5062, 5093, 5125, 5157, 5188, 5220, 5251, 5282, 5313, 5344, 5375, 5406, 5437, 5467, 5498, 5528, 5558,
    5589, 5619, 5649, 5679, 5708, 5738, 5768, 5797, 5826, 5856, 5885, 5914, 5943, 5972, 6000, 6029, 6057, 6086, 6114,
    6142, 6171, 6199, 6226, 6254, 6282, 6310, 6337, 6365, 6392, 6419, 6446, 6473, 6500, 6527, 6554, 6580, 6607, 6633,
    6660, 6686, 6712, 6738, 6764, 6790, 6815, 6841, 6867, 6892, 6917, 6943, 6968, 6993, 7018, 7043, 7067, 7092, 7117,
    7141, 7166, 7190, 7214, 7238, 7262, 7286, 7310, 7334, 7358, 7381, 7405, 7428, 7451, 7474, 7498, 7521, 7544, 7566,
    7589, 7612, 7634, 7657, 7679, 7702, 7724, 7746, 7768, 7790, 7812, 7834, 7856, 7877, 7899, 7920, 7942, 7963, 7984,
    8005, 8026, 8047, 8068, 8089, 8110, 8130, 8151, 8172, 8192, 8192,
};

// Hypotenuse over the longer leg, less one, in 65536ths, by the same ratio index.
const uint16_t g_squarerootable[272] = {
    0,     0,     2,     4,     8,     12,    18,    24,    32,    40,    50,    60,    72,    84,    98,    112,
    128,   144,   162,   180,   200,   220,   242,   264,   287,   312,   337,   363,   391,   419,   448,   479,
    510,   542,   575,   610,   645,   681,   718,   756,   795,   835,   876,   918,   961,   1005,  1050,  1095,
    1142,  1190,  1238,  1288,  1338,  1390,  1442,  1495,  1550,  1605,  1661,  1718,  1776,  1835,  1895,  1955,
    2017,  2079,  2143,  2207,  2273,  2339,  2406,  2474,  2543,  2612,  2683,  2755,  2827,  2900,  2974,  3049,
    3125,  3202,  3280,  3358,  3438,  3518,  3599,  3681,  3764,  3847,  3932,  4017,  4103,  4190,  4278,  4367,
    4456,  4547,  4638,  4730,  4822,  4916,  5010,  5105,  5201,  5298,  5396,  5494,  5593,  5693,  5794,  5895,
    5997,  6100,  6204,  6309,  6414,  6520,  6627,  6734,  6843,  6952,  7061,  7172,  7283,  7395,  7508,  7621,
    7735,  7850,  7966,  8082,  8199,  8317,  8435,  8554,  8674,  8794,  8915,  9037,  9160,  9283,  9407,  9531,
    9656,  9782,  9909,  10036, 10164, 10292, 10421, 10551, 10681, 10812, 10944, 11076, 11209, 11343, 11477, 11612,
    11747, 11883, 12019, 12157, 12294, 12433, 12572, 12711, 12852, 12992, 13134, 13276, 13418, 13561, 13705, 13849,
    13994, 14139, 14285, 14431, 14578, 14726, 14874, 15022, 15171, 15321, 15471, 15622, 15773, 15925, 16077, 16230,
    16384, 16537, 16692, 16847, 17002, 17158, 17314, 17471, 17629, 17786, 17945, 18104, 18263, 18423, 18583, 18744,
    18905, 19066, 19229, 19391, 19554, 19718, 19882, 20046, 20211, 20376, 20542, 20708, 20875, 21042, 21209, 21377,
    21546, 21714, 21884, 22053, 22223, 22394, 22565, 22736, 22908, 23080, 23252, 23425, 23599, 23772, 23946, 24121,
    24296, 24471, 24647, 24823, 24999, 25176, 25353, 25531, 25709, 25887, 26066, 26245, 26424, 26604, 26784, 26964,
    27146, 0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,
};

// One angle unit in radians, very slightly below 2 pi / 65536.
const float g_trig2AngleToRadians = 9.587372e-05f;
const double g_trig2Q15Scale = 32767.0;

// 1 where the coordinate last examined was negative, otherwise 0.
int16_t trig2_signx, trig2_signy, trig2_signz;
int16_t trig2_signswap;
// The longer leg of the last arctangent, which leg_distance then stretches; another arctangent
// replaces it.
uint32_t trig2_divisorhilo;
uint16_t trig2_angleplane;
uint32_t trig2_polardistance;
uint16_t trig2_xyangle;
uint16_t targetPitch;
// Magnitudes of the inputs after trig2_ctop, but signed displacements after trig2_movexyz and
// trig2_ptoc3dim.
int32_t trig2_xoffset, trig2_yoffset, trig2_zoffset;
int32_t trig2_xmovedist, trig2_ymovedist, trig2_zmovedist;
// Inputs of trig2_ptoc3dim: the distance, the angle from +x in the plane and the angle from +z.
// trig2_movexyz overwrites all three.
int32_t trig2_rho;
uint16_t trig2_theta, trig2_phi;

// The mask drops bit 15, so both half turns read the same magnitudes and the sign must come from
// angle_negative. 0xC000 reads entry 256, the peak, with the sign negative. Bits above 15 are
// ignored too, so callers may add a quarter turn without wrapping the sum.
static inline uint16_t sin_magnitude(uint32_t angle) { return g_sinTable[(angle >> 6) & 511]; }
static inline int angle_negative(uint32_t angle) { return (angle & 0x8000) != 0; }

// A 32-bit length times a table value in 65536ths, the low half rounded.
static inline uint32_t dword_product(uint32_t m, uint32_t s)
{
    // Multiplying the halves separately keeps each product within 32 bits: m = 0x20000 and s =
    // 0x8000 give 2 * 0x8000 = 0x10000, half of m.
    return (m >> 16) * s + (((m & 0xFFFF) * s + 0x8000) >> 16);
}

// Angle whose tangent is b / a, for two magnitudes: 0 along a, 0x4000 along b. The index is the
// whole part of the ratio in 256ths and, unlike the angle, is not interpolated.
void trig2_calcarctan_core(uint32_t a, uint32_t b, uint16_t *out_angle, int32_t *out_index)
{
    trig2_signswap = 0;
    // Handles two zero legs as well, so the longer leg is at least 1 in the divisions below.
    if (a == b) {
        trig2_divisorhilo = a;
        *out_index = 256;
        *out_angle = 0x2000;
        return;
    }
    uint32_t big = a > b ? a : b, small = a > b ? b : a;
    trig2_divisorhilo = big;
    trig2_signswap = b > a;
    // The shorter leg over the longer in 65536ths. The branch is chosen by the size of the longer
    // leg so that the shifted numerator fits 32 bits; larger legs give up low bits of the divisor
    // for that.
    uint32_t r;
    if (big > 0xFFFFFF)
        r = small / (big >> 16);
    else if (big >= 0x10000)
        r = (small << 8) / (big >> 8);
    else
        r = (small << 16) / big;
    // The two coarse branches can reach a ratio of up to 65,791: index 256, whose neighbour repeats.
    uint32_t i = r >> 8, f = (r & 0xFF) << 8;
    // Interpolates between neighbouring entries. Legs 2 and 1 give ratio 0x8000, entry 128 and
    // angle 4836; with the legs exchanged, the line below turns it into 16384 - 4836 = 11548.
    uint32_t angle = g_arctantable[i] + (((uint32_t)(g_arctantable[i + 1] - g_arctantable[i]) * f) >> 16);
    if (b > a) angle = 0x4000 - angle;
    *out_angle = (uint16_t)angle;
    *out_index = (int32_t)i;
}

// The longer leg stretched to the distance by the hypotenuse entry of the arctangent's index.
static uint32_t leg_distance(uint32_t big, int32_t index) { return big + dword_product(big, g_squarerootable[index]); }

// Full-circle angle measured from +y towards +x: +y is 0, +x 0x4000, -y 0x8000 and -x 0xC000.
uint16_t trig2_arctan(int32_t x, int32_t y)
{
    // These two flags are crossed compared with trig2_ctop2dim: the y flag takes the sign of x and
    // the x flag that of y.
    trig2_signy = x < 0;
    trig2_signx = y < 0;
    uint16_t theta;
    int32_t index;
    // Passing y first is what makes +y the zero direction.
    trig2_calcarctan_core(Scalar_Magnitude(y), Scalar_Magnitude(x), &theta, &index);
    // Unfolds the first-quadrant angle by mirroring modulo 0x10000: for (-1, -1), 0x2000 becomes
    // 0xE000 and then 0xA000.
    if (x < 0) theta = (uint16_t)(0u - theta);
    if (y < 0) theta = (uint16_t)(0x8000u - theta);
    return theta;
}

// Returns the angle from +x towards +y, and leaves the length in trig2_polardistance and the angle
// from +y in trig2_xyangle. For (-3, 4) these are 23096, 5 and 58824.
uint16_t trig2_ctop2dim(int32_t x, int32_t y)
{
    trig2_signx = x < 0;
    trig2_signy = y < 0;
    uint16_t theta;
    int32_t index;
    trig2_calcarctan_core(Scalar_Magnitude(x), Scalar_Magnitude(y), &theta, &index);
    // Uses the longer leg that the call above has just stored. Legs 3 and 4 give index 192, whose
    // entry 16384 adds a quarter: 4 + 1 = 5.
    trig2_polardistance = leg_distance(trig2_divisorhilo, index);
    trig2_angleplane = theta;
    uint16_t angle = theta;
    if (y < 0) angle = (uint16_t)(0u - angle);
    // Subtracting from minus a half turn equals subtracting from a half turn modulo 0x10000, which
    // mirrors the angle about the y axis.
    if (x < 0) angle = (uint16_t)(0u - 0x8000u - angle);
    trig2_xyangle = (uint16_t)(0x4000u - angle);
    return angle;
}

// Solves the plane first, then treats the plane distance and z as the legs of a second triangle.
// The direction in the plane remains in trig2_xyangle, while trig2_angleplane ends up with the
// unsigned elevation.
uint16_t trig2_ctop(int32_t x, int32_t y, int32_t z)
{
    trig2_xoffset = (int32_t)Scalar_Magnitude(x);
    trig2_yoffset = (int32_t)Scalar_Magnitude(y);
    trig2_zoffset = (int32_t)Scalar_Magnitude(z);
    // Must precede the second arctangent, which takes trig2_polardistance from here as its leg.
    trig2_ctop2dim(x, y);
    trig2_signz = z < 0;
    uint16_t phi;
    int32_t index;
    trig2_calcarctan_core(trig2_polardistance, Scalar_Magnitude(z), &phi, &index);
    // Replaces the plane distance with the full three-dimensional one.
    trig2_polardistance = leg_distance(trig2_divisorhilo, index);
    trig2_angleplane = phi;
    if (z < 0) phi = (uint16_t)(0u - phi);
    // Turns elevation above the plane into an angle from +z: 0 straight up, 0x4000 in the plane,
    // 0x8000 straight down.
    targetPitch = (uint16_t)(0x4000u - phi);
    return targetPitch;
}

static inline int32_t apply_sign(uint32_t v, int negative) { return negative ? (int32_t)(0u - v) : (int32_t)v; }

static inline uint32_t word_product(uint32_t m, uint32_t s) { return (m * s + 0x8000) >> 16; }

// Displacement for a distance along a heading from +y and a pitch from +z. Distance 1000 with
// heading 0 and pitch 0x4000 gives x 0, y 1000, z 0. The function returns z; x and y are left in
// the globals.
int32_t trig2_movexyz(uint16_t distance, uint16_t heading, uint16_t pitch)
{
    trig2_phi = pitch;
    trig2_rho = distance;
    // Changes the heading from +y into an angle from +x, so that y takes its sine and x its
    // cosine.
    uint16_t t = (uint16_t)(0x4000u - heading);
    trig2_theta = t;
    // Length of the displacement's projection on the plane, shared by x and y.
    uint32_t p = word_product(sin_magnitude(pitch), distance);
    // Beyond a half turn the sine of the pitch is negative; p holds its magnitude, so the sign is
    // carried into x and y here.
    int flip = pitch >= 0x8000 && p != 0;
    // A quarter turn ahead, the sine table yields the cosine.
    uint32_t tx = (uint32_t)t + 0x4000;
    int32_t x = apply_sign(word_product(sin_magnitude(tx), p), angle_negative(tx) != flip);
    int32_t y = apply_sign(word_product(sin_magnitude(t), p), angle_negative(t) != flip);
    uint32_t pz = (uint32_t)pitch + 0x4000;
    int32_t z = apply_sign(word_product(sin_magnitude(pz), distance), angle_negative(pz));
    trig2_xoffset = trig2_xmovedist = x;
    trig2_yoffset = trig2_ymovedist = y;
    trig2_zoffset = trig2_zmovedist = z;
    return z;
}

// The 32-bit counterpart of trig2_movexyz. It reads trig2_rho, trig2_theta and trig2_phi, which
// must be set beforehand, writes the offsets and leaves the move distances alone.
void trig2_ptoc3dim(void)
{
    int negative = trig2_rho < 0;
    uint32_t r = Scalar_Magnitude(trig2_rho);
    uint16_t phi = trig2_phi, t = trig2_theta;
    uint32_t p = dword_product(r, sin_magnitude(phi));
    // A negative distance and a negative sine cancel each other; either one alone reverses x and
    // y.
    int flip = angle_negative(phi) != negative && p != 0;
    uint32_t tx = (uint32_t)t + 0x4000;
    trig2_xoffset = apply_sign(dword_product(p, sin_magnitude(tx)), angle_negative(tx) != flip);
    trig2_yoffset = apply_sign(dword_product(p, sin_magnitude(t)), angle_negative(t) != flip);
    uint32_t pz = (uint32_t)phi + 0x4000;
    trig2_zoffset = apply_sign(dword_product(r, sin_magnitude(pz)), angle_negative(pz) != negative);
}

int16_t trig2_sinewordmult(int16_t v, uint16_t angle)
{
    uint32_t p = Scalar_Magnitude(v) * sin_magnitude(angle);
    // Negative products round toward minus infinity, as the game's own code did.
    if ((((uint16_t)v ^ angle) & 0x8000) == 0) return (int16_t)(uint16_t)((p + 0x8000) >> 16);
    // With v = 100 the angle 0x4000 gives 100, but 0xC000 gives -101. Even a zero product comes
    // out as -1 when the sign bits of v and the angle differ.
    return (int16_t)(uint16_t)((0xFFFF8000u - p) >> 16);
}

int16_t trig2_cosinewordmult(int16_t v, uint16_t angle) { return trig2_sinewordmult(v, (uint16_t)(angle + 0x4000)); }

// Rounds the magnitude before applying the sign, so opposite angles give opposite results: 100 at
// 0xC000 is -100 here, not the -101 of the word version.
int32_t trig2_sinedwordmult(int32_t v, uint16_t angle)
{
    uint32_t c = dword_product(Scalar_Magnitude(v), sin_magnitude(angle));
    return apply_sign(c, (v < 0) != angle_negative(angle));
}

int32_t trig2_cosinedwordmult(int32_t v, uint16_t angle) { return trig2_sinedwordmult(v, (uint16_t)(angle + 0x4000)); }

// The result is the angle from the peak of the sine, a quarter turn less the arcsine: 32767 gives
// 0, 0 gives 0x4000 and -32767 gives 0x8000.
int32_t trig2_arcsin(int16_t s)
{
    uint32_t m = Scalar_Magnitude(s);
    // Doubling brings the 15-bit fraction to the table's scale, where 32767 meets the peak entry
    // 65534.
    uint32_t t = (2 * m) & 0xFFFF;
    uint32_t angle;
    // The search starts at the peak and follows the falling half down to the first entry not above
    // t.
    int32_t i = 256;
    while (i < 512 && g_sinTable[i] > t) ++i;
    if (i < 512) {
        uint32_t c = g_sinTable[i - 1];
        uint32_t d = (t - c) & 0xFFFF;
        // The width of the preceding interval stands in for that of the interval being divided.
        uint32_t step = (uint32_t)(g_sinTable[i - 2] - c) & 0xFFFF;
        if (d != 0 && step != 0) {
            // d is a negative difference held in 16 bits, so the quotient is negative and its low
            // word is the part of the step still to go. For s = 16384, i is 427, the difference
            // -232 and the step 347, which makes d 84.
            int32_t q = (int32_t)(d << 16) / (int32_t)step;
            d = ((uint32_t)q & 0xFFFF) >> 8;
        }
        // Entry 256 wraps to 0 here, which sets the zero at the peak. In the same example 109312 -
        // 84 wraps to 43692, and a quarter of that is 10923, a sixth of a turn.
        angle = ((256u * (uint32_t)i - d) & 0xFFFF) >> 2;
    } else {
        // Below the last nonzero entry, 402, the value is scaled directly towards the zero at the
        // end: s = 100 gives a q of 32604, then 127 and finally 16352.
        uint32_t q = (2 * m << 16) / g_sinTable[511];
        uint32_t v = (0u - ((q & 0xFFFF) >> 8)) & 0xFFFF;
        // A v of 0 stands for the wrapped 65536, whose quarter is 0x4000.
        angle = v ? v >> 2 : 0x4000;
    }
    // Mirrors about the quarter turn for negative input.
    if (s < 0) angle = (0u - 0x8000u - angle) & 0xFFFF;
    return (int32_t)(angle & 0xFFFF);
}

uint16_t trig2_w_arcsin(int16_t s) { return (uint16_t)trig2_arcsin(s); }

int32_t trig2_getsignedsin(int16_t angle)
{
    // The cast truncates toward zero: 0x4000 falls just short of pi / 2 and gives 32766, not
    // 32767.
    return (int32_t)(SimMath_Sin((double)((float)angle * g_trig2AngleToRadians)) * g_trig2Q15Scale);
}

int32_t trig2_getsignedcos(int16_t angle)
{
    return (int32_t)(SimMath_Cos((double)((float)angle * g_trig2AngleToRadians)) * g_trig2Q15Scale);
}

// Interpolated sine magnitude in 65536ths. Bit 15 of the angle is ignored, so the caller must
// supply the sign for the second half turn.
uint16_t trig2_calcsineofangle(uint16_t angle)
{
    // The six bits below the table step become a 16-bit fraction: angle 32 gives entry 0 and f =
    // 0x8000, so the result is 402 / 2 = 201.
    uint32_t i = (angle >> 6) & 511, f = ((uint32_t)angle << 10) & 0xFFFF;
    // For i = 511 the neighbour is the first padding entry, whose 0 closes the half turn.
    uint32_t s0 = g_sinTable[i], s1 = g_sinTable[i + 1];
    // The rising and falling halves are handled apart so that the unsigned difference does not
    // wrap.
    if (s1 >= s0) return (uint16_t)(s0 + (((s1 - s0) * f) >> 16));
    return (uint16_t)(s0 - (((s0 - s1) * f) >> 16));
}
