// The AI update cycle: once per AI step every craft of the active region whose think countdown
// has run out runs its plan's transitions in order; the first order that fires with a next plan
// other than "nullpln" switches the craft to that plan. While a craft thinks, its own seed is in
// the game generator, so its decisions depend on nothing else and disturb nothing else.
#pragma once

#include <stdint.h>

#include "ai/pai_plan.h"

struct ObjectSlot;
struct MobileObject;
struct CraftRecord;
struct AiController;

// The craft being processed; valid from pai_setupcraftcontext until its next call.
struct AiContext {
    uint32_t craftSlot;
    ObjectSlot *craftObject;
    MobileObject *craftMobile;
    CraftRecord *craftRecord;
    AiController *controller;  // the effective one
    int32_t leaderSlot;        // -1 when the craft leads
    CraftRecord *leaderCraft;  // the craft's own when it leads
    uint16_t flightGroup;
    uint8_t orderSlot;
    uint8_t region;
    int32_t craftX, craftY, craftZ;
    uint16_t skillClass;  // 0 below 0x8000, 1 to 0xBFFF, 2 from 0xC000
    uint16_t planManeuver;
    const uint8_t *orderCursor;  // the next-plan byte of the transition being tried
    uint8_t searchForDisable;
    uint8_t variablePlanId;  // what a switch to "variablepln" starts; "nullpln" after set-up
    uint8_t targetSearchFlags;
    int32_t targetSearchRange;
    int32_t gunOriginX, gunOriginY, gunOriginZ;
    uint8_t modelTypeFlag;  // bit 11 of the craft's model-type flags
};
static_assert(sizeof(AiContext) == 112, "AI context: 96 bytes with 4-byte pointers, 112 with 8-byte ones");
extern AiContext g_paiContext;

enum { AI_LEVELS = 6 };
extern const int32_t g_aiThinkIntervalByGroupAI[AI_LEVELS];
extern const uint16_t g_aiSkillValueQ16ByLevel[AI_LEVELS];

extern int32_t g_targetRangeScore;
// Counts the writes of g_targetRangeScore, so a search that tests slots out of slot order can tell
// which test wrote it last.
extern uint32_t g_targetRangeScoreWrites;

// One AI step of the active region; nothing at all while the obstacle course runs.
void pai_UpdateAllCraftAI(void);
// Fills the context for the craft in the slot and makes its record g_curCraft (null when the
// slot has none); returns its model-type flag.
int32_t pai_setupcraftcontext(int32_t slot);
// Runs the current plan of the context's craft; needs g_curCraft and the context set.
void pai_ProcessPlan(void);
// Starts the plan the controller names in planId (target, manoeuvre, countdown); returns 0xFFFF.
// Needs g_curCraft and the context of the same craft.
uint16_t pai_ApplyPendingPlanTargetAndManeuver(int32_t slot);
// The controller that steers the craft: that of a controlling object while its link holds
// (a stale link is cleared), else its own; null for a null record.
AiController *pai_GetEffectiveAIController(CraftRecord *craft);
uint16_t pai_GetEffectiveSkillValue(CraftRecord *craft);
// Targetable and within the order range of the context's craft (a third more when extended).
int32_t pai_IsObjectTargetableNearCurrentPoint(int32_t ignored, int32_t slot, int32_t extended);
// The approximate distance from the context craft's position to the object is below the range.
int32_t pai_IsObjectWithinCurrentPointRange(int32_t slot, int32_t range);
// The same against the order range of the context's skill class.
int32_t pai_IsObjectWithinCurrentOrderRange(int32_t slot);
// The order range by skill class (655,360, 737,280, 819,200), a third more when extended.
int32_t pai_OrderRange(int32_t skill_class, int32_t extended);
// Approximate distance between two objects or mission points (flight group 0, region 0,
// order slot 0) into g_targetRangeScore.
void pai_ObjectRefUpdateApproxRangeScore(int32_t a, int32_t b);
// Heading, pitch and distance from one object or mission point (flight group 0, region 0, order
// slot 0) to another into trig2_xyangle, targetPitch and trig2_polardistance; 0, with the
// results untouched, when either cannot be resolved.
int32_t pai_ObjectRefDirectionToObjectRef(int32_t from, int32_t to);
// The same from the context's craft to its aim point; 0 without a context.
int32_t pai_CalcAnglesToAimPoint(void);
// The formation and its spacing for every craft of the flight group in the active region's craft slots.
void pai_SetFlightGroupFormation(int32_t flight_group, uint8_t formation, uint8_t spacing);
// Resolves the controller's target with the context's group, region and order slot into the aim point.
void pai_UpdateAimPointFromOrderTarget(void);

