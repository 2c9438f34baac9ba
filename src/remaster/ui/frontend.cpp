/*
 * Replays a snapshot's recorded 640 x 480 drawing onto targets of the requested size and returns
 * the finished picture as a texture. The screen target carries the picture from frame to frame,
 * while the output starts each frame as its copy and takes the records on top. Records and surface
 * events are merged by z; records gather in one shared draw list, which is flushed before an event
 * touches the targets directly. The output's bytes are then copied to the presented target, in
 * part when the cell grids show that the rest is unchanged. State lives in one static struct that
 * begins as zeros, so a render creates what it lacks and shutdown returns to that start.
 */
#include "remaster/ui/frontend.h"

#include <math.h>
#include <string.h>

#include "host/capture/snapshot_export.h"
#include "host/snapshot/snapshot.h"
#include "platform/log.h"
#include "platform/render_backend.h"
#include "remaster/flight/preview.h"
#include "remaster/ui/assets.h"
#include "remaster/ui/draw_list2d.h"
#include "remaster/ui/text.h"

static const char *const channel = "qor.remaster";

// The frontend's targets are sRGB: the draw list blends in linear light and sampling decodes.
#define FRONTEND_TARGET_FORMAT KELVO_TEXTURE_FORMAT_RGBA8_SRGB
// The classic frame is presented from a plain 8-bit texture, its game pixels read as they stand.
// The picture handed on holds the output's bytes in that format, so the HD front end shows the
// game's colours at the classic frame's brightness instead of one sRGB decoding darker.
#define FRONTEND_PRESENTED_FORMAT KELVO_TEXTURE_FORMAT_RGBA8
// Room kept in an open batch for the largest record (an opaque draw or an outline).
#define BATCH_HEADROOM 4

// The corners stay in classic pixels, so an entry outlives a resize: only its target is remade,
// and popping scales the corners by the size then in force.
struct SavedRegion {
    KelvoTexture *target;
    int16_t x0, y0, x1, y1;  // classic pixels, inclusive
};

// The output is followed in cells of this many pixels square, up to a grid of this many a side:
// where a frame's records drew, so that the next restores and hands on only those cells.
#define FRONTEND_CELL 32
// 256 cells of 32 pixels reach 8,192 pixels. A wider or taller target fails the records_only test
// in the render and is copied whole each frame.
#define FRONTEND_GRID 256

// Indexed row first, as [y][x], with one nonzero byte for a cell that was drawn in.
typedef uint8_t FrontendCells[FRONTEND_GRID][FRONTEND_GRID];

// Kept between frames. All zeros is a valid start: the missing targets make the first render call
// resize_targets, which also asks for the first clear.
static struct {
    // The screen target is the background the next frame starts from, the output is rebuilt from
    // it each frame, and the external target keeps its contents until an event clears it or
    // records draw on it.
    KelvoTexture *screen, *output, *external;
    KelvoTexture *presented;  // the output's bytes as the classic frame's format
    KelvoDrawList *list;
    int32_t width, height;
    int32_t last_scene_kind;
    // Set by a scene change or by the first screen target, and used up by the next render before
    // it copies the screen target to the output.
    int32_t clear_pending;
    // The external surface was shown since the screen target was last cleared. It is cleared to
    // transparent and copied without blending, so the picture may hold see-through pixels since;
    // everything else drawn blends over the opaque cleared screen and stays opaque.
    int32_t translucent;
    // A stack: entries below saved_depth own their targets, and those from saved_depth up are
    // zero.
    SavedRegion saved[QOR_FRONTEND_MAX_SAVED_REGIONS];
    int32_t saved_depth;
    // Targets replaced by a resize, held here until the next render begins.
    KelvoTexture *released[QOR_FRONTEND_RELEASE_POOL];
    int32_t released_count;
    QorRemasterAssets *assets;
    // This frame's preview textures, indexed like the snapshot's previews. A null slot draws
    // nothing.
    KelvoTexture *previews[QOR_SNAPSHOT_MAX_PREVIEWS];
    int32_t overflow_logged;
    // Where the last frame's records drew; with `drawn_known` 0 the output may differ from the
    // screen target anywhere.
    FrontendCells drawn;
    int32_t drawn_known;
} frontend_state;

// Filled by flush during the replay. It is kept apart from `drawn` because the copy to the
// presented target needs last frame's cells and this frame's together.
static FrontendCells drawn_now;

// The replay of one frame: the open batch and what it needs.
struct Replay {
    KelvoCommandBuffer *cb;
    const QorSnapshot *snapshot;
    // Target pixels per classic pixel on each axis: a 1920 x 1080 target gives 3.0 and 2.25, so
    // the two may differ.
    float sx, sy;
    KelvoTexture *batch_target;  // null: no open batch
    int32_t batch_mirror;        // the batch is also rendered into the screen target
    // Set by the presented event. Later restore and back-clear events in the same frame then leave
    // the output alone, so the shown picture is not wiped.
    int32_t presented;
    // Nonzero keeps ordinary records out of the screen target, so they vanish with the next
    // restore. With zero they are mirrored into it and stay.
    int32_t restore;
    FrontendCells *cells;  // where this frame's records draw on the output
};

static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// ---- Targets ----------------------------------------------------------------------------------

static KelvoTexture *make_target_as(int32_t w, int32_t h, KelvoTextureFormat format, const char *name)
{
    KelvoRenderTargetDesc desc = {w, h, format, 1, 0, name};
    return Kelvo_CreateRenderTarget(&desc);
}

static KelvoTexture *make_target(int32_t w, int32_t h, const char *name)
{
    return make_target_as(w, h, FRONTEND_TARGET_FORMAT, name);
}

// A replaced target stays alive until the next render calls destroy_released, so the copies
// resize_targets has just recorded from it still have their source. With the pool full the target
// is destroyed at once.
static void release_target(KelvoTexture *target)
{
    if (!target) return;
    if (frontend_state.released_count < QOR_FRONTEND_RELEASE_POOL)
        frontend_state.released[frontend_state.released_count++] = target;
    else
        Kelvo_DestroyRenderTarget(target);
}

static void destroy_released(void)
{
    for (int32_t i = 0; i < frontend_state.released_count; i++) Kelvo_DestroyRenderTarget(frontend_state.released[i]);
    frontend_state.released_count = 0;
}

// Drops the whole stack, on a scene clear and at shutdown. Zeroing the entries keeps stale target
// pointers from being found later.
static void destroy_saved_regions(void)
{
    for (int32_t i = 0; i < frontend_state.saved_depth; i++) Kelvo_DestroyRenderTarget(frontend_state.saved[i].target);
    memset(frontend_state.saved, 0, sizeof frontend_state.saved);
    frontend_state.saved_depth = 0;
}

