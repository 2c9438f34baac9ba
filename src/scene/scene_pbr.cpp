/*
 * Builds the PBR shaders and pipelines of a scene and walks its mesh instances, drawing their
 * opaque, alpha-tested or blended index ranges in the prepass, colour and transparent passes. A
 * kind number selects a row of kind_specs, which settles shaders, targets, depth and blending.
 * No-cull pipelines are made together on first use, culled ones when an instance asks for them.
 * Both draw entry points need storage_prepared; they bind what the whole pass shares and leave the
 * rest to draw_range, which rebinds pipeline, mesh and shadow source only when they change.
 */
#include "scene/scene_pbr.h"

#include <string.h>

#include "platform/log.h"
#include "scene/directional_shadow.h"
#include "scene/scene.h"
#include "scene/scene_clustered_lights.h"
#include "scene/scene_internal.h"
#include "scene/scene_mesh.h"
#include "scene/scene_post.h"

static const char *const channel = "kelvo.scene";

// Elements 0, 5 and 10 are the diagonal at four floats to a row; the other elements stay 0, so no
// component turns or moves, and each one is visible.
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

// Built on the first call and shared from then on, so the pointer stays valid for the life of the
// program.
const QorRemasterMeshTable *KelvoScenePbr_IdentityTable(void)
{
    static const QorRemasterMeshTable identity = make_identity();
    return &identity;
}

// Shared by all scenes; null means the platform call is used.
static KelvoScenePbrPipelineMaker pipeline_maker = nullptr;

// Affects only pipelines made afterwards; those already cached in a scene stay as they are.
void KelvoScenePbr_SetPipelineMaker(KelvoScenePbrPipelineMaker maker) { pipeline_maker = maker; }

// Release and ForgetStamps destroy the result with Kelvo_DestroyGraphicsPipeline whichever way it
// was made, so a maker has to return a pipeline which that call can destroy.
static KelvoGraphicsPipeline *make_pipeline(const KelvoGraphicsPipelineDesc *desc)
{
    return pipeline_maker ? pipeline_maker(desc) : Kelvo_CreateGraphicsPipeline(desc);
}

// ---- Shaders and pipelines --------------------------------------------------------------------

enum {
    // These values index both shader_specs and pbr->shaders, so the order here and in the table
    // below must agree.
    SHADER_MESH_VERT,
    SHADER_PREPASS_VERT,
    SHADER_PREPASS_MASK_VERT,
    SHADER_PREPASS_STAMP_VERT,
    SHADER_MESH_FRAG,
    SHADER_MESH_MASK_FRAG,
    SHADER_PREPASS_FRAG,
    SHADER_PREPASS_MASK_FRAG,
    SHADER_PREPASS_STAMP_FRAG,
};

struct ShaderSpec {
    const char *file;
    // 0 for a vertex shader, 1 for a fragment shader.
    int32_t stage;
    uint32_t samplers, uniforms, storage;
};

// The counts have to agree with the slots bound below. In the mesh fragment shaders, for example,
// samplers 0 to 3 are the atlases, 4 is ambient occlusion and 7 the environment cube, while
// storage 0 to 2 hold materials, variants and point lights.
static const ShaderSpec shader_specs[KELVO_SCENE_PBR_SHADERS] = {
    {"scene_pbr_mesh.vert", 0, 0, 1, 2},          {"scene_pbr_prepass.vert", 0, 0, 1, 1},
    {"scene_pbr_prepass_mask.vert", 0, 0, 1, 1},  {"scene_pbr_prepass_stamp.vert", 0, 0, 1, 1},
    {"scene_pbr_mesh.frag", 1, 8, 3, 5},          {"scene_pbr_mesh_mask.frag", 1, 8, 3, 5},
    {"scene_pbr_prepass.frag", 1, 0, 0, 0},       {"scene_pbr_prepass_mask.frag", 1, 1, 0, 2},
    {"scene_pbr_prepass_stamp.frag", 1, 1, 0, 2},
};

// Per kind: shaders, colour targets of the prepass (0 for the scene's colour), and the range it
// draws (0 opaque, 1 mask, 2 blend).
struct KindSpec {
    int vertex, fragment;
    int targets;  // prepass targets: 1 normal, 2 normal and velocity, 3 with the upscaler's depth
    int forward;  // 1 for the colour passes after a prepass
    int blend;    // straight alpha, no depth write
    int stamp;
};

