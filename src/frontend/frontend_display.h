// The front end's display state that other subsystems read: the screen clip rectangle that
// every front-end draw call honours, and the off-screen restore switch.
#pragma once

#include <stdint.h>

struct DDDevice;
// The emulated DirectDraw object the front end draws with, and the one it was created as.
extern DDDevice *g_directDrawPrimary;
extern DDDevice *g_directDraw;

// 1 while presenting a frame restores the back buffer from the off-screen copy.
extern uint8_t g_offscreenRestoreEnabled;

// x0, y0, x1, y1, inclusive, in 640x480 coordinates.
void FrontendDisplay_GetScreenClipRect(int32_t out_rect[4]);
// The whole screen: 0, 0 to 639, 479.
void FrontendDisplay_ResetScreenClipRect(void);
// Clamped to the screen; a rectangle that is empty after clamping is ignored.
void FrontendDisplay_SetScreenClipRect640x480(const int32_t rect[4]);
void FrontendDisplay_DisableOffscreenRestore(void);
void FrontendDisplay_EnableOffscreenRestore(void);

extern int32_t g_displayBpp;
extern int32_t g_frameIntervalMs;
extern int32_t g_presentFrameReady;
extern int32_t g_windowReactivated;
int FrontendDisplay_InitSurfaces(void);
void FrontendDisplay_FreeSurfaces(void);
void FrontendDisplay_PresentFrame(void);
void FrontendDisplay_ClearPresentFrameReady(void);
// Frame interval = 1000 / rate milliseconds (integer division).
void FrontendDisplay_SetFrameRate(int32_t frames_per_second);
void FrontendDisplay_SetReactivatedFlag(int32_t flag);

extern uint8_t *g_drawSurfacePtr;
extern int32_t g_drawSurfacePitch;
void FrontendDisplay_ClearBackBuffer(void);
void FrontendDisplay_ClearOffscreenSurface(void);
uint8_t *FrontendDisplay_LockBackBuffer(void);
void FrontendDisplay_UnlockBackBuffer(void);
uint32_t FrontendDisplay_PackRGB(uint32_t red, uint32_t green, uint32_t blue);
int32_t FrontendDisplay_GetPixelFormat(void);
