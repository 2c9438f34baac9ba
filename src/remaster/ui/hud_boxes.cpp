/*
 * Turns the target boxes of the snapshot's HUD capture into corner brackets at output resolution,
 * plus a mouse crosshair, and draws them in two layers. Build projects the boxes with the flight
 * view and leaves the result in one static state; PrepareDrawLists turns that state into a draw
 * list per layer; Render puts one layer's list into the pass. They must run in that order within a
 * frame, with the same size, between Init and Shutdown. A state that is not built, or was built
 * for another size or layout, adds nothing to the lists.
 */
#include "remaster/ui/hud_boxes.h"

#include <string.h>

#include "host/capture/snapshot_export.h"
#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/ui/draw_list2d.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_fixed.h"
#include "remaster/ui/text.h"

// The state is rewritten by every Build, while the lists live from Init to Shutdown and are
// indexed by layer.
static struct {
    QorRemasterHudBoxState state;
    KelvoDrawList *lists[2];
} bx;

int QorRemasterHudBoxes_Init(void)
{
    // Lists that exist are kept, so a repeated Init creates only what is absent. If either
    // creation fails, both are released again.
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
    // This also clears the built flag, which makes Render return before it uses the null lists.
    memset(&bx.state, 0, sizeof bx.state);
}

// The box's centre in output pixels and its depth; 0 when it cannot be placed.
static int project_box(const QorSnapshotTargetBox *b, const QorSnapshotFlightObject *o,
                       const QorRemasterFlightView *view, float *px, float *py, float *depth)
{
    // Component 0xffff stands for the whole object, whose world position is projected directly.
    // Other values need the component's centre, carried through the object's model matrix first.
    if (b->component == 0xffff) {
        const KelvoWorldPos pos = {o->position[0], o->position[1], o->position[2]};
        return QorRemasterFlight_ProjectWorldI32(view, &pos, px, py, depth);
    }
    float centre[3], m[16];
    int32_t extent = 0;
    if (!QorSnapshotExport_ComponentTargetGeometry(o->type, b->component, centre, &extent)) return 0;
    if (!QorRemasterFlight_ObjectModelMatrixAtOrigin(o, &view->origin, m)) return 0;
    float local[3];
    // The fourth value of each matrix row is the translation. The matrix was made relative to the
    // view's origin, so the result goes to ProjectLocal and not to the world projection.
    for (int r = 0; r < 3; r++)
        local[r] = m[r * 4] * centre[0] + m[r * 4 + 1] * centre[1] + m[r * 4 + 2] * centre[2] + m[r * 4 + 3];
    return QorRemasterFlight_ProjectLocal(view, local, px, py, depth);
}

// The box's side in classic pixels.
static int32_t box_size(const QorSnapshotTargetBox *b, float focal, float depth, int32_t limit)
{
    const int32_t m = b->selected ? 2 : 1;
    if (b->component == 0xffff) {
        // A whole object's extent is scaled by focal over depth, held between 8 and the limit,
        // then widened by 8. Extent 100 at focal 512 and depth 1600 gives 32, so the side is 40.
        // The float is compared with the limit before the cast, because converting a value too
        // large for int32_t is undefined.
        int32_t e = 8;
        if (depth > 0) {
            const float x = (float)b->extent * focal / depth;
            e = x > 8 ? (x < (float)limit ? (int32_t)x : limit) : 8;
        }
        return (e < limit ? e : limit) + 8;
    }
    if (!(depth > 0)) return m < limit ? m : limit;
    float x = (float)b->extent * focal / depth;
    // An unselected component beyond this depth shrinks to the minimum of 1 pixel; a selected one
    // keeps its projected size, at least 2.
    if (!b->selected && depth > 32768.0f) x = 0;
    const int32_t e = x > (float)m ? (x < (float)limit ? (int32_t)x : limit) : m;
    return e < limit ? e : limit;
}

static int selected_readout(const QorSnapshotHud *h, const QorSnapshotTargetBox *b, float px, float py)
{
    const QorRemasterHudBoxState *st = &bx.state;
    if (b->component != 0xffff || b->colour != 59) return 0;
    // Both film bits must be set together; either alone does not qualify.
    const uint32_t both = QOR_HUD_MODE_FILM | QOR_HUD_MODE_FILM_OVERLAY;
    if (!QorRemasterHud_CaptureReticleOnly(h) && !(h->mode & QOR_HUD_MODE_EXTERNAL) && (h->mode & both) != both)
        return 0;
    const float *v = st->viewport;
    return px > v[0] && px < v[0] + v[2] && py > v[1] && py < v[1] + v[3] && !(h->mode & QOR_HUD_MODE_HANGAR);
}

