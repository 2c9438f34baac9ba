// The flight loop's state that the host reads and writes (the rest of the loop comes later).
#pragma once

#include <stdint.h>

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
extern int32_t g_filmOverlayActive;
extern int32_t g_filmRecording;
extern int32_t g_obstacleCourseModeActive;
extern int32_t g_flightPlayerCount;
extern int32_t g_flightConfPowerVr;
extern int32_t g_flightMissionEndPending;
extern int32_t g_backdropsEnabled;
extern int32_t g_flightLocatePlayersEnabled;
extern int32_t g_flightBrightnessScaleQ8;
extern int32_t g_screenWidth;
extern int32_t g_screenHeight;
extern int32_t g_inHangarReady;
extern int32_t g_launchAnimDone;
