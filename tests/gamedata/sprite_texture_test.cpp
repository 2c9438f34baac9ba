/*
 * Builds sprite records in memory, runs them through the conversion to texture levels and checks
 * the sizes, header fields and texels that come out. A test gives a sprite as a function of x and
 * y, make_sprite turns it into stored bytes, and the conversion fills the records of a Levels
 * object, whose accessors read what lies behind the 18-byte image header. Zeroed records matter
 * throughout, because a width of 0 or a null image is how a test sees that nothing was produced.
 * The last test loads its sprite from a catalogue on disk, so it sets up the file system and
 * sprite groups first.
 */
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/dat_writer.h"
#include "formats/file_tree.h"
#include "gamedata//sprite_texture.h"
#include "host/runtime/file_io.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

using formats::DatImage;
using formats::DatPixel;

// A sprite record as stored, built by the writer.
struct Sprite {
    std::vector<uint8_t> bytes;
    // The pointer refers into bytes, so it is valid only while this Sprite lives and its vector is
    // not resized.
    const SpriteRecord *record() const { return (const SpriteRecord *)bytes.data(); }
};

Sprite make_sprite(uint16_t kind, int width, int height, const std::vector<uint8_t> &palette,
                   const std::function<DatPixel(int, int)> &pixel)
{
    DatImage image;
    image.kind = kind;
    image.width = (uint16_t)width;
    image.height = (uint16_t)height;
    // The key and the two ids are arbitrary non-zero values that tests look for in converted
    // headers. The key 0x40 is a single bit, so its shift per level is easy to see: 0x40 at level
    // 0, 0x20 at level 1.
    image.color_key = 0x40;
    image.group_id = 3;
    image.image_id = 9;
    image.palette = palette;
    // Pixels are pushed row by row from the top, so pixel (x, y) ends up at index y * width + x.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(pixel(x, y));
    return {formats::DatImageRecord(image)};
}

// Four RGB triplets: black, mid grey, white and an orange tone. Black at index 0 matters, because
// it converts to 0x0000 and so forces the colour key search on to another value.
const std::vector<uint8_t> kGreyPalette = {0, 0, 0, 128, 128, 128, 255, 255, 255, 200, 100, 50};

// Owns the images that a conversion stores in its records and releases them at scope end, also
// when an ASSERT leaves the test early. Do not copy a Levels: both copies would hold the same
// image pointers and release them twice.
struct Levels {
    SpriteTexLevelImage records[6] = {};
    ~Levels() { SpriteTexture_FreeTexLevelImages(records, 6); }
    const QorDatImageHeader &header(int i) const { return *(const QorDatImageHeader *)records[i].image; }
    const uint16_t *texels16(int i) const { return (const uint16_t *)(records[i].image + 18); }
    // Texels follow the 18-byte header, so 32-bit ones are read byte by byte.
    std::vector<uint32_t> texels32(int i) const
    {
        // The texel count comes from the record, not from the image header, so the record must
        // have an image and its size must match it.
        std::vector<uint32_t> out((size_t)records[i].width * records[i].height);
        memcpy(out.data(), records[i].image + 18, out.size() * 4);
        return out;
    }
    // Paletted images hold a table of 256 16-bit colours, 512 bytes, between the header and the
    // texels. Each texel is then two bytes, the palette index followed by the alpha.
    const uint8_t *pairs(int i) const { return records[i].image + 18 + 512; }
};

DatPixel opaque_grey(int, int) { return {1, 255}; }