// The row number is the kind. Rows 0 and 1 are opaque colour without and with a prepass, 2, 3 and
// 11 the opaque prepasses, 4 to 7 and 12 their alpha-tested partners, 8 and 9 blended colour, and
// 10 the velocity stamp. Other code uses these numbers as literals, so rows must not be reordered.
static const KindSpec kind_specs[KELVO_SCENE_PBR_KINDS] = {
    {SHADER_MESH_VERT, SHADER_MESH_FRAG, 0, 0, 0, 0},
    {SHADER_MESH_VERT, SHADER_MESH_FRAG, 0, 1, 0, 0},
    {SHADER_PREPASS_VERT, SHADER_PREPASS_FRAG, 1, 0, 0, 0},
    {SHADER_PREPASS_VERT, SHADER_PREPASS_FRAG, 2, 0, 0, 0},
    {SHADER_MESH_VERT, SHADER_MESH_MASK_FRAG, 0, 0, 0, 0},
    {SHADER_MESH_VERT, SHADER_MESH_MASK_FRAG, 0, 1, 0, 0},
    {SHADER_PREPASS_MASK_VERT, SHADER_PREPASS_MASK_FRAG, 1, 0, 0, 0},
    {SHADER_PREPASS_MASK_VERT, SHADER_PREPASS_MASK_FRAG, 2, 0, 0, 0},
    {SHADER_MESH_VERT, SHADER_MESH_FRAG, 0, 0, 1, 0},
    {SHADER_MESH_VERT, SHADER_MESH_FRAG, 0, 1, 1, 0},
    {SHADER_PREPASS_STAMP_VERT, SHADER_PREPASS_STAMP_FRAG, 2, 0, 0, 1},
    {SHADER_PREPASS_VERT, SHADER_PREPASS_FRAG, 3, 0, 0, 0},
    {SHADER_PREPASS_MASK_VERT, SHADER_PREPASS_MASK_FRAG, 3, 0, 0, 0},
};

// The mask kind drawn with each kind, or -1.
static int32_t mask_kind(int32_t kind)
{
    // Kinds 0 to 3 pair with the row four further on, and 11 with 12. The alpha-tested, blended
    // and stamp kinds have no partner, and for them DrawInstances leaves out the mask walk.
    switch (kind) {
        case 0:
            return 4;
        case 1:
            return 5;
        case 2:
            return 6;
        case 3:
            return 7;
        case 11:
            return 12;
        default:
            return -1;
    }
}

