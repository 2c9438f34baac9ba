// Glyphs, the gradient and the fade, fonts and single-line text.
#include "frontend/frontend_text.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/abp_writer.h"
#include "formats/file_tree.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

// A 640x480 target of the given depth, all clear, clipped to the screen.
struct Screen {
    int32_t bpp;
    std::vector<uint8_t> bytes;
    // Points the global draw surface at this object's own bytes, so drawing is valid only while
    // the object lives, and a second one would take the surface over. At 16 bits the pitch is 640
    // * 16 / 8 = 1280 bytes.
    explicit Screen(int32_t bits) : bpp(bits), bytes((size_t)640 * 480 * (size_t)bits / 8, 0)
    {
        g_drawSurfacePtr = bytes.data();
        g_drawSurfacePitch = 640 * bits / 8;
        g_displayBpp = bits;
        FrontendDisplay_ResetScreenClipRect();
    }
    ~Screen()
    {
        // Clears the pointer before the bytes are freed, so no global is left pointing into them.
        g_drawSurfacePtr = nullptr;
        g_displayBpp = 16;
        FrontendDisplay_ResetScreenClipRect();
    }
    uint32_t at(int32_t x, int32_t y) const
    {
        if (bpp == 8) return bytes[(size_t)y * 640 + (size_t)x];
        uint16_t v;
        // Copied bytewise because the storage is a byte vector; a cast to a 16-bit pointer would
        // break the aliasing rules.
        memcpy(&v, &bytes[((size_t)y * 640 + (size_t)x) * 2], 2);
        return v;
    }
};

// A glyph of one row whose pixels have the given 5-bit values (0 is drawn, 32 stands for a gap).
std::vector<uint8_t> glyph_row(const std::vector<uint8_t> &levels)
{
    // Room for two bytes per pixel plus 16 more; the encoder returns the length it used and the
    // record is cut to that.
    std::vector<uint8_t> record(8 + 2 * levels.size() + 8);
    std::vector<uint8_t> coded(levels.size());
    // Bit 0x20 marks a drawn pixel, which keeps level 0, coded 0x20, apart from a gap, coded 0.
    // Level 15 becomes 0x2F.
    for (size_t i = 0; i < levels.size(); i++) coded[i] = levels[i] == 32 ? 0 : (uint8_t)(levels[i] | 0x20);
    uint32_t n = FrontImage_EncodeGlyphRow(record.data(), coded.data(), (int32_t)coded.size());
    record.resize(n);
    return record;
}

// A font file: characters 'A' to 'Z' are w x h solid boxes of level 32 (full coverage).
std::vector<uint8_t> box_font(uint32_t size, int w, int h, uint8_t spacing)
{
    std::vector<formats::AbpGlyph> glyphs(256);
    glyphs[0].height = h;  // the line height
    for (int c = 'A'; c <= 'Z'; c++) {
        glyphs[c].width = w;
        glyphs[c].height = h;
        glyphs[c].levels.assign((size_t)w * h, 32);
    }
    // It has a width but no height or pixels, so it can affect measuring without showing anything.
    glyphs[7].width = 9;  // measured, never drawn
    return formats::AbpFont(glyphs, spacing, size);
}

class FrontendText : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs_, dir_.path()));
        // Makes 16-bit colours five bits per channel, so white is 0x7FFF in the expected values.
        g_pixelFormat555 = 1;
        FrontendText_SetGlyphGradientBg(0);
        FrontendText_ResetGlyphScratch();
    }
    void TearDown() override
    {
        // The file layer goes back to the platform's file system before the fixture's own one is
        // torn down, so it never refers to a dead one.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs_);
        FrontendText_FreeAllFonts();
        FrontendText_ResetGlyphScratch();
        g_pixelFormat555 = 0;
    }
    // The size here only names the file. The size inside the bytes may differ, which the test of
    // damaged fonts uses.
    void Font(uint32_t size, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(formats::WriteFile(dir_.path(), "times" + std::to_string(size) + ".abp", bytes));
    }
    velmora_test::TempDir dir_;
    KelvoVfs vfs_ = {};
};

