/*
 * Turns a flight model into a drawable mesh in two halves. Plan works on the CPU alone: it checks
 * the index ranges and atlases and builds the material and variant tables. MeshCreate runs Plan,
 * opens the atlases, makes the buffers and textures, puts the uploads on the caller's command
 * buffer and keeps a CPU copy of part of the geometry. A MeshBuild collects what has been made, so
 * a failure after the argument check leaves through abandon, which frees it. Status is 0 on
 * success, 1 when the ranges or atlases are rejected and 2 for other failures.
 */
#include "scene/scene_mesh.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assets/flight_model.h"
#include "assets/image_cache.h"
#include "assets/ktx2.h"
#include "platform/log.h"

static const char *const channel = "kelvo.scene";
// In the order of the model's atlas array and of the four transforms in the GPU material.
static const char *const atlas_names[4] = {"base_color", "normal", "metallic_rough", "emissive"};

int32_t KelvoSceneMesh_ClampVariant(const KelvoSceneMesh *mesh, int32_t variant)
{
    // A mesh without declared variants still has its one slot.
    int64_t last = mesh && mesh->variant_slots > 1 ? (int64_t)mesh->variant_slots - 1 : 0;
    // With 3 slots, -1 becomes 0 and 5 becomes 2; a null mesh gives 0.
    if (variant < 0) return 0;
    return variant > last ? (int32_t)last : variant;
}

// ---- The CPU half -----------------------------------------------------------------------------

static int ranges_valid(const KelvoGltfMesh *m)
{
    // The opaque, mask and blend runs must lie back to back and cover the index list exactly. For
    // 12 indices, 6 opaque, 3 masked from 6 and 3 blended from 9 pass.
    uint32_t n = m->indexCount;
    // Compares with n - maskStart because a sum of two large counts could wrap; once this holds,
    // the sum on the next line cannot.
    if (m->maskStart != m->opaqueCount || m->maskStart > n || m->maskCount > n - m->maskStart) return 0;
    if (m->blendStart != m->maskStart + m->maskCount || m->blendStart > n || m->blendCount != n - m->blendStart)
        return 0;
    // Each run has to hold whole triangles. The opaque run needs no test of its own, as its count
    // equals maskStart.
    return m->maskStart % 3 == 0 && m->maskCount % 3 == 0 && m->blendStart % 3 == 0 && m->blendCount % 3 == 0;
}

static int atlas_given(const KelvoGltfMeshAtlas *atlas) { return atlas->bytes && atlas->size; }

// The last two numbers of a transform are its scale; when neither is positive the material has no
// such map.
static int has_scale(const float transform[4]) { return transform[2] > 0.0f || transform[3] > 0.0f; }

static KelvoSceneGpuMaterial gpu_material(const KelvoGltfMeshMaterial *src)
{
    KelvoSceneGpuMaterial out = {};
    memcpy(out.transforms[0], src->baseColorTransform, sizeof out.transforms[0]);
    memcpy(out.transforms[1], src->normalTransform, sizeof out.transforms[1]);
    memcpy(out.transforms[2], src->metallicRoughnessTransform, sizeof out.transforms[2]);
    memcpy(out.transforms[3], src->emissiveTransform, sizeof out.transforms[3]);
    memcpy(out.base_color, src->baseColorFactor, sizeof out.base_color);
    memcpy(out.emissive, src->emissiveFactor, 3 * sizeof(float));
    // The strength travels in the fourth component beside the emissive colour.
    out.emissive[3] = src->emissiveStrength;
    out.metallic = src->metallic;
    out.roughness = src->roughness;
    out.alpha_cutoff = src->alphaCutoff;
    // The map flags follow the material's own transform, not the presence of an atlas. Base colour
    // has no flag.
    if (has_scale(src->normalTransform)) out.flags |= KELVO_SCENE_MATERIAL_NORMAL_MAP;
    if (has_scale(src->metallicRoughnessTransform)) out.flags |= KELVO_SCENE_MATERIAL_METALLIC_ROUGHNESS_MAP;
    if (has_scale(src->emissiveTransform)) out.flags |= KELVO_SCENE_MATERIAL_EMISSIVE_MAP;
    if (src->alphaMode == KELVO_ALPHA_BLEND) out.flags |= KELVO_SCENE_MATERIAL_BLEND;
    if (src->alphaMode == KELVO_ALPHA_MASK) out.flags |= KELVO_SCENE_MATERIAL_MASK;
    if (src->emissiveMode == 1) out.flags |= KELVO_SCENE_MATERIAL_LEGACY_EMISSIVE;
    return out;
}