// Turns one row of kind_specs into a pipeline, or returns null when a shader is missing or
// creation fails. The result is fixed to the scene's colour format, sample count and, for the
// stamp, temporal mode at the time of the call.
static KelvoGraphicsPipeline *create_kind(KelvoScene *scene, int32_t kind, int32_t cull)
{
    KelvoScenePbrState *pbr = &scene->pbr;
    const KindSpec *spec = &kind_specs[kind];
    KelvoShader *vertex = pbr->shaders[spec->vertex], *fragment = pbr->shaders[spec->fragment];
    if (!vertex || !fragment) return nullptr;
    // One merged vertex takes 56 bytes. The last attribute starts at byte 52, and the stamp's
    // shader, which is given five attributes, goes without it.
    static const KelvoVertexBufferLayout layout = {0, 56, 0};
    static const KelvoVertexAttribute attributes[6] = {{0, 0, 2, 0},  {1, 0, 2, 12}, {2, 0, 3, 24},
                                                       {3, 0, 1, 40}, {4, 0, 0, 48}, {5, 0, 7, 52}};
    KelvoGraphicsPipelineDesc desc =
        KelvoSceneInternal_VertexPipeline(vertex, fragment, &layout, attributes, spec->stamp ? 5 : 6, 1);
    desc.cull_mode = cull;
    desc.depth_write = 1;
    KelvoColorTargetDesc targets[3] = {};
    if (spec->targets == 0) {
        desc.color_format = scene->color_format;
        desc.sample_count = scene->sample_count;
        KelvoSceneInternal_BlendOpaque(&desc.blend);
        // Only a single-sampled colour pass can test against the prepass depth, because the
        // prepass pipelines below have one sample. With more samples the pass keeps its own depth
        // test and writes.
        if (spec->forward && scene->sample_count == 1) {
            desc.depth_compare = 3;  // equal: the prepass laid the depth
            desc.depth_write = 0;
        }
        // Comes after the forward case to override it: kind 9 is both, and an equal test would
        // reject blended surfaces, whose depth no prepass kind writes.
        if (spec->blend) {
            desc.depth_write = 0;
            desc.depth_compare = 5;
            KelvoSceneInternal_BlendMode(0, &desc.blend);
        }
    } else {
        static const KelvoTextureFormat formats[3] = {KELVO_TEXTURE_FORMAT_RG16_SNORM, KELVO_TEXTURE_FORMAT_RG16F,
                                                      KELVO_TEXTURE_FORMAT_R32F};
        uint32_t count = (uint32_t)spec->targets;
        for (uint32_t t = 0; t < count; ++t) {
            targets[t].format = formats[t];
            KelvoSceneInternal_BlendOpaque(&targets[t].blend);
        }
        // The third target has a single channel, so only that one is written.
        if (spec->targets == 3) targets[2].blend.write_mask = 0x1;
        // The stamp changes velocity alone. The normal target is still listed, with writes masked
        // off, because a pipeline's targets have to match those of the pass it is used in.
        if (spec->stamp) {
            targets[0].blend.write_mask = 0;
            desc.depth_write = 0;
            // The upscaler's prepass has its depth target too; the stamp leaves it alone.
            if (scene->active_temporal_mode != 0) {
                targets[2].format = KELVO_TEXTURE_FORMAT_R32F;
                KelvoSceneInternal_BlendOpaque(&targets[2].blend);
                targets[2].blend.write_mask = 0;
                count = 3;
            }
        }
        desc.color_target_count = count;
        // Points at a local array, so a pipeline maker must not keep the description after it
        // returns.
        desc.color_targets = targets;
        desc.sample_count = 1;
    }
    return make_pipeline(&desc);
}

// Loads the shaders and makes the no-cull pipeline of each kind once. Later calls return the
// stored result, a failure included, until Release clears it.
int KelvoScenePbr_Ensure(KelvoScene *scene)
{
    if (!scene) return 0;
    KelvoScenePbrState *pbr = &scene->pbr;
    if (pbr->ensured) return pbr->ready;
    // Marked before the work so that a failed load is neither repeated nor logged again on each
    // call.
    pbr->ensured = 1;
    for (int s = 0; s < KELVO_SCENE_PBR_SHADERS; ++s) {
        const ShaderSpec *spec = &shader_specs[s];
        KelvoShaderDesc desc = {spec->file, spec->stage, spec->samplers, spec->uniforms, spec->storage};
        pbr->shaders[s] = Kelvo_CreateShader(&desc);
        if (!pbr->shaders[s]) Kelvo_LogError(channel, "PBR shader load failed: %s", spec->file);
    }
    // The white textures count as needed because bind_mesh and bind_color_resources put them in
    // slots that would otherwise be empty. The plain prepass and stamp shaders are not in this
    // test; without them create_kind returns null for the kinds that use them.
    int needed = pbr->shaders[SHADER_MESH_VERT] && pbr->shaders[SHADER_MESH_FRAG] &&
                 pbr->shaders[SHADER_MESH_MASK_FRAG] && pbr->shaders[SHADER_PREPASS_MASK_VERT] &&
                 pbr->shaders[SHADER_PREPASS_MASK_FRAG] && KelvoSceneInternal_WhiteCubeTexture() &&
                 KelvoSceneInternal_WhiteTexture();
    if (!needed) return 0;
    for (int32_t kind = 0; kind < KELVO_SCENE_PBR_KINDS; ++kind) {
        pbr->pipelines[kind][0] = create_kind(scene, kind, 0);
        pbr->tried[kind][0] = 1;
    }
    // The kinds without which the scene is not ready. Any other kind may fail by itself, and
    // drawing with it then returns 0.
    static const int32_t required[6] = {0, 4, 5, 6, 7, 12};
    pbr->ready = 1;
    for (int32_t kind : required) pbr->ready = pbr->ready && pbr->pipelines[kind][0];
    if (!pbr->ready) Kelvo_LogError(channel, "PBR pipeline creation failed");
    return pbr->ready;
}