TEST(SpriteTexture, LevelChains)
{
    // Each case asks for count levels starting at first. The 64x32 sprite asks for four but gets
    // three, ending at 16x8 rather than going on to 8x4. The 4x4 sprite asks to start at level 2
    // and gets its full size as level 0 instead.
    const struct {
        int width, height, first, count;
        std::vector<std::pair<int, int>> sizes;
        std::vector<int> levels;
    } cases[] = {
        {64, 32, 0, 4, {{64, 32}, {32, 16}, {16, 8}}, {0, 1, 2}},
        {64, 32, 1, 4, {{32, 16}, {16, 8}}, {1, 2}},
        {4, 4, 2, 3, {{4, 4}}, {0}},
        {16, 16, 0, 1, {{16, 16}}, {0}},
    };
    for (const auto &c : cases) {
        Sprite s = make_sprite(24, c.width, c.height, kGreyPalette, opaque_grey);
        Levels l;
        SpriteTexture_ConvertSprite(s.record(), 1, l.records, c.first, c.count);
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(l.records[i].width, c.sizes[i].first) << c.width << "x" << c.height << " " << i;
            EXPECT_EQ(l.records[i].height, c.sizes[i].second);
            EXPECT_EQ(l.records[i].level, c.levels[i]);
            EXPECT_EQ(l.records[i].unused, -1);
            ASSERT_NE(l.records[i].image, nullptr);
            EXPECT_EQ(l.header(i).width, c.sizes[i].first);
            // The kind in the image header is the texture format that was asked for, here 1, and
            // not the sprite's own kind 24.
            EXPECT_EQ(l.header(i).kind, 1);
        }
        // This reads one record past the filled ones. The longest chain here has three levels, so
        // the index stays inside the six records.
        EXPECT_EQ(l.records[c.sizes.size()].width, 0) << "the chain ends";
    }
}

TEST(SpriteTexture, FormatsThatAreNotConvertedKeepSizesOnly)
{
    Sprite s = make_sprite(24, 16, 16, kGreyPalette, opaque_grey);
    for (int format : {0, 7, 8, 11, 14, 15}) {
        Levels l;
        SpriteTexture_ConvertSprite(s.record(), format, l.records, 0, 2);
        EXPECT_EQ(l.records[0].width, 16) << format;
        EXPECT_EQ(l.records[0].image, nullptr) << format;
    }
    Sprite other = make_sprite(9, 16, 16, kGreyPalette, opaque_grey);
    Levels l;
    // The value 77 is a marker: a zeroed record could not show the difference between a width left
    // alone and one set to 0.
    l.records[0].width = 77;
    SpriteTexture_ConvertSprite(other.record(), 1, l.records, 0, 2);
    EXPECT_EQ(l.records[0].width, 77) << "other kinds leave the records untouched";
}

TEST(SpriteTexture, ColourKeyCandidates)
{
    // Palette colours are reduced to 5, 6 and 5 bits, and the key has to be a value that none of
    // them takes. In the last case the four colours become 0x0000, 0x0001, 0x0020 and 0x0021, so
    // the key moves on to 0x0800, the lowest red bit.
    const struct {
        std::vector<uint8_t> palette;
        uint16_t key;
    } cases[] = {
        {{}, 0x0000},
        {{10, 10, 10}, 0x0000},
        {{0, 0, 0}, 0x0001},
        {{0, 0, 0, 0, 0, 7}, 0x0001},  // blue 7 also converts to 0x0000
        {{0, 0, 0, 0, 0, 8}, 0x0020},
        {{0, 0, 0, 0, 0, 8, 0, 4, 0, 0, 4, 8}, 0x0800},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SpriteTexture_FindColorKey(c.palette.data(), (int)c.palette.size() / 3), c.key);
}

