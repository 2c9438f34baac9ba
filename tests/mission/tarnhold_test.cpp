// The battle station's tunnel over a small station: every station model a box with connection
// points (hardpoint 24) and mount points (23); the sets built from a seed, the scripted objects
// placed on them, the window of live segments and the tunnel step that moves it.
#include <gtest/gtest.h>
#include <string.h>

#include "combat/collision_support.h"
#include "flight/flight.h"
#include "gamedata/model_fixture.h"
#include "host/runtime/random.h"
#include "mission/mission.h"
#include "mission/tarnhold.h"

namespace {

using namespace flight_world;

enum { PLAYER = 0, GROUPS = 16, SLOTS = 1024 };

// Connection 0 at the origin, 1 a thousand ahead, 2 to the side, 3 above, 4 ahead and to the side;
// six mount points, the even ones above, the odd ones below (model axes: z up, -y forward).
void station_model(formats::OptWriter &w)
{
    const int root = combat_world::BoxMesh(w, 400, 400, 400, 0);
    const OptHardpoint points[] = {
        {24, 0, 0, 0},       {24, 0, -1000, 0},   {24, 600, -500, 0},    {24, 0, -400, 300},
        {24, -300, -900, 0}, {23, 100, 0, 200},   {23, -100, 0, -200},   {23, 0, -300, 50},
        {23, 0, -600, -50},  {23, 200, -100, 10}, {23, -200, -200, -10},
    };
    for (const OptHardpoint &p : points) formats::OptAddChild(w, root, formats::OptAddHardpoint(w, p));
}

class Station : public ModelSlotsTest {
   protected:
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        open_world(SLOTS);
        link_free_pools(SLOTS / 2, SLOTS * 3 / 4);
        Tarnhold_ResetState();
        formats::OptWriter w;
        station_model(w);
        for (int32_t t = 323; t <= 375; ++t) {
            Place(t, w);
            ModelMesh_FillObjectTypeMeshCacheRow(t);
            g_modelTypeTable[t].type_class = 15;
            g_modelTypeTable[t].model_def = 0xFFFF;
            g_modelTypeTable[t].value = 600;
        }
        for (int32_t t : {323, 324, 325, 326, 348, 351}) g_modelTypeTable[t].type_class = 3;
        g_useHardware3D = 0;
        g_flightDifficulty = 1;
        g_elapsedTicks = 8;
    }
    void TearDown() override
    {
        Tarnhold_Shutdown();
        Tarnhold_ResetState();
        reset_globals();
        ModelSlotsTest::TearDown();
    }
    // A kind-5 mission of 16 groups flown by one player in slot 0, its tunnel from the seed.
    void start(uint8_t seed = 0x34, int32_t groups = GROUPS)
    {
        for (int32_t i = 0; i < groups; ++i) mission_group(i, 1, 1);
        g_missionHeader.missionKind = TARNHOLD_MISSION_KIND;
        g_missionHeader.randomSeed = seed;
        place(PLAYER, 4, 0, 0, 0, 0)->flightGroup = 0;
        g_modelTypeTable[4].value = 600;
        give_craft(PLAYER);
        g_players[0].craftSlot = PLAYER;
        g_localPlayer = 0;
        g_flightPlayerCount = 2;  // seeded from the mission, as every peer is
        Tarnhold_Init();
    }
    static TarnholdSegment *seg(int32_t set, int32_t i) { return Tarnhold_Segment(set, i); }
    // The player enters segment `index` of the current set: inside the window's placeholder that
    // shows it.
    static void enter(int32_t index)
    {
        for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k) {
            if (g_tarnholdActiveSegmentIdx[k] != index) continue;
            mobiles[PLAYER].containingObject = g_tarnholdActiveSegmentObjIdx[k];
            TarnholdTunnel_Update();
            return;
        }
        FAIL() << "segment " << index << " is not in the window";
    }
    // Walks segment by segment to `index` of the current set.
    static void walk_to(int32_t index)
    {
        while (g_tarnholdCurrentSegmentIdx < index) {
            const int32_t before = g_tarnholdCurrentSegmentIdx;
            enter(before + 1);
            ASSERT_NE(g_tarnholdCurrentSegmentIdx, before);
        }
    }
    static std::vector<int32_t> window()
    {
        std::vector<int32_t> v;
        for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k) v.push_back(g_tarnholdActiveSegmentIdx[k]);
        return v;
    }
    static uint64_t digest()
    {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        for (int32_t s = 0; s < TARNHOLD_SEGMENT_SETS; ++s)
            for (int32_t i = 0; i < g_tarnholdSegmentSets[s].segmentCount; ++i) {
                const TarnholdSegment *t = seg(s, i);
                mix(t->objectType), mix(t->flags), mix((uint32_t)t->x), mix((uint32_t)t->y), mix((uint32_t)t->z);
                mix(t->heading), mix(t->pitch), mix(t->linkSet), mix((uint16_t)t->linkSegment), mix(t->windowSize);
                for (const TarnholdSegmentChild &c : t->children) mix(c.objectType), mix(c.orientationOffset);
            }
        return h;
    }
    static void build(uint16_t seed)
    {
        Tarnhold_FreeSegmentSets();
        Tarnhold_FillObjectPointTables();
        g_tarnholdLastGeneratedRandomSegmentType = 0;
        Math_SeedRandom(seed);
        Tarnhold_BuildSegmentSets();
    }
};

