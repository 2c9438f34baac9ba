// The model preview over writer-made models: the size from the box that holds the origin, the
// scaling of the model in place, the pose setters, the clipped viewports with their snapshot
// records, and the wireframe lines of each face.
#include "rooms/model_preview.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_model.h"
#include "classic_render/renderer.h"
#include "classic_render/sw3d.h"
#include "flight/flight_light.h"
#include "flight/flight_view.h"
#include "formats/file_tree.h"
#include "formats/opt_writer.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "mission/player.h"
#include "support/test_support.h"

namespace {

// One root: a group with the vertices and one face over the first four (a quad) or three.
formats::OptWriter OneFace(const std::vector<float> &xyz, int quad = 1)
{
    formats::OptWriter w;
    int g = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, g, formats::OptAddMeshVertices(w, xyz));
    formats::OptAddChild(w, g, formats::OptAddFaceData(w, 4, {0, 1, 2, quad ? 3 : -1}));
    w.roots.push_back(g);
    return w;
}

// A card across the model's x and z axes, x from x0 to x1 and z from -0.6 to 0.6, seen from
// both sides (two faces); with `quad` 0 a triangle of three of its corners.
void AddCard(formats::OptWriter &w, int parent, float x0, float x1, int quad = 1)
{
    int g = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
    formats::OptAddChild(w, g, formats::OptAddMeshVertices(w, {x0, 0, -0.6f, x1, 0, -0.6f, x1, 0, 0.6f, x0, 0, 0.6f}));
    const int32_t last = quad ? 3 : -1;
    formats::OptAddChild(
        w, g, formats::OptAddFaceDataWithNormals(w, 4, {0, 1, 2, last, 2, 1, 0, quad ? 3 : -1}, {0, -1, 0, 0, 1, 0}));
    if (parent < 0)
        w.roots.push_back(g);
    else
        formats::OptAddChild(w, parent, g);
}

class ModelPreview : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        sw3d_InitSceneBuffers();
        g_useHardware3D = 0;
        g_frontendD3DInitialized = 0;
        g_localPlayer = 0;
        QorSnapshot_BeginTick();
    }
    void TearDown() override
    {
        QorSnapshot_Commit();
        ModelPreview_FreeResources();
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
        g_useHardware3D = 1;
        g_nodeSwitchIndex = 0;
    }
    void Write(const std::string &name, const formats::OptWriter &w)
    {
        ASSERT_TRUE(formats::WriteFile(dir.path(), name, formats::OptWrite(w)));
    }
    // The snapshot records of the draws so far.
    static std::vector<QorSnapshotModelPreview> Records()
    {
        QorSnapshot_Commit();
        const QorSnapshot *s = QorSnapshot_Current();
        std::vector<QorSnapshotModelPreview> out(s->previews, s->previews + s->preview_count);
        QorSnapshot_BeginTick();
        return out;
    }
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
};

TEST_F(ModelPreview, ExtentsFromTheOriginChooseTheFactor)
{
    const struct {
        std::vector<float> xyz;
        double largest, x, y, z, factor;
    } cases[] = {
        // x 3, y 1, z 1: ratio 3 gives 500 / 3 x 1.8.
        {{0, 0, 0, 3, 0, 0, 3, 1, 0, 0, 1, 1}, 3, 3, 1, 1, 300.0},
        // Flat: z 0 gives the widest shape.
        {{0, 0, 0, 4, 0, 0, 4, 2, 0, 0, 2, 0}, 4, 4, 2, 0, 500.0 / 4 * 2.1},
        // x = y = 10 is no larger than the other: the largest is z's 4 (ratio 2.5).
        {{0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 4}, 4, 10, 10, 4, 500.0 / 4 * 1.8},
        // Every vertex at positive coordinates still measures from the origin.
        {{2, 2, 2, 5, 2, 2, 5, 3, 2, 2, 3, 3}, 5, 5, 3, 3, 500.0 / 5 * 1.5},
        // A model of points at the origin has no extent and keeps its size.
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 1.0},
    };
    int n = 0;
    for (const auto &c : cases) {
        const std::string name = "m" + std::to_string(n++);
        Write(name + ".opt", OneFace(c.xyz));
        ASSERT_EQ(ModelPreview_LoadModel((name + ".vyx").c_str(), 0), 1) << name;
        EXPECT_STREQ(g_modelPreviewOptFileName, (name + ".opt").c_str());
        EXPECT_DOUBLE_EQ(g_modelPreviewUnscaledMaxExtent, c.largest) << name;
        EXPECT_NEAR(g_modelPreviewScaleFactor, c.factor, 1e-9) << name;
        EXPECT_DOUBLE_EQ(ModelPreview_ScaleFactorForExtents(c.largest, c.x, c.y, c.z), c.factor) << name;
        // The geometry itself is scaled: the box now measures the factor times as much.
        EXPECT_NEAR(ModelPreview_ComputeOptBoundsExtent(g_modelPreviewOpt, 1), c.x * c.factor, 1e-3) << name;
        EXPECT_NEAR(ModelPreview_ComputeOptBoundsExtent(g_modelPreviewOpt, 9), c.x * c.factor, 1e-3) << name;
    }
    EXPECT_DOUBLE_EQ(ModelPreview_ComputeOptBoundsExtent(nullptr, 0), 0.0);
}

