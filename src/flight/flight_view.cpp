#include "flight/flight_view.h"

#include <string.h>

uint32_t g_projScale;
uint16_t g_flightVpWidth, g_flightVpHeight;
uint16_t g_flightVpCenterX, g_flightVpCenterY;
int16_t g_projOffsetY;
int16_t g_screenWidth, g_screenHeight;
int16_t g_flightBrightnessScaleQ8 = 256;

float g_fviewRenderCameraRows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void FVIEW_CopyRenderCameraRows(float *out_rows)
{
    memcpy(out_rows, g_fviewRenderCameraRows, sizeof g_fviewRenderCameraRows);
}

// Draws nothing until the flight view is built.
void FlightView_RenderStartupFrame(void) {}
// Draws nothing until the flight view is built.
void FlightView_RenderFrame(void) {}
