/*
 * Builds the GPU objects of motion blur and screen-space ambient occlusion and records their
 * passes. An ensure call makes a whole set once, and the run calls then sample the scene's depth,
 * normals, colour or velocity and write intermediate targets held in the scene's post state.
 * Occlusion is evaluated at half size and blurred twice, ending in the texture it started in.
 * Motion blur optionally takes velocity from the upscaler, reduces it to tiles, and gathers colour
 * along it into a separate target. Both sets share the samplers and the full-screen vertex shader,
 * so one release call frees everything together and clears the flags that guard creation.
 */
#include "scene/scene_post.h"

#include <math.h>
#include <string.h>

#include "platform/log.h"
#include "scene/directional_shadow.h"
#include "scene/scene.h"
#include "scene/scene_internal.h"
#include "scene/scene_temporal.h"

static const char *const channel = "kelvo.scene";

// A motion tile is 32 by 32 pixels of the output. The compute pipelines are created with 8 by 8
// thread groups, and dispatch_tiles starts one group per tile, so 64 invocations share the work of
// one tile.
enum { TILE_SIZE = 32, GROUP_SIZE = 8 };

// The fixed noise of the reconstruction, row by row.
static const float noise_texels[16][2] = {
    {0.543687f, 0.264199f},   {-0.234962f, -0.159398f}, {-0.070833f, -0.649525f}, {-0.866817f, -0.234291f},
    {-0.281777f, -0.211402f}, {-0.883480f, 0.515183f},  {0.665334f, -0.647328f},  {-0.129246f, -0.815607f},
    {0.680837f, -0.134434f},  {-0.883114f, -0.432783f}, {0.878964f, -0.987060f},  {0.014802f, 0.023041f},
    {0.199255f, 0.747612f},   {-0.670034f, -0.723075f}, {0.790460f, 0.720511f},   {-0.419355f, 0.091830f},
};

// Rounds up so that a partial tile at the right or bottom edge still gets a texel: 1920 pixels
// give 60 tiles, and 1080 give (1080 + 31) / 32 = 34, not 33.
static int32_t tiles(int32_t pixels) { return (pixels + TILE_SIZE - 1) / TILE_SIZE; }

// The extra flags are for targets that compute passes also touch, such as the tile texture, which
// is written by a dispatch and then sampled by a draw.
static KelvoTexture *make_target(KelvoTextureFormat format, int32_t w, int32_t h, uint32_t extra, const char *name)
{
    KelvoRenderTargetDesc desc = {w, h, format, 1, extra, name};
    return Kelvo_CreateRenderTarget(&desc);
}

// Both creation functions call this, in either order, so a sampler that exists is kept. Success is
// not reported here; the callers test the two pointers in their final check.
static void ensure_samplers(KelvoScenePostState *s)
{
    KelvoSamplerDesc point = {};
    KelvoSamplerDesc linear = {};
    linear.min_filter = linear.mag_filter = linear.mipmap_mode = 1;
    if (!s->point_sampler) s->point_sampler = Kelvo_CreateSampler(&point);
    if (!s->linear_sampler) s->linear_sampler = Kelvo_CreateSampler(&linear);
}

// Returns null for a missing shader, so a failed compile travels through the pipeline pointer and
// the creation functions need to test only the pipelines. The pipeline has no depth format and one
// sample, so it fits only passes with a lone single-sampled colour target; it expects a draw of
// four vertices.
KelvoGraphicsPipeline *KelvoScenePost_FullscreenPipeline(KelvoShader *vertex, KelvoShader *fragment,
                                                         KelvoTextureFormat format)
{
    if (!vertex || !fragment) return nullptr;
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = vertex;
    desc.fragment_shader = fragment;
    desc.primitive_type = 3;  // triangle strip
    desc.color_format = format;
    KelvoSceneInternal_BlendOpaque(&desc.blend);
    desc.sample_count = 1;
    return Kelvo_CreateGraphicsPipeline(&desc);
}

// The counts must match what dispatch_tiles binds: the sampled textures, the written textures and
// one uniform block at slot 0. The stem is logged here because the later set-wide failure message
// does not say which shader was at fault.
static KelvoComputePipeline *compute_pipeline(const char *stem, uint32_t samplers, uint32_t readonly_textures,
                                              uint32_t written_textures)
{
    KelvoComputePipelineDesc desc = {};
    desc.stem = stem;
    desc.sampler_count = samplers;
    desc.readonly_storage_texture_count = readonly_textures;
    desc.readwrite_storage_texture_count = written_textures;
    desc.uniform_buffer_count = 1;
    desc.thread_count_x = desc.thread_count_y = GROUP_SIZE;
    desc.thread_count_z = 1;
    KelvoComputePipeline *pipeline = Kelvo_CreateComputePipeline(&desc);
    if (!pipeline) Kelvo_LogError(channel, "shader load failed: %s", stem);
    return pipeline;
}

