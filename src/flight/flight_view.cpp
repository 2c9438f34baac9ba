#include "flight/flight_view.h"

#include <string.h>

uint32_t g_projScale;
uint16_t g_flightVpWidth, g_flightVpHeight;
uint16_t g_flightVpCenterX, g_flightVpCenterY;
int16_t g_projOffsetY;
int16_t g_screenWidth, g_screenHeight;
int16_t g_flightBrightnessScaleQ8 = 256;

// Draws nothing until the flight view is built.
void FlightView_RenderStartupFrame(void) {}
// Draws nothing until the flight view is built.
void FlightView_RenderFrame(void) {}
