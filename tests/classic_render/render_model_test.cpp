// Object models: mesh numbering with texture roots and destroyed meshes, the type filters, the
// beam stretch and the seat angles, drawn from writer-made models into the recording back end.
#include <math.h>

#include <set>

#include "classic_render/render_fixture.h"
#include "combat/collision.h"
#include "flight/flight_object.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/file_io.h"
#include "support/flight_world.h"
#include "support/test_support.h"

namespace {

class RenderModelTest : public RenderViewTest {
   protected:
    void SetUp() override
    {
        RenderViewTest::SetUp();
        flight_world::open_world();
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        D3DInfo_InitPool();
        // A wide view so that no mesh is clipped: object x maps to 1000 + 1.28 x.
        g_flightVpMaxX = g_flightVpMaxY = 2000;
        g_flightVpCenterXf = g_flightVpCenterYf = 1000.0f;
        g_flightVpCenterX = g_flightVpCenterY = 1000;
        memset(g_viewMtx, 0, sizeof g_viewMtx);
        memset(g_objViewMatF, 0, sizeof g_objViewMatF);
        for (int k = 0; k < 3; ++k) g_viewMtx[k][k] = g_objViewMatF[k][k] = 1.0f;
        g_renderFlags = 0;
        g_cockpitViewActive = 0;
        RenderScene_Initialize(1);
    }
    void TearDown() override
    {
        for (int32_t h : loaded) OptModel_FreeHandle(h);
        if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
        D3DInfo_ReleaseAll();
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
        memset(g_loadedModels, 0, sizeof g_loadedModels);
        memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
        g_cockpitViewActive = 0;
        flight_world::reset_globals();
        RenderViewTest::TearDown();
    }
    // Roots in order: a mesh type (one triangle at x = 12 n, n counting meshes), or -1 a texture.
    void Load(int32_t type, std::vector<int32_t> roots)
    {
        formats::OptWriter w;
        int32_t mesh = 0;
        for (int32_t r : roots) {
            if (r < 0) {
                w.roots.push_back(OptAddTexture(w, "tex" + std::to_string(w.roots.size()), 7, 8, 8, 0, 0,
                                                formats::OptFlatPalette(0xFFFF)));
                continue;
            }
            float x = 12.0f * (float)mesh++;
            int root = OptAddGroup(w, OPT_NODE_GROUP, "");
            OptMeshDescriptor d = {};
            d.mesh_type = r;
            OptAddChild(w, root, OptAddMeshDescriptor(w, d));
            OptAddChild(w, root, OptAddMeshVertices(w, {x, -10, 0, x + 5, -10, 0, x, 10, 0}));
            OptAddChild(w, root, OptAddFaceDataWithNormals(w, 3, {0, 1, 2, -1}, {0, 0, -1}));  // facing the eye
            w.roots.push_back(root);
        }
        std::string name = "m" + std::to_string(type) + ".opt";
        ASSERT_TRUE(formats::WriteFile(dir.path(), name, formats::OptWrite(w)));
        int32_t h = OptModel_LoadHandle(name.c_str());
        ASSERT_NE(h, 0);
        loaded.push_back(h);
        g_loadedModels[type] = (uint16_t)h;
        g_modelTypeTable[type].kind_flags = MODEL_KIND_OPT;
    }
    // The mesh numbers drawn, read back from the emitted vertices' screen x.
    std::set<int> Drawn()
    {
        std::set<int> meshes;
        for (int32_t t = 0; t < g_d3dIndexCount; ++t) {
            float x = (g_flightVertexBuffer[g_triBuffer[t].v[0]].sx - 1000.0f) / 1.28f;
            meshes.insert((int)lroundf(x / 12.0f));
        }
        return meshes;
    }
    ObjectSlot *Craft(int32_t slot, uint16_t type)
    {
        ObjectSlot *o = flight_world::place(slot, type, 1, 0, 0, 200);
        flight_world::give_craft(slot);
        return o;
    }
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    std::vector<int32_t> loaded;
};

TEST_F(RenderModelTest, DestroyedMeshesAreSkippedWithoutShiftingTheNumbering)
{
    Load(10, {1, 3, -1, 3, 3, 3, 3, 3});
    ObjectSlot *o = Craft(5, 10);
    o->mobileObject->craft->componentState[2] = 4;
    o->mobileObject->craft->componentState[5] = 4;
    int32_t layer = g_curLayerId;
    RenderScene_DrawObjectModel(o);
    EXPECT_EQ(Drawn(), (std::set<int>{0, 1, 3, 4, 6}));
    EXPECT_EQ(g_curLayerId - layer, 21)
        << "five meshes (each its root and three children) and the texture root; destroyed meshes take no layer";
    EXPECT_EQ(g_curTextureId, -1);
}

TEST_F(RenderModelTest, TheObjectsSwitchByteChoosesTheSwitchChild)
{
    // One switch root over three triangles at x = 0, 12 and 24.
    formats::OptWriter w;
    int sw = OptAddGroup(w, OPT_NODE_SWITCH, "");
    for (int i = 0; i < 3; ++i) {
        const float x = 12.0f * (float)i;
        int v = OptAddMeshVertices(w, {x, -10, 0, x + 5, -10, 0, x, 10, 0});
        OptAddChild(w, v, OptAddFaceDataWithNormals(w, 3, {0, 1, 2, -1}, {0, 0, -1}));
        OptAddChild(w, sw, v);
    }
    w.roots.push_back(sw);
    std::string name = "switch.opt";
    ASSERT_TRUE(formats::WriteFile(dir.path(), name, formats::OptWrite(w)));
    int32_t h = OptModel_LoadHandle(name.c_str());
    ASSERT_NE(h, 0);
    loaded.push_back(h);
    g_loadedModels[12] = (uint16_t)h;
    g_modelTypeTable[12].kind_flags = MODEL_KIND_OPT;
    ObjectSlot *o = Craft(7, 12);
    struct Case {
        uint8_t byte;
        int drawn;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {9, 2}};
    for (const Case &c : cases) {
        o->mobileObject->nodeSwitchIndex = c.byte;
        RenderScene_Initialize(1);
        RenderScene_DrawObjectModel(o);
        EXPECT_EQ(Drawn(), (std::set<int>{c.drawn})) << "switch byte " << +c.byte;
        // The hardware walk takes its switch index from the same byte.
        g_nodeSwitchIndex = -1;
        RenderScene_DrawObjectModelHardware(o);
        EXPECT_EQ(g_nodeSwitchIndex, c.byte);
    }
    // An object without mobile data draws the first child.
    o->mobileObject->nodeSwitchIndex = 2;
    MobileObject *mo = o->mobileObject;
    o->mobileObject = nullptr;
    RenderScene_Initialize(1);
    RenderScene_DrawObjectModel(o);
    EXPECT_EQ(Drawn(), (std::set<int>{0}));
    o->mobileObject = mo;
}

TEST_F(RenderModelTest, MeshesFromFiftyOnCountAsIntact)
{
    std::vector<int32_t> roots(52, 3);
    Load(11, roots);
    ObjectSlot *o = Craft(6, 11);
    o->mobileObject->craft->meshRotation[0] = 4;  // the bytes after the hidden row turn, never hide
    o->mobileObject->craft->meshRotation[1] = 4;
    RenderScene_DrawObjectModel(o);
    EXPECT_EQ(g_d3dIndexCount, 52);
}

TEST_F(RenderModelTest, TypeWithoutAModelDrawsNothing)
{
    ObjectSlot *o = Craft(7, 12);
    RenderScene_DrawObjectModel(o);
    RenderScene_DrawObjectModelHardware(o);
    RenderScene_DrawNoAssetSourceModel(o, 0);
    EXPECT_EQ(g_d3dIndexCount, 0);
}

TEST_F(RenderModelTest, StationFiltersByTypeAndDistance)
{
    struct Case {
        int32_t type, mesh_type;
        uint32_t distance;
        int inside, walked;
    } cases[] = {
        {393, 1, 30000, 1, 0}, {393, 2, 30000, 1, 1}, {393, 3, 30000, 1, 0}, {393, 1, 20000, 1, 0},
        {393, 2, 20000, 1, 1}, {393, 3, 20000, 1, 1}, {393, 1, 40000, 1, 1}, {393, 2, 40000, 1, 1},
        {393, 3, 40000, 1, 0}, {382, 3, 0, 0, 0},     {382, 1, 0, 0, 1},     {382, 3, 0, 1, 1},
        {388, 5, 0, 0, 0},     {300, 5, 0, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RenderScene_TypeFilterWalksMesh(c.type, c.mesh_type, 1, c.distance, c.inside), c.walked)
            << c.type << " mesh type " << c.mesh_type << " at " << c.distance;
    EXPECT_EQ(RenderScene_TypeFilterWalksMesh(382, 0, 0, 0, 0), 1) << "a mesh without a descriptor";

    // Outside the station only its hull is drawn.
    Load(382, {1, 3, 3});
    ObjectSlot *o = flight_world::place(8, 382, 1, 0, 0, 200);
    RenderScene_DrawObjectModel(o);
    EXPECT_EQ(Drawn(), (std::set<int>{0}));
}

TEST_F(RenderModelTest, BeamStretchNeedsATypeRadius)
{
    Load(306, {1});
    ObjectSlot *beam = flight_world::place(9, 306, 1, 0, 0, 200);
    g_tarnholdTunnelLaserRegions[0].beamDistance = 200.0f;
    g_modelTypeTable[306].value = 0;
    RenderScene_DrawObjectModel(beam);
    ASSERT_EQ(g_d3dIndexCount, 1);
    float plain_y = g_flightVertexBuffer[g_triBuffer[0].v[2]].sy;
    g_d3dVertexCount = g_d3dIndexCount = 0;
    g_modelTypeTable[306].value = 100;
    RenderScene_DrawObjectModel(beam);
    ASSERT_EQ(g_d3dIndexCount, 1);
    float stretched_y = g_flightVertexBuffer[g_triBuffer[0].v[2]].sy;
    EXPECT_NEAR(stretched_y - 1000.0f, -2.0f * (plain_y - 1000.0f), 0.01f) << "the second row by -(200 / 100)";
    EXPECT_EQ(g_meshRenderFlags & 64, 64);
    g_renderFlags = 0;
}

TEST_F(RenderModelTest, SeatAnglesTurnTurretMeshes)
{
    ObjectSlot *own = Craft(3, 10);
    flight_world::fly(3);
    own->mobileObject->craft->turretAngleB[0] = 1000;
    own->mobileObject->craft->turretAngleA[0] = 500;
    // What lies behind the two-seat tables must never be read as an angle.
    own->mobileObject->craft->turretRateA[0] = 777;
    own->mobileObject->craft->turretRateA[1] = 777;
    g_cockpitViewActive = 1;
    PlayerRecord *p = Player_Local();
    struct Case {
        int16_t seat;
        int32_t mesh_type;
        float angle;
    } cases[] = {
        {1, 21, 1000 * 9.587372e-05f},
        {1, 22, 1000 * 9.587372e-05f},
        {1, 24, -500 * 9.587372e-05f},
        {1, 3, 0.0f},
        {3, 21, 0.0f},  // a seat outside the turret tables
    };
    for (const Case &c : cases) {
        p->seat = c.seat;
        EXPECT_FLOAT_EQ(RenderScene_MeshAngle(own, 0, c.mesh_type), c.angle) << c.seat << " " << c.mesh_type;
        EXPECT_EQ(g_curMeshType, c.mesh_type);
    }
    p->seat = 0;
}

TEST_F(RenderModelTest, MeshesTurnByTheirRotationBytesAndTheBridgeAboutTheOrigin)
{
    const float unit = 0.024543673f;
    ObjectSlot *own = Craft(3, 10);
    CraftRecord *craft = own->mobileObject->craft;
    *FlightObject_MeshAnimationByte(craft, 2) = 64;
    *FlightObject_MeshAnimationByte(craft, 3) = 10;
    // object type, mesh, angle
    const struct {
        uint16_t type;
        int32_t mesh;
        float angle;
    } cases[] = {
        {10, 2, 64 * unit},  {10, 3, 10 * unit},
        {10, 0, 0.0f},       {388, 3, 0.0f},  // one of the course's rotating parts: the course keeps no angles for them
        {388, 2, 64 * unit},
    };
    for (const auto &k : cases) {
        own->objectType = k.type;
        EXPECT_FLOAT_EQ(RenderScene_MeshAngle(own, k.mesh, 3), k.angle) << k.type << " mesh " << k.mesh;
    }

    // Type 4's bridge (mesh type 7) turns about the model's y axis by its byte (16: 22.5 degrees);
    // the mesh after it is drawn unturned. First vertices: x = 0, 12 and 24 at depth 200.
    Load(4, {1, 7, 3});
    g_rotatingBridgeMeshIndexCache = -1;
    ObjectSlot *o = Craft(5, 4);
    auto first_xs = []() {
        std::vector<float> xs;
        for (int32_t t = 0; t < g_d3dIndexCount; ++t) xs.push_back(g_flightVertexBuffer[g_triBuffer[t].v[0]].sx);
        return xs;
    };
    RenderScene_DrawObjectModel(o);
    EXPECT_EQ(Drawn(), (std::set<int>{0, 1, 2}));
    *FlightObject_MeshAnimationByte(o->mobileObject->craft, 1) = 16;
    g_d3dVertexCount = g_d3dIndexCount = 0;
    RenderScene_DrawObjectModel(o);
    const std::vector<float> xs = first_xs();
    ASSERT_EQ(xs.size(), 3u);
    const double a = 16 * 0.024543673;
    const float turned = (float)(1000.0 + 256.0 * 12.0 * cos(a) / (200.0 + 12.0 * sin(a)));
    EXPECT_NEAR(xs[0], 1000.0f, 0.01f) << "the hull stays";
    EXPECT_NEAR(xs[1], turned, 0.01f) << "the bridge's far end turns away from the eye";
    EXPECT_NEAR(xs[2], 1000.0f + 1.28f * 24.0f, 0.01f) << "the turn holds for the bridge alone";
    g_rotatingBridgeMeshIndexCache = -1;
}

TEST_F(RenderModelTest, RearViewKeepsTheEyeInModelSpace)
{
    Load(10, {1});
    ObjectSlot *own = Craft(3, 10);
    flight_world::fly(3);
    g_cockpitViewActive = 1;
    PlayerRecord *p = Player_Local();
    p->eyeOffsets[0] = p->eyeOffsets[1] = 0;
    p->eyeOffsets[2] = -200;
    p->seat = 0;
    RenderScene_DrawObjectModel(own);
    ASSERT_EQ(g_d3dIndexCount, 1);
    float front_x = g_flightVertexBuffer[g_triBuffer[0].v[1]].sx;
    g_d3dVertexCount = g_d3dIndexCount = 0;
    p->seat = 2;
    RenderScene_DrawObjectModel(own);
    // Turned half a turn about x around the eye, the model now lies behind it.
    EXPECT_EQ(g_d3dIndexCount, 0);
    (void)front_x;
    p->seat = 0;
}

}  // namespace

namespace {

TEST_F(RenderModelTest, HangarPassLaysVerticesAtTheOverrideHeightUnderTheFloorLine)
{
    Load(10, {1});
    ObjectSlot *o = Craft(4, 10);
    // The floor projection centres on the viewport's own middle.
    g_flightVpWidth = g_flightVpHeight = 2000;
    RenderScene_SetProjectionDepthOverride(48.5f);
    RenderScene_EnableProjectionYClamp(-20.0f, -20.0f, -100.0f, 100.0f);
    RenderScene_DrawObjectModelHardware(o);
    RenderScene_DisableProjectionYClamp();
    RenderScene_SetProjectionDepthOverride(0.0f);
    ASSERT_EQ(g_d3dIndexCount, 1);
    for (int k = 0; k < 3; ++k) {
        const FlightVertex &v = g_flightVertexBuffer[g_triBuffer[0].v[k]];
        EXPECT_FLOAT_EQ(v.rhw, 256.0f / 50.0f)
            << "the floor plane 48.5 + 1.5 above the camera, whatever the model depth";
        EXPECT_NEAR(v.sy, 1000.0f - 20.0f * 256.0f / 50.0f, 0.01f) << "y held at the floor line";
    }
}

}  // namespace
