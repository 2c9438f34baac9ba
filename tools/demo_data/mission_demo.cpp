// The demo tour's missions: the player's Alpha with two wingmen, Beta's two and the corvette Warden
// escort the freighter Mule while raiders (a wave of fighters, from the second mission on two)
// and their Marauder come out of hyperspace to take it; a lone raider scout waits ahead of Alpha.
// The fighters go for Beta first, no faster than its Kestrels; the Marauder goes for the Mule.
// Destroying every raider of the waves wins; losing the Mule fails; the corvette's arrival is
// worth a bonus. Once won, the flight ends ten seconds later and the debriefing follows.
#include <string.h>

#include <string>
#include <vector>

#include "formats/mission_writer.h"

namespace {

enum {
    GROUP_ALPHA = 0,
    ALPHA_LOSS_GOAL = 2826,  // the group record's first goal
    GROUP_MULE = 1,
    GROUP_RAIDERS = 2,
    GROUP_MARAUDER = 3,
    GROUP_SCOUT = 7,
    GROUP_BETA = 8,
    TEAM_FLEET = 0,
    TEAM_RAIDERS = 1,
    CONDITION_ALWAYS = 0,
    CONDITION_ARRIVED = 1,
    CONDITION_DESTROYED = 2,
    CONDITION_ATTACKED = 3,
    CONDITION_UNUSED = 10,
    VARIABLE_GROUP = 1,
    VARIABLE_GENUS = 3,
    GENUS_SUBJECT_CORVETTES = 2,  // the Vigil's genus, 3 in the object types' numbering
    VARIABLE_TEAM = 12,
    AMOUNT_ALL = 0,
    AMOUNT_ANY = 4,
    AMOUNT_SPECIAL = 6,    // the group's special craft
    ORDER_HOLD = 0,        // stays where it stands
    ORDER_FLY_COURSE = 2,  // formation leader along the waypoints
    ORDER_ATTACK = 7,      // free attack on the order's targets
    ORDER_ESCORT = 10,     // keeps by the order's group and takes on what attacks it
    ORDER_GUARD = 26,      // a starship fights with its turrets where it stands
    FULL_THROTTLE = 10,
    WARHEAD_MISSILES = 1,  // the flight group's warhead codes (object types 293, 294, 287)
    WARHEAD_TORPEDOES = 2,
    WARHEAD_HEAVY_ROCKETS = 3,
    COUNTERMEASURE_CHAFF = 1,
    COUNTERMEASURE_FLARES = 2,
    BEAM_TRACTOR = 1,  // the beam systems' codes
    BEAM_JAMMING = 2,
    CRAFT_BUOY = 19,       // object type 210, a hyperspace buoy
    CRAFT_BACKDROP = 183,  // a flight group that is a backdrop, not a craft
    BACKDROP_SUN = 84,     // the first sun (1-60 are planets)
    BACKDROP_PLANET = 5,
    TEXT_INTENSITY = 40,  // a backdrop group's texts
    TEXT_SCALE = 60,
    START_REGION = 3498,
    REGION_CONVOY = 0,
    REGION_DEPOT = 1,
    DESIGNATION_EVERY_PLAYER = 8,  // a buoy's designation that applies to every player
    DESIGNATION_TO_REGION = 16,    // + the region a buoy jumps to; it is also the arrival point from there
    STATUS_HYPERDRIVE_KEPT = 9,    // the group's craft keep a hyperdrive their model lacks
};

using formats::Put16;
using formats::Put8;
using formats::PutText;

void put_trigger(std::vector<uint8_t> &b, size_t at, int condition, int type, int variable, int amount)
{
    Put8(b, at, condition), Put8(b, at + 1, type), Put8(b, at + 2, variable), Put8(b, at + 3, amount);
}

// Start point 0 of a group, in mission units (the world position is x, -y, z times 256).
void put_start(std::vector<uint8_t> &g, int x, int y, int z)
{
    Put16(g, 3466, x), Put16(g, 3468, y), Put16(g, 3470, z), Put16(g, 3472, 1);
}

// Order `slot` of region 0: its code, throttle step (0-10) and up to two target clauses.
void put_order(std::vector<uint8_t> &g, int slot, int code, int throttle, int type1, int value1, int type2, int value2)
{
    const size_t o = 202 + 148 * (size_t)slot;
    Put8(g, o, code), Put8(g, o + 1, throttle);
    Put8(g, o + 6, type1), Put8(g, o + 7, type2), Put8(g, o + 8, value1), Put8(g, o + 9, value2);
    Put8(g, o + 10, 1);  // either clause names a target
}

// Clauses 3 and 4 of order `slot`: the targets the order looks for before those of clauses 1 and 2.
void put_first_targets(std::vector<uint8_t> &g, int slot, int type3, int value3, int type4, int value4)
{
    const size_t o = 202 + 148 * (size_t)slot;
    Put8(g, o + 12, type3), Put8(g, o + 13, value3), Put8(g, o + 14, type4), Put8(g, o + 15, value4);
    Put8(g, o + 16, 1);
}

// The speed order `slot` flies at full throttle, in speed units (a multiple of 5).
void put_order_speed(std::vector<uint8_t> &g, int slot, int speed)
{
    Put8(g, 202 + 148 * (size_t)slot + 18, speed / 5);
}

void put_waypoint(std::vector<uint8_t> &g, int slot, int n, int x, int y, int z)
{
    const size_t w = 202 + 148 * (size_t)slot + 20 + 8 * (size_t)n;
    Put16(g, w, x), Put16(g, w + 2, y), Put16(g, w + 4, z), Put16(g, w + 6, 1);
}

std::vector<uint8_t> group(const formats::MissionFile &m, const char *name, int craft_type, int count, int team)
{
    std::vector<uint8_t> g = formats::MissionGroupRecord(m);
    PutText(g, 0, name);
    Put8(g, 20, 255), Put8(g, 21, 255);  // no role for any team (scope 0 would give team 0 role 0)
    Put8(g, 107, craft_type), Put8(g, 108, count);
    Put8(g, 112, team), Put8(g, 113, team);  // IFF colour and team
    Put8(g, 114, 2);                         // a middling pilot
    Put8(g, 119, 2);                         // formation spacing
    Put8(g, 129, 64);                        // level flight (pitch 0x4000)
    // Present from the start: every arrival trigger "always", in the form the briefing's order of
    // battle counts as one of the fleet's own.
    for (size_t t : {136u, 142u, 152u, 158u}) put_trigger(g, t, CONDITION_ALWAYS, VARIABLE_GROUP, 0, AMOUNT_ALL);
    return g;
}

// A hyperspace buoy in `region` that jumps every player to region `to`.
std::vector<uint8_t> buoy(const formats::MissionFile &m, const char *name, int region, int to, int x, int y, int z)
{
    std::vector<uint8_t> b = group(m, name, CRAFT_BUOY, 1, TEAM_FLEET);
    Put8(b, 20, DESIGNATION_EVERY_PLAYER), Put8(b, 22, DESIGNATION_TO_REGION + to);
    Put8(b, START_REGION, region);
    put_start(b, x, y, z);
    return b;
}

// A backdrop of `region`: its picture, and at `text_at` its text (a sun's intensity, a planet's
// scale); a name that is a colour lights the craft from its direction.
std::vector<uint8_t> backdrop(const formats::MissionFile &m, const char *name, int picture, size_t text_at,
                              const char *text, int region, int x, int y, int z)
{
    std::vector<uint8_t> b = group(m, name, CRAFT_BACKDROP, 1, TEAM_RAIDERS);
    PutText(b, text_at, text);
    formats::Put32(b, 3602, picture);
    Put8(b, START_REGION, region);
    put_start(b, x, y, z);
    return b;
}

// A team goal record whose first one or two triggers (both must hold) name a group each; the
// others are unused. A variable below 0 leaves its trigger unused.
std::vector<uint8_t> team_goal(const formats::MissionFile &m, int condition, int variable, int points,
                               int variable2 = -1)
{
    std::vector<uint8_t> goal = formats::MissionGoalRecord(m);
    for (size_t t : {0u, 6u, 16u, 22u}) Put8(goal, t, CONDITION_UNUSED);
    if (condition != CONDITION_UNUSED) put_trigger(goal, 0, condition, VARIABLE_GROUP, variable, AMOUNT_ALL);
    if (condition != CONDITION_UNUSED && variable2 >= 0)
        put_trigger(goal, 6, condition, VARIABLE_GROUP, variable2, AMOUNT_ALL);
    Put8(goal, 51, points);
    return goal;
}

std::vector<uint8_t> message(const formats::MissionFile &m, const char *text, int condition, int variable, int amount)
{
    std::vector<uint8_t> r = formats::MissionMessageRecord(m);
    PutText(r, 0, text);
    Put8(r, 80 + TEAM_FLEET, 1);
    put_trigger(r, 90, condition, VARIABLE_GROUP, variable, amount);
    for (size_t t : {96u, 106u, 112u, 142u, 148u}) Put8(r, t, t >= 142 ? CONDITION_UNUSED : CONDITION_ALWAYS);
    Put8(r, 140, TEAM_FLEET);
    return r;
}

// Teams 0 and 1, each hostile to the other.
void hostile_teams(formats::MissionFile &m, const char *first, const char *second)
{
    const char *names[2] = {first, second};
    for (int t = 0; t < 2; ++t) {
        std::vector<uint8_t> team = formats::MissionTeamRecord();
        PutText(team, 0, names[t]);
        Put8(team, 24 + (1 - t), 0);
        m.teams[t] = team;
    }
}

// The map briefing of the player's team: the view, the three groups with their labels, and two
// pages of narration, both in the caption under the map (text slot 1, opcode 5; slot 0 is shown
// by no screen), which the loading screen also lists.
void briefing(formats::MissionFile &m, int number)
{
    const std::vector<std::vector<int16_t>> events = {
        {0, 6, 0, 0},
        {0, 7, 40, 40},
        {0, 26, 0, 1, 0},
        {0, 28, 0, 0, 0},
        {0, 26, 1, 3, 0},
        {0, 28, 1, 0, -250},
        {0, 26, 2, 2, 1},
        {0, 28, 2, 700, -500},
        {10, 18, 0, -40, 60, 1},
        {10, 19, 1, -40, -200, 1},
        {10, 5, 0},
        {20, 9, 0},
        {25, 10, 1},
        {45, 1},
        {60, 3},
        {60, 20, 2, 600, -380, 0},
        {60, 5, 1},
        {70, 11, 2},
        {80, 6, 300, -200},
        {100, 1},
    };
    std::vector<uint8_t> block(12810, 0);
    size_t w = 10;
    for (const std::vector<int16_t> &e : events)
        for (int16_t word : e) Put16(block, w, word), w += 2;
    Put16(block, w, 9999);
    Put16(block, w + 2, 34);
    Put16(block, 0, 140);  // duration in frames
    formats::Put32(block, 6, (int32_t)((w + 4 - 10) / 2));
    m.briefingBlocks[0] = block;
    m.briefingTeams[0][0] = 1;
    m.briefingStrings[0].assign(256, "");
    m.briefingStrings[0][0] = "Alpha flight";
    m.briefingStrings[0][1] = "Freighter Mule";
    m.briefingStrings[0][2] = "Raiders";
    m.briefingStrings[0][128] = "Operation " + std::to_string(number) +
                                ": the freighter Mule carries fuel cells to Vessa Station. Alpha flight escorts it.";
    m.briefingStrings[0][129] = "Raiders will jump in to take the Mule. Destroy every raider and keep the Mule alive.";
}

// The description block: the list's description before the "#", the written briefing's items
// after it (the dictionary replaces the first item and the description).
std::string description(int number)
{
    static const char *const last_items[3] = {"Raiders are expected near the buoy",
                                              "The raiders came back with a Marauder",
                                              "This is the Mule's last run before the station closes"};
    return "Operation " + std::to_string(number) + ": the Mule runs for Vessa Station.#Fly escort$[Guard] the Mule$" +
           last_items[(number - 1) % 3];
}

}  // namespace

