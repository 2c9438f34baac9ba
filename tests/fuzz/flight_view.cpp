// The flight camera and projections on arbitrary camera records (zeros, NaN, huge focal
// lengths), the object pose and mesh preparation on arbitrary object records, and the previous
// frame's matrix and tables against a previous self that moved or does not match at all (other
// type, no craft data, any match index), over a mesh of arbitrary components and arbitrary
// cockpit records: nothing may crash or read outside its records, whatever the angles, axes,
// types, sizes and mesh states hold.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/flight/ship.h"
#include "scene/scene.h"
#include "scene/scene_mesh.h"

// The rest of the input, up to a record's size, over the record (zeros past the input's end).
template <typename T>
static void take(const uint8_t **data, size_t *size, T *out)
{
    const size_t used = *size < sizeof *out ? *size : sizeof *out;
    memcpy((void *)out, *data, used);
    *data += used, *size -= used;
}

// The previous snapshot of one object, the match table and the frame's pools, kept between runs.
static QorSnapshot previous_snapshot;
static int32_t match[QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS];
static QorRemasterMeshTable tables[4];

// The previous frame of `object`: its matrix and its previous tables.
static void previous_frame(const QorSnapshotFlightObject *object, const uint8_t **data, size_t *size)
{
    QorSnapshotFlightObject raw = {};
    take(data, size, &raw);
    uint8_t mode = 0;
    int16_t index = 0;
    take(data, size, &mode);
    take(data, size, &index);
    // Moved: the object itself a tick before, shifted and turned; else whatever the input holds.
    QorSnapshotFlightObject *previous = &previous_snapshot.flight_objects[0];
    *previous = raw;
    if (mode & 1) {
        *previous = *object;
        for (int i = 0; i < 3; ++i) previous->position[i] += raw.position[i];
        previous->yaw = (uint16_t)(previous->yaw + raw.yaw);
        for (int n = 0; n < 50; ++n)
            previous->mesh_states[1][n] = (uint8_t)(previous->mesh_states[1][n] + raw.mesh_states[1][n]);
        if (mode & 2) memcpy(previous->mesh_states[0], raw.mesh_states[0], sizeof raw.mesh_states[0]);
    }
    previous_snapshot.flight_object_count = 1u + (mode >> 4);
    match[0] = index;
    const FlMotionContext motion = {1, &previous_snapshot, match, {object->position[0], 0, object->position[2]}};
    KelvoSceneMeshInstance instance = {};
    const QorSnapshotFlightObject *matched =
        fl_instance_motion(&instance, object, mode & 4 ? 0 : index, mode & 8, &motion);

    KelvoSceneMesh mesh = {};
    for (KelvoSceneMeshComponent &c : mesh.components) {
        take(data, size, &c);
        mesh.rotating_components |= c.rotates;
    }
    QorSnapshotCockpit cockpit = {}, previous_cockpit = {};
    take(data, size, &cockpit);
    take(data, size, &previous_cockpit);
    FlTablePool pool = {tables, (uint32_t)(mode >> 6), 4, 0};
    FlPreparedMesh prepared = {};
    prepared.mesh = &mesh;
    fl_prepare_previous_table(&pool, object, matched ? matched : previous, &prepared);
    QorRemasterShip_BuildMeshTable(&mesh, object, &tables[0]);
    QorRemasterShip_BuildPreviousMeshTable(&mesh, object, previous, &tables[1]);
    QorRemasterShip_BuildCockpitMeshTable(&mesh, &cockpit, object, &tables[2]);
    QorRemasterShip_BuildPreviousCockpitMeshTable(&mesh, &cockpit, object, &previous_cockpit, previous, &tables[3]);
    QorRemasterShip_BuildDebrisMeshTable(previous, &tables[0]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QorSnapshotCamera camera = {};
    QorSnapshotFlightObject object = {};
    size_t used = size < sizeof camera ? size : sizeof camera;
    memcpy(&camera, data, used);
    data += used, size -= used;
    used = size < sizeof object ? size : sizeof object;
    memcpy(&object, data, used);
    data += used, size -= used;
    int32_t width = 1 + (int32_t)(camera.brightness & 0x7FF), height = 1 + (int32_t)(camera.floor & 0x7FF);

    QorRemasterFlightView view;
    if (!QorRemasterFlight_BuildView(&camera, width, height, &view)) abort();
    const float points[][3] = {{0, 0, 0}, {1, 2, 3}, {-1e6f, 3e5f, 2e7f}, {NAN, 1, 1}, {0, 0, 1e30f}};
    for (const auto &p : points) {
        float x = 0, y = 0, depth = 0;
        QorRemasterFlight_ProjectLocal(&view, p, &x, &y, &depth);
        QorRemasterFlight_ProjectView(&view, p, &x, &y);
    }
    const KelvoWorldPos position = {object.position[0], object.position[1], object.position[2]};
    float x = 0, y = 0, depth = 0;
    QorRemasterFlight_ProjectWorldI32(&view, &position, &x, &y, &depth);

    FlCamera fl_camera = {};
    fl_camera.position = {camera.position[0], camera.position[1], camera.position[2]};
    fl_camera.origin = fl_camera.position;
    memcpy(fl_camera.rotation, camera.rows, sizeof fl_camera.rotation);
    float pose[9], local[3], model[16];
    fl_object_pose(&object, &fl_camera, object.genus & 1, pose, local, model);
    FlTablePool pool = {};
    FlPreparedMesh prepared;
    fl_prepare_object_mesh(&pool, &object, nullptr, &prepared);
    fl_free_table_pool(&pool);
    previous_frame(&object, &data, &size);
    return 0;
}