// A classic rectangle (inclusive) in target pixels, rounded as the clip rule rounds.
static void scale_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float sx, float sy, int32_t out[4])
{
    int32_t x = (int32_t)roundf((float)x0 * sx), y = (int32_t)roundf((float)y0 * sy);
    out[0] = x;
    out[1] = y;
    // The width is the distance between two rounded edges, not a rounded width, so neighbouring
    // rectangles meet without gap or overlap. At scale 2.25 the classic rows 0, 1 and 2 start at
    // 0, 2 and 5 and are 2, 3 and 2 pixels high. Below scale 1 the result can be empty: at 0.5
    // column 1 starts at 1 and ends at 1, so callers check for sizes below 1.
    out[2] = (int32_t)roundf((float)(x1 + 1) * sx) - x;
    out[3] = (int32_t)roundf((float)(y1 + 1) * sy) - y;
}

// Draws `source` (its UV rectangle) at `dest` into `target` as one sprite in a pass of its own;
// with `clear` the target is cleared first. Sizes are those of the target.
static void draw_texture(KelvoCommandBuffer *cb, KelvoTexture *source, const float uv[4], const float dest[4],
                         KelvoTexture *target, int32_t clear, const int32_t *scissor, int32_t sampler)
{
    const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // This begins the same list the batches use, so no batch may be open here. surface_event
    // flushes first, and the other callers run before the replay.
    KelvoDrawList *list = KelvoDrawList_Begin(frontend_state.list, target, Kelvo_TextureGetWidth(target),
                                              Kelvo_TextureGetHeight(target), !clear, transparent);
    KelvoDrawListSprite s = {};
    s.texture = source;
    memcpy(s.uv, uv, sizeof s.uv);
    memcpy(s.dest, dest, sizeof s.dest);
    memcpy(s.color, white, sizeof s.color);
    // Blend 0 replaces the target's pixels, alpha included, so see-through pixels arrive
    // see-through instead of showing what was there.
    s.blend = 0;
    s.sampler = sampler;
    // Left at zero, the scissor has a width and height below 1, which the draw list takes as the
    // whole target.
    if (scissor) memcpy(s.scissor, scissor, sizeof s.scissor);
    KelvoDrawList_AddSprite(list, &s);
    KelvoDrawList_Render(list, cb);
}

// The bytes of a rectangle (corners x0, y0 to x1, y1 exclusive, cut to the target) copied to the
// same place in a target of the same size and bytes per pixel.
static void copy_rect(KelvoCommandBuffer *cb, KelvoTexture *source, KelvoTexture *target, int32_t x0, int32_t y0,
                      int32_t x1, int32_t y1)
{
    const int32_t w = Kelvo_TextureGetWidth(target), h = Kelvo_TextureGetHeight(target);
    // The cut is made on signed values because the copy's fields are unsigned: a negative corner
    // would turn into a huge offset in the casts below.
    x0 = x0 > 0 ? x0 : 0, y0 = y0 > 0 ? y0 : 0;
    x1 = x1 < w ? x1 : w, y1 = y1 < h ? y1 : h;
    if (x1 <= x0 || y1 <= y0) return;
    KelvoTextureCopy copy = {};
    copy.source = Kelvo_RenderTargetGetTexture(source);
    copy.destination = Kelvo_RenderTargetGetTexture(target);
    copy.source_x = copy.dest_x = (uint32_t)x0;
    copy.source_y = copy.dest_y = (uint32_t)y0;
    copy.width = (uint32_t)(x1 - x0);
    copy.height = (uint32_t)(y1 - y0);
    // The failure is marked on the command buffer, which also keeps the render from trusting this
    // frame's cell grid in the next one.
    if (!Kelvo_CopyTextureCmd(cb, &copy)) Kelvo_CommandBufferSetFailure(cb, "frontend target copy failed");
}

// The whole of `source` stretched over the whole of `target` (within `scissor` when given). Between
// targets of one size and format the pixels are copied as they stand: the same bytes a drawn copy
// writes, without shading every pixel of the target.
static void copy_whole(KelvoCommandBuffer *cb, KelvoTexture *source, KelvoTexture *target, const int32_t *scissor)
{
    const int32_t w = Kelvo_TextureGetWidth(target), h = Kelvo_TextureGetHeight(target);
    if (Kelvo_TextureGetWidth(source) == w && Kelvo_TextureGetHeight(source) == h &&
        Kelvo_TextureGetFormat(source) == Kelvo_TextureGetFormat(target)) {
        int32_t x0 = 0, y0 = 0, x1 = w, y1 = h;
        // The scissor is x, y, width, height while copy_rect takes exclusive corners: 10, 20, 100,
        // 50 becomes 10, 20 to 110, 70.
        if (scissor) x0 = scissor[0], y0 = scissor[1], x1 = scissor[0] + scissor[2], y1 = scissor[1] + scissor[3];
        copy_rect(cb, source, target, x0, y0, x1, y1);
        return;
    }
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float dest[4] = {0.0f, 0.0f, (float)w, (float)h};
    // The target is cleared only when the picture covers it whole. With a scissor the clear would
    // wipe the pixels outside it, which must stay.
    draw_texture(cb, source, uv, dest, target, scissor == nullptr, scissor, 1);
}

// The cells marked in `a` or `b` (may be null) copied from `source` to `target` (one size), a run
// of neighbouring cells in a row at a time.
static void copy_cells(KelvoCommandBuffer *cb, KelvoTexture *source, KelvoTexture *target, const FrontendCells *a,
                       const FrontendCells *b)
{
    const int32_t w = Kelvo_TextureGetWidth(target), h = Kelvo_TextureGetHeight(target);
    // Rounded up so that a partial last cell counts: a height of 1080 gives (1080 + 31) / 32 = 34
    // rows. The last one reaches to 1088, and copy_rect cuts it back to 1080.
    const int32_t cols = (w + FRONTEND_CELL - 1) / FRONTEND_CELL, rows = (h + FRONTEND_CELL - 1) / FRONTEND_CELL;
    for (int32_t y = 0; y < rows && y < FRONTEND_GRID; y++)
        for (int32_t x = 0; x < cols && x < FRONTEND_GRID;) {
            if (!(*a)[y][x] && !(b && (*b)[y][x])) {
                x++;
                continue;
            }
            // The cell at x is known to be marked, so `end` moves at least one cell on and the
            // loop always advances. With cells 3, 4 and 5 marked, `end` stops at 6 and one copy
            // covers the pixels from 96 up to 192.
            int32_t end = x;
            while (end < cols && end < FRONTEND_GRID && ((*a)[y][end] || (b && (*b)[y][end]))) end++;
            copy_rect(cb, source, target, x * FRONTEND_CELL, y * FRONTEND_CELL, end * FRONTEND_CELL,
                      (y + 1) * FRONTEND_CELL);
            x = end;
        }
}

