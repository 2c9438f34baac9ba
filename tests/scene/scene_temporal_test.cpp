// The temporal scene on lavapipe: it renders at the mode's reduced size and outputs the full
// size, a still camera converges over frames, and later passes draw into a materialised output.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "scene/scene_temporal.h"
#include "scene/temporal_upscaler.h"
#include "scene_fixture.h"
#include "scene_mesh_fixture.h"
#include "support/test_support.h"

namespace {

using namespace scene_mesh_test;

float Half(uint16_t h)
{
    const uint32_t sign = (h >> 15) & 1, exponent = (h >> 10) & 31, mantissa = h & 1023;
    float v = exponent == 0 ? ldexpf((float)mantissa, -24) : ldexpf((float)(mantissa | 1024), (int)exponent - 25);
    if (exponent == 31) v = INFINITY;
    return sign ? -v : v;
}

// The RGB of an RGBA16F texture, three floats per pixel.
std::vector<float> ReadRgb(KelvoTexture *texture)
{
    std::vector<uint8_t> bytes = render_test::ReadTexels(texture, 8);
    std::vector<float> rgb;
    for (size_t at = 0; at + 8 <= bytes.size(); at += 8)
        for (int c = 0; c < 3; ++c) {
            uint16_t h = 0;
            memcpy(&h, &bytes[at + (size_t)c * 2], 2);
            rgb.push_back(Half(h));
        }
    return rgb;
}

// Unsigned float of `mantissa_bits` and a 5-bit exponent, as RG11B10F packs its channels.
float SmallFloat(uint32_t bits, int mantissa_bits)
{
    const uint32_t exponent = bits >> mantissa_bits, mantissa = bits & ((1u << mantissa_bits) - 1);
    if (exponent == 0) return ldexpf((float)mantissa, -14 - mantissa_bits);
    return ldexpf((float)(mantissa | (1u << mantissa_bits)), (int)exponent - 15 - mantissa_bits);
}

// The RGB of a texture of one of the upscaler's colour formats, three floats per pixel.
std::vector<float> ReadRgbOf(KelvoTexture *texture)
{
    if (texture->format == KELVO_TEXTURE_FORMAT_RGBA16F) return ReadRgb(texture);
    std::vector<uint8_t> bytes = render_test::ReadTexels(texture, 4);
    std::vector<float> rgb;
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        uint32_t p = 0;
        memcpy(&p, &bytes[at], 4);
        if (texture->format == KELVO_TEXTURE_FORMAT_RG11B10F) {
            rgb.push_back(SmallFloat(p & 0x7FF, 6));
            rgb.push_back(SmallFloat((p >> 11) & 0x7FF, 6));
            rgb.push_back(SmallFloat(p >> 22, 5));
        } else {
            for (int c = 0; c < 3; ++c) rgb.push_back((float)bytes[at + (size_t)c] / 255.0f);
        }
    }
    return rgb;
}

const float kEye[3] = {0.0f, 0.0f, 0.0f};
const float kTarget[3] = {1.0f, 0.4f, 6.0f};

class SceneTemporal : public scene_test::SceneRender {
   protected:
    void TearDown() override
    {
        KelvoScene_MeshDestroy(cube);
        scene_test::SceneRender::TearDown();
    }
    void MakeCube()
    {
        const float origin[3] = {0, 0, 0};
        formats::GlbDocument doc = Document({Cube(0.8f, origin)}, 1);
        cube = MakeMesh(doc, "cube");
        ASSERT_NE(cube, nullptr);
    }
    // One frame of the cube under a camera turned towards it, `yaw` further to the left; with a
    // previous view the frame carries motion from it.
    int Frame(float yaw = 0.0f, const float *previous_view_proj = nullptr)
    {
        KelvoScene_SetClearColor(scene, 0.02f, 0.03f, 0.05f, 1);
        const float target[3] = {kTarget[0] - yaw * kTarget[2], kTarget[1], kTarget[2]};
        KelvoSceneCamera camera = LookAt(kEye, target);
        if (!KelvoScene_Begin(scene, &camera)) return 0;
        if (previous_view_proj) KelvoScene_SetMotionContext(scene, previous_view_proj, 1);
        const float one[3] = {1, 1, 1};
        KelvoSceneMeshInstance instance = PlacedInstance(cube, one, kTarget, 0);
        instance.emissive_strength = 1.0f;
        KelvoScene_AddMeshInstance(scene, &instance);
        const float key[3] = {0.3f, -0.5f, -0.8f};
        SetLighting(scene, key, 0.2f, 0.0f);
        return RenderFrame(&failure);
    }
    KelvoSceneMesh *cube = nullptr;
    std::string failure;
};

