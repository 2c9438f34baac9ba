// Trigger conditions against hand-set counters, teams, players and objects of a small world.
#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <utility>

#include "ai/pai.h"
#include "gamedata/object_type.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "support/flight_world.h"

namespace {

using flight_world::give_craft;
using flight_world::mission_group;
using flight_world::place;
using flight_world::World;

// An initializer_list does not own its pairs. Those written inside a case table live as long as
// the table, and those passed to Set live until the call ends, so neither may be kept for later.
typedef std::initializer_list<std::pair<int, int>> Counters;  // outcome index, count

// Every test starts with flight group 0, of craft type 1 and team 0, already in the mission. A
// test then sets counters or objects by hand and asks for one condition at a time, so no
// simulation step has to run.
class Triggers : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        // The message arrays are globals that outlive a test, and conditions 56 and 59 read them,
        // so a message left as fired would change their results.
        memset(g_missionMessageTriggered, 0, sizeof g_missionMessageTriggered);
        memset(g_missionMessageDelayCountdown, 0, sizeof g_missionMessageDelayCountdown);
        mission_group(0, 1, 0);
    }
    void TearDown() override
    {
        // The fired flags are cleared again on the way out, so that tests of other fixtures do not
        // start with message 5 fired.
        memset(g_missionMessageTriggered, 0, sizeof g_missionMessageTriggered);
        World::TearDown();
    }
    // Replaces all outcome counters of a group: those not named become 0. Counter 0 holds the
    // number of planned craft, so leaving it out means that nothing is planned. The counters kept
    // by team or by region are not touched and survive a second call.
    static void Set(int group, Counters counts, Counters special = {})
    {
        FlightGroupStats *s = &g_missionFgStats[group];
        memset(s->outcomeCount, 0, sizeof s->outcomeCount);
        memset(s->specialOutcome, 0, sizeof s->specialOutcome);
        for (auto c : counts) s->outcomeCount[c.first] = (uint16_t)c.second;
        for (auto c : special) s->specialOutcome[c.first] = (uint8_t)c.second;
    }
    // The amount and value come before the type and variable here, unlike the order inside
    // TriggerCondition. The defaults name flight group 0 through type 1 and variable 0, for all
    // teams together.
    static int32_t Eval(uint8_t kind, uint8_t amount, uint8_t value = 0, uint8_t type = 1, uint8_t variable = 0,
                        int32_t team = TRIGGER_TEAM_ALL, uint16_t parameter = 0)
    {
        // The initializer is positional and must follow the field order kind, type, variable,
        // amount, parameter. The value is not part of the record and travels as an argument of its
        // own.
        const TriggerCondition t = {kind, type, variable, amount, parameter};
        return Mission_EvaluateCondition(&t, value, team);
    }
};

TEST(TriggerTable, CountingKindsAreMarked)
{
    const int counting[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                            31, 32, 33, 34, 35, 36, 37, 39, 40, 43, 44, 45, 46, 47, 48, 51, 52, 54, 55, 57, 58};
    int marked = 0;
    for (int k : counting) {
        EXPECT_NE(g_missionConditionUsesCountByTriggerType[k], 0) << k;
        marked++;
    }
    // The first loop shows that every listed kind is marked. Equal totals then show that no other
    // kind is, which holds only while the list has no duplicates.
    int total = 0;
    for (uint8_t v : g_missionConditionUsesCountByTriggerType) total += v != 0;
    EXPECT_EQ(total, marked);
}

