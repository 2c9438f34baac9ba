// The temporal upscaler object: the upscaler context on one of the backend's shader profiles,
// the intermediate resources it shares with the scene (dilated depth and motion, the
// reconstructed depth), and the checked per-frame dispatch. Render thread only.
//
// The output may be RGBA8, RG11B10F, RGB10A2, RGBA16F or RGBA32F (creation fails for other colour
// formats with a clear error); its history is RGBA16F, so only an RGBA16F scene presents the
// history target directly, and other formats get the accumulate's copy into the scene's output.
#pragma once

#include <stdint.h>

#include "platform/render_backend.h"
#include "scene/fsr3_backend.h"
#include "scene/fsr3_interface.h"

struct KelvoTemporalUpscalerDesc {
    uint32_t max_render_width, max_render_height;
    uint32_t display_width, display_height;
    KelvoTextureFormat color_format;
    int32_t retain_motion_vectors;
    int32_t debug_checking;
};
static_assert(sizeof(KelvoTemporalUpscalerDesc) == 28, "seven 32-bit fields");

struct KelvoTemporalUpscaler {
    KelvoFsr3Backend *backend;
    FfxFsr3UpscalerContext context;
    KelvoTexture *dilated_depth;
    KelvoTexture *scratch_motion_vectors;
    KelvoTexture *retained_motion_vectors;  // only with the retain flag
    KelvoTexture *current_motion_vectors;   // the scratch or the retained texture
    KelvoBuffer *reconstructed_depth;
    KelvoTexture *borrowed_output;  // the history target the direct accumulate wrote
    KelvoTemporalUpscalerDesc desc;
    char last_error[256];
    int32_t context_created, dispatched, retained_valid;
    int32_t contexts_tried;
};

struct KelvoTemporalDispatch {
    KelvoCommandBuffer *command_buffer;
    KelvoTexture *color;                              // render size; sampler and compute-read usage
    KelvoTexture *depth;                              // R32F colour texture, compute-read
    KelvoTexture *motion_vectors;                     // compute-read
    KelvoTexture *reactive_mask;                      // or null; sampler usage
    KelvoTexture *transparency_and_composition_mask;  // or null; compute-read
    KelvoTexture *exposure;                           // or null
    KelvoTexture *output;                             // compute-write (ignored with direct history)
    uint32_t render_width, render_height;
    uint32_t output_width, output_height;
    float jitter_x, jitter_y;  // pixels
    float motion_vector_scale_x, motion_vector_scale_y;
    float frame_time_ms;  // must be positive
    float pre_exposure;   // must be positive
    float camera_near;    // must be positive
    float vertical_fov;   // radians, must be positive
    float view_space_to_meters;
    float sharpness;  // clamped to 0..1 when passed on
    int32_t sharpening;
    int32_t reset;
    int32_t debug_view;
    int32_t use_retained_motion;
};

// 72 bytes: what the upscaler runs on.
struct KelvoSceneTemporalProfileInfo {
    int32_t manifest_schema;
    const char *manifest_hash;
    const char *profile_name;
    const char *render_driver;
    const char *fallback_reason;
    const char *atomic_layout;
    int32_t contexts_tried;
    int32_t fp16;
    int32_t wave_spd;
    int32_t lanczos_lut;
    int32_t direct_history;
};
static_assert(sizeof(KelvoSceneTemporalProfileInfo) == 72, "profile record layout");

// Null on failure, with the reason logged on "fsr3".
KelvoTemporalUpscaler *KelvoTemporalUpscaler_Create(const KelvoTemporalUpscalerDesc *desc);
void KelvoTemporalUpscaler_Destroy(KelvoTemporalUpscaler *upscaler);
int KelvoTemporalUpscaler_Dispatch(KelvoTemporalUpscaler *upscaler, const KelvoTemporalDispatch *dispatch);
// Each null unless a dispatch succeeded this frame.
KelvoTexture *KelvoTemporalUpscaler_DilatedDepth(const KelvoTemporalUpscaler *upscaler);
KelvoTexture *KelvoTemporalUpscaler_DilatedMotionVectors(const KelvoTemporalUpscaler *upscaler);
KelvoTexture *KelvoTemporalUpscaler_OutputTarget(const KelvoTemporalUpscaler *upscaler);
// The retained texture while its contents are valid, else null.
KelvoTexture *KelvoTemporalUpscaler_RetainedDilatedMotionVectors(const KelvoTemporalUpscaler *upscaler);
void KelvoTemporalUpscaler_InvalidateRetainedMotionVectors(KelvoTemporalUpscaler *upscaler);
int32_t KelvoTemporalUpscaler_UsesDirectHistory(const KelvoTemporalUpscaler *upscaler);
// "invalid temporal upscaler" for null.
const char *KelvoTemporalUpscaler_LastError(const KelvoTemporalUpscaler *upscaler);
int KelvoTemporalUpscaler_GetProfileInfo(const KelvoTemporalUpscaler *upscaler, KelvoSceneTemporalProfileInfo *out);
