// Mission start-up: the object pools, the mission-wide resets, the flight-group adjustments for
// the players and the game mode, the seed, the backdrops and the clocks.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "flight/flight.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "gamedata/opt_model.h"
#include "gamedata/pilot.h"
#include "hangar/yard.h"
#include "host/runtime/memory.h"
#include "host/runtime/random.h"
#include "host/runtime/sim_math.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "options/game_config.h"

// Sets a mission up for play, with Mission_Init as the driver. It sizes and allocates the object
// pools, ties table slots to pool records, clears leftovers of the last mission and loads the
// mission file. It then rewrites the loaded flight groups for the roster, game mode and
// difficulty, seeds the random generators, turns backdrop groups into per-region records and sets
// the clocks. The steps share global tables, so order matters: player binding fills boundPlayer,
// which the later adjustments test, and the laser defaults must be in place before a station
// backdrop reads its charge time.
enum {
    MODEL_NEEDED = 0x10,
    MODEL_TYPE_BACKDROP = 0x20,
    OBJECT_TYPE_BACKDROP = 263,
    BACKDROP_STATION = 487,
    BACKDROP_STATION_BEAM = 488,
};

uint16_t g_missionGlobalUnitCraftCount[MISSION_UNIT_TAGS];
int32_t g_currentFlightGroupIdx;
uint8_t g_aiOpponentsEnabled;
uint8_t g_teamVictoryTimeLimitStarted;
uint8_t g_teamVictoryTimeLimitMinutes;
BackdropRecord g_backdropRecordsByRegion[MISSION_MAX_REGIONS][MISSION_BACKDROPS_PER_REGION];
int32_t g_backdropCountByRegion[MISSION_MAX_REGIONS];

// Records and counts are cleared together, since a region's count says how many of its records are
// in use. The time limit setting in g_missionTimeLimitActive is left as it is.
void Mission_ResetFlightState(void)
{
    memset(g_backdropRecordsByRegion, 0, sizeof g_backdropRecordsByRegion);
    memset(g_backdropCountByRegion, 0, sizeof g_backdropCountByRegion);
    g_teamVictoryTimeLimitStarted = 0;
    g_teamVictoryTimeLimitMinutes = 0;
    memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
    memset(&g_missionCountdownClock, 0, sizeof g_missionCountdownClock);
}

// ---------------------------------------------------------------- object storage

struct StorageHandle {
    uint16_t *handle;
    void **pointer;
    const char *tag;
};

// allocate_storage picks entries by position (0, 1, 3 and 4), so reordering or inserting rows here
// means changing those indices too.
static const StorageHandle g_storage[] = {
    {&g_objectTableHandle, (void **)&g_objectTable, OBJECT_TABLE_TAG},
    {&g_mobileObjectPoolHandle, (void **)&g_mobileObjectPoolBase, OBJECT_MOBILE_TAG},
    {&g_mobileObjectCharDataHandle, (void **)&g_mobileObjectCharDataPool, OBJECT_CHARS_TAG},
    {&g_craftDataPoolHandle, (void **)&g_craftDataPoolBase, OBJECT_CRAFTS_TAG},
    {&g_warheadGuidancePoolHandle, (void **)&g_warheadGuidancePoolBase, OBJECT_WARHEADS_TAG},
};

// Can be called at any time, even twice or after a partly failed allocation: entries whose handle
// is zero are skipped, and released ones are zeroed. Pointers into the pools, such as the
// mobileObject of a slot, die with them.
void Mission_FreeObjectStorageHandles(void)
{
    for (const StorageHandle &s : g_storage) {
        if (!*s.handle) continue;
        Memory_UnlockHandle(*s.handle);
        Memory_FreeHandle(s.tag, *s.handle);
        *s.handle = 0;
        *s.pointer = nullptr;
    }
    g_mobileObjectPoolRecords = g_craftDataPoolRecords = g_warheadGuidancePoolRecords = 0;
}

// Allocates a zero-filled block and keeps it locked; 0 when it cannot be had.
static int allocate(const StorageHandle &s, int64_t bytes)
{
    // The allocator takes a 32-bit size, so the callers multiply in 64 bits and anything too large
    // is refused here rather than wrapped. A size of zero also counts as failure, so a pool with
    // no slots makes the whole start-up fail.
    if (bytes <= 0 || bytes > INT32_MAX) return 0;
    MemHandle h = Memory_AllocHandleZeroed(s.tag, (int32_t)bytes);
    void *p = h ? Memory_LockHandle(h) : nullptr;
    if (!p) {
        // A handle that cannot be locked is given back at once. The globals are written only after
        // both steps succeed, so the release code does not meet a handle without its pointer.
        if (h) Memory_FreeHandle(s.tag, h);
        return 0;
    }
    *s.handle = h;
    *s.pointer = p;
    return 1;
}