// Condition 2 (destroyed) over four planned craft, under every amount rule.
TEST_F(Triggers, CountingFollowsEveryAmountRule)
{
    // A case is TRUE once enough craft match, FAILED once too few are left to get there, and
    // PENDING in between. Amount 1 needs three of four: two destroyed and one gone through 17 can
    // still reach three, but two gone through 17 leave at most two. The amounts measured against
    // arrived craft differ: amount 10 stays PENDING with two of three destroyed and the third
    // gone.
    struct Case {
        uint8_t amount, value;
        Counters counts, special;
        int32_t result;
    } cases[] = {
        {0, 0, {{0, 4}, {2, 4}}, {}, TRIGGER_TRUE},
        {0, 0, {{0, 4}, {2, 2}, {3, 1}, {17, 1}}, {}, TRIGGER_FAILED},  // one left by hyperspace
        {0, 1, {{0, 4}, {2, 2}, {3, 1}, {17, 1}}, {}, TRIGGER_TRUE},    // ... counts as gone
        {0, 0, {{0, 4}, {2, 3}}, {}, TRIGGER_PENDING},
        {0, 0, {{0, 0}, {2, 3}, {17, 3}}, {}, TRIGGER_PENDING},  // nothing planned yet
        {1, 0, {{0, 4}, {2, 3}}, {}, TRIGGER_TRUE},
        {1, 0, {{0, 4}, {2, 2}, {17, 1}}, {}, TRIGGER_PENDING},
        {1, 0, {{0, 4}, {17, 2}}, {}, TRIGGER_FAILED},
        {2, 0, {{0, 4}, {2, 2}}, {}, TRIGGER_TRUE},
        {2, 0, {{0, 4}, {17, 2}}, {}, TRIGGER_PENDING},
        {2, 0, {{0, 4}, {17, 3}}, {}, TRIGGER_FAILED},
        {3, 0, {{0, 4}, {2, 1}}, {}, TRIGGER_TRUE},
        {3, 0, {{0, 4}, {17, 3}}, {}, TRIGGER_PENDING},
        {4, 0, {{0, 4}, {2, 1}}, {}, TRIGGER_TRUE},
        {4, 0, {{0, 4}, {17, 4}}, {}, TRIGGER_FAILED},
        {14, 0, {{0, 4}, {2, 1}}, {}, TRIGGER_TRUE},
        {5, 0, {{0, 4}, {2, 3}}, {}, TRIGGER_TRUE},
        {5, 0, {{0, 4}, {17, 1}}, {}, TRIGGER_PENDING},
        {5, 0, {{0, 4}, {17, 2}}, {}, TRIGGER_FAILED},
        {6, 0, {{0, 4}, {2, 1}}, {{0, 1}, {2, 1}}, TRIGGER_TRUE},  // the special craft
        {6, 0, {{0, 4}, {2, 3}}, {{0, 1}}, TRIGGER_PENDING},
        {6, 0, {{0, 4}, {17, 1}}, {{0, 1}, {17, 1}}, TRIGGER_FAILED},
        {6, 0, {{0, 4}, {2, 4}}, {}, TRIGGER_PENDING},     // no special craft
        {7, 0, {{0, 4}, {2, 3}}, {{0, 1}}, TRIGGER_TRUE},  // all but the special craft
        {7, 0, {{0, 4}, {2, 2}, {17, 1}}, {{0, 1}, {2, 1}}, TRIGGER_PENDING},
        {7, 0, {{0, 4}, {2, 2}, {17, 1}}, {{0, 1}}, TRIGGER_FAILED},
        {8, 0, {{0, 4}, {2, 4}}, {}, TRIGGER_PENDING},
        {9, 0, {{0, 4}, {2, 4}}, {}, TRIGGER_PENDING},
        {18, 0, {{0, 4}, {2, 4}}, {}, TRIGGER_PENDING},
        {10, 0, {{0, 4}, {1, 2}, {2, 2}}, {}, TRIGGER_TRUE},  // against the arrived craft
        {10, 0, {{0, 4}, {1, 3}, {2, 2}, {17, 1}}, {}, TRIGGER_PENDING},
        {11, 0, {{0, 8}, {1, 4}, {2, 3}}, {}, TRIGGER_TRUE},
        {12, 0, {{0, 8}, {1, 4}, {2, 1}}, {}, TRIGGER_PENDING},
        {13, 0, {{0, 8}, {1, 4}, {2, 1}}, {}, TRIGGER_TRUE},
        {15, 0, {{0, 4}, {1, 3}, {2, 2}}, {}, TRIGGER_TRUE},
        {16, 0, {{0, 4}, {2, 3}}, {}, TRIGGER_TRUE},
        {16, 0, {{0, 4}, {2, 2}}, {}, TRIGGER_PENDING},
        {16, 0, {{0, 4}, {17, 2}}, {}, TRIGGER_FAILED},
        {17, 0, {{0, 4}, {2, 2}}, {}, TRIGGER_TRUE},
        {17, 0, {{0, 4}, {17, 2}}, {}, TRIGGER_PENDING},
        {17, 0, {{0, 4}, {17, 3}}, {}, TRIGGER_FAILED},
    };
    for (const Case &c : cases) {
        Set(0, c.counts, c.special);
        const int32_t result = Eval(2, c.amount, c.value);
        int n = 0;
        // Works out the expected count apart from the tested code: counters 2 and 3 always match,
        // and 17 only with a nonzero value. The counts 2, 1 and 1 therefore give 3 in the second
        // case and 4 in the third.
        for (auto k : c.counts) n += k.first == 2 || k.first == 3 || (c.value && k.first == 17) ? k.second : 0;
        EXPECT_EQ(result, c.result) << "amount " << (int)c.amount << ", case " << (&c - cases);
        if (g_missionFgStats[0].outcomeCount[0]) {
            EXPECT_EQ(g_missionConditionCurrentCount, n) << "amount " << (int)c.amount << ", case " << (&c - cases);
            // The reported total is the planned number even for the amounts that compare with
            // arrived craft: the amount 11 case expects 8, not 4.
            EXPECT_EQ(g_missionConditionTotalCount, g_missionFgStats[0].outcomeCount[0]);
        } else {
            // With nothing planned only the total is checked, because the current count is not
            // part of what this case promises.
            EXPECT_EQ(g_missionConditionTotalCount, 0);
        }
    }
}

