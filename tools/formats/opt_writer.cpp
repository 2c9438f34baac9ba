/*
 * Builds a model as a flat list of nodes linked by index, then turns it into file bytes. The
 * adding functions pack their input into a node's data and return its index; the caller links
 * nodes with OptAddChild and lists the top ones in the writer's roots. OptWrite then works in two
 * passes: place gives each node reachable from a root its offset, and a loop fills in bytes and
 * addresses. Both passes work out node sizes on their own, so a layout change has to be made in
 * both.
 */
#include "formats/opt_writer.h"

#include <string.h>

#include <utility>

namespace formats {

template <typename T>
static std::vector<uint8_t> bytes_of(const T *items, size_t count)
{
    std::vector<uint8_t> out(sizeof(T) * count);
    // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
    if (count) memcpy(out.data(), items, out.size());
    return out;
}

int OptAddNode(OptWriter &w, int32_t type, const std::string &name, int64_t data_count,
               const std::vector<uint8_t> &data, int has_data)
{
    OptWriterNode n = {};
    n.type = type;
    n.name = name;
    n.data_count = data_count;
    n.data = data;
    n.has_data = has_data;
    // Node 0 is a valid target, so the zero from the initialiser would not mean "none".
    n.cached_target = -1;
    w.nodes.push_back(n);
    return (int)w.nodes.size() - 1;
}

void OptAddChild(OptWriter &w, int parent, int child) { w.nodes[parent].children.push_back(child); }

int OptAddGroup(OptWriter &w, int32_t type, const std::string &name) { return OptAddNode(w, type, name, 0, {}, 0); }

int OptAddMeshVertices(OptWriter &w, const std::vector<float> &xyz)
{
    return OptAddNode(w, OPT_NODE_MESH_VERTICES, "", (int64_t)xyz.size() / 3, bytes_of(xyz.data(), xyz.size()), 1);
}

int OptAddVertexNormals(OptWriter &w, const std::vector<float> &xyz)
{
    return OptAddNode(w, OPT_NODE_VERTEX_NORMALS, "", (int64_t)xyz.size() / 3, bytes_of(xyz.data(), xyz.size()), 1);
}

int OptAddTextureCoordinates(OptWriter &w, const std::vector<float> &uv)
{
    return OptAddNode(w, OPT_NODE_TEXTURE_COORDINATES, "", (int64_t)uv.size() / 2, bytes_of(uv.data(), uv.size()), 1);
}

int OptAddFaceData(OptWriter &w, int32_t edge_count, const std::vector<int32_t> &quads)
{
    std::vector<float> normals(quads.size() / 4 * 3);
    for (size_t f = 2; f < normals.size(); f += 3) normals[f] = 1.0f;
    return OptAddFaceDataWithNormals(w, edge_count, quads, normals);
}

int OptAddFaceDataWithNormals(OptWriter &w, int32_t edge_count, const std::vector<int32_t> &quads,
                              const std::vector<float> &normals)
{
    size_t faces = quads.size() / 4;
    // One normal per face whatever the caller gave, so the record stays well formed.
    std::vector<float> face_normals(normals);
    face_normals.resize(faces * 3);
    std::vector<int32_t> records;
    for (size_t f = 0; f < faces; ++f)
        for (int part = 0; part < 4; ++part)
            for (int k = 0; k < 4; ++k) records.push_back(quads[f * 4 + k]);
    std::vector<float> directions(faces * 6);
    for (size_t f = 0; f < faces; ++f) {
        directions[f * 6] = 1.0f;
        directions[f * 6 + 4] = 1.0f;
    }
    // The blocks are not interleaved per face: first the edge count, then all index records, all
    // normals and all directions. One quad takes 4 + 64 + 12 + 24 = 104 bytes.
    std::vector<uint8_t> data = bytes_of(&edge_count, 1);
    for (auto part : {bytes_of(records.data(), records.size()), bytes_of(face_normals.data(), face_normals.size()),
                      bytes_of(directions.data(), directions.size())})
        data.insert(data.end(), part.begin(), part.end());
    return OptAddNode(w, OPT_NODE_FACE_DATA, "", (int64_t)faces, data, 1);
}

int OptAddFaceGrouping(OptWriter &w, const std::vector<float> &thresholds)
{
    return OptAddNode(w, OPT_NODE_FACE_GROUPING, "", (int64_t)thresholds.size(),
                      bytes_of(thresholds.data(), thresholds.size()), 1);
}

int OptAddReference(OptWriter &w, const std::string &target_name)
{
    std::vector<uint8_t> text(target_name.begin(), target_name.end());
    text.push_back(0);
    return OptAddNode(w, OPT_NODE_REFERENCE, "", 0, text, 1);
}

int OptAddHardpoint(OptWriter &w, const OptHardpoint &h)
{
    return OptAddNode(w, OPT_NODE_HARDPOINT, "", 0, bytes_of(&h, 1), 1);
}
int OptAddRotationScale(OptWriter &w, const OptRotationScale &r)
{
    return OptAddNode(w, OPT_NODE_ROTATION_SCALE, "", 0, bytes_of(&r, 1), 1);
}
int OptAddMeshDescriptor(OptWriter &w, const OptMeshDescriptor &d)
{
    return OptAddNode(w, OPT_NODE_MESH_DESCRIPTOR, "", 0, bytes_of(&d, 1), 1);
}
int OptAddEngineGlow(OptWriter &w, const OptEngineGlow &g)
{
    return OptAddNode(w, OPT_NODE_ENGINE_GLOW, "", 0, bytes_of(&g, 1), 1);
}

std::vector<uint16_t> OptFlatPalette(uint16_t colour) { return std::vector<uint16_t>(4096, colour); }

// The game's chains: the smaller side gives the level count (256 or more six, ... less than 16 one).
static int mip_levels(int32_t width, int32_t height)
{
    int32_t side = width < height ? width : height;
    // A 256 x 64 texture goes by the 64 and gets four levels, the last 32 x 8. With more than one
    // level the last one's smaller side is still at least 8, so halving never reaches zero.
    return side >= 256 ? 6 : side >= 128 ? 5 : side >= 64 ? 4 : side >= 32 ? 3 : side >= 16 ? 2 : 1;
}

// A texture node of all its levels' pixels with the palette right behind them.
static int texture_node(OptWriter &w, const std::string &name, uint32_t texture_id, int32_t width, int32_t height,
                        const std::vector<uint8_t> &pixels, const std::vector<uint16_t> &palette)
{
    // The first word, the palette's address, stays 0 until OptWrite knows where the node lies. The
    // two sizes differ when there are mip levels: 32 x 32 has 1,024 pixels at the top and 1,344 in
    // all.
    OptTextureHeader h = {0, 0, width * height, (int32_t)pixels.size(), width, height};
    std::vector<uint8_t> data = bytes_of(&h, 1);
    data.insert(data.end(), pixels.begin(), pixels.end());
    auto pal = bytes_of(palette.data(), palette.size());
    data.insert(data.end(), pal.begin(), pal.end());
    int node = OptAddNode(w, OPT_NODE_TEXTURE, name, texture_id, data, 1);
    w.nodes[node].palette_inline = 1;
    return node;
}

int OptAddTexture(OptWriter &w, const std::string &name, uint32_t texture_id, int32_t width, int32_t height,
                  int with_mips, int with_alpha, const std::vector<uint16_t> &palette)
{
    std::vector<uint8_t> pixels;
    const int levels = with_mips ? mip_levels(width, height) : 1;
    for (int level = 0, lw = width, lh = height; level < levels; ++level, lw >>= 1, lh >>= 1)
        for (int32_t y = 0; y < lh; ++y)
            for (int32_t x = 0; x < lw; ++x) pixels.push_back((uint8_t)(x + y + level));
    int node = texture_node(w, name, texture_id, width, height, pixels, palette);
    if (with_alpha) {
        std::vector<uint8_t> alpha(pixels.size());
        for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = (uint8_t)(i * 7);
        // The texture has no children yet, so this one gets slot 0, where place_one and OptWrite
        // look for the alpha node.
        OptAddChild(w, node, OptAddNode(w, OPT_NODE_TEXTURE_ALPHA, "", (int64_t)alpha.size(), alpha, 1));
    }
    return node;
}

int OptAddTextureWithPixels(OptWriter &w, const std::string &name, uint32_t texture_id, int32_t width, int32_t height,
                            const std::vector<uint8_t> &top, const std::vector<uint16_t> &palette)
{
    std::vector<uint8_t> pixels(top.begin(), top.end());
    pixels.resize((size_t)width * height);
    std::vector<uint8_t> level = pixels;
    const int levels = mip_levels(width, height);
    for (int l = 1, lw = width, lh = height; l < levels; ++l) {
        const int nw = lw > 1 ? lw / 2 : 1, nh = lh > 1 ? lh / 2 : 1;
        std::vector<uint8_t> next((size_t)nw * nh);
        // Pixels are palette indices, so they are picked and not averaged, which would give
        // unrelated colours: pixel (3, 1) comes from (6, 2) above.
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) next[(size_t)y * nw + x] = level[(size_t)(2 * y) * lw + 2 * x];
        pixels.insert(pixels.end(), next.begin(), next.end());
        // `level` holds just the last level made and `lw` is its row length; both must move on
        // together, since the next round reads through them.
        level.swap(next), lw = nw, lh = nh;
    }
    return texture_node(w, name, texture_id, width, height, pixels, palette);
}

