// The map view's visibility pass (depth, size rules, aspect test and the farthest-first sort) over
// a full capture of 1,664 entries against one of 16, as a ratio of instructions; the billboard
// list of a busy frame: 2,048 billboards pushed, sorted back to front and turned into their
// corners for submission; and the backdrops of a full capture: 32 strips of 255 segments, 8,160
// quads derived with their atlas frames and submitted to a scene.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <memory>
#include <string>

#include "flight/fe_disk_io.h"
#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "gamedata/model/model_type.h"
#include "gamedata/opt_model.h"
#include "gamedata/sprite_resource.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "platform/vfs.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_billboards.h"
#include "remaster/flight/flight_map.h"
#include "remaster/ui/assets.h"
#include "scene/scene.h"
#include "support/bench_main/bench_platform.h"
#include "support/instruction_counter.h"
#include "support/turned_camera.h"

namespace {

// A turned camera above the map plane and `entries` objects spread in front of it, every fourth
// one at the depth of the one before.
std::unique_ptr<QorSnapshot> MapSnapshot(uint32_t entries)
{
    std::unique_ptr<QorSnapshot> s(new QorSnapshot());
    // The camera's position is left unset, so the objects below are placed as plain offsets along
    // its rows, with no origin added.
    QorSnapshotCamera &c = s->camera;
    c.valid = 1, c.map_mode = 1;
    TurnedCameraRows(0.4f, 0.35f, c.rows);
    c.projection_scale = 512;
    c.viewport_width = 640, c.viewport_height = 480;
    c.viewport_center_x = 320, c.viewport_center_y = 240;
    s->flight_map.active = 1;
    s->flight_map.entry_count = (uint16_t)entries;
    s->flight_object_count = entries;
    // Seeding inside the function makes the first 16 entries of the full capture the same as those
    // of the small one, so the two differ by the number of entries alone.
    srand(7);
    for (uint32_t i = 0; i < entries; ++i) {
        QorSnapshotFlightObject &o = s->flight_objects[i];
        const float x = (float)(rand() % 40000 - 20000), y = (float)(rand() % 20000 - 10000);
        // Every fourth entry draws no depth, because it takes the whole position of the entry
        // before it.
        const float z = i % 4 == 3 ? 0 : (float)(1000 + rand() % 200000);
        // Entry 3 repeats the position of entry 2, entry 7 that of entry 6, which gives the sort
        // equal depths to deal with. The first copy happens at 3, so the index before it exists.
        for (int k = 0; k < 3; ++k)
            o.position[k] = i % 4 == 3 ? s->flight_objects[i - 1].position[k]
                                       : (int32_t)(x * c.rows[k] + y * c.rows[3 + k] + z * c.rows[6 + k]);
        QorSnapshotMapEntry &e = s->flight_map.entries[i];
        e.object_index = (uint16_t)i;
        e.label_offset = 0xFFFF;
        // Sizes from 50 to 449 give the size rules a spread of values to work on.
        e.size = 50 + i % 400;
        e.active_range_marker = i % 3 == 0;
    }
    return s;
}

// The view is built before the counter starts, so the returned count covers the visibility pass
// alone. The number of visible entries comes back through the last parameter.
int64_t VisibilityInstructions(const QorSnapshot *s, FlMapVisible *out, velmora_test::InstructionCounter *counter,
                               uint32_t *visible)
{
    QorRemasterFlightView view;
    QorRemasterFlight_BuildView(&s->camera, 1920, 1080, &view);
    counter->start();
    *visible = fl_map_collect_visible(s, &view, s->camera.rows, out);
    return counter->stop();
}

void BM_MapVisibilityFullOverSmall(benchmark::State &state)
{
    std::unique_ptr<QorSnapshot> full = MapSnapshot(QOR_SNAPSHOT_MAX_MAP_ENTRIES), small = MapSnapshot(16);
    // One buffer sized for the full capture serves both passes, and the second overwrites what the
    // first wrote.
    std::unique_ptr<FlMapVisible[]> out(new FlMapVisible[QOR_SNAPSHOT_MAX_MAP_ENTRIES]);
    velmora_test::InstructionCounter counter;
    int64_t full_total = 0, small_total = 0;
    uint32_t visible = 0, small_visible = 0;
    for (auto _ : state) {
        full_total += VisibilityInstructions(full.get(), out.get(), &counter, &visible);
        small_total += VisibilityInstructions(small.get(), out.get(), &counter, &small_visible);
    }
    // The count of the last iteration, which stands for all of them because the capture doesn't
    // change.
    state.counters["visible"] = visible;
    if (counter.fd >= 0 && small_total > 0) {
        state.counters["full_instructions"] = (double)full_total / (double)state.iterations();
        state.counters["ratio_to_16"] = (double)full_total / (double)small_total;
    }
}
BENCHMARK(BM_MapVisibilityFullOverSmall)->Unit(benchmark::kMicrosecond);

void BM_BillboardListOf2048(benchmark::State &state)
{
    std::unique_ptr<FlBillboardList> list(new FlBillboardList());
    QorRemasterSpriteFrame frame = {};
    frame.u1 = frame.v1 = 1, frame.width = frame.height = 32;
    FlViewBasis basis = {};
    // The diagonal of a 3 by 3 identity, so the corners are worked out for an unturned view.
    basis.rotation[0] = basis.rotation[4] = basis.rotation[8] = 1;
    velmora_test::InstructionCounter counter;
    int64_t total = 0;
    srand(11);
    for (auto _ : state) {
        // The count takes in the random draws and the filling of the source records as well as the
        // push, sort and corner work.
        counter.start();
        // Empties the list while keeping its storage. Without this the second iteration would
        // start with the 2,048 billboards of the first.
        list->count = 0;
        for (int i = 0; i < QOR_REMASTER_FLIGHT_MAX_BILLBOARDS; ++i) {
            // Depths are drawn from 1 to 30,000 and arrive unsorted. The generator isn't seeded
            // again inside the loop, so each iteration sorts a different order.
            const FlBillboardSource source = {
                (float)(i % 97), (float)(i % 89), (float)(1 + rand() % 30000), 20, 30, 0.001f * (float)i, 0};
            fl_bb_push(list.get(), &source, &frame, nullptr, 1.0f);
        }
        // Sorts just the filled part of the array, and before the submission, which goes through
        // the list in its final order.
        qsort(list->records, list->count, sizeof list->records[0], fl_bb_depth_cmp);
        fl_submit_billboards(nullptr, &basis, list.get());  // the corners; no scene to take them
        const int64_t n = counter.stop();
        // A count that is zero or negative, as when no counter is available, adds nothing to the
        // total.
        total += n > 0 ? n : 0;
        benchmark::DoNotOptimize(list->records[0].source.z);
    }
    if (counter.fd >= 0) state.counters["instructions"] = (double)total / (double)state.iterations();
}
BENCHMARK(BM_BillboardListOf2048)->Unit(benchmark::kMicrosecond);

// A strip type whose sprite group holds three frames, the second twice as tall, written as the
// game's sprite file into `root` and loaded as the flight loads a type's textures.
enum { STRIP_TYPE = 545, STRIP_GROUP = 1300 };

// Frames 0 and 2 are 32 by 16 and frame 1 is 32 by 32, so the strip's frames differ in height. The
// catalogue names the sprite file and is written after it, and not at all if that write fails.
bool WriteStripSprites(const std::string &root)
{
    formats::DatGroup strip = {STRIP_GROUP, {}};
    for (uint16_t i = 0; i < 3; ++i) {
        formats::DatImage image;
        image.kind = 7;
        image.width = 32, image.height = i == 1 ? 32 : 16, image.group_id = STRIP_GROUP, image.image_id = i;
        image.palette = {40, 90, 250};
        image.pixels.assign((size_t)image.width * image.height, {0, 255});
        strip.images.push_back(image);
    }
    return formats::WriteFile(root, "SPRITES.DAT", formats::DatFile({strip}, 1)) &&
           formats::WriteText(root, "RESDATA.TXT", "SPRITES.DAT\r\n");
}

// 32 strips of 255 segments along arcs around a turned camera, a frame every 85 segments.
std::unique_ptr<QorSnapshot> StripSnapshot()
{
    std::unique_ptr<QorSnapshot> s(new QorSnapshot());
    QorSnapshotCamera &c = s->camera;
    c.valid = 1;
    TurnedCameraRows(0.4f, 0.2f, c.rows);
    c.projection_scale = 512;
    c.viewport_width = 640, c.viewport_height = 480;
    c.viewport_center_x = 320, c.viewport_center_y = 240;
    s->texture_generation = 1;
    s->texture_slot_count = 1;
    s->texture_slots[0] = STRIP_TYPE;
    s->backdrop_count = QOR_SNAPSHOT_MAX_BACKDROPS;
    for (uint32_t i = 0; i < QOR_SNAPSHOT_MAX_BACKDROPS; ++i) {
        QorSnapshotBackdrop &b = s->backdrops[i];
        memset(&b, 0, sizeof b);
        b.type = STRIP_TYPE;
        b.side = (uint8_t)(i % 4);
        b.scale = 256;
        // Runs from 20,000 for the first strip to 35,500 for the last.
        b.hh = 20000 + 500 * (int32_t)i;
        // 255 segments at 85 a frame use the three frames once each: segments 0 to 84, 85 to 169
        // and 170 to 254. Over 32 strips this makes the 8,160 quads checked at the end.
        b.segments = 255, b.spf = 85;
        for (int j = 0; j < QOR_SNAPSHOT_MAX_BACKDROP_POINTS; ++j) {
            // Neighbouring points are 0.02 radians apart, so 255 segments span 5.1 radians and the
            // arc stays open. Each strip starts 0.2 radians, or ten points, after the one before.
            const float a = 0.02f * (float)j + 0.2f * (float)i;
            b.points[j][0] = 1048576.0f * cosf(a), b.points[j][1] = 1048576.0f * sinf(a);
            // Seven heights from -90,000 to 90,000, level with the camera at the middle one.
            b.points[j][2] = 30000.0f * (float)(i % 7) - 90000.0f;
        }
    }
    return s;
}

// The set-up goes from files to model type, catalogue, type textures and synchronised assets, each
// step needing the one before. The loop then derives the quads and submits them, and nothing is
// drawn.
void BM_BackdropQuadsOf8160(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) return state.SkipWithError("platform start failed");
    const std::string root = velmora_test::ScratchRoot("bench") + "/backdrops";
    std::filesystem::create_directories(root);
    if (!WriteStripSprites(root) || !KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, root.c_str()))
        return state.SkipWithError("the sprite file could not be written");
    File_SetVfs(Kelvo_GetVfs());
    // The numbers 545 and 1300 repeat STRIP_TYPE and STRIP_GROUP and have to change with them. The
    // text is a std::string because the loader takes a writable buffer.
    std::string types = "velmora-model-types 1\ntype 545 list_flags=2 kind=0x0F flags=0xA1 list=1300\n";
    char error[256] = "";
    if (!ModelType_LoadTypeDataText("types.txt", &types[0], error, sizeof error)) return state.SkipWithError(error);
    // Success is 0 here, unlike the calls around it, which report success with a non-zero value.
    if (SpriteResource_LoadCatalog("RESDATA.TXT") != 0) return state.SkipWithError("no sprite catalogue");
    g_useHardware3D = 0;  // the frame tables only
    FeDiskIo_LoadTexturesForType(STRIP_TYPE);
    std::unique_ptr<QorSnapshot> s = StripSnapshot();
    QorRemasterAssets *assets = QorRemasterAssets_Create((root + "/remaster").c_str(), 0);
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    const int synced = assets && QorRemasterAssets_SyncFlightTextures(assets, cb, s.get()) == 1;
    // The comma expression cancels the command buffer and yields 0, so a failed synchronisation
    // and a failed submission share one way out, and the buffer is finished in either case.
    if (!(synced ? Kelvo_SubmitCommandBuffer(cb) : (Kelvo_CancelCommandBuffer(cb), 0))) {
        QorRemasterAssets_Destroy(assets);
        return state.SkipWithError("the strip's frames did not load");
    }
    // Committed once the submission has succeeded, since the frames depend on the uploads recorded
    // in it.
    QorRemasterAssets_CommitFlightTextures(assets, 1);
    KelvoSceneDesc desc = {64, 64, KELVO_TEXTURE_FORMAT_RGBA8, 0, 1, 0, 0.0f, 0.0f};
    KelvoScene *scene = KelvoScene_Create(&desc);
    KelvoSceneCamera camera = {};
    camera.orientation[0] = 1;
    camera.half_angle_x = camera.half_angle_y = 0.7f;
    camera.near_plane = 0.5f;
    FlViewBasis basis = {};
    // The same camera rows go to the derivation and to the submission, so both work in one view.
    memcpy(basis.rotation, s->camera.rows, sizeof basis.rotation);
    std::unique_ptr<QorRemasterFlightBackdropQuad[]> quads(
        new QorRemasterFlightBackdropQuad[QOR_REMASTER_FLIGHT_MAX_BACKDROP_QUADS]);
    velmora_test::InstructionCounter counter;
    int64_t total = 0;
    uint32_t derived = 0;
    for (auto _ : state) {
        // Starts the scene afresh for each iteration, ahead of the counter so that its cost is
        // left out.
        KelvoScene_Begin(scene, &camera);
        counter.start();
        derived =
            fl_derive_backdrops(s.get(), assets, s->camera.rows, quads.get(), QOR_REMASTER_FLIGHT_MAX_BACKDROP_QUADS);
        for (uint32_t i = 0; i < derived; ++i)
            fl_submit_view_quad_ex(scene, &basis, FL_STAGE_BACKDROP, quads[i].corners, quads[i].uvs, &quads[i].frame,
                                   0xFFFFFFFFu, nullptr, 0.0f, nullptr, 1.0f);
        const int64_t n = counter.stop();
        total += n > 0 ? n : 0;
    }
    state.counters["quads"] = derived;
    // The scene keeps as many billboards as its cap allows; the rest are counted as dropped.
    state.counters["scene_kept"] = scene ? (double)scene->billboards.count : 0;
    if (counter.fd >= 0) state.counters["instructions"] = (double)total / (double)state.iterations();
    KelvoScene_Destroy(scene);
    QorRemasterAssets_Destroy(assets);
    // The type's textures are released before the sprite groups they were loaded from.
    FeDiskIo_FreeTexturesForType(STRIP_TYPE);
    SpriteResource_FreeGroups();
    // Checked after everything is released. A shortfall would mean the count covers less work than
    // the benchmark's name says, so the run is reported as an error.
    if (derived != QOR_REMASTER_FLIGHT_MAX_BACKDROP_QUADS) state.SkipWithError("not every quad was derived");
}
BENCHMARK(BM_BackdropQuadsOf8160)->Iterations(10)->Unit(benchmark::kMicrosecond);

}  // namespace
