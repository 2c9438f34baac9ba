#include "remaster/flight/flight_billboards.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "flight/fe_disk_io.h"
#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "gamedata/sprite_resource.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/render_test_util.h"
#include "platform/vfs.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/ship.h"
#include "remaster/ui/assets.h"
#include "support/course_part.h"
#include "support/test_support.h"
#include "support/turned_camera.h"

namespace {

// The sprite groups of the fixture's own sprite file: the lens sheet, a two-frame strip whose
// second frame is twice as tall, a sun and an explosion of eight frames.
enum {
    LENS_GROUP = 1000,
    STRIP_GROUP = 1300,
    SUN_GROUP = 1400,
    BURST_GROUP = 1500,
    FLAME_GROUP = 1600,
    FLAME_TYPE = 279,
    WRECK_TYPE = 1,
    STRIP_TYPE = 545,
    SUN_TYPE = 521,
    BURST_TYPE = 265,
};

formats::DatImage Square(int16_t group, uint16_t id, uint16_t w, uint16_t h, uint8_t r, uint8_t g, uint8_t b)
{
    formats::DatImage image;
    image.kind = 7;
    image.width = w, image.height = h, image.group_id = group, image.image_id = id;
    image.palette = {r, g, b};
    for (int p = 0; p < w * h; ++p) image.pixels.push_back({0, 255});
    return image;
}

class FlightBackdropGpu : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        QorRemasterFlight_Shutdown();
        const char *root = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA);
        saved_root = root ? root : "";
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()), 1);
        File_SetVfs(Kelvo_GetVfs());
        const char *resources = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES);
        saved_resources = resources ? resources : "";
        ASSERT_EQ(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES,
                                   (velmora_test::BinaryDir() + "/resources").c_str()),
                  1);
        snapshot.reset(new QorSnapshot());
        QorSnapshotCamera &c = snapshot->camera;
        c.valid = 1;
        c.position[0] = 300000, c.position[1] = -70000, c.position[2] = 9000;
        TurnedCameraRows(0.5f, -0.35f, c.rows);  // turned and looking up
        c.projection_scale = 512;
        c.viewport_width = 640, c.viewport_height = 480;
        c.viewport_center_x = 320, c.viewport_center_y = 240;
        c.focus_slot = c.craft_slot = 0xFFFF;
        snapshot->scene_kind = 2;
        saved_hardware = g_useHardware3D;
    }
    void TearDown() override
    {
        QorRemasterFlight_Shutdown();
        QorRemasterShip_Shutdown();
        Unload();
        g_useHardware3D = saved_hardware;
        std::string empty = "velmora-model-types 1\n";
        ModelType_LoadTypeDataText("types.txt", &empty[0], nullptr, 0);
        if (!saved_root.empty()) KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, saved_root.c_str());
        if (!saved_resources.empty())
            KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, saved_resources.c_str());
        render_test::Platform::TearDown();
    }
    // The sprite file with `lens_frames` frames on the lens sheet (8 hold every element), the
    // model types that name its groups, the game's frame tables and the flight's atlases.
    void Load(int lens_frames = 8)
    {
        formats::DatGroup lens = {LENS_GROUP, {}};
        for (int i = 0; i < lens_frames; ++i)
            lens.images.push_back(
                Square(LENS_GROUP, (uint16_t)i, (uint16_t)(8 + 4 * i), (uint16_t)(8 + 2 * i), 255, 255, 255));
        formats::DatGroup strip = {
            STRIP_GROUP, {Square(STRIP_GROUP, 0, 32, 16, 40, 90, 250), Square(STRIP_GROUP, 1, 32, 32, 250, 90, 40)}};
        formats::DatGroup sun = {SUN_GROUP, {Square(SUN_GROUP, 0, 64, 64, 255, 240, 200)}};
        formats::DatGroup burst = {BURST_GROUP, {}};
        for (int i = 0; i < 8; ++i) burst.images.push_back(Square(BURST_GROUP, (uint16_t)i, 16, 16, 255, 160, 40));
        formats::DatGroup flame = {FLAME_GROUP, {}};
        for (int i = 0; i < 3; ++i) flame.images.push_back(Square(FLAME_GROUP, (uint16_t)i, 8, 16, 255, 120, 20));
        ASSERT_TRUE(
            formats::WriteFile(dir.path(), "SPRITES.DAT", formats::DatFile({lens, strip, sun, burst, flame}, 1)));
        ASSERT_TRUE(formats::WriteText(dir.path(), "RESDATA.TXT", "SPRITES.DAT\r\n"));
        std::string types =
            "velmora-model-types 1\n"
            "type 237 list_flags=2 kind=0x0E flags=0xA1 list=1000\n"
            "type 545 list_flags=2 kind=0x0F flags=0xA1 list=1300\n"
            "type 521 list_flags=2 kind=0x0F flags=0xA1 list=1400\n"
            "type 265 list_flags=2 kind=0x0F flags=0xA1 list=1500 value=64\n"
            "type 270 list_flags=2 kind=0x0F flags=0xA1 list=1500 value=64\n"
            "type 279 list_flags=2 kind=0x0F flags=0xA1 list=1600 value=32\n" +
            extra_types;
        char error[256];
        ASSERT_TRUE(ModelType_LoadTypeDataText("types.txt", &types[0], error, sizeof error)) << error;
        ASSERT_EQ(SpriteResource_LoadCatalog("RESDATA.TXT"), 0);
        g_useHardware3D = 0;  // the frame tables only; nothing goes to the classic device
        for (int type : {237, (int)STRIP_TYPE, (int)SUN_TYPE, (int)BURST_TYPE, 270, (int)FLAME_TYPE})
            FeDiskIo_LoadTexturesForType(type);
        assets = QorRemasterAssets_Create(dir.Join("remaster").c_str(), 0);
        ASSERT_NE(assets, nullptr);
        snapshot->texture_generation = 1;
        snapshot->texture_slot_count = 5;
        snapshot->texture_slots[0] = 237, snapshot->texture_slots[1] = STRIP_TYPE;
        snapshot->texture_slots[2] = SUN_TYPE, snapshot->texture_slots[3] = BURST_TYPE;
        snapshot->texture_slots[4] = FLAME_TYPE;
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        ASSERT_EQ(QorRemasterAssets_SyncFlightTextures(assets, cb, snapshot.get()), 1);
        ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        QorRemasterAssets_CommitFlightTextures(assets, 1);
    }
    void Unload()
    {
        for (int type : {237, (int)STRIP_TYPE, (int)SUN_TYPE, (int)BURST_TYPE, 270, (int)FLAME_TYPE})
            FeDiskIo_FreeTexturesForType(type);
        ModelType_FreeLoadedModel(WRECK_TYPE);
        SpriteResource_FreeGroups();
        QorRemasterAssets_Destroy(assets);
        assets = nullptr;
    }
    // A backdrop towards a view-space direction of the camera, 2^20 long.
    QorSnapshotBackdrop &Backdrop(uint16_t type, uint8_t side, float x, float y, float z)
    {
        QorSnapshotBackdrop &b = snapshot->backdrops[snapshot->backdrop_count++];
        memset(&b, 0, sizeof b);
        b.type = type;
        b.side = side;
        b.scale = 256;
        const float *r = snapshot->camera.rows;
        const float length = sqrtf(x * x + y * y + z * z);
        for (int i = 0; i < 3; ++i) b.direction[i] = (x * r[i] + y * r[3 + i] + z * r[6 + i]) / length * 1048576.0f;
        return b;
    }
    KelvoTexture *Render(int32_t w, int32_t h)
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoTexture *out = QorRemasterFlight_Render(cb, snapshot.get(), assets, w, h, 0);
        if (out && !cb->failed)
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        else
            Kelvo_CancelCommandBuffer(cb);
        return out;
    }
    uint32_t StageCount(int stage)
    {
        const KelvoSceneBillboardState &bb = QorRemasterFlight_Scene()->billboards;
        uint32_t n = 0;
        for (uint32_t i = 0; i < bb.count; ++i) n += bb.records[i].stage == stage;
        return n;
    }
    // The demo data's planet picture as backdrop texture type 500, in the game's frame tables.
    void LoadDemoPlanet()
    {
        ASSERT_TRUE(velmora_test::WriteDemoData(dir.path()));
        std::string types =
            "velmora-model-types 1\n"
            "type 500 list_flags=2 kind=0x06 flags=0xA0 list=12510 line=0\n";
        char error[256];
        ASSERT_TRUE(ModelType_LoadTypeDataText("types.txt", &types[0], error, sizeof error)) << error;
        ASSERT_EQ(SpriteResource_LoadCatalog("RESDATA.TXT"), 0);
        g_useHardware3D = 0;
        FeDiskIo_LoadTexturesForType(500);
        snapshot->texture_generation = 1;
        snapshot->texture_slot_count = 1;
        snapshot->texture_slots[0] = 500;
    }
    // The flight's assets from the remastered folder `folder` of the data, with the snapshot's
    // textures synchronised (a missing folder gives the classic pictures).
    void SyncAssets(const char *folder)
    {
        QorRemasterAssets_Destroy(assets);
        assets = QorRemasterAssets_Create(dir.Join(folder).c_str(), 0);
        ASSERT_NE(assets, nullptr);
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        ASSERT_EQ(QorRemasterAssets_SyncFlightTextures(assets, cb, snapshot.get()), 1);
        ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        QorRemasterAssets_CommitFlightTextures(assets, 1);
    }
    velmora_test::TempDir dir;
    std::string saved_root, saved_resources, extra_types;
    int32_t saved_hardware = 0;
    QorRemasterAssets *assets = nullptr;
    std::unique_ptr<QorSnapshot> snapshot;
};

