/*
 * Paints lines, fills and outlines straight into the memory behind g_drawSurfacePtr, and does the
 * rectangle arithmetic and dirty-list bookkeeping that go with it. A painter first records its
 * unclipped arguments in the snapshot, then checks for a target of 8 or 16 bits, clips, and ends
 * in fill_span or mix_span, which test no bounds themselves. The clip comes from the display's
 * g_clip variables and is narrowed while a caller's buffer is the target. Begin and End of that
 * buffer are a pair: they switch the target pointer, the pitch and the snapshot's emit target
 * together.
 */
#include "frontend/frontend_draw.h"

#include <stdlib.h>

#include "frontend/frontend_display.h"
#include "host/snapshot/snapshot.h"

FrontendRect g_dirtyRects[FRONTEND_DIRTY_RECT_CAPACITY];
int32_t g_dirtyRectCount;
int32_t g_dirtyRectOverflow;
int32_t g_savedDrawSurfacePitch;

// The caller's buffer while it is the target: painters keep inside it as well as the clip.
static int32_t external_active, external_width, external_height;

// ---- Rectangles -------------------------------------------------------------------------------

void FrontendDraw_RectAssign(FrontendRect *rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    rect->x0 = x0;
    rect->y0 = y0;
    rect->x1 = x1;
    rect->y1 = y1;
}

void FrontendDraw_RectCopy(FrontendRect *dst, const FrontendRect *src) { *dst = *src; }

void FrontendDraw_RectOffsetXY(FrontendRect *rect, int32_t dx, int32_t dy)
{
    rect->x0 += dx;
    rect->x1 += dx;
    rect->y0 += dy;
    rect->y1 += dy;
}

void FrontendDraw_RectInsetXY(FrontendRect *rect, int32_t dx, int32_t dy)
{
    // Nothing stops the sides from crossing: an inset of more than half the size leaves x1 below
    // x0. Negative amounts grow the rectangle.
    rect->x0 += dx;
    rect->y0 += dy;
    rect->x1 -= dx;
    rect->y1 -= dy;
}

void FrontendDraw_GetActiveClip(FrontendRect *out_clip)
{
    FrontendDraw_RectAssign(out_clip, g_clipMinX, g_clipMinY, g_clipMaxX, g_clipMaxY);
    if (!external_active) return;
    // Only the right and bottom can shrink, since the buffer starts at (0, 0). A buffer of width 0
    // gives x1 = -1, an empty clip.
    if (out_clip->x1 > external_width - 1) out_clip->x1 = external_width - 1;
    if (out_clip->y1 > external_height - 1) out_clip->y1 = external_height - 1;
}

// Steps left, right, top, bottom; a side wholly outside ends one short of the edge.
static int32_t clip_to(FrontendRect *rect, const FrontendRect *clip)
{
    // With a clip of 0 to 639, columns -20 to -5 become 0 to -1 and columns 700 to 710 become 640
    // to 639. Both have x1 - x0 + 1 = 0, so loops over them run no times.
    int32_t flags = 0;
    if (rect->x0 < clip->x0) {
        rect->x0 = clip->x0;
        flags |= FRONTEND_CLIP_LEFT;
        if (rect->x1 < clip->x0) rect->x1 = clip->x0 - 1;
    }
    if (rect->x1 > clip->x1) {
        rect->x1 = clip->x1;
        flags |= FRONTEND_CLIP_RIGHT;
        if (rect->x0 > clip->x1) rect->x0 = clip->x1 + 1;
    }
    if (rect->y0 < clip->y0) {
        rect->y0 = clip->y0;
        flags |= FRONTEND_CLIP_TOP;
        if (rect->y1 < clip->y0) rect->y1 = clip->y0 - 1;
    }
    if (rect->y1 > clip->y1) {
        rect->y1 = clip->y1;
        flags |= FRONTEND_CLIP_BOTTOM;
        if (rect->y0 > clip->y1) rect->y0 = clip->y1 + 1;
    }
    return flags;
}

int32_t FrontendDraw_RectClipToBounds(FrontendRect *rect)
{
    FrontendRect clip;
    FrontendDraw_GetActiveClip(&clip);
    return clip_to(rect, &clip);
}