TEST_F(FrontendText, GradientMixesTheColourOverTheBackground)
{
    Screen screen(16);
    std::vector<uint8_t> row = glyph_row({0, 15, 31, 31, 31, 32, 15});
    FrontendGlyph glyph = {7, 1, 1, row.data()};
    EXPECT_EQ(FrontImage_DrawGlyph(&glyph, 10, 5, 0x7FFF, 1), 0);
    // Over black, level 15 of 31 leaves 15 in each channel, 0x3DEF, and level 31 gives the full
    // colour. The sixth pixel is a gap and keeps the cleared surface.
    const uint32_t expected[] = {0x0000, 0x3DEF, 0x7FFF, 0x7FFF, 0x7FFF, 0x0000, 0x3DEF};
    for (int i = 0; i < 7; i++) EXPECT_EQ(screen.at(10 + i, 5), expected[i]) << i;
    EXPECT_EQ(g_glyphGradientLut[31], 0x7FFFu);
    // A new background rebuilds the table on the next glyph.
    FrontendText_SetGlyphGradientBg(0x7FFF);
    // The first pixel has level 0, so with a black colour it shows the background's share alone.
    FrontImage_DrawGlyph(&glyph, 10, 6, 0x0000, 1);
    EXPECT_EQ(screen.at(10, 6), 0x7BDEu);  // 31 x 31 >> 5 = 30 per channel
}

TEST_F(FrontendText, GlyphCutAtTheLeftEdgeShowsItsRightPart)
{
    Screen screen(8);
    std::vector<uint8_t> row = glyph_row({1, 2, 3, 4, 5, 6});
    FrontendGlyph glyph = {6, 1, 1, row.data()};
    // Starting at -3, levels 1 to 3 fall off the screen and 4 to 6 land in columns 0 to 2. Column
    // 3 must stay clear, or the glyph was shifted instead of cut.
    int32_t flags = FrontImage_DrawGlyph(&glyph, -3, 0, 0x41, 1);
    EXPECT_TRUE(flags & FRONTEND_CLIP_LEFT);
    for (int x = 0; x < 3; x++) EXPECT_EQ(screen.at(x, 0), 0x41u) << x;  // solid whatever the coverage
    EXPECT_EQ(screen.at(3, 0), 0u);
}

TEST_F(FrontendText, FadeBrightensFromNearBlackToTheColour)
{
    FrontendText_ResetGlyphScratchBuffer(10);
    EXPECT_EQ(FrontImage_GetFadedGlyphColor16(0x7FFF), 0x0001u);
    EXPECT_EQ(FrontImage_GetFadedGlyphColor16(0x1234), 0x0001u);
    // The screen loop clears the cache each frame and counts down.
    for (int frame = 1; frame <= 5; frame++) {
        // The faded colours are cached, so without this clear the lookup after the loop could
        // return the value stored at the start of the fade.
        memset(g_glyphScratchBuffer, 0, sizeof g_glyphScratchBuffer);
        g_glyphScratchTtl--;
    }
    EXPECT_EQ(FrontImage_GetFadedGlyphColor16(0x7FFF), 0x3DEFu);  // the sixth frame
    // Drawn glyphs take the faded colour only when asked to.
    Screen screen(16);
    std::vector<uint8_t> row = glyph_row({31});
    FrontendGlyph glyph = {1, 1, 1, row.data()};
    // The last argument asks for the fade. The same level and colour drawn with 0 beside it keeps
    // its full brightness.
    FrontImage_DrawGlyph(&glyph, 0, 0, 0x7FFF, 1);
    FrontImage_DrawGlyph(&glyph, 1, 0, 0x7FFF, 0);
    EXPECT_EQ(screen.at(0, 0), 0x3DEFu);
    EXPECT_EQ(screen.at(1, 0), 0x7FFFu);
}

TEST_F(FrontendText, GradientBackgroundSavesOneLevel)
{
    FrontendText_SetGlyphGradientBg(0x100);   // B0
    FrontendText_PushGlyphGradientBg(0x200);  // A
    // One value is saved, so this push replaces the saved 0x100 with 0x200. The first pop brings
    // back 0x200, and the second finds the same value again; 0x100 is gone.
    FrontendText_PushGlyphGradientBg(0x300);  // C
    EXPECT_EQ(FrontendText_GetGlyphGradientBg(), 0x300u);
    FrontendText_PopGlyphGradientBg();
    EXPECT_EQ(FrontendText_GetGlyphGradientBg(), 0x200u);
    FrontendText_PopGlyphGradientBg();
    EXPECT_EQ(FrontendText_GetGlyphGradientBg(), 0x200u);
    // With no valid cached foreground, the next glyph has to rebuild its table instead of using
    // one mixed over the former background.
    EXPECT_EQ(g_glyphGradientFgCached, FRONTEND_GLYPH_GRADIENT_INVALID);
}