// A wreck whose model has fire meshes 1, 2 and 4 (mesh 4 destroyed) shows two copies of its flame
// frame at its centre, the second turned once more by its roll; without craft data, a flame
// frame or in front of the camera it shows none.
TEST_F(FlightBackdropGpu, AWreckBurnsWithOneFlamePerIntactFireMesh)
{
    formats::OptWriter w;
    AddCoursePart(w, 200);
    AddCourseMovingMeshes(w, 5, {1, 3, 3, 1, 3});
    const std::vector<uint8_t> bytes = formats::OptWrite(w);
    ASSERT_TRUE(formats::WriteFile(dir.path(), "FlightModels/wreck.opt", bytes));
    extra_types = "type 1 list_flags=3 kind=1 flags=1 class=0 list=0 line=0 def=1\nhangar 1 wreck.opt\n";
    Load();
    ASSERT_NE(Hangar_LoadCraftModelByType(WRECK_TYPE), 0);
    QorSnapshotFlightObject &o = snapshot->flight_objects[snapshot->flight_object_count++];
    o = {};
    o.type = WRECK_TYPE, o.genus = 21, o.slot_class = 1, o.has_craft = 1, o.has_mobile = 0;
    o.flame_frame = 2;
    o.roll = 0x1000;  // a sixteenth of a turn
    o.mesh_states[0][4] = 1;
    const float *r = snapshot->camera.rows;
    for (int i = 0; i < 3; ++i)
        o.position[i] = snapshot->camera.position[i] + (int32_t)lroundf(40 * r[i] + 10 * r[3 + i] + 2000 * r[6 + i]);
    FlBillboardCamera camera = {};
    camera.position = {snapshot->camera.position[0], snapshot->camera.position[1], snapshot->camera.position[2]};
    memcpy(camera.rotation, r, sizeof camera.rotation);
    camera.focal = 512;
    std::unique_ptr<FlBillboardList> list(new FlBillboardList());
    ASSERT_EQ(fl_derive_wreck_flames(&o, assets, &camera, list.get()), 2);
    const FlBillboardSource &a = list->records[0].source, &b = list->records[1].source;
    EXPECT_NEAR(b.roll - a.roll, 6.2831853f / 16, 1e-4f);
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.z, 2000, 1.0f);
    // s = 32 x 256 / 2000 = 4.096; W = 8 x s / 512 x 2000 / 512 = 0.25.
    EXPECT_NEAR(a.W, 8 * (32 * 256 / a.z) / 512 * a.z / 512, 1e-4f);
    EXPECT_NEAR(a.H, 2 * a.W, 1e-4f);
    EXPECT_EQ(list->records[0].frame.height, 16);
    struct Case {
        const char *what;
        uint8_t has_craft, flame_frame;
        float behind;
    } refused[] = {{"no craft data", 0, 2, 1}, {"no flame frame", 1, 0, 1}, {"behind the camera", 1, 2, -1}};
    for (const Case &k : refused) {
        QorSnapshotFlightObject copy = o;
        copy.has_craft = k.has_craft, copy.flame_frame = k.flame_frame;
        if (k.behind < 0)
            for (int i = 0; i < 3; ++i) copy.position[i] = 2 * snapshot->camera.position[i] - o.position[i];
        list->count = 0;
        EXPECT_EQ(fl_derive_wreck_flames(&copy, assets, &camera, list.get()), 0) << k.what;
    }
    // For motion blur each flame takes its last-frame corners from the same fire mesh's flame of
    // the matched wreck: the wreck seen as itself gives the flames' own corners, one 30 units to
    // the camera's left gives them 30 units over; a mesh without a flame then, another type or a
    // wreck without a flame frame gives none.
    FlViewBasis basis = {};
    memcpy(basis.rotation, r, sizeof basis.rotation);
    list->count = 0;
    ASSERT_EQ(fl_derive_wreck_flames_moving(&o, assets, &camera, &o, &camera, &basis, list.get()), 2);
    float own[2][4][3];
    for (int f = 0; f < 2; ++f) {
        ASSERT_TRUE(list->records[f].has_previous);
        memcpy(own[f], list->records[f].previous, sizeof own[f]);
        // Seen as itself, a flame's last corners are its own: centre ± W u ± H v, camera-local.
        const FlBillboardSource &q = list->records[f].source;
        const float u[2] = {cosf(q.roll), -sinf(q.roll)}, v[2] = {sinf(q.roll), cosf(q.roll)};
        const int signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        for (int k = 0; k < 4; ++k) {
            const float view[3] = {q.x + signs[k][0] * q.W * u[0] + signs[k][1] * q.H * v[0],
                                   q.y + signs[k][0] * q.W * u[1] + signs[k][1] * q.H * v[1], q.z};
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(own[f][k][i], view[0] * r[i] + view[1] * r[3 + i] + view[2] * r[6 + i], 0.01f)
                    << "flame " << f << " corner " << k;
        }
    }
    QorSnapshotFlightObject then = o;
    for (int i = 0; i < 3; ++i) then.position[i] = o.position[i] - (int32_t)lroundf(30 * r[i]);
    then.mesh_states[0][2] = 1;
    list->count = 0;
    ASSERT_EQ(fl_derive_wreck_flames_moving(&o, assets, &camera, &then, &camera, &basis, list.get()), 2);
    ASSERT_TRUE(list->records[0].has_previous) << "mesh 1 burned then";
    EXPECT_FALSE(list->records[1].has_previous) << "mesh 2 did not";
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(list->records[0].previous[k][i], own[0][k][i] - (float)(o.position[i] - then.position[i]),
                        0.05f);
    struct Other {
        const char *what;
        uint16_t type;
        uint8_t flame_frame;
    } others[] = {{"another type", (uint16_t)(WRECK_TYPE + 1), 2}, {"no flame frame then", WRECK_TYPE, 0}};
    for (const Other &k : others) {
        QorSnapshotFlightObject other = o;
        other.type = k.type, other.flame_frame = k.flame_frame;
        list->count = 0;
        ASSERT_EQ(fl_derive_wreck_flames_moving(&o, assets, &camera, &other, &camera, &basis, list.get()), 2);
        EXPECT_FALSE(list->records[0].has_previous || list->records[1].has_previous) << k.what;
    }
    // The frame draws them among its billboards.
    ASSERT_NE(Render(160, 90), nullptr);
    EXPECT_EQ(StageCount(FL_STAGE_BILLBOARD), 2u);
}

