/*
 * Checks the FLC and FLI animation decoder by writing files with the test writer and comparing
 * each decoded frame with the palette indices it was made from. Whole animations test the path
 * through full images and the deltas built on them, while hand-made chunks test single rules of
 * the format. A frame builds on the picture left by the one before it, so an error in one delta
 * would also show in later frames. The last test feeds broken files and checks the message of
 * each.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "decoder_cases.h"
#include "formats/flc_writer.h"
#include "gamedata/qor_flc.h"

namespace {

using formats::FlcChunk;
using formats::FlcFile;
using formats::FlcSubChunk;

// Red equals the index and green runs the other way, so no two indices share a colour.
std::vector<uint8_t> test_palette()
{
    std::vector<uint8_t> rgb(256 * 3);
    for (int i = 0; i < 256; ++i) {
        rgb[i * 3 + 0] = (uint8_t)i;
        rgb[i * 3 + 1] = (uint8_t)(255 - i);
        rgb[i * 3 + 2] = (uint8_t)(i * 7);
    }
    return rgb;
}

// Every pixel of the frame is its index's palette colour, index 0 transparent.
void expect_frame(const Qor2dFrame &frame, const std::vector<uint8_t> &indices, const std::vector<uint8_t> &rgb,
                  int width, int height)
{
    // A failed assertion here leaves just this helper, and the calling test goes on.
    ASSERT_EQ(frame.width, width);
    ASSERT_EQ(frame.height, height);
    EXPECT_EQ(frame.image_id, -1);
    for (int i = 0; i < width * height; ++i) {
        const uint8_t *p = frame.pixels + i * 4;
        uint8_t index = indices[i];
        uint8_t expected[4] = {0, 0, 0, 0};
        // The model clears index 0 whatever the palette says, which here gives it the
        // opaque-looking colour (0, 255, 0).
        if (index) {
            expected[0] = rgb[index * 3];
            expected[1] = rgb[index * 3 + 1];
            expected[2] = rgb[index * 3 + 2];
            expected[3] = 255;
        }
        ASSERT_EQ(memcmp(p, expected, 4), 0) << "pixel " << i << " index " << (int)index;
    }
}

// Values stay below 200, and a corner of zeros grows with the frame number, so pixels also change
// from visible to transparent between frames. The height must be at least 2, because frame 2 fills
// its second row with 42.
std::vector<std::vector<uint8_t>> test_frames(int width, int height, int count)
{
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        std::vector<uint8_t> image((size_t)width * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image[(size_t)y * width + x] = (uint8_t)((x + y < f) ? 0 : (x * 3 + y * 5 + f * 11) % 200);
        if (f == 2) memset(image.data() + width, 42, (size_t)width);  // a uniform row: repeat packets
        frames.push_back(image);
    }
    return frames;
}

TEST(Qor2dFlc, RoundTripThroughTheWriterInBothFlavours)
{
    const std::vector<uint8_t> rgb = test_palette();
    for (uint16_t magic : {(uint16_t)formats::FLC_MAGIC_FLC, (uint16_t)formats::FLC_MAGIC_FLI}) {
        // An odd width leaves one column over when pixels are handled in pairs, and a row of 300
        // is longer than a one-byte count can express, so it must be split over packets.
        for (int width : {7, 300}) {
            const int height = 5;
            auto frames = test_frames(width, height, 4);
            // At width 7 the columns pair up as 0-1, 2-3 and 4-5, and column 6 is left alone.
            // There this changes the value from 71 to 77.
            frames[3][(size_t)width * 4 + width - 1] = 77;  // only the odd last column of a line changes
            std::vector<uint8_t> file = formats::FlcAnimation(magic, width, height, frames, rgb.data());
            Qor2dFrameSet set = {};
            char err[128] = "";
            ASSERT_EQ(Qor2d_DecodeFlc(file.data(), file.size(), &set, err, sizeof err), 1) << err;
            ASSERT_EQ(set.count, 4) << "the ring frame is not read";
            for (int f = 0; f < 4; ++f) {
                EXPECT_EQ(set.frames[f].frame_index, f);
                expect_frame(set.frames[f], frames[f], rgb, width, height);
            }
            Qor2dFrameSet_Free(&set);
        }
    }
}

TEST(Qor2dFlc, TenFramesAndARingFrameYieldTen)
{
    const std::vector<uint8_t> rgb = test_palette();
    auto frames = test_frames(16, 8, 10);
    std::vector<uint8_t> file = formats::FlcAnimation(formats::FLC_MAGIC_FLC, 16, 8, frames, rgb.data());
    Qor2dFrameSet set = {};
    ASSERT_EQ(Qor2d_DecodeFlc(file.data(), file.size(), &set, nullptr, 0), 1);
    EXPECT_EQ(set.count, 10);
    // The last frame depends on the nine before it, so checking it covers the whole chain of
    // changes.
    expect_frame(set.frames[9], frames[9], rgb, 16, 8);
    Qor2dFrameSet_Free(&set);
}

// Uncompressed image data, one index per pixel with no header of its own.
std::vector<uint8_t> copy_chunk(int w, int h, uint8_t value) { return std::vector<uint8_t>((size_t)w * h, value); }

TEST(Qor2dFlc, FrameChunksAndSubChunkRules)
{
    const int w = 4, h = 2;
    std::vector<uint8_t> rgb = test_palette();
    std::vector<uint8_t> palette_packet = formats::FlcColorPackets(rgb.data(), 0, 256);

    // A frame chunk without sub-chunks repeats the previous image; a prefix chunk is skipped.
    {
        // The header announces two frames although three chunks follow, so the prefix chunk must
        // not be counted as a frame.
        auto file = FlcFile(formats::FLC_MAGIC_FLC, 2, w, h,
                            {FlcChunk(formats::FLC_CHUNK_PREFIX, {{3, {1, 2, 3, 4}}}),
                             FlcChunk(formats::FLC_CHUNK_FRAME, {{formats::FLC_SUB_COLOR_256, palette_packet},
                                                                 {formats::FLC_SUB_COPY, copy_chunk(w, h, 9)}}),
                             FlcChunk(formats::FLC_CHUNK_FRAME, {})});
        Qor2dFrameSet set = {};
        ASSERT_EQ(Qor2d_DecodeFlc(file.data(), file.size(), &set, nullptr, 0), 1);
        ASSERT_EQ(set.count, 2);
        expect_frame(set.frames[1], copy_chunk(w, h, 9), rgb, w, h);
        Qor2dFrameSet_Free(&set);
    }
    // A sub-chunk of size 7 is padded inside an even frame chunk and not inside an odd one.
    for (bool even : {true, false}) {
        // The 7-byte sub-chunk comes first, so a wrong step over it would misread the palette and
        // the image after it. The sizes add up to 16 + 7 + 778 + 14 = 815, which is odd, and
        // padding makes the total even.
        auto chunk = FlcChunk(
            formats::FLC_CHUNK_FRAME,
            {{18, {0x55}}, {formats::FLC_SUB_COLOR_256, palette_packet}, {formats::FLC_SUB_COPY, copy_chunk(w, h, 5)}},
            even);
        ASSERT_EQ(chunk.size() % 2, even ? 0u : 1u);
        auto file = FlcFile(formats::FLC_MAGIC_FLC, 1, w, h, {chunk});
        Qor2dFrameSet set = {};
        ASSERT_EQ(Qor2d_DecodeFlc(file.data(), file.size(), &set, nullptr, 0), 1) << "even " << even;
        expect_frame(set.frames[0], copy_chunk(w, h, 5), rgb, w, h);
        Qor2dFrameSet_Free(&set);
    }
    // COLOR_64 components are taken as they are; index 0 stays transparent whatever its colour.
    {
        // One packet that skips no entries and sets two colours. Scaling six-bit values to eight
        // bits would turn 63 into 255, but the decoder is expected to leave it at 63.
        std::vector<uint8_t> packet = {1, 0, 0, 2, 10, 20, 30, 63, 63, 63};
        auto file = FlcFile(formats::FLC_MAGIC_FLI, 1, w, h,
                            {FlcChunk(formats::FLC_CHUNK_FRAME, {{formats::FLC_SUB_COLOR_64, packet},
                                                                 {formats::FLC_SUB_COPY, {0, 1, 1, 1, 1, 1, 1, 1}}})});
        Qor2dFrameSet set = {};
        ASSERT_EQ(Qor2d_DecodeFlc(file.data(), file.size(), &set, nullptr, 0), 1);
        const uint8_t grey[4] = {63, 63, 63, 255}, clear[4] = {0, 0, 0, 0};
        EXPECT_EQ(memcmp(set.frames[0].pixels + 4, grey, 4), 0);
        EXPECT_EQ(memcmp(set.frames[0].pixels, clear, 4), 0);
        Qor2dFrameSet_Free(&set);
    }
    // A DELTA_FLC last-byte word lands in the line's last column after its packets; BLACK clears.
    {
        std::vector<uint8_t> delta = {1,    0,            // one line
                                      0xFF, 0xFF,         // skip one line
                                      0x07, 0x80,         // last byte 7
                                      1,    0,            // one packet
                                      0,    0xFF, 3, 3};  // repeat (3, 3) once from column 0
        auto file = FlcFile(
            formats::FLC_MAGIC_FLC, 2, w, h,
            {FlcChunk(formats::FLC_CHUNK_FRAME,
                      {{formats::FLC_SUB_COLOR_256, palette_packet}, {formats::FLC_SUB_COPY, copy_chunk(w, h, 9)}}),
             FlcChunk(formats::FLC_CHUNK_FRAME, {{formats::FLC_SUB_BLACK, {}}, {formats::FLC_SUB_DELTA_FLC, delta}})});
        Qor2dFrameSet set = {};
        ASSERT_EQ(Qor2d_DecodeFlc(file.data(), file.size(), &set, nullptr, 0), 1);
        // The sub-chunks apply in order. Column 2 of the second line is touched by no packet and
        // is 0, not the 9 of the first frame, because the clearing came before the delta.
        expect_frame(set.frames[1], {0, 0, 0, 0, 3, 3, 0, 7}, rgb, w, h);
        Qor2dFrameSet_Free(&set);
    }
}

TEST(Qor2dFlc, FailureMessages)
{
    const int w = 4, h = 2;
    std::vector<uint8_t> rgb = test_palette();
    // Wraps the given sub-chunks in a file of one 4 x 2 frame, so each case below differs in just
    // its sub-chunks.
    auto frame = [&](std::vector<FlcSubChunk> subs) {
        return FlcFile(formats::FLC_MAGIC_FLC, 1, w, h, {FlcChunk(formats::FLC_CHUNK_FRAME, subs)});
    };
    std::vector<uint8_t> good = frame({{formats::FLC_SUB_COPY, copy_chunk(w, h, 1)}});
    std::vector<uint8_t> zero_chunk = good;
    // The first frame chunk follows the 128-byte file header and starts with its size. A size of 0
    // would leave a reader on the same chunk forever.
    zero_chunk[128] = zero_chunk[129] = zero_chunk[130] = zero_chunk[131] = 0;
    std::vector<uint8_t> zero_sub = good;
    // The sub-chunks start after the 16-byte chunk header, and each opens with its size too.
    memset(zero_sub.data() + 128 + 16, 0, 4);
    std::vector<uint8_t> bad_magic = good;
    bad_magic[4] = 0x13;
    std::vector<uint8_t> no_frames = good;
    no_frames[6] = 0;
    std::vector<uint8_t> too_wide = FlcFile(formats::FLC_MAGIC_FLC, 1, 16385, 1, {});
    std::vector<uint8_t> two_frames = good;
    // The header now asks for two frames while the file still has one chunk.
    two_frames[6] = 2;

    std::vector<uint8_t> all = formats::FlcColorPackets(rgb.data(), 0, 256);
    std::vector<uint8_t> twice = all;
    // The first packet already fills all 256 entries, so the added packet, well formed in itself,
    // has no entry left to set.
    twice[0] = 2;
    twice.insert(twice.end(), {0, 1, 1, 2, 3});
    // The packet skips 250 entries and sets 10, which would end at 260. The 30 bytes of colour are
    // present, so the range is at fault and not the amount of data.
    std::vector<uint8_t> past_end = {1, 0, 250, 10};
    past_end.resize(4 + 30);

    velmora_test::ExpectDecoderCases(
        Qor2d_DecodeFlc,
        {
            {"good", good, 0, "ok"},
            {"127 bytes", good, 127, "invalid FLC input"},
            {"bad magic", bad_magic, 0, "unsupported FLC header"},
            {"no frames", no_frames, 0, "unsupported FLC header"},
            {"side above 16384", too_wide, 0, "malformed FLC animation"},
            {"chunk size 0", zero_chunk, 0, "malformed FLC animation"},
            {"sub-chunk size 0", zero_sub, 0, "malformed FLC animation"},
            {"fewer frame chunks than frames", two_frames, 0, "malformed FLC animation"},
            {"second packet after 256 colours", frame({{formats::FLC_SUB_COLOR_256, twice}}), 0,
             "malformed FLC animation"},
            {"colours past entry 255", frame({{formats::FLC_SUB_COLOR_256, past_end}}), 0, "malformed FLC animation"},
            {"short copy", frame({{formats::FLC_SUB_COPY, {1, 2, 3}}}), 0, "malformed FLC animation"},
            {"byte run past the width", frame({{formats::FLC_SUB_BYTE_RUN, {0, 5, 1}}}), 0, "malformed FLC animation"},
            {"byte run ends early", frame({{formats::FLC_SUB_BYTE_RUN, {0, 4, 1}}}), 0, "malformed FLC animation"},
            {"byte delta past the height", frame({{formats::FLC_SUB_DELTA_FLI, {1, 0, 2, 0, 0, 0}}}), 0,
             "malformed FLC animation"},
            {"byte delta negative count", frame({{formats::FLC_SUB_DELTA_FLI, {0, 0, 0xFF, 0xFF}}}), 0,
             "malformed FLC animation"},
            {"word delta below the image", frame({{formats::FLC_SUB_DELTA_FLC, {1, 0, 0xFE, 0xFF, 0, 0}}}), 0,
             "malformed FLC animation"},
            {"word delta packet past the width", frame({{formats::FLC_SUB_DELTA_FLC, {1, 0, 1, 0, 2, 2, 1, 1, 1, 1}}}),
             0, "malformed FLC animation"},
            {"word delta runs out", frame({{formats::FLC_SUB_DELTA_FLC, {2, 0, 0, 0}}}), 0, "malformed FLC animation"},
        });

    Qor2dFrameSet set = {};
    // Eight bytes hold seven characters and the terminator, so exactly the first word of the
    // message remains.
    char err[8] = "";
    EXPECT_EQ(Qor2d_DecodeFlc(nullptr, 500, &set, err, sizeof err), 0);
    EXPECT_STREQ(err, "invalid") << "the message is cut to the buffer";
}

}  // namespace
