// The flight loop's state that the host reads and writes (the rest of the loop comes later).
#pragma once

#include <stdint.h>

#include "flight/flight_view.h"
#include "host/runtime/host_clock.h"
#include "mission/player.h"

// The flight's game clock in game ticks.

enum { FLIGHT_MAX_DIRECTIONAL_LIGHTS = 8 };

struct FlightDirectionalLight {
    int32_t direction[3];  // normalised to 32,768
    float intensity;
    float red, blue, green;  // stored in this order
};

// The flight scene's directional lights.
extern int32_t g_dirLightCount;
extern FlightDirectionalLight g_directionalLights[FLIGHT_MAX_DIRECTIONAL_LIGHTS];
// Index of the backdrop record that made each light, -1 when none did.
extern int16_t g_directionalLightBackdropIndices[FLIGHT_MAX_DIRECTIONAL_LIGHTS];

// One light pulse of the local player: dark outside its period's ramps.
struct FlightLightPulse {
    int16_t active;
    int32_t start_time;  // game ticks
    float period, rate, ramp_width;
    float colour[4];  // the last three are the light's colour
    float intensity, range;
};

enum { FLIGHT_LIGHT_PULSES = 6 };

extern FlightLightPulse g_localPlayerLightPulses[FLIGHT_LIGHT_PULSES];
extern uint8_t g_localPlayerLightPulseActive;

// Per-subtype light of explosions and sparks (the lighting fills them later; zero until then).
enum { FLIGHT_LIGHT_SUBTYPES = 16 };
extern int32_t g_flightLightExplosionIntensityOffsetBySubtype[FLIGHT_LIGHT_SUBTYPES];
extern int32_t g_explosionPointLightIntensityOffsetBySubtype[FLIGHT_LIGHT_SUBTYPES];
extern int32_t g_flightLightSparkIntensityBySubtype[FLIGHT_LIGHT_SUBTYPES];

// Models of the local player's cockpit and exterior (public handles, 0 none).
extern uint16_t g_cockpitModel;
extern uint16_t g_exteriorModel;
extern uint8_t g_exteriorModelLoaded;
extern uint8_t g_cockpitViewActive;

// Hangar, film and mode state of the flight.
extern uint8_t g_inHangarReady;
extern uint8_t g_hangarAutoCam;
extern int32_t g_hangarSavedMissionRegionIdx;
extern int32_t g_launchBaseZ;
extern int32_t g_launchRefObjIdx;
extern int32_t g_filmPlaybackMode;  // 0 none, 1 playing, 2 replay ended, 3 read error
extern uint8_t g_filmOverlayActive;
extern uint8_t g_filmRecording;
extern uint8_t g_replayViewMode;
extern uint8_t g_obstacleCourseModeActive;
extern int32_t g_flightSystemMessagesEnabled;
// -1 normally; otherwise the one object slot the movement pass updates.
extern int32_t g_singleObjectUpdateOverrideIdx;
extern uint8_t g_flightMissionEndPending;
extern uint8_t g_backdropsEnabled;
extern uint8_t g_flightLocatePlayersEnabled;
extern uint8_t g_padlockMouseLookEnabled;

// Flight state that the flight task reads and writes around the flight loop.
extern int32_t g_flightExitRequest;
extern int32_t g_flightReturnToFrontendRequested;
extern int32_t g_flightReturnToMissionSetupRequested;
extern int32_t g_flightSimSideEffectsSuppressed;
extern uint16_t g_elapsedTicks;
extern uint32_t g_inputTimestamp;
extern uint32_t g_serverTickTime;
extern int32_t dtMs;
extern int32_t g_launchAnimDone;
extern int32_t g_flightStepRan;
extern int32_t g_flightPaused;
extern int32_t g_skipOddScanlines;
extern int32_t g_hostAbort;
extern int32_t g_playerAbortFlags[MISSION_MAX_PLAYERS];
int32_t Flight_ContinueOptionsModal(void);
int32_t Flight_PumpWindowMessages(void);
int32_t Flight_CheckMissionEndAndExitRequest(void);
void Flight_ModernResetHighRateIntegration(void);
void Flight_StepSimToTime(uint32_t target);
void Flight_UpdateDynamicMusicState(void);
void Flight_UpdateFighterWarnings(int32_t reset);
void FlightAlert_SaveBoxBackground(void);
// Until the alert boxes are drawn: how many were shown, and the last one's style, text and place.
struct FlightAlertShown {
    int32_t count;
    int32_t style, y;
    char text[160];
};
extern FlightAlertShown g_flightAlertShown;
void FlightAlert_DrawBox(int32_t style, const char *first, const char *second, int32_t y);
void FlightAlert_RestoreBoxBackground(void);
// Until flight input is built, the one key FlightInput_TakeKey hands out next (0 none).
extern int32_t g_flightInputQueuedKey;
int32_t FlightInput_TakeKey(void);
void FlightInput_ResetRuntimeState(void);
void FlightLight_InitLocalPlayerPulses(void);
void FlightLight_ClearLocalPlayerPulses(void);
// Until crew meshes are animated, the last craft slot FlightObject_AnimateCrewMeshRotations was given.
extern int32_t g_crewMeshAnimatedSlot;
void FlightObject_AnimateCrewMeshRotations(int32_t craft_slot, int32_t reset);

// What the flight's settings make of a mission (the flight task sets them before start-up).
extern uint8_t g_flightDifficulty;           // 0 to 2
extern uint8_t g_missionTimeLimitActive;     // 0 none, 255 the mission's own, else minutes
extern uint8_t g_playerFlightGroupWaveMode;  // 0 no further waves, 1 as planned, 2 always 99
extern uint8_t g_missionRandomVariationEnabled;
extern uint8_t g_flightConfNoPilot;  // players bind by the groups' player numbers
// Empties the flight's directional lights.
void FlightLight_ClearDirectionalLights(void);
// Adds a light in the direction; nothing for a zero direction or with all eight lights taken.
void FlightLight_AddDirectionalLight(int32_t x, int32_t y, int32_t z, float intensity, float red, float green,
                                     float blue);
// One light for each lit backdrop of the local player's region.
void FlightLight_AddCurrentRegionBackdropLights(void);
