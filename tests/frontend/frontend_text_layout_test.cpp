// Wrapped text, formatted text and the one-line entry field, read back from the glyphs each
// reports to the frame snapshot.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "formats/abp_writer.h"
#include "formats/file_tree.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_text.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

enum { SIZE = 10, GLYPH_W = 5, SPACING = 1, STEP = GLYPH_W + SPACING };

// Every printable character a 5 x 6 box advancing 6; the space advances as much and draws nothing.
std::vector<uint8_t> fixed_font(void)
{
    std::vector<formats::AbpGlyph> glyphs(256);
    glyphs[0].height = 6;
    for (int c = 32; c < 127; c++) {
        glyphs[c].width = GLYPH_W;
        glyphs[c].height = 6;
        glyphs[c].levels.assign((size_t)GLYPH_W * 6, c == ' ' ? 0 : 32);
    }
    return formats::AbpFont(glyphs, SPACING, SIZE);
}

struct Glyph {
    char c;
    int x, y;
    uint32_t colour;
    int clip[4];
};

class FrontendTextLayout : public ::testing::Test {
   protected:
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs_, dir_.path()));
        ASSERT_TRUE(formats::WriteFile(dir_.path(), "times10.abp", fixed_font()));
        ASSERT_EQ(FrontendText_LoadFont(SIZE), 1);
        pixels_.assign((size_t)640 * 480 * 2, 0);
        g_drawSurfacePtr = pixels_.data();
        g_drawSurfacePitch = 640 * 2;
        g_displayBpp = 16;
        FrontendDisplay_ResetScreenClipRect();
        FrontendDisplay_FillTextColorCodes();
        FrontendColor_Init();
        FrontendText_ResetGlyphScratch();
        Keyboard_FlushCharBuffer();
        FrontendMouse_ClearAllClicks();
        g_activeTextFieldId = 0;
        g_frameCounter = 0;
        QorSnapshot_BeginTick();
    }
    void TearDown() override
    {
        g_drawSurfacePtr = nullptr;
        FrontendText_FreeAllFonts();
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs_);
        FrontendDisplay_ResetScreenClipRect();
        Keyboard_FlushCharBuffer();
    }
    // The glyphs drawn since the last call, spaces left out.
    std::vector<Glyph> Drawn()
    {
        QorSnapshot_Commit();
        const QorSnapshot *s = QorSnapshot_Current();
        std::vector<Glyph> out;
        for (uint32_t i = 0; i < s->glyph_count; i++) {
            const QorSnapshotGlyph &g = s->glyphs[i];
            if (g.character == ' ') continue;
            out.push_back({(char)g.character, g.x, g.y, g.colour, {g.clip[0], g.clip[1], g.clip[2], g.clip[3]}});
        }
        QorSnapshot_BeginTick();
        return out;
    }
    uint16_t Pixel(int x, int y) const
    {
        uint16_t v;
        memcpy(&v, &pixels_[((size_t)y * 640 + (size_t)x) * 2], 2);
        return v;
    }
    static std::string Text(const std::vector<Glyph> &glyphs)
    {
        std::string s;
        for (const Glyph &g : glyphs) s += g.c;
        return s;
    }
    velmora_test::TempDir dir_;
    KelvoVfs vfs_ = {};
    std::vector<uint8_t> pixels_;
};

// ---- Wrapped text ----

TEST_F(FrontendTextLayout, WrappedLinesBreakDropLeadingSpacesAndHideTheFirstLines)
{
    const FrontendRect rect = {20, 30, 300, 200};
    const int advance = SIZE + 2;
    struct Case {
        const char *text;
        int first_line;
        int lines;           // the result: the last line's index
        const char *drawn;   // glyphs in order
        int row_of_last;     // rows below y0 of the last glyph, in advances
        int column_of_last;  // its x from x0, in steps
    } cases[] = {
        {"ONE$TWO", 0, 1, "ONETWO", 1, 2},   {"ONE\nTWO", 0, 1, "ONETWO", 1, 2},
        {"ONE$  TWO", 0, 1, "ONETWO", 1, 2},  // both spaces after the break dropped
        {"AA$BB$CC", 2, 2, "CC", 0, 1},       // the third line drawn at y0, the two before take no room
        {"AA$BB$CC", 1, 2, "BBCC", 1, 1},     // ... and one hidden line
        {"  AB CD", 0, 0, "ABCD", 0, 4},      // leading spaces dropped, one between the words kept
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FrontendText_DrawWrapped(SIZE, c.text, &rect, 0x1234, 2, c.first_line, 0, -1), c.lines) << c.text;
        std::vector<Glyph> g = Drawn();
        ASSERT_FALSE(g.empty()) << c.text;
        EXPECT_EQ(Text(g), c.drawn) << c.text;
        EXPECT_EQ(g.front().y, rect.y0) << c.text;
        EXPECT_EQ(g.back().y, rect.y0 + c.row_of_last * advance) << c.text;
        EXPECT_EQ(g.back().x, rect.x0 + c.column_of_last * STEP) << c.text;
    }
}

