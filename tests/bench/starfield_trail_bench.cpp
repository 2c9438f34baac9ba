// The star pass over a 1600 x 1200 software frame (512 cap stars and 4,096 band bins visited a
// frame at density 1), and one drawn frame of 200 warheads' trails into the recording back end,
// with the trail pools' growth (blocks taken while the trails reach their length, and in all)
// and the vertices a frame counted.
#include <benchmark/benchmark.h>

#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "classic_render/sw3d.h"
#include "combat/effects.h"
#include "combat/object_trail.h"
#include "combat/render_batch_pool.h"
#include "combat/starfield.h"
#include "flight/flight_palette.h"
#include "host/runtime/random.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

namespace {

enum { FRAME_W = 1600, FRAME_H = 1200, WARHEADS = 200 };

void BM_StarPass1600x1200(benchmark::State &state)
{
    flight_world::open_world();
    std::vector<uint16_t> frame((size_t)FRAME_W * FRAME_H, 0);
    int32_t pitch = 2 * FRAME_W;
    flight_world::software_star_frame(frame.data(), &pitch, FRAME_W, FRAME_H, 800);
    // Level, looking along +y.
    memset(g_camMat, 0, sizeof g_camMat);
    g_camMat[0][0] = 32767, g_camMat[1][2] = -32767, g_camMat[2][1] = 32767;
    g_starDensity = 1;
    GameRand_SetSecondarySeed(1234);
    FlightStarfield_Init();
    int32_t frames = 0;
    for (auto _ : state) {
        g_gameTime += 8;
        FlightStarfield_Render();
        benchmark::DoNotOptimize(frame.data());
        // The stars only draw over the background: clear now and then so they keep drawing.
        if (++frames == 64) std::fill(frame.begin(), frame.end(), (uint16_t)0), frames = 0;
    }
    FlightStarfield_Shutdown();
    g_flightSwFramebufferBase = nullptr;
    g_flightLinePitchPtr = nullptr;
    flight_world::reset_globals();
}
BENCHMARK(BM_StarPass1600x1200);

int32_t pool_blocks(void)
{
    int32_t n = 0;
    for (const DataPoolBlock *b = g_renderBatchBlocks; b; b = b->next) ++n;
    return n;
}

void BM_TrailsOf200Warheads(benchmark::State &state)
{
    Std3DRecorderWorld device;
    if (!Std3DRecorder_Open(&device, 640, 640, 1)) return state.SkipWithError("no std3D device");
    flight_world::open_world(256);
    sw3d_InitSceneBuffers();
    g_useHardware3D = 1;
    g_trailsEnabled = 1;
    g_projScale = 256.0f;
    g_projScaleInt = 256;
    SetFlightViewport(640, 640, 0, 0);
    RenderBatch_FreeDataPools();
    RenderBatch_AllocMeshPassBatches();
    memset(g_viewMtx, 0, sizeof g_viewMtx);
    g_viewMtx[0][0] = 1.0f, g_viewMtx[1][2] = -1.0f, g_viewMtx[2][1] = 1.0f;
    const int32_t before = pool_blocks();
    static const uint16_t kinds[7] = {286, 287, 291, 292, 294, 295, 296};
    for (int32_t i = 0; i < WARHEADS; ++i) {
        flight_world::place(i, kinds[i % 7], 7, (i % 20) * 400 - 4000, 20000 + (i / 20) * 500, (i % 5) * 300);
        MobileObject *m = flight_world::give_mobile(i);
        m->moveDir[1] = 32767;
        ObjectTrail_CreateEmitter(i, kinds[i % 7]);
    }
    g_elapsedTicks = 8;
    // Frames long enough for every trail to reach its full length before and while measured.
    auto frame = [] {
        g_gameTime += 8;
        for (int32_t i = 0; i < WARHEADS; ++i) flight_world::table[i].worldY += 50;
        std3D_ResetRecording();
        g_std3DStartScenePending = 1;
        RenderScene_Initialize(1);
        ObjectTrail_RenderObjectTrails();
        RenderScene_SubmitFrameBuffers();
    };
    for (int32_t f = 0; f < 32; ++f) frame();
    const int32_t grown = pool_blocks() - before;
    for (auto _ : state) frame();
    state.counters["pool_blocks_warm"] = grown;
    state.counters["vertices_a_frame"] = g_std3DRecording.vertex_count;
    if (!g_std3DRecording.vertex_count) state.SkipWithError("no trail reached the frame");
    state.counters["pool_blocks"] = pool_blocks() - before;
    state.counters["free_points"] = ObjectTrail_FreePointCount();
    for (int32_t i = 0; i < WARHEADS; ++i) ObjectTrail_FreeEmittersForObject(i);
    RenderScene_End3D();
    RenderBatch_FreeDataPools();
    Std3DRecorder_Close(&device);
    flight_world::reset_globals();
}
BENCHMARK(BM_TrailsOf200Warheads);

}  // namespace
