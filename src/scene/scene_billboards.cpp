/*
 * Keeps a scene's billboards in a fixed-capacity CPU array, expands them into one shared vertex
 * buffer, and draws slices of that buffer in the stage, velocity and lens passes. Record i fills
 * the vertex slot starting at i * KELVO_SCENE_BILLBOARD_VERTICES, so a draw finds its geometry
 * from the record index alone. Preparing comes before drawing: the draws return early while
 * emitted is 0. The records must stay unchanged in between, because the draws take texture, stage
 * and blend from the records but geometry from the buffer. GPU objects are made on first use and
 * live, like both arrays, in scene->billboards until release.
 */
#include "scene/scene_billboards.h"

#include <stdlib.h>
#include <string.h>

#include "platform/log.h"
#include "scene/scene.h"
#include "scene/scene_internal.h"

static const char *const channel = "kelvo.scene";

// Both arrays come together on the first billboard; a failed allocation leaves neither.
static int allocate_arrays(KelvoSceneBillboardState *state)
{
    // A non-null records pointer stands for both arrays, which holds because the failure path
    // below clears the two together.
    if (state->records) return 1;
    state->records = (KelvoSceneStoredBillboard *)calloc(KELVO_SCENE_MAX_BILLBOARDS, sizeof(KelvoSceneStoredBillboard));
    // The cast makes the product a size_t multiplication, so a large cap cannot overflow int.
    state->vertices = (KelvoSceneBillboardVertex *)calloc(
        (size_t)KELVO_SCENE_MAX_BILLBOARDS * KELVO_SCENE_BILLBOARD_VERTICES, sizeof(KelvoSceneBillboardVertex));
    if (state->records && state->vertices) return 1;
    free(state->records);
    free(state->vertices);
    state->records = nullptr;
    state->vertices = nullptr;
    return 0;
}

// Copies the description into the next record. Arrays such as corners and colours are copied by
// value, so the caller may reuse them after the call. A null scene, billboard or texture is
// ignored, and a failed allocation loses this billboard but is tried again on the next add.
void KelvoScene_AddBillboard(KelvoScene *scene, const KelvoSceneBillboard *billboard)
{
    if (!scene || !billboard || !billboard->texture) return;
    KelvoSceneBillboardState *state = &scene->billboards;
    if (!allocate_arrays(state)) return;
    if (state->count >= KELVO_SCENE_MAX_BILLBOARDS) {
        // Every rejected billboard is counted, but only the first one logs, so a scene far over
        // the cap does not flood the log.
        if (state->dropped++ == 0)
            Kelvo_LogWarn(channel, "billboard cap (%d) hit; dropping", KELVO_SCENE_MAX_BILLBOARDS);
        return;
    }
    KelvoSceneStoredBillboard *stored = &state->records[state->count++];
    // Only the pointer is kept, and release does not destroy it, so the texture has to stay alive
    // until the last draw that binds it.
    stored->texture = billboard->texture;
    // Blend and stage are not checked here. The draw functions filter on them, so a record with
    // blend 5 is stored and expanded but never drawn.
    stored->blend = (uint8_t)billboard->blend;
    stored->stage = (uint8_t)billboard->stage;
    stored->param = billboard->param;
    memcpy(stored->corners, billboard->corners, sizeof stored->corners);
    memcpy(stored->uvs, billboard->uvs, sizeof stored->uvs);
    memcpy(stored->colors, billboard->colors, sizeof stored->colors);
    // Without an explicit centre the mean of the corners is used: corner x values 0, 2, 2 and 0
    // sum to 4 and give 1. The centre colour below follows the same rule per channel.
    for (int axis = 0; axis < 3; ++axis) {
        float sum = 0.0f;
        for (int c = 0; c < 4; ++c) sum += billboard->corners[c][axis];
        stored->centre[axis] = billboard->centre ? billboard->centre[axis] : sum * 0.25f;
    }
    for (int channel_index = 0; channel_index < 4; ++channel_index) {
        float sum = 0.0f;
        for (int c = 0; c < 4; ++c) sum += billboard->colors[c][channel_index];
        stored->centre_color[channel_index] =
            billboard->centre_color ? billboard->centre_color[channel_index] : sum * 0.25f;
    }
    memcpy(stored->lens_point, billboard->lens_point, sizeof stored->lens_point);
    // The flag keeps the fact that previous corners were given, because prev_corners is filled
    // either way. Without them it repeats the current corners, so the vertices never carry
    // uninitialised positions.
    stored->has_previous = billboard->prev_corners != nullptr;
    memcpy(stored->prev_corners, billboard->prev_corners ? billboard->prev_corners : billboard->corners,
           sizeof stored->prev_corners);
}

