// The combat-simulator set-up's slots: rebuilt from the front-end mission image, their teams,
// points against the point limit, who may change them, readiness and the summary texts.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "mission/mission.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/room_strings.h"

// Builds the combat-simulator slot table from the mission image and answers questions about it:
// points, seating, who may edit, readiness and summary text. MissionSetup_CountActiveTeams leaves
// a per-team count that MissionSetup_RebuildCombatSimSlotsFromFrontendMission turns into each
// team's first slot, so the count has to be current before a rebuild. A rebuild fills three arrays
// that share one index: slots, loadout options and names. The later checks start from a slot,
// reach its team through the flight group stored in it, and read the session mode, the setup type
// and g_gameConfig afresh on each call.
CombatSimSlot g_combatSimSlots[COMBAT_SIM_SLOTS];
// Choice lists for the slot at the same index. The slot holds the chosen values, while a list's
// choice field holds the position of that value.
CombatSimLoadout g_combatSimLoadoutOptions[COMBAT_SIM_SLOTS];
char g_combatSimSlotNames[COMBAT_SIM_SLOTS][COMBAT_SIM_SLOT_NAME_BYTES];
int32_t g_selectedCombatSimSlotIdx;
// Working copy of one slot, compared with the table entry at g_selectedCombatSimSlotIdx to detect
// unsaved edits.
CombatSimSlot g_selectedCombatSimSlot;
// Selects the summary text: 0 for craft and waves, 1 for loadout, 2 for role or orders.
int32_t g_missionSetupSlotSummaryMode;
int32_t g_teamCount;
// Slots to reserve per team. Written by the team count and read by the slot rebuild, so it must
// not be reused for anything else between the two.
int32_t g_teamFgCountScratch[FM_TEAMS];

// A minimum width: shorter summaries are padded with spaces, longer ones are left as they are.
enum { SLOT_SUMMARY_WIDTH = 30 };
enum { SETUP_SLOTS_STRINGS(ROOM_STRING_NAME) };

// Flight-group bytes of the image, by the mission record's own fields.
#define GROUP_BYTE(field) ((int32_t)offsetof(FlightGroup, field))

static int32_t setup_type(void) { return Pilot_GetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE); }
static int is_skirmish(void) { return setup_type() == COMBAT_SIM_TYPE_SKIRMISH; }
static int is_multiplayer(void)
{
    return g_frontendMissionSessionMode == SESSION_CLIENT || g_frontendMissionSessionMode == SESSION_HOST;
}

static int32_t image_group_count(const uint8_t *image)
{
    // The count is a signed 16-bit little-endian value, so bytes FF FF read as -1 and become 0.
    // The upper clamp keeps loops over the groups inside the image's group table.
    const int32_t n = (int16_t)(image[FM_GROUP_COUNT] | image[FM_GROUP_COUNT + 1] << 8);
    return n < 0 ? 0 : n > FM_MAX_GROUPS ? FM_MAX_GROUPS : n;
}

// Checks the index against the table size, not against the image's own group count. Returns null
// without an image, and also for the -1 that marks an unused slot.
static const uint8_t *image_group(int32_t group)
{
    if (!g_frontendMission || group < 0 || group >= FM_MAX_GROUPS) return nullptr;
    return g_frontendMission + FM_GROUPS + (size_t)group * FM_GROUP_BYTES;
}

// The team of a slot's flight group; -1 for none (no group, or a team byte past the ten teams).
static int32_t group_team(int32_t group)
{
    const uint8_t *g = image_group(group);
    return g && g[GROUP_BYTE(team)] < FM_TEAMS ? g[GROUP_BYTE(team)] : -1;
}

// `number_of_teams` where it divides or indexes: a value past 1-8 counts as two teams.
static int32_t skirmish_teams(void)
{
    const int32_t n = g_gameConfig.number_of_teams;
    return n >= 1 && n <= 8 ? n : 2;
}

