// The skirmish generator: slot flight groups and their placement, goals, environment objects,
// backdrops and team relations in the front-end mission image, then the file.
#include "combat_sim/skirmish.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "combat_sim/skirmish_internal.h"
#include "frontend/frontend_resources.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "host/runtime/math3d.h"
#include "host/runtime/random.h"
#include "host/runtime/sim_math.h"
#include "mission/mission.h"
#include "options/game_config.h"
#include "platform/log.h"
#include "rooms/frontend_mission.h"
#include "rooms/room_strings.h"

// Entries pair up as opposites: teams 0 and 1 face each other along y, 2 and 3 along x, 4 and 5
// and then 6 and 7 along the diagonals. A two-team game therefore starts with its sides head-on.
const double g_skirmishTeamSpawnAnglesRad[8] = {SKIRMISH_PI / 2,     3 * SKIRMISH_PI / 2, 0,
                                                SKIRMISH_PI,         SKIRMISH_PI / 4,     5 * SKIRMISH_PI / 4,
                                                3 * SKIRMISH_PI / 4, 7 * SKIRMISH_PI / 4};
const double g_skirmishMinimumPlacementDistance = 79.5;
int32_t g_skirmishRegionHasCraft[4];

static const char *const LOG_CHANNEL = "qor.skirmish";
static const double RING_STEPS = 3;  // the fixed ring is three distance steps

enum {
    // Slot teams run from 0 to 7, so 9 keeps environment objects out of the per-team goal and
    // player-number passes.
    ENVIRONMENT_TEAM = 9,
    CRAFT_TYPE_MINES = 77,
    CRAFT_TYPE_BUOY = 85,
    CRAFT_TYPE_ASTEROID = 86,
    CRAFT_TYPE_FIRST_MINE = 75,
    CRAFT_TYPE_BACKDROP = 183,
};
enum { SKIRMISH_STRINGS(ROOM_STRING_NAME) };

// ---- shared with the duty orders

int32_t Skirmish_TeamCount(void) { return g_teamCount >= 1 && g_teamCount <= 8 ? g_teamCount : 2; }

// Reads the configured count, whereas Skirmish_TeamCount reads g_teamCount. The slot split and
// goals use that one; placement, iff and own regions use this one. An out-of-range value counts as
// two teams.
int32_t Skirmish_NumberOfTeams(void)
{
    const int32_t n = g_gameConfig.number_of_teams;
    return n >= 1 && n <= 8 ? n : 2;
}

// When true, team t starts in region 2 t, so two teams take regions 0 and 2, and region 1 between
// them receives the environment field.
int Skirmish_OwnRegions(void)
{
    return Skirmish_NumberOfTeams() < 3 && g_gameConfig.each_team_own_region && g_gameConfig.environment != 3;
}

// Gives 0 to k - 1; k must not be zero. Each call advances the one shared sequence, so adding,
// dropping or reordering a draw changes everything generated after it.
int32_t Skirmish_Draw(int32_t k) { return CRand() % k; }

// A craft type missing from the ship list yields 0, which the code below treats as a large craft.
int32_t Skirmish_CraftCategory(int32_t craft_type)
{
    const ShipListEntry *entry = ShipList_EntryOfCraftType(craft_type);
    return entry ? entry->category : 0;
}

int Skirmish_LoadGroup(int32_t group, FlightGroup *out)
{
    // The output is filled even on failure: a blank group with boundPlayer -1. place_slot_group
    // relies on this when it asks for group -1 ahead of the first group. On success the copy
    // overwrites both presets.
    memset(out, 0, sizeof *out);
    out->boundPlayer = -1;
    if (!g_frontendMission || group < 0 || group >= FM_MAX_GROUPS) return 0;
    memcpy(out, g_frontendMission + FM_GROUPS + (size_t)group * FM_GROUP_BYTES, FM_GROUP_BYTES);
    return 1;
}

// Groups are edited as local copies, so a change reaches the image only through this call. A bad
// index or absent image is ignored silently.
void Skirmish_StoreGroup(int32_t group, const FlightGroup *g)
{
    if (!g_frontendMission || group < 0 || group >= FM_MAX_GROUPS) return;
    memcpy(g_frontendMission + FM_GROUPS + (size_t)group * FM_GROUP_BYTES, g, FM_GROUP_BYTES);
}

