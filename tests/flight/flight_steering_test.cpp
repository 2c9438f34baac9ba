// Craft steering and speed: object clocks, throttle speed by power, slewing and hyperspace.
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "legacy_api/config.h"
#include "options/force_feedback.h"
#include "options/game_config.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// Fixture for all the tests here: slot 1 of object table holds a type 10 craft at full throttle,
// and its speed changes are governed by model definition 2. With a maximum of 1000, an
// acceleration of 400 and a deceleration of 300, the expected speeds can be worked out by hand.
// Tests that call open_world or open_mission_world build their own craft again afterwards.
class FlightSteering : public World {
   protected:
    CraftRecord *c = nullptr;
    void SetUp() override
    {
        // The base world has to exist first, because the lines below write into its object table
        // and model definitions.
        World::SetUp();
        c = craft_with_def(1, 10);
        c->maxSpeed = 1000;
        c->throttle = 0xFFFF;
        g_modelDefs[2].acceleration = 400;
        g_modelDefs[2].deceleration = 300;
    }
    // One pass over the region with a step of this length starting at the game time.
    static void pass(uint16_t ticks)
    {
        // The steering code reads its step from these globals, so both are set before the call.
        // The scale is the whole number of such steps in 236 ticks: 236 gives 1, 8 gives 29 (from
        // 29.5), and a step longer than 236 is raised from 0 to 1. The step must not be 0, since
        // it is the divisor.
        g_elapsedTicks = ticks;
        g_simStepScale = (uint16_t)(236 / ticks ? 236 / ticks : 1);
        Flight_UpdateCraftSteeringAndSpeed();
    }
};

TEST_F(FlightSteering, ThrottleSpeedByPowerSettings)
{
    // Two points in each of laser, shield and beam is neutral, so the engines gain 6 minus their
    // sum. The row 0, 0, 2 frees four points, 4 x 12.5 % = 50 %, hence 1500; the row 3, 2, 2 takes
    // one point away, hence 875.
    const struct {
        uint16_t type;
        uint8_t laser, shield, beam;
        int32_t speed;
    } cases[] = {
        {10, 2, 2, 2, 1000},                      // neutral power: the full-throttle speed
        {10, 1, 2, 2, 1125},                      // each point to the engines adds 12.5 %
        {10, 0, 0, 2, 1500}, {7, 1, 2, 2, 1062},  // 6.25 % for type 7
        {5, 1, 2, 2, 1187},                       // 18.75 % for type 5
        {10, 3, 2, 2, 875},
    };
    for (const auto &k : cases) {
        table[1].objectType = k.type;
        // Each type is pointed at the same model definition, so a difference between rows comes
        // from the type and the power settings and not from another model.
        g_modelTypeTable[k.type].model_def = 2;
        c->laserRate = k.laser, c->shieldRate = k.shield, c->beamRate = k.beam;
        Flight_RecomputeCraftSpeedFromPowerSettings(1);
        // The tolerance of 1 covers the halves: 6.25 % of 1000 makes 1062.5 and 18.75 % makes
        // 1187.5.
        EXPECT_NEAR(mobiles[1].speed, k.speed, 1) << k.type << " " << int(k.laser) << int(k.shield) << int(k.beam);
    }
}

TEST_F(FlightSteering, ExcessSpeedDecaysOrSlews)
{
    // The two rows sit on either side of the point where the rule changes. An excess of 200 loses
    // 200 / 3 = 66 and ends at 1134; an excess of 199 loses 300 / 4 = 75 and ends at 1124, so the
    // smaller excess shrinks faster.
    const struct {
        uint16_t excess;
        int32_t after_a_second;
    } cases[] = {
        {200, 1000 + 200 - 66},  // a third of the excess per second
        {199, 1000 + 199 - 75},  // the deceleration rule: a quarter of the deceleration at full throttle
    };
    for (const auto &k : cases) {
        mobiles[1].speed = (uint16_t)(1000 + k.excess);
        // Cleared for each row, so that a fraction left by the previous pass cannot push an exact
        // comparison off by one.
        mobiles[1].speedFraction = 0;
        pass(236);
        EXPECT_EQ(mobiles[1].speed, k.after_a_second) << k.excess;
    }
}

