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
