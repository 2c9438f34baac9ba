// The remastered flight's render settings: read once from "kelvo/scene3d_defaults.yaml" and
// the shipped "remaster/config.yaml" (resource root), every flight key required and checked,
// with the shipped value of each group kept beside the live one for the option screens. The
// one-time flight assets (HUD fonts, sky) are prepared while a flight loads.
#pragma once

#include <stdint.h>

#include "scene/directional_shadow.h"
#include "scene/scene_clustered_lights.h"
#include "scene/scene_settings.h"
#include "scene/temporal_upscaler.h"

struct KelvoVfs;
struct KelvoCommandBuffer;
struct KelvoTexture;
struct KelvoSampler;
struct KelvoScene;
struct QorRemasterAssets;

struct QorRemasterMotionBlurSettings {
    int32_t quality;  // 0-2
    float shutter;
    int32_t camera_blur;
    int32_t keep_when_paused;
    int32_t velocity_view;
    int32_t fsr_direct_motion;  // only the load sets it
};
static_assert(sizeof(QorRemasterMotionBlurSettings) == 24, "six 32-bit fields");

struct QorRemasterTemporalSettings {
    int32_t mode;  // 0 off, 1 native_aa, 2 quality, 3 balanced, 4 performance
    float sharpness;
    int32_t sharpening;
};
static_assert(sizeof(QorRemasterTemporalSettings) == 12, "three 32-bit fields");

struct QorRemasterHangarLightingSettings {
    int32_t enabled;
    float direction[3];  // unit vector
    float intensity;
    float color[3];  // sRGB
    float ambient_ceiling, ambient_sides, ambient_floor;
    float shadow_filter_radius;
};
static_assert(sizeof(QorRemasterHangarLightingSettings) == 48, "twelve 32-bit fields");

struct QorRemasterPointLightSettings {
    int32_t enabled, clustered, cluster_depth_slices, cluster_debug;
    float scale, range_scale, min_distance, spec_weight, diffuse_wrap, contrib_cap;
};
static_assert(sizeof(QorRemasterPointLightSettings) == 40, "ten 32-bit fields");

struct QorRemasterTextureFilteringSettings {
    int32_t anisotropic;
    float max_anisotropy;  // 1-16
};
static_assert(sizeof(QorRemasterTextureFilteringSettings) == 8, "two 32-bit fields");

enum { QOR_REMASTER_SKY_PATH_BYTES = 256 };

struct QorRemasterSkySettings {
    int32_t enabled;  // read and kept; nothing depends on it
    float exposure;
    char path[QOR_REMASTER_SKY_PATH_BYTES];
    int32_t mode;  // 0 cube, 1 procedural star field ("stars" and "procedural")
    float star_brightness, star_density, star_grid, star_core_px, star_feather, star_flare;
};
static_assert(sizeof(QorRemasterSkySettings) == 292, "sky settings layout");

// Travel speed, rotation speed, noise scale, brightness, highlight strength, focal length, twist,
// cap radius, cap falloff, mesh ambient strength, mesh environment roughness, mesh key
// strength, then the dark, body, highlight and cap colours (r, g, b each).
struct QorRemasterHyperspaceTunnelSettings {
    float travel_speed, rotation_speed, noise_scale, brightness, highlight_strength, focal_length, twist;
    float cap_radius, cap_falloff, mesh_ambient_strength, mesh_environment_roughness, mesh_key_strength;
    float dark_color[3], body_color[3], highlight_color[3], cap_color[3];
};
static_assert(sizeof(QorRemasterHyperspaceTunnelSettings) == 96, "24 floats");

// What the flight frame counted of its point lights, then the scene's clustered-light figures.
struct QorRemasterPointLightStats {
    uint32_t requested, added, dropped_invalid, dropped_cap;
    KelvoSceneClusteredLightStats clustered;
};
static_assert(sizeof(QorRemasterPointLightStats) == 64, "point-light statistics layout");