// The camera-velocity fill writes the velocity in the prepass beside the unwritten normal target.
static KelvoGraphicsPipeline *camera_fill_pipeline(KelvoShader *vertex, KelvoShader *fragment)
{
    if (!vertex || !fragment) return nullptr;
    KelvoGraphicsPipelineDesc desc = {};
    desc.vertex_shader = vertex;
    desc.fragment_shader = fragment;
    desc.primitive_type = 3;
    KelvoColorTargetDesc targets[2] = {};
    targets[0].format = KELVO_TEXTURE_FORMAT_RG16_SNORM;
    // The mask is enabled but left at zero, so no channel of the normal target is written and the
    // normals already drawn survive the fill.
    targets[0].blend.write_mask_enabled = 1;
    targets[1].format = KELVO_TEXTURE_FORMAT_RG16F;
    KelvoSceneInternal_BlendOpaque(&targets[1].blend);
    desc.color_targets = targets;
    desc.color_target_count = 2;
    desc.depth_format = KELVO_TEXTURE_FORMAT_D32F;
    desc.sample_count = 1;
    return Kelvo_CreateGraphicsPipeline(&desc);
}

// On a failed upload the texture stays in the state, where KelvoScenePost_Release finds it. The
// data is 16 texels of two floats, 128 bytes with no row padding.
static int make_noise(KelvoScenePostState *state)
{
    KelvoTextureDesc desc = {4,
                             4,
                             1,
                             KELVO_TEXTURE_FORMAT_RG32F,
                             KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_UPLOAD,
                             0,
                             "scene.ssao_noise"};
    state->noise = Kelvo_CreateTexture(&desc);
    if (!state->noise) {
        Kelvo_RequestFatalRendererError("SSAO noise texture creation");
        return 0;
    }
    KelvoTextureUpload upload = {};
    upload.texture = state->noise;
    upload.width = upload.height = 4;
    upload.packed_data = noise_texels;
    upload.packed_size = sizeof noise_texels;
    if (!Kelvo_UploadTextureData(&upload)) {
        Kelvo_RequestFatalRendererError("SSAO noise texture upload");
        return 0;
    }
    return 1;
}

// Runs at most once while the flags of ensure_once stand, which is why most fields are assigned
// without looking for an older object. Failures do not stop it early, apart from the noise: the
// rest is attempted and the result is judged at the end.
static int create_mb(KelvoScene *scene)
{
    KelvoScenePostState *s = &scene->post_state;
    int32_t rw = scene->render_width, rh = scene->render_height, ow = scene->max_width, oh = scene->max_height;
    // Both modes are read only at creation. Once mb_ready is set, a later KelvoScenePost_EnsureMb
    // returns at once and does not make the objects of a mode switched on since, so a change of
    // mode needs a release first.
    int temporal = scene->active_temporal_mode != 0, tiled = scene->post.motion_blur.mode == 2;
    ensure_samplers(s);
    if (!s->noise && !make_noise(s)) return 0;
    if (!s->fullscreen_vertex)
        s->fullscreen_vertex = KelvoSceneInternal_CompileShader("scene_fullscreen_quad.vert", 0, 0, 0, 0);
    // The numbers after the name are the fragment stage, the sampled textures and the uniform
    // blocks; they must agree with what the pass binds. The reconstruction, for example, takes
    // four textures and one block.
    s->camera_fill_fragment = KelvoSceneInternal_CompileShader("scene_mb_camera_fill.frag", 1, 0, 1, 0);
    s->reconstruct_fragment = KelvoSceneInternal_CompileShader("scene_mb_reconstruct.frag", 1, 4, 1, 0);
    s->velocity_viz_fragment = KelvoSceneInternal_CompileShader("scene_mb_velocity_viz.frag", 1, 1, 1, 0);
    s->camera_fill = camera_fill_pipeline(s->fullscreen_vertex, s->camera_fill_fragment);
    s->reconstruct =
        KelvoScenePost_FullscreenPipeline(s->fullscreen_vertex, s->reconstruct_fragment, scene->color_format);
    s->velocity_viz_single =
        KelvoScenePost_FullscreenPipeline(s->fullscreen_vertex, s->velocity_viz_fragment, scene->color_format);
    if (s->velocity_viz_fragment && s->fullscreen_vertex) {
        // The debug view draws inside the colour pass, so it matches the pass's sample count.
        KelvoGraphicsPipelineDesc desc = {};
        desc.vertex_shader = s->fullscreen_vertex;
        desc.fragment_shader = s->velocity_viz_fragment;
        desc.primitive_type = 3;
        desc.color_format = scene->color_format;
        KelvoSceneInternal_BlendOpaque(&desc.blend);
        desc.depth_format = KELVO_TEXTURE_FORMAT_D32F;
        desc.sample_count = scene->sample_count;
        s->velocity_viz = Kelvo_CreateGraphicsPipeline(&desc);
    }
    // The velocity target has the render size, while the blur result below has the output size. An
    // existing velocity target is kept, since replacing the pointer would lose the only reference
    // held here.
    if (!s->velocity_rt)
        s->velocity_rt =
            make_target(KELVO_TEXTURE_FORMAT_RG16F, rw, rh, KELVO_TEXTURE_USAGE_COMPUTE_READ, "scene.velocity");
    s->motion_blur_rt = make_target(scene->color_format, ow, oh, 0, "scene.motion_blur");
    // The camera fill is not part of this check, and without temporal mode neither are the debug
    // views. The set can therefore be ready while KelvoScenePost_CameraFillPipeline still returns
    // null, and its caller must allow for that.
    int ok = s->reconstruct && s->velocity_rt && s->motion_blur_rt && s->point_sampler && s->linear_sampler;
    if (temporal) {
        s->temporal_velocity_fragment = KelvoSceneInternal_CompileShader("scene_mb_temporal_velocity.frag", 1, 2, 1, 0);
        s->temporal_velocity_pipeline = KelvoScenePost_FullscreenPipeline(
            s->fullscreen_vertex, s->temporal_velocity_fragment, KELVO_TEXTURE_FORMAT_RG16F);
        ok = ok && s->temporal_velocity_pipeline && s->velocity_viz && s->velocity_viz_single;
    }
    // Tile textures are sized from the output, not the render size, because the blur is
    // reconstructed at output size. A 1920 by 1080 output gets a 60 by 34 grid, whatever
    // resolution the scene is drawn at.
    if (tiled) {
        s->neighbormax_fragment = KelvoSceneInternal_CompileShader("scene_mb_neighbormax.frag", 1, 1, 1, 0);
        s->neighbormax = KelvoScenePost_FullscreenPipeline(s->fullscreen_vertex, s->neighbormax_fragment,
                                                           KELVO_TEXTURE_FORMAT_RG16F);
        s->tilemax = compute_pipeline("scene_mb_tilemax.comp", 1, 0, 1);
        uint32_t written = KELVO_TEXTURE_USAGE_COMPUTE_WRITE;
        s->tile = make_target(KELVO_TEXTURE_FORMAT_RG16F, tiles(ow), tiles(oh), written, "scene.mb_tile");
        s->neighbor = make_target(KELVO_TEXTURE_FORMAT_RG16F, tiles(ow), tiles(oh), 0, "scene.mb_neighbor");
        ok = ok && s->neighbormax && s->tilemax && s->tile && s->neighbor;
        // Two more reductions are needed with an upscaler: one that rebuilds velocity and writes
        // tiles in the same dispatch, hence two written textures, and one that reads the
        // upscaler's motion directly.
        if (temporal) {
            s->temporal_tilemax = compute_pipeline("scene_mb_temporal_tilemax.comp", 2, 0, 2);
            s->fsr_tilemax = compute_pipeline("scene_mb_fsr_tilemax.comp", 1, 0, 1);
            ok = ok && s->temporal_tilemax && s->fsr_tilemax;
        }
    }
    return ok;
}

