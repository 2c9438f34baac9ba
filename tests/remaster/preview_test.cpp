/*
 * Draws the model preview on a real graphics device and reads the pixels back to check what it
 * shows. The fixture fills in a view of the demo craft and one light; a test may change the view,
 * and the render helper then records one preview into a numbered slot and submits it. The preview
 * keeps its scene and its slot targets between calls, so the fixture shuts it down before and
 * after a test, with the device alive both times. The frame info belongs to the latest render and
 * has to be read before the next one.
 */
#include "remaster/flight/preview.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "demo_craft_fixture.h"
#include "host/snapshot/snapshot.h"
#include "remaster/ui/qor_remaster.h"
#include "scene/scene.h"

namespace {

class PreviewGpu : public demo_craft::Gpu {
   protected:
    // The device from the base class has to exist first; the shutdown then drops a scene or
    // targets left by an earlier user of the preview.
    void SetUp() override
    {
        demo_craft::Gpu::SetUp();
        QorRemasterPreview_Shutdown();
        // The tech library's window: the craft turned and tipped towards the viewer, 1,800 units
        // ahead. The rows are its side, backward and up axes in view space (x right, y down, z
        // forward), a mirrored frame as the game's is.
        view = {};
        snprintf(view.model_name, sizeof view.model_name, "FLIGHTMODELS\\DEMOFIGHTER.OPT");
        view.dest_x = 200, view.dest_y = 100, view.dest_w = 240, view.dest_h = 180;
        const float aligned[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}};
        const float yaw = 0.8f, pitch = 0.5f;
        // Turns each row by the yaw about y and then by the pitch about x. The first row (1, 0, 0)
        // becomes x = 0.697 and z = -0.717 after the yaw, then (0.697, 0.344, -0.630). Rotations
        // keep lengths and handedness, so the rows stay unit axes and the frame stays mirrored.
        for (int r = 0; r < 3; ++r) {
            const float *v = aligned[r];
            const float x = cosf(yaw) * v[0] + sinf(yaw) * v[2], z = -sinf(yaw) * v[0] + cosf(yaw) * v[2];
            view.object_view_matrix[r * 3 + 0] = x;
            view.object_view_matrix[r * 3 + 1] = cosf(pitch) * v[1] - sinf(pitch) * z;
            view.object_view_matrix[r * 3 + 2] = sinf(pitch) * v[1] + cosf(pitch) * z;
        }
        view.view_offset[2] = 1800.0f;
        view.scale = 1.0f;
        // Elements 0, 4 and 8 are the diagonal, which makes this the identity: the turn of the
        // craft comes from the object matrix alone.
        view.camera_matrix[0] = view.camera_matrix[4] = view.camera_matrix[8] = 1.0f;
        light = {};
        light.direction[0] = 0.5f, light.direction[1] = -0.3f, light.direction[2] = -0.8f;
        light.intensity = 1.0f;
        light.red = light.green = light.blue = 1.0f;
    }
    // The reverse of SetUp: the preview's GPU objects must go while the device still exists.
    void TearDown() override
    {
        QorRemasterPreview_Shutdown();
        demo_craft::Gpu::TearDown();
    }
    // One preview recorded and submitted; its texture and the command buffer's failure.
    KelvoTexture *Render(int32_t slot, std::string *failure = nullptr)
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        KelvoTexture *out = QorRemasterPreview_Render(cb, &view, slot, &light, 1, &glow);
        // The failure text is copied before the command buffer is cancelled or submitted, since it
        // must not be touched after that.
        if (failure) *failure = cb->failed ? cb->failure : "";
        // A failed buffer may only be cancelled; a good one must be accepted by the submit.
        if (cb->failed)
            Kelvo_CancelCommandBuffer(cb);
        else
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        return out;
    }
    QorSnapshotModelPreview view;
    QorSnapshotLight light;
};

