// The per-step mission logic, driven one game second at a time: flight-group and team goals with
// their latched categories and announcements, and the message schedule.
#include <string.h>

#include <vector>

#include "audio/sound.h"
#include "hud/hud.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// Steps Mission_UpdateLogic over two hand-built flight groups and reads the outcome back from the
// goal states, team points, timers and HUD message log. The fixture first puts the globals into a
// state in which no goal and no message exists, and a test then adds the ones it needs. Destroy
// changes a group's outcome counts, TeamGoal ties a goal to those counts, and Second clears the
// countdowns that would otherwise hold the next pass back. Because results latch from pass to
// pass, the order of Destroy and Second within a test is part of what is tested.
enum { FIGHTER_TYPE = 1, FIGHTER = 10 };

// A trigger that holds while every planned craft of the group is destroyed.
const TriggerCondition kGroupDestroyed[2] = {{2, 1, 0, 0, 0}, {2, 1, 1, 0, 0}};
// Condition 0 holds at once, so this trigger fills the places of a goal or message that should not
// decide the outcome. It is also what a zeroed trigger amounts to.
const TriggerCondition kAlways = {0, 0, 0, 0, 0};
// Condition 10 does not hold for a team goal, and the same number as the conditionKind of a group
// goal means that there is no goal.
const TriggerCondition kNever = {10, 0, 0, 0, 0};
// Holds once any team has completed its primary goals.
const TriggerCondition kAnyPrimary = {13, 0, 0, 0, 0};

class Logic : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        open_mission_world(1);
        memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
        mission_type(FIGHTER_TYPE, FIGHTER, 0);
        memset(g_flightGlobalCountdownTimers, 0, sizeof g_flightGlobalCountdownTimers);
        memset(g_missionGlobalGoals, 0, sizeof g_missionGlobalGoals);
        memset(g_missionMessages, 0, sizeof g_missionMessages);
        memset(g_missionMessageTriggered, 0, sizeof g_missionMessageTriggered);
        memset(g_missionMessageDelayCountdown, 0, sizeof g_missionMessageDelayCountdown);
        // The memset above leaves condition 0 in each trigger, which holds at once, so a cleared
        // goal would count as met. Writing kNever turns the cleared entries into goals that do not
        // exist.
        for (GlobalGoal &goal : g_missionGlobalGoals)
            goal.trigger1 = goal.trigger2 = goal.trigger3 = goal.trigger4 = kNever;
        // 4 is what an enabled but undecided goal still shows. Starting from it rather than from 0
        // means that a 0 or 1 found later was written by the logic pass.
        memset(g_missionFlightRuntimeState.goalCategoryResult, 4,
               sizeof g_missionFlightRuntimeState.goalCategoryResult);
        g_flightPlayerCount = 1;
        g_players[0].participation = 1;
        g_players[0].team = 0;
        g_players[0].iff = 3;
        g_hudMessageLogCount = 0;
        for (int32_t i = 0; i < 2; i++) {
            mission_group(i, FIGHTER_TYPE, 1);
            // Entry 0 of the outcome counts is the number of planned craft and entry 2 the number
            // destroyed, so one loss is enough to finish either group.
            g_missionFgStats[i].outcomeCount[0] = 1;
            memset(g_missionFgStats[i].goalState, 4, sizeof g_missionFgStats[i].goalState);
        }
    }
    void TearDown() override
    {
        memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
        World::TearDown();
    }
    // One game second of logic: both countdowns have run out.
    static void Second()
    {
        // Timer 1 gates the goal pass and timer 5 the message pass. The goal pass loads its timer
        // again with 236, so both have to be cleared before each step.
        g_flightGlobalCountdownTimers[1] = g_flightGlobalCountdownTimers[5] = 0;
        Mission_UpdateLogic();
    }
    // Makes the destroyed count equal to the planned count, which is what condition 2 looks at. No
    // craft object is touched, and the effect shows at the next goal pass.
    static void Destroy(int32_t fg) { g_missionFgStats[fg].outcomeCount[2] = g_missionFgStats[fg].outcomeCount[0]; }
    // Team goal c of team 0 holds while group fg is destroyed.
    static GlobalGoal *TeamGoal(int32_t c, int32_t fg, int8_t points = 0)
    {
        // The index is the category as well: 0 is the primary goal of team 0 and 1 its prevent
        // goal.
        GlobalGoal *goal = &g_missionGlobalGoals[c];
        goal->trigger1 = kGroupDestroyed[fg];
        // SetUp left these at kNever. The goal needs its other triggers to hold too, so with
        // kAlways in them it turns on trigger 1 alone.
        goal->trigger2 = goal->trigger3 = goal->trigger4 = kAlways;
        goal->points = points;
        return goal;
    }
    // Counts log entries by message number, so a test can tell an announcement made once from one
    // repeated at later passes.
    static int32_t Shown(int32_t message)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < g_hudMessageLogCount; i++) n += g_hudMessageLog[i].message == message;
        return n;
    }
    // The latched categories of team 0: index 0 is primary and 1 prevent. Value 0 is open, 1 met
    // and 2 failed.
    static const uint8_t *State() { return g_missionFlightRuntimeState.goalCategoryState[0]; }
};

