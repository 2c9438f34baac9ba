// Command buffers: the sticky failure, chunked staging, the cycle registry, uploads and copies.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_test_util.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

class RenderCommands : public render_test::Platform {
   protected:
    KelvoBuffer *MakeBuffer(uint32_t size, int cycle = 0, uint32_t usage = KELVO_BUFFER_USAGE_VERTEX)
    {
        KelvoBufferDesc desc = {size, usage, cycle, "test"};
        return Kelvo_CreateBuffer(&desc);
    }
};

TEST_F(RenderCommands, ChunksStartAt64KiBAndDouble)
{
    KelvoBuffer *buffer = MakeBuffer(40960);
    std::vector<uint8_t> data(21u * 1024u * 1024u, 0x5A);
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->next_chunk_size, 65536u);
    // Ten 40 KiB uploads: 64 KiB holds one, then 128 KiB three, then 256 KiB six.
    const uint32_t sizes[] = {65536, 131072, 131072, 131072, 262144, 262144, 262144, 262144, 262144, 262144};
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(Kelvo_UploadBufferDataCmd(cb, buffer, 0, data.data(), 40960), 1) << Kelvo_RenderLastError();
        EXPECT_EQ(cb->chunks[cb->chunk_count - 1].size, sizes[i]) << "upload " << i;
    }
    EXPECT_EQ(cb->chunk_count, 3);
    EXPECT_EQ(cb->next_chunk_size, 524288u);
    KelvoUploadUsage usage;
    ASSERT_EQ(Kelvo_CommandBufferGetUploadUsage(cb, &usage), 1);
    EXPECT_EQ(usage.bytes_staged, 409600u);
    EXPECT_EQ(usage.chunk_bytes, 65536u + 131072u + 262144u);
    EXPECT_EQ(usage.upload_batches, 10u);
    EXPECT_EQ(usage.buffer_upload_regions, 10u);
    EXPECT_EQ(usage.largest_upload, 40960u);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    EXPECT_EQ(g_kelvo.render_stats.submits_with_chunks, 1u);

    // One 20 MiB upload: past the 16 MiB limit the chunk is the size rounded up to 64 KiB.
    KelvoBuffer *big = MakeBuffer(20971520);
    cb = Kelvo_AcquireCommandBuffer();
    ASSERT_EQ(Kelvo_UploadBufferDataCmd(cb, big, 0, data.data(), 20971520), 1) << Kelvo_RenderLastError();
    EXPECT_EQ(cb->chunks[0].size, 21037056u);
    EXPECT_EQ(cb->next_chunk_size, 65536u);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    Kelvo_DestroyBuffer(big);
    Kelvo_DestroyBuffer(buffer);
}

TEST_F(RenderCommands, BatchPacksRegionsAt16ByteOffsetsAndReachesTheGpu)
{
    // A texture batch of two regions lands in one slice and one copy pass; read it back.
    KelvoRenderTargetDesc rt = {4, 2, KELVO_TEXTURE_FORMAT_RGBA8, 1, KELVO_TEXTURE_USAGE_UPLOAD, "rt"};
    KelvoTexture *target = Kelvo_CreateRenderTarget(&rt);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->layer_count, 0);
    KelvoTextureDesc td = {4, 2, 1, KELVO_TEXTURE_FORMAT_BGRA8, KELVO_TEXTURE_USAGE_UPLOAD | 0x01, 0, "t"};
    KelvoTexture *texture = Kelvo_CreateTexture(&td);
    uint16_t row565[3] = {0xF800, 0x0000, 0x001F};
    uint8_t indices[4] = {1, 1, 2, 2};
    uint8_t palette[256][4] = {};
    palette[1][0] = 200;  // red
    palette[2][2] = 100;  // blue
    palette[1][3] = palette[2][3] = 255;
    KelvoTextureUpload regions[2] = {};
    regions[0].texture = texture;
    regions[0].width = 3;
    regions[0].height = 1;
    regions[0].pixels = row565;
    regions[0].pitch = 6;
    regions[0].pixel_format = KELVO_PIXEL_FORMAT_RGB565;
    regions[1].texture = texture;
    regions[1].y = 1;
    regions[1].width = 4;
    regions[1].height = 1;
    regions[1].pixels = indices;
    regions[1].pitch = 4;
    regions[1].pixel_format = KELVO_PIXEL_FORMAT_INDEX8;
    regions[1].palette = &palette[0][0];
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    ASSERT_EQ(Kelvo_UploadTextureBatchCmd(cb, regions, 2), 1) << Kelvo_RenderLastError();
    EXPECT_EQ(cb->chunks[0].used, 16u + 16u);  // 12 bytes, then 16 at offset 16
    EXPECT_EQ(cb->upload_batches, 1u);
    EXPECT_EQ(cb->texture_upload_regions, 2u);
    KelvoTextureCopy copy = {texture, 0, 0, 0, 0, target, 0, 0, 0, 0, 4, 2, 0};
    ASSERT_EQ(Kelvo_CopyTextureCmd(cb, &copy), 1);
    ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    std::vector<uint8_t> got = render_test::ReadBytes(target);  // the copy keeps BGRA bytes
    const uint8_t red[4] = {0, 0, 255, 255}, black[4] = {0, 0, 0, 255}, blue[4] = {255, 0, 0, 255};
    EXPECT_EQ(memcmp(&got[0], red, 4), 0);
    EXPECT_EQ(memcmp(&got[4], black, 4), 0);
    EXPECT_EQ(memcmp(&got[8], blue, 4), 0);
    const uint8_t p1[4] = {0, 0, 200, 255}, p2[4] = {100, 0, 0, 255};
    EXPECT_EQ(memcmp(&got[16], p1, 4), 0);
    EXPECT_EQ(memcmp(&got[28], p2, 4), 0);

    // Render targets take no uploads (layer count 0); regions outside the mip are refused.
    KelvoTextureUpload bad = regions[0];
    bad.texture = target;
    cb = Kelvo_AcquireCommandBuffer();
    EXPECT_EQ(Kelvo_UploadTextureDataCmd(cb, &bad), 0);
    EXPECT_STREQ(cb->failure, "Invalid texture upload descriptor at batch index 0");
    Kelvo_CancelCommandBuffer(cb);
    KelvoTextureUpload outside[2] = {regions[0], regions[0]};
    outside[1].x = 2;
    cb = Kelvo_AcquireCommandBuffer();
    EXPECT_EQ(Kelvo_UploadTextureBatchCmd(cb, outside, 2), 0);
    EXPECT_STREQ(cb->failure, "Invalid texture upload descriptor at batch index 1");
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 0);
    KelvoTextureUpload unpaletted = regions[1];
    unpaletted.palette = nullptr;
    cb = Kelvo_AcquireCommandBuffer();
    EXPECT_EQ(Kelvo_UploadTextureDataCmd(cb, &unpaletted), 0);
    EXPECT_STREQ(cb->failure, "Texture pixel conversion failed at batch index 0");
    Kelvo_CancelCommandBuffer(cb);
    Kelvo_DestroyTexture(texture);
    Kelvo_DestroyRenderTarget(target);
}

