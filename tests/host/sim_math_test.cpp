// The simulation's transcendental functions: their exact bits at the inputs where a last bit
// decides (0, the signed zeros, pi/4, pi/2, pi and their neighbours, the branch points of the
// arctangent, the ties of the powers of ten, far and non-finite arguments), the same on every build
// (this binary also runs under Wine); the pair and the single-precision forms against the double
// ones; and, on Linux, the errors against the C library's long double functions.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <bit>
#include <random>

#include "host/runtime/sim_math.h"

namespace {

// Tests compare and hash bit patterns instead of values, because == on the values would call 0 and
// -0 equal. The overloads keep each type's own width: a double gives 64 bits, a float 32.
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }
uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }
double Double(uint64_t u) { return std::bit_cast<double>(u); }
float Float(uint32_t u) { return std::bit_cast<float>(u); }

// The same bits, or both NaN (whose payload is the processor's, not the function's).
template <typename Real, typename Word>
::testing::AssertionResult SameBits(Real got, Word want)
{
    // Word is deduced from the table's field and must be as wide as Real, or bit_cast does not
    // compile. A float result therefore goes with a uint32_t entry.
    const Real pinned = std::bit_cast<Real>(want);
    // The integer comparison tells 0 from -0. A NaN matches any other NaN, so the 0xfff8...
    // entries pinned for infinite arguments also accept 0x7ff8..., while a number against a NaN
    // fails.
    if (std::bit_cast<Word>(got) == want || (isnan(got) && isnan(pinned))) return ::testing::AssertionSuccess();
    char text[96];
    // %a writes the value in hexadecimal with nothing lost, so a last-bit difference stays
    // visible. Widening a float to double for it is exact.
    snprintf(text, sizeof text, "%a (0x%llx), pinned %a (0x%llx)", (double)got,
             (unsigned long long)std::bit_cast<Word>(got), (double)pinned, (unsigned long long)want);
    return ::testing::AssertionFailure() << text;
}

