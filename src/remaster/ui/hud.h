// The remastered HUD: the cockpit HUD that the classic HUD code recorded into the snapshot's HUD
// capture, redrawn at output resolution over the remastered flight picture. This module holds
// what its four layers share (the widget registry, visibility, the artwork cache and the frame's
// preparation); the layers are hud_fixed (fixed widgets), hud_boxes (target boxes), hud_cmd (the
// CMD target display) and hud_text (pane text). Logs on "qor.hud". Main thread only.
// QorRemasterHud_ is also declared in remaster/ui/hud_layout.h (the anchor names).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "remaster/ui/assets.h"
#include "remaster/ui/hud_layout.h"

struct KelvoCommandBuffer;
struct KelvoFontAtlas;
struct KelvoRenderPass;
struct KelvoTexture;
struct KelvoVfs;
struct QorRemasterFlightView;
struct QorSnapshot;
struct QorSnapshotFlightObject;
struct QorSnapshotHud;

enum {
    QOR_HUD_WIDGET_COUNT = 26,
    QOR_HUD_ASSET_COUNT = 12,
    QOR_HUD_MAX_CACHED_FRAMES = 96,
    QOR_HUD_FONT_TIERS = 3,
    // The model types of the HUD artwork.
    QOR_HUD_MODEL_SPRITES = 239,
    QOR_HUD_MODEL_TARGET_ARROW = 420,
    QOR_HUD_MODEL_SHIELD_GRAPHICS = 549,
};

struct QorRemasterHudWidget {
    uint16_t id;
    uint16_t anchor;
    uint8_t group;
    uint8_t phase;
    uint16_t order;
    uint16_t asset;
};
static_assert(sizeof(QorRemasterHudWidget) == 10, "widget row");

// A count and up to 12 frames of model type 239.
struct QorRemasterHudAsset {
    uint8_t count;
    uint8_t frames[12];
};
static_assert(sizeof(QorRemasterHudAsset) == 13, "asset row");

// Visibility flags, by index into QorRemasterHudVisibility::v.
enum {
    QOR_HUD_V_MFD_FRAMES_FILM = 0,
    QOR_HUD_V_RADAR_FRAMES = 1,
    QOR_HUD_V_RADAR_OVERLAYS = 2,
    QOR_HUD_V_RADAR_MARKERS = 3,
    QOR_HUD_V_ENERGY_BARS = 4,
    QOR_HUD_V_CHARGE = 5,
    QOR_HUD_V_SHIELDS = 6,
    QOR_HUD_V_BEAM_HULL = 7,
    QOR_HUD_V_RETICLE = 8,
    QOR_HUD_V_THREATS = 9,
    QOR_HUD_V_TARGET_ARROW = 10,
    QOR_HUD_V_CMD_FRAME = 11,
    QOR_HUD_V_MFD_FRAMES = 12,
    QOR_HUD_V_CMD_DISPLAY = 13,
    QOR_HUD_V_PANE_TEXT = 14,
    QOR_HUD_V_COUNT = 15,
};

struct QorRemasterHudVisibility {
    uint8_t v[QOR_HUD_V_COUNT];
};

// What the capture's mode bits mean to the HUD.
enum {
    QOR_HUD_MODE_EXTERNAL = 0x1,
    QOR_HUD_MODE_MAP = 0x2,
    QOR_HUD_MODE_HANGAR = 0x4,
    QOR_HUD_MODE_HYPERSPACE = 0x10,
    QOR_HUD_MODE_STATUS_A = 0x20,
    QOR_HUD_MODE_MISSION_END = 0x40,
    QOR_HUD_MODE_FILM = 0x80,
    QOR_HUD_MODE_FILM_OVERLAY = 0x100,
    QOR_HUD_MODE_COURSE = 0x400,
};

struct QorRemasterHudCachedFrame {
    uint16_t model_type;
    uint16_t frame;
    uint8_t state;  // 1 ready, 2 failed
    QorRemasterSpriteFrame sprite;
};

// Cleared at shutdown and whenever the asset resolver's generation changes.
struct QorRemasterHudPreparedAssets {
    QorRemasterHudCachedFrame cache[QOR_HUD_MAX_CACHED_FRAMES];
    uint8_t cache_count;
    const KelvoFontAtlas *fonts[QOR_HUD_FONT_TIERS];
    float font_scales[QOR_HUD_FONT_TIERS];
    uint8_t render_phase;
    uint32_t layout_revision;
    int32_t generation;                                       // the resolver's; 0 none (a resolver's is never 0)
    uint32_t requested_assets, ready_assets, missing_assets;  // bit n = asset n
    uint8_t requested_tiers, ready_tiers, missing_tiers;      // bit t = tier t
    uint8_t prepared_cache_count;
    uint32_t missed_lookups;
};

