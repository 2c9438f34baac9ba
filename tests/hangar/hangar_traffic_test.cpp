// The hangar's traffic on the two-region hangar world: the shuttle's cycle, the roof crane, the
// walking robots on their route graphs and the robot turning on its spot, at the classic and at a
// high rate.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/fsfx.h"
#include "flight/flight.h"
#include "flight/flight_object.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/random.h"
#include "mission/mission.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

class HangarTraffic : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        open_hangar_world(4);
        g_flightExitRequest = 0;
        QorModernFlightTiming_Reset();
        Math_SeedRandom(1234);
        Hangar_SetupReadyScene();
        ASSERT_EQ(g_hangarBackdropObjectType, 308);
        ASSERT_EQ(g_hangarSceneObjectCount, 2);
        g_gameTime = 0;
        g_modernHangarLegacyCadenceDue = 1;
    }
    void TearDown() override
    {
        memset(&g_objectTypeMeshCache[50], 0, sizeof g_objectTypeMeshCache[50]);
        QorModernFlightTiming_Reset();
        close_hangar_world();
        World::TearDown();
    }
    ObjectSlot *model() { return &table[g_launchRefObjIdx]; }
    ObjectSlot *shuttle() { return &table[g_hangarShuttleState.slot]; }
    ObjectSlot *crane() { return &table[g_hangarRoofCraneState.slot]; }
    ObjectSlot *robot(int i) { return &table[g_hangarSceneObjects[i].slot]; }
    HangarSceneObject &record(int i) { return g_hangarSceneObjects[i]; }
    uint8_t *mesh(ObjectSlot *o, int n) { return FlightObject_MeshAnimationByte(o->mobileObject->craft, n); }
    int played(int32_t sound)
    {
        for (int32_t k = 0; k < sounds_played_count; k++)
            if (sounds_played[k] == sound) return 1;
        return 0;
    }
    // A primary seed whose next two draws have bit 15 set (1) or clear (0) as asked.
    static uint32_t seed_with_bits(int first, int second)
    {
        for (uint32_t seed = 1;; seed++) {
            Math_SeedRandom(seed);
            const int a = (GameRand() & 0x8000) != 0, b = (GameRand() & 0x8000) != 0;
            if (a == first && b == second) return seed;
        }
    }
};

// The shuttle lifts 2 a motion unit from the floor + 138 it landed at, and turns once past 353.
TEST_F(HangarTraffic, ALandedShuttleLiftsPastTheFloorPlus353In108Calls)
{
    g_hangarShuttleState.state = 1;
    shuttle()->worldZ = g_launchBaseZ + 138;
    int32_t calls = 0;
    while (g_hangarShuttleState.state == 1 && calls < 1000) Hangar_UpdateShuttleTrafficCycle(1), calls++;
    EXPECT_EQ(calls, 108);
    EXPECT_EQ(+g_hangarShuttleState.state, 2);
}

// Parked until its wait is over, unless the player came in by it; then a whole cycle: lift off,
// turn, roll out, leave, stay away, come back, approach, turn on the pad and land, state by state.
TEST_F(HangarTraffic, TheShuttleFliesItsCycleAndStaysParkedWhileItIsThePlayersCraft)
{
    g_hangarShuttleState.waitUntil = 0;
    g_players[0].craftSlot = g_hangarShuttleState.slot;
    for (int k = 0; k < 50; k++) Hangar_UpdateShuttleTrafficCycle(2);
    EXPECT_EQ(+g_hangarShuttleState.state, 0) << "the player's shuttle stays parked";
    g_players[0].craftSlot = 3;
    // The mesh types the cycle opens and closes: the gear (26, 27) and the wings (20).
    ObjectTypeMeshCache *types = &g_objectTypeMeshCache[50];
    memset(types, 0, sizeof *types);
    types->mesh_count = 4;
    types->mesh_types[0] = 26, types->mesh_types[1] = 27, types->mesh_types[2] = 20, types->mesh_types[3] = 1;
    memset(shuttle()->mobileObject->craft->meshRotation, 50, 4);
    std::vector<int32_t> states{0};
    std::vector<int32_t> sounds;
    int wings_closed = 0, gear_closed = 0;
    for (int k = 0; k < 20000 && states.size() < 11; k++) {
        g_gameTime += 8;
        sounds_played_count = 0;
        Hangar_UpdateShuttleTrafficCycle(2);
        sounds.insert(sounds.end(), sounds_played, sounds_played + sounds_played_count);
        if (states.back() != g_hangarShuttleState.state) states.push_back(g_hangarShuttleState.state);
        gear_closed |= *mesh(shuttle(), 0) == 0 && *mesh(shuttle(), 1) == 0;
        wings_closed |= *mesh(shuttle(), 2) == 0;
    }
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_TRUE(gear_closed && wings_closed);
    EXPECT_EQ(*mesh(shuttle(), 0), 96) << "the gear opened again up to 96 on the pad";
    EXPECT_EQ(*mesh(shuttle(), 3), 50) << "other meshes stay";
    EXPECT_EQ(shuttle()->worldX, model()->worldX + 1127);
    EXPECT_EQ(shuttle()->worldY, model()->worldY + 959);
    EXPECT_LE(shuttle()->worldZ, g_launchBaseZ + 138);
    EXPECT_GT(shuttle()->worldZ, g_launchBaseZ + 130);
    const uint32_t wait = g_hangarShuttleState.waitUntil, now = (uint32_t)g_gameTime * 4;
    EXPECT_GE(wait, now + 25000);
    EXPECT_LT(wait, now + 45000);
    for (int32_t sound : {132, 149, 2641, 146, 147, 2642, 148, 131})
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), sound), sounds.end()) << sound;
}

