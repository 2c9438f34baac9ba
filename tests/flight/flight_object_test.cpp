// Moving parts, crew sway and frame animations of flight objects.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "flight/flight.h"

#include "ai/pai_plan.h"

#include "classic_render/render_scene_core.h"
#include "combat/collision.h"
#include "combat/effects.h"
#include "flight/flight_object.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "host/runtime/random.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "mission/station_laser_fixture.h"
#include "support/flight_world.h"

namespace {

using namespace flight_world;

// World fixture for craft whose models exist only as rows in the mesh cache, so a test can name
// the mesh types it needs without building a model. Tests call craft to fill a slot and its type's
// row, write the animation bytes or flags they start from, then run either one FlightObject
// function or a whole behaviour pass and read the bytes back. The countdowns, player camera, cache
// rows and type table are globals shared by the tests, so what a test changes can reach the next
// one.
class FlightObjectAnim : public World {
   protected:
    void TearDown() override
    {
        // The craft helper writes straight into this global cache, so the rows are wiped here.
        // Otherwise a later test using the same type would find invented meshes.
        memset(g_objectTypeMeshCache, 0, sizeof g_objectTypeMeshCache);
        World::TearDown();
    }
    // A craft of the type in the slot whose model has meshes of the given types.
    CraftRecord *craft(int32_t slot, uint16_t type, std::initializer_list<int32_t> mesh_types)
    {
        // The slot must be occupied before a craft record can be attached to it.
        place(slot, type, 0, 0, 0, 0);
        CraftRecord *c = give_craft(slot);
        // The row belongs to the type, not the slot: two craft of one type share it, and the last
        // call decides the meshes of both.
        ObjectTypeMeshCache *m = &g_objectTypeMeshCache[type];
        memset(m, 0, sizeof *m);
        // The position in the list becomes the mesh index, so {3, 1, 3} gives mesh 0 type 3, mesh
        // 1 type 1 and mesh 2 type 3.
        for (int32_t t : mesh_types) m->mesh_types[m->mesh_count++] = t;
        return c;
    }
    // Returns the byte as an int from 0 to 255, which gtest prints as a number. Tests of sway cast
    // it to int8_t, since a swing of -33 is stored as 223.
    static int byte(CraftRecord *c, int mesh) { return *FlightObject_MeshAnimationByte(c, mesh); }
    // One behaviour pass, moving parts left waiting.
    static void behaviour_pass()
    {
        // Countdown 4 at 0 lets the behaviour part of the pass run, and countdown 22 above 0 holds
        // back the moving parts. Both are set before each call because the pass re-arms them.
        g_flightGlobalCountdownTimers[4] = 0;
        g_flightGlobalCountdownTimers[22] = 5;
        FlightObject_UpdateSpecialBehavior();
    }
};

TEST_F(FlightObjectAnim, RestPositionsByTypeAndMeshType)
{
    // The rest position depends on both types: mesh type 20 rests at 8 on type 1 but at 96 on type
    // 50. The last three rows are edges: type 16 counts as open although its part rests at 0, type
    // 5 gets no flags, and mesh type 3 on type 4 stays at 0 while the craft is still marked open.
    struct Case {
        uint16_t type;
        int32_t mesh_type;
        int rest;
        int flags;
    } cases[] = {{4, 7, 64, 2},   {12, 10, 32, 2}, {1, 20, 8, 2},  {4, 20, 64, 2}, {17, 20, 64, 2},
                 {12, 20, 66, 2}, {50, 20, 96, 2}, {16, 20, 0, 2}, {5, 20, 0, 0},  {4, 3, 0, 2}};
    for (const Case &k : cases) {
        CraftRecord *c = craft(1, k.type, {k.mesh_type});
        *FlightObject_MeshAnimationByte(c, 0) = 0;
        // Starts from the moving flag, so the expected 2 or 0 shows that the defaults replace the
        // old flags and do not add to them.
        c->wingState = 1;
        FlightObject_InitMeshAnimationDefaults(1);
        EXPECT_EQ(byte(c, 0), k.rest) << k.type << "/" << k.mesh_type;
        EXPECT_EQ(+c->wingState, k.flags) << k.type;
    }
}

TEST_F(FlightObjectAnim, PartsMoveOneStepAnUpdateAndStopWithAMessage)
{
    // Type 4 moves its parts by 2 an update, types 1 and 12 by 1. An update in which no part
    // counts as moving clears the moving flag and logs one message, 137 for opened or 136 for
    // closed. Type 1 going from 7 to 8 therefore still has flags 3: it has reached its rest
    // position, but only an update that finds nothing left to move ends the motion.
    struct Case {
        uint16_t type;
        int32_t mesh_type;
        int start, opening, after, flags, message;
    } cases[] = {
        {4, 7, 1, 0, 0, 0, 136},     // closing below 2 ends at 0, not 255
        {4, 7, 63, 1, 65, 2, 137},   // +2 at 63, counted as no movement
        {4, 20, 10, 1, 12, 3, -1},   // still moving
        {4, 20, 64, 1, 64, 2, 137},  // arrived: open at rest
        {12, 10, 5, 0, 4, 1, -1},    {1, 20, 7, 1, 8, 3, -1},
        {16, 20, 10, 1, 10, 2, 137},  // type 16 never moves: bit 1 alone on the first update
        {16, 20, 10, 0, 10, 0, 136},
    };
    for (const Case &k : cases) {
        CraftRecord *c = craft(1, k.type, {k.mesh_type});
        table[1].ownerPlayer = 0;
        *FlightObject_MeshAnimationByte(c, 0) = (uint8_t)k.start;
        // The moving flag is set in each case, and the open flag gives the direction: set for
        // opening, clear for closing.
        c->wingState = (uint8_t)(WING_MOVING | (k.opening ? WING_OPEN : 0));
        // Emptied for each case, so the count and entry 0 belong to this update alone.
        g_hudMessageLogCount = 0;
        FlightObject_StepMovingParts(1);
        EXPECT_EQ(byte(c, 0), k.after) << k.type << "/" << k.mesh_type << " from " << k.start;
        EXPECT_EQ(+c->wingState, k.flags) << k.type << " from " << k.start;
        EXPECT_EQ(g_hudMessageLogCount, k.message < 0 ? 0 : 1) << k.type << " from " << k.start;
        // Entry 0 is read only when exactly one message was logged; otherwise it could be left
        // over from an earlier case.
        if (k.message >= 0 && g_hudMessageLogCount == 1) {
            EXPECT_EQ(g_hudMessageLog[0].message, k.message);
        }
    }
    // Type 30 has a mesh of type 20 but is no type with moving parts, so both flags are dropped at
    // once and nothing travels.
    CraftRecord *c = craft(2, 30, {20});
    c->wingState = 3;
    FlightObject_StepMovingParts(2);
    EXPECT_EQ(+c->wingState, 0) << "other types get the flags 0";
}

TEST_F(FlightObjectAnim, CrewSwaysWithinItsRangeAndOnlyWithOnePlayer)
{
    CraftRecord *c = craft(1, 1, {});
    // A fixed seed makes the random sway the same on each run, so the limits below cannot fail by
    // chance.
    Math_SeedRandom(7);
    int lowest = 0, highest = 0;
    for (int i = 0; i < 5000; ++i) {
        FlightObject_AnimateCrewMeshRotations(1, 0);
        // Read as signed: a byte of 0xDF is a swing of -33, not 223.
        const int swing = (int8_t)byte(c, 6);
        lowest = swing < lowest ? swing : lowest;
        highest = swing > highest ? swing : highest;
        const int look = (int8_t)byte(c, 9);
        ASSERT_GE(look, -33) << i;
        ASSERT_LE(look, 33) << i;
    }
    EXPECT_GE(lowest, -33);
    EXPECT_LE(highest, 34);
    // The range checks alone would also pass for a mesh that stays at 0, so the swing must be seen
    // to go well below it.
    EXPECT_LT(lowest, -10) << "the swing swings";
    // With 1 as the second argument the function puts the crew meshes back to 0 instead of moving
    // them.
    FlightObject_AnimateCrewMeshRotations(1, 1);
    EXPECT_EQ(byte(c, 6), 0);
    EXPECT_EQ(byte(c, 9), 0);

    CraftRecord *station = craft(2, 203, {});
    // The player count is set to 2 before the first sway of this craft, so bytes that are still 0
    // after 50 calls prove that none was made.
    g_flightPlayerCount = 2;
    for (int i = 0; i < 50; ++i) FlightObject_AnimateCrewMeshRotations(2, 0);
    for (int m = 1; m <= 5; ++m) EXPECT_EQ(byte(station, m), 0) << "two flight players: no sway";
    g_flightPlayerCount = 1;
    // A single call has to take all five look meshes off 0, so none of them may wait for a later
    // turn.
    FlightObject_AnimateCrewMeshRotations(2, 0);
    for (int m = 1; m <= 5; ++m) EXPECT_NE(byte(station, m), 0) << "all five look meshes";
    FlightObject_AnimateCrewMeshRotations(0xFFFF, 0);  // no slot: nothing
}

TEST_F(FlightObjectAnim, TheBehaviourPassSwaysCrewsOnlyWhereTheyAreSeen)
{
    // Crew mesh 6 of type 1, look mesh 1 of type 203.
    struct Case {
        // For type 1 two things decide: the craft must be the local player's and the camera must
        // be outside. Type 203 sways without an owner and with the camera inside, but like the
        // others it stops with a second flight player.
        const char *what;
        uint16_t type;
        int8_t owner;
        uint8_t external;
        int32_t players;
        int sways;
    } cases[] = {
        {"a computer craft", 1, -1, 1, 1, 0},
        {"the own craft seen from outside", 1, 0, 1, 1, 1},
        {"the own craft from the cockpit", 1, 0, 0, 1, 0},
        {"a computer station of type 203", 203, -1, 0, 1, 1},
        {"type 203 with two flight players", 203, -1, 0, 2, 0},
    };
    for (const Case &k : cases) {
        // A blank record for each case, so sway left by the case before is not taken for movement.
        crafts[1] = CraftRecord{};
        CraftRecord *c = craft(1, k.type, {});
        table[1].genus = 2;
        table[1].ownerPlayer = k.owner;
        g_players[0].camera.camExternal = k.external;
        g_localPlayer = 0;
        g_flightPlayerCount = k.players;
        // Each type is watched at a mesh its crew animation is known to turn: 6 on type 1, 1 on
        // type 203.
        const int mesh = k.type == 1 ? 6 : 1;
        int moved = 0;
        for (int pass = 0; pass < 20; ++pass) {
            behaviour_pass();
            // Collected over all passes, because a swaying mesh can be back at 0 on any single one
            // of them.
            moved |= byte(c, mesh) != 0;
        }
        EXPECT_EQ(moved, k.sways) << k.what;
        table[1] = ObjectSlot{};
    }
    // Puts back the single player and the inside camera, which later tests count on.
    g_flightPlayerCount = 1;
    g_players[0].camera.camExternal = 0;
}

TEST_F(FlightObjectAnim, ANonLoopingAnimationShowsItsLastFrameThenVanishes)
{
    const int32_t widths[6] = {8, 8, 8, 8, 8, 8};
    // Gives type 229 six frames. visualVariant counts them from 1, and 0 means that no animation
    // runs.
    texture_type(229, 6, widths);
    // Bit 0x02 of the type flags makes the animation loop. It is cleared here and set again
    // further down to try both endings on the same frames.
    g_modelTypeTable[229].type_flags &= (uint16_t)~0x02;
    place(40, 229, 11, 0, 0, 0);
    table[40].visualVariant = 5;
    EXPECT_EQ(FlightObject_AdvanceFrameAnimation(40), 1);
    EXPECT_EQ(table[40].visualVariant, 6) << "frame 6 shows";
    EXPECT_EQ(table[40].objectType, 229);
    // Stepping on from frame 6 of 6 is what removes the object, so the last frame stays visible
    // for a full step.
    FlightObject_AdvanceFrameAnimation(40);
    EXPECT_EQ(table[40].objectType, 0) << "then the object vanishes";
    EXPECT_EQ(table[40].visualVariant, 0);

    g_modelTypeTable[229].type_flags |= 0x02;
    place(41, 229, 11, 0, 0, 0);
    table[41].visualVariant = 6;
    FlightObject_AdvanceFrameAnimation(41);
    EXPECT_EQ(table[41].visualVariant, 1) << "a looping type starts again";
    place(42, 229, 11, 0, 0, 0);
    EXPECT_EQ(FlightObject_AdvanceFrameAnimation(42), 0) << "frame 0: nothing runs";
}

// Game data without the blast sprites: a destroyed player's craft becomes a blast that has no
// frames; it still plays out, so the slot frees and the lost craft's player stops flying.
TEST_F(FlightObjectAnim, ABlastWithoutFramesEndsAndALostPlayerStopsFlying)
{
    // The real entry is kept because blanking type 264 changes a table that other tests read.
    const ModelTypeEntry saved264 = g_modelTypeTable[264];
    g_modelTypeTable[264] = ModelTypeEntry{};
    place(1, 1, 0, 0, 0, 0);
    give_mobile(1);
    PlayerRecord *p = &g_players[0];
    p->craftSlot = 1;
    // The player record names its craft by slot and signature together, so both have to match the
    // object placed above.
    p->craftSignature = table[1].signature;
    p->participation = 1;
    g_flightPlayerCount = 1;
    // The craft becomes the blast in place: slot 1 keeps its number but now holds type 264 with
    // genus 13. That is why the player still counts as flying until the slot is empty.
    collide_ConvertObjectToExplosion(1, 264, 0);
    ASSERT_EQ(table[1].genus, 13);
    p->craftLost = 1;
    Player_UpdateParticipationState();
    EXPECT_EQ(p->participation, 1) << "the blast still holds the slot";
    behaviour_pass();
    EXPECT_EQ(table[1].objectType, 264) << "the blast shows for a while";
    // Without frames there is no last frame to end on, so the blast has to run out by itself. The
    // limit of 60 passes makes the test fail, not hang, if it never does.
    for (int pass = 0; pass < 60 && table[1].objectType; ++pass) behaviour_pass();
    EXPECT_EQ(table[1].objectType, 0) << "the blast ends as the longest explosion would";
    Player_UpdateParticipationState();
    EXPECT_EQ(p->participation, 2);
    EXPECT_EQ(g_flightMissionEndPending, 1) << "nobody flies any more";

    // Objects that are no blast keep their place without frames, as do blasts without motion.
    place(40, 264, 11, 0, 0, 0);
    // Slot 40 has motion but genus 11, slot 41 has genus 13 but no motion. Each lacks one of the
    // two conditions for the timed ending, so both must stay.
    give_mobile(40);
    place(41, 264, 13, 0, 0, 0);
    table[40].visualVariant = table[41].visualVariant = 1;
    behaviour_pass();
    EXPECT_EQ(table[40].objectType, 264);
    EXPECT_EQ(FlightObject_AdvanceFrameAnimation(41), 0);
    EXPECT_EQ(table[41].objectType, 264);
    g_modelTypeTable[264] = saved264;
    // The lost player above set this flag; left at 1 it would tell later tests that the mission is
    // ending.
    g_flightMissionEndPending = 0;
}

TEST_F(FlightObjectAnim, AnEndingAnimationFreesTheControllerOnlyInTheCraftRange)
{
    // Slots 0-31 are the active craft range of this world; 40 lies past it. Both the engine-fire
    // frames (through the behaviour pass) and a craft's own frames end here.
    const ModelTypeEntry saved279 = g_modelTypeTable[279];
    const int32_t widths[3] = {8, 8, 8};
    texture_type(279, 3, widths);
    texture_type(229, 3, widths);
    g_modelTypeTable[279].type_flags &= (uint16_t)~0x02;
    g_modelTypeTable[229].type_flags &= (uint16_t)~0x02;
    // Slots 1 and 2 lie inside the craft range, 40 and 41 past it. Each kind of animation is tried
    // once on either side, so the slot range alone must decide whether the controller is freed.
    struct Case {
        int32_t slot;
        int engine_fire;
        int freed;
    } cases[] = {{1, 1, 1}, {40, 1, 0}, {2, 0, 1}, {41, 0, 0}};
    for (const Case &k : cases) {
        // The engine fire needs a fuselage mesh, type 3, to advance on. In the other cases the
        // object itself is of the animated type 229.
        CraftRecord *c = craft(k.slot, k.engine_fire ? 30 : 229, {k.engine_fire ? 3 : 0});
        if (!k.engine_fire) table[k.slot].genus = 11;
        ObjectSlot *controller = place(60, 400, 0, 0, 0, 0);
        c->controllingObject = controller;
        // The link is a pointer plus the controller's signature, so both are filled in as for a
        // live controller.
        c->controllerLinkSignature = controller->signature;
        if (k.engine_fire) {
            // Frame 3 of 3 is the last, so one pass goes beyond it and ends the fire.
            c->damageBillboard = 3;
            behaviour_pass();
            EXPECT_EQ(c->damageBillboard, 0) << "the engine fire ends";
        } else {
            // Also the last of three frames, here the object's own, stepped directly and not
            // through the pass.
            table[k.slot].visualVariant = 3;
            FlightObject_AdvanceFrameAnimation(k.slot);
            EXPECT_EQ(table[k.slot].objectType, 0) << "the object vanishes";
        }
        // Freeing does two things: it clears the craft's pointer and empties the controller's
        // slot. Outside the range both must be left as they were.
        EXPECT_EQ(c->controllingObject == nullptr, k.freed) << "slot " << k.slot;
        EXPECT_EQ(controller->objectType, k.freed ? 0 : 400) << "slot " << k.slot;
        // Empties the slot so that the behaviour pass of a later case does not handle this object
        // again.
        table[k.slot] = ObjectSlot{};
    }
    g_modelTypeTable[279] = saved279;
}

TEST_F(FlightObjectAnim, TumblingTypesTurnByTheirSlotOnTheBehaviourCountdown)
{
    // The turn depends on the slot number, so moving this object to another slot changes the
    // angles expected below.
    place(40, 223, 11, 0, 0, 0);
    place(41, 228, 11, 0, 0, 0);
    place(42, 229, 11, 0, 0, 0);
    g_flightGlobalCountdownTimers[4] = 3;
    FlightObject_UpdateSpecialBehavior();
    EXPECT_EQ(table[40].roll, 0) << "countdown 4 still runs: nothing turns";
    // The call above changed nothing because of this countdown alone; the same objects turn once
    // it is 0.
    g_flightGlobalCountdownTimers[4] = 0;
    FlightObject_UpdateSpecialBehavior();
    // Slot 40 of a region ending at 64: d = -24 as an unsigned value.
    EXPECT_EQ(table[40].roll, 0xFFFE);
    EXPECT_EQ(table[40].yaw, 5);
    EXPECT_EQ(table[40].pitch, 0xFFFE);
    EXPECT_NE(table[41].roll, 0) << "228 tumbles too";
    EXPECT_EQ(table[42].roll, 0) << "229 does not tumble";
    // The pass sets the countdown itself, so without clearing it a second call would turn nothing.
    EXPECT_EQ(g_flightGlobalCountdownTimers[4], 15) << "re-armed on the last region";
}

TEST_F(FlightObjectAnim, MovingPartsStepOnCountdown22AndItIsRearmed)
{
    CraftRecord *c = craft(1, 4, {20});
    *FlightObject_MeshAnimationByte(c, 0) = 10;
    c->wingState = WING_MOVING | WING_OPEN;
    // Countdown 4 stays above 0 throughout, which shows that the moving parts depend on countdown
    // 22 alone.
    g_flightGlobalCountdownTimers[4] = 1;
    g_flightGlobalCountdownTimers[22] = 2;
    FlightObject_UpdateSpecialBehavior();
    EXPECT_EQ(byte(c, 0), 10) << "countdown 22 runs: parts wait";
    g_flightGlobalCountdownTimers[22] = 0;
    FlightObject_UpdateSpecialBehavior();
    // One step of type 4: 10 + 2 = 12.
    EXPECT_EQ(byte(c, 0), 12);
    EXPECT_EQ(g_flightGlobalCountdownTimers[22], 14);
}

TEST_F(FlightObjectAnim, WreckFlamesPlayType279sFramesOncePerFuselageMesh)
{
    const int32_t widths[6] = {8, 8, 8, 8, 8, 8};
    texture_type(279, 6, widths);
    // Cleared so that the frame after 6 ends the flames; a looping type would start again at frame
    // 1.
    g_modelTypeTable[279].type_flags &= (uint16_t)~0x02;
    // flames frame before, meshes, frame after, the AI link dropped
    const struct {
        uint8_t before;
        std::initializer_list<int32_t> meshes;
        uint8_t after;
        int dropped;
    } cases[] = {
        {2, {1, 3}, 3, 0},     // one fuselage mesh: one frame on
        {2, {3, 1, 3}, 4, 0},  // two: two frames
        {0, {3}, 0, 0},        // no flames: nothing starts
        {6, {3}, 0, 1},        // past the last frame of a type that does not loop
    };
    for (const auto &k : cases) {
        CraftRecord *c = craft(1, 10, k.meshes);
        table[1].genus = 4;
        c->damageBillboard = k.before;
        // Stands in slot 9 as the object the craft is linked to, so a dropped link shows up as an
        // emptied slot.
        place(9, 270, 13, 0, 0, 0);
        c->controllingObject = &table[9];
        c->controllerLinkSignature = (int16_t)table[9].signature;
        g_flightGlobalCountdownTimers[4] = 0;
        // Keeps the moving parts out of the pass, which leaves the flames as the thing under test.
        g_flightGlobalCountdownTimers[22] = 1;
        FlightObject_UpdateSpecialBehavior();
        EXPECT_EQ(+c->damageBillboard, k.after) << +k.before;
        EXPECT_EQ(table[9].objectType == 0, k.dropped) << +k.before;
    }
}

TEST_F(FlightObjectAnim, TurretsWithoutATargetSwayAndOthersStay)
{
    // A turret moves only if all three hold: weapon kind 4 or 5, mesh type 21 and a mesh that is
    // not knocked out, which state 4 marks. Each of the last three rows breaks one condition.
    struct Case {
        uint8_t kind;
        int32_t mesh_type;
        uint8_t damage;
        int moves;
    } cases[] = {{4, 21, 0, 1}, {5, 21, 0, 1}, {3, 21, 0, 0}, {4, 20, 0, 0}, {4, 21, 4, 0}};
    // The definition is zeroed in the loop, so its contents are kept to be put back.
    const ModelDef saved = g_modelDefs[2];
    for (const Case &k : cases) {
        CraftRecord *c = craft(1, 30, {k.mesh_type});
        g_modelTypeTable[30].model_def = 2;
        memset(&g_modelDefs[2], 0, sizeof g_modelDefs[2]);
        // Ties weapon rack 0 to mesh 0; through this the weapon's turret is matched with the byte
        // read below.
        g_modelDefs[2].rackHardpoints[0].mesh = 0;
        c->weaponCount = 1;
        c->weapon[0].kind = k.kind;
        // -1 means no target, which selects the sway and not the aiming.
        c->weapon[0].turretTarget = -1;
        c->componentState[0] = k.damage;
        *FlightObject_MeshAnimationByte(c, 0) = 64;
        FlightObject_TrackTurrets(1);
        const int b = byte(c, 0);
        // The start value 64 is even, so the sway goes down by 4 to 60; 61 is the same step with
        // the low bit set.
        if (k.moves)
            EXPECT_TRUE(b == 60 || b == 61) << "even sways down by 4: " << b;
        else
            EXPECT_EQ(b, 64) << +k.kind << "/" << k.mesh_type << "/" << +k.damage;
    }
    g_modelTypeTable[30].model_def = 0;
    g_modelDefs[2] = saved;
}

TEST_F(FlightObjectAnim, DebrisSpecksRecycleOnlyFartherThan3072)
{
    place(1, 10, 0, 0, 0, 0);
    give_mobile(1);
    g_players[0].craftSlot = 1;
    g_players[0].camera.camExternal = 1;
    g_localPlayer = 0;
    g_debrisEnabled = 1;
    // The speck range is just slots 48 and 49, as its end, 50, is exclusive. Each update looks at
    // one slot, so the test can tell in advance which one.
    g_localTransientSlotStart = 48;
    g_localDebrisSlotEnd = g_localTransientSlotEnd = 50;
    g_localDebrisRecycleSlotCursor = 48;
    struct Case {
        // The limit is exclusive: 3072 stays and 3073 is recycled. The distance has no sign, so
        // -5000 is recycled too.
        int32_t x;
        int recycled;
    } cases[] = {{3072, 0}, {3073, 1}, {-5000, 1}, {100, 0}};
    for (const Case &k : cases) {
        // Works out the slot the next update will examine, with the same wrap from 50 to 48. Over
        // the four cases that is 48, 49, 48, 49.
        const int32_t s = g_localDebrisRecycleSlotCursor >= 50 ? 48 : g_localDebrisRecycleSlotCursor;
        place(s, 7, 0, k.x, 0, 0);
        give_mobile(s);
        // An elapsed countdown is needed for each update, because the update re-arms it to 59.
        g_playerFlightTransientTimers[0][9] = 0;
        FlightObject_UpdateDebrisAndTransientAnimations();
        EXPECT_EQ(g_playerFlightTransientTimers[0][9], 59);
        if (k.recycled) {
            EXPECT_GE(table[s].objectType, 233) << k.x;
            EXPECT_LE(table[s].objectType, 236) << k.x;
            EXPECT_EQ(table[s].visualVariant, 1);
            // The craft's forward axis is world z with length 32767, so a sixteenth of it places
            // the speck at z = 2047.
            EXPECT_EQ(table[s].worldZ, 32767 / 16) << "ahead of the craft";
            EXPECT_LE(abs(table[s].worldX), 512);
        } else {
            EXPECT_EQ(table[s].objectType, 7) << "near specks stay: " << k.x;
        }
    }
    EXPECT_EQ(g_localDebrisRecycleSlotCursor, 50) << "the cursor wrapped once within the range";
    g_playerFlightTransientTimers[0][9] = 5;
    // At 9000 this speck is far enough to be recycled, so only the running countdown can keep it.
    place(48, 7, 0, 9000, 0, 0);
    g_localDebrisRecycleSlotCursor = 48;
    FlightObject_UpdateDebrisAndTransientAnimations();
    EXPECT_EQ(table[48].objectType, 7) << "countdown runs: no speck";
    // Empties the ranges, so no later test has its slots 48 and 49 treated as specks.
    g_localTransientSlotStart = g_localDebrisSlotEnd = g_localTransientSlotEnd = g_localDebrisRecycleSlotCursor = 0;
}

TEST_F(FlightObjectAnim, ADyingHullLosesAPodPerMeshAlsoWhereNoPodAppears)
{
    // The count is world state: with side effects suppressed no pod is made, yet it drops alike.
    struct Case {
        int suppressed;
        int16_t pods;
        int left;
    } cases[] = {{1, 5, 2}, {1, 2, 0}, {0, 2, 0}};
    for (const Case &k : cases) {
        CraftRecord *c = craft(1, 30, {1, 1, 1});
        table[1].genus = 0;
        c->state = 3;
        // flightClass holds the number of pods left. With three meshes 5 becomes 2, while 2 stops
        // at 0 and does not wrap round to a huge unsigned value.
        mobiles[1].flightClass = (uint16_t)k.pods;
        g_flightSimSideEffectsSuppressed = k.suppressed;
        behaviour_pass();
        EXPECT_EQ((int16_t)mobiles[1].flightClass, k.left) << k.suppressed << " " << k.pods;
    }
    g_flightSimSideEffectsSuppressed = 0;
}

TEST_F(FlightObjectAnim, ACrewAbandoningShipOrAHulkWithoutFuselageLaunchesItsPods)
{
    // One try in 32 a pass; 400 passes empty two pods and never go below none.
    struct Case {
        // Either abandoning ship or dying without a fuselage mesh is enough to launch pods. The
        // last row has neither and must keep both of its pods.
        const char *what;
        uint8_t abandon, state;
        int left;
    } cases[] = {
        {"abandoning ship", 1, 0, 0},
        {"a dying hulk of genus 2 without fuselage", 0, 3, 0},
        {"neither", 0, 0, 2},
    };
    // The count still falls with side effects suppressed, but no pod objects are made that could
    // fill the table over 400 passes.
    g_flightSimSideEffectsSuppressed = 1;
    for (const Case &k : cases) {
        // The only mesh is of type 1, so the model has no fuselage mesh of type 3.
        CraftRecord *c = craft(1, 30, {1});
        table[1].genus = 2;
        c->abandonShipFlag = k.abandon;
        c->state = k.state;
        c->componentState[0] = 4;  // no hull explosions on the one mesh
        mobiles[1].flightClass = 2;
        // At one try in 32, about 12 launches fall due in 400 passes, far more than the two pods
        // need. The surplus tries check that the count stops at 0.
        for (int pass = 0; pass < 400; ++pass) {
            behaviour_pass();
        }
        EXPECT_EQ((int16_t)mobiles[1].flightClass, k.left) << k.what;
    }
    g_flightSimSideEffectsSuppressed = 0;
}

TEST_F(FlightObjectAnim, ABurningCraftSmokesFromBelowItsHull)
{
    // hardware path, game time, emission mode, counter, craft state, effects made
    struct Case {
        // The first row meets every condition. Each of the others changes a single value and must
        // make no smoke, so a failing row points at the condition that broke.
        int hardware;
        int32_t time;
        uint8_t mode, counter, state;
        int effects;
    } cases[] = {{1, 1, 1, 1, 0, 1}, {1, 4096, 1, 1, 0, 0}, {1, 1, 2, 1, 0, 0},
                 {1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 3, 0},    {0, 1, 1, 1, 0, 0}};
    for (const Case &k : cases) {
        Particle_ResetPools();
        // The slots' effect lists point into the pools just reset, so they are cleared with them;
        // otherwise an effect of the case before could be found again.
        memset(states, 0, sizeof states);
        CraftRecord *c = craft(1, 30, {});
        c->emissionMode = k.mode, c->emissionCounter = k.counter, c->state = k.state;
        g_useHardware3D = k.hardware;
        g_particleEffectsEnabled = 0;  // type 10 is made with effects off too
        g_gameTime = k.time;
        behaviour_pass();
        const ParticleEffect *e = states[1].effects;
        EXPECT_EQ(e != nullptr, k.effects != 0) << k.hardware << " " << k.time << " " << +k.mode << +k.counter;
        // Guards the reads below, since a missing effect has already been reported by the check
        // above.
        if (e) {
            EXPECT_EQ(e->type, 10);
            EXPECT_EQ(e->ownerSlot, 1);
            EXPECT_EQ(e->next, nullptr) << "one effect a pass";
        }
    }
    g_useHardware3D = 0;
    g_particleEffectsEnabled = 1;
}

// ---- the battle station's main laser ----

TEST_F(StationLaser, ChargesFiresHoldsTravelsAndHitsWhatItCrosses)
{
    // The step helper takes absolute game time. The shot begins at 945, and the later times are
    // written as 945 plus the phases: 944 charge, 236 hold and 118 travel, with 3540 between the
    // starts of two shots.
    step(944);
    EXPECT_EQ(laser->firing, 0) << "idle until more than 944 ticks have passed";
    step(945);
    ASSERT_EQ(laser->firing, 1);
    EXPECT_EQ(laser->armed, 1);
    EXPECT_EQ(laser->target, TARGET) << "the biggest candidate";
    step(945 + 472 - 1);
    // 471 ticks into the charge this is 4 * 2 * 471 / 944 = 3.99, cut to 3, plus 1: image 4.
    EXPECT_EQ(glow.imageNumber, (int)((6 - 2) * 2.0 * 471 / 944) + 1) << "the glow brightens over half the charge";
    step(945 + 500);
    // Either of the last two frames may come first, so the test records which one shows and then
    // expects the other.
    const int second_half = glow.imageNumber;
    step(945 + 510);
    EXPECT_TRUE((second_half == 5 && glow.imageNumber == 6) || (second_half == 6 && glow.imageNumber == 5))
        << "then it flickers between its last two frames: " << second_half << " " << +glow.imageNumber;
    EXPECT_EQ(laser->fired, 0);
    EXPECT_EQ(damage(CROSSER), 0) << "nothing is hit while charging";

    step(945 + 944);
    ASSERT_EQ(laser->fired, 1) << "fired at the end of the charge";
    const int32_t beam = laser->beam;
    // Slots 32 to 39 are the ones a beam may take.
    ASSERT_GE(beam, 32);
    ASSERT_LT(beam, 40);
    EXPECT_EQ(table[beam].objectType, 306);
    EXPECT_EQ(table[beam].worldX, 0) << "from the dish";
    EXPECT_FLOAT_EQ(laser->beamDistance, 20000.0f);
    EXPECT_GT(damage(CROSSER), 0) << "a craft in the beam's way is hit from the end of the charge on";
    EXPECT_EQ(damage(ASIDE), 0);
    EXPECT_EQ(damage(TARGET), 0) << "the target's hit comes at the end";

    // 59 of the 118 travel ticks have passed, so the beam has covered half of the 20000 to the
    // target.
    step(945 + 944 + 236 + 59);
    EXPECT_EQ(table[beam].worldX, 10000) << "halfway through the travel";
    EXPECT_FLOAT_EQ(laser->beamDistance, 10000.0f);
    EXPECT_EQ(glow.imageNumber, 0);

    step(945 + 944 + 236 + 118);
    EXPECT_EQ(laser->firing, 1) << "the shot ends only past charge + hold + travel";
    // The comparison is strict: exactly 118 ticks of travel still belong to the shot, and the
    // 119th ends it.
    step(945 + 944 + 236 + 119);
    EXPECT_EQ(laser->firing, 0);
    EXPECT_EQ(laser->fired, 0);
    EXPECT_GT(damage(TARGET), 0) << "the target takes the hit";
    EXPECT_EQ(table[beam].objectType, 0) << "the beam is freed";
    EXPECT_EQ(damage(ASIDE), 0);

    // The delay counts from the start of the last shot at 945, not from its end, and must be
    // exceeded: 3540 is too early, 3541 fires.
    step(945 + 3540);
    EXPECT_EQ(laser->firing, 0) << "the next shot waits for the repeat delay since the last began";
    step(945 + 3541);
    EXPECT_EQ(laser->firing, 1);
}

TEST_F(StationLaser, WithoutAFreeSlotTheShotOnlyRunsItsTiming)
{
    // Fills all eight beam slots with objects that are not of team 1, so there is neither a free
    // slot nor one to take over. They stand at x = 50000, beyond the target.
    for (int32_t s = 32; s < 40; ++s) place(s, 280, 7, 50000, 0, 0)->mobileObject = &mobiles[s];
    step(945);
    step(945 + 944);
    EXPECT_EQ(laser->fired, 0) << "no slot and no team-1 bolt: no beam";
    step(945 + 944 + 300);
    EXPECT_EQ(damage(CROSSER), 0);
    // 400 ticks after the charge is past hold and travel, 236 + 118 = 354, so the shot must be
    // over even though it never had a beam.
    step(945 + 944 + 400);
    EXPECT_EQ(laser->firing, 0) << "the shot still ends";
    EXPECT_EQ(damage(TARGET), 0);
    // One team-1 object among the eight is enough for the next shot, which must pick exactly this
    // slot.
    mobiles[35].team = 1;
    step(945 + 3541);
    step(945 + 3541 + 944);
    EXPECT_EQ(laser->fired, 1);
    EXPECT_EQ(laser->beam, 35) << "a team-1 bolt is taken over";
}

TEST_F(StationLaser, ATargetWhoseSlotIsReusedIsNotHit)
{
    step(945);
    step(945 + 944);
    ASSERT_EQ(laser->fired, 1);
    // The slot number stays the same while its occupant changes, so the number alone cannot tell
    // the laser that its target is gone.
    place(TARGET, 11, 2, 20000, 0, 0);  // the target dies and something else takes its slot
    step(945 + 944 + 400);
    EXPECT_EQ(laser->firing, 0);
    EXPECT_EQ(damage(TARGET), 0);
    EXPECT_EQ(table[laser->beam].objectType, 0) << "the beam is still freed";
}

// A turret on a writer-made model with rotation data: its origin and two axes in the model.
class TurretTracking : public ModelSlotsTest {
   protected:
    enum { TYPE = 170, DEF = 40, CRAFT = 1, TARGET = 2 };
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        open_world();
        // Saved only after the base set-up and world are in place, and written back first in
        // TearDown, so the table gets back what it held before the test changed it.
        saved_def = g_modelDefs[DEF];
    }
    void TearDown() override
    {
        g_modelDefs[DEF] = saved_def;
        // Runs before the base class tears down its model slots, the reverse of the order in
        // SetUp.
        reset_globals();
        ModelSlotsTest::TearDown();
    }
    // The turret mesh turns about its origin; it aims along the first axis, the second 90 degrees on.
    void turret_model(const float origin[3])
    {
        formats::OptWriter w;
        OptRotationScale r = {};
        for (int k = 0; k < 3; ++k) r.pivot[k] = origin[k];
        r.rotation_axis[2] = 1.0f;
        r.direction_axis[1] = -1.0f;  // the craft's forward: model y runs along its back
        r.up_axis[0] = 1.0f;          // the craft's side
        // Mesh type 21 is what makes the cube a turret; another type would be left alone by the
        // tracking.
        const int root = combat_world::CubeMesh(w, 10.0f, 0, 21);
        // The rotation data hangs below the mesh it belongs to, which ties the pivot and axes to
        // this turret.
        OptAddChild(w, root, OptAddRotationScale(w, r));
        Place(TYPE, w);
        // Reads the model just placed, so it has to follow Place. The craft's mesh list comes from
        // this row.
        ModelMesh_FillObjectTypeMeshCacheRow(TYPE);
        g_modelTypeTable[TYPE].model_def = DEF;
        memset(&g_modelDefs[DEF], 0, sizeof g_modelDefs[DEF]);
        g_modelDefs[DEF].rackHardpoints[0].mesh = 0;
    }
    ModelDef saved_def = {};
};

