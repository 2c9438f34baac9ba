/*
 * Drives the flight map's preparation and drawing on a real render device and reads back its
 * lists, its text and its pixels. The fixture points the VFS at a temporary directory, and Load()
 * fills that directory with a small icon archive and turns it into textures the renderer can use.
 * Entry() then adds objects to the shared snapshot by camera-space position. Prepare() runs the
 * map step alone on a command buffer that is thrown away, while Render() draws a whole frame.
 * Since the flight renderer keeps its scene between calls, SetUp and TearDown both shut it down,
 * so that one test's scene cannot reach the next.
 */
#include "remaster/flight/flight_map.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flight/fe_disk_io.h"
#include "flight/flight_palette.h"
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
#include "remaster/flight/ship.h"
#include "remaster/ui/assets.h"
#include "support/test_support.h"
#include "support/turned_camera.h"

namespace {

// The number has to agree with the type record written out as text in Load(), because the texture
// load, the texture slot and the teardown all go by this constant.
enum { ICON_TYPE = 537 };
// The output is smaller than the snapshot's 640 x 480 screen, so classic pixel sizes shrink by 180
// / 480 = 0.375 on the way to the picture.
constexpr int W = 320, H = 180;

// What the object callback saw: the indexes of the objects the map asked to have drawn as meshes,
// in call order, and the value the callback answers with. Setting `result` to 0 makes each later
// call report failure.
struct Recorded {
    std::vector<uint32_t> objects;
    int result = 1;
};

// Stands in for the mesh drawing of the flight frame. `user` must point to a Recorded that
// outlives the preparation; nothing is drawn here, so a test learns the choice between mesh and
// icon from the recorded index alone.
int RecordObject(const QorSnapshotMapEntry *, const QorSnapshotFlightObject *, uint32_t index, void *user)
{
    Recorded *r = (Recorded *)user;
    r->objects.push_back(index);
    return r->result;
}

// Keeps the process-wide state these tests change (both VFS roots, the hardware flag, the palette
// tables, the type data) and puts back or resets it afterwards. Load() has to run before anything
// that renders, since it creates `assets`.
class FlightMapGpu : public render_test::Platform {
   protected:
    void SetUp() override
    {
        render_test::Platform::SetUp();
        // Prepare() decides from the presence of a scene whether a frame must be rendered first,
        // so a scene left by an earlier test has to go.
        QorRemasterFlight_Shutdown();
        const char *root = KelvoVfs_GetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA);
        // The root is copied into a string before it is replaced, and a null root becomes an empty
        // string, which TearDown takes as nothing to restore.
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
        // At height 0 the camera is 65,536 units above the map plane.
        c.position[0] = 40000, c.position[1] = -30000, c.position[2] = 0;
        TurnedCameraRows(0.3f, 0.3f, c.rows);  // turned and looking down at the map plane
        c.projection_scale = 512;
        c.viewport_width = 640, c.viewport_height = 480;
        c.viewport_center_x = 320, c.viewport_center_y = 240;
        c.screen_width = 640, c.screen_height = 480;
        // Entry() hands out slots from 10 upwards, so none of the test objects is the focus object
        // in slot 7.
        c.focus_slot = 7;
        c.craft_slot = 0xFFFF;
        c.map_mode = 1;
        snapshot->flight_map.active = 1;
        snapshot->hud.scale = 1.0f;
        snapshot->scene_kind = 2;
        // Load() clears the flag for its texture load, so the value is kept here for TearDown.
        saved_hardware = g_useHardware3D;
        // A palette in which every colour code is bright: code n is (n, 63, 63 - n / 4).
        uint8_t triples[256 * 3];
        // The first component repeats every 64 codes and the other two are constant, so code 59,
        // used for the bracket below, becomes (59, 63, 40) on a scale that ends at 63.
        for (int n = 0; n < 256; ++n)
            triples[n * 3] = (uint8_t)(n & 63), triples[n * 3 + 1] = 63, triples[n * 3 + 2] = 40;
        FlightPalette_Build16BppRange(triples, g_flightTextPalette, 0, 256);
    }
    void TearDown() override
    {
        // The renderers go first, while the assets they were given still exist; the assets are
        // destroyed after them.
        QorRemasterFlight_Shutdown();
        QorRemasterShip_Shutdown();
        FeDiskIo_FreeTexturesForType(ICON_TYPE);
        SpriteResource_FreeGroups();
        QorRemasterAssets_Destroy(assets);
        FlightPalette_ResetTables();
        g_useHardware3D = saved_hardware;
        // A text with just the header line declares no types. It is held in a std::string because
        // the loader takes a writable buffer, which a literal could not give.
        std::string empty = "velmora-model-types 1\n";
        ModelType_LoadTypeDataText("types.txt", &empty[0], nullptr, 0);
        if (!saved_root.empty()) KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, saved_root.c_str());
        if (!saved_resources.empty())
            KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_RESOURCES, saved_resources.c_str());
        // The base class was set up first and is torn down last, since the calls above still use
        // its VFS.
        render_test::Platform::TearDown();
    }
    // The map's icon group with two white 8 x 8 icons and the type that loads it.
    void Load()
    {
        // Builds the files the game's loaders expect on disk, then runs those loaders in order:
        // type data, sprite catalog, textures of the type, and last the upload to the device.
        formats::DatGroup icons = {QOR_REMASTER_FLIGHT_MAP_ICON_GROUP, {}};
        for (uint16_t id = 0; id < 2; ++id) {
            formats::DatImage image;
            image.kind = 7;
            image.width = image.height = 8, image.group_id = QOR_REMASTER_FLIGHT_MAP_ICON_GROUP, image.image_id = id;
            image.palette = {255, 255, 255};
            // The 64 pixels are the 8 x 8 of the image, and the palette above has a single colour,
            // so index 0 is the one valid choice.
            image.pixels.assign(64, {0, 255});
            icons.images.push_back(image);
        }
        ASSERT_TRUE(formats::WriteFile(dir.path(), "SPRITES.DAT", formats::DatFile({icons}, 1)));
        // The catalog is a text list of archive names, so the archive is found through this line
        // and not by its own name.
        ASSERT_TRUE(formats::WriteText(dir.path(), "RESDATA.TXT", "SPRITES.DAT\r\n"));
        std::string types = "velmora-model-types 1\ntype 537 list_flags=2 kind=0x0E flags=0x61 list=14800\n";
        char error[256];
        ASSERT_TRUE(ModelType_LoadTypeDataText("types.txt", &types[0], error, sizeof error)) << error;
        ASSERT_EQ(SpriteResource_LoadCatalog("RESDATA.TXT"), 0);
        g_useHardware3D = 0;
        FeDiskIo_LoadTexturesForType(ICON_TYPE);
        assets = QorRemasterAssets_Create(dir.Join("remaster").c_str(), 0);
        ASSERT_NE(assets, nullptr);
        // The sync goes by the snapshot's slot table, so the single slot names the icon type and
        // the count tells it to look at one slot.
        snapshot->texture_generation = 1;
        snapshot->texture_slot_count = 1;
        snapshot->texture_slots[0] = ICON_TYPE;
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        // Syncing records the upload into the command buffer. The commit comes last and reports
        // success, because the assertion before it leaves the function if the submission failed.
        ASSERT_EQ(QorRemasterAssets_SyncFlightTextures(assets, cb, snapshot.get()), 1);
        ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        QorRemasterAssets_CommitFlightTextures(assets, 1);
    }
    // An object at camera-space (x, y, z) with its map entry; `world_z` overrides its height.
    QorSnapshotMapEntry &Entry(float x, float y, float z, uint8_t category, uint8_t genus, uint32_t size)
    {
        // The index is read before the count grows: the first object is number 0 with slot 10, the
        // second number 1 with slot 11. Object and entry numbers agree as long as both lists start
        // empty, which is what lets the tests speak of entry 3 and object 3 alike.
        const uint32_t index = snapshot->flight_object_count++;
        QorSnapshotFlightObject &o = snapshot->flight_objects[index];
        o = {};
        o.slot = (uint16_t)(10 + index), o.genus = genus, o.slot_class = 1;
        // The rows are the camera's axes in world space, so summing x, y and z times the rows goes
        // from camera space back to world space. Entry(0, 0, 5000) lands 5,000 units along the
        // third row, the viewing direction, rounded to whole world units.
        const float *r = snapshot->camera.rows;
        for (int i = 0; i < 3; ++i)
            o.position[i] = snapshot->camera.position[i] + (int32_t)lroundf(x * r[i] + y * r[3 + i] + z * r[6 + i]);
        QorSnapshotFlightMap &map = snapshot->flight_map;
        QorSnapshotMapEntry &e = map.entries[map.entry_count++];
        e = {};
        e.object_index = (uint16_t)index;
        // This offset means no label. The zero left by the line that clears the entry would
        // instead point at the first byte of the label text.
        e.label_offset = 0xFFFF;
        e.size = size;
        e.category = category;
        // The reference points into the snapshot's own array, so a caller can go on to set icon,
        // highlight or marker fields in place.
        return e;
    }
    QorRemasterFlightView View()
    {
        QorRemasterFlightView view;
        EXPECT_EQ(QorRemasterFlight_BuildView(&snapshot->camera, W, H, &view), 1);
        return view;
    }
    // Draws a complete flight frame. The command buffer is given back on both paths: submitted
    // when there is a picture and no recorded failure, cancelled otherwise, in which case the
    // result may still be null and the caller has to check it.
    KelvoTexture *Render()
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoTexture *out = QorRemasterFlight_Render(cb, snapshot.get(), assets, W, H, 0);
        if (out && !cb->failed)
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        else
            Kelvo_CancelCommandBuffer(cb);
        return out;
    }
    // One preparation with a recording callback, on the flight frame's scene.
    int Prepare(Recorded *recorded)
    {
        // The map step needs the scene that a full frame creates, so the first call in a test
        // renders one. Later calls reuse that scene.
        if (!QorRemasterFlight_Scene()) {
            EXPECT_NE(Render(), nullptr);
        }
        const QorRemasterFlightView view = View();
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        EXPECT_EQ(QorRemasterFlightMap_Init(), 1);
        const int ok = QorRemasterFlightMap_Prepare(cb, QorRemasterFlight_Scene(), snapshot.get(), assets, &view,
                                                    snapshot->camera.rows, RecordObject, recorded);
        // The tests look at the lists and the visible entries kept on the CPU side, so the
        // recorded GPU work can be dropped.
        Kelvo_CancelCommandBuffer(cb);
        return ok;
    }
    velmora_test::TempDir dir;
    std::string saved_root, saved_resources;
    int32_t saved_hardware = 0;
    QorRemasterAssets *assets = nullptr;
    std::unique_ptr<QorSnapshot> snapshot;
};

