// The remaster layer's entry: init, per-frame bookkeeping, frame drawing and shutdown.
#pragma once

#include <stdint.h>

#include "options/modern_video_options.h"

struct KelvoInputState;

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

int QorRemaster_Init(QorRemasterInitOptions options);
void QorRemaster_GetVideoOptions(QorModernVideoOptions *out_options);
void QorRemaster_SetVideoOptions(const QorModernVideoOptions *options);
void QorRemaster_BeginFrame(const KelvoInputState *input);
void QorRemaster_Frame(uint64_t frame_time_us);
void QorRemaster_Shutdown(void);
