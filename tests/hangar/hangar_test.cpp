// The hangar visit on a small two-region world: region 1 holds the hangar, the player flies in
// region 0. Models count as loaded through their handles; sizes come from cached bounds.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/fsfx.h"
#include "combat/collision.h"
#include "combat/debris.h"
#include "combat/effects.h"
#include "combat/laser.h"
#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "flight/flight_display.h"
#include "flight/flight_object.h"
#include "flight/flight_render.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "hangar/yard_scores.h"
#include "host/flight_task.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "hud/hud_instruments.h"
#include "platform/vfs.h"
#include "support/datapad_script.h"
#include "support/flight_world.h"
#include "support/game_strings.h"
#include "support/test_support.h"

using namespace flight_world;

namespace {

// The fixture for a visit to the hangar from scene to launch: Hangar_SetupReadyScene builds the
// scene, Hangar_BeginEnterCraft moves the player in, Hangar_UpdateLaunch runs the frames. Many
// tests call SetUp and TearDown themselves for each case, on top of the calls the test framework
// makes, so both must work when called twice in a row.
class Hangar : public World {
   protected:
    // The player's slot in region 0 before the entry. The entry frees it and the craft continues
    // in a slot of region 1, so after that craft() finds the player's craft and table[craft_slot]
    // shows only the old place.
    int32_t craft_slot = 3;

    void SetUp() override
    {
        World::SetUp();
        open_hangar_world(4);
        // A request left by an earlier test would end the visit at its first frame.
        g_flightExitRequest = 0;
        // A fixed seed makes the random camera shots, waits and speeds the same in every run.
        Math_SeedRandom(1234);
    }
    void TearDown() override
    {
        close_hangar_world();
        World::TearDown();
    }

    // The local player's craft of the type in slot 3 at (x, y, z).
    CraftRecord *player_craft(uint16_t type, int32_t x, int32_t y, int32_t z)
    {
        // Opens the world a second time, which replaces the type 4 craft from SetUp. The record is
        // read through slot 3 directly, so the pointer is good only until the craft enters the
        // hangar.
        open_hangar_world(type, x, y, z);
        return table[craft_slot].mobileObject->craft;
    }

    PlayerRecord *player() { return &g_players[0]; }
    // Follows craftSlot on each use, since entry, craft switch and launch can all give the player
    // another slot.
    ObjectSlot *craft() { return &table[player()->craftSlot]; }
    CraftRecord *record() { return craft()->mobileObject->craft; }

    int32_t hangar_objects()
    {
        int32_t n = 0;
        // Region 1 owns the second run of g_objectSlotsPerRegion slots, and an object type other
        // than 0 marks a slot in use.
        for (int32_t s = g_objectSlotsPerRegion; s < 2 * g_objectSlotsPerRegion; s++) n += table[s].objectType != 0;
        return n;
    }

    // Hangar frames of the ticks until the phase is reached; the phases passed on the way.
    std::vector<int32_t> run_until(int32_t phase, int32_t ticks = 32, int32_t frames = 600)
    {
        std::vector<int32_t> seen{g_launchSeqPhase};
        // Also stops when the visit ends, as the phase would not change any more. The check after
        // the loop then reports the phase that was not reached. A phase that begins and ends
        // within one frame does not show in the list.
        for (int32_t k = 0; k < frames && g_launchSeqPhase != phase && g_inHangarReady; k++) {
            Hangar_UpdateLaunch(ticks);
            if (seen.back() != g_launchSeqPhase) seen.push_back(g_launchSeqPhase);
        }
        EXPECT_EQ(g_launchSeqPhase, phase) << "the sequence did not reach the phase in " << frames << " frames";
        return seen;
    }
};

TEST_F(Hangar, TheSceneBuildsThePropsOfItsDetailLevel)
{
    // Each detail level adds a group of props to the level below: in family 0 level 5 gives 9
    // objects, level 6 adds 11 for 20, and level 7 adds 12 for 32. Level 9 gives the same 32, so
    // nothing is added above 7.
    struct Case {
        int family;
        uint8_t lod;
        int32_t players;
        int32_t objects;  // the hangar model with its props and animated objects
    } cases[] = {
        {0, 5, 1, 1 + 4 + 4},           {0, 6, 1, 1 + 4 + 11 + 4},
        {0, 7, 1, 1 + 4 + 11 + 12 + 4}, {0, 9, 1, 32},
        {1, 5, 1, 1 + 4 + 1},           {1, 6, 1, 1 + 4 + 7 + 1},
        {1, 7, 1, 1 + 4 + 7 + 6 + 1},   {0, 5, 2, 9},  // more players read the multiplayer setting (5 here)
    };
    for (const Case &c : cases) {
        SetUp();
        // The setting that must not be read gets a misleading value. With two players lod[0] is 7,
        // which would give 32 objects where lod[1] with its 5 gives 9.
        g_gameConfig.lod[0] = c.players > 1 ? 7 : c.lod;
        g_gameConfig.lod[1] = c.players > 1 ? 5 : 0;
        g_flightPlayerCount = c.players;
        g_pilotData.bytes[PILOT_OFFSET_FAMILY_BASE] = (uint8_t)c.family;
        Hangar_SetupReadyScene();
        const int32_t model_type = c.family ? 179 : 308;
        EXPECT_EQ(g_hangarBackdropObjectType, model_type);
        EXPECT_EQ(hangar_objects(), c.objects) << "family " << c.family << " lod " << (int)c.lod;
        const ObjectSlot *model = &table[g_launchRefObjIdx];
        EXPECT_EQ(model->objectType, model_type);
        EXPECT_EQ(model->region, 1);
        EXPECT_EQ(g_launchBaseZ, 300 - 50) << "type 4 stands 50 above the floor";
        // The hangar is placed around the craft, which stands at 1000, 2000, 300. Each family has
        // its own offset, so the model lies at 858, 8800 in family 1 and at 1000, 2800 in family
        // 0.
        EXPECT_EQ(model->worldX, c.family ? 1000 - 142 : 1000);
        EXPECT_EQ(model->worldY, c.family ? 2000 + 6800 : 2000 + 800);
        EXPECT_EQ(model->pitch, 0x4000);
        EXPECT_EQ(g_hangarSceneObjectCount, c.family ? 1 : 2);
        if (!c.family) {
            ASSERT_GT(+g_hangarShuttleState.slot, 0);
            const ObjectSlot *shuttle = &table[g_hangarShuttleState.slot];
            EXPECT_EQ(shuttle->objectType, 50);
            EXPECT_EQ(shuttle->worldX, model->worldX + 1127);
            EXPECT_EQ(shuttle->worldZ, model->worldZ - 741);
            // The first wait is 10000 plus a random part from 0 to 32767, which gives the upper
            // bound of 42767.
            const uint32_t wait = g_hangarShuttleState.waitUntil;
            EXPECT_GE(wait, 10000u);
            EXPECT_LE(wait, 42767u);
            EXPECT_EQ(table[g_hangarSceneObjects[0].slot].objectType, 311);
            EXPECT_EQ(table[g_hangarSceneObjects[0].slot].worldZ, g_launchBaseZ) << "on the floor: no height";
        }
        EXPECT_EQ(regionIdx, 0) << "the ranges return to the player's region";
        TearDown();
    }
}

TEST_F(Hangar, WithoutASlotForTheModelThereIsNoHangar)
{
    // Every craft slot of the hangar region taken.
    Mission_SetActiveRegionObjectRanges(1);
    // With every craft slot of region 1 in use the scene has no place for its model. The ranges
    // are switched to region 1 only for this loop and must go back to the player's region before
    // the scene is built.
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; s++) table[s].objectType = 80;
    Mission_SetActiveRegionObjectRanges(0);
    Hangar_SetupReadyScene();
    EXPECT_EQ(g_hangarBackdropObjectType, 0);
    // The entry returns 0 here as it does when it succeeds. Whether the player is in the hangar is
    // told by g_inHangarReady alone.
    EXPECT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    EXPECT_EQ(g_inHangarReady, 0) << "the flight starts in space";
    EXPECT_EQ(player()->craftSlot, craft_slot);
    EXPECT_EQ(Hangar_TakeReadyLoopRequest(), 0);
}

TEST_F(Hangar, AFlightStartLaunchesIntoSpaceWhereTheCraftWas)
{
    Hangar_SetupReadyScene();
    // The argument tells where the player comes from: 0xFFFF is the start of the flight, -1 the
    // end of the mission or a lost craft, and any other number the object slot of the carrier.
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    EXPECT_EQ(Hangar_TakeReadyLoopRequest(), 1);
    ASSERT_EQ(g_inHangarReady, 1);
    EXPECT_EQ(craft()->region, 1);
    EXPECT_EQ(g_launchSeqPhase, 0);
    EXPECT_EQ(craft()->pitch, 0x4000);
    EXPECT_EQ(table[craft_slot].objectType, 0) << "the old slot is free";
    // Any time other than zero, so that the zeros after the launch show that the mission clock
    // starts again there.
    g_missionElapsedClock.minutes = 5, g_missionElapsedClock.seconds = 7, g_missionElapsedClock.subSecond = 9;

    g_launchTriggered = 1;
    std::vector<uint16_t> throttles;
    std::vector<int32_t> phases{g_launchSeqPhase};
    for (int32_t k = 0; k < 400 && g_inHangarReady; k++) {
        Hangar_UpdateLaunch(32);
        if (phases.back() != g_launchSeqPhase) phases.push_back(g_launchSeqPhase);
        if (!g_inHangarReady) break;
        // Like the phases, the throttle is noted only when it changes, and only while the craft is
        // still in the hangar, since the launch itself puts the saved throttle back.
        if (throttles.empty() || throttles.back() != record()->throttle) throttles.push_back(record()->throttle);
    }
    // A launch never passes phase 3 on its way, and phases 5 to 8 belong to the landing.
    EXPECT_EQ(phases, (std::vector<int32_t>{0, 1, 2, 4}));
    std::vector<uint16_t> expected{4096};
    // From 4096 the throttle climbs by 3840 a step, fifteen steps up to 61696. One more would be
    // 65536, which does not fit in 16 bits and would wrap to 0, so the last value is held at
    // 65535.
    for (int32_t v = 4096 + 3840; v <= 61696; v += 3840) expected.push_back((uint16_t)v);
    expected.push_back(65535);
    EXPECT_EQ(throttles, expected);

    EXPECT_EQ(g_inHangarReady, 0);
    EXPECT_EQ(player()->region, 0);
    EXPECT_EQ(craft()->region, 0);
    EXPECT_EQ(craft()->worldX, 1000);
    EXPECT_EQ(craft()->worldY, 2000);
    EXPECT_EQ(craft()->worldZ, 300);
    EXPECT_EQ(craft()->yaw, 0x1234);
    // The pitch the craft had before the entry. In the hangar it was 0x4000, so this value can
    // only come from what the entry saved.
    EXPECT_EQ(craft()->pitch, 0x4100);
    EXPECT_EQ(+record()->throttle, 0x5000) << "the saved throttle comes back";
    EXPECT_EQ(g_missionElapsedClock.hours + g_missionElapsedClock.minutes + g_missionElapsedClock.seconds, 0);
    EXPECT_EQ(g_missionElapsedClock.subSecond, 0);
}

