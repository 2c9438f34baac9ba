/*
 * Draws the HUD's text: the characters captured from the game and labels added here for the target
 * arrow and the selected box. Build copies the panes and glyphs into the shared state tx, moves
 * the reticle's pane and lays out the labels. PrepareDrawList turns tx into sprites in tx_list,
 * and Render draws that list into the pass, so the three run in this order. Build reads the
 * reticle centre, the arrow and the selected box from the other HUD layers, which need to be up to
 * date by then.
 */
#include "remaster/ui/hud_text.h"

#include <math.h>
#include <string.h>

#include "host/capture/snapshot_export.h"
#include "host/snapshot/snapshot.h"
#include "remaster/ui/draw_list2d.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_boxes.h"
#include "remaster/ui/hud_fixed.h"
#include "remaster/ui/text.h"

// Anchor and dock type of panes 1 to 21.
static const struct {
    // Indexed by pane id, with entry 0 a filler because ids start at 1. Only the dock decides
    // where a glyph lands; the anchor is merely checked to exist. Pane 11 names the reticle anchor
    // but docks to the top centre, and follow_reticle depends on that.
    uint8_t anchor, dock;
} k_panes[QOR_HUD_TEXT_PANES + 1] = {
    {0, 0}, {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1}, {25, 1}, {26, 0}, {27, 2}, {11, 4},
    {0, 1}, {14, 3}, {15, 3}, {17, 5}, {18, 5}, {28, 1}, {29, 4}, {30, 1}, {31, 0}, {32, 1}, {33, 4},
};

// The text of the last build. Panes and glyphs stay in classic pixels and are mapped when drawn,
// while label positions and sizes are already in output pixels. Labels therefore fit only the
// layout revision they were built for.
static struct {
    uint32_t layout_revision;
    int32_t generation;
    int32_t classic_width, classic_height;
    uint16_t pane_count, glyph_count;
    int32_t profile_index;
    uint8_t built;
    QorSnapshotHudPane panes[QOR_SNAPSHOT_HUD_MAX_PANES];
    QorSnapshotHudGlyph glyphs[QOR_SNAPSHOT_HUD_MAX_GLYPHS];
    int32_t label_tier;
    uint16_t label_count;
    struct {
        uint8_t character;
        float x, y, size;
        uint32_t colour;
    } labels[QOR_HUD_MAX_LABEL_CHARS];
} tx;

static KelvoDrawList *tx_list;

int QorRemasterHudText_Init(void)
{
    // A repeated Init keeps the existing list; after Shutdown has cleared the pointer, Init
    // creates a new one.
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
    // The id range is tested before k_panes is indexed. Null panes are refused here, so the result
    // of find_pane can be passed in directly.
    if (!p || !pane || !glyph || !out || pane->pane_id != (int16_t)glyph->pane_id || pane->pane_id < 1 ||
        pane->pane_id > QOR_HUD_TEXT_PANES || classic_width <= 0 || classic_height <= 0)
        return 0;
    if (!QorRemasterHudLayout_CanonicalAnchor(k_panes[pane->pane_id].anchor)) return 0;
    // The scale uses the captured viewport's height, not a fixed 480. From 480 to 1080 lines it is
    // 2.25, and a glyph of size 10 becomes 22.5 pixels high. Glyph positions are relative to their
    // pane, so the two are added before docking.
    const float s = (float)p->output_height / (float)classic_height;
    QorRemasterHudLayout_MapPoint(k_panes[pane->pane_id].dock, (float)classic_width, (float)classic_height,
                                  (float)p->output_width, (float)p->output_height, s, (float)(pane->x + glyph->x),
                                  (float)(pane->y + glyph->y), &out->x, &out->y);
    out->size = glyph->size * s;
    return 1;
}

// A glyph counts as visible only when it lies wholly inside the output. The left and top edges may
// be 0, but the right and bottom ends must stay below the output size, so a glyph ending at
// exactly 1920 on a 1920 wide output is dropped.
int QorRemasterHudText_GlyphVisible(const QorSnapshotHudPane *pane, const QorSnapshotHudGlyph *glyph,
                                    int32_t profile_index, int32_t classic_width, int32_t classic_height)
{
    QorRemasterHudGlyphBox box;
    if (!QorRemasterHudText_MapGlyph(pane, glyph, profile_index, classic_width, classic_height, &box)) return 0;
    const QorRemasterHudProfile *p = QorRemasterHudLayout_Profile(QorRemasterHud_Layout(), profile_index);
    // This has to precede the next line, which divides by the glyph's size.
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
        // Inverts MapPoint's top centre docking, so that mapping pane 11 later leads back to the
        // reticle. With a 640x480 classic view on 1920x1080, a centre of (960, 540) gives pane
        // position (320, 240). The position is rounded to a whole classic pixel, so the pane can
        // sit up to half of one away from the reticle.
        tx.panes[i].x = (int16_t)lroundf((cx - p->output_width / 2.0f) / e + tx.classic_width / 2.0f);
        tx.panes[i].y = (int16_t)lroundf(cy / e);
    }
}

