// The flight display, its palette, software drawing callbacks and flight text: tables of small
// cases on tiny surfaces and buffers.
#include <SDL3/SDL_surface.h>
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/sw3d.h"
#include "combat/effects.h"
#include "combat/starfield.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "frontend/frontend_display.h"
#include "gamedata/sprite_texture.h"
#include "host/qor_options.h"
#include "host/runtime/memory.h"
#include "hud/hud.h"
#include "legacy_api/config.h"
#include "legacy_api/ddraw.h"
#include "options/game_config.h"
#include "support/scratch_dir.h"

namespace {

// Sets the global pixel format for one scope. The member initialiser reads the old code before the
// constructor body overwrites it, and the destructor puts it back even when a failed ASSERT leaves
// the test early.
struct PixelFormatScope {
    int32_t saved = g_pixelFormatCode;
    explicit PixelFormatScope(int32_t code) { g_pixelFormatCode = code; }
    ~PixelFormatScope() { g_pixelFormatCode = saved; }
};

// ---- Palette ----

class Palette : public ::testing::Test {
   protected:
    void SetUp() override { FlightPalette_ResetTables(); }  // a flight before installed its callbacks
    void TearDown() override { FlightPalette_ResetTables(); }
    // Packs a single colour through the range builder, as entry 0 of a range of one. Channels are
    // 6-bit, 0 to 63, and brightness is a fixed-point factor in which 256 means 1.0. The
    // brightness goes in through a global, so it has to be set before the call.
    static uint16_t Pack(int32_t brightness, uint8_t r, uint8_t g, uint8_t b)
    {
        g_flightBrightnessScaleQ8 = brightness;
        const uint8_t rgb[3] = {r, g, b};
        uint16_t out = 0;
        FlightPalette_Build16BppRange(rgb, &out, 0, 1);
        return out;
    }
};

// At 565 red and blue lose their lowest bit and green keeps all six: 62 becomes 31, and 31 << 11
// is 0xF800. The dimmed pair (40, 19, 0) packs as 20 << 11 plus 19 << 5, which is 0xA260. At 555 a
// channel value of 1 shifts away to 0. Brightness 704 is 2.75, so 40 would become 110 and is held
// at 63.
TEST_F(Palette, PacksWithAndWithoutBrightness)
{
    struct Case {
        int32_t format, brightness;
        uint8_t r, g, b;
        uint16_t expected;
    } cases[] = {
        {565, 256, 63, 63, 63, 0xFFFF}, {555, 256, 63, 63, 63, 0x7FFF}, {565, 256, 62, 0, 0, 0xF800},
        {565, 512, 20, 10, 0, 0xA260},  // (40, 19, 0): s 63, f 31, sector 0
        {565, 704, 40, 40, 40, 0xFFFF}, {565, 512, 0, 0, 0, 0x0000},    {555, 256, 1, 1, 1, 0x0000},
    };
    for (const Case &c : cases) {
        PixelFormatScope format(c.format);
        EXPECT_EQ(Pack(c.brightness, c.r, c.g, c.b), c.expected)
            << c.format << " at " << c.brightness << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

// The six inputs put the largest, middle and smallest value in each possible order of channels,
// one for each sector of the hue circle. Doubling takes 20 to 40, but the middle channel goes
// through integer hue arithmetic and comes out as 19 where a plain doubling would give 20.
TEST_F(Palette, BrightnessKeepsHueInEverySector)
{
    struct Case {
        uint8_t in[3], out[3];
    } cases[] = {
        {{20, 10, 0}, {40, 19, 0}}, {{0, 20, 10}, {0, 40, 19}}, {{10, 0, 20}, {19, 0, 40}},
        {{20, 0, 10}, {40, 0, 19}}, {{10, 20, 0}, {19, 40, 0}}, {{0, 10, 20}, {0, 19, 40}},
    };
    for (const Case &c : cases) {
        uint8_t out[3];
        FlightPalette_ApplyBrightness(c.in, out, 512);
        EXPECT_EQ(std::vector<int>(out, out + 3), std::vector<int>(c.out, c.out + 3)) << int(c.in[0]) << int(c.in[1]);
    }
}

// A range of 6 from entry 250 ends exactly at the table's last entry, 255, so the loop checks both
// that the range is filled and that nothing below it is touched.
TEST_F(Palette, OnlyTheInstalledModeRebuildsAndARangeTouchesItsEntries)
{
    PixelFormatScope format(565);
    uint8_t white[6 * 3];
    memset(white, 63, sizeof white);
    FlightPalette_SetRange(white, 250, 6);
    EXPECT_EQ(g_swPalette[250 * 3], 63);
    EXPECT_EQ(g_flightTextPalette[250], 0) << "before the callbacks are installed only the 6-bit palette changes";
    // Mode 2 is the one the callback installer sets; with it a range also rebuilds the packed
    // 16-bit table.
    g_palettePackedMode = 2;
    FlightPalette_SetRange(white, 250, 6);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(g_flightTextPalette[i], i >= 250 ? 0xFFFF : 0) << i;
    // Both low bits are set beforehand to show that the reset clears bit 0 and leaves bit 1 alone.
    g_paletteDirtyFlags = 3;
    FlightPalette_Reset();
    EXPECT_EQ(g_paletteDirtyFlags, 2);
}

// ---- Software drawing ----

class SoftwareDraw : public ::testing::Test {
   protected:
    enum { W = 40, H = 24 };
    // Points the software drawing code at a 40 x 24 array owned by the fixture, so tests can read
    // back each pixel that was drawn.
    void SetUp() override
    {
        saved_w = g_screenWidth, saved_h = g_screenHeight;
        g_screenWidth = W, g_screenHeight = H;
        g_useHardware3D = 0;
        // Each palette entry is nonzero, even entry 0, so a zero pixel means nothing was drawn
        // there. The low byte of a drawn pixel gives its colour index.
        for (int i = 0; i < 256; ++i) g_flightTextPalette[i] = (uint16_t)(0x100 + i);
        // The pitch is in bytes, hence two per pixel.
        FlightSw_SetRenderTarget((uint8_t *)pixels, W, H, W * 2);
        FlightText_SetClipRect(0, 0, W, H);
    }
    void TearDown() override
    {
        // The pixel array goes away with the fixture, so the drawing code must not keep pointing
        // at it.
        FlightSw_SetRenderTarget(nullptr, 0, 0, -1);
        memset(g_flightTextPalette, 0, sizeof g_flightTextPalette);
        g_screenWidth = saved_w, g_screenHeight = saved_h;
    }
    // Lists the drawn pixels row by row from the top, whatever order they were drawn in. Expected
    // strings have to follow that order: a line rising from (0,2) lists its first pixel last.
    std::string Lit() const
    {
        std::string out;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (pixels[y * W + x]) out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        return out;
    }
    uint16_t pixels[W * H] = {};
    int16_t saved_w = 0, saved_h = 0;
};

// Ends are sorted before drawing, so the pixel left out is the right or lower end, not the one
// passed last: (4,7) to (1,7) lights columns 1 to 3. A clipped end is treated the same way: with a
// right edge of 3 the line ends at column 2 and lights only 0 and 1. The shallow line cut by the
// bottom edge is different and keeps its last row inside the clip, row 3.
TEST_F(SoftwareDraw, LinesStopOnePixelShortAndClip)
{
    struct Case {
        const char *name;
        // Left, top, right, bottom; right and bottom lie just outside the clip.
        int32_t clip[4];
        int32_t x0, y0, x1, y1;
        const char *lit;
    } cases[] = {
        {"horizontal", {0, 0, W, H}, 10, 5, 20, 5, nullptr},
        {"vertical of length 1", {0, 0, W, H}, 3, 4, 3, 5, "(3,4)"},
        {"vertical of length 0", {0, 0, W, H}, 3, 4, 3, 4, ""},
        {"vertical across the bottom", {0, 0, W, 4}, 3, 9, 3, 1, "(3,1)(3,2)"},
        {"both ends left of the clip", {5, 0, W, H}, 1, 1, 4, 9, ""},
        {"steep falling", {0, 0, W, H}, 0, 0, 1, 3, "(0,0)(0,1)(1,2)"},
        {"shallow rising", {0, 0, W, H}, 0, 2, 3, 0, "(1,1)(2,1)(0,2)"},
        {"steep falling across the bottom", {0, 0, W, 4}, 0, 0, 2, 8, "(0,0)(0,1)(0,2)"},
        {"shallow falling across the bottom", {0, 0, W, 4}, 0, 0, 8, 8, "(0,0)(1,1)(2,2)(3,3)"},
        {"reversed ends", {0, 0, W, H}, 4, 7, 1, 7, "(1,7)(2,7)(3,7)"},
        {"clipped on the right", {0, 0, 3, H}, 0, 1, 9, 1, "(0,1)(1,1)"},
    };
    for (const Case &c : cases) {
        memset(pixels, 0, sizeof pixels);
        FlightText_SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        FlightSw_DrawLine(c.x0, c.y0, c.x1, c.y1, 7 | 0x300);
        // A null list stands for the ten pixels from x = 10 to 19, built here instead of written
        // out. This case also checks the colour: of 0x307 only the 7 counts.
        if (!c.lit) {
            std::string expected;
            for (int x = 10; x < 20; ++x) expected += "(" + std::to_string(x) + ",5)";
            EXPECT_EQ(Lit(), expected) << c.name;
            EXPECT_EQ(pixels[5 * W + 10], 0x107) << "the colour index takes the low 8 bits";
        } else {
            EXPECT_EQ(Lit(), c.lit) << c.name;
        }
    }
}

TEST_F(SoftwareDraw, RadarMarkerRestoresWhatItCovered)
{
    // The background has the top bit set, which no colour of the test palette has, so the count
    // below finds marker pixels only. Its values also all differ, so a pixel restored to the wrong
    // place would show.
    for (int i = 0; i < W * H; ++i) pixels[i] = (uint16_t)(i * 7 | 0x8000);
    std::vector<uint16_t> before(pixels, pixels + W * H);
    // Drawing and restoring each read their own position, so both are set to the same point.
    g_radarTargetMarkerDrawX = g_radarTargetMarkerRestoreX = 10;
    g_radarTargetMarkerDrawY = g_radarTargetMarkerRestoreY = 6;
    FlightSw_DrawRadarTargetMarker();
    int marked = 0;
    for (int i = 0; i < W * H; ++i) marked += pixels[i] == g_flightTextPalette[206];
    EXPECT_EQ(marked, 10);
    EXPECT_NE(pixels[6 * W + 10], g_flightTextPalette[206]) << "the centre pixel stays free";
    FlightSw_RestoreRadarTargetMarker();
    EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + W * H), before);
    g_radarTargetMarkerDrawX = g_radarTargetMarkerDrawY = 0xFFFF;
    FlightSw_DrawRadarTargetMarker();
    EXPECT_EQ(std::vector<uint16_t>(pixels, pixels + W * H), before) << "no marker position draws nothing";
}

TEST_F(SoftwareDraw, RenderTargetRowsBlitsAndRectangles)
{
    // A second target with another width shows that the row table follows the pitch: 100 pixels of
    // 2 bytes make 200, and row r starts at byte offset r x 200.
    static uint16_t big[100 * 12];
    FlightSw_SetRenderTarget((uint8_t *)big, 100, 12, 200);
    for (uint32_t r = 0; r < 12; ++r) EXPECT_EQ(FlightSw_GetLineBufferAddr((int32_t)r), r * 200);
    EXPECT_EQ(FlightSw_GetLinePitch(), 200);
    // Back to the fixture's own pixels, since Lit reads only those.
    FlightSw_SetRenderTarget((uint8_t *)pixels, W, H, W * 2);

    // Three pixels by two, with a row pitch of 6 bytes. The value 0x100 is what palette entry 0
    // holds here, so those two pixels are the ones a transparent colour of 0 leaves out.
    const uint16_t source[2 * 3] = {0x100, 5, 6, 7, 0x100, 9};
    const int32_t saved_pitch = g_surfacePitch;
    // The blit needs the row pitch of the buffer it writes to; without a locked surface the test
    // sets it by hand.
    g_surfacePitch = W * 2;
    // 0xFFFF matches no pixel of the source, so all six are copied.
    Blit16ToFlightSurface((const uint8_t *)source, 0xFFFF, 0, 0, 1, 1, 3, 2, 6);
    EXPECT_EQ(Lit(), "(1,1)(2,1)(3,1)(1,2)(2,2)(3,2)");
    memset(pixels, 0, sizeof pixels);
    Blit16ToFlightSurface((const uint8_t *)source, 0, 0, 0, 1, 1, 3, 2, 6);
    EXPECT_EQ(Lit(), "(2,1)(3,1)(1,2)(3,2)") << "pixels of colour 0 are skipped";
    g_surfacePitch = saved_pitch;

    uint16_t saved[6];
    // Save, clear and restore must bring back the state after the second blit, including the two
    // empty pixels.
    FlightSw_SaveScreenRect(saved, 1, 1, 3, 2);
    memset(pixels, 0, sizeof pixels);
    FlightSw_RestoreScreenRect(saved, 1, 1, 3, 2);
    EXPECT_EQ(Lit(), "(2,1)(3,1)(1,2)(3,2)");
    // A point is x, y and a colour index, which is looked up in the palette: index 9 becomes
    // 0x109.
    const FlightPoint points[2] = {{4, 4, 9, 0}, {5, 6, 1, 0}};
    FlightSw_DrawPointArray(points, 2);
    EXPECT_EQ(pixels[4 * W + 4], 0x109);
    EXPECT_EQ(pixels[6 * W + 5], 0x101);
}

// Installs the callbacks for the software path and then for the hardware path. Of the callbacks
// compared here only the glyph function depends on the path; palette ranges and lines use the same
// function in both.
TEST(RenderCallbacks, InstallFillsTheTwentyInOrderOfPath)
{
    const uint8_t saved_mode = g_palettePackedMode;
    for (int hardware = 0; hardware < 2; ++hardware) {
        g_useHardware3D = hardware;
        FlightRender_InstallCallbacks(3);
        EXPECT_EQ(g_palettePackedMode, 2);
        EXPECT_EQ(g_flightGraphicsDetailPreset, 3);
        EXPECT_EQ(g_flightDrawCharFn, hardware ? FlightText_DrawHardwareGlyph : FlightText_DrawSoftwareGlyph);
        EXPECT_EQ(g_flightSetPaletteRangeFn, FlightPalette_SetRange);
        EXPECT_EQ(g_flightDrawLineFn, FlightSw_DrawLine);
        EXPECT_EQ(g_flightBlitSpriteFn(nullptr, 0, 0), 0) << "sprite blits draw nothing";
        EXPECT_EQ(g_flightFillClipRectFn(), 0);
    }
    g_useHardware3D = 0;
    g_palettePackedMode = saved_mode;
}

// ---- Flight text ----

class FlightTextTest : public ::testing::Test {
   protected:
    // With the hardware path on, glyphs go into a queue instead of being drawn, so a test can read
    // what would be shown as text. Widths are fixed at 8 for every character but M, which is 11,
    // so expected widths can be worked out by hand.
    void SetUp() override
    {
        g_useHardware3D = 1;
        saved_w = g_screenWidth, saved_h = g_screenHeight;
        g_screenWidth = 640, g_screenHeight = 480;
        g_flightHudScaleFactor = 1.0f;
        g_flightDrawCharFn = FlightText_DrawHardwareGlyph;
        g_flightTextQueueHead = g_flightTextQueueTail = 0;
        g_flightTextShadowEnabled = 0;
        g_flightWordWrapEnabled = 0;
        memset(g_font0Widths, 8, sizeof g_font0Widths);
        g_font0Widths['M'] = 11;
        FlightText_SetFontTier(1);  // the 12-pixel font at HUD scale 1.0
        FlightText_SetClipRect(0, 0, 640, 480);
        FlightText_SetCursor(0, 0);
        FlightText_SetRenderOffset(0, 0);
    }
    void TearDown() override
    {
        g_flightTextQueueHead = g_flightTextQueueTail = 0;
        g_useHardware3D = 0;
        g_flightDrawCharFn = nullptr;
        g_screenWidth = saved_w, g_screenHeight = saved_h;
    }
    // Reads the ring from tail to head, wrapping at the end, without taking anything out. Equal
    // indices mean an empty queue.
    std::string Queued() const
    {
        std::string s;
        for (int32_t i = g_flightTextQueueTail; i != g_flightTextQueueHead; i = (i + 1) % FLIGHT_TEXT_QUEUE_SLOTS)
            s += (char)g_flightTextQueue[i].character;
        return s;
    }
    int16_t saved_w = 0, saved_h = 0;
};

// The second number is the field width and the third counts the positions from the right where a
// leading zero is shown: 7 in three places is "  7" with one and "007" with three. A value too
// large for the field has its first digit capped: 1234 has 12 hundreds, shown as 9, followed by
// 34. The value 0xFFFF means missing and fills the field with zeros, so 65534 is the largest
// number that can be shown.
TEST_F(FlightTextTest, DecimalNumbersByDigitsAndZeroPositions)
{
    struct Case {
        uint16_t value;
        int32_t digits, zeros;
        const char *shown;
    } cases[] = {
        {7, 3, 1, "  7"}, {7, 3, 3, "007"},       {1234, 3, 1, "934"},   {0, 2, 1, " 0"},
        {0, 2, 0, "  "},  {65534, 5, 0, "65534"}, {0xFFFF, 3, 0, "000"},
    };
    for (const Case &c : cases) {
        // Emptied for each case, because Queued returns everything since the last reset.
        g_flightTextQueueHead = g_flightTextQueueTail = 0;
        FlightText_DrawDecimalNumber(c.value, c.digits, c.zeros);
        std::string shown = Queued();
        // Spaces are queued as glyphs too.
        EXPECT_EQ(shown, c.shown) << c.value;
        // The leading # shows that the scratch variant appends to the text already there and
        // yields the same digits as the drawn one.
        FlightText_SetScratch("#");
        FlightText_AppendScratchDecimalNumber(c.value, c.digits, c.zeros);
        EXPECT_EQ(std::string(g_flightTextScratchBuffer), std::string("#") + c.shown);
    }
}

// A missing value is drawn in palette entry 44 without shadows. The caller's colour index,
// hardware colour and shadow setting must all be back afterwards, or the text drawn next would
// change its look.
TEST_F(FlightTextTest, MissingValuesAreDimAndLeaveTheColour)
{
    // Gives each palette entry its own colour, so entry 44 cannot be confused with the chosen
    // entry 5.
    for (int i = 0; i < 256; ++i) g_flightTextPalette[i] = (uint16_t)(i * 0x101);
    FlightText_SetColor(5);
    FlightText_SetShadowEnabled(1);
    const uint32_t argb = g_flightTextColorHwArgb;
    FlightText_DrawDecimalNumber(0xFFFF, 2, 0);
    ASSERT_EQ(FlightText_QueuedGlyphCount(), 2) << "no shadow glyphs";
    EXPECT_EQ(g_flightTextQueue[0].colour, FlightRender_ColorToArgb(g_flightTextPalette[44]));
    EXPECT_EQ(g_flightTextColorIndex, 5);
    EXPECT_EQ(g_flightTextColorHwArgb, argb);
    EXPECT_EQ(g_flightTextShadowEnabled, 1);
    memset(g_flightTextPalette, 0, sizeof g_flightTextPalette);
}

// A ring that is empty when head equals tail must keep one slot unused; filling the last one would
// make a full queue look empty.
TEST_F(FlightTextTest, QueueHolds4095AndRefusesTheNext)
{
    for (int i = 0; i < 4095; ++i) FlightText_DrawHardwareGlyph('A');
    EXPECT_EQ(FlightText_QueuedGlyphCount(), 4095);
    // The glyphs so far add up to 4,095 x 8 = 32,760, and another 8 would pass the 16-bit limit of
    // 32,767. From x = 100 the advance can be checked without wrapping.
    FlightText_SetCursor(100, 0);
    const int16_t x = g_flightCursorX;
    EXPECT_EQ(FlightText_DrawHardwareGlyph('B'), 8);
    EXPECT_EQ(FlightText_QueuedGlyphCount(), 4095) << "the 4,096th glyph is refused";
    EXPECT_EQ(g_flightCursorX, x + 8) << "the cursor still advances";
    EXPECT_EQ(Queued().find('B'), std::string::npos);
}

TEST_F(FlightTextTest, MeasureTruncateAlignAndClip)
{
    EXPECT_EQ(FlightText_MeasureStringWidth("M"), 11) << "scale equal to the divisor keeps the width";
    // Measuring stops at the line break, so only the part before it counts.
    EXPECT_EQ(FlightText_MeasureStringWidth("A\nB"), 8);
    EXPECT_EQ(FlightText_MeasureStringWidth("\nB"), 0);
    // The literal is split because a hex escape takes in all hex digits that follow, A and B
    // included. The A is consumed as the colour code, which leaves the width of B.
    EXPECT_EQ(FlightText_MeasureStringWidth("\xFE"
                                            "AB"),
              8)
        << "the byte after 254 is a colour code";
    // The first character stays even when it alone is too wide, so the returned width can exceed
    // the limit: 11 for a limit of 5.
    char one[] = "M";
    EXPECT_EQ(FlightText_TruncateStringToWidth(one, 5), 11);
    EXPECT_STREQ(one, "M");
    char three[] = "ABC";
    // Three letters need 24; dropping one gives 16, which fits in 17. The string is shortened in
    // place and the new width is returned.
    EXPECT_EQ(FlightText_TruncateStringToWidth(three, 17), 16);
    EXPECT_STREQ(three, "AB");
    char coded[] =
        "A\x05"
        "BC";
    EXPECT_EQ(FlightText_TruncateStringToWidth(coded, 1), 8);
    EXPECT_STREQ(coded, "A\x05") << "a colour code is never cut";

    // The clip's centre is 10 and six M are 66 wide, so the text starts at 10 - 33 = -23. The
    // queue stores x unsigned, which is why the expected value is cast.
    FlightText_SetClipRect(0, 0, 20, 100);
    FlightText_DrawStringCentered("MMMMMM");
    EXPECT_LT(FlightText_QueuedGlyphCount(), 7);
    EXPECT_EQ(g_flightTextQueue[0].x, (uint16_t)(10 - 33)) << "wider than the clip: starts left of the screen";
    // Each edge is limited to the 640 x 480 screen: -5 becomes 0, 5,000 becomes 640 and 70,000
    // becomes 480.
    FlightText_SetClipRect(-5, 0, 5000, 70000);
    EXPECT_EQ(g_flightClipLeft, 0);
    EXPECT_EQ(g_flightClipRight, 640);
    EXPECT_EQ(g_flightClipBottom, 480);
}

// Text beyond 255 characters is dropped, and appending to a full buffer changes nothing.
// Formatting a number replaces the contents and returns the new length.
TEST_F(FlightTextTest, ScratchStopsAt255)
{
    std::string long_text(300, 'x');
    FlightText_SetScratch(long_text.c_str());
    EXPECT_EQ(strlen(g_flightTextScratchBuffer), 255u);
    FlightText_AppendScratchChar('y');
    FlightText_AppendScratchString("zz");
    EXPECT_EQ(strlen(g_flightTextScratchBuffer), 255u);
    // The smallest 32-bit integer has no positive counterpart, so a formatter that merely flips
    // the sign would fail on it. It is written as a subtraction because 2147483648 does not fit an
    // int.
    EXPECT_EQ(FlightText_FormatScratchInt(-2147483647 - 1), 11);
    EXPECT_STREQ(g_flightTextScratchBuffer, "-2147483648");
    EXPECT_EQ(FlightText_FormatScratchInt(0), 1);
    EXPECT_STREQ(g_flightTextScratchBuffer, "0");
}

// Letters from @ upwards map to fixed palette entries, while a small code such as 12 is taken as
// the index itself. A code equal to the bypass character is also returned unchanged: @ gives 44
// normally, but 64 once the bypass character is 64.
TEST_F(FlightTextTest, ColourLettersAndTheBypassCode)
{
    struct Case {
        int32_t code, bypass, index;
    } cases[] = {{'@', 251, 44}, {'S', 251, 63}, {'T', 251, 213}, {'V', 251, 212}, {'W', 251, 211},
                 {'[', 251, 47}, {'_', 251, 47}, {'@', 64, 64},   {12, 251, 12},   {251, 251, 251}};
    for (const Case &c : cases) {
        g_flightColorEscapeBypassChar = (uint8_t)c.bypass;
        EXPECT_EQ(FlightText_ColorIndexForCode(c.code), c.index) << c.code;
    }
    g_flightColorEscapeBypassChar = 251;
}

// The three fonts share eight textures: the 12-pixel font has texture 0, the 16-pixel font 1 to 4
// and the 10-pixel font 5 to 7. A font moves on when a texture is full: at 16 pixels character 181
// is the last in texture 1 and 182 opens texture 2. Each font maps characters 32 to 255, hence the
// count of 224.
TEST(FlightFontLayout, GlyphCellsByFont)
{
    // Left uninitialised, so the 0 expected for character 31 has to be written by the call itself.
    FlightGlyphMapEntry map[256];
    struct Case {
        int32_t cell, character, texture, col, row, variant;
    } cases[] = {
        {16, 32, 1, 1, 0, 1},   {16, 181, 1, 14, 15, 2}, {16, 182, 2, 1, 0, 1}, {16, 255, 4, 3, 1, 2},
        {12, 255, 0, 4, 17, 2}, {10, 32, 5, 1, 0, 1},    {10, 114, 6, 1, 0, 1}, {10, 196, 7, 1, 0, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FlightText_FillGlyphMap(c.cell, map), 224);
        const FlightGlyphMapEntry &e = map[c.character];
        EXPECT_EQ(e.texture, c.texture) << c.cell << " " << c.character;
        EXPECT_EQ(e.x, c.col * c.cell) << c.cell << " " << c.character;
        EXPECT_EQ(e.y, c.row * c.cell) << c.cell << " " << c.character;
        EXPECT_EQ(e.variant, c.variant) << c.cell << " " << c.character;
        EXPECT_EQ(map[31].variant, 0);
    }
}

// A font sheet of 2-byte pixels with character c's cell filled with c in its first columns.
static SpriteTexLevelImage Sheet(int32_t cell, int32_t columns_set, uint16_t code = 6, int32_t rows = 14)
{
    SpriteTexLevelImage s = {};
    // Sixteen characters per row: the default 14 rows hold 32 to 255, while 13 rows end at 239.
    s.width = (uint16_t)(16 * cell), s.height = (uint16_t)(rows * cell);
    // An 18-byte header comes before the pixels. The block starts zeroed, so every column beyond
    // the filled ones stays 0.
    s.image = (uint8_t *)calloc(1, 18 + (size_t)s.width * s.height * 2);
    memcpy(s.image, &code, 2);
    uint16_t *px = (uint16_t *)(s.image + 18);
    for (int ch = 32; ch < 32 + 16 * rows; ++ch)
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < columns_set; ++x)
                px[(size_t)(((ch - 32) / 16) * cell + y) * s.width + ((ch - 32) % 16) * cell + x] = (uint16_t)ch;
    return s;
}

