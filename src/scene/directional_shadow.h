// Cascaded directional shadows of the scene's key light: up to four cascades in one depth atlas,
// fitted each frame for stability under camera motion, and a second fixed-size receiver-local
// map for a small marked group of instances. Depth is reversed as everywhere in the scene: the
// maps are cleared to 0, tested greater-or-equal, and larger values lie nearer the light.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoTexture;
struct KelvoSampler;
struct KelvoShader;
struct KelvoGraphicsPipeline;

constexpr int32_t KELVO_SCENE_SHADOW_CASCADES = 4;
constexpr uint32_t KELVO_SCENE_SHADOW_LIST_CAP = 4096;
constexpr int32_t KELVO_SCENE_SHADOW_LOCAL_SIZE = 1024;
constexpr int32_t KELVO_SCENE_SHADOW_GUARD = 4;  // texels kept empty on every side of a tile
// Caster references: below 2,048 a mesh instance, from 2,048 a shadow-only caster.
constexpr uint32_t KELVO_SCENE_SHADOW_REFS = 4096;
constexpr uint32_t KELVO_SCENE_SHADOW_CASTER_BASE = 2048;

// The key light's shadow request of one frame. The fields from atlas_size to debug_cascades are
// those of KelvoSceneShadowSettings after its mode, in the same order. Prepare writes the values
// it used back into the scene's copy. Beyond the tabled clamps, a non-finite or NaN field counts
// as its lower bound (an infinite origin component as 0), and the shadow distance is capped at
// 10,000,000 units so that every fitted matrix stays finite.
struct KelvoSceneDirectionalShadow {
    int32_t enabled;
    float direction[3];      // towards the light; a length of 0.00001 or less casts nothing
    double world_origin[3];  // the absolute world position of the scene's origin
    int32_t atlas_size;      // 1,024-8,192, raised to a power of two
    int32_t cascade_count;   // 1-4
    int32_t fit_mode;        // 0 stable, 1 frustum, 2 scene_dependent
    float max_distance;
    float split_lambda;
    int32_t explicit_splits;
    float split_1, split_2, split_3;
    int32_t filter_quality;
    float filter_radius;
    int32_t contact_hardening;
    float light_angular_radius_degrees;
    float max_filter_radius;
    float pcss_min_filter_radius;
    float normal_bias_texels;
    float depth_bias_texels;
    float transition_fraction;
    float distance_fade_fraction;
    int32_t debug_cascades;
    int32_t debug_view;     // the scene draws the atlas over its output
    int32_t debug_cascade;  // -1 all
};
static_assert(offsetof(KelvoSceneDirectionalShadow, atlas_size) == 40, "settings follow the origin");
static_assert(sizeof(KelvoSceneDirectionalShadow) == 40 + 80 + 8, "shadow request layout");

// The shaders' shadow data (fragment uniform), one for the cascades and one for the receiver-local
// map. Light matrices are row-major: x and y to -1..1 over the tile, depth to 0..1.
struct KelvoSceneShadowBlock {
    float light_matrix[KELVO_SCENE_SHADOW_CASCADES][16];
    float atlas_transform[KELVO_SCENE_SHADOW_CASCADES][4];  // scale u, v, offset u, v
    float clamp_rect[KELVO_SCENE_SHADOW_CASCADES][4];       // u0, v0, u1, v1
    float split[KELVO_SCENE_SHADOW_CASCADES][4];            // near, far, blend start, world texel / depth range
    float texel[KELVO_SCENE_SHADOW_CASCADES][4];            // x, y, x / depth range, y / depth range
    float enabled, cascade_count, filter_quality, debug_cascades;
    float camera_position[3];
    float zero_a;
    float camera_forward[3];
    float filter_radius;
    float normal_bias_texels, depth_bias_texels;
    float zero_b;
    float shadow_distance, fade_start, shadow_distance_again, inv_atlas_size;
    float zero_c;
    float contact_hardening, tan_angular_radius, max_filter_radius, pcss_min_filter_radius;
    float temporal, frame;
    float zero_d[2];
    float light_direction[3];
    float zero_e;
};
static_assert(offsetof(KelvoSceneShadowBlock, atlas_transform) == 256, "atlas transforms at 256");
static_assert(offsetof(KelvoSceneShadowBlock, split) == 384, "cascade rows at 384");
static_assert(offsetof(KelvoSceneShadowBlock, enabled) == 512, "header at 512");
static_assert(offsetof(KelvoSceneShadowBlock, camera_position) == 528, "camera at 528");
static_assert(offsetof(KelvoSceneShadowBlock, normal_bias_texels) == 560, "biases at 560");
static_assert(offsetof(KelvoSceneShadowBlock, shadow_distance) == 572, "distances at 572");
static_assert(offsetof(KelvoSceneShadowBlock, contact_hardening) == 592, "contact hardening at 592");
static_assert(offsetof(KelvoSceneShadowBlock, temporal) == 608, "temporal at 608");
static_assert(offsetof(KelvoSceneShadowBlock, light_direction) == 624, "light direction at 624");
static_assert(sizeof(KelvoSceneShadowBlock) == 640, "shadow constant block");

