// KelvoSceneMesh: the GPU form of one merged flight-model mesh (vertex and index buffers, the
// material and material-variant storage, four atlases) with the CPU copies the shadow code and
// the flight scene read. Meshes belong to no scene and may be shared by many instances.
#pragma once

#include <stdint.h>

#include "scene/scene.h"

struct KelvoFlightEngineGlow;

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

// The variant an instance may use: 0 up to the mesh's variant slots minus 1.
int32_t KelvoSceneMesh_ClampVariant(const KelvoSceneMesh *mesh, int32_t variant);
