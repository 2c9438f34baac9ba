/*
 * Fills the fragment slots a mesh draw reads for shadows with neutral data and answers the other
 * shadow calls with a constant or nothing, so a caller can run its usual sequence unchanged.
 */
#include "scene/scene_shadows.h"

#include "platform/render_backend.h"
#include "scene/scene.h"
#include "scene/scene_internal.h"

int KelvoSceneDirectionalShadow_Prepare(KelvoScene *, KelvoCommandBuffer *) { return 1; }
int KelvoSceneDirectionalShadow_Render(KelvoScene *, KelvoCommandBuffer *) { return 1; }

void KelvoSceneDirectionalShadow_BindForInstance(KelvoScene *scene, KelvoRenderPass *pass,
                                                 const KelvoSceneMeshInstance *)
{
    static const float zero_block[16] = {};
    KelvoTexture *white = KelvoSceneInternal_WhiteTexture();
    // The mode in use picks the sampler, so it must already be a valid index.
    KelvoSampler *sampler = scene->mesh_samplers[scene->active_temporal_mode];
    Kelvo_BindTextureSampler(pass, 1, 5, white, sampler);
    Kelvo_BindTextureSampler(pass, 1, 6, white, sampler);
    Kelvo_BindUniformData(pass, 1, 0, zero_block, sizeof zero_block);
}

int KelvoSceneDirectionalShadow_ScreenMaskInUse(const KelvoScene *) { return 0; }

void KelvoScene_SetDirectionalShadow(KelvoScene *, const KelvoSceneDirectionalShadow *) {}
