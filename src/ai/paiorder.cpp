/*
 * Decides, for the craft currently set up in g_paiContext, whether the condition or action behind
 * an order code applies, and carries out its side effects. The handlers sit in g_orderTable under
 * their order code; most return 1 when their condition holds and 0 otherwise, while some return 0
 * throughout and work purely by changing the craft, its controller or its maneuver. They take no
 * arguments, so context, g_curCraft and controller must belong to the same craft before a call.
 * Direction and range helpers leave their results in globals such as trig2_xyangle,
 * trig2_polardistance and g_targetRangeScore, which must be read before the next measurement. The
 * per-region order slots carry a state byte that the completion, switching and restart handlers
 * pass between them.
 */
#include "ai/paiorder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ai/pai.h"
#include "ai/pai_sweep.h"
#include "ai/pai_targets.h"
#include "ai/paifight.h"
#include "ai/paiman.h"
#include "audio/fsfx.h"
#include "classic_render/glow_mark.h"
#include "combat/collision.h"
#include "combat/effects.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/opt_model.h"
#include "host/runtime/math2.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

int32_t paiorder_nullhandler(void) { return 0; }

// Steps the running maneuver and turns any nonzero result into 1.
int32_t paiorder_updatecourseorder(void) { return paiman_stepmaneuver() != 0; }

// Makes a slot of the current region the active order. Context and controller both receive the
// slot number, because some handlers read it from one and some from the other. The waypoint
// restarts at 0 and a target given by the player is forgotten; the attack target and the slot's
// state byte are left as they are.
void paiorder_selectorderslot(int32_t slot)
{
    AiContext *x = &g_paiContext;
    AiController *ai = x->controller;
    const FlightGroupOrder *order = pai_ContextOrder(slot, x->region);
    // Nothing has been changed yet at this point, so a missing controller or order leaves the
    // previous selection intact.
    if (!ai || !order) return;
    x->orderSlot = ai->orderSlot = (uint8_t)slot;
    ai->orderPlanId = pai_OrderLeaderPlanId(order->code);
    // A craft without a leader runs the leader's version of the plan, a follower the follower's
    // version. The controller's orderPlanId is the leader's version in both cases, so the plan
    // name tests elsewhere work the same for either.
    x->variablePlanId = x->leaderSlot == -1 ? ai->orderPlanId : pai_OrderFollowerPlanId(order->code);
    ai->waypointIndex = 0;
    ai->playerTarget = -1;
    // State 1 marks a slot that waits for its trigger, so the flag is 1 for such a slot and 0 for
    // one in another state.
    ai->orderSlotRevisited = ai->orderSlotState[x->region * 4 + slot] == 1;
}

// ---- Shared helpers of the order handlers

const int32_t g_aiAttackerSearchRangeBySkill[3] = {8192, 12288, 16384};
// These reaches are 3.5 to 4 times the search ranges above, for example 32768 against 8192 for the
// first class. The gap keeps an attacker on record when it drifts just past the distance at which
// it was found.
const int32_t g_aiStillAttackLastAttackerRangeBySkill[3] = {32768, 49152, 57344};

// Durations here are ticks, with SECOND ticks to the second. PLAYER_GO_COMMAND shares the
// playerTarget field with object slot numbers, so it has to be excluded before that field is used
// as a slot.
enum : int32_t {
    NONE = -1,
    SECOND = 236,
    PLAYER_GO_COMMAND = 251,
    MANEUVER_TURN_INSIDE = 1,
    MANEUVER_HEAD_ON = 9,
    MANEUVER_FOLLOW_LEADER = 10,
    MANEUVER_ATTACK = 12,
    MANEUVER_ZOOM = 13,
    MANEUVER_DIVE = 14,
    MANEUVER_SCISSORS = 4,
    MANEUVER_SPEED_AWAY = 16,
    MANEUVER_INTO_HYPERSPACE = 21,
    MANEUVER_TURN_AWAY = 24,
    MANEUVER_AVOID_STARSHIP = 28,
    MANEUVER_AVOID_ATTACKER = 32,
    FLARE = 298,
    STATUS_UNLIMITED = 21,
    ORDER_KILL_SELF = 44,
    // Statistics counters of a flight group (its outcome table).
    STAT_CAPTURED = 6,
    STAT_INSPECTED = 8,
    STAT_DISABLED = 14,
    STAT_ABORTED = 21,
    STAT_DEPARTED = 22,
};

// Guard for the handlers: the helpers below use controller, craft record and object without
// testing them again.
static int ready(void) { return g_paiContext.controller && g_curCraft && g_paiContext.craftObject; }
static int32_t self(void) { return (int32_t)g_paiContext.craftSlot; }
static AiController *ctl(void) { return g_paiContext.controller; }
// True while the craft flies the maneuver its plan asked for. Reaction handlers test this first,
// so a reaction that replaced the plan's maneuver is not restarted on the next call.
static int plan_maneuver_running(void) { return ctl()->maneuver == g_paiContext.planManeuver; }
static FlightGroup *group_of(int32_t g)
{
    return g >= 0 && g < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[g] : nullptr;
}
static FlightGroup *own_group(void) { return group_of(g_paiContext.flightGroup); }
static const FlightGroupOrder *current_order(void)
{
    return pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
}
// States are stored in one array, four to a region: region 2, slot 3 is entry 11. States 0 and 1
// are unfinished, 1 meaning that the slot waits for its trigger. Adding 3 marks completion (3 or
// 4), adding 5 marks completion of a boarding plan (5 or 6).
static uint8_t slot_state(int32_t slot)
{
    return ctl()->orderSlotState[(g_paiContext.region * 4 + slot) % AI_ORDER_SLOTS];
}
static void set_slot_state(int32_t slot, uint8_t v)
{
    ctl()->orderSlotState[(g_paiContext.region * 4 + slot) % AI_ORDER_SLOTS] = v;
}
// The low ten bits are the systems that count here; with none of them set the craft is treated as
// disabled.
static int any_system(const CraftRecord *c) { return (c->systemFlagsWorking & 0x3FF) != 0; }
static int can_move(const CraftRecord *c) { return c->maxSpeed != 0; }
// A craft without a mobile record is taken as team 0.
static uint8_t own_team(void) { return g_paiContext.craftMobile ? g_paiContext.craftMobile->team : 0; }

// A count in the flight group's statistics, with the flag of its special craft.
void pai_CountFlightGroupStat(int32_t slot, int32_t index, int32_t by)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const CraftRecord *c = Object_LiveCraft(slot);
    // The index limit is the length of the outcome table; a dead slot or a group number beyond the
    // mission's groups is ignored.
    if (!o || !c || o->flightGroup >= Mission_FlightGroupCount() || index < 0 || index >= 33) return;
    FlightGroupStats *t = &g_missionFgStats[o->flightGroup];
    // The amount may be negative: with -1 a count of 3 becomes 2.
    t->outcomeCount[index] = (uint16_t)(t->outcomeCount[index] + by);
    // The special craft's flag follows the sign of the last change, so taking a count back with -1
    // also clears it.
    if (c->craftNumber == g_missionFlightGroups[o->flightGroup].specialCraft) t->specialOutcome[index] = by > 0;
}

static void count_stat(int32_t slot, int32_t index, int32_t by) { pai_CountFlightGroupStat(slot, index, by); }

// The table has two rows: row 0 counts craft for each team, row 1 is a flag set to 1 when the
// group's special craft was among them.
static void count_team_stat(int32_t slot, uint8_t (*by_team)[MISSION_TEAMS], int32_t team)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const CraftRecord *c = Object_LiveCraft(slot);
    if (!o || !c || team < 0 || team >= MISSION_TEAMS || o->flightGroup >= Mission_FlightGroupCount()) return;
    by_team[0][team]++;
    if (c->craftNumber == g_missionFlightGroups[o->flightGroup].specialCraft) by_team[1][team] = 1;
}

// The class of the bearing to the last direction taken: 0 ahead, 1 beside, 2 behind.
static const uint8_t g_aiThreatBearingClassByOctant[8] = {0, 1, 1, 2, 2, 1, 1, 0};
// Depends on the direction call made just before, which leaves the bearing in trig2_xyangle. The
// difference to the yaw is cut to 16 bits, so it wraps round the circle, and its top three bits
// give one of eight sectors of 45 degrees. A difference of 0x5000 is sector 2, class 1, beside;
// 0x8000 is sector 4, class 2, behind. Ahead covers 45 degrees to either side of the nose.
static int32_t bearing_class(void)
{
    return g_aiThreatBearingClassByOctant[(uint16_t)(trig2_xyangle - g_paiContext.craftObject->yaw) >> 13];
}

// The measurement comes back through g_targetRangeScore, so this call replaces the range that an
// earlier test left there.
static int32_t approx_distance_to(int32_t slot)
{
    pai_ObjectRefUpdateApproxRangeScore(self(), slot);
    return g_targetRangeScore;
}

// A half-open range: end is one past the last slot.
struct SlotRangeOfRegion {
    int32_t first, end;
};

// Craft slots of the active region, clamped to the object table. A negative start becomes 0, and
// an end at or below the start makes the loops run zero times.
static SlotRangeOfRegion craft_slots(void)
{
    SlotRangeOfRegion r;
    r.first = g_activeRegionObjectSlotStart < 0 ? 0 : g_activeRegionObjectSlotStart;
    r.end = g_activeRegionCraftObjectSlotEnd < g_objectTableSlotCount ? g_activeRegionCraftObjectSlotEnd
                                                                      : g_objectTableSlotCount;
    return r;
}

// The skill tables have three entries, so the class is wrapped to 0 to 2; class 3 reads entry 0.
static int skill_index(void) { return g_paiContext.skillClass % 3; }

// The first live warhead homing on the craft within the reach (three times it for the types).
static int32_t find_warhead_threat(int also_292)
{
    // The walk returns the first match in slot order, which need not be the nearest warhead.
    const int32_t reach = g_aiWarheadThreatRangeBySkill[skill_index()];
    const int32_t end =
        g_projectileObjectSlotEnd < g_objectTableSlotCount ? g_projectileObjectSlotEnd : g_objectTableSlotCount;
    for (int32_t s = g_projectileObjectSlotStart < 0 ? 0 : g_projectileObjectSlotStart; s < end; s++) {
        const ObjectSlot *p = Object_LiveSlot(s);
        const WarheadGuidance *g = p && p->mobileObject ? p->mobileObject->warheadGuidance : nullptr;
        // The target slot is stored unsigned in 16 bits, so the craft's own number is cast to
        // match. Warheads with homing level 0 are passed over even if they name this craft.
        if (!g || !g->homingLevel || g->targetSlot != (uint16_t)self()) continue;
        // Type 287 is noticed at three times the reach in both callers, type 292 just for the
        // caller that passes 1, which is paiorder_avoidhitorder.
        const int far_type = p->objectType == 287 || (also_292 && p->objectType == 292);
        if (pai_IsObjectWithinCurrentPointRange(s, far_type ? 3 * reach : reach)) return s;
    }
    return NONE;
}

// The pointed-attacker tests of a slot up to the range test, which measures the range into
// g_targetRangeScore.
static int reaches_attacker_range_test(int32_t s)
{
    // These tests read fields and team relations and measure nothing, so a slot that fails here
    // leaves g_targetRangeScore untouched. Craft owned by a player are not reported as pointed
    // attackers.
    const ObjectSlot *a = Object_LiveSlot(s);
    return a && s != self() && a->genus == OBJECT_GENUS_STARFIGHTER && a->mobileObject && a->mobileObject->craft &&
           a->ownerPlayer == -1 && Object_IsHostileToTeam(s, own_team());
}
// All of a slot's tests, in their order: 1 for a hostile fighter within reach whose nose points at
// the craft.
static int pointed_attacker(int32_t s, int32_t reach)
{
    if (!reaches_attacker_range_test(s) || !pai_IsObjectWithinCurrentPointRange(s, reach)) return 0;
    // Measured from the attacker to this craft, so trig2_xyangle and targetPitch hold the line
    // along which the attacker's nose would have to point.
    if (!pai_ObjectRefDirectionToObjectRef(s, self())) return 0;
    const ObjectSlot *a = &g_objectTable[s];
    // 0x1FFF is just under 45 degrees, with 0x10000 as the full circle; both yaw and pitch must be
    // within it. With a bearing of 0x3000, a yaw of 0x2000 is 0x1000 off and passes, a yaw of
    // 0x0800 is 0x2800 off and fails.
    return paiman_AngleDistance(a->yaw, trig2_xyangle) <= 0x1FFF &&
           paiman_AngleDistance(a->pitch, targetPitch) <= 0x1FFF;
}