TEST_F(FlightBackdropGpu, TopAndBottomQuadsShowOnlyWhileTheCameraLooksTheirWay)
{
    Load();
    Backdrop(SUN_TYPE, 4, 0, 0, 1);
    Backdrop(SUN_TYPE, 5, 0, 0, 1);
    struct Case {
        float pitch;
        uint32_t quads;
        int side;
    } cases[] = {{-0.35f, 1, 4}, {0.35f, 1, 5}, {0.0f, 0, -1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.pitch);
        TurnedCameraRows(0.5f, k.pitch, snapshot->camera.rows);
        QorRemasterFlightBackdropQuad quads[4];
        ASSERT_EQ(fl_derive_backdrops(snapshot.get(), assets, snapshot->camera.rows, quads, 4), k.quads);
        if (!k.quads) continue;
        // 64 x 64 at scale 1: half sizes (64 + 32) in both directions about the truncated centre.
        const QorRemasterFlightBackdropQuad &q = quads[0];
        float mid[3] = {0, 0, 0};
        for (const auto &c : q.corners)
            for (int i = 0; i < 3; ++i) mid[i] += c[i] / 4;
        float view[3];
        const float *d = snapshot->backdrops[k.side - 4].direction, *r = snapshot->camera.rows;
        for (int i = 0; i < 3; ++i)
            view[i] = (float)((int32_t)(r[i * 3] * d[0] + r[i * 3 + 1] * d[1] + r[i * 3 + 2] * d[2]) >> 9);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(mid[i], view[i], 1e-2f) << i;
        float edge = 0;
        for (int i = 0; i < 3; ++i) edge += (q.corners[0][i] - q.corners[1][i]) * (q.corners[0][i] - q.corners[1][i]);
        EXPECT_NEAR(sqrtf(edge), 2 * 96, 1e-2f);
        EXPECT_EQ(q.uvs[2][0], 0.0f);
        EXPECT_EQ(q.uvs[0][1], 1.0f);
    }
}

