// The broad phase: every mover's short list of the objects it may touch soon, sorted by the
// estimated ticks to contact, rebuilt lazily when its countdown runs out.
#include <string.h>

#include "ai/pai.h"
#include "combat/collision.h"
#include "combat/collision_internal.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "hangar/yard.h"
#include "mission/object.h"
#include "mission/player.h"

// Estimates how soon pairs of objects can touch and keeps a mover's candidates in a ProximityList,
// earliest first. collide_RefreshMobileObjectProximityCandidates picks a rebuild routine by
// ownership and genus, and that routine walks slot ranges and hands pairs to
// collide_InsertMobileObjectProximityCandidate. There the rough distance, the two radii and the
// top speeds become a time in ticks, and insert_sorted places it or moves an existing entry. A
// candidate that does not fit lowers the list's countdown instead. Some routines write into the
// other object's list, so a pair may be recorded on one side alone.
int32_t g_approxDist;

// The negation is done unsigned, so the lowest int32_t gives 2147483648 instead of overflowing.
static uint32_t magnitude(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }

// The leading axis counts in full and the other two by a quarter: 100, 40, 20 gives 100 + 10 + 5 =
// 115. When a and b tie above c, as in 100, 100, 20, the last return applies and gives 20 + 25 +
// 25 = 70.
uint32_t collide_roughdistance3du(uint32_t a, uint32_t b, uint32_t c)
{
    // Only a strict leader wins; on a tie of the two largest the third axis leads.
    if (a > b && a > c) return a + (b >> 2) + (c >> 2);
    if (b > a && b > c) return b + (a >> 2) + (c >> 2);
    return c + (a >> 2) + (b >> 2);
}

uint32_t collide_roughdistance3d(int32_t dx, int32_t dy, int32_t dz)
{
    const uint32_t d = collide_roughdistance3du(magnitude(dx), magnitude(dy), magnitude(dz));
    g_approxDist = (int32_t)d;
    return d;
}

static ObjectSlot *live(int32_t slot) { return Object_LiveSlot(slot); }
static MobileObject *mobile_of(int32_t slot)
{
    ObjectSlot *o = live(slot);
    return o ? o->mobileObject : nullptr;
}
static int32_t type_radius(const ObjectSlot *o) { return g_modelTypeTable[o->objectType].value; }

// Takes the higher of the design speed and the current one, so a craft that is slow now is still
// timed at the speed it can reach. A type without a definition clears ok, which callers turn into
// speed 0.
static int32_t top_speed(const ObjectSlot *o, const MobileObject *m, int32_t *ok)
{
    const ModelDef *d = collide_ModelDefOf(o->objectType);
    *ok = d != nullptr;
    if (!d) return 0;
    return d->speed > m->speed ? d->speed : m->speed;
}

// Gives the speed shifted left by 12, so 50 becomes 204800. A result of 0 means the object adds
// nothing to the closing speed; contact_time drops a pair when both sides give 0 and the spheres
// are apart.
int32_t collide_GetMobileObjectProximitySpeedQ12(int32_t slot)
{
    ObjectSlot *o = live(slot);
    MobileObject *m = o ? o->mobileObject : nullptr;
    if (!m) return 0;
    int32_t ok = 0;
    switch (m->motionClass) {
        case 1:
            return (int32_t)((uint32_t)(m->warheadGuidance ? m->warheadGuidance->maxSpeed : m->speed) << 12);
        case 0: {
            const int32_t s = top_speed(o, m, &ok);
            return ok ? s << 12 : 0;
        }
        case 6:
            if (o->objectType < 394 || o->objectType > 405) return 0;
            {
                int32_t s = top_speed(o, m, &ok);
                if (!ok) return 0;
                if (m->driftActive) s += m->driftSpeed;
                return s << 12;
            }
        default:
            return 0;
    }
}

