// The active region's craft slots in a grid of square cells over x and y, for the target searches
// that look outward from a point: a search takes the cells ring by ring around the point's cell
// and stops once the rings' distance alone rules out a better candidate, instead of testing every
// slot. Every search checks the grid against the table first (each craft slot's use, x and y) and
// rebuilds it when anything moved, so it never lags the world, whoever moved the craft.
#pragma once

#include <stdint.h>

enum { PAI_SWEEP_SLOTS = 4096 };

struct PaiSweep {
    int32_t ring, rings;  // the ring of cells around the origin's cell (0 that cell alone), the last
    int32_t side;         // the ring's side: top, bottom, left, right
    int32_t fixed;        // that side's row or column
    int32_t along, last;  // the cell along the side and the side's last one
    int32_t entry, entry_end;
    int64_t cell_x, cell_y;  // the origin's cell (it may lie outside the grid)
    int32_t origin, origin_y;
    uint32_t floor;  // the least x or y distance of the ring's slots
    int64_t edge;    // the origin's least distance past a side of its cell (1 to a cell's size)
    int32_t exact;   // the origin's x and y and every used slot's x, y and z near enough (below)
};

// Starts a walk outward from (x, y); 0 when the searches must walk the slots themselves: the
// searches are switched to their straightforward walks, the table is larger than the grid holds,
// a coordinate lies so far out that a difference could wrap, or some craft follows another's
// controller (its link check may clear the link, so the tests must run in slot order).
int32_t paisweep_Begin(PaiSweep *walk, int64_t origin_x, int64_t origin_y);
// The craft slots whose own controller aims at a slot below `slots` in one of the manoeuvres of
// `maneuvers` (bit m for manoeuvre m < 32), in slot order: what an attacker count needs of the
// crowd, listed by the check's pass over the slots instead of by a walk of its own.
struct PaiSweepAimers {
    uint32_t maneuvers;
    int32_t slots;
    int32_t count;
    uint16_t slot[PAI_SWEEP_SLOTS];
};
// paisweep_Begin that also lists the aimers as the check finds them; the list holds for the
// table as the check read it, and only when the walk begins (1).
int32_t paisweep_BeginListingAimers(PaiSweep *walk, int64_t origin_x, int64_t origin_y, PaiSweepAimers *aimers);
// The next craft slot, ring by ring; -1 after the last. *floor is no more than the x or y distance
// of this slot and of every later one (it never shrinks from one slot to the next); *gap is this
// slot's larger distance by x and y, taken as the searches' distances take them (the wrapped
// 32-bit differences).
int32_t paisweep_Next(PaiSweep *walk, uint32_t *floor, uint32_t *gap);
// Inside an AI step, one past the last used craft slot of the active region, checked against the
// table as a walk's begin checks it (the craft range's end outside a step or when the sweeps are
// off): a search whose tests of an unused slot do nothing stops there. It holds until a slot's use
// changes.
int32_t paisweep_UsedCraftSlotsEnd(void);
// Whether the rough lengths of the differences from the origin (x and y as begun, and z) to every
// used craft slot stay below 2^31 as 32-bit sums, as they must for the floors to bound them: a
// search whose distances may wrap walks the slots itself, as a wrapped length can be the least.
int paisweep_DistancesExact(const PaiSweep *walk, int64_t origin_z);
// Bound an AI step (pai_UpdateAllCraftAI), and name each craft as its AI runs in it (a craft
// whose turn to think has not come is not named): inside a step a check reads again only the
// slots of the craft named since the step's last check, unless a counted write (mission/object.h
// g_objectPlaceOrAimWrites, g_objectLinkOrOwnerWrites) changed another slot meanwhile. Outside a
// step every check reads every slot.
void paisweep_BeginStep(void);
void paisweep_Thinking(int32_t slot);
void paisweep_EndStep(void);
// Switches the sweeps off (1) for the straightforward walks, or on again (0).
void paisweep_UseReferenceWalks(int on);
// 1 while the searches take their straightforward walks.
int paisweep_ReferenceWalks(void);