// No record is added: load 0 makes the list's own pass start from `colour`. Like draw_texture this
// takes over the shared list, so a batch must be flushed before.
static void clear_target(KelvoCommandBuffer *cb, KelvoTexture *target, const float colour[4])
{
    KelvoDrawList *list = KelvoDrawList_Begin(frontend_state.list, target, Kelvo_TextureGetWidth(target),
                                              Kelvo_TextureGetHeight(target), 0, colour);
    KelvoDrawList_Render(list, cb);
}

// Makes the three targets (and the saved regions) at the new size, carrying the old pictures over.
static int resize_targets(KelvoCommandBuffer *cb, int32_t w, int32_t h)
{
    KelvoTexture *screen = make_target(w, h, "qor.frontend.screen");
    KelvoTexture *output = make_target(w, h, "qor.frontend.output");
    KelvoTexture *external = make_target(w, h, "qor.frontend.external");
    KelvoTexture *presented = make_target_as(w, h, FRONTEND_PRESENTED_FORMAT, "qor.frontend.presented");
    KelvoTexture *regions[QOR_FRONTEND_MAX_SAVED_REGIONS] = {};
    // New targets are all made before any state changes. If one cannot be made, the new ones are
    // destroyed and the old targets, size and saved stack stay as they were, so the next render
    // can try again.
    int ok = screen && output && external && presented;
    float sx = (float)w / 640.0f, sy = (float)h / 480.0f;
    for (int32_t i = 0; ok && i < frontend_state.saved_depth; i++) {
        const SavedRegion *r = &frontend_state.saved[i];
        if (!r->target) continue;
        int32_t rect[4];
        scale_rect(r->x0, r->y0, r->x1, r->y1, sx, sy, rect);
        // A thin region can round to nothing at a smaller size. It keeps a target of at least one
        // pixel, so its place in the stack is not lost.
        if (rect[2] < 1) rect[2] = 1;
        if (rect[3] < 1) rect[3] = 1;
        regions[i] = make_target(rect[2], rect[3], "qor.frontend.saved_region");
        ok = regions[i] != nullptr;
    }
    if (!ok) {
        Kelvo_DestroyRenderTarget(screen);
        Kelvo_DestroyRenderTarget(output);
        Kelvo_DestroyRenderTarget(external);
        Kelvo_DestroyRenderTarget(presented);
        for (KelvoTexture *t : regions) Kelvo_DestroyRenderTarget(t);
        Kelvo_LogError(channel, "frontend target resize failed at %dx%d", (int)w, (int)h);
        return 0;
    }
    int had_screen = frontend_state.screen != nullptr;
    // The old picture is stretched through the linear sampler when the sizes differ, and copied as
    // it stands when they match.
    if (frontend_state.screen) copy_whole(cb, frontend_state.screen, screen, nullptr);
    if (frontend_state.external) copy_whole(cb, frontend_state.external, external, nullptr);
    for (int32_t i = 0; i < frontend_state.saved_depth; i++) {
        SavedRegion *r = &frontend_state.saved[i];
        if (!r->target) continue;
        copy_whole(cb, r->target, regions[i], nullptr);
        release_target(r->target);
        // The new target now belongs to the stack entry, while the old one waits in the release
        // pool.
        r->target = regions[i];
    }
    release_target(frontend_state.screen);
    // The old output and presented pictures are not carried over. The render that asked for the
    // resize refills both whole, which the cleared drawn_known below ensures.
    release_target(frontend_state.output);
    release_target(frontend_state.external);
    release_target(frontend_state.presented);
    frontend_state.screen = screen;
    frontend_state.output = output;
    frontend_state.external = external;
    frontend_state.presented = presented;
    frontend_state.width = w;
    frontend_state.height = h;
    frontend_state.drawn_known = 0;
    // A first screen target has no earlier picture to take over, so it must be cleared before
    // anything is copied from it.
    if (!had_screen) frontend_state.clear_pending = 1;
    Kelvo_LogInfo(channel, "frontend render size: %dx%d", (int)w, (int)h);
    return 1;
}

// ---- Batches ----------------------------------------------------------------------------------

static void render_batch_into(Replay *rp, KelvoTexture *target)
{
    KelvoRenderPassDesc desc = {};
    desc.color_target = target;
    desc.command_buffer = rp->cb;
    desc.label = "qor.frontend.batch";
    KelvoRenderPass *pass = Kelvo_BeginRenderPass(&desc);
    if (!pass) return;
    KelvoDrawList_RenderIntoPass(frontend_state.list, rp->cb, pass, target);
    Kelvo_EndRenderPass(pass);
}

static void mark_cells(FrontendCells *cells, const KelvoRect *r)
{
    // The last pixel is inclusive: x 30 and width 4 cover pixels 30 to 33 and mark columns 0 and
    // 1, while width 2 ends at 31 and marks column 0 alone. The rectangle must not start below 0,
    // which holds for bounds already cut to the target.
    const int32_t x1 = (r->x + r->w - 1) / FRONTEND_CELL, y1 = (r->y + r->h - 1) / FRONTEND_CELL;
    // The grid limit keeps writes inside the array when the target is larger than 8,192 pixels.
    for (int32_t y = r->y / FRONTEND_CELL; y <= y1 && y < FRONTEND_GRID; y++)
        for (int32_t x = r->x / FRONTEND_CELL; x <= x1 && x < FRONTEND_GRID; x++) (*cells)[y][x] = 1;
}

// Closes the open batch, if there is one: marks its cells, prepares the list once and draws it
// into its target or targets. It must run before the list is begun again and before anything else
// touches those targets.
static void flush(Replay *rp)
{
    if (!rp->batch_target) return;
    KelvoDrawList *list = frontend_state.list;
    // The grid follows the output alone, so a batch for the external surface marks nothing. A
    // mirrored batch needs no second grid, as it draws the same records at the same places in the
    // screen target.
    if (rp->batch_target == frontend_state.output)
        for (int32_t i = 0; i < list->count; i++) {
            KelvoRect r;
            if (KelvoDrawList_RecordBounds(list, i, &r)) mark_cells(rp->cells, &r);
        }
    if (list->count > 0) {
        if (!KelvoDrawList_Prepare(list, rp->cb)) {
            Kelvo_CommandBufferSetFailure(rp->cb, "2D draw-list preparation failed");
        } else {
            // One preparation serves both passes, so the mirrored copy holds the same records in
            // the same order.
            render_batch_into(rp, rp->batch_target);
            if (rp->batch_mirror) render_batch_into(rp, frontend_state.screen);
        }
    }
    // The batch counts as closed even when preparation failed, so its records are not tried again
    // with the next ones.
    rp->batch_target = nullptr;
    rp->batch_mirror = 0;
}

