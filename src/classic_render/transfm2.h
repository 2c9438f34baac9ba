// Screen projection of view-space points with the integer projection scale.
#pragma once

#include <stdint.h>

// The screen column of view (x, z): the centre for a point behind the eye, centre + x at z 0.
int32_t TRANSFM2_ProjectScreenX(int32_t x, int32_t z);
// The screen row of view (y, z), with the vertical projection offset.
int32_t TRANSFM2_ProjectScreenY(int32_t y, int32_t z);
