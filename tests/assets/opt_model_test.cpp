/*
 * Writes OPT files with OptWriter or byte by byte, reads them back and checks the model the reader
 * returns, then tests its helpers on values made by hand. AddLodMesh supplies the mesh around the
 * nodes a test is about, and Load gives a null ModelPtr when the reader refuses the bytes. A
 * header that does not fit fails the whole load with a message, while a node that does not fit is
 * left out and the rest is still read. Node order matters, because the texture in force carries
 * over from mesh to mesh.
 */
#include "assets/opt_model.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "assets/opt_models.h"
#include "formats/opt_writer.h"

namespace {

using formats::OptAddChild;
using formats::OptAddFaceData;
using formats::OptAddFaceGrouping;
using formats::OptAddGroup;
using formats::OptAddMeshVertices;
using formats::OptAddNode;
using formats::OptAddReference;
using formats::OptWriter;
using opt_test::AddTexture;
using opt_test::Load;
using opt_test::ModelPtr;
using opt_test::Ramp;
using opt_test::ShadedPalette;

// Overwrites four bytes in place in the host's byte order; the vector has to reach at + 4 already,
// as it is not grown.
void Put32(std::vector<uint8_t> &bytes, size_t at, int32_t v) { memcpy(bytes.data() + at, &v, 4); }

// A mesh root holding one FaceGrouping whose single LOD group holds `lod_children`.
int AddLodMesh(OptWriter &w, const std::vector<int> &lod_children)
{
    int mesh = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, mesh, OptAddMeshVertices(w, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
    int lods = OptAddFaceGrouping(w, {100.0f});
    int lod = OptAddGroup(w, OPT_NODE_GROUP, "");
    for (int child : lod_children) OptAddChild(w, lod, child);
    OptAddChild(w, lods, lod);
    OptAddChild(w, mesh, lods);
    // The mesh becomes a root only here, so textures pushed to w.roots before the call come ahead
    // of it in the file.
    w.roots.push_back(mesh);
    return mesh;
}

TEST(OptReader, HeadersOfBothFormsAndTheirFailures)
{
    // The short form: payload size, global offset, 2 skipped bytes, root count 0, root array 0.
    std::vector<uint8_t> short_form(18, 0);
    // The size leaves out its own field: 18 - 4 = 14.
    Put32(short_form, 0, 14);
    Put32(short_form, 4, 0x1000);
    // The versioned form of 18 bytes: its root array pointer lies past the end and reads as none.
    std::vector<uint8_t> versioned(18, 0);
    // A negative first word marks the versioned form and holds the version negated, here 3. The
    // size after it leaves out both words: 18 - 8 = 10.
    Put32(versioned, 0, -3);
    Put32(versioned, 4, 10);
    OptWriter w;
    w.version = 5;
    AddLodMesh(w, {OptAddFaceData(w, 4, {0, 1, 2, 3})});
    std::vector<uint8_t> short_by_one = formats::OptWrite(w);
    // The header now states one byte less than the file holds. The sizes have to match exactly, so
    // a byte too many fails just as a missing one does.
    Put32(short_by_one, 4, (int32_t)short_by_one.size() - 8 - 1);
    const std::string mismatch = "size mismatch: file=" + std::to_string(short_by_one.size()) +
                                 " header_expects=" + std::to_string(short_by_one.size() - 1);
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        bool loads;
        int32_t version;
        std::string message;
    } cases[] = {
        {"17 bytes", std::vector<uint8_t>(17, 0), false, 0, "file too small (17 bytes)"},
        {"18-byte short form", short_form, true, 0, ""},
        {"18-byte versioned form", versioned, true, 3, ""},
        {"version 5 one byte short", short_by_one, false, 0, mismatch},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        ModelPtr model = Load(c.bytes, &message);
        EXPECT_EQ(message, c.message);
        ASSERT_EQ(model != nullptr, c.loads);
        if (!model) continue;
        EXPECT_EQ(model->version, c.version);
        EXPECT_EQ(model->mesh_count, 0);
        EXPECT_EQ(model->texture_count, 0);
    }
}

TEST(OptReader, ReadsEveryPartOfAShipOfSeveralMeshes)
{
    std::string message;
    ModelPtr model = Load(opt_test::Ship(), &message);
    ASSERT_TRUE(model) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(model->version, 2);
    ASSERT_EQ(model->texture_count, 2);
    EXPECT_STREQ(model->textures[0].name, "hull");
    EXPECT_STREQ(model->textures[1].name, "glass");
    EXPECT_EQ(model->textures[0].width, 16);
    EXPECT_EQ(model->textures[1].height, 8);
    ASSERT_TRUE(model->textures[0].alpha);
    EXPECT_EQ(model->textures[0].alpha[39], 0);
    EXPECT_EQ(model->textures[0].alpha[40], 255);
    EXPECT_FALSE(model->textures[1].alpha);
    EXPECT_EQ(model->textures[1].pixels[5], 105);
    EXPECT_EQ(model->textures[0].palette[15 * 256 + 255], ShadedPalette()[15 * 256 + 255]);
    EXPECT_FALSE(model->textures[0].shade_table);
    ASSERT_EQ(model->mesh_count, 3);
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        const OptReaderMesh &mesh = model->meshes[m];
        const float cx = 10.0f * (float)m;
        ASSERT_EQ(mesh.vertex_count, 8);
        EXPECT_EQ(mesh.vertices[7][0], cx + 4);
        EXPECT_EQ(mesh.vertices[7][1], 6);
        EXPECT_EQ(mesh.normal_count, 8);
        EXPECT_EQ(mesh.uv_count, 4);
        EXPECT_EQ(mesh.uvs[2][1], 1);
        EXPECT_TRUE(mesh.has_descriptor);
        EXPECT_EQ(mesh.descriptor.mesh_type, 1 + m);
        EXPECT_EQ(mesh.descriptor.target_point[1], 1);
        EXPECT_TRUE(mesh.has_rotation);
        EXPECT_EQ(mesh.rotation.direction_axis[0], -32767);
        ASSERT_EQ(mesh.hardpoint_count, 2);
        EXPECT_EQ(mesh.hardpoints[1].type, 2 + m);
        EXPECT_EQ(mesh.hardpoints[1].x, cx + 3);
        ASSERT_EQ(mesh.engine_glow_count, 1);
        EXPECT_EQ(mesh.engine_glows[0].core_colour[2], 128);
        EXPECT_EQ(mesh.engine_glows[0].axes[1][0], -1);
        ASSERT_EQ(mesh.lod_count, 2);
        EXPECT_EQ(mesh.lods[0].distance, 1000.0f);
        EXPECT_EQ(mesh.lods[1].distance, 200.0f);
        ASSERT_EQ(mesh.lods[0].face_group_count, 2);
        // Groups follow the nodes of the LOD and not the texture list: glass, texture 1, comes
        // before hull, texture 0.
        EXPECT_EQ(mesh.lods[0].face_groups[0].texture_index, 1);
        const OptReaderFaceGroup &hull = mesh.lods[0].face_groups[1];
        EXPECT_EQ(hull.texture_index, 0);
        EXPECT_EQ(hull.texture_count, 1);
        EXPECT_FALSE(hull.variant_textures);
        EXPECT_EQ(hull.edge_count, 12);
        ASSERT_EQ(hull.face_count, 3);
        EXPECT_EQ(hull.faces[2].vertex[3], 4);
        EXPECT_EQ(hull.faces[2].uv[1], 1);
        EXPECT_EQ(hull.faces[2].normal[2], 5);
        EXPECT_EQ(hull.faces[2].face_normal[2], 1.0f);
        EXPECT_EQ(hull.faces[2].texturing[4], 1.0f);
        // LOD 1 starts from the state LOD 0 started from: the last root texture ("glass") in
        // mesh 0; later meshes carry on with "hull", which LOD 0 of the mesh before ended on.
        ASSERT_EQ(mesh.lods[1].face_group_count, 1);
        EXPECT_EQ(mesh.lods[1].face_groups[0].texture_index, m == 0 ? 1 : 0);
        EXPECT_EQ(mesh.lods[1].face_groups[0].face_count, 2);
    }
}

