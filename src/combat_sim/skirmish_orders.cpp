// Duty orders of the generated slot flight groups: what to attack, guard or hunt by role and craft
// class, the region jumps of teams with their own regions, first waypoints and patrols.
#include <math.h>
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "combat_sim/skirmish.h"
#include "combat_sim/skirmish_internal.h"
#include "host/runtime/random.h"
#include "host/runtime/sim_math.h"
#include "options/game_config.h"

namespace {

// Builds the orders of one generated flight group and writes them back to the mission image.
// Skirmish_BuildFlightGroupDutyOrders loads a copy of the group, derives role, category, team goal
// and target unit numbers into a Duty, and hands that to the steps above it. Duties use order
// indexes 0 to 2 of region 0, while index 3 takes the region jump. The sequence matters: duties
// and speed come first, then region_travel copies region 0 into regions 1 and 2, then the
// waypoints are set, which differ by region. The image changes at the final store.
enum {
    CMD_ATTACK = 7,
    CMD_GUARD = 9,
    CMD_ATTACK_PRIMARY = 11,
    CMD_STRIKE = 15,
    CMD_BIG_GUARD = 24,
    CMD_BIG_ATTACK = 26,
    CMD_BIG_ATTACK_PRIMARY = 27,
    CMD_REGION_JUMP = 50,
    CMD_ESCORT_STRIKE = 53,
    TARGET_UNIT = 8,
    TARGET_TEAM_GUARD = 12,
    TARGET_TEAM = 21,
    CRAFT_TYPE_SPEED_22 = 99,
};

// What one group's orders are built from.
struct Duty {
    // Points at the caller's working copy, not at the mission image, so nothing written through it
    // counts until Skirmish_StoreGroup runs.
    FlightGroup *g;
    int32_t team, role, category, goal;
    // classA, big and station follow from the category. Station is a subset of big, and a category
    // such as 4 or 10 sets none of the three, so that group gets no duty orders.
    int goalActive, own, classA, big, station;
    double angle;
    // Target unit numbers, three to a team: ue1 to ue3 for the other side, uo3 for the third unit
    // of the own side.
    uint8_t ue1, ue2, ue3, uo3, enemy;
};

// Turns a flat index into a region and a place within it: 3 is orders[0][3], and 6 would be
// orders[1][2].
FlightGroupOrder *order(const Duty &d, int32_t index) { return &d.g->orders[index / 4][index % 4]; }

// The first target pair (bytes 12-16) and the second (bytes 6-10).
void first_pair(FlightGroupOrder *o, uint8_t type_a, uint8_t value_a, uint8_t type_b, uint8_t value_b)
{
    // The Or flag is cleared along with the pair because the record comes from the image and may
    // still carry an older value.
    o->target3Type = type_a, o->target3Value = value_a, o->target4Type = type_b, o->target4Value = value_b;
    o->targets34Or = 0;
}

// The team half takes the group's own team number, not d.enemy. Without own regions all teams use
// units 1 to 3, and this half is then what differs between them.
void aim(const Duty &d, FlightGroupOrder *o, uint8_t unit)
{
    first_pair(o, TARGET_UNIT, unit, TARGET_TEAM, (uint8_t)d.team);
}

// Writes the second pair and leaves the first alone, so it can follow aim on the same order to add
// a second target.
void aim_b(const Duty &d, FlightGroupOrder *o, uint8_t unit)
{
    o->target1Type = TARGET_UNIT, o->target1Value = unit, o->target2Type = TARGET_TEAM,
    o->target2Value = (uint8_t)d.team;
    o->targets12Or = 0;
}

void guard(const Duty &d, FlightGroupOrder *o, uint8_t unit)
{
    first_pair(o, TARGET_UNIT, unit, TARGET_TEAM_GUARD, (uint8_t)d.team);
}

// No unit number is involved: both halves name teams, so the order does not depend on how units
// are numbered.
void hunt(const Duty &d, FlightGroupOrder *o) { first_pair(o, TARGET_TEAM, (uint8_t)d.team, TARGET_TEAM, 9); }

// An order of `command` aimed at the enemy's light and other craft.
FlightGroupOrder *attack_craft(const Duty &d, int32_t index, uint8_t command)
{
    FlightGroupOrder *o = order(d, index);
    o->code = command;
    aim(d, o, d.ue1);
    aim_b(d, o, d.ue2);
    return o;
}

FlightGroupOrder *attack_primary(const Duty &d, int32_t index, uint8_t command)
{
    // The second target pair is not touched and keeps what the loaded record held.
    FlightGroupOrder *o = order(d, index);
    o->code = command;
    aim(d, o, d.ue3);
    return o;
}

// Sets just the first trigger of the entry and not its parameter, which is why region_travel fills
// in the parameters itself.
void skip_when(const Duty &d, int32_t entry, uint8_t kind, uint8_t type, uint8_t value)
{
    TriggerCondition *t = &d.g->orderSkipTriggers[entry / 4][entry % 4].triggers[0];
    t->kind = kind, t->variableType = type, t->variable = value;
}

// A role outside 1 to 6, such as 0, leaves the loaded orders as they are.
void class_a_orders(const Duty &d)
{
    switch (d.role) {
        case 1:
            attack_craft(d, 0, CMD_ATTACK);
            attack_primary(d, 1, d.goalActive ? CMD_ATTACK_PRIMARY : CMD_ATTACK);
            break;
        case 2:
            attack_primary(d, 0, d.goalActive ? CMD_ATTACK_PRIMARY : CMD_ATTACK);
            attack_craft(d, 1, CMD_ATTACK);
            // Under goal 4 the primary target is attacked again by a third order, which carries a
            // skip trigger on that same unit.
            if (d.goal == 4) attack_primary(d, 2, CMD_ATTACK), skip_when(d, 2, 5, TARGET_UNIT, d.ue3);
            break;
        case 3:
            order(d, 0)->code = CMD_GUARD;
            guard(d, order(d, 0), d.uo3);
            attack_craft(d, 1, CMD_ATTACK);
            break;
        case 4:
            attack_primary(d, 0, CMD_ATTACK_PRIMARY);
            attack_craft(d, 1, CMD_ATTACK);
            d.g->formationSpacing = 9;
            break;
        case 5:
            // Categories 1 and 2 get the strike followed by two fallback orders; the other class A
            // categories (3, 9 and 11) attack craft instead.
            if (d.category == 1 || d.category == 2) {
                FlightGroupOrder *o = attack_primary(d, 0, CMD_STRIKE);
                o->variables[0] = 10, o->variables[1] = 51;
                attack_primary(d, 1, CMD_ATTACK_PRIMARY);
                attack_craft(d, 2, CMD_ATTACK);
            } else {
                attack_craft(d, 0, CMD_ATTACK);
            }
            break;
        case 6:
            attack_primary(d, 0, CMD_ESCORT_STRIKE);
            if (d.goal == 4)
                attack_primary(d, 1, CMD_ATTACK), attack_craft(d, 2, CMD_ATTACK);
            else
                attack_craft(d, 1, CMD_ATTACK);
            break;
        default:
            break;
    }
}

// Command 26; stations hold it with byte 2 = 255.
FlightGroupOrder *big_attack(const Duty &d, int32_t index)
{
    FlightGroupOrder *o = order(d, index);
    o->code = CMD_BIG_ATTACK;
    if (d.station) o->variables[0] = 255;
    return o;
}

// Command 26 at the enemy's craft under a goal-active team goal, else hunting.
void big_attack_or_hunt(const Duty &d, int32_t index)
{
    FlightGroupOrder *o = big_attack(d, index);
    if (d.goalActive)
        aim(d, o, d.ue1), aim_b(d, o, d.ue2);
    else
        hunt(d, o);
}

void big_craft_orders(const Duty &d)
{
    switch (d.role) {
        case 1:
        case 2:
            // Without an active goal roles 1 and 2 are the same: one hunting order and nothing
            // after it.
            if (!d.goalActive) {
                hunt(d, big_attack(d, 0));
            } else if (d.role == 1) {
                // goalActive is set on this branch, so the helper takes its aiming path here and
                // not the hunting one.
                big_attack_or_hunt(d, 0);
                attack_primary(d, 1, CMD_BIG_ATTACK_PRIMARY);
            } else {
                attack_primary(d, 0, CMD_BIG_ATTACK_PRIMARY);
                big_attack_or_hunt(d, 1);
                if (d.goal == 4) aim(d, big_attack(d, 2), d.ue3), skip_when(d, 2, 5, TARGET_UNIT, d.ue3);
            }
            break;
        case 3:
            order(d, 0)->code = CMD_BIG_GUARD;
            guard(d, order(d, 0), d.uo3);
            big_attack_or_hunt(d, 1);
            break;
        case 4:
            attack_primary(d, 0, CMD_BIG_ATTACK_PRIMARY);
            big_attack_or_hunt(d, 1);
            d.g->formationSpacing = 9;
            break;
        case 5:
        case 6:
            big_attack_or_hunt(d, 0);
            break;
        default:
            break;
    }
}

// Coordinates are narrowed to 16 bits, so callers must keep them between -32768 and 32767. The
// point is also enabled, as a freshly written one has to be.
void set_point(MissionPoint *p, int32_t x, int32_t y, int32_t z)
{
    p->x = (int16_t)x, p->y = (int16_t)y, p->z = (int16_t)z;
    p->enabled = 1;
}

// Team 0 jumps from region 0 to 1, 1 to 2 and 2 back to 0; team 1 the other way round.
void region_travel(const Duty &d)
{
    FlightGroupOrder *o3 = order(d, 3);
    o3->code = CMD_REGION_JUMP;
    o3->variables[0] = d.team == 0 ? 1 : 2;
    o3->variables[1] = 1, o3->variables[2] = 51;
    set_point(&o3->waypoints[0], 0, 0, 0);
    // A kind of 0 means that no skip trigger applies, and the entry copied to the other regions
    // then keeps the loaded trigger.
    uint8_t kind = 0, type = 0, value = 0;
    if (d.role == 1 && d.classA && d.goal >= 2)
        kind = CMD_REGION_JUMP, type = TARGET_UNIT, value = d.ue1;
    else if (d.role == 1 && d.big)
        kind = CMD_REGION_JUMP, type = TARGET_TEAM_GUARD, value = d.enemy;
    else if (d.role == 2 && ((d.classA && d.goal >= 2) || d.big))
        kind = CMD_REGION_JUMP, type = TARGET_UNIT, value = d.ue3;
    else if (d.role == 3)
        kind = CMD_REGION_JUMP, type = TARGET_UNIT, value = d.uo3;
    if (kind) {
        skip_when(d, 3, kind, type, value);
        d.g->orderSkipTriggers[0][3].triggers[0].parameter = 1;
    }
    // Regions 1 and 2 start as copies of region 0, so whatever is set in region 0 must be complete
    // by now. The lines after the loop change the parts that differ: jump destination, waypoint
    // and trigger parameter, the latter being region number plus one.
    for (int32_t r = 1; r <= 2; r++) {
        memcpy(d.g->orders[r], d.g->orders[0], sizeof d.g->orders[0]);
        memcpy(d.g->orderSkipTriggers[r], d.g->orderSkipTriggers[0], sizeof d.g->orderSkipTriggers[0]);
    }
    FlightGroupOrderSkip *e7 = &d.g->orderSkipTriggers[1][3], *e11 = &d.g->orderSkipTriggers[2][3];
    e7->triggers[0].parameter = e7->triggers[1].parameter = 2;
    d.g->orders[1][3].variables[0] = d.team == 0 ? 2 : 0;
    set_point(&d.g->orders[1][3].waypoints[0], 0, (int32_t)(SimMath_Sin(d.angle) * -79.5), 0);
    e11->triggers[0].parameter = e11->triggers[1].parameter = 3;
    d.g->orders[2][3].variables[0] = d.team == 0 ? 0 : 1;
    set_point(&d.g->orders[2][3].waypoints[0], 0, 0, 0);
}

void random_first_waypoint(FlightGroupOrder *o)
{
    // Three separate statements fix the order of the draws. As arguments of one call they could be
    // evaluated in any order and the same seed could give other points. Draws of 0 to 127 become
    // -64 to 63.
    const int32_t x = Skirmish_Draw(128) - 64;
    const int32_t y = Skirmish_Draw(128) - 64;
    const int32_t z = Skirmish_Draw(128) - 64;
    set_point(&o->waypoints[0], x, y, z);
}

// 79.5 toward the centre from the start; with own regions into the order block numbered by the
// team (not its home region, 2 T), and random first waypoints in the other regions.
void first_waypoint(const Duty &d)
{
    const MissionPoint &p = d.g->startPoints[0];
    // The two minus signs cancel, so this adds 79.5 in the direction opposite to the angle. With
    // angle 0 and p.x = 160, cos(pi) * -79.5 is 79.5, cut to 79, and x becomes 81.
    const int32_t x = p.x - (int32_t)(SimMath_Cos(d.angle + SKIRMISH_PI) * -79.5);
    const int32_t y = p.y - (int32_t)(SimMath_Sin(d.angle + SKIRMISH_PI) * -79.5);
    if (!d.own) {
        set_point(&order(d, 0)->waypoints[0], x, y, 0);
        return;
    }
    if (d.team < MISSION_ORDER_REGIONS) set_point(&d.g->orders[d.team][0].waypoints[0], x, y, 0);
    if (d.team != 0) random_first_waypoint(&d.g->orders[0][0]);
    if (d.team != 1) random_first_waypoint(&d.g->orders[1][0]);
    random_first_waypoint(&d.g->orders[2][0]);
}

// Lays waypoints around the centre at the start point's distance, an eighth of a turn apart, for
// each order of the start region.
void patrol(const Duty &d)
{
    const MissionPoint &p = d.g->startPoints[0];
    const double distance = sqrt((double)p.x * p.x + (double)p.y * p.y);
    double step = SKIRMISH_PI / 4;
    // With two teams the direction is fixed by team, so they circle opposite ways and no random
    // number is used. Otherwise one CRand result decides it, which also shifts all later draws.
    if (Skirmish_NumberOfTeams() == 2) {
        if (d.team == 0) step = -step;
    } else if (CRand() % 2 == 0) {
        step = -step;
    }
    const int32_t region = d.g->startRegion < MISSION_ORDER_REGIONS ? d.g->startRegion : 0;
    double angle = d.angle;
    for (int32_t k = 0; k < MISSION_WAYPOINTS; k++) {
        for (int32_t j = 0; j < MISSION_ORDERS_PER_REGION; j++) {
            // The draw adds 0 to 79 before the cast, so points scatter towards larger coordinates
            // only. At angle 0 and distance 100, x falls between 100 and 179.
            const int32_t x = (int32_t)(Skirmish_Draw(80) + SimMath_Cos(angle) * distance);
            const int32_t y = (int32_t)(Skirmish_Draw(80) + SimMath_Sin(angle) * distance);
            set_point(&d.g->orders[region][j].waypoints[k], x, y, p.z);
        }
        angle += step;
    }
}

}  // namespace

