// Rectangles, the dirty list, drawing into a caller's buffer and the painters at 8 and 16 bits.
#include "frontend/frontend_draw.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "frontend/frontend_display.h"
#include "host/snapshot/snapshot.h"

namespace {

// A small target with a wider pitch than its rows, so that a pitch fault shows.
struct Canvas {
    // The pitch is in bytes and adds 6 spare ones to each row: 12 pixels take 18 bytes at 8 bits
    // and 30 at 16.
    int32_t width, height, bpp, pitch;
    std::vector<uint8_t> bytes;
    // Makes this canvas the painters' target through the global pointer, pitch, depth and clip.
    // The globals point into bytes, so that vector must not be resized while the canvas lives, and
    // a second canvas would take the target over.
    Canvas(int32_t w, int32_t h, int32_t bits) : width(w), height(h), bpp(bits), pitch(w * bits / 8 + 6)
    {
        bytes.assign((size_t)pitch * h, 0);
        g_drawSurfacePtr = bytes.data();
        g_drawSurfacePitch = pitch;
        g_displayBpp = bits;
        // The expected mixes are 565's; a case before may have left the display at 555.
        saved_555 = g_pixelFormat555;
        g_pixelFormat555 = 0;
        g_clipMinX = 0;
        g_clipMinY = 0;
        // The clip's far edges are included, so the last column is w - 1.
        g_clipMaxX = w - 1;
        g_clipMaxY = h - 1;
    }
    // Closing a canvas's block puts the display back at 16 bits with the full screen clip, and
    // clears the pointer so that nothing keeps pointing at freed bytes.
    ~Canvas()
    {
        g_drawSurfacePtr = nullptr;
        g_displayBpp = 16;
        g_pixelFormat555 = saved_555;
        FrontendDisplay_ResetScreenClipRect();
    }
    uint8_t saved_555;
    // Steps to the row in bytes first, then reads one byte or one 16-bit word depending on the
    // depth. There is no range check, so callers stay within width and height.
    uint32_t at(int32_t x, int32_t y) const
    {
        const uint8_t *p = bytes.data() + (size_t)y * pitch;
        return bpp == 8 ? p[x] : ((const uint16_t *)p)[x];
    }
    void set(int32_t x, int32_t y, uint32_t v)
    {
        uint8_t *p = bytes.data() + (size_t)y * pitch;
        if (bpp == 8)
            p[x] = (uint8_t)v;
        else
            ((uint16_t *)p)[x] = (uint16_t)v;
    }
    // Row y as '.' for 0 and '#' for anything else.
    std::string row(int32_t y) const
    {
        std::string s;
        for (int32_t x = 0; x < width; x++) s += at(x, y) ? '#' : '.';
        return s;
    }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int32_t y = 0; y < height; y++) out.push_back(row(y));
        return out;
    }
    // Bytes past each row's picture stay untouched.
    bool margins_clean() const
    {
        // Starts at the first byte after the picture: for 12 pixels at 16 bits, bytes 24 to 29 of
        // each row must still be 0.
        for (int32_t y = 0; y < height; y++)
            for (int32_t i = width * bpp / 8; i < pitch; i++)
                if (bytes[(size_t)y * pitch + i]) return false;
        return true;
    }
};

