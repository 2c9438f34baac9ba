// Directional shadows under a camera turned and pitched down onto a floor: the request's
// normalisation, the atlas tiles, the splits and light axes, the frustum fit's hysteresis, the
// caster lists and the receiver-local group; and on lavapipe a box over a floor whose shadow
// lies under it and moves with the light, in each fit and with the screen-space evaluation.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "scene/directional_shadow.h"
#include "scene/scene_mesh.h"
#include "scene_fixture.h"
#include "scene_mesh_fixture.h"
#include "support/test_support.h"

namespace {

using namespace scene_mesh_test;
using scene_test::Pixel;

// Up in these scenes is -y (the view's down axis is +y at no turn).
const float kEye[3] = {-2.0f, -4.0f, -1.0f};
const float kTarget[3] = {0.0f, 0.0f, 4.0f};

// The shipped defaults' shape at a small atlas.
KelvoSceneDirectionalShadow Light(float x, float y, float z, int32_t cascades = 1, int32_t fit = 0)
{
    KelvoSceneDirectionalShadow l = {};
    l.enabled = 1;
    l.direction[0] = x, l.direction[1] = y, l.direction[2] = z;
    l.atlas_size = 1024;
    l.cascade_count = cascades;
    l.fit_mode = fit;
    l.max_distance = 20.0f;
    l.split_lambda = 0.75f;
    l.filter_quality = 2;
    l.filter_radius = 1.0f;
    l.max_filter_radius = 6.0f;
    l.pcss_min_filter_radius = 0.75f;
    l.normal_bias_texels = 1.0f;
    l.depth_bias_texels = 1.0f;
    l.transition_fraction = 0.1f;
    l.distance_fade_fraction = 0.1f;
    l.debug_cascade = -1;
    return l;
}

class SceneShadows : public scene_test::SceneRender {
   protected:
    void TearDown() override
    {
        for (KelvoSceneMesh *mesh : meshes) KelvoScene_MeshDestroy(mesh);
        scene_test::SceneRender::TearDown();
    }
    KelvoSceneMesh *Cube()
    {
        const float origin[3] = {0, 0, 0};
        KelvoSceneMesh *mesh = MakeMesh(Document({scene_mesh_test::Cube(1.0f, origin)}, 1), "box");
        EXPECT_NE(mesh, nullptr);
        if (mesh) meshes.push_back(mesh);
        return mesh;
    }
    void Begin(const KelvoSceneCamera &camera)
    {
        KelvoScene_SetClearColor(scene, 0, 0, 0, 1);
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    }
    // A box of `scale` at `at`; the fixture's faces wind clockwise seen from outside.
    void Add(const KelvoSceneMesh *mesh, float scale, const float at[3], uint8_t flags = 0, int caster = 0)
    {
        const float s3[3] = {scale, scale, scale};
        Add(mesh, s3, at, flags, caster);
    }
    void Add(const KelvoSceneMesh *mesh, const float scale[3], const float at[3], uint8_t flags = 0, int caster = 0)
    {
        KelvoSceneMeshInstance instance = PlacedInstance(mesh, scale, at, 1);
        instance.flags = flags;
        if (caster)
            KelvoScene_AddShadowCaster(scene, &instance);
        else
            KelvoScene_AddMeshInstance(scene, &instance);
    }
    int Brightness(const float p[3])
    {
        int x = 0, y = 0;
        Project(KelvoScene_ViewProj(scene), p, scene->render_width, scene->render_height, &x, &y);
        EXPECT_TRUE(x >= 0 && y >= 0 && x < scene->render_width && y < scene->render_height);
        return Pixel(KelvoScene_ColorRt(scene), x, y)[0];
    }
    // Fits this frame's request without drawing.
    void Fit(const KelvoSceneDirectionalShadow &light, const KelvoSceneCamera &camera)
    {
        Begin(camera);
        KelvoScene_SetDirectionalShadow(scene, &light);
        KelvoSceneDirectionalShadow_Fit(scene);
    }
    const KelvoSceneShadowState &Shadows() const { return scene->shadows; }
    std::vector<KelvoSceneMesh *> meshes;
};

TEST(SceneShadowAtlas, TheSizeIsAPowerOfTwoFrom1024To8192)
{
    const int32_t cases[][2] = {{3000, 4096}, {500, 1024},  {10000, 8192}, {1024, 1024},
                                {1025, 2048}, {8192, 8192}, {-7, 1024},    {4096, 4096}};
    for (const auto &c : cases) EXPECT_EQ(KelvoSceneDirectionalShadow_AtlasSize(c[0]), c[1]) << c[0];
}

TEST_F(SceneShadows, TheRequestIsNormalisedAndWrittenBack)
{
    Create(32, 32);
    KelvoSceneDirectionalShadow light = Light(0, -2, 0, 0, 7);
    light.atlas_size = 500;
    light.explicit_splits = 1;
    light.split_1 = 0.5f;
    light.split_2 = 0.4f;
    light.split_3 = 2.0f;
    light.filter_quality = 9;
    light.filter_radius = NAN;
    light.debug_cascade = 6;
    light.world_origin[1] = NAN;
    Fit(light, LookingAt(kEye, kTarget));
    const KelvoSceneDirectionalShadow &r = Shadows().request;
    EXPECT_EQ(r.atlas_size, 1024);
    EXPECT_EQ(r.cascade_count, 1) << "0 cascades become 1";
    EXPECT_EQ(r.fit_mode, 0);
    EXPECT_FLOAT_EQ(r.split_2, 0.501f) << "splits are pushed apart";
    EXPECT_FLOAT_EQ(r.split_3, 0.999f);
    EXPECT_EQ(r.filter_quality, 3);
    EXPECT_FLOAT_EQ(r.filter_radius, 0.5f);
    EXPECT_EQ(r.debug_cascade, 0);
    EXPECT_EQ(r.world_origin[1], 0.0);
    EXPECT_FLOAT_EQ(r.direction[1], -1.0f) << "the direction is normalised";
    EXPECT_EQ(Shadows().stats.atlas_size, 1024);
    EXPECT_EQ(Shadows().stats.active, 1);

    // The explicit fractions place the cascade ends over the shadow range.
    light = Light(0, -1, 0, 3);
    light.explicit_splits = 1;
    light.split_1 = 0.5f;
    light.split_2 = 0.4f;
    Fit(light, LookingAt(kEye, kTarget));
    const float near = 0.1f, distance = 20.0f;
    EXPECT_NEAR(Shadows().stats.split_far[0], near + (distance - near) * 0.5f, 1e-4);
    EXPECT_NEAR(Shadows().stats.split_far[1], near + (distance - near) * 0.501f, 1e-4);
    EXPECT_NEAR(Shadows().stats.split_far[2], distance, 1e-4);
}

TEST_F(SceneShadows, LambdaBlendsUniformAndLogarithmicSplits)
{
    Create(32, 32);
    struct Case {
        float lambda;
        double expected;  // the first split of two cascades over 0.1..20
    } cases[] = {
        {0.0f, 0.1 + 0.5 * 19.9}, {1.0f, 0.1 * sqrt(200.0)}, {0.5f, 0.5 * (0.1 + 0.5 * 19.9 + 0.1 * sqrt(200.0))}};
    for (const Case &c : cases) {
        KelvoSceneDirectionalShadow light = Light(0, -1, 0, 2);
        light.split_lambda = c.lambda;
        Fit(light, LookingAt(kEye, kTarget));
        EXPECT_NEAR(Shadows().stats.split_far[0], c.expected, 1e-3) << c.lambda;
        EXPECT_NEAR(Shadows().stats.split_near[1], c.expected, 1e-3);
    }
}

TEST_F(SceneShadows, EachCascadeHasATileInsideItsGuardBand)
{
    Create(32, 32);
    struct Case {
        int32_t cascades;
        int32_t cascade;
        float scale, u, v;  // in texels of the 1,024 atlas
    } cases[] = {
        {1, 0, 1016, 4, 4}, {2, 0, 504, 4, 4}, {2, 1, 504, 516, 4}, {4, 2, 504, 4, 516}, {4, 3, 504, 516, 516}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cascades << " cascades, cascade " << c.cascade);
        Fit(Light(0, -1, 0, c.cascades), LookingAt(kEye, kTarget));
        const float *t = Shadows().block.atlas_transform[c.cascade];
        EXPECT_FLOAT_EQ(t[0] * 1024.0f, c.scale);
        EXPECT_FLOAT_EQ(t[1] * 1024.0f, c.scale);
        EXPECT_FLOAT_EQ(t[2] * 1024.0f, c.u);
        EXPECT_FLOAT_EQ(t[3] * 1024.0f, c.v);
        const float *r = Shadows().block.clamp_rect[c.cascade];
        EXPECT_FLOAT_EQ(r[0] * 1024.0f, c.u + 0.5f);
        EXPECT_FLOAT_EQ(r[2] * 1024.0f, c.u + c.scale - 0.5f);
    }
}

