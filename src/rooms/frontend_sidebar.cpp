#include "rooms/frontend_sidebar.h"

#include <stdio.h>

#include "frontend/frontend_image.h"

const FrontendRect g_frontendSidebarButtonRects[FRONTEND_SIDEBAR_BUTTONS] = {
    {70, 449, 97, 473},   {104, 449, 128, 473}, {135, 449, 159, 473}, {166, 449, 190, 473}, {198, 449, 224, 473},
    {410, 449, 437, 473}, {443, 449, 470, 473}, {476, 449, 503, 473}, {509, 449, 534, 473}, {541, 449, 567, 473},
};
int32_t g_frontendLeftBarAnimState, g_frontendRightBarAnimState;
int32_t g_frontendLeftBarPanelIndex, g_frontendRightBarPanelIndex;

void FrontendSidebar_SpriteName(int left, int32_t panel, char *out, int32_t capacity)
{
    snprintf(out, (size_t)capacity, "%s%d", left ? "leftbar" : "rightbar", panel);
}

void FrontendSidebar_Draw(int left, int32_t panel)
{
    char name[32];
    FrontendSidebar_SpriteName(left, panel, name, sizeof name);
    FrontendRect r;
    FrontImage_GetResourceRect(name, &r);
    // The rectangle may carry the sprite's own anchor: place its corner, not the origin.
    const int32_t x = left ? -r.x0 : 639 - r.x1, y = 479 - r.y1;
    FrontImage_DrawSprite(name, x, y);
    FrontendRect dirty;
    FrontendDraw_RectAssign(&dirty, x + r.x0, y + r.y0, x + r.x1 + 1, y + r.y1 + 1);
    FrontendDraw_AddDirtyRect(&dirty);
}

int32_t FrontendSidebar_Step(int left, int32_t panel, int32_t state)
{
    if (state == FRONTEND_SIDEBAR_OPEN) {
        FrontendSidebar_Draw(left, panel);
        return state;
    }
    if (state != FRONTEND_SIDEBAR_OPENING && state != FRONTEND_SIDEBAR_CLOSING) return state;
    char name[32];
    FrontendSidebar_SpriteName(left, panel, name, sizeof name);
    FrontendSidebar_Draw(left, panel);
    FrontImage_AdvanceSpriteFrame(name, 1);
    const int32_t frame = FrontImage_GetSpriteFrame(name);
    if (state == FRONTEND_SIDEBAR_OPENING && frame == FRONTEND_SIDEBAR_LAST_FRAME) return FRONTEND_SIDEBAR_OPEN;
    if (state == FRONTEND_SIDEBAR_CLOSING && frame == 0) return FRONTEND_SIDEBAR_CLOSED;
    return state;
}
