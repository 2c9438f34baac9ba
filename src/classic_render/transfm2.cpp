#include "classic_render/transfm2.h"

#include "flight/flight_view.h"

static int32_t dot_row(int row, int32_t x, int32_t y, int32_t z)
{
    return (int32_t)(((int64_t)x * g_camMat[row][0] + (int64_t)y * g_camMat[row][1] + (int64_t)z * g_camMat[row][2]) >>
                     15);
}

int32_t TRANSFM2_CamMatDotRow0(int32_t x, int32_t y, int32_t z) { return dot_row(0, x, y, z); }
int32_t TRANSFM2_CamMatDotRow1(int32_t x, int32_t y, int32_t z) { return dot_row(1, x, y, z); }
int32_t TRANSFM2_CamMatDotRow2(int32_t x, int32_t y, int32_t z) { return dot_row(2, x, y, z); }

static int32_t scaled(int32_t v, int32_t z)
{
    double r = (double)g_projScaleInt / (double)z * (double)v;
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483648.0) return (-2147483647 - 1);
    return (int32_t)r;
}

int32_t TRANSFM2_ProjectScreenX(int32_t x, int32_t z)
{
    if (z > 0) return (int32_t)g_flightVpCenterX + scaled(x, z);
    return z == 0 ? (int32_t)g_flightVpCenterX + x : (int32_t)g_flightVpCenterX;
}

int32_t TRANSFM2_ProjectScreenY(int32_t y, int32_t z)
{
    int32_t v = z > 0 ? scaled(y, z) : z == 0 ? y : 0;
    return (int32_t)g_flightVpCenterY + g_projOffsetY + v;
}
