/*
 * Holds the tables of the loaded mission and turns them into the state a flight starts from.
 * Mission_InitFlightRuntimeState runs the static steps below in a fixed order: which groups take
 * part, how many craft each can bring, which arrive at once, then docking, team, player and view
 * state. The steps pass results to each other through the shared globals, mainly g_missionFgStats
 * and g_missionFlightRuntimeState, so a step moved ahead of its source reads stale values.
 */
#include "mission/mission.h"

#include <stdio.h>
#include <string.h>

#include "combat/collision.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/pilot.h"
#include "host/flight_task.h"
#include "host/runtime/file_io.h"
#include "host/runtime/time.h"
#include "hud/hud_cues.h"
#include "hud/hud_message.h"
#include "mission/object.h"
#include "mission/player.h"
#include "options/game_config.h"

MissionHeader g_missionHeader;
char g_currentMissionFile[260];
FlightGroup g_missionFlightGroups[MISSION_MAX_FLIGHT_GROUPS];
MissionMessage g_missionMessages[MISSION_MAX_MESSAGES];
GlobalGoal g_missionGlobalGoals[MISSION_GLOBAL_GOALS];
MissionTeam g_missionTeams[MISSION_TEAMS];
FlightGroupStats g_missionFgStats[MISSION_MAX_FLIGHT_GROUPS];
MissionRuntimeState g_missionFlightRuntimeState;
MissionRegionHyperPoints g_missionRegionHyperPoints;
TarnholdLaserRegion g_tarnholdTunnelLaserRegions[MISSION_MAX_REGIONS];

MemHandle g_missionFgOverrideStringHandles[MISSION_MAX_FLIGHT_GROUPS][MISSION_FG_GOAL_TEXTS];
MemHandle g_globalGoalOverrideStringHandles[MISSION_TEAMS][MISSION_GLOBAL_GOAL_TEXTS];
MemHandle g_missionOrderStringHandles[MISSION_MAX_FLIGHT_GROUPS][MISSION_ORDER_TEXTS];

int32_t g_missionFormatVersion;
int32_t g_escapePodPilotFlightGroupIdx = -1;

void Mission_ResetLoadedMission(void)
{
    memset(&g_missionHeader, 0, sizeof g_missionHeader);
    memset(g_currentMissionFile, 0, sizeof g_currentMissionFile);
    memset(g_missionFlightGroups, 0, sizeof g_missionFlightGroups);
    memset(g_missionMessages, 0, sizeof g_missionMessages);
    memset(g_missionGlobalGoals, 0, sizeof g_missionGlobalGoals);
    memset(g_missionTeams, 0, sizeof g_missionTeams);
    memset(g_missionFgStats, 0, sizeof g_missionFgStats);
    memset(&g_missionFlightRuntimeState, 0, sizeof g_missionFlightRuntimeState);
    memset(&g_missionRegionHyperPoints, 0, sizeof g_missionRegionHyperPoints);
    memset(g_tarnholdTunnelLaserRegions, 0, sizeof g_tarnholdTunnelLaserRegions);
    g_missionFormatVersion = 0;
    // Minus one means no group here, because 0 is a valid group index.
    g_escapePodPilotFlightGroupIdx = -1;
}

uint8_t g_debrisEnabled = 1;

// ---------------------------------------------------------------- flight start

enum {
    // Role codes share one number range: 0 to 11 are team roles, 12 to 15 mark single points of
    // hyper point set 0, 16 to 19 single points of set 1, and 20 and 21 fill a whole set.
    ROLE_NONE = 255,
    ROLE_CODE_LAST = 11,
    HYPER_FIRST_SET = 12,
    HYPER_SECOND_SET = 16,
    HYPER_ALL_FIRST = 20,
    HYPER_ALL_SECOND = 21,
    KIND_PLAYER_PRESENT = 41,
    KIND_PLAYER_ABSENT = 42,
    MODEL_TYPE_BACKDROP_FLAG = 0x20,
    // These two are byte offsets into g_gameConfig; each names the first of two neighbouring
    // option bytes.
    CONFIG_STATUS_OPTION = 307,
    CONFIG_ALT_STATUS_OPTION = 309,
    STATUS_OPTION_1 = 20,
    STATUS_OPTION_2 = 21,
    MARKER_Y = 131072000,
    HUD_VIEW_COCKPIT = 19,
};

