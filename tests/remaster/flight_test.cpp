/*
 * Tests the flight renderer from its camera mathematics up to finished frames read back from the
 * GPU. The view cases need no device: they build a view from a snapshot camera and compare its
 * projections with one another and with points worked out by hand. The FlightGpu cases fill a
 * snapshot with objects, lights and effects, render it through one helper, and then check the
 * scene's counts, the reported statistics or the pixels. The flight, the ship registry and the
 * type table are shared by the whole process, so the fixture resets them around each case. The
 * star field cases drive that part alone against a small scene.
 */
#include "remaster/flight/flight.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "demo_craft_fixture.h"
#include "flight/fe_disk_io.h"
#include "formats/flight_glb_writer.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "gamedata/sprite_resource.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "host/snapshot/snapshot_registry.h"
#include "platform/kelvo.h"
#include "platform/render_test_util.h"
#include "platform/vfs.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/opt_mesh.h"
#include "remaster/flight/ship.h"
#include "remaster/flight/sky_stars.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/qor_remaster.h"
#include "scene/scene_mesh.h"
#include "scene/scene_mesh_fixture.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

// Rows of a camera turned by yaw about the world's down axis, then pitched about its right axis.
void TurnedRows(float yaw, float pitch, float rows[9])
{
    // The rows are right, down and forward, in that order. With both angles 0 they are (1,0,0),
    // (0,1,0) and (0,0,1).
    const float cy = cosf(yaw), sy = sinf(yaw), cp = cosf(pitch), sp = sinf(pitch);
    const float right[3] = {cy, 0, -sy}, down0[3] = {0, 1, 0}, fwd0[3] = {sy, 0, cy};
    for (int i = 0; i < 3; ++i) {
        rows[i] = right[i];
        // Pitch turns the down and forward rows within their common plane, so the three rows stay
        // orthonormal. After a quarter turn forward equals down0 and down equals -fwd0.
        rows[3 + i] = cp * down0[i] - sp * fwd0[i];
        rows[6 + i] = sp * down0[i] + cp * fwd0[i];
    }
}

QorSnapshotCamera TurnedCamera()
{
    QorSnapshotCamera c = {};
    c.valid = 1;
    // Near 2^29 neighbouring floats lie 64 units apart. A projection that turned such positions
    // into floats before subtracting the camera's would miss by far more than the tests allow, so
    // these coordinates check that the subtraction happens on integers.
    c.position[0] = 1 << 29, c.position[1] = -(1 << 28), c.position[2] = 12345;
    TurnedRows(0.6f, -0.3f, c.rows);
    c.projection_scale = 512;
    c.viewport_width = 640, c.viewport_height = 480;
    // A centre at half the viewport means no projection offset; cases that want one change these
    // fields.
    c.viewport_center_x = 320, c.viewport_center_y = 240;
    return c;
}

// ---- The view and projections ----

TEST(FlightView, RefusesNullPointersAndEmptySizes)
{
    QorRemasterFlightView view;
    const QorSnapshotCamera c = TurnedCamera();
    EXPECT_EQ(QorRemasterFlight_BuildView(nullptr, 64, 48, &view), 0);
    EXPECT_EQ(QorRemasterFlight_BuildView(&c, 64, 48, nullptr), 0);
    EXPECT_EQ(QorRemasterFlight_BuildView(&c, 0, 48, &view), 0);
    EXPECT_EQ(QorRemasterFlight_BuildView(&c, 64, 0, &view), 0);
    // The same camera and view succeed here, which shows that each refusal above was caused by the
    // one argument that was changed.
    EXPECT_EQ(QorRemasterFlight_BuildView(&c, 64, 48, &view), 1);
}

TEST(FlightView, ClassicSizeAndFocalFallBackAsTheGameDoes)
{
    // The first five fields go into the snapshot camera; the last three are the classic size and
    // the focal length the view should settle on.
    struct Case {
        uint16_t view_w, view_h;
        int16_t screen_w, screen_h;
        uint32_t focal;
        float classic_w, classic_h, f;
    } cases[] = {
        {0, 0, 0, 0, 512, 640, 480, 512},        // neither size: 640 x 480
        {0, 0, 800, 600, 512, 800, 600, 512},    // the screen size stands in
        {320, 200, 800, 600, 0, 320, 200, 512},  // focal 0 counts as 512
        {320, 200, 0, 0, 300, 320, 200, 300},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.classic_h);
        QorSnapshotCamera c = TurnedCamera();
        c.viewport_width = k.view_w, c.viewport_height = k.view_h;
        c.screen_width = k.screen_w, c.screen_height = k.screen_h;
        c.projection_scale = k.focal;
        // The centre follows the expected classic size, not the viewport fields, so that both
        // offsets should come out as 0 even where the viewport is 0.
        c.viewport_center_x = (uint16_t)(k.classic_w / 2), c.viewport_center_y = (uint16_t)(k.classic_h / 2);
        QorRemasterFlightView view;
        ASSERT_EQ(QorRemasterFlight_BuildView(&c, 1920, 1080, &view), 1);
        // For the first row this is atan(240 / 512), about 0.438 radians, and the scale is 1080 /
        // 480 = 2.25.
        EXPECT_FLOAT_EQ(view.camera.half_angle_y, atanf(k.classic_h / 2 / k.f));
        EXPECT_FLOAT_EQ(view.scale, 1080.0f / k.classic_h);
        EXPECT_FLOAT_EQ(view.camera.offset_x, 0.0f);
        EXPECT_FLOAT_EQ(view.camera.offset_y, 0.0f);
        // A point on the camera's down axis at the classic half height, seen from f away, lies on
        // the bottom edge of the output.
        float local[3], x, y;
        // Local coordinates are relative to the camera but run along the world's axes, so a
        // camera-space point is built from the rows: entries 6 to 8 are forward and 3 to 5 are
        // down.
        for (int i = 0; i < 3; ++i) local[i] = k.f * c.rows[6 + i] + k.classic_h / 2 * c.rows[3 + i];
        ASSERT_EQ(QorRemasterFlight_ProjectLocal(&view, local, &x, &y, nullptr), 1);
        EXPECT_NEAR(x, 960.0f, 0.05f);
        EXPECT_NEAR(y, 1080.0f, 0.05f);
    }
}

TEST(FlightView, APointOnTheCameraPlaneIsNotInFrontAndItsDepthIsStillWritten)
{
    const QorSnapshotCamera c = TurnedCamera();
    QorRemasterFlightView view;
    ASSERT_EQ(QorRemasterFlight_BuildView(&c, 640, 480, &view), 1);
    // depth starts at 99 so that the expected 0 shows that it was written although the call
    // reports failure.
    float x = -1, y = -1, depth = 99;
    // The camera's own position lies on its plane: depth exactly 0.
    const float local[3] = {0, 0, 0};
    EXPECT_EQ(QorRemasterFlight_ProjectLocal(&view, local, &x, &y, &depth), 0);
    EXPECT_EQ(depth, 0.0f);
    depth = 99;
    const KelvoWorldPos eye = {c.position[0], c.position[1], c.position[2]};
    EXPECT_EQ(QorRemasterFlight_ProjectWorldI32(&view, &eye, &x, &y, &depth), 0);
    EXPECT_EQ(depth, 0.0f);
    // Depth is signed: 50 units against the forward row gives -50, which lets a caller tell how
    // far behind a point lies.
    const float behind[3] = {-c.rows[6] * 50, -c.rows[7] * 50, -c.rows[8] * 50};
    EXPECT_EQ(QorRemasterFlight_ProjectLocal(&view, behind, &x, &y, &depth), 0);
    EXPECT_NEAR(depth, -50.0f, 1e-2f);
}

TEST(FlightView, TheThreeProjectionsAgreeUnderATurnedCameraWithOffsets)
{
    QorSnapshotCamera c = TurnedCamera();
    // An off-centre projection and a vertical shift are used because a centred camera would hide
    // an offset that one of the projections left out.
    c.viewport_center_x = 300, c.viewport_center_y = 250, c.projection_y_offset = -12;
    QorRemasterFlightView view;
    ASSERT_EQ(QorRemasterFlight_BuildView(&c, 800, 450, &view), 1);
    const float view_points[][3] = {{0, 0, 1000}, {120, -80, 700}, {-300, 200, 2500}};
    for (const auto &v : view_points) {
        float local[3];
        // Turns the camera-space point into world axes as the sum of the rows weighted by its
        // coordinates, which is the inverse of projecting onto them.
        for (int i = 0; i < 3; ++i) local[i] = v[0] * c.rows[i] + v[1] * c.rows[3 + i] + v[2] * c.rows[6 + i];
        float x0, y0, d0, x1, y1, d1, x2, y2;
        ASSERT_EQ(QorRemasterFlight_ProjectLocal(&view, local, &x0, &y0, &d0), 1);
        // The tolerance grows with distance, 0.1 units at a depth of 1000, as float error does.
        EXPECT_NEAR(d0, v[2], v[2] * 1e-4f);
        ASSERT_EQ(QorRemasterFlight_ProjectView(&view, v, &x2, &y2), 1);
        EXPECT_NEAR(x0, x2, 0.05f);
        EXPECT_NEAR(y0, y2, 0.05f);
        // The same point as an integer world position far from the world's centre.
        const KelvoWorldPos world = {c.position[0] + (int32_t)lroundf(local[0]),
                                     c.position[1] + (int32_t)lroundf(local[1]),
                                     c.position[2] + (int32_t)lroundf(local[2])};
        ASSERT_EQ(QorRemasterFlight_ProjectWorldI32(&view, &world, &x1, &y1, &d1), 1);
        // The integer position is rounded by up to half a unit on each axis, so this comparison
        // allows 0.6 of a pixel where the one between the float paths allows 0.05.
        EXPECT_NEAR(x0, x1, 0.6f);
        EXPECT_NEAR(y0, y1, 0.6f);
    }
    // The projection centre moves the view's centre: (300, 250 - 12) of 640 x 480.
    float x, y;
    const float ahead[3] = {0, 0, 1000};
    ASSERT_EQ(QorRemasterFlight_ProjectView(&view, ahead, &x, &y), 1);
    // In output pixels the centre is x = 375 and y = 223.125, and no longer the middle at 400 and
    // 225.
    EXPECT_NEAR(x, 300.0f / 640.0f * 800.0f, 0.05f);
    EXPECT_NEAR(y, 238.0f / 480.0f * 450.0f, 0.05f);
    const float on_plane[3] = {10, 10, 0};
    EXPECT_EQ(QorRemasterFlight_ProjectView(&view, on_plane, &x, &y), 0);
    const KelvoWorldPos p = {0, 0, 0};
    // Depth may be left out, as the earlier calls do, but a missing x refuses the call.
    EXPECT_EQ(QorRemasterFlight_ProjectWorldI32(&view, &p, nullptr, &y, nullptr), 0);
    EXPECT_EQ(QorRemasterFlight_ProjectWorldI32(nullptr, &p, &x, &y, nullptr), 0);
}