// ---- one generation's working state

static struct {
    int32_t stacked[8];  // craft stacked so far, by team
    // Starts at 1, because a playerNumber of 0 means the group has none.
    int32_t nextPlayer;
    int32_t count;  // flight groups written
    // Starts at -1, which matches no team, so the very first group counts as the first of its
    // team.
    int32_t lastTeam;
} s_gen;

// Teams take equal runs of consecutive slots: with two teams and sixteen slots, slots 0-7 are team
// 0 and slots 8-15 team 1. The result stays within 0-7 for each team count, which the eight-entry
// arrays need.
static int32_t slot_team(int32_t slot) { return slot / (COMBAT_SIM_SLOTS / Skirmish_TeamCount()); }

// A text cut to its field, the rest of the field zero.
static void copy_text(char *field, size_t size, const char *text)
{
    // Clearing first and copying at most size - 1 bytes keeps the last byte zero, so the field is
    // always terminated. A null text leaves it empty.
    memset(field, 0, size);
    const size_t length = text ? strnlen(text, size - 1) : 0;
    if (length) memcpy(field, text, length);
}

// These categories get a random height; the others are stacked in layers by random_height.
static int is_small_craft(int32_t category) { return category == 1 || category == 2 || category == 8 || category == 9; }

static int is_flyable(int32_t craft_type)
{
    const ShipListEntry *entry = ShipList_EntryOfCraftType(craft_type);
    return entry && entry->flyable != 0;
}

static int32_t craft_size(int32_t craft_type)
{
    // Only the craft type is filled in as the key; the lookup supplies the size.
    // Skirmish_GenerateMission loads the cache before the build and frees it afterwards.
    CraftTechStats stats = {};
    stats.craftType = craft_type;
    MissionSetup_GetCachedCraftTechStats(&stats);
    return stats.size;
}

// ---- slot flight groups

static void fill_slot_group(FlightGroup *g, int32_t slot, int32_t team)
{
    // The group arrives loaded from the image, so fields not assigned here keep the mission
    // defaults.
    const CombatSimSlot *s = &g_combatSimSlots[slot];
    const int32_t n = Skirmish_NumberOfTeams();
    const int32_t category = Skirmish_CraftCategory(s->craftType);
    const int manned = s->playerId != 0;
    g->team = (uint8_t)team;
    // One byte longer than the slot's name, so a name filling all its bytes still ends in a zero.
    char name[COMBAT_SIM_SLOT_NAME_BYTES + 1] = {0};
    memcpy(name, g_combatSimSlotNames[slot], COMBAT_SIM_SLOT_NAME_BYTES);
    copy_text(g->name, sizeof g->name, name);
    // The role note takes the 20 bytes every reader of the field agrees on.
    copy_text(g->text80, 20, FrontendString_Get(STRING_ROLE_TEXTS + s->role));
    g->craftType = (uint8_t)s->craftType;
    // Player numbers follow slot order among manned slots. An unmanned primary gets neither a
    // player number nor a radio channel here.
    if (manned) {
        g->unitTag = (uint8_t)(slot + 1);
        g->playerNumber = (uint8_t)s_gen.nextPlayer++;
    } else if (!s->isPrimary) {
        g->radioChannel = (uint8_t)(team + 1);
    }
    // A nonzero goaltype, which also switches on the time limit, gives flyable craft 99 waves
    // instead of the slot's own count.
    g->waveCount = g_gameConfig.goaltype && is_flyable(s->craftType) ? 99 : s->extraWaves;
    g->craftCount = s->craftCount;
    g->aiSkill = s->aiSkill;
    g->warheads = s->craftType == CRAFT_TYPE_MINES ? 3 : s->warhead;
    // Where the flight reads a craft's loadout: the beam at 111, the countermeasure at 3,527.
    g->beam = s->beam;
    g->status2 = 22;
    g->countermeasures = s->countermeasure;
    // Below five teams, teams 0, 1, 2 and 3 become 0, 1, 2 and 5; the value 3 is the one
    // add_object gives environment objects. With five or more, every slot group has 0.
    g->iff = (uint8_t)(n >= 5 ? 0 : team == 3 ? 5 : team);
    if (category == 7 || category == 8) g->formationSpacing = 9;
    g->startPoints[0].enabled = 1;
    // Tags 1 to 3 are the base set, and own regions shift them by three per team, so team 1's
    // primary becomes 6. Skirmish_ApplyGeneratedMissionGoals recognises primaries by exactly 3 and
    // 6, so the two must change together.
    int32_t unit = s->isPrimary ? 3 : category >= 1 && category <= 3 ? 1 : 2;
    if (Skirmish_OwnRegions()) unit += team * 3;
    g->groupTag = (uint8_t)unit;
    if (s->isPrimary) {
        // Four consecutive bytes are written from roleScope1 on: the team, 778 split low byte
        // first (10, then 3), and 7.
        uint8_t *bytes = (uint8_t *)g;
        const int32_t at = (int32_t)offsetof(FlightGroup, roleScope1);
        bytes[at] = (uint8_t)team;
        bytes[at + 1] = 778 & 0xFF;
        bytes[at + 2] = 778 >> 8;
        bytes[at + 3] = 7;
        // Drawn for primaries alone, so marking a slot as primary also shifts the later random
        // choices.
        copy_text(g->text40, sizeof g->text40, FrontendString_Get(STRING_PRIMARY_CARGO + Skirmish_Draw(9)));
    }
}

