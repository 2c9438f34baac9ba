/*
 * Sorts a frame's lights into a few that reach every pixel and the rest, then records the compute
 * pass that spreads the rest over clusters. The shared state lives in scene->clusters: Classify
 * settles `active` and the screen-wide list, Build chooses the far distance, fills the uniform and
 * the grid and dispatches, and Bind gives the results to a render pass. Classify has to run before
 * Build, which copies its results into the uniform. Bind does nothing until Build has set `built`.
 * On an inactive frame Build still fills the uniform but records no dispatch.
 */
#include "scene/scene_clustered_lights.h"

#include <math.h>
#include <string.h>

#include "platform/log.h"
#include "scene/scene.h"
#include "scene/scene_internal.h"

static const char *const channel = "kelvo.scene";
// Bytes per cluster in the two buffers. A 1920x1080 viewport has 32-pixel tiles, so 60 x 34 tiles
// and 24 slices make 48960 clusters: 391680 bytes of headers and 6266880 of indices.
constexpr uint32_t HEADER_BYTES = 8, INDEX_BYTES = 128;
constexpr uint32_t SHRINK_FRAMES = 120;

KelvoSceneClusteredLightConfig KelvoSceneClusteredLights_Defaults(void) { return {1, 24, {1.0f, 0.0f}, 0}; }

int KelvoScene_SetClusteredLights(KelvoScene *scene, const KelvoSceneClusteredLightConfig *config)
{
    if (!scene || !config) return 0;
    if (config->depth_slices < 4 || config->depth_slices > 64) return 0;
    for (float p : config->params)
        if (!isfinite(p) || p < 0.0f) return 0;
    KelvoSceneClusteredLightConfig stored = *config;
    stored.enabled = config->enabled != 0;
    stored.debug = config->debug != 0;
    scene->clusters.config = stored;
    return 1;
}

void KelvoScene_GetClusteredLightStats(const KelvoScene *scene, KelvoSceneClusteredLightStats *out)
{
    if (!out) return;
    // Cleared before the scene is checked, so a null scene still gives the caller defined numbers.
    memset(out, 0, sizeof *out);
    if (!scene) return;
    const KelvoSceneClusterState *c = &scene->clusters;
    out->lights_added = (int32_t)scene->light_count;
    out->lights_dropped = (int32_t)scene->lights_dropped;
    out->tiles_x = c->tiles_x;
    out->tiles_y = c->tiles_y;
    out->depth_slices = (uint32_t)c->config.depth_slices;
    out->tile_size = c->tile_size;
    out->cluster_count = (uint32_t)c->cluster_count;
    out->screen_wide_count = c->screen_wide_count;
    out->active = (uint32_t)c->active;
    out->gpu_bytes = (uint64_t)c->header_size + c->index_size + scene->cluster_light_buffer.size;
}

// ---- Classification ---------------------------------------------------------------------------

static int finite_entry(const KelvoSceneClusterLight *light)
{
    // An entry that fails this is never picked as screen-wide; it stays in the clustered list, and
    // far_distance ignores a reach that is not finite.
    return isfinite(light->view_position[0]) && isfinite(light->view_position[1]) &&
           isfinite(light->view_position[2]) && isfinite(light->radius);
}

// 1 when the light's sphere reaches into the view frustum and either crosses the near plane or
// covers at least a quarter of the screen.
static int screen_wide(const KelvoSceneCamera *camera, const KelvoSceneClusterLight *light)
{
    float tx = tanf(camera->half_angle_x), ty = tanf(camera->half_angle_y);
    float ox = camera->offset_x, oy = camera->offset_y;
    float near_plane = camera->near_plane > 0.0f ? camera->near_plane : 0.001f;
    float x = light->view_position[0], y = light->view_position[1], z = light->view_position[2], r = light->radius;
    // The whole sphere lies in front of the near plane, towards or behind the camera.
    if (near_plane > z + r) return 0;
    struct Side {
        float s, term;
    } sides[4];
    // Each side plane of the frustum passes through the eye with slope s, and `term` is positive
    // on its inner side. With tx = 1 and no offset the left slope is -1, so a centre at x = -5, z
    // = 2 gives the term -5 + 2 = -3.
    float s = (-1.0f - ox) * tx;
    sides[0] = {s, x - s * z};
    s = (1.0f - ox) * tx;
    sides[1] = {s, s * z - x};
    s = (oy - 1.0f) * ty;
    sides[2] = {s, y - s * z};
    s = (oy + 1.0f) * ty;
    sides[3] = {s, s * z - y};
    // The true distance to a plane is term / sqrt(1 + s * s); multiplying the radius instead saves
    // the division. For the term -3 above, a radius of 2 gives -2.83, which is greater, so the
    // sphere is wholly outside.
    for (const Side &side : sides)
        if (sqrtf(1.0f + side.s * side.s) * -r > side.term) return 0;
    // Must come before the projection: past this test z - r is greater than the near plane, so the
    // divisions by d below cannot meet zero or a negative depth.
    if (near_plane >= z - r) return 1;
    float d = z - r;
    auto clamp1 = [](float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; };
    // The extent is projected at the sphere's nearest depth and clamped to the screen. With both
    // tangents 1 and no offset, a centred light at z = 4 with radius 2 has d = 2 and spans -1 to
    // 1, the full screen; radius 1 spans only a third of each axis.
    float x0 = clamp1((x - r) / (tx * d) + ox), x1 = clamp1((x + r) / (tx * d) + ox);
    float y0 = clamp1(oy - (y + r) / (ty * d)), y1 = clamp1(oy - (y - r) / (ty * d));
    // The screen measures 2 x 2 in these units, so the factor 0.25 turns the area into a fraction
    // of the screen.
    return (x1 - x0) * (y1 - y0) * 0.25f >= 0.25f;
}