TEST(FlightView, TheQuaternionGivesTheRowsBackInEachOfItsFourBranches)
{
    // Trace positive; then the largest diagonal entry x, y and z (half turns about each axis).
    float rows[4][9];
    // The yaw and pitch are small, so the trace is about 2.8 and the first branch is taken.
    TurnedRows(0.4f, 0.2f, rows[0]);
    const float about_x[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    const float about_y[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    // Not quite a half turn, so that the off-diagonal entries take part: 0.96 squared plus 0.28
    // squared is 1. The trace is -0.92 and the z entry is the largest on the diagonal.
    const float about_z[9] = {-0.96f, -0.28f, 0, 0.28f, -0.96f, 0, 0, 0, 1};
    memcpy(rows[1], about_x, sizeof about_x);
    memcpy(rows[2], about_y, sizeof about_y);
    memcpy(rows[3], about_z, sizeof about_z);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        QorSnapshotCamera c = TurnedCamera();
        memcpy(c.rows, rows[k], sizeof c.rows);
        QorRemasterFlightView view;
        ASSERT_EQ(QorRemasterFlight_BuildView(&c, 64, 48, &view), 1);
        float back[9];
        // The matrices are compared and not the quaternions, because a quaternion and its negative
        // describe the same rotation.
        fl_quat_to_mat3(view.camera.orientation, back);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(back[i], rows[k][i], 1e-5f) << i;
    }
}

// ---- On the GPU ----

using demo_craft::ReadHalfPixels;

// These numbers have to match the type table loaded in SetUp, where type 5 leads to the name cubea
// and type 6 to DEMOFIGHTER.
constexpr int32_t kCubeType = 5, kFighterType = 6;

// Gives each case a running platform, a private game data directory, the shipped resource files
// and a snapshot that holds only a camera. No model exists until a case calls Models(). The base
// class comes first in SetUp and last in TearDown, because the VFS and the device belong to it.
class FlightGpu : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        // Clears what an earlier test may have left, before the roots change, so that nothing
        // loaded from another directory is carried over.
        QorRemasterFlight_Shutdown();
        QorRemasterShip_Shutdown();
        QorRemasterShip_Configure(45.0f, 1.0f, 1.5f, 2.0f, 0);
        // The VFS belongs to the platform, so its roots are remembered here and put back in
        // TearDown. An empty saved string means there was no root to restore.
        const char *root = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA);
        saved_root = root ? root : "";
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()), 1);
        // The flight reads its shipped render settings from the resource root.
        const char *resources = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES);
        saved_resources = resources ? resources : "";
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES,
                                   (velmora_test::BinaryDir() + "/resources").c_str()),
                  1);
        char policy_error[256] = "";
        ASSERT_EQ(QorRemasterOptMesh_Init(Kelvo_GetVfs(), policy_error, sizeof policy_error), 1) << policy_error;
        // Types 5 and 6 lead through definitions 3 and 4 to the two model names that Models()
        // publishes. Type 237 names list 1000, the sprite group that the glow and effects cases
        // look up.
        std::string types =
            "velmora-model-types 1\n"
            "type 5 kind=1 def=3\n"
            "def 3 name=cubea\n"
            "type 6 kind=1 def=4\n"
            "def 4 name=DEMOFIGHTER\n"
            "type 237 list_flags=2 kind=0x0E flags=0xA1 list=1000\n";
        char error[256];
        ASSERT_TRUE(ModelType_LoadTypeDataText("types.txt", &types[0], error, sizeof error)) << error;
        assets = QorRemasterAssets_Create(dir.Join("remaster").c_str(), 0);
        ASSERT_NE(assets, nullptr);
        // The parentheses value-initialise the snapshot, so its counts start at 0 and a case adds
        // only what it needs.
        snapshot.reset(new QorSnapshot());
        QorSnapshotCamera &c = snapshot->camera;
        c.valid = 1;
        c.position[0] = 100000, c.position[1] = -40000, c.position[2] = 7000;
        TurnedRows(0.5f, -0.2f, c.rows);
        c.projection_scale = 512;
        c.viewport_width = 640, c.viewport_height = 480;
        c.viewport_center_x = 320, c.viewport_center_y = 240;
        // 0xFFFF means that no object is the camera's focus or the player's craft; cases that need
        // an anchor set these to the slot of an object they add.
        c.focus_slot = c.craft_slot = 0xFFFF;
        snapshot->scene_kind = 2;
    }
    void TearDown() override
    {
        // The flight goes first, while the ship registry and the assets it draws with still exist.
        QorRemasterFlight_Shutdown();
        QorRemasterShip_Shutdown();
        QorRemasterOptMesh_Reset();
        QorRemasterAssets_Destroy(assets);
        // A table with only its header line removes the types this fixture added, so that they do
        // not reach later tests.
        std::string empty = "velmora-model-types 1\n";
        ModelType_LoadTypeDataText("types.txt", &empty[0], nullptr, 0);
        if (!saved_root.empty()) KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, saved_root.c_str());
        if (!saved_resources.empty())
            KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, saved_resources.c_str());
        render_test::Platform::TearDown();
    }
    // A .glb cube and the demo data's fighter, in the published ship registry.
    void Models()
    {
        // The demo files are written before the sync below, which reads the fighter from them,
        // while the cube comes from a .glb made here in memory.
        ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
        mkdir(dir.Join("remaster").c_str(), 0755);
        mkdir(dir.Join("remaster/models").c_str(), 0755);
        const float centre[3] = {0, 0, 0};
        const uint8_t colors[4][4] = {{200, 180, 160, 255}, {128, 128, 255, 255}, {0, 255, 0, 255}, {0, 0, 0, 255}};
        formats::GlbDocument doc = scene_mesh_test::Document({scene_mesh_test::Cube(1.0f, centre)}, 1);
        scene_mesh_test::AddAtlases(doc, colors);
        const std::vector<uint8_t> glb = formats::GlbWrite(doc);
        FILE *f = fopen(dir.Join("remaster/models/cubea.glb").c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(glb.data(), 1, glb.size(), f);
        fclose(f);
        snapshot->opt_generation = 1;
        snapshot->opt_asset_count = 2;
        snprintf(snapshot->opt_assets[0].name, 40, "cubea");
        snprintf(snapshot->opt_assets[1].name, 40, "DEMOFIGHTER");
        // Publishing takes three steps in this order: record the uploads, submit them, then commit
        // the batch. The meshes are looked up by name only after the commit, so a case that adds
        // models has to keep the same sequence.
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        ASSERT_EQ(QorRemasterShip_SyncAssets(cb, snapshot.get(), 0, 0), 1);
        ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        QorRemasterShip_CommitSyncBatch();
        ASSERT_NE(QorRemasterShip_MeshForName("cubea"), nullptr);
        ASSERT_NE(QorRemasterShip_MeshForName("DEMOFIGHTER"), nullptr);
    }
    // An object of a type at view-space (x, y, z) of the snapshot's camera.
    QorSnapshotFlightObject &Object(uint16_t slot, uint16_t type, float x, float y, float z, uint8_t genus = 1)
    {
        // The returned reference points into the snapshot itself, so a case can go on changing the
        // object between frames without adding it again.
        QorSnapshotFlightObject &o = snapshot->flight_objects[snapshot->flight_object_count++];
        o = {};
        o.slot = slot;
        // Effects name their owner by slot and signature together, so each object gets a signature
        // that differs from its slot.
        o.signature = (uint16_t)(slot + 100);
        o.type = type;
        o.genus = genus;
        o.slot_class = 1;
        o.render_region = snapshot->camera.region;
        const float *r = snapshot->camera.rows;
        // Camera-space x, y and z are carried into world axes through the rows and rounded to
        // whole units: an object at (0, 0, 400) stands 400 units along the forward row from the
        // camera.
        for (int i = 0; i < 3; ++i)
            o.position[i] = snapshot->camera.position[i] + (int32_t)lroundf(x * r[i] + y * r[3 + i] + z * r[6 + i]);
        o.yaw = 9000, o.pitch = 3000;
        return o;
    }
    void KeyLight(float x, float y, float z)
    {
        // The direction points towards the light, in world axes, and is stored as given without
        // being normalised. A case that thinks in camera terms has to convert through the camera's
        // rows first.
        QorSnapshotLight &l = snapshot->lights[snapshot->light_count++];
        l = {};
        l.direction[0] = x, l.direction[1] = y, l.direction[2] = z;
        l.intensity = 1.0f;
        l.red = l.green = l.blue = 1.0f;
    }
    // One frame recorded and submitted; its output.
    KelvoTexture *Render(int32_t w, int32_t h, int32_t direct = 0, std::string *failure = nullptr)
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        EXPECT_NE(cb, nullptr);
        // The returned texture belongs to the flight, so cases only read it and do not destroy it.
        KelvoTexture *out = QorRemasterFlight_Render(cb, snapshot.get(), assets, w, h, direct);
        // Copied while the command buffer is still held, since it is given up by the submit or the
        // cancel that follows.
        if (failure) *failure = cb->failed ? cb->failure : "";
        // Each acquired buffer ends in exactly one of two ways. A frame that gave no output or
        // marked the buffer as failed is cancelled, so nothing half recorded is submitted.
        if (out && !cb->failed)
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        else
            Kelvo_CancelCommandBuffer(cb);
        return out;
    }
    velmora_test::TempDir dir;
    std::string saved_root, saved_resources;
    QorRemasterAssets *assets = nullptr;
    std::unique_ptr<QorSnapshot> snapshot;
};

TEST_F(FlightGpu, AnInvalidCameraGivesNothingAndChangesNoState)
{
    snapshot->camera.valid = 0;
    EXPECT_EQ(Render(64, 48), nullptr);
    // With no scene after the refused call, the camera check is shown to come before any target is
    // created.
    EXPECT_EQ(QorRemasterFlight_Scene(), nullptr);
    EXPECT_EQ(QorRemasterFlight_FrameView(), nullptr);
    snapshot->camera.valid = 1;
    // The camera is valid again here, so it is the width of 0 that gets refused.
    EXPECT_EQ(Render(0, 48), nullptr);
    EXPECT_EQ(QorRemasterFlight_Scene(), nullptr);
}

TEST_F(FlightGpu, ASizeChangeRecreatesTheTargetsOnce)
{
    LogCapture log;
    ASSERT_NE(Render(64, 48), nullptr);
    KelvoScene *first = QorRemasterFlight_Scene();
    ASSERT_NE(Render(64, 48), nullptr);
    EXPECT_EQ(QorRemasterFlight_Scene(), first) << "the same size keeps the scene";
    KelvoTexture *out = Render(96, 64);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 96);
    EXPECT_EQ(out->height, 64);
    EXPECT_EQ(log.Count("flight render targets: 64x48"), 1);
    EXPECT_EQ(log.Count("flight render targets: 96x64"), 1);
    // Three frames were drawn at two sizes, so two creations in all means the repeated size made
    // nothing.
    EXPECT_EQ(log.Count("flight render targets:"), 2);
}