TEST(SimMath, SineAndCosineGiveThePinnedBits)
{
    // Just below pi/4 (...2d18) the sine ends in bcc and the cosine in bcd; one double higher they
    // swap. At the double nearest pi/2 the cosine is about 6.1e-17, the part of pi/2 that a double
    // cannot hold. A reduction that subtracted only the rounded pi/2 would give 0 there. For 1e-08
    // the cosine is 1 because x*x/2 = 5e-17 is less than half the spacing of doubles below 1.
    const struct {
        // All three fields are bit patterns. The decimal after each row is only a reading aid and
        // takes no part in the test.
        uint64_t x, sin, cos;
    } cases[] = {
        {0x0000000000000000ull, 0x0000000000000000ull, 0x3ff0000000000000ull},  // 0
        {0x8000000000000000ull, 0x8000000000000000ull, 0x3ff0000000000000ull},  // -0
        {0x3e10000000000000ull, 0x3e10000000000000ull, 0x3ff0000000000000ull},  // 9.3132257461547852e-10
        {0x3e45798ee2308c3aull, 0x3e45798ee2308c3aull, 0x3ff0000000000000ull},  // 1e-08
        {0x3fe0000000000000ull, 0x3fdeaee8744b05f0ull, 0x3fec1528065b7d50ull},  // 0.5
        {0xbfe0000000000000ull, 0xbfdeaee8744b05f0ull, 0x3fec1528065b7d50ull},  // -0.5
        {0x3fe921fb54442d18ull, 0x3fe6a09e667f3bccull, 0x3fe6a09e667f3bcdull},  // 0.78539816339744828
        {0x3fe921fb54442d19ull, 0x3fe6a09e667f3bcdull, 0x3fe6a09e667f3bccull},  // 0.78539816339744839
        {0x3ff0000000000000ull, 0x3feaed548f090ceeull, 0x3fe14a280fb5068cull},  // 1
        {0x3ff921fb54442d18ull, 0x3ff0000000000000ull, 0x3c91a62633145c07ull},  // 1.5707963267948966
        {0x3ff921fb54442d17ull, 0x3ff0000000000000ull, 0x3cb469898cc51702ull},  // 1.5707963267948963
        {0x3ff921fb54442d19ull, 0x3ff0000000000000ull, 0xbca72cece675d1fdull},  // 1.5707963267948968
        {0xbff921fb54442d18ull, 0xbff0000000000000ull, 0x3c91a62633145c07ull},  // -1.5707963267948966
        {0x4000000000000000ull, 0x3fed18f6ead1b446ull, 0xbfdaa22657537205ull},  // 2
        {0x400921fb54442d18ull, 0x3ca1a62633145c07ull, 0xbff0000000000000ull},  // 3.1415926535897931
        {0x400921fb54442d17ull, 0x3cc469898cc51702ull, 0xbff0000000000000ull},  // 3.1415926535897927
        {0x400921fb54442d19ull, 0xbcb72cece675d1fdull, 0xbff0000000000000ull},  // 3.1415926535897936
        {0xc00921fb54442d18ull, 0xbca1a62633145c07ull, 0xbff0000000000000ull},  // -3.1415926535897931
        {0x4012d97c7f3321d2ull, 0xbff0000000000000ull, 0xbcaa79394c9e8a0aull},  // 4.7123889803846897
        {0x401921fb54442d18ull, 0xbcb1a62633145c07ull, 0x3ff0000000000000ull},  // 6.2831853071795862
        {0xc01921fb54442d18ull, 0x3cb1a62633145c07ull, 0x3ff0000000000000ull},  // -6.2831853071795862
        {0x4059000000000000ull, 0xbfe03425b78c4db8ull, 0x3feb981dbf665fdfull},  // 100
        {0x40f86a0000000000ull, 0x3fa24daa9c527e96ull, 0xbfeffac3841b3da7ull},  // 100000
        {0x413921fb00000000ull, 0xbfd4b02e5be91e9eull, 0x3fee4831257a62daull},  // 1647099
        {0x416312d000000000ull, 0x3fdaea414a28fc0bull, 0xbfed085be7bf7ca3ull},  // 10000000
        {0x4480f0cf064dd592ull, 0x3febf809b25497f6ull, 0x3fdf189552bfea00ull},  // 1e+22
        {0xfe37e43c8800759cull, 0x3fe52ec076f4df9dull, 0x3fe7fc3f18dde1daull},  // -1.0000000000000001e+300
        {0x7ff0000000000000ull, 0xfff8000000000000ull, 0xfff8000000000000ull},  // inf
        {0xfff0000000000000ull, 0xfff8000000000000ull, 0xfff8000000000000ull},  // -inf
        {0x7ff8000000000000ull, 0x7ff8000000000000ull, 0x7ff8000000000000ull},  // nan
    };
    // EXPECT lets the loop go on after a mismatch, so one run lists every row that changed.
    for (const auto &c : cases) {
        const double x = Double(c.x);
        double s = 0, k = 0;
        // The pair writes the sine first and the cosine second. It is held to the same words as
        // the separate calls, so the two routes cannot drift apart unnoticed.
        SimMath_SinCos(x, &s, &k);
        EXPECT_TRUE(SameBits(SimMath_Sin(x), c.sin)) << "sin " << x;
        EXPECT_TRUE(SameBits(SimMath_Cos(x), c.cos)) << "cos " << x;
        EXPECT_TRUE(SameBits(s, c.sin)) << "the pair's sine " << x;
        EXPECT_TRUE(SameBits(k, c.cos)) << "the pair's cosine " << x;
    }
    // The float nearest pi/2 lies above the true value, while the double nearest lies below it.
    // The cosine at 0x3fc90fdb is therefore negative, about -4.4e-8, where the double table has a
    // small positive one. The sine at the float nearest pi is negative for the same reason.
    const struct {
        uint32_t x, sin, cos;
    } single[] = {
        {0x00000000u, 0x00000000u, 0x3f800000u},  // 0
        {0x80000000u, 0x80000000u, 0x3f800000u},  // -0
        {0x322bcc77u, 0x322bcc77u, 0x3f800000u},  // 9.99999994e-09
        {0x3f000000u, 0x3ef57744u, 0x3f60a940u},  // 0.5
        {0x3f490fdbu, 0x3f3504f3u, 0x3f3504f3u},  // 0.785398185
        {0x3f800000u, 0x3f576aa4u, 0x3f0a5140u},  // 1
        {0x3fc90fdbu, 0x3f800000u, 0xb33bbd2eu},  // 1.57079637
        {0xbfc90fdbu, 0xbf800000u, 0xb33bbd2eu},  // -1.57079637
        {0x40490fdbu, 0xb3bbbd2eu, 0xbf800000u},  // 3.14159274
        {0xc0490fdbu, 0x33bbbd2eu, 0xbf800000u},  // -3.14159274
        {0x40c90fdbu, 0x343bbd2eu, 0x3f800000u},  // 6.28318548
        {0x42c80000u, 0xbf01a12eu, 0x3f5cc0eeu},  // 100
        {0x46eef500u, 0xbd3ca86au, 0x3f7fba73u},  // 30586.5
        {0x4b189680u, 0x3ed7520au, 0xbf6842dfu},  // 10000000
        {0x7f800000u, 0xffc00000u, 0xffc00000u},  // inf
        {0x7fc00000u, 0x7fc00000u, 0x7fc00000u},  // nan
    };
    for (const auto &c : single) {
        const float x = Float(c.x);
        float s = 0, k = 0;
        SimMath_SinCosf(x, &s, &k);
        EXPECT_TRUE(SameBits(SimMath_Sinf(x), c.sin)) << "sinf " << x;
        EXPECT_TRUE(SameBits(SimMath_Cosf(x), c.cos)) << "cosf " << x;
        EXPECT_TRUE(SameBits(s, c.sin)) << "the pair's sine " << x;
        EXPECT_TRUE(SameBits(k, c.cos)) << "the pair's cosine " << x;
    }
}

