#include "flight/flight.h"

uint32_t g_gameTime;

int32_t g_dirLightCount;
FlightDirectionalLight g_directionalLights[FLIGHT_MAX_DIRECTIONAL_LIGHTS];
int16_t g_directionalLightBackdropIndices[FLIGHT_MAX_DIRECTIONAL_LIGHTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
