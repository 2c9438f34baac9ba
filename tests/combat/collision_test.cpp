// The broad phase (rough distance, contact times, sorted lists), the swept model and box tests,
// the hit radius, the collision pass's young-object and retest rules, and collisions switched off.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "classic_render/glow_mark.h"
#include "combat/collision_support.h"
#include "combat/effects.h"
#include "combat/laser.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"

namespace {

using namespace combat_world;

// Common ground for the tests below: a freshly opened world with its slot ranges, an empty model
// definition table and zeroed switches. A test puts objects in slots with mover, writes the path
// to be swept into the collision globals with stage and stage_still_target, then calls a collide
// function that takes the slots and reads the path from those globals.
class Combat : public ModelSlotsTest {
   protected:
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        open_world();
        lay_ranges();
        // The collision pass takes these ticks off a contact time at each step, so a time of 0
        // reads -8, -16 and -24 after three passes in the retest test.
        g_elapsedTicks = 8;
        g_flightCollisionsEnabled = 1;
        g_collisionStagedModelProbe = 0;
        g_collideSweepAllowUnownedTargets = 0;
        // Pass::craft points its object types at row 0 and relies on that row being all zero.
        memset(g_modelDefs, 0, sizeof g_modelDefs);
    }
    void TearDown() override
    {
        reset_globals();
        memset(g_modelDefs, 0, sizeof g_modelDefs);
        // Some tests switch collisions off as they run, so the switch is put back on here and does
        // not reach tests of other fixtures in the same program.
        g_flightCollisionsEnabled = 1;
        ModelSlotsTest::TearDown();
    }
    // A mobile object of the type and radius at the point.
    MobileObject *mover(int32_t slot, uint16_t type, uint8_t genus, int32_t x, int32_t y, int32_t z, int32_t radius)
    {
        place(slot, type, genus, x, y, z);
        // The radius is kept in the type's row and not in the object, so two movers of one type
        // share whichever radius was given last. Tests that need different radii use different
        // types.
        g_modelTypeTable[type].value = radius;
        MobileObject *m = give_mobile(slot);
        m->ownerSlot = OBJECT_SLOT_NONE;
        return m;
    }
    // Lays the mover's path for this step, from the given point to where the slot stands now. The
    // end is read from the object table at the time of the call, so a test that moves the object
    // has to do so first and stage again afterwards.
    static void stage(int32_t mover_slot, const int32_t from[3])
    {
        const ObjectSlot *o = &table[mover_slot];
        g_collisionSegmentStartWorldX = from[0], g_collisionSegmentStartWorldY = from[1];
        g_collisionSegmentStartWorldZ = from[2];
        g_collisionProbeWorldX = o->worldX, g_collisionProbeWorldY = o->worldY, g_collisionProbeWorldZ = o->worldZ;
    }
    // Start and end of the target's own path are the same point, so the target did not move this
    // step. The pair test collide_lasercraftcollide gets this staging before it is called; the
    // tests that call the model sweep directly do without it.
    static void stage_still_target(int32_t slot)
    {
        const ObjectSlot *o = &table[slot];
        g_collisionSweepStartX = g_collisionSweepEndX = o->worldX;
        g_collisionSweepStartY = g_collisionSweepEndY = o->worldY;
        g_collisionSweepStartZ = g_collisionSweepEndZ = o->worldZ;
    }
    // Loads a cube reaching from -h to h on each axis as the type's model. It is one mesh of type
    // 1 with no explosion flags, so it is not a damageable component. A nonzero reversed swaps the
    // second and fourth corner of each face, which turns the winding but leaves the stored normals
    // outward.
    void cube(uint16_t type, float h, int reversed)
    {
        formats::OptWriter w;
        CubeMesh(w, h, reversed);
        Place(type, w);
    }
};

// All rows fit one rule: the leading axis whole, plus a quarter of each other axis, each quarter
// cut to a whole number. So (-400, 100, 200) gives 400 + 25 + 50 = 475 and (7, 7, 7) gives 7 + 1 +
// 1 = 9. When x and y tie, z leads even if it is 0: (100, 100, 0) gives 0 + 25 + 25 = 50, far
// below the true 141.
TEST_F(Combat, RoughDistanceLetsTheThirdAxisLeadOnATie)
{
    struct Case {
        int32_t x, y, z;
        uint32_t d;
    } cases[] = {{100, 100, 0, 50}, {100, 0, 100, 125}, {0, 100, 100, 125}, {-400, 100, 200, 475},
                 {7, 7, 7, 9},      {0, 0, -9, 9},      {100, 20, 0, 105}};
    for (const Case &c : cases) {
        EXPECT_EQ(collide_roughdistance3d(c.x, c.y, c.z), c.d) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(g_approxDist, (int32_t)c.d);
    }
    // The second entry point follows the same tie rule.
    EXPECT_EQ(collide_roughdistance3du(100, 100, 0), 50u);
}

// The moving rows work out as (29,700 >> 8) = 116, then 116 * 13275 / 1600 = 962 ticks. At a
// distance of 150 the two radii of 100 already overlap, so the time is 0 without any speed. The
// last row is the counterpart of the -1000 row: a type-21 craft that does not aim at the list's
// owner gets the plain time.
TEST_F(Combat, ContactTimesOverlapStillnessAndTheTargetBonus)
{
    struct Case {
        int32_t distance;
        uint16_t speed_a, speed_b, type_b;
        int aims_at_a;
        int inserted;
        int32_t ticks;
    } cases[] = {
        // g = 30,000 - 100 - 100; ((g - 100) >> 8) * 13275 / ((100 << 12 + 0) >> 8).
        {30000, 100, 0, 10, 0, 1, (int32_t)(((30000 - 200 - 100) >> 8) * 13275 / ((100 << 12) >> 8))},
        {150, 0, 0, 10, 0, 1, 0},      // overlapping spheres: 0 whatever the speed
        {30000, 0, 0, 10, 0, 0, 0},    // both still and apart: not entered
        {150, 0, 0, 21, 1, 1, -1000},  // a type-21 craft aiming at the owner sorts first
        {30000, 100, 0, 21, 0, 1, (int32_t)(((30000 - 200 - 100) >> 8) * 13275 / ((100 << 12) >> 8))},
    };
    for (const Case &c : cases) {
        // The world is reopened for each row, so an entry made by one row does not count in the
        // next.
        open_world();
        lay_ranges();
        MobileObject *a = mover(1, 10, 0, 0, 0, 0, 100);
        MobileObject *b = mover(2, c.type_b, 0, c.distance, 0, 0, 100);
        g_modelTypeTable[10].model_def = 0xFFFF;
        g_modelTypeTable[21].model_def = 0xFFFF;
        // Projectile-mode objects move at their own speed.
        a->motionClass = b->motionClass = 1;
        a->speed = c.speed_a, b->speed = c.speed_b;
        CraftRecord *cb = give_craft(2);
        // The target is a slot number, and slot 1 is the owner of the list being filled. The other
        // rows get a craft record too, but one that aims at nothing.
        cb->ai.target = c.aims_at_a ? 1 : OBJECT_SLOT_NONE;
        collide_InsertMobileObjectProximityCandidate(&a->proximity, 1, 2);
        ASSERT_EQ(+a->proximity.count, c.inserted) << c.distance << " " << c.type_b;
        if (c.inserted) {
            EXPECT_EQ(+a->proximity.contactTicks[0], c.ticks) << c.distance << " " << c.type_b;
        }
    }
}

