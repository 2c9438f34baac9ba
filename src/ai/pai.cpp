/*
 * Runs craft plans as small byte-coded state machines and answers the questions their orders ask
 * about targets, ranges and completion. pai_UpdateAllCraftAI walks the active region's craft
 * slots; for a craft that is due, pai_setupcraftcontext fills g_paiContext and g_curCraft,
 * pai_ProcessPlan tries the plan's transitions, and a switch goes through
 * pai_ApplyPendingPlanTargetAndManeuver. Most helpers read that shared context instead of taking a
 * craft, so it must be set for the right craft first, and setting it for another craft replaces
 * it. Distances pass through the global g_targetRangeScore, and resolved mission points through
 * worldlocx, worldlocy and worldlocz.
 */
#include "ai/pai.h"

#include <string.h>

#include "ai/pai_sweep.h"
#include "ai/pai_targets.h"
#include "ai/paifight.h"
#include "ai/paiman.h"
#include "ai/paiorder.h"
#include "flight/flight.h"
#include "flight/flight_trace.h"
#include "gamedata/model/model_type.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

AiContext g_paiContext;
int32_t g_targetRangeScore;
uint32_t g_targetRangeScoreWrites;

// A higher level has a shorter interval and so runs its plans more often: 708 at level 0 against
// 29 at level 5.
const int32_t g_aiThinkIntervalByGroupAI[AI_LEVELS] = {708, 472, 236, 118, 59, 29};
// Fractions of 65536, so 16384 is a quarter. The top two levels share 65535, the largest value 16
// bits hold. pai_OrderRange reads entries 0 to 2 only, because it indexes by skill class and not
// by level.
const uint16_t g_aiSkillValueQ16ByLevel[AI_LEVELS] = {0, 16384, 32768, 49152, 65535, 65535};

enum {
    ORDER_GUNNER_SELF_DEFENSE = 6,
    ORDER_CHECK_ESCORT = 18,
    TARGET_LOCA = 249,
    TARGET_PRIMARY = 253,
    TARGET_HOME = 254,
    MANEUVER_CRUISE = 6,
    MANEUVER_ORBIT = 34,
    POINT_NAV = 0x8000,
    POINT_START2 = 0x8002,
    POINT_START3 = 0x8003,
    POINT_WAYPOINT = 0x8004,
};

// Most plans asked about differ from the name in its first letter, which is told without the call.
static int plan_named(uint8_t plan_id, const char *name)
{
    const char *own = g_planTable[plan_id].name;
    return own[0] == name[0] && strcmp(own, name) == 0;
}
int32_t pai_PlanIs(uint8_t plan_id, const char *name) { return plan_named(plan_id, name); }

// A controller link counts while it points into the table at a slot that still holds the
// object it was made for; restored world states may carry anything.
static ObjectSlot *valid_link(CraftRecord *craft)
{
    // Even a plain lookup can change the craft here, since a link that fails the test is cleared.
    // The bounds are tested before the signature, so a pointer from outside the table is never
    // dereferenced. The signature catches a slot that has been given to another object since the
    // link was made.
    ObjectSlot *link = craft->controllingObject;
    if (!link) return nullptr;
    const int inside = g_objectTable && link >= g_objectTable && link < g_objectTable + g_objectTableSlotCount;
    if (!inside || link->signature != (uint16_t)craft->controllerLinkSignature) {
        craft->controllingObject = nullptr;
        return nullptr;
    }
    return link;
}

// Follows controller links from craft to craft until it meets a character, whose controller wins,
// or a craft without a usable link, whose own controller is returned. With A linked to B and B
// linked back to A, the call for A marks A, recurses into B, finds A marked and returns B's
// controller. Each level clears its own mark on the way out, so the guards are zero again
// afterwards.
AiController *pai_GetEffectiveAIController(CraftRecord *craft)
{
    if (!craft) return nullptr;
    ObjectSlot *link = valid_link(craft);
    MobileObject *m = link ? link->mobileObject : nullptr;
    if (!m) return &craft->ai;
    if (m->charData) return &m->charData->ai;
    CraftRecord *next = m->craft;
    // The guard ends a chain that comes back on itself at the last craft's own controller.
    if (!next || next->aiRecursionGuard) return &craft->ai;
    craft->aiRecursionGuard = 1;
    AiController *found = pai_GetEffectiveAIController(next);
    craft->aiRecursionGuard = 0;
    return found;
}

// Looks one link deep, unlike the controller search: a character directly at the link supplies the
// skill, but a link to another craft leaves this craft with its own aiSkill.
uint16_t pai_GetEffectiveSkillValue(CraftRecord *craft)
{
    if (!craft) return 0;
    ObjectSlot *link = valid_link(craft);
    if (link && link->mobileObject && link->mobileObject->charData) return link->mobileObject->charData->skill;
    return craft->aiSkill;
}

// The position of an object slot or of a mission point of group 0, region 0, order slot 0.
static int ref_position(int32_t ref, int32_t out[3])
{
    // References below 0x8000 are object slots and those from 0x8000 to 0xFFFF are mission points,
    // apart from the none value. A slot without a live object fails and leaves out unwritten. The
    // mission-point branch overwrites the shared worldloc values as a side effect.
    if (ref < 0 || ref > 0xFFFF || ref == OBJECT_SLOT_NONE) return 0;
    if (ref < 0x8000) {
        const ObjectSlot *o = Object_LiveSlot(ref);
        if (!o) return 0;
        out[0] = o->worldX, out[1] = o->worldY, out[2] = o->worldZ;
        return 1;
    }
    Mission_ResolveObjectOrMissionPointWorldLoc((uint16_t)ref, 0, 0, 0);
    out[0] = worldlocx, out[1] = worldlocy, out[2] = worldlocz;
    return 1;
}

void pai_ObjectRefUpdateApproxRangeScore(int32_t a, int32_t b)
{
    int32_t pa[3], pb[3];
    // When either end cannot be resolved, both the old score and the write counter stay as they
    // were, so a caller can tell from the counter whether a new distance was stored.
    if (!ref_position(a, pa) || !ref_position(b, pb)) return;
    g_targetRangeScore = pai_ApproxLength(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]);
    g_targetRangeScoreWrites++;
}

