/*
 * Checks the sine, arctangent and hypotenuse tables against their formulas, and the trig2
 * functions against known values and floating point. Angles are 16-bit parts of a turn, so 0x4000
 * is a quarter and sums wrap at 0x10000. Many of the functions return one result and leave others,
 * such as distance, signs and offsets, in globals, so a test reads those after the call and before
 * the next one overwrites them.
 */
#include <gtest/gtest.h>
#include <math.h>

#include <map>

#include "host/runtime/trig2.h"

namespace {

// Compares a table entry by entry with its defining formula; the given exceptions must be the
// only differences.
void ExpectTableMatches(const uint16_t *table, int count, int formula_end, double (*formula)(int),
                        const std::map<int, int> &exceptions)
{
    for (int i = 0; i < count; ++i) {
        // Past formula_end the expected value is 0: the sine table has 528 entries but its formula
        // stops at 512, so 513 to 527 must be zero.
        int expected = i <= formula_end ? (int)llround(formula(i)) : 0;
        auto e = exceptions.find(i);
        if (e != exceptions.end()) {
            // A listed exception has to differ from the formula, so a stale one fails here instead
            // of going unnoticed.
            EXPECT_NE(expected, e->second) << "entry " << i << " is listed as an exception but matches";
            expected = e->second;
        }
        EXPECT_EQ(table[i], expected) << "entry " << i;
    }
}

TEST(Trig, SineTableIsTheRoundedSineExceptAtTheTop)
{
    // Entry 256 is a quarter turn, where the formula gives 65536, one more than a uint16_t can
    // hold. Entry 255 rounds to 65535 but is stored as 65533.
    ExpectTableMatches(g_sinTable, 528, 512, [](int i) { return 65536.0 * sin(M_PI * i / 512.0); },
                       {{255, 65533}, {256, 65534}, {257, 65533}});
}

TEST(Trig, ArctangentTableHasElevenEntriesOneLower)
{
    std::map<int, int> low;
    for (int i : {65, 92, 93, 136, 151, 168, 174, 206, 223, 230, 253})
        low[i] = (int)llround(65536.0 * atan(i / 256.0) / (2 * M_PI)) - 1;
    // Index 257 lies past formula_end, so without this exception the helper would expect 0.
    low[257] = 8192;  // the last entry repeats
    ExpectTableMatches(
        g_arctantable, 258, 256, [](int i) { return 65536.0 * atan(i / 256.0) / (2 * M_PI); }, low);
    EXPECT_EQ(g_arctantable[0], 0);
    EXPECT_EQ(g_arctantable[256], 8192);
}

TEST(Trig, HypotenuseTableHasFiftySixEntriesOneLower)
{
    const int low_entries[] = {65,  79,  89,  92,  93,  100, 103, 104, 112, 113, 122, 138, 144, 152,
                               153, 162, 164, 167, 169, 179, 180, 183, 184, 185, 186, 188, 189, 190,
                               191, 193, 198, 199, 201, 209, 211, 212, 215, 217, 219, 222, 223, 225,
                               227, 228, 234, 235, 237, 238, 241, 244, 245, 246, 249, 252, 254, 255};
    ASSERT_EQ(sizeof low_entries / sizeof low_entries[0], 56u);
    auto formula = [](int i) { return 65536.0 * (sqrt(1.0 + (i / 256.0) * (i / 256.0)) - 1.0); };
    std::map<int, int> low;
    for (int i : low_entries) low[i] = (int)llround(formula(i)) - 1;
    ExpectTableMatches(g_squarerootable, 272, 256, formula, low);
    EXPECT_EQ(g_squarerootable[256], 27146);
}

TEST(Trig, Constants)
{
    EXPECT_EQ(g_trig2AngleToRadians, 9.587372e-05f);
    EXPECT_LT(g_trig2AngleToRadians, (float)(2 * M_PI / 65536));
    EXPECT_EQ(g_trig2Q15Scale, 32767.0);
}

TEST(Trig, ArctangentOfCoordinates)
{
    // Heading 0 points along +y and grows toward +x, so (5, 0) is a quarter turn and (-5, 0) three
    // quarters.
    const struct {
        int32_t x, y;
        uint16_t heading;
    } cases[] = {
        {0, 5, 0}, {5, 0, 0x4000}, {0, -5, 0x8000}, {-5, 0, 0xC000}, {3, 3, 0x2000}, {-3, -3, 0xA000},
    };
    for (const auto &c : cases) EXPECT_EQ(trig2_arctan(c.x, c.y), c.heading) << c.x << "," << c.y;
    trig2_arctan(-1, 2);
    EXPECT_EQ(trig2_signy, 1);  // the x argument's sign
    EXPECT_EQ(trig2_signx, 0);
}

TEST(Trig, ArctangentFollowsTheTrueAngleEverywhere)
{
    // Large legs take the coarse ratio branches; all must stay within a few units of atan2.
    const int32_t scales[] = {7, 1000, 70000, 20000000, 2000000000};
    for (int32_t scale : scales)
        for (int k = 0; k < 64; ++k) {
            double a = 2 * M_PI * k / 64 + 0.01;
            int32_t x = (int32_t)(scale * sin(a)), y = (int32_t)(scale * cos(a));
            // Passing x first measures the angle from +y. Adding a turn before the remainder lifts
            // negative angles: (-5, 0) becomes 49152 instead of -16384.
            double expected = fmod(atan2((double)x, (double)y) / (2 * M_PI) * 65536 + 65536, 65536);
            double diff = fabs(trig2_arctan(x, y) - expected);
            // Headings on either side of zero are neighbours: 65535 against 1 differs by 65534,
            // which becomes 2.
            if (diff > 32768) diff = 65536 - diff;
            EXPECT_LT(diff, scale < 100 ? 200 : 16) << x << "," << y;
        }
}

TEST(Trig, CartesianToPolarInTwoDimensions)
{
    EXPECT_EQ(trig2_ctop2dim(100, 100), 0x2000);
    EXPECT_EQ(trig2_polardistance, 141u);
    // Equal legs use table entry 256: 100 * 27146 + 32768 is 2747368, whose high word is 41, and
    // 41 is added to the leg of 100.
    EXPECT_EQ(trig2_polardistance, 100u + ((100u * 27146u + 0x8000u) >> 16));
    EXPECT_EQ(trig2_ctop2dim(0, 0), 0x2000);
    EXPECT_EQ(trig2_polardistance, 0u);

    uint16_t angle = trig2_ctop2dim(-3, 4);
    EXPECT_GT(angle, 0x4000);  // second quadrant of the mathematical angle
    EXPECT_LT(angle, 0x8000);
    // The returned angle runs from +x toward +y, the heading from +y toward +x. For (-3, 4) they
    // are about 23096 and, wrapped from below zero, 58824.
    EXPECT_EQ(trig2_xyangle, (uint16_t)(0x4000 - angle));
    EXPECT_EQ(trig2_polardistance, 5u);
    // Here trig2_signx belongs to x, while trig2_arctan puts the sign of its x argument in
    // trig2_signy.
    EXPECT_EQ(trig2_signx, 1);
    EXPECT_EQ(trig2_signy, 0);
}

TEST(Trig, CartesianToPolarInThreeDimensions)
{
    // Pitch is measured from +z: 0 is straight up, 0x4000 level and 0x8000 straight down.
    EXPECT_EQ(trig2_ctop(0, 0, 10), 0);
    EXPECT_EQ(targetPitch, 0);
    EXPECT_EQ(trig2_polardistance, 10u);

    EXPECT_EQ(trig2_ctop(0, 10, 0), 0x4000);
    EXPECT_EQ(trig2_xyangle, 0);

    EXPECT_EQ(trig2_ctop(0, 0, -10), 0x8000);
    EXPECT_EQ(trig2_ctop(-30, 40, -7), targetPitch);
    // The offsets hold magnitudes; the direction is kept apart in the sign globals.
    EXPECT_EQ(trig2_xoffset, 30);
    EXPECT_EQ(trig2_yoffset, 40);
    EXPECT_EQ(trig2_zoffset, 7);
    EXPECT_EQ(trig2_signz, 1);
    EXPECT_NEAR((double)trig2_polardistance, sqrt(30.0 * 30 + 40 * 40 + 7 * 7), 1.0);
}

TEST(Trig, PolarToCartesian)
{
    EXPECT_EQ(trig2_movexyz(1000, 0x4000, 0x4000), 0);
    EXPECT_EQ(trig2_xoffset, 1000);
    EXPECT_EQ(trig2_yoffset, 0);
    EXPECT_EQ(trig2_zoffset, 0);
    EXPECT_EQ(trig2_xmovedist, 1000);
    EXPECT_EQ(trig2_rho, 1000);
    EXPECT_EQ(trig2_theta, 0);
    EXPECT_EQ(trig2_phi, 0x4000);

    // Against floating point over many directions: x = r sin p sin h, y = r sin p cos h, z = r cos p.
    for (uint32_t h = 0; h < 0x10000; h += 0x0B00)
        for (uint32_t p = 0; p < 0x10000; p += 0x0D00) {
            // The counters are 32 bits wide so that they can pass 0xFFFF and end the loops. z is
            // the return value, while x and y are read from the globals of this same call.
            int32_t z = trig2_movexyz(30000, (uint16_t)h, (uint16_t)p);
            double hr = h * 2 * M_PI / 65536, pr = p * 2 * M_PI / 65536;
            EXPECT_NEAR(trig2_xoffset, 30000 * sin(pr) * sin(hr), 30) << h << " " << p;
            EXPECT_NEAR(trig2_yoffset, 30000 * sin(pr) * cos(hr), 30) << h << " " << p;
            EXPECT_NEAR(z, 30000 * cos(pr), 30) << h << " " << p;
        }
}

TEST(Trig, PolarToCartesianFromTheGlobals)
{
    // This function takes no arguments, so distance, angle from +x and pitch must be in the
    // globals before the call.
    trig2_rho = 1000;
    trig2_theta = 0;
    trig2_phi = 0x4000;
    trig2_ptoc3dim();
    EXPECT_EQ(trig2_xoffset, 1000);
    EXPECT_EQ(trig2_yoffset, 0);
    EXPECT_EQ(trig2_zoffset, 0);

    // A negative distance points the other way; 32-bit lengths keep their precision.
    trig2_rho = -3000000;
    trig2_theta = 0x1000;
    trig2_phi = 0x2000;
    trig2_ptoc3dim();
    double t = 0x1000 * 2 * M_PI / 65536, p = 0x2000 * 2 * M_PI / 65536;
    EXPECT_NEAR(trig2_xoffset, -3000000 * sin(p) * cos(t), 200);
    EXPECT_NEAR(trig2_yoffset, -3000000 * sin(p) * sin(t), 200);
    EXPECT_NEAR(trig2_zoffset, -3000000 * cos(p), 200);
}

TEST(Trig, WordAndDwordMultiplications)
{
    const struct {
        int16_t v;
        uint16_t a;
        int16_t sine;
    } words[] = {
        {1000, 0x4000, 1000},    // sin 90 degrees is 65,534 / 65,536 and rounds up
        {-1000, 0x4000, -1001},  // negative products round toward minus infinity
        {1000, 0xC000, -1001},  {-1000, 0xC000, 1000}, {0, 0x4000, 0}, {-32768, 0x4000, -32768}, {1000, 0, 0},
    };
    for (const auto &c : words) EXPECT_EQ(trig2_sinewordmult(c.v, c.a), c.sine) << c.v << " " << c.a;
    EXPECT_EQ(trig2_cosinewordmult(1000, 0), 1000);
    EXPECT_EQ(trig2_cosinewordmult(1000, 0x8000), -1001);

    // The dword form gives -1000 where the word form above gives -1001, so the two are not
    // interchangeable for negative results.
    EXPECT_EQ(trig2_sinedwordmult(-1000, 0x4000), -1000);
    EXPECT_EQ(trig2_sinedwordmult(1000, 0x4000), 1000);
    EXPECT_EQ(trig2_sinedwordmult(1000, 0xC000), -1000);
    EXPECT_EQ(trig2_sinedwordmult(-1000, 0xC000), 1000);
    // The high part is 30517 * 65534 = 1999901078 and the low part 37888 rounds to 37887, which
    // together make the expected value.
    EXPECT_EQ(trig2_cosinedwordmult(2000000000, 0), 1999938965);  // (2e9 >> 16) * 65534 + rounded low part
    EXPECT_EQ(trig2_cosinedwordmult(2000000000, 0x8000), -1999938965);
}

TEST(Trig, ArcCosine)
{
    // Despite the names, the results are arc cosines: 0 gives a quarter turn and 16384, one half,
    // gives 60 degrees.
    const struct {
        int16_t s;
        uint16_t angle;
    } cases[] = {
        {0, 0x4000}, {16384, 0x2AAB}, {23170, 0x2000}, {32767, 0}, {-16384, 0x5555}, {-32767, 0x8000},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(trig2_arcsin(c.s), c.angle) << c.s;
        EXPECT_EQ(trig2_w_arcsin(c.s), c.angle) << c.s;
    }
    for (int s = -32767; s <= 32767; s += 97) {
        // Dividing by 32768 leaves the ends short of 1: at -32767 the formula lies about 81 units
        // below the returned 0x8000, still inside the tolerance of 96.
        double expected = acos(s / 32768.0) / (2 * M_PI) * 65536;
        // The interpolation borrows the step above its own, so it may stray by more than a step.
        EXPECT_NEAR(trig2_arcsin((int16_t)s), expected, 96) << s;
    }
}

TEST(Trig, FloatingSineAndCosineUseTheGamesConstant)
{
    // The expected values are cut, not rounded: 32767 * sin(45 degrees) is about 23169.8 and gives
    // 23169.
    EXPECT_EQ(trig2_getsignedsin(0x4000), 32766);
    EXPECT_EQ(trig2_getsignedcos(0x4000), 0);
    EXPECT_EQ(trig2_getsignedsin(0x2000), 23169);
    EXPECT_EQ(trig2_getsignedcos(0x2000), 23169);
    EXPECT_EQ(trig2_getsignedsin(1000), 3136);
    EXPECT_EQ(trig2_getsignedsin((int16_t)0xC000), -32766);  // read as a signed angle
}

TEST(Trig, InterpolatedSine)
{
    // One table step is 64 angle units, so 64 reads entry 1, which is 402, and 32 lies halfway to
    // it.
    EXPECT_EQ(trig2_calcsineofangle(0), 0);
    EXPECT_EQ(trig2_calcsineofangle(64), 402);
    EXPECT_EQ(trig2_calcsineofangle(32), 201);
    EXPECT_EQ(trig2_calcsineofangle(0x4000), 65534);
    EXPECT_EQ(trig2_calcsineofangle(0x4000 + 64 + 32), 65532);  // falling side, halfway to 65,531
}

}  // namespace