// Ticks to contact of a and b; 0 when the spheres overlap. 0 and no time when both are still.
static int contact_time(int32_t a, int32_t b, int32_t *out)
{
    // Differences are taken unsigned so that far-apart coordinates wrap instead of overflowing a
    // signed subtraction.
    const ObjectSlot *oa = &g_objectTable[a], *ob = &g_objectTable[b];
    const int32_t d = (int32_t)collide_roughdistance3d((int32_t)((uint32_t)ob->worldX - (uint32_t)oa->worldX),
                                                       (int32_t)((uint32_t)ob->worldY - (uint32_t)oa->worldY),
                                                       (int32_t)((uint32_t)ob->worldZ - (uint32_t)oa->worldZ));
    const int32_t ra = type_radius(oa), rb = type_radius(ob);
    // A centre inside a's own radius gives -1, which is below a radius of 0 or more and so leaves
    // t at 0 for overlap.
    const int32_t g = d >= ra ? d - ra : -1;
    int32_t t = 0;
    if (g >= rb) {
        const int32_t s = collide_GetMobileObjectProximitySpeedQ12(a) + collide_GetMobileObjectProximitySpeedQ12(b);
        if (!(s >> 8)) return 0;
        // The gap left between the spheres over the summed speeds, both scaled down by 8 bits. A
        // gap of 25600 and a speed sum of 50 give 100 * 13275 / 800 = 1659 ticks. The product is
        // 64-bit because a scaled gap above about 161000 would overflow 32 bits.
        t = (int32_t)(((int64_t)((g - rb) >> 8) * 13275) / (s >> 8));
    }
    const CraftRecord *cb = ob->mobileObject ? ob->mobileObject->craft : nullptr;
    // A type 21 object whose target is a gets 1000 ticks off, so the time can go below zero and
    // sort ahead of overlapping pairs.
    if (ob->objectType == 21 && cb && cb->ai.target == (uint16_t)a) t -= 1000;
    *out = t;
    return 1;
}

static void lower_countdown(ProximityList *l, int32_t t)
{
    if (t < l->refreshCountdown) l->refreshCountdown = t;
}

// The entry at i takes time t and moves past later smaller times, else before earlier larger ones.
static void update_in_place(ProximityList *l, int32_t i, int32_t t)
{
    const uint16_t c = l->slots[i];
    int32_t j = i;
    while (j + 1 < l->count && l->contactTicks[j + 1] < t) {
        l->contactTicks[j] = l->contactTicks[j + 1], l->slots[j] = l->slots[j + 1];
        ++j;
    }
    // The list was sorted before the change, so an entry that moved later cannot also need to move
    // earlier.
    if (j == i)
        while (j > 0 && l->contactTicks[j - 1] > t) {
            l->contactTicks[j] = l->contactTicks[j - 1], l->slots[j] = l->slots[j - 1];
            --j;
        }
    l->contactTicks[j] = t, l->slots[j] = c;
}

static void insert_sorted(ProximityList *l, int32_t t, uint16_t c)
{
    int32_t p = 0;
    for (; p < l->count; ++p) {
        // Only a candidate met before the insertion point is updated; one further down is
        // entered a second time.
        if (l->slots[p] == c) return update_in_place(l, p, t);
        // Only a larger time stops the search, so a new candidate goes behind entries with the
        // same time.
        if (l->contactTicks[p] > t) break;
    }
    // A full list still accounts for what it leaves out. With times 10, 30, 50 in a full list, a
    // new 60 is dropped and caps the countdown at 60; a new 20 pushes out the 50 and caps it at
    // 50. The list is then due for rebuilding before the dropped object is expected to touch.
    if (p == l->count && l->count >= PROXIMITY_LIST_CAPACITY) return lower_countdown(l, t);
    if (l->count >= PROXIMITY_LIST_CAPACITY) {
        lower_countdown(l, l->contactTicks[PROXIMITY_LIST_CAPACITY - 1]);
        l->count = PROXIMITY_LIST_CAPACITY - 1;
    }
    for (int32_t k = l->count; k > p; --k) l->contactTicks[k] = l->contactTicks[k - 1], l->slots[k] = l->slots[k - 1];
    l->contactTicks[p] = t, l->slots[p] = c;
    ++l->count;
}

void collide_InsertMobileObjectProximityCandidate(ProximityList *list, int32_t slot, int32_t candidate)
{
    // A null list or a dead slot is ignored. A pair that is apart with no speed on either side is
    // not entered at all, which keeps two still objects out of the list.
    if (!list || !live(slot) || !live(candidate)) return;
    int32_t t;
    if (!contact_time(slot, candidate, &t)) return;
    insert_sorted(list, t, (uint16_t)candidate);
}