TEST_F(RenderCommands, StickyFailureRefusesTheWholeSubmission)
{
    KelvoRenderTargetDesc rt = {2, 1, KELVO_TEXTURE_FORMAT_RGBA8, 1, KELVO_TEXTURE_USAGE_UPLOAD, "rt"};
    KelvoTexture *target = Kelvo_CreateRenderTarget(&rt);
    KelvoTextureDesc td = {2, 1, 1, KELVO_TEXTURE_FORMAT_RGBA8, 0x09, 0, "t"};
    KelvoTexture *texture = Kelvo_CreateTexture(&td);
    uint32_t green[2] = {0xFF00FF00u, 0xFF00FF00u};
    KelvoTextureUpload up = {};
    up.texture = texture;
    up.width = 2;
    up.height = 1;
    up.pixels = green;
    up.pitch = 8;
    up.pixel_format = KELVO_PIXEL_FORMAT_ABGR8888;
    KelvoTextureCopy copy = {texture, 0, 0, 0, 0, target, 0, 0, 0, 0, 2, 1, 0};
    // A new target's storage holds whatever its memory held last (an earlier case's green, say),
    // so it is cleared to red before the failed copy is shown not to have reached it.
    uint32_t red[2] = {0xFF0000FFu, 0xFF0000FFu};
    KelvoTexture *red_texture = Kelvo_CreateTexture(&td);
    KelvoTextureUpload clear = up;
    clear.texture = red_texture;
    clear.pixels = red;
    KelvoTextureCopy clear_copy = copy;
    clear_copy.source = red_texture;
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    ASSERT_EQ(Kelvo_UploadTextureDataCmd(cb, &clear), 1);
    ASSERT_EQ(Kelvo_CopyTextureCmd(cb, &clear_copy), 1);
    ASSERT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    Kelvo_DestroyTexture(red_texture);
    ASSERT_EQ(render_test::ReadBytes(target)[1], 0);
    ASSERT_EQ(g_kelvo.render_stats.command_buffer_failures, 0u);

    // A non-cycling write followed by a cycling one: the command buffer fails, and nothing of
    // it reaches the GPU, not even the copy recorded before the failure.
    cb = Kelvo_AcquireCommandBuffer();
    ASSERT_EQ(Kelvo_UploadTextureDataCmd(cb, &up), 1);
    ASSERT_EQ(Kelvo_CopyTextureCmd(cb, &copy), 1);
    KelvoTextureUpload cycling = up;
    cycling.cycle = 1;
    {
        LogCapture log;
        EXPECT_EQ(Kelvo_UploadTextureDataCmd(cb, &cycling), 0);
        EXPECT_EQ(log.Count("Upload destination was cycled after an earlier non-cycling write"), 1);
    }
    EXPECT_EQ(cb->failed, 1);
    EXPECT_STREQ(cb->failure, "GPU command buffer recording failed");
    EXPECT_EQ(g_kelvo.render_stats.command_buffer_failures, 1u);
    // Later failures keep the first message and count nothing more; uploads are refused.
    Kelvo_CommandBufferSetFailure(cb, "something else");
    EXPECT_STREQ(cb->failure, "GPU command buffer recording failed");
    EXPECT_EQ(g_kelvo.render_stats.command_buffer_failures, 1u);
    EXPECT_EQ(Kelvo_UploadTextureDataCmd(cb, &up), 0);
    EXPECT_EQ(Kelvo_CopyTextureCmd(cb, &copy), 0);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 0);
    std::vector<uint8_t> got = render_test::ReadBytes(target);
    EXPECT_EQ(got[1], 0) << "the failed command buffer's copy must not have run";

    // Cycling first, then the same destination again: both land in the same fresh storage.
    cb = Kelvo_AcquireCommandBuffer();
    EXPECT_EQ(Kelvo_UploadTextureDataCmd(cb, &cycling), 1);
    EXPECT_EQ(Kelvo_UploadTextureDataCmd(cb, &cycling), 1);
    EXPECT_EQ(Kelvo_UploadTextureDataCmd(cb, &up), 1);
    EXPECT_EQ(cb->cycle_count, 1);
    EXPECT_EQ(cb->cycles[0].cycled, 1);
    EXPECT_EQ(Kelvo_CopyTextureCmd(cb, &copy), 1);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    EXPECT_EQ(render_test::ReadBytes(target)[1], 255);

    // Caller failures use their message, or the default for none.
    cb = Kelvo_AcquireCommandBuffer();
    Kelvo_CommandBufferSetFailure(cb, nullptr);
    EXPECT_STREQ(Kelvo_RenderLastError(), "GPU command-buffer preparation failed");
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 0);
    Kelvo_DestroyTexture(texture);
    Kelvo_DestroyRenderTarget(target);
}