// Bringing the player from model Y + 9,000, the shuttle starts at 40 and slows with the distance
// to the pad; on the pad it turns; landing in phase 9 ends the flight when the player's group is
// done, else gives the cockpit view back.
TEST_F(HangarTraffic, TheArrivalSlowsToThePadAndItsLandingEndsTheFlightOrShowsTheCockpit)
{
    for (int done : {0, 1}) {
        SetUp();
        g_missionFlightGroups[0].status = (uint8_t)done;
        g_launchSeqPhase = 9;
        Hangar_SetCameraShot(3);
        g_hangarShuttleState.state = 10;
        shuttle()->worldY = model()->worldY + 9000;
        Hangar_UpdateShuttleTrafficCycle(1);
        const float speed = g_hangarShuttleState.speed;
        EXPECT_NEAR(speed, 40.2f, 0.01f);
        EXPECT_EQ(shuttle()->worldY, model()->worldY + 9000 - 40);
        for (int k = 0; k < 5000 && g_hangarShuttleState.state != 0; k++) Hangar_UpdateShuttleTrafficCycle(2);
        EXPECT_EQ(+g_hangarShuttleState.state, 0);
        EXPECT_EQ(g_flightExitRequest, done);
        EXPECT_EQ(g_hangarCameraShot, done ? 3 : 0);
        TearDown();
    }
}

// The crane draws its step (930 or 370) and direction; a target more than 1,400 from the model
// takes the opposite step; it speeds up to 4 far out, slows to 2 within 300, stops within 100.
TEST_F(HangarTraffic, TheCraneTurnsBackAtTheEndsOfItsRailAndSlowsBeforeItsTarget)
{
    struct Case {
        int big, negative;
        int32_t start;  // from the model's X
        int32_t target;
    } cases[] = {
        {1, 0, 1300, 1300 - 930}, {1, 1, 1300, 1300 - 930}, {1, 1, -1300, -1300 + 930},
        {0, 0, 0, 370},           {0, 1, 0, -370},          {1, 0, 0, 930},
    };
    for (const Case &c : cases) {
        SetUp();
        const uint32_t seed = seed_with_bits(c.big, c.negative);
        crane()->worldX = model()->worldX + c.start;
        g_hangarRoofCraneState.waitUntil = 0;
        Math_SeedRandom(seed);
        sounds_played_count = 0;
        Hangar_UpdateRoofCraneMotion(1);
        EXPECT_EQ(+g_hangarRoofCraneState.state, 1);
        EXPECT_EQ(+g_hangarRoofCraneState.targetX, model()->worldX + c.target) << c.start << " " << c.big;
        EXPECT_TRUE(played(c.big ? 140 : 141));
        float top = 0, slowest = 1000.0f;
        int32_t calls = 0;
        while (g_hangarRoofCraneState.state == 1 && calls++ < 5000) {
            Hangar_UpdateRoofCraneMotion(1);
            const float speed = g_hangarRoofCraneState.speed;
            if (speed > top) top = speed;
            const int32_t left = crane()->worldX - g_hangarRoofCraneState.targetX;
            if (g_hangarRoofCraneState.state == 1 && left <= 300 && left >= -300) {
                EXPECT_LE(speed, slowest) << "within 300 it slows";
                EXPECT_GE(speed, 2.0f) << "to 2 at the least";
                slowest = speed;
            }
        }
        EXPECT_EQ(+g_hangarRoofCraneState.state, 0);
        const int32_t off = crane()->worldX - (model()->worldX + c.target);
        EXPECT_LE(off < 0 ? -off : off, 100);
        if (c.big) {
            EXPECT_GE(top, 4.0f);
        }
        TearDown();
    }
}