// The launch's wing message of a craft of type 4 reads no text another message left in slot 0.
TEST_F(Hangar, TheLaunchsWingMessageInsertsNothingLeftByAnother)
{
    // The asterisk marks where the text of slot 0 goes in. If the launch did not empty that slot,
    // the message would read "Wings set stale".
    velmora_test::GameStrings strings({{"InFlightMessages", 134, "Wings set*"}});
    ASSERT_TRUE(strings.loaded);
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    msg_addMessagePtr(0, " stale");  // what a message before left behind
    msg_resetEmittedMessages();
    Hangar_LaunchPlayerCraft();
    EXPECT_EQ(shown_text(134), "Wings set");
}

bool Emitted(int32_t message)
{
    // The count can run past the length of the log, so the loop stops at whichever comes first.
    for (int32_t i = 0; i < g_hudEmittedMessages.count && i < HUD_EMITTED_LOG; i++)
        if (g_hudEmittedMessages.log[i] == message) return true;
    return false;
}

// The launch toggles the wings of craft types 1 and 4 as the wing key does and starts them
// moving, with sound 120 and message 134; other types keep their wing state.
TEST_F(Hangar, TheLaunchStartsTheWingsOfTypes1And4Closing)
{
    const uint16_t winged[] = {1, 4}, others[] = {2, 12, 17, 50};
    // Bit 0 means the wings are moving and bit 1 that they are open or opening. A toggle flips bit
    // 1 and sets bit 0: 0 becomes 3, 1 becomes 3, 2 becomes 1 and 3 becomes 1. The entry leaves
    // the wings at 2, so an ordinary launch gives 1, closing.
    const uint8_t before[] = {0, 1, 2, 3}, winged_after[] = {3, 3, 1, 1};
    for (int32_t kind = 0; kind < 2; kind++) {
        const uint16_t *types = kind ? others : winged;
        for (int32_t t = 0; t < (kind ? 4 : 2); t++) {
            for (int32_t w = 0; w < 4; w++) {
                SetUp();
                SCOPED_TRACE("type " + std::to_string(types[t]) + " wings " + std::to_string(before[w]));
                open_hangar_world(types[t]);
                Hangar_SetupReadyScene();
                ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
                // Written after the entry, which sets the wings itself and would overwrite it.
                record()->wingState = before[w];
                msg_resetEmittedMessages();
                sounds_played_count = 0;
                Hangar_LaunchPlayerCraft();
                ASSERT_EQ(g_inHangarReady, 0);
                EXPECT_EQ(+record()->wingState, kind ? before[w] : winged_after[w]);
                EXPECT_EQ(Emitted(134), kind == 0) << "the wings' message";
                // The list of played sounds is copied up to 32 entries at most, even when the
                // counter has gone further.
                const std::vector<int32_t> played(sounds_played, sounds_played + std::min(sounds_played_count, 32));
                EXPECT_EQ(std::count(played.begin(), played.end(), 120), kind ? 0 : 1) << "the wings' sound";
                TearDown();
            }
        }
    }
}

// The launch as a pilot flies it: the hangar entered at the flight's start or from a carrier,
// the launch, flight steps until the wings have moved; then the wings rest closed and the first
// trigger press fires the lasers.
TEST_F(Hangar, ALaunchedCraftClosesItsWingsAndFiresOnTheFirstTriggerPress)
{
    enum { DEF_ROW = 30 };
    for (uint16_t type : {4, 1}) {
        for (int carrier : {0, 1}) {
            SetUp();
            SCOPED_TRACE("type " + std::to_string(type) + (carrier ? " from a carrier" : " at the flight's start"));
            CraftRecord *c = player_craft(type, 1000, 2000, 300);
            // Two wing meshes and a fuselage; laser system 0 on racks 0 and 1.
            ObjectTypeMeshCache *m = &g_objectTypeMeshCache[type];
            memset(m, 0, sizeof *m);
            m->mesh_count = 3;
            // Meshes 0 and 2 are the ones checked for closed wings below, and the two craft types
            // mark the second of them differently: type 4 with mesh type 7, type 1 with 20. Both
            // must end closed.
            m->mesh_types[0] = 20, m->mesh_types[1] = 3, m->mesh_types[2] = type == 4 ? 7 : 20;
            ModelDef *d = &g_modelDefs[DEF_ROW];
            memset(d, 0, sizeof *d);
            d->group_first[0] = 0, d->group_last[0] = 1, d->group_kind[0] = 1;
            c->modelDefIndex = DEF_ROW;
            c->laserGroups = 1;
            c->fireLink[0] = 3;
            c->weaponCount = 2;
            for (int r = 0; r < 2; ++r) c->weapon[r] = {280, 1, 0, 40, 0, 0, 0, 0, -1, 0};
            c->systemFlags = c->systemFlagsWorking = 0x3FF;
            // The hangar frames watch the hull of the host ship, and damage of half its strength
            // or more raises the alarm or ends the visit. A strength of 5000 without damage keeps
            // that out of this test.
            if (carrier) group_craft(7, 2, 148)->hullStrength = 5000;  // intact
            Hangar_SetupReadyScene();
            ASSERT_EQ(Hangar_BeginEnterCraft(carrier ? 7 : 0xFFFF), 0);
            // An entry from a carrier begins with the landing, which must reach phase 8 before the
            // launch can be triggered. An entry at the flight's start stands ready at once.
            if (carrier) run_until(8);
            EXPECT_EQ(+record()->wingState, 2) << "the entry leaves the wings open";
            g_launchTriggered = 1;
            for (int32_t k = 0; k < 600 && g_inHangarReady; k++) Hangar_UpdateLaunch(32);
            ASSERT_EQ(g_inHangarReady, 0) << "launched";
            const int32_t slot = player()->craftSlot;
            ASSERT_EQ(craft()->region, 0);
            int32_t steps = 0;
            // Bit 0 of the wing state stays set while the wings move, so the loop runs until the
            // flight's own steps have finished the movement that the launch began.
            for (; steps < 200 && (record()->wingState & 1); steps++) {
                // The step length in dtMs is set to the same 8 by which the time is moved on.
                dtMs = 8;
                Flight_StepSimToTime(g_gameTime + 8);
            }
            EXPECT_LT(steps, 200) << "the wing movement ends";
            EXPECT_EQ(+record()->wingState, 0) << "closed and at rest";
            for (int32_t n : {0, 2}) EXPECT_EQ(+record()->meshRotation[n], 0) << "wing mesh " << n << " closed";
            // Counts the laser shots in flight, object types 280 to 285. The difference around the
            // trigger press is what matters, so shots from elsewhere would not spoil the check.
            const auto shots = [] {
                int32_t n = 0;
                for (int32_t s = g_projectileObjectSlotStart; s < g_projectileObjectSlotEnd; s++)
                    n += g_objectTable[s].objectType >= 280 && g_objectTable[s].objectType <= 285;
                return n;
            };
            const int32_t before = shots();
            msg_resetEmittedMessages();
            g_elapsedTicks = 8;
            player()->inputClock = (int32_t)g_gameTime + 1000;
            laser_fireplayerweapon(0);
            EXPECT_FALSE(Emitted(138)) << "no shot refused for the wings";
            EXPECT_EQ(shots() - before, 2) << "the pair of lasers left the craft";
            EXPECT_EQ(player()->craftSlot, slot);
            // The mesh cache and the model rows are global tables. Cleared here, they do not carry
            // these wings and lasers into the next craft type or another test.
            memset(m, 0, sizeof *m);
            memset(d, 0, sizeof *d);
            TearDown();
        }
    }
}

TEST_F(Hangar, EnteringTheHangarReleasesAllParticleEffectsOnTheHardwarePath)
{
    for (int hardware : {0, 1}) {
        SetUp();
        Hangar_SetupReadyScene();
        g_particleEffectsEnabled = 1;
        const float at[3] = {0, 0, 0};
        // One effect belongs to the world and one to the craft. They hang in separate lists, so
        // the entry has to release both.
        ASSERT_NE(Particle_CreateWorldEffect(6, at, at), nullptr);
        ASSERT_NE(Particle_AttachEffectToObject(1, craft_slot, nullptr, nullptr), nullptr);
        // The hardware path is switched on just for the entry, the only step whose behaviour is
        // compared here.
        g_useHardware3D = hardware;
        ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
        g_useHardware3D = 0;
        EXPECT_EQ(g_worldParticleEffects == nullptr, hardware != 0) << hardware;
        EXPECT_EQ(states[craft_slot].effects == nullptr, hardware != 0) << hardware;
        // Counting the free list shows that the released effects went back to the pool and were
        // not merely unhooked from their lists. On the software path the two effects are still in
        // use, so two are missing from it.
        int32_t free_effects = 0;
        for (ParticleEffect *e = g_particleEffectFreeList; e; e = e->next) ++free_effects;
        EXPECT_EQ(free_effects, hardware ? PARTICLE_EFFECTS : PARTICLE_EFFECTS - 2) << hardware;
        TearDown();
    }
}

TEST_F(Hangar, TheWobbleRestsAtOnceAndTheClimbEnds)
{
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    g_launchTriggered = 1;
    Hangar_UpdateLaunch(32);
    ASSERT_EQ(g_launchSeqPhase, 1);
    // Set after the launch has reached phase 1, so the next frame starts from exactly this swing.
    // An angle of 4 with a rate of 3 already counts as rest, and both are put to exactly 0, while
    // the climb goes on.
    g_hangarLaunchRollRate = 4.0f;
    g_hangarLaunchRollAngle = 0;
    Hangar_UpdateLaunch(4);  // one motion unit: angle 4, rate 3
    EXPECT_EQ(g_hangarLaunchRollAngle, 0);
    EXPECT_EQ(g_hangarLaunchRollRate, 0.0f);
    EXPECT_EQ(g_launchSeqPhase, 1) << "still climbing";
}

