// Mesh overlays: marks laid over a model, their vertices in model space with a mesh index, moved
// by the model matrix and the mesh table of the model they sit on. Up to 64 a frame share one
// vertex pool, drawn in the colour pass after the opaque instances.
#pragma once

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoRenderPass;

// 1 when the frame's pool is on the GPU; the first call makes the shaders and pipelines.
int KelvoSceneMeshOverlay_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// Draws every overlay whose pipeline exists, in the order added; needs the prepared storage.
void KelvoSceneMeshOverlay_Draw(KelvoScene *scene, KelvoRenderPass *pass);
void KelvoSceneMeshOverlay_Release(KelvoScene *scene);