// The direction and distance of the vector between two positions into the trigonometry's
// shared results; the 32-bit differences wrap as the world's coordinates do.
static void direction_between(const int32_t from[3], const int32_t to[3])
{
    trig2_ctop(to[0] - from[0], to[1] - from[1], to[2] - from[2]);
}

int32_t pai_ObjectRefDirectionToObjectRef(int32_t from, int32_t to)
{
    int32_t a[3], b[3];
    if (!ref_position(from, a) || !ref_position(to, b)) return 0;
    direction_between(a, b);
    return 1;
}

int32_t pai_CalcAnglesToAimPoint(void)
{
    const AiController *ai = g_paiContext.controller;
    const ObjectSlot *o = g_paiContext.craftObject;
    if (!ai || !o) return 0;
    const int32_t from[3] = {o->worldX, o->worldY, o->worldZ}, to[3] = {ai->aimX, ai->aimY, ai->aimZ};
    direction_between(from, to);
    return 1;
}

void pai_SetFlightGroupFormation(int32_t flight_group, uint8_t formation, uint8_t spacing)
{
    if (!g_objectTable) return;
    // A negative start slot means the loop does nothing, and the table size stops it when the
    // region's end lies beyond the table. Slots with object type 0 are empty and are skipped even
    // if they still point to a craft.
    for (int32_t slot = g_activeRegionObjectSlotStart; slot >= 0 && slot < g_activeRegionCraftObjectSlotEnd; slot++) {
        if (slot >= g_objectTableSlotCount) break;
        const ObjectSlot *o = &g_objectTable[slot];
        CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
        if (!o->objectType || !c || o->flightGroup != flight_group) continue;
        c->formation = formation;
        c->formationSpacing = spacing;
    }
}

static const FlightGroup *context_group(void)
{
    return g_paiContext.flightGroup < MISSION_MAX_FLIGHT_GROUPS ? &g_missionFlightGroups[g_paiContext.flightGroup]
                                                                : nullptr;
}

// The context's current order: its region's order in the controller's slot.
static const FlightGroupOrder *context_order(void)
{
    // Null when the group, region or order slot lies outside its table; waypoint_set then reports
    // no waypoint, which sends plan_target to its fallback points.
    const FlightGroup *g = context_group();
    if (!g || g_paiContext.region >= MISSION_ORDER_REGIONS || g_paiContext.orderSlot >= MISSION_ORDERS_PER_REGION)
        return nullptr;
    return &g->orders[g_paiContext.region][g_paiContext.orderSlot];
}

static int waypoint_set(int32_t index)
{
    const FlightGroupOrder *order = context_order();
    return order && index >= 0 && index < MISSION_WAYPOINTS && order->waypoints[index].enabled != 0;
}

static int start_point_set(int32_t index)
{
    const FlightGroup *g = context_group();
    return g && g->startPoints[index].enabled != 0;
}

void pai_UpdateAimPointFromOrderTarget(void)
{
    AiController *ai = g_paiContext.controller;
    if (!ai) return;
    Mission_ResolveObjectOrMissionPointWorldLoc(ai->target, g_paiContext.flightGroup, g_paiContext.region,
                                                g_paiContext.orderSlot);
    ai->aimX = worldlocx, ai->aimY = worldlocy, ai->aimZ = worldlocz;
}

static uint16_t skill_class(uint16_t skill) { return skill < 0x8000 ? 0 : skill < 0xC000 ? 1 : 2; }

// The context is cleared first and g_curCraft is set before the null test, so a slot without a
// craft leaves neither pointing at the previous one. The early return still leaves leaderSlot at
// -1 and a usable variablePlanId, but controller and orderCursor are null, which is what the other
// functions test for.
int32_t pai_setupcraftcontext(int32_t slot)
{
    AiContext *x = &g_paiContext;
    memset(x, 0, sizeof *x);
    x->craftSlot = (uint32_t)slot;
    x->leaderSlot = -1;
    x->variablePlanId = g_builtinPlanIdByNameIndex[0];
    ObjectSlot *o = slot >= 0 && g_objectTable && slot < g_objectTableSlotCount ? &g_objectTable[slot] : nullptr;
    CraftRecord *c = o && o->mobileObject ? o->mobileObject->craft : nullptr;
    g_curCraft = c;
    if (!c) return 0;
    x->craftObject = o;
    x->craftMobile = o->mobileObject;
    x->craftRecord = c;
    // The controller may belong to another craft or to a character. The order slot and plan are
    // then that controller's, while the group, region, position and leader still come from the
    // craft in the slot.
    x->controller = pai_GetEffectiveAIController(c);
    x->leaderSlot = c->leaderSlot;
    const CraftRecord *leader = c->leaderSlot == -1 ? nullptr : Object_LiveCraft(c->leaderSlot);
    // A leader slot that no longer holds a live craft falls back to the craft's own record, so
    // leaderCraft is never null once a craft was found. leaderSlot keeps the recorded number in
    // that case, so the two can disagree.
    x->leaderCraft = leader ? (CraftRecord *)leader : c;
    x->flightGroup = o->flightGroup;
    x->orderSlot = x->controller->orderSlot;
    x->region = o->region;
    x->craftX = o->worldX, x->craftY = o->worldY, x->craftZ = o->worldZ;
    x->skillClass = skill_class(pai_GetEffectiveSkillValue(c));
    // Plan code starts with a target kind and a manoeuvre, followed by pairs of order code and
    // next plan id, ended by order code 0. The cursor is set to the first order code, two bytes
    // in.
    const uint8_t *code = pai_PlanCode(x->controller->planId);
    x->orderCursor = code + 2;
    x->planManeuver = code[1];
    x->modelTypeFlag = (uint8_t)(g_modelTypeTable[o->objectType % MODEL_TYPE_COUNT].type_flags >> 11 & 1);
    return x->modelTypeFlag;
}