TEST_F(ModelPreview, LevelOfDetailValuesShrinkAsTheModelGrows)
{
    formats::OptWriter w;
    int lod = formats::OptAddFaceGrouping(w, {600.0f, 30.0f});
    for (float x : {1.0f, 2.0f}) {
        int g = formats::OptAddGroup(w, OPT_NODE_GROUP, "");
        formats::OptAddChild(w, g, formats::OptAddMeshVertices(w, {0, 0, 0, 1.5f * x, 0, 0, 0, 1, 1}));
        formats::OptAddChild(w, lod, g);
    }
    w.roots.push_back(lod);
    Write("lod.opt", w);
    ASSERT_EQ(ModelPreview_LoadModel("lod", 0), 1);
    // Extents 3, 1, 1 over both children: factor 300.
    ASSERT_NEAR(g_modelPreviewScaleFactor, 300.0, 1e-9);
    const OptNode *node = g_modelPreviewOpt->roots[0];
    ASSERT_EQ(node->type, OPT_NODE_FACE_GROUPING);
    EXPECT_FLOAT_EQ(((const OptFloat *)node->data)[0], 2.0f);
    EXPECT_FLOAT_EQ(((const OptFloat *)node->data)[1], 0.1f);
}

TEST_F(ModelPreview, MissingOrBrokenFilesLoadNothing)
{
    Write("good.opt", OneFace({0, 0, 0, 3, 0, 0, 3, 1, 0, 0, 1, 1}));
    ASSERT_EQ(ModelPreview_LoadModel("good", 0), 1);
    const uint16_t kept = g_loadedModels[0];
    EXPECT_EQ(ModelPreview_LoadModel("absent", 0), 0);
    EXPECT_EQ(g_loadedModels[0], kept) << "a missing file leaves the model shown";
    EXPECT_EQ(ModelPreview_LoadModel("good", CRAFT_TYPE_COUNT), 0);
    EXPECT_EQ(g_loadedModels[0], kept);
    ASSERT_TRUE(formats::WriteFile(dir.path(), "junk.opt", std::vector<uint8_t>(40, 0xEE)));
    EXPECT_EQ(ModelPreview_LoadModel("junk", 0), 0);
    EXPECT_EQ(g_loadedModels[0], 0) << "an unreadable file frees the old model";
    EXPECT_EQ(g_modelPreviewOpt, nullptr);
    EXPECT_EQ(ModelPreview_RenderViewport(0, 0, 10, 10, nullptr, 0, 0), 0);
    EXPECT_EQ(ModelPreview_RenderWireframeViewport(0, 0, 10, 10, 0xFFFF, nullptr, 0, 0), 0);
    EXPECT_EQ(g_loadingModel, 0);
}