TEST_F(FrontendText, ClockStrings)
{
    const struct {
        uint32_t seconds;
        const char *text;
    } cases[] = {{59, "00:59"}, {3599, "59:59"}, {3600, "01:00:00"}, {3661, "01:01:01"}, {0, "00:00"}};
    // The hours appear from 3600 on: 3599 is still 59:59, and 3661 is one hour, one minute and one
    // second. The result is the length of the text left in the shared buffer.
    for (const auto &c : cases) {
        EXPECT_EQ(Frontend_FormatSecondsToClockString(c.seconds), (int32_t)strlen(c.text));
        EXPECT_STREQ(g_frontendScratchBuffer, c.text);
    }
}

TEST_F(FrontendText, SizesClampAndTenSlotsAtMost)
{
    // Eleven sizes for ten slots, with both ends of the valid range among them.
    const uint32_t sizes[] = {1, 255, 10, 12, 15, 20, 30, 40, 50, 60, 70};
    for (uint32_t s : sizes) Font(s, box_font(s, 4, 6, 1));
    EXPECT_EQ(FrontendText_LoadFont(0), 1);
    EXPECT_NE(g_fontBySize[1], nullptr);
    // Size 0 was clamped to 1, so this font is already loaded and must not take a second slot. If
    // it did, one of the eight sizes loaded below would find none free.
    EXPECT_EQ(FrontendText_LoadFont(1), 1);
    EXPECT_EQ(FrontendText_LoadFont(300), 1);
    EXPECT_NE(g_fontBySize[255], nullptr);
    for (uint32_t s : {10, 12, 15, 20, 30, 40, 50, 60}) EXPECT_EQ(FrontendText_LoadFont((int32_t)s), 1) << s;
    for (const FrontendFont &f : g_fontSlots) EXPECT_EQ(f.inUse, 1);
    EXPECT_EQ(FrontendText_LoadFont(70), 0);  // the eleventh
    EXPECT_EQ(g_fontBySize[70], nullptr);
    EXPECT_EQ(FrontendText_LoadFont(99), 0);  // no file: no slot, no message
}

TEST_F(FrontendText, BadFontFilesAreRefusedOrTrimmed)
{
    velmora_test::LogCapture log;
    // The name says 7 and the contents 8. Neither size may end up registered, and the slot must be
    // free again.
    Font(7, box_font(8, 4, 6, 1));  // says it is size 8
    EXPECT_EQ(FrontendText_LoadFont(7), 0);
    EXPECT_EQ(g_fontBySize[7], nullptr);
    EXPECT_EQ(g_fontBySize[8], nullptr);
    for (const FrontendFont &f : g_fontSlots) EXPECT_EQ(f.inUse, 0);

    std::vector<uint8_t> cut = box_font(9, 4, 6, 1);
    cut.resize(cut.size() - 3);  // shorter than its glyph data
    Font(9, cut);
    EXPECT_EQ(FrontendText_LoadFont(9), 0);

    std::vector<uint8_t> wild = box_font(11, 4, 6, 1);
    // The glyph offsets start at byte 4 and take four bytes each, so the one for 'B', character
    // 66, is at 4 + 4 * 66 = 268.
    wild[4 + 4 * 'B'] = 0xF0;  // 'B' starts far past the data
    wild[4 + 4 * 'B' + 1] = 0xFF;
    Font(11, wild);
    ASSERT_EQ(FrontendText_LoadFont(11), 1);
    // The damaged glyph loses its height but keeps its width, so the text after it stays in place:
    // pens at 0, 5 and 10 for "ABA".
    EXPECT_EQ(g_fontBySize[11]->glyphHeight['B'], 0);
    EXPECT_EQ(g_fontBySize[11]->glyphWidth['B'], 4);
    EXPECT_EQ(g_fontBySize[11]->glyphHeight['A'], 6);
    Screen screen(16);
    FrontendText_Draw(11, "ABA", 0, 0, 0x7FFF);
    EXPECT_EQ(screen.at(0, 0), 0x7FFFu);
    EXPECT_EQ(screen.at(5, 0), 0u);  // B is empty
    EXPECT_EQ(screen.at(10, 0), 0x7FFFu);
    // A font that is refused or trimmed gets a message naming its file, not this general one.
    EXPECT_EQ(log.Count("Failed to open frontend font"), 0);
    EXPECT_EQ(FrontendText_LoadFont(99), 0);
    EXPECT_EQ(log.Count("Frontend font 'times99.abp' is missing", SDL_LOG_PRIORITY_WARN), 1);
    // Each refused or trimmed file is named once.
    EXPECT_EQ(log.Count("Frontend font 'times7.abp' is damaged or cut short", SDL_LOG_PRIORITY_WARN), 1);
    EXPECT_EQ(log.Count("Frontend font 'times9.abp' is damaged or cut short", SDL_LOG_PRIORITY_WARN), 1);
    EXPECT_EQ(log.Count("Frontend font 'times11.abp' is damaged: 1 glyphs are not drawn", SDL_LOG_PRIORITY_WARN), 1);
}

