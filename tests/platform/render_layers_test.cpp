// Presentation layers: composition in submission order through the presentation rectangle,
// pixel-layer conversion (paletted, colour-keyed, masked), texture layers, capacity, handles
// and the upload cache.
#include <gtest/gtest.h>
#include <string.h>

#include <array>
#include <vector>

#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/render_backend_internal.h"
#include "platform/render_test_util.h"
#include "support/test_support.h"

namespace {

using render_test::MakeTarget;
using render_test::ReadBytes;
using Rgba = std::array<uint8_t, 4>;

// The tests below change g_kelvo, for example the logical size and the clear colour, without
// putting it back, so they rely on the base class to give the next test a fresh state.
class RenderLayers : public render_test::Platform {};

// The expected picture, composed on the CPU with the same rules.
struct Picture {
    int w, h;
    std::vector<Rgba> px;
    Picture(int width, int height, Rgba fill) : w(width), h(height), px((size_t)width * height, fill) {}
    // Draws a w×h source 1:1 at (x, y); alpha is 0 or 255, so blending keeps or replaces.
    void Draw(int x, int y, int sw, int sh, const std::vector<Rgba> &src, bool blend)
    {
        for (int j = 0; j < sh; ++j)
            for (int i = 0; i < sw; ++i) {
                const Rgba &s = src[(size_t)j * sw + i];
                if (x + i < 0 || y + j < 0 || x + i >= w || y + j >= h) continue;
                // Without blending the source replaces the pixel, alpha included. With blending,
                // alpha 0 keeps what an earlier layer left, so the order of the Draw calls matters
                // as it does for the real layers.
                if (!blend || s[3] == 255) px[(size_t)(y + j) * w + (x + i)] = s;
            }
    }
};

// Compares byte for byte, with no tolerance. The target must have the size of the expected picture
// and four bytes per pixel in r, g, b, a order, since the index is computed from the expected
// width.
void ExpectPicture(const KelvoTexture *target, const Picture &expected)
{
    std::vector<uint8_t> got = ReadBytes(target);
    int wrong = 0;
    for (int y = 0; y < expected.h; ++y)
        for (int x = 0; x < expected.w; ++x) {
            const uint8_t *g = &got[((size_t)y * expected.w + x) * 4];
            const Rgba &e = expected.px[(size_t)y * expected.w + x];
            // wrong is raised only when the bytes differ, because && stops before it otherwise.
            // Past eight reports the count still grows but stays quiet, so a wholly wrong picture
            // does not flood the output.
            if (memcmp(g, e.data(), 4) != 0 && wrong++ < 8)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(g[0]) << "," << int(g[1]) << ","
                              << int(g[2]) << "," << int(g[3]) << " expected " << int(e[0]) << "," << int(e[1]) << ","
                              << int(e[2]) << "," << int(e[3]);
        }
    EXPECT_EQ(wrong, 0);
}

// Every layer kind at once, through a target of the given size standing in for the window.
struct LetterboxCase {
    int width, height;  // the "window"
    int units;          // logical units per pixel in the presentation rectangle
    int bar;            // rows above the presentation rectangle
};

class RenderComposition : public RenderLayers, public ::testing::WithParamInterface<LetterboxCase> {};

TEST_P(RenderComposition, LayersComposeInOrderPixelExactly)
{
    const LetterboxCase c = GetParam();
    // Blue at full strength: 0 and 1 are the same in linear and sRGB values, so the expected
    // background is exactly 0, 0, 255 on the sRGB target.
    g_kelvo.clear_color[0] = 0.0f;
    g_kelvo.clear_color[1] = 0.0f;
    g_kelvo.clear_color[2] = 1.0f;
    g_kelvo.clear_color[3] = 1.0f;
    // The layers are decoded from sRGB when sampled and the target encodes them again when
    // written. At 1:1 the two steps must cancel, which lets the test ask for the source bytes.
    KelvoTexture *target = MakeTarget(c.width, c.height, KELVO_TEXTURE_FORMAT_RGBA8_SRGB);
    ASSERT_NE(target, nullptr);
    KelvoRect p;
    // For 160×120 the 1920 logical units take 12 per pixel, so 1080 units need 90 rows; the 30
    // left over are split into bars of 15. For 192×108 the factor is 10 and no rows are left over.
    Kelvo_ComputePresentationRect(c.width, c.height, &p);
    ASSERT_EQ(p.y, c.bar);
    // Turns target pixels into logical units, counted from the presentation rectangle. With 10
    // units per pixel, (2, 2, 8, 8) becomes (20, 20, 80, 80) and lands back on 8×8 pixels, so one
    // texel meets one pixel.
    auto logical = [&](int x, int y, int w, int h) {
        return KelvoRect{x * c.units, y * c.units, w * c.units, h * c.units};
    };

    // A paletted 8-bit frame: four colours in diagonal stripes.
    uint8_t palette[256][4] = {};
    const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {12, 34, 56, 255}, {200, 100, 50, 255}};
    for (int i = 0; i < 4; ++i) memcpy(palette[i], colours[i].data(), 4);
    uint8_t indexed[8 * 10];  // pitch 10
    std::vector<Rgba> indexed_rgba;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // The two padding columns carry on the pattern instead of holding zeros. A conversion
            // that took rows as 8 bytes long would shift the stripes and fail.
            indexed[y * 10 + x] = (uint8_t)((x + y) % 4);
            if (x < 8) indexed_rgba.push_back(colours[(x + y) % 4]);
        }
    KelvoPixelLayerDesc paletted = {};
    paletted.pixels = indexed;
    paletted.width = 8;
    paletted.height = 8;
    paletted.pitch = 10;
    paletted.format = KELVO_PIXEL_FORMAT_INDEX8;
    paletted.palette = &palette[0][0];
    paletted.generation = 1;
    paletted.destination = logical(2, 2, 8, 8);
    paletted.filter = 1;

    // A colour-keyed RGB565 frame overlapping it: blue is the key. (Five-bit channels only: SDL
    // widens a full six-bit green to 254.)
    uint16_t keyed[6 * 6];
    std::vector<Rgba> keyed_rgba;
    for (int i = 0; i < 36; ++i) {
        // Blue, red and magenta take turns. Magenta contains the blue bits too, so a key test on
        // part of the value instead of the whole would cut it out wrongly.
        uint16_t v = (i % 3 == 0) ? 0x001F : (i % 3 == 1) ? 0xF800 : 0xF81F;
        keyed[i] = v;
        keyed_rgba.push_back(v == 0x001F   ? Rgba{0, 0, 0, 0}
                             : v == 0xF800 ? Rgba{255, 0, 0, 255}
                                           : Rgba{255, 0, 255, 255});
    }
    KelvoPixelLayerDesc keyed_layer = {};
    keyed_layer.pixels = keyed;
    keyed_layer.width = 6;
    keyed_layer.height = 6;
    keyed_layer.pitch = 12;
    keyed_layer.format = KELVO_PIXEL_FORMAT_RGB565;
    keyed_layer.generation = 1;
    // Pixels 6 to 9 in both directions lie over the paletted frame (2 to 9), so keyed holes show
    // that frame there and the clear colour elsewhere.
    keyed_layer.destination = logical(6, 6, 6, 6);
    keyed_layer.blend_mode = KELVO_BLEND_ALPHA;
    keyed_layer.color_key_enabled = 1;
    keyed_layer.color_key = 0x001F;

    // A masked 32-bit frame (bytes r, g, b, a): the mask cuts a checkerboard out of it.
    uint8_t masked[4 * 4 * 4];
    uint8_t mask[4 * 5];  // mask pitch 5
    std::vector<Rgba> masked_rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            mask[y * 5 + x] = ((x + y) & 1) ? 0 : 255;
            // The fifth column exists only in the mask, where it is padding; the pixel rows are 16
            // bytes without any.
            if (x == 4) continue;
            uint8_t *m = &masked[(y * 4 + x) * 4];
            m[0] = (uint8_t)(40 * x);
            m[1] = (uint8_t)(60 * y);
            m[2] = 77;
            m[3] = 255;
            // The source alpha is 255 throughout, so a hole can come only from the mask.
            masked_rgba.push_back(((x + y) & 1) ? Rgba{0, 0, 0, 0} : Rgba{m[0], m[1], m[2], 255});
        }
    KelvoPixelLayerDesc masked_layer = {};
    masked_layer.pixels = masked;
    masked_layer.width = 4;
    masked_layer.height = 4;
    masked_layer.pitch = 16;
    masked_layer.format = KELVO_PIXEL_FORMAT_ABGR8888;
    masked_layer.generation = 1;
    masked_layer.destination = logical(0, 0, 4, 4);
    masked_layer.blend_mode = KELVO_BLEND_ALPHA;
    masked_layer.filter = 2;
    masked_layer.coverage_mask = mask;
    masked_layer.coverage_mask_pitch = 5;

    // A GPU texture drawn last, over part of everything.
    KelvoTextureDesc tdesc = {
        5, 3, 1, KELVO_TEXTURE_FORMAT_RGBA8_SRGB, KELVO_TEXTURE_USAGE_SAMPLED | KELVO_TEXTURE_USAGE_UPLOAD, 0, "layer"};
    KelvoTexture *texture = Kelvo_CreateTexture(&tdesc);
    ASSERT_NE(texture, nullptr);
    std::vector<Rgba> texels;
    for (int i = 0; i < 15; ++i)
        texels.push_back(Rgba{(uint8_t)(i * 17), (uint8_t)(255 - i * 9), (uint8_t)(i * 3), 255});
    KelvoTextureUpload upload = {};
    upload.texture = texture;
    upload.width = 5;
    upload.height = 3;
    upload.pixels = texels.data();
    upload.pitch = 20;
    upload.pixel_format = KELVO_PIXEL_FORMAT_ABGR8888;
    ASSERT_EQ(Kelvo_UploadTextureData(&upload), 1) << Kelvo_RenderLastError();
    KelvoTextureLayerDesc tex_layer = {};
    tex_layer.texture = texture;
    // Columns 9 to 13 and rows 1 to 3: column 9 covers the edge of the paletted frame, which shows
    // that a texture layer submitted last ends up on top of a pixel layer.
    tex_layer.destination = logical(9, 1, 5, 3);

    // Starts a new frame, so no layer of an earlier one is presented. The layers are drawn in the
    // order of the submits that follow, and a handle of 0 would mean a refusal.
    Kelvo_ClearRenderSubmissions();
    ASSERT_NE(Kelvo_SubmitPixelLayer(&paletted), 0u);
    ASSERT_NE(Kelvo_SubmitPixelLayer(&keyed_layer), 0u);
    ASSERT_NE(Kelvo_SubmitPixelLayer(&masked_layer), 0u);
    ASSERT_NE(Kelvo_SubmitTextureLayer(&tex_layer), 0u);
    ASSERT_EQ(KelvoRender_PresentInto(target), 1) << Kelvo_RenderLastError();

    // The same four layers in the same order. The bar is added here because the logical
    // coordinates start at the presentation rectangle, not at the target's top edge.
    Picture expected(c.width, c.height, Rgba{0, 0, 255, 255});
    expected.Draw(2, c.bar + 2, 8, 8, indexed_rgba, false);
    expected.Draw(6, c.bar + 6, 6, 6, keyed_rgba, true);
    expected.Draw(0, c.bar + 0, 4, 4, masked_rgba, true);
    expected.Draw(9, c.bar + 1, 5, 3, texels, false);
    ExpectPicture(target, expected);

    Kelvo_DestroyTexture(texture);
    Kelvo_DestroyRenderTarget(target);
}