// The open batch for a record of the given surface, begun when the destination changes or the
// list is nearly full.
static KelvoDrawList *batch_for(Replay *rp, uint8_t surface)
{
    // Offscreen records also go to the output. What sets them apart is that they reach the screen
    // target too, whatever `restore` says.
    KelvoTexture *target = surface == QOR_EMIT_EXTERNAL_BUFFER ? frontend_state.external : frontend_state.output;
    int32_t mirror = surface != QOR_EMIT_EXTERNAL_BUFFER && (surface == QOR_EMIT_OFFSCREEN || !rp->restore);
    KelvoDrawList *list = frontend_state.list;
    // Four slots must still be free, since an outline adds four fills after a single call here.
    // With a capacity of 4,096 the batch is reused while it holds at most 4,092 records.
    if (rp->batch_target == target && rp->batch_mirror == mirror && list->count + BATCH_HEADROOM <= list->capacity)
        return list;
    flush(rp);
    KelvoDrawList_Begin(list, target, frontend_state.width, frontend_state.height, 1, nullptr);
    rp->batch_target = target;
    rp->batch_mirror = mirror;
    return list;
}

// ---- Records ----------------------------------------------------------------------------------

static void classic_colour(uint32_t pixel, float alpha, float out[4])
{
    // Turns the 16-bit classic pixel into linear light and multiplies it by alpha, as the draw
    // list expects premultiplied linear colours. White at alpha 0.5 becomes 0.5 in all four
    // channels.
    uint8_t rgba[4];
    QorSnapshotExport_ColorToRgba((uint16_t)pixel, rgba);
    for (int i = 0; i < 3; i++) out[i] = QorRemasterText_SrgbToLinear((float)rgba[i] / 255.0f) * alpha;
    out[3] = alpha;
}

static void add_draw(Replay *rp, const QorSnapshotDraw *d)
{
    QorRemasterSpriteFrame pic = {};
    int found = d->kind == QOR_DRAW_ATLAS
                    ? QorRemasterAssets_FrontendAtlasSprite(frontend_state.assets, d->atlas_group, d->atlas_index, &pic)
                    : QorRemasterAssets_FrontendSprite(frontend_state.assets, d->resource_id, d->frame, &pic);
    // These are the classic frame's sizes, used for placement and as divisors for the source
    // rectangle. The texture may have another resolution, since it is addressed only by UV.
    int32_t src_w = d->frame_width, src_h = d->frame_height;
    // A draw without a picture or a size is skipped before batch_for runs, so it neither opens nor
    // flushes a batch.
    if (!found || !pic.texture || src_w < 1 || src_h < 1) return;
    float uv[4] = {pic.u0, pic.v0, pic.u1, pic.v1};
    int32_t w = src_w, h = src_h;
    if (d->has_source_rect) {
        // The record keeps the rectangle's corners x0, y0, x1, y1 (inclusive).
        int32_t x0 = d->source_x, y0 = d->source_y, x1 = d->source_w, y1 = d->source_h;
        if (x1 < x0 || y1 < y0) return;
        w = x1 - x0 + 1;
        h = y1 - y0 + 1;
        float du = pic.u1 - pic.u0, dv = pic.v1 - pic.v0;
        // Inclusive corners become fractions of the picture's own UV span. For a frame 64 wide
        // with x0 16 and x1 31, w is 16 and u runs from 16/64 = 0.25 to 32/64 = 0.5 of the span;
        // without the + 1 the last column would be lost.
        uv[0] = pic.u0 + du * (float)x0 / (float)src_w;
        uv[2] = pic.u0 + du * (float)(x1 + 1) / (float)src_w;
        uv[1] = pic.v0 + dv * (float)y0 / (float)src_h;
        uv[3] = pic.v0 + dv * (float)(y1 + 1) / (float)src_h;
    }
    int32_t scissor[4];
    QorRemasterText_ScaleClassicClip(d->clip, rp->sx, rp->sy, scissor);
    float colour[4];
    memcpy(colour, white, sizeof colour);
    // The colour is premultiplied, so halving the picture means scaling red, green and blue along
    // with alpha.
    if (d->kind == QOR_DRAW_TRANSLUCENT) colour[0] = colour[1] = colour[2] = colour[3] = 0.5f;
    if (d->kind == QOR_DRAW_RECT_TINT || d->kind == QOR_DRAW_RECT_ORIENTED_TINT) classic_colour(d->tint, 1.0f, colour);
    float x = (float)d->dest_x * rp->sx, y = (float)d->dest_y * rp->sy;
    KelvoDrawList *list = batch_for(rp, d->target);
    int oriented = d->kind == QOR_DRAW_RECT_ORIENTED || d->kind == QOR_DRAW_RECT_ORIENTED_TINT;
    // Orientations 1 and 3 need their corners remapped and so go out as a quad. 2 and 4 are flips
    // that a sprite can show by swapping UVs, and other values draw the picture upright.
    if (oriented && (d->orientation == 1 || d->orientation == 3)) {
        // A quarter turn: the destination takes the source's height as its width.
        float dw = (float)h * rp->sx, dh = (float)w * rp->sy;
        // The sides are swapped in classic pixels and scaled afterwards, each by the axis it ends
        // up on: a 40 x 20 picture at scales 3.0 and 2.25 becomes 60 wide and 90 high.
        KelvoDrawListQuad q = {};
        q.texture = pic.texture;
        const float pos[4][2] = {{x, y}, {x + dw, y}, {x, y + dh}, {x + dw, y + dh}};
        // Strip corners top-left, top-right, bottom-left, bottom-right show these source corners.
        const float turn1[4][2] = {{uv[2], uv[1]}, {uv[2], uv[3]}, {uv[0], uv[1]}, {uv[0], uv[3]}};
        // Here the source's left edge lies along the top, a clockwise turn. turn1 puts the right
        // edge there, a counterclockwise one.
        const float turn3[4][2] = {{uv[0], uv[3]}, {uv[0], uv[1]}, {uv[2], uv[3]}, {uv[2], uv[1]}};
        const float(*t)[2] = d->orientation == 1 ? turn1 : turn3;
        for (int i = 0; i < 4; i++) {
            q.corners[i][0] = pos[i][0];
            q.corners[i][1] = pos[i][1];
            q.corners[i][2] = t[i][0];
            q.corners[i][3] = t[i][1];
            q.w[i] = 1.0f;
        }
        memcpy(q.color, colour, sizeof q.color);
        q.blend = 1;
        q.sampler = 1;
        memcpy(q.scissor, scissor, sizeof q.scissor);
        KelvoDrawList_AddQuad4(list, &q);
        return;
    }
    if (oriented && d->orientation == 2) {
        // The swap comes after the source rectangle was worked out, so the cut-out part is flipped
        // in place rather than another part of the picture being shown.
        float v = uv[1];
        uv[1] = uv[3];
        uv[3] = v;
    }
    if (oriented && d->orientation == 4) {
        float u = uv[0];
        uv[0] = uv[2];
        uv[2] = u;
    }
    float dw = (float)w * rp->sx, dh = (float)h * rp->sy;
    // The fill goes in before the sprite with the same rectangle and scissor, so it shows wherever
    // the picture is see-through. Both land in one batch because batch_for left room for them.
    if (d->kind == QOR_DRAW_OPAQUE) {
        float fill[4];
        classic_colour(d->opaque_fill, 1.0f, fill);
        KelvoDrawList_AddFill(list, x, y, dw, dh, fill, 1, scissor);
    }
    KelvoDrawListSprite s = {};
    s.texture = pic.texture;
    memcpy(s.uv, uv, sizeof s.uv);
    s.dest[0] = x;
    s.dest[1] = y;
    s.dest[2] = dw;
    s.dest[3] = dh;
    memcpy(s.color, colour, sizeof s.color);
    s.blend = 1;
    s.sampler = 1;
    memcpy(s.scissor, scissor, sizeof s.scissor);
    KelvoDrawList_AddSprite(list, &s);
}

