/*
 * Decides for each frame whether the previous snapshot can supply motion, and gathers the reasons
 * why temporal history must be thrown away. FlHistory carries the state between calls.
 * fl_motion_begin compares two snapshots, matches their objects and times the view changes.
 * fl_temporal_step then turns the pending reset into scene settings and clears it, so it must
 * follow everything that adds reasons for that frame. fl_motion_blur_amount uses the interval and
 * tick flag left by fl_motion_begin.
 */
#include "remaster/flight/flight_motion.h"

#include <stdio.h>
#include <string.h>

enum { GENUS_EXPLOSION = 13 };

// The index is the bit number in the reason set: entry 4 belongs to 0x10 and entry 12 to 0x1000.
// The order must follow the flag values, and a new name also needs the loop bound of 22 raised.
static const char *const reason_names[22] = {
    "initialization",
    "mode change",
    "sized resources recreated",
    "temporal scene disabled",
    "no previous snapshot",
    "previous camera invalid",
    "region changed",
    "previous frame was hyperspace",
    "previous frame was map view",
    "hangar state changed",
    "external-view state changed",
    "film-overlay state changed",
    "game time moved backwards",
    "motion context unavailable",
    "cockpit visibility changed",
    "current cockpit anchor missing",
    "previous cockpit anchor missing",
    "cockpit seat changed",
    "cockpit model changed",
    "cockpit anchor identity changed",
    "flight rendering resumed",
    "unspecified caller request",
};

void fl_format_fsr_reset_reasons(uint32_t set, char out[512])
{
    if (!out) return;
    out[0] = 0;
    size_t used = 0;
    for (uint32_t bit = 0; bit < 22; ++bit) {
        if (!(set & (1u << bit)) || used >= 511) continue;
        const int n = snprintf(out + used, 512 - used, "%s%s", used ? ", " : "", reason_names[bit]);
        // snprintf returns the length it wanted, not what it wrote. With 500 bytes used and 20
        // wanted, only 11 fit, so used becomes 511, the text stays terminated and the remaining
        // bits are skipped.
        if (n > 0) used += (size_t)n < 512 - used ? (size_t)n : 511 - used;
    }
}

void fl_history_add_reset(FlHistory *h, uint32_t reasons)
{
    h->reset_reasons |= reasons;
    // Kept apart from the reasons, so a reset requested with an empty set still happens and is
    // reported as unspecified.
    h->reset_pending = 1;
}

// Makes the next accepted frame start with an interval of 0. Pending resets and the temporal clock
// are left alone, and old matches stay in the array, so they count only while previous_valid is
// set.
void fl_history_clear_motion(FlHistory *h)
{
    h->previous_valid = 0;
    h->previous = nullptr;
    h->clock_valid = 0;
    h->frame_delta_us = 0;
    h->view_changed = h->tick_advanced = 0;
}

const QorSnapshotFlightObject *fl_find_anchor(const QorSnapshot *snap)
{
    if (!snap) return nullptr;
    const int32_t index = snap->camera.hangar ? snap->camera.craft_slot : snap->camera.focus_slot;
    for (uint32_t i = 0; i < snap->flight_object_count; ++i) {
        const QorSnapshotFlightObject *o = &snap->flight_objects[i];
        // The first object in the wanted slot decides: if it is unsuitable the answer is null,
        // without looking further.
        if ((int32_t)o->slot != index) continue;
        if (o->render_region == snap->camera.region && o->slot_class != 0 && o->genus != GENUS_EXPLOSION) return o;
        return nullptr;
    }
    return nullptr;
}

int fl_cockpit_visible(const QorSnapshot *snap)
{
    const QorSnapshotCockpit *k = &snap->cockpit;
    const QorSnapshotCamera *c = &snap->camera;
    if (!k->valid || c->exterior_view || c->film_overlay) return 0;
    // In the hangar the view flags do not matter. Elsewhere a nonzero seat is governed by toggle
    // and seat 0 by look.
    return c->hangar || (c->cockpit_view && (k->seat ? k->toggle : k->look));
}

static int same_identity(const QorSnapshotFlightObject *a, const QorSnapshotFlightObject *b)
{
    return a && b && a->signature == b->signature && a->slot == b->slot && a->type == b->type;
}

int fl_previous_cockpit_usable(const QorSnapshot *cur, const QorSnapshot *prev)
{
    if (!cur || !prev || !fl_cockpit_visible(cur) || !fl_cockpit_visible(prev)) return 0;
    // The bounded comparison also copes with a name that fills its field without a terminator. Two
    // missing anchors do not count as the same one.
    return cur->cockpit.seat == prev->cockpit.seat &&
           !strncmp(cur->cockpit.model_name, prev->cockpit.model_name, sizeof cur->cockpit.model_name) &&
           same_identity(fl_find_anchor(cur), fl_find_anchor(prev));
}

