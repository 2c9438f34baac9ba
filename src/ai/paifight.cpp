#include "ai/paifight.h"

#include <string.h>

#include "ai/pai.h"
#include "ai/pai_sweep.h"
#include "ai/pai_targets.h"
#include "ai/paiman.h"
#include "audio/sound.h"
#include "combat/collision.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Record fields under their names in the craft record: lastAttacker is the attacker slot,
// ignoredTarget the excluded target, teamMark the attacked-by-team flags, teamInspection the
// inspected-by-team entries, shieldBank[0] the shield strength, systemFlagsWorking the working
// systems, pulseDisabledTicks the stun, weaponTypes the laser group types, fireLink the laser
// fire requests, burstShots the bursts left, laserLink the convergence, launcherGroups the warhead
// system count, warheadTypes their types, weaponSet their fire modes, lockTimer the warhead
// readiness, hullValueB the hull damage threshold, ionLevel the system damage, craftNumber the
// formation position, countermeasureSeconds the chaff timer (seconds) and countermeasureCooldown
// the flare timer (ticks).

int32_t g_aiEscortCandidateFgIdx;
int32_t g_paifightSearchOriginX, g_paifightSearchOriginY, g_paifightSearchOriginZ;
uint8_t g_paifightGunnerTargetCandidateSet[PAIFIGHT_CANDIDATE_SLOTS * 2];
const int32_t g_aiFighterShootMaxRangeBySkill[3] = {24576, 32768, 40960};
const uint8_t g_aiFighterShootLinkSlot3ValueBySkill[3] = {3, 4, 5};
const int32_t g_aiWarheadThreatRangeBySkill[3] = {2048, 4096, 6144};
uint32_t g_paifightSearchCount;

enum : int32_t {
    NONE = -1,
    MANEUVER_SETUP_ATTACK = 11,
    MANEUVER_ATTACK = 12,
    MANEUVER_ROCKET_ATTACK = 23,
    PLAYER_GO_COMMAND = 251,
    ION_CANNON = 284,
    ION_WARHEAD = 296,
    STUNWAVE = 295,
    FLARE = 298,
    STATUS_TURRETS_IDLE = 14,
    STATUS_UNLIMITED = 21,
    FAR = 0x7FFFFFFF,
};

// ---- Slots, filters and distances

struct SlotRange {
    int32_t first, end;
};

static int32_t clamp_end(int32_t end) { return end < g_objectTableSlotCount ? end : g_objectTableSlotCount; }
static SlotRange craft_slots(void)
{
    return {g_activeRegionObjectSlotStart < 0 ? 0 : g_activeRegionObjectSlotStart,
            clamp_end(g_activeRegionCraftObjectSlotEnd)};
}
static SlotRange static_slots(void)
{
    return {g_objScanStart < 0 ? 0 : g_objScanStart, clamp_end(g_regionStaticObjectSlotEnd)};
}
static SlotRange projectile_slots(void)
{
    return {g_projectileObjectSlotStart < 0 ? 0 : g_projectileObjectSlotStart, clamp_end(g_projectileObjectSlotEnd)};
}
static int in_range(SlotRange r, int32_t slot) { return slot >= r.first && slot < r.end; }

// Every region's craft or static slots (the all-region layout of the object world).
static SlotRange region_slots(int32_t region, int statics)
{
    const int32_t n = g_missionRegionCount > 0 ? g_missionRegionCount : 1;
    const int32_t base = region * (g_regionObjectSlotEnd / n);
    if (!statics) return {base, clamp_end(base + g_craftObjectSlotsTotal / n)};
    const int32_t first = base + g_regionMainObjectSlotsTotal / n;
    return {first, clamp_end(first + g_regionStaticObjectSlotsTotal / n)};
}
static int32_t region_count(void)
{
    return g_activeMissionRegionCount < MISSION_MAX_REGIONS ? g_activeMissionRegionCount : MISSION_MAX_REGIONS;
}

static ObjectSlot *used(int32_t slot)
{
    return g_objectTable && slot >= 0 && slot < g_objectTableSlotCount && g_objectTable[slot].objectType
               ? &g_objectTable[slot]
               : nullptr;
}
static CraftRecord *craft_of(const ObjectSlot *o) { return o && o->mobileObject ? o->mobileObject->craft : nullptr; }
static int static_marked(const ObjectSlot *o)
{
    return (g_modelTypeTable[o->objectType % MODEL_TYPE_COUNT].list_flags & MODEL_LIST_NAMED) != 0;
}
static int32_t radius_of(uint16_t type) { return g_modelTypeTable[type % MODEL_TYPE_COUNT].value; }

static int32_t self_slot(void) { return (int32_t)g_paiContext.craftSlot; }
static int32_t own_team(void) { return Object_GetTeam(self_slot()); }
static int excluded(int32_t slot)
{
    return g_paiContext.craftRecord && g_paiContext.craftRecord->ignoredTarget == slot;
}
static int other_group(const ObjectSlot *o) { return o->flightGroup != g_paiContext.flightGroup; }
static int order_plan_is(const char *name)
{
    return g_paiContext.controller && pai_PlanIs(g_paiContext.controller->orderPlanId, name);
}
static int disable_plan(void) { return order_plan_is("disableldr1pln") || order_plan_is("playerdisableldr2pln"); }
static int attacking_maneuver(uint8_t m)
{
    return m == MANEUVER_SETUP_ATTACK || m == MANEUVER_ATTACK || m == MANEUVER_ROCKET_ATTACK;
}

// Under a disable search a disabled craft does not count, nor a craft captured by the searching team.
static inline __attribute__((always_inline)) int passes_disable_rule(int32_t slot, const CraftRecord *c)
{
    if (!g_paiContext.searchForDisable || !c) return 1;
    if (!c->systemFlagsWorking) return 0;
    return !c->capturedFlag || Object_GetTeam(slot) != own_team();
}

static int order_range_ok(int32_t slot)
{
    return !(g_paiContext.targetSearchFlags & PAIFIGHT_SEARCH_ORDER_RANGE) || pai_IsObjectWithinCurrentOrderRange(slot);
}
static int capacity_in_search(int32_t slot, int32_t mode);
static int capacity_ok(int32_t slot, int32_t mode)
{
    return !(g_paiContext.targetSearchFlags & PAIFIGHT_SEARCH_CAPACITY) || capacity_in_search(slot, mode);
}

static int32_t rough_from(const int32_t from[3], int32_t x, int32_t y, int32_t z)
{
    return (int32_t)collide_roughdistance3d(x - from[0], y - from[1], z - from[2]);
}
static int32_t rough_from_gun(const ObjectSlot *o)
{
    const int32_t gun[3] = {g_paiContext.gunOriginX, g_paiContext.gunOriginY, g_paiContext.gunOriginZ};
    return rough_from(gun, o->worldX, o->worldY, o->worldZ);
}
static int32_t range_score(int32_t slot)
{
    pai_ObjectRefUpdateApproxRangeScore(self_slot(), slot);
    return g_targetRangeScore;
}
// The attack searches measure from the turret origin for turret searches, else by range score.
static int32_t search_distance(int32_t slot)
{
    if (g_paiContext.targetSearchFlags & (PAIFIGHT_SEARCH_TURRET | PAIFIGHT_SEARCH_TURRET_ORIGIN))
        return rough_from_gun(&g_objectTable[slot]);
    return range_score(slot);
}
static int decoy_far(int32_t slot, int32_t distance) { return distance > 0x4000 && Object_HasActiveDecoyBeam(slot); }

// A segment from the turret origin to the object's position does not pass through the model of
// `blocker` (the searching craft's own hull unless told otherwise).
static int line_blocked_by(int32_t blocker, int32_t slot)
{
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)slot, g_paiContext.flightGroup, g_paiContext.region,
                                                g_paiContext.orderSlot);
    g_collisionProbeWorldX = worldlocx, g_collisionProbeWorldY = worldlocy, g_collisionProbeWorldZ = worldlocz;
    g_collisionSegmentStartWorldX = g_paiContext.gunOriginX;
    g_collisionSegmentStartWorldY = g_paiContext.gunOriginY;
    g_collisionSegmentStartWorldZ = g_paiContext.gunOriginZ;
    CraftRecord *saved = g_curCraft;
    g_collisionStagedModelProbe = 1;
    const int32_t hit = collide_CheckSweptModelCollision(blocker, blocker);
    g_collisionStagedModelProbe = 0;
    g_curCraft = saved;
    return hit > 0;
}
static int clear_line(int32_t slot) { return !line_blocked_by(self_slot(), slot); }

struct Best {
    int32_t slot, distance;
};
static int nearer(const Best *b, int32_t distance) { return b->slot == NONE || distance < b->distance; }
static void keep_nearer(Best *b, int32_t slot, int32_t distance)
{
    if (b->slot == NONE || distance < b->distance) *b = {slot, distance};
}

static void take_target(int32_t slot, uint8_t picked)
{
    AiController *ai = g_paiContext.controller;
    ai->target = (uint16_t)slot;
    ai->targetSignature = g_objectTable[slot].signature;
    ai->targetPicked = picked;
}

// 1 while the searches take their straightforward walks and tests.
static int s_referenceSearches;

// A pair of clauses; `team` names the team of the pair most orders give (a team, joined by OR to
// an empty second clause), else -1, so that a walk tells that match from a slot's mobile record
// without asking the kinds again at every slot.
struct Pair {
    uint8_t type_a, value_a, or_flag, type_b, value_b;
    int32_t team;
    Pair(uint8_t a, uint8_t va, uint8_t or_ab, uint8_t b, uint8_t vb)
        : type_a(a),
          value_a(va),
          or_flag(or_ab),
          type_b(b),
          value_b(vb),
          team(a == 12 && va < MISSION_TEAMS && or_ab == 1 && b == 0 && !s_referenceSearches ? va : -1)
    {
    }
};
static int pair_empty(const Pair &p) { return p.type_a == 0 && p.type_b == 0; }
// Asked of every slot of most walks: kept in the walk's loop. `o` is the slot's record.
static inline __attribute__((always_inline)) int object_matches(int32_t slot, const ObjectSlot *o, const Pair &p)
{
    if (p.team >= 0 && o->mobileObject) return o->mobileObject->team == p.team;
    return pai_ObjectMatchesTargetPair(slot, p.type_a, p.value_a, p.or_flag, p.type_b, p.value_b);
}
static int group_matches(int32_t group, const Pair &p)
{
    return pai_FlightGroupMatchesTargetPair(group, p.type_a, p.value_a, p.or_flag, p.type_b, p.value_b);
}
static Pair pair34(const FlightGroupOrder *o)
{
    return {o->target3Type, o->target3Value, o->targets34Or, o->target4Type, o->target4Value};
}
static Pair pair12(const FlightGroupOrder *o)
{
    return {o->target1Type, o->target1Value, o->targets12Or, o->target2Type, o->target2Value};
}

// A search of the context's craft on a pair: counted, and nothing at all for an empty pair.
static int start_search(const Pair &p)
{
    if (pair_empty(p) || !g_paiContext.controller) return 0;
    g_paifightSearchCount++;
    return 1;
}