static void add_paint(Replay *rp, const QorSnapshotPaint *p)
{
    // Kinds above the last drawable one leave before batch_for, so they cannot force a flush.
    if (p->kind > QOR_PAINT_PIXEL) return;
    const float sx = rp->sx, sy = rp->sy;
    int32_t scissor[4];
    QorRemasterText_ScaleClassicClip(p->clip, sx, sy, scissor);
    float colour[4];
    classic_colour(p->colour, p->kind == QOR_PAINT_TRANSLUCENT_FILL ? 0.5f : 1.0f, colour);
    KelvoDrawList *list = batch_for(rp, p->target);
    float x0 = (float)p->x0, y0 = (float)p->y0;
    // The corners are inclusive: x0 10 and x1 19 give a width of 10.
    float w = (float)(p->x1 - p->x0 + 1), h = (float)(p->y1 - p->y0 + 1);
    switch (p->kind) {
        // One classic pixel thick, so its height is sy target pixels. y1 plays no part, just as x1
        // plays none in the vertical line below.
        case QOR_PAINT_HLINE:
            KelvoDrawList_AddFill(list, x0 * sx, y0 * sy, w * sx, sy, colour, 1, scissor);
            break;
        case QOR_PAINT_VLINE:
            KelvoDrawList_AddFill(list, x0 * sx, y0 * sy, sx, h * sy, colour, 1, scissor);
            break;
        case QOR_PAINT_LINE:
        case QOR_PAINT_AA_LINE:
            // The ends sit at the centres of their classic pixels: column 10 at scale 3.0 gives
            // 31.5. One thickness has to serve any direction, so the smaller of the two scales is
            // taken.
            KelvoDrawList_AddLine(list, (x0 + 0.5f) * sx, (y0 + 0.5f) * sy, ((float)p->x1 + 0.5f) * sx,
                                  ((float)p->y1 + 0.5f) * sy, sx < sy ? sx : sy, colour, 1, scissor);
            break;
        case QOR_PAINT_TRANSLUCENT_FILL:
        case QOR_PAINT_FILL:
            // extra_a and extra_b shift the fill in classic pixels without changing its size. The
            // scissor is not shifted with it.
            KelvoDrawList_AddFill(list, (x0 + (float)p->extra_a) * sx, (y0 + (float)p->extra_b) * sy, w * sx, h * sy,
                                  colour, 1, scissor);
            break;
        // The top and bottom edges take the full width and the sides fit between them, so no
        // corner is painted twice. For 20 classic rows at scale 2.25, H is 45 and the sides are 45
        // - 4.5 = 40.5 high.
        case QOR_PAINT_OUTLINE: {
            float x = (x0 + (float)p->extra_a) * sx, y = (y0 + (float)p->extra_b) * sy, W = w * sx, H = h * sy;
            KelvoDrawList_AddFill(list, x, y, W, sy, colour, 1, scissor);
            KelvoDrawList_AddFill(list, x, y + H - sy, W, sy, colour, 1, scissor);
            KelvoDrawList_AddFill(list, x, y + sy, sx, H - 2.0f * sy, colour, 1, scissor);
            KelvoDrawList_AddFill(list, x + W - sx, y + sy, sx, H - 2.0f * sy, colour, 1, scissor);
            break;
        }
        case QOR_PAINT_PIXEL:
            KelvoDrawList_AddFill(list, x0 * sx, y0 * sy, sx, sy, colour, 1, scissor);
            break;
        default:
            break;
    }
}

static void add_glyph(Replay *rp, const QorSnapshotGlyph *g)
{
    // Placement and scaling are left to the text module, which is given the target size instead of
    // the two scales.
    KelvoDrawList *list = batch_for(rp, g->target);
    QorRemasterText_AddFrontendGlyph(list, frontend_state.assets, g, frontend_state.width, frontend_state.height);
}

static void add_preview(Replay *rp, const QorSnapshotModelPreview *p, int32_t slot)
{
    // `slot` is the preview's index in the snapshot, the same index under which the render stored
    // its texture before the replay began.
    if (p->target == QOR_EMIT_EXTERNAL_BUFFER || !frontend_state.previews[slot]) return;
    KelvoDrawList *list = batch_for(rp, p->target);
    KelvoDrawListSprite s = {};
    s.texture = frontend_state.previews[slot];
    // The minimum UVs stay zero from the initializer, so the whole preview is shown. The zero
    // scissor likewise leaves it uncut.
    s.uv[2] = s.uv[3] = 1.0f;
    s.dest[0] = (float)p->dest_x * rp->sx;
    s.dest[1] = (float)p->dest_y * rp->sy;
    s.dest[2] = (float)p->dest_w * rp->sx;
    s.dest[3] = (float)p->dest_h * rp->sy;
    memcpy(s.color, white, sizeof s.color);
    s.blend = 1;
    s.sampler = 1;
    KelvoDrawList_AddSprite(list, &s);
}

