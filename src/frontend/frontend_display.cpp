/*
 * Owns the DirectDraw surfaces of the 640x480 front end and carries a picture from drawing to
 * screen. Callers lock the back buffer and draw through g_drawSurfacePtr and g_drawSurfacePitch;
 * FrontendDisplay_PresentFrame then unlocks it, shows it by flip or copy, and puts the saved
 * background back for the next frame. Blits, fills and flips pass through a retry helper that
 * restores lost surfaces. Creation, driver switches and release share one set of globals, so the
 * back buffer must be unlocked before its set is released, and borrowed surfaces must be detached,
 * not released.
 */
#include "frontend/frontend_display.h"

#include <stdlib.h>
#include <string.h>

#include "classic_render/render_scene_core.h"
#include "classic_render/render_scene_faces.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/sw3d.h"
#include "combat/effects.h"
#include "combat/render_batch_pool.h"
#include "flight/flight_display.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_texture.h"
#include "gamedata/opt_model.h"
#include "host/presentation.h"
#include "host/qor_options.h"
#include "host/snapshot/snapshot.h"
#include "legacy_api/ddraw.h"
#include "options/game_config.h"
#include "platform/window.h"

DDDevice *g_directDrawPrimary;
DDDevice *g_directDraw;
void *g_hWnd;

DDSurface *g_primarySurface;
DDSurface *g_frontSurface;
DDSurface *g_backBufferSurface;
DDSurface *g_offscreenSurface;
DDPalette *g_ddPalette;
// Rows hold red, green, blue and flags in PALETTEENTRY order, so the table can be cast straight to
// PALETTEENTRY for SetEntries.
uint8_t g_displayPalette[256][4];
int32_t g_frontSurfacePitch, g_backBufferPitch, g_offscreenSurfacePitch;

// Valid while the surface it points into stays locked. A relock can return another address, so the
// code that relocks stores the new pointer here, and copies of the old one must be dropped.
uint8_t *g_drawSurfacePtr;
int32_t g_drawSurfacePitch;
uint8_t g_backBufferLocked;
DDSURFACEDESC g_backBufferDesc;
int32_t g_displayBpp = 16;
uint8_t g_pixelFormat555;
int32_t g_pixelFormatCode = 565;
// A pixel value in the surface's own format, handed to the colour fill as it stands; an RGB colour
// has to go through FrontendDisplay_PackRGB first.
uint32_t g_surfaceClearColor;
uint8_t g_offscreenRestoreEnabled = 1;
// 0 presents the whole picture. 1 copies the dirty rectangles with the back buffer's colour key,
// and another nonzero value copies them without it. FrontendDisplay_PresentFrame sets it back to
// 0, so it must be set again for the next frame.
uint8_t g_dirtyRectBlitEnabled;
uint8_t *g_offscreenBackupBuffer;
uint8_t *g_frontendDisplayLifecycleScratch;
int32_t g_presentBlitX, g_presentBlitY;
uint8_t g_presentFrameReady;
int32_t g_frontendDisplayReactivated;
// 41 ms is 1000 / 24 in whole numbers, a rate of 24 frames a second.
int32_t g_frameIntervalMs = 41;
// The maximum edges are inclusive, unlike the right and bottom of the RECTs used for blits, which
// are 640 and 480.
int32_t g_clipMinX, g_clipMinY, g_clipMaxX = 639, g_clipMaxY = 479;
uint32_t g_textColorCodes[7];
uint8_t g_escapeCloseEnabled = 1;
int32_t g_frontendD3DInitialized;
void (*g_SetCursorPos)(int32_t x, int32_t y) = FrontendDisplay_SetCursorPos;

static DDSURFACEDESC offscreen_desc;

static int is_windowed(void) { return g_optNoFullscreen != 0; }
// There are three ways to present: windowed copies front to primary, full screen with g_noPageFlip
// flips the front surface, and page flipping hands the back buffer straight to the flip. This test
// also decides where the background surface lives and which surfaces are restored after a loss.
static int is_page_flipping(void) { return !g_optNoFullscreen && !g_noPageFlip; }
// Bytes of visible pixels in a row, without the padding that a pitch may add: 640 * (16 / 8) =
// 1280 at 16 bits, 640 at 8 bits.
static int32_t picture_row_bytes(void) { return FRONTEND_SCREEN_WIDTH * (g_displayBpp / 8); }

static RECT whole_screen(void)
{
    RECT rect = {0, 0, FRONTEND_SCREEN_WIDTH, FRONTEND_SCREEN_HEIGHT};
    return rect;
}

// ---- Retries ----------------------------------------------------------------------------------

// A lock of the background surface retries fewer errors than the back buffer's and the front's.
static HRESULT lock_with_retries(DDSurface *surface, DDSURFACEDESC *desc, int background)
{
    for (int tries = 0; tries < FRONTEND_SURFACE_RETRY_LIMIT; tries++) {
        // The descriptor is cleared and its size set again on each try, since Lock checks dwSize
        // and a failed call may have left other fields written.
        memset(desc, 0, sizeof *desc);
        desc->dwSize = KELVO_DDSURFACEDESC_SIZE;
        HRESULT result = surface->vtbl->Lock(surface, nullptr, desc, 0, nullptr);
        if (result == DDERR_SURFACELOST) {
            // The result of Restore is not looked at: if the surface is still lost, the next Lock
            // says so and uses up another try.
            surface->vtbl->Restore(surface);
            continue;
        }
        if (result == DDERR_WASSTILLDRAWING) continue;
        if (!background && (result == DDERR_SURFACEBUSY || result == DDERR_SURFACEISOBSCURED)) continue;
        // Success and errors not worth repeating both leave here, so callers must compare with
        // DD_OK before they use desc->lpSurface.
        return result;
    }
    return DDERR_WASSTILLDRAWING;
}

enum { OP_BLT_FAST, OP_FILL, OP_FLIP };

// One record for three kinds of call, so that a single retry loop serves them. rect is the source
// area for a fast blit and the target area for a fill, and a flip ignores it. x and y matter to
// the fast blit alone.
struct SurfaceOp {
    int32_t kind;
    DDSurface *target;
    DDSurface *source;
    DWORD x, y;
    RECT rect;
    DWORD flags;
    uint32_t colour;
};

