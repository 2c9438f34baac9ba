// The front end's software cursor: shown flag and sprite name; it stands at g_mouseX, g_mouseY.
#pragma once

#include <stdint.h>

extern char g_cursorSpriteName[64];  // empty when the built-in arrow is drawn
extern int32_t g_cursorShown;

// Built-in arrow, no sprite name, hidden.
void FrontendCursor_Init(void);
int FrontendCursor_IsVisible(void);
// The hot spot: g_mouseX, g_mouseY plus 5 in x and y.
void FrontendCursor_GetPos(int32_t *out_x, int32_t *out_y);
void FrontendCursor_HideOsCursor(void);