// Remaps one sheet per font into the eight shared textures. As each source cell is filled with its
// own character code, a pixel read from a texture tells which glyph was copied there.
TEST(FlightFontLayout, RemapCopiesGlyphsAndRejectsBadSheets)
{
    SpriteTexLevelImage *frames =
        (SpriteTexLevelImage *)Memory_CallocTagged("SPECIESTMINFO", 3, sizeof(SpriteTexLevelImage));
    frames[0] = Sheet(12, 3);
    frames[1] = Sheet(16, 5);
    frames[2] = Sheet(10, 2, 6, 13);  // one row short: the 10-pixel font stays empty
    SpriteTexLevelImage *fonts = FlightText_RemapHardwareFontTextures(frames, 3, 1);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(FlightText_GetHardwareRemapTextureCount(), 8);
    EXPECT_EQ(fonts[1].width, 256);
    EXPECT_EQ(fonts[4].width, 128);
    auto pixel = [&](int t, int x, int y) { return ((uint16_t *)(fonts[t].image + 18))[y * fonts[t].width + x]; };
    // Character 181 must be at column 14, row 15 of texture 1, the cell the glyph map gives for
    // it.
    EXPECT_EQ(pixel(1, 14 * 16, 15 * 16), 181);
    // Character 255 is at column 3, row 1 of texture 4. The sheet fills five columns, so offset 4
    // in the cell's last row is still set and offset 5 is empty.
    EXPECT_EQ(pixel(4, 3 * 16 + 4, 16 + 15), 255);
    EXPECT_EQ(pixel(4, 3 * 16 + 5, 16), 0);
    EXPECT_EQ(pixel(5, 10, 0), 0) << "the short sheet left its font empty";
    // The images are freed one by one before the array that holds their pointers.
    for (int t = 0; t < 8; ++t) free(fonts[t].image);
    Memory_FreeTagged("SPECIESTMINFO", fonts);
    // Cleared so that the global cannot lead to the array just freed.
    g_flightFontTextures = nullptr;
}