// Overwrites four bytes that must already exist; memcpy allows offsets that are not multiples of
// four, such as the root count's 6.
static void put32(std::vector<uint8_t> &out, size_t at, int32_t v) { memcpy(out.data() + at, &v, 4); }

// Result of the first pass. `size` is the next free payload offset during placing and the whole
// payload's size afterwards.
struct Layout {
    const OptWriter *w;
    std::vector<int32_t> offset;  // payload offset of each node, -1 unplaced
    size_t size;
};

// Reserves header, name with terminator, data, alpha node and children table, with no padding
// between them. An 8 x 8 texture "Tex0" with one level, an 8,192-byte palette and alpha takes 24 +
// 5 + 8,280 + 88 + 4 = 8,401 bytes.
static void place_one(Layout &l, int index)
{
    const OptWriterNode &n = l.w->nodes[index];
    l.offset[index] = (int32_t)l.size;
    l.size += 24 + (n.name.empty() ? 0 : n.name.size() + 1) + n.data.size();
    // A texture's alpha node sits right behind the texture data.
    if (n.type == OPT_NODE_TEXTURE && !n.children.empty() && n.children[0] >= 0) {
        // A texture's first child is taken as its alpha node without a look at its type. Only its
        // header and data get space, and place does not descend into it, so it must have no name
        // and no children.
        int alpha = n.children[0];
        if (l.offset[alpha] < 0) {
            l.offset[alpha] = (int32_t)l.size;
            l.size += 24 + l.w->nodes[alpha].data.size();
        }
    }
    l.size += 4 * n.children.size();
}