TEST_F(Station, TheFillTakesConnectionAndMountPointsAsSideUpForward)
{
    Tarnhold_FillObjectPointTables();
    const TarnholdPointTable &t = g_tarnholdObjectPointTables[360 - TARNHOLD_FIRST_POINT_TYPE];
    ASSERT_EQ(+t.connectionCount, 5);
    ASSERT_EQ(+t.mountCount, 6);
    EXPECT_EQ(+t.connection[1][2], 1000) << "the model's -y is forward";
    EXPECT_EQ(+t.connection[2][0], 600);
    EXPECT_EQ(+t.connection[3][1], 300) << "its z is up";
    EXPECT_EQ(+t.mount[0][1], 200);
    EXPECT_EQ(+t.mount[1][1], -200);
}

TEST_F(Station, AFixedSeedBuildsTheSameEightSets)
{
    build(0x4321);
    const uint64_t first = digest();
    build(0x4321);
    EXPECT_EQ(digest(), first);
    build(0x4322);
    EXPECT_NE(digest(), first);
    build(0x4321);
    EXPECT_EQ(digest(), 0xacd7e3052cc6b932ull) << "pinned layout of seed 0x4321";
}

TEST_F(Station, RandomTypesNeverRepeatInARowAcrossSetsAndPasses)
{
    for (uint16_t seed = 1; seed < 40; ++seed) {
        build(seed);
        uint16_t last = 0;
        for (int32_t s = 0; s < TARNHOLD_SEGMENT_SETS; ++s)
            for (int32_t i = 0; i < g_tarnholdSegmentSets[s].segmentCount; ++i) {
                const TarnholdSegment *t = seg(s, i);
                if (!(t->flags & (TARNHOLD_SEG_TYPE | TARNHOLD_SEG_COPY)) && !g_tarnholdSegmentSets[s].fixedType) {
                    EXPECT_NE(+t->objectType, last) << "set " << s << " segment " << i;
                    EXPECT_GE(+t->objectType, 365);
                    EXPECT_LE(+t->objectType, 375);
                }
                last = t->objectType;
            }
    }
}

TEST_F(Station, NegativeIndicesCountFromTheEndOfTheirSet)
{
    build(7);
    EXPECT_EQ(+seg(0, 17)->flags, 0x400u) << "-3 of 20";
    EXPECT_EQ(+seg(0, 17)->linkSet, 1);
    EXPECT_EQ(+seg(0, 17)->linkSegment, 3);
    // Set 1's rule -4 hangs segment 21 on segment 18 (-7 of 25) by its connection point 2.
    const TarnholdSegment *p = seg(1, 18), *s = seg(1, 21);
    int32_t x, y, z, ox, oy, oz;
    Tarnhold_ComputeSegmentPointOffset(p, 2, TARNHOLD_POINT_CONNECTION, &x, &y, &z);
    Tarnhold_ComputeSegmentPointOffset(s, 0, TARNHOLD_POINT_CONNECTION, &ox, &oy, &oz);
    EXPECT_EQ(+s->objectType, 359);
    EXPECT_EQ(+s->x, +p->x + x - ox);
    EXPECT_EQ(+s->y, +p->y + y - oy);
    EXPECT_EQ(+s->z, +p->z + z - oz);
    EXPECT_EQ(+s->heading, (uint16_t)(0xD000 + p->heading));
    EXPECT_EQ(+s->linkSet, 2);
    EXPECT_EQ(+s->linkSegment, 1);
    EXPECT_EQ(+seg(0, 0)->x | seg(0, 0)->y | seg(0, 0)->z, 0) << "the origin piece";
    EXPECT_EQ(+seg(0, 0)->pitch, 0x4000);
}