TEST(FrontendRects, ClippingFlagsPointsAndTheDirtyList)
{
    FrontendDisplay_ResetScreenClipRect();
    // The flags add up by side cut: 1 left, 2 top, 4 right, 8 bottom, so the first row gives 1 + 4
    // = 5. A rectangle wholly outside ends up empty, its near edge one past its far edge: the
    // second row becomes x 0 to -1, and the third y 480 to 479.
    struct Case {
        FrontendRect in, out;
        int32_t flags;
    } cases[] = {
        {{-10, 20, 700, 30}, {0, 20, 639, 30}, 5}, {{-20, 5, -10, 9}, {0, 5, -1, 9}, 1},
        {{5, 500, 10, 600}, {5, 480, 10, 479}, 8}, {{10, -9, 20, -2}, {10, 0, 20, -1}, 2},
        {{10, 10, 20, 20}, {10, 10, 20, 20}, 0},
    };
    for (const Case &c : cases) {
        // Clipping changes the rectangle in place, so a copy is handed over and the original stays
        // available for the failure message.
        FrontendRect r = c.in;
        EXPECT_EQ(FrontendDraw_RectClipToBounds(&r), c.flags) << c.in.x0 << "," << c.in.y0;
        EXPECT_EQ(memcmp(&r, &c.out, sizeof r), 0) << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1;
    }
    FrontendRect box = {2, 3, 8, 9};
    // All four corners count as inside; one step beyond the left, right or bottom edge does not.
    const int32_t points[][3] = {{2, 3, 1}, {8, 9, 1}, {2, 9, 1}, {8, 3, 1}, {1, 5, 0}, {9, 5, 0}, {5, 10, 0}};
    for (const auto &p : points) EXPECT_EQ(FrontendDraw_PointInRect(&box, p[0], p[1]), p[2]) << p[0] << "," << p[1];

    g_dirtyRectCount = 0;
    g_dirtyRectOverflow = 0;
    // Near edges round down to an even number and far edges go up to the next even number past the
    // last pixel: 3 becomes 2, while 10 and 11 both become 12. A single pixel at 4 is stored as 4
    // to 6. The result is then held to 640 by 480.
    struct DirtyCase {
        FrontendRect in, stored;
    } dirty[] = {
        {{3, 5, 10, 11}, {2, 4, 12, 12}}, {{-3, -3, 700, 500}, {0, 0, 640, 480}}, {{4, 4, 4, 4}, {4, 4, 6, 6}}};
    for (const DirtyCase &d : dirty) {
        // Read before the call, because adding the rectangle moves the count past its slot.
        int32_t index = g_dirtyRectCount;
        EXPECT_EQ(FrontendDraw_AddDirtyRect(&d.in), 1);
        EXPECT_EQ(memcmp(&g_dirtyRects[index], &d.stored, sizeof d.stored), 0) << index;
    }
    while (g_dirtyRectCount < FRONTEND_DIRTY_RECT_CAPACITY) FrontendDraw_AddDirtyRect(&box);
    // Filling the list to exactly 20 is not yet an overflow. The next add sets the flag, returns 0
    // and leaves the count alone.
    EXPECT_EQ(g_dirtyRectOverflow, 0);
    EXPECT_EQ(FrontendDraw_AddDirtyRect(&box), 0) << "the 21st";
    EXPECT_EQ(g_dirtyRectOverflow, 1);
    EXPECT_EQ(g_dirtyRectCount, 20);
    // The list is global, so it is emptied for the tests that run after this one.
    g_dirtyRectCount = 0;
    g_dirtyRectOverflow = 0;
}

