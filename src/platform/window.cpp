#include "platform/window.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_surface.h>
#include <SDL3/SDL_video.h>

#include "platform/kelvo.h"
#include "platform/log.h"
#include "platform/time.h"

// The window's size in points: the descriptor's, else 90 % of the primary display's usable
// area at the logical canvas's aspect, else 640 x 480.
static void choose_window_size(const KelvoInitDesc *desc, int *out_w, int *out_h)
{
    // Both sizes must be positive; a descriptor that gives one of them falls through to the
    // computed size.
    if (desc && desc->window_width > 0 && desc->window_height > 0) {
        *out_w = desc->window_width;
        *out_h = desc->window_height;
        return;
    }
    *out_w = 640;
    *out_h = 480;
    // Each side of the canvas falls back on its own, so a lone width of 1280 gives the aspect
    // 1280:480.
    int64_t aspect_w = desc && desc->logical_width > 0 ? desc->logical_width : 640;
    int64_t aspect_h = desc && desc->logical_height > 0 ? desc->logical_height : 480;
    SDL_DisplayID display = SDL_GetPrimaryDisplay();
    SDL_Rect usable;
    if (!display || !SDL_GetDisplayUsableBounds(display, &usable) || usable.w <= 0 || usable.h <= 0) return;
    // The height is filled first and the width follows, unless that is too wide. A usable 1000 x
    // 1000 area with a 640 x 480 canvas allows 900 x 900: the first try is 1200 x 900, the second
    // 900 x 675, and clearing the lowest bit gives 900 x 674. The 64-bit products keep large sizes
    // from overflowing.
    int64_t max_w = (int64_t)usable.w * 90 / 100, max_h = (int64_t)usable.h * 90 / 100;
    int64_t w = aspect_w * max_h / aspect_h, h = max_h;
    if (w > max_w) {
        w = max_w;
        h = aspect_h * max_w / aspect_w;
    }
    *out_w = (int)(w & ~(int64_t)1);
    *out_h = (int)(h & ~(int64_t)1);
}

// The icon is optional: a failure is logged and window creation goes on.
static void set_window_icon(const KelvoInitDesc *desc)
{
    if (!desc || !desc->icon_bmp || desc->icon_size == 0) return;
    SDL_IOStream *io = SDL_IOFromConstMem(desc->icon_bmp, (size_t)desc->icon_size);
    // The true argument makes SDL close the stream even when decoding fails, so it must not be
    // closed again here.
    SDL_Surface *icon = io ? SDL_LoadBMP_IO(io, true) : nullptr;
    if (!icon) {
        Kelvo_LogWarn("kelvo", "window icon decode failed: %s", SDL_GetError());
        return;
    }
    if (!SDL_SetWindowIcon(g_kelvo.window, icon))
        Kelvo_LogWarn("kelvo", "SDL_SetWindowIcon failed: %s", SDL_GetError());
    SDL_DestroySurface(icon);
}

// Returns 0 if no window could be created. The canvas takes each missing side from the chosen
// window size, so it has to be settled after choose_window_size and before the presentation size
// is computed.
int Kelvo_WindowInit(const KelvoInitDesc *desc)
{
    const char *title = desc && desc->window_title ? desc->window_title : "Kelvo";
    // A value of 1 selects bars; anything else becomes 0, which stretches the canvas over the
    // whole area.
    g_kelvo.presentation_mode = desc && desc->presentation_mode == 1 ? 1 : 0;
    int w, h;
    choose_window_size(desc, &w, &h);
    g_kelvo.logical_width = desc && desc->logical_width > 0 ? desc->logical_width : w;
    g_kelvo.logical_height = desc && desc->logical_height > 0 ? desc->logical_height : h;

    // With high pixel density the window can have more pixels than points, hence the separate
    // queries for both below.
    g_kelvo.window = SDL_CreateWindow(title, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY);
    if (!g_kelvo.window) {
        Kelvo_LogError("kelvo", "SDL_CreateWindow failed: %s", SDL_GetError());
        return 0;
    }
    set_window_icon(desc);
    Kelvo_UpdatePresentationPixelSize();

    int pw = 0, ph = 0, px = 0, py = 0;
    SDL_GetWindowSize(g_kelvo.window, &pw, &ph);
    SDL_GetWindowSizeInPixels(g_kelvo.window, &px, &py);
    Kelvo_LogInfo("kelvo", "window %dx%d pt, %dx%d px (logical %dx%d)", pw, ph, px, py, g_kelvo.logical_width,
                  g_kelvo.logical_height);
    return 1;
}

// Can be called without a window. The borderless flag is cleared too, or a window created later
// would report itself as full screen.
void Kelvo_WindowShutdown(void)
{
    if (g_kelvo.window) SDL_DestroyWindow(g_kelvo.window);
    g_kelvo.window = nullptr;
    g_kelvo.borderless_fullscreen = 0;
}

