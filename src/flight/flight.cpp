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
// No player aborts a flight yet.
// No options modal in flight yet: reports it closed.
int32_t Flight_ContinueOptionsModal(void) { return 0; }

void (*g_flightTraceHook)(const char *name);
void FlightTrace_Note(const char *name)
{
    if (g_flightTraceHook) g_flightTraceHook(name);
}

// Does nothing until the playback keys are built; notes the call for tests.
void Pause_ProcessInput(void) { FlightTrace_Note("Pause_ProcessInput"); }
// Does nothing until the interactive music is built.
void Flight_UpdateDynamicMusicState(void) { FlightTrace_Note("Flight_UpdateDynamicMusicState"); }
// Does nothing until the cockpit warnings are built.
void Flight_UpdateFighterWarnings(int32_t reset)
{
    (void)reset;
    FlightTrace_Note("Flight_UpdateFighterWarnings");
}

uint8_t g_flightDifficulty;
uint8_t g_missionTimeLimitActive;
uint8_t g_playerFlightGroupWaveMode = 1;
uint8_t g_missionRandomVariationEnabled;
uint8_t g_flightConfNoPilot;
