// Object models: mesh numbering with texture roots and destroyed meshes, the type filters, the
// beam stretch and the seat angles, drawn from writer-made models into the recording back end.
#include <math.h>

#include <set>

#include "classic_render/render_fixture.h"
#include "classic_render/scene_billboard.h"
#include "classic_render/transfm2.h"
#include "combat/collision.h"
#include "flight/flight_object.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/model/model_type.h"
#include "hangar/yard.h"
#include "host/runtime/file_io.h"
#include "host/runtime/math3d.h"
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
        p->camera.camX = 1500, p->camera.camY = -2500, p->camera.camZ = 400;
        FVIEW_BuildCameraOrient(0, pitch, heading, 0, 0, 0, -1, -1);
    }
    // The world point of view position (x, y, z) under the camera: its point plus x, y and z
    // along the camera rows.
    static void WorldAt(int32_t x, int32_t y, int32_t z, int32_t out[3])
    {
        const PlayerRecord *p = Player_Local();
        const int32_t eye[3] = {p->camera.camX, p->camera.camY, p->camera.camZ};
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
    // A white 8 x 8 texture as the model's next root.
    static void AddTextureRoot(formats::OptWriter &w)
    {
        w.roots.push_back(
            OptAddTexture(w, "tex" + std::to_string(w.roots.size()), 7, 8, 8, 0, 0, formats::OptFlatPalette(0xFFFF)));
    }
    // A mesh root group, with a descriptor of the mesh type when asked for.
    static int MeshRoot(formats::OptWriter &w, int descriptor, int32_t mesh_type)
    {
        int root = OptAddGroup(w, OPT_NODE_GROUP, "");
        if (descriptor) {
            OptMeshDescriptor d = {};
            d.mesh_type = mesh_type;
            OptAddChild(w, root, OptAddMeshDescriptor(w, d));
        }
        return root;
    }
    // Roots in order: a mesh type (one triangle at x = 12 n, n counting meshes), or -1 a texture.
    void Load(int32_t type, std::vector<int32_t> roots)
    {
        formats::OptWriter w;
        int32_t mesh = 0;
        for (int32_t r : roots) {
            if (r < 0) {
                AddTextureRoot(w);
                continue;
            }
            float x = 12.0f * (float)mesh++;
            int root = MeshRoot(w, 1, r);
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
                const int32_t rel[3] = {o->worldX - eye->camera.camX, o->worldY - eye->camera.camY,
                                        o->worldZ - eye->camera.camZ};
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
            if (right > 8192) {
                EXPECT_GT(sx[1], sx[0] + 2.0f);
            }
            if (right < -8192) {
                EXPECT_LT(sx[1], sx[0] - 2.0f);
            }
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
        {10, 0, 0.0f},       {388, 3, 0.0f},  // one of the course's arms, still while the course holds it still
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
    const double eye[3] = {(double)p->camera.camX, (double)p->camera.camY, (double)p->camera.camZ};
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

// ---- The object draws under turned cameras ---------------------------------------------------

namespace {

// A view of the object draws: the camera's rows and the object's turn.
struct ModelView {
    const char *name;
    int identity;                             // camera rows and object matrix the unit matrix
    uint16_t camera_heading, object_heading;  // else a level flight camera and a level object
};
const ModelView kViews[] = {
    {"identity rows", 1, 0, 0},
    {"camera heading 0, object heading 0", 0, 0, 0},
    {"camera heading 0, object turned a quarter", 0, 0, 0x4000},
    {"camera heading 0x4000, object heading 0x4000", 0, 0x4000, 0x4000},
    {"camera heading 0x4000, object turned a quarter back", 0, 0x4000, 0},
};

// One emitted vertex: the mesh and corner its texture coordinates name, and where it landed.
struct DrawnVertex {
    int mesh, corner;
    float sx, sy;
};

// Models of one quad per mesh: mesh n is a 24 x 8 rectangle centred on model point
// (40 (n - 6), 0, 0) plus a shift, in a plane slanted to all three model axes so that no view
// meets it edge on, with a face on each side, a rotation node about its own centre and normal,
// and texture coordinates (tag + n, corner) that name each drawn vertex.
class ModelViewsTest : public RenderModelTest {
   protected:
    void SetUp() override
    {
        RenderModelTest::SetUp();
        g_projAspectY = 0;
    }
    void TearDown() override
    {
        memset(g_yardContext.centrifugeArms, 0, sizeof g_yardContext.centrifugeArms);
        RenderModelTest::TearDown();
    }
    void Centre(int n, double c[3]) const { c[0] = 40.0 * (n - 6) + shift[0], c[1] = shift[1], c[2] = shift[2]; }
    void Corner(int n, int k, double p[3]) const
    {
        static const double e1[3] = {0.70710678, -0.70710678, 0}, e2[3] = {0.40824829, 0.40824829, -0.81649658};
        const double a = (k == 1 || k == 2) ? 12 : -12, b = k >= 2 ? 4 : -4;
        Centre(n, p);
        for (int i = 0; i < 3; ++i) p[i] += a * e1[i] + b * e2[i];
    }
    // Roots in order: -1 a texture, 0 a mesh without a descriptor, t > 0 a mesh of mesh type t.
    void LoadQuads(int32_t type, const std::vector<int32_t> &roots, int tag = 0)
    {
        formats::OptWriter w;
        int n = 0;
        for (int32_t r : roots) {
            if (r < 0) {
                AddTextureRoot(w);
                continue;
            }
            int root = MeshRoot(w, r > 0, r);
            double c[3];
            Centre(n, c);
            OptRotationScale turn = {};
            for (int i = 0; i < 3; ++i) turn.pivot[i] = (float)c[i], turn.rotation_axis[i] = 1.0f;
            OptAddChild(w, root, OptAddRotationScale(w, turn));
            std::vector<float> xyz, uv;
            for (int k = 0; k < 4; ++k) {
                double p[3];
                Corner(n, k, p);
                for (double v : p) xyz.push_back((float)v);
                uv.push_back((float)(tag + n)), uv.push_back((float)k);
            }
            OptAddChild(w, root, OptAddMeshVertices(w, xyz));
            OptAddChild(w, root, OptAddTextureCoordinates(w, uv));
            const float s = 0.57735027f;
            OptAddChild(w, root, OptAddFaceDataWithNormals(w, 4, {0, 1, 2, 3, 0, 3, 2, 1}, {s, s, s, -s, -s, -s}));
            w.roots.push_back(root);
            ++n;
        }
        Install(type, w);
    }
    // The camera and the object as the view gives them, the object's origin at view point `at`.
    static void SetView(const ModelView &v, ObjectSlot *o, const int32_t at[3])
    {
        PlayerRecord *p = Player_Local();
        p->camera.camX = 1500, p->camera.camY = -2500, p->camera.camZ = 400;
        MobileObject *m = o->mobileObject;
        if (v.identity) {
            memset(g_camMat, 0, sizeof g_camMat);
            memset(g_viewMtx, 0, sizeof g_viewMtx);
            memset(g_objViewMatF, 0, sizeof g_objViewMatF);
            memset(g_objViewMat, 0, sizeof g_objViewMat);
            g_camShadowValid = 0;
            for (int k = 0; k < 3; ++k) {
                g_camMat[k][k] = g_objViewMat[k][k] = 32767;
                g_viewMtx[k][k] = g_objViewMatF[k][k] = 1.0f;
            }
            // Model x the view's x, model y (backward) its y, model z (up) its depth.
            memset(m->axes, 0, sizeof m->axes);
            m->axes[OBJECT_AXIS_SIDE][0] = 32767;
            m->axes[OBJECT_AXIS_FORWARD][1] = -32767;
            m->axes[OBJECT_AXIS_UP][2] = 32767;
            m->orientDirty = 0;
        } else {
            FVIEW_BuildCameraOrient(0, 0x4000, v.camera_heading, 0, 0, 0, -1, -1);
            o->yaw = v.object_heading, o->pitch = 0x4000, o->roll = 0;
            m->orientDirty = 1;
            FVIEW_SetObjectTransform(o->roll, o->pitch, o->yaw, 0, (int32_t)(o - g_objectTable));
        }
        int32_t w[3];
        WorldAt(at[0], at[1], at[2], w);
        o->worldX = w[0], o->worldY = w[1], o->worldZ = w[2];
    }
    // Where the flight view's integer rows and projection put model point p of an object whose
    // origin lies at world point `origin`, turned by the object's axes.
    static void ScreenOf(const ObjectSlot *o, const double origin[3], const double p[3], float *sx, float *sy)
    {
        const PlayerRecord *eye = Player_Local();
        const double cam[3] = {(double)eye->camera.camX, (double)eye->camera.camY, (double)eye->camera.camZ};
        const int16_t *side = o->mobileObject->axes[OBJECT_AXIS_SIDE],
                      *fwd = o->mobileObject->axes[OBJECT_AXIS_FORWARD], *up = o->mobileObject->axes[OBJECT_AXIS_UP];
        int32_t d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = (int32_t)lround(origin[k] - cam[k] + (p[0] * side[k] - p[1] * fwd[k] + p[2] * up[k]) / 32767.0);
        const int32_t vz = TRANSFM2_CamMatDotRow2(d[0], d[1], d[2]);
        *sx = (float)TRANSFM2_ProjectScreenX(TRANSFM2_CamMatDotRow0(d[0], d[1], d[2]), vz);
        *sy = (float)TRANSFM2_ProjectScreenY(TRANSFM2_CamMatDotRow1(d[0], d[1], d[2]), vz);
    }
    static std::vector<DrawnVertex> Emitted()
    {
        std::vector<DrawnVertex> out;
        for (int32_t t = 0; t < g_d3dIndexCount; ++t)
            for (int k = 0; k < 3; ++k) {
                const FlightVertex &v = g_flightVertexBuffer[g_triBuffer[t].v[k]];
                out.push_back({(int)lroundf(v.tu), (int)lroundf(v.tv), v.sx, v.sy});
            }
        return out;
    }
    // The meshes drawn; every emitted vertex must land where the flight view puts its model
    // point, turned about its mesh's centre by angles[n] radians (the walk's axis-angle turn).
    std::set<int> Check(const ObjectSlot *o, const double origin[3], const std::vector<float> &angles = {},
                        int tag = 0) const
    {
        std::set<int> meshes;
        for (const DrawnVertex &e : Emitted()) {
            const int n = e.mesh - tag;
            meshes.insert(n);
            if (n < 0 || e.corner < 0 || e.corner > 3) {
                ADD_FAILURE() << "a vertex of mesh tag " << e.mesh << " corner " << e.corner;
                continue;
            }
            double c[3], p[3], turned[3];
            Centre(n, c);
            Corner(n, e.corner, p);
            const float angle = n < (int)angles.size() ? angles[(size_t)n] : 0.0f;
            float aa[4] = {0.57735027f, 0.57735027f, 0.57735027f, angle}, r[9];
            Math3D_BuildAxisAngleMatrix(r, aa);
            for (int i = 0; i < 3; ++i)
                turned[i] =
                    c[i] + r[i * 3] * (p[0] - c[0]) + r[i * 3 + 1] * (p[1] - c[1]) + r[i * 3 + 2] * (p[2] - c[2]);
            float sx, sy;
            ScreenOf(o, origin, turned, &sx, &sy);
            EXPECT_NEAR(e.sx, sx, 1.5f) << "mesh " << n << " corner " << e.corner;
            EXPECT_NEAR(e.sy, sy, 1.5f) << "mesh " << n << " corner " << e.corner;
        }
        return meshes;
    }
    static void WorldOf(const ObjectSlot *o, double out[3])
    {
        out[0] = o->worldX, out[1] = o->worldY, out[2] = o->worldZ;
    }
    double shift[3] = {0, 0, 0};
};

// Right of and above the middle, far enough that every mesh lies in front whichever way the
// object turns.
const int32_t kAhead[3] = {150, -90, 900};

TEST_F(ModelViewsTest, DestroyedMeshesKeepTheLaterNumberingAndEveryVertexLandsWhereTheFlightViewPutsIt)
{
    LoadQuads(10, {3, 3, -1, 3, 3, 3, 3, 3, 3});
    ObjectSlot *o = Craft(5, 10);
    for (const ModelView &v : kViews) {
        SCOPED_TRACE(v.name);
        SetView(v, o, kAhead);
        double at[3];
        WorldOf(o, at);
        for (int destroyed = 0; destroyed < 2; ++destroyed) {
            o->mobileObject->craft->componentState[2] = o->mobileObject->craft->componentState[5] = destroyed ? 4 : 0;
            RenderScene_Initialize(1);
            RenderScene_DrawObjectModel(o);
            EXPECT_EQ(Check(o, at),
                      destroyed ? (std::set<int>{0, 1, 3, 4, 6, 7}) : (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}))
                << "meshes 2 and 5 " << (destroyed ? "destroyed" : "whole");
            EXPECT_EQ(g_d3dIndexCount, destroyed ? 12 : 16) << "two triangles for each drawn quad, one side of it";
        }
    }
}

TEST_F(ModelViewsTest, ARotationByteOf64TurnsItsMeshAQuarter)
{
    const float unit = 0.024543673f;
    // The turning mesh on the model's origin, 600 ahead: seen from the side its turn still moves
    // its corners well past the tolerance.
    shift[0] = 200;
    LoadQuads(10, {3, 3, 3});
    ObjectSlot *o = Craft(5, 10);
    *FlightObject_MeshAnimationByte(o->mobileObject->craft, 1) = 64;
    const int32_t near[3] = {150, -90, 600};
    for (const ModelView &v : kViews) {
        SCOPED_TRACE(v.name);
        SetView(v, o, near);
        double at[3];
        WorldOf(o, at);
        RenderScene_Initialize(1);
        RenderScene_DrawObjectModel(o);
        EXPECT_EQ(Check(o, at, {0.0f, 64 * unit, 0.0f}), (std::set<int>{0, 1, 2}));
        // Not the still quad: the quarter turn moves its corners by more than twice the tolerance.
        const std::vector<DrawnVertex> turned = Emitted();
        *FlightObject_MeshAnimationByte(o->mobileObject->craft, 1) = 0;
        RenderScene_Initialize(1);
        RenderScene_DrawObjectModel(o);
        EXPECT_EQ(Check(o, at), (std::set<int>{0, 1, 2}));
        const std::vector<DrawnVertex> still = Emitted();
        ASSERT_EQ(turned.size(), still.size());
        float moved = 0.0f;
        for (size_t i = 0; i < still.size(); ++i)
            if (still[i].mesh == 1)
                moved = fmaxf(moved, hypotf(still[i].sx - turned[i].sx, still[i].sy - turned[i].sy));
        EXPECT_GT(moved, 3.0f);
        *FlightObject_MeshAnimationByte(o->mobileObject->craft, 1) = 64;
    }
}

TEST_F(ModelViewsTest, TheStationFiltersItsMeshesByThePlayersDistance)
{
    // Mesh types 1 (far), 2 (always) and 3 (near); the player's craft inside a station of the
    // type, the camera near the station wherever the craft is.
    LoadQuads(393, {1, 2, 3});
    ObjectSlot *station = Craft(5, 393);
    ObjectSlot *own = Craft(3, 10);
    flight_world::fly(3);
    own->mobileObject->containingObject = 5;
    const struct {
        int32_t distance;
        std::set<int> drawn;
    } cases[] = {{20000, {1, 2}}, {30000, {1}}, {40000, {0, 1}}};
    for (const ModelView &v : kViews) {
        SCOPED_TRACE(v.name);
        SetView(v, station, kAhead);
        double at[3];
        WorldOf(station, at);
        for (const auto &c : cases) {
            own->worldX = station->worldX + c.distance, own->worldY = station->worldY, own->worldZ = station->worldZ;
            RenderScene_Initialize(1);
            RenderScene_DrawObjectModel(station);
            EXPECT_EQ(g_approxDist, c.distance);
            EXPECT_EQ(Check(station, at), c.drawn) << "at " << c.distance;
        }
    }
}

TEST_F(ModelViewsTest, TheRearCockpitViewTurnsTheCockpitAboutTheEye)
{
    ObjectSlot *own = Craft(3, 10);
    flight_world::fly(3);
    PlayerRecord *p = Player_Local();
    g_cockpitViewActive = 1;
    for (const ModelView &v : kViews) {
        SCOPED_TRACE(v.name);
        SetView(v, own, kAhead);
        p->eyeOffsets[0] = 3, p->eyeOffsets[1] = -40, p->eyeOffsets[2] = 12;
        p->camera.hitJolt[0] = 32, p->camera.hitJolt[1] = 0, p->camera.hitJolt[2] = -48;
        // The model's origin, the craft, sits where the eye offset and the pan put it.
        const double origin[3] = {p->camera.camX - 3.0 - 2.0, p->camera.camY + 40.0, p->camera.camZ - 12.0 + 3.0};
        // One quad 900 behind the eye and a little to its right and below, in the view's axes;
        // the eye's model point from the placement.
        p->seat = 0;
        ModelNodeWalkState c;
        RenderScene_PlaceModel(&c, own);
        const double behind[3] = {120, 90, -900};
        for (int i = 0; i < 3; ++i) {
            shift[i] = c.eye_position[i] + g_objViewMatF[i][0] * behind[0] + g_objViewMatF[i][1] * behind[1] +
                       g_objViewMatF[i][2] * behind[2];
        }
        shift[0] -= 40.0 * (0 - 6);
        LoadQuads(10, {3});
        RenderScene_Initialize(1);
        RenderScene_DrawObjectModel(own);
        EXPECT_EQ(g_d3dIndexCount, 0) << "facing ahead, the quad lies behind the eye";
        // Half a turn about the model's x through the eye: model point q shows at
        // eye + diag(1, -1, -1) (q - eye).
        p->seat = 2;
        RenderScene_Initialize(1);
        RenderScene_DrawObjectModel(own);
        const int along = fabsf(g_objViewMatF[0][0]) > 0.9f;  // the model's x runs along the view's
        EXPECT_EQ(g_d3dIndexCount, along ? 2 : 0) << "the quad turned ahead of the eye when model x runs across";
        for (const DrawnVertex &e : Emitted()) {
            double q[3], m[3];
            Corner(0, e.corner, q);
            m[0] = q[0];
            m[1] = 2.0 * c.eye_position[1] - q[1];
            m[2] = 2.0 * c.eye_position[2] - q[2];
            float sx, sy;
            ScreenOf(own, origin, m, &sx, &sy);
            EXPECT_NEAR(e.sx, sx, 1.5f) << "corner " << e.corner;
            EXPECT_NEAR(e.sy, sy, 1.5f) << "corner " << e.corner;
        }
    }
    p->seat = 0;
    shift[0] = shift[1] = shift[2] = 0;
}

TEST_F(ModelViewsTest, TheCoursesArmsTurnByTheCoursesAnglesInTheSoftwareWalkAlone)
{
    const float unit = 9.587372e-05f, byte = 0.024543673f;
    // Fourteen meshes without descriptors, so that the course's hull filter walks them all.
    LoadQuads(388, std::vector<int32_t>(14, 0));
    ObjectSlot *o = Craft(5, 388);
    CraftRecord *craft = o->mobileObject->craft;
    g_yardContext.centrifugeArms[0].angle = 16384.0f;
    g_yardContext.centrifugeArms[1].angle = 98304.7f;
    g_yardContext.centrifugeArms[2].angle = -1.0f;
    *FlightObject_MeshAnimationByte(craft, 3) = 40;  // an arm's own byte, which the software walk passes over
    *FlightObject_MeshAnimationByte(craft, 6) = 64;
    // Meshes 4, 5 and 13 (counting from one) take the arms' angles; the rest their bytes.
    const struct {
        int32_t mesh;
        float angle;
    } angles[] = {{3, 0x4000 * unit}, {4, 0x8000 * unit}, {12, 0xFFFF * unit}, {6, 64 * byte}, {2, 0.0f}, {13, 0.0f}};
    for (const auto &a : angles) EXPECT_FLOAT_EQ(RenderScene_MeshAngle(o, a.mesh, 0), a.angle) << "mesh " << a.mesh;
    std::vector<float> software(14, 0.0f);
    software[3] = 0x4000 * unit, software[4] = 0x8000 * unit, software[12] = 0xFFFF * unit, software[6] = 64 * byte;
    std::set<int> all;
    for (int n = 0; n < 14; ++n) all.insert(n);
    g_flightVpWidth = g_flightVpHeight = 2000;
    for (const ModelView &v : kViews) {
        SCOPED_TRACE(v.name);
        SetView(v, o, kAhead);
        double at[3];
        WorldOf(o, at);
        RenderScene_Initialize(1);
        RenderScene_DrawObjectModel(o);
        EXPECT_EQ(Check(o, at, software), all);
        // The hardware walk draws the same whether the arms turn or not, turning the arms'
        // meshes by their bytes instead; its floor plane lies 600 ahead of or above the eye.
        auto hardware_walk = [&]() {
            RenderScene_Initialize(1);
            RenderScene_SetProjectionDepthOverride((float)Player_Local()->camera.camZ + 600.0f - 1.5f);
            RenderScene_DrawObjectModelHardware(o);
            RenderScene_SetProjectionDepthOverride(0.0f);
            return Emitted();
        };
        const std::vector<DrawnVertex> turning = hardware_walk();
        YardCentrifugeArm kept[3];
        memcpy(kept, g_yardContext.centrifugeArms, sizeof kept);
        memset(g_yardContext.centrifugeArms, 0, sizeof g_yardContext.centrifugeArms);
        const std::vector<DrawnVertex> still = hardware_walk();
        memcpy(g_yardContext.centrifugeArms, kept, sizeof kept);
        // The hardware walk keeps no texture coordinates: its meshes come in order, one face of
        // two triangles each.
        ASSERT_EQ(turning.size(), 14u * 6u);
        ASSERT_EQ(still.size(), turning.size());
        for (size_t i = 0; i < still.size(); ++i) {
            EXPECT_FLOAT_EQ(turning[i].sx, still[i].sx) << "mesh " << i / 6;
            EXPECT_FLOAT_EQ(turning[i].sy, still[i].sy) << "mesh " << i / 6;
        }
        *FlightObject_MeshAnimationByte(craft, 3) = 0;
        const std::vector<DrawnVertex> unturned = hardware_walk();
        *FlightObject_MeshAnimationByte(craft, 3) = 40;
        ASSERT_EQ(unturned.size(), still.size());
        float moved = 0.0f;
        for (size_t i = 0; i < still.size(); ++i)
            if (i / 6 == 3) moved = fmaxf(moved, hypotf(still[i].sx - unturned[i].sx, still[i].sy - unturned[i].sy));
        EXPECT_GT(moved, 0.5f) << "the arm's byte turns it in the hardware walk";
    }
}

TEST_F(ModelViewsTest, CourseArmAnglesTruncateWithSaturation)
{
    const float unit = 9.587372e-05f;
    const struct {
        float angle;
        uint16_t units;
    } cases[] = {
        {16384.0f, 0x4000}, {98304.7f, 0x8000}, {-1.0f, 0xFFFF},  {-0.9f, 0},         {65535.9f, 0xFFFF},
        {NAN, 0},           {1e30f, 0xFFFF},    {-1e30f, 0x0001}, {INFINITY, 0xFFFF},
    };
    for (const auto &c : cases) {
        g_yardContext.centrifugeArms[1].angle = c.angle;
        EXPECT_FLOAT_EQ(RenderScene_CourseArmAngle(1), c.units * unit) << c.angle;
    }
    EXPECT_EQ(RenderScene_CourseArmAngle(3), 0.0f);
    EXPECT_EQ(RenderScene_CourseArmAngle(-1), 0.0f);
}

TEST_F(ModelViewsTest, AFragmentShowsItsMeshOfTheParentsModel)
{
    // The parent's model: three meshes among texture roots; the fragments' own type has a model
    // too (tagged from 100), which must never show.
    LoadQuads(60, {-1, 3, -1, 3, 3, -1});
    LoadQuads(222, {3, 3, 3}, 100);
    flight_world::link_free_pools(32, 48);
    ObjectSlot *parent = flight_world::place(8, 60, 1, 0, 0, 0);
    parent->mobileObject = &flight_world::mobiles[8];
    const struct {
        uint16_t parent_type;
        int32_t component;
        std::set<int> drawn;
    } cases[] = {{60, 1, {1}}, {60, 0, {0}}, {60, 2, {2}}, {60, 3, {}}, {61, 1, {}}};
    for (const ModelView &v : kViews) {
        SCOPED_TRACE(v.name);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "parent type " << c.parent_type << " component " << c.component);
            parent->objectType = c.parent_type;
            SetView(v, parent, kAhead);
            const uint16_t slot = Object_SpawnDetachedComponent(8, c.component);
            ASSERT_NE(slot, OBJECT_SLOT_NONE);
            ObjectSlot *part = &g_objectTable[slot];
            ASSERT_EQ(part->objectType, 222);
            part->mobileObject->spinAngle = 0;
            FVIEW_SetObjectTransform(part->roll, part->pitch, part->yaw, 0, slot);
            double at[3];
            WorldOf(part, at);
            RenderScene_Initialize(1);
            const int32_t layer = g_curLayerId;
            SceneBillboard_QueueObjectTextured(slot);
            EXPECT_EQ(Check(part, at), c.drawn);
            if (c.drawn.empty()) {
                EXPECT_EQ(g_curLayerId, layer) << "nothing walked";
            } else {
                EXPECT_EQ(g_d3dIndexCount, 2) << "both triangles of the quad";
                // The three texture roots and the mesh: its root and its five children.
                EXPECT_EQ(g_curLayerId - layer, 3 + 6);
            }
            Object_ClearSlotState(slot);
        }
    }
}

}  // namespace