TEST_F(ModelPreview, PoseSizeAndLight)
{
    ModelPreview_SetObjectEulerDegrees(90, 360, -90);
    EXPECT_EQ(g_modelPreviewObject.pitch, 16384);
    EXPECT_EQ(g_modelPreviewObject.yaw, 0) << "a whole turn wraps to 0";
    EXPECT_EQ(g_modelPreviewObject.roll, 49152);
    ModelPreview_SetObjectAngleDDegrees(45);
    EXPECT_EQ(g_modelPreviewAngleD, 8192);
    ModelPreview_SetObjectWorldPosition(1, -2, 3);
    EXPECT_EQ(g_modelPreviewObject.worldY, -2);
    g_modelPreviewUnscaledMaxExtent = 4096;
    EXPECT_EQ(ModelPreview_GetDisplayedSizeMeters(), 100);

    ModelPreview_SetWhiteDirectionalLight(1, 1, 1);
    ASSERT_EQ(g_dirLightCount, 1);
    const FlightDirectionalLight from_setter = g_directionalLights[0];
    EXPECT_EQ(from_setter.dirY, -from_setter.dirX) << "y points down";
    EXPECT_EQ(from_setter.dirZ, from_setter.dirX);
    EXPECT_NEAR(from_setter.intensity, 0.8f, 1e-4f);
    // The load's own light is the same (18,918, -18,918, 18,918).
    Write("box.opt", OneFace({0, 0, 0, 3, 0, 0, 3, 1, 0, 0, 1, 1}));
    ASSERT_EQ(ModelPreview_LoadModel("box", 0), 1);
    ASSERT_EQ(g_dirLightCount, 1);
    EXPECT_EQ(g_directionalLights[0].dirX, from_setter.dirX);
    EXPECT_EQ(g_directionalLights[0].dirY, from_setter.dirY);
    EXPECT_EQ(g_players[0].camera.camY, -1280);
    EXPECT_EQ(g_modelPreviewObject.roll, 0) << "the load sets the object up afresh";
    EXPECT_EQ(g_modelPreviewMobileObject.craft, &g_modelPreviewCraftData);
}

TEST_F(ModelPreview, ViewportsClipToTheScreenOrTheBuffer)
{
    Write("box.opt", OneFace({0, 0, 0, 3, 0, 0, 3, 1, 0, 0, 1, 1}));
    ASSERT_EQ(ModelPreview_LoadModel("box", 0), 1);
    std::vector<uint16_t> buffer(64 * 48);
    uint8_t *ext = (uint8_t *)buffer.data();
    const struct {
        int wireframe;
        int32_t x, y, w, h;
        uint8_t *external;
        int ok;
        int32_t dx, dy, dw, dh;
    } cases[] = {
        {0, -50, 10, 200, 100, nullptr, 1, 0, 10, 150, 100},
        {0, 20, -20, 50, 100, nullptr, 1, 20, 0, 50, 80},
        {0, 1500, 1100, 200, 200, nullptr, 1, 1500, 1100, 100, 100},
        {0, 1600, 0, 10, 10, nullptr, 0, 0, 0, 0, 0},
        {0, 0, 1200, 10, 10, nullptr, 0, 0, 0, 0, 0},
        {0, -50, 0, 40, 10, nullptr, 0, 0, 0, 0, 0},  // nothing left of it
        {1, -5, 40, 20, 20, ext, 1, 0, 40, 15, 8},    // the buffer is 64 x 48
        {1, 60, 0, 10, 10, ext, 1, 60, 0, 4, 10},
        {1, 64, 0, 10, 10, ext, 0, 0, 0, 0, 0},
        {1, 1500, 0, 200, 10, nullptr, 1, 1500, 0, 100, 10},
    };
    for (const auto &c : cases) {
        const int drawn = c.wireframe
                              ? ModelPreview_RenderWireframeViewport(c.x, c.y, c.w, c.h, 0xFFFF, c.external, 128, 48)
                              : ModelPreview_RenderViewport(c.x, c.y, c.w, c.h, c.external, 128, 48);
        const std::vector<QorSnapshotModelPreview> recs = Records();
        EXPECT_EQ(drawn, c.ok) << c.x << "," << c.y;
        ASSERT_EQ(recs.size(), (size_t)c.ok) << c.x << "," << c.y;
        if (!c.ok) continue;
        const QorSnapshotModelPreview &r = recs[0];
        EXPECT_EQ(r.dest_x, c.dx);
        EXPECT_EQ(r.dest_y, c.dy);
        EXPECT_EQ(r.dest_w, c.dw);
        EXPECT_EQ(r.dest_h, c.dh);
        EXPECT_EQ(g_flightVpWidth, c.dw);
        EXPECT_EQ(g_flightVpHeight, c.dh);
        EXPECT_EQ(g_flightVpX, c.dx);
        EXPECT_EQ(g_flightVpY, c.dy);
        EXPECT_EQ(r.wireframe, c.wireframe);
    }
}

