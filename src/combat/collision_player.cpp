// The collision pass's checks for a player's own craft: the engine-wash schedule, inspection and
// identification of the target, and the hangar and hyperspace-buoy prompts.
#include <string.h>

#include "ai/pai.h"
#include "audio/fsfx.h"
#include "combat/collision.h"
#include "combat/collision_internal.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/runtime/host_clock.h"
#include "hud/hud_message.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// Runs the checks for one player's craft from collide_RunPlayerChecks, which refreshes engine
// wash, stages the craft, then looks at its target, at hangars and at hyperspace buoys. Other
// craft are reached through live_other and craft_range_end. The target check changes the target's
// inspection entries and the mission's statistics and score. The hangar and buoy checks share one
// pending action per player: the first to raise a prompt holds it, so their order decides which
// one shows. Messages and sounds here are for the local player alone, while game state changes for
// whichever player is checked.
enum {
    INSPECT_RANGE_MIN = 10240,
    INSPECT_RANGE_MAX = 40960,
    HANGAR_PROMPT_AGE = 15,
    HANGAR_PROMPT_TICKS = 1888,
    BUOY_PROMPT_TICKS = 708,
    WASH_CHECK_TICKS = 29,
};

// Starts at 65535, above both prompt ranges, so a plain docking point counts as the nearer one
// until check_home has measured a mirrored one.
int32_t g_collideLastMirroredDockDistance = 65535;

static ObjectSlot *live_other(int32_t slot)
{
    ObjectSlot *o = Object_LiveSlot(slot);
    return o && o->genus != OBJECT_GENUS_EXPLOSION ? o : nullptr;
}

// The smaller of two limits, so a scan cannot index past the table: with a region end of 300 and a
// table of 256 slots it stops at 256.
static int32_t craft_range_end(void)
{
    const int32_t end = (int32_t)g_activeRegionCraftObjectSlotEnd;
    return end < g_objectTableSlotCount ? end : g_objectTableSlotCount;
}

static uint32_t rough_between(int32_t a, int32_t x, int32_t y, int32_t z)
{
    const ObjectSlot *o = &g_objectTable[a];
    return collide_roughdistance3d(x - o->worldX, y - o->worldY, z - o->worldZ);
}

// ---- engine wash ----

static void schedule_wash(PlayerRecord *p, int32_t i)
{
    // The comparison is strict: a check at tick 100 stores 129, tick 129 still returns, and tick
    // 130 is the first to run again.
    if (p->nextWashCheckTime >= (int32_t)g_gameTime) return;
    // Source and strength are cleared before the scan, so a craft that has left the wash does not
    // keep its last reading.
    p->washSourceSlot = 0xFFFF;
    p->washStrength = 0;
    p->nextWashCheckTime = (int32_t)g_gameTime + WASH_CHECK_TICKS;
    for (int32_t j = (int32_t)g_activeRegionObjectSlotStart; j < craft_range_end(); ++j) {
        const ObjectSlot *o = live_other(j);
        if (!o || (o->genus != OBJECT_GENUS_LARGE_CRAFT && o->genus != OBJECT_GENUS_STARSHIP)) continue;
        const CraftRecord *c = collide_CraftOf(j);
        if (c && c->systemFlags && c->engineOutput) collide_ApplyEngineWashDamage(i, j);
    }
}

// ---- inspection ----

static int is_own_side(const CraftRecord *c, const FlightGroup *g) { return c->craftNumber == g->specialCraft; }

// A goal of the group that asks the team to inspect its craft.
static int inspection_goal_applies(const FlightGroup *g, int32_t team, int own_side, int own_side_seen)
{
    for (int32_t n = 0; n < MISSION_GROUP_GOALS; ++n) {
        const FlightGroupGoal *goal = &g->goals[n];
        if (!goal->enabledForTeam[team] || (goal->category != 0 && goal->category != 2)) continue;
        // Kind 5 applies whichever craft was inspected. Amount 6 turns on the group's special
        // craft: it applies to that craft, and to the others only while the team has not yet
        // inspected the special one.
        if (goal->conditionKind == 5 || (goal->amount == 6 && (own_side || !own_side_seen))) return 1;
    }
    return 0;
}

