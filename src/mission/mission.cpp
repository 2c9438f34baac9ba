#include "mission/mission.h"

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