static int allocate_storage(void)
{
    // One mobile record for each main slot of the regions, plus the local debris and effect slots,
    // which link_slots serves from the end of the same pool.
    const int64_t mobiles =
        (int64_t)g_regionMainObjectSlotsTotal + OBJECT_LOCAL_DEBRIS_SLOTS + OBJECT_LOCAL_EFFECT_SLOTS;
    if (allocate(g_storage[0], (int64_t)g_objectTableSlotCount * (int64_t)sizeof(ObjectSlot)) &&
        allocate(g_storage[1], mobiles * (int64_t)sizeof(MobileObject)) &&
        allocate(g_storage[3], (int64_t)g_craftObjectSlotsTotal * (int64_t)sizeof(CraftRecord)) &&
        allocate(g_storage[4], ((int64_t)g_projectileObjectSlotsTotal + 1) * (int64_t)sizeof(WarheadGuidance))) {
        // The record counts are published only when the whole chain has succeeded. The && chain
        // stops at the first failure, and the call below then releases whatever had been obtained.
        g_mobileObjectPoolRecords = (int32_t)mobiles;
        g_craftDataPoolRecords = g_craftObjectSlotsTotal;
        g_warheadGuidancePoolRecords = g_projectileObjectSlotsTotal + 1;
        return 1;
    }
    Mission_FreeObjectStorageHandles();
    return 0;
}

// Hands out pool records in slot order through three running cursors, so it relies on the pools
// having been sized from the same slot layout. Needs allocate_storage to have succeeded.
static void link_slots(void)
{
    for (int32_t i = 0; i < g_regionMainObjectSlotsTotal; i++) {
        MobileObject *m = &g_mobileObjectPoolBase[i];
        m->lastUpdateTime = 0, m->lifetime = 0, m->link = 0, m->orientDirty = 0;
        m->warheadGuidance = nullptr, m->craft = nullptr, m->charData = nullptr;
    }
    int32_t next_mobile = 0, next_craft = 0, next_guidance = 0;
    for (int32_t s = 0; s < g_regionObjectSlotEnd; s++) {
        ObjectSlot *o = &g_objectTable[s];
        o->objectType = 0;
        o->ownerPlayer = -1;
        // Position of the slot inside its own region. With 100 slots per region, slot 230 would
        // give k = 30 in region 2, so the same sub-ranges apply to every region.
        const int32_t k = s % g_objectSlotsPerRegion;
        // Slots past the main range get no mobile object; their pointer stays as the zero-filled
        // allocation left it.
        if (k >= g_mainObjectSlotsPerRegion) continue;
        MobileObject *m = o->mobileObject = &g_mobileObjectPoolBase[next_mobile++];
        // Craft slots come first in a region, and each takes the next craft record. The cursor
        // runs on across regions, so no two slots share one.
        if (k < g_craftObjectSlotsPerRegion) {
            m->iff = 255;
            m->craft = &g_craftDataPoolBase[next_craft++];
        }
        if (k >= g_projectileObjectSlotStart && k < g_projectileObjectSlotEnd)
            m->warheadGuidance = &g_warheadGuidancePoolBase[next_guidance++];
    }
    // The local slots continue with next_mobile where the regions stopped, which is why the mobile
    // pool is sized for both.
    for (int32_t s = g_localTransientSlotStart; s < g_localTransientSlotEnd; s++) {
        ObjectSlot *o = &g_objectTable[s];
        o->objectType = 0;
        o->ownerPlayer = -1;
        o->mobileObject = &g_mobileObjectPoolBase[next_mobile++];
        // Debris slots precede the effect slots, and their fixed properties are set once here.
        // Flight group 255 is a filler value rather than a real group index.
        if (s < g_localDebrisSlotEnd) {
            o->genus = 11;
            o->flightGroup = 255;
            o->mobileObject->motionClass = 3;
        }
    }
}

// Must run before the mission is loaded and adjusted: the marks and player links it clears are set
// again from the new mission's groups.
static void reset_mission_state(void)
{
    for (PlayerRecord &p : g_players) {
        p.craftSlot = PLAYER_NO_CRAFT;
        p.craftSignature = 0;
        p.region = 0;
        p.commandCraftSlot = PLAYER_NO_CRAFT;
        p.linkedObject = OBJECT_SLOT_NONE;
    }
    for (ModelTextureOverrideSlot &t : g_modelTextureOverrideSlots) t.object_type = 0, t.texture = nullptr;
    g_modelTextureOverrideNextSlot = 0;
    // Drops the needed mark from the last mission for entries that have list flags. mark_needed
    // only ever sets the bit, so without this the marks would pile up from mission to mission.
    for (ModelTypeEntry &e : g_modelTypeTable)
        if (e.list_flags) e.kind_flags &= (uint8_t)~MODEL_NEEDED;
    for (MissionMessage &m : g_missionMessages) m.text[0] = 0;
    for (int32_t tag = 1; tag < MISSION_UNIT_TAGS; tag++) g_missionGlobalUnitCraftCount[tag] = 0;
    g_escapePodPilotFlightGroupIdx = -1;  // each mission makes its own pod group
    memset(g_missionFlightRuntimeState.teamInPlay, 0, sizeof g_missionFlightRuntimeState.teamInPlay);
    g_yardChallengeMode = 0;
    g_activeMissionRegionCount = g_missionRegionCount - 1;
}

// ---------------------------------------------------------------- flight-group adjustments

int32_t Mission_GetPilotRosterInt(int32_t entry, int32_t field)
{
    return Pilot_GetInt(&g_pilotData,
                        (PILOT_OFFSET_ROSTER + PILOT_ROSTER_GROUP) + entry * PILOT_ROSTER_ENTRY_BYTES + field);
}

