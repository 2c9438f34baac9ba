#include "rooms/rooms.h"

#include "flight/flight_trace.h"
#include "frontend/frontend_screen.h"
#include "rooms/frontend_net.h"

// Until the film room is built it offers only the way out.
int FilmRoom_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM); }
void FilmRoom_Exit(int32_t) {}
int32_t g_frontendMissionLoaded;
int32_t g_currentMissionId;
// Until the family room is built it offers only the front end's way out.
int FamilyTransportRoom_Update(int32_t) { return Frontend_HandleEscapeQuit(FRONTEND_CALLER_ROOM); }
void FamilyTransportRoom_Exit(int32_t) {}
int32_t g_frontendFamilyHasNewEmail;
// Reads nothing until the medal room is built; notes the call for tests.
int FrontendMedals_LoadTable(void)
{
    FlightTrace_Note("FrontendMedals_LoadTable");
    return 1;
}
int32_t g_medalValues[FRONTEND_MEDALS];
int32_t g_medalCount;

char g_pendingVoiceWav[FRONTEND_VOICE_PATH_BYTES];
int32_t g_frontendFirstVisibleLine;