// From a stop the robot always goes back where the stop leads; at a junction it never turns back
// to the node it came from.
TEST_F(HangarTraffic, RobotsChooseTheirNextNodeByTheRouteGraph)
{
    for (uint32_t seed = 1; seed <= 200; seed++) {
        for (int from_stop : {1, 0}) {
            HangarSceneObject &r = record(0);
            r.state = 0, r.waitUntil = 0;
            r.node = from_stop ? 1 : 0;
            r.prevNode = from_stop ? 0 : 4;
            Math_SeedRandom(seed);
            Hangar_UpdateHangarRobotTraffic(1);
            const int32_t node = record(0).node, state = record(0).state;
            EXPECT_EQ(state, 1);
            if (from_stop) {
                EXPECT_EQ(node, 0) << seed;
            } else {
                EXPECT_TRUE(node == 1 || node == 2 || node == 3 || node == 8) << seed << " " << node;
            }
            const HangarRouteNode &n = g_hangarRobotRouteNodes[node];
            const int32_t tx = record(0).targetX, ty = record(0).targetY;
            EXPECT_EQ(tx, model()->worldX + n.x);
            EXPECT_EQ(ty, model()->worldY + n.y);
        }
    }
}

// The walking turn: a small difference snaps, a larger one falls by up to 200 a motion unit, and
// an aim above the heading turns down the long way round, 200 x m a call.
TEST_F(HangarTraffic, AWalkingRobotAlwaysTurnsTowardLowerHeadings)
{
    struct Case {
        int32_t aim_offset;  // the aim minus the heading
        int32_t m;
        int32_t turned;  // the heading's change
    } cases[] = {{1000, 3, -600}, {1000, 1, -200}, {-2000, 1, -100}, {-8000, 2, -400}, {-60, 1, -60}, {90, 2, 90}};
    for (const Case &c : cases) {
        for (int i : {0, 1}) {
            SetUp();
            ObjectSlot *o = robot(i);
            o->yaw = 0x3000;
            const double a = (double)(0x3000 + c.aim_offset) * 2 * M_PI / 65536;
            HangarSceneObject &r = record(i);
            r.state = 2;  // escaping: the type-311 robot keeps going while it turns
            r.targetX = o->worldX + (int32_t)(5000 * sin(a)), r.targetY = o->worldY + (int32_t)(5000 * cos(a));
            Hangar_UpdateHangarRobotTraffic(c.m);
            const int32_t turned = (int16_t)(uint16_t)(o->yaw - 0x3000);
            EXPECT_NEAR(turned, c.turned, 2) << "robot " << i << " aim " << c.aim_offset << " m " << c.m;
            TearDown();
        }
    }
}