// Every painter reports itself as called, before any rejection.
TEST(FrontendPainters, EachReportsItsPaintEvenWhenItDrawsNothing)
{
    Canvas canvas(16, 8, 16);
    // thin has equal left and right edges, which the rectangle painters treat as empty; far_off
    // lies right of the canvas.
    FrontendRect thin = {5, 5, 5, 10}, far_off = {700, 5, 800, 10};
    // The lambdas capture nothing so that they fit a plain function pointer, which is why both
    // rectangles arrive as arguments. Expected values are the raw ones: ends stay in the order
    // given, coordinates stay unclipped, and a rectangle's offset is recorded apart from its
    // corners.
    struct Case {
        void (*paint)(const FrontendRect *thin, const FrontendRect *far_off);
        int kind, a, b, c, d, dx, dy;
    } cases[] = {
        {[](const FrontendRect *, const FrontendRect *) { FrontendDraw_HorizontalLineClipped(3, 1, 900, 7); }, 0, 3,
         900, 1, 900, 0, 0},
        {[](const FrontendRect *, const FrontendRect *) { FrontendDraw_VerticalLineClipped(1, 3, -4, 7); }, 1, -4, 1,
         -4, 3, 0, 0},
        {[](const FrontendRect *, const FrontendRect *) { FrontendDraw_Line(-50, -50, -40, -60, 7); }, 2, -50, -50, -40,
         -60, 0, 0},
        {[](const FrontendRect *, const FrontendRect *) { FrontendDraw_LineAntialiased(900, 1, 990, 5, 7); }, 3, 900, 1,
         990, 5, 0, 0},
        {[](const FrontendRect *, const FrontendRect *f) { FrontendDraw_FillRectTranslucent(f, 1, 2, 7); }, 4, 700, 5,
         800, 10, 1, 2},
        {[](const FrontendRect *t, const FrontendRect *) { FrontendDraw_Rect(t, 0, 0, 7, 1); }, 5, 5, 5, 5, 10, 0, 0},
        {[](const FrontendRect *t, const FrontendRect *) { FrontendDraw_Rect(t, 3, 4, 7, 0); }, 6, 5, 5, 5, 10, 3, 4},
        {[](const FrontendRect *, const FrontendRect *f) { FrontendDraw_RectOutline(f, 0, 0, 7); }, 6, 700, 5, 800, 10,
         0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // A new tick for each case empties the record, so a count of 1 also shows that an unfilled
        // FrontendDraw_Rect and an outline leave one record, not two.
        QorSnapshot_BeginTick();
        c.paint(&thin, &far_off);
        const QorSnapshot *s = QorSnapshot_WriteCopy();
        ASSERT_EQ(s->paint_count, 1u);
        const QorSnapshotPaint &p = s->paints[0];
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.x0, c.a);
        EXPECT_EQ(p.y0, c.b);
        EXPECT_EQ(p.x1, c.c);
        EXPECT_EQ(p.y1, c.d);
        EXPECT_EQ(p.extra_a, c.dx);
        EXPECT_EQ(p.extra_b, c.dy);
        EXPECT_EQ(p.colour, 7u);
    }
    // Checked after the whole table, so one stray pixel from any of the cases fails here.
    EXPECT_EQ(canvas.rows(), std::vector<std::string>(8, std::string(16, '.')));

    // A straight line hands over to the clipped line, which records itself after it.
    QorSnapshot_BeginTick();
    FrontendDraw_Line(1, 2, 6, 2, 7);
    const QorSnapshot *s = QorSnapshot_WriteCopy();
    ASSERT_EQ(s->paint_count, 2u);
    EXPECT_EQ(s->paints[0].kind, 2);
    EXPECT_EQ(s->paints[1].kind, 0);
}