// The first hostile fighter within reach whose nose points at the craft. Most slots fail a field
// test, the team test (asked inline) or lie out of reach; those are told without writing the
// range, and when no attacker is found the last slot the walk would have measured is measured
// again, so the range left is the walk's.
static int32_t find_pointed_attacker(void)
{
    // A craft whose state is not 0 looks for no attacker.
    if (g_curCraft->state != 0) return NONE;
    const SlotRangeOfRegion r = craft_slots();
    const int32_t reach = g_aiAttackerSearchRangeBySkill[skill_index()];
    // The plain walk tests the slots one by one without shortcuts. The walk below has to give the
    // same attacker and leave the same g_targetRangeScore, so a change to one belongs in both.
    if (paisweep_ReferenceWalks()) {
        for (int32_t s = r.first; s < r.end; s++)
            if (pointed_attacker(s, reach)) return s;
        return NONE;
    }
    const int32_t own = self(), team = own_team();
    // A team outside 0-9 is hostile to no one: every slot fails the team test, and nothing is
    // measured.
    if (team >= MISSION_TEAMS || r.first >= r.end) return NONE;
    int32_t last = NONE;  // the last slot that passed the range test's other tests
    // Unused slots fail the first test, so the walk ends at the last used one.
    const int32_t used_end = paisweep_UsedCraftSlotsEnd();
    const int32_t end = used_end < r.end ? used_end : r.end;
    // The team test of a craft (another team, hostile, toward its mobile record's team) asked
    // once for each team, since nothing in the walk changes the relations; a team outside 0-9 is
    // no one's enemy.
    uint8_t hostile[256] = {};
    for (int32_t side = 0; side < MISSION_TEAMS; side++) {
        int32_t same;
        // A side counts as an enemy when the relation is 0 and it is not the craft's own team.
        // Entries from MISSION_TEAMS up keep the zero from the initializer, so craft of such teams
        // are skipped.
        hostile[side] = Mission_TeamRelationTowardTeam(team, side, &same) == 0 && !same;
    }
    // The slot is walked by a pointer of its own: the tests of a slot within reach move no table.
    const ObjectSlot *a = &g_objectTable[r.first];
    for (int32_t s = r.first; s < end; s++, a++) {
        // The same tests as in reaches_attacker_range_test, written out with the prepared table;
        // the two lists must stay in step or the remembered last slot would be wrong.
        if (!a->objectType || s == own || a->genus != OBJECT_GENUS_STARFIGHTER || !a->mobileObject ||
            !a->mobileObject->craft || a->ownerPlayer != -1 || !hostile[a->mobileObject->team])
            continue;
        last = s;
        // The distance is first taken without writing the range. Slots inside the reach then go
        // through pointed_attacker, which measures again and stores the result, so on success the
        // range left is that of the returned slot.
        if (pai_ApproxDistanceFromCurrentPoint(a) < reach && pointed_attacker(s, reach)) return s;
    }
    if (last != NONE) pai_IsObjectWithinCurrentPointRange(last, reach);
    return NONE;
}

// A group with the unlimited status in either of its two status fields does not use up chaff.
static int chaff_spared(void)
{
    const FlightGroup *g = own_group();
    return g && (g->status == STATUS_UNLIMITED || g->status2 == STATUS_UNLIMITED);
}

// The number is stored before paiman_initmaneuver, which takes no argument. Unless the new
// maneuver happens to be the plan's own, plan_maneuver_running is false from here on and the other
// reactions stay quiet.
static void start_reaction(uint8_t maneuver)
{
    ctl()->maneuver = maneuver;
    paiman_initmaneuver();
}

// ---- Reactions (order codes 2, 3, 10, 11, 16, 31, 34, 35, 36)

int32_t paiorder_underattackorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = g_paiContext.craftObject;
    // Small and nimble craft only, and only while the plan's maneuver runs. The handler returns 0
    // on every path; its effect is the maneuver it starts.
    if ((o->genus != OBJECT_GENUS_STARFIGHTER && o->genus != OBJECT_GENUS_SMALL_CRAFT) || !plan_maneuver_running())
        return 0;
    // With no attacker on record a homing warhead is looked for first and a fighter second, so a
    // warhead wins when both are present. With an attacker on record neither search runs.
    if (c->lastAttacker == -1) {
        const int32_t warhead = find_warhead_threat(0);
        if (warhead != NONE) {
            c->lastAttacker = (int16_t)warhead;
            // Supplies the bearing that bearing_class reads in the next line.
            pai_ObjectRefDirectionToObjectRef(self(), warhead);
            start_reaction(bearing_class() == 0 ? MANEUVER_TURN_AWAY : MANEUVER_TURN_INSIDE);
            if (c->countermeasureType && c->countermeasureCount) {
                if (c->countermeasureType == 1 && (c->systemFlagsWorking & 2)) {
                    // Ten seconds are added to whatever is still running, unlike in
                    // use_countermeasure_against_warhead, which starts a new run just when the old
                    // one has ended.
                    c->countermeasureSeconds = (int16_t)(c->countermeasureSeconds + 10);
                    if (!chaff_spared()) c->countermeasureCount--;
                } else if (c->countermeasureCooldown == 0) {
                    laser_createcountermeasureprojectile(self(), FLARE);
                }
            }
            // The warhead stays in lastAttacker until paiorder_stillattackorder finds that it has
            // stopped homing on this craft.
            return 0;
        }
        const int32_t attacker = find_pointed_attacker();
        if (attacker == NONE) return 0;
        c->lastAttacker = (int16_t)attacker;
    }
    const ObjectSlot *a = Object_LiveSlot(c->lastAttacker);
    // Refreshes direction and distance for the choices below. An attacker that has vanished, or a
    // direction that can't be taken, starts no maneuver.
    if (!a || !pai_ObjectRefDirectionToObjectRef(self(), c->lastAttacker)) return 0;
    const uint32_t distance = trig2_polardistance;
    const int32_t cls = bearing_class();
    const uint32_t r = GameRand();
    uint8_t next;
    if (cls == 1) {
        // Attacker beside: within 8191 units there is about a one in four chance of turning
        // inside. Otherwise the two low bits of the same random number pick one of four table
        // entries.
        next = distance <= 8191 && (r & 0xFFFF) <= 0x3FFF ? (uint8_t)MANEUVER_TURN_INSIDE
                                                          : g_aiUnderAttackFrontManeuverChoices[r & 3];
    } else if (cls == 0) {
        // Attacker ahead: about half the time a maneuver from the table, otherwise a head-on pass.
        next = (r & 0xFFFF) <= 0x8000 ? g_aiUnderAttackFrontManeuverChoices[r & 3] : (uint8_t)MANEUVER_HEAD_ON;
    } else {
        const CraftRecord *ac = a->mobileObject ? a->mobileObject->craft : nullptr;
        // An attacker that isn't a craft of motion class 0, a warhead for instance, is given a
        // speed of 900 for the comparison.
        const uint32_t attacker_speed = a->mobileObject && a->mobileObject->motionClass == 0 && ac ? ac->maxSpeed : 900;
        // Attacker behind: running away is chosen when the craft is at least as fast and has a
        // lead of more than 0x8000. With speed 1000 against 900 it runs at distance 40000, but at
        // 30000 it takes one of the eight table maneuvers.
        next = c->maxSpeed < attacker_speed || distance <= 0x8000 ? g_aiUnderAttackSideRearManeuverChoices[r & 7]
                                                                  : (uint8_t)MANEUVER_SPEED_AWAY;
    }
    start_reaction(next);
    return 0;
}

int32_t paiorder_stillattackorder(void)
{
    // Returns 1 once the recorded attacker is no longer a threat and clears the record, which lets
    // the searches in the under-attack and avoid-hit handlers run again.
    if (!ready() || !plan_maneuver_running()) return 0;
    CraftRecord *c = g_curCraft;
    if (c->lastAttacker == -1) return 0;
    const int32_t a = c->lastAttacker;
    const ObjectSlot *p = Object_LiveSlot(a);
    // lastAttacker may name a craft or a warhead, and the slot range tells which. A warhead is
    // judged by whether it still homes on this craft, other objects by distance.
    const int projectile = a >= g_projectileObjectSlotStart && a < g_projectileObjectSlotEnd;
    int still;
    if (!projectile) {
        still = p && pai_IsObjectWithinCurrentPointRange(a, g_aiStillAttackLastAttackerRangeBySkill[skill_index()]);
    } else {
        const WarheadGuidance *g = p && p->mobileObject ? p->mobileObject->warheadGuidance : nullptr;
        still = g && g->homingLevel && g->targetSlot == (uint16_t)self();
    }
    if (still) return 0;
    c->lastAttacker = -1;
    return 1;
}

int32_t paiorder_waitrunorder(void)
{
    if (!ready() || !plan_maneuver_running()) return 0;
    const uint16_t t = ctl()->target;
    if (t == 0xFFFF) return 0;
    // True once the target is within 0x20000 units plus the craft's effective skill value, so a
    // higher value notices it a little farther out.
    return pai_IsObjectWithinCurrentPointRange(t, (int32_t)pai_GetEffectiveSkillValue(g_curCraft) + 0x20000);
}

// Clears the target, the player's choice and the picked mark together. The old signature stays,
// which does no harm because take_target and the player's target handler write a new one with a
// new target.
static void drop_target(void) { ctl()->target = 0xFFFF, ctl()->playerTarget = -1, ctl()->targetPicked = 0; }

int32_t paiorder_breakofforder(void)
{
    if (!ready()) return 0;
    AiController *ai = ctl();
    const uint16_t t = ai->target;
    // Targets below 0x8000 are object slots. Higher values are codes, such as 0x8000 and 0x8003
    // for points of the order and 0xFFFF for no target, and must not index the object table.
    const ObjectSlot *o = t < 0x8000 ? Object_LiveSlot(t) : nullptr;
    const CraftRecord *tc = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    const SlotRangeOfRegion r = craft_slots();
    const int in_region_craft = tc && (int32_t)t >= r.first && (int32_t)t < r.end;
    // The target is given up when the craft was told to ignore it, when it can't be targeted or is
    // gone, or when the signature differs, which means the slot now holds another object. Having
    // no target at all ends here too and returns 1.
    int fire = g_curCraft->ignoredTarget == (int16_t)t || !pai_IsObjectTargetable(t) || !o ||
               o->signature != ai->targetSignature;
    // Under the two disabling plans the work is finished when the target craft has no working
    // system left.
    if (!fire && in_region_craft &&
        (pai_PlanIs(ai->orderPlanId, "disableldr1pln") || pai_PlanIs(ai->orderPlanId, "playerdisableldr2pln")))
        fire = !any_system(tc);
    // A player's craft with an active decoy beam is lost at a distance of 16385 or more.
    if (!fire && in_region_craft && o->ownerPlayer != -1 && Object_HasActiveDecoyBeam(t))
        fire = approx_distance_to(t) >= 16385;
    // From mission format 14 on, a target that no longer works is dropped as well, unless it was
    // deliberately picked (targetPicked is 1) or the current order names it. Objects without a
    // craft record count as working while they have strength left.
    if (!fire && o && g_missionFormatVersion >= 14) {
        const int working = tc ? any_system(tc) : o->strength != 0;
        fire = !working && ai->targetPicked != 1 && !pai_CurrentOrderTargetsMatchObject(t);
    }
    if (fire) drop_target();
    return fire;
}

