/*
 * Checks the decoding of palette-indexed images into RGBA, both plain and run-length coded, and
 * the frame and frame set that carry the result. Inputs are built by hand: a grey palette makes
 * red, green and blue equal to the palette index, so a pixel's first byte tells which index was
 * drawn. A row helper adds the length prefix to the control bytes of each coded row. Decoded
 * buffers belong to the test, which frees them, while frames handed to a set are released together
 * with the set.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "gamedata/qor_2d.h"

namespace {

// Each entry has four bytes and the fourth stays 0, so the alpha of 255 expected from drawn pixels
// cannot have been copied from the palette.
std::vector<uint8_t> grey_palette()
{
    std::vector<uint8_t> palette(256 * 4);
    for (int i = 0; i < 256; ++i) palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = (uint8_t)i;
    return palette;
}

// Appends one run-length row: its 32-bit length (counting itself) and its control bytes.
void add_row(std::vector<uint8_t> *data, const std::vector<uint8_t> &controls)
{
    // Three control bytes give a length of 7, stored low byte first as 7, 0, 0, 0.
    uint32_t length = (uint32_t)(controls.size() + 4);
    for (int i = 0; i < 4; ++i) data->push_back((uint8_t)(length >> (8 * i)));
    data->insert(data->end(), controls.begin(), controls.end());
}

const uint8_t *pixel(const uint8_t *pixels, int width, int x, int y) { return pixels + (y * width + x) * 4; }

TEST(Qor2dIndexed, PlainIndexZeroIsTransparent)
{
    std::vector<uint8_t> palette = grey_palette();
    palette[0] = 200;  // colour in entry 0 is ignored
    const uint8_t data[] = {0, 5, 9, 255};
    uint8_t *p = qor2d_decode_indexed(data, sizeof data, 0, 2, 2, 1, 1, palette.data());
    ASSERT_NE(p, nullptr);
    const uint8_t transparent[4] = {0, 0, 0, 0};
    EXPECT_EQ(memcmp(pixel(p, 2, 0, 0), transparent, 4), 0);
    EXPECT_EQ(pixel(p, 2, 1, 0)[0], 5);
    EXPECT_EQ(pixel(p, 2, 1, 0)[3], 255);
    EXPECT_EQ(pixel(p, 2, 1, 1)[0], 255);
    free(p);
    // A plain 2 x 2 image needs four bytes, so a size of 3 has to be refused.
    EXPECT_EQ(qor2d_decode_indexed(data, 3, 0, 2, 2, 1, 1, palette.data()), nullptr) << "short plain data";
}

TEST(Qor2dIndexed, RunLengthRows)
{
    std::vector<uint8_t> palette = grey_palette();
    std::vector<uint8_t> data;
    add_row(&data, {0x80, 0x05, 0x07});     // ends at once; the rest of the row is skipped by its length
    add_row(&data, {0x42, 0x83, 1, 2, 3});  // skip 2, then three literal pixels
    add_row(&data, {0x0A, 0x09});           // repeat 9 ten times from column 0, clipped to the width
    // The last coded row is 2, so three rows of data are enough for a height of 10.
    uint8_t *p = qor2d_decode_indexed(data.data(), data.size(), 1, 8, 10, 7, 2, palette.data());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pixel(p, 8, 0, 0)[3], 0);
    EXPECT_EQ(pixel(p, 8, 1, 1)[3], 0);
    EXPECT_EQ(pixel(p, 8, 2, 1)[0], 1);
    EXPECT_EQ(pixel(p, 8, 4, 1)[0], 3);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(p, 8, x, 2)[0], 9);
    for (int y = 3; y < 10; ++y) EXPECT_EQ(pixel(p, 8, 0, y)[3], 0) << "rows after the last row stay transparent";
    free(p);
}

TEST(Qor2dIndexed, RepeatNearTheRightEdgeWritesOnlyInside)
{
    std::vector<uint8_t> palette = grey_palette();
    std::vector<uint8_t> data;
    // Each 0x7F skips 63 columns and 0x41 skips one more: 5 x 63 + 1 = 316. In a width of 320 just
    // four of the ten repeated pixels fit.
    add_row(&data, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x40 | 0x01, 0x0A, 0x04});  // skip 316, repeat 10
    uint8_t *p = qor2d_decode_indexed(data.data(), data.size(), 1, 320, 1, 400, 0, palette.data());
    ASSERT_NE(p, nullptr);
    for (int x = 316; x < 320; ++x) EXPECT_EQ(pixel(p, 320, x, 0)[0], 4);
    EXPECT_EQ(pixel(p, 320, 315, 0)[3], 0);
    free(p);
}

TEST(Qor2dIndexed, InvalidRunLengthData)
{
    std::vector<uint8_t> palette = grey_palette();
    // Each case is one row for a 4 x 1 image. 0x85 asks for five literal pixels where two follow,
    // and 0x03 asks for a repeat but the row ends before the index to repeat.
    const struct {
        const char *name;
        std::vector<uint8_t> controls;
    } cases[] = {
        {"control 0", {0x00}},
        {"literal past the row", {0x85, 1, 2}},
        {"repeat without its index", {0x03}},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> data;
        add_row(&data, c.controls);
        EXPECT_EQ(qor2d_decode_indexed(data.data(), data.size(), 1, 4, 1, 3, 0, palette.data()), nullptr) << c.name;
    }
    // The row claims 50 bytes while the buffer ends after 5.
    std::vector<uint8_t> too_long = {50, 0, 0, 0, 0x80};
    EXPECT_EQ(qor2d_decode_indexed(too_long.data(), too_long.size(), 1, 4, 1, 3, 0, palette.data()), nullptr);
    std::vector<uint8_t> one_row;
    add_row(&one_row, {0x80});
    EXPECT_EQ(qor2d_decode_indexed(one_row.data(), one_row.size(), 1, 4, 2, 3, 1, palette.data()), nullptr)
        << "a second row is needed but missing";
    // Two bytes are too few for even a row length, so getting a buffer back shows that no row was
    // needed.
    uint8_t *empty = qor2d_decode_indexed(one_row.data(), 2, 1, 4, 2, 3, -1, palette.data());
    ASSERT_NE(empty, nullptr) << "a negative last row gives transparent pixels at once";
    free(empty);
}

TEST(Qor2dFrameSet, AppendDropsDuplicateImageIds)
{
    Qor2dFrameSet set = {};
    for (int i = 0; i < 3; ++i) {
        Qor2dFrame frame = {};
        frame.pixels = (uint8_t *)calloc(4, 1);
        frame.width = frame.height = 1;
        // The ids run 7, -1, 7.
        frame.image_id = i == 2 ? 7 : (i == 0 ? 7 : -1);
        ASSERT_EQ(qor2d_append_frame(&set, &frame), 1);
        // The set takes over the pixels even when it drops the frame, so the caller has nothing
        // left to free.
        EXPECT_EQ(frame.pixels, nullptr);
    }
    EXPECT_EQ(set.count, 2) << "the second frame of image id 7 is dropped";
    // An id of -1 does not count as a duplicate: the set already holds one such frame and still
    // accepts this one.
    Qor2dFrame anonymous = {};
    anonymous.image_id = -1;
    qor2d_append_frame(&set, &anonymous);
    EXPECT_EQ(set.count, 3);
    Qor2dFrameSet_Free(&set);
    EXPECT_EQ(set.frames, nullptr);
    EXPECT_EQ(set.count, 0);
}

TEST(Qor2dFrame, DecodeIndexedFrameMessages)
{
    std::vector<uint8_t> palette = grey_palette();
    char err[64] = "";
    const uint8_t data[] = {1};
    EXPECT_EQ(Qor2d_DecodeIndexedFrame(data, 1, 0, 1, 1, 0, 0, palette.data(), nullptr, err, sizeof err), 0);
    EXPECT_STREQ(err, "invalid indexed frame output");
    Qor2dFrame frame;
    // Two pixels are asked for, but the data holds one byte.
    EXPECT_EQ(Qor2d_DecodeIndexedFrame(data, 1, 0, 2, 1, 1, 0, palette.data(), &frame, err, sizeof err), 0);
    EXPECT_STREQ(err, "malformed indexed frame");
    ASSERT_EQ(Qor2d_DecodeIndexedFrame(data, 1, 0, 1, 1, 0, 0, palette.data(), &frame, err, sizeof err), 1);
    EXPECT_EQ(frame.image_id, -1);
    EXPECT_EQ(frame.width, 1);
    free(frame.pixels);
}

}  // namespace