// Of the seven entries three survive: 3 at depth 90,000, then 5 and 0, both at 5,000. Drawing the
// farthest first lets nearer marks cover farther ones, and the rule for equal depths keeps the
// order from changing between frames.
TEST_F(FlightMapGpu, VisibilityKeepsWhatTheCameraSeesFarthestFirstAndEqualDepthsByHigherIndex)
{
    Load();
    Entry(0, 0, 5000, 0, 1, 100);                           // 0: ahead
    Entry(0, 0, -5000, 0, 1, 100);                          // 1: behind, far below the near plane
    Entry(0, 0, 90000, 0, 1, 100).active_range_marker = 1;  // 2: small and far under the size rule
    Entry(0, 0, 90000, 0, 1, 100);                          // 3: as far, raised to a sixteenth
    Entry(200000, 0, 3000, 0, 1, 100);                      // 4: far off to the side
    // It is placed at depth 6,000, but the next line points the entry at object 0, so its depth
    // becomes 5,000 and ties with entry 0.
    Entry(-400, 300, 6000, 0, 1, 100);
    snapshot->flight_map.entries[5].object_index = 0;  // 5: the same object as 0, as deep
    Entry(0, 0, 5000, 0, 1, 100);
    snapshot->flight_map.entries[6].object_index = 0xFFFF;  // 6: no object
    const QorRemasterFlightView view = View();
    // The collector is given no capacity, so the array must have room for as many entries as a
    // snapshot can hold.
    std::vector<FlMapVisible> visible(QOR_SNAPSHOT_MAX_MAP_ENTRIES);
    const uint32_t n = fl_map_collect_visible(snapshot.get(), &view, snapshot->camera.rows, visible.data());
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(visible[0].entry_index, 3);
    EXPECT_EQ(visible[1].entry_index, 5) << "equal depths: the higher entry index first";
    EXPECT_EQ(visible[2].entry_index, 0);
}

