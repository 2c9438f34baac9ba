// Textures, render and depth targets, buffers, samplers and the 16-bit read-back.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_backend_internal.h"
#include "platform/render_test_util.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

// Checks what the render backend makes and what it refuses, on a platform that the shared fixture
// starts before each test and shuts down after it. Most tests walk a table: build a descriptor
// from a row, call the create function, compare the outcome with the row, then release what was
// made. Refusals show up as a null result plus either a captured log line or the text of
// Kelvo_RenderLastError, which is read straight after the failing call because it holds just the
// latest error. The last test goes further, drawing known pixels and reading them back as 16-bit
// values.
class RenderResources : public render_test::Platform {};

TEST_F(RenderResources, TextureCreationAndRefusals)
{
    struct Case {
        int w, h, mips;
        KelvoTextureFormat format;
        uint32_t usage;
        int cube;
        // Made and logged are separate because a refusal can be silent: usage 0x08 must give null
        // and one log line, usage 0 must give null and none.
        bool made;
        bool logged;  // the "Unsupported Kelvo texture" line
    };
    // The row notes give the usage bits: 0x01 sampled, 0x02 colour target, 0x04 depth target, 0x08
    // upload. So 0x0B on the five-mip row asks for sampled, colour target and upload together.
    const Case cases[] = {
        {16, 16, 1, KELVO_TEXTURE_FORMAT_RGBA8, 0x09, 0, true, false},   // sampled + upload
        {16, 16, 1, KELVO_TEXTURE_FORMAT_RGBA8, 0x08, 0, false, true},   // upload alone maps to nothing
        {16, 16, 1, KELVO_TEXTURE_FORMAT_RGBA8, 0x10, 0, false, true},   // meaningless flag only
        {16, 16, 1, KELVO_TEXTURE_FORMAT_RGBA8, 0x00, 0, false, false},  // usage 0: silent
        {0, 16, 1, KELVO_TEXTURE_FORMAT_RGBA8, 0x01, 0, false, false},
        {16, -1, 1, KELVO_TEXTURE_FORMAT_RGBA8, 0x01, 0, false, false},
        {16, 16, 1, 0, 0x01, 0, false, true},
        {16, 16, 1, 31, 0x01, 0, false, true},
        {16, 16, 1, KELVO_TEXTURE_FORMAT_D16, 0x04, 0, true, false},
        {16, 16, 1, KELVO_TEXTURE_FORMAT_RGBA8, 0x04, 0, false, false},  // depth usage, colour format
        {16, 16, 1, KELVO_TEXTURE_FORMAT_D32F, 0x06, 0, false, false},   // depth and colour target
        {16, 16, 1, KELVO_TEXTURE_FORMAT_D24, 0x02, 0, false, false},    // colour target, depth format
        {16, 16, 1, KELVO_TEXTURE_FORMAT_BC1, 0x02, 0, false, false},    // colour target, compressed
        {16, 16, 1, KELVO_TEXTURE_FORMAT_BC7, 0x09, 0, true, false},
        {16, 16, 5, KELVO_TEXTURE_FORMAT_BGRA8_SRGB, 0x0B, 0, true, false},
        {8, 8, 0, KELVO_TEXTURE_FORMAT_RGBA16F, 0x09, 1, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << c.format << " usage " << c.usage);
        // Built anew for every row and before the create call, so the count below covers this
        // row's messages alone.
        LogCapture log;
        KelvoTextureDesc desc = {c.w, c.h, c.mips, c.format, c.usage, c.cube, "case"};
        KelvoTexture *t = Kelvo_CreateTexture(&desc);
        EXPECT_EQ(t != nullptr, c.made);
        EXPECT_EQ(log.Count("Unsupported Kelvo texture", SDL_LOG_PRIORITY_ERROR), c.logged ? 1 : 0);
        // A refused row has no texture to inspect or destroy.
        if (!t) continue;
        EXPECT_EQ(Kelvo_TextureGetWidth(t), c.w);
        EXPECT_EQ(Kelvo_TextureGetFormat(t), c.format);
        EXPECT_EQ(Kelvo_TextureGetUsage(t), c.usage);
        // A mip count of 0 is reported as 1, as in the 8x8 cube row; the 16x16 row with 5 levels
        // (16, 8, 4, 2, 1) keeps its 5.
        EXPECT_EQ(Kelvo_TextureGetMipCount(t), c.mips > 1 ? c.mips : 1);
        EXPECT_EQ(t->layer_count, c.cube ? 6 : 1);
        // The owned mark separates these textures from render targets, which are expected to carry
        // 0 and to survive Kelvo_DestroyTexture.
        EXPECT_EQ(t->owned, 1);
        EXPECT_EQ(t->sample_count, 1);
        Kelvo_DestroyTexture(t);
    }
    // Null is tolerated throughout: no descriptor gives no texture, the width of no texture is 0,
    // and destroying it does nothing.
    EXPECT_EQ(Kelvo_CreateTexture(nullptr), nullptr);
    EXPECT_EQ(Kelvo_TextureGetWidth(nullptr), 0);
    Kelvo_DestroyTexture(nullptr);
}

