// The flight loop's state that the host reads and writes (the rest of the loop comes later).
#pragma once

#include <stdint.h>

#include "flight/flight_view.h"

// The flight's game clock in game ticks.
extern uint32_t g_gameTime;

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
extern int32_t g_filmPlaybackMode;  // 0 no film playing
extern uint8_t g_filmOverlayActive;
extern uint8_t g_filmRecording;
extern uint8_t g_replayViewMode;
extern uint8_t g_obstacleCourseModeActive;
extern uint8_t g_flightConfPowerVr;
extern uint8_t g_flightMissionEndPending;
extern uint8_t g_backdropsEnabled;
extern uint8_t g_flightLocatePlayersEnabled;
extern uint8_t g_padlockMouseLookEnabled;
// Flight state that the flight task reads and writes around the flight loop.
extern int32_t g_flightExitRequest;  // 0 none, 2 fly the mission again
extern int32_t g_flightReturnToFrontendRequested;
extern int32_t g_flightReturnToMissionSetupRequested;
extern int32_t g_flightSimSideEffectsSuppressed;
extern uint16_t g_elapsedTicks;  // the current step's length
extern uint32_t g_inputTimestamp;
extern uint32_t g_serverTickTime;
extern int32_t dtMs;
extern int32_t g_filmPlaybackMode;  // 0 none, 1 playing, 2 replay ended, 3 read error
extern int32_t g_launchAnimDone;