TEST_F(TurretTracking, ATurretTurnsTowardItsTargetInTheCraftFrame)
{
    // Stands for 1.0 in the 16-bit axis vectors.
    static const int16_t Q = 32767;
    // Angles are bytes with 256 to a full turn, so 0x40 is 90 degrees and a target equally far
    // ahead and aside gives 45 degrees, 0x20. In the row with the origin ahead, model y -5000 is
    // 5000 forward; the target at (5000, 5000) is then 5000 to the side and 0 ahead of the turret:
    // 0x40.
    struct Case {
        const char *what;
        int16_t forward[3], side[3];  // the craft's frame in world axes; up stays world z
        float origin[3];
        int32_t target[3];
        int angle;  // the turn from the direction axis (where the turret aims at rest, 0)
                    // towards the up axis (0x40); swapped arguments give 0x40 straight ahead
    } cases[] = {
        {"straight ahead", {0, Q, 0}, {Q, 0, 0}, {0, 0, 0}, {0, 5000, 0}, 0x00},
        {"to the side", {0, Q, 0}, {Q, 0, 0}, {0, 0, 0}, {5000, 0, 0}, 0x40},
        {"behind", {0, Q, 0}, {Q, 0, 0}, {0, 0, 0}, {0, -5000, 0}, 0x80},
        {"the other side", {0, Q, 0}, {Q, 0, 0}, {0, 0, 0}, {-5000, 0, 0}, 0xC0},
        {"ahead and to the side", {0, Q, 0}, {Q, 0, 0}, {0, 0, 0}, {5000, 5000, 0}, 0x20},
        {"the craft turned: ahead is world x", {Q, 0, 0}, {0, (int16_t)-Q, 0}, {0, 0, 0}, {5000, 0, 0}, 0x00},
        {"the origin 5000 ahead: the target is to its side",
         {0, Q, 0},
         {Q, 0, 0},
         {0, -5000, 0},
         {5000, 5000, 0},
         0x40},
        {"the origin 5000 behind: the target is ahead and to the side",
         {0, Q, 0},
         {Q, 0, 0},
         {0, 5000, 0},
         {5000, 0, 0},
         0x20},
    };
    for (const Case &k : cases) {
        turret_model(k.origin);
        place(CRAFT, TYPE, 4, 0, 0, 0);
        CraftRecord *c = give_craft(CRAFT);
        MobileObject *m = table[CRAFT].mobileObject;
        // Marks the orientation as up to date, so the axes written below are used as they stand
        // and not rebuilt from the object's angles.
        m->orientDirty = 0;
        for (int a = 0; a < 3; ++a) {
            m->axes[OBJECT_AXIS_FORWARD][a] = k.forward[a];
            m->axes[OBJECT_AXIS_SIDE][a] = k.side[a];
            m->axes[OBJECT_AXIS_UP][a] = a == 2 ? Q : 0;
        }
        c->weaponCount = 1;
        c->weapon[0].kind = 4;
        c->weapon[0].turretTarget = TARGET;
        place(TARGET, 30, 2, k.target[0], k.target[1], k.target[2]);
        *FlightObject_MeshAnimationByte(c, 0) = 0x21;
        FlightObject_TrackTurrets(CRAFT);
        // The difference is taken modulo 256, so a result of 0xFF for an expected 0x00 counts as
        // one step off, not 255.
        const int off = (*FlightObject_MeshAnimationByte(c, 0) - k.angle) & 0xFF;
        EXPECT_TRUE(off <= 1 || off == 0xFF) << k.what << ": " << +*FlightObject_MeshAnimationByte(c, 0);
    }
}

