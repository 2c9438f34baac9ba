// Arbitrary front-end 2D records (kinds, surfaces, z orders, rectangles, orientations, counts up
// to and past the arrays) replayed by the HD front end: the frame succeeds, the saved-region
// stack and the release pool stay inside their tables, and the output keeps the asked size.
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "host/snapshot/snapshot.h"
#include "remaster/ui/frontend.h"
#include "support/frontend_gpu.h"
#include "support/fuzz_bytes.h"

// Half of the clips cover the full 640 x 480 screen, so that many records are not clipped away;
// the others are four signed words that may lie off the screen or have their corners swapped.
static void clip(FuzzBytes &in, int16_t out[4])
{
    if (in.byte() & 1) {
        out[0] = out[1] = 0, out[2] = 639, out[3] = 479;
        return;
    }
    for (int i = 0; i < 4; i++) out[i] = (int16_t)in.word();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!frontend_gpu::Start()) return 0;
    static QorRemasterAssets *assets = frontend_gpu::MakeAssets();
    // Kept between inputs and zeroed only when created, which is why each record below is cleared
    // before it is filled.
    static std::unique_ptr<QorSnapshot> holder(new QorSnapshot());
    QorSnapshot *s = holder.get();
    FuzzBytes in = {data, size};
    // The modulo folds any byte into a small range, here 0 to 5, so few input bytes are wasted on
    // values far outside it.
    s->scene_kind = in.byte() % 6;
    s->restore_enabled = in.byte() & 1;
    // The output is 16 to 271 wide and 12 to 267 high, so it is rarely in the proportions of the
    // 640 x 480 screen.
    int32_t w = 16 + in.byte(), h = 12 + in.byte();
    // Counts past a table's end are cut by the replay; the records behind them stay zero.
    s->draw_count = in.byte() % 24;
    s->paint_count = in.byte() % 24;
    s->glyph_count = in.byte() % 24;
    s->surface_event_count = in.byte() % 24;
    s->preview_count = in.byte() % 8;
    // Replaces the small count with one far past the array; the fill loop for events has its own
    // limit and does not follow it.
    if (in.byte() == 0xFF) s->surface_event_count = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < s->draw_count; i++) {
        QorSnapshotDraw &d = s->draws[i];
        memset(&d, 0, sizeof d);
        d.z = in.byte();
        d.kind = in.byte() % 9;
        d.target = in.byte() % 4;
        snprintf(d.resource_id, sizeof d.resource_id, "%s", in.byte() & 1 ? "menu/logo" : "menu/none");
        // The cast keeps 16 bits as a signed value, so 0xFFFF becomes -1: frames, sizes and
        // positions may all be negative.
        d.frame = (int16_t)in.word();
        d.frame_width = (int16_t)in.word();
        d.frame_height = (int16_t)in.word();
        d.atlas_group = (int16_t)in.word();
        d.atlas_index = (int16_t)in.word();
        d.has_source_rect = in.byte() & 1;
        d.source_x = (int16_t)in.word(), d.source_y = (int16_t)in.word();
        d.source_w = (int16_t)in.word(), d.source_h = (int16_t)in.word();
        d.dest_x = (int16_t)in.word(), d.dest_y = (int16_t)in.word();
        d.tint = (uint32_t)in.word();
        d.opaque_fill = (uint32_t)in.word();
        d.orientation = in.byte() % 7;
        clip(in, d.clip);
    }
    for (uint32_t i = 0; i < s->paint_count; i++) {
        QorSnapshotPaint &p = s->paints[i];
        memset(&p, 0, sizeof p);
        p.z = in.byte();
        p.kind = in.byte() % 10;
        p.target = in.byte() % 4;
        p.x0 = (int16_t)in.word(), p.y0 = (int16_t)in.word(), p.x1 = (int16_t)in.word(), p.y1 = (int16_t)in.word();
        p.extra_a = (int16_t)in.word(), p.extra_b = (int16_t)in.word();
        p.colour = (uint32_t)in.word();
        clip(in, p.clip);
    }
    for (uint32_t i = 0; i < s->glyph_count; i++) {
        QorSnapshotGlyph &g = s->glyphs[i];
        memset(&g, 0, sizeof g);
        g.z = in.byte();
        g.target = in.byte() % 4;
        g.character = in.byte();
        // An odd byte picks font 12 and reads nothing more; an even one takes a further word as
        // the font, so the fields after it start two bytes later.
        g.font = (int16_t)(in.byte() % 2 ? 12 : in.word());
        g.x = (int16_t)in.word(), g.y = (int16_t)in.word();
        g.colour = (uint32_t)in.word();
        clip(in, g.clip);
    }
    // At most 24 events are written, even with a count of 0xFFFFFFFF; the records from 24 on are
    // never touched here.
    uint32_t events = s->surface_event_count < 24 ? s->surface_event_count : 24;
    for (uint32_t i = 0; i < events; i++) {
        QorSnapshotSurfaceEvent &e = s->surface_events[i];
        memset(&e, 0, sizeof e);
        e.z = in.byte();
        e.kind = in.byte() % 10;
        e.colour = (uint16_t)in.word();
        e.extra = (uint16_t)in.word();
        e.x0 = (int16_t)in.word(), e.y0 = (int16_t)in.word(), e.x1 = (int16_t)in.word(), e.y1 = (int16_t)in.word();
    }
    // preview_count may be as high as 7 and is passed on uncut; only the writing stops at the end
    // of the array.
    for (uint32_t i = 0; i < s->preview_count && i < QOR_SNAPSHOT_MAX_PREVIEWS; i++) {
        QorSnapshotModelPreview &p = s->previews[i];
        memset(&p, 0, sizeof p);
        p.z = in.byte();
        p.target = in.byte() % 4;
        // Unlike the other rectangles these are unsigned, so 0xFFFF stays 65535 instead of
        // becoming -1.
        p.dest_x = (uint16_t)in.word(), p.dest_y = (uint16_t)in.word();
        p.dest_w = (uint16_t)in.word(), p.dest_h = (uint16_t)in.word();
    }
    KelvoCommandBuffer *cb = Kelvo_AcquireCommandBuffer();
    if (!cb) abort();
    KelvoTexture *out = QorRemasterFrontend_Render(cb, s, assets, w, h);
    // The size must match whatever the records hold, and a command buffer marked as failed counts
    // as an error even if a texture came back.
    if (!out || out->width != w || out->height != h || cb->failed) abort();
    // Checked after every frame: a restore without a matching save could take the depth below
    // zero, and too many saves could take it past the table.
    if (QorRemasterFrontend_SavedRegionDepth() < 0 ||
        QorRemasterFrontend_SavedRegionDepth() > QOR_FRONTEND_MAX_SAVED_REGIONS ||
        QorRemasterFrontend_ReleasedCount() > QOR_FRONTEND_RELEASE_POOL)
        abort();
    // The recorded commands are submitted as well, since recording can succeed where submission
    // does not.
    if (!Kelvo_SubmitCommandBuffer(cb)) abort();
    return 0;
}
