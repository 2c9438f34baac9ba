/*
 * Owns a scene's render targets, samplers and per-frame lists, and records a frame of it into a
 * command buffer. A frame runs as KelvoScene_Begin, then the Add and Set calls, then
 * KelvoScene_Render; Begin empties the lists, so whatever was queued before it is lost. Render
 * prepares storage, shadows and effects, records either one colour pass or a prepass followed by a
 * forward pass, then upscales, blurs and draws the output-size stages. Two sizes run through it
 * all: render_width by render_height for the scene passes, max_width by max_height for the output.
 * output_rt names the image that later stages work on.
 */
#include "scene/scene.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/log.h"
#include "scene/directional_shadow.h"
#include "scene/scene_billboards.h"
#include "scene/scene_clustered_lights.h"
#include "scene/scene_internal.h"
#include "scene/scene_mesh.h"
#include "scene/scene_mesh_overlay.h"
#include "scene/scene_pbr.h"
#include "scene/scene_post.h"
#include "scene/scene_storage.h"
#include "scene/scene_temporal.h"
#include "scene/temporal_upscaler.h"

static const char *const channel = "kelvo.scene";

// ---- Creation ---------------------------------------------------------------------------------

static int32_t choose_sample_count(KelvoTextureFormat color_format, int32_t requested)
{
    // Requests other than 8, 4 or 2 count as 1, so 3 or 16 gives no MSAA rather than the nearest
    // count. From there the loop halves until a count fits: if 8 fails but 4 passes, 4 is used and
    // a warning is logged.
    int32_t first = requested == 8 ? 8 : requested == 4 ? 4 : requested == 2 ? 2 : 1;
    for (int32_t count = first; count > 1; count /= 2) {
        // Colour and depth are attached to the same multisampled pass, so a count that one of them
        // lacks is no use even when the other has it.
        if (Kelvo_TextureFormatSupportsSampleCount(color_format, count) &&
            Kelvo_TextureFormatSupportsSampleCount(KELVO_TEXTURE_FORMAT_D32F, count)) {
            if (count != first)
                Kelvo_LogWarn(channel, "requested %dx MSAA unsupported for scene color/depth; using %dx", requested,
                              count);
            return count;
        }
    }
    if (first != 1)
        Kelvo_LogWarn(channel, "requested %dx MSAA unsupported for scene color/depth; using %dx", requested, 1);
    return 1;
}

// Clears the pointers as well as releasing the targets, which lets create_targets run again after
// a mode change and lets KelvoScene_Destroy follow a failed creation without releasing anything
// twice.
static void destroy_targets(KelvoScene *scene)
{
    Kelvo_DestroyRenderTarget(scene->color_rt);
    Kelvo_DestroyDepthTarget(scene->depth_rt);
    Kelvo_DestroyRenderTarget(scene->normal_rt);
    Kelvo_DestroyRenderTarget(scene->msaa_color_rt);
    Kelvo_DestroyDepthTarget(scene->msaa_depth_rt);
    scene->color_rt = scene->depth_rt = scene->normal_rt = scene->msaa_color_rt = scene->msaa_depth_rt = nullptr;
    // output_rt is borrowed: it names the colour target or one held by another stage, such as the
    // motion-blur target, so it is dropped here and not destroyed.
    scene->output_rt = nullptr;
}

// Builds the targets at render size, all or nothing: when one creation fails the others are
// destroyed, the pointers are null again and 0 is returned. Earlier targets must already be gone,
// because the pointers are overwritten without a release.
static int create_targets(KelvoScene *scene)
{
    int32_t w = scene->render_width, h = scene->render_height;
    // The upscaler reads the rendered colour in its compute passes.
    KelvoRenderTargetDesc color_desc = {w,
                                        h,
                                        scene->color_format,
                                        1,
                                        scene->active_temporal_mode ? (uint32_t)KELVO_TEXTURE_USAGE_COMPUTE_READ : 0u,
                                        "scene.color"};
    scene->color_rt = Kelvo_CreateRenderTarget(&color_desc);
    KelvoRenderTargetDesc depth = {w, h, KELVO_TEXTURE_FORMAT_D32F, 1, 1, "scene.depth"};
    scene->depth_rt = Kelvo_CreateDepthTarget(&depth);
    int ok = scene->color_rt && scene->depth_rt;
    if (scene->want_normals) {
        scene->normal_rt = KelvoSceneInternal_CreateColorRt(KELVO_TEXTURE_FORMAT_RG16_SNORM, w, h, "scene.normal");
        ok = ok && scene->normal_rt;
    }
    // The multisampled pair is added to the single-sampled one. The forward pass draws into it and
    // resolves its colour into color_rt, while the prepass and the later stages stay on the
    // single-sampled targets.
    if (scene->sample_count > 1) {
        KelvoRenderTargetDesc color = {w, h, scene->color_format, scene->sample_count, 0, "scene.msaa_color"};
        KelvoRenderTargetDesc msaa_depth = {
            w, h, KELVO_TEXTURE_FORMAT_D32F, scene->sample_count, 0, "scene.msaa_depth"};
        scene->msaa_color_rt = Kelvo_CreateRenderTarget(&color);
        scene->msaa_depth_rt = Kelvo_CreateDepthTarget(&msaa_depth);
        ok = ok && scene->msaa_color_rt && scene->msaa_depth_rt;
    }
    if (!ok) destroy_targets(scene);
    scene->output_rt = scene->color_rt;
    return ok;
}

// Expects an array of KELVO_SCENE_TEMPORAL_MODES slots. Some may be null, as when creation stopped
// partway, and they are left null so that the array can be filled again.
static void destroy_samplers(KelvoSampler **samplers)
{
    for (int m = 0; m < KELVO_SCENE_TEMPORAL_MODES; ++m) {
        Kelvo_DestroySampler(samplers[m]);
        samplers[m] = nullptr;
    }
}

// One sampler per temporal mode: the given description with that mode's mip bias added.
static int create_mode_samplers(const KelvoScene *scene, const KelvoSamplerDesc *base, KelvoSampler **out)
{
    // The out array must arrive filled with nulls, because a failure at one mode destroys all
    // slots, including those the loop has not reached.
    for (int m = 0; m < KELVO_SCENE_TEMPORAL_MODES; ++m) {
        KelvoSamplerDesc desc = *base;
        int32_t rw = 0, rh = 0;
        // A mode without a usable render size still gets a sampler, with the bias of the base
        // description unchanged, so indexing by mode finds a sampler in every slot.
        if (KelvoTemporal_GetRenderResolution(m, scene->max_width, scene->max_height, &rw, &rh) && rw > 0 && rh > 0 &&
            rw <= scene->max_width && rh <= scene->max_height)
            desc.mip_lod_bias += KelvoTemporal_GetMipLodBias(m, rw, scene->max_width);
        out[m] = Kelvo_CreateSampler(&desc);
        if (!out[m]) {
            destroy_samplers(out);
            return 0;
        }
    }
    return 1;
}

// Accepts sizes from 1x1 up to the output size. The out values may have been written even when the
// result is 0, which is why reconfigure_temporal passes locals and leaves the scene's size alone
// on failure.
static int render_size_for(const KelvoScene *scene, int32_t mode, int32_t *out_w, int32_t *out_h)
{
    return KelvoTemporal_GetRenderResolution(mode, scene->max_width, scene->max_height, out_w, out_h) && *out_w > 0 &&
           *out_h > 0 && *out_w <= scene->max_width && *out_h <= scene->max_height;
}

