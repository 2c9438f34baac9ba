// The rooms' two side bars: the multi-frame sprites anchored to the bottom corners, their shared
// state machine and the ten button rectangles on them. Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_draw.h"

enum {
    FRONTEND_SIDEBAR_BUTTONS = 10,  // 0 to 4 on the left bar, 5 to 9 on the right bar
    FRONTEND_SIDEBAR_OPEN_FRAME = 9,
    SIDEBAR_OPENING = 0,
    SIDEBAR_OPEN = 1,
    SIDEBAR_CLOSING = 2,
    SIDEBAR_CLOSED = 3,
    SIDEBAR_SWITCH_A = 4,  // close, then reopen: the right bar as panel 2, the left bar in the other view
    SIDEBAR_SWITCH_B = 5,  // close, then reopen the right bar as panel 1
    SIDEBAR_SWITCH_C = 6,  // close, then reopen the right bar as panel 3
    SIDEBAR_SWITCH_D = 7,  // close, then reopen the right bar as panel 4
};

extern const FrontendRect g_frontendSidebarButtonRects[FRONTEND_SIDEBAR_BUTTONS];
extern int32_t g_frontendLeftBarAnimState;
extern int32_t g_frontendRightBarAnimState;
extern int32_t g_frontendRightBarPanelIndex;  // "rightbar1" to "rightbar5"
extern int32_t g_frontendLeftBarPanelIndex;   // "leftbar1" to "leftbar5", where a room picks it

// Where the bar's current frame is drawn, right and bottom exclusive as the dirty list takes
// them; 0 (and an empty rectangle) when the sprite is not loaded.
int FrontendSidebar_GetRect(const char *sprite, int32_t right, FrontendRect *out_rect);
// Draws the bar's frame at its corner (right: bottom-right, else bottom-left), then steps it for
// its state: opening stops at frame 9 (or the sprite's last) and opens; closing and the switches
// run until the frame wraps to 0 (states 2 and 4 to 7). 1 when a closing or switch ended this call: a closing bar is
// then closed, a switching bar is left for its room to reopen.
int FrontendSidebar_Step(const char *sprite, int32_t right, int32_t *state);