// The player's autopilots; each is non-zero once it has finished.
int32_t paiman_UpdatePlayerDeliveryAutopilot(int32_t player);
int32_t paiman_UpdatePlayerTargetTrackingAutopilot(int32_t player);
int32_t paiman_UpdateBoardOrPickupAutopilot(int32_t player);

// Built-in name indices that craft creation names (the plan file must use the same names), and
// the order tables creation reads.
enum {
    PAI_ORDER_CODES = 96,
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
// Built-in name index of the leader's and the followers' plan for each order code.
extern const uint8_t g_orderLeaderBuiltinPlanNameIndex[PAI_ORDER_CODES];
extern const uint8_t g_orderFollowerBuiltinPlanNameIndex[PAI_ORDER_CODES];
extern const uint16_t g_orderThrottleToCraftThrottleSpeed[PAI_ORDER_THROTTLES];  // Q16

// The plan ids of an order code's leader and follower plans (codes past the tables: "nullpln").
uint8_t pai_OrderLeaderPlanId(int32_t code);
uint8_t pai_OrderFollowerPlanId(int32_t code);
// The order of the context's flight group in the region and slot; null outside the tables.
struct FlightGroupOrder;
const FlightGroupOrder *pai_ContextOrder(int32_t slot, int32_t region);
// With the context's order slot, region and flight group set: non-zero when that order's targets
// include the object (clauses 3 and 4, or clauses 1 and 2).
int32_t pai_CurrentOrderTargetsMatchObject(int32_t slot);
int32_t pai_FlightGroupMatchesTargetPair(int32_t group, uint8_t type_a, uint8_t value_a, uint8_t or_flag,
                                         uint8_t type_b, uint8_t value_b);
// Membership in the eight boarding plans, and in the seven a static object can be boarded by.
int32_t pai_IsBoardingPlanId(int32_t plan_id);
int32_t pai_IsStaticBoardingPlanId(int32_t plan_id);
// Non-zero when the work the plan does for the order slot of the region is complete.
int32_t pai_IsPlanCompleteForOrderSlot(int32_t plan_id, int32_t slot, int32_t region);
int32_t pai_IsBoardingPlanCompleteForOrderSlot(int32_t plan_id, int32_t slot, int32_t region);
// The leading craft of the flight group in the active region's craft slots (or in every region's);
// -1 when none.
int32_t pai_FindMothershipObject(int32_t flight_group);
int32_t pai_FindMothershipObjectAnyRegion(int32_t flight_group);
// Some order among slots 0-2 of the craft's group (any active region) whose leader plan is the
// built-in plan matches the object; 0 for craft 0xFFFF. Leaves the context on the last tried.
int32_t pai_OrderSlotMatchingObjectHasOrderClass(int32_t craft_slot, int32_t builtin_index, int32_t slot);
// The nearest object the context's craft may board, 0xFFFF when none.
uint16_t pai_FindNearestBoardingTarget(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                       uint8_t value_b);
uint16_t pai_FindBoardingTargetFromOrder(int32_t slot, int32_t region);
int32_t pai_OrderSlotCanBoardTarget(int32_t slot, int32_t region);
// Whether the plan id's row carries the name.
int32_t pai_PlanIs(uint8_t plan_id, const char *name);
// The report-in message of each plan id. Until the report table is built: all 0.
extern uint8_t g_planReportMessageIdByPlanId[PAI_MAX_PLANS];
