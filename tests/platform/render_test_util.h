// Shared by the GPU backend tests: a started platform (window, device, backend) and an RGBA8
// read-back of colour render targets.
#pragma once

#include <SDL3/SDL_gpu.h>
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "platform/kelvo.h"
#include "platform/render_backend.h"

namespace render_test {

// Gives GPU tests a started platform and a way to bring a rendered picture back to the CPU. The
// fixture starts the platform with the default description before each test and shuts it down
// afterwards; a test needing its own window size can start it from the same description itself.
// The target and read-back helpers work only while the platform is up, as the read-back takes its
// device from the global g_kelvo.
inline KelvoInitDesc PlatformDesc(int window_width = 0, int window_height = 0)
{
    KelvoInitDesc desc = {};
    desc.organisation = "Ostrevan";
    desc.application_name = "VelmoraRenderTest";
    desc.shader_folder = "shaders";
    desc.window_title = "render test";
    desc.window_width = window_width;
    desc.window_height = window_height;
    desc.logical_width = 1920;
    desc.logical_height = 1080;
    desc.presentation_mode = 1;
    return desc;
}

class Platform : public ::testing::Test {
   protected:
    void SetUp() override
    {
        KelvoInitDesc desc = PlatformDesc();
        // A fatal failure here skips the test body, but gtest still runs TearDown, so
        // Kelvo_Shutdown also follows a failed start.
        ASSERT_EQ(Kelvo_Init(&desc), 1);
        ASSERT_NE(g_kelvo.render.device, nullptr);
    }
    void TearDown() override { Kelvo_Shutdown(); }
};

// Downloads a colour target of `pixel_bytes` a texel as bytes in its own order, rows tightly packed.
inline std::vector<uint8_t> ReadTexels(const KelvoTexture *target, uint32_t pixel_bytes)
{
    SDL_GPUDevice *device = g_kelvo.render.device;
    // A 3x1 RGBA8 target needs 3 * 1 * 4 = 12 bytes.
    uint32_t size = (uint32_t)(target->width * target->height) * pixel_bytes;
    std::vector<uint8_t> out;
    SDL_GPUTransferBufferCreateInfo info = {};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD;
    info.size = size;
    SDL_GPUTransferBuffer *transfer = SDL_CreateGPUTransferBuffer(device, &info);
    SDL_GPUCommandBuffer *cmd = SDL_AcquireGPUCommandBuffer(device);
    SDL_GPUCopyPass *copy = SDL_BeginGPUCopyPass(cmd);
    SDL_GPUTextureRegion region = {};
    region.texture = target->texture;
    region.w = (Uint32)target->width;
    region.h = (Uint32)target->height;
    region.d = 1;
    // Row length and layer height stay 0, which SDL takes as tightly packed.
    SDL_GPUTextureTransferInfo dest = {};
    dest.transfer_buffer = transfer;
    SDL_DownloadFromGPUTexture(copy, &region, &dest);
    SDL_EndGPUCopyPass(copy);
    SDL_GPUFence *fence = SDL_SubmitGPUCommandBufferAndAcquireFence(cmd);
    // The copy runs asynchronously; mapping before the fence signals could read bytes not yet
    // written.
    SDL_WaitForGPUFences(device, true, &fence, 1);
    SDL_ReleaseGPUFence(device, fence);
    const uint8_t *mapped = (const uint8_t *)SDL_MapGPUTransferBuffer(device, transfer, false);
    // Copied out now, since the mapped pointer is invalid after the unmap.
    out.assign(mapped, mapped + size);
    SDL_UnmapGPUTransferBuffer(device, transfer);
    SDL_ReleaseGPUTransferBuffer(device, transfer);
    return out;
}

// An RGBA8/BGRA8 colour target.
inline std::vector<uint8_t> ReadBytes(const KelvoTexture *target) { return ReadTexels(target, 4); }

inline KelvoTexture *MakeTarget(int w, int h, KelvoTextureFormat format)
{
    // One sample and no extra usage; the caller releases the result with
    // Kelvo_DestroyRenderTarget.
    KelvoRenderTargetDesc desc = {w, h, format, 1, 0, "test target"};
    return Kelvo_CreateRenderTarget(&desc);
}

}  // namespace render_test
