// The scene's post stage: ambient occlusion evaluated with the directional shadow at half the
// render size into a two-channel visibility target (occlusion, shadow) that the forward shading
// reads, and motion blur, a velocity-buffer reconstruction (mode 1) or its tiled form (mode 2) at
// output resolution, after the colour pass or after temporal upscaling. All passes are
// full-screen draws or compute dispatches.
#pragma once

#include <stdint.h>

#include "platform/render_backend.h"

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoTexture;
struct KelvoGraphicsPipeline;
struct KelvoSampler;
struct KelvoShader;

// 1 when the evaluation and blur pipelines and both visibility targets exist; the first call
// makes them, and a failure is logged once and kept until release.
int KelvoScenePost_EnsureSsao(KelvoScene *scene);
// Evaluates occlusion and shadow into "scene.visibility", then blurs it there and back (the low
// pair for quality 1).
int KelvoScenePost_RunSsao(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// The visibility target and its linear sampler, or null before SSAO is set up.
KelvoTexture *KelvoScenePost_SsaoVisibility(const KelvoScene *scene);
KelvoSampler *KelvoScenePost_SsaoSampler(const KelvoScene *scene);
// Half the render size, odd sizes rounded up.
void KelvoScenePost_VisibilitySize(int32_t render_width, int32_t render_height, int32_t *out_width,
                                   int32_t *out_height);
// The evaluation's 96-byte uniform for this frame.
void KelvoScenePost_SsaoUniformOf(const KelvoScene *scene, float out[24]);
// The visibility target drawn over the output as grey; 1 also when its view cannot be made.
int KelvoScenePost_DebugVisualizeSsao(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// 1 when the motion-blur pipelines and targets exist; the first call makes them, and a failure
// is logged once and kept until release. The noise texture's failures are fatal renderer errors.
int KelvoScenePost_EnsureMb(KelvoScene *scene);
int KelvoScenePost_MbPrepareTemporalMotion(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
int KelvoScenePost_MbVisualizeTemporal(KelvoScene *scene, KelvoCommandBuffer *command_buffer, KelvoTexture *velocity,
                                       int32_t direct);
// Blurs `color` along `velocity` into "scene.motion_blur".
int KelvoScenePost_MbResolve(KelvoScene *scene, KelvoCommandBuffer *command_buffer, KelvoTexture *color,
                             KelvoTexture *velocity, int32_t direct);
// A pass over `target` (contents discarded) drawing a 4-vertex strip with texture i and sampler i
// at fragment slot i and the uniform data at fragment slot 0.
int KelvoScenePost_Fullscreen(KelvoCommandBuffer *command_buffer, KelvoGraphicsPipeline *pipeline, KelvoTexture *target,
                              KelvoTexture *const *textures, KelvoSampler *const *samplers, uint32_t count,
                              const void *uniform, uint32_t size, const char *label);
// An opaque single-sampled pipeline of a 4-vertex strip into one colour format; null when a
// shader is missing or the pipeline cannot be made.
KelvoGraphicsPipeline *KelvoScenePost_FullscreenPipeline(KelvoShader *vertex, KelvoShader *fragment,
                                                         KelvoTextureFormat format);
// The camera-velocity fill of the prepass, or null.
KelvoGraphicsPipeline *KelvoScenePost_CameraFillPipeline(const KelvoScene *scene);
void KelvoScenePost_Release(KelvoScene *scene);
