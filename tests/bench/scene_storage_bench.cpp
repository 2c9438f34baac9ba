// Storage preparation of a full frame of 2,048 instances: one mesh table shared by all of them
// against 2,048 distinct tables. After the first frame nothing is allocated: the registry is
// fixed, and the arrays and buffers only grow.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/render_backend.h"
#include "scene/scene.h"
#include "scene/scene_storage.h"
#include "support/bench_main/bench_platform.h"

namespace {

void BM_StoragePrepare(benchmark::State &state)
{
    if (!velmora_bench::StartPlatform()) {
        state.SkipWithError("platform start failed");
        return;
    }
    int distinct = (int)state.range(0);
    KelvoSceneDesc desc = {64, 64, KELVO_TEXTURE_FORMAT_RGBA8, 0, 1, 0, 0.0f, 0.0f};
    KelvoScene *scene = KelvoScene_Create(&desc);
    std::unique_ptr<QorRemasterMeshTable[]> tables(new QorRemasterMeshTable[2048]());
    KelvoSceneCamera camera = {};
    camera.orientation[0] = 1.0f;
    camera.half_angle_x = camera.half_angle_y = 0.7f;
    KelvoScene_Begin(scene, &camera);
    for (int i = 0; i < 2048; ++i) {
        KelvoSceneMeshInstance instance = {};
        instance.mesh = reinterpret_cast<const KelvoSceneMesh *>(scene);
        instance.mesh_table = &tables[distinct ? i : 0];
        KelvoScene_AddMeshInstance(scene, &instance);
    }
    for (auto _ : state) {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        if (!KelvoSceneStorage_Prepare(scene, cb)) {
            Kelvo_CancelCommandBuffer(cb);
            state.SkipWithError("storage preparation failed");
            break;
        }
        Kelvo_SubmitCommandBuffer(cb);
    }
    state.SetItemsProcessed(state.iterations() * 2048);
    state.counters["tables"] = (double)scene->table_count;
    KelvoScene_Destroy(scene);
}
BENCHMARK(BM_StoragePrepare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