// The target a plan's target kind sets; 0 when it keeps the current one. The hyperspace plan
// without a waypoint has no target to resolve (*resolve 0).
static int plan_target(uint8_t kind, uint8_t plan_id, const AiController *ai, uint16_t *out, int *resolve)
{
    *resolve = 1;
    // Target kinds become mission-point references, each with a fallback when the mission leaves
    // the point disabled. In the default case waypoint index 2 gives 0x8004 + 2 = 0x8006 if that
    // waypoint is enabled, else waypoint 0 as 0x8004, else the nav point 0x8000.
    switch (kind) {
        case PAI_NULL_TARGET:
            return 0;
        case TARGET_PRIMARY:
            *out = start_point_set(2) ? POINT_START2 : POINT_NAV;
            return 1;
        case TARGET_HOME:
            // Home depends on the plan and on the craft. The hyperspace plan uses the current
            // waypoint or nothing at all; a captured craft goes to start point 2 if that is set;
            // otherwise start point 3 is used, with the nav point as the last resort.
            if (plan_named(plan_id, "hyperspacepln")) {
                *resolve = waypoint_set(ai->waypointIndex);
                *out = *resolve ? (uint16_t)(POINT_WAYPOINT + ai->waypointIndex) : (uint16_t)OBJECT_SLOT_NONE;
            } else if (g_paiContext.craftRecord->capturedFlag && start_point_set(2)) {
                *out = POINT_START2;
            } else {
                *out = start_point_set(3) ? POINT_START3 : POINT_NAV;
            }
            return 1;
        case TARGET_LOCA:
            *out = POINT_START2;
            return 1;
        default:
            *out = waypoint_set(ai->waypointIndex) ? (uint16_t)(POINT_WAYPOINT + ai->waypointIndex)
                   : waypoint_set(0)               ? (uint16_t)POINT_WAYPOINT
                                                   : (uint16_t)POINT_NAV;
            return 1;
    }
}

// Expects planId to be set and the context to be built from it already. The think countdown is
// staggered by the low three bits of the slot: with an interval of 236, slot 3 gets 3 * 236 / 8 =
// 88 and slot 8 gets 0. The product is formed in 64 bits so that a large interval cannot overflow.
uint16_t pai_ApplyPendingPlanTargetAndManeuver(int32_t slot)
{
    AiController *ai = g_paiContext.controller;
    CraftRecord *c = g_curCraft;
    if (!ai || !c || !g_paiContext.craftObject) return 0xFFFF;
    const uint8_t *code = pai_PlanCode(ai->planId);
    uint16_t target = 0;
    int resolve = 1;
    if (plan_target(code[0], ai->planId, ai, &target, &resolve)) {
        ai->target = target;
        // The signature and the picked mark describe the previous target, so they are cleared
        // together with the change of target. A plan whose target kind is the null one skips this
        // block and keeps target, marks and aim point.
        ai->targetSignature = 0;
        ai->targetPicked = 0;
        if (resolve) {
            pai_UpdateAimPointFromOrderTarget();
        } else {
            // Without a point to resolve, the aim point becomes the craft's own position, so that
            // no aim point from the previous plan stays behind.
            ai->aimX = g_paiContext.craftObject->worldX;
            ai->aimY = g_paiContext.craftObject->worldY;
            ai->aimZ = g_paiContext.craftObject->worldZ;
        }
    }
    ai->maneuverTicks = 0;
    uint8_t maneuver = code[1];
    if (maneuver != PAI_NO_MANEUVER) {
        const uint8_t genus = g_paiContext.craftObject->genus;
        // A platform or buoy told to cruise orbits instead when waypoint 0 is enabled; without
        // that waypoint it keeps the cruise manoeuvre.
        if (maneuver == MANEUVER_CRUISE && (genus == OBJECT_GENUS_PLATFORM || genus == OBJECT_GENUS_BUOY) &&
            waypoint_set(0))
            maneuver = MANEUVER_ORBIT;
        ai->maneuver = maneuver;
        // This call takes no arguments, so the target, aim point and manoeuvre have to be in the
        // controller before it. It is skipped when the plan names no manoeuvre, and the old one
        // then carries on with its tick count reset.
        paiman_initmaneuver();
    }
    // The record of the last hit is wiped, so the new plan does not start with an attacker noted
    // under the old one.
    c->lastAttacker = -1;
    c->lastHitSecond = 0;
    c->lastHitBySlot = 0xFFFF;
    // Craft in consecutive slots think in different steps of the interval.
    ai->thinkCountdown = (int32_t)((int64_t)(slot & 7) * ai->thinkInterval / 8);
    return 0xFFFF;
}

// Asked before each transition, because an order that has just run may have emptied the craft's
// slot.
static int context_slot_in_use(void) { return g_paiContext.craftObject && g_paiContext.craftObject->objectType != 0; }

// A code past the table runs entry 0 instead of indexing out of bounds.
static int32_t run_order(uint8_t code) { return g_orderTable[code < PAI_ORDER_NAMES ? code : 0](); }

// Tries the transitions in plan order and stops at the first that switches plans. For the pairs
// (6, 12), (18, 7), 0 it runs order 6 with the cursor on 12; if that does not fire, the cursor
// moves on to 7 and order 18 runs; if that fails too, the 0 ends the loop and the plan stays. The
// new plan's own transitions wait for the next think.
void pai_ProcessPlan(void)
{
    AiController *ai = pai_GetEffectiveAIController(g_curCraft);
    if (!ai || !g_paiContext.orderCursor || !g_paiContext.craftObject) return;
    // For a player-owned craft on this order plan the escort check runs ahead of the plan for its
    // effects alone, as its result is dropped.
    if (g_paiContext.craftObject->ownerPlayer != -1 && plan_named(ai->orderPlanId, "escortldr1pln"))
        run_order(ORDER_CHECK_ESCORT);
    uint8_t order = *g_paiContext.orderCursor++;
    while (order != 0 && context_slot_in_use()) {
        const int32_t fired = run_order(order);
        const uint8_t *cursor = g_paiContext.orderCursor;
        // An order paired with "nullpln" works as an action and not as a transition: even when it
        // fires, the loop goes on to the next pair.
        if (fired && !plan_named(cursor[0], "nullpln")) {
            uint8_t next = cursor[0];
            // The variable plan has to be read before the context is set up again, because the
            // set-up resets variablePlanId.
            if (plan_named(next, "variablepln")) next = g_paiContext.variablePlanId;
            ai->planId = next;
            const int32_t slot = (int32_t)g_paiContext.craftSlot;
            // The context still describes the old plan at this point. It is rebuilt after planId
            // is stored, and only then is the new plan's target and manoeuvre applied.
            pai_setupcraftcontext(slot);
            pai_ApplyPendingPlanTargetAndManeuver(slot);
            return;
        }
        g_paiContext.orderCursor = cursor + 2;
        order = cursor[1];
    }
}