// Row 0 of a light matrix points along the light's right axis, row 1 along its up axis.
TEST_F(SceneShadows, TheLightAxesTakeTheirReferenceAxis)
{
    Create(32, 32);
    struct Case {
        float direction[3];
        int active;
        float right[3], up[3];
    } cases[] = {
        {{0, 0, 1}, 1, {1, 0, 0}, {0, 1, 0}},   // along z: the y reference
        {{0, -1, 0}, 1, {1, 0, 0}, {0, 0, 1}},  // otherwise the z reference
        {{0, 0, 0}, 0, {}, {}},                 // degenerate
        {{NAN, 1, 0}, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction[0] << " " << c.direction[1] << " " << c.direction[2]);
        Fit(Light(c.direction[0], c.direction[1], c.direction[2]), LookingAt(kEye, kTarget));
        ASSERT_EQ(Shadows().active, c.active);
        if (!c.active) continue;
        const float *m = Shadows().block.light_matrix[0];
        float rl = sqrtf(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]), ul = sqrtf(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(m[i] / rl, c.right[i], 1e-5);
            EXPECT_NEAR(m[4 + i] / ul, c.up[i], 1e-5);
        }
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(isfinite(m[i]));
    }
}

// Fit mode 1 with the light straight above: looking along z the slice is long in the light's
// up axis; turned to look along x it is long in the right axis and short in up.
TEST_F(SceneShadows, FrustumExtentsGrowAtOnceAndShrinkOnlyAfterThirtyFrames)
{
    Create(32, 32);
    const float eye[3] = {0, 0, 0}, along_z[3] = {0, 0, 10}, along_x[3] = {10, 0, 0};
    const KelvoSceneDirectionalShadow light = Light(0, -1, 0, 1, 1);
    const float narrow = 0.25f;
    Fit(light, LookingAt(eye, along_z, narrow));
    const float wide_y = Shadows().stats.texel_y[0], narrow_x = Shadows().stats.texel_x[0];
    ASSERT_GT(wide_y, narrow_x * 1.5f);
    for (int frame = 1; frame <= 30; ++frame) {
        SCOPED_TRACE(frame);
        Fit(light, LookingAt(eye, along_x, narrow));
        EXPECT_GT(Shadows().stats.texel_x[0], narrow_x * 1.5f) << "growth applies at once";
        if (frame < 30)
            EXPECT_FLOAT_EQ(Shadows().stats.texel_y[0], wide_y) << "the shrink is held";
        else
            EXPECT_LT(Shadows().stats.texel_y[0], wide_y * 0.8f) << "and taken on the 30th frame";
    }
    // A frame with the light off clears the history: the next fit starts from fresh extents.
    Fit(light, LookingAt(eye, along_z, narrow));
    const float held_x = Shadows().stats.texel_x[0];
    Begin(LookingAt(eye, along_z, narrow));
    KelvoSceneDirectionalShadow_Fit(scene);
    EXPECT_EQ(Shadows().stats.active, 0);
    Fit(light, LookingAt(eye, along_z, narrow));
    EXPECT_LT(Shadows().stats.texel_x[0], held_x * 0.8f);
    EXPECT_FLOAT_EQ(Shadows().stats.texel_x[0], narrow_x);
}