TEST_F(TurretTracking, TheBehaviourPassAimsTurretsOfActiveComputerCraftOnly)
{
    // A target to the side turns the turret a quarter; an idle or player craft leaves it alone.
    static const char *const plans[2] = {"attackpln", "nullpln"};
    // The test renames two entries of the global plan table, so both are kept whole and put back
    // at the end.
    AiPlan saved[2] = {g_planTable[1], g_planTable[2]};
    for (int i = 0; i < 2; ++i) snprintf(g_planTable[1 + i].name, sizeof g_planTable[1 + i].name, "%s", plans[i]);
    // The plan's name decides whether a craft is idle: plan 1 is an order and plan 2 is nullpln.
    // The third row has the working plan but an owner, which alone must stop the aiming.
    struct Case {
        const char *what;
        uint8_t plan;
        int8_t owner;
        int turned;
    } cases[] = {
        {"a computer craft on an order", 1, -1, 1},
        {"a computer craft standing idle", 2, -1, 0},
        {"a craft flown by a player", 1, 0, 0},
    };
    const float origin[3] = {0, 0, 0};
    for (const Case &k : cases) {
        turret_model(origin);
        crafts[CRAFT] = CraftRecord{};
        place(CRAFT, TYPE, 4, 0, 0, 0);
        CraftRecord *c = give_craft(CRAFT);
        table[CRAFT].ownerPlayer = k.owner;
        c->ai.planId = k.plan;
        c->weaponCount = 1;
        c->weapon[0].kind = 4;
        c->weapon[0].turretTarget = TARGET;
        place(TARGET, 30, 2, 0, 0, 0);
        // The craft's frame from give_mobile: side world x, up world y, forward world z.
        table[TARGET].worldX = 5000;
        *FlightObject_MeshAnimationByte(c, 0) = 0x10;
        g_flightGlobalCountdownTimers[4] = 0;
        // Holds the moving parts back, so a changed byte can only come from the aiming.
        g_flightGlobalCountdownTimers[22] = 5;
        FlightObject_UpdateSpecialBehavior();
        const int b = *FlightObject_MeshAnimationByte(c, 0);
        if (k.turned)
            EXPECT_TRUE(b >= 0x3F && b <= 0x40) << k.what << ": " << b;
        else
            EXPECT_EQ(b, 0x10) << k.what;
    }
    g_planTable[1] = saved[0], g_planTable[2] = saved[1];
}