int32_t FrontendDraw_PointInRect(const FrontendRect *rect, int32_t x, int32_t y)
{
    return rect->x0 <= x && x <= rect->x1 && rect->y0 <= y && y <= rect->y1;
}

// ---- Dirty list -------------------------------------------------------------------------------

int32_t FrontendDraw_AddDirtyRect(const FrontendRect *rect)
{
    // A full list drops the rectangle but raises the overflow flag, so the loss is not silent.
    if (g_dirtyRectCount >= FRONTEND_DIRTY_RECT_CAPACITY) {
        g_dirtyRectOverflow = 1;
        return 0;
    }
    FrontendRect r = *rect;
    // The screen clip is used here even while a caller's buffer is the target, because the list
    // describes the screen.
    FrontendRect screen_clip = {g_clipMinX, g_clipMinY, g_clipMaxX, g_clipMaxY};
    // Inclusive columns 11 to 20 are stored as 10 and 22, and a right edge of 639 becomes 640. The
    // low bit is cleared after adding 2, so the last pixel stays covered for odd and even edges
    // alike.
    clip_to(&r, &screen_clip);
    // Even bounds, right and bottom one past the last pixel.
    FrontendDraw_RectAssign(&g_dirtyRects[g_dirtyRectCount++], r.x0 & ~1, r.y0 & ~1, (r.x1 + 2) & ~1, (r.y1 + 2) & ~1);
    return 1;
}

int32_t FrontendDraw_ForceFullScreenPresent(void)
{
    g_dirtyRectOverflow = 1;
    return 1;
}

// ---- Drawing target ---------------------------------------------------------------------------

int32_t FrontendDraw_BeginExternalSurface(uint8_t *pixels, int32_t pitch, int32_t width, int32_t height)
{
    QorSnapshot_SetEmitTarget(1);
    FrontendDisplay_UnlockBackBuffer();
    // Must be read before the pitch is overwritten below. There is one saved value, so Begin calls
    // must not nest: a second one would save the first buffer's pitch.
    g_savedDrawSurfacePitch = g_drawSurfacePitch;
    g_drawSurfacePtr = pixels;
    g_drawSurfacePitch = pitch;
    external_active = 1;
    // Negative sizes count as 0, which empties the active clip so that nothing is painted.
    external_width = width > 0 ? width : 0;
    external_height = height > 0 ? height : 0;
    return 1;
}

int32_t FrontendDraw_EndExternalSurface(void)
{
    QorSnapshot_SetEmitTarget(0);
    external_active = 0;
    // The lock can yield null; can_draw then turns every painter away until a target is set again.
    // The pitch comes from the value Begin saved.
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    g_drawSurfacePitch = g_savedDrawSurfacePitch;
    return 1;
}

// ---- Pixels -----------------------------------------------------------------------------------

static int can_draw(void) { return g_drawSurfacePtr && (g_displayBpp == 8 || g_displayBpp == 16); }

int FrontendDraw_ClipBlitBox(int32_t x, int32_t y, int32_t w, int32_t h, FrontendRect *box, int32_t *flags)
{
    *box = {x, y, x + w - 1, y + h - 1};
    *flags = FrontendDraw_RectClipToBounds(box);
    // Box and flags are filled in even when the answer is 0. A width of 0 at x = 10 gives columns
    // 10 to 9 and so counts as invisible.
    return box->x1 >= box->x0 && box->y1 >= box->y0 && can_draw();
}

uint16_t FrontendDraw_Mix16(uint16_t a, uint16_t b)
{
    // Halving a whole pixel pushes the lowest bit of one channel into the top of the next, and the
    // mask clears those bits. At 565, 0xFFFF mixed with 0 gives 0x7BEF. Mixed with itself it gives
    // 0xF7DE, as each channel loses its lowest bit.
    uint16_t m = g_pixelFormat555 ? 0x3DEF : 0x7BEF;
    return (uint16_t)(((a >> 1) & m) + ((b >> 1) & m));
}

static uint8_t *pixel_at(int32_t x, int32_t y)
{
    // The caller must have clipped x and y and checked can_draw. The casts widen the operands
    // before the multiplication.
    return g_drawSurfacePtr + (ptrdiff_t)y * g_drawSurfacePitch + (ptrdiff_t)x * (g_displayBpp / 8);
}