// ---- rebuild ----

static int is_player_flown(const ObjectSlot *o) { return o->ownerPlayer != -1; }
static CraftRecord *craft_of(const ObjectSlot *o) { return o->mobileObject ? o->mobileObject->craft : nullptr; }
static int in_set(int genus, const int *set, int n)
{
    for (int i = 0; i < n; ++i)
        if (set[i] == genus) return 1;
    return 0;
}
static const int k_largeCraft[] = {3, 4, 5, 14, 17, 19, 20};
static int is_large_craft(int genus) { return in_set(genus, k_largeCraft, 7); }
// False for an object without a craft record, for a craft attached to another slot and during
// maneuver 30.
static int free_to_collide(const CraftRecord *c) { return c && c->attachedSlot == -1 && c->ai.maneuver != 30; }
// Enters the pair from the other side, in the owner's own list; an owner without mobile data has
// no list and is skipped.
static void insert_into(int32_t owner, int32_t candidate)
{
    MobileObject *m = mobile_of(owner);
    if (m) collide_InsertMobileObjectProximityCandidate(&m->proximity, owner, candidate);
}
static int is_static_candidate(const ObjectSlot *x)
{
    return x->genus == OBJECT_GENUS_POWER_NODE || (x->objectType >= 223 && x->objectType <= 228);
}

static void insert_statics(ProximityList *l, int32_t a, int only_genus15_and_mines)
{
    if (g_obstacleCourseModeActive) return;
    for (int32_t x = g_objScanStart; x < g_regionStaticObjectSlotEnd; ++x) {
        ObjectSlot *o = live(x);
        if (!o || (only_genus15_and_mines && !is_static_candidate(o))) continue;
        collide_InsertMobileObjectProximityCandidate(l, a, x);
    }
}

static int course_suppresses(int32_t a, int32_t x)
{
    return g_obstacleCourseModeActive && Yard_ShouldSuppressProximityPair(a, x);
}

static void rebuild_player(ProximityList *l, int32_t a, const ObjectSlot *oa)
{
    // Craft and salvage are listed only while the craft has working systems. The statics below are
    // entered either way, so a disabled craft can still meet them.
    const CraftRecord *ca = craft_of(oa);
    if (ca && ca->systemFlagsWorking) {
        for (int32_t x = g_activeRegionObjectSlotStart; x < g_activeRegionCraftObjectSlotEnd; ++x) {
            const ObjectSlot *o = live(x);
            if (!o || x == a || o->genus == OBJECT_GENUS_EXPLOSION || o->flightGroup == oa->flightGroup) continue;
            int linked = 0;
            for (int k = 0; k < 3; ++k) linked |= collide_LinkedSlot(ca, k) == x;
            if (!linked && !course_suppresses(a, x)) collide_InsertMobileObjectProximityCandidate(l, a, x);
        }
        for (int32_t x = g_salvageJunkObjectSlotStart; x < g_debrisObjectSlotStart; ++x)
            if (live(x)) collide_InsertMobileObjectProximityCandidate(l, a, x);
    }
    insert_statics(l, a, 0);
}

// The record keeps the docking pair's link in its third linked slot; its fourth word is the
// release word of the radio commands, not a slot.
static int docking_pair_empty(const CraftRecord *c) { return c && collide_LinkedSlot(c, 2) == -1; }

static void rebuild_capital(ProximityList *l, int32_t a, const ObjectSlot *oa)
{
    const CraftRecord *ca = craft_of(oa);
    // A capital ship that is attached or in maneuver 30 gets no candidates, and does not add
    // itself to the lists of others either.
    if (!free_to_collide(ca)) return;
    for (int32_t x = g_activeRegionObjectSlotStart; x < g_activeRegionCraftObjectSlotEnd; ++x) {
        const ObjectSlot *o = live(x);
        if (!o || x == a) continue;
        if (!is_player_flown(o)) {
            // Between two ships without a player, the pair is entered when at least one has no
            // docking partner, and a large craft gets the reverse entry too. For a player-flown
            // ship only that player's list gets the pair.
            if (o->genus != OBJECT_GENUS_EXPLOSION && (docking_pair_empty(ca) || docking_pair_empty(craft_of(o))))
                collide_InsertMobileObjectProximityCandidate(l, a, x);
            if (is_large_craft(o->genus) && free_to_collide(craft_of(o))) insert_into(x, a);
        } else if (o->mobileObject) {
            insert_into(x, a);
        }
    }
}