// A craft of seven main-hull meshes on a writer-made model, in a world whose explosion and
// effect slots are free.
class DyingCraft : public ModelSlotsTest {
   protected:
    // The many passes turn random events into averages steady enough to compare with the expected
    // rates.
    static constexpr int32_t TYPE = 171, CRAFT = 1, MESHES = 7, PASSES = 2000;
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        open_world();
        // Without linked free slots the pass would have nowhere to put a fragment or explosion,
        // and the counts would stay at 0.
        link_free_pools(32, 48);
        formats::OptWriter w;
        // Gives mesh indices 0 to 6, all of type 1, so every third mesh means 0, 3 and 6.
        for (int n = 0; n < MESHES; ++n) combat_world::CubeMesh(w, 10.0f, 0, 1);
        Place(TYPE, w);
        ModelMesh_FillObjectTypeMeshCacheRow(TYPE);
    }
    void TearDown() override
    {
        // The run helper leaves this flag at 1, so it is cleared here for the tests that follow.
        g_flightSimSideEffectsSuppressed = 0;
        reset_globals();
        ModelSlotsTest::TearDown();
    }
    // Passes over a craft; the fragments and explosions each pass made (then cleared).
    void run(uint8_t genus, uint8_t state, int knocked_out_mesh, int *fragments, int *explosions)
    {
        *fragments = *explosions = 0;
        // Each case starts from the same seed, so its averages do not depend on the cases before
        // it.
        Math_SeedRandom(99);
        g_flightSimSideEffectsSuppressed = 1;
        for (int pass = 0; pass < PASSES; ++pass) {
            // The craft is set up afresh for each pass: a pass can damage or change it, and the
            // rates hold only for an intact craft in the given state.
            place(CRAFT, TYPE, genus, 0, 0, 0);
            CraftRecord *c = craft_of_slot();
            c->state = state;
            // Full hit points keep blast damage from knocking out meshes that should still count.
            // This must come after craft_of_slot, which clears the record.
            memset(c->componentHp, 255, sizeof c->componentHp);
            if (knocked_out_mesh >= 0) c->componentState[knocked_out_mesh] = 4;
            // No pods on board, so none are launched into the slots counted below.
            table[CRAFT].mobileObject->flightClass = 0;
            g_flightGlobalCountdownTimers[4] = 0;
            g_flightGlobalCountdownTimers[22] = 5;
            FlightObject_UpdateSpecialBehavior();
            // Starts past the craft in slot 1, leaving only what the pass has made. Each object is
            // then removed, so it is counted once and its slot is empty for the next pass.
            for (int32_t s = 2; s < g_objectTableSlotCount; ++s) {
                ObjectSlot *o = &table[s];
                if (o->objectType == 273 || o->objectType == 274) ++*fragments;
                if (o->genus == 13 && o->objectType >= 264 && o->objectType <= 267) ++*explosions;
                if (o->objectType) o->objectType = 0;
            }
        }
    }
    // Clears the craft record already attached to the slot and returns it. It allocates nothing,
    // so the slot must have a mobile object with a craft.
    CraftRecord *craft_of_slot()
    {
        MobileObject *m = table[CRAFT].mobileObject;
        memset(m->craft, 0, sizeof *m->craft);
        return m->craft;
    }
};

