// Writes OPT model files in the versioned form: the payload header, root table and every node
// type, laid out node by node (header, name, data, a texture's alpha node, children table, then
// the children). A node added as the child of several parents is written once.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "gamedata/opt_model.h"

namespace formats {

struct OptWriterNode {
    int32_t type;
    std::string name;
    int64_t data_count;
    std::vector<uint8_t> data;  // a texture: header, pixels and (when it has one) its palette
    std::vector<int> children;  // node indices, -1 an empty slot
    int has_data;
    int cached_target;                 // a "NodeReference": node whose address goes into the data count, -1 none
    int palette_inline;                // a texture: its palette follows the pixels (address fixed on writing)
    int32_t palette_address_override;  // a texture: nonzero writes this palette address instead
};

struct OptWriter {
    std::vector<OptWriterNode> nodes;
    std::vector<int> roots;  // -1 an empty slot
    int32_t base_address = 0x00100000;
    uint16_t header_word = 0;
    int32_t version = 2;
};

int OptAddNode(OptWriter &w, int32_t type, const std::string &name, int64_t data_count,
               const std::vector<uint8_t> &data, int has_data);
void OptAddChild(OptWriter &w, int parent, int child);
int OptAddGroup(OptWriter &w, int32_t type, const std::string &name);
int OptAddMeshVertices(OptWriter &w, const std::vector<float> &xyz);
int OptAddVertexNormals(OptWriter &w, const std::vector<float> &xyz);
int OptAddTextureCoordinates(OptWriter &w, const std::vector<float> &uv);
// Faces: four vertex indices each (the fourth -1 for a triangle); edges, uv and normal indices
// repeat the vertex indices; face normals point +z.
int OptAddFaceData(OptWriter &w, int32_t edge_count, const std::vector<int32_t> &quads);
// The same with a normal (x, y, z) of its own for each face.
int OptAddFaceDataWithNormals(OptWriter &w, int32_t edge_count, const std::vector<int32_t> &quads,
                              const std::vector<float> &normals);
int OptAddFaceGrouping(OptWriter &w, const std::vector<float> &thresholds);
int OptAddReference(OptWriter &w, const std::string &target_name);
int OptAddHardpoint(OptWriter &w, const OptHardpoint &hardpoint);
int OptAddRotationScale(OptWriter &w, const OptRotationScale &rotation);
int OptAddMeshDescriptor(OptWriter &w, const OptMeshDescriptor &descriptor);
int OptAddEngineGlow(OptWriter &w, const OptEngineGlow &glow);
// A texture of width x height with its full mip chain (or only the top level), pixels set by
// index = (x + y + level) & 255, its palette (8,192 bytes) behind the pixels, and with
// `with_alpha` a "TextureAlpha" child covering every level.
int OptAddTexture(OptWriter &w, const std::string &name, uint32_t texture_id, int32_t width, int32_t height,
                  int with_mips, int with_alpha, const std::vector<uint16_t> &palette);
// The same with the top level's pixels given (width x height indices, top row first); the
// smaller levels take every other pixel of the level above.
int OptAddTextureWithPixels(OptWriter &w, const std::string &name, uint32_t texture_id, int32_t width, int32_t height,
                            const std::vector<uint8_t> &pixels, const std::vector<uint16_t> &palette);
// A palette whose every table and colour is `colour` (5-6-5).
std::vector<uint16_t> OptFlatPalette(uint16_t colour);
// The file's bytes; the address of every written node in `out_addresses` when given.
std::vector<uint8_t> OptWrite(const OptWriter &w, std::vector<int32_t> *out_addresses = nullptr);

// A model of `meshes` meshes sharing `textures` textures (each mesh's faces select one through
// a "NodeReference"), with descriptors, hardpoints, engine glows and rotation data.
OptWriter OptSampleModel(int meshes, int textures, int texture_size, uint32_t first_texture_id);

}  // namespace formats
