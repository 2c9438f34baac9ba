/*
 * Checks the CBM and BMP decoders, which both turn a file in memory into a Qor2dFrameSet of RGBA
 * frames. Valid files are made from known palette indices, decoded, and compared by expect_pixels,
 * which works out each colour from the index and the shared test palette. CBM files come from the
 * writer, while BMP files are put together by bmp so that single header fields can be set to odd
 * values. Failure cases patch a good file in one place and compare the decoder's message.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "decoder_cases.h"
#include "formats/cbm_writer.h"
#include "formats/run_length_rows.h"
#include "gamedata/qor_frontend_image.h"

namespace {

// Each channel on its own takes all 256 values once, so two indices never share a colour: index 1
// is 3, 91, 254. Index 0 is 0, 90, 255 and not black, which shows up a decoder that paints it
// instead of leaving it clear.
std::vector<uint8_t> test_rgb()
{
    std::vector<uint8_t> rgb(256 * 3);
    for (int i = 0; i < 256; ++i) {
        rgb[i * 3 + 0] = (uint8_t)(i * 3);
        rgb[i * 3 + 1] = (uint8_t)(i ^ 0x5A);
        rgb[i * 3 + 2] = (uint8_t)(255 - i);
    }
    return rgb;
}

void expect_pixels(const Qor2dFrame &frame, const std::vector<uint8_t> &indices, const std::vector<uint8_t> &rgb,
                   const char *what)
{
    // The length of `indices` sets how many pixels are compared, so the frame must hold at least
    // that many; the size itself is for the caller to check. A mismatch ends this helper only, and
    // the calling test goes on.
    for (size_t i = 0; i < indices.size(); ++i) {
        const uint8_t *p = frame.pixels + i * 4;
        uint8_t index = indices[i];
        uint8_t expected[4] = {0, 0, 0, 0};
        // Index 0 is transparent and must come out as four zero bytes, whatever colour the palette
        // gives it.
        if (index) {
            memcpy(expected, &rgb[index * 3], 3);
            expected[3] = 255;
        }
        ASSERT_EQ(memcmp(p, expected, 4), 0) << what << ": pixel " << i << " index " << (int)index;
    }
}

formats::CbmFrame cbm_frame(int w, int h, bool rle, int seed)
{
    formats::CbmFrame f;
    f.width = w;
    f.height = h;
    f.run_length = rle;
    f.rgb = test_rgb();
    f.indices.resize((size_t)w * h);
    // Columns 0 to 2 and the bottom row are clear, which gives run-length frames empty edges. The
    // rest changes every 4 columns to form runs: with seed 2, columns 4 to 7 of row 0 hold 17 + 0
    // + 2 = 19.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.indices[(size_t)y * w + x] = (uint8_t)((x < 3 || y == h - 1) ? 0 : ((x / 4) * 17 + y + seed) % 256);
    return f;
}

TEST(Qor2dCbm, RoundTripThroughTheWriter)
{
    // Plain and run-length frames of different sizes share one file, so a wrong step from one
    // frame to the next would spoil those after it.
    std::vector<formats::CbmFrame> frames = {cbm_frame(20, 6, false, 1), cbm_frame(150, 9, true, 2),
                                             cbm_frame(5, 4, true, 3)};
    std::vector<uint8_t> file = formats::CbmFile(frames);
    file.push_back(0xEE);  // trailing bytes are ignored
    Qor2dFrameSet set = {};
    char err[128] = "";
    ASSERT_EQ(Qor2d_DecodeCbm(file.data(), file.size(), &set, err, sizeof err), 1) << err;
    ASSERT_EQ(set.count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(set.frames[i].frame_index, i);
        // CBM frames are numbered by position and carry no image id, which reads as -1.
        EXPECT_EQ(set.frames[i].image_id, -1);
        EXPECT_EQ(set.frames[i].width, frames[i].width);
        expect_pixels(set.frames[i], frames[i].indices, frames[i].rgb, "cbm");
    }
    Qor2dFrameSet_Free(&set);
}

TEST(Qor2dCbm, FailuresAndTransparentRunLengthFrames)
{
    formats::CbmFrame empty = cbm_frame(8, 3, true, 0);
    std::fill(empty.indices.begin(), empty.indices.end(), 0);  // bottom edge -1
    std::vector<uint8_t> clear = formats::CbmFile({empty});
    Qor2dFrameSet set = {};
    ASSERT_EQ(Qor2d_DecodeCbm(clear.data(), clear.size(), &set, nullptr, 0), 1);
    expect_pixels(set.frames[0], empty.indices, empty.rgb, "transparent");
    Qor2dFrameSet_Free(&set);

    std::vector<uint8_t> two = formats::CbmFile({cbm_frame(4, 4, false, 0), cbm_frame(4, 4, false, 0)});
    std::vector<uint8_t> second_too_long = two;
    // A file is a 36-byte header, then for each frame a descriptor of 2084 bytes and its pixels,
    // 16 of them here. Field 12 of the second descriptor is the data length; 17 asks for one byte
    // more than the file has left.
    formats::SetU32(&second_too_long, 36 + 2084 + 16 + 12, 17);
    std::vector<uint8_t> zero_frames = two, many_frames = two, wide = two, bad_rle = two;
    // The frame count is at 0, and the first descriptor starts at 36 with the width, with the
    // run-length flag 8 bytes in. The limits are 4096 frames and 16384 pixels a side, so 4097 and
    // 16385 are the first values refused.
    formats::SetU32(&zero_frames, 0, 0);
    formats::SetU32(&many_frames, 0, 4097);
    formats::SetU32(&wide, 36, 16385);
    formats::SetU32(&bad_rle, 36 + 8, 1);  // plain pixels read as run-length rows
    velmora_test::ExpectDecoderCases(
        Qor2d_DecodeCbm, {
                             {"good", two, 0, "ok"},
                             {"35 bytes", two, 35, "invalid CBM input"},
                             {"no frames", zero_frames, 0, "invalid CBM frame count"},
                             {"4097 frames", many_frames, 0, "invalid CBM frame count"},
                             {"second frame's data past the end", second_too_long, 0, "malformed CBM resource"},
                             {"descriptor cut short", two, 36 + 2000, "malformed CBM resource"},
                             {"side above 16384", wide, 0, "malformed CBM resource"},
                             {"undecodable pixels", bad_rle, 0, "malformed CBM resource"},
                         });
}

// A BMP built byte by byte: the 14-byte file header, a 40-byte information header, a colour
// table of `colours` BGRA entries taken from `rgb`, then the pixel bytes.
std::vector<uint8_t> bmp(int width, int height, int bits, int compression, int colours_used, int colours,
                         const std::vector<uint8_t> &rgb, const std::vector<uint8_t> &pixels)
{
    std::vector<uint8_t> out = {'B', 'M'};
    // `colours` is what the table really holds and `colours_used` is what the header claims. They
    // are separate so that a test can make them disagree.
    uint32_t offset = 14 + 40 + 4 * (uint32_t)colours;
    formats::PutU32(&out, offset + (uint32_t)pixels.size());
    formats::PutU32(&out, 0);
    formats::PutU32(&out, offset);
    formats::PutU32(&out, 40);
    formats::PutU32(&out, (uint32_t)width);
    // A negative height becomes its two's complement bit pattern, the BMP mark for rows stored
    // from the top down.
    formats::PutU32(&out, (uint32_t)height);
    formats::PutU16(&out, 1);
    formats::PutU16(&out, (uint32_t)bits);
    formats::PutU32(&out, (uint32_t)compression);
    formats::PutU32(&out, (uint32_t)pixels.size());
    formats::PutU32(&out, 2835);
    formats::PutU32(&out, 2835);
    formats::PutU32(&out, (uint32_t)colours_used);
    formats::PutU32(&out, 0);
    // Colour table entries are stored blue first, so the palette bytes are turned round.
    for (int i = 0; i < colours; ++i) out.insert(out.end(), {rgb[i * 3 + 2], rgb[i * 3 + 1], rgb[i * 3], 0});
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The caller owns the returned set and frees it. A failed decode is reported here without stopping
// the test.
Qor2dFrameSet decode_bmp(const std::vector<uint8_t> &file)
{
    Qor2dFrameSet set = {};
    char err[128] = "";
    EXPECT_EQ(Qor2d_DecodeBmp(file.data(), file.size(), &set, err, sizeof err), 1) << err;
    return set;
}

TEST(Qor2dBmp, UncompressedFourAndEightBit)
{
    std::vector<uint8_t> rgb = test_rgb();
    {
        // Width 3 stores 4 bytes per row; the last stored row is the top.
        std::vector<uint8_t> stored = {1, 2, 3, 0xAA, 4, 0, 6, 0xBB};
        // The padding bytes 0xAA and 0xBB must not turn up as pixels. If they were read as such,
        // the second row would start one byte early.
        Qor2dFrameSet set = decode_bmp(bmp(3, 2, 8, 0, 0, 256, rgb, stored));
        ASSERT_EQ(set.count, 1);
        EXPECT_EQ(set.frames[0].height, 2);
        expect_pixels(set.frames[0], {4, 0, 6, 1, 2, 3}, rgb, "bottom-up 8-bit");
        Qor2dFrameSet_Free(&set);
        // The same bytes with height -2 keep their stored order.
        set = decode_bmp(bmp(3, -2, 8, 0, 0, 256, rgb, stored));
        expect_pixels(set.frames[0], {1, 2, 3, 4, 0, 6}, rgb, "top-down 8-bit");
        Qor2dFrameSet_Free(&set);
    }
    {
        // 4-bit: the high nibble is the left pixel; without colours-used the table has 16 entries.
        std::vector<uint8_t> stored = {0x12, 0x30, 0, 0, 0xF0, 0x5E, 0, 0};
        // Four pixels take two bytes, padded to four. The first stored row, 0x12 0x30, is the
        // bottom one and gives 1, 2, 3, 0; 0xF0 0x5E above it gives 15, 0, 5, 14.
        Qor2dFrameSet set = decode_bmp(bmp(4, 2, 4, 0, 0, 16, rgb, stored));
        expect_pixels(set.frames[0], {15, 0, 5, 14, 1, 2, 3, 0}, rgb, "4-bit");
        Qor2dFrameSet_Free(&set);
    }
}

TEST(Qor2dBmp, Rle8)
{
    std::vector<uint8_t> rgb = test_rgb();
    // 6x3 bottom-up: the bottom row a run and a padded literal, then a delta up one row,
    // then the top row, ended by an end-of-line code after the last row.
    std::vector<uint8_t> data = {3, 7, 0, 3, 1, 2, 9, 0,  // bottom: 7 7 7 1 2 9
                                 0, 0,                    // next row
                                 0, 2, 2, 1,              // right 2, up 1 row
                                 2, 4, 0, 0,              // top row: columns 2-3 = 4
                                 0, 0};
    // The delta starts from column 0 of the middle row and lands on column 2 of the top one.
    // Pixels it passes over keep index 0, so the middle row stays clear. No end-of-bitmap code is
    // needed once the last row has ended.
    Qor2dFrameSet set = decode_bmp(bmp(6, 3, 8, 1, 0, 256, rgb, data));
    expect_pixels(set.frames[0], {0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 1, 2, 9}, rgb, "rle8");
    Qor2dFrameSet_Free(&set);

    // Ending the bitmap early is allowed, and the second row stays clear.
    std::vector<uint8_t> top_down = {2, 5, 0, 1};  // a run, then end of bitmap
    set = decode_bmp(bmp(2, -2, 8, 1, 0, 256, rgb, top_down));
    expect_pixels(set.frames[0], {5, 5, 0, 0}, rgb, "top-down rle8");
    Qor2dFrameSet_Free(&set);

    // The image is 2x2. Runs and literals may pass the row's end, but a delta from there is
    // refused, as is one that leaves the image. Data must also not run out before an end code or
    // the last row's end: a literal of 4 with 2 bytes left fails.
    const struct {
        const char *name;
        std::vector<uint8_t> data;
    } bad[] = {
        {"stops in the middle", {2, 5, 0, 0}},
        {"a single byte left over", {2, 5, 0, 0, 2, 5, 0}},
        {"delta after a run past the row", {3, 5, 0, 2, 0, 1, 0, 1}},
        {"delta after a literal past the row", {0, 3, 1, 2, 3, 0, 0, 2, 0, 1, 0, 1}},
        {"literal missing", {0, 4, 1, 2}},
        {"delta out of the image", {0, 2, 0, 5}},
        {"delta past the width", {0, 2, 3, 0}},
    };
    for (const auto &c : bad)
        EXPECT_EQ(velmora_test::FrameSetDecodeResult(Qor2d_DecodeBmp, bmp(2, 2, 8, 1, 0, 256, rgb, c.data)),
                  "malformed BMP RLE8 pixels")
            << c.name;
}

// Rows padded to a stored width of 8 for an image 5 wide: runs and literals reach 3 pixels past
// the row; those are dropped and the rest of the decode stays as strict.
TEST(Qor2dBmp, Rle8RowsPaddedPastTheWidth)
{
    std::vector<uint8_t> rgb = test_rgb();
    std::vector<uint8_t> data = {8, 7, 0, 0,                          // bottom: a run of 8
                                 0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0,  // middle: a literal of 8
                                 4, 9, 4, 3, 0, 0,                    // top: the second run crosses the edge
                                 0, 1};
    // The literal of 8 has an even length and so takes no padding byte. In the top row four 9s
    // fill columns 0 to 3, and of the run of four 3s only column 4 is kept. The surplus must not
    // spill into the next row.
    Qor2dFrameSet set = decode_bmp(bmp(5, 3, 8, 1, 0, 256, rgb, data));
    expect_pixels(set.frames[0], {9, 9, 9, 9, 3, 1, 2, 3, 4, 5, 7, 7, 7, 7, 7}, rgb, "padded rle8");
    Qor2dFrameSet_Free(&set);
}

// Matches the callback stb_image_write expects. It appends because the library may hand over one
// image in several pieces.
void append_bytes(void *context, void *data, int size)
{
    std::vector<uint8_t> *out = (std::vector<uint8_t> *)context;
    out->insert(out->end(), (uint8_t *)data, (uint8_t *)data + size);
}

TEST(Qor2dBmp, FailureMessages)
{
    std::vector<uint8_t> rgb = test_rgb();
    // stb_image_write only writes 24- and 32-bit bitmaps, which the front end never used.
    std::vector<uint8_t> stb24, stb32;
    // Sixteen bytes serve both calls: the 32-bit image uses them all, the 24-bit one the first 12.
    const uint8_t colour[16] = {10, 20, 30, 255, 40, 50, 60, 255, 1, 2, 3, 255, 4, 5, 6, 255};
    ASSERT_NE(stbi_write_bmp_to_func(append_bytes, &stb24, 2, 2, 3, colour), 0);
    ASSERT_NE(stbi_write_bmp_to_func(append_bytes, &stb32, 2, 2, 4, colour), 0);

    std::vector<uint8_t> good = bmp(2, 2, 8, 0, 0, 256, rgb, {1, 2, 0, 0, 3, 4, 0, 0});
    // Header positions patched here: pixel offset at 10, information header size at 14, height at
    // 22, planes at 26.
    std::vector<uint8_t> not_bm = good, small_info = good, planes = good, zero_height = good, offset_past = good;
    not_bm[1] = 'N';
    formats::SetU32(&small_info, 14, 12);
    planes[26] = 2;
    formats::SetU32(&zero_height, 22, 0);
    formats::SetU32(&offset_past, 10, 100000);
    // The message depends on the first check that fails: 16385 pixels wide with no pixel data is a
    // layout error, not truncation. The two headers need 14 + 40 = 54 bytes, so 53 is too short. A
    // colours-used value of 0 means 256 entries for 8 bits, which is why a table of 10 is
    // malformed.
    velmora_test::ExpectDecoderCases(
        Qor2d_DecodeBmp, {
                             {"good", good, 0, "ok"},
                             {"53 bytes", good, 53, "invalid BMP input"},
                             {"not BM", not_bm, 0, "invalid BMP input"},
                             {"information header of 12 bytes", small_info, 0, "unsupported BMP header"},
                             {"24-bit from stb_image_write", stb24, 0, "unsupported BMP layout"},
                             {"32-bit from stb_image_write", stb32, 0, "unsupported BMP layout"},
                             {"RLE4", bmp(2, 2, 4, 2, 0, 16, rgb, {2, 0x11, 0, 1}), 0, "unsupported BMP layout"},
                             {"two planes", planes, 0, "unsupported BMP layout"},
                             {"height 0", zero_height, 0, "unsupported BMP layout"},
                             {"width above 16384", bmp(16385, 1, 8, 0, 0, 256, rgb, {}), 0, "unsupported BMP layout"},
                             {"300 colours", bmp(2, 2, 8, 0, 300, 256, rgb, {}), 0, "malformed BMP palette"},
                             {"colour table cut short", bmp(2, 2, 8, 0, 0, 10, rgb, {}), 0, "malformed BMP palette"},
                             {"pixel offset past the end", offset_past, 0, "malformed BMP palette"},
                             {"rows missing", bmp(2, 2, 8, 0, 0, 256, rgb, {1, 2, 0, 0}), 0, "truncated BMP pixels"},
                         });
}

}  // namespace
