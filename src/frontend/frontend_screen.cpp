/*
 * Runs the top level of a stack of screens once per frame and lets a screen be replaced, covered
 * or uncovered. A push stores the clip rectangle, frame number and covered pixels in the level
 * below, and a pop puts them back from there. Modals are ordinary pushed levels with a cleanup
 * stack and a status on top: begin one, tick it until it reports a non-zero status, then end it.
 * The frame counter ties these together, since RunFrame adds one after each update and a level
 * change sets it so that the new update starts at 0.
 */
#include "frontend/frontend_screen.h"

#include <stdlib.h>
#include <string.h>

#include "audio/frontend_sound.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_text.h"
#include "host/snapshot/snapshot.h"

FrontendScreenState g_screenStates[FRONTEND_SCREEN_SLOTS];
int32_t g_screenStackTop;
int32_t g_frameCounter;
int32_t g_screenCallbacksDirty;
FrontendScreenUpdateFn g_pendingScreenUpdateFn;
FrontendRect g_pendingScreenRect;
int32_t g_pendingScreenHasRect;
int32_t g_modalScreenActive;
int32_t g_modalScreenDepth;
// Needs an explicit start value, because zero would read as FRONTEND_MODAL_RUNNING.
int32_t g_modalScreenStatus = FRONTEND_MODAL_NONE;
FrontendScreenCleanupFn g_modalScreenCleanupFns[FRONTEND_MODAL_DEPTH];
int32_t g_frontendScreenRunFrameActive;

// Null when the index is outside the stack; FrontendScreen_SetCallbacks then does nothing and
// FrontendScreen_RunFrame returns 0.
static FrontendScreenState *top_level(void)
{
    if (g_screenStackTop < 0 || g_screenStackTop >= FRONTEND_SCREEN_SLOTS) return nullptr;
    return &g_screenStates[g_screenStackTop];
}

void FrontendScreen_SetCallbacks(FrontendScreenUpdateFn update, FrontendScreenExitFn exit)
{
    FrontendScreenState *level = top_level();
    if (!level) return;
    level->update = update;
    level->exit = exit;
    // When a room calls this from its update, RunFrame finds the flag afterwards and runs the exit
    // it read beforehand, which is the old room's.
    g_screenCallbacksDirty = 1;
    g_frameCounter = -1;
}

int FrontendScreen_QueuePush(FrontendScreenUpdateFn update, const FrontendRect *rect)
{
    // There is one slot, so a second request before the end of the frame replaces the first. The
    // rectangle is copied and need not outlive the call.
    g_pendingScreenUpdateFn = update;
    g_pendingScreenHasRect = rect != nullptr;
    if (rect) g_pendingScreenRect = *rect;
    return 1;
}

// ---- Saved pixels -------------------------------------------------------------------------------

// The background surface while presenting rebuilds from it, else the back buffer, as the draw
// target; the end puts the back buffer's lock and the caller's draw target back as they were.
struct SurfaceAccess {
    uint8_t *saved_ptr;
    int32_t saved_pitch;
    // Tells end_access whether the back buffer was already locked by the caller and so must stay
    // locked.
    uint8_t back_was_locked;
    uint8_t background;
};

static uint8_t *begin_access(SurfaceAccess *a)
{
    // Saved before any lock is taken, since drawing goes through these same globals while the
    // access lasts. Each begin_access needs its end_access, even when it gave null.
    a->saved_ptr = g_drawSurfacePtr;
    a->saved_pitch = g_drawSurfacePitch;
    a->back_was_locked = g_backBufferLocked;
    a->background = g_offscreenRestoreEnabled != 0;
    if (a->background) return FrontendDisplay_LockOffscreenSurface() ? g_drawSurfacePtr : nullptr;
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    return g_drawSurfacePtr;
}

static void end_access(const SurfaceAccess *a, int32_t copy_to_backup)
{
    if (a->background) FrontendDisplay_UnlockOffscreenSurface(copy_to_backup);
    if (!a->back_was_locked) FrontendDisplay_UnlockBackBuffer();
    // Put back last, after the unlock calls, so the caller goes on drawing where it did before.
    g_drawSurfacePtr = a->saved_ptr;
    g_drawSurfacePitch = a->saved_pitch;
}

static void free_saved(FrontImageFrame *saved)
{
    free(saved->pixels);
    // A zeroed record has dataSize 0, which FrontendScreen_PopState takes as nothing to draw back,
    // and its null pointer makes a repeated call harmless.
    memset(saved, 0, sizeof *saved);
}

