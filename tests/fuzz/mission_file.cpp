// Any bytes as a mission file: the load, the localization the load runs (with a dictionary
// for odd sizes, under a plain or a battle-form name) and the release must stay inside the
// records and leave no text handle behind. The same bytes then start the mission with a pilot
// region count, player count and roster taken from the last bytes, and every trigger of the
// loaded mission and a few made of the bytes are evaluated against the started world.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "flight/flight.h"
#include "formats/game_text_writer.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/linez.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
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
    if (Mission_Init(path)) evaluate_all_triggers(data, size);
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