static int32_t random_height(int32_t category, int32_t team)
{
    // Small craft land between -128 and 127 and leave the stack alone.
    if (is_small_craft(category)) return Skirmish_Draw(256) - 128;
    const double step = g_skirmishMinimumPlacementDistance;
    // Layers of the teams interleave. With two teams, team 0's large craft take 0, 159, 318 and
    // team 1's take 79, 238, 397, the fractions being cut.
    const int32_t z = (int32_t)(team * step + Skirmish_NumberOfTeams() * step * s_gen.stacked[team]);
    s_gen.stacked[team]++;
    return z;
}

// The placement table: by environment, number of teams and own regions, first of a team or next.
static void place_slot_group(int32_t m, FlightGroup *g, int32_t team, int32_t category, int first)
{
    const double a = g_skirmishTeamSpawnAnglesRad[team & 7];
    const double distance = g_gameConfig.initial_distance * g_skirmishMinimumPlacementDistance;
    const int32_t n = Skirmish_NumberOfTeams();
    MissionPoint *p = &g->startPoints[0];
    FlightGroup previous;
    Skirmish_LoadGroup(m - 1, &previous);
    // With one or two teams outside environment 3, later groups of a team are placed by craft
    // size; otherwise they scatter around the group before.
    const int near_previous = !first && g_gameConfig.environment != 3 && n < 3;
    // The first group sits on the team's spawn angle, at the configured distance or, in
    // environment 3, on a ring of radius 238.5 at height 0. In that environment no height is drawn
    // and no layer used up.
    if (first) {
        const double r = g_gameConfig.environment == 3 ? RING_STEPS * g_skirmishMinimumPlacementDistance : distance;
        p->x = (int16_t)(int32_t)(SimMath_Cos(a) * r);
        p->y = (int16_t)(int32_t)(SimMath_Sin(a) * r);
        p->z = (int16_t)(g_gameConfig.environment == 3 ? 0 : random_height(category, team));
    } else if (!near_previous) {
        // Offsets run from -128 to 127 and are taken from the previous group, not the team's
        // first, so a long team can drift. The draws go x, y, then height.
        p->x = (int16_t)(previous.startPoints[0].x + Skirmish_Draw(256) - 128);
        p->y = (int16_t)(previous.startPoints[0].y + Skirmish_Draw(256) - 128);
        p->z = (int16_t)random_height(category, team);
    }
    p->enabled = 1;
    if (Skirmish_OwnRegions()) {
        g->status = 9;
        g->startRegion = (uint8_t)(team * 2);
    }
    // Must come before the near-previous placement, which reloads group m from the image and
    // stores it again. After that call the image, not g, holds the final position.
    Skirmish_StoreGroup(m, g);
    if (near_previous) Skirmish_PlaceFlightGroupNearPrevious(m);
}