static int craft_is_flyable(int32_t craft_type)
{
    const ShipListEntry *entry = ShipList_EntryOfCraftType(craft_type);
    return entry && entry->flyable != 0;
}

static int32_t ship_list_index(int32_t craft_type)
{
    const ShipListEntry *entry = ShipList_EntryOfCraftType(craft_type);
    // The entry's position in g_shipList. An unknown type gives 0, which is also the position of
    // the first entry, so the result cannot be used to test whether a type exists.
    return entry ? (int32_t)(entry - g_shipList) : 0;
}

// Refreshes g_teamFgCountScratch and g_teamCount together. A skirmish splits the slots evenly over
// the configured teams, while other types count the image's groups that have a player number, and
// a team is active once it has one such group.
int32_t MissionSetup_CountActiveTeams(void)
{
    memset(g_teamFgCountScratch, 0, sizeof g_teamFgCountScratch);
    g_teamCount = 0;
    if (is_skirmish()) {
        // Zero teams stops here with the counts cleared, before skirmish_teams would turn the zero
        // into two.
        if (g_gameConfig.number_of_teams == 0) return 0;
        const int32_t n = skirmish_teams();
        // Integer division: slots left over from an uneven split are in no team's count.
        for (int32_t t = 0; t < n; t++) g_teamFgCountScratch[t] = COMBAT_SIM_SLOTS / n;
        g_teamCount = n;
        return g_teamCount;
    }
    if (!g_frontendMission) return 0;
    const int32_t groups = image_group_count(g_frontendMission);
    for (int32_t f = 0; f < groups; f++) {
        // Cannot be null here: the image was checked above and the group count is clamped to the
        // table size.
        const uint8_t *g = image_group(f);
        const int32_t team = group_team(f);
        if (g[GROUP_BYTE(playerNumber)] && team >= 0) g_teamFgCountScratch[team]++;
    }
    for (int32_t t = 0; t < FM_TEAMS; t++) g_teamCount += g_teamFgCountScratch[t] != 0;
    return g_teamCount;
}

static void mark_slot_unused(int32_t s)
{
    memset(&g_combatSimSlots[s], 0, sizeof g_combatSimSlots[s]);
    // Group 0 is a real flight group, so a zeroed slot would look occupied. The -1 is what marks
    // it as unused.
    g_combatSimSlots[s].flightGroup = -1;
}

// Appends a value to an option list while it has room.
static void add_option(int32_t *options, int32_t capacity, int32_t *count, int32_t value)
{
    if (*count < capacity) options[(*count)++] = value;
}

// The group's own value, its non-zero alternatives, then "none" when the own value is not none.
static void build_option_list(int32_t *options, int32_t capacity, int32_t *count, uint8_t own,
                              const uint8_t *alternatives, int32_t alternative_count)
{
    *count = 0;
    // With own value 3 and alternatives 0, 5, 2 the list becomes 3, 5, 2, 0. With own value 0 it
    // becomes 0, 5, 2, since "none" is already in front. Duplicates are kept, and a lookup settles
    // on the first.
    add_option(options, capacity, count, own);
    for (int32_t i = 0; i < alternative_count; i++)
        if (alternatives[i]) add_option(options, capacity, count, alternatives[i]);
    if (own) add_option(options, capacity, count, 0);
}

