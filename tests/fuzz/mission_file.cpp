// Any bytes as a mission file: the load, the localization the load runs (with a dictionary
// for odd sizes, under a plain or a battle-form name) and the release must stay inside the
// records and leave no text handle behind. The same bytes then start the mission with a pilot
// region count, player count and roster taken from the last bytes, and every trigger of the
// loaded mission and a few made of the bytes are evaluated against the started world; the flight
// starts and runs some seconds of arrival and logic passes, with craft booked gone and player
// waves completed on the way; then every group makes craft and the slot services run on them.
// A battle-station mission (kind 5) also runs the station's set-up and some tunnel frames, the
// player placed in segments named by the bytes; the seed station_chambers.vyx walks on through
// set 1's accelerator (its launches, pulls, container exits and the clearing callback),
// station_laser.vyx on into set 2 to the laser chamber through its charge and beam, and
// station_reactor.vyx through set 3's focus chamber into set 4 to the core room.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "ai/pai.h"
#include "flight/flight.h"
#include "formats/game_text_writer.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/linez.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/runtime/memory.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

static void load_dictionary(void)
{
    static const std::string text = formats::DictText({
        {"R_T1M1_4", "a message text longer than the eighty bytes of a message field, cut to fit it exactly"},
        {"R020304", "battle"},
        {"T1M1_G1", "team"},
        {"M_T1M1_1", "goal"},
        {"T1M1_O1_1", ""},
        {"T1M1_O1_2", "a replaced goal text"},
        {"T1M1_C1_1", "global"},
        {"T1M1_A1_1", "order"},
        {"T1M1_F1_1", "a group name longer than twenty bytes"},
        {"T1M1_S1", "table"},
    });
    Linez_LoadDictFromMemory(text.data(), text.size());
}

// Every third craft type a backdrop, and backdrop kinds of planets and of the station.
static void set_up_type_tables(void)
{
    for (int32_t c = 0; c < CRAFT_TYPE_COUNT; c++) g_objectTypeTables[c] = (uint16_t)(c % 3 == 0 ? 263 : c);
    for (int32_t i = 1; i < BACKDROP_TYPE_COUNT; i++)
        g_backdropTypeTable[i] = {(uint16_t)(i % 5 == 0 ? 487 : 300 + i % 7), (uint8_t)(i & 7)};
    for (int32_t t = 300; t < 307; t++) g_modelTypeTable[t].type_flags = 0x20;
    g_modelTypeTable[487].type_flags = 0x20;
}

static uint8_t tail(const uint8_t *data, size_t size, size_t back) { return size > back ? data[size - 1 - back] : 0; }

static void evaluate(const TriggerCondition *t)
{
    for (int32_t team : {0, 9, 10, 200}) Mission_EvaluateCondition(t, 1, team);
    Mission_EvaluateCondition(t, 0, 10);
}

static void evaluate_all_triggers(const uint8_t *data, size_t size)
{
    const int32_t groups = g_missionHeader.flightGroupCount < 0     ? 0
                           : g_missionHeader.flightGroupCount > 192 ? 192
                                                                    : g_missionHeader.flightGroupCount;
    for (int32_t i = 0; i < groups; i++) {
        FlightGroup *g = &g_missionFlightGroups[i];
        g_missionFgStats[i].inPlay = 1;
        g_missionFgStats[i].outcomeCount[0] = (uint16_t)(i + 1);
        evaluate(&g->arrivalTriggers12[0]);
        evaluate(&g->arrivalTriggers34[1]);
        Mission_EvaluateTriggerPair(g->arrivalTriggers12, 0);
        Mission_EvaluateTriggerPair(&g->waveStopTrigger1, 1);
        Mission_ResolveFormationSlotWorldLoc(i, i % 7, (uint16_t)(i * 7));
        Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)(0x7FF0 + i * 3), i, i % 6, i % 5);
    }
    for (const MissionMessage &m : g_missionMessages) Mission_EvaluateTriggerPair(&m.trigger1, 0);
    for (const GlobalGoal &goal : g_missionGlobalGoals) Mission_EvaluateTriggerPair(&goal.trigger1, 0);
    // Live objects in a few slots so that the craft and proximity conditions walk them.
    for (int32_t s = 0; s < g_objectTableSlotCount && s < 64; s += 3) {
        g_objectTable[s].objectType = (uint16_t)(1 + s);
        g_objectTable[s].flightGroup = tail(data, size, (size_t)s % 16);
        g_objectTable[s].region = (uint8_t)(s % 6);
        g_objectTable[s].genus = (uint8_t)(s % 22);
        g_objectTable[s].ownerPlayer = s % 9 - 1;
    }
    for (size_t at = 0; at + sizeof(TriggerCondition) <= size && at < 6 * 64; at += sizeof(TriggerCondition)) {
        TriggerCondition t;
        memcpy(&t, data + at, sizeof t);
        evaluate(&t);
        Mission_ObjectMatchesTriggerVariableEx((int32_t)(at % 70), t.variableType, t.variable, t.parameter);
    }
}