// 16:9 fills the target; 4:3 leaves bars above and below the presentation rectangle.
INSTANTIATE_TEST_SUITE_P(Windows, RenderComposition,
                         ::testing::Values(LetterboxCase{192, 108, 10, 0}, LetterboxCase{160, 120, 12, 15}));

// Builds a layer from tightly packed 32-bit pixels whose value 0xAABBGGRR lies in memory as r, g,
// b, a on a little-endian machine. raw keeps the values free of sRGB conversion and filter 1 takes
// the nearest texel, so a test can expect its own bytes back. The generation is fixed at 1: a test
// that changes its pixels must raise it, or the earlier upload may be shown again.
KelvoPixelLayerDesc SolidLayer(const uint32_t *pixels, int w, int h, KelvoRect destination)
{
    KelvoPixelLayerDesc d = {};
    d.pixels = pixels;
    d.width = w;
    d.height = h;
    d.pitch = w * 4;
    d.format = KELVO_PIXEL_FORMAT_ABGR8888;
    d.generation = 1;
    d.destination = destination;
    d.raw = 1;
    d.filter = 1;
    return d;
}

TEST_F(RenderLayers, SubmissionRefusalsCapacityAndHandles)
{
    uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    Kelvo_ClearRenderSubmissions();
    KelvoPixelLayerDesc good = SolidLayer(pixels, 2, 2, {0, 0, 100, 100});

    struct Refusal {
        const char *what;
        void (*spoil)(KelvoPixelLayerDesc *);
        const char *message;
    };
    // Two messages: the first covers missing or out-of-range fields, the second a pitch or format
    // that does not fit. A pitch of 7 is one byte short of a row, 2 pixels × 4 bytes = 8.
    const Refusal refusals[] = {
        {"no pixels", [](KelvoPixelLayerDesc *d) { d->pixels = nullptr; }, "Invalid pixel-layer submission"},
        {"zero width", [](KelvoPixelLayerDesc *d) { d->width = 0; }, "Invalid pixel-layer submission"},
        {"zero pitch", [](KelvoPixelLayerDesc *d) { d->pitch = 0; }, "Invalid pixel-layer submission"},
        {"format 0", [](KelvoPixelLayerDesc *d) { d->format = 0; }, "Invalid pixel-layer submission"},
        {"empty destination", [](KelvoPixelLayerDesc *d) { d->destination.h = 0; }, "Invalid pixel-layer submission"},
        {"filter 3", [](KelvoPixelLayerDesc *d) { d->filter = 3; }, "Invalid pixel-layer submission"},
        {"format 8", [](KelvoPixelLayerDesc *d) { d->format = 8; }, "Invalid pixel-layer pitch or pixel format"},
        {"short pitch", [](KelvoPixelLayerDesc *d) { d->pitch = 7; }, "Invalid pixel-layer pitch or pixel format"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        KelvoPixelLayerDesc d = good;
        r.spoil(&d);
        EXPECT_EQ(Kelvo_SubmitPixelLayer(&d), 0u);
        EXPECT_STREQ(Kelvo_RenderLastError(), r.message);
    }
    // A refused layer must not take up a place.
    EXPECT_EQ(g_kelvo.render.layer_count, 0);

    // Eight pixel layers, then the ninth is refused; texture layers fill up to 64.
    uint32_t handles[8];
    for (int i = 0; i < 8; ++i) {
        handles[i] = Kelvo_SubmitPixelLayer(&good);
        // The handle is the frame generation in the upper 16 bits and the place counted from 1 in
        // the lower: in generation 5 the third layer is 5 × 65536 + 3 = 327683. Counting from 1
        // keeps 0 free to mean a refusal.
        EXPECT_EQ(handles[i], (uint32_t)g_kelvo.render.frame_generation << 16 | (uint32_t)(i + 1));
    }
    EXPECT_EQ(Kelvo_SubmitPixelLayer(&good), 0u);
    EXPECT_STREQ(Kelvo_RenderLastError(), "Pixel-layer submission capacity exceeded");
    KelvoTexture *target = MakeTarget(4, 4, KELVO_TEXTURE_FORMAT_RGBA8);
    KelvoTextureLayerDesc tex = {};
    tex.texture = target;
    tex.destination = {0, 0, 10, 10};
    // These are 55 texture layers, places 9 to 63. The direct layer then takes the last, so the
    // three kinds share one count of 64.
    for (int i = 8; i < 63; ++i) ASSERT_NE(Kelvo_SubmitTextureLayer(&tex), 0u);
    KelvoSwapchainLayerDesc direct = {
        [](KelvoCommandBuffer *, KelvoRenderPass *, KelvoTexture *, int32_t, int32_t, void *) {}, nullptr, 4, 4,
        "direct"};
    EXPECT_EQ(Kelvo_SubmitSwapchainRenderLayer(&direct), 1);
    EXPECT_EQ(g_kelvo.render.layer_count, 64);
    EXPECT_EQ(Kelvo_SubmitTextureLayer(&tex), 0u);
    EXPECT_STREQ(Kelvo_RenderLastError(), "Texture-layer submission capacity exceeded");
    EXPECT_EQ(Kelvo_SubmitSwapchainRenderLayer(&direct), 0);
    EXPECT_STREQ(Kelvo_RenderLastError(), "Invalid or overflowing direct swapchain-layer submission");

    // A handle of the previous frame does not cancel the layer that now has its number.
    uint32_t stale = handles[2];
    // Clearing also moves on to the next generation, so the handles kept from before no longer
    // match.
    Kelvo_ClearRenderSubmissions();
    EXPECT_EQ(g_kelvo.render.layer_count, 0);
    for (int i = 0; i < 3; ++i) Kelvo_SubmitPixelLayer(&good);
    // None of these three calls may cancel anything: stale names place 3 but with the old
    // generation, 0 is no handle, and place 4 is beyond the three layers submitted.
    Kelvo_CancelRenderSubmission(stale);
    Kelvo_CancelRenderSubmission(0);
    Kelvo_CancelRenderSubmission((uint32_t)g_kelvo.render.frame_generation << 16 | 4u);
    EXPECT_EQ(g_kelvo.render.layers[2].kind, KELVO_LAYER_PIXEL);
    Kelvo_CancelRenderSubmission((uint32_t)g_kelvo.render.frame_generation << 16 | 3u);
    EXPECT_EQ(g_kelvo.render.layers[2].kind, KELVO_LAYER_CANCELLED);
    // Cancelling marks the layer and leaves it in its place. Removing it would move later layers
    // and make their handles point at the wrong ones.
    EXPECT_EQ(g_kelvo.render.layer_count, 3);

    // Destroying a render target cancels the frame's texture layers that show it.
    uint32_t shown = Kelvo_SubmitTextureLayer(&tex);
    ASSERT_NE(shown, 0u);
    Kelvo_DestroyTexture(target);  // not owned: nothing happens
    EXPECT_EQ(g_kelvo.render.layers[3].kind, KELVO_LAYER_TEXTURE);
    // Without the cancel, a present later in this frame would sample a texture that no longer
    // exists.
    Kelvo_DestroyRenderTarget(target);
    EXPECT_EQ(g_kelvo.render.layers[3].kind, KELVO_LAYER_CANCELLED);
    Kelvo_ClearRenderSubmissions();
}

TEST_F(RenderLayers, FrameGenerationWrapsToOne)
{
    // 65535 is the largest number the 16 generation bits of a handle can hold. The next frame gets
    // 1, so 0 is skipped as well.
    g_kelvo.render.frame_generation = 65535;
    Kelvo_ClearRenderSubmissions();
    EXPECT_EQ(g_kelvo.render.frame_generation, 1);
}

TEST_F(RenderLayers, PresentWithoutLayersOrOnlyCancelled)
{
    KelvoTexture *target = MakeTarget(8, 8, KELVO_TEXTURE_FORMAT_RGBA8);
    uint32_t pixels[1] = {0xFFFFFFFFu};
    // Nothing submitted: nothing is drawn, not even the clear.
    KelvoPixelLayerDesc fill = SolidLayer(pixels, 1, 1, {0, 0, 1920, 1080});
    Kelvo_ClearRenderSubmissions();
    Kelvo_SubmitPixelLayer(&fill);
    ASSERT_EQ(KelvoRender_PresentInto(target), 1);
    Kelvo_ClearRenderSubmissions();
    // An empty frame succeeds and leaves the target as it was, so the white of the frame before is
    // still there to be read.
    ASSERT_EQ(KelvoRender_PresentInto(target), 1);
    const size_t inside = (2 * 8 + 0) * 4;  // 8x8 has bars of two rows
    EXPECT_EQ(ReadBytes(target)[inside], 255);
    EXPECT_EQ(Kelvo_Present(), 1);

    // Only a cancelled layer: the frame is still cleared.
    g_kelvo.clear_color[0] = 0.0f;
    g_kelvo.clear_color[1] = 1.0f;
    g_kelvo.clear_color[2] = 0.0f;
    g_kelvo.clear_color[3] = 1.0f;
    // The cancelled layer keeps its place, so the frame does not count as empty and gets its
    // clear. Green instead of white shows that the clear ran and the layer did not.
    Kelvo_CancelRenderSubmission(Kelvo_SubmitPixelLayer(&fill));
    ASSERT_EQ(KelvoRender_PresentInto(target), 1);
    std::vector<uint8_t> got = ReadBytes(target);
    EXPECT_EQ(got[inside], 0);
    EXPECT_EQ(got[inside + 1], 255);
    EXPECT_EQ(Kelvo_Present(), 1) << Kelvo_RenderLastError();
    Kelvo_DestroyRenderTarget(target);
}

// A layer that a later opaque layer covers wholly is not drawn (the frame's uniform bytes count
// the layers drawn, 48 each); one left partly visible, or covered by a blended layer, is.
TEST_F(RenderLayers, ALayerWhollyUnderALaterOpaqueOneIsNotDrawn)
{
    KelvoTexture *target = MakeTarget(4, 4, KELVO_TEXTURE_FORMAT_RGBA8);
    ASSERT_NE(target, nullptr);
    g_kelvo.logical_width = g_kelvo.logical_height = 0;  // raw target pixels
    const uint32_t red[1] = {0xFF0000FFu}, green[1] = {0xFF00FF00u};
    struct Case {
        const char *what;
        KelvoRect destination, clip;
        int32_t blend;
        uint32_t drawn;
        uint8_t green_at_corner, green_at_bottom;  // pixels (0, 0) and (0, 3)
    };
    // Only the opaque rows that fill the target may leave out the red layer. One uncovered column
    // or row is enough to need it, and so is a blended layer, even though the green here has alpha
    // 255: the blend mode decides, not the pixels.
    const Case cases[] = {
        {"opaque, the whole target", {0, 0, 4, 4}, {}, KELVO_BLEND_OPAQUE, 1, 255, 255},
        {"opaque, beyond the target on every side", {-2, -2, 8, 8}, {}, KELVO_BLEND_OPAQUE, 1, 255, 255},
        {"opaque, one column short", {1, 0, 3, 4}, {}, KELVO_BLEND_OPAQUE, 2, 0, 0},
        {"opaque, clipped one row short", {0, 0, 4, 4}, {0, 0, 4, 3}, KELVO_BLEND_OPAQUE, 2, 255, 0},
        {"premultiplied, the whole target", {0, 0, 4, 4}, {}, KELVO_BLEND_PREMULTIPLIED, 2, 255, 255},
        {"alpha, the whole target", {0, 0, 4, 4}, {}, KELVO_BLEND_ALPHA, 2, 255, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KelvoPixelLayerDesc under = SolidLayer(red, 1, 1, {0, 0, 4, 4});
        KelvoPixelLayerDesc over = SolidLayer(green, 1, 1, c.destination);
        over.clip = c.clip;
        over.blend_mode = c.blend;
        Kelvo_ClearRenderSubmissions();
        // Counted anew for each case, so the uniform bytes are those of this present: 48 for one
        // layer, 96 for two.
        g_kelvo.render_stats = {};
        ASSERT_NE(Kelvo_SubmitPixelLayer(&under), 0u);
        ASSERT_NE(Kelvo_SubmitPixelLayer(&over), 0u);
        ASSERT_EQ(KelvoRender_PresentInto(target), 1) << Kelvo_RenderLastError();
        KelvoRenderDataStats stats;
        Kelvo_GetRenderDataStats(&stats);
        EXPECT_EQ(stats.uniform_bytes, 48u * c.drawn) << "layers drawn";
        const std::vector<uint8_t> got = ReadBytes(target);
        EXPECT_EQ(got[1], c.green_at_corner);
        // Byte 49 is the green of pixel (0, 3) and byte 48 its red. With red below and green
        // above, one of the two is 255 and the other 0.
        EXPECT_EQ(got[(3 * 4 + 0) * 4 + 1], c.green_at_bottom);
        EXPECT_EQ(got[(3 * 4 + 0) * 4 + 0], 255 - c.green_at_bottom) << "red shows where green does not";
    }
    Kelvo_ClearRenderSubmissions();
    Kelvo_DestroyRenderTarget(target);
}

TEST_F(RenderLayers, UploadSkippedWhileGenerationAndPointerStay)
{
    KelvoTexture *target = MakeTarget(4, 4, KELVO_TEXTURE_FORMAT_RGBA8);
    uint32_t pixels[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    // 4x4 target without letterbox mapping: use raw target pixels.
    g_kelvo.logical_width = g_kelvo.logical_height = 0;
    KelvoPixelLayerDesc d = SolidLayer(pixels, 2, 2, {0, 0, 4, 4});
    // One whole frame, returning the red byte of pixel (0, 0), which shows pixels[0] enlarged. Red
    // gives 255 and green 0, so the number tells whether the last change of the array reached the
    // GPU.
    auto frame = [&]() {
        Kelvo_ClearRenderSubmissions();
        EXPECT_NE(Kelvo_SubmitPixelLayer(&d), 0u);
        EXPECT_EQ(KelvoRender_PresentInto(target), 1) << Kelvo_RenderLastError();
        return ReadBytes(target)[0];
    };
    EXPECT_EQ(frame(), 255);  // red
    pixels[0] = 0xFF00FF00u;  // changed behind the generation's back
    EXPECT_EQ(frame(), 255) << "same generation and pointer: not uploaded again";
    // The key is not enabled, so its value cannot change the picture. The 0 comes from the green
    // written before, now uploaded because a field the cache compares has changed.
    d.color_key = 0x12345678u;  // only the key value changed: uploaded again
    EXPECT_EQ(frame(), 0);
    pixels[0] = 0xFF0000FFu;
    d.generation = 2;
    EXPECT_EQ(frame(), 255);
    // A new size makes a new slot texture, which must be filled even though the view's
    // generation and pointer are the ones the slot last received.
    pixels[0] = 0xFF00FF00u;
    d.width = 1;
    d.pitch = 4;
    EXPECT_EQ(frame(), 0);
    Kelvo_DestroyRenderTarget(target);
}

TEST_F(RenderLayers, PartialCoverageScalesAlpha)
{
    KelvoTexture *target = MakeTarget(3, 1, KELVO_TEXTURE_FORMAT_RGBA8);
    uint32_t pixels[3] = {0xC80A141Eu, 0xC80A141Eu, 0xC80A141Eu};  // alpha 200
    uint8_t mask[3] = {0, 128, 255};
    KelvoPixelLayerDesc d = SolidLayer(pixels, 3, 1, {0, 0, 3, 1});
    d.coverage_mask = mask;
    ASSERT_EQ(Kelvo_ComposePixelLayerToRenderTarget(target, &d, 1, nullptr), 1) << Kelvo_RenderLastError();
    std::vector<uint8_t> got = ReadBytes(target);
    EXPECT_EQ(got[3], 0);
    // 200 × 128 = 25600, plus 127 and divided by 255 gives 100. The 127 rounds to the nearest
    // value instead of always down. No blend mode is set, and the scaled alpha is stored as it is.
    EXPECT_EQ(got[7], (200 * 128 + 127) / 255);
    EXPECT_EQ(got[11], 200);
    EXPECT_EQ(got[8], 0x1E);
    Kelvo_DestroyRenderTarget(target);
}

TEST_F(RenderLayers, ComposeIntoRenderTargetAndItsRefusals)
{
    KelvoTexture *target = MakeTarget(4, 2, KELVO_TEXTURE_FORMAT_BGRA8);
    uint8_t palette[256][4] = {};
    palette[1][0] = 10;  // r
    palette[1][1] = 20;  // g
    palette[1][2] = 30;  // b
    palette[1][3] = 255;
    uint8_t indices[2] = {1, 7};
    KelvoPixelLayerDesc d = {};
    d.pixels = indices;
    d.width = 2;
    d.height = 1;
    d.pitch = 2;
    d.format = KELVO_PIXEL_FORMAT_INDEX8;
    d.palette = &palette[0][0];
    d.raw = 1;
    d.filter = 1;
    d.blend_mode = KELVO_BLEND_ALPHA;
    d.color_key_enabled = 1;
    d.color_key = 0x107;  // low byte: index 7 is transparent
    // Two texels over 4×2 pixels: index 1 fills columns 0 and 1, the transparent index 7 columns 2
    // and 3.
    d.destination = {0, 0, 4, 2};
    const float clear[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(Kelvo_ComposePixelLayerToRenderTarget(target, &d, 1, clear), 1) << Kelvo_RenderLastError();
    std::vector<uint8_t> got = ReadBytes(target);  // bytes b, g, r, a
    // In b, g, r, a order: the palette entry 10, 20, 30 turned round on the left, the red clear on
    // the right.
    const uint8_t left[4] = {30, 20, 10, 255}, right[4] = {0, 0, 255, 255};
    EXPECT_EQ(memcmp(&got[4], left, 4), 0);
    EXPECT_EQ(memcmp(&got[12], right, 4), 0);
    EXPECT_EQ(memcmp(&got[16 + 8], right, 4), 0);

    // Without a clear the earlier contents stay where the layer is transparent.
    d.destination = {0, 0, 2, 1};
    palette[1][0] = 99;
    // The palette changed behind the same pointer, so a new generation is needed for the frame to
    // be converted again.
    d.generation = 5;
    ASSERT_EQ(Kelvo_ComposePixelLayerToRenderTarget(target, &d, 0, nullptr), 1);
    got = ReadBytes(target);
    // Byte 2 is red in this order. Only pixel 0 takes the new 99: pixel 1 keeps 10 under the
    // transparent texel, and byte 18, in the second row, lies below the layer.
    EXPECT_EQ(got[2], 99);
    EXPECT_EQ(got[6], 10);    // index 7 over the earlier left colour
    EXPECT_EQ(got[10], 255);  // beyond the layer: the earlier clear
    EXPECT_EQ(got[4 * 4 + 2], 10);

    KelvoPixelLayerDesc bad = d;
    bad.filter = 5;
    EXPECT_EQ(Kelvo_ComposePixelLayerToRenderTarget(target, &bad, 1, nullptr), 0);
    EXPECT_STREQ(Kelvo_RenderLastError(), "Invalid pixel-layer render-target composition description");
    // A pitch shorter than a row (or negative) would read outside the caller's pixels.
    for (int32_t pitch : {1, 0, -2}) {
        bad = d;
        bad.pitch = pitch;
        // A generation not used before, so that an upload already held for this frame cannot hide
        // a missing check.
        bad.generation = 11;
        EXPECT_EQ(Kelvo_ComposePixelLayerToRenderTarget(target, &bad, 1, nullptr), 0) << pitch;
        EXPECT_STREQ(Kelvo_RenderLastError(), "Invalid pixel-layer render-target composition description");
    }
    bad = d;
    // The description itself passes without a palette; the error shows only when the indexed frame
    // is converted, and the message therefore names the upload as the step that failed.
    bad.palette = nullptr;
    bad.generation = 9;
    EXPECT_EQ(Kelvo_ComposePixelLayerToRenderTarget(target, &bad, 1, nullptr), 0);
    EXPECT_STREQ(
        Kelvo_RenderLastError(),
        "Pixel upload failed during render-target composition: Unsupported or invalid Kelvo pixel frame format");
    Kelvo_DestroyRenderTarget(target);
}

// A frame composed 1:1, opaque and raw onto a plain RGBA target is uploaded into it, not drawn:
// the same bytes as drawing it (a white tint sends the same frame through the shader), no draw,
// and the target's pixels around it kept.
TEST_F(RenderLayers, AFrameComposedOneToOneIsUploadedWithTheBytesADrawWrites)
{
    uint8_t palette[256][4];
    for (int i = 0; i < 256; ++i)
        palette[i][0] = (uint8_t)i, palette[i][1] = (uint8_t)(255 - i), palette[i][2] = (uint8_t)(i * 7),
        palette[i][3] = 255;
    std::vector<uint8_t> bytes(7 * 5 * 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (uint8_t)(i * 37u + 11u);
    struct Case {
        const char *what;
        KelvoPixelFormat format;
        int bytes_per_pixel;
        KelvoRect destination;
        int32_t raw, encoding, filter;
        uint32_t drawn_uniform_bytes;  // 0: uploaded
    };
    // Uploading is possible only where the shader has nothing to change. The last three need a
    // draw: 7×5 spread over 14×10, sRGB decoding with raw 0 and encoding 0, and a frame whose
    // right edge 10 + 7 = 17 passes the width of 16. The filter makes no difference at 1:1, so 0,
    // 1 and 2 appear among the uploads.
    const Case cases[] = {
        {"paletted, at the corner", KELVO_PIXEL_FORMAT_INDEX8, 1, {0, 0, 7, 5}, 1, 0, 2, 0},
        {"16-bit, inside the target", KELVO_PIXEL_FORMAT_RGB565, 2, {3, 2, 7, 5}, 1, 0, 2, 0},
        {"15-bit, linear encoding", KELVO_PIXEL_FORMAT_XRGB1555, 2, {1, 4, 7, 5}, 0, 1, 1, 0},
        {"32-bit, plain filter", KELVO_PIXEL_FORMAT_ABGR8888, 4, {5, 1, 7, 5}, 1, 0, 0, 0},
        {"enlarged: drawn", KELVO_PIXEL_FORMAT_RGB565, 2, {0, 0, 14, 10}, 1, 0, 2, 48},
        {"sRGB-decoded: drawn", KELVO_PIXEL_FORMAT_RGB565, 2, {3, 2, 7, 5}, 0, 0, 2, 48},
        {"past the edge: drawn", KELVO_PIXEL_FORMAT_RGB565, 2, {10, 8, 7, 5}, 1, 0, 2, 48},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KelvoTexture *uploaded = MakeTarget(16, 12, KELVO_TEXTURE_FORMAT_RGBA8);
        KelvoTexture *drawn = MakeTarget(16, 12, KELVO_TEXTURE_FORMAT_RGBA8);
        ASSERT_TRUE(uploaded && drawn);
        KelvoPixelLayerDesc d = {};
        d.pixels = bytes.data();
        d.width = 7;
        d.height = 5;
        d.pitch = 7 * c.bytes_per_pixel;
        d.format = c.format;
        d.palette = &palette[0][0];
        d.raw = c.raw;
        d.color_encoding = c.encoding;
        d.filter = c.filter;
        d.blend_mode = KELVO_BLEND_OPAQUE;
        d.destination = c.destination;
        const float grey[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        // Both targets get the same grey and the frame shrunk into the corner pixel, so what
        // surrounds the later frame is alike and known.
        for (KelvoTexture *t : {uploaded, drawn}) {
            KelvoPixelLayerDesc first = d;
            first.destination = {0, 0, 1, 1};
            first.generation = 100;
            ASSERT_EQ(Kelvo_ComposePixelLayerToRenderTarget(t, &first, 1, grey), 1) << Kelvo_RenderLastError();
        }
        g_kelvo.render_stats = {};
        d.generation = 1;
        ASSERT_EQ(Kelvo_ComposePixelLayerToRenderTarget(uploaded, &d, 0, nullptr), 1) << Kelvo_RenderLastError();
        KelvoRenderDataStats stats;
        Kelvo_GetRenderDataStats(&stats);
        EXPECT_EQ(stats.uniform_bytes, c.drawn_uniform_bytes) << "the frame drawn";
        KelvoPixelLayerDesc tinted = d;
        // Multiplying by 1 changes no value but rules out the upload, so this target receives the
        // drawn version for comparison.
        tinted.tint_enabled = 1;
        for (float &v : tinted.tint) v = 1.0f;
        tinted.generation = 2;
        ASSERT_EQ(Kelvo_ComposePixelLayerToRenderTarget(drawn, &tinted, 0, nullptr), 1) << Kelvo_RenderLastError();
        const std::vector<uint8_t> a = ReadBytes(uploaded), b = ReadBytes(drawn);
        ASSERT_EQ(a.size(), b.size());
        int differ = 0;
        for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
        EXPECT_EQ(differ, 0) << "bytes unlike the drawn frame's";
        // Blue of pixel (15, 0), which no destination in the table reaches: 0.75 × 255 = 191.25,
        // stored as 191.
        EXPECT_EQ(a[15 * 4 + 2], 191) << "the first clear beyond the frame";
        Kelvo_DestroyRenderTarget(uploaded);
        Kelvo_DestroyRenderTarget(drawn);
    }
}

// A present of the layers last drawn into the same target redraws only where their textures
// changed (a frame flipped between two targets counts against the one shown before it), and its
// picture is byte for byte that of a whole present into a fresh target; a texture written where
// the present cannot tell makes it draw everything.
TEST_F(RenderLayers, APresentInPartShowsWhatAWholePresentShows)
{
    g_kelvo.logical_width = g_kelvo.logical_height = 0;  // raw target pixels
    const uint64_t kWhole = 192 * 150;
    KelvoTexture *target = MakeTarget(192, 150, KELVO_TEXTURE_FORMAT_RGBA8);
    KelvoTexture *fresh = MakeTarget(192, 150, KELVO_TEXTURE_FORMAT_RGBA8);
    KelvoTexture *frames[2] = {MakeTarget(128, 96, KELVO_TEXTURE_FORMAT_RGBA8),
                               MakeTarget(128, 96, KELVO_TEXTURE_FORMAT_RGBA8)};
    ASSERT_TRUE(target && fresh && frames[0] && frames[1]);
    std::vector<uint16_t> pixels(128 * 96);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint16_t)(i * 2654435761u >> 7);
    // Raised by every compose, also when no pixel has changed. The step named unchanged must still
    // redraw nothing, so a new generation alone may not count as a change of the picture.
    uint32_t generation = 1;
    // Writes the pixel array 1:1, opaque and raw into one of the frame targets. With a clear
    // first, the area that changed is no longer known to the present, as the last step shows.
    auto compose = [&](int into, int clear) {
        KelvoPixelLayerDesc d = {};
        d.pixels = pixels.data();
        d.width = 128;
        d.height = 96;
        d.pitch = 256;
        d.format = KELVO_PIXEL_FORMAT_RGB565;
        d.raw = 1;
        d.filter = 2;
        d.blend_mode = KELVO_BLEND_OPAQUE;
        d.destination = {0, 0, 128, 96};
        d.generation = generation++;
        const float black[4] = {0, 0, 0, 1};
        ASSERT_EQ(Kelvo_ComposePixelLayerToRenderTarget(frames[into], &d, clear, black), 1) << Kelvo_RenderLastError();
    };
    // The frame shown enlarged half as much again, beside a strip of the clear colour.
    auto present = [&](KelvoTexture *into, int shown) {
        Kelvo_ClearRenderSubmissions();
        KelvoTextureLayerDesc layer = {};
        layer.texture = frames[shown];
        // 128 × 1.5 = 192 and 96 × 1.5 = 144: the full width is used and rows 144 to 149 keep the
        // clear colour.
        layer.destination = {0, 0, 192, 144};
        layer.blend_mode = KELVO_BLEND_OPAQUE;
        EXPECT_NE(Kelvo_SubmitTextureLayer(&layer), 0u);
        const uint64_t before = g_kelvo.render.presented_pixels;
        EXPECT_EQ(KelvoRender_PresentInto(into), 1) << Kelvo_RenderLastError();
        return g_kelvo.render.presented_pixels - before;
    };
    struct Step {
        const char *what;
        int into, clear;        // the frame target composed into, with a clear first
        int changed[2];         // pixels of the frame changed: first index, count
        uint64_t most_redrawn;  // kWhole: the whole target
    };
    // The order matters: a step is compared with the picture the one before left in the target.
    // Index 128 × 63 + 31 is row 63, column 31. The fourth step shows the other frame target for
    // the first time, and its difference from the frame shown before is the three pixels changed.
    const Step steps[] = {
        {"the first picture", 0, 0, {0, 0}, kWhole},
        {"unchanged", 0, 0, {0, 0}, 0},
        {"a pixel at the corner of a cell", 0, 0, {128 * 63 + 31, 1}, kWhole - 1},
        {"flipped to the other target, a few pixels apart", 1, 0, {128 * 70 + 100, 3}, kWhole - 1},
        {"flipped back, a corner", 0, 0, {0, 1}, kWhole - 1},
        {"cleared first: written where the present cannot tell", 0, 1, {128 * 3 + 3, 1}, kWhole},
    };
    int shown = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        for (int i = 0; i < step.changed[1]; ++i) pixels[(size_t)(step.changed[0] + i)] ^= 0x5A5Au;
        compose(step.into, step.clear);
        shown = step.into;
        const uint64_t redrawn = present(target, shown);
        EXPECT_LE(redrawn, step.most_redrawn);
        if (step.most_redrawn == kWhole) {
            EXPECT_EQ(redrawn, kWhole) << "drawn whole";
        } else {
            // Less than 28800 / 4 = 7200 pixels: a few changed pixels, enlarged, must stay far
            // from a whole redraw. A redraw of nothing is right only if nothing changed.
            EXPECT_LT(redrawn, kWhole / 4) << "drawn in part";
            EXPECT_TRUE(step.changed[1] == 0 || redrawn > 0u) << "a change redrawn";
        }
        // Read before the other presents, which redraw this target whole and would hide an error
        // in the partial picture.
        const std::vector<uint8_t> in_part = ReadBytes(target);
        // A partial draw builds on the target presented last, so the change to fresh forces a
        // whole draw and gives the reference picture.
        EXPECT_EQ(present(fresh, shown), kWhole);
        const std::vector<uint8_t> whole = ReadBytes(fresh);
        int differ = 0;
        for (size_t i = 0; i < whole.size(); ++i) differ += in_part[i] != whole[i];
        EXPECT_EQ(differ, 0) << "bytes unlike the whole present's";
        // Drawn again whole into the target, which the present into the fresh one superseded.
        EXPECT_EQ(present(target, shown), kWhole);
    }
    Kelvo_ClearRenderSubmissions();
    for (KelvoTexture *t : {target, fresh, frames[0], frames[1]}) Kelvo_DestroyRenderTarget(t);
}

TEST_F(RenderLayers, LayerMappedToNothingDrawsNothingAndPresentSucceeds)
{
    // A 20x10 "window": a 50-unit layer maps to 0 pixels.
    KelvoTexture *target = MakeTarget(20, 10, KELVO_TEXTURE_FORMAT_RGBA8);
    uint32_t pixels[1] = {0xFFFFFFFFu};
    // 1920 / 20 = 96 units go to one pixel, so neither the 50 units here nor the 40 of the texture
    // layer make up a whole one.
    KelvoPixelLayerDesc tiny = SolidLayer(pixels, 1, 1, {0, 0, 50, 50});
    KelvoTextureLayerDesc tex = {};
    tex.texture = target;
    tex.destination = {1000, 1000, 40, 40};
    Kelvo_ClearRenderSubmissions();
    ASSERT_NE(Kelvo_SubmitPixelLayer(&tiny), 0u);
    KelvoTexture *other = MakeTarget(2, 2, KELVO_TEXTURE_FORMAT_RGBA8);
    tex.texture = other;
    ASSERT_NE(Kelvo_SubmitTextureLayer(&tex), 0u);
    g_kelvo.clear_color[0] = 0.0f;
    // Layers without any pixels are passed over, not treated as errors. The frame is still
    // cleared, which the red byte of 0 shows.
    EXPECT_EQ(KelvoRender_PresentInto(target), 1) << Kelvo_RenderLastError();
    EXPECT_EQ(ReadBytes(target)[0], 0);
    EXPECT_EQ(Kelvo_Present(), 1) << Kelvo_RenderLastError();
    Kelvo_DestroyRenderTarget(other);
    Kelvo_DestroyRenderTarget(target);
}

// A layer is drawn with the presentation shader's form fixed to its filter: the same bytes as the
// unfixed shader for every filter, encoding, blend, tint and scale, enlarged and shrunk, onto
// linear and sRGB targets; and the fixed form is the one the draw took.
TEST_F(RenderLayers, TheShaderFixedToALayersFilterDrawsWhatTheUnfixedOneDraws)
{
    // Index 0 is the form for filters 0 and 1, index 1 the one for filter 2. If they were missing,
    // both runs below would take the unfixed shader and the comparison would prove nothing.
    ASSERT_NE(g_kelvo.render.fullscreen_fixed[0].fragment, nullptr);
    ASSERT_NE(g_kelvo.render.fullscreen_fixed[1].fragment, nullptr);
    std::vector<uint32_t> pixels(5 * 3);
    // Alpha varies from pixel to pixel and starts at 64, so blending and premultiplying have an
    // effect that a wrong formula would change.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32_t)(0x40 + 37 * i % 190) << 24 | (uint32_t)(23 * i % 256) << 16 |
                    (uint32_t)(91 * i % 256) << 8 | (uint32_t)(140 + 17 * i % 116);
    const float tint[4] = {0.9f, 0.6f, 1.0f, 0.75f};
    struct Case {
        int32_t filter, encoding, raw, blend, tinted;
        KelvoRect destination;
    } cases[] = {
        {2, 0, 0, KELVO_BLEND_ALPHA, 0, {1, 2, 17, 11}},        // sharp, enlarged
        {2, 2, 0, KELVO_BLEND_PREMULTIPLIED, 1, {0, 0, 4, 2}},  // sharp, shrunk
        {1, 1, 0, KELVO_BLEND_OPAQUE, 1, {3, 1, 13, 9}},        // nearest texels
        {0, 0, 1, KELVO_BLEND_ALPHA, 0, {2, 2, 15, 10}},        // plain bilinear, raw
    };
    const KelvoTextureFormat formats[] = {KELVO_TEXTURE_FORMAT_RGBA8, KELVO_TEXTURE_FORMAT_RGBA8_SRGB};
    int32_t fixed_plain = g_kelvo.render.fullscreen_fixed[0].pipeline_count;
    int32_t fixed_sharp = g_kelvo.render.fullscreen_fixed[1].pipeline_count;
    for (const Case &c : cases)
        for (KelvoTextureFormat format : formats) {
            SCOPED_TRACE(testing::Message() << "filter " << c.filter << " encoding " << c.encoding << " blend "
                                            << c.blend << " format " << format);
            std::vector<uint8_t> drawn[2];
            for (int unfixed = 0; unfixed < 2; ++unfixed) {
                // 0 lets the draw choose the fixed form, 1 forces the general shader. The switch
                // is global, hence the reset after the two runs.
                g_kelvo.render.fullscreen_unfixed_only = unfixed;
                KelvoTexture *target = MakeTarget(20, 14, format);
                ASSERT_NE(target, nullptr);
                KelvoPixelLayerDesc d = SolidLayer(pixels.data(), 5, 3, c.destination);
                d.filter = c.filter;
                d.raw = c.raw;
                d.color_encoding = c.encoding;
                d.blend_mode = c.blend;
                d.tint_enabled = c.tinted;
                if (c.tinted) memcpy(d.tint, tint, sizeof tint);
                // 2 and 3: with different generations the second run uploads its own frame instead
                // of resting on the first one's.
                d.generation = (uint32_t)(2 + unfixed);
                const float clear[4] = {0.2f, 0.4f, 0.1f, 0.5f};
                ASSERT_EQ(Kelvo_ComposePixelLayerToRenderTarget(target, &d, 1, clear), 1) << Kelvo_RenderLastError();
                drawn[unfixed] = ReadBytes(target);
                Kelvo_DestroyRenderTarget(target);
            }
            g_kelvo.render.fullscreen_unfixed_only = 0;
            EXPECT_EQ(drawn[0], drawn[1]);
            // The fixed run drew through the form of the layer's filter, and only that form.
            const int sharp = c.filter == 2;
            EXPECT_GT(g_kelvo.render.fullscreen_fixed[sharp].pipeline_count, 0);
            // The other form must have as many pipelines as before this case. For filter 2 that is
            // index 0, compared with fixed_plain; otherwise index 1, compared with fixed_sharp.
            EXPECT_EQ(g_kelvo.render.fullscreen_fixed[1 - sharp].pipeline_count, sharp ? fixed_plain : fixed_sharp);
            (sharp ? fixed_sharp : fixed_plain) = g_kelvo.render.fullscreen_fixed[sharp].pipeline_count;
        }
}

TEST_F(RenderLayers, MorePipelinePairsThanTheCacheHoldsStillDraw)
{
    const KelvoTextureFormat formats[] = {KELVO_TEXTURE_FORMAT_RGBA8, KELVO_TEXTURE_FORMAT_RGBA8_SRGB,
                                          KELVO_TEXTURE_FORMAT_BGRA8, KELVO_TEXTURE_FORMAT_BGRA8_SRGB,
                                          KELVO_TEXTURE_FORMAT_RGBA16F};
    uint32_t pixels[1] = {0xFF00FF00u};
    // 5 formats × 3 blend modes = 15 combinations. The second round asks for them again when some
    // may have been dropped from the cache, so they must be rebuilt and still draw correctly.
    for (int round = 0; round < 2; ++round)
        for (KelvoTextureFormat format : formats)
            for (int blend = 0; blend < 3; ++blend) {
                SCOPED_TRACE(testing::Message() << "format " << format << " blend " << blend);
                KelvoTexture *target = MakeTarget(2, 2, format);
                ASSERT_NE(target, nullptr);
                KelvoPixelLayerDesc d = SolidLayer(pixels, 1, 1, {0, 0, 2, 2});
                d.blend_mode = blend;
                d.generation = (uint32_t)(round * 100 + format * 3 + blend);
                EXPECT_EQ(Kelvo_ComposePixelLayerToRenderTarget(target, &d, 1, nullptr), 1) << Kelvo_RenderLastError();
                EXPECT_LE(g_kelvo.render.fullscreen_pipeline_count, KELVO_FULLSCREEN_PIPELINES);
                // A half-float pixel has eight bytes, so byte 1 would not be a whole green value
                // there. In the other four formats it is green, in RGBA and BGRA order alike.
                if (format != KELVO_TEXTURE_FORMAT_RGBA16F) {
                    std::vector<uint8_t> got = ReadBytes(target);
                    EXPECT_EQ(got[1], 255);
                }
                Kelvo_DestroyRenderTarget(target);
            }
}

TEST_F(RenderLayers, DirectLayerRunsOnlyWhenItFillsTheTarget)
{
    struct Calls {
        int count;
        int width, height;
        float scale;
        int fail;
    } calls = {};
    auto render = [](KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *image, int32_t w, int32_t h,
                     void *user) {
        Calls *c = (Calls *)user;
        c->count++;
        c->width = w;
        c->height = h;
        c->scale = Kelvo_RenderPassOutputRgbScale(pass);
        EXPECT_EQ(image->width, w);
        // The command buffer belongs to the present, not to the callback, and its render pass is
        // already open.
        EXPECT_EQ(cb->owned, 0);
        EXPECT_EQ(cb->render_pass_active, 1);
        // Nothing may be uploaded on the present's own command buffer: trying fails it.
        KelvoBufferUpload none = {};
        if (c->fail) {
            // The upload itself returns 0, and it also fails the command buffer, so the whole
            // present is refused below.
            EXPECT_EQ(Kelvo_UploadBufferBatchCmd(cb, &none, 1), 0);
        }
    };
    KelvoTexture *exact = MakeTarget(192, 108, KELVO_TEXTURE_FORMAT_RGBA8);
    KelvoSwapchainLayerDesc d = {render, &calls, 192, 108, "flight"};
    velmora_test::LogCapture log;
    Kelvo_ClearRenderSubmissions();
    ASSERT_EQ(Kelvo_SubmitSwapchainRenderLayer(&d), 1);
    EXPECT_EQ(KelvoRender_PresentInto(exact), 1) << Kelvo_RenderLastError();
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(calls.width, 192);
    EXPECT_FLOAT_EQ(calls.scale, 1.0f);

    // One pixel off in width is enough to skip the layer. It is logged and the callback does not
    // run, yet the present succeeds.
    d.required_width = 191;
    Kelvo_ClearRenderSubmissions();
    Kelvo_SubmitSwapchainRenderLayer(&d);
    EXPECT_EQ(KelvoRender_PresentInto(exact), 1);
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(log.Count("skipping direct swapchain layer: required 191x108, acquired 192x108"), 1);

    d.required_width = 192;
    calls.fail = 1;
    Kelvo_ClearRenderSubmissions();
    Kelvo_SubmitSwapchainRenderLayer(&d);
    EXPECT_EQ(KelvoRender_PresentInto(exact), 0);
    EXPECT_STREQ(Kelvo_RenderLastError(),
                 "Buffer uploads require an owned command buffer with no active render or compute pass");
    // The layer points at calls, a local of this test, so it is removed before that goes out of
    // scope.
    Kelvo_ClearRenderSubmissions();
    Kelvo_DestroyRenderTarget(exact);
}

TEST_F(RenderLayers, MappingOfALargerWindow)
{
    // 1920x1080 logical on 2560x1440: (0, 0, 960, 540) lands on (0, 0, 1280, 720).
    KelvoTexture *target = MakeTarget(2560, 1440, KELVO_TEXTURE_FORMAT_RGBA8);
    uint32_t pixels[1] = {0xFFFFFFFFu};
    g_kelvo.clear_color[0] = g_kelvo.clear_color[1] = g_kelvo.clear_color[2] = 0.0f;
    // The scale is 2560 / 1920 = 4/3, so 960 becomes 1280 and 540 becomes 720. The window is 16:9
    // as well, so no bars shift the result.
    KelvoPixelLayerDesc d = SolidLayer(pixels, 1, 1, {0, 0, 960, 540});
    Kelvo_ClearRenderSubmissions();
    Kelvo_SubmitPixelLayer(&d);
    ASSERT_EQ(KelvoRender_PresentInto(target), 1);
    std::vector<uint8_t> got = ReadBytes(target);
    auto at = [&](int x, int y) { return got[((size_t)y * 2560 + x) * 4]; };
    // The last covered pixel, then its neighbours to the right and below, which must be clear: an
    // edge off by one pixel fails here.
    EXPECT_EQ(at(1279, 719), 255);
    EXPECT_EQ(at(1280, 719), 0);
    EXPECT_EQ(at(1279, 720), 0);
    Kelvo_DestroyRenderTarget(target);
}

}  // namespace
