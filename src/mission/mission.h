// Mission data read outside the mission code: the per-region backdrop records.
#pragma once

#include <stdint.h>

enum { MISSION_MAX_REGIONS = 5 };

struct BackdropRecord {
    uint16_t type;  // the record's first word
};

// Allocated at mission start; null and 0 outside a mission.
extern BackdropRecord *g_backdropRecordsByRegion[MISSION_MAX_REGIONS];
extern int32_t g_backdropCountByRegion[MISSION_MAX_REGIONS];
