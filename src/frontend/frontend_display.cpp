#include "frontend/frontend_display.h"

#include "platform/surface.h"

DDDevice *g_directDrawPrimary;
DDDevice *g_directDraw;

uint8_t g_offscreenRestoreEnabled = 1;

static int32_t screen_clip[4] = {0, 0, 639, 479};

void FrontendDisplay_GetScreenClipRect(int32_t out_rect[4])
{
    for (int i = 0; i < 4; i++) out_rect[i] = screen_clip[i];
}

void FrontendDisplay_ResetScreenClipRect(void)
{
    screen_clip[0] = 0;
    screen_clip[1] = 0;
    screen_clip[2] = 639;
    screen_clip[3] = 479;
}

static int32_t clamp_coordinate(int32_t value, int32_t high) { return value < 0 ? 0 : (value > high ? high : value); }

void FrontendDisplay_SetScreenClipRect640x480(const int32_t rect[4])
{
    if (!rect) return;
    int32_t x0 = clamp_coordinate(rect[0], 639), y0 = clamp_coordinate(rect[1], 479);
    int32_t x1 = clamp_coordinate(rect[2], 639), y1 = clamp_coordinate(rect[3], 479);
    if (x1 < x0 || y1 < y0) return;
    screen_clip[0] = x0;
    screen_clip[1] = y0;
    screen_clip[2] = x1;
    screen_clip[3] = y1;
}

void FrontendDisplay_DisableOffscreenRestore(void) { g_offscreenRestoreEnabled = 0; }
void FrontendDisplay_EnableOffscreenRestore(void) { g_offscreenRestoreEnabled = 1; }

int32_t g_displayBpp = 16;
int32_t g_frameIntervalMs = 41;
int32_t g_presentFrameReady;
int32_t g_windowReactivated;

// Surfaces come with the emulated DirectDraw device; until then the front end draws nowhere.
int FrontendDisplay_InitSurfaces(void) { return 1; }
void FrontendDisplay_FreeSurfaces(void) {}
void FrontendDisplay_PresentFrame(void) {}
void FrontendDisplay_ClearPresentFrameReady(void) { g_presentFrameReady = 0; }

void FrontendDisplay_SetFrameRate(int32_t frames_per_second)
{
    if (frames_per_second > 0) g_frameIntervalMs = 1000 / frames_per_second;
}

void FrontendDisplay_SetReactivatedFlag(int32_t flag) { g_windowReactivated = flag; }

// The locked back buffer, null until front-end surfaces are built.
uint8_t *g_drawSurfacePtr;
// The back buffer's pitch: a 640-pixel 16-bit row until front-end surfaces are built.
int32_t g_drawSurfacePitch = 1280;
// Does nothing until front-end surfaces are built.
void FrontendDisplay_ClearBackBuffer(void) {}
// Does nothing until front-end surfaces are built.
void FrontendDisplay_ClearOffscreenSurface(void) {}
// No back buffer to lock until front-end surfaces are built.
uint8_t *FrontendDisplay_LockBackBuffer(void) { return nullptr; }
// Does nothing until front-end surfaces are built.
void FrontendDisplay_UnlockBackBuffer(void) {}
// Packs RGB565, the front end's 16-bit format.
uint32_t FrontendDisplay_PackRGB(uint32_t red, uint32_t green, uint32_t blue)
{
    return ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3);
}
// The front end's 16-bit format until front-end surfaces are built.
int32_t FrontendDisplay_GetPixelFormat(void) { return KELVO_PIXEL_FORMAT_RGB565; }
