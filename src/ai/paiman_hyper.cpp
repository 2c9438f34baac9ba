// Hyperspace and hangar manoeuvres: flying the hyperspace waypoints, the jump (a departure from
// the mission or a re-creation in the destination region with what the craft carries and what
// is docked to it), slowing down after it, and leaving a mothership's hangar. Both hand-overs
// point a shared built-in plan at the craft's own order plan just before they finish.
#include <string.h>

#include "ai/paiman_local.h"
#include "audio/fsfx.h"
#include "audio/music.h"
#include "flight/flight.h"
#include "flight/flight_object.h"
#include "flight/flight_view.h"
#include "hangar/hangar.h"
#include "hud/hud_message.h"
#include "mission/player.h"

// Indexed by maneuverPhase while the craft slows down. paiman_outofhyperspacemaneuver raises the
// phase before it reads the table, so phases 1 to 5 hold 3600, phase 6 gives 2400 and phase 10
// gives 300. The cap at 10 there keeps the index inside these 11 entries.
const int16_t g_aiCourseOrderSpeedByManeuverPhase[11] = {3600, 3600, 3600, 3600, 3600, 3600,
                                                         2400, 1800, 1200, 450,  300};

// A jump between regions takes CraftRecord.state through 5 during the run-up, 7 while between
// regions and 6 while slowing down. paiman_outofhyperspacemaneuver then sets it back to 0.
enum {
    STATE_ENTERING = 5,
    STATE_LEAVING = 6,
    STATE_IN_HYPERSPACE = 7,
    HYPER_SPEED = 3600,
    MANEUVER_INTO_HYPERSPACE = 21,
    MSG_JUMP = 143,
    MSG_LEAVES_AT_ONCE = 532,
};

// These two order plans lead to another region. With any other order plan, phase 1 of the jump
// ends in depart() instead.
static int jump_plan(uint8_t plan)
{
    return nav_plan_is(plan, "hyperspacepln") || nav_plan_is(plan, "homeviahyperspacepln");
}

// The homeward plan keeps its region number in ai->target, while other plans take it from the
// first variable of the current order, or 0 without an order. The result is not range-checked
// here, so callers test it before using it as an index.
static int32_t destination_region(void)
{
    const AiController *ai = nav_ai();
    if (nav_plan_is(ai->orderPlanId, "homeviahyperspacepln")) return ai->target;
    const FlightGroupOrder *o = nav_order();
    return o ? o->variables[0] : 0;
}

// Points the next-plan byte of the plan's first transition at the plan; nothing when the plan
// is missing or has no transition (the byte would belong to the next plan).
static void point_first_transition(const char *name, uint8_t plan)
{
    uint8_t *code = pai_getplandataptrbyname(name);
    if (!code || code[2] == 0) return;
    code[3] = plan;
}

static uint8_t order_plan_for(uint8_t code, int leader)
{
    return leader ? pai_OrderLeaderPlanId(code) : pai_OrderFollowerPlanId(code);
}

// A follower's aim point moves by its place in the formation.
static void add_formation_offset(void)
{
    // The offset is added to whatever aim point is already set, so the aim must be fresh: a second
    // call on the same aim would shift it by two offsets.
    AiController *ai = nav_ai();
    paiman_calcformation();
    nav_set_slide(g_curCraft, 0, 0, 0);
    ai->aimX += g_rotatedX, ai->aimY += g_rotatedY, ai->aimZ += g_rotatedZ;
}

// Returns 1 when no waypoint is left to fly, which lets the jump begin, and 0 when the craft has
// been sent to a further one. A plan other than hyperspacepln has no waypoints to follow here and
// gets 1 at once.
int32_t paiman_AdvanceHyperspaceWaypoint(void)
{
    if (!nav_ready()) return 1;
    AiController *ai = nav_ai();
    if (!nav_plan_is(ai->planId, "hyperspacepln")) return 1;
    const uint8_t k = ai->waypointIndex;
    ai->waypointIndex = (uint8_t)(k + 1);
    const FlightGroupOrder *order = nav_order();
    // Testing k first keeps waypoints[k + 1] within index 7. The index has already moved on by
    // now, even when the answer is 1.
    if (k >= 7 || !order || !order->waypoints[k + 1].enabled) return 1;
    ai->targetPicked = 0;
    // Target codes from 0x8004 up name the order's waypoints, 0x8004 being waypoint 0. With k = 0
    // the craft goes on to waypoint 1, code 0x8005; the last possible one is waypoint 7, code
    // 0x800B.
    ai->target = (uint16_t)(0x8004 + k + 1);
    ai->targetSignature = 0;
    pai_UpdateAimPointFromOrderTarget();
    if (g_curCraft->leaderSlot != -1) add_formation_offset();
    return 0;
}

static uint16_t waypoint_throttle(void)
{
    return nav_plan_is(nav_ai()->orderPlanId, "hyperspacepln") ? nav_order_throttle() : 0xFFFF;
}