// ---- Labels ----

static uint32_t palette_colour(int32_t code)
{
    return QorSnapshotExport_FlightPaletteColor((uint8_t)QorSnapshotExport_FlightColorCodePaletteIndex(code));
}

// Lays a string out like the flight strings: colour escapes, control bytes skipped, each
// character at the pen; returns the pen's end.
static float add_label(const char *text, float x, float y, float size, uint32_t colour)
{
    // The font follows tx.label_tier, so label_height must have set the tier before a label is
    // added or measured.
    const KelvoFontAtlas *font = QorRemasterHud_FlightFont(tx.label_tier, nullptr);
    for (const uint8_t *p = (const uint8_t *)text; *p; p++) {
        // The escape uses up the byte after it as the colour code. An escape at the very end
        // changes no colour, which keeps the loop from stepping over the terminator.
        if (*p == QOR_TEXT_COLOR_ESCAPE && p[1]) {
            colour = palette_colour(*++p);
            continue;
        }
        if (*p <= 31) continue;
        const char one[2] = {(char)*p, 0};
        // When the label array is full, further characters are dropped but the pen still moves, so
        // the returned end stays right.
        if (tx.label_count < QOR_HUD_MAX_LABEL_CHARS) tx.labels[tx.label_count++] = {*p, x, y, size, colour};
        x += QorRemasterText_MeasureFlightString(font, one, size);
    }
    return x;
}

static float label_width(const char *text, float size)
{
    return QorRemasterText_MeasureFlightString(QorRemasterHud_FlightFont(tx.label_tier, nullptr), text, size);
}

// The label height in classic pixels, and the tier, for the HUD scale.
static int32_t label_height(float hud_scale, int32_t *tier)
{
    // Takes a quarter off in whole numbers: 10 tenths give 10 - 2 = 8. The result is at least 1,
    // and the tier is set even then.
    const int32_t h = QorRemasterHud_ScaleTenths(hud_scale);
    *tier = QorRemasterHud_ScaleTier(hud_scale);
    if (h < 1) return 1;
    return h - h / 4;
}

// Two characters: a space for a leading zero, 9s above 99.
static void two_digits(uint16_t v, char out[3], int lead_space)
{
    // 7 becomes " 7" with lead_space and "07" without; 120 becomes "99".
    if (v > 99) v = 99;
    out[0] = (char)(lead_space && v < 10 ? ' ' : '0' + v / 10);
    out[1] = (char)('0' + v % 10);
    out[2] = 0;
}

// The distance: whole part, "." at 10 u and hundredths at 13 u.
static void add_distance(const QorSnapshotHud *h, float x, float y, float size, float u, uint32_t colour)
{
    char whole[3], fraction[3];
    // 0xffff marks a missing value. Without a whole part the label is a plain "00" in its own
    // colour; a missing fraction alone counts as 0.
    if (h->distance_whole == 0xffff) {
        add_label("00", x, y, size, palette_colour(64));
        return;
    }
    two_digits(h->distance_whole, whole, 1);
    two_digits(h->distance_fraction == 0xffff ? 0 : h->distance_fraction, fraction, 0);
    // The three parts sit at fixed offsets and the pen ends are ignored, so the point and the
    // hundredths don't shift with the width of the digits. 3 and 7 give " 3", "." and "07".
    add_label(whole, x, y, size, colour);
    add_label(".", x + 10 * u, y, size, colour);
    add_label(fraction, x + 13 * u, y, size, colour);
}