TEST(OptReader, TexturesAreOnePerNameAndTheirStateFollowsTheLods)
{
    OptWriter w;
    std::vector<uint16_t> first_palette = ShadedPalette(), last_palette(4096, 0x1234);
    // Mesh 0: FaceData before any texture, then a Texture in the same LOD.
    AddLodMesh(w, {OptAddFaceData(w, 4, {0, 1, 2, 3}), AddTexture(w, "decal", 2, 2, Ramp(4), first_palette)});
    // A root texture, then a Texture of the same name with other pixels and palette.
    w.roots.push_back(AddTexture(w, "paint", 4, 4, Ramp(16, 10), first_palette));
    // Same name as the root texture, but with pixels from 90 instead of 10 and a palette of 0x1234
    // throughout, so the checks can tell which of the two each part was kept from.
    AddLodMesh(w, {AddTexture(w, "paint", 4, 4, Ramp(16, 90), last_palette), OptAddFaceData(w, 4, {0, 1, 2, 3})});
    // A reference to a name no Texture defines, and a switch of 20 textures.
    std::vector<int> switch_children;
    // Four more than the 16 the reader keeps from a switch: alt0 to alt15 enter the texture list,
    // alt16 to alt19 do not.
    for (int i = 0; i < 20; ++i)
        switch_children.push_back(AddTexture(w, "alt" + std::to_string(i), 2, 2, Ramp(4), ShadedPalette()));
    int sw = OptAddGroup(w, OPT_NODE_SWITCH, "");
    for (int c : switch_children) OptAddChild(w, sw, c);
    AddLodMesh(w, {OptAddReference(w, "nowhere"), OptAddFaceData(w, 4, {0, 1, 2, 3}), sw,
                   OptAddFaceData(w, 4, {0, 1, 2, -1})});
    ModelPtr model = Load(w);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->texture_count, 3 + 16);
    EXPECT_STREQ(model->textures[0].name, "decal");
    const OptReaderTexture &paint = model->textures[1];
    EXPECT_EQ(paint.pixels[0], 10);                 // the first pixels stay
    EXPECT_EQ(paint.palette[3 * 256 + 7], 0x1234);  // the last palette wins
    // An unknown name still gets an entry, without pixels and with a palette of zeros, so the
    // faces that use it have an index to point to.
    const OptReaderTexture &nowhere = model->textures[2];
    EXPECT_STREQ(nowhere.name, "nowhere");
    EXPECT_FALSE(nowhere.pixels);
    for (uint16_t entry : nowhere.palette) ASSERT_EQ(entry, 0);
    EXPECT_STREQ(model->textures[18].name, "alt15");
    // The early FaceData takes the Texture that follows it in its LOD.
    ASSERT_EQ(model->meshes[0].lods[0].face_group_count, 1);
    EXPECT_EQ(model->meshes[0].lods[0].face_groups[0].texture_index, 0);
    EXPECT_EQ(model->meshes[1].lods[0].face_groups[0].texture_index, 1);
    const OptReaderLod &lod = model->meshes[2].lods[0];
    ASSERT_EQ(lod.face_group_count, 2);
    EXPECT_EQ(lod.face_groups[0].texture_index, 2);
    const OptReaderFaceGroup &switched = lod.face_groups[1];
    ASSERT_EQ(switched.texture_count, 16);
    ASSERT_TRUE(switched.variant_textures);
    EXPECT_EQ(switched.texture_index, 3);
    EXPECT_EQ(switched.variant_textures[0], 3);
    EXPECT_EQ(switched.variant_textures[15], 18);
    EXPECT_EQ(switched.faces[0].vertex[3], -1);
    // Slot n of the switch is texture 3 + n. A slot outside 0 to 15 gives -1 and does not wrap
    // round or fall back to the first.
    struct Slot {
        int32_t slot, texture;
    } slots[] = {{0, 3}, {1, 4}, {15, 18}, {16, -1}, {-1, -1}};
    for (const Slot &s : slots) EXPECT_EQ(opt_face_group_texture(&switched, s.slot), s.texture) << s.slot;
    EXPECT_EQ(opt_face_group_texture(&lod.face_groups[0], 3), 2);  // one texture: every slot
}