struct KelvoSceneDirectionalShadowStats {
    int32_t active, atlas_size, cascade_count, fit_mode;
    float split_near[KELVO_SCENE_SHADOW_CASCADES], split_far[KELVO_SCENE_SHADOW_CASCADES];
    float world_texel[KELVO_SCENE_SHADOW_CASCADES];
    float texel_x[KELVO_SCENE_SHADOW_CASCADES], texel_y[KELVO_SCENE_SHADOW_CASCADES];
    float texel_ratio[KELVO_SCENE_SHADOW_CASCADES];  // 2 x slice radius / inner tile / sqrt(texel x x texel y)
    int32_t receivers[KELVO_SCENE_SHADOW_CASCADES];  // scene_dependent fits only
    int32_t candidates;                              // shadow-caster candidates in view
    int32_t casters[KELVO_SCENE_SHADOW_CASCADES];
    int32_t triangles[KELVO_SCENE_SHADOW_CASCADES];  // filled by render
    int32_t caster_drops;                            // the scene's shadow-only caster drops
    int32_t local_active, local_size, local_casters, local_triangles;
};
static_assert(sizeof(KelvoSceneDirectionalShadowStats) == 184, "shadow statistics layout");

// One cascade's fit kept across frames (fit modes 1 and 2): extents grow at once and shrink
// only after 30 frames of being too large.
struct KelvoSceneShadowFitHistory {
    int32_t valid, fit_mode, tile;
    float direction[3], up[3];
    float radius, held_x, held_y;
    uint16_t shrink_x, shrink_y;
};

// What the scene keeps of its shadows. Lists 0-3 are the cascades, 4 the receiver-local map.
struct KelvoSceneShadowState {
    KelvoSceneDirectionalShadow request;  // the frame's copy; cleared by KelvoScene_Begin
    int32_t active, local_active;         // this frame
    int32_t tile, inner;                  // this frame's tile and its size less the guard band
    KelvoSceneShadowBlock block, local_block;
    KelvoSceneDirectionalShadowStats stats;
    KelvoSceneShadowFitHistory history[KELVO_SCENE_SHADOW_CASCADES];
    uint16_t lists[KELVO_SCENE_SHADOW_CASCADES + 1][KELVO_SCENE_SHADOW_LIST_CAP];
    uint32_t list_counts[KELVO_SCENE_SHADOW_CASCADES + 1];
    // Per reference: bounding sphere (centre, radius; radius 0 without one) and its light-space
    // position (right, up, depth).
    float spheres[KELVO_SCENE_SHADOW_REFS][4];
    float light_space[KELVO_SCENE_SHADOW_REFS][3];
    KelvoTexture *atlas, *local_map, *fallback;
    KelvoSampler *compare_sampler, *point_sampler;
    KelvoShader *shaders[4];
    KelvoGraphicsPipeline *pipelines[2][3];  // opaque, alpha mask x cull none, front, back
    int32_t shaders_failed;
    KelvoShader *debug_vertex, *debug_fragment;
    KelvoGraphicsPipeline *debug_pipeline;
    int32_t debug_failed;
};

// Copies the record for this frame; null disables the shadows.
void KelvoScene_SetDirectionalShadow(KelvoScene *scene, const KelvoSceneDirectionalShadow *shadow);
// The statistics of the last frame; zeros for a null scene.
void KelvoScene_GetDirectionalShadowStats(const KelvoScene *scene, KelvoSceneDirectionalShadowStats *out);

// Fits the cascades and culls the casters; after the frame's instances, casters and camera are
// set. 1 also when shadows are off; 0 when a GPU object cannot be made.
int KelvoSceneDirectionalShadow_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// The GPU-free half of Prepare: normalises the request, fits the cascades and the receiver-local
// map and culls the casters into the scene's shadow state; 1 when the light casts shadows.
int KelvoSceneDirectionalShadow_Fit(KelvoScene *scene);
// Draws the depth maps; 1 at once when shadows are inactive.
int KelvoSceneDirectionalShadow_Render(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// The cascades at fragment uniform 0 and samplers 5 (comparison) and 6 (point); without shadow
// data an all-zero block and a 1 x 1 fallback, so the shaders always find valid resources.
void KelvoSceneDirectionalShadow_Bind(KelvoScene *scene, KelvoRenderPass *pass);
// As Bind; an instance with flag 8 gets the receiver-local map when it was prepared this frame.
void KelvoSceneDirectionalShadow_BindForInstance(KelvoScene *scene, KelvoRenderPass *pass, uint8_t flags);
// The cascades for the screen-space evaluation: uniform 1, samplers 2 and 3; the zero block under
// either debug view.
void KelvoSceneDirectionalShadow_BindScreen(KelvoScene *scene, KelvoRenderPass *pass);
void KelvoSceneDirectionalShadow_BindDisabled(KelvoScene *scene, KelvoRenderPass *pass);
// 1 when this frame's screen-space evaluation carries the cascades' shadow (its visibility
// target's second channel), so the forward pass may read it instead of the maps.
int KelvoSceneDirectionalShadow_ScreenMaskInUse(const KelvoScene *scene);
// The atlas drawn over the scene's output, when the debug view is on; 1 on success.
int KelvoSceneDirectionalShadow_DebugVisualize(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
void KelvoSceneDirectionalShadow_Release(KelvoScene *scene);

// The atlas side for a requested size: 1,024-8,192, raised to a power of two.
int32_t KelvoSceneDirectionalShadow_AtlasSize(int32_t requested);
