#include "ai/pai_sweep.h"

#include <algorithm>

#include "mission/mission.h"
#include "mission/object.h"

// Coordinates at or beyond this make a 32-bit difference wrap, and a wrapped difference is no
// longer a bound of the distance.
static const int32_t k_sweepCoordinateLimit = 0x40000000;

static struct {
    int32_t first, end;                // the craft slots the order was built for
    int32_t count;                     // used slots in the order
    int32_t usable;                    // 0: a coordinate out of bounds
    int64_t entries[PAI_SWEEP_SLOTS];  // x in the high half, the slot in the low
    int64_t seen[PAI_SWEEP_SLOTS];     // per slot since `first`: seen_key() when the order was built
} s_sweep = {-1, -1, 0, 0, {}, {}};
static int s_referenceWalks;

static int out_of_bounds(int64_t v) { return v >= k_sweepCoordinateLimit || v <= -k_sweepCoordinateLimit; }

void paisweep_UseReferenceWalks(int on)
{
    s_referenceWalks = on ? 1 : 0;
    s_sweep.first = s_sweep.end = -1;
}

int paisweep_ReferenceWalks(void) { return s_referenceWalks; }

static int linked(const ObjectSlot *o)
{
    return o->mobileObject && o->mobileObject->craft && o->mobileObject->craft->controllingObject;
}

// A slot's use and x in one value: its x when used, else a value no x takes.
static int64_t seen_key(const ObjectSlot *o) { return o->objectType ? (int64_t)o->worldX : INT64_MIN; }

static void rebuild(int32_t first, int32_t end)
{
    s_sweep.first = first, s_sweep.end = end;
    s_sweep.count = 0;
    s_sweep.usable = 1;
    for (int32_t s = first; s < end; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        const int32_t i = s - first;
        s_sweep.seen[i] = seen_key(o);
        if (!o->objectType) continue;
        if (out_of_bounds(o->worldX)) s_sweep.usable = 0;
        s_sweep.entries[s_sweep.count++] = (int64_t)o->worldX * 65536 + s;
    }
    std::sort(s_sweep.entries, s_sweep.entries + s_sweep.count);
}

int32_t paisweep_Begin(PaiSweep *walk, int64_t origin_x, int64_t origin_y)
{
    if (s_referenceWalks || !g_objectTable || out_of_bounds(origin_x)) return 0;
    const int32_t first = g_activeRegionObjectSlotStart < 0 ? 0 : g_activeRegionObjectSlotStart;
    const int32_t end = g_activeRegionCraftObjectSlotEnd < g_objectTableSlotCount ? g_activeRegionCraftObjectSlotEnd
                                                                                  : g_objectTableSlotCount;
    if (end - first > PAI_SWEEP_SLOTS || end > 65536) return 0;
    // One pass over every slot checks the order (each slot's use and x) and the links; it runs at
    // every search, so it reads each slot once and branches only on a used slot's link.
    int stale = first != s_sweep.first || end != s_sweep.end;
    const int64_t *seen = s_sweep.seen;
    for (const ObjectSlot *o = &g_objectTable[first], *e = &g_objectTable[end]; o < e; o++, seen++) {
        stale |= seen_key(o) != *seen;
        if (o->objectType && linked(o)) return 0;
    }
    if (stale) rebuild(first, end);
    if (!s_sweep.usable) return 0;
    const int64_t key = origin_x * 65536;
    walk->above = (int32_t)(std::lower_bound(s_sweep.entries, s_sweep.entries + s_sweep.count, key) - s_sweep.entries);
    walk->below = walk->above - 1;
    walk->origin = (int32_t)origin_x;
    walk->origin_y = (int32_t)origin_y;
    return 1;
}

int32_t paisweep_Next(PaiSweep *walk, uint32_t *gap, uint32_t *gap_y)
{
    const int64_t o = walk->origin;
    const int64_t down = walk->below >= 0 ? o - (s_sweep.entries[walk->below] >> 16) : -1;
    const int64_t up = walk->above < s_sweep.count ? (s_sweep.entries[walk->above] >> 16) - o : -1;
    if (down < 0 && up < 0) return -1;
    const int take_below = up < 0 || (down >= 0 && down <= up);
    const int32_t e = take_below ? walk->below-- : walk->above++;
    *gap = (uint32_t)(take_below ? down : up);
    const int32_t slot = (int32_t)(s_sweep.entries[e] & 0xFFFF);
    // y as the distances take it: the wrapped 32-bit difference.
    const int32_t dy = (int32_t)((uint32_t)g_objectTable[slot].worldY - (uint32_t)walk->origin_y);
    *gap_y = dy < 0 ? 0u - (uint32_t)dy : (uint32_t)dy;
    return slot;
}
