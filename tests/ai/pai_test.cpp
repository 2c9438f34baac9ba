// The AI step over small worlds: who thinks, plan runs and switches, plan starts by target kind,
// controller links, the seed swap, and the approximate range.
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "ai/pai.h"
#include "ai/pai_targets.h"
#include "ai/paiman.h"
#include "ai/paiorder.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "support/flight_world.h"
#include "support/scratch_dir.h"

namespace {

using namespace flight_world;

// Drives the AI step with order handlers and manoeuvre starts replaced by recorders, so a case
// sees which orders ran and how often a plan began. The fixture saves the two handler tables,
// installs the recorders, loads a small plan file and restores the tables afterwards. Cases then
// set up craft in numbered slots, call pai_UpdateAllCraftAI or start a plan directly, and read the
// craft records, g_calls and g_starts. These order codes are both indexes into g_orderTable and
// the values recorded. The last three tests run without the fixture, so they open and reset the
// world themselves.
enum { ORDER_UNDER_ATTACK = 2, ORDER_STILL_ATTACK = 3, ORDER_SHOOT = 5, ORDER_GUNNER = 6, ORDER_ALWAYS = 17 };
enum { ORDER_CHECK_ESCORT = 18, ORDER_SET_VARIABLE = 43, ORDER_FREE_SLOT = 44 };

// A row holds a name, a target kind, a manoeuvre and then pairs of order and next plan, closed by
// NULLORDR. In chainpln the first pair fires into nullpln, the second moves to nextpln and the
// third must stay untried. rollapln and rollbpln lead to one another, so they can go on switching.
// homepln and hyperspacepln have equal rows, so a different outcome comes from the plan's
// identity.
const char *const kPlanText =
    "nullpln NULLTARGET NULLMANR NULLORDR\n"
    "variablepln NULLTARGET NULLMANR NULLORDR\n"
    "startpln NULLTARGET NULLMANR ALWAYSORDR nextpln NULLORDR\n"
    "nextpln NULLTARGET ATTACKMANR NULLORDR\n"
    "keeppln NULLTARGET NULLMANR NULLORDR\n"
    "chainpln NULLTARGET NULLMANR UNDERATTACKORDR nullpln ALWAYSORDR nextpln STILLATTACKORDR keeppln NULLORDR\n"
    "varpln NULLTARGET NULLMANR ORDERSWITCHORDR variablepln NULLORDR\n"
    "freepln NULLTARGET NULLMANR KILLSELFORDR keeppln ALWAYSORDR nextpln NULLORDR\n"
    "rollapln NULLTARGET NULLMANR FIGHTERSHOOTORDR rollbpln NULLORDR\n"
    "rollbpln NULLTARGET DIVEMANR FIGHTERSHOOTORDR rollapln NULLORDR\n"
    "escortldr1pln NULLTARGET NULLMANR ALWAYSORDR nextpln NULLORDR\n"
    "locapln LOCATARGET NULLMANR NULLORDR\n"
    "locbpln LOCBTARGET NULLMANR NULLORDR\n"
    "primarypln PRIMARYTARGET NULLMANR NULLORDR\n"
    "homepln HOMETARGET NULLMANR NULLORDR\n"
    "hyperspacepln HOMETARGET NULLMANR NULLORDR\n"
    "cruisepln NORMALTARGET CRUISEMANR NULLORDR\n"
    "*\n";

// An empty world empties the plan table: a world re-opened inside a case loads the plans again.
void reload_test_plans()
{
    // A failed ASSERT leaves this helper but not the test that called it, so the caller carries on
    // without test plans.
    ASSERT_EQ(pai_loadplans("aitest"), 1);
    pai_cacheBuiltinPlanIds();
}

std::vector<int> g_calls;  // order codes in the order their handlers ran
// Zero means that set_variable leaves the context's variable plan alone.
uint8_t g_variableChoice;

// Passes the handler's answer through unchanged, so a handler can record itself and answer in one
// line. Non-zero means the order fires and its transition is taken.
int32_t record(int code, int32_t fires)
{
    g_calls.push_back(code);
    return fires;
}
int32_t under_attack(void) { return record(ORDER_UNDER_ATTACK, 1); }
int32_t still_attack(void) { return record(ORDER_STILL_ATTACK, 1); }
int32_t always(void) { return record(ORDER_ALWAYS, 1); }
int32_t gunner(void) { return record(ORDER_GUNNER, 0); }
int32_t check_escort(void) { return record(ORDER_CHECK_ESCORT, 0); }
// The draw makes the answer depend on the generator's seed at the moment of the call, which is
// what the replay test needs to tell seeds apart.
int32_t shoot(void) { return record(ORDER_SHOOT, (int32_t)(GameRand() & 1)); }
int32_t set_variable(void)
{
    // Without a choice the context keeps the nullpln it was set up with, and varpln then ends in
    // nullpln.
    if (g_variableChoice) g_paiContext.variablePlanId = g_variableChoice;
    return record(ORDER_SET_VARIABLE, 1);
}
int32_t free_slot(void)
{
    // Clearing the type frees the slot while its own plan is running. The answer 0 takes no
    // transition, so what ends the run is the freed slot and not a switch.
    g_paiContext.craftObject->objectType = 0;
    return record(ORDER_FREE_SLOT, 0);
}
int g_starts;
void count_start(void) { g_starts++; }

// Ids are looked up by name when needed, so the cases don't depend on the order of rows in the
// plan text.
uint8_t plan(const char *name) { return pai_findplanbyname(name); }

class Ai : public World {
   protected:
    // Sized like the live tables, because the restoring copies use the size of these arrays.
    AiOrderHandler saved_orders[PAI_ORDER_NAMES];
    AiManeuverInit saved_starts[PAI_MANEUVER_NAMES];