// ---- Pipelines ----

static const KelvoVertexBufferLayout vertex_layout = {0, sizeof(KelvoSceneBillboardVertex), 0};
// The last number of each entry is a byte offset that has to follow the vertex struct: three
// position floats end at 12, two uv floats at 20, four colour floats at 36 and the param at 40,
// where the previous position starts. A changed struct field means changing this table and the
// shaders' inputs too.
static const KelvoVertexAttribute vertex_attributes[5] = {
    {0, 0, 2, 0}, {1, 0, 1, 12}, {2, 0, 3, 20}, {3, 0, 0, 36}, {4, 0, 2, 40}};

// The stage, velocity and lens pipelines all start from this description, so they can share one
// vertex buffer. Only the lens pipelines pass depth as 0, since their pass has no depth target.
static KelvoGraphicsPipelineDesc base_pipeline(KelvoShader *vertex, KelvoShader *fragment, int depth)
{
    return KelvoSceneInternal_VertexPipeline(vertex, fragment, &vertex_layout, vertex_attributes, 5, depth);
}

static KelvoSampler *make_sampler(int linear)
{
    KelvoSamplerDesc desc = {};
    desc.min_filter = desc.mag_filter = desc.mipmap_mode = linear;
    // The linear sampler may reach any mip level, while the other one is held to the base level.
    desc.max_lod = linear ? 1000.0f : 0.0f;
    return Kelvo_CreateSampler(&desc);
}

// Velocity pipelines, in the prepass's target order: the normal target written by nothing, the
// velocity written, and with the upscaler its depth input, likewise unwritten.
static KelvoGraphicsPipeline *velocity_pipeline(KelvoSceneBillboardState *state, int temporal)
{
    KelvoGraphicsPipelineDesc desc = base_pipeline(state->velocity_vertex, state->velocity_fragment, 1);
    KelvoColorTargetDesc targets[3] = {};
    const KelvoTextureFormat formats[3] = {KELVO_TEXTURE_FORMAT_RG16_SNORM, KELVO_TEXTURE_FORMAT_RG16F,
                                           KELVO_TEXTURE_FORMAT_R32F};
    for (int i = 0; i < 3; ++i) {
        targets[i].format = formats[i];
        targets[i].blend.write_mask_enabled = 1;
        // Only target 1, the velocity, gets a write mask. The others are declared because the
        // pipeline's target list has to match the pass it is used in.
        targets[i].blend.write_mask = i == 1 ? 0xF : 0;
    }
    desc.color_targets = targets;
    // The description points at the local targets array, so the pipeline has to be created before
    // this function returns.
    desc.color_target_count = temporal ? 3 : 2;
    desc.sample_count = 1;
    return Kelvo_CreateGraphicsPipeline(&desc);
}