TEST(SimMath, ArctangentAndArcsineGiveThePinnedBits)
{
    // With both arguments zero the signs alone choose the answer: atan2(0, -0) is pi and atan2(-0,
    // -0) is -pi. The rows from 0.4375 to 2.4375 divide by 1, so the quotient lands exactly on the
    // branch point. With 1e-300 and 1e+300 the quotient leaves the range of a double, one way to 0
    // and the other to infinity, and the results are still pinned as 0 and pi/2.
    const struct {
        // y comes before x, in the order of the function's arguments.
        uint64_t y, x, atan2;
    } cases[] = {
        {0x0000000000000000ull, 0x0000000000000000ull, 0x0000000000000000ull},  // atan2(0, 0)
        {0x8000000000000000ull, 0x0000000000000000ull, 0x8000000000000000ull},  // atan2(-0, 0)
        {0x0000000000000000ull, 0x8000000000000000ull, 0x400921fb54442d18ull},  // atan2(0, -0)
        {0x8000000000000000ull, 0x8000000000000000ull, 0xc00921fb54442d18ull},  // atan2(-0, -0)
        {0x3ff0000000000000ull, 0x0000000000000000ull, 0x3ff921fb54442d18ull},  // atan2(1, 0)
        {0xbff0000000000000ull, 0x0000000000000000ull, 0xbff921fb54442d18ull},  // atan2(-1, 0)
        {0x0000000000000000ull, 0xbff0000000000000ull, 0x400921fb54442d18ull},  // atan2(0, -1)
        {0x8000000000000000ull, 0xbff0000000000000ull, 0xc00921fb54442d18ull},  // atan2(-0, -1)
        {0x3ff0000000000000ull, 0x3ff0000000000000ull, 0x3fe921fb54442d18ull},  // atan2(1, 1)
        {0xbff0000000000000ull, 0xbff0000000000000ull, 0xc002d97c7f3321d2ull},  // atan2(-1, -1)
        {0x3ff0000000000000ull, 0xbff0000000000000ull, 0x4002d97c7f3321d2ull},  // atan2(1, -1)
        {0x7ff0000000000000ull, 0x7ff0000000000000ull, 0x3fe921fb54442d18ull},  // atan2(inf, inf)
        {0x7ff0000000000000ull, 0xfff0000000000000ull, 0x4002d97c7f3321d2ull},  // atan2(inf, -inf)
        {0xfff0000000000000ull, 0x3ff0000000000000ull, 0xbff921fb54442d18ull},  // atan2(-inf, 1)
        {0x3ff0000000000000ull, 0x7ff0000000000000ull, 0x0000000000000000ull},  // atan2(1, inf)
        {0x3ff0000000000000ull, 0xfff0000000000000ull, 0x400921fb54442d18ull},  // atan2(1, -inf)
        {0xbff0000000000000ull, 0xfff0000000000000ull, 0xc00921fb54442d18ull},  // atan2(-1, -inf)
        {0x7ff8000000000000ull, 0x3ff0000000000000ull, 0x7ff8000000000000ull},  // atan2(nan, 1)
        {0x01a56e1fc2f8f359ull, 0x7e37e43c8800759cull, 0x0000000000000000ull},  // atan2(1e-300, 1e+300)
        {0x7e37e43c8800759cull, 0x01a56e1fc2f8f359ull, 0x3ff921fb54442d18ull},  // atan2(1e+300, 1e-300)
        {0x3bc79ca10c924223ull, 0xbff0000000000000ull, 0x400921fb54442d18ull},  // atan2(1e-20, -1)
        {0x3fdc000000000000ull, 0x3ff0000000000000ull, 0x3fda64eec3cc23fdull},  // atan2(0.4375, 1)
        {0x3fe6000000000000ull, 0x3ff0000000000000ull, 0x3fe345f01cce37bbull},  // atan2(0.6875, 1)
        {0x3ff3000000000000ull, 0x3ff0000000000000ull, 0x3febde70ed439fe7ull},  // atan2(1.1875, 1)
        {0x4003800000000000ull, 0x3ff0000000000000ull, 0x3ff2e75728833a54ull},  // atan2(2.4375, 1)
        {0x4008000000000000ull, 0xc010000000000000ull, 0x4003fc176b7a8560ull},  // atan2(3, -4)
        {0x8000000000000001ull, 0x3ff0000000000000ull, 0x8000000000000001ull},  // atan2(-4.94066e-324, 1)
        {0x7fe1ccf385ebc8a0ull, 0xffe1ccf385ebc8a0ull, 0x4002d97c7f3321d2ull},  // atan2(1e+308, -1e+308)
    };
    for (const auto &c : cases)
        EXPECT_TRUE(SameBits(SimMath_Atan2(Double(c.y), Double(c.x)), c.atan2)) << Double(c.y) << ", " << Double(c.x);
    // In the last row the quotient is about 1e60, too large for a float but ordinary for a double.
    // The pinned result is pi/2 rounded to a float.
    const struct {
        uint32_t y, x, atan2;
    } single[] = {
        {0x00000000u, 0x80000000u, 0x40490fdbu},  // atan2f(0, -0)
        {0x3f800000u, 0x3f800000u, 0x3f490fdbu},  // atan2f(1, 1)
        {0xbf800000u, 0x3f800000u, 0xbf490fdbu},  // atan2f(-1, 1)
        {0x3f800000u, 0xbf800000u, 0x4016cbe4u},  // atan2f(1, -1)
        {0x3ee00000u, 0x3f800000u, 0x3ed32776u},  // atan2f(0.4375, 1)
        {0x1e3ce508u, 0xbf800000u, 0x40490fdbu},  // atan2f(1e-20, -1)
        {0x40400000u, 0xc0800000u, 0x401fe0bbu},  // atan2f(3, -4)
        {0xc0200000u, 0x3f000000u, 0xbfafcb99u},  // atan2f(-2.5, 0.5)
        {0x7149f2cau, 0x0da24260u, 0x3fc90fdbu},  // atan2f(1e+30, 1e-30)
    };
    for (const auto &c : single)
        EXPECT_TRUE(SameBits(SimMath_Atan2f(Float(c.y), Float(c.x)), c.atan2)) << Float(c.y) << ", " << Float(c.x);
    // The input 0.70710678118654757 is slightly above the square root of one half, so its arcsine
    // is the double after the one nearest pi/4 (...2d19, not ...2d18). Just past 1 the function
    // must give a NaN, and SameBits takes any NaN.
    const struct {
        uint64_t x, asin;
    } arcsines[] = {
        {0xbff0000000000000ull, 0xbff921fb54442d18ull},  // -1
        {0xbfe0000000000000ull, 0xbfe0c152382d7366ull},  // -0.5
        {0x8000000000000000ull, 0x8000000000000000ull},  // -0
        {0x0000000000000000ull, 0x0000000000000000ull},  // 0
        {0x3ddb7cdfd9d7bdbbull, 0x3ddb7cdfd9d7bdbbull},  // 1e-10
        {0x3fe0000000000000ull, 0x3fe0c152382d7366ull},  // 0.5
        {0x3fe6a09e667f3bcdull, 0x3fe921fb54442d19ull},  // 0.70710678118654757
        {0x3feffffffff24190ull, 0x3ff921ec8003f9d8ull},  // 0.99999999989999999
        {0x3ff0000000000000ull, 0x3ff921fb54442d18ull},  // 1
        {0x3ff000000006df38ull, 0x7ff8000000000000ull},  // 1.0000000001
        {0x7ff8000000000000ull, 0x7ff8000000000000ull},  // nan
    };
    for (const auto &c : arcsines) EXPECT_TRUE(SameBits(SimMath_Asin(Double(c.x)), c.asin)) << Double(c.x);
}