// The steps build on one another: each block sets the speed again but keeps the maximum speed and
// craft state of the blocks before it, so their order matters.
TEST_F(FlightSteering, SlewingRisesByTheAccelerationAndCaps)
{
    mobiles[1].speed = 0;
    pass(236);
    EXPECT_EQ(mobiles[1].speed, 400) << "full throttle: the whole acceleration a second";
    // The maximum is lifted well above 3600 so that the general limit is what stops the craft:
    // 3500 + 400 would be 3900.
    c->maxSpeed = 5000;
    mobiles[1].speed = 3500;
    pass(236);
    EXPECT_EQ(mobiles[1].speed, 3600) << "speeds stop at 3,600";
    c->state = 2;
    // A second of braking takes far more than 10 from the speed, so without the floor at 0 the
    // result would be negative.
    mobiles[1].speed = 10;
    pass(236);
    EXPECT_EQ(mobiles[1].speed, 0) << "braking never goes below 0";
    c->state = 5;
    c->systemFlags = 0;
    mobiles[1].speed = 10;
    pass(236);
    EXPECT_EQ(mobiles[1].speed, 0);
    EXPECT_EQ(c->state, 0) << "a disabled craft in state 5 stops and flies on";
}

// An object carries its own clock, and steering covers just the span from that clock to the end of
// the step. With the game time at 100 and a step of 8 the end is 108.
TEST_F(FlightSteering, ObjectAtTheStepEndIsNotSteered)
{
    g_gameTime = 100;
    mobiles[1].speed = 0;
    // 108 is exactly the end of the step and 112 lies beyond it; both must leave the speed alone,
    // so the comparison includes equality.
    for (int32_t clock : {108, 112}) {
        mobiles[1].lastUpdateTime = clock;
        pass(8);
        EXPECT_EQ(mobiles[1].speed, 0) << "its clock is already at or past the step's end: " << clock;
    }
    mobiles[1].lastUpdateTime = 104;
    pass(8);
    // From 104 to 108 four ticks remain, and 400 * 4 / 236 is 6 in whole numbers. The full step
    // would have given 13.
    EXPECT_EQ(mobiles[1].speed, 400 * 4 / 236) << "only the part of the step it has not covered";
    // The pass may shorten the global step for one object, but it must put it back, or whatever
    // runs next would work with the wrong length.
    EXPECT_EQ(g_elapsedTicks, 8) << "the step's length is restored";
}

TEST_F(FlightSteering, HeadingTurnReachesItsTargetAndBanks)
{
    // A turn value of 1 marks a turn in progress, and the pass changes it to 3 once the goal is
    // reached. The rates are at their 16-bit maximum so that the small goal of 0x0100 falls within
    // a single step of 8 ticks.
    c->headingTurn = 1;
    c->headingAccel = 0xFFFF;
    c->headingRamp = 0xFFFF;
    c->headingFactor = 0xFFFF;
    g_modelDefs[2].bankFactor = 0x4000;
    c->ai.goalHeading = 0x0100;
    pass(8);
    EXPECT_EQ(table[1].yaw, 0x0100) << "within a step of the target the heading takes it";
    EXPECT_EQ(c->headingTurn, 3);
    // The first pass left the turn finished, so it is started again. The goal is now a quarter
    // circle away, too far for one step, and the heading must end strictly between the old value
    // and the goal.
    c->headingTurn = 1;
    c->ai.goalHeading = 0x4000;
    pass(8);
    EXPECT_GT(table[1].yaw, 0x0100);
    EXPECT_LT(table[1].yaw, 0x4000);
    EXPECT_NE(table[1].roll, 0) << "the craft banks into the turn";
    EXPECT_EQ(mobiles[1].orientDirty, 1);
}

// Follows the whole state sequence of a jump: 2 while jumping out, 4 in hyperspace, 3 on arrival
// and 0 when it is over. For a jump between regions, hyperspaceKind holds the destination region.
TEST_F(FlightSteering, HyperspaceJumpsTwoFourThreeZeroAndRetriesAFullRegion)
{
    g_missionRegionCount = g_activeMissionRegionCount = 2;
    g_objectSlotsPerRegion = 32;
    // With 32 slots per region and 16 of them for craft, region 1 starts at slot 32 and its craft
    // slots are 32 to 47.
    g_activeRegionCraftObjectSlotEnd = 16;
    PlayerRecord *p = fly(1);
    table[1].ownerPlayer = 0;
    p->hyperspaceState = 2;
    p->hyperspaceKind = 1;
    for (int s = 32; s < 48; s++) place(s, 10, 0, 0, 0, 0);  // region 1 has no free craft slot
    mobiles[1].speed = 1000;
    g_elapsedTicks = 236;
    // The loop stops at the first change of state. The count keeps a jump that never advances from
    // hanging the test, and the assertion after it then reports the failure.
    for (int i = 0; i < 3 && p->hyperspaceState == 2; i++) FlightObject_UpdatePlayerHyperspaceTransition(0);
    ASSERT_EQ(p->hyperspaceState, 4);
    EXPECT_EQ(mobiles[1].speed, 3600) << "the jump out speeds up to 3,600";
    // Six updates are 1416 ticks, enough to pass the 1298 at which the move is tried. The move
    // fails and the timer goes back to 1062, so exactly one more update of 236 reaches 1298 again.
    for (int i = 0; i < 6; i++) FlightObject_UpdatePlayerHyperspaceTransition(0);
    EXPECT_EQ(p->hyperspaceState, 4) << "a full region keeps the craft in hyperspace";
    // The unary plus hands the macro a promoted copy of the value instead of the field itself.
    EXPECT_EQ(+p->hyperspaceTimer, 1298 - 236) << "and the move is retried 236 ticks later";
    // Slot 40 becomes the sole free craft slot of region 1, which fixes where the craft must land.
    // The timer is one update short of 1298, so the single call below makes the move.
    table[40].objectType = 0;
    FlightObject_UpdatePlayerHyperspaceTransition(0);
    EXPECT_EQ(p->hyperspaceState, 3);
    EXPECT_EQ(p->craftSlot, 40);
    EXPECT_EQ(p->region, 1);
    EXPECT_EQ(table[1].objectType, 0) << "the old slot is freed";
    EXPECT_EQ(table[40].yaw, 0x8000);
    EXPECT_EQ(+p->hyperspaceCooldown, 0) << "the buoy prompt is held back only once the arrival ends";
    for (int i = 0; i < 3 && p->hyperspaceState == 3; i++) FlightObject_UpdatePlayerHyperspaceTransition(0);
    EXPECT_EQ(p->hyperspaceState, 0);
    EXPECT_EQ(+p->hyperspaceCooldown, 25);
}