typedef int32_t (*PairSearch)(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t);
static int32_t run(PairSearch f, const Pair &p) { return f(p.type_a, p.value_a, p.or_flag, p.type_b, p.value_b); }
// Clauses 3 and 4 of the order, and when they find nothing clauses 1 and 2.
static int32_t from_order(PairSearch f, int32_t slot, int32_t region)
{
    const FlightGroupOrder *o = pai_ContextOrder(slot, region);
    if (!o) return NONE;
    const int32_t found = run(f, pair34(o));
    return found != NONE ? found : run(f, pair12(o));
}

// The projectile slots whose warhead homes on the target.
static const WarheadGuidance *guidance_of(const ObjectSlot *p)
{
    return p->mobileObject ? p->mobileObject->warheadGuidance : nullptr;
}
static int homes_on(const ObjectSlot *p, int32_t target)
{
    const WarheadGuidance *g = guidance_of(p);
    return g && g->targetSlot == target;
}
static int warhead_threat(const ObjectSlot *p)
{
    return p->objectType >= 280 && p->objectType <= 306 && Projectile_WarheadClass(p->objectType) != 0 &&
           p->genus != OBJECT_GENUS_EXPLOSION;
}
static int mounted_on_by_craft(int32_t slot)
{
    const CraftRecord *c = g_paiContext.craftRecord;
    const int32_t n = c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : (int32_t)CRAFT_WEAPONS;
    for (int32_t i = 0; i < n; i++)
        if ((uint16_t)c->weapon[i].turretTarget == slot) return 1;
    return 0;
}
static int32_t mount_penalty(int32_t slot)
{
    const CraftRecord *c = g_paiContext.craftRecord;
    const int32_t n = c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : (int32_t)CRAFT_WEAPONS;
    int32_t p = 0;
    for (int32_t i = 0; i < n; i++)
        if ((uint16_t)c->weapon[i].turretTarget == slot) p += 0x8000;
    return p;
}
static int32_t own_radius(void)
{
    return g_paiContext.modelTypeFlag ? radius_of(g_paiContext.craftObject->objectType) : 0;
}

// The nearest warhead homing on the object within `limit` of the turret origin that no mount of
// the craft has yet and that the hull does not hide.
static int32_t nearest_warhead_on(int32_t target, int32_t limit)
{
    const SlotRange r = projectile_slots();
    Best best = {NONE, 0};
    for (int32_t s = r.first; s < r.end; s++) {
        const ObjectSlot *p = used(s);
        if (!p || !warhead_threat(p) || !homes_on(p, target)) continue;
        const int32_t d = rough_from_gun(p);
        if (d > limit || mounted_on_by_craft(s)) continue;
        if (!g_paiContext.modelTypeFlag && !clear_line(s)) continue;
        keep_nearer(&best, s, d);
    }
    return best.slot;
}

// ---- Searches

// The craft that attack the target in the sense of the capacity test.
static int32_t count_attackers(int32_t target)
{
    const SlotRange r = craft_slots();
    int32_t n = 0;
    for (int32_t i = r.first; i < r.end; i++) {
        if (i == target) continue;
        CraftRecord *c = craft_of(used(i));
        if (!c || c->ignoredTarget == target) continue;
        const AiController *ai = pai_GetEffectiveAIController(c);
        if (ai->target == target && attacking_maneuver(ai->maneuver) && !pai_PlanIs(ai->orderPlanId, "inspectldr1pln"))
            n++;
    }
    return n;
}

static int has_capacity(int32_t target, int32_t mode, int32_t attackers)
{
    const SlotRange r = craft_slots();
    const ObjectSlot *t = used(target);
    const int player = t && t->ownerPlayer != -1;
    const int32_t d = g_flightDifficulty;
    // Per case: the limit for a computer target, then a player's at difficulty 0, 1, 2 and other.
    static const int32_t limits[7][5] = {
        {2, 4, 8, 100, 2}, {2, 2, 3, 4, 2}, {100, 4, 8, 100, 100}, {1, 2, 3, 4, 1},
        {6, 2, 3, 4, 6},   {4, 2, 3, 4, 4}, {2, 2, 3, 4, 2},
    };
    int32_t row;
    if (!in_range(r, target))
        row = mode == 1 ? 0 : 1;
    else if (mode == 1)
        row = 2;
    else if (mode == 0)
        row = 3;
    else
        row = t && (t->genus == OBJECT_GENUS_STARSHIP || t->genus == OBJECT_GENUS_STATION)        ? 4
              : t && (t->genus == OBJECT_GENUS_LARGE_CRAFT || t->genus == OBJECT_GENUS_CONTAINER) ? 5
                                                                                                  : 6;
    const int32_t limit = limits[row][player ? (d >= 0 && d <= 2 ? d + 1 : 4) : 0];
    return attackers < limit;
}

int32_t paifight_TargetHasAttackCapacity(int32_t target, int32_t mode)
{
    return has_capacity(target, mode, count_attackers(target));
}

// ---- Attacker counts of one search
//
// A search asks the capacity test of every candidate that would win, and each test walks every
// craft: the square of the crowd per search. Inside one search nothing changes a controller, so
// the first test counts the attackers of every target in one walk and the others read that. The
// walk takes each craft's own controller; a craft that follows another's controller (a link) may
// have a stale link that the controller lookup clears as it goes, so with any link in the craft
// slots the search keeps the test of each candidate, which clears exactly what it always did.

enum { ATTACKER_COUNT_SLOTS = 4096 };
static struct {
    int32_t state;  // 0 not counted yet, 1 counted, -1 the search asks the test itself
    int32_t touched_count;
    uint16_t count[ATTACKER_COUNT_SLOTS];
    uint16_t touched[ATTACKER_COUNT_SLOTS];
} s_attackers;

void paifight_UseReferenceSearches(int on)
{
    s_referenceSearches = on ? 1 : 0;
    paisweep_UseReferenceWalks(on);
}

static void clear_attacker_counts(void)
{
    for (int32_t k = 0; k < s_attackers.touched_count; k++) s_attackers.count[s_attackers.touched[k]] = 0;
    s_attackers.touched_count = 0;
    s_attackers.state = 0;
}

// Most craft share a few order plans: the plan's name is compared once per run of one plan.
struct InspectPlanCache {
    int32_t plan, inspects;
};
// Counts craft i toward its target when it attacks it in the sense of the capacity test.
static inline __attribute__((always_inline)) void count_attacker(int32_t i, const CraftRecord *c, int32_t slots,
                                                                 InspectPlanCache *cache)
{
    const AiController *ai = &c->ai;
    const int32_t t = ai->target;
    if (t >= slots || t == i || c->ignoredTarget == t || !attacking_maneuver(ai->maneuver)) return;
    if (ai->orderPlanId != cache->plan)
        cache->plan = ai->orderPlanId, cache->inspects = pai_PlanIs(ai->orderPlanId, "inspectldr1pln");
    if (cache->inspects) return;
    if (!s_attackers.count[t]++) s_attackers.touched[s_attackers.touched_count++] = (uint16_t)t;
}

static int count_all_attackers(void)
{
    const SlotRange r = craft_slots();
    if (s_referenceSearches || g_objectTableSlotCount > ATTACKER_COUNT_SLOTS) return 0;
    if (!g_objectTable) return 1;
    const int32_t slots = g_objectTableSlotCount;
    InspectPlanCache cache = {-1, 0};
    const ObjectSlot *o = &g_objectTable[r.first];
    for (int32_t i = r.first; i < r.end; i++, o++) {
        if (!o->objectType || !o->mobileObject) continue;
        const CraftRecord *c = o->mobileObject->craft;
        if (!c) continue;
        if (c->controllingObject) return 0;
        count_attacker(i, c, slots, &cache);
    }
    return 1;
}

// The aimers the grid's check lists are every craft the walk above would count (the rest fail its
// target or manoeuvre test), in the same order.
static PaiSweepAimers s_aimers;
static PaiSweepAimers *aimers_to_list(void)
{
    if (!(g_paiContext.targetSearchFlags & PAIFIGHT_SEARCH_CAPACITY) || s_referenceSearches ||
        g_objectTableSlotCount > ATTACKER_COUNT_SLOTS || s_attackers.state != 0)
        return nullptr;
    s_aimers.maneuvers = 1u << MANEUVER_SETUP_ATTACK | 1u << MANEUVER_ATTACK | 1u << MANEUVER_ROCKET_ATTACK;
    s_aimers.slots = g_objectTableSlotCount;
    s_aimers.count = 0;
    return &s_aimers;
}
// Counts from the list the check made; nothing inside the search changes a controller, so these
// are the counts the first capacity test would have taken.
static void count_listed_attackers(const PaiSweepAimers *aimers)
{
    InspectPlanCache cache = {-1, 0};
    for (int32_t k = 0; k < aimers->count; k++) {
        const int32_t i = aimers->slot[k];
        // Each listed slot held a craft at the check; one that lost it since counts nothing.
        const MobileObject *m = g_objectTable[i].objectType ? g_objectTable[i].mobileObject : nullptr;
        if (m && m->craft) count_attacker(i, m->craft, aimers->slots, &cache);
    }
    s_attackers.state = 1;
}

// Opens and closes the counts around one search.
struct AttackerCountScope {
    AttackerCountScope() { clear_attacker_counts(); }
    ~AttackerCountScope() { clear_attacker_counts(); }
};

static int capacity_in_search(int32_t slot, int32_t mode)
{
    if (s_attackers.state == 0) {
        if (count_all_attackers()) {
            s_attackers.state = 1;
        } else {
            clear_attacker_counts();
            s_attackers.state = -1;
        }
    }
    if (s_attackers.state < 0 || slot < 0 || slot >= ATTACKER_COUNT_SLOTS)
        return paifight_TargetHasAttackCapacity(slot, mode);
    return has_capacity(slot, mode, s_attackers.count[slot]);
}

// The attack search's tests of a craft slot up to the capacity test, in their order: 0 the slot is
// no candidate; 1 it is counted and may win at the distance in *d; 2 it is counted but its
// distance, decoy or type rules it out (*d set). The distance is asked of every counted slot.
static inline __attribute__((always_inline)) int attack_candidate_prefix(int32_t s, const ObjectSlot *o, const Pair &p)
{
    return o && object_matches(s, o, p) && other_group(o) && !excluded(s);
}
static int attack_slot(int32_t s, const Pair &p, int32_t limit, int32_t *d)
{
    const ObjectSlot *o = used(s);
    if (!attack_candidate_prefix(s, o, p) || !pai_IsObjectTargetable(s) || !passes_disable_rule(s, craft_of(o)) ||
        !order_range_ok(s))
        return 0;
    *d = search_distance(s);
    return decoy_far(s, *d) || (o->objectType >= 203 && o->objectType <= 205) || *d >= limit ? 2 : 1;
}
static int turret_search(void)
{
    return (g_paiContext.targetSearchFlags & (PAIFIGHT_SEARCH_TURRET | PAIFIGHT_SEARCH_TURRET_ORIGIN)) != 0;
}
// The least the search distance can be for a slot whose x or y lies `gap` from the origin: the
// range score is never below an axis difference, the rough distance not below about half of one.
static int64_t distance_floor(uint32_t gap, int turret) { return turret ? (int64_t)(gap >> 1) - 2 : (int64_t)gap; }
static int earlier_best(const Best *b, int32_t slot, int32_t distance)
{
    return b->slot == NONE || distance < b->distance || (distance == b->distance && slot < b->slot);
}

