/*
 * Places a bar's current frame in its bottom corner and steps its opening, closing and switching.
 * A step measures and draws first and advances the frame afterwards, so a new frame shows on the
 * next call. The state belongs to the caller, who passes it by pointer.
 */
#include "rooms/frontend_sidebar.h"

#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"

const FrontendRect g_frontendSidebarButtonRects[FRONTEND_SIDEBAR_BUTTONS] = {
    {70, 449, 97, 473},   {104, 449, 128, 473}, {135, 449, 159, 473}, {166, 449, 190, 473}, {198, 449, 224, 473},
    {410, 449, 437, 473}, {443, 449, 470, 473}, {476, 449, 503, 473}, {509, 449, 534, 473}, {541, 449, 567, 473},
};
int32_t g_frontendLeftBarAnimState = SIDEBAR_CLOSED;
int32_t g_frontendRightBarAnimState = SIDEBAR_CLOSED;
int32_t g_frontendRightBarPanelIndex = 2;
int32_t g_frontendLeftBarPanelIndex = 2;

int FrontendSidebar_GetRect(const char *sprite, int32_t right, FrontendRect *out_rect)
{
    const FrontImage *image = FrontImage_GetImage(sprite);
    if (!image) {
        FrontendDraw_RectAssign(out_rect, 0, 0, 0, 0);
        return 0;
    }
    const FrontImageFrame *frame = image->frames ? &image->frames[image->currentFrame] : nullptr;
    // The image rectangle's edges are inclusive, hence the + 1, while the rectangle given back is
    // exclusive.
    const int32_t w = frame ? frame->width : image->rect.x1 - image->rect.x0 + 1;
    const int32_t h = frame ? frame->height : image->rect.y1 - image->rect.y0 + 1;
    const int32_t x = right ? FRONTEND_SCREEN_WIDTH - w : 0, y = FRONTEND_SCREEN_HEIGHT - h;
    FrontendDraw_RectAssign(out_rect, x, y, x + w, y + h);
    return 1;
}

int FrontendSidebar_Step(const char *sprite, int32_t right, int32_t *state)
{
    const FrontImage *image = FrontImage_GetImage(sprite);
    int32_t last = 0;
    FrontendRect at;
    if (FrontendSidebar_GetRect(sprite, right, &at)) {
        FrontImage_DrawSprite(sprite, at.x0, at.y0);
        last = image->frameCount - 1;
    }
    // A sprite with fewer frames than the bar's ten opens on its last one instead of never.
    const int32_t open_frame = last < FRONTEND_SIDEBAR_OPEN_FRAME ? last : FRONTEND_SIDEBAR_OPEN_FRAME;
    if (*state == SIDEBAR_OPENING) {
        if (last > 0 && FrontImage_GetSpriteFrame(sprite) < open_frame) FrontImage_AdvanceSpriteFrame(sprite, 1);
        // A missing or single-frame sprite has nothing to run and opens at once.
        if (last <= 0 || FrontImage_GetSpriteFrame(sprite) >= open_frame) *state = SIDEBAR_OPEN;
        return 0;
    }
    if (*state != SIDEBAR_CLOSING && (*state < SIDEBAR_SWITCH_A || *state > SIDEBAR_SWITCH_D)) return 0;
    // Closing runs forward too: with ten frames, the step after frame 9 wraps to 0, which ends it.
    if (last > 0) FrontImage_AdvanceSpriteFrame(sprite, 1);
    if (last > 0 && FrontImage_GetSpriteFrame(sprite) != 0) return 0;
    if (*state == SIDEBAR_CLOSING) *state = SIDEBAR_CLOSED;
    // A switch state is still set here; unless the caller changes it, the next call starts the
    // animation round again.
    return 1;
}