// Clamps the header's count to the table size, so loops bounded by it stay inside the flight group
// arrays even when the header holds a negative or oversized number.
int32_t Mission_FlightGroupCount(void)
{
    int32_t n = g_missionHeader.flightGroupCount;
    return n < 0 ? 0 : n > MISSION_MAX_FLIGHT_GROUPS ? MISSION_MAX_FLIGHT_GROUPS : n;
}

static uint16_t object_type_of(const FlightGroup *g)
{
    return g->craftType < CRAFT_TYPE_COUNT ? g_objectTypeTables[g->craftType] : 0;
}

// Type 0 and types past the table give null, so callers test the entry before reading it.
static const ModelTypeEntry *entry_of(uint16_t type)
{
    return type && type < MODEL_TYPE_COUNT ? &g_modelTypeTable[type] : nullptr;
}

// A region outside the mission's range falls back to region 0.
static void make_current(int32_t region)
{
    Mission_SetActiveRegionObjectRanges(region >= 0 && region < g_missionRegionCount ? region : 0);
}

// Copies the worldloc globals, so the location has to be resolved immediately before this call.
static void set_hyper_point(int32_t set, int32_t region, int32_t k)
{
    int32_t *p = g_missionRegionHyperPoints.point[set][region][k];
    p[0] = worldlocx, p[1] = worldlocy, p[2] = worldlocz;
    g_missionRegionHyperPoints.set[set][region][k] = 1;
}

static void define_hyperspace_points(void)
{
    // Only the flags are cleared. The coordinates of a point whose flag is 0 may be left over from
    // earlier and mean nothing.
    memset(g_missionRegionHyperPoints.set, 0, sizeof g_missionRegionHyperPoints.set);
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        const FlightGroup *g = &g_missionFlightGroups[i];
        const uint8_t scopes[2] = {g->roleScope1, g->roleScope2}, codes[2] = {g->roleCode1, g->roleCode2};
        for (int32_t k = 0; k < 2; k++) {
            const int32_t c = codes[k], r = g->startRegion;
            if (scopes[k] == ROLE_NONE || c <= ROLE_CODE_LAST || c > HYPER_ALL_SECOND || r >= MISSION_MAX_REGIONS)
                continue;
            Mission_ResolveObjectOrMissionPointWorldLoc(0x8000, i, r, 0);
            // Code 14 sets point 2 of set 0, code 18 sets point 2 of set 1, and code 21 sets all
            // five points of set 1. The single codes reach only points 0 to 3; point 4 is set by
            // 20 or 21 alone. When groups name the same point, the later group wins.
            if (c < HYPER_SECOND_SET)
                set_hyper_point(0, r, c - HYPER_FIRST_SET);
            else if (c < HYPER_ALL_FIRST)
                set_hyper_point(1, r, c - HYPER_SECOND_SET);
            else
                for (int32_t p = 0; p < 5; p++) set_hyper_point(c - HYPER_ALL_FIRST, r, p);
        }
    }
}

// Participation at the difficulty: 1, 2, 4 for difficulties 0-2; difficulty 3 takes the bit of 2.
static uint8_t difficulty_bit(void)
{
    static const uint8_t bits[4] = {1, 2, 4, 4};
    return g_flightDifficulty < 4 ? bits[g_flightDifficulty] : 0;
}

static uint8_t arrival_mask(uint8_t code)
{
    // Each mask is matched against difficulty_bit. Code 0 admits every difficulty, 3 admits
    // difficulties 2 and 3, 4 (mask 6) admits 1 and up, and 5 (mask 3) admits 0 and 1. Codes from
    // 6 on admit none.
    static const uint8_t masks[6] = {7, 1, 2, 4, 6, 3};
    return code < 6 ? masks[code] : 0;
}

// A tested pair that is neither satisfied nor failed is still open; an untested pair has all three
// at 0.
struct PairTest {
    int tested, satisfied, failed;
};