// The phase is reset before the early return, so the manoeuvre starts at phase 0 even when there
// is nothing to steer at. A distance of 0 needs no steering, since phase 0 of the manoeuvre
// already treats it as having reached the waypoint.
void paiman_initintohyperspacemaneuver(void)
{
    if (!nav_ready()) return;
    nav_ai()->maneuverPhase = 0;
    if (nav_distance_to_aim() == 0 || g_curCraft->systemFlagsWorking == 0) return;
    if (g_curCraft->leaderSlot != -1) add_formation_offset();
    nav_fly_to_aim();
    g_curCraft->throttle = waypoint_throttle();
}

// Called once per jump: from enter_hyperspace for craft flown by their plan, or from
// start_player_transition for craft bound to a player. The repeat count goes up first, so that the
// completeness test sees this jump included.
static void count_order_step(void)
{
    AiController *ai = nav_ai();
    (*nav_repeat_count())++;
    if (!pai_IsPlanCompleteForOrderSlot(ai->orderPlanId, g_paiContext.orderSlot, g_paiContext.region)) return;
    // Each region has four cells, so order slot 2 in region 1 is cell 6. A cell still at 0 becomes
    // 3 and any other value becomes 4; either way it is no longer 0, the value arrival_order_slot
    // takes as open.
    uint8_t *state = &ai->orderSlotState[(g_paiContext.region * 4 + g_paiContext.orderSlot) % AI_ORDER_SLOTS];
    *state = *state ? 4 : 3;
}

// The departure point toward the destination, in the craft's own frame (side, −forward, up).
static void aim_at_departure_point(int32_t dest)
{
    AiController *ai = nav_ai();
    const int32_t from = g_paiContext.region;
    // Without a departure point the offset is zero, so place_arrival later puts a leader's arrival
    // exactly on the arrival point.
    if (from >= MISSION_MAX_REGIONS || dest < 0 || dest >= 5 || !g_missionRegionHyperPoints.set[0][from][dest]) {
        ai->aimX = ai->aimY = ai->aimZ = 0;
        return;
    }
    const int32_t *p = g_missionRegionHyperPoints.point[0][from][dest];
    const int32_t v[3] = {p[0] - g_paiContext.craftX, p[1] - g_paiContext.craftY, p[2] - g_paiContext.craftZ};
    // The axes read below must match the craft's present attitude, so the frame is refreshed
    // first.
    FVIEW_RefreshObjectFrame((int32_t)g_paiContext.craftSlot);
    const MobileObject *m = nav_obj()->mobileObject;
    int32_t out[3];
    const int rows[3] = {OBJECT_AXIS_SIDE, OBJECT_AXIS_FORWARD, OBJECT_AXIS_UP};
    for (int i = 0; i < 3; i++) {
        const int16_t *a = m->axes[rows[i]];
        // The axes are fixed-point numbers in which 32768 stands for 1.0, hence the shift by 15. A
        // vector of (1000, 0, 0) on an axis of (32767, 0, 0) gives 32767000 >> 15 = 999. The
        // products are summed in 64 bits because map distances times 32767 would overflow 32.
        out[i] = (int32_t)(((int64_t)a[0] * v[0] + (int64_t)a[1] * v[1] + (int64_t)a[2] * v[2]) >> 15);
    }
    // From here on the aim fields hold a local offset, not a world position. place_arrival turns
    // it back into world axes with the craft's new attitude, so nothing may overwrite the aim
    // between the start of the jump and the arrival.
    ai->aimX = out[0], ai->aimY = -out[1], ai->aimZ = out[2];
}

// A craft bound to a player hands the jump to that player's own transition, which finds the
// record as the player's own jump command leaves it, the destination included (a follower goes
// to region 0). Only the local player's target arrow and cockpit look are reset; message 113 and
// the target memory are the command's.
static void start_player_transition(int32_t player, int32_t dest)
{
    PlayerRecord *p = &g_players[player];
    if (player == g_localPlayer) {
        Player_StartLocalHyperspaceEffects();
        p->padlockView = 0;
        p->headYaw = p->headPitch = 0;
    }
    p->hyperspaceKind = (uint8_t)(g_curCraft->leaderSlot == -1 ? dest : 0);
    Player_StartHyperspaceView(player);
    count_order_step();
    // Phase 3 falls into the default case of paiman_intohyperspacemaneuver, which does nothing, so
    // the plan does not run a second jump beside the player's. enter_hyperspace is therefore not
    // reached, which is why the order step is counted here.
    nav_ai()->maneuverPhase = 3;
}

static void begin_jump(void)
{
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    c->state = STATE_ENTERING;
    c->rollManeuver = c->pitchManeuver = c->headingTurn = 0;
    // Only a leader stores an offset from the departure point; a follower is placed by its
    // formation on arrival.
    if (c->leaderSlot == -1 && jump_plan(ai->orderPlanId)) aim_at_departure_point(destination_region());
    ai->waypointIndex = 1;
    ai->maneuverPhase = 1;
    const int32_t owner = nav_obj()->ownerPlayer;
    // This has to come last: for a craft bound to a player it replaces the phase 1 set just above
    // with 3.
    if (owner >= 0 && owner < MISSION_MAX_PLAYERS) start_player_transition(owner, destination_region());
}