// A set of objects made on the first call; a failure is logged once and kept until release.
static int ensure_once(KelvoScene *scene, int32_t *ready, int32_t *failed, int (*create)(KelvoScene *),
                       const char *failure)
{
    if (*ready) return 1;
    if (*failed) return 0;
    *ready = create(scene);
    if (!*ready) {
        *failed = 1;
        Kelvo_LogError(channel, "%s", failure);
    }
    return *ready;
}

int KelvoScenePost_EnsureMb(KelvoScene *scene)
{
    KelvoScenePostState *s = &scene->post_state;
    return ensure_once(scene, &s->mb_ready, &s->mb_failed, create_mb, "motion-blur initialization failed");
}

// Gives null until the whole motion-blur set is ready, even if this one pipeline already exists,
// so the fill never runs for a blur that cannot follow.
KelvoGraphicsPipeline *KelvoScenePost_CameraFillPipeline(const KelvoScene *scene)
{
    return scene->post_state.mb_ready ? scene->post_state.camera_fill : nullptr;
}

// The full-screen pass opened with its pipeline, textures and uniform bound; null when it cannot.
static KelvoRenderPass *begin_fullscreen(KelvoCommandBuffer *command_buffer, KelvoGraphicsPipeline *pipeline,
                                         KelvoTexture *target, KelvoTexture *const *textures,
                                         KelvoSampler *const *samplers, uint32_t count, const void *uniform,
                                         uint32_t size, const char *label)
{
    if (!command_buffer || !pipeline || !target) return nullptr;
    KelvoRenderPassDesc desc = {};
    desc.color_target = target;
    // The old contents may be dropped because the quad covers the whole target. A pass that draws
    // over only part of its target, or blends with it, cannot use this helper.
    desc.color_discard = 1;
    desc.command_buffer = command_buffer;
    desc.label = label;
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
    if (!pass) return nullptr;
    Kelvo_BindGraphicsPipeline(pass, pipeline);
    for (uint32_t i = 0; i < count; ++i) Kelvo_BindTextureSampler(pass, 1, i, textures[i], samplers[i]);
    // Size 0 marks a shader without a uniform block, in which case the uniform pointer may be
    // null.
    if (size) Kelvo_BindUniformData(pass, 1, 0, uniform, size);
    return pass;
}