TEST_F(FlightGpu, TheLightPoolKeeps256AndCountsTheRestAsDropped)
{
    // Explosions of type 300 cast a light each and are not drawn.
    for (uint16_t i = 0; i < 258; ++i) Object(i, 300, (float)(i % 20) * 50, 0, 2000, 13);
    ASSERT_NE(Render(64, 48), nullptr);
    // Of 258 explosions the first 256 fill the pool and the remaining 2 are only counted.
    uint32_t count = 0, dropped = 0;
    QorRemasterFlight_GetFramePointLightCounts(&count, &dropped, nullptr);
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(dropped, 2u);
    EXPECT_EQ(QorRemasterFlight_Scene()->light_count, 256u);
    EXPECT_EQ(QorRemasterFlight_Scene()->instance_count, 0u) << "explosions are not meshes";
}

TEST_F(FlightGpu, TheAnchorIsDrawnOnlyInExternalViewOrFilmPlayback)
{
    Models();
    KeyLight(0.3f, -0.5f, 0.8f);
    Object(7, kCubeType, -300, 0, 2000);
    Object(8, kFighterType, 300, 0, 2000);
    snapshot->camera.focus_slot = 7;
    // The shadow mode decides whether a hidden anchor is still expected as a caster, so it is read
    // and not assumed.
    KelvoSceneShadowSettings shadows = {};
    QorRemasterFlight_GetShadows(&shadows);
    // Slot 7 is the anchor. Seen from inside it leaves 1 instance of the 2 objects; an external
    // view or film playback brings it back to 2.
    struct Case {
        uint8_t exterior, film;
        uint32_t instances;
    } cases[] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 2}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.exterior * 10 + k.film);
        snapshot->camera.exterior_view = k.exterior;
        snapshot->camera.film_overlay = k.film;
        ASSERT_NE(Render(64, 48), nullptr);
        KelvoScene *scene = QorRemasterFlight_Scene();
        EXPECT_EQ(scene->instance_count, k.instances);
        // The caster list holds meshes that only throw a shadow. A drawn anchor is already an
        // instance, so the list is empty then, and it is empty as well when shadows are off.
        const uint32_t casters = k.instances == 1 && shadows.mode != 0 ? 1u : 0u;
        EXPECT_EQ(scene->caster_count, casters) << "the anchor only casts its shadow";
    }
    // Without a directional light there is no shadow light: the anchor is left out altogether.
    snapshot->light_count = 0;
    snapshot->camera.exterior_view = snapshot->camera.film_overlay = 0;
    ASSERT_NE(Render(64, 48), nullptr);
    EXPECT_EQ(QorRemasterFlight_Scene()->instance_count, 1u);
    EXPECT_EQ(QorRemasterFlight_Scene()->caster_count, 0u);
}

// The key light casts shadows from the shipped settings; the video option's shadow quality picks
// the atlas, and the log and the flight's statistics report it.
TEST_F(FlightGpu, TheShadowQualityPicksTheAtlasThatTheStatisticsReport)
{
    Models();
    KeyLight(0.3f, -0.5f, 0.8f);
    Object(7, kCubeType, -300, 0, 2000);
    Object(8, kFighterType, 300, 0, 2000);
    KelvoSceneDirectionalShadowStats stats;
    QorRemasterFlight_GetShadowStats(&stats);
    EXPECT_EQ(stats.active, 0) << "no scene yet";
    struct Case {
        uint32_t quality;
        int32_t atlas;
    } cases[] = {{0, 4096}, {1, 8192}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.quality);
        LogCapture log;
        // The current options are read first, so that writing them back changes the shadow quality
        // alone.
        QorModernVideoOptions options = {};
        QorRemaster_GetVideoOptions(&options);
        options.shadow_quality = k.quality;
        QorRemaster_SetVideoOptions(&options);
        // The failure text goes into the assertion below, which would otherwise only report a null
        // texture.
        std::string failure;
        ASSERT_NE(Render(64, 48, 0, &failure), nullptr) << failure;
        QorRemasterFlight_GetShadowStats(&stats);
        EXPECT_EQ(stats.active, 1);
        EXPECT_EQ(stats.atlas_size, k.atlas);
        // Which cascade catches the two craft depends on the split distances, so the sum over all
        // four is checked.
        EXPECT_GT(stats.casters[0] + stats.casters[1] + stats.casters[2] + stats.casters[3], 0);
        // The capture is new for each quality, so one line means that each change of size made the
        // atlas once.
        char line[64];
        snprintf(line, sizeof line, "directional shadow atlas: %d x %d", k.atlas, k.atlas);
        EXPECT_EQ(log.Count(line), 1);
    }
}

// The lighting block the frame queued.
std::vector<float> PbrBlock(KelvoScene *scene)
{
    // Takes the first block queued for stage 1, slot 1, and copies it, because the data belongs to
    // the scene's current frame. The size is in bytes, hence the division by 4. An empty result
    // means that no such block was queued, and the caller asserts against it.
    for (uint32_t i = 0; i < scene->blob_count; ++i)
        if (scene->blobs[i].stage == 1 && scene->blobs[i].slot == 1)
            return std::vector<float>((const float *)scene->blobs[i].data,
                                      (const float *)scene->blobs[i].data + scene->blobs[i].size / 4);
    return {};
}

TEST_F(FlightGpu, TheDefaultHangarLightIsReplacedOnlyWhenItIsAlone)
{
    snapshot->camera.hangar = 1;
    QorRemasterHangarLightingSettings hangar = {};
    QorRemasterFlight_GetHangarLighting(&hangar);
    // Loads the settings before the expected values are read, so that they are the ones the frames
    // will use.
    ASSERT_TRUE(QorRemasterFlight_InitConfig(Kelvo_GetVfs()));
    QorRemasterFlight_GetHangarLighting(&hangar);
    ASSERT_TRUE(hangar.enabled) << "the shipped settings light the hangar";
    // This exact light alone is what the flight swaps for the configured hangar light. Beside a
    // second light it is kept, and a different light alone is kept too.
    const QorSnapshotLight standard = {{0, 0, 1}, 0.75f, 1, 1, 1, 0};
    const QorSnapshotLight other = {{0, 1, 0}, 0.5f, 1, 0.5f, 0.5f, 0};
    struct Case {
        std::vector<QorSnapshotLight> lights;
        int replaced;
    } cases[] = {{{standard}, 1}, {{standard, other}, 0}, {{other}, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.lights.size() * 10 + k.replaced);
        snapshot->light_count = (uint32_t)k.lights.size();
        for (size_t i = 0; i < k.lights.size(); ++i) snapshot->lights[i] = k.lights[i];
        ASSERT_NE(Render(64, 48), nullptr);
        const std::vector<float> block = PbrBlock(QorRemasterFlight_Scene());
        ASSERT_FALSE(block.empty());
        // From here on the test rebuilds the whole lighting block independently of the frame,
        // beginning with the lights that the frame should have used.
        std::vector<QorSnapshotLight> expected = k.lights;
        if (k.replaced) {
            memcpy(expected[0].direction, hangar.direction, sizeof hangar.direction);
            expected[0].intensity = hangar.intensity;
            expected[0].red = hangar.color[0], expected[0].green = hangar.color[1], expected[0].blue = hangar.color[2];
        }
        const QorSnapshotLight *key =
            QorRemasterShip_SelectKeyDirectionalLight(expected.data(), (uint32_t)expected.size());
        float tint[3] = {1, 1, 1}, c[3], m = 0;
        const float channels[3] = {key->red, key->green, key->blue};
        for (int i = 0; i < 3; ++i) {
            const float s = channels[i];
            // Converts an sRGB channel to linear light and scales it by intensity: 0.5 becomes
            // about 0.214, and at an intensity of 0.5 about 0.107.
            c[i] = (s <= 0.04045f ? s / 12.92f : powf((s + 0.055f) / 1.055f, 2.4f)) * key->intensity;
            m = c[i] > m ? c[i] : m;
        }
        // The tint keeps the strongest channel at 1 and pulls the others down, less so for a dim
        // light. For the second light m is 0.5, so green gives (0.214 - 1) * 0.5 + 1, about 0.607.
        for (int i = 0; i < 3; ++i) tint[i] = (c[i] / m - 1.0f) * (m < 1 ? m : 1) + 1.0f;
        float ambient[6][3];
        // The first four faces of the ambient cube are the sides, then come the ceiling and the
        // floor.
        for (int f = 0; f < 6; ++f)
            for (int i = 0; i < 3; ++i)
                ambient[f][i] = tint[i] * (f < 4    ? hangar.ambient_sides
                                           : f == 4 ? hangar.ambient_ceiling
                                                    : hangar.ambient_floor);
        QorRemasterPointLightSettings point = {};
        QorRemasterFlight_GetPointLights(&point);
        // No light in the frame's pool: its shading record stays cleared.
        const float point_block[4] = {0, 0, 0, 0};
        KelvoSceneSsaoSettings ssao = {};
        QorRemasterFlight_GetSsao(&ssao);
        // The middle pair is the output size and has to match the 64 x 48 passed to Render.
        const float ao[5] = {ssao.intensity, ssao.power, 64, 48, ssao.direct};
        const float eye[3] = {0, 0, 0};
        float want[QOR_REMASTER_PBR_ENV_BYTES / 4];
        QorRemasterShip_BuildPbrEnvBlock(expected.data(), (uint32_t)expected.size(), nullptr, eye,
                                         ssao.quality > 0 && ssao.intensity > 0 ? ao : nullptr,
                                         point.enabled ? point_block : nullptr, ambient, nullptr, want);
        ASSERT_EQ(block.size(), QOR_REMASTER_PBR_ENV_BYTES / 4);
        // The whole block is compared, so a new field in it has to be filled in the same way on
        // both sides.
        for (size_t i = 0; i < block.size(); ++i) EXPECT_FLOAT_EQ(block[i], want[i]) << i;
    }
}