// Runs the craft's plan with its own seed in the game generator.
static void think(int32_t slot)
{
    pai_setupcraftcontext(slot);
    // The controller is kept in a local, so the advanced seed goes back to the controller it came
    // from even if an order has set up the context for another craft. Storing it lets the next
    // think continue the same random sequence.
    AiController *ai = g_paiContext.controller;
    Math_SeedRandom(ai->randomSeed);
    pai_ProcessPlan();
    ai->randomSeed = (uint16_t)GameRand_GetPrimarySeed();
}

// A player's gunner turrets defend the craft by themselves: once, for the first free turret.
static void defend_with_turrets(int32_t slot, CraftRecord *c)
{
    const int32_t mounts = c->weaponCount < CRAFT_WEAPONS ? (int32_t)c->weaponCount : (int32_t)CRAFT_WEAPONS;
    for (int32_t i = 0; i < mounts; i++) {
        // Mounts of kind 3 or lower, and turrets that already have a target, are passed over. The
        // return after the first match means the order runs at most once per call, however many
        // turrets are idle.
        if (c->weapon[i].kind <= 3 || (uint16_t)c->weapon[i].turretTarget != OBJECT_SLOT_NONE) continue;
        c->lastAttacker = -1;
        pai_setupcraftcontext(slot);
        run_order(ORDER_GUNNER_SELF_DEFENSE);
        return;
    }
}

static void update_craft(int32_t slot)
{
    ObjectSlot *o = &g_objectTable[slot];
    MobileObject *m = o->mobileObject;
    CraftRecord *c = m ? m->craft : nullptr;
    // Leaves out empty slots, objects without a craft record, craft in another motion class and
    // craft in state 3 or 4. Their countdown is not touched either.
    if (!o->objectType || !c || m->motionClass != 0 || c->state == 3 || c->state == 4) return;
    AiController *ai = pai_GetEffectiveAIController(c);
    if (ai->thinkCountdown > 0) return;
    const int32_t owner = o->ownerPlayer;
    // The record is null for owner -1 and for numbers beyond the player table, so the later tests
    // on p must allow for null. A craft with such an out-of-range owner does no thinking and only
    // has its interval added.
    const PlayerRecord *p = owner >= 0 && owner < MISSION_MAX_PLAYERS ? &g_players[owner] : nullptr;
    if (owner == -1 || (p && p->aiControl)) {
        paisweep_Thinking(slot);
        think(slot);
        // The interval is added and not assigned, so a countdown that ran below zero keeps its
        // overshoot, and one set by a plan switch keeps its stagger: 88 from the switch plus 236
        // gives 324.
        ai->thinkCountdown += ai->thinkInterval;
        if (owner != -1) ai->thinkCountdown = 0;  // the AI pilot's plan runs at every step
        return;
    }
    // Only the player in seat 0 of a small craft with turret mode 1 gets the automatic turrets.
    // The craft's plan is not run here, so the player keeps control of the flying.
    if (p && p->seat == 0 && p->turretMode == 1 && o->genus == OBJECT_GENUS_SMALL_CRAFT) {
        paisweep_Thinking(slot);
        defend_with_turrets(slot, c);
    }
    ai->thinkCountdown += ai->thinkInterval;
}

void pai_UpdateAllCraftAI(void)
{
    FlightTrace_Note("pai_UpdateAllCraftAI");  // the step's tests watch when the AI runs
    if (g_obstacleCourseModeActive || !g_objectTable) return;
    // Each think loads a craft's seed into the game generator. The value from before the step is
    // put back at the end, so the rest of the game draws the same numbers however many craft were
    // due.
    const uint16_t saved_seed = g_randSeed;
    paifight_BeginStep();
    paisweep_BeginStep();
    // The end is read again after every craft: plans may create objects.
    for (int32_t slot = g_activeRegionObjectSlotStart; slot >= 0 && slot < g_activeRegionCraftObjectSlotEnd; slot++) {
        if (slot >= g_objectTableSlotCount) break;
        update_craft(slot);
    }
    paisweep_EndStep();
    paifight_EndStep();
    g_randSeed = saved_seed;
}

// Codes 28, 30, 33-35, 41, 48, 51, 54-56, 58, 60 and 62 stand still; 65 and above run nothing.
const uint8_t g_orderLeaderBuiltinPlanNameIndex[PAI_ORDER_CODES] = {
    1,  47, 3,  5,  39, 42, 43, 69, 8,  9,  20, 19, 28, 29,  30, 31, 32, 33,  37, 66,  66,  56,
    58, 59, 60, 60, 62, 63, 1,  53, 1,  34, 68, 1,  1,  1,   67, 70, 75, 77,  79, 1,   69,  82,
    42, 85, 80, 76, 1,  83, 73, 1,  74, 87, 1,  1,  1,  110, 1,  81, 1,  112, 1,  116, 108,
};
// Indexed by order code, in parallel with the leader table: code 10 gives leaders built-in plan 20
// and followers 24. The initialisers cover codes 0 to 64; the language fills the remaining entries
// with 0, which is the index of the null plan. A new order code needs an entry in both tables.
const uint8_t g_orderFollowerBuiltinPlanNameIndex[PAI_ORDER_CODES] = {
    2,  48, 4,  6,  41, 42, 43, 14, 14, 14, 24, 14, 28, 29,  30, 31, 32, 33,  4,  66,  66,  57,
    58, 59, 57, 57, 57, 57, 1,  54, 1,  34, 68, 1,  1,  1,   67, 70, 75, 77,  79, 1,   14,  82,
    42, 85, 80, 76, 1,  83, 73, 1,  74, 87, 1,  1,  1,  110, 1,  81, 1,  112, 1,  116, 108,
};
// Steps of about a tenth of full throttle: step 5 is 32768, exactly half, and step 10 is 65535
// because 65536 does not fit in 16 bits.
const uint16_t g_orderThrottleToCraftThrottleSpeed[PAI_ORDER_THROTTLES] = {0,     6553,  13108, 19662, 26216, 32768,
                                                                           39322, 45876, 52430, 58984, 65535};

