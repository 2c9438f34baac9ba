// Any bytes as a small AI world: flight-group orders (codes, target clauses, variables), craft
// with their controllers, leaders, attackers, weapon mounts, launchers, laser groups, model rows
// and countermeasures, warheads in flight with any guidance target, and statics. AI steps with the
// real target, fire, turret and course orders, the reaction, mission-flow, home and command orders
// (with any departure, abort, trigger-pair and command bytes), every manoeuvre's start and step,
// and the searches and flight primitives called directly, must stay inside every record and table;
// so must the navigation with any docking values, parking and delivery points, carry heights,
// hyperspace points, formations and docking chains (loops included), jumps of craft bound to any
// player index (flying or not) and departures of any departure method, and the player's autopilots;
// the await-board repair with any engine emitter healths, glow counts and knock-out lists. The
// players' jump destinations start as any byte; then a craft leaves with the local player in its
// hangar, and every player's own jump steps on from where the hand-overs and departures left it.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ai/pai.h"
#include "ai/paifight.h"
#include "ai/paiman.h"
#include "ai/paiorder.h"
#include "classic_render/render_scene_core.h"
#include "classic_render/render_state.h"
#include "combat/effects.h"
#include "combat/laser.h"
#include "combat/render_batch_pool.h"
#include "flight/flight.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/model/model_def.h"
#include "hangar/hangar.h"
#include "mission/mission.h"
#include "mission/player.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { CRAFTS = 24, GROUPS = 4, WARHEADS = 8, STATICS = 8 };

struct Bytes {
    const uint8_t *p;
    size_t left;
    uint8_t u8()
    {
        if (!left) return 0;
        left--;
        return *p++;
    }
    uint16_t u16() { return (uint16_t)(u8() | u8() << 8); }
    int32_t coord() { return (int16_t)u16() * 16; }
};

const char *const kOrders =
    " FIGHTERSHOOTORDR nullpln GUNNERSELFDEFENSEORDR nullpln GUNNEROFFENSEORDR nullpln MISSILEDEFENSEORDR nullpln"
    " SCANFORTARGETORDR capfreeldr1pln COVERLEADERORDR capflw1pln FOLLOWLEADATKORDR escortldr1pln"
    " CHECKESCORTORDR nullpln ESCORTTARGETORDR disableldr1pln SCANFORPLAYERTARGETTYPEORDR inspectldr1pln"
    " SCANFORPLAYERINSPECTTYPEORDR homing1pln UPDATECOURSEORDR variablepln NULLORDR\n";

void load_plans(void)
{
    static int loaded;
    if (loaded) return;
    std::string text;
    static const char *const maneuvers[] = {"ATTACKMANR", "ROCKETATTACKMANR", "NULLMANR", "INTOHYPERSPACEMANR"};
    for (int i = 0; i < PAI_BUILTIN_PLANS; i++)
        text += std::string(g_builtinPlanNameTable[i]) + " NORMALTARGET " + maneuvers[i % 4] + kOrders;
    text += "*\n";
    const std::string root = FuzzGameFolder() + "/";
    FuzzWriteFile(root + "fuzzaiworld.pln", (const uint8_t *)text.data(), text.size());
    loaded = pai_loadplans("fuzzaiworld");
    pai_cacheBuiltinPlanIds();
}

WarheadGuidance g_guidance[WARHEADS];