// Fills the list with times 10, 20, ... and slots 100, 101, ... directly.
static void fill(ProximityList *l, int32_t n)
{
    // With n = 16 the list ends in slot 115 at time 160, with n = 3 in slot 102 at time 30.
    // Entries from n on keep what an earlier case left there; the count alone says how far the
    // list is valid.
    l->count = (uint8_t)n;
    for (int32_t i = 0; i < n; ++i) l->contactTicks[i] = 10 * (i + 1), l->slots[i] = (uint16_t)(100 + i);
    // The largest signed 16-bit value, so that a lowering of the countdown by the insertion shows.
    l->refreshCountdown = 32767;
}

// The cases share one list and one candidate in slot 2 whose contact time comes out as 55. Between
// them fill lays a new list, and single entries are then changed by hand to set up a tie, a later
// duplicate and an earlier one.
TEST_F(Combat, InsertionKeepsOrderAndAFullListGivesUpItsLastEntry)
{
    // A candidate at a chosen time: a projectile-mode mover at speed 256 << 4 closing on a still one.
    MobileObject *a = mover(1, 10, 0, 0, 0, 0, 0);
    g_modelTypeTable[10].model_def = 0xFFFF;
    a->motionClass = 1;
    a->speed = 256;
    // Works backwards from a wanted time to a distance and returns the time that distance really
    // gives. Both radii are 0, so the distance is the whole gap. The + 1 makes up for the division
    // rounding down: 55 gives 17 steps of 256 and comes back as 55, while 500 gives 155 steps and
    // comes back as 502. Compare with the returned value, not with the one asked for.
    auto candidate_at = [&](int32_t slot, int32_t ticks) {
        // t = (g >> 8) * 13275 / ((256 << 12) >> 8) = (g >> 8) * 13275 / 4096
        const int32_t g = (ticks * 4096 / 13275 + 1) << 8;
        mover(slot, 11, 0, g, 0, 0, 0)->motionClass = 5;
        int32_t t;
        (void)t;
        return (int32_t)(((g >> 8) * 13275) / 4096);
    };
    ProximityList *l = &a->proximity;

    fill(l, 16);
    const int32_t t = candidate_at(2, 55);
    collide_InsertMobileObjectProximityCandidate(l, 1, 2);
    EXPECT_EQ(+l->count, 16);
    EXPECT_EQ(+l->slots[5], 2) << "between 50 and 60";
    EXPECT_EQ(+l->slots[15], 114) << "the sixteenth entry is dropped";
    // Slot 115 would have been met at time 160 and the list no longer holds it, so the next
    // rebuild must come no later than that.
    EXPECT_EQ(+l->refreshCountdown, 160) << "lowered to the dropped entry's time";

    // The time of 502 lies past the last entry's 160, so the candidate would be the seventeenth.
    // It is left out, yet its time still lowers the countdown, here to 502, so that a rebuild can
    // pick it up.
    fill(l, 16);
    const int32_t late = candidate_at(3, 500);
    collide_InsertMobileObjectProximityCandidate(l, 1, 3);
    EXPECT_EQ(+l->count, 16);
    EXPECT_EQ(+l->slots[15], 115) << "appending to a full list stores nothing";
    EXPECT_EQ(+l->refreshCountdown, late < 32767 ? late : 32767);

    fill(l, 3);
    // The list now holds times 10, 55 and 60. The candidate's 55 goes behind the equal one and
    // ahead of the 60, at index 2.
    l->contactTicks[1] = t, l->contactTicks[2] = t + 5;  // an equal time already there
    collide_InsertMobileObjectProximityCandidate(l, 1, 2);
    EXPECT_EQ(+l->slots[2], 2) << "equal times go after the existing entry";
    EXPECT_EQ(+l->count, 4);

    // The times become 10, 1000 and 2000. The walk finds the place for 55 at index 1 and stops, so
    // it does not come to the candidate's old entry at index 2.
    fill(l, 3);
    l->slots[2] = 2;  // the candidate sits further down, after a larger time
    l->contactTicks[1] = 1000, l->contactTicks[2] = 2000;
    collide_InsertMobileObjectProximityCandidate(l, 1, 2);
    int copies = 0;
    for (int i = 0; i < l->count; ++i) copies += l->slots[i] == 2;
    EXPECT_EQ(copies, 2) << "a candidate beyond the insertion point is entered twice";

    // The times become 1, 20 and 30. The walk meets the candidate at index 0, gives it the time 55
    // and carries it behind the 30, so slots 101 and 102 each move up one place and the count
    // stays at 3.
    fill(l, 3);
    l->slots[0] = 2;  // met before the insertion point: updated in place and moved back
    l->contactTicks[0] = 1;
    collide_InsertMobileObjectProximityCandidate(l, 1, 2);
    EXPECT_EQ(+l->count, 3);
    EXPECT_EQ(+l->slots[2], 2);
    EXPECT_EQ(+l->contactTicks[2], t);
}

TEST_F(Combat, StillObjectsAreNotInsertedAndResetsReachOnlyPlayers)
{
    MobileObject *a = mover(1, 10, 0, 0, 0, 0, 10);
    mover(2, 10, 0, 50000, 0, 0, 10);
    g_modelTypeTable[10].model_def = 0xFFFF;
    a->motionClass = 5;
    table[2].mobileObject->motionClass = 5;
    collide_InsertMobileObjectProximityCandidate(&a->proximity, 1, 2);
    EXPECT_EQ(+a->proximity.count, 0);

    // A static appears: every player-flown craft hears of it, no computer pilot.
    MobileObject *player = mover(3, 10, 0, 0, 0, 0, 10);
    // The player has to move: a still pair that does not touch gets no contact time and would not
    // be entered, whoever flies the craft.
    player->motionClass = 1, player->speed = 100;
    table[3].ownerPlayer = 0;
    place(50, 12, 9, 40000, 0, 0);
    g_modelTypeTable[12].value = 10;
    collide_ResetObjectProximityForSlot(50);
    EXPECT_EQ(+player->proximity.count, 1);
    EXPECT_EQ(+player->proximity.slots[0], 50);
    EXPECT_EQ(+a->proximity.count, 0);

    // A mobile object's reset empties its list for the next rebuild.
    player->proximity.refreshCountdown = 99;
    collide_ResetObjectProximityForSlot(3);
    EXPECT_EQ(+player->proximity.count, 0);
    EXPECT_EQ(+player->proximity.refreshCountdown, 0);
}