uint8_t g_planReportMessageIdByPlanId[PAI_MAX_PLANS];

uint8_t pai_OrderLeaderPlanId(int32_t code)
{
    return g_builtinPlanIdByNameIndex[code >= 0 && code < PAI_ORDER_CODES ? g_orderLeaderBuiltinPlanNameIndex[code]
                                                                          : 0];
}

uint8_t pai_OrderFollowerPlanId(int32_t code)
{
    return g_builtinPlanIdByNameIndex[code >= 0 && code < PAI_ORDER_CODES ? g_orderFollowerBuiltinPlanNameIndex[code]
                                                                          : 0];
}

const FlightGroupOrder *pai_ContextOrder(int32_t slot, int32_t region)
{
    const FlightGroup *g = context_group();
    if (!g || region < 0 || region >= MISSION_ORDER_REGIONS || slot < 0 || slot >= MISSION_ORDERS_PER_REGION)
        return nullptr;
    return &g->orders[region][slot];
}

static int pair_empty(uint8_t type_a, uint8_t type_b) { return type_a == 0 && type_b == 0; }

// Two clauses joined by "or" when or_flag is 1 and by "and" for any other value. The first result
// settles it when it is true under "or" or false under "and"; otherwise the second clause alone
// decides. A pair with both types 0 matches nothing, so an unused pair in an order selects no
// targets.
int32_t pai_FlightGroupMatchesTargetPair(int32_t group, uint8_t type_a, uint8_t value_a, uint8_t or_flag,
                                         uint8_t type_b, uint8_t value_b)
{
    if (pair_empty(type_a, type_b)) return 0;
    const int a = Mission_FlightGroupMatchesTriggerVariable(group, type_a, value_a) != 0;
    if (or_flag == 1 ? a : !a) return a;
    return Mission_FlightGroupMatchesTriggerVariable(group, type_b, value_b) != 0;
}

int32_t pai_CurrentOrderTargetsMatchObject(int32_t slot)
{
    const FlightGroupOrder *o = pai_ContextOrder(g_paiContext.orderSlot, g_paiContext.region);
    if (!o) return 0;
    // Either pair is enough: clauses 3 and 4 are asked first, and clauses 1 and 2 only if they do
    // not match.
    return pai_ObjectMatchesTargetPair(slot, o->target3Type, o->target3Value, o->targets34Or, o->target4Type,
                                       o->target4Value) ||
           pai_ObjectMatchesTargetPair(slot, o->target1Type, o->target1Value, o->targets12Or, o->target2Type,
                                       o->target2Value);
}

static const char *const k_boardingPlans[] = {
    "boardtogivepln",    "boardtotakepln",   "boardtoexchangepln", "boardtocapturepln",
    "boardtodestroypln", "boardtopickuppln", "boardtocontactpln",  "boardtorepairpln",
};

static int plan_in(int32_t plan_id, const char *const *names, int32_t count, const char *except)
{
    // Rows with an empty name are unused plan ids and never match. The except name is left out of
    // the list, which turns the eight boarding plans into the seven that apply to static objects.
    // The count passed in must equal the length of the list.
    if (plan_id < 0 || plan_id >= PAI_MAX_PLANS || !g_planTable[plan_id].name[0]) return 0;
    for (int32_t i = 0; i < count; i++)
        if ((!except || strcmp(names[i], except) != 0) && plan_named((uint8_t)plan_id, names[i])) return 1;
    return 0;
}

int32_t pai_IsBoardingPlanId(int32_t plan_id) { return plan_in(plan_id, k_boardingPlans, 8, nullptr); }
int32_t pai_IsStaticBoardingPlanId(int32_t plan_id) { return plan_in(plan_id, k_boardingPlans, 8, "boardtopickuppln"); }

int32_t pai_IsBoardingPlanCompleteForOrderSlot(int32_t plan_id, int32_t slot, int32_t region)
{
    return pai_IsBoardingPlanId(plan_id) && !paifight_OrderSlotHasRemainingTargets(slot, region) &&
           !paifight_OrderSlotHasFutureTargets(slot, region);
}

