// OPT files for the reader and converter tests, written in the real layout by the project's
// writer: a ship of several meshes with two LODs, textures with palettes and alpha, turned
// hardpoints, engine glows and rotation frames.
#pragma once

#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/opt_model.h"
#include "formats/opt_writer.h"

namespace opt_test {

struct ModelDeleter {
    void operator()(OptReaderModel *m) const { opt_free(m); }
};
using ModelPtr = std::unique_ptr<OptReaderModel, ModelDeleter>;

inline ModelPtr Load(const std::vector<uint8_t> &bytes, std::string *message = nullptr)
{
    char text[OPT_READER_MESSAGE_SIZE] = "untouched";
    ModelPtr model(opt_load_memory(bytes.data(), bytes.size(), text));
    if (message) *message = text;
    return model;
}

inline ModelPtr Load(const formats::OptWriter &w, std::string *message = nullptr)
{
    return Load(formats::OptWrite(w), message);
}

// A palette whose rows darken from row 15 down, so no entry stays lit across rows; every colour
// of row 15 is (index >> 3, index & 63, 31 - (index >> 3)).
inline std::vector<uint16_t> ShadedPalette()
{
    std::vector<uint16_t> p(16 * 256);
    for (int row = 0; row < 16; ++row)
        for (int i = 0; i < 256; ++i) {
            int r = (i >> 3) * row / 15, g = (i & 63) * row / 15, b = (31 - (i >> 3)) * row / 15;
            p[row * 256 + i] = (uint16_t)(r << 11 | g << 5 | b);
        }
    return p;
}

// A texture node of width x height with the given top-level pixels (and optional alpha plane of
// `alpha` bytes), one level, its palette behind the pixels.
inline int AddTexture(formats::OptWriter &w, const std::string &name, int32_t width, int32_t height,
                      const std::vector<uint8_t> &pixels, const std::vector<uint16_t> &palette,
                      const std::vector<uint8_t> *alpha = nullptr, int32_t data_size = -1)
{
    OptTextureHeader h = {0, 1, width * height, data_size >= 0 ? data_size : (int32_t)pixels.size(), width, height};
    std::vector<uint8_t> data(sizeof h + pixels.size() + palette.size() * 2);
    memcpy(data.data(), &h, sizeof h);
    if (!pixels.empty()) memcpy(data.data() + sizeof h, pixels.data(), pixels.size());
    memcpy(data.data() + sizeof h + pixels.size(), palette.data(), palette.size() * 2);
    int node = formats::OptAddNode(w, OPT_NODE_TEXTURE, name, 0, data, 1);
    w.nodes[node].palette_inline = 1;
    if (alpha)
        formats::OptAddChild(w, node,
                             formats::OptAddNode(w, OPT_NODE_TEXTURE_ALPHA, "", (int64_t)alpha->size(), *alpha, 1));
    return node;
}

inline std::vector<uint8_t> Ramp(size_t count, int start = 0)
{
    std::vector<uint8_t> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = (uint8_t)(start + i);
    return v;
}

// The ship: textures "hull" (with alpha) and "glass" as root nodes, then three meshes. Mesh m
// is a box of 8 vertices around (10 m, 0, 0) with 6 quads in LOD 0 (three faces on "glass", then
// three on "hull") and 2 quads in LOD 1 without a texture of their own; a descriptor of mesh type 1 + m, a rotation
// frame turned 90 degrees about z, hardpoints of type 1 + m at turned positions and one engine glow.
inline formats::OptWriter Ship()
{
    formats::OptWriter w;
    std::vector<uint8_t> alpha(16 * 16, 255);
    for (size_t i = 0; i < 40; ++i) alpha[i] = 0;
    w.roots.push_back(AddTexture(w, "hull", 16, 16, Ramp(256), ShadedPalette(), &alpha));
    w.roots.push_back(AddTexture(w, "glass", 8, 8, Ramp(64, 100), ShadedPalette()));
    for (int m = 0; m < 3; ++m) {
        int mesh = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
        const float cx = 10.0f * (float)m;
        std::vector<float> v;
        for (int i = 0; i < 8; ++i) {
            v.push_back(cx + ((i & 1) ? 4.0f : -4.0f));
            v.push_back((i & 2) ? 6.0f : -6.0f);
            v.push_back((i & 4) ? 2.0f : -2.0f);
        }
        formats::OptAddChild(w, mesh, formats::OptAddMeshVertices(w, v));
        std::vector<float> normals;
        for (int i = 0; i < 8; ++i) normals.insert(normals.end(), {0.0f, 0.0f, (i & 4) ? 1.0f : -1.0f});
        formats::OptAddChild(w, mesh, formats::OptAddVertexNormals(w, normals));
        formats::OptAddChild(w, mesh, formats::OptAddTextureCoordinates(w, {0, 0, 1, 0, 1, 1, 0, 1}));
        OptMeshDescriptor d = {};
        d.mesh_type = 1 + m;
        d.explosion_flags = 4;
        d.span[0] = 8, d.span[1] = 12, d.span[2] = 4;
        d.centre[0] = cx;
        d.bounds_min[0] = cx - 4, d.bounds_min[1] = -6, d.bounds_min[2] = -2;
        d.bounds_max[0] = cx + 4, d.bounds_max[1] = 6, d.bounds_max[2] = 2;
        d.target_id = m;
        d.target_point[0] = cx, d.target_point[1] = 1;
        formats::OptAddChild(w, mesh, formats::OptAddMeshDescriptor(w, d));
        OptRotationScale r = {{cx, 0, 0}, {0, 0, 32767}, {-32767, 0, 0}, {0, 32767, 0}};
        formats::OptAddChild(w, mesh, formats::OptAddRotationScale(w, r));
        for (int h = 0; h < 2; ++h) {
            OptHardpoint hp = {1 + m + h, cx + 3.0f * h, 5.0f - h, 1.5f};
            formats::OptAddChild(w, mesh, formats::OptAddHardpoint(w, hp));
        }
        OptEngineGlow glow = {};
        glow.core_colour[0] = 255, glow.core_colour[2] = 128, glow.core_colour[3] = 255;
        glow.outer_colour[1] = 64, glow.outer_colour[3] = 200;
        glow.extents[0] = 2, glow.extents[1] = 3, glow.extents[2] = 1;
        glow.position[0] = cx, glow.position[1] = 6, glow.position[2] = 0;
        glow.axes[0][2] = 1;   // Z along +z
        glow.axes[1][0] = -1;  // Y along -x
        glow.axes[2][1] = 1;   // X along +y
        formats::OptAddChild(w, mesh, formats::OptAddEngineGlow(w, glow));
        int lods = formats::OptAddFaceGrouping(w, {1000.0f, 200.0f});
        // Three faces of the box on each texture.
        const std::vector<int32_t> hull_faces = {0, 2, 3, 1, 4, 5, 7, 6, 0, 1, 5, 4};
        const std::vector<int32_t> glass_faces = {2, 6, 7, 3, 0, 4, 6, 2, 1, 3, 7, 5};
        int lod0 = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
        formats::OptAddChild(w, lod0, formats::OptAddReference(w, "glass"));
        formats::OptAddChild(w, lod0, formats::OptAddFaceData(w, 12, glass_faces));
        formats::OptAddChild(w, lod0, formats::OptAddReference(w, "hull"));
        formats::OptAddChild(w, lod0, formats::OptAddFaceData(w, 12, hull_faces));
        formats::OptAddChild(w, lods, lod0);
        int lod1 = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
        formats::OptAddChild(w, lod1, formats::OptAddFaceData(w, 4, {0, 2, 3, 1, 4, 5, 7, 6}));
        formats::OptAddChild(w, lods, lod1);
        formats::OptAddChild(w, mesh, lods);
        w.roots.push_back(mesh);
    }
    return w;
}

}  // namespace opt_test