// Order matters here: group 1 falls first and latches the prevent category. The primary goal is
// met afterwards and still pays its points, but the category stays open and message 258 is not
// shown.
TEST_F(Logic, APreventGoalMetFirstBlocksCompletionForGood)
{
    // A goal point is worth 250, so 2 points give the 500 checked below.
    TeamGoal(0, 0, 2);
    TeamGoal(1, 1);
    Destroy(1);
    Second();
    EXPECT_EQ(State()[1], 1);
    EXPECT_EQ(Shown(529), 1) << "the prevent announcement";
    EXPECT_EQ(Shown(271), 1);
    EXPECT_EQ(Shown(261) + Shown(272), 0) << "empty goal texts are not shown";
    // 2478 is 10.5 times 236, the value the goal pass loads for one second. Entry 11 is the timer
    // of the prevent announcement and entry 10 that of primary completion.
    EXPECT_EQ(g_playerFlightTransientTimers[0][11], 2478);
    Destroy(0);
    // Three passes over a goal that stays met. If it were paid at each pass, the team would hold
    // 1500 points instead of 500.
    for (int i = 0; i < 3; i++) Second();
    EXPECT_EQ(State()[0], 0) << "primary completion stays blocked";
    EXPECT_EQ(g_missionFlightRuntimeState.goalCategoryResult[0][0], 1);
    EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[0], 500) << "the goal's points come once";
    EXPECT_EQ(Shown(258), 0);
}

TEST_F(Logic, APreventGoalMetAfterCompletionFailsTheMissionInSinglePlayerOnly)
{
    // Rows give the player count, the mission kind, the primary state after the prevent goal is
    // met, and the prevent announcements. One player in kind 0 goes from 1 to 2 with no
    // announcement; kind 4 or a second player keeps the completed 1 and announces the prevent
    // goal.
    struct Case {
        int32_t players;
        uint8_t kind;
        uint8_t primary;
        int32_t banners;
    } cases[] = {{1, 0, 2, 0}, {1, 4, 1, 1}, {2, 0, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "players " << c.players << " kind " << +c.kind);
        // Latched states, points and the log outlive a case, so the fixture is set up again for
        // each row. The row's own values must follow, because SetUp puts the player count back to
        // 1.
        SetUp();
        g_flightPlayerCount = c.players;
        g_missionHeader.missionKind = c.kind;
        TeamGoal(0, 0);
        TeamGoal(1, 1);
        Destroy(0);
        Second();
        ASSERT_EQ(State()[0], 1);
        EXPECT_EQ(Shown(258), 1) << "primary complete";
        EXPECT_EQ(g_missionFlightRuntimeState.primaryCompleteTime[0], 0);
        EXPECT_EQ(g_players[0].teamFinishPlace, 1);
        Destroy(1);
        Second();
        EXPECT_EQ(State()[0], c.primary);
        EXPECT_EQ(State()[1], 1);
        // The announcement may come as either of two messages; the sum accepts whichever is used
        // but not both.
        EXPECT_EQ(Shown(529) + Shown(275), c.banners) << "the prevent announcement";
    }
}

