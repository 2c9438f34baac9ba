/*
 * Collects textured triangle patches in one growable CPU vertex pool, uploads the pool, and draws
 * each patch with its own uniforms and one of nine blend and cull pipelines. Adding touches only
 * CPU memory. Prepare then makes the pipelines on its first call and uploads the pool, and Draw
 * does nothing unless that upload succeeded. The stages share scene->overlays, where a stored
 * overlay refers to its vertices by their position in the pool.
 */
#include "scene/scene_mesh_overlay.h"

#include <stdlib.h>
#include <string.h>

#include "platform/log.h"
#include "scene/scene.h"
#include "scene/scene_internal.h"

// Copies the vertices and parameters, so the caller's arrays may go once this returns. The texture
// is kept as a pointer and has to live until the draw.
void KelvoScene_AddMeshOverlay(KelvoScene *scene, const KelvoSceneMeshOverlay *overlay, const void *, const void *)
{
    if (!scene || !overlay || !overlay->vertices || overlay->vertex_count == 0 || !overlay->texture) return;
    KelvoSceneOverlayState *state = &scene->overlays;
    // Summed in 64 bits so that a huge vertex_count cannot wrap round and slip under the pool
    // limit.
    uint64_t needed = (uint64_t)state->pool_count + overlay->vertex_count;
    if (state->count >= KELVO_SCENE_MAX_OVERLAYS || needed > KELVO_SCENE_OVERLAY_POOL_MAX) {
        // Counts each rejected overlay but logs only when the counter was still 0, so a crowded
        // scene does not flood the log.
        if (state->dropped++ == 0) Kelvo_LogWarn("kelvo.scene", "mesh-overlay cap hit; dropping");
        return;
    }
    if (needed > state->pool_capacity) {
        uint32_t capacity = state->pool_capacity ? state->pool_capacity : KELVO_SCENE_OVERLAY_POOL_MIN;
        while (capacity < needed) capacity *= 2;
        // Doubling can overshoot the limit. Trimming is enough, because needed was checked against
        // the same limit above. A capacity of 3000 with 7000 needed becomes 6000, then 12000, then
        // at most the limit.
        if (capacity > KELVO_SCENE_OVERLAY_POOL_MAX) capacity = KELVO_SCENE_OVERLAY_POOL_MAX;
        void *grown = realloc(state->pool, (size_t)capacity * sizeof(KelvoSceneMeshOverlayVertex));
        // A failed realloc leaves the old block valid and still owned by state->pool, so the
        // overlays already stored survive and only the new one is lost.
        if (!grown) {
            state->dropped++;
            return;
        }
        state->pool = (KelvoSceneMeshOverlayVertex *)grown;
        state->pool_capacity = capacity;
    }
    KelvoSceneStoredOverlay *stored = &state->overlays[state->count++];
    stored->texture = overlay->texture;
    stored->mesh_table = overlay->mesh_table;
    // Taken before pool_count moves on: with 300 vertices stored, a patch of 6 starts at 300 and
    // the next one at 306.
    stored->first_vertex = state->pool_count;
    stored->vertex_count = overlay->vertex_count;
    stored->table_index = 0;
    memcpy(stored->model, overlay->model, sizeof stored->model);
    memcpy(stored->fragment_params, overlay->fragment_params, sizeof stored->fragment_params);
    stored->vertex_param = overlay->vertex_param;
    // Both values index the 3 by 3 pipeline table in Draw, so anything above 2 becomes 0.
    stored->blend = overlay->blend > 2 ? 0 : overlay->blend;
    stored->cull = overlay->cull > 2 ? 0 : overlay->cull;
    memcpy(state->pool + state->pool_count, overlay->vertices,
           (size_t)overlay->vertex_count * sizeof(KelvoSceneMeshOverlayVertex));
    state->pool_count += overlay->vertex_count;
}

static void create_pipelines(KelvoScene *scene)
{
    KelvoSceneOverlayState *state = &scene->overlays;
    // Set before the work, so a failed shader or pipeline is not tried again until Release clears
    // the state.
    state->created = 1;
    state->vertex_shader = KelvoSceneInternal_CompileShader("scene_mesh_overlay.vert", 0, 0, 1, 1);
    state->fragment_shader = KelvoSceneInternal_CompileShader("scene_mesh_overlay.frag", 1, 1, 1, 0);
    if (!state->vertex_shader || !state->fragment_shader) return;
    static const KelvoVertexBufferLayout layout = {0, sizeof(KelvoSceneMeshOverlayVertex), 0};
    static const KelvoVertexAttribute attributes[3] = {{0, 0, 2, 0}, {1, 0, 1, 12}, {2, 0, 0, 20}};
    for (int blend = 0; blend < 3; ++blend)
        for (int cull = 0; cull < 3; ++cull) {
            KelvoGraphicsPipelineDesc desc = KelvoSceneInternal_VertexPipeline(
                state->vertex_shader, state->fragment_shader, &layout, attributes, 3, 1);
            desc.cull_mode = cull;
            // The pipelines keep the format and sample count the scene has now; a later change
            // reaches them only through Release and a new Prepare.
            desc.color_format = scene->color_format;
            KelvoSceneInternal_BlendMode(blend, &desc.blend);
            desc.sample_count = scene->sample_count;
            state->pipelines[blend][cull] = Kelvo_CreateGraphicsPipeline(&desc);
        }
}