TEST_F(Hangar, AnEndOfMissionEntryLandsAndNeverSlowsBelowThree)
{
    for (uint32_t seed = 1; seed <= 20; seed++) {
        SetUp();
        // The seed is set after SetUp, which seeds with its own fixed number. Twenty different
        // seeds vary the random part of the landing speed.
        Math_SeedRandom(seed * 7919);
        Hangar_SetupReadyScene();
        g_flightMissionEndPending = 1;
        ASSERT_EQ(Hangar_BeginEnterCraft(-1), 0);
        EXPECT_EQ(Hangar_TakeReadyLoopRequest(), 1);
        EXPECT_EQ(g_flightMissionEndPending, 0);
        ASSERT_EQ(g_launchSeqPhase, 5);
        EXPECT_GE(g_hangarLaunchMoveSpeed, 32.0f);
        EXPECT_LE(g_hangarLaunchMoveSpeed, 33.95f);
        // The lowest speed over the whole landing is kept, because a dip in the middle would not
        // show in the speed at the end.
        float slowest = g_hangarLaunchMoveSpeed;
        std::vector<int32_t> phases{5};
        for (int32_t k = 0; k < 600 && g_launchSeqPhase != 8; k++) {
            Hangar_UpdateLaunch(32);
            if (phases.back() != g_launchSeqPhase) phases.push_back(g_launchSeqPhase);
            if (g_hangarLaunchMoveSpeed < slowest) slowest = g_hangarLaunchMoveSpeed;
        }
        EXPECT_EQ(phases, (std::vector<int32_t>{5, 6, 7, 8})) << "seed " << seed;
        EXPECT_GE(slowest, 3.0f);
        const ObjectSlot *model = &table[g_launchRefObjIdx];
        // The craft comes to rest at one fixed place whatever the seed was: 800 short of the model
        // along Y, 50 above the floor, which is the height at which type 4 stands, and with its
        // heading at 0.
        EXPECT_EQ(craft()->worldY, model->worldY - 800);
        EXPECT_EQ(craft()->worldZ, g_launchBaseZ + 50);
        EXPECT_EQ(craft()->yaw, 0);
        EXPECT_EQ(g_hangarServiceCooldown, 236);
        EXPECT_EQ(g_inHangarReady, 1);
        TearDown();
    }
}

TEST_F(Hangar, TheTurnEndsOnlyAfterTheHeadingWrapped)
{
    Hangar_SetupReadyScene();
    g_flightMissionEndPending = 1;
    ASSERT_EQ(Hangar_BeginEnterCraft(-1), 0);
    run_until(6);
    while (g_launchSeqPhase == 6) {
        // The heading is a 16-bit angle that starts over after a full turn. The value before each
        // frame is kept so that the frame which ends the turn can be shown to have begun on the
        // high side of the wrap; a low heading alone does not end it.
        const uint16_t before = craft()->yaw;
        Hangar_UpdateLaunch(32);
        if (g_launchSeqPhase == 7) {
            EXPECT_GT(before, 0x5FFF) << "the heading was still above before the wrap";
        }
    }
    EXPECT_EQ(g_launchSeqPhase, 7);
}

TEST_F(Hangar, ALongFrameCountsAsTwoHundredTicks)
{
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(-1), 0);
    g_launchTriggered = 1;
    // Brings the sequence into phase 1, so that the height is compared over a frame of pure
    // climbing.
    Hangar_UpdateLaunch(240);
    ASSERT_EQ(g_launchSeqPhase, 1);
    const int32_t z = craft()->worldZ;
    Hangar_UpdateLaunch(240);
    // The scale is 236 divided by the ticks in whole numbers. For 200 ticks it is 1, while the
    // full 240 would give 0, which is why the limit matters.
    EXPECT_EQ(g_simStepScale, 1);
    EXPECT_EQ(craft()->worldZ, z + 50) << "m = 200 >> 2";
    Hangar_UpdateLaunch(0);
    EXPECT_EQ(g_simStepScale, 236) << "an empty frame divides by one tick";
    EXPECT_EQ(g_flightSideEffectsEnabled, 0) << "side effects only during the frame";
}

TEST_F(Hangar, TheHostShipsHullRaisesTheAlarmOrDestroysTheCraft)
{
    struct Case {
        int32_t damage;
        int32_t lights;
        int destroyed;
    } cases[] = {{400, 0, 0}, {499, 0, 0}, {500, 2, 0}, {1000, 2, 1}};
    for (const Case &k : cases) {
        SetUp();
        CraftRecord *host = group_craft(7, 2, 135);
        table[7].worldX = 5000;
        host->hullStrength = 1000;
        host->hullDamage = k.damage;
        host->shieldBank[0] = host->shieldBank[1] = 1000;
        Hangar_SetupReadyScene();
        ASSERT_EQ(Hangar_BeginEnterCraft(7), 0);
        EXPECT_EQ(Hangar_TakeReadyLoopRequest(), 0) << "a carrier entry keeps the flight running";
        // Removes lights that were there before, so the count after the frame is what the alarm
        // added.
        FlightLight_ClearDirectionalLights();
        // The red light rises over each second and then drops back to 0. This time puts it above
        // 0.9, the part of the swing in which the alarm is also heard.
        g_gameTime = 230;  // the saw tooth at 0.92
        // Kept before the frame, since the destruction may take the craft away from the player.
        const int32_t hangar_slot = player()->craftSlot;
        sounds_played_count = 0;
        Hangar_UpdateLaunch(8);
        if (k.lights && !k.destroyed) {
            EXPECT_EQ(g_dirLightCount, 2) << k.damage;
            EXPECT_FLOAT_EQ(g_directionalLights[0].red, 0.92f) << "a saw tooth of one second";
            EXPECT_EQ(g_directionalLights[0].green, 0.0f);
            int alarm = 0;
            for (int32_t i = 0; i < sounds_played_count && i < SOUNDS_LOGGED; i++) alarm |= sounds_played[i] == 58;
            EXPECT_TRUE(alarm) << "the alarm sounds above 0.9";
        }
        if (!k.lights) {
            EXPECT_EQ(g_dirLightCount, 0) << k.damage;
        }
        // The craft standing in a destroyed host is destroyed with it.
        const CraftRecord *standing = Object_LiveCraft(hangar_slot);
        // Either the slot holds no live craft any more or its state has left 0; both count as
        // destroyed.
        EXPECT_EQ(!standing || standing->state != 0, k.destroyed == 1) << k.damage;
        EXPECT_EQ(g_inHangarReady, k.destroyed ? 0 : 1) << "the visit ends with the craft";
        TearDown();
    }
}

TEST_F(Hangar, AnEntryFromACarrierSavesTheTurnedHeadingAndLandsFromTheMouth)
{
    group_craft(7, 2, 148);
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(7), 0);
    // Half a turn, 0x8000, is added to the heading, so the craft will later leave the carrier
    // facing the other way: 0x1234 becomes 0x9234. The cast keeps the sum within the 16 bits of an
    // angle.
    EXPECT_EQ(g_hangarSavedPlayerYaw, (uint16_t)(0x1234 + 0x8000));
    EXPECT_EQ(g_hangarSourceObjIdx, 7);
    EXPECT_EQ(g_launchSeqPhase, 5);
    const ObjectSlot *model = &table[g_launchRefObjIdx];
    // The landing begins at the mouth, 3000 from the model along Y and 547 above the floor, with
    // the nose already pitched away from the level 0x4000.
    EXPECT_EQ(craft()->worldY, model->worldY + 3000);
    EXPECT_EQ(craft()->worldZ, g_launchBaseZ + 547);
    EXPECT_EQ(craft()->pitch, 0x3800);
    EXPECT_EQ(g_hangarLaunchPitchRate, -25.0f + 5.0f) << "type 4 pitches at -20";
}

TEST_F(Hangar, NoSlotInTheHangarRefusesTheEntryAndTheCraftFliesOn)
{
    group_craft(7, 2, 135);
    Hangar_SetupReadyScene();
    Mission_SetActiveRegionObjectRanges(1);
    // The scene is already built here, so only the free slots are filled and the hangar's own
    // objects stay as they are.
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; s++)
        if (!table[s].objectType) table[s].objectType = 80;
    Mission_SetActiveRegionObjectRanges(0);
    EXPECT_EQ(Hangar_BeginEnterCraft(7), 0);
    EXPECT_EQ(g_inHangarReady, 0);
    EXPECT_EQ(player()->craftSlot, craft_slot);
    // The refused entry must leave the craft in its old slot, since the player goes on flying it.
    EXPECT_EQ(table[craft_slot].objectType, 4);
}

TEST_F(Hangar, NoSlotInTheMissionRegionHoldsTheLaunchUntilOneIsFree)
{
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    Mission_SetActiveRegionObjectRanges(0);
    std::vector<int32_t> filled;
    // The entry has freed the player's old slot, so that one is filled as well. The slots filled
    // are remembered so that one of them can be freed again later.
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; s++)
        if (!table[s].objectType) table[s].objectType = 80, filled.push_back(s);
    Mission_SetActiveRegionObjectRanges(1);
    // Skips the launch sequence: the next frame goes directly to moving the craft into the
    // mission.
    g_launchAnimDone = 1;
    EXPECT_EQ(Hangar_UpdateLaunch(8), 0);
    EXPECT_EQ(g_inHangarReady, 1) << "the craft waits in the hangar";
    EXPECT_EQ(player()->region, 1);
    table[filled[0]].objectType = 0;
    // The launch is tried again in each frame, so no new trigger is needed. With one slot free the
    // craft can only land in that one.
    EXPECT_EQ(Hangar_UpdateLaunch(8), 0);
    EXPECT_EQ(g_inHangarReady, 0);
    EXPECT_EQ(player()->craftSlot, filled[0]);
    EXPECT_EQ(player()->region, 0);
}

