/*
 * Checks the maths, colour, string and debug helpers of the host runtime against results worked
 * out by hand. Most tests walk a table of cases and add the inputs to the failure message, so a
 * broken row can be told from its neighbours. The radar test differs: its helper takes settings
 * from globals and hands part of its result back through globals, so it sets them first and reads
 * them after the call.
 */
#include <gtest/gtest.h>
#include <math.h>

#include "flight/flight_view.h"
#include "host/runtime/color.h"
#include "host/runtime/debug.h"
#include "host/runtime/math2.h"
#include "host/runtime/math3d.h"
#include "host/runtime/string.h"
#include "hud/hud.h"
#include "support/test_support.h"

namespace {

TEST(Math2, Fractions)
{
    // A fraction of 0xFFFF counts as one whole: the long form gives 1000 for it, where plain 1000
    // * 0xFFFF >> 16 would give 999. The 0x12345678 row separates the two functions: the short
    // form uses only the low half, 0x5678, while the long form adds the high half's share, 0x1234
    // * 0x8000.
    const struct {
        uint32_t a, f, fraction, longfraction;
    } cases[] = {
        {1000, 0x8000, 500, 500},
        {1000, 0xFFFF, 1000, 1000},
        {1000, 0xFFFE, 1000, 999},    // rounded; the long form truncates
        {1000, 0x1FFFF, 1000, 1000},  // only the low 16 bits of the fraction
        {0x12345678, 0x8000, (0x5678 * 0x8000 + 0x8000) >> 16, 0x1234 * 0x8000 + ((0x5678 * 0x8000) >> 16)},
        {0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(MATH2_fraction(c.a, c.f), c.fraction) << c.a << " " << c.f;
        EXPECT_EQ(MATH2_longfraction(c.a, c.f), c.longfraction) << c.a << " " << c.f;
    }
}

TEST(Math2, QuotientsAsFractions)
{
    // The quotient is a 16-bit fraction, so 1/2 is 0x8000. The casts below compare only the low 16
    // bits of the result where it reaches 0xFFFF.
    EXPECT_EQ(MATH2_divide(1, 2), 0x8000u);
    EXPECT_EQ((uint16_t)MATH2_divide(2, 2), 0xFFFF);
    EXPECT_EQ((uint16_t)MATH2_divide(0, 0), 0xFFFF);
    // A zero divisor gives 0, yet 0 over 0 above gives 0xFFFF: equal operands count as one whole
    // even when both are zero.
    EXPECT_EQ(MATH2_divide(5, 0), 0u);
    EXPECT_EQ((uint16_t)MATH2_divide(7, 3), 0xFFFF);
    EXPECT_EQ(MATH2_divide(0x10001, 0x20002), 0x8000u);  // low 16 bits only

    // Both operands are scaled down together until the divisor fits 16 bits, here by 4, so the
    // shifted dividend still fits 32 bits. With a divisor of 0xFFFFFFFF the same scaling turns a
    // dividend of 1 into 0.
    EXPECT_EQ(MATH2_percentage(70000, 140000), 0x8000u);  // (17,500 << 16) / 35,000
    EXPECT_EQ(MATH2_percentage(5, 5), 0xFFFFu);
    EXPECT_EQ(MATH2_percentage(6, 5), 0xFFFFu);
    EXPECT_EQ(MATH2_percentage(1, 4), 0x4000u);
    EXPECT_EQ(MATH2_percentage(1, 0xFFFFFFFF), 0u);
}

TEST(Math2, ProductOverQuotientWithoutOverflow)
{
    // The magnitude is limited to 0x7FFFFFFF only when the quotient needs more than 32 bits, and
    // the sign is applied afterwards. That is why the negative limit is 0x80000001 and not
    // INT32_MIN. A zero divisor gives the same limits, with the sign of the product.
    const struct {
        int32_t a, b, c, result;
    } cases[] = {
        {100000, 100000, 2, 0x7FFFFFFF},            // 5e9 needs 33 bits
        {100000, 100000, 3, (int32_t)3333333333u},  // fits in 32 unsigned bits: its pattern
        {-6, 7, 2, -21},
        {6, 7, -2, -21},
        {-6, -7, -2, -21},
        {-6, -7, 2, 21},
        {1, 1, 0, 0x7FFFFFFF},
        {-1, 1, 0, (int32_t)0x80000001u},
        {-100000, 100000, 2, (int32_t)0x80000001u},
        {INT32_MIN, 2, 4, INT32_MIN / 2},
    };
    for (const auto &c : cases) EXPECT_EQ(MATH2_ABoverC32(c.a, c.b, c.c), c.result) << c.a << " " << c.b << " " << c.c;
    // The second row again as a signed literal: 3333333333 - 4294967296 = -961633963.
    EXPECT_EQ(MATH2_ABoverC32(100000, 100000, 3), -961633963);
}

TEST(Math2, SpeedForDisplay)
{
    // x = speed * 4,660 + 128; (x >> 8) / divisor plus the game's rounding test.
    EXPECT_EQ(MATH2_mphconvert(100, 1), (100u * 4660 + 128) >> 8);
    EXPECT_EQ(MATH2_mphconvert(100, 10), 182u);
    EXPECT_EQ(MATH2_mphconvert(100, 0x10000), 0u);  // a zero divisor shows 0
    // Here x is 1165128, so x >> 8 is 4551 and 4551 / 7 is 650. The rounding test compares 2275
    // with 7 & 4551, which is 7, and adds nothing.
    uint32_t x = 250 * 4660 + 128, d = 7;
    EXPECT_EQ(MATH2_mphconvert(250, d), (x >> 8) / d + ((x >> 9) < (d & (x >> 8)) ? 1 : 0));
}

TEST(Math2, RadarBlipsStayOnTheDisc)
{
    // The helper reads both globals, so they must be set before the first call. It returns the
    // blip's y and leaves x in radarx, which is valid only until the next call.
    g_radarEllipseClampRadius = 42;
    perspShift = 9;
    // Straight ahead and close: the blip is the scaled offset itself.
    EXPECT_EQ(MATH2_getradarcoord(0, 10, 100), 1);  // (10 << 4) / 100
    EXPECT_EQ(radarx, 0);
    // Far along +x: clamped to the radius.
    EXPECT_EQ(MATH2_getradarcoord(100000, 0, 1), 0);
    EXPECT_EQ(radarx, 42);
    EXPECT_EQ(MATH2_getradarcoord(-100000, 0, 1), 0);
    EXPECT_EQ(radarx, -42);
    // Along -y.
    EXPECT_EQ(MATH2_getradarcoord(0, -100000, 0), -42);
    EXPECT_EQ(radarx, 0);
    // Diagonal: both limited to about 42 / sqrt 2.
    MATH2_getradarcoord(100000, 100000, 1);
    // 42 / 1.414 is about 29.7 on both axes; the tolerance of 1 leaves room for the table's coarse
    // angle steps.
    EXPECT_NEAR(radarx, 30, 1);
    EXPECT_NEAR(radary, 30, 1);
    // The clamp table holds the radius's sine and cosine at multiples of 443.
    EXPECT_EQ(g_radarEllipseClampTable[0][0], 0);
    EXPECT_EQ(g_radarEllipseClampTable[0][1], 42);
    EXPECT_EQ(g_radarEllipseClampTable[36][0], 42);
    // Entry 36 stands for the angle 36 * 443 = 15948, just short of a quarter turn: the sine has
    // already rounded to 42 while the cosine is still 2.
    EXPECT_EQ(g_radarEllipseClampTable[36][1], 2);
    g_radarEllipseClampRadius = 0;
}

void ExpectMatrix(const float *m, const float *expected)
{
    // EXPECT_FLOAT_EQ allows a few units in the last place, so the order of the additions inside a
    // product does not matter.
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m[i], expected[i]) << "element " << i;
}

TEST(Math3D, MatrixProducts)
{
    const float a0[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10}, b[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
    float a[9];
    memcpy(a, a0, sizeof a);
    // The product replaces the first operand: a becomes a * b, with rows stored one after another.
    // Element 0 is 1*2 + 2*1 + 3*0 = 4.
    Math3D_MulMatrix3x3(a, b);
    const float ab[9] = {4, 9, 13, 13, 21, 28, 22, 34, 47};
    ExpectMatrix(a, ab);
    memcpy(a, a0, sizeof a);
    // This form computes transpose(b) * a, not a * transpose(b): element 0 is 2*1 + 1*4 + 0*7 = 6.
    Math3D_MulMatrix3x3T(a, b);
    const float bta[9] = {6, 9, 12, 19, 23, 28, 29, 34, 43};
    ExpectMatrix(a, bta);

    // The same matrix on both sides: the square, and the transpose times itself.
    memcpy(a, b, sizeof a);
    // With both arguments the same array, a product that wrote elements before reading all its
    // inputs would spoil its own operands.
    Math3D_MulMatrix3x3(a, a);
    const float bb[9] = {4, 1, 6, 5, 9, 1, 1, 7, 16};
    ExpectMatrix(a, bb);
    memcpy(a, b, sizeof a);
    Math3D_MulMatrix3x3T(a, a);
    const float btb[9] = {5, 3, 2, 3, 10, 4, 2, 4, 17};
    ExpectMatrix(a, btb);
}

TEST(Math3D, VectorsAndRotation)
{
    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    EXPECT_FLOAT_EQ(Math3D_Dot3(a, b), 32);
    const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    // The vector is a row on the left of the matrix, so x uses the first column: 1*1 + 2*4 + 3*7 =
    // 30.
    EXPECT_FLOAT_EQ(Math3D_RotateVec3X(a, m), 1 + 8 + 21);
    EXPECT_FLOAT_EQ(Math3D_RotateVec3Y(a, m), 2 + 10 + 24);
    EXPECT_FLOAT_EQ(Math3D_RotateVec3Z(a, m), 3 + 12 + 30);
    float v[3] = {1, 2, 3};
    // Rotates in place; y and z must still be computed from the old x, or 36 and 45 would not come
    // out.
    Math3D_RotateVec3(v, m);
    EXPECT_FLOAT_EQ(v[0], 30);
    EXPECT_FLOAT_EQ(v[1], 36);
    EXPECT_FLOAT_EQ(v[2], 45);

    // Three axis components, then the angle in radians: a quarter turn about z, which carries +x
    // to +y under the row-vector rule.
    const float axis_angle[4] = {0, 0, 1, (float)(M_PI / 2)};
    float r[9];
    Math3D_BuildAxisAngleMatrix(r, axis_angle);
    EXPECT_NEAR(r[1], 1, 1e-6);
    EXPECT_NEAR(r[3], -1, 1e-6);
    EXPECT_NEAR(r[8], 1, 1e-6);
    float x[3] = {1, 0, 0};
    Math3D_RotateVec3(x, r);
    EXPECT_NEAR(x[0], 0, 1e-6);
    EXPECT_NEAR(x[1], 1, 1e-6);
    EXPECT_NEAR(x[2], 0, 1e-6);
    Math_SetFpuSinglePrecisionMode();
}

TEST(Color, NearestPaletteEntry)
{
    // Five RGB triplets. The end of a search range is exclusive, and the result is an index into
    // the whole palette, not an offset from the start.
    const uint8_t palette[] = {0, 0, 0, 10, 10, 10, 20, 0, 0, 0, 20, 0, 255, 255, 255};
    const uint8_t grey[3] = {12, 12, 12}, tie[3] = {10, 10, 0};
    const struct {
        const uint8_t *colour;
        int32_t start, end, index;
    } cases[] = {
        {grey, 0, 5, 1}, {grey, 3, 4, 3},  // one entry: that entry
        {grey, 4, 4, 4},                   // empty range: the start
        {grey, 5, 2, 5}, {tie, 2, 4, 2},   // (20,0,0) and (0,20,0) lie equally far: the lower index
        {grey, 2, 5, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Color_FindNearestRgbTripletIndex(c.colour, palette, c.start, c.end), c.index)
            << c.start << "-" << c.end;
}

TEST(String, CaseInsensitiveComparisons)
{
    // Qor_Stricmp returns the difference of the first unequal lower-cased bytes, with the
    // terminator as 0, so "ab" against "a" gives 98. StrCmpI reduces the same outcome to -1, 0 or
    // 1. The "\xe9" row requires unsigned bytes: as a signed char it would sort below 'a'.
    const struct {
        const char *a, *b;
        int stricmp, strcmpi;
    } cases[] = {
        {"Pilot", "PILOT", 0, 0}, {"a", "B", -1, -1},   {"ab", "a", 98, 1},
        {"abc", "ABD", -1, -1},   {"abc", "ab", 99, 1}, {"", "", 0, 0},
        {"", "a", -97, -1},       {"b", "A", 1, 1},     {"\xe9", "a", 0xe9 - 'a', 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Qor_Stricmp(c.a, c.b), c.stricmp) << c.a << " / " << c.b;
        EXPECT_EQ(StrCmpI(c.a, c.b), c.strcmpi) << c.a << " / " << c.b;
    }
}

TEST(Debug, SinksDiscardEverything)
{
    // Must exist before the calls below, so that a line they logged would be caught.
    velmora_test::LogCapture log;
    EXPECT_EQ(DebugPrintf("hello %d", 1), 0);
    EXPECT_EQ(DebugPrintfChannel(0x40000, "Added light %d at (%ld,%ld,%ld), i%f, r%f g%f b%f.\n", 1, 2L, 3L, 4L, 1.0,
                                 1.0, 1.0, 1.0),
              0);
    EXPECT_EQ(DebugPrintfChannel(0x10000, "Textqueue overflow.  '%c' (%d)\n", 'x', 3), 0);
    EXPECT_EQ(DebugPrintfChannel, &DebugPrintfChannel_NoOp);
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace
