/*
 * Turns a captured snapshot into the flight HUD: it decides what is visible, loads the sprites and
 * fonts this needs, and leaves building and drawing to four layers (fixed widgets, target boxes,
 * CMD, pane text). Init checks the widget rows and starts the layers. PrepareFrame then derives
 * visibility flags, from them asset and font-tier masks, and from those the cached artwork, before
 * the layers build their draw lists; the Render calls come after it. AssetFrame and FlightFont
 * look up what PrepareFrame cached and never load. State sits in two file-level structs without
 * locking, so calls must not overlap.
 */
#include "remaster/ui/hud.h"

#include <stdio.h>
#include <string.h>

#include "host/snapshot/snapshot.h"
#include "platform/log.h"
#include "remaster/ui/hud_boxes.h"
#include "remaster/ui/hud_cmd.h"
#include "remaster/ui/hud_fixed.h"
#include "remaster/ui/hud_text.h"

static const char *const kChannel = "qor.hud";

// Rows stand in draw order, not id order, so a row is found by its id and never by index. The
// order column climbs by 10 from 10 to 260. The last column is the asset the widget needs, an
// index into k_assets, with 0 for none.
static const QorRemasterHudWidget k_widgets[QOR_HUD_WIDGET_COUNT] = {
    {1, QOR_HUD_ANCHOR_FORE_RADAR, 1, 0, 10, 1},
    {2, QOR_HUD_ANCHOR_AFT_RADAR, 1, 0, 20, 1},
    {3, QOR_HUD_ANCHOR_FORE_RADAR, 1, 0, 30, 2},
    {4, QOR_HUD_ANCHOR_AFT_RADAR, 1, 0, 40, 2},
    {15, QOR_HUD_ANCHOR_FORE_RADAR, 3, 2, 50, 0},
    {16, QOR_HUD_ANCHOR_AFT_RADAR, 3, 2, 60, 0},
    {17, QOR_HUD_ANCHOR_FORE_RADAR, 3, 2, 70, 9},
    {18, QOR_HUD_ANCHOR_AFT_RADAR, 3, 2, 80, 9},
    {8, QOR_HUD_ANCHOR_LEFT_POWER, 2, 1, 90, 5},
    {9, QOR_HUD_ANCHOR_RIGHT_POWER, 2, 1, 100, 5},
    {10, QOR_HUD_ANCHOR_LASER_CHARGE, 2, 1, 110, 6},
    {11, QOR_HUD_ANCHOR_ION_CHARGE, 2, 1, 120, 6},
    {12, QOR_HUD_ANCHOR_LEFT_SHIELD, 2, 1, 130, 7},
    {13, QOR_HUD_ANCHOR_RIGHT_BEAM, 2, 1, 140, 8},
    {14, QOR_HUD_ANCHOR_RETICLE, 2, 1, 150, 9},
    {19, QOR_HUD_ANCHOR_RETICLE, 4, 3, 160, 9},
    {20, QOR_HUD_ANCHOR_THREATS, 4, 3, 170, 10},
    {21, QOR_HUD_ANCHOR_TARGET_EDGE_BOUNDS, 4, 3, 180, 11},
    {22, QOR_HUD_ANCHOR_TARGET_EDGE_BOUNDS, 4, 3, 190, 11},
    {5, QOR_HUD_ANCHOR_CMD_FRAME, 1, 0, 200, 3},
    {6, QOR_HUD_ANCHOR_MFD_LEFT_FRAME, 1, 0, 210, 4},
    {7, QOR_HUD_ANCHOR_MFD_RIGHT_FRAME, 1, 0, 220, 4},
    {0, QOR_HUD_ANCHOR_TARGET_EDGE_BOUNDS, 0, 4, 230, 0},
    {23, QOR_HUD_ANCHOR_CMD_CRT, 5, 5, 240, 0},
    {24, QOR_HUD_ANCHOR_CMD_CRT, 5, 6, 250, 0},
    {25, QOR_HUD_ANCHOR_CMD_TEXT, 6, 7, 260, 0},
};

// The visibility flag that asks for each widget's artwork (-1 none), by widget id. Widgets 6 and
// 7 ask with V0 as well.
static const int8_t k_widget_flag[QOR_HUD_WIDGET_COUNT] = {
    -1, 1, 1, 2, 2, 11, 12, 12, 4, 4, 5, 5, 6, 7, 8, -1, -1, 3, 3, 8, 9, 10, 10, 13, 13, 14,
};

// Indexed by asset: a count, then frame numbers in the sprites model. Asset 0 means no artwork;
// asset 11 is empty because prepare_asset fetches it from another model. A frame added here needs
// its count raised too, as the loader stops at the count.
static const QorRemasterHudAsset k_assets[QOR_HUD_ASSET_COUNT] = {
    {0, {}},
    {4, {27, 28, 49, 50}},
    {3, {4, 45, 46}},
    {1, {11}},
    {2, {1, 2}},
    {3, {12, 13, 14}},
    {4, {23, 24, 25, 26}},
    {5, {39, 40, 41, 42, 43}},
    {11, {29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 44}},
    {8, {5, 6, 7, 8, 9, 10, 47, 48}},
    {8, {15, 16, 17, 18, 19, 20, 21, 22}},
    {0, {}},
};

static int32_t resolver_generation(const QorRemasterAssets *a) { return QorRemasterAssets_Generation(a); }
static const QorRemasterHudResolver k_default_resolver = {resolver_generation, QorRemasterAssets_FlightModelFrame,
                                                          QorRemasterAssets_FlightFont};

// Shutdown clears the layout and the initialised flag but leaves the row override and the resolver
// set for the next start.
static struct {
    int initialised;
    QorRemasterHudLayout layout;
    const QorRemasterHudWidget *rows;  // null: the registry
    int32_t row_count;
    QorRemasterHudResolver resolver;
} hud;

static QorRemasterHudPreparedAssets hud_assets;

// ---- Registry ----

const QorRemasterHudWidget *QorRemasterHud_WidgetRegistry(int32_t *out_count)
{
    if (out_count) *out_count = QOR_HUD_WIDGET_COUNT;
    return k_widgets;
}

const QorRemasterHudWidget *QorRemasterHud_Widget(int32_t id)
{
    for (const QorRemasterHudWidget &w : k_widgets)
        if (w.id == id) return &w;
    return nullptr;
}

const QorRemasterHudAsset *QorRemasterHud_AssetRow(int32_t asset)
{
    return asset >= 0 && asset < QOR_HUD_ASSET_COUNT ? &k_assets[asset] : nullptr;
}

// Stops at the first faulty row. Each message holds a single %u, filled from value, which is the
// widget's id except for a bad anchor. Null rows count as an empty table, which passes.
int QorRemasterHud_ValidateWidgetRows(const QorRemasterHudWidget *rows, int32_t count, char *error, size_t size)
{
    uint32_t seen = 0;
    const char *fault = nullptr;
    uint32_t value = 0;
    if (!rows) count = 0;
    for (int32_t i = 0; i < count && !fault; i++) {
        const QorRemasterHudWidget *w = &rows[i];
        value = w->id;
        // The range test comes first, so the shift in the duplicate test stays within the 32-bit
        // mask.
        if (w->id >= QOR_HUD_WIDGET_COUNT || (seen & (1u << w->id))) {
            fault = "duplicate/invalid widget id %u";
        } else if (w->anchor >= QOR_HUD_ANCHOR_COUNT) {
            fault = "invalid anchor id %u";
            value = w->anchor;
        } else if (w->phase > 7) {
            fault = "invalid phase for widget %u";
        } else if (w->asset >= 1 && w->asset <= 10 && k_assets[w->asset].count == 0) {
            // The asset's range is tested before k_assets is indexed; 0 and 11 may have an empty
            // row.
            fault = "asset has no flight-cache manifest for widget %u";
        } else if (w->asset > 11) {
            fault = "invalid asset for widget %u";
        } else if (i > 0 && w->order <= rows[i - 1].order) {
            // Equal orders fail too: 50 after 50 is refused just like 40 after 50.
            fault = "unstable draw order at widget %u";
        }
        // This runs for a faulty row as well, whose id may be above 31; masking the id keeps the
        // shift defined.
        seen |= 1u << (w->id & 31);
    }
    if (fault && error && size) snprintf(error, size, fault, value);
    return fault == nullptr;
}

int QorRemasterHud_ValidateWidgetRegistry(char *error, size_t size)
{
    return QorRemasterHud_ValidateWidgetRows(k_widgets, QOR_HUD_WIDGET_COUNT, error, size);
}

// Keeps the pointer, not a copy, so the rows must stay alive until Init has validated them. The
// lookup by id and the asset requests go on reading k_widgets.
void QorRemasterHud_OverrideWidgetRows(const QorRemasterHudWidget *rows, int32_t count)
{
    hud.rows = rows;
    hud.row_count = rows ? count : 0;
}

// Copies the function table, so the caller's may go away. Artwork already cached stays until the
// generation number changes or the HUD shuts down.
void QorRemasterHud_SetResolver(const QorRemasterHudResolver *resolver)
{
    hud.resolver = resolver ? *resolver : k_default_resolver;
}

static const QorRemasterHudResolver *resolver(void)
{
    // Static storage starts with null pointers, so the default is installed on first use. A table
    // set without a generation function is replaced whole, its other functions included.
    if (!hud.resolver.generation) hud.resolver = k_default_resolver;
    return &hud.resolver;
}

// ---- Start ----

struct HudLayer {
    // Nonzero means started. A layer that returns 0 gets no shutdown call from Init, so it has to
    // release what it made itself.
    int (*init)(void);
    void (*shutdown)(void);
    const char *failure;
};

// Listed in start order; shutdown walks the table backwards.
static const HudLayer k_layers[] = {
    {QorRemasterHudFixed_Init, QorRemasterHudFixed_Shutdown, "fixed-widget draw list initialization failed"},
    {QorRemasterHudBoxes_Init, QorRemasterHudBoxes_Shutdown, "target-box draw list initialization failed"},
    {QorRemasterHudCmd_Init, QorRemasterHudCmd_Shutdown, "CMD PiP initialization failed"},
    {QorRemasterHudText_Init, QorRemasterHudText_Shutdown, "pane-glyph draw list initialization failed"},
};
enum { HUD_LAYERS = sizeof k_layers / sizeof k_layers[0] };

int QorRemasterHud_Init(KelvoVfs *)
{
    // A repeated call does no work and does not look at a row override set since the first one.
    if (hud.initialised) return 1;
    char error[128] = "";
    const int valid = hud.rows ? QorRemasterHud_ValidateWidgetRows(hud.rows, hud.row_count, error, sizeof error)
                               : QorRemasterHud_ValidateWidgetRegistry(error, sizeof error);
    if (!valid) {
        Kelvo_LogError(kChannel, "widget registry invalid: %s", error);
        return 0;
    }
    QorRemasterHudLayout_Init(&hud.layout);
    for (int i = 0; i < HUD_LAYERS; i++) {
        if (k_layers[i].init()) continue;
        // Only the layers that did start are undone, last first: if CMD (index 2) fails, the boxes
        // go, then the fixed widgets.
        for (int j = i - 1; j >= 0; j--) k_layers[j].shutdown();
        Kelvo_LogError(kChannel, "%s", k_layers[i].failure);
        memset(&hud.layout, 0, sizeof hud.layout);
        return 0;
    }
    memset(&hud_assets, 0, sizeof hud_assets);
    // Raised last, since PrepareFrame and the layout accessor refuse to work until it is set.
    hud.initialised = 1;
    return 1;
}

void QorRemasterHud_Shutdown(void)
{
    // The initialised flag is not tested, so the layers' shutdown functions must accept a call
    // when they were not started.
    for (int j = HUD_LAYERS - 1; j >= 0; j--) k_layers[j].shutdown();
    memset(&hud.layout, 0, sizeof hud.layout);
    memset(&hud_assets, 0, sizeof hud_assets);
    hud.initialised = 0;
}

QorRemasterHudLayout *QorRemasterHud_Layout(void) { return hud.initialised ? &hud.layout : nullptr; }

// ---- The capture ----

int QorRemasterHud_CaptureReticleOnly(const QorSnapshotHud *h) { return h && h->seat_flag; }
int QorRemasterHud_CaptureMfdFrame(const QorSnapshotHud *h) { return h && h->film_mfd_visible; }

// Slot and signature must both match, so a slot that now holds an object with another signature
// gives null. The count is capped at the array's capacity before the walk.
const QorSnapshotFlightObject *QorRemasterHud_FindFlightObject(const QorSnapshot *snap, uint32_t slot,
                                                               uint32_t signature)
{
    if (!snap) return nullptr;
    const uint32_t n = snap->flight_object_count < (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS
                           ? snap->flight_object_count
                           : (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS;
    for (uint32_t i = 0; i < n; i++)
        if (snap->flight_objects[i].slot == slot && snap->flight_objects[i].signature == signature)
            return &snap->flight_objects[i];
    return nullptr;
}

int32_t QorRemasterHud_ScaleTenths(float hud_scale)
{
    // The capture's scale comes from outside (a film, a damaged snapshot): bounded before the cast.
    const float tenths = 10.0f * hud_scale;
    // The negated comparison also catches NaN, which fails every comparison, so NaN, zero and
    // negative scales all give 0.
    if (!(tenths > 0.0f)) return 0;
    return tenths < 100000.0f ? (int32_t)tenths : 100000;
}

int32_t QorRemasterHud_ScaleTier(float hud_scale)
{
    const int32_t h = QorRemasterHud_ScaleTenths(hud_scale);
    return h <= 11 ? 2 : h <= 14 ? 1 : 0;
}

// ---- Visibility and requests ----

void QorRemasterHud_BuildVisibility(const QorSnapshotHud *h, QorRemasterHudVisibility *out)
{
    if (!out) return;
    // All flags start at zero and the branches raise them, so an early return leaves the rest
    // hidden. The order of the tests is their priority, so moving one changes which rule wins when
    // several modes are set.
    memset(out, 0, sizeof *out);
    if (!h) return;
    uint8_t *v = out->v;
    const uint32_t m = h->mode;
    v[QOR_HUD_V_PANE_TEXT] = 1;
    if (m & QOR_HUD_MODE_FILM) {
        // Set before the remaining tests, so it holds whichever branch below returns.
        v[QOR_HUD_V_MFD_FRAMES_FILM] = QorRemasterHud_CaptureMfdFrame(h) ? 1 : 0;
        if (m & QOR_HUD_MODE_FILM_OVERLAY) return;
    }
    if (!h->enabled) {
        // A disabled HUD can still show the target arrow, in the external view. The overlay bit is
        // tested again because the return above also needs the film bit.
        v[QOR_HUD_V_TARGET_ARROW] = (m & QOR_HUD_MODE_EXTERNAL) && !(m & QOR_HUD_MODE_FILM_OVERLAY);
        return;
    }
    // Tested before validity, so the map and hangar get their frames even from a capture not
    // marked valid.
    if (m & (QOR_HUD_MODE_MAP | QOR_HUD_MODE_HANGAR)) {
        v[QOR_HUD_V_CMD_FRAME] = v[QOR_HUD_V_MFD_FRAMES] = v[QOR_HUD_V_CMD_DISPLAY] = 1;
        return;
    }
    if (!h->valid) return;
    // Comes before the external-view test, so a reticle-only capture keeps its reticle and threats
    // in that view.
    if (QorRemasterHud_CaptureReticleOnly(h)) {
        if (m & (QOR_HUD_MODE_HYPERSPACE | QOR_HUD_MODE_STATUS_A | QOR_HUD_MODE_MISSION_END)) return;
        v[QOR_HUD_V_RETICLE] = v[QOR_HUD_V_THREATS] = 1;
        v[QOR_HUD_V_TARGET_ARROW] = !(m & QOR_HUD_MODE_FILM_OVERLAY);
        return;
    }
    if (m & QOR_HUD_MODE_MISSION_END) return;
    if (m & QOR_HUD_MODE_EXTERNAL) {
        v[QOR_HUD_V_TARGET_ARROW] = !(m & (QOR_HUD_MODE_HYPERSPACE | QOR_HUD_MODE_STATUS_A));
        return;
    }
    // The full cockpit; the line after the loop assigns the two flags that hyperspace turns off.
    static const uint8_t all[] = {1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13};
    for (uint8_t f : all) v[f] = 1;
    v[QOR_HUD_V_RADAR_MARKERS] = v[QOR_HUD_V_TARGET_ARROW] = !(m & QOR_HUD_MODE_HYPERSPACE);
}

// Bit n of the result asks for asset n. With flags 8, 9 and 10 up, widgets 14, 19, 20, 21 and 22
// ask for assets 9, 10 and 11, so the mask is 0xE00. A null capture asks for nothing.
uint32_t QorRemasterHud_BuildAssetRequests(const QorSnapshotHud *h, uint32_t *out_tiers)
{
    uint32_t tiers = 0, mask = 0;
    if (h) {
        QorRemasterHudVisibility vis;
        QorRemasterHud_BuildVisibility(h, &vis);
        const uint8_t *v = vis.v;
        for (const QorRemasterHudWidget &w : k_widgets) {
            const int8_t flag = k_widget_flag[w.id];
            int on = flag >= 0 && v[flag];
            if (w.id == 6 || w.id == 7) on = on || v[QOR_HUD_V_MFD_FRAMES_FILM];
            if (on && w.asset) mask |= 1u << w.asset;
        }
        if (v[QOR_HUD_V_PANE_TEXT]) {
            const uint32_t n = h->glyph_count < (uint16_t)QOR_SNAPSHOT_HUD_MAX_GLYPHS
                                   ? h->glyph_count
                                   : (uint16_t)QOR_SNAPSHOT_HUD_MAX_GLYPHS;
            // Styles beyond the font tiers are skipped, which also bounds the shift.
            for (uint32_t i = 0; i < n; i++)
                if (h->glyphs[i].text_style < QOR_HUD_FONT_TIERS) tiers |= 1u << h->glyphs[i].text_style;
        }
        const uint32_t scale_tier = 1u << QorRemasterHud_ScaleTier(h->scale);
        // A valid target with an arrow or boxes needs the font tier of the HUD scale even if no
        // pane glyph uses it.
        if (h->target_valid && (v[QOR_HUD_V_TARGET_ARROW] || h->box_count)) tiers |= scale_tier;
    }
    if (out_tiers) *out_tiers = tiers;
    return mask;
}

// ---- The artwork cache ----

// 1 ready, else 0 (failed, or the cache is full).
static int cache_frame(QorRemasterAssets *assets, int32_t model_type, int32_t frame)
{
    QorRemasterHudPreparedAssets *p = &hud_assets;
    for (uint8_t i = 0; i < p->cache_count; i++)
        if (p->cache[i].model_type == model_type && p->cache[i].frame == frame) return p->cache[i].state == 1;
    if (p->cache_count >= QOR_HUD_MAX_CACHED_FRAMES) return 0;
    // The slot is taken before loading, so a failure stays cached as state 2: it uses up room and
    // is not tried again until the cache is cleared.
    QorRemasterHudCachedFrame *c = &p->cache[p->cache_count++];
    memset(c, 0, sizeof *c);
    c->model_type = (uint16_t)model_type;
    c->frame = (uint16_t)frame;
    c->state = resolver()->model_frame(assets, model_type, frame, &c->sprite) ? 1 : 2;
    return c->state == 1;
}

static int prepare_asset(QorRemasterAssets *assets, int32_t asset, const QorSnapshotHud *h)
{
    if (asset == 11) return cache_frame(assets, QOR_HUD_MODEL_TARGET_ARROW, 1);
    int ready = 1;
    const QorRemasterHudAsset *row = &k_assets[asset];
    // The &= does not short-circuit, so the remaining frames are still cached after one fails.
    for (uint8_t i = 0; i < row->count; i++) ready &= cache_frame(assets, QOR_HUD_MODEL_SPRITES, row->frames[i]);
    // The hundreds pick an extra shield frame: 250 adds frame 2, while 42 adds none.
    if (asset == 7 && h && h->shield_silhouette / 100)
        ready &= cache_frame(assets, QOR_HUD_MODEL_SHIELD_GRAPHICS, h->shield_silhouette / 100);
    return ready;
}

void QorRemasterHud_PrepareFrame(KelvoCommandBuffer *cb, const QorSnapshot *snapshot, QorRemasterAssets *assets,
                                 const QorRemasterFlightView *view, int32_t width, int32_t height)
{
    // A null snapshot is allowed and leads to empty requests; a size the layout cannot resolve
    // ends the frame here, with the previous artwork untouched.
    if (!hud.initialised || !cb || !assets || !QorRemasterHudLayout_Resolve(&hud.layout, width, height)) return;
    QorRemasterHudPreparedAssets *p = &hud_assets;
    const int32_t generation = resolver()->generation(assets);
    // A new generation drops all cached sprites, fonts and masks, so nothing loaded under the old
    // one is handed out. The counters and the render-phase flag are cleared with them.
    if (generation != p->generation) {
        memset(p, 0, sizeof *p);
        p->generation = generation;
    }
    p->layout_revision = hud.layout.resolve_count;
    const QorSnapshotHud *h = snapshot ? &snapshot->hud : nullptr;
    uint32_t tiers = 0;
    p->requested_assets = QorRemasterHud_BuildAssetRequests(h, &tiers);
    p->requested_tiers = (uint8_t)tiers;
    for (int32_t a = 1; a < QOR_HUD_ASSET_COUNT; a++) {
        if (!(p->requested_assets & (1u << a))) continue;
        if (prepare_asset(assets, a, h)) {
            p->ready_assets |= 1u << a;
            p->missing_assets &= ~(1u << a);
        } else {
            p->missing_assets |= 1u << a;
        }
    }
    for (int32_t t = 0; t < QOR_HUD_FONT_TIERS; t++) {
        const uint8_t bit = (uint8_t)(1u << t);
        // A ready tier is loaded once per generation. A missing one is tried again in each frame
        // that asks for it, unlike a failed sprite.
        if (!(tiers & bit) || (p->ready_tiers & bit)) continue;
        float scale = 0;
        p->fonts[t] = resolver()->flight_font(assets, t, &scale);
        if (p->fonts[t]) {
            p->font_scales[t] = scale;
            p->ready_tiers |= bit;
            p->missing_tiers &= (uint8_t)~bit;
        } else {
            p->missing_tiers |= bit;
        }
    }
    p->prepared_cache_count = p->cache_count;

    // The layers run after the loading above because the artwork lookups cannot load anything.
    // Builds come before the draw lists are prepared.
    QorRemasterHudCmd_Prepare(cb, snapshot, assets, 0, width, height);
    QorRemasterHudFixed_Build(snapshot, 0, generation, view, width, height);
    QorRemasterHudBoxes_Build(snapshot, 0, generation, view, width, height);
    QorRemasterHudText_Build(snapshot, 0, generation);
    QorRemasterHudBoxes_PrepareDrawLists(cb, width, height);
    QorRemasterHudFixed_PrepareDrawList(cb, width, height);
    QorRemasterHudCmd_PrepareDrawList(cb, width, height);
    QorRemasterHudText_PrepareDrawList(cb, width, height);
}

// The pointer leads into the cache itself, so it must not be kept past a generation change or
// shutdown. A frame that failed to load gives null, like one never requested.
const QorRemasterSpriteFrame *QorRemasterHud_AssetFrame(int32_t model_type, int32_t frame)
{
    const QorRemasterHudPreparedAssets *p = &hud_assets;
    for (uint8_t i = 0; i < p->cache_count; i++) {
        const QorRemasterHudCachedFrame *c = &p->cache[i];
        if (c->model_type == model_type && c->frame == frame && c->state == 1) return &c->sprite;
    }
    // Misses are counted only in the render phase, where the artwork should already have been
    // prepared.
    if (hud_assets.render_phase) hud_assets.missed_lookups++;
    return nullptr;
}

const KelvoFontAtlas *QorRemasterHud_FlightFont(int32_t tier, float *out_scale)
{
    // The range test guards the shift. On failure out_scale is left unwritten, so the caller must
    // check the result first.
    if (tier >= 0 && tier < QOR_HUD_FONT_TIERS && (hud_assets.ready_tiers & (1u << tier)) && hud_assets.fonts[tier]) {
        if (out_scale) *out_scale = hud_assets.font_scales[tier];
        return hud_assets.fonts[tier];
    }
    if (hud_assets.render_phase) hud_assets.missed_lookups++;
    return nullptr;
}

// Call this after PrepareFrame, which clears the flag when the generation changes.
void QorRemasterHud_BeginRenderPhase(void) { hud_assets.render_phase = 1; }
void QorRemasterHud_EndRenderPhase(void) { hud_assets.render_phase = 0; }
const QorRemasterHudPreparedAssets *QorRemasterHud_PreparedAssets(void) { return &hud_assets; }

// ---- Rendering ----

void QorRemasterHud_RenderFixed(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                                int32_t height)
{
    QorRemasterHudFixed_Render(cb, pass, target, width, height);
}

void QorRemasterHud_RenderTargetBoxes(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target,
                                      int32_t width, int32_t height, int32_t layer)
{
    QorRemasterHudBoxes_Render(cb, pass, target, width, height, layer);
}

void QorRemasterHud_RenderCmd(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                              int32_t height)
{
    QorRemasterHudCmd_Render(cb, pass, target, width, height);
}

void QorRemasterHud_RenderText(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                               int32_t height)
{
    QorRemasterHudText_Render(cb, pass, target, width, height);
}

// Target boxes are not drawn here: they take a layer number, so the caller draws them through
// QorRemasterHud_RenderTargetBoxes.
void QorRemasterHud_Render2D(KelvoCommandBuffer *cb, KelvoRenderPass *pass, KelvoTexture *target, int32_t width,
                             int32_t height)
{
    QorRemasterHud_RenderFixed(cb, pass, target, width, height);
    QorRemasterHud_RenderCmd(cb, pass, target, width, height);
    QorRemasterHud_RenderText(cb, pass, target, width, height);
}