TEST_F(FrontendTextLayout, WrappedWordsMoveToTheNextLineAtTheMargin)
{
    // Margin 40 - 10 = 30: "AAA " ends at 24 and "BBB" (17 wide) would pass it.
    const FrontendRect rect = {0, 0, 40, 100};
    EXPECT_EQ(FrontendText_DrawWrapped(SIZE, "AAA BBB", &rect, 1, 0, 0, 0, -1), 1);
    std::vector<Glyph> g = Drawn();
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(g[3].x, 0);
    EXPECT_EQ(g[3].y, SIZE);
    // A word longer than the line starts a line of its own and goes on, glyph by glyph, on the
    // lines below; its last glyph passing the margin ends a line too.
    EXPECT_EQ(FrontendText_DrawWrapped(SIZE, "AAAAAAAAAAAA", &rect, 1, 0, 0, 0, -1), 3);
    g = Drawn();
    ASSERT_EQ(g.size(), 12u);
    EXPECT_EQ(g[0].y, SIZE);
    EXPECT_EQ(g[5].y, SIZE);
    EXPECT_EQ(g[6].y, 2 * SIZE);
    EXPECT_EQ(g[6].x, 0);
}

TEST_F(FrontendTextLayout, ColourBytesColourTheWholeWordTheyStandIn)
{
    const FrontendRect rect = {0, 0, 300, 100};
    FrontendText_DrawWrapped(SIZE,
                             "AB\x03"
                             "CD EF\x01GH",
                             &rect, 0x1111, 0, 0, 0, -1);
    std::vector<Glyph> g = Drawn();
    ASSERT_EQ(Text(g), "ABCDEFGH");
    for (int i = 0; i < 4; i++) EXPECT_EQ(g[i].colour, g_textColorCodes[2]) << i;
    for (int i = 4; i < 8; i++) EXPECT_EQ(g[i].colour, 0x1111u) << i;
}

TEST_F(FrontendTextLayout, WrappedClipAndRevealShowOnlyTheirRows)
{
    // "A" covers rows 20 to 25, "B" on the next line rows 32 to 37.
    const FrontendRect rect = {10, 20, 200, 120};
    struct Case {
        int32_t clip, reveal;
        int last_row;  // the last row shown of the two glyphs' rows
    } cases[] = {{1, 0, 20}, {1, 2, 24}, {1, 5, 30}, {1, 6, 32}, {1, -1, 37}, {1, 60, 37}, {0, 0, 37}};
    for (const Case &c : cases) {
        std::fill(pixels_.begin(), pixels_.end(), 0);
        FrontendText_DrawWrapped(SIZE, "A$B", &rect, 0x7FFF, 2, 0, c.clip, c.reveal);
        EXPECT_EQ(Drawn().size(), 2u) << "reported also where clipped";
        for (int y = 20; y <= 37; y++) {
            int drawn = (y <= 25 || y >= 32) && y <= c.last_row;
            EXPECT_EQ(Pixel(11, y) != 0, drawn != 0) << c.reveal << " row " << y;
        }
        FrontendRect after;
        FrontendDisplay_GetScreenClipRect(&after);
        EXPECT_EQ(after.x0, 0);
        EXPECT_EQ(after.y1, 479) << "the clip is put back";
    }
}

TEST_F(FrontendTextLayout, WrappedTextRefusesWhatItCannotDraw)
{
    const FrontendRect rect = {0, 0, 300, 100};
    EXPECT_EQ(FrontendText_DrawWrapped(SIZE, nullptr, &rect, 1, 0, 0, 0, -1), 0);
    EXPECT_EQ(FrontendText_DrawWrapped(SIZE, "", &rect, 1, 0, 0, 0, -1), 0);
    EXPECT_EQ(FrontendText_DrawWrapped(256, "A$B", &rect, 1, 0, 0, 0, -1), 0);
    EXPECT_EQ(FrontendText_DrawWrapped(12, "A$B", &rect, 1, 0, 0, 0, -1), 0);  // not loaded
    EXPECT_TRUE(Drawn().empty());
    // A word past the 255-byte buffer is laid out where the buffer fills, every glyph kept.
    std::string word(700, 'A');
    const FrontendRect wide = {0, 0, 639, 479};
    EXPECT_GT(FrontendText_DrawWrapped(SIZE, word.c_str(), &wide, 1, 0, 0, 0, -1), 0);
    EXPECT_EQ(Drawn().size(), 700u);
}