int Skirmish_PlaceFlightGroupNearPrevious(int32_t m)
{
    FlightGroup g, previous;
    if (!Skirmish_LoadGroup(m, &g) || !Skirmish_LoadGroup(m - 1, &previous)) return 1;
    const int32_t size = craft_size(g.craftType);
    // Spacing grows with both craft sizes: sizes 1000 and 500 give 238, while 100 and 200 give 47
    // and are raised to the floor of 79.
    int32_t separation = (int32_t)((size + craft_size(previous.craftType)) * 0.159);
    if (separation < 79) separation = 79;
    const int32_t team = g.team;
    const int small = is_small_craft(Skirmish_CraftCategory(g.craftType));
    const double a = g_skirmishTeamSpawnAnglesRad[team & 7];
    int32_t x = 0, y = 0, z = 0;
    // Each attempt draws an angle and, for small craft, a height, so the number of attempts
    // affects later draws. After the fourth the last position is kept, clear or not.
    for (int32_t attempt = 0; attempt < 4; attempt++) {
        // Swings the team's spawn angle by -1.178 to 1.177 radians, about 67 degrees either way,
        // so a team extends outward from its own side.
        const double angle = a + (Skirmish_Draw(2356) - 1178) * 0.001;
        x = previous.startPoints[0].x + (int32_t)(SimMath_Cos(angle) * separation);
        y = previous.startPoints[0].y + (int32_t)(SimMath_Sin(angle) * separation);
        z = small ? Skirmish_Draw(256) - 128 : team * 79;
        // Groups 0 and 1 have no group before the previous one to be checked against.
        if (m < 2) break;
        int clear = 1;
        // Stops at m - 2 because the separation above already sets the distance to group m - 1.
        for (int32_t k = 0; k <= m - 2 && clear; k++) {
            FlightGroup other;
            Skirmish_LoadGroup(k, &other);
            const int32_t r = (int32_t)((craft_size(other.craftType) + size) * 0.159) / 2;
            const int64_t dz = (int64_t)z - other.startPoints[0].z;
            clear = dz * dz >= (int64_t)r * r;
        }
        if (clear) break;
    }
    g.startPoints[0].x = (int16_t)x;
    g.startPoints[0].y = (int16_t)y;
    g.startPoints[0].z = (int16_t)z;
    Skirmish_StoreGroup(m, &g);
    return 1;
}

static void build_slot_groups(void)
{
    for (int32_t slot = 0; slot < COMBAT_SIM_SLOTS; slot++) {
        CombatSimSlot *s = &g_combatSimSlots[slot];
        // Empty slots are skipped, so group indices run without gaps and may be lower than the
        // slot number.
        if (!s->craftType || s_gen.count >= FM_MAX_GROUPS) continue;
        const int32_t m = s_gen.count;
        const int32_t team = slot_team(slot);
        FlightGroup g;
        // Starts from the defaults in the image; fill_slot_group then overrides what the slot
        // decides.
        Skirmish_LoadGroup(m, &g);
        fill_slot_group(&g, slot, team);
        // Comparing with the last team is enough to find a team's first group, since slot_team
        // never decreases as the slot rises.
        place_slot_group(m, &g, team, Skirmish_CraftCategory(s->craftType), team != s_gen.lastTeam);
        // Comes after placement, as the orders are built from the group stored in the image.
        Skirmish_BuildFlightGroupDutyOrders(slot, m);
        s_gen.lastTeam = team;
        s_gen.count++;
        // The slot names its own flight group, by which the launch finds the pilot's craft.
        s->flightGroup = (int16_t)m;
    }
}