void build_orders(Bytes *b)
{
    for (int32_t g = 0; g < GROUPS; g++) {
        FlightGroup *fg = mission_group(g, 1, (uint8_t)(b->u8() % 3));
        fg->status = b->u8() % 32, fg->status2 = b->u8() % 32;
        fg->boundPlayer = b->u8() & 1 ? 0 : -1;
        g_missionFgStats[g].inPlay = b->u8() & 1;
        g_missionFgStats[g].craftMade = b->u8();
        for (int32_t r = 0; r < 2; r++) {
            for (int32_t s = 0; s < MISSION_ORDERS_PER_REGION; s++) {
                uint8_t *o = (uint8_t *)&fg->orders[r][s];
                for (int32_t k = 0; k < 17; k++) o[k] = b->u8();
                o[20 + 6] = b->u8() & 1;  // waypoint 0 set
                uint8_t *t = (uint8_t *)&fg->orderSkipTriggers[r][s];
                for (int32_t k = 0; k < 16; k++) t[k] = b->u8() % 48;
            }
        }
        // The departure triggers, delay, abort condition, motherships (the departure method at
        // byte 197 any value: 2 leaves at once) and departure time.
        uint8_t *record = (uint8_t *)fg;
        for (int32_t k = 172; k < 202; k++) record[k] = b->u8();
        fg->departureMother %= GROUPS + 1, fg->altDepartureMother %= GROUPS + 1,
            fg->capturedDepartureMother %= GROUPS + 1;
        if (fg->departsViaMother & 1) fg->departsViaMother = 2;  // often enough to leave at once
        fg->bytes3525[0] = b->u8() % 4, fg->bytes3525[1] = b->u8() % 60;
        fg->startPoints[3].enabled = b->u8() & 1;
    }
    g_missionTeams[0].relation[1] = g_missionTeams[1].relation[0] = 0;
    g_missionTeams[0].relation[0] = g_missionTeams[1].relation[1] = g_missionTeams[2].relation[0] = 1;
}

