#include "ai/pai_sweep.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mission/mission.h"
#include "mission/object.h"

// Coordinates at or beyond this make a 32-bit difference wrap, and a wrapped difference is no
// longer a bound of the distance.
static const int32_t k_sweepCoordinateLimit = 0x40000000;
// Within this of 0 on every axis the differences stay below 2^29, so that a rough length of
// them (at most twice the largest) stays below 2^31 and never wraps negative.
static const int32_t k_exactCoordinateLimit = 0x10000000;
// The key of an unused slot (see seen_key).
static const uint64_t k_unusedKey = 0x8000000080000000ull;

struct SweepEntry {
    int32_t x, y, slot;
};

static struct {
    int32_t first, end;  // the craft slots the grid was built for
    int32_t usable;      // 0: a coordinate out of bounds
    int32_t exact_xy;    // every used slot's x and y within the exact limit
    int32_t used;        // the used slots among them
    int32_t used_end;    // one past the last of them (`first` with none)
    int32_t shift;       // a cell is 2^shift on a side
    int32_t cols, rows;
    int64_t min_x, min_y;                     // the corner of cell 0
    uint64_t seen[PAI_SWEEP_SLOTS];           // per slot since `first`: seen_key() when the grid was built
    int32_t cell_start[PAI_SWEEP_SLOTS + 1];  // per cell its first entry; the cells in rows of `cols`
    SweepEntry entries[PAI_SWEEP_SLOTS];      // the used slots by cell, each cell's in slot order
} s_sweep = {-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}};
static int s_referenceWalks;

static int out_of_bounds(int64_t v) { return v >= k_sweepCoordinateLimit || v <= -k_sweepCoordinateLimit; }
static int exact(int64_t v) { return v >= -k_exactCoordinateLimit && v < k_exactCoordinateLimit; }

void paisweep_UseReferenceWalks(int on)
{
    s_referenceWalks = on ? 1 : 0;
    s_sweep.first = s_sweep.end = -1;
}

int paisweep_ReferenceWalks(void) { return s_referenceWalks; }

// A used slot's x and y in one value, read at once (worldY follows worldX). The unused key is
// the value of a slot at (INT32_MIN, INT32_MIN): a used slot there always counts as changed, and
// the rebuild then finds it out of bounds, where the grid is not used anyway. (The check tells
// such a slot by the count of used slots: a slot empty when the grid was built and used there
// now matches its key, but then either the count grew or another slot emptied.)
static_assert(offsetof(ObjectSlot, worldY) == offsetof(ObjectSlot, worldX) + 4, "x and y adjacent");
static uint64_t used_key(const ObjectSlot *o)
{
    uint64_t xy;
    memcpy(&xy, &o->worldX, sizeof xy);
    return xy;
}
// The key the grid keeps of a slot; a used slot at the unused key is kept as another value, so
// that emptying it is seen too.
static uint64_t seen_key(const ObjectSlot *o)
{
    if (!o->objectType) return k_unusedKey;
    const uint64_t key = used_key(o);
    return key == k_unusedKey ? key ^ 1 : key;
}

static int32_t cell_of(int64_t x, int64_t y)
{
    return (int32_t)((y - s_sweep.min_y) >> s_sweep.shift) * s_sweep.cols +
           (int32_t)((x - s_sweep.min_x) >> s_sweep.shift);
}

// About one used slot a cell: the smallest cells whose grid over the used slots' extent has no
// more cells than used slots.
static void size_grid(int32_t count, int64_t min_x, int64_t max_x, int64_t min_y, int64_t max_y)
{
    s_sweep.min_x = min_x, s_sweep.min_y = min_y;
    s_sweep.shift = 0, s_sweep.cols = s_sweep.rows = 0;
    if (!count) return;
    // The extents are below 2^31, so at the latest a shift of 31 leaves a single cell.
    int32_t shift = 0;
    while ((((max_x - min_x) >> shift) + 1) * (((max_y - min_y) >> shift) + 1) > count) shift++;
    s_sweep.shift = shift;
    s_sweep.cols = (int32_t)((max_x - min_x) >> shift) + 1;
    s_sweep.rows = (int32_t)((max_y - min_y) >> shift) + 1;
}