std::vector<uint8_t> DemoMission_Escort(int number)
{
    formats::MissionFile m = formats::MissionEmpty(18);
    PutText(m.header, 18, "Escort the Mule");
    Put8(m.header, 9130, 6);    // a tour mission: its result goes to the pilot (kind 1 commits nothing)
    Put8(m.header, 9132, 10);   // its own time limit: ten minutes
    Put8(m.header, 9133, 1);    // the flight ends ten seconds after the win
    Put8(m.header, 9137, 'b');  // long briefing blocks

    // Alpha is three Kestrels beside the Mule in the player's own unit, so the command menu lists
    // the wingmen; the player flies the group's second craft, Alpha 2 (the start would make it so
    // in a group of two or more), the computer Alpha 1 and 3. Beta (below) meets the raiders.
    std::vector<uint8_t> alpha = group(m, "Alpha", 1, 3, TEAM_FLEET);
    Put8(alpha, 125, 1);
    Put8(alpha, 127, 1);   // the player's craft number in the group
    Put8(alpha, 105, 1);   // the group's special craft is the player's, which the loss goal names
    Put8(alpha, 3530, 1);  // the player's unit
    // Alpha's Kestrel carries missiles and chaff; in the hangar it may take torpedoes or heavy
    // rockets instead, or flares, and a tractor or a jamming beam (a Kestrel never starts with
    // the group's beam: its beam is the hangar's choice).
    Put8(alpha, 110, WARHEAD_MISSILES);
    Put8(alpha, 3527, COUNTERMEASURE_CHAFF);
    const uint8_t warheads[] = {WARHEAD_MISSILES, WARHEAD_TORPEDOES, WARHEAD_HEAVY_ROCKETS};
    for (size_t k = 0; k < sizeof warheads; ++k) Put8(alpha, 3532 + k, warheads[k]);
    Put8(alpha, 3540, BEAM_TRACTOR), Put8(alpha, 3541, BEAM_JAMMING);
    Put8(alpha, 3546, COUNTERMEASURE_CHAFF), Put8(alpha, 3547, COUNTERMEASURE_FLARES);
    put_start(alpha, 0, 0, 0);
    // The wingmen escort their own flight, not hunt the raiders: the scout stays the player's to
    // take, and Beta's fight goes on as it would without them. An escort starts at half throttle,
    // the player's craft with it.
    put_order(alpha, 0, ORDER_ESCORT, FULL_THROTTLE, VARIABLE_GROUP, GROUP_ALPHA, VARIABLE_GROUP, GROUP_ALPHA);
    // Losing the player's Kestrel costs 250 points, and the goals page, which the hangar shows once
    // the shuttle has brought the pilot back, lists the loss among the failed goals (its text
    // below). The goal is on the special craft, so a wingman's loss costs nothing.
    Put8(alpha, ALPHA_LOSS_GOAL, 2);  // a bonus goal
    Put8(alpha, ALPHA_LOSS_GOAL + 1, CONDITION_DESTROYED);
    Put8(alpha, ALPHA_LOSS_GOAL + 2, AMOUNT_SPECIAL);
    Put8(alpha, ALPHA_LOSS_GOAL + 3, 0xFF);  // -1 x 250 points
    Put8(alpha, ALPHA_LOSS_GOAL + 4 + TEAM_FLEET, 1);
    m.groups.push_back(alpha);

    // The Mule heads for Vessa Station at its top speed, a waypoint about every half minute.
    std::vector<uint8_t> mule = group(m, "Mule", 3, 1, TEAM_FLEET);
    put_start(mule, 0, -40, 0);
    put_order(mule, 0, ORDER_FLY_COURSE, FULL_THROTTLE, 0, 0, 0, 0);
    for (int n = 0; n < 8; ++n) put_waypoint(mule, 0, n, 60 * (n + 1), -40 - 160 * (n + 1), 0);
    m.groups.push_back(mule);

    std::vector<uint8_t> raiders = group(m, "Raider", 2, 2 + (number > 1), TEAM_RAIDERS);
    // They come out of hyperspace on a line that ends beside the convoy: the arrival is over at
    // the point where the line passes closest to the centre of the area.
    put_start(raiders, -130, -120, 0);
    Put8(raiders, 122, number > 1);        // from the second mission on, a second wave once the first is gone
    Put8(raiders, 171, 8);                 // the first comes 8 seconds in
    put_waypoint(raiders, 0, 0, 0, 0, 0);  // they come in heading for the convoy
    put_order(raiders, 0, ORDER_ATTACK, FULL_THROTTLE, VARIABLE_GROUP, GROUP_MULE, VARIABLE_TEAM, TEAM_FLEET);
    put_first_targets(raiders, 0, VARIABLE_GROUP, GROUP_BETA, VARIABLE_GROUP, GROUP_BETA);  // the escort first
    put_order_speed(raiders, 0, 200);  // slower than Alpha's 225, so a chase closes in
    m.groups.push_back(raiders);

    // The pack's leader comes 20 seconds after the first raiders: Beta has mostly dealt with them
    // by then and turns on it before it has the Mule, and the fight is over within about a minute.
    std::vector<uint8_t> marauder = group(m, "Marauder", 6, 1, TEAM_RAIDERS);
    put_trigger(marauder, 136, CONDITION_ARRIVED, VARIABLE_GROUP, GROUP_RAIDERS, AMOUNT_ANY);
    Put8(marauder, 171, 20);
    put_start(marauder, -150, -150, 10);
    put_waypoint(marauder, 0, 0, 0, 0, 0);
    put_order(marauder, 0, ORDER_ATTACK, FULL_THROTTLE, VARIABLE_GROUP, GROUP_MULE, VARIABLE_TEAM, TEAM_FLEET);
    m.groups.push_back(marauder);

    // The convoy's corvette guards it with its turrets; the Mule's cargo drums wait beside it and
    // Vessa Station stands ahead.
    std::vector<uint8_t> warden = group(m, "Vigil", 7, 1, TEAM_FLEET);
    put_start(warden, -260, -120, 30);
    put_order(warden, 0, ORDER_GUARD, 0, VARIABLE_TEAM, TEAM_RAIDERS, 0, 0);
    m.groups.push_back(warden);
    std::vector<uint8_t> drums = group(m, "Cargo", 4, 3, TEAM_FLEET);
    put_start(drums, 90, -60, -10);
    m.groups.push_back(drums);
    std::vector<uint8_t> vessa = group(m, "Vessa Station", 5, 1, TEAM_FLEET);
    put_start(vessa, 900, -2600, -300);
    m.groups.push_back(vessa);
    // The raiders' scout waits off the convoy's course, ahead and to the right of Alpha, far
    // from Beta and the Vigil's turrets: the player's first target. It is not one of
    // the goals' raiders, so the mission is won without it.
    std::vector<uint8_t> scout = group(m, "Scout", 2, 1, TEAM_RAIDERS);
    Put8(scout, 114, 0);  // a green pilot
    put_start(scout, 10, -190, 0);
    put_order(scout, 0, ORDER_HOLD, 0, 0, 0, 0, 0);
    m.groups.push_back(scout);
    // Beta, two veteran Kestrels, jumps in with the raiders to meet them, far from the scout.
    std::vector<uint8_t> beta = group(m, "Beta", 1, 2, TEAM_FLEET);
    Put8(beta, 114, 3);
    put_trigger(beta, 136, CONDITION_ARRIVED, VARIABLE_GROUP, GROUP_RAIDERS, AMOUNT_ANY);
    put_start(beta, -200, -120, 0);
    // Their order names the waves' raiders and the Marauder, not the raiders' team: the scout
    // is the player's.
    put_order(beta, 0, ORDER_ATTACK, FULL_THROTTLE, VARIABLE_GROUP, GROUP_RAIDERS, VARIABLE_GROUP, GROUP_MARAUDER);
    m.groups.push_back(beta);
    // Vessa's sun stands high off Alpha's right shoulder, a little behind: the key light that
    // lights the craft's faces towards it (its name is its colour, its text its intensity). It
    // stands with the raiders: on the fleet's side the escort was lost far more often.
    m.groups.push_back(backdrop(m, "1.0 0.95 0.85", BACKDROP_SUN, TEXT_INTENSITY, "1.3", REGION_CONVOY, 600, 250, 500));
    // Ishar, the planet the convoy makes for, hangs low ahead and to the left at twice its
    // picture's size (the mission's y runs against the world's); it casts no light (its name is
    // no colour).
    m.groups.push_back(backdrop(m, "Ishar", BACKDROP_PLANET, TEXT_SCALE, "2.0", REGION_CONVOY, -250, -800, -120));

    // Kessin depot, the second region: a buoy on the Mule's course jumps there, a buoy at the
    // depot jumps back; a craft from the convoy comes out of hyperspace some 320 units on from it
    // along the mission's y, facing that way. Ahead of it the depot's drums wait, under a paler
    // sun high to the left and Kessin's moon low to the right.
    PutText(m.header, 98, "the convoy");
    PutText(m.header, 98 + 132, "Kessin depot");
    // Alpha's Kestrel keeps a hyperdrive its model lacks, so the player can take the buoy.
    Put8(m.groups[GROUP_ALPHA], 3529, STATUS_HYPERDRIVE_KEPT);
    m.groups.push_back(buoy(m, "Kessin", REGION_CONVOY, REGION_DEPOT, 150, -300, 0));
    m.groups.push_back(buoy(m, "Convoy", REGION_DEPOT, REGION_CONVOY, 0, 0, 0));
    std::vector<uint8_t> depot = group(m, "Depot", 4, 4, TEAM_FLEET);
    Put8(depot, START_REGION, REGION_DEPOT);
    put_start(depot, 5, 560, 0);
    m.groups.push_back(depot);
    m.groups.push_back(backdrop(m, "0.8 0.9 1.0", BACKDROP_SUN, TEXT_INTENSITY, "1.1", REGION_DEPOT, 300, 400, 300));
    m.groups.push_back(backdrop(m, "Kessin moon", BACKDROP_PLANET, TEXT_SCALE, "1.5", REGION_DEPOT, -150, 500, 60));

    m.messages.push_back(
        {0, message(m, "Raiders out of hyperspace! Protect the Mule.", CONDITION_ARRIVED, GROUP_RAIDERS, AMOUNT_ANY)});
    m.messages.push_back(
        {1, message(m, "Mule: we are under fire, Alpha!", CONDITION_ATTACKED, GROUP_MULE, AMOUNT_ANY)});
    m.messages.push_back(
        {2, message(m, "All raiders down. Well flown, Alpha.", CONDITION_DESTROYED, GROUP_RAIDERS, AMOUNT_ALL)});
    // Five seconds in, before the raiders come: where the buoy leads.
    std::vector<uint8_t> to_depot =
        message(m, "Vessa: the buoy on the Mule's course jumps to Kessin depot.", CONDITION_ALWAYS, 0, AMOUNT_ALL);
    Put8(to_depot, 138, 5);
    m.messages.push_back({3, to_depot});

    // The fleet wins by destroying every raider and fails when the Mule is lost.
    // Its bonus (250 points) is the corvettes' arrival, which the goals page lists by genus name.
    std::vector<uint8_t> bonus = team_goal(m, CONDITION_UNUSED, 0, 1);
    put_trigger(bonus, 0, CONDITION_ARRIVED, VARIABLE_GENUS, GENUS_SUBJECT_CORVETTES, AMOUNT_ALL);
    m.goals[TEAM_FLEET] = {team_goal(m, CONDITION_DESTROYED, GROUP_RAIDERS, 8, GROUP_MARAUDER),
                           team_goal(m, CONDITION_DESTROYED, GROUP_MULE, 0), bonus};
    m.goals[TEAM_RAIDERS] = {team_goal(m, CONDITION_UNUSED, 0, 0), team_goal(m, CONDITION_UNUSED, 0, 0),
                             team_goal(m, CONDITION_UNUSED, 0, 0)};
    hostile_teams(m, "Fleet", "Raiders");
    const char *team_texts[6] = {"Every raider is destroyed.",
                                 "The Mule flies on to Vessa Station.",
                                 "The Mule is lost.",
                                 "Alpha flight, return to base.",
                                 "",
                                 ""};
    for (int k = 0; k < 6; ++k) PutText(m.teams[TEAM_FLEET], 34 + 64 * (size_t)k, team_texts[k]);

    m.goalTexts.assign(m.groups.size() * 24, "");
    // A group's texts by goal x 3 + state: the loss goal met.
    m.goalTexts[GROUP_ALPHA * 24 + 1] = "Your Kestrel was lost";
    m.globalGoalTexts.assign(840, "");
    // A team's texts by (category x 4 + condition) x 4 + state: open 0, done 1.
    m.globalGoalTexts[0] = "Destroy every raider";
    m.globalGoalTexts[1] = "Every raider destroyed";
    m.globalGoalTexts[4] = "Destroy the Marauder";
    m.globalGoalTexts[5] = "The Marauder destroyed";
    m.globalGoalTexts[16] = "Do not lose the Mule";
    m.orderTexts.assign(m.groups.size() * 16, "");
    m.orderTexts[0] = "Guard the Mule";
    m.orderTexts[16] = "Fly to Vessa Station";
    m.orderTexts[32] = "Take the Mule";
    m.orderTexts[48] = "Take the Mule";
    m.orderTexts[64] = "Guard the convoy";
    m.orderTexts[16 * GROUP_SCOUT] = "Watch the convoy";
    m.orderTexts[16 * GROUP_BETA] = "Meet the raiders";
    briefing(m, number);
    m.textTail = formats::MissionTextTail(
        "The raiders are scattered and the Mule is safe. The fleet's fuel reaches Vessa Station on time.",
        "The Mule was lost with its cargo.#Stay close to the freighter and take the raiders that go for it first.",
        description(number));
    return formats::MissionBytes(m);
}

