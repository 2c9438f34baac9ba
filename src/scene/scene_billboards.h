// Billboards: textured quads given by their corners, drawn in three stages (sky behind
// everything, overlay after the transparent meshes, lens after upscaling with a depth-tested
// visibility point); overlay billboards with previous corners also write motion vectors.
#pragma once

#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoRenderPass;

// 1 when the frame's vertices are on the GPU; a failure of the first call is final.
int KelvoSceneBb3d_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// Stage 0 or 1; consecutive billboards of one texture and blend mode are one draw.
void KelvoSceneBb3d_DrawStage(KelvoScene *scene, KelvoRenderPass *pass, int32_t stage);
// The motion vectors of overlay billboards that have previous corners.
void KelvoSceneBb3d_DrawVelocity(KelvoScene *scene, KelvoRenderPass *pass);
// The stage-2 billboards, in a pass without depth target over the output.
void KelvoSceneBb3d_DrawLens(KelvoScene *scene, KelvoRenderPass *pass);
void KelvoSceneBb3d_Release(KelvoScene *scene);
