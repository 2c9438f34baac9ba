/*
 * Runs FSR 3 upscaling for a scene and supplies the resolution, jitter and mip bias that go with
 * each mode. KelvoSceneTemporal_Ensure builds the upscaler, targets and pipelines once, and must
 * come before a dispatch. KelvoSceneTemporal_Dispatch reads the image in scene->output_rt and then
 * points output_rt at the upscaled one, which belongs either to this state or to the upscaler. In
 * the second case it is borrowed, and KelvoSceneTemporal_EnsureMutableOutput copies it into a
 * target of the scene's own. KelvoSceneTemporal_Release undoes everything and allows a new build.
 */
#include "scene/scene_temporal.h"

#include <math.h>
#include <string.h>

#include "platform/log.h"
#include "scene/fsr3_interface.h"
#include "scene/scene.h"
#include "scene/scene_internal.h"
#include "scene/scene_post.h"
#include "scene/temporal_upscaler.h"

static const char *const channel = "kelvo.scene";
// The position in this array is the mode number, for naming and parsing alike, so the order must
// match the numbers used elsewhere.
static const char *const mode_names[5] = {"off", "native_aa", "quality", "balanced", "performance"};

// ---- Modes ----

const char *KelvoTemporal_ModeName(int32_t mode) { return mode >= 0 && mode <= 4 ? mode_names[mode] : "invalid"; }

// The match is exact and case-sensitive. On failure *out_mode keeps its value, so a caller can
// preset a default.
int KelvoTemporal_ParseMode(const char *name, int32_t *out_mode)
{
    if (!name || !out_mode) return 0;
    for (int32_t mode = 0; mode < 5; ++mode)
        if (!strcmp(name, mode_names[mode])) {
            *out_mode = mode;
            return 1;
        }
    return 0;
}

int KelvoTemporal_GetRenderResolution(int32_t mode, int32_t display_width, int32_t display_height, int32_t *out_width,
                                      int32_t *out_height)
{
    if (!out_width || !out_height || display_width <= 0 || display_height <= 0) return 0;
    if (mode == 0) {
        *out_width = display_width;
        *out_height = display_height;
        return 1;
    }
    uint32_t w = 0, h = 0;
    // Modes 1 to 4 become quality values 0 to 3. Any other mode is sent as an out-of-range value,
    // leaving the refusal to the library call.
    const uint32_t quality = mode >= 1 && mode <= 4 ? (uint32_t)(mode - 1) : 0xFFFFFFFFu;
    // The results land in locals first, so a failure leaves the caller's sizes untouched.
    if (ffxFsr3UpscalerGetRenderResolutionFromQualityMode(&w, &h, (uint32_t)display_width, (uint32_t)display_height,
                                                          quality) != FFX_OK)
        return 0;
    *out_width = (int32_t)w;
    *out_height = (int32_t)h;
    return 1;
}

float KelvoTemporal_GetMipLodBias(int32_t mode, int32_t render_width, int32_t display_width)
{
    if (mode < 1 || mode > 4 || render_width <= 0 || display_width <= 0 || render_width > display_width) return 0.0f;
    // Rendering 1,920 pixels for a 3,840 display gives log2(0.5) - 1 = -2, and native resolution
    // gives -1. The negative bias selects sharper mips to suit the display size.
    return (float)(log2((double)render_width / (double)display_width) - 1.0);
}

int KelvoTemporal_GetJitter(uint64_t frame, int32_t render_width, int32_t display_width, float *out_x, float *out_y)
{
    if (render_width <= 0 || display_width <= 0 || !out_x || !out_y) return 0;
    const int32_t phases = ffxFsr3UpscalerGetJitterPhaseCount(render_width, display_width);
    // Also keeps the modulo below from dividing by zero. With 32 phases, frames 6, 38 and 70 all
    // use offset 6, so the pattern repeats for as long as the frame counter runs.
    if (phases <= 0) return 0;
    return ffxFsr3UpscalerGetJitterOffset(out_x, out_y, (int32_t)(frame % (uint64_t)phases), phases) == FFX_OK;
}

// ---- Targets and pipelines ----

static KelvoTexture *make_target(KelvoTextureFormat format, int32_t w, int32_t h, uint32_t extra, const char *name)
{
    KelvoRenderTargetDesc desc = {w, h, format, 1, extra, name};
    return Kelvo_CreateRenderTarget(&desc);
}