// Step 9: `prev` null means no motion context.
static uint32_t cockpit_reasons(const QorSnapshot *cur, const QorSnapshot *prev)
{
    const int visible = fl_cockpit_visible(cur);
    const QorSnapshotFlightObject *anchor = fl_find_anchor(cur);
    // With nothing to compare against, a visible cockpit is reported as newly shown and its
    // previous anchor as missing.
    if (!prev)
        return visible ? QOR_REMASTER_RESET_COCKPIT_VISIBILITY | QOR_REMASTER_RESET_PREVIOUS_ANCHOR |
                             (anchor ? 0u : (uint32_t)QOR_REMASTER_RESET_CURRENT_ANCHOR)
                       : 0u;
    const int was_visible = fl_cockpit_visible(prev);
    if (!visible) return was_visible ? QOR_REMASTER_RESET_COCKPIT_VISIBILITY : 0u;
    if (fl_previous_cockpit_usable(cur, prev)) return 0;
    const QorSnapshotFlightObject *previous_anchor = fl_find_anchor(prev);
    uint32_t r = 0;
    if (!was_visible) r |= QOR_REMASTER_RESET_COCKPIT_VISIBILITY;
    if (!anchor) r |= QOR_REMASTER_RESET_CURRENT_ANCHOR;
    if (!previous_anchor) r |= QOR_REMASTER_RESET_PREVIOUS_ANCHOR;
    if (cur->cockpit.seat != prev->cockpit.seat) r |= QOR_REMASTER_RESET_COCKPIT_SEAT;
    if (strncmp(cur->cockpit.model_name, prev->cockpit.model_name, sizeof cur->cockpit.model_name))
        r |= QOR_REMASTER_RESET_COCKPIT_MODEL;
    // Identity is compared only when both anchors exist, since a missing one has its own bit
    // above.
    if (anchor && previous_anchor && !same_identity(anchor, previous_anchor)) r |= QOR_REMASTER_RESET_ANCHOR_IDENTITY;
    return r;
}

// The differences that rule a previous snapshot out (0x40 to 0x1000), or 0x10 / 0x20.
static uint32_t refusals(const QorSnapshot *cur, const QorSnapshot *prev)
{
    // These first two answers stand alone, because the remaining tests need a previous snapshot
    // with a valid camera.
    if (!prev) return QOR_REMASTER_RESET_NO_PREVIOUS;
    if (!prev->camera.valid) return QOR_REMASTER_RESET_PREVIOUS_CAMERA;
    const QorSnapshotCamera *c = &cur->camera, *p = &prev->camera;
    uint32_t r = 0;
    if (c->region != p->region) r |= QOR_REMASTER_RESET_REGION;
    if (p->hyperspace_phase != 0 || prev->hyperspace_phase != 0) r |= QOR_REMASTER_RESET_PREVIOUS_HYPERSPACE;
    if (p->map_mode) r |= QOR_REMASTER_RESET_PREVIOUS_MAP;
    if (c->hangar != p->hangar) r |= QOR_REMASTER_RESET_HANGAR;
    if (c->exterior_view != p->exterior_view) r |= QOR_REMASTER_RESET_EXTERNAL_VIEW;
    if (c->film_overlay != p->film_overlay) r |= QOR_REMASTER_RESET_FILM;
    // Equal times are accepted, so a paused game keeps its motion context.
    if (cur->time < prev->time) r |= QOR_REMASTER_RESET_TIME_BACKWARDS;
    return r;
}

static int view_changed(const QorSnapshot *cur, const QorSnapshot *prev)
{
    const QorSnapshotCamera *c = &cur->camera, *p = &prev->camera;
    if (cur->time != prev->time || memcmp(c->position, p->position, sizeof c->position) ||
        memcmp(c->rows, p->rows, sizeof c->rows) || c->projection_scale != p->projection_scale ||
        c->viewport_width != p->viewport_width || c->viewport_height != p->viewport_height ||
        c->viewport_center_x != p->viewport_center_x || c->viewport_center_y != p->viewport_center_y ||
        c->projection_y_offset != p->projection_y_offset || cur->cockpit.valid != prev->cockpit.valid)
        return 1;
    // Both snapshots agree on validity by now, so one test is enough before comparing the cockpit
    // fields.
    if (!cur->cockpit.valid) return 0;
    const QorSnapshotCockpit *k = &cur->cockpit, *q = &prev->cockpit;
    return k->seat != q->seat || memcmp(k->seat_values, q->seat_values, sizeof k->seat_values) ||
           memcmp(k->head_position, q->head_position, sizeof k->head_position) ||
           memcmp(k->view_pan, q->view_pan, sizeof k->view_pan);
}

