// The in-flight map capture: while the local player has the map open, an entry per mapped
// object of the current region (icon, category, colours, label, distance, highlight) and where
// the current target is heading.
#pragma once

#include <stdint.h>

#include "flight/flight_map.h"

struct QorSnapshot;

void QorSnapshotFlightMap_Begin(QorSnapshot *snapshot);
// object_index: the slot's index in the flight object list, 0xFFFF when it has none.
void QorSnapshotFlightMap_CaptureObject(QorSnapshot *snapshot, int32_t slot, uint32_t object_index);
void QorSnapshotFlightMap_End(QorSnapshot *snapshot);

// The game's approximate length of (a, b) through the square-root correction table.
uint32_t QorSnapshotFlightMap_Near(uint32_t a, uint32_t b);