TEST_F(Station, ACopyKeepsItsSourceButItsOwnFlags)
{
    build(11);
    struct Case {
        int32_t set, index, from_set, from_index;
        uint32_t flags;
        uint16_t window;
    } cases[] = {
        {1, 2, 0, 16, 0x600, 5}, {1, 4, 0, 18, 0x300, 9},
        {3, 1, 1, 19, 0x200, 5}, {5, 0, 3, 29, 0x200, 5},  // a copy of a copy
        {6, 3, 5, 14, 0x700, 7},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "set " << k.set << " segment " << k.index);
        const TarnholdSegment *c = seg(k.set, k.index), *src = seg(k.from_set, k.from_index);
        EXPECT_EQ(+c->objectType, +src->objectType);
        EXPECT_EQ(+c->x, +src->x);
        EXPECT_EQ(+c->y, +src->y);
        EXPECT_EQ(+c->z, +src->z);
        EXPECT_EQ(+c->heading, +src->heading);
        EXPECT_EQ(+c->pitch, +src->pitch);
        EXPECT_EQ(+c->flags, k.flags);
        EXPECT_EQ(+c->windowSize, k.window);
        EXPECT_EQ(Tarnhold_ChildSource(seg(k.set, k.index)), src);
    }
    EXPECT_TRUE(seg(1, 19)->flags & TARNHOLD_SEG_LINK);
    EXPECT_FALSE(seg(3, 1)->flags & TARNHOLD_SEG_LINK) << "the copied link stays off";
}

TEST_F(Station, DifficultyLimitsTheChildrenToTheFirstEntries)
{
    struct Case {
        uint8_t difficulty;
        int32_t most;
    } cases[] = {{0, 4}, {3, 6}};  // 10 at difficulty 3, capped by the six mount points
    for (const Case &k : cases) {
        g_tarnholdRandomChildObjectLimit = (uint8_t)(2 * k.difficulty + 4);
        build(5);
        for (int32_t s = 0; s < TARNHOLD_SEGMENT_SETS; ++s)
            for (int32_t i = 0; i < g_tarnholdSegmentSets[s].segmentCount; ++i) {
                const TarnholdSegment *t = seg(s, i);
                if (t->flags & TARNHOLD_SEG_COPY) continue;
                int32_t filled = 0;
                for (int32_t c = 0; c < TARNHOLD_SEGMENT_CHILDREN; ++c) {
                    const uint16_t type = t->children[c].objectType;
                    const int none = t->objectType == 351 || (t->objectType == 356 && s == 7);
                    EXPECT_EQ(type != 0, c < k.most && !none) << "set " << s << " segment " << i;
                    if (!type) continue;
                    ++filled;
                    EXPECT_GE(type, 327);
                    EXPECT_LE(type, 347);
                    EXPECT_EQ(+t->children[c].orientationOffset, c % 2 == 0 ? 0x0080 : 0) << "up mounts turn";
                }
                EXPECT_LE(filled, k.most);
            }
    }
}

TEST_F(Station, ALayoutOutOfOrderIsBuiltAgainUpToItsLimitReproducibly)
{
    // No connection points: every segment at the origin, never in order.
    Tarnhold_FreeSegmentSets();
    memset(g_tarnholdObjectPointTables, 0, sizeof g_tarnholdObjectPointTables);
    Math_SeedRandom(9);
    ASSERT_EQ(Tarnhold_BuildSegmentSets(), 1);
    const uint64_t first = digest();
    const uint32_t after = g_randSeed;
    EXPECT_EQ(Tarnhold_AreSegmentSetStartDistancesOrdered(), 0);
    Tarnhold_FreeSegmentSets();
    Math_SeedRandom(9);
    g_tarnholdLastGeneratedRandomSegmentType = 0;
    Tarnhold_BuildSegmentSets();
    EXPECT_EQ(digest(), first);
    EXPECT_EQ(g_randSeed, after);
    // One pass draws fewer numbers than the 64.
    Tarnhold_FillObjectPointTables();
    build(9);
    EXPECT_NE(g_randSeed, after);
}