// Returns 0 for a bad slot or an unreadable group, before anything is stored; 1 once the group is
// written back.
int Skirmish_BuildFlightGroupDutyOrders(int32_t slot, int32_t group)
{
    if (slot < 0 || slot >= COMBAT_SIM_SLOTS) return 0;
    FlightGroup g;
    if (!Skirmish_LoadGroup(group, &g)) return 0;
    const CombatSimSlot &s = g_combatSimSlots[slot];
    Duty d = {};
    d.g = &g;
    d.team = g.team;
    d.role = s.role;
    d.category = Skirmish_CraftCategory(s.craftType);
    d.goal = d.team < GAME_CONFIG_TEAM_GOALS ? g_gameConfig.team_goal[d.team] : 0;
    d.goalActive = d.goal >= 2 && d.goal <= 4;
    d.own = Skirmish_OwnRegions();
    d.classA = d.category == 1 || d.category == 2 || d.category == 3 || d.category == 9 || d.category == 11;
    d.big = d.category >= 5 && d.category <= 8;
    d.station = d.category == 7 || d.category == 8;
    // The mask keeps the index inside the eight-entry angle table.
    d.angle = g_skirmishTeamSpawnAnglesRad[d.team & 7];
    // With own regions the other side is the paired team: team 0 targets units 4 to 6 and guards
    // 3, team 1 targets 1 to 3 and guards 6. Without them all teams use units 1 to 3.
    const int32_t enemy = d.own ? (d.team ^ 1) : 0;
    d.enemy = (uint8_t)enemy;
    d.ue1 = (uint8_t)(3 * enemy + 1), d.ue2 = (uint8_t)(3 * enemy + 2), d.ue3 = (uint8_t)(3 * enemy + 3);
    d.uo3 = (uint8_t)(d.own ? 3 * d.team + 3 : 3);

    if (d.classA)
        class_a_orders(d);
    else if (d.big)
        big_craft_orders(d);
    // Must come before region_travel, which carries the speed into the other regions with its
    // copy.
    if (s.craftType == CRAFT_TYPE_SPEED_22)
        for (FlightGroupOrder &o : g.orders[0]) o.speed = 22;
    const int travels = d.category == 1 || d.category == 2 || d.category == 3 || d.category == 5;
    if (d.own && d.role != 0 && travels) region_travel(d);
    if (d.classA) {
        first_waypoint(d);
    } else if (d.station) {
        // Stations stay put: orders that have a command lose their throttle, and empty ones are
        // left alone.
        for (auto &region : g.orders)
            for (FlightGroupOrder &o : region)
                if (o.code) o.throttle = 0;
    } else {
        patrol(d);
    }
    Skirmish_StoreGroup(group, &g);
    return 1;
}
