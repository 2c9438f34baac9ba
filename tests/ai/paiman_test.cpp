// The manoeuvre tables and the flight primitives: starting and stepping manoeuvres, the turn
// snap, throttle for a speed, flight toward the aim point, the lead and the direct slew.
#include "ai/ai_world.h"
#include "host/runtime/trig2.h"

namespace {

using namespace ai_world;

class Maneuvers : public Ai {};

int g_started, g_stepped;
void count_start(void) { g_started++; }
// Returns the running count, so the first step after a reset gives 1 and later ones 2, 3 and so
// on. A nonzero result is what the update-course order takes as a finished step.
int32_t count_step(void) { return ++g_stepped; }

TEST_F(Maneuvers, AStartResetsWhatItMustAndKeepsTheRest)
{
    CraftRecord *c = fighter(2, 0, 0);
    // The speed goes into slot 1 because orderSlot is 1 below. A start that read another slot
    // would not see the 40 and could not arrive at 40 x 5 = 200.
    g_missionFlightGroups[0].orders[0][1].speed = 40;
    g_missionFlightGroups[0].orders[0][1].throttle = 10;
    c->ai.orderSlot = 1;
    // The goals, the timer and the pitch and turn modes get nonzero values because they must
    // survive the start. The displacement, warhead count and lock timer get theirs because the
    // start must clear them.
    c->ai.goalHeading = 0x1234, c->ai.goalPitch = 0x5000, c->ai.maneuverTimer = 99;
    c->pitchManeuver = 2, c->headingTurn = 2, c->rollManeuver = 1;
    c->displacement[0] = c->displacement[2] = 7;
    c->warheadsFired = 3, c->lockTimer = 400;
    c->ai.maneuver = 12;
    c->ai.maneuverPhase = 3;
    g_maneuverInitTable[12] = count_start;
    g_started = 0;
    think_as(2);
    paiman_initmaneuver();
    EXPECT_EQ(g_started, 1);
    EXPECT_EQ(g_aiCurrentManeuverInitProc, count_start);
    EXPECT_EQ(+c->rollManeuver, 4);
    EXPECT_EQ(+c->fixedSpeed, 200) << "the order's speed byte times 5, whatever its throttle step";
    EXPECT_EQ(+c->ai.maneuverPhase, 0);
    EXPECT_EQ(+c->displacement[0], 0);
    EXPECT_EQ(+c->displacement[2], 0);
    EXPECT_EQ(+c->warheadsFired, 0);
    EXPECT_EQ(+c->lockTimer, 0);
    EXPECT_EQ(+c->ai.goalHeading, 0x1234) << "goals stay";
    EXPECT_EQ(+c->ai.goalPitch, 0x5000);
    EXPECT_EQ(+c->ai.maneuverTimer, 99);
    EXPECT_EQ(+c->pitchManeuver, 2) << "the pitch and turn modes stay";
    EXPECT_EQ(+c->headingTurn, 2);
}

TEST_F(Maneuvers, ACodePastTheTableStartsAndStepsNothing)
{
    // Every row of both tables counts, so whichever row a bad code might reach shows up in the
    // counters.
    for (AiManeuverInit &f : g_maneuverInitTable) f = count_start;
    for (AiManeuverStep &f : g_aiCourseOrderManeuverTable) f = count_step;
    g_started = g_stepped = 0;
    CraftRecord *c = fighter(2, 0, 0);
    // 41 is the first code past the last row, 40, and 255 is the largest a byte holds. Phase 6 and
    // roll mode 1 differ from the 0 and 4 that a real start writes, so even a partial start is
    // noticed.
    for (uint8_t code : {41, 200, 255}) {
        c->ai.maneuver = code, c->ai.maneuverPhase = 6, c->rollManeuver = 1;
        think_as(2);
        paiman_initmaneuver();
        EXPECT_EQ(paiorder_updatecourseorder(), 0) << +code;
        EXPECT_EQ(+c->ai.maneuverPhase, 6) << +code;
        EXPECT_EQ(+c->rollManeuver, 1) << +code;
    }
    EXPECT_EQ(g_started + g_stepped, 0);
    c->ai.maneuver = 40;
    EXPECT_EQ(paiorder_updatecourseorder(), 1) << "the last row steps, and a finished step fires";
    EXPECT_EQ(g_aiCourseOrderManeuverMode, count_step);
    // The counter is not reset after the call above, so this step returns 2. The order still gives
    // 1: its result is a yes or no, not the step's own value.
    EXPECT_EQ(g_orderTable[1](), 1) << "the update-course order is slot 1";
}

TEST_F(Maneuvers, TheTurnSnapsSmallErrors)
{
    // The snap limit is inclusive: 768 for a computer craft of genus 0, 24 for genus 4 or for a
    // craft with an owning player. The ramp starts at the marker 0x1111; a snap leaves it alone, a
    // newly started turn sets it to 0x4000, and mode 2 counts as a turn already under way while
    // mode 3 does not.
    struct Case {
        uint8_t genus;
        int32_t owner;
        uint16_t error;
        uint8_t turn_before;
        int snapped;
        uint16_t ramp;  // after the call
    } cases[] = {
        {0, -1, 768, 0, 1, 0x1111},    {0, -1, 769, 0, 0, 0x4000},    {0, -1, (uint16_t)-768, 0, 1, 0x1111},
        {4, -1, 24, 0, 1, 0x1111},     {4, -1, 25, 0, 0, 0x4000},     {0, 0, 25, 0, 0, 0x4000},
        {0, 0, 24, 0, 1, 0x1111},      {0, -1, 0x3000, 2, 0, 0x1111},  // a turn under way keeps its ramp
        {0, -1, 0x3000, 3, 0, 0x4000},
    };
    for (const Case &k : cases) {
        CraftRecord *c = fighter(2, 0, 0, 0, 0, "nullpln", k.genus);
        table[2].ownerPlayer = k.owner;
        table[2].yaw = 0x2000, table[2].spin = 0x100;
        g_modelTypeTable[4].type_flags = 0x10;  // tilt follows heading
        // The sum wraps at 16 bits, so the error of -768 puts the goal at 0x1D00, below the yaw of
        // 0x2000. The limit therefore has to hold on both sides.
        c->ai.goalHeading = (uint16_t)(0x2000 + k.error);
        c->headingTurn = k.turn_before, c->headingRamp = 0x1111;
        // Cleared in each pass so that the 1 expected below can only come from the snap.
        mobiles[2].orientDirty = 0;
        think_as(2);
        paiman_setturn(0x9000);
        if (k.snapped) {
            EXPECT_EQ(+table[2].yaw, c->ai.goalHeading) << +k.error;
            // The tilt moves by the same signed error as the yaw: 0x100 becomes 0x400 for +768 and
            // wraps to 0xFE00 for -768.
            EXPECT_EQ(+table[2].spin, (uint16_t)(0x100 + k.error)) << "the tilt follows";
            EXPECT_EQ(+c->headingTurn, 3);
            EXPECT_EQ(+mobiles[2].orientDirty, 1);
        } else {
            EXPECT_EQ(+table[2].yaw, 0x2000) << +k.error;
            EXPECT_EQ(+c->headingTurn, 2);
            EXPECT_EQ(+c->headingFactor, 0x9000);
        }
        EXPECT_EQ(+c->headingRamp, k.ramp) << +k.error << " genus " << +k.genus;
    }
    // The model table is global, so the flag is taken out again before other tests use this entry.
    g_modelTypeTable[4].type_flags = 0;
}

TEST_F(Maneuvers, ThrottleForASpeedByPowerSettings)
{
    // The throttle is a 16-bit fraction of the speed the power settings allow. Settings adding up
    // to 6 leave the maximum of 100 unchanged, and each pip below or above that adds or takes an
    // eighth. So 0, 2, 0 allows 150 and 50 / 150 gives 0x5555; 4, 4, 2 allows 50 and 25 / 50 gives
    // 0x8000. A wanted speed at or above the allowed one stops at 0xFFFF.
    struct Case {
        uint8_t laser, shield, beam;
        uint16_t speed, throttle;
    } cases[] = {
        {2, 2, 2, 50, 0x8000},  {2, 2, 2, 100, 0xFFFF},
        {2, 2, 2, 150, 0xFFFF}, {0, 2, 0, 50, 0x5555},  // four pips spare: 100 + 4 eighths = 150
        {4, 4, 2, 50, 0xFFFF},                          // four pips short: 100 - 50
        {4, 4, 2, 25, 0x8000},
    };
    for (const Case &k : cases) {
        CraftRecord *c = fighter(2, 0, 0);
        c->maxSpeed = 100;
        c->laserRate = k.laser, c->shieldRate = k.shield, c->beamRate = k.beam;
        think_as(2);
        paiman_setspeed(2, k.speed);
        EXPECT_EQ(+c->throttle, k.throttle) << +k.laser << +k.shield << +k.beam << " at " << k.speed;
    }
    // The first argument, 0, does not choose the craft: the value comes back unchanged and lands
    // in slot 2, the craft made current by think_as.
    EXPECT_EQ(paiman_setpower(0, 0x1234), 0x1234);
    EXPECT_EQ(+crafts[2].throttle, 0x1234);
}

TEST_F(Maneuvers, FlightTowardTheAimPointPitchesTheRightWay)
{
    // An aim point below the craft must give pitch mode 2 and one above it mode 1. Only the sign
    // of z differs between the rows.
    struct Case {
        int32_t z;
        uint8_t mode;
    } cases[] = {{-5000, 2}, {5000, 1}};
    for (const Case &k : cases) {
        CraftRecord *c = fighter(2, 0, 0);
        c->aiSkill = 0x8000;
        c->ai.aimX = 0, c->ai.aimY = 5000, c->ai.aimZ = k.z;
        c->pitchLoopRate = 0x4000, c->pitchScale = 0xFFFF, c->loadFactor = 0xFFFF;
        // Set to 1 beforehand so that the call has something to clear; the sum checked below
        // covers all three.
        c->divePullout = c->diveCheck = 1, c->pitchManeuverRepeat = 1;
        think_as(2);
        paiman_setflighttotargetWithPitch(0x2000);
        EXPECT_EQ(+c->pitchManeuver, k.mode) << k.z;
        EXPECT_EQ(+c->pitchFactor, 0xFFFF);
        EXPECT_EQ(+c->divePullout + c->diveCheck + c->pitchManeuverRepeat, 0);
        EXPECT_EQ(+c->headingFactor, 0x8000) << "skill / 2 + 0x4000";
        // The comma operator matters here: trig2_ctop runs first and leaves its angle in the
        // global trig2_xyangle, which is then read and offset by the argument 0x2000.
        EXPECT_EQ(+c->ai.goalHeading, (uint16_t)(trig2_ctop(0, 5000, k.z), trig2_xyangle + 0x2000));
        // The steering step moves the pitch toward the goal.
        const uint16_t before = table[2].pitch;
        g_elapsedTicks = 8;
        // The override limits the update to slot 2 and goes back to -1 straight after, so that it
        // does not reach into the next pass.
        g_singleObjectUpdateOverrideIdx = 2;
        Flight_UpdateCraftSteeringAndSpeed();
        g_singleObjectUpdateOverrideIdx = -1;
        // Both differences are taken in signed 32 bits. In 16 unsigned bits a downward move would
        // wrap to a large positive number and the comparison of signs would fail.
        const int32_t moved = (int32_t)table[2].pitch - before, wanted = (int32_t)c->ai.goalPitch - before;
        EXPECT_TRUE(moved != 0 && (moved > 0) == (wanted > 0)) << k.z << ": moved " << moved;
    }
}

TEST_F(Maneuvers, LeadOnAMovingTarget)
{
    struct Case {
        const char *what;
        uint16_t target_speed, skill;
        int16_t component;
        int led;
    } cases[] = {
        {"a moving target at full skill", 100, 0xFFFF, -1, 1},
        {"a target at rest", 0, 0xFFFF, -1, 0},
        {"no skill", 100, 0, -1, 0},
    };
    for (const Case &k : cases) {
        CraftRecord *c = fighter(2, 0, 0);
        c->aiSkill = k.skill;
        c->weaponTypes[0] = 280;
        fighter(5, 1, 0, 20000, 0);
        mobiles[5].speed = k.target_speed;
        // All rows share this movement, even the target at rest, so there it is the speed of 0
        // that holds back the lead and not a lack of displacement.
        mobiles[5].prevWorldPos[0] = -30, mobiles[5].prevWorldPos[1] = 19990;  // moved (+30, +10)
        table[5].yaw = 0x8000;                                                 // head-on
        c->ai.target = 5, c->ai.targetComponent = k.component;
        g_simStepScale = 30;
        think_as(2);
        paiman_calcplanelead(5);
        // Without a lead the aim point is the target's present position, x 0 and y 20000.
        if (!k.led) {
            EXPECT_EQ(+c->ai.aimX, 0) << k.what;
            EXPECT_EQ(+c->ai.aimY, 20000) << k.what;
            continue;
        }
        // Closing speed 2000 + 100: Q = 2100 x 18 + 420 = 38220; 20000 / Q = 0 steps, + 15.
        EXPECT_EQ(+c->ai.aimX, 15 * 30) << k.what;
        EXPECT_EQ(+c->ai.aimY, 20000 + 15 * 10) << k.what;
        EXPECT_EQ(+c->ai.aimZ, 0);
    }
}

TEST_F(Maneuvers, TheSlewStepsRollHeadingAndPitch)
{
    // Angles wrap at 16 bits. From 0x100 to 0xF000 the way down is 0x1100 and the way up 0xEF00,
    // so one step of 0x200 down gives 0xFF00. In the last row the pitch steps from 0x7F00 to
    // 0x8100, past straight down at 0x8000; it folds back to 0x7F00, and heading and roll each
    // turn by 0x8000.
    struct Case {
        const char *what;
        uint16_t yaw, pitch, roll, goal_yaw, goal_pitch, goal_roll;
        uint16_t after_yaw, after_pitch, after_roll;
    } cases[] = {
        {"all equal: nothing", 0x100, 0x4000, 0, 0x100, 0x4000, 0, 0x100, 0x4000, 0},
        {"within a step: onto the goals", 0x100, 0x4000, 0, 0x180, 0x4080, 0x40, 0x180, 0x4080, 0x40},
        {"the shorter way round", 0x100, 0x4000, 0, 0xF000, 0x4000, 0, 0xFF00, 0x4000, 0},
        {"over straight down", 0, 0x7F00, 0x1000, 0, 0xFFF0, 0x1000, 0x8000, 0x7F00, 0x9000},
    };
    for (const Case &k : cases) {
        CraftRecord *c = fighter(2, 0, 0);
        table[2].yaw = k.yaw, table[2].pitch = k.pitch, table[2].roll = k.roll;
        // A step of 0x200 (full ramps, half of 0x400) and 0x400 for the roll.
        c->headingAccel = c->pitchLoopRate = c->rollAccel = 0x400 * 236 / 8;
        c->headingRamp = c->pitchScale = c->rollRamp = 0xFFFF;
        g_elapsedTicks = 8;
        mobiles[2].orientDirty = 0;
        think_as(2);
        // The result is 0 in every row, whether the goals were reached or not, so it says nothing
        // about arrival.
        EXPECT_EQ(paiman_SlewCraftOrientation(2, k.goal_yaw, k.goal_pitch, k.goal_roll), 0);
        EXPECT_EQ(+table[2].yaw, k.after_yaw) << k.what;
        EXPECT_EQ(+table[2].pitch, k.after_pitch) << k.what;
        EXPECT_EQ(+table[2].roll, k.after_roll) << k.what;
        // The orientation is marked as changed only where some angle differed from its goal; with
        // all three equal the mark must stay 0.
        EXPECT_EQ(+mobiles[2].orientDirty, k.yaw != k.goal_yaw || k.pitch != k.goal_pitch || k.roll != k.goal_roll)
            << k.what;
    }
}

}  // namespace