TEST_F(Triggers, EachCountingKindReadsItsCounters)
{
    // One counter can serve two kinds in opposite ways: 5 fails kind 3 but satisfies kind 26, and
    // 22 fails kind 12 but counts for kind 45. Some kinds add two counters, so kind 43 reaches two
    // with one craft from 17 and one from 3.
    struct Case {
        uint8_t kind;
        Counters counts;
        int32_t result;  // amount 0 over two planned craft
    } cases[] = {
        {1, {{1, 2}}, TRIGGER_TRUE},
        {3, {{4, 2}}, TRIGGER_TRUE},
        {3, {{4, 1}, {5, 1}}, TRIGGER_FAILED},
        {4, {{6, 2}}, TRIGGER_TRUE},
        {9, {}, TRIGGER_TRUE},  // none destroyed
        {9, {{2, 1}}, TRIGGER_FAILED},
        {12, {{16, 2}}, TRIGGER_TRUE},
        {12, {{16, 1}, {22, 1}}, TRIGGER_FAILED},
        {25, {}, TRIGGER_TRUE},  // nothing counts as satisfied: 0 < 2, so ...
        {25, {{1, 1}}, TRIGGER_FAILED},
        {26, {{5, 2}}, TRIGGER_TRUE},
        {29, {{9, 2}}, TRIGGER_TRUE},
        {43, {{17, 1}, {3, 1}}, TRIGGER_TRUE},
        {45, {{21, 1}, {22, 1}}, TRIGGER_TRUE},
        {45, {{27, 1}}, TRIGGER_FAILED},
        {46, {{23, 2}}, TRIGGER_TRUE},
        {52, {{32, 2}}, TRIGGER_TRUE},
        {54, {{28, 2}}, TRIGGER_TRUE},
        {55, {{31, 2}}, TRIGGER_TRUE},
        {57, {{29, 2}}, TRIGGER_TRUE},
        {58, {{30, 2}}, TRIGGER_TRUE},
        {11, {}, TRIGGER_PENDING},  // counts nothing
    };
    for (const Case &c : cases) {
        // The pairs are copied because an initializer_list cannot grow, and each case still needs
        // its two planned craft in counter 0.
        std::vector<std::pair<int, int>> counts(c.counts);
        counts.push_back({0, 2});
        FlightGroupStats *s = &g_missionFgStats[0];
        memset(s->outcomeCount, 0, sizeof s->outcomeCount);
        for (auto k : counts) s->outcomeCount[k.first] = (uint16_t)k.second;
        // The expected result comes from the table except for kind 25 without any counters, where
        // PENDING is expected in place of the listed value.
        EXPECT_EQ(Eval(c.kind, 0), c.kind == 25 && c.counts.size() == 0 ? TRIGGER_PENDING : c.result)
            << "kind " << (int)c.kind << ", case " << (&c - cases);
    }
}

TEST_F(Triggers, TeamEntriesRegionEntriesAndWhatMatchesNothing)
{
    Set(0, {{0, 2}, {8, 0}});
    FlightGroupStats *s = &g_missionFgStats[0];
    // The first index is the outcome, with 0 for done and 2 for failed, and the second is the
    // team.
    s->inspectCountByTeam[0][3] = 2;  // team 3 inspected both
    s->departCountByTeam[0][1] = 1, s->departCountByTeam[0][4] = 1;
    s->departCountByTeam[2][5] = 1;  // failed for team 5, which is not in play
    s->paramCount47[1] = 2;
    s->paramCount47[4] = 2;                                        // beyond the four regions a parameter names
    s->goalState[MISSION_TEAMS - 1][MISSION_GROUP_GOALS - 1] = 2;  // the byte before the entries
    EXPECT_EQ(Eval(5, 0, 0, 1, 0, 3), TRIGGER_TRUE);
    EXPECT_EQ(Eval(5, 0, 0, 1, 0, TRIGGER_TEAM_ALL), TRIGGER_PENDING);
    // The count that satisfies kind 5 for team 3 fails kind 29 for the same team.
    EXPECT_EQ(Eval(29, 0, 0, 1, 0, 3), TRIGGER_FAILED);
    // One craft from team 1 and one from team 4 make two of two. Dropping team 4 below leaves one,
    // and the failure recorded for team 5 has no effect until that team is in play.
    EXPECT_EQ(Eval(44, 0), TRIGGER_TRUE) << "the sum over all teams";
    s->departCountByTeam[0][4] = 0;
    EXPECT_EQ(Eval(44, 0), TRIGGER_PENDING) << "team 5 is not in play";
    g_missionFlightRuntimeState.teamInPlay[5] = 1;
    EXPECT_EQ(Eval(44, 0), TRIGGER_FAILED) << "a team in play failed it";
    EXPECT_EQ(Eval(47, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 2), TRIGGER_TRUE);
    // A parameter counts regions from 1, so 0 would read the byte before the entries and 5 the
    // entry after the fourth. Both places hold 2, and amount 4 is met by a single craft, so a read
    // outside the four regions would come out as TRUE.
    for (uint16_t parameter : {0, 5, 300})
        EXPECT_EQ(Eval(47, 4, 0, 1, 0, TRIGGER_TEAM_ALL, parameter), TRIGGER_PENDING);

    // From here both planned craft are destroyed, so the result depends only on whether the
    // variable names the group. Naming no group gives PENDING, while variable type 0 gives FAILED.
    Set(0, {{0, 2}, {2, 2}});
    EXPECT_EQ(Eval(2, 0, 0, 0), TRIGGER_FAILED) << "variable type 0";
    EXPECT_EQ(Eval(2, 0, 0, 25), TRIGGER_PENDING);
    EXPECT_EQ(Eval(2, 0, 0, 27), TRIGGER_PENDING) << "a type beyond the table";
    EXPECT_EQ(Eval(2, 0, 0, 1, 5), TRIGGER_PENDING) << "a group the mission does not have";
    EXPECT_EQ(Eval(2, 0, 0, 3, 11), TRIGGER_PENDING) << "a genus beyond the conversion table";
    // A genus outside the table matches nothing in either form, so the negation must not turn the
    // failed lookup into a match.
    EXPECT_EQ(Eval(2, 0, 0, 17, 11), TRIGGER_PENDING) << "nor its negation";
    EXPECT_EQ(Eval(2, 0, 0, 11), TRIGGER_TRUE);
    g_missionFlightGroups[0].status = 27;
    EXPECT_EQ(Eval(2, 0, 0, 11), TRIGGER_PENDING) << "status 27 never matches";
    // The status goes back to 0 so that the next check can fail to match only because the group is
    // out of play.
    g_missionFlightGroups[0].status = 0;
    g_missionFgStats[0].inPlay = 0;
    EXPECT_EQ(Eval(2, 0, 0, 11), TRIGGER_PENDING) << "a group out of play";
    g_missionHeader.flightGroupCount = 0;
    EXPECT_EQ(Eval(2, 0, 0, 11), TRIGGER_PENDING);
}