TEST(SpriteTexture, Format3KeyWithBlackInThePalette)
{
    // Left half transparent, right half opaque black.
    Sprite s = make_sprite(24, 16, 16, kGreyPalette, [](int x, int) {
        // Both halves use palette index 0, so only the alpha separates them. The edge at x = 8 is
        // even, so no 2x2 block of level 1 mixes transparent and opaque pixels.
        return DatPixel{0, (uint8_t)(x < 8 ? 0 : 255)};
    });
    Levels l;
    SpriteTexture_ConvertSprite(s.record(), 3, l.records, 0, 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(l.records[i].image, nullptr);
        EXPECT_EQ(l.header(i).color_key, 0x0001) << i;
        EXPECT_EQ(l.texels16(i)[0], 0x0001) << "transparent texels hold the key at level " << i;
        // The last texel of the first row lies in the opaque half, at x = 15 on level 0 and x = 7
        // on level 1. It has to stay true black and differ from the key.
        EXPECT_EQ(l.texels16(i)[l.records[i].width - 1], 0x0000) << i;
    }
    // Other formats keep the sprite's own key field, shifted by the level.
    Levels other;
    SpriteTexture_ConvertSprite(s.record(), 2, other.records, 0, 2);
    EXPECT_EQ(other.header(0).color_key, 0x40);
    EXPECT_EQ(other.header(1).color_key, 0x20);
    EXPECT_EQ(other.header(1).group_id, 3);
    EXPECT_EQ(other.header(1).image_id, 9);
    uint32_t payload_size = other.header(1).payload_size;  // a packed field: copied before comparing
    // Level 1 halves both sides, so its payload is a quarter of the sprite's pixel data size.
    EXPECT_EQ(payload_size, SpriteResource_GetSpritePixelDataSize(s.record()) / 4);
}

TEST(SpriteTexture, Format6BlackAtReducedLevels)
{
    // With key 0, a black texel stored as 0x0000 would equal the key. Level 0 keeps 0x0000, while
    // level 1 stores black as 0x0020, the lowest green bit, which differs from the key. The sprite
    // is uniform, so index 5 stands for every texel.
    Sprite s = make_sprite(24, 16, 16, kGreyPalette, [](int, int) { return DatPixel{0, 255}; });
    Levels l;
    SpriteTexture_ConvertSprite(s.record(), 6, l.records, 0, 2);
    EXPECT_EQ(l.texels16(0)[5], 0x0000);
    EXPECT_EQ(l.texels16(1)[5], 0x0020);
    EXPECT_EQ(l.header(1).color_key, 0);
}

TEST(SpriteTexture, AlphaThresholdsOfTheSixteenBitFormats)
{
    // Grey 128 becomes 16 in five bits and 32 in six, which gives 0x4210 in format 2 and 0x8410 in
    // format 3. Alpha 75 is the first opaque value: it sets the top bit in format 2 and avoids the
    // key in format 3. Formats 5 and 6 come out opaque even at alpha 0. Format 4 keeps the top
    // four bits of each channel, so alpha 0xA7 gives A and grey gives 8.
    const struct {
        int format;
        uint8_t alpha;
        uint16_t expected;
    } cases[] = {
        {2, 74, 0x4210}, {2, 75, 0xC210}, {5, 0, 0xC210}, {5, 74, 0xC210},
        {3, 74, 0xFFFF}, {3, 75, 0x8410}, {6, 0, 0x8410}, {4, 0xA7, 0xA888},
    };
    for (const auto &c : cases) {
        Sprite s = make_sprite(24, 8, 8, kGreyPalette, [&](int, int) { return DatPixel{1, c.alpha}; });
        Levels l;
        SpriteTexture_ConvertSprite(s.record(), c.format, l.records, 0, 1);
        ASSERT_NE(l.records[0].image, nullptr);
        // 0xFFFF in the table means the key of the converted level, which is known only after the
        // conversion. It is also what white converts to in format 3, so no case can expect a white
        // texel.
        uint16_t expected = c.expected == 0xFFFF ? l.header(0).color_key : c.expected;
        EXPECT_EQ(l.texels16(0)[9], expected) << "format " << c.format << " alpha " << (int)c.alpha;
    }
}