static int create_stage_resources(KelvoScene *scene)
{
    KelvoSceneBillboardState *state = &scene->billboards;
    // Set before anything can fail, so a broken shader is reported once instead of being compiled
    // again on each prepare.
    state->created = 1;
    state->stage_vertex = KelvoSceneInternal_CompileShader("scene_billboard3d.vert", 0, 0, 1, 0);
    state->stage_fragment = KelvoSceneInternal_CompileShader("scene_billboard3d.frag", 1, 1, 0, 0);
    state->velocity_vertex = KelvoSceneInternal_CompileShader("scene_billboard3d_vel.vert", 0, 0, 1, 0);
    state->velocity_fragment = KelvoSceneInternal_CompileShader("scene_billboard3d_vel.frag", 1, 1, 0, 0);
    state->sampler = make_sampler(1);
    // The velocity shaders are left out of this check. If they fail, the velocity pipelines stay
    // null and DrawVelocity returns early, while the stages still draw.
    if (!state->stage_vertex || !state->stage_fragment || !state->sampler) {
        Kelvo_LogError(channel, "billboard3d shader/sampler creation failed");
        return 0;
    }
    for (int blend = 0; blend < 3; ++blend) {
        KelvoGraphicsPipelineDesc desc = base_pipeline(state->stage_vertex, state->stage_fragment, 1);
        // Colour format and sample count are fixed into the pipelines here. Picking up different
        // values takes a release, which clears the created flag, followed by another prepare.
        desc.color_format = scene->color_format;
        KelvoSceneInternal_BlendMode(blend, &desc.blend);
        desc.sample_count = scene->sample_count;
        state->stage_pipelines[blend] = Kelvo_CreateGraphicsPipeline(&desc);
        if (!state->stage_pipelines[blend]) Kelvo_LogError(channel, "billboard3d pipeline creation failed");
    }
    if (state->velocity_vertex && state->velocity_fragment)
        for (int temporal = 0; temporal < 2; ++temporal)
            state->velocity_pipelines[temporal] = velocity_pipeline(state, temporal);
    // Success hangs on blend mode 0 alone. If mode 1 or 2 has no pipeline, DrawStage skips the
    // runs that use it and draws the rest.
    return state->stage_pipelines[0] != nullptr;
}

// ---- Preparation ----

static void emit_vertex(KelvoSceneBillboardVertex *out, const float position[3], const float uv[2],
                        const float color[4], float param, const float prev[3])
{
    memcpy(out->position, position, sizeof out->position);
    memcpy(out->uv, uv, sizeof out->uv);
    memcpy(out->color, color, sizeof out->color);
    out->param = param;
    memcpy(out->prev_position, prev, sizeof out->prev_position);
}

// Four triangles around the centre: (centre, corner i, corner i+1).
static void emit_billboard(const KelvoSceneStoredBillboard *b, KelvoSceneBillboardVertex *out)
{
    // The uv centre is the mean of the corner uvs, so corners (0,0), (1,0), (1,1) and (0,1) give
    // (0.5, 0.5).
    float centre_uv[2] = {0, 0}, centre_prev[3] = {0, 0, 0};
    for (int c = 0; c < 4; ++c) {
        centre_uv[0] += b->uvs[c][0] * 0.25f;
        centre_uv[1] += b->uvs[c][1] * 0.25f;
        for (int axis = 0; axis < 3; ++axis) centre_prev[axis] += b->prev_corners[c][axis] * 0.25f;
    }
    for (int tri = 0; tri < 4; ++tri) {
        // The mask wraps the last triangle back to the first corner: tri 3 uses corners 3 and 0.
        // The loop writes out[0] to out[11], so the per-billboard vertex constant has to be 12 for
        // slots and draws to line up.
        int a = tri, n = (tri + 1) & 3;
        emit_vertex(&out[tri * 3 + 0], b->centre, centre_uv, b->centre_color, b->param, centre_prev);
        emit_vertex(&out[tri * 3 + 1], b->corners[a], b->uvs[a], b->colors[a], b->param, b->prev_corners[a]);
        emit_vertex(&out[tri * 3 + 2], b->corners[n], b->uvs[n], b->colors[n], b->param, b->prev_corners[n]);
    }
}

// Rebuilds all vertices from the records and uploads them through the command buffer. It returns 0
// when the resources failed, when no billboard was ever stored, or when growing the buffer or
// uploading fails.
int KelvoSceneBb3d_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer)
{
    KelvoSceneBillboardState *state = &scene->billboards;
    // Cleared first, so that any early return below makes the draws skip instead of using vertices
    // from an earlier call.
    state->emitted = 0;
    state->velocity_present = state->lens_present = 0;
    if (!state->created) state->failed = !create_stage_resources(scene);
    if (state->failed || !state->records) return 0;
    for (uint32_t i = 0; i < state->count; ++i) {
        const KelvoSceneStoredBillboard *b = &state->records[i];
        emit_billboard(b, &state->vertices[i * KELVO_SCENE_BILLBOARD_VERTICES]);
        // These two flags let a whole pass be skipped when nothing would be drawn in it. Their
        // conditions have to agree with the filters in DrawVelocity and DrawLens, otherwise
        // billboards would go missing.
        if (b->stage == 1 && b->has_previous) state->velocity_present = 1;
        if (b->stage == 2) state->lens_present = 1;
    }
    uint32_t vertices = state->count * KELVO_SCENE_BILLBOARD_VERTICES;
    uint32_t bytes = vertices * (uint32_t)sizeof(KelvoSceneBillboardVertex);
    if (!KelvoSceneInternal_GrowBuffer(&state->buffer, &state->buffer_size, bytes, 65536, KELVO_BUFFER_USAGE_VERTEX,
                                       "scene.billboards.vertices"))
        return 0;
    if (!Kelvo_UploadBufferDataCmd(command_buffer, state->buffer, 0, state->vertices, bytes)) return 0;
    // Set only after the upload succeeded, since a nonzero value tells the draws that the buffer
    // matches the records.
    state->emitted = vertices;
    return 1;
}