// After tests out of slot order: the shared results (the range score, and for a turret search
// the rough distance) as the walk in slot order leaves them. The last slots whose tests wrote
// them are found from the end and tested once more, the earlier first.
static void replay_last_attack_writes(const Pair &p, int32_t limit, int32_t score0, int32_t rough0)
{
    const SlotRange cr = craft_slots();
    const int turret = turret_search();
    g_targetRangeScore = score0;
    g_approxDist = rough0;
    int32_t last_score = NONE, last_rough = turret ? (int32_t)NONE : cr.first - 1;
    // Unused slots fail the first test: the walk back starts at the last used one.
    const int32_t used_end = paisweep_UsedCraftSlotsEnd();
    for (int32_t s = (used_end < cr.end ? used_end : cr.end) - 1;
         s >= cr.first && (last_score == NONE || last_rough == NONE); s--) {
        if (!attack_candidate_prefix(s, used(s), p)) continue;
        const uint32_t writes = g_targetRangeScoreWrites;
        int32_t d;
        const int reached = attack_slot(s, p, limit, &d) != 0;
        if (last_score == NONE && g_targetRangeScoreWrites != writes) last_score = s;
        if (last_rough == NONE && reached) last_rough = s;
    }
    g_targetRangeScore = score0;
    g_approxDist = rough0;
    int32_t d;
    const int32_t a = last_score < last_rough ? last_score : last_rough;
    const int32_t b = last_score < last_rough ? last_rough : last_score;
    if (a >= cr.first) attack_slot(a, p, limit, &d);
    if (b >= cr.first && b != a) attack_slot(b, p, limit, &d);
}

// The craft part of the attack search taken outward from the origin. Ties go to the lower slot as
// in the walk; the count of candidates needs only to tell one from several, so the sweep stops
// once two are counted and no farther slot can win. Returns 0 when the sweep cannot be used (the
// search then walks); else the count k (0, 1, or 2 for several; below 2 every slot was seen), the
// best craft with the capacity of several candidates, and the only candidate when there was one.
struct AttackSweep {
    int32_t k;
    Best best;
    int32_t only, only_result, only_distance;
};
static int sweep_attack_craft(const Pair &p, int32_t limit, AttackSweep *out)
{
    const ObjectSlot *self = used(self_slot());
    if (!self) return 0;
    const int turret = turret_search();
    PaiSweep walk;
    PaiSweepAimers *aimers = aimers_to_list();
    if (!paisweep_BeginListingAimers(&walk, turret ? g_paiContext.gunOriginX : self->worldX,
                                     turret ? g_paiContext.gunOriginY : self->worldY, aimers) ||
        !paisweep_DistancesExact(&walk, turret ? g_paiContext.gunOriginZ : self->worldZ))
        return 0;
    if (aimers) count_listed_attackers(aimers);
    *out = {0, {NONE, 0}, NONE, 0, 0};
    uint32_t floor, gap;
    for (int32_t s; (s = paisweep_Next(&walk, &floor, &gap)) >= 0;) {
        const int64_t bound = out->best.slot == NONE ? (int64_t)limit : (int64_t)out->best.distance;
        if (out->k >= 2 && distance_floor(floor, turret) > bound) break;
        if (out->k >= 2 && distance_floor(gap, turret) > bound) continue;
        int32_t d = 0;
        const int r = attack_slot(s, p, limit, &d);
        if (!r) continue;
        if (++out->k == 1) out->only = s, out->only_result = r, out->only_distance = d;
        if (out->k > 2) out->k = 2;
        if (r == 1 && earlier_best(&out->best, s, d) && capacity_ok(s, 2)) out->best = {s, d};
    }
    return 1;
}

static int static_attack_candidate(int32_t s, const Pair &p)
{
    const ObjectSlot *o = used(s);
    return o && static_marked(o) && object_matches(s, o, p) && !excluded(s) && pai_IsObjectTargetable(s) &&
           order_range_ok(s);
}

// The static slots' part of the attack search after the craft's best.
static int32_t nearest_static_attack_target(const Pair &p, int32_t k, Best best)
{
    const SlotRange sr = static_slots();
    for (int32_t s = sr.first; s < sr.end; s++) {
        if (!static_attack_candidate(s, p)) continue;
        const int32_t d = range_score(s);
        if (nearer(&best, d) && capacity_ok(s, k)) keep_nearer(&best, s, d);
    }
    return best.slot;
}

int32_t paifight_FindNearestAttackOrderTarget(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                              uint8_t value_b)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    if (!start_search(p)) return NONE;
    AttackerCountScope counts;
    const SlotRange cr = craft_slots(), sr = static_slots();
    const int32_t limit = order_plan_is("homing1pln") ? 0x20000 : FAR;
    const int32_t score0 = g_targetRangeScore, rough0 = g_approxDist;
    AttackSweep sweep;
    if (!s_referenceSearches && sweep_attack_craft(p, limit, &sweep)) {
        replay_last_attack_writes(p, limit, score0, rough0);
        int32_t k = sweep.k;
        for (int32_t s = sr.first; s < sr.end && k < 2; s++) k += static_attack_candidate(s, p);
        if (k == 0) return NONE;
        Best best = sweep.best;
        // A single candidate in all is asked the capacity of a single target.
        if (k == 1)
            best = sweep.only != NONE && sweep.only_result == 1 && capacity_ok(sweep.only, 1)
                       ? Best{sweep.only, sweep.only_distance}
                       : Best{NONE, 0};
        return nearest_static_attack_target(p, k, best);
    }
    // The capacity test tells only one candidate from several, so the count stops at two; the
    // walk below tests every slot again in the same order, so stopping leaves no trace.
    int32_t k = 0;
    for (int32_t s = cr.first; s < cr.end && (k < 2 || s_referenceSearches); s++) {
        const ObjectSlot *o = used(s);
        if (o && object_matches(s, o, p) && other_group(o) && !excluded(s) && pai_IsObjectTargetable(s) &&
            passes_disable_rule(s, craft_of(o)) && order_range_ok(s))
            k++;
    }
    for (int32_t s = sr.first; s < sr.end && (k < 2 || s_referenceSearches); s++) k += static_attack_candidate(s, p);
    if (k == 0) return NONE;
    Best best = {NONE, 0};
    for (int32_t s = cr.first; s < cr.end; s++) {
        int32_t d = 0;
        // The capacity count walks every craft: ask it only of a candidate that would win.
        if (attack_slot(s, p, limit, &d) != 1 || !nearer(&best, d) || !capacity_ok(s, k)) continue;
        keep_nearer(&best, s, d);
    }
    return nearest_static_attack_target(p, k, best);
}

int32_t paifight_FindAttackOrderTargetFromOrder(int32_t slot, int32_t region)
{
    return from_order(paifight_FindNearestAttackOrderTarget, slot, region);
}

// A craft that attacks the object or last hit it, as the attacker search takes it.
static int attacks(int32_t j, const CraftRecord *jc, int32_t target)
{
    const AiController *ai = pai_GetEffectiveAIController((CraftRecord *)jc);
    if (pai_PlanIs(ai->orderPlanId, "inspectldr1pln")) return 0;
    const CraftRecord *tc = craft_of(&g_objectTable[target]);
    return (ai->target == target && attacking_maneuver(ai->maneuver)) || (tc && tc->lastHitBySlot == j);
}

static int any_team_attacked(const CraftRecord *c)
{
    for (int32_t t = 0; t < CRAFT_TEAMS; t++)
        if (c->teamMark[t]) return 1;
    return 0;
}

int32_t paifight_FindNearestAttackerOfMatchingTarget(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                                     uint8_t value_b)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    if (!start_search(p)) return NONE;
    AttackerCountScope counts;
    const SlotRange cr = craft_slots();
    const uint8_t flags = g_paiContext.targetSearchFlags;
    const int32_t team = own_team();
    Best best = {NONE, 0};
    for (int32_t i = cr.first; i < cr.end; i++) {
        const ObjectSlot *io = used(i);
        if (!io || !object_matches(i, io, p)) continue;
        if ((flags & PAIFIGHT_SEARCH_TURRET) && io->genus != OBJECT_GENUS_STARFIGHTER) {
            const int32_t w = nearest_warhead_on(i, g_paiContext.targetSearchRange + own_radius());
            if (w != NONE) return w;
        }
        const CraftRecord *ic = craft_of(io);
        if (!ic || !any_team_attacked(ic) || excluded(i)) continue;
        for (int32_t j = cr.first; j < cr.end; j++) {
            const ObjectSlot *jo = used(j);
            const CraftRecord *jc = craft_of(jo);
            if (!jc || !attacks(j, jc, i) || !pai_IsObjectTargetable(j)) continue;
            if (jo->ownerPlayer != -1 && Object_IsFriendlyToTeam(j, team)) continue;
            if (!order_range_ok(j)) continue;
            const int32_t d = search_distance(j);
            if ((flags & PAIFIGHT_SEARCH_TURRET_RANGE) &&
                (d > g_paiContext.targetSearchRange || Object_IsFriendlyToTeam(j, team)))
                continue;
            if (nearer(&best, d) && capacity_ok(j, 255)) keep_nearer(&best, j, d);
        }
    }
    return best.slot;
}

int32_t paifight_FindAttackerOfOrderTargetFromOrder(int32_t slot, int32_t region)
{
    return from_order(paifight_FindNearestAttackerOfMatchingTarget, slot, region);
}

static int uninspected_by_team(const CraftRecord *c, int32_t team)
{
    return team >= 0 && team < CRAFT_TEAMS && c->teamInspection[team] <= 0;
}

int32_t paifight_FindNearestUninspectedOrderTarget(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                                   uint8_t value_b)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    if (!start_search(p)) return NONE;
    AttackerCountScope counts;
    const SlotRange cr = craft_slots();
    const int32_t team = own_team();
    Best best = {NONE, 0};
    for (int32_t s = cr.first; s < cr.end; s++) {
        const ObjectSlot *o = used(s);
        const CraftRecord *c = craft_of(o);
        if (!c || !object_matches(s, o, p) || !other_group(o) || excluded(s) || !pai_IsObjectTargetable(s) ||
            !uninspected_by_team(c, team) || !order_range_ok(s))
            continue;
        const int32_t d = range_score(s);
        if (!decoy_far(s, d) && nearer(&best, d) && capacity_ok(s, 0)) keep_nearer(&best, s, d);
    }
    return best.slot;
}

int32_t paifight_FindInspectOrderTargetFromOrder(int32_t slot, int32_t region)
{
    return from_order(paifight_FindNearestUninspectedOrderTarget, slot, region);
}

int32_t paifight_FindNearestEscortLeaderTarget(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                               uint8_t value_b)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    if (!start_search(p)) return NONE;
    const SlotRange cr = craft_slots();
    const int32_t groups = Mission_FlightGroupCount();
    Best best = {NONE, 0};
    for (int32_t g = 0; g < groups; g++) {
        if (!group_matches(g, p)) continue;
        for (int32_t j = cr.first; j < cr.end; j++) {
            CraftRecord *jc = craft_of(used(j));
            if (!jc) continue;
            const AiController *ai = pai_GetEffectiveAIController(jc);
            if (!pai_PlanIs(ai->orderPlanId, "escortldr1pln") || ai->escortGroup != g || excluded(j) ||
                !pai_IsObjectTargetable(j) || !order_range_ok(j))
                continue;
            const int32_t d = range_score(j);
            if (nearer(&best, d) && capacity_ok(j, 255)) keep_nearer(&best, j, d);
        }
    }
    if (best.slot != NONE) take_target(best.slot, 1);
    return best.slot;
}