// The group's departure kind 2 takes the craft out of the mission without reaching hyperspace
// speed. The mission file names no byte of its own for the kind: it is the departure method
// (departsViaMother), whose value 2 the hyperspace order and the wave accounting also treat as a
// hyperspace departure. Any other value (1, by mothership, included) waits for the speed.
static int leaves_at_once(void)
{
    const int32_t group = nav_obj()->flightGroup;
    return group < Mission_FlightGroupCount() && g_missionFlightGroups[group].departsViaMother == 2;
}

static int captured(const CraftRecord *c) { return c->capturedFlag != 0; }

// Gives 0 for a slot that is no longer live, so it must be asked before the slot is cleared.
static int special_of(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    const CraftRecord *c = Object_LiveCraft(slot);
    return o && c && o->flightGroup < Mission_FlightGroupCount() &&
           c->craftNumber == g_missionFlightGroups[o->flightGroup].specialCraft;
}

// The counts of a captured craft that leaves: for its holder and for every other team.
static void count_captured_departure(int32_t slot, const ObjectSlot *o)
{
    const int32_t group = o->flightGroup;
    if (group >= Mission_FlightGroupCount() || !o->mobileObject) return;
    FlightGroupStats *s = &g_missionFgStats[group];
    // The holder is the team the object carries now; own is the team its group belongs to. If a
    // craft of team 0 leaves while held by team 1, team 1 gets row 0, teams from 2 up get row 2,
    // and team 0 gets neither. Rows 1 and 3 are flags, not counts, set to 1 when the craft is the
    // group's special one.
    const uint8_t team = o->mobileObject->team, own = g_missionFlightGroups[group].team;
    const int special = special_of(slot);
    if (team < MISSION_TEAMS) {
        s->departCountByTeam[0][team]++;
        if (special) s->departCountByTeam[1][team] = 1;
    }
    Mission_ApplyTeamGoalScoreForTeam(44, group, special, team);
    for (int32_t t = 0; t < MISSION_TEAMS; t++) {
        if (t == team || t == own) continue;
        s->departCountByTeam[2][t]++;
        if (special) s->departCountByTeam[3][t] = 1;
    }
}

static void leave_mission(int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o) return;
    // The outcome and the link are dealt with while the craft can still be looked up; clearing the
    // slot comes last.
    Mission_RecordCraftOutcome(slot, o->flightGroup, CRAFT_OUTCOME_GONE);
    Craft_ClearEffectiveAiObjectLink(Object_LiveCraft(slot));
    Object_ClearSlotState(slot);  // a controller link to the slot goes stale with its signature
}

// The craft leaves the mission for good, with what it carries and its docking chain.
static void depart(void)
{
    const int32_t self = (int32_t)g_paiContext.craftSlot;
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = nav_obj();
    const int32_t group = o->flightGroup;
    // Taken now because the slot is cleared further down, while the score calls need the answer
    // for the craft as it was.
    const int special = special_of(self);
    if (!captured(c)) {
        // A first departure counts unless the craft aborted or left early with its mission
        // incomplete. With missionComplete 1 and abortedFlag 1 it still counts; with
        // missionComplete 0 and abortedFlag 1 it does not. The revisited case below ignores
        // missionComplete, so there either flag is enough to stop the count.
        if (c->ai.orderSlotRevisited == 0 && !(c->missionComplete == 0 && (c->abortedFlag || c->leftEarlyFlag))) {
            pai_CountFlightGroupStat(self, FG_STAT_DEPARTED, 1);
            Mission_ApplyTeamGoalScoreAllEnabledTeams(12, group, special);
        } else if (c->ai.orderSlotRevisited == 1 && !c->abortedFlag && !c->leftEarlyFlag) {
            pai_CountFlightGroupStat(self, FG_STAT_DEPARTED_REVISITED, 1);
        }
    } else {
        count_captured_departure(self, o);
    }
    // The carried slot and the start of the chain are read before the craft's own slot is cleared.
    // A craft that is itself linked to a parent gets an empty chain, so its departure takes no
    // other docked craft with it.
    const int32_t carried = c->carriedObject;
    const NavChain chain_start = c->linkParent == OBJECT_SLOT_NONE ? nav_chain_from(c) : NavChain{OBJECT_SLOT_NONE, 0};
    Mission_RecordCraftOutcome(self, group, CRAFT_OUTCOME_GONE);
    // When the local player is in the hangar of this very craft, the player's own craft is sent
    // out of the mission along with it.
    if (g_inHangarReady && g_hangarSourceObjIdx == self) {
        PlayerRecord *p = &g_players[g_localPlayer % MISSION_MAX_PLAYERS];
        CraftRecord *own = Object_LiveCraft(p->craftSlot);
        if (own) Player_HandleHyperspaceCommand(own, g_localPlayer, PLAYER_JUMP_OUT_OF_MISSION);
    }
    // Both answers need the live object, since the objective test returns 0 for a cleared slot.
    // They are taken here and used for the spoken message only after the craft is gone.
    const int hostile = Object_IsHostileToTeam(self, g_players[g_localPlayer % MISSION_MAX_PLAYERS].team);
    const int objective = paiman_IsObjectCurrentPlayerObjectiveTarget(0, g_localPlayer, self);
    Craft_ClearEffectiveAiObjectLink(c);
    Object_ClearSlotState(self);
    if (hostile && objective) fsfx_speakorderack(g_localPlayer, -1, 28, -1, 0xFFFF, -1);
    const ObjectSlot *co = carried != OBJECT_SLOT_NONE ? Object_LiveSlot(carried) : nullptr;
    if (co && co->mobileObject && co->mobileObject->craft) {
        // The carried object is judged by its own captured flag, not the carrier's: a captured one
        // goes to the per-team counts, any other counts as escaped.
        if (captured(co->mobileObject->craft)) {
            count_captured_departure(carried, co);
        } else {
            pai_CountFlightGroupStat(carried, FG_STAT_ESCAPED, 1);
            Mission_ApplyTeamGoalScoreAllEnabledTeams(46, co->flightGroup, special_of(carried));
        }
        leave_mission(carried);
    }
    NavChain chain = chain_start;
    for (int32_t s = nav_chain_step(&chain); s != OBJECT_SLOT_NONE; s = nav_chain_step(&chain)) leave_mission(s);
}

