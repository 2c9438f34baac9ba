// Temporal upscaling: the mode names, render sizes, mip bias and jitter of the five modes, and
// the scene's side of the upscaler: its targets ("scene.fsr_depth", "scene.fsr_output", the
// compute-read "scene.velocity"), the prepass camera fill for the upscaler's targets, the
// dispatch, and the copy that makes a borrowed history target safe to draw into.
#pragma once

#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoGraphicsPipeline;
struct KelvoTexture;

// "off", "native_aa", "quality", "balanced", "performance", or "invalid".
const char *KelvoTemporal_ModeName(int32_t mode);
// 1 and the mode for one of those names (case-sensitive); 0 and `out` unchanged otherwise.
int KelvoTemporal_ParseMode(const char *name, int32_t *out_mode);
// Mode 0 gives the display size; 0 for zero sizes, null outputs or an unknown mode.
int KelvoTemporal_GetRenderResolution(int32_t mode, int32_t display_width, int32_t display_height, int32_t *out_width,
                                      int32_t *out_height);
// log2(render / display) - 1 for modes 1-4 when render <= display, else 0.
float KelvoTemporal_GetMipLodBias(int32_t mode, int32_t render_width, int32_t display_width);
// The frame's sub-pixel offset in render pixels, from the upscaler's phase sequence.
int KelvoTemporal_GetJitter(uint64_t frame, int32_t render_width, int32_t display_width, float *out_x, float *out_y);

// 1 when everything for the active mode exists (0 with mode 0); one attempt per configuration.
int KelvoSceneTemporal_Ensure(KelvoScene *scene);
// Upscales the rendered frame; the scene output becomes the upscaled target.
int KelvoSceneTemporal_Dispatch(KelvoScene *scene, KelvoCommandBuffer *command_buffer, int32_t use_retained_motion);
// Copies a borrowed history output into "scene.fsr_output" so later passes never draw into it.
int KelvoSceneTemporal_EnsureMutableOutput(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
void KelvoSceneTemporal_Release(KelvoScene *scene);

int KelvoSceneTemporal_HasUpscaler(const KelvoScene *scene);
// The prepass's targets for the upscaler, and the camera fill that writes them.
KelvoTexture *KelvoSceneTemporal_VelocityTarget(const KelvoScene *scene);
KelvoTexture *KelvoSceneTemporal_DepthTarget(const KelvoScene *scene);
KelvoGraphicsPipeline *KelvoSceneTemporal_CameraFillPipeline(const KelvoScene *scene);
// The upscaler's shared results of this frame's dispatch, or null.
KelvoTexture *KelvoSceneTemporal_DilatedDepth(const KelvoScene *scene);
KelvoTexture *KelvoSceneTemporal_DilatedMotionVectors(const KelvoScene *scene);
KelvoTexture *KelvoSceneTemporal_RetainedMotionVectors(const KelvoScene *scene);