// Reads the state's viewport, so Build must have filled it in first.
static void add_crosshair(const QorSnapshot *snap, float k)
{
    const QorSnapshotHud *h = &snap->hud;
    QorRemasterHudVisibility vis;
    QorRemasterHud_BuildVisibility(h, &vis);
    float cx, cy;
    if (!h->mouse_marker_valid || !vis.v[QOR_HUD_V_RETICLE] || !h->reticle_visible ||
        !QorRemasterHudFixed_ReticleCenter(&cx, &cy))
        return;
    QorRemasterHudBoxState *st = &bx.state;
    // A marker value of 127 moves the crosshair by a sixth of the viewport height: 180 pixels at a
    // height of 1080. Positive y moves it up, hence the subtraction below.
    const float reach = st->viewport[3] / 6.0f / 127.0f;
    st->crosshair = 1;
    st->crosshair_x = cx + h->mouse_marker_x * reach;
    st->crosshair_y = cy - h->mouse_marker_y * reach;
    st->crosshair_size = 4 * k;
    st->crosshair_line = k;
    // A captured colour whose top byte is zero counts as absent and palette entry 63 is used.
    st->crosshair_colour = (h->colours[0] >> 24) ? h->colours[0] : QorSnapshotExport_FlightPaletteColor(63);
}

void QorRemasterHudBoxes_Build(const QorSnapshot *snap, int32_t profile_index, int32_t generation,
                               const QorRemasterFlightView *view, int32_t width, int32_t height)
{
    QorRemasterHudBoxState *st = &bx.state;
    // Clearing first means that every early return leaves the state unbuilt and without boxes.
    memset(st, 0, sizeof *st);
    const QorRemasterHudLayout *layout = QorRemasterHud_Layout();
    const QorRemasterHudProfile *p = QorRemasterHudLayout_Profile(layout, profile_index);
    float ox, oy, scale;
    if (!snap || !snap->hud.valid || !snap->camera.valid || snap->camera.map_mode || !view || !p || width <= 0 ||
        height <= 0 || width > 65535 || height > 65535 || view->viewport[2] <= 0 || view->viewport[3] <= 0 ||
        !QorRemasterHudLayout_OutputTransform(p, width, height, &ox, &oy, &scale) || !(scale > 0))
        return;
    // PrepareDrawLists compares this count to notice that the layout was resolved again after
    // Build.
    st->layout_revision = layout->resolve_count;
    st->generation = generation;
    st->profile_index = profile_index;
    st->width = (uint16_t)width;
    st->height = (uint16_t)height;
    for (int i = 0; i < 4; i++) st->viewport[i] = (float)view->viewport[i];
    const QorSnapshotHud *h = &snap->hud;
    const float k = view->scale;
    const float focal = snap->camera.projection_scale > 0 ? (float)snap->camera.projection_scale : 512.0f;
    // Three quarters of the classic viewport width, so 640 gives 480, the same as the fallback.
    const int32_t limit = snap->camera.viewport_width ? snap->camera.viewport_width * 3 / 4 : 480;
    const uint32_t n =
        h->box_count < (uint16_t)QOR_SNAPSHOT_HUD_MAX_BOXES ? h->box_count : (uint16_t)QOR_SNAPSHOT_HUD_MAX_BOXES;
    for (uint32_t i = 0; i < n; i++) {
        const QorSnapshotTargetBox *b = &h->boxes[i];
        const QorSnapshotFlightObject *o = QorRemasterHud_FindFlightObject(snap, (uint16_t)b->slot, b->signature);
        float px, py, depth;
        if (!o || !project_box(b, o, view, &px, &py, &depth)) continue;
        const int32_t e = box_size(b, focal, depth, limit);
        // Only boxes that were found and projected reach this test, so the overflow count leaves
        // out those that could not be placed.
        if (st->box_count >= QOR_HUD_MAX_BOXES) {
            st->overflow_count++;
            continue;
        }
        QorRemasterHudBox *out = &st->boxes[st->box_count++];
        memset(out, 0, sizeof *out);
        out->object = (uint16_t)b->slot;
        out->serial = b->signature;
        out->component = b->component;
        out->colour = b->colour;
        out->layer = b->layer ? 1 : 0;
        // The half is a whole number of classic pixels: a side of 41 starts 20 before the centre
        // and ends 21 after it.
        out->x = px - (float)(e >> 1) * k;
        out->y = py - (float)(e >> 1) * k;
        out->width = out->height = (float)e * k;
        // The ref values undo the layout's output transform, giving the same box in the profile's
        // own coordinates.
        out->ref_x = (out->x - ox) / scale;
        out->ref_y = (out->y - oy) / scale;
        out->ref_width = out->width / scale;
        out->ref_height = out->height / scale;
        out->line_width = k;
        // Brackets are an eighth of the side from 24 up, so 40 gives 5. Smaller boxes use 3, or
        // the whole side when that is less.
        const int32_t bracket = e < 24 ? (e < 3 ? e : 3) : e >> 3;
        out->bracket_length = out->bracket_length2 = (float)bracket * k;
        out->ref_line_width = k / scale;
        out->selected = (uint8_t)selected_readout(h, b, px, py);
    }
    add_crosshair(snap, k);
    st->built = 1;
}