// In the hangar the game's own light gives way to the shipped hangar light, which shines down from
// the ceiling: a floor (a box's top seen from above) is lit beyond the hangar's ambient light, in
// every row, and a ceiling (a box's underside seen from below) keeps the ambient light alone.
TEST_F(FlightGpu, TheHangarLightShinesDownOnTheFloorAndLeavesTheCeilingToTheAmbient)
{
    Models();
    ASSERT_TRUE(QorRemasterFlight_InitConfig(Kelvo_GetVfs()));
    snapshot->camera.hangar = 1;
    snapshot->light_count = 1;
    // The same values as the standard light of the case above, so the flight replaces it with the
    // shipped hangar light.
    snapshot->lights[0] = {{0, 0, 1}, 0.75f, 1, 1, 1, 0};
    QorRemasterHangarLightingSettings shipped = {};
    QorRemasterFlight_GetHangarLighting(&shipped);
    ASSERT_TRUE(shipped.enabled);
    constexpr int W = 160, H = 96;
    // Camera rows (right, down, forward): looking straight down, then straight up.
    const struct Case {
        const char *surface;
        float rows[9];
        int lit;
    } cases[] = {{"floor", {1, 0, 0, 0, -1, 0, 0, 0, -1}, 1}, {"ceiling", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.surface);
        memcpy(snapshot->camera.rows, k.rows, sizeof k.rows);
        snapshot->flight_object_count = 0;
        // The box is set square to the camera, so one flat face fills the middle of the picture
        // and each row should be lit alike.
        QorSnapshotFlightObject &box = Object(1, kCubeType, 0, 0, 400);
        box.yaw = box.pitch = box.roll = 0;
        // Each row's mean light over the middle of the box's face: with the hangar light, and
        // with its intensity at 0 (the ambient cube alone).
        double rows[2][H / 2] = {};
        for (int light = 0; light < 2; ++light) {
            QorRemasterHangarLightingSettings h = shipped;
            if (!light) h.intensity = 0;
            QorRemasterFlight_SetHangarLighting(&h);
            // Drops what earlier frames left for temporal effects, so that the lit and unlit
            // pictures do not bleed into each other.
            QorRemasterFlight_InvalidateHistory();
            KelvoTexture *out = Render(W, H);
            ASSERT_NE(out, nullptr);
            const std::vector<float> px = ReadHalfPixels(out);
            ASSERT_EQ(px.size(), (size_t)W * H * 4);
            // Covers picture rows 24 to 71 and columns 68 to 91, which is 24 pixels a row and the
            // divisor below. The arrays are indexed from 0, so picture row 24 is stored at 0.
            for (int y = H / 4; y < 3 * H / 4; ++y) {
                double sum = 0;
                for (int x = W / 2 - 12; x < W / 2 + 12; ++x) {
                    const float *p = &px[((size_t)y * W + x) * 4];
                    sum += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
                }
                rows[light][y - H / 4] = sum / 24;
            }
        }
        // Setters change state that outlives the loop, so the shipped light is put back before the
        // next surface.
        QorRemasterFlight_SetHangarLighting(&shipped);
        // Index 24 is the picture's middle row. A box missing from the view would fail here with a
        // clear message, before the comparisons of light.
        ASSERT_GT(rows[0][H / 4], 0.005) << "the box's face shows under the ambient light";
        for (int y = 0; y < H / 2; ++y) {
            SCOPED_TRACE(y + H / 4);
            // The two factors leave a wide gap: a lit floor must gain at least half again, while
            // the ceiling may vary by a tenth.
            if (k.lit)
                EXPECT_GT(rows[1][y], rows[0][y] * 1.5) << "the hangar light reaches the floor";
            else
                EXPECT_LT(rows[1][y], rows[0][y] * 1.1) << "the hangar light does not reach the ceiling";
        }
    }
}

// A large explosion 250 units before a craft's hull lights it up without washing it out: the game's
// light value (thousands) is its strength at the minimum distance, and one light brings no more
// than the contribution cap.
TEST_F(FlightGpu, AnExplosionBesideAHullLightsItWithoutWashingItOut)
{
    Models();
    ASSERT_TRUE(QorRemasterFlight_InitConfig(Kelvo_GetVfs()));
    QorRemasterPointLightSettings point = {};
    QorRemasterFlight_GetPointLights(&point);
    if (!point.enabled) GTEST_SKIP() << "the shipped settings turn point lights off";
    KeyLight(0, 0, 1);
    constexpr int W = 160, H = 96;
    Object(1, kCubeType, 0, 0, 400);
    std::vector<float> dark, lit;
    // The first round draws the box alone; the second adds the explosion to the same snapshot, so
    // the two pictures differ only by it.
    for (int burst = 0; burst < 2; ++burst) {
        if (burst) {
            QorSnapshotFlightObject &e = Object(2, 270, 0, 0, 150, 13);  // a large explosion at its height
            e.slot_subtype = 20;
        }
        QorRemasterFlight_InvalidateHistory();
        KelvoTexture *out = Render(W, H);
        ASSERT_NE(out, nullptr);
        // Confirms that the explosion became exactly one light before any pixel is judged.
        ASSERT_EQ(QorRemasterFlight_Scene()->light_count, (uint32_t)burst) << "the explosion's light";
        (burst ? lit : dark) = ReadHalfPixels(out);
    }
    // Over the hull (lit at all without the explosion): how much brighter, and how much of it white.
    double before = 0, after = 0;
    int hull = 0, white = 0;
    for (size_t i = 0; i < dark.size(); i += 4) {
        const double l0 = 0.2126 * dark[i] + 0.7152 * dark[i + 1] + 0.0722 * dark[i + 2];
        // The hull is picked out from the picture without the explosion, so both sums run over the
        // same pixels whatever the new light does to the background.
        if (l0 < 0.02) continue;
        ++hull;
        before += l0;
        after += 0.2126 * lit[i] + 0.7152 * lit[i + 1] + 0.0722 * lit[i + 2];
        // A pixel counts as washed out only when all three channels pass 0.9; a strong but
        // coloured light does not.
        white += lit[i] > 0.9f && lit[i + 1] > 0.9f && lit[i + 2] > 0.9f;
    }
    ASSERT_GT(hull, 400) << "the hull fills part of the view";
    EXPECT_GT(after, before * 1.2) << "the explosion lights the hull";
    // The limit is a tenth of the hull's pixels.
    EXPECT_LT(white * 10, hull) << white << " of " << hull << " hull pixels white";
}

// A point light's specular weight scales its highlight alone (at 0 only the diffuse light is left)
// and its diffuse wrap carries the light past a face's terminator, read back from the scene's
// linear colour: a light before the box for the highlight, one beside and behind its face for the
// wrap (182 pixels lit without it; 204 more with a wrap of 0.6).
TEST_F(FlightGpu, APointLightsSpecularWeightScalesItsHighlightAndItsWrapLightsPastTheTerminator)
{
    Models();
    ASSERT_TRUE(QorRemasterFlight_InitConfig(Kelvo_GetVfs()));
    QorRemasterPointLightSettings shipped = {};
    QorRemasterFlight_GetPointLights(&shipped);
    if (!shipped.enabled) GTEST_SKIP() << "the shipped settings turn point lights off";
    constexpr int W = 160, H = 96;
    // The box's pixels lit by a light at view-space (x, y, z) with the given weight and wrap, less
    // the same box without it.
    auto light_of = [&](float x, float y, float z, float weight, float wrap) {
        // Starts from the shipped settings each time, so that the weight and the wrap are the only
        // differences between two calls.
        QorRemasterPointLightSettings p = shipped;
        p.spec_weight = weight, p.diffuse_wrap = wrap;
        QorRemasterFlight_SetPointLights(&p);
        std::vector<float> frames[2];
        for (int lit = 0; lit < 2; ++lit) {
            // Resetting the count drops the previous round's objects, so the first frame holds the
            // box alone and the second the box and the explosion.
            snapshot->flight_object_count = 0;
            Object(1, kCubeType, 0, 0, 400);
            if (lit) Object(2, 270, x, y, z, 13).slot_subtype = 20;
            QorRemasterFlight_InvalidateHistory();
            EXPECT_NE(Render(W, H), nullptr);
            EXPECT_EQ(QorRemasterFlight_Scene()->light_count, (uint32_t)lit);
            // Reads the scene's own colour target and not the presented image, because differences
            // between frames are proportional to light only while the values are linear.
            frames[lit] = ReadHalfPixels(KelvoScene_SceneRt(QorRemasterFlight_Scene()));
        }
        // Each entry sums the change over the three channels for one pixel. It can be slightly
        // negative where nothing was lit.
        std::vector<double> added(frames[0].size() / 4);
        for (size_t i = 0; i < added.size(); ++i)
            for (int c = 0; c < 3; ++c) added[i] += frames[1][i * 4 + c] - frames[0][i * 4 + c];
        return added;
    };
    // The light keeps its place and only the weight goes 0, 1, 2, so the differences between these
    // pictures are the highlight alone.
    const std::vector<double> none = light_of(60, 40, 150, 0.0f, 0.0f), one = light_of(60, 40, 150, 1.0f, 0.0f),
                              two = light_of(60, 40, 150, 2.0f, 0.0f);
    QorRemasterFlight_SetPointLights(&shipped);
    ASSERT_EQ(none.size(), (size_t)W * H);
    double diffuse = 0, highlight = 0, off_line = 0;
    for (size_t i = 0; i < none.size(); ++i) {
        diffuse += none[i];
        highlight += one[i] - none[i];
        // The lobe grows with the weight in equal steps: what weight 0 leaves is the diffuse alone.
        off_line += fabs((two[i] - one[i]) - (one[i] - none[i]));
    }
    EXPECT_GT(diffuse, 1.0) << "weight 0 still lights the box";
    EXPECT_GT(highlight, diffuse * 0.005) << "weight 1 adds a highlight";
    EXPECT_LT(off_line, highlight * 0.05) << "the highlight scales with the weight";

    // This light stands 200 units to the side and 50 deeper than the box's centre, so much of the
    // visible surface faces away from it. The specular weight is 0, which leaves the wrap as the
    // only difference.
    const std::vector<double> hard = light_of(-200, 0, 450, 0.0f, 0.0f), wrapped = light_of(-200, 0, 450, 0.0f, 0.6f);
    QorRemasterFlight_SetPointLights(&shipped);
    int lit_hard = 0, past = 0;
    for (size_t i = 0; i < hard.size(); ++i) {
        lit_hard += hard[i] > 1e-3;
        // A pixel counts only if the unwrapped light added nothing to it and the wrapped one added
        // a visible amount, so brighter pixels on the near side do not help the test to pass.
        past += hard[i] <= 0.0 && wrapped[i] > 1e-3;
    }
    EXPECT_GT(lit_hard, 50) << "the light beside the box lights its near side";
    EXPECT_GT(past, 50) << "the wrapped light reaches pixels the unwrapped one leaves dark";
}

TEST_F(FlightGpu, HideHudDrawsTheImageWithoutAnyHudLayer)
{
    ASSERT_NE(Render(64, 48), nullptr);
    EXPECT_EQ(fl_present_layers_drawn(), 6) << "the image and five HUD layers";
    // The preview is a switch in the flight's own state and not in the snapshot, so it has to be
    // turned off again by whoever turned it on.
    QorRemasterFlight_SetHyperspaceTunnelPreview(1);
    ASSERT_NE(Render(64, 48), nullptr);
    EXPECT_EQ(fl_present_layers_drawn(), 1) << "the image alone";
    QorRemasterFlight_SetHyperspaceTunnelPreview(0);
}

// The mean luminance of a frame's picture.
double MeanLight(const std::vector<float> &px)
{
    // The weights are those of linear Rec. 709 luminance and sum to 1, so a white picture gives 1.
    // The picture must not be empty.
    double sum = 0;
    for (size_t i = 0; i < px.size(); i += 4) sum += 0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2];
    return sum / (double)(px.size() / 4);
}

