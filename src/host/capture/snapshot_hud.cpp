/*
 * Records what the classic HUD draws during a frame and joins it with live game state for the
 * snapshot. Drawing calls write to a work copy between the begin and end calls; ending the frame
 * copies it to the published copy, so a half-drawn frame is not seen by the capture. Outside an
 * open frame the recording calls are ignored. The capture starts from the published copy and then
 * overwrites the player, target, reticle and craft fields with current values. Panes form a stack,
 * and glyph positions are stored relative to the innermost one.
 */
#include "host/capture/snapshot_hud.h"

#include <stddef.h>
#include <string.h>

#include "flight/flight.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_flight.h"
#include "host/flight_task.h"
#include "hud/hud.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/mouse_flight.h"

// Holds both copies, the frame counter and the flag that a frame is open.
QorHudCapture g_hud_capture;
// The stack of open panes; the depth below is the number in use, so the innermost one is at depth
// - 1.
QorHudPaneScope g_hud_pane_scopes[QOR_HUD_PANE_SCOPES];
uint8_t g_hud_pane_scope_depth;
// The layer stamped on each target box as it is noted, either 0 or 1. Starting and publishing a
// frame both put it back to 1.
int32_t g_hud_target_box_layer = 1;

// Pane ids run from 1 to HUD_PANE_IDS; 0 is refused.
enum { HUD_PANE_IDS = 21, HUD_THREAT_KINDS = 4, HUD_MISSILE_THREAT = 3 };