TEST_F(FlightBackdropGpu, AStripTakesTheNextFrameAfterKSegmentsAndRescalesItsHeight)
{
    Load();
    QorSnapshotBackdrop &b = Backdrop(STRIP_TYPE, 2, 0, 0, 1);
    b.segments = 5, b.spf = 2, b.hh = 1000;
    for (int j = 0; j <= 5; ++j) b.points[j][0] = 1000.0f * j, b.points[j][1] = 500000.0f, b.points[j][2] = 0;
    QorRemasterFlightBackdropQuad quads[8];
    // Frame 1 for two segments, frame 2 (twice as tall) for two, then no frame 3: the strip ends.
    ASSERT_EQ(fl_derive_backdrops(snapshot.get(), assets, snapshot->camera.rows, quads, 8), 4u);
    const float *r = snapshot->camera.rows;
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        // Top and bottom differ by 2e along world up, which is the rotation's third column.
        float dz = 0;
        for (int i = 0; i < 3; ++i) dz += (quads[j].corners[0][i] - quads[j].corners[3][i]) * r[i * 3 + 2];
        EXPECT_NEAR(dz, j < 2 ? 2000.0f : 4000.0f, 0.5f);
        EXPECT_EQ(quads[j].frame.height, j < 2 ? 16 : 32);
        EXPECT_FLOAT_EQ(quads[j].uvs[0][0], j % 2 ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ(quads[j].uvs[1][0], j % 2 ? 1.0f : 0.5f);
    }
    // A point list shorter than the segment count claims draws only the segments it holds.
    b.segments = 255, b.spf = 255;
    EXPECT_EQ(fl_derive_backdrops(snapshot.get(), assets, snapshot->camera.rows, quads, 8), 8u) << "the capacity";
    b.hidden = 1;
    EXPECT_EQ(fl_derive_backdrops(snapshot.get(), assets, snapshot->camera.rows, quads, 8), 0u);
}

TEST_F(FlightBackdropGpu, FourSunsInViewLeaveNoRoomForAnExplosionFlash)
{
    Load();
    QorSnapshotFlightObject &burst = snapshot->flight_objects[snapshot->flight_object_count++];
    burst = {};
    burst.type = BURST_TYPE, burst.genus = 13, burst.slot_class = 1;
    burst.slot_subtype = 2;  // eight frames: two left
    const float *r = snapshot->camera.rows;
    for (int i = 0; i < 3; ++i)
        burst.position[i] =
            snapshot->camera.position[i] + (int32_t)lroundf(30 * r[i] - 20 * r[3 + i] + 3000 * r[6 + i]);
    Backdrop(SUN_TYPE, 0, 0.1f, 0.05f, 1);
    Backdrop(SUN_TYPE, 0, -0.2f, 0.1f, 1);
    Backdrop(SUN_TYPE, 0, 0, 0, -1);  // behind: no source
    Backdrop(SUN_TYPE, 0, 0.2f, -0.1f, 1);
    QorRemasterFlightView view;
    ASSERT_EQ(QorRemasterFlight_BuildView(&snapshot->camera, 320, 180, &view), 1);
    FlViewBasis basis = {};
    memcpy(basis.rotation, snapshot->camera.rows, sizeof basis.rotation);
    QorRemasterFlightLensSource sources[4];
    ASSERT_EQ(fl_collect_lens_sources(snapshot.get(), &view, &basis, sources), 4u);
    EXPECT_EQ(sources[3].argb, fl_lens_flash_argb[2]) << "the fourth place is the flash's";
    for (int s = 0; s < 3; ++s) EXPECT_EQ(sources[s].argb, 0xFFFFFFFFu);
    Backdrop(SUN_TYPE, 1, 0.0f, 0.2f, 1);
    ASSERT_EQ(fl_collect_lens_sources(snapshot.get(), &view, &basis, sources), 4u);
    for (const auto &s : sources) EXPECT_EQ(s.argb, 0xFFFFFFFFu) << "suns first, then no room";
}

TEST_F(FlightBackdropGpu, AMissingLensElementFrameDropsEverySource)
{
    for (int frames : {8, 7}) {
        SCOPED_TRACE(frames);
        Load(frames);
        Backdrop(SUN_TYPE, 0, 0.1f, 0.05f, 1);
        Backdrop(SUN_TYPE, 0, -0.2f, 0.1f, 1);
        ASSERT_NE(Render(160, 90), nullptr);
        EXPECT_EQ(StageCount(FL_STAGE_LENS), frames == 8 ? 14u : 0u) << "seven elements of each sun";
        Unload();
    }
}

// The red, green and blue of a pixel of an RGBA16F target.
void Rgb(const std::vector<uint8_t> &bytes, int w, int x, int y, float c[3])
{
    for (int k = 0; k < 3; ++k) {
        const size_t at = ((size_t)y * w + x) * 8 + 2 * k;
        const uint16_t h = (uint16_t)(bytes[at] | bytes[at + 1] << 8);
        const int e = (h >> 10) & 31, m = h & 1023;
        c[k] = e == 0 ? ldexpf((float)m, -24) : ldexpf((float)(m | 1024), e - 25);
    }
}