static HRESULT run_surface_op(const SurfaceOp *op)
{
    // Null surfaces are turned into an error here, which lets callers pass the globals without
    // checking them. A flip is sent before the source check, because Flip accepts a null source
    // and then picks the next buffer in the chain.
    if (!op->target) return DDERR_INVALIDPARAMS;
    if (op->kind == OP_FLIP) return op->target->vtbl->Flip(op->target, op->source, op->flags);
    if (op->kind == OP_FILL) {
        DDBLTFX fx = {};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = op->colour;
        return op->target->vtbl->Blt(op->target, &op->rect, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    }
    if (!op->source) return DDERR_INVALIDPARAMS;
    // BltFast does no clipping: the rectangle moved to (x, y) must lie inside the target, or the
    // call fails.
    return op->target->vtbl->BltFast(op->target, op->x, op->y, op->source, &op->rect, op->flags);
}

static HRESULT with_blit_retries(const SurfaceOp *op)
{
    for (int tries = 0; tries < FRONTEND_SURFACE_RETRY_LIMIT; tries++) {
        HRESULT result = run_surface_op(op);
        if (result == DDERR_WASSTILLDRAWING) continue;
        if (result == DDERR_SURFACELOST) {
            // A lost surface is worth another try only when the restore worked. Restoring gives
            // back the memory and not the pixels, so a repeated copy may carry undefined contents
            // until the source is drawn again.
            if (FrontendDisplay_RestoreLostSurfaces() == DD_OK) continue;
            return DDERR_SURFACELOST;
        }
        return result;
    }
    // Reached when the tries run out, also when the last ones ended in a successful restore, so
    // this code means "gave up" and not strictly "still busy".
    return DDERR_WASSTILLDRAWING;
}

static HRESULT copy_surface(DDSurface *target, int32_t x, int32_t y, DDSurface *source, const RECT *rect, DWORD flags)
{
    SurfaceOp op = {OP_BLT_FAST, target, source, (DWORD)x, (DWORD)y, *rect, flags, 0};
    return with_blit_retries(&op);
}

HRESULT FrontendDisplay_RestoreLostSurfaces(void)
{
    // Without a primary there is nothing to restore, and the error makes with_blit_retries stop
    // instead of looping.
    if (!g_primarySurface) return DDERR_GENERIC;
    HRESULT result = g_primarySurface->vtbl->Restore(g_primarySurface);
    if (result != DD_OK) return result;
    // The primary goes first, then one more surface: the background in page flipping, where it is
    // created without the system memory flag, and the back buffer in the other modes.
    DDSurface *second = is_page_flipping() ? g_offscreenSurface : g_backBufferSurface;
    return second ? second->vtbl->Restore(second) : DD_OK;
}

// ---- Draw target and locks --------------------------------------------------------------------

uint8_t *FrontendDisplay_LockBackBuffer(void)
{
    QorSnapshot_SetEmitTarget(0);
    if (!g_directDraw || !g_backBufferSurface) return nullptr;
    // The pitch is switched to the back buffer even if the lock below fails. g_drawSurfacePtr is
    // not touched here: the caller stores the returned pointer.
    g_drawSurfacePitch = g_backBufferPitch;
    // Locks do not nest. A second call while locked returns the same pointer from the kept
    // descriptor, and a single unlock ends it however many times it was locked.
    if (!g_backBufferLocked) {
        // A lock that did not succeed gives no pixels: an older pointer may be stale.
        if (lock_with_retries(g_backBufferSurface, &g_backBufferDesc, 0) != DD_OK) return nullptr;
        g_backBufferLocked = 1;
    }
    return (uint8_t *)g_backBufferDesc.lpSurface;
}

void FrontendDisplay_UnlockBackBuffer(void)
{
    if (!g_directDraw || !g_backBufferSurface) return;
    if (g_backBufferLocked) g_backBufferSurface->vtbl->Unlock(g_backBufferSurface, nullptr);
    g_backBufferLocked = 0;
}

int32_t FrontendDisplay_LockOffscreenSurface(void)
{
    QorSnapshot_SetEmitTarget(2);
    if (!g_directDraw || !g_offscreenSurface) return 0;
    if (lock_with_retries(g_offscreenSurface, &offscreen_desc, 1) != DD_OK) return 0;
    // Drawing now goes to the background, because pointer and pitch are redirected together.
    // FrontendDisplay_UnlockOffscreenSurface must follow to send it back to the back buffer.
    g_drawSurfacePtr = (uint8_t *)offscreen_desc.lpSurface;
    g_drawSurfacePitch = offscreen_desc.lPitch;
    return 1;
}

int32_t FrontendDisplay_UnlockOffscreenSurface(int32_t copy_to_backup)
{
    QorSnapshot_SetEmitTarget(0);
    if (!g_directDraw || !g_offscreenSurface) return 0;
    // The copy reads through g_drawSurfacePtr, so that must still be the background's pointer: a
    // call in between that relocks the back buffer would make this save the wrong picture. Whole
    // pitches are copied, padding included, which is the size the backup buffer is allocated with.
    if (g_drawSurfacePtr && g_offscreenBackupBuffer && copy_to_backup)
        memcpy(g_offscreenBackupBuffer, g_drawSurfacePtr, (size_t)g_offscreenSurfacePitch * FRONTEND_SCREEN_HEIGHT);
    g_offscreenSurface->vtbl->Unlock(g_offscreenSurface, nullptr);
    g_drawSurfacePitch = g_backBufferPitch;
    // The back buffer is left locked here, whether or not it was locked before the background was.
    // If that lock fails the draw pointer becomes null.
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    return 1;
}

int32_t FrontendDisplay_GetDrawSurfacePitch(void) { return g_drawSurfacePitch; }

// ---- Clears and copies ------------------------------------------------------------------------

// Runs a surface call with the back buffer unlocked, relocking it after when it was locked.
static HRESULT with_back_buffer_unlocked(const SurfaceOp *op)
{
    int was_locked = g_backBufferLocked;
    FrontendDisplay_UnlockBackBuffer();
    HRESULT result = with_blit_retries(op);
    // The new lock may give a different address, or null on failure, so g_drawSurfacePtr is
    // refreshed. A caller that keeps its own pointer across a clear or copy must fetch it again.
    if (was_locked) g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    return result;
}

static HRESULT clear_surface(DDSurface *surface)
{
    // A missing device or surface returns 0, the same value as DD_OK, so the result does not prove
    // that pixels were cleared.
    if (!g_directDraw || !surface) return 0;
    SurfaceOp op = {OP_FILL, surface, nullptr, 0, 0, whole_screen(), 0, g_surfaceClearColor};
    return with_back_buffer_unlocked(&op);
}

HRESULT FrontendDisplay_ClearBackBuffer(void)
{
    QorSnapshot_EmitSurfaceEventAux(7, 0, 0, 639, 479, g_surfaceClearColor, 0);
    return clear_surface(g_backBufferSurface);
}

HRESULT FrontendDisplay_ClearOffscreenSurface(void)
{
    QorSnapshot_EmitSurfaceEventAux(8, 0, 0, 639, 479, g_surfaceClearColor, 0);
    return clear_surface(g_offscreenSurface);
}

// Copies the 480 picture rows between the back buffer and the background surface.
static void copy_picture_rows(int to_background)
{
    // Remembers the state so that the lock ends as it began: a caller in the middle of drawing
    // keeps its lock, and others are not left holding one.
    int was_locked = g_backBufferLocked;
    uint8_t *back = FrontendDisplay_LockBackBuffer();
    DDSURFACEDESC desc;
    if (back && g_offscreenSurface && lock_with_retries(g_offscreenSurface, &desc, 1) == DD_OK) {
        uint8_t *background = (uint8_t *)desc.lpSurface;
        for (int32_t row = 0; row < FRONTEND_SCREEN_HEIGHT; row++) {
            // The two surfaces can have different pitches, so rows are copied one at a time and
            // only the visible bytes move. A single block copy would skew the picture as soon as
            // the pitches differ.
            uint8_t *back_row = back + (size_t)row * g_backBufferPitch;
            uint8_t *background_row = background + (size_t)row * desc.lPitch;
            if (to_background)
                memcpy(background_row, back_row, (size_t)picture_row_bytes());
            else
                memcpy(back_row, background_row, (size_t)picture_row_bytes());
        }
        g_offscreenSurface->vtbl->Unlock(g_offscreenSurface, nullptr);
    }
    if (!was_locked) FrontendDisplay_UnlockBackBuffer();
    QorSnapshot_SetEmitTarget(0);
}

int32_t FrontendDisplay_SaveBackBuffer(void)
{
    QorSnapshot_EmitSurfaceEvent(1, 0, 0, 639, 479);
    copy_picture_rows(1);
    return 1;
}

int32_t FrontendDisplay_RestoreBackBuffer(void)
{
    QorSnapshot_EmitSurfaceEvent(0, 0, 0, 639, 479);
    copy_picture_rows(0);
    return 1;
}

int32_t FrontendDisplay_BlitOffscreenToFront(void)
{
    if (!g_directDraw || !g_frontSurface || !g_offscreenSurface) return 0;
    RECT rect = whole_screen();
    // The outcome of the copy is dropped; the 1 returned below says that the surfaces existed, not
    // that the copy worked.
    copy_surface(g_frontSurface, 0, 0, g_offscreenSurface, &rect, 0);
    return 1;
}

int32_t FrontendDisplay_CopyFrontToBackBuffer(void)
{
    if (!g_directDraw || !g_frontSurface || !g_backBufferSurface) return 0;
    SurfaceOp op = {OP_BLT_FAST, g_backBufferSurface, g_frontSurface, 0, 0, whole_screen(), 0, 0};
    with_back_buffer_unlocked(&op);
    return 1;
}

int32_t FrontendDisplay_EnableOffscreenRestore(void)
{
    g_offscreenRestoreEnabled = 1;
    return 1;
}

int32_t FrontendDisplay_DisableOffscreenRestore(void)
{
    g_offscreenRestoreEnabled = 0;
    return 0;
}

uint32_t FrontendDisplay_SetSurfaceClearColor(uint32_t colour)
{
    g_surfaceClearColor = colour;
    return colour;
}

// ---- Presentation -----------------------------------------------------------------------------

// The dirty rectangles from the last to the first into the front surface; their errors are not kept.
static void copy_list_to_front(void)
{
    if (!g_frontSurface) return;
    // Partial copying needs the flag, at least one rectangle and a list that has not overflowed.
    // An overflowed list is incomplete, so the whole picture is copied instead and no change is
    // missed.
    int dirty = !g_dirtyRectOverflow && g_dirtyRectBlitEnabled && g_dirtyRectCount > 0;
    DWORD flags = g_dirtyRectBlitEnabled == 1 ? DDBLTFAST_SRCCOLORKEY : 0;
    if (!dirty) {
        RECT rect = whole_screen();
        copy_surface(g_frontSurface, g_presentBlitX, g_presentBlitY, g_backBufferSurface, &rect, flags);
        return;
    }
    for (int32_t i = g_dirtyRectCount - 1; i >= 0; i--) {
        const FrontendRect *d = &g_dirtyRects[i];
        RECT rect = {d->x0, d->y0, d->x1, d->y1};
        // The present offset is added to the target alone. With an offset of (80, 60), a rectangle
        // starting at (10, 20) in the back buffer lands at (90, 80) on the front surface.
        copy_surface(g_frontSurface, g_presentBlitX + d->x0, g_presentBlitY + d->y0, g_backBufferSurface, &rect, flags);
    }
}

static HRESULT show_frame(void)
{
    if (is_page_flipping()) {
        BOOL in_blank = 0;
        for (int tries = 0; tries < FRONTEND_SURFACE_RETRY_LIMIT; tries++) {
            // Polls for the vertical blank, and stops early on an error or when the limit is
            // reached. The flip follows in all three cases, so a display that does not report its
            // blank cannot hang the game.
            if (g_directDraw->vtbl->GetVerticalBlankStatus(g_directDraw, &in_blank) != DD_OK || in_blank) break;
        }
        SurfaceOp op = {OP_FLIP, g_primarySurface, g_backBufferSurface, 0, 0, whole_screen(), DDFLIP_WAIT, 0};
        return with_blit_retries(&op);
    }
    copy_list_to_front();
    // In a window there is no flip chain, so the finished front surface is copied to the primary;
    // full screen flips to it.
    if (is_windowed()) {
        RECT rect = whole_screen();
        return copy_surface(g_primarySurface, 0, 0, g_frontSurface, &rect, 0);
    }
    SurfaceOp op = {OP_FLIP, g_primarySurface, g_frontSurface, 0, 0, whole_screen(), DDFLIP_WAIT, 0};
    return with_blit_retries(&op);
}

HRESULT FrontendDisplay_PresentFrame(void)
{
    if (!g_directDraw) return 0;
    // The surface must not be locked while it is blitted or flipped. It stays unlocked on return,
    // so callers have to lock it again before drawing the next frame.
    FrontendDisplay_UnlockBackBuffer();
    HRESULT result = show_frame();
    if (g_offscreenRestoreEnabled) {
        RECT rect = whole_screen();
        if (is_page_flipping()) {
            // In page flipping the whole background is blitted over the back buffer, wiping this
            // frame's drawing. On failure the function returns before the clear below, with the
            // dirty flag already reset.
            HRESULT restored = copy_surface(g_backBufferSurface, 0, 0, g_offscreenSurface, &rect, 0);
            if (restored != DD_OK) {
                g_dirtyRectBlitEnabled = 0;
                return restored;
            }
        } else if (g_dirtyRectBlitEnabled && g_frontSurface) {
            // With dirty rectangles on, the background goes to the front surface and the back
            // buffer keeps its pixels. The next frame's rectangles are then laid over a fresh
            // background.
            HRESULT restored = copy_surface(g_frontSurface, 0, 0, g_offscreenSurface, &rect, 0);
            if (restored != DD_OK) {
                g_dirtyRectBlitEnabled = 0;
                return restored;
            }
        } else {
            // The remaining case copies the background rows into the back buffer by memcpy under
            // locks. The value returned by the function is that of the last step that ran, so it
            // need not be the flip's own result.
            result = FrontendDisplay_RestoreBackBuffer();
        }
    }
    // Comes after the restore, so when this flag is set the clear colour wins over the background
    // just copied into the back buffer.
    if (g_presentFrameReady) result = FrontendDisplay_ClearBackBuffer();
    g_dirtyRectBlitEnabled = 0;
    return result;
}

int32_t FrontendDisplay_SetDirtyRectBlitEnabled(int32_t flag)
{
    g_dirtyRectBlitEnabled = (uint8_t)flag;
    return 1;
}

void FrontendDisplay_ClearPresentFrameReady(void) { g_presentFrameReady = 0; }
void FrontendDisplay_DisableEscapeClose(void) { g_escapeCloseEnabled = 0; }

void FrontendDisplay_SetFrameRate(int32_t frames_per_second)
{
    // Whole-number division: 30 frames give 33 ms, and rates above 1000 give 0. Zero and negative
    // rates keep the old interval and so avoid a division by zero.
    if (frames_per_second > 0) g_frameIntervalMs = 1000 / frames_per_second;
}

int32_t FrontendDisplay_GetFrameCounter(void) { return g_frameCounter; }
int32_t FrontendDisplay_GetReactivatedFlag(void) { return g_frontendDisplayReactivated; }
void FrontendDisplay_SetReactivatedFlag(int32_t flag) { g_frontendDisplayReactivated = flag; }
void FrontendDisplay_ClearReactivatedFlag(void) { g_frontendDisplayReactivated = 0; }

// ---- Clip rectangle ---------------------------------------------------------------------------

void FrontendDisplay_GetScreenClipRect(FrontendRect *out_rect)
{
    if (!out_rect) return;
    FrontendDraw_RectAssign(out_rect, g_clipMinX, g_clipMinY, g_clipMaxX, g_clipMaxY);
}

void FrontendDisplay_ResetScreenClipRect(void)
{
    g_clipMinX = 0;
    g_clipMinY = 0;
    g_clipMaxX = 639;
    g_clipMaxY = 479;
}

void FrontendDisplay_SetScreenClipRect640x480(const FrontendRect *rect)
{
    if (!rect) return;
    FrontendRect r = *rect;
    // Each edge is clamped on its outer side alone, so a rectangle wholly outside turns inside out
    // and is refused below. (-10, 20, 700, 100) becomes (0, 20, 639, 100); x from 650 to 700
    // becomes 650 to 639, and the old clip stays.
    if (r.x0 < 0) r.x0 = 0;
    if (r.y0 < 0) r.y0 = 0;
    if (r.x1 > 639) r.x1 = 639;
    if (r.y1 > 479) r.y1 = 479;
    if (r.x1 < r.x0 || r.y1 < r.y0) return;
    g_clipMinX = r.x0;
    g_clipMinY = r.y0;
    g_clipMaxX = r.x1;
    g_clipMaxY = r.y1;
}

// ---- Pixel formats and palette ----------------------------------------------------------------

int32_t FrontendDisplay_GetPixelFormat(void)
{
    // 1 stands for 8 bits with a palette, 2 for 16 bits as 555, 3 for 16 bits as 565, and 0 for
    // other depths.
    if (g_displayBpp == 8) return 1;
    if (g_displayBpp == 16) return g_pixelFormat555 ? 2 : 3;
    return 0;
}

int32_t FrontendDisplay_GetPixelFormat555(void) { return g_pixelFormat555; }

static uint32_t nearest_palette_entry(uint32_t red, uint32_t green, uint32_t blue)
{
    uint32_t best = 1, best_distance = 0xFFFFFFFFu;
    // The search starts at 1, so entry 0 is not returned even if it matches exactly. On equal
    // distances the lower index stays, and the largest sum, 3 * 255 * 255 = 195075, fits easily.
    for (uint32_t i = 1; i < 256; i++) {
        int32_t dr = (int32_t)red - g_displayPalette[i][0];
        int32_t dg = (int32_t)green - g_displayPalette[i][1];
        int32_t db = (int32_t)blue - g_displayPalette[i][2];
        uint32_t distance = (uint32_t)(dr * dr + dg * dg + db * db);
        if (distance == 0) return i;
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

uint32_t FrontendDisplay_PackRGB(uint32_t red, uint32_t green, uint32_t blue)
{
    red &= 0xFF;
    green &= 0xFF;
    blue &= 0xFF;
    if (g_displayBpp == 8) return nearest_palette_entry(red, green, blue);
    // Low bits are cut, not rounded. For (96, 128, 255) the 555 form is 12, 16, 31, or 0x321F; the
    // 565 form keeps six green bits and gives 12, 32, 31, or 0x641F.
    if (g_pixelFormat555) return ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
    return ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3);
}

DDPalette *FrontendDisplay_LoadPalette(DDDevice *direct_draw)
{
    if (!direct_draw) return nullptr;
    PALETTEENTRY entries[256];
    for (int32_t i = 0; i < 256; i++) {
        // The index itself is the colour: three bits red, three green, two blue, each stretched to
        // 0..255. Index 147 is 100 100 11 in binary, so red and green are 4 * 255 / 7 = 145 and
        // blue is 3 * 85 = 255.
        entries[i].peRed = (BYTE)((i >> 5) * 255 / 7);
        entries[i].peGreen = (BYTE)(((i >> 2) & 7) * 255 / 7);
        entries[i].peBlue = (BYTE)((i & 3) * 85);
        entries[i].peFlags = 0;
    }
    DDPalette *palette = nullptr;
    if (direct_draw->vtbl->CreatePalette(direct_draw, DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr) !=
            DD_OK ||
        !palette)
        return nullptr;
    // Copied after the palette exists, so a failed creation leaves the old table in force. The
    // caller owns the returned palette and must release it.
    memcpy(g_displayPalette, entries, sizeof g_displayPalette);
    return palette;
}

HRESULT FrontendDisplay_SetPalette(void)
{
    if (is_windowed() || !g_ddPalette) return 0;
    return g_ddPalette->vtbl->SetEntries(g_ddPalette, 0, 0, 256, (const PALETTEENTRY *)g_displayPalette);
}

// ---- Surface life cycle -----------------------------------------------------------------------

static DDSurface *create_plain_surface(DWORD caps)
{
    DDSURFACEDESC desc = {};
    desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = FRONTEND_SCREEN_WIDTH;
    desc.dwHeight = FRONTEND_SCREEN_HEIGHT;
    desc.ddsCaps.dwCaps = caps;
    DDSurface *surface = nullptr;
    if (g_directDraw->vtbl->CreateSurface(g_directDraw, &desc, &surface, nullptr) != DD_OK) return nullptr;
    return surface;
}

static int32_t pitch_of(DDSurface *surface)
{
    DDSURFACEDESC desc = {};
    desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
    surface->vtbl->GetSurfaceDesc(surface, &desc);
    return desc.lPitch;
}

static int create_primary_surface(void)
{
    DDSURFACEDESC desc = {};
    desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    // A window gets a plain primary. Full screen asks for a flip chain with one back buffer, which
    // create_front_surface then fetches as the front surface.
    if (!is_windowed()) {
        desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    }
    if (g_directDraw->vtbl->CreateSurface(g_directDraw, &desc, &g_primarySurface, nullptr) != DD_OK ||
        !g_primarySurface) {
        g_primarySurface = nullptr;
        return 0;
    }
    DDSURFACEDESC primary = {};
    primary.dwSize = KELVO_DDSURFACEDESC_SIZE;
    g_primarySurface->vtbl->GetSurfaceDesc(g_primarySurface, &primary);
    // Bit 0x400 is the sixth green bit: the 565 mask 0x7E0 contains it and the 555 mask 0x3E0 does
    // not. Colours packed before this point may be in the wrong format.
    g_pixelFormat555 = (primary.ddpfPixelFormat.dwGBitMask & 0x400u) == 0;
    return 1;
}

static void create_front_surface(void)
{
    if (is_windowed()) {
        g_frontSurface = create_plain_surface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    } else {
        DDSCAPS caps = {DDSCAPS_BACKBUFFER};
        // GetAttachedSurface adds a reference of its own, which release_surface_set has to give
        // back.
        if (g_primarySurface->vtbl->GetAttachedSurface(g_primarySurface, &caps, &g_frontSurface) != DD_OK)
            g_frontSurface = nullptr;
    }
    if (g_frontSurface) g_frontSurfacePitch = pitch_of(g_frontSurface);
}

static void start_3d_device(void)
{
    if (!g_frontSurface) {
        // Without a surface to render into, the hardware setting is switched off in the
        // configuration too, so later readers of it do not expect a device.
        if (Config_GetSinglePlayerHardware3D()) Config_SetSinglePlayerHardware3D(0);
        return;
    }
    g_useHardware3D = 1;
    g_surfaceWidth = FRONTEND_SCREEN_WIDTH;
    g_surfaceHeight = FRONTEND_SCREEN_HEIGHT;
    g_surfacePitch = g_drawSurfacePitch;
    g_pixelFormatCode = g_pixelFormat555 ? 555 : 565;
    Renderer_InitFrontendHardwareSettings();
    Renderer_InitD3DDevice(g_directDraw, g_frontSurface);
    // The flag was raised to 1 for the start-up calls; a 0 here means that no device came up.
    // After success it takes the configured value, so a device can exist while hardware drawing is
    // off.
    if (!g_useHardware3D) return;
    g_frontendD3DInitialized = 1;
    g_useHardware3D = Config_GetSinglePlayerHardware3D();
    RenderBatch_AllocMeshPassBatches();
}

static int attach_palette(void)
{
    g_ddPalette = FrontendDisplay_LoadPalette(g_directDraw);
    // The palette is created at 16 bits as well, but attached to the primary at 8 bits alone. A
    // failed palette does not fail the start.
    if (g_displayBpp == 8 && g_ddPalette) {
        g_primarySurface->vtbl->SetPalette(g_primarySurface, g_ddPalette);
        if (!is_windowed() && g_noPageFlip)
            g_ddPalette->vtbl->SetEntries(g_ddPalette, 0, 0, 256, (const PALETTEENTRY *)g_displayPalette);
    }
    if (is_windowed() && g_directDraw->vtbl->SetCooperativeLevel(g_directDraw, g_hWnd, DDSCL_NORMAL) != DD_OK) return 0;
    return 1;
}

void FrontendDisplay_FillTextColorCodes(void)
{
    g_textColorCodes[0] = 0xFFFF;
    // These are packed for the current format, so this has to run after create_surfaces has found
    // out whether green has five or six bits. Entry 0 needs no packing: 0xFFFF is white in both.
    g_textColorCodes[1] = FrontendDisplay_PackRGB(96, 128, 255);
    g_textColorCodes[2] = FrontendDisplay_PackRGB(255, 0, 0);
    g_textColorCodes[3] = FrontendDisplay_PackRGB(255, 255, 0);
    g_textColorCodes[4] = FrontendDisplay_PackRGB(50, 50, 255);
    g_textColorCodes[5] = FrontendDisplay_PackRGB(128, 128, 255);
}

static int create_surfaces(void)
{
    // Exclusive level and the display mode are requested for a window too; attach_palette returns
    // a windowed display to DDSCL_NORMAL as the last step.
    if (g_directDraw->vtbl->SetCooperativeLevel(g_directDraw, g_hWnd,
                                                DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX) != DD_OK)
        return 0;
    if (g_directDraw->vtbl->SetDisplayMode(g_directDraw, FRONTEND_SCREEN_WIDTH, FRONTEND_SCREEN_HEIGHT,
                                           (DWORD)g_displayBpp, 0, 0) != DD_OK)
        return 0;
    if (!create_primary_surface()) return 0;
    create_front_surface();
    g_backBufferSurface = create_plain_surface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    if (!g_backBufferSurface) return 0;
    // This key is what the DDBLTFAST_SRCCOLORKEY copies in copy_list_to_front leave out, so back
    // buffer pixels of this value let the front surface show through.
    DDCOLORKEY key = {FRONTEND_BACK_BUFFER_COLOR_KEY, FRONTEND_BACK_BUFFER_COLOR_KEY};
    g_backBufferSurface->vtbl->SetColorKey(g_backBufferSurface, DDCKEY_SRCBLT, &key);
    start_3d_device();
    g_backBufferPitch = pitch_of(g_backBufferSurface);
    // In page flipping DirectDraw may place the background in video memory, so it can be lost and
    // is named in FrontendDisplay_RestoreLostSurfaces.
    DWORD background_caps = DDSCAPS_OFFSCREENPLAIN | (is_page_flipping() ? 0 : DDSCAPS_SYSTEMMEMORY);
    g_offscreenSurface = create_plain_surface(background_caps);
    if (!g_offscreenSurface) return 0;
    g_offscreenSurfacePitch = pitch_of(g_offscreenSurface);
    return attach_palette();
}

static void release_surface_set(void);

int32_t FrontendDisplay_InitSurfaces(void)
{
    if (!g_directDraw) return 0;
    // A set made before is the display's own: it goes before the new one is made in its place.
    release_surface_set();
    // A half-made set is released at once, so a failed start leaks nothing.
    if (!create_surfaces()) {
        FrontendDisplay_FreeSurfaces();
        return 0;
    }
    FrontendDisplay_FillTextColorCodes();
    if (g_SetCursorPos) g_SetCursorPos(0, 0);
    // Both surfaces are cleared before the first present, because the present copies the
    // background into the next frame and new surfaces hold undefined pixels.
    FrontendDisplay_ClearBackBuffer();
    FrontendDisplay_ClearOffscreenSurface();
    FrontendDisplay_PresentFrame();
    return 1;
}

static void release_surface(DDSurface **surface)
{
    if (*surface) (*surface)->vtbl->Release(*surface);
    *surface = nullptr;
}

static void stop_3d_device(void)
{
    if (!g_frontendD3DInitialized) return;
    // The flag may be 0 from the configuration while the device is alive. It is raised for the
    // teardown calls and lowered once the device is gone.
    g_useHardware3D = 1;
    RenderBatch_FreeDataPoolsThunk();
    D3DInfo_ReleaseAll();
    std3D_Close(0);
    std3D_Shutdown();
    g_useHardware3D = 0;
    g_frontendD3DInitialized = 0;
}

static void release_surface_set(void)
{
    // The device renders into the front surface, so it is shut down before the surfaces are
    // released.
    stop_3d_device();
    if (g_ddPalette) g_ddPalette->vtbl->Release(g_ddPalette);
    g_ddPalette = nullptr;
    release_surface(&g_offscreenSurface);
    release_surface(&g_backBufferSurface);
    // In full screen the front surface is the primary's attached buffer: its own reference goes
    // here, the primary's with the primary.
    release_surface(&g_frontSurface);
    release_surface(&g_primarySurface);
}

void FrontendDisplay_FreeSurfaces(void)
{
    // The unlock needs the surface, so it comes before the release. The pointers, pitches and lock
    // flag are then zeroed, so a later start does not take over addresses from the old set.
    FrontendDisplay_UnlockBackBuffer();
    release_surface_set();
    free(g_offscreenBackupBuffer);
    g_offscreenBackupBuffer = nullptr;
    free(g_frontendDisplayLifecycleScratch);
    g_frontendDisplayLifecycleScratch = nullptr;
    g_drawSurfacePtr = nullptr;
    g_drawSurfacePitch = 0;
    g_frontSurfacePitch = g_backBufferPitch = g_offscreenSurfacePitch = 0;
    g_backBufferLocked = 0;
    memset(&g_backBufferDesc, 0, sizeof g_backBufferDesc);
}

// ---- Display drivers ----------------------------------------------------------------------------

DDDevice *g_directDrawSecondary;
int32_t g_selectedDisplayDriver;
int32_t g_secondaryDirectDrawActive;
const DisplayDriverInfo g_displayDriverTable[] = {
    {"Kelvo D3D Renderer", nullptr, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}},
};
const int32_t g_displayDriverCount = (int32_t)(sizeof g_displayDriverTable / sizeof g_displayDriverTable[0]);
uint8_t g_frontendDisplaySavedPixelFormat555;

int32_t Frontend3D_SetRuntimeHardwareEnabled(int32_t enabled)
{
    // Without a started device the request is turned into 0, so hardware drawing cannot be
    // switched on before there is something to draw with.
    g_useHardware3D = g_frontendD3DInitialized ? enabled : 0;
    return 1;
}

const DisplayDriverInfo *FrontendDisplay_GetDriverTable(int32_t *out_count)
{
    if (out_count) *out_count = g_displayDriverCount;
    return g_displayDriverTable;
}

int32_t FrontendDisplay_DriverSupportsResolutionBpp(int32_t driver, int32_t resolution, int32_t depth)
{
    // The unsigned cast covers both ends in one test: -1 becomes 0xFFFFFFFF and is refused like an
    // index past the table.
    if ((uint32_t)driver >= (uint32_t)g_displayDriverCount) return 0;
    if ((uint32_t)resolution >= DISPLAY_DRIVER_RESOLUTIONS) return 0;
    const DisplayDriverInfo *info = &g_displayDriverTable[driver];
    if (depth == 8) return info->supports8Bpp[resolution];
    if (depth == 16) return info->supports16Bpp[resolution];
    return 0;
}

static void release_secondary(void)
{
    // The active object must not outlive the one it names.
    if (g_directDraw && g_directDraw == g_directDrawSecondary) g_directDraw = g_directDrawPrimary;
    if (g_directDrawSecondary) g_directDrawSecondary->vtbl->Release(g_directDrawSecondary);
    g_directDrawSecondary = nullptr;
    g_secondaryDirectDrawActive = 0;
}

int32_t FrontendDisplay_SelectDriver(int32_t index)
{
    // An unknown index and the current one both return 1 without a change, so the result does not
    // tell whether a driver was switched.
    if ((uint32_t)index >= (uint32_t)g_displayDriverCount || index == g_selectedDisplayDriver) return 1;
    release_secondary();
    g_selectedDisplayDriver = index;
    const GUID *device = g_displayDriverTable[index].deviceId;
    // A null deviceId means the primary object serves this driver, and no second one is created. A
    // failed creation leaves the active flag at 0, and
    // FrontendDisplay_SelectActiveDirectDrawDevice then falls back to the primary.
    if (device)
        g_secondaryDirectDrawActive =
            DirectDrawCreate(device, &g_directDrawSecondary, nullptr) == DD_OK && g_directDrawSecondary;
    return 1;
}

int32_t FrontendDisplay_SelectActiveDirectDrawDevice(void)
{
    if (g_secondaryDirectDrawActive && g_directDrawSecondary) {
        g_directDraw = g_directDrawSecondary;
        return 1;
    }
    g_directDraw = g_directDrawPrimary;
    return 0;
}

int32_t FrontendDisplay_SelectPrimaryDirectDrawDevice(void)
{
    g_directDraw = g_directDrawPrimary;
    return 1;
}

int32_t FrontendDisplay_IsSecondaryDirectDrawActive(void)
{
    // Tells which object is in use now, whereas g_secondaryDirectDrawActive tells that a second
    // one was created. The two differ after a return to the primary.
    return g_directDraw && g_directDraw == g_directDrawSecondary;
}

int32_t FrontendDisplay_SetWndProcMode(int32_t mode) { return mode; }

void FrontendDisplay_FlipDirectDrawToGDISurface(void)
{
    if (g_directDraw) g_directDraw->vtbl->FlipToGDISurface(g_directDraw);
}

DDDevice *FrontendDisplay_GetDirectDraw(void) { return g_directDraw; }

// ---- Release and re-creation --------------------------------------------------------------------

int32_t FrontendDisplay_ReleaseSurfaces(void)
{
    // The back buffer must already be unlocked: g_backBufferLocked is not cleared here, and a
    // later lock would hand out the released surface's pointer. The backup buffer is kept, unlike
    // in FrontendDisplay_FreeSurfaces.
    release_surface_set();
    if (g_directDraw) g_directDraw->vtbl->SetCooperativeLevel(g_directDraw, g_hWnd, DDSCL_NORMAL);
    return 1;
}

int32_t FrontendDisplay_ReleaseSurfacesForFlight(void)
{
    FrontendDisplay_UnlockBackBuffer();
    return FrontendDisplay_ReleaseSurfaces();
}

int32_t FrontendDisplay_ReinitSurfaces(void)
{
    if (g_directDrawSecondary)
        g_directDrawSecondary->vtbl->SetCooperativeLevel(g_directDrawSecondary, g_hWnd, DDSCL_NORMAL);
    // The creation moves the mouse to (0, 0), clears both surfaces and presents once.
    FrontendDisplay_InitSurfaces();
    // A failed creation leaves the pitch at 0 through FrontendDisplay_FreeSurfaces, so no buffer
    // is made then. The function still returns 1.
    if (!g_offscreenBackupBuffer && g_offscreenSurfacePitch > 0)
        g_offscreenBackupBuffer = (uint8_t *)calloc((size_t)g_offscreenSurfacePitch, FRONTEND_SCREEN_HEIGHT);
    return 1;
}

// The images whose pixels follow the display format, made again for a new one.
static void rebuild_format_images(void)
{
    FrontImage_FreeAtlasResources();
    FrontImage_InitAtlasSprites();
    FrontendCursor_FreeResources();
    FrontendCursor_LoadResources();
    FrontImage_RebuildPaletteCache();
}

// Releases the surfaces, makes the chosen object active and creates them again; 1 when the
// pixel format changed.
static int recreate_on(int32_t (*select_device)(void))
{
    uint8_t before = g_pixelFormat555;
    FrontendDisplay_ReleaseSurfaces();
    select_device();
    FrontendDisplay_InitSurfaces();
    return g_pixelFormat555 != before;
}

int32_t FrontendDisplay_SwitchDriver(int32_t variant)
{
    int was_locked = g_backBufferLocked;
    FrontendDisplay_UnlockBackBuffer();
    int32_t driver = Config_GetDisplayDriverIndex(variant);
    int changed = 0;
    if (driver != 0 && driver != g_selectedDisplayDriver) {
        uint8_t before = g_pixelFormat555;
        // The surfaces belong to the object that made them, so they go before
        // FrontendDisplay_SelectDriver may release it. Only then is the new object made active and
        // a new set created.
        FrontendDisplay_ReleaseSurfaces();
        FrontendDisplay_SelectDriver(driver);
        FrontendDisplay_SelectActiveDirectDrawDevice();
        FrontendDisplay_InitSurfaces();
        changed = g_pixelFormat555 != before;
    } else if (driver != 0) {
        // The driver is already chosen but the primary is in use, as after
        // FrontendDisplay_RestorePrimaryDriver: its object still exists and just has to be made
        // active again.
        if (!FrontendDisplay_IsSecondaryDirectDrawActive())
            changed = recreate_on(FrontendDisplay_SelectActiveDirectDrawDevice);
    } else if (FrontendDisplay_IsSecondaryDirectDrawActive()) {
        changed = recreate_on(FrontendDisplay_SelectPrimaryDirectDrawDevice);
    }
    if (changed) rebuild_format_images();
    if (was_locked) g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    return 1;
}

int32_t FrontendDisplay_RestorePrimaryDriver(void)
{
    int was_locked = g_backBufferLocked;
    FrontendDisplay_UnlockBackBuffer();
    // g_selectedDisplayDriver and the second object are left alone, so
    // FrontendDisplay_SwitchDriver can return to that driver without creating it anew.
    if (g_directDraw != g_directDrawPrimary && recreate_on(FrontendDisplay_SelectPrimaryDirectDrawDevice))
        rebuild_format_images();
    if (was_locked) g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    return 1;
}

// ---- Borrowed surfaces --------------------------------------------------------------------------

static DDSURFACEDESC desc_of(DDSurface *surface)
{
    DDSURFACEDESC desc = {};
    desc.dwSize = KELVO_DDSURFACEDESC_SIZE;
    surface->vtbl->GetSurfaceDesc(surface, &desc);
    return desc;
}

static int at_least(const DDSURFACEDESC *desc, int32_t width, int32_t height)
{
    return (int64_t)desc->dwWidth >= width && (int64_t)desc->dwHeight >= height && desc->lPitch > 0;
}

static void rebuild_blend_tables(void)
{
    FrontImage_BuildAtlasBlendLut();
    FrontImage_RebuildPaletteCache();
}

int32_t FrontendDisplay_AttachExternalSurfaces(DDSurface *primary, DDSurface *front, DDSurface *back,
                                               DDSurface *background, int32_t width, int32_t height)
{
    // The 640x480 picture and its presents are drawn into these: smaller ones would be overrun.
    if (!primary || !front || !back || !background) return 0;
    if (width < FRONTEND_SCREEN_WIDTH || height < FRONTEND_SCREEN_HEIGHT) return 0;
    DDSURFACEDESC front_desc = desc_of(front), back_desc = desc_of(back), background_desc = desc_of(background);
    if (!at_least(&front_desc, width, height) || !at_least(&back_desc, FRONTEND_SCREEN_WIDTH, FRONTEND_SCREEN_HEIGHT) ||
        !at_least(&background_desc, FRONTEND_SCREEN_WIDTH, FRONTEND_SCREEN_HEIGHT))
        return 0;
    // The checks and this allocation come before the first global is written, so a refused set of
    // surfaces leaves the display as it was.
    uint8_t *backup = (uint8_t *)calloc((size_t)background_desc.lPitch, FRONTEND_SCREEN_HEIGHT);
    if (!backup) return 0;
    // The pointers are stored without taking references, and the old ones are overwritten without
    // a release. The display's own set must be released beforehand, and
    // FrontendDisplay_DetachExternalSurfaces must run before a call that releases the set.
    g_primarySurface = primary;
    g_frontSurface = front;
    g_backBufferSurface = back;
    g_offscreenSurface = background;
    g_frontSurfacePitch = front_desc.lPitch;
    g_backBufferPitch = back_desc.lPitch;
    g_offscreenSurfacePitch = background_desc.lPitch;
    DDSURFACEDESC primary_desc = desc_of(primary);
    g_frontendDisplaySavedPixelFormat555 = g_pixelFormat555;
    g_pixelFormat555 = (primary_desc.ddpfPixelFormat.dwGBitMask & 0x400u) == 0;
    if (g_pixelFormat555 != g_frontendDisplaySavedPixelFormat555) rebuild_blend_tables();
    g_drawSurfacePitch = g_backBufferPitch;
    free(g_offscreenBackupBuffer);
    g_offscreenBackupBuffer = backup;
    // Centres the picture on a larger front surface: 800x600 gives an offset of (80, 60), and
    // 640x480 gives (0, 0).
    g_presentBlitX = (width - FRONTEND_SCREEN_WIDTH) >> 1;
    g_presentBlitY = (height - FRONTEND_SCREEN_HEIGHT) >> 1;
    return 1;
}

int32_t FrontendDisplay_DetachExternalSurfaces(void)
{
    // The lender releases its surfaces itself.
    g_primarySurface = g_frontSurface = g_backBufferSurface = g_offscreenSurface = nullptr;
    g_presentBlitX = g_presentBlitY = 0;
    if (g_pixelFormat555 != g_frontendDisplaySavedPixelFormat555) rebuild_blend_tables();
    free(g_offscreenBackupBuffer);
    g_offscreenBackupBuffer = nullptr;
    return 1;
}

uint8_t *FrontendDisplay_LockSurfaceForFlight(void)
{
    // With hardware 3D off, or no front surface, the current draw pointer is returned and no new
    // lock is taken. Otherwise the front surface is locked, and
    // FrontendDisplay_UnlockSurfaceForFlight has to follow.
    if (!g_frontSurface || !Config_GetSinglePlayerHardware3D()) return g_drawSurfacePtr;
    DDSURFACEDESC desc;
    if (lock_with_retries(g_frontSurface, &desc, 0) != DD_OK) return nullptr;
    return (uint8_t *)desc.lpSurface;
}

int32_t FrontendDisplay_UnlockSurfaceForFlight(void)
{
    if (g_frontSurface && Config_GetSinglePlayerHardware3D() == 1)
        g_frontSurface->vtbl->Unlock(g_frontSurface, nullptr);
    return 1;
}

int32_t FrontendDisplay_GetFrontendOrFlightDrawPitch(void)
{
    // Must be used with the pointer from FrontendDisplay_LockSurfaceForFlight: front surface
    // pixels stepped with the back buffer's pitch would come out skewed.
    if (g_frontSurface && Config_GetSinglePlayerHardware3D() == 1) return g_frontSurfacePitch;
    return g_drawSurfacePitch;
}

int Display_IsPixelFormat555(void)
{
    // The order matters: a model loaded for hardware follows the texture format, whatever the
    // screen uses. After that comes the front end's surface format, and last the format code.
    if (g_loadingModel && g_useHardware3D) return ModelTexture_IsHardwareFormat555();
    if (g_flightRenderToFrontend) return g_pixelFormat555;
    return g_pixelFormatCode == 555;
}

// ---- Mouse position ---------------------------------------------------------------------------

void FrontendDisplay_SetCursorPos(int32_t x, int32_t y)
{
    int32_t canvas_x = 0, canvas_y = 0;
    // Callers give positions in the classic 640x480 picture, which are converted to canvas
    // coordinates before the mouse is moved.
    QorPresentation_FromClassic(x, y, &canvas_x, &canvas_y);
    Kelvo_WarpMouseLogical(canvas_x, canvas_y);
}

int32_t FrontendDisplay_ShowGameMessageBox(const char *) { return 0; }