// A null description acts as one filled with zeros, which picks the defaults: 3840x2160 output,
// RG11B10F colour, one sample and temporal mode 0. On failure, what was already made is released
// and null is returned.
KelvoScene *KelvoScene_Create(const KelvoSceneDesc *desc)
{
    // The zeroed block is relied on later: a creation that fails halfway hands the scene to
    // KelvoScene_Destroy, which then meets null pointers for everything not made yet.
    KelvoScene *scene = (KelvoScene *)calloc(1, sizeof(KelvoScene));
    if (!scene) return nullptr;
    KelvoSceneDesc d = desc ? *desc : KelvoSceneDesc{};
    scene->max_width = d.max_width < 1 ? 3840 : d.max_width;
    scene->max_height = d.max_height < 1 ? 2160 : d.max_height;
    scene->color_format = d.color_format ? d.color_format : KELVO_TEXTURE_FORMAT_RG11B10F;
    scene->world_to_meters = d.world_to_meters > 0.0f ? d.world_to_meters : 1.0f;
    scene->sample_count = choose_sample_count(scene->color_format, d.msaa_samples);
    // MSAA forces the prepass in KelvoScene_Render, and the prepass writes normals, so the normal
    // target is made even when not asked for. Temporal modes, SSAO and motion blur need it too but
    // do not force it here: a caller who plans to use them without MSAA has to set want_normals at
    // creation.
    scene->want_normals = d.want_normals || scene->sample_count > 1;
    int32_t mode = d.temporal_mode >= 5 || d.temporal_mode < 0 ? 0 : d.temporal_mode;
    if (mode != 0 && scene->sample_count > 1) {
        Kelvo_LogWarn(channel, "temporal upscaling disabled while MSAA is active");
        mode = 0;
    }
    // The requested and the active mode start out equal, so the first KelvoScene_Begin finds
    // nothing to reconfigure unless KelvoScene_SetTemporal was called in between.
    scene->temporal.mode = scene->active_temporal_mode = mode;
    scene->temporal.sharpness = d.sharpness < 0.0f ? 0.0f : d.sharpness > 1.0f ? 1.0f : d.sharpness;
    scene->history_reset = 1;
    // Nothing but the struct exists at this point, so a plain free is enough. From create_targets
    // onwards, failures go through KelvoScene_Destroy.
    if (!render_size_for(scene, mode, &scene->render_width, &scene->render_height)) {
        free(scene);
        return nullptr;
    }
    scene->clusters.config = KelvoSceneClusteredLights_Defaults();
    scene->clear_color[0] = 0.01f;
    scene->clear_color[1] = 0.015f;
    scene->clear_color[2] = 0.03f;
    scene->clear_color[3] = 1.0f;
    if (!create_targets(scene)) {
        KelvoScene_Destroy(scene);
        return nullptr;
    }
    KelvoSamplerDesc linear = {};
    linear.min_filter = linear.mag_filter = linear.mipmap_mode = 1;
    linear.max_lod = 1000.0f;
    if (!create_mode_samplers(scene, &linear, scene->mesh_samplers)) {
        KelvoScene_Destroy(scene);
        return nullptr;
    }
    return scene;
}

// Accepts null and partly built scenes, the latter because KelvoScene_Create calls it on failure.
// The stages release their resources first, while the scene they are handed still has its targets,
// and the struct itself goes last.
void KelvoScene_Destroy(KelvoScene *scene)
{
    if (!scene) return;
    KelvoSceneBb3d_Release(scene);
    KelvoSceneMeshOverlay_Release(scene);
    KelvoSceneDirectionalShadow_Release(scene);
    KelvoSceneClusteredLights_Release(scene);
    KelvoSceneStorage_Release(scene);
    KelvoScenePbr_Release(scene);
    KelvoScenePost_Release(scene);
    KelvoSceneTemporal_Release(scene);
    Kelvo_DestroyGraphicsPipeline(scene->sky_pipeline);
    Kelvo_DestroyShader(scene->sky_vertex);
    Kelvo_DestroyShader(scene->sky_fragment);
    destroy_samplers(scene->mesh_samplers);
    destroy_samplers(scene->caller_variants);
    destroy_targets(scene);
    free(scene);
}

// ---- Per-frame inputs -------------------------------------------------------------------------

// Warns once per frame for each kind of cap: only the first drop of a frame logs.
static void drop(uint32_t *dropped, const char *format, int cap)
{
    // The counter is raised on each drop, so it ends as the number of dropped items, and
    // KelvoScene_Begin sets it back to zero. The format must take exactly one int, the cap.
    if ((*dropped)++ == 0) Kelvo_LogWarn(channel, format, cap);
}

void KelvoScene_AddMeshInstance(KelvoScene *scene, const KelvoSceneMeshInstance *instance)
{
    // An instance without a mesh is ignored silently and does not count as dropped; the mesh is
    // needed below to clamp the variant.
    if (!scene || !instance || !instance->mesh) return;
    if (scene->instance_count >= KELVO_SCENE_MAX_INSTANCES) {
        drop(&scene->instances_dropped, "instance cap (%d) hit; dropping", KELVO_SCENE_MAX_INSTANCES);
        return;
    }
    // The instance struct is copied, but the mesh it points to is not, so the mesh has to stay
    // alive until the frame has been recorded. The clamp is applied to the copy and leaves the
    // caller's struct as it was.
    KelvoSceneMeshInstance *stored = &scene->instances[scene->instance_count++];
    *stored = *instance;
    stored->variant = KelvoSceneMesh_ClampVariant(instance->mesh, instance->variant);
}

void KelvoScene_AddShadowCaster(KelvoScene *scene, const KelvoSceneMeshInstance *instance)
{
    // An instance with bit 0 of its flags set is kept out of the shadow-only list, without a
    // warning and without counting as dropped.
    if (!scene || !instance || !instance->mesh || (instance->flags & 1)) return;
    if (scene->caster_count >= KELVO_SCENE_MAX_CASTERS) {
        drop(&scene->casters_dropped, "shadow-only caster cap (%d) hit; dropping", KELVO_SCENE_MAX_CASTERS);
        return;
    }
    KelvoSceneMeshInstance *stored = &scene->casters[scene->caster_count++];
    *stored = *instance;
    stored->variant = KelvoSceneMesh_ClampVariant(instance->mesh, instance->variant);
}

int KelvoScene_AddLight(KelvoScene *scene, const KelvoScenePointLight *light)
{
    if (!scene || !light) return 0;
    if (scene->light_count >= KELVO_SCENE_MAX_LIGHTS) {
        drop(&scene->lights_dropped, "point-light cap (%d) hit; dropping", KELVO_SCENE_MAX_LIGHTS);
        return 0;
    }
    scene->lights[scene->light_count++] = *light;
    return 1;
}

void KelvoScene_SetFrameUniformData(KelvoScene *scene, int32_t stage, int32_t slot, const void *data, uint32_t size)
{
    // The bytes are copied, so the caller may reuse its buffer at once. bind_blobs later binds the
    // copies in the order they were added, once the sky has been drawn in the colour pass.
    if (!scene || !data || size == 0) return;
    // This test protects the memcpy into the blob's fixed-size array. An oversized blob is refused
    // whole rather than cut short, and an error is logged each time.
    if (size > KELVO_SCENE_MAX_UNIFORM_BYTES) {
        Kelvo_LogError(channel, "frame uniform blob too large (%u > %u)", size,
                       (unsigned)KELVO_SCENE_MAX_UNIFORM_BYTES);
        return;
    }
    if (scene->blob_count >= KELVO_SCENE_MAX_UNIFORM_BLOBS) {
        drop(&scene->blobs_dropped, "frame uniform cap (%d) hit; dropping", KELVO_SCENE_MAX_UNIFORM_BLOBS);
        return;
    }
    KelvoSceneUniformBlob *blob = &scene->blobs[scene->blob_count++];
    // Any nonzero stage becomes 1, the same stage number the sky and velocity draws use for their
    // fragment uniforms; 0 stays the vertex stage.
    blob->stage = (uint8_t)(stage ? 1 : 0);
    blob->slot = slot;
    blob->size = size;
    memcpy(blob->data, data, size);
}

// Hooks stay set across frames until replaced, and a null hook switches its slot off. In a frame
// the slots run in the order 4 (prepass), 3 (before opaque), 0 (after opaque), 1 (after
// transparent), 5 (after upscale) and 2 (before post), so the numbers do not follow the drawing
// order.
void KelvoScene_SetPassHook(KelvoScene *scene, int32_t slot, KelvoScenePassHook hook, void *user)
{
    if (!scene || slot < 0 || slot >= KELVO_SCENE_HOOK_COUNT) return;
    scene->hooks[slot] = hook;
    scene->hook_users[slot] = user;
}