TEST_F(ModelPreview, SnapshotRecordsNameThePoseAndTheView)
{
    ASSERT_TRUE(formats::WriteFile(dir.path(), "ships/box.opt",
                                   formats::OptWrite(OneFace({0, 0, 0, 3, 0, 0, 3, 1, 0, 0, 1, 1}))));
    ASSERT_EQ(ModelPreview_LoadModel("ships/box.vyx", 0), 1);
    ModelPreview_SetObjectEulerDegrees(90, 180, 0);
    ModelPreview_SetObjectWorldPosition(5, 6, 7);
    ModelPreview_SetNodeSwitchIndex(2);
    ASSERT_EQ(ModelPreview_RenderViewport(10, 20, 30, 40, nullptr, 0, 0), 1);
    ASSERT_EQ(ModelPreview_RenderWireframeViewport(10, 20, 30, 40, 0x1234, nullptr, 0, 0), 1);
    const std::vector<QorSnapshotModelPreview> recs = Records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_STREQ(recs[0].model_name, "box.opt") << "the shaded view names the file alone";
    EXPECT_STREQ(recs[1].model_name, "ships/box.opt");
    for (const auto &r : recs) {
        EXPECT_EQ(r.pitch, 16384);
        EXPECT_EQ(r.yaw, 32768);
        EXPECT_EQ(r.position[2], 7);
        EXPECT_EQ(r.mesh_switch_index, 2);
    }
    EXPECT_EQ(recs[0].wireframe_colour, 0u);
    EXPECT_FLOAT_EQ(recs[0].scale, 300.0f);
    EXPECT_EQ(recs[1].wireframe_colour, 0x1234u);
    EXPECT_EQ(recs[1].scale, 0.0f) << "the wireframe view leaves the view values 0";
}

TEST_F(ModelPreview, WireframeQuadJoinsAllSixPairs)
{
    // A quad across the model's x and z axes (factor 500 / 2 x 1.5), seen square on from 1,280
    // units: the camera is turned so that the renderer and the camera rows agree on what lies
    // ahead (identity rows looking along +z).
    Write("quad.opt", OneFace({-1, 0, -0.9f, 1, 0, -0.9f, 1, 0, 0.9f, -1, 0, 0.9f}));
    ASSERT_EQ(ModelPreview_LoadModel("quad", 0), 1);
    g_players[0].camera.camY = 0;
    g_players[0].camera.camZ = -1280;
    g_players[0].camera.camPitch = 0;
    ModelPreview_SetObjectEulerDegrees(0, 0, 0);  // the load keeps pitch and heading
    std::vector<uint16_t> buffer(640 * 480);
    ASSERT_EQ(ModelPreview_RenderWireframeViewport(4, 2, 560, 440, 0x7BEF, (uint8_t *)buffer.data(), 1280, 480), 1);
    ASSERT_EQ(g_projectedFaceTraceCount, 5) << "four corners and the face's end mark";
    int32_t xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = g_projectedFaceTraceX[i] + 4, ys[i] = g_projectedFaceTraceY[i] + 2;
        ASSERT_TRUE(xs[i] >= 4 && xs[i] < 564 && ys[i] >= 2 && ys[i] < 442) << xs[i] << "," << ys[i];
    }
    auto at = [&](int32_t x, int32_t y) { return buffer[(size_t)y * 640 + (size_t)x]; };
    int pairs = 0;
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            EXPECT_EQ(at((xs[a] + xs[b]) / 2, (ys[a] + ys[b]) / 2), 0x7BEF) << "pair " << a << "-" << b;
            ++pairs;
        }
    EXPECT_EQ(pairs, 6);
    // Away from the six lines nothing is drawn: halfway from the centre to an edge's middle.
    const int32_t cx = (xs[0] + xs[1] + xs[2] + xs[3]) / 4, cy = (ys[0] + ys[1] + ys[2] + ys[3]) / 4;
    EXPECT_EQ(at((2 * cx + xs[0] + xs[1]) / 4, (2 * cy + ys[0] + ys[1]) / 4), 0);
    // Nor outside the viewport.
    for (int32_t x = 0; x < 640; ++x) EXPECT_EQ(at(x, 460), 0);
}

