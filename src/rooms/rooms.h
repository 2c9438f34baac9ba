// The concourse, the intro boot and the front end's flight hand-over.
#pragma once

#include <stdint.h>

int FrontendBootstrap_RunIntroAndEnterConcourse(int32_t frame_counter);
// 0 on success.
int FrontendBootstrap_InitMode(void);
int Concourse_Update(int32_t frame_counter);
void Concourse_Exit(int32_t frame_counter);
// Set by the room that picked a mission; the port begins the launch after the front end's tick.
extern int32_t g_frontendFlightLaunchPending;
int FrontendFlight_HasPendingLaunch(void);
void FrontendFlight_BeginPendingLaunch(void);
void FrontendFlight_CompleteLaunchSession(int32_t flight_result);
int FlightLoading_AreFrontendSurfacesAttached(void);

void FlightLoading_ShowInitialProgressScreen(int32_t show);
void FlightLoading_PulseAndDrawProgressScreen(int32_t step);
void FlightLoading_DetachFrontendSurfaces(void);

// Reads the medal table; once, during the front end's boot loading.
int FrontendMedals_LoadTable(void);
// No front-end mission is loaded until the mission list and loader are built.
extern int32_t g_frontendMissionLoaded;
extern int32_t g_currentMissionId;