// The scene holds 2,048 instances and 2,048 shadow-only casters: a cascade's list of 4,096 takes
// them all; casters outside the cascade or without geometry are not listed.
TEST_F(SceneShadows, ACascadeListsEveryCasterInsideItAndNoneOutside)
{
    Create(32, 32);
    KelvoSceneMesh *cube = Cube();
    ASSERT_NE(cube, nullptr);
    struct Case {
        uint32_t instances, casters, far_away, no_shadow;
        int32_t listed;
    } cases[] = {{2048, 2048, 0, 0, 4096}, {10, 5, 3, 2, 10}, {0, 0, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.instances << " + " << c.casters);
        Begin(LookingAt(kEye, kTarget));
        KelvoScene_SetDirectionalShadow(scene, nullptr);
        KelvoSceneDirectionalShadow light = Light(0, -1, 0);
        KelvoScene_SetDirectionalShadow(scene, &light);
        for (uint32_t i = 0; i < c.instances + c.casters; ++i) {
            const float at[3] = {i < c.far_away ? 5000.0f : (float)(i % 8) * 0.3f, -0.5f, 4.0f};
            Add(cube, 0.1f, at, i >= c.far_away && i < c.far_away + c.no_shadow ? 1 : 0, i >= c.instances);
        }
        ASSERT_EQ(KelvoSceneDirectionalShadow_Fit(scene), 1);
        EXPECT_EQ(Shadows().stats.casters[0], c.listed);
        EXPECT_EQ(Shadows().stats.candidates, (int32_t)(c.instances + c.casters - c.no_shadow));
        EXPECT_EQ(Shadows().stats.caster_drops, 0);
    }
}