TEST_F(Triggers, LiveCraftConditionsCountTheGroupsCraftInTheTable)
{
    Set(0, {{0, 2}});
    g_missionFlightGroups[0].specialCraft = 1;
    // Both arms give the same slot. The expression is there to put the object in the table before
    // give_craft is called for that slot.
    CraftRecord *a = give_craft(place(3, 5, 2, 0, 0, 0)->signature ? 3 : 3);
    CraftRecord *b = give_craft(place(7, 5, 2, 0, 0, 0)->signature ? 7 : 7);
    // The craft number ties a craft to its group's specialCraft field, so b, in slot 7, is the
    // special one here.
    a->craftNumber = 0, b->craftNumber = 1;
    a->shieldBank[0] = 0, b->shieldBank[0] = 10;
    a->hullStrength = b->hullStrength = 100;
    a->hullDamage = 60, b->hullDamage = 80;
    b->systemFlagsWorking = 0x10;
    // Condition 21 looks for craft without shields, and only a has none, which makes one of two.
    // Condition 22 then holds for both, with hull damage of 60 and 80 out of 100.
    EXPECT_EQ(Eval(21, 0), TRIGGER_PENDING);
    EXPECT_EQ(g_missionConditionCurrentCount, 1);
    EXPECT_EQ(Eval(22, 0), TRIGGER_TRUE);
    EXPECT_EQ(Eval(37, 0), TRIGGER_PENDING) << "one above three quarters";
    EXPECT_EQ(Eval(37, 4), TRIGGER_TRUE);
    EXPECT_EQ(Eval(24, 6), TRIGGER_PENDING) << "only craft 0 lost bit 0x10; the special craft did not";
    // Amount 6 also needs a planned special craft, which is counter 0 of specialOutcome. Without
    // it the condition would stay PENDING whatever the craft's state.
    g_missionFgStats[0].specialOutcome[0] = 1;
    EXPECT_EQ(Eval(36, 6), TRIGGER_TRUE);
    // The planned count stays 2, but only the craft in slot 3 still belongs to group 0, so one of
    // two is left.
    flight_world::table[7].flightGroup = 1;
    EXPECT_EQ(Eval(22, 0), TRIGGER_PENDING) << "another group's craft";
}