// ---- Display surfaces ----

class Display : public ::testing::Test {
   protected:
    // Runs the display code on a real device object of the DirectDraw layer, fullscreen with page
    // flipping and on the software path. The previous device is kept so that TearDown can put it
    // back.
    void SetUp() override
    {
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        saved_dd = g_directDraw;
        g_directDraw = dd;
        g_useHardware3D = 0;
        g_flightFullscreen = 1, g_flightPageFlip = 1;
        g_flightRenderToFrontend = 0;
        g_flightDisplaySurfacesActive = 1;
        g_flightLockBackBufferForHudDraw = 0;
        g_surfaceLockCount = 0;
        saved_w = g_screenWidth, saved_h = g_screenHeight;
        g_screenWidth = 640, g_screenHeight = 480;
    }
    void TearDown() override
    {
        while (g_surfaceLockCount) FlightSurface_Unlock();
        // Surfaces go before the device. The release count of 0 below then proves that this was
        // the last reference and that no surface still holds the device.
        FlightDisplay_FreeSurfaces();
        g_directDraw = saved_dd;
        EXPECT_EQ(dd->vtbl->Release(dd), 0u);
        KelvoDx5_Shutdown();
        g_flightDisplayWidth = g_surfaceWidth = 640;
        g_flightDisplayHeight = g_surfaceHeight = 480;
        g_flightDisplaySurfacesActive = 0;
        g_screenWidth = saved_w, g_screenHeight = saved_h;
    }
    // Creates the surfaces for a display of dw x dh with a flight picture of sw x sh. A failed
    // ASSERT in here only leaves this helper and the calling test runs on, so several callers
    // check the back buffer themselves.
    void Setup(int32_t dw, int32_t dh, int32_t sw, int32_t sh)
    {
        g_flightDisplayWidth = dw, g_flightDisplayHeight = dh;
        g_surfaceWidth = sw, g_surfaceHeight = sh;
        ASSERT_EQ(FlightDisplay_Init(), 1);
        g_surfacePitch = FlightDisplay_GetPrimarySurfacePitch();
    }
    DDDevice *dd = nullptr, *saved_dd = nullptr;
    int16_t saved_w = 0, saved_h = 0;
};

