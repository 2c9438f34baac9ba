#include "remaster/ui/hud_text.h"

#include <math.h>
#include <string.h>

#include "host/snapshot/snapshot.h"
#include "remaster/ui/draw_list2d.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_fixed.h"
#include "remaster/ui/text.h"

// Anchor and dock type of panes 1 to 21.
static const struct {
    uint8_t anchor, dock;
} k_panes[QOR_HUD_TEXT_PANES + 1] = {
    {0, 0}, {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1}, {25, 1}, {26, 0}, {27, 2}, {11, 4},
    {0, 1}, {14, 3}, {15, 3}, {17, 5}, {18, 5}, {28, 1}, {29, 4}, {30, 1}, {31, 0}, {32, 1}, {33, 4},
};

static struct {
    uint32_t layout_revision;
    int32_t generation;
    int32_t classic_width, classic_height;
    uint16_t pane_count, glyph_count;
    int32_t profile_index;
    uint8_t built;
    QorSnapshotHudPane panes[QOR_SNAPSHOT_HUD_MAX_PANES];
    QorSnapshotHudGlyph glyphs[QOR_SNAPSHOT_HUD_MAX_GLYPHS];
} tx;

static KelvoDrawList *tx_list;

int QorRemasterHudText_Init(void)
{
    if (!tx_list) tx_list = KelvoDrawList_Create(QOR_HUD_TEXT_LIST_SPRITES);
    return tx_list != nullptr;
}

void QorRemasterHudText_Shutdown(void)
{
    KelvoDrawList_Destroy(tx_list);
    tx_list = nullptr;
    memset(&tx, 0, sizeof tx);
}

int QorRemasterHudText_MapGlyph(const QorSnapshotHudPane *pane, const QorSnapshotHudGlyph *glyph, int32_t profile_index,
                                int32_t classic_width, int32_t classic_height, QorRemasterHudGlyphBox *out)
{
    const QorRemasterHudProfile *p = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), profile_index);
    if (!p || !pane || !glyph || !out || pane->pane_id != (int16_t)glyph->pane_id || pane->pane_id < 1 ||
        pane->pane_id > QOR_HUD_TEXT_PANES || classic_width <= 0 || classic_height <= 0)
        return 0;
    if (!QorRemasterHudLayout_CanonicalAnchor(k_panes[pane->pane_id].anchor)) return 0;
    const float s = (float)p->output_height / (float)classic_height;
    QorRemasterHudLayout_MapPoint(k_panes[pane->pane_id].dock, (float)classic_width, (float)classic_height,
                                  (float)p->output_width, (float)p->output_height, s, (float)(pane->x + glyph->x),
                                  (float)(pane->y + glyph->y), &out->x, &out->y);
    out->size = glyph->size * s;
    return 1;
}

int QorRemasterHudText_GlyphVisible(const QorSnapshotHudPane *pane, const QorSnapshotHudGlyph *glyph,
                                    int32_t profile_index, int32_t classic_width, int32_t classic_height)
{
    QorRemasterHudGlyphBox box;
    if (!QorRemasterHudText_MapGlyph(pane, glyph, profile_index, classic_width, classic_height, &box)) return 0;
    const QorRemasterHudProfile *p = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), profile_index);
    if (!glyph->size) return 0;
    const float right = box.x + glyph->advance * box.size / glyph->size;
    return box.x >= 0 && box.y >= 0 && right < (float)p->output_width && box.y + box.size < (float)p->output_height;
}

// Pane 11 is drawn where the reticle is.
static void follow_reticle(const QorRemasterHudProfile *p)
{
    float cx, cy;
    if (!QorRemasterHudFixed_ReticleCenter(&cx, &cy)) return;
    const float e = (float)p->output_height / (float)tx.classic_height;
    if (!(e > 0)) return;
    for (uint16_t i = 0; i < tx.pane_count; i++) {
        if (tx.panes[i].pane_id != 11) continue;
        tx.panes[i].x = (int16_t)lroundf((cx - p->output_width / 2.0f) / e + tx.classic_width / 2.0f);
        tx.panes[i].y = (int16_t)lroundf(cy / e);
    }
}