// ---- Draws ----

static void record_draw(KelvoSceneRecordedDraws *draws, uint32_t first, uint32_t count)
{
    if (draws->draw_count < KELVO_SCENE_MAX_RECORDED_DRAWS) {
        draws->first[draws->draw_count] = first;
        draws->count[draws->draw_count] = count;
    }
    // The counter goes on past the array size, so it gives the true number of draws, while only
    // the first KELVO_SCENE_MAX_RECORDED_DRAWS have stored ranges. Code that walks the ranges must
    // limit its index to that size.
    draws->draw_count++;
}

// Walks the billboards that `take` accepts, merging runs of one texture (and blend mode when
// `by_blend`), and hands each run to `draw`. Billboards it does not take break a run.
template <typename Take, typename Draw>
static void walk_runs(const KelvoSceneBillboardState *state, int by_blend, Take take, Draw draw)
{
    uint32_t run_start = 0, run_length = 0;
    // Runs one step past the end with a null record, which flushes the last run. With textures A,
    // A, B all taken, index 2 draws (start 0, length 2) and opens a new run, and index 3 draws
    // (start 2, length 1). Billboards are never reordered, so blended ones keep the order they
    // were added in.
    for (uint32_t i = 0; i <= state->count; ++i) {
        const KelvoSceneStoredBillboard *b = i < state->count ? &state->records[i] : nullptr;
        int taken = b && take(b);
        if (run_length) {
            const KelvoSceneStoredBillboard *first = &state->records[run_start];
            if (taken && b->texture == first->texture && (!by_blend || b->blend == first->blend)) {
                run_length++;
                continue;
            }
            draw(first, run_start, run_length);
            run_length = 0;
        }
        if (taken) {
            // Also reached right after a flush, so the billboard that ended one run can open the
            // next.
            run_start = i;
            run_length = 1;
        }
    }
}

// Draws the billboards of one stage as merged runs, each a contiguous slice of the shared buffer,
// and records every slice drawn.
void KelvoSceneBb3d_DrawStage(KelvoScene *scene, KelvoRenderPass *pass, int32_t stage)
{
    KelvoSceneBillboardState *state = &scene->billboards;
    KelvoSceneRecordedDraws *draws = &state->stage_draws[stage ? 1 : 0];
    // Reset before the early return, so a skipped stage reports no draws instead of those of the
    // previous call.
    draws->draw_count = 0;
    if (!state->emitted || !state->buffer) return;
    Kelvo_BindVertexBuffer(pass, 0, state->buffer, 0);
    // Sixteen matrix floats, then a flag that is 1 for stage 0, then three unused floats that fill
    // the last group of four. The vertex shader's uniform block has to use the same layout.
    float uniform[20] = {};
    memcpy(uniform, scene->jittered_view_proj, 16 * sizeof(float));
    uniform[16] = stage == 0 ? 1.0f : 0.0f;
    Kelvo_BindUniformData(pass, 0, 0, uniform, sizeof uniform);
    int bound = -1;
    walk_runs(
        state, 1, [&](const KelvoSceneStoredBillboard *b) { return b->stage == stage && b->blend <= 2; },
        [&](const KelvoSceneStoredBillboard *first, uint32_t start, uint32_t length) {
            KelvoGraphicsPipeline *pipeline = state->stage_pipelines[first->blend];
            if (!pipeline) return;
            // Runs also split on texture, so neighbouring runs often share a blend mode, and the
            // pipeline is bound only when the mode changes.
            if (bound != first->blend) Kelvo_BindGraphicsPipeline(pass, pipeline);
            bound = first->blend;
            Kelvo_BindTextureSampler(pass, 1, 0, first->texture, state->sampler);
            Kelvo_Draw(pass, length * KELVO_SCENE_BILLBOARD_VERTICES, start * KELVO_SCENE_BILLBOARD_VERTICES);
            record_draw(draws, start * KELVO_SCENE_BILLBOARD_VERTICES, length * KELVO_SCENE_BILLBOARD_VERTICES);
        });
}

