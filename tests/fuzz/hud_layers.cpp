// The remastered HUD's visibility, artwork requests and three layer builds over arbitrary HUD
// captures (mode bits, counts past the arrays, coordinates, font numbers, boxes of objects that
// may or may not exist) and cameras, at arbitrary output sizes: counts stay inside their arrays
// and nothing reads past the capture.
#include <stdlib.h>
#include <string.h>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_boxes.h"
#include "remaster/ui/hud_fixed.h"
#include "remaster/ui/hud_text.h"

namespace {

QorSnapshot g_snapshot;

void take(void *out, size_t size, const uint8_t *&data, size_t &left)
{
    const size_t n = size < left ? size : left;
    memcpy(out, data, n);
    data += n;
    left -= n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = QorRemasterHud_Init(nullptr);
    if (!started) abort();
    memset(&g_snapshot, 0, sizeof g_snapshot);
    uint16_t dims[2] = {};
    take(dims, sizeof dims, data, size);
    // The header of the capture, then the arrays' heads and the counts at their places.
    QorSnapshotHud *h = &g_snapshot.hud;
    take(h, offsetof(QorSnapshotHud, panes), data, size);
    take(h->panes, sizeof h->panes, data, size);
    take(&h->pane_count, sizeof h->pane_count, data, size);
    take(h->glyphs, 64 * sizeof h->glyphs[0], data, size);
    take(&h->glyph_count, sizeof h->glyph_count, data, size);
    take(&h->radar_radius, offsetof(QorSnapshotHud, blips) - offsetof(QorSnapshotHud, radar_radius), data, size);
    take(h->blips, 8 * sizeof h->blips[0], data, size);
    take(&h->blip_count, sizeof h->blip_count, data, size);
    take(h->boxes, 8 * sizeof h->boxes[0], data, size);
    take(&h->box_count, sizeof h->box_count, data, size);
    take(&g_snapshot.camera, sizeof g_snapshot.camera, data, size);
    uint8_t objects = 0;
    take(&objects, 1, data, size);
    g_snapshot.flight_object_count = objects % 9;
    for (uint32_t i = 0; i < g_snapshot.flight_object_count; i++) {
        QorSnapshotFlightObject *o = &g_snapshot.flight_objects[i];
        take(&o->signature, 6, data, size);  // signature, slot, type
        take(o->position, sizeof o->position, data, size);
    }

    QorRemasterHudVisibility vis;
    QorRemasterHud_BuildVisibility(h, &vis);
    uint32_t tiers = 0;
    const uint32_t mask = QorRemasterHud_BuildAssetRequests(h, &tiers);
    if ((mask & ~0xffeu) || (tiers & ~7u)) abort();

    const int32_t w = dims[0] % 4097, hgt = dims[1] % 2161;
    QorRemasterHudLayout_Resolve(QorRemasterHud_Layout(), w, hgt);
    QorRemasterFlightView view;
    const QorRemasterFlightView *v = nullptr;
    if (QorRemasterFlight_BuildView(&g_snapshot.camera, w, hgt, &view)) v = &view;
    QorRemasterHudFixed_Build(&g_snapshot, 0, 1, v, w, hgt);
    QorRemasterHudBoxes_Build(&g_snapshot, 0, 1, v, w, hgt);
    const int32_t glyphs = QorRemasterHudText_Build(&g_snapshot, 0, 1);
    if (QorRemasterHud_PreparedDrawState()->record_count > QOR_HUD_MAX_FIXED_RECORDS) abort();
    if (QorRemasterHudBoxes_Prepared()->box_count > QOR_HUD_MAX_BOXES) abort();
    if (glyphs < 0 || glyphs > (int32_t)QOR_SNAPSHOT_HUD_MAX_GLYPHS + (int32_t)QOR_HUD_MAX_LABEL_CHARS) abort();
    const uint32_t panes = h->pane_count < 22 ? h->pane_count : 22;
    for (uint32_t i = 0; i < 64 && i < panes; i++)
        QorRemasterHudText_GlyphVisible(&h->panes[i], &h->glyphs[i], 0, g_snapshot.camera.viewport_width,
                                        g_snapshot.camera.viewport_height);
    return 0;
}
