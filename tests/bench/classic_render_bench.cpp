// The classic renderer's hot paths into the recording back end: a 5,000-face mesh (faces per
// second, flushes per frame), a frame of 500 sprites with 200 glows, and the node walk over 100
// objects of a 2,000-face model with three levels of detail under 8 directional and 8 point
// lights. No allocation per frame.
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
#include "classic_render/sw3d.h"
#include "combat/render_batch_pool.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_texture.h"
#include "host/runtime/memory.h"
#include "support/scratch_dir.h"

// Drives the classic renderer against a recording std3D device, so that its own work is measured
// without a graphics card. Each benchmark opens the recorder, sets up the view and its batches,
// and then runs whole frames between frame_start and frame_end. The recording is cleared at the
// start of a frame, so submission counts are read after the frame ends and before the next begins.
// The sprite and model benchmarks also compare a pool or handle count from before the loop with
// the one after it, and report an error if it changed.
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
    // The grid needs 71 * 71 = 5,041 vertices. The capacity must be raised before the lists are
    // allocated, and a larger one is kept.
    if (g_modelVertCapacity < side * side) g_modelVertCapacity = side * side;
    sw3d_AllocSceneModelLists();
    std::vector<int32_t> records;
    for (int f = 0; f < 5000; ++f) {
        // Two consecutive faces share a cell, 70 cells to a row. Face 0 is (0, 1, 72) and face 1
        // is (0, 72, 71), the two halves of cell 0.
        int r = f / 2 / (side - 1), c = f / 2 % (side - 1);
        int a = r * side + c, b = a + 1, d = a + side, e = d + 1;
        int32_t rec[16] = {a, f & 1 ? e : b, f & 1 ? d : e, -1, 0, 0, 0, -1, -1, -1, -1, -1, 0, 0, 0, 0};
        records.insert(records.end(), rec, rec + 16);
    }
    ModelNodeWalkState c = {};
    // A raw pointer into the vector, so the records must not grow or go away while frames are
    // drawn.
    c.faces = (const uint8_t *)records.data();
    c.face_count = 5000;
    c.proj_vert_count = side * side;
    c.vis_face_count = 5000;
    long flushes = 0, frames = 0;
    for (auto _ : state) {
        frame_start();
        // The vertex and visible-face lists are written afresh for each frame, so every frame
        // draws from the same input.
        for (int i = 0; i < side * side; ++i) {
            ClipVertex &v = g_projVertList[i];
            v = {};
            // Columns are 10 apart and reach x = 700, past the 640-wide viewport, so the clipper
            // has work to do.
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
    // Taken after view has allocated its batches, so that only growth during the frames is
    // noticed.
    int pool_before = RenderBatch_PoolTotal();
    long flushes = 0, frames = 0;
    for (auto _ : state) {
        frame_start();
        for (int i = 0; i < 500; ++i) {
            // The multipliers scatter the sprites over the viewport in the same way on each run;
            // the cast lets i * 999 wrap within 16 bits, as 66 * 999 = 65,934 becomes 398.
            RenderQuadPlacement p = {(i * 37) % 640, (i * 53) % 640, 100 + i, (uint16_t)(i * 999), 512};
            RenderQuad_DrawRotatedSprite(&p, &frame, 0x8E12);
        }
        for (int i = 0; i < 200; ++i) {
            // Glows stand in 10 rows of 20, with x from -300 to 270 and y from -150 to 120. Each
            // has a centre point followed by the four corners of a 16-unit square.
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

// A grid mesh of `faces` quads facing the eye (normal -z), `cols` quads a row, at depth 0.
static int grid_mesh(formats::OptWriter &w, int faces, int cols, float cell)
{
    // Rounds up so that a partly filled last row still gets its vertices: 101 faces at 50 a row
    // need 3 rows.
    int rows = (faces + cols - 1) / cols;
    std::vector<float> xyz, normals;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            xyz.push_back((float)(c - cols / 2) * cell);
            xyz.push_back((float)(r - rows / 2) * cell);
            xyz.push_back(0.0f);
        }
    std::vector<int32_t> quads;
    for (int f = 0; f < faces; ++f) {
        // A row has one more vertex than it has quads. With 50 columns, face 50 starts at vertex
        // 51 and uses 51, 52, 103 and 102.
        int r = f / cols, c = f % cols, a = r * (cols + 1) + c;
        quads.insert(quads.end(), {a, a + 1, a + cols + 2, a + cols + 1});
        normals.insert(normals.end(), {0.0f, 0.0f, -1.0f});
    }
    int g = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, g, formats::OptAddMeshVertices(w, xyz));
    formats::OptAddChild(w, g, formats::OptAddFaceDataWithNormals(w, 4, quads, normals));
    return g;
}

static void BM_ModelWalk100Objects(benchmark::State &state)
{
    Std3DRecorderWorld device;
    if (!Std3DRecorder_Open(&device, 640, 640, 1)) return state.SkipWithError("no std3D device");
    view();
    std::string dir = velmora_test::ScratchGameData("bench-render-walk");
    formats::OptWriter w;
    int lod = formats::OptAddFaceGrouping(w, {0.01f, 0.001f, 0.0f});
    // The meshes are added in the order of the thresholds above, from the finest to the coarsest.
    for (int faces : {2000, 500, 100}) formats::OptAddChild(w, lod, grid_mesh(w, faces, 50, 2.0f));
    w.roots.push_back(lod);
    if (!formats::WriteFile(dir, "walk.opt", formats::OptWrite(w))) return state.SkipWithError("no model file");
    int32_t h = OptModel_LoadHandle("walk.opt");
    if (!h) return state.SkipWithError("the model does not load");
    OptModel *m = (OptModel *)Memory_LockHandle((MemHandle)h);
    OptModel_AdjustOptimizedPolyObjectPointers(m);
    g_dirLightingEnabled = 1;
    g_dirLightCount = 8;
    for (int i = 0; i < 8; ++i) {
        g_directionalLights[i] = {};
        g_directionalLights[i].intensity = 0.2f;
        g_directionalLights[i].red = g_directionalLights[i].green = g_directionalLights[i].blue = 1.0f;
        // The lights cycle through the axes with alternating sign: light 0 points along -x, light
        // 1 along +y, light 2 along -z and light 3 along +x.
        float *dir[3] = {&g_directionalLights[i].objX, &g_directionalLights[i].objY, &g_directionalLights[i].objZ};
        *dir[i % 3] = i & 1 ? 1.0f : -1.0f;
        g_objectPointLights[i] = {};
        g_objectPointLights[i].fx = (float)(i * 10), g_objectPointLights[i].fy = 5.0f,
        g_objectPointLights[i].fz = -20.0f;
        g_objectPointLights[i].intensity = 50.0f;
        g_objectPointLights[i].red = g_objectPointLights[i].blue = g_objectPointLights[i].green = 1.0f;
    }
    g_objectPointLightCount = 8;
    g_renderFlags = 32;
    long faces = 0, frames = 0;
    // Read after the model has loaded, so its own handles do not count as allocations of the walk.
    int peak = g_memHandleStats.live;
    for (auto _ : state) {
        frame_start();
        for (int o = 0; o < 100; ++o) {
            ModelNodeWalkState c = {};
            // Both matrices are the identity, so the object is only moved and not turned.
            for (int k = 0; k < 3; ++k) c.model_to_view[k][k] = c.view_to_model[k][k] = 1.0f;
            // Objects from 60 to 2,040 units away: the near ones draw the full mesh, the far the coarse.
            c.view_position[2] = 60.0f + 20.0f * (float)o;
            // Without rotation, the eye's place in model space is simply the object's view
            // position negated.
            c.eye_position[2] = -c.view_position[2];
            viewZ = (int32_t)c.view_position[2];
            for (int32_t i = 0; i < m->root_count; ++i) RenderScene_DrawModelNode(m, m->roots[i], &c);
        }
        frame_end();
        faces += g_flightRenderStatTriCount;
        ++frames;
    }
    if (g_memHandleStats.live != peak) state.SkipWithError("the walk allocated");
    state.counters["triangles_per_frame"] = frames ? (double)faces / (double)frames : 0;
    // The light counts are global, so they are cleared to keep these lights out of whatever
    // renders next.
    g_objectPointLightCount = 0;
    g_dirLightCount = 0;
    // The lock is held through all frames because m points into the handle's memory; it is
    // released before the model is freed.
    Memory_UnlockHandle((MemHandle)h);
    OptModel_FreeHandle(h);
    if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
    Std3DRecorder_Close(&device);
}
BENCHMARK(BM_ModelWalk100Objects)->Unit(benchmark::kMillisecond);
