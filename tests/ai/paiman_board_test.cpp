// Boarding, the team transfer, hyperspace and hangar manoeuvres, the player's autopilots and the
// follow override, over small worlds.
#include "ai/ai_world.h"
#include "flight/flight_object.h"
#include "flight/flight_view.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "hud/hud.h"
#include "hud/hud_message.h"
#include "mission/mission.h"

namespace {

using namespace ai_world;

// Model definition slots that the fixture zeroes around a test. A test that needs launchers or
// docking heights fills TARGET_DEF and points an object type at it through g_modelTypeTable.
enum { BOARDER_DEF = 8, TARGET_DEF = 9 };

// Clears the global state that boarding code reads and writes, both before and after a test,
// because the model definitions and the message queue are globals that outlive the fixture object.
class Boarding : public Ai {
   protected:
    void SetUp() override
    {
        Ai::SetUp();
        memset(&g_modelDefs[BOARDER_DEF], 0, sizeof g_modelDefs[BOARDER_DEF]);
        memset(&g_modelDefs[TARGET_DEF], 0, sizeof g_modelDefs[TARGET_DEF]);
        msg_resetEmittedMessages();
        // An entry left in the ready queue could hold back the boarder's reminder, so the queue
        // starts empty.
        g_readyMessageQueueCount = 0;
        // paiman keeps state of its own for a craft, reached through paiman_CraftState and
        // separate from the CraftRecord, so setting up a new craft record is not relied on to
        // clear it.
        paiman_ResetCraftStates();
    }
    void TearDown() override
    {
        memset(&g_modelDefs[BOARDER_DEF], 0, sizeof g_modelDefs[BOARDER_DEF]);
        memset(&g_modelDefs[TARGET_DEF], 0, sizeof g_modelDefs[TARGET_DEF]);
        g_readyMessageQueueCount = 0;
        Ai::TearDown();
    }
};

// The target belongs to the local player and moves at speed 40, so the boarder stays in phase 0
// and emits message 325 on a pass, unless that message is still waiting in the ready queue. Only
// when the speed drops to 0 does it move on to phase 1.
TEST_F(Boarding, AMovingPlayersCraftIsAwaitedWithOneReminderQueued)
{
    CraftRecord *b = fighter(2, 1, 0, 0, 0, "boardtogivepln");
    fighter(3, 0, 0x700, 0, 0);
    table[3].ownerPlayer = g_localPlayer;
    mobiles[3].speed = 40;
    b->ai.target = 3;
    b->ai.maneuver = 18;
    // The manoeuvre functions take no craft argument. think_as selects the craft they act on, so
    // it has to come before them.
    think_as(2);
    paiman_initmaneuver();
    EXPECT_EQ(paiman_boardmaneuver(), 0);
    EXPECT_EQ(+b->ai.maneuverPhase, 0) << "the boarder waits";
    EXPECT_EQ(emitted(325), 1);
    // While one reminder waits in the ready queue no other is emitted.
    g_readyMessagePaneQueue[0].id = 325;
    g_readyMessageQueueCount = 1;
    think_as(2);
    paiman_boardmaneuver();
    EXPECT_EQ(emitted(325), 1);
    g_readyMessageQueueCount = 0;
    think_as(2);
    paiman_boardmaneuver();
    EXPECT_EQ(emitted(325), 2);
    mobiles[3].speed = 0;
    think_as(2);
    paiman_boardmaneuver();
    EXPECT_EQ(+b->ai.maneuverPhase, 1) << "a craft at rest is docked with";
    EXPECT_EQ(+b->throttle, 0);
}

// Follows one docking from phase 1 to the end: arrival starts the timer, an empty timer makes
// contact, and a second empty timer ends the manoeuvre. The statistics count a craft's arrival
// once, although message 299 is emitted on both arrivals.
TEST_F(Boarding, DockingCountsOnceAndStartsTheBoardingTime)
{
    CraftRecord *b = fighter(2, 1, 0, 0, 0, "boardtocontactpln");
    CraftRecord *t = fighter(3, 2, 0, 0, 0);
    b->ai.target = 3, b->ai.maneuverPhase = 1;
    order(1, 0, 0, 1, 4);  // four seconds
    for (int pass = 0; pass < 2; pass++) {
        think_as(2);
        // The first pass has already moved on to phase 2. Putting the phase back makes the craft
        // arrive a second time, which would raise the outcome counts to 2 if they were not kept to
        // once per craft.
        b->ai.maneuverPhase = 1;
        paiman_boardmaneuver();
    }
    EXPECT_EQ(+b->ai.maneuverPhase, 2);
    // Timers run at 236 ticks a second, so the order's 4 seconds become 944.
    EXPECT_EQ(+b->ai.maneuverTimer, 4 * 236);
    EXPECT_EQ(+g_missionFgStats[1].outcomeCount[FG_STAT_REACHED_TO_BOARD], 1) << "once per craft";
    EXPECT_EQ(+g_missionFgStats[2].outcomeCount[FG_STAT_REACHED_BY_BOARDER], 1);
    EXPECT_EQ(emitted(299), 2);
    // An empty timer stands in for waiting out the boarding time, so the next pass makes contact.
    b->ai.maneuverTimer = 0;
    think_as(2);
    paiman_boardmaneuver();
    EXPECT_EQ(+t->cargoState, 2) << "contact made";
    EXPECT_EQ(+t->timesBoarded, 1);
    EXPECT_EQ(+b->ai.maneuverPhase, 3);
    // Ten seconds at 236 ticks.
    EXPECT_EQ(+b->ai.maneuverTimer, 2360);
    // Craft 2 is still the selected craft from the pass above. In phase 3 an empty timer makes the
    // call return 1 and drop the target.
    b->ai.maneuverTimer = 0;
    EXPECT_EQ(paiman_boardmaneuver(), 1) << "leaving ends the manoeuvre";
    EXPECT_EQ(+b->ai.target, OBJECT_SLOT_NONE);
}

// Boardings 0 to 8 fill entries 0 to 8 and raise the count to 9. From k = 9 on the signature goes
// to entry 9 and the count stays at 9, so after k = 11 entry 9 holds 0x50B.
TEST_F(Boarding, FromTheTenthBoardingTheCountStaysAtNineAndTheLastEntryIsOverwritten)
{
    CraftRecord *b = fighter(2, 1, 0, 0, 0, "boardtocontactpln");
    for (int k = 0; k < 12; k++) {
        fighter(3, 2, 0, 0, 0);
        // The target reuses slot 3 in each round, so only a distinct signature shows which
        // boarding an entry came from.
        table[3].signature = (uint16_t)(0x500 + k);
        // Phase 2 with an empty timer is the moment of contact, so one pass completes one
        // boarding.
        b->ai.target = 3, b->ai.maneuverPhase = 2, b->ai.maneuverTimer = 0;
        think_as(2);
        paiman_boardmaneuver();
        EXPECT_EQ(+b->boardingsMade, k < 9 ? k + 1 : 9) << k;
        EXPECT_EQ(Craft_GetBoardedSignature(b, k < 9 ? k : 9), 0x500 + k) << k;
    }
    EXPECT_EQ(+g_missionFgStats[1].outcomeCount[FG_STAT_BOARDED_ANOTHER], 1) << "counted at the first";
    EXPECT_EQ(+g_missionFgStats[2].outcomeCount[FG_STAT_BOARDED], 12) << "every boarding";
}

TEST_F(Boarding, ACaptureBackByItsOwnTeamLowersTheCountAndRestoresItsOrderPlan)
{
    // Group 2 (team 1) lost its craft to group 0 (team 0); a craft of group 1 (team 1) takes it back.
    g_missionFlightGroups[2].orders[0][0].code = 3;
    CraftRecord *t = fighter(3, 2, 0, 0, 0, "flyhomeevadepln");
    // The craft still belongs to group 2 but flies for team 0, which is how a captured craft looks
    // to the boarding code.
    mobiles[3].team = 0, mobiles[3].iff = 0;
    t->capturedFlag = 0x80;
    // Starting at 1 lets the recapture show as a drop to 0.
    g_missionFgStats[2].outcomeCount[FG_STAT_CAPTURED] = 1;
    CraftRecord *b = fighter(2, 1, 0, 0, 0, "boardtocapturepln");
    b->ai.target = 3, b->ai.maneuverPhase = 2, b->ai.maneuverTimer = 0;
    think_as(2);
    // Taken after think_as, so that only writes made by the boarding pass itself can change the
    // counter.
    const uint32_t writes = g_objectPlaceOrAimWrites;
    paiman_boardmaneuver();
    EXPECT_EQ(+g_missionFgStats[2].outcomeCount[FG_STAT_CAPTURED], 0);
    EXPECT_EQ(+t->capturedFlag, 0);
    EXPECT_EQ(+mobiles[3].team, 1);
    EXPECT_EQ(+t->ai.planId, pai_OrderLeaderPlanId(3)) << "back to its order's plan";
    EXPECT_NE(g_objectPlaceOrAimWrites, writes) << "the boarded craft's new plan, another craft's aim, is counted";
    EXPECT_EQ(emitted(147), 0);

    // Captured by another side: counted, held, and sent home.
    CraftRecord *u = fighter(4, 2, 0, 0, 0);
    // Group 0 is on another team than the target's group 2, so this capture takes the other
    // branch: the count rises from 0 to 1, the flag becomes 0x80 and message 147 is emitted, which
    // the recapture did not do.
    CraftRecord *e = fighter(5, 0, 0, 0, 0, "boardtocapturepln");
    e->ai.target = 4, e->ai.maneuverPhase = 2, e->ai.maneuverTimer = 0;
    u->maxSpeed = 100;
    think_as(5);
    paiman_boardmaneuver();
    EXPECT_EQ(+g_missionFgStats[2].outcomeCount[FG_STAT_CAPTURED], 1);
    EXPECT_EQ(+u->capturedFlag, 0x80);
    EXPECT_EQ(+g_missionFlightRuntimeState.teamGroupCounters[1][0][2], 1) << "held by team 0";
    EXPECT_EQ(+u->teamInspection[0], 1);
    EXPECT_EQ(+u->ai.planId, plan("flyhomeevadepln"));
    EXPECT_EQ(emitted(147), 1);
}

// Runs the docked phase repeatedly and checks what the target ends up with. With a launcher
// capacity of 4, setting 1 allows 4 / 4 = 1 round and setting 3 allows 4, while 9 and 200 lie
// outside the settings and also give 4.
TEST_F(Boarding, ResupplyGivesOneStepAtATimeAndAStrangeWarheadSettingTakesFullAmmunition)
{
    // The cap is the launcher capacity times the setting's share: setting 1 a quarter, 3 all of it;
    // a setting past 0-7 takes all of it too.
    const struct Case {
        uint8_t setting, cap;
    } cases[] = {{3, 4}, {9, 4}, {200, 4}, {1, 1}};
    for (const Case &k : cases) {
        const uint8_t setting = k.setting;
        ModelDef *d = &g_modelDefs[TARGET_DEF];
        d->launcher_first[0] = 0, d->launcher_last[0] = 0, d->launcher_capacity[0] = 4;
        g_modelTypeTable[70].model_def = TARGET_DEF;
        CraftRecord *b = fighter(2, 1, 0, 0, 0, "boardtogivepln");
        CraftRecord *t = fighter(3, 2, 0, 0, 0);
        table[3].objectType = 70, table[3].ownerPlayer = 1;
        g_missionFlightGroups[2].warheads = setting;
        t->warheadTypes[0] = 287;
        mount(t, 0, 287, 3, 0);
        // 0x3F0 lacks the four low bits of 0x3FF, so at one bit a step the repair takes four
        // steps, well within the ten passes below.
        t->systemFlags = 0x3FF, t->systemFlagsWorking = 0x3F0;
        b->ai.target = 3, b->ai.maneuverPhase = 2, b->ai.maneuverTimer = 5;
        for (int step = 0; step < 10; step++) {
            // Clearing the tick count makes the next resupply step due at once instead of after
            // its wait.
            b->ai.maneuverTicks = 0;
            think_as(2);
            paiman_boardmaneuver();
        }
        EXPECT_EQ(+t->weapon[0].ammunition, k.cap) << "setting " << +setting;
        EXPECT_EQ(+t->systemFlagsWorking, 0x3FF) << "one bit a step";
        EXPECT_EQ(+t->weapon[0].byte4, 127);
        // Six seconds at 236 ticks, up from the 5 ticks set above.
        EXPECT_EQ(+b->ai.maneuverTimer, 1416) << "each restock extends the docking";
        // Back to 5 ticks with the target fully supplied: a pass that still gave something would
        // raise the timer again.
        b->ai.maneuverTimer = 5, b->ai.maneuverTicks = 0;
        think_as(2);
        paiman_boardmaneuver();
        EXPECT_EQ(+b->ai.maneuverTimer, 5) << "nothing left to give keeps the boarding time";
    }
    // The type table is global and TearDown does not reset this entry.
    g_modelTypeTable[70].model_def = 0;
}

TEST_F(Boarding, HyperspaceWaypointsEndAtADisabledOne)
{
    FlightGroupOrder *o = order(0, 0, 0, 1);
    // With two waypoints enabled, one advance succeeds and returns 0. The next finds no further
    // enabled waypoint and returns 1.
    o->waypoints[0].enabled = o->waypoints[1].enabled = 1;
    CraftRecord *c = fighter(2, 0, 0, 0, 0);
    c->ai.planId = plan("hyperspacepln");
    think_as(2);
    EXPECT_EQ(paiman_AdvanceHyperspaceWaypoint(), 0);
    EXPECT_EQ(+c->ai.target, 0x8005);
    EXPECT_EQ(paiman_AdvanceHyperspaceWaypoint(), 1);
    c->ai.planId = plan("nullpln");
    // From index 0 an advance would succeed again under the hyperspace plan, so the 1 returned
    // here can come only from the plan check.
    c->ai.waypointIndex = 0;
    EXPECT_EQ(paiman_AdvanceHyperspaceWaypoint(), 1) << "only the hyperspace plan has waypoints";
}

TEST_F(Boarding, OutOfHyperspaceHoldsHyperSpeedFiveSecondsThenSlowsDown)
{
    CraftRecord *c = fighter(2, 0, 0, 0, 0, "nullpln");
    // The init call saves this interval and replaces it with 29 while the manoeuvre runs. It must
    // come back when the manoeuvre ends.
    c->ai.thinkInterval = 118;
    // The aim lies far beyond 0x10000, so the distance test cannot end the manoeuvre while the
    // speeds are being sampled.
    c->ai.aimX = 0x100000;
    think_as(2);
    paiman_initoutofhyperspacemaneuver();
    EXPECT_EQ(+mobiles[2].speed, 3600);
    EXPECT_EQ(+c->ai.thinkInterval, 29);
    c->ai.aimX = 0x100000;
    std::string speeds;
    for (int second = 0; second < 12; second++) {
        // A zero tick count makes this pass act as the next second of the manoeuvre.
        c->ai.maneuverTicks = 0;
        think_as(2);
        EXPECT_EQ(paiman_outofhyperspacemaneuver(), 0);
        speeds += std::to_string(mobiles[2].speed) + " ";
    }
    // Five seconds at 3600, then a stepwise fall until the speed settles at 300.
    EXPECT_EQ(speeds, "3600 3600 3600 3600 3600 2400 1800 1200 450 300 300 300 ");
    // Closer than 0x10000 it ends once the distance stops shrinking.
    c->ai.aimX = 0x8000;
    // The craft is 0x8000 from its aim. Against a stored range of 0x9000 that is still shrinking,
    // so the first pass returns 0 and stores the new distance. The second pass finds 0x8000 again
    // and ends.
    c->ai.maneuverRange = 0x9000;
    think_as(2);
    EXPECT_EQ(paiman_outofhyperspacemaneuver(), 0);
    think_as(2);
    EXPECT_EQ(paiman_outofhyperspacemaneuver(), 1);
    EXPECT_EQ(+c->ai.thinkInterval, 118) << "the saved interval is back";
    EXPECT_EQ(+c->state, 0);
}

// On finishing, the manoeuvre writes the order's plan id into byte 3 of its own plan code, but
// only if byte 2 holds a transition. Without that check it would corrupt the plan stored next.
TEST_F(Boarding, TheHandOverRewritesOnlyAPlanWithATransition)
{
    CraftRecord *c = fighter(2, 0, 0x100, 0, 0);
    g_missionFlightGroups[0].orders[0][0].code = 3;
    // The craft is 0x100 from its aim, which is not less than a stored range of 0, so the
    // manoeuvre ends on the first pass.
    c->ai.aimX = 0, c->ai.maneuverRange = 0;
    const uint8_t want = pai_OrderLeaderPlanId(3);
    // The built-in plans of the test world have no transitions: byte 2 is the null order and
    // byte 3 already belongs to the next plan.
    uint8_t *code = pai_getplandataptrbyname("outofhyperspacepln");
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(code[2], 0);
    const uint8_t next_plan_byte = code[3];
    think_as(2);
    EXPECT_EQ(paiman_outofhyperspacemaneuver(), 1);
    EXPECT_EQ(code[3], next_plan_byte) << "nothing written past the plan";
    code[2] = 5, code[3] = 0;  // a transition
    c->ai.maneuverRange = 0;
    think_as(2);
    EXPECT_EQ(paiman_outofhyperspacemaneuver(), 1);
    EXPECT_EQ(code[3], want);
    // The plan code is shared data, so both bytes are put back for later tests.
    code[2] = 0, code[3] = next_plan_byte;
}

// Adds a two-region mission world to the boarding fixture. Regions own consecutive blocks of
// g_objectSlotsPerRegion slots, so region 1 begins at that index.
class Hyperspace : public Boarding {
   protected:
    void SetUp() override
    {
        Boarding::SetUp();
        open_mission_world(2);
        reload_plans();
        lay_world();
        Mission_SetActiveRegionObjectRanges(0);
        g_missionRegionHyperPoints = {};
    }
    void TearDown() override
    {
        g_missionRegionHyperPoints = {};
        Boarding::TearDown();
    }
    // A craft of group 0 in region 0 in hyperspace, due to arrive in region 1.
    CraftRecord *jumping(int32_t slot)
    {
        CraftRecord *c = group_craft(slot, 0, 4);
        c->ai.planId = c->ai.orderPlanId = plan("hyperspacepln");
        // Phase 2 with no ticks left is where the next pass attempts the arrival. Tests that need
        // the earlier step set phase 1 instead.
        c->ai.maneuver = 21, c->ai.maneuverPhase = 2, c->ai.maneuverTicks = 0;
        c->ai.playerTarget = -1;
        c->systemFlags = c->systemFlagsWorking = 0x3FF;
        // A zero in these links would name slot 0, so the absence of a link has to be written out.
        c->carriedObject = c->linkParent = c->linkNext = OBJECT_SLOT_NONE;
        // State 7 marks a craft in hyperspace. A follower's wait ends when its leader no longer
        // has this state and manoeuvre.
        c->state = 7;
        mobiles[slot].team = 0;
        order(0, 0, 0, 1, 1);  // hyperspace to region 1
        return c;
    }
    // Returns the first occupied craft slot of region 1, or -1 if nothing has arrived.
    int32_t arrived_slot() const
    {
        for (int32_t s = g_objectSlotsPerRegion; s < g_objectSlotsPerRegion + g_craftObjectSlotsPerRegion; s++)
            if (table[s].objectType) return s;
        return -1;
    }
};

// The arriving craft picks its order from the slot states of the new region. States 3, 4, 3, 4
// leave nothing to fly, so it goes home; 3, 0, 3, 0 selects slot 1; 3, 1, 3, 3 stays on slot 0 but
// flies that slot's order plan.
TEST_F(Hyperspace, AllOrdersUsedArriveFlyingHome)
{
    const struct Case {
        uint8_t states[4];
        const char *plan;
        int slot;
    } cases[] = {{{3, 4, 3, 4}, "flyhomeevadepln", 0}, {{3, 1, 3, 3}, nullptr, 0}, {{3, 0, 3, 0}, nullptr, 1}};
    for (const Case &k : cases) {
        // The world is rebuilt for each case because the previous arrival still occupies a slot in
        // region 1, and arrived_slot would find it.
        open_mission_world(2);
        lay_world();
        Mission_SetActiveRegionObjectRanges(0);
        CraftRecord *c = jumping(2);
        g_missionFlightGroups[0].orders[1][k.slot].code = 3;
        // Order states are stored four to a region, so region 1 starts at entry 4.
        memcpy(&c->ai.orderSlotState[4], k.states, 4);
        think_as(2);
        EXPECT_EQ(paiman_intohyperspacemaneuver(), 0);
        const int32_t s = arrived_slot();
        ASSERT_GE(s, 0);
        EXPECT_EQ(+table[2].objectType, 0) << "the old slot is freed";
        EXPECT_EQ(+table[s].region, 1);
        // The jump moves the craft to a new slot, so its record must be read there and not through
        // c, which points at the old one.
        const CraftRecord *n = &crafts[s];
        EXPECT_EQ(+n->ai.orderSlot, k.slot);
        EXPECT_EQ(+n->ai.orderPlanId, k.plan ? plan(k.plan) : pai_OrderLeaderPlanId(3)) << +k.states[1];
        // The craft first flies out of hyperspace. The order plan checked above is what it takes
        // up afterwards.
        EXPECT_EQ(+n->ai.planId, plan("outofhyperspacepln"));
        EXPECT_EQ(+g_missionFgStats[0].paramCount47[1], 1) << "arrived in region 1";
    }
}

TEST_F(Hyperspace, AFollowerWaitsWhileItsLeaderIsInHyperspace)
{
    CraftRecord *l = jumping(2);
    CraftRecord *f = jumping(3);
    f->leaderSlot = 2;
    think_as(3);
    paiman_intohyperspacemaneuver();
    // A quarter of a second at 236 ticks, after which the follower tries again.
    EXPECT_EQ(+f->ai.maneuverTicks, 59);
    EXPECT_NE(+table[3].objectType, 0) << "still here";
    // Clearing both fields puts the leader out of hyperspace without running its own arrival.
    l->state = 0, l->ai.maneuver = 0;
    f->ai.maneuverTicks = 0;
    think_as(3);
    paiman_intohyperspacemaneuver();
    EXPECT_EQ(+table[3].objectType, 0) << "arrived once the leader is out";
}

TEST_F(Hyperspace, ADestinationWithoutAFreeSlotRetriesEverySecond)
{
    CraftRecord *c = jumping(2);
    // A nonzero object type marks a slot as taken, so region 1 has no room for an arrival.
    for (int32_t s = g_objectSlotsPerRegion; s < g_objectSlotsPerRegion + g_craftObjectSlotsPerRegion; s++)
        table[s].objectType = 9;
    think_as(2);
    paiman_intohyperspacemaneuver();
    // One second until the next attempt, with the craft left untouched in its old slot.
    EXPECT_EQ(+c->ai.maneuverTicks, 236);
    EXPECT_EQ(+table[2].objectType, 4);
    EXPECT_EQ(regionIdx, 0) << "the active region is restored";
}

TEST_F(Hyperspace, ALoopedDockingChainEndsTheWalk)
{
    CraftRecord *c = jumping(2);
    CraftRecord *d = group_craft(3, 1, 4);
    // The links run 2, 3, 2 and contain no end marker, so a walk that stopped only at
    // OBJECT_SLOT_NONE would never finish.
    c->linkNext = 3, d->linkParent = 2, d->linkNext = 2;  // a restored world's loop
    c->ai.maneuverPhase = 1;
    mobiles[2].speed = 3600;
    think_as(2);
    paiman_intohyperspacemaneuver();
    EXPECT_EQ(+c->state, 7) << "the walk came back";
    EXPECT_EQ(+d->state, 7);
    EXPECT_GE(+g_missionFgStats[1].paramCount48[0], 1) << "the docked craft of another group is counted";
}

TEST_F(Boarding, DeliveryWithoutCargoHandsBackWithFullAgility)
{
    CraftRecord *c = fighter(2, 0, 0, 0, 0);
    g_players[0].craftSlot = 2;
    // Player and craft refer to each other: craftSlot leads to the craft and ownerPlayer leads
    // back.
    table[2].ownerPlayer = 0;
    c->loadFactor = 0x8000;
    EXPECT_EQ(paiman_UpdatePlayerDeliveryAutopilot(0), 1);
    EXPECT_EQ(+c->loadFactor, 0xFFFF);
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
    EXPECT_EQ(paiman_UpdatePlayerDeliveryAutopilot(0), 1) << "no craft";
}

TEST_F(Boarding, ABoardingAutopilotWithoutItsTargetHandsBackAtOnce)
{
    CraftRecord *c = fighter(2, 0, 0, 0, 0);
    g_players[0].craftSlot = 2;
    table[2].ownerPlayer = 0;
    // The targets are no object at all and two slots this test has not filled. Slot 9 is accepted
    // further down, once a craft stands in it.
    for (uint16_t t : {(uint16_t)OBJECT_SLOT_NONE, (uint16_t)40, (uint16_t)9}) {
        c->ai.target = t;
        EXPECT_EQ(paiman_UpdateBoardOrPickupAutopilot(0), 1) << t;
    }
    fighter(9, 2, 0, 0x7000, 0);
    c->ai.target = 9;
    EXPECT_EQ(paiman_UpdateBoardOrPickupAutopilot(0), 0) << "a live target is approached";
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
}

TEST_F(Boarding, ANegativeApproachHeightBecomes0x7000)
{
    ModelDef *d = &g_modelDefs[TARGET_DEF];
    g_modelTypeTable[71].model_def = TARGET_DEF;
    // Both heights are negative, so the approach uses 0x7000 whichever of them applies, together
    // with the forward offset of 50.
    d->dockHeightSmall = -100, d->dockHeightLarge = -100, d->dockForward = 50;
    CraftRecord *c = fighter(2, 0, 0, 0, 0);
    fighter(9, 2, 1000, 0, 0);
    table[9].objectType = 71;
    g_players[0].craftSlot = 2;
    table[2].ownerPlayer = 0;
    c->ai.target = 9;
    paiman_UpdateBoardOrPickupAutopilot(0);
    // The expected point is the offset (0, 0x7000, 50) turned into craft 9's orientation and added
    // to its position (1000, 0, 0). The result lands in shared scratch globals, so it is worked
    // out after the autopilot has run.
    g_rotatedX = g_rotatedY = g_rotatedZ = 0;
    pai_RotateLocalVectorToWorldScratch(9, 0, 0x7000, 50);
    EXPECT_EQ(+c->displacement[0], 1000 + g_rotatedX);
    EXPECT_EQ(+c->displacement[1], g_rotatedY);
    EXPECT_EQ(+c->displacement[2], g_rotatedZ);
    g_modelTypeTable[71].model_def = 0;
    g_players[0].craftSlot = PLAYER_NO_CRAFT;
}

// The order plan is saved in the craft record and the current plan in paiman's own state. A second
// override must leave both alone, or the craft would later go back to the follow plan instead of
// its original ones.
TEST_F(Boarding, TheFollowOverrideSavesThePlansOnlyWhenNoCommandStands)
{
    CraftRecord *c = fighter(2, 0, 0, 0, 0, "escortldr1pln");
    c->ai.planId = plan("flyhomeevadepln");
    paiman_BeginPlayerFollowOverride(2, 1);
    EXPECT_EQ(+c->playerCommandState, 2);
    EXPECT_EQ(+c->playerCommandCode, 60);
    EXPECT_EQ(+c->followedPlayer, 1);
    EXPECT_EQ(+c->ai.thinkInterval, 0);
    EXPECT_EQ(+c->ai.savedPlanId, plan("escortldr1pln"));
    EXPECT_EQ(+paiman_CraftState(2)->followSavedPlanId, plan("flyhomeevadepln"));
    // Different plans make a wrongly repeated save visible.
    c->ai.orderPlanId = plan("nullpln"), c->ai.planId = plan("nullpln");
    paiman_BeginPlayerFollowOverride(2, 1);
    EXPECT_EQ(+c->ai.savedPlanId, plan("escortldr1pln")) << "the first saved plans stay";
    // An absent craft and a negative player number only have to be tolerated here.
    paiman_BeginPlayerFollowOverride(OBJECT_SLOT_NONE, 1);
    paiman_BeginPlayerFollowOverride(2, -1);

    paiman_RefreshTarnholdPlayerFollow(2, 3);
    EXPECT_EQ(+c->playerCommandCode, 60) << "only a craft flying the follow plan is refreshed";
    c->ai.orderPlanId = plan("tarnholdfollowpln");
    g_missionFlightGroups[0].aiSkill = 2;
    paiman_RefreshTarnholdPlayerFollow(2, 3);
    EXPECT_EQ(+c->playerCommandCode, 16);
    EXPECT_EQ(+c->followedPlayer, 3);
    EXPECT_EQ(+c->ai.thinkInterval, 236);
}

}  // namespace