// The luminance of a pixel of an RGBA16F target.
float Luminance(const std::vector<uint8_t> &bytes, int w, int x, int y)
{
    float c[3];
    Rgb(bytes, w, x, y, c);
    return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

// Under a turned camera looking up, the top backdrop shows where its direction projects, and the
// sun's flare lays its elements along the line through the screen's centre.
TEST_F(FlightBackdropGpu, TheSunShowsAtItsDirectionWithItsFlare)
{
    Load();
    Backdrop(SUN_TYPE, 4, 0.25f, -0.1f, 1);
    QorRemasterFlightView view;
    constexpr int W = 320, H = 180;
    ASSERT_EQ(QorRemasterFlight_BuildView(&snapshot->camera, W, H, &view), 1);
    float x, y;
    ASSERT_EQ(QorRemasterFlight_ProjectLocal(&view, snapshot->backdrops[0].direction, &x, &y, nullptr), 1);
    KelvoTexture *out = Render(W, H);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(StageCount(FL_STAGE_BACKDROP), 1u);
    EXPECT_EQ(StageCount(FL_STAGE_LENS), 7u);
    const std::vector<uint8_t> px = render_test::ReadTexels(KelvoScene_SceneRt(QorRemasterFlight_Scene()), 8);
    ASSERT_EQ(px.size(), (size_t)W * H * 8);
    if (getenv("VELMORA_DUMP_FLIGHT_FRAME")) {
        FILE *f = fopen(getenv("VELMORA_DUMP_FLIGHT_FRAME"), "wb");
        fprintf(f, "P5 %d %d 255\n", W, H);
        for (int v = 0; v < H; ++v)
            for (int u = 0; u < W; ++u) fputc((int)(fminf(Luminance(px, W, u, v), 1.0f) * 255), f);
        fclose(f);
    }
    // Element 5 lies mirrored through the centre, far from the sun; without the sun there is
    // neither.
    const int mx = (int)(W - x), my = (int)(H - y);
    const float sun = Luminance(px, W, (int)x, (int)y), flare = Luminance(px, W, mx, my);
    snapshot->backdrops[0].hidden = 1;
    for (float &d : snapshot->backdrops[0].direction) d = -d;  // behind: no flare either
    ASSERT_NE(Render(W, H), nullptr);
    EXPECT_EQ(StageCount(FL_STAGE_BACKDROP) + StageCount(FL_STAGE_LENS), 0u);
    const std::vector<uint8_t> dark = render_test::ReadTexels(KelvoScene_SceneRt(QorRemasterFlight_Scene()), 8);
    EXPECT_GT(sun, Luminance(dark, W, (int)x, (int)y) + 0.3f);
    EXPECT_GT(flare, Luminance(dark, W, mx, my) + 0.05f) << "a flare element at (" << mx << ", " << my << ")";
}

// The demo data's planet (backdrop texture type 500, a one-segment strip) drawn as a flight shows
// it at 1,280 x 720, ahead of a level camera and 360 pixels across: its limb is a circle to
// within a pixel. Magnified from its classic 128 pixels, the outermost texel column alone draws a
// straight edge some forty pixels long at either side, as the flight showed at its right.
TEST_F(FlightBackdropGpu, TheDemoPlanetsLimbIsRound)
{
    LoadDemoPlanet();
    SyncAssets("remaster");

    TurnedCameraRows(0.0f, 0.0f, snapshot->camera.rows);  // level, looking along world y
    constexpr int W = 1280, H = 720;
    const float length = 1048576.0f, half = 0.234375f * length;  // 360 pixels at the view's focal length of 768
    QorSnapshotBackdrop &b = snapshot->backdrops[snapshot->backdrop_count++];
    memset(&b, 0, sizeof b);
    b.type = 500;
    b.scale = 256;
    b.direction[1] = length;
    b.segments = 1, b.spf = 1;
    b.hh = (int32_t)half;
    b.points[0][0] = -half, b.points[0][1] = length;
    b.points[1][0] = half, b.points[1][1] = length;
    ASSERT_NE(Render(W, H), nullptr);
    ASSERT_EQ(StageCount(FL_STAGE_BACKDROP), 1u);
    const std::vector<uint8_t> px = render_test::ReadTexels(KelvoScene_SceneRt(QorRemasterFlight_Scene()), 8);
    ASSERT_EQ(px.size(), (size_t)W * H * 8);
    FeDiskIo_FreeTexturesForType(500);
    // Each row's limb: walking out from the middle of the view (the planet's centre) to the last
    // pixel of the planet's blue and green, so the white stars around do not count, over the rows
    // the planet covers at the middle column. The circle
    // through the limb points: half-width^2 + y^2 is linear in y.
    auto planet = [&](int x, int y) {
        float c[3];
        Rgb(px, W, x, y, c);
        const float top = fmaxf(c[1], c[2]);
        return top - c[0] > 0.25f * top && top > 0.005f;
    };
    int top = H / 2, bottom = H / 2;
    while (top > 0 && planet(W / 2, top - 1)) --top;
    while (bottom < H - 1 && planet(W / 2, bottom + 1)) ++bottom;
    std::vector<double> ys, halves;
    for (int y = top; y <= bottom; ++y) {
        int l = W / 2, r = W / 2;
        while (l > 0 && planet(l - 1, y)) --l;
        while (r < W - 1 && planet(r + 1, y)) ++r;
        ys.push_back(y + 0.5);
        halves.push_back((r + 1 - l) / 2.0);
    }
    ASSERT_GT(ys.size(), 300u) << "the planet shows";
    double sy = 0, sv = 0, syy = 0, syv = 0;
    const double n = (double)ys.size();
    for (size_t i = 0; i < ys.size(); ++i) {
        const double v = halves[i] * halves[i] + ys[i] * ys[i];
        sy += ys[i], sv += v, syy += ys[i] * ys[i], syv += ys[i] * v;
    }
    const double slope = (n * syv - sy * sv) / (n * syy - sy * sy), intercept = (sv - slope * sy) / n;
    const double cy = slope / 2, radius = sqrt(intercept + cy * cy);
    EXPECT_NEAR(radius, 180.0, 4.0);
    // The limb points against the circle: a star right at the limb lengthens a row now and then,
    // but the classic picture's edge texels, each three pixels wide here, put a third of the rows
    // off by more than a pixel.
    int stray = 0, counted = 0;
    double worst = 0, worst_y = 0;
    for (size_t i = 0; i < ys.size(); ++i) {
        if (fabs(ys[i] - cy) > 0.9 * radius) continue;  // near the poles the rows meet the limb too flat
        const double off = fabs(sqrt(halves[i] * halves[i] + (ys[i] - cy) * (ys[i] - cy)) - radius);
        counted++;
        stray += off > 1.0;
        if (off > worst) worst = off, worst_y = ys[i];
    }
    EXPECT_LT(stray * 10, counted) << "the limb strays up to " << worst << " pixels, at row " << worst_y << " (radius "
                                   << radius << ")";
}

// A top or bottom quad whose picture the remastered data draws at four times its pixels covers the
// same sky as with the classic picture, under a turned camera and in an HD frame.
TEST_F(FlightBackdropGpu, ATopQuadCoversTheSameSkyWhenItsPictureHasMorePixels)
{
    LoadDemoPlanet();
    QorSnapshotBackdrop &b = Backdrop(500, 4, 0, 0.3f, 1);
    b.scale = 384;
    // The classic picture (no remastered folder), then the demo's remastered one.
    QorRemasterFlightBackdropQuad quads[2][2];
    for (int remastered = 0; remastered < 2; ++remastered) {
        SCOPED_TRACE(remastered);
        SyncAssets(remastered ? "remaster" : "no-remaster");
        ASSERT_EQ(fl_derive_backdrops(snapshot.get(), assets, snapshot->camera.rows, quads[remastered], 2), 1u);
        if (remastered) {
            ASSERT_NE(Render(1280, 720), nullptr);
            EXPECT_EQ(StageCount(FL_STAGE_BACKDROP), 1u);
        }
    }
    FeDiskIo_FreeTexturesForType(500);
    ASSERT_GT(quads[1][0].frame.width, 2 * quads[0][0].frame.width) << "the remastered picture has more pixels";
    ASSERT_GT(quads[0][0].frame.width, 0);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(quads[1][0].corners[c][i], quads[0][0].corners[c][i]) << c << i;
    // Half sizes in the game's arithmetic: corners 0 and 1 differ by 2F along world y.
    const int32_t w = quads[0][0].frame.width;
    float along_y = 0;
    for (int i = 0; i < 3; ++i)
        along_y += (quads[1][0].corners[0][i] - quads[1][0].corners[1][i]) * snapshot->camera.rows[i * 3 + 1];
    EXPECT_NEAR(along_y, 2.0f * (float)((w + w / 2) * 384 / 256), 0.05f);
}

// In a frame: the player's craft found, a full pulse reaches the scene and one at weight 0 is
// refused as invalid; with the pulse flag off neither is derived.
TEST_F(FlightBackdropGpu, TheFramesPulseLightsReachTheSceneAndAZeroPulseCountsAsInvalid)
{
    Load();
    QorSnapshotFlightObject &craft = snapshot->flight_objects[snapshot->flight_object_count++];
    craft = {};
    craft.slot = 3, craft.type = 1, craft.genus = 1, craft.slot_class = 1;
    memcpy(craft.position, snapshot->camera.position, sizeof craft.position);
    craft.position[0] += 400;
    snapshot->camera.craft_slot = 3;
    snapshot->time = 5000;
    for (int n = 0; n < 2; ++n) {
        QorSnapshotLightPulse &p = snapshot->light_pulses[n];
        p = {};
        p.active = 1;
        p.period = 100, p.rate = 0.01f, p.intensity = 2, p.range = 800;
        p.colour[0] = p.colour[1] = p.colour[2] = 1;
        p.ramp_width = n ? 0.5f : 0.0f;
        p.start_time = n ? 4925 : 4990;  // phase 0.75 (weight 0) and 0.1 (full)
    }
    struct Case {
        uint8_t active;
        uint32_t lights, invalid;
    } cases[] = {{1, 1, 1}, {0, 0, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.active);
        snapshot->light_pulses_active = k.active;
        ASSERT_NE(Render(64, 48), nullptr);
        uint32_t count = 9, dropped = 9, invalid = 9;
        QorRemasterFlight_GetFramePointLightCounts(&count, &dropped, &invalid);
        QorRemasterPointLightSettings point = {};
        QorRemasterFlight_GetPointLights(&point);
        if (!point.enabled) GTEST_SKIP() << "the shipped settings turn point lights off";
        EXPECT_EQ(count, k.lights);
        EXPECT_EQ(invalid, k.invalid);
        EXPECT_EQ(dropped, 0u);
        ASSERT_EQ(QorRemasterFlight_Scene()->light_count, k.lights);
        if (k.lights) {
            EXPECT_FLOAT_EQ(QorRemasterFlight_Scene()->lights[0].radius, 800 * point.range_scale);
        }
    }
}

// ---- Sprite billboards ----

// A sprite object at view-space (x, y, z) of the fixture's camera.
QorSnapshotFlightObject SpriteAt(const QorSnapshotCamera &c, uint16_t type, float x, float y, float z)
{
    QorSnapshotFlightObject o = {};
    o.type = type, o.genus = 13, o.slot_class = 1;
    o.slot_subtype = 3;      // the animation frame
    o.mobile_counter = 100;  // the classic billboard size
    o.yaw = 7000, o.pitch = 1200;
    for (int i = 0; i < 3; ++i)
        o.position[i] = c.position[i] + (int32_t)lroundf(x * c.rows[i] + y * c.rows[3 + i] + z * c.rows[6 + i]);
    return o;
}

TEST_F(FlightBackdropGpu, ASpriteBillboardIsSizedByItsDepthAndSkippedWhenItCannotShow)
{
    Load();
    FlBillboardCamera camera = {};
    const QorSnapshotCamera &c = snapshot->camera;
    camera.position = {c.position[0], c.position[1], c.position[2]};
    memcpy(camera.rotation, c.rows, sizeof camera.rotation);
    camera.focal = 512;
    struct Case {
        uint16_t type;
        float z;
        uint32_t size;
        uint8_t frame;
        uint16_t offset, source;
        int drawn;
        float half;  // W (= H: the frames are square)
    } cases[] = {
        {BURST_TYPE, 3000, 100, 3, 0, 0, 1, 16 * (64.0f * 3200 / 3000) / 512 * 3000 / 512},
        {BURST_TYPE, 0.6f, 100, 3, 0, 0, 0, 0},                            // nearer than depth 1
        {BURST_TYPE, 3000, 2048, 3, 0, 0, 0, 0},                           // 2048·256/64·8 wraps to 0 in 16 bits
        {BURST_TYPE, 3000, 100, 0, 0, 0, 0, 0},                            // no frame
        {222, 3000, 100, 3, 0, 0, 0, 0},                                   // debris
        {BURST_TYPE, 40, 100, 3, 0, 0, 1, 16 * 1024.0f / 512 * 40 / 512},  // the size cap
        {270, 3000, 100, 3, 1000, 0, 1, 16 * (64.0f * 3200 / 2000) / 512 * 2000 / 512},
        {270, 3000, 100, 3, 5000, 0, 1, 16 * 1024.0f / 512 * 1 / 512},  // pulled to depth 1
        {270, 3000, 100, 3, 1000, 140, 1, 16 * 1024.0f / 512 * 2000 / 512},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.type << " z " << k.z << " size " << k.size << " offset " << k.offset);
        QorSnapshotFlightObject o = SpriteAt(c, k.type, 0.12f * k.z, -0.07f * k.z, k.z);
        o.mobile_counter = k.size;
        o.slot_subtype = k.frame;
        o.slot_value = k.offset;
        o.mobile_word = k.source;
        FlBillboardSource b = {};
        ASSERT_EQ(fl_billboard_source(&o, &camera, &b), k.drawn);
        if (!k.drawn) continue;
        EXPECT_NEAR(b.W, k.half, k.half * (2e-3f + 1.0f / k.z));
        EXPECT_NEAR(b.H, k.half, k.half * (2e-3f + 1.0f / k.z));
        // The centre keeps the object's direction even when pulled nearer.
        EXPECT_NEAR(b.x / b.z, 0.12f, 1.5f / k.z + 1e-3f);
        EXPECT_NEAR(b.y / b.z, -0.07f, 1.5f / k.z + 1e-3f);
        const float t = k.type == 270 ? (k.z - k.offset > 0 ? k.z - k.offset : 1.0f) : k.z;
        EXPECT_NEAR(b.z, t, 1.0f);
        EXPECT_EQ(b.F, 0.0f) << "type 265 at depths below 16·256";
    }
}