TEST_F(Logic, FlightGroupGoalsByTimeLimitAndPerEventBonus)
{
    struct Case {
        // States: 0 no goal, 1 met, 2 failed, 8 parked until its events are scored. With limit 10
        // a group destroyed at second 9 gives state 1 and 3 × 250 = 750 points, at second 11 state
        // 2 and none.
        uint8_t category, kind, amount, time_limit;
        uint8_t elapsed_seconds;
        uint8_t state;
        int32_t points;
    } cases[] = {
        {0, 2, 0, 10, 9, 1, 750},   // met within 10 s
        {0, 2, 0, 10, 11, 2, 0},    // met too late
        {0, 2, 0, 0, 59, 1, 750},   // no limit
        {2, 13, 18, 0, 5, 8, 0},    // every craft: parked for the events
        {2, 13, 19, 0, 5, 8, 0},    // the special craft: parked too
        {1, 13, 18, 0, 5, 1, 750},  // a prevent goal is scored at once
        {0, 10, 0, 0, 5, 0, 0},     // no goal
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << +c.kind << " amount " << +c.amount << " limit " << +c.time_limit
                                        << " at " << +c.elapsed_seconds);
        SetUp();
        FlightGroupGoal *goal = &g_missionFlightGroups[0].goals[0];
        goal->category = c.category, goal->conditionKind = c.kind, goal->amount = c.amount;
        goal->timeLimit = c.time_limit, goal->points = 3;
        goal->enabledForTeam[0] = 1;
        // Condition 13 reads this flag, so the kind 13 rows hold at once, while Destroy below
        // answers the kind 2 rows.
        g_missionFlightRuntimeState.anyPrimaryComplete = 1;
        g_missionElapsedClock.seconds = c.elapsed_seconds;
        Destroy(0);
        Second();
        EXPECT_EQ(g_missionFgStats[0].goalState[0][0], c.state);
        // The pass writes 0 over the 4 from SetUp for a team the goal is not enabled for.
        EXPECT_EQ(g_missionFgStats[0].goalState[1][0], 0) << "not enabled for team 1";
        EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[0], c.points);
        Second();
        EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[0], c.points) << "a settled goal is not judged again";
    }
}

// A goal whose condition reads per-team entries is judged for each team on its own; one that
// reads nothing of the team gives every team the same answer.
TEST_F(Logic, FlightGroupGoalsOfTeamEntriesAreJudgedTeamByTeam)
{
    // Names the table a kind reads: three per-team tables, or for COUNTS the outcome counts shared
    // by the whole group.
    enum { INSPECT = 0, IDENTIFY = 1, DEPART = 2, COUNTS = 3 };
    struct Case {
        uint8_t kind;
        int entries;
        // Team 0 has no entry and stays undecided at 4. Kinds 29 and 58 turn the answers of 5 and
        // 57 round: the entry that gives team 1 a 1 under kind 5 gives it a 2 under 29.
        uint8_t states[3];  // teams 0, 1 and 2
    } cases[] = {
        {5, INSPECT, {4, 1, 2}},   {29, INSPECT, {4, 2, 1}},  {44, DEPART, {4, 1, 2}},
        {57, IDENTIFY, {4, 1, 2}}, {58, IDENTIFY, {4, 2, 1}}, {2, COUNTS, {1, 1, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << +c.kind);
        SetUp();
        FlightGroupGoal *goal = &g_missionFlightGroups[0].goals[0];
        goal->category = 0, goal->conditionKind = c.kind, goal->points = 2;
        memset(goal->enabledForTeam, 1, 3);
        FlightGroupStats *s = &g_missionFgStats[0];
        // Team 1 has its satisfied entry, team 2 its failed one.
        uint8_t(*by_team)[MISSION_TEAMS] = c.entries == INSPECT    ? s->inspectCountByTeam
                                           : c.entries == IDENTIFY ? s->identifyCountByTeam
                                                                   : s->departCountByTeam;
        // Row 0 holds satisfied entries and row 2 failed ones. The group plans a single craft, so
        // a count of 1 decides the whole group for that team.
        if (c.entries == COUNTS)
            Destroy(0);
        else
            by_team[0][1] = 1, by_team[2][2] = 1;
        Second();
        for (int32_t t = 0; t < 3; t++) {
            EXPECT_EQ(s->goalState[t][0], c.states[t]) << "team " << t;
            EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[t], c.states[t] == 1 ? 500 : 0) << "team " << t;
        }
    }
}

