// Ambient occlusion under a turned, pitched camera: the visibility targets' size, the
// evaluation's uniform, a crease between a floor and a wall darker with occlusion than without
// in both blur modes while open floor keeps its light, and the two debug views.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "scene/directional_shadow.h"
#include "scene/scene_mesh.h"
#include "scene/scene_post.h"
#include "scene_fixture.h"
#include "scene_mesh_fixture.h"

namespace {

using namespace scene_mesh_test;
using scene_test::FakeMesh;
using scene_test::Pixel;

// Pins down ambient occlusion from the settings through to the pixels. Occlusion builds one base
// set of settings, and the SceneSsao fixture holds the cube that AddBox stretches into floors,
// walls and blockers. A rendered test creates the scene, sets the post settings, begins the frame,
// queues instances and then renders. Only after that do pixels, target sizes and pass labels mean
// anything. The uniform test stops after begin, because the values it reads need no drawing.
TEST(SceneSsaoTargets, TheVisibilityIsHalfTheRenderSizeRoundedUp)
{
    // Each row is render width and height, then the expected width and height. Truncating would
    // turn 1919 into 959 and a one-pixel render into an empty target; rounding up gives 960 and 1.
    const int32_t cases[][4] = {{1919, 1079, 960, 540}, {1920, 1080, 960, 540}, {1, 1, 1, 1}, {3, 6, 2, 3}};
    for (const auto &c : cases) {
        int32_t w = 0, h = 0;
        KelvoScenePost_VisibilitySize(c[0], c[1], &w, &h);
        EXPECT_EQ(w, c[2]) << c[0];
        EXPECT_EQ(h, c[3]) << c[1];
    }
}

KelvoScenePostSettings Occlusion(int32_t quality)
{
    // Starting from zero leaves the debug view and motion blur off unless a test sets them.
    // Quality 0 runs no occlusion, 1 uses the low blur pair and 2 the other pair.
    KelvoScenePostSettings post = {};
    post.ssao.quality = quality;
    post.ssao.intensity = 1.0f;
    post.ssao.power = 1.0f;
    post.ssao.radius_view = 0.6f;
    post.ssao.bias_view = 0.02f;
    post.ssao.min_screen_frac = 0.005f;
    post.ssao.max_screen_frac = 0.3f;
    post.ssao.sample_jitter = 1.0f;
    return post;
}

class SceneSsao : public scene_test::SceneRender {
   protected:
    void TearDown() override
    {
        // The cube goes before the base class tears down the scene. This also runs after tests
        // that called no MakeCube, with the pointer still null.
        KelvoScene_MeshDestroy(cube);
        scene_test::SceneRender::TearDown();
    }
    void MakeCube()
    {
        const float origin[3] = {0, 0, 0};
        cube = MakeMesh(Document({Cube(1.0f, origin)}, 1), "box");
        ASSERT_NE(cube, nullptr);
    }
    // The fixture's faces wind clockwise seen from outside.
    void AddBox(float sx, float sy, float sz, float x, float y, float z)
    {
        // The cube reaches one unit from its centre, so the scale is a half size. A floor with sy
        // = 0.1 centred at y = 0 has its top at y = -0.1, since up is -y here.
        const float scale[3] = {sx, sy, sz}, at[3] = {x, y, z};
        KelvoSceneMeshInstance instance = PlacedInstance(cube, scale, at, 1);
        KelvoScene_AddMeshInstance(scene, &instance);
    }
    int Red(const float p[3])
    {
        // The point is projected at the render size because the pixel is read from the render
        // target. The view projection is the current frame's, so call this after that frame has
        // rendered.
        int x = 0, y = 0;
        Project(KelvoScene_ViewProj(scene), p, scene->render_width, scene->render_height, &x, &y);
        return Pixel(KelvoScene_ColorRt(scene), x, y)[0];
    }
    bool HasPass(const char *label) const
    {
        // The labels have to belong to the latest frame alone: the crease test renders quality 2
        // after quality 1 on one scene and expects the low blur's labels to be gone.
        for (uint32_t i = 0; i < scene->pass_count; ++i)
            if (strcmp(scene->pass_labels[i], label) == 0) return true;
        return false;
    }
    KelvoSceneMesh *cube = nullptr;
};

TEST_F(SceneSsao, A1919By1079RenderHas960By540VisibilityTargets)
{
    // Mode 0 renders at the output size, so the odd dimensions reach the targets and their
    // rounding shows.
    Create(1919, 1079, 0, 1);
    KelvoScenePostSettings post = Occlusion(1);
    KelvoScene_SetPost(scene, &post);
    KelvoSceneCamera camera = Camera();
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    KelvoSceneMeshInstance instance = {};
    instance.mesh = FakeMesh();
    KelvoScene_AddMeshInstance(scene, &instance);
    std::string failure;
    ASSERT_EQ(RenderFrame(&failure), 1) << failure;
    for (KelvoTexture *target : {scene->post_state.visibility, scene->post_state.visibility_blur}) {
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width, 960);
        EXPECT_EQ(target->height, 540);
        EXPECT_EQ(target->format, KELVO_TEXTURE_FORMAT_RG8);
    }
}

