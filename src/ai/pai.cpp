#include "ai/pai.h"

#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "mission/object.h"

int32_t g_paiPlanCount;
int32_t g_paiBuiltinPlansCached;

// The plan compiler comes with the AI itself; until then every flight starts with no plans.
void pai_loadplans(const char *) { g_paiPlanCount = 0; }

void pai_cacheBuiltinPlanIds(void) { g_paiBuiltinPlansCached = 1; }

PaiContext g_paiContext;
int32_t g_targetRangeScore;

static uint32_t absolute(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }

void pai_ObjectRefUpdateApproxRangeScore(int32_t slot_a, int32_t slot_b)
{
    if (!g_objectTable || slot_a < 0 || slot_b < 0 || slot_a >= g_objectTableSlotCount ||
        slot_b >= g_objectTableSlotCount)
        return;
    const ObjectSlot *a = &g_objectTable[slot_a], *b = &g_objectTable[slot_b];
    uint32_t d[3] = {absolute(a->worldX - b->worldX), absolute(a->worldY - b->worldY), absolute(a->worldZ - b->worldZ)};
    uint32_t big = d[0] > d[1] ? (d[0] > d[2] ? 0 : 2) : (d[1] > d[2] ? 1 : 2);
    uint32_t sum = d[big];
    for (int i = 0; i < 3; i++)
        if (i != (int)big) sum += d[i] >> 1;
    g_targetRangeScore = (int32_t)sum;
}
// Thinks for no craft until the AI is built; notes the call for tests.
void pai_UpdateAllCraftAI(void) { FlightTrace_Note("pai_UpdateAllCraftAI"); }

// Until controlling objects carry AI records, every craft steers by its own controller.
AiController *pai_GetEffectiveAIController(CraftRecord *craft) { return craft ? &craft->ai : nullptr; }

// The autopilots fly nothing until the manoeuvres are built: each finishes at once and notes
// its call for tests.
static int32_t finished_at_once(const char *name)
{
    FlightTrace_Note(name);
    return 1;
}
int32_t paiman_UpdatePlayerDeliveryAutopilot(int32_t)
{
    return finished_at_once("paiman_UpdatePlayerDeliveryAutopilot");
}
int32_t paiman_UpdatePlayerTargetTrackingAutopilot(int32_t)
{
    return finished_at_once("paiman_UpdatePlayerTargetTrackingAutopilot");
}
int32_t paiman_UpdateBoardOrPickupAutopilot(int32_t) { return finished_at_once("paiman_UpdateBoardOrPickupAutopilot"); }

uint8_t g_builtinPlanIdByNameIndex[PAI_BUILTIN_PLAN_NAMES];

const uint8_t g_orderLeaderBuiltinPlanNameIndex[PAI_ORDER_CODES] = {
    1,  47, 3,  5,  39, 42, 43, 69, 8,  9,  20, 19, 28, 29,  30, 31, 32, 33,  37, 66,  66,  56,
    58, 59, 60, 60, 62, 63, 1,  53, 1,  34, 68, 1,  1,  1,   67, 70, 75, 77,  79, 1,   69,  82,
    42, 85, 80, 76, 1,  83, 73, 1,  74, 87, 1,  1,  1,  110, 1,  81, 1,  112, 1,  116, 108,
};
const uint8_t g_orderFollowerBuiltinPlanNameIndex[PAI_ORDER_CODES] = {
    2,  48, 4,  6,  41, 42, 43, 14, 14, 14, 24, 14, 28, 29,  30, 31, 32, 33,  4,  66,  66,  57,
    58, 59, 57, 57, 57, 57, 2,  54, 2,  34, 68, 1,  1,  1,   67, 70, 75, 77,  79, 1,   14,  82,
    42, 85, 80, 76, 1,  83, 73, 1,  74, 87, 1,  1,  1,  110, 1,  81, 1,  112, 1,  116, 108,
};
const uint16_t g_aiThinkIntervalByGroupAI[PAI_GROUP_AI_LEVELS] = {708, 472, 236, 118, 59, 29};
const uint16_t g_aiSkillValueQ16ByLevel[PAI_GROUP_AI_LEVELS] = {0, 16384, 32768, 49152, 65535, 65535};
const uint16_t g_orderThrottleToCraftThrottleSpeed[PAI_ORDER_THROTTLES] = {0,     6553,  13108, 19662, 26216, 32768,
                                                                           39322, 45876, 52430, 58984, 65535};

void pai_setupcraftcontext(int32_t slot) { g_curCraft = Object_LiveCraft(slot); }

void pai_ApplyPendingPlanTargetAndManeuver(int32_t) { FlightTrace_Note("pai_ApplyPendingPlanTargetAndManeuver"); }