// Exact up to 10^22; 10^23 lies on a tie between two doubles and takes the even one.
TEST(SimMath, PowersOfTenGiveThePinnedBits)
{
    // These are the function's own bits and cannot be regenerated from decimal literals: the entry
    // for 308 ends in a1, while the arctangent table writes 1e+308 with a0. The rows for -308 and
    // -309 are subnormal, and beyond the range the results go to 0 and infinity.
    const struct {
        int32_t n;
        uint64_t value;
    } cases[] = {
        {-400, 0x0000000000000000ull}, {-309, 0x0000b8157268fdafull}, {-308, 0x000730d67819e8d2ull},
        {-23, 0x3b282db34012b252ull},  {-22, 0x3b5e392010175ee6ull},  {-1, 0x3fb999999999999aull},
        {0, 0x3ff0000000000000ull},    {1, 0x4024000000000000ull},    {15, 0x430c6bf526340000ull},
        {22, 0x4480f0cf064dd592ull},   {23, 0x44b52d02c7e14af6ull},   {308, 0x7fe1ccf385ebc8a1ull},
        {309, 0x7ff0000000000000ull},  {400, 0x7ff0000000000000ull},
    };
    for (const auto &c : cases) EXPECT_TRUE(SameBits(SimMath_Pow10(c.n), c.value)) << c.n;
    // Repeated multiplication is exact this far: 10^22 is 2^22 * 5^22, and 5^22, about 2.4e15,
    // still fits in 53 bits. 5^23 does not, so the loop must stop at 22.
    double exact = 1.0;
    for (int32_t n = 0; n <= 22; n++, exact *= 10.0) {
        EXPECT_EQ(SimMath_Pow10(n), exact) << n;
        // The divisor is exact, so the quotient is rounded only once. This holds the negative
        // powers down to -22 to the double nearest the true value.
        EXPECT_EQ(SimMath_Pow10(-n), 1.0 / exact) << -n;
    }
}