int32_t paiorder_ontailorder(void)
{
    if (!ready() || !plan_maneuver_running() || g_curCraft->lastAttacker == -1) return 0;
    // The direction call has to come before bearing_class, which reads its result. Attackers ahead
    // or beside cause no reaction here.
    if (!pai_ObjectRefDirectionToObjectRef(self(), g_curCraft->lastAttacker) || bearing_class() != 2) return 0;
    // The low two random bits choose among the four, each with the same chance.
    static const uint8_t k_choices[4] = {MANEUVER_TURN_INSIDE, MANEUVER_ZOOM, MANEUVER_SCISSORS, MANEUVER_DIVE};
    start_reaction(k_choices[GameRand() & 3]);
    return 0;
}

int32_t paiorder_alwaysorder(void) { return 1; }

static void use_countermeasure_against_warhead(void)
{
    // Type 1 runs for a number of seconds and needs its system working; a new unit is started when
    // the previous one has run out, so repeated calls don't waste stock. Type 2 launches a flare
    // when its cooldown is over.
    CraftRecord *c = g_curCraft;
    if (!c->countermeasureCount) return;
    if (c->countermeasureType == 1) {
        if ((c->systemFlagsWorking & 2) && c->countermeasureSeconds == 0) {
            c->countermeasureSeconds = 10;
            if (!chaff_spared()) c->countermeasureCount--;
        }
    } else if (c->countermeasureType == 2 && c->countermeasureCooldown == 0) {
        laser_createcountermeasureprojectile(self(), FLARE);
    }
}

int32_t paiorder_avoidhitorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = g_paiContext.craftObject;
    // Large craft, starships and containers don't dodge. The other craft take part only while
    // their plan's maneuver runs.
    if (o->genus == OBJECT_GENUS_LARGE_CRAFT || o->genus == OBJECT_GENUS_STARSHIP ||
        o->genus == OBJECT_GENUS_CONTAINER || !plan_maneuver_running())
        return 0;
    if (c->lastAttacker == -1) {
        // The 1 widens the reach for type 292 as well, which paiorder_underattackorder does not
        // do.
        const int32_t warhead = find_warhead_threat(1);
        if (warhead != NONE) {
            c->lastAttacker = (int16_t)warhead;
            pai_ObjectRefDirectionToObjectRef(self(), warhead);
            // A warhead ahead is met by turning inside it, one beside or behind by the avoiding
            // maneuver.
            start_reaction(bearing_class() == 0 ? MANEUVER_TURN_INSIDE : MANEUVER_AVOID_ATTACKER);
            use_countermeasure_against_warhead();
            return 0;
        }
        const int32_t attacker = find_pointed_attacker();
        if (attacker == NONE) return 0;
        c->lastAttacker = (int16_t)attacker;
    }
    // Utility craft react to warheads above and keep a pointed attacker on record, but get neither
    // the low-shield measures nor the jink.
    if (o->genus == OBJECT_GENUS_UTILITY_CRAFT) return 0;
    // Low shields are judged by bank 0 alone, at 499 or less, and only while the shield system
    // works; heavy hull damage leads to the same measures.
    const int shields_low = (c->systemFlagsWorking & 1) && c->shieldBank[0] <= 499;
    if (shields_low || c->hullDamage >= c->hullValueB) {
        const ObjectSlot *a = Object_LiveSlot(c->lastAttacker);
        // Measured from the attacker to the craft; the distance is what the next test uses.
        if (a && pai_ObjectRefDirectionToObjectRef(c->lastAttacker, self())) {
            if (trig2_polardistance <= 0x7FFF && c->countermeasureType == 2 && c->countermeasureCount > 0 &&
                c->countermeasureCooldown == 0)
                laser_createcountermeasureprojectile(self(), FLARE);
            // Against a craft flown by a player the avoiding maneuver starts at full power. Other
            // attackers leave the maneuver alone and just the jink follows.
            if (a->ownerPlayer != -1) {
                start_reaction(MANEUVER_AVOID_ATTACKER);
                paiman_setpower(0, 0xFFFF);
            }
        }
    }
    // A jink in the steering offsets, larger the faster the craft flies.
    const uint32_t speed = g_paiContext.craftMobile ? g_paiContext.craftMobile->speed : 0;
    // The share of top speed, used below as a fraction of 0x10000. Speed is capped at maxSpeed so
    // the share can't pass one, and a craft that can't move gets 0 instead of a division by zero.
    const uint32_t d = c->maxSpeed ? MATH2_divide(speed < c->maxSpeed ? speed : c->maxSpeed, c->maxSpeed) : 0;
    for (int32_t axis = 0; axis < 3; axis++) {
        const uint32_t r1 = GameRand(), r2 = GameRand();
        // A random size of 256 to 511 is scaled by the share and rounded. At half speed (d =
        // 0x8000) a random byte of 100 gives 356 * 0x8000 + 0x8000, shifted right to 178.
        const int32_t e = (int32_t)((((r1 & 0xFF) + 256) * d + 0x8000) >> 16);
        // A second random number sets the sign, independently of the size, so each axis can swing
        // either way.
        c->displacement[axis] = r2 & 0x8000 ? -e : e;
    }
    return 0;
}

int32_t paiorder_evasiveorder(void)
{
    // Waits for the go command, which arrives in playerTarget in place of a slot number. Dropping
    // the target clears that field, so the command is used once.
    if (!ready() || !plan_maneuver_running() || ctl()->playerTarget != PLAYER_GO_COMMAND) return 0;
    drop_target();
    return 1;
}

int32_t paiorder_targetfromplayerorder(void)
{
    if (!ready()) return 0;
    AiController *ai = ctl();
    const int16_t p = ai->playerTarget;
    // No choice and the go command are both left alone here; paiorder_evasiveorder deals with the
    // latter.
    if (p == -1 || p == PLAYER_GO_COMMAND) return 0;
    // A choice that can't be targeted any more is forgotten, and the craft keeps the target it
    // had.
    if (!pai_IsObjectTargetable(p)) {
        ai->playerTarget = -1;
        return 0;
    }
    // Writes when the target really changes. The signature lets paiorder_breakofforder notice a
    // reused slot, and the picked mark exempts the target from its test for targets that no longer
    // work.
    if (ai->target != (uint16_t)p) {
        ai->target = (uint16_t)p;
        ai->targetSignature = g_objectTable[p].signature;
        ai->targetPicked = 1;
    }
    return 0;
}

int32_t paiorder_avoidstarshiporder(void)
{
    if (!ready()) return 0;
    AiController *ai = ctl();
    const ObjectSlot *o = g_paiContext.craftObject;
    // While the avoiding maneuver runs no new collision is looked for; the handler returns 1 when
    // its ticks have run out.
    if (ai->maneuver == MANEUVER_AVOID_STARSHIP) return ai->maneuverTicks == 0;
    const int32_t ship = collide_craftstarshipcollision(self(), 4);
    // The craft itself and the object it carries are no obstacles.
    if (ship < 0 || ship == self() || ship == g_curCraft->carriedObject) return 0;
    // Turns nearly back on itself, to a side set by the team: yaw + 0x7000 for even teams, yaw +
    // 0x9000 for odd ones, each 0x1000 (22.5 degrees) short of or past straight back.
    ai->goalHeading = (uint16_t)(o->yaw + 0x7000 + 0x2000 * (own_team() & 1));
    // Subtracting 0xC000 in 16 bits is the same as adding 0x4000, so the goal lies a quarter turn
    // to one side or the other of the present pitch, chosen by the previous goal pitch.
    ai->goalPitch = ai->goalPitch <= 0x4000 ? (uint16_t)(o->pitch - 0xC000) : (uint16_t)(o->pitch - 0x4000);
    start_reaction(MANEUVER_AVOID_STARSHIP);
    const ObjectSlot *s = Object_LiveSlot(ship);
    // For an obstacle without a mobile record the maneuver lasts 3 to 6 seconds, 708 to 1416
    // ticks. The time is set after start_reaction so that it stands whatever the start wrote.
    if (s && !s->mobileObject) ai->maneuverTicks = 708 + SECOND * (int32_t)(GameRand() & 3);
    return 0;
}

// ---- Targets, boarding returns, disabling and self-destruction

int32_t paiorder_killselforder(void)
{
    // A lifetime other than 0 means the countdown is already running; leaving then keeps repeated
    // calls from pushing the end back.
    if (!ready() || !g_paiContext.craftMobile || g_paiContext.craftMobile->lifetime != 0) return 0;
    const FlightGroupOrder *order = current_order();
    int32_t t = order ? Mission_DecodeOrderTime(order->variables[0]) : 0;
    // An order time of 0 is replaced by a random 2 to 5 seconds. A time of 10 becomes 2360 ticks.
    if (t == 0) t = 2 + (int32_t)(GameRand() & 3);
    g_paiContext.craftMobile->lifetime = (uint32_t)(SECOND * t);
    return 0;
}

int32_t paiorder_makedisabledorder(void)
{
    // Once all systems are off this test fails, so the craft is counted as disabled once however
    // often the handler is called.
    if (!ready() || !any_system(g_curCraft)) return 0;
    CraftRecord *c = g_curCraft;
    c->systemFlagsWorking = 0;
    count_stat(self(), STAT_DISABLED, 1);
    const FlightGroupOrder *order = current_order();
    // A craft on its way to self-destruction loses shield bank 0 and gives no message; other craft
    // report that they are disabled.
    if (order && order->code == ORDER_KILL_SELF) {
        c->shieldBank[0] = 0;
    } else {
        msg_emitCraftMessage(145, self());
    }
    return 0;
}

int32_t paiorder_repaironeselforder(void)
{
    // The maneuver timer is the repair time, and nothing happens until it reaches 0.
    if (!ready() || ctl()->maneuverTimer != 0) return 0;
    CraftRecord *c = g_curCraft;
    // Just a craft with no working system is restored, to the full set in systemFlags; a craft
    // with partial damage keeps it.
    if (!any_system(c)) c->systemFlagsWorking = c->systemFlags, c->disabledFlag = 0;
    // Ends a self-destruction countdown, since 0 is the value for none running.
    if (g_paiContext.craftMobile) g_paiContext.craftMobile->lifetime = 0;
    return 0;
}

int32_t paiorder_componentgoneorder(void)
{
    if (!ready()) return 0;
    const AiController *ai = ctl();
    if (ai->target == 0xFFFF || (uint16_t)ai->targetComponent == 0xFFFF) return 0;
    const CraftRecord *t = Object_LiveCraft(ai->target);
    // The component number is checked against the array before it is used as an index. A target
    // that has vanished returns 0, not gone.
    if (!t || ai->targetComponent < 0 || ai->targetComponent >= CRAFT_COMPONENT_STATES) return 0;
    return t->componentState[ai->targetComponent] == 0;
}

int32_t paiorder_pickedupobjectorder(void) { return ready() && g_curCraft->carriedObject != OBJECT_SLOT_NONE; }

int32_t paiorder_returnboardorder(void)
{
    if (!ready() || !pai_CalcAnglesToAimPoint()) return 0;
    // Arrived when the aim point is nearer than 0x4000 units. The distance is the one
    // pai_CalcAnglesToAimPoint has just left behind.
    return trig2_polardistance < 0x4000;
}

int32_t paiorder_rocketsonboardorder(void)
{
    if (!ready()) return 0;
    const CraftRecord *c = g_curCraft;
    const AiController *ai = ctl();
    const ObjectSlot *t = ai->target < 0x8000 ? Object_LiveSlot(ai->target) : nullptr;
    const SlotRangeOfRegion r = craft_slots();
    const int starship =
        t && (int32_t)ai->target >= r.first && (int32_t)ai->target < r.end &&
        ((t->genus >= OBJECT_GENUS_LARGE_CRAFT && t->genus <= OBJECT_GENUS_STATION) ||
         t->genus == OBJECT_GENUS_CONTAINER || (t->genus == OBJECT_GENUS_SMALL_CRAFT && g_missionFormatVersion >= 14));
    // Warheads of class 2 are wanted against big targets and class 1 against the rest, including
    // the case of no target. Small craft count as big from mission format 14 on.
    int32_t wanted = starship ? 2 : 1;
    int any = 0;
    const FlightGroupOrder *order = current_order();
    // Under this plan the order's third variable overrides the choice: 1 accepts any warhead, 2
    // asks for class 0, and other values keep the class picked from the target.
    if (pai_PlanIs(ai->orderPlanId, "capfreeldr1pln") && order) {
        if (order->variables[2] == 1) any = 1;
        if (order->variables[2] == 2) wanted = 0;
    }
    // At most the first two launcher groups are looked at, and one that matches and is armed is
    // enough.
    const int32_t groups = c->launcherGroups < 2 ? c->launcherGroups : 2;
    for (int32_t g = 0; g < groups; g++) {
        const int32_t type = c->warheadTypes[g];
        const int matches = any || Projectile_WarheadClass(type) == wanted ||
                            paifight_CanCountStunwaveAsRocket(ai->target, type, wanted, ai->target == 0xFFFF);
        if (matches && paifight_WarheadSystemArmed(c, g)) return 1;
    }
    return 0;
}