TEST_F(Hangar, ALostCraftArrivesByShuttleOrEndsTheFlightWithoutOne)
{
    struct Case {
        int family;
        int32_t result;
        int32_t phase;
    } cases[] = {{0, 0, 9}, {1, 1, 0}};
    for (const Case &c : cases) {
        SetUp();
        g_pilotData.bytes[PILOT_OFFSET_FAMILY_BASE] = (uint8_t)c.family;
        Hangar_SetupReadyScene();
        table[craft_slot].objectType = 0;  // the craft was lost
        // Both halves are needed for a lost craft: the object slot is empty and the player no
        // longer refers to it.
        player()->craftSlot = PLAYER_NO_CRAFT;
        EXPECT_EQ(Hangar_BeginEnterCraft(-1), c.result) << "family " << c.family;
        EXPECT_EQ(g_flightExitRequest, c.result);
        EXPECT_EQ(g_launchSeqPhase, c.phase);
        if (!c.family) {
            // For the arrival the player's craft is the shuttle itself, so the view and the frames
            // follow it without a craft of the player's own.
            EXPECT_EQ(player()->craftSlot, g_hangarShuttleState.slot);
            EXPECT_EQ(+g_hangarShuttleState.state, 10);
            EXPECT_NE(g_hangarCameraShot, 9) << "shot 9 never starts an arrival";
            EXPECT_EQ(Hangar_TakeReadyLoopRequest(), 1);
        }
        TearDown();
    }
}

TEST_F(Hangar, ALaunchWithAnExitRequestStaysOutOfTheMission)
{
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    const int32_t hangar_slot = player()->craftSlot;
    // The launch frame hands the request back as its result and closes the visit, but leaves the
    // player in the hangar slot and region, as there is no mission to return to.
    g_flightExitRequest = 2;
    EXPECT_EQ(Hangar_UpdateLaunch(8), 2);
    EXPECT_EQ(g_inHangarReady, 0);
    EXPECT_EQ(player()->craftSlot, hangar_slot);
    EXPECT_EQ(player()->region, 1);
}

// The hangar's frames and the flight's steps share the frame-rate sample ring: whatever index a
// hangar frame leaves, the next flight step writes inside the four sample slots.
TEST_F(Hangar, TheFrameRateRingCrossesFromTheHangarIntoTheFlightAtEveryIndex)
{
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    for (int32_t ring = 0; ring < 4; ring++) {
        SCOPED_TRACE("ring index " + std::to_string(ring));
        // No step scale is negative, so -1 marks a slot that nobody has written.
        for (float &sample : g_fpsSampleHistory) sample = -1.0f;
        g_fpsSampleRingIndex = ring;
        Hangar_UpdateLaunch(8);
        // The ring has four places but the array has five: a sample goes to index + 1 and the
        // index then moves on modulo 4. From index 3 the hangar writes slot 4 and leaves 0, and
        // the flight writes slot 1 next.
        const int32_t after_hangar = (ring + 1) % 4;
        EXPECT_EQ(g_fpsSampleRingIndex, after_hangar) << "the hangar advances the flight's ring";
        EXPECT_EQ(g_fpsSampleHistory[ring + 1], (float)g_simStepScale) << "the hangar's sample";

        // Marked again as unwritten, so that the value found there later is sure to come from the
        // flight's step.
        g_fpsSampleHistory[after_hangar + 1] = -1.0f;
        dtMs = 8;
        Flight_StepSimToTime(g_gameTime + 8);
        ASSERT_GE(g_fpsSampleRingIndex, 0);
        ASSERT_LT(g_fpsSampleRingIndex, 4);
        EXPECT_EQ(g_fpsSampleRingIndex, (after_hangar + 1) % 4);
        EXPECT_EQ(g_fpsSampleHistory[after_hangar + 1], (float)g_simStepScale) << "the flight's sample";
        EXPECT_EQ(g_fpsSampleHistory[0], -1.0f) << "slot 0 is never written";
    }
    // Hangar frames and flight steps of four step lengths in turn: the readouts' average of slots
    // 1 to 4 is the mean of the last four step scales, whichever side wrote them.
    const int32_t ticks[4] = {8, 16, 32, 59};
    float sum = 0.0f;
    for (int32_t k = 0; k < 4; k++) {
        // The even turns are hangar frames and the odd ones flight steps, so the four samples come
        // from both sides in turn.
        if (k & 1) {
            dtMs = (uint32_t)ticks[k];
            Flight_StepSimToTime(g_gameTime + (uint32_t)ticks[k]);
        } else {
            Hangar_UpdateLaunch(ticks[k]);
        }
        sum += (float)g_simStepScale;
    }
    // Four writes in a row fill slots 1 to 4 once each, whatever index the ring started from, so
    // the sums must agree.
    EXPECT_EQ(g_fpsSampleHistory[1] + g_fpsSampleHistory[2] + g_fpsSampleHistory[3] + g_fpsSampleHistory[4], sum);
}

TEST_F(Hangar, TheChoiceListsFollowTheCraftAndTheFlightGroup)
{
    struct Case {
        uint16_t craft;
        uint8_t warheads;
        int briefing;
        uint8_t countermeasures;  // alternatives of a briefing-room group
        std::vector<int16_t> craft_list, warhead_list, countermeasure_list;
        int row6_disabled;
    } cases[] = {
        {14, 0, 0, 0, {14, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2}, 0},
        {59, 0, 0, 0, {59, 58, 65}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2}, 0},
        {58, 0, 0, 0, {58, 65, 59}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2}, 0},
        {5, 6, 0, 0, {5, 1, 2, 3, 4, 14}, {0, 6, 1, 2, 3, 4, 5, 7, 8}, {0, 1, 2}, 0},
        {4, 3, 1, 0, {4}, {0, 3}, {0}, 1},
        {4, 0, 1, 2, {4}, {0}, {0, 2}, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        player_craft(c.craft, 0, 0, 0);
        g_missionFlightGroups[0].warheads = c.warheads;
        g_missionFlightGroups[0].altCountermeasureTypes[0] = c.countermeasures;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, c.briefing);
        Hangar_BuildChoiceLists();
        Hangar_BuildMenu(1);
        EXPECT_EQ(std::vector<int16_t>(g_hangarCraftList, g_hangarCraftList + g_hangarCraftListCount), c.craft_list);
        EXPECT_EQ(std::vector<int16_t>(g_hangarWarheadList, g_hangarWarheadList + g_hangarWarheadListCount),
                  c.warhead_list);
        EXPECT_EQ(std::vector<int16_t>(g_hangarCountermeasureTypeList,
                                       g_hangarCountermeasureTypeList + g_hangarCountermeasureListCount),
                  c.countermeasure_list);
        // A list with nothing but none leaves no choice to make, so the countermeasure row is
        // disabled. The craft row below follows the same idea and needs at least two entries.
        EXPECT_EQ(g_hangarMenuItemDisabled[0][6], c.row6_disabled) << "craft " << c.craft;
        EXPECT_EQ(g_hangarMenuItemDisabled[0][3], c.craft_list.size() < 2);
        TearDown();
    }
}

TEST_F(Hangar, TheCraftColumnShowsOnlyTheBuiltEntries)
{
    const char *names[] = {"four", "one", "two", "three", "fourteen"};
    const uint16_t types[] = {4, 1, 2, 3, 14};
    for (int i = 0; i < 5; i++) {
        // The label of a craft is the short name in the model row that its type points to, so each
        // type gets a row with a recognisable name.
        g_modelTypeTable[types[i]].model_def = (uint16_t)(10 + i);
        g_modelDefs[10 + i].short_name = names[i];
    }
    g_modelTypeTable[59].model_def = 20;
    g_modelDefs[20].short_name = "stale";
    Hangar_BuildChoiceLists();
    // The list has five built entries, at 0 to 4. An entry behind the count, as a longer list
    // would leave there, must not become a menu item.
    g_hangarCraftList[7] = 59;  // beyond the built entries
    Hangar_BuildCraftSelectMenu();
    EXPECT_EQ(g_hangarMenuItemCount[1], 5);
    // The labels of all columns are in one flat array with HANGAR_MENU_ROWS places for each, so
    // this is row 4 of column 1.
    EXPECT_STREQ(g_hangarMenuItemLabels[HANGAR_MENU_ROWS + 4], "fourteen");
}

