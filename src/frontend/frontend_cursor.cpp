#include "frontend/frontend_cursor.h"
#include "frontend/frontend_input.h"
#include "platform/window.h"

char g_cursorSpriteName[64];
int32_t g_cursorShown;

void FrontendCursor_Init(void)
{
    g_cursorSpriteName[0] = 0;
    g_cursorShown = 0;
    g_mouseX = 0;
    g_mouseY = 0;
}

int FrontendCursor_IsVisible(void) { return g_cursorShown != 0; }

void FrontendCursor_GetPos(int32_t *out_x, int32_t *out_y)
{
    if (out_x) *out_x = g_mouseX + 5;
    if (out_y) *out_y = g_mouseY + 5;
}

void FrontendCursor_HideOsCursor(void) { Kelvo_SetHostCursorVisible(0); }