// Returns the cached pipeline or makes it on first request. If a culled pipeline cannot be made,
// the no-cull one of the same kind takes its place, so the mesh still draws, back faces included.
// Null means bad arguments or no usable pipeline.
KelvoGraphicsPipeline *KelvoScenePbr_Pipeline(KelvoScene *scene, int32_t kind, int32_t cull)
{
    if (!scene || kind < 0 || kind >= KELVO_SCENE_PBR_KINDS || cull < 0 || cull >= KELVO_SCENE_PBR_CULLS)
        return nullptr;
    KelvoScenePbrState *pbr = &scene->pbr;
    if (!pbr->ensured) KelvoScenePbr_Ensure(scene);
    if (pbr->pipelines[kind][cull]) return pbr->pipelines[kind][cull];
    // Each kind and cull pair gets one attempt, which also limits the warning to one.
    if (!pbr->tried[kind][cull]) {
        pbr->tried[kind][cull] = 1;
        pbr->pipelines[kind][cull] = create_kind(scene, kind, cull);
        if (pbr->pipelines[kind][cull]) return pbr->pipelines[kind][cull];
        if (cull != 0)
            Kelvo_LogWarn(channel, "PBR pipeline creation failed (kind %d, cull %d); using no-cull variant", kind,
                          cull);
    }
    return cull != 0 ? pbr->pipelines[kind][0] : nullptr;
}

// Lets the stamp pipelines be rebuilt on next use. create_kind gives them two targets in temporal
// mode 0 and three in the others, so a switch between the two needs this call before the next
// velocity prepass.
void KelvoScenePbr_ForgetStamps(KelvoScene *scene)
{
    if (!scene) return;
    KelvoScenePbrState *pbr = &scene->pbr;
    for (int32_t cull = 0; cull < KELVO_SCENE_PBR_CULLS; ++cull) {
        Kelvo_DestroyGraphicsPipeline(pbr->pipelines[10][cull]);
        pbr->pipelines[10][cull] = nullptr;
        // Without this, KelvoScenePbr_Pipeline would take the missing pipeline for a failed
        // attempt and never make it again.
        pbr->tried[10][cull] = 0;
    }
}

void KelvoScenePbr_Release(KelvoScene *scene)
{
    if (!scene) return;
    KelvoScenePbrState *pbr = &scene->pbr;
    for (auto &row : pbr->pipelines)
        for (KelvoGraphicsPipeline *pipeline : row) Kelvo_DestroyGraphicsPipeline(pipeline);
    for (KelvoShader *shader : pbr->shaders) Kelvo_DestroyShader(shader);
    // Clears ensured and tried as well, so the next use loads everything again.
    memset(pbr, 0, sizeof *pbr);
}

// ---- Instance loops ---------------------------------------------------------------------------

KelvoSampler *KelvoScenePbr_MeshSampler(const KelvoScene *scene)
{
    // The caller's sampler is used only if it also has a variant for the current temporal mode;
    // otherwise the scene's own sampler for that mode serves.
    int32_t mode = scene->active_temporal_mode;
    return scene->caller_sampler && scene->caller_variants[mode] ? scene->caller_variants[mode]
                                                                 : scene->mesh_samplers[mode];
}

// The instance's uniform; history only for a velocity prepass of an instance that keeps it.
static void fill_uniform(const KelvoScene *scene, uint32_t index, int velocity_prepass, int screen_mask,
                         KelvoScenePbrInstanceUniform *u)
{
    const KelvoSceneMeshInstance *instance = &scene->instances[index];
    const KelvoSceneTableIndex *tables = &scene->instance_tables[index];
    const KelvoSceneMesh *mesh = instance->mesh;
    // Without history the previous table and matrices repeat the current ones, so both describe
    // the same position and the instance shows no motion of its own or of the camera.
    int history = velocity_prepass && !instance->no_history;
    memcpy(u->jittered_view_proj, scene->jittered_view_proj, sizeof u->jittered_view_proj);
    memcpy(u->view_proj, scene->view_proj, sizeof u->view_proj);
    memcpy(u->model, instance->model, sizeof u->model);
    uint32_t variant = (uint32_t)KelvoSceneMesh_ClampVariant(mesh, instance->variant);
    // Clamping first keeps the row inside the variant table. With 3 rows per variant, variant 2
    // starts at row 6.
    u->variant_row = variant * mesh->rows_per_variant;
    u->rows_per_variant = mesh->rows_per_variant;
    u->material_count = mesh->material_count;
    u->velocity = velocity_prepass && (scene->active_temporal_mode != 0 || scene->post.motion_blur.camera_motion);
    u->emissive_strength = instance->emissive_strength;
    // Flag value 2 turns received shadows off. Value 8 leaves them on but rules out the screen
    // mask: flags 8 gives receives_shadows 1 and screen_shadow_mask 0.
    u->receives_shadows = (instance->flags & 2) ? 0u : 1u;
    u->screen_shadow_mask = screen_mask && !(instance->flags & (2 | 8)) ? 1u : 0u;
    u->table = tables->table;
    u->prev_table = history ? tables->prev_table : tables->table;
    u->first_light = tables->first_light;
    u->light_count = tables->light_count;
    u->zero = 0;
    // Paired with the unjittered view_proj, which keeps the sub-pixel jitter out of the history.
    memcpy(u->prev_view_proj, history ? scene->prev_view_proj : scene->view_proj, sizeof u->prev_view_proj);
    memcpy(u->prev_model, history ? instance->prev_model : instance->model, sizeof u->prev_model);
}