// Unlike the pass hooks, this callback lasts for one frame: KelvoScene_Begin clears it, so it has
// to be set again after each Begin.
void KelvoScene_SetAfterMeshes(KelvoScene *scene, KelvoSceneAfterMeshesFn fn, void *user)
{
    if (!scene) return;
    scene->after_meshes = fn;
    scene->after_meshes_user = user;
}

void KelvoScene_SetClearColor(KelvoScene *scene, float r, float g, float b, float a)
{
    if (!scene) return;
    scene->clear_color[0] = r;
    scene->clear_color[1] = g;
    scene->clear_color[2] = b;
    scene->clear_color[3] = a;
}

// Holds for the current frame, since KelvoScene_Begin clears the cube. A null matrix means
// identity, and an intensity of zero or less is stored as given but drawn as 1 by record_sky.
void KelvoScene_SetSkyCube(KelvoScene *scene, KelvoTexture *cube, const float matrix[9], float intensity)
{
    if (!scene) return;
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    scene->sky_cube = cube;
    memcpy(scene->sky_matrix, matrix ? matrix : identity, sizeof scene->sky_matrix);
    scene->sky_intensity = intensity;
}

void KelvoScene_SetPbrEnvironmentMap(KelvoScene *scene, KelvoTexture *cube, KelvoSampler *sampler)
{
    if (!scene) return;
    // Cube and sampler are kept as a pair: if either is null both are cleared, so code that reads
    // them never finds one without the other. KelvoScene_Begin clears them too, so they are set
    // per frame.
    int both = cube && sampler;
    scene->env_cube = both ? cube : nullptr;
    scene->env_sampler = both ? sampler : nullptr;
}

void KelvoScene_SetPbrDebugViews(KelvoScene *, int32_t) {}

// Derives one sampler per temporal mode from the caller's sampler. Passing null drops the derived
// set, and the scene then has only its own mesh_samplers left. A return of 0 means the previous
// choice still stands.
int KelvoScene_SetMeshSampler(KelvoScene *scene, KelvoSampler *sampler)
{
    if (!scene) return 0;
    // Setting the same sampler again each frame costs nothing: the match is by pointer, and the
    // derived set is kept as it is.
    if (sampler && sampler == scene->caller_sampler) return 1;
    if (!sampler) {
        destroy_samplers(scene->caller_variants);
        scene->caller_sampler = nullptr;
        return 1;
    }
    KelvoSamplerDesc desc;
    if (!Kelvo_SamplerGetDesc(sampler, &desc)) return 0;
    KelvoSampler *variants[KELVO_SCENE_TEMPORAL_MODES] = {};
    if (!create_mode_samplers(scene, &desc, variants)) {
        Kelvo_LogError(channel, "failed to create temporal mesh sampler variants");
        return 0;
    }
    // The old set is destroyed once the whole new set exists, so a failure above leaves the
    // previous samplers in place. The memcpy moves ownership from the local array to the scene.
    destroy_samplers(scene->caller_variants);
    memcpy(scene->caller_variants, variants, sizeof variants);
    scene->caller_sampler = sampler;
    return 1;
}

// The motion the post stage kept from the upscaler for this frame.
static void clear_retained_motion(KelvoScene *scene)
{
    scene->post_state.motion_from_upscaler = 0;
    scene->post_state.tilemax_ready = 0;
}

// Replaces the post settings as a whole; null means all zeros, which turns SSAO and motion blur
// off. Resources are released here when a change alters what they must hold, and the ensure calls
// during a later frame make them again.
void KelvoScene_SetPost(KelvoScene *scene, const KelvoScenePostSettings *settings)
{
    if (!scene) return;
    KelvoScenePostSettings next = settings ? *settings : KelvoScenePostSettings{};
    const KelvoSceneMotionBlurSettings *before = &scene->post.motion_blur, *after = &next.motion_blur;
    // The tiled form needs targets and pipelines of its own, made when the blur is first set up.
    int tiling_changed = (before->mode == 2) != (after->mode == 2);
    // This switch changes who supplies the motion for the blur, the upscaler or the post stage.
    // Both give up their resources, the history restarts, and the flags describing motion kept
    // from the old arrangement are cleared.
    if (before->direct_temporal_motion != after->direct_temporal_motion) {
        KelvoSceneTemporal_Release(scene);
        KelvoScenePost_Release(scene);
        scene->history_reset = 1;
        clear_retained_motion(scene);
    } else if (tiling_changed) {
        KelvoScenePost_Release(scene);
    }
    scene->post = next;
}

// Records a request and leaves the targets alone; the next KelvoScene_Begin compares the requested
// mode with the active one and rebuilds if they differ. Null asks for mode 0 with all other
// settings zeroed.
void KelvoScene_SetTemporal(KelvoScene *scene, const KelvoSceneTemporalSettings *settings)
{
    if (!scene) return;
    if (!settings) {
        memset(&scene->temporal, 0, sizeof scene->temporal);
        scene->frame_counter = 0;
        clear_retained_motion(scene);
        return;
    }
    int32_t previous = scene->temporal.mode;
    KelvoSceneTemporalSettings t = *settings;
    // With MSAA the mode is forced to 0, the same rule KelvoScene_Create applies, so the two
    // features are never active together.
    if (t.mode > 4 || t.mode < 0 || scene->sample_count > 1) t.mode = 0;
    t.sharpness = t.sharpness < 0.0f ? 0.0f : t.sharpness > 1.0f ? 1.0f : t.sharpness;
    // The comparison is with the mode requested last, not the active one. A change restarts the
    // jitter sequence from frame 0 and asks for a history reset even if the caller did not.
    if (t.mode != previous) {
        t.reset_history = 1;
        scene->frame_counter = 0;
    }
    scene->temporal = t;
    if (t.mode != previous || t.reset_history) clear_retained_motion(scene);
}

// Call this after KelvoScene_Begin, which sets the previous matrix to the current one and turns
// motion off for the frame. Without this call the camera therefore counts as not having moved.
void KelvoScene_SetMotionContext(KelvoScene *scene, const float prev_view_proj[16], int32_t motion)
{
    if (!scene) return;
    if (prev_view_proj) {
        memcpy(scene->prev_view_proj, prev_view_proj, sizeof scene->prev_view_proj);
    } else {
        // With no previous matrix, as on a first frame or a camera cut, the current one stands in,
        // so a still point has the same position in both frames. The history and the motion kept
        // from the upscaler no longer apply and are invalidated with it.
        memcpy(scene->prev_view_proj, scene->view_proj, sizeof scene->prev_view_proj);
        scene->history_valid = 0;
        clear_retained_motion(scene);
        KelvoTemporalUpscaler_InvalidateRetainedMotionVectors(scene->temporal_state.upscaler);
    }
    scene->motion_this_frame = motion != 0;
    // history_valid carries over from frame to frame: it is raised here by a frame with motion and
    // lowered by a null previous matrix. KelvoScene_Render needs it for the blur that follows the
    // colour pass.
    if (motion) scene->history_valid = 1;
}

int KelvoScene_GetTemporalProfileInfo(const KelvoScene *scene, KelvoSceneTemporalProfileInfo *out)
{
    if (!out) return 0;
    // Zeroed before the scene is looked at, so a null scene returns 0 and still leaves defined
    // contents in out.
    memset(out, 0, sizeof *out);
    return scene && KelvoTemporalUpscaler_GetProfileInfo(scene->temporal_state.upscaler, out);
}

// ---- Queries ----------------------------------------------------------------------------------

KelvoTexture *KelvoScene_SceneRt(const KelvoScene *scene) { return scene ? scene->output_rt : nullptr; }
KelvoTexture *KelvoScene_ColorTexture(const KelvoScene *scene)
{
    return scene ? Kelvo_RenderTargetGetTexture(scene->color_rt) : nullptr;
}
// This is the colour target of the scene passes at render size. KelvoScene_SceneRt may differ from
// it after a frame, because output_rt moves on to the blurred image.
KelvoTexture *KelvoScene_ColorRt(const KelvoScene *scene) { return scene ? scene->color_rt : nullptr; }
KelvoTexture *KelvoScene_DepthRt(const KelvoScene *scene) { return scene ? scene->depth_rt : nullptr; }
KelvoTexture *KelvoScene_NormalRt(const KelvoScene *scene) { return scene ? scene->normal_rt : nullptr; }
int32_t KelvoScene_SampleCount(const KelvoScene *scene) { return scene ? scene->sample_count : 1; }