static int plan_fail(int *status, int code)
{
    if (status) *status = code;
    return 0;
}

int KelvoSceneMesh_Plan(const KelvoFlightModel *model, const char *name, KelvoSceneMeshPlan *plan, int *status)
{
    if (!plan) return plan_fail(status, 2);
    // Cleared before the other checks, so FreePlan can run after a failure at any later step. A
    // failed plan may already own its material table, and the caller has to free it, as abandon
    // does.
    memset(plan, 0, sizeof *plan);
    if (!model) return plan_fail(status, 2);
    if (!name) name = "<mesh>";
    const KelvoGltfMesh *m = &model->mesh;
    if (!ranges_valid(m)) {
        Kelvo_LogError(channel, "%s: invalid opaque/mask/blend index ranges", name);
        return plan_fail(status, 1);
    }
    int any = 0;
    // The atlases are all or nothing: a model with none passes, but one that has some must have
    // all four.
    for (const KelvoGltfMeshAtlas &atlas : m->atlases) any = any || atlas_given(&atlas);
    if (any)
        for (int a = 0; a < 4; ++a)
            if (!atlas_given(&m->atlases[a])) {
                Kelvo_LogError(channel, "%s: missing %s atlas", name, atlas_names[a]);
                return plan_fail(status, 1);
            }
    plan->atlas_present = (uint32_t)any;

    // Materials, at most 128 of them; a mesh without any still gets one to read.
    uint32_t described = m->materials ? m->materialCount : 0;
    if (described > KELVO_SCENE_MESH_MAX_MATERIALS) described = KELVO_SCENE_MESH_MAX_MATERIALS;
    plan->described_materials = described;
    plan->material_count = described ? described : 1;
    plan->materials = (KelvoSceneGpuMaterial *)calloc(plan->material_count, sizeof(KelvoSceneGpuMaterial));
    plan->single_sided = 1;
    // Looks at all the materials, including those past the upload limit; one double-sided material
    // makes the whole mesh double-sided.
    for (uint32_t i = 0; m->materials && i < m->materialCount; ++i)
        if (m->materials[i].doubleSided) plan->single_sided = 0;
    if (!plan->materials) {
        Kelvo_LogError(channel, "%s: material storage build failed", name);
        return plan_fail(status, 2);
    }
    for (uint32_t i = 0; i < described; ++i) plan->materials[i] = gpu_material(&m->materials[i]);

    // The variant table: variant-major blocks of rows of four primitives, -1 where nothing is
    // named. An entry naming a material beyond the uploaded ones would read past the storage.
    uint32_t slots = m->variantSlots ? m->variantSlots : 1;
    uint32_t primitives = m->primitiveCount;
    uint32_t kept = primitives > KELVO_SCENE_MESH_MAX_PRIMITIVES ? KELVO_SCENE_MESH_MAX_PRIMITIVES : primitives;
    // Rows round up to four primitives: 6 primitives take 2 rows, and with 3 variant slots the
    // table has 3 x 2 x 4 = 24 entries.
    uint32_t rows = kept ? (kept + 3) / 4 : 1;
    uint64_t entries = (uint64_t)slots * rows * 4;
    plan->variant_slots = slots;
    plan->rows_per_variant = rows;
    // Keeps the model's full number, although the table has entries only for the first `kept`
    // primitives.
    plan->primitive_count = primitives;
    // Below this limit the table's size in bytes fits 32 bits, which MeshCreate relies on when it
    // sizes the buffer.
    if (entries >= (1ull << 30)) {
        Kelvo_LogError(channel, "%s: material storage build failed", name);
        return plan_fail(status, 2);
    }
    plan->variants = (int32_t *)malloc((size_t)entries * sizeof(int32_t));
    if (!plan->variants) {
        Kelvo_LogError(channel, "%s: material storage build failed", name);
        return plan_fail(status, 2);
    }
    plan->variant_entries = (uint32_t)entries;
    // Bytes of 0xFF make every 32-bit entry -1.
    memset(plan->variants, 0xFF, (size_t)entries * sizeof(int32_t));
    if (m->primitiveMaterials)
        for (uint32_t slot = 0; slot < slots; ++slot)
            for (uint32_t p = 0; p < kept; ++p) {
                // The source is grouped by primitive and the table by variant. With 3 slots and 2
                // rows, primitive 5 in slot 1 is read from 5 x 3 + 1 = 16 and written to 1 x 8 + 5
                // = 13.
                uint32_t material = m->primitiveMaterials[(size_t)p * slots + slot];
                if (material < described) plan->variants[(size_t)slot * rows * 4 + p] = (int32_t)material;
            }
    if (status) *status = 0;
    return 1;
}

