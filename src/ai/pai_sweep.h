// The active region's craft slots in the order of their x coordinate, for the target searches
// that look outward from a point: a search takes the slots by their x distance from it and stops
// once that distance alone rules out a better candidate, instead of testing every slot. Every
// search checks the order against the table first (each craft slot's use and x) and rebuilds it
// when anything moved, so it never lags the world, whoever moved the craft.
#pragma once

#include <stdint.h>

enum { PAI_SWEEP_SLOTS = 4096 };

struct PaiSweep {
    int32_t below, above;  // the next entries of the order below and above the origin
    int32_t origin, origin_y;
};

// Starts a walk outward from x; 0 when the searches must walk the slots themselves: the searches
// are switched to their straightforward walks, the table is larger than the order holds, a
// coordinate lies so far out that a difference could wrap, or some craft follows another's
// controller (its link check may clear the link, so the tests must run in slot order).
int32_t paisweep_Begin(PaiSweep *walk, int64_t origin_x, int64_t origin_y);
// The next craft slot by x distance from the origin, that distance in *gap and its y distance in
// *gap_y (both no more than the slot's distance by either measure of the searches); -1 after
// the last. The x distances never shrink from one slot to the next.
int32_t paisweep_Next(PaiSweep *walk, uint32_t *gap, uint32_t *gap_y);
// Switches the sweeps off (1) for the straightforward walks, or on again (0).
void paisweep_UseReferenceWalks(int on);
// 1 while the searches take their straightforward walks.
int paisweep_ReferenceWalks(void);