TEST(SpriteTexture, BoxFilterAveragesColourAndAlpha)
{
    // Each 2x2 block: three opaque white pairs and one transparent black one.
    Sprite s = make_sprite(24, 16, 16, kGreyPalette, [](int x, int y) {
        // The odd x, odd y corner of each block is the transparent one, so every texel of level 1
        // averages the same mix of three to one.
        return (x & 1) && (y & 1) ? DatPixel{0, 0} : DatPixel{2, 255};
    });
    Levels l;
    SpriteTexture_ConvertSprite(s.record(), 1, l.records, 0, 2);
    EXPECT_EQ(l.texels32(1)[0], 0xBFBFBFBFu);  // 765 / 4 = 191 in every channel
    Levels k;
    SpriteTexture_ConvertSprite(s.record(), 3, k.records, 0, 2);
    EXPECT_NE(k.texels16(1)[0], k.header(1).color_key) << "alpha 191 counts as opaque";
    Levels f4;
    SpriteTexture_ConvertSprite(s.record(), 4, f4.records, 0, 2);
    // 191 shifted right by four is 11, so each of the four channels holds B.
    EXPECT_EQ(f4.texels16(1)[0], 0xBBBB);
}

TEST(SpriteTexture, PalettedLevelsStoreRowsBottomUp)
{
    Sprite s = make_sprite(24, 8, 8, kGreyPalette, [](int x, int y) {
        // The index repeats every four rows, which makes the row order visible. The alphas 10 and
        // 80 lie on either side of the opacity threshold, and column 0 alone gets the low one.
        return DatPixel{(uint8_t)(y % 4), (uint8_t)(x == 0 ? 10 : 80)};
    });
    Levels l;
    SpriteTexture_ConvertSprite(s.record(), 10, l.records, 0, 2);
    ASSERT_NE(l.records[0].image, nullptr);
    // A row takes 8 * 2 bytes, so k * 8 * 2 is the start of stored row k. Stored row 0 is source
    // row 7, whose index is 7 % 4 = 3.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(l.pairs(0)[k * 8 * 2], (7 - k) % 4) << k;
    EXPECT_EQ(l.pairs(0)[1], 0) << "alpha below the threshold";
    EXPECT_EQ(l.pairs(0)[3], 255);
    uint16_t table[256];
    // Builds the expected table separately with the same palette and format, so all 512 bytes can
    // be compared at once.
    SpriteTexture_BuildPalette16FromRGB24(kGreyPalette.data(), 4, table, 10);
    EXPECT_EQ(memcmp(l.records[0].image + 18, table, 512), 0);
    EXPECT_EQ(table[4], table[0]) << "entries past the colours repeat entry 0";
    // Format 10 takes its key from the palette search, where black rules out 0x0000. Format 12
    // further down shifts the sprite's own key instead.
    EXPECT_EQ(l.header(0).color_key, 0x0001);

    Sprite tall = make_sprite(24, 16, 16, kGreyPalette, [](int x, int y) {
        // The alpha equals x, so the first column has alpha 0 and shows whether format 12 ignores
        // it.
        return DatPixel{(uint8_t)(y % 4), (uint8_t)x};
    });
    Levels t;
    // Starting at level 1 with a count of 1 puts the reduced level in record 0. Its rows are
    // picked from the source and not averaged: stored row 0 is source row 15, index 3, and stored
    // row 1 is source row 13, index 1.
    SpriteTexture_ConvertSprite(tall.record(), 12, t.records, 1, 1);
    ASSERT_EQ(t.records[0].height, 8);
    // Level 1 of a 16-row sprite: source rows 15, 13, ..., 1; columns 0, 2, ...
    for (int k = 0; k < 8; ++k) EXPECT_EQ(t.pairs(0)[k * 8 * 2], (15 - 2 * k) % 4) << k;
    EXPECT_EQ(t.pairs(0)[1], 255) << "format 12 makes every pair opaque";
    EXPECT_EQ(t.header(0).color_key, 0x40 >> 1);

    // Level 1 of an 8-row sprite: the source rows 7, 5, 3 and 1.
    Sprite eight = make_sprite(24, 8, 8, kGreyPalette, [](int, int y) { return DatPixel{(uint8_t)y, 255}; });
    // The palette is padded to 256 entries of three bytes. The pixels use indices up to 7 although
    // only four colours are given, and the checks expect those indices unchanged.
    std::vector<uint8_t> palette(768, 0);
    memcpy(palette.data(), kGreyPalette.data(), kGreyPalette.size());
    Levels e;
    // The encoder is called directly here, so the record must already describe the level it is to
    // fill: 4x4 at level 1.
    e.records[0] = {nullptr, 4, 4, -1, 1};
    SpriteTexture_EncodePaletted(eight.record(), palette.data(), 4, SpriteResource_GetRowData(eight.record()), 13,
                                 e.records, 1);
    ASSERT_NE(e.records[0].image, nullptr);
    const int rows[] = {7, 5, 3, 1};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(e.pairs(0)[k * 4 * 2], rows[k]) << k;
}

