// The CMD target display's eye-space camera: the display record's rotation made orthonormal, and
// object positions seen from a viewer placed the viewing distance behind the target. Also the
// pure steps of the display's preparation (panel size, camera), which the tests and the fuzz
// target reach without a GPU.
#pragma once

#include <stdint.h>

struct KelvoSceneCamera;
struct QorSnapshotHudCrt;

// Nine i16 rows in 1/32,768 units to an orthonormal 3x3 (rows). A mirrored frame (negative
// determinant) stays mirrored: its third row is flipped for the quaternion and flipped back.
void QorRemasterHudCmdMath_OrthonormalRows(const int16_t rows[9], float out[9]);
// out = (R0 . (O - C), R1 . (O - C), R2 . (O - C) + d); returns out's z. Differences in double.
float QorRemasterHudCmdMath_ObjectEye(const float rotation[9], double distance, const int32_t viewer[3],
                                      const int32_t object[3], float out[3]);
// out = C - O - d R2: from the object towards a viewer d behind C along the view axis.
void QorRemasterHudCmdMath_CameraMinusObject(const float rotation[9], double distance, const int32_t viewer[3],
                                             const int32_t object[3], float out[3]);

// The panel in layout units and the picture in pixels. The panel is the profile's CMD display
// anchor (x, y, w0, h0, in the profile's units) scaled by the HUD scale Hh / Hs, centred on the
// anchor horizontally and standing on its bottom edge.
struct QorRemasterHudCmdPanel {
    float x, y, width, height;  // layout units
    int32_t pixel_width, pixel_height;
};
static_assert(sizeof(QorRemasterHudCmdPanel) == 24, "rectangle and picture size");

// 0 when the anchor has no positive size, the scale is not positive or either picture side
// rounds below 1.
int QorRemasterHudCmdMath_Panel(float anchor_x, float anchor_y, float anchor_width, float anchor_height,
                                float output_scale, int32_t classic_screen_height, float hud_scale,
                                QorRemasterHudCmdPanel *out);

// What the record gives the camera: the classic display size (176 x 144 for 0), the projection
// scale P (512 below 1) and vertical Py, the viewing distance and the rotation (rows, with the
// second and third rows negated for a mirrored record).
struct QorRemasterHudCmdView {
    int32_t display_width, display_height;
    float projection, projection_y;
    double distance;
    float rotation[9];
};

void QorRemasterHudCmdMath_View(const QorSnapshotHudCrt *crt, QorRemasterHudCmdView *out);
// The scene camera at the origin looking along +z, near plane 64, over a W x H viewport.
void QorRemasterHudCmdMath_Camera(const QorRemasterHudCmdView *view, int32_t width, int32_t height,
                                  KelvoSceneCamera *out);
// The aim marker as fractions of the display; 0 when the point is not in front (z not above 0).
int QorRemasterHudCmdMath_Marker(const QorRemasterHudCmdView *view, const float eye_point[3], float *out_x,
                                 float *out_y);
