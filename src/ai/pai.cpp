#include "ai/pai.h"

#include "flight/flight_trace.h"
#include "mission/object.h"

int32_t g_paiPlanCount;
int32_t g_paiBuiltinPlansCached;

// The plan compiler comes with the AI itself; until then every flight starts with no plans.
void pai_loadplans(const char *) { g_paiPlanCount = 0; }

void pai_cacheBuiltinPlanIds(void) { g_paiBuiltinPlansCached = 1; }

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
