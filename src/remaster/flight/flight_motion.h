// The flight frame's motion context and temporal history: whether the previous snapshot can be
// trusted, the match of each object to its previous self, the frame clock that scales motion
// blur, the view-changed flag, the history-reset reasons and their reporting.
#pragma once

#include <stdint.h>

#include "host/snapshot/snapshot.h"
#include "remaster/flight/flight_settings.h"
#include "scene/scene.h"

struct FlHistory {
    // Temporal bookkeeping.
    int32_t temporal_time_valid;
    uint64_t temporal_time_us;
    int32_t reset_pending;
    uint32_t reset_reasons;
    uint32_t reported_reasons, reported_count;
    // Motion context.
    int32_t previous_valid;
    const QorSnapshot *previous;
    int32_t match[QOR_SNAPSHOT_MAX_FLIGHT_OBJECTS];  // previous index of each current object, or -1
    int32_t view_changed, tick_advanced;
    // Frame clock.
    int32_t clock_valid;
    uint64_t view_change_us, frame_delta_us;
};

void fl_history_add_reset(FlHistory *history, uint32_t reasons);
// Forgets the previous snapshot; the frame clock starts again.
void fl_history_clear_motion(FlHistory *history);

// The reason names of `set` in ascending bit order, joined by ", ", into 512 bytes.
void fl_format_fsr_reset_reasons(uint32_t set, char out[512]);

// The object the camera rides: the player's craft in the hangar, else the focus object; null
// unless it lies in the camera region with a class and is no explosion.
const QorSnapshotFlightObject *fl_find_anchor(const QorSnapshot *snapshot);
int fl_cockpit_visible(const QorSnapshot *snapshot);
// Both cockpits visible, with the same seat, model and anchor identity.
int fl_previous_cockpit_usable(const QorSnapshot *current, const QorSnapshot *previous);

// The motion context of one normal frame (its steps 8, 9 and 16): accepts `previous` only when
// `wanted` (motion blur or upscaling on) and every condition holds, then matches the objects,
// sets the view-changed flag and runs the frame clock; otherwise forgets it and gathers the
// reasons. The cockpit reasons are added either way. 1 when a motion context exists.
int fl_motion_begin(FlHistory *history, const QorSnapshot *current, const QorSnapshot *previous, int32_t wanted,
                    uint64_t now_us);

// The temporal settings of a frame (step 17): the frame time, the reported reset set and its
// repeat count, then the pending reset is consumed. Mode 0 gives zeroed settings and adds 0x8.
KelvoSceneTemporalSettings fl_temporal_step(FlHistory *history, const QorRemasterTemporalSettings *temporal,
                                            uint64_t now_us);

// shutter x 32,000 / frame delta (us) while the tick advanced or paused blur is kept, else 0.
float fl_motion_blur_amount(const FlHistory *history, float shutter, int32_t keep_when_paused);
