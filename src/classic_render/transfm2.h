// The classic renderer's camera transforms as the flight view and its culls reach them: dot
// products with the camera rows and the projection of view positions to screen pixels.
#pragma once

#include <stdint.h>

// (x, y, z) . camera row 0 (right), 1 (down), 2 (forward: the view depth), Q15 narrowed.
int32_t TRANSFM2_CamMatDotRow0(int32_t x, int32_t y, int32_t z);
int32_t TRANSFM2_CamMatDotRow1(int32_t x, int32_t y, int32_t z);
int32_t TRANSFM2_CamMatDotRow2(int32_t x, int32_t y, int32_t z);
// The screen column of view (x, z): the centre for a point behind the eye, centre + x at z 0.
int32_t TRANSFM2_ProjectScreenX(int32_t x, int32_t z);
// The screen row of view (y, z), with the vertical projection offset.
int32_t TRANSFM2_ProjectScreenY(int32_t y, int32_t z);
