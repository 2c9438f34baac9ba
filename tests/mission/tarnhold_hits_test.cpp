// Hits inside the battle station: the reactor core's two protected meshes and the start of its
// destruction, the focus lenses and the beam segments they deflect, the generated objects and
// the laser's power source; and the collision hooks that send hits there.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "combat/collision.h"
#include "combat/collision_support.h"
#include "flight/flight.h"
#include "gamedata/model_fixture.h"
#include "host/runtime/random.h"
#include "mission/mission.h"

namespace {

using namespace flight_world;

// Object slots, apart from the two _GROUP names, which are flight group indices. The numberings
// are separate, so CORE and GENERATED_GROUP can both be 3.
enum {
    CORE = 3,
    CYLINDER = 4,
    LENS = 5,
    TRIPOD = 6,
    FOCUS_CHAMBER = 7,
    CORE_GROUP = 2,
    GENERATED_GROUP = 3,
    SHOT = 33,
    NODE = 50,
    SOURCE = 51,
};

// Fixture for hits on the station. Tests lay out a target with core() or lens(), or with place(),
// fire with shot(), call the hit handler or collision hook directly, then read the object table,
// mobiles and crafts. Slots are reused within a test, so the helpers set their objects up afresh
// on each call.
class StationHits : public ModelSlotsTest {
   protected:
    // The base fixture comes first, then the world, then the station globals. The fixed seed makes
    // the random draws, such as the explosion type, repeat from run to run.
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        open_world();
        combat_world::lay_ranges();
        reset_station();
        g_randSeed = 0x2468;
    }
    void TearDown() override
    {
        reset_station();
        reset_globals();
        ModelSlotsTest::TearDown();
    }
    // Puts the station globals back to "no such object" and a stopped destruction clock. It runs
    // before and after each test, since these globals outlive the fixture object.
    static void reset_station()
    {
        g_tarnholdReactorCoreObjIdx = g_tarnholdReactorCylinderObjIdx = OBJECT_SLOT_NONE;
        g_tarnholdTripodGunObjIdx = g_tarnholdFocusChamberObjIdx = OBJECT_SLOT_NONE;
        g_tarnholdPowerSourceLinkedFocusLensObjIdx = g_tarnholdLaserPowerSourceObjIdx = OBJECT_SLOT_NONE;
        g_tarnholdGeneratedObjectFgIdx = OBJECT_SLOT_NONE;
        g_tarnholdReactorDestructionTimer = 0;
        // This also drops the segments pointer, which the girder test aims at an array on its own
        // stack.
        memset(g_tarnholdSegmentSets, 0, sizeof g_tarnholdSegmentSets);
        memset(g_tarnholdObjectPointTables, 0, sizeof g_tarnholdObjectPointTables);
    }
    // The core: three meshes, the shell (1) and the critical mesh (2) with the hit points given;
    // its group indestructible as the station's set-up leaves it; the tripod gun and the focus
    // chamber standing by.
    CraftRecord *core(uint8_t shell, uint8_t critical)
    {
        // core() is called several times within one test, so the model is built on the first call
        // and kept. The loop writes three cubes, giving meshes 0, 1 and 2, of which 1 and 2 are
        // the protected ones.
        if (!g_loadedModels[323]) {
            formats::OptWriter w;
            for (int i = 0; i < 3; ++i) combat_world::CubeMesh(w, 100, 0, 1, 1);
            Place(323, w);
            ModelMesh_FillObjectTypeMeshCacheRow(323);
        }
        place(CORE, 323, 3, 0, 0, 0)->flightGroup = CORE_GROUP;
        // Wipes what an earlier case left in this slot, such as hull damage or the lifetime given
        // to a falling core. It has to come before the values set below, or it would erase them.
        memset(&crafts[CORE], 0, sizeof crafts[CORE]);
        memset(&mobiles[CORE], 0, sizeof mobiles[CORE]);
        CraftRecord *c = give_craft(CORE);
        c->hullStrength = 100000;
        // Every component is filled first, then the two under test are overwritten; the other
        // order would lose the shell and critical values.
        memset(c->componentHp, 255, sizeof c->componentHp);
        c->componentHp[1] = shell, c->componentHp[2] = critical;
        g_missionFlightGroups[CORE_GROUP].status = g_missionFlightGroups[CORE_GROUP].status2 = 20;
        g_tarnholdReactorCoreObjIdx = CORE;
        // Placed again on every call, because a core that falls frees both objects.
        place(TRIPOD, 325, 3, 0, 0, 0), give_craft(TRIPOD);
        place(FOCUS_CHAMBER, 351, 3, 0, 0, 0), give_craft(FOCUS_CHAMBER);
        g_tarnholdTripodGunObjIdx = TRIPOD, g_tarnholdFocusChamberObjIdx = FOCUS_CHAMBER;
        return c;
    }
    // A lens with the default strength of 1000 has its halfway mark at 500, the point on which the
    // tests turn.
    CraftRecord *lens(int32_t damage, int32_t strength = 1000)
    {
        place(LENS, 326, 3, 0, 0, 0);
        CraftRecord *c = give_craft(LENS);
        c->hullStrength = strength, c->hullDamage = damage;
        return c;
    }
    // A shot of the type (genus 6) or a beam segment (550, genus 7) of slot strength `marked`,
    // swept from x = -500 and hitting 40 along.
    ObjectSlot *shot(uint16_t type, uint32_t strength = 100, uint16_t marked = 0)
    {
        // The shot's own position, x = 25, differs from the swept hit point, x = -500 + 40 = -460,
        // so a test can tell whether the explosion was moved there.
        ObjectSlot *o = place(SHOT, type, type == 550 ? 7 : 6, 25, 0, 0);
        // Two strengths are in play: the slot's, which marks a beam segment as already deflected
        // when 1, and the mobile's below, which is the damage the shot carries.
        o->strength = marked;
        o->yaw = 0x1000, o->pitch = 0x4000;
        MobileObject *m = give_mobile(SHOT);
        m->motionClass = 1, m->strength = strength, m->ownerSlot = OBJECT_SLOT_NONE, m->speed = 900;
        m->modelSize = 10;
        // Cleared so that a deflection can be seen to set both flags.
        m->moveDirDirty = m->orientDirty = 0;
        g_collisionSegmentStartWorldX = -500, g_collisionSegmentStartWorldY = 7, g_collisionSegmentStartWorldZ = 0;
        g_collisionHitOffsetX = 40, g_collisionHitOffsetY = 0, g_collisionHitOffsetZ = 3;
        return o;
    }
    // Returns exactly 1 or 0, so the result can be compared with the flags in a case table.
    static int played(int32_t sound)
    {
        for (int32_t i = 0; i < sounds_played_count; ++i)
            if (sounds_played[i] == sound) return 1;
        return 0;
    }
};

