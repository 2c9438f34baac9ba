// The craft turn: angles through a rotation and back, in single precision.
#include <gtest/gtest.h>
#include <math.h>

#include "options/orientation.h"

namespace {

struct TurnCase {
    QorOrientation source;
    int16_t pitch_change, yaw_change;
    QorOrientation expected;
    int tolerance;  // in 16-bit units, where the last float bit decides
};

TEST(Orientation, ApplyPitchYawGivesTheEquivalentTriple)
{
    const TurnCase cases[] = {
        {{1000, 2000, 3000}, 0, 0, {1001, 2000, 3001}, 0},
        {{1000, -2000, 3000}, 0, 0, {-31768, 2000, -29768}, 0},
        {{1000, 0, 0}, 0, 0, {-32768, 0, -31768}, 0},
        {{0, 16000, 0}, 500, 0, {0, 15500, 0}, 1},
        // Yaw turns about the craft's own axis 1 by minus the change; worked in double precision.
        {{0, 16000, 0}, 0, 1000, {-1002, 16002, 38}, 1},
        {{0, 16000, 0}, 0, -1000, {1002, 16002, -38}, 1},
        {{4000, 8000, 0}, 0, 2000, {1156, 8196, 2037}, 2},
        {{4000, 8000, 0}, 1500, 2000, {674, 6730, 2402}, 2},  // yaw first, then pitch
    };
    for (const TurnCase &c : cases) {
        QorOrientation out;
        EXPECT_EQ(QorOrientation_ApplyPitchYaw(&out, &c.source, c.pitch_change, c.yaw_change), &out);
        EXPECT_NEAR(out.yaw, c.expected.yaw, c.tolerance) << c.source.yaw << " " << c.source.pitch;
        EXPECT_NEAR(out.pitch, c.expected.pitch, c.tolerance) << c.source.yaw << " " << c.source.pitch;
        EXPECT_NEAR(out.roll, c.expected.roll, c.tolerance) << c.source.yaw << " " << c.source.pitch;
    }
}

TEST(Orientation, YawAtAnAttitudeTurnsAboutTheCraftsOwnAxis)
{
    QorOrientation source = {0, 16000, 0}, out;
    QorOrientation_ApplyPitchYaw(&out, &source, 0, 1000);
    EXPECT_NE(out.yaw, 0);
    EXPECT_NE(out.roll, 0) << "yaw and roll change together";
    QorOrientation same = source;
    EXPECT_EQ(QorOrientation_ApplyPitchYaw(&same, &same, 0, 1000), &same) << "in place";
    EXPECT_EQ(same.yaw, out.yaw);
    EXPECT_EQ(same.pitch, out.pitch);
    EXPECT_EQ(same.roll, out.roll);
}

TEST(Orientation, ResultsNeverWrapTwice)
{
    // Before the half-turn offset every angle lies within -32,767..32,767: the pitch never reads
    // -32,768 and yaw and roll never read 0x7FFF + 0x8000 wrapped past 0.
    for (int32_t yaw = -32768; yaw < 32768; yaw += 4099)
        for (int32_t pitch = -32768; pitch < 32768; pitch += 3001)
            for (int16_t dp : {(int16_t)0, (int16_t)700, (int16_t)-32768}) {
                QorOrientation s = {(int16_t)yaw, (int16_t)pitch, (int16_t)(yaw / 3)}, out;
                QorOrientation_ApplyPitchYaw(&out, &s, dp, (int16_t)(pitch / 5));
                EXPECT_NE(out.pitch, -32768) << yaw << " " << pitch;
                EXPECT_NE(out.yaw, 0x7FFF) << yaw << " " << pitch;
                EXPECT_NE(out.roll, 0x7FFF) << yaw << " " << pitch;
            }
}

TEST(Orientation, RotateLocalKeepsItsOwnRowAndIgnoresOtherAxes)
{
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    QorOrientation_RotateLocal(m, 1, 1.5707964f);
    EXPECT_FLOAT_EQ(m[1][1], 1.0f) << "the axis row itself is unchanged";
    EXPECT_NEAR(m[0][2], -1.0f, 1e-6f);
    EXPECT_NEAR(m[2][0], 1.0f, 1e-6f);
    float before[3][3];
    memcpy(before, m, sizeof m);
    QorOrientation_RotateLocal(m, 3, 1.0f);
    QorOrientation_RotateLocal(m, -1, 1.0f);
    EXPECT_EQ(memcmp(before, m, sizeof m), 0) << "no such axis";
}

}  // namespace