TEST_F(PreviewGpu, ANameWithAFolderFindsTheCraftAndDrawsItLitWithItsGlowsOverTransparency)
{
    std::string failure;
    KelvoTexture *out = Render(0, &failure);
    ASSERT_NE(out, nullptr) << failure;
    // The target does not follow the 240 by 180 window of the view, but it has the same 4:3 shape.
    EXPECT_EQ(Kelvo_TextureGetWidth(out), 2048);
    EXPECT_EQ(Kelvo_TextureGetHeight(out), 1536);
    QorRemasterPreviewFrameInfo info;
    QorRemasterPreview_GetFrameInfo(&info);
    EXPECT_EQ(info.instances, 1u);
    const std::vector<float> px = demo_craft::ReadHalfPixels(out);
    demo_craft::DumpWhenAsked("VELMORA_DUMP_PREVIEW", px, 2048, 1536);
    size_t covered = 0, shades = 0;
    float last = -1;
    // Steps over 28 floats, thus one pixel in seven, which gives about 449,390 samples. The craft
    // must cover more than 8,987 of them and fewer than 224,694.
    for (size_t i = 0; i < px.size(); i += 4 * 7) {
        if (px[i + 3] < 0.5f) continue;
        ++covered;
        const float l = 0.2126f * px[i] + 0.7152f * px[i + 1] + 0.0722f * px[i + 2];
        // Counts jumps in luminance between covered samples in a row. A flat craft would count
        // once, for the start value of -1, and so fall far short of a twentieth of the covered
        // samples.
        shades += fabsf(l - last) > 0.01f;
        last = l;
    }
    const size_t all = px.size() / 28;
    EXPECT_GT(covered, all / 50) << "the craft covers part of the window";
    EXPECT_LT(covered, all / 2);
    EXPECT_GT(shades, covered / 20) << "shaded, not one flat colour";
    EXPECT_EQ(px[3], 0.0f) << "the corner is clear";
}

TEST_F(PreviewGpu, AModelWithoutAMeshStillGivesTheClearedPicture)
{
    snprintf(view.model_name, sizeof view.model_name, "FLIGHTMODELS\\NOSUCHCRAFT.OPT");
    std::string failure;
    KelvoTexture *out = Render(1, &failure);
    // A missing model is no error: the caller still gets a texture it can draw.
    ASSERT_NE(out, nullptr) << failure;
    QorRemasterPreviewFrameInfo info;
    QorRemasterPreview_GetFrameInfo(&info);
    EXPECT_EQ(info.instances, 0u);
    const std::vector<float> px = demo_craft::ReadHalfPixels(out);
    float most = 0;
    // The absolute value also catches negative colours in the float target; alpha is included.
    for (float v : px) most = fmaxf(most, fabsf(v));
    EXPECT_EQ(most, 0.0f) << "nothing but the transparent clear";
}

TEST_F(PreviewGpu, InvalidArgumentsGiveNothingWithoutFailingTheCommandBuffer)
{
    const struct {
        const char *name;
        int32_t slot;
        uint16_t w, h;
    } cases[] = {{"slot 4", 4, 240, 180}, {"slot -1", -1, 240, 180}, {"p = 0", 0, 0, 180}, {"q = 0", 0, 240, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        view.dest_w = c.w, view.dest_h = c.h;
        // Render overwrites this text, and it must come back empty: a refused argument leaves the
        // command buffer usable for other work.
        std::string failure = "unset";
        EXPECT_EQ(Render(c.slot, &failure), nullptr);
        EXPECT_EQ(failure, "");
    }
    // The null view needs a command buffer of its own, because Render always passes the fixture's
    // view. With nothing recorded it is cancelled.
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    EXPECT_EQ(QorRemasterPreview_Render(cb, nullptr, 0, nullptr, 0, nullptr), nullptr);
    EXPECT_FALSE(cb->failed);
    Kelvo_CancelCommandBuffer(cb);
}

TEST_F(PreviewGpu, AnotherMsaaCountRemakesTheSceneButKeepsTheSlotTargets)
{
    ASSERT_NE(Render(2), nullptr);
    KelvoTexture *slot_target = QorRemasterPreview_SlotTarget(2);
    ASSERT_NE(slot_target, nullptr);
    QorRemasterPreviewFrameInfo info;
    // The first render may build the scene; this second one at the same sample count has to reuse
    // it.
    ASSERT_NE(Render(2), nullptr);
    QorRemasterPreview_GetFrameInfo(&info);
    EXPECT_EQ(info.scene_created, 0) << "the same count keeps the scene";
    QorModernVideoOptions saved, msaa;
    QorRemaster_GetVideoOptions(&saved);
    msaa = saved;
    // The option check refuses FSR together with MSAA, so FSR is switched off in the same set.
    // MSAA level 1 stands for 2 samples.
    msaa.fsr_upscaling = 0, msaa.msaa = 1;
    QorRemaster_SetVideoOptions(&msaa);
    ASSERT_EQ(QorRemaster_MsaaSampleCount(), 2);
    KelvoTexture *out = Render(2);
    // The old options go back before the next check, so a failure there does not leave the changed
    // level to later tests.
    QorRemaster_SetVideoOptions(&saved);
    ASSERT_NE(out, nullptr);
    QorRemaster_GetVideoOptions(&msaa);
    QorRemasterPreview_GetFrameInfo(&info);
    EXPECT_EQ(info.scene_created, 1);
    EXPECT_EQ(info.msaa_samples, 2);
    // The same pointer as before shows that only the scene was rebuilt, so a holder of the slot's
    // texture can keep it.
    EXPECT_EQ(QorRemasterPreview_SlotTarget(2), slot_target);
}

}  // namespace