TEST(OptReader, MipLevelsFollowTheDataSizeAndShortPlanesCountAsAbsent)
{
    OptWriter w;
    // A full chain from 64 x 64 down to 1 x 1 is 4096 + 1024 + 256 + 64 + 16 + 4 + 1 = 5461 bytes
    // in seven levels.
    std::vector<uint8_t> chain = Ramp(5461);
    w.roots.push_back(AddTexture(w, "chain", 64, 64, chain, ShadedPalette(), nullptr, 5461));
    // Level 0 needs 4096 bytes and gets 100, so the pixels are dropped while the texture stays,
    // counted as one level.
    w.roots.push_back(AddTexture(w, "short", 64, 64, Ramp(100), ShadedPalette(), nullptr, 100));
    std::vector<uint8_t> alpha(10, 128);
    w.roots.push_back(AddTexture(w, "thin alpha", 8, 8, Ramp(64), ShadedPalette(), &alpha));
    ModelPtr model = Load(w);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->texture_count, 3);
    const OptReaderTexture &t = model->textures[0];
    EXPECT_EQ(t.mip_count, 7);
    EXPECT_EQ(t.pixel_byte_count, 5461);
    // A level starts where the ones before it end, so the last begins at 5461 - 1 = 5460. Levels 7
    // and -1 do not exist and give level 0 with its full width.
    struct Level {
        int32_t level;
        size_t offset;
        int32_t width;
    } levels[] = {{0, 0, 64}, {1, 4096, 32}, {6, 5460, 1}, {7, 0, 64}, {-1, 0, 64}};
    for (const Level &l : levels) {
        int32_t width = 0, height = 0;
        EXPECT_EQ(opt_texture_mip_offset(&t, l.level, &width, &height), l.offset) << l.level;
        EXPECT_EQ(width, l.width) << l.level;
        EXPECT_EQ(height, l.width) << l.level;
    }
    EXPECT_FALSE(model->textures[1].pixels);
    EXPECT_EQ(model->textures[1].mip_count, 1);
    EXPECT_TRUE(model->textures[2].pixels);
    EXPECT_FALSE(model->textures[2].alpha);
}

