// The program on the demo data in HD, on a private display of 1,920 x 1,080 and scripted input:
// the intro skipped, a pilot named, the tour's escort launched, then a few seconds of flight.
// The flight frame is the remastered 3D scene at output resolution: submitted as one layer over
// the whole presentation frame at full opacity (or straight to the swap chain), with the classic
// flight rendering switched off. VELMORA_HD_FLIGHT_SHOT=<file.ppm> keeps a picture of the window,
// VELMORA_HD_BATTLE_SHOT=<prefix> the fight's, the station's, the one with the raider behind and
// the sun's (<prefix>_0.ppm to _3.ppm), VELMORA_HD_JUMP_SHOT=<prefix> the tunnel preview's, the
// jump's streaks and its flash (_0 to _2), VELMORA_HD_CORVETTE_SHOT=<file.ppm> the corvette's.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "flight/flight.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_export.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "host/port.h"
#include "host/presentation.h"
#include "host/snapshot/snapshot.h"
#include "mission/object.h"
#include "mission/player.h"
#include "platform/kelvo.h"
#include "platform/render_test_util.h"
#include "remaster/flight/flight.h"
#include "remaster/flight/flight_billboards.h"
#include "remaster/flight/flight_map.h"
#include "remaster/flight/flight_pose.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/flight/ship.h"
#include "remaster/ui/frontend.h"
#include "remaster/ui/hud.h"
#include "remaster/ui/hud_boxes.h"
#include "remaster/ui/hud_fixed.h"
#include "remaster/ui/hud_text.h"
#include "remaster/ui/qor_remaster.h"
#include "rooms/concourse.h"
#include "scene/scene.h"
#include "scene/scene_mesh.h"
#include "scene/scene_pbr.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

// The look comes while the Mule is still ahead of the player; the cockpit look ('.') is switched
// on before it, so the cockpit model shows around the view. Then F2 splits the view and F2 again
// ends the split, and F5 fades to the classic flight, every frame of it showing a picture. The
// flight goes on in the classic view until the raiders and Beta have jumped in and closed; F5
// brings the HD view back, 'r' targets the nearest raider, and the player is held behind a raider
// facing a Beta wingman for the fight's look, then with the raider behind for the target arrow's
// look, then off Vessa Station for the station's look, then over the corvette Vigil's deck with
// motion blur at its high quality (and a new texture filtering) for the corvette's look, then
// facing the sun for its look. Then 'm' opens the in-flight map.
enum {
    MAX_FRAMES = 20000,
    CLICK_EVERY = 90,
    COCKPIT_LOOK = 10,
    LOOK = 40,
    SPLIT = 45,
    SPLIT_LOOK = 50,
    SPLIT_END = 52,
    FADE = 60,
    FADE_END = 100,
    HOLD_FRAMES = 5,      // a held view's frames before its look: the picture shows the hold
    MAP_LOOK_AFTER = 10,  // frames from 'm' to the map's look
    TARGET_AFTER = 2,     // frames from the fight's start to 'r'
    PREVIEW_AFTER = 3,    // frames from the map's look to the tunnel preview (the map closed)
    STREAK_TICKS = 300,   // the jump's ticks of its streaks' look, and of its flash's
    FLASH_TICKS = 540,
    HYPERDRIVE = 0x80,  // the craft's system bit
    LEAVE_BY = 2000
};

// The demo escort's flight groups of the fight's and the station's looks, with how near their
// pictures show them: a patch of the view around where each lies, and how much of it is lit.
enum { GROUP_MULE = 1, GROUP_RAIDERS = 2, GROUP_VIGIL = 4, GROUP_VESSA = 6, GROUP_BETA = 8, SHOWN = 3 };
// The corvette's look: frames held over its deck, and the filtering switched on during it.
enum { CORVETTE_HOLD = 30, CORVETTE_FILTERING_AT = 10 };
struct Shown {
    int group, look, reach, lit;  // look 0 the fight's, 1 the station's
    const char *name;
};
const Shown shown[SHOWN] = {{GROUP_RAIDERS, 0, 40, 400, "the raider close ahead"},
                            {GROUP_BETA, 0, 10, 15, "a Beta wingman beyond it"},
                            {GROUP_VESSA, 1, 30, 600, "Vessa Station"}};

struct HdWalk {
    velmora_test::WalkSteps steps;
    int flight_frames;
    // What the flight frame at LOOK showed.
    int looked, view_mode, classic_enabled, flight_layers, full_frame, opacity_one, direct_layers;
    int captured, capture_width, capture_height, bright_pixels, shades, lit_middle;
    float key_light;  // the key light's colour, summed
    // The HUD drawn over it: fixed widgets, pane glyphs and the flight font tiers ready.
    uint32_t hud_records, hud_glyph_chars;
    uint8_t hud_tiers;
    // The first flight-loading tick: seen, and whether the flight's fonts and sky were in by the
    // end of its frame (before any loading tick presented a classic picture).
    int loading_seen, process_assets_on_first_loading;
    int loading_text_pixels;      // the most light text pixels in the HD loading screen's panel
    uint32_t hud_sheet_pictures;  // distinct pictures among the HUD sheet's resolved frames
    // The split view: the HD layer's clip against the presentation frame.
    int split_looked, split_clip_right_half;
    // The HD HUD's purple in the lower left corner of the HD layer: in the split view, and the
    // most in any fade frame read back (every sixth), -1 before one was read.
    int split_hud_pixels, fade_hud_pixels = -1;
    // The fade: frames with no layer at all, frames whose HD layer was more opaque than the one
    // before, the HD layer's opacity on the last frame, and the classic frame under it.
    int fade_frames, empty_frames, opacity_rises, classic_under;
    float fade_opacity = -1.0f;
    uint32_t instances, cockpits, glows, backdrops;
    // The fight's and the station's looks: the frame the fight began (0 before), the frame each
    // look was taken (0 before), and for each shown group whether a member projected into that
    // look's view with its patch lit.
    int battle_from, looked_at[2], look_view_mode[2], in_view[SHOWN], lit[SHOWN];
    int32_t raider, wingman;  // the pair the fight's look holds on
    // The HUD of the fight's look: the target's box, the reticle, the laser charge display and
    // the shield gauge's silhouette; and of the look with the raider behind, the target arrow.
    uint32_t fight_boxes, fight_reticle, fight_charge, fight_silhouette;
    int target_valid, behind_looked, arrow_behind;
    uint32_t arrow_colour;
    int whole_frames;  // frames since classic rendering went off
    uint32_t battle_instances;
    // The map view: the frame 'm' was pressed (0 before), whether the snapshot showed the map,
    // its visible entries, grid lines and text.
    int map_pressed, map_looked, map_mode, map_captured, map_bright;
    uint32_t map_visible;
    int32_t map_grid, map_text, map_decorations;
    // The particles the fight's look drew. The tunnel preview: the frame it was switched on, its
    // look, the hyperspace frame's account of it, the HUD layers drawn and how much of the
    // picture is lit. The scripted jump: the frame it began, its looks at the streaks and at the
    // flash, the streak vertices and flash of each, and how bright the picture was; the craft's
    // slot and signature, and how the jump ended (1 out of the mission, -1 otherwise).
    uint32_t battle_particles;
    int preview_on, preview_looked, preview_drawn, preview_cockpit, preview_layers, preview_lit;
    uint32_t preview_directional;
    int jump_from, jump_looked[2], jump_phase[2], jump_bright[2];
    int32_t jump_slot, jump_signature, jump_left;
    uint32_t jump_vertices[2];
    float jump_flash[2];
    // The corvette's look: the frame it began and ended (0 before); of its held frames, those
    // measured, those whose velocity target moved around the turrets and on a stretch of the hull
    // amidships, and those blurred; on the first frame whose turrets moved, the pixels the blur
    // changed around the turrets and on that stretch of hull, and the hull's pixels. The
    // filtering set mid-look, and whether the next frame's scene drew with it.
    int corvette_from, corvette_done, corvette_measured, turrets_moving, hull_moving, corvette_blurred;
    int turret_blur_pixels, hull_blur_pixels, hull_pixels, blur_compared;
    int filtering_set, filtering_seen;
    // The sun's look: the frame it was taken (0 before), the sun backdrop in view, the lens
    // elements and backdrop quads of that frame, and how much of the picture's middle is bright.
    int sun_looked, sun_ahead, sun_bright;
    uint32_t sun_lens, sun_backdrops;
};
HdWalk walk;
velmora_test::PrivateDisplay *display;

