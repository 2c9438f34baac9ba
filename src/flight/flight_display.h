// The flight display: the emulated DirectDraw surfaces a flight draws into and shows, the
// nesting surface lock with its row-offset tables, presentation by flip or centred blit, the
// front-end modal screens over the flight, the alert box of the multiplayer waits, screenshots
// and the graphics-detail presets. Every flight surface is 16-bit. Game thread only.
#pragma once

#include <stdint.h>

struct DDSurface;

enum {
    FLIGHT_LINE_TABLE_ROWS = 1200,  // the tallest display mode
    // A modal frame is due every 41 ms frame interval rounded up to the legacy timer's 46,875 us.
    FLIGHT_MODAL_FRAME_US = 46875,
};

// Display size (set from the resolution mode before FlightDisplay_Init) and surface size.
extern int32_t g_flightDisplayWidth, g_flightDisplayHeight;
extern int32_t g_surfaceWidth, g_surfaceHeight;
extern int32_t g_renderTargetWidth;
extern int32_t g_flightResolutionMode;
extern int32_t g_flight16bppBytesPerPixel;
// Default 1 each; the command-line words "nofullscreen" and "nopageflip" clear them.
extern int32_t g_flightFullscreen, g_flightPageFlip;
extern int32_t g_flightConfFlicker;

extern DDSurface *g_flightPrimarySurface;
extern DDSurface *g_flightBackBufferSurface;
// The software render surface: exists only without hardware 3D.
extern DDSurface *g_flightOffscreenSurface;
extern DDSurface *g_flightOverlayOffscreenSurface, *g_flightOverlayBackBufferSurface;

extern int32_t g_surfaceLockCount;
// First visible pixel of the locked surface (centred), and the raw locked memory.
extern uint8_t *g_surfacePixels;
extern uint8_t *g_swFramebufferBase;
// Where the software primitives draw: the centred memory or a render target.
extern uint8_t *g_flightSwFramebufferBase;
extern int32_t g_flightPrimaryPitch;
extern uint32_t g_flightLineOffsetTable[FLIGHT_LINE_TABLE_ROWS];
extern uint32_t g_flightAltLineOffsetTable[FLIGHT_LINE_TABLE_ROWS];
extern uint32_t *g_flightLineBufferTable;
extern int32_t *g_flightLinePitchPtr;
extern int32_t g_flightAltLinePitch;
extern int32_t g_flightViewport480ByteSpan;

// Set by the flight task for the flight proper; while clear, locks go to the primary.
extern uint8_t g_flightDisplaySurfacesActive;
// Set by the HUD: on the software path locks then go to the software render surface.
extern uint8_t g_flightLockBackBufferForHudDraw;
// 1 outside flights: locks are handed to the front end's surface.
extern int32_t g_flightRenderToFrontend;

extern int32_t g_flightFrontendModalActive;
extern int64_t g_flightFrontendModalNextFrameElapsedUs;
extern uint8_t g_flightFrontendModalSavedSound3DEnabled;

extern uint8_t *g_flightAlertBoxSavedPixels;
extern int32_t g_flightAlertBoxSavedBytes;

extern uint32_t g_flightFlickerLastSyncTimeMs;
extern int32_t g_flightFlickerRefreshRateScale;
extern char g_flightDisplayDebugMsgBuffer[256];

// 1 set up, 0 failed (errors 2 to 7 release what was made).
int32_t FlightDisplay_Init(void);
// Fills the whole surface with one 16-bit colour (null: nothing).
void FlightDisplay_FillSurface(DDSurface *s, uint32_t colour);
void FlightDisplay_FreeSurfaces(void);
// Creates the two overlay surfaces, clears all four and lends them to the front-end drawing; 0
// (nothing kept) when one cannot be made or the front end refuses them.
int FlightDisplay_LendOverlaySurfaces(void);
// Takes them back from the front end and releases them.
void FlightDisplay_ReturnOverlaySurfaces(void);
int32_t FlightSurface_Lock(void);
int32_t FlightSurface_Unlock(void);
int32_t FlightSurface_GetLockCount(void);
// 0 or the device's error; with `centre` the surface-sized picture sits in the display's middle.
int32_t FlightSurface_LockAndCenter(DDSurface *surface, uint32_t flags, int32_t centre);
int32_t FlightDisplay_Flip(void);
int32_t FlightDisplay_BlitRenderSurface(void);
void FlightSurface_ClearToBlack(void);
int32_t FlightDisplay_GetPrimarySurfacePitch(void);
uint8_t *FlightSurface_GetSoftwareFramebufferBase(void);
void FlightSurface_SetSoftwareFramebufferBase(uint8_t *base);
int32_t FlightSurface_SetViewport480ByteSpan(int32_t bytes);

// 1 when no modal runs or it has finished, 0 while it keeps the frame.
int FlightDisplay_PumpFrontendModal(void);
int FlightDisplay_IsFrontendModalActive(void);
uint64_t FlightDisplay_GetFrontendModalWakeDelayUs(void);
// One frame of the restricted options dialog over the flight: 0 while it runs, then its result.
int32_t FlightDisplay_RunRestrictedOptionsModal(void);
// One frame of the film-name prompt over the flight: null while it runs (or when it cannot
// open), then the entered name, empty when cancelled.
const char *FlightFilm_RunNamePrompt(void);

// Saves the flight screen as the first unused "flightscreen%d.bmp" in the user folder.
void FlightScreenshot_Capture(void);
// Preset 0 lowest to 3 highest: runtime flags and the matching config.cfg settings of the
// current pair member (one player or several).
void Flight_ApplyGraphicsDetailPreset(int32_t preset);

void FlightAlert_SaveBoxBackground(void);
// Style 1 draws a framed box; other styles start the text on line `style` (1 for 0).
void FlightAlert_DrawBox(int32_t style, const char *first, const char *second, int32_t colour);
void FlightAlert_RestoreBoxBackground(void);