static void rebuild(int32_t first, int32_t end)
{
    s_sweep.first = first, s_sweep.end = end;
    s_sweep.usable = 1;
    s_sweep.exact_xy = 1;
    s_sweep.used_end = first;
    int32_t count = 0;
    int64_t min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    for (int32_t s = first; s < end; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        s_sweep.seen[s - first] = seen_key(o);
        if (!o->objectType) continue;
        s_sweep.used_end = s + 1;
        if (out_of_bounds(o->worldX) || out_of_bounds(o->worldY)) s_sweep.usable = 0;
        if (!exact(o->worldX) || !exact(o->worldY)) s_sweep.exact_xy = 0;
        if (!count || o->worldX < min_x) min_x = o->worldX;
        if (!count || o->worldX > max_x) max_x = o->worldX;
        if (!count || o->worldY < min_y) min_y = o->worldY;
        if (!count || o->worldY > max_y) max_y = o->worldY;
        count++;
    }
    s_sweep.used = count;
    if (!s_sweep.usable) return;
    size_grid(count, min_x, max_x, min_y, max_y);
    const int32_t cells = s_sweep.cols * s_sweep.rows;
    for (int32_t c = 0; c <= cells; c++) s_sweep.cell_start[c] = 0;
    for (int32_t s = first; s < end; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        if (o->objectType) s_sweep.cell_start[cell_of(o->worldX, o->worldY) + 1]++;
    }
    for (int32_t c = 0; c < cells; c++) s_sweep.cell_start[c + 1] += s_sweep.cell_start[c];
    // Filled from each cell's start, which then ends at the next cell's; shifted back after.
    for (int32_t s = first; s < end; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        if (o->objectType)
            s_sweep.entries[s_sweep.cell_start[cell_of(o->worldX, o->worldY)]++] = {o->worldX, o->worldY, s};
    }
    for (int32_t c = cells; c > 0; c--) s_sweep.cell_start[c] = s_sweep.cell_start[c - 1];
    s_sweep.cell_start[0] = 0;
}

static int64_t distance_outside(int64_t v, int32_t size) { return v < 0 ? -v : v >= size ? v - (size - 1) : 0; }
static int64_t larger(int64_t a, int64_t b) { return a > b ? a : b; }
static int64_t smaller(int64_t a, int64_t b) { return a < b ? a : b; }

// A cell r >= 1 rings out lies r - 1 whole cells away along x or y, and beyond them at least as
// far as the origin lies from the nearest side of its own cell; set once a ring, not per slot.
static void set_floor(PaiSweep *walk)
{
    const int64_t least = walk->ring ? ((int64_t)(walk->ring - 1) << s_sweep.shift) + walk->edge : 0;
    walk->floor = least > (int64_t)UINT32_MAX ? UINT32_MAX : (uint32_t)least;
}

// One pass over every slot checks the grid (each slot's use, x and y), the heights' bound and
// the links, and lists the aimers when asked (a null list is told apart at compile time: both
// callers inline it); it runs at every search, so it reads each slot once and branches only on
// a used slot's craft. 1 when the grid is current and no craft is linked; *exact_z whether every
// used slot's z lies within the exact limit.
static inline __attribute__((always_inline)) int check_slots(int32_t first, int32_t end, PaiSweepAimers *aimers,
                                                             int *exact_z)
{
    int stale = first != s_sweep.first || end != s_sweep.end;
    int32_t used = 0;
    const uint64_t *seen = s_sweep.seen;
    const ObjectSlot *const base = &g_objectTable[first];
    int32_t listed = 0;
    // Each z moved up by the limit lies below twice the limit exactly when it is within bounds.
    uint32_t heights = 0;
    for (const ObjectSlot *o = base, *e = &g_objectTable[end]; o < e; o++, seen++) {
        // The grid is rarely stale, so each of these branches is nearly always passed.
        if (!o->objectType) {
            if (*seen != k_unusedKey) stale = 1;
            continue;
        }
        if (used_key(o) != *seen) stale = 1;
        used++;
        heights |= (uint32_t)o->worldZ + (uint32_t)k_exactCoordinateLimit;
        const CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
        if (!c) continue;
        if (c->controllingObject) return 0;
        if (aimers && c->ai.target < aimers->slots && c->ai.maneuver < 32 &&
            ((aimers->maneuvers >> c->ai.maneuver) & 1))
            aimers->slot[listed++] = (uint16_t)(first + (o - base));
    }
    if (aimers) aimers->count = listed;
    *exact_z = heights < 2u * (uint32_t)k_exactCoordinateLimit;
    if (stale || used != s_sweep.used) rebuild(first, end);
    return 1;
}

