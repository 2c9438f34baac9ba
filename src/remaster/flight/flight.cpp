/*
 * Renders one frame of the flight scene from a captured snapshot and hands the result back as a
 * texture or as a layer drawn straight into the swap chain. QorRemasterFlight_Render is the way
 * in: it makes the lasting renderers and the size-bound targets, builds the view with the camera
 * as origin, then picks the map, hyperspace or normal frame. Those derive quads and lights, open
 * the scene with KelvoScene_Begin, submit, render, and finish in fl_present with bloom and
 * tonemap. All of them share the one static state s, so origin, eye and camera rotation must be
 * set before the steps that read them, and nothing here is reentrant. In direct mode the tonemap
 * and HUD are put off until the submitted layer's callback runs.
 */
#include "remaster/flight/flight.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "host/capture/snapshot_export.h"
#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/render_backend.h"
#include "platform/time.h"
#include "remaster/flight/effects.h"
#include "remaster/flight/flight_billboards.h"
#include "remaster/flight/flight_map.h"
#include "remaster/flight/flight_motion.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/glow_marks.h"
#include "remaster/flight/hyperspace.h"
#include "remaster/flight/ship.h"
#include "remaster/flight/sky_stars.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/qor_remaster.h"
#include "scene/scene_bloom.h"
#include "scene/scene_present.h"

static const char channel[] = "qor.remaster";

// Object genera and classes the frame tells apart.
enum {
    GENUS_LASER = 6,
    GENUS_WARHEAD = 7,
    GENUS_SPRITE = 11,
    GENUS_EXPLOSION = 13,
    GENUS_STATIC = 15,
    GENUS_WRECK = 21,
    TYPE_DEBRIS = 222,
    TYPE_BEAM = 306,
    // The scene colour and the present target share this format, and ensure_renderers makes
    // present_chain for the same one, so the three have to change together.
    PRESENT_FORMAT = KELVO_TEXTURE_FORMAT_RGBA16F,
};

// Three lifetimes sit side by side: renderers and present chains live until Shutdown, the scene,
// bloom and present target are replaced together when size or sample count changes, and the rest
// is frame data. All zeros is the valid starting state, which Shutdown restores.
struct QorRemasterFlightState {
    // Renderers.
    KelvoScene *scene;
    QorRemasterTrails *trails;
    QorRemasterParticles *particles;
    QorRemasterHyperspace *hyperspace;
    QorRemasterSkyStars *stars;
    // Must agree with the pass hook's user pointer, since fl_draw_before_opaque casts that pointer
    // to one renderer or the other by this value.
    int32_t hook_mode;  // 0 none, 1 hyperspace tunnel, 2 procedural stars
    // What the sized resources were made for. Zero after they are destroyed, which cannot match a
    // requested size of at least 1 and so forces a rebuild.
    int32_t render_width, render_height, msaa_samples;
    // Present resources.
    KelvoSceneBloom *bloom;
    KelvoTexture *present_target;
    KelvoScenePresentChain *present_chain;
    // Made on demand for swapchain_format and remade when the swap chain reports another format.
    // present_chain cannot stand in for it, being fixed to the off-screen format.
    KelvoScenePresentChain *swapchain_chain;
    KelvoTextureFormat swapchain_format;
    KelvoSampler *present_sampler;
    // Frame output.
    KelvoTexture *scene_color, *bloom_texture;
    // Nonzero while scene_color waits to be tonemapped by the swap-chain callback. A new resolve
    // clears it first, and so does destroying the sized resources, because the texture it vouches
    // for goes with the scene.
    int32_t direct_ready;
    // Motion context and temporal history, and the previous view against this frame's origin.
    FlHistory history;
    // The previous snapshot's camera, but placed relative to this frame's origin. Both frames'
    // matrices then take the same scene-space positions, which is what makes their difference a
    // motion.
    QorRemasterFlightView previous_view;
    float previous_rotation[9];
    int32_t output_width, output_height;
    // Frame scratch.
    const QorSnapshot *current;
    // Rebuilt from the view's quaternion and not copied from the snapshot rows, so sprites and
    // cockpit turn exactly as the scene camera does.
    float camera_rotation[9];
    // World position of the current camera. Whatever is submitted is measured from here, which
    // keeps the floats small near the viewer however far out the craft flies.
    KelvoWorldPos origin;
    float eye[3];
    QorRemasterFlightView view;
    // Set by the first frame that gets as far as building a view and kept until Shutdown.
    int32_t view_valid;
    QorRemasterSpriteFrame effects_frame;
    int32_t effects_frame_ok;
    // Pending billboards, backdrop quads and lens flares.
    FlBillboardList billboards;
    QorRemasterFlightBackdropQuad backdrops[QOR_REMASTER_FLIGHT_MAX_BACKDROP_QUADS];
    uint32_t backdrop_count;
    QorRemasterFlightLensSource lens_sources[QOR_REMASTER_FLIGHT_MAX_LENS_SOURCES];
    // Set back to 0 when the flare sprites cannot be resolved, so a nonzero count goes with usable
    // lens_frames.
    uint32_t lens_count;
    FlLensFrames lens_frames;
    int32_t lens_ready;
    // Point-light pool.
    FlLightPool pool;
    // Deferred projectiles and mesh tables.
    KelvoSceneMeshInstance deferred[QOR_REMASTER_FLIGHT_MAX_DEFERRED];
    uint32_t deferred_count;
    // Mesh instances point at tables in this pool, so it is reset at the start of a frame's
    // submissions and not between them.
    FlTablePool tables;
    // These outlast the render call on purpose: a direct present draws later, from the callback,
    // and still needs them to choose the HUD layers and switch bloom off for the map.
    int32_t map_mode, hide_hud, hud_withheld;
    int32_t layers_drawn;
    // What the last hyperspace frame built (the tests read it).
    FlHyperspaceFrameInfo hyperspace_info;
};

static QorRemasterFlightState s;

// Each HUD layer draws inside a debug marker of its name; the count is what the tests read.
static void hud_render_layer(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                             int32_t height, const char *marker, int32_t layer)
{
    Kelvo_GpuDebugMarker(pass, marker);
    // Layers 0 and 1 are the two passes of target boxes around the fixed HUD; the number is handed
    // on so that the HUD knows which pass it is drawing.
    switch (layer) {
        case 0:
        case 1:
            QorRemasterHud_RenderTargetBoxes(cb, pass, target, width, height, layer);
            break;
        case 2:
            QorRemasterHud_RenderFixed(cb, pass, target, width, height);
            break;
        case 3:
            QorRemasterHud_RenderCmd(cb, pass, target, width, height);
            break;
        case 4:
            QorRemasterHud_RenderText(cb, pass, target, width, height);
            break;
        default:
            break;
    }
    // The scene itself counts as one, so a normal present with its HUD ends at 6 (scene, boxes,
    // fixed, boxes, CMD, text) and a map present at 5 (scene, fixed, CMD, text, deferred text).
    s.layers_drawn++;
}

// ---- The view and projections ----

void fl_quat_to_mat3(const float q[4], float m[9])
{
    // The order is w, x, y, z and the quaternion must be of unit length, as nothing normalises it
    // here. A quarter turn about z, (0.7071, 0, 0, 0.7071), gives m[0] = 0, m[1] = -1 and m[3] =
    // 1.
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    m[0] = 1 - 2 * (y * y + z * z), m[1] = 2 * (x * y - w * z), m[2] = 2 * (x * z + w * y);
    m[3] = 2 * (x * y + w * z), m[4] = 1 - 2 * (x * x + z * z), m[5] = 2 * (y * z - w * x);
    m[6] = 2 * (x * z - w * y), m[7] = 2 * (y * z + w * x), m[8] = 1 - 2 * (x * x + y * y);
}

// Inverse of fl_quat_to_mat3 for a pure rotation given by rows. The four branches pick a component
// known to be large and divide by it, since dividing by one near zero would blow up the rounding
// error.
void fl_quat_from_rows(const float m[9], float q[4])
{
    const float t = m[0] + m[4] + m[8];
    // A positive trace means w is large enough to divide by. The identity has t = 3, so r = 4 and
    // q = (1, 0, 0, 0).
    if (t > 0.0f) {
        const float r = 2.0f * sqrtf(t + 1.0f);
        q[0] = r / 4, q[1] = (m[7] - m[5]) / r, q[2] = (m[2] - m[6]) / r, q[3] = (m[3] - m[1]) / r;
    } else if (m[0] > m[4] && m[0] > m[8]) {
        // Reached by half turns, where w vanishes. For a half turn about x the diagonal is 1, -1,
        // -1: the trace is -1, r = 2 * sqrt(4) = 4 and q = (0, 1, 0, 0).
        const float r = 2.0f * sqrtf(1.0f + m[0] - m[4] - m[8]);
        q[0] = (m[7] - m[5]) / r, q[1] = r / 4, q[2] = (m[1] + m[3]) / r, q[3] = (m[2] + m[6]) / r;
    } else if (m[4] > m[8]) {
        const float r = 2.0f * sqrtf(1.0f + m[4] - m[0] - m[8]);
        q[0] = (m[2] - m[6]) / r, q[1] = (m[1] + m[3]) / r, q[2] = r / 4, q[3] = (m[5] + m[7]) / r;
    } else {
        const float r = 2.0f * sqrtf(1.0f + m[8] - m[0] - m[4]);
        q[0] = (m[3] - m[1]) / r, q[1] = (m[2] + m[6]) / r, q[2] = (m[5] + m[7]) / r, q[3] = r / 4;
    }
}

// Turns a captured camera into a scene camera and projection, measured from an origin the caller
// chooses. That freedom lets motion_context place last frame's camera in this frame's space. Width
// and height must be at least 1, as the aspect ratio divides by height; the callers check this
// beforehand.
void fl_build_view_at_origin(const QorSnapshotCamera *c, const KelvoWorldPos *origin, int32_t width, int32_t height,
                             QorRemasterFlightView *out)
{
    memset(out, 0, sizeof *out);
    // The classic size the camera was meant for: its viewport if set, else the screen, else 640 by
    // 480. It is never zero then, and the divisions below rely on that.
    const float classic_w = c->viewport_width ? c->viewport_width : c->screen_width > 0 ? c->screen_width : 640;
    const float classic_h = c->viewport_height ? c->viewport_height : c->screen_height > 0 ? c->screen_height : 480;
    const float half_w = classic_w * 0.5f, half_h = classic_h * 0.5f;
    out->origin = *origin;
    const KelvoWorldPos position = {c->position[0], c->position[1], c->position[2]};
    KelvoWorld_LocalI32(origin, &position, out->camera.position);
    // Focal length in classic pixels, with 512 standing in when the capture holds none, so the
    // angle below stays finite.
    const float f = c->projection_scale > 0 ? (float)c->projection_scale : 512.0f;
    KelvoSceneCamera *cam = &out->camera;
    // The vertical angle comes from the classic picture alone: 480 lines at a focal length of 512
    // give atan(240 / 512), about 25.1 degrees to each side of the axis.
    cam->half_angle_y = atanf(half_h / f);
    // The horizontal angle follows from the output's aspect ratio, so a wider window shows more at
    // the sides and does not stretch the picture. At 1920x1080 the half tangent is 1.778 * 0.46875
    // = 0.833.
    cam->half_angle_x = atanf((float)width / (float)height * tanf(cam->half_angle_y));
    cam->near_plane = 1.0f;
    // Shift of the optical centre as a fraction of half the width: a centre of 320 in a 640 wide
    // picture gives 0.
    cam->offset_x = ((float)c->viewport_center_x - half_w) / half_w;
    // Classic rows count downwards while the offset counts upwards, hence the reversed difference.
    // A centre at row 200 of 480 gives (240 - 200) / 240 = 0.167, above the middle.
    cam->offset_y = (half_h - ((float)c->viewport_center_y + (float)c->projection_y_offset)) / half_h;
    fl_quat_from_rows(c->rows, cam->orientation);
    cam->viewport[0] = cam->viewport[1] = 0;
    cam->viewport[2] = width, cam->viewport[3] = height;
    out->viewport[0] = out->viewport[1] = 0;
    out->viewport[2] = width, out->viewport[3] = height;
    // Output pixels per classic pixel, by height: 1080 / 480 = 2.25.
    out->scale = (float)height / classic_h;
    // Has to stay last, since it reads the angles, offsets, orientation and position filled in
    // above.
    KelvoScene_ComputeViewProj(nullptr, cam, out->view_proj);
}