static void build_group_options(CombatSimLoadout *o, const uint8_t *g)
{
    // Own value, eight alternatives and "none" make at most ten entries, which fills this list
    // exactly.
    build_option_list(o->warheadOptions, 10, &o->warheadOptionCount, g[GROUP_BYTE(warheads)],
                      g + GROUP_BYTE(altWarheadTypes), 8);
    build_option_list(o->countermeasureOptions, 8, &o->countermeasureOptionCount, g[GROUP_BYTE(countermeasures)],
                      g + GROUP_BYTE(altCountermeasureTypes), 4);
    build_option_list(o->beamOptions, 6, &o->beamOptionCount, g[GROUP_BYTE(beam)], g + GROUP_BYTE(altBeamTypes), 6);
    const uint8_t kind = g[GROUP_BYTE(craftOptionMode)];
    const uint8_t own_type = g[GROUP_BYTE(craftType)];
    o->craftChoiceKind = kind;
    o->craftChoice = 0;
    o->craftOptionCount = 0;
    if (kind == 1) {
        // For kind 1 the choice is a position in the ship list and craftTypeOptions stays
        // unfilled. The 255 is therefore not a number of entries to read from that array.
        o->craftOptionCount = 255;
        o->craftChoice = ship_list_index(own_type);
    } else if (kind == 0 || kind == 2 || kind == 3) {
        // Craft count and waves are not written for these kinds, so they keep the zeros from the
        // rebuild's clearing.
        o->craftOptionCount = 1;
        o->craftTypeOptions[0] = own_type;
    } else if (kind == 4) {
        int32_t n = 0;
        // Type, craft count and waves are parallel arrays, so n advances only after the third is
        // written. The group's own craft takes entry 0, and with ten alternatives the list reaches
        // at most eleven.
        o->craftTypeOptions[n] = own_type;
        o->craftCountOptions[n] = g[GROUP_BYTE(craftCount)];
        o->waveOptions[n++] = g[GROUP_BYTE(waveCount)];
        for (int32_t i = 0; i < 10; i++) {
            const uint8_t type = g[GROUP_BYTE(altCraftType) + i];
            // A zero type is an empty alternative. Skipping it closes the gap, so an option's
            // position can differ from its index in the flight group.
            if (!type) continue;
            o->craftTypeOptions[n] = type;
            o->craftCountOptions[n] = g[GROUP_BYTE(altCraftCount) + i];
            o->waveOptions[n++] = g[GROUP_BYTE(altWaveCount) + i];
        }
        o->craftOptionCount = n;
    }
}

void MissionSetup_SetSkirmishDefaultLoadout(CombatSimLoadout *o)
{
    // Listed in display order, not value order: value 3 is at position 1 and value 1 at position
    // 4. Code that needs the warhead must read the list instead of using the choice as the value.
    static const int32_t warheads[] = {0, 3, 4, 2, 1, 5, 6, 7, 8};
    memset(o, 0, sizeof *o);
    memcpy(o->warheadOptions, warheads, sizeof warheads);
    o->warheadOptionCount = 9;
    for (int32_t i = 0; i < 4; i++) o->countermeasureOptions[i] = i;
    o->countermeasureOptionCount = 4;
    for (int32_t i = 0; i < 3; i++) o->beamOptions[i] = i;
    o->beamOptionCount = 3;
    o->craftChoiceKind = 1;
    o->craftOptionCount = 255;
    o->craftChoice = ship_list_index(1);
}