// The previous corners of a sprite: its last-frame place under the last-frame camera, made
// camera-local through that camera's basis. A sprite that stood still under a camera that moved
// right keeps its camera-local corners; one that moved shows them where it was.
TEST_F(FlightBackdropGpu, ASpritesPreviousCornersAreWhereItWasUnderThePreviousCamera)
{
    Load();
    const QorSnapshotCamera &c = snapshot->camera;
    FlBillboardCamera now = {};
    now.position = {c.position[0], c.position[1], c.position[2]};
    memcpy(now.rotation, c.rows, sizeof now.rotation);
    now.focal = 512;
    const QorSnapshotFlightObject o = SpriteAt(c, BURST_TYPE, 300, -200, 3000);
    FlViewBasis basis = {};
    memcpy(basis.rotation, c.rows, sizeof basis.rotation);
    float current[4][3], previous[4][3];
    ASSERT_EQ(fl_bb_geometry_corners_local(&o, &now, &basis, current), 1);
    // The camera was 400 units to the left along its right axis: the eye then, against today's origin.
    FlBillboardCamera then = now;
    FlViewBasis then_basis = basis;
    for (int i = 0; i < 3; ++i) {
        then_basis.eye[i] = -400.0f * c.rows[i];
        then.position = {c.position[0] - (int32_t)lroundf(400.0f * c.rows[0]),
                         c.position[1] - (int32_t)lroundf(400.0f * c.rows[1]),
                         c.position[2] - (int32_t)lroundf(400.0f * c.rows[2])};
    }
    ASSERT_EQ(fl_bb_geometry_corners_local(&o, &then, &then_basis, previous), 1);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(previous[k][i], current[k][i], 2.0f) << "a still sprite";
    QorSnapshotFlightObject moved = o;
    for (int i = 0; i < 3; ++i) moved.position[i] -= (int32_t)lroundf(250.0f * c.rows[3 + i]);
    ASSERT_EQ(fl_bb_geometry_corners_local(&moved, &now, &basis, previous), 1);
    for (int k = 0; k < 4; ++k) {
        float along = 0;
        for (int i = 0; i < 3; ++i) along += (previous[k][i] - current[k][i]) * c.rows[3 + i];
        EXPECT_NEAR(along, -250.0f, 2.0f) << "it was 250 units lower";
    }
}