// A live-craft condition over every group it names: each group's craft, each with its own
// special craft; a group out of play or of another team counts nothing.
TEST_F(Triggers, LiveCraftOfEveryNamedGroupCount)
{
    mission_group(1, 1, 0);
    mission_group(2, 1, 0);
    mission_group(3, 1, 4);
    g_missionFgStats[2].inPlay = 0;
    Set(0, {{0, 2}}, {{0, 1}});
    Set(1, {{0, 1}}, {{0, 1}});
    Set(2, {{0, 1}});
    Set(3, {{0, 1}});
    // The groups have different special craft numbers, so using one group's number for the other
    // would pick the wrong craft.
    g_missionFlightGroups[0].specialCraft = 1;
    g_missionFlightGroups[1].specialCraft = 0;
    struct Craft {
        int32_t slot;
        uint8_t group, number;
    } craft[] = {{3, 0, 0}, {9, 0, 1}, {12, 1, 0}, {20, 2, 0}, {25, 3, 0}};
    for (const Craft &k : craft) {
        place(k.slot, 5, 0, 0, 0, 0)->flightGroup = k.group;
        give_craft(k.slot)->craftNumber = k.number;  // shields down: condition 21 counts it
    }
    // Type 12 picks groups by team. Group 2 is out of play and group 3 is on team 4, which leaves
    // slots 3, 9 and 12 against 2 + 1 planned craft.
    EXPECT_EQ(Eval(21, 0, 0, 12, 0), TRIGGER_TRUE) << "team 0: groups 0 and 1";
    EXPECT_EQ(g_missionConditionCurrentCount, 3);
    EXPECT_EQ(g_missionConditionTotalCount, 3);
    EXPECT_EQ(Eval(21, 6, 0, 12, 0), TRIGGER_TRUE) << "both groups' special craft";
    // Slot 9 holds craft 1 of group 0, its special craft. Group 1's special craft still qualifies,
    // but amount 6 needs both.
    flight_world::crafts[9].shieldBank[0] = 5;
    EXPECT_EQ(Eval(21, 6, 0, 12, 0), TRIGGER_PENDING) << "group 0's special craft has shields";
    EXPECT_EQ(g_missionConditionCurrentCount, 2);
    // Type 11 takes group 3 in as well and still leaves out group 2: four are planned, and slots
    // 3, 12 and 25 have no shields.
    EXPECT_EQ(Eval(21, 0, 0, 11, 0), TRIGGER_PENDING) << "every group in play";
    EXPECT_EQ(g_missionConditionCurrentCount, 3);
    EXPECT_EQ(g_missionConditionTotalCount, 4);
}

TEST_F(Triggers, ConditionsWithoutCounts)
{
    MissionRuntimeState *r = &g_missionFlightRuntimeState;
    // In goalCategoryState the first index is the team, the second the goal category, and 1 means
    // complete and 2 failed. Team 12 and reinforcement 10 are out of range and give PENDING. With
    // teams 1 and 3 both complete, type 21 is TRUE when it names team 3 but FAILED when it names
    // team 1, so it is more than a check that some other team is done.
    struct Case {
        uint8_t kind, type, variable;
        void (*set)(MissionRuntimeState *);
        int32_t result;
    } cases[] = {
        {0, 0, 0, nullptr, TRIGGER_TRUE},
        {10, 0, 0, nullptr, 0},
        {38, 0, 0, nullptr, TRIGGER_FAILED},
        {13, 12, 2, [](MissionRuntimeState *s) { s->goalCategoryState[2][0] = 1; }, TRIGGER_TRUE},
        {13, 12, 2, [](MissionRuntimeState *s) { s->goalCategoryState[2][0] = 2; }, TRIGGER_FAILED},
        {13, 12, 12, nullptr, TRIGGER_PENDING},
        {13, 21, 3, [](MissionRuntimeState *s) { s->goalCategoryState[1][0] = 1, s->goalCategoryState[3][0] = 1; },
         TRIGGER_TRUE},
        {13, 21, 1, [](MissionRuntimeState *s) { s->goalCategoryState[1][0] = 1, s->goalCategoryState[3][0] = 1; },
         TRIGGER_FAILED},
        {13, 21, 1, nullptr, TRIGGER_PENDING},
        {13, 0, 0, [](MissionRuntimeState *s) { s->anyPrimaryComplete = 1; }, TRIGGER_TRUE},
        {14, 12, 0, [](MissionRuntimeState *s) { s->goalCategoryState[0][0] = 2; }, TRIGGER_TRUE},
        {14, 0, 0, [](MissionRuntimeState *s) { s->anyPrimaryComplete = 1; }, TRIGGER_FAILED},
        {17, 12, 4, [](MissionRuntimeState *s) { s->goalCategoryState[4][2] = 1; }, TRIGGER_TRUE},
        {18, 0, 0, [](MissionRuntimeState *s) { s->anySecondaryComplete = 1; }, TRIGGER_FAILED},
        {20, 0, 9, [](MissionRuntimeState *s) { s->reinforcementCalled[9] = 1; }, TRIGGER_TRUE},
        {20, 0, 8, nullptr, TRIGGER_FAILED},
        {20, 0, 10, nullptr, TRIGGER_PENDING},
        {15, 0, 0, nullptr, TRIGGER_PENDING},
        {60, 0, 0, nullptr, TRIGGER_PENDING},
        {64, 0, 0, nullptr, TRIGGER_PENDING},
        {255, 0, 0, nullptr, TRIGGER_PENDING},
    };
    for (const Case &c : cases) {
        // The state is cleared before each case so that a setter's change cannot reach the next
        // one. A case without a setter therefore runs on all zeros.
        memset(r, 0, sizeof *r);
        if (c.set) c.set(r);
        EXPECT_EQ(Eval(c.kind, 0, 0, c.type, c.variable), c.result)
            << "kind " << (int)c.kind << " type " << (int)c.type << " variable " << (int)c.variable;
    }
    memset(r, 0, sizeof *r);

    // Messages by index: 56 once fired and its delay ran out, 59 while not fired.
    EXPECT_EQ(Eval(56, 0, 0, 0, 5), TRIGGER_PENDING);
    EXPECT_EQ(Eval(59, 0, 0, 0, 5), TRIGGER_TRUE);
    // A fired message whose countdown still runs does not yet satisfy condition 56; the flag and a
    // countdown of 0 are both needed.
    g_missionMessageTriggered[5] = 1, g_missionMessageDelayCountdown[5] = 30;
    EXPECT_EQ(Eval(56, 0, 0, 0, 5), TRIGGER_PENDING);
    g_missionMessageDelayCountdown[5] = 0;
    EXPECT_EQ(Eval(56, 0, 0, 0, 5), TRIGGER_TRUE);
    EXPECT_EQ(Eval(59, 0, 0, 0, 5), TRIGGER_PENDING);
    EXPECT_EQ(Eval(56, 0, 0, 0, 64), TRIGGER_PENDING);
    // Condition 59 is TRUE for a message that has not fired, so an index past the messages must be
    // refused outright and not treated as unfired.
    EXPECT_EQ(Eval(59, 0, 0, 0, 200), TRIGGER_PENDING);
}