// Runs player 0 from the jump out to the arrival's end, from region 0 into region 1.
static void jump_to_region_one(PlayerRecord *p)
{
    g_missionRegionCount = g_activeMissionRegionCount = 2;
    g_objectSlotsPerRegion = 32;
    g_activeRegionCraftObjectSlotEnd = 16;
    p->hyperspaceState = 2;
    p->hyperspaceKind = 1;
    g_elapsedTicks = 236;
    // Twenty updates are a bound and not an expected count. Callers check the player's state or
    // slot afterwards, which catches a jump that did not finish.
    for (int i = 0; i < 20 && (p->hyperspaceState != 0 || i == 0); i++)
        FlightObject_UpdatePlayerHyperspaceTransition(0);
}

TEST_F(FlightSteering, HyperspaceArrivalAtTheRegionsPointFromTheSource)
{
    // Heading 0x8000 and level: one unit step is (0, -0xFFFF, 0) within the table rounding, a quarter more ahead.
    const int32_t ahead = -0xFFFF * 5 / 4;
    const struct {
        int set_flag;  // the second set's point in region 1 from region 0
        int32_t x, y, z;
        int32_t want_x, want_y, want_z;
    } cases[] = {
        {1, 5000, 7000, -300, 5000, 7000 + ahead, -300},
        {0, 5000, 7000, -300, 0, ahead, 0},  // no point set: from the origin
    };
    for (const auto &k : cases) {
        open_world();
        craft_with_def(1, 10);
        PlayerRecord *p = fly(1);
        table[1].ownerPlayer = 0;
        // The table is cleared first, because a point or flag left by the previous row would
        // change where the craft comes out.
        memset(&g_missionRegionHyperPoints, 0, sizeof g_missionRegionHyperPoints);
        // The indices are the set, the destination region and the source region, here the second
        // set, region 1, coming from region 0.
        int32_t *pt = g_missionRegionHyperPoints.point[1][1][0];
        pt[0] = k.x, pt[1] = k.y, pt[2] = k.z;
        g_missionRegionHyperPoints.set[1][1][0] = (uint8_t)k.set_flag;
        // The first set is flagged while its point stays at zero. If arrivals used it, the first
        // row would come out relative to the origin instead of 5000, 7000, -300.
        g_missionRegionHyperPoints.set[0][1][0] = 1;  // the other set does not place arrivals
        jump_to_region_one(p);
        ASSERT_EQ(p->hyperspaceState, 0);
        const ObjectSlot &o = table[p->craftSlot];
        EXPECT_EQ(o.worldX, k.want_x) << "point set " << k.set_flag;
        // Only y has a tolerance: the offset runs along y, where table rounding shows, while x and
        // z must match the point exactly. For the first row y is 7000 - 81918 = -74918.
        EXPECT_NEAR(o.worldY, k.want_y, 8) << "point set " << k.set_flag;
        EXPECT_EQ(o.worldZ, k.want_z) << "point set " << k.set_flag;
        EXPECT_EQ(o.yaw, 0x8000);
        EXPECT_EQ(o.pitch, 0x4000);
    }
}

