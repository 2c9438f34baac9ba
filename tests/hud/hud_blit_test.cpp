// The software HUD's sprite blitters on small writer-made sprites: row skipping above the clip,
// run clipping at both edges, the blend operations, a bottom-up target and the payload's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/frontend_display.h"
#include "hud/hud.h"
#include "hud/hud_support.h"

namespace {

using hud_test::SpriteRecordBytes;
using hud_test::Surface;

const std::vector<uint16_t> k_palette = {0x0000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0xF800, 0x07E0, 0x001F};
// This value is not in the palette, so a pixel that was drawn can be told from one left alone.
constexpr uint16_t BG = 0xAAAA;

// One sprite, its position and clip, and one row to compare. The cases fill the fields by
// position, so a change of field order changes their meaning. The clip's left and top are inside,
// its right and bottom outside: a right edge of 3 still lets column 2 be drawn.
struct BlitCase {
    const char *name;
    uint16_t kind;
    uint16_t width, height;
    std::vector<uint8_t> rows;
    int32_t x, y;
    int32_t clip_left, clip_top, clip_right, clip_bottom;
    // Expected pixels of row `row` in columns [0, 8), BG where nothing is drawn.
    int32_t row;
    std::vector<uint16_t> want;
};

// Holds the bytes of the selected sprite for the length of a test, because the HUD is handed a
// pointer into them.
class HudBlit : public ::testing::Test {
   protected:
    void TearDown() override
    {
        // The image and the blend table are global state that outlives the fixture; clearing them
        // keeps the next test from starting with a pointer into a destroyed sprite.
        Hud_SetCurrentImage(nullptr);
        g_curImageBlendLut = nullptr;
    }
    std::vector<uint8_t> sprite;
    void Select(uint16_t kind, uint16_t w, uint16_t h, const std::vector<uint8_t> &rows)
    {
        // Assigning may move the bytes, so the current image has to be set again after each
        // change, as the next line does.
        sprite = SpriteRecordBytes(kind, w, h, rows, k_palette);
        Hud_SetCurrentImage((const SpriteRecord *)sprite.data());
    }
};

TEST_F(HudBlit, RunsAreClippedAndTheirDataFollowsTheClip)
{
    const uint16_t A = 0x1111, B = 0x2222, C = 0x3333, D = 0x4444, E = 0x5555;
    // Each row starts with its number of runs. In type 7 a byte below 0x80 is followed by that
    // many palette indices, and 0x82 skips two pixels. In type 23 the low six bits are the length:
    // 0x02 is followed by two indices, 0x42 and 0x84 by pairs of blend operation and index, and
    // 0xC0 by nothing. Rows have no stored size, so even a hidden row must be walked to find the
    // next.
    const BlitCase cases[] = {
        {"opaque run two left of the clip starts at its third index",
         7,
         5,
         1,
         {1, 5, 1, 2, 3, 4, 5},
         0,
         0,
         2,
         0,
         8,
         8,
         0,
         {BG, BG, C, D, E, BG, BG, BG}},
        {"blended run two left of the clip starts at its third pair",
         23,
         4,
         1,
         {1, 0x84, 0xFF, 1, 0xFF, 2, 0xFF, 3, 0xFF, 4},
         1,
         0,
         3,
         0,
         8,
         8,
         0,
         {BG, BG, BG, C, D, BG, BG, BG}},
        {"a run ending at the clip left writes nothing",
         7,
         6,
         1,
         {2, 3, 1, 1, 1, 3, 2, 2, 2},
         0,
         0,
         3,
         0,
         8,
         8,
         0,
         {BG, BG, BG, B, B, B, BG, BG}},
        {"a run starting at the clip right writes nothing, one ending there is whole",
         7,
         6,
         1,
         {2, 3, 1, 1, 1, 3, 2, 2, 2},
         0,
         0,
         0,
         0,
         3,
         8,
         0,
         {A, A, A, BG, BG, BG, BG, BG}},
        {"transparent runs move the cursor only",
         7,
         5,
         1,
         {3, 1, 1, 0x82, 2, 2, 3},
         1,
         0,
         0,
         0,
         8,
         8,
         0,
         {BG, A, BG, BG, B, C, BG, BG}},
        {"rows above the clip top are stepped over with their data",
         7,
         2,
         3,
         {1, 2, 1, 1, 2, 0x81, 1, 2, 1, 2, 3, 4},
         0,
         0,
         0,
         2,
         8,
         8,
         2,
         {C, D, BG, BG, BG, BG, BG, BG}},
        {"type-23 rows above the clip of every kind",
         23,
         2,
         3,
         {3, 0x01, 1, 0x81, 0xFF, 2, 0xC0, 1, 0x42, 0xFF, 3, 0xFF, 4, 1, 0x02, 5, 5},
         0,
         0,
         0,
         2,
         8,
         8,
         2,
         {E, E, BG, BG, BG, BG, BG, BG}},
        {"the bottom clip ends the rows",
         7,
         1,
         3,
         {1, 1, 1, 1, 1, 2, 1, 1, 3},
         0,
         0,
         0,
         0,
         8,
         2,
         2,
         {BG, BG, BG, BG, BG, BG, BG, BG}},
        {"a row past the payload's end is not drawn",
         7,
         3,
         2,
         {1, 3, 1, 2, 3, 1, 3, 4},
         0,
         0,
         0,
         0,
         8,
         8,
         1,
         {BG, BG, BG, BG, BG, BG, BG, BG}},
        {"an index outside the palette leaves its pixel",
         7,
         2,
         1,
         {1, 2, 200, 1},
         0,
         0,
         0,
         0,
         8,
         8,
         0,
         {BG, A, BG, BG, BG, BG, BG, BG}},
    };
    for (const BlitCase &c : cases) {
        Surface s(8, 8, BG);
        // The draw call below gets only a position; target, clip and sprite reach it through
        // shared state, so they must be set up first.
        s.target.clipLeft = c.clip_left, s.target.clipTop = c.clip_top;
        s.target.clipRight = c.clip_right, s.target.clipBottom = c.clip_bottom;
        Select(c.kind, c.width, c.height, c.rows);
        Hud_DrawImageToDIB(c.x, c.y);
        // Only the row named by the case is compared, over the surface's full width of 8.
        std::vector<uint16_t> got(s.pixels.begin() + c.row * 8, s.pixels.begin() + c.row * 8 + 8);
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST_F(HudBlit, BlendOperationsMixThroughTheTable)
{
    static std::vector<uint16_t> table(HUD_BLEND_TABLE_ENTRIES);
    Hud_BuildBlendTable(table.data(), 0);
    const uint16_t white = 0xFFFF, red = 0xF800;
    // The top three bits of the operation are the sprite's weight in eighths: 0x1F gives 0, 0x20
    // gives 1 and 0xFE gives 7. 0xFF stands apart and replaces the pixel.
    struct Op {
        uint8_t op;
        uint16_t want;
    } ops[] = {
        {0x1F, white},                                                                // kept
        {0x20, (uint16_t)(Hud_ScalePixel(white, 7, 0) + Hud_ScalePixel(red, 1, 0))},  // 1/8 sprite
        {0xE0, (uint16_t)(Hud_ScalePixel(white, 1, 0) + Hud_ScalePixel(red, 7, 0))},  // 7/8
        {0xFE, (uint16_t)(Hud_ScalePixel(white, 1, 0) + Hud_ScalePixel(red, 7, 0))},
        {0xFF, red},  // opaque
    };
    // The table is a shortcut for the same arithmetic, so drawing with and without it must give
    // identical pixels.
    for (const uint16_t *lut : {(const uint16_t *)table.data(), (const uint16_t *)nullptr}) {
        for (const Op &o : ops) {
            Surface s(4, 1, white);
            // One run holding a single pair: the operation under test and palette index 6, which
            // is red.
            Select(23, 1, 1, {1, 0x81, o.op, 6});
            g_curImageBlendLut = lut;
            Hud_DrawImageToDIB(0, 0);
            EXPECT_EQ(s.at(0, 0), o.want)
                << "op " << std::hex << int(o.op) << (lut ? " with" : " without") << " a table";
            EXPECT_EQ(s.at(1, 0), white);
        }
    }
    // 7/8 of red over white keeps each channel apart: red 0x1F*1/8 + 0x1F*7/8, green 0x3F/8.
    EXPECT_EQ(Hud_ScalePixel(white, 1, 0), (uint16_t)((3 << 11) | (7 << 5) | 3));
    // With 1 as the last argument the pixel is read as 5-5-5, so 0x7FFF is white and half of each
    // channel, 31 * 4 / 8, is cut to 15.
    EXPECT_EQ(Hud_ScalePixel(0x7FFF, 4, 1), (uint16_t)((15 << 10) | (15 << 5) | 15));
    // The table is indexed by pixel * 8 + weight, so each pixel has eight entries and weight 0
    // gives black even for white.
    EXPECT_EQ(table[0xFFFF * 8 + 0], 0);
    EXPECT_EQ(table[0xF800u * 8 + 4], (uint16_t)(15 << 11));
}

TEST_F(HudBlit, BottomUpTargetAndRejection)
{
    {
        Surface s(4, 4, BG);
        // With rowOrder 0 the rows are stored from the bottom: y lies at memory row 3 - y of this
        // surface of four rows.
        s.target.rowOrder = 0;
        Select(7, 2, 1, {1, 2, 1, 2});
        Hud_DrawImageToDIB(1, 0);
        EXPECT_EQ(s.at(1, 3), 0x1111) << "row 0 lies at the last row";
        EXPECT_EQ(s.at(2, 3), 0x2222);
        EXPECT_EQ(s.at(1, 0), BG);
        // For (2, 1) the memory row is 3 - 1 = 2, hence pixel 2 * 4 + 2.
        EXPECT_EQ(Hud_DrawTarget_GetPixelPtr(2, 1), (uint8_t *)&s.pixels[2 * 4 + 2]);
    }
    // Positions at the limits of the clip test. With height 1, y = -1 ends exactly at the clip top
    // 0, and x = 4 starts exactly at the right edge. 0x10002 keeps 2 in its low 16 bits and so
    // draws like y = 2.
    struct Reject {
        const char *name;
        uint16_t kind;
        int32_t x, y;
        int drawn;
    } rejects[] = {
        {"bottom edge on the clip top: passes, draws no row", 7, 0, -1, 0},
        {"inside", 7, 0, 2, 1},
        {"type 5 draws nothing", 5, 0, 2, 0},
        {"right of the clip", 7, 4, 2, 0},
        {"y wraps as a 16-bit value", 7, 0x10002, 2, 1},
    };
    for (const Reject &r : rejects) {
        Surface s(4, 4, BG);
        s.target.clipTop = 0;
        Select(r.kind, 1, 1, {1, 1, 1});
        Hud_DrawImageToDIB(r.x, r.y);
        int drawn = 0;
        // Counts changed pixels over the whole surface, so a pixel written at a wrong place is
        // noticed too when none is expected.
        for (uint16_t p : s.pixels) drawn += p != BG;
        EXPECT_EQ(drawn, r.drawn) << r.name;
    }
    Surface s(4, 4, BG);
    Hud_SetCurrentImage(nullptr);
    Hud_DrawImageToDIB(0, 0);
    // The two blitters are also called directly, so each has to cope with a missing image by
    // itself.
    Hud_BlitSpriteType7(0, 0);
    Hud_BlitSpriteType23(0, 0);
    for (uint16_t p : s.pixels) EXPECT_EQ(p, BG) << "no image draws nothing";
}

}  // namespace
