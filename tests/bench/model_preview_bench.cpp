// The wireframe model preview of a front-end frame: a craft of 5,000 faces projected and its face
// outlines drawn into a 640 x 480 buffer at 16 bits, as the tech library and the map briefing do
// once a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/sw3d.h"
#include "formats/opt_writer.h"
#include "fuzz/fuzz_files.h"
#include "mission/player.h"
#include "rooms/model_preview.h"

namespace {

constexpr int GRID = 50, FACES = 2 * GRID * GRID;  // two facing grids of quads

// Top and bottom grids of quads, 300 units square, 100 apart.
bool write_model(void)
{
    std::vector<float> v;
    std::vector<int32_t> quads;
    std::vector<float> normals;
    for (int side = 0; side < 2; ++side) {
        const int base = (int)(v.size() / 3);
        for (int j = 0; j <= GRID; ++j)
            for (int i = 0; i <= GRID; ++i)
                v.insert(v.end(), {300.0f * i / GRID, 300.0f * j / GRID, side ? 100.0f : 0.0f});
        for (int j = 0; j < GRID; ++j)
            for (int i = 0; i < GRID; ++i) {
                const int a = base + j * (GRID + 1) + i;
                quads.insert(quads.end(), {a, a + 1, a + GRID + 2, a + GRID + 1});
                normals.insert(normals.end(), {0.0f, 0.0f, side ? 1.0f : -1.0f});
            }
    }
    formats::OptWriter w;
    int root = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, root, formats::OptAddMeshVertices(w, v));
    formats::OptAddChild(w, root, formats::OptAddFaceDataWithNormals(w, (int32_t)quads.size(), quads, normals));
    w.roots.push_back(root);
    const std::vector<uint8_t> bytes = formats::OptWrite(w);
    FuzzWriteFile(FuzzGameFolder() + "/bench_preview.opt", bytes.data(), bytes.size());
    return true;
}

void BM_WireframePreviewFrame(benchmark::State &state)
{
    static const bool written = write_model();
    (void)written;
    FuzzGameFolder();
    sw3d_InitSceneBuffers();
    g_useHardware3D = 0;
    g_localPlayer = 0;
    if (!ModelPreview_LoadModel("bench_preview", 0)) {
        state.SkipWithError("the preview model does not load");
        return;
    }
    std::vector<uint16_t> frame(640 * 480);
    int32_t angle = 0;
    for (auto _ : state) {
        ModelPreview_SetObjectEulerDegrees(30.0f, (float)(angle++ % 360), 0.0f);
        ModelPreview_SetObjectWorldPosition(0, 0, 0);
        if (!ModelPreview_RenderWireframeViewport(100, 80, 440, 320, 0x07E0, (uint8_t *)frame.data(), 1280, 480))
            state.SkipWithError("nothing drawn");
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["trace"] = (double)g_projectedFaceTraceCount;
    state.SetItemsProcessed(state.iterations() * FACES);
    ModelPreview_FreeResources();
}
BENCHMARK(BM_WireframePreviewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
