// The front end's rectangle record, the dirty-rectangle list, drawing into a caller's buffer,
// and the primitive painters (lines, smoothed lines, fills, outlines) of the 640x480 screens.
// Every painter reports itself to the frame snapshot before it clips or rejects anything, and
// draws into the current draw target at 8 or 16 bits per pixel. Game thread only.
#pragma once

#include <stdint.h>

// Inclusive of x1 and y1 everywhere in the front end, except in the dirty list and the
// presenter's copy rectangles, which read them as one past the last column and row.
struct FrontendRect {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};
static_assert(sizeof(FrontendRect) == 16, "FrontendRect is four 32-bit fields");

enum {
    FRONTEND_DIRTY_RECT_CAPACITY = 20,
    // Side flags of FrontendDraw_RectClipToBounds.
    FRONTEND_CLIP_LEFT = 1,
    FRONTEND_CLIP_TOP = 2,
    FRONTEND_CLIP_RIGHT = 4,
    FRONTEND_CLIP_BOTTOM = 8,
};

// Exclusive right and bottom, all bounds even. Nothing empties the list during a run.
extern FrontendRect g_dirtyRects[FRONTEND_DIRTY_RECT_CAPACITY];
extern int32_t g_dirtyRectCount;
// Set once the list was full when a rectangle came, or a full-screen present was asked for.
extern int32_t g_dirtyRectOverflow;
// The back buffer's pitch while a caller's buffer is the target.
extern int32_t g_savedDrawSurfacePitch;

void FrontendDraw_RectAssign(FrontendRect *rect, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void FrontendDraw_RectCopy(FrontendRect *dst, const FrontendRect *src);
void FrontendDraw_RectOffsetXY(FrontendRect *rect, int32_t dx, int32_t dy);
void FrontendDraw_RectInsetXY(FrontendRect *rect, int32_t dx, int32_t dy);
// Clips in place to the clip rectangle; returns the cut sides. A rectangle wholly outside comes
// out with a width or height of exactly 0.
int32_t FrontendDraw_RectClipToBounds(FrontendRect *rect);
int32_t FrontendDraw_PointInRect(const FrontendRect *rect, int32_t x, int32_t y);
// The w x h box at (x, y) clipped to the clip rectangle into *box, its cut sides into *flags;
// 1 when some of it is visible and the target is an 8- or 16-bit surface, else 0.
int FrontendDraw_ClipBlitBox(int32_t x, int32_t y, int32_t w, int32_t h, FrontendRect *box, int32_t *flags);

// 1 when added; 0 when the list was full (the overflow flag is then set).
int32_t FrontendDraw_AddDirtyRect(const FrontendRect *rect);
int32_t FrontendDraw_ForceFullScreenPresent(void);

// Makes a caller's buffer of the current depth the draw target, until the matching End. While
// it is the target every painter and blitter also keeps inside its width and height.
int32_t FrontendDraw_BeginExternalSurface(uint8_t *pixels, int32_t pitch, int32_t width, int32_t height);
int32_t FrontendDraw_EndExternalSurface(void);
// The clip rectangle every painter and blitter honours: the screen clip, narrowed to the
// external buffer while one is the target.
void FrontendDraw_GetActiveClip(FrontendRect *out_clip);

// Note the order of the clipped lines: the two varying coordinates, then the fixed one.
void FrontendDraw_HorizontalLineClipped(int32_t x0, int32_t x1, int32_t y, uint32_t colour);
void FrontendDraw_VerticalLineClipped(int32_t y0, int32_t y1, int32_t x, uint32_t colour);
void FrontendDraw_Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// The same pixels; at 16 bits the neighbours of each step are mixed half and half with the colour.
void FrontendDraw_LineAntialiased(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// The rectangle painters draw nothing unless x0 < x1 and y0 < y1.
void FrontendDraw_FillRectTranslucent(const FrontendRect *rect, int32_t dx, int32_t dy, uint32_t colour);
void FrontendDraw_Rect(const FrontendRect *rect, int32_t dx, int32_t dy, uint32_t colour, int32_t filled);
void FrontendDraw_RectOutline(const FrontendRect *rect, int32_t dx, int32_t dy, uint32_t colour);

// The half-and-half mix of two 16-bit pixels in the current format.
uint16_t FrontendDraw_Mix16(uint16_t a, uint16_t b);