static void add_arrow_label(const QorSnapshot *snap, const QorRemasterHudProfile *p)
{
    const QorSnapshotHud *h = &snap->hud;
    const QorRemasterHudTargetArrow *arrow = QorRemasterHudFixed_TargetArrow();
    QorRemasterHudVisibility vis;
    QorRemasterHud_BuildVisibility(h, &vis);
    // The label needs the arrow's visibility flag, a valid target, bit 0x4 of systems2 and an
    // arrow from the fixed widgets; without any one of them nothing is added.
    if (!vis.v[QOR_HUD_V_TARGET_ARROW] || !h->target_valid || !(h->systems2 & 0x4) || !arrow) return;
    const int32_t th = label_height(h->scale, &tx.label_tier);
    // Output pixels per classic pixel, with 480 standing in when the capture has no viewport
    // height. The distances below are classic pixels times m.
    const float m =
        (float)p->output_height / (float)(snap->camera.viewport_height ? snap->camera.viewport_height : 480);
    // The size is cut to whole classic pixels before scaling: a HUD scale of 1.25 gives 12.5, then
    // 12, and 27 output pixels at m = 2.25.
    const float size = (float)(int32_t)(10.0f * h->scale) * m, text_h = (float)th * m;
    const QorRemasterHudAnchor *b = &p->anchors[QOR_HUD_ANCHOR_TARGET_EDGE_BOUNDS];
    const float left = (float)b->x, top = (float)b->y, right = left + b->width, bottom = top + b->height;
    const float inset = 6 * m, near = 1.5f * m, name_w = label_width(h->target_name, size);
    const int on_left = fabsf(arrow->x - (left + inset)) <= near, on_right = fabsf(arrow->x - (right - inset)) <= near;
    float x, y = arrow->y - text_h;
    float dx;
    if (on_left) {
        x = arrow->x + 12 * m;
        dx = arrow->x + 9 * m;
    } else if (on_right) {
        x = arrow->x - name_w - 15 * m;
        dx = arrow->x - 35 * m;
    } else {
        x = arrow->x - name_w / 2;
        // Away from the sides the name is centred on the arrow and placed towards the middle of
        // the screen: above an arrow in the lower half, below one in the upper half.
        y = arrow->y >= (top + bottom) / 2 ? arrow->y - 15 * m - text_h : arrow->y + 7 * m;
        dx = arrow->x - 12 * m;
    }
    if (!arrow->crt && y < top + 10 * m) y = top + 10 * m;
    // The clamps run in order and the later one wins. The lower limit therefore overrides the
    // upper one, and a name wider than the bounds starts at the left edge and runs out on the
    // right.
    if (y > bottom - 10 * m - text_h) y = bottom - 10 * m - text_h;
    if (x > right - name_w) x = right - name_w;
    if (x < left) x = left;
    add_label(h->target_name, x, y, size, h->colours[0]);
    // The distance takes the line under the name, at the dx chosen with the side, and its colour
    // tells whether the target is behind.
    add_distance(h, dx, y + text_h, size, m, palette_colour(arrow->behind ? 77 : 78));
}

// A percentage as three characters: spaces for leading zeros, 9 for hundreds above 9.
static void percent(uint16_t v, char out[4])
{
    // 0xffff marks a missing value and reads "000", with no spaces.
    if (v == 0xffff) {
        memcpy(out, "000", 4);
        return;
    }
    const uint16_t hundreds = v / 100 > 9 ? 9 : v / 100;
    out[0] = hundreds ? (char)('0' + hundreds) : ' ';
    // A zero in the tens is blanked only when there are no hundreds: 5 gives "  5", 70 gives " 70"
    // and 105 gives "105". 1234 gives "934", since only the hundreds are capped.
    out[1] = hundreds || (v / 10) % 10 ? (char)('0' + (v / 10) % 10) : ' ';
    out[2] = (char)('0' + v % 10);
    out[3] = 0;
}

// The readouts round the selected box: the shield, system and hull percentages at its lower
// left, upper right and upper left in that order.
static void add_box_readouts(const QorSnapshot *snap)
{
    const QorSnapshotHud *h = &snap->hud;
    const QorRemasterHudBox *box = QorRemasterHudBoxes_SelectedReadout();
    if (!box || !h->target_valid) return;
    // Both label functions take the tier from the same HUD scale, so the single tx.label_tier fits
    // all the labels of a build.
    const int32_t th = label_height(h->scale, &tx.label_tier);
    // The box's line width serves as the unit here, in the place m has for the arrow label.
    const float k = box->line_width, size = (float)(int32_t)(10.0f * h->scale) * k, text_h = (float)th * k;
    const uint32_t name = palette_colour(67), numbers = palette_colour(71);
    const float l = box->x, t = box->y, r = box->x + box->width, bottom = box->y + box->height;
    add_label(h->target_name, l + box->width / 2 - label_width(h->target_name, size) / 2, t - text_h, size, name);
    char p[4];
    percent(h->target_shield, p);
    // The start is set by the width of a sample number rather than the number itself, so the
    // readout keeps its place as its digits change.
    add_label(p, l - label_width("100", size), bottom - text_h + 2 * k, size, numbers);
    percent(h->target_system, p);
    add_label(p, r + 3 * k, t - 2 * k, size, numbers);
    // The cast keeps the low 16 bits, so a hull of -1 would become 0xffff and read "000".
    percent((uint16_t)h->target_hull, p);
    add_label(p, l - label_width("200", size), t - 2 * k, size, numbers);
    add_distance(h, r, bottom - text_h + 2 * k, size, k, numbers);
    add_label(h->target_status, l + box->width / 2 - label_width(h->target_status, size) / 2, bottom + k, size, name);
}

