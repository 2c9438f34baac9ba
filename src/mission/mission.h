// Mission data read outside the mission code: the per-region backdrop records.
#pragma once

#include <stdint.h>

enum { MISSION_MAX_REGIONS = 5 };

struct BackdropRecord {
    uint16_t type;  // the record's first word
    uint8_t frame;
    uint8_t flags;
    uint8_t needs_backdrops_option;  // drawn only while backdrops are enabled
    uint8_t side;
    uint16_t scale;
    int32_t direction[3];
    float colour[3];
    float intensity;
    int32_t hh;
    uint8_t spf;
    uint16_t segment_count;      // polyline segments; points holds one more point
    const int32_t (*points)[3];  // null when the backdrop has no polyline
};

// Allocated at mission start; null and 0 outside a mission.
extern BackdropRecord *g_backdropRecordsByRegion[MISSION_MAX_REGIONS];
extern int32_t g_backdropCountByRegion[MISSION_MAX_REGIONS];

enum { MISSION_KIND_BATTLE_STATION = 5, MISSION_MAX_FLIGHT_GROUPS = 192, MISSION_MAX_WAYPOINTS = 8 };

// The loaded mission's header as the mission file holds it; its mission kind (5 the
// battle-station tunnel, 6 and 7 start in the hangar) stands at byte 9,130.
enum { MISSION_HEADER_KIND_OFFSET = 9130, MISSION_HEADER_SIZE = 9216 };
struct MissionHeader {
    uint8_t leading[MISSION_HEADER_KIND_OFFSET];
    uint8_t mission_kind;
    uint8_t trailing[MISSION_HEADER_SIZE - MISSION_HEADER_KIND_OFFSET - 1];
};
static_assert(sizeof(MissionHeader) == MISSION_HEADER_SIZE, "the mission header's size");

struct MissionFlightGroup {
    char name[20];
    int8_t iff;
    uint8_t unnumbered;    // 1: its craft carry no number in labels
    uint8_t numbering[2];  // both 0 with the single-craft byte 1: unnumbered too
    uint8_t single_craft;
    uint16_t craft_type;  // the object type its craft fly
    int16_t start_points[4][3];
    int16_t waypoints[MISSION_MAX_REGIONS][MISSION_MAX_WAYPOINTS][3];
};

struct MissionFgStats {
    uint16_t current_nav_point;  // navigation code the group flies to now
};

// Battle-station laser state of one region; active when both the first and fourth words are set.
struct TarnholdLaserRegion {
    int16_t words[4];  // the second word shows its backdrop
    uint16_t target_slot;
    int16_t backdrop;  // index of the region's backdrop it uses while the first word is set
    int32_t origin[3];
    float progress;
};

extern MissionHeader g_missionHeader;
extern MissionFlightGroup g_missionFlightGroups[MISSION_MAX_FLIGHT_GROUPS];
extern MissionFgStats g_missionFgStats[MISSION_MAX_FLIGHT_GROUPS];
extern TarnholdLaserRegion g_tarnholdTunnelLaserRegions[MISSION_MAX_REGIONS];

int32_t Mission_Init(const char *mission_path);
void Mission_InitFlightRuntimeState(void);
void Mission_SyncPilotNetworkPlayersToSessionSlots(void);
void Tarnhold_Init(void);
void Tarnhold_Shutdown(void);
void TarnholdTunnel_Update(void);