// Calls the handler with the mesh hit counted from 0. A heavy warhead takes 16 from a mesh: a
// shell of 32 drops to 16 and one of 16 to 0, when the hull is hit as well. The critical mesh
// loses its points only once the shell is at 0.
TEST_F(StationHits, OnlyHeavyWarheadsWearTheCoreDownAndTheCriticalMeshStartsItsFall)
{
    struct Case {
        const char *what;
        uint16_t weapon;
        int32_t kind;
        uint8_t shell, critical;
        uint16_t explosion;
        uint8_t shell_after, critical_after;
        int32_t hull_after;  // 1: some hull damage
        int falls;
    } cases[] = {
        {"a laser bolt on the shell", 280, 1, 16, 16, 271, 16, 16, 0, 0},
        {"an ion bolt on the shell", 284, 1, 16, 16, 272, 16, 16, 0, 0},
        {"a light warhead on the critical mesh", 288, 2, 0, 16, 271, 0, 16, 0, 0},
        {"a heavy warhead on the body", 286, 0, 16, 16, 266, 16, 16, 0, 0},
        {"a heavy warhead on the box", 291, 0xFFFE, 0, 16, 266, 0, 16, 0, 0},
        {"a heavy warhead wears the shell", 287, 1, 32, 16, 270, 16, 16, 0, 0},
        {"the shell goes and the hull takes a hit", 294, 1, 16, 16, 270, 0, 16, 1, 0},
        {"the critical mesh holds while the shell stands", 293, 2, 16, 16, 266, 16, 16, 0, 0},
        {"the critical mesh goes: the core falls", 292, 2, 0, 16, 266, 0, 0, 99999, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        g_tarnholdReactorDestructionTimer = 0;
        g_elapsedTicks = 8;
        // The core is rebuilt for each case, so wear from one row does not reach the next.
        CraftRecord *c = core(k.shell, k.critical);
        ObjectSlot *h = shot(k.weapon);
        sounds_played_count = 0;
        Tarnhold_HandleReactorHit(SHOT, CORE, k.kind);
        EXPECT_EQ(h->objectType, k.explosion);
        EXPECT_EQ(h->genus, 13);
        EXPECT_EQ(h->worldX, -460) << "at the segment start plus the hit offset";
        EXPECT_EQ(h->worldY, 7);
        EXPECT_EQ(h->worldZ, 3);
        EXPECT_EQ(mobiles[SHOT].speed, 0);
        EXPECT_EQ(c->componentHp[1], k.shell_after);
        EXPECT_EQ(c->componentHp[2], k.critical_after);
        // A hull_after of 1 is a marker for "some damage", not an amount. The 99999 in the last
        // row is an amount: the hull strength of 100000 less 1, where the fall leaves the damage.
        if (k.hull_after == 1)
            EXPECT_GT(+c->hullDamage, 0);
        else
            EXPECT_EQ(+c->hullDamage, k.hull_after);
        EXPECT_EQ(played(169), k.hull_after == 1);
        EXPECT_EQ(g_missionFlightGroups[CORE_GROUP].status, 20) << "indestructible again after the hit";
        EXPECT_EQ(g_missionFlightGroups[CORE_GROUP].status2, 20);
        // The clock starts at the ticks of the current step, here 8, and stays at 0 when nothing
        // falls.
        EXPECT_EQ(g_tarnholdReactorDestructionTimer, k.falls ? 8u : 0u);
        EXPECT_EQ(played(170), k.falls);
        EXPECT_EQ(mobiles[CORE].lifetime, k.falls ? 236000u : 0u);
        // Type 0 is a freed slot: the fall removes the tripod gun and the focus chamber, and any
        // lesser hit leaves them.
        EXPECT_EQ(table[TRIPOD].objectType, k.falls ? 0 : 325);
        EXPECT_EQ(table[FOCUS_CHAMBER].objectType, k.falls ? 0 : 351);
    }
}

TEST_F(StationHits, TheCoresGroupIsIndestructibleExceptUnderAHeavyWarhead)
{
    CraftRecord *c = core(16, 16);
    // Two below the strength, 99998. Were the group still indestructible during the hit, the
    // damage would stop at 99999; passing the full strength shows that the protection is lifted
    // for the hit, and the status check below that it is put back.
    c->hullDamage = c->hullStrength - 2;
    shot(286);
    Tarnhold_HandleReactorHit(SHOT, CORE, 1);
    // The unary plus hands the macro a temporary value instead of a reference to the record's own
    // field.
    EXPECT_GE(+c->hullDamage, +c->hullStrength) << "not held one below its strength";
    EXPECT_EQ(g_missionFlightGroups[CORE_GROUP].status, 20);
}

TEST_F(StationHits, AFallingCoreDoesNotFallAgainAndItsGirdersDropOnce)
{
    // Set 3's second-to-last segment carries connection point 4 (100 to its side).
    TarnholdSegment segments[3] = {};
    // Index 1 of 3 is the second-to-last segment. Its x of 5000 plus the connection's 100 gives
    // the 5100 that the girder checks below start from.
    segments[1].objectType = 363, segments[1].x = 5000, segments[1].y = 6000, segments[1].z = 7000;
    segments[1].pitch = 0x4000;
    g_tarnholdSegmentSets[3].segments = segments, g_tarnholdSegmentSets[3].segmentCount = 3;
    // A count of 5 is needed for connection index 4 to exist.
    g_tarnholdObjectPointTables[363 - TARNHOLD_FIRST_POINT_TYPE].connectionCount = 5;
    g_tarnholdObjectPointTables[363 - TARNHOLD_FIRST_POINT_TYPE].connection[4][0] = 100;
    g_tarnholdGeneratedObjectFgIdx = GENERATED_GROUP;
    // With no ticks the clock would start at 0, which is the same as not running, so it starts at
    // 1 instead.
    g_elapsedTicks = 0;
    core(0, 16);
    shot(286);
    Tarnhold_HandleReactorHit(SHOT, CORE, 2);
    EXPECT_EQ(g_tarnholdReactorDestructionTimer, 1u) << "a step of no ticks still starts the clock";
    int32_t girders = 0;
    for (int32_t s = g_objScanStart; s < g_regionStaticObjectSlotEnd; ++s) {
        if (table[s].objectType != 345) continue;
        ++girders;
        EXPECT_EQ(table[s].flightGroup, GENERATED_GROUP);
        EXPECT_EQ(table[s].strength, 100);
        // The girders land at x from 5251 to 5400, and their heights differ from the segment's
        // 7000 by whole multiples of 300.
        EXPECT_GT(table[s].worldX, 5100 + 150) << "pushed 151 to 300 beyond the point";
        EXPECT_LE(table[s].worldX, 5100 + 300);
        EXPECT_EQ((table[s].worldZ - 7000) % 300, 0);
    }
    EXPECT_EQ(girders, 7);
    // Any value other than 0 means the destruction is under way. The core is not rebuilt here, so
    // its critical mesh is already at 0 when the second warhead hits.
    g_tarnholdReactorDestructionTimer = 500;
    // The first shot has turned into an explosion in the same slot, so it has to be laid out
    // again.
    shot(286);
    Tarnhold_HandleReactorHit(SHOT, CORE, 2);
    EXPECT_EQ(g_tarnholdReactorDestructionTimer, 500u) << "the running destruction keeps its clock";
    girders = 0;
    // Still seven: a second fall would have added another set.
    for (int32_t s = g_objScanStart; s < g_regionStaticObjectSlotEnd; ++s) girders += table[s].objectType == 345;
    EXPECT_EQ(girders, 7);
}

// The answer depends on the core's shell, not on the cylinder's own state. With the shell at 0 the
// handler leaves the bolt's type alone, so it can fly on to the core.
TEST_F(StationHits, TheCylinderLetsShotsPassOnceTheShellIsGone)
{
    struct Case {
        const char *what;
        int with_core;
        uint8_t shell;
        uint16_t weapon, after;
    } cases[] = {
        {"no core: a bolt sparks", 0, 16, 280, 271},
        {"the shell stands: a bolt sparks blue", 1, 16, 280, 272},
        {"the shell gone: the bolt flies on", 1, 0, 280, 280},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        if (k.with_core)
            core(k.shell, 16);
        else
            g_tarnholdReactorCoreObjIdx = OBJECT_SLOT_NONE;
        place(CYLINDER, 324, 3, 0, 0, 0), give_craft(CYLINDER);
        shot(k.weapon);
        Tarnhold_HandleReactorHit(SHOT, CYLINDER, 0);
        EXPECT_EQ(table[SHOT].objectType, k.after);
    }
}

TEST_F(StationHits, ALensPastHalfDeflectsBeamSegmentsByUpTo1023)
{
    int turned_over = 0, straight = 0;
    // Many seeds are tried because the deflection is random, and each needs a fresh lens and
    // segment. Damage of 500 out of 1000 is exactly half and already deflects.
    for (uint16_t seed = 1; seed < 60; ++seed) {
        lens(500);
        ObjectSlot *h = shot(550, 1000000, 0);
        // The pitch starts at 512 and moves by up to 1023 either way. A draw of -1000 would give
        // -488, below the 0 that pitch is held to, so the segment is turned over and its yaw goes
        // round by 0x8000, from 0x1000 to 0x9000.
        h->pitch = 0x0200;  // close to straight down: some draws turn it over
        g_randSeed = seed;
        Tarnhold_HandleReactorHit(SHOT, LENS, 0);
        ASSERT_EQ(h->objectType, 550) << "deflected, not exploded";
        // The mark that makes the next station object stop this segment.
        EXPECT_EQ(h->strength, 1);
        EXPECT_EQ(mobiles[SHOT].moveDirDirty, 1);
        EXPECT_EQ(mobiles[SHOT].orientDirty, 1);
        EXPECT_GE((int16_t)h->pitch, 0);
        EXPECT_LE(abs((int16_t)h->pitch - 0x0200), 0x200 + 1023);
        // The casts to 16 bits wrap the angle differences, so a yaw just past either end of the
        // range still gives a small number.
        const int16_t dyaw = (int16_t)(h->yaw - 0x1000);
        const int16_t flipped = (int16_t)(h->yaw - 0x9000);
        if (abs(dyaw) <= 1023) {
            ++straight;
            EXPECT_LE(abs((int16_t)h->pitch - 0x0200), 1023);
        } else {
            ASSERT_LE(abs(flipped), 1023) << "turned over: the yaw goes round by half";
            ++turned_over;
        }
    }
    // Both outcomes must turn up among the 59 seeds, or one branch of the loop would have gone
    // unchecked.
    EXPECT_GT(turned_over, 0);
    EXPECT_GT(straight, 0);

    // Below half the lens stops the segment.
    lens(499);
    shot(550, 1000000, 0);
    Tarnhold_HandleReactorHit(SHOT, LENS, 0);
    EXPECT_EQ(table[SHOT].objectType, 271);
}

TEST_F(StationHits, ADeflectedSegmentExplodesOnTheNextStationObject)
{
    // A tunnel segment of the station (genus 15, no group of generated objects).
    g_modelTypeTable[266].value = 400;
    struct Case {
        const char *what;
        uint16_t marked;
        uint16_t after;
        int32_t size;
    } cases[] = {
        {"a deflected segment: a blast at a quarter size", 1, 266, 100},
        {"a segment on its way: flies on", 0, 550, 10},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Group 9 is not the generated objects' group, so the node counts as a plain tunnel
        // segment and stays in place.
        place(NODE, 359, 15, 0, 0, 0)->flightGroup = 9;
        shot(550, 1000000, k.marked);
        static_laserhitstatic(SHOT, NODE);
        EXPECT_EQ(table[SHOT].objectType, k.after);
        EXPECT_EQ(mobiles[SHOT].modelSize, k.size);
        EXPECT_EQ(table[NODE].objectType, 359) << "the segment stays";
    }
    // Through the reactor's other objects alike.
    place(NODE, 359, 3, 0, 0, 0);
    shot(550, 1000000, 1);
    Tarnhold_HandleReactorHit(SHOT, NODE, 0);
    EXPECT_EQ(table[SHOT].objectType, 266);
    shot(550, 1000000, 0);
    Tarnhold_HandleReactorHit(SHOT, NODE, 0);
    EXPECT_EQ(table[SHOT].objectType, 550);
}

// Each shot carries 300. From 100 the lens goes to 400, still whole; from 400 to 700, past 500, so
// it cracks. At exactly 500 it still takes the hit, at 501 no more, so a lens at 500 both deflects
// beam segments and wears under other shots.
TEST_F(StationHits, OtherHitsWearALensUpToHalfAndCrackIt)
{
    // An ion bolt sparks as any other shot on a lens.
    struct Case {
        int32_t before, after;
        uint8_t cracked;
        uint16_t weapon;
    } cases[] = {{100, 400, 0, 280}, {400, 700, 1, 280}, {500, 800, 1, 280},
                 {501, 501, 0, 280}, {100, 400, 0, 284}, {501, 501, 0, 285}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "weapon " << k.weapon << " on a lens at " << k.before);
        lens(k.before);
        // Cleared before each hit, so the crack seen afterwards comes from this shot and not from
        // the case before.
        mobiles[LENS].nodeSwitchIndex = 0;
        shot(k.weapon, 300);
        Tarnhold_HandleReactorHit(SHOT, LENS, 0);
        EXPECT_EQ(+crafts[LENS].hullDamage, k.after);
        EXPECT_EQ(mobiles[LENS].nodeSwitchIndex, k.cracked);
        EXPECT_EQ(table[SHOT].objectType, 271);
    }
}