int32_t paifight_FindEscortLeaderTargetFromOrder(int32_t slot, int32_t region)
{
    return from_order(paifight_FindNearestEscortLeaderTarget, slot, region);
}

int32_t paifight_searchforclosestingroup(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                         uint8_t value_b)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    if (!start_search(p)) return NONE;
    const SlotRange cr = craft_slots(), sr = static_slots();
    const int32_t groups = Mission_FlightGroupCount();
    Best best = {NONE, 0};
    int32_t best_group = -1;
    for (int32_t g = 0; g < groups; g++) {
        if (!group_matches(g, p)) continue;
        const SlotRange ranges[2] = {cr, sr};
        for (const SlotRange &r : ranges) {
            for (int32_t s = r.first; s < r.end; s++) {
                const ObjectSlot *o = used(s);
                if (!o || o->flightGroup != g) continue;
                const int32_t d = range_score(s);
                if (best.slot == NONE || d < best.distance) best = {s, d}, best_group = g;
            }
        }
    }
    if (best.slot != NONE) g_aiEscortCandidateFgIdx = best_group;
    return best.slot;
}

int32_t paifight_FindNearestMatchingTargetFromOrigin(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                                     uint8_t value_b, int32_t line)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    if (pair_empty(p)) return NONE;
    g_paifightSearchCount++;
    const int32_t origin[3] = {g_paifightSearchOriginX, g_paifightSearchOriginY, g_paifightSearchOriginZ};
    const SlotRange cr = craft_slots(), sr = static_slots();
    Best best = {NONE, 0};
    for (int32_t s = cr.first; s < cr.end; s++) {
        const ObjectSlot *o = used(s);
        const CraftRecord *c = craft_of(o);
        if (!o || !object_matches(s, o, p) || (g_paiContext.searchForDisable && c && !c->systemFlagsWorking) ||
            !pai_IsObjectTargetable(s))
            continue;
        const int32_t d = rough_from(origin, o->worldX, o->worldY, o->worldZ);
        if (line && g_paiContext.craftObject && !clear_line(s)) continue;
        keep_nearer(&best, s, d);
    }
    for (int32_t s = sr.first; s < sr.end; s++) {
        const ObjectSlot *o = used(s);
        if (!o || !object_matches(s, o, p) || !pai_IsObjectTargetable(s)) continue;
        Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)s, 0, 0, 0);
        const int32_t d = rough_from(origin, worldlocx, worldlocy, worldlocz);
        if (line && g_paiContext.craftObject && !clear_line(s)) continue;
        keep_nearer(&best, s, d);
    }
    return best.slot != NONE && best.distance <= 0x10000 ? best.slot : NONE;
}

// Whether testing the slot can leave a trace: the controller lookup of a craft that follows a
// link clears a stale link, and the decoy test of a player's craft measures its range into
// g_targetRangeScore. Every other slot's tests only read.
static int tests_leave_trace(const ObjectSlot *o)
{
    const CraftRecord *c = craft_of(o);
    return c && (c->controllingObject || o->ownerPlayer != -1);
}

// The slots whose tests can leave a trace are few and hardly change, so inside an AI step the
// walks take them from a list made once: every slot whose craft record is on a link or has an
// owning player, used or not (a slot's use coming or going then needs no look; the walk tests the
// listed slots as it tests every slot). Within a step only the writers that count
// g_objectLinkOrOwnerWrites give a slot an owner, a link or other records (a slot copied over
// another, as a jump moves a craft; a craft an arrival makes for a player or a player takes; the
// AI's own stores only clear links), and after one the list is made again; outside a step the
// walk reads every slot.
static struct {
    uint32_t step;    // the step the list was made in (0: none)
    uint32_t writes;  // g_objectLinkOrOwnerWrites then
    const ObjectSlot *table;
    int32_t slots;  // the table's slots then
    int32_t count;
    uint16_t slot[OBJECT_MAX_TABLE_SLOTS];  // in slot order
} s_trace;
static uint32_t s_step, s_steps;  // the step running (0 between steps) and the steps begun

void paifight_BeginStep(void)
{
    if (!++s_steps) s_steps = 1;
    s_step = s_steps;
}
void paifight_EndStep(void) { s_step = 0; }

static int trace_list_current(void)
{
    if (!s_step || g_objectTableSlotCount > OBJECT_MAX_TABLE_SLOTS) return 0;
    if (s_trace.step == s_step && s_trace.writes == g_objectLinkOrOwnerWrites && s_trace.table == g_objectTable &&
        s_trace.slots == g_objectTableSlotCount)
        return 1;
    s_trace.step = s_step, s_trace.writes = g_objectLinkOrOwnerWrites;
    s_trace.table = g_objectTable, s_trace.slots = g_objectTableSlotCount;
    s_trace.count = 0;
    for (int32_t s = 0; s < g_objectTableSlotCount; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        if (tests_leave_trace(o)) s_trace.slot[s_trace.count++] = (uint16_t)s;
    }
    return 1;
}

// The first slot from s on before end whose tests leave a trace; end when there is none.
static int32_t next_trace_slot(int32_t s, int32_t end)
{
    if (!g_objectTable || s >= end) return end;
    if (trace_list_current()) {
        int32_t lo = 0, hi = s_trace.count;
        while (lo < hi) {
            const int32_t mid = (lo + hi) / 2;
            if (s_trace.slot[mid] < s)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (int32_t k = lo; k < s_trace.count && s_trace.slot[k] < end; k++) {
            const ObjectSlot *o = &g_objectTable[s_trace.slot[k]];
            if (o->objectType && tests_leave_trace(o)) return s_trace.slot[k];
        }
        return end;
    }
    // Walked by the slot's address alone (most walks find nothing); the number is worked out for
    // the slot found.
    const ObjectSlot *const table = g_objectTable;
    for (const ObjectSlot *o = &table[s], *e = &table[end]; o < e; o++)
        if (o->objectType && tests_leave_trace(o)) return (int32_t)(o - table);
    return end;
}

// The remaining targets of the pair, counted up to `enough` (0: all). Once enough are found the
// rest of the walk tests only the slots whose tests leave a trace, in the same order, so that the
// world ends as after the whole count.
static int32_t count_remaining(const Pair &p, int32_t enough)
{
    if (s_referenceSearches) enough = 0;
    int32_t n = 0;
    for (int32_t r = 0; r < region_count(); r++) {
        const SlotRange cr = region_slots(r, 0), sr = region_slots(r, 1);
        for (int32_t s = cr.first; s < cr.end; s++) {
            if (enough && n >= enough && (s = next_trace_slot(s, cr.end)) >= cr.end) break;
            const ObjectSlot *o = used(s);
            if (o && o->mobileObject && other_group(o) && object_matches(s, o, p) && pai_IsObjectTargetable(s) &&
                passes_disable_rule(s, craft_of(o)))
                n++;
        }
        for (int32_t s = sr.first; s < sr.end; s++) {
            if (enough && n >= enough && (s = next_trace_slot(s, sr.end)) >= sr.end) break;
            const ObjectSlot *o = used(s);
            if (o && static_marked(o) && group_matches(o->flightGroup, p) && pai_IsObjectTargetable(s)) n++;
        }
    }
    return n ? n : NONE;
}

int32_t paifight_CountRemainingOrderTargets(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                            uint8_t value_b)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    if (pair_empty(p)) return NONE;
    g_paifightSearchCount++;
    return count_remaining(p, 0);
}

// The remaining-target count as far as telling none from some.
static int32_t any_remaining_order_target(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                          uint8_t value_b)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    if (pair_empty(p)) return NONE;
    g_paifightSearchCount++;
    return count_remaining(p, 1);
}

int32_t paifight_CountHiddenInspectTargets(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                           uint8_t value_b)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    if (pair_empty(p)) return NONE;
    g_paifightSearchCount++;
    const int32_t team = own_team();
    int32_t n = 0;
    for (int32_t r = 0; r < region_count(); r++) {
        const SlotRange cr = region_slots(r, 0);
        for (int32_t s = cr.first; s < cr.end; s++) {
            const ObjectSlot *o = used(s);
            const CraftRecord *c = craft_of(o);
            if (c && other_group(o) && object_matches(s, o, p) && pai_IsObjectTargetable(s) &&
                uninspected_by_team(c, team))
                n++;
        }
    }
    return n ? n : NONE;
}

int32_t paifight_HasFutureFgTargets(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b, uint8_t value_b)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    if (pair_empty(p)) return 0;
    const int32_t groups = Mission_FlightGroupCount();
    for (int32_t g = 0; g < groups; g++) {
        const FlightGroupStats *st = &g_missionFgStats[g];
        const int coming = st->inPlay != 0 || g_missionFlightGroups[g].boundPlayer != -1;
        if (coming && group_matches(g, p) && (st->arrived == 0 || st->wavesRemaining != 0)) return 1;
    }
    return 0;
}

static uint8_t order_leader_plan(int32_t slot, int32_t region)
{
    const FlightGroupOrder *o = pai_ContextOrder(slot, region);
    return pai_OrderLeaderPlanId(o ? o->code : 0);
}

static int plan_is_any(uint8_t plan, const char *const *names, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (pai_PlanIs(plan, names[i])) return 1;
    return 0;
}

int32_t paifight_OrderSlotHasRemainingTargets(int32_t slot, int32_t region)
{
    const uint8_t plan = order_leader_plan(slot, region);
    g_paiContext.targetSearchFlags = PAIFIGHT_SEARCH_REMAINING;
    g_paiContext.searchForDisable = (uint8_t)pai_PlanIs(plan, "disableldr1pln");
    if (pai_PlanIs(plan, "capescortersldr1pln")) return paifight_FindEscortLeaderTargetFromOrder(slot, region) != NONE;
    PairSearch count =
        pai_PlanIs(plan, "inspectldr1pln") ? paifight_CountHiddenInspectTargets : any_remaining_order_target;
    return from_order(count, slot, region) != NONE;
}

int32_t paifight_OrderSlotHasFutureTargets(int32_t slot, int32_t region)
{
    const FlightGroupOrder *o = pai_ContextOrder(slot, region);
    return o && (run(paifight_HasFutureFgTargets, pair34(o)) || run(paifight_HasFutureFgTargets, pair12(o)));
}

static const char *const k_attackSearchPlans[] = {"capfreeldr1pln", "disableldr1pln", "followtarget1pln",
                                                  "kamikaze1pln"};

// The search an order plan picks its targets with; the scan also gives "homing1pln" the attack
// search, the order-slot test leaves it to the attacker search.
static int32_t search_for_plan(uint8_t plan, int32_t slot, int32_t region, int with_homing)
{
    if (plan_is_any(plan, k_attackSearchPlans, 4) || (with_homing && pai_PlanIs(plan, "homing1pln")))
        return paifight_FindAttackOrderTargetFromOrder(slot, region);
    if (pai_PlanIs(plan, "capescortersldr1pln")) return paifight_FindEscortLeaderTargetFromOrder(slot, region);
    if (pai_PlanIs(plan, "inspectldr1pln")) return paifight_FindInspectOrderTargetFromOrder(slot, region);
    return paifight_FindAttackerOfOrderTargetFromOrder(slot, region);
}