TEST_F(FlightGpu, TheTunnelPreviewFillsTheViewAndLightsTheCockpitWithItsOwnKeyLight)
{
    Models();
    KeyLight(0, 0, 1);
    // The craft sits exactly at the camera, as the player's own does, and the next line ties it to
    // the camera by slot. The generated cube serves as its cockpit model.
    QorSnapshotFlightObject &craft = Object(7, 6, 0, 0, 0);
    snapshot->camera.craft_slot = snapshot->camera.focus_slot = 7;
    snapshot->camera.cockpit_view = 1;
    snapshot->cockpit.valid = 1;
    snapshot->cockpit.look = 1;
    snprintf(snapshot->cockpit.model_name, 40, "cubea");
    craft.yaw = 0, craft.pitch = 0;
    KelvoTexture *out = Render(96, 54);
    ASSERT_NE(out, nullptr);
    // Measured before the next frame is drawn, because the flight may draw into the same texture
    // again.
    const double space = MeanLight(ReadHalfPixels(out));
    QorRemasterFlight_SetHyperspaceTunnelPreview(1);
    out = Render(96, 54);
    // Turning the preview off here does not affect the checks below, which read the record and the
    // picture of the frame already drawn.
    QorRemasterFlight_SetHyperspaceTunnelPreview(0);
    ASSERT_NE(out, nullptr);
    const FlHyperspaceFrameInfo *info = fl_hyperspace_frame_info();
    EXPECT_EQ(info->drawn, 1);
    EXPECT_EQ(info->craft_found, 1);
    EXPECT_EQ(info->cockpit, 1);
    EXPECT_EQ(info->directional_count, 1u) << "the tunnel's key light, not the snapshot's";
    EXPECT_EQ(info->environment, 1);
    // The time has to stay within one period of 4096, starting from 0.
    EXPECT_GE(info->time, 0.0f);
    EXPECT_LT(info->time, 4096.0f);
    // The basis is orthonormal and comes from the craft, not the default.
    const float *b = info->frame.basis;
    // Each row of the basis must have length 1; the check after the loop covers the right angle
    // between the first two.
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(b[a * 3] * b[a * 3] + b[a * 3 + 1] * b[a * 3 + 1] + b[a * 3 + 2] * b[a * 3 + 2], 1.0f, 1e-4f);
    EXPECT_NEAR(b[0] * b[3] + b[1] * b[4] + b[2] * b[5], 0.0f, 1e-4f);
    // Entries 4 and 8 are -1 and 1 in the fallback basis used without a craft, so finding both
    // would mean that the craft was not used.
    EXPECT_FALSE(b[4] == -1.0f && b[8] == 1.0f) << "the craft's own frame under a turned camera";
    EXPECT_EQ(QorRemasterFlight_Scene()->instance_count, 1u) << "the cockpit alone: no craft";
    EXPECT_EQ(fl_present_layers_drawn(), 1) << "the HUD is hidden";
    const std::vector<float> px = ReadHalfPixels(out);
    EXPECT_GT(MeanLight(px), space + 0.05) << "the tunnel fills the view";
    int lit = 0;
    // Blue above a low threshold marks a pixel that the tunnel reached; nine in ten of the 96 x 54
    // pixels have to pass.
    for (size_t i = 0; i < px.size(); i += 4) lit += px[i + 2] > 0.01f;
    EXPECT_GT(lit, (int)(px.size() / 4) * 9 / 10) << "everywhere";
}

TEST_F(FlightGpu, AJumpFrameDrawsOnlyTheTunnelCockpitAndPointLightsByItsPhase)
{
    Models();
    KeyLight(0, 0, 1);
    Object(3, 5, 0, 0, 40);  // a craft ahead, never drawn in a jump
    // The phase is held both by the camera and by the snapshot, and the test keeps the two equal
    // here and in each round below.
    snapshot->camera.hyperspace_phase = snapshot->hyperspace_phase = 4;
    snapshot->hyperspace_ticks = 300;
    snapshot->camera.cockpit_view = 1;
    snapshot->cockpit.valid = 1;
    snapshot->cockpit.look = 1;
    snprintf(snapshot->cockpit.model_name, 40, "cubea");
    QorRemasterHyperspaceTunnelSettings tunnel = {};
    QorRemasterFlight_GetHyperspaceTunnel(&tunnel);
    // The inputs are with_craft, the phase, the view and the key strength; instances, directional
    // and drawn are what the frame's record should show for them.
    struct Case {
        const char *name;
        int with_craft;
        uint8_t phase, cockpit_view;
        float key_strength;
        uint32_t instances, directional;
        int drawn;
    } cases[] = {
        {"no player's craft: default basis, no cockpit", 0, 4, 1, 1.0f, 0, 1, 1},
        {"tunnel with its key light and the cockpit", 1, 4, 1, 1.0f, 1, 1, 1},
        {"tunnel without a key light: no directional light", 1, 4, 1, 0.0f, 1, 0, 1},
        {"external view: tunnel and point lights only", 1, 4, 0, 1.0f, 0, 1, 1},
        {"departure streaks keep the snapshot's lights", 1, 2, 1, 1.0f, 1, 1, 1},
        {"a phase with nothing to prepare draws the cockpit", 1, 1, 1, 1.0f, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the craft ahead, which is object 0, and drops the player's craft that an earlier
        // round may have added.
        snapshot->flight_object_count = 1;
        snapshot->camera.craft_slot = snapshot->camera.focus_slot = 0xFFFF;
        if (c.with_craft) {
            Object(7, 6, 0, 0, 0);
            snapshot->camera.craft_slot = snapshot->camera.focus_slot = 7;
        }
        snapshot->camera.hyperspace_phase = snapshot->hyperspace_phase = c.phase;
        snapshot->camera.cockpit_view = c.cockpit_view;
        snapshot->streak_count = 40;
        // Spreads the 40 streaks along x from -1000 to 950. The last field reaches 39 * 1600 =
        // 62400, which still fits its 16 bits.
        for (uint32_t i = 0; i < 40; ++i)
            snapshot->streaks[i] = {{(int32_t)i * 50 - 1000, 3000, 200}, 30, (uint16_t)(i * 1600)};
        QorRemasterHyperspaceTunnelSettings t = tunnel;
        t.mesh_key_strength = c.key_strength;
        QorRemasterFlight_SetHyperspaceTunnel(&t);
        ASSERT_NE(Render(64, 36), nullptr);
        const FlHyperspaceFrameInfo *info = fl_hyperspace_frame_info();
        EXPECT_EQ(QorRemasterFlight_Scene()->instance_count, c.instances);
        // The cockpit flag and the instance count agree in each round because the cockpit is the
        // only mesh a jump frame may draw.
        EXPECT_EQ(info->cockpit, (int)c.instances);
        EXPECT_EQ(info->directional_count, c.directional);
        EXPECT_EQ(info->drawn, c.drawn);
        if (!c.with_craft) {
            // Without a craft there is nothing to orient the tunnel by, so the fixed fallback
            // basis is expected, value for value.
            const float want[9] = {1, 0, 0, 0, -1, 0, 0, 0, 1};
            for (int i = 0; i < 9; ++i) EXPECT_EQ(info->frame.basis[i], want[i]);
        }
    }
    QorRemasterFlight_SetHyperspaceTunnel(&tunnel);
}

TEST_F(FlightGpu, AJumpLeavesTheCraftsJumpPulsesOutOfItsPointLights)
{
    Object(7, 6, 0, 0, 0);
    snapshot->camera.craft_slot = snapshot->camera.focus_slot = 7;
    snapshot->camera.hyperspace_phase = snapshot->hyperspace_phase = 4;
    snapshot->light_pulses_active = 1;
    // Places the frame 50 after the start of pulses with a period of 100, so each of them is under
    // way when it is drawn.
    snapshot->time = 1050;
    // Four pulses are active, and all but pulse 0 belong to the jump, so a single point light must
    // remain.
    for (int n : {0, 3, 4, 5}) {
        QorSnapshotLightPulse &p = snapshot->light_pulses[n];
        p.active = 1;
        p.start_time = 1000;
        p.period = 100, p.rate = 0.01f;
        p.intensity = 4, p.range = 500;
        p.colour[0] = 1, p.colour[1] = 0.5f;
    }
    ASSERT_NE(Render(64, 36), nullptr);
    EXPECT_EQ(fl_hyperspace_frame_info()->point_lights, 1u) << "pulses 3, 4 and 5 are left out";
}

TEST_F(FlightGpu, AMapSnapshotWithoutAValidMapCaptureIsNoFrame)
{
    snapshot->camera.map_mode = 1;
    EXPECT_EQ(Render(64, 48), nullptr);
    // Only this flag changes between the two renders, so it is what decides whether a map snapshot
    // gives a frame.
    snapshot->flight_map.active = 1;
    EXPECT_NE(Render(64, 48), nullptr) << "a valid capture draws the map view";
    EXPECT_EQ(fl_present_layers_drawn(), 5) << "the image, three HUD layers without the boxes, and the map text";
}

// The summed luminance of each half of a frame's picture, and the count of its distinct shades.
void HalfLight(const std::vector<float> &px, int w, int h, double sum[2], size_t shades[2])
{
    for (int half = 0; half < 2; ++half) {
        // Luminance is sorted into steps of 1/200, so the set's size counts shades that differ
        // visibly and not float noise. Pixels at or below 0.02 count towards the sum but not as
        // shades.
        std::set<int> seen;
        sum[half] = 0;
        for (int y = 0; y < h; ++y)
            for (int x = half * w / 2; x < (half + 1) * w / 2; ++x) {
                const float *p = &px[((size_t)y * w + x) * 4];
                const float l = 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
                sum[half] += l;
                if (l > 0.02f) seen.insert((int)(l * 200));
            }
        shades[half] = seen.size();
    }
}

TEST_F(FlightGpu, AGeneratedGlbCraftAndADemoOptCraftBothShowLit)
{
    Models();
    // One craft stands on each side of the view's centre, so each half of the picture can be
    // judged separately.
    Object(1, kCubeType, -130, 0, 600);
    Object(2, kFighterType, 150, 0, 900);
    KelvoTexture *out = Render(160, 96);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(QorRemasterFlight_Scene()->instance_count, 2u);
    // The frame without a directional light is the reference: whatever shines on its own, such as
    // the stars, is in both sums and cancels out.
    double dark[2];
    size_t dark_shades[2];
    HalfLight(ReadHalfPixels(out), 160, 96, dark, dark_shades);
    // The key light from the view's right and a little behind the camera (towards the light).
    const float *r = snapshot->camera.rows;
    // Builds the world direction from camera axes, 0.9 to the right and 0.4 back towards the
    // viewer.
    KeyLight(r[0] * 0.9f - r[6] * 0.4f, r[1] * 0.9f - r[7] * 0.4f, r[2] * 0.9f - r[8] * 0.4f);
    out = Render(160, 96);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(QorRemasterFlight_Scene()->instance_count, 2u);
    const std::vector<float> px = ReadHalfPixels(out);
    // Setting this variable to a path writes the lit picture there as a binary PPM, for looking at
    // a failure. Values above 1 are cut off at 255.
    if (getenv("VELMORA_DUMP_FLIGHT_FRAME")) {
        FILE *f = fopen(getenv("VELMORA_DUMP_FLIGHT_FRAME"), "wb");
        fprintf(f, "P6 160 96 255\n");
        for (size_t i = 0; i < px.size(); i += 4)
            for (int c = 0; c < 3; ++c) fputc((int)(fminf(px[i + c], 1.0f) * 255), f);
        fclose(f);
    }
    double lit[2];
    size_t shades[2];
    HalfLight(px, 160, 96, lit, shades);
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half);
        // The demo fighter's hull is its authored mid grey: the light adds about 30 there.
        EXPECT_GT(lit[half], dark[half] + 20) << "the craft in this half is lit by the key light (stars lie behind)";
        EXPECT_GT(shades[half], 12u) << "shaded and textured, not one flat colour";
        // The faces towards the light, on the right of each silhouette, are the brighter ones.
        int min_x = 160, max_x = -1;
        // Finds the craft's extent from left to right within its half, using green above 0.02 as
        // the mark of a covered pixel.
        for (int y = 0; y < 96; ++y)
            for (int x = half * 80; x < half * 80 + 80; ++x)
                if (px[((size_t)y * 160 + x) * 4 + 1] > 0.02f)
                    min_x = x < min_x ? x : min_x, max_x = x > max_x ? x : max_x;
        ASSERT_LT(min_x, max_x);
        double side[2] = {0, 0};
        int n[2] = {0, 0};
        // Compares the outer thirds and leaves out the middle one. For columns 20 to 59 a third is
        // 13, so the left side is below 33 and the right side above 46.
        const int third = (max_x - min_x) / 3;
        for (int y = 0; y < 96; ++y)
            for (int x = min_x; x <= max_x; ++x) {
                const float *p = &px[((size_t)y * 160 + x) * 4];
                const float l = 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
                const int s = x < min_x + third ? 0 : x > max_x - third ? 1 : -1;
                if (l < 0.02f || s < 0) continue;
                side[s] += l, n[s]++;
            }
        // The product is 0 if either side has no pixels, which would otherwise make the averages
        // below divide by zero.
        ASSERT_GT(n[0] * n[1], 0);
        EXPECT_GT(side[1] / n[1], side[0] / n[0]) << "the side towards the light is brighter";
    }
}