// ---- Surface events ---------------------------------------------------------------------------

static void push_region(Replay *rp, const QorSnapshotSurfaceEvent *e)
{
    // A full stack ignores the push and keeps its entries. The warning is logged once, until
    // shutdown resets the flag.
    if (frontend_state.saved_depth >= QOR_FRONTEND_MAX_SAVED_REGIONS) {
        if (!frontend_state.overflow_logged) Kelvo_LogWarn(channel, "screen save stack overflow");
        frontend_state.overflow_logged = 1;
        return;
    }
    int32_t rect[4];
    scale_rect(e->x0, e->y0, e->x1, e->y1, rp->sx, rp->sy, rect);
    if (rect[2] < 1 || rect[3] < 1) return;
    KelvoTexture *target = make_target(rect[2], rect[3], "qor.frontend.saved_region");
    if (!target) return;
    // With restoring on, the region is taken from the screen target, which lacks this frame's
    // ordinary records. With it off those records are mirrored, and the output is read.
    KelvoTexture *source = rp->restore ? frontend_state.screen : frontend_state.output;
    const float W = (float)frontend_state.width, H = (float)frontend_state.height;
    const float uv[4] = {(float)rect[0] / W, (float)rect[1] / H, (float)(rect[0] + rect[2]) / W,
                         (float)(rect[1] + rect[3]) / H};
    const float dest[4] = {0.0f, 0.0f, (float)rect[2], (float)rect[3]};
    // Source and destination have the same pixel size, so the nearest sampler carries each pixel
    // over unchanged. copy_rect does not fit here because it writes to the place it reads from,
    // while the region moves to the corner of its own target.
    draw_texture(rp->cb, source, uv, dest, target, 1, nullptr, 0);
    frontend_state.saved[frontend_state.saved_depth++] = {target, e->x0, e->y0, e->x1, e->y1};
}

static void pop_region(Replay *rp)
{
    // An empty stack has nothing to give back.
    if (frontend_state.saved_depth <= 0) return;
    // Taking the entry off and zeroing its slot hands its target to this function, so
    // destroy_saved_regions cannot find it again.
    SavedRegion r = frontend_state.saved[--frontend_state.saved_depth];
    memset(&frontend_state.saved[frontend_state.saved_depth], 0, sizeof r);
    if (!r.target) return;
    int32_t rect[4];
    scale_rect(r.x0, r.y0, r.x1, r.y1, rp->sx, rp->sy, rect);
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float dest[4] = {(float)rect[0], (float)rect[1], (float)rect[2], (float)rect[3]};
    // The region goes back into both targets: the output for this frame, and the screen target so
    // that the next frame starts with it too.
    draw_texture(rp->cb, r.target, uv, dest, frontend_state.screen, 0, nullptr, 0);
    draw_texture(rp->cb, r.target, uv, dest, frontend_state.output, 0, nullptr, 0);
    Kelvo_DestroyRenderTarget(r.target);
}

// The external surface shown through the event's one or two rectangles.
static void show_external(Replay *rp, const QorSnapshotSurfaceEvent *e, KelvoTexture *target)
{
    // Both fields are read as signed 16-bit offsets, so 0xFFFF means -1 and is then raised to 0.
    int32_t dx = (int16_t)e->colour, dy = (int16_t)e->extra;
    if (dx < 0) dx = 0;
    if (dy < 0) dy = 0;
    int32_t parts[2][4];
    int32_t n = 0;
    if (e->x0 + dx <= e->x1 && e->y0 <= e->y1) {
        parts[n][0] = e->x0 + dx, parts[n][1] = e->y0, parts[n][2] = e->x1, parts[n][3] = e->y1;
        n++;
    }
    // Together the parts leave a notch at the top left. For an event of 0, 0 to 99, 49 with dx 20
    // and dy 10 they are 20, 0 to 99, 49 and 0, 10 to 19, 49, leaving the 20 x 10 corner
    // untouched. With dx 0 the first part is the whole rectangle and this one is skipped.
    if (dx >= 1 && e->y0 + dy <= e->y1) {
        parts[n][0] = e->x0, parts[n][1] = e->y0 + dy, parts[n][2] = e->x0 + dx - 1, parts[n][3] = e->y1;
        n++;
    }
    for (int32_t i = 0; i < n; i++) {
        int32_t scissor[4];
        scale_rect(parts[i][0], parts[i][1], parts[i][2], parts[i][3], rp->sx, rp->sy, scissor);
        if (scissor[2] < 1 || scissor[3] < 1) continue;
        // The surface appears at its own position, merely cut by the scissor, and its transparent
        // pixels replace what was there.
        copy_whole(rp->cb, frontend_state.external, target, scissor);
    }
}

static void surface_event(Replay *rp, const QorSnapshotSurfaceEvent *e)
{
    // Events read and write whole targets, so records with a lower z must be drawn first. It also
    // frees the shared list for the clears and copies below.
    flush(rp);
    float colour[4];
    switch (e->kind) {
        // Takes the output back to the background, dropping what this frame drew on it so far.
        case QOR_SURFACE_RESTORED:
            if (!rp->presented) copy_whole(rp->cb, frontend_state.screen, frontend_state.output, nullptr);
            break;
        // The output as drawn so far, records included, becomes the background for later restores
        // and frames.
        case QOR_SURFACE_SAVED:
            copy_whole(rp->cb, frontend_state.output, frontend_state.screen, nullptr);
            break;
        case QOR_SURFACE_STATE_PUSHED:
            push_region(rp, e);
            break;
        case QOR_SURFACE_STATE_POPPED:
            pop_region(rp);
            break;
        case QOR_SURFACE_PRESENTED:
            rp->presented = 1;
            break;
        case QOR_SURFACE_BRIEFING_VIEWPORT: {
            const float transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            clear_target(rp->cb, frontend_state.external, transparent);
            break;
        }
        case QOR_SURFACE_BRIEFING_SELECTION:
            // Stays set until the next scene clear, because a copy that went into the screen
            // target lives on in later frames.
            frontend_state.translucent = 1;
            show_external(rp, e, frontend_state.output);
            if (!rp->restore) show_external(rp, e, frontend_state.screen);
            break;
        // With restoring off the screen target must follow the output, so it is cleared as well,
        // even after the picture was presented.
        case QOR_SURFACE_BACK_CLEARED:
            classic_colour(e->colour, 1.0f, colour);
            if (!rp->presented) clear_target(rp->cb, frontend_state.output, colour);
            if (!rp->restore) clear_target(rp->cb, frontend_state.screen, colour);
            break;
        // Clears the background alone. The output shows it only once a restore or the next frame
        // copies it over.
        case QOR_SURFACE_OFFSCREEN_CLEARED:
            classic_colour(e->colour, 1.0f, colour);
            clear_target(rp->cb, frontend_state.screen, colour);
            break;
        default:
            break;
    }
}