// Model definitions whose hardpoint ranges, capacities and extents come from the bytes, on
// every craft type.
static void set_up_model_defs(const uint8_t *data, size_t size)
{
    for (int32_t d = 1; d <= 8; d++) {
        ModelDef *def = &g_modelDefs[d];
        memset(def, 0, sizeof *def);
        for (int32_t g = 0; g < 3; g++) {
            def->group_weapon_type[g] = (uint16_t)(280 + tail(data, size, 38 + d + g));
            def->group_kind[g] = tail(data, size, 41 + d + g) & 7;
            def->group_first[g] = tail(data, size, 44 + d + g);
            def->group_last[g] = tail(data, size, 47 + d + g);
            def->group_count[g] = tail(data, size, 50 + d + g);
            def->scaledSize[g] = (uint16_t)(tail(data, size, 53 + d + g) * 97);
        }
        for (int32_t L = 0; L < 2; L++) {
            def->launcher_first[L] = tail(data, size, 56 + d + L);
            def->launcher_last[L] = tail(data, size, 58 + d + L);
            def->launcher_capacity[L] = tail(data, size, 60 + d + L);
        }
        def->fixed_first_launcher = tail(data, size, 62 + d) & 1;
        def->link_kind = tail(data, size, 63 + d);
        def->scaleShift = tail(data, size, 64 + d);
        def->gunner_count = tail(data, size, 65 + d);
        def->shield_strength = tail(data, size, 66 + d) * 1000;
        def->speed = (uint16_t)(tail(data, size, 67 + d) * 9);
    }
    for (int32_t t = 1; t < MODEL_TYPE_COUNT; t++) {
        if (g_modelTypeTable[t].type_flags & 0x20) continue;
        g_modelTypeTable[t].model_def = (uint16_t)(t % 10 == 9 ? 0xFFFF : t % 9);
        g_modelTypeTable[t].type_flags = t % 7 == 0 ? 0x800 : 0;
        g_modelTypeTable[t].type_class = (uint8_t)(t % 22);
        g_modelTypeTable[t].value = t * 37;
    }
}

// Runs the slot services on a made craft and on a slot named by the bytes.
static void use_slot_services(uint16_t craft, uint8_t k)
{
    ObjectSlot *o = &g_objectTable[craft];
    FlightObject_SpawnEscapePodOrPilot(craft);
    Object_SpawnDetachedComponent(craft, k);
    Object_SpawnEffectFragment(craft);
    Object_SpawnLocalEffectFragment(craft);
    Object_SpawnExplosionSpriteCloud(o);
    MobileObject_SetRandomSpinAxis(craft);
    Object_DirectionAndDistanceToMeshCenter(craft, k * 3, k);
    Object_IsHostileToTeam(k, k % 12);
    Object_IsFriendlyToTeam(craft, k % 12);
    Object_HasActiveDecoyBeam(craft);
    Object_AddTrigMoveDeltaAndClampWorldPosition(o);
    Object_CopyStatePreservingStorage(k * 5, craft);
    Object_ClearSlotState(k * 5 + 1);
    Object_FindFreeMissionSlot();
}