// What is bound now, so that only changes are rebound.
struct Bound {
    KelvoGraphicsPipeline *pipeline;
    const KelvoSceneMesh *mesh;
    int32_t shadow_source;  // flags bit 3 of the last drawn instance; -1 before the first
};

// Skips a pipeline that is already bound, so pipeline_binds counts real changes only.
static void bind_pipeline(KelvoScenePbrState *pbr, KelvoRenderPass *pass, Bound *bound, KelvoGraphicsPipeline *p)
{
    if (p == bound->pipeline) return;
    Kelvo_BindGraphicsPipeline(pass, p);
    bound->pipeline = p;
    pbr->pipeline_binds++;
}

// Binds the mesh's geometry and, outside the prepass, its atlases and materials; in the prepass
// (alpha-tested or stamped ranges) the base colour atlas and the materials.
static void bind_mesh(KelvoScene *scene, KelvoRenderPass *pass, Bound *bound, const KelvoSceneMesh *mesh, int prepass,
                      int with_base)
{
    // Only the mesh is compared, not prepass or with_base. A walk that needs a different set of
    // bindings must set bound->mesh to null first, or the old set would stay.
    if (mesh == bound->mesh) return;
    bound->mesh = mesh;
    scene->pbr.mesh_binds++;
    Kelvo_BindVertexBuffer(pass, 0, mesh->vertex_buffer, 0);
    Kelvo_BindIndexBuffer(pass, mesh->index_buffer, 2, 0);
    KelvoTexture *white = KelvoSceneInternal_WhiteTexture();
    KelvoSampler *sampler = KelvoScenePbr_MeshSampler(scene);
    if (!prepass) {
        for (uint32_t a = 0; a < 4; ++a)
            Kelvo_BindTextureSampler(pass, 1, a, mesh->atlases[a] ? mesh->atlases[a] : white, sampler);
    } else if (with_base) {
        Kelvo_BindTextureSampler(pass, 1, 0, mesh->atlases[0] ? mesh->atlases[0] : white, sampler);
    }
    // The opaque prepass stops at the geometry, since its fragment shader declares no resources.
    if (!prepass || with_base) {
        Kelvo_BindStorageBuffer(pass, 1, 0, mesh->material_buffer);
        Kelvo_BindStorageBuffer(pass, 1, 1, mesh->variant_buffer);
    }
}

static int drawable(const KelvoSceneMesh *mesh)
{
    // A mesh that fails this test is passed over by the walks and does not make the pass fail.
    return mesh && mesh->vertex_buffer && mesh->index_buffer && mesh->index_count && mesh->material_buffer &&
           mesh->variant_buffer;
}