// ---- Home, hangar, hyperspace and boarding (order codes 4, 12, 15, 19-22, 24, 25, 27, 37, 38, 46, 62)

enum { MOTHER_PRIMARY = 0, MOTHER_ALTERNATIVE = 1, MOTHER_CAPTURED = 2 };

// The flight group's departure bytes: delay, abort condition and departure time.
static uint8_t departure_delay_minutes(const FlightGroup *g) { return g->bytes187[1]; }
static uint8_t departure_delay_seconds(const FlightGroup *g) { return g->bytes187[2]; }
static uint8_t abort_condition(const FlightGroup *g) { return g->bytes187[3]; }
static uint8_t departure_minutes(const FlightGroup *g) { return g->bytes3525[0]; }
static uint8_t departure_seconds(const FlightGroup *g) { return g->bytes3525[1]; }

// The mothership the craft goes home to and which of the group's three it is; -1 when none.
static int32_t find_mothership(int any_region, int32_t *which)
{
    // The result is a slot, or NONE. The value in which is meaningful only when a slot is
    // returned.
    const FlightGroup *g = own_group();
    if (!g) return NONE;
    int32_t (*find)(int32_t) = any_region ? pai_FindMothershipObjectAnyRegion : pai_FindMothershipObject;
    // A captured craft goes to the mothership named for captured craft or to none; its group's
    // ordinary motherships are not tried.
    if (g_curCraft->capturedFlag) {
        *which = MOTHER_CAPTURED;
        return g->departsViaCapturedMother ? find(g->capturedDepartureMother) : NONE;
    }
    int32_t found = NONE;
    if (g->departsViaMother == 1) found = find(g->departureMother), *which = MOTHER_PRIMARY;
    // The alternative is tried when the primary is not in use or was not found.
    if (found == NONE && g->departsViaAltMother == 1) found = find(g->altDepartureMother), *which = MOTHER_ALTERNATIVE;
    return found;
}

// Slot and signature are stored as a pair, so that later a different object in the same slot can
// be told apart. The slot indexes the object table directly and must be valid.
static void take_target(int32_t slot, uint8_t picked)
{
    AiController *ai = ctl();
    ai->target = (uint16_t)slot;
    ai->targetSignature = g_objectTable[slot].signature;
    ai->targetPicked = picked;
}

// The aim point at a point of the object's model (first, third, second coordinate).
static void aim_at_model_point(int32_t slot, const int32_t point[3])
{
    const ObjectSlot *o = &g_objectTable[slot];
    // The second and third coordinates change places on the way in. The rotated vector comes back
    // in globals, so it is added to the object's position at once.
    pai_RotateLocalVectorToWorldScratch(slot, point[0], point[2], point[1]);
    ctl()->aimX = o->worldX + g_rotatedX, ctl()->aimY = o->worldY + g_rotatedY, ctl()->aimZ = o->worldZ + g_rotatedZ;
}

// Null when the slot holds no live craft or the model number is out of range; callers then fall
// back to the model's origin or treat the feature as absent.
static const ModelDef *def_of_slot(int32_t slot)
{
    const CraftRecord *c = Object_LiveCraft(slot);
    return c && c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

static int has_hyperdrive(void)
{
    const ModelDef *d = def_of_slot(self());
    return d && d->hyperdrive;
}

int32_t paiorder_flyhomeorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    c->formationSpacing = 1;
    int32_t which = 0;
    const int32_t ms = find_mothership(0, &which);
    const FlightGroup *mg = ms != NONE ? group_of(g_objectTable[ms].flightGroup) : nullptr;
    // The mothership is approached when its group isn't bound to a player, or when the craft is
    // itself a course object. Otherwise the craft heads for a point of its order, as if there were
    // no mothership.
    if (ms != NONE && (g_paiContext.craftObject->genus == OBJECT_GENUS_COURSE_OBJECT || !mg || mg->boundPlayer == -1)) {
        take_target(ms, 0);
        const ModelDef *d = def_of_slot(ms);
        static const int32_t k_origin[3] = {0, 0, 0};
        aim_at_model_point(ms, d ? d->dockPoint : k_origin);
        if (!pai_CalcAnglesToAimPoint()) return 0;
        const uint32_t distance = trig2_polardistance;
        // Speed comes down in steps on the approach: 150 below 0x10000, 100 at 0x7FFF or less and
        // 75 at 0x3FFF or less. Farther out the speed is left alone.
        if (distance <= 0x3FFF) {
            paiman_setspeed(self(), 75);
        } else if (distance <= 0x7FFF) {
            paiman_setspeed(self(), 100);
        } else if (distance < 0x10000) {
            paiman_setspeed(self(), 150);
        }
        // Arrival is a distance below 2048 from the dock point.
        return distance < 2048;
    }
    const FlightGroup *g = own_group();
    // Without a usable mothership the target becomes a code: 0x8003 when start point 3 is enabled,
    // else 0x8000. paiorder_mothershiporder tests for 0x8003. This branch returns 0, so arrival is
    // not reported here.
    ctl()->target = g && g->startPoints[3].enabled ? 0x8003 : 0x8000;
    pai_UpdateAimPointFromOrderTarget();
    return 0;
}

// A leader stops leading when his slot is empty, when he is in state 3 or 4, has aborted, is flown
// by a player, or when the slot now belongs to another group.
static int leader_alive(int32_t slot, const CraftRecord *l)
{
    const ObjectSlot *o = &g_objectTable[slot];
    return o->objectType && l->state != 3 && l->state != 4 && !l->abortedFlag && o->ownerPlayer == -1 &&
           o->flightGroup == g_paiContext.flightGroup;
}

int32_t paiorder_leaderdeadorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    const int32_t leader = c->leaderSlot;
    const SlotRangeOfRegion r = craft_slots();
    // Checked before the slot is used as an index; a craft without a leader stops here.
    if (leader == -1 || leader < r.first || leader >= r.end) return 0;
    CraftRecord *l = Object_SlotCraft(leader);
    if (!l) return 0;
    if (leader_alive(leader, l)) {
        // While the leader flies into the hangar his followers get a think interval of 59.
        if (pai_PlanIs(l->ai.planId, "enterhangarpln")) ctl()->thinkInterval = 59;
        return 0;
    }
    // The follower takes over the formation where the leader left it.
    c->leaderSlot = -1;
    c->formationSpacing = l->formationSpacing;
    AiController *ai = ctl();
    // Waypoint and target are copied from the old leader's record, so the formation goes on where
    // it was instead of starting its order afresh.
    ai->waypointIndex = l->ai.waypointIndex;
    ai->target = l->ai.target;
    ai->targetSignature = l->ai.targetSignature;
    ai->targetPicked = l->ai.targetPicked;
    // Must follow the copies above, since the aim point is worked out from the new waypoint and
    // target.
    pai_UpdateAimPointFromOrderTarget();
    for (int32_t s = r.first; s < r.end; s++) {
        if (s == self() || g_objectTable[s].flightGroup != g_paiContext.flightGroup) continue;
        CraftRecord *k = Object_LiveCraft(s);
        if (k && k->leaderSlot == leader) k->leaderSlot = self();
    }
    return 1;
}

static int hull_at_least(const CraftRecord *c, int32_t numerator, int32_t denominator)
{
    // Compares damage with a fraction of the hull strength without dividing; 64 bits keep the
    // products from overflowing. For a half, damage 60 of 100 gives 120 >= 100, true; damage 40
    // gives 80, false.
    return (int64_t)c->hullDamage * denominator >= (int64_t)c->hullStrength * numerator;
}

static int any_warhead_left(const CraftRecord *c)
{
    for (int32_t k = 0; k < 2; k++)
        if (paifight_WarheadSystemArmed(c, k)) return 1;
    return 0;
}

// The reason message of an abort condition that holds, 0 when it does not.
static int32_t abort_reason(uint8_t condition)
{
    const CraftRecord *c = g_curCraft;
    const uint8_t genus = g_paiContext.craftObject->genus;
    // Both shield banks together are measured against the maximum for the tests of a half and a
    // quarter.
    const int32_t shields = c->shieldBank[0] + c->shieldBank[1];
    const int32_t max_shield = Craft_GetObjectMaxShield(self());
    int any_component = 0;
    // One damage system with no health left is enough.
    for (int32_t i = 0; i < CRAFT_DAMAGE_SYSTEMS; i++) any_component |= c->systemHealth[i] == 0;
    // Each case returns the number of the message that tells the player why, and that number also
    // serves as true. Conditions 4, 8 and 9 hold at half, a quarter and three quarters hull
    // damage, 6 and 7 at half and a quarter shields or less: 200 of 400 meets condition 6 because
    // 400 <= 400.
    switch (condition) {
        case 1:
            return !(c->systemFlagsWorking & 1) ||
                           ((genus == OBJECT_GENUS_LARGE_CRAFT || genus == OBJECT_GENUS_STARSHIP) && shields == 0)
                       ? 484
                       : 0;
        case 2:
            return !(c->systemFlagsWorking & 0x10) ? 488 : 0;
        case 3:
            return !any_warhead_left(c) || !(c->systemFlagsWorking & 0x08) ? 488 : 0;
        case 4:
            return hull_at_least(c, 1, 2) ? 486 : 0;
        case 5:
            return any_component ? 489 : 0;
        case 6:
            return (int64_t)shields * 2 <= max_shield ? 482 : 0;
        case 7:
            return (int64_t)shields * 4 <= max_shield ? 483 : 0;
        case 8:
            return hull_at_least(c, 1, 4) ? 485 : 0;
        case 9:
            return hull_at_least(c, 3, 4) ? 487 : 0;
        default:
            return 0;
    }
}

static void restore_systems_when_waiting_to_board(void)
{
    CraftRecord *c = g_curCraft;
    // A craft that waits to be boarded gets its systems back before it is sent home, provided no
    // ion charge is left.
    if (pai_PlanIs(ctl()->orderPlanId, "waitforboardpln") && c->ionLevel == 0) c->systemFlagsWorking = c->systemFlags;
}

// The group's name and the craft's number, for the messages that name a craft of a group.
static void message_names_group(const FlightGroup *g, const CraftRecord *c)
{
    // Static because its address is handed to the message table and has to outlive this function.
    // The next call overwrites it, so the message must be emitted before another craft is named.
    // Numbers are shown counting from one: craft 0 reads 1.
    static char number[8];
    snprintf(number, sizeof number, "%d", (int)c->craftNumber + 1);
    msg_addMessagePtr(0, g->name);
    msg_addMessagePtr(1, number);
}

int32_t paiorder_abortmissionorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    const uint8_t genus = g_paiContext.craftObject->genus;
    const FlightGroup *g = own_group();
    // Craft that can't move, platforms, buoys and disabled craft can't go home, so their abort
    // condition isn't looked at.
    if (!g || !can_move(c) || genus == OBJECT_GENUS_PLATFORM || genus == OBJECT_GENUS_BUOY || !any_system(c)) return 0;
    const uint8_t condition = abort_condition(g);
    if (condition < 1 || condition > 9) return 0;
    const int32_t reason = abort_reason(condition);
    if (!reason) return 0;
    // Counting, speech and message happen the first time; afterwards the handler just goes on
    // returning 1 while the condition holds.
    if (!c->abortedFlag) {
        count_stat(self(), STAT_ABORTED, 1);
        // An earlier departure is taken back, so the craft counts as aborted and not as departed
        // too.
        if (c->leftEarlyFlag) count_stat(self(), STAT_DEPARTED, -1), c->leftEarlyFlag = 0;
        fsfx_SpeakTacticalOfficerEvent(77, 0, self(), -1);
        if (g->boundPlayer >= 0 && g->boundPlayer < MISSION_MAX_PLAYERS) {
            message_names_group(g, c);
            g_msgArgTable[2] = (uint16_t)reason;
            msg_emitInFlightMessage(481, g->boundPlayer);
        }
        restore_systems_when_waiting_to_board();
    }
    c->abortedFlag = 1;
    return 1;
}