// Returns 0 only when the pass could not be opened, and then nothing has been drawn. The target
// must not be among the textures, since it is being written while they are sampled.
int KelvoScenePost_Fullscreen(KelvoCommandBuffer *command_buffer, KelvoGraphicsPipeline *pipeline, KelvoTexture *target,
                              KelvoTexture *const *textures, KelvoSampler *const *samplers, uint32_t count,
                              const void *uniform, uint32_t size, const char *label)
{
    KelvoRenderPass *pass =
        begin_fullscreen(command_buffer, pipeline, target, textures, samplers, count, uniform, size, label);
    if (!pass) return 0;
    Kelvo_Draw(pass, 4, 0);
    Kelvo_EndRenderPass(pass);
    return 1;
}

// ---- Ambient occlusion ------------------------------------------------------------------------

void KelvoScenePost_VisibilitySize(int32_t render_width, int32_t render_height, int32_t *out_width, int32_t *out_height)
{
    *out_width = (render_width + 1) / 2;
    *out_height = (render_height + 1) / 2;
}

// A failed vertex or fragment shader shows up as a null pipeline in the final check, so the
// shaders are not tested on their own.
static int create_ssao(KelvoScene *scene)
{
    KelvoScenePostState *s = &scene->post_state;
    ensure_samplers(s);
    if (!s->fullscreen_vertex)
        s->fullscreen_vertex = KelvoSceneInternal_CompileShader("scene_fullscreen_quad.vert", 0, 0, 0, 0);
    // Declared with four textures and two uniform blocks, though the evaluation pass itself
    // supplies two textures and one block; the directional-shadow bind in KelvoScenePost_RunSsao
    // comes before the draw for that reason.
    s->ssao_fragment = KelvoSceneInternal_CompileShader("scene_ssao.frag", 1, 4, 2, 0);
    s->blur_fragment = KelvoSceneInternal_CompileShader("scene_ssao_blur.frag", 1, 2, 1, 0);
    s->blur_lq_fragment = KelvoSceneInternal_CompileShader("scene_ssao_blur_lq.frag", 1, 2, 1, 0);
    s->ssao = KelvoScenePost_FullscreenPipeline(s->fullscreen_vertex, s->ssao_fragment, KELVO_TEXTURE_FORMAT_RG8);
    s->blur = KelvoScenePost_FullscreenPipeline(s->fullscreen_vertex, s->blur_fragment, KELVO_TEXTURE_FORMAT_RG8);
    s->blur_lq = KelvoScenePost_FullscreenPipeline(s->fullscreen_vertex, s->blur_lq_fragment, KELVO_TEXTURE_FORMAT_RG8);
    int32_t w = 0, h = 0;
    // Half size rounds up, so an odd edge keeps its last pixel and a size of 1 does not become 0:
    // 1281 by 720 gives 641 by 360.
    KelvoScenePost_VisibilitySize(scene->render_width, scene->render_height, &w, &h);
    s->visibility = make_target(KELVO_TEXTURE_FORMAT_RG8, w, h, 0, "scene.visibility");
    // The second target exists because a separable blur cannot read the texture it writes; it
    // holds the horizontal result between the two passes.
    s->visibility_blur = make_target(KELVO_TEXTURE_FORMAT_RG8, w, h, 0, "scene.visibility_blur");
    return s->ssao && s->blur && s->blur_lq && s->visibility && s->visibility_blur && s->point_sampler &&
           s->linear_sampler;
}

int KelvoScenePost_EnsureSsao(KelvoScene *scene)
{
    KelvoScenePostState *s = &scene->post_state;
    return ensure_once(scene, &s->ssao_ready, &s->ssao_failed, create_ssao, "SSAO initialization failed");
}

// Non-null means that the target exists, not that it was drawn this frame; its contents are valid
// after KelvoScenePost_RunSsao succeeds. The scene keeps ownership, and the pointer dies with
// KelvoScenePost_Release.
KelvoTexture *KelvoScenePost_SsaoVisibility(const KelvoScene *scene)
{
    return scene->post_state.ssao_ready ? scene->post_state.visibility : nullptr;
}

KelvoSampler *KelvoScenePost_SsaoSampler(const KelvoScene *scene)
{
    return scene->post_state.ssao_ready ? scene->post_state.linear_sampler : nullptr;
}

// The evaluation's view of the camera: frustum slopes, near plane and the jittered projection
// offsets that the depth buffer was drawn with, the AO reach, and the camera rotation rows.
struct SsaoUniform {
    float tan_x, tan_y, near_plane, offset_y;
    float radius_view, bias_view, one, low_quality;
    float offset_x, min_screen_frac, max_screen_frac, sample_jitter;
    // Three rotation rows, padded to four floats because a uniform block aligns its vectors to 16
    // bytes. The fourth float of each row stays zero.
    float rows[3][4];
};
// The block is copied into a caller's array of 24 floats, 96 bytes, so a new field must come with
// a change to that array size in the function and its callers.
static_assert(sizeof(SsaoUniform) == 96, "SSAO evaluation uniform");

