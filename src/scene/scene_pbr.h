// PBR instance rendering: the nine mesh shaders, thirteen pipeline kinds in three cull variants,
// the per-instance uniform, the resources the shaders read and the instance loops of the
// prepass, the colour passes and the transparent pass; and the identity mesh table.
//
// Kinds: 0 opaque main pass; 1 opaque forward pass after a prepass; 2 prepass normals; 3 prepass
// normals and velocity; 4, 5, 6, 7 the mask ranges of 0, 1, 2, 3; 8 blend range main pass; 9 blend
// range after a prepass; 10 stamp of the blend range into the prepass velocity (with the
// upscaler's depth target left unwritten while temporal upscaling is active); 11 prepass with
// the upscaler's depth; 12 the mask range of 11. Cull 0 none, 1 front, 2 back.
#pragma once

#include <stdint.h>

struct KelvoScene;
struct KelvoCommandBuffer;
struct KelvoRenderPass;
struct KelvoTexture;
struct KelvoShader;
struct KelvoSampler;
struct KelvoGraphicsPipeline;
struct KelvoGraphicsPipelineDesc;
struct QorRemasterMeshTable;

constexpr int32_t KELVO_SCENE_PBR_KINDS = 13;
constexpr int32_t KELVO_SCENE_PBR_CULLS = 3;
constexpr int32_t KELVO_SCENE_PBR_SHADERS = 9;

// Vertex uniform slot 0 of every PBR draw.
struct KelvoScenePbrInstanceUniform {
    float jittered_view_proj[16];
    float view_proj[16];
    float model[16];
    uint32_t variant_row;  // variant * rows per variant
    uint32_t rows_per_variant;
    uint32_t material_count;
    uint32_t velocity;
    float emissive_strength;
    uint32_t receives_shadows;
    uint32_t screen_shadow_mask;
    uint32_t table;
    uint32_t prev_table;
    uint32_t first_light;
    uint32_t light_count;
    uint32_t zero;
    float prev_view_proj[16];
    float prev_model[16];
};
static_assert(sizeof(KelvoScenePbrInstanceUniform) == 368, "instance uniform layout");

// The colour passes read the frame's lighting block (368 bytes: tuning, camera, key light, ambient
// cube, three further lights, point-light parameters, environment) at fragment uniform slot 1, as
// the frame's uniform data of that slot gives it. A frame given none is shaded with the default
// block: no directional light and an even ambient of 0.03 on every face.
constexpr int32_t KELVO_SCENE_PBR_LIGHTING_SLOT = 1;
constexpr uint32_t KELVO_SCENE_PBR_LIGHTING_BYTES = 368;

// What the scene keeps of the PBR passes.
struct KelvoScenePbrState {
    KelvoShader *shaders[KELVO_SCENE_PBR_SHADERS];
    KelvoGraphicsPipeline *pipelines[KELVO_SCENE_PBR_KINDS][KELVO_SCENE_PBR_CULLS];
    uint8_t tried[KELVO_SCENE_PBR_KINDS][KELVO_SCENE_PBR_CULLS];  // a failed creation is not retried
    int32_t ensured, ready;
    // Counted by the last draw call: pipeline, geometry and material rebinds, and draws.
    uint32_t pipeline_binds, mesh_binds, draws;
};

// The sampler of the mesh atlases: the caller's (in this temporal mode's variant), else the scene's.
KelvoSampler *KelvoScenePbr_MeshSampler(const KelvoScene *scene);
// Identity transforms, every component visible, value_d 1, value_b and value_c 0.
const QorRemasterMeshTable *KelvoScenePbr_IdentityTable(void);
// Loads the shaders and the no-cull pipelines on the first call; 1 when the kinds every frame
// needs exist (0, 4, 5, 6, 7 and 12). Later calls only report.
int KelvoScenePbr_Ensure(KelvoScene *scene);
// The cached pipeline of a kind and cull mode, made on demand. A culled variant that cannot be
// made is replaced by the no-cull one, with one warning. Null for arguments out of range.
KelvoGraphicsPipeline *KelvoScenePbr_Pipeline(KelvoScene *scene, int32_t kind, int32_t cull);
// The instances' opaque, mask and (in a velocity prepass) stamp ranges with `kind`; 1 on success.
int KelvoScenePbr_DrawInstances(KelvoScene *scene, KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass,
                                int32_t kind, int32_t prepass, int32_t velocity, KelvoTexture *ssao);
// The blend ranges in instance order: kind 8 for variant 0, 9 for variant 1.
int KelvoScenePbr_DrawTransparentInstances(KelvoScene *scene, KelvoRenderPass *pass, int32_t variant);
void KelvoScenePbr_Release(KelvoScene *scene);
// The stamp pipelines follow the prepass's targets, which the temporal mode decides: a change of
// mode makes them again on their next use.
void KelvoScenePbr_ForgetStamps(KelvoScene *scene);

// The pipeline maker the PBR kinds use; null restores the platform's. Process-wide, for a test
// that needs a platform on which some variant cannot be made.
typedef KelvoGraphicsPipeline *(*KelvoScenePbrPipelineMaker)(const KelvoGraphicsPipelineDesc *desc);
void KelvoScenePbr_SetPipelineMaker(KelvoScenePbrPipelineMaker maker);