TEST_F(SceneSsao, TheUniformCarriesTheNearPlaneAndTheQualityFlag)
{
    Create(64, 48);
    struct Case {
        float near_plane;
        int32_t quality;
        // A near plane of zero or below is sent as 0.001, while 0.25 passes unchanged. The low
        // flag is 1 for quality 1 only; quality 0 still fills the uniform, with the flag at 0.
        float sent_near, low;
    } cases[] = {{0.0f, 1, 0.001f, 1.0f}, {-2.0f, 2, 0.001f, 0.0f}, {0.25f, 0, 0.25f, 0.0f}};
    // The view direction is (2, 2, 6), both turned and pitched, so a transposed rotation would not
    // match the rows checked below.
    const float eye[3] = {1, -2, 0}, target[3] = {3, 0, 6};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.near_plane);
        KelvoScenePostSettings post = Occlusion(c.quality);
        KelvoScene_SetPost(scene, &post);
        KelvoSceneCamera camera = LookAt(eye, target);
        camera.near_plane = c.near_plane;
        camera.offset_x = 0.125f;
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        // Six groups of four floats; the last three hold the camera's rotation, ending at index
        // 23.
        float u[24];
        KelvoScenePost_SsaoUniformOf(scene, u);
        EXPECT_FLOAT_EQ(u[0], tanf(camera.half_angle_x));
        EXPECT_FLOAT_EQ(u[2], c.sent_near);
        EXPECT_FLOAT_EQ(u[4], 0.6f);
        EXPECT_FLOAT_EQ(u[6], 1.0f);
        EXPECT_FLOAT_EQ(u[7], c.low);
        EXPECT_FLOAT_EQ(u[8], 0.125f) << "no jitter without temporal upscaling";
        float r[9];
        KelvoSceneInternal_QuatToMat3(camera.orientation, r);
        // Each matrix row takes four slots, with a zero in the fourth. Row 1, column 2 is r[5] and
        // lands in u[18].
        for (int row = 0; row < 3; ++row) {
            for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(u[12 + row * 4 + i], r[row * 3 + i]);
            EXPECT_EQ(u[12 + row * 4 + 3], 0.0f);
        }
    }
}

