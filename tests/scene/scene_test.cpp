// The scene on lavapipe: the empty frame's single pass and its clear colour, the sky, the
// viewport in render pixels, per-frame caps, the dynamic storage and its registry; and the world
// positions and utilities beside it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <vector>

#include "scene/scene.h"
#include "scene/scene_internal.h"
#include "scene/scene_pbr.h"
#include "scene/scene_storage.h"
#include "scene/world.h"
#include "scene_fixture.h"
#include "support/test_support.h"

namespace {

using scene_test::FakeMesh;
using scene_test::SceneRender;
using velmora_test::LogCapture;

// Checks the world and quaternion maths with plain calls, then drives whole frames through the
// SceneRender fixture. A frame test creates the scene, begins a frame with a camera, queues
// instances, lights or a sky, and renders. It then reads pixels or the scene's own counters,
// tables and pass labels. Begin drops what the previous frame queued, so queuing has to follow it.
// A storage failure outlives its frame and clears when a later one succeeds, which is why the
// failure tests render several frames on one scene.
TEST(SceneWorld, DifferencesAreTakenIn64Bits)
{
    // The differences reach 4,000,000,000, beyond the 2,147,483,647 a signed 32-bit integer holds.
    // Wrapped to 32 bits, the x difference of -4,000,000,000 would come out as 294,967,296.
    KelvoWorldPos origin = {2000000000, 0, -2000000000}, position = {-2000000000, 7, 2000000000};
    float out[3];
    KelvoWorld_LocalI32(&origin, &position, out);
    EXPECT_FLOAT_EQ(out[0], -4.0e9f);
    EXPECT_FLOAT_EQ(out[1], 7.0f);
    EXPECT_FLOAT_EQ(out[2], 4.0e9f);
    // The arguments are in the same order but the sign is opposite: this is the first position
    // minus the second, where LocalI32 gives the second minus the first.
    KelvoWorld_DeltaI32(&origin, &position, out);
    EXPECT_FLOAT_EQ(out[0], 4.0e9f);
    const float offset[3] = {0.25f, -0.5f, 0.0f};
    KelvoWorldPos near_origin = {1000000, 0, 0}, near_position = {1000003, 0, 0};
    // The integer positions are subtracted first, giving 3, and the offset of 0.25 is added to
    // that small number.
    KelvoWorld_LocalPointI32F32(&near_origin, &near_position, offset, out);
    EXPECT_FLOAT_EQ(out[0], 3.25f);
    EXPECT_FLOAT_EQ(out[1], -0.5f);
}

TEST(SceneWorld, QuaternionToMatrix)
{
    struct Case {
        // The quaternion has its real part first, as the identity {1, 0, 0, 0} shows, and the
        // matrix is stored by rows. In the quarter turn m[3] is 2 * 0.7071 * 0.7071 = 1, which
        // sends x to y.
        float q[4];
        float m[9];
    } cases[] = {
        {{1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        // Half a turn about y.
        {{0, 0, 1, 0}, {-1, 0, 0, 0, 1, 0, 0, 0, -1}},
        // A quarter turn about z: x goes to y.
        {{0.70710678f, 0, 0, 0.70710678f}, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        float m[9];
        KelvoSceneInternal_QuatToMat3(c.q, m);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], c.m[i], 1e-6f) << i;
    }
}

TEST_F(SceneRender, AnEmptyFrameIsOneMainPassThatClearsToTheClearColour)
{
    Create(64, 32);
    KelvoScene_SetClearColor(scene, 0.25f, 0.5f, 0.75f, 1.0f);
    KelvoSceneCamera camera = Camera();
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    ASSERT_EQ(RenderFrame(), 1);
    ASSERT_EQ(scene->pass_count, 1u);
    EXPECT_STREQ(scene->pass_labels[0], "Scene main color");
    // With neither temporal upscaling nor post effects, the scene's result is the colour target
    // itself, with no copy between them.
    EXPECT_EQ(KelvoScene_SceneRt(scene), KelvoScene_ColorRt(scene));
    std::vector<uint8_t> bytes = render_test::ReadBytes(KelvoScene_ColorRt(scene));
    ASSERT_EQ(bytes.size(), 64u * 32u * 4u);
    // The clear colour times 255: 63.75, 127.5, 191.25 and 255, rounded, with one step of
    // tolerance for the conversion.
    const int expected[4] = {64, 128, 191, 255};
    // The first pixel, the start of row 16 and the last pixel. Each offset is a multiple of four,
    // so c picks the channel.
    for (size_t i : {size_t(0), bytes.size() / 2, bytes.size() - 4})
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(bytes[i + c], expected[c], 1) << i << " " << c;
}

TEST_F(SceneRender, TheSkyFillsWhatHasNoDepth)
{
    Create(32, 32);
    KelvoScene_SetClearColor(scene, 0.0f, 0.0f, 0.0f, 1.0f);
    KelvoSceneCamera camera = Camera();
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    KelvoTexture *white_cube = KelvoSceneInternal_WhiteCubeTexture();
    ASSERT_NE(white_cube, nullptr);
    EXPECT_EQ(KelvoSceneInternal_WhiteCubeTexture(), white_cube) << "made once";
    EXPECT_EQ(KelvoSceneInternal_WhiteTexture(), KelvoSceneInternal_WhiteTexture());
    // Set after begin, because begin clears the sky, as the end of this test checks.
    KelvoScene_SetSkyCube(scene, white_cube, nullptr, 0.5f);
    ASSERT_EQ(RenderFrame(), 1);
    std::vector<uint8_t> bytes = render_test::ReadBytes(KelvoScene_ColorRt(scene));
    // The red byte of the centre pixel. White at intensity 0.5 gives about 128, and over a black
    // clear colour only the sky can supply it.
    EXPECT_NEAR(bytes[(16 * 32 + 16) * 4], 128, 2);
    // The sky is for one frame only.
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    EXPECT_EQ(scene->sky_cube, nullptr);
}

TEST_F(SceneRender, TheViewportIsScaledToRenderPixels)
{
    Create(3840, 2160, 4);  // performance mode renders at half size
    int32_t rw = 0, rh = 0;
    KelvoScene_RenderDims(scene, &rw, &rh);
    ASSERT_EQ(rw, 1920);
    ASSERT_EQ(rh, 1080);
    struct Case {
        // The given rectangle is in output pixels, the used one in render pixels at half the size.
        // A zero width selects the whole render target. Origins round down (1 to 0, 3839 to 1919),
        // while a width of 3 becomes 2 and a width of 1 stays 1, so a thin viewport does not
        // vanish.
        int32_t given[4], used[4];
    } cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 960, 540}},
        {{0, 0, 0, 1080}, {0, 0, 1920, 1080}},
        {{1, 1, 3, 3}, {0, 0, 2, 2}},
        {{3839, 0, 1, 2160}, {1919, 0, 1, 1080}},
    };
    for (const Case &c : cases) {
        KelvoSceneCamera camera = Camera();
        memcpy(camera.viewport, c.given, sizeof camera.viewport);
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        EXPECT_EQ(memcmp(scene->camera_in_use.viewport, c.used, sizeof c.used), 0)
            << scene->camera_in_use.viewport[0] << "," << scene->camera_in_use.viewport[1] << ","
            << scene->camera_in_use.viewport[2] << "," << scene->camera_in_use.viewport[3];
    }
    // Reversed depth with an infinite far plane and a flipped y row.
    const float *vp = KelvoScene_ViewProj(scene);
    EXPECT_LT(vp[5], 0.0f);
    // Stored by rows, this makes clip z 0.001 and the next check makes clip w the view depth.
    // Depth is then 0.001 / z: 1 at the near plane, 0.001 at z = 1, and towards 0 with distance.
    EXPECT_FLOAT_EQ(vp[11], 0.001f);
    EXPECT_FLOAT_EQ(vp[14], 1.0f);
}

