// The battle station's follow chain over a small world: a leader flown on scripted positions, a
// few candidate craft of both teams riding its path through the AI's follow manoeuvre.
#include <string.h>

#include <vector>

#include "ai/ai_world.h"
#include "host/runtime/trig2.h"
#include "mission/tarnhold.h"

namespace {

using namespace ai_world;

enum { LEADER = 0, LEADER_DEF = 7, SIZE = 500, LEADER_SPEED = 100 };
// Base spacing at difficulty 1 (140) and trunc(0.04 x (500 + 500)) of two fighters.
enum { SPACING = 140 + 39 };

class Follow : public Ai {
   protected:
    void SetUp() override
    {
        Ai::SetUp();
        Tarnhold_ResetState();
        paiman_ResetCraftStates();
        memset(&g_modelDefs[LEADER_DEF], 0, sizeof g_modelDefs[LEADER_DEF]);
        g_modelDefs[LEADER_DEF].speed = LEADER_SPEED;
        g_modelTypeTable[4].value = SIZE;
        g_modelTypeTable[4].model_def = LEADER_DEF;
        g_flightDifficulty = 1;
        g_elapsedTicks = 8;
        fighter(LEADER, 0, 0, -400, 0);
        table[LEADER].ownerPlayer = 0;
        g_players[0].craftSlot = LEADER;
        g_localPlayer = 0;
        g_tarnholdPlayerObjIdx = LEADER;
    }
    void TearDown() override
    {
        Tarnhold_ResetState();
        memset(&g_modelDefs[LEADER_DEF], 0, sizeof g_modelDefs[LEADER_DEF]);
        Ai::TearDown();
    }
    // A candidate of the group (0 on the leader's team, 1 the other) flying the follow plan.
    static CraftRecord *candidate(int32_t slot, uint8_t group, int32_t x, int32_t y, int32_t z = 0)
    {
        CraftRecord *c = fighter(slot, group, x, y, z, "tarnholdfollowpln");
        c->ai.target = OBJECT_SLOT_NONE;
        return c;
    }
    // The follow manoeuvre's step for the craft, as the AI runs it.
    static void ride(int32_t slot)
    {
        think_as(slot);
        paiman_tarnholdfollowmaneuver();
    }
    // One frame: the tunnel's timer and path recording, then every listed craft rides.
    static void frame(const std::vector<int32_t> &riders, int32_t ticks = 8)
    {
        g_elapsedTicks = (uint16_t)ticks;
        g_tarnholdTunnelTimer += ticks;
        TarnholdTunnel_RecordLeaderPath();
        for (int32_t s : riders) ride(s);
    }
    static int32_t chain_slot_of(int32_t slot)
    {
        for (int32_t b = 0; b < TARNHOLD_FOLLOW_SLOTS; ++b)
            if (g_tarnholdFollowChainSlots[b].objectSlot == slot) return b;
        return -1;
    }
    // The craft joins the chain at once: brought to the path's tail first.
    static int32_t join(int32_t slot)
    {
        const TarnholdPathPoint &t = g_tarnholdPathHistory.points[g_tarnholdPathHistory.writeIndex];
        table[slot].worldX = t.x, table[slot].worldY = t.y, table[slot].worldZ = t.z;
        return Tarnhold_AddFollowChainSlot(slot);
    }
    // A ring of points along +X, 1,000 apart and 100 ticks apart, the newest at x 10,000 with
    // heading 0x1000 and each older one turned 0x2000 further back; written from index `w` on.
    static void lay_path(int32_t w, int32_t since_last)
    {
        Tarnhold_InitFollowOverrideState();
        TarnholdPathHistory &h = g_tarnholdPathHistory;
        h.writeIndex = w;
        h.lastRecordTime = g_tarnholdTunnelTimer - since_last;
        for (int32_t age = 0; age < TARNHOLD_PATH_POINTS; ++age) {
            TarnholdPathPoint &p = h.points[(w + TARNHOLD_PATH_POINTS - 1 - age) % TARNHOLD_PATH_POINTS];
            p = TarnholdPathPoint{};
            p.x = 10000 - 1000 * age;
            p.heading = (uint16_t)(0x1000 - 0x2000 * age);
            p.pitch = 0x4000;
            p.speed = 30;
            p.dt = 100;
        }
    }
};

TEST_F(Follow, TheSetUpLaysAStraightPathAndPutsOnlyCandidatesIntoTheOverride)
{
    candidate(2, 0, 0, 0);
    candidate(3, 1, 0, 0)->ai.orderPlanId = plan("nullpln");
    table[3].genus = 1;
    candidate(4, 1, 0, 0)->ai.orderPlanId = plan("nullpln");
    table[4].genus = 2;                                        // a freighter
    candidate(40, 1, 0, 0)->ai.orderPlanId = plan("nullpln");  // past the craft range
    g_tarnholdTunnelTimer = 77;
    const struct {
        uint8_t difficulty;
        int32_t base;
    } cases[] = {{0, 110}, {1, 140}, {2, 170}};
    for (const auto &k : cases) {
        g_flightDifficulty = k.difficulty;
        crafts[3].playerCommandCode = crafts[4].playerCommandCode = crafts[40].playerCommandCode = 0;
        Tarnhold_InitFollowOverrideState();
        EXPECT_EQ(g_tarnholdFollowBaseDesiredSpacing, k.base);
        EXPECT_EQ(+crafts[3].playerCommandCode, 60) << "genus 1 is a candidate";
        EXPECT_EQ(+crafts[4].playerCommandCode, 0);
        EXPECT_EQ(+crafts[40].playerCommandCode, 0);
        EXPECT_EQ(+crafts[LEADER].playerCommandCode, 0) << "not the leader";
    }
    const TarnholdPathHistory &h = g_tarnholdPathHistory;
    EXPECT_EQ(h.writeIndex, 0);
    EXPECT_EQ(h.lastRecordTime, 77);
    EXPECT_EQ(g_tarnholdFollowChainLastValidateTime, 77);
    for (int32_t i = 0; i < TARNHOLD_PATH_POINTS; ++i) {
        EXPECT_EQ(h.points[i].y, -500 * (30 - i));
        EXPECT_EQ(h.points[i].x | h.points[i].z | h.points[i].heading | h.points[i].pitch, 0);
        EXPECT_EQ(h.points[i].dt, 50);
    }
    EXPECT_EQ(g_tarnholdFollowRefreshPending, 1);
    EXPECT_EQ(g_tarnholdFollowLeaderObjIdx, LEADER);
    EXPECT_EQ(g_tarnholdFollowLeaderObjectType, 4);
    EXPECT_EQ(g_tarnholdFollowLeaderExtentX4, 4 * SIZE);
    for (const TarnholdFollowSlot &s : g_tarnholdFollowChainSlots) EXPECT_EQ(s.objectSlot, OBJECT_SLOT_NONE);
}

TEST_F(Follow, AtTheStartThePlayerIsFarBackAtSpeedAndTheCandidatesBehindIt)
{
    table[LEADER].worldX = 100, table[LEADER].worldY = 200, table[LEADER].worldZ = 300;
    table[LEADER].yaw = 0x2000, table[LEADER].pitch = 0x1234, table[LEADER].roll = 0x0800;
    crafts[LEADER].maxSpeed = 120;
    for (int32_t s : {2, 3, 6}) {
        candidate(s, s == 3, 5000 * s, 700, -900);
        table[s].yaw = (uint16_t)(0x3000 * s), table[s].roll = 0x7000;
    }
    g_tarnholdEntranceTransitionState = 2, g_tarnholdEntranceTransitionTimer = 0, g_tarnholdEntranceProximityArmed = 1;
    Tarnhold_InitFollowOverrideState();
    Tarnhold_PositionPlayerAndFollowersAtStart();
    EXPECT_EQ(g_tarnholdEntranceTransitionState, 0);
    EXPECT_EQ(g_tarnholdEntranceTransitionTimer, 1);
    EXPECT_EQ(+g_tarnholdEntranceProximityArmed, 0);
    EXPECT_EQ(+crafts[LEADER].throttle, 0xFFFF);
    EXPECT_EQ(+mobiles[LEADER].speed, (int32_t)(3.3 * 120));
    EXPECT_EQ(+crafts[LEADER].state, 9) << "scripted flight into the tunnel";
    EXPECT_EQ(table[LEADER].worldY, 200 - 35000);
    EXPECT_EQ(table[LEADER].worldX, 100);
    int32_t k = 0;
    for (int32_t s : {(int32_t)LEADER, 2, 3, 6}) {
        EXPECT_EQ(+table[s].yaw, 0) << s;
        EXPECT_EQ(+table[s].pitch, 0x4000) << s;
        EXPECT_EQ(+table[s].roll, 0x1000) << s;
        EXPECT_EQ(+mobiles[s].orientDirty, 1) << s;
        if (s == LEADER) continue;
        ++k;
        EXPECT_EQ(table[s].worldX, 100) << s;
        EXPECT_EQ(table[s].worldZ, 300) << s;
        EXPECT_EQ(table[s].worldY, 200 - 35000 - 3000 * k) << s;
    }
}

TEST_F(Follow, TheLeaderIsRecordedWhenItHasMovedAndAtMostEveryFiftyOneTicks)
{
    const struct {
        const char *what;
        int32_t per_tick;  // leader's +Y movement each tick
        int32_t ticks;
        int32_t recordings;
        int32_t dt;
    } cases[] = {
        {"standing", 0, 2000, 0, 0},
        {"slow: 500 units take 100 ticks", 5, 1000, 10, 100},
        {"fast: the time limit paces it", 600, 51 * 40, 40, 51},
    };
    for (const auto &k : cases) {
        Tarnhold_ResetState();
        g_tarnholdPlayerObjIdx = LEADER;
        g_tarnholdTunnelTimer = 0;
        table[LEADER].worldX = 0, table[LEADER].worldY = -500, table[LEADER].worldZ = 0;
        Tarnhold_InitFollowOverrideState();
        int32_t recordings = 0, last_write = 0;
        std::vector<int32_t> ys;
        for (int32_t t = 0; t < k.ticks; ++t) {
            table[LEADER].worldY += k.per_tick;
            table[LEADER].yaw = (uint16_t)(t * 7);
            frame({}, 1);
            if (g_tarnholdPathHistory.writeIndex != last_write) {
                ++recordings;
                last_write = g_tarnholdPathHistory.writeIndex;
                ys.push_back(table[LEADER].worldY);
                const TarnholdPathPoint &p = g_tarnholdPathHistory.points[(last_write + 29) % 30];
                EXPECT_EQ(p.dt, k.dt) << k.what;
                EXPECT_EQ(p.y, table[LEADER].worldY) << k.what;
                EXPECT_EQ(+p.heading, +table[LEADER].yaw) << k.what;
            }
        }
        EXPECT_EQ(recordings, k.recordings) << k.what;
        EXPECT_EQ(g_tarnholdPathHistory.writeIndex, k.recordings % 30) << k.what;
        if (recordings > 30) {
            // The ring keeps the last thirty: the oldest is recording number (n - 30).
            const TarnholdPathPoint &oldest = g_tarnholdPathHistory.points[g_tarnholdPathHistory.writeIndex];
            EXPECT_EQ(oldest.y, ys[ys.size() - 30]) << k.what;
        }
    }
}

TEST_F(Follow, TheLagMovesTowardTheSpacing)
{
    lay_path(0, 0);
    candidate(2, 0, 0, 0);
    ASSERT_EQ(join(2), 0);
    EXPECT_EQ(g_tarnholdFollowChainSlots[0].spacing, SPACING);
    const struct {
        int32_t lag, spacing, ticks, expected;
        const char *what;
    } cases[] = {
        {1000, 100, 8, 1000 + 8 - 64, "far behind: eight times the frame"},
        {200, 100, 8, 192, "twice the spacing: twice the frame"},
        {100, 100, 8, 100, "at the spacing"},
        {50, 100, 8, 54, "too close: drops back"},
        {0, 100, 8, 8, "on the leader"},
        {100, 100, 250, 350, "a long frame adds its ticks once more"},
        {10, 0, 8, 0, "a spacing of 0 counts as 1"},
        {10, -5, 8, 0, "so does a negative one"},
    };
    for (const auto &k : cases) {
        g_tarnholdFollowChainSlots[0].lag = k.lag;
        g_tarnholdFollowChainSlots[0].spacing = k.spacing;
        g_elapsedTicks = (uint16_t)k.ticks;
        ride(2);
        EXPECT_EQ(g_tarnholdFollowChainSlots[0].lag, k.expected) << k.what;
    }
    // From behind it catches up to within an eighth of the spacing (where the catch-up rounds to
    // nothing); from closer it drops back to the spacing itself.
    for (int32_t start : {2500, 20}) {
        Tarnhold_UpdateFollowChainSlot(0);
        g_tarnholdFollowChainSlots[0].lag = start;
        for (int32_t f = 0; f < 400; ++f) frame({2});
        EXPECT_GE(g_tarnholdFollowChainSlots[0].lag, SPACING) << start;
        EXPECT_LE(g_tarnholdFollowChainSlots[0].lag, start > SPACING ? SPACING * 9 / 8 : SPACING) << start;
    }
}

TEST_F(Follow, TheFollowerSitsBetweenThePointsItsLagFallsBetween)
{
    table[LEADER].worldX = 5000000;  // far from everything: no push
    candidate(2, 0, 0, 0);
    const struct {
        int32_t lag;
        int newest;  // 1: the newest point's dt is 0; 2: the newest point turned back to 0xE000
        int32_t x;
        uint16_t heading;
        const char *what;
    } cases[] = {
        {20, 0, 10000, 0x1000, "less than the time since the last recording: on the newest point"},
        {80, 0, 9500, 0x0000, "halfway between the two newest, the heading across 0"},
        {305, 0, 7250, 0xB800, "a quarter past the fourth point"},
        {10000, 0, -19000, (uint16_t)(0x1000 - 0x2000 * 29), "beyond the recorded time: on the oldest"},
        {20, 1, 10000, 0x1000, "a point of dt 0 puts it on the newer point"},
        {80, 2, 9500, 0xE800, "the heading turning back"},
    };
    for (const auto &k : cases) {
        lay_path(7, 30);
        if (k.newest == 1) g_tarnholdPathHistory.points[6].dt = 0;
        if (k.newest == 2) g_tarnholdPathHistory.points[6].heading = 0xE000;
        ASSERT_EQ(join(2), 0);
        mobiles[2].speed = 55, mobiles[2].moveDirDirty = mobiles[2].orientDirty = 0;
        g_tarnholdFollowChainSlots[0].lag = k.lag;
        g_tarnholdFollowChainSlots[0].spacing = k.lag;  // the lag stays
        ride(2);
        EXPECT_EQ(table[2].worldX, k.x) << k.what;
        EXPECT_EQ(+table[2].yaw, +k.heading) << k.what;
        EXPECT_EQ(+table[2].pitch, 0x4000) << k.what;
        EXPECT_EQ(+mobiles[2].speed, 0) << k.what;
        EXPECT_EQ(mobiles[2].moveDirDirty + mobiles[2].orientDirty, 2) << k.what;
        Tarnhold_RemoveFollowChainSlot(0);
    }
}

TEST_F(Follow, PointsFarApartAreInterpolatedWithoutOverflow)
{
    candidate(2, 0, 0, 0);
    TarnholdPathPoint u = {}, v = {};
    u.x = -2000000000, v.x = 2000000000, v.dt = 100;
    u.y = 2000000000, v.y = -2000000000;
    Tarnhold_InterpolateFollowCraftOnPath(2, &u, &v, 75, -1);
    EXPECT_EQ(table[2].worldX, 1000000000);
    EXPECT_EQ(table[2].worldY, -1000000000);
}

TEST_F(Follow, BehindAStandingLeaderTheFollowersCloseUpAndStop)
{
    Tarnhold_InitFollowOverrideState();
    for (int32_t s : {2, 3}) {
        candidate(s, 0, 0, -15000 + 100 * s);
        ride(s);
        ASSERT_EQ(chain_slot_of(s), s - 2) << "joined at the tail";
    }
    int32_t before[2][3] = {};
    for (int32_t f = 0; f < 600; ++f) {
        if (f == 599)
            for (int32_t s : {2, 3}) before[s - 2][0] = table[s].worldX, before[s - 2][1] = table[s].worldY;
        frame({2, 3});
    }
    EXPECT_EQ(g_tarnholdPathHistory.writeIndex, 0) << "nothing recorded";
    for (int32_t b = 0; b < 2; ++b) {
        EXPECT_GE(g_tarnholdFollowChainSlots[b].lag, (b + 1) * SPACING) << "closed up to its spacing";
        EXPECT_LE(g_tarnholdFollowChainSlots[b].lag, (b + 1) * SPACING * 9 / 8);
    }
    for (int32_t s : {2, 3}) {
        EXPECT_EQ(table[s].worldX, before[s - 2][0]) << s;
        EXPECT_EQ(table[s].worldY, before[s - 2][1]) << s;
        EXPECT_LT(collide_roughdistance3d(table[s].worldX, table[s].worldY + 500, table[s].worldZ), 1000u)
            << "at the newest point";
    }
}

TEST_F(Follow, RemovingSlotThreeClosesTheGap)
{
    Tarnhold_InitFollowOverrideState();
    for (int32_t k = 0; k < 10; ++k) {
        candidate(2 + k, k == 6, 0, 0);
        ASSERT_EQ(join(2 + k), k);
        g_tarnholdFollowChainSlots[k].lag = 1000 + k;
    }
    // Spacings add up; the other team's craft (slot 6) and all behind it carry 50 more.
    EXPECT_EQ(g_tarnholdFollowChainSlots[5].spacing, 6 * SPACING);
    EXPECT_EQ(g_tarnholdFollowChainSlots[6].spacing, 7 * SPACING + 50);
    EXPECT_EQ(g_tarnholdFollowChainSlots[7].spacing, 8 * SPACING + 100) << "it fires at 7, 7 at it";
    mobiles[5].speed = 300;
    const uint32_t writes = g_objectPlaceOrAimWrites;
    Tarnhold_RemoveFollowChainSlot(3);
    EXPECT_NE(g_objectPlaceOrAimWrites, writes) << "the craft behind take new targets, counted as other craft's aims";
    EXPECT_EQ(+mobiles[5].speed, 80);
    for (int32_t k = 3; k < 9; ++k) {
        EXPECT_EQ(g_tarnholdFollowChainSlots[k].objectSlot, 3 + k) << k;
        EXPECT_EQ(g_tarnholdFollowChainSlots[k].lag, 1001 + k) << "its lag moves with it";
    }
    EXPECT_EQ(g_tarnholdFollowChainSlots[4].spacing, 5 * SPACING);
    EXPECT_EQ(g_tarnholdFollowChainSlots[5].spacing, 6 * SPACING + 50);
    EXPECT_EQ(g_tarnholdFollowChainSlots[8].spacing, 9 * SPACING + 100);
    EXPECT_EQ(g_tarnholdFollowChainSlots[9].objectSlot, OBJECT_SLOT_NONE);
    EXPECT_EQ(g_tarnholdFollowChainSlots[9].lag, 0);
    EXPECT_EQ(+crafts[8].ai.target, 7) << "the other team's craft fires at the craft ahead";
    EXPECT_EQ(+crafts[9].ai.target, 8) << "and the craft behind it at it";
}

TEST_F(Follow, OnlyAFollowerOfAnotherTeamFiresAtTheCraftAhead)
{
    lay_path(0, 0);
    table[LEADER].worldX = 5000000;
    candidate(2, 0, 0, 0);
    candidate(3, 1, 0, 0);
    crafts[2].ai.maneuverTicks = 1234;
    ASSERT_EQ(join(2), 0);
    ASSERT_EQ(join(3), 1);
    EXPECT_EQ(+crafts[2].ai.target, OBJECT_SLOT_NONE);
    EXPECT_EQ(+crafts[3].ai.target, 2);
    EXPECT_EQ(+crafts[3].ai.targetSignature, table[2].signature);
    EXPECT_EQ(+crafts[3].ai.maneuverTicks, 2000);
    std::vector<int32_t> shots[2];
    for (int32_t f = 1; f <= 400; ++f) {
        crafts[2].ai.aimX = crafts[3].ai.aimX = -1;
        frame({2, 3});
        for (int32_t s : {2, 3})
            if (crafts[s].ai.aimX != -1) shots[s - 2].push_back(f);
    }
    EXPECT_TRUE(shots[0].empty()) << "the same team never fires";
    ASSERT_GE(shots[1].size(), 3u);
    EXPECT_EQ(shots[1][0], 2000 / 8) << "first after 2,000 ticks";
    EXPECT_EQ(shots[1][1] - shots[1][0], 20 * 30 / 8) << "then every 20 x the path point's speed";
    EXPECT_EQ(shots[1][2] - shots[1][1], 20 * 30 / 8);
    EXPECT_EQ(+crafts[3].ai.targetComponent, -1);
    EXPECT_EQ(+crafts[3].ai.targetPicked, 0);
    // The craft ahead gone: the target is dropped, nothing more fires.
    Object_ClearSlotState(2);
    crafts[3].ai.maneuverTicks = 0;
    crafts[3].ai.aimX = -1;
    frame({3});
    EXPECT_EQ(+crafts[3].ai.target, OBJECT_SLOT_NONE);
    EXPECT_EQ(+crafts[3].ai.aimX, -1);
}

TEST_F(Follow, CrowdingFollowersGiveWayInFourDirectionsBySlot)
{
    Tarnhold_InitFollowOverrideState();
    for (int32_t k = 0; k < 5; ++k) {
        candidate(2 + k, 0, 0, 0);
        ASSERT_EQ(join(2 + k), k);
    }
    const struct {
        int32_t b;
        int32_t dx, dy, dz;
        const char *what;
    } cases[] = {
        {0, 0, 141, 141, "up by a third of the overlap"},
        {1, 212, -212, 0, "aside by a half"},
        {2, 0, -141, -141, "down"},
        {3, -212, 212, 0, "the other side"},
        {4, 0, 141, 141, "and round again"},
    };
    for (const auto &k : cases) {
        const int32_t o = 2 + k.b, p = k.b ? 1 + k.b : LEADER;
        table[p].worldX = 7000, table[p].worldY = -3000, table[p].worldZ = 500;
        table[o].worldX = 7400, table[o].worldY = -3000, table[o].worldZ = 500;  // 400 off: overlap 600
        // Turned: up between +Y and +Z, side between +X and -Y.
        int16_t(*a)[3] = mobiles[o].axes;
        a[OBJECT_AXIS_UP][0] = 0, a[OBJECT_AXIS_UP][1] = 23170, a[OBJECT_AXIS_UP][2] = 23170;
        a[OBJECT_AXIS_SIDE][0] = 23170, a[OBJECT_AXIS_SIDE][1] = -23170, a[OBJECT_AXIS_SIDE][2] = 0;
        Tarnhold_ApplyFollowSeparationOffset(o, k.b);
        EXPECT_EQ(table[o].worldX - 7400, k.dx) << k.what;
        EXPECT_EQ(table[o].worldY + 3000, k.dy) << k.what;
        EXPECT_EQ(table[o].worldZ - 500, k.dz) << k.what;
        table[o].worldX = 8000, table[o].worldY = -3000, table[o].worldZ = 500;  // 1,000 off
        Tarnhold_ApplyFollowSeparationOffset(o, k.b);
        EXPECT_EQ(table[o].worldX, 8000) << "no push at 1,000";
        EXPECT_EQ(table[o].worldY, -3000);
    }
}

TEST_F(Follow, ARefreshReleasesTheFollowersOneAfterAnother)
{
    Tarnhold_InitFollowOverrideState();
    for (int32_t s : {2, 3, 4}) {
        candidate(s, 0, 0, 0);
        join(s);
    }
    candidate(9, 1, 90000, 0);                                                              // never reached the tail
    for (int32_t k = 0; k < 3; ++k) g_tarnholdFollowChainSlots[k].lag = (k + 1) * SPACING;  // closed up
    frame({2, 3, 4});
    Tarnhold_RefreshFollowOverrideCandidates();
    EXPECT_EQ(g_tarnholdFollowRefreshPending, 0);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(g_tarnholdFollowChainSlots[k].releaseTimer, (k + 1) * SPACING);
    EXPECT_EQ(+crafts[9].playerCommandCode, 16) << "left the follow plan at once";
    EXPECT_NE(+crafts[2].playerCommandCode, 16) << "chain craft wait for their release";
    int32_t released_at[5] = {};
    for (int32_t f = 1; f <= 200; ++f) {
        frame({2, 3, 4, 9});
        for (int32_t s : {2, 3, 4})
            if (!released_at[s] && chain_slot_of(s) < 0) {
                released_at[s] = f;
                EXPECT_EQ(+mobiles[s].speed, 80) << s;
                EXPECT_EQ(+crafts[s].playerCommandCode, 16) << s;
            }
    }
    EXPECT_EQ(released_at[2], (SPACING + 7) / 8);
    EXPECT_GT(released_at[3], released_at[2]);
    EXPECT_GT(released_at[4], released_at[3]);
    // Released, they fly by themselves: the follow step no longer moves them.
    table[2].worldX = 123456;
    frame({2});
    EXPECT_EQ(table[2].worldX, 123456);
    EXPECT_EQ(+mobiles[2].speed, 80);
    Tarnhold_RefreshFollowOverrideCandidates();
    EXPECT_EQ(g_tarnholdFollowRefreshPending, 0) << "a second refresh does nothing";
}

TEST_F(Follow, SegmentCallbackFourStartsAPassOnlyInThePlayersSegmentAndWhenNonePends)
{
    candidate(2, 0, 0, 0)->ai.orderPlanId = plan("nullpln");
    Tarnhold_EnableFollowOverrideAtSegment(1, 2, 5);
    EXPECT_EQ(+crafts[2].playerCommandCode, 0) << "another segment";
    g_tarnholdFollowRefreshPending = 1;
    Tarnhold_EnableFollowOverrideAtSegment(2, 2, 5);
    EXPECT_EQ(+crafts[2].playerCommandCode, 0) << "a pass pends";
    g_tarnholdFollowRefreshPending = 0;
    Tarnhold_EnableFollowOverrideAtSegment(2, 2, 5);
    EXPECT_EQ(+crafts[2].playerCommandCode, 60);
    EXPECT_EQ(g_tarnholdFollowRefreshPending, 1);
}

TEST_F(Follow, ACraftOutsideTheChainHeadsForTheTailAndJoinsWithinEightHundred)
{
    Tarnhold_InitFollowOverrideState();  // tail (0, -15000, 0)
    g_tarnholdTunnelTimer = g_tarnholdPathHistory.lastRecordTime;
    candidate(2, 0, 810, -15000, 0);
    table[2].yaw = 0x1234;
    ride(2);
    trig2_ctop(-810, 0, 0);
    EXPECT_EQ(+table[2].yaw, +trig2_xyangle) << "straight at the tail";
    EXPECT_EQ(+table[2].pitch, +targetPitch);
    EXPECT_EQ(+mobiles[2].speed, 3 * LEADER_SPEED);
    EXPECT_EQ(+crafts[2].state, 9);
    EXPECT_EQ(chain_slot_of(2), -1);
    table[2].worldX = 790;
    g_tarnholdTunnelTimer += 30;
    ride(2);
    ASSERT_EQ(chain_slot_of(2), 0);
    EXPECT_EQ(+crafts[2].state, 0);
    // Joined with the whole recorded time (29 x 50 and 30 since), then the frame's catch-up.
    EXPECT_EQ(g_tarnholdFollowChainSlots[0].lag, 30 + 29 * 50 + 8 - 64);
    // A full chain takes no eleventh craft.
    for (int32_t k = 1; k < 10; ++k) {
        candidate(2 + k, 0, 0, 0);
        ASSERT_EQ(join(2 + k), k);
    }
    candidate(20, 0, 0, -15000);
    ride(20);
    EXPECT_EQ(chain_slot_of(20), -1);
    EXPECT_EQ(+crafts[20].state, 0);
}

TEST_F(Follow, AGoneFollowerIsSkippedUntilTheChainCheckDropsIt)
{
    lay_path(0, 0);
    table[LEADER].worldX = 5000000;
    for (int32_t s : {2, 3, 4}) {
        candidate(s, 0, 0, 0);
        join(s);
    }
    for (int32_t f = 0; f < 50; ++f) frame({2, 3, 4});
    // Slot 3's craft is destroyed and its slot taken by another craft.
    Object_ClearSlotState(3);
    candidate(3, 1, 0, -15000);
    table[3].signature = 0x4444;
    frame({2, 3, 4});
    EXPECT_EQ(g_tarnholdFollowChainSlots[1].objectSlot, 3) << "not yet checked";
    EXPECT_EQ(chain_slot_of(3), 1);
    EXPECT_EQ(+crafts[3].state, 9) << "the new craft is no follower: it heads for the tail";
    while (g_tarnholdFollowChainSlots[1].objectSlot == 3 && g_tarnholdTunnelTimer < 2000) frame({2, 4});
    EXPECT_LE(g_tarnholdTunnelTimer, 1008) << "dropped at the first check";
    EXPECT_EQ(g_tarnholdFollowChainSlots[1].objectSlot, 4);
    EXPECT_EQ(g_tarnholdFollowChainSlots[1].spacing, 2 * SPACING);
    EXPECT_EQ(g_tarnholdFollowChainSlots[2].objectSlot, OBJECT_SLOT_NONE);
    EXPECT_EQ(+mobiles[3].speed, 3 * LEADER_SPEED) << "the slot's new craft is not let go";
}

// A leader on a turning course with five followers of both teams, from a fresh world: the chain's
// state and every craft's position and angles.
uint64_t fly_course()
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    GameRand_Reset();
    Tarnhold_InitFollowOverrideState();
    std::vector<int32_t> riders;
    for (int32_t s = 2; s < 7; ++s) {
        fighter(s, (uint8_t)(s % 2), 0, -15000 + 50 * s, 0, "tarnholdfollowpln");
        riders.push_back(s);
    }
    for (int32_t f = 0; f < 700; ++f) {
        table[LEADER].worldX += trig2_sinedwordmult(300, (uint16_t)(f * 97));
        table[LEADER].worldY += 250;
        table[LEADER].worldZ += trig2_cosinedwordmult(200, (uint16_t)(f * 61));
        table[LEADER].yaw = (uint16_t)(f * 97), table[LEADER].roll = (uint16_t)(f * 13);
        g_elapsedTicks = (uint16_t)(5 + f % 7);
        g_tarnholdTunnelTimer += g_elapsedTicks;
        TarnholdTunnel_RecordLeaderPath();
        for (int32_t s : riders) {
            pai_setupcraftcontext(s);
            paiman_tarnholdfollowmaneuver();
        }
        if (f == 500) Tarnhold_RefreshFollowOverrideCandidates();
    }
    for (int32_t s = 0; s < 7; ++s) {
        const ObjectSlot &o = table[s];
        mix((uint32_t)o.worldX), mix((uint32_t)o.worldY), mix((uint32_t)o.worldZ), mix(o.yaw), mix(o.pitch);
        mix(o.roll), mix(mobiles[s].speed), mix((uint32_t)crafts[s].ai.maneuverTicks);
    }
    for (const TarnholdFollowSlot &s : g_tarnholdFollowChainSlots)
        mix((uint32_t)s.objectSlot), mix((uint32_t)s.lag), mix((uint32_t)s.spacing), mix((uint32_t)s.releaseTimer);
    return h;
}

TEST_F(Follow, TheSameCourseGivesTheSameChainEveryRun)
{
    const uint64_t first = fly_course();
    EXPECT_NE(g_tarnholdPathHistory.writeIndex, 0) << "the course was recorded";
    Tarnhold_ResetState();
    g_tarnholdPlayerObjIdx = LEADER;
    g_tarnholdTunnelTimer = 0;
    table[LEADER].worldX = 0, table[LEADER].worldY = -400, table[LEADER].worldZ = 0;
    table[LEADER].yaw = table[LEADER].roll = 0;
    EXPECT_EQ(fly_course(), first);
}

}  // namespace