// The completion rules by plan name, tried in order; the first name that matches decides.
enum CompletionRule {
    DONE_VAR1_COUNT,  // variable1 set and the count reached it
    DONE_NO_TARGETS,
    DONE_VAR2_COUNT,
    DONE_PAST_VAR3,
    DONE_DROPOFF,
    DONE_TIMER,
    DONE_ALL_RETURNED,
    DONE_ALL_CREATED,
    DONE_ALWAYS,
    DONE_TIMER_AND_COUNT,
    DONE_BACKED_UP,
    DONE_REPAIRED,
    DONE_PARKED,
    DONE_VAR3_COUNT,
};
struct CompletionByPlan {
    const char *plan;
    CompletionRule rule;
};
// A plan without a row here counts as never complete, so a new plan that should end its order
// needs one.
static const CompletionByPlan k_completion[] = {
    {"formldr1pln", DONE_VAR1_COUNT},
    {"formevadeldr1pln", DONE_VAR1_COUNT},
    {"starshipformpln", DONE_VAR1_COUNT},
    {"rendezvous1pln", DONE_VAR1_COUNT},
    {"disabledpln", DONE_VAR1_COUNT},
    {"startoverpln", DONE_VAR1_COUNT},
    {"waitforboardpln", DONE_VAR1_COUNT},
    {"capfreeldr1pln", DONE_NO_TARGETS},
    {"capescortersldr1pln", DONE_NO_TARGETS},
    {"caprespondldr1pln", DONE_NO_TARGETS},
    {"escortldr1pln", DONE_NO_TARGETS},
    {"disableldr1pln", DONE_NO_TARGETS},
    {"inspectldr1pln", DONE_NO_TARGETS},
    {"followtarget1pln", DONE_NO_TARGETS},
    {"starshipprotectpln", DONE_NO_TARGETS},
    {"starshipattackpln", DONE_NO_TARGETS},
    {"starshipdisablepln", DONE_NO_TARGETS},
    {"boardtogivepln", DONE_VAR2_COUNT},
    {"boardtotakepln", DONE_VAR2_COUNT},
    {"boardtoexchangepln", DONE_VAR2_COUNT},
    {"boardtocapturepln", DONE_VAR2_COUNT},
    {"boardtodestroypln", DONE_VAR2_COUNT},
    {"boardtopickuppln", DONE_VAR2_COUNT},
    {"boardtocontactpln", DONE_VAR2_COUNT},
    {"boardtorepairpln", DONE_VAR2_COUNT},
    {"hyperspacepln", DONE_PAST_VAR3},
    {"dropoffldr1pln", DONE_DROPOFF},
    {"waitpln", DONE_TIMER},
    {"starshipwaitreturnpln", DONE_ALL_RETURNED},
    {"starshipwaitcreatepln", DONE_ALL_CREATED},
    {"transfercargopln", DONE_ALWAYS},
    {"changesidespln", DONE_ALWAYS},
    {"selfdestroypln", DONE_ALWAYS},
    {"orbitpln", DONE_VAR1_COUNT},
    {"release1pln", DONE_TIMER_AND_COUNT},
    {"deliverpln", DONE_TIMER_AND_COUNT},
    {"backuppln", DONE_BACKED_UP},
    {"repaironeselfpln", DONE_REPAIRED},
    {"park1pln", DONE_PARKED},
    {"workon1pln", DONE_VAR3_COUNT},
};

enum { ORDER_WAIT_FOR_ALL_RETURN = 32, ORDER_WAIT_FOR_ALL_CREATE = 33, MANEUVER_PARK = 37 };

static int completion_rule_met(CompletionRule rule, int32_t slot, int32_t region, uint32_t count)
{
    const FlightGroupOrder *o = pai_ContextOrder(slot, region);
    const AiController *ai = g_paiContext.controller;
    const CraftRecord *c = g_paiContext.craftRecord;
    if (!o || !ai || !c) return 0;
    // The array starts at zero, so variable 1 of the rule names is v[0], variable 2 is v[1] and
    // variable 3 is v[2].
    const uint8_t *v = o->variables;
    switch (rule) {
        case DONE_VAR1_COUNT:
            // A limit of 0 means the order never completes by count. The rules for variables 2 and
            // 3 have no such test, so a 0 there is met at once, even with a count of 0.
            return v[0] != 0 && count >= v[0];
        case DONE_NO_TARGETS:
            return !paifight_OrderSlotHasRemainingTargets(slot, region) &&
                   !paifight_OrderSlotHasFutureTargets(slot, region);
        case DONE_VAR2_COUNT:
            return count >= v[1];
        case DONE_PAST_VAR3:
            // Strictly greater, unlike the other count rules: a value of 0 needs one completed
            // pass and a value of 3 needs four.
            return count > v[2];
        case DONE_DROPOFF:
            // Variable 2 is a flight group number here and not a count. The target is the number
            // of craft that group has made so far, so it can rise while the order is running.
            return v[1] < MISSION_MAX_FLIGHT_GROUPS && count >= g_missionFgStats[v[1]].craftMade;
        case DONE_TIMER:
            return ai->maneuverTimer == 0;
        case DONE_ALL_RETURNED:
            // The order function takes no arguments, so it works from the current context and not
            // from the slot and region passed in here. The answer fits those only while the
            // context is on the same order.
            return g_orderTable[ORDER_WAIT_FOR_ALL_RETURN]() != 0;
        case DONE_ALL_CREATED:
            return g_orderTable[ORDER_WAIT_FOR_ALL_CREATE]() != 0;
        case DONE_ALWAYS:
            return 1;
        case DONE_TIMER_AND_COUNT:
            return ai->maneuverTimer == 0 && count != 0;
        case DONE_BACKED_UP:
            return ai->maneuverTicks == 0;
        case DONE_REPAIRED:
            return c->systemFlagsWorking == c->systemFlags && ai->maneuverTimer == 0;
        case DONE_PARKED:
            return ai->maneuver == MANEUVER_PARK && ai->maneuverPhase == 5;
        case DONE_VAR3_COUNT:
            return count >= v[2];
    }
    return 0;
}

int32_t pai_IsPlanCompleteForOrderSlot(int32_t plan_id, int32_t slot, int32_t region)
{
    if (plan_id < 0 || plan_id >= PAI_MAX_PLANS || slot < 0 || slot >= MISSION_ORDERS_PER_REGION || region < 0 ||
        region >= MISSION_ORDER_REGIONS || !g_paiContext.controller)
        return 0;
    // The counters lie in one flat array with four order slots to a region: region 1, slot 2 is
    // entry 6.
    const uint32_t count = g_paiContext.controller->orderSlotRepeatCount[region * 4 + slot];
    for (const CompletionByPlan &row : k_completion)
        if (plan_named((uint8_t)plan_id, row.plan)) return completion_rule_met(row.rule, slot, region, count);
    return 0;
}