// A floor meets a wall along z = 5.4; seen from above and to the left.
TEST_F(SceneSsao, ACreaseReadsDarkerWithOcclusionInEachBlurMode)
{
    Create(128, 128, 0, 1);
    MakeCube();
    const float eye[3] = {-1.0f, -2.5f, 1.5f}, target[3] = {0.0f, -0.5f, 5.4f};
    // Both crease points lie 0.15 from the other surface: the floor point in front of the wall's
    // face at z = 5.4, the wall point above the floor's top at y = -0.1. That is well inside the
    // 0.6 radius, while the open point is 2.2 from the wall.
    const float crease_floor[3] = {0.0f, -0.1f, 5.25f}, crease_wall[3] = {0.0f, -0.25f, 5.4f};
    const float open_floor[3] = {0.3f, -0.1f, 3.2f};
    struct Case {
        int32_t quality;
        const char *horizontal, *vertical, *other;
    } cases[] = {{0, nullptr, nullptr, nullptr},
                 {1, "SSAO low blur horizontal", "SSAO low blur vertical", "SSAO blur horizontal"},
                 {2, "SSAO blur horizontal", "SSAO blur vertical", "SSAO low blur horizontal"}};
    // Filled by the quality 0 case, which must stay first because the other two compare against
    // it.
    int plain[3] = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quality);
        KelvoScenePostSettings post = Occlusion(c.quality);
        KelvoScene_SetPost(scene, &post);
        KelvoScene_SetClearColor(scene, 0, 0, 0, 1);
        KelvoSceneCamera camera = LookingAt(eye, target);
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        AddBox(3.0f, 0.1f, 3.0f, 0.0f, 0.0f, 4.0f);
        AddBox(3.0f, 1.5f, 0.1f, 0.0f, -1.5f, 5.5f);
        SetLighting(scene, nullptr, 0.8f, 1.0f);
        std::string failure;
        ASSERT_EQ(RenderFrame(&failure), 1) << failure;
        EXPECT_EQ(HasPass("AO and directional shadow evaluate"), c.quality != 0);
        if (c.horizontal) {
            EXPECT_TRUE(HasPass(c.horizontal));
            EXPECT_TRUE(HasPass(c.vertical));
            EXPECT_FALSE(HasPass(c.other)) << "one blur pair only";
        }
        const int seen[3] = {Red(crease_floor), Red(crease_wall), Red(open_floor)};
        if (c.quality == 0) {
            memcpy(plain, seen, sizeof plain);
            // A floor already near black could not show a drop of more than 20, so the baseline
            // has to be bright.
            EXPECT_GT(plain[2], 150) << "the open floor is lit by the ambient";
            continue;
        }
        EXPECT_LT(seen[0], plain[0] - 20) << "the floor by the wall";
        EXPECT_LT(seen[1], plain[1] - 20) << "the wall by the floor";
        // The open floor may move by 10 at most while the creases must lose more than 20, so
        // darkening the whole image evenly fails.
        EXPECT_NEAR(seen[2], plain[2], 10) << "open floor is not occluded";
    }
}

// Either debug view draws over the output and the frame succeeds: the occlusion as grey, the
// shadow atlas as a square at the left with the rest dark.
TEST_F(SceneSsao, TheDebugViewsDrawOverTheOutputAndTheFrameSucceeds)
{
    Create(96, 64, 0, 1);
    MakeCube();
    struct Case {
        // With both views on, the checks below follow the shadow view: it is what the output must
        // show.
        int32_t ssao_view, shadow_view;
    } cases[] = {{1, 0}, {0, 1}, {1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "ssao view " << c.ssao_view << ", shadow view " << c.shadow_view);
        KelvoScenePostSettings post = Occlusion(1);
        post.ssao.debug_viz = c.ssao_view;
        KelvoScene_SetPost(scene, &post);
        // Red without green or blue makes a leftover of the ordinary image visible, since both
        // views must give equal channels.
        KelvoScene_SetClearColor(scene, 0.3f, 0.0f, 0.0f, 1);
        const float eye[3] = {-1.0f, -2.5f, 1.5f}, target[3] = {0.0f, -0.5f, 5.4f};
        KelvoSceneCamera camera = LookingAt(eye, target);
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        AddBox(3.0f, 0.1f, 3.0f, 0.0f, 0.0f, 4.0f);
        // This box spans y = -1.3 to -0.7 and so hangs clear of the floor's top at -0.1, giving
        // the shadow atlas something besides the floor.
        AddBox(0.3f, 0.3f, 0.3f, 0.0f, -1.0f, 4.0f);
        KelvoSceneDirectionalShadow light = {};
        light.enabled = 1;
        light.direction[1] = -1.0f;
        light.atlas_size = 1024;
        light.cascade_count = 2;
        light.max_distance = 20.0f;
        light.debug_view = c.shadow_view;
        light.debug_cascade = -1;
        KelvoScene_SetDirectionalShadow(scene, &light);
        std::string failure;
        ASSERT_EQ(RenderFrame(&failure), 1) << failure;
        // The atlas square can be no wider than the output's 64 rows, so x = 90 lies to its right.
        // In the occlusion view the same pixel is sky.
        std::vector<int> right = Pixel(KelvoScene_SceneRt(scene), 90, 32);
        if (c.shadow_view) {
            EXPECT_LT(right[0], 10) << "beside the atlas square";
            EXPECT_EQ(right[0], right[2]);
        } else {
            EXPECT_EQ(right[0], right[1]) << "grey, not the red clear colour";
            EXPECT_EQ(right[1], right[2]);
            EXPECT_GT(right[0], 200) << "the sky is open";
        }
    }
}