int32_t paifight_OrderSlotCanTarget(int32_t slot, int32_t region)
{
    const uint8_t plan = order_leader_plan(slot, region);
    g_paiContext.targetSearchFlags = 7;
    g_paiContext.searchForDisable = (uint8_t)pai_PlanIs(plan, "disableldr1pln");
    return search_for_plan(plan, slot, region, 0) != NONE;
}

int32_t paifight_SelectTargetComponentMesh(int32_t target)
{
    const ObjectSlot *t = used(target);
    if (!t || !in_range(craft_slots(), target)) return 0;
    const int32_t meshes = ModelMesh_GetObjectTypeMeshCount(t->objectType);
    if (t->objectType == 140) {
        Best best = {NONE, 0};
        for (int32_t m = 0; m < meshes; m++) {
            if ((ModelMesh_GetObjectTypeMeshType(t->objectType, m) & ~2) != 1) continue;
            const uint32_t d = Object_DirectionAndDistanceToMeshCenter(self_slot(), target, m);
            if (d < 16777216u) keep_nearer(&best, m, (int32_t)d);
        }
        return best.slot == NONE ? 0 : best.slot;
    }
    int32_t count = 0;
    for (int32_t m = 0; m < meshes; m++)
        if ((ModelMesh_GetObjectTypeMeshType(t->objectType, m) & ~2) == 1) count++;
    if (!count) return 0;
    int32_t pick = GameRandRange(count);
    for (int32_t m = 0; m < meshes; m++)
        if ((ModelMesh_GetObjectTypeMeshType(t->objectType, m) & ~2) == 1 && pick-- == 0) return m;
    return 0;
}

int32_t paifight_CanCountStunwaveAsRocket(int32_t target, int32_t warhead_type, int32_t wanted_class, int32_t no_target)
{
    if (g_missionFormatVersion < 14 || warhead_type != STUNWAVE || wanted_class != 2) return 0;
    if (target == NONE || no_target) return 1;
    const CraftRecord *c = craft_of(used(target));
    return !c || c->pulseDisabledTicks < 1180;
}

// ---- Orders that pick the craft's own target

static int player_target_given(int16_t pt) { return (uint16_t)pt != OBJECT_SLOT_NONE && pt != PLAYER_GO_COMMAND; }

// A player's given target is taken while targetable (1); one that is not is forgotten (0).
static int take_player_target(void)
{
    AiController *ai = g_paiContext.controller;
    if (!player_target_given(ai->playerTarget)) return 0;
    if (pai_IsObjectTargetable((uint16_t)ai->playerTarget)) {
        take_target((uint16_t)ai->playerTarget, 1);
        return 1;
    }
    ai->playerTarget = -1;
    return 0;
}

static int context_ready(void)
{
    return g_paiContext.controller && g_paiContext.craftRecord && g_paiContext.craftObject && g_objectTable;
}

int32_t paifight_scanfortargetorder(void)
{
    AiController *ai = g_paiContext.controller;
    if (!context_ready() || ai->maneuver != g_paiContext.planManeuver) return 0;
    if (take_player_target()) return 1;
    g_paiContext.searchForDisable = (uint8_t)order_plan_is("disableldr1pln");
    g_paiContext.targetSearchFlags = 7;
    const int32_t found = search_for_plan(ai->orderPlanId, g_paiContext.orderSlot, g_paiContext.region, 1);
    if (found == NONE) return 0;
    take_target(found, 1);
    return 1;
}

int32_t paifight_scanforplayertargettypeorder(void)
{
    if (!context_ready()) return 0;
    CraftRecord *c = g_paiContext.craftRecord;
    const int32_t found = paifight_FindNearestAttackOrderTarget(2, (uint8_t)Craft_GetPlayerTargetType(c), 0, 12,
                                                                (uint8_t)Craft_GetPlayerTargetTeam(c));
    if (found == NONE) return 0;
    take_target(found, 1);
    g_paiContext.controller->playerTarget = (int16_t)found;
    return 1;
}

int32_t paifight_scanforplayerinspecttypeorder(void)
{
    if (!context_ready()) return 0;
    CraftRecord *c = g_paiContext.craftRecord;
    const int32_t found = paifight_FindNearestUninspectedOrderTarget(2, (uint8_t)Craft_GetPlayerTargetType(c), 0, 12,
                                                                     (uint8_t)Craft_GetPlayerTargetTeam(c));
    if (found == NONE) return 0;
    take_target(found, 1);
    return 1;
}

// Another craft of the group already has the object as its target.
static int group_mate_targets(int32_t target)
{
    const SlotRange r = craft_slots();
    for (int32_t s = r.first; s < r.end; s++) {
        const ObjectSlot *o = used(s);
        CraftRecord *c = craft_of(o);
        if (!c || s == self_slot() || o->flightGroup != g_paiContext.flightGroup) continue;
        if (pai_GetEffectiveAIController(c)->target == target) return 1;
    }
    return 0;
}

int32_t paifight_coverleaderorder(void)
{
    if (!context_ready() || g_paiContext.leaderSlot == -1) return 0;
    const CraftRecord *leader = Object_LiveCraft(g_paiContext.leaderSlot);
    if (!leader || leader->state != 0) return 0;
    const int32_t a = (uint16_t)leader->lastAttacker;
    const ObjectSlot *ao = a == OBJECT_SLOT_NONE ? nullptr : used(a);
    if (!ao || ao->genus >= OBJECT_GENUS_UTILITY_CRAFT) return 0;
    const int32_t group = g_paiContext.flightGroup;
    const int bound = group < MISSION_MAX_FLIGHT_GROUPS && g_missionFlightGroups[group].boundPlayer != -1;
    if (bound && excluded(a)) return 0;
    if (group_mate_targets(a)) return 0;
    take_target(a, 0);
    return 1;
}

// The last craft slot that a craft of the leading player attacked and that is hostile to the
// leader's team.
static int32_t player_leader_choice(int32_t owner, int32_t leader_team)
{
    const SlotRange r = craft_slots();
    int32_t found = NONE;
    for (int32_t i = r.first; i < r.end; i++) {
        const ObjectSlot *o = used(i);
        const CraftRecord *c = craft_of(o);
        if (!c || c->lastAttacker == -1) continue;
        const ObjectSlot *by = used((uint16_t)c->lastAttacker);
        if (!by || by->ownerPlayer != owner || !Object_IsHostileToTeam(i, leader_team) || excluded(i)) continue;
        if (g_paiContext.searchForDisable && !c->systemFlagsWorking) continue;
        found = i;
    }
    return found;
}

static int spread_candidate(int32_t d, const ObjectSlot *c_obj, int match_order)
{
    const ObjectSlot *o = used(d);
    if (!o || o->flightGroup != c_obj->flightGroup || excluded(d)) return 0;
    if (!pai_IsObjectTargetableNearCurrentPoint(self_slot(), d, 1)) return 0;
    return !match_order || pai_CurrentOrderTargetsMatchObject(d);
}

// The wingmen spread over the chosen target's flight group by their formation positions.
static int32_t spread_over_group(int32_t c)
{
    const ObjectSlot *co = &g_objectTable[c];
    const int match_order =
        order_plan_is("capfreeldr1pln") || order_plan_is("disableldr1pln") || order_plan_is("kamikaze1pln");
    const SlotRange cr = craft_slots();
    if (in_range(cr, c)) {
        const int32_t n = cr.end - cr.first;
        int32_t start = c + g_paiContext.craftRecord->craftNumber;
        if (start >= cr.end) start = cr.first;
        for (int32_t k = 0; k < n; k++) {
            const int32_t d = cr.first + (start - cr.first + k) % n;
            const CraftRecord *dc = craft_of(used(d));
            if (!dc || !passes_disable_rule(d, dc)) continue;
            if (spread_candidate(d, co, match_order)) return d;
        }
        return NONE;
    }
    const SlotRange sr = static_slots();
    const int32_t n = sr.end - sr.first;
    if (n <= 0 || !in_range(sr, c)) return NONE;
    for (int32_t k = 1; k <= n; k++) {
        const int32_t d = sr.first + (c - sr.first + k) % n;
        const ObjectSlot *o = used(d);
        if (!o || (g_paiContext.searchForDisable && o->strength == 0)) continue;
        if (spread_candidate(d, co, 1)) return d;
    }
    return NONE;
}

int32_t paifight_followleadatkorder(void)
{
    if (!context_ready()) return 0;
    AiController *ai = g_paiContext.controller;
    g_paiContext.searchForDisable = (uint8_t)order_plan_is("disableldr1pln");
    if (g_paiContext.leaderSlot == -1) return 0;
    const ObjectSlot *lo = used(g_paiContext.leaderSlot);
    CraftRecord *leader = craft_of(lo);
    if (!leader) return 0;
    const int32_t owner = lo->ownerPlayer;
    const AiController *lc = pai_GetEffectiveAIController(leader);
    const int leader_attacks = lc->maneuver == MANEUVER_ATTACK || lc->maneuver == MANEUVER_ROCKET_ATTACK;
    if (owner == -1 && !leader_attacks) return 0;
    if (player_target_given(ai->playerTarget)) {
        const int32_t pt = (uint16_t)ai->playerTarget;
        if (pai_IsObjectTargetable(pt)) {
            if (owner != -1 && range_score(pt) > 0x50000) return 0;
            take_target(pt, 1);
            return 1;
        }
        ai->playerTarget = -1;
    }
    const int32_t c =
        owner == -1 ? (int32_t)lc->target : player_leader_choice(owner, Object_GetTeam(g_paiContext.leaderSlot));
    if (c == NONE || c >= 0x8000 || !used(c)) return 0;
    const int32_t d = spread_over_group(c);
    if (d == NONE) return 0;
    take_target(d, 1);
    return 1;
}

int32_t paifight_checkescortorder(void)
{
    if (!context_ready()) return 0;
    AiController *ai = g_paiContext.controller;
    ai->escortGroup = 255;
    const FlightGroupOrder *o = pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
    if (!o) return 0;
    int32_t found = run(paifight_searchforclosestingroup, pair34(o));
    if (found == NONE) found = run(paifight_searchforclosestingroup, pair12(o));
    if (found != NONE) ai->escortGroup = (uint8_t)g_aiEscortCandidateFgIdx;
    return 0;
}

static const int32_t k_escortResponseRange[4] = {0x40000, 0x18000, 0, 0x60000};

int32_t paifight_escorttargetorder(void)
{
    if (!context_ready()) return 0;
    AiController *ai = g_paiContext.controller;
    if (ai->maneuver != g_paiContext.planManeuver) return 0;
    if (take_player_target()) return 1;
    const FlightGroupOrder *o = pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
    const uint8_t v = o ? o->variables[1] : 4;
    const int32_t range = v < 4 ? k_escortResponseRange[v] : 0;
    const SlotRange r = craft_slots();
    Best best = {NONE, 0};
    for (int32_t j = r.first; j < r.end; j++) {
        CraftRecord *jc = craft_of(used(j));
        if (!jc || j == self_slot()) continue;
        const AiController *jai = pai_GetEffectiveAIController(jc);
        if (!attacking_maneuver(jai->maneuver) || jai->target >= 0x8000) continue;
        const ObjectSlot *t = used(jai->target);
        if (!t || t->flightGroup != ai->escortGroup || !paifight_TargetHasAttackCapacity(j, 255)) continue;
        const int32_t d = range_score(j);
        if (d < range) keep_nearer(&best, j, d);
    }
    if (best.slot == NONE) return 0;
    take_target(best.slot, 1);
    return 1;
}