// The layers the last presented frame submitted.
void InspectLayers()
{
    const KelvoRect frame = QorPresentation_Frame();
    for (int32_t i = 0; i < g_kelvo.render.layer_count; ++i) {
        const KelvoLayerRecord *r = &g_kelvo.render.layers[i];
        if (r->kind == KELVO_LAYER_SWAPCHAIN) walk.direct_layers++;
        if (r->kind != KELVO_LAYER_TEXTURE) continue;
        const KelvoTextureLayerDesc *t = &r->desc.texture;
        if (t->texture->width != frame.w) continue;  // the flight picture is at output size
        walk.flight_layers++;
        walk.full_frame = t->destination.x == frame.x && t->destination.y == frame.y && t->destination.w == frame.w &&
                          t->destination.h == frame.h;
        walk.opacity_one = t->tint_enabled && t->tint[3] == 1.0f;
    }
}

// The HD flight layer of the last presented frame (the layer at output size), or null.
const KelvoTextureLayerDesc *FlightLayer()
{
    const KelvoRect frame = QorPresentation_Frame();
    for (int32_t i = 0; i < g_kelvo.render.layer_count; ++i) {
        const KelvoLayerRecord *r = &g_kelvo.render.layers[i];
        if (r->kind == KELVO_LAYER_TEXTURE && r->desc.texture.texture->width == frame.w) return &r->desc.texture;
    }
    return nullptr;
}

float HalfFloat(uint16_t h);

// The pixels of the HD HUD's pane purple in the lower left quarter-corner of an RGBA16F flight
// picture, where its messages pane stands (the classic panes lie in the classic frame).
int HudPurplePixels(const KelvoTexture *texture)
{
    if (!texture) return 0;
    const std::vector<uint8_t> bytes = render_test::ReadTexels(texture, 8);
    const int w = texture->width, h = texture->height;
    int count = 0;
    for (int y = h * 3 / 4; y < h; ++y)
        for (int x = 0; x < w / 4; ++x) {
            const uint8_t *p = &bytes[((size_t)y * w + x) * 8];
            float c[3];
            for (int k = 0; k < 3; ++k) c[k] = HalfFloat((uint16_t)(p[2 * k] | p[2 * k + 1] << 8));
            count += c[2] > 0.05f && c[2] > 1.4f * c[0] && c[0] > 2.0f * c[1];
        }
    return count;
}

void LookAtTheSplit()
{
    walk.split_looked = 1;
    const KelvoRect frame = QorPresentation_Frame();
    const KelvoTextureLayerDesc *t = FlightLayer();
    walk.split_clip_right_half = t && t->clip.x == frame.x + frame.w / 2 && t->clip.w == frame.w / 2 &&
                                 t->clip.y == frame.y && t->clip.h == frame.h;
    walk.split_hud_pixels = HudPurplePixels(t ? t->texture : nullptr);
}

void LookAtTheFade()
{
    walk.fade_frames++;
    const KelvoTextureLayerDesc *t = FlightLayer();
    int shown = 0, classic = 0;  // the classic frame is every other layer
    for (int32_t i = 0; i < g_kelvo.render.layer_count; ++i) {
        const KelvoLayerRecord *r = &g_kelvo.render.layers[i];
        shown += r->kind != KELVO_LAYER_CANCELLED;
        classic += r->kind != KELVO_LAYER_CANCELLED && !(r->kind == KELVO_LAYER_TEXTURE && &r->desc.texture == t);
    }
    walk.empty_frames += !shown;
    walk.classic_under += classic > 0;
    if (t && t->tint[3] < 1.0f && walk.fade_frames % 6 == 1)
        walk.fade_hud_pixels = std::max(walk.fade_hud_pixels, HudPurplePixels(t->texture));
    const float opacity = t && t->tint_enabled ? t->tint[3] : 0.0f;
    if (walk.fade_opacity >= 0.0f && opacity > walk.fade_opacity) walk.opacity_rises++;
    walk.fade_opacity = opacity;
}

void LookAtTheMap()
{
    walk.map_looked = 1;
    const QorSnapshot *s = QorSnapshot_Current();
    walk.map_mode = s && s->camera.map_mode && s->flight_map.active;
    fl_map_visible(&walk.map_visible);
    walk.map_grid = fl_map_list_count(QOR_REMASTER_FLIGHT_MAP_GRID_LIST);
    walk.map_text = fl_map_list_count(QOR_REMASTER_FLIGHT_MAP_TEXT_LIST);
    walk.map_decorations =
        fl_map_list_count(QOR_REMASTER_FLIGHT_MAP_NEAR_LIST) + fl_map_list_count(QOR_REMASTER_FLIGHT_MAP_FAR_LIST);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!display->CaptureWindow(&px, &w, &h)) return;
    walk.map_captured = 1;
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t c = px[i];
        rgb[i * 3] = (uint8_t)(c >> 16), rgb[i * 3 + 1] = (uint8_t)(c >> 8), rgb[i * 3 + 2] = (uint8_t)c;
        walk.map_bright += 0.2126 * rgb[i * 3] + 0.7152 * rgb[i * 3 + 1] + 0.0722 * rgb[i * 3 + 2] > 40;
    }
    const char *shot = getenv("VELMORA_HD_MAP_SHOT");
    if (FILE *f = shot ? fopen(shot, "wb") : nullptr) {
        fprintf(f, "P6 %d %d 255\n", w, h);
        fwrite(rgb.data(), 1, rgb.size(), f);
        fclose(f);
    }
}