// The obstacle course's mission (melee 66): the player's Alpha at the course's start, the shuttle
// that takes Botrix home, and the last group, which the course takes for its own parts, holding
// Botrix, whom modes 6 and 7 put on its perch. No raiders and no goals: the race is the mission.
std::vector<uint8_t> DemoMission_Course(void)
{
    enum { CRAFT_SHUTTLE = 17, CRAFT_BOTRIX = 18 };  // object types 50 and 209 in the type data
    formats::MissionFile m = formats::MissionEmpty(18);
    PutText(m.header, 18, "Salvage yard");
    std::vector<uint8_t> alpha = group(m, "Alpha", 1, 1, TEAM_FLEET);
    Put8(alpha, 122, 99);
    Put8(alpha, 125, 1);
    put_start(alpha, 0, 16, 0);  // behind the first ring, which stands at the origin
    m.groups.push_back(alpha);
    std::vector<uint8_t> shuttle = group(m, "Lifter", CRAFT_SHUTTLE, 1, TEAM_FLEET);
    put_start(shuttle, 12, 0, -24);
    put_order(shuttle, 0, ORDER_HOLD, 0, VARIABLE_GROUP, GROUP_ALPHA, VARIABLE_GROUP, GROUP_ALPHA);
    m.groups.push_back(shuttle);
    std::vector<uint8_t> yard = group(m, "Yard", CRAFT_BOTRIX, 1, TEAM_FLEET);
    put_start(yard, -12, 0, -24);
    put_order(yard, 0, ORDER_HOLD, 0, VARIABLE_GROUP, GROUP_ALPHA, VARIABLE_GROUP, GROUP_ALPHA);
    m.groups.push_back(yard);
    for (int t = 0; t < 2; ++t) {
        m.goals[t] = {team_goal(m, CONDITION_UNUSED, 0, 0), team_goal(m, CONDITION_UNUSED, 0, 0),
                      team_goal(m, CONDITION_UNUSED, 0, 0)};
        std::vector<uint8_t> team = formats::MissionTeamRecord();
        PutText(team, 0, t ? "Yard" : "Fleet");
        m.teams[t] = team;
    }
    m.goalTexts.assign(m.groups.size() * 24, "");
    m.globalGoalTexts.assign(840, "");
    m.orderTexts.assign(m.groups.size() * 16, "");
    m.orderTexts[0] = "Fly the course";
    m.orderTexts[16] = "Wait for Botrix";
    m.textTail = formats::MissionTextTail("The course is flown.", "The course is not flown.#Keep to the rings.");
    return formats::MissionBytes(m);
}