// The velocity the upscaler reads: the post stage's target, remade when it lacks compute reads.
static int ensure_velocity(KelvoScene *scene)
{
    KelvoTexture **velocity = &scene->post_state.velocity_rt;
    // The pointer refers to the post stage's own field, so a replacement is seen there as well. A
    // remade target has lost its contents, so this must run before the pass that fills it.
    if (*velocity && !((*velocity)->usage & KELVO_TEXTURE_USAGE_COMPUTE_READ)) {
        Kelvo_DestroyRenderTarget(*velocity);
        *velocity = nullptr;
    }
    if (!*velocity)
        *velocity = make_target(KELVO_TEXTURE_FORMAT_RG16F, scene->render_width, scene->render_height,
                                KELVO_TEXTURE_USAGE_COMPUTE_READ, "scene.velocity");
    return *velocity != nullptr;
}

// The camera fill over the prepass's normal, velocity and depth targets: only the velocity's red
// and green are written.
static KelvoGraphicsPipeline *fill_pipeline(KelvoShader *vertex, KelvoShader *fragment)
{
    // A shader that failed to compile ends up as a null pipeline, which makes the build fail.
    if (!vertex || !fragment) return nullptr;
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = vertex;
    desc.fragment_shader = fragment;
    desc.primitive_type = 3;
    KelvoColorTargetDesc targets[3] = {};
    targets[0].format = KELVO_TEXTURE_FORMAT_RG16_SNORM;
    // The mask is enabled but left at zero, so this target and the third are bound without being
    // written. They are declared because the pipeline must match the targets of the pass it draws
    // in.
    targets[0].blend.write_mask_enabled = 1;
    targets[1].format = KELVO_TEXTURE_FORMAT_RG16F;
    KelvoSceneInternal_BlendOpaque(&targets[1].blend);
    targets[1].blend.write_mask_enabled = 1;
    targets[1].blend.write_mask = 0x3;
    targets[2].format = KELVO_TEXTURE_FORMAT_R32F;
    targets[2].blend.write_mask_enabled = 1;
    desc.color_targets = targets;
    desc.color_target_count = 3;
    desc.depth_format = KELVO_TEXTURE_FORMAT_D32F;
    desc.sample_count = 1;
    return Kelvo_CreateGraphicsPipeline(&desc);
}

static int ensure_output(KelvoScene *scene)
{
    KelvoSceneTemporalState *t = &scene->temporal_state;
    if (t->fsr_output) return 1;
    // A failed allocation is neither retried nor logged again on later frames. The latch is
    // cleared by KelvoSceneTemporal_Release.
    if (t->output_failed) return 0;
    // Sized to the full output, unlike the depth and velocity targets, which have the render size.
    t->fsr_output =
        make_target(scene->color_format, scene->max_width, scene->max_height,
                    KELVO_TEXTURE_USAGE_COMPUTE_READ | KELVO_TEXTURE_USAGE_COMPUTE_WRITE, "scene.fsr_output");
    if (!t->fsr_output) {
        t->output_failed = 1;
        Kelvo_LogError(channel, "failed to allocate the FSR external output target");
    }
    return t->fsr_output != nullptr;
}

static int build(KelvoScene *scene)
{
    KelvoSceneTemporalState *t = &scene->temporal_state;
    KelvoTemporalUpscalerDesc desc = {(uint32_t)scene->render_width,
                                      (uint32_t)scene->render_height,
                                      (uint32_t)scene->max_width,
                                      (uint32_t)scene->max_height,
                                      scene->color_format,
                                      scene->post.motion_blur.direct_temporal_motion,
                                      1};
    t->upscaler = KelvoTemporalUpscaler_Create(&desc);
    t->fsr_depth = make_target(KELVO_TEXTURE_FORMAT_R32F, scene->render_width, scene->render_height,
                               KELVO_TEXTURE_USAGE_COMPUTE_READ, "scene.fsr_depth");
    const int direct = KelvoTemporalUpscaler_UsesDirectHistory(t->upscaler);
    // With direct history the upscaler can present its own target, so this full-size one is left
    // until a dispatch or a copy needs it.
    if (t->upscaler && !direct) ensure_output(scene);
    if (!t->fullscreen_vertex)
        t->fullscreen_vertex = KelvoSceneInternal_CompileShader("scene_fullscreen_quad.vert", 0, 0, 0, 0);
    if (!t->fill_fragment) t->fill_fragment = KelvoSceneInternal_CompileShader("scene_mb_camera_fill.frag", 1, 0, 1, 0);
    if (!t->copy_fragment) t->copy_fragment = KelvoSceneInternal_CompileShader("scene_temporal_copy.frag", 1, 1, 0, 0);
    if (!t->fill_pipeline) t->fill_pipeline = fill_pipeline(t->fullscreen_vertex, t->fill_fragment);
    if (!t->copy_pipeline)
        t->copy_pipeline =
            KelvoScenePost_FullscreenPipeline(t->fullscreen_vertex, t->copy_fragment, scene->color_format);
    if (!t->linear_sampler) {
        KelvoSamplerDesc linear = {};
        linear.min_filter = linear.mag_filter = 1;
        t->linear_sampler = Kelvo_CreateSampler(&linear);
    }
    // Judged only after everything has been tried. Whatever was created stays in the state even on
    // failure, and KelvoSceneTemporal_Release frees it.
    return t->upscaler && t->fsr_depth && ensure_velocity(scene) && (direct || t->fsr_output) && t->fill_pipeline &&
           t->copy_pipeline && t->linear_sampler;
}

