// The reaction, mission-flow, player-command, inspection and home orders over small worlds, with
// scripted draws.
#include "ai/ai_world.h"
#include "gamedata/model/model_def.h"
#include "host/runtime/random.h"
#include "mission/player.h"

namespace {

using namespace ai_world;

class Reactions : public Ai {
   protected:
    // The craft in slot 2 on its plan's manoeuvre (0), an attacker of group 1 in slot 6.
    CraftRecord *defender()
    {
        CraftRecord *c = fighter(2, 0, 0);
        c->maxSpeed = 100;
        return c;
    }
    // Yaw 0 looks along +y and 0x8000 along -y. An attacker ahead of the craft at the origin
    // therefore needs 0x8000 to point at it, and one behind, at negative y, needs 0.
    CraftRecord *attacker(int32_t x, int32_t y, uint16_t yaw, uint16_t max_speed)
    {
        CraftRecord *a = fighter(6, 1, x, y, 0);
        a->maxSpeed = max_speed;
        table[6].yaw = yaw;
        return a;
    }
};

TEST_F(Reactions, OffItsPlansManeuverACraftIgnoresAttacks)
{
    // Manoeuvre 0 is the one the plan set and 13 is a reaction. In the second pass lastAttacker
    // staying at -1 shows that no attacker was recorded at all, not merely that the manoeuvre was
    // kept.
    for (uint8_t maneuver : {0, 13}) {
        CraftRecord *c = defender();
        attacker(0, 3000, 0x8000, 100);  // ahead, nose at the craft
        c->ai.maneuver = maneuver;
        think_as(2);
        EXPECT_EQ(paiorder_underattackorder(), 0);
        if (maneuver == 0) {
            EXPECT_EQ(+c->lastAttacker, 6);
            // No draw is scripted here, so the reaction chosen may vary; the test can only ask
            // that the manoeuvre is no longer 0.
            EXPECT_NE(+c->ai.maneuver, 0) << "a reaction runs";
        } else {
            EXPECT_EQ(+c->lastAttacker, -1) << "already reacting";
            EXPECT_EQ(+c->ai.maneuver, 13);
        }
    }
}

// With no attacker in reach the search leaves the range of the last hostile fighter it measured,
// past fighters of its own team (here a team that its relation would call hostile), of an
// allied and of a neutral team.
TEST_F(Reactions, TheAttackerSearchLeavesTheRangeOfTheLastHostileFighter)
{
    // Both passes build the same world and expect the same result, because the reference search
    // and the fast one must agree even on the range they leave behind.
    for (int fast = 0; fast < 2; fast++) {
        SCOPED_TRACE(fast ? "fast" : "straightforward");
        paifight_UseReferenceSearches(!fast);
        reopen();
        CraftRecord *c = defender();
        attacker(30000, 0, 0x8000, 100);
        // These three are nearer than the hostile craft at 30000 and sit in higher slots. If one
        // were measured by mistake, its 20000, 25000 or 26000 could stand in place of the 30000.
        fighter(9, 0, 20000);
        fighter(11, 1, 25000), fighter(13, 1, 26000);
        mobiles[11].team = 2, mobiles[13].team = 3;
        // Relation 0 is hostile, 1 allied and 2 neutral. The craft's own team is given 0 on
        // purpose, so that only a check of the team itself, and not of the relation, can leave
        // slot 9 out.
        g_missionTeams[0].relation[0] = 0, g_missionTeams[0].relation[2] = 1, g_missionTeams[0].relation[3] = 2;
        think_as(2);
        // Cleared first so that a range left by the previous pass cannot satisfy the check.
        g_targetRangeScore = 0;
        EXPECT_EQ(paiorder_underattackorder(), 0);
        EXPECT_EQ(+c->lastAttacker, -1);
        EXPECT_EQ(g_targetRangeScore, 30000);
    }
    // The switch is global, so the test ends with the fast search selected, whatever the loop did.
    paifight_UseReferenceSearches(0);
}

TEST_F(Reactions, WarheadsAreSeenWithinTheirReach)
{
    // The reach depends on the warhead type and on the craft's skill. At skill 0 type 280 is seen
    // at 2000 but not at 5000, while type 287 reaches 3 x 2048 = 6144, so 5000 is seen and 6500 is
    // not. At skill 0xC000 type 280 gets that same 6144.
    struct Case {
        uint16_t type;
        uint16_t skill;
        int32_t distance;
        int seen;
    } cases[] = {
        {280, 0, 2000, 1},      {280, 0, 5000, 0}, {287, 0, 5000, 1}, {287, 0, 6500, 0},  // 3 × 2,048
        {280, 0xC000, 6000, 1},                                                           // class 2: 6,144
    };
    for (const Case &k : cases) {
        CraftRecord *c = defender();
        c->aiSkill = k.skill;
        reopen();
        c = defender();
        c->aiSkill = k.skill;
        warhead(33, k.type, 2, 0, k.distance, 0);
        think_as(2);
        paiorder_underattackorder();
        // lastAttacker holds an object slot, so a warhead is recorded in it by its slot, 33, just
        // as a craft is.
        EXPECT_EQ(c->lastAttacker == 33, k.seen) << k.type << " at " << k.distance;
        if (k.seen) {
            EXPECT_EQ(+c->ai.maneuver, 24) << "ahead: turn away";
        }
    }
}

TEST_F(Reactions, TheBearingAndADrawChooseTheReaction)
{
    // Ahead, only a draw strictly above 0x8000 flies head-on; 0x8000 itself already goes to the
    // front table. Behind, speeding away takes both distance and an advantage in speed over the
    // craft's 100: 80 at 0x9000 qualifies, but 150 at 0x9000 or 80 at 0x6000 goes to the side/rear
    // table.
    struct Case {
        const char *what;
        int32_t y;
        uint16_t yaw, attacker_speed, draw;
        uint8_t maneuver;
    } cases[] = {
        {"ahead, draw above 0x8000: head-on", 3000, 0x8000, 100, 0x8001, 9},
        {"ahead, draw at 0x8000: the front table", 3000, 0x8000, 100, 0x8000, 13},
        {"ahead, draw 0x0002: the front table", 3000, 0x8000, 100, 0x0002, 15},
        {"behind at 0x9000, slower: speed away", -0x9000, 0, 80, 0x0000, 16},
        {"behind at 0x9000, faster: the side/rear table", -0x9000, 0, 150, 0x0004, 32},
        {"behind and near: the side/rear table", -0x6000, 0, 80, 0x0006, 4},
    };
    for (const Case &k : cases) {
        CraftRecord *c = defender();
        attacker(0, k.y, k.yaw, k.attacker_speed);
        c->lastAttacker = 6;
        think_as(2);
        // Scripted last, right before the order, so that nothing in the setup can use up the draw.
        next_draw(k.draw);
        paiorder_underattackorder();
        EXPECT_EQ(+c->ai.maneuver, k.maneuver) << k.what;
    }
}

TEST_F(Reactions, TheProtectedObjectIsDroppedAtOnce)
{
    for (int protect : {0, 1}) {
        CraftRecord *c = defender();
        fighter(6, 1, 0, 3000, 0);
        c->ai.target = 6, c->ai.targetSignature = table[6].signature;
        // ignoredTarget is compared by slot; -1 protects nothing, and then the order neither fires
        // nor touches the target.
        c->ignoredTarget = protect ? 6 : -1;
        think_as(2);
        EXPECT_EQ(paiorder_breakofforder(), protect);
        EXPECT_EQ(+c->ai.target, protect ? 0xFFFF : 6);
    }
}

class OrderFlow : public Ai {};

TEST_F(OrderFlow, StartOverReopensTheCompletedSlots)
{
    CraftRecord *c = fighter(2, 0, 0);
    for (int32_t s = 0; s < 4; s++) order(0, 0, s, 7);
    // States 3 and 4 are the completed ones. They fall back to 0 and 1 with their counts cleared,
    // while the slot in state 0 keeps its count of 5. Slot 3, the current one, is in state 1 and
    // goes from 5 to 6 as the craft leaves it for slot 0.
    const uint8_t states[4] = {3, 4, 0, 1};
    for (int32_t s = 0; s < 4; s++) c->ai.orderSlotState[s] = states[s], c->ai.orderSlotRepeatCount[s] = 5;
    c->ai.orderSlot = 3;
    think_as(2);
    EXPECT_EQ(paiorder_startoverorder(), 1);
    const uint8_t after[4] = {0, 1, 0, 1}, counts[4] = {0, 0, 5, 6};
    for (int32_t s = 0; s < 4; s++) {
        EXPECT_EQ(+c->ai.orderSlotState[s], after[s]) << s;
        EXPECT_EQ(+c->ai.orderSlotRepeatCount[s], counts[s]) << s;
    }
    EXPECT_EQ(+c->ai.orderSlot, 0);
}

TEST_F(OrderFlow, ATargetBackInSlotZeroSwitchesBack)
{
    for (int enemy : {0, 1}) {
        reopen();
        CraftRecord *c = fighter(2, 0, 0);
        target_group(order(0, 0, 0, 7), 1);
        order(0, 0, 2, 7);
        c->ai.orderSlot = 2;
        c->ai.orderSlotState[0] = 0;
        // Without this craft nothing of group 1 exists, so slot 0 has no target to return to and
        // the craft stays on slot 2.
        if (enemy) fighter(6, 1, 0, 3000, 0);
        think_as(2);
        EXPECT_EQ(paiorder_orderswitchorder(), enemy);
        EXPECT_EQ(+c->ai.orderSlot, enemy ? 0 : 2);
    }
}

TEST_F(OrderFlow, ConditionalSlotsRunOnlyWithTheirTriggerSet)
{
    CraftRecord *c = fighter(2, 0, 0);
    for (int32_t s = 0; s < 4; s++) order(0, 0, s, 7);
    // Slot 1 is open for selection but has no trigger pair, so the order must not fire or move the
    // craft off slot 0.
    c->ai.orderSlotState[1] = 1;
    think_as(2);
    EXPECT_EQ(paiorder_checkconditionalorder(), 0) << "no trigger pair";
    EXPECT_EQ(+c->ai.orderSlot, 0);
}

TEST_F(OrderFlow, InspectionLevelsByDistanceAndOrder)
{
    // The levels run from -1, nothing known, through 0, identified, to 1, inspected first, and 2,
    // inspected after another team. Near means below d; identification still works at 5 d = 51200
    // and fails at 6 d = 61440. A higher level already held is never lowered.
    struct Case {
        const char *what;
        int32_t distance_in_d;
        int8_t before, other;
        int8_t after;
    } cases[] = {
        {"near: inspected first", 0, -1, -1, 1},  {"near, another team inspected: level 2", 0, -1, 1, 2},
        {"at 5 d: identified", 5, -1, -1, 0},     {"at 6 d: nothing", 6, -1, -1, -1},
        {"already inspected: kept", 0, 3, -1, 3},
    };
    for (const Case &k : cases) {
        fighter(2, 0, 0);
        CraftRecord *t = fighter(6, 1, 0, 5000, 0);
        // Bytes of 0xFF read as -1 in this signed array, so every team starts out knowing nothing.
        memset(t->teamInspection, 0xFF, sizeof t->teamInspection);
        t->teamInspection[0] = k.before;
        t->teamInspection[5] = k.other;
        const int32_t d = 10240;  // a small object: the least reach
        // A distance_in_d of 0 stands for d - 1, just inside the near bound. The function returns
        // 1 only when the level changes, so a repeated inspection returns 0.
        EXPECT_EQ(paiorder_UpdateInspectionVisibility(2, 6, k.distance_in_d ? k.distance_in_d * d : d - 1),
                  k.after != k.before)
            << k.what;
        EXPECT_EQ(+t->teamInspection[0], k.after) << k.what;
    }
}

TEST_F(OrderFlow, PlayerCommandsWaitOrResume)
{
    CraftRecord *c = fighter(2, 0, 0);
    c->ai.target = 6;
    // State 2 is a pending command. Code 45 leaves it pending and keeps the target, while code 16
    // consumes it, sets the state to 0 and drops the target.
    c->playerCommandState = 2, c->playerCommandCode = 45;
    think_as(2);
    EXPECT_EQ(paiorder_commandfromplayerorder(), 0);
    EXPECT_EQ(+c->playerCommandState, 2) << "45 waits";
    EXPECT_EQ(+c->ai.target, 6);
    c->playerCommandCode = 16;
    EXPECT_EQ(paiorder_commandfromplayerorder(), 1);
    EXPECT_EQ(+c->playerCommandState, 0);
    EXPECT_EQ(+c->ai.target, 0xFFFF);
    EXPECT_EQ(+c->ai.orderPlanId, plan("resumemissionpln"));
    // The resume plan has to reach both the craft's order plan and the context's variable plan.
    EXPECT_EQ(+g_paiContext.variablePlanId, plan("resumemissionpln"));
    for (uint16_t code : {18, 19, 5, 42}) {
        // The state is set again for each code, so that no pass depends on what the one before
        // left there.
        c->playerCommandState = 2, c->playerCommandCode = code;
        EXPECT_EQ(paiorder_commandfromplayerorder(), 0) << code;
    }
}

class HomeOrders : public Ai {
   protected:
    void SetUp() override
    {
        // The base setup runs first so that the model and clock values below are the ones the
        // tests see.
        Ai::SetUp();
        memset(&g_modelDefs[0], 0, sizeof g_modelDefs[0]);
        g_modelDefs[0].hyperdrive = 1;
        memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
    }
    CraftRecord *homebound()
    {
        CraftRecord *c = fighter(2, 0, 0);
        c->modelDefIndex = 0;
        c->maxSpeed = 100;
        return c;
    }
};

TEST_F(HomeOrders, TheDepartureMethodChoosesHyperspaceOrMothership)
{
    // The two orders exclude each other: method 1 sends the craft to its mothership, while 0 and 2
    // both send it to hyperspace.
    for (uint8_t method : {0, 1, 2}) {
        homebound();
        g_missionFlightGroups[0].departsViaMother = method;
        think_as(2);
        EXPECT_EQ(paiorder_hyperspaceorder(), method != 1) << +method;
        EXPECT_EQ(paiorder_checkhyperorder(), method == 1) << +method;
    }
}

TEST_F(HomeOrders, AFollowerTakesOverFromItsDeadLeader)
{
    CraftRecord *l = homebound();
    (void)l;
    CraftRecord *leader = fighter(1, 0, 0);
    CraftRecord *a = fighter(2, 0, 100), *b = fighter(3, 0, 200);
    // Both craft follow slot 1. The one that thinks, slot 2, takes over the leader's waypoint,
    // target, target signature and spacing, and then points slot 3 at itself.
    a->leaderSlot = b->leaderSlot = 1;
    leader->ai.waypointIndex = 3, leader->ai.target = 9, leader->ai.targetSignature = 77, leader->ai.targetPicked = 1;
    leader->formationSpacing = 4;
    think_as(2);
    EXPECT_EQ(paiorder_leaderdeadorder(), 0) << "the leader lives";
    // Only the leader's state changes between the two calls, so this alone makes the order fire.
    leader->state = 3;
    EXPECT_EQ(paiorder_leaderdeadorder(), 1);
    EXPECT_EQ(+a->leaderSlot, -1);
    EXPECT_EQ(+a->ai.waypointIndex, 3);
    EXPECT_EQ(+a->ai.target, 9);
    EXPECT_EQ(+a->ai.targetSignature, 77);
    EXPECT_EQ(+a->formationSpacing, 4);
    EXPECT_EQ(+b->leaderSlot, 2) << "the others follow the new leader";
}

TEST_F(HomeOrders, AbortConditionFourAtHalfTheHull)
{
    // The bound is inclusive: 50 damage on a hull of 100 fires and 49 does not. The aborted flag
    // goes with the result, so it stays 0 when the order does not fire.
    struct Case {
        int32_t damage;
        int fires;
    } cases[] = {{49, 0}, {50, 1}, {100, 1}};
    for (const Case &k : cases) {
        CraftRecord *c = homebound();
        g_missionFlightGroups[0].bytes187[3] = 4;
        c->hullStrength = 100, c->hullDamage = k.damage;
        think_as(2);
        EXPECT_EQ(paiorder_abortmissionorder(), k.fires) << k.damage;
        EXPECT_EQ(+c->abortedFlag, k.fires);
    }
}

TEST_F(HomeOrders, ADepartureDelayCountsMissionSecondsFromTheTrigger)
{
    // The craft is built once for all steps, because the departing flag and the time stamp set at
    // 0:10 have to last until 0:40.
    CraftRecord *c = homebound();
    FlightGroup *g = &g_missionFlightGroups[0];
    g->bytes3525[0] = 0, g->bytes3525[1] = 10;  // departure time 0:10
    g->bytes187[1] = 0, g->bytes187[2] = 30;    // delay 0:30
    // At 0:10 the craft is marked as departing but the order does not fire yet. At 0:39 only 29 of
    // the 30 seconds of delay have passed; at 0:40 it fires.
    struct Step {
        uint8_t minutes, seconds;
        int fires;
        uint8_t departing;
    } steps[] = {{0, 9, 0, 0}, {0, 10, 0, 1}, {0, 39, 0, 1}, {0, 40, 1, 1}};
    for (const Step &k : steps) {
        g_missionElapsedClock.minutes = k.minutes, g_missionElapsedClock.seconds = k.seconds;
        think_as(2);
        EXPECT_EQ(paiorder_stopgohomeorder(), k.fires) << +k.minutes << ":" << +k.seconds;
        EXPECT_EQ(+c->leftEarlyFlag, k.departing) << +k.minutes << ":" << +k.seconds;
    }
    // The stamp keeps the second of the trigger, 10; if it moved on with the clock, the delay
    // would never run out.
    EXPECT_EQ(+c->departureStamp[2], 10);
}

}  // namespace
