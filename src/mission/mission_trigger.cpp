// Trigger conditions: one trigger or a pair against the mission's counters, teams, players and
// objects. Nothing here changes the mission except the two count globals.
#include <string.h>

#include "ai/pai.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_type.h"
#include "gamedata/object_type.h"
#include "host/runtime/math2.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"

// clang-format off
const uint8_t g_missionConditionUsesCountByTriggerType[64] = {
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 0,
    0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1,
    1, 0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0,
};
// clang-format on
uint16_t g_missionConditionCurrentCount;
// Both counts belong to the last condition evaluated: kinds that don't count set them to 0, while
// a null trigger or a kind of 64 or more leaves the earlier values standing.
uint16_t g_missionConditionTotalCount;
// Kinds 56 and 59 read this flag; kind 56 also waits for the message's countdown to reach 0.
uint8_t g_missionMessageTriggered[MISSION_MAX_MESSAGES];
int32_t g_missionMessageDelayCountdown[MISSION_MAX_MESSAGES];

// A craft type beyond the table gives object type 0 instead of a read past its end.
static int32_t group_object_type(const FlightGroup *g)
{
    return g->craftType < CRAFT_TYPE_COUNT ? g_objectTypeTables[g->craftType] : 0;
}

// Null for a type outside the table, so callers must test the entry before using it.
static const ModelTypeEntry *type_entry(int32_t object_type)
{
    return object_type >= 0 && object_type < MODEL_TYPE_COUNT ? &g_modelTypeTable[object_type] : nullptr;
}

// The positive group tests: 1 match, 0 none, -1 a variable beyond its table (no test and no
// negation matches then).
static int group_test(int32_t index, const FlightGroup *g, uint8_t type, uint8_t v)
{
    switch (type) {
        case 1:
            return index == v;
        case 2: {
            // Up to format 15 the variable is one lower than the table index: a variable of 4
            // means entry 5 there and entry 4 from format 16 on.
            const int32_t k = g_missionFormatVersion <= 15 ? v + 1 : v;
            // Object types are compared, not craft types, so two craft types that share an object
            // type match each other.
            return k < CRAFT_TYPE_COUNT ? group_object_type(g) == g_objectTypeTables[k] : -1;
        }
        case 3: {
            const ModelTypeEntry *entry = type_entry(group_object_type(g));
            return v < GENUS_SUBJECTS ? entry && entry->type_class == g_genusConvert[v] : -1;
        }
        case 4: {
            const ModelTypeEntry *entry = type_entry(group_object_type(g));
            return v < FAMILY_SUBJECTS ? entry && entry->reserved == g_familyConvert[v] : -1;
        }
        case 5:
            return g->iff == v;
        case 8:
            return g->groupTag == v;
        case 12:
            return g->team == v;
        default:
            return 0;
    }
}

static int group_matches(int32_t index, uint8_t type, uint8_t v)
{
    if (index < 0 || index >= Mission_FlightGroupCount()) return 0;
    const FlightGroup *g = &g_missionFlightGroups[index];
    // Stands before the switch so that a group with status 27 matches nothing, not even a negated
    // type or type 11.
    if (g->status == 27) return 0;
    // Indexed by type - 15: type 19 negates type 5, and type 21 negates type 12.
    static const uint8_t negated[7] = {1, 2, 3, 4, 5, 8, 12};  // of types 15 to 21
    switch (type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 8:
        case 12:
            return group_test(index, g, type, v) == 1;
        case 6:
            return g->orders[0][0].code == v;
        case 7:
            // Variable 9 wants a group with a bound player and 10 one without; any other value
            // lets the group through.
            return v == 9 ? g->boundPlayer != -1 : v == 10 ? g->boundPlayer == -1 : 1;
        case 9:
            return g->aiSkill == v;
        case 10:
            return g->status == v;
        case 11:
            return 1;
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            // Must compare with 0: a test for "anything but 1" would let the -1 of an out-of-table
            // variable through as a match.
            return group_test(index, g, negated[type - 15], v) == 0;
        case 23:
            return g->unitTag == v;
        case 24:
            return g->unitTag != v;
        case 25:
            return g->matchTag1 == v || g->matchTag2 == v;
        case 26:
            return g->matchTag1 != v && g->matchTag2 != v;
        default:
            return 0;
    }
}

// The variable types that an object matches by its flight group alone.
static int matches_by_group(uint8_t type)
{
    // Types 5, 7, 12, 19, 21, 25 and 26 are missing although group_matches knows them: an object
    // is judged there by its own iff, team, craft state or cargo.
    static const uint32_t by_group = 1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 6 | 1u << 8 | 1u << 9 | 1u << 10 |
                                     1u << 11 | 1u << 15 | 1u << 16 | 1u << 17 | 1u << 18 | 1u << 20 | 1u << 23 |
                                     1u << 24;
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
    return type < 32 && (by_group >> type & 1);
}

