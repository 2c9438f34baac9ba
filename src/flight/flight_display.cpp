/*
 * Creates the DirectDraw surfaces the flight draws into, gives out their pixels under a counted
 * lock, and shows finished frames by a page flip or a centred copy. FlightDisplay_Init must
 * succeed first; drawing then runs between FlightSurface_Lock and FlightSurface_Unlock, and
 * software frames pass from the offscreen surface to the back buffer before the flip. The lock
 * count, pixel pointers, pitch and row table are globals shared with the drawing code. Front-end
 * modals borrow the surfaces and hand them back before those are released. Prompts and alert boxes
 * save the pixels beneath them, draw, present, and later restore.
 */
#include "flight/flight_display.h"

#include <stdio.h>
#include <string.h>

#include "audio/sound.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/sw3d.h"
#include "combat/debris.h"
#include "combat/effects.h"
#include "combat/starfield.h"
#include "flight/fe_disk_io.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_input.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "host/runtime/debug.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/memory.h"
#include "host/runtime/time.h"
#include "legacy_api/ddraw.h"
#include "mission/mission.h"
#include "net/net_session.h"
#include "options/dinput.h"
#include "options/game_config.h"

// Exclusive mode was taken by another application.
#define FLIGHT_DDERR_NOEXCLUSIVEMODE ((HRESULT)0x887600E1u)
// The _FPU values are the plain ones plus 0x800: 0x851 is 0x51 with that bit, and 0x808 is 0x8
// with it. Callers try the _FPU form first and fall back to the plain one when it is refused.
enum {
    COOP_EXCLUSIVE_FPU = 0x851,
    COOP_EXCLUSIVE = 0x51,
    COOP_NORMAL_FPU = 0x808,
    COOP_NORMAL = 0x8,
    LOCK_NO_SYSLOCK = 0x800,
    ROP_SRCCOPY = 0xCC0020,
};

// The display size is the screen mode and the surface size is the picture drawn. They can differ,
// for instance after choose_display_mode falls back to a larger mode, and the picture is then
// centred.
int32_t g_flightDisplayWidth = 640, g_flightDisplayHeight = 480;
int32_t g_surfaceWidth = 640, g_surfaceHeight = 480;
int32_t g_renderTargetWidth = 640;
int32_t g_flightResolutionMode;
int32_t g_flight16bppBytesPerPixel = 2;
int32_t g_flightFullscreen = 1, g_flightPageFlip = 1;
int32_t g_flightConfFlicker;

DDSurface *g_flightPrimarySurface, *g_flightBackBufferSurface, *g_flightOffscreenSurface;
DDSurface *g_flightOverlayOffscreenSurface, *g_flightOverlayBackBufferSurface;

// Nesting depth of FlightSurface_Lock. The real surface lock is taken when it goes from 0 to 1 and
// released when it returns to 0.
int32_t g_surfaceLockCount;
// After a centred lock g_surfacePixels and g_flightSwFramebufferBase point at the picture's first
// pixel, while g_swFramebufferBase keeps the start of the whole surface.
uint8_t *g_surfacePixels, *g_swFramebufferBase, *g_flightSwFramebufferBase;
int32_t g_flightPrimaryPitch;
uint32_t g_flightLineOffsetTable[FLIGHT_LINE_TABLE_ROWS], g_flightAltLineOffsetTable[FLIGHT_LINE_TABLE_ROWS];
uint32_t *g_flightLineBufferTable = g_flightLineOffsetTable;
int32_t *g_flightLinePitchPtr = &g_surfacePitch;
int32_t g_flightAltLinePitch;
int32_t g_flightViewport480ByteSpan;
uint8_t g_flightDisplaySurfacesActive;
// In software mode this makes lock_target choose the offscreen surface instead of the back buffer.
// It must hold the same value at a lock and at the matching unlock.
uint8_t g_flightLockBackBufferForHudDraw;

int32_t g_flightFrontendModalActive;
int64_t g_flightFrontendModalNextFrameElapsedUs;
uint8_t g_flightFrontendModalSavedSound3DEnabled;
uint8_t *g_flightAlertBoxSavedPixels;
int32_t g_flightAlertBoxSavedBytes;
uint32_t g_flightFlickerLastSyncTimeMs;
int32_t g_flightFlickerRefreshRateScale;
char g_flightDisplayDebugMsgBuffer[256];

// ---- Set-up ----

static void release(DDSurface **s)
{
    // The pointer is cleared after the release, so a second call on the same variable does
    // nothing.
    if (*s) (*s)->vtbl->Release(*s);
    *s = nullptr;
}

// In full screen without page flipping the back buffer and the primary are the same surface. It is
// released twice here, which matches the extra AddRef taken in FlightDisplay_Init.
static void release_display_surfaces(void)
{
    release(&g_flightOffscreenSurface);
    release(&g_flightBackBufferSurface);
    release(&g_flightPrimarySurface);
}

// A colour fill over the whole surface; a lost surface restores the primary and ends it.
enum { FLIGHT_FILL_BUSY_TRIES = 64 };