// Vertices are found up to two groups below the mesh root. One group deeper they are passed over
// without an error, and the mesh stays with a vertex count of 0.
TEST(OptReader, MeshWalkReadsTwoNestedGroupsAndSkipsWhatDoesNotFit)
{
    struct Case {
        const char *what;
        int depth;  // groups between the mesh root and the vertices
        int32_t vertices;
    } cases[] = {{"directly", 0, 4}, {"first group", 1, 4}, {"second group", 2, 4}, {"third group", 3, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OptWriter w;
        int mesh = OptAddGroup(w, OPT_NODE_GROUP, "");
        int parent = mesh;
        for (int i = 0; i < c.depth; ++i) {
            int group = OptAddGroup(w, OPT_NODE_GROUP, "");
            OptAddChild(w, parent, group);
            parent = group;
        }
        OptAddChild(w, parent, OptAddMeshVertices(w, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
        w.roots.push_back(mesh);
        ModelPtr model = Load(w);
        ASSERT_TRUE(model);
        ASSERT_EQ(model->mesh_count, 1);
        EXPECT_EQ(model->meshes[0].vertex_count, c.vertices);
    }
    // A FaceData whose count claims more faces than the file holds is skipped; a cycle of groups
    // below a LOD ends.
    OptWriter w;
    std::vector<uint8_t> one_face(4 + 100, 0);
    // The node claims 1000 faces over the data of one. Reading by that count would run far past
    // the end of the file, so the node is expected to be left out whole.
    int oversized = OptAddNode(w, OPT_NODE_FACE_DATA, "", 1000, one_face, 1);
    int cycle = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, cycle, OptAddFaceData(w, 4, {0, 1, 2, 3}));
    // The group is its own child. The walk has to end and read the faces once: one group with one
    // face is expected.
    OptAddChild(w, cycle, cycle);
    // The oversized node comes first, so skipping it must not end the walk over its siblings.
    AddLodMesh(w, {oversized, cycle});
    ModelPtr model = Load(w);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->meshes[0].lod_count, 1);
    ASSERT_EQ(model->meshes[0].lods[0].face_group_count, 1);
    EXPECT_EQ(model->meshes[0].lods[0].face_groups[0].face_count, 1);
}

TEST(OptReader, VersionOneFilesKeepTheirShadeTable)
{
    OptWriter w;
    w.version = 1;
    std::vector<uint16_t> palette(6144, 0x0421);  // 24 rows
    w.roots.push_back(AddTexture(w, "old", 4, 4, Ramp(16), palette));
    ModelPtr model = Load(w);
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->textures[0].shade_table);
    uint16_t last;
    memcpy(&last, model->textures[0].shade_table + OPT_READER_SHADE_TABLE_SIZE - 2, 2);
    EXPECT_EQ(last, 0x0421);
    EXPECT_EQ(opt_palette_base_shade(model.get()), 15);
}