TEST_F(Triggers, PlayerPresence)
{
    mission_group(0, 1, 0)->playerNumber = 1;
    mission_group(1, 1, 0)->playerNumber = 2;
    mission_group(2, 1, 1);
    g_missionFlightGroups[0].boundPlayer = 0;
    g_players[0].participation = 1, g_players[0].team = 0;
    g_players[1].participation = 1, g_players[1].team = 1;
    // Condition 41 asks for presence and 42 for absence, and each case here is settled at once as
    // TRUE or FAILED, never PENDING. Type 13 counts players from 0. The type 12 results are those
    // of one present out of two: amount 2, half, is met, while amounts 0 and 1 are not.
    struct Case {
        uint8_t kind, type, variable, amount;
        int32_t result;
    } cases[] = {
        {41, 13, 0, 0, TRIGGER_TRUE},   {42, 13, 0, 0, TRIGGER_FAILED}, {42, 13, 1, 0, TRIGGER_TRUE},
        {41, 13, 5, 0, TRIGGER_FAILED}, {41, 12, 0, 0, TRIGGER_FAILED}, {41, 12, 0, 2, TRIGGER_TRUE},
        {41, 12, 0, 1, TRIGGER_FAILED}, {41, 12, 0, 4, TRIGGER_TRUE},   {42, 12, 0, 5, TRIGGER_TRUE},
        {42, 12, 0, 9, TRIGGER_FAILED}, {41, 5, 0, 17, TRIGGER_TRUE},   {41, 1, 0, 3, TRIGGER_TRUE},
        {41, 1, 0, 4, TRIGGER_FAILED},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eval(c.kind, c.amount, 0, c.type, c.variable), c.result)
            << (int)c.kind << " type " << (int)c.type << " variable " << (int)c.variable << " amount " << (int)c.amount;
    // Without flight groups the answer is still FAILED, where the counting conditions give PENDING
    // when no group matches.
    g_missionHeader.flightGroupCount = 0;
    EXPECT_EQ(Eval(41, 0, 0, 13, 0), TRIGGER_FAILED);
}