// The jumps of the object's group out of (48) or into (47) the region.
static void count_region_jump(int32_t slot, int32_t region, int into)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || o->flightGroup >= Mission_FlightGroupCount() || region < 0 || region >= 5) return;
    FlightGroupStats *s = &g_missionFgStats[o->flightGroup];
    (into ? s->paramCount47 : s->paramCount48)[region]++;
    if (special_of(slot)) (into ? s->paramSpecial47 : s->paramSpecial48)[region] = 1;
}
static void count_left_region(int32_t slot, int32_t region) { count_region_jump(slot, region, 0); }
static void count_arrived_region(int32_t slot, int32_t region) { count_region_jump(slot, region, 1); }

static void enter_hyperspace(void)
{
    CraftRecord *c = g_curCraft;
    const int32_t self = (int32_t)g_paiContext.craftSlot;
    msg_emitCraftMessage(MSG_JUMP, self);
    c->state = STATE_IN_HYPERSPACE;
    count_order_step();
    count_left_region(self, g_paiContext.region);
    nav_ai()->maneuverPhase = 2;
    // arrive() is tried once this countdown has reached 0.
    nav_ai()->maneuverTicks = 944;
    CraftRecord *carried = Object_LiveCraft(c->carriedObject);
    if (carried) carried->state = STATE_IN_HYPERSPACE, count_left_region(c->carriedObject, g_paiContext.region);
    NavChain chain = nav_chain_from(c);
    const uint8_t group = nav_obj()->flightGroup;
    for (int32_t s = nav_chain_step(&chain); s != OBJECT_SLOT_NONE; s = nav_chain_step(&chain)) {
        Object_LiveCraft(s)->state = STATE_IN_HYPERSPACE;
        // Docked craft of the jumper's own group are left out, so one jump does not count several
        // times for that group. bring_along uses the same test on arrival, which keeps the two
        // counts in step. A carried object is counted whatever its group.
        if (g_objectTable[s].flightGroup != group) count_left_region(s, g_paiContext.region);
    }
}

// The first free craft slot of the active region, 0xFFFF when none.
static int32_t free_craft_slot(void)
{
    // The search covers the region made active by Mission_SetActiveRegionObjectRanges. A usable
    // slot has type 0 but still owns its mobile object and craft record, because the copy fills
    // that storage rather than bringing its own.
    for (int32_t s = g_activeRegionObjectSlotStart; s >= 0 && s < g_activeRegionCraftObjectSlotEnd; s++) {
        if (s >= g_objectTableSlotCount) break;
        const ObjectSlot *o = &g_objectTable[s];
        if (o->objectType == 0 && o->mobileObject && o->mobileObject->craft) return s;
    }
    return OBJECT_SLOT_NONE;
}