// A bolt takes 1 from the object's strength and a warhead 50, so 60 drops to 10 and 7 is gone at
// once. The handler returns the explosion type: 271 while the object stands, one of 264 to 268
// when it goes.
TEST_F(StationHits, GeneratedObjectsTakeTheirHitsAndScoreWhenTheyGo)
{
    g_tarnholdGeneratedObjectFgIdx = GENERATED_GROUP;
    struct Case {
        const char *what;
        uint16_t weapon;
        uint16_t strength;
        int32_t hits;   // to bring it down (0: it stands after one)
        uint16_t left;  // after one hit, when it stands
    } cases[] = {
        {"strength 7, laser bolts", 280, 7, 7, 0},
        {"strength 7, one warhead", 286, 7, 1, 0},
        {"strength 60, a warhead leaves 10", 287, 60, 0, 10},
        {"strength 1, an ion bolt", 284, 1, 1, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        g_missionFlightRuntimeState.teamGoalPoints[0] = 5;
        place(NODE, 364, 15, 0, 0, 0)->flightGroup = GENERATED_GROUP;
        table[NODE].strength = k.strength;
        if (!k.hits) {
            shot(k.weapon);
            EXPECT_EQ(Tarnhold_HandlePowerNodeHit(SHOT, NODE), 271);
            EXPECT_EQ(table[NODE].strength, k.left);
            continue;
        }
        // Fires all but the last hit needed: with 7, six bolts leave the object standing and
        // unscored, and the seventh, fired after the loop, frees it and adds 10 points, 5 to 15.
        for (int32_t i = 1; i < k.hits; ++i) {
            shot(k.weapon);
            EXPECT_EQ(Tarnhold_HandlePowerNodeHit(SHOT, NODE), 271) << i;
        }
        EXPECT_EQ(table[NODE].objectType, 364);
        EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[0], 5);
        shot(k.weapon);
        const int32_t e = Tarnhold_HandlePowerNodeHit(SHOT, NODE);
        EXPECT_GE(e, 264);
        EXPECT_LE(e, 268);
        EXPECT_EQ(table[NODE].objectType, 0) << "freed";
        EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[0], 15);
    }
    // What is not a weapon only sparks.
    place(NODE, 364, 15, 0, 0, 0)->flightGroup = GENERATED_GROUP;
    // One point left, so the least damage would free the object; it survives because a craft in
    // slot 2 does none.
    table[NODE].strength = 1;
    place(2, 11, 0, 0, 0, 0), give_craft(2);
    EXPECT_EQ(Tarnhold_HandlePowerNodeHit(2, NODE), 271);
    EXPECT_EQ(table[NODE].strength, 1);
}

