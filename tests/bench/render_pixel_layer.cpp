// The pixel-layer path of the present: a 640x480 CPU frame converted and uploaded every frame
// (8-bit paletted and 16-bit), and the skip when its generation did not change.
#include <SDL3/SDL_gpu.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_backend_internal.h"
#include "support/bench_main/bench_platform.h"

namespace {

KelvoTexture *g_target;

// An existing target means that the platform is already running. If creating the target failed,
// the pointer stays null and the next benchmark tries again.
int StartPlatform()
{
    if (g_target) return 1;
    if (!velmora_bench::StartPlatform()) return 0;
    KelvoRenderTargetDesc rt = {1920, 1080, KELVO_TEXTURE_FORMAT_RGBA8_SRGB, 1, 0, "bench"};
    g_target = Kelvo_CreateRenderTarget(&rt);
    return g_target != nullptr;
}

struct Frame {
    std::vector<uint8_t> pixels;
    uint8_t palette[256][4];
    KelvoPixelLayerDesc desc;
};

Frame MakeFrame(KelvoPixelFormat format, int bytes_per_pixel)
{
    Frame f = {};
    // 307,200 bytes for the paletted frame and 614,400 for the 16-bit one.
    f.pixels.resize(640u * 480u * (size_t)bytes_per_pixel);
    // The multiplier is odd, so each run of 256 bytes holds all 256 values and the paletted frame
    // uses its whole palette. Byte 9 is 279 cut to 23.
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = (uint8_t)(i * 31u);
    for (int i = 0; i < 256; ++i) {
        f.palette[i][0] = (uint8_t)i;
        f.palette[i][1] = (uint8_t)(255 - i);
        f.palette[i][2] = (uint8_t)(i * 7);
        f.palette[i][3] = 255;
    }
    f.desc.pixels = f.pixels.data();
    f.desc.width = 640;
    f.desc.height = 480;
    f.desc.pitch = 640 * bytes_per_pixel;
    f.desc.format = format;
    f.desc.palette = &f.palette[0][0];
    f.desc.generation = 1;
    f.desc.destination = {240, 0, 1440, 1080};  // the classic frame's place on the canvas
    f.desc.filter = 2;
    // The colour key belongs to the paletted path; the 16-bit frame goes without it.
    f.desc.color_key_enabled = format == KELVO_PIXEL_FORMAT_INDEX8;
    return f;
}

void PresentFrames(benchmark::State &state, KelvoPixelFormat format, int bytes_per_pixel, bool changing)
{
    if (!StartPlatform()) {
        state.SkipWithError("the platform did not start");
        return;
    }
    Frame frame = MakeFrame(format, bytes_per_pixel);
    for (auto _ : state) {
        // The generation, not the pixels, marks a frame as new: the bytes stay the same in both
        // modes. When it is left at 1, the frames after the first take the skip path.
        if (changing) frame.desc.generation++;
        // Clearing first keeps each present at exactly one layer; otherwise the submissions could
        // add up over the iterations.
        Kelvo_ClearRenderSubmissions();
        Kelvo_SubmitPixelLayer(&frame.desc);
        if (!KelvoRender_PresentInto(g_target)) {
            state.SkipWithError(Kelvo_RenderLastError());
            break;
        }
        // One frame in flight, as in the program.
        SDL_WaitForGPUIdle(g_kelvo.render.device);
    }
    // Counts the size of the source frame for each present, including those that skip the upload,
    // so the byte rate of the unchanged case is not a transfer rate.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)frame.pixels.size());
}

void BM_PalettedFrameEveryPresent(benchmark::State &state) { PresentFrames(state, KELVO_PIXEL_FORMAT_INDEX8, 1, true); }
void BM_Rgb565FrameEveryPresent(benchmark::State &state) { PresentFrames(state, KELVO_PIXEL_FORMAT_RGB565, 2, true); }
void BM_UnchangedGenerationSkipsUpload(benchmark::State &state)
{
    PresentFrames(state, KELVO_PIXEL_FORMAT_RGB565, 2, false);
}

BENCHMARK(BM_PalettedFrameEveryPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rgb565FrameEveryPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnchangedGenerationSkipsUpload)->Unit(benchmark::kMicrosecond);

}  // namespace
