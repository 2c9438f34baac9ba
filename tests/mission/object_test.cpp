/*
 * Checks object slots in the flight world: which team a slot sides with, when a beam counts as a
 * decoy, and how slots are cleared, allocated, copied, moved and filled by the spawn functions. A
 * test places objects in the shared flight_world tables, sets the globals the tested function
 * reads, calls it, then compares the slot with its mobile object and craft record. The Slots
 * fixture builds on World by linking free pools, which the allocating tests draw from. Cases in
 * one loop share that world, so the loop body has to overwrite or clear what the case before left.
 */
#include <gtest/gtest.h>

#include "combat/collision.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "support/flight_world.h"

namespace {

using flight_world::give_craft;
using flight_world::place;
using flight_world::World;

// Relation 0 makes a team hostile, 1 friendly and 2 neither. The slot's own team is friendly
// whatever the table says: case {3, 2, 0} reads relation 0 and still expects friendly. Teams -1
// and 10 and a free slot are neither.
TEST_F(World, TeamTestsFollowTheRelations)
{
    place(3, 4, 2, 0, 0, 0);
    give_craft(3);
    // Slot 3 carries its team in the mobile object, while slot 5 has to get it from flight group
    // 7. Both end up on team 2, so the same relation column serves both.
    flight_world::table[3].mobileObject->team = 2;
    place(5, 4, 12, 0, 0, 0);  // a static object: its flight group's team
    flight_world::mission_group(7, 1, 2);
    flight_world::table[5].flightGroup = 7;
    struct Case {
        int32_t slot, team;
        uint8_t relation;  // of `team` toward team 2
        int32_t hostile, friendly;
    } cases[] = {
        {3, 1, 0, 1, 0},  {3, 1, 1, 0, 1}, {3, 1, 2, 0, 0}, {3, 2, 0, 0, 1}, {3, 10, 0, 0, 0},
        {3, -1, 0, 0, 0}, {5, 1, 0, 1, 0}, {5, 2, 0, 0, 1}, {4, 1, 0, 0, 0},  // slot 4 is free
    };
    for (const Case &c : cases) {
        memset(g_missionTeams, 0, sizeof g_missionTeams);
        // The guard keeps team -1, and any number from MISSION_TEAMS up, from writing outside the
        // array; those cases run with the table all zero.
        if (c.team >= 0 && c.team < MISSION_TEAMS) g_missionTeams[c.team].relation[2] = c.relation;
        EXPECT_EQ(Object_IsHostileToTeam(c.slot, c.team), c.hostile)
            << c.slot << " " << c.team << " " << (int)c.relation;
        EXPECT_EQ(Object_IsFriendlyToTeam(c.slot, c.team), c.friendly)
            << c.slot << " " << c.team << " " << (int)c.relation;
    }
}

// The first case meets every condition and the later ones break one at a time. 0x0FF sets the
// eight bits below 0x100 and still fails, so bit 0x100 is the one that must be working.
TEST_F(World, OnlyAPlayersWorkingChargedHidingBeamIsADecoy)
{
    struct Case {
        int32_t owner;
        uint16_t working;
        uint8_t kind, active;
        int16_t charge;
        int32_t slot, decoy;
    } cases[] = {
        {0, 0x100, CRAFT_BEAM_DECOY, 1, 5, 3, 1},      {-1, 0x100, CRAFT_BEAM_DECOY, 1, 5, 3, 0},
        {0, 0x0FF, CRAFT_BEAM_DECOY, 1, 5, 3, 0},      {0, 0x100, CRAFT_BEAM_DECOY, 0, 5, 3, 0},
        {0, 0x100, CRAFT_BEAM_DECOY, 1, 0, 3, 0},      {0, 0x100, 1, 1, 5, 3, 0},
        {0, 0x100, CRAFT_BEAM_DECOY, 1, 5, 40, 0},  // past the craft range
        {0, 0x100, CRAFT_BEAM_DECOY, 1, 5, 0xFFFF, 0},
    };
    for (const Case &k : cases) {
        // Slot 40 is filled with a complete working decoy, so its 0 can only come from the slot
        // number. 0xFFFF lies outside the tables and must not be used as an index here.
        if (k.slot < 64) {
            place(k.slot, 4, 2, 0, 0, 0)->ownerPlayer = k.owner;
            CraftRecord *c = give_craft(k.slot);
            c->systemFlagsWorking = k.working, c->beamKind = k.kind, c->beamActive = k.active, c->beamCharge = k.charge;
        }
        EXPECT_EQ(Object_HasActiveDecoyBeam(k.slot), k.decoy)
            << k.owner << " " << k.working << " " << (int)k.kind << " " << (int)k.active << " " << k.charge << " "
            << k.slot;
    }
}

// ---- Slot services over linked pools: craft slots 0-31, projectiles 32-39, debris 40-43,
// effects 44-47 ----

class Slots : public World {
   protected:
    // The base SetUp has to run first, since the pools are linked inside the world it prepares.
    void SetUp() override
    {
        World::SetUp();
        flight_world::link_free_pools(32, 48);
        g_nextObjectSignature = 0x40;
        // -1 means that no pod group exists yet. A group index kept from an earlier test would
        // make the first ejection join a group that this world does not have.
        g_escapePodPilotFlightGroupIdx = -1;
    }
    // The no-pilot setting must go back to 0 because the last ejection case leaves it at 1, which
    // would stop ejections in later tests.
    void TearDown() override
    {
        g_escapePodPilotFlightGroupIdx = -1;
        g_flightConfNoPilot = 0;
        World::TearDown();
    }
};

TEST_F(Slots, ClearingEmptiesTheSlotAndKeepsTheCraftRecordsTail)
{
    ObjectSlot *o = place(3, 4, 0, 10, 20, 30);
    o->mobileObject = &flight_world::mobiles[3];
    o->mobileObject->speed = 99;
    CraftRecord *c = o->mobileObject->craft;
    c->hullStrength = 5;
    memcpy(c->cargoText, "KEPT", 4);
    // Neither 0xFFFF nor -1 names a slot, so both calls must leave slot 3 as it was.
    Object_ClearSlotState(0xFFFF);
    Object_ClearSlotState(-1);
    EXPECT_EQ(+(o->objectType), 4);
    Object_ClearSlotState(3);
    EXPECT_EQ(+(o->objectType), 0);
    EXPECT_EQ(+(o->worldX), 0);
    // Clearing is not plain zeroing: 0 is a valid player and a valid iff, so the empty values are
    // -1 for the owner and 255 for the iff.
    EXPECT_EQ(+(o->ownerPlayer), -1);
    EXPECT_EQ(+(o->mobileObject), &flight_world::mobiles[3]);
    EXPECT_EQ(+(o->mobileObject->speed), 0);
    EXPECT_EQ(+(o->mobileObject->iff), 255);
    // The links from slot to mobile object to craft record survive, because the next user of the
    // slot needs that storage. The craft record is cleared only in part: hullStrength goes to 0
    // while cargoText keeps its bytes.
    EXPECT_EQ(+(o->mobileObject->craft), c);
    EXPECT_EQ(+((int)c->hullStrength), 0);
    EXPECT_EQ(memcmp(c->cargoText, "KEPT", 4), 0);
}

// A new slot gets signature 1 when two players fly or the film setting is 2, and 0 for a lone
// player without film.
TEST_F(Slots, AllocatorsTakeTheFirstFreeSlotAndMarkSharedOnes)
{
    struct Case {
        int32_t players;
        uint8_t film;
        uint16_t signature;
    } cases[] = {{1, 0, 0}, {2, 0, 1}, {1, 2, 1}};
    for (const Case &c : cases) {
        // Zeroing the slots also drops their mobileObject pointers, so the pools are linked anew
        // for each case.
        memset(flight_world::table, 0, 48 * sizeof(ObjectSlot));
        flight_world::link_free_pools(32, 48);
        g_flightPlayerCount = c.players;
        g_filmRecording = c.film;
        place(0, 4, 0, 0, 0, 0);
        // The 9 is a leftover owner that the allocator must replace with OBJECT_SLOT_NONE. Slot 0
        // is taken, so slot 1 is the first free one.
        flight_world::mobiles[1].ownerSlot = 9;
        EXPECT_EQ(Object_AllocSlotForGenus(0), 1);
        EXPECT_EQ(+(flight_world::table[1].signature), c.signature);
        EXPECT_EQ(+(flight_world::mobiles[1].ownerSlot), OBJECT_SLOT_NONE);
        EXPECT_EQ(Object_AllocSlotForGenus(22), OBJECT_SLOT_NONE);
    }
    g_flightPlayerCount = 1, g_filmRecording = 0;
    // Filling 44 to 47 uses up the effects range, and the allocator then reports no slot instead
    // of going on into another range.
    for (int s = 44; s < 48; s++) place(s, 270, 13, 0, 0, 0);
    EXPECT_EQ(Object_AllocSlotForGenus(13), OBJECT_SLOT_NONE);
}

TEST_F(Slots, TheLocalTransientRangeServesOnlyTheLocalPlayersRegion)
{
    // These slots lie past the pools linked in SetUp, so they get their mobile objects by hand.
    for (int s = 56; s < 64; s++) flight_world::table[s].mobileObject = &flight_world::mobiles[s];
    g_localEffectSlotStart = 56, g_localTransientSlotEnd = 64;
    g_flightPlayerCount = 2;
    g_players[g_localPlayer].region = 1;
    EXPECT_EQ(Object_AllocLocalTransientSlot(), OBJECT_SLOT_NONE);
    g_players[g_localPlayer].region = 0;
    EXPECT_EQ(Object_AllocLocalTransientSlot(), 56);
    EXPECT_EQ(+(flight_world::table[56].signature), 0);  // never marked
    place(20, 4, 0, 100, 100, 100);
    flight_world::table[20].mobileObject = &flight_world::mobiles[20];
    // Slot 56 comes back a second time because allocating alone does not claim it: it stays free
    // until a spawn gives it an object type.
    const uint16_t fragment = Object_SpawnLocalEffectFragment(20);
    ASSERT_EQ(fragment, 56);
    EXPECT_EQ(+(flight_world::table[56].objectType), 300);
    EXPECT_EQ(+(flight_world::mobiles[56].craft), nullptr);  // storage stays its own
}

TEST_F(Slots, TwoEjectionsShareOnePodGroup)
{
    g_missionHeader.flightGroupCount = 3;
    flight_world::mission_group(0, 1, 4);
    // Both pod types are set up alike because the ejection may pick either one.
    g_modelTypeTable[47].type_class = g_modelTypeTable[48].type_class = 2;
    g_modelTypeTable[47].value = g_modelTypeTable[48].value = 30;
    for (int32_t craft : {5, 6}) {
        place(craft, 4, 1, 1000, 200, -300)->flightGroup = 0;
        flight_world::table[craft].mobileObject = &flight_world::mobiles[craft];
    }
    const uint16_t first = FlightObject_SpawnEscapePodOrPilot(5);
    const uint16_t second = FlightObject_SpawnEscapePodOrPilot(6);
    ASSERT_NE(first, OBJECT_SLOT_NONE);
    ASSERT_NE(second, OBJECT_SLOT_NONE);
    EXPECT_EQ(g_escapePodPilotFlightGroupIdx, 5);
    // A count of 2 in the one group shows that the second ejection joined the pod group of the
    // first. The team is that of the group the craft came from.
    EXPECT_EQ(+(g_missionFlightGroups[5].craftCount), 2);
    EXPECT_EQ(+(g_missionFlightGroups[5].team), 4);
    EXPECT_EQ(+(g_missionFlightGroups[5].boundPlayer), -1);
    for (uint16_t pod : {first, second}) {
        EXPECT_EQ(+(flight_world::table[pod].flightGroup), 5);
        EXPECT_EQ(+(flight_world::table[pod].genus), 2);
        EXPECT_EQ(+(flight_world::table[pod].worldX), 1000);
        const uint16_t type = flight_world::table[pod].objectType;
        EXPECT_TRUE(type == 47 || type == 48) << type;
        EXPECT_EQ(+(flight_world::mobiles[pod].craft->ai.thinkInterval), 708);
        const CraftRecord *c = flight_world::mobiles[pod].craft;
        EXPECT_EQ(+(c->engineOutput), 0xFFFF) << "a pod flies home on full engines";
        EXPECT_EQ(+(c->loadFactor), 0xFFFF);
        EXPECT_EQ(+(c->pitchScale), 0xFFFF);
        const AiController &ai = flight_world::mobiles[pod].craft->ai;
        EXPECT_EQ(+(ai.aimX), flight_world::table[pod].worldX) << "the pod flies from its own position";
        EXPECT_EQ(+(ai.aimY), flight_world::table[pod].worldY);
        EXPECT_EQ(+(ai.aimZ), flight_world::table[pod].worldZ);
        // The craft was placed at Y 200, so a nonzero aim shows that the comparisons above did not
        // pass on two zeros.
        EXPECT_NE(+(ai.aimY), 0);
    }
}

TEST_F(Slots, PilotsEjectByIffAndNothingEjectsFromPlayersOrInMultiplayer)
{
    g_missionHeader.flightGroupCount = 1;
    flight_world::mission_group(0, 1, 0);
    for (int t = 203; t <= 205; t++) g_modelTypeTable[t].type_class = 18;
    // Genus 18 borrows the slot range of genus 0, which gives the pilots a place to be allocated.
    g_objectSlotRangeByGenus[18] = g_objectSlotRangeByGenus[0];
    struct Case {
        uint8_t iff;
        int32_t owner, players;
        uint8_t no_pilot;
        uint16_t type;
    } cases[] = {{0, -1, 1, 0, 203}, {1, -1, 1, 0, 204}, {7, -1, 1, 0, 205},
                 {0, 0, 1, 0, 0},    {0, -1, 2, 0, 0},   {0, -1, 1, 1, 0}};
    for (const Case &c : cases) {
        place(5, 4, 0, 0, 0, 0)->ownerPlayer = c.owner;
        flight_world::table[5].mobileObject = &flight_world::mobiles[5];
        flight_world::mobiles[5].iff = c.iff;
        g_flightPlayerCount = c.players;
        g_flightConfNoPilot = c.no_pilot;
        const uint16_t pilot = FlightObject_SpawnEscapePodOrPilot(5);
        // Type 0 marks the cases without an ejection: a craft owned by player 0, a flight of two
        // players, and the no-pilot setting.
        if (!c.type) {
            EXPECT_EQ(pilot, OBJECT_SLOT_NONE) << c.owner << " " << c.players << " " << (int)c.no_pilot;
            continue;
        }
        ASSERT_NE(pilot, OBJECT_SLOT_NONE);
        EXPECT_EQ(+(flight_world::table[pilot].objectType), c.type);
        EXPECT_EQ(+(flight_world::table[pilot].genus), 18);
        EXPECT_EQ(+(flight_world::mobiles[pilot].speed), 80);
        EXPECT_EQ(+(flight_world::mobiles[pilot].strength), 50u);
        // Freeing the pilot's slot keeps one case's pilot from taking room in the next.
        Object_ClearSlotState(pilot);
    }
}

// With 270, 271, 270, 272 in slots 44 to 47 the new sprite replaces the 271 in slot 45, the first
// that is not a 270. When all four are 270, slot 44 gives way, and a free slot 44 is simply used.
TEST_F(Slots, AFullEffectsRangeGivesUpItsFirstEffectThatIsNotASprite)
{
    struct Case {
        uint16_t types[4];
        int32_t taken;
    } cases[] = {{{270, 271, 270, 272}, 45}, {{270, 270, 270, 270}, 44}, {{0, 270, 270, 270}, 44}};
    for (const Case &c : cases) {
        for (int k = 0; k < 4; k++) flight_world::table[44 + k].objectType = c.types[k];
        place(10, 4, 0, 500, 600, 700);
        Object_SpawnExplosionSpriteCloud(&flight_world::table[10]);
        EXPECT_EQ(+(flight_world::table[c.taken].objectType), 270);
        EXPECT_EQ(+(flight_world::table[c.taken].worldX), 500);
        for (int k = 0; k < 4; k++)
            if (44 + k != c.taken) {
                EXPECT_EQ(+(flight_world::table[44 + k].objectType), c.types[k]) << k;
            }
    }
}

TEST_F(Slots, FragmentsCopyTheirParentIntoTheirOwnRanges)
{
    place(8, 4, 0, 100, 200, 300);
    flight_world::table[8].mobileObject = &flight_world::mobiles[8];
    flight_world::mobiles[8].speed = 10;
    const uint16_t part = Object_SpawnDetachedComponent(8, 3);
    ASSERT_EQ(part, 40);
    EXPECT_EQ(+(flight_world::table[part].objectType), 222);
    EXPECT_EQ(+(flight_world::table[part].genus), 11);
    EXPECT_EQ(+(flight_world::table[part].visualVariant), 6);
    EXPECT_EQ(+(flight_world::table[part].worldZ), 300);
    EXPECT_EQ(+(flight_world::mobiles[part].originType), 4);
    EXPECT_EQ(+(flight_world::mobiles[part].craft), nullptr);
    // The lifetime is random in steps of 236: 944 plus 0 to 7 steps, so 2596 at most.
    const uint32_t life = flight_world::mobiles[part].lifetime;
    EXPECT_TRUE(life >= 944 && life <= 944 + 7 * 236 && (life - 944) % 236 == 0) << life;
    const int32_t effect = Object_SpawnEffectFragment(8);
    ASSERT_EQ(effect, 44);
    const uint16_t type = flight_world::table[effect].objectType;
    EXPECT_TRUE(type == 273 || type == 274) << type;
    EXPECT_EQ(+(flight_world::table[effect].signature), flight_world::table[8].signature);
    // The parent moves at 10, so the fragment's speed of at least 60 is not a plain copy.
    EXPECT_GE(+(flight_world::mobiles[effect].speed), 60);
    EXPECT_EQ(Object_SpawnEffectFragment(63), -1);  // no parent
}

// {-3, 0, 4} has length 5 and gives -0.6, 0, 0.8. Three zeros have no length to divide by, so they
// need the fixed Z axis.
TEST_F(Slots, SpinAxesAreUnitVectorsAndZerosGiveTheZAxis)
{
    struct Case {
        int16_t v[3];
        float axis[3];
    } cases[] = {{{0, 0, 0}, {0, 0, 1}}, {{16384, 0, 0}, {1, 0, 0}}, {{-3, 0, 4}, {-0.6f, 0, 0.8f}}};
    for (const Case &c : cases) {
        float axis[3];
        Object_UnitSpinAxis(c.v, axis);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(axis[i], c.axis[i], 1e-5f) << c.v[0] << " " << c.v[1] << " " << c.v[2];
    }
    place(2, 4, 0, 0, 0, 0);
    flight_world::table[2].mobileObject = &flight_world::mobiles[2];
    MobileObject_SetRandomSpinAxis(2);
    const float *a = flight_world::mobiles[2].spinAxis;
    EXPECT_NEAR(a[0] * a[0] + a[1] * a[1] + a[2] * a[2], 1.0f, 1e-4f);
}

// The edge is 16777216, or 2 to the 24th, on both sides, and standing exactly on it is allowed. In
// the last case the sum does not fit in 32 bits; wrapped, it would be -2 and pass for a position
// inside the world.
TEST_F(Slots, MovesStopAtTheWorldsEdge)
{
    struct Case {
        int32_t from, delta, to;
    } cases[] = {{16777000, 1000, 16777216},
                 {-16777000, -1000, -16777216},
                 {5, -10, -5},
                 {16777216, 0, 16777216},
                 {2147483647, 2147483647, 16777216}};
    for (const Case &c : cases) {
        ObjectSlot *o = place(1, 4, 0, c.from, c.from, c.from);
        // The move reaches the function through these three globals, not as arguments.
        trig2_xmovedist = trig2_ymovedist = trig2_zmovedist = c.delta;
        Object_AddTrigMoveDeltaAndClampWorldPosition(o);
        EXPECT_EQ(+(o->worldX), c.to) << c.from << " + " << c.delta;
        EXPECT_EQ(+(o->worldZ), c.to) << c.from << " + " << c.delta;
    }
}

TEST_F(Slots, CopyingKeepsEachSlotsOwnRecords)
{
    place(4, 9, 0, 1, 2, 3);
    flight_world::table[4].mobileObject = &flight_world::mobiles[4];
    flight_world::mobiles[4].speed = 33;
    flight_world::crafts[4].hullStrength = 44;
    flight_world::table[6].mobileObject = &flight_world::mobiles[6];
    // The destination comes first. Contents are copied but slot 6 keeps its own mobile object and
    // craft record; copied pointers would let a change to one slot show up in the other.
    Object_CopyStatePreservingStorage(6, 4);
    EXPECT_EQ(+(flight_world::table[6].objectType), 9);
    EXPECT_EQ(+(flight_world::table[6].mobileObject), &flight_world::mobiles[6]);
    EXPECT_EQ(+(flight_world::mobiles[6].craft), &flight_world::crafts[6]);
    EXPECT_EQ(+(flight_world::mobiles[6].speed), 33);
    EXPECT_EQ(+((int)flight_world::crafts[6].hullStrength), 44);
}

TEST_F(Slots, TheDirectionToAMeshCentreOfAModellessTargetIsItsPosition)
{
    place(1, 4, 0, 0, 0, 0)->mobileObject = &flight_world::mobiles[1];
    place(2, 4, 0, 0, 1000, 0)->mobileObject = &flight_world::mobiles[2];
    EXPECT_EQ(Object_DirectionAndDistanceToMeshCenter(1, 2, 0), 1000u);
    // 475 equals the largest part, 400, plus a quarter of the other two, (100 + 200) / 4 = 75. The
    // true length is about 458, so exact distances must not be expected here.
    EXPECT_EQ(collide_roughdistance3d(-400, 100, 200), 475u);
}

}  // namespace