// The picture is centred: (1024 - 640) / 2 = 192 pixels of 2 bytes from the left and (768 - 480) /
// 2 = 144 rows down. Locks nest: the second lock returns the new level, 2, and each unlock takes
// off one level.
TEST_F(Display, LockCentresTheSurfaceInALargerDisplay)
{
    Setup(1024, 768, 640, 480);
    ASSERT_NE(g_flightBackBufferSurface, nullptr);
    ASSERT_NE(g_flightOffscreenSurface, nullptr) << "software path: a render surface";
    ASSERT_EQ(FlightSurface_Lock(), 0);
    EXPECT_EQ(g_flightSwFramebufferBase - g_swFramebufferBase, 192 * 2 + g_surfacePitch * 144);
    EXPECT_EQ(g_surfacePitch, 2048);
    EXPECT_EQ(g_flightLineOffsetTable[1199], 1199u * 2048u) << "a new pitch rebuilds all 1,200 rows";
    EXPECT_EQ(FlightSurface_Lock(), 2);
    EXPECT_EQ(FlightSurface_GetLockCount(), 2);
    FlightSurface_Unlock();
    EXPECT_EQ(FlightSurface_GetLockCount(), 1);
    FlightSurface_Unlock();
    FlightSurface_Unlock();
    EXPECT_EQ(FlightSurface_GetLockCount(), 0) << "an unlock at 0 stays at 0";
}

