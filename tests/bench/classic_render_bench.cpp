// The classic renderer's hot paths into the recording back end: a 5,000-face mesh (faces per
// second, flushes per frame) and a frame of 500 sprites with 200 glows. No allocation per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "classic_render/render_clip.h"
#include "classic_render/render_quad.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "combat/render_batch_pool.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"

static void view(void)
{
    sw3d_InitSceneBuffers();
    g_useHardware3D = 1;
    g_projScale = 256.0f;
    g_projScaleInt = 256;
    SetFlightViewport(640, 640, 0, 0);
    RenderBatch_AllocMeshPassBatches();
}

static void frame_start(void)
{
    std3D_ResetRecording();
    RenderScene_Initialize(1);
}

static void frame_end(void)
{
    RenderScene_EffectsPass();
    RenderScene_End3D();
}

static void BM_FaceScene5000(benchmark::State &state)
{
    Std3DRecorderWorld device;
    if (!Std3DRecorder_Open(&device, 640, 640, 1)) return state.SkipWithError("no std3D device");
    view();
    // A grid of 71 x 71 vertices: 5,000 triangles in view, some across the right edge.
    const int side = 71;
    std::vector<int32_t> records;
    for (int f = 0; f < 5000; ++f) {
        int r = f / 2 / (side - 1), c = f / 2 % (side - 1);
        int a = r * side + c, b = a + 1, d = a + side, e = d + 1;
        int32_t rec[16] = {a, f & 1 ? e : b, f & 1 ? d : e, -1, 0, 0, 0, -1, -1, -1, -1, -1, 0, 0, 0, 0};
        records.insert(records.end(), rec, rec + 16);
    }
    ModelNodeWalkState c = {};
    c.faces = (const uint8_t *)records.data();
    c.face_count = 5000;
    c.proj_vert_count = side * side;
    c.vis_face_count = 5000;
    long flushes = 0, frames = 0;
    for (auto _ : state) {
        frame_start();
        for (int i = 0; i < side * side; ++i) {
            ClipVertex &v = g_projVertList[i];
            v = {};
            v.x = (float)(i % side) * 10.0f, v.y = (float)(i / side) * 9.0f, v.q = 1.0f, v.alpha = 1.0f;
        }
        for (int f = 0; f < 5000; ++f) {
            g_visFaceList[f].face_index = g_visFaceList[f].face_id = f;
            g_visFaceList[f].near_field = 0;
        }
        RenderScene_DrawMeshFaces(&c);
        frame_end();
        flushes += g_std3DRecording.submission_count;
        ++frames;
    }
    state.counters["faces_per_second"] = benchmark::Counter(5000.0 * (double)frames, benchmark::Counter::kIsRate);
    state.counters["flushes_per_frame"] = frames ? (double)flushes / (double)frames : 0;
    Std3DRecorder_Close(&device);
}
BENCHMARK(BM_FaceScene5000)->Unit(benchmark::kMicrosecond);

static void BM_Sprites500Glows200(benchmark::State &state)
{
    Std3DRecorderWorld device;
    if (!Std3DRecorder_Open(&device, 640, 640, 1)) return state.SkipWithError("no std3D device");
    view();
    static Std3DTextureSurface surface = Std3DRecorder_Level(8, 8);
    SpriteTexLevelImage frame = {(uint8_t *)&surface, 8, 8, -1, 0};
    int pool_before = RenderBatch_PoolTotal();
    long flushes = 0, frames = 0;
    for (auto _ : state) {
        frame_start();
        for (int i = 0; i < 500; ++i) {
            RenderQuadPlacement p = {(i * 37) % 640, (i * 53) % 640, 100 + i, (uint16_t)(i * 999), 512};
            RenderQuad_DrawRotatedSprite(&p, &frame, 0x8E12);
        }
        for (int i = 0; i < 200; ++i) {
            int32_t x = (i % 20) * 30 - 300, y = (i / 20) * 30 - 150, z = 400;
            int32_t pts[5][3] = {{x, y, z}, {x - 8, y - 8, z}, {x + 8, y - 8, z}, {x + 8, y + 8, z}, {x - 8, y + 8, z}};
            RenderQuad_DrawGlow(pts, z, &surface, 0x80FFFFFFu, 0xFFFFFFFFu);
        }
        frame_end();
        flushes += g_std3DRecording.submission_count;
        ++frames;
    }
    if (RenderBatch_PoolTotal() != pool_before) state.SkipWithError("a frame allocated batches");
    state.counters["flushes_per_frame"] = frames ? (double)flushes / (double)frames : 0;
    Std3DRecorder_Close(&device);
}
BENCHMARK(BM_Sprites500Glows200)->Unit(benchmark::kMicrosecond);