// An object of size 6,000 turns into an icon beyond 16 x 6,000 = 96,000 units, so depths of 90,000
// and 100,000 fall on either side of the limit. The plane's own height counts as side 1 and one
// unit lower as side 0.
TEST_F(FlightMapGpu, ObjectsOnThePlaneCountAsAboveItAndSmallFarOnesBecomeIcons)
{
    Load();
    // A level camera a little above the plane z = -65,536, so that an object's height moves it
    // on the screen but not in depth. An object exactly on the plane is on the camera's side.
    TurnedCameraRows(0.3f, 0.0f, snapshot->camera.rows);
    // That is 5,536 units above the plane.
    snapshot->camera.position[2] = -60000;
    struct Case {
        float z;  // camera-space depth
        int32_t world_z;
        uint8_t category, genus;
        uint8_t side;
        int mesh;
    } cases[] = {
        {90000, QOR_REMASTER_FLIGHT_MAP_PLANE_Z, 0, 1, 1, 1},       // 90,000 / 16 < 6,000: the mesh
        {100000, QOR_REMASTER_FLIGHT_MAP_PLANE_Z - 1, 0, 1, 0, 0},  // past 16 x its size: an icon
        {100000, 0, 1, 1, 1, 1},                                    // a projectile's class is never an icon
        {100000, 0, 1, 8, 1, 0},                                    // but a mine's genus is
    };
    for (const Case &k : cases) Entry(0, 0, k.z, k.category, k.genus, 6000).icon = 100;
    // Entry() derived a height from the camera, and this replaces it. The camera is level, so the
    // depth chosen for each case stays as it was.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        snapshot->flight_objects[i].position[2] = cases[i].world_z;
    Recorded recorded;
    ASSERT_EQ(Prepare(&recorded), 1);
    uint32_t count = 0;
    const FlMapVisible *visible = fl_map_visible(&count);
    ASSERT_EQ(count, 4u);
    for (uint32_t i = 0; i < count; ++i) {
        // The visible list is sorted by depth, so each result finds its case through its entry
        // index and not through its place in the list.
        const Case &k = cases[visible[i].entry_index];
        SCOPED_TRACE(visible[i].entry_index);
        EXPECT_EQ(visible[i].side, k.side);
        const int meshed = std::find(recorded.objects.begin(), recorded.objects.end(), visible[i].object_index) !=
                           recorded.objects.end();
        EXPECT_EQ(meshed, k.mesh);
    }
    recorded.result = 0;
    EXPECT_EQ(Prepare(&recorded), 0) << "a failing object callback fails the preparation";
}