// The demo fighter seen from behind under the turned camera: with its engines running, the engine
// glows (the demo sprite file's flight-effects frame) burn where its engine-glow records project;
// with the engines out they do not, and the nose is the same either way.
TEST_F(FlightGpu, TheDemoFightersEngineGlowsBurnAtItsEngines)
{
    Models();
    snapshot->texture_generation = 1;
    snapshot->texture_slot_count = 1;
    snapshot->texture_slots[0] = 237;  // the flight effects, sprite group 1000
    // The effects sheet goes through the same steps as the models: recorded into a command buffer,
    // submitted, then committed.
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    ASSERT_EQ(QorRemasterAssets_SyncFlightTextures(assets, cb, snapshot.get()), 1);
    ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    QorRemasterAssets_CommitFlightTextures(assets, 1);
    QorRemasterSpriteFrame glow_sprite = {};
    // Makes sure that the glow's picture is in the atlas; without it a missing glow would say
    // nothing about the engines.
    ASSERT_EQ(QorRemasterAssets_FlightAtlasFrame(assets, 1000, 0, &glow_sprite), 1);

    const KelvoSceneMesh *mesh = QorRemasterShip_MeshForName("DEMOFIGHTER");
    ASSERT_EQ(mesh->engine_glow_count, 2u);
    for (uint32_t g = 0; g < 2; ++g)  // the normal leads out of the nozzle, backwards along +y
        EXPECT_GT(mesh->engine_glows[g].axisZ[1] * mesh->engine_glows[g].position[1], 0.0f) << g;
    constexpr int W = 240, H = 144;
    QorRemasterFlightView view;
    ASSERT_EQ(QorRemasterFlight_BuildView(&snapshot->camera, W, H, &view), 1);
    // A copy of the snapshot camera's pose, so that the test can ask for the object's matrix in
    // the same local space as the view projects from.
    FlCamera camera = {};
    camera.position = {snapshot->camera.position[0], snapshot->camera.position[1], snapshot->camera.position[2]};
    camera.origin = view.origin;
    memcpy(camera.rotation, snapshot->camera.rows, sizeof camera.rotation);
    // The heading that turns the engines most towards the camera.
    QorSnapshotFlightObject &o = Object(2, kFighterType, 10, 8, 420);
    o.pitch = 0;
    float best = -1e9f;
    uint16_t best_yaw = 0;
    // A full turn is 65536 units, so steps of 2048 try 32 headings.
    for (int yaw = 0; yaw < 65536; yaw += 2048) {
        o.yaw = (uint16_t)yaw;
        float model[16], glow[3], depth[2];
        fl_object_pose(&o, &camera, 0, nullptr, nullptr, model);
        // The matrix is stored row by row, so entries 3, 7 and 11 hold the translation, which is
        // where the craft's centre lands.
        const float centre[3] = {model[3], model[7], model[11]};
        for (int r = 0; r < 3; ++r)
            glow[r] = model[r * 4] * mesh->engine_glows[0].position[0] +
                      model[r * 4 + 1] * mesh->engine_glows[0].position[1] +
                      model[r * 4 + 2] * mesh->engine_glows[0].position[2] + model[r * 4 + 3];
        float x, y;
        // Only the depths matter here. They are written even for a point behind the camera, so the
        // results of the calls can be ignored.
        QorRemasterFlight_ProjectLocal(&view, centre, &x, &y, &depth[0]);
        QorRemasterFlight_ProjectLocal(&view, glow, &x, &y, &depth[1]);
        // The further the engine lies in front of the craft's centre as the camera sees it, the
        // more directly its nozzle faces the viewer.
        if (depth[0] - depth[1] > best) best = depth[0] - depth[1], best_yaw = (uint16_t)yaw;
    }
    o.yaw = best_yaw;
    o.has_craft = 1;
    o.throttle = 65535;
    float model[16];
    fl_object_pose(&o, &camera, 0, nullptr, nullptr, model);
    // Carries a point of the mesh through the pose found above and on to output pixels, with the
    // matrix that the flight's own pose function gives.
    auto project = [&](const float p[3], float *x, float *y) {
        float local[3];
        for (int r = 0; r < 3; ++r)
            local[r] = model[r * 4] * p[0] + model[r * 4 + 1] * p[1] + model[r * 4 + 2] * p[2] + model[r * 4 + 3];
        return QorRemasterFlight_ProjectLocal(&view, local, x, y, nullptr);
    };
    // The same fighter, engines out and then running.
    std::vector<float> frames[2];
    uint32_t billboards[2];
    // The throttle stays the same in both frames and only the engine output changes, so a
    // difference can come only from the glows.
    for (int running = 0; running < 2; ++running) {
        o.engine_output = running ? 65535 : 0;
        KelvoTexture *out = Render(W, H);
        ASSERT_NE(out, nullptr);
        billboards[running] = QorRemasterFlight_Scene()->billboards.count;
        frames[running] = ReadHalfPixels(out);
    }
    EXPECT_EQ(billboards[0], 0u);
    EXPECT_EQ(billboards[1], 2u) << "one glow for each engine";
    // Looking at a small square and not a single pixel allows for rounding in the projected
    // position. Neighbours outside the picture are skipped.
    auto light = [&](const std::vector<float> &px, int x, int y) {
        double most = 0;  // the brightest pixel within two of the point
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u < 0 || v < 0 || u >= W || v >= H) continue;
                const float *p = &px[((size_t)v * W + u) * 4];
                most = fmax(most, 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]);
            }
        return most;
    };
    for (uint32_t g = 0; g < mesh->engine_glow_count; ++g) {
        SCOPED_TRACE(g);
        float x, y;
        ASSERT_TRUE(project(mesh->engine_glows[g].position, &x, &y));
        ASSERT_TRUE(x >= 0 && y >= 0 && x < W && y < H) << x << ", " << y;
        // The same spot is read in both pictures, so a bright piece of hull beneath the glow
        // cannot pass for it.
        const double out = light(frames[0], (int)x, (int)y), on = light(frames[1], (int)x, (int)y);
        EXPECT_GT(on, out + 0.3) << "the glow burns at engine " << g << " (" << x << ", " << y << ")";
    }
    // A wing tip, far from the engines, gains little.
    const float tip[3] = {190.0f * 0.0244140625f, 10.0f * 0.0244140625f, 0.0f};
    float x, y;
    ASSERT_TRUE(project(tip, &x, &y));
    // The tip may gain at most 0.1 where an engine has to gain over 0.3, so a general brightening
    // of the frame would fail one of the two.
    EXPECT_LT(light(frames[1], (int)x, (int)y), light(frames[0], (int)x, (int)y) + 0.1);
}

