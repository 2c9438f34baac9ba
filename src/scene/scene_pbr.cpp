#include "scene/scene_pbr.h"

#include "scene/scene.h"

static QorRemasterMeshTable make_identity(void)
{
    QorRemasterMeshTable table = {};
    for (int i = 0; i < KELVO_SCENE_MESH_COMPONENTS; ++i) {
        table.transform[i][0] = table.transform[i][5] = table.transform[i][10] = 1.0f;
        table.visible[i] = 1.0f;
        table.value_d[i] = 1.0f;
    }
    return table;
}

const QorRemasterMeshTable *KelvoScenePbr_IdentityTable(void)
{
    static const QorRemasterMeshTable identity = make_identity();
    return &identity;
}

int KelvoScenePbr_Ensure(KelvoScene *) { return 1; }
int KelvoScenePbr_Pipeline(KelvoScene *, int32_t) { return 1; }
int KelvoScenePbr_DrawInstances(KelvoScene *, KelvoCommandBuffer *, KelvoRenderPass *, int32_t, int32_t, int32_t,
                                int32_t)
{
    return 1;
}
int KelvoScenePbr_DrawTransparentInstances(KelvoScene *, KelvoCommandBuffer *, KelvoRenderPass *, int32_t) { return 1; }
void KelvoScenePbr_Release(KelvoScene *) {}