namespace {

TEST_F(Hyperspace, ADepartureFreesTheCraftAndWhatItCarriesWithTheirControllerLinks)
{
    CraftRecord *c = jumping(2);
    CraftRecord *cargo = group_craft(3, 1, 4);
    c->ai.orderPlanId = plan("flyhomeevadepln");  // leaves the mission rather than jumping
    c->carriedObject = 3;
    mobiles[2].speed = 3600;
    // Any nonzero type makes these slots count as occupied, so a type of 0 afterwards shows that
    // they were freed.
    table[6].objectType = 9, table[7].objectType = 9;
    cargo->controllingObject = &table[7];
    c->ai.maneuverPhase = 1;  // up to speed, past the last waypoint
    think_as(2);
    c->controllingObject = &table[6];  // linked after the context is set: the link steers the AI
    paiman_intohyperspacemaneuver();
    EXPECT_EQ(+table[2].objectType, 0) << "the craft left";
    EXPECT_EQ(+table[3].objectType, 0) << "its cargo left with it";
    EXPECT_EQ(+table[6].objectType, 0) << "the craft's controlling object went with it";
    EXPECT_EQ(+table[7].objectType, 0) << "the cargo's controlling object went with it";
}

TEST_F(Boarding, LeavingAHangarOpensTheMovingMeshesFirst)
{
    CraftRecord *c = group_craft(2, 0, 4);
    // Starting from 0 makes the change to WING_OPEN visible. The manoeuvre's timer is set to ten
    // seconds in the same call.
    c->wingState = 0;
    think_as(2);
    paiman_initoutofhangarmaneuver();
    EXPECT_EQ(+c->ai.maneuverTimer, 2360);
    EXPECT_EQ(+c->wingState, WING_OPEN) << "type 4's meshes start from their rest positions";
}

}  // namespace