// What the HUD asks of the 2D asset resolver; tests and fuzzers hand in fakes.
struct QorRemasterHudResolver {
    int32_t (*generation)(const QorRemasterAssets *assets);
    int (*model_frame)(QorRemasterAssets *assets, int32_t model_type, int32_t frame_number,
                       QorRemasterSpriteFrame *out);
    const KelvoFontAtlas *(*flight_font)(const QorRemasterAssets *assets, int32_t tier, float *out_scale);
};

// ---- Registry ----

const QorRemasterHudWidget *QorRemasterHud_WidgetRegistry(int32_t *out_count);
// The row of a widget id, else null.
const QorRemasterHudWidget *QorRemasterHud_Widget(int32_t id);
const QorRemasterHudAsset *QorRemasterHud_AssetRow(int32_t asset);
// 1 when the table is sound, else 0 with the first fault (and its widget id) in the text.
int QorRemasterHud_ValidateWidgetRegistry(char *error, size_t size);
int QorRemasterHud_ValidateWidgetRows(const QorRemasterHudWidget *rows, int32_t count, char *error, size_t size);
// Makes Init validate other rows (null: the registry again); for checks of the start-up.
void QorRemasterHud_OverrideWidgetRows(const QorRemasterHudWidget *rows, int32_t count);
// Null restores the asset resolver's own functions.
void QorRemasterHud_SetResolver(const QorRemasterHudResolver *resolver);

// ---- Start and layout ----

// 1 when usable; a second call returns 1 at once. A failing layer stops the start with its text
// and the layers already started are shut down again.
int QorRemasterHud_Init(KelvoVfs *vfs);
void QorRemasterHud_Shutdown(void);
// While initialised, else null.
QorRemasterHudLayout *QorRemasterHud_Layout(void);

// ---- The capture as the HUD reads it ----

// The capture's reticle-only flag: the gunner's turret seat shows the reticle alone.
int QorRemasterHud_CaptureReticleOnly(const QorSnapshotHud *hud);
// The MFD-frame flag: a film's overlay shows the MFD frames.
int QorRemasterHud_CaptureMfdFrame(const QorSnapshotHud *hud);
// The snapshot's flight object of that slot and signature, else null.
const QorSnapshotFlightObject *QorRemasterHud_FindFlightObject(const QorSnapshot *snapshot, uint32_t slot,
                                                               uint32_t signature);
// 10 x the HUD scale truncated, the label height in classic pixels before the quarter is taken off:
// a scale that is not a number or not above 0 gives 0, one past any screen stops at 100000.
int32_t QorRemasterHud_ScaleTenths(float hud_scale);
// The font tier for a HUD scale: its tenths 11 or less tier 2, 12 to 14 tier 1, else 0.
int32_t QorRemasterHud_ScaleTier(float hud_scale);

// ---- Visibility and requests ----

// Null capture: every flag 0.
void QorRemasterHud_BuildVisibility(const QorSnapshotHud *hud, QorRemasterHudVisibility *out);
// The asset mask (bit n = asset n); *out_tiers the font tiers asked for (bit t = tier t).
uint32_t QorRemasterHud_BuildAssetRequests(const QorSnapshotHud *hud, uint32_t *out_tiers);

// ---- The frame ----

// Resolves the layout for the size, prepares the artwork and fonts the capture asks for, builds
// the layers and prepares their draw lists. Nothing without a command buffer or resolver.
void QorRemasterHud_PrepareFrame(KelvoCommandBuffer *command_buffer, const QorSnapshot *snapshot,
                                 QorRemasterAssets *assets, const QorRemasterFlightView *view, int32_t width,
                                 int32_t height);
// Lookups of what PrepareFrame made ready; they never load.
const QorRemasterSpriteFrame *QorRemasterHud_AssetFrame(int32_t model_type, int32_t frame);
const KelvoFontAtlas *QorRemasterHud_FlightFont(int32_t tier, float *out_scale);
// Lookups that miss between these two are counted.
void QorRemasterHud_BeginRenderPhase(void);
void QorRemasterHud_EndRenderPhase(void);
const QorRemasterHudPreparedAssets *QorRemasterHud_PreparedAssets(void);

// ---- Rendering into the flight's present pass ----

void QorRemasterHud_RenderFixed(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                                int32_t width, int32_t height);
void QorRemasterHud_RenderTargetBoxes(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                                      int32_t width, int32_t height, int32_t layer);
void QorRemasterHud_RenderCmd(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                              int32_t width, int32_t height);
void QorRemasterHud_RenderText(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                               int32_t width, int32_t height);
// Fixed widgets, CMD display and text in one go.
void QorRemasterHud_Render2D(KelvoCommandBuffer *command_buffer, KelvoRenderPass *pass, KelvoTexture *target,
                             int32_t width, int32_t height);