// A pair combined by AND with a player-presence condition is tested once at the start.
static PairTest test_start_pair(const TriggerCondition *t, uint8_t or_byte)
{
    PairTest r = {0, 0, 0};
    const int presence = t[0].kind == KIND_PLAYER_PRESENT || t[0].kind == KIND_PLAYER_ABSENT ||
                         t[1].kind == KIND_PLAYER_PRESENT || t[1].kind == KIND_PLAYER_ABSENT;
    if (or_byte == 1 || !presence) return r;
    const int32_t a = Mission_EvaluateCondition(&t[0], 0, TRIGGER_TEAM_ALL);
    const int32_t b = Mission_EvaluateCondition(&t[1], 0, TRIGGER_TEAM_ALL);
    r.tested = 1;
    // Being satisfied takes both conditions, while one condition that can no longer come true is
    // enough to fail the pair.
    r.satisfied = (a & TRIGGER_TRUE) && (b & TRIGGER_TRUE);
    r.failed = !r.satisfied && ((a & TRIGGER_FAILED) || (b & TRIGGER_FAILED));
    return r;
}

// Returns nonzero when the group's arrival can no longer happen. When both pairs are required, one
// failed pair is enough; when either will do, both must have failed. An untested pair counts as
// not failed, so it keeps an either-or group in play.
static int leaves_play(const FlightGroup *g)
{
    const PairTest p1 = test_start_pair(g->arrivalTriggers12, g->arrivalPair1Or);
    const PairTest p2 = test_start_pair(g->arrivalTriggers34, g->arrivalPair2Or);
    const int either = g->arrivalPairsOr == 1;
    if (p2.tested && p2.failed) return !(either && !p1.failed);
    return !either && p1.failed;
}

static void decide_participation(void)
{
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        const FlightGroup *g = &g_missionFlightGroups[i];
        FlightGroupStats *t = &g_missionFgStats[i];
        t->inPlay = (difficulty_bit() & arrival_mask(g->arrivalDifficulty)) != 0;
        // Triggers are evaluated only for groups that the difficulty admits, and they can only
        // take a group out, never put one back.
        if (t->inPlay && leaves_play(g)) t->inPlay = 0;
    }
}

static void reset_group_statistics(void)
{
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        FlightGroup *g = &g_missionFlightGroups[i];
        FlightGroupStats *t = &g_missionFgStats[i];
        // The participation result and the current point are carried over the memset, which wipes
        // the rest of the record.
        const uint8_t in_play = t->inPlay;
        const uint16_t point = t->currentPoint;
        memset(t, 0, sizeof *t);
        t->inPlay = in_play;
        t->currentPoint = point;
        memset(t->goalState, 4, sizeof t->goalState);
        g->lastWave = g->sentHomeFlag = 0;
        g->sentHomeCount = 0;
        // A group that is out of play and has no bound player keeps zero counts, which later steps
        // read as nothing planned. A bound player's group is counted even when the difficulty
        // excludes it.
        if (!in_play && g->boundPlayer == -1) continue;
        const uint16_t type = object_type_of(g);
        const ModelTypeEntry *e = entry_of(type);
        int32_t w = g->craftCount;
        // For this class the craft count is the side of a square, so 3 stands for 9 objects.
        if (e && e->type_class == 8) w *= w;
        if (type == 105 || type == 110) w *= 2;
        // waveCount is the number of waves after the first: 4 craft with waveCount 2 gives 12. A
        // class 8 group with craftCount 3 and waveCount 1 gives 18.
        t->outcomeCount[0] = (uint16_t)((g->waveCount + 1) * w);
        // There is one special craft per wave, provided it is picked at random or its index lies
        // within the wave.
        const int special = g->randomSpecialCraft || g->specialCraft < g->craftCount;
        t->specialOutcome[0] = special ? (uint8_t)(g->waveCount + 1) : 0;
        t->canArrive = t->outcomeCount[0] != 0;
    }
}