// ---- Formatted text ----

TEST_F(FrontendTextLayout, FormattedBracketsHighlightAndHeadingsCentreInYellow)
{
    const FrontendRect rect = {100, 50, 400, 300};
    FrontendText_DrawFormattedWrappedText(&rect, "[AB] CD", 0);
    std::vector<Glyph> g = Drawn();
    ASSERT_EQ(Text(g), "ABCD");
    EXPECT_EQ(g[0].colour, g_textColorCodes[1]);
    EXPECT_EQ(g[1].colour, g_textColorCodes[1]);
    EXPECT_EQ(g[2].colour, 0xFFFFu);
    EXPECT_EQ(g[0].x, 100);

    struct Case {
        int32_t raw;
        const char *drawn;
        int first_x;
        uint32_t colour;
    } cases[] = {
        // Width 11 centred in 100..400: 250 - 5.
        {0, "AB", 245, g_colorYellow},
        {1, ">AB", 100, 0xFFFF},
    };
    for (const Case &c : cases) {
        FrontendText_DrawFormattedWrappedText(&rect, ">AB", c.raw);
        g = Drawn();
        ASSERT_EQ(Text(g), c.drawn) << c.raw;
        EXPECT_EQ(g[0].x, c.first_x) << c.raw;
        EXPECT_EQ(g[0].colour, c.colour) << c.raw;
    }
    // "$" ends a line; drawn at its end only when raw.
    FrontendText_DrawFormattedWrappedText(&rect, "AB$CD", 0);
    g = Drawn();
    ASSERT_EQ(Text(g), "ABCD");
    EXPECT_EQ(g[2].y - g[0].y, 14);
    FrontendText_DrawFormattedWrappedText(&rect, "AB$CD", 1);
    EXPECT_EQ(Text(Drawn()), "AB$CD");
}

TEST_F(FrontendTextLayout, FormattedLinesCutAfterTheLastSpaceOrWhereTheWordFills)
{
    // Width 30: five glyphs (29) fit, six do not.
    const FrontendRect rect = {0, 0, 30, 200};
    FrontendText_DrawFormattedWrappedText(&rect, "AA BBBB", 0);
    std::vector<Glyph> g = Drawn();
    ASSERT_EQ(Text(g), "AABBBB");
    EXPECT_EQ(g[2].y - g[0].y, 14);
    EXPECT_EQ(g[2].x, 0);
    // No space at all: cut at the last character that fits, every line taking at least one.
    FrontendText_DrawFormattedWrappedText(&rect, "AAAAAAAAAAAA", 0);
    g = Drawn();
    ASSERT_EQ(g.size(), 12u);
    EXPECT_EQ(g[4].y, g[0].y);
    EXPECT_EQ(g[5].y - g[0].y, 14);
    EXPECT_EQ(g[10].y - g[0].y, 28);
    // A line that starts inside a bracket keeps the highlight.
    FrontendText_DrawFormattedWrappedText(&rect, "[AA BBB] C", 0);
    g = Drawn();
    ASSERT_EQ(Text(g), "AABBBC");
    EXPECT_EQ(g[2].colour, g_textColorCodes[1]);
    EXPECT_EQ(g[2].y - g[0].y, 14);
    // Narrower than one glyph: still one character a line, and the layout ends.
    const FrontendRect narrow = {0, 0, 2, 200};
    FrontendText_DrawFormattedWrappedText(&narrow, "ABC", 0);
    EXPECT_EQ(Drawn().size(), 3u);
}

// ---- Entry field ----

// Types one character per frame into a field, as the room calls it.
int32_t TypeFrame(const FrontendRect *rect, char *buffer, int32_t capacity, int32_t id, int32_t c,
                  const char *reject = nullptr)
{
    if (c) Keyboard_EnqueueChar((uint8_t)c);
    int32_t r = FrontendText_DrawEditableField(rect, buffer, capacity, id, SIZE, reject);
    g_frameCounter++;
    return r;
}