// A single refresh, for slot 1, is checked in three lists. It fills the fighter's own list and
// also enters the fighter in the lists of the craft it met, so a refresh of one object writes to
// the lists of others.
TEST_F(Combat, AiFightersKeepOnlyStaticsAndOthersLearnOfThem)
{
    MobileObject *fighter = mover(1, 10, 0, 0, 0, 0, 10);
    MobileObject *capital = mover(2, 13, 3, 20000, 0, 0, 500);
    MobileObject *player = mover(3, 10, 0, 9000, 0, 0, 10);
    table[3].ownerPlayer = 0;
    give_craft(1), give_craft(2), give_craft(3)->systemFlagsWorking = 0x3FF;
    table[1].flightGroup = 1, table[2].flightGroup = 2, table[3].flightGroup = 3;
    // The two statics share genus, place and radius, so the type alone decides which of them the
    // fighter keeps.
    place(50, 223, 9, 30000, 0, 0);  // a mine
    place(51, 12, 9, 30000, 0, 0);   // some other static
    g_modelTypeTable[223].value = g_modelTypeTable[12].value = 10;
    // All three craft move, because a pair that is still and apart would be left out for that
    // reason and would hide the rule under test.
    for (int32_t s : {1, 2, 3}) table[s].mobileObject->motionClass = 1, table[s].mobileObject->speed = 300;
    collide_RefreshMobileObjectProximityCandidates(&fighter->proximity, 1);
    ASSERT_EQ(+fighter->proximity.count, 1);
    EXPECT_EQ(+fighter->proximity.slots[0], 50) << "only the mine";
    EXPECT_EQ(+capital->proximity.count, 1) << "the capital ship learned of the fighter";
    EXPECT_EQ(+player->proximity.count, 1) << "and so did the player";
}

TEST_F(Combat, TheWalkReachesFacesDeepInTheModel)
{
    // The cube under 100 nested groups: the walk's depth limit lies beyond what a model holds.
    formats::OptWriter w;
    int node = CubeMesh(w, 100.0f, 0);
    // CubeMesh has entered the cube as a root of its own. Left there, the cube would be found at
    // the top level and the nested groups would prove nothing.
    w.roots.clear();
    for (int level = 0; level < 100; ++level) {
        const int group = OptAddGroup(w, OPT_NODE_GROUP, "");
        OptAddChild(w, group, node);
        node = group;
    }
    w.roots.push_back(node);
    ASSERT_TRUE(Place(202, w));
    place(5, 202, 3, 0, 0, 0);
    give_mobile(5);
    mover(1, 280, 6, 0, 0, 0, 1);
    const int32_t from[3] = {-500, 0, 0};
    stage(1, from);
    // The result is the number of the mesh hit, counted from 1, so mesh 1 goes with
    // componentHp[0]. A miss gives 0.
    EXPECT_EQ(collide_CheckSweptModelCollision(1, 5), 1);
}

// The plane is treated as a layer 10 units thick on each side. A path that starts inside it hits
// at fraction 0, as from 5 to -100, and one that ends inside it hits at 1. Otherwise the crossing
// counts, from either side: -100 to 300 crosses after 100 of 400 units, 0.25. An end at exactly 10
// is still outside.
TEST_F(Combat, TheFacePlaneTestWithinTenIsAHitAtTheEnd)
{
    const float n[3] = {0, 0, 1}, p[3] = {0, 0, 0};
    struct Case {
        float z0, z1;
        int hit;
        float fraction;
    } cases[] = {
        {100, 9.9f, 1, 1.0f}, {100, -9.9f, 1, 1.0f}, {5, -100, 1, 0.0f},    {100, -100, 1, 0.5f},
        {100, 10, 0, 0},      {100, 20, 0, 0},       {-100, 300, 1, 0.25f},
    };
    g_collidePlaneEpsilonPos = 10.0f, g_collidePlaneEpsilonNeg = -10.0f;
    for (const Case &c : cases) {
        const float s[3] = {0, 0, c.z0}, e[3] = {0, 0, c.z1};
        // Starts outside the range 0 to 1, so a hit that did not write its fraction would fail the
        // comparison.
        float f = -1;
        EXPECT_EQ(collide_IntersectSegmentWithFacePlane(n, p, s, e, &f), c.hit) << c.z0 << " to " << c.z1;
        if (c.hit) {
            EXPECT_FLOAT_EQ(f, c.fraction) << c.z0 << " to " << c.z1;
        }
    }
}