// The goal is enabled for team 0, yet the group being out of play outranks it: the state becomes
// 0, as if no goal were set.
TEST_F(Logic, AGroupOutOfPlayHasNoGoals)
{
    FlightGroupGoal *goal = &g_missionFlightGroups[0].goals[0];
    goal->conditionKind = 2;
    goal->enabledForTeam[0] = 1;
    g_missionFgStats[0].inPlay = 0;
    Second();
    for (int32_t t = 0; t < MISSION_TEAMS; t++) EXPECT_EQ(g_missionFgStats[0].goalState[t][0], 0);
}

// A category whose triggers are all kNever must not complete just because nothing in it is left to
// do. Its result drops from the 4 of SetUp to 0, and three passes leave the log empty.
TEST_F(Logic, TeamsWithoutGoalsStayOpenAndUnannounced)
{
    for (int i = 0; i < 3; i++) Second();
    for (int32_t t = 0; t < MISSION_TEAMS; t++)
        for (int32_t c = 0; c < 3; c++) {
            EXPECT_EQ(g_missionFlightRuntimeState.goalCategoryState[t][c], 0);
            EXPECT_EQ(g_missionFlightRuntimeState.goalCategoryResult[t][c], 0);
        }
    EXPECT_EQ(g_hudMessageLogCount, 0);
}

TEST_F(Logic, TheGoalPassRunsOncePerSecondOrEveryStepWhileMissionEndIsPending)
{
    TeamGoal(0, 0);
    Second();
    Destroy(0);
    // The goal is already met at this point, so only the running countdown can keep the state at
    // 0.
    g_flightGlobalCountdownTimers[1] = 100;
    Mission_UpdateLogic();
    EXPECT_EQ(State()[0], 0) << "the goal countdown runs";
    // With the mission about to end, the pass no longer waits for the 100 left on the countdown.
    // It still loads the timer again, hence 236 afterwards.
    g_flightMissionEndPending = 1;
    Mission_UpdateLogic();
    EXPECT_EQ(State()[0], 1);
    EXPECT_EQ(g_flightGlobalCountdownTimers[1], 236);
}

TEST_F(Logic, CompletionTextsAndThePrimarySequence)
{
    // The lengths include the closing zero: 16 characters and 1 here, 13 and 1 below.
    memcpy(g_missionTeams[0].goalTexts[0], "Convoy destroyed", 17);
    memcpy(g_missionTeams[0].goalTexts[1], "2 Return home", 14);
    GlobalGoal *goal = TeamGoal(0, 0);
    // The primary sequence starts at 1, the group goal's number, moves to 2 once that goal is met,
    // and ends at 3, one past the last goal. The team goal carries number 2, so it is the last
    // step, and the category completes with it.
    goal->sequence = 2;
    FlightGroupGoal *first = &g_missionFlightGroups[1].goals[0];
    first->category = 0, first->conditionKind = 2, first->sequence = 1, first->enabledForTeam[0] = 1;
    Second();
    EXPECT_EQ(g_missionFlightRuntimeState.goalSequence[0], 1);
    Destroy(1);
    Second();
    EXPECT_EQ(g_missionFlightRuntimeState.goalSequence[0], 2);
    Destroy(0);
    Second();
    EXPECT_EQ(g_missionFlightRuntimeState.goalSequence[0], 3);
    ASSERT_EQ(State()[0], 1);
    EXPECT_EQ(g_players[0].score, 250);
    std::vector<int32_t> templates, voices;
    // The order is checked as well as the content: the completion message first, then the two goal
    // texts, each with its own voice.
    for (int32_t i = 0; i < g_hudMessageLogCount; i++)
        templates.push_back(g_hudMessageLog[i].message), voices.push_back(g_hudMessageLog[i].voice);
    EXPECT_EQ(templates, (std::vector<int32_t>{258, 261, 272}));
    EXPECT_EQ(voices, (std::vector<int32_t>{0, 260, 261}));
    EXPECT_STREQ(g_hudMessageLog[1].text, "Convoy destroyed");
    EXPECT_EQ(g_playerFlightTransientTimers[0][10], 2478);
}