int32_t QorRemasterHudText_Build(const QorSnapshot *snap, int32_t profile_index, int32_t generation)
{
    memset(&tx, 0, sizeof tx);
    const QorRemasterHudLayout *layout = QorRemasterHud_Layout();
    const QorRemasterHudProfile *p = QorRemasterHudLayout_Profile(layout, profile_index);
    if (!snap || !p) return 0;
    const QorSnapshotHud *h = &snap->hud;
    if (!h->valid && !(h->mode & (QOR_HUD_MODE_MAP | QOR_HUD_MODE_HANGAR))) return 0;
    tx.layout_revision = layout->resolve_count;
    tx.generation = generation;
    tx.profile_index = profile_index;
    tx.classic_width = snap->camera.viewport_width ? snap->camera.viewport_width : 640;
    tx.classic_height = snap->camera.viewport_height ? snap->camera.viewport_height : 480;
    // The counts are read only up to the capture's arrays.
    tx.pane_count =
        h->pane_count < (uint16_t)QOR_SNAPSHOT_HUD_MAX_PANES ? h->pane_count : (uint16_t)QOR_SNAPSHOT_HUD_MAX_PANES;
    tx.glyph_count =
        h->glyph_count < (uint16_t)QOR_SNAPSHOT_HUD_MAX_GLYPHS ? h->glyph_count : (uint16_t)QOR_SNAPSHOT_HUD_MAX_GLYPHS;
    memcpy(tx.panes, h->panes, tx.pane_count * sizeof tx.panes[0]);
    memcpy(tx.glyphs, h->glyphs, tx.glyph_count * sizeof tx.glyphs[0]);
    follow_reticle(p);
    tx.built = tx.glyph_count > 0;
    return tx.glyph_count;
}

static const QorSnapshotHudPane *find_pane(uint16_t id)
{
    for (uint16_t i = 0; i < tx.pane_count; i++)
        if (tx.panes[i].pane_id == (int16_t)id) return &tx.panes[i];
    return nullptr;
}

const QorSnapshotHudPane *QorRemasterHudText_BuiltPane(int32_t pane_id) { return find_pane((uint16_t)pane_id); }

void QorRemasterHudText_PrepareDrawList(KelvoCommandBuffer *cb, int32_t width, int32_t height)
{
    KelvoDrawList *list = KelvoDrawList_Begin(tx_list, nullptr, width, height, 1, nullptr);
    if (!list) return;
    float ox, oy, scale;
    const QorRemasterHudLayout *layout = QorRemasterHud_Layout();
    const QorRemasterHudProfile *p = QorRemasterHudLayout_Profile(layout, tx.profile_index);
    if (tx.built && layout && tx.layout_revision == layout->resolve_count &&
        QorRemasterHudLayout_OutputTransform(p, width, height, &ox, &oy, &scale) && scale > 0) {
        QorRemasterHud_BeginRenderPhase();
        for (uint16_t i = 0; i < tx.glyph_count; i++) {
            const QorSnapshotHudGlyph *g = &tx.glyphs[i];
            if (g->text_style > 2 || !g->size) continue;
            if (!QorRemasterHudText_GlyphVisible(find_pane(g->pane_id), g, tx.profile_index, tx.classic_width,
                                                 tx.classic_height))
                continue;
            QorRemasterHudGlyphBox box;
            QorRemasterHudText_MapGlyph(find_pane(g->pane_id), g, tx.profile_index, tx.classic_width, tx.classic_height,
                                        &box);
            const KelvoFontAtlas *font = QorRemasterHud_FlightFont(g->text_style, nullptr);
            const char text[2] = {(char)g->character, 0};
            QorRemasterText_AddFlightString(list, font, text, ox + box.x * scale, oy + box.y * scale, box.size * scale,
                                            QOR_TEXT_ALIGN_LEFT, g->colour, nullptr);
        }
        QorRemasterHud_EndRenderPhase();
    }
    KelvoDrawList_Prepare(list, cb);
}

void QorRemasterHudText_Render(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                               int32_t height)
{
    if (!tx.built || width <= 0 || height <= 0) return;
    KelvoDrawList_RenderIntoPass(tx_list, cb, pass, target);
}
