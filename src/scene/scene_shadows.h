// Cascaded directional shadows of the scene's key light.
#pragma once

struct KelvoScene;
struct KelvoCommandBuffer;

// Stand-ins until the directional shadows are built: no shadow map, success.
int KelvoSceneDirectionalShadow_Prepare(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
int KelvoSceneDirectionalShadow_Render(KelvoScene *scene, KelvoCommandBuffer *command_buffer);
