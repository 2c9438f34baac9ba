// Object models: mesh numbering with texture roots and destroyed meshes, the type filters, the
// beam stretch and the seat angles, drawn from writer-made models into the recording back end.
#include <math.h>

#include <set>

#include "classic_render/render_fixture.h"
#include "classic_render/transfm2.h"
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
    // The writer's model as the loaded model of the type.
    void Install(int32_t type, const formats::OptWriter &w)
    {
        ASSERT_NE(InstallWrittenModel(dir.path(), type, w, &loaded), 0);
    }
    // The camera turned to (heading, pitch) at a camera point off the origin, as the flight view
    // builds it.
    static void TurnCamera(uint16_t heading, uint16_t pitch)
    {
        PlayerRecord *p = Player_Local();
        p->cameraX = 1500, p->cameraY = -2500, p->cameraZ = 400;
        FVIEW_BuildCameraOrient(0, pitch, heading, 0, 0, 0, -1, -1);
    }
    // The world point of view position (x, y, z) under the camera: its point plus x, y and z
    // along the camera rows.
    static void WorldAt(int32_t x, int32_t y, int32_t z, int32_t out[3])
    {
        const PlayerRecord *p = Player_Local();
        const int32_t eye[3] = {p->cameraX, p->cameraY, p->cameraZ};
        for (int k = 0; k < 3; ++k)
            out[k] =
                eye[k] +
                (int32_t)lround(((double)x * g_camMat[0][k] + (double)y * g_camMat[1][k] + (double)z * g_camMat[2][k]) /
                                32767.0);
    }
    // The object at view depth `depth` ahead of the turned camera, its model axes along the view
    // axes (side the camera's right, forward its up, up its forward), so that the decoding of
    // Drawn() holds whatever way the camera looks.
    static void FaceTheCamera(ObjectSlot *o, int32_t depth)
    {
        int32_t w[3];
        WorldAt(0, 0, depth, w);
        o->worldX = w[0], o->worldY = w[1], o->worldZ = w[2];
        MobileObject *m = o->mobileObject;
        for (int k = 0; k < 3; ++k) {
            m->axes[OBJECT_AXIS_SIDE][k] = (int16_t)g_camMat[0][k];
            m->axes[OBJECT_AXIS_FORWARD][k] = (int16_t)-g_camMat[1][k];
            m->axes[OBJECT_AXIS_UP][k] = (int16_t)g_camMat[2][k];
        }
        m->orientDirty = 0;
        FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, (int32_t)(o - g_objectTable));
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
        Install(type, w);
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
    for (int turned = 0; turned < 2; ++turned) {
        if (turned) TurnCamera(0x4000, 0x4000), FaceTheCamera(o, 200);
        RenderScene_Initialize(1);
        int32_t layer = g_curLayerId;
        RenderScene_DrawObjectModel(o);
        EXPECT_EQ(Drawn(), (std::set<int>{0, 1, 3, 4, 6})) << "turned " << turned;
        EXPECT_EQ(g_curLayerId - layer, 21)
            << "five meshes (each its root and three children) and the texture root; destroyed meshes take no layer";
        EXPECT_EQ(g_curTextureId, -1);
    }
}