// Starts the arrival of groups that need no waiting and marks the teams that take part. It relies
// on outcomeCount from reset_group_statistics.
static void bring_groups_present_at_start(void)
{
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        const FlightGroup *g = &g_missionFlightGroups[i];
        const FlightGroupStats *t = &g_missionFgStats[i];
        if (!g->craftType) continue;
        const int planned = t->outcomeCount[0] != 0, bound = g->boundPlayer != -1;
        // Arriving at once needs an empty first trigger and no delay, and the group must not be a
        // player group reserved for humans. A group with a bound player skips this test and its
        // inPlay flag, so the player has a craft from the start.
        const int at_once = g->arrivalTriggers12[0].kind == 0 && !g->arrivalDelayMinutes && !g->arrivalDelaySeconds &&
                            !(g->playerNumber && g->arriveOnlyIfHuman);
        if (planned && (bound || (t->inPlay && at_once))) {
            // The arrival call is not told which group it serves; the active region and
            // g_currentFlightGroupIdx must be set first.
            make_current(g->startRegion);
            g_currentFlightGroupIdx = i;
            Mission_StartFlightGroupArrival(0xFFFF);
        }
        const ModelTypeEntry *e = entry_of(object_type_of(g));
        // A team counts as in play even if its groups arrive later. Backdrop objects do not count,
        // and a team number outside the table is skipped.
        if (planned && (t->inPlay || bound) && !(e && (e->type_flags & MODEL_TYPE_BACKDROP_FLAG)) &&
            g->team < MISSION_TEAMS)
            g_missionFlightRuntimeState.teamInPlay[g->team] = 1;
    }
}

// Gives the carrier's attach point or the attached object's own point. A slot without craft, or
// with a model index out of range, yields the zero point, so the caller never gets null.
static const int32_t *model_point(int32_t slot, int carrier)
{
    static const int32_t zero[3] = {0, 0, 0};
    const CraftRecord *c = Object_SlotCraft(slot);
    if (!c || c->modelDefIndex >= MODEL_DEF_COUNT) return zero;
    const ModelDef *d = &g_modelDefs[c->modelDefIndex];
    return carrier ? d->carrierAttachPoint : d->attachedOwnPoint;
}

// Places every attached object of a chain at its carrier's attach point.
static void place_docked_chain(int32_t head)
{
    int32_t carrier = head;
    // The walk goes outward from the head, because each object is placed from a carrier that must
    // already be in its final position. The step limit ends the walk if the links form a loop.
    for (int32_t steps = 0; steps < g_objectTableSlotCount; steps++) {
        const int32_t next = Object_SlotCraft(carrier)->attachedSlot;
        CraftRecord *nc = next >= 0 ? Object_LiveCraft(next) : nullptr;
        if (!nc) return;
        ObjectSlot *to = &g_objectTable[next];
        Object_HangOnPoint(carrier, model_point(carrier, 1), next, model_point(next, 0));
        MobileObject *m = to->mobileObject;
        // The previous position is made equal to the new one, so the placement leaves no
        // difference that could be read as movement.
        m->prevWorldPos[0] = to->worldX, m->prevWorldPos[1] = to->worldY, m->prevWorldPos[2] = to->worldZ;
        carrier = next;
    }
}

static void place_docked_chains(void)
{
    if (!g_objectTable) return;
    for (int32_t s = 0; s < g_regionObjectSlotEnd && s < g_objectTableSlotCount; s++) {
        const CraftRecord *c = Object_LiveCraft(s);
        // Only the head of a chain starts a walk: it has no carrier but carries something. Objects
        // further along are reached from it, so no chain is placed twice.
        if (c && c->carrierSlot == OBJECT_SLOT_NONE && c->attachedSlot >= 0) place_docked_chain(s);
    }
}

