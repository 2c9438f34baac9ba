// Mesh overlays: marks laid over a model, their vertices in model space with a mesh index, moved
// by the model matrix and the mesh table of the model they sit on. Up to 64 a frame share one
// vertex pool, drawn in the colour pass after the opaque instances. The shaders read a vertex's
// coordinate in the patch's own frame (-0.5 to 0.5 across it, nothing drawn outside), the first
// fragment parameter as the texture rectangle's centre and extent, the third as the tint, and the
// vertex parameter as a pull toward the camera in percent of the distance.
#pragma once

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoRenderPass;

// 1 when the frame's pool is on the GPU; the first call makes the shaders and pipelines.
int KelvoSceneMeshOverlay_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// Draws every overlay whose pipeline exists, in the order added; needs the prepared storage.
void KelvoSceneMeshOverlay_Draw(KelvoScene *scene, KelvoRenderPass *pass);
void KelvoSceneMeshOverlay_Release(KelvoScene *scene);
