// The remaster's OPT reader: a complete OPT file image becomes a flat list of meshes (vertices,
// normals, texture coordinates, descriptor, rotation frame, hardpoints, engine glows and LODs of
// textured face groups) plus one table of named textures. It only reads, checks every pointer
// against the file before following it, and skips what does not fit; only a bad header or an
// exhausted allocation stops a read. Single-threaded; nothing outlives a call.
//
// Choices where the format leaves room:
// - NodeGroups under a LOD are followed at most OPT_READER_MAX_LOD_DEPTH deep, and each group
//   once per LOD, so a cyclic node graph ends.
// - A texture's pixel or alpha plane shorter than width x height counts as absent: the texture
//   then has no pixels, or no alpha plane, so its users may always read width x height bytes.
// - Texture names keep their first 63 characters; names equal in those are one texture.
// - A NodeSwitch adds its first 16 children that resolve to textures; later children are not read.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "gamedata/opt_format.h"

#define OPT_READER_MESSAGE_SIZE 256
#define OPT_READER_NAME_SIZE 64
#define OPT_READER_MAX_SWITCH 16
#define OPT_READER_MAX_LOD_DEPTH 64
#define OPT_READER_PALETTE_ROWS 16
#define OPT_READER_SHADE_TABLE_SIZE 12288

struct OptReaderFace {
    int32_t vertex[4];  // the fourth is negative for a triangle
    int32_t edge[4];
    int32_t uv[4];
    int32_t normal[4];
    float face_normal[3];
    float texturing[6];
};
static_assert(sizeof(OptReaderFace) == 100, "face record is the file's 64 + 12 + 24 bytes");

struct OptReaderFaceGroup {
    int32_t texture_index;      // into the model's textures, -1 none
    int32_t texture_count;      // at least 1: the alternatives of the NodeSwitch in force
    int32_t *variant_textures;  // texture_count entries when above 1 (entry 0 = texture_index), else null
    int32_t edge_count;
    int32_t face_count;
    OptReaderFace *faces;
};

struct OptReaderLod {
    float distance;
    int32_t face_group_count;
    OptReaderFaceGroup *face_groups;
};

struct OptReaderMesh {
    OptMeshDescriptor descriptor;
    int32_t has_descriptor;
    OptRotationScale rotation;
    int32_t has_rotation;
    int32_t vertex_count;
    float (*vertices)[3];
    int32_t normal_count;
    float (*normals)[3];
    int32_t uv_count;
    float (*uvs)[2];
    int32_t hardpoint_count;
    OptHardpoint *hardpoints;
    int32_t engine_glow_count;
    OptEngineGlow *engine_glows;
    int32_t lod_count;
    OptReaderLod *lods;
};

struct OptReaderTexture {
    char name[OPT_READER_NAME_SIZE];
    int32_t width, height;
    int32_t mip_count;
    int32_t pixel_byte_count;  // all levels; 0 with no pixels
    uint8_t *pixels;           // palette indices, level 0 first; null, or at least width x height
    uint8_t *alpha;            // one byte per level-0 texel; null, or at least width x height
    int32_t alpha_byte_count;
    uint16_t palette[OPT_READER_PALETTE_ROWS * 256];  // RGB565 rows; all zero without one
    uint8_t *shade_table;  // version-1 files only: OPT_READER_SHADE_TABLE_SIZE bytes, else null
};

struct OptReaderModel {
    int32_t version;  // 0 for the short header
    int32_t mesh_count;
    OptReaderMesh *meshes;
    int32_t texture_count;
    OptReaderTexture *textures;
};

// The bytes are not kept. `message` (OPT_READER_MESSAGE_SIZE characters, may be null) is emptied
// first and holds the reason when the result is null.
OptReaderModel *opt_load_memory(const void *bytes, size_t size, char *message);
// A tool path: reads the whole file and calls the memory reader.
OptReaderModel *opt_load_file(const char *path, char *message);
void opt_free(OptReaderModel *model);

const char *opt_node_type_name(int32_t type);       // "Null" for -1, "?" unknown
const char *opt_mesh_type_name(int32_t type);       // "?" outside 0..31
const char *opt_hardpoint_type_name(int32_t type);  // "?" outside 0..15
bool opt_mesh_type_is_rotary(int32_t type);
bool opt_rotation_scale_is_identity(const OptRotationScale *rotation);
// Byte offset of a level in the pixel bytes and its size; a level outside 0..mip_count-1 gives
// offset 0 and the level-0 size.
size_t opt_texture_mip_offset(const OptReaderTexture *texture, int32_t level, int32_t *out_width, int32_t *out_height);
// The texture of a variant slot: -1 for a slot outside a switched group's list.
int32_t opt_face_group_texture(const OptReaderFaceGroup *group, int32_t slot);
// The fully lit palette row: 15 below version 5 (or without a model), else 8. The classic
// renderer reads row 8 as the authored colour in every version; the two agree from version 5 on,
// which is why the demo data writes its models at 5.
int32_t opt_palette_base_shade(const OptReaderModel *model);
// Version 5 and up: the index keeps its colour over rows 0 to 6.
bool opt_palette_classic_lit(const uint16_t *palette, int32_t index);
// Below version 5: the bright and dark rows agree within `tolerance` on a bright entry.
bool opt_palette_index_emissive(const OptReaderModel *model, const uint16_t *palette, int32_t index, int32_t tolerance);
void opt_palette_rgb(const uint16_t *palette, int32_t row, int32_t index, uint8_t *out_r, uint8_t *out_g,
                     uint8_t *out_b);