void build_craft(Bytes *b, int32_t slot)
{
    CraftRecord *c = ai_craft(slot, (uint8_t)b->u8());
    ObjectSlot *o = &table[slot];
    o->objectType = (uint16_t)(b->u8() | (b->u8() & 1) << 8);
    if (!o->objectType) o->objectType = 4;
    o->genus = b->u8() % 24;
    o->flightGroup = b->u8() % (GROUPS + 1);
    o->worldX = b->coord(), o->worldY = b->coord(), o->worldZ = b->coord();
    o->yaw = b->u16(), o->pitch = b->u16(), o->roll = b->u16();
    const uint8_t flags = b->u8();
    // Bound to a player, any index: a jump begun by the AI writes only the records of 0-7.
    o->ownerPlayer = flags & 0x80 ? (flags & 8 ? (int8_t)b->u8() : (flags & 7)) : -1;
    c->state = (uint8_t)(flags >> 4 & 7);
    mobiles[slot].team = b->u8() % 12;
    mobiles[slot].speed = b->u16();
    mobiles[slot].prevWorldPos[0] = b->coord();
    c->ai.orderPlanId = b->u8();
    c->ai.target = b->u16() % 80;
    c->ai.targetComponent = (int16_t)b->u16();
    c->ai.targetPicked = b->u8() % 4;
    c->ai.playerTarget = (int16_t)(b->u8() % 72) - 4;
    c->ai.maneuver = b->u8();
    c->ai.maneuverPhase = b->u8();
    c->ai.orderSlot = b->u8();
    c->ai.escortGroup = b->u8();
    c->ai.thinkCountdown = 0;
    c->aiSkill = b->u16();
    c->leaderSlot = (int8_t)b->u8();
    c->lastAttacker = (int16_t)(b->u8() % 72) - 4;
    c->lastHitBySlot = (uint16_t)(b->u8() % 72);
    c->ignoredTarget = (int16_t)(b->u8() % 72) - 4;
    c->hullStrength = b->u8(), c->hullDamage = b->u8();
    c->shieldBank[0] = b->u8();
    c->systemFlags = b->u16(), c->systemFlagsWorking = b->u16();
    c->pulseDisabledTicks = b->u8() & 1 ? 0 : b->u16();
    c->capturedFlag = b->u8() & 1;
    c->craftNumber = b->u8();
    c->modelDefIndex = b->u8() & 0x80 ? (uint16_t)(b->u8() % 4) : b->u16();
    c->laserGroups = b->u8();
    c->launcherGroups = b->u8();
    c->weaponCount = b->u8();
    for (int32_t k = 0; k < 3; k++) c->weaponTypes[k] = (uint16_t)(270 + b->u8() % 48);
    for (int32_t k = 0; k < 2; k++) c->warheadTypes[k] = (uint16_t)(270 + b->u8() % 48);
    for (int32_t i = 0; i < CRAFT_WEAPONS; i++) {
        WeaponMount *w = &c->weapon[i];
        w->weaponType = (uint16_t)(270 + b->u8() % 48);
        w->kind = b->u8() % 7;
        w->group = b->u8();
        w->ammunition = b->u8() % 4;
        w->rackReload = (int16_t)(b->u8() % 3);
        w->turretTarget = (int16_t)((b->u8() % 72) - 4);
        w->rackTargetTime = (int16_t)(b->u8() % 3 - 1);
    }
    c->countermeasureType = b->u8() % 4, c->countermeasureCount = b->u8() % 4;
    c->countermeasureCooldown = b->u8() & 1 ? 0 : 9;
    c->boardingsMade = b->u8();
    for (int32_t i = 0; i < CRAFT_BOARDED_SIGNATURES; i++) Craft_SetBoardedSignature(c, i, b->u16());
    Craft_SetPlayerTargetTypeAndTeam(c, b->u16(), b->u16());
    c->componentState[b->u8() % CRAFT_COMPONENT_STATES] = b->u8();
    c->componentHp[b->u8() % CRAFT_COMPONENT_HP] = b->u8();
    // Carried objects, carriers and docking chains in any shape, loops included.
    const uint8_t links = b->u8();
    c->carriedObject = links & 1 ? (uint16_t)(b->u8() % 72) : OBJECT_SLOT_NONE;
    c->carrierSlot = links & 2 ? (uint16_t)(b->u8() % 72) : OBJECT_SLOT_NONE;
    c->linkNext = links & 4 ? (uint16_t)(b->u8() % 72) : OBJECT_SLOT_NONE;
    c->linkParent = links & 8 ? (uint16_t)(b->u8() % 72) : OBJECT_SLOT_NONE;
    c->formation = b->u8(), c->formationSpacing = b->u8();
    c->ai.aimX = b->coord(), c->ai.aimY = b->coord(), c->ai.aimZ = b->coord();  // delivery and park points
    c->ai.waypointIndex = b->u8();
    c->ai.maneuverRange = b->u16() << 4;
    c->playerCommandState = b->u8() % 4, c->playerCommandCode = b->u8();
    c->followedPlayer = b->u8() % 10;
    c->leftEarlyFlag = b->u8() % 3, c->abortedFlag = b->u8() & 1, c->missionComplete = b->u8() & 1;
    for (int32_t k = 0; k < 3; k++) c->departureStamp[k] = b->u8();
    c->cargoState = b->u8() % 4, c->cargoIndex = b->u8(), c->timesBoarded = b->u8() % 4;
    c->laserHitsTaken = b->u8() % 5, c->maxSpeed = b->u16();
    c->hullValueB = b->u8();
    for (int32_t s = 0; s < AI_ORDER_SLOTS; s++) c->ai.orderSlotState[s] = b->u8() % 8;
    c->ai.maneuverTimer = b->u8() % 3, c->ai.maneuverTicks = b->u8() % 3;
    for (int32_t k = 0; k < CRAFT_TEAMS; k++) c->teamInspection[k] = (int8_t)(b->u8() % 5) - 2;
    // Engine emitters and knock-out marks of any engine, the repair's to restore and clear.
    for (int32_t k = 0; k < CRAFT_ENGINE_EMITTERS; k++) c->emitterHealth[k] = b->u8();
    c->engineOutput = b->u16();
    for (int32_t k = b->u8() % 4; k > 0; k--) {
        EngineKnockoutMark *mark = EngineGlow_AllocKnockoutMark();
        if (!mark) break;
        mark->slot_and_row = (uint32_t)slot;
        mark->engine_index = b->u8();
        mark->next = states[slot].knockouts;
        states[slot].knockouts = mark;
    }
}