// The program may quit while a loading screen draws into the flight's surfaces: freeing the
// flight's set takes them back from the front end, which then has nothing left to release.
TEST_F(Display, SurfacesStillLentToTheFrontEndAreTakenBackWhenTheFlightFreesItsOwn)
{
    Setup(640, 480, 640, 480);
    ASSERT_EQ(FlightDisplay_LendOverlaySurfaces(), 1);
    ASSERT_EQ(g_frontSurface, g_flightBackBufferSurface) << "the front end draws into the flight's surfaces";
    FlightDisplay_FreeSurfaces();
    // The front end's pointers must all be null by now, because its own free call below releases
    // whatever they still hold.
    EXPECT_EQ(g_primarySurface, nullptr);
    EXPECT_EQ(g_frontSurface, nullptr);
    EXPECT_EQ(g_backBufferSurface, nullptr);
    EXPECT_EQ(g_offscreenSurface, nullptr);
    FrontendDisplay_FreeSurfaces();  // released nothing twice
}

TEST_F(Display, ClearingFillRetriesABusySurfaceBoundedlyAndRestoresALostOne)
{
    Setup(640, 480, 640, 480);
    ASSERT_NE(g_flightBackBufferSurface, nullptr);
    // Static because the fake functions are lambdas without captures, the only kind that converts
    // to a plain function pointer, and such lambdas can reach only static or global data.
    static int blts, restores;
    static HRESULT answer;
    const struct {
        HRESULT answer;
        int blts, restores;
    } cases[] = {
        {DD_OK, 1, 0},
        {DDERR_WASSTILLDRAWING, 64, 0},  // busy for ever: given up, not waited on
        {DDERR_SURFACELOST, 1, 1},       // the primary is restored; no retry
    };
    DDSurface *back = g_flightBackBufferSurface, *primary = g_flightPrimarySurface;
    const DDSurfaceVtbl *kept_back = back->vtbl, *kept_primary = primary->vtbl;
    // The whole table is copied and one entry replaced, so all other surface calls still reach the
    // real code.
    DDSurfaceVtbl fake_back = *kept_back, fake_primary = *kept_primary;
    fake_back.Blt = [](DDSurface *, const RECT *, DDSurface *, const RECT *, DWORD, const DDBLTFX *) {
        blts++;
        return answer;
    };
    fake_primary.Restore = [](DDSurface *) -> HRESULT {
        restores++;
        return DD_OK;
    };
    back->vtbl = &fake_back;
    primary->vtbl = &fake_primary;
    for (const auto &c : cases) {
        blts = restores = 0;
        answer = c.answer;
        FlightDisplay_FillSurface(back, 0);
        EXPECT_EQ(blts, c.blts) << std::hex << c.answer;
        EXPECT_EQ(restores, c.restores) << std::hex << c.answer;
    }
    // The fake tables are locals of this test, and TearDown frees the surfaces through their
    // tables, so the real ones must be back before the test returns.
    back->vtbl = kept_back;
    primary->vtbl = kept_primary;
}