// Near the player's craft during the launch the robots step aside: robot 0 silently to its corner,
// robot 1 to the other, calling out; robot 1 is pushed off robot 0 when they meet.
TEST_F(HangarTraffic, RobotsStepAsideFromTheLaunchingCraftAndFromEachOther)
{
    const ObjectSlot *craft = &table[g_hangarPlayerObjIdx];
    for (int i : {0, 1}) {
        robot(i)->worldX = craft->worldX + 50 + 200 * i, robot(i)->worldY = craft->worldY + 30;
        record(i).waitUntil = 0x7FFFFFFF;
    }
    g_launchSeqPhase = 0;
    Hangar_UpdateHangarRobotTraffic(1);
    EXPECT_EQ(+record(0).state, 0) << "not while the craft stands";
    g_launchSeqPhase = 1;
    sounds_played_count = 0;
    Hangar_UpdateHangarRobotTraffic(1);
    EXPECT_EQ(+record(0).state, 2);
    EXPECT_EQ(+record(1).state, 2);
    EXPECT_EQ(+record(0).targetX, model()->worldX - 840);
    EXPECT_EQ(+record(0).targetY, model()->worldY + 1210);
    EXPECT_EQ(+record(1).targetX, model()->worldX - 1440);
    EXPECT_EQ(+record(1).targetY, model()->worldY + 960);
    EXPECT_EQ(+record(0).refObject, g_hangarRobotTargetObjIdx);
    EXPECT_EQ(+record(1).refObject, g_hangarRobotRouteTargetObjIdx);
    // The markers are the scene's props 313 and 314, the turning robot its 309.
    ASSERT_NE(g_hangarRobotTargetObjIdx, OBJECT_SLOT_NONE);
    ASSERT_NE(g_hangarRobotRouteTargetObjIdx, OBJECT_SLOT_NONE);
    ASSERT_NE(g_hangarAnimatedRobotObjIdx, OBJECT_SLOT_NONE);
    EXPECT_EQ(table[g_hangarRobotTargetObjIdx].objectType, 313);
    EXPECT_EQ(table[g_hangarRobotRouteTargetObjIdx].objectType, 314);
    EXPECT_EQ(table[g_hangarAnimatedRobotObjIdx].objectType, 309);
    EXPECT_TRUE(played(123));
    EXPECT_FALSE(played(124)) << "robot 1 stood 250 from the craft";
    // Pushed apart: robot 1 beside robot 0, both waiting.
    SetUp();
    for (int i : {0, 1}) record(i).waitUntil = 0x7FFFFFFF;
    robot(1)->worldX = robot(0)->worldX + 100, robot(1)->worldY = robot(0)->worldY;
    const int32_t before = robot(1)->worldX;
    Hangar_UpdateHangarRobotTraffic(4);
    EXPECT_EQ(robot(1)->worldX, before + (int32_t)(300 * 4 * 0.02)) << "pushed along the line from robot 0";
}

// Robot 0's arm swings through -32..33 with rests at 2 and -7; robot 1's head turns and its legs
// step; the turning robot's byte turns two a call while its bit 0 is set.
TEST_F(HangarTraffic, TheRobotsMeshesSwingStepAndTurn)
{
    for (int i : {0, 1}) record(i).waitUntil = 0x7FFFFFFF;
    int low = 0, high = 0;
    uint8_t *arm = mesh(robot(0), 3);
    *arm = 4;
    uint8_t *legs = mesh(robot(1), 2);
    const uint8_t legs_before = *legs;
    for (int k = 0; k < 4000; k++) {
        Hangar_UpdateHangarRobotTraffic(1);
        const int v = (int8_t)*arm;
        low = v < low ? v : low, high = v > high ? v : high;
        ASSERT_TRUE(v >= -32 && v <= 33) << v;
    }
    EXPECT_EQ(high, 33);
    EXPECT_EQ(low, -32);
    EXPECT_EQ((uint8_t)(*legs - legs_before), (uint8_t)4000) << "one a call while waiting";
    ObjectSlot *turner = &table[g_hangarAnimatedRobotObjIdx];
    uint8_t *b = mesh(turner, 0);
    int turned = 0;
    for (int k = 0; k < 400; k++) {
        const uint8_t v = *b;
        Hangar_UpdateHangarRobotTraffic(1);
        if (v & 1) turned += *b != v;
    }
    EXPECT_GT(turned, 0);
}