TEST(FlightBillboards, PendingBillboardsSortBackToFrontAndStopAtTheCap)
{
    std::unique_ptr<FlBillboardList> list(new FlBillboardList());
    list->count = 0;
    const QorRemasterSpriteFrame frame = {};
    const float depths[3] = {100, 300, 200};
    for (float z : depths) {
        const FlBillboardSource source = {0, 0, z, 1, 1, 0, 0};
        fl_bb_push(list.get(), &source, &frame, nullptr, 1.0f);
    }
    qsort(list->records, list->count, sizeof list->records[0], fl_bb_depth_cmp);
    ASSERT_EQ(list->count, 3u);
    EXPECT_EQ(list->records[0].source.z, 300.0f);
    EXPECT_EQ(list->records[1].source.z, 200.0f);
    EXPECT_EQ(list->records[2].source.z, 100.0f);
    const FlBillboardSource source = {0, 0, 5, 1, 1, 0, 0};
    for (int i = 0; i < 2100; ++i) fl_bb_push(list.get(), &source, &frame, nullptr, 1.0f);
    EXPECT_EQ(list->count, 2048u);
}

// In a frame: an explosion before the camera shows as one billboard in its place, under the
// turned camera.
TEST_F(FlightBackdropGpu, AnExplosionShowsAsABillboardWhereItLies)
{
    Load();
    constexpr int W = 160, H = 90;
    ASSERT_NE(Render(W, H), nullptr);
    const std::vector<uint8_t> before = render_test::ReadTexels(KelvoScene_SceneRt(QorRemasterFlight_Scene()), 8);
    snapshot->flight_objects[snapshot->flight_object_count++] = SpriteAt(snapshot->camera, BURST_TYPE, 150, 40, 3000);
    ASSERT_NE(Render(W, H), nullptr);
    EXPECT_EQ(StageCount(FL_STAGE_BILLBOARD), 1u);
    QorRemasterFlightView view;
    ASSERT_EQ(QorRemasterFlight_BuildView(&snapshot->camera, W, H, &view), 1);
    float x, y;
    const float ahead[3] = {150, 40, 3000};
    ASSERT_EQ(QorRemasterFlight_ProjectView(&view, ahead, &x, &y), 1);
    const std::vector<uint8_t> px = render_test::ReadTexels(KelvoScene_SceneRt(QorRemasterFlight_Scene()), 8);
    EXPECT_GT(Luminance(px, W, (int)x, (int)y), Luminance(before, W, (int)x, (int)y) + 0.2f)
        << "the burst at (" << x << ", " << y << ")";
}