// The frame's lighting block, else the default one (the ambient cube from float 24 on).
static void bind_lighting(KelvoScene *scene, KelvoRenderPass *pass)
{
    const KelvoSceneUniformBlob *own = nullptr;
    // Runs to the end without stopping at a match, so the last block stored for the slot wins.
    for (uint32_t i = 0; i < scene->blob_count; ++i) {
        const KelvoSceneUniformBlob *b = &scene->blobs[i];
        if (b->stage == 1 && b->slot == KELVO_SCENE_PBR_LIGHTING_SLOT) own = b;
    }
    if (own) {
        Kelvo_BindUniformData(pass, 1, KELVO_SCENE_PBR_LIGHTING_SLOT, own->data, own->size);
        return;
    }
    static float fallback[KELVO_SCENE_PBR_LIGHTING_BYTES / 4];
    // Element 24 doubles as the sign that the block is filled, so the loops run once. Face 0 takes
    // floats 24 to 26 and face 5 takes 44 to 46; the fourth float of each face stays 0.
    if (fallback[24] == 0.0f)
        for (int face = 0; face < 6; ++face)
            for (int c = 0; c < 3; ++c) fallback[24 + face * 4 + c] = 0.03f;
    Kelvo_BindUniformData(pass, 1, KELVO_SCENE_PBR_LIGHTING_SLOT, fallback, sizeof fallback);
}

// The colour-pass resources: storage, the SSAO slot, the environment, the clusters, shadows and
// the lighting block.
static void bind_color_resources(KelvoScene *scene, KelvoRenderPass *pass, KelvoTexture *ssao)
{
    KelvoTexture *white = KelvoSceneInternal_WhiteTexture();
    KelvoSampler *own = scene->mesh_samplers[scene->active_temporal_mode];
    Kelvo_BindStorageBuffer(pass, 0, 1, scene->local_light_buffer.buffer);
    KelvoSampler *visibility = KelvoScenePost_SsaoSampler(scene);
    // Both the texture and its sampler are required. Otherwise white fills the slot, as the shader
    // declares it whether or not ambient occlusion ran.
    if (ssao && visibility)
        Kelvo_BindTextureSampler(pass, 1, 4, ssao, visibility);
    else
        Kelvo_BindTextureSampler(pass, 1, 4, white, own);
    if (scene->env_cube && scene->env_sampler)
        Kelvo_BindTextureSampler(pass, 1, 7, scene->env_cube, scene->env_sampler);
    else
        Kelvo_BindTextureSampler(pass, 1, 7, KelvoSceneInternal_WhiteCubeTexture(), own);
    Kelvo_BindStorageBuffer(pass, 1, 2, scene->point_light_buffer.buffer);
    KelvoSceneClusteredLights_Bind(scene, pass);
    KelvoSceneDirectionalShadow_Bind(scene, pass);
    bind_lighting(scene, pass);
}

struct Range {
    uint32_t first, count;
};

static Range range_of(const KelvoSceneMesh *mesh, int which)
{
    if (which == 0) return {0, mesh->opaque_count};
    if (which == 1) return {mesh->mask_first, mesh->mask_count};
    return {mesh->blend_first, mesh->blend_count};
}

// One walk over the instances drawing one range with one kind.
static int draw_range(KelvoScene *scene, KelvoRenderPass *pass, Bound *bound, int32_t kind, int which, int prepass,
                      int velocity, int screen_mask, int only_stamped)
{
    KelvoScenePbrState *pbr = &scene->pbr;
    // Alpha-tested and stamped prepass ranges read the base colour atlas and the materials; the
    // opaque range needs neither.
    int with_base = prepass && which != 0;
    for (uint32_t i = 0; i < scene->instance_count; ++i) {
        const KelvoSceneMeshInstance *instance = &scene->instances[i];
        const KelvoSceneMesh *mesh = instance->mesh;
        if (!drawable(mesh)) continue;
        if (only_stamped && !instance->stamp) continue;
        Range range = range_of(mesh, which);
        if (!range.count) continue;
        int32_t source = (instance->flags >> 3) & 1;
        // The bit with value 8 selects the shadow source. Since bound starts at -1, the first
        // instance drawn in a colour pass binds its source in either case.
        if (!prepass && source != bound->shadow_source) {
            KelvoSceneDirectionalShadow_BindForInstance(scene, pass, instance->flags);
            bound->shadow_source = source;
        }
        // Values above 2 become 0 here, because an out-of-range cull would yield null and end the
        // walk for all later instances.
        KelvoGraphicsPipeline *pipeline = KelvoScenePbr_Pipeline(scene, kind, instance->cull > 2 ? 0 : instance->cull);
        // Gives up the whole walk; draws already recorded stay in the pass.
        if (!pipeline) return 0;
        bind_pipeline(pbr, pass, bound, pipeline);
        bind_mesh(scene, pass, bound, mesh, prepass, with_base);
        KelvoScenePbrInstanceUniform uniform;
        fill_uniform(scene, i, prepass && velocity, screen_mask, &uniform);
        Kelvo_BindUniformData(pass, 0, 0, &uniform, sizeof uniform);
        Kelvo_DrawIndexed(pass, range.count, range.first, 0);
        pbr->draws++;
    }
    return 1;
}