void KelvoSceneBb3d_DrawVelocity(KelvoScene *scene, KelvoRenderPass *pass)
{
    KelvoSceneBillboardState *state = &scene->billboards;
    state->velocity_draws.draw_count = 0;
    // Picks the pipeline by target count: index 1 has three colour targets, index 0 has two. The
    // pass given has to be set up for the same mode.
    int temporal = scene->active_temporal_mode != 0;
    KelvoGraphicsPipeline *pipeline = state->velocity_pipelines[temporal];
    if (!state->emitted || !state->buffer || !state->velocity_present || !pipeline) return;
    Kelvo_BindGraphicsPipeline(pass, pipeline);
    Kelvo_BindVertexBuffer(pass, 0, state->buffer, 0);
    // Three matrices start at floats 0, 16 and 32: the jittered, the current unjittered and the
    // previous one. The flag at 48 is set when a temporal mode or camera motion blur is active,
    // and three floats of padding follow.
    float uniform[52] = {};
    memcpy(uniform, scene->jittered_view_proj, 16 * sizeof(float));
    memcpy(uniform + 16, scene->view_proj, 16 * sizeof(float));
    memcpy(uniform + 32, scene->prev_view_proj, 16 * sizeof(float));
    uniform[48] = temporal || scene->post.motion_blur.camera_motion ? 1.0f : 0.0f;
    Kelvo_BindUniformData(pass, 0, 0, uniform, sizeof uniform);
    // Blend is ignored here because one pipeline serves all modes, so two neighbours with the same
    // texture but blends 0 and 1 become one draw.
    walk_runs(
        state, 0, [](const KelvoSceneStoredBillboard *b) { return b->stage == 1 && b->has_previous; },
        [&](const KelvoSceneStoredBillboard *first, uint32_t start, uint32_t length) {
            Kelvo_BindTextureSampler(pass, 1, 0, first->texture, state->sampler);
            Kelvo_Draw(pass, length * KELVO_SCENE_BILLBOARD_VERTICES, start * KELVO_SCENE_BILLBOARD_VERTICES);
            record_draw(&state->velocity_draws, start * KELVO_SCENE_BILLBOARD_VERTICES,
                        length * KELVO_SCENE_BILLBOARD_VERTICES);
        });
}

// Kept apart from the stage resources and with its own failure flag, so a broken lens shader stops
// only the lens pass. As with the stages, the created flag is set first, which makes a failure
// final until release.
static void create_lens_resources(KelvoScene *scene)
{
    KelvoSceneBillboardState *state = &scene->billboards;
    state->lens_created = 1;
    state->lens_vertex = KelvoSceneInternal_CompileShader("scene_billboard3d_lens.vert", 0, 0, 1, 0);
    state->lens_fragment = KelvoSceneInternal_CompileShader("scene_billboard3d_lens.frag", 1, 2, 1, 0);
    // Unfiltered, so a depth lookup returns a stored value and not a mix of near and far surfaces.
    state->depth_sampler = make_sampler(0);
    if (!state->lens_vertex || !state->lens_fragment || !state->depth_sampler) {
        Kelvo_LogError(channel, "billboard3d lens shader/sampler creation failed");
        state->lens_failed = 1;
        return;
    }
    for (int blend = 0; blend < 3; ++blend) {
        KelvoGraphicsPipelineDesc desc = base_pipeline(state->lens_vertex, state->lens_fragment, 0);
        desc.color_format = scene->color_format;
        KelvoSceneInternal_BlendMode(blend, &desc.blend);
        state->lens_pipelines[blend] = Kelvo_CreateGraphicsPipeline(&desc);
    }
    if (!state->lens_pipelines[0]) {
        Kelvo_LogError(channel, "billboard3d lens pipeline creation failed");
        state->lens_failed = 1;
    }
}

