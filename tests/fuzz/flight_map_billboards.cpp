// Backdrops, sprite billboards and wreck flames, and the map view's visibility and label reading
// on arbitrary snapshot records: backdrop records with any segment counts and points, objects
// with any types, frames, sizes and positions, map entries with any object indices, label
// offsets and sizes, and label bytes without terminators. Nothing may crash or read outside the
// snapshot's arrays.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_billboards.h"
#include "remaster/flight/flight_map.h"
#include "support/fuzz_bytes.h"

namespace {

// Copies as much of the record as the input still holds; the rest stays zero.
template <typename T>
void take(FuzzBytes &in, T *record)
{
    memset(record, 0, sizeof *record);
    const size_t used = in.size < sizeof *record ? in.size : sizeof *record;
    memcpy(record, in.data, used);
    in.data += used, in.size -= used;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::unique_ptr<QorSnapshot> snap(new QorSnapshot());
    static std::unique_ptr<QorRemasterFlightBackdropQuad[]> quads(new QorRemasterFlightBackdropQuad[8160]);
    static std::unique_ptr<FlBillboardList> list(new FlBillboardList());
    static std::unique_ptr<FlMapVisible[]> visible(new FlMapVisible[QOR_SNAPSHOT_MAX_MAP_ENTRIES]);
    FuzzBytes in = {data, size};
    QorSnapshot *s = snap.get();
    take(in, &s->camera);
    s->camera.map_mode = 1;
    s->backdrop_count = in.byte() % (QOR_SNAPSHOT_MAX_BACKDROPS + 2);
    for (uint32_t i = 0; i < s->backdrop_count && i < QOR_SNAPSHOT_MAX_BACKDROPS; ++i) take(in, &s->backdrops[i]);
    s->flight_object_count = in.byte() % 8;
    for (uint32_t i = 0; i < s->flight_object_count; ++i) take(in, &s->flight_objects[i]);
    QorSnapshotFlightMap &map = s->flight_map;
    map.active = 1;
    map.entry_count = (uint16_t)(in.byte() % 16);
    map.label_bytes_used = (uint16_t)in.word();
    for (uint32_t i = 0; i < map.entry_count; ++i) take(in, &map.entries[i]);
    const size_t labels = in.size < 512 ? in.size : 512;
    memset(map.labels, 'A', 1024);  // no terminator where the input gives none
    memcpy(map.labels, in.data, labels);

    QorRemasterFlightView view;
    if (!QorRemasterFlight_BuildView(&s->camera, 320, 180, &view)) abort();
    float rotation[9];
    fl_quat_to_mat3(view.camera.orientation, rotation);
    fl_derive_backdrops(s, nullptr, rotation, quads.get(), 8160);
    fl_derive_backdrops(s, nullptr, s->camera.rows, quads.get(), 3);

    FlBillboardCamera camera = {};
    camera.position = {s->camera.position[0], s->camera.position[1], s->camera.position[2]};
    memcpy(camera.rotation, s->camera.rows, sizeof camera.rotation);
    camera.focal = (float)s->camera.projection_scale;
    camera.battle_station = s->camera.battle_station_mission;
    list->count = 0;
    for (uint32_t i = 0; i < s->flight_object_count; ++i) {
        FlBillboardSource source;
        fl_billboard_source(&s->flight_objects[i], &camera, &source);
        fl_derive_object_billboard(&s->flight_objects[i], nullptr, &camera, 2.0f, list.get());
        fl_derive_wreck_flames(&s->flight_objects[i], nullptr, &camera, list.get());
    }

    const uint32_t n = fl_map_collect_visible(s, &view, rotation, visible.get());
    if (n > map.entry_count) abort();
    for (uint32_t i = 1; i < n; ++i)
        if (visible[i - 1].z < visible[i].z) abort();  // farthest first
    for (uint32_t i = 0; i < map.entry_count; ++i) {
        const char *label = fl_map_label(&map, &map.entries[i]);
        if (label && (label < map.labels || label + strlen(label) >= map.labels + map.label_bytes_used)) abort();
        char text[16];
        fl_map_format_distance(map.entries[i].distance, text);
    }
    return 0;
}
