#include "ai/pai.h"

int32_t g_paiPlanCount;
int32_t g_paiBuiltinPlansCached;

// The plan compiler comes with the AI itself; until then every flight starts with no plans.
void pai_loadplans(const char *) { g_paiPlanCount = 0; }

void pai_cacheBuiltinPlanIds(void) { g_paiBuiltinPlansCached = 1; }
