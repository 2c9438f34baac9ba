/*
 * Keeps one logical canvas in g_frame and converts points between it and the classic picture.
 * QorPresentation_SyncToWindow changes only the canvas width, and the safe frame is worked out
 * afresh from g_frame on each call, so both conversions follow a resize at once.
 */
#include "host/presentation.h"

KelvoRect g_frame = {0, 0, 1920, 1080};

void QorPresentation_SyncToWindow(int32_t window_width, int32_t window_height)
{
    // A window without area has no shape to follow, and a zero height would divide by zero, so the
    // last frame stays.
    if (window_width < 1 || window_height < 1) return;
    // Rounded to the nearest unit, in 64 bits so the product cannot overflow: a 1366x768 window
    // gives 1921, made even as 1920 below.
    int64_t width = ((int64_t)window_width * 1080 + window_height / 2) / window_height;
    width &= ~(int64_t)1;
    if (width > 3840) width = 3840;
    // At 1,080 high, 1,440 is exactly 4:3, so a narrower window still leaves room for the whole
    // safe frame.
    if (width < 1440) width = 1440;
    if (width == g_frame.w) return;
    g_frame.w = (int32_t)width;
    Kelvo_SetLogicalSize(g_frame.w, g_frame.h);
}

KelvoRect QorPresentation_Frame(void) { return g_frame; }

// The largest 4:3 rectangle centred in the frame: the fit of a 4 x 3 picture is exactly that.
KelvoRect QorPresentation_ClassicSafeFrame(void) { return QorPresentation_AspectFit(4, 3, g_frame); }

static int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

void QorPresentation_FromClassic(int32_t classic_x, int32_t classic_y, int32_t *out_x, int32_t *out_y)
{
    KelvoRect s = QorPresentation_ClassicSafeFrame();
    uint64_t cx = (uint64_t)clamp64(classic_x, 0, 639), cy = (uint64_t)clamp64(classic_y, 0, 479);
    // Doubling puts the half-pixel centre in whole numbers: in a 1920-wide frame, classic x 0
    // becomes 240 + 1440 * 1 / 1280 = 241, which QorPresentation_ToClassic maps back to 0.
    if (out_x) *out_x = s.x + (int32_t)((uint64_t)s.w * (2 * cx + 1) / 1280);
    if (out_y) *out_y = s.y + (int32_t)((uint64_t)s.h * (2 * cy + 1) / 960);
}

int QorPresentation_ToClassic(int32_t canvas_x, int32_t canvas_y, int32_t *out_x, int32_t *out_y)
{
    KelvoRect s = QorPresentation_ClassicSafeFrame();
    // The frame's limits never make the safe frame empty; should it be, the point is outside.
    if (s.w < 1 || s.h < 1) {
        if (out_x) *out_x = 0;
        if (out_y) *out_y = 0;
        return 0;
    }
    int64_t right = (int64_t)s.x + s.w, bottom = (int64_t)s.y + s.h;
    int inside = canvas_x >= s.x && canvas_x < right && canvas_y >= s.y && canvas_y < bottom;
    // Clamping comes after the inside test, so an outside point still yields the nearest edge
    // pixel while 0 is returned.
    int64_t px = clamp64(canvas_x, s.x, right - 1), py = clamp64(canvas_y, s.y, bottom - 1);
    if (out_x) *out_x = (int32_t)((px - s.x) * 640 / s.w);
    if (out_y) *out_y = (int32_t)((py - s.y) * 480 / s.h);
    return inside;
}

KelvoRect QorPresentation_AspectFit(int32_t source_width, int32_t source_height, KelvoRect dest)
{
    KelvoRect r = {0, 0, 0, 0};
    if (dest.w < 1 || dest.h < 1 || source_width < 1 || source_height < 1) return r;
    int64_t dw = dest.w, dh = dest.h, sw = source_width, sh = source_height;
    // Cross-multiplying compares the shapes without fractions. For 4:3 in 1920x1080, 5760 > 4320,
    // so the height limits: width 1440, x offset 240.
    if (dw * sh > dh * sw) {
        r.w = (int32_t)(dh * sw / sh);
        r.x = dest.x + (int32_t)((dw - r.w) / 2);
        r.y = dest.y;
        r.h = dest.h;
    } else {
        r.h = (int32_t)(dw * sh / sw);
        r.y = dest.y + (int32_t)((dh - r.h) / 2);
        r.x = dest.x;
        r.w = dest.w;
    }
    return r;
}
