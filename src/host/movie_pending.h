// Front-end, port and game-data services the movie task calls that are not yet in this tree;
// their least forms live in legacy_api/video_pending.cpp.
#pragma once

#include <stdint.h>

// Declares the draw target and the display, text, input, sound and focus services used around a
// movie. The movie task swaps g_drawSurfacePtr and g_drawSurfacePitch as a pair while it draws
// subtitles into its own buffer, then puts both back. When a movie ends it stores the result of
// FrontendDisplay_LockBackBuffer in the pointer again.
extern uint8_t *g_drawSurfacePtr;
// Bytes from one row to the next, not pixels: the 640-pixel, 16-bit subtitle buffer uses 1280.
extern int32_t g_drawSurfacePitch;

void FrontendDisplay_ClearBackBuffer(void);
void FrontendDisplay_ClearOffscreenSurface(void);
void FrontendDisplay_PresentFrame(void);
uint8_t *FrontendDisplay_LockBackBuffer(void);
void FrontendDisplay_UnlockBackBuffer(void);
uint32_t FrontendDisplay_PackRGB(uint32_t red, uint32_t green, uint32_t blue);
int32_t FrontendDisplay_GetPixelFormat(void);
int32_t FrontendText_MeasureWidth(const char *text, int32_t font);
int32_t FrontendText_GetFontHeight(int32_t font);
void FrontendText_Draw(const char *text, int32_t x, int32_t y, int32_t font, uint32_t color);
int FrontendDialog_HasNetworkDismissPacket(void);
void Keyboard_FlushCharBuffer(void);
int Keyboard_BufferContains(int32_t character);
void FrontendMouse_ClearClicks(void);
int FrontendMouse_GetLeftClick(void);
int FrontendMouse_GetRightClick(void);
void FrontendFileStream_ServiceSlots(void);
void QorFrontendTask_ServiceFrameSystems(void);
int QorPort_EverHadFocus(void);
int32_t GameConfig_GetSfxDatapadVolume(void);
#include "gamedata/linez.h"
void Music_PauseIfInitialized(void);
void Music_ResumeIfInitialized(void);