void KelvoScenePost_SsaoUniformOf(const KelvoScene *scene, float out[24])
{
    const KelvoSceneCamera *c = &scene->camera;
    const KelvoSceneSsaoSettings *ao = &scene->post.ssao;
    const int32_t *v = scene->camera_in_use.viewport;
    SsaoUniform u = {};
    u.tan_x = tanf(c->half_angle_x);
    u.tan_y = tanf(c->half_angle_y);
    u.near_plane = c->near_plane > 0.0f ? c->near_plane : 0.001f;
    // Jitter is in pixels and the projection spans two units across the viewport, hence 2 * jitter
    // / size. A vertical jitter of 0.25 on 720 rows shifts by about 0.00069. The sign is opposite
    // to the horizontal one below, as pixel rows run down while the projection's y runs up. An
    // empty viewport divides by 1 instead of 0.
    u.offset_y = c->offset_y - 2.0f * scene->jitter[1] / (float)(v[3] > 0 ? v[3] : 1);
    u.radius_view = ao->radius_view;
    u.bias_view = ao->bias_view;
    u.one = 1.0f;
    // Quality 1 is the low setting. KelvoScenePost_RunSsao makes the same test to pick the blur,
    // so the two must stay in step.
    u.low_quality = ao->quality == 1 ? 1.0f : 0.0f;
    u.offset_x = c->offset_x + 2.0f * scene->jitter[0] / (float)(v[2] > 0 ? v[2] : 1);
    u.min_screen_frac = ao->min_screen_frac;
    u.max_screen_frac = ao->max_screen_frac;
    u.sample_jitter = ao->sample_jitter;
    float r[9];
    KelvoSceneInternal_QuatToMat3(c->orientation, r);
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 3; ++i) u.rows[row][i] = r[row * 3 + i];
    memcpy(out, &u, sizeof u);
}

// One axis of the separable blur. Both targets have the same size, so the texel step taken from
// the visibility target holds in either direction.
static int blur_pass(KelvoScene *scene, KelvoCommandBuffer *cb, KelvoGraphicsPipeline *pipeline, KelvoTexture *from,
                     KelvoTexture *to, int vertical, const char *label)
{
    KelvoScenePostState *s = &scene->post_state;
    float w = (float)s->visibility->width, h = (float)s->visibility->height;
    // The first two values step one texel along the chosen axis: at 640 wide, the horizontal pass
    // gets 1/640 and 0. The fifth and sixth are the extent of one texel at view depth 1; with a
    // half-angle tangent of 1 that is 2/640, or 0.003125.
    const float uniform[8] = {vertical ? 0.0f : 1.0f / w,
                              vertical ? 1.0f / h : 0.0f,
                              scene->camera_in_use.near_plane,
                              0.0f,
                              2.0f * tanf(scene->camera.half_angle_x) / w,
                              2.0f * tanf(scene->camera.half_angle_y) / h,
                              0.0f,
                              0.0f};
    KelvoTexture *textures[2] = {from, Kelvo_DepthTargetGetTexture(scene->depth_rt)};
    KelvoSampler *samplers[2] = {s->point_sampler, s->point_sampler};
    if (!KelvoScenePost_Fullscreen(cb, pipeline, to, textures, samplers, 2, uniform, sizeof uniform, label)) return 0;
    KelvoSceneInternal_NotePass(scene, label);
    return 1;
}

// Needs finished depth and normal targets, so it belongs after the prepass. Returns 0 with nothing
// drawn when an input is absent; a blur failure also returns 0, but by then the visibility target
// has already been overwritten.
int KelvoScenePost_RunSsao(KelvoScene *scene, KelvoCommandBuffer *cb)
{
    KelvoScenePostState *s = &scene->post_state;
    KelvoTexture *depth = Kelvo_DepthTargetGetTexture(scene->depth_rt);
    KelvoTexture *normal = Kelvo_RenderTargetGetTexture(scene->normal_rt);
    if (!s->ssao_ready || !depth || !normal) return 0;
    float uniform[24];
    KelvoScenePost_SsaoUniformOf(scene, uniform);
    KelvoTexture *textures[2] = {depth, normal};
    KelvoSampler *samplers[2] = {s->point_sampler, s->point_sampler};
    KelvoRenderPass *pass = begin_fullscreen(cb, s->ssao, s->visibility, textures, samplers, 2, uniform, sizeof uniform,
                                             "AO and directional shadow evaluate");
    if (!pass) return 0;
    // Must sit between opening the pass and the draw: it adds the shadow bindings to this pass,
    // whose shader evaluates occlusion and directional shadow together.
    KelvoSceneDirectionalShadow_BindScreen(scene, pass);
    Kelvo_Draw(pass, 4, 0);
    Kelvo_EndRenderPass(pass);
    KelvoSceneInternal_NotePass(scene, "AO and directional shadow evaluate");
    const int low = scene->post.ssao.quality == 1;
    KelvoGraphicsPipeline *blur = low ? s->blur_lq : s->blur;
    // The horizontal pass writes the spare target and the vertical one writes back, so the
    // finished result is in the visibility target that KelvoScenePost_SsaoVisibility hands out.
    // The vertical pass is skipped if the horizontal one fails, since its input would be stale.
    return blur_pass(scene, cb, blur, s->visibility, s->visibility_blur, 0,
                     low ? "SSAO low blur horizontal" : "SSAO blur horizontal") &&
           blur_pass(scene, cb, blur, s->visibility_blur, s->visibility, 1,
                     low ? "SSAO low blur vertical" : "SSAO blur vertical");
}