uint32_t KelvoSceneClusteredLights_Classify(KelvoScene *scene)
{
    if (!scene) return 0;
    KelvoSceneClusterState *c = &scene->clusters;
    // The debug view needs no minimum number of lights; otherwise 16 lights stay unclustered and
    // the 17th turns clustering on.
    c->active = c->config.enabled && (c->config.debug || scene->light_count > KELVO_SCENE_CLUSTER_LIGHT_LIMIT);
    c->screen_wide_count = 0;
    KelvoSceneClusterLight *lights = (KelvoSceneClusterLight *)scene->cluster_lights.data;
    uint32_t count = scene->cluster_lights.count, kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        KelvoSceneClusterLight light = lights[i];
        // The first four that qualify in staging order win, not the four largest. Later ones
        // remain in the clustered list, so no light is lost when the slots are full.
        if (c->active && c->screen_wide_count < KELVO_SCENE_SCREEN_WIDE_LIGHTS && light.radius > 0.0f &&
            finite_entry(&light) && screen_wide(&scene->camera_in_use, &light)) {
            c->screen_wide[c->screen_wide_count++] = light.light_index;
            continue;
        }
        // Compacts in place and keeps the order; `kept` never passes `i`, so no unread entry is
        // overwritten.
        lights[kept++] = light;
    }
    // With nothing left, the first record could still hold a light already moved to the
    // screen-wide list, so it is zeroed.
    if (kept == 0 && scene->cluster_lights.capacity) memset(lights, 0, sizeof *lights);
    // The staging array's own count is left as it was; the caller must take this result as the new
    // number of lights.
    return kept;
}

// ---- Build ------------------------------------------------------------------------------------

uint32_t KelvoSceneClusteredLights_TileSize(int32_t viewport_height)
{
    // Heights of 1080, 1440 and 2160 give tiles of 32, 40 and 64 pixels. The 64-bit arithmetic
    // keeps the multiplication by 32 from overflowing for very large heights.
    int64_t h = viewport_height < 0 ? 0 : viewport_height;
    int64_t tile = 8 * ((h + 135) * 32 / 8640);
    return (uint32_t)(tile < 32 ? 32 : tile > 64 ? 64 : tile);
}

static int grow(KelvoBuffer **buffer, uint32_t *size, uint32_t bytes, const char *name)
{
    uint32_t usage =
        KELVO_BUFFER_USAGE_COMPUTE_READ | KELVO_BUFFER_USAGE_COMPUTE_WRITE | KELVO_BUFFER_USAGE_GRAPHICS_STORAGE_READ;
    return KelvoSceneInternal_GrowBuffer(buffer, size, bytes, 256, usage, name);
}

int KelvoSceneClusteredLights_Ensure(KelvoScene *scene)
{
    KelvoSceneClusterState *c = &scene->clusters;
    // A failure is remembered, so it is logged once and not tried again on each frame; Release
    // clears the flag.
    if (c->failed) return 0;
    if (c->created) return 1;
    KelvoComputePipelineDesc desc = {};
    desc.stem = "scene_clustered_lights.comp";
    // These counts must agree with Build, which binds the lights as the read-only buffer, the
    // headers and indices as the written pair, and one uniform.
    desc.readonly_storage_buffer_count = 1;
    desc.readwrite_storage_buffer_count = 2;
    desc.uniform_buffer_count = 1;
    desc.thread_count_x = 64;
    desc.thread_count_y = desc.thread_count_z = 1;
    c->pipeline = Kelvo_CreateComputePipeline(&desc);
    // The small first buffers give Bind something to bind on frames where clustering is inactive
    // and Build never reaches its own growth step.
    if (!c->pipeline || !grow(&c->headers, &c->header_size, 256, "scene.cluster_headers") ||
        !grow(&c->indices, &c->index_size, 256, "scene.cluster_indices")) {
        Kelvo_LogError(channel, "clustered-light pipeline creation failed");
        c->failed = 1;
        return 0;
    }
    c->created = 1;
    return 1;
}

