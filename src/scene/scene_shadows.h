// Cascaded directional shadows of the scene's key light.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoSceneMeshInstance;

// The key light's shadow request of one frame. The fields from atlas_size to debug_cascades are
// those of KelvoSceneShadowSettings after its mode, in the same order.
struct KelvoSceneDirectionalShadow {
    int32_t enabled;
    float direction[3];      // towards the light
    double world_origin[3];  // the absolute world position of the scene's origin
    int32_t atlas_size;
    int32_t cascade_count;
    int32_t fit_mode;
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
    int32_t debug_view;
    int32_t debug_cascade;  // -1 all
};
static_assert(offsetof(KelvoSceneDirectionalShadow, atlas_size) == 40, "settings follow the origin");
static_assert(sizeof(KelvoSceneDirectionalShadow) == 40 + 80 + 8, "shadow request layout");

// Stand-in until the directional shadows are built ("Cascaded directional shadows"): the
// request is taken and nothing is stored.
void KelvoScene_SetDirectionalShadow(KelvoScene *scene, const KelvoSceneDirectionalShadow *shadow);

// Stand-ins until the directional shadows are built: no shadow map, success.
int KelvoSceneDirectionalShadow_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
int KelvoSceneDirectionalShadow_Render(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// Stand-in until the directional shadows are built: binds the PBR shadow slots (fragment samplers
// 5 and 6, fragment uniform 0) with the white texture and all-zero blocks, for any
// instance (null: the frame's default source).
void KelvoSceneDirectionalShadow_BindForInstance(KelvoScene *scene, KelvoRenderPass *pass,
                                                 const KelvoSceneMeshInstance *instance);
// Stand-in until the directional shadows are built: no screen-space shadow mask, 0.
int KelvoSceneDirectionalShadow_ScreenMaskInUse(const KelvoScene *scene);
