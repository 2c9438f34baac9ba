// Flight state read outside the flight loop: the game clock and the directional lights.
#pragma once

#include <stdint.h>

enum { FLIGHT_MAX_DIRECTIONAL_LIGHTS = 8 };

// The flight's game clock, in game ticks.
extern uint32_t g_gameTime;

struct FlightDirectionalLight {
    int32_t direction[3];  // normalised to 32,768
    float intensity;
    float red, blue, green;  // stored in this order
};

extern int32_t g_dirLightCount;
extern FlightDirectionalLight g_directionalLights[FLIGHT_MAX_DIRECTIONAL_LIGHTS];
// Index of the backdrop record that made each light, -1 when none did.
extern int16_t g_directionalLightBackdropIndices[FLIGHT_MAX_DIRECTIONAL_LIGHTS];