// The view with the camera itself as origin, for callers outside the frame. Touches none of the
// shared state, and leaves out unwritten when it returns 0 for a null pointer or an empty size.
int QorRemasterFlight_BuildView(const QorSnapshotCamera *camera, int32_t width, int32_t height,
                                QorRemasterFlightView *out)
{
    if (!camera || !out || width < 1 || height < 1) return 0;
    const KelvoWorldPos origin = {camera->position[0], camera->position[1], camera->position[2]};
    fl_build_view_at_origin(camera, &origin, width, height, out);
    return 1;
}

static float row_dot(const float *row, const float p[3])
{
    // The point's fourth coordinate is taken as 1, so row[3] is added as the translation.
    return row[0] * p[0] + row[1] * p[1] + row[2] * p[2] + row[3];
}

// Maps a scene-space point to output pixels through the view's matrix. Returns 1 only for a point
// in front of the camera; it does not test whether the pixel lies inside the viewport.
int QorRemasterFlight_ProjectLocal(const QorRemasterFlightView *view, const float p[3], float *out_x, float *out_y,
                                   float *out_depth)
{
    if (!view || !p) return 0;
    const float *m = view->view_proj;
    const float w = row_dot(m + 12, p);
    // Written before the tests below, so a caller learns the depth even of a point behind the
    // camera, or with no x and y to fill in.
    if (out_depth) *out_depth = w;
    // Written as a negated comparison so that a NaN depth is refused along with zero and negative
    // ones.
    if (!(w > 0.0f) || !out_x || !out_y) return 0;
    *out_x = (row_dot(m, p) / w + 1.0f) * 0.5f * (float)view->viewport[2] + (float)view->viewport[0];
    *out_y = (1.0f - row_dot(m + 4, p) / w) * 0.5f * (float)view->viewport[3] + (float)view->viewport[1];
    return 1;
}

// The same for a world position, first brought into the view's own origin. All of the view, not
// just its matrix, must therefore belong to one frame.
int QorRemasterFlight_ProjectWorldI32(const QorRemasterFlightView *view, const KelvoWorldPos *position, float *out_x,
                                      float *out_y, float *out_depth)
{
    if (!view || !position) return 0;
    float local[3];
    KelvoWorld_LocalI32(&view->origin, position, local);
    // Unlike in ProjectLocal, a missing x or y pointer ends the call before any depth is written.
    if (!out_x || !out_y) return 0;
    return QorRemasterFlight_ProjectLocal(view, local, out_x, out_y, out_depth);
}

// Projects a point that is already in camera space, with x to the right, y down and z forward,
// from the angles and offsets instead of the matrix.
int QorRemasterFlight_ProjectView(const QorRemasterFlightView *view, const float p[3], float *out_x, float *out_y)
{
    if (!view || !p || !out_x || !out_y || !(p[2] > 0.0f)) return 0;
    const KelvoSceneCamera *c = &view->camera;
    const float nx = p[0] / (p[2] * tanf(c->half_angle_x)) + c->offset_x;
    // Camera y points down, so it is subtracted. With a half tangent of 0.46875 and no offset, the
    // point (0, 1, 2) gives ny = -1.067, which is row 1116 of 1080, just below the picture.
    const float ny = c->offset_y - p[1] / (p[2] * tanf(c->half_angle_y));
    *out_x = (nx + 1.0f) * 0.5f * (float)view->viewport[2] + (float)view->viewport[0];
    *out_y = (1.0f - ny) * 0.5f * (float)view->viewport[3] + (float)view->viewport[1];
    return 1;
}

// ---- Presentation ----

static void add_reset(uint32_t reason) { fl_history_add_reset(&s.history, reason); }

// Drops whatever depends on the output size or sample count, along with the history that was built
// on it. Used before a rebuild and at shutdown; afterwards the state reads as if no frame had been
// drawn, and presenting does nothing.
void fl_destroy_sized_resources(void)
{
    s.direct_ready = 0;
    // Both textures belong to the scene and the bloom destroyed below. They are forgotten first,
    // as the draw and resolve paths take a null scene_color to mean there is nothing to show.
    s.scene_color = s.bloom_texture = nullptr;
    Kelvo_DestroyRenderTarget(s.present_target);
    s.present_target = nullptr;
    KelvoSceneBloom_Destroy(s.bloom);
    s.bloom = nullptr;
    KelvoScene_Destroy(s.scene);
    s.scene = nullptr;
    s.render_width = s.render_height = s.msaa_samples = 0;
    fl_history_clear_motion(&s.history);
    s.current = nullptr;
    // Recorded so that the next temporal step starts afresh and can report why.
    add_reset(QOR_REMASTER_RESET_SIZED_RESOURCES);
}

// Stays in force over later frames until it is called again, whereas hide_hud is set anew by the
// frames themselves.
void QorRemasterFlight_SetHudWithheld(int withheld) { s.hud_withheld = withheld != 0; }

// For the caller to use when frames resume after a pause in drawing: the last snapshot is no
// longer one frame old, and blending with it would smear.
void QorRemasterFlight_InvalidateHistory(void)
{
    fl_history_clear_motion(&s.history);
    add_reset(QOR_REMASTER_RESET_RENDERING_RESUMED);
}

int32_t fl_present_layers_drawn(void) { return s.layers_drawn; }

// Draws tonemapped scene plus HUD into a pass that is already open, for the off-screen target and
// for the swap chain alike. The chain must have been made for the format of that target. HUD data
// must have been prepared earlier in the frame by QorRemasterHud_PrepareFrame.
void fl_draw_present(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, KelvoScenePresentChain *chain,
                     int32_t width, int32_t height)
{
    // Cleared before the checks, so a present that draws nothing reports 0 and not the last
    // frame's count.
    s.layers_drawn = 0;
    if (!cb || !pass || !target || !chain || !s.scene_color || !s.present_sampler) return;
    const KelvoRect rect = {0, 0, width, height};
    Kelvo_SetViewport(pass, &rect);
    Kelvo_SetScissor(pass, &rect);
    static const float tint[4] = {1, 1, 1, 1};
    // The map gets a bloom strength of 0; fl_present makes no bloom texture for it either.
    KelvoScenePresentChain_Draw(chain, pass, s.scene_color, s.present_sampler, s.bloom_texture,
                                s.map_mode ? 0.0f : KelvoSceneBloom_Intensity(), s.render_width, s.render_height, 1.0f,
                                tint, 0.0f);
    s.layers_drawn = 1;
    // The scene is already drawn here, so hiding the HUD leaves the count at 1.
    if (s.hide_hud || s.hud_withheld) return;
    // The boxes are split so that some lie under the fixed instruments and some over them; the
    // order of these calls is the stacking order. The map has no target boxes.
    if (!s.map_mode) hud_render_layer(cb, pass, target, width, height, "HUD target boxes before fixed", 0);
    hud_render_layer(cb, pass, target, width, height, "HUD fixed", 2);
    if (!s.map_mode) hud_render_layer(cb, pass, target, width, height, "HUD target boxes after fixed", 1);
    hud_render_layer(cb, pass, target, width, height, "HUD CMD", 3);
    hud_render_layer(cb, pass, target, width, height, "HUD text", 4);
    // Map text that was held back goes on top of all the HUD layers.
    if (s.map_mode) {
        Kelvo_GpuDebugMarker(pass, "Flight map deferred text");
        QorRemasterFlightMap_RenderDeferredText(cb, pass, target);
        s.layers_drawn++;
    }
}

// Keeps or remakes the swap-chain present chain for the swap chain's format; 0 when unknown or
// when the chain cannot be made (a fatal renderer error is requested then).
static int ensure_swapchain_chain(void)
{
    const KelvoTextureFormat format = Kelvo_SwapchainFormat();
    // Without a known format there is nothing to build for. This is not treated as an error, and
    // the caller can use the off-screen path.
    if (format == KELVO_TEXTURE_FORMAT_NONE) return 0;
    if (s.swapchain_chain && s.swapchain_format == format) return 1;
    KelvoScenePresentChain_Destroy(s.swapchain_chain);
    s.swapchain_chain = KelvoScenePresentChain_Create(format);
    // After a failed creation the format is stored as none beside a null chain, so a later call
    // tries again.
    s.swapchain_format = s.swapchain_chain ? format : KELVO_TEXTURE_FORMAT_NONE;
    if (!s.swapchain_chain) {
        Kelvo_RequestFatalRendererError("direct flight presentation resource creation");
        return 0;
    }
    return 1;
}

// Not a pure query: it also builds the swap-chain chain, so the resolve that follows finds it
// ready and a failure shows up before the frame is committed to the direct path.
int QorRemasterFlight_CanDirectPresent(int32_t width, int32_t height)
{
    if (!Kelvo_CanRenderDirectToSwapchain(width, height)) return 0;
    return ensure_swapchain_chain();
}

// Turns the last rendered scene colour into what the caller shows. Off-screen it records the
// tonemap and HUD now and returns the finished texture. In direct mode it returns the scene colour
// untouched and merely marks it ready, and nothing reaches the window until
// SubmitDirectPresentation is called.
KelvoTexture *QorRemasterFlight_ResolvePresentation(KelvoCommandBuffer *cb, int32_t direct)
{
    s.direct_ready = 0;
    if (!s.scene_color || !s.present_sampler) return nullptr;
    if (direct) {
        if (!ensure_swapchain_chain()) return nullptr;
        // Set only once the chain exists, as the callback draws with it without building one.
        s.direct_ready = 1;
        return s.scene_color;
    }
    if (!cb || !s.present_chain || !s.present_target) return nullptr;
    KelvoRenderPassDesc desc = {};
    desc.color_target = s.present_target;
    // The tonemap blends over what the target holds (premultiplied): it starts transparent, as a
    // discarded target would give whatever memory a freed target left, NaN included.
    desc.color_clear = 1;
    desc.command_buffer = cb;
    desc.label = "Velmora flight tonemap + bloom";
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
    if (!pass) return nullptr;
    // The HUD goes into the same pass as the tonemap, so the returned texture already holds both.
    fl_draw_present(cb, pass, s.present_target, s.present_chain, s.render_width, s.render_height);
    Kelvo_EndRenderPass(pass);
    return Kelvo_RenderTargetGetTexture(s.present_target);
}

int QorRemasterFlight_DirectPresentationReady(void) { return s.direct_ready; }

// Run by the swap chain's own pass, some time after the render call has returned. It therefore
// leans on state that outlives the frame: scene_color, the bloom texture, the map and HUD flags
// and the render size.
void fl_direct_present_callback(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                                int32_t height, void *)
{
    // Reset here as well, since the size check below can return before fl_draw_present gets to do
    // it.
    s.layers_drawn = 0;
    // A window that changed size since the frame was rendered gets nothing rather than a stretch.
    if (!s.direct_ready || width != s.render_width || height != s.render_height) return;
    fl_draw_present(cb, pass, target, s.swapchain_chain, width, height);
}

// Second half of a direct present, valid after a render or resolve in direct mode. Returns 0 when
// nothing is ready or the layer is refused.
int QorRemasterFlight_SubmitDirectPresentation(void)
{
    if (!s.direct_ready) return 0;
    // The layer carries the size the frame was rendered at, the same size the callback compares
    // with the window's.
    KelvoSwapchainLayerDesc layer = {fl_direct_present_callback, nullptr, s.render_width, s.render_height,
                                     "Velmora flight direct presentation"};
    return Kelvo_SubmitSwapchainRenderLayer(&layer) ? 1 : 0;
}