void KelvoSceneMesh_FreePlan(KelvoSceneMeshPlan *plan)
{
    if (!plan) return;
    free(plan->materials);
    free(plan->variants);
    // Clearing the pointers and counts makes a second call on the same plan free nothing.
    memset(plan, 0, sizeof *plan);
}

// ---- The GPU half -----------------------------------------------------------------------------

void KelvoScene_MeshDestroy(KelvoSceneMesh *mesh)
{
    // Also receives half-built meshes from abandon; the mesh starts zeroed, so members not made
    // yet are null.
    if (!mesh) return;
    Kelvo_DestroyBuffer(mesh->vertex_buffer);
    Kelvo_DestroyBuffer(mesh->index_buffer);
    Kelvo_DestroyBuffer(mesh->material_buffer);
    Kelvo_DestroyBuffer(mesh->variant_buffer);
    for (KelvoTexture *atlas : mesh->atlases) Kelvo_DestroyTexture(atlas);
    free(mesh->retained_vertices);
    free(mesh->retained_indices);
    free(mesh->engine_glows);
    free(mesh);
}

static KelvoBuffer *named_buffer(const char *mesh_name, const char *suffix, uint32_t size, uint32_t usage)
{
    char label[160];
    // A longer name is cut to 159 characters rather than refused.
    snprintf(label, sizeof label, "%s.%s", mesh_name, suffix);
    KelvoBufferDesc desc = {size, usage, 0, label};
    KelvoBuffer *buffer = Kelvo_CreateBuffer(&desc);
    if (buffer) Kelvo_GpuDebugNameBuffer(buffer, label);
    return buffer;
}

// Owns the plan, the open readers and the mesh until creation succeeds; `name` is only borrowed.
// The mesh passes to the caller at the very end.
struct MeshBuild {
    const char *name;
    KelvoSceneMeshPlan plan;
    Ktx2Reader *readers[4];
    KelvoSceneMesh *mesh;
};

// Frees whatever the creation made so far; null for the caller to return.
static KelvoSceneMesh *abandon(MeshBuild *build, int *status, int code)
{
    for (Ktx2Reader *&reader : build->readers) {
        ktx2_close(reader);
        reader = nullptr;
    }
    KelvoScene_MeshDestroy(build->mesh);
    KelvoSceneMesh_FreePlan(&build->plan);
    if (status) *status = code;
    return nullptr;
}

static int open_atlases(MeshBuild *build, const KelvoGltfMesh *m, int *code)
{
    // Without atlases the loop does nothing and the readers stay null, which upload_atlases takes
    // as nothing to upload.
    for (int a = 0; a < 4 && build->plan.atlas_present; ++a) {
        char label[160];
        snprintf(label, sizeof label, "%s.%s", build->name, atlas_names[a]);
        int status = 0;
        build->readers[a] = ktx2_open_mem_status(m->atlases[a].bytes, (size_t)m->atlases[a].size, label, &status);
        // Running out of memory is told apart from data that cannot be read, so the caller sees 2
        // or 1.
        if (!build->readers[a]) {
            *code = status == KTX2_STATUS_NO_MEMORY ? 2 : 1;
            return 0;
        }
    }
    return 1;
}