// Ensures that each team with a group has a player number. If team 0's two manned slots took 1 and
// 2 and team 1 has none, team 1's first group gets 3. Runs after all slots so that manned craft
// are numbered first.
static void give_player_numbers(void)
{
    const int32_t n = Skirmish_NumberOfTeams();
    for (int32_t t = 0; t < n; t++) {
        int32_t first = -1, manned = 0;
        for (int32_t m = 0; m < s_gen.count; m++) {
            FlightGroup g;
            Skirmish_LoadGroup(m, &g);
            if (g.team != t) continue;
            if (first < 0) first = m;
            if (g.playerNumber) manned = 1;
        }
        if (manned || first < 0) continue;
        FlightGroup g;
        Skirmish_LoadGroup(first, &g);
        g.playerNumber = (uint8_t)s_gen.nextPlayer++;
        Skirmish_StoreGroup(first, &g);
    }
}

// ---- goals

static void hold_goal(FlightGroup *g, int32_t goal, uint8_t kind, int32_t team)
{
    // The category and kind belong to the goal entry as a whole; only the enabling flag is kept
    // per team.
    g->goals[goal].category = 0;
    g->goals[goal].conditionKind = kind;
    g->goals[goal].enabledForTeam[team] = 1;
}

int Skirmish_ApplyGeneratedMissionGoals(int32_t slot_groups)
{
    const int32_t teams = Skirmish_TeamCount();
    for (int32_t f = 0; f < slot_groups && f < FM_MAX_GROUPS; f++) {
        FlightGroup g;
        Skirmish_LoadGroup(f, &g);
        // Relies on the tags set by fill_slot_group: 3 in a shared region or for team 0, 6 for
        // team 1 in its own region.
        const int primary = g.groupTag == 3 || g.groupTag == 6;
        for (int32_t t = 0; t < teams; t++) {
            // Goals are attached to the group they concern and enabled for the other teams, so a
            // team gets none about its own craft.
            if (t == g.team) continue;
            // The choice belongs to team t, not to the group's owner. Goal 0 covers every opposing
            // group, 1 to 4 only opposing primaries, and 4 fills two entries at once.
            switch (g_gameConfig.team_goal[t]) {
                case 0:
                    hold_goal(&g, 0, 2, t);
                    break;
                case 1:
                    if (primary) hold_goal(&g, 0, 2, t);
                    break;
                case 2:
                    if (primary) hold_goal(&g, 3, 6, t);
                    break;
                case 3:
                    if (primary) hold_goal(&g, 0, 5, t);
                    break;
                case 4:
                    if (primary) hold_goal(&g, 0, 2, t), hold_goal(&g, 1, 5, t);
                    break;
                default:
                    break;
            }
        }
        Skirmish_StoreGroup(f, &g);
    }
    if (g_gameConfig.goaltype == 0 && g_frontendMission)
        for (int32_t t = 0; t < teams && t < FM_TEAMS; t++) {
            // Entry 1 of the team's goals. The file writer always writes a team's first three, so
            // this one needs no presence byte.
            uint8_t *goal = g_frontendMission + FM_GOALS + ((size_t)t * FM_GOALS_PER_TEAM + 1) * FM_GOAL_BYTES;
            goal[0] = 13;
            goal[1] = 21;
            goal[2] = (uint8_t)t;
        }
    return 1;
}

// ---- environment objects and backdrops

// The next flight group, as an object of the environment team in `region`; 0 once the image is full.
static int add_object(FlightGroup *g, int32_t craft_type, int32_t craft, int32_t region)
{
    // The count is not advanced here: the object claims its place only when put_object stores it,
    // so an abandoned one leaves the image unchanged.
    if (s_gen.count >= FM_MAX_GROUPS) return 0;
    Skirmish_LoadGroup(s_gen.count, g);
    g->craftType = (uint8_t)craft_type;
    g->craftCount = (uint8_t)craft;
    g->waveCount = 0;
    g->groupTag = 10;
    g->iff = 3;
    g->team = ENVIRONMENT_TEAM;
    g->startRegion = (uint8_t)region;
    g->startPoints[0].enabled = 1;
    return 1;
}

static void put_object(FlightGroup *g, double x, double y, double z)
{
    // Fractions are cut toward zero, so 238.5 becomes 238 and -79.5 becomes -79.
    g->startPoints[0].x = (int16_t)(int32_t)x;
    g->startPoints[0].y = (int16_t)(int32_t)y;
    g->startPoints[0].z = (int16_t)(int32_t)z;
    // Stores at the current count and then advances it, completing what add_object began.
    Skirmish_StoreGroup(s_gen.count++, g);
}