int32_t Mission_FlightGroupMatchesTriggerVariable(int32_t flight_group, uint8_t variable_type, uint8_t variable)
{
    return group_matches(flight_group, variable_type, variable);
}

// Stops at the first team whose entry passes the test, leaving out own. An own of -1 leaves out
// nobody, which is how any_team uses it.
static int any_other_team(const int8_t *values, int32_t own, int (*test)(int8_t))
{
    for (int32_t t = 0; t < CRAFT_TEAMS; t++)
        if (t != own && test(values[t])) return 1;
    return 0;
}
static int any_team(const int8_t *values, int (*test)(int8_t)) { return any_other_team(values, -1, test); }
static int above_zero(int8_t v) { return v > 0; }
static int below_one(int8_t v) { return v < 1; }
static int not_negative(int8_t v) { return v >= 0; }
static int negative(int8_t v) { return v < 0; }
static int non_zero(int8_t v) { return v != 0; }
static int zero(int8_t v) { return v == 0; }

// Null when the craft's definition index is out of range; launcher_empty and live_craft_counts
// both allow for that.
static const ModelDef *craft_def(const CraftRecord *c)
{
    return c->modelDefIndex < MODEL_DEF_COUNT ? &g_modelDefs[c->modelDefIndex] : nullptr;
}

static int launcher_empty(const CraftRecord *c, const ModelDef *d, int32_t position)
{
    const uint8_t weapon = d ? d->launcher_weapons[position] : 0;
    // A weapon index outside the craft's weapon table counts as an empty launcher.
    return weapon >= CRAFT_WEAPONS || c->weapon[weapon].ammunition == 0;
}

// Every warhead launcher of the craft's groups is empty (a craft without launchers counts).
static int launchers_empty(const CraftRecord *c, int32_t groups)
{
    const ModelDef *d = craft_def(c);
    if (groups > 2) groups = 2;
    // Each launcher group covers two positions, k and k + 2: one group checks 0 and 2, two groups
    // check 0, 2, 1 and 3.
    for (int32_t k = 0; k < groups; k++)
        if (!launcher_empty(c, d, k) || !launcher_empty(c, d, k + 2)) return 0;
    return 1;
}

static int craft_state(const ObjectSlot *o, const CraftRecord *c, int32_t own, uint8_t v)
{
    const int8_t *marks = (const int8_t *)c->teamMark;
    const int32_t group = o->flightGroup;
    // The bound on group keeps the lookup inside the flight group table; a craft whose group lies
    // beyond it counts as not special.
    const int special =
        group < MISSION_MAX_FLIGHT_GROUPS && c->craftNumber == g_missionFlightGroups[group].specialCraft;
    switch (v) {
        case 0:
            return c->capturedFlag != 0;
        case 13:
            return c->capturedFlag == 0;
        case 1:
            // The craft's own team is left out, so only an inspection entry of another team
            // counts.
            return any_other_team(c->teamInspection, own, above_zero);
        case 2:
            return c->timesBoarded != 0;
        case 16:
            return c->timesBoarded == 0;
        case 3:
            return c->boardingsMade != 0;
        case 18:
            return c->boardingsMade == 0;
        case 4:
            return c->systemFlagsWorking == 0;
        case 12:
            return c->systemFlagsWorking != 0;
        case 5:
            return any_other_team(marks, own, non_zero);
        case 6:
            return c->hullDamage != 0;
        case 7:
            return special;
        case 8:
            return !special;
        case 9:
            return o->ownerPlayer != -1;
        case 10:
            return o->ownerPlayer == -1;
        case 11:
            // Not the opposite of state 5: a craft marked by one foreign team and unmarked by
            // another matches both states. The own team's mark is looked at here too.
            return any_team(marks, zero);
        case 14:
            return any_team(c->teamInspection, below_one);
        case 22:
            // States 22 to 24 begin at a quarter, a half and three quarters of the hull strength:
            // for a strength of 1000 that is 250, 500 and 750 damage.
            return c->hullDamage >= c->hullStrength >> 2;
        case 23:
            return c->hullDamage >= c->hullStrength >> 1;
        case 24:
            // Widened to 64 bits because a strength above 43690 times 0xC000 no longer fits a
            // signed 32-bit value.
            return (int64_t)c->hullDamage >= (int64_t)c->hullStrength * 0xC000 / 0x10000;
        case 25:
            return launchers_empty(c, c->launcherGroups);
        case 27:
            return any_other_team(c->teamInspection, own, not_negative);
        case 28:
            return any_team(c->teamInspection, negative);
        default:
            return 0;
    }
}

