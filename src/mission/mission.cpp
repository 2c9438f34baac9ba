#include "mission/mission.h"

#include <stdio.h>
#include "flight/flight_trace.h"
#include "host/runtime/file_io.h"
#include "mission/object.h"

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

// Brings in no flight group until arrivals are built; notes the call for tests.
void Mission_UpdateFlightGroupArrivals(void) { FlightTrace_Note("Mission_UpdateFlightGroupArrivals"); }
// Checks no goal until the mission logic is built; notes the call for tests.
void Mission_UpdateLogic(void) { FlightTrace_Note("Mission_UpdateLogic"); }
// Ends no wave until waves are built; notes the call for tests.
void Mission_ProcessFlightGroupWaveCompletion(int32_t flight_group)
{
    (void)flight_group;
    FlightTrace_Note("Mission_ProcessFlightGroupWaveCompletion");
}

uint8_t g_debrisEnabled = 1;
