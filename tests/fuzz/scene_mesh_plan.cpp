// Fuzz target: the checks of a GPU mesh description on arbitrary descriptions (index ranges,
// atlas sets, material counts, variant slots and primitive tables). An accepted description gives
// tables the shaders can read without leaving them: at most 128 materials, at most 64 rows per
// variant, and every variant entry -1 or a material that was uploaded.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <SDL3/SDL_log.h>

#include <vector>

#include "assets/flight_model.h"
#include "scene/scene_mesh.h"
#include "support/fuzz_bytes.h"

// Fills a mesh description field by field from the input, has KelvoSceneMesh_Plan accept or refuse
// it, and checks the tables of an accepted plan against the description. The arrays are local and
// the description only points to them, so they must outlive the call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int quiet = (SDL_SetLogPriorities(SDL_LOG_PRIORITY_CRITICAL), 1);
    (void)quiet;
    FuzzBytes in = {data, size};
    KelvoFlightModel model = {};
    KelvoGltfMesh *m = &model.mesh;
    // The starts and counts are drawn independently, each from 0 to 65535, so ranges can overlap,
    // leave gaps or pass the end.
    m->indexCount = (uint32_t)(in.byte() | in.byte() << 8);
    m->opaqueCount = (uint32_t)(in.byte() | in.byte() << 8);
    m->maskStart = (uint32_t)(in.byte() | in.byte() << 8);
    m->maskCount = (uint32_t)(in.byte() | in.byte() << 8);
    m->blendStart = (uint32_t)(in.byte() | in.byte() << 8);
    m->blendCount = (uint32_t)(in.byte() | in.byte() << 8);
    uint8_t atlas_bits = in.byte();
    static uint8_t atlas_bytes[4] = {1, 2, 3, 4};
    // Pointer and size come from separate bits, so they can disagree: 0x21 gives atlas 0 bytes but
    // no size, and atlas 1 a size but no bytes.
    for (int a = 0; a < 4; ++a) {
        m->atlases[a].bytes = (atlas_bits >> a) & 1 ? atlas_bytes : nullptr;
        m->atlases[a].size = (atlas_bits >> (a + 4)) & 1 ? 4 : 0;
    }
    // Up to 199, so counts above the 128 limit are tried too.
    m->materialCount = in.byte() % 200;
    std::vector<KelvoGltfMeshMaterial> materials(m->materialCount);
    for (KelvoGltfMeshMaterial &mat : materials) {
        mat.alphaMode = in.byte() % 4;
        mat.emissiveMode = in.byte() % 3;
        mat.doubleSided = in.byte() & 1;
        mat.normalTransform[2] = (float)in.word();
    }
    m->materials = in.byte() & 1 ? materials.data() : nullptr;
    m->variantCount = in.byte() % 6;
    m->variantSlots = in.byte() % 7;
    m->primitiveCount = (uint32_t)(in.byte() | (in.byte() & 1) << 8);
    // Zero slots still need one entry per primitive: 10 primitives take 10 entries, or 30 with
    // three slots.
    uint32_t slots = m->variantSlots ? m->variantSlots : 1;
    std::vector<uint32_t> primitive_materials((size_t)m->primitiveCount * slots);
    for (uint32_t &entry : primitive_materials) {
        uint8_t b = in.byte();
        entry = b == 255 ? KELVO_GLTF_NO_MATERIAL : b;
    }
    m->primitiveMaterials = in.byte() & 1 ? primitive_materials.data() : nullptr;

    KelvoSceneMeshPlan plan;
    // -1 matches no accepted outcome, so a call that leaves the status unwritten aborts whether it
    // succeeds or fails.
    int status = -1;
    int ok = KelvoSceneMesh_Plan(&model, "fuzz", &plan, &status);
    if (ok != (status == 0) || (!ok && status != 1 && status != 2)) abort();
    if (ok) {
        if (m->blendStart + m->blendCount != m->indexCount || m->maskStart != m->opaqueCount) abort();
        if (plan.material_count < 1 || plan.material_count > 128) abort();
        if (plan.described_materials > plan.material_count) abort();
        if (plan.rows_per_variant < 1 || plan.rows_per_variant > 64) abort();
        // Four entries a row: two slots of three rows make 24.
        if (plan.variant_entries != plan.variant_slots * plan.rows_per_variant * 4) abort();
        for (uint32_t i = 0; i < plan.variant_entries; ++i)
            if (plan.variants[i] < -1 || plan.variants[i] >= (int32_t)plan.described_materials) abort();
        // Only the low six flag bits may be set: 63 passes, 64 aborts.
        for (uint32_t i = 0; i < plan.material_count; ++i)
            if (plan.materials[i].zero_a || plan.materials[i].zero_b[0] || plan.materials[i].flags >> 6) abort();
    }
    // Runs after a refusal too, so the plan must be freeable either way.
    KelvoSceneMesh_FreePlan(&plan);
    return 0;
}