// Clears the teams' scores, counters and goal progress. It leaves teamInPlay alone, since
// bring_groups_present_at_start has already filled it, and it empties teamGroupRole, so
// record_roles must come afterwards.
static void reset_team_state(void)
{
    MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    for (int32_t t = 0; t < MISSION_TEAMS; t++) {
        rs->teamGoalPoints[t] = rs->teamKillPoints[t] = rs->primaryCompleteTime[t] = 0;
        rs->teamKills[t] = rs->teamSharedKills[t] = rs->teamAssists[t] = rs->teamCraftLosses[t] = 0;
        memset(rs->teamGroupCounters[0][t], 0, sizeof rs->teamGroupCounters[0][t]);
        memset(rs->teamGroupCounters[1][t], 0, sizeof rs->teamGroupCounters[1][t]);
        memset(rs->teamGroupRole[t], 0, sizeof rs->teamGroupRole[t]);
        rs->goalSequence[t] = 1;
        rs->reinforcementCalled[t] = 0;
        memset(rs->goalCategoryResult[t], 4, sizeof rs->goalCategoryResult[t]);
        memset(rs->goalCategoryState[t], 0, sizeof rs->goalCategoryState[t]);
        memset(rs->goalTriggerCount[t], 0, sizeof rs->goalTriggerCount[t]);
        memset(rs->goalTriggerTotal[t], 0, sizeof rs->goalTriggerTotal[t]);
    }
}

// Nobody has finished the course at a flight's start.
static void reset_finish_record(void)
{
    MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    memset(rs->groupFinishSeconds, 0, sizeof rs->groupFinishSeconds);
    memset(rs->groupFinished, 0, sizeof rs->groupFinished);
}

// Keeps a group's first finish only: returns 1 when the time is stored, and 0 for a group out of
// range or one already recorded, whose earlier time stays.
int32_t Mission_RecordFlightGroupFinish(int32_t group, int32_t seconds)
{
    MissionRuntimeState *rs = &g_missionFlightRuntimeState;
    if (group < 0 || group >= MISSION_MAX_FLIGHT_GROUPS || rs->groupFinished[group]) return 0;
    rs->groupFinishSeconds[group] = seconds;
    rs->groupFinished[group] = 1;
    return 1;
}

// Scopes 8 to 11 select every team, every team but the group's own, teams with relation 0 and
// teams with relation 1. Other values are a team number, so scope 3 matches team 3 alone. A group
// whose team is outside the table has no relations, and scopes 10 and 11 then match nobody.
static int team_in_scope(const FlightGroup *g, uint8_t scope, int32_t t)
{
    const uint8_t *relation = g->team < MISSION_TEAMS ? g_missionTeams[g->team].relation : nullptr;
    switch (scope) {
        case 8:
            return 1;
        case 9:
            return t != g->team;
        case 10:
            return relation && relation[t] == 0;
        case 11:
            return relation && relation[t] == 1;
        default:
            return scope == t;
    }
}

static void record_roles(void)
{
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        const FlightGroup *g = &g_missionFlightGroups[i];
        const uint8_t scopes[2] = {g->roleScope1, g->roleScope2}, codes[2] = {g->roleCode1, g->roleCode2};
        for (int32_t k = 0; k < 2; k++) {
            if (scopes[k] == ROLE_NONE || codes[k] > ROLE_CODE_LAST) continue;
            for (int32_t t = 0; t < MISSION_TEAMS; t++)
                if (team_in_scope(g, scopes[k], t)) g_missionFlightRuntimeState.teamGroupRole[t][i] = codes[k] + 1;
        }
    }
}

static void reset_player_flight_fields(void)
{
    const uint8_t option = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE) == 1;
    for (PlayerRecord &p : g_players) {
        p.targetingEnabled = 1;
        p.lockState = 0;
        // Minus one marks an empty target slot, as 0 would be a valid object.
        p.target = p.lostTarget = p.subTarget = p.lostSubTarget = -1;
        Player_ForgetTargetMemory(&p, -1);
        p.targetTimer = p.warheadLock = 0;
        p.pilotOptionFlag = option;
        p.hyperspaceKind = PLAYER_JUMP_OUT_OF_MISSION;
        p.hyperspaceState = 0;
        p.hyperspaceTimer = 0;
        p.craftLost = 0;
        p.autopilotMode = 0;
        p.mapViewMode = 0;
    }
}