// Writes the strokes left after clipping and returns their number; out needs room for all eight.
// Right and bottom strokes start at the box's far edge, so the drawn outline is one line width
// larger than the box.
int32_t QorRemasterHudBoxes_BracketFills(const QorRemasterHudBox *b, const float viewport[4], float out[8][4])
{
    const float x = b->x, y = b->y, w = b->width, h = b->height, l = b->bracket_length, t = b->line_width;
    // The bottom-right horizontal stroke is b + t wide so that it closes the corner.
    const float fills[8][4] = {
        {x, y, l, t}, {x + w - l, y, l, t}, {x, y + h, l, t},     {x + w - l, y + h, l + t, t},
        {x, y, t, l}, {x + w, y, t, l},     {x, y + h - l, t, l}, {x + w, y + h - l, t, l},
    };
    int32_t n = 0;
    for (const auto &f : fills) {
        const float x0 = f[0] > viewport[0] ? f[0] : viewport[0], y0 = f[1] > viewport[1] ? f[1] : viewport[1];
        const float x1 = f[0] + f[2] < viewport[0] + viewport[2] ? f[0] + f[2] : viewport[0] + viewport[2];
        const float y1 = f[1] + f[3] < viewport[1] + viewport[3] ? f[1] + f[3] : viewport[1] + viewport[3];
        // Drops strokes wholly outside the viewport. One from x 95 to 105 in a viewport ending at
        // 100 is kept with width 5.
        if (!(x1 > x0 && y1 > y0)) continue;
        out[n][0] = x0, out[n][1] = y0, out[n][2] = x1 - x0, out[n][3] = y1 - y0;
        n++;
    }
    return n;
}

static void add_box(KelvoDrawList *list, const QorRemasterHudBox *b, const float *viewport)
{
    float c[4];
    QorRemasterText_ArgbToPremultipliedLinear(QorSnapshotExport_FlightPaletteColor(b->colour), c);
    float fills[8][4];
    const int32_t n = QorRemasterHudBoxes_BracketFills(b, viewport, fills);
    for (int32_t i = 0; i < n; i++)
        KelvoDrawList_AddFill(list, fills[i][0], fills[i][1], fills[i][2], fills[i][3], c, 1, nullptr);
}

void QorRemasterHudBoxes_PrepareDrawLists(KelvoCommandBuffer *cb, int32_t width, int32_t height)
{
    const QorRemasterHudBoxState *st = &bx.state;
    const QorRemasterHudLayout *layout = QorRemasterHud_Layout();
    // When this is false the lists are still begun and prepared, but no box or crosshair from the
    // older state is added.
    const int current = st->built && st->width == width && st->height == height && layout &&
                        st->layout_revision == layout->resolve_count;
    for (int layer = 0; layer < 2; layer++) {
        KelvoDrawList *list = KelvoDrawList_Begin(bx.lists[layer], nullptr, width, height, 1, nullptr);
        if (!list) continue;
        // The crosshair belongs to layer 1 and is added ahead of that layer's boxes.
        if (current && layer == 1 && st->crosshair) {
            float c[4];
            QorRemasterText_ArgbToPremultipliedLinear(st->crosshair_colour, c);
            const float half = st->crosshair_size / 2;
            KelvoDrawList_AddFrame(list, st->crosshair_x - half, st->crosshair_y - half, st->crosshair_size,
                                   st->crosshair_size, st->crosshair_line, c, 1, nullptr);
        }
        if (current)
            for (uint16_t i = 0; i < st->box_count; i++)
                if (st->boxes[i].layer == layer) add_box(list, &st->boxes[i], st->viewport);
        KelvoDrawList_Prepare(list, cb);
    }
}

void QorRemasterHudBoxes_Render(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                                int32_t height, int32_t layer)
{
    if ((layer != 0 && layer != 1) || !bx.state.built || width <= 0 || height <= 0) return;
    KelvoDrawList_RenderIntoPass(bx.lists[layer], cb, pass, target);
}

// Points at the live state, whose contents change with the next Build or Shutdown.
const QorRemasterHudBoxState *QorRemasterHudBoxes_Prepared(void) { return &bx.state; }

const QorRemasterHudBox *QorRemasterHudBoxes_SelectedReadout(void)
{
    // The first selected box in capture order wins; null when there is none.
    for (uint16_t i = 0; i < bx.state.box_count; i++)
        if (bx.state.boxes[i].selected) return &bx.state.boxes[i];
    return nullptr;
}
