#include "classic_render/transfm2.h"

#include "flight/flight_view.h"

int32_t g_projScaleInt = 512;
int32_t g_flightVpMaxY = 479;

static int32_t dot_row(int row, int32_t x, int32_t y, int32_t z)
{
    return (int32_t)(((int64_t)x * g_camMat[row][0] + (int64_t)y * g_camMat[row][1] + (int64_t)z * g_camMat[row][2]) >>
                     15);
}

int32_t TRANSFM2_CamMatDotRow0(int32_t x, int32_t y, int32_t z) { return dot_row(0, x, y, z); }
int32_t TRANSFM2_CamMatDotRow1(int32_t x, int32_t y, int32_t z) { return dot_row(1, x, y, z); }
int32_t TRANSFM2_CamMatDotRow2(int32_t x, int32_t y, int32_t z) { return dot_row(2, x, y, z); }

static int32_t project(int32_t v, int32_t z, int32_t centre)
{
    if (z < 1) return z == 0 ? centre + v : centre;
    return centre + (int32_t)((float)g_projScaleInt / (float)z * (float)v);
}

int32_t TRANSFM2_ProjectScreenX(int32_t x, int32_t z) { return project(x, z, g_flightVpCenterX); }
int32_t TRANSFM2_ProjectScreenY(int32_t y, int32_t z) { return project(y, z, g_flightVpCenterY + g_projOffsetY); }