static void reset_timers_and_views(void)
{
    g_localDebrisRecycleSlotCursor = g_localTransientSlotStart;
    if (g_objectTable) Mission_CreateRegionMarkerObjects(0, MARKER_Y, 0);
    memset(g_flightGlobalCountdownTimers, 0, sizeof g_flightGlobalCountdownTimers);
    memset(g_playerFlightTransientTimers, 0, sizeof g_playerFlightTransientTimers);
    g_flightRegionSessionGateMode = 1;
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; i++) {
        // The region is switched to the player's own before the view calls, so they work on the
        // objects around that player. After the loop the last player's region remains active.
        if (g_objectTable) make_current(g_players[i].region);
        // Through the HUD, so its copy of the state and the local cockpit's projection follow.
        Hud_SetHudViewState(HUD_VIEW_COCKPIT, i);
        Player_UpdateHudViewForCameraFocus(i);
        if (i == g_localPlayer) Hud_ResetFlightMessagePanes(0);
    }
    g_actionKey = 0;
    g_flightInitialTextureCacheFlushPending = 1;
    g_simStepScale = 15;
    g_elapsedTicks = 15;
    Time_GetFrameDelta();
    g_inputTimestamp = 0;
    memset(g_missionMessageTriggered, 0, sizeof g_missionMessageTriggered);
    memset(g_missionMessageDelayCountdown, 0, sizeof g_missionMessageDelayCountdown);
    // Also without a local player among the eight, whose pane reset above would clear it.
    Hud_ClearReadyMessageQueue();
}

// The configuration's two single-player status options act on the local player's group.
static void apply_single_player_options(void)
{
    // Playback of films before version 4 leaves the group statuses as the mission has them.
    if (g_filmPlaybackMode && g_filmVersion < 4) return;
    if (g_flightPlayerCount != 1 || Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE) == 3) return;
    // A local player index outside the table falls back to the first record.
    const PlayerRecord *p = &g_players[g_localPlayer >= 0 && g_localPlayer < MISSION_MAX_PLAYERS ? g_localPlayer : 0];
    const ObjectSlot *o = Object_LiveSlot(p->craftSlot);
    if (!o || o->flightGroup >= Mission_FlightGroupCount()) return;
    const uint8_t *config = (const uint8_t *)&g_gameConfig;
    // The configuration is read as raw bytes, so its layout must keep these offsets: 307 and 308
    // normally, 309 and 310 when the tour flag is set.
    const int32_t at =
        Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG) ? CONFIG_ALT_STATUS_OPTION : CONFIG_STATUS_OPTION;
    FlightGroup *g = &g_missionFlightGroups[o->flightGroup];
    // A zero byte leaves the mission's own status untouched. The change goes into the loaded
    // flight group itself, so it applies to the whole group and not just to the player's craft.
    if (config[at]) g->status = STATUS_OPTION_1;
    if (config[at + 1]) g->status2 = STATUS_OPTION_2;
}

// Prepares a loaded mission for flight. The flight surface is released for the duration and locked
// again before returning, and the result is that of the command menu setup.
int32_t Mission_InitFlightRuntimeState(void)
{
    FlightSurface_Unlock();
    // Raised only while this function runs, so arrivals started here can be told from those later
    // in the flight.
    g_initialSpawnBindPlayerCraftSlots = 1;
    g_nextObjectSignature = 2;
    g_escapePodPilotFlightGroupIdx = -1;
    define_hyperspace_points();
    decide_participation();
    reset_group_statistics();
    bring_groups_present_at_start();
    place_docked_chains();
    reset_team_state();
    reset_finish_record();
    record_roles();
    reset_player_flight_fields();
    reset_timers_and_views();
    // Comes after the arrivals because it finds the group through the local player's live craft;
    // without one it does nothing.
    apply_single_player_options();
    g_flightMissionEndPending = 0;
    g_maxConnectedPlayerCountThisMission = 0;
    g_missionFlightRuntimeState.anyPrimaryComplete = 0;
    g_missionFlightRuntimeState.anyCompleteWord = 0;
    g_missionFlightRuntimeState.anySecondaryComplete = 0;
    g_initialSpawnBindPlayerCraftSlots = 0;
    FlightSurface_Lock();
    return Mfd_InitCommandMenuRuntimeState();
}