TEST_F(Station, SetUpShowsTheFirstFiveSegmentsWithThePlayerInside)
{
    start();
    ASSERT_EQ(g_tarnholdActive, 1);
    EXPECT_EQ(window(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(+mobiles[PLAYER].containingObject, g_tarnholdActiveSegmentObjIdx[0]);
    for (int32_t k = 0; k < 5; ++k) {
        const ObjectSlot *o = &table[g_tarnholdActiveSegmentObjIdx[k]];
        EXPECT_EQ(+o->objectType, +seg(0, k)->objectType);
        EXPECT_EQ(+o->worldX, +seg(0, k)->x);
        EXPECT_EQ(+o->yaw, +seg(0, k)->heading);
        EXPECT_EQ(+o->genus, 15);
        EXPECT_EQ(+o->flightGroup, GROUPS - 2);
        EXPECT_EQ(o->mobileObject, nullptr);
    }
    EXPECT_EQ(g_tarnholdSegmentChildInitialHitCount, 4);
    EXPECT_EQ(g_tarnholdReactorCoreRoomFgIdx, GROUPS - 1);
    EXPECT_EQ(g_tarnholdBentTubeBlueFgIdx, GROUPS - 14);
    EXPECT_EQ(g_collideSweepAllowUnownedTargets, 1);
}

TEST_F(Station, TheStationSweepsEveryCraftAndItsRicochetsHurtByDifficulty)
{
    const float scale[4] = {0.3f, 0.7f, 1.1f, 1.5f};
    for (uint8_t d = 0; d < 4; ++d) {
        SCOPED_TRACE(+d);
        g_flightDifficulty = d;
        start();
        EXPECT_EQ(g_collideSweepAllowUnownedTargets, 1);
        EXPECT_FLOAT_EQ(g_collideRicochetDamageScale, scale[d]);
        EXPECT_EQ(g_tarnholdRandomChildObjectLimit, 2 * d + 4);
        EXPECT_EQ(g_tarnholdSegmentChildInitialHitCount, 3 * d + 1);
        Tarnhold_Shutdown();
        EXPECT_EQ(g_collideSweepAllowUnownedTargets, 0);
        EXPECT_FLOAT_EQ(g_collideRicochetDamageScale, 1.0f);
        EXPECT_EQ(g_tarnholdSegmentSets[0].segments, nullptr);
    }
}

TEST_F(Station, EveryPeerBuildsTheTunnelFromTheMissionsSeed)
{
    start(0x51);
    const uint64_t first = digest();
    Tarnhold_Shutdown();
    start(0x51);
    EXPECT_EQ(digest(), first);
    Tarnhold_Shutdown();
    start(0x52);
    EXPECT_NE(digest(), first);
}

TEST_F(Station, AStationObjectGetsTheCraftRecordOnlyWhereItsSlotHasOne)
{
    g_modelTypeTable[326].model_def = 5;
    g_modelDefs[5].speed = 77, g_modelDefs[5].hull_strength = 900, g_modelDefs[5].hull_value_b = 90;
    g_modelDefs[5].shield_strength = 40;
    place(40, 326, 3, 10, 20, 30);
    MobileObject *m = give_mobile(40);
    m->craft = nullptr;  // a static object's mobile record, without a craft record
    m->containingObject = 7, m->speed = 9;
    Tarnhold_InitMobileObjectForType(326, 40);
    EXPECT_EQ(+m->containingObject, (int32_t)OBJECT_SLOT_NONE);
    EXPECT_EQ(+m->speed, 0);
    EXPECT_EQ(+m->modelSize, 600);
    EXPECT_EQ(+m->prevWorldPos[2], 30);
    EXPECT_EQ(+m->iff, 2);
    place(41, 326, 3, 0, 0, 0);
    CraftRecord *c = give_craft(41);
    c->hullDamage = 55;
    Tarnhold_InitMobileObjectForType(326, 41);
    EXPECT_EQ(+c->modelDefIndex, 5);
    EXPECT_EQ(+c->maxSpeed, 77);
    EXPECT_EQ(+c->hullStrength, 900);
    EXPECT_EQ(+c->hullValueB, 90);
    EXPECT_EQ(+c->shieldBank[0], 80);
    EXPECT_EQ(+c->hullDamage, 0) << "cleared in full";
    EXPECT_EQ(+c->lastCollisionSlot, -1);
    EXPECT_EQ(+c->ai.targetComponent, -1);
    EXPECT_EQ(+c->componentHp[47], 255);
    EXPECT_EQ(+c->systemFlagsWorking, 1023);
    g_modelDefs[5] = ModelDef{};
}

TEST_F(Station, AMissionWithoutItsRoleGroupsFliesPlain)
{
    start(0x34, 14);
    EXPECT_EQ(g_tarnholdActive, 0);
    EXPECT_EQ(g_tarnholdSegmentSets[0].segments, nullptr);
    EXPECT_EQ(g_collideSweepAllowUnownedTargets, 0);
    mobiles[PLAYER].containingObject = 5;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_tarnholdActiveSegmentCount, 0);
}

TEST_F(Station, AStepOfOneSegmentMovesOnlyTheEndsChildren)
{
    start();
    walk_to(10);
    ASSERT_EQ(window(), (std::vector<int32_t>{8, 9, 10, 11, 12}));
    TarnholdSegmentChild before[20][TARNHOLD_SEGMENT_CHILDREN];
    for (int32_t i = 0; i < 20; ++i) memcpy(before[i], seg(0, i)->children, sizeof before[i]);
    enter(11);
    EXPECT_EQ(window(), (std::vector<int32_t>{9, 10, 11, 12, 13}));
    for (int32_t i = 8; i <= 13; ++i)
        for (int32_t c = 0; c < TARNHOLD_SEGMENT_CHILDREN; ++c) {
            const TarnholdSegmentChild &now = seg(0, i)->children[c];
            if (!now.objectType) continue;
            SCOPED_TRACE(testing::Message() << "segment " << i << " child " << c);
            if (i == 8) {
                EXPECT_EQ(+now.objectSlot, OBJECT_SLOT_NONE);
                const ObjectSlot &was = table[before[i][c].objectSlot];
                EXPECT_TRUE(!was.objectType || was.signature != before[i][c].objectSignature) << "removed";
            } else if (i == 13) {
                ASSERT_NE(+now.objectSlot, OBJECT_SLOT_NONE);
                EXPECT_EQ(+table[now.objectSlot].signature, +now.objectSignature) << "spawned";
                EXPECT_EQ(+table[now.objectSlot].flightGroup, GROUPS - 4);
            } else {
                EXPECT_EQ(+now.objectSlot, +before[i][c].objectSlot) << "untouched";
                EXPECT_EQ(+now.objectSignature, +before[i][c].objectSignature);
            }
        }
}

TEST_F(Station, AChildHangsByItsOwnMountPointOnItsSegmentsMountPoint)
{
    start();
    int32_t checked = 0;
    for (int32_t i = 0; i < 5; ++i) {
        const TarnholdSegment *s = seg(0, i);
        for (int32_t k = 0; k < TARNHOLD_SEGMENT_CHILDREN; ++k) {
            const TarnholdSegmentChild &c = s->children[k];
            if (!c.objectType) continue;
            SCOPED_TRACE(testing::Message() << "segment " << i << " child " << k);
            const ObjectSlot *o = &table[c.objectSlot];
            EXPECT_EQ(+o->objectType, +c.objectType);
            EXPECT_EQ(+o->yaw, (uint16_t)(s->heading + (c.orientationOffset & 0xFF00)));
            EXPECT_EQ(+o->pitch, (uint16_t)(s->pitch + (uint16_t)(c.orientationOffset << 8)));
            EXPECT_EQ(+o->strength, g_tarnholdSegmentChildInitialHitCount);
            EXPECT_EQ(o->mobileObject, nullptr);
            int32_t at[3], own[3];
            Tarnhold_ComputeSegmentPointOffset(s, k, TARNHOLD_POINT_MOUNT, &at[0], &at[1], &at[2]);
            TarnholdSegment child = {};
            child.objectType = c.objectType, child.heading = o->yaw, child.pitch = o->pitch;
            Tarnhold_ComputeSegmentPointOffset(&child, 0, TARNHOLD_POINT_MOUNT, &own[0], &own[1], &own[2]);
            ASSERT_NE(own[0] | own[1] | own[2], 0);
            EXPECT_EQ(+o->worldX, +s->x + at[0] - own[0]);
            EXPECT_EQ(+o->worldY, +s->y + at[1] - own[1]);
            EXPECT_EQ(+o->worldZ, +s->z + at[2] - own[2]);
            ++checked;
        }
    }
    EXPECT_GT(checked, 10);
}

TEST_F(Station, TheWindowStopsAtTheEndsOfItsSet)
{
    start();
    struct Case {
        int32_t set, size, segment;
        std::vector<int32_t> shown;
    } cases[] = {
        {0, 5, 19, {15, 16, 17, 18, 19}},
        {0, 5, 1, {0, 1, 2, 3, 4}},
        {1, 9, 18, {16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {1, 9, 15, {11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {2, 9, 14, {6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "set " << k.set << " segment " << k.segment);
        g_tarnholdSegmentSetIdx = k.set;
        Tarnhold_ResizeActiveSegmentSlots(k.size);
        Tarnhold_UpdateActiveSegmentWindow(k.segment);
        EXPECT_EQ(window(), k.shown);
    }
    // A set shorter than the window shows from 0, and the slots past its end stay empty.
    g_tarnholdSegmentSetIdx = 2;
    g_tarnholdSegmentSets[2].segmentCount = 3;
    Tarnhold_UpdateActiveSegmentWindow(1);
    EXPECT_EQ(window(), (std::vector<int32_t>{0, 1, 2, -1, -1, -1, -1, -1, -1}));
    g_tarnholdSegmentSets[2].segmentCount = 15;
}

TEST_F(Station, TheLinkAtSegment17SwitchesToSet1AndRespawnsTheChildren)
{
    start();
    walk_to(14);
    // One child of segment 15 destroyed, one of segment 16 replaced by another object.
    TarnholdSegmentChild &gone = seg(0, 15)->children[0];
    TarnholdSegmentChild &reused = seg(0, 16)->children[1];
    ASSERT_NE(+gone.objectSlot, OBJECT_SLOT_NONE);
    ASSERT_NE(+reused.objectSlot, OBJECT_SLOT_NONE);
    Object_ClearSlotState(gone.objectSlot);
    const uint16_t reused_slot = reused.objectSlot;
    table[reused_slot].signature = (uint16_t)(reused.objectSignature + 1);
    enter(15);
    enter(16);
    enter(17);
    EXPECT_EQ(g_tarnholdSegmentSetIdx, 1);
    EXPECT_EQ(g_tarnholdCurrentSegmentIdx, 3);
    EXPECT_EQ(+gone.objectType, 0) << "forgotten, never spawned again";
    EXPECT_EQ(+reused.objectType, 0);
    EXPECT_NE(+table[reused_slot].objectType, 0) << "the other object keeps its slot";
    for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k) {
        const int32_t i = g_tarnholdActiveSegmentIdx[k];
        TarnholdSegment *src = Tarnhold_ChildSource(seg(1, i));
        ASSERT_NE(src, nullptr);
        for (const TarnholdSegmentChild &c : src->children)
            if (c.objectType) {
                ASSERT_NE(+c.objectSlot, OBJECT_SLOT_NONE) << "segment " << i;
                EXPECT_EQ(+table[c.objectSlot].signature, +c.objectSignature);
            }
    }
}

TEST_F(Station, AWindowSlotWithoutAPlaceholderIsSkipped)
{
    start();
    Object_ClearSlotState(g_tarnholdActiveSegmentObjIdx[2]);
    g_tarnholdActiveSegmentObjIdx[2] = OBJECT_SLOT_NONE;
    mobiles[PLAYER].containingObject = OBJECT_SLOT_NONE;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_tarnholdCurrentSegmentIdx, 0) << "no containing object matches the empty slot";
    enter(1);
    EXPECT_EQ(g_tarnholdCurrentSegmentIdx, 1);
}

TEST_F(Station, TheEntranceCameraSwingsIntoTheCockpit)
{
    start();
    PlayerRecord *p = &g_players[0];
    TarnholdTunnel_Update();
    EXPECT_EQ(g_tarnholdEntranceTransitionState, 1) << "started on the first frame";
    EXPECT_EQ(+p->camera.camDistance, 2 * 600 + 200);
    EXPECT_EQ(+p->camera.camLookPitch, (int16_t)0xEFFF);
    EXPECT_EQ(+p->camera.camLookYaw, 0x7800);
    g_elapsedTicks = 300;
    TarnholdTunnel_Update();  // 500 left: range shrinks, the offsets still wait
    EXPECT_EQ(+p->camera.camDistance, 500 * 600 / 400 + 200);
    EXPECT_EQ(+p->camera.camLookYaw, 0x7800);
    g_elapsedTicks = 250;
    TarnholdTunnel_Update();  // 250 left
    EXPECT_EQ(+p->camera.camLookPitch, (int16_t) ~(250 * 4096 / 500));
    EXPECT_EQ(+p->camera.camLookYaw, 250 * 30720 / 500);
    crafts[PLAYER].state = 7;
    TarnholdTunnel_Update();
    TarnholdTunnel_Update();
    EXPECT_EQ(g_tarnholdEntranceTransitionState, 2);
    EXPECT_EQ(+crafts[PLAYER].state, 0);
    EXPECT_EQ(+p->camera.hudViewState, 19);
}

TEST_F(Station, EntranceAndExitEndTheMissionOnlyFromInside)
{
    start();
    table[PLAYER].worldY = 0;  // flown up to the entrance from the start 35,000 back
    g_flightMissionEndPending = 0;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_flightMissionEndPending, 0) << "at the entrance, not yet armed";
    g_tarnholdEntranceProximityArmed = 1;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_flightMissionEndPending, 1);
    g_flightMissionEndPending = 0;
    table[PLAYER].worldX = 40000;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_flightMissionEndPending, 0) << "too far";
    // The exit: set 7's last segment, the player in or out of its placeholder.
    g_tarnholdSegmentSetIdx = 7;
    Tarnhold_ResizeActiveSegmentSlots(5);
    Tarnhold_UpdateActiveSegmentWindow(16);
    const int32_t k = 4;
    ASSERT_EQ(g_tarnholdActiveSegmentIdx[k], 16);
    const ObjectSlot *exit = &table[g_tarnholdActiveSegmentObjIdx[k]];
    table[PLAYER].worldX = exit->worldX + 100, table[PLAYER].worldY = exit->worldY, table[PLAYER].worldZ = exit->worldZ;
    Tarnhold_UpdateTunnelExitSegment(k, 3, 5);
    EXPECT_EQ(g_flightMissionEndPending, 0) << "near it but in another segment";
    Tarnhold_UpdateTunnelExitSegment(k, k, 5);
    EXPECT_EQ(g_flightMissionEndPending, 1);
}

TEST_F(Station, TheSetUpStartsTheFollowChainAndTheStepRecordsTheLeader)
{
    start();
    EXPECT_EQ(g_tarnholdFollowLeaderObjIdx, PLAYER);
    EXPECT_EQ(g_tarnholdFollowRefreshPending, 1);
    EXPECT_EQ(g_tarnholdPathHistory.points[29].y, -500);
    EXPECT_EQ(table[PLAYER].worldY, -35000) << "placed at the start";
    EXPECT_EQ(+crafts[PLAYER].state, 9);
    g_elapsedTicks = 60;
    TarnholdTunnel_Update();
    EXPECT_EQ(g_tarnholdPathHistory.writeIndex, 1) << "the tunnel step records the leader";
    EXPECT_EQ(g_tarnholdPathHistory.points[0].y, -35000);
    EXPECT_EQ(g_tarnholdPathHistory.points[0].dt, 60);
}

TEST_F(Station, ScriptedObjectsSitOnTheirParentsPoints)
{
    start();
    auto at = [](int32_t row) { return &table[g_tarnholdScriptedObjectDefs[row].objectSlot]; };
    auto point = [](const ObjectSlot *o, int32_t i, int32_t out[3]) {
        TarnholdSegment s = {};
        s.objectType = o->objectType, s.heading = o->yaw, s.pitch = o->pitch;
        Tarnhold_ComputeSegmentPointOffset(&s, i, TARNHOLD_POINT_CONNECTION, &out[0], &out[1], &out[2]);
    };
    struct Case {
        int32_t row, parent_row, set, segment, parent_point;
        uint16_t heading;
    } cases[] = {
        {0, -1, 4, 14, 1, 0},  {1, 0, 0, 0, 1, 0x4000}, {3, -1, 7, 16, 2, 0},  {6, -1, 1, 6, 2, 0},
        {10, -1, 3, 18, 2, 0}, {13, -1, 2, 14, 1, 0},   {15, -1, 2, 14, 3, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "row " << k.row);
        const ObjectSlot *o = at(k.row);
        ObjectSlot parent = {};
        if (k.parent_row >= 0) {
            parent = *at(k.parent_row);
        } else {
            const TarnholdSegment *s = seg(k.set, k.segment);
            parent.objectType = s->objectType, parent.yaw = s->heading, parent.pitch = s->pitch;
            parent.worldX = s->x, parent.worldY = s->y, parent.worldZ = s->z;
        }
        int32_t off[3], own[3];
        point(&parent, k.parent_point, off);
        point(o, 0, own);
        EXPECT_EQ(+o->objectType, g_tarnholdScriptedObjectDefs[k.row].objectType);
        EXPECT_EQ(+o->yaw, (uint16_t)(parent.yaw + k.heading));
        EXPECT_EQ(+o->worldX, parent.worldX + off[0] - own[0]);
        EXPECT_EQ(+o->worldY, parent.worldY + off[1] - own[1]);
        EXPECT_EQ(+o->worldZ, parent.worldZ + off[2] - own[2]);
    }
    // The focus chamber stands at set 3 segment 18's origin with its angles.
    const ObjectSlot *chamber = &table[g_tarnholdFocusChamberObjIdx];
    EXPECT_EQ(+chamber->worldX, +seg(3, 18)->x);
    EXPECT_EQ(+chamber->worldZ, +seg(3, 18)->z);
    EXPECT_EQ(+chamber->yaw, +seg(3, 18)->heading);
    EXPECT_EQ(+chamber->pitch, +seg(3, 18)->pitch);
    EXPECT_EQ(g_tarnholdFocusChamberSegmentIdx, 18);
    EXPECT_EQ(+chamber->flightGroup, GROUPS - 7);
    EXPECT_EQ(g_tarnholdReactorCylinderObjIdx, OBJECT_SLOT_NONE) << "no cylinder without hardware 3D";
    EXPECT_EQ(g_tarnholdScriptedObjectDefs[2].objectSlot, -1);
    EXPECT_EQ(g_tarnholdPowerSourceLinkedFocusLensObjIdx, g_tarnholdScriptedObjectDefs[15].objectSlot);
    EXPECT_EQ(at(13)->signature, 0xFFFF);
    // The bent tubes leave only their groups' start points.
    for (int32_t row : {4, 8}) {
        EXPECT_EQ(g_tarnholdScriptedObjectDefs[row].objectSlot, -1);
        const FlightGroup *g =
            &g_missionFlightGroups[row == 4 ? g_tarnholdBentTubeGrayFgIdx : g_tarnholdBentTubeBlueFgIdx];
        int32_t off[3];
        TarnholdSegment s0 = *seg(0, 0);
        Tarnhold_ComputeSegmentPointOffset(&s0, 2, TARNHOLD_POINT_CONNECTION, &off[0], &off[1], &off[2]);
        EXPECT_EQ(+g->startPoints[0].x, (int16_t)((s0.x + off[0]) >> 8));
        EXPECT_EQ(+g->startPoints[0].z, (int16_t)((s0.z + off[2]) >> 8));
    }
    for (int32_t s = 0; s < SLOTS; ++s)
        if (table[s].objectType == 329 || table[s].objectType == 338) {
            EXPECT_EQ(+table[s].flightGroup, GROUPS - 4) << "only children";
        }
}

TEST_F(Station, TheCylinderStandsWithHardware3D)
{
    g_useHardware3D = 1;
    start();
    EXPECT_NE(g_tarnholdReactorCylinderObjIdx, OBJECT_SLOT_NONE);
    g_useHardware3D = 0;
}

}  // namespace
