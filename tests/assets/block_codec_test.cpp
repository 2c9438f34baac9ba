/*
 * Checks the BC7, BC5 and BC6H block codecs by sizes, error bounds and byte comparisons rather
 * than against stored encoded data. Small RGBA or float images are made in memory, encoded to
 * 16-byte blocks and decoded again, and the gather functions supply the source texels that a
 * decoded block is measured against. The last test steers how BC6H spreads its work through a
 * thread count hook that stays set between calls, so the test ends by setting it to null.
 */
#include "assets/block_codec.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// Red follows x alone and green y alone, both from 0 to 255, so swapped axes or channels show up
// in a comparison. A side of 1 divides by 1 instead of 0. Alpha falls by 3 a column and would wrap
// below 0 past x = 85; the tests use widths of 5 and 16.
std::vector<uint8_t> Gradient(int w, int h)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = &px[((size_t)y * w + x) * 4];
            p[0] = (uint8_t)(x * 255 / (w > 1 ? w - 1 : 1));
            p[1] = (uint8_t)(y * 255 / (h > 1 ? h - 1 : 1));
            p[2] = (uint8_t)((x + y) * 7);
            p[3] = (uint8_t)(255 - x * 3);
        }
    return px;
}

TEST(BlockCodec, SizesFollowTheBlockGrid)
{
    struct Case {
        int w, h;
        // Sides round up to whole 4 x 4 blocks of 16 bytes: 5 x 3 needs 2 x 1 blocks, 32 bytes,
        // and 256 x 64 needs 64 x 16 = 1,024 blocks, 16,384 bytes. A zero side gives size 0.
        size_t bc7, bc5, bc6h;
    } cases[] = {
        {5, 3, 32, 32, 32}, {4, 4, 16, 16, 16}, {1, 1, 16, 16, 16}, {0, 8, 0, 0, 0}, {256, 64, 16384, 16384, 16384},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(bc7_codec_image_size(c.w, c.h), c.bc7) << c.w << "x" << c.h;
        EXPECT_EQ(bc5_codec_image_size(c.w, c.h), c.bc5) << c.w << "x" << c.h;
        EXPECT_EQ(bc6h_codec_image_size(c.w, c.h), c.bc6h) << c.w << "x" << c.h;
    }
}

TEST(BlockCodec, EdgeBlocksRepeatEdgeTexels)
{
    std::vector<uint8_t> px = Gradient(5, 3);
    uint8_t block[64];
    // Block (1, 0) spans x 4 to 7 and y 0 to 3, but the image ends at column 4 and row 2. So x is
    // expected to stay 4 for the whole block, and row 3 to repeat row 2.
    block_codec_gather_rgba8(px.data(), 5, 3, 1, 0, block);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            int x = 4 + i > 4 ? 4 : 4 + i, y = j > 2 ? 2 : j;
            EXPECT_EQ(memcmp(block + (j * 4 + i) * 4, &px[((size_t)y * 5 + x) * 4], 4), 0) << i << "," << j;
        }
    std::vector<float> rgb(5 * 3 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (float)i;
    float fblock[48];
    block_codec_gather_rgb32f(rgb.data(), 5, 3, 1, 0, fblock);
    // As rgb[i] equals i, the value names its source: the block's last texel must come from texel
    // (4, 2), whose red is float 42.
    EXPECT_EQ(fblock[(3 * 4 + 3) * 3], rgb[(2 * 5 + 4) * 3]);
}

