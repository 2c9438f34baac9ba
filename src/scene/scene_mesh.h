// KelvoSceneMesh: the GPU form of one merged flight-model mesh (vertex and index buffers, the
// material and material-variant storage, four atlases) with the CPU copies the shadow code and
// the flight scene read. Meshes belong to no scene and may be shared by many instances.
#pragma once

#include <stdint.h>

#include "scene/scene.h"

struct KelvoFlightEngineGlow;
struct KelvoFlightModel;

constexpr uint32_t KELVO_SCENE_MESH_MAX_MATERIALS = 128;
constexpr uint32_t KELVO_SCENE_MESH_MAX_PRIMITIVES = 256;

struct KelvoSceneMeshComponent {
    float axis[3];  // rotation axis
    float pivot[3];
    uint8_t rotates;
    uint8_t mesh_type;
};

struct KelvoSceneMesh {
    KelvoBuffer *vertex_buffer, *index_buffer;
    uint32_t vertex_count, index_count, opaque_count, mask_first, mask_count, blend_first, blend_count;
    float *retained_vertices;  // per vertex position, normal and component index (7 floats)
    uint16_t *retained_indices;
    KelvoTexture *atlases[4];  // base colour, normal, metallic-roughness, emissive; null when none
    KelvoBuffer *material_buffer, *variant_buffer;
    uint32_t material_count, primitive_count;
    uint32_t variant_slots;  // the declared variant count, or 1 when it is 0
    uint32_t variant_count;  // as declared by the model
    uint32_t rows_per_variant;
    uint8_t single_sided;
    KelvoSceneMeshComponent components[KELVO_SCENE_MESH_COMPONENTS];
    uint8_t rotating_components;
    float bounds[6];  // minimum x, y, z, maximum x, y, z
    float radius;
    KelvoFlightEngineGlow *engine_glows;
    uint32_t engine_glow_count;
};

// One material as the PBR shaders read it from "<mesh>.materials".
struct KelvoSceneGpuMaterial {
    float transforms[4][4];  // base colour, normal, metallic-roughness, emissive: offset u, v, scale u, v
    float base_color[4];
    float emissive[4];  // factor, then strength
    float metallic, roughness;
    float alpha_cutoff;
    uint32_t zero_a;
    uint32_t flags;  // KELVO_SCENE_MATERIAL_*
    uint32_t zero_b[3];
};
static_assert(sizeof(KelvoSceneGpuMaterial) == 128, "GPU material layout");

enum {
    KELVO_SCENE_MATERIAL_NORMAL_MAP = 1u << 0,
    KELVO_SCENE_MATERIAL_METALLIC_ROUGHNESS_MAP = 1u << 1,
    KELVO_SCENE_MATERIAL_EMISSIVE_MAP = 1u << 2,
    KELVO_SCENE_MATERIAL_BLEND = 1u << 3,
    KELVO_SCENE_MATERIAL_LEGACY_EMISSIVE = 1u << 4,
    KELVO_SCENE_MATERIAL_MASK = 1u << 5,
};

// The CPU half of a mesh creation: the checked ranges and atlas set, the GPU materials and the
// variant table. Split from the GPU calls so that any description can be checked alone.
struct KelvoSceneMeshPlan {
    uint32_t atlas_present;  // 1 when all four atlases are given
    KelvoSceneGpuMaterial *materials;
    uint32_t material_count;       // at least 1: a mesh without materials gets one zeroed material
    uint32_t described_materials;  // min(description's count, 128)
    int32_t *variants;
    uint32_t variant_entries;
    uint32_t variant_slots, rows_per_variant, primitive_count;
    uint8_t single_sided;
};

// 1 when the description can become a mesh; else 0 with the reason logged and *status 1 for
// invalid input or 2 for an allocation failure. Free the plan with KelvoSceneMesh_FreePlan in
// both cases.
int KelvoSceneMesh_Plan(const KelvoFlightModel *model, const char *name, KelvoSceneMeshPlan *plan, int *status);
void KelvoSceneMesh_FreePlan(KelvoSceneMeshPlan *plan);

// The mesh, or null with *status 1 for invalid input and 2 for other failures (nothing partial
// is left). The name defaults to "<mesh>". The uploads are recorded into the command buffer.
KelvoSceneMesh *KelvoScene_MeshCreate(KelvoCommandBuffer *command_buffer, const KelvoFlightModel *model,
                                      const char *name, int *status);
void KelvoScene_MeshDestroy(KelvoSceneMesh *mesh);

// The variant an instance may use: 0 up to the mesh's variant slots minus 1.
int32_t KelvoSceneMesh_ClampVariant(const KelvoSceneMesh *mesh, int32_t variant);