static void add_buoys(void)
{
    // Buoys come in pairs, the second 159 above the first: one pair at the centre of regions 0 and
    // 2, and two in region 1 at y 238 and -238. The byte22 column goes into roleCode1.
    static const struct {
        int16_t name, byte22, region, x, y, z;
    } buoys[8] = {{STRING_BUOY_NAMES + 2, 17, 0, 0, 0, 0},    {STRING_BUOY_NAMES + 5, 20, 0, 0, 0, 159},
                  {STRING_BUOY_NAMES + 0, 16, 1, 0, 238, 0},  {STRING_BUOY_NAMES + 3, 12, 1, 0, 238, 159},
                  {STRING_BUOY_NAMES + 1, 18, 1, 0, -238, 0}, {STRING_BUOY_NAMES + 4, 14, 1, 0, -238, 159},
                  {STRING_BUOY_NAMES + 2, 17, 2, 0, 0, 0},    {STRING_BUOY_NAMES + 5, 20, 2, 0, 0, 159}};
    for (const auto &b : buoys) {
        FlightGroup g;
        if (!add_object(&g, CRAFT_TYPE_BUOY, 1, b.region)) return;
        copy_text(g.name, sizeof g.name, FrontendString_Get(b.name));
        g.status = 20;
        g.status2 = 25;
        g.roleScope1 = 8;
        g.roleCode1 = (uint8_t)b.byte22;
        put_object(&g, b.x, b.y, b.z);
    }
}

// The factor is 159 / 256, so the result runs from -79.5 to about 78.9 in 256 even steps.
static double drawn_offset(void) { return Skirmish_Draw(256) * 0.62109375 - 79.5; }

// Nineteen objects: a ring of eight, two arcs of three and four across, and one at the centre.
// Each use of the drawn offset in the layout is a draw of its own, in x, y, z order.
static void add_environment_field(void)
{
    const int32_t environment = g_gameConfig.environment;
    const int32_t region = Skirmish_OwnRegions() ? 1 : 0;
    // Both branches meet at distance 4, where R is 238.5; distance 5 gives 318. Shorter settings
    // keep the field at 238.5.
    const double R = g_gameConfig.initial_distance < 4 ? RING_STEPS * g_skirmishMinimumPlacementDistance
                                                       : (g_gameConfig.initial_distance - 1) * 79.5;
    const double eighth = SKIRMISH_PI / 4;
    for (int32_t i = 0; i < 19; i++) {
        FlightGroup g;
        int32_t type = CRAFT_TYPE_ASTEROID, craft = i == 18 ? 6 : 3;
        // Drawn before the room check, one type from 75 to 77 per object. The count of 2 also
        // replaces the 6 of the centre object.
        if (environment == 2) type = CRAFT_TYPE_FIRST_MINE + Skirmish_Draw(3), craft = 2;
        if (!add_object(&g, type, craft, region)) return;
        g.status = 20;
        if (environment == 2) {
            if (type == CRAFT_TYPE_MINES) g.warheads = 3;
            FlightGroupOrder *o = &g.orders[region][0];
            o->target3Type = 8, o->target3Value = 0, o->target4Type = 8, o->target4Value = 1, o->targets34Or = 1;
        }
        double x = 0, y = 0, z = 0;
        if (i < 8) {
            x = R * SimMath_Cos(eighth * i), y = R * SimMath_Sin(eighth * i);
        } else if (i < 14) {
            // Steps 0 and 4 are left out because they would fall on (R, 0, 0) and (-R, 0, 0),
            // which the ring of eight already occupies.
            const int32_t k = i < 11 ? i - 7 : i - 6;  // 1, 2, 3 then 5, 6, 7
            x = R * SimMath_Cos(eighth * k);
            // Environment 1 replaces the upright circles with small drawn offsets, so the field
            // stays a flat band; otherwise the three circles outline a sphere.
            if (environment == 1) {
                y = drawn_offset() / 2;
                z = drawn_offset();
            } else {
                z = R * SimMath_Sin(eighth * k);
            }
        } else if (i < 18) {
            // Odd steps only: the even ones would repeat points of the ring or of the arc above.
            // Index 18 matches no branch and stays at the origin.
            const int32_t k = 2 * (i - 14) + 1;  // 1, 3, 5, 7
            if (environment == 1) {
                x = drawn_offset() / 2;
                y = R * SimMath_Cos(eighth * k);
                z = drawn_offset();
            } else {
                y = R * SimMath_Cos(eighth * k), z = R * SimMath_Sin(eighth * k);
            }
        }
        put_object(&g, x, y, z);
    }
}