TEST_F(FlightSteering, HyperspaceMovesInWithTheDestinationCurrentAndTheSourceCurrentAfter)
{
    // The camera and the streaks of the move in see the destination region's ranges.
    static int32_t region_at_streaks, start_at_streaks;
    region_at_streaks = start_at_streaks = -1;
    g_flightTraceHook = [](const char *name) {
        // Each camera call overwrites the values, so what remains is the last call before the loop
        // ends, the one made during the move in.
        if (strcmp(name, "FlightView_UpdatePlayerCamera") == 0)
            region_at_streaks = regionIdx, start_at_streaks = g_activeRegionObjectSlotStart;
    };
    PlayerRecord *p = fly(1);
    table[1].ownerPlayer = 0;
    // A target in the source region, so that the checks below can see it cleared and remembered as
    // lost.
    p->target = 5;
    g_missionRegionCount = g_activeMissionRegionCount = 2;
    g_objectSlotsPerRegion = 32;
    Mission_SetActiveRegionObjectRanges(0);
    for (int s = 32; s < 35; s++) place(s, 10, 0, 0, 0, 0);  // the destination's first craft slots are taken
    p->hyperspaceState = 2;
    p->hyperspaceKind = 1;
    g_elapsedTicks = 236;
    // Stops on the very update that moves the craft, so the checks see the globals as that update
    // leaves them.
    for (int i = 0; i < 10 && p->hyperspaceState != 3; i++) FlightObject_UpdatePlayerHyperspaceTransition(0);
    g_flightTraceHook = nullptr;
    ASSERT_EQ(p->hyperspaceState, 3);
    EXPECT_EQ(p->craftSlot, 35) << "the first free craft slot of the destination";
    EXPECT_EQ(region_at_streaks, 1);
    EXPECT_EQ(start_at_streaks, 32);
    EXPECT_EQ(g_hyperspaceStarStreakCount, HYPERSPACE_RANDOM_STREAKS) << "the arrival's random streaks";
    // The move switches the active region for its own duration only. Had the destination stayed
    // current, the remaining work of the step would run over slots 32 and up.
    EXPECT_EQ(regionIdx, 0) << "the source region is current again";
    EXPECT_EQ(g_activeRegionObjectSlotStart, 0);
    EXPECT_EQ(g_activeRegionCraftObjectSlotEnd, 16);
    EXPECT_EQ(+p->target, -1);
    EXPECT_EQ(+p->lostTarget, 5) << "the target left behind is the one lost";

    // A destination outside the mission's regions: the craft waits in hyperspace, nothing moves.
    open_world();
    craft_with_def(1, 10);
    p = fly(1);
    table[1].ownerPlayer = 0;
    g_missionRegionCount = g_activeMissionRegionCount = 2;
    g_objectSlotsPerRegion = 32;
    Mission_SetActiveRegionObjectRanges(0);
    p->hyperspaceState = 4;
    // With two regions the valid destinations are 0 and 1. The value 4 would not do here, since it
    // takes the craft out of the mission.
    p->hyperspaceKind = 3;
    // The timer is already at the point where the move is due. With a lower value the craft would
    // stay in hyperspace merely by waiting, and the test would prove nothing.
    p->hyperspaceTimer = 1298;
    FlightObject_UpdatePlayerHyperspaceTransition(0);
    EXPECT_EQ(p->hyperspaceState, 4);
    EXPECT_EQ(p->craftSlot, 1);
    EXPECT_EQ(regionIdx, 0);
}

TEST_F(FlightSteering, HyperspaceArrivalHeadsForTheGroupsFirstWaypointInTheRegion)
{
    // The arrival offset of one and a quarter unit steps, 81918 in whole numbers. No arrival point
    // is set, so the craft comes out relative to the origin and its position alone shows which way
    // it was heading.
    const int32_t step = 0xFFFF * 5 / 4;
    const struct {
        int16_t wx, wy, wz, enabled;  // waypoint 0 of order 0 of region 1, in mission units
        int32_t want_x, want_y, want_z;
    } cases[] = {
        {100, 0, 0, 1, step, 0, 0},   // east of the point
        {0, -100, 0, 1, 0, step, 0},  // mission y runs against world y
        {0, 0, 100, 1, 0, 0, step},   // straight up
        {100, 0, 0, 0, 0, -step, 0},  // not enabled: the default heading
    };
    for (const auto &k : cases) {
        open_world();
        craft_with_def(1, 10);
        PlayerRecord *p = fly(1);
        table[1].ownerPlayer = 0;
        table[1].flightGroup = 3;
        memset(&g_missionRegionHyperPoints, 0, sizeof g_missionRegionHyperPoints);
        memset(&g_missionFlightGroups[3], 0, sizeof g_missionFlightGroups[3]);
        // The orders are indexed by region and then by order, so this is the first order in the
        // destination region, for the group the craft belongs to.
        MissionPoint &w = g_missionFlightGroups[3].orders[1][0].waypoints[0];
        w.x = k.wx, w.y = k.wy, w.z = k.wz, w.enabled = k.enabled;
        jump_to_region_one(p);
        ASSERT_EQ(p->hyperspaceState, 0);
        const ObjectSlot &o = table[p->craftSlot];
        // The tolerance of 64 absorbs the rounding of the angle tables on a distance of 81918.
        EXPECT_NEAR(o.worldX, k.want_x, 64) << k.wx << "," << k.wy << "," << k.wz << " enabled " << k.enabled;
        EXPECT_NEAR(o.worldY, k.want_y, 64) << k.wx << "," << k.wy << "," << k.wz << " enabled " << k.enabled;
        EXPECT_NEAR(o.worldZ, k.want_z, 64) << k.wx << "," << k.wy << "," << k.wz << " enabled " << k.enabled;
    }
}

