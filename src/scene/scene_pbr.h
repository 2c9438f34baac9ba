// PBR instance rendering: the identity mesh table, and the resources and draws of the mesh
// passes.
#pragma once

#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct QorRemasterMeshTable;

// Identity transforms, every component visible, value_d 1, value_b and value_c 0.
const QorRemasterMeshTable *KelvoScenePbr_IdentityTable(void);
// Stand-ins until the PBR passes are built: resources and pipelines exist and every draw
// succeeds without drawing anything.
int KelvoScenePbr_Ensure(KelvoScene *scene);
int KelvoScenePbr_Pipeline(KelvoScene *scene, int32_t kind);
int KelvoScenePbr_DrawInstances(KelvoScene *scene, KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass,
                                int32_t kind, int32_t prepass, int32_t velocity, int32_t ssao);
int KelvoScenePbr_DrawTransparentInstances(KelvoScene *scene, KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass,
                                           int32_t variant);
void KelvoScenePbr_Release(KelvoScene *scene);