int32_t Mission_ObjectMatchesTriggerVariableEx(int32_t slot, uint8_t variable_type, uint8_t variable,
                                               uint16_t flight_group)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return 0;
    const ObjectSlot *o = &g_objectTable[slot];
    const int32_t group = o->flightGroup;
    const uint8_t v = variable;
    if (matches_by_group(variable_type)) return group_matches(group, variable_type, v);
    // The object's own iff and team, else its group's (the target searches ask this of every slot).
    const MobileObject *m = o->mobileObject;
    // The group is consulted only for a slot without mobile data and only inside the table;
    // failing both, iff and team become -1 for unknown.
    const FlightGroup *g = m || group >= Mission_FlightGroupCount() ? nullptr : &g_missionFlightGroups[group];
    const int32_t iff = m ? m->iff : g ? g->iff : -1;
    const int32_t team = m ? m->team : g ? g->team : -1;
    switch (variable_type) {
        case 5:
            return iff == v;
        case 19:
            // An object of unknown iff matches neither this type nor type 5.
            return iff != -1 && iff != v;
        case 7:
            return m && m->craft ? craft_state(o, m->craft, team, v) : 0;
        case 12:
            // A variable of MISSION_TEAMS or more is no team number but asks for a relation: it
            // holds when the team of flight_group has relation 0 towards the object's team.
            // Without a valid flight_group that form never matches.
            if (v < MISSION_TEAMS) return team == v;
            if (flight_group >= Mission_FlightGroupCount() || team < 0 || team >= MISSION_TEAMS) return 0;
            {
                const int32_t own = g_missionFlightGroups[flight_group].team;
                return own < MISSION_TEAMS && g_missionTeams[own].relation[team] == 0;
            }
        case 13: {
            const int32_t p = o->ownerPlayer;
            if (p < 0 || p >= MISSION_MAX_PLAYERS) return 0;
            const int32_t pg = g_players[p].flightGroup;
            // Player numbers in the groups start at 1 and the variable at 0, so variable 0 looks
            // for player number 1.
            return pg < Mission_FlightGroupCount() && g_missionFlightGroups[pg].playerNumber == v + 1;
        }
        case 14:
            // Depends on the clock and not on the object: variable 12 holds up to and including
            // 1:00.
            return g_missionElapsedClock.minutes * 60 + g_missionElapsedClock.seconds <= v * 5;
        case 21:
            // An object of unknown team (-1) does match here, unlike an unknown iff under type 19.
            return team != v;
        case 22:
            return o->ownerPlayer != v;
        case 25:
            return m && m->craft && m->craft->cargoIndex == v;
        case 26:
            return m && m->craft && m->craft->cargoIndex != v;
        default:
            return 0;
    }
}

// Passes OBJECT_SLOT_NONE as the asking group, which matters only to type 12 with a variable of
// MISSION_TEAMS or more.
int32_t Mission_ObjectMatchesTriggerVariable(int32_t slot, uint8_t variable_type, uint8_t variable)
{
    return Mission_ObjectMatchesTriggerVariableEx(slot, variable_type, variable, OBJECT_SLOT_NONE);
}

// The objects that a trigger's variable names, for walks of the whole table: a type matched by
// flight group is decided once per group (a slot's group byte indexes `group`), any other slot
// by slot.
struct SlotMatch {
    uint8_t type, variable;
    uint16_t flight_group;
    int by_group;
    // Filled only when by_group is set. With 256 entries, any value of a slot's group byte can
    // index it without a bounds test.
    uint8_t group[256];
};

static void slot_match_init(SlotMatch *m, const TriggerCondition *t, uint16_t flight_group)
{
    m->type = t->variableType, m->variable = t->variable, m->flight_group = flight_group;
    m->by_group = matches_by_group(t->variableType);
    if (!m->by_group) return;
    // Group bytes beyond the flight group count must read as no match, and the loop below doesn't
    // reach them.
    memset(m->group, 0, sizeof m->group);
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++)
        m->group[i] = (uint8_t)group_matches(i, t->variableType, t->variable);
}

// For a slot of the table.
static int slot_matches(const SlotMatch *m, int32_t slot)
{
    // This path checks neither the table pointer nor the slot, so callers have to keep to slots
    // below table_end().
    if (m->by_group) return m->group[g_objectTable[slot].flightGroup];
    return Mission_ObjectMatchesTriggerVariableEx(slot, m->type, m->variable, m->flight_group);
}

// ---------------------------------------------------------------- counting conditions

struct Counts {
    // For the matching groups, total sums outcome entry 0 and arrived entry 1. The special fields
    // hold the same sums over specialOutcome, so that amounts 6 and 7 can tell the special craft
    // from the rest.
    int32_t total, total_special, arrived;
    int32_t satisfied, satisfied_special, failed, failed_special;
};

// An index of -1 leaves that side untouched, for kinds that count only for or only against.
static void add(Counts *c, const FlightGroupStats *s, int sat_index, int fail_index)
{
    if (sat_index >= 0)
        c->satisfied += s->outcomeCount[sat_index], c->satisfied_special += s->specialOutcome[sat_index];
    if (fail_index >= 0) c->failed += s->outcomeCount[fail_index], c->failed_special += s->specialOutcome[fail_index];
}

static void add_list(int32_t *count, int32_t *special, const FlightGroupStats *s, const uint8_t *indices, int n)
{
    for (int k = 0; k < n; k++) *count += s->outcomeCount[indices[k]], *special += s->specialOutcome[indices[k]];
}