// ---- Fighter fire

static void clear_laser_requests(CraftRecord *c)
{
    for (int32_t g = 0; g < 3; g++) c->fireLink[g] = 0;
}

static int32_t damage_against(int32_t type, uint8_t genus)
{
    const int32_t d = Projectile_Damage(type);
    return genus == OBJECT_GENUS_STARSHIP || genus == OBJECT_GENUS_STATION        ? d / 16
           : genus == OBJECT_GENUS_LARGE_CRAFT || genus == OBJECT_GENUS_CONTAINER ? d / 4
                                                                                  : d;
}

// What the warheads already homing on the target bring: damage, ion points, the count aiming at
// the aimed component, and the count of the wanted class (a Stunwave counting 8 where it stands
// in for a rocket).
struct HomingTally {
    int64_t damage;
    int32_t ion, same_component, of_class;
};
static HomingTally homing_tally(int32_t target, uint8_t genus, int32_t wanted, int guided_only)
{
    HomingTally t = {0, 0, 0, 0};
    const SlotRange r = projectile_slots();
    const int16_t component = g_paiContext.controller->targetComponent;
    const CraftRecord *tc = craft_of(used(target));
    for (int32_t s = r.first; s < r.end; s++) {
        const ObjectSlot *p = used(s);
        if (!p || (guided_only && !Object_GenusIsProjectile(p->genus)) || !homes_on(p, target)) continue;
        if (p->objectType == ION_WARHEAD)
            t.ion += 30;
        else
            t.damage += damage_against(p->objectType, genus);
        const WarheadGuidance *g = guidance_of(p);
        if (tc && component >= 0 && component < CRAFT_COMPONENT_HP && g->targetMesh == (uint16_t)component &&
            tc->componentHp[component] != 0xFF)
            t.same_component++;
        if (Projectile_WarheadClass(p->objectType) == wanted) t.of_class++;
        if (paifight_CanCountStunwaveAsRocket(target, p->objectType, wanted, 1)) t.of_class += 8;
    }
    return t;
}

static void readiness_decay(CraftRecord *c)
{
    const int32_t r = (int32_t)c->lockTimer - g_paiContext.controller->thinkInterval;
    c->lockTimer = (int16_t)(r < 0 ? 0 : r);
}

