// The upscaler's dispatch recording of one frame on a GPU layer without a device, per shader
// profile: the compute jobs the backend records and the instructions a frame takes (where the
// machine counts them). Nothing is allocated per frame.
#include <benchmark/benchmark.h>

#include "scene/fsr3_fake_gpu.h"
#include "scene/temporal_upscaler.h"
#include "support/instruction_counter.h"

namespace {

using fsr3_fake::FakeGpu;
using velmora_test::InstructionCounter;

// Everything but the dispatch is set up once per shader profile, outside the loop. The counted
// span holds only ffxFsr3UpscalerContextDispatch, so creating the pipelines and the fake textures
// does not show in the instructions per frame.
void BM_DispatchRecording(benchmark::State &state)
{
    // The fake must stand before the backend is created and stays installed until everything made
    // through it has been released.
    FakeGpu gpu;
    gpu.Install();
    KelvoFsr3Backend *backend = KelvoFsr3Backend_Create((int32_t)state.range(0), 0);
    static FfxFsr3UpscalerContext context;
    FfxFsr3UpscalerContextDescription desc = {};
    desc.flags = FFX_FSR3UPSCALER_ENABLE_HIGH_DYNAMIC_RANGE | FFX_FSR3UPSCALER_ENABLE_DEPTH_INVERTED |
                 FFX_FSR3UPSCALER_ENABLE_DEPTH_INFINITE;
    desc.max_render_width = 1280, desc.max_render_height = 720;
    desc.max_upscale_width = 1920, desc.max_upscale_height = 1080;
    // The order matters: the interface is written into desc before the context is created from it,
    // and initialization is finished only once the context exists. A failing step stops the later
    // ones.
    if (!backend || KelvoFsr3Backend_GetInterface(backend, &desc.backend_interface) != FFX_OK ||
        ffxFsr3UpscalerContextCreate(&context, &desc) != FFX_OK || !KelvoFsr3Backend_FinishInitialization(backend)) {
        state.SkipWithError("the upscaler context could not be made");
        KelvoFsr3Backend_Destroy(backend);
        gpu.Uninstall();
        return;
    }
    const uint32_t read = KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_COMPUTE_READ;
    const uint32_t write = read | KELVO_TEXTURE_USAGE_COMPUTE_WRITE;
    // The order is relied on by index below: 0 to 2 are the frame's inputs, 3 and 4 the dilated
    // targets at render size, and 5 the output at 1.5 times the render size on each axis.
    KelvoTexture *textures[] = {
        FakeGpu::Texture(1280, 720, 1, KELVO_TEXTURE_FORMAT_RGBA16F, read),
        FakeGpu::Texture(1280, 720, 1, KELVO_TEXTURE_FORMAT_R32F, read),
        FakeGpu::Texture(1280, 720, 1, KELVO_TEXTURE_FORMAT_RG16F, read),
        FakeGpu::Texture(1280, 720, 1, KELVO_TEXTURE_FORMAT_R32F, write),
        FakeGpu::Texture(1280, 720, 1, KELVO_TEXTURE_FORMAT_RG16F, write),
        FakeGpu::Texture(1920, 1080, 1, KELVO_TEXTURE_FORMAT_RGBA16F, write),
    };
    // One 4-byte element per render pixel: 1280 x 720 x 4 = 3,686,400 bytes, matching the stride
    // of 4 given to the buffer resource.
    KelvoBufferDesc depth_desc = {1280u * 720u * 4u, KELVO_BUFFER_USAGE_COMPUTE_READ, 0, "depth"};
    KelvoBuffer *depth = KelvoFsr3Backend_Gpu()->create_buffer(&depth_desc);
    FfxFsr3UpscalerDispatchDescription d = {};
    d.command_list = &gpu.command_buffer;
    d.color = KelvoFsr3Backend_TextureResource(textures[0], L"color", FFX_RESOURCE_STATE_COMPUTE_READ);
    d.depth = KelvoFsr3Backend_TextureResource(textures[1], L"depth", FFX_RESOURCE_STATE_COMPUTE_READ);
    d.motion_vectors = KelvoFsr3Backend_TextureResource(textures[2], L"motion", FFX_RESOURCE_STATE_COMPUTE_READ);
    d.dilated_depth = KelvoFsr3Backend_TextureResource(textures[3], L"dilated depth", 1);
    d.dilated_motion_vectors = KelvoFsr3Backend_TextureResource(textures[4], L"dilated motion", 1);
    d.reconstructed_previous_nearest_depth = KelvoFsr3Backend_BufferResource(depth, 4, L"reconstructed", 1);
    d.output = KelvoFsr3Backend_TextureResource(textures[5], L"output", 1);
    d.render_width = 1280, d.render_height = 720, d.upscale_width = 1920, d.upscale_height = 1080;
    d.enable_sharpening = 1, d.sharpness = 0.5f;
    d.frame_time_delta = 16.6f, d.pre_exposure = 1.0f;
    // Near and far are swapped to agree with the inverted, infinite depth flags of the context:
    // the near value is almost the largest float and the far value is the small one.
    d.camera_near = 3.4e38f, d.camera_far = 0.1f, d.camera_fov_angle_vertical = 1.2f;
    InstructionCounter counter;
    int64_t instructions = 0;
    size_t passes = 0;
    for (auto _ : state) {
        // Cleared for each frame, so the size read after the dispatch is one frame's passes and
        // not a running sum.
        gpu.passes.clear();
        KelvoFsr3Backend_BeginDispatch(backend);
        counter.start();
        const FfxErrorCode code = ffxFsr3UpscalerContextDispatch(&context, &d);
        const int64_t n = counter.stop();
        if (code != FFX_OK) state.SkipWithError("the dispatch failed");
        // A count that is not positive is left out; if none comes, the instruction counter is not
        // reported at all.
        if (n > 0) instructions += n;
        passes = gpu.passes.size();
    }
    state.counters["compute_passes"] = (double)passes;
    if (instructions > 0) state.counters["instructions_per_frame"] = (double)instructions / (double)state.iterations();
    // The context goes before the backend it dispatches through.
    ffxFsr3UpscalerContextDestroy(&context);
    KelvoFsr3Backend_Destroy(backend);
    KelvoFsr3Backend_Gpu()->destroy_buffer(depth);
    for (KelvoTexture *t : textures) FakeGpu::Free(t);
    gpu.Uninstall();
}
BENCHMARK(BM_DispatchRecording)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