int32_t QorRemasterHudText_Build(const QorSnapshot *snap, int32_t profile_index, int32_t generation)
{
    // Clearing first means that an early return leaves built at 0, and nothing of the previous
    // frame is drawn.
    memset(&tx, 0, sizeof tx);
    const QorRemasterHudLayout *layout = QorRemasterHud_Layout();
    const QorRemasterHudProfile *p = QorRemasterHudLayout_Profile(layout, profile_index);
    if (!snap || !p) return 0;
    const QorSnapshotHud *h = &snap->hud;
    // In map and hangar mode the text is still built when the flight HUD is not valid.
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
    // Needs the copied panes and the classic size, so it follows them. It moves pane 11 in the
    // copy and leaves the snapshot as it was.
    follow_reticle(p);
    add_arrow_label(snap, p);
    add_box_readouts(snap);
    tx.built = tx.glyph_count > 0 || tx.label_count > 0;
    // Counts every copied glyph, including those PrepareDrawList later leaves out.
    return tx.glyph_count + tx.label_count;
}

static const QorSnapshotHudPane *find_pane(uint16_t id)
{
    // The first pane with the id wins if the capture holds it twice.
    for (uint16_t i = 0; i < tx.pane_count; i++)
        if (tx.panes[i].pane_id == (int16_t)id) return &tx.panes[i];
    return nullptr;
}

int32_t QorRemasterHudText_LabelCount(int32_t *out_tier)
{
    // The tier is 0 when the build placed no label, because Build clears it.
    if (out_tier) *out_tier = tx.label_tier;
    return tx.label_count;
}

// Points into tx, so the next Build or Shutdown overwrites what it shows. Pane 11 comes back at
// its moved position.
const QorSnapshotHudPane *QorRemasterHudText_BuiltPane(int32_t pane_id) { return find_pane((uint16_t)pane_id); }

void QorRemasterHudText_PrepareDrawList(KelvoCommandBuffer *cb, int32_t width, int32_t height)
{
    KelvoDrawList *list = KelvoDrawList_Begin(tx_list, nullptr, width, height, 1, nullptr);
    if (!list) return;
    float ox, oy, scale;
    const QorRemasterHudLayout *layout = QorRemasterHud_Layout();
    const QorRemasterHudProfile *p = QorRemasterHudLayout_Profile(layout, tx.profile_index);
    // Resolving a new size raises resolve_count, so text built for the old size is skipped until
    // the next Build. A null p is fine, as OutputTransform then returns 0.
    if (tx.built && layout && tx.layout_revision == layout->resolve_count &&
        QorRemasterHudLayout_OutputTransform(p, width, height, &ox, &oy, &scale) && scale > 0) {
        QorRemasterHud_BeginRenderPhase();
        const KelvoFontAtlas *label_font = QorRemasterHud_FlightFont(tx.label_tier, nullptr);
        // Labels were laid out in output pixels by Build, so they need no mapping and do not go
        // through the visibility test used for glyphs.
        for (uint16_t i = 0; i < tx.label_count; i++) {
            const char text[2] = {(char)tx.labels[i].character, 0};
            QorRemasterText_AddFlightString(list, label_font, text, ox + tx.labels[i].x * scale,
                                            oy + tx.labels[i].y * scale, tx.labels[i].size * scale, QOR_TEXT_ALIGN_LEFT,
                                            tx.labels[i].colour, nullptr);
        }
        for (uint16_t i = 0; i < tx.glyph_count; i++) {
            const QorSnapshotHudGlyph *g = &tx.glyphs[i];
            // The text style picks the font tier, and only 0 to 2 are drawn.
            if (g->text_style > 2 || !g->size) continue;
            // Tested glyph by glyph, so a string that crosses the edge loses single characters
            // rather than vanishing whole. A glyph whose pane was not captured is left out here
            // too.
            if (!QorRemasterHudText_GlyphVisible(find_pane(g->pane_id), g, tx.profile_index, tx.classic_width,
                                                 tx.classic_height))
                continue;
            QorRemasterHudGlyphBox box;
            // The result needs no check, since the same mapping has just succeeded in the
            // visibility test.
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
    // Draws what PrepareDrawList put in the list, so that call has to come first in the frame.
    if (!tx.built || width <= 0 || height <= 0) return;
    KelvoDrawList_RenderIntoPass(tx_list, cb, pass, target);
}
