// The frame loop's road through the backend in a real window: begin the frame, submit, present.
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/events.h"
#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_test_util.h"

namespace {

TEST(RenderWindow, FrameLoopPresentsLetterboxedLayers)
{
    // A 4:3 window under a 16:9 canvas: bars above and below the presentation rectangle.
    KelvoInitDesc desc = render_test::PlatformDesc(800, 600);
    desc.has_clear_color = 1;
    desc.clear_color[0] = 0.1f;
    desc.clear_color[1] = 0.5f;
    desc.clear_color[2] = 0.2f;
    desc.clear_color[3] = 1.0f;
    ASSERT_EQ(Kelvo_Init(&desc), 1);
    KelvoRect content;
    ASSERT_EQ(Kelvo_GetContentPixelRect(&content), 1);
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(g_kelvo.window, &w, &h);
    EXPECT_EQ(content.w, w);
    EXPECT_LT(content.h, h);
    EXPECT_GT(content.y, 0);
    EXPECT_EQ(Kelvo_CanRenderDirectToSwapchain(w, h), 0);

    // A 4x2 frame of colours stretched over the whole canvas, in changing shades.
    std::vector<uint32_t> pixels = {0xFF2020E0u, 0xFF20E020u, 0xFFE02020u, 0xFFE0E0E0u,
                                    0xFF000000u, 0xFF808080u, 0xFF00FFFFu, 0xFFFF00FFu};
    KelvoPixelLayerDesc layer = {};
    layer.pixels = pixels.data();
    layer.width = 4;
    layer.height = 2;
    layer.pitch = 16;
    layer.format = KELVO_PIXEL_FORMAT_ABGR8888;
    layer.filter = 1;
    layer.destination = {0, 0, 1920, 1080};
    for (int frame = 0; frame < 90; ++frame) {
        Kelvo_BeginFrame();
        ASSERT_EQ(g_kelvo.render.layer_count, 0);
        layer.generation = (uint32_t)frame / 30 + 1;
        pixels[5] = 0xFF000000u | (uint32_t)(frame / 30) * 0x00404040u;
        ASSERT_NE(Kelvo_SubmitPixelLayer(&layer), 0u) << Kelvo_RenderLastError();
        ASSERT_EQ(Kelvo_Present(), 1) << Kelvo_RenderLastError();
    }
    KelvoRenderDataStats stats;
    Kelvo_GetRenderDataStats(&stats);
    EXPECT_EQ(stats.uniform_bytes, 0u) << "the same layer as the frame before: the kept picture shown again";
    // A frame that changes is drawn again: one layer.
    Kelvo_BeginFrame();
    layer.generation = 100;
    pixels[5] = 0xFF102030u;
    ASSERT_NE(Kelvo_SubmitPixelLayer(&layer), 0u) << Kelvo_RenderLastError();
    ASSERT_EQ(Kelvo_Present(), 1) << Kelvo_RenderLastError();
    Kelvo_GetRenderDataStats(&stats);
    EXPECT_EQ(stats.uniform_bytes, 48u);  // one layer drawn this frame
    EXPECT_EQ(stats.largest_uniform_push, 48u);
    EXPECT_EQ(Kelvo_FatalErrorRequested(), 0);
    Kelvo_Shutdown();
}

}  // namespace
