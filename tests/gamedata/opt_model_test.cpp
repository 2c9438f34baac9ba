/*
 * Builds OPT models in memory with formats::OptWriter, writes them to a temporary folder, loads
 * them back through the VFS and checks the resulting node graph, sizes, textures and log messages.
 * The fixture brings up the folder, the texture record pool and the recording device, and keeps
 * the handles that must be freed before those go away. The palette and texture record tests call
 * their functions directly on plain arrays, without the fixture. g_useHardware3D and
 * g_keepFullResTextures choose how textures and palettes are treated, so a value left behind by
 * one test would change the results of the next.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "classic_render/sw3d.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/opt_model.h"
#include "host/runtime/file_io.h"
#include "host/runtime/memory.h"
#include "net/net_session.h"
#include "options/game_config.h"
#include "support/net_world.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::TempDir;

class OptModelTest : public ::testing::Test {
   protected:
    // The globals are set here as well as in TearDown, so a test starts from the software path
    // with full-size textures whatever ran before it. The two capacities start at 0, which lets a
    // test read them as the result of its own model.
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        D3DInfo_InitPool();
        // Hardware textures are made on std3D opened over the recording stand-in.
        ASSERT_TRUE(Std3DRecorder_Open(&device, 64, 64, 1));
        g_useHardware3D = 0;
        g_keepFullResTextures = 1;
        g_modelVertCapacity = 0;
        g_modelEdgeCapacity = 0;
    }
    // Models go first because their hardware textures hold references on pool records, and those
    // records own surfaces on the device. The load buffer keeps references of its own and needs a
    // separate free. Closing the device before the records are released would leave them pointing
    // at surfaces of a closed device.
    void TearDown() override
    {
        for (int32_t h : loaded) OptModel_FreeHandle(h);
        if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
        D3DInfo_ReleaseAll();
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
        Std3DRecorder_Close(&device);
        g_useHardware3D = 0;
        g_keepFullResTextures = 1;
    }
    Std3DRecorderWorld device;
    void Write(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(formats::WriteFile(dir.path(), name, bytes));
    }
    // Goes through the public loader and remembers the handle for TearDown. A failed load returns
    // 0 and is not remembered, so tests of refused files can use this too. A test that frees a
    // handle itself must take it out of the list, or it would be freed twice.
    int32_t Load(const std::string &name, const formats::OptWriter &w)
    {
        Write(name, formats::OptWrite(w));
        int32_t h = OptModel_LoadHandle(name.c_str());
        if (h) loaded.push_back(h);
        return h;
    }
    // Turns the stored addresses into usable pointers before the graph is walked. The lock is
    // already given back on return, so the pointer is good only as long as the block stays where
    // it is and is not freed.
    OptModel *Lock(int32_t h)
    {
        OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)h);
        OptModel_AdjustOptimizedPolyObjectPointers(m);
        Memory_UnlockHandle((MemHandle)h);
        return m;
    }
    TempDir dir;
    KelvoVfs vfs = {};
    // Handles still owned by the test, freed in TearDown.
    std::vector<int32_t> loaded;
};

// Writes each word in little-endian order, then adds extra zero bytes as a payload. The cast to
// unsigned gives a negative version a defined bit pattern: -2 becomes FE FF FF FF.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words, size_t extra = 0)
{
    std::vector<uint8_t> out;
    for (int32_t v : words)
        for (int i = 0; i < 4; ++i) out.push_back((uint8_t)((uint32_t)v >> (8 * i)));
    out.resize(out.size() + extra);
    return out;
}

// A negative first word is the version and the payload size follows it, so -2 means version 2. A
// first word of 5 is itself taken as the size of a version 0 file. The last three cases carry an
// accepted version but fail later: 13 bytes are one short of the smallest payload, 1000000 bytes
// are promised where 20 exist, and the size word is absent.
TEST_F(OptModelTest, FileHeadersOutsideTheVersionedFormAreRefused)
{
    struct Case {
        std::vector<uint8_t> bytes;
        const char *message;
    } cases[] = {
        {Words({5, 0}), "Unsupported OPT 'm.opt' version 0 size 5"},
        {Words({0, 20}, 20), "Unsupported OPT 'm.opt' version 0 size 20"},
        {Words({-1, 20}, 20), "Unsupported OPT 'm.opt' version 1 size 20"},
        {Words({-2, 0}), "Unsupported OPT 'm.opt' version 2 size 0"},
        {Words({-2, 13}, 13), "Failed to parse OPT 'm.opt' payload size 13"},
        {Words({-2, 1000000}, 20), "Failed to read OPT 'm.opt' payload size 1000000"},
        {Words({-2}), "Failed to read OPT 'm.opt' size"},
    };
    for (const Case &c : cases) {
        Write("m.opt", c.bytes);
        LogCapture log;
        // Starts at a value no case can produce, so the 0 below proves that a refusal writes the
        // version too.
        int32_t version = 99;
        EXPECT_EQ(OptModel_LoadFileToHandle("m.opt", &version), 0) << c.message;
        EXPECT_EQ(version, 0);
        EXPECT_EQ(log.Count(c.message), 1) << c.message;
    }
    LogCapture log;
    EXPECT_EQ(OptModel_LoadHandle("missing.opt"), 0);
    EXPECT_EQ(log.Count("Failed to open OPT 'missing.opt'"), 1);
}

TEST_F(OptModelTest, PayloadOfFourteenBytesIsAModelWithoutRoots)
{
    formats::OptWriter w;
    int32_t h = Load("empty.opt", w);
    ASSERT_NE(h, 0);
    // Bit 0x8000 is part of a handle given out by OptModel_LoadHandle, even for a model without
    // content.
    EXPECT_EQ(h & 0x8000, 0x8000);
    OptModel *m = Lock(h);
    EXPECT_EQ(m->root_count, 0);
    EXPECT_EQ(m->payload_size, 14);
}

// Uses the raw loader so that the sizes are measured on the graph as it was read. The 18 floats
// make 6 vertices of three coordinates, which is the vertex capacity expected below, and the 7
// given to the face data comes back as the edge capacity.
TEST_F(OptModelTest, GraphProcessedSizeAndCapacities)
{
    formats::OptWriter w;
    int mesh = formats::OptAddGroup(w, OPT_NODE_GROUP, "Hull");
    formats::OptAddChild(w, mesh, formats::OptAddMeshVertices(w, std::vector<float>(18, 0.5f)));
    int faces = formats::OptAddFaceData(w, 7, {0, 1, 2, -1});
    formats::OptAddChild(w, mesh, faces);
    w.roots.push_back(mesh);
    Write("size.opt", formats::OptWrite(w));
    int32_t version = 0;
    int32_t raw = OptModel_LoadFileToHandle("size.opt", &version);
    ASSERT_NE(raw, 0);
    EXPECT_EQ(version, 2);
    OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)raw);
    ASSERT_EQ(m->root_count, 1);
    ASSERT_EQ(m->roots[0]->child_count, 2);
    EXPECT_STREQ(m->roots[0]->name, "Hull");
    EXPECT_EQ(m->roots[0]->children[0]->type, OPT_NODE_MESH_VERTICES);
    EXPECT_EQ(m->roots[0]->children[0]->data_count, 6);
    // 14 + 4 roots; group 24 + 5 name + 8 table; vertices 24 + 72; faces 24 + 4 + 100 + 12 x 6.
    EXPECT_EQ(OptModel_ComputeProcessedModelSize(m, 2), 14 + 4 + 37 + 96 + 200);
    EXPECT_EQ(g_modelVertCapacity, 6);
    EXPECT_EQ(g_modelEdgeCapacity, 7);
    Memory_UnlockHandle((MemHandle)raw);
}

// One group hangs below two parents, and both must point at the same node after loading. The
// switch also has an empty child slot and three references: one that matches in another case, one
// without a match and one that finds itself.
TEST_F(OptModelTest, SharedNodeIsOneNodeAndReferencesResolveIgnoringCase)
{
    formats::OptWriter w;
    int shared = formats::OptAddGroup(w, OPT_NODE_GROUP, "Shared_Part");
    int a = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    int b = formats::OptAddGroup(w, OPT_NODE_SWITCH, "");
    formats::OptAddChild(w, a, shared);
    formats::OptAddChild(w, b, shared);
    formats::OptAddChild(w, b, -1);
    int ref = formats::OptAddReference(w, "SHARED_part");
    int miss = formats::OptAddReference(w, "nothing");
    int loop = formats::OptAddReference(w, "loop");
    // The reference node is given the name it looks for, differing in case alone, so the lookup
    // leads straight back to it.
    w.nodes[loop].name = "Loop";
    for (int n : {ref, miss, loop}) formats::OptAddChild(w, b, n);
    w.roots = {a, -1, b};
    int32_t h = Load("shared.opt", w);
    ASSERT_NE(h, 0);
    OptModel *m = Lock(h);
    ASSERT_EQ(m->roots[1], nullptr);
    OptNode *sw = m->roots[2];
    EXPECT_EQ(m->roots[0]->children[0], sw->children[0]);
    EXPECT_EQ(sw->children[1], nullptr);
    // The six nodes are the shared group, its two parents and the three references. The shared
    // group counts once although it is reached twice, and the empty slots count for nothing.
    EXPECT_EQ(m->memo_count, 6);
    EXPECT_EQ(OptModel_FindNodeByName(sw, "shared_PART"), sw->children[0]);
    EXPECT_EQ(OptModel_ResolveNodeRef(sw->children[2], m), sw->children[0]);
    EXPECT_EQ(OptModel_ResolveNodeRef(sw->children[3], m), nullptr);
    EXPECT_EQ(sw->children[3]->target, nullptr);
    // A reference that names itself ends instead of looping.
    EXPECT_EQ(OptModel_ResolveNodeRef(sw->children[4], m), nullptr);
}

// Three kinds of damage: a group that is its own child, a vertex node that announces 1000 entries
// but holds one vertex, and a negative child count. Each must end with handle 0 and one log line,
// not with an endless walk or a read past the payload.
TEST_F(OptModelTest, BrokenGraphsFailTheLoad)
{
    formats::OptWriter cycle;
    int g = formats::OptAddGroup(cycle, OPT_NODE_GROUP, "");
    formats::OptAddChild(cycle, g, g);
    cycle.roots = {g};
    formats::OptWriter short_data;
    int v = formats::OptAddMeshVertices(short_data, {1, 2, 3});
    short_data.nodes[v].data_count = 1000;
    short_data.roots = {v};
    formats::OptWriter negative;
    int n = formats::OptAddGroup(negative, OPT_NODE_GROUP, "");
    negative.roots = {n};
    for (formats::OptWriter *w : {&cycle, &short_data}) {
        LogCapture log;
        EXPECT_EQ(Load("bad.opt", *w), 0);
        EXPECT_EQ(log.Count("Failed to parse OPT 'bad.opt'"), 1);
    }
    std::vector<uint8_t> file = formats::OptWrite(negative);
    int32_t minus = -3;
    // Reaches the child count of the first node in the finished file: 8 bytes of file header, 14
    // of payload header, 4 for the single root, then 8 into the node.
    memcpy(file.data() + 8 + 14 + 4 + 8, &minus, 4);
    Write("neg.opt", file);
    LogCapture log;
    EXPECT_EQ(OptModel_LoadHandle("neg.opt"), 0);
    EXPECT_EQ(log.Count("Invalid OPT node child count -3"), 1);
}

// Roots parsed deepest segment first meet each later segment already parsed, so no single parse
// passes the depth cap while the graph below the first root is as deep as all segments together.
formats::OptWriter SegmentedChain(int segments, int length)
{
    formats::OptWriter w;
    std::vector<int> chain;
    for (int i = 0; i < segments * length; ++i) {
        chain.push_back(formats::OptAddGroup(w, OPT_NODE_GROUP, ""));
        // Each group becomes the child of the one before it; the first has no parent and is added
        // as the last root.
        if (i) formats::OptAddChild(w, chain[(size_t)i - 1], chain.back());
    }
    // With 3 segments of 100 groups the roots are a reference to group 200, one to group 100, then
    // group 0. Going from the back is what matters: when group 100 is parsed, group 200 is already
    // known, so that parse goes no deeper than its own segment.
    for (int s = segments - 1; s > 0; --s) {
        int ref = formats::OptAddNode(w, OPT_NODE_REFERENCE, "", 0, {}, 0);
        w.nodes[ref].cached_target = chain[(size_t)(s * length)];
        w.roots.push_back(ref);
    }
    w.roots.push_back(chain[0]);
    return w;
}

// Two halves of the cap reach it exactly and load, while three halves exceed it and fail. The cap
// therefore has to be checked on the finished graph as well as during parsing. The last case is
// 300000 groups deep.
TEST_F(OptModelTest, ChainsOfReferencesDeeperThanTheCapFailTheLoad)
{
    struct Case {
        int segments, length;
        int loads;
    } cases[] = {
        {2, OPT_MAX_NODE_DEPTH / 2, 1},
        {3, OPT_MAX_NODE_DEPTH / 2, 0},
        {3000, 100, 0},  // deep enough to overflow the stack of a recursive walk
    };
    for (const Case &c : cases) {
        LogCapture log;
        int32_t h = Load("chain.opt", SegmentedChain(c.segments, c.length));
        EXPECT_EQ(h != 0, c.loads != 0) << c.segments << " x " << c.length;
        if (!c.loads) {
            EXPECT_EQ(log.Count("Invalid OPT node graph: too deep or too widely shared"), 1);
        }
    }
}

// The group is written without children, then its count is patched to 3 while its table address
// stays 0. The load must succeed and set the count to 0, since code that trusts the count would
// otherwise read through a null table.
TEST_F(OptModelTest, ChildTableOfZeroMakesANodeChildless)
{
    formats::OptWriter w;
    int g = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    w.roots = {g};
    std::vector<uint8_t> file = formats::OptWrite(w);
    int32_t three = 3;
    // The same field as in the negative count test: 8 bytes of file header, 18 of payload header
    // and root, 8 into the node.
    memcpy(file.data() + 8 + 18 + 8, &three, 4);
    Write("childless.opt", file);
    int32_t h = OptModel_LoadHandle("childless.opt");
    ASSERT_NE(h, 0);
    loaded.push_back(h);
    EXPECT_EQ(Lock(h)->roots[0]->child_count, 0);
}

// A node's stored address must follow its bytes when something in front of it is removed. The
// first group lies in front of its own name and keeps its address, while the child behind the name
// moves down by the 3 bytes cut.
TEST_F(OptModelTest, DeletingBytesShiftsOnlyAddressesBehindTheCut)
{
    formats::OptWriter w;
    int g = formats::OptAddGroup(w, OPT_NODE_GROUP, "First");
    int tail = formats::OptAddGroup(w, OPT_NODE_GROUP, "Tail");
    formats::OptAddChild(w, g, tail);
    w.roots = {g};
    std::vector<int32_t> addresses;
    Write("cut.opt", formats::OptWrite(w, &addresses));
    int32_t raw = OptModel_LoadFileToHandle("cut.opt", nullptr);
    OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)raw);
    ASSERT_NE(m, nullptr);
    // Cut the three bytes "rst" of "First": the name keeps its address, the child moves.
    uint8_t *name = (uint8_t *)m->roots[0]->name;
    OptModel_DeleteBytes(m, 1000, name + 2, 3);
    ASSERT_NE(m->roots, nullptr);
    EXPECT_STREQ(m->roots[0]->name, "Fi");
    EXPECT_EQ(m->roots[0]->node_address, (uint32_t)addresses[g]);
    EXPECT_EQ(m->roots[0]->children[0]->node_address, (uint32_t)addresses[tail] - 3);
    EXPECT_STREQ(m->roots[0]->children[0]->name, "Tail");
    // Refusals change nothing.
    int32_t size = m->payload_size;
    // The four refusals are a second argument of 0, a negative count, a start just behind the
    // payload, and a range that begins on the last byte but runs one byte too far.
    OptModel_DeleteBytes(m, 0, name, 1);
    OptModel_DeleteBytes(m, 1000, name, -1);
    OptModel_DeleteBytes(m, 1000, m->payload + size, 1);
    OptModel_DeleteBytes(m, 1000, m->payload + size - 1, 2);
    EXPECT_EQ(m->payload_size, size);
    Memory_UnlockHandle((MemHandle)raw);
}

// A 64 x 64 texture has levels of 4096, 1024, 256 and 64 pixels. Halving drops the first and keeps
// 1024 + 256 + 64 = 1344 bytes, and the alpha child must shrink by the same amount or it would no
// longer line up with the pixels. The texture that is 8 wide keeps its size, though the setting is
// the same.
TEST_F(OptModelTest, DetailZeroHalvesTexturesAndAlpha)
{
    g_keepFullResTextures = 0;
    formats::OptWriter w;
    int big = formats::OptAddTexture(w, "Big", 5, 64, 64, 1, 1, formats::OptFlatPalette(0x1234));
    int thin = formats::OptAddTexture(w, "Thin", 6, 8, 64, 1, 0, formats::OptFlatPalette(0x1234));
    int group = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, group, thin);
    w.roots = {big, group};
    int32_t h = Load("half.opt", w);
    ASSERT_NE(h, 0);
    OptModel *m = Lock(h);
    OptTextureHeader t;
    // Copied out instead of cast, since node data in the packed payload need not be aligned for an
    // int.
    memcpy(&t, m->roots[0]->data, sizeof t);
    EXPECT_EQ(t.width, 32);
    EXPECT_EQ(t.height, 32);
    EXPECT_EQ(t.pixel_count, 1024);
    EXPECT_EQ(t.byte_count, 1024 + 256 + 64);
    EXPECT_EQ(D3DInfo_LevelCount(&t, nullptr), 3);
    ASSERT_EQ(m->roots[0]->child_count, 1);
    EXPECT_EQ(m->roots[0]->children[0]->data_count, 1344);
    // The first alpha bytes of the old second level lead the alpha now.
    EXPECT_EQ(((uint8_t *)m->roots[0]->children[0]->data)[0], (uint8_t)(4096 * 7));
    // The pixels start behind the header of 24 bytes, so this is the first pixel of the level that
    // now leads.
    EXPECT_EQ(((uint8_t *)m->roots[0]->data)[24], 1);
    memcpy(&t, m->roots[1]->children[0]->data, sizeof t);
    EXPECT_EQ(t.width, 8);
    EXPECT_EQ(t.height, 64);
}

// The texture comes first among the roots and the mesh reaches it through a reference spelled in
// another case, so one model holds both a texture to convert and a use of it.
formats::OptWriter TexturedModel(uint32_t id, int with_alpha)
{
    formats::OptWriter w;
    int tex = formats::OptAddTexture(w, "Hull_Tex", id, 16, 16, 1, with_alpha, formats::OptFlatPalette(0x8410));
    int mesh = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, mesh, formats::OptAddReference(w, "HULL_TEX"));
    formats::OptAddChild(w, mesh, formats::OptAddFaceData(w, 4, {0, 1, 2, 3}));
    w.roots = {tex, mesh};
    return w;
}

// Follows one record through its references. A data_count of 1 marks the node that owns a
// reference and 0 the node that merely points at the record; freeing a model must give back the
// owner's reference once and leave the borrower's alone.
TEST_F(OptModelTest, HardwareConversionOwnsAndBorrowsRecords)
{
    g_useHardware3D = 1;
    int32_t first = Load("a.opt", TexturedModel(77, 1));
    ASSERT_NE(first, 0);
    OptModel *m = Lock(first);
    OptNode *owner = m->roots[0], *borrow = m->roots[1]->children[0];
    ASSERT_EQ(owner->type, OPT_NODE_HARDWARE_TEXTURE_REF);
    ASSERT_EQ(borrow->type, OPT_NODE_HARDWARE_TEXTURE_REF);
    EXPECT_EQ(owner->data_count, 1);
    EXPECT_EQ(borrow->data_count, 0);
    D3DINFO *record = (D3DINFO *)owner->data;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(borrow->data, record);
    EXPECT_EQ(record->texture_id, 77u);
    // 16 x 16 and 8 x 8.
    EXPECT_EQ(record->level_count, 2);
    EXPECT_EQ(record->alpha, 1);
    EXPECT_NE(record->bridge_id, 0u);
    // The load buffer and the public copy each own one reference.
    EXPECT_EQ(record->reference_count, 2);

    // The same texture id finds the existing record, even though this model's texture has no
    // alpha. The load buffer now holds the second model, so its old reference is given back and a
    // new one taken; with the two public copies that makes 3.
    int32_t second = Load("b.opt", TexturedModel(77, 0));
    ASSERT_NE(second, 0);
    EXPECT_EQ(Lock(second)->roots[0]->data, record);
    EXPECT_EQ(record->reference_count, 3);
    EXPECT_EQ(g_d3dInfoActiveCount, 1);
    OptModel_FreeHandle(first);
    // Already freed above, so TearDown must not see it again.
    loaded.erase(loaded.begin());
    EXPECT_EQ(record->reference_count, 2);
    EXPECT_GT(g_texSurfaceCount, 0);
    // The buffer and the second model hold the last two references. Once both are gone, the record
    // leaves the pool and its surfaces leave the device.
    OptModel_FreeHandle(g_loadOptBufHandle);
    OptModel_FreeHandle(second);
    loaded.clear();
    EXPECT_EQ(g_d3dInfoActiveCount, 0);
    EXPECT_EQ(g_texSurfaceCount, 0);
    // An empty handle, with or without the 0x8000 bit, counts as freed.
    EXPECT_EQ(OptModel_FreeHandle(0), 1);
    EXPECT_EQ(OptModel_FreeHandle(0x8000), 1);
}

// One bad texture must not spoil the load: child 1 has an unusable palette address and stays an
// ordinary texture, while its neighbours are converted. Child 199 is the last one converted and
// child 200 stays as it was. The ids run from 1000 in child order, which shows that skipping child
// 1 shifts nothing.
TEST_F(OptModelTest, InvalidPaletteKeepsTheTextureAndTexturesBeyondTheTableStay)
{
    g_useHardware3D = 1;
    formats::OptWriter w = formats::OptSampleModel(1, 201, 2, 1000);
    w.nodes[w.nodes[w.roots[0]].children[1]].palette_address_override = 4;
    LogCapture log;
    int32_t h = Load("many.opt", w);
    ASSERT_NE(h, 0);
    EXPECT_EQ(log.Count("Invalid OPT texture palette address 0x00000004"), 1);
    OptNode *textures = Lock(h)->roots[0];
    ASSERT_EQ(textures->child_count, 201);
    EXPECT_EQ(textures->children[0]->type, OPT_NODE_HARDWARE_TEXTURE_REF);
    EXPECT_EQ(textures->children[1]->type, OPT_NODE_TEXTURE);
    EXPECT_EQ(((D3DINFO *)textures->children[2]->data)->texture_id, 1002u);
    EXPECT_EQ(((D3DINFO *)textures->children[199]->data)->texture_id, 1199u);
    EXPECT_EQ(textures->children[200]->type, OPT_NODE_TEXTURE);
}

// Brightness 1 gives the factor 1.21875, so 8, 16 and 4 become 9.75, 19.5 and 4.875 and round to
// 10, 20 and 5. For 555 the six-bit green is halved first: 16 becomes 8, then 10. Brightness 4
// gives 1.875 and takes 16 to 30.
TEST(ModelPalette, BrighteningGivesTheWorkedValues)
{
    struct Case {
        int brightness, r, g, b, is555;
        int er, eg, eb;
    } cases[] = {
        {1, 8, 16, 4, 0, 10, 20, 5}, {1, 8, 16, 4, 1, 10, 10, 5}, {4, 16, 32, 16, 0, 30, 60, 30},
        {0, 8, 16, 4, 0, 8, 16, 4},  {0, 8, 16, 4, 1, 8, 8, 4},   {4, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        float factor = 1.0f + (float)c.brightness * 0.125f * 1.75f;
        uint16_t v = (uint16_t)(c.r << 11 | c.g << 5 | c.b), out = 0xABCD;
        OptModel_ScaleTexturePaletteBrightness16Bpp(factor, &v, &out, 1, c.is555);
        uint16_t expect =
            c.is555 ? (uint16_t)(c.er << 10 | c.eg << 5 | c.eb) : (uint16_t)(c.er << 11 | c.eg << 5 | c.eb);
        // A black source colour is skipped, so the output keeps the marker it held before the
        // call.
        if (!c.r && !c.g && !c.b) expect = 0xABCD;
        EXPECT_EQ(out, expect) << c.brightness << " " << c.r << "," << c.g << "," << c.b;
    }
}

// Preparing a palette as a whole: the hardware path brightens table 8 alone, by the brightness
// of the game's player count; the software path re-encodes every entry for the display.
TEST(ModelPalette, PreparationBrightensTableEightForTheHardware)
{
    auto rgb565 = [](int r, int g, int b) { return (uint16_t)(r << 11 | g << 5 | b); };
    const struct {
        const char *what;
        int hardware, players, pixel_format;
        uint16_t source, table8, other;  // colour 5 of every table before; of table 8 and the rest after
    } cases[] = {
        {"hardware, one player: brightness 0 at 4", 1, 1, 565, rgb565(16, 32, 16), rgb565(30, 60, 30),
         rgb565(16, 32, 16)},
        {"hardware, two players: brightness 1 at 1", 1, 2, 565, rgb565(8, 16, 4), rgb565(10, 20, 5), rgb565(8, 16, 4)},
        {"software 565: repacked as it was", 0, 1, 565, rgb565(16, 32, 16), rgb565(16, 32, 16), rgb565(16, 32, 16)},
        {"software 555: five green bits", 0, 1, 555, rgb565(16, 32, 16), (uint16_t)(16 << 10 | 16 << 5 | 16),
         (uint16_t)(16 << 10 | 16 << 5 | 16)},
    };
    // The two settings differ so that the result tells which one was read: slot 0 for one player,
    // slot 1 for two.
    g_gameConfig.brightness[0] = 4;
    g_gameConfig.brightness[1] = 1;
    g_keepFullResTextures = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> p(4096, c.source);
        g_useHardware3D = c.hardware;
        net_world::players(c.players);
        g_pixelFormatCode = c.pixel_format;
        OptModel_PrepareTexturePalette(p.data());
        // A palette is 16 tables of 256 colours, so table 8 starts at entry 2048.
        EXPECT_EQ(p[2048 + 5], c.table8);
        for (int t : {0, 7, 9, 15}) EXPECT_EQ(p[256 * t + 5], c.other) << "table " << t;
    }
    // There is no fixture to do this; later tests expect one player, the 565 format and the
    // software path.
    g_useHardware3D = 0;
    net_world::reset();
    g_pixelFormatCode = 565;
    g_gameConfig.brightness[0] = g_gameConfig.brightness[1] = 0;
}

TEST(ModelPalette, SelfIlluminationFilter)
{
    std::vector<uint16_t> p(4096, 0);
    // Colour 1 stays the same in every darker table: self-illuminated; colour 2 is lit.
    for (int t = 0; t < 16; ++t) {
        p[256 * t + 1] = (uint16_t)(20 << 11 | 20 << 6 | 20);
        p[256 * t + 2] = (uint16_t)((t + 4) << 11);
    }
    // Table 10 gets a value of its own, so the check of p[1] below can tell that the kept colour
    // was taken from there. Colour 1 still counts as self-illuminated, so this table is not among
    // those compared.
    p[2560 + 1] = 0x7777;
    g_keepFullResTextures = 1;
    // The filter works in place, so the first setting gets a copy and the second starts from the
    // same input.
    std::vector<uint16_t> q = p;
    ModelTexture_FilterHardwarePalette(q.data());
    EXPECT_EQ(q[2304], 0);
    EXPECT_EQ(q[1], p[1]);
    g_keepFullResTextures = 2;
    ModelTexture_FilterHardwarePalette(p.data());
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0x7777);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[256], 0);
    // Entry 2304 is the first of table 9. It becomes 255 for this mixed palette, but stays 0 for
    // the all-zero palette below and under the other setting above.
    EXPECT_EQ(p[2304], 255);
    std::vector<uint16_t> lit(4096, 0);
    ModelTexture_FilterHardwarePalette(lit.data());
    EXPECT_EQ(lit[2304], 0);
    g_keepFullResTextures = 1;
}

// The hardware palettes brighten by the game's brightness setting of a game of one player.
TEST(ModelPalette, HardwareBrighteningReadsTheGameSetting)
{
    // Fills table 8 alone and returns the whole palette. With setting 4 the red value 8 becomes 8
    // x 1.875 = 15; with setting 0 it stays 8.
    auto prepared = [](uint8_t single, uint8_t multi) {
        std::vector<uint16_t> p(MODEL_PALETTE_ENTRIES, 0);
        for (int i = 0; i < 256; ++i) p[2048 + (size_t)i] = (uint16_t)(8 << 11 | 16 << 5 | 8);
        g_gameConfig.brightness[0] = single;
        g_gameConfig.brightness[1] = multi;
        OptModel_PrepareTexturePalette(p.data());
        return p;
    };
    g_useHardware3D = 1;
    g_keepFullResTextures = 1;
    std::vector<uint16_t> plain = prepared(0, 8), bright = prepared(4, 0);
    EXPECT_NE(plain[2048 + 5], bright[2048 + 5]);
    EXPECT_GT(bright[2048 + 5] >> 11, plain[2048 + 5] >> 11);
    EXPECT_EQ(prepared(0, 0), plain);  // the multiplayer copy is not read with one player
    g_useHardware3D = 0;
    memset(g_gameConfig.brightness, 0, sizeof g_gameConfig.brightness);
}

// Level 8 leaves a colour as it is, level 0 halves it (31 to 15), and level 15 moves it seven
// eighths of the way to 31: 8 + 23 x 7/8 gives 28. Green has five significant bits here, hence the
// shift by 6.
TEST(ModelPalette, ShadeRuleAndWhiteTexture)
{
    EXPECT_EQ(ModelTexture_ShadeColour(31, 31, 31, 8), (uint16_t)(31 << 11 | 31 << 6 | 31));
    EXPECT_EQ(ModelTexture_ShadeColour(31, 31, 31, 0), (uint16_t)(15 << 11 | 15 << 6 | 15));
    EXPECT_EQ(ModelTexture_ShadeColour(0, 8, 16, 15), (uint16_t)(27 << 11 | 28 << 6 | 29));
    uint8_t *t = ModelTexture_GetDefaultWhiteTexture();
    OptTextureHeader h;
    memcpy(&h, t, sizeof h);
    EXPECT_EQ(h.pixel_count, 64);
    // The 8 x 8 level and the smaller ones behind it: 64 + 16 + 4 + 1.
    EXPECT_EQ(h.byte_count, 85);
    EXPECT_EQ(h.width, 8);
    uint16_t c0, c8;
    memcpy(&c0, t + 110, 2);
    memcpy(&c8, t + 110 + 2 * 2048, 2);
    EXPECT_EQ(c8, (uint16_t)(31 << 11 | 31 << 6 | 31));
    EXPECT_EQ(c0, (uint16_t)(15 << 11 | 15 << 6 | 15));
    // A second call returns the same buffer, so callers share it and a change made by one is seen
    // by the others.
    EXPECT_EQ(ModelTexture_GetDefaultWhiteTexture(), t);
}

// The 300 colours are all different, because red counts through 32 values and green steps up after
// each round. A pixel index is one byte, so 256 slots must serve them all. The output holds 300
// indices followed by 8192 bytes for 4096 palette entries of two bytes.
TEST(ModelPalette, ShadeTableOfManyColoursKeeps256)
{
    std::vector<uint8_t> pixels(300 * 3);
    for (int i = 0; i < 300; ++i) {
        pixels[3 * i] = (uint8_t)((i % 32) << 3);
        pixels[3 * i + 1] = (uint8_t)(((i / 32) % 32) << 3);
        pixels[3 * i + 2] = 0;
    }
    std::vector<uint8_t> out(300 + 8192);
    ModelTexture_BuildPalettedShadeTable(out.data(), pixels.data(), 300, 1);
    // The first 256 colours each take the next slot, in the order they appear.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(out[i], i);
    for (int i = 256; i < 300; ++i) EXPECT_LT(out[i], 256);
}

// Creates records straight from texture headers and follows their levels, light maps and reference
// counts until the pool is full. The device and the pool are opened here, since this test has no
// fixture.
TEST(HardwareTextureRecords, LevelsLightMapsAndPool)
{
    Std3DRecorderWorld device;
    ASSERT_TRUE(Std3DRecorder_Open(&device, 64, 64, 1));
    D3DInfo_InitPool();
    std::vector<uint16_t> palette(4096, 0x8410);
    palette[2048 + 256] = 3;  // the texture mixes lit and self-illuminated colours
    palette[1] = 0x1111;      // colour 1 shows unlit
    palette[256] = 2;         // substitute index
    std::vector<uint8_t> pixels(87360 * 4, 0);
    struct Case {
        // Levels are halved while both sides stay at 8 or more: 256 gives six, and 17 x 300 gives
        // one more of 8 x 150 before the width would fall to 4. A pixel count that does not match
        // width times height leaves one level, and an empty texture has none.
        int w, h, pixel_count, levels;
    } cases[] = {{256, 256, 65536, 6}, {17, 300, 17 * 300, 2}, {64, 64, 100, 1}, {0, 0, 0, 0}};
    for (const Case &c : cases) {
        OptTextureHeader h = {0, 0, c.pixel_count, 87360, c.w, c.h};
        D3DINFO *r = D3DInfo_CreateFromOptTexture("_plain", 0, &h, pixels.data(), nullptr, palette.data() + 2048,
                                                  palette.data());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->level_count, c.levels) << c.w << "x" << c.h;
        EXPECT_EQ(r->light_maps[0], nullptr);
        D3DInfo_Release(r);
    }
    // Light map: only the top level has a self-illuminated pixel.
    OptTextureHeader h = {0, 0, 1024, 1024 + 256 + 64, 32, 32};
    pixels.assign(pixels.size(), 0);
    for (int i = 0; i < 256; ++i) palette[i] = 0;  // every colour lit but colour 1
    palette[1] = 0x1111;
    // Inside the first 1024 pixels, so the top level gets a light map.
    pixels[5] = 1;
    pixels[1024 + 256] = 1;  // in the third level: not reached
    D3DINFO *r =
        D3DInfo_CreateFromOptTexture("glow", 9, &h, pixels.data(), nullptr, palette.data() + 2048, palette.data());
    EXPECT_EQ(r->level_count, 3);
    EXPECT_NE(r->light_maps[0], nullptr);
    EXPECT_EQ(r->light_maps[1], nullptr);
    EXPECT_EQ(palette[0], 0);
    // Creating a record changes the caller's palette: this entry was set to 2 above and has been
    // cleared.
    EXPECT_EQ(palette[256], 0);
    D3DINFO *same =
        D3DInfo_CreateFromOptTexture("glow", 9, &h, pixels.data(), nullptr, palette.data() + 2048, palette.data());
    // The same id returns the existing record with one more reference, so two releases are needed
    // to free it.
    EXPECT_EQ(same, r);
    EXPECT_EQ(r->reference_count, 2);
    D3DInfo_Release(r);
    D3DInfo_Release(r);
    EXPECT_EQ(g_d3dInfoActiveCount, 0);
    D3DInfo_Release(r);  // already free: refused
    EXPECT_EQ(g_d3dInfoActiveCount, 0);
    // Exhausting the pool shares the most recent record.
    OptTextureHeader none = {0, 0, 0, 0, 0, 0};
    D3DINFO *last = nullptr;
    // Distinct ids keep the records from being shared, so each one takes a slot of its own. One
    // request beyond the pool size then gets the last record with its count raised to 2, not a
    // null pointer.
    for (int i = 0; i < D3DINFO_POOL_SIZE; ++i)
        last = D3DInfo_CreateFromOptTexture(nullptr, 100 + i, &none, pixels.data(), nullptr, palette.data(),
                                            palette.data());
    EXPECT_EQ(
        D3DInfo_CreateFromOptTexture(nullptr, 5000, &none, pixels.data(), nullptr, palette.data(), palette.data()),
        last);
    EXPECT_EQ(last->reference_count, 2);
    D3DInfo_ReleaseAll();
    EXPECT_EQ(g_d3dInfoActiveCount, 0);
    EXPECT_EQ(g_texSurfaceCount, 0);
    Std3DRecorder_Close(&device);
}

}  // namespace