// An icon is dropped as a whole once its box leaves the picture. The half width is 8 x 0.375 = 3
// pixels: centred at 3.5 the box begins at 0.5 and is drawn, at 2.5 it begins at -0.5 and is not,
// and at 317.5 it ends at 320.5, past the width of 320.
TEST_F(FlightMapGpu, AnIconCrossingTheViewportEdgeIsNotDrawn)
{
    Load();
    const QorRemasterFlightView view = View();
    // Icons are 16 classic pixels wide: 6 output pixels at 180 lines.
    const float k = view.scale, half = 8 * k;
    struct Case {
        float screen_x;
        int drawn;
    } cases[] = {{W / 2.0f, 1}, {half + 0.5f, 1}, {half - 0.5f, 0}, {W - half + 0.5f, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen_x);
        // Emptying both lists makes each case's object number 0 again and leaves one entry to look
        // at.
        snapshot->flight_object_count = 0;
        snapshot->flight_map.entry_count = 0;
        const float z = 20000;
        // The camera-space x that projects to the wanted column.
        const float x = ((2 * c.screen_x / W - 1) - view.camera.offset_x) * z * tanf(view.camera.half_angle_x);
        Entry(x, 0, z, 0, 11, 10).icon = 200;  // genus 11: no stalk or heading lines
        Recorded recorded;
        ASSERT_EQ(Prepare(&recorded), 1);
        uint32_t count = 0;
        const FlMapVisible *visible = fl_map_visible(&count);
        // The entry counts as visible in all four cases; only the icon's place in the near list
        // depends on the edge.
        ASSERT_EQ(count, 1u);
        EXPECT_NEAR(visible[0].screen_x, c.screen_x, 0.05f);
        EXPECT_EQ(fl_map_list_count(QOR_REMASTER_FLIGHT_MAP_NEAR_LIST), c.drawn);
    }
}

