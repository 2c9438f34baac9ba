/*
 * Checks the reading of sprite groups from DAT files by writing images with the test writer,
 * decoding them and comparing the RGBA result with a separate model of the alpha rules. Image
 * builders feed the writer, which yields either a whole file for the group functions or a single
 * record for the sprite decoder. Tests of odd or broken rows bypass the pixel encoding by giving
 * the row bytes directly, and tests of broken files patch bytes of a good one. Frames gathered in
 * a set are freed with the set, and singly decoded frames are freed by the test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/dat_writer.h"
#include "gamedata/qor_dat.h"
#include "support/test_support.h"

namespace {

using formats::DatGroup;
using formats::DatImage;
using formats::DatPixel;

// Three bytes per colour. Red equals the index, so tests can read the index back from a pixel's
// first byte. Colour 0 is (0, 255, 0), which keeps a drawn pixel of index 0 distinct from a
// cleared one.
std::vector<uint8_t> ramp_palette(int colors)
{
    std::vector<uint8_t> palette;
    for (int i = 0; i < colors; ++i) {
        palette.push_back((uint8_t)i);
        palette.push_back((uint8_t)(255 - i));
        palette.push_back((uint8_t)(i * 7));
    }
    return palette;
}

// The default group id of 5 has to match the group that lists the image, or the image is skipped
// when that group is read. The anchor is negative on one axis to show that the sign survives.
DatImage make_image(uint16_t kind, uint16_t id, int width, int height, int16_t group = 5)
{
    DatImage image;
    image.kind = kind;
    image.width = (uint16_t)width;
    image.height = (uint16_t)height;
    image.group_id = group;
    image.image_id = id;
    image.anchor_x = -3;
    image.anchor_y = 7;
    image.palette = ramp_palette(16);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The values sit on the edges of the alpha rules: 0, 31 and 32 around the cut-off, and
            // 255 as full. The step of 3 per row shifts the pattern, so rows differ in where their
            // transparent stretches begin.
            static const uint8_t alphas[] = {0, 255, 255, 200, 31, 32, 100, 255, 0, 0, 64};
            uint8_t a = alphas[(x + 3 * y) % sizeof alphas];
            image.pixels.push_back({(uint8_t)((x + y) % 16), a});
        }
    }
    return image;
}

// Models how much alpha each kind keeps. Kinds 24 and 25 keep the byte, kind 7 turns any nonzero
// value into 255, and the others keep the top three bits: 200 >> 5 is 6, and 6 x 255 >> 3 gives
// 191. The order matters, since 255 must be answered before the shift, which would give 223.
uint8_t decoded_alpha(uint16_t kind, uint8_t a)
{
    if (a == 0) return 0;
    if (kind == 24 || kind == 25) return a;
    if (kind == 7 || a == 255) return 255;
    if (a <= 31) return 0;
    return (uint8_t)(((a >> 5) * 255) >> 3);
}

// The RGBA pixels the decoder must give for an image written by the writer.
std::vector<uint8_t> expected_pixels(const DatImage &image)
{
    std::vector<uint8_t> out;
    for (const DatPixel &p : image.pixels) {
        uint8_t a = decoded_alpha(image.kind, p.alpha);
        // A pixel whose alpha decodes to 0 loses its colour too, so the decoder must leave all
        // four bytes at 0.
        for (int c = 0; c < 3; ++c) out.push_back(a ? image.palette[p.index * 3 + c] : 0);
        out.push_back(a);
    }
    return out;
}

// Copies the pixels, so that a mismatch is compared by content and the set can still be freed on
// its own.
std::vector<uint8_t> frame_pixels(const Qor2dFrame &f)
{
    return std::vector<uint8_t>(f.pixels, f.pixels + (size_t)f.width * f.height * 4);
}

TEST(QorDat, RoundTripOfEveryRowFormAndBothLayouts)
{
    const uint16_t kinds[] = {24, 25, 7, 9, 11, 23, 1};
    for (int wide = 0; wide < 2; ++wide) {
        for (uint16_t kind : kinds) {
            // The images are stored with id 2 before id 1, and the wanted group comes second in
            // the file. The result therefore depends on the group lookup and on sorting, and the
            // expected pixels below are taken in swapped order.
            DatGroup group{5, {make_image(kind, 2, 13, 6), make_image(kind, 1, 70, 3)}};
            DatGroup other{9, {make_image(kind, 1, 4, 4, 9)}};
            std::vector<uint8_t> file = formats::DatFile({other, group}, wide);
            Qor2dFrameSet set = {};
            char err[128] = "";
            ASSERT_EQ(Qor2d_DatAppendGroup(file.data(), file.size(), 5, &set, err, sizeof err), 1) << err;
            ASSERT_EQ(set.count, 2) << "kind " << kind;
            // Ordered by image id, frame indices renumbered.
            EXPECT_EQ(set.frames[0].image_id, 1);
            EXPECT_EQ(set.frames[0].frame_index, 0);
            EXPECT_EQ(set.frames[1].image_id, 2);
            EXPECT_EQ(set.frames[1].frame_index, 1);
            EXPECT_EQ(set.frames[0].width, 70);
            EXPECT_EQ(set.frames[1].height, 6);
            EXPECT_EQ(set.frames[1].origin_x, -3);
            EXPECT_EQ(set.frames[1].origin_y, 7);
            EXPECT_EQ(frame_pixels(set.frames[0]), expected_pixels(group.images[1])) << "kind " << kind;
            EXPECT_EQ(frame_pixels(set.frames[1]), expected_pixels(group.images[0])) << "kind " << kind;
            Qor2dFrameSet_Free(&set);
        }
    }
}

TEST(QorDat, TwoBitPairAlpha)
{
    const struct {
        // 31 and 32 lie on either side of the cut-off: 31 clears the pixel, while 32 gives 1 x 255
        // >> 3 = 31. 254 gives 7 x 255 >> 3 = 223, but 255 stays full.
        uint8_t stored, decoded;
    } cases[] = {{200, 191}, {255, 255}, {31, 0}, {32, 31}, {64, 63}, {254, 223}, {1, 0}};
    for (const auto &c : cases) {
        DatImage image = make_image(9, 1, 1, 1);
        image.pixels = {{3, c.stored}};
        image.raw_rows = {1, 0x41, c.stored, 3};  // one run: one (alpha, index) pair
        std::vector<uint8_t> record = formats::DatImageRecord(image);
        Qor2dFrame frame;
        ASSERT_EQ(Qor2d_DecodeDatSprite(record.data(), record.size(), &frame, nullptr, 0), 1);
        EXPECT_EQ(frame.pixels[3], c.decoded) << (int)c.stored;
        EXPECT_EQ(frame.pixels[0], c.decoded ? 3 : 0) << (int)c.stored;
        free(frame.pixels);
    }
}

TEST(QorDat, RunsClipAtTheWidthAndEmptyRowsTakeOneByte)
{
    DatImage image = make_image(7, 1, 4, 3);
    // Each row starts with its number of runs. In the second row, index 3 falls on column 4 and
    // has to be consumed without being drawn, or the third row would be read from the wrong byte.
    // The third row keeps indices 4 to 7 and drops 8 and 9.
    image.raw_rows = {
        0,                             // empty row
        2, 0x82, 0x03, 1, 2, 3,        // skip 2, then 3 pixels: the last one falls outside
        1, 0x06, 4,    5, 6, 7, 8, 9,  // 6 pixels into a 4-wide row
    };
    std::vector<uint8_t> record = formats::DatImageRecord(image);
    Qor2dFrame frame;
    char err[128] = "";
    ASSERT_EQ(Qor2d_DecodeDatSprite(record.data(), record.size(), &frame, err, sizeof err), 1) << err;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(frame.pixels[x * 4 + 3], 0);
    EXPECT_EQ(frame.pixels[(4 + 1) * 4 + 3], 0);
    EXPECT_EQ(frame.pixels[(4 + 2) * 4 + 0], 1);
    EXPECT_EQ(frame.pixels[(4 + 3) * 4 + 0], 2);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(frame.pixels[(8 + x) * 4 + 0], 4 + x);
    free(frame.pixels);
}

TEST(QorDat, PaletteIndexAtTheColourCountDrawsNothing)
{
    DatImage image = make_image(24, 1, 2, 1);
    // With 16 colours the last usable index is 15. Index 16 leaves its pixel clear even at alpha
    // 255, and the image as a whole still decodes.
    image.pixels = {{15, 255}, {16, 255}};
    image.palette = ramp_palette(16);
    std::vector<uint8_t> record = formats::DatImageRecord(image);
    Qor2dFrame frame;
    ASSERT_EQ(Qor2d_DecodeDatSprite(record.data(), record.size(), &frame, nullptr, 0), 1);
    EXPECT_EQ(frame.pixels[3], 255);
    EXPECT_EQ(frame.pixels[7], 0);
    free(frame.pixels);
}

TEST(QorDat, GroupsListedOnceAndMergedFromTheirFirstRecord)
{
    DatGroup first{5, {make_image(24, 1, 2, 2)}};
    DatGroup second{5, {make_image(24, 2, 2, 2), make_image(24, 3, 2, 2)}};
    DatGroup third{8, {make_image(24, 1, 2, 2, 8)}};
    std::vector<uint8_t> file = formats::DatFile({first, second, third}, 1);
    // The list is extended, not restarted: it already holds 8, so group 8 is not added again, and
    // group 5 goes in once although the file has two records for it.
    int16_t ids[4] = {8};
    int count = 1;
    ASSERT_EQ(Qor2d_DatListGroups(file.data(), file.size(), ids, 4, &count, nullptr, 0), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[1], 5);
    // With room for one id and two distinct groups in the file, the second group no longer fits.
    count = 0;
    char err[128] = "";
    EXPECT_EQ(Qor2d_DatListGroups(file.data(), file.size(), ids, 1, &count, err, sizeof err), 0);
    EXPECT_STREQ(err, "DAT group output is full");

    Qor2dFrameSet set = {};
    ASSERT_EQ(Qor2d_DatAppendGroup(file.data(), file.size(), 5, &set, nullptr, 0), 1);
    EXPECT_EQ(set.count, 1) << "the group's first record is used";
    // Merging another group into the same set orders and renumbers all frames; the image id
    // already held stays as it was.
    ASSERT_EQ(Qor2d_DatAppendGroup(file.data(), file.size(), 8, &set, nullptr, 0), 1);
    // Group 8 holds just image id 1, which the set already has from group 5, so the count does not
    // grow.
    ASSERT_EQ(set.count, 1);
    // Id 0 must move in front of the held id 1, and the second image of id 4 must be dropped. Its
    // size of 3 x 3 against 1 x 1 shows which of the two was kept.
    DatGroup extra{6, {make_image(24, 0, 1, 1, 6), make_image(24, 4, 1, 1, 6), make_image(24, 4, 3, 3, 6)}};
    std::vector<uint8_t> file2 = formats::DatFile({extra}, 0);
    ASSERT_EQ(Qor2d_DatAppendGroup(file2.data(), file2.size(), 6, &set, nullptr, 0), 1);
    ASSERT_EQ(set.count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(set.frames[i].frame_index, i);
    EXPECT_EQ(set.frames[0].image_id, 0);
    EXPECT_EQ(set.frames[2].image_id, 4);
    EXPECT_EQ(set.frames[2].width, 1) << "the first image of a repeated id stays";
    Qor2dFrameSet_Free(&set);

    // A group that the file lacks is a success that adds nothing. The set can be used again
    // because freeing it left it empty.
    EXPECT_EQ(Qor2d_DatAppendGroup(file.data(), file.size(), 77, &set, nullptr, 0), 1);
    EXPECT_EQ(set.count, 0);
}

TEST(QorDat, ImagesOfOtherGroupsAreSkipped)
{
    // The directory entry says group 5 but the images carry group 6. The images' own id decides,
    // so none is taken and the call still succeeds.
    DatGroup group{5, {make_image(24, 1, 2, 2, 6), make_image(24, 2, 2, 2, 6)}};
    std::vector<uint8_t> file = formats::DatFile({group}, 0);
    Qor2dFrameSet set = {};
    EXPECT_EQ(Qor2d_DatAppendGroup(file.data(), file.size(), 5, &set, nullptr, 0), 1);
    EXPECT_EQ(set.count, 0);
}

TEST(QorDat, LayoutFieldAnyNonZeroValueMeansWideRecords)
{
    DatGroup group{5, {make_image(24, 1, 2, 2)}};
    std::vector<uint8_t> file = formats::DatFile({group}, 1);
    // With the low byte at 0, a reader that looked at just that byte would take the narrow layout
    // and misread the directory.
    file[8] = 0x00;
    file[9] = 0x01;  // 0x0100
    Qor2dFrameSet set = {};
    ASSERT_EQ(Qor2d_DatAppendGroup(file.data(), file.size(), 5, &set, nullptr, 0), 1);
    EXPECT_EQ(set.count, 1);
    Qor2dFrameSet_Free(&set);
}

// Overwrites four bytes, low byte first. The vector must already reach at + 4, as nothing is grown
// or checked.
void set32(std::vector<uint8_t> *v, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) (*v)[at + i] = (uint8_t)(value >> (8 * i));
}

TEST(QorDat, BadFilesGiveTheirMessages)
{
    DatGroup group{5, {make_image(24, 1, 2, 2)}};
    const std::vector<uint8_t> good = formats::DatFile({group}, 0);
    // In the narrow layout a 10-byte file header is followed by 12-byte directory entries, here
    // the summary and one group, so the image starts at 34. Its header takes 18 bytes, which puts
    // the payload at 52.
    const size_t image_at = 10 + 2 * 12;
    const size_t payload_at = image_at + 18;
    struct Case {
        const char *name;
        std::vector<uint8_t> file;
        const char *message;
    };
    std::vector<Case> cases;
    cases.push_back({"tiny", std::vector<uint8_t>(good.begin(), good.begin() + 9), "invalid DAT input"});
    // 21 bytes end one short of the summary entry, which runs from 10 to 22.
    cases.push_back({"no summary", std::vector<uint8_t>(good.begin(), good.begin() + 21), "truncated DAT directory"});
    {
        std::vector<uint8_t> f = good;
        f[10] = 0x01;
        f[11] = 0x02;  // 513 groups
        // The file is enlarged so that 514 entries of 12 bytes would fit. The count itself is then
        // what gets refused, not a lack of data.
        f.resize(20000, 0);
        cases.push_back({"513 groups", f, "invalid DAT directory count"});
    }
    cases.push_back(
        {"directory cut", std::vector<uint8_t>(good.begin(), good.begin() + 30), "invalid DAT directory count"});
    {
        std::vector<uint8_t> f = good;
        // Byte 30 is the offset field of the group's entry, which itself begins at 22.
        set32(&f, 10 + 12 + 8, 1000);
        cases.push_back({"offset", f, "invalid DAT group offset"});
    }
    // One byte short of the full 18-byte image header.
    cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + image_at + 17),
                     "truncated DAT sprite header"});
    cases.push_back({"payload cut", std::vector<uint8_t>(good.begin(), good.end() - 1), "truncated DAT sprite"});
    {
        std::vector<uint8_t> f = good;
        f[image_at + 2] = 0;
        f[image_at + 3] = 0;  // width 0
        cases.push_back({"width 0", f, "invalid DAT sprite header"});
    }
    // These are the first values outside the range of 1 to 256 colours.
    for (uint32_t colors : {0u, 257u}) {
        std::vector<uint8_t> f = good;
        set32(&f, payload_at + 40, colors);
        cases.push_back({"colour count", f, "invalid DAT sprite payload"});
    }
    {
        std::vector<uint8_t> f = good;
        set32(&f, payload_at + 8, 10000);
        cases.push_back({"row offset", f, "invalid DAT sprite payload"});
    }
    {
        std::vector<uint8_t> f = good;
        // 44 bytes of payload header and 48 of palette (16 colours of three bytes) put the pairs
        // at 92. Starting at 94 leaves 6 of the 8 bytes that four pairs need.
        set32(&f, payload_at + 8, 44 + 48 + 2);  // pairs start too late to hold 2 x 2 pairs
        cases.push_back({"pairs", f, "malformed DAT sprite pixels"});
    }
    for (const Case &c : cases) {
        Qor2dFrameSet set = {};
        // The buffer starts with text of its own, so a failure that wrote no message would show
        // up.
        char err[128] = "untouched";
        EXPECT_EQ(Qor2d_DatAppendGroup(c.file.data(), c.file.size(), 5, &set, err, sizeof err), 0) << c.name;
        EXPECT_STREQ(err, c.message) << c.name;
        EXPECT_EQ(set.count, 0) << c.name;
        Qor2dFrameSet_Free(&set);
    }
    char err[64];
    EXPECT_EQ(Qor2d_DatAppendGroup(good.data(), good.size(), 5, nullptr, err, sizeof err), 0);
    EXPECT_STREQ(err, "invalid DAT group output");
    Qor2dFrame frame;
    // The length of 17 is below the 18-byte image header, so it is refused on size and the content
    // does not matter.
    EXPECT_EQ(Qor2d_DecodeDatSprite(good.data(), 17, &frame, err, sizeof err), 0);
    EXPECT_STREQ(err, "invalid DAT sprite input");
}

TEST(QorDat, MalformedRunsFail)
{
    // The image has two rows of width 4. The literal run wants three indices and gets two; the
    // pair run wants two pairs, four bytes, and gets one pair.
    const std::vector<std::vector<uint8_t>> rows = {
        {0},                // the second row is missing
        {1},                // a run count without its control byte
        {2, 0xC1},          // the second run is missing
        {1, 0x03, 1, 2},    // a literal run past the payload end
        {1, 0x42, 200, 1},  // a pair run past the payload end
    };
    for (const auto &r : rows) {
        DatImage image = make_image(9, 1, 4, 2);
        image.raw_rows = r;
        std::vector<uint8_t> record = formats::DatImageRecord(image);
        Qor2dFrame frame;
        char err[64] = "";
        EXPECT_EQ(Qor2d_DecodeDatSprite(record.data(), record.size(), &frame, err, sizeof err), 0) << r.size();
        EXPECT_STREQ(err, "malformed DAT sprite pixels");
        // The frame was not initialised here, so a null pointer shows that the decoder sets it on
        // failure as well.
        EXPECT_EQ(frame.pixels, nullptr);
    }
}

TEST(QorDat, SizesThePayloadCannotHoldAreRefusedBeforeAllocating)
{
    // The smallest records that once took gigabytes: sizes from the header far beyond what the
    // payload's rows could describe. Each is refused with its message, fast and within a small
    // allowance; the widest image the decoder takes still decodes.
    const struct {
        // A row of runs takes at least one byte even when empty, so three bytes cannot describe
        // four rows. Pairs take two bytes per pixel, so 2048 x 2048 of them need 8388608 bytes,
        // not eight. A null message marks the case that must succeed.
        const char *why;
        uint16_t kind, width, height;
        std::vector<uint8_t> rows;
        const char *message;
    } cases[] = {
        {"runs 65535 wide", 9, 65535, 2, {0, 0}, "invalid DAT sprite header"},
        {"pairs 65535 wide", 24, 65535, 1, {0, 0}, "invalid DAT sprite header"},
        {"65535 rows of runs in three bytes", 9, 2048, 65535, {0, 0, 0}, "malformed DAT sprite pixels"},
        {"2048 x 2048 pairs in eight bytes", 25, 2048, 2048, std::vector<uint8_t>(8), "malformed DAT sprite pixels"},
        {"one-bit runs one row short", 7, 2048, 4, {0, 0, 0}, "malformed DAT sprite pixels"},
        {"the widest image", 9, QOR_DAT_MAX_WIDTH, 2, {0, 0}, nullptr},
    };
    for (const auto &c : cases) {
        DatImage image;
        image.kind = c.kind;
        image.width = c.width;
        image.height = c.height;
        image.image_id = 1;
        image.palette = ramp_palette(4);
        image.raw_rows = c.rows;
        const std::vector<uint8_t> record = formats::DatImageRecord(image);
        const int result = velmora_test::RunBounded(c.why, 5, 64, [&] {
            Qor2dFrame frame;
            char err[64] = "";
            const int ok = Qor2d_DecodeDatSprite(record.data(), record.size(), &frame, err, sizeof err);
            EXPECT_EQ(ok, c.message ? 0 : 1) << c.why << ": " << err;
            if (c.message) {
                EXPECT_STREQ(err, c.message) << c.why;
            }
            if (ok) free(frame.pixels);
            return 0;
        });
        EXPECT_EQ(result, 0) << c.why;
    }
}

}  // namespace