// The group a roster entry names, or null when the mission has no such group.
static FlightGroup *roster_group(int32_t entry)
{
    const int32_t g = Mission_GetPilotRosterInt(entry, 0);
    return g >= 0 && g < Mission_FlightGroupCount() ? &g_missionFlightGroups[g] : nullptr;
}

static int32_t first_roster_entry(void)
{
    for (int32_t e = 0; e < PILOT_ROSTER_ENTRIES; e++)
        if (Mission_GetPilotRosterInt(e, 8)) return e;
    return -1;
}

// Copies the craft choice but leaves team, player number and binding alone, so team counts taken
// earlier stay valid after any number of copies.
static void copy_craft(FlightGroup *to, const FlightGroup *from, int with_warheads)
{
    to->craftType = from->craftType;
    to->craftCount = from->craftCount;
    to->waveCount = from->waveCount;
    to->beam = from->beam;
    to->countermeasures = from->countermeasures;
    if (with_warheads) to->warheads = from->warheads;
}

static int is_team_game(void) { return g_missionHeader.missionKind == 2 || g_missionHeader.missionKind == 4; }

// Out-of-range types, including the 0 used for an unknown craft, are ignored, so callers can pass
// lookup results without checking them.
static void mark_needed(int32_t object_type)
{
    if (object_type > 0 && object_type < MODEL_TYPE_COUNT) g_modelTypeTable[object_type].kind_flags |= MODEL_NEEDED;
}

// Runs before the roster and the random alternatives change any group, so it records the craft
// types as the mission file gives them. A byte that is already nonzero keeps its value, and type
// 182 is left out.
static void mark_craft_seen(void)
{
    if (!Pilot_GetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG)) return;
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        const uint8_t type = g_missionFlightGroups[i].craftType;
        uint8_t *seen = &g_pilotData.bytes[PILOT_OFFSET_KNOWN_CRAFT + type];
        if (type == 182 || *seen) continue;
        *seen = 2;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_IDLE_VOICE, 1);
    }
}

// Links flight groups to player slots and gives those players their iff and team. Without a pilot
// the link comes from the group's own player number, otherwise from the roster, which also
// replaces the group's craft and fittings.
static void bind_players(uint8_t *ref_type, uint8_t *ref_warheads)
{
    const int32_t n = Mission_FlightGroupCount();
    *ref_type = *ref_warheads = 0;
    if (g_flightConfNoPilot) {
        for (int32_t i = 0; i < n; i++) {
            FlightGroup *g = &g_missionFlightGroups[i];
            const int32_t p = g->playerNumber;
            // Player numbers count from 1 and slots from 0, so group number 1 binds slot 0. Zero
            // means the group is not a player's.
            if (p < 1 || p > g_activeFlightPlayerCount || p > MISSION_MAX_PLAYERS) continue;
            g_players[p - 1].iff = g->iff;
            g_players[p - 1].team = g->team;
            g->boundPlayer = p - 1;
        }
        return;
    }
    const int32_t first = Mission_GetPilotRosterInt(0, 8) ? 0 : first_roster_entry();
    const FlightGroup *ref = first >= 0 ? roster_group(first) : nullptr;
    // Taken before the loop below overwrites the group with the roster's choice. The values are
    // the loadout the mission gave the first player, which apply_team_game_craft later compares
    // with other groups.
    if (ref) *ref_type = ref->craftType, *ref_warheads = ref->warheads;
    for (int32_t e = 0; e < PILOT_ROSTER_ENTRIES; e++) {
        const int32_t id = Mission_GetPilotRosterInt(e, 8);
        FlightGroup *g = roster_group(e);
        if (!id || !g) continue;
        // In film playback there is no session lookup and every filled entry maps to slot 0, so
        // the last one decides that player's iff and team.
        const int32_t slot = g_filmPlaybackMode ? 0 : NetSession_FindPlayerSlotByDpid((uint32_t)id);
        if (slot < 0 || slot >= MISSION_MAX_PLAYERS) continue;
        g_players[slot].iff = g->iff;
        g_players[slot].team = g->team;
        // Such an entry still gives its player an iff and a team, but the group keeps its craft
        // and stays unbound.
        if (Mission_GetPilotRosterInt(e, 4)) continue;
        g->boundPlayer = slot;
        g->craftType = (uint8_t)Mission_GetPilotRosterInt(e, 44);
        g->warheads = (uint8_t)Mission_GetPilotRosterInt(e, 48);
        g->beam = (uint8_t)Mission_GetPilotRosterInt(e, 52);
        g->countermeasures = (uint8_t)Mission_GetPilotRosterInt(e, 56);
        g->craftCount = (uint8_t)Mission_GetPilotRosterInt(e, 60);
        g->waveCount = (uint8_t)Mission_GetPilotRosterInt(e, 64);
    }
}

struct TeamGroups {
    int32_t bound;       // bound groups of the team
    int32_t players;     // player groups of the team
    int32_t last_bound;  // index of its last bound group, -1 none
};

// Takes a snapshot, so each user counts again after binding. Groups with a team number beyond the
// table are skipped to keep the index in range.
static void count_teams(TeamGroups teams[MISSION_TEAMS])
{
    for (int32_t t = 0; t < MISSION_TEAMS; t++) teams[t] = {0, 0, -1};
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        const FlightGroup *g = &g_missionFlightGroups[i];
        if (g->team >= MISSION_TEAMS) continue;
        if (g->boundPlayer != -1) teams[g->team].bound++, teams[g->team].last_bound = i;
        if (g->playerNumber) teams[g->team].players++;
    }
}