// Bloom and resolve after a successful scene render.
static KelvoTexture *fl_present(KelvoCommandBuffer *cb, int32_t direct)
{
    // Fetched again after each render and not kept from creation, as the present code must sample
    // the target this render left its colour in.
    s.scene_color = KelvoScene_SceneRt(s.scene);
    // Cleared first, so that with bloom off, or in the map, the tonemap does not pick up an older
    // frame's bloom.
    s.bloom_texture = nullptr;
    if (!s.scene_color) {
        s.direct_ready = 0;
        return nullptr;
    }
    if (!s.map_mode && s.bloom && KelvoSceneBloom_Intensity() > 0.0f) {
        // Failing the command buffer as well as returning null tells the owner of the buffer that
        // its recording is incomplete.
        if (!KelvoSceneBloom_Apply(s.bloom, cb, s.scene_color, s.render_width, s.render_height, s.render_height)) {
            Kelvo_CommandBufferSetFailure(cb, "Flight bloom recording failed");
            return nullptr;
        }
        s.bloom_texture = KelvoSceneBloom_ColorRt(s.bloom);
        if (!s.bloom_texture) {
            Kelvo_CommandBufferSetFailure(cb, "Flight bloom produced no output");
            return nullptr;
        }
    }
    return QorRemasterFlight_ResolvePresentation(cb, direct);
}

// The scene calls this before its opaque meshes, so the tunnel or the stars end up behind
// everything. The user pointer is a hyperspace renderer in mode 1 and a star renderer in mode 2;
// in mode 0 nothing is drawn.
void fl_draw_before_opaque(KelvoCommandBuffer *cb, KelvoRenderPass *pass, int32_t width, int32_t height, void *user)
{
    if (s.hook_mode == 1) QorRemasterHyperspace_Draw(cb, pass, width, height, (QorRemasterHyperspace *)user);
    if (s.hook_mode == 2) QorRemasterSkyStars_Draw(cb, pass, width, height, (QorRemasterSkyStars *)user);
}

// ---- Set-up ----

static int ensure_renderers(const QorRemasterSkySettings *sky)
{
    // Each renderer is made once and kept. When a later one fails, the earlier ones stay, and the
    // next frame carries on from the one that is missing.
    if (!s.trails && !(s.trails = QorRemasterTrails_Create())) {
        Kelvo_LogError(channel, "flight: trail renderer create failed");
        return 0;
    }
    if (!s.particles && !(s.particles = QorRemasterParticles_Create())) {
        Kelvo_LogError(channel, "flight: particle renderer create failed");
        return 0;
    }
    // These settings serve the creation; fl_render_hyperspace passes the current ones again for
    // each jump frame.
    if (!s.hyperspace) {
        QorRemasterHyperspaceTunnelSettings tunnel = {};
        QorRemasterFlight_GetHyperspaceTunnel(&tunnel);
        if (!(s.hyperspace = QorRemasterHyperspace_Create(&tunnel))) {
            Kelvo_LogError(channel, "flight: hyperspace renderer create failed");
            return 0;
        }
    }
    // The star renderer is made the first time the procedural sky is asked for. It then stays,
    // even if the setting changes back.
    if (sky->mode == 1 && !s.stars) {
        s.stars = QorRemasterSkyStars_Create();
        if (!s.stars) {
            Kelvo_LogError(channel, "flight: starfield renderer create failed");
            return 0;
        }
    }
    if (!s.present_chain) s.present_chain = KelvoScenePresentChain_Create(KELVO_TEXTURE_FORMAT_RGBA16F);
    if (!s.present_sampler) {
        KelvoSamplerDesc desc = {};
        desc.min_filter = desc.mag_filter = 1;
        s.present_sampler = Kelvo_CreateSampler(&desc);
    }
    // Chain and sampler are checked together after both attempts; whichever succeeded is kept for
    // the next try.
    if (!s.present_chain || !s.present_sampler) {
        Kelvo_LogError(channel, "flight: present resources create failed");
        return 0;
    }
    return 1;
}

// Keeps the scene, bloom and present target in step with the output size and sample count. Any
// difference replaces the whole set, which also loses the motion history.
static int ensure_sized_resources(int32_t width, int32_t height)
{
    const int32_t msaa = QorRemaster_MsaaSampleCount();
    // The pointers are tested as well as the numbers, because a build that broke off halfway has
    // already stored its size.
    if (s.scene && s.bloom && s.present_target && s.render_width == width && s.render_height == height &&
        s.msaa_samples == msaa)
        return 1;
    fl_destroy_sized_resources();
    QorRemasterTemporalSettings temporal = {};
    QorRemasterFlight_GetTemporal(&temporal);
    // The temporal mode and sharpness are given at creation, and the frames set the temporal state
    // again through KelvoScene_SetTemporal.
    const KelvoSceneDesc desc = {width, height,        PRESENT_FORMAT,     1,
                                 msaa,  temporal.mode, temporal.sharpness, 0.0244140625f};
    s.scene = KelvoScene_Create(&desc);
    if (!s.scene) {
        Kelvo_LogError(channel, "flight: scene create failed at %dx%d", width, height);
        return 0;
    }
    // Stored as soon as the scene exists. If a later step fails, bloom or the present target is
    // still null, so the next call does not mistake the half-built set for a match.
    s.render_width = width, s.render_height = height, s.msaa_samples = msaa;
    KelvoScene_SetClearColor(s.scene, 0.0f, 0.0f, 0.0024058591f, 1.0f);
    if (!KelvoScene_SetMeshSampler(s.scene, fl_mesh_sampler())) {
        Kelvo_LogError(channel, "flight: scene mesh sampler configuration failed");
        return 0;
    }
    s.bloom = KelvoSceneBloom_Create(width, height);
    if (!s.bloom) {
        Kelvo_LogError(channel, "flight: bloom create failed");
        return 0;
    }
    const KelvoRenderTargetDesc target = {width, height, PRESENT_FORMAT, 1, 0, "qor.flight.present"};
    s.present_target = Kelvo_CreateRenderTarget(&target);
    if (!s.present_target) {
        Kelvo_LogError(channel, "flight: present target create failed");
        return 0;
    }
    Kelvo_LogInfo(channel, "flight render targets: %dx%d", width, height);
    return 1;
}

// ---- The frame's steps ----

static int in_camera_region(const QorSnapshot *snap, const QorSnapshotFlightObject *o)
{
    // Objects carry the region they are in, and just those sharing the camera's region are drawn
    // or give light.
    return o->render_region == snap->camera.region;
}

static const QorSnapshotFlightObject *find_anchor(const QorSnapshot *snap) { return fl_find_anchor(snap); }

static int casts_object_light(const QorSnapshot *snap, const QorSnapshotFlightObject *o)
{
    // Objects of other slot classes give no light of their own, whatever their genus.
    if (o->slot_class != 1 && o->slot_class != 2) return 0;
    const uint8_t g = o->genus;
    if (g == GENUS_LASER || g == GENUS_WARHEAD || g == GENUS_EXPLOSION || g == GENUS_STATIC) return 1;
    if (o->type == 324) return 1;
    // Type 59 counts as a light just in a battle station mission whose snapshot holds no
    // directional light at all; with a single one present it stays dark.
    return o->type == 59 && snap->camera.battle_station_mission && snap->light_count == 0;
}

// Reads s.camera_rotation, so it may be called only after Render has set this frame's rotation.
static FlBillboardCamera billboard_camera(const QorSnapshot *snap)
{
    FlBillboardCamera camera = {};
    camera.position = {snap->camera.position[0], snap->camera.position[1], snap->camera.position[2]};
    memcpy(camera.rotation, s.camera_rotation, sizeof camera.rotation);
    camera.focal = (float)snap->camera.projection_scale;
    camera.battle_station = snap->camera.battle_station_mission;
    return camera;
}

// Whether an object of this snapshot is drawn as a sprite billboard.
static int makes_billboard(const QorSnapshot *snap, const QorSnapshotFlightObject *o)
{
    // Slot class 1 needs a sprite or explosion genus. Slot class 2 is a billboard unless it is of
    // sprite genus in the exterior view. The same test is put to the previous snapshot, so an
    // object that was drawn differently last frame gets no old corners.
    const int sprite = o->genus == GENUS_SPRITE || o->genus == GENUS_EXPLOSION;
    return (o->slot_class == 1 && sprite) ||
           (o->slot_class == 2 && !(o->genus == GENUS_SPRITE && snap->camera.exterior_view));
}