// The receiver-local map: a group of flag-8 instances without flag 2, used only when a flag-4
// caster overlaps it; flag-4 casters are not drawn into it.
TEST_F(SceneShadows, TheReceiverLocalMapServesItsGroupOnlyWhenAFlag4CasterOverlaps)
{
    Create(32, 32);
    KelvoSceneMesh *cube = Cube();
    ASSERT_NE(cube, nullptr);
    struct Case {
        uint8_t group_flags;
        int hull;  // a flag-4 shadow-only caster around the group
        int local_active, local_casters;
    } cases[] = {{9, 1, 1, 1}, {8, 1, 1, 2}, {8 | 2, 1, 0, 0}, {9, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "group flags " << (int)c.group_flags << ", hull " << c.hull);
        Begin(LookingAt(kEye, kTarget));
        KelvoSceneDirectionalShadow light = Light(0, -1, 0, 2, 2);
        KelvoScene_SetDirectionalShadow(scene, &light);
        const float group[3] = {0.0f, -0.5f, 4.0f}, above[3] = {0.0f, -1.5f, 4.0f};
        Add(cube, 0.3f, group, c.group_flags);
        Add(cube, 0.2f, above);  // a plain caster above the group
        if (c.hull) Add(cube, 1.0f, group, 4, 1);
        ASSERT_EQ(RenderFrame(), 1);
        const KelvoSceneDirectionalShadowStats &st = Shadows().stats;
        EXPECT_EQ(st.local_active, c.local_active);
        EXPECT_EQ(st.local_casters, c.local_casters);
        EXPECT_EQ(st.local_size, c.local_active ? 1024 : 0);
        EXPECT_EQ(st.local_triangles, c.local_casters * 12);
        EXPECT_EQ(Shadows().local_active, c.local_active);
        EXPECT_GT(st.triangles[0] + st.triangles[1], 0) << "the cascades are drawn either way";
    }
}