// The covered pixels row by row, or null when they cannot be had.
static uint8_t *capture(const FrontendRect *r, int32_t w, int32_t h, int32_t bytes_per_pixel)
{
    uint8_t *copy = (uint8_t *)malloc((size_t)w * (size_t)h * (size_t)bytes_per_pixel);
    if (!copy) return nullptr;
    SurfaceAccess access;
    const uint8_t *src = begin_access(&access);
    size_t row_bytes = (size_t)w * (size_t)bytes_per_pixel;
    for (int32_t y = 0; y < h; y++) {
        uint8_t *dst = copy + (size_t)y * row_bytes;
        // A surface that cannot be locked does not fail the capture: the copy is filled with zeros
        // and the push goes ahead. Only a failed allocation gives null.
        if (src)
            memcpy(dst, src + (ptrdiff_t)(r->y0 + y) * g_drawSurfacePitch + (ptrdiff_t)r->x0 * bytes_per_pixel,
                   row_bytes);
        else
            memset(dst, 0, row_bytes);
    }
    end_access(&access, 0);
    return copy;
}

static void restore(const FrontImageFrame *saved, const FrontendRect *r)
{
    SurfaceAccess access;
    uint8_t *dst = begin_access(&access);
    size_t row_bytes = (size_t)saved->width * 2;
    // The format follows save_covered: 8-bit pixels were compressed there and go back through the
    // blitter, while 16-bit pixels are raw rows copied straight in. The size test keeps the copy
    // from reading past the saved data.
    if (dst && g_displayBpp == 8) {
        FrontImage_BlitOpaque(saved, r->x0, r->y0);
    } else if (dst && g_displayBpp == 16 && !saved->isRle && (size_t)saved->dataSize >= row_bytes * saved->height) {
        for (int32_t y = 0; y < saved->height; y++)
            memcpy(dst + (ptrdiff_t)(r->y0 + y) * g_drawSurfacePitch + (ptrdiff_t)r->x0 * 2,
                   saved->pixels + (size_t)y * row_bytes, row_bytes);
    }
    end_access(&access, 1);
}

// ---- Levels -------------------------------------------------------------------------------------

static void clamp_to_screen(FrontendRect *r)
{
    if (r->x0 < 0) r->x0 = 0;
    if (r->y0 < 0) r->y0 = 0;
    if (r->x1 > FRONTEND_SCREEN_WIDTH - 1) r->x1 = FRONTEND_SCREEN_WIDTH - 1;
    if (r->y1 > FRONTEND_SCREEN_HEIGHT - 1) r->y1 = FRONTEND_SCREEN_HEIGHT - 1;
}

static int save_covered(FrontendScreenState *level, FrontendRect *rect)
{
    clamp_to_screen(rect);
    // A rectangle wholly off the screen ends up here: x from 700 to 750 clamps only its right edge
    // to 639, leaving 700 to 639, which is empty.
    if (rect->x1 < rect->x0 || rect->y1 < rect->y0) return 0;
    level->coveredRect = *rect;
    // Both edges are inclusive, hence the added one: x from 630 to 700 clamps to 630 to 639 and
    // gives a width of 10.
    int32_t w = rect->x1 - rect->x0 + 1, h = rect->y1 - rect->y0 + 1, bytes = g_displayBpp == 8 ? 1 : 2;
    uint8_t *pixels = capture(rect, w, h, bytes);
    if (!pixels) return 0;
    QorSnapshot_EmitSurfaceEvent(QOR_SURFACE_STATE_PUSHED, rect->x0, rect->y0, rect->x1, rect->y1);
    FrontImageFrame *saved = &level->savedBackground;
    free_saved(saved);
    saved->width = w;
    saved->height = h;
    saved->dataSize = w * h * bytes;
    saved->pixels = pixels;
    if (bytes == 1) {
        FrontendDraw_RectAssign(&saved->bounds, 0, 0, w - 1, h - 1);
        FrontImage_CompressRLE(saved);
    }
    if (g_offscreenRestoreEnabled) FrontendDisplay_SaveBackBuffer();
    return 1;
}