static void count_inspection(PlayerRecord *p, int32_t team, int32_t fg, int own_side)
{
    FlightGroupStats *s = &g_missionFgStats[fg];
    p->inspectionCount++;
    g_missionFlightRuntimeState.teamGroupCounters[0][team][fg]++;
    s->inspectCountByTeam[0][team]++;
    s->outcomeCount[8]++;
    if (!own_side) return;
    p->ownSideInspectionCount++;
    s->inspectCountByTeam[1][team] = 1;
    s->specialOutcome[8] = 1;
}

// Marks the craft first, then updates the tables, scores, and tells the player last. A flight
// group outside the mission's table still gets the craft's mark, but no statistics, score or
// message.
static void inspect(int32_t player, int32_t i, int32_t t, CraftRecord *c, int32_t team)
{
    PlayerRecord *p = &g_players[player];
    const ObjectSlot *T = &g_objectTable[t];
    const int32_t fg = T->flightGroup;
    int32_t value = 0;
    for (int32_t n = 0; n < CRAFT_TEAMS; ++n)
        if (c->teamInspection[n] > value) value = c->teamInspection[n];
    // The new entry is one above the highest of all teams, not of this team alone: entries 0, 2, 0
    // give 3. It stops at 127, the largest value the signed byte holds. Negative entries are
    // passed over because the search starts at 0.
    value = value < 126 ? value + 1 : 127;
    c->teamInspection[team] = (int8_t)value;
    if (fg >= Mission_FlightGroupCount()) return;
    const FlightGroup *g = &g_missionFlightGroups[fg];
    const int own_side = is_own_side(c, g);
    count_inspection(p, team, fg, own_side);
    const int32_t scored = Mission_ApplyFlightGroupGoalScore(5, fg, player, value - 1, own_side, team);
    const int local = player == g_localPlayer;
    if (inspection_goal_applies(g, team, own_side, g_missionFgStats[fg].inspectCountByTeam[1][team])) {
        if (local) {
            msg_emitInFlightMessage(own_side ? 452 : 451, player);
            g_playerFlightTransientTimers[g_localPlayer][5] = 944;
        }
    } else if (T->genus == OBJECT_GENUS_STARFIGHTER && (g_flightLocatePlayersEnabled || T->ownerPlayer == -1)) {
        // A starfighter that no goal asks about gets no report when player locating is on or no
        // player owns it. Its statistics and score have been updated by now.
        return;
    }
    if (!local) return;
    msg_emitCraftMessage(150, t);
    fsfx_PlaySound(69, i, player);
    const uint8_t kind = g_missionHeader.missionKind;
    if (g_flightPlayerCount > 1 && (kind == 2 || kind == 4) && scored) {
        g_msgArgTable[0] = (uint16_t)(385 + value);
        msg_emitInFlightMessage(400, player);
    }
}

// Setting the team's entry back to 0 reopens the craft for inspection, since check_target turns
// away entries of 1 or more.
static void identify(int32_t player, int32_t i, int32_t t, CraftRecord *c, int32_t team)
{
    c->teamInspection[team] = 0;
    const int32_t fg = g_objectTable[t].flightGroup;
    if (fg < Mission_FlightGroupCount()) {
        FlightGroupStats *s = &g_missionFgStats[fg];
        s->identifyCountByTeam[0][team]++;
        s->outcomeCount[29]++;
        if (is_own_side(c, &g_missionFlightGroups[fg])) s->identifyCountByTeam[1][team] = 1, s->specialOutcome[29] = 1;
    }
    if (player == g_localPlayer) fsfx_PlaySound(69, i, player);
}