// The visibility target over the output: occlusion as grey; nothing when its view cannot be made.
int KelvoScenePost_DebugVisualizeSsao(KelvoScene *scene, KelvoCommandBuffer *cb)
{
    KelvoScenePostState *s = &scene->post_state;
    if (!s->ssao_ready) return 1;
    if (!s->ssao_debug && !s->ssao_debug_failed) {
        s->ssao_debug_fragment = KelvoSceneInternal_CompileShader("scene_ssao_debug.frag", 1, 1, 0, 0);
        s->ssao_debug =
            KelvoScenePost_FullscreenPipeline(s->fullscreen_vertex, s->ssao_debug_fragment, scene->color_format);
        // Remembers the failure so that the shader is not compiled again on every frame with the
        // view switched on.
        s->ssao_debug_failed = s->ssao_debug == nullptr;
    }
    if (!s->ssao_debug) return 1;
    // Comes before output_rt is read below, because the output has to be one that may be drawn
    // into.
    if (!KelvoSceneTemporal_EnsureMutableOutput(scene, cb)) return 0;
    KelvoTexture *textures[1] = {s->visibility};
    KelvoSampler *samplers[1] = {s->linear_sampler};
    if (!KelvoScenePost_Fullscreen(cb, s->ssao_debug, scene->output_rt, textures, samplers, 1, nullptr, 0,
                                   "SSAO diagnostic visualization"))
        return 0;
    KelvoSceneInternal_NotePass(scene, "SSAO diagnostic visualization");
    return 1;
}

// One compute dispatch of a group per tile, its written textures bound at the pass's start.
static int dispatch_tiles(KelvoScene *scene, KelvoCommandBuffer *cb, KelvoComputePipeline *pipeline,
                          KelvoTexture *const *written, uint32_t written_count, KelvoTexture *const *sampled,
                          uint32_t sampled_count, const void *uniform, uint32_t size, const char *label)
{
    KelvoScenePostState *s = &scene->post_state;
    if (!pipeline || !s->tile) return 0;
    KelvoStorageTextureBinding bindings[2] = {};
    for (uint32_t i = 0; i < written_count; ++i) bindings[i].texture = written[i];
    KelvoComputePassDesc desc = {cb, bindings, written_count, nullptr, 0, label};
    KelvoComputePass *pass = Kelvo_BeginComputePass(&desc);
    if (!pass) return 0;
    Kelvo_BindComputePipeline(pass, pipeline);
    for (uint32_t i = 0; i < sampled_count; ++i) Kelvo_BindComputeTextureSampler(pass, i, sampled[i], s->point_sampler);
    Kelvo_BindComputeUniformData(pass, 0, uniform, size);
    // The group count comes from the tile texture itself, so it follows the grid chosen at
    // creation: 60 by 34 groups for a 1920 by 1080 output.
    Kelvo_DispatchCompute(pass, (uint32_t)s->tile->width, (uint32_t)s->tile->height, 1);
    Kelvo_EndComputePass(pass);
    return 1;
}

static int direct_tilemax(KelvoScene *scene, KelvoCommandBuffer *cb, KelvoTexture *motion)
{
    // Both sizes are passed because the tile grid covers the output while the motion belongs to
    // the render size; the shader needs the pair to map one to the other.
    int32_t uniform[4] = {scene->render_width, scene->render_height, scene->max_width, scene->max_height};
    KelvoTexture *written[1] = {scene->post_state.tile};
    KelvoTexture *sampled[1] = {motion};
    return dispatch_tiles(scene, cb, scene->post_state.fsr_tilemax, written, 1, sampled, 1, uniform, sizeof uniform,
                          "Motion blur direct FSR TileMax");
}