static void tenths_text(char *field, size_t size, double value)
{
    char text[32];
    snprintf(text, sizeof text, "%.1f", value);
    copy_text(field, size, text);
}

static void add_backdrop_pair(int32_t region)
{
    FlightGroup first, second;
    // Room for both is checked first, so a region never ends up with half a pair.
    if (s_gen.count + 2 > FM_MAX_GROUPS || !add_object(&first, CRAFT_TYPE_BACKDROP, 1, region)) return;
    first.iff = 2;
    copy_text(first.name, sizeof first.name, "1.0 1.0 1.0");
    // Copied before the individual fields are set, so both share region, team, iff and name and
    // differ only in what follows.
    second = first;
    int32_t number;
    // Gives 1 to 60 without 55. A redraw uses an extra random number, which shifts the choices
    // after it.
    do number = Skirmish_Draw(60) + 1;
    while (number == 55);
    first.backdropIndex = number;
    second.backdropIndex = Skirmish_Draw(10) + 84;
    first.matchTag1 = (uint8_t)Skirmish_Draw(7);
    second.matchTag1 = 0;
    // By R(6): the first one's direction and the second one's height; 0 there is a parity draw.
    static const int8_t directions[6][4] = {{1, 0, 0, 0},  {-1, 0, 0, 0}, {0, 1, 0, 0},
                                            {0, -1, 0, 0}, {0, 0, 1, -1}, {0, 0, -1, 1}};
    const int8_t *d = directions[Skirmish_Draw(6)];
    first.startPoints[0].x = d[0], first.startPoints[0].y = d[1], first.startPoints[0].z = d[2];
    // The last two rows put the second backdrop opposite the first on z. The other four have 0
    // here, and only they use up the parity draw.
    second.startPoints[0].z = d[3] ? d[3] : (int16_t)(CRand() % 2 == 0 ? 1 : -1);
    // The ranges are 0.5 to 1.0 for both text40 fields and 1.5 to 3.0 for the first one's text60.
    tenths_text(first.text40, sizeof first.text40, (Skirmish_Draw(6) + 5) * 0.1);
    tenths_text(first.text60, sizeof first.text60, (Skirmish_Draw(16) + 15) * 0.1);
    tenths_text(second.text40, sizeof second.text40, (Skirmish_Draw(6) + 5) * 0.1);
    copy_text(second.text60, sizeof second.text60, "1.0");
    Skirmish_StoreGroup(s_gen.count++, &first);
    Skirmish_StoreGroup(s_gen.count++, &second);
}

static void add_backdrops(void)
{
    const int32_t regions = Skirmish_OwnRegions() ? 3 : 1;
    // Region 1 is reached only with own regions, and then gets its pair although the flags may be
    // clear.
    for (int32_t r = 0; r < regions; r++)
        if (g_skirmishRegionHasCraft[r] || r == 1) add_backdrop_pair(r);
}

// ---- generation

static void flag_regions(void)
{
    memset(g_skirmishRegionHasCraft, 0, sizeof g_skirmishRegionHasCraft);
    if (!Skirmish_OwnRegions()) {
        g_skirmishRegionHasCraft[0] = 1;
        return;
    }
    for (int32_t slot = 0; slot < COMBAT_SIM_SLOTS; slot++) {
        const int32_t team = slot_team(slot);
        // The flags have four entries, hence the bound on the team.
        if (g_combatSimSlots[slot].craftType && team < 4) g_skirmishRegionHasCraft[team] = 1;
    }
}