TEST_F(RenderResources, FormatTableAndSupportQueries)
{
    // Every member of the table is known to SDL; the everyday ones work on any device.
    for (KelvoTextureFormat f = 1; f <= 30; ++f)
        EXPECT_NE(KelvoRender_SdlTextureFormat(f), SDL_GPU_TEXTUREFORMAT_INVALID) << f;
    // 0 and 31 are the neighbours of the valid range 1 to 30, so a lookup that misses a bounds
    // check at either end fails here.
    EXPECT_EQ(KelvoRender_SdlTextureFormat(0), SDL_GPU_TEXTUREFORMAT_INVALID);
    EXPECT_EQ(KelvoRender_SdlTextureFormat(31), SDL_GPU_TEXTUREFORMAT_INVALID);
    // The loop above would still pass if entries were swapped, since it asks only that each one is
    // valid. These two pin a number to its exact SDL format.
    EXPECT_EQ(KelvoRender_SdlTextureFormat(17), SDL_GPU_TEXTUREFORMAT_R11G11B10_UFLOAT);
    EXPECT_EQ(KelvoRender_SdlTextureFormat(28), SDL_GPU_TEXTUREFORMAT_BC6H_RGB_UFLOAT);
    // 0x03 is sampled plus colour target. Upload alone, 0x08, is unsupported here just as it is
    // refused at creation.
    EXPECT_EQ(Kelvo_TextureFormatSupported(KELVO_TEXTURE_FORMAT_RGBA8, 0x03), 1);
    EXPECT_EQ(Kelvo_TextureFormatSupported(KELVO_TEXTURE_FORMAT_RGBA8, 0x08), 0);
    EXPECT_EQ(Kelvo_TextureFormatSupported(99, 0x01), 0);
    EXPECT_EQ(Kelvo_TextureFormatSupportsSampleCount(KELVO_TEXTURE_FORMAT_RGBA8, 1), 1);
    // SDL offers 1, 2, 4 and 8 samples, so 3 must be turned down for a format that is itself fine;
    // format 0 fails even with one sample.
    EXPECT_EQ(Kelvo_TextureFormatSupportsSampleCount(KELVO_TEXTURE_FORMAT_RGBA8, 3), 0);
    EXPECT_EQ(Kelvo_TextureFormatSupportsSampleCount(0, 1), 0);
    for (KelvoTextureFormat f : {2, 4, 22, 24, 30}) EXPECT_TRUE(KelvoRender_IsSrgbFormat(f));
    EXPECT_FALSE(KelvoRender_IsSrgbFormat(1));
}