// The far distance the slices span: grows at once, shrinks only after 120 frames in a row in
// which the lights would fit in half of it.
static float far_distance(KelvoScene *scene, float near_plane)
{
    KelvoSceneClusterState *c = &scene->clusters;
    const KelvoSceneClusterLight *lights = (const KelvoSceneClusterLight *)scene->cluster_lights.data;
    // Starting at twice the near plane keeps the logarithm in slice_scale at 1 or more, even
    // without lights.
    float candidate = 2.0f * near_plane;
    for (uint32_t i = 0; i < scene->cluster_light_count; ++i) {
        float reach = lights[i].view_position[2] + lights[i].radius;
        if (isfinite(reach) && reach > candidate) candidate = reach;
    }
    double ratio = fmax((double)candidate / near_plane, 2.0);
    // The extent is the near plane times a power of two, so small light movements do not shift the
    // slices. With a near plane of 0.1 and a reach of 50 the ratio 500 rounds up to 512, which
    // gives 51.2.
    int power = (int)ceil(log2(ratio));
    if (power > 30) power = 30;
    float extent = near_plane * (float)(1u << power);
    float far_in_use = extent;
    // The kept distance is reused only while the near plane stays within 0.1 percent, because the
    // slices are laid out relative to it.
    int same_near = c->retained_near > 0.0f && fabsf(c->retained_near - near_plane) <= 0.001f * near_plane;
    if (same_near && c->far_in_use > near_plane && extent <= c->far_in_use) {
        far_in_use = c->far_in_use;
        // Continuing with 51.2 in use, an extent of 25.6 advances the count, while a single frame
        // that needs 51.2 again resets it. When the count is reached, the distance drops straight
        // to the current extent, however small.
        if (extent <= 0.5f * c->far_in_use) {
            if (++c->shrink_count >= SHRINK_FRAMES) {
                far_in_use = extent;
                c->shrink_count = 0;
            }
        } else {
            c->shrink_count = 0;
        }
    } else {
        c->shrink_count = 0;
    }
    c->far_in_use = far_in_use;
    c->retained_near = near_plane;
    return far_in_use;
}

static void fill_uniform(KelvoScene *scene, float near_plane, float far_plane)
{
    KelvoSceneClusterState *c = &scene->clusters;
    KelvoSceneClusterUniform *u = &c->uniform;
    memset(u, 0, sizeof *u);
    const KelvoSceneCamera *camera = &scene->camera_in_use;
    float r[9];
    KelvoSceneInternal_QuatToMat3(camera->orientation, r);
    memcpy(u->camera_position, camera->position, sizeof u->camera_position);
    u->near_plane = near_plane;
    // The third row of the rotation is the depth axis; an identity orientation gives 0, 0, 1.
    u->view_direction[0] = r[6];
    u->view_direction[1] = r[7];
    u->view_direction[2] = r[8];
    // Slices per doubling of depth: the near plane maps to slice 0 and the far distance to the
    // last one. 24 slices from 0.1 to 51.2 give 23 / 9, about 2.56.
    u->slice_scale = (float)(c->config.depth_slices - 1) / log2f(far_plane / near_plane);
    u->tan_x = tanf(camera->half_angle_x);
    u->tan_y = tanf(camera->half_angle_y);
    u->offset_x = camera->offset_x;
    u->offset_y = camera->offset_y;
    if (scene->active_temporal_mode != 0) {
        u->offset_x += scene->jittered_view_proj[2] - scene->view_proj[2];
        u->offset_y += scene->jittered_view_proj[6] - scene->view_proj[6];
    }
    memcpy(u->viewport, camera->viewport, sizeof u->viewport);
    u->depth_slices = (uint32_t)c->config.depth_slices;
    u->cluster_light_count = scene->cluster_light_count;
    memcpy(u->params, c->config.params, sizeof u->params);
    // An active frame without debug, with 2 screen-wide lights out of 20, packs to 0x140201.
    u->flags =
        (c->active ? 1u : 0u) | (c->config.debug ? 2u : 0u) | (c->screen_wide_count << 8) | (scene->light_count << 16);
    // Unused slots hold -1, since a zero would read as a light index.
    for (uint32_t i = 0; i < KELVO_SCENE_SCREEN_WIDE_LIGHTS; ++i)
        u->screen_wide[i] = i < c->screen_wide_count ? c->screen_wide[i] : -1;
}

