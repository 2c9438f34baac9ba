// Cascaded directional shadows of the scene's key light.
#pragma once

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoSceneMeshInstance;

// Stand-ins until the directional shadows are built: no shadow map, success.
int KelvoSceneDirectionalShadow_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
int KelvoSceneDirectionalShadow_Render(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
// Stand-in until the directional shadows are built: binds the PBR shadow slots (fragment samplers
// 5 and 6, fragment uniforms 0 and 1) with the white texture and all-zero blocks, for any
// instance (null: the frame's default source).
void KelvoSceneDirectionalShadow_BindForInstance(KelvoScene *scene, KelvoRenderPass *pass,
                                                 const KelvoSceneMeshInstance *instance);
// Stand-in until the directional shadows are built: no screen-space shadow mask, 0.
int KelvoSceneDirectionalShadow_ScreenMaskInUse(const KelvoScene *scene);