TEST_F(Triggers, ProximityByRegionAndByRange)
{
    g_missionRegionCount = 1;
    g_regionMainObjectSlotsTotal = 48;
    g_regionStaticObjectSlotsTotal = 16;
    place(2, 5, 2, 0, 0, 0)->flightGroup = 0;
    flight_world::table[2].region = 1;
    give_craft(2);
    // In region 1 (parameter 2), not in region 0 (parameter 1).
    EXPECT_EQ(Eval(49, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 2), TRIGGER_TRUE);
    // Condition 50 is the opposite of 49, but the side that does not hold is PENDING and not
    // FAILED, because the object may still move.
    EXPECT_EQ(Eval(50, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 2), TRIGGER_PENDING);
    EXPECT_EQ(Eval(49, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 1), TRIGGER_PENDING);
    EXPECT_EQ(Eval(50, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 1), TRIGGER_TRUE);

    // What names the object: its group's fields, or its own side for the other variable types.
    g_missionFlightGroups[0].status = 7;
    // The group itself is on team 0, so the object's own team 3 shows which of the two is read:
    // type 12 matches 3 and not 0. Types 15 and 21 negate types 1 and 12.
    flight_world::table[2].mobileObject->team = 3;
    flight_world::table[2].mobileObject->iff = 4;
    struct Case {
        uint8_t type, variable;
        int32_t result;
    } cases[] = {{10, 7, TRIGGER_TRUE},    {10, 8, TRIGGER_PENDING}, {11, 0, TRIGGER_TRUE},    {15, 1, TRIGGER_TRUE},
                 {15, 0, TRIGGER_PENDING}, {12, 3, TRIGGER_TRUE},    {12, 0, TRIGGER_PENDING}, {5, 4, TRIGGER_TRUE},
                 {5, 0, TRIGGER_PENDING},  {21, 3, TRIGGER_PENDING}, {21, 0, TRIGGER_TRUE}};
    for (const Case &c : cases)
        EXPECT_EQ(Eval(49, 0, 0, c.type, c.variable, TRIGGER_TEAM_ALL, 2), c.result)
            << "type " << +c.type << " variable " << +c.variable;

    // By range: a genus-1 object (parameter 6) 1,000 away, limit 2,035 at amount 0.
    flight_world::table[2].region = 0;
    // Parameters above the regions name a genus plus 5, so 6 is genus 1 and 7 is genus 2. The
    // amount is then a distance and not a share of the craft: at 5,000 away, amount 1 is too short
    // and amount 2 reaches.
    place(9, 6, 1, 1000, 0, 0)->flightGroup = 255;  // matches nothing itself
    EXPECT_EQ(Eval(49, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 6), TRIGGER_TRUE);
    EXPECT_EQ(Eval(50, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 6), TRIGGER_PENDING);
    flight_world::table[9].worldX = 5000;
    EXPECT_EQ(Eval(49, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 6), TRIGGER_PENDING);
    EXPECT_EQ(Eval(50, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 6), TRIGGER_TRUE);
    EXPECT_EQ(Eval(49, 1, 0, 1, 0, TRIGGER_TEAM_ALL, 6), TRIGGER_PENDING) << "amount 1: 4,070";
    EXPECT_EQ(Eval(49, 2, 0, 1, 0, TRIGGER_TEAM_ALL, 6), TRIGGER_TRUE) << "amount 2: 8,140";
    EXPECT_EQ(Eval(49, 11, 0, 1, 0, TRIGGER_TEAM_ALL, 6), TRIGGER_TRUE) << "amount 11: 61,050";
    EXPECT_EQ(Eval(49, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 7), TRIGGER_TRUE) << "its own genus: itself";
    EXPECT_EQ(Eval(49, 0, 0, 1, 0, TRIGGER_TEAM_ALL, 0), TRIGGER_PENDING) << "parameter 0 names no genus";
}