TEST_F(FlightGpu, ACraftsParticlesTrailAndHullMarkReachTheScene)
{
    Models();
    // The game's frame table of the effects sheet (its classic frame sizes), without the device.
    File_SetVfs(Kelvo_GetVfs());
    ASSERT_EQ(SpriteResource_LoadCatalog("RESDATA.TXT"), 0);
    struct Frames {
        // The flag is saved here, before the constructor's body clears it for the load. The
        // destructor frees the textures and the sprite groups and only then restores it, and it
        // runs even when an ASSERT leaves the test early.
        int32_t hardware = g_useHardware3D;
        Frames() { g_useHardware3D = 0, FeDiskIo_LoadTexturesForType(237); }
        ~Frames() { FeDiskIo_FreeTexturesForType(237), SpriteResource_FreeGroups(), g_useHardware3D = hardware; }
    } frames;
    snapshot->texture_generation = 1;
    snapshot->texture_slot_count = 1;
    snapshot->texture_slots[0] = 237;  // the flight effects sheet gives every effect its picture
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    ASSERT_EQ(QorRemasterAssets_SyncFlightTextures(assets, cb, snapshot.get()), 1);
    ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    QorRemasterAssets_CommitFlightTextures(assets, 1);
    QorSnapshotFlightObject &o = Object(2, kFighterType, 5, 4, 300);
    ASSERT_NE(Render(96, 54), nullptr);
    // The pointer stays good for the later frames because the size does not change, so the counts
    // can be read through it again.
    const KelvoScene *scene = QorRemasterFlight_Scene();
    const uint32_t plain = scene->billboards.count;
    EXPECT_EQ(scene->overlays.count, 0u);

    // A flat mark over the whole hull, a spark at the craft and a two-point trail behind it.
    QorSnapshotGlowMark &m = snapshot->glow_marks[snapshot->glow_mark_count++];
    m = {};
    // The mark names the fighter by slot and signature, both copied from the object. The effect
    // and the trail below do the same.
    m.owner_slot = o.slot, m.owner_signature = o.signature;
    m.projected = 1, m.generation = 1, m.type = 237, m.frame = 1;
    m.vector1[2] = 1, m.vector2[0] = 1, m.vector3[1] = 1;
    m.inverse_scale[0] = m.inverse_scale[1] = 0.001f;
    m.layer = 1;
    QorSnapshotParticleEffect &e = snapshot->particle_effects[snapshot->particle_effect_count++];
    e = {};
    e.id = 1, e.owner_slot = o.slot, e.owner_signature = o.signature, e.source = 1;
    e.top_level_a = e.top_level_b = 1, e.texture = 237;
    memcpy(e.emitter_int, o.position, sizeof e.emitter_int);
    // An effect holds no particles itself but a range in the snapshot's shared array, here the
    // single entry at index 0.
    e.first_particle = 0, e.particle_count = 1;
    QorSnapshotParticle &p = snapshot->particles[snapshot->particle_count++];
    p = {};
    p.id = 1, p.colour = 0xFFFFFFFF, p.size = 1, p.frame = 1;
    memcpy(p.position_int, o.position, sizeof p.position_int);
    memcpy(p.tail_int, o.position, sizeof p.tail_int);
    QorSnapshotTrail &t = snapshot->trails[snapshot->trail_count++];
    t = {};
    t.owner_slot = o.slot, t.owner_signature = o.signature, t.texture = 237, t.texture_frame = 1;
    t.colour = 0xFFFFFFFF, t.width = 1, t.fade_start = 1;
    // The trail's points are likewise a range in a shared array. Two points span one segment and
    // so give one quad.
    t.first_point = 0, t.point_count = 2;
    for (int k = 0; k < 2; ++k) {
        memcpy(snapshot->trail_points[k].position, o.position, sizeof o.position);
        // The second point lies 40 units away along x; with both at one place the segment would
        // have no length.
        snapshot->trail_points[k].position[0] += 40 * k;
        snapshot->trail_points[k].texture_v = 0.5f * k;
    }
    snapshot->trail_point_count = 2;
    ASSERT_NE(Render(96, 54), nullptr);
    ASSERT_EQ(scene->overlays.count, 1u) << "the mark lies on the craft's mesh";
    const KelvoSceneMesh *mesh = QorRemasterShip_MeshForName("DEMOFIGHTER");
    // The overlay carries its own vertices, one for each of the mesh's indices, so equal counts
    // mean that no triangle was clipped away.
    EXPECT_EQ(scene->overlays.overlays[0].vertex_count, mesh->index_count) << "a flat mark keeps every face";
    const KelvoSceneMeshInstance *craft = nullptr;
    for (uint32_t i = 0; i < scene->instance_count; ++i)
        if (scene->instances[i].mesh == mesh) craft = &scene->instances[i];
    ASSERT_NE(craft, nullptr);
    EXPECT_EQ(scene->overlays.overlays[0].mesh_table, craft->mesh_table) << "it moves with the craft's parts";
    // The matrix has to be identical and not merely close, since the mark lies directly on the
    // hull's surface.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(scene->overlays.overlays[0].model[i], craft->model[i]);
    EXPECT_EQ(scene->billboards.count, plain + 2) << "one spark and one trail quad";
    const float glow = QorRemasterFlight_GlowMarkEmissiveStrength();
    EXPECT_EQ(scene->overlays.overlays[0].fragment_params[2][0], glow) << "a glow mark shines";

    // The map view draws the craft's mark too, at its plain colour.
    snapshot->camera.map_mode = 1;
    QorSnapshotFlightMap &map = snapshot->flight_map;
    map.active = 1;
    map.entry_count = 1;
    map.entries[0] = {};
    // Points at the fighter, which is the only object in the snapshot.
    map.entries[0].object_index = 0;
    map.entries[0].label_offset = 0xFFFF;
    map.entries[0].size = 4000;
    ASSERT_NE(Render(96, 54), nullptr);
    ASSERT_EQ(scene->overlays.count, 1u);
    EXPECT_EQ(scene->overlays.overlays[0].fragment_params[2][0], 1.0f);
}

TEST_F(FlightGpu, ADirectFrameDrawsIntoASwapchainLayerOnlyAtItsRenderSize)
{
    if (Kelvo_SwapchainFormat() == KELVO_TEXTURE_FORMAT_NONE) GTEST_SKIP() << "no swap chain on this platform";
    // The last argument asks for a frame that is left for the present callback to compose, and the
    // check below confirms that one is waiting.
    KelvoTexture *scene_color = Render(64, 48, 1);
    ASSERT_NE(scene_color, nullptr);
    EXPECT_EQ(QorRemasterFlight_DirectPresentationReady(), 1);
    KelvoTexture *target = render_test::MakeTarget(64, 48, Kelvo_SwapchainFormat());
    KelvoTexture *other = render_test::MakeTarget(80, 48, Kelvo_SwapchainFormat());
    ASSERT_NE(target, nullptr);
    struct Case {
        KelvoTexture *target;
        int32_t w, h;
        int layers;
    } cases[] = {{other, 80, 48, 0}, {target, 64, 48, 6}};
    // The target of the wrong size comes first: it must draw nothing and must not use up the
    // waiting frame, which the matching target then shows with all 6 layers.
    for (const Case &k : cases) {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoRenderPassDesc desc = {};
        desc.color_target = k.target;
        desc.color_clear = 1;
        desc.command_buffer = cb;
        KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
        ASSERT_NE(pass, nullptr);
        // Called by hand inside an open render pass, with the target's size passed along for
        // comparison with the frame's 64 x 48.
        fl_direct_present_callback(cb, pass, k.target, k.w, k.h, nullptr);
        Kelvo_EndRenderPass(pass);
        ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        EXPECT_EQ(fl_present_layers_drawn(), k.layers) << k.w;
    }
    Kelvo_DestroyRenderTarget(target);
    Kelvo_DestroyRenderTarget(other);
}

// ---- Texture filtering on a live scene ----

// The anisotropy of each temporal-mode variant the scene made of the flight's sampler; -1 for
// a missing variant, 0 without anisotropy.
std::vector<float> VariantAnisotropy(const KelvoScene *scene)
{
    // The list has one entry for each temporal mode, missing variants included, so it can be
    // compared with a vector filled with a single value.
    std::vector<float> out;
    for (KelvoSampler *variant : scene->caller_variants) {
        KelvoSamplerDesc desc = {};
        out.push_back(!variant || !Kelvo_SamplerGetDesc(variant, &desc) ? -1.0f
                      : desc.anisotropy                                 ? desc.max_anisotropy
                                                                        : 0.0f);
    }
    return out;
}

// Puts the scene's own sampler hand-over back however a test ends.
struct MeshSamplerHook {
    // Tying the hook to an object's lifetime matters because an ASSERT returns from the test at
    // once, and a hook left in place would affect later tests.
    explicit MeshSamplerHook(FlSetMeshSamplerFn hook) { fl_set_mesh_sampler_hook(hook); }
    ~MeshSamplerHook() { fl_set_mesh_sampler_hook(nullptr); }
};

// What the flight held when it handed a sampler to the scene, which then takes it.
KelvoSampler *handed, *held_then;
// The hook carries no data of its own, so its notes go into the two variables above. It then
// performs the real hand-over, and the scene behaves as it would without it.
int HandOverAndNote(KelvoScene *scene, KelvoSampler *sampler)
{
    handed = sampler;
    // Read before the scene gets the new sampler, so it shows which one the flight still owned at
    // that moment.
    held_then = fl_mesh_sampler();
    return KelvoScene_SetMeshSampler(scene, sampler);
}

TEST_F(FlightGpu, ANewFilteringReachesTheLiveSceneBeforeTheOldSamplerGoes)
{
    MeshSamplerHook noting(HandOverAndNote);
    ASSERT_NE(Render(64, 48), nullptr);
    KelvoScene *scene = QorRemasterFlight_Scene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->caller_sampler, nullptr) << "the shipped filtering is the scene's own trilinear";
    const std::vector<float> none(KELVO_SCENE_TEMPORAL_MODES, -1.0f);
    // The steps change the maximum, switch the filtering off and switch it on again, so the
    // sampler goes through replacement, removal and creation.
    struct Step {
        int32_t anisotropic;
        float maximum;
    } steps[] = {{1, 8.0f}, {1, 4.0f}, {0, 4.0f}, {1, 2.0f}};
    for (const Step &k : steps) {
        SCOPED_TRACE(testing::Message() << k.anisotropic << " x" << k.maximum);
        const QorRemasterTextureFilteringSettings wanted = {k.anisotropic, k.maximum};
        KelvoSampler *before = fl_mesh_sampler();
        // Cleared for each step, so that a note from the step before cannot satisfy the checks.
        handed = held_then = nullptr;
        QorRemasterFlight_SetTextureFiltering(&wanted);
        EXPECT_EQ(handed, fl_mesh_sampler());
        EXPECT_EQ(held_then, before) << "the old sampler is still held while the scene takes the new one";
        QorRemasterTextureFilteringSettings live = {};
        QorRemasterFlight_GetTextureFiltering(&live);
        EXPECT_EQ(memcmp(&live, &wanted, sizeof live), 0);
        EXPECT_EQ(scene->caller_sampler, fl_mesh_sampler()) << "the live scene holds the new sampler at once";
        EXPECT_EQ(fl_mesh_sampler() != nullptr, k.anisotropic == 1);
        // Each change is remade from the new sampler; a new sampler made where the old one had
        // stood would keep the old variants.
        EXPECT_EQ(VariantAnisotropy(scene),
                  k.anisotropic ? std::vector<float>(KELVO_SCENE_TEMPORAL_MODES, k.maximum) : none);
        ASSERT_NE(Render(64, 48), nullptr);
        EXPECT_EQ(QorRemasterFlight_Scene(), scene) << "the same scene draws on";
    }
    // The same settings again make nothing.
    KelvoSampler *kept = fl_mesh_sampler();
    // The variants' pointers are kept and compared afterwards, because equal settings alone would
    // not show whether the samplers had been remade.
    KelvoSampler *variants[KELVO_SCENE_TEMPORAL_MODES];
    memcpy(variants, scene->caller_variants, sizeof variants);
    const QorRemasterTextureFilteringSettings same = {1, 2.0f};
    QorRemasterFlight_SetTextureFiltering(&same);
    EXPECT_EQ(fl_mesh_sampler(), kept);
    EXPECT_EQ(memcmp(variants, scene->caller_variants, sizeof variants), 0);
}