// Every group of the started mission makes craft: formation, ordinal, genus, leader and flags
// from the bytes, warhead code, unit tag and statuses from the group itself.
static void create_craft(const uint8_t *data, size_t size)
{
    set_up_model_defs(data, size);
    Mission_SetActiveRegionObjectRanges(0);
    for (int32_t i = 0; i < PAI_BUILTIN_PLANS; i++) g_builtinPlanIdByNameIndex[i] = (uint8_t)(i * 3);
    const int32_t groups = g_missionHeader.flightGroupCount < 0     ? 0
                           : g_missionHeader.flightGroupCount > 192 ? 192
                                                                    : g_missionHeader.flightGroupCount;
    g_initialSpawnBindPlayerCraftSlots = 1;
    for (int32_t i = 0; i < groups + 1; i++) {
        const FlightGroup *g = &g_missionFlightGroups[i < 192 ? i : 0];
        const uint8_t k = tail(data, size, 70 + (size_t)i % 48);
        g_currentFlightGroupIdx = i;
        g_spawnGenusId = (uint8_t)(k % 24);
        g_spawnIff = g->iff, g_spawnTeamId = g->team;
        g_spawnStatus1 = g->status, g_spawnStatus2 = g->status2;
        g_spawnGroupAI = g->aiSkill;
        g_spawnFormation = (uint8_t)(g->formation ^ (k & 0x40));
        g_spawnFormationSpacing = g->formationSpacing;
        g_spawnLeaderObjIdx = k & 1 ? -1 : k * 9;
        g_spawnWorldX = k * 0x10101, g_spawnWorldY = -k * 0x20202, g_spawnWorldZ = 0x7FFFFF00;
        g_spawnYaw = (uint16_t)(k * 0x123), g_spawnPitch = (int16_t)(k * 0x321);
        g_spawnRegionIdx = k;
        g_spawnUseExactPosition = (k >> 1) & 1;
        g_spawnFromMothershipFlag = (k >> 2) & 1, g_spawnOutOfHyperspaceFlag = (k >> 3) & 1;
        g_spawnLinkedObjectFlag = (k >> 4) & 1;
        g_spawnObjectKind = k;
        g_inHangarReady = k >> 7;
        for (uint16_t n = 0; n < 3; n++) {
            g_spawnCraftOrdinal = (uint16_t)(k * 3 + n);
            const uint16_t slot = Mission_InitFlightGroupObjectSlot(n == 2 ? k : 0xFFFF, 0xFFFF);
            if (slot == OBJECT_SLOT_NONE) continue;
            Mission_InitFlightGroupObjectSlot((uint16_t)(k * 0x101), slot);
            use_slot_services(slot, k);
        }
        Mission_InitFlightGroupObjectSlot(0xFFFF, (uint16_t)(k * 11));
    }
    g_initialSpawnBindPlayerCraftSlots = 0;
    g_inHangarReady = 0;
}

// The flight start and a dozen game seconds of arrivals and logic on the clock; every few seconds
// a live craft is booked gone and a player group's wave completes.
static void fly_seconds(const uint8_t *data, size_t size)
{
    Mission_InitFlightRuntimeState();
    const int32_t groups = g_missionHeader.flightGroupCount < 0     ? 0
                           : g_missionHeader.flightGroupCount > 192 ? 192
                                                                    : g_missionHeader.flightGroupCount;
    for (int32_t second = 0; second < 12; second++) {
        const uint8_t k = tail(data, size, 80 + (size_t)second);
        g_missionElapsedClock.seconds = (uint8_t)(second + (k & 1));
        g_flightMissionEndPending = (k >> 1) & 1;
        for (int32_t timer : {1, 3, 4, 5}) g_flightGlobalCountdownTimers[timer] = (k >> 2) & 1 ? 0 : 17;
        Mission_UpdateFlightGroupArrivals();
        Mission_UpdateLogic();
        for (int32_t s = 0; s < g_objectTableSlotCount && (second % 3) == 2; s++) {
            const ObjectSlot *o = &g_objectTable[s];
            if (!o->objectType || !o->mobileObject || !o->mobileObject->craft) continue;
            Mission_RecordCraftOutcome(s, o->flightGroup, k % 24);
            break;
        }
        if (groups) Mission_ProcessFlightGroupWaveCompletion(k % groups);
        Mission_ApplyFlightGroupGoalScore(k % 64, second, (int32_t)(k % 10) - 1, k, k & 1, k % 11);
    }
    g_flightMissionEndPending = 0;
    memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
}