static int make_geometry(MeshBuild *build, const KelvoGltfMesh *m)
{
    KelvoSceneMesh *mesh = build->mesh;
    // A mesh without geometry is valid: it gets no vertex or index buffer, and MeshCreate then
    // uploads only the material tables.
    if (!m->vertexCount || !m->indexCount) return 1;
    // Sizes in bytes must fit the 32-bit buffer sizes.
    if (!m->vertices || !m->indices || m->vertexCount > KELVO_GLTF_MAX_VERTICES || m->indexCount > 0x7FFFFFFFu) {
        Kelvo_LogError(channel, "%s: geometry buffer creation failed", build->name);
        return 0;
    }
    // A vertex takes 56 bytes and an index 2, the same sizes the uploads in MeshCreate use. The
    // index limit above gives 0xFFFFFFFE bytes at most, just within 32 bits.
    mesh->vertex_buffer = named_buffer(build->name, "vertices", m->vertexCount * 56u, KELVO_BUFFER_USAGE_VERTEX);
    mesh->index_buffer = named_buffer(build->name, "indices", m->indexCount * 2u, KELVO_BUFFER_USAGE_INDEX);
    if (!mesh->vertex_buffer || !mesh->index_buffer) {
        Kelvo_LogError(channel, "%s: geometry buffer creation failed", build->name);
        return 0;
    }
    mesh->vertex_count = m->vertexCount;
    mesh->index_count = m->indexCount;
    mesh->opaque_count = m->opaqueCount;
    mesh->mask_first = m->maskStart;
    mesh->mask_count = m->maskCount;
    mesh->blend_first = m->blendStart;
    mesh->blend_count = m->blendCount;
    // The CPU copy has seven floats per vertex: position, normal and component number. That is 28
    // of the 56 bytes; the other attributes live only in the GPU buffer.
    mesh->retained_vertices = (float *)malloc((size_t)m->vertexCount * 7 * sizeof(float));
    mesh->retained_indices = (uint16_t *)malloc((size_t)m->indexCount * sizeof(uint16_t));
    if (!mesh->retained_vertices || !mesh->retained_indices) {
        Kelvo_LogError(channel, "%s: retained geometry allocation failed", build->name);
        return 0;
    }
    for (uint32_t v = 0; v < m->vertexCount; ++v) {
        const KelvoGltfMeshVertex *src = &m->vertices[v];
        float *dst = mesh->retained_vertices + (size_t)v * 7;
        memcpy(dst, src->position, 3 * sizeof(float));
        memcpy(dst + 3, src->normal, 3 * sizeof(float));
        dst[6] = src->component;
    }
    memcpy(mesh->retained_indices, m->indices, (size_t)m->indexCount * sizeof(uint16_t));
    return 1;
}

static int upload_atlases(MeshBuild *build, KelvoCommandBuffer *cb)
{
    for (int a = 0; a < 4; ++a) {
        if (!build->readers[a]) continue;
        char label[160];
        snprintf(label, sizeof label, "%s.%s", build->name, atlas_names[a]);
        build->mesh->atlases[a] = Kelvo_ImageUploadKtx2(cb, build->readers[a], label);
        // The reader is closed whether or not the upload worked, and its slot is cleared so that
        // abandon does not close it a second time.
        ktx2_close(build->readers[a]);
        build->readers[a] = nullptr;
        if (!build->mesh->atlases[a]) {
            Kelvo_LogError(channel, "%s: %s atlas upload failed", build->name, atlas_names[a]);
            return 0;
        }
    }
    return 1;
}

static void fill_components(KelvoSceneMesh *mesh, const KelvoFlightModel *model)
{
    uint32_t count = model->components ? model->componentCount : 0;
    if (count > KELVO_SCENE_MESH_COMPONENTS) count = KELVO_SCENE_MESH_COMPONENTS;
    for (uint32_t i = 0; i < count; ++i) {
        const KelvoFlightComponent *src = &model->components[i];
        KelvoSceneMeshComponent *dst = &mesh->components[i];
        dst->mesh_type = (uint8_t)src->meshType;
        // Components without rotation still get their type; their axis and pivot stay zero from
        // the mesh's allocation.
        if (!src->hasRotation) continue;
        memcpy(dst->axis, src->rotationAxis, sizeof dst->axis);
        memcpy(dst->pivot, src->pivot, sizeof dst->pivot);
        dst->rotates = 1;
        mesh->rotating_components = 1;
    }
}