// Inside an AI step a check reads again only what can have changed since the step's last one:
// the slots of the craft that thought since, the one thinking then among them (a craft's think
// changes its own aim and may move it), unless a counted write (mission/object.h) changed another
// slot, the table or the craft range changed, or the aimers are asked with another test; then it
// reads every slot again. What it read of each slot is kept here.
enum { SEEN_USED = 1, SEEN_HIGH = 2, SEEN_LINKED = 4, SEEN_AIMER = 8 };
static struct {
    int32_t valid;
    uint32_t step;
    uint32_t link_writes, place_writes;
    const ObjectSlot *table;
    int32_t table_slots, first, end;
    uint32_t maneuvers;
    int32_t slots;      // the aimers' test the flags were read with
    int32_t ran[64];    // the craft that thought since the last check, the one thinking then first
    int32_t ran_count;  // above 64: too many to list
    int32_t linked;     // used craft slots on a controller link
    int32_t high;       // used slots whose z lies outside the exact limit
    uint8_t flags[PAI_SWEEP_SLOTS];
    uint64_t aimers[PAI_SWEEP_SLOTS / 64];
} s_seen;
static uint32_t s_step, s_steps;
static int32_t s_thinking = -1;
static int s_verify = -1;

static int verifying(void)
{
    if (s_verify < 0) s_verify = getenv("VELMORA_VERIFY_AI_SWEEP") != nullptr;
    return s_verify;
}

// The active region's craft slots; 0 when the grid cannot hold them.
static int craft_range(int32_t *first, int32_t *end)
{
    *first = g_activeRegionObjectSlotStart < 0 ? 0 : g_activeRegionObjectSlotStart;
    *end = g_activeRegionCraftObjectSlotEnd < g_objectTableSlotCount ? g_activeRegionCraftObjectSlotEnd
                                                                     : g_objectTableSlotCount;
    return *end - *first <= PAI_SWEEP_SLOTS && *end <= 65536;
}

void paisweep_BeginStep(void)
{
    if (!++s_steps) s_steps = 1;
    s_step = s_steps;
    s_thinking = -1;
    s_seen.valid = 0;
    s_seen.ran_count = 0;
}
void paisweep_Thinking(int32_t slot)
{
    s_thinking = slot;
    if (s_seen.ran_count < 64) s_seen.ran[s_seen.ran_count] = slot;
    s_seen.ran_count++;
}
void paisweep_EndStep(void)
{
    s_step = 0;
    s_thinking = -1;
    s_seen.valid = 0;
    s_seen.ran_count = 0;
}

static uint8_t slot_flags(const ObjectSlot *o, uint32_t maneuvers, int32_t slots)
{
    if (!o->objectType) return 0;
    uint8_t f = SEEN_USED;
    if (!exact(o->worldZ)) f |= SEEN_HIGH;
    const CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
    if (!c) return f;
    if (c->controllingObject) f |= SEEN_LINKED;
    if (c->ai.target < slots && c->ai.maneuver < 32 && ((maneuvers >> c->ai.maneuver) & 1)) f |= SEEN_AIMER;
    return f;
}

static void note_flags(int32_t i, uint8_t was, uint8_t now)
{
    s_seen.flags[i] = now;
    s_seen.linked += ((now & SEEN_LINKED) != 0) - ((was & SEEN_LINKED) != 0);
    s_seen.high += ((now & SEEN_HIGH) != 0) - ((was & SEEN_HIGH) != 0);
    const uint64_t bit = 1ull << (i & 63);
    if (now & SEEN_AIMER)
        s_seen.aimers[i >> 6] |= bit;
    else
        s_seen.aimers[i >> 6] &= ~bit;
}