// Discards all slot contents, including seated players and chosen craft, then lays the slots out
// again team by team. Without an image it still returns 1 and leaves every slot unused.
int MissionSetup_RebuildCombatSimSlotsFromFrontendMission(void)
{
    for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++) mark_slot_unused(s);
    memset(g_combatSimLoadoutOptions, 0, sizeof g_combatSimLoadoutOptions);
    memset(g_combatSimSlotNames, 0, sizeof g_combatSimSlotNames);
    memset(g_combatSimSkirmishFileName, 0, sizeof g_combatSimSkirmishFileName);
    int32_t next[FM_TEAMS];
    // Running sum of the team counts. Counts of 2, 0 and 3 give starts of 0, 2 and 2, so the third
    // team takes slots 2 to 4 and the empty team takes none.
    for (int32_t t = 0, start = 0; t < FM_TEAMS; t++) {
        next[t] = start;
        start += g_teamFgCountScratch[t];
    }
    const uint8_t *image = g_frontendMission;
    if (!image) return 1;
    if (is_skirmish()) {
        memset(g_gameConfig.team_goal, 0, sizeof g_gameConfig.team_goal);
        for (int32_t k = 0; k < COMBAT_SIM_SLOTS; k++) {
            const int32_t team = group_team(k);
            // Groups without a valid team get no slot, and the bound keeps a team's running
            // position inside the slot array.
            if (team < 0 || next[team] >= COMBAT_SIM_SLOTS) continue;
            const int32_t s = next[team]++;
            CombatSimSlot *slot = &g_combatSimSlots[s];
            slot->flightGroup = (int16_t)k;
            // craftType stays 0, meaning no craft chosen yet, so the slot costs no points and does
            // not make its team count as having craft.
            slot->craftCount = 1;
            slot->aiSkill = 2;
            slot->role = 1;
            snprintf(g_combatSimSlotNames[s], COMBAT_SIM_SLOT_NAME_BYTES, "%s",
                     FrontendString_Get(STRING_SLOT_NAMES + k));
            MissionSetup_SetSkirmishDefaultLoadout(&g_combatSimLoadoutOptions[s]);
        }
    } else {
        const int32_t groups = image_group_count(image);
        for (int32_t k = 0; k < groups; k++) {
            const uint8_t *g = image_group(k);
            const int32_t team = group_team(k);
            // Uses the same player-number and team conditions as MissionSetup_CountActiveTeams. If
            // the two differed, the reserved ranges would no longer match the groups placed in
            // them.
            if (!g[GROUP_BYTE(playerNumber)] || team < 0 || next[team] >= COMBAT_SIM_SLOTS) continue;
            const int32_t s = next[team]++;
            CombatSimSlot *slot = &g_combatSimSlots[s];
            slot->flightGroup = (int16_t)k;
            slot->craftType = g[GROUP_BYTE(craftType)];
            slot->extraWaves = g[GROUP_BYTE(waveCount)];
            slot->craftCount = g[GROUP_BYTE(craftCount)];
            slot->aiSkill = g[GROUP_BYTE(aiSkill)];
            slot->warhead = g[GROUP_BYTE(warheads)];
            // The loadout the flight gives the group's craft: its record's beam and countermeasure.
            slot->beam = g[GROUP_BYTE(beam)];
            slot->countermeasure = g[GROUP_BYTE(countermeasures)];
            // Copies one byte less than the buffer holds. The earlier clearing left the last byte
            // zero, so the name stays terminated even when it fills the field.
            memcpy(g_combatSimSlotNames[s], g + GROUP_BYTE(name), COMBAT_SIM_SLOT_NAME_BYTES - 1);
            build_group_options(&g_combatSimLoadoutOptions[s], g);
        }
    }
    // In single player the local player is id 1. With exactly one used slot the seat is taken
    // automatically, and with several the player is left unseated.
    if (g_frontendMissionSessionMode == SESSION_SINGLE) {
        int32_t used = 0, last = -1;
        for (int32_t s = 0; s < COMBAT_SIM_SLOTS; s++)
            if (g_combatSimSlots[s].flightGroup >= 0) used++, last = s;
        if (used == 1) g_combatSimSlots[last].playerId = 1;
    }
    return 1;
}

// The caller sets craftType and gets the whole record back. The type is saved first because a miss
// clears the record before building it. The result is 1 on a cache hit, otherwise whatever the
// build returns.
int MissionSetup_GetCachedCraftTechStats(CraftTechStats *stats)
{
    const int32_t type = stats->craftType;
    for (int32_t i = 0; i < g_cachedCraftTechStatsCount; i++)
        if (g_cachedCraftTechStats[i].craftType == type) {
            *stats = g_cachedCraftTechStats[i];
            return 1;
        }
    memset(stats, 0, sizeof *stats);
    stats->craftType = type;
    return BuildCraftTechStats(stats);
}

