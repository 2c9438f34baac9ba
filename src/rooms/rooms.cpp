#include "rooms/rooms.h"

#include "flight/flight_trace.h"
#include "frontend/frontend_screen.h"
#include "rooms/frontend_net.h"

// Until the rooms exist the intro goes straight to a concourse that waits for the window to close.
int FrontendBootstrap_RunIntroAndEnterConcourse(int32_t)
{
    FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
    return 0;
}

int FrontendBootstrap_InitMode(void) { return 0; }
// Until the concourse is built it offers only the front end's way out.
int Concourse_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_CONCOURSE); }
void Concourse_Exit(int32_t) {}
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
// Reads nothing until the medal room is built; notes the call for tests.
int FrontendMedals_LoadTable(void)
{
    FlightTrace_Note("FrontendMedals_LoadTable");
    return 1;
}
