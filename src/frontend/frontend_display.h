// The front end's four 640x480 surfaces on the emulated DirectDraw object, the current draw
// target every painter and blitter writes through, locks, clears, copies, the presentation of a
// finished frame, the clip rectangle, the palette and the packing of colours into display
// pixels. Clears, saves and restores are recorded into the frame snapshot. Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_draw.h"
#include "legacy_api/dx5_types.h"

struct DDDevice;
struct DDSurface;
struct DDPalette;

enum {
    FRONTEND_SCREEN_WIDTH = 640,
    FRONTEND_SCREEN_HEIGHT = 480,
    // Back-buffer pixels of this value let the 3D picture of the front surface show through.
    FRONTEND_BACK_BUFFER_COLOR_KEY = 0x2000,
    // How often a lock, blit or flip is tried again before it counts as failed.
    FRONTEND_SURFACE_RETRY_LIMIT = 64,
};

// The emulated DirectDraw object the front end draws with, and the one it was created as.
extern DDDevice *g_directDrawPrimary;
extern DDDevice *g_directDraw;
extern void *g_hWnd;

extern DDSurface *g_primarySurface;
extern DDSurface *g_frontSurface;
extern DDSurface *g_backBufferSurface;
extern DDSurface *g_offscreenSurface;
extern DDPalette *g_ddPalette;
// red, green, blue, flags
extern uint8_t g_displayPalette[256][4];
extern int32_t g_frontSurfacePitch, g_backBufferPitch, g_offscreenSurfacePitch;

// The current draw target: pixel (0, 0) and bytes per row.
extern uint8_t *g_drawSurfacePtr;
extern int32_t g_drawSurfacePitch;
extern uint8_t g_backBufferLocked;
extern DDSURFACEDESC g_backBufferDesc;
// 8 or 16.
extern int32_t g_displayBpp;
// 1 for 1555 pixels, 0 for 565.
extern uint8_t g_pixelFormat555;
// 555 or 565, the same choice for the classic renderer.
extern int32_t g_pixelFormatCode;
extern uint32_t g_surfaceClearColor;
// 1 while presenting rebuilds the back buffer from the background surface.
extern uint8_t g_offscreenRestoreEnabled;
// A request for one present: copy the dirty rectangles (colour-keyed when exactly 1).
extern uint8_t g_dirtyRectBlitEnabled;
extern uint8_t *g_offscreenBackupBuffer;
extern int32_t g_presentBlitX, g_presentBlitY;
// When set, a present ends by clearing the back buffer.
extern uint8_t g_presentFrameReady;
// Set when the window regains the focus; rooms then redraw their whole screen.
extern int32_t g_frontendDisplayReactivated;
extern int32_t g_frameIntervalMs;
extern int32_t g_clipMinX, g_clipMinY, g_clipMaxX, g_clipMaxY;
extern uint32_t g_textColorCodes[7];
extern uint8_t g_escapeCloseEnabled;
// The front end's 3D device on the front surface is running.
extern int32_t g_frontendD3DInitialized;
extern void (*g_SetCursorPos)(int32_t x, int32_t y);

// 1 on success; 0 when a step the display needs failed.
int32_t FrontendDisplay_InitSurfaces(void);
void FrontendDisplay_FreeSurfaces(void);

// Pixel pointer of the back buffer (null when it cannot be locked); the caller stores it in
// g_drawSurfacePtr. Locking twice locks once.
uint8_t *FrontendDisplay_LockBackBuffer(void);
void FrontendDisplay_UnlockBackBuffer(void);
int32_t FrontendDisplay_LockOffscreenSurface(void);
// With the copy flag the background surface is also kept in g_offscreenBackupBuffer.
int32_t FrontendDisplay_UnlockOffscreenSurface(int32_t copy_to_backup);
int32_t FrontendDisplay_GetDrawSurfacePitch(void);

// Both record their surface event even when there is nothing to clear.
HRESULT FrontendDisplay_ClearBackBuffer(void);
HRESULT FrontendDisplay_ClearOffscreenSurface(void);
int32_t FrontendDisplay_SaveBackBuffer(void);
int32_t FrontendDisplay_RestoreBackBuffer(void);
int32_t FrontendDisplay_BlitOffscreenToFront(void);
int32_t FrontendDisplay_CopyFrontToBackBuffer(void);
int32_t FrontendDisplay_EnableOffscreenRestore(void);
int32_t FrontendDisplay_DisableOffscreenRestore(void);
uint32_t FrontendDisplay_SetSurfaceClearColor(uint32_t colour);

// 0, the DirectDraw error of the last surface call, or 1 after a restore of the back buffer.
HRESULT FrontendDisplay_PresentFrame(void);
int32_t FrontendDisplay_SetDirtyRectBlitEnabled(int32_t flag);
void FrontendDisplay_ClearPresentFrameReady(void);
void FrontendDisplay_DisableEscapeClose(void);
// Frame interval = 1000 / rate milliseconds (integer division); rates below 1 are ignored.
void FrontendDisplay_SetFrameRate(int32_t frames_per_second);
int32_t FrontendDisplay_GetFrameCounter(void);
int32_t FrontendDisplay_GetReactivatedFlag(void);
void FrontendDisplay_SetReactivatedFlag(int32_t flag);
void FrontendDisplay_ClearReactivatedFlag(void);

void FrontendDisplay_GetScreenClipRect(FrontendRect *out_rect);
// The whole screen: 0, 0 to 639, 479.
void FrontendDisplay_ResetScreenClipRect(void);
// Clamped to the screen; a rectangle that is empty after clamping is ignored.
void FrontendDisplay_SetScreenClipRect640x480(const FrontendRect *rect);

// 1 at 8 bits, 2 at 16 bits 1555, 3 at 16 bits 565, else 0.
int32_t FrontendDisplay_GetPixelFormat(void);
int32_t FrontendDisplay_GetPixelFormat555(void);
// At 16 bits the 1555 or 565 pixel; at 8 bits the nearest palette entry, never entry 0.
uint32_t FrontendDisplay_PackRGB(uint32_t red, uint32_t green, uint32_t blue);
// Text colour codes 0 to 5 for the current format; entry 6, the saved gradient background, is kept.
void FrontendDisplay_FillTextColorCodes(void);
// The 3-3-2 colour cube; null when the palette object cannot be made.
DDPalette *FrontendDisplay_LoadPalette(DDDevice *direct_draw);
HRESULT FrontendDisplay_RestoreLostSurfaces(void);
HRESULT FrontendDisplay_SetPalette(void);

// Moves the host mouse to a classic 640x480 point.
void FrontendDisplay_SetCursorPos(int32_t x, int32_t y);
int32_t FrontendDisplay_ShowGameMessageBox(const char *text);