// Every result over sweeps of arguments, hashed: any change of any last bit anywhere shows, on
// Linux and under Wine alike.
TEST(SimMath, SweepsGiveThePinnedHashes)
{
    // An FNV-style hash. The start value, the multiplier and the order of the Add calls are all
    // part of the pinned numbers, so changing any of them means pinning again.
    struct Hash {
        uint64_t h = 1469598103934665603ull;
        void Add(uint64_t v)
        {
            // Bytes are taken from the low end by shifting, so the hash does not depend on the
            // machine's byte order. A float's 32 bits are widened first and add four zero bytes.
            // The product wraps modulo 2^64, which is well defined for unsigned values.
            for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 1099511628211ull;
        }
    } sines, arctangents, singles;
    for (int i = -50000; i <= 50000; ++i) {
        const double x = i * 0.000977 + i * i * 3.3e-9;  // -49 .. 57, denser near 0
        double s, c;
        SimMath_SinCos(x, &s, &c);
        sines.Add(Bits(s)), sines.Add(Bits(c));
        // The second argument changes sign at x = 34, so the sweep reaches both half planes.
        arctangents.Add(Bits(SimMath_Atan2(x, 1.7 - x * 0.05))), arctangents.Add(Bits(SimMath_Asin(x / 57.0)));
        const float f = (float)x;
        float fs, fc;
        SimMath_SinCosf(f, &fs, &fc);
        // The arctangent is fed the sine and cosine just computed, so a change in either can show
        // here twice. Taking 0.25 from the sine moves the circle off centre, and the angles do not
        // simply repeat x.
        singles.Add(Bits(fs)), singles.Add(Bits(fc)), singles.Add(Bits(SimMath_Atan2f(fc, fs - 0.25f)));
    }
    // A hash tells that something changed but not where. The tables above and the comparisons
    // below help to find the argument.
    EXPECT_EQ(sines.h, 10305390194720715660ull);
    EXPECT_EQ(arctangents.h, 17889065431060765642ull);
    EXPECT_EQ(singles.h, 2414273945825226279ull);
}