// The team picked uniformly by the primary generator among those the test accepts; -1 none.
static int32_t pick_team(const TeamGroups teams[MISSION_TEAMS], int (*accept)(const TeamGroups *))
{
    int32_t n = 0;
    for (int32_t t = 0; t < MISSION_TEAMS; t++) n += accept(&teams[t]);
    if (!n) return -1;
    int32_t v = (int32_t)GameRandRange((uint32_t)n);
    // The && leaves v alone for rejected teams, so it counts accepted ones only. With teams 1 and
    // 3 accepted and v = 1, team 1 lowers v to 0 and team 3 is returned.
    for (int32_t t = 0; t < MISSION_TEAMS; t++)
        if (accept(&teams[t]) && v-- == 0) return t;
    return -1;
}

static int has_human_and_players(const TeamGroups *t) { return t->players > 0 && t->bound > 0; }
static int has_players_only(const TeamGroups *t) { return t->players > 0 && t->bound == 0; }

// Spreads the human players' craft choice over the other player groups, as the craft selection
// rule asks. Needs bind_players first, both for the bindings and for the reference loadout.
static void apply_team_game_craft(uint8_t ref_type, uint8_t ref_warheads)
{
    TeamGroups teams[MISSION_TEAMS];
    count_teams(teams);
    int32_t human_teams = 0;
    for (const TeamGroups &t : teams) human_teams += t.bound > 0;
    // Decided before the early returns, because it applies whatever the craft rule is: with humans
    // on just one team, the other teams need computer opponents. apply_per_group reads the flag
    // later.
    if (human_teams == 1) g_aiOpponentsEnabled = 1;
    const int32_t rule = g_gameConfig.craft_selection;
    if (g_missionHeader.missionKind != 2 || (rule != 1 && rule != 2)) return;
    const int32_t n = Mission_FlightGroupCount();
    if ((Pilot_GetInt(&g_pilotData, PILOT_OFFSET_GAME_MODE) & 0xFFFF) == 1) {
        const int32_t e = first_roster_entry();
        const FlightGroup *w0 = e >= 0 ? roster_group(e) : &g_missionFlightGroups[0];
        if (!w0) return;
        const FlightGroup w = *w0;
        for (int32_t i = 0; i < n; i++) {
            FlightGroup *g = &g_missionFlightGroups[i];
            // Warheads are copied only to groups that still have the reference craft type and
            // warheads; other groups keep their own warheads and take the rest of the loadout.
            if (g->playerNumber) copy_craft(g, &w, g->craftType == ref_type && g->warheads == ref_warheads);
        }
        return;
    }
    if (rule != 1) return;
    for (int32_t i = 0; i < n; i++) {
        FlightGroup *g = &g_missionFlightGroups[i];
        if (!g->playerNumber || g->boundPlayer != -1 || g->team >= MISSION_TEAMS) continue;
        // Unbound player groups take the loadout of the last bound group on their team. Teams
        // without any bound group are handled further down.
        if (teams[g->team].last_bound >= 0) copy_craft(g, &g_missionFlightGroups[teams[g->team].last_bound], 1);
    }
    if (g_aiOpponentsEnabled != 1) return;
    for (int32_t t = 0; t < MISSION_TEAMS; t++) {
        if (!has_players_only(&teams[t])) continue;
        // The draw is made anew for each team without humans, so two such teams may copy different
        // human teams. A negative result means there is no team to copy from, and no later pass
        // would find one either.
        const int32_t picked = pick_team(teams, has_human_and_players);
        if (picked < 0) return;
        const FlightGroup *from = &g_missionFlightGroups[teams[picked].last_bound];
        for (int32_t i = 0; i < n; i++) {
            FlightGroup *g = &g_missionFlightGroups[i];
            if (g->playerNumber && g->team == t) copy_craft(g, from, 1);
        }
    }
}

static void apply_random_alternatives(void)
{
    if (!g_missionRandomVariationEnabled) return;
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        FlightGroup *g = &g_missionFlightGroups[i];
        if (g->boundPlayer != -1 || g->craftOptionMode != 4) continue;
        // Counting starts at 1 so that keeping the group's own craft is one of the equally likely
        // outcomes.
        uint32_t n = 1;
        for (uint8_t alt : g->altCraftType) n += alt != 0;
        uint32_t v = GameRandRange(n);
        for (int32_t a = 0; a < 10 && v; a++) {
            // Empty alternatives are passed over without using up the draw. With alternatives at 0
            // and 3 and v = 2, entry 0 lowers v to 1, entries 1 and 2 are skipped, and entry 3
            // brings it to 0 and is taken. A draw of 0 never enters the loop.
            if (!g->altCraftType[a] || --v) continue;
            g->craftType = g->altCraftType[a];
            g->craftCount = g->altCraftCount[a];
            g->waveCount = g->altWaveCount[a];
        }
    }
}

static int32_t relation(int32_t from_team, int32_t toward)
{
    // Out-of-range teams yield 2, which matches neither of the values tested below (0 and 1), so
    // they are treated as neither hostile nor friendly.
    return from_team < MISSION_TEAMS && toward < MISSION_TEAMS ? g_missionTeams[from_team].relation[toward] : 2;
}

