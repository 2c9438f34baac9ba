#include "ai/pai.h"

#include <string.h>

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

const int32_t g_aiThinkIntervalByGroupAI[AI_LEVELS] = {708, 472, 236, 118, 59, 29};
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

static int plan_named(uint8_t plan_id, const char *name) { return strcmp(g_planTable[plan_id].name, name) == 0; }

// A controller link counts while it points into the table at a slot that still holds the
// object it was made for; restored world states may carry anything.
static ObjectSlot *valid_link(CraftRecord *craft)
{
    ObjectSlot *link = craft->controllingObject;
    if (!link) return nullptr;
    const int inside = g_objectTable && link >= g_objectTable && link < g_objectTable + g_objectTableSlotCount;
    if (!inside || link->signature != (uint16_t)craft->controllerLinkSignature) {
        craft->controllingObject = nullptr;
        return nullptr;
    }
    return link;
}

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

uint16_t pai_GetEffectiveSkillValue(CraftRecord *craft)
{
    if (!craft) return 0;
    ObjectSlot *link = valid_link(craft);
    if (link && link->mobileObject && link->mobileObject->charData) return link->mobileObject->charData->skill;
    return craft->aiSkill;
}

static uint32_t absolute(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }

// The position of an object slot or of a mission point of group 0, region 0, order slot 0.
static int ref_position(int32_t ref, int32_t out[3])
{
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
    if (!ref_position(a, pa) || !ref_position(b, pb)) return;
    const uint32_t dx = absolute(pa[0] - pb[0]), dy = absolute(pa[1] - pb[1]), dz = absolute(pa[2] - pb[2]);
    const uint32_t t = dx > dy ? dx + (dy >> 1) : dy + (dx >> 1);
    g_targetRangeScore = (int32_t)(dz < t ? t + (dz >> 1) : (t >> 1) + dz);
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
    x->controller = pai_GetEffectiveAIController(c);
    x->leaderSlot = c->leaderSlot;
    const CraftRecord *leader = c->leaderSlot == -1 ? nullptr : Object_LiveCraft(c->leaderSlot);
    x->leaderCraft = leader ? (CraftRecord *)leader : c;
    x->flightGroup = o->flightGroup;
    x->orderSlot = x->controller->orderSlot;
    x->region = o->region;
    x->craftX = o->worldX, x->craftY = o->worldY, x->craftZ = o->worldZ;
    x->skillClass = skill_class(pai_GetEffectiveSkillValue(c));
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
    switch (kind) {
        case PAI_NULL_TARGET:
            return 0;
        case TARGET_PRIMARY:
            *out = start_point_set(2) ? POINT_START2 : POINT_NAV;
            return 1;
        case TARGET_HOME:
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
        ai->targetSignature = 0;
        ai->targetPicked = 0;
        if (resolve) {
            pai_UpdateAimPointFromOrderTarget();
        } else {
            ai->aimX = g_paiContext.craftObject->worldX;
            ai->aimY = g_paiContext.craftObject->worldY;
            ai->aimZ = g_paiContext.craftObject->worldZ;
        }
    }
    ai->maneuverTicks = 0;
    uint8_t maneuver = code[1];
    if (maneuver != PAI_NO_MANEUVER) {
        const uint8_t genus = g_paiContext.craftObject->genus;
        if (maneuver == MANEUVER_CRUISE && (genus == 19 || genus == 9) && waypoint_set(0)) maneuver = MANEUVER_ORBIT;
        ai->maneuver = maneuver;
        paiman_initmaneuver();
    }
    c->lastAttacker = -1;
    c->lastHitSecond = 0;
    c->lastHitBySlot = 0xFFFF;
    // Craft in consecutive slots think in different steps of the interval.
    ai->thinkCountdown = (int32_t)((int64_t)(slot & 7) * ai->thinkInterval / 8);
    return 0xFFFF;
}

static int context_slot_in_use(void) { return g_paiContext.craftObject && g_paiContext.craftObject->objectType != 0; }

static int32_t run_order(uint8_t code) { return g_orderTable[code < PAI_ORDER_NAMES ? code : 0](); }