void Look()
{
    walk.looked = 1;
    walk.view_mode = QorRemaster_ViewMode();
    walk.classic_enabled = QorPort_ClassicFlightRenderingEnabled();
    walk.hud_records = QorRemasterHud_PreparedDrawState()->record_count;
    walk.hud_glyph_chars = (uint32_t)QorRemasterHudText_Build(QorSnapshot_Current(), 0, 1);
    walk.hud_tiers = QorRemasterHud_PreparedAssets()->ready_tiers;
    {
        const QorRemasterHudPreparedAssets *a = QorRemasterHud_PreparedAssets();
        std::set<std::tuple<const KelvoTexture *, float, float, int32_t, int32_t>> pictures;
        for (uint32_t i = 0; i < a->cache_count; ++i) {
            const QorRemasterHudCachedFrame &c = a->cache[i];
            if (c.state == 1 && c.model_type == QOR_HUD_MODEL_SPRITES)
                pictures.insert({c.sprite.texture, c.sprite.u0, c.sprite.v0, c.sprite.width, c.sprite.height});
        }
        walk.hud_sheet_pictures = (uint32_t)pictures.size();
    }
    InspectLayers();
    if (const KelvoScene *scene = QorRemasterFlight_Scene()) {
        walk.instances = scene->instance_count;
        for (uint32_t i = 0; i < scene->instance_count; ++i) walk.cockpits += scene->instances[i].flags == 9;
        // Backdrop quads go to stage 0; the engine glows are the other billboards of this view.
        for (uint32_t i = 0; i < scene->billboards.count; ++i) {
            walk.backdrops += scene->billboards.records[i].stage == 0;
            walk.glows += scene->billboards.records[i].stage != 0;
        }
    }
    // The frame's lighting block holds the key light the demo's sun casts.
    if (const KelvoScene *scene = QorRemasterFlight_Scene())
        for (uint32_t i = 0; i < scene->blob_count; ++i) {
            const KelvoSceneUniformBlob *b = &scene->blobs[i];
            if (b->stage != 1 || b->slot != KELVO_SCENE_PBR_LIGHTING_SLOT) continue;
            const float *block = (const float *)b->data;
            walk.key_light = block[20] + block[21] + block[22];
        }
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!display->CaptureWindow(&px, &w, &h)) return;
    walk.captured = 1;
    walk.capture_width = w, walk.capture_height = h;
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    std::vector<int> seen(256, 0);
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t c = px[i];
        rgb[i * 3] = (uint8_t)(c >> 16), rgb[i * 3 + 1] = (uint8_t)(c >> 8), rgb[i * 3 + 2] = (uint8_t)c;
        const int l = (int)(0.2126 * rgb[i * 3] + 0.7152 * rgb[i * 3 + 1] + 0.0722 * rgb[i * 3 + 2]);
        walk.bright_pixels += l > 40;
        // The Mule ahead fills much of the middle of the view; stars there are a few pixels each.
        const int x = (int)(i % (size_t)w), y = (int)(i / (size_t)w);
        walk.lit_middle += l > 60 && x >= w / 2 - 200 && x < w / 2 + 200 && y >= h / 2 - 100 && y < h / 2 + 100;
        seen[l] = 1;
    }
    for (int v : seen) walk.shades += v;
    const char *shot = getenv("VELMORA_HD_FLIGHT_SHOT");
    if (FILE *f = shot ? fopen(shot, "wb") : nullptr) {
        fprintf(f, "P6 %d %d 255\n", w, h);
        fwrite(rgb.data(), 1, rgb.size(), f);
        fclose(f);
    }
}

// The live craft (not its shots) of a flight group whose slot comes after `after` (-1 for the first), or -1.
int32_t NextGroupSlot(int group, int32_t after)
{
    for (int32_t i = after + 1; i < g_objectTableSlotCount; ++i) {
        const ObjectSlot *o = Object_LiveSlot(i);
        if (o && o->flightGroup == group && o->mobileObject && Object_GenusInCraftRange(o->genus)) return i;
    }
    return -1;
}

// The closest raider and Beta wingman: their slots and distance apart; 0 while either group is
// not in.
int ClosestPair(int32_t pair[2], double *apart)
{
    int found = 0;
    for (int32_t r = NextGroupSlot(GROUP_RAIDERS, -1); r >= 0; r = NextGroupSlot(GROUP_RAIDERS, r))
        for (int32_t b = NextGroupSlot(GROUP_BETA, -1); b >= 0; b = NextGroupSlot(GROUP_BETA, b)) {
            const ObjectSlot *x = Object_LiveSlot(r), *y = Object_LiveSlot(b);
            const double d[3] = {(double)x->worldX - y->worldX, (double)x->worldY - y->worldY,
                                 (double)x->worldZ - y->worldZ};
            const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (found && l >= *apart) continue;
            found = 1, pair[0] = r, pair[1] = b, *apart = l;
        }
    return found;
}

// The fight is on once a raider and a Beta wingman close within 150 mission units (Beta opens
// fire from about 100).
int TheFightIsOn()
{
    int32_t pair[2];
    double apart = 0;
    if (!ClosestPair(pair, &apart) || apart >= 150.0 * 256) return 0;
    walk.raider = pair[0], walk.wingman = pair[1];
    return 1;
}

// Holds the player `back` units from `from` on the line from `towards` through it, `up` above
// that line, looking at `from` (so `towards` lies just beyond it; a negative `back` stands on
// `towards`' side); 0 when either is gone.
int HoldBehind(int32_t from, int32_t towards, double back, double up)
{
    const ObjectSlot *a = Object_LiveSlot(from), *b = Object_LiveSlot(towards);
    if (!a || !b) return 0;
    const double d[3] = {(double)a->worldX - b->worldX, (double)a->worldY - b->worldY, (double)a->worldZ - b->worldZ};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (l <= 0) return 0;
    const int32_t at[3] = {(int32_t)(a->worldX + d[0] / l * back), (int32_t)(a->worldY + d[1] / l * back),
                           (int32_t)(a->worldZ + d[2] / l * back + up)};
    const int32_t look[3] = {a->worldX, a->worldY, a->worldZ};
    return velmora_test::HoldLocalCraftAt(at, look) != nullptr;
}

// Whether something lit lies around a point of the picture: the lit pixels within `reach`.
int LitAround(const std::vector<uint32_t> &px, int w, int h, int cx, int cy, int reach)
{
    int lit = 0;
    for (int y = std::max(0, cy - reach); y <= std::min(h - 1, cy + reach); ++y)
        for (int x = std::max(0, cx - reach); x <= std::min(w - 1, cx + reach); ++x) {
            const uint32_t c = px[(size_t)y * w + x];
            lit += ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff) > 60;  // above the black of space
        }
    return lit;
}

// The position of a slot's object in the snapshot the last frame drew; 0 when it has none.
int SnapshotPosition(int32_t slot, KelvoWorldPos *out)
{
    const QorSnapshot *snap = QorSnapshot_Current();
    for (uint32_t i = 0; snap && i < snap->flight_object_count; ++i)
        if (snap->flight_objects[i].slot == slot) {
            *out = fl_object_position(&snap->flight_objects[i]);
            return 1;
        }
    return 0;
}

// The fixed HUD records of a widget in the last build, and of a model type.
uint32_t HudRecords(int widget, int model_type = 0)
{
    const QorRemasterHudFixedState *st = QorRemasterHud_PreparedDrawState();
    uint32_t n = 0;
    for (uint32_t i = 0; i < st->record_count; ++i)
        n += (widget && st->records[i].widget == widget) || (model_type && st->records[i].model_type == model_type);
    return n;
}

// The look with the targeted raider behind: the HUD's arrow points at it from the bottom edge.
void LookBehind()
{
    walk.behind_looked = walk.flight_frames;
    const QorRemasterHudTargetArrow *a = QorRemasterHudFixed_TargetArrow();
    walk.arrow_behind = a && a->behind;
    const QorRemasterHudFixedState *st = QorRemasterHud_PreparedDrawState();
    for (uint32_t i = 0; i < st->record_count; ++i)
        if (st->records[i].widget == 21) walk.arrow_colour = st->records[i].colour;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (display->CaptureWindow(&px, &w, &h)) velmora_test::KeepWalkPicture("VELMORA_HD_BATTLE_SHOT", 2, px, w, h);
}

// Look k (0 the fight's, 1 the station's) at the last presented frame: the shown groups of that
// look that lie in view with their patch lit. The fight's look counts only its held pair.
void LookAt(int k)
{
    walk.looked_at[k] = walk.flight_frames;
    walk.look_view_mode[k] = QorRemaster_ViewMode();
    if (const KelvoScene *scene = QorRemasterFlight_Scene(); scene && k == 0) {
        walk.battle_instances = scene->instance_count;
        // The fight's sparks and smoke: the overlay billboards beyond the engine glows' additive ones.
        for (uint32_t i = 0; i < scene->billboards.count; ++i)
            walk.battle_particles += scene->billboards.records[i].stage == 1 && scene->billboards.records[i].blend == 2;
    }
    if (k == 0) {
        const QorSnapshot *snap = QorSnapshot_Current();
        walk.target_valid = snap && snap->hud.target_valid;
        walk.fight_boxes = QorRemasterHudBoxes_Prepared()->box_count;
        walk.fight_reticle = HudRecords(19);
        walk.fight_charge = HudRecords(10);
        walk.fight_silhouette = HudRecords(0, QOR_HUD_MODEL_SHIELD_GRAPHICS);
    }
    const QorRemasterFlightView *view = QorRemasterFlight_FrameView();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!view || !display->CaptureWindow(&px, &w, &h)) return;
    velmora_test::KeepWalkPicture("VELMORA_HD_BATTLE_SHOT", k, px, w, h);
    for (int g = 0; g < SHOWN; ++g) {
        if (shown[g].look != k) continue;
        for (int32_t s = NextGroupSlot(shown[g].group, -1); s >= 0; s = NextGroupSlot(shown[g].group, s)) {
            if (k == 0 && s != walk.raider && s != walk.wingman) continue;
            // Where the frame drawn had it: its record in the snapshot that frame drew.
            KelvoWorldPos p;
            if (!SnapshotPosition(s, &p)) continue;
            float x = 0, y = 0;
            if (!QorRemasterFlight_ProjectWorldI32(view, &p, &x, &y, nullptr) || x < 0 || y < 0 || x >= w || y >= h)
                continue;
            walk.in_view[g] = 1;
            walk.lit[g] |= LitAround(px, w, h, (int)x, (int)y, shown[g].reach) > shown[g].lit;
        }
    }
}

// The demo's sun among the backdrops of the last frame's snapshot: its direction; 0 when none.
int SunDirection(float dir[3])
{
    const QorSnapshot *snap = QorSnapshot_Current();
    for (uint32_t i = 0; snap && i < snap->backdrop_count && i < QOR_SNAPSHOT_MAX_BACKDROPS; ++i) {
        const QorSnapshotBackdrop *b = &snap->backdrops[i];
        if (b->type < 521 || b->type > 530 || b->hidden) continue;  // the sun types
        memcpy(dir, b->direction, sizeof(float) * 3);
        return 1;
    }
    return 0;
}

// Holds the player where it is, facing the sun; 0 without one.
int FaceTheSun()
{
    float d[3];
    const ObjectSlot *craft = Object_LiveSlot(g_players[g_localPlayer].craftSlot);
    if (!craft || !SunDirection(d)) return 0;
    const double l = std::sqrt((double)d[0] * d[0] + (double)d[1] * d[1] + (double)d[2] * d[2]);
    if (!(l > 0)) return 0;
    const int32_t at[3] = {craft->worldX, craft->worldY, craft->worldZ};
    const int32_t look[3] = {(int32_t)(at[0] + d[0] / l * 65536), (int32_t)(at[1] + d[1] / l * 65536),
                             (int32_t)(at[2] + d[2] / l * 65536)};
    return velmora_test::HoldLocalCraftAt(at, look) != nullptr;
}

// The sun's look: its backdrop quad and the seven elements of its lens flare in the scene, and
// its glare in the middle of the picture.
void LookAtTheSun()
{
    walk.sun_looked = walk.flight_frames;
    float d[3];
    walk.sun_ahead = SunDirection(d);
    if (const KelvoScene *scene = QorRemasterFlight_Scene())
        for (uint32_t i = 0; i < scene->billboards.count; ++i) {
            walk.sun_lens += scene->billboards.records[i].stage == FL_STAGE_LENS;
            walk.sun_backdrops += scene->billboards.records[i].stage == FL_STAGE_BACKDROP;
        }
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!display->CaptureWindow(&px, &w, &h)) return;
    velmora_test::KeepWalkPicture("VELMORA_HD_BATTLE_SHOT", 3, px, w, h);
    for (int y = h / 2 - 60; y < h / 2 + 60; ++y)
        for (int x = w / 2 - 60; x < w / 2 + 60; ++x) {
            const uint32_t c = px[(size_t)y * w + x];
            walk.sun_bright += 0.2126 * ((c >> 16) & 0xff) + 0.7152 * ((c >> 8) & 0xff) + 0.0722 * (c & 0xff) > 200;
        }
}

// Holds the player `distance` units over a craft's deck (a little towards its stern), looking
// down at it; 0 when it is gone.
int HoldAbove(int32_t slot, double distance)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || !o->mobileObject) return 0;
    const int16_t *up = o->mobileObject->axes[OBJECT_AXIS_UP], *forward = o->mobileObject->axes[OBJECT_AXIS_FORWARD];
    const int32_t look[3] = {o->worldX, o->worldY, o->worldZ};
    int32_t at[3];
    for (int i = 0; i < 3; ++i) at[i] = look[i] + (int32_t)((up[i] * distance - forward[i] * distance * 0.2) / 32768.0);
    return velmora_test::HoldLocalCraftAt(at, look) != nullptr;
}

// The RG16F velocity target's speed at a pixel (what the blur reads: 0 where nothing moved).
float HalfFloat(uint16_t h)
{
    const int e = (h >> 10) & 31, m = h & 1023;
    const float v = e == 0 ? ldexpf((float)m, -24) : e == 31 ? INFINITY : ldexpf((float)(m | 1024), e - 25);
    return (h & 0x8000) ? -v : v;
}

// A patch of the picture: a centre and a radius in pixels.
struct Patch {
    float x, y, r;
    bool Holds(int px, int py) const { return std::hypot(px + 0.5f - x, py + 0.5f - y) <= r; }
};

// The corvette's turrets (meshes 2 and 3) and a stretch of its hull amidships, between them and
// far from both, as the last frame drew them; 0 when the corvette or its mesh is missing.
int CorvettePatches(int32_t slot, Patch out[3])
{
    const QorSnapshot *snap = QorSnapshot_Current();
    const QorRemasterFlightView *view = QorRemasterFlight_FrameView();
    const KelvoSceneMesh *mesh = QorRemasterShip_MeshForName("WARDEN");
    const QorSnapshotFlightObject *o = nullptr;
    for (uint32_t i = 0; snap && i < snap->flight_object_count; ++i)
        if (snap->flight_objects[i].slot == slot) o = &snap->flight_objects[i];
    float model[16];
    if (!o || !view || !mesh || !QorRemasterFlight_ObjectModelMatrixAtOrigin(o, &view->origin, model)) return 0;
    // Model units are the OPT's scaled by 25/1024: the barrels reach 300 from the pivot, the hull's
    // stretch lies 1,150 from each turret.
    const float unit = 25.0f / 1024.0f;
    auto project = [&](const float p[3], float *x, float *y) {
        float local[3];
        for (int r = 0; r < 3; ++r)
            local[r] = model[r * 4] * p[0] + model[r * 4 + 1] * p[1] + model[r * 4 + 2] * p[2] + model[r * 4 + 3];
        return QorRemasterFlight_ProjectLocal(view, local, x, y, nullptr);
    };
    const float *pivots[2] = {mesh->components[2].pivot, mesh->components[3].pivot};
    for (int k = 0; k < 2; ++k) {
        const float reach[3] = {pivots[k][0] + 330 * unit, pivots[k][1], pivots[k][2]};
        float x, y;
        if (!project(pivots[k], &out[k].x, &out[k].y) || !project(reach, &x, &y)) return 0;
        out[k].r = std::hypot(x - out[k].x, y - out[k].y);
    }
    const float amidships[3] = {0, (pivots[0][1] + pivots[1][1]) / 2, pivots[0][2]};
    const float aside[3] = {120 * unit, amidships[1], amidships[2]};
    float x, y;
    if (!project(amidships, &out[2].x, &out[2].y) || !project(aside, &x, &y)) return 0;
    out[2].r = std::hypot(x - out[2].x, y - out[2].y);
    return 1;
}

// One held frame of the corvette's look: where the velocity target moved, and on the first
// frame whose turrets moved, what the blur made of the picture there.
void MeasureTheCorvette(int32_t slot)
{
    Patch patches[3];
    const KelvoScene *scene = QorRemasterFlight_Scene();
    const KelvoTexture *velocity = scene ? scene->post_state.velocity_rt : nullptr;
    if (!velocity || !CorvettePatches(slot, patches)) return;
    walk.corvette_measured++;
    const int w = velocity->width, h = velocity->height;
    const std::vector<uint8_t> v = render_test::ReadTexels(velocity, 4);
    int moving[3] = {0, 0, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t *p = &v[((size_t)y * w + x) * 4];
            if (!(std::hypot(HalfFloat((uint16_t)(p[0] | p[1] << 8)), HalfFloat((uint16_t)(p[2] | p[3] << 8))) > 1e-3f))
                continue;
            for (int k = 0; k < 3; ++k) moving[k] += patches[k].Holds(x, y);
        }
    const int turrets = moving[0] + moving[1] > 20;
    walk.turrets_moving += turrets;
    walk.hull_moving += moving[2] > 0;
    const int blurred = KelvoScene_SceneRt(scene) == scene->post_state.motion_blur_rt;
    walk.corvette_blurred += blurred;
    if (!turrets || !blurred || walk.blur_compared) return;
    // The picture before the blur against the one after it.
    walk.blur_compared = walk.flight_frames;
    const KelvoTexture *sharp = KelvoScene_ColorRt(scene), *soft = KelvoScene_SceneRt(scene);
    const std::vector<uint8_t> a = render_test::ReadTexels(sharp, 8), b = render_test::ReadTexels(soft, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float change = 0.0f, light = 0.0f;
            for (int c = 0; c < 3; ++c) {
                const size_t at = (((size_t)y * w + x) * 4 + c) * 2;
                const float before = HalfFloat((uint16_t)(a[at] | a[at + 1] << 8));
                change += std::fabs(HalfFloat((uint16_t)(b[at] | b[at + 1] << 8)) - before);
                light += before;
            }
            // The demo craft show their authored mid greys (linear about a third of the white they
            // once came out as): a change of 0.003 here is what 0.01 was on the washed-out hulls.
            const int changed = change > 0.003f;
            if (patches[0].Holds(x, y) || patches[1].Holds(x, y)) walk.turret_blur_pixels += changed;
            if (patches[2].Holds(x, y) && light > 0.01f) walk.hull_pixels++, walk.hull_blur_pixels += changed;
        }
    std::vector<uint32_t> px;
    int cw = 0, ch = 0;
    if (display->CaptureWindow(&px, &cw, &ch) && getenv("VELMORA_HD_CORVETTE_SHOT")) {
        FILE *f = fopen(getenv("VELMORA_HD_CORVETTE_SHOT"), "wb");
        if (f) {
            fprintf(f, "P6 %d %d 255\n", cw, ch);
            for (uint32_t c : px)
                fputc((int)(c >> 16 & 0xff), f), fputc((int)(c >> 8 & 0xff), f), fputc((int)(c & 0xff), f);
            fclose(f);
        }
    }
}

// The corvette's look: the player held over the Vigil's deck for CORVETTE_HOLD frames with
// motion blur at its high quality, each frame after the first few measured; part way through, a
// new texture filtering is set as the video options would, and the next frame's scene must draw
// with it.
void WatchTheCorvette()
{
    const int32_t vigil = NextGroupSlot(GROUP_VIGIL, -1);
    if (!walk.corvette_from) {
        walk.corvette_from = walk.flight_frames;
        QorRemasterMotionBlurSettings blur = {};
        QorRemasterFlight_GetMotionBlur(&blur);
        blur.quality = 2;
        QorRemasterFlight_SetMotionBlur(&blur);
    }
    const int k = walk.flight_frames - walk.corvette_from;
    if (k > HOLD_FRAMES) MeasureTheCorvette(vigil);
    if (k == CORVETTE_FILTERING_AT) {
        walk.filtering_set = walk.flight_frames;
        const QorRemasterTextureFilteringSettings x4 = {1, 4.0f};
        QorRemasterFlight_SetTextureFiltering(&x4);
    }
    if (k == CORVETTE_FILTERING_AT + 1) {
        const KelvoScene *scene = QorRemasterFlight_Scene();
        KelvoSamplerDesc desc = {};
        walk.filtering_seen = scene && fl_mesh_sampler() && scene->caller_sampler == fl_mesh_sampler() &&
                              Kelvo_SamplerGetDesc(scene->caller_variants[0], &desc) && desc.anisotropy &&
                              desc.max_anisotropy == 4.0f;
    }
    if (k >= CORVETTE_HOLD || !HoldAbove(vigil, 3000)) walk.corvette_done = walk.flight_frames;
}