// The per-team entries: satisfied count, its special flag, failed count, its special flag.
static void add_team(Counts *c, const uint8_t (*by_team)[MISSION_TEAMS], int32_t team, int swap)
{
    // With swap set the same rows feed the opposite sides, which lets a kind and its reverse (5
    // and 29, 57 and 58) share one set of counters.
    int32_t *sat = swap ? &c->failed : &c->satisfied, *sat_s = swap ? &c->failed_special : &c->satisfied_special;
    int32_t *fail = swap ? &c->satisfied : &c->failed, *fail_s = swap ? &c->satisfied_special : &c->failed_special;
    *sat += by_team[0][team], *sat_s += by_team[1][team];
    *fail += by_team[2][team], *fail_s += by_team[3][team];
}

static void add_region_param(Counts *c, const uint8_t *count, const uint8_t *special, uint16_t parameter)
{
    // Parameters 1 to 4 select entries 0 to 3; with any other parameter nothing is counted.
    if (parameter < 1 || parameter > 4) return;
    c->satisfied += count[parameter - 1];
    c->satisfied_special += special[parameter - 1];
}

static void add_condition_counters(Counts *c, uint8_t kind, const FlightGroupStats *s, uint8_t value, int32_t team,
                                   uint16_t parameter)
{
    // A team outside the range makes the kinds below fall back on counters that aren't tied to one
    // team.
    const int for_team = team >= 0 && team < MISSION_TEAMS;
    static const uint8_t gone_by_leaving[] = {17, 18, 19, 20};
    static const uint8_t destroyed[] = {2, 3};
    switch (kind) {
        case 1:
            add(c, s, 1, -1);
            break;
        case 2:
            add_list(&c->satisfied, &c->satisfied_special, s, destroyed, 2);
            // A non-zero value also counts entries 17 to 20 as satisfied; with a zero value entry
            // 17 counts as failed instead.
            if (value) add_list(&c->satisfied, &c->satisfied_special, s, gone_by_leaving, 4);
            if (!value) add(c, s, -1, 17);
            break;
        case 3:
            add(c, s, 4, 5);
            break;
        case 4:
            add(c, s, 6, 7);
            break;
        case 5:
            if (for_team)
                add_team(c, s->inspectCountByTeam, team, 0);
            else
                add(c, s, 8, 9);
            break;
        case 6:
            add(c, s, 10, 11);
            break;
        case 7:
            add(c, s, 12, 13);
            break;
        case 8:
            add(c, s, 14, 15);
            break;
        case 9:
            // Begins satisfied and loses craft: 6 in entry 0 and 1 in entry 2 give 5 satisfied and
            // 1 failed, which is enough to fail amount 0.
            c->satisfied += s->outcomeCount[0] - s->outcomeCount[2] - s->outcomeCount[3];
            c->satisfied_special += s->specialOutcome[0] - s->specialOutcome[2] - s->specialOutcome[3];
            add_list(&c->failed, &c->failed_special, s, destroyed, 2);
            break;
        case 12: {
            static const uint8_t failed[] = {21, 22, 2};
            add(c, s, 16, -1);
            add_list(&c->failed, &c->failed_special, s, failed, 3);
            break;
        }
        case 25:
            // Only counts against, with the entry that kind 1 counts for. Under amount 0 the
            // condition is pending until one craft turns up there, then failed.
            add(c, s, -1, 1);
            break;
        case 26:
            // Kinds 26, 27, 28, 31 and 33 read the entries of kinds 3, 8, 4, 6 and 7 with the
            // sides exchanged, so a change to one of a pair belongs in the other as well.
            add(c, s, 5, 4);
            break;
        case 27:
            add(c, s, 15, 14);
            break;
        case 28:
            add(c, s, 7, 6);
            break;
        case 29:
            if (for_team)
                add_team(c, s->inspectCountByTeam, team, 1);
            else
                add(c, s, 9, 8);
            break;
        case 30:
            add(c, s, 25, -1);
            break;
        case 31:
            add(c, s, 11, 10);
            break;
        case 32:
            add(c, s, 26, -1);
            break;
        case 33:
            add(c, s, 13, 12);
            break;
        case 43: {
            static const uint8_t gone[] = {17, 18, 19, 20, 2, 3};
            add_list(&c->satisfied, &c->satisfied_special, s, gone, 6);
            break;
        }
        case 44:
            if (for_team) {
                add_team(c, s->departCountByTeam, team, 0);
            } else {
                for (int32_t t = 0; t < MISSION_TEAMS; t++) {
                    c->satisfied += s->departCountByTeam[0][t], c->satisfied_special += s->departCountByTeam[1][t];
                    // Satisfied counts come from every team but failed ones only from teams in
                    // play, so a team that isn't in play can't push the condition towards failure.
                    if (!g_missionFlightRuntimeState.teamInPlay[t]) continue;
                    c->failed += s->departCountByTeam[2][t], c->failed_special += s->departCountByTeam[3][t];
                }
            }
            break;
        case 45: {
            // Close to kind 12 with the sides exchanged, but entry 3 also counts as satisfied and
            // entry 27 as failed.
            static const uint8_t failed_mission[] = {21, 22, 2, 3}, done[] = {16, 27};
            add_list(&c->satisfied, &c->satisfied_special, s, failed_mission, 4);
            add_list(&c->failed, &c->failed_special, s, done, 2);
            break;
        }
        case 46:
            add(c, s, 23, 24);
            break;
        case 47:
            add_region_param(c, s->paramCount47, s->paramSpecial47, parameter);
            break;
        case 48:
            add_region_param(c, s->paramCount48, s->paramSpecial48, parameter);
            break;
        case 52:
            add(c, s, 32, -1);
            break;
        case 54:
            add(c, s, 28, -1);
            break;
        case 55:
            add(c, s, 31, -1);
            break;
        case 57:
            if (for_team)
                add_team(c, s->identifyCountByTeam, team, 0);
            else
                add(c, s, 29, 30);
            break;
        case 58:
            if (for_team)
                add_team(c, s->identifyCountByTeam, team, 1);
            else
                add(c, s, 30, 29);
            break;
        default:
            break;
    }
}

