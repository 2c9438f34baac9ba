// The merged mesh of a flight model: every component mesh of a flight-model glTF in one vertex
// array in flight-model space (x' = -x, y' = -z, z' = y), one 16-bit index array ordered opaque,
// mask, blend, the material table with variant slots, and byte copies of the four channel
// atlases (KTX2 files carried in the glTF). Lines go to SDL_Log with "[flight_gltf]".
#pragma once

#include <cgltf.h>
#include <stddef.h>
#include <stdint.h>

#define KELVO_GLTF_MAX_VERTICES 65535u
#define KELVO_GLTF_MAX_MATERIALS 128u
#define KELVO_GLTF_MAX_COMPONENTS 50u
#define KELVO_GLTF_NO_MATERIAL 0xFFFFFFFFu
#define KELVO_FLIGHT_MODEL_EXTENSION "KELVO_flight_model"

enum {
    KELVO_ATLAS_BASE_COLOR = 0,
    KELVO_ATLAS_NORMAL = 1,
    KELVO_ATLAS_METALLIC_ROUGHNESS = 2,
    KELVO_ATLAS_EMISSIVE = 3
};
enum { KELVO_ALPHA_OPAQUE = 0, KELVO_ALPHA_MASK = 1, KELVO_ALPHA_BLEND = 2 };

// Uploaded to the GPU unchanged.
struct KelvoGltfMeshVertex {
    float position[3];
    float normal[3];
    float tangent[3];
    float tangentSign;
    float uv[2];
    float component;
    uint32_t primitive;
};
static_assert(sizeof(KelvoGltfMeshVertex) == 56, "mesh vertex is 56 bytes");
static_assert(offsetof(KelvoGltfMeshVertex, tangentSign) == 36 && offsetof(KelvoGltfMeshVertex, uv) == 40 &&
                  offsetof(KelvoGltfMeshVertex, component) == 48 && offsetof(KelvoGltfMeshVertex, primitive) == 52,
              "mesh vertex layout");

struct KelvoGltfMeshAtlas {
    uint8_t *bytes;
    uint64_t size;
};
static_assert(sizeof(KelvoGltfMeshAtlas) == 16, "atlas copy is 16 bytes");

struct KelvoGltfMeshMaterial {
    float baseColorFactor[4];
    float emissiveFactor[3];
    float emissiveStrength;
    float metallic;
    float roughness;
    uint32_t doubleSided;
    uint32_t alphaMode;
    float alphaCutoff;
    uint32_t emissiveMode;  // 1: legacy sRGB with source alpha
    // {offset u, offset v, scale u, scale v}; all zero when absent.
    float baseColorTransform[4];
    float normalTransform[4];
    float metallicRoughnessTransform[4];
    float emissiveTransform[4];
};
static_assert(sizeof(KelvoGltfMeshMaterial) == 120, "mesh material is 120 bytes");

struct KelvoGltfMesh {
    KelvoGltfMeshVertex *vertices;
    uint32_t vertexCount;
    uint16_t *indices;
    uint32_t indexCount;
    uint32_t opaqueCount;
    uint32_t maskStart, maskCount;
    uint32_t blendStart, blendCount;
    KelvoGltfMeshAtlas atlases[4];
    uint32_t materialCount;
    KelvoGltfMeshMaterial *materials;
    uint32_t variantCount;
    uint32_t variantSlots;
    uint32_t primitiveCount;
    uint32_t *primitiveMaterials;  // [primitive * variantSlots + slot]
};
static_assert(sizeof(KelvoGltfMesh) == 152, "merged mesh head is 152 bytes");

bool Kelvo_GltfMeshBuildData(const cgltf_data *data, const char *name, KelvoGltfMesh *mesh);
void Kelvo_GltfMeshFree(KelvoGltfMesh *mesh);

// Node roles of the flight-model extension.
enum {
    KELVO_NODE_ROLE_NONE = 0,
    KELVO_NODE_ROLE_MODEL = 1,
    KELVO_NODE_ROLE_COMPONENT = 2,
    KELVO_NODE_ROLE_HARDPOINT = 3,
    KELVO_NODE_ROLE_ENGINE_GLOW = 4,
    KELVO_NODE_ROLE_INVALID = 5,
};
// The extension text of a node (its first entry of that name with data), or null.
const char *Kelvo_GltfNodeExtensionText(const cgltf_node *node);
int Kelvo_GltfNodeRole(const cgltf_node *node);