// Works in whatever unit the caller passes: pixels for the cached size, points for warping the
// mouse. An empty area gives an all-zero rectangle.
void Kelvo_ComputePresentationRect(int32_t width, int32_t height, KelvoRect *out_rect)
{
    if (!out_rect) return;
    KelvoRect r = {0, 0, 0, 0};
    if (width < 1 || height < 1) {
        *out_rect = r;
        return;
    }
    int64_t w = width, h = height;
    int64_t lw = g_kelvo.logical_width, lh = g_kelvo.logical_height;
    // Bars only when together they exceed 1/256 of the side; a smaller difference is stretched.
    if (g_kelvo.presentation_mode == 1 && lw > 0 && lh > 0) {
        // Cross-multiplied aspects avoid fractions. For a 640 x 480 canvas in 1920 x 1080, 921600
        // > 691200, so the width becomes 1440 with bars of 240. For 1280 x 720 in 1366 x 768 the
        // fit is 1365; one pixel times 256 is not above 1366, so the canvas is stretched.
        if (lh * width > lw * height) {
            int64_t fit = lw * height / lh;
            if ((width - fit) * 256 > width) w = fit;
        } else {
            int64_t fit = lh * width / lw;
            if ((height - fit) * 256 > height) h = fit;
        }
    }
    // An extreme aspect can round a side down to 0, so it is held at 1 to keep the rectangle
    // usable.
    r.w = w < 1 ? 1 : (int32_t)w;
    r.h = h < 1 ? 1 : (int32_t)h;
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    *out_rect = r;
}

// Stores 0 x 0 when there is no window or its size cannot be read, which makes the getter below
// return 0.
void Kelvo_UpdatePresentationPixelSize(void)
{
    int w = 0, h = 0;
    KelvoRect r = {0, 0, 0, 0};
    if (g_kelvo.window && SDL_GetWindowSizeInPixels(g_kelvo.window, &w, &h)) Kelvo_ComputePresentationRect(w, h, &r);
    g_kelvo.presentation_width = r.w;
    g_kelvo.presentation_height = r.h;
}

int Kelvo_GetPresentationPixelSize(int32_t *out_width, int32_t *out_height)
{
    if (out_width) *out_width = g_kelvo.presentation_width;
    if (out_height) *out_height = g_kelvo.presentation_height;
    return g_kelvo.presentation_width > 0 && g_kelvo.presentation_height > 0;
}

// A size below 1 is refused and the old canvas stays. The presentation size is recomputed because
// the bars depend on the canvas aspect.
int Kelvo_SetLogicalSize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return 0;
    g_kelvo.logical_width = width;
    g_kelvo.logical_height = height;
    Kelvo_UpdatePresentationPixelSize();
    return 1;
}

int Kelvo_GetLogicalSize(int32_t *out_width, int32_t *out_height)
{
    if (out_width) *out_width = g_kelvo.logical_width;
    if (out_height) *out_height = g_kelvo.logical_height;
    return g_kelvo.logical_width > 0 && g_kelvo.logical_height > 0;
}

// A failed query gives 0 for both sides, never one valid side alone. Either output may be null.
int Kelvo_GetWindowSize(int32_t *out_width, int32_t *out_height)
{
    int w = 0, h = 0;
    if (!g_kelvo.window || !SDL_GetWindowSize(g_kelvo.window, &w, &h) || w <= 0 || h <= 0) w = h = 0;
    if (out_width) *out_width = w;
    if (out_height) *out_height = h;
    return w > 0 && h > 0;
}

// The borderless form has to be tested by its own flag, since SDL does not count that window as
// full screen.
int Kelvo_Fullscreen(void)
{
    if (!g_kelvo.window) return 0;
    if (g_kelvo.borderless_fullscreen) return 1;
    return (SDL_GetWindowFlags(g_kelvo.window) & SDL_WINDOW_FULLSCREEN) ? 1 : 0;
}

// Without a window manager nobody carries out a full-screen request: the window would stay
// where and as large as it was. It becomes a borderless window over the whole display instead.
static int cover_display_borderless(void)
{
    SDL_Window *w = g_kelvo.window;
    SDL_Rect bounds;
    if (!SDL_GetDisplayBounds(SDL_GetDisplayForWindow(w), &bounds) || bounds.w < 1 || bounds.h < 1) return 0;
    SDL_SetWindowFullscreen(w, false);  // withdraws the request nobody answered
    // The windowed place and size are saved before the window is moved; leave_borderless needs
    // them to go back.
    SDL_GetWindowPosition(w, &g_kelvo.windowed_x, &g_kelvo.windowed_y);
    SDL_GetWindowSize(w, &g_kelvo.windowed_width, &g_kelvo.windowed_height);
    SDL_SetWindowBordered(w, false);
    SDL_SetWindowPosition(w, bounds.x, bounds.y);
    SDL_SetWindowSize(w, bounds.w, bounds.h);
    // Waits for the window system to act on the changes, so that the sizes read afterwards are the
    // new ones.
    SDL_SyncWindow(w);
    g_kelvo.borderless_fullscreen = 1;
    Kelvo_LogInfo("kelvo",
                  "full screen not carried out by a window manager; a borderless %dx%d window covers the display",
                  bounds.w, bounds.h);
    return 1;
}