// Difficulty 1 leaves the skills of the mission file. Difficulty 2 strengthens groups hostile to
// player 0, and other values strengthen that player's side and weaken the rest. It reads the team
// of player 0, so it has to follow bind_players.
static void apply_skill_by_difficulty(void)
{
    if (g_flightDifficulty == 1) return;
    const int32_t campaign = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE);
    // The range test keeps the computed offset within the eight mode entries.
    if (campaign >= 0 && campaign < 8 && Pilot_GetInt(&g_pilotData, PILOT_OFFSET_MODE_MISSIONS + 4 * campaign) == 36)
        return;
    const int32_t t = g_players[0].team;
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        FlightGroup *g = &g_missionFlightGroups[i];
        if (g_flightDifficulty == 2) {
            if (g->team != t && relation(g->team, t) == 0) g->aiSkill = g->aiSkill + 1 >= 5 ? 5 : g->aiSkill + 1;
        } else if (g->team == t || relation(g->team, t) == 1) {
            g->aiSkill = g->aiSkill + 2 >= 4 ? 5 : g->aiSkill + 2;
        } else if (g->aiSkill) {
            // The test above keeps a skill of 0 from wrapping round.
            g->aiSkill--;
        }
    }
}

static void apply_team_skill_boost(void)
{
    if (g_missionHeader.missionKind != 2) return;
    TeamGroups teams[MISSION_TEAMS];
    count_teams(teams);
    int32_t team = pick_team(teams, has_players_only);
    if (team < 0) team = 0;
    const int32_t n = g_flightDifficulty == 0 ? 3 : g_flightDifficulty == 1 ? 2 : 1;
    // Walks over consecutive teams, starting from the one drawn. With team 2 drawn at difficulty
    // 1, n is 2, so one group of team 2 and one of team 3 gain a point.
    for (int32_t k = 0; k < n; k++, team++) {
        for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
            FlightGroup *g = &g_missionFlightGroups[i];
            if (!g->playerNumber || g->boundPlayer != -1 || g->team != team || g->aiSkill >= 5) continue;
            g->aiSkill++;
            // Ends the search for this team, so just its first eligible group is raised. Bound
            // groups and groups already at 5 do not use up the point.
            break;
        }
    }
}

// Marks every model the group can bring in: its own type, the load pair, the further types tied to
// certain craft, and the model definition's second type. Called after all craft changes, so
// replaced craft types are not marked.
static void mark_group_types(const FlightGroup *g)
{
    const int32_t type = g->craftType < CRAFT_TYPE_COUNT ? g_objectTypeTables[g->craftType] : 0;
    mark_needed(type);
    mark_needed(ObjectType_GetLoadPair(type));
    // These types depend on others that no flight group names, so they have to be marked by hand.
    if (type == 223)
        for (int32_t t = 224; t <= 228; t++) mark_needed(t);
    if (type == 105) mark_needed(106), mark_needed(107);
    if (type == 110) mark_needed(106), mark_needed(111);
    const int32_t def = type > 0 ? GetModelIndexFromType(type) : -1;
    if (def >= 0 && def < MODEL_DEF_COUNT) mark_needed(g_modelDefs[def].second_object_type);
}

static void apply_per_group(void)
{
    const int team_game = is_team_game();
    TeamGroups teams[MISSION_TEAMS];
    count_teams(teams);
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        FlightGroup *g = &g_missionFlightGroups[i];
        const int bound = g->boundPlayer != -1;
        if (g->playerNumber && (bound || team_game)) {
            // Mode 0 removes the further waves and mode 2 sets 99; any other mode keeps the count
            // chosen so far.
            if (g_playerFlightGroupWaveMode == 0) g->waveCount = 0;
            if (g_playerFlightGroupWaveMode == 2) g->waveCount = 99;
        }
        if (bound) {
            // A group with a single craft must have its player in craft 0. In larger groups 0 is
            // moved to 1, and any other choice stands.
            if (g->craftCount < 2)
                g->playerCraft = 0;
            else if (g->playerCraft == 0)
                g->playerCraft = 1;
        }
        mark_group_types(g);
        // Drawn here because the craft count is final by now; roster and alternatives may both
        // have changed it.
        if (g->randomSpecialCraft) g->specialCraft = (uint8_t)GameRandRange(g->craftCount);
        g_missionFgStats[i].currentPoint = 0x8000;
        if (!team_game || !g->playerNumber) continue;
        const int32_t type = g->craftType < CRAFT_TYPE_COUNT ? g_objectTypeTables[g->craftType] : 0;
        // Steps the variant through 0, 1, 2, 3 and back to 0: a stored 2 becomes 3, a stored 3
        // becomes 0.
        if (type >= 5 && type <= 9) g->craftVariant = g->craftVariant >= 3 ? 0 : g->craftVariant + 1;
        const int own_human = g->team < MISSION_TEAMS && teams[g->team].bound > 0;
        // Holds back an unbound player group when its team has no human and computer opponents are
        // off.
        if (!bound && !own_human && g_aiOpponentsEnabled != 1) g->arriveOnlyIfHuman = 1;
    }
}