// reset_station() leaves the linked lens unset. The source then loses strength but is not freed,
// and the handler returns 0 instead of an explosion type.
TEST_F(StationHits, APowerSourceWithoutItsLensStaysAndAnswersNothing)
{
    place(SOURCE, 556, 15, 0, 0, 0)->flightGroup = 8;
    table[SOURCE].strength = 4;
    g_tarnholdLaserPowerSourceObjIdx = SOURCE;
    for (int32_t i = 0; i < 8; ++i) {
        shot(i == 5 ? 286 : 280);
        EXPECT_EQ(Tarnhold_HandlePowerNodeHit(SHOT, SOURCE), 0) << i;
        EXPECT_EQ(table[SOURCE].objectType, 556) << i;
        // Strength 4 reads 3, 2, 1, 0 over the first four bolts and then stays at 0, even under
        // the warhead at i = 5.
        EXPECT_EQ(table[SOURCE].strength, i < 3 ? 3 - i : 0) << i << ": run down, never below 0";
    }
    place(2, 11, 0, 0, 0, 0), give_craft(2);
    EXPECT_EQ(Tarnhold_HandlePowerNodeHit(2, SOURCE), 0) << "a ram does nothing";
}

TEST_F(StationHits, APowerSourceFallingOnItsLensCracksItAndBlowsUpLarge)
{
    struct Case {
        const char *what;
        uint16_t weapon;
        uint16_t strength;
        int32_t hardware;
        int32_t size;
    } cases[] = {
        {"the last bolt, hardware", 280, 1, 1, 80},
        {"a warhead, software", 286, 4, 0, 40},
    };
    const int32_t saved_hardware = g_useHardware3D;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The source and its link to the lens are set again for each case, since bringing the
        // source down clears both.
        place(SOURCE, 556, 15, 0, 0, 0)->flightGroup = 8;
        table[SOURCE].strength = k.strength;
        g_tarnholdLaserPowerSourceObjIdx = SOURCE;
        // The odd strength shows the rounding: half of 1001 is 500 in whole numbers, and 1 more
        // puts the lens past half, 100 + 500 + 1 = 601.
        lens(100, 1001);
        g_tarnholdPowerSourceLinkedFocusLensObjIdx = LENS;
        g_useHardware3D = k.hardware;
        shot(k.weapon);
        const int32_t e = Tarnhold_HandlePowerNodeHit(SHOT, SOURCE);
        EXPECT_GE(e, 264);
        EXPECT_LE(e, 268);
        EXPECT_EQ(+crafts[LENS].hullDamage, 100 + 500 + 1);
        EXPECT_EQ(g_tarnholdPowerSourceLinkedFocusLensObjIdx, OBJECT_SLOT_NONE);
        EXPECT_EQ(table[SOURCE].objectType, 0);
        EXPECT_EQ(g_tarnholdLaserPowerSourceObjIdx, OBJECT_SLOT_NONE);
        // The blast is twice as large with hardware rendering, 80 against 40.
        EXPECT_EQ(mobiles[SHOT].modelSize, k.size);
    }
    // Reached even when a check fails, because the loop uses EXPECT and not ASSERT; an ASSERT
    // would return early and leave the setting changed for later tests.
    g_useHardware3D = saved_hardware;
}