// Skill scales the craft's combat rating only when role is non-zero, and the loadout value is
// added unscaled afterwards. For a rating of 200, skill 0 keeps 200, skill 1 gives 300, skill 2
// gives 400, and skill 5 or above gives 1000.
int32_t MissionSetup_ComputeCraftPointTotal(int32_t craft_type, int32_t warhead, int32_t countermeasure, int32_t beam,
                                            int32_t ai_skill, int32_t role)
{
    if (craft_type == 0) return 0;
    CraftTechStats stats = {};
    stats.craftType = craft_type;
    MissionSetup_GetCachedCraftTechStats(&stats);
    int32_t rating = stats.combatRating;
    if (role) {
        if (ai_skill == 1)
            rating = rating * 150 / 100;
        else if (ai_skill >= 2)
            rating *= ai_skill < 5 ? ai_skill : 5;
    }
    return rating + Mission_ComputeCraftLoadoutPointValue(craft_type, warhead, beam, countermeasure);
}

// Three craft at 400 points each with two extra waves cost 1200 * 3 = 3600, since the first wave
// is not part of extraWaves.
int32_t MissionSetup_SlotPointTotal(const CombatSimSlot *s)
{
    if (!s || !s->craftType) return 0;
    int32_t points =
        MissionSetup_ComputeCraftPointTotal(s->craftType, s->warhead, s->countermeasure, s->beam, s->aiSkill, s->role) *
        s->craftCount;
    // Under goal type 1 in a skirmish, flyable craft pay for one wave whatever extraWaves says.
    if (!(g_gameConfig.goaltype == 1 && is_skirmish() && craft_is_flyable(s->craftType))) points *= s->extraWaves + 1;
    return points;
}

int32_t MissionSetup_TeamOfFlightGroup(int32_t group) { return group_team(group); }

// Adds up every slot of the team that has a craft, whether or not a player sits in it.
int32_t MissionSetup_GetTeamCraftPointTotal(int32_t team)
{
    int32_t total = 0;
    for (const CombatSimSlot &s : g_combatSimSlots)
        if (s.craftType && s.flightGroup >= 0 && group_team(s.flightGroup) == team)
            total += MissionSetup_SlotPointTotal(&s);
    return total;
}

// A slot without a pilot passes, and one with a pilot but no craft fails. The limit itself applies
// to skirmishes outside single player, and it is tested on the whole team's total, so a teammate's
// change can alter this slot's answer.
int MissionSetup_IsSlotWithinPointLimit(int32_t slot)
{
    if (slot < 0 || slot >= COMBAT_SIM_SLOTS) return 0;
    const CombatSimSlot *s = &g_combatSimSlots[slot];
    if (!s->playerId) return 1;
    if (!s->craftType) return 0;
    if (g_frontendMissionSessionMode == SESSION_SINGLE || !is_skirmish()) return 1;
    // Values above 20 mean no limit. Otherwise each step is worth 500 points: a setting of 4
    // allows 2000, and a total of exactly 2000 still passes.
    if (g_gameConfig.max_points > 20) return 1;
    return MissionSetup_GetTeamCraftPointTotal(group_team(s->flightGroup)) <= (int32_t)g_gameConfig.max_points * 500;
}

int MissionSetup_CanSelectSlotCraft(const CombatSimSlot *slot)
{
    if (!slot) return 0;
    // Outside multiplayer a skirmish lets every slot be edited, while the other types allow just
    // the slot seated with player 1.
    if (!is_multiplayer()) return is_skirmish() || slot->playerId == 1;
    const uint8_t rule = g_gameConfig.craft_selection;
    if (rule == 0) return 0;
    if (rule == 2) return Net_IsHost();
    if (rule >= 3) return 1;
    // What remains is rule 1: a player edits the slot they pilot. An empty skirmish slot goes on
    // to the team test below.
    if (!is_skirmish() || slot->playerId) return slot->playerId == Net_GetLocalPlayerId();
    const int32_t team = group_team(slot->flightGroup);
    int team_manned = 0;
    for (const CombatSimSlot &s : g_combatSimSlots)
        if (s.flightGroup >= 0 && group_team(s.flightGroup) == team && (s.playerId || s.gunnerPlayerId))
            team_manned = 1;
    const int of_team = FrontendNet_IsTeamLocalPlayer(team);
    // Once a pilot or gunner sits anywhere in the team, its empty slots belong to that team's
    // players. Until then the host may set them up too.
    return team_manned ? of_team : Net_IsHost() || of_team;
}

