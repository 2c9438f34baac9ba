#include "ai/paiorder.h"

#include "ai/pai.h"
#include "ai/paifight.h"
#include "ai/paiman.h"
#include "mission/mission.h"
#include "mission/object.h"

int32_t paiorder_nullhandler(void) { return 0; }

int32_t paiorder_updatecourseorder(void) { return paiman_stepmaneuver() != 0; }

void paiorder_selectorderslot(int32_t slot)
{
    AiContext *x = &g_paiContext;
    AiController *ai = x->controller;
    const FlightGroupOrder *order = pai_ContextOrder(slot, x->region);
    if (!ai || !order) return;
    x->orderSlot = ai->orderSlot = (uint8_t)slot;
    ai->orderPlanId = pai_OrderLeaderPlanId(order->code);
    x->variablePlanId = x->leaderSlot == -1 ? ai->orderPlanId : pai_OrderFollowerPlanId(order->code);
    ai->waypointIndex = 0;
    ai->playerTarget = -1;
    ai->orderSlotRevisited = ai->orderSlotState[x->region * 4 + slot] == 1;
}

// The orders not built yet never fire.
AiOrderHandler g_orderTable[PAI_ORDER_NAMES] = {
    paiorder_nullhandler,
    paiorder_updatecourseorder,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paifight_fightershootorder,
    paifight_gunnerselfdefenseorder,
    paifight_gunneroffenseorder,
    paifight_missiledefenseorder,
    paifight_scanfortargetorder,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paifight_coverleaderorder,
    paifight_followleadatkorder,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paifight_checkescortorder,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paifight_escorttargetorder,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paifight_scanforplayertargettypeorder,
    paiorder_nullhandler,
    paifight_scanforplayerinspecttypeorder,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
    paiorder_nullhandler,
};
