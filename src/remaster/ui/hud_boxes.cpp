#include "remaster/ui/hud_boxes.h"

#include <string.h>

#include "remaster/ui/draw_list2d.h"

static struct {
    QorRemasterHudBoxState state;
    KelvoDrawList *lists[2];
} bx;

int QorRemasterHudBoxes_Init(void)
{
    for (KelvoDrawList *&list : bx.lists)
        if (!list) list = KelvoDrawList_Create(QOR_HUD_BOX_LIST_SPRITES);
    if (bx.lists[0] && bx.lists[1]) return 1;
    QorRemasterHudBoxes_Shutdown();
    return 0;
}

void QorRemasterHudBoxes_Shutdown(void)
{
    for (KelvoDrawList *&list : bx.lists) {
        KelvoDrawList_Destroy(list);
        list = nullptr;
    }
    memset(&bx.state, 0, sizeof bx.state);
}

void QorRemasterHudBoxes_Build(const QorSnapshot *, int32_t, int32_t, const QorRemasterFlightView *, int32_t, int32_t)
{
    memset(&bx.state, 0, sizeof bx.state);
}

void QorRemasterHudBoxes_PrepareDrawLists(KelvoCommandBuffer *cb, int32_t width, int32_t height)
{
    for (KelvoDrawList *list : bx.lists) {
        if (!KelvoDrawList_Begin(list, nullptr, width, height, 1, nullptr)) continue;
        KelvoDrawList_Prepare(list, cb);
    }
}

void QorRemasterHudBoxes_Render(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                                int32_t height, int32_t layer)
{
    if ((layer != 0 && layer != 1) || !bx.state.built || width <= 0 || height <= 0) return;
    KelvoDrawList_RenderIntoPass(bx.lists[layer], cb, pass, target);
}

const QorRemasterHudBoxState *QorRemasterHudBoxes_Prepared(void) { return &bx.state; }

const QorRemasterHudBox *QorRemasterHudBoxes_SelectedReadout(void)
{
    for (uint16_t i = 0; i < bx.state.box_count; i++)
        if (bx.state.boxes[i].selected) return &bx.state.boxes[i];
    return nullptr;
}