// The two looks once the fight is on: the player held 4 mission units behind the raider on its
// line from the wingman, facing it with the wingman beyond, until the HD view has been whole
// again (classic rendering off) for a few frames; then 40 units off the station, facing it, as
// long; then over the corvette's deck (WatchTheCorvette); then facing the sun; then by the convoy
// for the map.
void WatchTheFight()
{
    if (!walk.looked_at[0]) {
        walk.whole_frames = QorPort_ClassicFlightRenderingEnabled() ? 0 : walk.whole_frames + 1;
        // A pair shot apart before the look gives way to the closest pair left.
        if ((!Object_LiveCraft(walk.raider) || !Object_LiveCraft(walk.wingman)) && TheFightIsOn())
            walk.whole_frames = 0;
        // The look is at the raider 'r' chose, the one the HUD boxes: once the target is another
        // raider than the held one, hold behind it on its line from the Beta wingman closest to it.
        const int32_t target = g_players[g_localPlayer & 7].target;
        if (target >= 0 && target != walk.raider && Object_LiveCraft(target) &&
            Object_LiveSlot(target)->flightGroup == GROUP_RAIDERS) {
            double best = -1;
            for (int32_t b = NextGroupSlot(GROUP_BETA, -1); b >= 0; b = NextGroupSlot(GROUP_BETA, b)) {
                const ObjectSlot *x = Object_LiveSlot(target), *y = Object_LiveSlot(b);
                const double d[3] = {(double)x->worldX - y->worldX, (double)x->worldY - y->worldY,
                                     (double)x->worldZ - y->worldZ};
                const double l = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                if (best < 0 || l < best) best = l, walk.raider = target, walk.wingman = b;
            }
            if (best >= 0) walk.whole_frames = 0;
        }
        if (walk.whole_frames > HOLD_FRAMES) {
            LookAt(0);
            return;
        }
        HoldBehind(walk.raider, walk.wingman, 4.0 * 256, 0);
        return;
    }
    if (!walk.behind_looked) {
        if (walk.flight_frames > walk.looked_at[0] + HOLD_FRAMES) {
            LookBehind();
            return;
        }
        // Where the fight's look stood, turned round: the raider straight behind.
        const ObjectSlot *raider = Object_LiveSlot(walk.raider),
                         *craft = Object_LiveSlot(g_players[g_localPlayer].craftSlot);
        if (raider && craft) {
            const int32_t at[3] = {craft->worldX, craft->worldY, craft->worldZ};
            const int32_t away[3] = {2 * at[0] - raider->worldX, 2 * at[1] - raider->worldY,
                                     2 * at[2] - raider->worldZ};
            velmora_test::HoldLocalCraftAt(at, away);
        }
        return;
    }
    if (walk.flight_frames > walk.behind_looked + HOLD_FRAMES && !walk.looked_at[1]) LookAt(1);
    const int32_t station = NextGroupSlot(GROUP_VESSA, -1);
    if (walk.looked_at[1] && !walk.corvette_done) {
        WatchTheCorvette();
        return;
    }
    if (walk.looked_at[1] && !walk.sun_looked) {
        if (walk.flight_frames > walk.corvette_done + HOLD_FRAMES)
            LookAtTheSun();
        else
            FaceTheSun();
        return;
    }
    if (walk.looked_at[1]) {
        // Back by the convoy for the map: 20 units behind the Mule, facing it and the station.
        HoldBehind(NextGroupSlot(GROUP_MULE, -1), station, 20.0 * 256, 0);
        return;
    }
    // Off the station on the player's side of it.
    HoldBehind(station, g_players[g_localPlayer].craftSlot, -40.0 * 256, 0);
}

// The picture's pixels brighter than `above` (luminance, 0-255).
int BrightPixels(const std::vector<uint32_t> &px, int above)
{
    int n = 0;
    for (uint32_t c : px) n += 0.2126 * ((c >> 16) & 0xff) + 0.7152 * ((c >> 8) & 0xff) + 0.0722 * (c & 0xff) > above;
    return n;
}

// The tunnel preview's look, switched on through the flight settings outside a jump.
void LookAtThePreview()
{
    walk.preview_looked = 1;
    const FlHyperspaceFrameInfo *info = fl_hyperspace_frame_info();
    walk.preview_drawn = info->drawn;
    walk.preview_cockpit = info->cockpit;
    walk.preview_directional = info->directional_count;
    walk.preview_layers = fl_present_layers_drawn();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!display->CaptureWindow(&px, &w, &h)) return;
    velmora_test::KeepWalkPicture("VELMORA_HD_JUMP_SHOT", 0, px, w, h);
    walk.preview_lit = BrightPixels(px, 8) * 100 / (int)px.size();
}

// The scripted jump out of the mission: its streaks' look (k 0), then its flash's (k 1).
void LookAtTheJump(int k)
{
    const QorSnapshot *snap = QorSnapshot_Current();
    walk.jump_looked[k] = walk.flight_frames;
    walk.jump_phase[k] = snap ? snap->hyperspace_phase : 0;
    const QorRemasterHyperspace *h = QorRemasterFlight_Hyperspace();
    walk.jump_vertices[k] = h ? h->vertex_count : 0;
    walk.jump_flash[k] = h && h->draw_tunnel ? h->block.flash : 0.0f;
    std::vector<uint32_t> px;
    int w = 0, hh = 0;
    if (!display->CaptureWindow(&px, &w, &hh)) return;
    velmora_test::KeepWalkPicture("VELMORA_HD_JUMP_SHOT", k + 1, px, w, hh);
    walk.jump_bright[k] = BrightPixels(px, 200);
}

// After the map: 'm' closes it, the tunnel preview is switched on for its look and off again,
// and the player's craft jumps out of the mission, its goal done; the walk watches the streaks
// lengthen and the flash, and leaves once the jump has taken the craft out of the mission.
void AfterTheMap(KelvoInputState *in)
{
    const int since = walk.flight_frames - walk.map_pressed - MAP_LOOK_AFTER;
    if (since == 1) velmora_test::PressKey(in, SDL_SCANCODE_M);
    if (since == PREVIEW_AFTER) {
        walk.preview_on = walk.flight_frames;
        QorRemasterFlight_SetHyperspaceTunnelPreview(1);
    }
    if (since == PREVIEW_AFTER + HOLD_FRAMES) {
        LookAtThePreview();
        QorRemasterFlight_SetHyperspaceTunnelPreview(0);
    }
    const PlayerRecord *p = &g_players[g_localPlayer];
    if (since == PREVIEW_AFTER + HOLD_FRAMES + 1) {
        walk.jump_from = walk.flight_frames;
        // The walk makes sure of a fitted, working hyperdrive for the jump.
        CraftRecord *craft = Object_LiveCraft(p->craftSlot);
        if (craft) craft->systemFlags |= HYPERDRIVE, craft->systemFlagsWorking |= HYPERDRIVE;
        walk.jump_slot = p->craftSlot, walk.jump_signature = g_objectTable[p->craftSlot & 0xFFFF].signature;
        Player_HandleHyperspaceCommand(craft, g_localPlayer, 4);
    }
    if (walk.jump_from) {
        // A jump's frames of a tenth of a second: the 2.5 s of its streaks take some 25 frames.
        velmora_test::g_walkFrameTimeUs = 100000;
        const QorSnapshot *snap = QorSnapshot_Current();
        const int jumping = snap && snap->hyperspace_phase == 2;
        if (jumping && !walk.jump_looked[0] && snap->hyperspace_ticks >= STREAK_TICKS) LookAtTheJump(0);
        if (jumping && !walk.jump_looked[1] && snap->hyperspace_ticks >= FLASH_TICKS) LookAtTheJump(1);
    }
    if (walk.jump_looked[1] && !walk.jump_left && !p->hyperspaceState) {
        const ObjectSlot *o = Object_LiveSlot(walk.jump_slot);
        walk.jump_left = (!o || o->signature != walk.jump_signature) && p->participation == 2 ? 1 : -1;
    }
    if (walk.jump_left || since > PREVIEW_AFTER + HOLD_FRAMES + 60) velmora_test::LeaveWalkFlight();
}