int KelvoSceneClusteredLights_Build(KelvoScene *scene, KelvoCommandBuffer *command_buffer)
{
    if (!scene || !command_buffer) return 0;
    KelvoSceneClusterState *c = &scene->clusters;
    if (!KelvoSceneClusteredLights_Ensure(scene)) return 0;
    // The same fallback as in screen_wide; the two have to stay equal, or lights would be
    // classified against a different near plane than the slices use.
    float near_plane = scene->camera_in_use.near_plane > 0.0f ? scene->camera_in_use.near_plane : 0.001f;
    float far_plane = far_distance(scene, near_plane);
    fill_uniform(scene, near_plane, far_plane);

    const int32_t *viewport = scene->camera_in_use.viewport;
    c->tile_size = KelvoSceneClusteredLights_TileSize(viewport[3]);
    // Rounds up, so a partial tile at the edge still has clusters. A negative size counts as zero,
    // which leads to no clusters and the failure below.
    c->tiles_x = (uint32_t)((viewport[2] > 0 ? viewport[2] : 0) + c->tile_size - 1) / c->tile_size;
    c->tiles_y = (uint32_t)((viewport[3] > 0 ? viewport[3] : 0) + c->tile_size - 1) / c->tile_size;
    c->cluster_count = (uint64_t)c->tiles_x * c->tiles_y * (uint64_t)c->config.depth_slices;
    // fill_uniform clears the whole record, so the grid fields can only be written after it.
    c->uniform.tiles_x = c->tiles_x;
    c->uniform.tiles_y = c->tiles_y;
    c->uniform.tile_size = c->tile_size;
    if (c->cluster_count == 0 || c->cluster_count > 0xFFFFFFFFull) {
        Kelvo_LogError(channel, "cluster grid is too large (%llu clusters)", (unsigned long long)c->cluster_count);
        return 0;
    }
    // The uniform is complete with its active bit clear, so Bind may run; the buffers keep
    // whatever size and contents they had.
    if (!c->active) {
        c->built = 1;
        return 1;
    }
    // Index lists are the larger buffer, so this check covers the headers too. At 128 bytes each,
    // 33554431 clusters still fit a 32-bit size.
    if (c->cluster_count * INDEX_BYTES > 0xFFFFFFFFull) {
        Kelvo_LogError(channel, "cluster buffers are too large (%llu clusters)", (unsigned long long)c->cluster_count);
        return 0;
    }
    if (!grow(&c->headers, &c->header_size, (uint32_t)(c->cluster_count * HEADER_BYTES), "scene.cluster_headers") ||
        !grow(&c->indices, &c->index_size, (uint32_t)(c->cluster_count * INDEX_BYTES), "scene.cluster_indices"))
        return 0;
    c->built = 1;
    if (!scene->cluster_light_buffer.buffer) return 0;
    KelvoStorageBufferBinding written[2] = {{c->headers, 0}, {c->indices, 0}};
    KelvoComputePassDesc desc = {command_buffer, nullptr, 0, written, 2, "Clustered lights build"};
    KelvoComputePass *pass = Kelvo_BeginComputePass(&desc);
    if (!pass) return 0;
    Kelvo_BindComputePipeline(pass, c->pipeline);
    Kelvo_BindComputeStorageBuffer(pass, 0, scene->cluster_light_buffer.buffer);
    Kelvo_BindComputeUniformData(pass, 0, &c->uniform, sizeof c->uniform);
    // One thread group for each cluster of the grid.
    Kelvo_DispatchCompute(pass, c->tiles_x, c->tiles_y, (uint32_t)c->config.depth_slices);
    Kelvo_EndComputePass(pass);
    c->dispatches++;
    return 1;
}

void KelvoSceneClusteredLights_Bind(KelvoScene *scene, KelvoRenderPass *pass)
{
    KelvoSceneClusterState *c = &scene->clusters;
    if (!c->built || !c->headers || !c->indices) return;
    Kelvo_BindStorageBuffer(pass, 1, 3, c->headers);
    Kelvo_BindStorageBuffer(pass, 1, 4, c->indices);
    Kelvo_BindUniformData(pass, 1, 2, &c->uniform, sizeof c->uniform);
}

void KelvoSceneClusteredLights_Release(KelvoScene *scene)
{
    if (!scene) return;
    KelvoSceneClusterState *c = &scene->clusters;
    Kelvo_DestroyComputePipeline(c->pipeline);
    Kelvo_DestroyBuffer(c->headers);
    Kelvo_DestroyBuffer(c->indices);
    // Only the configuration outlives the release. Clearing `created` and `failed` lets the next
    // Ensure build everything again, and the far-distance history starts afresh.
    KelvoSceneClusteredLightConfig config = c->config;
    memset(c, 0, sizeof *c);
    c->config = config;
}