// Two counters per region are followed over four jumps: paramCount48 is indexed by the region
// left, paramCount47 by the region entered.
TEST_F(FlightSteering, HyperspaceCountsEveryJumpOutAndTheFirstArrivalInARegion)
{
    PlayerRecord *p = fly(1);
    table[1].ownerPlayer = 0;
    table[1].flightGroup = 2;
    FlightGroupStats &st = g_missionFgStats[2];
    memset(&st, 0, sizeof st);
    st.paramCount48[0] = 255;  // a full count stays full
    auto jump = [&](uint8_t dest) {
        p->hyperspaceState = 2;
        p->hyperspaceKind = dest;
        g_elapsedTicks = 236;
        for (int i = 0; i < 20 && (p->hyperspaceState != 0 || i == 0); i++)
            FlightObject_UpdatePlayerHyperspaceTransition(0);
        // A failed assertion inside the lambda returns from the lambda alone, so the checks that
        // follow the call still run.
        ASSERT_EQ(p->region, dest);
    };
    g_missionRegionCount = g_activeMissionRegionCount = 2;
    g_objectSlotsPerRegion = 32;
    Mission_SetActiveRegionObjectRanges(0);
    jump(1);
    EXPECT_EQ(+st.paramCount48[0], 255);
    EXPECT_EQ(+st.paramCount47[1], 1);
    jump(0);
    EXPECT_EQ(+st.paramCount48[1], 1);
    jump(1);
    EXPECT_EQ(+st.paramCount47[1], 1) << "only the first visit to a region counts as the group's arrival";
    EXPECT_EQ(+st.paramCount48[0], 255);
    jump(0);
    EXPECT_EQ(+st.paramCount48[1], 2) << "every jump out counts";
}

TEST_F(FlightSteering, HyperspaceArrivalHandsARemoteComputerFlownCraftBackToItsOrders)
{
    // The flying player is number 0, so a local player of 1 makes it remote. The order plan 7
    // replaces plan 0 only if the player is remote and also under AI control; the other two rows
    // each miss one condition.
    const struct {
        int32_t local;
        uint8_t ai_control;
        int takes_over;
    } cases[] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    for (const auto &k : cases) {
        open_world();
        c = craft_with_def(1, 10);
        PlayerRecord *p = fly(1);
        table[1].ownerPlayer = 0;
        g_localPlayer = k.local;
        p->aiControl = k.ai_control;
        c->ai.planId = 0;
        c->ai.orderPlanId = 7;
        jump_to_region_one(p);
        ASSERT_EQ(p->hyperspaceState, 0);
        // Read through the player's new slot, because the move frees the old one.
        const CraftRecord *now = table[p->craftSlot].mobileObject->craft;
        EXPECT_EQ(now->ai.planId, k.takes_over ? 7 : 0)
            << "local " << k.local << " ai " << (int)k.ai_control << ": the group's order plan";
    }
}

TEST_F(FlightSteering, HyperspaceTakesTheCarriedObjectAlong)
{
    const struct {
        int room;  // region 1 has a second free slot
    } cases[] = {{1}, {0}};
    for (const auto &k : cases) {
        open_world();
        c = craft_with_def(1, 10);
        PlayerRecord *p = fly(1);
        table[1].ownerPlayer = 0;
        place(2, 77, 0, 500, 600, 700);
        give_mobile(2);
        c->carriedObject = 2;
        // All craft slots of region 1 are filled, then slot 40 is opened for the carrier and, in
        // the first row, slot 41 for its object. In the second row the carrier takes the last free
        // slot.
        for (int s = 32; s < 48; s++) place(s, 10, 0, 0, 0, 0);
        table[40].objectType = 0;
        if (k.room) table[41].objectType = 0;
        jump_to_region_one(p);
        ASSERT_EQ(p->craftSlot, 40);
        const CraftRecord *now = table[40].mobileObject->craft;
        if (k.room) {
            EXPECT_EQ(now->carriedObject, 41) << "the carrier's link follows the object";
            EXPECT_EQ(table[41].objectType, 77);
            EXPECT_EQ(table[41].region, 1);
            EXPECT_EQ(table[41].worldY, table[40].worldY) << "it comes out with its carrier";
            EXPECT_EQ(table[2].objectType, 0) << "its old slot is freed";
        } else {
            // The link must be cleared when the object stays behind, otherwise the carrier would
            // still refer to slot 2 in the region it has left.
            EXPECT_EQ(now->carriedObject, OBJECT_SLOT_NONE) << "no room: the object is let go";
            EXPECT_EQ(table[2].objectType, 77) << "and stays where it was";
        }
    }
}

