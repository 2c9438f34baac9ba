/*
 * Checks how font atlases are built, both from ABP files and from the frames of a flight font
 * sheet. ABP input comes from the writer for whole glyphs, or from raw_font, which takes
 * hand-written row bytes so that broken rows can be made. The flight tests instead paint single
 * pixels into a FlightSource. Results are read back texel by texel through atlas_pixel, and a
 * built atlas is handed to Qor2dFontAtlas_Free at the end of its case.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "decoder_cases.h"
#include "formats/abp_writer.h"
#include "formats/run_length_rows.h"
#include "gamedata/qor_font.h"

namespace {

// Levels run from 0 to 32: 0 is a clear pixel and n stands for the five-bit value n - 1. As 7 and
// 33 share no factor, 33 successive pixels take each level once, so the 45 pixels of a 9x5 glyph
// cover them all.
formats::AbpGlyph glyph(int width, int height, int seed)
{
    formats::AbpGlyph g;
    g.width = width;
    g.height = height;
    g.levels.resize((size_t)width * height);
    for (size_t i = 0; i < g.levels.size(); ++i) g.levels[i] = (uint8_t)((i * 7 + (size_t)seed) % 33);
    return g;
}

const uint8_t *atlas_pixel(const Qor2dFontAtlas &a, int x, int y)
{
    return a.pixels + ((size_t)y * a.atlas_width + x) * 4;
}

TEST(Qor2dAbp, CoverageThroughTheSrgbCurve)
{
    // The expected values fit (v + 1) / 32 taken from sRGB to linear and scaled to 255: for 15,
    // 0.5 becomes 0.214, and 54.6 rounds to 55. Value 0 still gives 1, which keeps it apart from a
    // clear pixel.
    EXPECT_EQ(qor2d_abp_coverage(0), 1);
    EXPECT_EQ(qor2d_abp_coverage(15), 55);
    EXPECT_EQ(qor2d_abp_coverage(31), 255);
    EXPECT_EQ(qor2d_abp_coverage(0x1F), qor2d_abp_coverage(0xFF)) << "the upper three bits are ignored";
}

TEST(Qor2dAbp, RoundTripThroughTheWriter)
{
    std::vector<formats::AbpGlyph> glyphs(256);
    glyphs[17] = glyph(9, 5, 1);
    glyphs[65] = glyph(7, 12, 2);
    glyphs[200] = glyph(3, 3, 3);
    glyphs[66].width = 0;  // an empty glyph keeps its record
    glyphs[66].height = 4;
    std::vector<uint8_t> file = formats::AbpFont(glyphs, 1, 4);
    Qor2dFontAtlas atlas = {};
    char err[128] = "";
    ASSERT_EQ(Qor2d_DecodeAbpFont(file.data(), file.size(), &atlas, err, sizeof err), 1) << err;
    // The atlas is 16 by 16 cells, each the largest glyph size plus 2: 16 * (9 + 2) = 176 and 16 *
    // (12 + 2) = 224.
    EXPECT_EQ(atlas.atlas_width, 176);
    EXPECT_EQ(atlas.atlas_height, 224);
    EXPECT_EQ(atlas.cell_width, 9);
    EXPECT_EQ(atlas.cell_height, 12);
    EXPECT_EQ(atlas.line_height, 12);
    EXPECT_EQ(atlas.first_char, 0);
    EXPECT_EQ(atlas.glyph_count, 256);
    // Code 17 sits in column 1, row 1, so its cell starts at 11,14 and a border of one texel moves
    // the glyph to 12,15.
    EXPECT_EQ(atlas.glyphs[17].x, 12);
    EXPECT_EQ(atlas.glyphs[17].y, 15);
    EXPECT_EQ(atlas.glyphs[65].advance, 8);
    EXPECT_EQ(atlas.glyphs[66].advance, 1);
    EXPECT_EQ(atlas.glyphs[66].width, 0);
    for (int code : {17, 65, 200}) {
        const Qor2dGlyph &g = atlas.glyphs[code];
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                uint8_t level = glyphs[code].levels[(size_t)y * g.width + x];
                const uint8_t *p = atlas_pixel(atlas, g.x + x, g.y + y);
                ASSERT_EQ(p[0], 255);
                // A clear pixel inside a glyph is white with alpha 0, while texels outside the
                // glyphs are zero in colour as well.
                ASSERT_EQ(p[3], level ? qor2d_abp_coverage((uint8_t)(level - 1)) : 0) << code << " " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(atlas_pixel(atlas, 11, 14)[3], 0) << "outside every rectangle";
    EXPECT_EQ(atlas_pixel(atlas, 11, 14)[0], 0);
    Qor2dFontAtlas_Free(&atlas);
}

// An ABP file of one glyph (code 65) whose rows are given as raw bytes.
std::vector<uint8_t> raw_font(int width, int height, const std::vector<uint8_t> &rows, uint32_t offset = 0)
{
    // The fixed part is 1547 bytes: the glyph data size at 0, 256 offsets from 4, 256 heights from
    // 1028, 256 widths from 1284. Row data follows it, and the offsets count from there, not from
    // the start of the file.
    std::vector<uint8_t> out(1547, 0);
    formats::SetU32(&out, 0, (uint32_t)rows.size());
    formats::SetU32(&out, 4 + 65 * 4, offset);
    out[1028 + 65] = (uint8_t)height;
    out[1284 + 65] = (uint8_t)width;
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

TEST(Qor2dAbp, RowsEndingEarlyAndTheirStatedLengths)
{
    // Row 0 ends at once but states 7 bytes; row 1 starts after them.
    std::vector<uint8_t> rows = {7, 0, 0, 0, 0x80, 0x1F, 0x1F, 6, 0, 0, 0, 0x02, 0xFF};
    // A row's stated length includes its own four bytes: 7 covers the length, the end code 0x80
    // and two unused bytes. Row 1 then reads 0x02 as a run of two, and 0xFF counts as 31, giving
    // alpha 255.
    std::vector<uint8_t> file = raw_font(2, 2, rows);
    Qor2dFontAtlas atlas = {};
    ASSERT_EQ(Qor2d_DecodeAbpFont(file.data(), file.size(), &atlas, nullptr, 0), 1);
    const Qor2dGlyph &g = atlas.glyphs[65];
    EXPECT_EQ(atlas_pixel(atlas, g.x, g.y)[3], 0);
    EXPECT_EQ(atlas_pixel(atlas, g.x + 1, g.y)[3], 0);
    EXPECT_EQ(atlas_pixel(atlas, g.x, g.y + 1)[3], 255);
    EXPECT_EQ(atlas_pixel(atlas, g.x + 1, g.y + 1)[3], 255);
    Qor2dFontAtlas_Free(&atlas);
}

TEST(Qor2dAbp, FailureMessages)
{
    // The valid row is 6 bytes long: its length, a run of one, and the value 5. The row cases
    // below change one of these at a time.
    std::vector<uint8_t> good = raw_font(1, 1, {6, 0, 0, 0, 0x01, 5});
    std::vector<uint8_t> truncated = good;
    formats::SetU32(&truncated, 0, 100);
    const velmora_test::DecoderCase cases[] = {
        {"good", good, 0, "ok"},
        {"1546 bytes", good, 1546, "invalid ABP input"},
        {"glyph data shorter than stated", truncated, 0, "truncated ABP glyph data"},
        {"offset past the glyph data", raw_font(1, 1, {6, 0, 0, 0, 0x01, 5}, 6), 0, "malformed ABP glyph data"},
        {"row length of 4", raw_font(1, 1, {4, 0, 0, 0, 0x01, 5}), 0, "malformed ABP glyph data"},
        {"row longer than the data", raw_font(1, 1, {9, 0, 0, 0, 0x01, 5}), 0, "malformed ABP glyph data"},
        {"control 0", raw_font(1, 1, {6, 0, 0, 0, 0x00, 5}), 0, "malformed ABP glyph data"},
        {"literal past the row", raw_font(1, 1, {6, 0, 0, 0, 0x83, 5}), 0, "malformed ABP glyph data"},
        {"second row missing", raw_font(1, 2, {6, 0, 0, 0, 0x01, 5}), 0, "malformed ABP glyph data"},
    };
    for (const auto &c : cases) {
        Qor2dFontAtlas atlas = {};
        char err[128] = "";
        // A size of 0 in a case stands for the whole file.
        int ok = Qor2d_DecodeAbpFont(c.file.data(), c.size ? c.size : c.file.size(), &atlas, err, sizeof err);
        EXPECT_EQ(ok ? std::string("ok") : std::string(err), c.message) << c.name;
        if (!ok) {
            EXPECT_EQ(atlas.pixels, nullptr) << c.name;
        }
        Qor2dFontAtlas_Free(&atlas);
    }
}

// A frame set of three frames; frame `tier_frame` is w x h and holds `draw` opaque pixels.
struct FlightSource {
    Qor2dFrameSet set = {};
    FlightSource(int tier_frame, int w, int h)
    {
        set.count = 3;
        set.frames = (Qor2dFrame *)calloc(3, sizeof(Qor2dFrame));
        for (int i = 0; i < 3; ++i) {
            // Frames other than the chosen one are 1x1, so a tier cut from the wrong frame fails
            // as too small.
            int fw = i == tier_frame ? w : 1, fh = i == tier_frame ? h : 1;
            set.frames[i].width = fw;
            set.frames[i].height = fh;
            set.frames[i].pixels = (uint8_t *)calloc((size_t)fw * fh, 4);
        }
    }
    ~FlightSource() { Qor2dFrameSet_Free(&set); }
    void put(int frame, int x, int y, uint8_t value)
    {
        uint8_t *p = set.frames[frame].pixels + ((size_t)y * set.frames[frame].width + x) * 4;
        p[0] = value;
        p[3] = 255;
    }
};

TEST(Qor2dFlightFont, TiersCutFromTheSourceFrame)
{
    {
        FlightSource small(0, 191, 168);
        Qor2dFontAtlas atlas = {};
        char err[128] = "";
        EXPECT_EQ(Qor2d_BuildFlightFontTier(&small.set, 1, &atlas, err, sizeof err), 0);
        EXPECT_STREQ(err, "flight font source is too small");
    }
    {
        FlightSource fits(0, 192, 168);
        // Tier 1 reads frame 0 as 16 columns and 14 rows of 12x12 cells, hence the minimum of
        // 192x168. Column 3, row 2 is cell 2 * 16 + 3 = 35, and the first cell is character 32.
        fits.put(0, 12 * 3 + 4, 12 * 2 + 7, 99);  // character 32 + 35
        Qor2dFontAtlas atlas = {};
        ASSERT_EQ(Qor2d_BuildFlightFontTier(&fits.set, 1, &atlas, nullptr, 0), 1);
        EXPECT_EQ(atlas.atlas_width, 256);
        EXPECT_EQ(atlas.atlas_height, 224);
        EXPECT_EQ(atlas.cell_width, 12);
        const Qor2dGlyph &g = atlas.glyphs[32 + 35];
        // Cells grow from 12 to 16 texels in the atlas, with the glyph 2 texels in from the
        // corner.
        EXPECT_EQ(g.x, 3 * 16 + 2);
        EXPECT_EQ(g.y, 2 * 16 + 2);
        // The advance follows the last column with an opaque pixel, here 4, and not the cell
        // width.
        EXPECT_EQ(g.advance, 4 + 1 + 1);
        EXPECT_EQ(atlas_pixel(atlas, g.x + 4, g.y + 7)[0], 99);
        EXPECT_EQ(atlas.glyphs[31].width, 0) << "characters below 32 stay empty";
        Qor2dFontAtlas_Free(&atlas);
    }
    {
        // Tier 0 comes from frame 1 and has 16x16 cells.
        FlightSource tier0(1, 256, 224);
        tier0.put(1, 5, 3, 1);  // character 32, column 5
        Qor2dFontAtlas atlas = {};
        ASSERT_EQ(Qor2d_BuildFlightFontTier(&tier0.set, 0, &atlas, nullptr, 0), 1);
        EXPECT_EQ(atlas.glyphs[32].advance, 8);
        EXPECT_EQ(atlas.glyphs[33].advance, 6) << "an empty cell";
        Qor2dFontAtlas_Free(&atlas);
    }
    FlightSource any(0, 192, 168);
    Qor2dFontAtlas atlas = {};
    char err[128] = "";
    EXPECT_EQ(Qor2d_BuildFlightFontTier(&any.set, 3, &atlas, err, sizeof err), 0);
    EXPECT_STREQ(err, "invalid flight font tier input");
    any.set.count = 2;
    EXPECT_EQ(Qor2d_BuildFlightFontTier(&any.set, 1, &atlas, err, sizeof err), 0);
    // The full count is back before the destructor frees the three frames.
    any.set.count = 3;
    EXPECT_STREQ(err, "invalid flight font tier input");
}

}  // namespace