// A box hangs over a floor; the light comes from straight above, then from the +x side, and the
// shadow moves to -x. The probe points: `under` lies under the box's +x half, `aside` where the
// tilted light throws the shadow.
TEST_F(SceneShadows, ABoxShadowsTheFloorUnderItAndTheShadowFollowsTheLight)
{
    struct Case {
        int32_t fit, cascades, quality, ssao;
    } cases[] = {{0, 1, 2, 0}, {1, 4, 1, 1}, {2, 2, 3, 1}, {0, 4, 0, 0}};
    const float above[3] = {0, -1, 0}, tilted[3] = {0.6f, -0.8f, 0};
    const float under[3] = {0.2f, -0.1f, 4.0f}, aside[3] = {-1.1f, -0.1f, 4.0f}, open[3] = {2.5f, -0.1f, 4.0f};
    Create(128, 128, 0, 1);
    KelvoSceneMesh *cube = Cube();
    ASSERT_NE(cube, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "fit " << c.fit << ", " << c.cascades << " cascades, filter " << c.quality
                                        << (c.ssao ? ", screen-space" : ""));
        KelvoScenePostSettings post = {};
        post.ssao.quality = c.ssao ? 2 : 0;
        post.ssao.intensity = 1.0f;
        post.ssao.radius_view = 0.5f;
        post.ssao.min_screen_frac = 0.01f;
        post.ssao.max_screen_frac = 0.1f;
        KelvoScene_SetPost(scene, &post);
        int seen[2][3] = {};
        for (int tilt = 0; tilt < 2; ++tilt) {
            const float *direction = tilt ? tilted : above;
            Begin(LookingAt(kEye, kTarget));
            const float floor_scale[3] = {6.0f, 0.1f, 6.0f}, floor_at[3] = {0.0f, 0.0f, 4.0f};
            const float box_at[3] = {0.0f, -1.5f, 4.0f};
            Add(cube, floor_scale, floor_at);
            Add(cube, 0.5f, box_at);
            KelvoSceneDirectionalShadow light = Light(direction[0], direction[1], direction[2], c.cascades, c.fit);
            light.filter_quality = c.quality;
            KelvoScene_SetDirectionalShadow(scene, &light);
            float l = sqrtf(direction[0] * direction[0] + direction[1] * direction[1]);
            const float key[3] = {direction[0] / l, direction[1] / l, 0};
            SetLighting(scene, key, 0.05f, 0.0f);
            std::string failure;
            ASSERT_EQ(RenderFrame(&failure), 1) << failure;
            ASSERT_EQ(Shadows().stats.active, 1);
            if (c.fit == 2) {
                // The far cascade's box narrows to the floor and the box it shades.
                const float narrowed = Shadows().stats.texel_x[1];
                EXPECT_GT(Shadows().stats.receivers[1], 0);
                KelvoSceneDirectionalShadow frustum = light;
                frustum.fit_mode = 1;
                KelvoScene_SetDirectionalShadow(scene, &frustum);
                KelvoSceneDirectionalShadow_Fit(scene);
                EXPECT_LT(narrowed, Shadows().stats.texel_x[1] * 0.9f);
                KelvoScene_SetDirectionalShadow(scene, &light);
                KelvoSceneDirectionalShadow_Fit(scene);
            }
            seen[tilt][0] = Brightness(under), seen[tilt][1] = Brightness(aside), seen[tilt][2] = Brightness(open);
        }
        EXPECT_LT(seen[0][0], 60) << "under the box, lit from above";
        EXPECT_GT(seen[0][1], 150) << "beside it";
        EXPECT_GT(seen[1][0], 120) << "the tilted light reaches under the box's +x half";
        EXPECT_LT(seen[1][1], 60) << "and throws the shadow to -x";
        EXPECT_GT(seen[0][2], 150);
        EXPECT_GT(seen[1][2], 120) << "the open floor stays lit";
    }
}

// Lit at a grazing angle, the floor keeps an even light: no stripes of self-shadowing across it.
TEST_F(SceneShadows, AFloorLitAtAGrazingAngleShowsNoAcne)
{
    Create(128, 128, 0, 1);
    KelvoSceneMesh *cube = Cube();
    ASSERT_NE(cube, nullptr);
    const float grazing[3] = {0.97f, -0.24f, 0.0f};
    struct Case {
        int32_t cascades, quality, ssao;
    } cases[] = {{1, 2, 0}, {4, 0, 0}, {4, 3, 1}, {2, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cascades << " cascades, filter " << c.quality
                                        << (c.ssao ? ", screen-space" : ""));
        KelvoScenePostSettings post = {};
        post.ssao.quality = c.ssao ? 1 : 0;
        post.ssao.intensity = 1.0f;
        KelvoScene_SetPost(scene, &post);
        Begin(LookingAt(kEye, kTarget));
        const float floor_scale[3] = {6.0f, 0.1f, 6.0f}, floor_at[3] = {0.0f, 0.0f, 4.0f};
        Add(cube, floor_scale, floor_at);
        KelvoSceneDirectionalShadow light = Light(grazing[0], grazing[1], grazing[2], c.cascades);
        light.filter_quality = c.quality;
        KelvoScene_SetDirectionalShadow(scene, &light);
        SetLighting(scene, grazing, 0.0f, 0.0f);
        std::string failure;
        ASSERT_EQ(RenderFrame(&failure), 1) << failure;
        int lowest = 255, highest = 0;
        for (float x = -1.0f; x <= 1.0f; x += 0.25f)
            for (float z = 3.0f; z <= 5.0f; z += 0.25f) {
                const float p[3] = {x, -0.1f, z};
                const int v = Brightness(p);
                lowest = v < lowest ? v : lowest;
                highest = v > highest ? v : highest;
            }
        EXPECT_GT(highest, 30);
        EXPECT_GE(lowest, highest - 6) << "an even light over the floor";
    }
}