// The battle station (mission kind 5): Alpha flies into the station's tunnel with Beta's two
// Kestrels, the reactor assault group, and a captured raider that the station's crew flies behind
// them; the tunnel's sets, props and chambers are the station's own, and the last fourteen groups
// only lend it their roles (core room, placeholders, scripted objects, props and containers,
// core, tripod gun, focus chamber, tank lights, the bent tubes and tank pipes, the lenses). The
// flight ends at the tunnel's exit.
std::vector<uint8_t> DemoMission_Station(void)
{
    enum { GROUP_ASSAULT = 1, TEAM_STATION = 1, CRAFT_WARHEAD_FIGHTER = 8 };
    formats::MissionFile m = formats::MissionEmpty(18);
    PutText(m.header, 18, "Into the station");
    Put8(m.header, 9130, 5);    // the battle station
    Put8(m.header, 9132, 15);   // a quarter of an hour
    Put8(m.header, 9137, 'b');  // long briefing blocks
    // Alpha's fighters carry heavy warheads (code 3, type 287) for the reactor core.
    std::vector<uint8_t> alpha = group(m, "Alpha", CRAFT_WARHEAD_FIGHTER, 1, TEAM_FLEET);
    Put8(alpha, 110, 3);
    Put8(alpha, 125, 1);
    // Far enough out that the camera's swing into the cockpit (about 3.4 s at the start's speed)
    // is over before the entrance: the swing runs only while the entrance is the current segment,
    // and until it ends the craft flies straight on, out of the bending tunnel.
    put_start(alpha, 0, 100, 0);
    m.groups.push_back(alpha);
    std::vector<uint8_t> beta = group(m, "Beta", 1, 2, TEAM_FLEET);
    Put8(beta, 114, 3);
    put_start(beta, 0, 20, 0);
    put_order(beta, 0, ORDER_HOLD, FULL_THROTTLE, 0, 0, 0, 0);
    m.groups.push_back(beta);
    std::vector<uint8_t> raider = group(m, "Raider", 2, 1, TEAM_STATION);
    put_start(raider, 0, 40, 0);
    put_order(raider, 0, ORDER_HOLD, FULL_THROTTLE, 0, 0, 0, 0);
    m.groups.push_back(raider);
    static const char *const roles[14] = {"Blue bent tube", "Blue tank pipe", "Focus lens",    "Red tank pipe",
                                          "Red bent tube",  "Gray bent tube", "Tank lights",   "Focus chamber",
                                          "Tripod gun",     "Reactor core",   "Station props", "Station objects",
                                          "Tunnel",         "Reactor room"};
    for (const char *role : roles) {
        std::vector<uint8_t> g = group(m, role, 4, 1, TEAM_STATION);
        put_start(g, 0, -400, 0);
        m.groups.push_back(g);
    }
    for (int t = 0; t < 2; ++t)
        m.goals[t] = {team_goal(m, CONDITION_UNUSED, 0, 0), team_goal(m, CONDITION_UNUSED, 0, 0),
                      team_goal(m, CONDITION_UNUSED, 0, 0)};
    hostile_teams(m, "Fleet", "Station");
    m.goalTexts.assign(m.groups.size() * 24, "");
    m.globalGoalTexts.assign(840, "");
    m.orderTexts.assign(m.groups.size() * 16, "");
    m.orderTexts[0] = "Fly through the station";
    m.orderTexts[16 * GROUP_ASSAULT] = "Follow Alpha";
    m.textTail = formats::MissionTextTail("Alpha flight came out of the station.",
                                          "Alpha flight was lost in the station.#Keep to the middle of the tunnel.",
                                          "Into the station: fly its tunnel to the end.#Fly the tunnel$Stay alive");
    return formats::MissionBytes(m);
}