// A device that loses exclusive mode and then, on the flip that follows, its surfaces: the
// primary, the back buffer and the renderer's depth buffer are all restored before the next flip.
TEST_F(Display, LostExclusiveModeThenLostSurfacesRestoresTheDepthBufferToo)
{
    Setup(640, 480, 640, 480);
    ASSERT_NE(g_flightBackBufferSurface, nullptr);
    static std::vector<HRESULT> flips;
    static std::vector<DDSurface *> restored;
    static int flip_calls;
    DDSurface *back = g_flightBackBufferSurface, *primary = g_flightPrimarySurface;
    const DDSurfaceVtbl *kept_back = back->vtbl, *kept_primary = primary->vtbl;
    DDSurfaceVtbl fake_primary = *kept_primary, fake_other = *kept_back;
    // Plays back the prepared results one per call and then answers DD_OK, counting the calls
    // beyond the list too.
    fake_primary.Flip = [](DDSurface *, DDSurface *, DWORD) {
        return flip_calls < (int)flips.size() ? flips[(size_t)flip_calls++] : (flip_calls++, DD_OK);
    };
    // One recorder serves the primary, the back buffer and the depth buffer; the list keeps the
    // order in which they were restored.
    fake_primary.Restore = fake_other.Restore = [](DDSurface *self) -> HRESULT {
        restored.push_back(self);
        return DD_OK;
    };
    // A stand-alone copy of the back buffer's struct. It serves only as a distinct address with a
    // fake table, so it must never be released as a surface.
    DDSurface depth = *back;
    depth.vtbl = &fake_other;
    primary->vtbl = &fake_primary;
    back->vtbl = &fake_other;
    DDSurface *kept_depth = g_std3DZBufferSurface;
    const HRESULT lost_mode = (HRESULT)0x887600E1u;
    const struct {
        const char *what;
        std::vector<HRESULT> flips;
        bool with_depth;
        std::vector<DDSurface *> restored;
        int flip_calls;
    } cases[] = {
        {"both lost", {lost_mode, DDERR_SURFACELOST}, true, {primary, back, &depth}, 3},
        {"both lost, no depth buffer", {lost_mode, DDERR_SURFACELOST}, false, {primary, back}, 3},
        {"only the exclusive mode lost", {lost_mode, DD_OK}, true, {}, 2},
        {"only a surface lost", {DDERR_SURFACELOST}, true, {primary}, 1},
    };
    // With both lost, the first flip reports the mode, the second the surfaces, then everything is
    // restored and a third flip succeeds: 3 calls. If the second flip already succeeds, nothing is
    // restored. A surface lost on the first flip restores the primary alone and is not flipped
    // again.
    for (const auto &c : cases) {
        flips = c.flips;
        restored.clear();
        flip_calls = 0;
        g_std3DZBufferSurface = c.with_depth ? &depth : nullptr;
        FlightDisplay_Flip();
        EXPECT_EQ(restored, c.restored) << c.what;
        EXPECT_EQ(flip_calls, c.flip_calls) << c.what;
    }
    // The global must not keep the address of the local depth surface.
    g_std3DZBufferSurface = kept_depth;
    back->vtbl = kept_back;
    primary->vtbl = kept_primary;
}