int MissionSetup_SelectedSlotHasChanges(void)
{
    const int32_t i = g_selectedCombatSimSlotIdx;
    if (i < 0 || i >= COMBAT_SIM_SLOTS) return 0;
    // Compares the raw bytes, so a difference in any field counts, not just craft and loadout.
    return memcmp(&g_selectedCombatSimSlot, &g_combatSimSlots[i], sizeof g_selectedCombatSimSlot) != 0;
}

static int32_t clamped_count(int32_t count, int32_t capacity)
{
    // Keeps a stored count from running past its array, whatever value the loadout record holds.
    return count < 0 ? 0 : count > capacity ? capacity : count;
}

// The first of `count` options equal to the value; the choice stays when none is.
static void choose_option(const int32_t *options, int32_t count, int32_t capacity, int32_t value, int32_t *choice)
{
    for (int32_t i = 0; i < clamped_count(count, capacity); i++)
        if (options[i] == value) {
            *choice = i;
            return;
        }
}

int32_t MissionSetup_CraftWarheadCapacity(int32_t craft_type)
{
    if (!craft_type) return 0;
    CraftTechStats stats = {};
    stats.craftType = craft_type;
    MissionSetup_GetCachedCraftTechStats(&stats);
    return stats.warheads;
}

// Points each list's choice at the value the slot holds. It can also change the slot: in a
// skirmish, a craft with no warhead capacity loses its warhead.
int MissionSetup_SyncLoadoutSelection(CombatSimSlot *s, CombatSimLoadout *o)
{
    if (!s || !o) return 0;
    const int skirmish = is_skirmish();
    // Must come before the lookups, so that the warhead choice lands on "none" instead of the
    // value just removed.
    if (skirmish && s->craftType && MissionSetup_CraftWarheadCapacity(s->craftType) == 0) s->warhead = 0;
    // A choice is the index of the slot's value in its list, in every type: the skirmish's
    // default warhead list is not in value order.
    choose_option(o->warheadOptions, o->warheadOptionCount, 10, s->warhead, &o->warheadChoice);
    choose_option(o->countermeasureOptions, o->countermeasureOptionCount, 8, s->countermeasure,
                  &o->countermeasureChoice);
    choose_option(o->beamOptions, o->beamOptionCount, 6, s->beam, &o->beamChoice);
    if (!skirmish && o->craftChoiceKind != 1)
        for (int32_t i = 0; i < clamped_count(o->craftOptionCount, 12); i++)
            if (o->craftTypeOptions[i] == s->craftType && o->craftCountOptions[i] == s->craftCount &&
                o->waveOptions[i] == s->extraWaves) {
                o->craftChoice = i;
                break;
            }
    return 1;
}

int MissionSetup_SyncSlotLoadoutSelection(int32_t slot)
{
    if (slot < 0 || slot >= COMBAT_SIM_SLOTS) return 0;
    return MissionSetup_SyncLoadoutSelection(&g_combatSimSlots[slot], &g_combatSimLoadoutOptions[slot]);
}

