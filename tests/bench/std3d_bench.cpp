// std3D's hot paths on the recording stand-in: a frame's submission of 2,000 textured triangles
// in runs of 1 and of 256 triangles per texture, and cache hits among 1,000 resident levels (one
// list move each, no new device copy).
#include <benchmark/benchmark.h>

#include <vector>

#include "classic_render/render_scene_faces.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"

// Submits the same 2,000 triangles each frame; the argument sets how many in a row share a
// texture.
static void BM_SubmitFrame2000(benchmark::State &state)
{
    Std3DRecorderWorld device;
    if (!Std3DRecorder_Open(&device, 640, 480, 1)) return state.SkipWithError("no std3D device");
    const int32_t run = (int32_t)state.range(0);
    static Std3DTextureSurface levels[8];
    // The array outlives a call but the device does not, so the levels are made afresh for each
    // device.
    for (Std3DTextureSurface &l : levels) l = Std3DRecorder_Level(64, 64);
    std::vector<FlightVertex> vertices(256);
    std::vector<FlightTriangle> triangles(2000);
    // With a run of 1 the level changes at every triangle; with 256, triangle 300 uses level 1.
    // The largest vertex index is 253 + 2 = 255, the last of the 256 vertices.
    for (int32_t i = 0; i < 2000; ++i)
        triangles[(size_t)i] = {{i % 254, i % 254 + 1, i % 254 + 2}, 0x9813, &levels[(i / run) % 8]};
    for (auto _ : state) {
        std3D_ResetRecording();
        std3D_StartScene();
        // Eight batches: seven of 256 triangles and a last one of 208.
        for (int32_t first = 0; first < 2000; first += 256) {
            const int32_t count = 2000 - first < 256 ? 2000 - first : 256;
            for (int32_t k = 0; k < count; ++k) std3D_AddToTextureCache(triangles[(size_t)(first + k)].texture);
            std3D_LockExecuteBuffer();
            std3D_AddVertices(vertices.data(), 256);
            std3D_BeginInstructions();
            std3D_AddTriangles(&triangles[(size_t)first], count);
            std3D_ExecuteBuffer();
        }
        std3D_EndScene();
        benchmark::DoNotOptimize(g_frameTriCount);
    }
    if (g_frameTriCount != 2000) state.SkipWithError("a frame lost triangles");
    // The recording restarts each frame, so it describes the last one. The first frame has to make
    // the levels resident, so the check needs a second.
    if (state.iterations() > 1 && g_std3DRecording.residents != 0)
        state.SkipWithError("resident levels were made resident again");
    state.counters["triangles_per_second"] =
        benchmark::Counter(2000.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["texture_switches"] = (double)g_frameTexSwitches;
    Std3DRecorder_Close(&device);
}
BENCHMARK(BM_SubmitFrame2000)->Arg(1)->Arg(256)->Unit(benchmark::kMicrosecond);

static void BM_CacheHits1000(benchmark::State &state)
{
    Std3DRecorderWorld device;
    if (!Std3DRecorder_Open(&device, 640, 480, 1)) return state.SkipWithError("no std3D device");
    static std::vector<Std3DTextureSurface> levels(1000);
    for (Std3DTextureSurface &l : levels) {
        l = Std3DRecorder_Level(8, 8);
        std3D_AddToTextureCache(&l);
    }
    // Taken once the cache is filled; the loop never resets the recording, so a new copy would
    // raise it.
    const int32_t residents = g_std3DRecording.residents;
    uint32_t at = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // A repeatable scattered order: 0 leads to 345, then 822. Unsigned arithmetic wraps,
            // and the remainder keeps the index below 1,000.
            at = (at * 1103515245u + 12345u) % 1000u;
            std3D_AddToTextureCache(&levels[at]);
        }
    }
    if (g_texCacheCount != 1000 || g_std3DRecording.residents != residents)
        state.SkipWithError("a hit made a new device copy");
    state.counters["hits_per_second"] =
        benchmark::Counter(1000.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
    Std3DRecorder_Close(&device);
}
BENCHMARK(BM_CacheHits1000)->Unit(benchmark::kMicrosecond);