void build_model_defs(Bytes *b)
{
    for (int32_t d = 0; d < 4; d++) {
        ModelDef *m = &g_modelDefs[d];
        for (int32_t k = 0; k < 2; k++) m->launcher_first[k] = b->u8(), m->launcher_last[k] = b->u8();
        for (int32_t k = 0; k < 3; k++) m->group_kind[k] = b->u8() % 7, m->mountRange[k] = b->u8() << 10;
        m->link_kind = b->u8() % 4;
        m->systemStrength = b->u16();
        m->hitTolerance = b->u8() % 6;
        m->hyperdrive = b->u8() & 1;
        m->docking_point_count = b->u8() % 10;  // past the eight points the model keeps
        for (int32_t k = 0; k < 3; k++) m->dockPoint[k] = b->coord(), m->hangarEntryPoint[k] = b->coord();
        for (int32_t r = 0; r < MODEL_DEF_RACKS; r++) {
            m->rackHardpoints[r].first = (int16_t)b->u16();
            m->rackHardpoints[r].mesh = b->u8();
        }
        // Docking values, parking points and carry heights, any sign and size.
        m->dockForward = b->coord(), m->dockHeightSmall = b->coord(), m->dockHeightLarge = b->coord();
        m->ownDockHeightSmall = b->coord(), m->ownDockHeightLarge = b->coord();
        m->parkingPointCount = b->u16();  // past the points the model keeps
        for (int32_t k = 0; k < MODEL_DEF_PARKING_POINTS; k++)
            for (int32_t a = 0; a < 3; a++) m->parkingPoints[k][a] = b->coord();
        m->parkedHeight = b->coord();
        m->carryHeight[0] = b->coord(), m->carryHeight[1] = b->coord();
        m->launcher_capacity[0] = b->u8(), m->launcher_capacity[1] = b->u8();
        m->countermeasure_capacity = b->u8();
        m->scaledSize[0] = b->u16(), m->scaledSize[1] = b->u16(), m->scaledSize[2] = b->u16();
        m->scaleShift = b->u8();
        m->engineGlowCount = b->u8();  // past the sixteen glows the model keeps
        m->engineEmitterStrength = b->u8();
    }
}

void build_warheads_and_statics(Bytes *b)
{
    for (int32_t i = 0; i < WARHEADS; i++) {
        const int32_t slot = 32 + i;
        if (!(b->u8() & 1)) continue;
        place(slot, (uint16_t)(270 + b->u8() % 48), (uint8_t)(b->u8() % 16), b->coord(), b->coord(), b->coord());
        MobileObject *m = give_mobile(slot);
        memset(&g_guidance[i], 0, sizeof g_guidance[i]);
        g_guidance[i].homingLevel = b->u8() % 3;
        g_guidance[i].targetSlot = (uint16_t)(b->u8() % 72);
        g_guidance[i].targetMesh = b->u16();
        m->warheadGuidance = &g_guidance[i];
    }
    for (int32_t i = 0; i < STATICS; i++) {
        const int32_t slot = 48 + i;
        if (!(b->u8() & 1)) continue;
        place(slot, (uint16_t)(b->u8() & 1 ? 50 : 60 + i), (uint8_t)(b->u8() % 24), b->coord(), b->coord(), 0);
        table[slot].flightGroup = b->u8() % (GROUPS + 1);
        table[slot].strength = b->u8();
    }
}

// The await-board repair writes no emitter past the model's glows (nor the weapon records after
// the sixteen).
void check_repair(int32_t slot)
{
    CraftRecord *c = Object_LiveCraft(slot);
    pai_setupcraftcontext(slot);
    if (!c || !g_paiContext.controller) return;
    uint8_t *emitters = (uint8_t *)c + offsetof(CraftRecord, emitterHealth);
    uint8_t before[CRAFT_ENGINE_EMITTERS + sizeof c->weapon];
    memcpy(before, emitters, sizeof before);
    paiorder_awaitboardorder();
    const ModelDef *d = c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
    const int32_t n = Craft_EngineEmitterCount(d);
    if (memcmp(before + n, emitters + n, sizeof before - (size_t)n)) abort();
}