TEST_F(RenderResources, RenderTargetsAndTheirRefusals)
{
    struct Case {
        int w, h;
        KelvoTextureFormat format;
        int samples;
        uint32_t extra;
        const char *error;  // null: made
        uint32_t usage;
    };
    // The last column is the usage the target ends up with. One sample gives 0x03 with the extra
    // bits added, so 0x03 | 0x08 = 0x0B; four samples give 0x02, without the sampled bit, and
    // asking for that bit through extra is an error.
    const Case cases[] = {
        {32, 16, KELVO_TEXTURE_FORMAT_RGBA8, 0, 0, nullptr, 0x03},
        {32, 16, KELVO_TEXTURE_FORMAT_BGRA8_SRGB, 1, 0x08, nullptr, 0x0B},
        {32, 16, KELVO_TEXTURE_FORMAT_RGBA8, 4, 0, nullptr, 0x02},
        {32, 16, KELVO_TEXTURE_FORMAT_RGBA8, 4, 0x01, "Invalid render-target sample count or multisample usage", 0},
        {32, 16, KELVO_TEXTURE_FORMAT_RGBA8, 3, 0, "Invalid render-target sample count or multisample usage", 0},
        {0, 16, KELVO_TEXTURE_FORMAT_RGBA8, 1, 0, "Invalid render-target description", 0},
        {32, 16, KELVO_TEXTURE_FORMAT_D16, 1, 0, "Invalid render-target description", 0},
        {32, 16, KELVO_TEXTURE_FORMAT_BC3, 1, 0, "Invalid render-target description", 0},
        {32, 16, 40, 1, 0, "Unsupported render-target texture format 40", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " samples " << c.samples << " extra " << c.extra);
        KelvoRenderTargetDesc desc = {c.w, c.h, c.format, c.samples, c.extra, "case"};
        KelvoTexture *t = Kelvo_CreateRenderTarget(&desc);
        if (c.error) {
            EXPECT_EQ(t, nullptr);
            EXPECT_STREQ(Kelvo_RenderLastError(), c.error);
            continue;
        }
        // Fatal on purpose, because the checks below dereference the target.
        ASSERT_NE(t, nullptr) << Kelvo_RenderLastError();
        EXPECT_EQ(t->usage, c.usage);
        // A render target reports 0 layers, unlike a flat texture or a depth target, which report
        // 1.
        EXPECT_EQ(t->layer_count, 0);
        EXPECT_EQ(t->mip_count, 1);
        EXPECT_EQ(t->owned, 0);
        // A sample count of 0 in the descriptor means 1.
        EXPECT_EQ(t->sample_count, c.samples ? c.samples : 1);
        EXPECT_EQ(Kelvo_RenderTargetGetTexture(t), t);
        Kelvo_DestroyTexture(t);  // a render target is not Kelvo_DestroyTexture's to release
        // Reading the target here relies on the call above having left it alone; the real release
        // is the next call.
        EXPECT_NE(t->texture, nullptr);
        Kelvo_DestroyRenderTarget(t);
    }
}

TEST_F(RenderResources, DepthTargetsAndTheirRefusals)
{
    struct Case {
        KelvoTextureFormat format;
        int samples;
        uint32_t extra;
        const char *error;
        uint32_t usage;
    };
    // Depth targets start from 0x0C, the depth and upload bits, and extra is added: 0x0C | 0x01 =
    // 0x0D. Four samples pass with no extra usage but are refused with 0x40.
    const Case cases[] = {
        {KELVO_TEXTURE_FORMAT_D16, 1, 0, nullptr, 0x0C},
        {KELVO_TEXTURE_FORMAT_D32F, 0, 0x01, nullptr, 0x0D},
        {KELVO_TEXTURE_FORMAT_D32F, 4, 0, nullptr, 0x0C},
        {KELVO_TEXTURE_FORMAT_D16, 4, 0x40, "Invalid depth-target sample count or sampled multisample request", 0},
        {KELVO_TEXTURE_FORMAT_D16, 5, 0, "Invalid depth-target sample count or sampled multisample request", 0},
        {KELVO_TEXTURE_FORMAT_RGBA8, 1, 0, "Invalid depth-target description", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " samples " << c.samples);
        // The label is null here, where the other tables pass a string, so creation must cope
        // without one.
        KelvoRenderTargetDesc desc = {64, 32, c.format, c.samples, c.extra, nullptr};
        KelvoTexture *t = Kelvo_CreateDepthTarget(&desc);
        if (c.error) {
            EXPECT_EQ(t, nullptr);
            EXPECT_STREQ(Kelvo_RenderLastError(), c.error);
            continue;
        }
        ASSERT_NE(t, nullptr) << Kelvo_RenderLastError();
        EXPECT_EQ(t->usage, c.usage);
        EXPECT_EQ(t->layer_count, 1);
        // In the rows that succeed, the one nonzero extra is the sampled bit. Without it the depth
        // target has no texture to hand out, and the accessor gives null.
        EXPECT_EQ(Kelvo_DepthTargetGetTexture(t), c.extra ? t : nullptr);
        Kelvo_DestroyDepthTarget(t);
    }
}