// The craft slots of a region of the mission (all-region layout of the object world).
static void region_craft_slots(int32_t region, int32_t *first, int32_t *end)
{
    // The object slots are divided evenly among the regions, and each share begins with its craft
    // slots. With 2 regions, 400 object slots and 192 craft slots, region 1 starts at 200 and its
    // craft end at 296. Taking at least one region avoids a division by zero.
    const int32_t n = g_missionRegionCount > 0 ? g_missionRegionCount : 1;
    *first = region * (g_regionObjectSlotEnd / n);
    *end = *first + g_craftObjectSlotsTotal / n;
}

static int32_t clamp_end(int32_t end) { return end < g_objectTableSlotCount ? end : g_objectTableSlotCount; }

// The lowest slot wins. A leader is recognised by a leaderSlot of -1, and craft in state 3 or 4
// are passed over, so a group can have craft left and still give -1.
static int32_t mothership_in(int32_t flight_group, int32_t first, int32_t end)
{
    if (!g_objectTable) return -1;
    for (int32_t slot = first < 0 ? 0 : first; slot < clamp_end(end); slot++) {
        const ObjectSlot *o = &g_objectTable[slot];
        const CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
        if (o->objectType && c && c->state != 3 && c->state != 4 && o->flightGroup == flight_group &&
            c->leaderSlot == -1)
            return slot;
    }
    return -1;
}

int32_t pai_FindMothershipObject(int32_t flight_group)
{
    return mothership_in(flight_group, g_activeRegionObjectSlotStart, g_activeRegionCraftObjectSlotEnd);
}

int32_t pai_FindMothershipObjectAnyRegion(int32_t flight_group)
{
    for (int32_t r = 0; r < g_activeMissionRegionCount && r < MISSION_MAX_REGIONS; r++) {
        int32_t first, end;
        region_craft_slots(r, &first, &end);
        const int32_t found = mothership_in(flight_group, first, end);
        if (found != -1) return found;
    }
    return -1;
}

int32_t pai_OrderSlotMatchingObjectHasOrderClass(int32_t craft_slot, int32_t builtin_index, int32_t slot)
{
    if (craft_slot == OBJECT_SLOT_NONE || builtin_index < 0 || builtin_index > 255) return 0;
    // Replaces the caller's context with that of craft_slot. The loops then overwrite its order
    // slot and region, because pai_CurrentOrderTargetsMatchObject finds its order through them. A
    // caller in the middle of another craft's think has to set its own context up again.
    pai_setupcraftcontext(craft_slot);
    const FlightGroup *g = context_group();
    if (!g || !g_paiContext.craftRecord) return 0;
    for (int32_t r = 0; r < g_activeMissionRegionCount && r < MISSION_ORDER_REGIONS; r++) {
        for (int32_t s = 0; s < 3; s++) {  // the first three slots only, as the game searches them
            const uint8_t code = g->orders[r][s].code;
            if (code >= PAI_ORDER_CODES || g_orderLeaderBuiltinPlanNameIndex[code] != builtin_index) continue;
            g_paiContext.orderSlot = (uint8_t)s;
            g_paiContext.region = (uint8_t)r;
            if (pai_CurrentOrderTargetsMatchObject(slot)) return 1;
        }
    }
    return 0;
}

// ---- Targetability and ranges

// The approximate distance from the context craft's position to the object into g_targetRangeScore.
static int32_t range_from_context(const ObjectSlot *o)
{
    g_targetRangeScore = pai_ApproxDistanceFromCurrentPoint(o);
    g_targetRangeScoreWrites++;
    return g_targetRangeScore;
}

// Multiplies by a 16.16 fraction and rounds by adding half before the shift. The 64-bit product
// keeps large values from overflowing.
static int32_t rounded_q16(int32_t a, int32_t f) { return (int32_t)(((int64_t)a * f + 0x8000) >> 16); }

int32_t pai_OrderRange(int32_t skill_class, int32_t extended)
{
    const int32_t level = skill_class < 0 ? 0 : skill_class > 2 ? 2 : skill_class;
    // Class 1 gives 2560 + 1280 / 4 = 2880, and times 256 that is 737,280. The factor 21845 is a
    // third of 65535, so an extended class 0 range is (2560 + 853) * 256 = 873,728. The rounding
    // is done before the scaling by 256, so results are multiples of 256.
    int32_t base = 2560 + rounded_q16(1280, g_aiSkillValueQ16ByLevel[level]);
    if (extended) base += rounded_q16(base, 21845);
    return base * 256;
}

int32_t pai_PlayerCraftTargetable(int32_t slot, const ObjectSlot *o)
{
    // An object with an active decoy beam can be targeted only from close by: nearer than 0x8000
    // for a small craft and 0x10000 for anything else. Without a beam no distance is measured, and
    // g_targetRangeScore keeps its earlier value.
    if (!Object_HasActiveDecoyBeam(slot)) return 1;
    const ObjectSlot *self = g_paiContext.craftObject;
    if (!self) return 0;
    const int32_t near = Object_GenusIsSmallCraft(self->genus) ? 0x8000 : 0x10000;
    return range_from_context(o) < near;
}

int32_t pai_IsObjectTargetableNearCurrentPoint(int32_t ignored, int32_t slot, int32_t extended)
{
    (void)ignored;
    if (!pai_IsObjectTargetable(slot)) return 0;
    // An object at exactly the order range is out. The score is written even when the object turns
    // out to be too far away, but not when it was refused as untargetable.
    return range_from_context(&g_objectTable[slot]) < pai_OrderRange(g_paiContext.skillClass, extended);
}

int32_t pai_IsObjectWithinCurrentPointRange(int32_t slot, int32_t range)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && range_from_context(o) < range;
}

int32_t pai_IsObjectWithinCurrentOrderRange(int32_t slot)
{
    return pai_IsObjectWithinCurrentPointRange(slot, pai_OrderRange(g_paiContext.skillClass, 0));
}

// ---- Boarding targets

enum { MANEUVER_AWAIT_BOARD = 19, MANEUVER_STOP = 25 };

static int any_system_working(const CraftRecord *c) { return (c->systemFlagsWorking & 0x3FF) != 0; }

static int standing_plan(uint8_t plan_id)
{
    return plan_named(plan_id, "nullpln") || plan_named(plan_id, "stationaryldrpln") ||
           plan_named(plan_id, "stationaryflwpln");
}

