// The software face spans over a full 640 x 480 frame: four textured, shaded, perspective faces
// cover every row, each row span cut by three occluders in front of it (pixels per second).
// No allocation per frame.
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "flight/flight_display.h"
#include "flight/flight_view.h"

constexpr int32_t W = 640, H = 480, FACES = 4, OCCLUDERS = 3;

// Builds the face and span lists by hand, points the renderer's globals at them, and times only
// the drawing. Those globals hold raw pointers into local vectors, so the vectors must not grow
// and the pointers have to be replaced before returning.
static void BM_SoftwareSpansFullFrame(benchmark::State &state)
{
    std::vector<uint16_t> pixels(W * H, 0);
    std::vector<uint16_t> table(4096);
    // Entries run from 1 to 28,666 and are never zero, so a drawn pixel can be told from the
    // cleared frame.
    for (int i = 0; i < 4096; ++i) table[i] = (uint16_t)(i * 7 + 1);
    // Room for a 64 x 64 level followed by a 32 x 32 one, 5,120 bytes in all.
    std::vector<uint8_t> texels(64 * 64 + 32 * 32);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = (uint8_t)(i * 13);
    OptTextureHeader desc = {};
    desc.width = desc.height = 64, desc.pixel_count = 64 * 64, desc.byte_count = (int32_t)texels.size();
    ModelNodeWalkState context = {};
    context.texture_desc = &desc, context.shade_tables = texels.data(), context.palette = table.data();

    std::vector<VisibleFace> faces(FACES);
    std::vector<SceneSpan> spans((size_t)FACES * H * (1 + OCCLUDERS));
    std::vector<SceneSpan *> rows((size_t)FACES * H);
    const int32_t occluders[OCCLUDERS][2] = {{100, 140}, {300, 340}, {500, 540}};
    for (int f = 0; f < FACES; ++f) {
        VisibleFace *v = &faces[f];
        memset(v, 0, sizeof *v);
        v->context = &context;
        v->first_row = 0, v->end_row = H;
        v->row_spans = &rows[(size_t)f * H];
        // A receding plane: u and v across the frame under a varying q.
        v->planes[0] = 0.004f, v->planes[4] = 0.005f, v->planes[2] = 0.1f * (float)f;
        v->planes[6] = 0.0005f, v->planes[7] = 0.0002f, v->planes[8] = 1.0f;
        for (int r = 0; r < H; ++r) {
            // Each row of each face owns four neighbouring spans: its own, then three occluders.
            // Face 1, row 2 starts at (480 + 2) * 4 = 1,928.
            SceneSpan *own = &spans[((size_t)f * H + r) * (1 + OCCLUDERS)];
            *own = {nullptr, 0, W, 0.3f, 0.0005f, v};
            SceneSpan *tail = own;
            for (int k = 0; k < OCCLUDERS; ++k) {
                SceneSpan *s = own + 1 + k;
                *s = {nullptr, occluders[k][0], occluders[k][1], 0.0f, 0.0f, &g_sw3dCockpitMaskSentinelFace};
                // Appends in order of column; the last span keeps its null link and ends the list.
                tail->next = s, tail = s;
            }
            v->row_spans[r] = own;
        }
    }
    VisibleFace *const saved_faces = g_visFaceList;
    const int32_t saved_max = g_sceneFaceMax;
    g_visFaceList = faces.data(), g_sceneFaceMax = FACES;
    g_visFaceDrawStartIndex = 0, g_visFaceCount = FACES;
    g_surfacePixels = (uint8_t *)pixels.data();
    // The pitch is in bytes, two for each 16-bit pixel.
    g_surfacePitch = W * 2;
    g_flight16bppBytesPerPixel = 2;
    g_surfaceLockCount = 1;
    SetFlightViewport(W, H, 0, 0);
    g_mipLodScale = 1.0f;

    int64_t frames = 0;
    for (auto _ : state) {
        sw3d_DrawVisibleFaces();
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
        ++frames;
    }
    // Each row shows 640 - 3 * 40 = 520 pixels, so a frame counts 4 * 480 * 520 = 998,400, with
    // overlapping faces counted separately.
    const double drawn = (double)FACES * H * (W - OCCLUDERS * 40);
    // Row 240, column 20, left of the first occluder at column 100, so a face must have covered
    // it.
    if (!pixels[W * H / 2 + 20]) state.SkipWithError("the frame was not drawn");
    state.counters["pixels_per_second"] = benchmark::Counter(drawn * (double)frames, benchmark::Counter::kIsRate);
    // The face list goes back to its saved value before the local vector is freed.
    g_visFaceList = saved_faces, g_sceneFaceMax = saved_max;
    g_visFaceCount = 0;
    g_surfacePixels = nullptr;
    g_surfaceLockCount = 0;
}
BENCHMARK(BM_SoftwareSpansFullFrame)->Unit(benchmark::kMillisecond);
