// Craft AI plans: what the flight task asks of them when a flight starts.
#pragma once

#include <stdint.h>

// Plans loaded for this flight (0 before the first load).
extern int32_t g_paiPlanCount;
extern int32_t g_paiBuiltinPlansCached;

// Loads the plans of the named plan file; without plan data the flight flies with none.
void pai_loadplans(const char *plan_file_name);
// Looks up the index of every built-in plan name among the loaded plans.
void pai_cacheBuiltinPlanIds(void);

// The AI's current context; until the craft AI runs, it holds only its current flight group.
struct PaiContext {
    uint16_t currentFlightGroup;
};
extern PaiContext g_paiContext;
extern int32_t g_targetRangeScore;
// Largest absolute difference of the two objects' positions plus half of each other one, into
// g_targetRangeScore.
void pai_ObjectRefUpdateApproxRangeScore(int32_t slot_a, int32_t slot_b);
// Runs no craft AI until the AI is built; sees g_elapsedTicks and g_simStepScale as set.
void pai_UpdateAllCraftAI(void);

struct CraftRecord;
struct AiController;
// The AI controller that steers the craft: its own, or that of the object controlling it.
AiController *pai_GetEffectiveAIController(CraftRecord *craft);

// The player's autopilots; each is non-zero once it has finished.
int32_t paiman_UpdatePlayerDeliveryAutopilot(int32_t player);
int32_t paiman_UpdatePlayerTargetTrackingAutopilot(int32_t player);
int32_t paiman_UpdateBoardOrPickupAutopilot(int32_t player);