TEST_F(Logic, MessagesFireByTheirPairsAfterTheirHoldBackAndDelay)
{
    g_missionHeader.messageCount = 1;
    MissionMessage *m = &g_missionMessages[0];
    memcpy(m->text, "Stand by", 9);
    m->sentToTeam[0] = 1;
    m->trigger1 = m->trigger2 = m->trigger3 = m->trigger4 = kAlways;
    // The cancel pair holds the message back while both its triggers hold. The second is kAlways,
    // so clearing anyPrimaryComplete releases the message.
    m->cancelTrigger1 = kAnyPrimary;
    m->cancelTrigger2 = kAlways;
    m->senderFlightGroup = -1;
    m->senderIff = 5;
    // The pass that fires the message loads the countdown with 2. The next one shows nothing, and
    // the one after that puts the text in the log.
    m->delay = 2;
    g_missionFlightRuntimeState.anyPrimaryComplete = 1;
    for (int i = 0; i < 3; i++) Second();
    EXPECT_EQ(g_missionMessageTriggered[0], 0) << "held back";
    g_missionFlightRuntimeState.anyPrimaryComplete = 0;
    Second();
    EXPECT_EQ(g_missionMessageTriggered[0], 1);
    EXPECT_EQ(g_missionMessageDelayCountdown[0], 2);
    g_flightGlobalCountdownTimers[5] = 50;
    g_flightGlobalCountdownTimers[1] = 50;
    Mission_UpdateLogic();
    EXPECT_EQ(g_missionMessageDelayCountdown[0], 2) << "the message countdown runs: nothing changes";
    Second();
    EXPECT_EQ(g_hudMessageLogCount, 0);
    Second();
    ASSERT_EQ(g_hudMessageLogCount, 1);
    EXPECT_EQ(g_hudMessageLog[0].message, 272);
    EXPECT_EQ(g_hudMessageLog[0].voice, 196);
    EXPECT_EQ(g_hudMessageLog[0].senderIff, 5);
    EXPECT_STREQ(g_hudMessageLog[0].text, "Stand by");
    EXPECT_EQ(g_pendingHudMessageVoiceSfxId, 0);
    // The triggers still hold during these passes; the triggered mark keeps the message from
    // starting over.
    for (int i = 0; i < 3; i++) Second();
    EXPECT_EQ(g_hudMessageLogCount, 1) << "a message is shown once";
}

TEST_F(Logic, TheSenderHoldsAMessageBackOnlyWhenItIsAGroupThatLostEveryCraft)
{
    // Sender -1 is no group and 500 lies beyond the groups, so neither can hold a message back.
    // Group 0 does so with 1 of 1 craft lost but not with 1 of 2. The last row fires for team 1
    // and stays out of the log of the player, who is in team 0.
    struct Case {
        int32_t sender;
        uint16_t planned, destroyed;
        uint8_t team_sent;
        int fires, shown;
    } cases[] = {{-1, 1, 0, 0, 1, 1}, {500, 1, 0, 0, 1, 1}, {0, 1, 1, 0, 0, 0}, {0, 2, 1, 0, 1, 1}, {1, 1, 0, 1, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sender " << c.sender);
        SetUp();
        g_missionHeader.messageCount = 1;
        MissionMessage *m = &g_missionMessages[0];
        m->trigger1 = m->trigger2 = m->trigger3 = m->trigger4 = kAlways;
        m->sentToTeam[c.team_sent] = 1;
        m->senderFlightGroup = c.sender;
        g_missionFgStats[0].outcomeCount[0] = c.planned;
        g_missionFgStats[0].outcomeCount[2] = c.destroyed;
        // The message has no delay, so firing and showing fall into the same pass.
        Second();
        EXPECT_EQ(g_missionMessageTriggered[0], c.fires);
        EXPECT_EQ(g_hudMessageLogCount, c.shown) << "only the teams it is sent to see it";
    }
}

}  // namespace