int32_t paiorder_leadergohomeorder(void)
{
    if (!ready()) return 0;
    const CraftRecord *l = g_paiContext.leaderCraft;
    // A craft that leads itself doesn't follow its own example.
    if (!l || l == g_curCraft) return 0;
    return pai_PlanIs(l->ai.planId, "flyhomepln") || pai_PlanIs(l->ai.planId, "homeviahyperspacepln") ||
           pai_PlanIs(l->ai.planId, "flyhomeevadepln");
}

int32_t paiorder_hyperspaceorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    AiController *ai = ctl();
    const CraftRecord *l = g_paiContext.leaderCraft;
    // A follower waits for its leader's jump, unless it has aborted or is fleeing home by itself;
    // then it goes on to the tests for a craft on its own.
    if (l && l != g_curCraft && !c->abortedFlag && !pai_PlanIs(ai->planId, "flyhomeevadepln")) {
        // State 5 is the jump: the follower sets itself to the same state below once the leader is
        // in it.
        if (l->state != 5) return 0;
        // For the trip home through another region plan and target are both copied, because under
        // that plan the target names the next region.
        if (pai_PlanIs(l->ai.orderPlanId, "homeviahyperspacepln")) {
            ai->planId = ai->orderPlanId = l->ai.orderPlanId;
            ai->target = l->ai.target;
        } else {
            ai->planId = pai_findplanbyname("intohyperspacepln");
        }
        c->state = 5;
        c->headingTurn = c->pitchManeuver = c->rollManeuver = 0;
        ai->maneuver = MANEUVER_INTO_HYPERSPACE;
        // The maneuver is entered at phase 1 with its timers filled in by hand, 10 and 4 seconds,
        // without going through paiman_initmaneuver.
        ai->maneuverPhase = 1;
        ai->maneuverTimer = 10 * SECOND;
        ai->maneuverTicks = 4 * SECOND;
        paiman_setpower(0, 0xFFFF);
        // Returns 0 although the jump has begun, since the new plan has been set directly.
        return 0;
    }
    if (!has_hyperdrive()) return 0;
    const FlightGroup *g = own_group();
    if (!g) return 0;
    // A craft on its own goes home by hyperspace when no mothership is set for it. For an
    // uncaptured craft the values 0 and 2 both mean that.
    if (c->capturedFlag) return !g->departsViaCapturedMother;
    return g->departsViaMother == 0 || g->departsViaMother == 2;
}

// Indexed by the MOTHER_ values, so the two orders must agree.
static const uint8_t k_hangarOutcome[3] = {CRAFT_OUTCOME_HANGAR, CRAFT_OUTCOME_ALT_HANGAR,
                                           CRAFT_OUTCOME_CAPTURED_HANGAR};

// The craft leaves the mission into the mothership's hangar.
static void enter_hangar(int32_t slot, int32_t which)
{
    CraftRecord *k = Object_LiveCraft(slot);
    if (!k) return;
    const uint8_t outcome = k_hangarOutcome[which];
    const int32_t group = g_objectTable[slot].flightGroup;
    msg_emitCraftMessage(149, slot);
    // A carried object leaves with the craft and is recorded with the same outcome, before the
    // carrier's own entry is made.
    const uint16_t carried = k->carriedObject;
    if (carried != OBJECT_SLOT_NONE && Object_LiveSlot(carried)) {
        const CraftRecord *cc = Object_LiveCraft(carried);
        if (cc && cc->capturedFlag)
            Mission_ApplyTeamGoalScoreAllEnabledTeams(44, g_objectTable[carried].flightGroup, 0);
        Mission_RecordCraftOutcome(carried, g_objectTable[carried].flightGroup, outcome);
    }
    // A captured craft also counts as a departure for the team it flies for now, and its goal is
    // scored.
    if (k->capturedFlag) {
        const MobileObject *m = g_objectTable[slot].mobileObject;
        if (group < Mission_FlightGroupCount() && m && m->team < MISSION_TEAMS)
            count_team_stat(slot, g_missionFgStats[group].departCountByTeam, m->team);
        Mission_ApplyTeamGoalScoreAllEnabledTeams(44, group, 0);
    }
    Mission_RecordCraftOutcome(slot, group, outcome);
    k->controllingObject = nullptr;
    // Has to stay last: the steps above still read the object and craft records that this clears.
    Object_ClearSlotState(slot);
}

int32_t paiorder_enterhangarorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    AiController *ai = ctl();
    c->formationSpacing = 1;
    ai->thinkInterval = 29;
    int32_t which = 0;
    const int32_t ms = find_mothership(0, &which);
    // With no mothership in the region the craft goes on at speed 35 towards the aim point it
    // already has, and the handler returns 1.
    if (ms == NONE) {
        pai_CalcAnglesToAimPoint();
        paiman_setspeed(self(), 35);
        return 1;
    }
    take_target(ms, 0);
    const ModelDef *d = def_of_slot(ms);
    static const int32_t k_origin[3] = {0, 0, 0};
    aim_at_model_point(ms, d ? d->hangarEntryPoint : k_origin);
    if (!pai_CalcAnglesToAimPoint()) return 0;
    const uint32_t distance = trig2_polardistance;
    const MobileObject *mm = g_objectTable[ms].mobileObject;
    const uint32_t ms_speed = mm ? mm->speed : 0;
    // Keeps 25 above the mothership's speed so that a moving one can be caught up: speed 60 gives
    // 85, while 24 or less gives 40.
    paiman_setspeed(self(), (uint16_t)(ms_speed > 24 ? ms_speed + 25 : 40));
    const int big = g_paiContext.craftObject->genus == OBJECT_GENUS_STARSHIP;
    if (distance > (uint32_t)(big ? 5120 : 4608)) return 0;
    // A craft owned by a player isn't taken in here; within 2047 units its power is just cut to 0.
    if (g_paiContext.craftObject->ownerPlayer != -1) {
        if (distance <= 2047) paiman_setpower(0, 0);
        return 0;
    }
    // Starships count as inside from 1024 units, other craft from 512.
    if (distance > (uint32_t)(big ? 1024 : 512)) return 0;
    const SlotRangeOfRegion r = craft_slots();
    // Followers that still fly in formation are taken in with their leader. They go first, while
    // the leader's own slot is still valid; those busy with another maneuver and those flown by
    // players stay outside.
    for (int32_t s = r.first; s < r.end; s++) {
        if (s == self() || g_objectTable[s].flightGroup != g_paiContext.flightGroup) continue;
        const CraftRecord *k = Object_LiveCraft(s);
        if (k && g_objectTable[s].ownerPlayer == -1 && k->leaderSlot == self() &&
            k->ai.maneuver == MANEUVER_FOLLOW_LEADER)
            enter_hangar(s, which);
    }
    // After this the craft's slot is cleared, so nothing may use its records any more.
    enter_hangar(self(), which);
    return 1;
}

int32_t paiorder_mothershiporder(void)
{
    if (!ready()) return 0;
    const uint8_t genus = g_paiContext.craftObject->genus;
    if (genus == OBJECT_GENUS_STATION || genus == OBJECT_GENUS_BUOY || genus == OBJECT_GENUS_CONTAINER ||
        genus == OBJECT_GENUS_PLATFORM)
        return 0;
    const CraftRecord *l = g_paiContext.leaderCraft;
    // A follower goes by its leader's target, so the whole formation gives the same answer.
    const uint16_t target = l && l != g_curCraft ? +l->ai.target : +ctl()->target;
    return target == 0x8003;
}

int32_t paiorder_lookforcrafttoboardorder(void)
{
    if (!ready()) return 0;
    AiController *ai = ctl();
    int32_t found = NONE;
    // A target chosen by the player comes before the order's own. One that can't be used is erased
    // and the order is searched instead.
    if (ai->playerTarget != -1 && ai->playerTarget != PLAYER_GO_COMMAND && pai_IsObjectTargetable(ai->playerTarget)) {
        found = ai->playerTarget;
    } else {
        ai->playerTarget = -1;
        const uint16_t t = pai_FindBoardingTargetFromOrder(g_paiContext.orderSlot, g_paiContext.region);
        if (t != 0xFFFF) found = t;
    }
    if (found == NONE) return 0;
    take_target(found, 1);
    return 1;
}

int32_t paiorder_abortboardorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    AiController *ai = ctl();
    // Past phase 2 the boarding is no longer broken off.
    if (ai->maneuverPhase > 2) return 0;
    const ObjectSlot *t = ai->target < 0x8000 ? Object_LiveSlot(ai->target) : nullptr;
    const MobileObject *tm = t ? t->mobileObject : nullptr;
    // Boarding goes on while the craft works, the target is still the same object and is not in
    // motion class 5. After phase 0 a player's craft must also stand still.
    const int holds = any_system(c) && t && t->signature == ai->targetSignature && (!tm || tm->motionClass != 5) &&
                      (ai->maneuverPhase == 0 || t->ownerPlayer == -1 || !tm || tm->speed == 0);
    if (holds) return 0;
    memset(c->displacement, 0, sizeof c->displacement);
    // The target code 0x8000 sends the craft back to its order's point, which the update below
    // turns into an aim point.
    ai->target = 0x8000;
    ai->targetPicked = 0;
    pai_UpdateAimPointFromOrderTarget();
    return 1;
}

int32_t paiorder_awaitboardorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    AiController *ai = ctl();
    // Other cargo states mean there is no finished boarding to deal with.
    if (c->cargoState != 2 && c->cargoState != 3) return 0;
    const int32_t index = (g_paiContext.region * 4 + g_paiContext.orderSlot) % AI_ORDER_SLOTS;
    // Counts one more boarding for this order slot, whether or not enough have now taken place.
    // paiorder_checkreleaseorder and paiorder_checkdeliverorder read the same counter.
    ai->orderSlotRepeatCount[index]++;
    const FlightGroupOrder *order = current_order();
    const uint8_t needed = order ? order->variables[0] : 0;
    // With 2 in the order's first variable and one boarding so far, the state returns to 0 and the
    // craft waits for the next. Without an order nothing more is needed.
    if (c->timesBoarded < needed) {
        c->cargoState = 0;
        return 0;
    }
    c->systemFlagsWorking = c->systemFlags;
    c->ionLevel = 0;
    // The message comes just when the required number is reached exactly, so later boardings don't
    // repeat it.
    if (c->timesBoarded == needed && pai_PlanIs(ai->orderPlanId, "disabledpln")) msg_emitCraftMessage(146, self());
    Craft_RestoreEngineEmitters(c, def_of_slot(self()));
    // The engines' knock-out blast marks fade at the next patch update and their glows return;
    // glow marks exist only in the hardware path with hit effects on.
    if (g_useHardware3D && g_hitEffectsEnabled) GlowMark_ClearEngineKnockoutBlastMarks(self());
    return 0;
}

int32_t paiorder_checkhyperorder(void)
{
    const FlightGroup *g = ready() ? own_group() : nullptr;
    // True when the group goes home by its primary mothership; the values 0 and 2 mean hyperspace.
    return g && g->departsViaMother == 1;
}

static int departure_time_reached(const FlightGroup *g)
{
    const uint8_t m = departure_minutes(g), s = departure_seconds(g);
    // A time of 0:00 means that no departure time is set; without this test the group would leave
    // at once.
    if (m == 0 && s == 0) return 0;
    const int32_t now = g_missionElapsedClock.minutes * 60 + g_missionElapsedClock.seconds;
    return now >= m * 60 + s;
}