// Passes when each piloted slot has a craft, enough roster players are marked ready, and everyone
// on the roster has a seat. The point limit is added for a multiplayer skirmish.
int MissionSetup_AreReadyPlayersAssignedToSlots(void)
{
    const int multiplayer_skirmish = is_multiplayer() && is_skirmish();
    for (int32_t i = 0; i < COMBAT_SIM_SLOTS; i++) {
        const CombatSimSlot *s = &g_combatSimSlots[i];
        if (!s->playerId) continue;
        if (!s->craftType) return 0;
        if (multiplayer_skirmish && !MissionSetup_IsSlotWithinPointLimit(i)) return 0;
    }
    int32_t ready = 0;
    // A ready flag counts only on an entry that holds a player id, so a flag left on an empty
    // entry adds nothing.
    for (int32_t e = 0; e < MP_ROSTER_ENTRIES; e++) ready += g_mpRoster[e].networkPlayerId && g_mpRosterReadyFlags[e];
    if (ready < Net_CountReadyPlayers()) return 0;
    for (const MpRosterEntry &entry : g_mpRoster) {
        const uint32_t id = (uint32_t)entry.networkPlayerId;
        // Empty entries are skipped because their id 0 would match any unoccupied seat.
        if (!id) continue;
        int seated = 0;
        for (const CombatSimSlot &s : g_combatSimSlots) seated |= s.playerId == id || s.gunnerPlayerId == id;
        if (!seated) return 0;
    }
    return 1;
}

// The long model name when the craft's model has one, else its ship-list name.
static const char *craft_name(int32_t craft_type)
{
    const char *name = GetCraftTypeModelLongName(craft_type);
    // The model name "NA" is treated like an empty one and falls through to the ship list.
    if (name && name[0] && strcmp(name, "NA") != 0) return name;
    const ShipListEntry *entry = ShipList_EntryOfCraftType(craft_type);
    return entry ? entry->name : "";
}

// Summaries are cut to the buffer they are written into.
__attribute__((format(__printf__, 3, 4))) static void put_text(char *out, size_t capacity, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(out, capacity, format, args);
    va_end(args);
}

static void append_text(char *out, size_t capacity, const char *text)
{
    const size_t used = strlen(out);
    // Appends only when at least one character fits in front of the terminator, and put_text cuts
    // the rest.
    if (used + 1 < capacity) put_text(out + used, capacity - used, "%s", text);
}

static void format_craft_summary(char *out, size_t capacity, const CombatSimSlot *s, const char *slot_name)
{
    const char *name = craft_name(s->craftType);
    if (setup_type() == COMBAT_SIM_TYPE_MELEE) {
        put_text(out, capacity, "%s", name);
        return;
    }
    // With goal type 0, 99 extra waves stand for unlimited. With any other goal type, flyable
    // craft are shown as unlimited whatever their wave value.
    const int unlimited = g_gameConfig.goaltype ? craft_is_flyable(s->craftType) : s->extraWaves == 99;
    if (unlimited)
        put_text(out, capacity, "%d %s %s, %s %s", s->craftCount, name, slot_name, FrontendString_Get(STRING_UNLIMITED),
                 FrontendString_Get(STRING_WAVES));
    else if (!s->extraWaves)
        put_text(out, capacity, "%d %s %s", s->craftCount, name, slot_name);
    else
        put_text(out, capacity, "%d %s %s,  %d %s", s->craftCount, name, slot_name, s->extraWaves + 1,
                 FrontendString_Get(STRING_WAVES));
}

static void format_loadout_summary(char *out, size_t capacity, const CombatSimSlot *s)
{
    // Value 0 means none and has no text, so value 1 maps to the first string of its block. The -1
    // marks a part to leave out.
    const int32_t parts[3] = {s->warhead ? STRING_WARHEAD_SUMMARIES + s->warhead - 1 : -1,
                              s->countermeasure ? STRING_COUNTERMEASURE_SUMMARIES + s->countermeasure - 1 : -1,
                              s->beam ? STRING_BEAM_SUMMARIES + s->beam - 1 : -1};
    out[0] = 0;
    for (int32_t n : parts) {
        if (n < 0) continue;
        // The separator goes in only once something has been written, so a missing warhead leaves
        // no leading bar.
        if (out[0]) append_text(out, capacity, " | ");
        append_text(out, capacity, FrontendString_Get(n));
    }
    if (!out[0]) put_text(out, capacity, "%s", FrontendString_Get(STRING_STANDARD_LOADOUT));
}