// Must name each kind whose case in add_condition_counters reads for_team; a new per-team kind has
// to be added in both places.
int32_t Mission_ConditionDependsOnTeam(uint8_t kind)
{
    // The kinds whose counters above read per-team entries when a team is given.
    return kind == 5 || kind == 29 || kind == 44 || kind == 57 || kind == 58;
}

// Judges one craft by its present state, where the other counting kinds read the accumulated group
// statistics.
static int live_craft_counts(uint8_t kind, const CraftRecord *c)
{
    const ModelDef *d = craft_def(c);
    const int64_t shields = (int64_t)c->shieldBank[0] + c->shieldBank[1];
    // Without a definition the strength is 0, so kinds 34 and 35 then hold only when the shields
    // are at 0 or below.
    const int64_t strength = d ? d->shield_strength : 0;
    switch (kind) {
        case 21:
            return shields <= 0;
        case 22:
            return c->hullDamage > c->hullStrength / 2;
        case 23:
            return launchers_empty(c, c->launcherGroups > 1 ? 2 : c->launcherGroups);
        case 24:
            return !(c->systemFlagsWorking & 0x10);
        case 34:
            return strength >= shields;
        case 35:
            // The bound is set against the sum of both banks: at a strength of 100, kind 34 holds
            // up to a sum of 100 and kind 35 up to 50.
            return strength * 2 / 4 >= shields;
        case 36:
            return c->hullDamage > c->hullStrength / 4;
        case 37:
            // Dividing first rounds the bound down: a strength of 10 gives 2 * 3 = 6, so 7 is the
            // first damage that counts.
            return c->hullDamage > c->hullStrength / 4 * 3;
        default:
            return 0;
    }
}

// Has to list the same kinds as the switch in live_craft_counts; a kind named only here would
// never count a craft.
static int is_live_craft_condition(uint8_t kind) { return (kind >= 21 && kind <= 24) || (kind >= 34 && kind <= 37); }

// Gives 0 without a table, so loops up to this end never touch a null pointer.
static int32_t table_end(void)
{
    if (!g_objectTable) return 0;
    return g_regionObjectSlotEnd < g_objectTableSlotCount ? g_regionObjectSlotEnd : g_objectTableSlotCount;
}

// The live craft of the counted groups (one byte per group value of a slot), in one walk of the
// table however many groups the trigger names.
static void count_live_craft(Counts *c, uint8_t kind, const uint8_t counted[256])
{
    const int32_t end = table_end();
    for (int32_t s = 0; s < end; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        // Only valid group numbers are marked in counted, which also keeps the specialCraft lookup
        // below inside the flight group table.
        if (!counted[o->flightGroup] || !o->objectType || !o->mobileObject) continue;
        const CraftRecord *craft = o->mobileObject->craft;
        if (!craft || !live_craft_counts(kind, craft)) continue;
        // Failed counts never grow here, so amount_rule can answer true or pending for a live kind
        // but not failed. The answer may also fall back from true to pending once a craft
        // recovers.
        c->satisfied++;
        c->satisfied_special += craft->craftNumber == g_missionFlightGroups[o->flightGroup].specialCraft;
    }
}

static uint32_t ratio(int32_t x, int32_t of) { return MATH2_divide((uint32_t)x, (uint32_t)of); }

