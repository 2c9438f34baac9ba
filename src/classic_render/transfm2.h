// The classic renderer's camera transforms as the flight view and its culls reach them: dot
// products with the camera rows and the projection of view positions to screen pixels.
#pragma once

#include <stdint.h>

// The projection scale in pixels at depth 1, and the viewport's last row.
extern int32_t g_projScaleInt;
extern int32_t g_flightVpMaxY;

// (x, y, z) . camera row 0 (right), 1 (down), 2 (forward: the view depth), Q15 narrowed.
int32_t TRANSFM2_CamMatDotRow0(int32_t x, int32_t y, int32_t z);
int32_t TRANSFM2_CamMatDotRow1(int32_t x, int32_t y, int32_t z);
int32_t TRANSFM2_CamMatDotRow2(int32_t x, int32_t y, int32_t z);
// Centre + scale / z * x; at depth below 1 the centre (z not 0) or the centre + x (z = 0).
int32_t TRANSFM2_ProjectScreenX(int32_t x, int32_t z);
int32_t TRANSFM2_ProjectScreenY(int32_t y, int32_t z);
