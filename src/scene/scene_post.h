// The scene's post stage: ambient occlusion (not drawn yet) and motion blur, a velocity-buffer
// reconstruction (mode 1) or its tiled form (mode 2) at output resolution, after the colour pass
// or after temporal upscaling. All passes are full-screen draws or compute dispatches.
#pragma once

#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoTexture;
struct KelvoGraphicsPipeline;
struct KelvoSampler;

// Stand-ins until ambient occlusion is built: nothing to make, and the pass leaves the
// visibility untouched.
int KelvoScenePost_EnsureSsao(KelvoScene *scene);
int KelvoScenePost_RunSsao(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// Stand-in until ambient occlusion is built: no visibility target, null (the PBR passes then
// bind the white texture).
KelvoTexture *KelvoScenePost_SsaoVisibility(const KelvoScene *scene);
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
// The camera-velocity fill of the prepass, or null.
KelvoGraphicsPipeline *KelvoScenePost_CameraFillPipeline(const KelvoScene *scene);
void KelvoScenePost_Release(KelvoScene *scene);