// The reasons the temporal history must be reset; they gather between temporal frames and the
// next frame with upscaling on reports them (fl_format_fsr_reset_reasons names them).
enum QorRemasterFlightResetReason : uint32_t {
    QOR_REMASTER_RESET_SETTINGS_LOADED = 0x1,
    QOR_REMASTER_RESET_TEMPORAL_MODE = 0x2,
    QOR_REMASTER_RESET_SIZED_RESOURCES = 0x4,
    QOR_REMASTER_RESET_TEMPORAL_DISABLED = 0x8,  // also every map and hyperspace frame
    QOR_REMASTER_RESET_NO_PREVIOUS = 0x10,
    QOR_REMASTER_RESET_PREVIOUS_CAMERA = 0x20,
    QOR_REMASTER_RESET_REGION = 0x40,
    QOR_REMASTER_RESET_PREVIOUS_HYPERSPACE = 0x80,
    QOR_REMASTER_RESET_PREVIOUS_MAP = 0x100,
    QOR_REMASTER_RESET_HANGAR = 0x200,
    QOR_REMASTER_RESET_EXTERNAL_VIEW = 0x400,
    QOR_REMASTER_RESET_FILM = 0x800,
    QOR_REMASTER_RESET_TIME_BACKWARDS = 0x1000,
    QOR_REMASTER_RESET_NO_MOTION_CONTEXT = 0x2000,
    QOR_REMASTER_RESET_COCKPIT_VISIBILITY = 0x4000,
    QOR_REMASTER_RESET_CURRENT_ANCHOR = 0x8000,
    QOR_REMASTER_RESET_PREVIOUS_ANCHOR = 0x10000,
    QOR_REMASTER_RESET_COCKPIT_SEAT = 0x20000,
    QOR_REMASTER_RESET_COCKPIT_MODEL = 0x40000,
    QOR_REMASTER_RESET_ANCHOR_IDENTITY = 0x80000,
    QOR_REMASTER_RESET_RENDERING_RESUMED = 0x100000,
    QOR_REMASTER_RESET_UNSPECIFIED = 0x200000,
};

// 1 when loaded (at once after the first success); else 0 with the reason logged, and the next
// call tries the whole load again.
int QorRemasterFlight_InitConfig(KelvoVfs *vfs);
// Loads, then gives the configured MSAA count and HDR flag (either pointer may be null).
int QorRemasterFlight_GetPresentationDefaults(int32_t *out_msaa_samples, int32_t *out_hdr);
// Zero-fills the whole state: the next call loads again, the process assets are prepared again.
void QorRemasterFlight_ShutdownSettings(void);

// The accessors load first and do nothing when that fails; null records are ignored.
void QorRemasterFlight_GetSsao(KelvoSceneSsaoSettings *out);
// Clamped into the ranges the settings files accept, so no option screen can break a frame.
void QorRemasterFlight_SetSsao(const KelvoSceneSsaoSettings *settings);
void QorRemasterFlight_GetSsaoDefault(KelvoSceneSsaoSettings *out);
void QorRemasterFlight_GetShadows(KelvoSceneShadowSettings *out);
void QorRemasterFlight_SetShadows(const KelvoSceneShadowSettings *settings);
void QorRemasterFlight_GetShadowsDefault(KelvoSceneShadowSettings *out);
// These two do not load. Set returns the cascade count the cascade was capped by.
void QorRemasterFlight_GetShadowAtlasDebug(int32_t *out_flag, int32_t *out_cascade);
int32_t QorRemasterFlight_SetShadowAtlasDebug(int32_t flag, int32_t cascade);
// Does not load; zeros until a flight frame has its scene, then that scene's last frame.
void QorRemasterFlight_GetShadowStats(KelvoSceneDirectionalShadowStats *out);
void QorRemasterFlight_GetHangarLighting(QorRemasterHangarLightingSettings *out);
void QorRemasterFlight_SetHangarLighting(const QorRemasterHangarLightingSettings *settings);
void QorRemasterFlight_GetHangarLightingDefault(QorRemasterHangarLightingSettings *out);
void QorRemasterFlight_GetPointLights(QorRemasterPointLightSettings *out);
// Clamped into the load's ranges: a value the load refuses would fail every later frame.
void QorRemasterFlight_SetPointLights(const QorRemasterPointLightSettings *settings);
void QorRemasterFlight_GetPointLightsDefault(QorRemasterPointLightSettings *out);
// Does not load; zeros until the flight frame counts its lights.
void QorRemasterFlight_GetPointLightStats(QorRemasterPointLightStats *out);