void FlightDisplay_FillSurface(DDSurface *s, uint32_t colour)
{
    if (!s) return;
    DDBLTFX fx;
    memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = colour;
    // A surface that stays busy is given up after a bounded number of tries, never waited on for ever.
    for (int tries = 1;; tries++) {
        const HRESULT hr = s->vtbl->Blt(s, nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
        // tries starts at 1, so a surface that stays busy gets 64 Blt calls in all, and the 64th
        // busy reply falls through to the return.
        if (hr == DDERR_WASSTILLDRAWING && tries < FLIGHT_FILL_BUSY_TRIES) continue;
        if (hr == DDERR_SURFACELOST && g_flightPrimarySurface)
            g_flightPrimarySurface->vtbl->Restore(g_flightPrimarySurface);
        return;
    }
}

static void clear_surface(DDSurface *s) { FlightDisplay_FillSurface(s, 0); }

static DDSurface *create_surface(DDDevice *dd, uint32_t caps, int32_t width, int32_t height, uint32_t back_buffers)
{
    DDSURFACEDESC d;
    memset(&d, 0, sizeof d);
    d.dwSize = KELVO_DDSURFACEDESC_SIZE;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = caps;
    // A width of 0 leaves the size out of the request. The primary surface is created this way,
    // since its size comes from the display mode.
    if (width > 0) d.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT, d.dwWidth = (DWORD)width, d.dwHeight = (DWORD)height;
    if (back_buffers) d.dwFlags |= DDSD_BACKBUFFERCOUNT, d.dwBackBufferCount = back_buffers;
    DDSurface *s = nullptr;
    return dd->vtbl->CreateSurface(dd, &d, &s, nullptr) == DD_OK ? s : nullptr;
}

// Describes the surface: its pitch, and 565 or 555 from an RGB format's green mask.
static int32_t describe(DDSurface *s, int32_t *out_pitch)
{
    DDSURFACEDESC d;
    memset(&d, 0, sizeof d);
    d.dwSize = KELVO_DDSURFACEDESC_SIZE;
    // The result is 0 when the surface cannot be described, 8 for a palette format, 16 for an RGB
    // one and -1 for the rest. The pitch is written only when the description succeeds.
    if (s->vtbl->GetSurfaceDesc(s, &d) != DD_OK) return 0;
    *out_pitch = d.lPitch;
    if (d.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) return 8;
    if (d.ddpfPixelFormat.dwFlags & DDPF_RGB) {
        // Bit 0x400 tells the two layouts apart: the green mask of 565 is 0x07E0, which contains
        // it, and that of 555 is 0x03E0, which does not.
        g_pixelFormatCode = (d.ddpfPixelFormat.dwGBitMask & 0x400) ? 565 : 555;
        return 16;
    }
    return -1;
}

// Returns 0 so that set-up steps can end with "return fail_setup(n)". The number names the step: 2
// cooperative level, 3 display mode, 4 primary, 5 back buffer, 6 offscreen surface, 7 return to
// normal mode.
static int32_t fail_setup(int32_t error)
{
    snprintf(g_flightDisplayDebugMsgBuffer, sizeof g_flightDisplayDebugMsgBuffer, "___CleanupAndExit  err = %d\n",
             error);
    DebugPrintf("%s", g_flightDisplayDebugMsgBuffer);
    release_display_surfaces();
    NetSession_Shutdown();
    DebugPrintf("%s: %s", "ERROR", "Game could not start");
    return 0;
}

static int set_mode(DDDevice *dd, int32_t w, int32_t h)
{
    return dd->vtbl->SetDisplayMode(dd, (DWORD)w, (DWORD)h, 16, 0, 0) == DD_OK;
}

// Full screen falls back from 320 to 512x384 and 640x480, and from 512 to 640x480.
static int choose_display_mode(DDDevice *dd)
{
    // The pointers write straight to the display globals, so a fallback changes the display size
    // but not the surface size. A 320 wide picture on a 640 wide fallback mode is then centred
    // with 160 pixels on each side.
    int32_t *w = &g_flightDisplayWidth, *h = &g_flightDisplayHeight;
    if (set_mode(dd, *w, *h)) return 1;
    if (!g_flightFullscreen) return 0;
    if (*w == 320) {
        if (set_mode(dd, 512, 384)) return *w = 512, *h = 384, 1;
        if (set_mode(dd, 640, 480)) return *w = 640, *h = 480, 1;
        // When the larger modes fail too, the globals go back to the small size before failure is
        // reported.
        return *w = 320, *h = 240, 0;
    }
    if (*w == 512) {
        if (set_mode(dd, 640, 480)) return *w = 640, *h = 480, 1;
        return *w = 512, *h = 384, 0;
    }
    return 0;
}

int32_t FlightDisplay_Init(void)
{
    DDDevice *dd = g_directDraw;
    if (!dd) return fail_setup(2);
    if (dd->vtbl->SetCooperativeLevel(dd, g_hWnd, COOP_EXCLUSIVE_FPU) != DD_OK &&
        dd->vtbl->SetCooperativeLevel(dd, g_hWnd, COOP_EXCLUSIVE) != DD_OK)
        return fail_setup(2);
    if (!choose_display_mode(dd)) return fail_setup(3);
    const uint32_t device_cap = g_useHardware3D ? DDSCAPS_3DDEVICE : 0;
    int32_t pitch = 0;
    if (g_flightFullscreen) {
        const uint32_t caps =
            g_flightPageFlip ? DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX : DDSCAPS_PRIMARYSURFACE;
        g_flightPrimarySurface = create_surface(dd, caps | device_cap, 0, 0, g_flightPageFlip ? 1 : 0);
        if (!g_flightPrimarySurface) return fail_setup(4);
        // Sets a default that describe() replaces when the primary turns out to be an RGB surface.
        g_pixelFormatCode = 565;
        if (describe(g_flightPrimarySurface, &pitch) == 8) DebugPrintf("8-bit screen surface!");
        g_flightPrimaryPitch = g_surfacePitch = pitch;
        clear_surface(g_flightPrimarySurface);
        if (g_flightPageFlip) {
            // With page flipping the back buffer is not created separately: it came with the
            // primary as part of the flip chain and is only fetched here.
            DDSCAPS back = {DDSCAPS_BACKBUFFER};
            if (g_flightPrimarySurface->vtbl->GetAttachedSurface(g_flightPrimarySurface, &back,
                                                                 &g_flightBackBufferSurface) != DD_OK)
                return fail_setup(5);
            clear_surface(g_flightBackBufferSurface);
        } else {
            g_flightBackBufferSurface = g_flightPrimarySurface;
            // The back buffer is a second name for the primary here, so it needs its own
            // reference. Without it the second release at shutdown would hit a surface already
            // gone.
            g_flightPrimarySurface->vtbl->AddRef(g_flightPrimarySurface);
        }
    } else {
        g_flightPrimarySurface = create_surface(dd, DDSCAPS_PRIMARYSURFACE, 0, 0, 0);
        if (!g_flightPrimarySurface) return fail_setup(4);
        const int32_t bits = describe(g_flightPrimarySurface, &pitch);
        // g_surfacePitch is not set in a window. adopt_pitch() takes it over from the first lock
        // of a surface other than the primary.
        g_flightPrimaryPitch = pitch;
        if (bits == 8) DebugPrintf("8-bit desktop mode not supported.");
        if (bits < 0) DebugPrintf("non 16-bit desktop mode not supported.");
        g_flightBackBufferSurface =
            create_surface(dd, DDSCAPS_OFFSCREENPLAIN | device_cap, g_surfaceWidth, g_surfaceHeight, 0);
        if (!g_flightBackBufferSurface) return fail_setup(5);
        clear_surface(g_flightBackBufferSurface);
    }
    if (g_useHardware3D) {
        Renderer_InitD3DDevice(dd, g_flightBackBufferSurface);
        // Renderer_InitD3DDevice reports failure by clearing g_useHardware3D. The surfaces were
        // made for the 3D device at the old size, so they are released before set-up runs again.
        // The second pass finds the flag at 0 and takes the software branch, so it does not come
        // back here.
        if (!g_useHardware3D) {
            // No 3D device: the software path at 640x480.
            release_display_surfaces();
            g_flightDisplayWidth = g_surfaceWidth = 640;
            g_flightDisplayHeight = g_surfaceHeight = 480;
            g_flightResolutionMode = 0;
            g_renderTargetWidth = 640;
            return FlightDisplay_Init();
        }
    } else {
        g_flightOffscreenSurface = create_surface(dd, DDSCAPS_OFFSCREENPLAIN, g_surfaceWidth, g_surfaceHeight, 0);
        if (!g_flightOffscreenSurface) return fail_setup(6);
        clear_surface(g_flightOffscreenSurface);
    }
    // Full screen keeps the exclusive level. A window needed it just for the mode change above and
    // now returns to normal cooperation.
    if (g_flightFullscreen) return 1;
    if (dd->vtbl->SetCooperativeLevel(dd, g_hWnd, COOP_NORMAL_FPU) != DD_OK &&
        dd->vtbl->SetCooperativeLevel(dd, g_hWnd, COOP_NORMAL) != DD_OK)
        return fail_setup(7);
    return 1;
}

static void detach_frontend_modal(void);

void FlightDisplay_FreeSurfaces(void)
{
    // Detaching clears the primary and the back buffer, so it has to come before they are
    // released. It also frees the overlay pair, which makes the next test false.
    if (g_flightFrontendModalActive) detach_frontend_modal();
    // Surfaces still lent to the front end (the program quit during a loading screen) are taken
    // back first, so the front end never releases what is freed here.
    if (g_flightOverlayOffscreenSurface || g_flightOverlayBackBufferSurface) FlightDisplay_ReturnOverlaySurfaces();
    release_display_surfaces();
}

int32_t FlightDisplay_GetPrimarySurfacePitch(void) { return g_flightPrimaryPitch; }

// ---- Locks ----

static DDSurface *lock_target(int *centred)
{
    *centred = 1;
    // Until the flight surfaces are active, locks go to the primary. After that they go to the
    // back buffer, except in software mode with the HUD flag set, where they go to the offscreen
    // surface. That one has exactly the picture's size and takes no centring offset.
    if (!g_flightDisplaySurfacesActive) return g_flightPrimarySurface;
    if (g_useHardware3D || !g_flightLockBackBufferForHudDraw) return g_flightBackBufferSurface;
    *centred = 0;
    return g_flightOffscreenSurface;
}

int32_t FlightSurface_LockAndCenter(DDSurface *surface, uint32_t flags, int32_t centre)
{
    if (!surface) return DDERR_INVALIDPARAMS;
    DDSURFACEDESC d;
    HRESULT hr;
    do {
        // The description is reset before each attempt, and the loop goes on for as long as the
        // surface reports that it is busy.
        memset(&d, 0, sizeof d);
        d.dwSize = KELVO_DDSURFACEDESC_SIZE;
        hr = surface->vtbl->Lock(surface, nullptr, &d, flags, nullptr);
    } while (hr == DDERR_WASSTILLDRAWING);
    if (hr != DD_OK) return hr;
    g_surfacePixels = g_swFramebufferBase = g_flightSwFramebufferBase = (uint8_t *)d.lpSurface;
    g_flightPrimaryPitch = d.lPitch;
    g_flightViewport480ByteSpan = d.lPitch * 480;
    if (centre) {
        // Pixels take two bytes. A 640x480 picture on an 800x600 surface with a pitch of 1600
        // starts 80 * 2 + 60 * 1600 = 96160 bytes in.
        const int32_t offset = ((g_flightDisplayWidth - g_surfaceWidth) >> 1) * 2 +
                               d.lPitch * ((g_flightDisplayHeight - g_surfaceHeight) >> 1);
        g_flightSwFramebufferBase += offset;
        g_surfacePixels += offset;
    }
    return 0;
}

// A pitch that changed rebuilds every row offset before anything draws.
static void adopt_pitch(void)
{
    if (g_flightPrimaryPitch != g_surfacePitch) g_surfacePitch = g_flightPrimaryPitch;
    // The table holds byte offsets from the frame base, not pointers: with a pitch of 1280, row 3
    // is at 3840. It is filled again on every call that has a base, whether or not the pitch
    // changed.
    if (g_flightSwFramebufferBase) {
        for (int32_t row = 0; row < FLIGHT_LINE_TABLE_ROWS; ++row)
            g_flightLineOffsetTable[row] = (uint32_t)((uint16_t)row * g_surfacePitch);
    } else {
        g_flightSwFramebufferBase = g_swFramebufferBase;
    }
    g_flightLinePitchPtr = &g_surfacePitch;
    g_flightLineBufferTable = g_flightLineOffsetTable;
}

int32_t FlightSurface_Lock(void)
{
    // While the flight renders into the front end, the front end's own lock is used and the lock
    // count is not touched. FlightSurface_Unlock makes the same test, so g_flightRenderToFrontend
    // must not change between the two calls.
    if (g_flightRenderToFrontend == 1) {
        g_flightSwFramebufferBase = g_surfacePixels = FrontendDisplay_LockSurfaceForFlight();
        g_surfacePitch = FrontendDisplay_GetFrontendOrFlightDrawPitch();
        return 0;
    }
    // A nested lock returns the new depth, 2 or more, while a first lock that worked returns 0. A
    // caller that tests for 0 alone would take a nested lock for a failure; copy_alert_rect()
    // accepts both.
    if (g_surfaceLockCount > 0) return ++g_surfaceLockCount;
    g_surfaceLockCount = 1;
    int centred;
    DDSurface *target = lock_target(&centred);
    const int is_primary = target == g_flightPrimarySurface;
    if (!g_flightFullscreen) {
        const int32_t hr = FlightSurface_LockAndCenter(target, is_primary ? 0 : LOCK_NO_SYSLOCK, centred);
        if (hr) return hr;
        // The row table describes the surface the flight draws into, so a lock on the primary
        // leaves it alone.
        if (!is_primary) adopt_pitch();
    }
    if (g_flightPageFlip) {
        const int32_t hr = FlightSurface_LockAndCenter(target, 0, centred);
        if (hr) return hr;
        if (!is_primary) adopt_pitch();
    }
    return 0;
}

int32_t FlightSurface_Unlock(void)
{
    if (g_flightRenderToFrontend == 1) {
        FrontendDisplay_UnlockSurfaceForFlight();
        return 0;
    }
    if (g_surfaceLockCount > 1) return --g_surfaceLockCount;
    // An unlock without a lock is tolerated: the count is held at 0 and no surface is touched.
    if (g_surfaceLockCount < 1) {
        g_surfaceLockCount = 0;
        return 0;
    }
    g_surfaceLockCount = 0;
    int centred;
    // The surface is not remembered from the lock but worked out again from the same flags.
    // Changing one of them while a lock is held would unlock a different surface.
    DDSurface *target = lock_target(&centred);
    if (!target) return 0;
    // These two tests mirror the ones in FlightSurface_Lock, so that each surface lock taken there
    // is matched by one release.
    if (g_flightPageFlip) target->vtbl->Unlock(target, g_surfacePixels);
    if (!g_flightFullscreen) target->vtbl->Unlock(target, g_surfacePixels);
    return 0;
}

int32_t FlightSurface_GetLockCount(void) { return g_surfaceLockCount; }
uint8_t *FlightSurface_GetSoftwareFramebufferBase(void) { return g_swFramebufferBase; }
void FlightSurface_SetSoftwareFramebufferBase(uint8_t *base) { g_swFramebufferBase = base; }
int32_t FlightSurface_SetViewport480ByteSpan(int32_t bytes) { return g_flightViewport480ByteSpan = bytes; }

// ---- Presentation ----

// The surface-sized back buffer blitted into the middle of the display surface.
static HRESULT blit_centred(DDSurface *dest, DDSurface *source)
{
    if (!dest || !source) return 0;
    RECT src = {0, 0, g_surfaceWidth, g_surfaceHeight};
    // For an 800x600 display and a 640x480 surface, left is 80 and top is 60, so the picture lands
    // between (80, 60) and (720, 540) without being scaled.
    const LONG left = (g_flightDisplayWidth - g_surfaceWidth) >> 1,
               top = (g_flightDisplayHeight - g_surfaceHeight) >> 1;
    RECT dst = {left, top, left + g_surfaceWidth, top + g_surfaceHeight};
    DDBLTFX fx;
    memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwROP = ROP_SRCCOPY;
    for (;;) {
        const HRESULT hr = dest->vtbl->Blt(dest, &dst, source, &src, DDBLT_ROP, &fx);
        if (hr == DDERR_WASSTILLDRAWING) continue;
        // A lost surface restores the primary and gives up this frame; the copy is not repeated,
        // and the result of the restore is what the caller gets.
        if (hr == DDERR_SURFACELOST) return g_flightPrimarySurface->vtbl->Restore(g_flightPrimarySurface);
        return hr;
    }
}

// The flicker option paces flips against the monitor's refresh; the emulated device reports a
// frequency and no blank status, so only the first flip measures.
static void pace_flicker(DDDevice *dd)
{
    // Zero means not yet measured. The time is stored before the measurement, so later flips
    // return here at once.
    if (g_flightFlickerLastSyncTimeMs != 0) return;
    g_flightFlickerLastSyncTimeMs = timeGetTime();
    DWORD hz = 0;
    if (dd->vtbl->GetMonitorFrequency(dd, &hz) == DD_OK && hz) {
        g_flightFlickerRefreshRateScale = (int32_t)hz;
        return;
    }
    // 100 blank starts measured in milliseconds; under a millisecond counts as one.
    const uint32_t start = timeGetTime();
    const uint32_t elapsed = timeGetTime() - start;
    g_flightFlickerRefreshRateScale = (int32_t)(10000000u / (elapsed ? elapsed : 1u));
}

int32_t FlightDisplay_Flip(void)
{
    if (!g_flightPrimarySurface) return 0;
    if (!g_flightPageFlip) return blit_centred(g_flightPrimarySurface, g_flightBackBufferSurface);
    DDDevice *dd = g_directDraw;
    if (g_flightConfFlicker && dd) pace_flicker(dd);
    HRESULT hr = g_flightPrimarySurface->vtbl->Flip(g_flightPrimarySurface, nullptr, DDFLIP_WAIT);
    // Exclusive mode is taken back just long enough to flip, and then the level is set to normal
    // again below. The first flip's result is replaced by that of the second.
    if (hr == FLIGHT_DDERR_NOEXCLUSIVEMODE && dd) {
        if (dd->vtbl->SetCooperativeLevel(dd, g_hWnd, COOP_EXCLUSIVE_FPU) != DD_OK)
            dd->vtbl->SetCooperativeLevel(dd, g_hWnd, COOP_EXCLUSIVE);
        hr = g_flightPrimarySurface->vtbl->Flip(g_flightPrimarySurface, nullptr, DDFLIP_WAIT);
        if (hr == DDERR_SURFACELOST) {
            // Everything in video memory went with the exclusive mode, the renderer's depth
            // buffer too.
            g_flightPrimarySurface->vtbl->Restore(g_flightPrimarySurface);
            // Restoring brings back the memory of a surface but not its picture, so the flip that
            // follows gets the chain going again and the next frame has to be drawn anew.
            if (g_flightBackBufferSurface) g_flightBackBufferSurface->vtbl->Restore(g_flightBackBufferSurface);
            DDSurface *depth = std3D_GetZBufferSurface();
            if (depth) depth->vtbl->Restore(depth);
            g_flightPrimarySurface->vtbl->Flip(g_flightPrimarySurface, nullptr, DDFLIP_WAIT);
        }
        if (dd->vtbl->SetCooperativeLevel(dd, g_hWnd, COOP_NORMAL_FPU) == DD_OK) return 0;
        hr = dd->vtbl->SetCooperativeLevel(dd, g_hWnd, COOP_NORMAL);
        if (hr == DDERR_SURFACELOST) g_flightPrimarySurface->vtbl->Restore(g_flightPrimarySurface);
        return hr;
    }
    // In the ordinary case a lost primary is restored but the frame is not shown again, and the
    // caller still receives the error.
    if (hr == DDERR_SURFACELOST) g_flightPrimarySurface->vtbl->Restore(g_flightPrimarySurface);
    return hr;
}

int32_t FlightDisplay_BlitRenderSurface(void)
{
    // The offscreen surface exists in software mode only, so with a 3D device this does nothing.
    // The copy goes to the back buffer, and FlightDisplay_Flip is still needed to show it.
    if (!g_flightOffscreenSurface) return 0;
    return blit_centred(g_flightBackBufferSurface, g_flightOffscreenSurface);
}

void FlightSurface_ClearToBlack(void)
{
    FlightSurface_Lock();
    // The clip rectangle and the background colour are not put back, so text drawn afterwards has
    // to set its own.
    FlightText_SetClipRect(0, 0, g_screenWidth, g_screenHeight);
    FlightText_SetBackgroundColor(0);
    if (g_flightFillClipRectFn) g_flightFillClipRectFn();
    FlightSurface_Unlock();
}

// ---- Screenshots ----

void FlightScreenshot_Capture(void)
{
    FlightTrace_Note("FlightScreenshot_Capture");
    char name[64];
    int32_t n = 0;
    // Looks for the first free number: with flightscreen0.bmp and flightscreen1.bmp present, the
    // loop ends with flightscreen2.bmp in name, which is then the file written.
    for (;; ++n) {
        snprintf(name, sizeof name, "flightscreen%d.bmp", n);
        KelvoVfsFile *f = File_Open(1, name, "rb");
        if (!f) break;
        File_Close(f);
    }
    uint8_t palette[256 * 4];
    for (int i = 0; i < 256; ++i) {
        // The first and third channels swap places, because a BMP palette is stored blue first.
        // Each value is multiplied by 4, so 63 becomes 252.
        palette[4 * i] = (uint8_t)(g_swPalette[3 * i + 2] * 4);
        palette[4 * i + 1] = (uint8_t)(g_swPalette[3 * i + 1] * 4);
        palette[4 * i + 2] = (uint8_t)(g_swPalette[3 * i] * 4);
        palette[4 * i + 3] = 0;
    }
    // Every nested lock is dropped first: a flip needs the surface unlocked, and the flag change
    // below would make lock_target choose another surface. The same depth is taken again at the
    // end.
    const int32_t levels = g_surfaceLockCount;
    for (int32_t i = 0; i < levels; ++i) FlightSurface_Unlock();
    FlightDisplay_Flip();
    const uint8_t hud_flag = g_flightLockBackBufferForHudDraw;
    // With the flag at 0 the lock gives the back buffer in software mode too, instead of the
    // offscreen surface.
    g_flightLockBackBufferForHudDraw = 0;
    if (FlightSurface_Lock() == 0 && g_surfacePixels)
        FrontImage_SaveBmpFile(name, g_surfacePixels, g_surfaceWidth, g_surfaceHeight, g_surfacePitch, 16,
                               Display_IsPixelFormat555(), palette);
    FlightSurface_Unlock();
    // The flag goes back only after the unlock, which uses it to find the surface, and before the
    // caller's locks are taken again.
    g_flightLockBackBufferForHudDraw = hud_flag;
    for (int32_t i = 0; i < levels; ++i) FlightSurface_Lock();
}

// ---- Graphics-detail presets ----

void Flight_ApplyGraphicsDetailPreset(int32_t preset)
{
    if (preset < 0 || preset > 3) return;
    static const uint8_t k_yard_lod[4] = {3, 8, 12, 16}, k_local_lights[4] = {0, 0, 1, 2};
    static const uint8_t k_debris_density[4] = {2, 3, 5, 7}, k_star_density[4] = {4, 3, 2, 1};
    GameConfig *c = &g_gameConfig;
    // The settings are kept twice: index 1 for a session with more than one player and index 0
    // otherwise. A preset changes just the set in use, along with the live globals.
    const int m = NetSession_GetPlayerCount() > 1 ? 1 : 0;
    const uint8_t mid = preset >= 2, top = preset == 3;
    c->yard_lod[m] = k_yard_lod[preset];
    c->lensflare[m] = mid;
    c->engine_glow[m] = mid;
    c->trails[m] = mid;
    g_trailsEnabled = mid;
    c->particle_effects[m] = mid;
    g_particleEffectsEnabled = mid;
    // Hit effects also depend on the renderer's texture clamping. The stored setting copies the
    // result, so it shows 0 when clamping is not supported, even at preset 3.
    g_hitEffectsEnabled = Renderer_IsTextureClampSupported() ? mid : 0;
    c->hit_effects[m] = g_hitEffectsEnabled;
    c->diffuse[m] = 1;
    g_dirLightingEnabled = 1;
    // Specular light is turned on by preset 3 alone, and only when this set of options does not
    // use 3D hardware.
    g_specularEnabled = c->use_3d_hardware[m] ? 0 : top;
    c->specular[m] = g_specularEnabled;
    c->locallights[m] = k_local_lights[preset];
    g_localLightsLevel = k_local_lights[preset];
    c->debris[m] = mid;
    g_debrisEnabled = mid;
    c->backdrop[m] = top;
    g_backdropsEnabled = top;
    c->debris_density[m] = k_debris_density[preset];
    g_debrisDensityLevel = k_debris_density[preset];
    g_starDensity = k_star_density[preset];
    // The live value falls as detail rises and the stored one grows. Presets 0 to 3 give live
    // values 4, 3, 2, 1, which are stored as 0, 1, 1, 2.
    c->stardensity[m] = (uint8_t)(g_starDensity == 4 ? 0 : g_starDensity == 1 ? 2 : 1);
}

// ---- Front-end modals over the flight ----

int FlightDisplay_LendOverlaySurfaces(void)
{
    if (g_surfaceWidth <= 0 || g_surfaceHeight <= 0 || !g_directDraw) return 0;
    const uint32_t caps = DDSCAPS_OFFSCREENPLAIN | (g_useHardware3D ? DDSCAPS_SYSTEMMEMORY : 0);
    g_flightOverlayOffscreenSurface = create_surface(g_directDraw, caps, g_surfaceWidth, g_surfaceHeight, 0);
    if (!g_flightOverlayOffscreenSurface) return 0;
    g_flightOverlayBackBufferSurface = create_surface(g_directDraw, caps, g_surfaceWidth, g_surfaceHeight, 0);
    if (!g_flightOverlayBackBufferSurface) {
        // A failure leaves both overlay pointers null. FlightDisplay_FreeSurfaces relies on that
        // to tell whether surfaces are still on loan.
        release(&g_flightOverlayOffscreenSurface);
        return 0;
    }
    clear_surface(g_flightPrimarySurface);
    clear_surface(g_flightBackBufferSurface);
    clear_surface(g_flightOverlayOffscreenSurface);
    clear_surface(g_flightOverlayBackBufferSurface);
    if (!FrontendDisplay_AttachExternalSurfaces(g_flightPrimarySurface, g_flightBackBufferSurface,
                                                g_flightOverlayBackBufferSurface, g_flightOverlayOffscreenSurface,
                                                g_surfaceWidth, g_surfaceHeight)) {
        // The front end refused them (missing or smaller than its screen): nothing to draw into.
        release(&g_flightOverlayOffscreenSurface);
        release(&g_flightOverlayBackBufferSurface);
        return 0;
    }
    return 1;
}

void FlightDisplay_ReturnOverlaySurfaces(void)
{
    // The front end lets go of the surfaces before they are released, so it is never left holding
    // a freed one.
    FrontendDisplay_DetachExternalSurfaces();
    release(&g_flightOverlayBackBufferSurface);
    release(&g_flightOverlayOffscreenSurface);
}

static int attach_frontend_modal(void)
{
    if (!FlightDisplay_LendOverlaySurfaces()) return 0;
    g_flightFrontendModalActive = 1;
    // The 3D sound setting is saved after the loan has succeeded, since a failed attach is not
    // followed by the detach that puts it back.
    g_flightFrontendModalSavedSound3DEnabled = g_sound3DEnabled;
    g_sound3DEnabled = 0;
    return 1;
}

static void detach_frontend_modal(void)
{
    g_sound3DEnabled = g_flightFrontendModalSavedSound3DEnabled;
    FrontendDisplay_DetachExternalSurfaces();
    clear_surface(g_flightPrimarySurface);
    clear_surface(g_flightBackBufferSurface);
    // The overlay surfaces are cleared and released after the front end has been detached, while
    // the primary and the back buffer stay with the flight.
    clear_surface(g_flightOverlayBackBufferSurface);
    release(&g_flightOverlayOffscreenSurface);
    release(&g_flightOverlayBackBufferSurface);
    g_flightFrontendModalActive = 0;
    g_flightFrontendModalNextFrameElapsedUs = 0;
    // Keys left over from the modal are thrown away, so that the flight does not act on them.
    DInput_DrainKeyboardEvents();
}

static int64_t modal_frame_interval_us(void)
{
    return (int64_t)QorTime_GetLegacyTimerIntervalUs((uint32_t)g_frameIntervalMs);
}

static int modal_frame_due(void) { return (int64_t)QorTime_GetElapsedUs() >= g_flightFrontendModalNextFrameElapsedUs; }

static void schedule_next_modal_frame(void)
{
    // The next frame is counted from now and not from the previous deadline, so a late frame does
    // not cause a burst of catch-up frames.
    g_flightFrontendModalNextFrameElapsedUs = (int64_t)QorTime_GetElapsedUs() + modal_frame_interval_us();
}

int FlightDisplay_IsFrontendModalActive(void) { return g_flightFrontendModalActive; }

// Returns 1 when there is no modal or it has finished, and 0 while it runs. It does not detach the
// modal; that is left to run_frontend_modal().
int FlightDisplay_PumpFrontendModal(void)
{
    if (!g_flightFrontendModalActive) return 1;
    int32_t status = FrontendScreen_GetModalStatus();
    if (status == FRONTEND_MODAL_RUNNING) {
        // Before the deadline nothing is ticked or presented, so calling this more often does not
        // speed the modal up.
        if (!modal_frame_due()) return 0;
        schedule_next_modal_frame();
        status = FrontendScreen_TickModal();
    }
    FrontendDisplay_PresentFrame();
    return status == 1 || status == 2 || status == FRONTEND_MODAL_OPEN_FAILED || status == FRONTEND_MODAL_NONE;
}

uint64_t FlightDisplay_GetFrontendModalWakeDelayUs(void)
{
    // Zero means no need to wait: either no modal is open or no frame has been scheduled. An
    // overdue frame also gives 0 below, not a negative time turned into a huge unsigned one.
    if (!g_flightFrontendModalActive || !g_flightFrontendModalNextFrameElapsedUs) return 0;
    const int64_t left = g_flightFrontendModalNextFrameElapsedUs - (int64_t)QorTime_GetElapsedUs();
    return left > 0 ? (uint64_t)left : 0;
}

// One flight frame of a modal that opens on its function's first call and gives its result once
// closed. 1 with the function's result in *out once done (or when it could not attach), else 0.
static int run_frontend_modal(int32_t (*modal_fn)(void), int32_t *out)
{
    *out = 0;
    if (!g_flightFrontendModalActive) {
        // Earlier key presses are dropped, so the key that asked for the modal is not also read by
        // it.
        DInput_DrainKeyboardEvents();
        if (!attach_frontend_modal()) return 1;
        // modal_fn is called again on later frames. It has to open the modal on the first call,
        // keep track of its progress, and hand over the result once the modal has closed.
        const int32_t result = modal_fn();
        if (FrontendScreen_GetModalStatus() == FRONTEND_MODAL_OPEN_FAILED) {
            detach_frontend_modal();
            *out = result;
            return 1;
        }
        schedule_next_modal_frame();
    }
    int32_t status = FrontendScreen_GetModalStatus();
    if (status == FRONTEND_MODAL_RUNNING) {
        if (!modal_frame_due()) {
            // Between frames the function is still called, in case it closes the modal itself. If
            // the status is then none, its result is final and the surfaces are taken back at
            // once.
            const int32_t result = modal_fn();
            if (FrontendScreen_GetModalStatus() != FRONTEND_MODAL_NONE) return 0;
            detach_frontend_modal();
            *out = result;
            return 1;
        }
        schedule_next_modal_frame();
        status = FrontendScreen_TickModal();
    }
    FrontendDisplay_PresentFrame();
    int done = status == FRONTEND_MODAL_NONE;
    if (status == 1 || status == 2 || status == FRONTEND_MODAL_OPEN_FAILED) {
        FrontendScreen_EndModal();
        // Ending one modal may leave another active. In that case the result is not ready yet and
        // the surfaces stay attached for the next frame.
        done = !FrontendScreen_IsModalActive();
    }
    // This call has to follow FrontendScreen_EndModal, since it is the one that collects the
    // answer of the closed modal. While the modal is running its value is discarded.
    const int32_t result = modal_fn();
    if (!done && status != FRONTEND_MODAL_NONE) return 0;
    detach_frontend_modal();
    *out = result;
    return 1;
}

int32_t FlightDisplay_RunRestrictedOptionsModal(void)
{
    FlightTrace_Note("FlightDisplay_RunRestrictedOptionsModal");
    int32_t result;
    // Gives 0 while the modal is still running as well as for a result of 0, so the caller needs
    // FlightDisplay_IsFrontendModalActive to tell the two apart.
    return run_frontend_modal(Config_RunRestrictedOptionsModal, &result) ? result : 0;
}

// The prompt's answer of the call in progress: none (null) or the name.
static const char *s_filmPromptName;
// run_frontend_modal passes on just an int32_t, so the pointer travels through the static variable
// and the number says whether there is one.
static int32_t film_prompt_fn(void)
{
    s_filmPromptName = FilmNamePrompt_Run();
    return s_filmPromptName != nullptr;
}

const char *FlightFilm_RunNamePrompt(void)
{
    int32_t given;
    // Cleared on each call, so a name from an earlier prompt cannot be returned. Null means either
    // that the prompt is still open or that it gave no name.
    s_filmPromptName = nullptr;
    if (!run_frontend_modal(film_prompt_fn, &given) || !given) return nullptr;
    return s_filmPromptName;
}

// ---- The disk prompts' panel ----

// The text state a prompt changes and puts back.
struct SavedFlightText {
    int16_t cursor_x, cursor_y, clip_left, clip_top, clip_right, clip_bottom;
    uint16_t word_wrap, clear_line;
    uint8_t colour, shadow_colour, bg_colour, shadow_on, tier;
    uint32_t colour_argb, shadow_argb;
};

static SavedFlightText save_text_state(void)
{
    // The values are matched to the fields by position, so this list must keep the order of
    // SavedFlightText.
    return {g_flightCursorX,        g_flightCursorY,         g_flightClipLeft,        g_flightClipTop,
            g_flightClipRight,      g_flightClipBottom,      g_flightWordWrapEnabled, g_flightClearLineBgEnabled,
            g_flightTextColorIndex, g_flightTextShadowColor, g_flightTextBgColor,     g_flightTextShadowEnabled,
            g_flightFontTier,       g_flightTextColorHwArgb, g_flightTextShadowHwArgb};
}

static void restore_text_state(const SavedFlightText *t)
{
    FlightText_SetFontTier(t->tier);
    g_flightFontTier = t->tier;  // the software path's tier change leaves the byte alone
    g_flightCursorX = t->cursor_x, g_flightCursorY = t->cursor_y;
    g_flightClipLeft = t->clip_left, g_flightClipTop = t->clip_top;
    g_flightClipRight = t->clip_right, g_flightClipBottom = t->clip_bottom;
    g_flightWordWrapEnabled = t->word_wrap, g_flightClearLineBgEnabled = t->clear_line;
    g_flightTextColorIndex = t->colour, g_flightTextShadowColor = t->shadow_colour;
    g_flightTextBgColor = t->bg_colour, g_flightTextShadowEnabled = t->shadow_on;
    g_flightTextColorHwArgb = t->colour_argb, g_flightTextShadowHwArgb = t->shadow_argb;
}

// The band of 4L + 1 full-width rows from H/2 - 2L, kept at the tail of the prompt save buffer;
// 0 when there is no buffer or the band would leave the surface, the row table or the buffer.
struct PromptBand {
    uint16_t *pixels;
    int32_t first_row;
    uint16_t width;
    uint32_t rows;
};

static int prompt_band(int32_t line_height, PromptBand *band)
{
    // For a 640x480 surface and a line height of 10 this is 41 rows from row 220 to row 260, and
    // the band starts 640 * 2 * (480 - 41) = 561920 bytes into the buffer.
    const int32_t w = g_surfaceWidth, h = g_surfaceHeight, rows = 4 * line_height + 1;
    const int32_t first = h / 2 - 2 * line_height;
    if (g_useHardware3D || !g_flightRetryPromptSaveBuffer || !g_flightSwFramebufferBase) return 0;
    if (w <= 0 || w > 0xFFFF || first < 0 || rows > h || first + rows > h || first + rows > FLIGHT_LINE_TABLE_ROWS)
        return 0;
    // The buffer has to hold a full surface of two-byte pixels. That guarantees that the rows at
    // its tail fit, because they end exactly where a full surface would.
    if ((int64_t)w * h * 2 > (int64_t)g_flightRetryPromptSaveBytes) return 0;
    band->pixels = (uint16_t *)(g_flightRetryPromptSaveBuffer + (size_t)w * 2 * (size_t)(h - rows));
    band->first_row = first, band->width = (uint16_t)w, band->rows = (uint32_t)rows;
    return 1;
}

// Callers may hold nested locks, and a single unlock would merely lower the count. The surface
// must be really unlocked before show_frame() blits or flips it.
static void release_locks(void)
{
    while (FlightSurface_GetLockCount() > 0) FlightSurface_Unlock();
}

static void show_frame(void)
{
    if (g_useHardware3D) {
        // Hardware glyphs only reach the screen through the classic renderer's batch.
        RenderScene_Initialize(1);
        FlightText_FlushQueue();
        RenderScene_DrawVisibleFaces();
    } else {
        FlightDisplay_BlitRenderSurface();
    }
    FlightDisplay_Flip();
}

// The prompt panel with its two centred lines over the flight; shows it, takes one key (0 when
// none waits) and puts the display and the text state back.
static int32_t show_prompt_panel(const char *first, const char *second, int save_band)
{
    const SavedFlightText text = save_text_state();
    FlightSurface_Lock();
    // The tier is set before the line height is read, because the whole panel is laid out from it.
    // The old text state was saved just before, so it can be put back.
    FlightText_SetFontTier(1);
    const int32_t w = g_surfaceWidth, h = g_surfaceHeight, l = g_flightFontLineHeight;
    PromptBand band = {};
    const int saved = save_band && prompt_band(l, &band);
    if (saved && g_flightSaveScreenRectFn)
        g_flightSaveScreenRectFn(band.pixels, 0, band.first_row, band.width, band.rows);
    // At 640x480 with a line height of 10 the panel runs from (40, 220) to (600, 260). The extra
    // row in the saved band covers the bottom edge.
    const int32_t left = w / 16, top = h / 2 - 2 * l, right = w - w / 16, bottom = h / 2 + 2 * l;
    FlightText_SetBackgroundColor(249);
    FlightText_SetClipRect(left, top, right, bottom);
    if (g_flightFillClipRectFn) g_flightFillClipRectFn();
    // The second fill is one pixel smaller on each side, so the first colour remains visible as a
    // thin frame.
    FlightText_SetBackgroundColor(0);
    FlightText_SetClipRect(left + 1, top + 1, right - 1, bottom - 1);
    if (g_flightFillClipRectFn) g_flightFillClipRectFn();
    FlightText_SetColor(249);
    FlightText_SetShadowColor(0);
    FlightText_SetShadowEnabled(0);
    // The two lines sit on either side of the middle: with a height of 480 and a line height of 10
    // they start at y 228 and y 242.
    FlightText_SetCursor(left, h / 2 - l - 2);
    FlightText_DrawStringCentered(first);
    FlightText_SetCursor(left, h / 2 + 2);
    FlightText_DrawStringCentered(second);
    release_locks();
    show_frame();
    const int32_t key = FlightInput_HasKeyReady() ? FlightInput_GetNextKey() : 0;
    // The locks were dropped to show the panel, so the surface is locked again before the saved
    // rows are copied back. If no band was saved, the panel's pixels stay in the buffer.
    FlightSurface_Lock();
    if (saved && g_flightRestoreScreenRectFn)
        g_flightRestoreScreenRectFn(band.pixels, 0, band.first_row, band.width, band.rows);
    restore_text_state(&text);
    release_locks();
    show_frame();
    return key;
}

// The initialisers name the members, and C++ requires them in the order in which FlightModalOps
// declares them.
const FlightModalOps g_flightModalOps = {
    .is_active = FlightDisplay_IsFrontendModalActive,
    .run_options = FlightDisplay_RunRestrictedOptionsModal,
    .run_film_name_prompt = FlightFilm_RunNamePrompt,
    .show_prompt_panel = show_prompt_panel,
};

// ---- Alert box ----

struct AlertBox {
    int32_t left, top, right, bottom, line_height;
};

// Half the surface wide, five tier-0 text lines high, centred.
static AlertBox alert_box(void)
{
    // The line height belongs to the selected tier, so tier 0 is set first. It stays selected for
    // the caller, and FlightAlert_DrawBox uses it for its text.
    FlightText_SetFontTier(0);
    AlertBox b;
    b.line_height = g_flightFontLineHeight;
    // With a 640x480 surface and a line height of 10 the box runs from x 160 to 480 and from y 215
    // to 265.
    b.left = (g_surfaceWidth >> 1) - (g_surfaceWidth >> 2);
    b.top = (g_surfaceHeight >> 1) - ((5 * b.line_height) >> 1);
    b.right = b.left + g_surfaceWidth / 2;
    b.bottom = b.top + 5 * b.line_height;
    return b;
}

// The saved rectangle is the box and a one-pixel rim; 0 when it would leave the surface or the
// saved block, where the save and restore callbacks would write out of bounds.
static int alert_rect(const AlertBox *b, int32_t *x, int32_t *y, uint16_t *w, uint32_t *rows)
{
    *x = b->left - 1, *y = b->top - 1;
    // For that box the saved rectangle is 322 by 52 pixels, which takes 322 * 52 * 2 = 33488
    // bytes. FlightAlert_SaveBoxBackground uses the same sum for its allocation, so the two must
    // change together.
    const int32_t width = (g_surfaceWidth >> 1) + 2, height = 5 * b->line_height + 2;
    if (*x < 0 || *y < 0 || *x + width > g_surfaceWidth || *y + height > g_surfaceHeight) return 0;
    if (*y + height > FLIGHT_LINE_TABLE_ROWS || width > 0xFFFF) return 0;
    if ((int64_t)width * height * 2 > g_flightAlertBoxSavedBytes) return 0;
    *w = (uint16_t)width, *rows = (uint32_t)height;
    return 1;
}

// Locks and runs `copy` over the saved rectangle when the lock gave pixels to copy.
static void copy_alert_rect(const AlertBox *b, int save)
{
    int32_t x, y;
    uint16_t w;
    uint32_t rows;
    const int32_t locked = FlightSurface_Lock();
    if ((locked == 0 || locked > 1) && g_flightSwFramebufferBase && alert_rect(b, &x, &y, &w, &rows)) {
        uint16_t *pixels = (uint16_t *)g_flightAlertBoxSavedPixels;
        if (save && g_flightSaveScreenRectFn) g_flightSaveScreenRectFn(pixels, x, y, w, rows);
        if (!save && g_flightRestoreScreenRectFn) g_flightRestoreScreenRectFn(pixels, x, y, w, rows);
    }
    FlightSurface_Unlock();
}

void FlightAlert_SaveBoxBackground(void)
{
    const AlertBox b = alert_box();
    const int64_t bytes = (int64_t)((g_surfaceWidth >> 1) + 2) * (5 * b.line_height + 2) * 2;
    if (bytes <= 0 || bytes > 0x7FFFFFFF) return;
    // The block is kept between alerts and replaced only when a larger box needs more room; a
    // smaller one reuses it.
    if (g_flightAlertBoxSavedPixels && g_flightAlertBoxSavedBytes < bytes) {
        Memory_FreeTagged("ALERTBOXBUFFER", g_flightAlertBoxSavedPixels);
        g_flightAlertBoxSavedPixels = nullptr;
        g_flightAlertBoxSavedBytes = 0;
    }
    if (!g_flightAlertBoxSavedPixels) {
        g_flightAlertBoxSavedPixels = (uint8_t *)Memory_AllocTagged("ALERTBOXBUFFER", (size_t)bytes);
        // Without a block, drawing and restoring the box both return early, so the alert is simply
        // not shown.
        if (!g_flightAlertBoxSavedPixels) return;
        g_flightAlertBoxSavedBytes = (int32_t)bytes;
    }
    // With page flipping, the first flip brings the picture now on screen into the back buffer,
    // where it can be copied, and the second one puts it back on show.
    FlightDisplay_Flip();
    copy_alert_rect(&b, 1);
    FlightDisplay_Flip();
}

static void fill_clip(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The clip rectangle stays set, so the last box filled is still in force when
    // FlightAlert_DrawBox writes its text.
    FlightText_SetClipRect(left, top, right, bottom);
    if (g_flightFillClipRectFn) g_flightFillClipRectFn();
}

void FlightAlert_DrawBox(int32_t style, const char *first, const char *second, int32_t colour)
{
    const AlertBox b = alert_box();
    // FlightAlert_SaveBoxBackground must have run before this, because a box without a saved
    // background could not be removed again.
    if (!g_flightAlertBoxSavedPixels) return;
    FlightText_SetColor(47);
    FlightText_SetBackgroundColor(colour + 2);
    FlightText_SetShadowEnabled(1);
    FlightText_SetShadowColor(44);
    FlightDisplay_Flip();
    FlightSurface_Lock();
    int32_t line = style;
    if (style == 1) {
        fill_clip(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1);
        FlightText_SetBackgroundColor(colour);
        fill_clip(b.left, b.top, b.right, b.bottom);
    } else {
        FlightText_SetBackgroundColor(colour);
        fill_clip(b.left, b.top, b.right, b.bottom);
        if (style == 0) line = 1;
    }
    FlightText_SetCursor(b.left + b.line_height, b.top + line * b.line_height);
    FlightText_DrawStringCentered(first ? first : "");
    if (second) {
        FlightText_SetCursor(b.left + b.line_height, b.top + (line + 1) * b.line_height);
        FlightText_DrawStringCentered(second);
    }
    FlightSurface_Unlock();
    // With a 3D device the text is only queued so far, and it has to be drawn through the renderer
    // before the flip.
    if (g_useHardware3D) {
        RenderScene_Initialize(1);
        FlightText_FlushQueue();
        RenderScene_DrawVisibleFaces();
    }
    FlightDisplay_Flip();
}

void FlightAlert_RestoreBoxBackground(void)
{
    // The box is worked out again and not remembered, so the surface size must be the same as when
    // the background was saved; otherwise the pixels would go back to the wrong place.
    const AlertBox b = alert_box();
    if (!g_flightAlertBoxSavedPixels) return;
    FlightDisplay_Flip();
    copy_alert_rect(&b, 0);
    FlightDisplay_Flip();
}