// Called by DrawInstances only, so transparent draws add to the counts of the DrawInstances call
// before them.
static void reset_counts(KelvoScenePbrState *pbr) { pbr->pipeline_binds = pbr->mesh_binds = pbr->draws = 0; }

// Draws the opaque ranges, then the alpha-tested ones, then, in a velocity prepass, the stamped
// blend ranges. Kind 3 with velocity thus uses kinds 3, 7 and 10 in turn. Returns 1 when there are
// no instances and 0 when arguments, storage or a pipeline are missing, in which case some draws
// may already be recorded.
int KelvoScenePbr_DrawInstances(KelvoScene *scene, KelvoCommandBuffer *, KelvoRenderPass *pass, int32_t kind,
                                int32_t prepass, int32_t velocity, KelvoTexture *ssao)
{
    if (!scene || !pass || kind < 0 || kind >= KELVO_SCENE_PBR_KINDS) return 0;
    if (!scene->storage_prepared) return 0;
    reset_counts(&scene->pbr);
    if (!scene->instance_count) return 1;
    // Fetched before anything is bound, so a kind with no pipeline leaves the pass untouched.
    KelvoGraphicsPipeline *first = KelvoScenePbr_Pipeline(scene, kind, 0);
    if (!first) return 0;
    Bound bound = {nullptr, nullptr, -1};
    bind_pipeline(&scene->pbr, pass, &bound, first);
    Kelvo_BindStorageBuffer(pass, 0, 0, scene->mesh_table_buffer.buffer);
    if (!prepass) bind_color_resources(scene, pass, ssao);
    // The screen-space shadow mask is only read in the forward pass with ambient occlusion.
    int screen_mask = kind == 1 && ssao && KelvoSceneDirectionalShadow_ScreenMaskInUse(scene);
    if (!draw_range(scene, pass, &bound, kind, 0, prepass, velocity, screen_mask, 0)) return 0;
    int32_t mask = mask_kind(kind);
    if (mask >= 0) {
        bound.mesh = nullptr;  // the mask loop binds its own atlas set
        if (!draw_range(scene, pass, &bound, mask, 1, prepass, velocity, screen_mask, 0)) return 0;
    }
    if (prepass && velocity) {
        // The stamp uses the blend range but needs the same geometry and material bindings set
        // afresh for its own walk.
        bound.mesh = nullptr;
        if (!draw_range(scene, pass, &bound, 10, 2, prepass, velocity, 0, 1)) return 0;
    }
    return 1;
}

// Draws the blend ranges in the order of the instance array, which therefore decides how
// overlapping surfaces layer. A nonzero variant selects kind 9, zero kind 8.
int KelvoScenePbr_DrawTransparentInstances(KelvoScene *scene, KelvoRenderPass *pass, int32_t variant)
{
    if (!scene || !pass) return 0;
    if (!scene->storage_prepared) return 0;
    int32_t kind = variant ? 9 : 8;
    int any = 0;
    // Stops at the first drawable mesh with a blend range; if there is none, the call succeeds
    // without binding anything.
    for (uint32_t i = 0; i < scene->instance_count && !any; ++i)
        any = drawable(scene->instances[i].mesh) && scene->instances[i].mesh->blend_count;
    if (!any) return 1;
    KelvoGraphicsPipeline *first = KelvoScenePbr_Pipeline(scene, kind, 0);
    if (!first) return 0;
    Bound bound = {nullptr, nullptr, -1};
    bind_pipeline(&scene->pbr, pass, &bound, first);
    Kelvo_BindStorageBuffer(pass, 0, 0, scene->mesh_table_buffer.buffer);
    // Null puts white in the ambient occlusion slot, so blended surfaces are not darkened by
    // occlusion computed for the surfaces behind them.
    bind_color_resources(scene, pass, nullptr);
    return draw_range(scene, pass, &bound, kind, 2, 0, 0, 0, 0);
}