static void check_target(int32_t player, int32_t i)
{
    const PlayerRecord *p = &g_players[player];
    const int32_t t = (uint16_t)p->target;
    if (t >= craft_range_end() || !live_other(t)) return;
    CraftRecord *c = collide_CraftOf(t);
    const MobileObject *own = g_objectTable[i].mobileObject;
    // The two teams may differ: own_team, from the craft itself, decides whether the target still
    // needs a look, while team, from the player record, gets the credit. Without mobile data both
    // are the player's team.
    const int32_t team = p->team, own_team = own ? own->team : team;
    if (!c || team >= CRAFT_TEAMS || own_team >= CRAFT_TEAMS) return;
    collide_StageOther(t);
    const ObjectSlot *T = &g_objectTable[t];
    const uint32_t d = rough_between(i, T->worldX, T->worldY, T->worldZ);
    g_approxDist = (int32_t)d;
    // Range is four times the target's size value, held between 10240 and 40960: a value of 2000
    // gives 8000 and is raised to 10240, 5000 gives 20000, and 15000 gives 60000 and is cut to
    // 40960.
    uint32_t range = 4u * (uint32_t)g_modelTypeTable[T->objectType].value;
    if (range < INSPECT_RANGE_MIN) range = INSPECT_RANGE_MIN;
    if (range > INSPECT_RANGE_MAX) range = INSPECT_RANGE_MAX;
    // Entries of 1 or more leave here, so when both teams are the same the identify branch below
    // is reached only with an entry under 0. It extends to six times the range, 61440 at the
    // least.
    if (c->state == 3 || c->state == 4 || c->teamInspection[own_team] >= 1) return;
    if (d < range)
        inspect(player, i, t, c, team);
    else if (d < 6 * range && c->teamInspection[team] != 0)
        identify(player, i, t, c, team);
}

// ---- prompts ----

static void raise_prompt(PlayerRecord *p, int32_t player, int32_t message, int32_t action, int32_t arg, int32_t ticks)
{
    // The message is for the local player, but the pending action is stored for any player.
    if (player == g_localPlayer) msg_emitInFlightMessage(message, player);
    p->pendingAction = (uint8_t)action;
    p->pendingActionArg = (int16_t)arg;
    p->pendingActionTimeout = ticks;
}

// The rough distance from i to k's docking point, its X mirrored when asked.
static uint32_t dock_distance(int32_t i, int32_t k, const ModelDef *d, int mirrored)
{
    const ObjectSlot *K = &g_objectTable[k];
    FVIEW_RefreshObjectFrame(k);
    pai_RotateLocalVectorToWorldScratch(k, mirrored ? -d->dockPoint[0] : d->dockPoint[0], d->dockPoint[1],
                                        d->dockPoint[2]);
    return rough_between(i, K->worldX + g_rotatedX, K->worldY + g_rotatedY, K->worldZ + g_rotatedZ);
}

static void check_home(int32_t player, int32_t i, int32_t fg)
{
    PlayerRecord *p = &g_players[player];
    const uint32_t team = p->team;
    for (int32_t k = (int32_t)g_activeRegionObjectSlotStart; k < craft_range_end(); ++k) {
        const ObjectSlot *K = live_other(k);
        if (!K || K->flightGroup != fg || k == i) continue;
        const CraftRecord *c = collide_CraftOf(k);
        const ModelDef *d = collide_ModelDefOf(K->objectType);
        if (!c || c->state != 0 || !d) continue;
        collide_StageOther(k);
        const int wide = K->genus == OBJECT_GENUS_STARSHIP && team < MISSION_TEAMS &&
                         g_missionFlightRuntimeState.goalCategoryState[team][0] == 1;
        const uint32_t range = wide ? 16384 : 8192;
        if (K->objectType == 135 || K->objectType == 148) {
            const uint32_t m = dock_distance(i, k, d, 1);
            g_collideLastMirroredDockDistance = (int32_t)m;
            if (m < range) {
                // The mirrored point is tried first and sets the flag; the plain point below
                // clears it again only if it is nearer. With 5000 mirrored and 3000 plain the flag
                // ends at 0, with 5000 and 6000 it stays 1. An action already pending blocks the
                // prompt but not this choice.
                g_hangarLaunchMirrorAttachOffsets = 1;
                if (!p->pendingAction) raise_prompt(p, player, 279, 2, k, HANGAR_PROMPT_TICKS);
            }
        }
        const uint32_t plain = dock_distance(i, k, d, 0);
        if (plain < range) {
            if ((int32_t)plain < g_collideLastMirroredDockDistance) g_hangarLaunchMirrorAttachOffsets = 0;
            if (!p->pendingAction) raise_prompt(p, player, 279, 2, k, HANGAR_PROMPT_TICKS);
        }
    }
}