TEST(SpriteTexture, BorderFlag)
{
    Sprite s = make_sprite(24, 16, 16, kGreyPalette, opaque_grey);
    // The outline of a 16x16 image has 4 * 16 - 4 = 60 texels. Format 9 is paletted and the flag
    // changes none of its texels.
    const struct {
        int format;
        int cleared;
    } cases[] = {{1, 60}, {2, 60}, {3, 60}, {4, 60}, {5, 60}, {9, 0}};
    for (const auto &c : cases) {
        Levels plain, bordered;
        SpriteTexture_ConvertSprite(s.record(), c.format, plain.records, 0, 1);
        SpriteTexture_ConvertSprite(s.record(), c.format | SPRITE_TEX_BORDER_FLAG, bordered.records, 0, 1);
        ASSERT_NE(bordered.records[0].image, nullptr);
        // The flag is only part of the request; the header holds the plain format number.
        EXPECT_EQ(bordered.header(0).kind, c.format);
        size_t bytes = c.format == 1 ? 4 : 2;
        if (c.format == 9) bytes = 2;
        int changed = 0;
        const uint8_t *a = plain.records[0].image + 18 + (c.format == 9 ? 512 : 0);
        const uint8_t *b = bordered.records[0].image + 18 + (c.format == 9 ? 512 : 0);
        // Compares whole texels, so one counts once however many of its bytes differ. The sprite
        // is uniform grey, so a cleared texel cannot look like a plain one.
        for (int t = 0; t < 256; ++t) changed += memcmp(a + t * bytes, b + t * bytes, bytes) != 0;
        EXPECT_EQ(changed, c.cleared) << "format " << c.format;
    }
}

TEST(SpriteTexture, OneBitSpritesConvertLikeTheirPairs)
{
    // Transparent pixels fall on a diagonal pattern, so rows begin at different phases and hold
    // short opaque stretches, while x * y varies the colours within them.
    auto pixel = [](int x, int y) { return (x + y) % 3 == 0 ? DatPixel{0, 0} : DatPixel{(uint8_t)((x * y) % 4), 255}; };
    Sprite pairs = make_sprite(24, 16, 8, kGreyPalette, pixel);
    Sprite runs = make_sprite(7, 16, 8, kGreyPalette, pixel);
    Levels a, b;
    SpriteTexture_ConvertSprite(pairs.record(), 1, a.records, 0, 1);
    SpriteTexture_ConvertSprite(runs.record(), 1, b.records, 0, 1);
    ASSERT_NE(b.records[0].image, nullptr);
    EXPECT_EQ(a.texels32(0), b.texels32(0));
    EXPECT_EQ(b.header(0).kind, 1);

    // A row running past the width is clipped; a short row is padded with transparency.
    DatImage image;
    image.kind = 7;
    image.width = 8;
    image.height = 8;
    image.palette = kGreyPalette;
    // The two surplus pixels use index 2, white, and row 1 uses index 3. If the surplus spilled
    // over, row 1 would start white instead of with the expected 0xFFC86432.
    image.raw_rows = {1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,  // ten pixels into an 8-wide row
                      1, 2,  3, 3};                         // two pixels only
    for (int y = 2; y < 8; ++y) image.raw_rows.push_back(0);
    Sprite odd = {formats::DatImageRecord(image)};
    Levels o;
    SpriteTexture_ConvertSprite(odd.record(), 1, o.records, 0, 1);
    ASSERT_NE(o.records[0].image, nullptr);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(o.texels32(0)[x], 0xFF808080u) << x;
    EXPECT_EQ(o.texels32(0)[8], 0xFFC86432u);
    // Texel 10 is column 2 of row 1, the first one after the two stored pixels.
    EXPECT_EQ(o.texels32(0)[10], 0x00000000u);
}