// A moving candidate with working systems can be boarded only while it waits.
static int moving_candidate_refused(const ObjectSlot *o, CraftRecord *k)
{
    const AiController *kai = pai_GetEffectiveAIController(k);
    if (!kai || standing_plan(kai->planId) || o->genus == OBJECT_GENUS_STATION || o->genus == OBJECT_GENUS_CONTAINER ||
        o->genus == OBJECT_GENUS_PLATFORM)
        return 0;
    if (!any_system_working(k)) return 0;
    const uint8_t order_plan = g_paiContext.controller->orderPlanId;
    if (plan_named(order_plan, "boardtocapturepln") || plan_named(order_plan, "boardtodestroypln")) return 1;
    if (kai->maneuver == MANEUVER_AWAIT_BOARD || kai->maneuver == MANEUVER_STOP) return 0;
    return !plan_named(order_plan, "workon1pln") || o->mobileObject->speed != 0;
}

// The signatures the craft has boarded: the first boardedCount entries, and the tenth once the
// count has reached its limit of 9.
static int already_boarded(const CraftRecord *c, uint16_t signature)
{
    // Signatures are compared because a slot number can be used again by a different object.
    const int32_t n = c->boardingsMade >= 9 ? CRAFT_BOARDED_SIGNATURES : c->boardingsMade;
    for (int32_t i = 0; i < n; i++)
        if (Craft_GetBoardedSignature(c, i) == signature) return 1;
    return 0;
}

// Another craft of the region already boards (or carries) the candidate.
static int boarding_busy(int32_t candidate, int statics)
{
    for (int32_t j = g_activeRegionObjectSlotStart; j >= 0 && j < clamp_end(g_activeRegionCraftObjectSlotEnd); j++) {
        if ((uint32_t)j == g_paiContext.craftSlot) continue;
        const ObjectSlot *o = &g_objectTable[j];
        CraftRecord *c = o->mobileObject ? o->mobileObject->craft : nullptr;
        if (!o->objectType || !c) continue;
        const AiController *ai = pai_GetEffectiveAIController(c);
        const int boarding = statics ? pai_IsStaticBoardingPlanId(ai->planId) : pai_IsBoardingPlanId(ai->planId);
        if (boarding && ai->target == candidate) return 1;
        if (!statics && c->carriedObject == candidate) return 1;
    }
    return already_boarded(g_paiContext.craftRecord, g_objectTable[candidate].signature);
}

struct NearestPick {
    int32_t slot;
    int32_t distance;
};

// The first candidate is taken whatever its distance. After that only a strictly nearer one
// replaces it, so on a tie the one scanned earlier stays, which puts craft slots ahead of static
// objects.
static void consider(NearestPick *best, int32_t slot)
{
    pai_ObjectRefUpdateApproxRangeScore((int32_t)g_paiContext.craftSlot, slot);
    if (best->slot == -1 || g_targetRangeScore < best->distance) *best = {slot, g_targetRangeScore};
}

static int static_targetable_type(uint16_t type)
{
    return (g_modelTypeTable[type % MODEL_TYPE_COUNT].list_flags & MODEL_LIST_NAMED) != 0;
}

// Two passes share one best pick. Craft slots are matched object by object, while static objects
// are matched only through their flight group and must be of a type on the named list. The pair
// match comes before boarding_busy because that test scans the region's craft slots again for each
// candidate.
uint16_t pai_FindNearestBoardingTarget(uint8_t type_a, uint8_t value_a, uint8_t or_flag, uint8_t type_b,
                                       uint8_t value_b)
{
    if (!g_objectTable || !g_paiContext.craftRecord || !g_paiContext.controller) return OBJECT_SLOT_NONE;
    NearestPick best = {-1, 0};
    for (int32_t k = g_activeRegionObjectSlotStart; k >= 0 && k < clamp_end(g_activeRegionCraftObjectSlotEnd); k++) {
        const ObjectSlot *o = &g_objectTable[k];
        if (!o->objectType || (uint32_t)k == g_paiContext.craftSlot) continue;
        if (!pai_ObjectMatchesTargetPair(k, type_a, value_a, or_flag, type_b, value_b)) continue;
        // An object without a craft record skips the refusal test and can still be picked.
        CraftRecord *kc = o->mobileObject ? o->mobileObject->craft : nullptr;
        if (kc && moving_candidate_refused(o, kc)) continue;
        if (boarding_busy(k, 0)) continue;
        consider(&best, k);
    }
    for (int32_t k = g_objScanStart; k >= 0 && k < clamp_end(g_regionStaticObjectSlotEnd); k++) {
        const ObjectSlot *o = &g_objectTable[k];
        if (!o->objectType || !static_targetable_type(o->objectType)) continue;
        if (!pai_FlightGroupMatchesTargetPair(o->flightGroup, type_a, value_a, or_flag, type_b, value_b)) continue;
        if (boarding_busy(k, 1)) continue;
        consider(&best, k);
    }
    return best.slot == -1 ? (uint16_t)OBJECT_SLOT_NONE : (uint16_t)best.slot;
}

uint16_t pai_FindBoardingTargetFromOrder(int32_t slot, int32_t region)
{
    const FlightGroupOrder *o = pai_ContextOrder(slot, region);
    if (!o) return OBJECT_SLOT_NONE;
    const uint16_t found =
        pai_FindNearestBoardingTarget(o->target3Type, o->target3Value, o->targets34Or, o->target4Type, o->target4Value);
    // Clauses 3 and 4 take priority over distance: anything they find is returned, even when
    // clauses 1 and 2 would give a nearer object.
    if (found != OBJECT_SLOT_NONE) return found;
    return pai_FindNearestBoardingTarget(o->target1Type, o->target1Value, o->targets12Or, o->target2Type,
                                         o->target2Value);
}

int32_t pai_OrderSlotCanBoardTarget(int32_t slot, int32_t region)
{
    return pai_FindBoardingTargetFromOrder(slot, region) != OBJECT_SLOT_NONE;
}
