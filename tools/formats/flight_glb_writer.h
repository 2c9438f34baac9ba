// Writes binary glTF flight models for tests and tools: nodes with KELVO_flight_model extension
// text, meshes with optional normals, tangents, texture coordinates and indices, materials with
// alpha modes and variants, and images carried in the binary chunk (the channel atlases as KTX2
// files of the program's own writer). The document is built as cgltf records and written with
// the program's glTF writer.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace formats {

struct GlbNode {
    std::string extension;  // the KELVO_flight_model JSON text; empty for none
    float translation[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    bool has_translation = false, has_rotation = false, has_scale = false;
    int mesh = -1;
    std::vector<int> children;
};

struct GlbPrimitive {
    std::vector<float> positions;   // x, y, z per vertex
    std::vector<float> normals;     // empty: none
    std::vector<float> tangents;    // x, y, z, w per vertex; empty: none
    std::vector<float> uvs;         // empty: none
    std::vector<uint32_t> indices;  // empty: not indexed
    int material = -1;
    std::vector<std::pair<int, int>> variants;  // (variant, material; -1 none)
};

struct GlbMesh {
    std::vector<GlbPrimitive> primitives;
};

struct GlbMaterial {
    int alpha_mode = 0;  // 0 opaque, 1 mask, 2 blend
    float cutoff = 0.5f;
    float base_color[4] = {1, 1, 1, 1};
    float metallic = 0, roughness = 1;
    float emissive_strength = 0;  // 0: no emissive-strength extension
    std::string extras;           // JSON text; empty for none
};

struct GlbDocument {
    std::vector<GlbNode> nodes;
    std::vector<int> scene_nodes;  // the default scene's nodes
    std::vector<GlbMesh> meshes;
    std::vector<GlbMaterial> materials;
    int variants = 0;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> images;  // name, bytes
};

// The four channel atlases ("atlas_base_color", "atlas_normal", "atlas_metallic_roughness",
// "atlas_emissive") as 4x4 RGBA8 KTX2 files.
void GlbAddFlightAtlases(GlbDocument &doc);
// The .glb bytes; empty when the writer fails.
std::vector<uint8_t> GlbWrite(const GlbDocument &doc);

}  // namespace formats
