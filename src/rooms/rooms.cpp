#include "rooms/rooms.h"

#include "flight/flight_trace.h"
#include "frontend/frontend_screen.h"
#include "rooms/frontend_net.h"

// Until the debriefing and film room are built they offer only the way out.
int MissionDebrief_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_DEBRIEFING); }
void MissionDebrief_Exit(int32_t) {}
int FilmRoom_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM); }
void FilmRoom_Exit(int32_t) {}
int32_t g_missionOutcome = 2;
// Decides nothing until the debriefing preparation is built: the outcome stays undecided.
void MissionDebrief_Prepare(void) {}
int32_t g_frontendMissionLoaded;
int32_t g_currentMissionId;
// Until these rooms are built they offer only the front end's way out.
int BriefingRoom_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_CONCOURSE); }
void BriefingRoom_Exit(int32_t) {}
int CombatSimMenu_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM); }
void CombatSimMenu_Exit(int32_t) {}
int FamilyTransportRoom_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM); }
void FamilyTransportRoom_Exit(int32_t) {}
int32_t g_frontendFamilyHasNewEmail;
// Reads nothing until the medal room is built; notes the call for tests.
int FrontendMedals_LoadTable(void)
{
    FlightTrace_Note("FrontendMedals_LoadTable");
    return 1;
}
