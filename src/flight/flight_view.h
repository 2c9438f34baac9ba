// The flight view's projection values that the host's helpers read.
#pragma once

#include <stdint.h>

#include "host/runtime/math2.h"

// Perspective shift of the projection; the flight's set-up gives it 9 in every mode.

// Projection, viewport and screen of the flight view.
extern uint32_t g_projScale;
extern uint16_t g_flightVpWidth, g_flightVpHeight;
extern uint16_t g_flightVpCenterX, g_flightVpCenterY;
extern int16_t g_projOffsetY;
extern int16_t g_screenWidth, g_screenHeight;
extern int16_t g_flightBrightnessScaleQ8;  // 256 = 1.0

// The camera rows the view last rendered with, kept in full precision.
extern float g_fviewRenderCameraRows[9];
// Writes the camera's rotation rows as nine floats.
void FVIEW_CopyRenderCameraRows(float *out_rows);

void FlightView_RenderStartupFrame(void);
void FlightView_RenderFrame(void);