TEST_F(StationHits, TheCollisionHooksSendStationHitsHere)
{
    // A craft hit on the core names the 1-based mesh; the reactor counts from 0.
    core(0, 16);
    shot(286);
    collide_laserhitcraft(SHOT, CORE, 3);
    EXPECT_EQ(crafts[CORE].componentHp[2], 0);
    EXPECT_EQ(table[SHOT].objectType, 266);

    // A bolt bringing down a generated object leaves its blast at a quarter size; a warhead at
    // a tunnel segment explodes as ever, a quarter too.
    for (uint16_t t = 264; t <= 269; ++t) g_modelTypeTable[t].value = 800;
    g_modelTypeTable[271].value = 60;
    g_tarnholdGeneratedObjectFgIdx = GENERATED_GROUP;
    struct Case {
        const char *what;
        uint16_t weapon;
        uint8_t group;
        uint16_t strength;
        int blast;
        int32_t size;
    } cases[] = {
        {"a bolt brings a child down", 280, GENERATED_GROUP, 1, 1, 200},
        {"a bolt wears a child", 280, GENERATED_GROUP, 5, 0, 60},
        {"a warhead at a tunnel segment", 286, 9, 5, 1, 200},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The group alone tells the cases apart: in the generated group the node's strength is
        // worn down, while in group 9 the warhead simply explodes on it.
        place(NODE, 364, 15, 0, 0, 0)->flightGroup = k.group;
        table[NODE].strength = k.strength;
        shot(k.weapon);
        static_laserhitstatic(SHOT, NODE);
        const uint16_t e = table[SHOT].objectType;
        if (k.blast)
            EXPECT_TRUE(e >= 264 && e <= 268) << e;
        else
            EXPECT_EQ(e, 271);
        EXPECT_EQ(table[SHOT].genus, 13);
        EXPECT_EQ(mobiles[SHOT].modelSize, k.size);
        EXPECT_EQ(mobiles[SHOT].speed, 0);
    }
}

}  // namespace