// The order is binding. Bindings are cleared and then set, the team craft rule works on them, the
// random alternatives touch only unbound groups, the skill steps need the players' teams, and the
// per-group pass comes last because it marks the final craft types.
void Mission_ApplyStartupAdjustments(void)
{
    mark_craft_seen();
    for (FlightGroup &g : g_missionFlightGroups) g.boundPlayer = -1;
    uint8_t ref_type = 0, ref_warheads = 0;
    bind_players(&ref_type, &ref_warheads);
    if (!g_flightConfNoPilot && is_team_game()) apply_team_game_craft(ref_type, ref_warheads);
    apply_random_alternatives();
    apply_skill_by_difficulty();
    apply_team_skill_boost();
    apply_per_group();
}

// ---------------------------------------------------------------- backdrops

// Reads up to `count` numbers as "%f" would in the English locale, whatever the process locale
// is: blanks, a sign, digits with an optional fraction and exponent. Stops at the first text
// that is not a number; how many were read.
static int32_t read_numbers(const char *field, size_t size, double *out, int32_t count)
{
    char text[96];
    // The field may fill its array without a terminator, so the length is bounded and the text is
    // copied to a buffer that ends in zero. Text beyond 95 characters is ignored.
    size_t n = strnlen(field, size < sizeof text ? size : sizeof text - 1);
    memcpy(text, field, n);
    text[n] = 0;
    const char *p = text;
    int32_t read = 0;
    while (read < count) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') p++;
        double sign = 1.0;
        if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1.0 : 1.0;
        double value = 0.0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; p++, digits++) value = value * 10.0 + (*p - '0');
        if (*p == '.') {
            double scale = 0.1;
            for (p++; *p >= '0' && *p <= '9'; p++, digits++, scale *= 0.1) value += (*p - '0') * scale;
        }
        // A sign or point with no digit is not a number. Both ".5" and "5." are accepted, as
        // digits count on either side of the point.
        if (!digits) break;
        if (*p == 'e' || *p == 'E') {
            const char *q = p + 1;
            int exp_sign = 1, exponent = 0, exp_digits = 0;
            if (*q == '+' || *q == '-') exp_sign = *q++ == '-' ? -1 : 1;
            for (; *q >= '0' && *q <= '9'; q++, exp_digits++)
                if (exponent < 400) exponent = exponent * 10 + (*q - '0');
            // An "e" with no digits after it is not consumed: "2e" gives 2, and the next round
            // stops at the "e".
            if (exp_digits) {
                value *= SimMath_Pow10(exp_sign * exponent);
                p = q;
            }
        }
        out[read++] = sign * value;
    }
    return read;
}

// A number that keeps its default unless it is finite and within the limit.
static void take_number(float *to, double value, double limit)
{
    if (isfinite(value) && fabs(value) <= limit) *to = (float)value;
}

static int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

// Brings the direction within ±1,024 axis by axis, each step dividing by its pivot.
static void step_direction(int32_t *x, int32_t *y, int32_t *z)
{
    if (magnitude((int16_t)*x) > 1024) {
        *x = *x * 1024 / *x;
        *y = *y * 1024 / *x;
        *z = *z * 1024 / *x;
    }
    if (magnitude(*y) > 1024) {
        const int32_t old = *y;
        *x = *x * 1024 / old;
        *y = *y * 1024 / old;
        *z = *z * 1024 / *y;
    }
    if (magnitude(*z) > 1024) {
        const int32_t old = *z;
        *x = *x * 1024 / old;
        *y = *y * 1024 / old;
        *z = *z * 1024 / old;
    }
}

// Scales the direction to its 20-bit length and names its dominant axis. A direction with no
// length looks straight up.
static void set_face(BackdropRecord *b, int32_t x, int32_t y, int32_t z)
{
    const int32_t ax = magnitude(x), ay = magnitude(y), az = magnitude(z);
    int64_t v[3] = {x, y, z};
    int32_t face = 4;
    int ok = 0;
    // Ties go to the y axis first and then to x. A zero vector therefore lands here.
    if (ay >= ax && ay >= az) {
        trig2_ctop(x, y, z);
        const int64_t d = trig2_polardistance;
        if ((ok = d != 0)) {
            for (int64_t &c : v) c = c * 0x100000 / d;
            face = v[1] < 1 ? 1 : 0;
        }
    } else if (ax >= az) {
        trig2_ctop(x, y, z);
        const int64_t d = trig2_polardistance;
        if ((ok = d != 0)) {
            for (int64_t &c : v) c = c * 0x100000 / d;
            face = v[0] < 1 ? 2 : 3;
        }
    } else {
        // Reached only when az is greater than both other magnitudes, so it is above zero and the
        // division is defined. The factor is a whole number: z = 1000 gives k = 1048 and a scaled
        // z of 1048000.
        const int64_t k = 0x100000 / az;
        if ((ok = k != 0)) {
            for (int64_t &c : v) c = (int64_t)((double)c * (double)k);
            face = v[2] < 1 ? 5 : 4;
        }
    }
    // Straight up is the fallback when no scale could be formed.
    if (!ok) v[0] = 0, v[1] = 0, v[2] = 0x100000, face = 4;
    b->dirX = (int32_t)v[0], b->dirY = (int32_t)v[1], b->dirZ = (int32_t)v[2];
    b->face = face;
}