TEST_F(FrontendTextLayout, FieldKeepsCapacityLessOneAndLeavesEscapeForTheRoom)
{
    const FrontendRect rect = {100, 100, 300, 120};
    char buffer[8] = "";
    for (char c : std::string("ABCDEFGHI")) EXPECT_EQ(TypeFrame(&rect, buffer, 8, 0, c), 0);
    EXPECT_STREQ(buffer, "ABCDEFG");
    EXPECT_EQ(g_textFieldLength, 7);
    EXPECT_EQ(g_textFieldCursorCharIndex, 7);
    struct Case {
        int32_t typed;
        int32_t result;
        const char *after;
        int32_t left_in_ring;
    } cases[] = {
        {8, 0, "ABCDEF", 0},     // Backspace
        {13, 1, "ABCDEF", 0},    // Enter
        {9, 1, "ABCDEF", 0},     // Tab
        {27, 0, "ABCDEF", 27},   // Escape stays for the room
        {200, 0, "ABCDEF", 0},   // not printable: taken and ignored
        {'*', 0, "ABCDEF", 0},   // refused
        {' ', 0, "ABCDEF ", 0},  // the space is printable
    };
    for (const Case &c : cases) {
        Keyboard_FlushCharBuffer();
        EXPECT_EQ(TypeFrame(&rect, buffer, 8, 0, c.typed, "*"), c.result) << c.typed;
        EXPECT_STREQ(buffer, c.after) << c.typed;
        EXPECT_EQ(Keyboard_PeekChar(), c.left_in_ring) << c.typed;
    }
    char empty[8] = "";
    Keyboard_FlushCharBuffer();
    EXPECT_EQ(TypeFrame(&rect, empty, 8, 0, 8), 0);
    EXPECT_STREQ(empty, "");
}

TEST_F(FrontendTextLayout, TypingGoesToTheFieldClickedLast)
{
    const FrontendRect a = {100, 100, 300, 120}, b = {100, 200, 300, 220};
    char first[16] = "", second[16] = "";
    auto frame = [&](int32_t c) {
        if (c) Keyboard_EnqueueChar((uint8_t)c);
        FrontendText_DrawEditableField(&a, first, 16, 1, SIZE, nullptr);
        FrontendText_DrawEditableField(&b, second, 16, 2, SIZE, nullptr);
        FrontendMouse_ClearAllClicks();
        Keyboard_FlushCharBuffer();
    };
    auto click = [](int32_t x, int32_t y) {
        g_mouseX = x - FRONTEND_CURSOR_HOT_SPOT;
        g_mouseY = y - FRONTEND_CURSOR_HOT_SPOT;
        g_mouseClickLatch[0] = 1;
    };
    click(150, 210);
    frame('X');
    click(150, 110);
    frame('Y');
    g_mouseX = g_mouseY = 0;  // the focus stays where it was clicked
    frame('Z');
    click(150, 210);
    frame(0);
    frame('W');
    EXPECT_STREQ(first, "YZ");
    EXPECT_STREQ(second, "XW");
}

TEST_F(FrontendTextLayout, FieldKeepsTheEndInViewAndBlinksItsCaret)
{
    const FrontendRect rect = {100, 100, 150, 120};
    char buffer[32] = "ABCDEFGHIJ";  // 59 wide in a field of 51
    g_frameCounter = 0;
    FrontendText_DrawEditableField(&rect, buffer, 32, 0, SIZE, nullptr);
    std::vector<Glyph> g = Drawn();
    ASSERT_EQ(g.size(), 10u);
    const int shift = 150 - SIZE - 59 - 100 + 1;
    EXPECT_EQ(g[0].x, 102 + shift);
    // Clipped to the field's inside: the glyph at 96 is cut at 102, the one at 102 shows.
    EXPECT_EQ(Pixel(100, 104), 0);
    EXPECT_NE(Pixel(104, 104), 0);
    QorSnapshot_Commit();
    struct Case {
        int32_t frame;
        int32_t field;
        int caret;
    } cases[] = {{0, 0, 1}, {4, 0, 1}, {5, 0, 0}, {9, 0, 0}, {10, 0, 1}, {0, 7, 0}};
    for (const Case &c : cases) {
        QorSnapshot_BeginTick();
        g_frameCounter = c.frame;
        FrontendText_DrawEditableField(&rect, buffer, 32, c.field, SIZE, nullptr);
        QorSnapshot_Commit();
        const QorSnapshot *s = QorSnapshot_Current();
        int carets = 0;
        for (uint32_t i = 0; i < s->paint_count; i++)
            if (s->paints[i].kind == 5 && s->paints[i].x0 == 101 + shift + 59 && s->paints[i].y0 == 103 &&
                s->paints[i].y1 == 103 + SIZE)
                carets++;
        EXPECT_EQ(carets, c.caret) << c.frame << " " << c.field;
    }
    QorSnapshot_BeginTick();
    // A text that does not end inside its buffer is cut to it.
    char unterminated[4] = {'A', 'B', 'C', 'D'};
    FrontendText_DrawEditableField(&rect, unterminated, 4, 7, SIZE, nullptr);
    EXPECT_EQ(unterminated[3], 0);
}

}  // namespace