static void check_hangar(int32_t player, int32_t i)
{
    const PlayerRecord *p = &g_players[player];
    const MobileObject *m = g_objectTable[i].mobileObject;
    if (!m || m->link < HANGAR_PROMPT_AGE || p->autopilotMode) return;
    const int32_t fg = g_objectTable[i].flightGroup;
    if (fg >= Mission_FlightGroupCount()) return;
    const FlightGroup *g = &g_missionFlightGroups[fg];
    // The mask drops bit 1, so a value of 2 alone does not count as arriving by mother ship, while
    // 1 or 3 does.
    if (g->arrivesViaMother & 0xFD) check_home(player, i, g->arrivalMother);
    if (g->departsViaMother) check_home(player, i, g->departureMother);
}

static void check_buoys(int32_t player, int32_t i)
{
    PlayerRecord *p = &g_players[player];
    if (p->hyperspaceState || p->hyperspaceCooldown || Pilot_CurrentModeMission() == 1) return;
    for (int32_t k = (int32_t)g_activeRegionObjectSlotStart; k < craft_range_end(); ++k) {
        const ObjectSlot *K = live_other(k);
        if (!K || K->genus != OBJECT_GENUS_BUOY) continue;
        int32_t c = collide_GetHyperRegionDesignationForPlayer(i, k, 0);
        if (!c) c = collide_GetHyperRegionDesignationForPlayer(i, k, 1);
        if (!c) continue;
        pai_ObjectRefUpdateApproxRangeScore(i, k);
        // The score is read straight after the range call for this buoy. Once an action is
        // pending, later buoys cannot replace it.
        if (g_targetRangeScore > 0x5FFF || p->pendingAction) continue;
        // Designations are offset by 16, so 18 means region 2. Results outside 0 to 3 have no name
        // record and show an empty name.
        const int32_t region = c - 16;
        if (player == g_localPlayer) {
            // The header's region names are fixed 132-byte fields; an unterminated one is cut.
            char name[132] = "";
            if (region >= 0 && region < 4) {
                memcpy(name, g_missionHeader.textRecords[region], sizeof name - 1);
                name[sizeof name - 1] = 0;
            }
            msg_addMessagePtr(0, name);
            msg_emitInFlightMessage(121, player);
        }
        p->pendingAction = 10;
        p->pendingActionArg = (int16_t)region;
        p->pendingActionTimeout = BUOY_PROMPT_TICKS;
    }
}

// Returns 1 only in hyperspace state 2, where every check is skipped; a player number out of range
// gives 0 like a normal pass. Hangars come before buoys, so a hangar prompt wins when both are
// near.
int32_t collide_RunPlayerChecks(int32_t player, int32_t i)
{
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return 0;
    PlayerRecord *p = &g_players[player];
    if (p->hyperspaceState == 2) return 1;
    schedule_wash(p, i);
    collide_StageMover(i);
    check_target(player, i);
    check_hangar(player, i);
    check_buoys(player, i);
    return 0;
}