TEST(FlightMapText, DistancesAndLabelsReadOnlyWhatTheSnapshotHolds)
{
    // The distance is in hundredths and is padded to five characters, so 7 becomes a space and
    // 0.07.
    struct {
        uint16_t distance;
        const char *text;
    } distances[] = {{1234, "12.34"}, {7, " 0.07"}, {9999, "99.99"}, {0, " 0.00"}};
    for (const auto &d : distances) {
        char out[16];
        fl_map_format_distance(d.distance, out);
        EXPECT_STREQ(out, d.text) << d.distance;
    }
    std::unique_ptr<QorSnapshotFlightMap> map(new QorSnapshotFlightMap());
    // The bytes are two leading codes, Alpha 1 at 2 to 8, zeros at 9 and 10, Beta at 11 to 14 and
    // its terminator at 15. With 12 bytes used, offset 10 is an empty label and offset 12 lies
    // just outside, though readable text follows there.
    memcpy(map->labels, "\xFEQAlpha 1\0\0Beta", 16);
    map->label_bytes_used = 12;
    struct {
        uint16_t offset;
        const char *text;
    } labels[] = {{0, "\xFEQAlpha 1"},
                  {3, "lpha 1"},
                  {10, nullptr} /* empty */,
                  {12, nullptr} /* past used */,
                  {0xFFFF, nullptr}};
    for (const auto &l : labels) {
        QorSnapshotMapEntry e = {};
        e.label_offset = l.offset;
        const char *got = fl_map_label(map.get(), &e);
        if (l.text)
            EXPECT_STREQ(got, l.text) << l.offset;
        else
            EXPECT_EQ(got, nullptr) << l.offset;
    }
    // The label starts inside the six bytes at offset 2, but its terminator is at 9, so it must be
    // refused and not returned cut short or read past the limit.
    map->label_bytes_used = 6;  // "Alpha 1" runs past the bytes used without its terminator
    QorSnapshotMapEntry e = {};
    e.label_offset = 2;
    EXPECT_EQ(fl_map_label(map.get(), &e), nullptr);
}

// The brightest pixel (the sum of its channels) of a band of an RGBA16F picture.
float Band(const std::vector<uint8_t> &bytes, int x0, int x1, int y0, int y1)
{
    // A band that is empty or wholly outside the picture gives 0, because the loops clamp it to
    // the W x H area.
    float best = 0;
    for (int y = y0 < 0 ? 0 : y0; y < y1 && y < H; ++y)
        for (int x = x0 < 0 ? 0 : x0; x < x1 && x < W; ++x) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) {
                // A pixel takes 8 bytes, four channels of two bytes with the low byte first; k
                // stops before the fourth, so alpha does not count as brightness.
                const size_t at = ((size_t)y * W + x) * 8 + 2 * k;
                const uint16_t h = (uint16_t)(bytes[at] | bytes[at + 1] << 8);
                // Decodes a half float by hand: five bits of exponent and ten of fraction, with a
                // hidden leading 1 unless the exponent is 0. For 0x3C00, e is 15 and m is 0,
                // giving 1024 x 2^-10 = 1. The sign bit is ignored.
                const int e = (h >> 10) & 31, m = h & 1023;
                sum += e == 0 ? ldexpf((float)m, -24) : ldexpf((float)(m | 1024), e - 25);
            }
            best = sum > best ? sum : best;
        }
    return best;
}