int FrontendScreen_PushState(FrontendScreenUpdateFn update, FrontendRect *rect)
{
    int32_t n = g_screenStackTop;
    if (n < 0 || n > FRONTEND_SCREEN_SLOTS - 2) return 0;
    FrontendScreenState *level = &g_screenStates[n];
    // Written into the level being covered. If the push fails below, these values do no harm,
    // because they are read only once the stack top has moved up.
    level->savedFrameCounter = g_frameCounter;
    FrontendDisplay_GetScreenClipRect(&level->savedClipRect);
    FrontendRect whole = {0, 0, FRONTEND_SCREEN_WIDTH - 1, FRONTEND_SCREEN_HEIGHT - 1};
    if (rect) {
        if (!save_covered(level, rect)) return 0;
    } else {
        // Drops pixels left from an earlier push, so that the pop has nothing to draw back.
        free_saved(&level->savedBackground);
        rect = &whole;
    }
    FrontendDisplay_SetScreenClipRect640x480(rect);
    g_frameCounter = -1;
    g_screenStackTop = n + 1;
    g_screenStates[n + 1].update = update;
    return 1;
}

void FrontendScreen_PopState(void)
{
    int32_t n = g_screenStackTop;
    if (n <= 0 || n >= FRONTEND_SCREEN_SLOTS) return;
    FrontendScreenState *below = &g_screenStates[n - 1];
    // The closing level's clip is lifted before its covered pixels are drawn back; the clip of the
    // level below is set again afterwards.
    FrontendDisplay_ResetScreenClipRect();
    if (below->savedBackground.dataSize > 0 && below->savedBackground.pixels) {
        const FrontendRect *r = &below->coveredRect;
        QorSnapshot_EmitSurfaceEvent(QOR_SURFACE_STATE_POPPED, r->x0, r->y0, r->x1, r->y1);
        restore(&below->savedBackground, r);
    }
    free_saved(&below->savedBackground);
    FrontendDisplay_SetScreenClipRect640x480(&below->savedClipRect);
    g_screenStackTop = n - 1;
    // The level below resumes its own count. If the pop happens inside a running frame, RunFrame
    // still adds one: a saved 40 becomes 41.
    g_frameCounter = below->savedFrameCounter;
}

// ---- Modals -------------------------------------------------------------------------------------

static void count_fade_down(void)
{
    if (g_glyphScratchTtl > 0) g_glyphScratchTtl--;
}

int FrontendScreen_BeginModalWithCleanup(FrontendScreenUpdateFn update, FrontendRect *rect,
                                         FrontendScreenCleanupFn cleanup)
{
    // A full modal stack is refused without touching the status, unlike a failed push, which sets
    // FRONTEND_MODAL_OPEN_FAILED.
    if (g_modalScreenDepth < 0 || g_modalScreenDepth >= FRONTEND_MODAL_DEPTH) return 0;
    // An update that opens a modal runs with the back buffer locked; it is released here so that
    // the capture in the push takes its own lock.
    FrontendDisplay_UnlockBackBuffer();
    if (!FrontendScreen_PushState(update, rect)) {
        g_modalScreenStatus = FRONTEND_MODAL_OPEN_FAILED;
        return 0;
    }
    // Either way the modal's update first sees 0: a running frame still counts on by one.
    g_frameCounter = g_frontendScreenRunFrameActive ? -1 : 0;
    Joystick_ClearReleaseLatches();
    count_fade_down();
    FrontendMouse_ClearClicks();
    g_modalScreenActive = 1;
    g_modalScreenStatus = FRONTEND_MODAL_RUNNING;
    // Stored even when null, so that cleanup slots and open modals stay paired one to one.
    g_modalScreenCleanupFns[g_modalScreenDepth++] = cleanup;
    return 1;
}

int FrontendScreen_BeginModal(FrontendScreenUpdateFn update, FrontendRect *rect)
{
    return FrontendScreen_BeginModalWithCleanup(update, rect, nullptr);
}

void FrontendScreen_EndModal(void)
{
    if (!g_modalScreenActive) return;
    FrontendScreenCleanupFn cleanup = nullptr;
    if (g_modalScreenDepth > 0) {
        if (g_modalScreenDepth > FRONTEND_MODAL_DEPTH) g_modalScreenDepth = FRONTEND_MODAL_DEPTH;
        g_modalScreenDepth--;
        // The depth has already dropped, so it now indexes the modal being closed: depth 2 becomes
        // 1 and slot 1 is taken.
        cleanup = g_modalScreenCleanupFns[g_modalScreenDepth];
        g_modalScreenCleanupFns[g_modalScreenDepth] = nullptr;
    }
    Keyboard_FlushCharBuffer();
    FrontendScreen_PopState();
    // The draw target is set again after the pop, so the cleanup and the code that follows draw
    // into the back buffer.
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    FrontendMouse_ClearClicks();
    if (cleanup) cleanup();
    // Tested after the cleanup, which may itself have opened another modal. Any modal still open
    // goes back to running, whatever status the closed one had left.
    if (g_modalScreenDepth <= 0) {
        g_modalScreenDepth = 0;
        g_modalScreenActive = 0;
        g_modalScreenStatus = FRONTEND_MODAL_NONE;
    } else {
        g_modalScreenActive = 1;
        g_modalScreenStatus = FRONTEND_MODAL_RUNNING;
    }
}

