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
// Whether the AI may aim at the object. Until the AI's target rules are built: any live object
// other than an ejected pilot (types 203-205).
int32_t pai_IsObjectTargetable(int32_t slot);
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
    PAI_ORDER_CODES = 65,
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

// With the context's order index, region and flight group set: non-zero when that order's targets
// include the object. Until order targets are matched: never.
int32_t pai_CurrentOrderTargetsMatchObject(int32_t slot);
// Non-zero for the boarding plans. Until the plan kinds are tabled: the rows named "board…".
int32_t pai_IsBoardingPlanId(int32_t plan_id);
// The report-in message of each plan id. Until the report table is built: all 0.
extern uint8_t g_planReportMessageIdByPlanId[PAI_MAX_PLANS];