static int is_warhead_projectile(const ObjectSlot *o)
{
    return o->objectType >= 280 && o->objectType <= 306 && Projectile_WarheadClass(o->objectType);
}

static int is_bound_player_craft(int32_t slot)
{
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; ++p)
        if ((g_players[p].craftSlot & 0xFFFF) == slot) return 1;
    return 0;
}

static void rebuild_projectile(ProximityList *l, int32_t a, const ObjectSlot *oa)
{
    const MobileObject *ma = oa->mobileObject;
    const uint16_t launcher = ma->ownerSlot;
    const uint16_t target = ma->warheadGuidance ? ma->warheadGuidance->targetSlot : 0xFFFF;
    const ObjectSlot *ol = launcher != 0xFFFF ? live(launcher) : nullptr;
    const ObjectSlot *ot = target < 0x8000 ? live(target) : nullptr;
    // A shot with no launcher, or fired by a player, is tested widely, as is one aimed at a
    // player's craft in the region. Other shots consider only their own target among craft and
    // warheads, which keeps their lists short. Salvage and statics are entered in both cases.
    const int open = launcher == 0xFFFF || (ol && is_player_flown(ol));
    const int wide = open || is_bound_player_craft(launcher) ||
                     (ot && is_player_flown(ot) && target >= g_activeRegionObjectSlotStart &&
                      target < g_activeRegionCraftObjectSlotEnd);
    for (int32_t x = g_activeRegionObjectSlotStart; x < g_debrisObjectSlotStart; ++x) {
        const ObjectSlot *o = live(x);
        if (!o) continue;
        const int salvage = x >= g_salvageJunkObjectSlotStart;
        if (!salvage) {
            const int craft = x < g_activeRegionCraftObjectSlotEnd;
            const MobileObject *mx = o->mobileObject;
            // Past the craft slots only warheads from a different launcher qualify, so shots of
            // one launcher do not meet each other.
            if (!craft && !(is_warhead_projectile(o) && x != a && mx && mx->ownerSlot != launcher)) continue;
            if (x == launcher && !(g_obstacleCourseModeActive && ol && ol->objectType == 382)) continue;
            if (o->genus == OBJECT_GENUS_EXPLOSION || o->objectType == 217 || o->objectType == 218) continue;
            if (!wide && x != target && !(g_obstacleCourseModeActive && x == launcher)) continue;
        }
        collide_InsertMobileObjectProximityCandidate(l, a, x);
    }
    for (int32_t x = g_objScanStart; x < g_regionStaticObjectSlotEnd; ++x)
        if (live(x)) collide_InsertMobileObjectProximityCandidate(l, a, x);
}

static void rebuild_salvage(ProximityList *l, int32_t a, const ObjectSlot *oa)
{
    if (oa->objectType >= 394 && oa->objectType <= 403) {
        for (int32_t x = g_activeRegionObjectSlotStart; x < g_activeRegionCraftObjectSlotEnd; ++x) {
            const ObjectSlot *o = live(x);
            if (o && o->objectType == 379) {
                collide_InsertMobileObjectProximityCandidate(l, a, x);
                // The search stops at the first object of type 379, so no more than one is
                // entered.
                break;
            }
        }
        for (int32_t x = g_salvageJunkObjectSlotStart; x < g_debrisObjectSlotStart; ++x) {
            const ObjectSlot *o = live(x);
            if (!o || x == a) continue;
            const uint16_t t = o->objectType;
            if ((t >= 376 && t <= 378) || (t >= 394 && t <= 404)) collide_InsertMobileObjectProximityCandidate(l, a, x);
        }
    }
    for (int32_t x = g_objScanStart; x < g_regionStaticObjectSlotEnd; ++x) {
        const ObjectSlot *o = live(x);
        if (o && is_static_candidate(o)) collide_InsertMobileObjectProximityCandidate(l, a, x);
    }
}