TEST_F(Combat, PointInPolygonTakesEitherWinding)
{
    const float verts[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const float n[3] = {0, 0, 1};
    // A face lists up to four corners, with -1 as the last one for a triangle. The triangle covers
    // the half of the square where y is at most x, so (2, 8) lies in the square but not in the
    // triangle, and a -1 that was not taken as the end would matter.
    const int32_t ccw[4] = {0, 1, 2, 3}, cw[4] = {0, 3, 2, 1}, tri[4] = {0, 1, 2, -1};
    const float inside[3] = {5, 5, 0}, outside[3] = {15, 5, 0}, edge[3] = {5, 0, 0}, tri_out[3] = {2, 8, 0};
    EXPECT_TRUE(collide_PointInFacePolygon(n, verts, ccw, inside));
    EXPECT_TRUE(collide_PointInFacePolygon(n, verts, cw, inside));
    EXPECT_FALSE(collide_PointInFacePolygon(n, verts, ccw, outside));
    EXPECT_FALSE(collide_PointInFacePolygon(n, verts, cw, outside));
    EXPECT_TRUE(collide_PointInFacePolygon(n, verts, ccw, edge)) << "zero counts as non-negative";
    EXPECT_FALSE(collide_PointInFacePolygon(n, verts, tri, tri_out));
}

// The path runs 500 units from x -500 to the origin and meets the near face at x -100 after 400 of
// them, a fraction of 0.8. The reported 0.7 puts the hit 350 units along the path, at x -150,
// which is 50 short of the face. The offset is thus counted from the start of the path and not
// from the target.
TEST_F(Combat, ACubeIsHitForEitherWindingAndTheOffsetBacksOff)
{
    for (int reversed = 0; reversed < 2; ++reversed) {
        cube(200, 100.0f, reversed);
        place(5, 200, 3, 0, 0, 0);
        give_mobile(5);
        mover(1, 280, 6, 0, 0, 0, 1);
        const int32_t from[3] = {-500, 0, 0};
        stage(1, from);
        EXPECT_EQ(collide_CheckSweptModelCollision(1, 5), 1) << "winding " << reversed;
        EXPECT_NEAR(g_collideSweepHitFraction, 0.7f, 1e-5f) << "0.8 backed off by 0.1";
        EXPECT_EQ(g_collisionHitOffsetX, 350);
        EXPECT_EQ(g_collisionHitOffsetY, 0);
        EXPECT_FLOAT_EQ(g_collisionHitPlane[3], -1.0f) << "the near face's normal";
        // The model sweep leaves this at 0 and the box test sets it to 1, so whoever reads the hit
        // can tell which of the two found it.
        EXPECT_EQ(+g_collisionHitInWorld, 0);
        // A miss beside the cube, and a dead mesh, hit nothing.
        const int32_t beside[3] = {-500, 300, 0};
        table[1].worldY = 300;
        stage(1, beside);
        EXPECT_EQ(collide_CheckSweptModelCollision(1, 5), 0);
        table[1].worldY = 0;
        stage(1, from);
        // Index 0 belongs to mesh 1, the cube's one mesh. At 0 the sweep passes through the mesh
        // as if it were not there, and with 16 below it is solid again.
        give_craft(5)->componentHp[0] = 0;
        EXPECT_EQ(collide_CheckSweptModelCollision(1, 5), 0) << "a destroyed mesh";
        crafts[5].componentHp[0] = 16;
        EXPECT_EQ(collide_CheckSweptModelCollision(1, 5), 1);
        // As a large target (radius above 1,094) the pair test reaches the model only for a
        // mover that moved; resting on the face it would report a hit at once.
        g_modelTypeTable[200].value = 1200;
        stage_still_target(5);
        // The answer is in the low 16 bits: a mesh number from the model sweep, 0xFFFF from the
        // box test, which names no mesh, and 0 for a miss.
        EXPECT_EQ(collide_lasercraftcollide(1, 5) & 0xFFFF, 1);
        table[1].worldX = -100;
        const int32_t resting[3] = {-100, 0, 0};
        stage(1, resting);
        EXPECT_EQ(collide_CheckSweptModelCollision(1, 5), 1) << "the model alone reports the face";
        EXPECT_EQ(collide_lasercraftcollide(1, 5) & 0xFFFF, 0) << "a still mover never hits a large target";
        table[1].worldX = 0;
        // Takes the craft record off again, so that the second winding starts as the first did,
        // with a target that has no component strengths.
        table[5].mobileObject->craft = nullptr;
    }
}

// The bad face and the intact one cover the same square across the path. A hit in the second and
// third rows therefore shows that a corner index outside the list costs just its own face, and
// that the walk goes on to the next one.
TEST_F(Combat, BadFacesAndShortVertexListsAreSkipped)
{
    struct Case {
        int vertices;       // of the mesh's list, the two corners included
        int32_t bad_index;  // the first face's first corner
        int32_t expect;     // hit mesh
    } cases[] = {
        {10, 0, 1},   // the cube as it is
        {10, 10, 1},  // one face points past the list: skipped, the others still hit
        {10, -7, 1},
        {1, 0, 0},  // a list of one vertex: nothing in the mesh is tested
    };
    for (const Case &k : cases) {
        formats::OptWriter w;
        const float h = 100;
        std::vector<float> v;
        for (int i = 0; i < 8; ++i) v.insert(v.end(), {i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
        v.insert(v.end(), {-h, -h, -h, h, h, h});
        // Ten vertices are the eight corners and the two bounds, so valid indices run from 0 to 9
        // and the 10 in the second row is the first one past the end. Cut to one vertex, the list
        // is too short to hold the two bounds it should end with.
        v.resize((size_t)k.vertices * 3);
        // The near face (x = -h) twice: first with the bad corner, then intact.
        std::vector<int32_t> quads = {k.bad_index, 2, 6, 4, 0, 2, 6, 4};
        if (k.bad_index == -1) quads = {0, 0, 0, -1};
        OptMeshDescriptor d = {};
        for (int j = 0; j < 3; ++j) d.bounds_min[j] = -h, d.bounds_max[j] = h;
        int root = OptAddGroup(w, OPT_NODE_GROUP, "");
        OptAddChild(w, root, OptAddMeshDescriptor(w, d));
        int verts = OptAddMeshVertices(w, v);
        OptAddChild(w, root, verts);
        OptAddChild(w, verts, OptAddFaceDataWithNormals(w, (int32_t)quads.size(), quads, {-1, 0, 0, -1, 0, 0}));
        w.roots.push_back(root);
        Place(201, w);
        if (k.bad_index == -1) table[1].worldX = -100;  // the one vertex lies on the path
        place(5, 201, 3, 0, 0, 0);
        give_mobile(5);
        mover(1, 280, 6, 0, 0, 0, 1);
        const int32_t from[3] = {-500, 0, 0};
        stage(1, from);
        EXPECT_EQ(collide_CheckSweptModelCollision(1, 5), k.expect) << k.vertices << " " << k.bad_index;
    }
}

TEST_F(Combat, TurningMeshesAreWalkedTurnedAndSkippedForPlayers)
{
    // A slab long along x, turning about the model's z axis. The path runs along x at 500
    // beside it: the still slab is missed, turned a quarter it lies across the path.
    formats::OptWriter w;
    const int root = BoxMesh(w, 1000, 50, 50, 0);
    OptRotationScale r = {};
    // The largest signed 16-bit value is a full unit in fixed point, so the axis is plain z.
    r.rotation_axis[2] = 32767;
    OptAddChild(w, root, OptAddRotationScale(w, r));
    Place(202, w);
    struct Case {
        uint8_t turn;
        int32_t owner;  // of the mover
        int course;
        int32_t hit;
        const char *what;
    } cases[] = {
        {0, -1, 0, 0, "still: the path passes beside the slab"},
        {64, -1, 0, 1, "a quarter turn lays the slab across the path"},
        {192, -1, 0, 1, "three quarters: across the other way"},
        {128, -1, 0, 0, "half a turn: beside it again"},
        {64, 0, 0, 0, "a player's shot ignores turning parts"},
        {64, 0, 1, 1, "except in the obstacle course"},
    };
    for (const Case &k : cases) {
        place(5, 202, 3, 0, 0, 0);
        MobileObject *t = give_mobile(5);
        // The target's side, forward and up rows are set to world x, y and z. Model and world axes
        // then agree, and the still slab reaches from x -1000 to 1000 but just 50 to each side in
        // y, well clear of the path at y 500. A quarter turn makes it reach 1,000 in y.
        memset(t->axes, 0, sizeof t->axes);
        t->axes[OBJECT_AXIS_SIDE][0] = t->axes[OBJECT_AXIS_FORWARD][1] = t->axes[OBJECT_AXIS_UP][2] = 32767;
        CraftRecord *c = give_craft(5);
        c->componentHp[0] = 255;
        // A full turn is 256 steps, so 64 is a quarter. Index 0 is mesh 1, as with the component
        // strengths.
        c->meshRotation[0] = k.turn;
        mover(1, 280, 6, 2000, 500, 0, 1);
        table[1].ownerPlayer = k.owner;
        g_obstacleCourseModeActive = k.course;
        const int32_t from[3] = {-2000, 500, 0};
        stage(1, from);
        EXPECT_EQ(collide_CheckSweptModelCollision(1, 5), k.hit) << k.what;
        // The local sweep skips the same turning parts for a player's viewer.
        if (k.turn && k.owner == 0 && !k.course) {
            // This path runs along y through the slab's centre, which it would meet at any angle.
            // A result of 0 therefore means that the part was left out, not that the path went by.
            const float across[3] = {0, -2000, 0}, along[3] = {0, 2000, 0};
            EXPECT_EQ(collide_CheckLocalSweepAgainstObjectModel(1, 5, along, across, -1, 1), 0) << k.what;
            table[1].ownerPlayer = -1;
            EXPECT_EQ(collide_CheckLocalSweepAgainstObjectModel(1, 5, along, across, -1, 1), 1)
                << "an AI viewer sees the turning slab";
        }
        g_obstacleCourseModeActive = 0;
        table[5].mobileObject->craft = nullptr;
    }
}

// The prediction runs a trial sweep through the same globals that a real collision test is staged
// in. It has to put them back, or a prediction made between staging and testing would change the
// path being tested.
TEST_F(Combat, ShotPredictionLeavesTheStagingAsItWas)
{
    mover(1, 20, 0, 0, 0, 0, 10);
    mover(2, 10, 0, 0, 3000, 0, 50);
    g_modelTypeTable[20].model_def = 7;
    g_modelDefs[7].laserSlotType[0] = 280;
    fly(1);
    mobiles[1].moveDir[1] = 32767;
    // One value from each group of globals gets its own number: the probe's end, the segment's
    // start, the target's path and the hit's result. A group that was not restored shows up by
    // itself.
    g_collisionProbeWorldX = 11, g_collisionSegmentStartWorldY = 22, g_collisionSweepEndZ = 33,
    g_collisionHitOffsetX = 44;
    g_collisionStagedModelProbe = 0;
    EXPECT_EQ(collide_targetinrange(1, 2, 0) & 0xFFFF, 0xFFFF) << "a bolt along +y meets the craft ahead";
    EXPECT_EQ(g_collisionProbeWorldX, 11);
    EXPECT_EQ(g_collisionSegmentStartWorldY, 22);
    EXPECT_EQ(g_collisionSweepEndZ, 33);
    EXPECT_EQ(g_collisionHitOffsetX, 44);
    EXPECT_EQ(g_collisionStagedModelProbe, 0);
}

TEST_F(Combat, ShotPredictionAimsByConvergenceTurretSeatAndSubTarget)
{
    // The shooter's forward row is +z (the test world's frame) and it moves along +y; a
    // sub-target mesh of the target's model lies 2,000 along the target's side.
    formats::OptWriter w;
    OptMeshDescriptor d = {};
    d.mesh_type = 1;
    // The first and last rows differ in the selected sub-target alone. With it, the target's sweep
    // starts 2,000 to the side, so the bolt that hits in the first row passes wide of a target of
    // radius 50.
    d.centre[0] = 2000;
    const int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddMeshDescriptor(w, d));
    w.roots.push_back(root);
    Place(10, w);
    struct Case {
        const char *what;
        uint8_t convergence, weapon_select;
        // Seat 0 is the pilot and seat 1 the turret. A sub-target of -1 selects none, while 0 is a
        // real choice, the first mesh.
        int16_t seat, sub_target;
        int32_t tx, ty, tz;
        int hit;
    } cases[] = {
        {"parallel: along the move direction", 0, 0, 0, -1, 0, 3000, 0, 1},
        {"the selected system's slot holds no bolt", 0, 1, 0, -1, 0, 3000, 0, 0},
        {"parallel misses what lies ahead of the nose", 0, 0, 0, -1, 0, 0, 3000, 0},
        {"level 1 converges ahead of the nose", 1, 0, 0, -1, 0, 0, 3000, 1},
        {"level 1 no longer follows the move direction", 1, 0, 0, -1, 0, 3000, 0, 0},
        {"automatic converges at the target's distance", 4, 0, 0, -1, 0, 0, 3000, 1},
        {"a turret seat aims along its view from the turret's hardpoint", 0, 0, 1, -1, 3000, 500, 0, 1},
        {"the pilot seat does not", 0, 0, 0, -1, 3000, 500, 0, 0},
        {"the sweep starts at the selected sub-target", 0, 0, 0, 0, 0, 3000, 0, 0},
    };
    for (const Case &k : cases) {
        mover(1, 20, 0, 0, 0, 0, 10);
        mover(2, 10, 0, k.tx, k.ty, k.tz, 50);
        g_modelTypeTable[20].model_def = 7;
        g_modelDefs[7].laserSlotType[0] = 280;
        // Seat 1 looks up entry 1 here, whose type leads to definition 8 and its first hardpoint.
        // The turret's bolt so starts at (0, 500, 0) and follows the view's first row along +x,
        // straight to the target at (3000, 500, 0).
        g_modelDefs[7].turretModelType[1] = 21;
        g_modelTypeTable[21].model_def = 8;
        g_modelDefs[8].rackHardpoints[0] = {0, 500, 0, 255, 0};  // 500 up
        CraftRecord *c = give_craft(1);
        c->laserLink = k.convergence;
        PlayerRecord *p = fly(1);
        p->seat = k.seat;
        p->weaponSelect = k.weapon_select;
        p->subTarget = k.sub_target;
        p->target = 2;
        memset(p->viewAxes, 0, sizeof p->viewAxes);
        p->viewAxes[0] = 32767;
        mobiles[1].moveDir[0] = mobiles[1].moveDir[2] = 0;
        mobiles[1].moveDir[1] = 32767;
        EXPECT_EQ((collide_targetinrange(1, 2, 0) & 0xFFFF) != 0, k.hit) << k.what;
        // Seat and weapon choice are put back to the pilot's, so a turret row does not carry over
        // into the next one or into a later test.
        p->seat = 0, p->weaponSelect = 0;
        table[1].mobileObject->craft = nullptr;
    }
}

// The mover's own path runs at y 300 and passes the cube, which ends at y 100. The sweep point
// shifts it by -300 to y 0, where it hits at 0.8 as in the plain cube test. The shift is reported
// on its own with the point's index, and the hit offset has to be added to it to find the place on
// the craft; index -1 says that no point was used.
TEST_F(Combat, AnExtraSweepPointReportsTheUnshiftedOffset)
{
    cube(200, 100.0f, 0);
    place(5, 200, 3, 0, 0, 0);
    give_mobile(5);
    mover(1, 20, 0, 0, 300, 0, 10);
    table[1].ownerPlayer = 0;
    g_modelTypeTable[20].model_def = 7;
    g_modelDefs[7].sweepPointCount = 1;
    // Passed as first, third, second: world = (0, -300, 0) with the mover's axes.
    g_modelDefs[7].sweepPoints[0][0] = 0, g_modelDefs[7].sweepPoints[0][1] = 0, g_modelDefs[7].sweepPoints[0][2] = -300;
    const int32_t from[3] = {-500, 300, 0};
    stage(1, from);
    EXPECT_EQ(collide_CheckSweptModelCollision(1, 5), 1);
    EXPECT_EQ(g_collideSweepAuxHardpointIdx, 0);
    EXPECT_EQ(g_collideSweepAuxHardpointWorldOffsetY, -300);
    EXPECT_EQ(g_collisionHitOffsetX, 350) << "along the unshifted segment";
    EXPECT_EQ(g_collisionHitOffsetY, 0);
    // An AI mover uses no sweep points: the unshifted path passes beside the cube.
    table[1].ownerPlayer = -1;
    EXPECT_EQ(collide_CheckSweptModelCollision(1, 5), 0);
    EXPECT_EQ(g_collideSweepAuxHardpointIdx, -1);
}

// The target's radius of 100 is far below the limit of 1,094 for small targets, so the pair test
// answers from the box around it and needs no face of a model.
TEST_F(Combat, ABoxHitReportsAllBitsAndTheWorldSegmentMode)
{
    mover(1, 280, 6, 0, 0, 0, 4);
    mover(2, 10, 0, 0, 0, 0, 100);
    const int32_t from[3] = {-1000, 0, 0};
    stage(1, from);
    stage_still_target(2);
    const int32_t h = collide_lasercraftcollide(1, 2);
    EXPECT_EQ(h & 0xFFFF, 0xFFFF);
    EXPECT_EQ(+g_collisionHitInWorld, 1);
    EXPECT_EQ(g_collideSweepAuxHardpointIdx, -1);
    // A path that passes 200 units beside the small box misses.
    table[1].worldY = 200;
    const int32_t beside[3] = {-1000, 200, 0};
    stage(1, beside);
    EXPECT_EQ(collide_lasercraftcollide(1, 2) & 0xFFFF, 0);
}

// A raised shield makes the radius half as large again, and a result above 1,095 is set to 1,094.
// So 730 gives 1,095, which stands, while 731 gives 1,096 and ends at 1,094. The smaller type thus
// becomes the large target of the two, and the pair test below treats them differently.
TEST_F(Combat, AShieldedFightersRadiusGrowsButStaysSmall)
{
    struct Case {
        int32_t radius;
        int shielded;
        int32_t r;
    } cases[] = {{730, 1, 1095}, {731, 1, 1094}, {2000, 1, 1094}, {730, 0, 730}, {100, 1, 150}};
    for (const Case &c : cases) {
        mover(1, 280, 6, 0, 0, 0, 1);
        mover(2, 10, 0, 0, 0, 0, c.radius);
        give_craft(2)->shieldBank[0] = c.shielded ? 10 : 0;
        int32_t flag = -1;
        EXPECT_EQ(collide_GetSweptHitRadius(1, 2, &flag), c.r) << c.radius;
        EXPECT_EQ(flag, 1);
    }
    // 1,095 is a large target: without a move the model sweep is not even tried.
    mover(1, 280, 6, 0, 0, 0, 1);
    mover(2, 10, 0, 0, 0, 0, 730);
    crafts[2].shieldBank[0] = 10;
    const int32_t still[3] = {0, 0, 0};
    stage(1, still);
    stage_still_target(2);
    EXPECT_EQ(collide_lasercraftcollide(1, 2) & 0xFFFF, 0) << "a still mover never reaches the model of a large target";
    table[2].mobileObject->craft->shieldBank[0] = 10;
    // One more unit of type radius brings the grown radius down to 1,094. The same mover, still at
    // the target's centre, is now tested against the box, where lack of movement does not rule out
    // a hit.
    g_modelTypeTable[10].value = 731;
    EXPECT_EQ(collide_lasercraftcollide(1, 2) & 0xFFFF, 0xFFFF) << "1,094 stays in the box test";
}

// ---- the pass ----

class Pass : public Combat {
   protected:
    void SetUp() override
    {
        Combat::SetUp();
        memset(g_missionFlightGroups, 0, sizeof g_missionFlightGroups);
    }
    // A moving craft with a craft record: from (x - 1000) to x along +x this step.
    CraftRecord *craft(int32_t slot, uint8_t genus, int32_t x, int32_t radius, int32_t owner = -1)
    {
        // Each slot gets a type of its own, 10 plus the slot, because the radius is kept by type.
        // The craft in slot 2 is therefore type 12, the type whose model the component and
        // particle tests load.
        mover(slot, (uint16_t)(10 + slot), genus, x, 0, 0, radius);
        g_modelTypeTable[10 + slot].model_def = 0;  // the empty definition row
        table[slot].ownerPlayer = owner;
        table[slot].flightGroup = (uint8_t)slot;
        // The pass sweeps from this point to the present one. Tests that want a craft to stand
        // still set it back to the craft's own position after this call.
        mobiles[slot].prevWorldPos[0] = x - 1000;
        // High enough that the pass does not take the craft for a young object; the test of that
        // rule lowers it to 2.
        mobiles[slot].link = 100;
        mobiles[slot].speed = 100;
        // Keeps the pass from rebuilding the list, which would replace the entry that expire
        // writes by hand.
        mobiles[slot].proximity.refreshCountdown = 30000;
        CraftRecord *c = give_craft(slot);
        // Far more than the damage dealt here, so that the craft outlives the hit and its damage
        // totals can be read.
        c->hullStrength = 1 << 30;
        c->lastCollisionSlot = -1;
        memset(c->attackerFlightGroup, 0xFF, sizeof c->attackerFlightGroup);
        return c;
    }
    // Replaces the owner's list with a single entry that is already due, so the next pass tests
    // this one pair for the owner. The entry goes in directly, without the checks made on
    // insertion.
    static void expire(int32_t owner, int32_t candidate)
    {
        ProximityList *l = &mobiles[owner].proximity;
        l->count = 1, l->slots[0] = (uint16_t)candidate, l->contactTicks[0] = 0, l->refreshCountdown = 30000;
    }
    // A projectile (slot 33) from 800 short of the origin at slot 2, tested in one pass.
    MobileObject *shoot(uint16_t type, uint32_t damage)
    {
        MobileObject *bolt = mover(33, type, 6, 0, 0, 0, 2);
        bolt->prevWorldPos[0] = -800;
        bolt->strength = damage;
        bolt->motionClass = 1;
        bolt->link = 0;
        bolt->ownerSlot = OBJECT_SLOT_NONE;
        // The bolt owns the list entry and slot 2 is its target, so the craft there has to be set
        // up before shoot is called. The pass runs inside the call, and by the time the bolt is
        // returned its slot may already have been freed.
        expire(33, 2);
        collide_collisions();
        return bolt;
    }
};

TEST_F(Pass, YoungObjectsMeetOnlyProjectiles)
{
    craft(1, 0, 0, 50, 0);
    CraftRecord *young = craft(2, 0, 0, 50);
    mobiles[2].link = 2;
    mobiles[2].prevWorldPos[0] = 0;
    expire(1, 2);
    // The time of 5 is less than the 8 ticks of a step. Had the pair been counted down it would
    // have come due and been tested, so an unchanged 5 shows that it was passed over entirely.
    mobiles[1].proximity.contactTicks[0] = 5;
    collide_collisions();
    EXPECT_EQ(+mobiles[1].proximity.contactTicks[0], 5) << "skipped without counting down";
    EXPECT_EQ(+young->totalDamage, 0);

    // A bolt still hits it.
    MobileObject *bolt = shoot(280, 300);
    EXPECT_EQ(+young->totalDamage, 300);
    EXPECT_EQ(+table[33].objectType, 0) << "the bolt is spent";
    EXPECT_EQ(+bolt->proximity.count, 0) << "its list cleared in the same step";
}

TEST_F(Pass, AMissedPairIsRetestedEachStepUntilTheRebuild)
{
    craft(1, 0, 0, 50, 0)->systemFlagsWorking = 0x3FF;
    craft(2, 0, 60000, 50);
    expire(1, 2);
    for (int step = 1; step <= 3; ++step) {
        collide_collisions();
        ASSERT_EQ(+mobiles[1].proximity.count, 1);
        EXPECT_EQ(+mobiles[1].proximity.contactTicks[0], -8 * step) << "expired and kept";
    }
    // A countdown of 1 runs out within the 8 ticks of the next pass, which then rebuilds the list
    // and works out the contact time anew.
    mobiles[1].proximity.refreshCountdown = 1;
    collide_collisions();
    EXPECT_GT(+mobiles[1].proximity.contactTicks[0], 0) << "the rebuild gives it a fresh time";
}

TEST_F(Pass, WithCollisionsOffAPlayerStillTradesDamageWithCapitalShips)
{
    struct Case {
        uint8_t genus;
        int damaged;
    } cases[] = {{3, 1}, {4, 1}, {5, 1}, {17, 1}, {20, 1}, {0, 0}, {1, 0}, {2, 0}, {9, 0}};
    for (const Case &c : cases) {
        open_world();
        lay_ranges();
        g_flightCollisionsEnabled = 0;
        CraftRecord *p = craft(1, 0, 0, 50, 0);
        craft(2, c.genus, 0, 100);
        mobiles[2].strength = 1000;
        mobiles[2].prevWorldPos[0] = 0;
        // The pair is entered by hand, so what is checked is the pass's own choice by genus and
        // not what a refresh would have let into the list.
        expire(1, 2);
        collide_collisions();
        EXPECT_EQ(p->totalDamage != 0, c.damaged == 1) << "genus " << +c.genus;
    }
}

// The rammer's slot is not emptied. It turns into the blast, with genus 13, a type from 266 to 269
// and no speed, so code that still holds slot 1 after the pass finds another kind of object there.
TEST_F(Pass, AGenusNineteenCraftBlowsUpOnTheCraftItRams)
{
    CraftRecord *target = craft(2, 0, 0, 50);
    mobiles[2].prevWorldPos[0] = 0;
    craft(1, 19, 0, 50);
    mobiles[1].strength = 700;
    table[1].strength = 30;
    expire(1, 2);
    sounds_played_count = 0;
    collide_collisions();
    EXPECT_GT(+target->totalDamage, 0) << "the rammed craft takes the damage";
    EXPECT_EQ(+table[1].genus, 13);
    EXPECT_GE(+table[1].objectType, 266);
    EXPECT_LE(+table[1].objectType, 269);
    EXPECT_EQ(+mobiles[1].speed, 0);
    EXPECT_EQ(+table[1].strength, 120) << "the blast shows four times as large";
    ASSERT_GE(sounds_played_count, 1) << "it blows up with a sound";
    EXPECT_TRUE(sounds_played[sounds_played_count - 1] >= 25 && sounds_played[sounds_played_count - 1] <= 32);
}

// At 10 points the component loses 4 and the hull gets nothing. At 2 points it drops to 0 and
// still nothing is passed on, although it was weaker than the bolt. A value of 255 marks a
// component that cannot be broken: it stays at 255 and all 50 reach the hull, as they do when the
// mesh lacks the damageable flag.
TEST_F(Pass, ADamageableComponentAtTheHitTakesItsShareBeforeTheHull)
{
    // A large craft (the model sweep finds mesh 1) wearing one cube; a bolt of 50.
    struct Case {
        const char *what;
        uint32_t flags;
        uint8_t hp;
        uint8_t hp_after;
        int32_t hull;
    } cases[] = {
        {"a living component absorbs it", 2, 10, 6, 0},
        {"a weak component breaks, taking it all", 2, 2, 0, 0},
        {"an indestructible one passes it on", 2, 255, 255, 50},
        {"a mesh that is no component", 0, 10, 10, 50},
    };
    for (const Case &k : cases) {
        formats::OptWriter w;
        CubeMesh(w, 100.0f, 0, 1, k.flags);
        ASSERT_TRUE(Place(12, w));
        // The cube is loaded with other flags in each round, so the type's cached mesh data has to
        // be filled again after Place or it would describe the previous round's cube.
        ModelMesh_FillObjectTypeMeshCacheRow(12);
        CraftRecord *c = craft(2, 0, 0, 2000);
        mobiles[2].prevWorldPos[0] = 0;
        c->hullDamage = 0;
        c->componentHp[0] = k.hp;
        shoot(280, 50);
        EXPECT_EQ(+c->componentHp[0], k.hp_after) << k.what;
        EXPECT_EQ(+c->hullDamage, k.hull) << k.what;
    }
}

TEST_F(Pass, AProjectilesHitLeavesTheMarkOfItsKind)
{
    // A bolt from 800 short of a small craft (the box test) at the origin; the first mark
    // queued for the craft, 0 none.
    const int32_t saved_hardware = g_useHardware3D;
    const uint8_t saved_effects = g_hitEffectsEnabled;
    g_hitEffectsEnabled = 1;
    struct Case {
        const char *what;
        int32_t hardware, front, rear;
        uint16_t type;
        int32_t mark;
    } cases[] = {
        {"the pulse warhead", 1, 0, 0, 295, GLOW_MARK_STUNWAVE},
        {"a shielded craft", 1, 500, 500, 282, GLOW_MARK_SHIELD},
        {"only the rear shield up", 1, 0, 500, 282, GLOW_MARK_SHIELD},
        {"an ion bolt", 1, 0, 0, 285, GLOW_MARK_ION},
        {"a warhead", 1, 0, 0, 287, GLOW_MARK_BLAST},
        {"a plain bolt through the box test", 1, 0, 0, 282, 0},
        {"the software renderer", 0, 500, 500, 282, 0},
    };
    for (const Case &k : cases) {
        // The pending requests and the craft's pointer to them are cleared together. A pointer
        // kept from the round before would lead the walk below to marks that do not belong to this
        // hit.
        GlowMark_ClearPendingRequests();
        states[2].glowMarkRequests = nullptr;
        g_useHardware3D = k.hardware;
        g_randSeed2 = 0x0101;  // its first draw does not end in a zero byte
        CraftRecord *c = craft(2, 0, 0, 50);
        mobiles[2].prevWorldPos[0] = 0;
        c->shieldBank[0] = k.front, c->shieldBank[1] = k.rear;
        shoot(k.type, 10);
        const GlowMarkRequest *r = states[2].glowMarkRequests;
        int32_t mark = 0;
        for (; r; r = r->next) mark = r->markType;  // the oldest is the pass's
        EXPECT_EQ(mark, k.mark) << k.what;
    }
    GlowMark_ClearPendingRequests();
    states[2].glowMarkRequests = nullptr;
    g_useHardware3D = saved_hardware;
    g_hitEffectsEnabled = saved_effects;
}

TEST_F(Pass, ABoxTestHitRaisesItsParticlesFromAVertexOfTheNearestMesh)
{
    // The small craft (box test) wears a cube of half size 100; drawn, unshielded, hardware.
    const int32_t saved_hardware = g_useHardware3D;
    g_useHardware3D = 1;
    g_particleEffectsEnabled = 1;
    Particle_InitEffectTemplates();
    cube(12, 100.0f, 0);
    int seen[8] = {};
    for (int run = 0; run < 64; ++run) {
        Particle_ResetPools();
        states[2].effects = nullptr;
        Object_SetDrawnThisFrame(2, 1);
        // The multiplier is odd, so the 64 runs start from 64 different 16-bit seeds: 99, 40602,
        // 15569 and so on. They are the same on each execution, which keeps the counts below
        // repeatable.
        g_randSeed2 = (uint16_t)(run * 40503u + 99u);
        craft(2, 0, 0, 50);
        mobiles[2].prevWorldPos[0] = 0;
        shoot(282, 10);
        const ParticleEffect *e = states[2].effects;
        ASSERT_NE(e, nullptr) << "run " << run;
        ASSERT_TRUE(e->type == 0 || e->type == 7) << e->type;
        // The assertion above ends the test on any type but 0 and 7, so the index stays inside the
        // eight counters.
        ++seen[e->type];
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(fabsf(e->offset[k]), 100.0f) << "a corner of the cube";
        EXPECT_EQ(e->next, nullptr) << "one effect a hit";
    }
    // Three in four of 64 would be 48, but the draws are random, so the test asks just for the
    // order of the two counts.
    EXPECT_GT(seen[0], seen[7]) << "three in four are effect 0";
    EXPECT_GT(seen[7], 0);
    Particle_ResetPools();
    states[2].effects = nullptr;
    g_useHardware3D = saved_hardware;
}

// ---- the obstacle course ----

class CoursePass : public Pass {
   protected:
    void SetUp() override
    {
        Pass::SetUp();
        memset(&g_yardContext, 0, sizeof g_yardContext);
        g_obstacleCourseModeActive = 1;
    }
    void TearDown() override
    {
        g_obstacleCourseModeActive = 0;
        memset(&g_yardContext, 0, sizeof g_yardContext);
        Pass::TearDown();
    }
    // Starts a table row over with an empty course context. The mode is passed in because a row
    // may also run outside the course, which SetUp has switched on.
    static void fresh(int course)
    {
        open_world();
        lay_ranges();
        memset(&g_yardContext, 0, sizeof g_yardContext);
        g_obstacleCourseModeActive = course;
    }
    // The slot's craft shows the course type, with the same radius.
    static void as_type(int32_t slot, uint16_t type, uint8_t genus)
    {
        // The radius has to be copied while the slot still names its old type; once the type is
        // changed, the row it came from can no longer be found through the slot. This is also why
        // craft must have filled the slot first.
        g_modelTypeTable[type].value = g_modelTypeTable[table[slot].objectType].value;
        table[slot].objectType = type;
        table[slot].genus = genus;
    }
};

// A player's contacts in the course go to the course's rules: junk deals 40 and bounces the
// craft, a room only ricochets it; neither side takes the usual collision damage.
TEST_F(CoursePass, APlayersContactsFollowTheCoursesRules)
{
    struct Case {
        const char *what;
        int course;
        uint16_t type;
        uint8_t genus;
        // A player_damage of -1 asks for some damage of whatever size, for the row that follows
        // the usual collision rules; 0 or more is compared exactly.
        int32_t player_damage, other_damaged;
    } cases[] = {
        {"junk in the course", 1, 395, 0, 40, 0},
        {"the compactor in the course", 1, 379, 14, 0, 0},
        {"the same craft outside the course", 0, 395, 0, -1, 1},
    };
    for (const Case &k : cases) {
        fresh(k.course);
        CraftRecord *p = craft(1, 0, 0, 50, 0);
        CraftRecord *o = craft(2, k.genus, 0, 50);
        as_type(2, k.type, k.genus);
        mobiles[2].prevWorldPos[0] = 0;
        // Both sides are strong enough to do harm in a usual collision, as the row outside the
        // course shows. The exact 40 and 0 can then be put down to the course's rules.
        mobiles[1].strength = mobiles[2].strength = 1000;
        expire(1, 2);
        collide_collisions();
        if (k.player_damage >= 0) {
            EXPECT_EQ(+p->totalDamage, k.player_damage) << k.what;
            // The craft helper set the speed to 100, so three quarters is 75. The compactor slows
            // the craft as well, though it deals no damage.
            EXPECT_EQ(+mobiles[1].speed, 75) << k.what << ": slowed to three quarters";
        } else {
            EXPECT_GT(p->totalDamage, 0) << k.what;
        }
        EXPECT_EQ(o->totalDamage != 0, k.other_damaged == 1) << k.what;
    }
}

// With collisions off two players' craft never enter each other's lists; the course's junk does.
TEST_F(CoursePass, PlayersPassThroughEachOtherButNotThroughJunk)
{
    for (int collisions = 0; collisions <= 1; ++collisions) {
        fresh(1);
        g_flightCollisionsEnabled = collisions;
        craft(1, 0, 0, 50, 0)->systemFlagsWorking = 0x3FF;
        craft(2, 0, 20, 50, 1);
        craft(3, 21, 40, 50);
        as_type(3, 396, 21);
        ProximityList *l = &mobiles[1].proximity;
        l->count = 0;
        collide_RefreshMobileObjectProximityCandidates(l, 1);
        int rival = 0, junk = 0;
        // The junk has to be found in both rounds. It shows that the refresh did fill the list, so
        // a missing rival with collisions off is the rule at work and not an empty list.
        for (int32_t k = 0; k < l->count; ++k) rival |= l->slots[k] == 2, junk |= l->slots[k] == 3;
        EXPECT_EQ(rival, collisions) << "collisions " << collisions;
        EXPECT_EQ(junk, 1) << "collisions " << collisions;
    }
}

// A junk chunk riding its push keeps it through a ricochet off a craft; another mover's push is
// the ricochet's. Nobody takes damage.
TEST_F(CoursePass, AJunkChunkKeepsItsPushThroughARicochet)
{
    struct Case {
        const char *what;
        int junk_moves;  // 1: the junk chunk is the list owner and the mover; 0: Botrix moves
        int kept;
    } cases[] = {{"junk", 1, 1}, {"Botrix", 0, 0}};
    for (const Case &k : cases) {
        fresh(1);
        CraftRecord *a = craft(1, k.junk_moves ? 21 : 3, 0, 50);
        CraftRecord *b = craft(2, 0, 0, 50);
        if (k.junk_moves)
            as_type(1, 398, 21);
        else
            as_type(2, 209, 0);
        // From here to the end of the loop body this name hides the fixture's mover method. Slot 1
        // owns the list in both rows; what changes is which of the two craft carries the push.
        const int32_t mover = k.junk_moves ? 1 : 2;
        mobiles[2].prevWorldPos[0] = 0;
        MobileObject *m = &mobiles[mover];
        // The three numbers are marks to be recognised after the pass. A ricochet that gives the
        // craft a push of its own would change at least one of them, so the push counts as kept
        // when all three are as they were.
        m->driftActive = 1, m->driftSpeed = 500, m->driftRemainder = 7, m->driftDecay = 16;
        m->driftDir[0] = 32767;
        m->moveDir[0] = 32767;
        expire(1, 2);
        collide_collisions();
        EXPECT_EQ(m->driftSpeed == 500 && m->driftRemainder == 7 && m->driftDecay == 16, k.kept == 1)
            << k.what << ": " << m->driftSpeed << " " << m->driftRemainder << " " << m->driftDecay;
        EXPECT_EQ(a->totalDamage + b->totalDamage, 0) << k.what;
    }
}

}  // namespace