static const ModelDef *def_of(const CraftRecord *c)
{
    return c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

// A warhead system's launcher mounts, clamped to the craft's mounts.
static int launcher_range(const CraftRecord *c, int32_t k, int32_t *first, int32_t *last)
{
    const ModelDef *d = def_of(c);
    if (!d || k < 0 || k > 1) return 0;
    *first = d->launcher_first[k];
    *last = d->launcher_last[k] < CRAFT_WEAPONS ? d->launcher_last[k] : (int32_t)CRAFT_WEAPONS - 1;
    return *first <= *last;
}

static int system_armed(const CraftRecord *c, int32_t k)
{
    int32_t first, last;
    if (!launcher_range(c, k, &first, &last)) return 0;
    for (int32_t j = first; j <= last; j++)
        if (c->weapon[j].ammunition) return 1;
    return 0;
}

int32_t paifight_WarheadSystemArmed(const CraftRecord *c, int32_t system) { return c && system_armed(c, system); }

struct WarheadWish {
    int32_t wanted_class, homing_limit, launch_limit, distance_limit;
    int eligible[2];
};

static WarheadWish warhead_wish(const ObjectSlot *t, const CraftRecord *c)
{
    const int fmt14 = g_missionFormatVersion >= 14;
    const uint8_t g = t->genus;
    const int heavy = g == 19 || (g >= 3 && g <= 5) || g == 17 || (g == 1 && fmt14);
    WarheadWish w = {heavy ? 2 : 1,
                     heavy ? 16 : 2,
                     heavy ? 6 : 1,
                     heavy ? (g_paiContext.skillClass == 2 ? 244332 : 203610) : 101805,
                     {0, 0}};
    const FlightGroupOrder *o = pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
    const int capfree = order_plan_is("capfreeldr1pln") && o;
    if (capfree && o->variables[2] == 2) w.wanted_class = 0;
    for (int32_t k = 0; k < 2 && k < c->launcherGroups; k++) {
        const int32_t type = c->warheadTypes[k];
        w.eligible[k] = w.wanted_class != 0 && (Projectile_WarheadClass(type) == w.wanted_class ||
                                                (fmt14 && w.wanted_class == 2 && type == STUNWAVE));
        if (capfree && o->variables[2] == 1) w.eligible[k] = 1;
    }
    return w;
}

static void radio_warhead_attack(uint8_t genus)
{
    const int fmt14 = g_missionFormatVersion >= 14;
    if (!((genus >= OBJECT_GENUS_LARGE_CRAFT && genus <= OBJECT_GENUS_STATION) || genus == OBJECT_GENUS_CONTAINER ||
          (genus == OBJECT_GENUS_SMALL_CRAFT && fmt14)))
        return;
    const int32_t local = g_localPlayer;
    const int32_t local_team = local >= 0 && local < MISSION_MAX_PLAYERS ? g_players[local].team : -1;
    if (!Object_IsHostileToTeam(self_slot(), local_team)) {
        fsfx_speakorderack(local, self_slot(), 9, -1, 0xFFFF, 0xFFFF);
    } else if (!g_fsfxEnemyWarheadAttackCalloutPlayed) {
        fsfx_speakorderack(local, -1, 34, 4, 0xFFFF, 0xC000);
        g_fsfxEnemyWarheadAttackCalloutPlayed = 1;
    }
}

static void launch_warheads(int32_t target, CraftRecord *tc, const WarheadWish &w, int disable)
{
    CraftRecord *c = g_paiContext.craftRecord;
    AiController *ai = g_paiContext.controller;
    const int hurt = c->hullDamage >= c->hullValueB;
    for (int32_t k = 0; k < 2 && k < c->launcherGroups; k++) {
        if (Craft_GetWarheadReload(c, k) != 0 || !w.eligible[k]) continue;
        if (c->warheadTypes[k] == STUNWAVE && tc->pulseDisabledTicks >= 1180) continue;
        int32_t first, last;
        const int paired = launcher_range(c, k, &first, &last) && first < last;
        const int salvo = g_missionHeader.missionKind == 5 || (g_paiContext.skillClass == 2 && hurt && !disable);
        c->weaponSet[k] = salvo                                                                     ? 3
                          : paired && c->weapon[first].ammunition < c->weapon[first + 1].ammunition ? 0x81
                                                                                                    : 1;
        if (ai->targetComponent == -1) ai->targetComponent = (int16_t)paifight_SelectTargetComponentMesh(target);
        laser_firerocketsystem(self_slot(), k);
        c->warheadsFired++;
        const int32_t team = own_team();
        if (team >= 0 && team < CRAFT_TEAMS) tc->teamMark[team] = 1;
    }
}

// Step 6 of the fire order: the warheads, for a craft target without a decoy.
static void consider_warheads(int32_t target, uint16_t heading_error, uint16_t pitch_error, uint32_t distance)
{
    CraftRecord *c = g_paiContext.craftRecord;
    AiController *ai = g_paiContext.controller;
    const ObjectSlot *t = &g_objectTable[target];
    CraftRecord *tc = craft_of(t);
    const WarheadWish w = warhead_wish(t, c);
    if (!(w.eligible[0] && system_armed(c, 0)) && !(w.eligible[1] && system_armed(c, 1))) {
        c->lockTimer = 0;
        return;
    }
    const int disable = disable_plan();
    int64_t strength = (int64_t)tc->shieldBank[0] + ((int64_t)tc->hullStrength - tc->hullDamage);
    HomingTally h = homing_tally(target, t->genus, w.wanted_class, 0);
    if (disable) {
        strength = t->genus <= OBJECT_GENUS_SMALL_CRAFT ? 0 : tc->shieldBank[0];
        for (int32_t k = 0; k < 2 && k < c->launcherGroups; k++) {
            if (!w.eligible[k]) continue;
            if (c->warheadTypes[k] == ION_WARHEAD)
                h.ion += 5;
            else
                h.damage += damage_against(c->warheadTypes[k], t->genus);
        }
    }
    const ModelDef *own = def_of(c);
    const int32_t ion_limit = (own ? own->systemStrength : 0) - c->ionLevel;
    if (h.damage >= strength && (!disable || h.ion == 0 || h.ion >= ion_limit)) return readiness_decay(c);
    if (h.same_component > 2 || h.of_class >= w.homing_limit) return readiness_decay(c);
    const int in_position = ai->maneuver == MANEUVER_ROCKET_ATTACK && c->pulseDisabledTicks == 0 &&
                            !Craft_WeaponsDisrupted(c) && c->warheadsFired < w.launch_limit && heading_error < 0x300 &&
                            pitch_error < 0x300 && distance < (uint32_t)w.distance_limit;
    if (!in_position) return readiness_decay(c);
    clear_laser_requests(c);
    radio_warhead_attack(t->genus);
    int32_t readiness = (uint16_t)c->lockTimer, threshold;
    if (g_paiContext.skillClass == 2) {
        readiness += ai->thinkInterval;
        threshold = c->hullDamage >= c->hullValueB ? 708 : 1416;
    } else {
        readiness += ai->thinkInterval * 3 / 4;
        threshold = (g_paiContext.skillClass + 1) * 472;
    }
    c->lockTimer = (int16_t)(readiness > 0xFFFF ? 0xFFFF : readiness);
    if (readiness >= threshold) launch_warheads(target, tc, w, disable);
}

// The laser request of group g (step 5), and whether it switches the bursts to single shots.
static uint8_t group_request(int32_t g, uint8_t m, int32_t target, int *single)
{
    const CraftRecord *c = g_paiContext.craftRecord;
    const AiController *ai = g_paiContext.controller;
    const ObjectSlot *t = &g_objectTable[target];
    const CraftRecord *tc = in_range(craft_slots(), target) ? craft_of(t) : nullptr;
    const int disable = disable_plan();
    const int shields_up = tc && tc->shieldBank[0] != 0;
    if (c->weaponTypes[g] == ION_CANNON) {
        if (ai->targetPicked == 0) return shields_up ? m : 0;
        if (disable) return ai->targetPicked == 1 ? m : 0;
        return g_missionHeader.missionKind == 4 && shields_up ? m : 0;
    }
    if (ai->targetPicked == 0 || !disable) return m;
    if (!shields_up || homing_tally(target, t->genus, 0, 1).damage >= tc->shieldBank[0]) return 0;
    *single = 1;
    return m;
}

int32_t paifight_fightershootorder(void)
{
    if (!context_ready()) return 0;
    CraftRecord *c = g_paiContext.craftRecord;
    const ObjectSlot *o = g_paiContext.craftObject;
    const AiController *ai = g_paiContext.controller;
    if (!c->systemFlagsWorking) return 0;
    const int32_t target = ai->target;
    if (!pai_IsObjectTargetable(target)) {
        clear_laser_requests(c);
        return 0;
    }
    const ObjectSlot *t = &g_objectTable[target];
    const int32_t skill = g_paiContext.skillClass > 2 ? 2 : g_paiContext.skillClass;
    int32_t range = g_aiFighterShootMaxRangeBySkill[skill];
    if (target >= g_regionMainObjectSlotStart && target < g_regionMainObjectSlotEnd && t->mobileObject) {
        if (t->mobileObject->speed > 25) {
            const uint16_t a = paiman_AngleDistance(t->yaw, o->yaw);
            range -= a < 0x2000 ? 0x4000 : a < 0x5000 ? 0x2000 : 0;
        }
        if (t->genus == OBJECT_GENUS_STARSHIP || t->genus == OBJECT_GENUS_STATION) range += 0x6000;
    }
    pai_CalcAnglesToAimPoint();
    const uint16_t eh = paiman_AngleDistance(trig2_xyangle, o->yaw), ep = paiman_AngleDistance(targetPitch, o->pitch);
    const uint32_t distance = trig2_polardistance;
    const uint16_t e = eh > ep ? eh : ep;
    const uint16_t cone = g_missionHeader.missionKind == 5 ? 0x3000 : 0x800;
    uint8_t m = 0, s = 0;
    if (e < cone && (int64_t)distance < range) {
        m = distance <= 0x1FFF ? 3 : distance < 0x4000 ? 2 : 1;
        s = g_aiFighterShootLinkSlot3ValueBySkill[skill];
    }
    c->laserLink = 0;
    const uint8_t tg = t->genus;
    if ((o->genus == OBJECT_GENUS_STARFIGHTER || o->objectType == 51) &&
        (tg <= 2 || tg == 8 || tg == 9 || tg == 18 || tg == 19)) {
        const ModelDef *d = def_of(c);
        const uint8_t mode = d ? d->link_kind : 0;
        c->laserLink = mode == 1 ? 2 : mode == 2 ? 4 : 0;
    }
    int single = 0;
    const int32_t groups = c->laserGroups < 3 ? c->laserGroups : 3;
    for (int32_t g = 0; g < groups; g++) {
        c->fireLink[g] = group_request(g, m, target, &single);
        if (single) s = 1;
        c->burstShots[g] = s;
    }
    if (in_range(craft_slots(), target) && craft_of(t) && !Object_HasActiveDecoyBeam(target))
        consider_warheads(target, eh, ep, distance);
    return 0;
}

// ---- Turret gunnery and missile defence

static int group_status_is(uint8_t status)
{
    const int32_t g = g_paiContext.flightGroup;
    if (g >= MISSION_MAX_FLIGHT_GROUPS) return 0;
    return g_missionFlightGroups[g].status == status || g_missionFlightGroups[g].status2 == status;
}

// The mount's origin: the craft's position plus its hardpoint turned into world axes (twice the
// offset for type 139), or the craft's position for a craft whose weapons sit on its hull. It
// becomes the search origin, the context's gun origin and the start of the line checks.
static void set_mount_origin(int32_t mount)
{
    const ObjectSlot *o = g_paiContext.craftObject;
    const ModelDef *d = def_of(g_paiContext.craftRecord);
    int32_t x = o->worldX, y = o->worldY, z = o->worldZ;
    if (!g_paiContext.modelTypeFlag && d && mount >= 0 && mount < MODEL_DEF_RACKS) {
        const ModelRackHardpoint *hp = &d->rackHardpoints[mount];
        pai_calcrotatedpoint(self_slot(), hp->first, hp->third, hp->second);
        const int32_t k = o->objectType == 139 ? 2 : 1;
        x += k * g_rotatedX, y += k * g_rotatedY, z += k * g_rotatedZ;
    }
    g_paifightSearchOriginX = g_paiContext.gunOriginX = x;
    g_paifightSearchOriginY = g_paiContext.gunOriginY = y;
    g_paifightSearchOriginZ = g_paiContext.gunOriginZ = z;
}

static int32_t mount_range(const WeaponMount *w)
{
    const ModelDef *d = def_of(g_paiContext.craftRecord);
    const int32_t r = d && w->group < MODEL_DEF_LASER_SLOTS ? d->mountRange[w->group] : 0;
    return r ? r : 0x10000;
}

static void assign_mount(int32_t i, int32_t slot)
{
    WeaponMount *w = &g_paiContext.craftRecord->weapon[i];
    w->rackTargetTime = (int16_t)(w->rackTargetTime + 472);
    w->turretTarget = (int16_t)slot;
    if (w->rackReload < 1) w->rackReload = (int16_t)((i & 7) * 11);
}

static int turret_kind(uint8_t kind) { return kind == 4 || kind == 5; }
static int heavy_skips(const WeaponMount *w, const ObjectSlot *o, int32_t distance)
{
    return w->kind == 5 && o->genus <= OBJECT_GENUS_SMALL_CRAFT && distance < 0x10000;
}
static int32_t mount_count(const CraftRecord *c)
{
    return c->weaponCount < CRAFT_WEAPONS ? c->weaponCount : (int32_t)CRAFT_WEAPONS;
}

// Whether the order plan lets a turret answer its attacker.
static int plan_allows_attacker(int32_t e)
{
    const AiController *ai = g_paiContext.controller;
    if (order_plan_is("board2pln")) return ai->target != e;
    if (order_plan_is("disableldr1pln") && ai->target == e) {
        const CraftRecord *ec = craft_of(used(e));
        return ec && ec->shieldBank[0] != 0;
    }
    return 1;
}

// A craft that fires at the searching craft: its attack manoeuvre or one of its turrets.
static int attacks_self(const CraftRecord *jc)
{
    const AiController *ai = pai_GetEffectiveAIController((CraftRecord *)jc);
    if (ai->target == self_slot() && (ai->maneuver == MANEUVER_ATTACK || ai->maneuver == MANEUVER_ROCKET_ATTACK) &&
        !pai_PlanIs(ai->orderPlanId, "inspectldr1pln"))
        return 1;
    const int32_t n = mount_count(jc);
    for (int32_t i = 0; i < n; i++)
        if (jc->weapon[i].kind > 3 && (uint16_t)jc->weapon[i].turretTarget == self_slot()) return 1;
    return 0;
}

// Step d of the self-defence: the nearest attacker, small craft before large ones.
static int32_t nearest_attacker_for_mount(const WeaponMount *w, int32_t range)
{
    const SlotRange r = craft_slots();
    Best small = {NONE, 0}, large = {NONE, 0};
    for (int32_t j = r.first; j < r.end; j++) {
        const ObjectSlot *jo = used(j);
        const CraftRecord *jc = craft_of(jo);
        if (!jc || j == self_slot() || !attacks_self(jc) || !pai_IsObjectTargetable(j)) continue;
        int32_t d = rough_from_gun(jo);
        if (d > range || heavy_skips(w, jo, d)) continue;
        if (g_paiContext.modelTypeFlag)
            d += mount_penalty(j);
        else if (!clear_line(j))
            continue;
        keep_nearer(jo->genus >= OBJECT_GENUS_LARGE_CRAFT && jo->genus <= OBJECT_GENUS_STATION ? &large : &small, j, d);
    }
    if (small.slot != NONE) return small.slot;
    return w->kind == 4 ? large.slot : NONE;
}

static void defend_with_mount(int32_t i)
{
    CraftRecord *c = g_paiContext.craftRecord;
    AiController *ai = g_paiContext.controller;
    WeaponMount *w = &c->weapon[i];
    w->turretTarget = -1;
    w->ammunition = 0;
    w->lastMesh = w->lastVertex = 0xFF;
    if (c->state == 3 || !c->systemFlagsWorking || c->pulseDisabledTicks) return;
    set_mount_origin(i);
    const int32_t range = mount_range(w) + own_radius();
    const int32_t e = c->lastAttacker == -1 ? (int32_t)NONE : (int32_t)(uint16_t)c->lastAttacker;
    if (e != NONE && !pai_IsObjectTargetable(e)) {
        c->lastAttacker = -1;
    } else if (e != NONE) {
        const ObjectSlot *eo = &g_objectTable[e];
        const int32_t raw = rough_from_gun(eo);
        if (!heavy_skips(w, eo, raw) && raw + mount_penalty(e) <= range &&
            (g_paiContext.modelTypeFlag || clear_line(e)) && plan_allows_attacker(e)) {
            assign_mount(i, e);
            return;
        }
    }
    if (w->kind == 4) {
        const int32_t warhead = nearest_warhead_on(self_slot(), range);
        if (warhead != NONE) {
            assign_mount(i, warhead);
            return;
        }
    }
    const int32_t j = nearest_attacker_for_mount(w, range);
    if (j == NONE) return;
    if (order_plan_is("disableldr1pln") && j == ai->target) {
        const CraftRecord *jc = craft_of(used(j));
        if (!jc || jc->shieldBank[0] == 0) return;
    }
    assign_mount(i, j);
}

// The first warhead with active guidance that aims at the craft and is close to it.
static int32_t incoming_threat(void)
{
    const SlotRange r = projectile_slots();
    const int32_t near = g_aiWarheadThreatRangeBySkill[g_paiContext.skillClass > 2 ? 2 : g_paiContext.skillClass];
    for (int32_t s = r.first; s < r.end; s++) {
        const ObjectSlot *p = used(s);
        const WarheadGuidance *g = p ? guidance_of(p) : nullptr;
        if (!g || !g->homingLevel || g->targetSlot != self_slot()) continue;
        const int32_t range = p->objectType == 287 || p->objectType == 292 ? 3 * near : near;
        if (pai_IsObjectWithinCurrentPointRange(s, range)) return s;
    }
    return NONE;
}

static int flare_on(int32_t warhead)
{
    const SlotRange r = projectile_slots();
    for (int32_t s = r.first; s < r.end; s++) {
        const ObjectSlot *p = used(s);
        const WarheadGuidance *g = p ? guidance_of(p) : nullptr;
        if (p && p->objectType == FLARE && g && g->homingLevel && g->targetSlot == warhead) return 1;
    }
    return 0;
}

enum { CHAFF_SECONDS = 10 };

static void launch_countermeasures(void)
{
    CraftRecord *c = g_paiContext.craftRecord;
    if (g_paiContext.craftObject->genus != OBJECT_GENUS_STARFIGHTER || !c->countermeasureType ||
        !c->countermeasureCount)
        return;
    const int32_t threat = incoming_threat();
    if (threat == NONE || !(c->systemFlagsWorking & 0x02)) return;
    if (c->countermeasureType == 1) {
        if (c->countermeasureSeconds != 0) return;
        c->countermeasureSeconds = CHAFF_SECONDS;
        if (!group_status_is(STATUS_UNLIMITED)) c->countermeasureCount--;
    } else if (c->countermeasureType == 2 && !flare_on(threat) && c->countermeasureCooldown == 0) {
        laser_createcountermeasureprojectile(self_slot(), FLARE);
    }
}

int32_t paifight_gunnerselfdefenseorder(void)
{
    if (!context_ready()) return 0;
    CraftRecord *c = g_paiContext.craftRecord;
    g_paiContext.searchForDisable = 0;
    if (!group_status_is(STATUS_TURRETS_IDLE)) {
        const int32_t n = mount_count(c);
        for (int32_t i = 0; i < n; i++)
            if (turret_kind(c->weapon[i].kind) && c->weapon[i].rackTargetTime <= 0) defend_with_mount(i);
    }
    launch_countermeasures();
    return 0;
}

void paifight_BuildGunnerTargetCandidateSet(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                            uint8_t value_b, int32_t set)
{
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    const SlotRange r = craft_slots();
    const int32_t which = set ? 1 : 0;
    // An empty pair matches nothing, and the tests before the match only read.
    const int empty = pair_empty(p) || !g_objectTable;
    const int32_t end = r.end < PAIFIGHT_CANDIDATE_SLOTS ? r.end : (int32_t)PAIFIGHT_CANDIDATE_SLOTS;
    // The set is written through a pointer that nothing else reads or writes meanwhile, so that
    // its byte stores do not make every test reload the table and the pair.
    uint8_t *__restrict mark = &g_paifightGunnerTargetCandidateSet[which];
    // The slots past the last used one are unused and so unmarked.
    const int32_t used_end = empty ? r.first : paisweep_UsedCraftSlotsEnd();
    const int32_t tested_end = used_end < end ? used_end : end;
    int32_t s = r.first;
    for (; s < tested_end; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        mark[s * 2] = o->objectType && object_matches(s, o, p) && passes_disable_rule(s, craft_of(o)) &&
                      pai_IsObjectTargetable(s);
    }
    for (; s < end; s++) mark[s * 2] = 0;
}

// From format 14 on a turret holds fire when a friendly craft nearer than the target stands in
// the line to it.
static int friendly_in_line(int32_t result, int32_t distance)
{
    const SlotRange r = craft_slots();
    const int32_t team = own_team();
    const ObjectSlot *self = g_paiContext.craftObject;
    const int still = !self->mobileObject || self->mobileObject->speed == 0;
    CraftRecord *saved = g_curCraft;
    int blocked = 0;
    for (int32_t k = r.first; k < r.end && !blocked; k++) {
        const ObjectSlot *ko = used(k);
        if (!ko || k == result || k == self_slot() || !Object_IsFriendlyToTeam(k, team)) continue;
        if (!still && Object_GenusIsSmallCraft(ko->genus)) continue;
        if (rough_from_gun(ko) - radius_of(ko->objectType) > distance) continue;
        blocked = line_blocked_by(k, result);
    }
    g_curCraft = saved;
    return blocked;
}

int32_t paifight_FindNearestGunnerTargetInCandidateSet(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                                       uint8_t value_b, int32_t set)
{
    if (!context_ready()) return NONE;
    g_paifightSearchCount++;
    const Pair p = {type_a, value_a, or_flag, type_b, value_b};
    const int32_t limit = g_paiContext.targetSearchRange + own_radius();
    const int heavy = g_paiContext.targetSearchFlags == PAIFIGHT_SEARCH_HEAVY_TURRET;
    const SlotRange cr = craft_slots(), sr = static_slots();
    Best best = {NONE, 0};
    // Only the slots the set holds are candidates; most of a crowd is not.
    const uint8_t *mark = &g_paifightGunnerTargetCandidateSet[set ? 1 : 0];
    const int32_t used_end = paisweep_UsedCraftSlotsEnd();
    const int32_t craft_end = used_end < cr.end ? used_end : cr.end;
    const int32_t marked_end = craft_end < PAIFIGHT_CANDIDATE_SLOTS ? craft_end : (int32_t)PAIFIGHT_CANDIDATE_SLOTS;
    // The table is there (the context is ready) and the walk stays inside it.
    const ObjectSlot *const table = g_objectTable;
    for (int32_t s = cr.first; s < marked_end; s++) {
        if (!mark[s * 2]) continue;
        const ObjectSlot *o = &table[s];
        if (!o->objectType) continue;
        int32_t d = rough_from_gun(o);
        if (heavy && o->genus <= OBJECT_GENUS_SMALL_CRAFT && d < 0x10000) continue;
        if (g_paiContext.modelTypeFlag)
            d += mount_penalty(s);
        else if (d > limit || !clear_line(s))
            continue;
        if (d <= limit) keep_nearer(&best, s, d);
    }
    const int32_t gun[3] = {g_paiContext.gunOriginX, g_paiContext.gunOriginY, g_paiContext.gunOriginZ};
    for (int32_t s = sr.first; s < sr.end; s++) {
        const ObjectSlot *o = used(s);
        if (!o || !static_marked(o) || pair_empty(p) || !object_matches(s, o, p) || !pai_IsObjectTargetable(s))
            continue;
        Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)s, 0, 0, 0);
        int32_t d = rough_from(gun, worldlocx, worldlocy, worldlocz);
        if (heavy && o->genus <= OBJECT_GENUS_SMALL_CRAFT && d < 0x10000) continue;
        if (g_paiContext.modelTypeFlag)
            d += mount_penalty(s);
        else if (d > limit || !clear_line(s))
            continue;
        if (d <= limit) keep_nearer(&best, s, d);
    }
    if (best.slot == NONE || g_missionFormatVersion <= 13) return best.slot;
    return friendly_in_line(best.slot, best.distance) ? NONE : best.slot;
}