// The melee list's first mission (format 17): two flights with a human pilot's place each, Gold
// and Crimson, and the Crimson's drones, all fighting from the start at the old buoy.
std::vector<uint8_t> DemoMission_MeleeBuoy(void)
{
    formats::MissionFile m = formats::MissionEmpty(17);
    PutText(m.header, 18, "The old buoy");
    struct Flight {
        const char *name;
        int craft, count, team, player, x;
    };
    const Flight flights[] = {{"Gold", 1, 2, TEAM_FLEET, 1, 0},
                              {"Crimson", 2, 2, TEAM_RAIDERS, 2, 120},
                              {"Drones", 2, 2, TEAM_RAIDERS, 0, 160}};
    for (const Flight &f : flights) {
        std::vector<uint8_t> g = group(m, f.name, f.craft, f.count, f.team);
        Put8(g, 125, f.player);
        put_start(g, f.x, f.team == TEAM_FLEET ? 0 : -60, 0);
        put_order(g, 0, ORDER_ATTACK, FULL_THROTTLE, VARIABLE_TEAM, 1 - f.team, 0, 0);
        m.groups.push_back(g);
    }
    for (int t = 0; t < 2; ++t)
        m.goals[t] = {team_goal(m, CONDITION_DESTROYED, t == TEAM_FLEET ? 1 : 0, 8),
                      team_goal(m, CONDITION_UNUSED, 0, 0), team_goal(m, CONDITION_UNUSED, 0, 0)};
    hostile_teams(m, "Gold", "Crimson");
    m.goalTexts.assign(m.groups.size() * 24, "");
    m.globalGoalTexts.assign(840, "");
    m.orderTexts.assign(m.groups.size() * 16, "");
    m.textTail = formats::MissionTextTail("The other flight is gone.", "Your flight is gone.#Keep your wingman close.",
                                          "A melee at the old buoy: the Gold and the Crimson flights meet where "
                                          "the convoys once waited, and the [Crimson] have brought drones.#Destroy "
                                          "the other flight$Stay alive");
    return formats::MissionBytes(m);
}