// The same game time at the classic rate (8 ticks a frame) and at a high rate (4): the robots'
// arms swing, their legs step and the turning robot turns alike frame for frame while they wait,
// and walking they leave for the same nodes. (A walk itself runs shorter at the high rate, each
// call truncating speed x m, so the two rates meet their next nodes at different times; a head
// that changes its direction takes the old one for the first half of that classic frame.)
TEST_F(HangarTraffic, HighRateAndClassicRateRobotsAgree)
{
    struct Frame {
        int32_t node[2], prev[2], arm, head, legs, turner_sign, turning;
        bool operator==(const Frame &) const = default;
    };
    auto run = [&](int high, int walk, int32_t ticks) {
        SetUp();
        QorModernFlightTiming_Configure(high ? 4 : 8);
        QorModernFlightTiming_BeginSession(1);
        Math_SeedRandom(99);
        *mesh(robot(0), 3) = 4;
        for (int i : {0, 1}) record(i).waitUntil = walk ? 0 : 0x7FFFFFFF;
        std::vector<Frame> frames;
        int32_t cadence = 0;
        for (int32_t t = 0; t < ticks; t += high ? 4 : 8) {
            g_gameTime = (uint32_t)t;
            if (high) {
                cadence += 1;
                g_modernHangarLegacyCadenceDue = cadence >= 2;
                if (cadence >= 2) cadence -= 2;
            } else {
                g_modernHangarLegacyCadenceDue = 1;
            }
            const uint32_t seed = GameRand_GetPrimarySeed();
            Hangar_UpdateHangarRobotTraffic(high ? 1 : 2);
            if (high && !g_modernHangarLegacyCadenceDue) {
                // Random choices wait for the classic cadence.
                EXPECT_EQ(GameRand_GetPrimarySeed(), seed) << "a draw off the cadence at tick " << t;
                continue;
            }
            Frame f;
            for (int i : {0, 1}) f.node[i] = record(i).node, f.prev[i] = record(i).prevNode;
            f.arm = *mesh(robot(0), 3), f.head = *mesh(robot(1), 1), f.legs = *mesh(robot(1), 2);
            f.turner_sign = (int8_t)*mesh(&table[g_hangarAnimatedRobotObjIdx], 0) < 0;
            f.turning = g_modernHangarCraneRotationActive;
            frames.push_back(f);
        }
        TearDown();
        return frames;
    };
    const std::vector<Frame> classic = run(0, 0, 236 * 120), fast = run(1, 0, 236 * 120);
    ASSERT_EQ(classic.size(), fast.size());
    int swung = 0;
    for (size_t k = 0; k < classic.size(); k++) {
        ASSERT_EQ(classic[k].arm, fast[k].arm) << "frame " << k;
        ASSERT_EQ(classic[k].legs, fast[k].legs) << "frame " << k;
        ASSERT_EQ(classic[k].turning, fast[k].turning) << "frame " << k;
        ASSERT_EQ(classic[k].turner_sign, fast[k].turner_sign) << "frame " << k;
        swung |= classic[k].arm != 4;
    }
    EXPECT_TRUE(swung);
    // An arm that stands one off the classic beat comes to its hold between cadence steps: it holds
    // only where the classic frame would look, so it draws nothing there.
    SetUp();
    QorModernFlightTiming_Configure(4);
    QorModernFlightTiming_BeginSession(1);
    for (int i : {0, 1}) record(i).waitUntil = 0x7FFFFFFF;
    *mesh(robot(0), 3) = 3;
    g_modernHangarPrimaryRobotRotation = 0;
    g_modernHangarLegacyCadenceDue = 0;
    const uint32_t seed = GameRand_GetPrimarySeed();
    Hangar_UpdateHangarRobotTraffic(1);
    EXPECT_EQ(*mesh(robot(0), 3), 4);
    EXPECT_EQ(GameRand_GetPrimarySeed(), seed);
    TearDown();
    // Walking: the first nodes chosen, over the time the first walks take.
    const std::vector<Frame> walked = run(0, 1, 236 * 8), walked_fast = run(1, 1, 236 * 8);
    for (int i : {0, 1}) {
        EXPECT_EQ(walked.back().node[i], walked_fast.back().node[i]) << "robot " << i;
        EXPECT_EQ(walked.back().prev[i], walked_fast.back().prev[i]) << "robot " << i;
        EXPECT_NE(walked.back().node[i], 0) << "robot " << i << " left node 0";
    }
}

// The family base's robot walks its own graph in three dimensions and arrives within 10.
TEST_F(HangarTraffic, TheFamilyBaseRobotWalksItsGraphInThreeDimensions)
{
    close_hangar_world();
    open_hangar_world(4);
    g_pilotData.bytes[PILOT_OFFSET_FAMILY_BASE] = 1;
    Hangar_SetupReadyScene();
    ASSERT_EQ(g_hangarBackdropObjectType, 179);
    ASSERT_EQ(g_hangarSceneObjectCount, 1);
    std::vector<int32_t> nodes;
    for (int32_t t = 0; t < 236 * 600 && nodes.size() < 6; t += 8) {
        g_gameTime = (uint32_t)t;
        const int32_t before = record(0).state;
        Hangar_UpdateFamilyBaseRobotTraffic(2);
        if (before != 0 && record(0).state == 0) {
            nodes.push_back(record(0).node);
            const HangarRouteNode &n = g_familyBaseRobotRouteNodes[record(0).node];
            const ObjectSlot *o = robot(0);
            EXPECT_LE(abs(o->worldX - (model()->worldX + n.x)), 10);
            EXPECT_LE(abs(o->worldY - (model()->worldY + n.y)), 10);
            EXPECT_LE(abs(o->worldZ - (model()->worldZ + n.z)), 10);
        }
    }
    EXPECT_GE(nodes.size(), 3u) << "the robot walks on";
}

}  // namespace