TEST(FrontendPainters, LinesAndRectanglesAreExactAtBothDepths)
{
    for (int32_t bpp : {8, 16}) {
        SCOPED_TRACE(bpp);
        {
            Canvas canvas(12, 4, bpp);
            // Ten columns over four rows average 2.5 a row, which comes out as runs of 3, 2, 3 and
            // 2.
            FrontendDraw_Line(0, 0, 9, 3, 0x4A);
            EXPECT_EQ(canvas.rows(),
                      (std::vector<std::string>{"###.........", "...##.......", ".....###....", "........##.."}))
                << "runs of 3, 2, 3, 2";
            EXPECT_EQ(canvas.at(4, 1), 0x4Au);
            EXPECT_TRUE(canvas.margins_clean());
        }
        {
            Canvas canvas(4, 4, bpp);
            FrontendDraw_Line(1, 3, 0, 0, 1);
            EXPECT_EQ(canvas.rows(), (std::vector<std::string>{"#...", ".#..", ".#..", "..#."}))
                << "the steep walk as written: one column past its end";
        }
        {
            Canvas canvas(12, 3, bpp);
            // The arguments are the two columns and then the row. The ends may come in either
            // order, and both are drawn: 10 and 5 fill columns 5 to 10.
            FrontendDraw_HorizontalLineClipped(10, 5, 1, 1);
            EXPECT_EQ(canvas.row(1), ".....######.");
            // With the clip's right edge at 5, columns 2 to 10 shrink to 2 to 5, and a line from 5
            // to 9 keeps the single pixel at 5.
            g_clipMaxX = 5;
            FrontendDraw_HorizontalLineClipped(10, 2, 2, 1);
            FrontendDraw_HorizontalLineClipped(5, 9, 0, 1);
            EXPECT_EQ(canvas.row(2), "..####......");
            EXPECT_EQ(canvas.row(0), ".....#......");
            // The vertical line takes its two rows and then the column. Rows 9 to -9 come in
            // reverse and reach beyond both ends, so all three rows of column 0 are filled.
            FrontendDraw_VerticalLineClipped(9, -9, 0, 1);
            EXPECT_EQ(canvas.at(0, 0) && canvas.at(0, 1) && canvas.at(0, 2), true);
        }
        {
            Canvas canvas(8, 6, bpp);
            FrontendRect r = {1, 1, 5, 3};
            // The offset moves the rectangle by (1, 1), so columns 1 to 5 and rows 1 to 3 are
            // painted at columns 2 to 6 and rows 2 to 4.
            FrontendDraw_Rect(&r, 1, 1, 2, 1);
            EXPECT_EQ(canvas.rows(), (std::vector<std::string>{"........", "........", "..#####.", "..#####.",
                                                               "..#####.", "........"}));
        }
        {
            Canvas canvas(8, 7, bpp);
            // The outline's top edge is at row 0, above the clip. It must vanish and not slide
            // down to row 2, where just the two sides may show.
            g_clipMinY = 2;
            FrontendRect r = {1, 0, 6, 5};
            FrontendDraw_RectOutline(&r, 0, 0, 3);
            EXPECT_EQ(canvas.rows(), (std::vector<std::string>{"........", "........", ".#....#.", ".#....#.",
                                                               ".#....#.", ".######.", "........"}))
                << "no top row where the clip cut it";
        }
        {
            Canvas canvas(4, 2, bpp);
            // One pixel already holds the fill's own colour, so the case covers a mix with black
            // and a mix with an equal colour. At 8 bits only the low byte 0x42 is stored.
            canvas.set(1, 0, 0x0842);
            FrontendRect r = {0, 0, 3, 1};
            FrontendDraw_FillRectTranslucent(&r, 0, 0, 0x0842);
            // Halving 0x0842 at 565 drops red's low bit where it would spill into green.
            EXPECT_EQ(canvas.at(0, 0), bpp == 8 ? 0x42u : 0x0021u) << "opaque at 8 bits, a mix with black at 16";
            // Each half of 0x0842 is 0x0021, and two of them make 0x0042. Red's single low bit is
            // lost even when a colour is mixed with itself.
            EXPECT_EQ(canvas.at(1, 0), bpp == 8 ? 0x42u : 0x0042u);
            EXPECT_EQ(canvas.at(3, 1), bpp == 8 ? 0x42u : 0x0021u);
        }
    }
}

TEST(FrontendPainters, SmoothedLinesMixTheirNeighboursAtSixteenBitsOnly)
{
    // Pure red is 31 << 11. Half of it over black is 15 << 11, which is 0x7800.
    const uint16_t colour = 0xF800, mixed = 0x7800;
    {
        Canvas canvas(12, 4, 16);
        FrontendDraw_LineAntialiased(0, 0, 9, 3, colour);
        // The main line has the same runs as the plain one: columns 0 to 2 in row 0, then 3 and 4
        // in row 1. The mixed pixels sit just outside those runs.
        EXPECT_EQ(canvas.at(3, 0), mixed) << "right of the first run";
        EXPECT_EQ(canvas.at(2, 1), mixed) << "left of the second run";
        EXPECT_EQ(canvas.at(3, 1), colour);
        // The last run ends at column 9, so smoothing reaches one pixel past the line's own end.
        EXPECT_EQ(canvas.at(10, 3), mixed);
    }
    {
        Canvas canvas(4, 4, 16);
        FrontendDraw_LineAntialiased(0, 0, 1, 3, colour);
        EXPECT_EQ(canvas.at(1, 0), mixed) << "right of each steep pixel";
        EXPECT_EQ(canvas.at(2, 1), mixed);
    }
    {
        // An 8-bit pixel is a palette index, which cannot be averaged, so the line comes out plain
        // and its neighbour stays 0.
        Canvas canvas(12, 4, 8);
        FrontendDraw_LineAntialiased(0, 0, 9, 3, 9);
        EXPECT_EQ(canvas.at(3, 0), 0u);
        EXPECT_EQ(canvas.at(0, 0), 9u);
    }
}