TEST_F(FlightSteering, HyperspaceOutOfTheMissionBooksTheCraftGoneAndEndsOrRebindsThePlayer)
{
    static std::vector<std::string> seen;
    const struct {
        uint8_t mission_kind;
        int32_t rebound;  // the craft the player flies on in, 0 none
    } cases[] = {{0, 0}, {4, 2}};
    for (const auto &k : cases) {
        open_mission_world(3);
        seen.clear();
        g_flightTraceHook = [](const char *name) { seen.push_back(name); };
        c = craft_with_def(1, 10);
        c->laserRate = 3;
        mission_group(0, 1, 0)->boundPlayer = 0;
        // This craft is present for both mission kinds, so the player's flight ends in the first
        // row because of the kind and not for lack of another craft.
        group_craft(2, 0);  // another craft of the player's group
        g_missionHeader.missionKind = k.mission_kind;
        PlayerRecord *p = fly(1);
        table[1].ownerPlayer = 0;
        table[1].flightGroup = 0;
        // Clears earlier messages, so the 383 checked below can come only from this jump.
        msg_resetEmittedMessages();
        p->hyperspaceState = 2;
        // Destination 4 leaves the mission. The state then goes from 2 straight to 0, without the
        // wait in state 4 or an arrival in state 3.
        p->hyperspaceKind = 4;
        g_elapsedTicks = 236;
        for (int i = 0; i < 4 && p->hyperspaceState == 2; i++) FlightObject_UpdatePlayerHyperspaceTransition(0);
        EXPECT_EQ(p->hyperspaceState, 0) << "kind " << (int)k.mission_kind;
        EXPECT_EQ(g_missionFgStats[0].outcomeCount[17], 1) << "the group books the craft as gone by hyperspace";
        EXPECT_EQ(table[1].objectType, 0) << "the craft's slot is freed";
        EXPECT_EQ(+p->savedLaserRate, 3) << "the settings are kept before the slot is freed";
        if (k.rebound) {
            EXPECT_EQ(p->craftSlot, k.rebound) << "a multi-craft mission flies on in another craft";
            EXPECT_EQ(p->participation, 1);
            EXPECT_EQ(g_hudEmittedMessages.message, 383);
        } else {
            EXPECT_EQ(p->participation, 2) << "other kinds end the player's flight";
        }
    }
    g_flightTraceHook = nullptr;
}

TEST_F(FlightSteering, HyperspaceOutOfTheMissionScoresTheCombatRatingAndDropsTheAiLink)
{
    static std::vector<std::string> seen;
    // mission kind, wave mode, the group's wave count, local player, score gained
    const struct {
        // The first row is the one that scores, and the next four each change one condition that
        // takes the score away. The last row shows that 98 waves is an ordinary count while 99 is
        // not.
        uint8_t kind, wave_mode, waves;
        int32_t local;
        int32_t gained;
    } cases[] = {
        {0, 1, 0, 0, 37},                     // an ordinary jump home scores the rating
        {2, 1, 0, 0, 0},                      // mission kind 2 does not
        {0, 0, 0, 0, 0},                      // nor a wave mode other than 1
        {0, 2, 0, 0, 0},   {0, 1, 99, 0, 0},  // nor a group of endless waves
        {0, 1, 98, 1, 37},                    // any other count scores, for a remote player too
    };
    for (const auto &k : cases) {
        open_mission_world(3, 2);
        seen.clear();
        g_flightTraceHook = [](const char *name) { seen.push_back(name); };
        c = craft_with_def(1, 10);
        g_modelDefs[c->modelDefIndex].combatRating = 37;
        mission_group(0, 1, 0)->waveCount = k.waves;
        g_missionHeader.missionKind = k.kind;
        g_playerFlightGroupWaveMode = k.wave_mode;
        PlayerRecord *p = fly(1);
        g_localPlayer = k.local;
        table[1].ownerPlayer = 0;
        table[1].flightGroup = 0;
        // The craft's effective AI runs through a controlling object, which goes with it.
        place(3, 55, 4, 0, 0, 0);
        c->controllingObject = &table[3];
        // A score other than zero shows that the rating of 37 is added to it and does not replace
        // it.
        p->score = 1000;
        p->hyperspaceState = 2;
        p->hyperspaceKind = 4;
        g_elapsedTicks = 236;
        for (int i = 0; i < 4 && p->hyperspaceState == 2; i++) FlightObject_UpdatePlayerHyperspaceTransition(0);
        ASSERT_EQ(p->hyperspaceState, 0);
        EXPECT_EQ(p->score, 1000 + k.gained)
            << "kind " << +k.kind << " wave mode " << +k.wave_mode << " waves " << +k.waves;
        EXPECT_EQ(table[3].objectType, 0) << "the controlling object is cleared";
        auto count = [](const char *name) {
            int n = 0;
            // The comparison is done first and adds 1 for each match. It compares the text of the
            // names and not the pointers.
            for (const std::string &s : seen) n += s == name;
            return n;
        };
        EXPECT_GE(count("fsfx_UpdateBeamSystemLoop"), 1) << "the beam loop stops";
        EXPECT_EQ(count("fsfx_UpdateIncomingMissileWarning"), k.local == 0 ? 1 : 0)
            << "the warning stops for the local player's own departure only";
    }
    // These globals outlive the test, and the last row leaves the local player at 1, so they are
    // set back for the tests that follow.
    g_playerFlightGroupWaveMode = 1;
    g_localPlayer = 0;
    g_flightTraceHook = nullptr;
}