int KelvoSceneTemporal_Ensure(KelvoScene *scene)
{
    if (!scene || scene->active_temporal_mode == 0) return 0;
    KelvoSceneTemporalState *t = &scene->temporal_state;
    // One attempt, good or bad, until a release. The upscaler and targets take their sizes and
    // color format from the scene at that moment, so a change to those needs
    // KelvoSceneTemporal_Release first.
    if (!t->attempted) {
        t->attempted = 1;
        t->ready = build(scene);
        if (!t->ready)
            Kelvo_LogError(channel, "FSR 3.1.4 %s initialization failed",
                           KelvoTemporal_ModeName(scene->active_temporal_mode));
    }
    // The post stage may have released the velocity target it shares.
    return t->ready && ensure_velocity(scene);
}

void KelvoSceneTemporal_Release(KelvoScene *scene)
{
    if (!scene) return;
    KelvoSceneTemporalState *t = &scene->temporal_state;
    // Has to come before the destruction below, or output_rt would be left pointing at a dead
    // target, whether this state's or the upscaler's.
    if (t->output_borrowed || (t->fsr_output && scene->output_rt == t->fsr_output)) scene->output_rt = scene->color_rt;
    Kelvo_DestroyGraphicsPipeline(t->fill_pipeline);
    Kelvo_DestroyGraphicsPipeline(t->copy_pipeline);
    Kelvo_DestroyShader(t->fullscreen_vertex);
    Kelvo_DestroyShader(t->fill_fragment);
    Kelvo_DestroyShader(t->copy_fragment);
    Kelvo_DestroySampler(t->linear_sampler);
    // The velocity target is not freed here, because it is held by the post stage.
    Kelvo_DestroyRenderTarget(t->fsr_depth);
    Kelvo_DestroyRenderTarget(t->fsr_output);
    KelvoTemporalUpscaler_Destroy(t->upscaler);
    // Also clears attempted and output_failed, so the next KelvoSceneTemporal_Ensure builds
    // afresh.
    memset(t, 0, sizeof *t);
}

// ---- Dispatch ----

int KelvoSceneTemporal_Dispatch(KelvoScene *scene, KelvoCommandBuffer *cb, int32_t use_retained_motion)
{
    if (!scene || !cb) return 0;
    KelvoSceneTemporalState *t = &scene->temporal_state;
    // Cleared ahead of every later exit, so a failed dispatch never leaves the previous frame's
    // borrowing in force.
    t->output_borrowed = 0;
    if (!t->upscaler) return 0;
    const KelvoSceneTemporalSettings *settings = &scene->temporal;
    const int direct = KelvoTemporalUpscaler_UsesDirectHistory(t->upscaler);
    KelvoTexture *output = t->fsr_output;
    // The scene's own target is required when there is no direct history, and also for sharpening
    // or a set dispatch_flag. Otherwise output may stay null and the result is fetched from the
    // upscaler afterwards.
    if (!direct || settings->sharpness > 0.0f || settings->dispatch_flag) {
        if (!ensure_output(scene)) return 0;
        output = t->fsr_output;
    }
    const KelvoSceneCamera *camera = &scene->camera_in_use;
    KelvoTemporalDispatch d = {};
    d.command_buffer = cb;
    // The input is whatever output_rt holds on entry, so it must be the frame's render-size color
    // by then, not an earlier upscaled result.
    d.color = Kelvo_RenderTargetGetTexture(scene->output_rt);
    d.depth = t->fsr_depth;
    d.motion_vectors = scene->post_state.velocity_rt;
    d.output = output;
    d.render_width = (uint32_t)scene->render_width;
    d.render_height = (uint32_t)scene->render_height;
    d.output_width = (uint32_t)scene->max_width;
    d.output_height = (uint32_t)scene->max_height;
    d.jitter_x = scene->jitter[0];
    d.jitter_y = scene->jitter[1];
    // Scales stored motion by the viewport size and flips its sign: with a viewport 1,920 wide, a
    // stored x of 0.01 becomes -19.2 pixels.
    d.motion_vector_scale_x = -(float)camera->viewport[2];
    d.motion_vector_scale_y = -(float)camera->viewport[3];
    // A missing or negative frame time falls back to that of 60 frames per second.
    d.frame_time_ms = settings->frame_delta_ms > 0.0f ? settings->frame_delta_ms : 16.666666f;
    d.pre_exposure = 1.0f;
    d.camera_near = scene->camera.near_plane > 0.0f ? scene->camera.near_plane : 0.001f;
    d.vertical_fov = 2.0f * scene->camera.half_angle_y;
    d.view_space_to_meters = scene->world_to_meters;
    d.sharpness = settings->sharpness;
    d.sharpening = settings->sharpness > 0.0f;
    // Either source is enough to drop the history. Neither flag is cleared here.
    d.reset = settings->reset_history || scene->history_reset;
    d.debug_view = settings->dispatch_flag;
    d.use_retained_motion = use_retained_motion;
    // output_rt has not been changed yet, so after a failure it still names the input image.
    if (!KelvoTemporalUpscaler_Dispatch(t->upscaler, &d)) {
        Kelvo_LogError(channel, "FSR dispatch failed: %s", KelvoTemporalUpscaler_LastError(t->upscaler));
        return 0;
    }
    // A null here means the result went to fsr_output.
    KelvoTexture *borrowed = KelvoTemporalUpscaler_OutputTarget(t->upscaler);
    t->output_borrowed = borrowed != nullptr;
    scene->output_rt = borrowed ? borrowed : t->fsr_output;
    return 1;
}

