// Order slots, completion, order targets, boarding targets and targetability over small worlds.
#include "ai/ai_world.h"

namespace {

using namespace ai_world;

class OrderSlots : public Ai {};

TEST_F(OrderSlots, SelectingASlotTakesTheOrderAndVariablePlans)
{
    // The order plan is the leader's plan for the code, whoever the craft is. The variable plan
    // differs only for a follower whose code has a separate follower plan: code 10 gives
    // escortflw1pln with a leader and escortldr1pln without one, while code 28 gives the same plan
    // to both.
    struct Case {
        uint8_t code;
        int follower;
        const char *order_plan, *variable_plan;
    } cases[] = {
        {10, 1, "escortldr1pln", "escortflw1pln"},
        {10, 0, "escortldr1pln", "escortldr1pln"},
        {0, 1, "stationaryldrpln", "stationaryflwpln"},
        {28, 1, "stationaryldrpln", "stationaryldrpln"},
        {7, 1, "capfreeldr1pln", "capflw1pln"},
        {64, 1, "homing1pln", "homing1pln"},
        {65, 1, "nullpln", "nullpln"},
        {95, 0, "nullpln", "nullpln"},
    };
    for (const Case &k : cases) {
        CraftRecord *c = fighter(2, 0, 0);
        fighter(1, 0, 100);
        c->leaderSlot = k.follower ? 1 : -1;
        order(0, 0, 2, k.code);
        c->ai.orderSlotState[2] = 1;
        // Values left from an earlier order; selecting a slot must put the waypoint back to 0 and
        // the player's target back to -1.
        c->ai.waypointIndex = 5, c->ai.playerTarget = 7;
        think_as(2);
        paiorder_selectorderslot(2);
        EXPECT_EQ(+c->ai.orderPlanId, plan(k.order_plan)) << +k.code;
        EXPECT_EQ(+g_paiContext.variablePlanId, plan(k.variable_plan)) << +k.code;
        EXPECT_EQ(+c->ai.orderSlot, 2);
        EXPECT_EQ(+c->ai.waypointIndex, 0);
        EXPECT_EQ(+c->ai.playerTarget, -1);
        EXPECT_EQ(+c->ai.orderSlotRevisited, 1) << "slot state 1 is a revisit";
    }
}

TEST_F(OrderSlots, CompletionByPlanName)
{
    // Each plan name picks its own test. Formation and orbit plans compare the count with variable
    // 1, boarding with variable 2 and work with variable 3. With variable 3 at 1, hyperspace is
    // not done at count 1 but is at 2. waitpln looks at the timer and release1pln needs a count of
    // 1. backuppln is not done with timer 0 and ticks 4, while transfercargopln is with both at 9.
    struct Case {
        const char *plan;
        uint8_t v1, v2, v3, count;
        int32_t timer, ticks;
        int done;
    } cases[] = {
        {"formldr1pln", 0, 0, 0, 200, 0, 0, 0},  // variable 1 at 0 never completes
        {"formldr1pln", 3, 0, 0, 2, 0, 0, 0},      {"formldr1pln", 3, 0, 0, 3, 0, 0, 1},
        {"orbitpln", 2, 0, 0, 2, 0, 0, 1},         {"boardtogivepln", 0, 2, 0, 1, 0, 0, 0},
        {"boardtogivepln", 0, 2, 0, 2, 0, 0, 1},   {"hyperspacepln", 0, 0, 1, 1, 0, 0, 0},
        {"hyperspacepln", 0, 0, 1, 2, 0, 0, 1},    {"waitpln", 0, 0, 0, 0, 5, 0, 0},
        {"waitpln", 0, 0, 0, 0, 0, 0, 1},          {"release1pln", 0, 0, 0, 0, 0, 0, 0},
        {"release1pln", 0, 0, 0, 1, 0, 0, 1},      {"backuppln", 0, 0, 0, 0, 0, 4, 0},
        {"transfercargopln", 0, 0, 0, 0, 9, 9, 1}, {"workon1pln", 0, 0, 2, 2, 0, 0, 1},
        {"capflw1pln", 1, 1, 1, 9, 0, 0, 0},  // any other plan never
    };
    for (const Case &k : cases) {
        CraftRecord *c = fighter(2, 0, 0);
        order(0, 1, 3, 2, k.v1, k.v2, k.v3);
        // The counts lie in one flat array, four to each value of the first order index, so index
        // 1 and slot 3 land at 7. The call below takes the slot first and that index second.
        c->ai.orderSlotRepeatCount[1 * 4 + 3] = k.count;
        c->ai.maneuverTimer = k.timer, c->ai.maneuverTicks = k.ticks;
        think_as(2);
        EXPECT_EQ(pai_IsPlanCompleteForOrderSlot(plan(k.plan), 3, 1), k.done) << k.plan << " count " << +k.count;
    }
}

TEST_F(OrderSlots, AttackPlansCompleteWhenNoTargetRemainsOrComes)
{
    CraftRecord *c = fighter(2, 0, 0);
    target_group(order(0, 0, 0, 7), 1);
    // The steps build on one world: the group is out of play, then still to arrive, then arrived
    // with a craft present. Only the first completes the plan, because in the others a target
    // exists or may yet come.
    g_missionFgStats[1].inPlay = 0;
    think_as(2);
    EXPECT_EQ(pai_IsPlanCompleteForOrderSlot(plan("capfreeldr1pln"), 0, 0), 1) << "group 1 is not in play";
    g_missionFgStats[1].inPlay = 1, g_missionFgStats[1].arrived = 0;
    EXPECT_EQ(pai_IsPlanCompleteForOrderSlot(plan("capfreeldr1pln"), 0, 0), 0) << "group 1 is still to come";
    g_missionFgStats[1].arrived = 1;
    fighter(5, 1, 9000);
    EXPECT_EQ(pai_IsPlanCompleteForOrderSlot(plan("capfreeldr1pln"), 0, 0), 0) << "a craft of group 1 remains";
    (void)c;
}

TEST_F(OrderSlots, OrderTargetsMatchEitherPairAndTheClassSearchSkipsSlotFour)
{
    fighter(2, 0, 0);
    fighter(5, 1, 1000);
    fighter(6, 2, 2000);
    FlightGroupOrder *o = order(0, 0, 1, 7);
    // Type 1 matches a flight group and type 11 anything. With targets34Or at 0 both halves must
    // match, so the pair accepts group 2 and nothing else.
    o->target3Type = 1, o->target3Value = 2, o->target4Type = 11, o->targets34Or = 0;  // group 2 and anything
    think_as(2);
    g_paiContext.orderSlot = 1;
    EXPECT_EQ(pai_CurrentOrderTargetsMatchObject(6), 1);
    EXPECT_EQ(pai_CurrentOrderTargetsMatchObject(5), 0);
    // With the first pair now naming group 1, object 5 matches through it although the second pair
    // still refuses it: one matching pair is enough.
    target_group(o, 1);
    EXPECT_EQ(pai_CurrentOrderTargetsMatchObject(5), 1) << "the first pair";
    // Code 7 leads with "capfreeldr1pln" (built-in 69): found in slot 1, never in slot 3.
    EXPECT_EQ(pai_OrderSlotMatchingObjectHasOrderClass(2, 69, 5), 1);
    // The class search looks through the slots, so it must leave the context's current slot as it
    // found it.
    EXPECT_EQ(+g_paiContext.orderSlot, 1);
    // Clearing slot 1 leaves index 3, the fourth slot, as the only match, and the search must pass
    // over that one.
    memset(o, 0, sizeof *o);
    target_group(order(0, 0, 3, 7), 1);
    EXPECT_EQ(pai_OrderSlotMatchingObjectHasOrderClass(2, 69, 5), 0);
    EXPECT_EQ(pai_OrderSlotMatchingObjectHasOrderClass(OBJECT_SLOT_NONE, 69, 5), 0);
}

TEST_F(OrderSlots, OrderRangeBySkillClass)
{
    // The range is exclusive: 819199 is inside and 819200 outside at skill 0xC000, and at skill 0
    // the bound is 655360. The extended flag moves the bound for skill 0 out to 873728.
    struct Case {
        uint16_t skill;
        int32_t distance;
        int extended, within;
    } cases[] = {
        {0xC000, 819199, 0, 1}, {0xC000, 819200, 0, 0}, {0, 655359, 0, 1},
        {0, 655360, 0, 0},      {0, 873727, 1, 1},      {0, 873728, 1, 0},
    };
    for (const Case &k : cases) {
        CraftRecord *c = fighter(2, 0, 0);
        c->aiSkill = k.skill;
        fighter(5, 1, k.distance);
        think_as(2);
        EXPECT_EQ(pai_IsObjectTargetableNearCurrentPoint(0, 5, k.extended), k.within) << k.distance;
        // The measured distance is left behind even when the object is out of range.
        EXPECT_EQ(g_targetRangeScore, k.distance);
        if (!k.extended) {
            // This function takes no extended flag and has to agree with the plain range, so the
            // extended rows are left out.
            EXPECT_EQ(pai_IsObjectWithinCurrentOrderRange(5), k.within) << k.distance;
        }
    }
}

TEST_F(OrderSlots, Targetability)
{
    struct Case {
        const char *what;
        // Changes the target before the check; a null entry stands for the decoy setup further
        // down.
        void (*shape)(ObjectSlot *, CraftRecord *);
        uint8_t own_genus;
        int targetable;
        // The default lies between the two decoy bounds, 0x8000 and 0x10000, so the same distance
        // hides the target from genus 1 and 19 but not from genus 4.
        int32_t at = 0x9000;  // the target's distance
    } cases[] = {
        {"a computer craft", [](ObjectSlot *, CraftRecord *) {}, 0, 1},
        {"an ejected pilot", [](ObjectSlot *o, CraftRecord *) { o->objectType = 204; }, 0, 0},
        {"a wrecked computer craft", [](ObjectSlot *, CraftRecord *c) { c->hullDamage = 101; }, 0, 0},
        {"a wrecked player's craft",
         [](ObjectSlot *o, CraftRecord *c) {
             // Damage far above the 101 that rules out a computer craft; with an owning player the
             // craft can still be targeted.
             c->hullDamage = 500;
             o->ownerPlayer = 0;
         },
         0, 1},
        {"leaving", [](ObjectSlot *, CraftRecord *c) { c->state = 3; }, 0, 0},
        {"state 1", [](ObjectSlot *, CraftRecord *c) { c->state = 1; }, 0, 0},
        {"into hyperspace past its first phase",
         [](ObjectSlot *, CraftRecord *c) { c->ai.maneuver = 21, c->ai.maneuverPhase = 1; }, 0, 0},
        {"into hyperspace at its first phase", [](ObjectSlot *, CraftRecord *c) { c->ai.maneuver = 21; }, 0, 1},
        {"a decoy at 0x9000 from genus 1", nullptr, 1, 0},
        {"a decoy at 0x9000 from genus 4", nullptr, 4, 1},
        {"a decoy at 0x9000 from genus 19", nullptr, 19, 0},
        // Nearer than the bound (0x8000 from a small craft, 0x10000 from any other) and not.
        {"a decoy at 0x7FFF from genus 1", nullptr, 1, 1, 0x7FFF},
        {"a decoy at 0x8000 from genus 1", nullptr, 1, 0, 0x8000},
        {"a decoy at 0xFFFF from genus 4", nullptr, 4, 1, 0xFFFF},
        {"a decoy at 0x10000 from genus 4", nullptr, 4, 0, 0x10000},
    };
    for (const Case &k : cases) {
        fighter(2, 0, 0, 0, 0, "nullpln", k.own_genus);
        CraftRecord *t = fighter(5, 1, k.at);
        if (k.shape) {
            k.shape(&table[5], t);
        } else {
            table[5].ownerPlayer = 0;
            // The decoy gets its kind, its active flag and some charge together, so that the beam
            // is really running.
            t->beamKind = CRAFT_BEAM_DECOY, t->beamActive = 1, t->beamCharge = 10;
        }
        think_as(2);
        EXPECT_EQ(pai_IsObjectTargetable(5), k.targetable) << k.what;
    }
    EXPECT_EQ(pai_IsObjectTargetable(OBJECT_SLOT_NONE), 0);
    EXPECT_EQ(pai_IsObjectTargetable(40), 0) << "a free slot";
    // Slot 50 is filled without a mobile object, so the check must accept it without reading
    // mobile or craft data.
    place(50, 50, 9, 0, 0, 0);
    EXPECT_EQ(pai_IsObjectTargetable(50), 1) << "an object without a mobile object";
}

TEST_F(OrderSlots, NearestBoardingTarget)
{
    struct Case {
        const char *what;
        const char *order_plan;
        void (*shape)(CraftRecord *self, CraftRecord *a, CraftRecord *b);
        int32_t found;
    } cases[] = {
        {"the nearer of two", "boardtogivepln", [](CraftRecord *, CraftRecord *, CraftRecord *) {}, 5},
        {"a moving craft with working systems is no capture target", "boardtocapturepln",
         [](CraftRecord *, CraftRecord *a, CraftRecord *b) { a->ai.planId = b->ai.planId = plan("capflw1pln"); }, -1},
        {"one that waits for boarding may be boarded to give", "boardtogivepln",
         [](CraftRecord *, CraftRecord *a, CraftRecord *b) {
             // Both candidates now fly a moving plan. Manoeuvre 19 marks slot 6 as waiting to be
             // boarded, so it is found although slot 5 is nearer.
             a->ai.planId = b->ai.planId = plan("capflw1pln");
             b->ai.maneuver = 19;
         },
         6},
        {"a disabled moving craft may be captured", "boardtocapturepln",
         [](CraftRecord *, CraftRecord *a, CraftRecord *) {
             a->ai.planId = plan("capflw1pln");
             // With no system working, slot 5 counts as disabled and can be captured in spite of
             // its moving plan.
             a->systemFlagsWorking = 0;
         },
         5},
        {"one another craft boards is skipped", "boardtogivepln",
         [](CraftRecord *, CraftRecord *, CraftRecord *) {
             // A third craft already has slot 5 as its boarding target, which leaves the farther
             // slot 6.
             CraftRecord *other = fighter(9, 0, 50000, 0, 0, "boardtotakepln");
             other->ai.planId = plan("boardtotakepln");
             other->ai.target = 5;
         },
         6},
        {"one in the craft's boarded list is skipped", "boardtogivepln",
         [](CraftRecord *self, CraftRecord *, CraftRecord *) {
             // The list stores signatures, not slots, and boardingsMade says how many entries
             // count: with 1, entry 0 is read and rules out slot 5.
             self->boardingsMade = 1;
             Craft_SetBoardedSignature(self, 0, table[5].signature);
         },
         6},
        {"past the count the list is not read", "boardtogivepln",
         [](CraftRecord *self, CraftRecord *, CraftRecord *) {
             // With a count of 2 only entries 0 and 1 are read, so the signature in entry 2 has no
             // effect and slot 5 is still found.
             self->boardingsMade = 2;
             Craft_SetBoardedSignature(self, 2, table[5].signature);
         },
         5},
        {"at the count of 9 the tenth entry is read too", "boardtogivepln",
         [](CraftRecord *self, CraftRecord *, CraftRecord *) {
             // At 9 the entry whose index equals the count is read as well, unlike at 2, so the
             // signature in entry 9 rules out slot 5.
             self->boardingsMade = 9;
             Craft_SetBoardedSignature(self, 9, table[5].signature);
         },
         6},
    };
    for (const Case &k : cases) {
        reopen();
        CraftRecord *self = fighter(2, 0, 0, 0, 0, k.order_plan);
        CraftRecord *a = fighter(5, 1, 1000), *b = fighter(6, 1, 3000);
        // Runs after both candidates exist, because several shapes read table[5].signature, and
        // before the craft thinks.
        k.shape(self, a, b);
        think_as(2);
        // The cast turns a 16-bit none of 0xFFFF into the -1 used in the table.
        EXPECT_EQ((int16_t)pai_FindNearestBoardingTarget(1, 1, 1, 0, 0), k.found) << k.what;
    }
}

TEST_F(OrderSlots, MothershipLeadsItsGroup)
{
    // Slot 3 follows a leader and slot 4 is in state 3, so both are passed over and slot 7, which
    // leads and is in play, is found. Group 3 has no craft and gives -1.
    fighter(3, 2, 0)->leaderSlot = 4;
    fighter(4, 2, 0)->state = 3;
    fighter(7, 2, 0);
    EXPECT_EQ(pai_FindMothershipObject(2), 7);
    EXPECT_EQ(pai_FindMothershipObject(3), -1);
}

}  // namespace
