// Clustered point lights: lights that cross the near plane or cover a quarter of the screen (at
// most four) reach every pixel; the others are sorted by a compute pass into clusters of screen
// tiles and logarithmic depth slices, so each pixel visits only the lights of its cluster.
// Clustering runs when enabled and there are more than 16 lights, or with its debug view.
#pragma once

#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoComputePipeline;
struct KelvoBuffer;

constexpr uint32_t KELVO_SCENE_SCREEN_WIDE_LIGHTS = 4;
constexpr uint32_t KELVO_SCENE_CLUSTER_LIGHT_LIMIT = 16;  // more lights than this are clustered

struct KelvoSceneClusterLight {
    float view_position[3];
    float radius;
    int32_t light_index;
    float luminance;
    float zero[2];
};
static_assert(sizeof(KelvoSceneClusterLight) == 32, "cluster-light GPU record");

struct KelvoSceneClusteredLightConfig {
    int32_t enabled;       // stored as 0/1
    int32_t depth_slices;  // 4-64
    float params[2];       // handed to the shaders; finite and not negative
    int32_t debug;         // stored as 0/1
};
static_assert(sizeof(KelvoSceneClusteredLightConfig) == 20, "five 32-bit fields");

struct KelvoSceneClusteredLightStats {
    int32_t lights_added, lights_dropped;
    uint32_t tiles_x, tiles_y, depth_slices, tile_size, cluster_count, screen_wide_count, active;
    uint64_t gpu_bytes;  // headers, cluster lights and indices together
};
static_assert(sizeof(KelvoSceneClusteredLightStats) == 48, "stats layout");

// Compute uniform slot 0 and fragment uniform slot 2.
struct KelvoSceneClusterUniform {
    float camera_position[3];
    float near_plane;
    float view_direction[3];
    float slice_scale;
    float tan_x, tan_y, offset_x, offset_y;
    int32_t viewport[4];
    uint32_t tiles_x, tiles_y, depth_slices, cluster_light_count;
    float params[2];
    uint32_t tile_size;
    uint32_t flags;  // bit 0 active, bit 1 debug, bits 8-15 screen-wide count, 16 and up the light count
    int32_t screen_wide[KELVO_SCENE_SCREEN_WIDE_LIGHTS];
};
static_assert(sizeof(KelvoSceneClusterUniform) == 112, "cluster uniform layout");

struct KelvoSceneClusterState {
    KelvoSceneClusteredLightConfig config;
    int32_t active, built;  // of this frame; cleared by KelvoScene_Begin
    int32_t screen_wide[KELVO_SCENE_SCREEN_WIDE_LIGHTS];
    uint32_t screen_wide_count;
    float far_in_use, retained_near;
    uint32_t shrink_count;
    KelvoSceneClusterUniform uniform;
    uint32_t tile_size, tiles_x, tiles_y;
    uint64_t cluster_count;
    KelvoComputePipeline *pipeline;
    int32_t created, failed;
    KelvoBuffer *headers, *indices;
    uint32_t header_size, index_size;
    uint32_t dispatches;  // compute dispatches recorded since creation
};

// Rejects slices outside 4-64 and negative or non-finite parameters (0, nothing changes).
int KelvoScene_SetClusteredLights(KelvoScene *scene, const KelvoSceneClusteredLightConfig *config);
void KelvoScene_GetClusteredLightStats(const KelvoScene *scene, KelvoSceneClusteredLightStats *out);

// The defaults a scene starts with: enabled, 24 slices, parameters 1 and 0, debug off.
KelvoSceneClusteredLightConfig KelvoSceneClusteredLights_Defaults(void);
// Picks the screen-wide lights and compacts the rest in the scene's cluster-light staging;
// the number left there. Called by the storage preparation.
uint32_t KelvoSceneClusteredLights_Classify(KelvoScene *scene);
// The tile edge in pixels for a viewport height: 8 * floor((h + 135) * 32 / 8640), 32-64.
uint32_t KelvoSceneClusteredLights_TileSize(int32_t viewport_height);
int KelvoSceneClusteredLights_Ensure(KelvoScene *scene);
// The far distance, the uniform and (when active) the cluster dispatch; 1 on success.
int KelvoSceneClusteredLights_Build(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// Headers at fragment storage 3, indices at 4 and the uniform at fragment uniform 2, once the
// frame's build has run.
void KelvoSceneClusteredLights_Bind(KelvoScene *scene, KelvoRenderPass *pass);
void KelvoSceneClusteredLights_Release(KelvoScene *scene);