// Columns x0..x1 of row y, already inside the clip.
static void fill_span(int32_t x0, int32_t x1, int32_t y, uint32_t colour)
{
    uint8_t *p = pixel_at(x0, y);
    if (g_displayBpp == 8) {
        for (int32_t x = x0; x <= x1; x++) *p++ = (uint8_t)colour;
        return;
    }
    uint16_t *q = (uint16_t *)p;
    for (int32_t x = x0; x <= x1; x++) *q++ = (uint16_t)colour;
}

static void mix_span(int32_t x0, int32_t x1, int32_t y, uint32_t colour)
{
    // For 16-bit targets only. It reads what is already there, so mixing the same pixel twice
    // moves it further towards the colour.
    uint16_t *q = (uint16_t *)pixel_at(x0, y);
    for (int32_t x = x0; x <= x1; x++, q++) *q = FrontendDraw_Mix16(*q, (uint16_t)colour);
}

static void mix_pixel_in_clip(int32_t x, int32_t y, uint32_t colour, const FrontendRect *clip)
{
    if (x < clip->x0 || x > clip->x1 || y < clip->y0 || y > clip->y1) return;
    mix_span(x, x, y, colour);
}

// ---- Lines ------------------------------------------------------------------------------------

static void horizontal_line(int32_t x0, int32_t x1, int32_t y, uint32_t colour)
{
    if (!can_draw()) return;
    FrontendRect clip;
    FrontendDraw_GetActiveClip(&clip);
    if (y < clip.y0 || y > clip.y1) return;
    // The ends may come in either order. A span wholly beside the clip leaves lo above hi and
    // paints nothing.
    int32_t lo = x0 < x1 ? x0 : x1, hi = x0 < x1 ? x1 : x0;
    if (lo < clip.x0) lo = clip.x0;
    if (hi > clip.x1) hi = clip.x1;
    if (lo <= hi) fill_span(lo, hi, y, colour);
}

static void vertical_line(int32_t y0, int32_t y1, int32_t x, uint32_t colour)
{
    if (!can_draw()) return;
    FrontendRect clip;
    FrontendDraw_GetActiveClip(&clip);
    if (x < clip.x0 || x > clip.x1) return;
    int32_t lo = y0 < y1 ? y0 : y1, hi = y0 < y1 ? y1 : y0;
    if (lo < clip.y0) lo = clip.y0;
    if (hi > clip.y1) hi = clip.y1;
    for (int32_t y = lo; y <= hi; y++) fill_span(x, x, y, colour);
}

void FrontendDraw_HorizontalLineClipped(int32_t x0, int32_t x1, int32_t y, uint32_t colour)
{
    QorSnapshot_EmitPaint(0, x0, y, x1, y, 0, 0, colour);
    horizontal_line(x0, x1, y, colour);
}

void FrontendDraw_VerticalLineClipped(int32_t y0, int32_t y1, int32_t x, uint32_t colour)
{
    QorSnapshot_EmitPaint(1, x, y0, x, y1, 0, 0, colour);
    vertical_line(y0, y1, x, colour);
}

// Run length per row in 1/4096 pixel; never 0, so that clipping can divide by it.
static int64_t line_slope(int64_t x_left, int64_t y_left, int64_t x_right, int64_t y_right)
{
    // Both ends count: (0, 0) to (9, 4) is 10 columns over 5 rows, 40960 / 5 = 8192, or two pixels
    // a row. One column over more than 4096 rows would round to 0 and is raised to 1.
    int64_t s = ((x_right - x_left + 1) * 4096) / (llabs(y_right - y_left) + 1);
    return s > 0 ? s : 1;
}

struct LineEnds {
    int64_t xl, yl, xr, yr;
    int64_t dir;  // +1 when the left end is the upper one
};

