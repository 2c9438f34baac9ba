// The software cursor: its place, the built-in arrow, named pictures with the theme rule and the
// buffer that grows with them, and the label box beside it; and the front end's colour tables.
#include "frontend/frontend_cursor.h"

#include <gtest/gtest.h>

#include <string>

#include "frontend/frontend_color.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "host/snapshot/snapshot.h"
#include "rooms/rooms.h"

namespace {

using velmora_test::DemoScreenTest;
using velmora_test::FrontendScreenTest;

// Start at -1, a value the clamped corner never has here, so a warp that did not happen would show
// up in the checks.
int32_t g_warpX = -1, g_warpY = -1;

using Cursor = FrontendScreenTest;
using DemoCursor = DemoScreenTest;

TEST_F(Cursor, SetPosClampsTheCornerWarpsTheHostAndOffScreenDrawsNothing)
{
    // The replacement captures nothing, because a plain function pointer can hold only a lambda
    // without captures. That is why the place it was given goes into file-level variables.
    g_SetCursorPos = [](int32_t x, int32_t y) { g_warpX = x, g_warpY = y; };
    FrontendCursor_SetPos(100, 100);
    int32_t x, y;
    FrontendCursor_GetPos(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    // An x of 2 comes out as 0 and a y of 700 as 480. Row 480 is one below the last row, 479, so
    // this one call gives both the clamped corner and a cursor with no visible row.
    FrontendCursor_SetPos(2, 700);
    EXPECT_EQ(g_mouseX, 0);
    EXPECT_EQ(g_mouseY, 480);
    EXPECT_EQ(g_warpX, 0);
    EXPECT_EQ(g_warpY, 480);
    FillBack(0x1234);
    QorSnapshot_BeginTick();
    FrontendCursor_SetLabel("label");
    FrontendCursor_Draw();
    QorSnapshot_Commit();
    // Both counts are unsigned, so a sum of zero means that neither the arrow nor the label
    // recorded anything, even though a label was set.
    EXPECT_EQ(QorSnapshot_Current()->paint_count + QorSnapshot_Current()->glyph_count, 0u);
    EXPECT_EQ(BackPixel(0, 479), 0x1234);
}

TEST_F(Cursor, TheBuiltInArrowAtSixteenBitsSavesWhatItCovers)
{
    FrontendCursor_Init();
    FillBack(0x1234);
    g_mouseX = 100, g_mouseY = 200;
    FrontendCursor_Draw();
    EXPECT_EQ(BackPixel(100, 200), 0x001F) << "outline";
    EXPECT_EQ(BackPixel(101, 201), 0xFFFF) << "fill";
    EXPECT_EQ(BackPixel(109, 200), 0x1234) << "transparent";
    EXPECT_EQ(BackPixel(110, 200), 0x1234) << "past the arrow";
    // The save buffer holds what was on the back buffer before the arrow went over it, so it shows
    // the fill colour and not the outline's 0x001F. Entry 99 lies well inside the built-in 224
    // bytes, which make 112 pixels at 16 bits.
    EXPECT_EQ(((uint16_t *)g_cursorSaveBuf)[0], 0x1234);
    EXPECT_EQ(((uint16_t *)g_cursorSaveBuf)[99], 0x1234);
    // Half past the right edge of the clip: only the visible columns are touched.
    FrontendRect clip = {0, 0, 104, 479};
    // The clip's right edge is inclusive: column 104 still gets the outline and 105 keeps the
    // fill, although the unclipped arrow at x 100 reaches column 109.
    FrontendDisplay_SetScreenClipRect640x480(&clip);
    g_mouseX = 100, g_mouseY = 300;
    FrontendCursor_Draw();
    EXPECT_EQ(BackPixel(104, 300), 0x001F);
    EXPECT_EQ(BackPixel(105, 300), 0x1234);
}

TEST_F(Cursor, ALabelKeepsItsFirst255Characters)
{
    // 300 characters is past the limit, so the stored text must be cut to 255 and still end in a
    // zero for the comparison as a string to hold. The call reports 1 even when it cuts.
    std::string text(300, 'x');
    EXPECT_EQ(FrontendCursor_SetLabel(text.c_str()), 1);
    EXPECT_EQ(std::string(g_cursorLabelText), text.substr(0, 255));
    // A null label empties the stored text, which is how a caller removes the label.
    FrontendCursor_SetLabel(nullptr);
    EXPECT_EQ(g_cursorLabelText[0], 0);
}

// The label's box: the filled paint of the display value 16.
FrontendRect label_box(void)
{
    const QorSnapshot *s = QorSnapshot_Current();
    for (uint32_t i = 0; i < s->paint_count; i++)
        if (s->paints[i].colour == 16) return {s->paints[i].x0, s->paints[i].y0, s->paints[i].x1, s->paints[i].y1};
    // No box was painted. The impossible corners make the comparison in the calling test fail
    // rather than match by chance.
    return {-1, -1, -1, -1};
}

TEST_F(DemoCursor, TheLabelBoxStaysOnTheScreen)
{
    const char *forty = "OOOOO";
    // The boxes below rest on this width. The text is 40 wide and the box 46: at x 100 it runs
    // from 110 to 155, both ends included. If the demo font changed, this check would fail first
    // and explain the rest.
    ASSERT_EQ(FrontendText_MeasureWidth(forty, 12), 40) << "the demo font's widths";
    FrontendCursor_Init();
    struct Case {
        int32_t x, y;
        FrontendRect box;
    } cases[] = {
        {630, 100, {594, 110, 639, 125}},
        {586, 100, {594, 110, 639, 125}},  // the label would end at 636: past 634 already
        {584, 100, {594, 110, 639, 125}},  // exactly at 634: still beside the cursor
        {300, 470, {310, 462, 355, 477}},
        {100, 100, {110, 110, 155, 125}},
    };
    // Beside the cursor the box starts 10 to the right of it. From x 584 the text ends at 584 + 10
    // + 40 = 634 and the box at 639, the last column; from 586 or 630 the box is held at 594. In
    // the same way y 470 would put the top at 480, so it is held at 462 to 477.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        g_mouseX = c.x, g_mouseY = c.y;
        FrontendCursor_SetLabel(forty);
        QorSnapshot_BeginTick();
        FrontendCursor_Draw();
        QorSnapshot_Commit();
        FrontendRect box = label_box();
        EXPECT_EQ(box.x0, c.box.x0);
        EXPECT_EQ(box.y0, c.box.y0);
        EXPECT_EQ(box.x1, c.box.x1);
        EXPECT_EQ(box.y1, c.box.y1);
        EXPECT_EQ(QorSnapshot_Current()->glyph_count, 5u);
    }
}

TEST_F(DemoCursor, TheThemeRuleHasNoFallBackToThePlainName)
{
    // Removing this picture makes the themed name for "cursor2" a missing one, while the plain
    // "cursor2" stays loaded. Only then can a fall back to the plain name be told from a refusal.
    FrontImage_FreeResourceByName("famcursor2");
    g_frontendMissionLoaded = 1;
    g_currentMissionId = 3;
    EXPECT_EQ(FrontendCursor_SetImageResourceForCurrentTheme("cursor1"), 1);
    EXPECT_STREQ(g_cursorSpriteName, "famcursor1");
    FrontendRect picture;
    ASSERT_EQ(FrontImage_GetResourceRect("famcursor1", &picture), 1);
    EXPECT_EQ(g_cursorWidth, picture.x1 - picture.x0 + 1) << "the size of the family room's picture";
    // The call still returns 1 although the picture did not change, so its result does not tell a
    // caller whether the themed picture was found.
    EXPECT_EQ(FrontendCursor_SetImageResourceForCurrentTheme("cursor2"), 1);
    EXPECT_STREQ(g_cursorSpriteName, "famcursor1") << "a missing famcursor2 keeps the picture";
    g_currentMissionId = 7;
    FrontendCursor_SetImageResourceForCurrentTheme("cursor2");
    EXPECT_STREQ(g_cursorSpriteName, "cursor2") << "mission 7 has no theme";
    g_frontendMissionLoaded = 0;
    g_currentMissionId = 0;
    // Asked for directly by name, a missing picture does report 0, and the picture in use stays.
    EXPECT_EQ(FrontendCursor_SetImageFromResourceName("nothing"), 0);
    EXPECT_STREQ(g_cursorSpriteName, "cursor2");
}

TEST_F(DemoCursor, TheCursorGrowsItsOwnBufferForALargerPicture)
{
    FrontendCursor_Init();
    EXPECT_EQ(g_cursorSaveBuf, g_cursorDefaultSaveBuf);
    // "cursor" is 12 x 16: more than the built-in 224 bytes at 16 bits.
    ASSERT_EQ(FrontendCursor_SetImageFromResourceName("cursor"), 1);
    // 12 x 16 pixels of two bytes need 384 bytes, so the cursor has to leave its default buffer
    // for a larger one.
    EXPECT_NE(g_cursorSaveBuf, g_cursorDefaultSaveBuf);
    EXPECT_GE(g_cursorSaveBufBytes, 12u * 16u * 2u);
    FillBack(0x0F0F);
    // The first place is near the bottom right corner, where a picture of 12 x 16 would pass both
    // screen edges. The places are far enough apart that the first saved pixel is background and
    // not part of the cursor drawn before.
    for (auto p : {std::pair<int32_t, int32_t>{630, 470}, {0, 0}, {300, 200}}) {
        g_mouseX = p.first, g_mouseY = p.second;
        FrontendCursor_Draw();
        EXPECT_EQ(((uint16_t *)g_cursorSaveBuf)[0], 0x0F0F) << p.first;
    }
    FrontendCursor_Init();
    EXPECT_EQ(g_cursorSaveBuf, g_cursorDefaultSaveBuf) << "the built-in arrow takes its own buffer back";
}

TEST_F(Cursor, ColoursArePackedForTheCurrentFormat)
{
    // The same globals are packed again for each format, so FrontendColor_Init has to run after
    // every change of g_pixelFormat555.
    for (int fmt555 : {0, 1}) {
        SCOPED_TRACE(fmt555);
        g_pixelFormat555 = (uint8_t)fmt555;
        EXPECT_EQ(FrontendColor_Init(), 1);
        EXPECT_EQ(g_colorRed, FrontendDisplay_PackRGB(255, 0, 0));
        EXPECT_EQ(g_colorTeal, FrontendDisplay_PackRGB(48, 111, 123));
        EXPECT_EQ(g_colorOrange, FrontendDisplay_PackRGB(255, 128, 0));
        // Halving a packed colour shifts the lowest bit of one channel into the top of the next.
        // The mask clears those bits: 15, 10 and 4 for 565 (0x7BEF), and 15, 14, 9 and 4 for 555
        // (0x3DEF). The two halves can then be added without one channel spilling into another.
        uint32_t m = fmt555 ? 0x3DEF : 0x7BEF;
        EXPECT_EQ(g_colorDimGreenBlend, (((g_colorMutedGreen >> 1) & m) + ((g_colorNearBlack >> 1) & m)) & 0xFFFF);
        EXPECT_EQ(g_textShadeRamps[0], FrontendDisplay_PackRGB(0, 72, 0));
        EXPECT_EQ(g_textShadeRamps[15], FrontendDisplay_PackRGB(252, 0, 0));
        EXPECT_EQ(g_textShadeRamps[24], FrontendDisplay_PackRGB(16, 16, 72));
        EXPECT_EQ(g_textShadeRamps[31], FrontendDisplay_PackRGB(96, 128, 252));
        EXPECT_EQ(g_textShadeRamps[39], FrontendDisplay_PackRGB(252, 0, 252));
        EXPECT_EQ(g_pulseColorRamp[6], FrontendDisplay_PackRGB(255, 255, 0));
        EXPECT_EQ(g_pulseColorRamp[11], FrontendDisplay_PackRGB(149, 149, 0));
        EXPECT_EQ(g_hudPreviewColors[1], FrontendDisplay_PackRGB(0xB9, 0x7A, 0x00));
    }
    // The loop ends with 555 set, so the format is put back to 565 before the last check and for
    // later tests.
    g_pixelFormat555 = 0;
    EXPECT_EQ(FrontendColor_GetIndexed(4), 0xFF004040u);
}

}  // namespace