TEST_F(RenderCommands, OpenPassesRefuseUploadsAndSubmission)
{
    KelvoTexture *target = render_test::MakeTarget(4, 4, KELVO_TEXTURE_FORMAT_RGBA8);
    KelvoBuffer *buffer = MakeBuffer(64, 1);
    uint8_t data[16] = {};
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    KelvoRenderPassDesc pd = {};
    pd.color_target = target;
    pd.command_buffer = cb;
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&pd);
    ASSERT_NE(pass, nullptr) << Kelvo_RenderLastError();
    EXPECT_EQ(Kelvo_UploadBufferDataCmd(cb, buffer, 0, data, 16), 0);
    EXPECT_STREQ(cb->failure, "Buffer uploads require an owned command buffer with no active render or compute pass");
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 0);  // cancels and frees, pass and all
    SDL_free(pass);                               // the wrapper of a pass that was never ended

    // Open render pass at submission.
    cb = Kelvo_AcquireCommandBuffer();
    pd.command_buffer = cb;
    pass = Kelvo_BeginRenderPass(&pd);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 0);
    EXPECT_STREQ(Kelvo_RenderLastError(), "Cannot submit a command buffer with an active render pass");
    SDL_free(pass);

    // The one-shot helpers submit on their own and count as one-shot.
    memset(&g_kelvo.render_stats, 0, sizeof g_kelvo.render_stats);
    EXPECT_EQ(Kelvo_UploadBufferData(buffer, 16, data, 16), 1);
    EXPECT_EQ(Kelvo_UploadBufferData(buffer, 60, data, 16), 0);  // past the end
    EXPECT_STREQ(Kelvo_RenderLastError(), "Invalid buffer upload descriptor at batch index 0");
    EXPECT_EQ(g_kelvo.render_stats.one_shot_submits_with_chunks, 1u);
    EXPECT_EQ(g_kelvo.render_stats.submits_with_chunks, 1u);
    EXPECT_EQ(g_kelvo.render_stats.buffer_upload_regions, 1u);

    // 16-bit depth uploads: size must match exactly.
    KelvoRenderTargetDesc dd = {4, 4, KELVO_TEXTURE_FORMAT_D16, 1, 0, "depth"};
    KelvoTexture *depth = Kelvo_CreateDepthTarget(&dd);
    uint16_t depths[16] = {};
    cb = Kelvo_AcquireCommandBuffer();
    EXPECT_EQ(Kelvo_UploadDepthTargetD16RegionCmd(cb, depth, 0, 0, 4, 4, depths, 32), 1) << Kelvo_RenderLastError();
    EXPECT_EQ(Kelvo_UploadDepthTargetD16RegionCmd(cb, depth, 0, 0, 4, 4, depths, 30), 0);
    EXPECT_EQ(cb->failed, 0);
    EXPECT_EQ(Kelvo_SubmitCommandBuffer(cb), 1);
    Kelvo_DestroyDepthTarget(depth);
    Kelvo_DestroyBuffer(buffer);
    Kelvo_DestroyRenderTarget(target);
}

}  // namespace