// ---- The merge --------------------------------------------------------------------------------

enum { STREAM_PREVIEW = 0, STREAM_EVENT = 1, STREAM_DRAW = 2, STREAM_PAINT = 3, STREAM_GLYPH = 4, STREAMS = 5 };

// Keeps a snapshot's stated count within its array, so the loops cannot read past the end.
static uint32_t clamp_count(uint32_t count, uint32_t capacity) { return count < capacity ? count : capacity; }

// Merges the five record streams by z. Only the head of each stream is compared, so each must
// already be in rising z. Draws at 1 and 4 with paints at 2 and 4 come out as draw 1, paint 2,
// draw 4, paint 4.
static void replay(Replay *rp)
{
    const QorSnapshot *s = rp->snapshot;
    const uint32_t counts[STREAMS] = {clamp_count(s->preview_count, QOR_SNAPSHOT_MAX_PREVIEWS),
                                      clamp_count(s->surface_event_count, QOR_SNAPSHOT_MAX_SURFACE_EVENTS),
                                      clamp_count(s->draw_count, QOR_SNAPSHOT_MAX_DRAWS),
                                      clamp_count(s->paint_count, QOR_SNAPSHOT_MAX_PAINTS),
                                      clamp_count(s->glyph_count, QOR_SNAPSHOT_MAX_GLYPHS)};
    uint32_t at[STREAMS] = {};
    for (;;) {
        int32_t best = -1;
        // Wider than any 32-bit z, so even a record with the highest z beats the start value and
        // is not left behind.
        uint64_t best_z = UINT64_MAX;
        for (int32_t k = 0; k < STREAMS; k++) {
            if (at[k] >= counts[k]) continue;
            uint32_t z = k == STREAM_PREVIEW ? s->previews[at[k]].z
                         : k == STREAM_EVENT ? s->surface_events[at[k]].z
                         : k == STREAM_DRAW  ? s->draws[at[k]].z
                         : k == STREAM_PAINT ? s->paints[at[k]].z
                                             : s->glyphs[at[k]].z;
            // Strictly lower wins, so on equal orders the earlier stream goes first.
            if (z < best_z) {
                best_z = z;
                best = k;
            }
        }
        if (best < 0) break;
        uint32_t i = at[best]++;
        switch (best) {
            case STREAM_PREVIEW:
                add_preview(rp, &s->previews[i], (int32_t)i);
                break;
            case STREAM_EVENT:
                surface_event(rp, &s->surface_events[i]);
                break;
            case STREAM_DRAW:
                add_draw(rp, &s->draws[i]);
                break;
            case STREAM_PAINT:
                add_paint(rp, &s->paints[i]);
                break;
            default:
                add_glyph(rp, &s->glyphs[i]);
                break;
        }
    }
    // The last batch has no later record or event to close it, so it is drawn here.
    flush(rp);
}

// ---- The frame --------------------------------------------------------------------------------

KelvoTexture *QorRemasterFrontend_Render(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                         QorRemasterAssets *assets, int32_t width, int32_t height)
{
    if (!command_buffer || !snapshot || width < 1 || height < 1) return nullptr;
    if (!frontend_state.list) {
        frontend_state.list = KelvoDrawList_Create(QOR_FRONTEND_DRAW_LIST_CAPACITY);
        if (!frontend_state.list) {
            Kelvo_LogError(channel, "frontend draw-list initialization failed");
            return nullptr;
        }
    }
    // Runs before a possible resize, which then finds the release pool empty.
    destroy_released();
    if (!frontend_state.screen || !frontend_state.output || !frontend_state.external || !frontend_state.presented ||
        frontend_state.width != width || frontend_state.height != height) {
        if (!resize_targets(command_buffer, width, height)) return nullptr;
    }
    frontend_state.assets = assets;
    // Records alone change the output (and the screen target only where they draw): the output
    // differs from last frame's only in the cells either frame's records drew in.
    int records_only = snapshot->scene_kind == frontend_state.last_scene_kind && !frontend_state.clear_pending &&
                       width <= FRONTEND_GRID * FRONTEND_CELL && height <= FRONTEND_GRID * FRONTEND_CELL;
    // A presented event only sets a flag, and a restored one returns the output to the screen
    // target's contents, so neither changes pixels outside the marked cells. Other kinds can
    // change any part of a target and rule out a partial copy.
    for (uint32_t i = 0;
         records_only && i < clamp_count(snapshot->surface_event_count, QOR_SNAPSHOT_MAX_SURFACE_EVENTS); i++)
        records_only = snapshot->surface_events[i].kind == QOR_SURFACE_PRESENTED ||
                       snapshot->surface_events[i].kind == QOR_SURFACE_RESTORED;
    // Working in part also needs last frame's grid, since it alone tells where the output still
    // differs from the screen target.
    const int in_part = records_only && frontend_state.drawn_known;
    if (snapshot->scene_kind != frontend_state.last_scene_kind) {
        frontend_state.last_scene_kind = snapshot->scene_kind;
        frontend_state.clear_pending = 1;
    }
    // Without this a slot whose preview is not rendered this time would show an earlier frame's
    // texture.
    memset(frontend_state.previews, 0, sizeof frontend_state.previews);
    uint32_t previews = clamp_count(snapshot->preview_count, QOR_SNAPSHOT_MAX_PREVIEWS);
    QorRemasterSpriteFrame glow = {};
    int has_glow = assets && QorRemasterAssets_FlightAtlasFrame(assets, 1000, 0, &glow);
    for (uint32_t i = 0; i < previews; i++) {
        const QorSnapshotModelPreview *p = &snapshot->previews[i];
        if (p->target == QOR_EMIT_EXTERNAL_BUFFER) continue;
        frontend_state.previews[i] = QorRemasterPreview_Render(
            command_buffer, p, (int32_t)i, snapshot->lights,
            clamp_count(snapshot->light_count, QOR_SNAPSHOT_MAX_LIGHTS), has_glow ? &glow : nullptr);
    }
    // Only the screen target needs clearing, as the output is copied from it next. Regions saved
    // in the old scene go too, so a later pop cannot bring its picture back.
    if (frontend_state.clear_pending) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        clear_target(command_buffer, frontend_state.screen, black);
        destroy_saved_regions();
        frontend_state.clear_pending = 0;
        frontend_state.translucent = 0;
    }
    // Last frame's cells are enough here: elsewhere the output already equals the screen target.
    // For a sprite that moved from cell 3 to cell 5, this restores cell 3 and leaves cell 5 to the
    // replay.
    if (in_part)
        copy_cells(command_buffer, frontend_state.screen, frontend_state.output, &frontend_state.drawn, nullptr);
    else
        copy_whole(command_buffer, frontend_state.screen, frontend_state.output, nullptr);
    // The grid is static and still holds the last replay's marks.
    memset(drawn_now, 0, sizeof drawn_now);
    Replay rp = {};
    rp.cb = command_buffer;
    rp.snapshot = snapshot;
    rp.sx = (float)width / 640.0f;
    rp.sy = (float)height / 480.0f;
    rp.restore = snapshot->restore_enabled != 0;
    rp.cells = &drawn_now;
    replay(&rp);
    // Both grids count: in the example of the moved sprite, cell 3 lost its picture and cell 5
    // gained it, so the presented target needs both.
    if (in_part)
        copy_cells(command_buffer, frontend_state.output, frontend_state.presented, &frontend_state.drawn, &drawn_now);
    else if (!QorRemasterFrontend_CopyForPresentation(command_buffer, frontend_state.output, frontend_state.presented,
                                                      "frontend picture copy failed"))
        return nullptr;
    // Comes after the presented copy, which still needed the older grid.
    memcpy(frontend_state.drawn, drawn_now, sizeof drawn_now);
    // After an event that changed whole areas, or a failed command, the grid does not describe the
    // difference, so the next frame copies everything.
    frontend_state.drawn_known = records_only && !command_buffer->failed;
    return Kelvo_RenderTargetGetTexture(frontend_state.presented);
}

