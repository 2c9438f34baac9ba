// The scene renderer's tunable SSAO, directional-shadow and tone-map settings, read from the
// "ssao", "shadows" and "tonemap" maps of a YAML document. Load requires every map and key (the
// shipped defaults); Overlay takes what is present over the records it is given. Either writes
// the records back only when the whole document was valid.
#pragma once

#include <stdint.h>

struct KelvoConfigNode;
struct KelvoConfigError;

struct KelvoSceneSsaoSettings {
    int32_t quality;  // 0-2; SSAO runs at 1 or more with a positive intensity
    float intensity;
    float power;
    float radius_view;
    float bias_view;
    float direct;
    int32_t debug_viz;
    float min_screen_frac;
    float max_screen_frac;
    float sample_jitter;
};
static_assert(sizeof(KelvoSceneSsaoSettings) == 40, "ten 32-bit fields");

struct KelvoSceneShadowSettings {
    int32_t mode;  // 0 off, 1 pcf
    int32_t atlas_size;
    int32_t cascade_count;
    int32_t fit_mode;  // 0 stable, 1 frustum, 2 scene_dependent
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
};
static_assert(sizeof(KelvoSceneShadowSettings) == 84, "twenty-one 32-bit fields");

struct KelvoSceneTonemapSettings {
    int32_t op;        // 0 aces, 1 agx
    int32_t agx_look;  // 0 base, 1 punchy
    float agx_eotf_exponent;
    float agx_punchy_power;
    float agx_punchy_saturation;
    float aces_pre_exposure;
};
static_assert(sizeof(KelvoSceneTonemapSettings) == 24, "six 32-bit fields");

// The error code every settings failure carries in the error record.
enum { KELVO_SCENE_SETTINGS_ERROR = 5 };

// 1 on success; 0 with the error filled (when given) and the records untouched.
int KelvoSceneSettings_Load(const KelvoConfigNode *root, KelvoSceneSsaoSettings *ssao,
                            KelvoSceneShadowSettings *shadows, KelvoSceneTonemapSettings *tonemap,
                            KelvoConfigError *error);
int KelvoSceneSettings_Overlay(const KelvoConfigNode *root, KelvoSceneSsaoSettings *ssao,
                               KelvoSceneShadowSettings *shadows, KelvoSceneTonemapSettings *tonemap,
                               KelvoConfigError *error);