// Moves the ends onto the clip along the line; 0 when nothing of it is left.
static int clip_line(LineEnds *e, int64_t *slope, const FrontendRect *clip)
{
    // Each cut moves the other coordinate along the slope. From (-10, 0) to (9, 9) the slope is
    // 8192, so cutting at column 0 moves the left end down 10 * 4096 / 8192 = 5 rows, to (0, 5).
    int64_t s = *slope;
    int moved = 0;
    if (e->xl < clip->x0) {
        e->yl += e->dir * (((clip->x0 - e->xl) * 4096) / s);
        e->xl = clip->x0;
        moved = 1;
    }
    // The edge the left end can cross first: the top for a line that descends to the right, the
    // bottom for one that climbs.
    int64_t near_edge = e->dir > 0 ? clip->y0 : clip->y1;
    if ((e->dir > 0 && e->yl < near_edge) || (e->dir < 0 && e->yl > near_edge)) {
        e->xl += (llabs(near_edge - e->yl) * s) >> 12;
        e->yl = near_edge;
        moved = 1;
    }
    if (e->xr > clip->x1) {
        e->yr -= e->dir * (((e->xr - clip->x1) * 4096) / s);
        e->xr = clip->x1;
        moved = 1;
    }
    int64_t far_edge = e->dir > 0 ? clip->y1 : clip->y0;
    if ((e->dir > 0 && e->yr > far_edge) || (e->dir < 0 && e->yr < far_edge)) {
        e->xr -= (llabs(e->yr - far_edge) * s) >> 12;
        e->yr = far_edge;
        moved = 1;
    }
    if (!moved) return 1;
    // Ends that have passed each other mean that the line misses the clip.
    if (e->xr < e->xl || (e->yr - e->yl) * e->dir < 0) return 0;
    *slope = line_slope(e->xl, e->yl, e->xr, e->yr);
    return 1;
}

static void general_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int smooth)
{
    if (!can_draw()) return;
    FrontendRect clip;
    FrontendDraw_GetActiveClip(&clip);
    // The walk runs from left to right, so the ends are swapped when needed and dir alone tells
    // whether rows go down or up.
    LineEnds e = x0 < x1 ? LineEnds{x0, y0, x1, y1, 0} : LineEnds{x1, y1, x0, y0, 0};
    e.dir = e.yr > e.yl ? 1 : -1;
    int64_t s = line_slope(e.xl, e.yl, e.xr, e.yr);
    if (!clip_line(&e, &s, &clip)) return;
    // At 8 bits pixels are palette indices, which cannot be averaged, so the line is drawn plain.
    smooth = smooth && g_displayBpp == 16;
    // The accumulator starts at half a pixel, which spreads the longer runs evenly instead of
    // leaving them to the end.
    int64_t rows = llabs(e.yr - e.yl) + 1, fraction = s & 4095, acc = 2048;
    int64_t x = e.xl, y = e.yl;
    for (int64_t i = 0; i < rows; i++, y += e.dir) {
        // Kept inside the clip row by row: the walk may end a column past its last end.
        int in_rows = y >= clip.y0 && y <= clip.y1;
        // Steeper than one column per row: one pixel is drawn on each row, and x advances when the
        // fraction overflows.
        if (s < 4096) {
            if (in_rows && x >= clip.x0 && x <= clip.x1) {
                fill_span((int32_t)x, (int32_t)x, (int32_t)y, colour);
                if (smooth) mix_pixel_in_clip((int32_t)x + 1, (int32_t)y, colour, &clip);
            }
            acc += fraction;
            if (acc > 4095) {
                acc -= 4096;
                x++;
            }
            continue;
        }
        acc += fraction;
        // From (0, 0) to (6, 2) the slope is 9557: whole part 2, fraction 1365. The accumulator
        // goes 3413, 4778 (carry, 682 left), 2047, so the runs are 2, 3 and 2 pixels, 7 columns in
        // all.
        int64_t run = s >> 12;
        if (acc > 4095) {
            run++;
            acc -= 4096;
        }
        if (in_rows) {
            // The neighbours are taken from the unclipped run, so a run cut at the clip gets no
            // mixed pixel at the cut.
            if (smooth) mix_pixel_in_clip((int32_t)x - 1, (int32_t)y, colour, &clip);
            int64_t lo = x < clip.x0 ? clip.x0 : x, hi = x + run - 1 > clip.x1 ? clip.x1 : x + run - 1;
            if (lo <= hi) fill_span((int32_t)lo, (int32_t)hi, (int32_t)y, colour);
            if (smooth) mix_pixel_in_clip((int32_t)(x + run), (int32_t)y, colour, &clip);
        }
        x += run;
    }
}

