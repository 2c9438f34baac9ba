// The flight camera and projections on arbitrary camera records (zeros, NaN, huge focal
// lengths), and the object pose and mesh preparation on arbitrary object records: nothing may
// crash or read outside its records, whatever the angles, axes, types and sizes hold.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_pose.h"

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
    return 0;
}