// The melee list's second mission, in the old format 12 of the first tours: Blue against Grey,
// one human pilot's place on each side. Its records are the old ones, its description the last
// 1,024 bytes.
std::vector<uint8_t> DemoMission_MeleeFrontier(void)
{
    enum {
        OLD_CRAFT = 82,
        OLD_COUNT = 83,
        OLD_IFF = 87,
        OLD_TEAM = 88,
        OLD_SKILL = 89,
        OLD_PLAYER = 100,
        OLD_ARRIVAL = 110,  // the first arrival trigger
        OLD_ORDERS = 162,   // 82 bytes an order
        OLD_START_X = 1126,
        OLD_START_Y = 1170,
        OLD_START_Z = 1214,
        OLD_START_ON = 1258,
        DESCRIPTION_BYTES = 1024,
    };
    formats::MissionFile m = formats::MissionEmpty(12);
    PutText(m.header, 18, "Frontier");
    struct Flight {
        const char *name;
        int craft, count, team, player, y;
    };
    const Flight flights[] = {{"Blue", 1, 1, TEAM_FLEET, 1, 0}, {"Grey", 2, 2, TEAM_RAIDERS, 2, -80}};
    for (const Flight &f : flights) {
        std::vector<uint8_t> g = formats::MissionGroupRecord(m);
        PutText(g, 0, f.name);
        Put8(g, OLD_CRAFT, f.craft), Put8(g, OLD_COUNT, f.count), Put8(g, OLD_SKILL, 2);
        Put8(g, OLD_IFF, f.team), Put8(g, OLD_TEAM, f.team), Put8(g, OLD_PLAYER, f.player);
        put_trigger(g, OLD_ARRIVAL, CONDITION_ALWAYS, VARIABLE_GROUP, 0, AMOUNT_ALL);
        Put8(g, OLD_ORDERS, ORDER_ATTACK), Put8(g, OLD_ORDERS + 1, FULL_THROTTLE);
        Put8(g, OLD_ORDERS + 6, VARIABLE_TEAM), Put8(g, OLD_ORDERS + 8, 1 - f.team), Put8(g, OLD_ORDERS + 10, 1);
        Put16(g, OLD_START_X, 0), Put16(g, OLD_START_Y, f.y), Put16(g, OLD_START_Z, 0), Put16(g, OLD_START_ON, 1);
        m.groups.push_back(g);
    }
    for (int t = 0; t < 2; ++t) {
        std::vector<uint8_t> goal = formats::MissionGoalRecord(m);
        for (size_t unused : {0u, 4u, 11u, 15u}) Put8(goal, unused, CONDITION_UNUSED);
        m.goals[t] = {goal};
    }
    hostile_teams(m, "Blue", "Grey");
    m.goalTexts.assign(m.groups.size() * 24, "");
    m.globalGoalTexts.assign(840, "");
    const std::string text =
        "An exercise of the frontier days, kept in the simulator since the first tours: one "
        "Kestrel against a pair of Corsairs.#Outfly the Grey pair";
    m.textTail.assign(DESCRIPTION_BYTES, 0);
    memcpy(m.textTail.data(), text.data(), text.size());
    return formats::MissionBytes(m);
}