static void line(int32_t kind, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    // Level and upright lines are recorded twice: here under their own kind, then as kind 0 or 1
    // by the clipped painter they are passed to.
    QorSnapshot_EmitPaint(kind, x0, y0, x1, y1, 0, 0, colour);
    if (y0 == y1) {
        FrontendDraw_HorizontalLineClipped(x0, x1, y0, colour);
    } else if (x0 == x1) {
        FrontendDraw_VerticalLineClipped(y0, y1, x0, colour);
    } else {
        general_line(x0, y0, x1, y1, colour, kind == 3);
    }
}

void FrontendDraw_Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    line(2, x0, y0, x1, y1, colour);
}

void FrontendDraw_LineAntialiased(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour)
{
    line(3, x0, y0, x1, y1, colour);
}

// ---- Rectangles painted -----------------------------------------------------------------------

// The common steps: the strict size test, the move, the far-off test and the clip.
static int place_rect(const FrontendRect *rect, int32_t dx, int32_t dy, FrontendRect *out, int32_t *flags)
{
    if (!can_draw() || !(rect->x0 < rect->x1 && rect->y0 < rect->y1)) return 0;
    *out = *rect;
    FrontendDraw_RectOffsetXY(out, dx, dy);
    // An edge at exactly 640 or 480 passes this test and is rejected by the clip below.
    if (out->x0 > 640 || out->y0 > 480 || out->x1 < 0 || out->y1 < 0) return 0;
    *flags = FrontendDraw_RectClipToBounds(out);
    return out->x0 <= out->x1 && out->y0 <= out->y1;
}

static void fill_rect(const FrontendRect *rect, int32_t dx, int32_t dy, uint32_t colour, int translucent)
{
    FrontendRect r;
    int32_t flags = 0;
    if (!place_rect(rect, dx, dy, &r, &flags)) return;
    for (int32_t y = r.y0; y <= r.y1; y++) {
        // At 8 bits a translucent fill becomes a solid one.
        if (translucent && g_displayBpp == 16)
            mix_span(r.x0, r.x1, y, colour);
        else
            fill_span(r.x0, r.x1, y, colour);
    }
}

static void outline_rect(const FrontendRect *rect, int32_t dx, int32_t dy, uint32_t colour)
{
    FrontendRect r;
    int32_t flags = 0;
    if (!place_rect(rect, dx, dy, &r, &flags)) return;
    // A side that was cut is left out, so no false edge appears along the clip. Columns -10 to 50
    // against a clip starting at 0 get a top and bottom from 0 to 50 and a right side, but no left
    // side.
    if (!(flags & FRONTEND_CLIP_TOP)) fill_span(r.x0, r.x1, r.y0, colour);
    if (!(flags & FRONTEND_CLIP_BOTTOM)) fill_span(r.x0, r.x1, r.y1, colour);
    for (int32_t y = r.y0; y <= r.y1; y++) {
        if (!(flags & FRONTEND_CLIP_LEFT)) fill_span(r.x0, r.x0, y, colour);
        if (!(flags & FRONTEND_CLIP_RIGHT)) fill_span(r.x1, r.x1, y, colour);
    }
}

void FrontendDraw_FillRectTranslucent(const FrontendRect *rect, int32_t dx, int32_t dy, uint32_t colour)
{
    QorSnapshot_EmitPaint(4, rect->x0, rect->y0, rect->x1, rect->y1, dx, dy, colour);
    fill_rect(rect, dx, dy, colour, 1);
}

void FrontendDraw_Rect(const FrontendRect *rect, int32_t dx, int32_t dy, uint32_t colour, int32_t filled)
{
    QorSnapshot_EmitPaint(filled ? 5 : 6, rect->x0, rect->y0, rect->x1, rect->y1, dx, dy, colour);
    if (filled)
        fill_rect(rect, dx, dy, colour, 0);
    else
        outline_rect(rect, dx, dy, colour);
}

void FrontendDraw_RectOutline(const FrontendRect *rect, int32_t dx, int32_t dy, uint32_t colour)
{
    QorSnapshot_EmitPaint(6, rect->x0, rect->y0, rect->x1, rect->y1, dx, dy, colour);
    outline_rect(rect, dx, dy, colour);
}