// The single-precision forms are the double ones rounded once, and the pair is the two calls.
TEST(SimMath, FormsAgreeWithEachOther)
{
    // The seed repeats the run, but the standard does not fix how uniform_real_distribution turns
    // draws into doubles, so libraries may test different points. That does no harm here, since
    // the function is compared only with itself; pinned values need computed arguments, as in the
    // sweeps.
    std::mt19937_64 draw(165);
    std::uniform_real_distribution<double> wide(-40.0, 40.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = wide(draw), y = wide(draw);
        double s, c;
        SimMath_SinCos(x, &s, &c);
        // ASSERT ends the test at the first mismatch instead of reporting up to 20000 of them.
        ASSERT_EQ(Bits(s), Bits(SimMath_Sin(x))) << x;
        ASSERT_EQ(Bits(c), Bits(SimMath_Cos(x))) << x;
        const float f = (float)x, g = (float)y;
        // Widening f is exact, so the final cast is the only rounding to single precision. A form
        // computed in float throughout could differ in its last bit.
        ASSERT_EQ(Bits(SimMath_Sinf(f)), Bits((float)SimMath_Sin((double)f))) << f;
        ASSERT_EQ(Bits(SimMath_Cosf(f)), Bits((float)SimMath_Cos((double)f))) << f;
        ASSERT_EQ(Bits(SimMath_Atan2f(f, g)), Bits((float)SimMath_Atan2((double)f, (double)g))) << f << ", " << g;
        // Here x stands in the place of y. Comparing bits also checks the sign of the result, and
        // the symmetry must be exact, not merely close.
        ASSERT_EQ(Bits(SimMath_Atan2(-x, y)), Bits(-SimMath_Atan2(x, y))) << "odd in y";
        ASSERT_EQ(Bits(SimMath_Sin(-x)), Bits(-SimMath_Sin(x))) << "odd";
        ASSERT_EQ(Bits(SimMath_Cos(-x)), Bits(SimMath_Cos(x))) << "even";
    }
}