TEST_F(RenderResources, BuffersAndSamplers)
{
    struct Case {
        uint32_t size, usage;
        bool made, logged;
    };
    // The refusals come in two kinds: a usage that is not supported is logged, while a zero size
    // or zero usage is turned down silently.
    const Case cases[] = {
        {256, 0x01, true, false}, {256, 0x03, true, false}, {64, 0x28, true, false}, {64, 0x40, true, false},
        {64, 0x04, false, true},  {64, 0x14, false, true},  {0, 0x01, false, false}, {64, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " usage " << c.usage);
        LogCapture log;
        KelvoBufferDesc desc = {c.size, c.usage, 1, "case"};
        KelvoBuffer *b = Kelvo_CreateBuffer(&desc);
        EXPECT_EQ(b != nullptr, c.made);
        EXPECT_EQ(log.Count("Unsupported Kelvo buffer usage", SDL_LOG_PRIORITY_ERROR), c.logged ? 1 : 0);
        // Refused rows reach these calls with a null buffer, so the getters must answer 0 and the
        // destroy must accept null.
        EXPECT_EQ(Kelvo_BufferSize(b), c.made ? c.size : 0u);
        EXPECT_EQ(Kelvo_BufferUsageFlags(b), c.made ? c.usage : 0u);
        Kelvo_DestroyBuffer(b);
    }

    KelvoSamplerDesc desc = {1, 0, 1, 0, 1, 2, 0.5f, 0.0f, 4.0f, 1, 8.0f, 1, 2};
    KelvoSampler *s = Kelvo_CreateSampler(&desc);
    ASSERT_NE(s, nullptr) << Kelvo_RenderLastError();
    KelvoSamplerDesc back;
    EXPECT_EQ(Kelvo_SamplerGetDesc(s, &back), 1);
    // The descriptor must come back byte for byte, so a field that creation clamps or drops is
    // caught.
    EXPECT_EQ(memcmp(&back, &desc, sizeof desc), 0);
    EXPECT_EQ(Kelvo_SamplerGetDesc(nullptr, &back), 0);
    EXPECT_EQ(Kelvo_CreateSampler(nullptr), nullptr);
    Kelvo_DestroySampler(s);
    Kelvo_DestroySampler(nullptr);
}