int32_t paiorder_stopgohomeorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    const uint8_t genus = g_paiContext.craftObject->genus;
    if (!can_move(c) || genus == OBJECT_GENUS_PLATFORM || genus == OBJECT_GENUS_BUOY || !any_system(c))
        if (!pai_PlanIs(ctl()->orderPlanId, "hyperbuoypln")) return 0;
    const FlightGroup *g = own_group();
    if (!g) return 0;
    if (c->leftEarlyFlag > 1) return 0;
    // First stage: a stop trigger or the departure time starts the departure. The moment is
    // stamped and the craft counted once; later calls skip this block because the flag is set.
    if (c->leftEarlyFlag == 0) {
        const int triggers_set = g->waveStopTrigger1.kind != 0 || g->waveStopTrigger2.kind != 0;
        // Triggers of kind 0 are unset. With neither set the pair isn't evaluated and the
        // departure time alone decides.
        const int start =
            (triggers_set && (Mission_EvaluateTriggerPair(&g->waveStopTrigger1, 0) & 1)) || departure_time_reached(g);
        if (!start) return 0;
        c->departureStamp[0] = g_missionElapsedClock.hours;
        c->departureStamp[1] = g_missionElapsedClock.minutes;
        c->departureStamp[2] = g_missionElapsedClock.seconds;
        count_stat(self(), STAT_DEPARTED, 1);
        c->leftEarlyFlag = 1;
    }
    const int32_t since = Mission_GetElapsedClockSeconds() -
                          Mission_GameTimeToSeconds(c->departureStamp[0], c->departureStamp[1], c->departureStamp[2]);
    // Second stage: the group's delay runs from the stamp, so 1 minute 30 holds the craft for 90
    // seconds. With no delay it passes in the same call.
    if (since < departure_delay_minutes(g) * 60 + departure_delay_seconds(g)) return 0;
    if (genus != OBJECT_GENUS_BUOY) {
        fsfx_SpeakTacticalOfficerEvent(77, 0, self(), -1);
        message_names_group(g, c);
        msg_emitInFlightMessage(g->numberFromName ? 480 : 479, g_localPlayer);
        restore_systems_when_waiting_to_board();
    }
    return 1;
}

static int counts_equal(int32_t group)
{
    // A group number outside the mission counts as equal, so a mothership that doesn't exist can't
    // keep a craft waiting.
    if (group < 0 || group >= Mission_FlightGroupCount()) return 1;
    return g_missionFgStats[group].outcomeCount[0] == g_missionFgStats[group].outcomeCount[1];
}

int32_t paiorder_abortmotherwaitorder(void)
{
    if (!ready() || !has_hyperdrive()) return 0;
    const AiController *ai = ctl();
    const SlotRangeOfRegion r = craft_slots();
    // While a live craft of this region is the target, the wait goes on.
    if (ai->target < 0x8000 && (int32_t)ai->target >= r.first && (int32_t)ai->target < r.end &&
        Object_LiveCraft(ai->target))
        return 0;
    const FlightGroup *g = own_group();
    if (!g) return 0;
    if (g_curCraft->capturedFlag) return g->departsViaCapturedMother && counts_equal(g->capturedDepartureMother);
    // Each mothership that the group uses has to pass; with none in use the result stays 1.
    int ok = 1;
    if (g->departsViaMother == 1) ok &= counts_equal(g->departureMother);
    if (g->departsViaAltMother == 1) ok &= counts_equal(g->altDepartureMother);
    return ok;
}

static int hyper_point(int32_t from, int32_t to)
{
    // The bounds are tested before the table is read, since callers pass regions straight from
    // object records.
    return from >= 0 && from < MISSION_MAX_REGIONS && to >= 0 && to < 5 && g_missionRegionHyperPoints.set[0][from][to];
}

int32_t paiorder_flyhomeotherregionorder(void)
{
    if (!ready() || !has_hyperdrive()) return 0;
    int32_t which = 0;
    // Searches all regions, and goes on only when the mothership is in a region other than this
    // one.
    const int32_t ms = find_mothership(1, &which);
    if (ms == NONE) return 0;
    const int32_t h = g_paiContext.region, m = g_objectTable[ms].region;
    if (m == h) return 0;
    int32_t leg = NONE;
    if (hyper_point(h, m)) {
        // A direct jump is preferred. Otherwise one stop is tried: from region 0 to 2 with no
        // direct point, points 0 to 1 and 1 to 2 make region 1 the next leg. Longer routes aren't
        // searched, and the handler then returns 0.
        leg = m;
    } else {
        for (int32_t k = 0; k < MISSION_MAX_REGIONS && k < 5; k++)
            if (k != h && k != m && hyper_point(h, k) && hyper_point(k, m)) {
                leg = k;
                break;
            }
    }
    if (leg == NONE) return 0;
    AiController *ai = ctl();
    const int32_t *p = g_missionRegionHyperPoints.point[0][h][leg];
    ai->aimX = p[0], ai->aimY = p[1], ai->aimZ = p[2];
    // Under this plan the target holds a region number and not an object slot.
    ai->target = (uint16_t)leg;
    ai->orderPlanId = pai_findplanbyname("homeviahyperspacepln");
    return 1;
}

// ---- Mission flow, cargo and player commands (order codes 32, 33, 39-43, 45, 47-56, 58, 64, 65)

static int slot_trigger_true(int32_t slot)
{
    const FlightGroup *g = own_group();
    if (!g || g_paiContext.region >= MISSION_ORDER_REGIONS) return 0;
    const TriggerCondition *t = g->orderSkipTriggers[g_paiContext.region][slot].triggers;
    // With both triggers unset the slot counts as not triggered, and the pair isn't evaluated.
    const int set = t[0].kind != 0 || t[1].kind != 0;
    return set && (Mission_EvaluateTriggerPair(t, 0) & 1);
}

// Finds just slots in state 0; those waiting for a trigger are left to
// paiorder_checkconditionalorder.
static int32_t first_open_slot(int32_t from)
{
    for (int32_t s = from; s < MISSION_ORDERS_PER_REGION; s++)
        if (slot_state(s) == 0) return s;
    return NONE;
}

int32_t paiorder_completegohomeorder(void)
{
    if (!ready()) return 0;
    AiController *ai = ctl();
    const int32_t cur = g_paiContext.orderSlot;
    uint8_t state = slot_state(cur);
    // Completion is recorded once. An open slot becomes 3 and one with a trigger 4; for boarding
    // plans they become 5 and 6. The distance of 3 or 5 keeps the original state recoverable.
    if (state < 2) {
        if (pai_IsPlanCompleteForOrderSlot(ai->orderPlanId, cur, g_paiContext.region))
            state = (uint8_t)(state + 3);
        else if (pai_IsBoardingPlanCompleteForOrderSlot(ai->orderPlanId, cur, g_paiContext.region))
            state = (uint8_t)(state + 5);
        set_slot_state(cur, state);
    }
    if (state <= 2) return 0;
    int done = 0, boarded = 0;
    for (int32_t s = 0; s < MISSION_ORDERS_PER_REGION; s++) {
        const uint8_t st = slot_state(s);
        // Work remains while a slot is open or a conditional one has its trigger fulfilled; a
        // conditional slot whose trigger doesn't hold is no reason to stay.
        if (st == 0 || (st == 1 && slot_trigger_true(s))) return 0;
        done |= st == 3, boarded |= st == 5;
    }
    // The mission counts as complete with at least one slot in state 3 and none in state 5; states
    // 4 and 6 don't enter into it.
    if (done && !boarded && !g_curCraft->missionComplete) g_curCraft->missionComplete = 1;
    const uint8_t genus = g_paiContext.craftObject->genus;
    // Craft that can't move stay even when their orders are done.
    return can_move(g_curCraft) && genus != OBJECT_GENUS_PLATFORM && genus != OBJECT_GENUS_BUOY;
}

int32_t paiorder_completegootherorder(void)
{
    if (!ready()) return 0;
    const int32_t cur = g_paiContext.orderSlot;
    const uint8_t state = slot_state(cur);
    int32_t next = NONE;
    // After an ordinary slot the search goes forward and then wraps to the start: from slot 2 it
    // tries 3, then 0 onwards. After a conditional slot, state 4, it begins at 0, so an
    // interrupted earlier order is picked up again.
    if (state == 3) {
        next = first_open_slot(cur + 1);
        if (next == NONE) next = first_open_slot(0);
    } else if (state == 4) {
        next = first_open_slot(0);
    }
    if (next == NONE) return 0;
    paiorder_selectorderslot(next);
    return 1;
}

int32_t paiorder_completefolloworder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    const CraftRecord *l = g_paiContext.leaderCraft;
    if (!l || l == c) return 0;
    if (l->missionComplete == 1) c->missionComplete = 1;
    if (l->leftEarlyFlag == 1) {
        // Counted just when the flag changes, so a follower that already left by itself isn't
        // counted twice.
        if (c->leftEarlyFlag != 1) count_stat(self(), STAT_DEPARTED, 1);
        c->leftEarlyFlag = 1;
    }
    // Followers keep to the leader's slot. Selecting it resets the waypoint, so it is done only
    // when the slots differ.
    if (l->ai.orderSlot == g_paiContext.orderSlot) return 0;
    paiorder_selectorderslot(l->ai.orderSlot % MISSION_ORDERS_PER_REGION);
    return 1;
}

static int plan_among(uint8_t plan_id, const char *const *names, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (pai_PlanIs(plan_id, names[i])) return 1;
    return 0;
}

int32_t paiorder_waitgootherorder(void)
{
    if (!ready()) return 0;
    const int32_t cur = g_paiContext.orderSlot;
    // A conditional order isn't left this way, and the last slot has no later one.
    if (slot_state(cur) == 1 || cur >= 3) return 0;
    static const char *const k_plans[] = {"capfreeldr1pln",  "capescortersldr1pln", "caprespondldr1pln",
                                          "disableldr1pln",  "inspectldr1pln",      "escortldr1pln",
                                          "followtarget1pln"};
    for (int32_t s = cur + 1; s < MISSION_ORDERS_PER_REGION; s++) {
        const FlightGroupOrder *o = pai_ContextOrder(s, g_paiContext.region);
        if (!o || slot_state(s) != 0) continue;
        const uint8_t p = pai_OrderLeaderPlanId(o->code);
        // A later open slot qualifies by its plan: one of the listed kinds, or a hyperspace jump
        // in missions of kind 4. The first that fits is taken.
        if (plan_among(p, k_plans, 7) || (g_missionHeader.missionKind == 4 && pai_PlanIs(p, "hyperspacepln"))) {
            paiorder_selectorderslot(s);
            return 1;
        }
    }
    return 0;
}

int32_t paiorder_orderswitchorder(void)
{
    if (!ready()) return 0;
    const int32_t cur = g_paiContext.orderSlot;
    // The first slot has no earlier one to return to, and conditional orders aren't interrupted
    // here.
    if (cur == 0 || slot_state(cur) == 1) return 0;
    static const char *const k_targetPlans[] = {"capfreeldr1pln", "caprespondldr1pln", "capescortersldr1pln",
                                                "followtarget1pln", "disableldr1pln"};
    // Looks at earlier open slots, which come before the current one, and returns to the first
    // that has something to do again.
    for (int32_t s = 0; s < cur && s < MISSION_ORDERS_PER_REGION; s++) {
        const FlightGroupOrder *o = pai_ContextOrder(s, g_paiContext.region);
        if (!o || slot_state(s) != 0) continue;
        const uint8_t p = pai_OrderLeaderPlanId(o->code);
        int qualifies = 0;
        // Attack, escort and disable plans need a target at present, boarding plans a craft that
        // can be boarded. Boarding to pick up doesn't qualify.
        if (plan_among(p, k_targetPlans, 5)) {
            qualifies = paifight_OrderSlotCanTarget(s, g_paiContext.region);
        } else if (pai_IsBoardingPlanId(p) && !pai_PlanIs(p, "boardtopickuppln")) {
            qualifies = pai_OrderSlotCanBoardTarget(s, g_paiContext.region);
        }
        if (qualifies) {
            paiorder_selectorderslot(s);
            return 1;
        }
    }
    return 0;
}

