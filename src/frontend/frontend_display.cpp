#include "frontend/frontend_display.h"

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