// What batch_for and surface_event write besides the output: the screen target (mirrored records
// and the saving events), the external target and the saved regions.
int QorRemasterFrontend_ChangesKeptTargets(const QorSnapshot *snapshot)
{
    if (!snapshot) return 0;
    // This compares with what the last render left behind, so the question has to be asked before
    // the snapshot is rendered.
    if (snapshot->scene_kind != frontend_state.last_scene_kind || frontend_state.clear_pending) return 1;
    const int restore = snapshot->restore_enabled != 0;
    // The same choice as in batch_for, external surface or mirrored, and the two must change
    // together. It goes by the surface alone, so a record that ends up drawing nothing still
    // counts.
    auto kept = [restore](uint8_t surface) {
        return surface == QOR_EMIT_EXTERNAL_BUFFER || surface == QOR_EMIT_OFFSCREEN || !restore;
    };
    for (uint32_t i = 0; i < clamp_count(snapshot->draw_count, QOR_SNAPSHOT_MAX_DRAWS); i++)
        if (kept(snapshot->draws[i].target)) return 1;
    for (uint32_t i = 0; i < clamp_count(snapshot->paint_count, QOR_SNAPSHOT_MAX_PAINTS); i++)
        if (kept(snapshot->paints[i].target)) return 1;
    for (uint32_t i = 0; i < clamp_count(snapshot->glyph_count, QOR_SNAPSHOT_MAX_GLYPHS); i++)
        if (kept(snapshot->glyphs[i].target)) return 1;
    // Previews for the external surface are left out because neither the render nor add_preview
    // draws them.
    for (uint32_t i = 0; i < clamp_count(snapshot->preview_count, QOR_SNAPSHOT_MAX_PREVIEWS); i++)
        if (snapshot->previews[i].target != QOR_EMIT_EXTERNAL_BUFFER && kept(snapshot->previews[i].target)) return 1;
    for (uint32_t i = 0; i < clamp_count(snapshot->surface_event_count, QOR_SNAPSHOT_MAX_SURFACE_EVENTS); i++) {
        switch (snapshot->surface_events[i].kind) {
            case QOR_SURFACE_RESTORED:
            case QOR_SURFACE_PRESENTED:
                break;
            case QOR_SURFACE_BACK_CLEARED:
            case QOR_SURFACE_BRIEFING_SELECTION:
                // With restoring on, these two events write to the output and leave the screen
                // target as it is.
                if (!restore) return 1;
                break;
            default:
                // The remaining events write to a kept target or the saved stack, and an unknown
                // kind is counted as a change too.
                return 1;
        }
    }
    return 0;
}

// Copies `drawn` whole, so `presented` must be at least as large and have the same bytes per
// pixel. Returns 1, or 0 after marking the command buffer failed with the caller's message.
int QorRemasterFrontend_CopyForPresentation(KelvoCommandBuffer *command_buffer, KelvoTexture *drawn,
                                            KelvoTexture *presented, const char *failure)
{
    // The same bytes, read without sRGB decoding as the classic frame's are.
    KelvoTextureCopy copy = {};
    copy.source = Kelvo_RenderTargetGetTexture(drawn);
    copy.destination = Kelvo_RenderTargetGetTexture(presented);
    copy.width = (uint32_t)Kelvo_TextureGetWidth(drawn);
    copy.height = (uint32_t)Kelvo_TextureGetHeight(drawn);
    if (Kelvo_CopyTextureCmd(command_buffer, &copy)) return 1;
    Kelvo_CommandBufferSetFailure(command_buffer, failure);
    return 0;
}

void QorRemasterFrontend_Shutdown(void)
{
    destroy_saved_regions();
    KelvoDrawList_Destroy(frontend_state.list);
    Kelvo_DestroyRenderTarget(frontend_state.screen);
    Kelvo_DestroyRenderTarget(frontend_state.output);
    Kelvo_DestroyRenderTarget(frontend_state.external);
    Kelvo_DestroyRenderTarget(frontend_state.presented);
    destroy_released();
    QorRemasterPreview_Shutdown();
    // Comes last, as it forgets the pointers released above. The state is then as at program
    // start, and a later render builds everything anew.
    memset(&frontend_state, 0, sizeof frontend_state);
}

int QorRemasterFrontend_PictureIsOpaque(const KelvoTexture *picture)
{
    // Only the texture of the current presented target can pass: a picture from before a resize,
    // or one from elsewhere, is reported as not opaque.
    return picture && frontend_state.presented && picture == Kelvo_RenderTargetGetTexture(frontend_state.presented) &&
           !frontend_state.translucent;
}

// Null before the first successful render. A resize replaces the target, so the pointer should be
// fetched again rather than kept.
KelvoTexture *QorRemasterFrontend_ScreenTarget(void) { return frontend_state.screen; }
KelvoTexture *QorRemasterFrontend_ExternalTarget(void) { return frontend_state.external; }
int32_t QorRemasterFrontend_SavedRegionDepth(void) { return frontend_state.saved_depth; }
int32_t QorRemasterFrontend_ReleasedCount(void) { return frontend_state.released_count; }