// Hook 2 runs last, with no pass open: its marker goes on the command buffer after the debug
// view's pass and right before the hook; without the hook there is none.
struct MarkerLog {
    const KelvoScene *scene;
    std::vector<std::string> entries;  // each marker, and the hook, with the passes opened before it
};
// Other kinds of event are ignored. The pass count is read while the marker is being recorded,
// which is what places it among the passes.
void RecordMarker(int32_t kind, const char *label, void *user)
{
    MarkerLog *log = (MarkerLog *)user;
    if (kind == KELVO_GPU_DEBUG_MARKER)
        log->entries.push_back(std::string(label) + " @" + std::to_string(log->scene->pass_count));
}
void PostHook(KelvoCommandBuffer *, KelvoRenderPass *pass, int32_t w, int32_t h, void *user)
{
    MarkerLog *log = (MarkerLog *)user;
    // The text gains " in a pass" when a pass is handed over, so the exact comparison in the test
    // also proves that the hook got none.
    log->entries.push_back("hook 2 " + std::to_string(w) + "x" + std::to_string(h) + (pass ? " in a pass" : "") + " @" +
                           std::to_string(log->scene->pass_count));
}

TEST_F(SceneSsao, HookTwoIsMarkedOnTheCommandBufferAfterTheDebugViews)
{
    Create(96, 64, 0, 1);
    MakeCube();
    // The run without the hook comes second on the same scene, so it also shows that passing null
    // removes the hook set before.
    for (int with_hook : {1, 0}) {
        SCOPED_TRACE(with_hook ? "with hook 2" : "without hook 2");
        MarkerLog log = {scene, {}};
        KelvoScene_SetPassHook(scene, 2, with_hook ? PostHook : nullptr, &log);
        KelvoScenePostSettings post = Occlusion(1);
        post.ssao.debug_viz = 1;
        KelvoScene_SetPost(scene, &post);
        const float eye[3] = {-1.0f, -2.5f, 1.5f}, target[3] = {0.0f, -0.5f, 5.4f};
        KelvoSceneCamera camera = LookingAt(eye, target);
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        AddBox(3.0f, 0.1f, 3.0f, 0.0f, 0.0f, 4.0f);
        // Installed after begin, so the log holds only what RenderFrame records.
        Kelvo_SetGpuDebugRecorder(RecordMarker, &log);
        std::string failure;
        int rendered = RenderFrame(&failure);
        // Removed before the assertions, since a failed ASSERT returns at once and the recorder,
        // which is not tied to a scene, would keep the address of this local log.
        Kelvo_SetGpuDebugRecorder(nullptr, nullptr);
        ASSERT_EQ(rendered, 1) << failure;
        // Guards the index below: the count is unsigned, and zero minus one would wrap.
        ASSERT_GE(scene->pass_count, 1u);
        ASSERT_STREQ(scene->pass_labels[scene->pass_count - 1], "SSAO diagnostic visualization");
        // The count after the frame must equal the one logged at the marker and the hook. If the
        // frame opened 7 passes, both must end in "@7", so no pass opened after them.
        const std::string all = std::to_string(scene->pass_count);
        int marked = 0;
        // rfind with position 0 can match only at the start, so this counts the entries with that
        // prefix.
        for (const std::string &e : log.entries) marked += e.rfind("Game hook: before post", 0) == 0;
        if (!with_hook) {
            EXPECT_EQ(marked, 0);
            continue;
        }
        EXPECT_EQ(marked, 1);
        ASSERT_GE(log.entries.size(), 2u);
        std::vector<std::string> last(log.entries.end() - 2, log.entries.end());
        std::vector<std::string> expected = {"Game hook: before post @" + all, "hook 2 96x64 @" + all};
        EXPECT_EQ(last, expected);
    }
}

}  // namespace