TEST(SpriteTexture, BadSpritesGetNoImages)
{
    Sprite many = make_sprite(24, 8, 8, kGreyPalette, opaque_grey);
    // One more colour than a one-byte index can address. The count is patched into the finished
    // bytes; the record still receives its size but no image.
    uint32_t colors = 257;
    memcpy(many.bytes.data() + 18 + 40, &colors, 4);
    Levels l;
    SpriteTexture_ConvertSprite(many.record(), 1, l.records, 0, 1);
    EXPECT_EQ(l.records[0].width, 8);
    EXPECT_EQ(l.records[0].image, nullptr);

    Sprite cut = make_sprite(24, 8, 8, kGreyPalette, opaque_grey);
    // Far more than the data of an 8x8 sprite, which has just 64 pixels.
    uint32_t rows = 10000;
    memcpy(cut.bytes.data() + 18 + 8, &rows, 4);
    Levels c;
    SpriteTexture_ConvertSprite(cut.record(), 1, c.records, 0, 1);
    EXPECT_EQ(c.records[0].image, nullptr);

    // An index past the colour count takes entry 0's colour instead of reading past the palette.
    Sprite past = make_sprite(24, 8, 8, kGreyPalette, [](int, int) { return DatPixel{200, 255}; });
    Levels p;
    SpriteTexture_ConvertSprite(past.record(), 1, p.records, 0, 1);
    ASSERT_NE(p.records[0].image, nullptr);
    EXPECT_EQ(p.texels32(0)[0], 0xFF000000u);
}

TEST(SpriteTexture, ConvertsLoadedSpritesById)
{
    velmora_test::TempDir dir;
    // The order matters: the data root must point at the temporary folder and the file layer must
    // use that file system before the catalogue is loaded by its bare name.
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, dir.path().c_str()));
    File_SetVfs(Kelvo_GetVfs());
    DatImage image;
    image.kind = 24;
    image.width = 8;
    image.height = 8;
    image.group_id = 4;
    image.image_id = 12;
    image.palette = kGreyPalette;
    image.pixels.assign(64, {2, 255});
    ASSERT_TRUE(formats::WriteFile(dir.path(), "T.DAT", formats::DatFile({{4, {image}}}, 1)));
    ASSERT_TRUE(formats::WriteText(dir.path(), "Resdata.txt", "T.DAT\n"));
    ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
    Levels a, b, none;
    // The same image is reached in two ways: by its id 12 and, below, by its position 0 within
    // group 4.
    SpriteTexture_ConvertById(4, 12, 1, a.records, 0, 1);
    ASSERT_NE(a.records[0].image, nullptr);
    EXPECT_EQ(a.texels32(0)[63], 0xFFFFFFFFu);
    SpriteTexture_ConvertByIndex(4, 0, 1, b.records, 0, 1);
    ASSERT_NE(b.records[0].image, nullptr);
    // The group has one image, so position 1 does not exist. The records stay zeroed, which is why
    // the lookup of the unknown id 13 can reuse them.
    SpriteTexture_ConvertByIndex(4, 1, 1, none.records, 0, 1);
    EXPECT_EQ(none.records[0].width, 0);
    SpriteTexture_ConvertById(4, 13, 1, none.records, 0, 1);
    EXPECT_EQ(none.records[0].width, 0);
    // The Levels objects release their images after this call, at scope end, so converted images
    // must not depend on the loaded groups.
    SpriteResource_FreeGroups();
}

}  // namespace