// Every slot read again: the flags, and the grid rebuilt when a slot's use or place changed.
static void read_every_slot(int32_t first, int32_t end, uint32_t maneuvers, int32_t slots)
{
    int stale = first != s_sweep.first || end != s_sweep.end;
    int32_t used = 0;
    s_seen.linked = s_seen.high = 0;
    memset(s_seen.aimers, 0, sizeof s_seen.aimers);
    for (int32_t s = first; s < end; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        const int32_t i = s - first;
        if (!stale && seen_key(o) != s_sweep.seen[i]) stale = 1;
        used += o->objectType != 0;
        note_flags(i, 0, slot_flags(o, maneuvers, slots));
    }
    if (stale || used != s_sweep.used) rebuild(first, end);
    s_seen.valid = 1;
    s_seen.step = s_step;
    s_seen.link_writes = g_objectLinkOrOwnerWrites, s_seen.place_writes = g_objectPlaceOrAimWrites;
    s_seen.table = g_objectTable, s_seen.table_slots = g_objectTableSlotCount;
    s_seen.first = first, s_seen.end = end;
    s_seen.maneuvers = maneuvers, s_seen.slots = slots;
}

// The craft that thought since the last check read again; 0 when one's use or place changed (the
// grid must be rebuilt) or one flies on a link: every slot is then read.
static int read_thinking_slots(int32_t first, int32_t end)
{
    for (int32_t k = 0; k < s_seen.ran_count; k++) {
        const int32_t s = s_seen.ran[k];
        if (s < first || s >= end) continue;
        const ObjectSlot *o = &g_objectTable[s];
        const int32_t i = s - first;
        if (seen_key(o) != s_sweep.seen[i]) return 0;
        const uint8_t was = s_seen.flags[i], now = slot_flags(o, s_seen.maneuvers, s_seen.slots);
        // A craft on another's controller thinks with that controller, which is another slot's.
        if ((was | now) & SEEN_LINKED) return 0;
        if (now != was) note_flags(i, was, now);
    }
    return 1;
}

// A search's link check clears the stale link of any craft it tests, so a slot seen linked is read
// again at every check while it stays linked (links are few: one makes the searches walk).
static int read_linked_slots(int32_t first, int32_t end)
{
    for (int32_t i = 0, n = end - first, left = s_seen.linked; i < n && left > 0; i++) {
        if (!(s_seen.flags[i] & SEEN_LINKED)) continue;
        left--;
        const ObjectSlot *o = &g_objectTable[first + i];
        if (seen_key(o) != s_sweep.seen[i]) return 0;
        const uint8_t now = slot_flags(o, s_seen.maneuvers, s_seen.slots);
        if (now != s_seen.flags[i]) note_flags(i, s_seen.flags[i], now);
    }
    return 1;
}

static int seen_still_holds(int32_t first, int32_t end, const PaiSweepAimers *aimers)
{
    return s_seen.valid && s_seen.step == s_step && s_seen.ran_count <= 64 &&
           s_seen.link_writes == g_objectLinkOrOwnerWrites && s_seen.place_writes == g_objectPlaceOrAimWrites &&
           s_seen.table == g_objectTable && s_seen.table_slots == g_objectTableSlotCount && s_seen.first == first &&
           s_seen.end == end && s_sweep.first == first && s_sweep.end == end &&
           (!aimers || (aimers->maneuvers == s_seen.maneuvers && aimers->slots == s_seen.slots));
}

static int results_of_seen(int32_t first, PaiSweepAimers *aimers, int *exact_z)
{
    if (s_seen.linked) return 0;
    *exact_z = !s_seen.high;
    if (!aimers) return 1;
    int32_t listed = 0;
    const int32_t words = (s_seen.end - first + 63) >> 6;
    for (int32_t w = 0; w < words; w++)
        for (uint64_t bits = s_seen.aimers[w]; bits; bits &= bits - 1)
            aimers->slot[listed++] = (uint16_t)(first + (w << 6) + __builtin_ctzll(bits));
    aimers->count = listed;
    return 1;
}

// With VELMORA_VERIFY_AI_SWEEP set, every check that read only the craft that thought is
// compared with a reading of every slot: a writer that changed another slot inside the step
// without counting it stops the program here, naming the slot.
static void verify_seen(int32_t first, int32_t end)
{
    for (int32_t s = first; s < end; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        const int32_t i = s - first;
        const uint8_t now = slot_flags(o, s_seen.maneuvers, s_seen.slots);
        if (seen_key(o) == s_sweep.seen[i] && now == s_seen.flags[i]) continue;
        fprintf(stderr,
                "the AI's grid check missed a change of slot %d (flags %d, now %d; thinking %d): "
                "its writer must count it in g_objectPlaceOrAimWrites\n",
                s, s_seen.flags[i], now, s_thinking);
        abort();
    }
}