// What the temporal upscaler of the flight scene runs at, and the reset reasons last reported.
struct QorRemasterTemporalStats {
    int32_t render_width, render_height;
    int32_t target_width, target_height;
    int32_t reset_repeated;  // the repeat count is non-zero
    uint32_t reset_repeat_count;
    char reset_reasons[512];
    int32_t profile_valid;
    KelvoSceneTemporalProfileInfo profile;
};
static_assert(sizeof(QorRemasterTemporalStats) == 616, "sizes, reset report and profile");
// Zeroed first; filled only while the flight scene exists.
void QorRemasterFlight_GetTemporalStats(QorRemasterTemporalStats *out);
void QorRemasterFlight_GetTextureFiltering(QorRemasterTextureFilteringSettings *out);
void QorRemasterFlight_SetTextureFiltering(const QorRemasterTextureFilteringSettings *settings);
void QorRemasterFlight_GetTextureFilteringDefault(QorRemasterTextureFilteringSettings *out);
// The first five fields only; the direct-motion flag belongs to the load.
void QorRemasterFlight_GetMotionBlur(QorRemasterMotionBlurSettings *out);
void QorRemasterFlight_SetMotionBlur(const QorRemasterMotionBlurSettings *settings);
void QorRemasterFlight_GetHyperspaceTunnel(QorRemasterHyperspaceTunnelSettings *out);
void QorRemasterFlight_SetHyperspaceTunnel(const QorRemasterHyperspaceTunnelSettings *settings);
void QorRemasterFlight_GetHyperspaceTunnelDefault(QorRemasterHyperspaceTunnelSettings *out);
// These three do not load. The start is the host time (QorTime_GetElapsedUs) the preview was
// last switched on at.
void QorRemasterFlight_SetHyperspaceTunnelPreview(int32_t on);
int QorRemasterFlight_HyperspaceTunnelPreviewEnabled(void);
uint64_t QorRemasterFlight_HyperspaceTunnelPreviewStartUs(void);
void QorRemasterFlight_GetTemporal(QorRemasterTemporalSettings *out);
void QorRemasterFlight_SetTemporal(const QorRemasterTemporalSettings *settings);
void QorRemasterFlight_GetSky(QorRemasterSkySettings *out);
// Explosion-genus and glow-mark emissive strengths (1 before a load).
float QorRemasterFlight_ExplosionGenusEmissiveStrength(void);
float QorRemasterFlight_GlowMarkEmissiveStrength(void);
// The reset reasons gathered since the last take (cleared by it); 1 when a reset is pending.
int QorRemasterFlight_TakeHistoryReset(uint32_t *out_reasons);
// The cube map the process assets loaded (null with the star field).
KelvoTexture *QorRemasterFlight_SkyCube(void);

// Creates the anisotropic mesh sampler (none when anisotropy is off) and hands it to the flight
// scene when one exists, before the old sampler is destroyed (the scene knows its sampler by
// address, so a new one must not take the old one's place unseen); then stores the settings. 0
// with a logged reason, the previous filtering kept.
int fl_apply_texture_filtering(const QorRemasterTextureFilteringSettings *settings);
// How the filtering hands its sampler to the scene: KelvoScene_SetMeshSampler, or a test's own
// (null puts the scene's back).
typedef int (*FlSetMeshSamplerFn)(KelvoScene *scene, KelvoSampler *sampler);
void fl_set_mesh_sampler_hook(FlSetMeshSamplerFn hook);
// Whether fl_apply_texture_filtering has run since the load, and the sampler it made (null: the
// scene's own filtering).
int fl_texture_filtering_applied(void);
KelvoSampler *fl_mesh_sampler(void);

// One-time flight assets on the frame's command buffer; the caller commits after its upload
// batch went through.
int QorRemasterFlight_ProcessAssetsNeedPrepare(void);
int QorRemasterFlight_PrepareProcessAssets(KelvoCommandBuffer *command_buffer, QorRemasterAssets *assets);
void QorRemasterFlight_CommitProcessAssets(void);