TEST_F(FlightGpu, ASceneThatRefusesTheNewSamplerKeepsTheOldFiltering)
{
    const QorRemasterTextureFilteringSettings x8 = {1, 8.0f}, x16 = {1, 16.0f}, off = {0, 8.0f};
    // Set before there is a scene, so the first frame has to pick the sampler up while creating
    // one.
    QorRemasterFlight_SetTextureFiltering(&x8);
    ASSERT_NE(Render(64, 48), nullptr);
    KelvoScene *scene = QorRemasterFlight_Scene();
    KelvoSampler *old = fl_mesh_sampler();
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(scene->caller_sampler, old) << "a new scene takes the sampler as it is made";
    // Installed only after the scene has taken the first sampler. It reports failure without
    // touching the scene, so what is left to check is how the flight backs out.
    MeshSamplerHook refusing([](KelvoScene *, KelvoSampler *) { return 0; });
    // One refused request would bring a new sampler and the other none at all, since turning the
    // filtering off means handing over null.
    for (const QorRemasterTextureFilteringSettings &wanted : {x16, off}) {
        SCOPED_TRACE(wanted.anisotropic);
        LogCapture log;
        // Calls the inner function directly because its result tells whether the change was taken.
        EXPECT_EQ(fl_apply_texture_filtering(&wanted), 0);
        EXPECT_EQ(log.Count("flight: mesh sampler configuration failed", SDL_LOG_PRIORITY_ERROR), 1);
        EXPECT_EQ(fl_mesh_sampler(), old) << "the old sampler is kept";
        EXPECT_EQ(scene->caller_sampler, old);
        EXPECT_EQ(VariantAnisotropy(scene), std::vector<float>(KELVO_SCENE_TEMPORAL_MODES, 8.0f));
        QorRemasterTextureFilteringSettings live = {};
        QorRemasterFlight_GetTextureFiltering(&live);
        EXPECT_EQ(memcmp(&live, &x8, sizeof live), 0) << "the settings stay";
        ASSERT_NE(Render(64, 48), nullptr) << "and the flight draws on with them";
    }
}

// ---- The star field ----

class SkyStarsGpu : public render_test::Platform {
   protected:
    void TearDown() override
    {
        // The scene's pass hook may still hold the stars' pointer here, so nothing may render
        // between these two calls.
        QorRemasterSkyStars_Destroy(stars);
        KelvoScene_Destroy(scene);
        render_test::Platform::TearDown();
    }
    void Make(int32_t temporal)
    {
        const KelvoSceneDesc desc = {128, 96, KELVO_TEXTURE_FORMAT_RGBA16F, 1, 1, temporal, 0.0f, 0.0244140625f};
        scene = KelvoScene_Create(&desc);
        ASSERT_NE(scene, nullptr);
        QorSnapshotCamera c = TurnedCamera();
        QorRemasterFlightView view;
        ASSERT_EQ(QorRemasterFlight_BuildView(&c, 128, 96, &view), 1);
        // The stars' Prepare takes no view of its own, so the scene has to be begun with a camera
        // first.
        ASSERT_EQ(KelvoScene_Begin(scene, &view.camera), 1);
        stars = QorRemasterSkyStars_Create();
        ASSERT_NE(stars, nullptr);
    }
    // The stars drawn where the flight draws them, before the opaque meshes, over a black clear.
    void DrawStarsInTheColourPass()
    {
        KelvoScene_SetClearColor(scene, 0, 0, 0, 1);
        // The lambda captures nothing and gets the stars through the user pointer, so they must
        // exist before this is called, which Make sees to.
        KelvoScene_SetPassHook(
            scene, 3,
            [](KelvoCommandBuffer *cb, KelvoRenderPass *pass, int32_t w, int32_t h, void *user) {
                QorRemasterSkyStars_Draw(cb, pass, w, h, (QorRemasterSkyStars *)user);
            },
            stars);
    }
    KelvoScene *scene = nullptr;
    QorRemasterSkyStars *stars = nullptr;
};

TEST_F(SkyStarsGpu, TheGridSetsTheVertexCountAndExposureBelowOneCountsAsOne)
{
    Make(0);
    static const float rotation[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    // Only the whole part of the grid counts, and the vertices are 36 times its square: 1.9 gives
    // 36, 2.5 gives 144 and 3 gives 324. Below 1 nothing is left and Prepare refuses. Exposures of
    // 0 and -3 both count as 1, which leaves the brightness at 0.8.
    struct Case {
        float grid, exposure;
        int ok;
        uint32_t vertices;
        float brightness;
    } cases[] = {{1.9f, 2.0f, 1, 36, 2.0f * 0.8f},
                 {0.5f, 1.0f, 0, 0, 0},
                 {3.0f, 0.0f, 1, 324, 0.8f},
                 {2.5f, -3.0f, 1, 144, 0.8f},
                 {0.999f, 1.0f, 0, 0, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.grid);
        const QorRemasterSkyStarSettings settings = {k.exposure, 0.8f, 0.5f, k.grid, 2.0f, 1.0f, 1.5f, 0.3f, 77};
        EXPECT_EQ(QorRemasterSkyStars_Prepare(stars, scene, rotation, &settings), k.ok);
        // A refused call also resets the count: the second row expects 0 although the first one
        // left 36.
        EXPECT_EQ(stars->vertex_count, k.vertices);
        if (k.ok) {
            EXPECT_FLOAT_EQ(stars->vertex_block.brightness, k.brightness);
        }
    }
    EXPECT_EQ(QorRemasterSkyStars_Prepare(stars, nullptr, rotation, nullptr), 0);
}

TEST_F(SkyStarsGpu, HalfTheTargetWidthHalvesThePixelSizes)
{
    Make(4);  // the performance mode renders at half the target size
    int32_t rw = 0, rh = 0;
    KelvoScene_RenderDims(scene, &rw, &rh);
    ASSERT_EQ(rw, 64);
    // At 64 of 128 pixels each size in pixels is halved: the core goes from 2 to 1, the feather
    // from 1 to 0.5 and the pixel scale from 1.5 to 0.75. Without this the stars would look twice
    // as large after upscaling.
    const QorRemasterSkyStarSettings settings = {1.0f, 1.0f, 0.5f, 4.0f, 2.0f, 1.0f, 1.5f, 0.3f, 0};
    ASSERT_EQ(QorRemasterSkyStars_Prepare(stars, scene, nullptr, &settings), 1);
    EXPECT_FLOAT_EQ(stars->vertex_block.core_px, 1.0f);
    EXPECT_FLOAT_EQ(stars->vertex_block.pixel_scale, 0.75f);
    EXPECT_FLOAT_EQ(stars->fragment_block.core_px, 1.0f);
    EXPECT_FLOAT_EQ(stars->fragment_block.pixel_scale, 0.75f);
    EXPECT_FLOAT_EQ(stars->fragment_block.feather, 0.5f);
    EXPECT_FLOAT_EQ(stars->vertex_block.render_width, 64.0f);
}

// The draw leaves out the cells that cannot show: under turned cameras and star rotations (one
// looking along a cube edge, one into a corner) the picture is the same, value for value, as the
// whole grid's draw, with a fraction of its vertices.
TEST_F(SkyStarsGpu, TheDrawLeavesOutOnlyCellsThatCannotShow)
{
    // With these factors the rows below have length 1. The middle row of the corner case is t * r
    // times (1, 1, -2), and 1/3 * 1/2 * 6 is 1.
    const float r = sqrtf(0.5f), t = 1.0f / sqrtf(3.0f);
    struct Case {
        const char *name;
        float yaw, pitch;
        float rotation[9];
    } cases[] = {
        {"turned camera", 0.6f, -0.3f, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"along a cube edge", 0.0f, 0.0f, {r, 0, -r, 0, 1, 0, r, 0, r}},
        {"into a corner", 2.2f, 0.9f, {r, -r, 0, t * r, t * r, -2 * t * r, t, t, t}},
        {"looking down", 1.0f, -1.5f, {0, 0, 1, 1, 0, 0, 0, 1, 0}},
    };
    const QorRemasterSkyStarSettings settings = {1.0f, 1.0f, 0.9f, 24.0f, 1.5f, 1.0f, 1.0f, 0.4f, 31};
    Make(0);
    DrawStarsInTheColourPass();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QorSnapshotCamera c = TurnedCamera();
        TurnedRows(k.yaw, k.pitch, c.rows);
        QorRemasterFlightView view;
        ASSERT_EQ(QorRemasterFlight_BuildView(&c, 128, 96, &view), 1);
        std::vector<float> pictures[2];
        for (int whole = 0; whole < 2; ++whole) {
            // Begin sets the camera and Prepare then works out which cells it can see, so both are
            // repeated for each picture, in this order.
            ASSERT_EQ(KelvoScene_Begin(scene, &view.camera), 1);
            ASSERT_EQ(QorRemasterSkyStars_Prepare(stars, scene, k.rotation, &settings), 1);
            if (!whole) {
                EXPECT_GT(stars->drawn_vertices, 0u);
                EXPECT_LT(stars->drawn_vertices, stars->vertex_count / 2) << "most of the sky is out of view";
            } else {
                // Replaces the runs that Prepare chose with one run over the full grid, so it has
                // to come after Prepare and before the scene is rendered.
                stars->run_count = 1, stars->run_first[0] = 0, stars->run_vertices[0] = stars->vertex_count;
            }
            KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
            ASSERT_EQ(KelvoScene_Render(scene, cb), 1) << cb->failure;
            ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
            pictures[whole] = ReadHalfPixels(KelvoScene_SceneRt(scene));
        }
        int bright = 0;
        // Counted in the full picture, so that two black pictures cannot pass as equal.
        for (size_t i = 0; i < pictures[1].size(); i += 4) bright += pictures[1][i] > 0.02f;
        EXPECT_GT(bright, 20) << "stars show";
        ASSERT_EQ(pictures[0].size(), pictures[1].size());
        size_t differ = 0;
        // Exact equality is meant: both draws run the same vertices for the visible cells, and the
        // cells left out must not contribute even a faint edge.
        for (size_t i = 0; i < pictures[0].size(); ++i) differ += pictures[0][i] != pictures[1][i];
        EXPECT_EQ(differ, 0u) << "values that differ from the whole grid's draw";
    }
}

TEST_F(SkyStarsGpu, TheStarsDrawBehindTheSceneIntoItsColour)
{
    Make(0);
    const QorRemasterSkyStarSettings settings = {1.0f, 1.0f, 0.35f, 16.0f, 1.2f, 1.0f, 1.0f, 0.25f, 0};
    ASSERT_EQ(QorRemasterSkyStars_Prepare(stars, scene, nullptr, &settings), 1);
    DrawStarsInTheColourPass();
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    ASSERT_EQ(KelvoScene_Render(scene, cb), 1) << cb->failure;
    ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    const std::vector<float> px = ReadHalfPixels(KelvoScene_SceneRt(scene));
    int bright = 0;
    // Adds up the three channels, so a faint coloured star counts as well. The number has to lie
    // above 20 and below 4096, a third of the picture, which rules out both an empty sky and a
    // washed-out one.
    for (size_t i = 0; i < px.size(); i += 4) bright += px[i] + px[i + 1] + px[i + 2] > 0.05f;
    EXPECT_GT(bright, 20) << "stars show";
    EXPECT_LT(bright, 128 * 96 / 3) << "against a dark sky";
}

}  // namespace