TEST_F(FlightSteering, ARemotePlayerJumpingOutOfTheMissionIsAnnouncedToTheLocalOne)
{
    c = craft_with_def(1, 10);
    mission_group(0, 1, 0)->boundPlayer = 1;
    fly(3)->participation = 1;  // the local player flies on
    PlayerRecord *remote = &g_players[1];
    // The remote player's record is filled in by hand. The signature is copied from the slot so
    // that the record and the craft agree.
    remote->craftSlot = 1, remote->craftSignature = table[1].signature, remote->participation = 1;
    table[1].ownerPlayer = 1;
    table[1].flightGroup = 0;
    remote->hyperspaceState = 2;
    remote->hyperspaceKind = 4;
    // Starts the log from zero, so entries 0 and 1 are the messages of this jump in the order they
    // were issued.
    g_hudMessageLogCount = 0;
    g_elapsedTicks = 236;
    for (int i = 0; i < 4 && remote->hyperspaceState == 2; i++) FlightObject_UpdatePlayerHyperspaceTransition(1);
    EXPECT_EQ(remote->participation, 2);
    ASSERT_EQ(g_hudMessageLogCount, 2);
    EXPECT_EQ(g_hudMessageLog[0].message, 475) << "who left";
    EXPECT_EQ(g_hudMessageLog[1].message, 477) << "and that one other still flies";
}

