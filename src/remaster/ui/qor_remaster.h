// The remaster layer's entry: start-up, the two calls of every host frame (before and after the
// port's tick), shutdown, the view modes (HD, SPLIT, CLASSIC) with the classic/HD cross-fade,
// and the modern video options. Main thread only; it reads only the committed snapshot.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "options/modern_video_options.h"
#include "platform/render_backend.h"

struct KelvoInputState;
struct QorSnapshot;
struct QorRemasterAssets;

// The options handed to the remastered presentation at start-up.
struct QorRemasterInitOptions {
    float opt_smoothing_angle_degrees;
    float opt_emissive_strength;
    float opt_projectile_emissive_strength;
    float engine_emissive_strength;
    int32_t force_opt_models;
    int32_t prefer_original_2d_assets;
    QorModernVideoOptions video;
    uint32_t video_presence_mask;  // a bit per video value the user file gave
};
static_assert(sizeof(QorRemasterInitOptions) == 68, "six fields, ten overrides, the mask");

// The classic/HD cross-fade: opacity 1 shows the HD output fully, 0 hides it.
struct KelvoBlendRamp {
    float current;
    float target;
    float time_constant;  // seconds
};
static_assert(sizeof(KelvoBlendRamp) == 12, "three floats");

void Kelvo_BlendRampInit(KelvoBlendRamp *ramp);
// The caller stores the target first; the ramp moves exponentially and snaps near its ends.
void Kelvo_BlendRampAdvance(KelvoBlendRamp *ramp, uint64_t frame_time_us, float target);
void Kelvo_BlendRampToggle(KelvoBlendRamp *ramp);
int Kelvo_BlendRampIsSolid(const KelvoBlendRamp *ramp);

enum { QOR_VIEW_HD = 0, QOR_VIEW_SPLIT = 1, QOR_VIEW_CLASSIC = 2 };

// What the layer asks of the host, the platform and the renderers; tests replace it.
struct QorRemasterHostOps {
    int (*presentation_pixel_size)(int32_t *out_width, int32_t *out_height);
    uint64_t (*now_us)(void);
    uint64_t (*classic_flight_frame_serial)(void);
    void (*set_classic_flight_rendering)(int enabled);
    void (*submit_retained_classic_frame)(void);
    const QorSnapshot *(*current_snapshot)(void);
    KelvoRect (*presentation_frame)(void);
    KelvoRect (*classic_safe_frame)(void);
    KelvoCommandBuffer *(*acquire_command_buffer)(void);
    int (*submit_command_buffer)(KelvoCommandBuffer *command_buffer);
    void (*cancel_command_buffer)(KelvoCommandBuffer *command_buffer);
    uint32_t (*submit_texture_layer)(const KelvoTextureLayerDesc *desc);
    int (*set_output_hdr)(int enabled);
    int (*request_fatal_renderer_error)(const char *operation);
    KelvoTexture *(*render_frontend)(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                     QorRemasterAssets *assets, int32_t width, int32_t height);
    KelvoTexture *(*render_flight)(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                   QorRemasterAssets *assets, int32_t width, int32_t height, int32_t direct);
    // Null: a hardware device.
    int (*render_device_is_software)(char *name, size_t name_size);
};
// Null puts the real services back.
void QorRemaster_SetHostOps(const QorRemasterHostOps *ops);
// The real services, for a test that replaces only some of them.
const QorRemasterHostOps *QorRemaster_RealHostOps(void);

// The HD asset synchronisation: the four needs, the four uploads and their commits, in the
// order the frame calls them; tests count or script them.
struct QorRemasterAssetSyncOps {
    int (*frontend_need)(const QorRemasterAssets *assets, const QorSnapshot *snapshot);
    int (*ship_need)(const QorSnapshot *snapshot);
    int (*flight_textures_need)(const QorRemasterAssets *assets, const QorSnapshot *snapshot);
    int (*process_need)(void);
    int (*sync_frontend)(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot);
    // 1 finished, -1 failed, anything else stopped at its budget.
    int32_t (*sync_ship)(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot, uint64_t byte_budget,
                         uint32_t upload_budget);
    int (*sync_flight_textures)(QorRemasterAssets *assets, KelvoCommandBuffer *command_buffer,
                                const QorSnapshot *snapshot);
    int (*prepare_process)(KelvoCommandBuffer *command_buffer, QorRemasterAssets *assets);
    void (*commit_ship)(void);
    void (*commit_frontend)(QorRemasterAssets *assets, uint64_t generation);
    void (*commit_flight_textures)(QorRemasterAssets *assets, uint64_t generation);
    void (*commit_process)(void);
};
// Null puts the real synchronisation back.
void QorRemaster_SetAssetSyncOps(const QorRemasterAssetSyncOps *ops);
const QorRemasterAssetSyncOps *QorRemaster_RealAssetSyncOps(void);

// 1 when the layer is usable; a second call gives the first call's answer.
int QorRemaster_Init(const QorRemasterInitOptions *options);
void QorRemaster_GetVideoOptions(QorModernVideoOptions *out_options);
// Refuses the whole record, changing nothing, when any field is out of range.
void QorRemaster_SetVideoOptions(const QorModernVideoOptions *options);
int32_t QorRemaster_MsaaSampleCount(void);
int QorRemaster_SetHdrDesired(int on);
int QorRemaster_GetHdrDesired(void);
// Before the port's tick; input may be null.
void QorRemaster_BeginFrame(const KelvoInputState *input);
// After the port's tick, with the frame time in microseconds.
void QorRemaster_Frame(uint64_t frame_time_us);
// Safe without a successful start.
void QorRemaster_Shutdown(void);

// For checks of the view state: the mode in force, the cross-fade and whether a switch waits.
int32_t QorRemaster_ViewMode(void);
KelvoBlendRamp QorRemaster_BlendRamp(void);
int QorRemaster_SwitchDeferred(void);