// A flight frame: the cockpit look, the split and its end, the fade; once the raiders and Beta
// have closed, F5 back to HD and the looks at the fight and the station; then, back by the
// convoy, 'm' for the map, and the way out.
void Fly(KelvoInputState *in)
{
    ++walk.flight_frames;
    if (walk.flight_frames == COCKPIT_LOOK) velmora_test::PressKey(in, SDL_SCANCODE_PERIOD);
    if (walk.flight_frames == SPLIT || walk.flight_frames == SPLIT_END) velmora_test::PressKey(in, SDL_SCANCODE_F2);
    if (walk.flight_frames == FADE) velmora_test::PressKey(in, SDL_SCANCODE_F5);
    if (!walk.battle_from && walk.flight_frames > FADE_END && TheFightIsOn()) {
        walk.battle_from = walk.flight_frames;
        velmora_test::PressKey(in, SDL_SCANCODE_F5);
    }
    // 'r' again whenever the target is lost before the fight's look (a raider shot down).
    if (walk.battle_from && !walk.looked_at[0] && walk.flight_frames >= walk.battle_from + TARGET_AFTER &&
        (walk.flight_frames - walk.battle_from - TARGET_AFTER) % 4 == 0 && g_players[g_localPlayer & 7].target < 0)
        velmora_test::PressKey(in, SDL_SCANCODE_R);
    if (walk.battle_from) WatchTheFight();
    if (walk.sun_looked && walk.flight_frames > walk.sun_looked + HOLD_FRAMES && !walk.map_pressed) {
        walk.map_pressed = walk.flight_frames;
        velmora_test::PressKey(in, SDL_SCANCODE_M);
    }
    if (walk.map_looked) AfterTheMap(in);
    if (walk.flight_frames == LEAVE_BY) velmora_test::LeaveWalkFlight();
    // Waiting for the fight in the classic view, the frames come as far apart as the flight
    // lets them, so the wait costs fewer of them.
    if (walk.flight_frames > FADE_END && !walk.battle_from) velmora_test::g_walkFrameTimeUs = 100000;
}

// The HD loading screen's panel below its title (from y = 90 of the 640 x 480 screen) in the
// window: the briefing's captions, light on the panel's dark blue, each a row behind its "*".
void LookAtTheLoadingScreen()
{
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    const KelvoRect safe = QorPresentation_ClassicSafeFrame();
    if (safe.w < 640 || !display->CaptureWindow(&px, &w, &h)) return;
    int text = 0;
    for (int y = safe.y + safe.h * 92 / 480; y < safe.y + safe.h * 426 / 480 && y < h; ++y)
        for (int x = safe.x + safe.w * 50 / 640; x < safe.x + safe.w * 573 / 640 && x < w; ++x) {
            const uint32_t c = px[(size_t)y * w + x];
            text += (c >> 16 & 255) > 150 && (c >> 8 & 255) > 150 && (c & 255) > 150;
        }
    walk.loading_text_pixels = std::max(walk.loading_text_pixels, text);
}

void WalkFrame(KelvoInputState *in)
{
    // The snapshot the last frame showed, once this run has reached the concourse.
    const QorSnapshot *shown_last = walk.steps.concourse_frames ? QorSnapshot_Current() : nullptr;
    if (shown_last && shown_last->scene_kind == 4) LookAtTheLoadingScreen();
    if (shown_last && shown_last->scene_kind == 4 && !walk.loading_seen) {
        walk.loading_seen = 1;
        walk.process_assets_on_first_loading = !QorRemasterFlight_ProcessAssetsNeedPrepare();
    }
    const int flying = QorFlightTask_IsActive() && velmora_test::WalkFlightFlies();
    if (flying && walk.flight_frames == LOOK) Look();  // before the submissions of the last frame are cleared
    if (flying && walk.flight_frames == SPLIT_LOOK) LookAtTheSplit();
    if (flying && walk.flight_frames > FADE && walk.flight_frames < FADE_END) LookAtTheFade();
    if (flying && walk.map_pressed && walk.flight_frames == walk.map_pressed + MAP_LOOK_AFTER) LookAtTheMap();
    const velmora_test::WalkStage stage = velmora_test::OneFlightWalkStage(&walk.steps, in);
    in->window_width = 1920, in->window_height = 1080;
    in->frame_number++;
    if (stage == velmora_test::WALK_FLIGHT && flying) Fly(in);
    if (stage == velmora_test::WALK_FRONT_END) velmora_test::WalkToTheTourLaunch(in, CLICK_EVERY, &walk.steps);
}