// Undoes cover_display_borderless. The size is skipped if the saved one is not positive, while the
// position is set either way.
static void leave_borderless(void)
{
    SDL_Window *w = g_kelvo.window;
    g_kelvo.borderless_fullscreen = 0;
    SDL_SetWindowBordered(w, true);
    if (g_kelvo.windowed_width > 0 && g_kelvo.windowed_height > 0)
        SDL_SetWindowSize(w, g_kelvo.windowed_width, g_kelvo.windowed_height);
    SDL_SetWindowPosition(w, g_kelvo.windowed_x, g_kelvo.windowed_y);
    SDL_SyncWindow(w);
}

int Kelvo_SetFullscreen(int on)
{
    if (!g_kelvo.window) return 0;
    if (Kelvo_Fullscreen() == (on ? 1 : 0)) return 1;
    // SDL does not regard the borderless window as full screen, so asking it to leave that mode
    // would not bring the old size back.
    if (!on && g_kelvo.borderless_fullscreen) {
        leave_borderless();
    } else if (!SDL_SetWindowFullscreen(g_kelvo.window, on ? true : false)) {
        Kelvo_LogWarn("kelvo", "SDL_SetWindowFullscreen failed: %s", SDL_GetError());
        return 0;
    } else if (on) {
        // The request may be carried out later, so the flag is read after the wait; if it is still
        // unset, the borderless form takes over.
        SDL_SyncWindow(g_kelvo.window);
        if (!(SDL_GetWindowFlags(g_kelvo.window) & SDL_WINDOW_FULLSCREEN)) cover_display_borderless();
    }
    Kelvo_UpdatePresentationPixelSize();
    Kelvo_RefreshPresentationTiming();
    return 1;
}

void Kelvo_RaiseWindow(void)
{
    if (g_kelvo.window && !SDL_RaiseWindow(g_kelvo.window))
        Kelvo_LogWarn("kelvo", "SDL_RaiseWindow failed: %s", SDL_GetError());
}

int Kelvo_SetHostCursorVisible(int visible) { return visible ? SDL_ShowCursor() : SDL_HideCursor(); }

int Kelvo_SetRelativeMouseMode(int on)
{
    // Reduced to 0 or 1 so that the comparison with the stored state holds. A request for the
    // current state succeeds even without a window.
    on = on ? 1 : 0;
    if (g_kelvo.relative_mouse_mode == on) return 1;
    if (!g_kelvo.window) return 0;
    if (!SDL_SetWindowRelativeMouseMode(g_kelvo.window, on ? true : false)) {
        Kelvo_LogWarn("kelvo", "SDL_SetWindowRelativeMouseMode failed: %s", SDL_GetError());
        return 0;
    }
    g_kelvo.relative_mouse_mode = on;
    SDL_HideCursor();
    return 1;
}

int Kelvo_RelativeMouseMode(void) { return g_kelvo.relative_mouse_mode; }

int Kelvo_WarpMouseLogical(int32_t x, int32_t y)
{
    int w = 0, h = 0;
    if (!g_kelvo.window || g_kelvo.logical_width < 1 || g_kelvo.logical_height < 1) return 0;
    if (!SDL_GetWindowSize(g_kelvo.window, &w, &h) || w < 1 || h < 1) return 0;
    // The rectangle is computed in window points here, not taken from the cached pixel size. With
    // a 640 x 480 canvas and bars in a 1920 x 1080 window, logical 320, 240 becomes 240 + 1440 *
    // 320 / 640 = 960 and 540.
    KelvoRect r;
    Kelvo_ComputePresentationRect(w, h, &r);
    int32_t wx = (int32_t)(r.x + (int64_t)r.w * x / g_kelvo.logical_width);
    int32_t wy = (int32_t)(r.y + (int64_t)r.h * y / g_kelvo.logical_height);
    SDL_WarpMouseInWindow(g_kelvo.window, (float)wx, (float)wy);

    KelvoInputState *in = &g_kelvo.input;
    in->mouse_x = x;
    in->mouse_y = y;
    in->window_mouse_x = wx;
    in->window_mouse_y = wy;
    // The jump is not movement by the user, so the snapshot's motion is cleared.
    in->motion_x = in->motion_y = 0;
    in->mouse_in_canvas = 1;
    in->window_width = w;
    in->window_height = h;
    return 1;
}