static void set_team_relations(void)
{
    for (int32_t t = 0; t < FM_TEAMS; t++) {
        uint8_t *relation =
            g_frontendMission + FM_TEAM_RECORDS + (size_t)t * FM_TEAM_BYTES + offsetof(MissionTeam, relation);
        for (int32_t other = 0; other < FM_TEAMS; other++) relation[other] = other == t ? 1 : 0;
    }
}

static void build_mission(void)
{
    // Seeding comes before any draw, so equal settings repeat the same sequence.
    CRand_Seed((uint32_t)g_gameConfig.random_seed);
    // Set before the placement arithmetic, whose results are cut to integers, where a tiny
    // rounding difference could move an object by one unit.
    Math_SetFpuSinglePrecisionMode();
    Skirmish_InitMissionDefaults();
    // The state is static and would otherwise carry the last mission's counts and layers into this
    // one.
    memset(&s_gen, 0, sizeof s_gen);
    s_gen.nextPlayer = 1;
    s_gen.lastTeam = -1;
    if (g_gameConfig.goaltype) {
        g_frontendMission[FM_HEADER + FM_HEADER_TIME_LIMIT_RULE] = 1;
        g_frontendMission[FM_HEADER + FM_HEADER_TIME_LIMIT] = g_gameConfig.time_limit;
    }
    flag_regions();
    build_slot_groups();
    // Taken before buoys, field and backdrops are added, so that goals go to slot groups alone.
    const int32_t slot_groups = s_gen.count;
    give_player_numbers();
    Skirmish_ApplyGeneratedMissionGoals(slot_groups);
    if (Skirmish_OwnRegions()) add_buoys();
    if (g_gameConfig.environment == 1 || g_gameConfig.environment == 2) add_environment_field();
    add_backdrops();
    // Low byte first, the order in which the file writer reads the count back.
    g_frontendMission[FM_GROUP_COUNT] = (uint8_t)s_gen.count;
    g_frontendMission[FM_GROUP_COUNT + 1] = (uint8_t)(s_gen.count >> 8);
    set_team_relations();
}

// A plain file name: no folders, no way out of the skirmish folder.
static int usable_file_name(const char *name)
{
    const size_t length = name ? strlen(name) : 0;
    // Names of up to 63 characters, with the folder and slash in front, fit the 96-byte path.
    // Refusing a leading dot also rules out "." and "..".
    return length > 0 && length < 64 && !strpbrk(name, "/\\:") && name[0] != '.';
}

int Skirmish_GenerateMission(const char *file_name)
{
    if (!g_frontendMission) return 0;
    KelvoVfsFile *file = nullptr;
    char path[96] = "";
    // Without a name the mission is built in the image only, and neither the disk nor the pilot's
    // stored file name is touched.
    if (file_name) {
        if (!usable_file_name(file_name)) {
            Kelvo_LogWarn(LOG_CHANNEL, "skirmish mission name '%s' is not a plain file name", file_name);
            return 0;
        }
        snprintf(path, sizeof path, SKIRMISH_FOLDER "/%s", file_name);
        if (g_fileState.vfs) KelvoVfs_CreateDirectory(g_fileState.vfs, 1, SKIRMISH_FOLDER);
        // Opened before the build, so a file that cannot be created leaves the image as it was.
        file = File_OpenReplacement(1, path);
        if (!file) {
            Kelvo_LogWarn(LOG_CHANNEL, "cannot create the skirmish mission %s", path);
            return 0;
        }
        char *pilot_name = (char *)g_pilotData.bytes + PILOT_OFFSET_MISSION_FILE_NAME;
        copy_text(pilot_name, PILOT_MISSION_FILE_NAME_BYTES, file_name);
    }
    CraftStatsCache_Load();
    build_mission();
    CraftStatsCache_Free();
    if (!file) return 1;
    const int written = Skirmish_WriteGeneratedMissionFile(file);
    // Closing also takes the write result: the old file is replaced only if both the writes and
    // the close succeed.
    if (!File_CloseReplacement(file, 1, path, written)) {
        Kelvo_LogWarn(LOG_CHANNEL, "the skirmish mission %s could not be written whole; it was not kept", path);
        return 0;
    }
    return 1;
}