static double read_scale(const FlightGroup *g, uint8_t *flags)
{
    double s = 1.0, read = 0.0;
    // The limit keeps scale × 256 within the 16-bit field it ends up in, so scales up to about
    // 127.99 are accepted. Anything unreadable or larger leaves 1.0.
    if (g->text60[0] && read_numbers(g->text60, sizeof g->text60, &read, 1) == 1 && isfinite(read) &&
        fabs(read * 256.0) <= 32767.0)
        s = read;
    // 15.5 is a marker rather than a size: it turns on the ring flag and the scale goes back to 1.
    // The exact comparison works because 15.5 has an exact binary form.
    if (s == 15.5) {
        s = 1.0;
        *flags |= BACKDROP_FLAG_RING;
    }
    return s;
}

// The delay in ticks before a shot: seconds × 236, less the charge time.
static void take_delay(int32_t *to, double seconds, int32_t charge)
{
    const double ticks = -236.0 * seconds;
    // With a charge of 944 ticks, 10 seconds gives ticks = -2360 and a delay of 1416. The bound
    // keeps the conversion to int in range; a value outside it leaves the default.
    if (isfinite(ticks) && fabs(ticks) < 1.0e9) *to = -charge - (int32_t)ticks;
}

// Uses the record directly after the dish for the beam and counts it, so one station takes up two
// records. The caller must have checked that there is room.
static void set_up_station_laser(const FlightGroup *g, int32_t region, BackdropRecord *dish)
{
    TarnholdLaserRegion *laser = &g_tarnholdTunnelLaserRegions[region];
    BackdropRecord *beam = dish + 1;
    laser->enabled = 1;
    laser->dishBackdrop = dish;
    laser->origin[0] = dish->dirX, laser->origin[1] = dish->dirY, laser->origin[2] = dish->dirZ;
    laser->nextScriptedTarget = 0;
    laser->beamBackdrop = beam;
    beam->backdropType = BACKDROP_STATION_BEAM;
    beam->dirX = dish->dirX, beam->dirY = dish->dirY, beam->dirZ = dish->dirZ;
    beam->face = dish->face;
    beam->scale256 = dish->scale256;
    beam->scaleSet = dish->scaleSet;
    beam->backdropFlags = dish->backdropFlags;
    beam->imageNumber = 1;
    g_backdropCountByRegion[region]++;
    double delays[2];
    const int32_t n = g->name[0] ? read_numbers(g->name, sizeof g->name, delays, 2) : 0;
    // Each delay replaces its default only if the name field supplies it. The charge time must
    // already be set by Tarnhold_ResetLaserRegions.
    if (n >= 1) take_delay(&laser->firstDelay, delays[0], laser->chargeTicks);
    if (n >= 2) take_delay(&laser->repeatDelay, delays[1], laser->chargeTicks);
    laser->scriptedTargetCount = 0;
    if (region >= MISSION_ORDER_REGIONS) return;
    const uint8_t *order = (const uint8_t *)&g->orders[region][0];
    // Pairs of byte offsets into the group's orders for this region: the first holds the target,
    // the second must be nonzero for it to count. The list ends at the first unused pair, so it
    // has no gaps.
    static const uint8_t targets[4][2] = {{13, 12}, {15, 14}, {8, 6}, {9, 7}};
    for (const auto &t : targets) {
        if (!order[t[1]]) break;
        laser->scriptedTargets[laser->scriptedTargetCount++] = order[t[0]];
    }
}

// Appends one record to the group's start region. A group that is not a valid backdrop, or whose
// region is full, is passed over without any change.
static void create_backdrop(const FlightGroup *g)
{
    const int32_t index = g->backdropIndex;
    if (index <= 0 || index >= BACKDROP_TYPE_COUNT) return;
    if (g->craftType >= CRAFT_TYPE_COUNT || g_objectTypeTables[g->craftType] != OBJECT_TYPE_BACKDROP) return;
    const BackdropTypeEntry kind = g_backdropTypeTable[index];
    if (!kind.modelType || kind.modelType >= MODEL_TYPE_COUNT) return;
    if (!(g_modelTypeTable[kind.modelType].type_flags & MODEL_TYPE_BACKDROP)) return;
    const int32_t region = g->startRegion;
    if (region >= MISSION_MAX_REGIONS || g_backdropCountByRegion[region] >= MISSION_BACKDROPS_PER_REGION) return;
    BackdropRecord *b = &g_backdropRecordsByRegion[region][g_backdropCountByRegion[region]];
    b->backdropType = kind.modelType;
    int32_t x = g->startPoints[0].x, y = -g->startPoints[0].y, z = g->startPoints[0].z;
    step_direction(&x, &y, &z);
    set_face(b, x, y, z);
    mark_needed(kind.modelType);

    const int station = kind.modelType == BACKDROP_STATION;
    uint8_t flags = kind.flags;
    // The type's own scale flag wins. Failing that, a station gets 0, and other types get 1 only
    // with software rendering.
    b->scaleSet = (flags & BACKDROP_FLAG_SCALE) ? 1 : station ? 0 : g_useHardware3D ? 0 : 1;
    const double s = read_scale(g, &flags);
    b->backdropFlags = flags;
    b->intensity = 0.0f;
    b->colourR = b->colourG = b->colourB = 0.0f;
    b->imageNumber = 0;
    if (!station) {
        double v[3];
        // Intensity and colours were zeroed above, so a missing or unusable number leaves 0 and
        // the rest still apply. For a station the name field holds delays instead, so this part is
        // skipped.
        if (read_numbers(g->text40, sizeof g->text40, v, 1) == 1) take_number(&b->intensity, v[0], 1.0e6);
        const int32_t n = read_numbers(g->name, sizeof g->name, v, 3);
        float *colour[3] = {&b->colourR, &b->colourG, &b->colourB};
        for (int32_t k = 0; k < n; k++) take_number(colour[k], v[k], 1.0e6);
        if (flags & BACKDROP_FLAG_IMAGE) b->imageNumber = (uint8_t)(g->matchTag1 + 1);
    }
    b->scale256 = (int16_t)(s * 256.0);
    // Software rendering uses half the scale, except for rings: a scale of 1.0 is stored as 256
    // and becomes 128.
    if (!g_useHardware3D && !(flags & BACKDROP_FLAG_RING)) b->scale256 = (int16_t)(b->scale256 >> 1);
    g_backdropCountByRegion[region]++;
    // The dish needs its beam record right after it; without room the laser stays off.
    if (station && g_backdropCountByRegion[region] < MISSION_BACKDROPS_PER_REGION) set_up_station_laser(g, region, b);
}