// Depth first, each node before its children; with an explicit stack, as test models can be far
// deeper than the program's stack.
static void place(Layout &l, int root)
{
    if (root < 0 || l.offset[root] >= 0) return;
    place_one(l, root);
    std::vector<std::pair<int, size_t>> stack = {{root, 0}};
    while (!stack.empty()) {
        auto &[index, next] = stack.back();
        const std::vector<int> &children = l.w->nodes[index].children;
        if (next == children.size()) {
            stack.pop_back();
            continue;
        }
        // `next` refers into the stack, so it has to be advanced before the push_back below, which
        // may move the elements.
        int child = children[next++];
        // Skipping placed nodes writes a shared child once and also ends the walk when the links
        // form a loop.
        if (child < 0 || l.offset[child] >= 0) continue;
        place_one(l, child);
        stack.push_back({child, 0});
    }
}

std::vector<uint8_t> OptWrite(const OptWriter &w, std::vector<int32_t> *out_addresses)
{
    // The header is 14 bytes and each root adds a 4-byte address, so with two roots the first node
    // lies at 22.
    Layout l = {&w, std::vector<int32_t>(w.nodes.size(), -1), 14 + 4 * w.roots.size()};
    for (int r : w.roots) place(l, r);
    std::vector<uint8_t> payload(l.size);
    int32_t base = w.base_address;
    // Addresses count from the payload's start, not the file's, and an empty slot becomes 0. With
    // the default base, offset 22 gives 0x00100016.
    auto address = [&](int index) { return index < 0 ? 0 : base + l.offset[index]; };
    put32(payload, 0, base);
    memcpy(payload.data() + 4, &w.header_word, 2);
    put32(payload, 6, (int32_t)w.roots.size());
    put32(payload, 10, base + 14);
    for (size_t i = 0; i < w.roots.size(); ++i) put32(payload, 14 + 4 * i, address(w.roots[i]));
    for (size_t i = 0; i < w.nodes.size(); ++i) {
        const OptWriterNode &n = w.nodes[i];
        if (l.offset[i] < 0) continue;
        size_t at = (size_t)l.offset[i];
        size_t name_at = at + 24, data_at = name_at + (n.name.empty() ? 0 : n.name.size() + 1);
        // These sums must match place_one; if they differ, nodes overwrite one another.
        size_t table_at = data_at + n.data.size();
        if (n.type == OPT_NODE_TEXTURE && !n.children.empty() && n.children[0] >= 0)
            table_at += 24 + w.nodes[n.children[0]].data.size();
        put32(payload, at, n.name.empty() ? 0 : base + (int32_t)name_at);
        put32(payload, at + 4, n.type);
        put32(payload, at + 8, (int32_t)n.children.size());
        put32(payload, at + 12, n.children.empty() ? 0 : base + (int32_t)table_at);
        int64_t count = n.data_count;
        if (n.type == OPT_NODE_REFERENCE && n.cached_target >= 0) count = address(n.cached_target);
        put32(payload, at + 16, (int32_t)count);
        put32(payload, at + 20, n.has_data ? base + (int32_t)data_at : 0);
        if (!n.name.empty()) memcpy(payload.data() + name_at, n.name.c_str(), n.name.size() + 1);
        if (!n.data.empty()) memcpy(payload.data() + data_at, n.data.data(), n.data.size());
        if (n.type == OPT_NODE_TEXTURE && n.data.size() >= 24) {
            OptTextureHeader h;
            memcpy(&h, n.data.data(), sizeof h);
            int32_t palette = n.palette_address_override;
            if (!palette && n.palette_inline)
                palette = base + (int32_t)(data_at + 24 + OptFormat_TexturePixelBytes(&h));
            // Goes over the first word of the data just copied, so it has to follow that copy;
            // with no override and no inline palette it becomes 0.
            put32(payload, data_at, palette);
        }
        for (size_t c = 0; c < n.children.size(); ++c) put32(payload, table_at + 4 * c, address(n.children[c]));
    }
    if (out_addresses) {
        out_addresses->clear();
        // One entry per node keeps the indices of `nodes` valid here; a node that no root leads to
        // has offset -1 and so gives base - 1.
        for (size_t i = 0; i < w.nodes.size(); ++i) out_addresses->push_back(address((int)i));
    }
    std::vector<uint8_t> file(8);
    put32(file, 0, -w.version);
    put32(file, 4, (int32_t)payload.size());
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

OptWriter OptSampleModel(int meshes, int textures, int texture_size, uint32_t first_texture_id)
{
    OptWriter w;
    int texture_root = -1;
    if (textures > 0) {
        texture_root = OptAddGroup(w, OPT_NODE_GROUP, "");
        // The texture root is the first root; a group holds the textures when there are several.
        for (int t = 0; t < textures; ++t) {
            std::vector<uint16_t> palette(4096);
            // 5-6-5 colours: `t` shifts red so that neighbouring textures differ, and blue stays
            // 8. For i = 1 and t = 0, red is 37 & 31 = 5 and green 1, giving 10,280.
            for (int i = 0; i < 4096; ++i) palette[i] = (uint16_t)(((i * 37 + t) & 31) << 11 | (i & 63) << 5 | 8);
            int tex = OptAddTexture(w, "Tex" + std::to_string(t), first_texture_id + (uint32_t)t, texture_size,
                                    texture_size, 1, t % 2, palette);
            OptAddChild(w, texture_root, tex);
        }
        w.nodes[texture_root].type = OPT_NODE_GROUP;
        w.roots.push_back(texture_root);
    }
    for (int m = 0; m < meshes; ++m) {
        int mesh = OptAddGroup(w, OPT_NODE_GROUP, "");
        // Four corners of a unit square, then two points that repeat the first and third corner
        // and that no face uses.
        std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0};
        OptAddChild(w, mesh, OptAddMeshVertices(w, vertices));
        OptAddChild(w, mesh, OptAddVertexNormals(w, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
        OptAddChild(w, mesh, OptAddTextureCoordinates(w, {0, 0, 1, 0, 1, 1, 0, 1}));
        OptMeshDescriptor d = {};
        d.mesh_type = m % 32;
        d.explosion_flags = 2;
        d.span[0] = d.span[1] = 1;
        d.centre[0] = d.centre[1] = 0.5f;
        d.bounds_max[0] = d.bounds_max[1] = 1;
        d.target_id = m;
        OptAddChild(w, mesh, OptAddMeshDescriptor(w, d));
        OptHardpoint hp = {1 + m % 15, (float)m, 0, 0};
        OptAddChild(w, mesh, OptAddHardpoint(w, hp));
        OptEngineGlow glow = {};
        glow.core_colour[0] = 255;
        glow.outer_colour[2] = 200;
        glow.extents[0] = glow.extents[1] = glow.extents[2] = 1;
        glow.axes[0][0] = glow.axes[1][1] = glow.axes[2][2] = 1;
        OptAddChild(w, mesh, OptAddEngineGlow(w, glow));
        OptRotationScale rotation = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
        OptAddChild(w, mesh, OptAddRotationScale(w, rotation));
        int lods = OptAddFaceGrouping(w, {1000.0f, 100.0f});
        for (int lod = 0; lod < 2; ++lod) {
            int group = OptAddGroup(w, OPT_NODE_GROUP, "");
            // The check also keeps the modulo from dividing by zero. With two textures, mesh 1
            // names tex1 in its first group and tex0 in its second.
            if (textures > 0) OptAddChild(w, group, OptAddReference(w, "tex" + std::to_string((m + lod) % textures)));
            OptAddChild(w, group, OptAddFaceData(w, 4, {0, 1, 2, 3}));
            OptAddChild(w, lods, group);
        }
        OptAddChild(w, mesh, lods);
        w.roots.push_back(mesh);
    }
    return w;
}

}  // namespace formats
