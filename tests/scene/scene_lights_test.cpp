// Clustered point lights under a turned camera: when clustering runs, which lights reach every
// pixel, the configuration's checks, the tile size, the far distance and its hysteresis, and on
// lavapipe that shading through the clusters matches shading every light at every pixel.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "scene/scene_clustered_lights.h"
#include "scene/scene_mesh.h"
#include "scene_fixture.h"
#include "scene_mesh_fixture.h"
#include "support/test_support.h"

namespace {

using namespace scene_mesh_test;
using scene_test::FakeMesh;

// Each test builds a scene, queues lights at view-space positions, renders through the base
// fixture and then reads the scene's internal cluster state or its pixels. SetUp derives the
// camera and its three axes once, and ViewPoint uses those axes to turn view coordinates into
// scene coordinates. Create has to come before the frame helpers, since they use the scene it
// makes. Within a frame, KelvoScene_Begin precedes the lights and instances, and the results are
// read after RenderFrame.
const float kEye[3] = {5.0f, -1.0f, 2.0f};
// Both points have the same y because LookAt only turns about the vertical axis. The offset is 4
// in x and 12 in z, a yaw of atan2(-4, 12), about -0.32 radians, so scene axes and view axes
// differ and a mix-up of the two shows.
const float kTarget[3] = {9.0f, -1.0f, 14.0f};

class SceneLights : public scene_test::SceneRender {
   protected:
    void SetUp() override
    {
        scene_test::SceneRender::SetUp();
        camera = LookAt(kEye, kTarget);
        // Replaces the 0.1 that LookAt sets. The far distances expected below are powers of two
        // times this near plane.
        camera.near_plane = 1.0f;
        float r[9];
        KelvoSceneInternal_QuatToMat3(camera.orientation, r);
        // The rows of the matrix are the camera's right, down and forward axes in scene space, so
        // positive view y points down.
        for (int i = 0; i < 3; ++i) {
            right[i] = r[i];
            down[i] = r[3 + i];
            forward[i] = r[6 + i];
        }
    }
    // A scene-space point at view-space (x, y, z) of the camera.
    void ViewPoint(float x, float y, float z, float out[3]) const
    {
        for (int i = 0; i < 3; ++i) out[i] = kEye[i] + x * right[i] + y * down[i] + z * forward[i];
    }
    // The ASSERT returns from this helper alone; the calling test carries on after a failure.
    void AddLight(float x, float y, float z, float radius)
    {
        KelvoScenePointLight light = {};
        ViewPoint(x, y, z, light.position);
        light.radius = radius;
        light.color[0] = light.color[1] = light.color[2] = 1.0f;
        ASSERT_EQ(KelvoScene_AddLight(scene, &light), 1);
    }
    // One frame with `small` lights spread in front of the camera; instances make the build run.
    void Frame(int small, float radius = 0.5f)
    {
        // Begin starts a new frame's list, so light indices count from 0 again in each call.
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        KelvoSceneMeshInstance instance = {};
        instance.mesh = FakeMesh();
        KelvoScene_AddMeshInstance(scene, &instance);
        // Five columns, three rows and one unit deeper per light: light 7 lands at (0, 0, 15). The
        // nearest is at depth 8, so with the default radius none contains the camera.
        for (int i = 0; i < small; ++i)
            AddLight((float)(i % 5) - 2.0f, (float)(i / 5 % 3) - 1.0f, 8.0f + (float)i, radius);
    }
    KelvoSceneCamera camera = {};
    // Filled from the camera's orientation in SetUp and not updated later; a test that turns the
    // camera must refresh them too.
    float right[3], down[3], forward[3];
};

TEST_F(SceneLights, ClusteringRunsAboveSixteenLightsOrWithItsDebugView)
{
    Create(64, 48);
    struct Case {
        int lights;
        // Columns are light count, enabled, debug and expected active. 16 and 17 sit on either
        // side of the threshold, 3 lights run only through the debug view, and 40 stay off when
        // disabled.
        int32_t enabled, debug;
        int active;
    } cases[] = {{16, 1, 0, 0}, {17, 1, 0, 1}, {3, 1, 1, 1}, {40, 0, 0, 0}, {0, 1, 0, 0}};
    for (const Case &c : cases) {
        KelvoSceneClusteredLightConfig config = KelvoSceneClusteredLights_Defaults();
        config.enabled = c.enabled;
        config.debug = c.debug;
        ASSERT_EQ(KelvoScene_SetClusteredLights(scene, &config), 1);
        // The counter keeps running across frames, so the check compares the difference.
        uint32_t before = scene->clusters.dispatches;
        Frame(c.lights);
        std::string failure;
        ASSERT_EQ(RenderFrame(&failure), 1) << failure;
        EXPECT_EQ(scene->clusters.active, c.active) << c.lights;
        // Bit 0 of the flags is the active state, bits 8 to 15 hold the screen-wide count and the
        // bits from 16 up the number of lights.
        EXPECT_EQ(scene->clusters.uniform.flags & 1u, (uint32_t)c.active) << c.lights;
        EXPECT_EQ(scene->clusters.uniform.flags >> 16, (uint32_t)c.lights);
        EXPECT_EQ(scene->clusters.dispatches - before, (uint32_t)c.active) << "a dispatch only when active";
        EXPECT_EQ(scene->cluster_light_count, (uint32_t)c.lights) << "none of them is screen-wide";
        KelvoSceneClusteredLightStats stats;
        KelvoScene_GetClusteredLightStats(scene, &stats);
        EXPECT_EQ(stats.lights_added, c.lights);
        EXPECT_EQ(stats.active, (uint32_t)c.active);
        EXPECT_EQ(stats.tile_size, 32u);
        EXPECT_EQ(stats.tiles_x, 2u);
        // 48 rows do not divide evenly into 32-pixel tiles, so the partial second row counts: 2 by
        // 2 tiles.
        EXPECT_EQ(stats.tiles_y, 2u);
        EXPECT_EQ(stats.cluster_count, 2u * 2u * 24u);
    }
}

TEST_F(SceneLights, AtMostFourLightsReachEveryPixel)
{
    Create(64, 48);
    // Lights 0 to 11 are the small ones, which makes the five around the camera 12 to 16, the one
    // ahead 17 and the one behind 18.
    Frame(12);
    // Five lights around the camera, one filling the view from ahead, one behind the camera.
    for (int i = 0; i < 5; ++i) AddLight(0.1f * (float)i, 0.0f, 0.0f, 3.0f);
    AddLight(0.0f, 0.0f, 10.0f, 7.0f);
    AddLight(0.0f, 0.0f, -6.0f, 2.0f);
    ASSERT_EQ(RenderFrame(), 1);
    const KelvoSceneClusterState *c = &scene->clusters;
    ASSERT_EQ(c->active, 1);
    ASSERT_EQ(c->screen_wide_count, 4u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(c->uniform.screen_wide[i], (int32_t)(12 + i));
    EXPECT_EQ((c->uniform.flags >> 8) & 0xFF, 4u);
    EXPECT_EQ(scene->cluster_light_count, 19u - 4u);
    const KelvoSceneClusterLight *list = (const KelvoSceneClusterLight *)scene->cluster_lights.data;
    // With 12 to 15 taken out as screen-wide, the list keeps the order of adding: entries 0 to 11
    // are the small lights, then 16, 17 and 18.
    EXPECT_EQ(list[12].light_index, 16) << "the fifth goes to the clusters";
    EXPECT_EQ(list[14].light_index, 18);

    // Without the four around the camera, the light that fills the view from ahead is screen-wide,
    // the one behind the camera is not.
    Frame(16);
    AddLight(0.0f, 0.0f, 10.0f, 7.0f);
    AddLight(0.0f, 0.0f, -6.0f, 2.0f);
    AddLight(40.0f, 0.0f, 10.0f, 2.0f);  // far to the side
    ASSERT_EQ(RenderFrame(), 1);
    ASSERT_EQ(c->screen_wide_count, 1u);
    EXPECT_EQ(c->uniform.screen_wide[0], 16);
    // Unused screen-wide slots hold -1.
    EXPECT_EQ(c->uniform.screen_wide[1], -1);
}

TEST_F(SceneLights, TheConfigurationIsChecked)
{
    Create(32, 32);
    struct Case {
        int32_t slices;
        float a, b;
        int accepted;
    } cases[] = {{3, 1, 0, 0},   {65, 1, 0, 0},   {4, 1, 0, 1},        {64, 0, 2, 1},
                 {24, -1, 0, 0}, {24, NAN, 0, 0}, {24, 0, INFINITY, 0}};
    for (const Case &c : cases) {
        KelvoSceneClusteredLightConfig before = scene->clusters.config;
        // 5 and 7 are deliberately neither 0 nor 1: an accepted configuration stores any such
        // switch as 1.
        KelvoSceneClusteredLightConfig config = {5, c.slices, {c.a, c.b}, 7};
        EXPECT_EQ(KelvoScene_SetClusteredLights(scene, &config), c.accepted) << c.slices;
        const KelvoSceneClusteredLightConfig &now = scene->clusters.config;
        if (c.accepted) {
            EXPECT_EQ(now.enabled, 1);
            EXPECT_EQ(now.debug, 1);
            EXPECT_EQ(now.depth_slices, c.slices);
        } else {
            EXPECT_EQ(memcmp(&now, &before, sizeof now), 0) << "nothing changes";
        }
    }
    EXPECT_EQ(KelvoScene_SetClusteredLights(scene, nullptr), 0);
    // Pairs of target height and tile size. The size stays at 32 for small or zero heights and at
    // 64 for very tall ones.
    const int32_t heights[][2] = {{1080, 32}, {1440, 40}, {2160, 64}, {100, 32}, {4000, 64}, {0, 32}};
    for (const auto &h : heights) EXPECT_EQ(KelvoSceneClusteredLights_TileSize(h[0]), (uint32_t)h[1]) << h[0];
    // A new scene starts from the defaults.
    KelvoScene_Destroy(scene);
    Create(32, 32);
    KelvoSceneClusteredLightConfig defaults = {1, 24, {1.0f, 0.0f}, 0};
    EXPECT_EQ(memcmp(&scene->clusters.config, &defaults, sizeof defaults), 0);
}

TEST_F(SceneLights, TheFarDistanceGrowsAtOnceAndShrinksAfter120Frames)
{
    Create(32, 32);
    auto frame_at = [&](float depth) {
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        KelvoSceneMeshInstance instance = {};
        instance.mesh = FakeMesh();
        KelvoScene_AddMeshInstance(scene, &instance);
        // Radius 0 leaves depth alone to set the far distance. Three lights are too few for
        // clustering to run, yet the far distance is still tracked.
        for (int i = 0; i < 3; ++i) AddLight((float)i - 1.0f, 0.0f, depth, 0.0f);
        ASSERT_EQ(RenderFrame(), 1);
    };
    frame_at(10.0f);
    EXPECT_FLOAT_EQ(scene->clusters.far_in_use, 16.0f) << "near 1, depth 10: power 4";
    // The 24 default slices give 23 steps over log2(16 / 1) = 4, so 5.75 slices per doubling of
    // depth.
    EXPECT_NEAR(scene->clusters.uniform.slice_scale, 23.0f / 4.0f, 1e-5f);
    // Depth 3 needs only a far distance of 4, but these 119 frames must keep 16.
    for (int f = 1; f < 120; ++f) {
        frame_at(3.0f);
        ASSERT_FLOAT_EQ(scene->clusters.far_in_use, 16.0f) << "frame " << f;
    }
    frame_at(3.0f);
    EXPECT_FLOAT_EQ(scene->clusters.far_in_use, 4.0f) << "the 120th frame in a row shrinks it";
    frame_at(30.0f);
    EXPECT_FLOAT_EQ(scene->clusters.far_in_use, 32.0f) << "growth is immediate";
    // Depth 20 still needs 32, as it lies beyond half of it, 16.
    frame_at(20.0f);
    EXPECT_FLOAT_EQ(scene->clusters.far_in_use, 32.0f);
    EXPECT_EQ(scene->clusters.shrink_count, 0u) << "more than half: the count restarts";
}

TEST_F(SceneLights, ShadingThroughTheClustersMatchesShadingEveryLight)
{
    Create(128, 96);
    // A white wall across the view, 12 units ahead, and 24 small lights just in front of it.
    const float centre[2] = {0, 0};
    formats::GlbDocument doc = Document({scene_mesh_test::Quad(12.0f, 0.0f, centre)}, 1);
    KelvoFlightModel model;
    ASSERT_TRUE(Build(doc, &model));
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    KelvoSceneMesh *wall = KelvoScene_MeshCreate(cb, &model, "wall", nullptr);
    ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    Kelvo_FlightModelFree(&model);
    ASSERT_NE(wall, nullptr);
    // The wall faces the camera: turned with it.
    float wall_at[3];
    ViewPoint(0.0f, 0.0f, 12.0f, wall_at);
    KelvoSceneMeshInstance instance = {};
    instance.mesh = wall;
    Translation(instance.model, wall_at[0], wall_at[1], wall_at[2]);
    // The matrix is row-major with the translation in elements 3, 7 and 11, so the camera axes go
    // in as columns: the quad's local x, y and z map to right, down and forward.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            instance.model[row * 4 + col] = col == 0 ? right[row] : col == 1 ? down[row] : forward[row];
    KelvoScene_SetClearColor(scene, 0, 0, 0, 1);
    std::vector<uint8_t> images[2];
    // The value doubles as the image index: images[1] is clustered, and images[0] is the reference
    // that shades without clusters.
    for (int clustered = 1; clustered >= 0; --clustered) {
        KelvoSceneClusteredLightConfig config = KelvoSceneClusteredLights_Defaults();
        config.enabled = clustered;
        ASSERT_EQ(KelvoScene_SetClusteredLights(scene, &config), 1);
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        KelvoScene_AddMeshInstance(scene, &instance);
        for (int i = 0; i < 24; ++i) {
            KelvoScenePointLight light = {};
            // A grid of six by four, half a unit in front of the wall. Light 8 is at (-1.1, -1,
            // 11.5) and shines blue, since 8 % 3 is 2. A radius of 1.2 reaches about 1.09 along
            // the wall, so each light covers only a small patch.
            ViewPoint((float)(i % 6) * 2.2f - 5.5f, (float)(i / 6) * 2.0f - 3.0f, 11.5f, light.position);
            light.radius = 1.2f;
            light.color[i % 3] = 3.0f;
            KelvoScene_AddLight(scene, &light);
        }
        std::string failure;
        ASSERT_EQ(RenderFrame(&failure), 1) << failure;
        EXPECT_EQ(scene->clusters.active, clustered);
        // Read back before the next pass renders into the same scene.
        images[clustered] = render_test::ReadBytes(KelvoScene_ColorRt(scene));
    }
    int lit = 0, differ = 0;
    for (size_t i = 0; i < images[0].size(); i += 4) {
        // Counts pixels that are clearly not black, because two black images would also match.
        if (images[0][i] + images[0][i + 1] + images[0][i + 2] > 60) lit++;
        // Counts colour channels, not pixels, that are more than 2 of 255 apart; alpha is left
        // out.
        for (int c = 0; c < 3; ++c) differ += abs((int)images[0][i + c] - (int)images[1][i + c]) > 2;
    }
    EXPECT_GT(lit, 200) << "the lights reach the wall";
    EXPECT_EQ(differ, 0) << "every light reaches its pixels through its clusters";
    KelvoScene_MeshDestroy(wall);
}

}  // namespace