// Reports the output size, not the size of the colour and depth targets. Those have the size given
// by KelvoScene_RenderDims, and the two can differ while a temporal mode is active.
void KelvoScene_RtDims(const KelvoScene *scene, int32_t *out_width, int32_t *out_height)
{
    if (out_width) *out_width = scene ? scene->max_width : 0;
    if (out_height) *out_height = scene ? scene->max_height : 0;
}

void KelvoScene_RenderDims(const KelvoScene *scene, int32_t *out_width, int32_t *out_height)
{
    if (out_width) *out_width = scene ? scene->render_width : 0;
    if (out_height) *out_height = scene ? scene->render_height : 0;
}

// The pointer leads into the scene, so its sixteen floats change with the next KelvoScene_Begin;
// copy them to keep them as a previous matrix.
const float *KelvoScene_ViewProj(const KelvoScene *scene) { return scene ? scene->view_proj : nullptr; }
const float *KelvoScene_JitteredViewProj(const KelvoScene *scene)
{
    return scene ? scene->jittered_view_proj : nullptr;
}

// ---- Begin ------------------------------------------------------------------------------------

static void mat4_mul(const float a[16], const float b[16], float out[16])
{
    // Matrices are row-major with column vectors, so out = a * b applies b first. The out array
    // must not be a or b, since their elements are still read after the first results are written.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

// A reversed depth projection without a far plane: clip z is the near distance and w is the
// view-space z, so depth is near / z. With near 0.1, a point at 0.1 gets 1, a point at 10 gets
// 0.01, and infinity tends to 0. That is why the passes clear depth to 0. The offsets are
// multiplied by z and divided by w again, so they shift the image equally at all distances.
static void projection_of(const KelvoSceneCamera *camera, float out[16])
{
    memset(out, 0, 16 * sizeof(float));
    // A near distance of zero would give every point depth 0, equal to the cleared background, so
    // zero or less is replaced by 0.001.
    float near_plane = camera->near_plane > 0.0f ? camera->near_plane : 0.001f;
    out[0] = 1.0f / tanf(camera->half_angle_x);
    out[2] = camera->offset_x;
    // The minus sign flips y between view space and clip space; x keeps its direction.
    out[5] = -1.0f / tanf(camera->half_angle_y);
    out[6] = camera->offset_y;
    out[11] = near_plane;
    out[14] = 1.0f;
}

static void view_of(const KelvoSceneCamera *camera, float out[16])
{
    float r[9];
    KelvoSceneInternal_QuatToMat3(camera->orientation, r);
    memset(out, 0, 16 * sizeof(float));
    for (int row = 0; row < 3; ++row) {
        out[row * 4 + 0] = r[row * 3 + 0];
        out[row * 4 + 1] = r[row * 3 + 1];
        out[row * 4 + 2] = r[row * 3 + 2];
        // The last column is the camera position rotated into view space and negated, so the
        // camera itself maps to the origin. With an identity rotation and position (1, 2, 3) it is
        // (-1, -2, -3).
        out[row * 4 + 3] = -(r[row * 3 + 0] * camera->position[0] + r[row * 3 + 1] * camera->position[1] +
                             r[row * 3 + 2] * camera->position[2]);
    }
    out[15] = 1.0f;
}

// Gives the matrix without jitter and does not use the scene, so it also works for a camera that
// was never passed to KelvoScene_Begin. If camera or out is null, out is left untouched.
void KelvoScene_ComputeViewProj(const KelvoScene *, const KelvoSceneCamera *camera, float out[16])
{
    if (!camera || !out) return;
    float p[16], v[16];
    projection_of(camera, p);
    view_of(camera, v);
    mat4_mul(p, v, out);
}

// Plain integer division rounds toward zero, which would move negative viewport edges inward.
// floor_div(-1, 3) is -((1 + 2) / 3) = -1 instead of 0, and ceil_div(4, 3) is -floor_div(-4, 3) =
// 2. The divisor b must be positive.
static int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
static int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// The given viewport in output pixels scaled to render pixels, outward to whole pixels.
static void viewport_in_use(KelvoScene *scene)
{
    int32_t *given = scene->camera.viewport;
    int32_t *used = scene->camera_in_use.viewport;
    // An empty viewport means the full output. The default is written back into scene->camera as
    // well, because the jitter and the output passes read that copy later.
    if (given[2] < 1 || given[3] < 1) {
        given[0] = given[1] = 0;
        given[2] = scene->max_width;
        given[3] = scene->max_height;
        used[0] = used[1] = 0;
        used[2] = scene->render_width;
        used[3] = scene->render_height;
        return;
    }
    // Both edges are scaled and the width is taken from their difference, so the result covers all
    // that was asked for. At half size, x = 1 with width 3 spans 0.5 to 2 and becomes x = 0 with
    // width 2; scaling the width alone would give 1.5. The 64-bit products keep large coordinates
    // from overflowing.
    int64_t W = scene->max_width, H = scene->max_height, w = scene->render_width, h = scene->render_height;
    int64_t x0 = floor_div((int64_t)given[0] * w, W), y0 = floor_div((int64_t)given[1] * h, H);
    used[0] = (int32_t)x0;
    used[1] = (int32_t)y0;
    used[2] = (int32_t)(ceil_div(((int64_t)given[0] + given[2]) * w, W) - x0);
    used[3] = (int32_t)(ceil_div(((int64_t)given[1] + given[3]) * h, H) - y0);
}

// Switches to a newly requested temporal mode; 0 when it cannot be configured.
static int reconfigure_temporal(KelvoScene *scene)
{
    int32_t mode = scene->temporal.mode > 4 || scene->temporal.mode < 0 ? 0 : scene->temporal.mode;
    if (mode == scene->active_temporal_mode) return 1;
    // The new size is worked out into locals before anything is released, so a mode without a
    // usable size fails here with the old targets intact.
    int32_t w = 0, h = 0;
    if (!render_size_for(scene, mode, &w, &h)) {
        Kelvo_LogError(channel, "failed to configure temporal mode %s", KelvoTemporal_ModeName(mode));
        return 0;
    }
    // The upscaler, the post resources and the targets belong to the old mode, so all go before
    // the new size is stored. The jitter sequence and the history restart, since earlier frames do
    // not match the new size.
    KelvoSceneTemporal_Release(scene);
    KelvoScenePost_Release(scene);
    destroy_targets(scene);
    scene->active_temporal_mode = mode;
    KelvoScenePbr_ForgetStamps(scene);
    scene->render_width = w;
    scene->render_height = h;
    scene->frame_counter = 0;
    scene->history_reset = 1;
    if (!create_targets(scene)) {
        Kelvo_LogError(channel, "failed to configure temporal mode %s", KelvoTemporal_ModeName(mode));
        return 0;
    }
    return 1;
}

// Sets up the frame and returns 0 if it cannot be drawn. The order matters: the mode change comes
// first because it sets the render size, which the viewport scaling and the jitter both depend on.
int KelvoScene_Begin(KelvoScene *scene, const KelvoSceneCamera *camera)
{
    if (!scene || !camera) return 0;
    if (!reconfigure_temporal(scene)) return 0;
    if (scene->active_temporal_mode != 0) {
        if (!KelvoSceneTemporal_Ensure(scene)) {
            Kelvo_LogError(channel, "temporal upscaling initialization failed");
            return 0;
        }
        // These are checked before the frame's content is queued, so a missing normal target or
        // velocity pipeline shows up here. KelvoScene_Render tests them again before it draws.
        if (!scene->normal_rt || !KelvoScenePbr_Ensure(scene) || !KelvoScenePbr_Pipeline(scene, 11, 0)) {
            Kelvo_LogError(channel, "temporal velocity rendering is unavailable");
            return 0;
        }
    }
    // If a mode change released the old targets and could not make new ones, the mode already
    // counts as active, so later calls get past reconfigure_temporal. This test then stops a frame
    // that has nothing to draw into.
    if (!scene->color_rt || !scene->depth_rt) return 0;

    // The old orientation has to be saved before the camera is overwritten; orientation_unchanged
    // compares the two to see whether the camera turned.
    memcpy(scene->prev_orientation, scene->camera.orientation, sizeof scene->prev_orientation);
    scene->camera = *camera;
    // Two copies are kept: scene->camera has its viewport in output pixels, camera_in_use has it
    // scaled to render pixels and its near distance already defaulted.
    scene->camera_in_use = *camera;
    viewport_in_use(scene);
    scene->camera_in_use.near_plane = camera->near_plane > 0.0f ? camera->near_plane : 0.001f;

    KelvoScene_ComputeViewProj(scene, &scene->camera, scene->view_proj);
    // Outside the temporal modes, or when no jitter is available, the jittered matrix stays equal
    // to the plain one, so readers can use it without checking the mode.
    memcpy(scene->jittered_view_proj, scene->view_proj, sizeof scene->view_proj);
    float jx = 0.0f, jy = 0.0f;
    scene->jitter[0] = scene->jitter[1] = 0.0f;
    if (scene->active_temporal_mode != 0 &&
        KelvoTemporal_GetJitter(scene->frame_counter, scene->camera_in_use.viewport[2], scene->camera.viewport[2], &jx,
                                &jy)) {
        scene->jitter[0] = jx;
        scene->jitter[1] = jy;
        float p[16], v[16];
        projection_of(&scene->camera, p);
        // The jitter is in render pixels, and clip space is 2 units wide, hence 2 / width. A
        // jitter of 0.25 pixels at width 1920 shifts x by 0.5 / 1920, about 0.00026. The near
        // distance, depth and scale stay the same.
        p[2] += 2.0f * jx / (float)scene->camera_in_use.viewport[2];
        p[6] -= 2.0f * jy / (float)scene->camera_in_use.viewport[3];
        view_of(&scene->camera, v);
        mat4_mul(p, v, scene->jittered_view_proj);
    }

    // What belongs to one frame is emptied here. Pass hooks, clear colour, mesh sampler, post
    // settings and temporal settings are left alone and last until changed.
    scene->instance_count = scene->instances_dropped = 0;
    scene->caster_count = scene->casters_dropped = 0;
    scene->light_count = scene->lights_dropped = 0;
    scene->blob_count = scene->blobs_dropped = 0;
    scene->billboards.count = scene->billboards.dropped = scene->billboards.emitted = 0;
    scene->billboards.velocity_present = scene->billboards.lens_present = 0;
    scene->overlays.count = scene->overlays.dropped = scene->overlays.pool_count = 0;
    scene->overlays.uploaded = 0;
    scene->env_cube = nullptr;
    scene->env_sampler = nullptr;
    scene->sky_cube = nullptr;
    scene->after_meshes = nullptr;
    scene->after_meshes_user = nullptr;
    scene->storage_prepared = 0;
    scene->clusters.active = scene->clusters.built = 0;
    KelvoSceneShadowState *shadows = &scene->shadows;
    memset(&shadows->request, 0, sizeof shadows->request);
    memset(&shadows->stats, 0, sizeof shadows->stats);
    shadows->active = shadows->local_active = 0;

    // The default for a frame without KelvoScene_SetMotionContext: previous equals current, so no
    // camera motion is seen. It must follow the computation of view_proj above.
    memcpy(scene->prev_view_proj, scene->view_proj, sizeof scene->prev_view_proj);
    scene->motion_this_frame = 0;
    scene->output_rt = scene->color_rt;
    return 1;
}

// ---- Render -----------------------------------------------------------------------------------

static KelvoSampler *own_mesh_sampler(const KelvoScene *scene)
{
    return scene->mesh_samplers[scene->active_temporal_mode];
}

// The sky pipeline, made on first use; a shader that failed to load fails every later frame.
static int ensure_sky(KelvoScene *scene)
{
    if (scene->sky_shader_failed) return 0;
    // Each shader is kept once loaded, and a failed load sets a flag so that it is not tried and
    // logged again every frame. A failed pipeline sets no such flag and is tried again on the next
    // call.
    if (!scene->sky_vertex) scene->sky_vertex = KelvoSceneInternal_CompileShader("scene_sky_cube.vert", 0, 0, 1, 0);
    if (!scene->sky_fragment) scene->sky_fragment = KelvoSceneInternal_CompileShader("scene_sky_cube.frag", 1, 1, 1, 0);
    if (!scene->sky_vertex || !scene->sky_fragment) {
        scene->sky_shader_failed = 1;
        return 0;
    }
    if (scene->sky_pipeline) return 1;
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = scene->sky_vertex;
    desc.fragment_shader = scene->sky_fragment;
    desc.color_format = scene->color_format;
    KelvoSceneInternal_BlendOpaque(&desc.blend);
    desc.depth_format = KELVO_TEXTURE_FORMAT_D32F;
    desc.depth_test = 1;
    desc.depth_write = 0;
    desc.depth_compare = 5;  // greater or equal: only where nothing was drawn yet
    // Must match the sample count of the colour pass the sky is drawn in, which is the
    // multisampled pair when MSAA is on.
    desc.sample_count = scene->sample_count;
    scene->sky_pipeline = Kelvo_CreateGraphicsPipeline(&desc);
    return scene->sky_pipeline != nullptr;
}

// Gives what the sky shader needs to turn a screen position into a view direction: the tangents of
// the half angles, then the offsets. Both pointers must be valid, and KelvoScene_Begin must have
// run for this frame.
void KelvoScene_SkyFrustum(const KelvoScene *scene, float out[4])
{
    out[0] = tanf(scene->camera.half_angle_x);
    out[1] = tanf(scene->camera.half_angle_y);
    out[2] = scene->camera.offset_x;
    out[3] = scene->camera.offset_y;
    // The jitter moves the sky by the same sub-pixel step as the meshes' projection.
    const int32_t *used = scene->camera_in_use.viewport;
    if (scene->active_temporal_mode != 0 && used[2] > 0 && used[3] > 0) {
        out[2] += 2.0f * scene->jitter[0] / (float)used[2];
        out[3] -= 2.0f * scene->jitter[1] / (float)used[3];
    }
}

static int record_sky(KelvoScene *scene, KelvoRenderPass *pass)
{
    // A frame without a sky cube counts as success, and the clear colour stays visible. A cube
    // whose pipeline cannot be made fails the whole frame.
    if (!scene->sky_cube) return 1;
    if (!ensure_sky(scene)) return 0;
    float r[9];
    KelvoSceneInternal_QuatToMat3(scene->camera.orientation, r);
    struct {
        float rows[3][4];
        float frustum[4];
    } vertex = {};
    // M = S * transpose(R): from view space to the sky cube's space.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            vertex.rows[i][j] = scene->sky_matrix[i * 3 + 0] * r[j * 3 + 0] +
                                scene->sky_matrix[i * 3 + 1] * r[j * 3 + 1] +
                                scene->sky_matrix[i * 3 + 2] * r[j * 3 + 2];
    KelvoScene_SkyFrustum(scene, vertex.frustum);
    float fragment[4] = {scene->sky_intensity > 0.0f ? scene->sky_intensity : 1.0f, 0, 0, 0};
    Kelvo_BindGraphicsPipeline(pass, scene->sky_pipeline);
    // Uses the scene's own sampler for the active mode, so a sampler set through
    // KelvoScene_SetMeshSampler does not affect the sky.
    Kelvo_BindTextureSampler(pass, 1, 0, scene->sky_cube, own_mesh_sampler(scene));
    Kelvo_BindUniformData(pass, 0, 0, &vertex, sizeof vertex);
    Kelvo_BindUniformData(pass, 1, 0, fragment, sizeof fragment);
    Kelvo_Draw(pass, 3, 0);
    return 1;
}

static void bind_blobs(KelvoScene *scene, KelvoRenderPass *pass)
{
    for (uint32_t i = 0; i < scene->blob_count; ++i) {
        const KelvoSceneUniformBlob *b = &scene->blobs[i];
        Kelvo_BindUniformData(pass, b->stage, (uint32_t)b->slot, b->data, b->size);
    }
}

static void run_hook(KelvoScene *scene, int slot, KelvoCommandBuffer *cb, KelvoRenderPass *pass, const char *marker,
                     int output_size)
{
    // An unset hook leaves no debug marker either. The hook is told the render size for scene
    // passes and the output size when output_size is set, and that may be larger than the viewport
    // in use.
    if (!scene->hooks[slot]) return;
    if (marker && pass) Kelvo_GpuDebugMarker(pass, marker);
    int32_t w = output_size ? scene->max_width : scene->render_width;
    int32_t h = output_size ? scene->max_height : scene->render_height;
    scene->hooks[slot](cb, pass, w, h, scene->hook_users[slot]);
}

static KelvoRenderPass *open_pass(KelvoScene *scene, KelvoRenderPassDesc *desc, KelvoCommandBuffer *cb,
                                  const char *label)
{
    desc->command_buffer = cb;
    desc->label = label;
    const int32_t *v = scene->camera_in_use.viewport;
    // Uses the viewport in render pixels, so this helper suits the scene passes; open_output_pass
    // does the same job with the viewport in output pixels.
    desc->viewport = {v[0], v[1], v[2], v[3]};
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(desc);
    if (pass) KelvoSceneInternal_NotePass(scene, label);
    return pass;
}

// Ends the open pass, sets the failure on the command buffer and clears the output.
static int render_failed(KelvoScene *scene, KelvoCommandBuffer *cb, KelvoRenderPass *pass, const char *text)
{
    // Pass the pass while it is still open, and null once it has ended or was never opened. The
    // result is always 0, so callers can return this call directly.
    if (pass) Kelvo_EndRenderPass(pass);
    Kelvo_CommandBufferSetFailure(cb, text);
    scene->output_rt = scene->color_rt;
    return 0;
}

static void after_meshes(KelvoScene *scene, KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target)
{
    if (!scene->after_meshes) return;
    // The callback receives the target being drawn to, which is the multisampled one under MSAA.
    // It may change the viewport and scissor, so both are put back for the overlay billboards that
    // follow.
    scene->after_meshes(cb, pass, target, scene->after_meshes_user);
    const int32_t *v = scene->camera_in_use.viewport;
    KelvoRect rect = {v[0], v[1], v[2], v[3]};
    Kelvo_SetViewport(pass, &rect);
    Kelvo_SetScissor(pass, &rect);
}

// The colour pass contents shared by both paths, from the sky to the overlay billboards.
static const char *record_color_contents(KelvoScene *scene, KelvoCommandBuffer *cb, KelvoRenderPass *pass, int prepass,
                                         int ssao, KelvoTexture *target)
{
    if (prepass) Kelvo_GpuDebugMarker(pass, "Sky cube");
    // Returns the failure text and leaves the pass open, so that the caller can hand both to
    // render_failed. The sky goes first; after a prepass its depth test limits it to pixels no
    // geometry covers, while in the other path the meshes simply draw over it.
    if (!record_sky(scene, pass)) return "Scene sky recording failed";
    run_hook(scene, 3, cb, pass, "Game hook: before opaque", 0);
    // Bound after the sky, which writes its own data to slot 0 of both stages and would replace a
    // caller's blob there. Hook 3 has already run at this point, so it cannot count on these
    // blobs.
    bind_blobs(scene, pass);
    Kelvo_GpuDebugMarker(pass, "Sky billboards");
    KelvoSceneBb3d_DrawStage(scene, pass, 0);
    Kelvo_GpuDebugMarker(pass, prepass ? "PBR forward instances" : "PBR instances");
    if (!KelvoScenePbr_DrawInstances(scene, cb, pass, prepass ? 1 : 0, 0, 0,
                                     prepass && ssao ? KelvoScenePost_SsaoVisibility(scene) : nullptr))
        return prepass ? "Scene PBR forward recording failed" : "Scene PBR mesh recording failed";
    run_hook(scene, 0, cb, pass, "Game hook: after opaque", 0);
    Kelvo_GpuDebugMarker(pass, "Mesh overlays");
    KelvoSceneMeshOverlay_Draw(scene, pass);
    Kelvo_GpuDebugMarker(pass, "PBR transparent instances");
    if (!KelvoScenePbr_DrawTransparentInstances(scene, pass, prepass ? 1 : 0))
        return "Scene PBR transparent recording failed";
    after_meshes(scene, cb, pass, target);
    Kelvo_GpuDebugMarker(pass, "Overlay billboards");
    KelvoSceneBb3d_DrawStage(scene, pass, 1);
    return nullptr;
}

// What a frame runs, from the post settings and the temporal mode.
struct FrameFlags {
    int temporal, ssao, motion_blur;
    int velocity;         // velocity is written in the prepass
    int resolve_in_pass;  // motion blur resolves right after the colour pass
};

static int orientation_unchanged(const KelvoScene *scene)
{
    // A quaternion and its negative describe the same rotation, so (0, 0, 0, 1) and (0, 0, 0, -1)
    // count as unchanged. The comparison is exact: the smallest turn counts as a change, while a
    // move without a turn does not.
    const float *now = scene->camera.orientation, *before = scene->prev_orientation;
    int same = 1, negated = 1;
    for (int i = 0; i < 4; ++i) {
        same = same && now[i] == before[i];
        negated = negated && now[i] == -before[i];
    }
    return same || negated;
}

// The camera's own motion written into the velocity target, for a camera that turned.
static void fill_camera_velocity(KelvoScene *scene, KelvoRenderPass *pass, const FrameFlags *flags)
{
    // Needs a velocity target to write to. In a temporal mode the fill does not depend on the
    // blur's camera_motion setting; without one, that setting decides.
    if (!flags->velocity || (!flags->temporal && !scene->post.motion_blur.camera_motion)) return;
    KelvoGraphicsPipeline *pipeline =
        flags->temporal ? KelvoSceneTemporal_CameraFillPipeline(scene) : KelvoScenePost_CameraFillPipeline(scene);
    if (!pipeline || orientation_unchanged(scene)) return;
    Kelvo_GpuDebugMarker(pass, "Camera velocity fill");
    float r[9];
    KelvoSceneInternal_QuatToMat3(scene->camera.orientation, r);
    float uniform[32] = {tanf(scene->camera.half_angle_x), tanf(scene->camera.half_angle_y), scene->camera.offset_y,
                         scene->camera.offset_x};
    // Stores the transpose of the world-to-view rotation, which turns view directions back into
    // world directions. Each row is padded to four floats, so the rows begin at 4, 8 and 12 and
    // the previous matrix at 16.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) uniform[4 + column * 4 + row] = r[row * 3 + column];
    memcpy(uniform + 16, scene->prev_view_proj, 16 * sizeof(float));
    Kelvo_BindGraphicsPipeline(pass, pipeline);
    Kelvo_BindUniformData(pass, 1, 0, uniform, sizeof uniform);
    Kelvo_Draw(pass, 4, 0);
}

// The motion-blur debug view over the colour pass: the velocity, scaled.
static void draw_velocity_view(KelvoScene *scene, KelvoRenderPass *pass)
{
    KelvoScenePostState *post = &scene->post_state;
    KelvoTexture *velocity = Kelvo_RenderTargetGetTexture(post->velocity_rt);
    if (!post->velocity_viz || !velocity) return;
    Kelvo_BindGraphicsPipeline(pass, post->velocity_viz);
    Kelvo_BindTextureSampler(pass, 1, 0, velocity, post->point_sampler);
    struct {
        float scale;
        int32_t zero[3];
    } uniform = {20.0f, {0, 0, 0}};
    Kelvo_BindUniformData(pass, 1, 0, &uniform, sizeof uniform);
    Kelvo_Draw(pass, 4, 0);
}

static int run_prepass(KelvoScene *scene, KelvoCommandBuffer *cb, const FrameFlags *flags)
{
    KelvoRenderPassDesc pre = {};
    pre.color_target = scene->normal_rt;
    pre.depth_target = scene->depth_rt;
    pre.color_clear = 1;
    pre.depth_clear = 1;
    pre.clear_depth = 0.0f;
    // Velocity goes beside the normals: the upscaler's targets, or the motion-blur one.
    KelvoTexture *extra[2] = {};
    if (flags->temporal) {
        extra[0] = KelvoSceneTemporal_VelocityTarget(scene);
        extra[1] = KelvoSceneTemporal_DepthTarget(scene);
        // The upscaler's two targets are attached as a pair or not at all, so the velocity draws
        // below are skipped when one of them is missing.
        pre.extra_color_count = extra[0] && extra[1] ? 2 : 0;
    } else if (flags->velocity) {
        extra[0] = scene->post_state.velocity_rt;
        pre.extra_color_count = extra[0] ? 1 : 0;
    }
    pre.extra_color_targets = extra;
    KelvoRenderPass *pass = open_pass(scene, &pre, cb, "Scene prepass (depth + normal + velocity)");
    if (!pass) return render_failed(scene, cb, nullptr, "Scene prepass creation failed");
    // Drawn before the instances, so that the velocity they write afterwards lands over the
    // camera's own motion.
    fill_camera_velocity(scene, pass, flags);
    Kelvo_GpuDebugMarker(pass, "PBR prepass instances");
    // The pipeline kind depends on what the pass writes: 11 for a temporal mode, 3 for normals
    // with velocity, 2 for normals alone. prepare_effects asks for the same kinds in advance for
    // the effects that use them.
    int32_t kind = flags->temporal ? 11 : flags->velocity ? 3 : 2;
    if (!KelvoScenePbr_DrawInstances(scene, cb, pass, kind, 1, flags->velocity, nullptr))
        return render_failed(scene, cb, pass, "Scene PBR prepass recording failed");
    if (flags->velocity || flags->temporal) {
        Kelvo_GpuDebugMarker(pass, "Billboard and game velocity");
        if (pre.extra_color_count) KelvoSceneBb3d_DrawVelocity(scene, pass);
    }
    if (!flags->temporal) run_hook(scene, 4, cb, pass, "Game hook: prepass", 0);
    Kelvo_EndRenderPass(pass);
    return 1;
}

// The motion blur of the colour pass's result, then hook 1 sharp over it when set.
static int resolve_motion_blur(KelvoScene *scene, KelvoCommandBuffer *cb)
{
    Kelvo_GpuDebugPush(cb, "Motion blur");
    int ok = KelvoScenePost_MbResolve(scene, cb, Kelvo_RenderTargetGetTexture(scene->color_rt),
                                      Kelvo_RenderTargetGetTexture(scene->post_state.velocity_rt), 0);
    Kelvo_GpuDebugPop(cb);
    if (!ok) return render_failed(scene, cb, nullptr, "Scene motion-blur resolve failed");
    // From here on the output is the blurred image, while color_rt still holds the sharp one.
    scene->output_rt = scene->post_state.motion_blur_rt;
    if (!scene->hooks[1]) return 1;
    KelvoRenderPassDesc desc = {};
    // No clear is requested, because hook 1 draws over the finished blur. Its drawing stays sharp
    // for that reason, and the prepass depth is attached so that it can be hidden behind geometry.
    desc.color_target = scene->output_rt;
    desc.depth_target = scene->depth_rt;
    KelvoRenderPass *pass = open_pass(scene, &desc, cb, "Scene sharp overlays after motion blur");
    if (!pass) return render_failed(scene, cb, nullptr, "Scene sharp-overlay pass creation failed");
    run_hook(scene, 1, cb, pass, "Game hook: after transparent", 0);
    Kelvo_EndRenderPass(pass);
    return 1;
}

static int render_prepass_path(KelvoScene *scene, KelvoCommandBuffer *cb, const FrameFlags *flags)
{
    if (!run_prepass(scene, cb, flags)) return 0;
    if (flags->ssao) {
        Kelvo_GpuDebugPush(cb, "SSAO");
        int ok = KelvoScenePost_RunSsao(scene, cb);
        Kelvo_GpuDebugPop(cb);
        if (!ok) return render_failed(scene, cb, nullptr, "Scene SSAO recording failed");
    }

    KelvoRenderPassDesc forward = {};
    int msaa = scene->sample_count > 1;
    forward.color_target = msaa ? scene->msaa_color_rt : scene->color_rt;
    forward.resolve_target = msaa ? scene->color_rt : nullptr;
    forward.depth_target = msaa ? scene->msaa_depth_rt : scene->depth_rt;
    forward.color_clear = 1;
    memcpy(forward.clear_color, scene->clear_color, sizeof forward.clear_color);
    // Single-sampled, the prepass depth is kept and tested for equality.
    forward.depth_clear = msaa;
    forward.clear_depth = 0.0f;
    KelvoRenderPass *pass = open_pass(scene, &forward, cb, "Scene forward color");
    if (!pass) return render_failed(scene, cb, nullptr, "Scene forward pass creation failed");
    const char *failure = record_color_contents(scene, cb, pass, 1, flags->ssao, forward.color_target);
    if (failure) return render_failed(scene, cb, pass, failure);
    if (!flags->temporal && flags->motion_blur && scene->post.motion_blur.debug_view) draw_velocity_view(scene, pass);
    // When the blur follows directly, hook 1 is left to resolve_motion_blur; otherwise it runs in
    // this pass. It is run once on either route.
    if (flags->resolve_in_pass) {
        Kelvo_EndRenderPass(pass);
        return resolve_motion_blur(scene, cb);
    }
    run_hook(scene, 1, cb, pass, "Game hook: after transparent", 0);
    Kelvo_EndRenderPass(pass);
    return 1;
}

// The short route when no effect needs a prepass. It draws straight into the single-sampled
// targets, since MSAA selects the other path, and opaque meshes write their own depth here.
static int render_main_path(KelvoScene *scene, KelvoCommandBuffer *cb)
{
    KelvoRenderPassDesc desc = {};
    desc.color_target = scene->color_rt;
    desc.depth_target = scene->depth_rt;
    desc.color_clear = 1;
    memcpy(desc.clear_color, scene->clear_color, sizeof desc.clear_color);
    desc.depth_clear = 1;
    desc.clear_depth = 0.0f;
    KelvoRenderPass *pass = open_pass(scene, &desc, cb, "Scene main color");
    if (!pass) return render_failed(scene, cb, nullptr, "Scene main pass creation failed");
    const char *failure = record_color_contents(scene, cb, pass, 0, 0, scene->color_rt);
    if (failure) return render_failed(scene, cb, pass, failure);
    run_hook(scene, 1, cb, pass, "Game hook: after transparent", 0);
    Kelvo_EndRenderPass(pass);
    return 1;
}

// Ensures the resources of the frame's effects; the failure text, or null.
static const char *prepare_effects(KelvoScene *scene, KelvoCommandBuffer *cb, FrameFlags *flags)
{
    // With no instances, no casters and no effects, the mesh and light resources are not needed,
    // so a frame of sky and billboards does not create them.
    if (!(scene->instance_count || scene->caster_count || flags->temporal || flags->motion_blur || flags->ssao)) {
        flags->temporal = flags->motion_blur = flags->ssao = 0;
        return nullptr;
    }
    if (!KelvoScenePbr_Ensure(scene)) return "Scene PBR resource preparation failed";
    // Lights are sorted into clusters before the first scene pass opens, because the mesh draws
    // inside the passes use the result.
    if (!KelvoSceneClusteredLights_Build(scene, cb)) return "Scene clustered-light preparation failed";
    if (flags->temporal &&
        (!scene->normal_rt || !KelvoSceneTemporal_Ensure(scene) || !KelvoScenePbr_Pipeline(scene, 11, 0)))
        return "Scene temporal resource preparation failed";
    if (flags->ssao && (!scene->normal_rt || !KelvoScenePbr_Pipeline(scene, 2, 0) ||
                        !KelvoScenePbr_Pipeline(scene, 1, 0) || !KelvoScenePost_EnsureSsao(scene)))
        return "Scene SSAO resource preparation failed";
    if (flags->motion_blur &&
        (!scene->normal_rt || !KelvoScenePbr_Pipeline(scene, 3, 0) || !KelvoScenePbr_Pipeline(scene, 1, 0) ||
         !KelvoScenePost_EnsureMb(scene) || !KelvoScenePost_CameraFillPipeline(scene)))
        return "Scene motion-blur resource preparation failed";
    return nullptr;
}

// After the upscaler: the blur of the upscaled image along the upscaler's motion.
static int blur_temporal_output(KelvoScene *scene, KelvoCommandBuffer *cb)
{
    KelvoScenePostState *post = &scene->post_state;
    const KelvoSceneMotionBlurSettings *mb = &scene->post.motion_blur;
    Kelvo_GpuDebugPush(cb, "Motion blur");
    const char *failure = nullptr;
    // Stays 0 when the frame has no motion, and then the blur is skipped without counting as a
    // failure. The debug view does not depend on it and can still show motion data that is
    // present.
    int prepared = 0;
    if (scene->motion_this_frame) {
        prepared = KelvoScenePost_MbPrepareTemporalMotion(scene, cb);
        if (!prepared) failure = "Temporal motion preparation failed";
    }
    // The motion is either what the upscaler kept or the post stage's own velocity target. The
    // same flag is passed on below, so that the reader knows which of the two it was given.
    KelvoTexture *motion = post->motion_from_upscaler ? KelvoSceneTemporal_RetainedMotionVectors(scene)
                                                      : Kelvo_RenderTargetGetTexture(post->temporal_velocity);
    if (!failure && motion) {
        if (mb->debug_view) {
            if (!KelvoSceneTemporal_EnsureMutableOutput(scene, cb) ||
                !KelvoScenePost_MbVisualizeTemporal(scene, cb, motion, post->motion_from_upscaler))
                failure = "Temporal motion visualization failed";
        } else if (mb->amount > 0.0f && prepared) {
            if (KelvoScenePost_MbResolve(scene, cb, scene->output_rt, motion, post->motion_from_upscaler))
                scene->output_rt = post->motion_blur_rt;
            else
                failure = "Temporal motion-blur resolve failed";
        }
    }
    Kelvo_GpuDebugPop(cb);
    return failure ? render_failed(scene, cb, nullptr, failure) : 1;
}

// A pass over the output at the camera's given viewport, for lens billboards and hook 5.
static KelvoRenderPass *open_output_pass(KelvoScene *scene, KelvoCommandBuffer *cb, const char *label)
{
    KelvoRenderPassDesc desc = {};
    desc.color_target = scene->output_rt;
    desc.command_buffer = cb;
    desc.label = label;
    // Takes the viewport in output pixels, because the image has output size by now. No depth
    // target is attached, so nothing drawn here is hidden by the scene.
    const int32_t *v = scene->camera.viewport;
    desc.viewport = {v[0], v[1], v[2], v[3]};
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
    if (pass) KelvoSceneInternal_NotePass(scene, label);
    return pass;
}

// The output-size stages: lens billboards, hook 5, the debug views and hook 2.
static int render_output_stages(KelvoScene *scene, KelvoCommandBuffer *cb, int ssao)
{
    if (scene->billboards.lens_present) {
        // Has to come before the pass is opened, since open_output_pass reads output_rt at that
        // moment. The steps below that draw into the output make the same call for themselves.
        if (!KelvoSceneTemporal_EnsureMutableOutput(scene, cb))
            return render_failed(scene, cb, nullptr, "Scene lens output materialization failed");
        KelvoRenderPass *pass = open_output_pass(scene, cb, "Scene lens billboards");
        if (!pass) return render_failed(scene, cb, nullptr, "Scene lens pass creation failed");
        KelvoSceneBb3d_DrawLens(scene, pass);
        Kelvo_EndRenderPass(pass);
    }
    if (scene->hooks[5]) {
        if (!KelvoSceneTemporal_EnsureMutableOutput(scene, cb))
            return render_failed(scene, cb, nullptr, "Scene overlay output materialization failed");
        KelvoRenderPass *pass = open_output_pass(scene, cb, "Scene output-resolution overlays");
        if (!pass) return render_failed(scene, cb, nullptr, "Scene output-overlay pass creation failed");
        run_hook(scene, 5, cb, pass, "Game hook: after upscale", 1);
        Kelvo_EndRenderPass(pass);
    }
    if (scene->post.ssao.debug_viz && ssao && !KelvoScenePost_DebugVisualizeSsao(scene, cb))
        return render_failed(scene, cb, nullptr, "SSAO diagnostic visualization failed");
    if (scene->shadows.request.debug_view && !KelvoSceneDirectionalShadow_DebugVisualize(scene, cb))
        return render_failed(scene, cb, nullptr, "Directional-shadow diagnostic visualization failed");
    if (scene->hooks[2]) {
        if (!KelvoSceneTemporal_EnsureMutableOutput(scene, cb))
            return render_failed(scene, cb, nullptr, "Scene post-hook output materialization failed");
        // Hook 2 has no pass: its marker goes on the command buffer.
        Kelvo_GpuDebugMarker(cb, "Game hook: before post");
        // Runs last and outside a pass, so the hook gets a null pass and has to open its own on
        // the command buffer.
        run_hook(scene, 2, cb, nullptr, nullptr, 1);
    }
    return 1;
}

int KelvoScene_Render(KelvoScene *scene, KelvoCommandBuffer *cb)
{
    if (!scene || !cb) return 0;
    scene->pass_count = 0;
    // Starts from the colour target again, so that a blurred or upscaled image from an earlier
    // call is not taken for this frame's output.
    scene->output_rt = scene->color_rt;
    if (!KelvoSceneStorage_Prepare(scene, cb))
        return render_failed(scene, cb, nullptr, "Scene storage preparation failed");
    if (scene->billboards.count && !KelvoSceneBb3d_Prepare(scene, cb))
        return render_failed(scene, cb, nullptr, "Scene billboard preparation failed");
    if (scene->overlays.pool_count && !KelvoSceneMeshOverlay_Prepare(scene, cb))
        return render_failed(scene, cb, nullptr, "Scene mesh-overlay preparation failed");
    if (!KelvoSceneDirectionalShadow_Prepare(scene, cb) || !KelvoSceneDirectionalShadow_Render(scene, cb))
        return render_failed(scene, cb, nullptr, "Scene directional-shadow preparation failed");

    const KelvoSceneMotionBlurSettings *mb = &scene->post.motion_blur;
    FrameFlags flags = {};
    flags.temporal = scene->active_temporal_mode != 0;
    flags.ssao = scene->post.ssao.quality >= 1 && scene->post.ssao.intensity > 0.0f;
    flags.motion_blur = mb->mode >= 1;
    const char *failure = prepare_effects(scene, cb, &flags);
    if (failure) return render_failed(scene, cb, nullptr, failure);
    flags.velocity = flags.temporal || (flags.motion_blur && scene->motion_this_frame);
    // The blur follows the colour pass directly when no upscaler is active, since otherwise it has
    // to wait for the upscaled image. It also needs a valid history, a positive amount and no
    // debug view, which shows velocity in place of the blur.
    flags.resolve_in_pass =
        flags.motion_blur && !flags.temporal && mb->amount > 0.0f && scene->history_valid && !mb->debug_view;

    // MSAA alone is enough to require the prepass, even with all effects off; KelvoScene_Create
    // made the normal target for that case.
    int prepass = scene->sample_count > 1 || flags.temporal || flags.ssao || flags.motion_blur;
    if (prepass && !scene->normal_rt) return render_failed(scene, cb, nullptr, "Scene prepass creation failed");
    // Both paths have already reported their failure through render_failed, so passing on 0 is
    // enough.
    if (!(prepass ? render_prepass_path(scene, cb, &flags) : render_main_path(scene, cb))) return 0;

    if (flags.temporal) {
        char group[64];
        snprintf(group, sizeof group, "FSR 3.1.4 %s", KelvoTemporal_ModeName(scene->active_temporal_mode));
        Kelvo_GpuDebugPush(cb, group);
        int ok = KelvoSceneTemporal_Dispatch(
            scene, cb, flags.motion_blur && scene->motion_this_frame && mb->direct_temporal_motion);
        Kelvo_GpuDebugPop(cb);
        if (!ok) return render_failed(scene, cb, nullptr, "Scene temporal dispatch failed");
        // The jitter sequence moves on after a successful dispatch. A frame that failed earlier
        // leaves the counter as it was, so the next KelvoScene_Begin uses the same jitter step
        // again, and a pending history reset also stays pending.
        scene->frame_counter++;
        scene->history_reset = 0;
        // Must follow the dispatch, since this blur works on the upscaled image and may use motion
        // the upscaler kept.
        if (flags.motion_blur && !blur_temporal_output(scene, cb)) return 0;
    }
    return render_output_stages(scene, cb, flags.ssao);
}