static int fits_i16(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Clears a copy's fixed part and its counts; the arrays behind the counts are trusted only
// below them, so their old contents can stay.
static void clear_copy(QorSnapshotHud *hud)
{
    // Relies on the member order of QorSnapshotHud: fixed part, glyphs, a second fixed part from
    // glyph_count up to blips, then the lists with their counts. A field added after blips is not
    // cleared here unless it gets its own line, and copy_used needs the same change.
    memset(hud, 0, offsetof(QorSnapshotHud, glyphs));
    memset(&hud->glyph_count, 0, offsetof(QorSnapshotHud, blips) - offsetof(QorSnapshotHud, glyph_count));
    hud->blip_count = 0;
    hud->box_count = 0;
    // 0 is a real hardpoint index, so empty entries are filled with 0xFFFF.
    memset(hud->laser_hardpoint_indices, 0xFF, sizeof hud->laser_hardpoint_indices);
    memset(hud->warhead_hardpoint_indices, 0xFF, sizeof hud->warhead_hardpoint_indices);
}

void QorSnapshotHud_Reset(void)
{
    clear_copy(&g_hud_capture.published);
    clear_copy(&g_hud_capture.work);
    // The next frame opened after a reset gets epoch 1.
    g_hud_capture.frame_counter = 0;
    g_hud_capture.frame_open = 0;
    memset(g_hud_pane_scopes, 0, sizeof g_hud_pane_scopes);
    g_hud_pane_scope_depth = 0;
    g_hud_target_box_layer = 1;
}

void QorSnapshotHud_BeginClassicFrame(void)
{
    QorSnapshotHud *work = &g_hud_capture.work;
    // A frame that was begun but never ended is thrown away here, while the published copy keeps
    // the last finished one.
    clear_copy(work);
    g_hud_capture.frame_open = 1;
    g_hud_pane_scope_depth = 0;
    work->epoch = ++g_hud_capture.frame_counter;
    g_hud_target_box_layer = 1;
}

// Copies the fixed part and the used elements of each list.
static void copy_used(QorSnapshotHud *dest, const QorSnapshotHud *src)
{
    // Elements of the destination beyond the copied counts keep their old contents, so readers
    // must stop at the counts.
    memcpy(dest, src, offsetof(QorSnapshotHud, glyphs));
    memcpy(dest->glyphs, src->glyphs, src->glyph_count * sizeof src->glyphs[0]);
    memcpy(&dest->glyph_count, &src->glyph_count,
           offsetof(QorSnapshotHud, blips) - offsetof(QorSnapshotHud, glyph_count));
    memcpy(dest->blips, src->blips, src->blip_count * sizeof src->blips[0]);
    dest->blip_count = src->blip_count;
    memcpy(dest->boxes, src->boxes, src->box_count * sizeof src->boxes[0]);
    dest->box_count = src->box_count;
}

void QorSnapshotHud_EndClassicFrame(void)
{
    // An end without a begin publishes nothing and leaves the last frame in place.
    if (!g_hud_capture.frame_open) return;
    QorSnapshotHud *work = &g_hud_capture.work;
    // Panes left open count as one error however many there are, and the stack is emptied.
    if (g_hud_pane_scope_depth) {
        work->scope_errors++;
        g_hud_pane_scope_depth = 0;
    }
    // Set before the copy so that the published frame carries it.
    work->frame_captured = 1;
    copy_used(&g_hud_capture.published, work);
    g_hud_capture.frame_open = 0;
    g_hud_target_box_layer = 1;
}

// Lists the pane once per frame and opens a scope for it. The list tells the reader where panes
// are; the scope only serves to make glyph positions relative.
static void push_pane(int32_t pane_id, int32_t x, int32_t y, int32_t width, int32_t height, int relative)
{
    if (!g_hud_capture.frame_open) return;
    QorSnapshotHud *work = &g_hud_capture.work;
    // A refused push opens no scope, so the depth does not change.
    if (pane_id < 1 || pane_id > HUD_PANE_IDS || width <= 0 || height <= 0 ||
        g_hud_pane_scope_depth >= QOR_HUD_PANE_SCOPES) {
        work->scope_errors++;
        return;
    }
    int listed = 0;
    // A pane pushed again in the same frame keeps its first rectangle, but the new scope still
    // takes the origin given this time.
    for (uint16_t i = 0; i < work->pane_count && !listed; i++) listed = work->panes[i].pane_id == pane_id;
    if (!listed) {
        if (work->pane_count >= QOR_SNAPSHOT_HUD_MAX_PANES) {
            work->scope_errors++;
            return;
        }
        QorSnapshotHudPane *pane = &work->panes[work->pane_count++];
        pane->pane_id = (int16_t)pane_id;
        pane->present = 1;
        pane->epoch = work->epoch;
        // A relative pane is listed at 0, 0, while its scope keeps the real origin, so its glyphs
        // are still stored as offsets from the pane's corner.
        pane->x = relative ? 0 : (int16_t)x;
        pane->y = relative ? 0 : (int16_t)y;
        pane->width = (int16_t)width;
        pane->height = (int16_t)height;
    }
    QorHudPaneScope *scope = &g_hud_pane_scopes[g_hud_pane_scope_depth++];
    scope->pane_id = (int16_t)pane_id;
    scope->origin_x = x;
    scope->origin_y = y;
}

void QorSnapshotHud_PushPane(int32_t pane_id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    push_pane(pane_id, x, y, width, height, 0);
}

void QorSnapshotHud_PushRelativePane(int32_t pane_id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    push_pane(pane_id, x, y, width, height, 1);
}

void QorSnapshotHud_PopPane(void)
{
    if (!g_hud_capture.frame_open) return;
    // Popping an empty stack is counted instead of lowering the depth, which is unsigned and would
    // wrap to 255.
    if (!g_hud_pane_scope_depth)
        g_hud_capture.work.scope_errors++;
    else
        g_hud_pane_scope_depth--;
}

void QorSnapshotHud_EmitFlightGlyph(int32_t character, int32_t text_style, int32_t x, int32_t y, int32_t size,
                                    int32_t advance, uint32_t colour)
{
    if (!g_hud_capture.frame_open) return;
    QorSnapshotHud *work = &g_hud_capture.work;
    // A glyph needs a pane to belong to; one drawn outside any pane is only counted.
    if (!g_hud_pane_scope_depth) {
        work->glyphs_dropped++;
        return;
    }
    const QorHudPaneScope *scope = &g_hud_pane_scopes[g_hud_pane_scope_depth - 1];
    // With the pane's origin at x 100, a glyph at 120 is stored as 20. The subtraction is done in
    // 64 bits so that extreme positions reach the range test below without overflowing.
    int64_t rx = (int64_t)x - scope->origin_x, ry = (int64_t)y - scope->origin_y;
    if (rx < INT16_MIN || rx > INT16_MAX || ry < INT16_MIN || ry > INT16_MAX ||
        work->glyph_count >= QOR_SNAPSHOT_HUD_MAX_GLYPHS) {
        work->glyphs_dropped++;
        return;
    }
    QorSnapshotHudGlyph *g = &work->glyphs[work->glyph_count++];
    g->pane_id = (uint16_t)scope->pane_id;
    g->character = (uint8_t)character;
    g->text_style = (uint8_t)text_style;
    g->x = (int16_t)rx;
    g->y = (int16_t)ry;
    g->size = (uint8_t)size;
    g->advance = (uint8_t)advance;
    g->colour = colour;
}

void QorSnapshotHud_NoteReticleReady(int32_t hardpoint, int32_t lit)
{
    // An index outside the 16 recorded hardpoints is ignored.
    if (g_hud_capture.frame_open && hardpoint >= 0 && hardpoint < 16)
        g_hud_capture.work.reticle_ready[hardpoint] = (uint8_t)lit;
}

void QorSnapshotHud_NoteReticleInRange(int32_t in_range)
{
    if (!g_hud_capture.frame_open) return;
    // Noting the range is also what marks the reticle as visible; a frame without this call
    // publishes it as hidden.
    g_hud_capture.work.reticle_visible = 1;
    g_hud_capture.work.in_range = in_range != 0;
}

void QorSnapshotHud_NoteThreat(int32_t kind, int32_t state)
{
    if (!g_hud_capture.frame_open || kind < 0 || kind >= HUD_THREAT_KINDS) return;
    g_hud_capture.work.threats[kind] = (uint8_t)state;
    // The flash frame is taken along with the missile threat, so both come from the same moment.
    if (kind == HUD_MISSILE_THREAT) g_hud_capture.work.threat_flash = g_incomingMissileWarningFlashFrame;
}

// Must come before the frame's marker and blips, since it discards those noted so far. A radius
// outside 1 to 65535 is stored as 0, which makes NoteRadarBlip refuse blips.
void QorSnapshotHud_BeginRadar(int32_t radius)
{
    if (!g_hud_capture.frame_open) return;
    QorSnapshotHud *work = &g_hud_capture.work;
    work->radar_marker_valid = 0;
    work->blip_count = 0;
    work->radar_radius = radius >= 1 && radius <= 65535 ? (uint16_t)radius : 0;
}

void QorSnapshotHud_NoteRadarTargetMarker(int32_t scope, int32_t x, int32_t y)
{
    // A marker that is refused leaves an earlier one from the same frame in place.
    if (!g_hud_capture.frame_open || (scope != 0 && scope != 1) || !fits_i16(x) || !fits_i16(y)) return;
    QorSnapshotHud *work = &g_hud_capture.work;
    work->radar_marker_valid = 1;
    work->radar_marker_scope = (uint8_t)scope;
    work->radar_marker_x = (int16_t)x;
    work->radar_marker_y = (int16_t)y;
}

void QorSnapshotHud_NoteRadarBlip(int32_t slot, int32_t colour, int32_t scope, int32_t flag, int32_t x, int32_t y,
                                  int32_t kind)
{
    QorSnapshotHud *work = &g_hud_capture.work;
    // The radius is 0 from the start of a frame until BeginRadar, so blips noted before it are
    // ignored. Blips past the limit are left out without being counted.
    if (!g_hud_capture.frame_open || (scope != 0 && scope != 1) || !fits_i16(x) || !fits_i16(y) ||
        !work->radar_radius || work->blip_count >= QOR_SNAPSHOT_HUD_MAX_BLIPS)
        return;
    QorSnapshotRadarBlip *b = &work->blips[work->blip_count++];
    b->slot = (uint16_t)slot;
    b->colour = (uint16_t)colour;
    b->scope = (uint8_t)scope;
    b->flag = (uint8_t)flag;
    b->x = (int16_t)x;
    b->y = (int16_t)y;
    b->kind = (int16_t)kind;
}

void QorSnapshotHud_NoteTargetBox(int32_t slot, int32_t signature, int32_t component, int32_t colour, int32_t selected,
                                  int32_t extent)
{
    QorSnapshotHud *work = &g_hud_capture.work;
    if (!g_hud_capture.frame_open || work->box_count >= QOR_SNAPSHOT_HUD_MAX_BOXES) return;
    QorSnapshotTargetBox *b = &work->boxes[work->box_count++];
    b->slot = (int16_t)slot;
    b->signature = (uint16_t)signature;
    b->component = (uint16_t)component;
    b->colour = (uint8_t)colour;
    b->selected = (uint8_t)selected;
    // The layer is not a parameter: it comes from the last SetTargetBoxLayer call, so that call
    // has to precede the boxes it is meant for.
    b->layer = (uint8_t)g_hud_target_box_layer;
    b->extent = extent;
}

// Returns the former layer so that a caller can put it back afterwards. Any value other than 0 or
// 1 changes nothing. Unlike the recording calls it also works while no frame is open.
int32_t QorSnapshotHud_SetTargetBoxLayer(int32_t layer)
{
    int32_t previous = g_hud_target_box_layer;
    if (layer == 0 || layer == 1) g_hud_target_box_layer = layer;
    return previous;
}

void QorSnapshotHud_NoteCrt(const QorSnapshotHudCrt *crt)
{
    if (g_hud_capture.frame_open && crt) g_hud_capture.work.crt = *crt;
}

// ---------------------------------------------------------------- capture

static uint32_t hud_mode(const PlayerRecord *p)
{
    const int film = g_filmPlaybackMode != 0;
    // An entry's place in the array is its bit in the result, so inserting or reordering entries
    // changes the meaning for readers. Each entry must be exactly 0 or 1, as a larger value would
    // spill into higher bits. External camera with the map open, and nothing else, gives 1 + 2 =
    // 3.
    const uint32_t bits[16] = {
        p->camera.camExternal != 0,
        p->mapViewMode != 0,
        g_inHangarReady != 0,
        g_hangarAutoCam != 0,
        p->hyperspaceState != 0,
        p->hud.statusFlagA != 0,
        g_flightMissionEndPending != 0,
        (uint32_t)film,
        film && g_filmOverlayActive,
        g_replayViewMode != 0,
        g_obstacleCourseModeActive != 0,
        g_flightPlayerCount > 1,
        g_flightConfPowerVr != 0,
        p->cockpitModelState[1] != 0,
        p->hud.statusFlagB != 0,
        g_filmRecording != 0,
    };
    uint32_t mode = 0;
    for (int i = 0; i < 16; i++) mode |= bits[i] << i;
    return mode;
}

// Cuts the text to size - 1 characters and terminates it, so size must be at least 1. Bytes after
// the terminator keep what they held.
static void copy_text(char *dest, size_t size, const char *text)
{
    size_t n = strnlen(text, size - 1);
    memcpy(dest, text, n);
    dest[n] = 0;
}

// 16 is the length of the hardpoint loop in QorSnapshotHud_Capture, so a clamped count never
// points past the entries filled there.
static int32_t clamp_count(int32_t n) { return n < 0 ? 0 : n > 16 ? 16 : n; }

// The charge display's mounts: the reticle's laser-list entries of kind 1 and 2 in mount order,
// with their charges, the lasers' before the ion cannons'.
static void capture_charge_mounts(QorSnapshotHud *out, const CraftRecord *c)
{
    // Charges are gathered in two lists and joined at the end. Together they hold n values, so the
    // limit on n bounds both of them.
    int8_t laser_charges[QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS], ion_charges[QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS];
    int32_t lasers = 0, ions = 0, n = 0;
    for (int32_t i = 0; i < out->laser_hardpoints && n < QOR_SNAPSHOT_HUD_MAX_CHARGE_MOUNTS; i++) {
        // Entries with an index outside the craft's weapons, or of another kind, are skipped and
        // take no place in the output.
        const int32_t mount = g_reticleLaserHardpointIndices[i];
        if (mount < 0 || mount >= CRAFT_WEAPONS) continue;
        const uint8_t kind = c->weapon[mount].kind;
        if (kind != 1 && kind != 2) continue;
        QorSnapshotHudChargeMount *m = &out->charge_mounts[n++];
        m->kind = kind;
        // Uses the aim point of the list position i, not of the mount, and reads it from the
        // output, so the capture must have filled aim_points and laser_hardpoints first.
        m->x = out->aim_points[i][0];
        m->y = out->aim_points[i][1];
        const int8_t charge = (int8_t)c->weapon[mount].byte4;
        if (kind == 1)
            laser_charges[lasers++] = charge;
        else
            ion_charges[ions++] = charge;
    }
    out->charge_mount_count = (uint8_t)n;
    // The charges are not in the order of charge_mounts. Kinds 1, 2, 1 with charges 10, 20, 30
    // keep that order in charge_mounts, but charges holds 10, 30, 20.
    memcpy(out->charges, laser_charges, (size_t)lasers);
    memcpy(out->charges + lasers, ion_charges, (size_t)ions);
}

// The caller must have checked that the craft record is live and that its model index is within
// g_modelDefs, as both are used here untested.
static void capture_craft(QorSnapshotHud *out, int32_t slot, const ObjectSlot *o)
{
    const CraftRecord *c = o->mobileObject->craft;
    const ModelDef *def = &g_modelDefs[c->modelDefIndex];
    out->craft_type = o->objectType;
    out->model = c->modelDefIndex;
    out->throttle = c->throttle;
    out->speed = o->mobileObject->speed;
    out->engine_output = c->engineOutput;
    out->hull = c->hullDamage;
    out->hull_maximum = c->hullStrength;
    memcpy(out->shields, c->shieldBank, sizeof out->shields);
    out->shield_maximum = Craft_GetObjectMaxShield(slot);
    out->craft_word = (uint16_t)c->beamEnergy;
    out->features = c->componentFlags;
    out->features2 = c->componentFlagsWorking;
    out->systems = c->systemFlags;
    out->systems2 = c->systemFlagsWorking;
    QorSnapshotFlight_CraftRates(c, out->craft_bytes_a_d);
    out->craft_word2 = (uint16_t)c->beamCharge;
    memcpy(out->craft_bytes_e_g, c->fireLink, sizeof out->craft_bytes_e_g);
    const PlayerRecord *p = &g_players[g_localPlayer];
    out->flash_a = p->hud.damageFlashTimers[0] != 0;
    out->flash_b = p->hud.damageFlashTimers[1] != 0;
    out->shield_side = g_lastShieldDamageSide;
    const uint8_t weapon_bytes[3] = {c->weaponSet[0], c->weaponSet[1], c->launcherGroups};
    memcpy(out->craft_bytes_h_j, weapon_bytes, sizeof out->craft_bytes_h_j);
    out->laser_bank_selector = g_hudEnergyBankLaserSelector;
    out->ion_bank_selector = g_hudEnergyBankIonSelector;
    out->model_value_a = def->hud_value_a;
    out->model_value_b = def->hud_value_b;
    memcpy(out->model_values_c, def->hud_values_c, sizeof out->model_values_c);
    // Types of 72 and above get 0 in place of a table entry.
    out->shield_silhouette = o->objectType < 72 ? g_shieldSilhouetteSpriteIdByObjectType[o->objectType] : 0;
    out->craft_value_a = (uint32_t)c->totalDamage;
    out->craft_value_b = c->warheadTypes[0];
    out->craft_value_c = c->warheadTypes[1];
    out->craft_value_d = c->countermeasureCount;
    out->craft_value2_a = (uint32_t)c->playerDamage;
    out->craft_value2_b = c->lastHitSecond;
    for (int i = 0; i < CRAFT_WEAPONS; i++) {
        out->hardpoint_byte0[i] = (uint8_t)c->weapon[i].weaponType;
        out->hardpoint_byte2[i] = c->weapon[i].kind;
        out->hardpoint_byte3[i] = c->weapon[i].group;
    }
    memcpy(out->hardpoint_byte0_copy, out->hardpoint_byte0, sizeof out->hardpoint_byte0_copy);
    out->beam_active = c->beamActive != 0;
    out->laser_colour = c->weaponTypes[0];
    // A craft that shares its model with type 12 is reported as type 12, whatever its own type.
    out->lock_type = c->modelDefIndex == g_modelTypeTable[12].model_def ? 12 : o->objectType;
    out->lock_timer = c->lockTimer;
    capture_charge_mounts(out, c);
    out->craft_word3 = (uint16_t)c->ignoredTarget;
    // The shield, rate and weapon bytes from 418 on, as the HUD reads them.
    const uint8_t *weapons_block = (const uint8_t *)c + offsetof(CraftRecord, shieldBank);
    // Copies raw bytes of the craft record, split over two consecutive blocks. Moving or resizing
    // fields of CraftRecord from shieldBank on changes what the reader of these blocks gets.
    memcpy(out->craft_block1, weapons_block, sizeof out->craft_block1);
    memcpy(out->craft_block2, weapons_block + sizeof out->craft_block1, sizeof out->craft_block2);
    for (int i = 0; i < 8; i++) {
        const ModelReticleHardpoint *h = &def->reticle_hardpoints[i];
        out->hardpoint_layout[i] = {h->value_a, h->value_b, h->value_c, h->value_d};
    }
    // Set last; the early returns in QorSnapshotHud_Capture leave it at 0, which tells the reader
    // that the craft fields were not filled this time.
    out->valid = 1;
}

void QorSnapshotHud_Capture(QorSnapshotHud *out)
{
    // Has to come first, because it overwrites the whole fixed part, including fields set from
    // live state below.
    copy_used(out, &g_hud_capture.published);
    out->valid = 0;
    // Without a usable local player only the recorded frame is delivered, with valid at 0.
    if (g_localPlayer < 0 || g_localPlayer >= MISSION_MAX_PLAYERS) return;
    const PlayerRecord *p = &g_players[g_localPlayer];
    out->enabled = p->hud.hudOn;
    out->film_mfd_visible = g_filmOverlayMfdVisible;
    out->scale = g_flightHudScaleFactor;
    out->mode = hud_mode(p);
    out->elements = 0;
    // Bit k stands for element k, so elements 0 and 3 alone give 9.
    for (int k = 0; k < 12; k++)
        if (g_hudElementEnabled[k]) out->elements |= (uint16_t)(1u << k);
    // By side: 0 the MFD overlay, 1 left, 2 right.
    out->mfd_enabled[0] = p->hud.mfdOverlayOn;
    out->mfd_enabled[1] = p->hud.leftMfdShown;
    out->mfd_enabled[2] = p->hud.rightMfdShown;
    memcpy(out->mfd_pages, p->hud.mfdPageBySide, sizeof out->mfd_pages);
    out->mfd = p->hud.activeMfdSide;
    out->mfd_extra_a = p->hud.mfdExtra[0];
    out->mfd_extra_b = p->hud.mfdExtra[1];
    memcpy(out->colours, g_hudColors, sizeof out->colours);

    // Starts from "no target" and is filled in only when the player's target slot is live.
    out->target_slot = 0xFFFF;
    out->target_signature = 0;
    out->target_valid = 0;
    const ObjectSlot *target = Object_LiveSlot(p->target);
    if (target) {
        out->target_slot = (uint16_t)p->target;
        out->target_signature = target->signature;
        out->target_valid = 1;
    }
    out->target_component = (uint16_t)p->subTarget;
    out->status_flag_b = p->hud.statusFlagB != 0;
    out->distance_whole = g_hudTargetDistanceWhole;
    out->distance_fraction = g_hudTargetDistanceFrac;
    out->target_shield = (uint16_t)g_hudTargetShieldDisplayPct;
    out->target_system = (uint16_t)g_hudTargetSystemDisplayPct;
    out->target_hull = (int16_t)g_hudTargetHullDisplayPct;
    copy_text(out->target_name, sizeof out->target_name, g_hudTargetNameText);
    copy_text(out->target_status, sizeof out->target_status, g_hudTargetStatusText);
    // The reticle is drawn by the weapon mode: 0 lasers, 1 warheads. The HUD state's first
    // reticle byte is written by nothing, so it would leave the warhead reticle unseen.
    out->reticle_mode = p->warheadMode != 0;
    out->reticle_mode2 = p->hud.reticleMode[1];
    out->lock = p->lockState;
    out->look_x = p->headYaw;
    out->look_y = p->headPitch;
    out->crt_target = p->padlockView != 0;
    out->seat = (uint8_t)p->seat;
    out->seat_flag = (uint8_t)p->turretMode;
    int32_t mx = 0, my = 0;
    out->mouse_marker_valid = 0;
    // While padlock mouse look is on, or when no marker is available, the marker is reported as
    // absent and its position must not be used.
    if (!g_padlockMouseLookEnabled && QorMouseFlight_GetHudMarker(&mx, &my)) {
        out->mouse_marker_valid = 1;
        out->mouse_marker_x = (int8_t)mx;
        out->mouse_marker_y = (int8_t)my;
    }
    out->laser_hardpoints = (uint8_t)clamp_count(g_reticleLaserHardpointCount);
    out->warhead_hardpoints = (uint8_t)clamp_count(g_reticleWarheadHardpointCount);
    // All 16 entries are copied whatever the counts say, so those beyond laser_hardpoints or
    // warhead_hardpoints carry whatever the game's tables hold.
    for (int i = 0; i < 16; i++) {
        out->laser_hardpoint_indices[i] = (uint16_t)g_reticleLaserHardpointIndices[i];
        out->warhead_hardpoint_indices[i] = (uint16_t)g_reticleWarheadHardpointIndices[i];
        // Stored relative to the reticle's centre: an aim point at x 330 with the centre at 320
        // becomes 10.
        out->aim_points[i][0] = (int16_t)(g_reticleLaserAimPoints[i][0] - g_reticleCenterX);
        out->aim_points[i][1] = (int16_t)(g_reticleLaserAimPoints[i][1] - g_reticleCenterY);
    }

    out->craft_slot = 0xFFFF;
    out->craft_signature = 0;
    const ObjectSlot *craft = Object_LiveSlot(p->craftSlot);
    // A different signature means the slot now holds another object, so it is not reported as the
    // player's craft.
    if (!craft || craft->signature != p->craftSignature) return;
    out->craft_slot = (uint16_t)p->craftSlot;
    out->craft_signature = craft->signature;
    const CraftRecord *record = Object_LiveCraft(p->craftSlot);
    // The index test keeps capture_craft from reading outside the model table. If it fails, the
    // slot and signature are still reported but valid stays 0.
    if (record && record->modelDefIndex < MODEL_DEF_COUNT) capture_craft(out, p->craftSlot, craft);
}