// A box standing on the floor, lit from the side and above: its shadow starts at its foot, with
// no gap of light that a too large bias would leave.
TEST_F(SceneShadows, AShadowReachesTheFootOfItsCaster)
{
    Create(128, 128, 0, 1);
    KelvoSceneMesh *cube = Cube();
    ASSERT_NE(cube, nullptr);
    const float side[3] = {0.8f, -0.6f, 0.0f};
    for (int32_t quality = 0; quality <= 3; ++quality) {
        SCOPED_TRACE(quality);
        Begin(LookingAt(kEye, kTarget));
        const float floor_scale[3] = {6.0f, 0.1f, 6.0f}, floor_at[3] = {0.0f, 0.0f, 4.0f};
        const float box_at[3] = {0.0f, -0.6f, 4.0f};
        Add(cube, floor_scale, floor_at);
        Add(cube, 0.5f, box_at);  // its foot at y = -0.1, its -x face at x = -0.5
        KelvoSceneDirectionalShadow light = Light(side[0], side[1], side[2], 2);
        light.filter_quality = quality;
        KelvoScene_SetDirectionalShadow(scene, &light);
        SetLighting(scene, side, 0.05f, 0.0f);
        std::string failure;
        ASSERT_EQ(RenderFrame(&failure), 1) << failure;
        const float foot[3] = {-0.62f, -0.1f, 3.8f}, beyond[3] = {-2.2f, -0.1f, 3.8f};
        EXPECT_LT(Brightness(foot), 60) << "just beside the box, away from the light";
        EXPECT_GT(Brightness(beyond), 120) << "past the shadow's end";
    }
}

// A group box inside a shadow-only hull: through the receiver-local map the hull (flag 4) casts
// nothing on the group while a small caster above still does; without the group's flag 8 the
// hull darkens all of it from the cascades.
TEST_F(SceneShadows, TheReceiverLocalMapLeavesTheHullsShadowOffItsGroup)
{
    Create(128, 128, 0, 1);
    KelvoSceneMesh *cube = Cube();
    ASSERT_NE(cube, nullptr);
    const float above[3] = {0, -1, 0};
    struct Case {
        uint8_t group_flags;
        int open_lit;
    } cases[] = {{8, 1}, {0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE((int)c.group_flags);
        Begin(LookingAt(kEye, kTarget));
        const float centre[3] = {0.0f, -0.6f, 4.0f}, small_at[3] = {0.3f, -2.0f, 4.0f};
        Add(cube, 0.6f, centre, c.group_flags);
        Add(cube, 1.2f, centre, 4, 1);  // the hull, a shadow-only caster
        Add(cube, 0.15f, small_at);
        KelvoSceneDirectionalShadow light = Light(above[0], above[1], above[2], 2, 1);
        KelvoScene_SetDirectionalShadow(scene, &light);
        SetLighting(scene, above, 0.05f, 0.0f);
        std::string failure;
        ASSERT_EQ(RenderFrame(&failure), 1) << failure;
        EXPECT_EQ(Shadows().stats.local_active, c.group_flags ? 1 : 0);
        const float shaded[3] = {0.3f, -1.2f, 4.0f}, open[3] = {-0.3f, -1.2f, 3.8f};
        EXPECT_LT(Brightness(shaded), 60) << "under the small caster";
        if (c.open_lit)
            EXPECT_GT(Brightness(open), 150) << "the hull casts nothing on its group";
        else
            EXPECT_LT(Brightness(open), 60) << "the hull shadows the box from the cascades";
    }
}

}  // namespace