// Appends to the current counts, so these must be zeroed first or the backdrops of an earlier call
// would stay in front.
void Mission_CreateBackdrops(void)
{
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        g_currentFlightGroupIdx = i;
        create_backdrop(&g_missionFlightGroups[i]);
    }
}

// Turns every region's laser off and restores its defaults. At 236 ticks a second the charge lasts
// 4 seconds, the hold 1, the travel half a second, and the repeat delay is 15.
void Tarnhold_ResetLaserRegions(void)
{
    for (TarnholdLaserRegion &l : g_tarnholdTunnelLaserRegions) {
        memset(&l, 0, sizeof l);
        l.chargeTicks = 944;
        l.holdTicks = 236;
        l.travelTicks = 118;
        l.target = 4095;
        l.firstDelay = 944;
        l.repeatDelay = 3540;
    }
}

// ---------------------------------------------------------------- start-up

static void trim_name(char *name)
{
    // Cuts trailing blanks in the caller's own buffer. At least one character is kept, so a name
    // made only of blanks does not become empty.
    size_t n = strlen(name);
    while (n > 1 && strchr("\t\n\r ", name[n - 1])) name[--n] = 0;
}

static void seed_generators(void)
{
    GameRand_SavePrimarySeed();
    // The sum is cut to 16 bits: a header seed of 0x5000 gives 0x10EEF, which becomes 0x0EEF.
    Math_SeedRandom((uint16_t)(g_missionHeader.randomSeed + 0xBEEF));
    GameRand_SetSavedSeed(GameRand_GetPrimarySeed());
    GameRand_RestorePrimarySeed();
}

static void set_clocks(void)
{
    g_teamVictoryTimeLimitStarted = 0;
    memset(&g_missionCountdownClock, 0, sizeof g_missionCountdownClock);
    memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
    if (g_missionTimeLimitActive == 0) return;
    // 255 asks for the limit in the mission header, so it can be resolved only after loading. The
    // setting itself is replaced by the minutes found, and a header value of 0 then means no
    // limit.
    if (g_missionTimeLimitActive == 255) {
        g_missionTimeLimitActive = g_missionHeader.timeLimitMinutes;
        g_missionCountdownClock.minutes = g_missionHeader.timeLimitMinutes;
        return;
    }
    g_missionCountdownClock.minutes = g_missionTimeLimitActive;
}

// Returns 1 on success and 0 on failure. A null name or a bad region count is refused before the
// old pools are touched; a failed allocation leaves no pools, while a failed load leaves the new
// ones allocated.
int32_t Mission_Init(char *mission_name)
{
    if (!mission_name) return 0;
    trim_name(mission_name);
    snprintf(g_currentMissionFile, sizeof g_currentMissionFile, "%s", mission_name);
    const int32_t regions = Pilot_GetInt(&g_pilotData, PILOT_OFFSET_REGION_COUNT);
    if (regions < 1 || regions > MISSION_MAX_REGIONS) return 0;
    int32_t players = g_flightPlayerCount;
    players = players < 1 ? 1 : players > MISSION_MAX_PLAYERS ? MISSION_MAX_PLAYERS : players;
    Object_SizePools(regions, players, g_obstacleCourseModeActive);
    Mission_SetActiveRegionObjectRanges(0);
    // The old pools go before the new ones are requested, since allocation overwrites the handles
    // and would lose them.
    Mission_FreeObjectStorageHandles();
    if (!allocate_storage()) return 0;
    link_slots();
    reset_mission_state();
    if (!Mission_LoadFile(mission_name)) return 0;
    Mission_ApplyStartupAdjustments();
    // Comes after the adjustments, so their random draws are made before the mission's seed is
    // applied.
    seed_generators();
    g_currentFlightGroupIdx = 0;
    memset(g_backdropCountByRegion, 0, sizeof g_backdropCountByRegion);
    Tarnhold_ResetLaserRegions();
    Mission_CreateBackdrops();
    FlightLight_ClearDirectionalLights();
    // Runs once the backdrop records exist, after the old directional lights have been cleared.
    FlightLight_AddCurrentRegionBackdropLights();
    set_clocks();
    return 1;
}
