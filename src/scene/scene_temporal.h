// Temporal upscaling: the mode names, render sizes, mip bias and jitter of the five modes, and
// the upscaler's per-scene resources.
#pragma once

#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;

// "off", "native_aa", "quality", "balanced", "performance", or "invalid".
const char *KelvoTemporal_ModeName(int32_t mode);
// The mode of one of those names (case-sensitive), or -1.
int32_t KelvoTemporal_ParseMode(const char *name);
// Mode 0 gives the display size; 0 for zero sizes, null outputs or an unknown mode.
int KelvoTemporal_GetRenderResolution(int32_t mode, int32_t display_width, int32_t display_height, int32_t *out_width,
                                      int32_t *out_height);
// log2(render / display) - 1 for modes 1-4 when render <= display, else 0.
float KelvoTemporal_GetMipLodBias(int32_t mode, int32_t render_width, int32_t display_width);
// Stand-in until the upscaler is built: no jitter, success for non-zero sizes.
int KelvoTemporal_GetJitter(uint64_t frame, int32_t render_width, int32_t display_width, float *out_x, float *out_y);
// Stand-ins until the upscaler is built: nothing to create, and the dispatch leaves the scene
// colour as the output.
int KelvoSceneTemporal_Ensure(KelvoScene *scene);
int KelvoSceneTemporal_Dispatch(KelvoScene *scene, KelvoCommandBuffer *command_buffer, int32_t direct_motion);
void KelvoSceneTemporal_Release(KelvoScene *scene);
struct KelvoTexture;
// Stand-ins until the upscaler is built: there is none, so it has no targets or motion vectors
// to offer, and its output (the scene colour) is already writable.
int KelvoSceneTemporal_HasUpscaler(const KelvoScene *scene);
KelvoTexture *KelvoSceneTemporal_VelocityTarget(const KelvoScene *scene);
KelvoTexture *KelvoSceneTemporal_DepthTarget(const KelvoScene *scene);
KelvoTexture *KelvoSceneTemporal_DilatedDepth(const KelvoScene *scene);
KelvoTexture *KelvoSceneTemporal_DilatedMotionVectors(const KelvoScene *scene);
KelvoTexture *KelvoSceneTemporal_RetainedMotionVectors(const KelvoScene *scene);
int KelvoSceneTemporal_EnsureMutableOutput(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
void KelvoTemporalUpscaler_InvalidateRetainedMotionVectors(KelvoScene *scene);
