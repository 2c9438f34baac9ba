/*
 * Runs the RGBA8 image helpers on tiny buffers whose results can be worked out by hand.
 * Premultiplying changes the pixels in place. The scaling helpers return a new buffer, which the
 * test releases with free, and report its size through two pointers; a null result means the input
 * was refused.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "platform/image.h"

namespace {

TEST(KelvoImage, Premultiply)
{
    // 19 pixels: one pass of sixteen and three single ones, all with the same rounding.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 19; ++i) {
        const uint8_t p[4][4] = {{200, 100, 50, 128}, {9, 9, 9, 0}, {1, 2, 3, 255}, {255, 255, 255, 1}};
        pixels.insert(pixels.end(), p[i % 4], p[i % 4] + 4);
    }
    Kelvo_ImagePremultiplyRgba8(pixels.data(), 19);
    // Rounded to nearest: 200 * 128 / 255 is 100.4 and gives 100, and 255 at alpha 1 gives 1.
    const uint8_t expected[4][4] = {{100, 50, 25, 128}, {0, 0, 0, 0}, {1, 2, 3, 255}, {1, 1, 1, 1}};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(memcmp(&pixels[i * 4], expected[i % 4], 4), 0) << i;
    Kelvo_ImagePremultiplyRgba8(pixels.data(), 0);
}

TEST(KelvoImage, UpscaleNearest)
{
    std::vector<uint8_t> src(3 * 2 * 4);
    // Each byte is different, so a pixel copied from the wrong place cannot match by chance.
    for (size_t i = 0; i < src.size(); ++i) src[i] = (uint8_t)i;
    int32_t w = -1, h = -1;
    uint8_t *out = Kelvo_ImageUpscaleNearestRgba8(src.data(), 3, 2, 4, &w, &h);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(memcmp(out + (y * 12 + x) * 4, &src[((y / 4) * 3 + x / 4) * 4], 4), 0);
    free(out);
    w = h = 7;
    EXPECT_EQ(Kelvo_ImageUpscaleNearestRgba8(src.data(), 3, 2, 0, &w, &h), nullptr);
    EXPECT_EQ(Kelvo_ImageUpscaleNearestRgba8(src.data(), 3, 2, 1073741824, &w, &h), nullptr) << "3 x 2^30 overflows";
    EXPECT_EQ(Kelvo_ImageUpscaleNearestRgba8(src.data(), 3, 2, 2, nullptr, &h), nullptr);
    EXPECT_EQ(w, 7) << "sizes are set on success only";
}

TEST(KelvoImage, DownsampleBoxes)
{
    // 5x3: column 4 and row 2 are not used.
    std::vector<uint8_t> src(5 * 3 * 4, 0);
    // Unused pixels are 255, which would visibly raise an average that took them in.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) src[(y * 5 + x) * 4] = (uint8_t)(x == 4 || y == 2 ? 255 : x * 10 + y);
    int32_t w = 0, h = 0;
    uint8_t *out = Kelvo_ImageDownsampleRgba8(src.data(), 5, 3, &w, &h);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    // Adding 2 before dividing rounds to nearest: the sum 22 gives 6, where plain division would
    // give 5.
    EXPECT_EQ(out[0], (0 + 10 + 1 + 11 + 2) / 4);
    EXPECT_EQ(out[4], (20 + 30 + 21 + 31 + 2) / 4);
    free(out);

    const uint8_t one[4] = {1, 2, 3, 4};
    out = Kelvo_ImageDownsampleRgba8(one, 1, 1, &w, &h);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(memcmp(out, one, 4), 0);
    free(out);

    const uint8_t column[8] = {10, 0, 0, 255, 21, 0, 0, 0};  // 1x2: n is 2
    // A side of length 1 stays 1, so the box holds two pixels and half of 2 is added: 32 / 2 is
    // 16.
    out = Kelvo_ImageDownsampleRgba8(column, 1, 2, &w, &h);
    EXPECT_EQ(out[0], (31 + 1) / 2);
    EXPECT_EQ(out[3], 128);
    free(out);

    // Colour is weighted by alpha, so the clear pixels add none and red stays 255. Alpha itself is
    // a plain average, (255 + 2) / 4 = 64.
    const uint8_t red_and_clear[16] = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 9, 9, 9, 0};
    out = Kelvo_ImageDownsampleStraightAlphaRgba8(red_and_clear, 2, 2, &w, &h);
    const uint8_t red[4] = {255, 0, 0, 64};
    EXPECT_EQ(memcmp(out, red, 4), 0);
    free(out);
    // With no alpha at all there is no weight to divide by, and the result is zero.
    const uint8_t clear[16] = {255, 255, 255, 0, 1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0};
    out = Kelvo_ImageDownsampleStraightAlphaRgba8(clear, 2, 2, &w, &h);
    const uint8_t zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(memcmp(out, zero, 4), 0);
    free(out);
    EXPECT_EQ(Kelvo_ImageDownsampleRgba8(one, 0, 1, &w, &h), nullptr);
    EXPECT_EQ(Kelvo_ImageDownsampleStraightAlphaRgba8(nullptr, 1, 1, &w, &h), nullptr);
}

}  // namespace
