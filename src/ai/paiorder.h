// The order table: the tests a plan's transitions name, indexed by order code. A handler works
// on the craft of the AI context and returns non-zero when the order fires.
#pragma once

#include <stdint.h>

#include "ai/pai_plan.h"

typedef int32_t (*AiOrderHandler)(void);

// Until the orders are built every entry is the null handler; tests may put their own in.
extern AiOrderHandler g_orderTable[PAI_ORDER_NAMES];

// Never fires; code 0 ends a plan.
int32_t paiorder_nullhandler(void);