TEST_F(SceneRender, TheInstanceAfterTheCapWarnsOncePerFrame)
{
    Create(16, 16);
    KelvoSceneCamera camera = Camera();
    KelvoSceneMeshInstance instance = {};
    instance.mesh = FakeMesh();
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        // Two more than the cap, so a warning for each dropped instance would count 2 per frame
        // rather than 1.
        for (int i = 0; i < 2050; ++i) KelvoScene_AddMeshInstance(scene, &instance);
        EXPECT_EQ(scene->instance_count, 2048u);
        EXPECT_EQ(log.Count("instance cap (2048) hit; dropping"), frame + 1);
    }
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    KelvoScene_AddMeshInstance(scene, &instance);
    EXPECT_EQ(log.Count("instance cap (2048) hit; dropping"), 2) << "a frame within the cap is quiet";
    // An instance without a mesh is dropped, so the count below stays at the one added before it.
    KelvoSceneMeshInstance no_mesh = {};
    KelvoScene_AddMeshInstance(scene, &no_mesh);
    KelvoSceneMeshInstance no_shadow = instance;
    // This flag keeps an instance out of the shadow casters, even when it is added as one
    // directly.
    no_shadow.flags = 1;
    KelvoScene_AddShadowCaster(scene, &no_shadow);
    EXPECT_EQ(scene->instance_count, 1u);
    EXPECT_EQ(scene->caster_count, 0u);
}

