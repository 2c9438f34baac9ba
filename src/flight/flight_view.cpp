#include "flight/flight_view.h"

#include <string.h>

#include "flight/flight_trace.h"

uint32_t g_projScale;
uint16_t g_flightVpWidth, g_flightVpHeight;
uint16_t g_flightVpCenterX, g_flightVpCenterY;
int16_t g_projOffsetY;
int16_t g_screenWidth, g_screenHeight;

// Draws nothing until the flight view is built.
void FlightView_RenderStartupFrame(void) {}
// Draws nothing until the flight view is built.
void FlightView_RenderFrame(void) {}
// Turns no camera until the player cameras are built; notes the call for tests.
void FlightView_RotateViewByInput(int32_t pitch, int32_t yaw, int32_t player)
{
    (void)pitch, (void)yaw, (void)player;
    FlightTrace_Note("FlightView_RotateViewByInput");
}
// Builds no camera until the player cameras are built; notes the call for tests.
void FlightView_UpdatePlayerCamera(int32_t player)
{
    (void)player;
    FlightTrace_Note("FlightView_UpdatePlayerCamera");
}