// Chooses the velocity for this frame's blur. On success motion_from_upscaler tells the caller
// which to use: the retained vectors when set, otherwise temporal_velocity. Call it before
// KelvoScenePost_MbResolve, which relies on the flags left here.
int KelvoScenePost_MbPrepareTemporalMotion(KelvoScene *scene, KelvoCommandBuffer *cb)
{
    KelvoScenePostState *s = &scene->post_state;
    // Cleared before any early return, so that a failed preparation cannot leave the tiles of an
    // earlier frame marked as current.
    s->motion_from_upscaler = s->tilemax_ready = 0;
    if (!KelvoSceneTemporal_HasUpscaler(scene) || scene->render_width < 1 || scene->render_height < 1) return 0;
    int tiled = scene->post.motion_blur.mode == 2;
    KelvoTexture *retained = KelvoSceneTemporal_RetainedMotionVectors(scene);
    if (scene->post.motion_blur.direct_temporal_motion && retained) {
        s->motion_from_upscaler = 1;
        // The untiled blur reads the retained vectors as they are, so no pass is recorded at all.
        if (!tiled) return 1;
        if (direct_tilemax(scene, cb, retained)) {
            s->tilemax_ready = 1;
            return 1;
        }
        // A failed reduction is not final: the flag is taken back and the rebuilt velocity below
        // is tried instead.
        s->motion_from_upscaler = 0;
    }
    // Made on first use, so a scene that stays on the direct path does not pay for an output-sized
    // target. It needs compute write access as well, because the tiled path fills it from a
    // dispatch and the untiled one from a draw.
    if (!s->temporal_velocity)
        s->temporal_velocity = make_target(KELVO_TEXTURE_FORMAT_RG16F, scene->max_width, scene->max_height,
                                           KELVO_TEXTURE_USAGE_COMPUTE_WRITE, "scene.mb_temporal_velocity");
    KelvoTexture *depth = KelvoSceneTemporal_DilatedDepth(scene),
                 *motion = KelvoSceneTemporal_DilatedMotionVectors(scene);
    if (!s->temporal_velocity || !depth || !motion) return 0;
    // Tells the shader when render and output pixels match one to one: 1 for 1920 by 1080 on both
    // sides, 0 for 1280 by 720 scaled up to it.
    float same_size =
        scene->render_width == scene->max_width && scene->render_height == scene->max_height ? 1.0f : 0.0f;
    KelvoTexture *inputs[2] = {depth, motion};
    if (!tiled) {
        float uniform[4] = {1.0f / (float)scene->render_width, 1.0f / (float)scene->render_height, same_size, 0.0f};
        KelvoSampler *samplers[2] = {s->point_sampler, s->point_sampler};
        return KelvoScenePost_Fullscreen(cb, s->temporal_velocity_pipeline, s->temporal_velocity, inputs, samplers, 2,
                                         uniform, sizeof uniform, "Motion blur reconstruct temporal velocity");
    }
    // The field order is the shader's layout: eight four-byte values, 32 bytes, with the zeros and
    // the pad keeping the groups on 16-byte bounds.
    struct {
        float inv_render[2], zero[2];
        int32_t output[2];
        float same_size, pad;
    } uniform = {{1.0f / (float)scene->render_width, 1.0f / (float)scene->render_height},
                 {0, 0},
                 {scene->max_width, scene->max_height},
                 same_size,
                 0.0f};
    // One dispatch fills both the full-size velocity and the tile maxima, which saves a second
    // read of the velocity. The order is the order of the shader's written slots.
    KelvoTexture *written[2] = {s->temporal_velocity, s->tile};
    if (!dispatch_tiles(scene, cb, s->temporal_tilemax, written, 2, inputs, 2, &uniform, sizeof uniform,
                        "Motion blur reconstruct velocity + TileMax"))
        return 0;
    s->tilemax_ready = 1;
    return 1;
}

// Draws straight into the output, replacing the picture. Direct vectors are described by the
// render size and read by point sampling; rebuilt velocity has the output size and is filtered.
int KelvoScenePost_MbVisualizeTemporal(KelvoScene *scene, KelvoCommandBuffer *cb, KelvoTexture *velocity,
                                       int32_t direct)
{
    KelvoScenePostState *s = &scene->post_state;
    if (!velocity || !scene->output_rt) return 0;
    struct {
        float scale;
        int32_t direct, width, height;
    } uniform = {20.0f, direct ? 1 : 0, direct ? scene->render_width : scene->max_width,
                 direct ? scene->render_height : scene->max_height};
    KelvoTexture *textures[1] = {velocity};
    KelvoSampler *samplers[1] = {direct ? s->point_sampler : s->linear_sampler};
    return KelvoScenePost_Fullscreen(cb, s->velocity_viz_single, scene->output_rt, textures, samplers, 1, &uniform,
                                     sizeof uniform, "Motion blur temporal velocity visualization");
}

