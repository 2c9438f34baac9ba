// The classic renderer's integer camera transforms: dot products with the Q15 camera rows, the
// projection of view positions to screen pixels, and the eye-plane clip of the current point.
#pragma once

#include <stdint.h>

// Vertical aspect factor of the projection (a 16-bit fraction; 0 none).
extern uint16_t g_projAspectY;

// (x, y, z) . camera row 0 (right), 1 (down), 2 (forward: the view depth); each Q15 product is
// shifted on its own before the three are added.
int32_t TRANSFM2_CamMatDotRow0(int32_t x, int32_t y, int32_t z);
int32_t TRANSFM2_CamMatDotRow1(int32_t x, int32_t y, int32_t z);
int32_t TRANSFM2_CamMatDotRow2(int32_t x, int32_t y, int32_t z);
// The screen column of view (x, z): the centre for a point behind the eye, centre + x at z 0.
int32_t TRANSFM2_ProjectScreenX(int32_t x, int32_t z);
// The screen row of view (y, z), with the aspect factor and the vertical projection offset.
int32_t TRANSFM2_ProjectScreenY(int32_t y, int32_t z);
// The same projections for the star field and hyperspace streaks.
int32_t TRANSFM2_ProjectStarfieldScreenX(int32_t x, int32_t z);
int32_t TRANSFM2_ProjectStarfieldScreenY(int32_t y, int32_t z);
// Moves the current view point (viewX, viewY, viewZ) toward (x, y, z) onto the eye plane, at depth 1.
void TRANSFM2_clipobjecteyez(int32_t x, int32_t y, int32_t z);
// Rows 0, 1 and 2 of the camera's float view matrix times (x, y, z).
float TRANSFM2_ViewTransformX(float x, float y, float z);
float TRANSFM2_ViewTransformY(float x, float y, float z);
float TRANSFM2_ViewTransformZ(float x, float y, float z);