// Writes into the shared g_frontendScratchBuffer, so the text lasts only until that buffer is next
// written. A slot out of range leaves an empty string and returns 0.
int MissionSetup_FormatCombatSimSlotSummaryText(int32_t slot)
{
    char *out = g_frontendScratchBuffer;
    const size_t capacity = sizeof g_frontendScratchBuffer;
    out[0] = 0;
    if (slot < 0 || slot >= COMBAT_SIM_SLOTS) return 0;
    const CombatSimSlot *s = &g_combatSimSlots[slot];
    char slot_name[COMBAT_SIM_SLOT_NAME_BYTES];
    memcpy(slot_name, g_combatSimSlotNames[slot], sizeof slot_name - 1);
    slot_name[sizeof slot_name - 1] = 0;
    switch (g_missionSetupSlotSummaryMode) {
        case 0:
            format_craft_summary(out, capacity, s, slot_name);
            break;
        case 1:
            format_loadout_summary(out, capacity, s);
            break;
        case 2: {
            const uint8_t *g = image_group(s->flightGroup);
            // Twenty bytes of text plus a zero, so a note that fills its field is still
            // terminated.
            char note[21] = {};
            if (g) memcpy(note, g + GROUP_BYTE(text80), 20);
            if (is_skirmish())
                put_text(out, capacity, "%s", FrontendString_Get(STRING_ROLES + s->role));
            else
                put_text(out, capacity, "%s", note[0] ? note : FrontendString_Get(STRING_NO_ORDERS));
            break;
        }
        default:
            break;
    }
    // Pads with spaces to 30 characters: a 12-character summary gains 18. An unknown summary mode
    // produces 30 spaces.
    size_t length = strlen(out);
    while (length < SLOT_SUMMARY_WIDTH) out[length++] = ' ';
    out[length] = 0;
    return 1;
}

// Two teams with craft (skirmish type, decided here in single player and on the host).
static int two_teams_have_craft(void)
{
    int32_t marked[FM_TEAMS] = {0}, teams = 0;
    for (const CombatSimSlot &s : g_combatSimSlots) {
        // A slot without craft is treated as having no team, so a team counts only when one of its
        // slots has a craft.
        const int32_t team = s.craftType ? group_team(s.flightGroup) : -1;
        if (team >= 0 && !marked[team]) marked[team] = 1, teams++;
    }
    return teams >= 2;
}

// Judges the setup from the local player's seat, for every setup type and not just skirmishes. A
// multiplayer client skips the two-team test, and a player without a seat always gets 0.
int MissionSetup_IsSkirmishSetupValid(void)
{
    const int multiplayer = is_multiplayer();
    if (is_skirmish() && (!multiplayer || Net_IsHost()) && !two_teams_have_craft()) return 0;
    if (!multiplayer) {
        for (const CombatSimSlot &s : g_combatSimSlots)
            if (s.playerId == 1) return s.craftType != 0;
        return 0;
    }
    const uint32_t local = Net_GetLocalPlayerId();
    if (!local) return 0;
    for (int32_t i = 0; i < COMBAT_SIM_SLOTS; i++) {
        const CombatSimSlot &s = g_combatSimSlots[i];
        // The first slot holding the local player decides. A pilot needs a craft and, in a
        // skirmish, a team within the point limit.
        if (s.playerId == local) return s.craftType != 0 && (!is_skirmish() || MissionSetup_IsSlotWithinPointLimit(i));
        // A gunner needs a pilot in the same slot; the slot's craft and points are not tested
        // here.
        if (s.gunnerPlayerId == local) return s.playerId != 0;
    }
    return 0;
}
