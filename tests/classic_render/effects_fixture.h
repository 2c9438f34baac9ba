// The flight effects' test world: the 64 x 64 recording view, a small object world, writer-made
// models loaded for object types, the mark and glow sprite types as texture frames, and both
// mark pools reset on a fixed secondary seed.
#pragma once

#include <string>
#include <vector>

#include "classic_render/engine_glow.h"
#include "classic_render/glow_mark.h"
#include "classic_render/lens_flare.h"
#include "classic_render/render_fixture.h"
#include "classic_render/render_state.h"
#include "combat/render_batch_pool.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_texture.h"
#include "host/runtime/file_io.h"
#include "host/runtime/random.h"
#include "options/game_config.h"
#include "support/flight_world.h"
#include "support/test_support.h"

// One mesh of a test model: vertices (x, y, z), faces of four vertex indices (the fourth -1 for
// a triangle) with a normal each (default +z), and with `lods` the faces under a level-of-detail
// node whose second child holds them twice; with `split` the faces in two face lists, the
// first holding one face.
struct TestMesh {
    std::vector<float> vertices;
    std::vector<int32_t> faces;
    std::vector<float> normals;
    int lods = 0;
    int split = 0;
    // With six values (min x, y, z, max x, y, z) the mesh has a descriptor with those bounds.
    std::vector<float> bounds;
};

// A square of side 2h around (x, y) at height z facing +z, as four vertices and one face.
inline TestMesh Square(float x, float y, float z, float h)
{
    TestMesh m;
    m.vertices = {x - h, y - h, z, x + h, y - h, z, x + h, y + h, z, x - h, y + h, z};
    m.faces = {0, 1, 2, 3};
    return m;
}

class FlightEffectsTest : public RenderViewTest {
   protected:
    void SetUp() override
    {
        RenderViewTest::SetUp();
        flight_world::open_world();
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        memset(g_camMat, 0, sizeof g_camMat);
        for (int k = 0; k < 3; ++k) g_camMat[k][k] = 32768;
        static const int32_t widths[16] = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
        for (uint16_t t : {276, 278, 279, 548, 552, 555, 419}) flight_world::texture_type(t, 8, widths);
        flight_world::texture_type(GLOW_MARK_BLAST, 11, widths);
        flight_world::texture_type(ENGINE_GLOW_SPRITE_TYPE, 8, widths);
        GameRand_SetSecondarySeed(0x1234);
        g_hitEffectsEnabled = 1;
        g_gameConfig.engine_glow[0] = g_gameConfig.engine_glow[1] = 1;
        g_gameConfig.lensflare[0] = g_gameConfig.lensflare[1] = 1;
        GlowMark_InitFrameScalesAndPools();
    }
    void TearDown() override
    {
        GlowMark_ShutdownFrameScalesAndPools();
        for (int32_t s = 0; s < flight_world::SLOTS; ++s)
            EngineGlow_FreeKnockoutMarkList(flight_world::states[s].knockouts);
        for (int32_t h : loaded) OptModel_FreeHandle(h);
        if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
        memset(g_loadedModels, 0, sizeof g_loadedModels);
        ModelBounds_ClearCache();
        g_cockpitSparkHardpointCount = 0;
        g_cockpitUsesVyxHitEffectPlanes = 0;
        g_cockpitModel = 0;
        g_hitEffectsEnabled = 1;
        flight_world::reset_globals();
        RenderViewTest::TearDown();
    }
    // Loads the meshes as the model of the type; its public handle.
    int32_t LoadModel(int32_t type, const std::vector<TestMesh> &meshes)
    {
        formats::OptWriter w;
        for (const TestMesh &m : meshes) {
            int root = OptAddGroup(w, OPT_NODE_GROUP, "");
            if (m.bounds.size() == 6) {
                OptMeshDescriptor d = {};
                d.mesh_type = 3;
                memcpy(d.bounds_min, m.bounds.data(), sizeof d.bounds_min);
                memcpy(d.bounds_max, m.bounds.data() + 3, sizeof d.bounds_max);
                OptAddChild(w, root, OptAddMeshDescriptor(w, d));
            }
            OptAddChild(w, root, OptAddMeshVertices(w, m.vertices));
            std::vector<float> normals = m.normals;
            for (size_t f = normals.size() / 3; f < m.faces.size() / 4; ++f) normals.insert(normals.end(), {0, 0, 1});
            if (m.split) {
                const std::vector<int32_t> first(m.faces.begin(), m.faces.begin() + 4),
                    rest(m.faces.begin() + 4, m.faces.end());
                OptAddChild(w, root, OptAddFaceDataWithNormals(w, 4, first, {normals.begin(), normals.begin() + 3}));
                OptAddChild(w, root, OptAddFaceDataWithNormals(w, 4, rest, {normals.begin() + 3, normals.end()}));
                w.roots.push_back(root);
                continue;
            }
            int faces = OptAddFaceDataWithNormals(w, 4, m.faces, normals);
            if (m.lods) {
                int lods = OptAddFaceGrouping(w, {1000.0f, 100.0f});
                OptAddChild(w, lods, faces);
                std::vector<int32_t> twice = m.faces;
                twice.insert(twice.end(), m.faces.begin(), m.faces.end());
                std::vector<float> twice_normals = normals;
                twice_normals.insert(twice_normals.end(), normals.begin(), normals.end());
                OptAddChild(w, lods, OptAddFaceDataWithNormals(w, 4, twice, twice_normals));
                OptAddChild(w, root, lods);
            } else {
                OptAddChild(w, root, faces);
            }
            w.roots.push_back(root);
        }
        const int32_t h = InstallWrittenModel(dir.path(), type, w, &loaded);
        EXPECT_NE(h, 0);
        ModelBounds_ClearCache();
        return h;
    }
    // A live craft of the type in the slot at (x, y, z), its model axes the world's, its type sized
    // 100 with model definition row slot + 1, engines and systems working.
    CraftRecord *Craft(int32_t slot, uint16_t type, int32_t x = 0, int32_t y = 0, int32_t z = 1000)
    {
        CraftRecord *c = flight_world::craft_with_def(slot, type);
        g_objectTable[slot].worldX = x, g_objectTable[slot].worldY = y, g_objectTable[slot].worldZ = z;
        g_modelTypeTable[type].value = 100;
        c->systemFlagsWorking = 0xFFFF;
        g_objectTable[slot].mobileObject->orientDirty = 0;  // the identity frame give_mobile laid
        return c;
    }
    ModelDef *Def(int32_t slot) { return &g_modelDefs[slot + 1]; }
    // The object's patches, head first.
    static std::vector<GlowMarkPatch *> Patches(int32_t slot)
    {
        std::vector<GlowMarkPatch *> out;
        for (GlowMarkPatch *p = g_objRenderState[slot].glowMarks; p && out.size() < 100; p = p->nextOnObject)
            out.push_back(p);
        return out;
    }
    static int ActiveCount(const GlowMarkPatch *pool, int n)
    {
        int count = 0;
        for (int i = 0; i < n; ++i) count += pool[i].active != 0;
        return count;
    }
    // A local request with the projector at the origin, plane z = 0, u along x and v along y.
    static GlowMarkRequest *FlatRequest(int32_t slot, int16_t mark, float size = 1.0f)
    {
        GlowMarkRequest *r = GlowMark_TakeRequest(slot);
        if (!r) return nullptr;
        const float placement[12] = {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0};
        memcpy(r->placement, placement, sizeof placement);
        r->markType = mark;
        r->sizes[0] = r->sizes[1] = size;
        return r;
    }
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    std::vector<int32_t> loaded;
};