TEST(OptReader, NamesAndClassifications)
{
    // The values sit at the ends of the tables and in their gaps: node types 2 and 27 lie between
    // named ones and still have no name.
    struct Name {
        const char *(*fn)(int32_t);
        int32_t value;
        const char *name;
    } names[] = {
        {opt_node_type_name, -1, "Null"},
        {opt_node_type_name, 0, "NodeGroup"},
        {opt_node_type_name, 2, "?"},
        {opt_node_type_name, 24, "NodeSwitch"},
        {opt_node_type_name, 27, "?"},
        {opt_node_type_name, 28, "EngineGlow"},
        {opt_node_type_name, 29, "?"},
        {opt_mesh_type_name, 7, "Bridge"},
        {opt_mesh_type_name, 31, "Reactor"},
        {opt_mesh_type_name, 32, "?"},
        {opt_mesh_type_name, -1, "?"},
        {opt_hardpoint_type_name, 7, "JoltMissile"},
        {opt_hardpoint_type_name, 15, "FireRocket"},
        {opt_hardpoint_type_name, 16, "?"},
    };
    for (const Name &n : names) EXPECT_STREQ(n.fn(n.value), n.name) << n.value;
    for (int32_t type = -1; type < 33; ++type)
        EXPECT_EQ(opt_mesh_type_is_rotary(type), type == 4 || (type >= 20 && type <= 25)) << type;

    // The first triple is a point and does not count: 5, 5, 5 passes. An axis component may be off
    // by 64 but not by 65. The first and last axes may be reversed together, but one alone is
    // refused.
    struct Frame {
        OptRotationScale r;
        bool identity;
    } frames[] = {
        {{{5, 5, 5}, {0, 0, 32767}, {0, 32767, 0}, {32767, 0, 0}}, true},
        {{{0, 0, 0}, {40, -60, 32710}, {0, 32767, 63}, {32767, 0, -64}}, true},
        {{{0, 0, 0}, {0, 0, -32767}, {0, 32767, 0}, {-32767, 0, 0}}, true},
        {{{0, 0, 0}, {0, 0, -32767}, {0, 32767, 0}, {32767, 0, 0}}, false},
        {{{0, 0, 0}, {0, 0, 32767}, {-32767, 0, 0}, {0, 32767, 0}}, false},
        {{{0, 0, 0}, {65, 0, 32767}, {0, 32767, 0}, {32767, 0, 0}}, false},
    };
    for (const Frame &f : frames) EXPECT_EQ(opt_rotation_scale_is_identity(&f.r), f.identity);

    std::vector<uint16_t> p(16 * 256, 0);
    p[15 * 256 + 1] = 0xFFFF;
    p[15 * 256 + 2] = 0x8410;  // r5 16, g6 32, b5 16
    uint8_t r, g, b;
    opt_palette_rgb(p.data(), 15, 1, &r, &g, &b);
    EXPECT_EQ((int)r + g + b, 3 * 255);
    opt_palette_rgb(p.data(), 15, 2, &r, &g, &b);
    // The widening rounds to nearest: 16 * 255 + 15 = 4095, over 31 is 132, and for green 8191
    // over 63 is 130. Plain truncation would give 131 and 129.
    EXPECT_EQ(r, (16 * 255 + 15) / 31);
    EXPECT_EQ(g, (32 * 255 + 31) / 63);
    EXPECT_EQ(b, (16 * 255 + 15) / 31);

    // Self-lit entries: rows 0..6 alike for the newer rule; rows 15 and 8 alike for the older.
    std::vector<uint16_t> shaded = ShadedPalette();
    // Both keep their value in every row, yet dim is refused by both rules: a constant entry also
    // has to be bright enough.
    const uint16_t bright = (uint16_t)(20 << 11 | 40 << 5 | 10), dim = (uint16_t)(2 << 11 | 4 << 5 | 2);
    for (int row = 0; row < 16; ++row) {
        shaded[row * 256 + 200] = bright;
        shaded[row * 256 + 201] = dim;
        // Row 3 is among the rows opt_palette_classic_lit compares, so it refuses entry 202.
        // opt_palette_index_emissive looks at rows 15 and 8 here and accepts it.
        shaded[row * 256 + 202] = row == 3 ? (uint16_t)(20 << 11 | 40 << 5 | 15) : bright;  // 5 apart in row 3
    }
    // Rows 15 and 8 of entry 203 differ by 1 in red and in green, which passes; entry 204 differs
    // by 2 in red alone and fails. The limit holds for each channel and not for the sum, which is
    // 2 in both.
    shaded[8 * 256 + 203] = (uint16_t)(19 << 11 | 41 << 5 | 10), shaded[15 * 256 + 203] = bright;
    shaded[8 * 256 + 204] = (uint16_t)(18 << 11 | 40 << 5 | 10), shaded[15 * 256 + 204] = bright;
    struct Lit {
        int32_t index;
        bool classic, emissive;
    } lit[] = {{200, true, true},  {201, false, false}, {202, false, true},
               {203, false, true}, {204, false, false}, {255, false, false}};
    for (const Lit &l : lit) {
        EXPECT_EQ(opt_palette_classic_lit(shaded.data(), l.index), l.classic) << l.index;
        EXPECT_EQ(opt_palette_index_emissive(nullptr, shaded.data(), l.index, 1), l.emissive) << l.index;
    }
    OptReaderModel v5 = {};
    v5.version = 5;
    // The base row depends on the version: 8 for version 5, 15 for version 1 above and for no
    // model at all.
    EXPECT_EQ(opt_palette_base_shade(&v5), 8);
    EXPECT_EQ(opt_palette_base_shade(nullptr), 15);
}

}  // namespace