static void match_objects(FlHistory *h, const QorSnapshot *cur, const QorSnapshot *prev)
{
    // The whole array is reset, so indices past the current count also read as unmatched.
    for (uint32_t n = 0; n < QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS; ++n) h->match[n] = -1;
    const uint32_t count = cur->flight_object_count < (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS
                               ? cur->flight_object_count
                               : (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS;
    const uint32_t previous_count = prev->flight_object_count < (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS
                                        ? prev->flight_object_count
                                        : (uint32_t)QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS;
    for (uint32_t n = 0; n < count; ++n) {
        const QorSnapshotFlightObject *o = &cur->flight_objects[n];
        const auto same = [o](const QorSnapshotFlightObject *q) {
            return q->signature == o->signature && q->slot == o->slot;
        };
        // Objects usually keep their index, so that one is tried first; the full search runs only
        // when it fails, and takes the first match.
        if (n < previous_count && same(&prev->flight_objects[n])) {
            h->match[n] = (int32_t)n;
            continue;
        }
        for (uint32_t i = 0; i < previous_count; ++i)
            if (same(&prev->flight_objects[i])) {
                h->match[n] = (int32_t)i;
                break;
            }
    }
}

int fl_motion_begin(FlHistory *h, const QorSnapshot *cur, const QorSnapshot *prev, int32_t wanted, uint64_t now_us)
{
    if (!h || !cur) return 0;
    const uint32_t refused = refusals(cur, prev);
    if (wanted && refused == 0) {
        h->view_changed = view_changed(cur, prev);
        h->tick_advanced = cur->time != prev->time;
        match_objects(h, cur, prev);
        if (!h->clock_valid) {
            h->clock_valid = 1;
            h->frame_delta_us = 0;
            h->view_change_us = now_us;
        } else if (h->view_changed) {
            // The interval runs between view changes, not calls. Changes at 100000 and 133000 us
            // with an unchanged frame between them give 33000, because the unchanged frame touches
            // neither value.
            h->frame_delta_us = now_us > h->view_change_us ? now_us - h->view_change_us : 0;
            h->view_change_us = now_us;
        }
        h->previous_valid = 1;
        // Only the pointer is kept, so the previous snapshot must outlive its use through the
        // history.
        h->previous = prev;
    } else {
        h->previous_valid = 0;
        h->previous = nullptr;
        h->frame_delta_us = 0;
        // Restarts the timing, so that once the clock is valid the next accepted change is
        // measured from here and not from before the break.
        h->view_change_us = now_us;
        h->view_changed = h->tick_advanced = 0;
        // The mask covers bits 6 to 12, the real differences between snapshots. A region change
        // (0x40) is reported by itself, while a missing previous snapshot (0x10) or unwanted
        // motion also gets the no-context reason.
        const uint32_t differences = refused & 0x1FC0u;
        fl_history_add_reset(h, refused | (differences ? 0u : (uint32_t)QOR_REMASTER_RESET_NO_MOTION_CONTEXT));
    }
    // Must follow the decision above, since a refused snapshot is passed on as null. Cockpit
    // reasons reset the history but do not change the returned validity.
    const uint32_t cockpit = cockpit_reasons(cur, h->previous_valid ? prev : nullptr);
    if (cockpit) fl_history_add_reset(h, cockpit);
    return h->previous_valid;
}

KelvoSceneTemporalSettings fl_temporal_step(FlHistory *h, const QorRemasterTemporalSettings *temporal, uint64_t now_us)
{
    KelvoSceneTemporalSettings settings = {};
    if (!h || !temporal || temporal->mode == 0) {
        if (h) {
            // Every disabled step leaves a reset pending, so the first enabled one starts with
            // fresh history and the default interval.
            fl_history_add_reset(h, QOR_REMASTER_RESET_TEMPORAL_DISABLED);
            h->temporal_time_valid = 0;
        }
        return settings;
    }
    // Used on the first step and whenever the clock has not moved forward, so the interval is
    // never zero or negative.
    float delta_ms = 16.6667f;
    if (h->temporal_time_valid && now_us > h->temporal_time_us)
        delta_ms = (float)(now_us - h->temporal_time_us) / 1000.0f;
    h->temporal_time_us = now_us;
    h->temporal_time_valid = 1;
    if (h->reset_pending) {
        const uint32_t reported = h->reset_reasons ? h->reset_reasons : (uint32_t)QOR_REMASTER_RESET_UNSPECIFIED;
        // Counts consecutive steps that reset for the same reasons; a step without a reset sets
        // the count back to 0.
        if (reported == h->reported_reasons && h->reported_count)
            h->reported_count++;
        else {
            h->reported_reasons = reported;
            h->reported_count = 1;
        }
    } else {
        h->reported_reasons = 0;
        h->reported_count = 0;
    }
    settings.mode = temporal->mode;
    settings.frame_delta_ms = delta_ms;
    // Sharpening switched off reaches the scene as sharpness 0.
    settings.sharpness = temporal->sharpening ? temporal->sharpness : 0.0f;
    settings.reset_history = h->reset_pending ? 1 : 0;
    // Cleared only after the settings have taken the flag, so reasons added later wait for the
    // next step.
    h->reset_pending = 0;
    h->reset_reasons = 0;
    return settings;
}

float fl_motion_blur_amount(const FlHistory *h, float shutter, int32_t keep_when_paused)
{
    if (!h || !h->frame_delta_us || !(h->tick_advanced || keep_when_paused)) return 0.0f;
    // The amount falls as the interval grows: a shutter of 0.5 gives 1.0 at 16000 us and 0.5 at
    // 32000 us. The guard above keeps a zero interval out of the division.
    return shutter * 32000.0f / (float)h->frame_delta_us;
}