void KelvoSceneBb3d_DrawLens(KelvoScene *scene, KelvoRenderPass *pass)
{
    KelvoSceneBillboardState *state = &scene->billboards;
    state->lens_draws.draw_count = 0;
    if (!state->lens_created) create_lens_resources(scene);
    KelvoTexture *depth = Kelvo_DepthTargetGetTexture(scene->depth_rt);
    // A nonzero emitted also implies that prepare made the stage resources, including
    // state->sampler, which is used for the billboard texture below.
    if (state->lens_failed || !state->lens_present || !state->emitted || !state->buffer || !depth) return;
    Kelvo_BindVertexBuffer(pass, 0, state->buffer, 0);
    int bound = -1;
    // Draws one billboard at a time, because each has its own lens_point in the uniform data and
    // so cannot be merged with its neighbours.
    for (uint32_t i = 0; i < state->count; ++i) {
        const KelvoSceneStoredBillboard *b = &state->records[i];
        if (b->stage != 2 || b->blend > 2 || !state->lens_pipelines[b->blend]) continue;
        if (bound != b->blend) {
            bound = b->blend;
            Kelvo_BindGraphicsPipeline(pass, state->lens_pipelines[b->blend]);
            struct {
                float depth_scale;
                int32_t width, height, zero;
            } fragment = {2.0f, scene->render_width, scene->render_height, 0};
            // The fragment uniforms and the depth texture are the same for each blend mode, so
            // they are bound along with the pipeline and not per billboard.
            Kelvo_BindUniformData(pass, 1, 0, &fragment, sizeof fragment);
            Kelvo_BindTextureSampler(pass, 1, 1, depth, state->depth_sampler);
        }
        struct {
            float view_proj[16];
            float lens_point[3];
            // The trailing integer fills the fourth slot after the three-float point, giving 80
            // bytes without hidden padding.
            int32_t one;
        } vertex = {};
        memcpy(vertex.view_proj, scene->view_proj, sizeof vertex.view_proj);
        memcpy(vertex.lens_point, b->lens_point, sizeof vertex.lens_point);
        vertex.one = 1;
        Kelvo_BindUniformData(pass, 0, 0, &vertex, sizeof vertex);
        Kelvo_BindTextureSampler(pass, 1, 0, b->texture, state->sampler);
        Kelvo_Draw(pass, KELVO_SCENE_BILLBOARD_VERTICES, i * KELVO_SCENE_BILLBOARD_VERTICES);
        record_draw(&state->lens_draws, i * KELVO_SCENE_BILLBOARD_VERTICES, KELVO_SCENE_BILLBOARD_VERTICES);
    }
}

// Destroys the GPU objects and frees both arrays. Billboard textures are left alone, as the
// records only point at them.
void KelvoSceneBb3d_Release(KelvoScene *scene)
{
    KelvoSceneBillboardState *state = &scene->billboards;
    KelvoGraphicsPipeline *pipelines[8] = {state->stage_pipelines[0],    state->stage_pipelines[1],
                                           state->stage_pipelines[2],    state->velocity_pipelines[0],
                                           state->velocity_pipelines[1], state->lens_pipelines[0],
                                           state->lens_pipelines[1],     state->lens_pipelines[2]};
    for (KelvoGraphicsPipeline *pipeline : pipelines) Kelvo_DestroyGraphicsPipeline(pipeline);
    KelvoShader *shaders[6] = {state->stage_vertex,      state->stage_fragment, state->velocity_vertex,
                               state->velocity_fragment, state->lens_vertex,    state->lens_fragment};
    for (KelvoShader *shader : shaders) Kelvo_DestroyShader(shader);
    Kelvo_DestroySampler(state->sampler);
    Kelvo_DestroySampler(state->depth_sampler);
    Kelvo_DestroyBuffer(state->buffer);
    free(state->records);
    free(state->vertices);
    // Zeroing also clears the created and failed flags and the count, so the next add and prepare
    // start from nothing and build everything again.
    memset(state, 0, sizeof *state);
}