// Hangar frames fed from films in a folder of their own.
class HangarFilm : public Hangar {
   protected:
    // Belongs to the fixture and not to SetUp, so its files survive when a test calls TearDown and
    // SetUp to begin a second visit.
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};

    void SetUp() override
    {
        Hangar::SetUp();
        std::filesystem::create_directories(dir.Join("user"));
        KelvoVfsDesc desc = {};
        // The description holds only pointers to the characters. The strings are therefore named
        // variables that live until KelvoVfs_Init has returned; temporaries would be gone by then.
        std::string game = dir.path(), user = dir.Join("user");
        desc.asset_root = game.c_str();
        desc.resource_root = game.c_str();
        desc.user_root = user.c_str();
        desc.spare_root = user.c_str();
        ASSERT_TRUE(KelvoVfs_Init(&vfs, &desc));
        File_SetVfs(&vfs);
    }
    void TearDown() override
    {
        // The film is stopped first, while its files can still be closed through the file system.
        // Only then is the file system detached and taken down.
        stop_film();
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
        Hangar::TearDown();
    }
    void stop_film()
    {
        Film_ResetState();
        FeDiskIo_FreeGlobalBuffers();
    }
    // A recording under way: the temporary film open, the flight's write buffer allocated.
    void start_recording()
    {
        g_useHardware3D = 1;  // the software path's fonts are not part of these tests
        FeDiskIo_InitGlobalBuffers();
        ASSERT_EQ(Film_ArmRecording(), 1);
        g_filmRecording = 2;
    }
    // The bytes the recording wrote, once it has ended.
    std::vector<uint8_t> recorded()
    {
        // Ends the recording before the file is read, since bytes still waiting in the write
        // buffer would otherwise be missing.
        EXPECT_EQ(Film_EndRecording(), 1);
        std::ifstream in(dir.Join("user/film/tempfilm.tmp"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Plays the key codes back as a film's hangar frames, one a frame.
    void play(const std::vector<uint16_t> &keys)
    {
        // Each key code takes two bytes in the machine's own order, so Escape becomes 27, 0. The
        // options tests write that pair by hand before their records.
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(keys.data());
        play_bytes(std::vector<uint8_t>(bytes, bytes + keys.size() * 2));
    }
    // Writes the bytes to a file and opens it as the film being played, without any film header. A
    // failed ASSERT leaves only this helper and not the test that called it.
    void play_bytes(const std::vector<uint8_t> &bytes)
    {
        KelvoVfsFile *f = File_Open(1, "keys.flm", "wb");
        ASSERT_NE(f, nullptr);
        File_WriteCount(f, bytes.data(), (uint32_t)bytes.size());
        File_Close(f);
        g_filmFile = File_Open(1, "keys.flm", "rb");
        ASSERT_NE(g_filmFile, nullptr);
        g_filmPlaybackMode = 2;
    }
    void enter()
    {
        Hangar_SetupReadyScene();
        ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    }
};

TEST_F(HangarFilm, CursorMovesWrapAndSkipEmptyAndDisabledRows)
{
    enter();
    g_hangarMenuItemDisabled[0][6] = 1;
    struct Step {
        uint16_t key;
        int32_t row;
    } steps[] = {{166, 5}, {166, 4}, {167, 5}, {167, 0}, {167, 1}, {166, 0}, {166, 5}};
    std::vector<uint16_t> keys;
    for (const Step &s : steps) keys.push_back(s.key);
    play(keys);
    for (const Step &s : steps) {
        g_hangarMenuItemDisabled[0][6] = 1;  // rebuilding the menu enables it again
        Hangar_HandleInput();
        EXPECT_EQ(g_hangarMenuCursor[0], s.row) << "key " << s.key;
    }
}

TEST_F(HangarFilm, ARecordedFilmReplaysTheKeysFrameByFrameWithoutTheMouse)
{
    // Record: Down, Down, then Right and Enter on the craft row are keyboard keys; the mouse moves.
    enter();
    start_recording();
    // The 0 is a frame without a key. Such a frame is recorded too, so that the playback keeps the
    // same timing: the row stays at 2 in the third frame.
    const int keys[] = {SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, 0, SDL_SCANCODE_UP, SDL_SCANCODE_Q};
    std::vector<int32_t> rows;
    for (int k : keys) {
        if (k)
            input_devices::press_keys({k});
        else
            input_devices::press_keys({});
        // The mouse moves in every frame, so if it were read while recording, the player's head
        // would turn.
        input_devices::move_mouse(9, 4, 0);
        Hangar_UpdateLaunch(8);
        rows.push_back(g_hangarMenuCursor[0]);
    }
    EXPECT_EQ(+player()->headYaw, 0) << "the mouse is ignored while recording";
    EXPECT_EQ(g_flightExitRequest, 1) << "q ends the visit";
    // Five frames with one key code each. The mouse movement adds nothing to the film.
    EXPECT_EQ(recorded().size(), 10u) << "two bytes a frame";
    EXPECT_EQ(rows, (std::vector<int32_t>{1, 2, 2, 1, 1}));

    // Play back into a fresh hangar: the same rows frame by frame.
    TearDown();
    SetUp();
    enter();
    g_filmFile = File_Open(1, FILM_TEMP_PATH, "rb");
    ASSERT_NE(g_filmFile, nullptr);
    g_filmPlaybackMode = 2;
    std::vector<int32_t> replayed;
    for (size_t k = 0; k < rows.size() && g_inHangarReady; k++) {
        input_devices::move_mouse(9, 4, 1);
        Hangar_UpdateLaunch(8);
        replayed.push_back(g_hangarMenuCursor[0]);
    }
    EXPECT_EQ(replayed, rows);
    EXPECT_EQ(+player()->headYaw, 0) << "the mouse is ignored while playing";
    // The recorded Q comes out of the film like the other keys and ends the replayed visit as
    // well.
    EXPECT_EQ(g_flightExitRequest, 1);
}

TEST_F(HangarFilm, ApplyingAChoiceLoadsTheCraftRecord)
{
    struct Case {
        uint16_t craft;
        uint8_t status;
        int32_t capacity;
        int32_t count;  // warheads per launcher after choosing type 1 (a quarter of the capacity)
    } cases[] = {{4, 0, 10, 2}, {4, 1, 10, 4}, {4, 2, 10, 1}, {4, 2, 4, 1}, {4, 1, 40, 9}, {12, 1, 40, 20}};
    for (const Case &c : cases) {
        SetUp();
        player_craft(c.craft, 0, 0, 0);
        g_modelTypeTable[c.craft].model_def = 30;
        ModelDef *d = &g_modelDefs[30];
        d->launcher_first[0] = 2, d->launcher_last[0] = 3, d->launcher_capacity[0] = (uint8_t)c.capacity;
        d->countermeasure_capacity = 30;
        g_missionFlightGroups[0].status = c.status;
        enter();
        // Row 4 (warheads), Enter into the column, Down to type 1, Enter.
        play({167, 167, 167, 167, 13, 167, 13});
        // One call reads one key from the film, so the seven calls use up the seven keys.
        for (int i = 0; i < 7; i++) Hangar_HandleInput();
        EXPECT_EQ(+record()->warheadTypes[0], 293);
        EXPECT_EQ(+record()->weapon[2].ammunition, c.count) << "craft " << c.craft << " status " << (int)c.status;
        // Choosing a warhead also turns the hardpoints of the range into launchers, kind 3, and
        // sets bit 0x8 of the installed systems.
        EXPECT_EQ(+record()->weapon[3].kind, 3);
        EXPECT_EQ(+record()->systemFlags & 0x8, 0x8);
        TearDown();
    }
}

TEST_F(HangarFilm, BeamAndCountermeasureChoicesSetAndClearTheirBits)
{
    g_modelTypeTable[4].model_def = 30;
    g_modelDefs[30].countermeasure_capacity = 30;
    enter();
    // Row 5 (beam): Enter, Down to beam 1, Enter; then row 6: Enter, Down to type 2, Enter.
    play({167, 167, 167, 167, 167, 13, 167, 13, 167, 13, 167, 167, 13, 167, 13, 13, 13});
    // Five moves down to row 5, then Enter, Down and Enter are eight keys. The beam is checked
    // here before the film goes on to the next row.
    for (int i = 0; i < 8; i++) Hangar_HandleInput();
    EXPECT_EQ(+record()->beamKind, 1);
    EXPECT_EQ(+record()->beamEnergy, 9999);
    EXPECT_EQ(+record()->componentFlags & 0x1010, 0x1010);
    EXPECT_EQ(+record()->systemFlags & 0x100, 0x100);
    // The cursor is back in the first column after a choice, so one move down reaches row 6.
    // Enter, two moves down and Enter then pick type 2.
    for (int i = 0; i < 5; i++) Hangar_HandleInput();
    EXPECT_EQ(+record()->countermeasureType, 2);
    // The whole-number product is 1310760, and divided by 65536 it gives 20, two thirds of the
    // capacity of 30.
    EXPECT_EQ(+record()->countermeasureCount, 30 * 43692 / 65536);
    EXPECT_EQ(+record()->systemFlags & 0x2, 0x2);
}

TEST_F(Hangar, SwitchingToTheSameTypeKeepsItsModel)
{
    g_obstacleCourseModeActive = 1;
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    // Any handle other than 0 makes the model count as loaded, so no model file is needed. Its
    // value shows afterwards whether it was kept.
    g_loadedModels[4] = 0x7001;
    g_reticleDirty = 0;
    // Old and new craft share the model here. If the switch freed the old type's model as usual,
    // the new craft would be left without one.
    EXPECT_EQ(Hangar_SwitchPlayerCraft(4), player()->craftSlot);
    EXPECT_EQ(g_loadedModels[4], 0x7001) << "the new craft uses it";
    EXPECT_EQ(g_reticleDirty, 1) << "the reticle is built again for the new craft";
    g_reticleDirty = 0;
    g_loadedModels[14] = 0x7002;
    // The counter of owner writes has to move with the switch, because the player now has another
    // craft object.
    const uint32_t owner_writes = g_objectLinkOrOwnerWrites;
    EXPECT_EQ(Hangar_SwitchPlayerCraft(14), player()->craftSlot);
    EXPECT_NE(g_objectLinkOrOwnerWrites, owner_writes) << "the player's new craft went uncounted";
    EXPECT_EQ(g_loadedModels[4], 0) << "the old type's model is freed";
    EXPECT_EQ(craft()->objectType, 14);
    g_loadedModels[14] = 0;
    // With the handle at 0 the switch has to load the model, which fails in this world. The result
    // is -1, and the craft and the reticle stay as they were.
    g_loadedModels[2] = 0;
    g_reticleDirty = 0;
    EXPECT_EQ(Hangar_SwitchPlayerCraft(2), -1) << "a model that cannot load changes nothing";
    EXPECT_EQ(craft()->objectType, 14);
    EXPECT_EQ(g_reticleDirty, 0);
}

// The record after the dialog: the four settings bytes, the group's first status byte twice
// (none for an obstacle-course pilot), the debris density; playback puts each back at Escape.
TEST_F(HangarFilm, TheOptionsModalRecordsItsSettingsAndPlaybackReadsThemAtEscape)
{
    const struct {
        int32_t pilot_mode;
        std::vector<uint8_t> record;
    } cases[] = {
        {0, {1, 2, 1, 0, 7, 7, 3, 0, 0, 0}},
        {3, {1, 2, 1, 0, 3, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        enter();
        ASSERT_EQ(open_flight_display(), 1);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, c.pilot_mode);
        start_recording();
        g_gameConfig.collisions = 1;  // what the dialog's settings give the flight
        g_flightDifficulty = 2;
        g_filmHeaderCollisionsEnabled = 1, g_filmHeaderDifficulty = 0;
        g_missionFlightGroups[0].status = 7;
        g_debrisDensityLevel = 3;
        // The script runs the dialog and closes it; the last function tells it when the dialog is
        // over.
        EXPECT_TRUE(velmora_test::RunDatapad(
            velmora_test::DATAPAD_CLOSES, [] { Hangar_RunOptionsModal(); },
            [] { return !g_hangarOptionsModalPending; }))
            << "Escape closes the datapad";
        EXPECT_EQ(g_flightExitRequest, 0);
        EXPECT_EQ(recorded(), c.record) << "pilot mode " << c.pilot_mode;
        close_flight_display();
        stop_film();

        // Playback: Escape, then the record, over other settings.
        std::vector<uint8_t> bytes = {27, 0};
        bytes.insert(bytes.end(), c.record.begin(), c.record.end());
        play_bytes(bytes);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, c.pilot_mode);
        // Every setting gets a value different from the recorded one, so a setting that playback
        // did not restore is noticed.
        g_flightCollisionsEnabled = 0, g_flightDifficulty = 0;
        g_filmHeaderCollisionsEnabled = 0, g_filmHeaderDifficulty = 2;
        g_missionFlightGroups[0].status = 0;
        g_debrisDensityLevel = 0;
        Hangar_HandleInput();
        EXPECT_EQ(g_flightCollisionsEnabled, 1);
        EXPECT_EQ(g_flightDifficulty, 2);
        EXPECT_EQ(g_filmHeaderCollisionsEnabled, 1);
        EXPECT_EQ(g_filmHeaderDifficulty, 0);
        // In pilot mode 3 no status was recorded, so the group keeps its 0. Reading the two bytes
        // anyway would shift the density that follows.
        EXPECT_EQ(g_missionFlightGroups[0].status, c.pilot_mode == 3 ? 0 : 7);
        EXPECT_EQ(g_debrisDensityLevel, 3);
        EXPECT_EQ(g_filmPlaybackMode, 2) << "the whole record was there";
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, 0);
    }
}

// A damaged or cut options record ends the playback for good (or as a short read), and keeps the
// settings it could not vouch for.
TEST_F(HangarFilm, ADamagedOptionsRecordEndsThePlayback)
{
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        // The playback mode afterwards. 4 is a record with a value out of range, which also sets
        // the end of the mission pending; 3 is a film that ended too early.
        int32_t mode;
    } cases[] = {
        {"difficulty 3", {27, 0, 1, 3, 1, 0, 7, 7, 3, 0, 0, 0}, 4},
        {"header difficulty 3", {27, 0, 1, 0, 1, 3, 7, 7, 3, 0, 0, 0}, 4},
        {"density 8", {27, 0, 1, 0, 1, 0, 7, 7, 8, 0, 0, 0}, 4},
        {"negative density", {27, 0, 1, 0, 1, 0, 7, 7, 0xFF, 0xFF, 0xFF, 0xFF}, 4},
        {"cut in the status bytes", {27, 0, 1, 0, 1, 0, 7}, 3},
    };
    for (const auto &c : cases) {
        enter();
        play_bytes(c.bytes);
        // No record here holds a density of 5, so the value proves that nothing was taken over
        // from the bad record.
        g_debrisDensityLevel = 5;
        g_flightMissionEndPending = 0;
        Hangar_HandleInput();
        EXPECT_EQ(g_filmPlaybackMode, c.mode) << c.what;
        EXPECT_EQ(g_debrisDensityLevel, 5) << c.what;
        if (c.mode == 4) {
            EXPECT_EQ(g_flightMissionEndPending, 1) << c.what;
        }
        stop_film();
        g_flightMissionEndPending = 0;
    }
}