TEST_F(SceneRender, TheStorageSharesTablesByPointerAndTakesLocalLights)
{
    Create(16, 16);
    KelvoSceneCamera camera = Camera();
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    // Both tables are zeroed and so equal in content, yet the cases expect indices 1 and 2: tables
    // are told apart by address, not by value.
    std::unique_ptr<QorRemasterMeshTable[]> tables(new QorRemasterMeshTable[2]());
    std::unique_ptr<KelvoSceneLocalLights> lights(new KelvoSceneLocalLights());
    // Above the limit of 16 lights an instance can take, so the cases expect 16.
    lights->count = 20;
    struct Case {
        const QorRemasterMeshTable *table, *prev;
        int no_local_lights;
        const KelvoSceneLocalLights *lights;
        // Indices follow first use, after the identity at 0. A missing previous table falls back
        // to the current one, so the first case gives 1 and 1. A missing current table gives 0
        // even when there is a previous one. no_local_lights brings the count to 0 although lights
        // are supplied.
        uint32_t index, prev_index, light_count;
    } cases[] = {
        {&tables[0], nullptr, 0, nullptr, 1, 1, 0},       {&tables[0], &tables[1], 0, lights.get(), 1, 2, 16},
        {nullptr, nullptr, 0, nullptr, 0, 0, 0},          {&tables[1], nullptr, 1, lights.get(), 2, 2, 0},
        {nullptr, &tables[1], 0, lights.get(), 0, 2, 16},
    };
    for (const Case &c : cases) {
        KelvoSceneMeshInstance instance = {};
        instance.mesh = FakeMesh();
        instance.mesh_table = c.table;
        instance.prev_mesh_table = c.prev;
        instance.no_local_lights = c.no_local_lights;
        instance.local_lights = c.lights;
        KelvoScene_AddMeshInstance(scene, &instance);
    }
    ASSERT_EQ(RenderFrame(), 1);
    EXPECT_EQ(scene->table_count, 3u);
    // The instances' lights are packed one after another, so each starts where the counts before
    // it end: 0, 0, 16, 16, 16.
    uint32_t first = 0;
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene->instance_tables[i].table, cases[i].index);
        EXPECT_EQ(scene->instance_tables[i].prev_table, cases[i].prev_index);
        EXPECT_EQ(scene->instance_tables[i].light_count, cases[i].light_count);
        EXPECT_EQ(scene->instance_tables[i].first_light, first);
        first += cases[i].light_count;
    }
    // The identity table is index 0, and a frame without point lights uploads one zeroed light
    // and no cluster list.
    EXPECT_EQ(memcmp(&scene->tables[0], KelvoScenePbr_IdentityTable(), sizeof(QorRemasterMeshTable)), 0);
    EXPECT_GE(scene->point_light_buffer.size, 32u);
    EXPECT_EQ(scene->cluster_light_buffer.buffer, nullptr);
}

TEST_F(SceneRender, MoreThan4096DistinctTablesFailTheStorage)
{
    Create(16, 16);
    KelvoSceneCamera camera = Camera();
    std::unique_ptr<QorRemasterMeshTable[]> tables(new QorRemasterMeshTable[4096]());
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        // 2,048 instances, the most a frame keeps, with two distinct tables each make 4,096. The
        // identity table brings that to 4,097, one more than fits.
        for (int i = 0; i < 2048; ++i) {
            KelvoSceneMeshInstance instance = {};
            instance.mesh = FakeMesh();
            instance.mesh_table = &tables[i];
            instance.prev_mesh_table = &tables[2048 + i];
            KelvoScene_AddMeshInstance(scene, &instance);
        }
        std::string failure;
        EXPECT_EQ(RenderFrame(&failure), 0);
        EXPECT_EQ(failure, "Scene storage preparation failed");
        // After a failed frame the scene still hands out its colour target as the result.
        EXPECT_EQ(KelvoScene_SceneRt(scene), KelvoScene_ColorRt(scene));
    }
    EXPECT_EQ(log.Count("scene.mesh_tables.cpu preparation failed"), 1) << "the failure is latched";
    // 4,095 distinct tables and the identity fit, and the latch clears.
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    for (int i = 0; i < 2048; ++i) {
        KelvoSceneMeshInstance instance = {};
        instance.mesh = FakeMesh();
        instance.mesh_table = &tables[i];
        // The last instance has no previous table and reuses its own index: 2,048 + 2,047 + 1 for
        // the identity is exactly 4,096.
        instance.prev_mesh_table = i < 2047 ? &tables[2048 + i] : nullptr;
        KelvoScene_AddMeshInstance(scene, &instance);
    }
    EXPECT_EQ(RenderFrame(), 1);
    EXPECT_EQ(scene->table_count, 4096u);
    EXPECT_EQ(scene->storage_failed, 0);
}

