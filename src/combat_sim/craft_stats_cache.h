// The combat simulator's copy of "spec.rci": the craft figures the tech library wrote into the
// user folder (the game data's copy when the user folder has none). Front-end task only; the
// set-up reads figures through MissionSetup_GetCachedCraftTechStats.
#pragma once

#include <stdint.h>

#include "rooms/tech_library.h"

// Size / 48 records of the file; null and 0 while none is read.
extern CraftTechStats *g_cachedCraftTechStats;
extern int32_t g_cachedCraftTechStatsCount;

// Reads the file afresh; 0 (and no records) when it is missing, empty or cannot be read.
int CraftStatsCache_Load(void);
void CraftStatsCache_Free(void);
