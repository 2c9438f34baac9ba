#include "rooms/rooms.h"

#include "flight/flight_trace.h"
#include "frontend/frontend_screen.h"
#include "rooms/frontend_mission.h"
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
// Until the briefing screen and film room are built they offer only the way out.
int MissionBriefing_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM); }
void MissionBriefing_Exit(int32_t) {}
int FilmRoom_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM); }
void FilmRoom_Exit(int32_t) {}
int Concourse_LoadNextTourMission(void)
{
    g_frontendMissionLoaded = FrontendMission_LoadCurrent();
    return 1;
}
int32_t g_frontendMissionLoaded;
int32_t g_currentMissionId;
// Reads nothing until the medal room is built; notes the call for tests.
int FrontendMedals_LoadTable(void)
{
    FlightTrace_Note("FrontendMedals_LoadTable");
    return 1;
}
int32_t g_medalValues[FRONTEND_MEDALS];
int32_t g_medalCount;

int32_t g_frontendLeftBarAnimState, g_frontendRightBarAnimState;
int32_t g_frontendRightBarPanelIndex;
const FrontendRect g_frontendSidebarButtonRects[FRONTEND_SIDEBAR_BUTTONS] = {
    {70, 449, 97, 473}, {104, 449, 128, 473}, {135, 449, 159, 473}, {166, 449, 190, 473}, {198, 449, 224, 473},
    {0, 0, 0, 0},       {0, 0, 0, 0},         {476, 449, 503, 473}, {509, 449, 534, 473}, {541, 449, 567, 473},
};
char g_pendingVoiceWav[FRONTEND_VOICE_PATH_BYTES];
int32_t g_frontendFirstVisibleLine;
