// Least forms of calls owned by modules not yet in this tree.
#include "legacy_api/video_pending.h"

#include <string.h>

// Front-end, port and game-data services of the movie task and the cutscene player.
#include "host/movie_pending.h"

// Replaced by frontend/frontend_display.
uint8_t *g_drawSurfacePtr;
// Replaced by frontend/frontend_display.
int32_t g_drawSurfacePitch = 1280;
// Replaced by frontend/frontend_display.
void FrontendDisplay_ClearBackBuffer(void) {}
// Replaced by frontend/frontend_display.
void FrontendDisplay_ClearOffscreenSurface(void) {}
// Replaced by frontend/frontend_display.
uint8_t *FrontendDisplay_LockBackBuffer(void) { return nullptr; }
// Replaced by frontend/frontend_display.
void FrontendDisplay_UnlockBackBuffer(void) {}
// Replaced by frontend/frontend_display (RGB565, the front end's 16-bit format).
uint32_t FrontendDisplay_PackRGB(uint32_t r, uint32_t g, uint32_t b)
{
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}
// Replaced by frontend/frontend_display.
int32_t FrontendDisplay_GetPixelFormat(void) { return KELVO_PIXEL_FORMAT_RGB565; }
// Replaced by frontend/frontend_text: eight pixels a character.
int32_t FrontendText_MeasureWidth(const char *text, int32_t font)
{
    (void)font;
    return text ? (int32_t)strlen(text) * 8 : 0;
}
// Replaced by frontend/frontend_text.
int32_t FrontendText_GetFontHeight(int32_t font) { return font > 0 ? font : 8; }
// Replaced by frontend/frontend_text.
void FrontendText_Draw(const char *text, int32_t x, int32_t y, int32_t font, uint32_t color)
{
    (void)text, (void)x, (void)y, (void)font, (void)color;
}
// Replaced by frontend/frontend_dialog.
int FrontendDialog_HasNetworkDismissPacket(void) { return 0; }
// Replaced by frontend/frontend_input.
void Keyboard_FlushCharBuffer(void) {}
// Replaced by frontend/frontend_input.
int Keyboard_BufferContains(int32_t character) { return (void)character, 0; }
// Replaced by frontend/frontend_input.
void FrontendMouse_ClearClicks(void) {}
// Replaced by frontend/frontend_input.
int FrontendMouse_GetLeftClick(void) { return 0; }
// Replaced by frontend/frontend_input.
int FrontendMouse_GetRightClick(void) { return 0; }
// Replaced by options/game_config.
int32_t GameConfig_GetSfxDatapadVolume(void) { return 10; }
// Replaced by audio/ (interactive music).
void Music_PauseIfInitialized(void) {}
// Replaced by audio/ (interactive music).
void Music_ResumeIfInitialized(void) {}