TEST_F(DyingCraft, WholeHullsThrowFragmentsAndHulksExplodeOnEveryThirdIntactMesh)
{
    // A dying genus-0 craft throws a fragment from each mesh at 6,144 in 65,536; a dying hulk of
    // another genus (18: no blast damage) bursts from meshes 0, 3 and 6 at one in eight each.
    struct Case {
        const char *what;
        uint8_t genus, state;
        int knocked_out;
        // Seven meshes at 6144 / 65536 give 0.656 fragments a pass. Three bursting meshes at one
        // in eight give 0.375 explosions, and 0.25 once mesh 3 is out. Mesh 4 is not a multiple of
        // 3, so losing it changes nothing.
        double fragments, explosions;  // expected per pass
    } cases[] = {
        {"a dying whole hull", 0, 3, -1, MESHES * 6144.0 / 65536.0, 0},
        {"a dying hulk", 18, 3, -1, 0, 3 / 8.0},
        {"a dying hulk with mesh 3 knocked out", 18, 3, 3, 0, 2 / 8.0},
        {"a dying hulk with mesh 4 knocked out", 18, 3, 4, 0, 3 / 8.0},
        {"a flying craft", 0, 0, -1, 0, 0},
    };
    for (const Case &k : cases) {
        int fragments, explosions;
        run(k.genus, k.state, k.knocked_out, &fragments, &explosions);
        EXPECT_NEAR(fragments / (double)PASSES, k.fragments, 0.05) << k.what;
        // The tolerance of 0.05 is well below the 0.125 that one bursting mesh adds, so a mesh too
        // many or too few is noticed.
        EXPECT_NEAR(explosions / (double)PASSES, k.explosions, 0.05) << k.what;
    }
}

}  // namespace