    void SetUp() override
    {
        World::SetUp();
        // The tables must be copied before the first recorder goes in, or TearDown would put
        // recorders back.
        memcpy(saved_orders, g_orderTable, sizeof saved_orders);
        memcpy(saved_starts, g_maneuverInitTable, sizeof saved_starts);
        g_orderTable[ORDER_UNDER_ATTACK] = under_attack;
        g_orderTable[ORDER_STILL_ATTACK] = still_attack;
        g_orderTable[ORDER_ALWAYS] = always;
        g_orderTable[ORDER_GUNNER] = gunner;
        g_orderTable[ORDER_CHECK_ESCORT] = check_escort;
        g_orderTable[ORDER_SHOOT] = shoot;
        g_orderTable[ORDER_SET_VARIABLE] = set_variable;
        g_orderTable[ORDER_FREE_SLOT] = free_slot;
        // With the whole table replaced, starting a manoeuvre does nothing but count, whichever
        // one the plan names.
        for (AiManeuverInit &f : g_maneuverInitTable) f = count_start;
        g_calls.clear();
        g_variableChoice = 0;
        g_starts = 0;
        const std::string folder = velmora_test::ScratchGameData("ai", false);
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the loader opens it. Binary mode keeps the line ends as written.
        std::ofstream(folder + "/aitest.pln", std::ios::binary) << kPlanText;
        ASSERT_EQ(pai_loadplans("aitest"), 1);
        pai_cacheBuiltinPlanIds();
        mission_group(0, 1, 0);
    }
    void TearDown() override
    {
        // The tables are global to the process, so recorders left here would run in later suites
        // too.
        memcpy(g_orderTable, saved_orders, sizeof saved_orders);
        memcpy(g_maneuverInitTable, saved_starts, sizeof saved_starts);
        World::TearDown();
    }