// Lines far outside a small clip write only inside it.
TEST(FrontendPainters, ClippedLinesStayInsideTheClip)
{
    // The canvas is larger than the clip on every side, so a pixel that strays a little lands in
    // the canvas and gets counted.
    Canvas canvas(40, 30, 16);
    g_clipMinX = 5;
    g_clipMinY = 6;
    g_clipMaxX = 30;
    g_clipMaxY = 20;
    // The fixed seed gives the same 2000 lines on each run, so a failure can be repeated.
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Yields -40 to 79, so ends fall inside the clip and beyond each of its sides.
        return (int32_t)((seed >> 16) % 120) - 40;
    };
    for (int i = 0; i < 2000; i++) {
        int32_t x0 = next(), y0 = next(), x1 = next(), y1 = next();
        if (i & 1)
            FrontendDraw_LineAntialiased(x0, y0, x1, y1, 0xFFFF);
        else
            FrontendDraw_Line(x0, y0, x1, y1, 0xFFFF);
    }
    int outside = 0, inside = 0;
    for (int32_t y = 0; y < 30; y++)
        for (int32_t x = 0; x < 40; x++) {
            // The clip's edges belong to it, hence the inclusive comparisons.
            int in_clip = x >= 5 && x <= 30 && y >= 6 && y <= 20;
            if (canvas.at(x, y)) (in_clip ? inside : outside)++;
        }
    EXPECT_EQ(outside, 0);
    // Without this, painters that drew nothing at all would pass the check on outside pixels.
    EXPECT_GT(inside, 100);
    EXPECT_TRUE(canvas.margins_clean());
    // A line whose slope rounds to nothing still draws (and divides by nothing).
    FrontendDraw_Line(10, -20000, 11, 20000, 0x1234);
}

TEST(FrontendPainters, AnExternalBufferIsTheTargetAndItsSizeClips)
{
    Canvas screen(40, 20, 16);
    // The buffer is 12 by 10 but is announced below as 10 by 8, so a write past the announced size
    // stays in owned memory and shows up in beyond.
    std::vector<uint16_t> buffer(12 * 10, 0);
    QorSnapshot_BeginTick();
    // The pitch is in bytes, 24 for 12 pixels, while the width and height that set the clip are in
    // pixels.
    FrontendDraw_BeginExternalSurface((uint8_t *)buffer.data(), 12 * 2, 10, 8);
    FrontendRect big = {-5, -5, 100, 100};
    FrontendDraw_Rect(&big, 0, 0, 0x1111, 1);
    FrontendDraw_Line(0, 0, 200, 50, 0x2222);
    EXPECT_EQ(QorSnapshot_WriteCopy()->paints[0].target, 1) << "records belong to the external buffer";
    int drawn = 0, beyond = 0;
    for (int32_t y = 0; y < 10; y++)
        for (int32_t x = 0; x < 12; x++) {
            if (!buffer[(size_t)y * 12 + x]) continue;
            (x < 10 && y < 8 ? drawn : beyond)++;
        }
    // The oversized rectangle fills all 10 by 8 pixels. The line recolours some of them with
    // another nonzero value, so the count stays 80.
    EXPECT_EQ(drawn, 80);
    EXPECT_EQ(beyond, 0) << "nothing past the buffer's width and height";
    EXPECT_EQ(g_savedDrawSurfacePitch, screen.pitch);
    FrontendDraw_EndExternalSurface();
    EXPECT_EQ(g_drawSurfacePitch, screen.pitch);
    // The test puts the canvas's pointer back itself before it draws on the screen again.
    g_drawSurfacePtr = screen.bytes.data();
    FrontendDraw_Rect(&big, 0, 0, 0x1111, 1);
    // The last pixel of the screen lies far outside 10 by 8, so it is reached only if the external
    // clip is gone.
    EXPECT_EQ(screen.at(39, 19), 0x1111u) << "the screen's clip again after the end";
}

}  // namespace
