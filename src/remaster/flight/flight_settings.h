// The remastered flight's render settings: SSAO, shadows, motion blur and temporal upscaling,
// the presentation defaults and the process assets prepared while a flight loads.
#pragma once

#include <stdint.h>

#include "scene/scene_settings.h"

struct KelvoVfs;
struct KelvoCommandBuffer;
struct QorRemasterAssets;

struct QorRemasterMotionBlurSettings {
    int32_t quality;  // 0-2
    float shutter;
    int32_t camera_blur;
    int32_t keep_when_paused;
    int32_t velocity_view;
    int32_t fsr_direct_motion;
};
static_assert(sizeof(QorRemasterMotionBlurSettings) == 24, "six 32-bit fields");

struct QorRemasterTemporalSettings {
    int32_t mode;  // 0 off, 1 native_aa, 2 quality, 3 balanced, 4 performance
    float sharpness;
    int32_t sharpening;
};
static_assert(sizeof(QorRemasterTemporalSettings) == 12, "three 32-bit fields");

// Stand-ins until the flight settings are built: nothing is loaded (start-up succeeds), the
// records are stored as given, MSAA defaults to one sample and HDR to off, no tunnel preview
// and no process assets.
int QorRemasterFlight_InitConfig(KelvoVfs *vfs);
int QorRemasterFlight_GetPresentationDefaults(int32_t *out_msaa_samples, int32_t *out_hdr);
void QorRemasterFlight_GetSsao(KelvoSceneSsaoSettings *out);
void QorRemasterFlight_SetSsao(const KelvoSceneSsaoSettings *settings);
void QorRemasterFlight_GetShadows(KelvoSceneShadowSettings *out);
void QorRemasterFlight_SetShadows(const KelvoSceneShadowSettings *settings);
void QorRemasterFlight_GetMotionBlur(QorRemasterMotionBlurSettings *out);
void QorRemasterFlight_SetMotionBlur(const QorRemasterMotionBlurSettings *settings);
void QorRemasterFlight_GetTemporal(QorRemasterTemporalSettings *out);
void QorRemasterFlight_SetTemporal(const QorRemasterTemporalSettings *settings);
int QorRemasterFlight_HyperspaceTunnelPreviewEnabled(void);
int QorRemasterFlight_ProcessAssetsNeedPrepare(void);
int QorRemasterFlight_PrepareProcessAssets(KelvoCommandBuffer *command_buffer, QorRemasterAssets *assets);
void QorRemasterFlight_CommitProcessAssets(void);
