// The remastered flight scene: each flight frame's 3D scene built from the committed snapshot,
// the flight camera and its projections, and the frame's presentation (tone-mapped with bloom
// into "qor.flight.present" and composed as a texture, or drawn straight into the swap chain).
#pragma once

#include <stdint.h>

#include "remaster/flight/hyperspace.h"
#include "scene/scene.h"
#include "scene/world.h"

struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoScenePresentChain;
struct KelvoTexture;
struct QorSnapshot;
struct QorSnapshotCamera;
struct QorRemasterAssets;
struct QorSnapshotMapEntry;
struct QorSnapshotFlightObject;

// The camera of one flight frame. The camera position is relative to `origin`; the viewport is
// the render size; `scale` is the render height over the classic view height.
struct QorRemasterFlightView {
    KelvoSceneCamera camera;
    float view_proj[16];  // rows
    KelvoWorldPos origin;
    int32_t viewport[4];  // x, y, width, height
    float scale;
};
static_assert(sizeof(QorRemasterFlightView) == 160, "camera, matrix, origin, viewport, scale");

// The fixed pools of one frame.
enum {
    QOR_REMASTER_FLIGHT_MAX_BILLBOARDS = 2048,
    QOR_REMASTER_FLIGHT_MAX_BACKDROP_QUADS = 8160,
    QOR_REMASTER_FLIGHT_MAX_LIGHTS = 256,
    QOR_REMASTER_FLIGHT_MAX_DEFERRED = 1664,
    QOR_REMASTER_FLIGHT_MAX_LENS_SOURCES = 4,
};

// ---- The view and projections ----

// 0 for a null pointer or a size below 1; else the view with the camera's own position as origin.
int QorRemasterFlight_BuildView(const QorSnapshotCamera *camera, int32_t width, int32_t height,
                                QorRemasterFlightView *out);
// The same against any integer origin. A classic view size of 0 falls back on the screen size,
// then 640 x 480; a focal length not above 0 counts as 512.
void fl_build_view_at_origin(const QorSnapshotCamera *camera, const KelvoWorldPos *origin, int32_t width,
                             int32_t height, QorRemasterFlightView *out);
// Rotation rows of a quaternion (w, x, y, z).
void fl_quat_to_mat3(const float q[4], float out[9]);
// The quaternion (w, x, y, z) of rotation rows: the trace method, else the largest diagonal
// element's branch; not normalised.
void fl_quat_from_rows(const float m[9], float q[4]);
// Output pixels of a camera-local point; 0 when not in front (depth not above 0), the depth
// written even then (depth may be null).
int QorRemasterFlight_ProjectLocal(const QorRemasterFlightView *view, const float local[3], float *out_x, float *out_y,
                                   float *out_depth);
int QorRemasterFlight_ProjectWorldI32(const QorRemasterFlightView *view, const KelvoWorldPos *position, float *out_x,
                                      float *out_y, float *out_depth);
// A view-space point (x right, y down, z forward) through the half angles and offsets.
int QorRemasterFlight_ProjectView(const QorRemasterFlightView *view, const float point[3], float *out_x, float *out_y);

// ---- The frame ----

// The texture to present (the tone-mapped present target, or the scene colour when the frame goes
// straight to the swap chain), or null on failure or when nothing was drawn.
KelvoTexture *QorRemasterFlight_Render(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                       QorRemasterAssets *assets, int32_t width, int32_t height, int32_t direct);
void QorRemasterFlight_Shutdown(void);
// Set, the frames leave out the HUD layers: while the classic picture, its own HUD drawn in it,
// shows through a fading HD frame, only one HUD is to be seen. Cleared by Shutdown.
void QorRemasterFlight_SetHudWithheld(int withheld);
// The frame view of the last frame (the HUD and tests read it); null before the first.
const QorRemasterFlightView *QorRemasterFlight_FrameView(void);
// The frame's own scene (null before the first frame); tests read its instances and lights.
KelvoScene *QorRemasterFlight_Scene(void);
// The map view's object callback: a class-2 entry's billboard, else the object's mesh with its
// hull marks and engine glows (and a wreck's flames for class 0); 1 unless an argument is missing.
struct FlMapSubmitUser {
    KelvoCommandBuffer *command_buffer;
    QorRemasterAssets *assets;
};
int fl_map_submit_object(const QorSnapshotMapEntry *entry, const QorSnapshotFlightObject *object, uint32_t index,
                         void *user);
// What the last frame counted of its point-light pool: the lights that reached the scene, those
// dropped at the cap and those refused as invalid (any pointer may be null).
void QorRemasterFlight_GetFramePointLightCounts(uint32_t *out_count, uint32_t *out_dropped, uint32_t *out_invalid);

// ---- Presentation ----

int QorRemasterFlight_DirectPresentationReady(void);
// Prepares the swap-chain present chain; 0 when the platform cannot draw this size directly.
int QorRemasterFlight_CanDirectPresent(int32_t width, int32_t height);
KelvoTexture *QorRemasterFlight_ResolvePresentation(KelvoCommandBuffer *command_buffer, int32_t direct);
// 1 when the swap-chain layer was queued.
int QorRemasterFlight_SubmitDirectPresentation(void);
// Forgets the previous frame ("flight rendering resumed").
void QorRemasterFlight_InvalidateHistory(void);

// The pieces of the frame the tests reach directly.
void fl_draw_present(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                     KelvoScenePresentChain *chain, int32_t width, int32_t height);
void fl_direct_present_callback(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                                int32_t width, int32_t height, void *user);
void fl_draw_before_opaque(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, int32_t width, int32_t height,
                           void *user);
void fl_destroy_sized_resources(void);
// What the last fl_draw_present drew: 1 for the image, plus one for each HUD layer.
int32_t fl_present_layers_drawn(void);

// What the last hyperspace frame built: its tunnel frame and time, whether the player's craft was
// found, the directional lights it lit with, whether the tunnel's environment was given, the point
// lights, whether the cockpit was drawn, and whether the tunnel, streaks or flash were drawn.
struct FlHyperspaceFrameInfo {
    QorRemasterHyperspaceTunnelFrame frame;
    float time;
    int32_t craft_found;
    uint32_t directional_count;
    int32_t environment;
    uint32_t point_lights;
    int32_t cockpit;
    int32_t drawn;
};
const FlHyperspaceFrameInfo *fl_hyperspace_frame_info(void);
// The frame's hyperspace renderer (null before the first frame).
const QorRemasterHyperspace *QorRemasterFlight_Hyperspace(void);