int KelvoSceneMeshOverlay_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer)
{
    KelvoSceneOverlayState *state = &scene->overlays;
    // Cleared first, so that an early return below also stops Draw.
    state->uploaded = 0;
    if (!state->created) create_pipelines(scene);
    // Without the plain pipeline no overlay can draw; that stays so for the scene's life.
    if (!state->pipelines[0][0]) {
        if (!state->failed) Kelvo_LogError("kelvo.scene", "mesh-overlay pipeline creation failed");
        state->failed = 1;
        return 0;
    }
    uint32_t bytes = state->pool_count * (uint32_t)sizeof(KelvoSceneMeshOverlayVertex);
    if (!KelvoSceneInternal_GrowBuffer(&state->buffer, &state->buffer_size, bytes, 65536, KELVO_BUFFER_USAGE_VERTEX,
                                       "scene.mesh_overlay.vertices"))
        return 0;
    state->uploaded = Kelvo_UploadBufferDataCmd(command_buffer, state->buffer, 0, state->pool, bytes);
    return state->uploaded;
}

void KelvoSceneMeshOverlay_Draw(KelvoScene *scene, KelvoRenderPass *pass)
{
    KelvoSceneOverlayState *state = &scene->overlays;
    state->drawn = 0;
    if (!scene->storage_prepared || !state->uploaded || !state->buffer || !scene->mesh_table_buffer.buffer) return;
    Kelvo_BindVertexBuffer(pass, 0, state->buffer, 0);
    Kelvo_BindStorageBuffer(pass, 0, 0, scene->mesh_table_buffer.buffer);
    // The scene's own sampler for this mode, without the caller override that
    // KelvoScenePbr_MeshSampler applies.
    KelvoSampler *sampler = scene->mesh_samplers[scene->active_temporal_mode];
    for (uint32_t i = 0; i < state->count; ++i) {
        const KelvoSceneStoredOverlay *overlay = &state->overlays[i];
        KelvoGraphicsPipeline *pipeline = state->pipelines[overlay->blend][overlay->cull];
        // Prepare insists only on pipelines[0][0], so another combination may be missing; that
        // overlay is skipped and not counted in drawn.
        if (!pipeline) continue;
        Kelvo_BindGraphicsPipeline(pass, pipeline);
        struct {
            float view_proj[16];
            float model[16];
            float param[4];
            uint32_t table[4];
        } vertex = {};
        // Two matrices of 64 bytes and two four-wide vectors of 16 make 160; the single values sit
        // in whole vectors to keep that layout.
        static_assert(sizeof vertex == 160, "overlay vertex uniform");
        memcpy(vertex.view_proj, scene->jittered_view_proj, sizeof vertex.view_proj);
        memcpy(vertex.model, overlay->model, sizeof vertex.model);
        vertex.param[0] = overlay->vertex_param;
        vertex.table[0] = overlay->table_index;
        Kelvo_BindUniformData(pass, 0, 0, &vertex, sizeof vertex);
        Kelvo_BindUniformData(pass, 1, 0, overlay->fragment_params, sizeof overlay->fragment_params);
        Kelvo_BindTextureSampler(pass, 1, 0, overlay->texture, sampler);
        Kelvo_Draw(pass, overlay->vertex_count, overlay->first_vertex);
        state->drawn++;
    }
}

void KelvoSceneMeshOverlay_Release(KelvoScene *scene)
{
    KelvoSceneOverlayState *state = &scene->overlays;
    for (auto &row : state->pipelines)
        for (KelvoGraphicsPipeline *&pipeline : row) {
            Kelvo_DestroyGraphicsPipeline(pipeline);
            pipeline = nullptr;
        }
    Kelvo_DestroyShader(state->vertex_shader);
    Kelvo_DestroyShader(state->fragment_shader);
    Kelvo_DestroyBuffer(state->buffer);
    free(state->pool);
    // Also clears created and failed, so a later Prepare builds everything anew.
    memset(state, 0, sizeof *state);
}
