// The order table: the tests a plan's transitions name, indexed by order code. A handler works
// on the craft of the AI context and returns non-zero when the order fires.
#pragma once

#include <stdint.h>

#include "ai/pai_plan.h"

typedef int32_t (*AiOrderHandler)(void);

// The orders not built yet hold the null handler; tests may put their own in.
extern AiOrderHandler g_orderTable[PAI_ORDER_NAMES];

// Never fires; code 0 ends a plan.
int32_t paiorder_nullhandler(void);
// Runs one step of the current manoeuvre; fires when the manoeuvre has finished.
int32_t paiorder_updatecourseorder(void);
// Makes the slot (0-3) of the context craft's region its current order: the order and variable
// plans, the first waypoint, no player target; the slot states and counts stay.
void paiorder_selectorderslot(int32_t slot);