// The jump itself, at the craft's last waypoint or already accelerating, whatever the craft's
// binding and its group's departure method; before the other orders and manoeuvres free or
// unbind the craft.
void run_jump(Bytes *b, int32_t slot)
{
    pai_setupcraftcontext(slot);
    if (!g_paiContext.controller) return;
    AiController *ai = g_paiContext.controller;
    g_curCraft->systemFlagsWorking = b->u16();
    g_paiContext.craftMobile->speed = b->u16();
    ai->maneuver = 21;
    ai->maneuverPhase = b->u8() % 3;
    ai->waypointIndex = b->u8();
    ai->aimX = g_paiContext.craftX, ai->aimY = g_paiContext.craftY, ai->aimZ = g_paiContext.craftZ;
    paiman_stepmaneuver();
    pai_setupcraftcontext(slot);
    if (g_paiContext.controller) paiman_stepmaneuver();
}

void run_directly(Bytes *b, int32_t slot)
{
    run_jump(b, slot);
    check_repair(slot);
    pai_setupcraftcontext(slot);
    if (!g_paiContext.controller) return;
    g_paiContext.targetSearchFlags = b->u8();
    g_paiContext.targetSearchRange = b->u8() << 12;
    g_paiContext.searchForDisable = b->u8() & 1;
    for (int32_t code = 0; code < PAI_ORDER_NAMES; code++)
        if (g_orderTable[code] != paiorder_nullhandler) {
            pai_setupcraftcontext(slot);
            g_orderTable[code]();
        }
    // Every manoeuvre's start and step, whatever the craft's state.
    for (int32_t m = 0; m < PAI_MANEUVER_NAMES; m++) {
        pai_setupcraftcontext(slot);
        if (!g_paiContext.controller) return;
        g_paiContext.controller->maneuver = (uint8_t)m;
        paiman_initmaneuver();
        paiman_stepmaneuver();
        g_paiContext.controller->maneuverTimer = g_paiContext.controller->maneuverTicks = 0;
        paiman_stepmaneuver();
    }
    pai_setupcraftcontext(slot);
    if (!g_paiContext.controller) return;
    paiman_attacktarget(b->u16(), b->u16());
    paiorder_UpdateInspectionVisibility(slot, (int32_t)(b->u8() % 72) - 4, b->u16() << 4);
    paiman_initmaneuver();
    paiman_setflighttotarget(b->u16(), b->u8() & 1);
    paiman_setspeed((int32_t)(b->u8() % 72) - 4, b->u16());
    paiman_calcplanelead((int32_t)(b->u8() % 72) - 4);
    paiman_SlewCraftOrientation(slot, b->u16(), b->u16(), b->u16());
    const uint8_t r = b->u8() % 5, s = b->u8() % 5;
    pai_IsPlanCompleteForOrderSlot(b->u8(), s, r);
    pai_FindBoardingTargetFromOrder(s, r);
    paifight_OrderSlotCanTarget(s, r);
    paifight_FindNearestMatchingTargetFromOrigin(b->u8() % 28, b->u8(), b->u8() & 1, b->u8() % 28, b->u8(),
                                                 b->u8() & 1);
    paifight_SelectTargetComponentMesh((int32_t)(b->u8() % 72) - 4);
    pai_OrderSlotMatchingObjectHasOrderClass(slot, b->u8(), (int32_t)(b->u8() % 72) - 4);
    paiorder_selectorderslot(b->u8() % 6);
    // The player's autopilots, the follow override and the team transfer on this craft.
    const int32_t player = b->u8() % 9 - 1;
    if (player >= 0) {
        g_players[player].craftSlot = slot;
        g_players[player].autopilotMode = (uint8_t)(b->u8() % 6);
        g_players[player].target = (int16_t)(b->u8() % 72) - 4;
        paiman_UpdateBoardOrPickupAutopilot(player);
        paiman_UpdatePlayerDeliveryAutopilot(player);
        paiman_UpdatePlayerTargetTrackingAutopilot(player);
        g_players[player].craftSlot = PLAYER_NO_CRAFT;
    }
    paiman_BeginPlayerFollowOverride(slot, player);
    paiman_RefreshTarnholdPlayerFollow(slot, player);
    pai_setupcraftcontext(slot);
    if (!g_paiContext.controller) return;
    const int32_t other = (int32_t)(b->u8() % 72) - 4;
    paiman_TransferObjectToAiTeam(other, Object_LiveCraft(other), 0x80);
    paiman_ApplyBoardingPlanCompletionEffects((uint32_t)slot, b->u8(), b->u8(), (uint32_t)other);
    paiman_IsObjectCurrentPlayerObjectiveTarget(b->u8(), (int32_t)(b->u8() % 10) - 1, other);
    pai_setupcraftcontext(slot);
    if (g_paiContext.controller) paiman_calcformation(), paiman_AdvanceHyperspaceWaypoint();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    load_plans();
    Bytes b = {data, size};
    open_world();
    g_projectileObjectSlotStart = 32, g_projectileObjectSlotEnd = 40;
    g_regionMainObjectSlotEnd = 48;
    g_objScanStart = 48;
    g_modelTypeTable[50].list_flags = MODEL_LIST_NAMED;
    g_modelTypeTable[4].type_flags = b.u8() & 1 ? 0x800 : 0;
    g_missionFormatVersion = b.u8() % 20;
    g_flightDifficulty = b.u8() % 4;
    g_missionHeader.missionKind = b.u8() % 8;
    g_missionElapsedClock.hours = b.u8() % 2, g_missionElapsedClock.minutes = b.u8() % 60;
    g_missionElapsedClock.seconds = b.u8() % 60;
    for (int32_t k = 0; k < 2 * MISSION_MAX_REGIONS * 5; k++)
        (&g_missionRegionHyperPoints.set[0][0][0])[k] = b.u8() & 1;
    for (int32_t k = 0; k < 2 * MISSION_MAX_REGIONS * 5 * 3; k++)
        (&g_missionRegionHyperPoints.point[0][0][0][0])[k] = b.coord();
    g_useHardware3D = b.u8() & 1, g_hitEffectsEnabled = b.u8() & 1;
    g_elapsedTicks = (uint16_t)(1 + b.u8() % 16);
    g_simStepScale = (uint16_t)(236 / g_elapsedTicks);
    build_orders(&b);
    // Players bound to craft or not, flying or not, any of them the local one.
    g_localPlayer = b.u8() % MISSION_MAX_PLAYERS;
    for (PlayerRecord &p : g_players) {
        const uint8_t v = b.u8();
        p.participation = v % 3;
        p.hyperspaceKind = v;  // any destination byte before a jump
        p.craftSlot = b.u8() & 1 ? b.u8() % CRAFTS : PLAYER_NO_CRAFT;
    }
    build_model_defs(&b);
    const int32_t crafts_made = b.u8() % (CRAFTS + 1);
    for (int32_t slot = 0; slot < crafts_made && b.left; slot++) build_craft(&b, slot);
    build_warheads_and_statics(&b);
    for (int32_t step = 0; step < 3; step++) {
        pai_UpdateAllCraftAI();
        for (int32_t slot = 0; slot < CRAFTS; slot++) {
            AiController *ai = pai_GetEffectiveAIController(Object_LiveCraft(slot));
            if (ai) ai->thinkCountdown = 0;
        }
    }
    for (int32_t slot = 0; slot < crafts_made; slot++) run_directly(&b, slot);
    const int32_t carrier = b.u8() % CRAFTS;
    g_inHangarReady = 1, g_hangarSourceObjIdx = carrier;
    run_jump(&b, carrier);
    g_inHangarReady = 0, g_hangarSourceObjIdx = OBJECT_SLOT_NONE;
    g_elapsedTicks = 236;
    for (int32_t i = 0; i < 8; i++)
        for (int32_t j = 0; j < MISSION_MAX_PLAYERS; j++)
            if (g_players[j].hyperspaceState) FlightObject_UpdatePlayerHyperspaceTransition(j);
    for (ObjectRenderState &rs : states) EngineGlow_FreeKnockoutMarkList(rs.knockouts), rs.knockouts = nullptr;
    g_useHardware3D = 0, g_hitEffectsEnabled = 1;
    reset_globals();
    g_projectileObjectSlotStart = g_projectileObjectSlotEnd = 0;
    g_regionMainObjectSlotEnd = 0;
    g_missionFormatVersion = 0;
    return 0;
}