static int32_t amount_rule(uint8_t amount, const Counts *c)
{
    const int32_t total = c->total, sat = c->satisfied, failed = c->failed;
    // Success is looked at first, so the answer is true when both sides hold.
    auto judge = [](int yes, int no) { return yes ? TRIGGER_TRUE : no ? TRIGGER_FAILED : TRIGGER_PENDING; };
    auto share = [&](uint32_t threshold, uint32_t fail_over) {
        return judge(ratio(sat, total) >= threshold, ratio(failed, total) > fail_over);
    };
    switch (amount) {
        case 0:
            return judge(sat >= total, failed != 0);
        case 1:
            // The two bounds add up to 0x10000, the whole: once more than a quarter has failed,
            // three quarters are out of reach. Of 8 craft, 6 satisfied give true and 3 failed give
            // failed, while 2 failed are still pending.
            return share(0xC000, 0x4000);
        case 2:
            return share(0x8000, 0x8000);
        case 3:
            return share(0x4000, 0xC000);
        case 4:
        case 14:
            // One satisfied craft is enough, so only the failure of the whole total settles it the
            // other way.
            return judge(sat != 0, failed == total);
        case 5:
            // All but one: of 6 craft, 5 satisfied give true, and the second failure gives failed.
            return judge(sat >= total - 1, failed > 1);
        case 6:
            // With no special craft among the counted groups both tests are false and the answer
            // stays pending.
            return judge(c->total_special && c->satisfied_special == c->total_special,
                         c->total_special && c->failed_special);
        case 7:
            return judge(total - c->total_special == sat, failed && !(failed == 1 && c->satisfied_special));
        case 10:
            // Amounts 10 to 13 and 15 measure against the craft that have arrived, not against the
            // total, and never answer failed.
            return judge(sat >= c->arrived, 0);
        case 11:
            return judge(ratio(sat, c->arrived) >= 0xC000u, 0);
        case 12:
            return judge(ratio(sat, c->arrived) >= 0x8000u, 0);
        case 13:
            return judge(ratio(sat, c->arrived) >= 0x4000u, 0);
        case 15:
            return judge(sat >= c->arrived - 1, 0);
        case 16:
            return share(0xAAAA, 0x5555);
        case 17:
            return share(0x5555, 0xAAAA);
        default:
            return TRIGGER_PENDING;
    }
}

static int32_t evaluate_counting(const TriggerCondition *t, uint8_t value, int32_t team)
{
    // Cleared ahead of the early returns, so a condition that ends there doesn't show the counts
    // of the one before.
    g_missionConditionCurrentCount = g_missionConditionTotalCount = 0;
    // Type 0 fails and type 25 stays pending before any group is looked at, although group_matches
    // has a test for type 25.
    if (t->variableType == 0) return TRIGGER_FAILED;
    if (t->variableType == 25 || Mission_FlightGroupCount() == 0) return TRIGGER_PENDING;
    Counts c = {};
    const int live = is_live_craft_condition(t->kind);
    uint8_t counted[256];
    int32_t counted_groups = 0;
    if (live) memset(counted, 0, sizeof counted);
    for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
        const FlightGroupStats *s = &g_missionFgStats[i];
        // Skipped groups add nothing to the total either, so "all" means all craft of the groups
        // that are in play and named by the variable.
        if (!g_missionFlightGroups[i].craftType || !s->inPlay || !group_matches(i, t->variableType, t->variable))
            continue;
        c.total += s->outcomeCount[0];
        c.total_special += s->specialOutcome[0];
        c.arrived += s->outcomeCount[1];
        if (live)
            counted[i] = 1, counted_groups++;
        else
            add_condition_counters(&c, t->kind, s, value, team, t->parameter);
    }
    if (counted_groups) count_live_craft(&c, t->kind, counted);
    // Keeps ratio from dividing by a total of 0, and amount 0 from holding because 0 >= 0.
    if (c.total == 0) return TRIGGER_PENDING;
    const int32_t result = amount_rule(t->amount, &c);
    // Stored for pending and failed results as well, cut to 16 bits.
    g_missionConditionCurrentCount = (uint16_t)c.satisfied;
    g_missionConditionTotalCount = (uint16_t)c.total;
    return result;
}

// ---------------------------------------------------------------- the other conditions

static int32_t state_result(uint8_t state, int32_t on_one, int32_t on_two)
{
    return state == 1 ? on_one : state == 2 ? on_two : TRIGGER_PENDING;
}

// Unlike amount_rule this never answers pending: what doesn't hold now is failed. Amount 5 wants
// exactly one short, so k equal to n fails it.
static int32_t share_rule(uint8_t amount, int32_t k, int32_t n)
{
    // A 0 marks an amount without a threshold; such an amount fails unless one of the tests below
    // handles it by number.
    static const uint32_t thresholds[18] = {0, 0xC000, 0x8000, 0x4000, 0, 0, 0, 0,      0,
                                            0, 0,      0,      0,      0, 0, 0, 0xAAAA, 0x5555};
    int yes = 0;
    if (amount == 0)
        yes = k == n;
    else if (amount == 4)
        yes = k != 0;
    else if (amount == 5)
        yes = k == n - 1;
    else if (amount < 18 && thresholds[amount])
        yes = MATH2_divide((uint32_t)k, (uint32_t)n) >= thresholds[amount];
    return yes ? TRIGGER_TRUE : TRIGGER_FAILED;
}