TEST_F(RenderResources, ReadBackTo565And1555)
{
    // Both byte orders must yield the same 16-bit values, so the read-back has to pick red from
    // byte 2 in BGRA8 and from byte 0 in RGBA8.
    for (KelvoTextureFormat format : {KELVO_TEXTURE_FORMAT_BGRA8, KELVO_TEXTURE_FORMAT_RGBA8}) {
        SCOPED_TRACE(format);
        KelvoTexture *target = render_test::MakeTarget(3, 1, format);
        ASSERT_NE(target, nullptr);
        // Red, green, blue pixels drawn from bytes in the target's own order.
        int blue_first = format == KELVO_TEXTURE_FORMAT_BGRA8;
        uint8_t rgb[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        uint32_t pixels[3];
        for (int i = 0; i < 3; ++i) {
            // The source bytes are red, green, blue, 255 for both targets; the layer's ABGR8888
            // format describes them, and composing converts them to the target's order.
            uint8_t bytes[4] = {rgb[i][0], rgb[i][1], rgb[i][2], 255};
            memcpy(&pixels[i], bytes, 4);
        }
        KelvoPixelLayerDesc d = {};
        d.pixels = pixels;
        d.width = 3;
        d.height = 1;
        // Three pixels of 4 bytes each.
        d.pitch = 12;
        d.format = KELVO_PIXEL_FORMAT_ABGR8888;
        d.raw = 1;
        d.filter = 1;
        // The destination matches the source size, so each source pixel lands on one texel.
        d.destination = {0, 0, 3, 1};
        ASSERT_EQ(Kelvo_ComposePixelLayerToRenderTarget(target, &d, 1, nullptr), 1) << Kelvo_RenderLastError();
        std::vector<uint8_t> bytes = render_test::ReadBytes(target);
        EXPECT_EQ(bytes[blue_first ? 2 : 0], 255);  // the read-back's input is what we think it is

        // The pitch of 8 bytes leaves room for a fourth pixel after the three that are written (6
        // bytes). Its 0xAAAA must survive, which shows that row padding is not touched.
        uint16_t out[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
        ASSERT_EQ(Kelvo_ReadRenderTargetPixels(target, out, 8, KELVO_PIXEL_FORMAT_RGB565), 1);
        // 565 keeps 5, 6 and 5 bits: full red is 31 << 11 = 0xF800, full green 63 << 5 = 0x07E0,
        // full blue 31.
        EXPECT_EQ(out[0], 0xF800);
        EXPECT_EQ(out[1], 0x07E0);
        EXPECT_EQ(out[2], 0x001F);
        EXPECT_EQ(out[3], 0xAAAA);
        ASSERT_EQ(Kelvo_ReadRenderTargetPixels(target, out, 8, KELVO_PIXEL_FORMAT_XRGB1555), 1);
        // With 5 bits a channel, red moves down to 31 << 10 = 0x7C00 and green to 31 << 5 =
        // 0x03E0; the unused top bit stays clear.
        EXPECT_EQ(out[0], 0x7C00);
        EXPECT_EQ(out[1], 0x03E0);
        EXPECT_EQ(out[2], 0x001F);

        // A row needs 3 * 2 = 6 bytes, so a pitch of 4 is too short.
        EXPECT_EQ(Kelvo_ReadRenderTargetPixels(target, out, 4, KELVO_PIXEL_FORMAT_RGB565), 0);
        EXPECT_STREQ(Kelvo_RenderLastError(), "Invalid dimensions or pitch for render-target readback");
        // Three 32-bit pixels would not fit in 8 bytes either, yet the error expected is the one
        // about the format.
        EXPECT_EQ(Kelvo_ReadRenderTargetPixels(target, out, 8, KELVO_PIXEL_FORMAT_ABGR8888), 0);
        EXPECT_STREQ(Kelvo_RenderLastError(), "Unsupported destination format for render-target readback");
        EXPECT_EQ(Kelvo_ReadRenderTargetPixels(target, nullptr, 8, KELVO_PIXEL_FORMAT_RGB565), 0);
        EXPECT_STREQ(Kelvo_RenderLastError(), "Invalid render-target readback description");
        Kelvo_DestroyRenderTarget(target);
    }
    // Size and pitch are valid here (2 pixels * 2 bytes = 4), so the half-float source is the one
    // thing left to refuse.
    KelvoTexture *half = render_test::MakeTarget(2, 2, KELVO_TEXTURE_FORMAT_RGBA16F);
    uint16_t out[4];
    EXPECT_EQ(Kelvo_ReadRenderTargetPixels(half, out, 4, KELVO_PIXEL_FORMAT_RGB565), 0);
    EXPECT_STREQ(Kelvo_RenderLastError(), "Unsupported source format for render-target readback");
    Kelvo_DestroyRenderTarget(half);
}

}  // namespace
