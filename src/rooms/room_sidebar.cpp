#include "rooms/room_sidebar.h"

// Buttons 5 and 6 are placed by the rooms that use them.
const FrontendRect g_frontendSidebarButtonRects[SIDEBAR_BUTTONS] = {
    {70, 449, 97, 473}, {104, 449, 128, 473}, {135, 449, 159, 473}, {166, 449, 190, 473}, {198, 449, 224, 473},
    {0, 0, 0, 0},       {0, 0, 0, 0},         {476, 449, 503, 473}, {509, 449, 534, 473}, {541, 449, 567, 473},
};
int32_t g_frontendRightBarAnimState = SIDEBAR_CLOSED;
int32_t g_frontendLeftBarAnimState = SIDEBAR_CLOSED;
