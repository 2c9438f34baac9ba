/*
 * Redraws subtitle glyphs from a snapshot into an offscreen overlay and hands back its texture. A
 * render call first checks that there is something to show and that both targets fit the wanted
 * size, then fills the draw list, renders it into one target and copies the result to the other.
 * The targets, the list and their size live in one static block, kept from frame to frame until
 * shutdown clears it.
 */
#include "remaster/ui/cutscene.h"

#include <string.h>

#include "host/presentation.h"
#include "host/snapshot/snapshot.h"
#include "platform/log.h"
#include "platform/render_backend.h"
#include "remaster/ui/draw_list2d.h"
#include "remaster/ui/frontend.h"
#include "remaster/ui/text.h"

static struct {
    KelvoTexture *drawn;   // sRGB, so the glyphs blend in linear light as the front end's do
    KelvoTexture *target;  // the drawn bytes, presented as the classic frame's subtitles are
    KelvoDrawList *list;
    int32_t width, height;
} cutscene_state;

static uint32_t glyph_count(const QorSnapshot *s)
{
    // The cap keeps the glyph loops inside the snapshot's limit whatever count it carries.
    return s->glyph_count < (uint32_t)QOR_SNAPSHOT_MAX_GLYPHS ? s->glyph_count : (uint32_t)QOR_SNAPSHOT_MAX_GLYPHS;
}

// A subtitle is a glyph sent to the back buffer with a non-zero colour. The early check and the
// drawing loop share this test, so a frame that passes the first has glyphs for the second.
static int subtitle_glyph(const QorSnapshotGlyph *g) { return g->target == QOR_EMIT_BACK_BUFFER && g->colour != 0; }

static int has_subtitles(const QorSnapshot *snapshot)
{
    uint32_t n = glyph_count(snapshot);
    for (uint32_t i = 0; i < n; i++)
        if (subtitle_glyph(&snapshot->glyphs[i])) return 1;
    return 0;
}

static int ensure_overlay(int32_t w, int32_t h)
{
    // A changed size, or a target missing after an earlier failure, replaces the pair. On failure
    // the size becomes 0 x 0 and the next call tries again, first destroying whichever target did
    // get made.
    if (!cutscene_state.target || !cutscene_state.drawn || cutscene_state.width != w || cutscene_state.height != h) {
        Kelvo_DestroyRenderTarget(cutscene_state.drawn);
        Kelvo_DestroyRenderTarget(cutscene_state.target);
        KelvoRenderTargetDesc drawn = {w, h, KELVO_TEXTURE_FORMAT_RGBA8_SRGB, 1, 0, "qor.cutscene.subtitles.drawn"};
        KelvoRenderTargetDesc shown = {w, h, KELVO_TEXTURE_FORMAT_RGBA8, 1, 0, "qor.cutscene.subtitles"};
        cutscene_state.drawn = Kelvo_CreateRenderTarget(&drawn);
        cutscene_state.target = Kelvo_CreateRenderTarget(&shown);
        int ok = cutscene_state.drawn && cutscene_state.target;
        cutscene_state.width = ok ? w : 0;
        cutscene_state.height = ok ? h : 0;
    }
    if (!cutscene_state.list) cutscene_state.list = KelvoDrawList_Create(QOR_CUTSCENE_DRAW_LIST_CAPACITY);
    return cutscene_state.drawn && cutscene_state.target && cutscene_state.list;
}

KelvoTexture *QorRemasterCutscene_Render(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                         QorRemasterAssets *assets, int32_t width, int32_t height)
{
    if (!command_buffer || !snapshot || !assets || width < 1 || height < 1 || !has_subtitles(snapshot)) return nullptr;
    // Keeps the game's 4:3 shape: a 1920 x 1080 output gives a 1440 x 1080 overlay.
    KelvoRect fit = QorPresentation_AspectFit(640, 480, {0, 0, width, height});
    if (fit.w < 1 || fit.h < 1) return nullptr;
    if (!ensure_overlay(fit.w, fit.h)) {
        Kelvo_LogError("qor.remaster", "cutscene subtitle overlay initialization failed");
        return nullptr;
    }
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    KelvoDrawList *list = KelvoDrawList_Begin(cutscene_state.list, cutscene_state.drawn, fit.w, fit.h, 0, clear);
    uint32_t n = glyph_count(snapshot);
    for (uint32_t i = 0; i < n; i++)
        if (subtitle_glyph(&snapshot->glyphs[i]))
            QorRemasterText_AddFrontendGlyph(list, assets, &snapshot->glyphs[i], fit.w, fit.h);
    KelvoDrawList_Render(list, command_buffer);
    if (!QorRemasterFrontend_CopyForPresentation(command_buffer, cutscene_state.drawn, cutscene_state.target,
                                                 "cutscene subtitle copy failed"))
        return nullptr;
    return Kelvo_RenderTargetGetTexture(cutscene_state.target);
}

void QorRemasterCutscene_Shutdown(void)
{
    KelvoDrawList_Destroy(cutscene_state.list);
    Kelvo_DestroyRenderTarget(cutscene_state.drawn);
    Kelvo_DestroyRenderTarget(cutscene_state.target);
    // Null pointers make a later render build everything anew.
    memset(&cutscene_state, 0, sizeof cutscene_state);
}

void QorRemasterCutscene_OverlaySize(int32_t *out_width, int32_t *out_height)
{
    if (out_width) *out_width = cutscene_state.width;
    if (out_height) *out_height = cutscene_state.height;
}
