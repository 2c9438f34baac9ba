/*
 * Projects camera-space points to screen pixels and rotates vectors by the camera matrices, in
 * integer and float form. The integer dot products give view coordinates, which the two projection
 * functions turn into a column and a row around the viewport centre. The eye-plane clip rewrites
 * the shared view point in place, so a segment starting behind the eye can then be projected.
 */
#include "classic_render/transfm2.h"

#include "classic_render/renderer.h"
#include "flight/flight_view.h"
#include "host/runtime/math2.h"

uint16_t g_projAspectY;

static int32_t dot_row(int row, int32_t x, int32_t y, int32_t z)
{
    const int32_t *r = g_camMat[row];
    // Shifting each product separately rounds each one down: three products of -1 sum to -3, where
    // shifting their sum would give -1.
    return (int32_t)(((int64_t)x * r[0]) >> 15) + (int32_t)(((int64_t)y * r[1]) >> 15) +
           (int32_t)(((int64_t)z * r[2]) >> 15);
}

int32_t TRANSFM2_CamMatDotRow0(int32_t x, int32_t y, int32_t z) { return dot_row(0, x, y, z); }
int32_t TRANSFM2_CamMatDotRow1(int32_t x, int32_t y, int32_t z) { return dot_row(1, x, y, z); }
int32_t TRANSFM2_CamMatDotRow2(int32_t x, int32_t y, int32_t z) { return dot_row(2, x, y, z); }

static int32_t scaled(int32_t v, int32_t z)
{
    // Callers pass only z above 0. The clamps come before the cast because converting an
    // out-of-range double to int32_t is undefined.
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
    if (g_projAspectY) {
        // The fraction works on an unsigned magnitude, and the sign is put back afterwards.
        uint32_t magnitude = MATH2_longfraction(v < 0 ? 0u - (uint32_t)v : (uint32_t)v, g_projAspectY);
        v = v < 0 ? -(int32_t)magnitude : (int32_t)magnitude;
    }
    return (int32_t)g_flightVpCenterY + g_projOffsetY + v;
}

int32_t TRANSFM2_ProjectStarfieldScreenX(int32_t x, int32_t z) { return TRANSFM2_ProjectScreenX(x, z); }
int32_t TRANSFM2_ProjectStarfieldScreenY(int32_t y, int32_t z) { return TRANSFM2_ProjectScreenY(y, z); }

// Moves a toward b by the share of |b - a| that the segment spends before depth 0.
static int32_t toward(int32_t a, int32_t b, int32_t depth, int32_t d)
{
    int32_t span = b > a ? b - a : a - b;
    int32_t step = MATH2_ABoverC32(-depth, span, d);
    return a < b ? a + step : a - step;
}

void TRANSFM2_clipobjecteyez(int32_t x, int32_t y, int32_t z)
{
    int32_t d = z - viewZ;
    // A segment that never leaves the eye's depth has no crossing: X and Y stay.
    if (d != 0) {
        // With viewX 0, x 80, viewZ -100 and z 300, d is 400 and viewX becomes 20. Both calls need
        // the old viewZ, so it is overwritten last.
        viewX = toward(viewX, x, viewZ, d);
        viewY = toward(viewY, y, viewZ, d);
    }
    viewZ = 1;
}

float TRANSFM2_ViewTransformX(float x, float y, float z)
{
    return g_viewMtx[0][0] * x + g_viewMtx[0][1] * y + g_viewMtx[0][2] * z;
}
float TRANSFM2_ViewTransformY(float x, float y, float z)
{
    return g_viewMtx[1][0] * x + g_viewMtx[1][1] * y + g_viewMtx[1][2] * z;
}
float TRANSFM2_ViewTransformZ(float x, float y, float z)
{
    return g_viewMtx[2][0] * x + g_viewMtx[2][1] * y + g_viewMtx[2][2] * z;
}