// Under a turned camera looking down, the map frame draws the grid on the plane, the stalk from
// a craft down to it and the craft's bracket, and leaves the sky above the horizon dark.
TEST_F(FlightMapGpu, TheMapFrameDrawsTheGridStalksAndBracketsIntoTheScene)
{
    // One craft 30,000 units ahead, nearer than 16 x 4,000 = 64,000 and so no icon, is given a
    // highlight, a heading and a label.
    Load();
    QorSnapshotMapEntry &e = Entry(0, -2000, 30000, 0, 1, 4000);
    e.highlighted = 1, e.highlight_colour = 59, e.box_extent = 2000;
    e.motion_state_zero = 1, e.heading[0] = 20000;
    e.labelled = 1, e.distance = 1234;
    ASSERT_NE(Render(), nullptr);
    EXPECT_GT(fl_map_list_count(QOR_REMASTER_FLIGHT_MAP_GRID_LIST), 40);
    EXPECT_LE(fl_map_list_count(QOR_REMASTER_FLIGHT_MAP_GRID_LIST), 66);
    // Eight of the near list's items belong to the bracket and one each to the stalk and the
    // heading; the label adds none to this list.
    EXPECT_EQ(fl_map_list_count(QOR_REMASTER_FLIGHT_MAP_NEAR_LIST), 8 + 2) << "the bracket, the stalk and heading";
    EXPECT_EQ(fl_present_layers_drawn(), 5);
    const std::vector<uint8_t> px = render_test::ReadTexels(KelvoScene_SceneRt(QorRemasterFlight_Scene()), 8);
    ASSERT_EQ(px.size(), (size_t)W * H * 8);
    // Writes the picture as a binary grey PGM for viewing when the variable names a file. Each
    // pixel is the mean of its three channels, cut off at 1.
    if (getenv("VELMORA_DUMP_FLIGHT_FRAME")) {
        FILE *f = fopen(getenv("VELMORA_DUMP_FLIGHT_FRAME"), "wb");
        fprintf(f, "P5 %d %d 255\n", W, H);
        for (int v = 0; v < H; ++v)
            for (int u = 0; u < W; ++u) fputc((int)(fminf(Band(px, u, u + 1, v, v + 1) / 3, 1.0f) * 255), f);
        fclose(f);
    }
    const QorRemasterFlightView view = View();
    // The horizon lies where the forward row's z vanishes: above it, no grid.
    EXPECT_LT(Band(px, 0, W, 0, 10), 0.05f) << "nothing above the horizon";
    EXPECT_GT(Band(px, 0, W, H - 20, H), 0.3f) << "the grid below";
    uint32_t count = 0;
    const FlMapVisible *visible = fl_map_visible(&count);
    ASSERT_EQ(count, 1u);
    const int sx = (int)visible[0].screen_x, sy = (int)visible[0].screen_y;
    // The bracket's top-left corner arm.
    const float focal = 512;
    // The bracket is sized in classic pixels: 512 x 2000 / 30000 gives 34 after truncation, which
    // is above the minimum of 8, and 8 more make 42. Half of that, 21, times 0.375 puts the corner
    // about 8 output pixels from the centre.
    int w = (int)(focal * 2000 / 30000);
    w = (w < 8 ? 8 : w) + 8;
    const int x0 = (int)(sx - (w / 2) * view.scale), y0 = (int)(sy - (w / 2) * view.scale);
    // The arms are thin, so the brightest pixel of a small square is tested and not one exact
    // pixel.
    EXPECT_GT(Band(px, x0, x0 + 2, y0, y0 + 2), 0.3f) << x0 << "," << y0;
    const int x1 = (int)(x0 + w * view.scale);
    EXPECT_GT(Band(px, x1 - 1, x1 + 1, y0, y0 + 2), 0.3f) << "the top-right arm";
}

}  // namespace