// Object i's matched previous self, of the same type and in the previous camera's region; null
// without a usable history.
static const QorSnapshotFlightObject *previous_self(const QorSnapshot *snap, uint32_t i)
{
    const QorSnapshot *previous = s.history.previous;
    // The index bound protects the match array, which has room for the snapshot's maximum number
    // of objects and no more.
    if (!s.history.previous_valid || !previous || i >= (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS) return nullptr;
    const int32_t at = s.history.match[i];
    // A negative entry means no match. The upper test guards against an index past the objects the
    // previous snapshot really held.
    if (at < 0 || (uint32_t)at >= previous->flight_object_count) return nullptr;
    const QorSnapshotFlightObject *o = &snap->flight_objects[i], *p = &previous->flight_objects[at];
    // The old self is compared with the old camera's region, so craft and camera may change region
    // together without losing the match.
    return p->type == o->type && p->render_region == previous->camera.region ? p : nullptr;
}

// The camera a previous billboard is seen by, and the basis that makes its corners camera-local:
// the previous camera with camera blur, else the current one.
static void previous_billboard_view(const FlBillboardCamera *camera, FlBillboardCamera *then, FlViewBasis *basis)
{
    // Dereferenced without a check: both callers get here only after previous_self has found an
    // object, which proves that the previous snapshot exists.
    const QorSnapshot *previous = s.history.previous;
    QorRemasterMotionBlurSettings blur = {};
    QorRemasterFlight_GetMotionBlur(&blur);
    *then = *camera;
    memcpy(basis->rotation, s.camera_rotation, sizeof basis->rotation);
    memcpy(basis->eye, s.eye, sizeof basis->eye);
    // Without camera blur both frames are seen through the current camera, so the corners differ
    // by the object's own movement alone. With it, turning and flying the camera also moves them.
    if (blur.camera_blur) {
        const QorSnapshotCamera *c = &previous->camera;
        then->position = {c->position[0], c->position[1], c->position[2]};
        memcpy(then->rotation, s.previous_rotation, sizeof then->rotation);
        then->focal = (float)c->projection_scale;
        memcpy(basis->rotation, s.previous_rotation, sizeof basis->rotation);
        // previous_view is measured from this frame's origin, so the old corners come out in the
        // same space as the new ones.
        memcpy(basis->eye, s.previous_view.camera.position, sizeof basis->eye);
    }
    then->battle_station = previous->camera.battle_station_mission;
}

// The last frame's corners of object i's billboard, from its matched previous self under the
// previous camera (or, without camera blur, the current one); null when there are none.
static const float (*previous_billboard(const QorSnapshot *snap, uint32_t i, const FlBillboardCamera *camera,
                                        float out[4][3]))[3]
{
    const QorSnapshotFlightObject *p = previous_self(snap, i);
    if (!p || !makes_billboard(s.history.previous, p)) return nullptr;
    FlBillboardCamera then;
    FlViewBasis basis;
    previous_billboard_view(camera, &then, &basis);
    // The result points into the caller's array and lasts no longer than it does.
    return fl_bb_geometry_corners_local(p, &then, &basis, out) ? out : nullptr;
}

// A burning wreck's flames, each with its last frame's corners when the matched wreck had it.
static void derive_wreck_flames(const QorSnapshot *snap, uint32_t i, QorRemasterAssets *assets,
                                const FlBillboardCamera *camera)
{
    const QorSnapshotFlightObject *p = previous_self(snap, i);
    FlBillboardCamera then;
    FlViewBasis basis;
    // Both structs stay unset when the wreck has no past, which is why null is passed in their
    // place below.
    if (p) previous_billboard_view(camera, &then, &basis);
    fl_derive_wreck_flames_moving(&snap->flight_objects[i], assets, camera, p, p ? &then : nullptr,
                                  p ? &basis : nullptr, &s.billboards);
}

// Step 10: the sprite objects' billboards and the wrecks' flames, back to front.
static void derive_billboards(const QorSnapshot *snap, QorRemasterAssets *assets)
{
    s.billboards.count = 0;
    const FlBillboardCamera camera = billboard_camera(snap);
    const float strength = s.map_mode ? 1.0f : QorRemasterFlight_ExplosionGenusEmissiveStrength();
    for (uint32_t i = 0; i < snap->flight_object_count; ++i) {
        const QorSnapshotFlightObject *o = &snap->flight_objects[i];
        if (!in_camera_region(snap, o)) continue;
        if (makes_billboard(snap, o)) {
            float corners[4][3];
            // Null here means no old corners, and the billboard is then derived without any motion
            // of its own.
            const float(*previous)[3] = previous_billboard(snap, i, &camera, corners);
            fl_derive_object_billboard_moving(o, assets, &camera, strength, previous, &s.billboards);
        } else if (o->slot_class == 1 && o->genus == GENUS_WRECK)
            derive_wreck_flames(snap, i, assets, &camera);
    }
    // Sorted once the list is complete, because sprites and wreck flames share it and blending
    // needs the farther ones first whichever kind they are.
    qsort(s.billboards.records, s.billboards.count, sizeof s.billboards.records[0], fl_bb_depth_cmp);
}

// Step 12: the pool of this frame's point lights.
static void gather_point_lights(const QorSnapshot *snap, const QorRemasterPointLightSettings *settings)
{
    // Emptied before the settings are looked at, so with point lights switched off the reported
    // counts are 0 and not those of an older frame.
    s.pool.count = s.pool.dropped = s.pool.invalid = 0;
    if (!settings->enabled) return;
    const QorSnapshotCamera *c = &snap->camera;
    if (c->battle_station_laser) {
        const KelvoWorldPos laser = {c->laser_origin[0], c->laser_origin[1], c->laser_origin[2]};
        float local[3];
        KelvoWorld_LocalI32(&s.origin, &laser, local);
        // Linear colour with the strength already multiplied in, as the pool expects. The range
        // passed with it is 50 times the brightest channel: 50 * 100000 = 5000000.
        static const float green[3] = {0.0f, 100000.0f, 3310.4763f};
        fl_pool_add_light(&s.pool, local, 5000000.0f, green);
    }
    for (uint32_t i = 0; i < snap->flight_object_count; ++i) {
        const QorSnapshotFlightObject *o = &snap->flight_objects[i];
        if (!in_camera_region(snap, o) || !casts_object_light(snap, o)) continue;
        float colour[3] = {0, 0, 0}, intensity = 0.0f;
        int32_t radius = 0;
        // The record's variant byte is the animation frame, its strength word the depth offset
        // and its lifetime counter the billboard size.
        if (!QorSnapshotExport_PointLightForObject(o->type, o->genus, o->slot_subtype, o->slot_value,
                                                   (int32_t)o->mobile_counter, c->brightness, colour, &intensity,
                                                   &radius) ||
            !(intensity > 0.0f))
            continue;
        const KelvoWorldPos position = fl_object_position(o);
        float local[3], linear[3];
        KelvoWorld_LocalI32(&s.origin, &position, local);
        // The capture's colour is sRGB, so it is made linear before it is scaled; scaling first
        // would bend the hue of strong lights.
        for (int k = 0; k < 3; ++k) linear[k] = fl_srgb_to_linear(colour[k]) * intensity;
        // The larger of the captured radius and 50 times the intensity. With intensity 10, a
        // radius of 300 becomes 500 while a radius of 800 stays, so a bright light is not cut off
        // early.
        const float range = (float)radius > 50.0f * intensity ? (float)radius : 50.0f * intensity;
        fl_pool_add_light(&s.pool, local, range, linear);
    }
    for (uint32_t i = 0; i < snap->particle_effect_count; ++i) {
        const QorSnapshotParticleEffect *e = &snap->particle_effects[i];
        // An effect gives light when it is flagged for it, has source 1 and lies in the camera's
        // region.
        if (!e->light || e->source != 1 || e->render_region != c->region) continue;
        const KelvoWorldPos emitter = {e->emitter_int[0], e->emitter_int[1], e->emitter_int[2]};
        float local[3];
        // The emitter comes as a whole-number position plus a fraction; both go in, or the light
        // would jump from unit to unit.
        KelvoWorld_LocalPointI32F32(&s.origin, &emitter, e->emitter_frac, local);
        static const float fire[3] = {125.0f, 125.0f, 65.3152f};
        // The fixed range keeps the same ratio as above: 50 * 125 = 6250.
        fl_pool_add_light(&s.pool, local, 6250.0f, fire);
    }
}

// An absolute tolerance, fit for values around 1 such as directions and colours. NaN is near
// nothing, itself included.
static int near(float a, float b) { return fabsf(a - b) <= 1e-4f; }

// Step 14: the directional lights in force, the hangar light and ambient cube.
struct FlLighting {
    QorSnapshotLight lights[QOR_SNAPSHOT_MAX_LIGHTS];
    uint32_t count;
    int32_t hangar;
    float ambient[6][3];
    // Picked from lights above, so it should not be kept longer than this struct. Null is a normal
    // case: no shadow is cast and the hangar ambient stays untinted.
    const QorSnapshotLight *key;
};

// Copies the snapshot's lights, swaps the hangar's stock light for the configured one, picks the
// key light and derives the ambient cube from it. ambient is filled only when hangar is set, so a
// reader must test hangar first.
static void build_lighting(const QorSnapshot *snap, const QorRemasterHangarLightingSettings *hangar, FlLighting *out)
{
    // The capture holds at most eight lights.
    out->count = snap->light_count < 8u ? snap->light_count : 8u;
    // A copy is needed because the hangar branch rewrites the light in place and the snapshot is
    // read-only.
    memcpy(out->lights, snap->lights, out->count * sizeof out->lights[0]);
    out->hangar = snap->camera.hangar && hangar->enabled;
    if (out->hangar && out->count == 1) {
        QorSnapshotLight *l = &out->lights[0];
        // Replaces a lone light only if it is plain white, points along +z and has intensity 0.75.
        // A hangar with any other lighting keeps what its snapshot holds.
        if (near(l->direction[0], 0) && near(l->direction[1], 0) && near(l->direction[2], 1) &&
            near(l->intensity, 0.75f) && near(l->red, 1) && near(l->green, 1) && near(l->blue, 1)) {
            memcpy(l->direction, hangar->direction, sizeof l->direction);
            l->intensity = hangar->intensity;
            l->red = hangar->color[0], l->green = hangar->color[1], l->blue = hangar->color[2];
        }
    }
    // Chosen after the swap, so shadow and ambient tint follow the light that is really used.
    out->key = QorRemasterShip_SelectKeyDirectionalLight(out->lights, out->count);
    if (!out->hangar) return;
    float tint[3] = {1, 1, 1};
    if (out->key) {
        const float c[3] = {fl_srgb_to_linear(out->key->red) * out->key->intensity,
                            fl_srgb_to_linear(out->key->green) * out->key->intensity,
                            fl_srgb_to_linear(out->key->blue) * out->key->intensity};
        float m = 0.0f;
        for (float v : c) m = v > m ? v : m;
        // Scaling by the brightest channel leaves just the hue, and below 1 the hue fades towards
        // white. A key of (0.5, 0.25, 0.25) has m = 0.5 and gives (1, 0.75, 0.75); without the
        // fade it would be (1, 0.5, 0.5).
        if (m > 0.0f)
            for (int i = 0; i < 3; ++i) tint[i] = (c[i] / m - 1.0f) * (m < 1.0f ? m : 1.0f) + 1.0f;
    }
    for (int face = 0; face < 6; ++face) {
        // Faces 0 to 3 are the sides, 4 is the ceiling and 5 the floor.
        const float a = face < 4 ? hangar->ambient_sides : face == 4 ? hangar->ambient_ceiling : hangar->ambient_floor;
        for (int i = 0; i < 3; ++i) out->ambient[face][i] = tint[i] * a;
    }
}

// Step 20: the procedural stars or the sky cube. 0 when the stars cannot be prepared.
static int prepare_sky(KelvoCommandBuffer *cb, const QorSnapshot *snap, const QorRemasterSkySettings *sky)
{
    static const float world_to_cube[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    // These missions have no sky of this kind, and leaving it out counts as success.
    if (snap->camera.battle_station_mission) return 1;
    if (sky->mode == 1 && s.stars) {
        const QorSnapshotCamera *c = &snap->camera;
        const float classic_h = c->viewport_height ? c->viewport_height : c->screen_height > 0 ? c->screen_height : 480;
        float scale = (float)s.render_height / classic_h;
        // Falls back to 1 when the ratio is zero, negative or NaN, so star sizes stay usable.
        if (!(scale > 0.0f)) scale = 1.0f;
        // Star core and feather are given in classic pixels and scaled to the output: a core of
        // 1.5 at 1080 lines over 480 becomes 3.375, the same share of the picture at any size.
        const QorRemasterSkyStarSettings settings = {
            sky->exposure,  sky->star_brightness,      sky->star_density,
            sky->star_grid, sky->star_core_px * scale, sky->star_feather * scale,
            scale,          sky->star_flare,           (int32_t)snap->time};
        if (!QorRemasterSkyStars_Prepare(s.stars, s.scene, world_to_cube, &settings)) {
            Kelvo_CommandBufferSetFailure(cb, "Procedural starfield preparation failed");
            return 0;
        }
        // Mode and hook are set as a pair; the callback reads its pointer according to the mode.
        s.hook_mode = 2;
        KelvoScene_SetPassHook(s.scene, 3, fl_draw_before_opaque, s.stars);
        return 1;
    }
    KelvoTexture *cube = QorRemasterFlight_SkyCube();
    // A missing cube or another mode sets no sky cube and still returns success, as the frame can
    // be drawn without one.
    if (sky->mode == 0 && cube) KelvoScene_SetSkyCube(s.scene, cube, world_to_cube, sky->exposure);
    return 1;
}

// Step 19: the key light's shadow request from the shadow settings.
static void set_directional_shadow(const FlLighting *lighting, const QorRemasterHangarLightingSettings *hangar,
                                   const float shadow_direction[3])
{
    KelvoSceneShadowSettings shadows = {};
    QorRemasterFlight_GetShadows(&shadows);
    int32_t debug = 0, cascade = -1;
    QorRemasterFlight_GetShadowAtlasDebug(&debug, &cascade);
    KelvoSceneDirectionalShadow shadow = {};
    shadow.enabled = 1;
    // Expected to be of unit length; render_normal normalises it and asks for no shadow when that
    // cannot be done.
    memcpy(shadow.direction, shadow_direction, sizeof shadow.direction);
    // Scene coordinates are relative to a camera that moves, so the request also carries the world
    // position they are measured from.
    shadow.world_origin[0] = s.origin.x, shadow.world_origin[1] = s.origin.y, shadow.world_origin[2] = s.origin.z;
    // Copies all the settings but mode in one block. This holds only while mode comes first and
    // the fields after it match, in order and type, those from atlas_size on in the shadow
    // request; a field added to one struct has to be added to the other.
    memcpy(&shadow.atlas_size, &shadows.atlas_size, sizeof shadows - sizeof shadows.mode);
    // Comes after the block copy, which would otherwise overwrite the hangar's own softness.
    if (lighting->hangar) shadow.filter_radius = hangar->shadow_filter_radius;
    shadow.debug_view = debug;
    shadow.debug_cascade = cascade;
    KelvoScene_SetDirectionalShadow(s.scene, &shadow);
}

static void scale_columns(float m[16], float x, float y, float z)
{
    // Multiplies the first three columns, so the mesh stretches along its own axes. The fourth
    // column, its position, is left alone.
    for (int row = 0; row < 3; ++row) m[row * 4 + 0] *= x, m[row * 4 + 1] *= y, m[row * 4 + 2] *= z;
}

static int is_beam(const QorSnapshot *snap, const QorSnapshotFlightObject *o)
{
    // The target word packs the slot in the low 16 bits and the signature in the high 16:
    // 0x00120034 means slot 0x34 with signature 0x12. Comparing both rejects a new object that has
    // taken over the slot.
    const QorSnapshotCamera *c = &snap->camera;
    return o->type == TYPE_BEAM && c->laser_target_valid && o->slot == (c->laser_target & 0xFFFF) &&
           o->signature == (c->laser_target >> 16);
}

// The beam's last matrix: the previous beam's pose stretched by its own length then, when the
// previous snapshot held the same beam; else it has no history.
static void beam_history(const QorSnapshotFlightObject *previous, KelvoSceneMeshInstance *instance)
{
    // Starts from the object matched by fl_instance_motion, but asks again whether it was the beam
    // in its own snapshot, since the same object may not have been one then.
    const QorSnapshot *then = s.history.previous;
    if (!s.history.previous_valid || !then || !previous || !is_beam(then, previous)) {
        instance->no_history = 1;
        return;
    }
    QorRemasterFlight_ObjectModelMatrixAtOrigin(previous, &s.origin, instance->prev_model);
    // Must use the same 100 across and ratio along the beam as the current matrix, or a beam at
    // rest would seem to swell between frames.
    scale_columns(instance->prev_model, 100.0f, then->camera.laser_target_ratio, 100.0f);
    instance->no_history = 0;
}

// What submit_object and submit_cockpit need beyond the shared state. render_normal fills it in
// stages, and all but player is set before the first object goes in.
struct FlObjectContext {
    const QorSnapshot *snap;
    KelvoCommandBuffer *command_buffer;
    QorRemasterAssets *assets;
    const QorSnapshotFlightObject *anchor;
    // Stays null until submit_object comes across the craft, so the cockpit and the pulse lights
    // can rely on it only after the object loop.
    const QorSnapshotFlightObject *player;  // the player's craft, when it was met
    FlCamera camera;
    int32_t shadow_light;
    int32_t hangar;
    int32_t point_lights;
    float glow_emissive;
};

// Step 24 for one object.
static void submit_object(FlObjectContext *ctx, const QorSnapshotFlightObject *o, int32_t index)
{
    const QorSnapshot *snap = ctx->snap;
    const int projectile = o->genus == GENUS_LASER || o->genus == GENUS_WARHEAD;
    const int player = (int32_t)o->slot == snap->camera.craft_slot;
    // Noted before any of the returns below. In the cockpit view the craft's own mesh is usually
    // not drawn, yet its engines, glow marks and pulse lights are still needed.
    if (player) ctx->player = o;
    float model[16];
    fl_object_pose(o, &ctx->camera, projectile, nullptr, nullptr, model);
    if (is_beam(snap, o)) scale_columns(model, 100.0f, snap->camera.laser_target_ratio, 100.0f);

    const char *name_override = nullptr;
    int shadow_only = 0;
    if (snap->camera.exterior_view) {
        // From outside, the craft can wear another model than its type has; an empty name keeps
        // the usual one.
        if (player && snap->cockpit.exterior_model_name[0]) name_override = snap->cockpit.exterior_model_name;
    } else if (o == ctx->anchor && !snap->camera.film_overlay) {
        // Seen from inside, the anchor craft would fill the view, so it is left out unless a
        // shadow is wanted, and then serves only as a caster. Film overlay draws it normally.
        if (!ctx->shadow_light) return;
        shadow_only = 1;
    }
    if (o->type == TYPE_DEBRIS && snap->camera.exterior_view && o->slot_class == 2) return;

    FlPreparedMesh prepared;
    // An object with no mesh to draw is left out without an error.
    if (!fl_prepare_object_mesh(&s.tables, o, name_override, &prepared)) return;
    KelvoSceneMeshInstance instance = {};
    instance.mesh = prepared.mesh;
    memcpy(instance.model, model, sizeof model);
    instance.variant = fl_object_material_variant(o);
    instance.mesh_table = prepared.table;
    instance.no_local_lights = 1;
    instance.cull = 2;
    if (ctx->hangar && (int32_t)o->slot == snap->camera.launch_reference) instance.flags = 1;
    if (projectile) {
        // Assigned and not combined, so a projectile loses the launch reference flag that may have
        // been set just before.
        instance.flags = 3;
        if (prepared.source == 1) instance.emissive_strength = QorRemasterShip_OptProjectileEmissiveStrength();
    }
    const FlMotionContext motion = {s.history.previous_valid, s.history.previous, s.history.match, s.origin};
    const QorSnapshotFlightObject *previous = fl_instance_motion(&instance, o, index, projectile, &motion);
    // Replaces the previous matrix set by fl_instance_motion, which knows nothing of the beam's
    // stretching.
    if (is_beam(snap, o)) beam_history(previous, &instance);
    // Must follow fl_instance_motion, which finds the previous object whose part positions are
    // used here.
    fl_prepare_previous_table(&s.tables, o, previous, &prepared);
    instance.prev_mesh_table = prepared.previous_table;

    if (shadow_only) {
        if (player) instance.flags |= 4;
        // A caster adds no glow marks, engine glows or lights, hence the early return.
        KelvoScene_AddShadowCaster(s.scene, &instance);
        return;
    }
    if (projectile) {
        instance.cull = 0;
        instance.stamp = 1;
        // Held back until the other meshes are in, and added after the loop. Projectiles beyond
        // the array's size are dropped for that frame.
        if (s.deferred_count < QOR_REMASTER_FLIGHT_MAX_DEFERRED) s.deferred[s.deferred_count++] = instance;
        return;
    }
    KelvoScene_AddMeshInstance(s.scene, &instance);
    if (o->type == TYPE_DEBRIS) return;
    QorRemasterGlowMarks_SubmitObject(s.scene, ctx->command_buffer, ctx->assets, snap, o, prepared.mesh, model,
                                      prepared.table, ctx->glow_emissive);
    if (s.effects_frame_ok)
        QorRemasterShip_SubmitEngineGlows(s.scene, prepared.mesh, model, QOR_REMASTER_MODEL_UNIT, prepared.table,
                                          o->knocked_out_engines, QorRemasterShip_EngineGlowScale(o), s.camera_rotation,
                                          s.eye, &s.effects_frame);
    // The pool may have been filled by gather_point_lights already; the count test keeps the
    // remaining room, an unsigned difference, above zero.
    if (ctx->point_lights && o->has_craft && s.pool.count < QOR_REMASTER_FLIGHT_MAX_LIGHTS) {
        uint32_t dropped = 0;
        // Writes straight into the free tail of the pool and returns how many lights were added,
        // so the count has to grow by exactly that. Lights that found no room are added to
        // dropped.
        s.pool.count += QorRemasterShip_CollectEngineGlowPointLights(
            prepared.mesh, model, prepared.table, o, s.pool.lights + s.pool.count,
            QOR_REMASTER_FLIGHT_MAX_LIGHTS - s.pool.count, &dropped);
        s.pool.dropped += dropped;
    }
}

// The cockpit's previous matrix from the previous snapshot's cockpit, anchor and camera, when
// that cockpit is the same one: the previous anchor then; else null, with no history.
static const QorSnapshotFlightObject *cockpit_history(const FlObjectContext *ctx, KelvoSceneMeshInstance *instance)
{
    const QorSnapshot *previous = s.history.previous;
    // Assumes no history and takes that back only at the end, so each early return leaves the
    // instance consistent.
    instance->no_history = 1;
    if (!s.history.previous_valid || !fl_previous_cockpit_usable(ctx->snap, previous)) return nullptr;
    const QorSnapshotFlightObject *anchor = fl_find_anchor(previous);
    if (!anchor) return nullptr;
    FlRows rows;
    fl_object_rows(anchor, &rows);
    // Uses the old anchor, rotation and eye together; mixing in a value from this frame would show
    // up as cockpit shake in the motion vectors.
    if (!fl_cockpit_model_matrix(&previous->cockpit, &rows, s.previous_rotation, s.previous_view.camera.position,
                                 instance->prev_model))
        return nullptr;
    instance->no_history = 0;
    // Handed to cockpit_tables, which needs the same craft to rebuild last frame's part positions.
    return anchor;
}

// The cockpit's table and, with the previous cockpit's anchor, the last frame's when its parts
// stood otherwise then, each in the pool's next entry.
static void cockpit_tables(const KelvoSceneMesh *mesh, const QorSnapshot *snap, const QorSnapshotFlightObject *anchor,
                           const QorSnapshotFlightObject *previous_anchor, KelvoSceneMeshInstance *instance)
{
    QorRemasterMeshTable *table = fl_next_table(&s.tables);
    if (table && QorRemasterShip_BuildCockpitMeshTable(mesh, &snap->cockpit, anchor, table)) {
        // The entry is claimed only after a successful build, so a failed one leaves it for the
        // next user and the instance without a table.
        s.tables.used++;
        instance->mesh_table = table;
    }
    if (!previous_anchor) return;
    table = fl_next_table(&s.tables);
    // Takes a second entry, since the current table above is still in use by the same instance.
    if (table && QorRemasterShip_BuildPreviousCockpitMeshTable(mesh, &snap->cockpit, anchor,
                                                               &s.history.previous->cockpit, previous_anchor, table)) {
        s.tables.used++;
        instance->prev_mesh_table = table;
    }
}

// Step 27.
static void submit_cockpit(FlObjectContext *ctx)
{
    const QorSnapshot *snap = ctx->snap;
    // Without an anchor craft there is nothing to fix the cockpit to.
    if (!fl_cockpit_visible(snap) || !ctx->anchor) return;
    const KelvoSceneMesh *mesh = QorRemasterShip_MeshForName(snap->cockpit.model_name);
    if (!mesh) return;
    FlRows rows;
    fl_object_rows(ctx->anchor, &rows);
    KelvoSceneMeshInstance instance = {};
    if (!fl_cockpit_model_matrix(&snap->cockpit, &rows, s.camera_rotation, s.eye, instance.model)) return;
    instance.mesh = mesh;
    // Gives the previous matrix a sound value in case cockpit_history finds none; when it
    // succeeds, it overwrites this copy.
    memcpy(instance.prev_model, instance.model, sizeof instance.model);
    instance.variant = fl_object_material_variant(ctx->anchor);
    instance.no_local_lights = 1;
    instance.cull = 2;
    instance.flags = 9;
    const QorSnapshotFlightObject *previous_anchor = cockpit_history(ctx, &instance);
    cockpit_tables(mesh, snap, ctx->anchor, previous_anchor, &instance);
    KelvoScene_AddMeshInstance(s.scene, &instance);
    // Glows hang on the player's own craft, which may not be the anchor. If the object loop never
    // met it, the bare cockpit is all there is.
    if (!ctx->player) return;
    QorRemasterGlowMarks_SubmitObject(s.scene, ctx->command_buffer, ctx->assets, snap, ctx->player, mesh,
                                      instance.model, instance.mesh_table, ctx->glow_emissive);
    if (s.effects_frame_ok)
        QorRemasterShip_SubmitEngineGlows(s.scene, mesh, instance.model, QOR_REMASTER_MODEL_UNIT, instance.mesh_table,
                                          ctx->player->knocked_out_engines,
                                          QorRemasterShip_EngineGlowScale(ctx->player), s.camera_rotation, s.eye,
                                          &s.effects_frame);
}

// Step 17.
static void temporal_settings(void)
{
    QorRemasterTemporalSettings temporal = {};
    QorRemasterFlight_GetTemporal(&temporal);
    uint32_t reasons = 0;
    // Taking the request also clears it, so it is added to the history before the step below,
    // which has to see it in this very frame.
    if (QorRemasterFlight_TakeHistoryReset(&reasons)) add_reset(reasons);
    const KelvoSceneTemporalSettings settings = fl_temporal_step(&s.history, &temporal, Kelvo_NowUs());
    KelvoScene_SetTemporal(s.scene, &settings);
}

// Step 8: the previous snapshot, and with it the previous view against this frame's origin.
static void motion_context(const QorSnapshot *snap)
{
    QorRemasterMotionBlurSettings blur = {};
    QorRemasterFlight_GetMotionBlur(&blur);
    QorRemasterTemporalSettings temporal = {};
    QorRemasterFlight_GetTemporal(&temporal);
    // The previous snapshot is followed only if something uses motion: blur of some quality or a
    // temporal mode.
    const int32_t wanted = blur.quality > 0 || temporal.mode != 0;
    if (!fl_motion_begin(&s.history, snap, QorSnapshot_Previous(), wanted, Kelvo_NowUs())) return;
    if (s.output_width > 0 && s.output_height > 0) {
        // Last frame's camera is built at today's output size and origin. If the camera has moved
        // since, its position in this view is no longer zero, and that offset carries the camera's
        // travel.
        fl_build_view_at_origin(&s.history.previous->camera, &s.origin, s.output_width, s.output_height,
                                &s.previous_view);
        fl_quat_to_mat3(s.previous_view.camera.orientation, s.previous_rotation);
    } else {
        s.previous_view = s.view;
        // Using the current view as the previous one means no camera motion at all.
        memcpy(s.previous_rotation, s.camera_rotation, sizeof s.previous_rotation);
    }
}

// The normal frame, steps 7 to 30.
static KelvoTexture *render_normal(KelvoCommandBuffer *cb, const QorSnapshot *snap, QorRemasterAssets *assets,
                                   int32_t direct)
{
    // Clears what an earlier frame may have left, before any of the failure returns below.
    KelvoScene_SetPassHook(s.scene, 3, nullptr, nullptr);
    s.hook_mode = 0;
    s.current = snap;
    // Goes first because billboards, particles and meshes all ask it for their previous selves.
    motion_context(snap);
    const int motion = s.history.previous_valid;
    FlObjectContext ctx = {};
    ctx.snap = snap;
    ctx.command_buffer = cb;
    ctx.assets = assets;
    ctx.anchor = find_anchor(snap);
    ctx.camera.position = {snap->camera.position[0], snap->camera.position[1], snap->camera.position[2]};
    ctx.camera.origin = s.origin;
    memcpy(ctx.camera.rotation, s.camera_rotation, sizeof ctx.camera.rotation);

    FlViewBasis basis;
    memcpy(basis.rotation, s.camera_rotation, sizeof basis.rotation);
    memcpy(basis.eye, s.eye, sizeof basis.eye);
    derive_billboards(snap, assets);
    s.lens_count = fl_collect_lens_sources(snap, &s.view, &basis, s.lens_sources);
    // Flares need at least one source and all their sprites; otherwise the count is set to 0 and
    // the step is skipped.
    s.lens_ready = s.lens_count > 0 && fl_lens_resolve_frames(assets, &s.lens_frames);
    if (!s.lens_ready) s.lens_count = 0;

    QorRemasterPointLightSettings point = {};
    QorRemasterFlight_GetPointLights(&point);
    // Empties the pool and fills in weapons, explosions and effects. submit_object and the pulse
    // lights append to it later, so it must not run after them.
    gather_point_lights(snap, &point);
    s.backdrop_count =
        fl_derive_backdrops(snap, assets, s.camera_rotation, s.backdrops, QOR_REMASTER_FLIGHT_MAX_BACKDROP_QUADS);
    QorRemasterEffectView effect_view, previous_effect_view;
    QorRemasterEffectView_Main(&effect_view, &s.view, s.camera_rotation);
    // May be built from an outdated previous_view when there is no history, which does no harm
    // since null is passed in its place then.
    QorRemasterEffectView_Main(&previous_effect_view, &s.previous_view, s.previous_rotation);
    QorRemasterParticles_Prepare(s.particles, cb, snap, motion ? s.history.previous : nullptr, assets, &effect_view,
                                 motion ? &previous_effect_view : nullptr);
    QorRemasterTrails_Prepare(s.trails, cb, snap, assets, &effect_view);
    s.effects_frame_ok =
        QorRemasterAssets_FlightAtlasFrame(assets, 1000, 0, &s.effects_frame) && s.effects_frame.texture;

    QorRemasterHangarLightingSettings hangar = {};
    QorRemasterFlight_GetHangarLighting(&hangar);
    FlLighting lighting = {};
    build_lighting(snap, &hangar, &lighting);
    KelvoSceneShadowSettings shadows = {};
    QorRemasterFlight_GetShadows(&shadows);
    float shadow_direction[3] = {0, 0, 0};
    // A shadow needs a key light and a shadow mode, and is left out in battle station missions.
    if (!snap->camera.battle_station_mission && shadows.mode != 0 && lighting.key) {
        const float *d = lighting.key->direction;
        const float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        // A direction of almost no length cannot be normalised; shadow_light then stays 0, and the
        // anchor craft is not submitted as a caster either.
        if (length > 1e-4f) {
            for (int i = 0; i < 3; ++i) shadow_direction[i] = d[i] / length;
            ctx.shadow_light = 1;
        }
    }
    // Settles this frame's temporal state before the scene is opened.
    temporal_settings();
    if (!KelvoScene_Begin(s.scene, &s.view.camera)) {
        Kelvo_CommandBufferSetFailure(cb, "Flight scene initialization failed");
        s.current = nullptr;
        return nullptr;
    }
    if (ctx.shadow_light) set_directional_shadow(&lighting, &hangar, shadow_direction);
    QorRemasterSkySettings sky = {};
    QorRemasterFlight_GetSky(&sky);
    if (!prepare_sky(cb, snap, &sky)) {
        s.current = nullptr;
        return nullptr;
    }
    for (uint32_t i = 0; i < s.backdrop_count; ++i) {
        const QorRemasterFlightBackdropQuad *q = &s.backdrops[i];
        fl_submit_view_quad_ex(s.scene, &basis, FL_STAGE_BACKDROP, q->corners, q->uvs, &q->frame, 0xFFFFFFFFu, nullptr,
                               0.0f, nullptr, 1.0f);
    }

    KelvoSceneSsaoSettings ssao = {};
    QorRemasterFlight_GetSsao(&ssao);
    QorRemasterMotionBlurSettings blur = {};
    QorRemasterFlight_GetMotionBlur(&blur);
    // Step 22: the blur follows the frame clock; without a previous frame there is no motion.
    const float amount = fl_motion_blur_amount(&s.history, blur.shutter, blur.keep_when_paused);
    const KelvoScenePostSettings post = {
        ssao, {blur.quality, amount, blur.camera_blur, blur.velocity_view, blur.fsr_direct_motion}};
    KelvoScene_SetPost(s.scene, &post);
    // Passing null for the old matrix tells the scene that there is no camera motion to work out.
    KelvoScene_SetMotionContext(s.scene, motion ? s.previous_view.view_proj : nullptr, s.history.view_changed);
    const float ao[5] = {ssao.intensity, ssao.power, (float)s.render_width, (float)s.render_height, ssao.direct};
    // With quality or intensity at zero the shading gets no occlusion data at all.
    const int has_ao = ssao.quality > 0 && ssao.intensity > 0.0f;

    // The first user of the pool follows in the loop below, and the cockpit takes its entries from
    // the same pool later, so this is the only reset in the frame.
    fl_reset_table_pool(&s.tables);
    s.deferred_count = 0;
    ctx.hangar = lighting.hangar;
    ctx.point_lights = point.enabled;
    ctx.glow_emissive = QorRemasterFlight_GlowMarkEmissiveStrength();
    for (uint32_t i = 0; i < snap->flight_object_count; ++i) {
        const QorSnapshotFlightObject *o = &snap->flight_objects[i];
        // Explosions are drawn as billboards, already derived above, and would otherwise be looked
        // up as meshes too.
        if (!in_camera_region(snap, o) || o->slot_class == 0 || o->genus == GENUS_EXPLOSION) continue;
        submit_object(&ctx, o, (int32_t)i);
    }
    for (uint32_t i = 0; i < s.deferred_count; ++i) KelvoScene_AddMeshInstance(s.scene, &s.deferred[i]);
    // Needs the craft found by the loop above, and must come before the pool is finalised.
    if (ctx.player && point.enabled && snap->light_pulses_active) {
        FlRows rows;
        fl_object_rows(ctx.player, &rows);
        const KelvoWorldPos craft = fl_object_position(ctx.player);
        float local[3];
        KelvoWorld_LocalI32(&s.origin, &craft, local);
        fl_derive_pulse_lights(snap, &rows, local, 0, &s.pool);
    }

    float shading[4];
    // Runs once the engine and pulse lights are in, and before the pool is handed over, as it
    // works on the whole pool and also yields the shading values used below.
    fl_finalize_point_lights(&s.pool, &point, shading);
    for (uint32_t i = 0; i < s.pool.count; ++i) KelvoScene_AddLight(s.scene, &s.pool.lights[i]);
    const KelvoSceneClusteredLightConfig clustered = {
        point.clustered, point.cluster_depth_slices, {point.min_distance, point.contrib_cap}, point.cluster_debug};
    if (!KelvoScene_SetClusteredLights(s.scene, &clustered)) {
        Kelvo_CommandBufferSetFailure(cb, "Flight clustered-light configuration failed");
        s.current = nullptr;
        return nullptr;
    }
    QorRemasterShip_SetPbrEnv(s.scene, lighting.lights, lighting.count, nullptr, s.eye, has_ao ? ao : nullptr,
                              point.enabled ? shading : nullptr, lighting.hangar ? lighting.ambient : nullptr, nullptr);
    // Comes after the object loop because it needs ctx.player.
    submit_cockpit(&ctx);
    // Quads follow the meshes: particles, trails, then the sorted billboards and last the flares.
    QorRemasterParticles_SubmitRegion(s.particles, s.scene, snap, snap->camera.region);
    QorRemasterTrails_SubmitRegion(s.trails, s.scene, snap->camera.region);
    fl_submit_billboards(s.scene, &basis, &s.billboards);
    if (s.lens_ready)
        fl_submit_lens_flares(s.scene, &basis, &s.view, &snap->camera, &s.lens_frames, s.lens_sources, s.lens_count);

    const int rendered = KelvoScene_Render(s.scene, cb);
    // The hook is removed after the render so that the scene does not keep a pointer to the star
    // renderer, which has its own lifetime.
    KelvoScene_SetPassHook(s.scene, 3, nullptr, nullptr);
    s.hook_mode = 0;
    // The snapshot belongs to the caller, so the pointer is dropped as soon as the frame is
    // recorded.
    s.current = nullptr;
    return rendered ? fl_present(cb, direct) : nullptr;
}

// Called back by the map for an object it wants drawn. Returns 0 when something is missing or no
// frame is under way, and 1 once the object is dealt with, even if it had no mesh to show.
int fl_map_submit_object(const QorSnapshotMapEntry *entry, const QorSnapshotFlightObject *o, uint32_t, void *user)
{
    const FlMapSubmitUser *u = (const FlMapSubmitUser *)user;
    if (!u || !u->command_buffer || !u->assets || !entry || !o) return 0;
    const QorSnapshot *snap = s.current;
    if (!snap || !s.scene) return 0;
    // Category 2 tries a sprite first and goes on to the mesh if none can be made.
    if (entry->category == 2) {
        const FlBillboardCamera camera = billboard_camera(snap);
        if (fl_derive_object_billboard(o, u->assets, &camera, 1.0f, &s.billboards)) return 1;
    }
    const int projectile = o->genus == GENUS_LASER || o->genus == GENUS_WARHEAD;
    FlCamera camera = {};
    camera.position = {snap->camera.position[0], snap->camera.position[1], snap->camera.position[2]};
    camera.origin = s.origin;
    memcpy(camera.rotation, s.camera_rotation, sizeof camera.rotation);
    float model[16];
    fl_object_pose(o, &camera, projectile, nullptr, nullptr, model);
    FlPreparedMesh prepared;
    if (!fl_prepare_object_mesh(&s.tables, o, nullptr, &prepared)) return 1;
    KelvoSceneMeshInstance instance = {};
    instance.mesh = prepared.mesh;
    memcpy(instance.model, model, sizeof model);
    // The map keeps no history, so the previous matrix and table simply repeat the current ones.
    memcpy(instance.prev_model, model, sizeof model);
    instance.variant = fl_object_material_variant(o);
    instance.mesh_table = prepared.table;
    instance.prev_mesh_table = prepared.table;
    instance.no_local_lights = 1;
    instance.no_history = 1;
    if (projectile) {
        instance.cull = 0;
        instance.stamp = 1;
        instance.flags = 3;
        if (prepared.source == 1) instance.emissive_strength = QorRemasterShip_OptProjectileEmissiveStrength();
        // Added at once and not deferred as in the normal frame, so its place depends on the order
        // in which the map calls.
        KelvoScene_AddMeshInstance(s.scene, &instance);
        return 1;
    }
    instance.cull = 2;
    KelvoScene_AddMeshInstance(s.scene, &instance);
    if (o->type == TYPE_DEBRIS) return 1;
    QorRemasterGlowMarks_SubmitObject(s.scene, u->command_buffer, u->assets, snap, o, prepared.mesh, model,
                                      prepared.table, 1.0f);
    // Flames join the same billboard list, which render_map submits after the map has placed its
    // objects.
    if (entry->category == 0) {
        const FlBillboardCamera flames = billboard_camera(snap);
        fl_derive_wreck_flames(o, u->assets, &flames, &s.billboards);
    }
    if (s.effects_frame_ok)
        QorRemasterShip_SubmitEngineGlows(s.scene, prepared.mesh, model, QOR_REMASTER_MODEL_UNIT, prepared.table,
                                          o->knocked_out_engines, QorRemasterShip_EngineGlowScale(o), s.camera_rotation,
                                          s.eye, &s.effects_frame);
    return 1;
}

// The map view's frame: the map's objects and decorations, lit by the directional lights only,
// without bloom, motion or shadows.
static KelvoTexture *render_map(KelvoCommandBuffer *cb, const QorSnapshot *snap, QorRemasterAssets *assets,
                                int32_t direct)
{
    fl_history_clear_motion(&s.history);
    // Forgets the temporal clock too, so the time spent in the map is not counted as one long
    // frame later.
    s.history.temporal_time_valid = 0;
    // Set before anything is presented; it turns off bloom and the target boxes and adds the
    // deferred text.
    s.map_mode = 1;
    fl_reset_table_pool(&s.tables);
    s.billboards.count = 0;
    s.current = snap;
    s.effects_frame_ok =
        QorRemasterAssets_FlightAtlasFrame(assets, 1000, 0, &s.effects_frame) && s.effects_frame.texture;
    // All zeros, which leaves temporal mode off for the map whatever the settings say.
    const KelvoSceneTemporalSettings temporal = {};
    KelvoScene_SetTemporal(s.scene, &temporal);
    add_reset(QOR_REMASTER_RESET_TEMPORAL_DISABLED);
    QorRemasterEffectView effect_view;
    QorRemasterEffectView_Main(&effect_view, &s.view, s.camera_rotation);
    QorRemasterParticles_Prepare(s.particles, cb, snap, nullptr, assets, &effect_view, nullptr);
    QorRemasterTrails_Prepare(s.trails, cb, snap, assets, &effect_view);
    if (!KelvoScene_Begin(s.scene, &s.view.camera)) {
        Kelvo_CommandBufferSetFailure(cb, "Flight scene initialization failed");
        s.current = nullptr;
        return nullptr;
    }
    KelvoScene_SetPassHook(s.scene, 3, nullptr, nullptr);
    s.hook_mode = 0;
    KelvoScene_SetPost(s.scene, nullptr);
    KelvoScene_SetMotionContext(s.scene, nullptr, 1);
    FlMapSubmitUser user = {cb, assets};
    // Prepare runs fl_map_submit_object on the objects, so s.current, the table pool and the
    // emptied billboard list must be in place before it.
    if (!QorRemasterFlightMap_Init() || !QorRemasterFlightMap_Prepare(cb, s.scene, snap, assets, &s.view,
                                                                      s.camera_rotation, fl_map_submit_object, &user)) {
        Kelvo_CommandBufferSetFailure(cb, "Flight map preparation failed");
        s.current = nullptr;
        return nullptr;
    }
    QorRemasterParticles_SubmitRegion(s.particles, s.scene, snap, snap->camera.region);
    QorRemasterTrails_SubmitRegion(s.trails, s.scene, snap->camera.region);
    FlViewBasis basis;
    memcpy(basis.rotation, s.camera_rotation, sizeof basis.rotation);
    memcpy(basis.eye, s.eye, sizeof basis.eye);
    fl_submit_billboards(s.scene, &basis, &s.billboards);
    const uint32_t lights = snap->light_count < 8u ? snap->light_count : 8u;
    QorRemasterShip_SetPbrEnv(s.scene, snap->lights, lights, nullptr, s.eye, nullptr, nullptr, nullptr, nullptr);
    const int rendered = KelvoScene_Render(s.scene, cb);
    s.current = nullptr;
    return rendered ? fl_present(cb, direct) : nullptr;
}

// ---- The hyperspace frame ----

static float axis_length(const float v[3]) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The tunnel's frame in camera space from the player's craft: its side, its up and its heading
// (against A2), made orthonormal; the default basis stays when any step degenerates.
static void tunnel_basis(const FlRows *rows, const float camera_rotation[9], float basis[9])
{
    // Works on local vectors and writes basis only at the very end, so any early return leaves the
    // caller's default whole and never half replaced.
    float a[3], c[3], v[3];
    for (int i = 0; i < 3; ++i) {
        const float *r = camera_rotation + i * 3;
        // The craft's axes are its rows in world space; multiplying them by the camera's rows
        // gives them in camera space. The third axis is negated to point along the heading.
        a[i] = r[0] * rows->r[0][0] + r[1] * rows->r[0][1] + r[2] * rows->r[0][2];
        c[i] = r[0] * rows->r[1][0] + r[1] * rows->r[1][1] + r[2] * rows->r[1][2];
        v[i] = -(r[0] * rows->r[2][0] + r[1] * rows->r[2][1] + r[2] * rows->r[2][2]);
    }
    float b0[3], b1[3], b2[3];
    float length = axis_length(v);
    // Rejects NaN and infinity as well as a vanishing length, any of which would spread through
    // the division.
    if (!isfinite(length) || length <= 1e-4f) return;
    for (int i = 0; i < 3; ++i) b2[i] = v[i] / length;
    // Removes from the side the part that runs along the heading. With a = (1, 0, 1) and b2 = (0,
    // 0, 1), a2 is 1 and b0 becomes (1, 0, 0). A side parallel to the heading leaves nothing and
    // ends the function.
    const float a2 = a[0] * b2[0] + a[1] * b2[1] + a[2] * b2[2];
    for (int i = 0; i < 3; ++i) b0[i] = a[i] - a2 * b2[i];
    length = axis_length(b0);
    if (!isfinite(length) || length <= 1e-4f) return;
    for (float &x : b0) x /= length;
    // Both parts are measured on the untouched up vector, then removed in one step; b0 and b2 are
    // already perpendicular, so the order does not matter.
    const float c0 = c[0] * b0[0] + c[1] * b0[1] + c[2] * b0[2], c2 = c[0] * b2[0] + c[1] * b2[1] + c[2] * b2[2];
    for (int i = 0; i < 3; ++i) b1[i] = c[i] - c0 * b0[i] - c2 * b2[i];
    length = axis_length(b1);
    if (!isfinite(length) || length <= 1e-4f) return;
    for (float &x : b1) x /= length;
    memcpy(basis, b0, sizeof b0);
    memcpy(basis + 3, b1, sizeof b1);
    memcpy(basis + 6, b2, sizeof b2);
}

// The jump's frame: the tunnel (or streaks and flash) behind everything, lit by the tunnel's own
// lighting, and the player's cockpit when it is shown; no objects, particles, trails or billboards.
// A phase with nothing to prepare still draws the cockpit-only scene.
static KelvoTexture *fl_render_hyperspace(KelvoCommandBuffer *cb, const QorSnapshot *snap, QorRemasterAssets *assets,
                                          const QorRemasterFlightView *view, uint64_t now_us, int32_t direct,
                                          int32_t preview)
{
    FlHyperspaceFrameInfo *info = &s.hyperspace_info;
    // Cleared first and filled as the frame goes on, so a frame that breaks off does not show
    // values of the one before.
    memset(info, 0, sizeof *info);
    const QorSnapshotFlightObject *craft = nullptr;
    for (uint32_t i = 0; i < snap->flight_object_count && i < QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS; ++i)
        if ((int32_t)snap->flight_objects[i].slot == snap->camera.craft_slot) {
            craft = &snap->flight_objects[i];
            break;
        }
    // The default basis is side +x, up -y and forward +z, in a camera space whose y points down.
    // It is used when there is no craft or its axes are degenerate.
    QorRemasterHyperspaceTunnelFrame frame = {{1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0}, {0, 0}};
    // Kept above zero, since these tangents scale the view rays and must not collapse.
    frame.tan_half[0] = fmaxf(tanf(view->camera.half_angle_x), 0.0001f);
    frame.tan_half[1] = fmaxf(tanf(view->camera.half_angle_y), 0.0001f);
    frame.offset[0] = view->camera.offset_x, frame.offset[1] = view->camera.offset_y;
    FlRows rows = {};
    float craft_local[3] = {0, 0, 0};
    if (craft) {
        fl_object_rows(craft, &rows);
        const KelvoWorldPos position = fl_object_position(craft);
        KelvoWorld_LocalI32(&s.origin, &position, craft_local);
        tunnel_basis(&rows, s.camera_rotation, frame.basis);
    }
    float time = 0.0f;
    const uint64_t start = QorRemasterFlight_HyperspaceTunnelPreviewStartUs();
    // The times are unsigned, so a start later than now would wrap to a huge value; time stays 0
    // then. The division and remainder are done in double, and wrapping at 4096 seconds keeps the
    // float fine enough: 5000 seconds becomes 904.
    if (preview && now_us >= start) time = (float)fmod((double)(now_us - start) / 1e6, 4096.0);
    info->frame = frame;
    info->time = time;
    info->craft_found = craft != nullptr;

    if (!s.hyperspace) return nullptr;
    QorRemasterHyperspaceTunnelSettings tunnel = {};
    QorRemasterFlight_GetHyperspaceTunnel(&tunnel);
    // Passed on with each frame, so changed tunnel settings take effect without remaking the
    // renderer.
    QorRemasterHyperspace_SetParams(s.hyperspace, &tunnel);
    const int prepared = QorRemasterHyperspace_Prepare(s.hyperspace, cb, snap, view->view_proj, s.camera_rotation,
                                                       s.render_width, s.render_height, preview, time, &frame);
    // A zero result has two meanings. With prepare_failed set it ends the frame; without it the
    // phase just has nothing to draw, and the cockpit is still rendered.
    if (!prepared && s.hyperspace->prepare_failed) return nullptr;
    QorRemasterHyperspaceLighting tunnel_lighting = {};
    const int lit = QorRemasterHyperspace_GetPreparedLighting(s.hyperspace, &tunnel_lighting);

    s.effects_frame_ok =
        QorRemasterAssets_FlightAtlasFrame(assets, 1000, 0, &s.effects_frame) && s.effects_frame.texture;
    fl_reset_table_pool(&s.tables);
    s.pool.count = s.pool.dropped = s.pool.invalid = 0;
    s.current = snap;
    const KelvoSceneTemporalSettings temporal = {};
    KelvoScene_SetTemporal(s.scene, &temporal);
    add_reset(QOR_REMASTER_RESET_TEMPORAL_DISABLED);  // the same reason as the map view: no history across it
    fl_history_clear_motion(&s.history);
    // As for the map, so that a long jump does not count as one step of the frame clock.
    s.history.temporal_time_valid = 0;
    if (!KelvoScene_Begin(s.scene, &view->camera)) {
        Kelvo_CommandBufferSetFailure(cb, "Hyperspace scene initialization failed");
        s.current = nullptr;
        return nullptr;
    }
    // With nothing prepared both the mode and the hook stay empty, so the callback never meets an
    // unprepared tunnel.
    s.hook_mode = prepared ? 1 : 0;
    KelvoScene_SetPassHook(s.scene, 3, prepared ? fl_draw_before_opaque : nullptr, prepared ? s.hyperspace : nullptr);

    KelvoSceneSsaoSettings ssao = {};
    QorRemasterFlight_GetSsao(&ssao);
    QorRemasterMotionBlurSettings blur = {};
    QorRemasterFlight_GetMotionBlur(&blur);
    // Ambient occlusion stays on for the cockpit, while blur quality, amount and camera blur are
    // zero, as this frame has no previous one to compare with.
    const KelvoScenePostSettings post = {ssao, {0, 0.0f, 0, 0, blur.fsr_direct_motion}};
    KelvoScene_SetPost(s.scene, &post);
    KelvoScene_SetMotionContext(s.scene, nullptr, 1);

    QorRemasterPointLightSettings point = {};
    QorRemasterFlight_GetPointLights(&point);
    // rows and craft_local hold real values only when the craft was found.
    if (craft && point.enabled && snap->light_pulses_active)
        fl_derive_pulse_lights(snap, &rows, craft_local, 0x38, &s.pool);
    float shading[4];
    fl_finalize_point_lights(&s.pool, &point, shading);
    for (uint32_t i = 0; i < s.pool.count; ++i) KelvoScene_AddLight(s.scene, &s.pool.lights[i]);
    const KelvoSceneClusteredLightConfig clustered = {
        point.clustered, point.cluster_depth_slices, {point.min_distance, point.contrib_cap}, point.cluster_debug};
    if (!KelvoScene_SetClusteredLights(s.scene, &clustered)) {
        Kelvo_CommandBufferSetFailure(cb, "Hyperspace clustered-light configuration failed");
        // This return lies past the point where the hook was set, so it has to undo it by itself.
        KelvoScene_SetPassHook(s.scene, 3, nullptr, nullptr);
        s.hook_mode = 0;
        s.current = nullptr;
        return nullptr;
    }

    const float ao[5] = {ssao.intensity, ssao.power, (float)s.render_width, (float)s.render_height, ssao.direct};
    const int has_ao = ssao.quality > 0 && ssao.intensity > 0.0f;
    float ambient[6][3];
    QorRemasterShip_GetAmbientCube(ambient);
    // The tunnel's glow is added to the usual ambient light and does not replace it.
    if (lit)
        for (int face = 0; face < 6; ++face)
            for (int i = 0; i < 3; ++i) ambient[face][i] += tunnel_lighting.ambient[face][i];
    // Phase 4, or the preview, is the tunnel proper. The other phases are still in normal space
    // and keep the snapshot's own lights.
    const int tunnel_phase = preview || snap->hyperspace_phase == 4;
    const QorSnapshotLight *lights = snap->lights;
    uint32_t light_count = snap->light_count < 8u ? snap->light_count : 8u;
    const QorRemasterPbrEnvironment *environment = nullptr;
    if (tunnel_phase) {
        // Inside the tunnel the mission's lights are dropped entirely: either the tunnel's own
        // light applies or there is no directional light at all.
        lights = lit ? &tunnel_lighting.light : nullptr;
        light_count = lit ? tunnel_lighting.light_count : 0;
        if (lit) environment = &tunnel_lighting.environment;
    }
    info->directional_count = light_count;
    info->environment = environment != nullptr && environment->cube != nullptr;
    QorRemasterShip_SetPbrEnv(s.scene, lights, light_count, nullptr, s.eye, has_ao ? ao : nullptr,
                              point.enabled ? shading : nullptr, ambient, environment);

    const QorSnapshotCockpit *k = &snap->cockpit;
    // Requires the craft too, because rows is all zeros without it and the cockpit would have no
    // orientation.
    const KelvoSceneMesh *mesh =
        k->valid && snap->camera.cockpit_view && craft ? QorRemasterShip_MeshForName(k->model_name) : nullptr;
    KelvoSceneMeshInstance instance = {};
    if (mesh && fl_cockpit_model_matrix(k, &rows, s.camera_rotation, s.eye, instance.model)) {
        instance.mesh = mesh;
        memcpy(instance.prev_model, instance.model, sizeof instance.model);
        instance.variant = fl_object_material_variant(craft);
        instance.no_local_lights = 1;
        instance.no_history = 1;
        instance.cull = 2;
        // Null for the previous anchor asks for the current table only, in keeping with
        // no_history.
        cockpit_tables(mesh, snap, craft, nullptr, &instance);
        KelvoScene_AddMeshInstance(s.scene, &instance);
        info->cockpit = 1;
        QorRemasterGlowMarks_SubmitObject(s.scene, cb, assets, snap, craft, mesh, instance.model, instance.mesh_table,
                                          QorRemasterFlight_GlowMarkEmissiveStrength());
        if (s.effects_frame_ok)
            QorRemasterShip_SubmitEngineGlows(
                s.scene, mesh, instance.model, QOR_REMASTER_MODEL_UNIT, instance.mesh_table, craft->knocked_out_engines,
                QorRemasterShip_EngineGlowScale(craft), s.camera_rotation, s.eye, &s.effects_frame);
    }
    info->point_lights = s.pool.count;
    info->drawn = prepared;

    const int rendered = KelvoScene_Render(s.scene, cb);
    KelvoScene_SetPassHook(s.scene, 3, nullptr, nullptr);
    s.hook_mode = 0;
    s.current = nullptr;
    return rendered ? fl_present(cb, direct) : nullptr;
}

const FlHyperspaceFrameInfo *fl_hyperspace_frame_info(void) { return &s.hyperspace_info; }
const QorRemasterHyperspace *QorRemasterFlight_Hyperspace(void) { return s.hyperspace; }

// Renders one frame and returns the texture to show, or null if there is none. The order matters:
// configuration, then renderers and targets, then the shared view values, then the HUD, then one
// of the three kinds of frame. In direct mode a non-null result still has to be followed by
// QorRemasterFlight_SubmitDirectPresentation.
KelvoTexture *QorRemasterFlight_Render(KelvoCommandBuffer *cb, const QorSnapshot *snap, QorRemasterAssets *assets,
                                       int32_t width, int32_t height, int32_t direct)
{
    if (!cb || !snap || !assets || !snap->camera.valid) return nullptr;
    if (!QorRemasterFlight_InitConfig(Kelvo_GetVfs())) return nullptr;
    // Applied before the scene is made, since ensure_sized_resources hands the mesh sampler over
    // to it.
    if (!fl_texture_filtering_applied()) {
        QorRemasterTextureFilteringSettings filtering = {};
        QorRemasterFlight_GetTextureFiltering(&filtering);
        if (!fl_apply_texture_filtering(&filtering)) return nullptr;
    }
    if (width < 1 || height < 1) return nullptr;
    QorRemasterSkySettings sky = {};
    QorRemasterFlight_GetSky(&sky);
    if (!ensure_renderers(&sky) || !ensure_sized_resources(width, height)) return nullptr;

    // The camera itself is the origin, so the picture does not lose precision far from the world's
    // centre. It changes from frame to frame, and values kept from the last one must be brought
    // over to it.
    const KelvoWorldPos origin = {snap->camera.position[0], snap->camera.position[1], snap->camera.position[2]};
    fl_build_view_at_origin(&snap->camera, &origin, width, height, &s.view);
    s.view_valid = 1;
    s.origin = origin;
    s.output_width = width;
    s.output_height = height;
    memcpy(s.eye, s.view.camera.position, sizeof s.eye);
    // Done before the branch, because all three kinds of frame may draw HUD layers when they are
    // presented.
    QorRemasterHud_PrepareFrame(cb, snap, assets, &s.view, width, height);
    fl_quat_to_mat3(s.view.camera.orientation, s.camera_rotation);

    if (snap->camera.map_mode) {
        s.hide_hud = 0;
        // Map mode without an active map gives no picture, and the caller gets null.
        if (!snap->flight_map.active) return nullptr;
        return render_map(cb, snap, assets, direct);
    }
    s.map_mode = 0;
    const int in_hyperspace = snap->camera.hyperspace_phase != 0;
    if (QorRemasterFlight_HyperspaceTunnelPreviewEnabled()) {
        // A preview without a real jump shows the bare tunnel, with the HUD hidden. During a real
        // jump the HUD stays and the preview argument is 0, so the snapshot's own phase rules.
        s.hide_hud = !in_hyperspace;
        return fl_render_hyperspace(cb, snap, assets, &s.view, QorTime_GetElapsedUs(), direct, !in_hyperspace);
    }
    s.hide_hud = 0;
    if (in_hyperspace) return fl_render_hyperspace(cb, snap, assets, &s.view, QorTime_GetElapsedUs(), direct, 0);
    return render_normal(cb, snap, assets, direct);
}

// Releases everything, lasting renderers included, and returns to the initial state, so that a
// later Render starts from nothing.
void QorRemasterFlight_Shutdown(void)
{
    QorRemasterFlightMap_Shutdown();
    QorRemasterHyperspace_Destroy(s.hyperspace);
    QorRemasterSkyStars_Destroy(s.stars);
    QorRemasterParticles_Destroy(s.particles);
    QorRemasterTrails_Destroy(s.trails);
    QorRemasterGlowMarks_Shutdown();
    KelvoSampler *sampler = s.present_sampler;
    fl_destroy_sized_resources();
    Kelvo_DestroySampler(sampler);
    KelvoScenePresentChain_Destroy(s.present_chain);
    KelvoScenePresentChain_Destroy(s.swapchain_chain);
    fl_free_table_pool(&s.tables);
    QorRemasterFlight_ShutdownSettings();
    // Goes last, once all pointers have been released; it clears the many that the calls above
    // leave standing.
    memset(&s, 0, sizeof s);
}

// Output is zeroed first, so without a scene the caller reads zeros. Render and target dimensions
// can differ, since the temporal mode may draw smaller than it shows.
void QorRemasterFlight_GetTemporalStats(QorRemasterTemporalStats *out)
{
    if (!out) return;
    memset(out, 0, sizeof *out);
    if (!s.scene) return;
    KelvoScene_RenderDims(s.scene, &out->render_width, &out->render_height);
    KelvoScene_RtDims(s.scene, &out->target_width, &out->target_height);
    out->reset_repeated = s.history.reported_count != 0;
    out->reset_repeat_count = s.history.reported_count;
    fl_format_fsr_reset_reasons(s.history.reported_reasons, out->reset_reasons);
    out->profile_valid = KelvoScene_GetTemporalProfileInfo(s.scene, &out->profile);
}

// The view of the latest frame that was set up, even if its rendering failed afterwards. The
// pointer leads into shared state, so its contents change with the next Render.
const QorRemasterFlightView *QorRemasterFlight_FrameView(void) { return s.view_valid ? &s.view : nullptr; }
KelvoScene *QorRemasterFlight_Scene(void) { return s.scene; }

// Reports the pool as the last normal or hyperspace frame left it; map frames do not touch it. Any
// of the three pointers may be null.
void QorRemasterFlight_GetFramePointLightCounts(uint32_t *out_count, uint32_t *out_dropped, uint32_t *out_invalid)
{
    if (out_invalid) *out_invalid = s.pool.invalid;
    if (out_count) *out_count = s.pool.count;
    if (out_dropped) *out_dropped = s.pool.dropped;
}