TEST(BlockCodec, CapacityOneShortWritesNothing)
{
    std::vector<uint8_t> px = Gradient(5, 3);
    std::vector<float> rgb(5 * 3 * 3, 1.0f);
    // The fill byte makes a partial write visible: two blocks need 32 bytes, so with 31 the
    // encoders must refuse before touching the buffer, not stop after the first block.
    std::vector<uint8_t> out(32, 0xCD);
    EXPECT_EQ(bc7_codec_encode_image(out.data(), 31, px.data(), 5, 3, 1), 0u);
    EXPECT_EQ(bc5_codec_encode_image_from_rgba(out.data(), 31, px.data(), 5, 3), 0u);
    EXPECT_EQ(bc6h_codec_encode_image(out.data(), 31, rgb.data(), 5, 3), 0u);
    for (uint8_t b : out) ASSERT_EQ(b, 0xCD);
    EXPECT_EQ(bc7_codec_encode_image(out.data(), 32, px.data(), 5, 3, 1), 32u);
    EXPECT_EQ(bc7_codec_encode_image(nullptr, 32, px.data(), 5, 3, 1), 0u);
    EXPECT_EQ(bc5_codec_encode_image_from_rgba(out.data(), 32, px.data(), 0, 3), 0u);
}

// The largest channel difference between an image and its decoded BC7 blocks.
int Bc7Error(const std::vector<uint8_t> &px, int w, int h, int quality, double *mean, double *squared = nullptr)
{
    // Width and height must be multiples of 4, since the loops visit whole blocks while the means
    // divide by the full texel count. Blocks are stored row by row, so block (bx, by) starts at
    // (by * (w / 4) + bx) * 16.
    std::vector<uint8_t> out(bc7_codec_image_size(w, h));
    EXPECT_EQ(bc7_codec_encode_image(out.data(), out.size(), px.data(), w, h, quality), out.size());
    int worst = 0;
    double sum = 0, sum2 = 0;
    for (int by = 0; by < h / 4; ++by)
        for (int bx = 0; bx < w / 4; ++bx) {
            uint8_t src[64], dec[64];
            block_codec_gather_rgba8(px.data(), w, h, bx, by, src);
            EXPECT_EQ(bc7_codec_decode_block(&out[((size_t)by * (w / 4) + bx) * 16], dec), 1);
            for (int i = 0; i < 64; ++i) {
                int d = abs(src[i] - dec[i]);
                if (d > worst) worst = d;
                sum += d;
                sum2 += d * d;
            }
        }
    *mean = sum / (w * h * 4);
    if (squared) *squared = sum2 / (w * h * 4);
    return worst;
}

TEST(BlockCodec, EncodedBlocksDecodeCloseToTheSource)
{
    // One subset holds a block whose colours lie on a line almost exactly; a block of two
    // independent gradients only approximately.
    std::vector<uint8_t> line(16 * 16 * 4);
    for (size_t t = 0; t < 256; ++t) {
        // v runs from 0 to 226 and the four channels are linear in it apart from integer rounding,
        // which keeps a block's colours on one line.
        int v = (int)(t % 16) * 15 + (int)(t / 16) % 2;
        uint8_t texel[4] = {(uint8_t)v, (uint8_t)(255 - v), (uint8_t)(v / 2 + 40), (uint8_t)(200 - v / 4)};
        memcpy(&line[t * 4], texel, 4);
    }
    std::vector<uint8_t> px = Gradient(16, 16);
    double mean[3], squared[3], line_mean;
    for (int q = 0; q < 3; ++q) {
        EXPECT_LE(Bc7Error(line, 16, 16, q, &line_mean), 6) << "quality " << q;
        EXPECT_LT(line_mean, 2.0) << "quality " << q;
        EXPECT_LE(Bc7Error(px, 16, 16, q, &mean[q], &squared[q]), 40) << "quality " << q;
        EXPECT_LT(mean[q], 8.0) << "quality " << q;
    }
    // The quality levels are ranked by squared error; the largest and the mean absolute error are
    // just bounded.
    EXPECT_LE(squared[2], squared[0]) << "best is no worse than fast";

    std::vector<uint8_t> bc5(bc5_codec_image_size(16, 16));
    ASSERT_EQ(bc5_codec_encode_image_from_rgba(bc5.data(), bc5.size(), px.data(), 16, 16), bc5.size());
    for (int b = 0; b < 16; ++b) {
        uint8_t src[64], rg[32];
        block_codec_gather_rgba8(px.data(), 16, 16, b % 4, b / 4, src);
        bc5_codec_decode_block(&bc5[(size_t)b * 16], rg);
        for (int t = 0; t < 16; ++t) {
            // The BC5 decoder gives two bytes a texel, the source has four, hence the strides of 2
            // and 4.
            EXPECT_LE(abs(rg[t * 2] - src[t * 4]), 6) << "red, block " << b;
            EXPECT_LE(abs(rg[t * 2 + 1] - src[t * 4 + 1]), 6) << "green, block " << b;
        }
    }

    float hdr[48], dec[48];
    for (int t = 0; t < 16; ++t)
        for (int ch = 0; ch < 3; ++ch) hdr[t * 3 + ch] = 1.0f + t * 0.06f + ch * 0.5f;
    uint8_t block[16];
    bc6h_codec_encode_block(block, hdr);
    ASSERT_EQ(bc6h_codec_decode_block(block, dec), 1);
    for (int i = 0; i < 48; ++i) EXPECT_NEAR(dec[i], hdr[i], hdr[i] * 0.08f) << i;
    // A flat block decodes to the same value everywhere, with nothing negative.
    for (int i = 0; i < 48; ++i) hdr[i] = i % 3 == 0 ? -5.0f : 0.25f;
    bc6h_codec_encode_block(block, hdr);
    ASSERT_EQ(bc6h_codec_decode_block(block, dec), 1);
    for (int i = 0; i < 48; ++i) EXPECT_NEAR(dec[i], i % 3 == 0 ? 0.0f : 0.25f, 0.002f) << i;
}