// Call this before drawing onto the upscaled image. A borrowed output is the upscaler's history,
// so anything drawn on it would be carried into the following frames. With nothing borrowed, or on
// a second call, it succeeds without copying.
int KelvoSceneTemporal_EnsureMutableOutput(KelvoScene *scene, KelvoCommandBuffer *cb)
{
    if (!scene) return 0;
    KelvoSceneTemporalState *t = &scene->temporal_state;
    if (!t->output_borrowed) return 1;
    if (!cb || !t->copy_pipeline || !t->linear_sampler || !ensure_output(scene)) return 0;
    KelvoTexture *source = Kelvo_RenderTargetGetTexture(scene->output_rt);
    KelvoSampler *sampler = t->linear_sampler;
    if (!KelvoScenePost_Fullscreen(cb, t->copy_pipeline, t->fsr_output, &source, &sampler, 1, nullptr, 0,
                                   "Materialize FSR internal history"))
        return 0;
    KelvoSceneInternal_NotePass(scene, "Materialize FSR internal history");
    // Switched only once the copy has been recorded; an earlier failure leaves the borrowed target
    // as the output.
    scene->output_rt = t->fsr_output;
    t->output_borrowed = 0;
    return 1;
}

// ---- Queries ----

int KelvoSceneTemporal_HasUpscaler(const KelvoScene *scene) { return scene && scene->temporal_state.upscaler; }

// The post stage can own a velocity target without any upscaler, so the upscaler is checked to
// keep that one from being reported.
KelvoTexture *KelvoSceneTemporal_VelocityTarget(const KelvoScene *scene)
{
    return scene && scene->temporal_state.upscaler ? scene->post_state.velocity_rt : nullptr;
}
KelvoTexture *KelvoSceneTemporal_DepthTarget(const KelvoScene *scene)
{
    return scene ? scene->temporal_state.fsr_depth : nullptr;
}
KelvoGraphicsPipeline *KelvoSceneTemporal_CameraFillPipeline(const KelvoScene *scene)
{
    return scene ? scene->temporal_state.fill_pipeline : nullptr;
}
// Before a build the upscaler is null and is passed on as it stands, so the answer comes from its
// own accessor. The next two queries work the same way.
KelvoTexture *KelvoSceneTemporal_DilatedDepth(const KelvoScene *scene)
{
    return scene ? KelvoTemporalUpscaler_DilatedDepth(scene->temporal_state.upscaler) : nullptr;
}
KelvoTexture *KelvoSceneTemporal_DilatedMotionVectors(const KelvoScene *scene)
{
    return scene ? KelvoTemporalUpscaler_DilatedMotionVectors(scene->temporal_state.upscaler) : nullptr;
}
KelvoTexture *KelvoSceneTemporal_RetainedMotionVectors(const KelvoScene *scene)
{
    return scene ? KelvoTemporalUpscaler_RetainedDilatedMotionVectors(scene->temporal_state.upscaler) : nullptr;
}