void pai_ProcessPlan(void)
{
    AiController *ai = pai_GetEffectiveAIController(g_curCraft);
    if (!ai || !g_paiContext.orderCursor || !g_paiContext.craftObject) return;
    if (g_paiContext.craftObject->ownerPlayer != -1 && plan_named(ai->orderPlanId, "escortldr1pln"))
        run_order(ORDER_CHECK_ESCORT);
    uint8_t order = *g_paiContext.orderCursor++;
    while (order != 0 && context_slot_in_use()) {
        const int32_t fired = run_order(order);
        const uint8_t *cursor = g_paiContext.orderCursor;
        if (fired && !plan_named(cursor[0], "nullpln")) {
            uint8_t next = cursor[0];
            if (plan_named(next, "variablepln")) next = g_paiContext.variablePlanId;
            ai->planId = next;
            const int32_t slot = (int32_t)g_paiContext.craftSlot;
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
    if (!o->objectType || !c || m->motionClass != 0 || c->state == 3 || c->state == 4) return;
    AiController *ai = pai_GetEffectiveAIController(c);
    if (ai->thinkCountdown > 0) return;
    const int32_t owner = o->ownerPlayer;
    const PlayerRecord *p = owner >= 0 && owner < MISSION_MAX_PLAYERS ? &g_players[owner] : nullptr;
    if (owner == -1 || (p && p->aiControl)) {
        think(slot);
        ai->thinkCountdown += ai->thinkInterval;
        if (owner != -1) ai->thinkCountdown = 0;  // the AI pilot's plan runs at every step
        return;
    }
    if (p && p->seat == 0 && p->turretMode == 1 && o->genus == 1) defend_with_turrets(slot, c);
    ai->thinkCountdown += ai->thinkInterval;
}

void pai_UpdateAllCraftAI(void)
{
    FlightTrace_Note("pai_UpdateAllCraftAI");  // the step's tests watch when the AI runs
    if (g_obstacleCourseModeActive || !g_objectTable) return;
    const uint16_t saved_seed = g_randSeed;
    // The end is read again after every craft: plans may create objects.
    for (int32_t slot = g_activeRegionObjectSlotStart; slot >= 0 && slot < g_activeRegionCraftObjectSlotEnd; slot++) {
        if (slot >= g_objectTableSlotCount) break;
        update_craft(slot);
    }
    g_randSeed = saved_seed;
}

// The autopilots fly nothing until the manoeuvres are built: each finishes at once and notes
// its call for tests.
static int32_t finished_at_once(const char *name)
{
    FlightTrace_Note(name);
    return 1;
}
int32_t paiman_UpdatePlayerDeliveryAutopilot(int32_t)
{
    return finished_at_once("paiman_UpdatePlayerDeliveryAutopilot");
}
int32_t paiman_UpdatePlayerTargetTrackingAutopilot(int32_t)
{
    return finished_at_once("paiman_UpdatePlayerTargetTrackingAutopilot");
}
int32_t paiman_UpdateBoardOrPickupAutopilot(int32_t) { return finished_at_once("paiman_UpdateBoardOrPickupAutopilot"); }

const uint8_t g_orderLeaderBuiltinPlanNameIndex[PAI_ORDER_CODES] = {
    1,  47, 3,  5,  39, 42, 43, 69, 8,  9,  20, 19, 28, 29,  30, 31, 32, 33,  37, 66,  66,  56,
    58, 59, 60, 60, 62, 63, 1,  53, 1,  34, 68, 1,  1,  1,   67, 70, 75, 77,  79, 1,   69,  82,
    42, 85, 80, 76, 1,  83, 73, 1,  74, 87, 1,  1,  1,  110, 1,  81, 1,  112, 1,  116, 108,
};
const uint8_t g_orderFollowerBuiltinPlanNameIndex[PAI_ORDER_CODES] = {
    2,  48, 4,  6,  41, 42, 43, 14, 14, 14, 24, 14, 28, 29,  30, 31, 32, 33,  4,  66,  66,  57,
    58, 59, 57, 57, 57, 57, 2,  54, 2,  34, 68, 1,  1,  1,   67, 70, 75, 77,  79, 1,   14,  82,
    42, 85, 80, 76, 1,  83, 73, 1,  74, 87, 1,  1,  1,  110, 1,  81, 1,  112, 1,  116, 108,
};
const uint16_t g_orderThrottleToCraftThrottleSpeed[PAI_ORDER_THROTTLES] = {0,     6553,  13108, 19662, 26216, 32768,
                                                                           39322, 45876, 52430, 58984, 65535};

int32_t pai_IsObjectTargetable(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    return o && (o->objectType < 203 || o->objectType > 205) ? 1 : 0;
}

// Matches nothing until order targets are matched.
int32_t pai_CurrentOrderTargetsMatchObject(int32_t slot) { return (void)slot, 0; }
int32_t pai_IsBoardingPlanId(int32_t plan_id)
{
    return plan_id > 0 && plan_id < PAI_MAX_PLANS && strncmp(g_planTable[plan_id].name, "board", 5) == 0;
}
uint8_t g_planReportMessageIdByPlanId[PAI_MAX_PLANS];