int four_threads() { return 4; }
int one_thread() { return 1; }
int no_threads() { return 0; }

TEST(BlockCodec, Bc6hSplitsLargeImagesOverTheReportedThreads)
{
    const int w = 160, h = 100;  // 40 x 25 = 1,000 blocks
    std::vector<float> rgb((size_t)w * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (float)(i % 97) * 0.125f;
    std::vector<uint8_t> split(bc6h_codec_image_size(w, h)), single(split.size());
    struct Case {
        Bc6hThreadCountFn fn;
        // 1,000 blocks over 4 threads make chunks of 250. With a reported count of 1 or 0 no
        // worker starts and the single chunk holds all 1,000 blocks.
        int32_t workers, chunk;
    } cases[] = {{four_threads, 4, 250}, {one_thread, 0, 1000}, {no_threads, 0, 1000}};
    bc6h_codec_set_thread_count_fn(one_thread);
    ASSERT_EQ(bc6h_codec_encode_image(single.data(), single.size(), rgb.data(), w, h), single.size());
    for (const Case &c : cases) {
        bc6h_codec_set_thread_count_fn(c.fn);
        // After a passing case split equals single, so without clearing it a chunk that was never
        // written would still compare equal.
        std::fill(split.begin(), split.end(), 0);
        ASSERT_EQ(bc6h_codec_encode_image(split.data(), split.size(), rgb.data(), w, h), split.size());
        Bc6hSplit s = bc6h_codec_last_split();
        EXPECT_EQ(s.workers, c.workers);
        EXPECT_EQ(s.chunk_blocks, c.chunk);
        EXPECT_EQ(s.blocks, 1000);
        EXPECT_EQ(split, single) << "every chunk lands where the caller's thread would put it";
    }
    // Under 256 blocks the caller's thread encodes even with threads to spare.
    bc6h_codec_set_thread_count_fn(four_threads);
    // 64 x 60 is 16 x 15 = 240 blocks. The buffer is larger, so this also shows that the result is
    // the bytes written, 3,840, not the capacity.
    ASSERT_EQ(bc6h_codec_encode_image(split.data(), split.size(), rgb.data(), 64, 60), 16u * 15 * 16);
    EXPECT_EQ(bc6h_codec_last_split().workers, 0);
    bc6h_codec_set_thread_count_fn(nullptr);
}

}  // namespace
