// The two animated side bars of the rooms ("leftbar<n>" and "rightbar<n>", ten-frame opening
// animations) and the ten button rectangles on them. Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_draw.h"

enum {
    FRONTEND_SIDEBAR_BUTTONS = 10,  // 0 to 4 on the left bar, 5 to 9 on the right bar
    FRONTEND_SIDEBAR_LAST_FRAME = 9,
    FRONTEND_SIDEBAR_OPENING = 0,
    FRONTEND_SIDEBAR_OPEN = 1,
    FRONTEND_SIDEBAR_CLOSING = 2,
    FRONTEND_SIDEBAR_CLOSED = 3,
};

extern const FrontendRect g_frontendSidebarButtonRects[FRONTEND_SIDEBAR_BUTTONS];
extern int32_t g_frontendLeftBarAnimState, g_frontendRightBarAnimState;
extern int32_t g_frontendLeftBarPanelIndex, g_frontendRightBarPanelIndex;

// The bar's sprite name for its panel index ("leftbar5").
void FrontendSidebar_SpriteName(int left, int32_t panel, char *out, int32_t capacity);
// Draws the bar's current frame at its corner (left bar: left edge 0, right bar: right column
// 639, both with their bottom row at 479) and adds where it went to the dirty list.
void FrontendSidebar_Draw(int left, int32_t panel);
// One frame of a bar's opening or closing (states 0 and 2): draw, advance a frame (wrapping),
// open at frame 9 and close at frame 0. Open bars are drawn, closed ones not. The new state.
int32_t FrontendSidebar_Step(int left, int32_t panel, int32_t state);