#if !defined(_WIN32)
// Units in the last place between v and the long double reference.
double UlpsOff(double v, long double reference)
{
    const double r = (double)reference;
    // The unit is the gap from |r| to the next larger double, 2^-52 when r is 1. At zero it is the
    // smallest subnormal. The reference is expected to be finite.
    const double unit = r == 0.0 ? 0x1p-1074 : nextafter(fabs(r), INFINITY) - fabs(r);
    // The difference is taken in long double to keep the reference's bits below the last place of
    // a double. Subtracting in double would lose the fractions of a unit that the bounds depend
    // on. A correctly rounded result scores at most 0.5.
    return (double)(fabsl((long double)v - reference) / unit);
}

// glibc's long double functions as the reference (mingw-w64's come from the x87 and are no
// reference near multiples of pi).
TEST(SimMath, ErrorsStayWithinTheirBounds)
{
    std::mt19937_64 draw(7);
    double worst_sin = 0, worst_cos = 0, worst_atan2 = 0, worst_asin = 0;
    int single_off = 0;
    // 0.7 stays below pi/4, 3.5 goes just past pi, and the wider ranges need many multiples of
    // pi/2 taken off, where a poor reduction would show.
    for (double range : {0.7, 3.5, 100.0, 1.5e6}) {
        std::uniform_real_distribution<double> pick(-range, range);
        for (int i = 0; i < 20000; ++i) {
            // Both come from the same range, so the points fall in all four quadrants with
            // quotients on either side of 1.
            const double x = pick(draw), y = pick(draw);
            worst_sin = fmax(worst_sin, UlpsOff(SimMath_Sin(x), sinl((long double)x)));
            worst_cos = fmax(worst_cos, UlpsOff(SimMath_Cos(x), cosl((long double)x)));
            worst_atan2 = fmax(worst_atan2, UlpsOff(SimMath_Atan2(y, x), atan2l((long double)y, (long double)x)));
            // Dividing by the range brings x back into -1 to 1, the domain of the arcsine.
            const double a = x / range;
            worst_asin = fmax(worst_asin, UlpsOff(SimMath_Asin(a), asinl((long double)a)));
            const float f = (float)x, g = (float)y;
            // The reference is rounded straight to float, and each comparison adds 0 or 1, so
            // single_off counts the mismatches of all three forms together.
            single_off += SimMath_Sinf(f) != (float)sinl(f);
            single_off += SimMath_Cosf(f) != (float)cosl(f);
            single_off += SimMath_Atan2f(g, f) != (float)atan2l((long double)g, (long double)f);
        }
    }
    // Each bound allows more than the 0.5 of correct rounding, so the double functions may miss
    // the nearest double. The arcsine has the widest allowance.
    EXPECT_LT(worst_sin, 1.0);
    EXPECT_LT(worst_cos, 1.0);
    EXPECT_LT(worst_atan2, 1.5);
    EXPECT_LT(worst_asin, 2.5);
    // A float has 29 fewer bits than a double, so an error of one double unit changes the rounded
    // float only when the true value lies extremely close to a tie. That is why none is allowed
    // among these samples.
    EXPECT_EQ(single_off, 0) << "the single-precision forms round correctly";
}
#endif

}  // namespace