void FrontendScreen_ResetModals(void)
{
    // Each open modal pushed one level; those go without drawing back what they covered, whose
    // surface may be gone.
    for (int32_t d = g_modalScreenDepth; d > 0 && g_screenStackTop > 0 && g_screenStackTop < FRONTEND_SCREEN_SLOTS;
         --d) {
        // The counter ends as the lowest covered level saved it. With two modals over level 1, the
        // top goes from 3 to 1 and the count comes from level 1.
        FrontendScreenState *below = &g_screenStates[--g_screenStackTop];
        free_saved(&below->savedBackground);
        g_frameCounter = below->savedFrameCounter;
    }
    // The cleanups are forgotten, not run.
    memset(g_modalScreenCleanupFns, 0, sizeof g_modalScreenCleanupFns);
    g_modalScreenActive = 0;
    g_modalScreenDepth = 0;
    g_modalScreenStatus = FRONTEND_MODAL_NONE;
}

int FrontendScreen_IsModalActive(void) { return g_modalScreenDepth > 0; }
int32_t FrontendScreen_GetModalStatus(void) { return g_modalScreenStatus; }

// ---- Frames -------------------------------------------------------------------------------------

int FrontendScreen_RunFrame(void)
{
    FrontendScreenState *level = top_level();
    if (!level || !level->update) return 0;
    FrontendCursor_SetLabel(nullptr);
    // The scratch buffer is wiped at the start of each frame while the count lasts;
    // count_fade_down takes one off at the end of the frame and when a modal opens.
    if (g_glyphScratchTtl > 0) memset(g_glyphScratchBuffer, 0, sizeof g_glyphScratchBuffer);
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    if (!g_drawSurfacePtr) return 0;

    g_frontendScreenRunFrameActive = 1;
    // Read before the update: a room that hands over runs its own exit, not its successor's.
    FrontendScreenExitFn exit = level->exit;
    int result = level->update(g_frameCounter);
    // An update that returns 2 without changing callbacks skips the exit.
    if (g_screenCallbacksDirty || result == 1) {
        g_screenCallbacksDirty = 0;
        if (exit) exit(g_frameCounter);
    }
    g_frontendScreenRunFrameActive = 0;
    FrontendDisplay_UnlockBackBuffer();
    FrontendDisplay_ClearReactivatedFlag();

    if (g_pendingScreenUpdateFn) {
        // The slot is emptied before the push, so a push that fails is not tried again next frame.
        // It sets the counter to -1, and the increment below brings it to 0 for the new level.
        FrontendScreenUpdateFn pending = g_pendingScreenUpdateFn;
        g_pendingScreenUpdateFn = nullptr;
        FrontendScreen_PushState(pending, g_pendingScreenHasRect ? &g_pendingScreenRect : nullptr);
    }
    // Drawn after the queued push, so this frame's cursor is not among the pixels that push saved.
    if (g_cursorVisible == 1) FrontendCursor_Draw();

    g_frameCounter++;
    Joystick_ClearReleaseLatches();
    count_fade_down();
    FrontendMouse_ClearAllClicks();
    return result;
}

int FrontendScreen_TickModal(void)
{
    if (!FrontendScreen_IsModalActive()) return FRONTEND_MODAL_NONE;
    if (g_modalScreenStatus != FRONTEND_MODAL_RUNNING) return g_modalScreenStatus;
    int result = FrontendScreen_RunFrame();
    // Any other result, including 0 from a frame that could not run, leaves the modal running to
    // be ticked again. A 1 or 2 is only recorded; the caller still has to call
    // FrontendScreen_EndModal to close the level.
    if (result != 1 && result != 2) return 0;
    g_modalScreenStatus = result;
    return result;
}

void FrontendScreen_PrepareFlightModal(void)
{
    // Opens no modal itself; the caller begins one afterwards. FrontendColor_Init comes before the
    // glyph background, which is given g_colorNearBlack as it stands at that point.
    Keyboard_FlushCharBuffer();
    FrontendCursor_LoadResources();
    FrontImage_RebuildPaletteCache();
    FrontendColor_Init();
    FrontendText_SetGlyphGradientBg(g_colorNearBlack);
    FrontendSound_LoadList("sfx\\sfx.lst");
    FrontendCursor_Show();
}