// A refused staging reservation names its own array and byte count, latches, and the next
// frame with room succeeds silently.
TEST_F(SceneRender, ARefusedLightStagingNamesItsArray)
{
    Create(16, 16);
    KelvoSceneCamera camera = Camera();
    struct Case {
        uint32_t refused;  // without local lights: 1 the point lights, 2 the cluster lights
        const char *name, *other;
    } cases[] = {
        {2, "scene.cluster_lights.cpu", "scene.point_lights.cpu"},
        {1, "scene.point_lights.cpu", "scene.cluster_lights.cpu"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The refused frame comes first and the allowed one second on the same scene, so the
        // second shows recovery and also clears the latch before the next case.
        for (int allowed = 0; allowed < 2; ++allowed) {
            ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
            // A frame without point lights uploads no cluster list, so lights are needed to reach
            // both reservations. Three lights of 32 bytes make the 96 bytes in the point lights'
            // message.
            for (int i = 0; i < 3; ++i) {
                KelvoScenePointLight light = {{(float)i, 1.0f, 5.0f}, 2.0f, {1.0f, 0.5f, 0.25f}};
                ASSERT_EQ(KelvoScene_AddLight(scene, &light), 1);
            }
            KelvoSceneStorage_RefuseStagingReservation(allowed ? 0 : c.refused);
            LogCapture log;
            std::string failure;
            int rendered = RenderFrame(&failure);
            // Lifted before the checks, because the refusal is not tied to a scene and a failed
            // assertion would otherwise carry it into later tests.
            KelvoSceneStorage_RefuseStagingReservation(0);
            if (allowed) {
                EXPECT_EQ(rendered, 1) << failure;
                EXPECT_EQ(log.Count("preparation failed"), 0);
                EXPECT_EQ(scene->storage_failed, 0);
                EXPECT_EQ(scene->point_lights.count, 3u);
                continue;
            }
            EXPECT_EQ(rendered, 0);
            EXPECT_EQ(failure, "Scene storage preparation failed");
            EXPECT_EQ(log.Count(std::string(c.name) + " preparation failed (96 bytes)"), 1);
            EXPECT_EQ(log.Count(c.other), 0);
            EXPECT_EQ(scene->storage_failed, 1);
        }
    }
}

TEST_F(SceneRender, CreationDefaultsAndTemporalUnderMsaa)
{
    LogCapture log;
    // Asks for 4 samples together with temporal mode 2, and for a sharpness of 3 and a world scale
    // of 0, both out of range. The checks at the end expect the sharpness limited to 1 and the
    // scale replaced by 1.
    KelvoSceneDesc desc = {64, 64, KELVO_TEXTURE_FORMAT_RGBA8, 0, 4, 2, 3.0f, 0.0f};
    scene = KelvoScene_Create(&desc);
    ASSERT_NE(scene, nullptr);
    // The device may grant fewer samples than asked, so the multisampling checks run only when
    // more than one was given.
    if (KelvoScene_SampleCount(scene) > 1) {
        EXPECT_EQ(scene->active_temporal_mode, 0);
        EXPECT_EQ(log.Count("temporal upscaling disabled while MSAA is active"), 1);
        EXPECT_NE(KelvoScene_NormalRt(scene), nullptr) << "MSAA always makes the normal target";
        KelvoSceneCamera camera = Camera();
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        ASSERT_EQ(RenderFrame(), 1);
        EXPECT_STREQ(scene->pass_labels[1], "Scene forward color");
    }
    EXPECT_FLOAT_EQ(scene->temporal.sharpness, 1.0f);
    EXPECT_FLOAT_EQ(scene->world_to_meters, 1.0f);
    for (KelvoSampler *sampler : scene->mesh_samplers) EXPECT_NE(sampler, nullptr);
}

}  // namespace