// The aspect lock cannot hold on a full-screen or maximised window; it waits for a restore.
static int window_is_fixed(void)
{
    return (SDL_GetWindowFlags(g_kelvo.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0;
}

// Returns 1 when the lock has to wait too; aspect_pending then stays set for a later try.
static int apply_aspect_lock(void)
{
    if (window_is_fixed()) return 1;
    // Cleared before the call, so a ratio that SDL refuses is not tried again. Equal lower and
    // upper limits below fix the aspect.
    g_kelvo.aspect_pending = 0;
    float aspect = (float)g_kelvo.pending_aspect_num / (float)g_kelvo.pending_aspect_den;
    if (!SDL_SetWindowAspectRatio(g_kelvo.window, aspect, aspect)) {
        Kelvo_LogWarn("kelvo", "SDL_SetWindowAspectRatio failed: %s", SDL_GetError());
        return 0;
    }
    return 1;
}

// The ratio is stored before it is applied, so a waiting request survives, and a newer one
// replaces it.
int Kelvo_SetWindowAspectRatio(int32_t numerator, int32_t denominator)
{
    if (!g_kelvo.window || numerator < 1 || denominator < 1) return 0;
    g_kelvo.pending_aspect_num = numerator;
    g_kelvo.pending_aspect_den = denominator;
    g_kelvo.aspect_pending = 1;
    return apply_aspect_lock();
}

void Kelvo_ApplyPendingWindowAspectRatio(void)
{
    if (!g_kelvo.window || !g_kelvo.aspect_pending || g_kelvo.pending_aspect_num < 1 || g_kelvo.pending_aspect_den < 1)
        return;
    apply_aspect_lock();
}

// numerator * value / denominator rounded to nearest; 0 when it leaves 1 ... 2^31 - 1.
static int32_t scale_rounded(int64_t numerator, int64_t value, int64_t denominator)
{
    // Adding half the denominator rounds positive values: 16 * 1000 / 9 gives 16004 / 9 = 1778.
    int64_t result = (numerator * value + denominator / 2) / denominator;
    return result >= 1 && result <= INT32_MAX ? (int32_t)result : 0;
}

// Keeps the height and changes the width, then shrinks both if the display is too small. A fixed
// window is left alone and counts as success.
int Kelvo_ResizeWindowToAspect(int32_t numerator, int32_t denominator)
{
    if (!g_kelvo.window || numerator < 1 || denominator < 1) return 0;
    if (window_is_fixed()) return 1;
    int w = 0, h = 0;
    if (!SDL_GetWindowSize(g_kelvo.window, &w, &h) || w < 1 || h < 1) {
        Kelvo_LogWarn("kelvo", "SDL_GetWindowSize failed while applying window aspect: %s", SDL_GetError());
        return 0;
    }
    int32_t new_w = scale_rounded(numerator, h, denominator), new_h = h;
    if (!new_w) return 0;
    SDL_Rect usable;
    SDL_DisplayID display = SDL_GetDisplayForWindow(g_kelvo.window);
    if (display && SDL_GetDisplayUsableBounds(display, &usable) && usable.w > 0 && usable.h > 0 &&
        (new_w > usable.w || new_h > usable.h)) {
        // Full usable height is tried first, then full usable width. A 1000 x 900 window set to
        // 16:9 wants 1600 x 900; on a usable 1440 x 870 that becomes 1547 x 870, still too wide,
        // and finally 1440 x 810.
        new_h = usable.h;
        new_w = scale_rounded(numerator, usable.h, denominator);
        if (!new_w) return 0;
        if (new_w > usable.w) {
            new_w = usable.w;
            new_h = scale_rounded(denominator, usable.w, numerator);
            if (!new_h) return 0;
        }
    }
    if ((new_w != w || new_h != h) && !SDL_SetWindowSize(g_kelvo.window, new_w, new_h)) {
        Kelvo_LogWarn("kelvo", "SDL_SetWindowSize failed while applying window aspect: %s", SDL_GetError());
        return 0;
    }
    if (!SDL_SyncWindow(g_kelvo.window)) {
        Kelvo_LogWarn("kelvo", "SDL_SyncWindow failed while applying window aspect: %s", SDL_GetError());
        return 0;
    }
    // The input snapshot's window size must follow the settled size, so this comes after the wait.
    Kelvo_GetWindowSize(&g_kelvo.input.window_width, &g_kelvo.input.window_height);
    Kelvo_UpdatePresentationPixelSize();
    return 1;
}