// Moves the object to a free craft slot of region d; the new slot, or 0xFFFF when none is free.
static int32_t move_to_region(int32_t from, int32_t region)
{
    // The region argument is only stamped on the copy; it does not choose where the search runs.
    // The caller must therefore have made that region active first. The old slot stays live, and
    // the caller clears it once it has no more need of it.
    const int32_t to = free_craft_slot();
    if (to == OBJECT_SLOT_NONE || Object_LiveCraft(from) == nullptr) return OBJECT_SLOT_NONE;
    Object_CopyStatePreservingStorage(to, from);
    g_objectTable[to].region = (uint8_t)region;
    // The planner keeps further state per craft slot outside the object, so it has to be moved
    // separately.
    paiman_MoveCraftState(to, from);
    // A hangar that belongs to the moved craft has to follow it to the new slot and region, or it
    // would still refer to the slot about to be cleared.
    if (g_inHangarReady && g_hangarSourceObjIdx == from) {
        g_hangarSourceObjIdx = to;
        g_hangarSavedMissionRegionIdx = region;
    }
    return to;
}

// The order slot the craft takes in region d: the first open one; with none open, slot 0, and no
// order left at all when none of them is done either.
static int32_t arrival_order_slot(const CraftRecord *c, int32_t d, int *no_order_left)
{
    *no_order_left = 0;
    for (int32_t k = 0; k < 4; k++)
        if (c->ai.orderSlotState[(d * 4 + k) % AI_ORDER_SLOTS] == 0) return k;
    int any_done = 0;
    // For region 2 the cells are 8 to 11. States 1, 0, 3, 3 pick slot 1. States 3, 1, 4, 3 pick
    // slot 0 with orders still left, because one is 1. States 3, 3, 4, 3 also give slot 0 but
    // report that no order is left.
    for (int32_t k = 0; k < 4; k++) any_done |= c->ai.orderSlotState[(d * 4 + k) % AI_ORDER_SLOTS] == 1;
    *no_order_left = !any_done;
    return 0;
}

// Sets the attitude first and the position second, because both the leader's offset and the step
// back from the arrival point are worked out from the new yaw and pitch.
static void place_arrival(int32_t slot, const int32_t arrival[3], int32_t d, int32_t order_slot, int leader)
{
    ObjectSlot *o = &g_objectTable[slot];
    CraftRecord *c = o->mobileObject->craft;
    const FlightGroup *g =
        o->flightGroup < Mission_FlightGroupCount() ? &g_missionFlightGroups[o->flightGroup] : nullptr;
    const MissionPoint *w0 = g && d < MISSION_ORDER_REGIONS ? &g->orders[d][order_slot].waypoints[0] : nullptr;
    if (w0 && w0->enabled) {
        Mission_ResolveObjectOrMissionPointWorldLoc(0x8004, o->flightGroup, d, order_slot);
        // The craft is turned from the arrival point toward the first waypoint of its new order;
        // the angles come back in the trig globals.
        trig2_ctop(worldlocx - arrival[0], worldlocy - arrival[1], worldlocz - arrival[2]);
        o->yaw = trig2_xyangle;
        o->pitch = targetPitch;
    } else {
        o->yaw = 0, o->pitch = 0x4000;
    }
    o->roll = 0;
    o->mobileObject->orientDirty = o->mobileObject->moveDirDirty = 1;
    int32_t at[3];
    if (leader) {
        g_rotatedX = g_rotatedY = g_rotatedZ = 0;
        // Undoes aim_at_departure_point: the offset from the departure point is rotated into the
        // new attitude and applied to the arrival point, so the leader comes out displaced as it
        // went in. Note the argument order X, Z, Y.
        pai_RotateLocalVectorToWorldScratch(slot, c->ai.aimX, c->ai.aimZ, c->ai.aimY);
        at[0] = arrival[0] - g_rotatedX, at[1] = arrival[1] + g_rotatedY, at[2] = arrival[2] - g_rotatedZ;
    } else {
        // g_curCraft is still the craft's old slot here, so arrive() may clear that slot only
        // after this function has run.
        paiman_calcformation();
        nav_set_slide(g_curCraft, 0, 0, 0);
        at[0] = arrival[0] + g_rotatedX, at[1] = arrival[1] + g_rotatedY, at[2] = arrival[2] + g_rotatedZ;
    }
    PaimanCraftState *s = paiman_CraftState(slot);
    // The stored point is the one the craft is to reach, not the spot further back where it
    // appears.
    if (s) memcpy(s->hyperspaceArrivalPoint, at, sizeof at);
    // Half a turn is taken off the yaw so that the step goes backwards: yaw 0x2000 becomes 0xA000
    // in 16 bits. The distance is the largest 16-bit value and the result is multiplied by 8, so
    // the craft starts about 524280 units behind its point and flies toward it.
    trig2_movexyz(0xFFFF, (uint16_t)(o->yaw - 0x8000), (uint16_t)(0x8000 - o->pitch));
    o->worldX = at[0] + trig2_xmovedist * 8;
    o->worldY = at[1] + trig2_ymovedist * 8;
    o->worldZ = at[2] + trig2_zmovedist * 8;
    MobileObject *m = o->mobileObject;
    // The previous position is set to the new one so that the change of region does not look like
    // one enormous movement.
    m->prevWorldPos[0] = o->worldX, m->prevWorldPos[1] = o->worldY, m->prevWorldPos[2] = o->worldZ;
}

