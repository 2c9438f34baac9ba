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

// The loaded mission's header; its byte at MISSION_HEADER_KIND_OFFSET is the mission kind
// (5 the battle-station tunnel, 6 and 7 start in the hangar).
enum { MISSION_HEADER_KIND_OFFSET = 9130, MISSION_HEADER_SIZE = 9216 };
extern uint8_t g_missionHeader[MISSION_HEADER_SIZE];