// Where a model lands under cameras whose rows are not symmetric: every vertex of the model
// (its origin, a point on its +x and one on its +z, told apart by their u) where the flight
// view's integer rows and projection put that vertex's world point, for objects facing two ways.
TEST_F(RenderModelTest, ModelsLandWhereTheCameraRowsPutThem)
{
    formats::OptWriter w;
    int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddMeshVertices(w, {0, 0, 0, 60, 0, 0, 0, 0, 60}));
    OptAddChild(w, root, OptAddTextureCoordinates(w, {0, 0, 1, 0, 2, 0}));
    // The triangle twice, facing both ways, so that one side is always seen.
    OptAddChild(w, root, OptAddFaceDataWithNormals(w, 3, {0, 1, 2, -1, 0, 2, 1, -1}, {0, 1, 0, 0, -1, 0}));
    w.roots.push_back(root);
    Install(13, w);
    ObjectSlot *o = Craft(5, 13);
    g_projAspectY = 0;
    const struct {
        uint16_t heading, pitch;
    } cameras[] = {{0, 0x4000}, {0x2000, 0x4000}, {0x4000, 0x3000}};
    const uint16_t headings[] = {0, 0x4000};
    const float model[3][3] = {{0, 0, 0}, {60, 0, 0}, {0, 0, 60}};
    for (const auto &cam : cameras)
        for (uint16_t heading : headings) {
            SCOPED_TRACE(testing::Message()
                         << "camera " << std::hex << cam.heading << "/" << cam.pitch << " object heading " << heading);
            TurnCamera(cam.heading, cam.pitch);
            int32_t at[3];
            WorldAt(150, -90, 900, at);  // right of and above the middle
            o->worldX = at[0], o->worldY = at[1], o->worldZ = at[2];
            o->yaw = heading, o->pitch = 0x4000, o->roll = 0;
            o->mobileObject->orientDirty = 1;
            const int32_t slot = (int32_t)(o - g_objectTable);
            FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, slot);
            const int16_t *side = o->mobileObject->axes[OBJECT_AXIS_SIDE],
                          *fwd = o->mobileObject->axes[OBJECT_AXIS_FORWARD],
                          *up = o->mobileObject->axes[OBJECT_AXIS_UP];
            RenderScene_Initialize(1);
            RenderScene_DrawObjectModel(o);
            ASSERT_GT(g_d3dIndexCount, 0);
            float sx[3] = {}, sy[3] = {};
            int seen[3] = {};
            for (int32_t t = 0; t < g_d3dIndexCount; ++t)
                for (int k = 0; k < 3; ++k) {
                    const FlightVertex &v = g_flightVertexBuffer[g_triBuffer[t].v[k]];
                    const int tag = (int)lroundf(v.tu);
                    ASSERT_TRUE(tag >= 0 && tag < 3);
                    sx[tag] = v.sx, sy[tag] = v.sy, seen[tag] = 1;
                }
            for (int n = 0; n < 3; ++n) {
                ASSERT_TRUE(seen[n]) << "vertex " << n;
                // Model x is the side vector, y the backward one, z the up one.
                const float *p = model[n];
                const PlayerRecord *eye = Player_Local();
                const int32_t rel[3] = {o->worldX - eye->cameraX, o->worldY - eye->cameraY, o->worldZ - eye->cameraZ};
                int32_t d[3];
                for (int k = 0; k < 3; ++k)
                    d[k] = rel[k] + (int32_t)lround((p[0] * side[k] - p[1] * fwd[k] + p[2] * up[k]) / 32767.0);
                const int32_t vx = TRANSFM2_CamMatDotRow0(d[0], d[1], d[2]),
                              vy = TRANSFM2_CamMatDotRow1(d[0], d[1], d[2]),
                              vz = TRANSFM2_CamMatDotRow2(d[0], d[1], d[2]);
                // The origin within a pixel of the integer projection, which truncates; the other
                // points also carry the rounding of their Q15 axes.
                const float within = n == 0 ? 1.0f : 1.5f;
                EXPECT_NEAR(sx[n], (float)TRANSFM2_ProjectScreenX(vx, vz), within) << "vertex " << n;
                EXPECT_NEAR(sy[n], (float)TRANSFM2_ProjectScreenY(vy, vz), within) << "vertex " << n;
            }
            // The +x vertex lies to the side the object's side vector points to on screen.
            const int32_t right = TRANSFM2_CamMatDotRow0(side[0], side[1], side[2]);
            if (right > 8192) EXPECT_GT(sx[1], sx[0] + 2.0f);
            if (right < -8192) EXPECT_LT(sx[1], sx[0] - 2.0f);
        }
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
    Install(12, w);
    ObjectSlot *o = Craft(7, 12);
    struct Case {
        uint8_t byte;
        int drawn;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {9, 2}};
    // Straight along +z, then turned a quarter to the side with the object 200 ahead.
    for (int turned = 0; turned < 2; ++turned) {
        if (turned) TurnCamera(0x4000, 0x4000), FaceTheCamera(o, 200);
        for (const Case &c : cases) {
            o->mobileObject->nodeSwitchIndex = c.byte;
            RenderScene_Initialize(1);
            RenderScene_DrawObjectModel(o);
            EXPECT_EQ(Drawn(), (std::set<int>{c.drawn})) << "switch byte " << +c.byte << " turned " << turned;
            // The hardware walk takes its switch index from the same byte.
            g_nodeSwitchIndex = -1;
            RenderScene_DrawObjectModelHardware(o);
            EXPECT_EQ(g_nodeSwitchIndex, c.byte);
        }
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
    // Turned a quarter about the view's depth, the beam's model y runs along view x: the stretch
    // follows the model's axis, not the view's.
    memset(g_objViewMatF, 0, sizeof g_objViewMatF);
    g_objViewMatF[0][1] = 1.0f, g_objViewMatF[1][0] = -1.0f, g_objViewMatF[2][2] = 1.0f;
    g_d3dVertexCount = g_d3dIndexCount = 0;
    g_renderFlags = 0;
    RenderScene_DrawObjectModel(beam);
    ASSERT_EQ(g_d3dIndexCount, 1);
    const FlightVertex &top = g_flightVertexBuffer[g_triBuffer[0].v[2]];  // model (0, 10, 0)
    EXPECT_NEAR(top.sx - 1000.0f, 2.0f * (plain_y - 1000.0f), 0.01f) << "model y, now along -x, twice as long";
    EXPECT_NEAR(top.sy, 1000.0f, 0.01f);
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
    for (int camera = 0; camera < 2; ++camera) {
        SCOPED_TRACE(camera ? "turned camera" : "camera along +z");
        if (camera) TurnCamera(0x4000, 0x4000), FaceTheCamera(o, 200);
        *FlightObject_MeshAnimationByte(o->mobileObject->craft, 1) = 0;
        g_d3dVertexCount = g_d3dIndexCount = 0;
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
    }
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

// Under a turned camera the floor pass still lays each vertex on the world plane of the
// override height, straight above or below the vertex's own world point.
TEST_F(RenderModelTest, HangarPassLaysVerticesOnTheWorldFloorUnderATurnedCamera)
{
    Load(10, {1});
    ObjectSlot *o = Craft(4, 10);
    g_flightVpWidth = g_flightVpHeight = 2000;
    TurnCamera(0x2000, 0x4800);  // looking a little down, the floor 200 below the eye
    FaceTheCamera(o, 400);
    RenderScene_SetProjectionDepthOverride(198.5f);
    RenderScene_DrawObjectModelHardware(o);
    RenderScene_SetProjectionDepthOverride(0.0f);
    ASSERT_EQ(g_d3dIndexCount, 1);
    const PlayerRecord *p = Player_Local();
    const double eye[3] = {(double)p->cameraX, (double)p->cameraY, (double)p->cameraZ};
    // The triangle's corners in the world: the object's place plus each model point along its
    // axes (model x the camera's right, y its down, z its forward).
    const double model[3][3] = {{0, -10, 0}, {5, -10, 0}, {0, 10, 0}};
    double corners[3][2];
    for (int m = 0; m < 3; ++m)
        for (int a = 0; a < 2; ++a)
            corners[m][a] =
                (a ? o->worldY : o->worldX) +
                (model[m][0] * g_camMat[0][a] + model[m][1] * g_camMat[1][a] + model[m][2] * g_camMat[2][a]) / 32767.0;
    for (int k = 0; k < 3; ++k) {
        const FlightVertex &v = g_flightVertexBuffer[g_triBuffer[0].v[k]];
        ASSERT_GT(v.rhw, 0.0f);
        const double z = 256.0 / v.rhw, view[3] = {(v.sx - 1000.0) * z / 256.0, (v.sy - 1000.0) * z / 256.0, z};
        double world[3];
        for (int a = 0; a < 3; ++a)
            world[a] =
                eye[a] + (view[0] * g_camMat[0][a] + view[1] * g_camMat[1][a] + view[2] * g_camMat[2][a]) / 32767.0;
        EXPECT_NEAR(world[2], 200.0, 0.5) << "vertex " << k << " on the floor plane";
        // Which emitted corner is which is the drawer's: the nearest model corner.
        double best = 1e9;
        for (int m = 0; m < 3; ++m) best = fmin(best, hypot(world[0] - corners[m][0], world[1] - corners[m][1]));
        EXPECT_LT(best, 0.5) << "vertex " << k << " lies over a corner of the model";
    }
}

}  // namespace
