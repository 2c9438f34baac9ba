// The combat simulator's copy of "spec.rci": the craft figures the tech library wrote, read from
// the game data, with figures computed for craft types the file does not hold. Front-end task only.
#pragma once

#include <stdint.h>

#include "rooms/tech_library.h"

// Size / 48 records of the file; null and 0 while none is read.
extern CraftTechStats *g_cachedCraftTechStats;
extern int32_t g_cachedCraftTechStatsCount;

// Reads the file afresh; 0 (and no records) when it is missing, empty or cannot be read.
int CraftStatsCache_Load(void);
void CraftStatsCache_Free(void);
// The first record of the craft type, else figures built from the model tables. 1 when the
// figures are known, 0 when neither the file nor the tables have them.
int CraftStatsCache_GetCraftTechStats(int32_t craft_type, CraftTechStats *out);