TEST_F(Hangar, ClosingTheOptionsDialogResetsTheResumeMarkers)
{
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    ASSERT_EQ(open_flight_display(), 1);
    // Any two markers in use. Closing the dialog must put them back to -1, so that no old resume
    // point remains.
    g_flightResumeMarkers[0] = 12, g_flightResumeMarkers[1] = 40;
    EXPECT_TRUE(velmora_test::RunDatapad(
        velmora_test::DATAPAD_CLOSES, [] { Hangar_RunOptionsModal(); }, [] { return !g_hangarOptionsModalPending; }));
    close_flight_display();
    EXPECT_EQ(g_flightResumeMarkers[0], -1);
    EXPECT_EQ(g_flightResumeMarkers[1], -1);
    EXPECT_EQ(Flight_ResetResumeMarkers(), -1);
}

TEST_F(Hangar, LeavingFromTheOptionsCostsAnUnfinishedSkirmish2000Points)
{
    struct Case {
        uint8_t kind;
        int32_t mode30;
        uint8_t goals;
        int32_t score;
    } cases[] = {{2, 1, 0, -2000}, {2, 1, 1, 0}, {2, 0, 0, 0}, {3, 1, 0, 0}};
    for (const Case &c : cases) {
        SetUp();
        g_missionHeader.missionKind = c.kind;
        Pilot_SetInt(&g_pilotData, 30, c.mode30);
        g_missionFlightRuntimeState.goalCategoryState[0][0] = c.goals;
        Hangar_SetupReadyScene();
        ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
        ASSERT_EQ(open_flight_display(), 1);
        EXPECT_TRUE(velmora_test::RunDatapad(
            velmora_test::DATAPAD_QUITS, [] { Hangar_RunOptionsModal(); }, [] { return !g_hangarOptionsModalPending; }))
            << "the exit chosen in the datapad leaves the hangar";
        close_flight_display();
        EXPECT_EQ(g_flightExitRequest, 1);
        EXPECT_EQ(player()->participation, 2);
        EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[0], c.score) << "kind " << (int)c.kind;
        TearDown();
    }
}

// Leaving from the hangar's options dialog ends the player's flight as the flight's own dialog
// does: the mission end pending, participation 2, the goal state as the end of participation
// leaves it (the exit request is already set, so kind 7 alone fails nothing; two enemy fighters
// in the player's region do), then the 2,000 points; every close redraws the software HUD.
std::vector<std::string> g_traced;
// A plain function, because the trace hooks are function pointers. It is used for the flight's
// hook and for the HUD's, and the names go to one list that each test clears first.
void trace(const char *name) { g_traced.push_back(name); }
int traced(const char *name)
{
    int n = 0;
    for (const std::string &s : g_traced) n += s == name;
    return n;
}

TEST_F(Hangar, LeavingFromTheOptionsEndsTheFlightAsTheFlightsDialogDoes)
{
    struct Case {
        int quits;
        uint8_t kind;
        int32_t game_mode;
        uint8_t goals;
        int enemies;
        int32_t hardware;
        uint8_t goals_after;
        int32_t score;
    } cases[] = {
        {1, 2, 1, 0, 0, 0, 0, -2000}, {1, 2, 1, 1, 0, 1, 1, 0}, {1, 2, 0, 0, 0, 0, 0, 0},
        {1, 3, 1, 0, 0, 1, 0, 0},     {1, 7, 1, 1, 0, 0, 1, 0}, {1, 2, 1, 1, 2, 0, 2, -2000},
        {1, 7, 0, 1, 2, 1, 2, 0},     {0, 2, 1, 0, 0, 0, 0, 0}, {0, 7, 1, 1, 2, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        SCOPED_TRACE("quits " + std::to_string(c.quits) + " kind " + std::to_string(c.kind) + " mode " +
                     std::to_string(c.game_mode) + " goals " + std::to_string(c.goals) + " enemies " +
                     std::to_string(c.enemies) + " hardware " + std::to_string(c.hardware));
        g_missionHeader.missionKind = c.kind;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_GAME_MODE, c.game_mode);
        g_missionFlightRuntimeState.goalCategoryState[0][0] = c.goals;
        Hangar_SetupReadyScene();
        ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
        // Enemy fighters next to the craft in the hangar region.
        for (int e = 0; e < c.enemies; e++) {
            // Slots 20 and up of region 1, the region the player is in during the visit. Enemies
            // left in region 0 would not be in the player's region.
            CraftRecord *enemy = group_craft(g_objectSlotsPerRegion + 20 + e, 0, 4);
            enemy->systemFlagsWorking = 1;
            table[g_objectSlotsPerRegion + 20 + e].mobileObject->team = 1;
        }
        ASSERT_EQ(open_flight_display(), 1);
        g_useHardware3D = c.hardware;
        g_traced.clear();
        // The hook is in place only while the dialog runs, so calls made by the entry or the
        // display's setup are not counted.
        g_flightTraceHook = trace;
        EXPECT_TRUE(velmora_test::RunDatapad(
            c.quits ? velmora_test::DATAPAD_QUITS : velmora_test::DATAPAD_CLOSES, [] { Hangar_RunOptionsModal(); },
            [] { return !g_hangarOptionsModalPending; }));
        g_flightTraceHook = nullptr;
        g_useHardware3D = 0;
        close_flight_display();
        // Expected in the rows that quit and in those that only close, but never on the hardware
        // path.
        EXPECT_EQ(traced("Hud_RedrawSoftwareHudFrame"), c.hardware ? 0 : 1) << "one redraw at the close";
        EXPECT_EQ(traced("Player_EndFlightParticipation"), c.quits);
        EXPECT_EQ(g_flightExitRequest, c.quits);
        EXPECT_EQ(g_flightReturnToFrontendRequested, c.quits);
        EXPECT_EQ(g_flightMissionEndPending, c.quits) << "the only player left: the mission ends";
        EXPECT_EQ(player()->participation, c.quits ? 2 : 1);
        EXPECT_EQ(g_missionFlightRuntimeState.goalCategoryState[0][0], c.goals_after);
        EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[0], c.score);
        TearDown();
    }
}

// The launch sound of each craft class: the second of its pair only with 3D sound on and that
// slot loaded; an unlisted type plays none.
TEST_F(Hangar, TheLaunchSoundFollowsTheCraftAnd3DSound)
{
    struct Case {
        uint16_t craft;
        int32_t first;  // 0 none
    } crafts[] = {{1, 105}, {2, 107}, {3, 109}, {5, 101}, {12, 103}, {17, 111}, {40, 0}};
    struct Sound {
        uint8_t threed;
        int loaded;
        int second;  // the second of the pair plays
    } sounds[] = {{0, 1, 0}, {1, 1, 1}, {1, 0, 0}};
    for (const Case &c : crafts) {
        for (const Sound &k : sounds) {
            SetUp();
            SCOPED_TRACE("craft " + std::to_string(c.craft) + " 3D " + std::to_string(k.threed) + " loaded " +
                         std::to_string(k.loaded));
            open_hangar_world(c.craft);
            fsfx_ResetFlightSfxState(1);
            // The odd numbers are the first sounds of the pairs and always loaded. The even ones
            // are the second, and -1 marks them as not loaded. Craft 1 with its pair 105 and 106
            // thus plays 106 only in the middle row of the sounds.
            for (int32_t s = 101; s <= 112; s++) g_sfxIds[s] = s & 1 ? 7 : (k.loaded ? 8 : -1);
            g_gameConfig.threed_sound_enabled = k.threed;
            Hangar_SetupReadyScene();
            ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
            sounds_played_count = 0;
            Hangar_LaunchPlayerCraft();
            std::vector<int32_t> launch;
            // A launch can play other sounds too, such as 120 for the wings of type 1, so only the
            // range of the launch sounds is kept.
            for (int32_t i = 0; i < sounds_played_count && i < SOUNDS_LOGGED; i++)
                if (sounds_played[i] >= 101 && sounds_played[i] <= 112) launch.push_back(sounds_played[i]);
            const std::vector<int32_t> expected =
                c.first ? std::vector<int32_t>{c.first + k.second} : std::vector<int32_t>{};
            EXPECT_EQ(launch, expected);
            g_gameConfig.threed_sound_enabled = 0;
            fsfx_ResetFlightSfxState(1);
            TearDown();
        }
    }
}

