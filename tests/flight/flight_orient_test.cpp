// Orientation and camera math: narrowing, rows from angles, turns, the camera shadow, eye points.
#include <math.h>

#include "options/orientation.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

using FlightOrient = World;

// The input is a product of two values scaled by 32768, and the result is that input divided by
// 32768 and rounded down: 32768 * 5 + 7 gives 5, and -1 gives -1, not 0. At the top, 1 << 30 would
// come to 32768 and is held at 32767. The low end does not mirror this: -(1 << 30) gives -32766,
// while the input one step nearer zero gives -32768.
TEST(FlightNarrow, SaturatesAtTheQ15Limits)
{
    // In the fifth row the cast comes before the minus sign, because negating the unsigned 1u <<
    // 31 would wrap round to a positive 2147483648.
    const struct {
        int64_t in;
        int32_t out;
    } cases[] = {
        {(1 << 30) - 1, 32767},
        {1 << 30, 32767},
        {-(1 << 30), -32766},
        {-(1 << 30) + 1, -32768},
        {-(int64_t)(1u << 31), -32766},
        {32768 * 5 + 7, 5},
        {-1, -1},
        {0, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(FVIEW_NarrowQ15(c.in), c.out) << c.in;
}

TEST_F(FlightOrient, LevelCraftFramesFollowTheHeading)
{
    // Angles count 65536 to a full turn, so 0x4000 is a quarter. Growing headings swing the nose
    // from +y to +x to -y, clockwise seen from above, and the side row stays a quarter turn
    // clockwise of the nose.
    const struct {
        uint16_t heading;
        int32_t fwd[3], side[3];
    } cases[] = {
        {0, {0, 32767, 0}, {32767, 0, 0}},
        {0x4000, {32767, 0, 0}, {0, -32767, 0}},
        {0x8000, {0, -32767, 0}, {-32767, 0, 0}},
    };
    place(3, 10, 0, 0, 0, 0);
    MobileObject *m = give_mobile(3);
    for (const auto &c : cases) {
        // Pitch 0x4000, not 0, is level, which is why the expected forward rows have no z part;
        // pitch 0 points the nose straight up.
        table[3].yaw = c.heading, table[3].pitch = 0x4000, table[3].roll = 0;
        // The angles were written straight into the table, so the test has to mark the frame stale
        // itself before the refresh.
        m->orientDirty = 1;
        FVIEW_RefreshObjectFrame(3);
        EXPECT_EQ(m->orientDirty, 0);
        const int slack = c.heading == 0 ? 1 : 3;  // heading 0 is exact to one unit
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(m->axes[OBJECT_AXIS_FORWARD][i], c.fwd[i], slack) << c.heading << " forward " << i;
            EXPECT_NEAR(m->axes[OBJECT_AXIS_SIDE][i], c.side[i], slack) << c.heading << " side " << i;
        }
        EXPECT_NEAR(m->axes[OBJECT_AXIS_UP][2], 32767, 1);
    }
}

TEST_F(FlightOrient, ReversingFlagCountsOnlyInModeZero)
{
    place(3, 10, 0, 0, 0, 0);
    MobileObject *m = give_mobile(3);
    // The flag stays set for both calls, so the change of sign in moveDir can come only from
    // motionClass.
    m->flags = 1;
    FVIEW_calcrotatemove(0x4000, 0, 3);
    EXPECT_NEAR(m->moveDir[1], -32767, 1) << "a reversing object in mode 0 moves backwards";
    m->motionClass = 1;
    FVIEW_calcrotatemove(0x4000, 0, 3);
    EXPECT_NEAR(m->moveDir[1], 32767, 1);
    EXPECT_EQ(m->moveDirDirty, 0);
}

TEST_F(FlightOrient, TransformAxesZeroAngleAndNegativeCosineBranch)
{
    // With no object (-1) the call just fills g_curMat, here with a level frame at heading 0. The
    // turns below build on one another from this start.
    FVIEW_calcrotatemove(0x4000, 0, -1);
    int32_t before[3][3];
    memcpy(before, g_curMat, sizeof before);
    FVIEW_transformaxes(0, 0, 32767, 0x10000);
    // The comparison is by bytes, so a zero angle has to skip the arithmetic or leave no rounding
    // behind; a tolerance would hide a drift of one unit.
    EXPECT_EQ(memcmp(before, g_curMat, sizeof before), 0) << "0x10000 is 0 as 16 bits";
    FVIEW_transformaxes(0, 0, 32767, 0x8000);
    EXPECT_NEAR(g_curMat[0][0], -32767, 3) << "half a turn about z turns the side round";
    EXPECT_NEAR(g_curMat[0][1], 0, 3);
    EXPECT_NEAR(g_curMat[2][1], 32767, 3) << "and the backward row with it";
    // This turn is added to the half turn before it. The side row already stands at -x, and a
    // right-handed quarter turn about +z takes -x to -y, hence -32767 in the y column.
    FVIEW_transformaxes(0, 0, 32767, 0x4000);
    EXPECT_NEAR(g_curMat[0][1], -32767, 3) << "a quarter turn, right-handed about +z";
}

TEST_F(FlightOrient, GimbalLockSwitchDecidesTheYawOffset)
{
    place(3, 10, 0, 0, 0, 0);
    give_mobile(3)->orientDirty = 1;
    table[3].pitch = 0x4000;
    for (int on = 1; on >= 0; on--) {
        g_gimbalLockFixEnabled = on;
        // The call changes yaw and may clear spin, so both are put back on each pass, and the
        // frame is marked stale again.
        table[3].yaw = 0;
        table[3].spin = 0x0100;
        table[3].mobileObject->orientDirty = 1;
        USER_calcdeltapitch(0, 0x0400, 3);
        if (on)
            EXPECT_EQ(table[3].spin, 0) << "with the switch on the yaw offset becomes 0";
        else
            EXPECT_EQ(table[3].spin, 0x0100) << "with it off the yaw offset is kept";
        // A changed yaw proves that the turn took place with the switch in either position, so a
        // kept spin is not just the mark of a call that did nothing.
        EXPECT_NE(table[3].yaw, 0);
    }
}

TEST(FlightOrientation, ApplyPitchYawKeepsAnglesWithoutTurns)
{
    // These pitches all stay well away from straight up and straight down. There yaw and roll turn
    // about one axis, and the angles that come back need not be the ones put in.
    const QorOrientation angles[] = {{0, 0x4000, 0}, {0x1000, 0x3000, 0x0800}, {-0x2000, 0x5000, -0x1000}};
    for (const QorOrientation &a : angles) {
        QorOrientation o;
        QorOrientation_ApplyPitchYaw(&o, &a, 0, 0);
        EXPECT_NEAR(o.yaw, a.yaw, 2);
        EXPECT_NEAR(o.pitch, a.pitch, 2);
        EXPECT_NEAR(o.roll, a.roll, 2);
    }
    const QorOrientation level = {0, 0x4000, 0};
    QorOrientation o;
    QorOrientation_ApplyPitchYaw(&o, &level, 0, 0x1000);
    // Yaw is a signed 16-bit angle, so 0x10000 - 0x1000 = 0xF000 is stored as -4096. The cast
    // brings it back to the unsigned form that is compared.
    EXPECT_NEAR((uint16_t)o.yaw, 0xF000, 2) << "a positive yaw change about the up axis turns the nose left";
    QorOrientation_ApplyPitchYaw(&o, &level, 0x4000, 0);
    EXPECT_NEAR(o.pitch, 0, 2) << "a quarter turn of pitch from level points the nose straight up";
}

// The turn's exact results, the same on every build (this binary also runs under Wine): level
// and at the poles (pitch 0x4000 and its neighbours), at a half turn of each angle, with the
// largest changes, and four turns in which an angle lands on a tie of the rounding to units
// (-20504.5, -23493.5, 27087.5, -21209.5), which goes to the even unit.
TEST(FlightOrientation, ApplyPitchYawGivesThePinnedAnglesOnEveryBuild)
{
    // The angles in each row run yaw, pitch, roll. The results need not repeat the source even
    // without a change: {0, 0, 0} comes back with half turns of yaw and roll, which cancel when
    // the nose is straight up. Each expected pitch lies between 0 and 32767, so a negative source
    // pitch returns as a positive one with the other two angles turned to suit.
    const struct {
        QorOrientation source;
        int16_t pitch_change, yaw_change;
        QorOrientation expected;
    } cases[] = {
        {{0, 0, 0}, 0, 0, {-32768, 0, -32768}},
        {{0, 0, 0}, 1000, 0, {-32768, 1000, -32768}},
        {{0, 0, 0}, 0, 1000, {-16384, 1000, 16384}},
        {{0, 0, 0}, -1000, -1000, {8169, 1413, -8217}},
        {{0, 16384, 0}, 0, 0, {-1, 16384, -1}},
        {{0, 16384, 0}, 0, 500, {-501, 16384, -1}},
        {{0, -16384, 0}, 0, -500, {32268, 16384, -32768}},
        {{0, 16383, 0}, 0, 700, {-701, 16383, 1}},
        {{0, 16385, 0}, 300, 0, {-1, 16085, -1}},
        {{32767, 0, 0}, 0, 0, {-32768, 0, 1}},
        {{-32768, 0, 0}, 0, 0, {-32768, 0, -2}},
        {{0, -32768, 0}, 0, 0, {-1, 32766, -1}},
        {{0, 0, -32768}, 0, 0, {-32768, 0, -2}},
        {{0, 0, 16384}, 0, 800, {2, 800, 16384}},
        {{0, 0, -16384}, 800, 0, {16384, 800, -32768}},
        {{1000, 2000, 3000}, 0, 0, {1001, 2000, 3001}},
        {{4000, 8000, 0}, 1500, 2000, {674, 6730, 2402}},
        {{-20000, 12345, 30000}, 32767, -32768, {-20002, 12345, -2768}},
        {{17859, 20813, 28558}, -246, -209, {17756, 20504, 28515}},
        {{-24006, -13373, -2284}, 224, 558, {9274, 13716, 30340}},
        {{-30328, 21066, -5666}, -184, -81, {-30358, 21265, -5680}},
        {{354, -20950, -420}, 310, -840, {32170, 21210, 31946}},
    };
    for (const auto &c : cases) {
        QorOrientation o;
        QorOrientation_ApplyPitchYaw(&o, &c.source, c.pitch_change, c.yaw_change);
        EXPECT_EQ(o.yaw, c.expected.yaw) << c.source.yaw << " " << c.source.pitch << " " << c.source.roll;
        // Exact equality is needed for the ties: -20504.5 rounds to the even -20504, which shows
        // as pitch 20504 in the fourth row from the end, where rounding away from zero would give
        // 20505.
        EXPECT_EQ(o.pitch, c.expected.pitch) << c.source.yaw << " " << c.source.pitch << " " << c.source.roll;
        EXPECT_EQ(o.roll, c.expected.roll) << c.source.yaw << " " << c.source.pitch << " " << c.source.roll;
    }
}

TEST_F(FlightOrient, CameraShadowFollowsTheIntegerRows)
{
    FVIEW_BuildCameraOrientNoTurret(0, 0x4000, 0, 0, 0, 0, -1);
    EXPECT_EQ(FVIEW_CamShadowMatchesInts(), 1);
    float rows[9];
    FVIEW_CopyRenderCameraRows(rows);
    // The tolerance tells the two sources apart: an integer row would give 32767 / 32768, about
    // 0.99997, which misses 1.0 by some thirty times the 1e-6 allowed.
    EXPECT_NEAR(rows[0], 1.0f, 1e-6f) << "the precise rows go to the snapshot";
    EXPECT_NEAR(rows[7], 1.0f, 1e-6f) << "forward along +Y";
    EXPECT_NEAR(rows[5], -1.0f, 1e-6f) << "down is -Z";

    FVIEW_SaveRenderCameraStateForViewport();
    // This build overwrites the integer rows between save and restore. The restore brings back the
    // shadow but not those rows, so the two disagree and the shadow has to be dropped.
    FVIEW_BuildCameraOrientNoTurret(0, 0x4000, 0x4000, 0, 0, 0, -1);  // a second viewport's camera
    FVIEW_RestoreRenderCameraStateForViewport();
    EXPECT_EQ(g_camShadowValid, 0) << "the integer rows no longer match the restored shadow";
    FVIEW_CopyRenderCameraRows(rows);
    EXPECT_NEAR(rows[6], g_camMat[2][0] / 32768.0f, 1e-6f) << "then the integer rows serve";

    FVIEW_BuildCameraOrientNoTurret(0, 0x4000, 0, 0, 0, 0, -1);
    FVIEW_SaveRenderCameraStateForViewport();
    FVIEW_RestoreRenderCameraStateForViewport();
    EXPECT_EQ(g_camShadowValid, 1) << "matching rows keep the shadow";
}

TEST_F(FlightOrient, LookOffsetsRaiseAndTurnTheView)
{
    FVIEW_BuildCameraOrientNoTurret(0, 0x4000, 0, 0, 0x1000, 0, -1);
    // Row 2 is the forward row. For the level camera without offsets its z and x parts are about
    // 0, so the sign alone shows which way a look offset moves the view.
    EXPECT_GT(g_camMat[2][2], 0) << "a positive look pitch raises the view";
    FVIEW_BuildCameraOrientNoTurret(0, 0x4000, 0, 0, 0, 0x1000, -1);
    EXPECT_GT(g_camMat[2][0], 0) << "a positive look yaw turns it right";
}

TEST_F(FlightOrient, EyePointOfPilotAndTurretSeats)
{
    craft_with_def(1, 10);
    PlayerRecord *p = fly(1);
    ModelDef *d = &g_modelDefs[2];
    // Three different values expose a swapped axis. The offsets in slots 3 to 5 take them as
    // (third, minus first, second), so 3, 5, 7 becomes 7, -3, 5; the turret's 10, 20, 30 becomes
    // 30, -10, 20 in the same way.
    d->cockpitEyePoint[0] = 3, d->cockpitEyePoint[1] = 5, d->cockpitEyePoint[2] = 7;
    d->turretEyeA[2] = 10, d->turretEyeB[2] = 20, d->turretEyeC[2] = 30;
    d->turretModelType[2] = 11;  // a turret model with no base or gun mesh
    // A turret angle other than zero is set on purpose: if it were applied to the eye despite the
    // absent meshes, the seat's offsets below would come out rotated.
    crafts[1].turretAngleA[1] = 0x2000;
    ComputeHardpointWorldPos(0);
    EXPECT_FLOAT_EQ(p->eyeOffsets[3], 7.0f);
    EXPECT_FLOAT_EQ(p->eyeOffsets[4], -3.0f);
    EXPECT_FLOAT_EQ(p->eyeOffsets[5], 5.0f);
    EXPECT_NEAR(p->eyeOffsets[0], 7.0f, 1e-3f) << "level at heading 0: model x is world x";
    EXPECT_NEAR(p->eyeOffsets[1], 3.0f, 1e-3f) << "model y runs backward";
    p->seat = 2;
    ComputeHardpointWorldPos(0);
    EXPECT_FLOAT_EQ(p->eyeOffsets[3], 30.0f) << "without base and gun meshes the turret eye is unrotated";
    EXPECT_FLOAT_EQ(p->eyeOffsets[4], -10.0f);
    EXPECT_FLOAT_EQ(p->eyeOffsets[5], 20.0f);
    // The value 99 is a marker that no eye point here produces, so finding it afterwards proves
    // that nothing was written.
    p->eyeOffsets[3] = 99;
    mobiles[1].motionClass = 1;
    ComputeHardpointWorldPos(0);
    EXPECT_FLOAT_EQ(p->eyeOffsets[3], 99.0f) << "a craft not in mode 0 leaves the outputs alone";
}

}  // namespace
