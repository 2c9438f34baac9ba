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
int32_t g_frontendFlightLaunchPending;
int FrontendFlight_HasPendingLaunch(void) { return g_frontendFlightLaunchPending != 0; }
// Until the hand-over is built, beginning a launch only takes the request.
void FrontendFlight_BeginPendingLaunch(void) { g_frontendFlightLaunchPending = 0; }
void FrontendFlight_CompleteLaunchSession(int32_t) {}
int FlightLoading_AreFrontendSurfacesAttached(void) { return 0; }

// Shows nothing until the loading screen is built.
void FlightLoading_ShowInitialProgressScreen(int32_t show) { (void)show; }
// Draws nothing until the loading screen is built.
void FlightLoading_PulseAndDrawProgressScreen(int32_t step) { (void)step; }
// Does nothing until the loading screen is built.
void FlightLoading_DetachFrontendSurfaces(void) {}
int32_t g_frontendMissionLoaded;
int32_t g_currentMissionId;
// Reads nothing until the medal room is built; notes the call for tests.
int FrontendMedals_LoadTable(void)
{
    FlightTrace_Note("FrontendMedals_LoadTable");
    return 1;
}