static int32_t player_presence(const TriggerCondition *t)
{
    const int present = t->kind == 41;
    if (t->variableType == 13) {
        int32_t result = TRIGGER_FAILED;
        for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
            const FlightGroup *g = &g_missionFlightGroups[i];
            // One fitting group makes the result true and later groups can't take it back, so the
            // order of the groups doesn't matter.
            if (g->playerNumber == t->variable + 1 && (g->boundPlayer != -1) == present) result = TRIGGER_TRUE;
        }
        return result;
    }
    if (t->variableType == 12 || t->variableType == 5) {
        const int by_team = t->variableType == 12;
        int32_t groups = 0, players = 0;
        for (int32_t i = 0; i < Mission_FlightGroupCount(); i++) {
            const FlightGroup *g = &g_missionFlightGroups[i];
            // Only groups with a player number count, which makes groups the number of places for
            // players.
            if (g->playerNumber && (by_team ? g->team : g->iff) == t->variable) groups++;
        }
        for (const PlayerRecord &p : g_players)
            if (p.participation && (by_team ? p.team : p.iff) == t->variable) players++;
        // With 4 places and 3 players, kind 41 judges 3 of 4 and kind 42 judges 1 of 4 by the same
        // amount rule.
        return share_rule(t->amount, present ? players : groups - players, groups);
    }
    const uint8_t a = t->amount;
    // For the remaining variable types no player is looked at; the amount alone decides.
    return a <= 3 || a == 16 || a == 17 ? TRIGGER_TRUE : TRIGGER_FAILED;
}

// The two slopes meet at amount 10: 4070 * 10 is 40700, and so is 20350 * 10 - 162800. Amount 11
// then gives 61050.
static int32_t proximity_limit(uint8_t amount)
{
    if (amount == 0) return 2035;
    if (amount <= 10) return 4070 * amount;
    return 20350 * amount - 162800;
}

// Works in two forms: parameters 1 to 4 ask whether a matching object is in that region, higher
// ones ask for the range to objects of genus parameter - 5. Neither form answers failed, so an
// unmet condition stays open.
static int32_t proximity(const TriggerCondition *t)
{
    const int near = t->kind == 49;
    const int32_t end = table_end();
    SlotMatch match;
    if (t->parameter >= 1 && t->parameter <= 4) {
        const int32_t region = t->parameter - 1;
        // The asking group comes from g_paiContext, so a type 12 relation test depends on
        // whichever group is current there.
        slot_match_init(&match, t, g_paiContext.flightGroup);
        for (int32_t s = 0; s < end; s++) {
            const ObjectSlot *o = &g_objectTable[s];
            if (o->objectType && o->region == region && slot_matches(&match, s))
                return near ? TRIGGER_TRUE : TRIGGER_PENDING;
        }
        // Kind 50 needs the whole walk, since it holds only when no matching object is in the
        // region.
        return near ? TRIGGER_PENDING : TRIGGER_TRUE;
    }
    const int32_t limit = proximity_limit(t->amount);
    // At least 1, because the slot ranges below are divided by it.
    const int32_t n = g_missionRegionCount > 0 ? g_missionRegionCount : 1;
    const int32_t genus = (int32_t)t->parameter - 5;
    if (genus < 0 || genus > 0xFF) return TRIGGER_PENDING;  // a genus no object can have
    slot_match_init(&match, t, OBJECT_SLOT_NONE);
    for (int32_t s = 0; s < end; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        if (!o->objectType || !slot_matches(&match, s)) continue;
        // Each region has an equal stretch of the table: with an end of 800 and 4 regions, region
        // 2 starts at slot 400.
        const int32_t start = g_regionObjectSlotEnd / n * o->region;
        // Ends the search after the region's share of static and main slots, so the rest of its
        // stretch is not compared.
        int32_t stop = start + g_regionStaticObjectSlotsTotal / n + g_regionMainObjectSlotsTotal / n;
        if (stop > g_objectTableSlotCount) stop = g_objectTableSlotCount;
        for (int32_t k = start; k < stop; k++) {
            const ObjectSlot *other = &g_objectTable[k];
            if (!other->objectType || other->genus != genus) continue;
            // Leaves its result in g_targetRangeScore, so it has to run right before the two
            // comparisons; what the global held earlier is lost.
            pai_ObjectRefUpdateApproxRangeScore(s, k);
            if (near && g_targetRangeScore < limit && other->region == o->region) return TRIGGER_TRUE;
            // One pair beyond the limit is enough, even when other matching objects are close.
            // Unlike the near test, this one doesn't ask for the same region.
            if (!near && g_targetRangeScore > limit) return TRIGGER_TRUE;
        }
    }
    return TRIGGER_PENDING;
}

// A -1 means that the trigger names no team, and evaluate_other then turns to the flags that cover
// any team.
static int32_t team_form_team(const TriggerCondition *t) { return t->variableType == 12 ? t->variable : -1; }