TEST_F(FlightSteering, HyperspaceEffectsOncePerPhaseForTheLocalPlayerOnly)
{
    static std::vector<std::string> seen;
    g_flightTraceHook = [](const char *name) { seen.push_back(name); };
    auto count = [](const char *name) {
        int n = 0;
        for (const std::string &s : seen) n += s == name;
        return n;
    };
    const struct {
        // Effects need both conditions: the flyer, player 0, must be the local player, and side
        // effects must not be suppressed. The jump itself must still complete in each row.
        int32_t local, suppressed;
        int effects;
    } cases[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    // Force feedback through the emulated device to a provider that keeps the rumble lengths.
    static std::vector<uint32_t> rumble_ms;
    const KelvoCompatRumbleProvider provider = {[](void *) { return 1; }, [](void *) { return 7u; },
                                                [](uint16_t, uint16_t, uint32_t ms, void *) {
                                                    rumble_ms.push_back(ms);
                                                    return 1;
                                                },
                                                nullptr};
    KelvoCompat_SetRumbleProvider(&provider);
    // The settings are in place before the initialisation below, which has to succeed for the
    // rumble counts to mean anything.
    g_gameConfig.ff_enabled = 1, g_gameConfig.ff_strength = 8;
    ASSERT_EQ(ForceFeedback_Init(), 1);
    auto rumbles = [](uint32_t ms) {
        int n = 0;
        for (uint32_t r : rumble_ms) n += r == ms;
        return n;
    };
    for (const auto &k : cases) {
        rumble_ms.clear();
        open_world();
        g_flightTraceHook = [](const char *name) { seen.push_back(name); };
        // Emptied after the world is rebuilt, so calls made by the previous row or by the
        // rebuilding are not counted.
        seen.clear();
        craft_with_def(1, 10);
        g_missionRegionCount = g_activeMissionRegionCount = 2;
        g_objectSlotsPerRegion = 32;
        g_activeRegionCraftObjectSlotEnd = 16;
        PlayerRecord *p = fly(1);
        g_localPlayer = k.local;  // the flyer is player 0
        // The latch remembers the phase whose opening effects have already been given. A value
        // left by the previous row could hide an effect in this one.
        g_hyperspaceFxPhaseLatch = 0;
        g_flightSimSideEffectsSuppressed = k.suppressed;
        p->hyperspaceState = 2;
        p->hyperspaceKind = 1;
        // Half of the step used in the other jumps, so that the light passes through partial
        // blends. The number of blends expected below depends on this length.
        g_elapsedTicks = 118;
        for (int i = 0; i < 40 && (p->hyperspaceState != 0 || i == 0); i++)
            FlightObject_UpdatePlayerHyperspaceTransition(0);
        ASSERT_EQ(p->hyperspaceState, 0) << "the jump ends";
        EXPECT_EQ(p->region, 1);
        EXPECT_EQ(count("Music_TriggerSequence"), k.effects) << "local " << k.local << " suppressed " << k.suppressed;
        EXPECT_EQ(count("Sound_StopOldestInstance"), k.effects) << "entering hyperspace stops the oldest jump sound";
        EXPECT_EQ(count("FlightView_UpdatePlayerCamera"), k.effects);
        EXPECT_EQ(g_hyperspaceStarStreakCount, k.effects ? HYPERSPACE_RANDOM_STREAKS : 0) << "the arrival's streaks";
        // Jump out: start, four partial blends, full; arrival: from dark, two partial, full at the end.
        EXPECT_EQ(count("FlightLight_BlendDirectionalLightTargets"), k.effects ? 1 + 4 + 1 + 1 + 2 + 1 : 0);
        EXPECT_EQ(count("fsfx_PlaySound"), k.effects ? 3 : 0) << "115 out, 116 at speed, 117 on arrival (no wings)";
        EXPECT_EQ(g_localPlayerLightPulses[5].on, 0) << "the arrival pulse is off again at the end";
        EXPECT_EQ(rumbles(4997), k.effects) << "the outbound jump's long rumble";
        EXPECT_EQ(rumbles(1000), k.effects) << "the inbound one";
    }
    // The device is shut down while its provider is still registered. The provider is a local
    // variable, so it is unregistered before the function returns.
    ForceFeedback_ShutdownDevice();
    KelvoCompat_SetRumbleProvider(nullptr);
    g_flightSimSideEffectsSuppressed = 0;
    g_flightTraceHook = nullptr;
}

TEST_F(FlightSteering, ArrivalMovesTheWingsOfTypesOneAndFourBack)
{
    // The move's only sound is 120: the phase's first-update sound is behind it.
    static int sounds;
    // object type, wing state before the jump, predicted step, wing state after, sound 120 and message 134
    const struct {
        uint16_t type;
        uint8_t wings_before;
        int32_t suppressed;
        uint8_t wings_after;
        int heard;
    } cases[] = {
        {1, 3, 0, 1, 1},   // closed by the jump: moving open again
        {4, 1, 0, 3, 1},   // moving open: moving to the second position
        {1, 3, 1, 1, 0},   // a predicted step moves them too, silently
        {10, 3, 0, 3, 0},  // other types have no wings
    };
    for (const auto &k : cases) {
        open_world();
        sounds = 0;
        g_flightTraceHook = [](const char *name) { sounds += strcmp(name, "fsfx_PlaySound") == 0; };
        CraftRecord *c = craft_with_def(1, k.type);
        c->wingState = k.wings_before;
        g_missionRegionCount = g_activeMissionRegionCount = 2;
        g_objectSlotsPerRegion = 32;
        g_activeRegionCraftObjectSlotEnd = 16;
        PlayerRecord *p = fly(1);
        msg_resetEmittedMessages();
        g_flightSimSideEffectsSuppressed = k.suppressed;
        p->hyperspaceState = 4;
        p->hyperspaceKind = 1;
        // State and latch both say 4, so the craft starts in hyperspace with that phase's opening
        // effects done. A step of 1298 ticks then makes the move in a single call, and the jump
        // out cannot touch the wings or add sounds.
        g_hyperspaceFxPhaseLatch = 4;
        g_elapsedTicks = 1298;
        FlightObject_UpdatePlayerHyperspaceTransition(0);
        ASSERT_EQ(p->hyperspaceState, 3) << k.type;
        const CraftRecord *moved = Object_LiveCraft(p->craftSlot);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(+moved->wingState, k.wings_after) << "type " << k.type << " wings " << +k.wings_before;
        EXPECT_EQ(sounds, k.heard) << "type " << k.type;
        // The message comparison gives 0 or 1, which is matched against the same flag as the
        // sound: both are given or neither is.
        EXPECT_EQ(g_hudEmittedMessages.message == 134, k.heard) << "type " << k.type;
    }
    g_flightTraceHook = nullptr;
    g_flightSimSideEffectsSuppressed = 0;
}

}  // namespace
