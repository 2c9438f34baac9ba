// The front end's four 640x480 surfaces on the emulated DirectDraw object, the current draw
// target every painter and blitter writes through, locks, clears, copies, the presentation of a
// finished frame, the clip rectangle, the palette and the packing of colours into display
// pixels. Clears, saves and restores are recorded into the frame snapshot. Game thread only.
#pragma once

#include <stddef.h>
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

// The DirectDraw object the front-end task creates at its start, an optional second one made for
// a driver that names a device, and the active one the front end draws with.
extern DDDevice *g_directDrawPrimary;
extern DDDevice *g_directDrawSecondary;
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
// A full-screen work buffer of (bits per pixel / 4) x 307,200 bytes, given up while a flight runs.
extern uint8_t *g_frontendDisplayLifecycleScratch;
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
// g_useHardware3D, what the HUD and the flight read, set to enabled while the front end's 3D
// device runs and to 0 without it: 1.
int32_t Frontend3D_SetRuntimeHardwareEnabled(int32_t enabled);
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

// ---- Display drivers ----

enum { DISPLAY_DRIVER_NAME_BYTES = 256, DISPLAY_DRIVER_RESOLUTIONS = 6 };

// One display driver; a null device id means the default device (the primary object).
struct DisplayDriverInfo {
    char name[DISPLAY_DRIVER_NAME_BYTES];
    const GUID *deviceId;
    int32_t supports16Bpp[DISPLAY_DRIVER_RESOLUTIONS];  // per resolution index
    int32_t supports8Bpp[DISPLAY_DRIVER_RESOLUTIONS];
};
static_assert(offsetof(DisplayDriverInfo, deviceId) == 256 && offsetof(DisplayDriverInfo, supports16Bpp) == 264 &&
                  offsetof(DisplayDriverInfo, supports8Bpp) == 288 && sizeof(DisplayDriverInfo) == 312,
              "DisplayDriverInfo layout");

extern const DisplayDriverInfo g_displayDriverTable[];
extern const int32_t g_displayDriverCount;
extern int32_t g_selectedDisplayDriver;
// A secondary object exists.
extern int32_t g_secondaryDirectDrawActive;
// The front end's own 1555 flag while borrowed surfaces set theirs.
extern uint8_t g_frontendDisplaySavedPixelFormat555;

const DisplayDriverInfo *FrontendDisplay_GetDriverTable(int32_t *out_count);
// The flag for depth 8 or 16, else 0; 0 for a driver or resolution outside the table.
int32_t FrontendDisplay_DriverSupportsResolutionBpp(int32_t driver, int32_t resolution, int32_t depth);
// 1. An index outside the table (compared unsigned) or already selected changes nothing; else
// the secondary object is released and, for a driver that names a device, made anew.
int32_t FrontendDisplay_SelectDriver(int32_t index);
// 1 when the secondary object exists and is made active; else the primary is, and 0.
int32_t FrontendDisplay_SelectActiveDirectDrawDevice(void);
int32_t FrontendDisplay_SelectPrimaryDirectDrawDevice(void);
int32_t FrontendDisplay_IsSecondaryDirectDrawActive(void);
// The mode; nothing else.
int32_t FrontendDisplay_SetWndProcMode(int32_t mode);
void FrontendDisplay_FlipDirectDrawToGDISurface(void);
DDDevice *FrontendDisplay_GetDirectDraw(void);

// ---- Release and re-creation around a flight and a model preview ----

// Stops the front end's 3D device and releases the palette and the four surfaces; the lock flag,
// the pitches and the backup buffer stay. 1.
int32_t FrontendDisplay_ReleaseSurfaces(void);
// The same after unlocking the back buffer.
int32_t FrontendDisplay_ReleaseSurfacesForFlight(void);
// After a flight: the surfaces made again, cleared and presented once, and a backup buffer. 1.
int32_t FrontendDisplay_ReinitSurfaces(void);
// Moves the surfaces to the driver the settings choose for the variant (0 single player, 1
// multiplayer), and back to the primary; after a format change the atlas sprites, the cursor
// and the palette cache are made again. The back buffer's lock state is kept. 1.
int32_t FrontendDisplay_SwitchDriver(int32_t variant);
int32_t FrontendDisplay_RestorePrimaryDriver(void);

// ---- Borrowed surfaces ----

// Adopts the flight display's surfaces with the picture centred in the front one (width x
// height); 0, with nothing changed, when one is missing or smaller than the picture needs.
int32_t FrontendDisplay_AttachExternalSurfaces(DDSurface *primary, DDSurface *front, DDSurface *back,
                                               DDSurface *background, int32_t width, int32_t height);
// Gives them up without releasing them. 1.
int32_t FrontendDisplay_DetachExternalSurfaces(void);
// With a front surface and the single-player 3D setting on, the front surface locked (null when
// it cannot be); else the current draw target.
uint8_t *FrontendDisplay_LockSurfaceForFlight(void);
int32_t FrontendDisplay_UnlockSurfaceForFlight(void);
int32_t FrontendDisplay_GetFrontendOrFlightDrawPitch(void);
// 1 when 16-bit pixels are 1555: the 3D texture format while a model loads for hardware 3D,
// else the front end's format when the flight draws into its surfaces, else the classic code.
int Display_IsPixelFormat555(void);