int32_t paiorder_checkconditionalorder(void)
{
    if (!ready()) return 0;
    const int32_t cur = g_paiContext.orderSlot;
    const uint8_t state = slot_state(cur);
    // From an open or completed slot every conditional one may be entered. From a conditional slot
    // in state 1 only earlier ones are looked at, so it can't select itself again and again.
    const int32_t last = state == 0 || state == 3 ? 3 : cur - 1;  // the slots before the current one
    for (int32_t s = 1; s <= last && s < MISSION_ORDERS_PER_REGION; s++) {
        if (slot_state(s) == 1 && slot_trigger_true(s)) {
            paiorder_selectorderslot(s);
            return 1;
        }
    }
    return 0;
}

int32_t paiorder_startoverorder(void)
{
    if (!ready()) return 0;
    AiController *ai = ctl();
    const int32_t base = (g_paiContext.region * 4) % AI_ORDER_SLOTS;
    for (int32_t s = 0; s < MISSION_ORDERS_PER_REGION; s++) {
        // Taking 3 off undoes completion: 3 becomes 0 and 4 becomes 1, so a conditional slot stays
        // conditional. Finished boarding slots, 5 and 6, aren't reopened.
        const uint8_t st = ai->orderSlotState[base + s];
        if (st == 3 || st == 4)
            ai->orderSlotState[base + s] = (uint8_t)(st - 3), ai->orderSlotRepeatCount[base + s] = 0;
    }
    // Comes after the reset, so a current slot that was just reopened stands at 1 and not 0. That
    // tells the release and deliver handlers that a round has been flown.
    ai->orderSlotRepeatCount[base + g_paiContext.orderSlot % MISSION_ORDERS_PER_REGION]++;
    const int32_t open = first_open_slot(0);
    if (open == NONE) return 0;
    paiorder_selectorderslot(open);
    return 1;
}

static int group_pending_uncreated(int32_t g)
{
    const FlightGroupStats *s = &g_missionFgStats[g];
    // Reads the start of the statistics record as raw bytes, so its first four bytes have to keep
    // their layout.
    const uint8_t *b = (const uint8_t *)s;
    const int pending = b[3] != 0 || g_missionFlightGroups[g].boundPlayer != -1;
    return pending && (b[0] == 0 || b[1] != 0);
}

int32_t paiorder_waitforallcreateorder(void)
{
    if (!ready()) return 0;
    const int32_t n = Mission_FlightGroupCount();
    for (int32_t g = 0; g < n; g++) {
        if (g == g_paiContext.flightGroup) continue;
        const FlightGroup *fg = &g_missionFlightGroups[g];
        // A group that arrives from this craft's group and still has craft to come keeps it
        // waiting. Its own group is skipped, as it would otherwise wait for itself.
        if (fg->arrivesViaMother && fg->arrivalMother == g_paiContext.flightGroup && group_pending_uncreated(g))
            return 0;
    }
    return 1;
}

static int group_has_craft_in_region(int32_t g)
{
    const SlotRangeOfRegion r = craft_slots();
    for (int32_t s = r.first; s < r.end; s++)
        if (g_objectTable[s].objectType && g_objectTable[s].flightGroup == g && Object_LiveCraft(s)) return 1;
    return 0;
}

int32_t paiorder_waitforallreturnorder(void)
{
    if (!ready()) return 0;
    const int32_t n = Mission_FlightGroupCount();
    for (int32_t g = 0; g < n; g++) {
        if (g == g_paiContext.flightGroup) continue;
        const FlightGroup *fg = &g_missionFlightGroups[g];
        // For both motherships the values 0 and 2 mean that the group doesn't return that way.
        const int to_us = (fg->departureMother == g_paiContext.flightGroup && fg->departsViaMother != 0 &&
                           fg->departsViaMother != 2) ||
                          (fg->altDepartureMother == g_paiContext.flightGroup && fg->departsViaAltMother != 0 &&
                           fg->departsViaAltMother != 2);
        // Waits for craft still to be created as well as for those now flying in the region.
        if (to_us && (group_pending_uncreated(g) || group_has_craft_in_region(g))) return 0;
    }
    return 1;
}

int32_t paiorder_dropoffdestorder(void)
{
    if (!ready()) return 0;
    const FlightGroupOrder *order = current_order();
    const int32_t g = order ? order->variables[1] : (int32_t)NONE;
    // NONE from a missing order fails the range test. A group whose counter 1 isn't 0 is no longer
    // dropped off.
    if (g < 0 || g >= Mission_FlightGroupCount() || g_missionFgStats[g].outcomeCount[1] != 0) return 0;
    AiController *ai = ctl();
    // Leaves the place of the group's first craft in worldlocx, worldlocy and worldlocz, from
    // which the aim point is taken with 932 less in y.
    Mission_ResolveFormationSlotWorldLoc(g, 0, 0xFFFF);
    ai->aimX = worldlocx, ai->aimY = worldlocy - 932, ai->aimZ = worldlocz;
    if (!pai_CalcAnglesToAimPoint()) return 0;
    const uint32_t distance = trig2_polardistance;
    // Power is reduced in two steps. At distance 4000 both lines run and the second, lower value
    // stands.
    if (distance <= 0x3FFF) paiman_setpower(0, 0xC000);
    if (distance <= 4095) paiman_setpower(0, 0x6000);
    if (distance > 2047) return 0;
    ai->waypointIndex = 0;
    return 1;
}

int32_t paiorder_transfercargoorder(void)
{
    // A cargo index of 0xFF means the craft has nothing to pass on. The index is copied, and the
    // giver keeps its own.
    if (!ready() || g_curCraft->cargoIndex == 0xFF) return 0;
    const int32_t t = paifight_FindAttackOrderTargetFromOrder(g_paiContext.orderSlot, g_paiContext.region);
    CraftRecord *k = t >= 0 ? Object_LiveCraft(t) : nullptr;
    if (k) k->cargoIndex = g_curCraft->cargoIndex;
    return 0;
}

int32_t paiorder_checkreleaseorder(void)
{
    if (!ready()) return 0;
    const FlightGroupOrder *order = current_order();
    const int32_t index = (g_paiContext.region * 4 + g_paiContext.orderSlot) % AI_ORDER_SLOTS;
    // With a waypoint to fly, release waits until the slot has been flown through at least once.
    if (order && order->waypoints[0].enabled) return ctl()->orderSlotRepeatCount[index] != 0;
    const ObjectSlot *o = g_paiContext.craftObject;
    // Without a waypoint the cargo is released on the spot, so the aim point becomes the craft's
    // own position.
    ctl()->aimX = o->worldX, ctl()->aimY = o->worldY, ctl()->aimZ = o->worldZ;
    return 1;
}

// Another craft of the active region already aims at the point.
static int point_taken(int32_t x, int32_t y, int32_t z)
{
    // A point counts as taken when another craft's aim point equals it in all three coordinates.
    // The craft itself is left out, so it can keep a point it already has.
    const SlotRangeOfRegion r = craft_slots();
    for (int32_t s = r.first; s < r.end; s++) {
        if (s == self()) continue;
        const CraftRecord *k = Object_LiveCraft(s);
        if (k && k->ai.aimX == x && k->ai.aimY == y && k->ai.aimZ == z) return 1;
    }
    return 0;
}

// The nearest free one of the object's model points as the aim point; 0 when none is free.
static int aim_at_nearest_free_point(int32_t slot)
{
    const ModelDef *d = def_of_slot(slot);
    if (!d) return 0;
    const ObjectSlot *t = &g_objectTable[slot], *o = g_paiContext.craftObject;
    // At most eight docking points are used.
    const int32_t n = d->docking_point_count < 8 ? d->docking_point_count : 8;
    int64_t best = -1;
    int32_t bx = 0, by = 0, bz = 0;
    for (int32_t i = 0; i < n; i++) {
        // The coordinates go in as stored, whereas aim_at_model_point exchanges the second and
        // third.
        pai_RotateLocalVectorToWorldScratch(slot, d->docking_points[i][0], d->docking_points[i][1],
                                            d->docking_points[i][2]);
        const int32_t x = t->worldX + g_rotatedX, y = t->worldY + g_rotatedY, z = t->worldZ + g_rotatedZ;
        if (point_taken(x, y, z)) continue;
        // Differences are taken in 64 bits, because two far-apart 32-bit positions could overflow.
        const int64_t dx = llabs((int64_t)x - o->worldX), dy = llabs((int64_t)y - o->worldY),
                      dz = llabs((int64_t)z - o->worldZ);
        // The largest of the three differences stands in for the distance: 300, 1200 and 500 give
        // 1200. On a tie the earlier point stays.
        const int64_t rough = dx > dy ? (dx > dz ? dx : dz) : (dy > dz ? dy : dz);
        if (best < 0 || rough < best) best = rough, bx = x, by = y, bz = z;
    }
    if (best < 0) return 0;
    ctl()->aimX = bx, ctl()->aimY = by, ctl()->aimZ = bz;
    return 1;
}

int32_t paiorder_checkdeliverorder(void)
{
    if (!ready()) return 0;
    const int32_t index = (g_paiContext.region * 4 + g_paiContext.orderSlot) % AI_ORDER_SLOTS;
    // Nothing is delivered until the slot's counter shows a finished round.
    if (ctl()->orderSlotRepeatCount[index] == 0) return 0;
    const FlightGroupOrder *order = current_order();
    const int32_t g = order ? order->variables[0] : (int32_t)NONE;
    const SlotRangeOfRegion r = craft_slots();
    int32_t nearest = NONE, best = 0;
    for (int32_t s = r.first; s < r.end; s++) {
        if (s == self() || g_objectTable[s].flightGroup != g || !Object_LiveCraft(s)) continue;
        const int32_t d = approx_distance_to(s);
        // The first craft found is taken whatever its range; after that a strictly nearer one
        // replaces it.
        if (nearest == NONE || d < best) nearest = s, best = d;
    }
    // The result isn't tested: with no craft or no free point the old aim point stays, and the
    // handler still returns 1.
    if (nearest != NONE) aim_at_nearest_free_point(nearest);
    return 1;
}

int32_t paiorder_lookforparkorder(void)
{
    if (!ready()) return 0;
    const FlightGroupOrder *order = current_order();
    if (!order) return 0;
    // The search reads these two settings from the shared context, so they have to be set before
    // the call.
    g_paiContext.searchForDisable = 0;
    g_paiContext.targetSearchFlags = 7;
    const int32_t t = paifight_FindNearestAttackOrderTarget(order->target3Type, order->target3Value, order->targets34Or,
                                                            order->target4Type, order->target4Value);
    if (t < 0) return 0;
    AiController *ai = ctl();
    const int32_t x = ai->aimX, y = ai->aimY, z = ai->aimZ;
    if (!aim_at_nearest_free_point(t)) {
        ai->aimX = x, ai->aimY = y, ai->aimZ = z;
        return 0;
    }
    ai->target = (uint16_t)t;
    return 1;
}

int32_t paiorder_changesidesorder(void)
{
    if (!ready()) return 0;
    const FlightGroupOrder *order = current_order();
    if (!order) return 0;
    const SlotRangeOfRegion r = craft_slots();
    for (int32_t s = r.first; s < r.end; s++) {
        // Acts on the group's craft in the active region, this one included, and not on the single
        // craft alone. Each gets the order's two values as its new iff and team and is counted as
        // captured.
        MobileObject *m = g_objectTable[s].objectType ? g_objectTable[s].mobileObject : nullptr;
        if (!m || !m->craft || g_objectTable[s].flightGroup != g_paiContext.flightGroup) continue;
        m->iff = order->variables[0];
        m->team = order->variables[1];
        count_stat(s, STAT_CAPTURED, 1);
    }
    return 0;
}

int32_t paiorder_selfcaptureorder(void)
{
    if (!ready() || !g_paiContext.craftMobile) return 0;
    CraftRecord *c = g_curCraft;
    const FlightGroupOrder *order = current_order();
    const uint8_t iff = order ? order->variables[0] : 0;
    // Runs once, because the iff then matches the order's. The craft comes over in working order:
    // systems restored, ion charge and attacker cleared.
    if (g_paiContext.craftMobile->iff != iff) {
        count_stat(self(), STAT_CAPTURED, 1);
        g_paiContext.craftMobile->iff = iff;
        c->lastAttacker = -1;
        c->systemFlagsWorking = c->systemFlags;
        c->ionLevel = 0;
        c->state = 0;
        c->capturedFlag = 1;
        msg_emitCraftMessage(147, self());
    }
    return can_move(c);
}