// The group variable types against a group of craft type 1: object type 7, genus 3 (converted
// from 2), family 1; and their negations.
TEST_F(Triggers, GroupsMatchByTheirCraftTypeGenusFamilyAndTags)
{
    // Craft type 1 leads through this table to object type 7, whose model entry supplies the genus
    // and family. Type 2 gets another object type, so it cannot match by accident.
    g_objectTypeTables[1] = 7;
    g_objectTypeTables[2] = 8;
    g_modelTypeTable[7].type_class = 3;
    g_modelTypeTable[7].reserved = 1;
    FlightGroup *g = mission_group(0, 1, 6);
    g->iff = 2, g->groupTag = 9;
    // The format version is a global that later tests also see. The checks in between use EXPECT,
    // which does not leave the test, so the restore below still runs after a mismatch.
    const int32_t format = g_missionFormatVersion;
    g_missionFormatVersion = 18;
    struct Case {
        uint8_t type, variable;
        int32_t matches;
    } cases[] = {
        {2, 1, 1},  {2, 2, 0},  {3, 2, 1},  {3, 3, 0},  {4, 1, 1},  {4, 2, 0},  {5, 2, 1},  {8, 9, 1},  {8, 8, 0},
        {12, 6, 1}, {12, 5, 0}, {16, 2, 1}, {16, 1, 0}, {17, 3, 1}, {17, 2, 0}, {18, 0, 1}, {18, 1, 0}, {21, 5, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Mission_FlightGroupMatchesTriggerVariable(0, c.type, c.variable), c.matches)
            << "type " << +c.type << " variable " << +c.variable;
    g_missionFormatVersion = 15;  // the old formats count craft types from 0
    // Variable 0 now means the craft type that was variable 1 in the cases above.
    EXPECT_EQ(Mission_FlightGroupMatchesTriggerVariable(0, 2, 0), 1);
    g_missionFormatVersion = format;
    memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
}

TEST_F(Triggers, PairsCombineOrPassATeam)
{
    // The evaluator gets only a pointer to the two conditions but reads the flag at byte 14, so
    // they have to sit inside a full record. Two conditions of 6 bytes and 2 bytes of filler put
    // the flag there.
    struct PairRecord {
        TriggerCondition t[2];
        uint8_t bytes12[2];
        uint8_t either;
    } pair = {};
    static_assert(offsetof(PairRecord, either) == 14, "the or-flag byte");
    Set(0, {{0, 2}});
    g_missionFgStats[0].inspectCountByTeam[0][6] = 2;
    pair.t[0] = {5, 1, 0, 0, 0};
    // Condition 39 in the second place passes its team on to the first condition when its variable
    // type is 12. Team 6 inspected both craft, so condition 5 holds for it; with type 5 below, no
    // team is named and all teams are asked.
    pair.t[1] = {39, 12, 6, 0, 0};
    EXPECT_EQ(Mission_EvaluateTriggerPair(pair.t, 0), TRIGGER_TRUE) << "evaluated for team 6";
    pair.t[1] = {39, 5, 6, 0, 0};
    EXPECT_EQ(Mission_EvaluateTriggerPair(pair.t, 0), TRIGGER_PENDING) << "for every team";
    pair.t[0] = {0, 0, 0, 0, 0};
    pair.t[1] = {38, 0, 0, 0, 0};
    // The two results are combined as bits: TRUE is 1 and FAILED is 2, so "and" gives 0 and "or"
    // gives 3, and neither is a plain TRUE or FAILED.
    EXPECT_EQ(Mission_EvaluateTriggerPair(pair.t, 0), 0) << "1 and 2";
    pair.either = 1;
    EXPECT_EQ(Mission_EvaluateTriggerPair(pair.t, 0), 3) << "1 or 2";
}

TEST_F(World, ObjectsMatchByTheirOwnSideAndCraftState)
{
    mission_group(0, 1, 2)->playerNumber = 3;
    mission_group(1, 1, 4);
    // Variable 10 of type 12 is not a team number but asks how the given group's team relates to
    // the object's team 2. Group 1, on team 4, has relation 0 and matches; group 0, on team 2, has
    // relation 1 and does not.
    g_missionTeams[4].relation[2] = 0;
    g_missionTeams[2].relation[2] = 1;
    ObjectSlot *o = place(5, 5, 2, 0, 0, 0);
    o->flightGroup = 0;
    CraftRecord *c = give_craft(5);
    o->mobileObject->iff = 1, o->mobileObject->team = 2;
    c->hullStrength = 100, c->hullDamage = 50;
    c->teamInspection[3] = -1;
    c->cargoIndex = 6;
    g_players[1].flightGroup = 0;
    o->ownerPlayer = 1;
    // Group 0xFFFF means that no group is asking, so variable 10 has no team to start from and
    // does not match.
    struct Case {
        uint8_t type, variable;
        uint16_t group;
        int32_t match;
    } cases[] = {
        {5, 1, 0xFFFF, 1},  {19, 1, 0xFFFF, 0},  {12, 2, 0xFFFF, 1}, {21, 2, 0xFFFF, 0}, {12, 10, 1, 1},
        {12, 10, 0, 0},     {12, 10, 0xFFFF, 0}, {13, 2, 0xFFFF, 1}, {22, 1, 0xFFFF, 0}, {7, 9, 0xFFFF, 1},
        {7, 23, 0xFFFF, 1}, {7, 24, 0xFFFF, 0},  {7, 28, 0xFFFF, 1}, {7, 6, 0xFFFF, 1},  {7, 25, 0xFFFF, 1},
        {7, 7, 0xFFFF, 1},  {25, 6, 0xFFFF, 1},  {26, 6, 0xFFFF, 0}, {1, 0, 0xFFFF, 1},  {15, 0, 0xFFFF, 0},
        {14, 0, 0xFFFF, 1}, {30, 0, 0xFFFF, 0},  {0, 0, 0xFFFF, 0},  {0, 1, 0xFFFF, 0},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(Mission_ObjectMatchesTriggerVariableEx(5, k.type, k.variable, k.group), k.match)
            << "type " << (int)k.type << " variable " << (int)k.variable << " group " << k.group;
        // The quick form takes no group argument, so it can be compared only where none is given;
        // there it must agree with the full form.
        if (k.group != 0xFFFF) continue;
        EXPECT_EQ(Mission_ObjectMatchesTriggerVariableQuick(5, k.type, k.variable), k.match)
            << "the searches' match, type " << (int)k.type << " variable " << (int)k.variable;
    }
    EXPECT_EQ(Mission_ObjectMatchesTriggerVariable(4000, 11, 0), 0) << "beyond the table";
    // An object without a mobile record takes its group's team, in the searches' match too.
    place(6, 5, 2, 0, 0, 0)->flightGroup = 1;
    // Group 1 is on team 4, so the expected value is 1 for team 4 and 0 for team 2.
    for (uint8_t team : {2, 4})
        EXPECT_EQ(Mission_ObjectMatchesTriggerVariableQuick(6, 12, team), team == 4) << "team " << (int)team;
    EXPECT_EQ(Mission_ObjectMatchesTriggerVariableQuick(4000, 12, 0), 0) << "beyond the table";
    EXPECT_EQ(Mission_ObjectMatchesTriggerVariableQuick(-1, 12, 0), 0) << "before the table";
}

}  // namespace