TEST_F(FrontendText, MeasuringCountsByteSevenAndEveryGlyph)
{
    // Spacing 2 makes a box count 6, and one spacing comes off the total: "AB" is 6 + 6 - 2 = 10
    // and an empty text is -2. Bytes 1 to 6 add nothing, while byte 7 adds 9 + 2.
    Font(10, box_font(10, 4, 6, 2));
    ASSERT_EQ(FrontendText_LoadFont(10), 1);
    const struct {
        const char *text;
        int32_t width;
    } cases[] = {{"", -2},
                 {"\x01\x02\x03\x04\x05\x06", -2},
                 {"AB", 10},
                 {"A\x07", 6 + 11 - 2},
                 {"A\x03"
                  "B",
                  10}};
    for (const auto &c : cases) EXPECT_EQ(FrontendText_MeasureWidth(c.text, 10), c.width) << c.text;
    // No text, a size out of range and a size not loaded give 0, unlike the -2 of an empty text.
    EXPECT_EQ(FrontendText_MeasureWidth(nullptr, 10), 0);
    EXPECT_EQ(FrontendText_MeasureWidth("AB", 256), 0);
    EXPECT_EQ(FrontendText_MeasureWidth("AB", 11), 0);
    EXPECT_EQ(FrontendText_GetFontHeight(10), 6);
    EXPECT_EQ(FrontendText_GetFontHeight(11), 0);
}

TEST_F(FrontendText, ControlBytesSwitchColours)
{
    Font(10, box_font(10, 4, 6, 1));
    ASSERT_EQ(FrontendText_LoadFont(10), 1);
    Screen screen(8);
    g_textColorCodes[2] = 0x22;
    // The literal is split because a hex escape takes in all hex digits that follow, so "\x03B"
    // would be the single byte 0x3B. Byte 3 selects entry 2, byte 1 returns to the caller's
    // colour, and neither moves the pen.
    FrontendText_Draw(10,
                      "A\x03"
                      "B\x01"
                      "C",
                      0, 0, 0x11);
    EXPECT_EQ(screen.at(0, 0), 0x11u);
    EXPECT_EQ(screen.at(5, 0), 0x22u);
    EXPECT_EQ(screen.at(10, 0), 0x11u);
}

TEST_F(FrontendText, TextStopsPastColumn639AndReportsNothingMore)
{
    Font(10, box_font(10, 4, 6, 1));
    ASSERT_EQ(FrontendText_LoadFont(10), 1);
    Screen screen(16);
    QorSnapshot_BeginTick();
    FrontendText_Draw(10, "ABCD", 630, 0, 0x7FFF);  // pens at 630, 635, 640
    QorSnapshot_Commit();
    const QorSnapshot *s = QorSnapshot_Current();
    // 'C' would start at 640, so drawing ends there and 'D' is not tried. 'B' covers columns 635
    // to 638.
    ASSERT_EQ(s->glyph_count, 2u);
    EXPECT_EQ(s->glyphs[1].x, 635);
    EXPECT_EQ(screen.at(638, 0), 0x7FFFu);
}

TEST_F(FrontendText, RevealsDrawTheirHeadInEntryFour)
{
    Font(10, box_font(10, 4, 6, 1));
    ASSERT_EQ(FrontendText_LoadFont(10), 1);
    Screen screen(8);
    g_textColorCodes[4] = 0x44;
    FrontendRect rect = {0, 0, 99, 9};
    // Step 0 shows just the head, which for centred text is the middle glyph. Row 2 lies inside
    // the boxes.
    FrontendText_DrawCenteredReveal(10, "ABCDE", &rect, 0x11, 0);
    // Width 24 centred at 49: pens at 37, 42, 47, 52, 57; only the middle one shows.
    for (int i = 0; i < 5; i++) EXPECT_EQ(screen.at(37 + 5 * i, 2), i == 2 ? 0x44u : 0u) << i;
    // At step 1 from the left, 'A' has settled into the caller's colour, 'B' is the head and 'C'
    // is not drawn yet.
    FrontendText_DrawReveal(10, "ABCDE", 0, 20, 0x11, 1);
    EXPECT_EQ(screen.at(0, 20), 0x11u);
    EXPECT_EQ(screen.at(5, 20), 0x44u);
    EXPECT_EQ(screen.at(10, 20), 0u);
}

}  // namespace