int32_t paiorder_disappearorder(void)
{
    if (!ready()) return 0;
    // The outcome is recorded before the slot is cleared, while the craft can still be looked up.
    Mission_RecordCraftOutcome(self(), g_paiContext.flightGroup, CRAFT_OUTCOME_GONE);
    Object_ClearSlotState(self());
    return 0;
}

// Sets the order's plan and the variable plan to the same one. It returns 1 so that command
// handlers can pass the result straight on.
static int32_t choose_plans(AiController *ai, const char *name)
{
    ai->orderPlanId = pai_findplanbyname(name);
    g_paiContext.variablePlanId = ai->orderPlanId;
    return 1;
}

int32_t paiorder_commandfromplayerorder(void)
{
    if (!ready()) return 0;
    CraftRecord *c = g_curCraft;
    AiController *ai = ctl();
    // State 2 is a command not yet carried out. The branches below set 1 when it is taken up and 0
    // when it is refused or finished.
    if (c->playerCommandState != 2) return 0;
    const uint16_t code = c->playerCommandCode;
    // The target of the player who gave the command.
    const int16_t t = c->followedPlayer < MISSION_MAX_PLAYERS ? g_players[c->followedPlayer].target : (int16_t)-1;
    // The player's target can change or vanish after the command was given, so it is tested here,
    // before any branch uses it as a slot.
    const int usable = t >= 0 && t != PLAYER_GO_COMMAND && pai_IsObjectTargetable(t);
    // Codes are handled by tens: 60 and up hold and follow, the fifties board, the thirties
    // follow, and 10 to 17 are the single commands below. Other codes return 0.
    if (code >= 60) {
        c->playerCommandState = 1, ai->target = 0xFFFF;
        return choose_plans(ai, "tarnholdfollowpln");
    }
    if (code >= 50) {
        if (!usable) return 0;
        static const char *const k_board[4] = {"playerboardtorepairpln", "playerboardtocapturepln",
                                               "playerboardtopickuppln", "playerboardtodestroypln"};
        // Codes 51 to 54 pick the kind of boarding, so 52 is capture. Code 50 leaves the order's
        // plan as it was.
        if (code >= 51 && code <= 54) ai->orderPlanId = pai_findplanbyname(k_board[code - 51]);
        take_target(t, 0);
        g_paiContext.variablePlanId = pai_findplanbyname("playerboard2pln");
        c->playerCommandState = 1;
        return 1;
    }
    if (code >= 40) return 0;
    if (code >= 30) {
        // This command stays in state 2, and the test for the plan keeps it from being started
        // over and over.
        if (pai_PlanIs(ai->orderPlanId, "playerfollowpln")) return 0;
        return choose_plans(ai, "playerfollowpln");
    }
    if (code < 10 || code >= 18) return 0;
    switch (code) {
        case 12:
            c->playerCommandState = 1, ai->target = 0xFFFF;
            return choose_plans(ai, "playercapldr1pln");
        case 13:
            // Disabling needs a target; without a usable one the command is dropped.
            if (!usable) {
                c->playerCommandState = 0;
                return 0;
            }
            c->playerCommandState = 1, take_target(t, 1);
            return choose_plans(ai, "playerdisableldr2pln");
        case 14:
            c->playerCommandState = 1, ai->target = 0xFFFF;
            return choose_plans(ai, "playerinspectldr1pln");
        case 15:
            // A craft that already waits or is in the middle of a jump isn't interrupted, and the
            // command stays pending.
            if (pai_PlanIs(ai->planId, "craftwaitforgopln") || pai_PlanIs(ai->planId, "intohyperspacepln") ||
                pai_PlanIs(ai->planId, "outofhyperspacepln"))
                return 0;
            c->playerCommandState = 1;
            return choose_plans(ai, "craftwaitforgopln");
        case 16:
            c->playerCommandState = 0, ai->target = 0xFFFF;
            return choose_plans(ai, "resumemissionpln");
        case 17: {
            // A craft already on its way out needs no second order.
            if (pai_PlanIs(ai->planId, "flyhomeevadepln") || pai_PlanIs(ai->planId, "starshipintohyperpln")) return 0;
            // The abort is counted once, even if an abort condition had set the flag before.
            if (!c->abortedFlag) count_stat(self(), STAT_ABORTED, 1);
            c->abortedFlag = 1;
            c->playerCommandState = 0, ai->target = 0xFFFF;
            return choose_plans(ai, g_paiContext.craftObject->genus == OBJECT_GENUS_STARSHIP ? "starshipintohyperpln"
                                                                                             : "flyhomeevadepln");
        }
        default:
            // Codes 10 and 11 send the craft against the player's target, and are dropped when
            // there is none.
            if (!usable) {
                c->playerCommandState = 0;
                return 0;
            }
            c->playerCommandState = 1, take_target(t, 0);
            return choose_plans(ai, "playercapldr2pln");
    }
}

int32_t paiorder_resumemissionorder(void)
{
    if (!ready()) return 0;
    // Goes back to the plan kept in savedPlanId, for the order and the variable plan alike.
    ctl()->orderPlanId = g_paiContext.variablePlanId = ctl()->savedPlanId;
    return 1;
}

int32_t paiorder_playergoneorder(void)
{
    if (!ready()) return 0;
    const uint8_t p = g_curCraft->followedPlayer;
    if (p >= MISSION_MAX_PLAYERS) return 0;
    const int32_t bound = g_players[p].craftSlot;
    // A player without a craft, or with a slot outside the table, doesn't count as gone.
    if (bound < 0 || bound == PLAYER_NO_CRAFT || bound >= g_objectTableSlotCount) return 0;
    const ObjectSlot *o = &g_objectTable[bound];
    // Gone means that the player's craft slot is empty or that it is in another region.
    return o->objectType == 0 || o->region != g_paiContext.craftObject->region;
}

// ---- Inspection (order code 58)

int32_t paiorder_UpdateInspectionVisibility(int32_t inspector, int32_t object, int32_t distance)
{
    const ObjectSlot *o = object >= 0 && object < 0x8000 ? Object_LiveSlot(object) : nullptr;
    CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    const ObjectSlot *i = Object_LiveSlot(inspector);
    if (!c || !i || !i->mobileObject) return 0;
    const int32_t team = i->mobileObject->team;
    // A team's entry is negative at first sight, 0 once it has identified the craft and 1 or more
    // once it has inspected it; an inspected craft needs no more work.
    if (team < 0 || team >= CRAFT_TEAMS || c->teamInspection[team] >= 1) return 0;
    // The inspection distance is four times the model's extent, held between 10240 and 40960. An
    // extent of 1000 gives 10240 and one of 5000 gives 20000; identification then works below six
    // times that, 120000.
    int32_t d = 4 * ModelBounds_GetMaxExtent(o->objectType);
    if (d > 40960) d = 40960;
    if (d < 10240) d = 10240;
    FlightGroupStats *s = o->flightGroup < Mission_FlightGroupCount() ? &g_missionFgStats[o->flightGroup] : nullptr;
    if (distance >= 6 * d) return 0;
    // In the outer zone the craft is identified and counted once. One first met inside the inner
    // distance goes straight to inspected, without the identification count.
    if (distance >= d) {
        if (c->teamInspection[team] == 0) return 0;
        c->teamInspection[team] = 0;
        if (s) count_team_stat(object, s->identifyCountByTeam, team);
        return 1;
    }
    int32_t highest = 0;
    for (int32_t k = 0; k < CRAFT_TEAMS; k++)
        if (c->teamInspection[k] > highest) highest = c->teamInspection[k];
    // The entry records the order in which teams inspected: with entries of 1 and 2 present, this
    // team gets 3.
    c->teamInspection[team] = (int8_t)(highest + 1);
    if (s) count_team_stat(object, s->inspectCountByTeam, team), count_stat(object, STAT_INSPECTED, 1);
    const PlayerRecord *local = &g_players[g_localPlayer % MISSION_MAX_PLAYERS];
    // Message and sound are for the local player, when his team made the inspection and the craft
    // is his current target.
    if (team == local->team && local->target == object) {
        msg_emitInFlightMessage(451, g_localPlayer);
        fsfx_PlaySound(69, object, g_localPlayer);
    }
    return 1;
}

int32_t paiorder_inspectedorder(void)
{
    if (!ready()) return 0;
    AiController *ai = ctl();
    // Early in the first phase of an attack run, with 473 or more ticks left, the result is held
    // back.
    if (ai->maneuver == MANEUVER_ATTACK && ai->maneuverPhase == 1 && ai->maneuverTimer >= 473) return 0;
    if (ai->target == 0xFFFF) return 0;
    const CraftRecord *t = ai->target < 0x8000 ? Object_LiveCraft(ai->target) : nullptr;
    const uint8_t team = own_team();
    if (t && team < CRAFT_TEAMS && t->teamInspection[team] < 1) {
        const SlotRangeOfRegion r = craft_slots();
        if ((int32_t)ai->target < r.first || (int32_t)ai->target >= r.end) return 0;
        pai_ObjectRefDirectionToObjectRef(self(), ai->target);
        // Uses the distance measured in the line before. The entry is read again afterwards,
        // because this call may just have raised it.
        paiorder_UpdateInspectionVisibility(self(), ai->target, (int32_t)trig2_polardistance);
        if (t->teamInspection[team] < 1) return 0;
    }
    // The target is released so that the next one can be looked for. A target that no longer
    // exists ends here as well and returns 1.
    ai->target = 0xFFFF;
    ai->targetPicked = 0;
    return 1;
}

// Indexed by order code; 29 shares 26's handler.
AiOrderHandler g_orderTable[PAI_ORDER_NAMES] = {
    paiorder_nullhandler,
    paiorder_updatecourseorder,
    paiorder_underattackorder,
    paiorder_stillattackorder,
    paiorder_flyhomeorder,
    paifight_fightershootorder,
    paifight_gunnerselfdefenseorder,
    paifight_gunneroffenseorder,
    paifight_missiledefenseorder,
    paifight_scanfortargetorder,
    paiorder_waitrunorder,
    paiorder_breakofforder,
    paiorder_leaderdeadorder,
    paifight_coverleaderorder,
    paifight_followleadatkorder,
    paiorder_abortmissionorder,
    paiorder_ontailorder,
    paiorder_alwaysorder,
    paifight_checkescortorder,
    paiorder_leadergohomeorder,
    paiorder_hyperspaceorder,
    paiorder_enterhangarorder,
    paiorder_mothershiporder,
    paifight_escorttargetorder,
    paiorder_lookforcrafttoboardorder,
    paiorder_abortboardorder,
    paiorder_returnboardorder,
    paiorder_awaitboardorder,
    paiorder_makedisabledorder,
    paiorder_returnboardorder,
    paiorder_rocketsonboardorder,
    paiorder_avoidhitorder,
    paiorder_waitforallreturnorder,
    paiorder_waitforallcreateorder,
    paiorder_evasiveorder,
    paiorder_targetfromplayerorder,
    paiorder_avoidstarshiporder,
    paiorder_checkhyperorder,
    paiorder_stopgohomeorder,
    paiorder_completegohomeorder,
    paiorder_completegootherorder,
    paiorder_completefolloworder,
    paiorder_waitgootherorder,
    paiorder_orderswitchorder,
    paiorder_killselforder,
    paiorder_dropoffdestorder,
    paiorder_abortmotherwaitorder,
    paiorder_checkconditionalorder,
    paiorder_transfercargoorder,
    paiorder_selfcaptureorder,
    paiorder_checkreleaseorder,
    paiorder_checkdeliverorder,
    paiorder_changesidesorder,
    paiorder_startoverorder,
    paiorder_disappearorder,
    paiorder_commandfromplayerorder,
    paiorder_resumemissionorder,
    paifight_scanforplayertargettypeorder,
    paiorder_inspectedorder,
    paifight_scanforplayerinspecttypeorder,
    paiorder_componentgoneorder,
    paiorder_repaironeselforder,
    paiorder_flyhomeotherregionorder,
    paiorder_pickedupobjectorder,
    paiorder_lookforparkorder,
    paiorder_playergoneorder,
};