    // Hides the world helper of the same name and takes a plan name in place of an id. The
    // qualified call inside is needed, because the plain name would find this method again.
    static CraftRecord *ai_craft(int32_t slot, const char *plan_name, int32_t interval = 236)
    {
        return flight_world::ai_craft(slot, plan(plan_name), interval);
    }
    static void start_plan(int32_t slot, const char *plan_name) { start_plan_id(slot, plan(plan_name)); }
    // Begins a plan without running an order. The plan id is written first because the context is
    // built from it, and the context and current craft must both be in place before the plan is
    // applied. Taking an id also reaches rows that have no name.
    static void start_plan_id(int32_t slot, uint8_t plan_id)
    {
        crafts[slot].ai.planId = plan_id;
        pai_setupcraftcontext(slot);
        g_curCraft = &crafts[slot];
        pai_ApplyPendingPlanTargetAndManeuver(slot);
    }
};

TEST_F(Ai, ASwitchStaggersTheCountdownBySlot)
{
    // Slot 13 contributes 5, its low three bits: 5 x 236 / 8 is 147.5, cut to 147. The step then
    // adds the interval, which gives 383.
    CraftRecord *c = ai_craft(13, "startpln", 236);
    // Planted values, so that the forgotten attacker shows up as a change after the switch.
    c->lastAttacker = 9, c->lastHitSecond = 40, c->lastHitBySlot = 9;
    pai_UpdateAllCraftAI();
    // The unary plus passes a promoted copy instead of a reference to the field, and byte-sized
    // fields print as numbers when the check fails.
    EXPECT_EQ(+(c->ai.planId), plan("nextpln"));
    EXPECT_EQ(+(c->ai.thinkCountdown), 147 + 236) << "5 x 236 / 8 from the start, the interval from the step";
    // 12 is the code that ATTACKMANR in nextpln's row loads as.
    EXPECT_EQ(+(c->ai.maneuver), 12);
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(+(c->lastAttacker), -1);
    EXPECT_EQ(+(c->lastHitSecond), 0);
    EXPECT_EQ(+(c->lastHitBySlot), 0xFFFF);
    g_calls.clear();
    pai_UpdateAllCraftAI();
    EXPECT_TRUE(g_calls.empty()) << "a craft whose countdown runs does not think";
}

TEST_F(Ai, PlanRuns)
{
    struct Case {
        const char *what, *plan;
        // Used as a yes or no: any non-zero value makes the case choose keeppln.
        uint8_t variable;  // plan an order puts in variablePlanId, 0 none
        const char *after;
        std::vector<int> calls;
    } cases[] = {
        {"nullpln firing goes on; after a switch no transition is tried",
         "chainpln",
         0,
         "nextpln",
         {ORDER_UNDER_ATTACK, ORDER_ALWAYS}},
        {"variablepln starts the context's variable plan", "varpln", 5, "keeppln", {ORDER_SET_VARIABLE}},
        {"variablepln without a choice starts nullpln", "varpln", 0, "nullpln", {ORDER_SET_VARIABLE}},
        {"a freed slot ends the run", "freepln", 0, "freepln", {ORDER_FREE_SLOT}},
        {"a plan without transitions runs no order", "keeppln", 0, "keeppln", {}},
    };
    for (const Case &k : cases) {
        g_calls.clear();
        // Slot 2 is set up afresh for each case, as the run before may have started a countdown or
        // freed the slot.
        CraftRecord *c = ai_craft(2, k.plan);
        g_variableChoice = k.variable ? plan("keeppln") : 0;
        pai_UpdateAllCraftAI();
        // The comparison covers order and number of calls, so a transition tried after the switch
        // would fail it.
        EXPECT_EQ(g_calls, k.calls) << k.what;
        EXPECT_EQ(+(c->ai.planId), plan(k.after)) << k.what;
    }
}

TEST_F(Ai, WhoThinks)
{
    struct Case {
        const char *what;
        // Changes the finished craft just before the step. The lambdas capture nothing, so they
        // convert to plain function pointers.
        void (*shape)(ObjectSlot *, CraftRecord *);
        std::vector<int> calls;
        // 383 is the stagger of 147 plus the interval, 236 the interval alone, and 0 a countdown
        // left where it stood. The player's AI pilot runs its plan and still stays at 0.
        int32_t countdown;  // after the step; interval 236, no switch unless the plan runs
    } cases[] = {
        {"computer craft", [](ObjectSlot *, CraftRecord *) {}, {ORDER_ALWAYS}, 383},
        {"countdown above 0", [](ObjectSlot *, CraftRecord *c) { c->ai.thinkCountdown = 1; }, {}, 1},
        {"moving off normal flight", [](ObjectSlot *o, CraftRecord *) { o->mobileObject->motionClass = 3; }, {}, 0},
        {"leaving", [](ObjectSlot *, CraftRecord *c) { c->state = 3; }, {}, 0},
        {"gone", [](ObjectSlot *, CraftRecord *c) { c->state = 4; }, {}, 0},
        {"AI pilot of a player",
         [](ObjectSlot *o, CraftRecord *) {
             o->ownerPlayer = 1;
             g_players[1].aiControl = 1;
         },
         {ORDER_ALWAYS},
         0},
        {"player flying", [](ObjectSlot *o, CraftRecord *) { o->ownerPlayer = 1; }, {}, 236},
        {"player with auto-gunner turrets",
         [](ObjectSlot *o, CraftRecord *c) {
             o->ownerPlayer = 1;
             o->genus = 1;
             g_players[1].turretMode = 1;
             c->weaponCount = 3;
             c->weapon[0].kind = 4, c->weapon[0].turretTarget = 7;   // busy
             c->weapon[1].kind = 3, c->weapon[1].turretTarget = -1;  // no turret
             c->weapon[2].kind = 5, c->weapon[2].turretTarget = -1;
             // Planted so that the end of the loop can see it reset to -1 by the gunner run.
             c->lastAttacker = 12;
         },
         {ORDER_GUNNER},
         236},
        {"auto-gunner in a gunner seat",
         [](ObjectSlot *o, CraftRecord *c) {
             o->ownerPlayer = 1;
             o->genus = 1;
             g_players[1].turretMode = 1;
             // The seat is the point of this case: the free turret would get a gunner run if the
             // player were not sitting at a gun.
             g_players[1].seat = 1;
             c->weaponCount = 1;
             c->weapon[0].kind = 5, c->weapon[0].turretTarget = -1;
         },
         {},
         236},
        {"player escorting checks the escort first",
         [](ObjectSlot *o, CraftRecord *c) {
             o->ownerPlayer = 1;
             g_players[1].aiControl = 1;
             // The order's plan asks for the escort check, not the running plan, which is still
             // startpln.
             c->ai.orderPlanId = plan("escortldr1pln");
         },
         {ORDER_CHECK_ESCORT, ORDER_ALWAYS},
         0},
    };
    for (const Case &k : cases) {
        // Player settings and slot changes from the last case must not carry over. Opening the
        // world also empties the plan table, so the plans have to be loaded before ai_craft looks
        // one up.
        open_world();
        reload_test_plans();
        mission_group(0, 1, 0);
        g_calls.clear();
        CraftRecord *c = ai_craft(13, "startpln");
        k.shape(&table[13], c);
        pai_UpdateAllCraftAI();
        EXPECT_EQ(g_calls, k.calls) << k.what;
        EXPECT_EQ(+(c->ai.thinkCountdown), k.countdown) << k.what;
        // Picks out the turret case by its expected calls, the one that planted an attacker.
        if (k.calls == std::vector<int>{ORDER_GUNNER}) {
            EXPECT_EQ(+(c->lastAttacker), -1) << k.what;
        }
    }
}

TEST_F(Ai, TheCraftRangeEndIsReadAfterEveryCraft)
{
    ai_craft(1, "startpln");
    ai_craft(6, "startpln");
    // Leaves slot 6 outside the range when the step begins, with slot 1 inside.
    g_activeRegionCraftObjectSlotEnd = 4;
    // Slot 1 thinks first and raises the end to 8. Slot 6 is reached if the loop reads the end
    // again, and missed if it kept the 4 it started with.
    g_orderTable[ORDER_ALWAYS] = [](void) -> int32_t {
        g_activeRegionCraftObjectSlotEnd = 8;  // as if the plan had made an object
        return always();
    };
    pai_UpdateAllCraftAI();
    EXPECT_EQ(+(crafts[6].ai.planId), plan("nextpln"));
}

TEST_F(Ai, PlanStartByTargetKind)
{
    FlightGroup *g = &g_missionFlightGroups[0];
    struct Case {
        const char *what, *plan;
        // The four point fields are enabled flags, captured is the craft's flag.
        int start2, start3, waypoint0, waypoint3, captured;
        // For group 0, 0x8000 + n names start point n and 0x8004 + n names waypoint n, so waypoint
        // 3 is 0x8007. 0xFFFF is no target.
        uint16_t target;
    } cases[] = {
        {"LOCA", "locapln", 0, 0, 0, 0, 0, 0x8002},
        {"LOCB at the current waypoint", "locbpln", 0, 0, 1, 1, 0, 0x8007},
        {"LOCB at waypoint 0", "locbpln", 0, 0, 1, 0, 0, 0x8004},
        {"LOCB without waypoints", "locbpln", 0, 0, 0, 0, 0, 0x8000},
        {"PRIMARY with start point 2", "primarypln", 1, 0, 0, 0, 0, 0x8002},
        {"PRIMARY without", "primarypln", 0, 0, 0, 0, 0, 0x8000},
        {"HOME by start point 3", "homepln", 1, 1, 0, 0, 0, 0x8003},
        {"HOME without start point 3", "homepln", 1, 0, 0, 0, 0, 0x8000},
        {"HOME of a captured craft", "homepln", 1, 1, 0, 0, 1, 0x8002},
        {"HOME of a captured craft without start point 2", "homepln", 0, 1, 0, 0, 1, 0x8003},
        {"hyperspace at the waypoint", "hyperspacepln", 1, 1, 1, 1, 0, 0x8007},
        {"hyperspace without it", "hyperspacepln", 1, 1, 1, 0, 0, 0xFFFF},
    };
    for (const Case &k : cases) {
        mission_group(0, 1, 0);
        // The fourth value is the enabled flag. The coordinates differ from point to point, so
        // aiming at the wrong one shows in the aim checks.
        g->startPoints[2] = {10, 20, 30, (int16_t)k.start2};
        g->startPoints[3] = {-5, 6, 7, (int16_t)k.start3};
        // The second index is the order slot and must agree with the orderSlot of 1 given to the
        // craft below.
        g->orders[0][1].waypoints[0] = {1, 2, 3, (int16_t)k.waypoint0};
        g->orders[0][1].waypoints[3] = {4, 5, 6, (int16_t)k.waypoint3};
        CraftRecord *c = ai_craft(5, "keeppln");
        c->ai.orderSlot = 1;
        c->ai.waypointIndex = 3;
        // Both are set beforehand, since the start has to clear them along with choosing the
        // target.
        c->ai.targetSignature = 7, c->ai.targetPicked = 1;
        c->capturedFlag = (uint8_t)k.captured;
        start_plan(5, k.plan);
        EXPECT_EQ(+(c->ai.target), k.target) << k.what;
        EXPECT_EQ(+(c->ai.targetSignature), 0) << k.what;
        EXPECT_EQ(+(c->ai.targetPicked), 0) << k.what;
        // With nothing to aim at there is no point to resolve, so the case ends after comparing
        // with the craft's position.
        if (k.target == 0xFFFF) {
            EXPECT_EQ(+(c->ai.aimX), table[5].worldX) << k.what << ": the craft's own position";
            continue;
        }
        // Resolves the expected reference separately and leaves its place in worldlocx, worldlocy
        // and worldlocz for the three comparisons.
        Mission_ResolveObjectOrMissionPointWorldLoc(k.target, 0, 0, 1);
        EXPECT_EQ(+(c->ai.aimX), worldlocx) << k.what;
        EXPECT_EQ(+(c->ai.aimY), worldlocy) << k.what;
        EXPECT_EQ(+(c->ai.aimZ), worldlocz) << k.what;
    }
}

TEST_F(Ai, PlanStartKeepsOrStartsTheManoeuvre)
{
    // Target kind 255 keeps target and aim but still restarts the manoeuvre and the countdown.
    CraftRecord *c = ai_craft(3, "keeppln", 80);
    c->ai.target = 0x8001, c->ai.aimX = 55, c->ai.targetSignature = 9;
    c->ai.maneuver = 7, c->ai.maneuverPhase = 2, c->ai.maneuverTicks = 30;
    // nextpln has NULLTARGET, so the target set above survives while ATTACKMANR replaces manoeuvre
    // 7.
    start_plan(3, "nextpln");
    EXPECT_EQ(+(c->ai.target), 0x8001);
    EXPECT_EQ(+(c->ai.aimX), 55);
    EXPECT_EQ(+(c->ai.targetSignature), 9);
    EXPECT_EQ(+(c->ai.maneuver), 12);
    EXPECT_EQ(+(c->ai.maneuverPhase), 0);
    EXPECT_EQ(+(c->ai.maneuverTicks), 0);
    // The stagger alone, 30: no step has run that could add the interval.
    EXPECT_EQ(+(c->ai.thinkCountdown), 3 * 80 / 8);
    // Manoeuvre 255 (a row without code) keeps the running one.
    c->ai.maneuverPhase = 2;
    // The case rests on row 200 being empty, so it stops here if the plan text ever grows that
    // far.
    ASSERT_EQ(+(g_planTable[200].name[0]), 0);
    start_plan_id(3, 200);
    EXPECT_EQ(+(c->ai.maneuver), 12);
    EXPECT_EQ(+(c->ai.maneuverPhase), 2);
    // Cruise becomes orbit for genus 19 and 9 with waypoint 0 of the order set.
    struct Case {
        uint8_t genus;
        int16_t waypoint0;
        uint8_t maneuver;
    } cases[] = {{19, 1, 34}, {9, 1, 34}, {19, 0, 6}, {1, 1, 6}};
    // Orbit, 34, takes both conditions: genus 19 with the waypoint off stays at cruise, 6, and so
    // does genus 1 with it on.
    for (const Case &k : cases) {
        table[3].genus = k.genus;
        g_missionFlightGroups[0].orders[0][0].waypoints[0].enabled = k.waypoint0;
        start_plan(3, "cruisepln");
        EXPECT_EQ(+(c->ai.maneuver), k.maneuver) << (int)k.genus << " " << k.waypoint0;
    }
}

TEST_F(Ai, ControllerLinks)
{
    CraftRecord *a = ai_craft(1, "keeppln");
    CraftRecord *b = ai_craft(2, "keeppln");
    // A link is a pointer and the signature the slot had when it was made. Both are set, as a
    // changed signature means the slot now holds something else.
    a->controllingObject = &table[2];
    a->controllerLinkSignature = (int16_t)table[2].signature;
    EXPECT_EQ(pai_GetEffectiveAIController(a), &b->ai);
    // A loop ends at the last craft's own controller.
    b->controllingObject = &table[1];
    // Now craft 1 leads to 2 and 2 back to 1. A walk from either stops at the other instead of
    // going round.
    b->controllerLinkSignature = (int16_t)table[1].signature;
    EXPECT_EQ(pai_GetEffectiveAIController(a), &b->ai);
    EXPECT_EQ(pai_GetEffectiveAIController(b), &a->ai);
    // A guard left standing would cut the next walk short.
    EXPECT_EQ(a->aiRecursionGuard | b->aiRecursionGuard, 0) << "the guards are cleared again";
    // A character record's controller and skill win.
    MobileObjectCharData pilot = {};
    pilot.skill = 0xC000;
    // The record is a local variable, so it has to be unhooked before the test ends.
    table[2].mobileObject->charData = &pilot;
    EXPECT_EQ(pai_GetEffectiveAIController(a), &pilot.ai);
    EXPECT_EQ(pai_GetEffectiveSkillValue(a), 0xC000);
    pai_setupcraftcontext(1);
    EXPECT_EQ(g_paiContext.skillClass, 2);
    EXPECT_EQ(g_paiContext.controller, &pilot.ai);
    table[2].mobileObject->charData = nullptr;
    // A link whose slot changed signature is cleared on first use.
    table[2].signature++;
    a->aiSkill = 0x4000;
    EXPECT_EQ(pai_GetEffectiveSkillValue(a), 0x4000);
    EXPECT_EQ(+(a->controllingObject), nullptr);
    // Sets the pointer again with the old signature, to show that the controller lookup drops a
    // stale link just as the skill lookup did.
    a->controllingObject = &table[2];
    EXPECT_EQ(pai_GetEffectiveAIController(a), &a->ai);
    EXPECT_EQ(+(a->controllingObject), nullptr);
    // A link outside the table (a restored state) counts as none.
    ObjectSlot stray = table[2];
    a->controllingObject = &stray;
    EXPECT_EQ(pai_GetEffectiveAIController(a), &a->ai);
    EXPECT_EQ(pai_GetEffectiveAIController(nullptr), nullptr);
}

// A target pair names an object by either of its targets (or flag 1) or by both; a target of
// variable type 0 names nothing, so a pair of one such target stands on the other alone.
TEST_F(Ai, ATargetPairMatchesByEitherOrBothOfItsTargets)
{
    ai_craft(3, "keeppln");
    // With team 1, type 12 matches value 1 and not 0, while type 21 answers the other way round.
    mobiles[3].team = 1;
    struct Case {
        uint8_t type_a, value_a, or_flag, type_b, value_b;
        int32_t matches;
    } cases[] = {
        {12, 1, 1, 0, 0, 1},  {12, 0, 1, 0, 0, 0},  {12, 0, 1, 12, 1, 1}, {12, 1, 1, 12, 0, 1}, {12, 0, 1, 12, 0, 0},
        {12, 1, 0, 12, 1, 1}, {12, 1, 0, 12, 0, 0}, {12, 0, 0, 12, 1, 0}, {12, 1, 0, 0, 0, 0},  {0, 0, 1, 12, 1, 1},
        {0, 0, 0, 12, 1, 0},  {0, 0, 1, 0, 0, 0},   {21, 0, 1, 0, 0, 1},  {21, 1, 1, 21, 0, 1}, {21, 1, 0, 21, 0, 0},
    };
    // With the flag at 0 both clauses must match, so {12, 1, 0, 0, 0} fails on its empty second
    // clause although the first fits. Any non-zero answer counts as a match.
    for (const Case &k : cases)
        EXPECT_EQ(pai_ObjectMatchesTargetPair(3, k.type_a, k.value_a, k.or_flag, k.type_b, k.value_b) != 0, k.matches)
            << "types " << +k.type_a << "/" << +k.type_b << ", values " << +k.value_a << "/" << +k.value_b
            << ", or flag " << +k.or_flag;
}

TEST_F(Ai, ContextOfACraft)
{
    CraftRecord *c = ai_craft(4, "rollbpln");
    CraftRecord *leader = ai_craft(9, "keeppln");
    c->leaderSlot = 9;
    c->aiSkill = 0x8000;
    table[4].region = 0, table[4].flightGroup = 0;
    g_modelTypeTable[4].type_flags = 0x0800;
    EXPECT_EQ(pai_setupcraftcontext(4), 1);
    EXPECT_EQ(g_paiContext.leaderCraft, leader);
    EXPECT_EQ(g_paiContext.skillClass, 1);
    EXPECT_EQ(g_paiContext.planManeuver, 14);
    // The first two entries of a plan's data are its target and manoeuvre, so the cursor starts at
    // the first order.
    EXPECT_EQ(g_paiContext.orderCursor, g_planDataPtrs[plan("rollbpln")] + 2);
    EXPECT_EQ(g_paiContext.variablePlanId, plan("nullpln"));
    // ai_craft puts a slot at 1000 times its number along x.
    EXPECT_EQ(g_paiContext.craftX, 4000);
    // Without a leader the craft counts as its own, so leaderCraft is still set.
    c->leaderSlot = -1;
    pai_setupcraftcontext(4);
    EXPECT_EQ(g_paiContext.leaderCraft, c);
}

// Plans that switch on the generator's draws, over many steps.
std::vector<int> run_world(int32_t steps, int draws_between)
{
    std::vector<int> trace;
    for (int32_t s = 0; s < steps; s++) {
        for (int i = 0; i < draws_between; i++) GameRand();
        const uint16_t seed = g_randSeed;
        pai_UpdateAllCraftAI();
        EXPECT_EQ(g_randSeed, seed) << "the step leaves the world's seed as it was";
        for (int32_t slot = 0; slot < 8; slot++) {
            AiController *ai = &crafts[slot].ai;
            // The step doesn't lower countdowns itself, so the loop plays the clock at 8 per step.
            // A countdown at 0 stays there.
            if (ai->thinkCountdown != 0) ai->thinkCountdown -= 8;
            // The plan id sits above the low 16 bits, which hold the seed. A craft whose generator
            // drifts is noticed even before its plan differs.
            trace.push_back(ai->planId * 65536 + ai->randomSeed);
        }
    }
    return trace;
}

TEST_F(Ai, ReplaysSwitchAlikeWhateverElseDraws)
{
    auto build = [this]() {
        open_world();
        reload_test_plans();
        mission_group(0, 1, 0);
        // The short interval of 29 gives many runs in 60 steps, and the alternate plans keep
        // neighbours in different states.
        for (int32_t slot = 0; slot < 8; slot++) ai_craft(slot, slot & 1 ? "rollapln" : "rollbpln", 29);
    };
    build();
    g_randSeed = 100;
    const std::vector<int> first = run_world(60, 0);
    build();
    // Another world seed and three draws per step: the traces can still agree because the craft
    // draw from seeds of their own.
    g_randSeed = 9000;
    const std::vector<int> second = run_world(60, 3);
    EXPECT_EQ(first, second);
    int switches = 0;
    // Each step adds eight entries, so the entry eight back is the same slot one step earlier.
    for (size_t i = 8; i < first.size(); i++) switches += (first[i] >> 16) != (first[i - 8] >> 16);
    // Two traces without a switch would be equal as well and prove nothing.
    EXPECT_GT(switches, 10) << "the plans do switch";
}

TEST_F(Ai, TheObstacleCourseLeavesEverythingAlone)
{
    for (int32_t slot = 0; slot < 4; slot++) ai_craft(slot, "startpln");
    // A byte copy of the four records, so a write to any field is caught, not just to those a case
    // would name.
    std::vector<uint8_t> before((uint8_t *)crafts, (uint8_t *)(crafts + 4));
    g_obstacleCourseModeActive = 1;
    g_randSeed = 4242;
    pai_UpdateAllCraftAI();
    EXPECT_EQ(g_randSeed, 4242);
    EXPECT_EQ(memcmp(before.data(), crafts, before.size()), 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST(ApproxRange, OfObjectsAndMissionPoints)
{
    open_world();
    struct Case {
        int32_t x, y, z, score;
    } cases[] = {{3, 4, 0, 5}, {0, 0, 10, 10}, {-4, 3, 0, 5}, {10, 2, 3, 12}, {1, 1, 8, 8}};
    place(0, 4, 0, 0, 0, 0);
    for (const Case &k : cases) {
        place(1, 4, 0, k.x, k.y, k.z);
        pai_ObjectRefUpdateApproxRangeScore(0, 1);
        EXPECT_EQ(g_targetRangeScore, k.score) << k.x << " " << k.y << " " << k.z;
        pai_ObjectRefUpdateApproxRangeScore(1, 0);
        EXPECT_EQ(g_targetRangeScore, k.score) << "symmetric";
    }
    // A mission point of group 0: its start point 1 at (1, 0, 0) in mission units.
    mission_group(0, 1, 0);
    g_missionFlightGroups[0].startPoints[1] = {1, 0, 0, 1};
    // One mission unit is 256 world units, so x cancels and the height of 40 is all that remains.
    place(1, 4, 0, 256, 0, 40);
    pai_ObjectRefUpdateApproxRangeScore(1, 0x8001);
    EXPECT_EQ(g_targetRangeScore, 40);
    reset_globals();
}

TEST(Direction, BetweenObjectsMissionPointsAndToTheAimPoint)
{
    open_world();
    mission_group(0, 1, 0);
    g_missionFlightGroups[0].startPoints[1] = {1, 0, 0, 1};  // (256, 0, 0) in world units
    struct Case {
        int32_t x, y, z;  // the second object, the first stands at the origin
        // Heading 0 points along +y and 0x8000 along -y. Pitch counts from straight up: 0 is up,
        // 0x4000 level, 0x8000 down.
        uint16_t heading, pitch;
        uint32_t distance;
    } cases[] = {
        {0, 10, 0, 0, 0x4000, 10}, {0, -10, 0, 0x8000, 0x4000, 10}, {0, 0, 10, 0, 0, 10}, {0, 0, -7, 0, 0x8000, 7}};
    place(0, 4, 0, 0, 0, 0);
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y << " " << k.z);
        place(1, 4, 0, k.x, k.y, k.z);
        ASSERT_EQ(pai_ObjectRefDirectionToObjectRef(0, 1), 1);
        // Straight up or down there is no heading to speak of, so it is compared for level
        // directions alone.
        if (k.z == 0) {
            EXPECT_EQ(trig2_xyangle, k.heading);
        }
        EXPECT_EQ(targetPitch, k.pitch);
        EXPECT_EQ(trig2_polardistance, k.distance);
        pai_ObjectRefDirectionToObjectRef(1, 0);
        // Turning round mirrors the pitch: up, 0, becomes down, 0x8000, and level stays 0x4000.
        EXPECT_EQ(targetPitch, (uint16_t)(0x8000 - k.pitch)) << "the way back";
    }
    place(1, 4, 0, 256, 0, 40);
    ASSERT_EQ(pai_ObjectRefDirectionToObjectRef(0x8001, 1), 1);
    EXPECT_EQ(targetPitch, 0) << "the mission point is resolved";
    EXPECT_EQ(trig2_polardistance, 40u);

    // A marker value: the two failing calls must return 0 and leave the last distance as it was.
    trig2_polardistance = 1234;
    EXPECT_EQ(pai_ObjectRefDirectionToObjectRef(0, OBJECT_SLOT_NONE), 0);
    EXPECT_EQ(pai_ObjectRefDirectionToObjectRef(5, 0), 0) << "a free slot";
    EXPECT_EQ(trig2_polardistance, 1234u);

    CraftRecord *c = ai_craft(2, 0);  // at (2000, 0, 0)
    // The aim point lies 300 along -y from the craft, hence heading 0x8000 and distance 300.
    c->ai.aimX = 2000, c->ai.aimY = -300, c->ai.aimZ = 0;
    pai_setupcraftcontext(2);
    ASSERT_EQ(pai_CalcAnglesToAimPoint(), 1);
    EXPECT_EQ(trig2_xyangle, 0x8000);
    EXPECT_EQ(trig2_polardistance, 300u);
    pai_setupcraftcontext(7);  // no craft there
    EXPECT_EQ(pai_CalcAnglesToAimPoint(), 0);
    reset_globals();
}

TEST(Formation, OfAFlightGroupInTheActiveRegion)
{
    open_world();
    struct Slot {
        int32_t slot;
        uint8_t group;
        int live;
        int changed;
    } slots[] = {{1, 3, 1, 1}, {2, 3, 1, 1}, {3, 4, 1, 0}, {4, 3, 0, 0}, {10, 3, 1, 0}, {20, 3, 1, 0}};
    // Slots 1 and 2 change. 3 is of another group, 4 is free, and 10 stands on the range's end,
    // which is not part of it.
    for (const Slot &k : slots) {
        ai_craft(k.slot, 0);
        table[k.slot].flightGroup = k.group;
        // The freed slot keeps its group and record, so just the cleared type tells the call to
        // pass it by.
        if (!k.live) table[k.slot].objectType = 0;
        crafts[k.slot].formation = 1, crafts[k.slot].formationSpacing = 1;
    }
    g_activeRegionObjectSlotStart = 1;
    g_activeRegionCraftObjectSlotEnd = 10;
    pai_SetFlightGroupFormation(3, 7, 2);
    for (const Slot &k : slots) {
        EXPECT_EQ(+(crafts[k.slot].formation), k.changed ? 7 : 1) << k.slot;
        EXPECT_EQ(+(crafts[k.slot].formationSpacing), k.changed ? 2 : 1) << k.slot;
    }
    reset_globals();
}

}  // namespace