// Chooses what the craft does after slowing down, then starts the slowing-down plan itself. Having
// no order left outranks everything and sends it home; otherwise the homeward plan is kept, and
// any other is replaced by the plan of the order found in this region. The leader form is stored
// for followers too; the final choice falls in paiman_outofhyperspacemaneuver.
static void start_arrival_plan(int32_t slot, int32_t d, int32_t order_slot, int no_order_left)
{
    CraftRecord *c = Object_LiveCraft(slot);
    const ObjectSlot *o = &g_objectTable[slot];
    const FlightGroup *g =
        o->flightGroup < Mission_FlightGroupCount() ? &g_missionFlightGroups[o->flightGroup] : nullptr;
    if (no_order_left)
        c->ai.orderPlanId = pai_findplanbyname("flyhomeevadepln");
    else if (!nav_plan_is(c->ai.orderPlanId, "homeviahyperspacepln"))
        c->ai.orderPlanId = pai_OrderLeaderPlanId(g && d < MISSION_ORDER_REGIONS ? g->orders[d][order_slot].code : 0);
    c->ai.orderSlot = (uint8_t)order_slot;
    paiman_StartPlanForSlot(slot, pai_findplanbyname("outofhyperspacepln"));
}

// Objects that came along are re-created after the craft, links rewritten to the new slots.
static void bring_along(int32_t craft_slot, int32_t d, uint8_t group)
{
    CraftRecord *c = Object_LiveCraft(craft_slot);
    const int32_t carried = c->carriedObject;
    if (carried != OBJECT_SLOT_NONE && Object_LiveCraft(carried)) {
        const int32_t to = move_to_region(carried, d);
        if (to != OBJECT_SLOT_NONE) {
            count_arrived_region(to, d);
            CraftRecord *cc = Object_LiveCraft(to);
            cc->state = 0;
            cc->carrierSlot = (uint16_t)craft_slot;
            c->carriedObject = (uint16_t)to;
            Object_ClearSlotState(carried);
        }
    }
    // The copied craft still holds the old links, so the chain is walked over old slots while new
    // ones are written. If craft 40 brings 11 and 12 into slots 41 and 42, then 40 links to 41 and
    // 41 to 42, each with its parent set to the slot before it.
    NavChain chain = nav_chain_from(c);
    int32_t previous = craft_slot;
    for (int32_t s = nav_chain_step(&chain); s != OBJECT_SLOT_NONE; s = nav_chain_step(&chain)) {
        const int32_t to = move_to_region(s, d);
        // With no free slot, this craft and those behind it in the chain are not brought along.
        if (to == OBJECT_SLOT_NONE) break;
        CraftRecord *nc = Object_LiveCraft(to);
        nc->state = 0;
        if (g_objectTable[to].flightGroup != group) count_arrived_region(to, d);
        Object_LiveCraft(previous)->linkNext = (uint16_t)to;
        nc->linkParent = (uint16_t)previous;
        Object_ClearSlotState(s);
        previous = to;
    }
}

// Followers arrive after their leader and look it up by slot to wait for it and to find their
// place, so their leaderSlot must follow the leader to its new slot.
static void relink_followers(int32_t from, int32_t to)
{
    for (int32_t s = 0; s < g_objectTableSlotCount && s < g_regionObjectSlotEnd; s++) {
        CraftRecord *f = Object_LiveCraft(s);
        if (f && f->leaderSlot == from) f->leaderSlot = to;
    }
}

// Returns 0 on each path: after a success the craft goes on in its new slot under a new plan, and
// otherwise phase 2 tries again later.
static int32_t arrive(void)
{
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const int32_t self = (int32_t)g_paiContext.craftSlot, from = g_paiContext.region;
    const int leader = c->leaderSlot == -1;
    const ObjectSlot *lo = leader ? nullptr : Object_LiveSlot(c->leaderSlot);
    const CraftRecord *lc = lo ? Object_LiveCraft(c->leaderSlot) : nullptr;
    if (lc && (lc->state == STATE_IN_HYPERSPACE || lc->ai.maneuver == MANEUVER_INTO_HYPERSPACE)) {
        ai->maneuverTicks = 59;  // the leader arrives first
        return 0;
    }
    const int32_t d = destination_region();
    if (d < 0 || d >= g_missionRegionCount || d >= MISSION_MAX_REGIONS) return 0;
    const int32_t saved_region = regionIdx;
    // The free-slot search works on the active region, so the destination is made active for the
    // whole move, bring_along included. Both exits below put the old region back.
    Mission_SetActiveRegionObjectRanges(d);
    const int32_t to = move_to_region(self, d);
    if (to == OBJECT_SLOT_NONE) {
        // The destination has no free craft slot, so the craft stays in hyperspace and tries again
        // after a second.
        ai->maneuverTicks = NAV_SECOND;
        Mission_SetActiveRegionObjectRanges(saved_region);
        return 0;
    }
    count_arrived_region(to, d);
    int32_t arrival[3] = {0, 0, 0};
    // The region indexes are swapped compared with the departure: a jump from region 0 to 2 leaves
    // by point[0][0][2] and arrives at point[1][2][0]. Without a point the arrival is the origin.
    if (from < MISSION_MAX_REGIONS && d < 5 && g_missionRegionHyperPoints.set[1][d][from])
        memcpy(arrival, g_missionRegionHyperPoints.point[1][d][from], sizeof arrival);
    CraftRecord *nc = Object_LiveCraft(to);
    int no_order_left = 0;
    const int32_t s = arrival_order_slot(nc, d, &no_order_left);
    place_arrival(to, arrival, d, s, leader);
    const uint8_t group = g_objectTable[to].flightGroup;
    start_arrival_plan(to, d, s, no_order_left);
    // The old slot has served as g_curCraft until now. Clearing it here also frees it before the
    // passengers are moved.
    Object_ClearSlotState(self);
    if (leader) relink_followers(self, to);
    bring_along(to, d, group);
    Mission_SetActiveRegionObjectRanges(saved_region);
    return 0;
}