TEST_F(SceneTemporal, ItRendersAtTheReducedSizeAndOutputsTheFullSize)
{
    Create(96, 64, 2);
    MakeCube();
    ASSERT_EQ(Frame(), 1) << failure;
    EXPECT_EQ(scene->render_width, 64);
    EXPECT_EQ(scene->render_height, 42);
    ASSERT_TRUE(KelvoSceneTemporal_HasUpscaler(scene));
    KelvoTexture *out = KelvoScene_SceneRt(scene);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width, 96);
    EXPECT_EQ(out->height, 64);
    EXPECT_EQ(Kelvo_RenderTargetGetTexture(KelvoScene_ColorRt(scene))->width, 64);
}

TEST_F(SceneTemporal, AStillCameraConvergesToOneImage)
{
    Create(96, 64, 2);
    MakeCube();
    std::vector<float> previous, current;
    double first_change = 0, last_change = 0;
    for (int frame = 0; frame < 12; ++frame) {
        ASSERT_EQ(Frame(), 1) << failure;
        current = ReadRgb(KelvoScene_SceneRt(scene));
        if (!previous.empty()) {
            double sum = 0;
            for (size_t i = 0; i < current.size(); ++i) sum += fabs(current[i] - previous[i]);
            sum /= (double)current.size();
            if (frame == 1) first_change = sum;
            last_change = sum;
        }
        previous = current;
    }
    EXPECT_LT(last_change, 0.01) << "first change " << first_change;
    // The cube's centre shows the cube, not the clear colour.
    double centre = 0;
    for (float v : current) centre = fmax(centre, v);
    EXPECT_GT(centre, 0.1);
}

// A scene of another colour format upscales into its own output target of that format, never
// presenting the (RGBA16F) history, and shows what the RGBA16F scene shows.
TEST_F(SceneTemporal, OtherColourFormatsUpscaleIntoTheirOwnOutput)
{
    const KelvoTextureFormat formats[] = {KELVO_TEXTURE_FORMAT_RGBA16F, KELVO_TEXTURE_FORMAT_RGBA8,
                                          KELVO_TEXTURE_FORMAT_RG11B10F};
    std::vector<float> reference;
    for (KelvoTextureFormat format : formats) {
        KelvoScene_Destroy(scene);
        Create(96, 64, 2, 0, format);
        MakeCube();
        for (int frame = 0; frame < 8; ++frame) ASSERT_EQ(Frame(), 1) << failure << " format " << format;
        KelvoTemporalUpscaler *upscaler = scene->temporal_state.upscaler;
        KelvoTexture *out = KelvoScene_SceneRt(scene);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->format, format);
        EXPECT_EQ(out->width, 96);
        EXPECT_EQ(out->height, 64);
        const int direct = format == KELVO_TEXTURE_FORMAT_RGBA16F;
        EXPECT_EQ(KelvoTemporalUpscaler_UsesDirectHistory(upscaler), direct) << format;
        EXPECT_EQ(out == KelvoTemporalUpscaler_OutputTarget(upscaler), direct != 0) << format;
        std::vector<float> rgb = ReadRgbOf(out);
        ASSERT_EQ(rgb.size(), (size_t)96 * 64 * 3);
        if (direct) {
            reference = rgb;
        } else {
            double difference = 0, brightest = 0;
            for (size_t i = 0; i < rgb.size(); ++i) {
                difference += fabs(rgb[i] - fmin(fmax(reference[i], 0.0), 1.0));
                brightest = fmax(brightest, rgb[i]);
            }
            EXPECT_LT(difference / (double)rgb.size(), 0.004) << format;
            EXPECT_GT(brightest, 0.1) << format << ": the cube shows";
        }
        KelvoScene_MeshDestroy(cube);
        cube = nullptr;
    }
}

