// The per-object mesh tables of a crowded flight frame: 1,664 craft of a model with eight turning
// components and a few destroyed ones, each table built into the frame's pool (instructions per
// frame where the machine counts them). The pool is made once; a frame allocates nothing.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/ship.h"
#include "scene/scene_mesh.h"
#include "support/instruction_counter.h"

static void BM_MeshTablesOfAFullFrame(benchmark::State &state)
{
    KelvoSceneMesh mesh = {};
    for (int i = 0; i < KELVO_SCENE_MESH_COMPONENTS; ++i) {
        mesh.components[i].axis[i % 3] = 1.0f;
        mesh.components[i].pivot[0] = (float)i;
        mesh.components[i].rotates = i % 6 == 0;
    }
    mesh.rotating_components = 1;
    std::vector<QorSnapshotFlightObject> objects(QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS);
    for (size_t n = 0; n < objects.size(); ++n) {
        QorSnapshotFlightObject &o = objects[n];
        memset(&o, 0, sizeof o);
        o.has_craft = 1;
        o.type = (uint16_t)(10 + n % 40);
        for (int i = 0; i < KELVO_SCENE_MESH_COMPONENTS; i += 6) o.mesh_states[1][i] = (uint8_t)(n + (size_t)i);
        o.mesh_states[0][n % 50] = 1;
    }
    std::vector<QorRemasterMeshTable> pool(objects.size());
    velmora_test::InstructionCounter counter;
    int64_t instructions = 0, frames = 0;
    for (auto _ : state) {
        counter.start();
        int changed = 0;
        for (size_t n = 0; n < objects.size(); ++n)
            changed += QorRemasterShip_BuildMeshTable(&mesh, &objects[n], &pool[n]);
        const int64_t counted = counter.stop();
        if (counted > 0) instructions += counted, ++frames;
        benchmark::DoNotOptimize(changed);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)objects.size());
    if (frames) state.counters["instructions_per_frame"] = (double)instructions / (double)frames;
}
BENCHMARK(BM_MeshTablesOfAFullFrame)->Unit(benchmark::kMicrosecond);