static int thinking_slots_keep_their_use(int32_t first, int32_t end)
{
    for (int32_t k = 0; k < s_seen.ran_count; k++) {
        const int32_t s = s_seen.ran[k];
        if (s >= first && s < end && (g_objectTable[s].objectType != 0) != ((s_seen.flags[s - first] & SEEN_USED) != 0))
            return 0;
    }
    return 1;
}

static void verify_use(int32_t first, int32_t end)
{
    for (int32_t s = first; s < end; s++) {
        if ((g_objectTable[s].objectType != 0) == ((s_seen.flags[s - first] & SEEN_USED) != 0)) continue;
        fprintf(stderr,
                "the AI's grid check missed that slot %d %s (thinking %d): its writer must count it in "
                "g_objectPlaceOrAimWrites\n",
                s, g_objectTable[s].objectType ? "was taken" : "was emptied", s_thinking);
        abort();
    }
}

static int checked_in_step(int32_t first, int32_t end, PaiSweepAimers *aimers, int *exact_z)
{
    if (seen_still_holds(first, end, aimers) && read_thinking_slots(first, end) &&
        (!s_seen.linked || read_linked_slots(first, end))) {
        if (verifying()) verify_seen(first, end);
    } else {
        const uint32_t maneuvers = aimers ? aimers->maneuvers : s_seen.valid ? s_seen.maneuvers : 0;
        const int32_t slots = aimers ? aimers->slots : s_seen.valid ? s_seen.slots : 0;
        read_every_slot(first, end, maneuvers, slots);
    }
    // The craft thinking now goes on thinking after this check.
    s_seen.ran[0] = s_thinking;
    s_seen.ran_count = 1;
    return results_of_seen(first, aimers, exact_z);
}

static inline __attribute__((always_inline)) int32_t begin(PaiSweep *walk, int64_t origin_x, int64_t origin_y,
                                                           PaiSweepAimers *aimers)
{
    if (s_referenceWalks || !g_objectTable || out_of_bounds(origin_x) || out_of_bounds(origin_y)) return 0;
    int32_t first, end;
    if (!craft_range(&first, &end)) return 0;
    int exact_z = 0;
    const int checked = s_step && s_thinking >= first && s_thinking < end
                            ? checked_in_step(first, end, aimers, &exact_z)
                            : check_slots(first, end, aimers, &exact_z);
    if (!checked) return 0;
    if (!s_sweep.usable) return 0;
    walk->exact = exact_z && s_sweep.exact_xy && exact(origin_x) && exact(origin_y);
    walk->cell_x = (origin_x - s_sweep.min_x) >> s_sweep.shift;
    walk->cell_y = (origin_y - s_sweep.min_y) >> s_sweep.shift;
    {
        // The origin's offset in its cell on each axis, and so its distance past the nearest side.
        const int64_t size = (int64_t)1 << s_sweep.shift;
        const int64_t ox = (origin_x - s_sweep.min_x) - (walk->cell_x << s_sweep.shift);
        const int64_t oy = (origin_y - s_sweep.min_y) - (walk->cell_y << s_sweep.shift);
        walk->edge = smaller(smaller(size - ox, ox + 1), smaller(size - oy, oy + 1));
    }
    walk->origin = (int32_t)origin_x;
    walk->origin_y = (int32_t)origin_y;
    // The rings nearer than the grid hold no cell: the walk starts at the first that does, and
    // with the origin's cell itself when it lies inside.
    const int64_t near =
        larger(distance_outside(walk->cell_x, s_sweep.cols), distance_outside(walk->cell_y, s_sweep.rows));
    walk->rings = s_sweep.cols ? (int32_t)larger(larger(walk->cell_x, s_sweep.cols - 1 - walk->cell_x),
                                                 larger(walk->cell_y, s_sweep.rows - 1 - walk->cell_y))
                               : -1;
    walk->ring = near ? (int32_t)(near - 1) : 0;
    set_floor(walk);
    walk->side = 3, walk->along = 1, walk->last = 0;
    walk->entry = walk->entry_end = 0;
    if (!near && s_sweep.cols) {
        const int32_t c = (int32_t)walk->cell_y * s_sweep.cols + (int32_t)walk->cell_x;
        walk->entry = s_sweep.cell_start[c], walk->entry_end = s_sweep.cell_start[c + 1];
    }
    return 1;
}

