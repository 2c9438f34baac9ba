/*
 * Works out the camera and geometry of a small target display in plain arithmetic, with nothing
 * kept between calls. A display record first becomes a view, whose size, projection scales and
 * distance have fallbacks for absent values; the camera and marker steps then read that view, so
 * it has to be filled first. The object position and panel steps stand alone and take their inputs
 * as arguments.
 */
#include "remaster/ui/hud_cmd_math.h"

#include <math.h>
#include <string.h>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "scene/scene.h"

static float det3(const float m[9])
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

void QorRemasterHudCmdMath_OrthonormalRows(const int16_t rows[9], float out[9])
{
    float m[9];
    for (int i = 0; i < 9; ++i) m[i] = (float)rows[i] / 32768.0f;
    // A quaternion can only hold a proper rotation, so the sign of the determinant is noted before
    // the conversion and the reflection is put back after it.
    const int mirrored = det3(m) < 0.0f;
    if (mirrored)
        for (int i = 6; i < 9; ++i) m[i] = -m[i];
    float q[4];
    fl_quat_from_rows(m, q);
    const float length = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A zero or non-finite length cannot be divided by, so the identity rotation takes its place.
    if (length > 0.0f && isfinite(length)) {
        for (float &c : q) c /= length;
    } else {
        q[0] = 1, q[1] = q[2] = q[3] = 0;
    }
    fl_quat_to_mat3(q, out);
    if (mirrored)
        for (int i = 6; i < 9; ++i) out[i] = -out[i];
}

static void delta(const int32_t a[3], const int32_t b[3], double out[3])
{
    // The subtraction is done in double because two int32 coordinates can lie 4,000,000,000 apart,
    // as 2,000,000,000 and -2,000,000,000 do.
    for (int i = 0; i < 3; ++i) out[i] = (double)a[i] - (double)b[i];
}

float QorRemasterHudCmdMath_ObjectEye(const float r[9], double distance, const int32_t viewer[3],
                                      const int32_t object[3], float out[3])
{
    double d[3];
    delta(object, viewer, d);
    for (int i = 0; i < 3; ++i) out[i] = (float)(r[i * 3] * d[0] + r[i * 3 + 1] * d[1] + r[i * 3 + 2] * d[2]);
    out[2] = (float)((double)out[2] + distance);
    return out[2];
}

void QorRemasterHudCmdMath_CameraMinusObject(const float r[9], double distance, const int32_t viewer[3],
                                             const int32_t object[3], float out[3])
{
    double d[3];
    delta(viewer, object, d);
    for (int i = 0; i < 3; ++i) out[i] = (float)(d[i] - distance * r[6 + i]);
}

int QorRemasterHudCmdMath_Panel(float anchor_x, float anchor_y, float anchor_width, float anchor_height,
                                float output_scale, int32_t classic_screen_height, float hud_scale,
                                QorRemasterHudCmdPanel *out)
{
    if (!out) return 0;
    memset(out, 0, sizeof *out);
    // Written as negated comparisons so that a NaN size or scale is refused too; the panel is
    // already zeroed by then.
    if (!(anchor_width > 0.0f) || !(anchor_height > 0.0f) || !(output_scale > 0.0f)) return 0;
    const float hs = classic_screen_height > 0 ? (float)classic_screen_height : 480.0f;
    const float hh = hud_scale > 0.0f && isfinite(hud_scale) ? 480.0f * hud_scale : 480.0f;
    // With an anchor 200 wide, a classic height of 960 and HUD scale 1, the factor is 480 / 960
    // and the panel is 100 wide, starting 50 right of the anchor.
    const float w1 = anchor_width * hh / hs, h1 = anchor_height * hh / hs;
    const double pw = nearbyint((double)w1 * output_scale), ph = nearbyint((double)h1 * output_scale);
    // The picture is a render target: a side beyond 16 bits is no panel either.
    if (!(pw >= 1.0 && ph >= 1.0 && pw <= 65535.0 && ph <= 65535.0)) return 0;
    out->x = anchor_x + (anchor_width - w1) * 0.5f;
    out->y = anchor_y + anchor_height - h1;
    out->width = w1, out->height = h1;
    out->pixel_width = (int32_t)pw, out->pixel_height = (int32_t)ph;
    return 1;
}

void QorRemasterHudCmdMath_View(const QorSnapshotHudCrt *crt, QorRemasterHudCmdView *out)
{
    memset(out, 0, sizeof *out);
    out->display_width = crt->viewport_width ? crt->viewport_width : 176;
    out->display_height = crt->viewport_height ? crt->viewport_height : 144;
    out->projection = crt->projection_a < 1 ? 512.0f : (float)crt->projection_a;
    // The vertical scale is the horizontal one times a 16.16 ratio: 65,536 leaves it equal, 32,768
    // halves it, and 0 also means equal.
    out->projection_y = crt->projection_b ? out->projection * (float)crt->projection_b / 65536.0f : out->projection;
    if (crt->distance >= 1) {
        out->distance = crt->distance;
    } else {
        double sum = 0;
        for (int32_t b : crt->backstep) sum += (double)b * (double)b;
        out->distance = sqrt(sum);
    }
    QorRemasterHudCmdMath_OrthonormalRows(crt->rows, out->rotation);
    // Two negated rows leave the determinant's sign alone, so a mirrored record still gives a
    // mirrored rotation.
    if (det3(out->rotation) < 0.0f)
        for (int i = 3; i < 9; ++i) out->rotation[i] = -out->rotation[i];
}

void QorRemasterHudCmdMath_Camera(const QorRemasterHudCmdView *view, int32_t width, int32_t height,
                                  KelvoSceneCamera *out)
{
    memset(out, 0, sizeof *out);
    out->orientation[0] = 1.0f;
    out->near_plane = 64.0f;
    // Half the display in whole pixels, as the classic projection centres it.
    out->half_angle_x = atanf((float)(view->display_width / 2) / view->projection);
    out->half_angle_y = atanf((float)(view->display_height / 2) / view->projection_y);
    out->viewport[2] = width, out->viewport[3] = height;
}

int QorRemasterHudCmdMath_Marker(const QorRemasterHudCmdView *view, const float p[3], float *out_x, float *out_y)
{
    if (!(p[2] > 0.0f)) return 0;
    // A point on the axis lands at 0.5, 0.5. Nothing is clamped, so a point outside the display
    // gives a fraction below 0 or above 1.
    const float x = view->projection * p[0] / p[2] / (float)view->display_width + 0.5f;
    const float y = view->projection_y * p[1] / p[2] / (float)view->display_height + 0.5f;
    if (!isfinite(x) || !isfinite(y)) return 0;
    *out_x = x, *out_y = y;
    return 1;
}