KelvoSceneMesh *KelvoScene_MeshCreate(KelvoCommandBuffer *command_buffer, const KelvoFlightModel *model,
                                      const char *name, int *status)
{
    // Covers the argument check below, which returns before a MeshBuild exists.
    if (status) *status = 2;
    if (!command_buffer || !model) return nullptr;
    MeshBuild build = {};
    build.name = name ? name : "<mesh>";
    int code = 2;
    if (!KelvoSceneMesh_Plan(model, build.name, &build.plan, &code)) return abandon(&build, status, code);
    const KelvoGltfMesh *m = &model->mesh;
    // Atlases are opened before any GPU object is made, so unreadable texture data is refused
    // early.
    if (!open_atlases(&build, m, &code)) return abandon(&build, status, code);
    build.mesh = (KelvoSceneMesh *)calloc(1, sizeof(KelvoSceneMesh));
    if (!build.mesh) return abandon(&build, status, 2);
    KelvoSceneMesh *mesh = build.mesh;
    if (!make_geometry(&build, m)) return abandon(&build, status, 2);
    if (model->engineGlows && model->engineGlowCount) {
        mesh->engine_glows =
            (KelvoFlightEngineGlow *)malloc((size_t)model->engineGlowCount * sizeof(KelvoFlightEngineGlow));
        if (!mesh->engine_glows) {
            Kelvo_LogError(channel, "%s: engine-glow allocation failed", build.name);
            return abandon(&build, status, 2);
        }
        memcpy(mesh->engine_glows, model->engineGlows, (size_t)model->engineGlowCount * sizeof(KelvoFlightEngineGlow));
        // Set only after the copy, so the count never promises glows that are not there.
        mesh->engine_glow_count = model->engineGlowCount;
    }
    if (!upload_atlases(&build, command_buffer)) return abandon(&build, status, 2);

    const KelvoSceneMeshPlan *plan = &build.plan;
    mesh->variant_count = m->variantCount;
    mesh->variant_slots = plan->variant_slots;
    mesh->primitive_count = plan->primitive_count;
    mesh->rows_per_variant = plan->rows_per_variant;
    // May be 0 while the material buffer still holds one record, the blank one from Plan.
    mesh->material_count = plan->described_materials;
    mesh->single_sided = plan->single_sided;
    uint32_t material_bytes = plan->material_count * (uint32_t)sizeof(KelvoSceneGpuMaterial);
    uint32_t variant_bytes = plan->variant_entries * (uint32_t)sizeof(int32_t);
    mesh->material_buffer =
        named_buffer(build.name, "materials", material_bytes, KELVO_BUFFER_USAGE_GRAPHICS_STORAGE_READ);
    mesh->variant_buffer =
        named_buffer(build.name, "material_variants", variant_bytes, KELVO_BUFFER_USAGE_GRAPHICS_STORAGE_READ);
    if (!mesh->material_buffer || !mesh->variant_buffer) {
        Kelvo_LogError(channel, "%s: material storage build failed", build.name);
        return abandon(&build, status, 2);
    }

    // Room for the largest case: vertices, indices, materials and variants. make_geometry makes
    // both geometry buffers or fails, so testing the vertex buffer is enough for the pair.
    KelvoBufferUpload uploads[4];
    uint32_t count = 0;
    if (mesh->vertex_buffer) {
        uploads[count++] = {mesh->vertex_buffer, 0, m->vertices, m->vertexCount * 56u};
        uploads[count++] = {mesh->index_buffer, 0, m->indices, m->indexCount * 2u};
    }
    uploads[count++] = {mesh->material_buffer, 0, plan->materials, material_bytes};
    uploads[count++] = {mesh->variant_buffer, 0, plan->variants, variant_bytes};
    if (!Kelvo_UploadBufferBatchCmd(command_buffer, uploads, count)) {
        Kelvo_LogError(channel, "%s: geometry/material batch upload failed", build.name);
        return abandon(&build, status, 2);
    }

    fill_components(mesh, model);
    memcpy(mesh->bounds, model->boundsMin, 3 * sizeof(float));
    memcpy(mesh->bounds + 3, model->boundsMax, 3 * sizeof(float));
    float reach[3];
    // The radius is measured from the model's origin, not the centre of the box, and reaches the
    // farthest possible corner. Bounds of (-2, -3, -1) to (1, 2, 6) give reaches of 2, 3 and 6, so
    // the radius is 7.
    for (int axis = 0; axis < 3; ++axis) reach[axis] = fmaxf(fabsf(mesh->bounds[axis]), fabsf(mesh->bounds[axis + 3]));
    mesh->radius = sqrtf(reach[0] * reach[0] + reach[1] * reach[1] + reach[2] * reach[2]);
    // Only now, because the upload entries point into the plan's tables. The mesh keeps the counts
    // it copied from them.
    KelvoSceneMesh_FreePlan(&build.plan);
    if (status) *status = 0;
    return mesh;
}