int32_t paisweep_Begin(PaiSweep *walk, int64_t origin_x, int64_t origin_y)
{
    return begin(walk, origin_x, origin_y, nullptr);
}

int32_t paisweep_UsedCraftSlotsEnd(void)
{
    int32_t first, end;
    if (!craft_range(&first, &end) || s_referenceWalks || !g_objectTable || !s_step || s_thinking < first ||
        s_thinking >= end)
        return end;
    // Only which slots are used matters here: when the craft that thought since the last check
    // kept their use, the end stands, and their other changes wait for the next whole check.
    if (seen_still_holds(first, end, nullptr) && thinking_slots_keep_their_use(first, end)) {
        if (verifying()) verify_use(first, end);
        return s_sweep.used_end;
    }
    int exact_z;
    checked_in_step(first, end, nullptr, &exact_z);
    return s_sweep.used_end;
}

int paisweep_DistancesExact(const PaiSweep *walk, int64_t origin_z) { return walk->exact && exact(origin_z); }

int32_t paisweep_BeginListingAimers(PaiSweep *walk, int64_t origin_x, int64_t origin_y, PaiSweepAimers *aimers)
{
    return aimers ? begin(walk, origin_x, origin_y, aimers) : begin(walk, origin_x, origin_y, nullptr);
}

// One side of ring r >= 1: the top and bottom rows whole, the left and right columns between
// them; clipped to the grid (along > last when nothing of it lies inside).
static void set_side(PaiSweep *walk)
{
    const int64_t r = walk->ring;
    const int rows_side = walk->side < 2;
    const int64_t fixed = rows_side ? walk->cell_y + (walk->side ? r : -r) : walk->cell_x + (walk->side == 2 ? -r : r);
    const int64_t centre = rows_side ? walk->cell_x : walk->cell_y;
    const int64_t reach = rows_side ? r : r - 1;
    const int32_t fixed_size = rows_side ? s_sweep.rows : s_sweep.cols,
                  along_size = rows_side ? s_sweep.cols : s_sweep.rows;
    walk->along = 1, walk->last = 0;
    if (fixed < 0 || fixed >= fixed_size) return;
    const int64_t lo = centre - reach < 0 ? 0 : centre - reach;
    const int64_t hi = centre + reach >= along_size ? along_size - 1 : centre + reach;
    if (lo > hi) return;
    walk->fixed = (int32_t)fixed, walk->along = (int32_t)lo, walk->last = (int32_t)hi;
}

// The next cell of the walk; 0 after the last ring.
static int next_cell(PaiSweep *walk)
{
    walk->along++;
    while (walk->along > walk->last) {
        if (++walk->side == 4) {
            if (++walk->ring > walk->rings) return 0;
            set_floor(walk);
            walk->side = 0;
        }
        set_side(walk);
    }
    if (walk->side < 2) {
        // A row's cells lie one after another in the entries: the side's part of the row is one
        // span, taken at once instead of cell by cell.
        const int32_t row = walk->fixed * s_sweep.cols;
        walk->entry = s_sweep.cell_start[row + walk->along], walk->entry_end = s_sweep.cell_start[row + walk->last + 1];
        walk->along = walk->last;
        return 1;
    }
    const int32_t c = walk->along * s_sweep.cols + walk->fixed;
    walk->entry = s_sweep.cell_start[c], walk->entry_end = s_sweep.cell_start[c + 1];
    return 1;
}

static uint32_t wrapped_gap(int32_t v, int32_t origin)
{
    const int32_t d = (int32_t)((uint32_t)v - (uint32_t)origin);
    return d < 0 ? 0u - (uint32_t)d : (uint32_t)d;
}

int32_t paisweep_Next(PaiSweep *walk, uint32_t *floor, uint32_t *gap)
{
    while (walk->entry == walk->entry_end)
        if (!next_cell(walk)) return -1;
    const SweepEntry *e = &s_sweep.entries[walk->entry++];
    *floor = walk->floor;
    const uint32_t gx = wrapped_gap(e->x, walk->origin), gy = wrapped_gap(e->y, walk->origin_y);
    *gap = gx > gy ? gx : gy;
    return e->slot;
}
