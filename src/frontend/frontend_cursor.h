// The front end's software cursor: shown flag, stored mouse position and sprite name.
#pragma once

#include <stdint.h>

extern char g_cursorSpriteName[64];  // empty when the built-in arrow is drawn
extern int32_t g_cursorShown;
extern int32_t g_cursorMouseX, g_cursorMouseY;  // stored mouse position, 640x480

// Built-in arrow, no sprite name, hidden.
void FrontendCursor_Init(void);
int FrontendCursor_IsVisible(void);
// The hot spot: the stored mouse position plus 5 in x and y.
void FrontendCursor_GetPos(int32_t *out_x, int32_t *out_y);
void FrontendCursor_HideOsCursor(void);
