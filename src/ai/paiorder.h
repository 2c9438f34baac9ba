// The order table: the tests a plan's transitions name, indexed by order code. A handler works
// on the craft of the AI context and returns non-zero when the order fires.
#pragma once

#include <stdint.h>

#include "ai/pai_plan.h"

typedef int32_t (*AiOrderHandler)(void);

// Tests may put their own handlers in.
extern AiOrderHandler g_orderTable[PAI_ORDER_NAMES];

// Never fires; code 0 ends a plan.
int32_t paiorder_nullhandler(void);
// Runs one step of the current manoeuvre; fires when the manoeuvre has finished.
int32_t paiorder_updatecourseorder(void);
// Makes the slot (0-3) of the context craft's region its current order: the order and variable
// plans, the first waypoint, no player target; the slot states and counts stay.
void paiorder_selectorderslot(int32_t slot);

// The orders of the craft in the AI context (no arguments; non-zero when the order fires).
int32_t paiorder_underattackorder(void);
int32_t paiorder_stillattackorder(void);
int32_t paiorder_flyhomeorder(void);
int32_t paiorder_waitrunorder(void);
int32_t paiorder_breakofforder(void);
int32_t paiorder_leaderdeadorder(void);
int32_t paiorder_abortmissionorder(void);
int32_t paiorder_ontailorder(void);
int32_t paiorder_alwaysorder(void);
int32_t paiorder_leadergohomeorder(void);
int32_t paiorder_hyperspaceorder(void);
int32_t paiorder_enterhangarorder(void);
int32_t paiorder_mothershiporder(void);
int32_t paiorder_lookforcrafttoboardorder(void);
int32_t paiorder_abortboardorder(void);
int32_t paiorder_returnboardorder(void);
int32_t paiorder_awaitboardorder(void);
int32_t paiorder_makedisabledorder(void);
int32_t paiorder_rocketsonboardorder(void);
int32_t paiorder_avoidhitorder(void);
int32_t paiorder_waitforallreturnorder(void);
int32_t paiorder_waitforallcreateorder(void);
int32_t paiorder_evasiveorder(void);
int32_t paiorder_targetfromplayerorder(void);
int32_t paiorder_avoidstarshiporder(void);
int32_t paiorder_checkhyperorder(void);
int32_t paiorder_stopgohomeorder(void);
int32_t paiorder_completegohomeorder(void);
int32_t paiorder_completegootherorder(void);
int32_t paiorder_completefolloworder(void);
int32_t paiorder_waitgootherorder(void);
int32_t paiorder_orderswitchorder(void);
int32_t paiorder_killselforder(void);
int32_t paiorder_dropoffdestorder(void);
int32_t paiorder_abortmotherwaitorder(void);
int32_t paiorder_checkconditionalorder(void);
int32_t paiorder_transfercargoorder(void);
int32_t paiorder_selfcaptureorder(void);
int32_t paiorder_checkreleaseorder(void);
int32_t paiorder_checkdeliverorder(void);
int32_t paiorder_changesidesorder(void);
int32_t paiorder_startoverorder(void);
int32_t paiorder_disappearorder(void);
int32_t paiorder_commandfromplayerorder(void);
int32_t paiorder_resumemissionorder(void);
int32_t paiorder_inspectedorder(void);
int32_t paiorder_componentgoneorder(void);
int32_t paiorder_repaironeselforder(void);
int32_t paiorder_flyhomeotherregionorder(void);
int32_t paiorder_pickedupobjectorder(void);
int32_t paiorder_lookforparkorder(void);
int32_t paiorder_playergoneorder(void);
// Inspection of the object by the inspector's team at the distance: identified from afar (0)
// within six times the reach d (4 x the object's size, 10,240 to 40,960), inspected (1 + the
// highest level any team has) within d. 1 when the level changed.
int32_t paiorder_UpdateInspectionVisibility(int32_t inspector, int32_t object, int32_t distance);
extern const int32_t g_aiAttackerSearchRangeBySkill[3];
extern const int32_t g_aiStillAttackLastAttackerRangeBySkill[3];
