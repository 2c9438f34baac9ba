#include "ai/paiorder.h"

int32_t paiorder_nullhandler(void) { return 0; }

// The handlers come with the orders themselves; until then no order fires.
AiOrderHandler g_orderTable[PAI_ORDER_NAMES] = {
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler, paiorder_nullhandler,
    paiorder_nullhandler,
};