// Phase 0 flies the waypoints, phase 1 gathers speed, phase 2 waits in hyperspace and phase 3
// leaves the rest to the player's transition. The result is 0 throughout: the manoeuvre ends by
// the craft being removed or given a new plan in another slot, not by reporting that it is done.
int32_t paiman_intohyperspacemaneuver(void)
{
    if (!nav_ready() || g_curCraft->systemFlagsWorking == 0) return 0;
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const uint16_t speed = nav_obj()->mobileObject ? nav_obj()->mobileObject->speed : 0;
    switch (ai->maneuverPhase) {
        case 0:
            if (nav_distance_to_aim() <= 0x3FFF && paiman_AdvanceHyperspaceWaypoint()) begin_jump();
            // begin_jump may have changed the phase just now, so it is tested again; steering for
            // a waypoint would disturb the run-up.
            if (ai->maneuverPhase == 0 && c->state != STATE_ENTERING) {
                nav_fly_to_aim();
                c->throttle = waypoint_throttle();
            }
            return 0;
        case 1:
            c->state = STATE_ENTERING;
            if (!jump_plan(ai->orderPlanId)) {
                if (leaves_at_once()) {
                    msg_emitCraftMessage(MSG_LEAVES_AT_ONCE, (int32_t)g_paiContext.craftSlot);
                } else {
                    if (speed <= 3599) return 0;
                    msg_emitCraftMessage(MSG_JUMP, (int32_t)g_paiContext.craftSlot);
                }
                depart();
                // The craft's slot has been cleared by now, so nothing may touch c or ai after
                // depart().
                return 0;
            }
            if (speed >= HYPER_SPEED) enter_hyperspace();
            return 0;
        case 2:
            return ai->maneuverTicks == 0 ? arrive() : 0;
        default:
            return 0;
    }
}

void paiman_initoutofhyperspacemaneuver(void)
{
    if (!nav_ready()) return;
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    MobileObject *m = nav_obj()->mobileObject;
    c->state = STATE_LEAVING;
    if (m) m->speed = HYPER_SPEED;
    ai->maneuverPhase = 0;
    ai->maneuverTicks = NAV_SECOND;
    ai->targetSignature = 0, ai->targetPicked = 0;
    if (m && (m->ownerSlot == 0 || m->ownerSlot == OBJECT_SLOT_NONE)) {
        ai->target = 0x8000;
        pai_UpdateAimPointFromOrderTarget();
    }
    // A starting value above the roughly 524280 units at which place_arrival puts the craft
    // (0xA0000 is 655360), so the first distance check sees the craft closing in.
    ai->maneuverRange = 0xA0000;
    ai->maneuverTimer = 2596;
    // The interval waits in the first boarded-signature cell, as the record keeps it.
    Craft_SetBoardedSignature(c, 0, (uint16_t)ai->thinkInterval);
    ai->thinkInterval = 29;
    Music_TriggerOutOfHyperspaceSequenceForObject((int32_t)g_paiContext.craftSlot);
}

static int standing_plan(uint8_t plan)
{
    return nav_plan_is(plan, "nullpln") || nav_plan_is(plan, "stationaryldrpln") ||
           nav_plan_is(plan, "stationaryflwpln");
}