static int craft_has_turrets(const CraftRecord *c)
{
    const ModelDef *d = def_of(c);
    if (!d) return 0;
    for (int32_t k = 0; k < 3; k++)
        if (d->group_kind[k] > 3) return 1;
    return 0;
}

int32_t paifight_gunneroffenseorder(void)
{
    if (!context_ready()) return 0;
    CraftRecord *c = g_paiContext.craftRecord;
    if (c->state == 3 || !c->systemFlagsWorking || group_status_is(STATUS_TURRETS_IDLE) || !craft_has_turrets(c))
        return 0;
    const int protect = order_plan_is("starshipprotectpln") || order_plan_is("starshipescortpln");
    const int disable = order_plan_is("starshipdisablepln") || order_plan_is("disableldr1pln");
    g_paiContext.searchForDisable = (uint8_t)(!protect && disable);
    const FlightGroupOrder *o = pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
    if (!o) return 0;
    const Pair sets[2] = {pair34(o), pair12(o)};
    int built = 0;
    const int32_t n = mount_count(c);
    for (int32_t i = 0; i < n; i++) {
        WeaponMount *w = &c->weapon[i];
        if (!turret_kind(w->kind) || (uint16_t)w->turretTarget != OBJECT_SLOT_NONE || w->rackTargetTime >= 1) continue;
        w->rackTargetTime = (int16_t)(w->rackTargetTime + 236);
        g_paiContext.targetSearchFlags = w->kind == 4 ? 0x30 : 0x50;
        g_paiContext.targetSearchRange = mount_range(w);
        if (!built) {
            for (int32_t k = 0; k < 2; k++)
                paifight_BuildGunnerTargetCandidateSet(sets[k].type_a, sets[k].value_a, sets[k].or_flag, sets[k].type_b,
                                                       sets[k].value_b, k);
            built = 1;
        }
        set_mount_origin(i);
        w->ammunition = 0;
        if (protect) {
            const int32_t found =
                paifight_FindAttackerOfOrderTargetFromOrder(g_paiContext.orderSlot, g_paiContext.region);
            if (found != NONE) assign_mount(i, found);
            continue;
        }
        int32_t found = NONE;
        for (int32_t k = 0; k < 2 && found == NONE; k++) {
            // The set of an empty pair was just cleared and a search of it finds nothing, so it is
            // only counted.
            if (pair_empty(sets[k]) && !s_referenceSearches) {
                g_paifightSearchCount++;
                continue;
            }
            found = paifight_FindNearestGunnerTargetInCandidateSet(sets[k].type_a, sets[k].value_a, sets[k].or_flag,
                                                                   sets[k].type_b, sets[k].value_b, k);
        }
        if (found == NONE) continue;
        assign_mount(i, found);
        if (disable) w->ammunition = 1;
    }
    return 0;
}

static int32_t active_warheads_on(int32_t target)
{
    const SlotRange r = projectile_slots();
    int32_t n = 0;
    for (int32_t s = r.first; s < r.end; s++) {
        const ObjectSlot *p = used(s);
        const WarheadGuidance *g = p ? guidance_of(p) : nullptr;
        if (g && g->homingLevel && g->targetSlot == target) n++;
    }
    return n;
}

// A player's craft hostile to the craft whose player has held the craft as target a while.
static int player_threat(const ObjectSlot *ko, int32_t k)
{
    const int32_t p = ko->ownerPlayer;
    if (p < 0 || p >= MISSION_MAX_PLAYERS || !Object_IsHostileToTeam(k, own_team())) return 0;
    return g_players[p].target == self_slot() && g_players[p].targetTimer >= 5;
}

static int32_t nearest_missile_threat(void)
{
    const CraftRecord *c = g_paiContext.craftRecord;
    const SlotRange r = craft_slots();
    Best best = {NONE, 0};
    for (int32_t k = r.first; k < r.end; k++) {
        const ObjectSlot *ko = used(k);
        CraftRecord *kc = craft_of(ko);
        if (!kc || k == self_slot()) continue;
        const AiController *ai = pai_GetEffectiveAIController(kc);
        const int threat = (ai->target == self_slot() &&
                            (ai->maneuver == MANEUVER_ATTACK || ai->maneuver == MANEUVER_ROCKET_ATTACK)) ||
                           k == (uint16_t)c->lastAttacker || k == c->lastHitBySlot || player_threat(ko, k);
        if (!threat || pai_PlanIs(ai->orderPlanId, "inspectldr1pln") || !pai_IsObjectTargetable(k)) continue;
        if (active_warheads_on(k) > 1) continue;
        const int32_t d = rough_from_gun(ko);
        if (d < 0x40000) keep_nearer(&best, k, d);
    }
    return best.slot;
}

static void defend_with_launcher(int32_t j)
{
    CraftRecord *c = g_paiContext.craftRecord;
    AiController *ai = g_paiContext.controller;
    WeaponMount *w = &c->weapon[j];
    w->turretTarget = -1;
    set_mount_origin(j);
    const int32_t k = nearest_missile_threat();
    if (k == NONE) return;
    w->turretTarget = (int16_t)k;
    const uint16_t saved = ai->target;
    ai->target = (uint16_t)k;
    ai->targetComponent = (int16_t)paifight_SelectTargetComponentMesh(k);
    const uint16_t shot = laser_firemissile(self_slot(), j, w->weaponType, 0xFFFF);
    ai->target = saved;
    const ObjectSlot *p = shot == OBJECT_SLOT_NONE ? nullptr : used(shot);
    WarheadGuidance *g = p && p->mobileObject ? p->mobileObject->warheadGuidance : nullptr;
    if (!g) return;
    g->homingLevel = (uint8_t)(3 + GameRandRange(4));
    w->rackReload = 4720;
}

int32_t paifight_missiledefenseorder(void)
{
    if (!context_ready()) return 0;
    CraftRecord *c = g_paiContext.craftRecord;
    if (c->state == 3 || !c->systemFlagsWorking || c->pulseDisabledTicks ||
        g_paiContext.craftObject->genus == OBJECT_GENUS_STARFIGHTER || !c->launcherGroups)
        return 0;
    const ModelDef *d = def_of(c);
    for (int32_t k = 0; k < 2 && k < c->launcherGroups; k++) {
        int32_t first, last;
        if (!launcher_range(c, k, &first, &last)) continue;
        for (int32_t j = first; j <= last; j++) {
            const WeaponMount *w = &c->weapon[j];
            const uint8_t mesh = d->rackHardpoints[j].mesh;
            if (mesh < CRAFT_COMPONENT_STATES && c->componentState[mesh] != 0) continue;
            if ((w->weaponType != 287 && w->weaponType != 292) || !w->ammunition || w->rackReload >= 1) continue;
            defend_with_launcher(j);
        }
    }
    return 0;
}