// Follows one line from the software drawing code through unlock and flip to the frame that is
// shown. All palette entries but 9 are black, so any lit pixel comes from the line.
TEST_F(Display, SoftwareLineReachesThePresentedFrame)
{
    Setup(640, 480, 640, 480);
    for (int i = 0; i < 256; ++i) g_flightTextPalette[i] = 0;
    g_flightTextPalette[9] = 0xFFFF;
    ASSERT_EQ(FlightSurface_Lock(), 0);
    // Called while the surface is locked, because its pixel memory may be used only between lock
    // and unlock.
    FlightSw_InitLineBuffer();
    FlightText_SetClipRect(0, 0, 640, 480);
    FlightSw_DrawLine(10, 5, 20, 5, 9);
    FlightSurface_Unlock();
    ASSERT_EQ(FlightDisplay_Flip(), DD_OK);
    KelvoSurface *shown = g_ddRetainedCpuPresentation;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->surface, nullptr);
    // The shown frame may have another pixel size than the surface drawn to, so it is read by its
    // own format. At most three bytes per pixel are looked at, which keeps a fourth byte from
    // counting as light.
    const int bpp = KelvoPixelFormat_BytesPerPixel(shown->format);
    const uint8_t *row = (const uint8_t *)shown->surface->pixels + 5 * shown->surface->pitch;
    // Two columns on either side of the line are checked as well, so a shifted or overlong line
    // fails.
    for (int x = 8; x < 22; ++x) {
        int lit = 0;
        for (int b = 0; b < bpp && b < 3; ++b) lit |= row[bpp * x + b];
        EXPECT_EQ(lit != 0, x >= 10 && x < 20) << x << " of a " << bpp << "-byte frame";
    }
    g_flightTextPalette[9] = 0;
}