TEST(HdFlightProgram, TheDemoFlightIsARemasteredSceneAtOutputResolution)
{
    velmora_test::ProgramWalk run("1920x1080x24");
    ASSERT_TRUE(run.ok()) << run.error();
    // The walk reads the scene's targets at the output size: the user's own full render scale
    // stands over the lower one a software rasterizer starts with.
    const std::string settings = std::string(getenv("XDG_DATA_HOME")) + "/Ostrevan/Velmora";
    std::filesystem::create_directories(settings);
    std::ofstream(settings + "/config.yaml") << "video:\n  fsr_upscaling: \"off\"\n";
    display = &run.display();
    walk = HdWalk{};
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    display = nullptr;
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_TRUE(walk.looked) << "the flight never ran " << LOOK << " frames";
    EXPECT_EQ(walk.view_mode, QOR_VIEW_HD);
    EXPECT_EQ(walk.classic_enabled, 0) << "classic flight rendering is off";
    EXPECT_TRUE(walk.direct_layers == 1 || (walk.flight_layers == 1 && walk.full_frame && walk.opacity_one))
        << walk.flight_layers << " output-size layers, full frame " << walk.full_frame << ", opacity one "
        << walk.opacity_one << ", " << walk.direct_layers << " swap-chain layers";
    EXPECT_EQ(run.log().Count("flight render targets: 1920x1080"), 1);
    // Once at the start, then at each view switch.
    EXPECT_GE(run.log().Count("flight presentation: composed (1920x1080)") +
                  run.log().Count("flight presentation: direct to swapchain (1920x1080)"),
              1);
    EXPECT_EQ(run.log().Count("fatal"), 0) << errors;
    ASSERT_TRUE(walk.captured);
    EXPECT_EQ(walk.capture_width, 1920);
    EXPECT_EQ(walk.capture_height, 1080);
    EXPECT_GT(walk.instances, 4u) << "the mission's craft and the station are drawn as meshes";
    EXPECT_EQ(walk.cockpits, 1u) << "the player's cockpit is drawn in the cockpit look";
    EXPECT_GT(walk.key_light, 0.5f) << "the sun lights the craft";
    EXPECT_GT(walk.bright_pixels, 2000) << "craft, station and stars show";
    EXPECT_GT(walk.lit_middle, 3000) << "the Mule ahead is lit";
    EXPECT_GT(walk.shades, 40) << "a shaded picture";
    EXPECT_GT(walk.glows, 0u) << "the Mule's engine glows burn";
    EXPECT_GT(walk.hud_records, 10u) << "the cockpit HUD's fixed widgets are drawn";
    EXPECT_GT(walk.hud_glyph_chars, 20u) << "the HUD's pane text is drawn";
    EXPECT_NE(walk.hud_tiers, 0) << "with the flight font tiers";
    ASSERT_TRUE(walk.loading_seen);
    EXPECT_GT(walk.loading_text_pixels, 1000) << "the HD loading screen lists the briefing's captions";
    EXPECT_TRUE(walk.process_assets_on_first_loading) << "the flight's fonts and sky came on its first loading tick";
    EXPECT_EQ(run.log().Count("flight HUD fonts: 3/3 tiers loaded"), 1);
    EXPECT_GT(walk.hud_sheet_pictures, 10u) << "each HUD sheet frame is its own picture";
    EXPECT_EQ(run.log().Count("qor.hud"), 0) << "no HUD failure line\n" << errors;
    EXPECT_GE(walk.backdrops, 1u) << "the planet Ishar hangs ahead";
    ASSERT_TRUE(walk.split_looked);
    EXPECT_TRUE(walk.split_clip_right_half) << "F2 leaves the left half to the classic frame";
    EXPECT_GT(walk.split_hud_pixels, 200) << "the split view's HD half has its HUD";
    // The fade's time constant of 0.32 s brings the HD layer below 1/200 in about 1.7 s; 39 frames
    // of 1/60 s into it (the first waits for a classic frame) it stands near 0.13.
    EXPECT_EQ(walk.empty_frames, 0) << "of " << walk.fade_frames << " frames of the fade";
    EXPECT_EQ(walk.opacity_rises, 0);
    EXPECT_EQ(walk.classic_under, walk.fade_frames) << "the classic flight shows under the fading HD frame";
    // One HUD at a time: the classic one, drawn in the classic frame, while the HD frame fades.
    EXPECT_EQ(walk.fade_hud_pixels, 0) << "the fading HD frame draws its HUD over the classic one";
    EXPECT_GT(walk.fade_opacity, 0.05f);
    EXPECT_LT(walk.fade_opacity, 0.3f);
    // Back in HD once the raiders and Beta have closed: the fight and the station.
    ASSERT_TRUE(walk.battle_from) << "the raiders and Beta never closed within " << LEAVE_BY << " frames";
    ASSERT_TRUE(walk.looked_at[0] && walk.looked_at[1]) << "the looks at the fight and the station";
    EXPECT_EQ(walk.look_view_mode[0], QOR_VIEW_HD);
    EXPECT_EQ(walk.look_view_mode[1], QOR_VIEW_HD);
    EXPECT_GT(walk.battle_instances, walk.instances) << "more craft are drawn once the fight is on";
    // The HUD over the fight: the targeted raider boxed ahead, the reticle, the laser charge and
    // the shield gauge's silhouette; turned round, the arrow at the raider behind.
    EXPECT_TRUE(walk.target_valid) << "'r' targets the nearest raider";
    EXPECT_GT(walk.fight_boxes, 0u) << "the target ahead is boxed";
    EXPECT_GT(walk.fight_reticle, 0u) << "the reticle shows";
    EXPECT_GT(walk.fight_charge, 0u) << "the laser charge display shows";
    EXPECT_EQ(walk.fight_silhouette, 1u) << "the shield gauge shows the craft's silhouette";
    ASSERT_TRUE(walk.behind_looked);
    EXPECT_TRUE(walk.arrow_behind) << "the arrow points at the raider behind";
    EXPECT_EQ(walk.arrow_colour, 0xffc8c800u);
    for (int g = 0; g < SHOWN; ++g) {
        EXPECT_TRUE(walk.in_view[g]) << shown[g].name << " is in view";
        EXPECT_TRUE(walk.lit[g]) << shown[g].name << " is drawn lit where it lies";
    }
    // Over the corvette, the camera held: its turrets move in the velocity target and blur as they
    // turn, its hull amidships neither moves nor blurs; a texture filtering set then is drawn with
    // in the next frame.
    ASSERT_TRUE(walk.corvette_done) << "the corvette's look";
    EXPECT_GE(walk.corvette_measured, (int)CORVETTE_HOLD - (int)HOLD_FRAMES - 2) << "the Vigil was in view while held";
    EXPECT_EQ(walk.corvette_blurred, walk.corvette_measured) << "motion blur on";
    EXPECT_GT(walk.turrets_moving, 3) << "of " << walk.corvette_measured << " frames, the turrets turned";
    EXPECT_LE(walk.hull_moving * 4, walk.corvette_measured) << "the hull holds still";
    ASSERT_TRUE(walk.blur_compared);
    EXPECT_GT(walk.turret_blur_pixels, 200) << "the turning turrets blur";
    EXPECT_GT(walk.hull_pixels, 200) << "the hull amidships is in view";
    EXPECT_LT(walk.hull_blur_pixels * 50, walk.hull_pixels) << "and stays sharp";
    EXPECT_TRUE(walk.filtering_seen) << "the new filtering draws in the next frame";
    // Facing the sun: it hangs at infinity as a backdrop quad with a lens flare of seven elements.
    ASSERT_TRUE(walk.sun_looked) << "the sun's look";
    EXPECT_TRUE(walk.sun_ahead) << "the demo escort has a sun";
    EXPECT_EQ(walk.sun_lens, (uint32_t)QOR_REMASTER_FLIGHT_LENS_ELEMENTS) << "one sun's lens flare";
    EXPECT_GE(walk.sun_backdrops, 1u);
    EXPECT_GT(walk.sun_bright, 400) << "the sun glares in the middle of the view";
    // The map: the grid plane, the craft as meshes or icons with their stalks and brackets, and
    // their names and distances in the flight font.
    ASSERT_TRUE(walk.map_looked);
    EXPECT_EQ(walk.map_mode, 1) << "'m' opens the map";
    EXPECT_GT(walk.map_visible, 2u);
    EXPECT_GT(walk.map_grid, 20);
    EXPECT_GT(walk.map_decorations, 2);
    EXPECT_GT(walk.map_text, 10) << "names and distances";
    EXPECT_TRUE(walk.map_captured);
    EXPECT_GT(walk.map_bright, 2000) << "the map shows on the screen";
    EXPECT_GT(walk.battle_particles, 10u) << "the fight's hits and the raider's damage throw particles";
    // The tunnel preview: the tunnel fills the view, lights the cockpit with its key light, and the
    // HUD is hidden.
    ASSERT_TRUE(walk.preview_looked);
    EXPECT_EQ(walk.preview_drawn, 1);
    EXPECT_EQ(walk.preview_cockpit, 1);
    EXPECT_EQ(walk.preview_directional, 1u);
    EXPECT_EQ(walk.preview_layers, 1) << "the picture alone, no HUD layer";
    EXPECT_GT(walk.preview_lit, 90) << "percent of the picture lit by the tunnel";
    // The jump: streaks first, then the flash over them.
    ASSERT_TRUE(walk.jump_looked[0] && walk.jump_looked[1]) << "the jump's looks, from frame " << walk.jump_from;
    EXPECT_EQ(walk.jump_phase[0], 2);
    EXPECT_GT(walk.jump_vertices[0], 600u) << "over a hundred streaks";
    EXPECT_EQ(walk.jump_flash[0], 0.0f);
    EXPECT_GT(walk.jump_flash[1], 0.4f);
    EXPECT_GT(walk.jump_bright[1], walk.jump_bright[0] + 100000) << "the flash whitens the view";
    EXPECT_EQ(walk.jump_left, 1) << "the jump (destination 4) took the craft out of the mission";
}

}  // namespace
