// A full 640x480 front-end frame at 16 bits: run-length blits unclipped and with their left
// part clipped, raw transparent blits, and the present of the finished frame in each mode.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "host/qor_options.h"
#include "legacy_api/config.h"
#include "legacy_api/ddraw.h"

namespace {

// A screen-sized picture like a room's: a transparent surround, panels of flat colour and
// patches of detail.
FrontImageFrame room_frame()
{
    FrontImageFrame f = {};
    f.width = 640;
    f.height = 480;
    f.dataSize = 640 * 480;
    f.pixels = (uint8_t *)malloc((size_t)f.dataSize);
    uint32_t seed = 1;
    for (int32_t y = 0; y < 480; y++)
        for (int32_t x = 0; x < 640; x++) {
            // The fixed start value makes each call yield the same pixels, so the raw and
            // run-length frames hold the same picture.
            seed = seed * 1103515245u + 12345u;
            uint8_t v = 0;
            // At x = 100, y = 100 this gives 1 + (1 + 2) % 16 = 4. The two tests below can
            // overwrite it, and the last one wins, cutting holes of 0 through panels and detail
            // alike.
            if (x > 40 && x < 600 && y > 30 && y < 450) v = (uint8_t)(1 + (x / 64 + y / 48) % 16);
            if ((x / 16 + y / 16) % 5 == 0) v = (uint8_t)(1 + (seed >> 24) % 200);
            if ((x / 80 + y / 60) % 7 == 3) v = 0;
            f.pixels[y * 640 + x] = v;
        }
    for (uint32_t i = 0; i < 256; i++) f.colorTable[i] = i * 0x0841u;
    FrontImage_ComputeImageBounds(&f, &f.bounds);
    return f;
}

struct Frames {
    // Each frame has its own pixel allocation, so encoding one leaves the other raw.
    FrontImageFrame raw, rle;
    std::vector<uint16_t> target;
    Frames() : raw(room_frame()), rle(room_frame()), target(640 * 480)
    {
        // Replaces the computed right and bottom bounds with the picture's last column and row,
        // and must come before the encoding.
        rle.bounds.x1 = 639;
        rle.bounds.y1 = 479;
        FrontImage_CompressRLE(&rle);
    }
    // Points the shared drawing globals at this memory target; the present benchmark moves them to
    // the back buffer, so each blit benchmark calls this first. The pitch is in bytes: 640 pixels
    // of 2 bytes.
    void aim(int32_t clip_left)
    {
        g_drawSurfacePtr = (uint8_t *)target.data();
        g_drawSurfacePitch = 1280;
        g_displayBpp = 16;
        FrontendDisplay_ResetScreenClipRect();
        // Set after the reset so that the reset cannot replace it.
        g_clipMinX = clip_left;
    }
};

Frames &frames()
{
    static Frames f;
    return f;
}

void BM_RunLengthFrameUnclipped(benchmark::State &state)
{
    Frames &f = frames();
    f.aim(0);
    // No return is needed: after SkipWithError the loop below runs no iterations.
    if (!f.rle.isRle) state.SkipWithError("the room frame did not encode");
    for (auto _ : state) FrontImage_BlitClipped(&f.rle, 0, 0);
}

void BM_RunLengthFrameLeftClipped(benchmark::State &state)
{
    Frames &f = frames();
    f.aim(0);
    // At x = -217 the first 217 columns fall left of the clip edge at 0, leaving 423 to draw.
    for (auto _ : state) FrontImage_BlitClipped(&f.rle, -217, 0);
}

void BM_RawFrameTransparent(benchmark::State &state)
{
    Frames &f = frames();
    f.aim(0);
    for (auto _ : state) FrontImage_BlitClipped(&f.raw, 0, 0);
}

// 0 windowed, 1 full screen, 2 page flipping.
void BM_PresentFrame(benchmark::State &state)
{
    // Argument 0 sets only the first flag, 1 only the second, and 2 neither.
    g_optNoFullscreen = state.range(0) == 0;
    g_noPageFlip = state.range(0) == 1;
    g_displayBpp = 16;
    g_SetCursorPos = nullptr;
    FrontendDisplay_EnableOffscreenRestore();
    if (DirectDrawCreate(nullptr, &g_directDraw, nullptr) != DD_OK || !FrontendDisplay_InitSurfaces()) {
        state.SkipWithError("no front-end surfaces");
        return;
    }
    for (auto _ : state) {
        g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
        FrontImage_BlitClipped(&frames().rle, 0, 0);
        FrontendDisplay_PresentFrame();
    }
    // The surfaces go before the DirectDraw object, and all is torn down because each argument
    // sets up again.
    FrontendDisplay_FreeSurfaces();
    g_directDraw->vtbl->Release(g_directDraw);
    g_directDraw = nullptr;
    KelvoDx5_Shutdown();
}

}  // namespace

BENCHMARK(BM_RunLengthFrameUnclipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunLengthFrameLeftClipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawFrameTransparent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
