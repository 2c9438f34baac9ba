#include "mission/mission.h"

#include <stdio.h>
#include "host/runtime/file_io.h"

BackdropRecord *g_backdropRecordsByRegion[MISSION_MAX_REGIONS];
int32_t g_backdropCountByRegion[MISSION_MAX_REGIONS];

MissionHeader g_missionHeader;
FlightGroup g_missionFlightGroups[MISSION_MAX_FLIGHT_GROUPS];
MissionMessage g_missionMessages[MISSION_MAX_MESSAGES];
GlobalGoal g_missionGlobalGoals[MISSION_GLOBAL_GOALS];
MissionTeam g_missionTeams[MISSION_TEAMS];
FlightGroupStats g_missionFgStats[MISSION_MAX_FLIGHT_GROUPS];
MissionRuntimeState g_missionFlightRuntimeState;
MissionRegionHyperPoints g_missionRegionHyperPoints;
TarnholdLaserRegion g_tarnholdTunnelLaserRegions[MISSION_MAX_REGIONS];

MemHandle g_missionFgOverrideStringHandles[MISSION_MAX_FLIGHT_GROUPS][MISSION_FG_GOAL_TEXTS];
MemHandle g_globalGoalOverrideStringHandles[MISSION_TEAMS][MISSION_GLOBAL_GOAL_TEXTS];
MemHandle g_missionOrderStringHandles[MISSION_MAX_FLIGHT_GROUPS][MISSION_ORDER_TEXTS];

int32_t g_missionFormatVersion;
int32_t g_escapePodPilotFlightGroupIdx = -1;

// Until missions load, a mission "loads" when its file is there; the path's backslashes become folders.
int32_t Mission_Init(const char *mission_path)
{
    char path[260];
    snprintf(path, sizeof path, "%s", mission_path ? mission_path : "");
    for (char *p = path; *p; ++p)
        if (*p == '\\') *p = '/';
    if (!path[0]) return 0;
    KelvoVfsFile *file = File_Open(0, path, "rb");
    if (!file) return 0;
    File_Close(file);
    return 1;
}
// Does nothing until the mission runtime is built.
void Mission_InitFlightRuntimeState(void) {}
// Does nothing until the mission runtime is built.
void Mission_SyncPilotNetworkPlayersToSessionSlots(void) {}
// Does nothing until the battle-station mission is built.
void Tarnhold_Init(void) {}
// Does nothing until the battle-station mission is built.
void Tarnhold_Shutdown(void) {}
// Does nothing until the battle-station mission is built.
void TarnholdTunnel_Update(void) {}