TEST_F(Display, ScreenshotTakesTheFirstFreeNumberByteExact)
{
    const std::string root = velmora_test::ScratchGameData("flight-display", false);
    // Numbers 0 and 1 are taken, so the capture has to write number 2.
    for (int n = 0; n < 2; ++n) std::ofstream(root + "/user/flightscreen" + std::to_string(n) + ".bmp") << "x";
    g_bmpSaveEnabled = 1;
    PixelFormatScope format(565);
    // A picture of 4 x 2 inside a 640 x 480 display: the file must hold the small picture, not the
    // whole display.
    Setup(640, 480, 4, 2);
    ASSERT_EQ(FlightSurface_Lock(), 0);
    uint16_t *p = (uint16_t *)g_surfacePixels;
    // Pure red, green and blue and then white in 565. In the second row 0x0841 has red 1, green 2
    // and blue 1, which widen to 8 each.
    p[0] = 0xF800, p[1] = 0x07E0, p[2] = 0x001F, p[3] = 0xFFFF;
    p = (uint16_t *)(g_surfacePixels + g_surfacePitch);
    p[0] = 0x0841, p[1] = 0, p[2] = 0, p[3] = 0;
    FlightScreenshot_Capture();
    // The capture must leave the caller's single lock in place, as the caller still unlocks once
    // afterwards.
    EXPECT_EQ(FlightSurface_GetLockCount(), 1) << "the lock levels are taken again";
    FlightSurface_Unlock();
    g_bmpSaveEnabled = 0;
    std::ifstream f(root + "/user/flightscreen2.bmp", std::ios::binary);
    ASSERT_TRUE(f.good());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    // The headers take 54 bytes and each row 4 x 3 = 12, already a multiple of four, so there is
    // no padding. The total of 78 is also the size stored at byte 2; bytes 18, 22 and 28 hold
    // width, height and bits per pixel.
    ASSERT_EQ(bytes.size(), 54u + 2 * 12);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[2], 78);
    EXPECT_EQ(bytes[18], 4);
    EXPECT_EQ(bytes[22], 2);
    EXPECT_EQ(bytes[28], 24);
    const std::vector<uint8_t> bottom = {8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Pixels are stored blue, green, red. Five-bit channels are shifted left by 3 and green by 2,
    // so full values become 248 and 252, not 255.
    const std::vector<uint8_t> top = {0, 0, 248, 0, 252, 0, 248, 0, 0, 248, 252, 248};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.begin() + 66), bottom) << "rows stored bottom-up";
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 66, bytes.end()), top);
}

}  // namespace

namespace {

// A preset writes the settings of member 0 and the runtime globals that go with them. The star
// setting rises with the preset while g_starDensity falls from 4 to 1. The two rows for preset 3
// differ only in the 3D hardware setting, and specular is on only where that is 0.
TEST(DetailPresets, RuntimeFlagsAndSettingsOfTheOnePlayerMember)
{
    const GameConfig saved = g_gameConfig;
    struct Case {
        int32_t preset;
        uint8_t use_3d_hardware;
        uint8_t yard_lod, trails, specular, locallights, backdrop, debris_density, stardensity;
        int32_t star_density;
    } cases[] = {
        {0, 0, 3, 0, 0, 0, 0, 2, 0, 4},  {1, 0, 8, 0, 0, 0, 0, 3, 1, 3},  {2, 0, 12, 1, 0, 1, 0, 5, 1, 2},
        {3, 0, 16, 1, 1, 2, 1, 7, 2, 1}, {3, 1, 16, 1, 0, 2, 1, 7, 2, 1},  // specular only without the 3D hardware
                                                                           // setting
    };
    for (const Case &c : cases) {
        g_gameConfig.use_3d_hardware[0] = c.use_3d_hardware;
        // A marker value that no preset uses, to show that member 1 is not written.
        g_gameConfig.stardensity[1] = 9;
        Flight_ApplyGraphicsDetailPreset(c.preset);
        SCOPED_TRACE(c.preset);
        EXPECT_EQ(g_gameConfig.yard_lod[0], c.yard_lod);
        EXPECT_EQ(g_gameConfig.trails[0], c.trails);
        EXPECT_EQ(g_trailsEnabled, c.trails);
        EXPECT_EQ(g_gameConfig.specular[0], c.specular);
        EXPECT_EQ(g_specularEnabled, c.specular);
        EXPECT_EQ(g_gameConfig.locallights[0], c.locallights);
        EXPECT_EQ(g_gameConfig.backdrop[0], c.backdrop);
        EXPECT_EQ(g_gameConfig.debris_density[0], c.debris_density);
        EXPECT_EQ(g_gameConfig.stardensity[0], c.stardensity);
        EXPECT_EQ(g_starDensity, c.star_density);
        EXPECT_EQ(g_gameConfig.diffuse[0], 1);
        EXPECT_EQ(g_hitEffectsEnabled, c.trails) << "the emulated device clamps textures";
        EXPECT_EQ(g_gameConfig.stardensity[1], 9) << "the multiplayer member is left alone";
    }
    g_gameConfig = saved;
}

}  // namespace
