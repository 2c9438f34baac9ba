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

// Built-in plan names by index (the plan file must use the same names); the indices that craft
// creation names.
enum {
    PAI_BUILTIN_PLAN_NAMES = 119,
    PAI_ORDER_CODES = 65,
    PAI_GROUP_AI_LEVELS = 6,
    PAI_ORDER_THROTTLES = 11,
    PAI_PLAN_NULL = 0,
    PAI_PLAN_STATIONARY_LDR = 1,
    PAI_PLAN_STATIONARY_FLW = 2,
    PAI_PLAN_ESCORT_LDR1 = 20,
    PAI_PLAN_DISABLED = 42,
    PAI_PLAN_FLY_HOME = 45,
    PAI_PLAN_EXIT_HANGAR = 50,
    PAI_PLAN_OUT_OF_HYPERSPACE = 52,
    PAI_PLAN_PARK1 = 110,
    PAI_PLAN_PARK2 = 111,
};
// Plan id (row of the plan table) of each built-in name for this flight; 0 until plans load.
extern uint8_t g_builtinPlanIdByNameIndex[PAI_BUILTIN_PLAN_NAMES];
// Built-in name index of the leader's and the followers' plan for each order code.
extern const uint8_t g_orderLeaderBuiltinPlanNameIndex[PAI_ORDER_CODES];
extern const uint8_t g_orderFollowerBuiltinPlanNameIndex[PAI_ORDER_CODES];
extern const uint16_t g_aiThinkIntervalByGroupAI[PAI_GROUP_AI_LEVELS];  // ticks
extern const uint16_t g_aiSkillValueQ16ByLevel[PAI_GROUP_AI_LEVELS];
extern const uint16_t g_orderThrottleToCraftThrottleSpeed[PAI_ORDER_THROTTLES];  // Q16

// Makes the craft the AI's current one; until the AI context is built, only g_curCraft.
void pai_setupcraftcontext(int32_t slot);
// Starts the craft's current plan at once; resolves no target and starts no manoeuvre until the
// plans are built, and notes its call for tests.
void pai_ApplyPendingPlanTargetAndManeuver(int32_t slot);