// The sky's centre moves with the jitter by exactly the meshes' step, under a turned and rolled
// camera (the projection's own entries are then scaled by the turn).
TEST_F(SceneTemporal, TheSkyIsJitteredLikeTheMeshes)
{
    Create(96, 64, 2);
    KelvoSceneCamera camera = LookAt(kEye, kTarget);
    const float roll = 0.4f, c = cosf(roll * 0.5f), s = sinf(roll * 0.5f);
    const float q[4] = {camera.orientation[0], camera.orientation[1], camera.orientation[2], camera.orientation[3]};
    // Rolled about the view axis after the turn.
    camera.orientation[0] = q[0] * c - q[3] * s;
    camera.orientation[1] = q[1] * c + q[2] * s;
    camera.orientation[2] = q[2] * c - q[1] * s;
    camera.orientation[3] = q[3] * c + q[0] * s;
    camera.offset_x = 0.1f, camera.offset_y = -0.05f;
    int jittered = 0;
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_EQ(KelvoScene_Begin(scene, &camera), 1);
        float sky[4];
        KelvoScene_SkyFrustum(scene, sky);
        // The NDC step of a point straight ahead, between the plain and the jittered projection.
        const float *plain = KelvoScene_ViewProj(scene), *shaken = scene->jittered_view_proj;
        float p[4] = {kTarget[0], kTarget[1], kTarget[2], 1.0f}, a[4] = {}, b[4] = {};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) a[r] += plain[r * 4 + k] * p[k], b[r] += shaken[r * 4 + k] * p[k];
        EXPECT_NEAR(sky[2] - camera.offset_x, b[0] / b[3] - a[0] / a[3], 1e-5f) << frame;
        EXPECT_NEAR(sky[3] - camera.offset_y, b[1] / b[3] - a[1] / a[3], 1e-5f) << frame;
        jittered += scene->jitter[0] != 0.0f;
        scene->frame_counter++;
    }
    EXPECT_GT(jittered, 0);
}

// Without sharpening the upscaler's history target is the output; a pass after the upscale (hook
// 5 here, lens billboards alike) first has it copied, and draws into the copy.
TEST_F(SceneTemporal, PassesAfterTheUpscaleDrawIntoAMaterialisedOutput)
{
    struct Seen {
        KelvoScene *scene;
        KelvoTexture *target;
    };
    const auto hook = [](KelvoCommandBuffer *, KelvoRenderPass *, int32_t, int32_t, void *user) {
        Seen *seen = (Seen *)user;
        seen->target = KelvoScene_SceneRt(seen->scene);
    };
    for (int with_hook = 0; with_hook < 2; ++with_hook) {
        KelvoScene_Destroy(scene);
        Create(96, 64, 2);
        MakeCube();
        const KelvoSceneTemporalSettings temporal = {2, 16.0f, 0.0f, 0, 0};
        KelvoScene_SetTemporal(scene, &temporal);
        Seen seen = {scene, nullptr};
        if (with_hook) KelvoScene_SetPassHook(scene, 5, hook, &seen);
        ASSERT_EQ(Frame(), 1) << failure;
        KelvoTexture *history = KelvoTemporalUpscaler_OutputTarget(scene->temporal_state.upscaler);
        ASSERT_NE(history, nullptr) << "the accumulate wrote its history as the output";
        bool copied = false;
        for (uint32_t i = 0; i < scene->pass_count; ++i)
            copied = copied || strcmp(scene->pass_labels[i], "Materialize FSR internal history") == 0;
        EXPECT_EQ(copied, with_hook != 0);
        if (with_hook) {
            EXPECT_NE(seen.target, history) << "the hook never draws into the history";
            EXPECT_EQ(seen.target, KelvoScene_SceneRt(scene));
        } else {
            EXPECT_EQ(KelvoScene_SceneRt(scene), history) << "nothing to draw after: no copy";
        }
        KelvoScene_MeshDestroy(cube);
        cube = nullptr;
    }
}

// Motion blur after the upscaler, along the upscaler's motion, in both of its motion sources.
TEST_F(SceneTemporal, ATurnBlursTheUpscaledFrame)
{
    for (int32_t direct = 0; direct < 2; ++direct) {
        KelvoScene_Destroy(scene);
        Create(96, 64, 2);
        MakeCube();
        const KelvoScenePostSettings post = {{}, {2, 1.0f, 1, 0, direct}};
        KelvoScene_SetPost(scene, &post);
        ASSERT_EQ(Frame(), 1) << failure;
        float previous[16];
        memcpy(previous, KelvoScene_ViewProj(scene), sizeof previous);
        ASSERT_EQ(Frame(0.08f, previous), 1) << failure << " direct " << direct;
        EXPECT_EQ(scene->post_state.mb_ready, 1) << direct;
        EXPECT_EQ(KelvoScene_SceneRt(scene)->width, 96);
        KelvoScene_MeshDestroy(cube);
        cube = nullptr;
    }
}

}  // namespace