static int course_junk_type(uint16_t t)
{
    return (t >= 376 && t <= 378) || (t >= 383 && t <= 387) || t == 390 || t == 391 || t == 392 || t == 404 || t == 405;
}

static void rebuild_small(ProximityList *l, int32_t a, const ObjectSlot *oa)
{
    // Other craft learn of a small craft through their own lists.
    for (int32_t x = g_activeRegionObjectSlotStart; x < g_activeRegionCraftObjectSlotEnd; ++x) {
        const ObjectSlot *o = live(x);
        // Outside course mode the whole flight group is skipped, which also takes out the object
        // itself.
        if (!o || (!g_obstacleCourseModeActive && o->flightGroup == oa->flightGroup) || course_suppresses(a, x))
            continue;
        if (is_player_flown(o) && o->mobileObject) insert_into(x, a);
        if (is_large_craft(o->genus) && x != a && free_to_collide(craft_of(o))) insert_into(x, a);
    }
    // Outside course mode the object's own list holds power nodes and types 223 to 228 alone;
    // craft were told through insert_into above.
    if (!g_obstacleCourseModeActive) return insert_statics(l, a, 1);
    if (oa->genus != OBJECT_GENUS_COURSE_OBJECT) return;
    for (int32_t x = g_salvageJunkObjectSlotStart; x < g_debrisObjectSlotStart; ++x) {
        const ObjectSlot *o = live(x);
        if (o && x != a && course_junk_type(o->objectType)) insert_into(x, a);
    }
}

// Adds candidates without emptying the list, so old entries stay unless the caller has cleared it.
// Ownership is tested before genus: a player's craft takes the player routine whatever it is, and
// the later routines can assume no player owns a. Genus 8 to 16 and 22 upward get nothing unless
// they count as capital ships.
void collide_RefreshMobileObjectProximityCandidates(ProximityList *l, int32_t a)
{
    const ObjectSlot *oa = live(a);
    if (!l || !oa || !oa->mobileObject) return;
    if (is_player_flown(oa)) return rebuild_player(l, a, oa);
    const int g = oa->genus;
    if (Object_GenusIsCapitalShip(g)) return rebuild_capital(l, a, oa);
    if ((g >= 8 && g <= 16) || g >= 22) return;
    if (g == 6 || g == 7) return rebuild_projectile(l, a, oa);
    if (g == 21) return rebuild_salvage(l, a, oa);
    rebuild_small(l, a, oa);
}

// The old entries stay in the arrays but lie past a count of 0. The zero countdown marks the list
// as due for rebuilding.
static void clear_list(MobileObject *m)
{
    m->proximity.count = 0;
    m->proximity.refreshCountdown = 0;
}

// An object without mobile data is entered in every player-flown craft's list of the region.
static void announce_to_players(int32_t slot)
{
    for (int32_t x = g_activeRegionObjectSlotStart; x < g_activeRegionCraftObjectSlotEnd; ++x) {
        const ObjectSlot *o = live(x);
        if (o && is_player_flown(o) && o->mobileObject) insert_into(x, slot);
    }
}

void collide_ResetObjectProximityForSlot(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return;
    MobileObject *m = g_objectTable[slot].mobileObject;
    // The table is read without a live test here, so a slot that is no longer live still has its
    // list cleared; announcing needs a live object.
    if (m) return clear_list(m);
    if (live(slot)) announce_to_players(slot);
}

void collide_ResetNeighborProximityLists(int32_t slot)
{
    MobileObject *m = mobile_of(slot);
    if (!m) return;
    // Clears the neighbours' lists, not the slot's own. The count is taken once, because
    // announcing an object can add to this very list when a player flies the slot.
    const int32_t n = m->proximity.count;
    for (int32_t i = 0; i < n && i < PROXIMITY_LIST_CAPACITY; ++i) {
        const int32_t e = m->proximity.slots[i];
        if (!live(e)) continue;
        MobileObject *me = g_objectTable[e].mobileObject;
        if (me)
            clear_list(me);
        else
            announce_to_players(e);
    }
}