static void fly_station(const uint8_t *data, size_t size)
{
    if (g_missionHeader.missionKind != 5) return;
    // Without a bound craft the player flies the first craft there is, so the walk below moves.
    PlayerRecord *player = &g_players[g_localPlayer];
    if (player->craftSlot < 0 || player->craftSlot >= g_objectTableSlotCount ||
        !g_objectTable[player->craftSlot].mobileObject)
        for (int32_t s = 0; s < g_objectTableSlotCount; s++)
            if (g_objectTable[s].objectType && g_objectTable[s].mobileObject && g_objectTable[s].mobileObject->craft) {
                player->craftSlot = s;
                break;
            }
    Tarnhold_Init();
    MobileObject *m = nullptr;
    const int32_t craft = player->craftSlot;
    if (craft >= 0 && craft < g_objectTableSlotCount) m = g_objectTable[craft].mobileObject;
    for (int32_t frame = 0; frame < 64; frame++) {
        const uint8_t k = tail(data, size, 90 + (size_t)frame);
        g_elapsedTicks = (uint16_t)(k & 0x3F);
        if (m) {
            const int32_t w = g_tarnholdActiveSegmentCount ? k % g_tarnholdActiveSegmentCount : 0;
            m->containingObject = k & 0x80 ? (int32_t)k * 5 : g_tarnholdActiveSegmentObjIdx[w];
        }
        TarnholdTunnel_Update();
        // FUZZ_STATION_TRACE=1 prints where each frame leaves the tunnel (how the seeds were made).
        if (getenv("FUZZ_STATION_TRACE"))
            printf("station frame %d set %d segment %d window %d-%d laser %d %d\n", frame, g_tarnholdSegmentSetIdx,
                   g_tarnholdCurrentSegmentIdx, g_tarnholdActiveSegmentIdx[0],
                   g_tarnholdActiveSegmentCount ? g_tarnholdActiveSegmentIdx[g_tarnholdActiveSegmentCount - 1] : -1,
                   g_tarnholdLaserCooldownTimer, g_tarnholdLaserFireTimer);
    }
    g_elapsedTicks = 0;
    Tarnhold_Shutdown();
}

static void start_mission(const char *name, const uint8_t *data, size_t size)
{
    memset(&g_pilotData, 0, sizeof g_pilotData);
    Pilot_SetInt(&g_pilotData, 151803, (int32_t)(tail(data, size, 0) % 8) - 1);
    Pilot_SetInt(&g_pilotData, 151795, tail(data, size, 1) & 1);
    for (int32_t e = 0; e < 8; e++) {
        const int32_t at = 69470 + 100 * e;
        Pilot_SetInt(&g_pilotData, at, (int32_t)tail(data, size, 2 + e) - 8);
        Pilot_SetInt(&g_pilotData, at + 4, tail(data, size, 10 + e) & 1);
        Pilot_SetInt(&g_pilotData, at + 8, tail(data, size, 18 + e));
        Pilot_SetInt(&g_pilotData, at + 44, tail(data, size, 26 + e));
    }
    const uint8_t mode = tail(data, size, 34);
    g_flightPlayerCount = 1 + (mode & 7);
    g_activeFlightPlayerCount = mode >> 5;
    g_flightConfNoPilot = (mode >> 3) & 1;
    g_obstacleCourseModeActive = (mode >> 4) & 1;
    g_flightDifficulty = (uint8_t)(tail(data, size, 35) % 4);
    g_missionRandomVariationEnabled = tail(data, size, 36) & 1;
    g_playerFlightGroupWaveMode = (uint8_t)(tail(data, size, 36) >> 1) % 3;
    g_missionTimeLimitActive = tail(data, size, 37);
    char path[64];
    snprintf(path, sizeof path, "%s%s", name, size & 4 ? " \r\n" : "");
    if (Mission_Init(path)) {
        fly_seconds(data, size);
        fly_station(data, size);
        evaluate_all_triggers(data, size), create_craft(data, size);
    }
    Mission_FreeObjectStorageHandles();
    Mission_FreeOverrideStringHandles();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string &folder = FuzzGameFolder();
    const char *name = (size >> 1) & 1 ? "1B2M3.VYX" : "T1M1.VYX";
    FuzzWriteFile(folder + "/" + name, data, size);
    if (size & 1)
        load_dictionary();
    else
        Linez_FreeDict();
    Mission_FreeOverrideStringHandles();
    const int32_t live = g_memHandleStats.live;
    if (Mission_LoadFile(name)) Mission_ApplyStringLocalization(name);
    Mission_FreeOverrideStringHandles();
    if (g_memHandleStats.live != live) abort();
    set_up_type_tables();
    start_mission(name, data, size);
    if (g_memHandleStats.live != live) abort();
    Linez_FreeDict();
    return 0;
}
