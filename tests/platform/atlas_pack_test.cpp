/*
 * Checks the atlas code from the bottom up: placing rectangles, copying one image with its
 * padding, then building whole pages from images. Placement works on padded sizes but reports the
 * inner corner, so a rectangle at the page's edge with padding 1 gets x = 1. The packer returns
 * the height used, or -1 when it refuses, while the blit and the build return 1 or 0. A successful
 * build owns its pages until it is freed, and the tests reuse one build variable only after that.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "platform/atlas_pack.h"

namespace {

TEST(KelvoAtlasPack, SkylinePlacement)
{
    // Padding 1 makes these 12x12, 12x22 and 12x12. The first two fill the width of 24; the third
    // goes on the lower left column, at y = 12 + 1 = 13, and the height used is 12 + 12 = 24.
    KelvoAtlasRect rects[3] = {{10, 10, 0, 0, 7}, {10, 20, 0, 0, 8}, {10, 10, 0, 0, 9}};
    EXPECT_EQ(Kelvo_AtlasPackRects(rects, 3, 24, 1), 24);
    EXPECT_EQ(rects[0].x, 1);
    EXPECT_EQ(rects[0].y, 1);
    EXPECT_EQ(rects[1].x, 13);
    EXPECT_EQ(rects[1].y, 1);
    EXPECT_EQ(rects[2].x, 1);
    EXPECT_EQ(rects[2].y, 13);
    EXPECT_EQ(rects[2].index, 9);
    EXPECT_EQ(Kelvo_AtlasPackRects(rects, 0, 24, 1), 0);
    EXPECT_EQ(Kelvo_AtlasPackRects(rects, 3, 11, 1), -1) << "a padded rectangle wider than the page";
    EXPECT_EQ(Kelvo_AtlasPackRects(rects, 3, 24, -1), -1);
    KelvoAtlasRect empty = {0, 5, 0, 0, 0};
    EXPECT_EQ(Kelvo_AtlasPackRects(&empty, 1, 24, 0), -1);
}

TEST(KelvoAtlasPack, ManyRectanglesNeverOverlap)
{
    std::vector<KelvoAtlasRect> rects;
    uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        // A fixed seed and unsigned wrap-around give the same sizes on each run: widths 1 to 40
        // and heights 1 to 30.
        seed = seed * 1103515245u + 12345u;
        rects.push_back({1 + (int32_t)(seed >> 16) % 40, 1 + (int32_t)(seed >> 8) % 30, 0, 0, i});
    }
    const int32_t width = 256, padding = 2;
    int32_t used = Kelvo_AtlasPackRects(rects.data(), (int32_t)rects.size(), width, padding);
    ASSERT_GT(used, 0);
    // One cell per texel, -1 while free. The padding is marked along with the rectangle, so
    // overlapping borders fail too.
    std::vector<int> owner((size_t)width * used, -1);
    for (const KelvoAtlasRect &r : rects) {
        ASSERT_GE(r.x - padding, 0);
        ASSERT_LE(r.x + r.width + padding, width);
        ASSERT_LE(r.y + r.height + padding, used);
        for (int y = r.y - padding; y < r.y + r.height + padding; ++y)
            for (int x = r.x - padding; x < r.x + r.width + padding; ++x) {
                ASSERT_EQ(owner[(size_t)y * width + x], -1)
                    << "rectangles " << r.index << " and " << owner[(size_t)y * width + x];
                owner[(size_t)y * width + x] = r.index;
            }
    }
}

TEST(KelvoAtlasPack, BlitPaddingModes)
{
    const uint8_t a[4] = {1, 1, 1, 1}, b[4] = {2, 2, 2, 2};
    uint8_t image[8];
    memcpy(image, a, 4);
    memcpy(image + 4, b, 4);
    for (int mode : {0, 1}) {
        std::vector<uint8_t> page(4 * 3 * 4, 0);
        // Image 2x1 at (1, 1) with padding 1 covers the whole 4x3 page. Clamping repeats the
        // edges, giving 1 1 2 2; wrapping takes the opposite edge, giving 2 1 2 1.
        ASSERT_EQ(Kelvo_AtlasBlitRgba8(page.data(), 4, 3, image, 2, 1, 1, 1, 1, mode), 1);
        const uint8_t expected_clamp[4] = {1, 1, 2, 2}, expected_wrap[4] = {2, 1, 2, 1};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(page[(y * 4 + x) * 4], mode ? expected_wrap[x] : expected_clamp[x])
                    << mode << " " << x << "," << y;
    }
    std::vector<uint8_t> page(4 * 3 * 4, 0);
    EXPECT_EQ(Kelvo_AtlasBlitRgba8(page.data(), 4, 3, image, 2, 1, 0, 1, 1, 0), 0) << "padding left of the page";
    // The right padding would end at 2 + 2 + 1 = 5 on a page 4 wide.
    EXPECT_EQ(Kelvo_AtlasBlitRgba8(page.data(), 4, 3, image, 2, 1, 2, 1, 1, 0), 0) << "padding right of the page";
    EXPECT_EQ(Kelvo_AtlasBlitRgba8(page.data(), 4, 3, image, 2, 1, 1, 1, 1, 2), 0);
    for (uint8_t v : page) EXPECT_EQ(v, 0) << "refused blits write nothing";
}

std::vector<uint8_t> solid(int w, int h, uint8_t value) { return std::vector<uint8_t>((size_t)w * h * 4, value); }

TEST(KelvoAtlasPack, Builds)
{
    // In order: padding, page side and page limit, where 0 sets no limit.
    KelvoAtlasParams params = {0, 1024, 0};
    {
        std::vector<uint8_t> px = solid(1, 1, 5);
        // Page and position start at -1, so a page of 0 afterwards was written by the build.
        KelvoAtlasImage image = {px.data(), 1, 1, -1, -1, -1};
        KelvoAtlasBuild build;
        ASSERT_EQ(Kelvo_AtlasBuildRgba8(&image, 1, &params, &build), 1);
        ASSERT_EQ(build.page_count, 1);
        EXPECT_EQ(build.pages[0].width, 64);
        EXPECT_EQ(build.pages[0].height, 4);
        EXPECT_EQ(image.page, 0);
        EXPECT_EQ(build.pages[0].pixels[0], 5);
        EXPECT_EQ(build.pages[0].pixels[4], 0) << "the rest of the page is transparent black";
        Kelvo_AtlasBuildFree(&build);
        EXPECT_EQ(build.pages, nullptr);
    }
    // Ten 40x40 images with padding 2 on 64-texel pages: one per page, every image in place
    // with its padding repeated from its edges.
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<KelvoAtlasImage> images;
    for (int i = 0; i < 10; ++i) pixels.push_back(solid(40, 40, (uint8_t)(i + 1)));
    for (int i = 0; i < 10; ++i) images.push_back({pixels[i].data(), 40, 40, 0, 0, 0});
    // Padded to 44, two images would need 88 texels side by side or stacked, more than the side of
    // 64, so each takes its own page.
    params = {2, 64, 0};
    KelvoAtlasBuild build;
    ASSERT_EQ(Kelvo_AtlasBuildRgba8(images.data(), 10, &params, &build), 1);
    EXPECT_EQ(build.page_count, 10);
    for (int i = 0; i < 10; ++i) {
        const KelvoAtlasPage &page = build.pages[images[i].page];
        EXPECT_EQ(page.width, 64);
        EXPECT_EQ(page.height, 44);
        // These are the outermost padding corners: 2 before the image, and 40 + 2 - 1 = 41 beyond
        // its origin.
        EXPECT_EQ(page.pixels[((images[i].y - 2) * page.width + images[i].x - 2) * 4], i + 1);
        EXPECT_EQ(page.pixels[((images[i].y + 41) * page.width + images[i].x + 41) * 4], i + 1);
    }
    Kelvo_AtlasBuildFree(&build);

    // Many small images share a page; largest first.
    std::vector<KelvoAtlasImage> small;
    std::vector<uint8_t> px = solid(30, 30, 1);
    // The last image, 21x12, has the largest area, so it is placed first although it comes last in
    // the input. All twelve read from the same 30x30 buffer.
    for (int i = 0; i < 12; ++i) small.push_back({px.data(), 10 + i, 10 + (i % 3), 0, 0, 0});
    params = {1, 256, 0};
    ASSERT_EQ(Kelvo_AtlasBuildRgba8(small.data(), 12, &params, &build), 1);
    EXPECT_EQ(build.page_count, 1);
    EXPECT_EQ(small[11].x, 1) << "the largest image goes first";
    EXPECT_EQ(small[11].y, 1);
    Kelvo_AtlasBuildFree(&build);

    params = {2, 64, 1};
    EXPECT_EQ(Kelvo_AtlasBuildRgba8(images.data(), 10, &params, &build), 0) << "more than one page allowed";
    // A refused build leaves no pages behind, so there is nothing to free.
    EXPECT_EQ(build.page_count, 0);
    EXPECT_EQ(build.pages, nullptr);
    std::vector<uint8_t> wide = solid(65, 1, 1);
    KelvoAtlasImage too_wide = {wide.data(), 65, 1, 0, 0, 0};
    params = {0, 64, 0};
    EXPECT_EQ(Kelvo_AtlasBuildRgba8(&too_wide, 1, &params, &build), 0);
    params = {0, 66, 0};
    EXPECT_EQ(Kelvo_AtlasBuildRgba8(images.data(), 1, &params, &build), 0) << "side not a multiple of 4";
}

}  // namespace