// ---- Point lights ----

QorRemasterPointLightSettings PointSettings()
{
    QorRemasterPointLightSettings p = {};
    p.enabled = 1;
    p.scale = 2.0f, p.range_scale = 0.5f;
    p.min_distance = 3, p.spec_weight = 0.25f, p.diffuse_wrap = 0.5f, p.contrib_cap = 9;
    return p;
}

TEST(FlightPointLights, FinalisingScalesAndDropsWhatCannotLightWithoutReorderingTheRest)
{
    const float inf = INFINITY, nan = NAN;
    struct Case {
        float position[3], range, colour[3];
        int kept;
    } cases[] = {
        {{1, 2, 3}, 100, {1, 0.5f, 0.25f}, 1}, {{0, 0, 0}, 0, {1, 1, 1}, 0},   {{0, 0, 0}, 50, {nan, 1, 1}, 0},
        {{4, 5, 6}, 80, {0, 0, 0.5f}, 1},      {{0, 0, 0}, 50, {-1, 0, 0}, 0}, {{inf, 0, 0}, 50, {1, 1, 1}, 0},
        {{0, 0, 0}, -5, {1, 1, 1}, 0},         {{0, 0, 0}, inf, {1, 1, 1}, 0}, {{7, 8, 9}, 1, {0, 1, 0}, 1},
    };
    FlLightPool pool = {};
    for (const Case &k : cases) fl_pool_add_light(&pool, k.position, k.range, k.colour);
    const QorRemasterPointLightSettings settings = PointSettings();
    float shading[4] = {-1, -1, -1, -1};
    ASSERT_EQ(fl_finalize_point_lights(&pool, &settings, shading), 3u);
    EXPECT_EQ(pool.count, 3u);
    EXPECT_EQ(pool.invalid, 6u);
    const float want_shading[4] = {3, 0.25f, 0.5f, 9};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shading[i], want_shading[i]) << i;
    uint32_t at = 0;
    for (const Case &k : cases) {
        if (!k.kept) continue;
        const KelvoScenePointLight &l = pool.lights[at++];
        EXPECT_EQ(l.position[0], k.position[0]);
        EXPECT_FLOAT_EQ(l.radius, k.range * 0.5f);
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(l.color[c], k.colour[c] * 2.0f);
    }
    // Point lights off, or none held: the record is cleared and the pool left as it is.
    QorRemasterPointLightSettings off = settings;
    off.enabled = 0;
    EXPECT_EQ(fl_finalize_point_lights(&pool, &off, shading), 3u);
    for (float v : shading) EXPECT_EQ(v, 0.0f);
    FlLightPool empty = {};
    shading[0] = 5;
    EXPECT_EQ(fl_finalize_point_lights(&empty, &settings, shading), 0u);
    EXPECT_EQ(shading[0], 0.0f);
}

TEST(FlightPointLights, The257thLightIsDroppedAtTheCap)
{
    FlLightPool pool = {};
    const float p[3] = {0, 0, 0}, c[3] = {1, 1, 1};
    for (int i = 0; i < 257; ++i) fl_pool_add_light(&pool, p, 10, c);
    EXPECT_EQ(pool.count, 256u);
    EXPECT_EQ(pool.dropped, 1u);
}

TEST(FlightPointLights, APulseShinesByItsPhaseAtTheCraftsOffsetAlongA0A2A1)
{
    std::unique_ptr<QorSnapshot> snap(new QorSnapshot());
    QorSnapshotLightPulse &p = snap->light_pulses[0];
    p.active = 1;
    p.start_time = 1000;
    p.period = 100, p.rate = 0.01f;
    p.intensity = 4, p.range = 500;
    p.colour[0] = 1, p.colour[1] = 0.5f, p.colour[2] = 0;
    snap->light_pulses[1] = p;  // masked out below
    snap->cockpit.head_extra[0] = 10, snap->cockpit.head_extra[1] = 20, snap->cockpit.head_extra[2] = 30;
    FlRows rows = {};
    float turned[9];
    TurnedCameraRows(0.7f, 0.2f, turned);
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 3; ++i) rows.r[r][i] = turned[r * 3 + i];
    const float craft[3] = {-300, 50, 7};
    const float lin_g = fl_srgb_to_linear(0.5f);
    struct Case {
        float ramp;
        uint32_t time;
        float k;  // below 0: no light
    } cases[] = {
        {0, 1010, 1},       {0, 1049, 1},       {0, 1149, 1},     {0, 1051, -1},
        {0, 1090, -1},  // ramp 0: half on, half off
        {0.5f, 1010, 0.4f}, {0.5f, 1060, 0.6f}, {0.5f, 1080, -1}, {0.5f, 1075, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.time);
        snap->light_pulses[0].ramp_width = k.ramp;
        snap->time = k.time;
        FlLightPool pool = {};
        fl_derive_pulse_lights(snap.get(), &rows, craft, 1u << 1, &pool);
        ASSERT_EQ(pool.count, k.k < 0 ? 0u : 1u);
        if (k.k < 0) continue;
        const KelvoScenePointLight &l = pool.lights[0];
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(l.position[i], craft[i] + 10 * rows.r[0][i] + 20 * rows.r[2][i] + 30 * rows.r[1][i], 1e-3f);
        EXPECT_NEAR(l.color[0], 4 * k.k, 1e-4f);
        EXPECT_NEAR(l.color[1], lin_g * 4 * k.k, 1e-4f);
        EXPECT_NEAR(l.radius, 500 * k.k, 1e-3f) << "the larger of radius·k and 50·intensity·k";
    }
}

}  // namespace
