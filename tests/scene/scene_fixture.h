// The scene tests' fixture: a started platform on lavapipe, one scene, a camera looking down +z,
// and one frame recorded and submitted at a time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render_test_util.h"
#include "scene/scene.h"
#include "scene/scene_mesh.h"

namespace scene_test {

// The RGBA8 pixel at (x, y) of a target.
inline std::vector<int> Pixel(KelvoTexture *target, int x, int y)
{
    std::vector<uint8_t> bytes = render_test::ReadBytes(target);
    size_t at = ((size_t)y * (size_t)target->width + (size_t)x) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

// A mesh record without GPU data: enough for the instance arrays and the storage.
inline const KelvoSceneMesh *FakeMesh()
{
    static const KelvoSceneMesh mesh = {};
    return &mesh;
}

class SceneRender : public render_test::Platform {
   protected:
    void TearDown() override
    {
        KelvoScene_Destroy(scene);
        render_test::Platform::TearDown();
    }
    // The colour format defaults to RGBA16F with temporal upscaling (as the flight's), else RGBA8.
    void Create(int32_t w, int32_t h, int32_t temporal = 0, int32_t normals = 0,
                KelvoTextureFormat format = KELVO_TEXTURE_FORMAT_NONE)
    {
        // The upscaler and motion blur need the normal target.
        if (format == KELVO_TEXTURE_FORMAT_NONE)
            format = temporal ? KELVO_TEXTURE_FORMAT_RGBA16F : KELVO_TEXTURE_FORMAT_RGBA8;
        KelvoSceneDesc desc = {w, h, format, temporal != 0 || normals, 1, temporal, 0.0f, 0.0f};
        scene = KelvoScene_Create(&desc);
        ASSERT_NE(scene, nullptr);
    }
    static KelvoSceneCamera Camera()
    {
        KelvoSceneCamera camera = {};
        camera.orientation[0] = 1.0f;
        camera.half_angle_x = camera.half_angle_y = 0.7f;
        return camera;
    }
    // Records and submits one frame; the render's result.
    int RenderFrame(std::string *failure = nullptr)
    {
        KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
        EXPECT_NE(cb, nullptr);
        int ok = KelvoScene_Render(scene, cb);
        if (failure) *failure = cb->failed ? cb->failure : "";
        if (ok)
            EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
        else
            Kelvo_CancelCommandBuffer(cb);
        return ok;
    }
    KelvoScene *scene = nullptr;
};

}  // namespace scene_test
