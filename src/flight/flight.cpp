#include "flight/flight.h"

#include <stdio.h>

#include "flight/flight_trace.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"

uint16_t g_cockpitModel;
uint16_t g_exteriorModel;
uint8_t g_exteriorModelLoaded;

int32_t g_filmPlaybackMode;
uint8_t g_filmOverlayActive;
uint8_t g_filmRecording;
uint8_t g_replayViewMode;
uint8_t g_obstacleCourseModeActive;
int32_t g_flightSystemMessagesEnabled;
int32_t g_singleObjectUpdateOverrideIdx = -1;
uint8_t g_flightMissionEndPending;
uint8_t g_flightInitialTextureCacheFlushPending;
uint8_t g_flightRegionSessionGateMode;
uint8_t g_backdropsEnabled;
uint8_t g_flightLocatePlayersEnabled;
uint8_t g_padlockMouseLookEnabled;

// The flight task sets it and clears it; the hangar's menus and keys clear it.
int32_t g_flightReturnToMissionSetupRequested;
// No one aborts a flight yet.
int32_t g_hostAbort;

void (*g_flightTraceHook)(const char *name);
void FlightTrace_Note(const char *name)
{
    if (g_flightTraceHook) g_flightTraceHook(name);
}

uint8_t g_flightDifficulty;
uint8_t g_missionTimeLimitActive;
uint8_t g_playerFlightGroupWaveMode = 1;
uint8_t g_missionRandomVariationEnabled;
uint8_t g_flightConfNoPilot;
