// The side bars that the rooms share: the left and right bar animation states and the ten button
// rectangles on them (0 to 4 on the left bar, 5 to 9 on the right). Game thread only.
#pragma once

#include <stdint.h>

#include "frontend/frontend_draw.h"

enum {
    SIDEBAR_OPENING = 0,
    SIDEBAR_OPEN = 1,
    SIDEBAR_CLOSING = 2,
    SIDEBAR_CLOSED = 3,
    SIDEBAR_BUTTONS = 10,
    SIDEBAR_LAST_FRAME = 9,  // the frame at which an opening bar is open
};

// Inclusive x0, y0, x1, y1.
extern const FrontendRect g_frontendSidebarButtonRects[SIDEBAR_BUTTONS];
extern int32_t g_frontendRightBarAnimState;
extern int32_t g_frontendLeftBarAnimState;