// At the rooms' own camera (1,280 back along -y, level), a card 2,000 ahead shows inside the
// viewport: the shaded view draws pixels there and nowhere else in the buffer, the wireframe
// trace holds points inside the rectangle only.
TEST_F(ModelPreview, PreviewsAtTheRoomsCameraShowTheModelInTheirRectangle)
{
    formats::OptWriter w;
    AddCard(w, -1, -1, 1);
    Write("card.opt", w);
    ASSERT_EQ(ModelPreview_LoadModel("card", 0), 1);
    ASSERT_EQ(g_players[0].camera.camY, -1280);
    ASSERT_EQ(g_players[0].camera.camPitch, 0x4000);
    ModelPreview_SetObjectEulerDegrees(90, 30, 0);
    ModelPreview_SetObjectWorldPosition(0, 2000, 0);
    enum { W = 320, H = 240, X = 40, Y = 30, RW = 200, RH = 150 };
    std::vector<uint16_t> buffer(W * H);
    ASSERT_EQ(ModelPreview_RenderViewport(X, Y, RW, RH, (uint8_t *)buffer.data(), W * 2, H), 1);
    int inside = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!buffer[(size_t)y * W + x]) continue;
            const int in = x >= X && x < X + RW && y >= Y && y < Y + RH;
            inside += in, outside += !in;
        }
    EXPECT_GT(inside, 500) << "the card covers the middle of the viewport";
    EXPECT_EQ(outside, 0);
    EXPECT_NE(buffer[(size_t)(Y + RH / 2) * W + X + RW / 2], 0) << "the middle of the viewport";

    ASSERT_EQ(ModelPreview_RenderWireframeViewport(X, Y, RW, RH, 0x7BEF, (uint8_t *)buffer.data(), W * 2, H), 1);
    ASSERT_EQ(g_projectedFaceTraceCount, 10) << "two faces of four corners and their end marks";
    for (int32_t i = 0; i < g_projectedFaceTraceCount; ++i) {
        if (!g_projectedFaceTraceX[i] && !g_projectedFaceTraceY[i]) continue;
        EXPECT_TRUE(g_projectedFaceTraceX[i] > 0 && g_projectedFaceTraceX[i] < RW) << g_projectedFaceTraceX[i];
        EXPECT_TRUE(g_projectedFaceTraceY[i] > 0 && g_projectedFaceTraceY[i] < RH) << g_projectedFaceTraceY[i];
    }
}

// The rooms' switch index reaches both walks and the snapshot: of a switch over a triangle on
// the left and a quad on the right only the quad is drawn and traced.
TEST_F(ModelPreview, TheRoomsSwitchIndexChoosesTheChildInBothViews)
{
    formats::OptWriter w;
    const int sw = formats::OptAddGroup(w, OPT_NODE_SWITCH, "");
    AddCard(w, sw, -1.0f, -0.2f, 0);
    AddCard(w, sw, 0.2f, 1.0f, 1);
    w.roots.push_back(sw);
    Write("switch.opt", w);
    ASSERT_EQ(ModelPreview_LoadModel("switch", 0), 1);
    ModelPreview_SetObjectEulerDegrees(90, 0, 0);
    ModelPreview_SetObjectWorldPosition(0, 2000, 0);
    enum { W = 320, H = 240, RW = 320, RH = 240 };
    std::vector<uint16_t> buffer(W * H);
    for (int32_t index : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "switch index " << index);
        ModelPreview_SetNodeSwitchIndex(index);
        std::fill(buffer.begin(), buffer.end(), 0);
        ASSERT_EQ(ModelPreview_RenderViewport(0, 0, RW, RH, (uint8_t *)buffer.data(), W * 2, H), 1);
        EXPECT_EQ(g_modelPreviewMobileObject.nodeSwitchIndex, index);
        int left = 0, right = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (buffer[(size_t)y * W + x]) (x < W / 2 ? left : right)++;
        EXPECT_EQ(left > 0, index == 0);
        EXPECT_EQ(right > 0, index == 1);
        ASSERT_EQ(ModelPreview_RenderWireframeViewport(0, 0, RW, RH, 0xFFFF, (uint8_t *)buffer.data(), W * 2, H), 1);
        EXPECT_EQ(g_projectedFaceTraceCount, index ? 10 : 8) << "two quads or two triangles";
        for (int32_t i = 0; i < g_projectedFaceTraceCount; ++i)
            if (g_projectedFaceTraceX[i] || g_projectedFaceTraceY[i]) {
                EXPECT_EQ(g_projectedFaceTraceX[i] >= RW / 2, index == 1) << g_projectedFaceTraceX[i];
            }
        const std::vector<QorSnapshotModelPreview> recs = Records();
        ASSERT_EQ(recs.size(), 2u);
        for (const auto &r : recs) EXPECT_EQ(r.mesh_switch_index, index);
    }
}

}  // namespace
