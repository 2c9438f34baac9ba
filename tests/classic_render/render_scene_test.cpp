// The classic scene frame: buffer capacities, the lazy scene bracket, the cockpit mask in the
// scanline lists and the effects pass's order.
#include <string.h>

#include <string>
#include <vector>

#include "classic_render/render_fixture.h"
#include "classic_render/render_state.h"
#include "combat/effects.h"
#include "combat/object_trail.h"
#include "combat/render_batch_pool.h"
#include "hud/hud.h"
#include "mission/object.h"
#include "mission/player.h"

namespace {

// Each case swaps in a pool and device limits, runs the frame set-up and reads back the room per
// batch; the tightest limit decides. A pool of 90 records gives 22 vertices, 90 / 4 rounded down,
// and 30 triangles, 90 / 3. A pool of 800 gives 200 vertices, while its 266 triangles stop at the
// cap of 256.
TEST_F(RenderViewTest, FrameBufferCapacitiesFollowPoolAndDevice)
{
    struct Case {
        int32_t pool, device_verts, exec_size;
        int32_t verts, tris;
    } cases[] = {
        {4000, 100, 65536, 100, 256},            // execute room (65,536 - 6,400) / 24 = 2,464
        {4000, 100, 6400 + 24 * 100, 100, 100},  // the execute buffer limits the triangles
        {800, 512, 65536, 200, 256},
        {90, 512, 65536, 22, 30},
        {4096, 512, 65536, 256, 256},  // the batch cap
    };
    SceneSpan *saved = g_sceneSpanData;
    int32_t saved_max = g_sceneSpanDataMax;
    for (const Case &c : cases) {
        // The pool lives for one turn of the loop, so the globals pointing into it must be set
        // again before anything reads them after that turn.
        std::vector<SceneSpan> pool((size_t)c.pool);
        g_sceneSpanData = pool.data();
        g_sceneSpanDataMax = c.pool;
        g_d3dMaxVerts = c.device_verts;
        g_d3dExecuteBufferSize = (uint32_t)c.exec_size;
        RenderScene_InitHardwareFrame();
        EXPECT_EQ(g_maxBatchVerts, c.verts) << c.pool;
        EXPECT_EQ(g_maxBatchTris, c.tris) << c.pool;
        EXPECT_EQ((void *)g_flightVertexBuffer, (void *)pool.data());
        // Both batch buffers share the one pool: vertices from its start, triangles from its
        // middle.
        EXPECT_EQ((void *)g_triBuffer, (void *)(pool.data() + c.pool / 2));
        EXPECT_EQ(g_capVertexAlpha, 1);
    }
    g_sceneSpanData = saved;
    g_sceneSpanDataMax = saved_max;
    g_d3dMaxVerts = 512;
    g_d3dExecuteBufferSize = 65536;
    // The set-up runs again on the saved pool, so that the vertex and triangle buffers stop
    // pointing into the last case's vector.
    RenderScene_InitHardwareFrame();
}

TEST_F(RenderViewTest, SceneBeginsLazilyAndEndsOnce)
{
    EXPECT_EQ(g_std3DRecording.begin_scenes, 1) << "the hardware frame set-up begins the scene";
    RenderScene_Initialize(1);
    EXPECT_EQ(g_std3DRecording.begin_scenes, 1) << "a second view inside the frame begins nothing";
    RenderScene_End3D();
    // The second call finds the scene already ended, so the count stays at 1 and the next begin
    // stays pending.
    RenderScene_End3D();
    EXPECT_EQ(g_std3DRecording.end_scenes, 1);
    EXPECT_EQ(g_std3DStartScenePending, 1);
    RenderScene_FlushGeometry();
    EXPECT_EQ(g_std3DRecording.begin_scenes, 1) << "nothing to submit begins no scene";
}

TEST_F(RenderViewTest, EndOfSceneKeepsTheStatistics)
{
    FlightVertex v[3] = {};
    FlightTriangle t = {{0, 1, 2}, 0x9813, nullptr};
    // The triangle goes straight through the std3D calls, past the scene's own batch. The counts
    // must outlive the end of the scene, and texture memory in use is total less free: 1000 - 400
    // = 600.
    std3D_LockExecuteBuffer();
    std3D_AddVertices(v, 3);
    std3D_BeginInstructions();
    std3D_AddTriangles(&t, 1);
    std3D_ExecuteBuffer();
    g_pStd3DCurDevice->total_texture_memory = 1000;
    g_pStd3DCurDevice->free_texture_memory = 400;
    RenderScene_End3D();
    EXPECT_EQ(g_flightRenderStatVertCount, 3u);
    EXPECT_EQ(g_flightRenderStatTriCount, 1u);
    EXPECT_EQ(g_flightRenderStatTexMemUsedBytes, 600u);
}

std::vector<std::string> trace;
// The hook is a plain function and carries no state of its own, so the names collect in trace,
// which has to be cleared before each pass that is checked.
void Note(const char *name) { trace.push_back(name); }

TEST_F(RenderViewTest, EffectsPassRunsInOrderAndSubmitsNothingWhenEmpty)
{
    trace.clear();
    g_flightTraceHook = Note;
    g_drawSceneEffects = 1;
    // One warhead with a trail, so that the trail pass shows where it runs.
    ObjectSlot objects[2] = {};
    ObjectRenderState states[2] = {};
    objects[1].objectType = 286;
    ObjectTrailEmitter *trail = ObjectTrail_AllocEmitter();
    ASSERT_NE(trail, nullptr);
    memset(trail, 0, sizeof *trail);
    // The slot equals the warhead's index in both local arrays and the number given to
    // ObjectTrail_FreeEmittersForObject below.
    trail->ownerSlot = 1;
    trail->maxAge = 125;
    states[1].trails = trail;
    ObjectSlot *saved_table = g_objectTable;
    ObjectRenderState *saved_states = g_objRenderState;
    const int32_t saved_range[3] = {g_activeRegionObjectSlotStart, g_regionStaticObjectSlotEnd, g_regionObjectSlotEnd};
    g_objectTable = objects, g_objRenderState = states;
    // The ranges end at 2, the length of the local arrays; a wider range would lead the pass past
    // their end.
    g_activeRegionObjectSlotStart = 0, g_regionStaticObjectSlotEnd = 2, g_regionObjectSlotEnd = 2;
    RenderScene_EffectsPass();
    // Freed while the globals still name the local arrays, before slot 1 means an object of the
    // saved table again.
    ObjectTrail_FreeEmittersForObject(1);
    g_objectTable = saved_table, g_objRenderState = saved_states;
    g_activeRegionObjectSlotStart = saved_range[0], g_regionStaticObjectSlotEnd = saved_range[1];
    g_regionObjectSlotEnd = saved_range[2];
    std::vector<std::string> want = {"Particle_UpdateObjectEffects",           "RenderBillboard_DrawObjectTrail",
                                     "SceneBillboard_RenderQueuedTextured(1)", "Hud_RenderHud",
                                     "LensFlare_RenderQueuedSources",          "Targeting_DrawSceneObjectBoxes"};
    EXPECT_EQ(trace, want);
    EXPECT_EQ(g_std3DRecording.submission_count, 0);
    EXPECT_EQ(g_d3dVertexCount, 0);
    EXPECT_EQ(g_d3dIndexCount, 0);

    trace.clear();
    g_drawSceneEffects = 0;
    RenderScene_EffectsPass();
    // With the effects off a single call is left, and its argument changes from 1 to 0.
    EXPECT_EQ(trace, std::vector<std::string>{"SceneBillboard_RenderQueuedTextured(0)"});
    g_drawSceneEffects = 1;
}

TEST_F(RenderViewTest, PendingVerticesGoOutBeforeTheEffects)
{
    FlightVertex *v = g_flightVertexBuffer;
    memset(v, 0, 2 * sizeof *v);
    // Two vertices are placed in the batch by hand with no triangle over them. The pass must
    // submit them and set the count back to 0 before its own drawing uses the buffer.
    g_d3dVertexCount = 2;
    RenderScene_EffectsPass();
    ASSERT_EQ(g_std3DRecording.submission_count, 1) << "vertices go out even with no triangles";
    EXPECT_EQ(g_std3DRecording.submissions[0].vertex_count, 2);
    EXPECT_EQ(g_d3dVertexCount, 0);
}

struct MaskCase {
    const char *name;
    // A row is a count of runs, a code and a length for each run, then 255; a row with count 0 has
    // no marker. Code 0 skips pixels and code 1 masks them: {2, 0, 100, 1, 50, 255} skips 100 and
    // masks 50, giving the span 100 to 150.
    std::vector<uint8_t> rle;
    // Each pair is first_x and end_x, the end being one past the last masked pixel.
    std::vector<std::vector<std::pair<int, int>>> rows;  // spans per row
    int errors;
};

TEST_F(RenderViewTest, CockpitMaskRowsBecomeSentinelSpans)
{
    MaskCase cases[] = {
        {"one masked run", {2, 0, 100, 1, 50, 255, 0}, {{{100, 150}}, {}}, 0},
        {"empty row", {0, 1, 1, 10, 255}, {{}, {{0, 10}}}, 0},
        {"merged runs", {3, 1, 5, 1, 5, 0, 5, 255, 0}, {{{0, 10}}, {}}, 0},
        // The marker is missing: the error is reported and row 1 starts at the next byte.
        {"missing marker", {1, 1, 4, 1, 0, 3, 255}, {{{0, 4}}, {}}, 1},
        {"bad code", {0, 1, 7, 4}, {{}, {}}, 1},
    };
    g_useHardware3D = 0;
    g_screenHeight = 2;
    g_screenWidth = 200;
    for (MaskCase &c : cases) {
        g_cockpitMaskRle = c.rle.data();
        g_cockpitMaskRleSize = (int32_t)c.rle.size();
        RenderScene_Initialize(1);
        for (int row = 0; row < 2; ++row) {
            std::vector<std::pair<int, int>> got;
            for (SceneSpan *s = g_scanlineSpanHeads[row]; s; s = s->next) {
                got.push_back({s->first_x, s->end_x});
                EXPECT_EQ(s->owner, &g_sw3dCockpitMaskSentinelFace) << c.name;
            }
            EXPECT_EQ(got, c.rows[(size_t)row]) << c.name << " row " << row;
        }
        // The last two cases both expect 1, so the count starts afresh with each
        // RenderScene_Initialize.
        EXPECT_EQ(g_sceneMaskErrorRows, c.errors) << c.name;
    }
    EXPECT_EQ(g_sw3dCockpitMaskSentinelFace.depth_z, 1e32f);
    // The mask pointer refers to bytes owned by the local cases, so it is cleared before they go.
    g_cockpitMaskRle = nullptr;
    g_cockpitMaskRleSize = 0;
    g_screenWidth = g_screenHeight = 64;
    g_useHardware3D = 1;
}

TEST_F(RenderViewTest, SoftwareViewWithoutResetDrawsOnlyNewFaces)
{
    g_useHardware3D = 0;
    g_visFaceCount = 7;
    RenderScene_Initialize(0);
    // Without a reset the seven earlier faces stay in the list and drawing starts after them; with
    // a reset both numbers return to 0.
    EXPECT_EQ(g_visFaceDrawStartIndex, 7);
    EXPECT_EQ(g_visFaceCount, 7);
    RenderScene_Initialize(1);
    EXPECT_EQ(g_visFaceDrawStartIndex, 0);
    EXPECT_EQ(g_visFaceCount, 0);
    g_useHardware3D = 1;
}

TEST_F(RenderViewTest, ProjectionSettings)
{
    RenderScene_SetDepthProjectionScale(512.0f);
    EXPECT_EQ(g_depthProjScale, 512.0f);
    RenderScene_ResetDepthProjectionScale();
    EXPECT_EQ(g_depthProjScale, 2048.0f);
    // The limit runs in a straight line from 10 at x = 0 to 30 at x = 100 and is held at those
    // ends outside that range. At x = 50 it is 20, so a y of 50 comes down to 20, while a y of 5
    // is below the limit and stays.
    RenderScene_EnableProjectionYClamp(10.0f, 30.0f, 0.0f, 100.0f);
    struct {
        float x, y, want;
    } cases[] = {{-5, 50, 10}, {150, 50, 30}, {50, 50, 20}, {50, 5, 5}};
    for (auto &c : cases) EXPECT_FLOAT_EQ(RenderScene_ClampProjectionY(c.x, c.y), c.want) << c.x;
    RenderScene_DisableProjectionYClamp();
    EXPECT_EQ(RenderScene_ClampProjectionY(50, 50), 50);
}

}  // namespace