// What the entry and the launch do to the HUD and the craft's moving parts: on the software path
// the entry masks are set and both MFD pane images are cleared at the launch; on both paths the
// craft's moving parts stand at their defaults; the launch gives back the HUD state the player
// had (HUD on or off, the MFD pages), and a launch from a carrier notes the launch time.
uint8_t *g_filledTargets[8];
int32_t g_filledCount;
// Takes the place of the flight's fill routine and notes which image is the drawing target at that
// moment. That is how the test learns which pane was cleared. Fills beyond the eighth are not
// noted.
int32_t note_fill(void)
{
    if (g_filledCount < 8) g_filledTargets[g_filledCount++] = g_flightSwFramebufferBase;
    return 0;
}

TEST_F(Hangar, EntryAndLaunchSetTheMasksClearThePanesAndGiveTheHudBack)
{
    struct Case {
        int32_t hardware;
        uint8_t hud_on;
        uint8_t left_page, right_page;
        int carrier;
    } cases[] = {{0, 1, 3, 4, 0}, {0, 0, 5, 1, 1}, {1, 1, 2, 6, 0}, {1, 0, 4, 3, 1}};
    for (const Case &c : cases) {
        SetUp();
        SCOPED_TRACE("hardware " + std::to_string(c.hardware) + " HUD " + std::to_string(c.hud_on) + " carrier " +
                     std::to_string(c.carrier));
        ObjectTypeMeshCache *m = &g_objectTypeMeshCache[4];
        memset(m, 0, sizeof *m);
        m->mesh_count = 2;
        m->mesh_types[0] = 20, m->mesh_types[1] = 3;
        if (c.carrier) group_craft(7, 2, 135);
        g_hudMfdPaneWidth = g_hudMfdPaneHeight = 8;
        // The panes are 8 by 8 with two bytes a pixel. They need images of their own here, as
        // their addresses are what the noted fills are compared with.
        g_hudMfdLeftTexPixels = (uint8_t *)Memory_AllocTagged("HUDMFDTEX1", 8 * 8 * 2);
        g_hudMfdRightTexPixels = (uint8_t *)Memory_AllocTagged("HUDMFDTEX2", 8 * 8 * 2);
        PlayerHudState *h = &player()->hud;
        h->hudOn = h->savedHudOn = c.hud_on;
        Hud_SetMfdPage(0, 1, c.left_page);
        Hud_SetMfdPage(0, 2, c.right_page);
        // A value that is not the default, so the 64 found after the entry was set by the entry.
        record()->meshRotation[0] = 5;
        Hangar_SetupReadyScene();
        g_useHardware3D = c.hardware;
        g_traced.clear();
        g_hudTraceHook = trace;
        g_drawingOwnCraft = 0;
        ASSERT_EQ(Hangar_BeginEnterCraft(c.carrier ? 7 : 0xFFFF), 0);
        g_hudTraceHook = nullptr;
        EXPECT_EQ(traced("Hud_SetupCraftEntryHudMasks"), c.hardware ? 0 : 1);
        // The entry's camera shot decides (a landing takes a random one): outside, the own craft is
        // drawn with its exterior model and the HUD is off; in the cockpit the other way round.
        EXPECT_EQ(g_drawingOwnCraft, g_hangarAutoCam) << "the own craft's exterior model in an external shot";
        EXPECT_EQ(h->hudOn, !g_hangarAutoCam) << "the HUD in the cockpit";
        EXPECT_EQ(+record()->meshRotation[0], 64) << "type 4's moving part at its default";
        // The ready screen's own pages, and the HUD switched by Ctrl+End.
        h->mfdPageBySide[1] = 7, h->mfdPageBySide[2] = 7;
        h->hudOn = !h->hudOn;
        // The hook is global, so the old routine is kept and put back right after the launch.
        int32_t (*saved_fill)(void) = g_flightFillClipRectFn;
        g_flightFillClipRectFn = note_fill;
        g_filledCount = 0;
        g_gameTime = 5000;
        player()->launchTime = 0;
        EXPECT_EQ(Hangar_LaunchPlayerCraft(), 0);
        g_flightFillClipRectFn = saved_fill;
        g_useHardware3D = 0;
        ASSERT_EQ(g_inHangarReady, 0);
        EXPECT_EQ(h->hudOn, c.hud_on);
        EXPECT_EQ(h->mfdPageBySide[1], c.left_page);
        EXPECT_EQ(h->mfdPageBySide[2], c.right_page);
        const std::vector<uint8_t *> filled(g_filledTargets, g_filledTargets + g_filledCount);
        // Other targets may be filled as well; it is enough that the pane's image is among them.
        const int left = std::count(filled.begin(), filled.end(), g_hudMfdLeftTexPixels) > 0;
        const int right = std::count(filled.begin(), filled.end(), g_hudMfdRightTexPixels) > 0;
        EXPECT_EQ(left, !c.hardware) << "the left pane image cleared";
        EXPECT_EQ(right, !c.hardware) << "the right pane image cleared";
        // Only a launch from a carrier takes over the game time of 5000. After a start of the
        // flight from the hangar the field keeps its 0.
        EXPECT_EQ(+player()->launchTime, c.carrier ? 5000 : 0);
        memset(m, 0, sizeof *m);
        TearDown();
    }
}

// The shuttle that brings a player who lost the craft comes in with its type-20 parts closed;
// its other meshes keep their state.
TEST_F(Hangar, TheArrivingShuttleClosesItsMovingParts)
{
    for (int32_t hardware : {0, 1}) {
        SetUp();
        ObjectTypeMeshCache *m = &g_objectTypeMeshCache[50];
        memset(m, 0, sizeof *m);
        m->mesh_count = 3;
        m->mesh_types[0] = 20, m->mesh_types[1] = 3, m->mesh_types[2] = 20;
        Hangar_SetupReadyScene();
        ASSERT_GT(+g_hangarShuttleState.slot, 0);
        CraftRecord *shuttle = table[g_hangarShuttleState.slot].mobileObject->craft;
        ASSERT_NE(shuttle, nullptr);
        // All three parts start at 96, so the parts that were closed can be told from the one that
        // was left alone.
        memset(shuttle->meshRotation, 96, 3);
        table[craft_slot].objectType = 0;
        player()->craftSlot = PLAYER_NO_CRAFT;
        g_useHardware3D = hardware;
        EXPECT_EQ(Hangar_BeginEnterCraft(-1), 0);
        g_useHardware3D = 0;
        // Meshes 0 and 2 are of type 20 and close to 0. Mesh 1 is of type 3 and must keep its 96.
        // The result is the same on both drawing paths.
        EXPECT_EQ(shuttle->meshRotation[0], 0) << hardware;
        EXPECT_EQ(shuttle->meshRotation[1], 96) << hardware;
        EXPECT_EQ(shuttle->meshRotation[2], 0) << hardware;
        memset(m, 0, sizeof *m);
        TearDown();
    }
}

// A film played back with its overlay shown enters the hangar in the player's own HUD view:
// the state the overlay kept aside comes back and the overlay closes; an external view is left.
TEST_F(Hangar, AFilmEntryWithTheOverlayShownGivesThePlayersViewBack)
{
    struct Case {
        uint8_t playback, overlay;
        int16_t external;
        uint8_t view_after;
        uint8_t overlay_after;
    } cases[] = {{2, 1, 0, 19, 0}, {2, 0, 0, 19, 0}, {0, 1, 0, 19, 1}, {0, 0, 1, 19, 0}, {2, 1, 1, 19, 0}};
    for (const Case &c : cases) {
        SetUp();
        SCOPED_TRACE("playback " + std::to_string(c.playback) + " overlay " + std::to_string(c.overlay) + " external " +
                     std::to_string(c.external));
        Hangar_SetupReadyScene();
        PlayerCameraBlock *cam = &player()->camera;
        cam->hudViewState = 19;  // the player's own cockpit view
        // 21 is in force before the entry and 19 is the player's own, so the 19 expected in every
        // row shows that the view was given back or set anew.
        cam->hudByte2941 = 21;   // what the overlay's view left in force
        cam->savedHudViewState = 19;
        cam->camExternal = c.external;
        cam->camObject = craft_slot;  // an external view of the player's own craft
        g_filmPlaybackMode = c.playback;
        g_filmOverlayActive = c.overlay;
        ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
        // Switched off before the checks, so the rest of the case and TearDown do not run as a
        // playback.
        g_filmPlaybackMode = 0;
        EXPECT_EQ(cam->hudByte2941, c.view_after) << "the cockpit shot's view state";
        EXPECT_EQ(g_filmOverlayActive, c.overlay_after);
        EXPECT_EQ(+cam->camExternal, 0) << "the hangar starts in the cockpit";
        g_filmOverlayActive = 0;
        TearDown();
    }
}

