#include "frontend/frontend_cursor.h"
#include "platform/window.h"

char g_cursorSpriteName[64];
int32_t g_cursorShown;
int32_t g_cursorMouseX, g_cursorMouseY;

void FrontendCursor_Init(void)
{
    g_cursorSpriteName[0] = 0;
    g_cursorShown = 0;
    g_cursorMouseX = 0;
    g_cursorMouseY = 0;
}

int FrontendCursor_IsVisible(void) { return g_cursorShown != 0; }

void FrontendCursor_GetPos(int32_t *out_x, int32_t *out_y)
{
    if (out_x) *out_x = g_cursorMouseX + 5;
    if (out_y) *out_y = g_cursorMouseY + 5;
}

void FrontendCursor_HideOsCursor(void) { Kelvo_SetHostCursorVisible(0); }