static int32_t evaluate_other(const TriggerCondition *t)
{
    const MissionRuntimeState *r = &g_missionFlightRuntimeState;
    // A team form naming no team gives pending.
    const int32_t team = team_form_team(t);
    const int bad_team = team >= MISSION_TEAMS;
    switch (t->kind) {
        case 0:
            return TRIGGER_TRUE;
        case 10:
            return 0;
        case 13:
            if (bad_team) return TRIGGER_PENDING;
            if (team >= 0) return state_result(r->goalCategoryState[team][0], TRIGGER_TRUE, TRIGGER_FAILED);
            if (t->variableType == 21) {
                // The first team whose state is 1 decides: with variable 3 the condition fails if
                // that is team 3 and is true if it is another.
                for (int32_t k = 0; k < MISSION_TEAMS; k++)
                    if (r->goalCategoryState[k][0] == 1) return k != t->variable ? TRIGGER_TRUE : TRIGGER_FAILED;
                return TRIGGER_PENDING;
            }
            // Without a team this can turn true but never failed, because the flag only tells
            // whether some team got there.
            return r->anyPrimaryComplete == 1 ? TRIGGER_TRUE : TRIGGER_PENDING;
        case 14:
            if (bad_team) return TRIGGER_PENDING;
            if (team >= 0) return state_result(r->goalCategoryState[team][0], TRIGGER_FAILED, TRIGGER_TRUE);
            return r->anyPrimaryComplete == 1 ? TRIGGER_FAILED : TRIGGER_PENDING;
        case 17:
            if (bad_team) return TRIGGER_PENDING;
            if (team >= 0) return state_result(r->goalCategoryState[team][2], TRIGGER_TRUE, TRIGGER_FAILED);
            return r->anySecondaryComplete == 1 ? TRIGGER_TRUE : TRIGGER_PENDING;
        case 18:
            return r->anySecondaryComplete == 1 ? TRIGGER_FAILED : TRIGGER_PENDING;
        case 20:
            // The variable is used directly as the team index, whatever the variable type says.
            if (t->variable >= MISSION_TEAMS) return TRIGGER_PENDING;
            return r->reinforcementCalled[t->variable] ? TRIGGER_TRUE : TRIGGER_FAILED;
        case 38:
            return TRIGGER_FAILED;
        case 41:
        case 42:
            return player_presence(t);
        case 49:
        case 50:
            return proximity(t);
        case 56:
            if (t->variable >= MISSION_MAX_MESSAGES) return TRIGGER_PENDING;
            // A triggered message counts only once its countdown has run out; until then the
            // condition is pending.
            return g_missionMessageTriggered[t->variable] && !g_missionMessageDelayCountdown[t->variable]
                       ? TRIGGER_TRUE
                       : TRIGGER_PENDING;
        case 59:
            if (t->variable >= MISSION_MAX_MESSAGES) return TRIGGER_PENDING;
            // Looks at the trigger flag alone, so while a countdown runs both kind 56 and this
            // kind are pending.
            return g_missionMessageTriggered[t->variable] ? TRIGGER_PENDING : TRIGGER_TRUE;
        default:
            return TRIGGER_PENDING;
    }
}

int32_t Mission_EvaluateCondition(const TriggerCondition *trigger, uint8_t value, int32_t team)
{
    // The bound on the kind protects the read of the 64-entry table that follows.
    if (!trigger || trigger->kind >= 64) return TRIGGER_PENDING;
    // Only the counting conditions receive value and team; the others take everything from the
    // trigger and the globals.
    if (g_missionConditionUsesCountByTriggerType[trigger->kind]) return evaluate_counting(trigger, value, team);
    g_missionConditionCurrentCount = g_missionConditionTotalCount = 0;
    return evaluate_other(trigger);
}

int32_t Mission_EvaluateTriggerPair(const TriggerCondition *triggers, uint8_t value)
{
    const TriggerCondition *second = &triggers[1];
    // In second place kind 39 is no condition of its own: it names the team for the first one,
    // whose result is returned alone. With variable type 12 and variable 2, the first condition is
    // counted for team 2.
    if (second->kind == 39)
        return Mission_EvaluateCondition(
            triggers, value, second->variableType == 12 ? (int32_t)second->variable : (int32_t)TRIGGER_TEAM_ALL);
    const int32_t a = Mission_EvaluateCondition(triggers, value, TRIGGER_TEAM_ALL);
    // Evaluated even when the first result would settle the pair, so the count globals end up
    // describing the second condition.
    const int32_t b = Mission_EvaluateCondition(second, value, TRIGGER_TEAM_ALL);
    // Read by byte offset from the start of the pair: 1 joins the results with "or", every other
    // value with "and".
    const uint8_t either = ((const uint8_t *)triggers)[14];
    // The results are joined bit by bit, so the numeric values of the TRIGGER_ constants decide
    // what a mix such as true and pending gives; renumbering them would change the outcome of
    // pairs.
    return either == 1 ? a | b : a & b;
}