// Writes the blurred picture to motion_blur_rt, never over the colour, because the colour is
// sampled in the same pass. The caller has to take the result from there when this returns 1.
int KelvoScenePost_MbResolve(KelvoScene *scene, KelvoCommandBuffer *cb, KelvoTexture *color, KelvoTexture *velocity,
                             int32_t direct)
{
    KelvoScenePostState *s = &scene->post_state;
    int32_t ow = scene->max_width, oh = scene->max_height;
    if (!color || !velocity || !s->motion_blur_rt || !s->reconstruct || ow < 1 || oh < 1) return 0;
    int tiled = scene->post.motion_blur.mode == 2;
    // The shader has a fixed third texture slot. Without tiles there is no neighbourhood maximum
    // to put in it, so the velocity is bound a second time to fill it.
    KelvoTexture *third = velocity;
    if (tiled) {
        if (!s->neighbormax || !s->tile || !s->neighbor) return 0;
        if (direct || velocity == s->temporal_velocity) {
            // Direct vectors normally arrive with their tiles done by the preparation. If not,
            // they need the reduction that knows both sizes, as the general one below assumes
            // output coordinates.
            if (!s->tilemax_ready && direct) {
                if (!direct_tilemax(scene, cb, velocity)) return 0;
                s->tilemax_ready = 1;
            }
        }
        // The route for velocity that nobody has reduced yet, such as that of a frame without an
        // upscaler. The ready flag is left clear, so the next call reduces its own velocity again.
        if (!s->tilemax_ready) {
            int32_t uniform[4] = {ow, oh, 0, 0};
            KelvoTexture *written[1] = {s->tile};
            KelvoTexture *sampled[1] = {velocity};
            if (!dispatch_tiles(scene, cb, s->tilemax, written, 1, sampled, 1, uniform, sizeof uniform,
                                "Motion blur TileMax"))
                return 0;
        }
        // The step of one tile in texture coordinates; the other six values are zero. This pass
        // spreads the maxima to adjacent tiles, so that a fast object can also blur over pixels
        // outside its own tile.
        float uniform[8] = {1.0f / (float)s->tile->width, 1.0f / (float)s->tile->height};
        KelvoTexture *textures[1] = {s->tile};
        KelvoSampler *samplers[1] = {s->point_sampler};
        if (!KelvoScenePost_Fullscreen(cb, s->neighbormax, s->neighbor, textures, samplers, 1, uniform, sizeof uniform,
                                       "Motion blur NeighborMax"))
            return 0;
        third = s->neighbor;
    }
    struct {
        float amount, taps, reach, zero;
        int32_t velocity_width, velocity_height, direct, direct_plain;
    } uniform = {scene->post.motion_blur.amount,
                 tiled ? 16.0f : 8.0f,
                 (tiled ? 96.0f : 32.0f) / (float)oh,
                 0.0f,
                 velocity->width,
                 velocity->height,
                 direct ? 1 : 0,
                 direct && !tiled ? 1 : 0};
    KelvoTexture *textures[4] = {color, velocity, third, s->noise};
    // The noise alone is point sampled, so its texels are used unmixed; filtering would average
    // neighbouring values and weaken the pattern.
    KelvoSampler *samplers[4] = {s->linear_sampler, s->linear_sampler, s->linear_sampler, s->point_sampler};
    return KelvoScenePost_Fullscreen(cb, s->reconstruct, s->motion_blur_rt, textures, samplers, 4, &uniform,
                                     sizeof uniform, "Motion blur reconstruct");
}

// Also cleans up after a creation that failed halfway, when some pointers are null. A new object
// in the post state must be added to one of these lists, since the final clearing drops its
// pointer.
void KelvoScenePost_Release(KelvoScene *scene)
{
    KelvoScenePostState *s = &scene->post_state;
    KelvoGraphicsPipeline *pipelines[10] = {s->camera_fill, s->velocity_viz, s->velocity_viz_single,
                                            s->reconstruct, s->neighbormax,  s->temporal_velocity_pipeline,
                                            s->ssao,        s->blur,         s->blur_lq,
                                            s->ssao_debug};
    for (KelvoGraphicsPipeline *p : pipelines) Kelvo_DestroyGraphicsPipeline(p);
    KelvoComputePipeline *computes[3] = {s->tilemax, s->temporal_tilemax, s->fsr_tilemax};
    for (KelvoComputePipeline *p : computes) Kelvo_DestroyComputePipeline(p);
    KelvoShader *shaders[10] = {
        s->fullscreen_vertex,    s->camera_fill_fragment, s->velocity_viz_fragment, s->temporal_velocity_fragment,
        s->reconstruct_fragment, s->neighbormax_fragment, s->ssao_fragment,         s->blur_fragment,
        s->blur_lq_fragment,     s->ssao_debug_fragment};
    // Shaders go after the pipelines that were built from them.
    for (KelvoShader *p : shaders) Kelvo_DestroyShader(p);
    KelvoTexture *targets[7] = {s->velocity_rt, s->temporal_velocity, s->motion_blur_rt, s->tile,
                                s->neighbor,    s->visibility,        s->visibility_blur};
    for (KelvoTexture *t : targets) Kelvo_DestroyRenderTarget(t);
    Kelvo_DestroyTexture(s->noise);
    Kelvo_DestroySampler(s->point_sampler);
    Kelvo_DestroySampler(s->linear_sampler);
    // Clears the ready and failed flags along with the pointers, so the next ensure call builds
    // the set anew with the current sizes and modes, even after an earlier failure.
    memset(s, 0, sizeof *s);
}
