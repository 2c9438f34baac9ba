// PBR instance passes on lavapipe under turned cameras, read back pixel by pixel: a lit sphere
// brightest towards its light and in the light's colour, atlases on the main path and after a
// prepass, variants, masks, blended-only meshes, and the no-cull fallback of culled pipelines.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "scene/scene_mesh.h"
#include "scene/scene_pbr.h"
#include "scene_fixture.h"
#include "scene_mesh_fixture.h"
#include "support/test_support.h"

namespace {

using namespace scene_mesh_test;
using scene_test::Pixel;
using velmora_test::LogCapture;

// The direction from the eye has x, y and z parts, so the camera's rotation is not the identity
// and a transposed or skipped rotation would move the picture.
const float kTarget[3] = {2.0f, 0.5f, 6.0f};
const float kEye[3] = {0.0f, 0.0f, 0.0f};

class ScenePbr : public scene_test::SceneRender {
   protected:
    // The pipeline maker is set without naming a scene, so it outlasts the test that set it.
    // Clearing it here keeps the failing maker of the last test out of any test run after it.
    void TearDown() override
    {
        for (KelvoSceneMesh *mesh : meshes) KelvoScene_MeshDestroy(mesh);
        KelvoScenePbr_SetPipelineMaker(nullptr);
        scene_test::SceneRender::TearDown();
    }
    // Builds the document, lets `edit` change the description, and makes the GPU mesh.
    KelvoSceneMesh *Mesh(const formats::GlbDocument &doc, std::function<void(KelvoFlightModel *)> edit = nullptr)
    {
        KelvoFlightModel model;
        EXPECT_TRUE(Build(doc, &model));
        // The edit runs between the build and the upload, and the model is freed afterwards, so it
        // should change values in place and leave the model's pointers as they are.
        if (edit) edit(&model);
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        int status = -1;
        KelvoSceneMesh *mesh = KelvoScene_MeshCreate(cb, &model, "craft", &status);
        EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        // The description is gone before the first draw, so the mesh cannot lean on its memory.
        Kelvo_FlightModelFree(&model);
        EXPECT_NE(mesh, nullptr);
        if (mesh) meshes.push_back(mesh);
        return mesh;
    }
    // Starts a frame on black, so a pixel that nothing covers reads 0. It also sets the camera
    // field, so a test must call it before taking the view's axes from camera.orientation. The
    // ASSERT leaves just this helper, not the test that called it.
    void Begin()
    {
        KelvoScene_SetClearColor(scene, 0, 0, 0, 1);
        camera = LookAt(kEye, kTarget);
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    }
    void Add(const KelvoSceneMesh *mesh, const float at[3], int32_t variant = 0, uint8_t cull = 0)
    {
        KelvoSceneMeshInstance instance = {};
        instance.mesh = mesh;
        Translation(instance.model, at[0], at[1], at[2]);
        // Equal matrices for this frame and the last mean that the instance does not move.
        memcpy(instance.prev_model, instance.model, sizeof instance.model);
        instance.variant = variant;
        instance.emissive_strength = 1.0f;
        instance.cull = cull;
        KelvoScene_AddMeshInstance(scene, &instance);
    }
    // Reads the pixel where a world point lands, which shows whatever is frontmost there, not
    // necessarily the point itself. The view-projection comes from Begin and the colours from
    // RenderFrame, so both must have run.
    std::vector<int> At(const float p[3])
    {
        int x = 0, y = 0;
        Project(KelvoScene_ViewProj(scene), p, scene->render_width, scene->render_height, &x, &y);
        return Pixel(KelvoScene_ColorRt(scene), x, y);
    }
    std::vector<KelvoSceneMesh *> meshes;
    KelvoSceneCamera camera = {};
};

// Emissive-only materials: black base colour, so each pixel is the material's emission.
void Emissive(KelvoFlightModel *model, const std::vector<std::vector<float>> &colors)
{
    // Stops at the shorter of the two lists, so materials without a colour keep their own. Each
    // colour needs at least three values, as three floats are copied from it.
    for (uint32_t i = 0; i < model->mesh.materialCount && i < colors.size(); ++i) {
        KelvoGltfMeshMaterial &m = model->mesh.materials[i];
        m.baseColorFactor[0] = m.baseColorFactor[1] = m.baseColorFactor[2] = 0.0f;
        memcpy(m.emissiveFactor, colors[i].data(), 3 * sizeof(float));
        m.emissiveStrength = 1.0f;
    }
}

const float kCentre[2] = {0, 0};

TEST_F(ScenePbr, ALitSphereIsBrightestTowardsItsLightInTheLightsColour)
{
    Create(96, 96);
    const float origin[3] = {0, 0, 0};
    KelvoSceneMesh *sphere = Mesh(Document({Sphere(1.0f, origin)}, 1));
    ASSERT_NE(sphere, nullptr);
    Begin();
    Add(sphere, kTarget);
    // The view's right and forward axes are the first and third rows of its rotation.
    float r[9];
    KelvoSceneInternal_QuatToMat3(camera.orientation, r);
    const float right[3] = {r[0], r[1], r[2]}, forward[3] = {r[6], r[7], r[8]};
    KelvoScenePointLight light = {};
    // The light stands 2.5 to the view's right and 1.5 towards the camera, about 2.9 from the
    // sphere's centre and well within its radius of 12. Being on the camera's side, it lights a
    // part of the sphere that is in view.
    for (int i = 0; i < 3; ++i) light.position[i] = kTarget[i] + 2.5f * right[i] - 1.5f * forward[i];
    light.radius = 12.0f;
    const float color[3] = {1.0f, 0.55f, 0.25f};
    memcpy(light.color, color, sizeof color);
    ASSERT_EQ(KelvoScene_AddLight(scene, &light), 1);
    ASSERT_EQ(RenderFrame(), 1);

    float lit[3], far[3];
    for (int i = 0; i < 3; ++i) {
        // 0.75 and 0.66 square to about 1 together, so both points lie on the unit sphere, on the
        // half that faces the camera, mirrored left and right.
        lit[i] = kTarget[i] + 0.75f * right[i] - 0.66f * forward[i];
        far[i] = kTarget[i] - 0.75f * right[i] - 0.66f * forward[i];
    }
    std::vector<int> bright = At(lit), dark = At(far);
    EXPECT_GT(bright[0], dark[0] + 60) << "the side facing the light is brighter";
    EXPECT_GT(bright[0], bright[1]);
    EXPECT_GT(bright[1], bright[2]) << "in the light's colour";
    EXPECT_EQ(scene->pbr.draws, 1u);
}

// The frame's lighting block at fragment uniform slot 1: a directional key light (towards the
// light, linear colour times intensity) and the six faces of the ambient cube (+X, -X, +Y, -Y,
// +Z, -Z of the world), each case on a sphere with no point light.
TEST_F(ScenePbr, TheLightingBlockShadesTheKeyLightAndTheAmbientCube)
{
    Create(96, 96);
    const float origin[3] = {0, 0, 0};
    KelvoSceneMesh *sphere = Mesh(Document({Sphere(1.0f, origin)}, 1));
    ASSERT_NE(sphere, nullptr);
    struct Case {
        const char *name;
        int key;  // the key light comes from the view's right
        float ambient[6][3];
    } cases[] = {
        {"key light", 1, {}},
        {"ambient cube", 0, {{0.9f, 0, 0}, {0, 0.9f, 0}, {}, {}, {}, {}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Begin();
        Add(sphere, kTarget);
        float r[9];
        KelvoSceneInternal_QuatToMat3(camera.orientation, r);
        const float right[3] = {r[0], r[1], r[2]}, forward[3] = {r[6], r[7], r[8]};
        // Zero throughout means no key light and a black cube, so each case fills in just what it
        // tests.
        float block[KELVO_SCENE_PBR_LIGHTING_BYTES / 4] = {};
        block[0] = 1.0f;  // intensity
        block[1] = 1.0f;  // specular multiplier
        if (k.key) {
            const float color[3] = {1.0f, 0.55f, 0.25f};
            // Offsets count floats: the direction towards the light starts at 16 and its colour at
            // 20. The cube's faces follow from 24, four floats apart with three used, so the last
            // one starts at 44.
            for (int i = 0; i < 3; ++i) block[16 + i] = right[i] - 0.6f * forward[i], block[20 + i] = color[i];
        }
        for (int f = 0; f < 6; ++f) memcpy(&block[24 + f * 4], k.ambient[f], sizeof k.ambient[f]);
        // Set between Begin and RenderFrame in each round, as the block belongs to the frame being
        // built.
        KelvoScene_SetFrameUniformData(scene, 1, KELVO_SCENE_PBR_LIGHTING_SLOT, block, sizeof block);
        ASSERT_EQ(RenderFrame(), 1);
        float plus[3], minus[3];
        for (int i = 0; i < 3; ++i) {
            plus[i] = kTarget[i] + 0.75f * right[i] - 0.66f * forward[i];
            minus[i] = kTarget[i] - 0.75f * right[i] - 0.66f * forward[i];
        }
        std::vector<int> towards = At(plus), away = At(minus);
        if (k.key) {
            EXPECT_GT(towards[0], away[0] + 60) << "the side facing the key light is brighter";
            EXPECT_GT(towards[0], towards[1]);
            EXPECT_GT(towards[1], towards[2]) << "in the key light's colour";
        } else {
            // The view's right points along +X of the world here, so its side takes the +X face.
            ASSERT_GT(right[0], 0.5f);
            // The view's forward axis has an x of about 2 / 6.34 = 0.32, so the two points'
            // normals have x values of 0.75 * right[0] - 0.21 and -0.75 * right[0] - 0.21. With
            // right[0] above 0.5 the first is positive and the second negative, and each side
            // takes a different face.
            EXPECT_GT(towards[0], towards[1] + 20) << "the +X side is red";
            EXPECT_GT(away[1], away[0] + 20) << "the -X side is green";
        }
    }
}

TEST_F(ScenePbr, AnAtlasedCubeShadesOnTheMainPathAndAfterAPrepass)
{
    Create(64, 64, 0, 1);
    const float origin[3] = {0, 0, 0};
    formats::GlbDocument doc = Document({Cube(1.0f, origin)}, 1);
    // One flat colour per atlas, so the shading does not depend on where a texel is fetched. 128,
    // 128, 255 is a tangent-space normal pointing straight out of the surface, and the black
    // emissive atlas adds no light.
    const uint8_t colors[4][4] = {{200, 200, 200, 255}, {128, 128, 255, 255}, {0, 255, 0, 255}, {0, 0, 0, 255}};
    AddAtlases(doc, colors);
    KelvoSceneMesh *cube = Mesh(doc, [](KelvoFlightModel *m) {
        KelvoGltfMeshMaterial &mat = m->mesh.materials[0];
        // Offset 0 and scale 1 cover the whole atlas. The scale must be positive for a map to
        // count as present.
        const float whole[4] = {0, 0, 1, 1};
        memcpy(mat.baseColorTransform, whole, sizeof whole);
        memcpy(mat.normalTransform, whole, sizeof whole);
    });
    ASSERT_NE(cube, nullptr);
    for (KelvoTexture *atlas : cube->atlases) ASSERT_NE(atlas, nullptr);
    std::vector<int> main_pixel;
    for (int prepass = 0; prepass < 2; ++prepass) {
        KelvoScenePostSettings post = {};
        // Ambient occlusion is what calls for the prepass: quality 0 draws straight to the main
        // pass, quality 1 puts the prepass first, as the pass label below confirms.
        post.ssao.quality = prepass;
        post.ssao.intensity = 1.0f;
        KelvoScene_SetPost(scene, &post);
        Begin();
        Add(cube, kTarget);
        KelvoScenePointLight light = {{kTarget[0] - 1.0f, kTarget[1], kTarget[2] - 4.0f}, 20.0f, {2, 2, 2}};
        KelvoScene_AddLight(scene, &light);
        std::string failure;
        ASSERT_EQ(RenderFrame(&failure), 1) << failure;
        EXPECT_STREQ(scene->pass_labels[0], prepass ? "Scene prepass (depth + normal + velocity)" : "Scene main color");
        std::vector<int> pixel = At(kTarget);
        EXPECT_GT(pixel[0], 40) << "prepass " << prepass;
        if (!prepass) main_pixel = pixel;
        // The first round compares the pixel with itself; the second holds the prepass result
        // against the main path's.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], main_pixel[c], 2) << "the equal-depth forward pass";
    }
    // With MSAA the forward pass lays its own depth and tests greater-or-equal.
    KelvoScene_Destroy(scene);
    KelvoSceneDesc desc = {64, 64, KELVO_TEXTURE_FORMAT_RGBA8, 1, 4, 0, 0.0f, 0.0f};
    // Replaces the fixture's scene, so Begin, Add and At work on the new one. The cube was made
    // apart from any scene and is drawn again as it is.
    scene = KelvoScene_Create(&desc);
    ASSERT_NE(scene, nullptr);
    // A device may grant fewer samples than were asked for, and with one sample there would be
    // nothing to resolve.
    if (KelvoScene_SampleCount(scene) == 1) GTEST_SKIP() << "no MSAA on this device";
    Begin();
    Add(cube, kTarget);
    KelvoScenePointLight light = {{kTarget[0] - 1.0f, kTarget[1], kTarget[2] - 4.0f}, 20.0f, {2, 2, 2}};
    KelvoScene_AddLight(scene, &light);
    std::string failure;
    ASSERT_EQ(RenderFrame(&failure), 1) << failure;
    std::vector<int> pixel = At(kTarget);
    // The point lies well inside the cube's outline, so all its samples agree and the resolve
    // should not change the colour.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], main_pixel[c], 2) << "resolved from 4 samples";
}

TEST_F(ScenePbr, VariantsMasksAndBlendedRanges)
{
    Create(64, 64);
    // Material 0 red, 1 green, 2 blue; the quad's own material is 0, variant 0 gives 1, variant 1 gives 2.
    formats::GlbDocument doc = Document({scene_mesh_test::Quad(1.0f, 0.0f, kCentre)}, 3);
    doc.variants = 2;
    doc.meshes[0].primitives[0].material = 0;
    doc.meshes[0].primitives[0].variants = {{0, 1}, {1, 2}};
    KelvoSceneMesh *variants = Mesh(doc, [](KelvoFlightModel *m) { Emissive(m, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}); });
    ASSERT_NE(variants, nullptr);
    ASSERT_EQ(variants->variant_slots, 2u);
    // Variant numbers out of range are held to the nearest valid one: 5 draws as variant 1, blue,
    // and -3 as variant 0, green. Red, the quad's own material, would mean that the variant table
    // was not used.
    struct VariantCase {
        int32_t variant;
        std::vector<int> pixel;
    } cases[] = {{0, {0, 255, 0, 255}}, {1, {0, 0, 255, 255}}, {5, {0, 0, 255, 255}}, {-3, {0, 255, 0, 255}}};
    for (const VariantCase &c : cases) {
        Begin();
        Add(variants, kTarget, c.variant);
        ASSERT_EQ(RenderFrame(), 1);
        EXPECT_EQ(At(kTarget), c.pixel) << "variant " << c.variant;
    }

    // Alpha-tested: a base alpha under the cutoff leaves nothing.
    for (float alpha : {0.3f, 0.8f}) {
        formats::GlbDocument masked = Document({scene_mesh_test::Quad(1.0f, 0.0f, kCentre)}, 1);
        masked.materials[0].alpha_mode = 1;
        masked.materials[0].base_color[3] = alpha;
        KelvoSceneMesh *mesh = Mesh(masked, [](KelvoFlightModel *m) { Emissive(m, {{1, 1, 0}}); });
        ASSERT_EQ(mesh->mask_count, 6u);
        Begin();
        Add(mesh, kTarget);
        ASSERT_EQ(RenderFrame(), 1);
        // With alpha 0.3 the black clear colour shows through; with 0.8 the quad is drawn at full
        // yellow, since a masked surface is either kept or dropped and not mixed.
        EXPECT_EQ(At(kTarget), (alpha > 0.5f ? std::vector<int>{255, 255, 0, 255} : std::vector<int>{0, 0, 0, 255}))
            << "alpha " << alpha;
    }

    // Blended only: the opaque and mask loops draw nothing, the transparent pass mixes it in.
    formats::GlbDocument blended = Document({scene_mesh_test::Quad(1.0f, 0.0f, kCentre)}, 1);
    blended.materials[0].alpha_mode = 2;
    blended.materials[0].base_color[3] = 0.5f;
    KelvoSceneMesh *glass = Mesh(blended, [](KelvoFlightModel *m) { Emissive(m, {{0, 1, 0}}); });
    ASSERT_EQ(glass->blend_count, 6u);
    ASSERT_EQ(glass->opaque_count, 0u);
    // Begin is not used here because it would clear to black, and the mix needs a blue background.
    KelvoScene_SetClearColor(scene, 0, 0, 1, 1);
    camera = LookAt(kEye, kTarget);
    ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
    Add(glass, kTarget);
    ASSERT_EQ(RenderFrame(), 1);
    EXPECT_EQ(scene->pbr.draws, 1u) << "drawn once, by the transparent pass";
    std::vector<int> mixed = At(kTarget);
    // Half of the green over half of the blue: 0.5 * 255 = 127.5 in each channel, hence the
    // tolerance.
    EXPECT_NEAR(mixed[1], 128, 2);
    EXPECT_NEAR(mixed[2], 128, 2);
}

TEST_F(ScenePbr, AMovingInstanceWritesItsMotionInTheVelocityPrepass)
{
    Create(64, 48, 0, 1);
    KelvoSceneMesh *quad = Mesh(Document({scene_mesh_test::Quad(1.0f, 0.0f, kCentre)}, 1), [](KelvoFlightModel *m) {
        Emissive(m, {{1, 1, 1}});
    });
    // The motion-blur debug view shows the prepass velocity in place of the colour.
    KelvoScenePostSettings post = {};
    post.motion_blur.mode = 1;
    post.motion_blur.amount = 1.0f;
    post.motion_blur.debug_view = 1;
    KelvoScene_SetPost(scene, &post);
    for (int32_t no_history = 0; no_history < 2; ++no_history) {
        Begin();
        // The current view-projection is also given as the last frame's, so the camera adds no
        // motion. It has to follow Begin, which sets that matrix.
        KelvoScene_SetMotionContext(scene, KelvoScene_ViewProj(scene), 1);
        float r[9];
        KelvoSceneInternal_QuatToMat3(camera.orientation, r);
        KelvoSceneMeshInstance instance = {};
        instance.mesh = quad;
        instance.emissive_strength = 1.0f;
        instance.no_history = no_history;
        Translation(instance.model, kTarget[0], kTarget[1], kTarget[2]);
        // The last position is 0.6 to the view's left, as r[0] to r[2] are the view's right axis.
        // Both rounds pass it, so the second shows that no_history overrides a matrix that
        // differs.
        Translation(instance.prev_model, kTarget[0] - 0.6f * r[0], kTarget[1] - 0.6f * r[1], kTarget[2] - 0.6f * r[2]);
        KelvoScene_AddMeshInstance(scene, &instance);
        std::string failure;
        ASSERT_EQ(RenderFrame(&failure), 1) << failure;
        EXPECT_STREQ(scene->pass_labels[0], "Scene prepass (depth + normal + velocity)");
        std::vector<int> moving = At(kTarget);
        // The quad's own colour is white, so a red of 0 also shows that the debug view has
        // replaced the picture.
        if (no_history) {
            EXPECT_EQ(moving[0], 0) << "without history the instance has not moved";
        } else {
            EXPECT_GT(moving[0], 100) << "moved to the right since the last frame";
        }
        EXPECT_EQ(Pixel(KelvoScene_ColorRt(scene), 1, 1)[0], 0) << "the still background";
    }
}

// Stands in for the real maker and fails for cull mode 2 alone, so the no-cull fallback can still
// be created.
KelvoGraphicsPipeline *NoBackCulling(const KelvoGraphicsPipelineDesc *desc)
{
    return desc->cull_mode == 2 ? nullptr : Kelvo_CreateGraphicsPipeline(desc);
}

TEST_F(ScenePbr, AFailingCulledPipelineWarnsOnceAndDrawsWithoutCulling)
{
    Create(64, 64);
    KelvoScenePbr_SetPipelineMaker(NoBackCulling);
    KelvoSceneMesh *quad = Mesh(Document({scene_mesh_test::Quad(1.0f, 0.0f, kCentre)}, 1), [](KelvoFlightModel *m) {
        Emissive(m, {{1, 1, 1}});
    });
    LogCapture log;
    // Two frames of two instances ask for the culled pipeline four times. A single warning in the
    // log means that the failure is remembered and not reported again.
    for (int frame = 0; frame < 2; ++frame) {
        Begin();
        Add(quad, kTarget, 0, 2);
        Add(quad, kTarget, 0, 2);
        ASSERT_EQ(RenderFrame(), 1);
        EXPECT_EQ(At(kTarget), (std::vector<int>{255, 255, 255, 255})) << "frame " << frame;
    }
    EXPECT_EQ(log.Count("PBR pipeline creation failed (kind 0, cull 2); using no-cull variant"), 1);
    // Still 1 after two frames, so the counters cover the latest frame and not the scene's whole
    // life.
    EXPECT_EQ(scene->pbr.pipeline_binds, 1u) << "the cached fallback is the pipeline already bound";
    EXPECT_EQ(scene->pbr.mesh_binds, 1u) << "one mesh twice in a row binds once";
    EXPECT_EQ(KelvoScenePbr_Pipeline(scene, 0, 2), KelvoScenePbr_Pipeline(scene, 0, 0));
    // A kind or cull mode out of range gives null and no fallback.
    EXPECT_EQ(KelvoScenePbr_Pipeline(scene, 13, 0), nullptr);
    EXPECT_EQ(KelvoScenePbr_Pipeline(scene, 0, 3), nullptr);
}

}  // namespace
