// The map view's visibility pass (depth, size rules, aspect test and the farthest-first sort) over
// a full capture of 1,664 entries against one of 16, as a ratio of instructions; and the
// billboard list of a busy frame: 2,048 billboards pushed, sorted back to front and turned into
// their corners for submission.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_billboards.h"
#include "remaster/flight/flight_map.h"
#include "support/instruction_counter.h"
#include "support/turned_camera.h"

namespace {

// A turned camera above the map plane and `entries` objects spread in front of it, every fourth
// one at the depth of the one before.
std::unique_ptr<QorSnapshot> MapSnapshot(uint32_t entries)
{
    std::unique_ptr<QorSnapshot> s(new QorSnapshot());
    QorSnapshotCamera &c = s->camera;
    c.valid = 1, c.map_mode = 1;
    TurnedCameraRows(0.4f, 0.35f, c.rows);
    c.projection_scale = 512;
    c.viewport_width = 640, c.viewport_height = 480;
    c.viewport_center_x = 320, c.viewport_center_y = 240;
    s->flight_map.active = 1;
    s->flight_map.entry_count = (uint16_t)entries;
    s->flight_object_count = entries;
    srand(7);
    for (uint32_t i = 0; i < entries; ++i) {
        QorSnapshotFlightObject &o = s->flight_objects[i];
        const float x = (float)(rand() % 40000 - 20000), y = (float)(rand() % 20000 - 10000);
        const float z = i % 4 == 3 ? 0 : (float)(1000 + rand() % 200000);
        for (int k = 0; k < 3; ++k)
            o.position[k] = i % 4 == 3 ? s->flight_objects[i - 1].position[k]
                                       : (int32_t)(x * c.rows[k] + y * c.rows[3 + k] + z * c.rows[6 + k]);
        QorSnapshotMapEntry &e = s->flight_map.entries[i];
        e.object_index = (uint16_t)i;
        e.label_offset = 0xFFFF;
        e.size = 50 + i % 400;
        e.active_range_marker = i % 3 == 0;
    }
    return s;
}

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
    std::unique_ptr<FlMapVisible[]> out(new FlMapVisible[QOR_SNAPSHOT_MAX_MAP_ENTRIES]);
    velmora_test::InstructionCounter counter;
    int64_t full_total = 0, small_total = 0;
    uint32_t visible = 0, small_visible = 0;
    for (auto _ : state) {
        full_total += VisibilityInstructions(full.get(), out.get(), &counter, &visible);
        small_total += VisibilityInstructions(small.get(), out.get(), &counter, &small_visible);
    }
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
    basis.rotation[0] = basis.rotation[4] = basis.rotation[8] = 1;
    velmora_test::InstructionCounter counter;
    int64_t total = 0;
    srand(11);
    for (auto _ : state) {
        counter.start();
        list->count = 0;
        for (int i = 0; i < QOR_REMASTER_FLIGHT_MAX_BILLBOARDS; ++i) {
            const FlBillboardSource source = {
                (float)(i % 97), (float)(i % 89), (float)(1 + rand() % 30000), 20, 30, 0.001f * (float)i, 0};
            fl_bb_push(list.get(), &source, &frame, nullptr, 1.0f);
        }
        qsort(list->records, list->count, sizeof list->records[0], fl_bb_depth_cmp);
        fl_submit_billboards(nullptr, &basis, list.get());  // the corners; no scene to take them
        const int64_t n = counter.stop();
        total += n > 0 ? n : 0;
        benchmark::DoNotOptimize(list->records[0].source.z);
    }
    if (counter.fd >= 0) state.counters["instructions"] = (double)total / (double)state.iterations();
}
BENCHMARK(BM_BillboardListOf2048)->Unit(benchmark::kMicrosecond);

}  // namespace