int32_t paiman_outofhyperspacemaneuver(void)
{
    if (!nav_ready()) return 0;
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    const ObjectSlot *o = nav_obj();
    MobileObject *m = o->mobileObject;
    if (ai->maneuverTicks == 0) {
        ai->maneuverPhase = (uint8_t)(ai->maneuverPhase < 10 ? ai->maneuverPhase + 1 : 10);
        if (m) m->speed = (uint16_t)g_aiCourseOrderSpeedByManeuverPhase[ai->maneuverPhase];
        ai->maneuverTicks = NAV_SECOND;
    }
    const uint32_t d = nav_distance_to_aim();
    const uint32_t range = (uint32_t)ai->maneuverRange;
    // maneuverRange holds the last distance. The manoeuvre ends once the craft is within 65536
    // units and no longer getting closer: after 49000 a reading of 48000 goes on, then 48500 ends
    // it. Type 140 may also end farther out, once it is in phase 10 and moving away.
    if ((d > 0x10000 || d < range) && !(o->objectType == 140 && ai->maneuverPhase == 10 && d > range)) {
        ai->maneuverRange = (int32_t)d;
        return 0;
    }
    const int leader = c->leaderSlot == -1;
    uint8_t next;
    if (nav_plan_is(ai->orderPlanId, "homeviahyperspacepln")) {
        next = pai_findplanbyname(leader ? "flyhomeevadepln" : "followhomeevadepln");
    } else {
        const FlightGroupOrder *order = nav_order();
        next = order_plan_for(order ? order->code : 0, leader);
    }
    // The plan data is shared by all craft that use it, so the byte is written in the same call
    // that returns 1, before another craft can point it elsewhere.
    point_first_transition("outofhyperspacepln", next);
    // Puts back the interval that paiman_initoutofhyperspacemaneuver saved in this cell.
    ai->thinkInterval = Craft_GetBoardedSignature(c, 0);
    c->state = 0;
    ai->target = OBJECT_SLOT_NONE;
    ai->targetPicked = 0;
    // A plan that stands still would not take off the remaining speed at once, so it is zeroed
    // here; other plans begin at the craft's top speed.
    if (standing_plan(next)) {
        if (m) m->speed = 0;
        c->throttle = 0;
    } else if (m) {
        m->speed = c->maxSpeed;
    }
    return 1;
}

void paiman_initoutofhangarmaneuver(void)
{
    if (!nav_ready()) return;
    nav_ai()->maneuverTimer = 2360;
    FlightObject_InitMeshAnimationDefaults((int32_t)g_paiContext.craftSlot);
}

int32_t paiman_outofhangarmaneuver(void)
{
    if (!nav_ready()) return 0;
    AiController *ai = nav_ai();
    CraftRecord *c = g_curCraft;
    if (ai->maneuverTimer != 0) {
        // Once 472 of the 2360 ticks have passed, a non-zero wing state is set to 1; a state of 0
        // is left alone.
        if (ai->maneuverTimer <= 1888 && c->wingState != 0) c->wingState = 1;
        return 0;
    }
    const ObjectSlot *o = nav_obj();
    const int32_t group = o->flightGroup;
    const FlightGroup *g = group < Mission_FlightGroupCount() ? &g_missionFlightGroups[group] : nullptr;
    // A craft leaving a hangar begins with order slot 0 of its region; without a valid group or
    // region the code is 0.
    const uint8_t code = g && o->region < MISSION_ORDER_REGIONS ? g->orders[o->region][0].code : 0;
    const uint8_t next = order_plan_for(code, c->leaderSlot == -1);
    if (g) pai_SetFlightGroupFormation(group, g->formation, g->formationSpacing);
    point_first_transition("exithangarpln", next);
    return 1;
}

// Looks first at the goals of the object's own group and then at the global goals of the player's
// team. A group goal must be enabled for that team, be in the wanted category and stand at state
// 4; a global goal counts by its triggers alone, whatever its state.
int32_t paiman_IsObjectCurrentPlayerObjectiveTarget(uint8_t goal_set, int32_t player, int32_t slot)
{
    const ObjectSlot *o = Object_LiveSlot(slot);
    if (!o || player < 0 || player >= MISSION_MAX_PLAYERS) return 0;
    const int32_t group = o->flightGroup;
    const int32_t team = g_players[player].team;
    if (group >= Mission_FlightGroupCount() || team < 0 || team >= MISSION_TEAMS) return 0;
    const FlightGroup *g = &g_missionFlightGroups[group];
    for (int32_t k = 0; k < MISSION_GROUP_GOALS; k++) {
        const FlightGroupGoal *goal = &g->goals[k];
        if (goal->enabledForTeam[team] && goal->category == goal_set && !(goal->sequence & 0x80) &&
            g_missionFgStats[group].goalState[team][k] == 4)
            return 1;
    }
    // Each team has seven global goals in one flat array, so team 2 with set 3 is entry 17. A set
    // of 7 or more would read into the next team's goals.
    if (goal_set >= 7) return 0;
    const GlobalGoal *gg = &g_missionGlobalGoals[7 * team + goal_set];
    const TriggerCondition *conditions[4] = {&gg->trigger1, &gg->trigger2, &gg->trigger3, &gg->trigger4};
    for (const TriggerCondition *t : conditions)
        if (t->kind != 0 && t->kind != 10 && Mission_ObjectMatchesTriggerVariable(slot, t->variableType, t->variable))
            return 1;
    return 0;
}