// The course's best times in a scratch user folder: the first menu build loads (or creates) the
// set and picks the current craft's table, a held set is not loaded again, switching craft
// switches the table, and the end of the visit and the launch free it into "qorhs.tbl", which
// the next visit reads back.
TEST_F(HangarFilm, TheCoursesBestTimesLiveForTheVisit)
{
    const std::string file = dir.Join("user/qorhs.tbl");
    g_obstacleCourseModeActive = 1;
    g_loadedModels[14] = 0x7002;
    Hangar_SetupReadyScene();
    // The address is kept to show that the entry, which builds its menus again, does not load a
    // second set over the first and lose the times in it.
    YardHighScoreSet *held = g_yardHighScoreTable;
    ASSERT_NE(held, nullptr) << "no file yet: a new set";
    EXPECT_EQ(held->count, 0);
    EXPECT_EQ(g_yardCurrentCraftScoreTable, nullptr);
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    EXPECT_EQ(g_yardHighScoreTable, held) << "the entry's menus keep the held set";
    // The time goes to type 14 while the player still sits in a craft of type 4. The current table
    // must stay empty until the craft is switched.
    ASSERT_EQ(Yard_InsertCraftHighScore(held, 0, 14, "Ace", 100), 1);
    EXPECT_EQ(g_yardCurrentCraftScoreTable, nullptr) << "the craft is of type 4";
    ASSERT_GE(Hangar_SwitchPlayerCraft(14), 0);
    ASSERT_NE(g_yardCurrentCraftScoreTable, nullptr);
    EXPECT_EQ(g_yardCurrentCraftScoreTable->craftType, 14);
    g_loadedModels[4] = 0x7001;
    ASSERT_GE(Hangar_SwitchPlayerCraft(4), 0);
    EXPECT_EQ(g_yardCurrentCraftScoreTable, nullptr) << "type 4 has no times";
    g_loadedModels[14] = 0x7002;  // the switch to type 4 freed it
    ASSERT_GE(Hangar_SwitchPlayerCraft(14), 0);
    EXPECT_NE(g_yardCurrentCraftScoreTable, nullptr);
    // Up to here the times live only in memory; switching craft saves nothing.
    EXPECT_FALSE(std::filesystem::exists(file));
    // An exit request ends the visit at the next frame, which writes the file and then frees the
    // set.
    g_flightExitRequest = 1;
    EXPECT_EQ(Hangar_UpdateLaunch(8), 1);
    EXPECT_EQ(g_yardHighScoreTable, nullptr);
    EXPECT_EQ(g_yardCurrentCraftScoreTable, nullptr);
    EXPECT_TRUE(std::filesystem::exists(file)) << "the end of the visit saves";

    // The next visit in a craft of type 14 reads the time back; the launch frees the set.
    TearDown();
    SetUp();
    // The visit starts in a craft of type 14, so the first menu build must pick its table at once,
    // without a switch.
    player_craft(14, 0, 0, 0);
    g_loadedModels[14] = 0x7002;
    g_obstacleCourseModeActive = 1;
    Hangar_SetupReadyScene();
    ASSERT_NE(g_yardHighScoreTable, nullptr);
    ASSERT_NE(g_yardCurrentCraftScoreTable, nullptr);
    EXPECT_EQ(g_yardCurrentCraftScoreTable->times[0][0], 100);
    EXPECT_STREQ(g_yardCurrentCraftScoreTable->names[0][0], "Ace");
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    // The file was read when the scene was built. With it removed, the file found at the end can
    // only have been written by the launch.
    std::filesystem::remove(file);
    // With the request set the launch returns it and does not move the craft into the mission, but
    // it still has to save and free the times.
    g_flightExitRequest = 2;
    EXPECT_EQ(Hangar_LaunchPlayerCraft(), 2);
    EXPECT_EQ(g_yardHighScoreTable, nullptr);
    EXPECT_EQ(g_yardCurrentCraftScoreTable, nullptr);
    EXPECT_TRUE(std::filesystem::exists(file)) << "the launch saves";
    g_loadedModels[14] = 0;
}

// Choosing another craft in the menu sets the new craft's moving parts to their defaults.
TEST_F(Hangar, AChosenCraftStandsWithItsMovingPartsAtTheirDefaults)
{
    const uint16_t types[] = {4, 1};
    for (int i = 0; i < 2; i++) {
        g_modelTypeTable[types[i]].model_def = (uint16_t)(10 + i);
        g_modelDefs[10 + i].short_name = i ? "one" : "four";
    }
    // The row of type 1, the craft that will be chosen. The one mesh of type 20 is the moving part
    // that the switch has to set.
    ObjectTypeMeshCache *m = &g_objectTypeMeshCache[1];
    memset(m, 0, sizeof *m);
    m->mesh_count = 1;
    m->mesh_types[0] = 20;
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    // Row 3 is the craft row. The list begins with the type in use, 4, and goes on with 1, so
    // entry 1 of the second column chooses type 1. The menu must be built in between, because the
    // second column is filled for the row under the cursor.
    g_hangarMenuCursor[0] = 3;
    Hangar_BuildMenu(0);
    ASSERT_GE(g_hangarMenuItemCount[1], 2);
    g_hangarMenuCursor[1] = 1;
    Hangar_ApplyMenuChoice();
    EXPECT_EQ(craft()->objectType, 1);
    // The default depends on the craft: type 1 rests at 8, while type 4's part stands at 64 after
    // an entry.
    EXPECT_EQ(+record()->meshRotation[0], 8) << "type 1's moving part at rest";
    memset(m, 0, sizeof *m);
}

}  // namespace

namespace {

// The hangar block of a film: each scene object, the shuttle and the crane, 46 bytes each, then the
// five values; in the carrier hangar 204 bytes. Written, disturbed and read back, every record
// returns byte for byte.
TEST_F(HangarFilm, TheHangarBlockCarriesTheAnimatedObjectsByteForByte)
{
    enter();
    // The values are scattered over the fields, negative and fractional ones among them, so that a
    // field stored too narrow or in the wrong place would change.
    g_hangarSceneObjects[0].node = 3, g_hangarSceneObjects[0].state = 1, g_hangarSceneObjects[0].speed = 3.25f;
    g_hangarSceneObjects[1].headTurn = -1, g_hangarSceneObjects[1].waitUntil = 123456;
    g_hangarShuttleState.state = 7, g_hangarShuttleState.speed = 12.5f;
    g_hangarRoofCraneState.state = 1, g_hangarRoofCraneState.targetX = -4321;
    g_hangarEvacuateWarningPlayed = 1, g_hangarLaunchMirrorAttachOffsets = 1;
    // The copies are taken before writing and are what the film's bytes and the restored objects
    // are both compared with.
    HangarSceneObject objects[2], shuttle = g_hangarShuttleState, crane = g_hangarRoofCraneState;
    memcpy(objects, g_hangarSceneObjects, sizeof objects);
    start_recording();
    EXPECT_EQ(Hangar_FilmWriteSceneObjectState(), 1);
    const std::vector<uint8_t> block = recorded();
    // Four records of 46 bytes are 184, and five values of four bytes add 20. A change to the
    // fields of HangarSceneObject changes this size and with it the layout of the film.
    ASSERT_EQ(block.size(), 204u);
    EXPECT_EQ(memcmp(block.data(), objects, sizeof objects), 0) << "the records as they stand";
    stop_film();

    // Every record is disturbed in the same four fields, so that whatever matches afterwards was
    // read from the film.
    for (HangarSceneObject *s :
         {&g_hangarSceneObjects[0], &g_hangarSceneObjects[1], &g_hangarShuttleState, &g_hangarRoofCraneState})
        s->state = 0, s->speed = 99.0f, s->targetX = 1, s->node = 5;
    g_hangarEvacuateWarningPlayed = g_hangarLaunchMirrorAttachOffsets = 0;
    play_bytes(block);
    EXPECT_EQ(Hangar_FilmReadSceneObjectState(), 1);
    EXPECT_EQ(memcmp(g_hangarSceneObjects, objects, sizeof objects), 0);
    EXPECT_EQ(memcmp(&g_hangarShuttleState, &shuttle, sizeof shuttle), 0);
    EXPECT_EQ(memcmp(&g_hangarRoofCraneState, &crane, sizeof crane), 0);
    EXPECT_EQ(g_hangarEvacuateWarningPlayed, 1);
    EXPECT_EQ(g_hangarLaunchMirrorAttachOffsets, 1);
}

// A record that names a slot outside the hangar region, a state its object does not have, a route
// node outside the graph or a speed that is no number leaves that object parked where it stands.
TEST_F(HangarFilm, ARecordOutsideWhatTheObjectCanBeLeavesItParked)
{
    enter();
    struct Case {
        const char *what;
        int32_t object;  // 0-1 a robot, 2 the shuttle, 3 the crane
        // A plain function pointer; the lambdas below capture nothing and so convert to it. Each
        // one damages a single field.
        void (*spoil)(HangarSceneObject *);
    } cases[] = {
        {"slot in the mission region", 2, [](HangarSceneObject *s) { s->slot = 3; }},
        {"slot past the table", 3, [](HangarSceneObject *s) { s->slot = 1 << 20; }},
        {"shuttle state 11", 2, [](HangarSceneObject *s) { s->state = 11; }},
        {"crane state 2", 3, [](HangarSceneObject *s) { s->state = 2; }},
        {"robot state 3", 0, [](HangarSceneObject *s) { s->state = 3; }},
        {"robot node 10", 1, [](HangarSceneObject *s) { s->node = 10; }},
        {"robot previous node -2", 0, [](HangarSceneObject *s) { s->prevNode = -2; }},
        {"speed NaN", 1, [](HangarSceneObject *s) { s->speed = NAN; }},
    };
    for (const Case &c : cases) {
        HangarSceneObject *live[4] = {&g_hangarSceneObjects[0], &g_hangarSceneObjects[1], &g_hangarShuttleState,
                                      &g_hangarRoofCraneState};
        // All four objects get a valid, moving state, so the zeros checked later come from the
        // refusal and not from the start.
        for (HangarSceneObject *s : live) s->state = 1, s->speed = 3.0f, s->node = 2, s->prevNode = 0;
        const int32_t slot = live[c.object]->slot;
        start_recording();
        c.spoil(live[c.object]);
        Hangar_FilmWriteSceneObjectState();
        // Only the film is to hold the bad slot. The object in memory gets its own back, because a
        // refused record leaves the object in the slot it has.
        live[c.object]->slot = slot;
        const std::vector<uint8_t> block = recorded();
        stop_film();
        play_bytes(block);
        Hangar_FilmReadSceneObjectState();
        stop_film();
        const HangarSceneObject s = *live[c.object];
        EXPECT_EQ(+s.slot, slot) << c.what;
        EXPECT_EQ(+s.state, 0) << c.what;
        EXPECT_EQ(+s.speed, 0.0f) << c.what;
        const ObjectSlot *o = &table[slot];
        // A parked object has its own position as its target, so it has nowhere to go.
        EXPECT_EQ(+s.targetX, o->worldX) << c.what;
        for (int k = 0; k < 4; k++) {
            // One bad record must not cost the others theirs: they were written with state 1 and
            // are restored with it.
            if (k == c.object) continue;
            EXPECT_EQ(+live[k]->state, 1) << c.what << ": the others are taken";
        }
        // A parked object's traffic leaves the tables alone.
        Hangar_UpdateHangarRobotTraffic(2);
        Hangar_UpdateShuttleTrafficCycle(2);
        Hangar_UpdateRoofCraneMotion(2);
    }
}

}  // namespace
