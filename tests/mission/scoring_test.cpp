// Scoring and kill credit: damage shares, point values, friendly fire, bonus goals, rating
// points, losses of players' craft and the session's network ids.
#include <gtest/gtest.h>

#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { VICTIM = 5, KILLER = 2, VICTIM_GROUP = 1, KILLER_GROUP = 0, VICTIM_TYPE = 20, KILLER_TYPE = 10 };

class Scoring : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        open_mission_world(1);
        mission_type(1, KILLER_TYPE, 0);
        mission_type(2, VICTIM_TYPE, 0);
        g_modelTypeTable[VICTIM_TYPE].model_def = 2;
        g_modelDefs[1].rating_weight = 5;
        g_modelDefs[2].point_value = 200;
        g_modelDefs[2].rating_weight = 10;
        mission_group(KILLER_GROUP, 1, 0)->boundPlayer = 0;
        mission_group(VICTIM_GROUP, 2, 1);
        group_craft(KILLER, KILLER_GROUP, KILLER_TYPE);
        table[KILLER].ownerPlayer = 0;
        victim = group_craft(VICTIM, VICTIM_GROUP, VICTIM_TYPE);
        mobiles[VICTIM].team = 1;
        PlayerRecord *p = fly(KILLER);
        p->team = 0;
        // Team 0 is hostile to team 1 unless a test says otherwise.
        for (MissionTeam &t : g_missionTeams) memset(t.relation, 2, sizeof t.relation);
        g_missionTeams[0].relation[1] = 0;
        g_missionTeams[1].relation[0] = 0;
    }
    CraftRecord *victim = nullptr;
};

TEST_F(Scoring, DamageSharesGiveKillSharedKillAssistOrNothing)
{
    struct Case {
        int32_t damage, total, credit;
    } cases[] = {
        {2, 3, MISSION_CREDIT_KILL},      {35, 100, MISSION_CREDIT_SHARED}, {5, 100, MISSION_CREDIT_ASSIST},
        {1, 21, MISSION_CREDIT_NONE},     {0, 100, MISSION_CREDIT_NONE},    {100, 100, MISSION_CREDIT_KILL},
        {34, 100, MISSION_CREDIT_ASSIST},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Mission_CreditTypeForShare(c.damage, c.total), c.credit) << c.damage << "/" << c.total;
}

TEST_F(Scoring, PointValuesFollowSkillWarheadsAndExtras)
{
    struct Case {
        uint8_t skill, countermeasure, beam;
        int32_t value;
    } cases[] = {{0, 0, 0, 200}, {1, 0, 0, 300}, {2, 0, 0, 400}, {3, 1, 3, 600 + 150 + 200}};
    for (const Case &c : cases) {
        g_missionFlightGroups[VICTIM_GROUP].aiSkill = c.skill;
        victim->countermeasureType = c.countermeasure;
        victim->beamKind = c.beam;
        EXPECT_EQ(Mission_ComputeCraftPointValue(VICTIM), c.value) << (int)c.skill;
    }
    g_modelTypeTable[VICTIM_TYPE].model_def = 0xFFFF;
    EXPECT_EQ(Mission_ComputeCraftPointValue(VICTIM), 0) << "no model definition";
}

TEST_F(Scoring, FriendlyKillsCostTheValueAndRatingAndAssistsCostNothing)
{
    struct Case {
        uint8_t relation;
        int32_t credit, score, friendly, rating, kills;
    } cases[] = {
        {1, MISSION_CREDIT_KILL, -200, 1, -500, 0}, {2, MISSION_CREDIT_SHARED, -200, 1, -500, 0},
        {1, MISSION_CREDIT_ASSIST, 0, 0, 0, 0},     {0, MISSION_CREDIT_KILL, 200, 0, 0, 1},
        {0, MISSION_CREDIT_SHARED, 100, 0, 0, 0},   {0, MISSION_CREDIT_ASSIST, 20, 0, 0, 0},
    };
    for (const Case &c : cases) {
        memset(&g_players[0].score, 0, sizeof(int32_t) * 4);
        g_players[0].friendlyKills = 0;
        g_players[0].killsByFlightGroup[VICTIM_GROUP] = 0;
        g_missionTeams[0].relation[1] = c.relation;
        Mission_CreditPlayerKillContribution(VICTIM, 0, c.credit, 0, -1, 0);
        EXPECT_EQ(g_players[0].score, c.score) << (int)c.relation << " " << c.credit;
        EXPECT_EQ(+(g_players[0].friendlyKills), c.friendly) << (int)c.relation << " " << c.credit;
        EXPECT_EQ(g_players[0].ratingPointsBetter, c.rating) << (int)c.relation << " " << c.credit;
        EXPECT_EQ(+(g_players[0].killsByFlightGroup[VICTIM_GROUP]), c.kills) << (int)c.relation << " " << c.credit;
    }
}

TEST_F(Scoring, FixedValueTypesAreWorthTheirFixedValue)
{
    g_modelTypeTable[VICTIM_TYPE].reserved = 1;
    struct Case {
        uint8_t kind;
        int32_t score;
    } cases[] = {{0, 10}, {2, 30}, {4, 30}};
    for (const Case &c : cases) {
        g_missionHeader.missionKind = c.kind;
        g_players[0].score = 0;
        Mission_CreditPlayerKillContribution(VICTIM, 0, MISSION_CREDIT_KILL, 0, -1, 0);
        EXPECT_EQ(g_players[0].score, c.score) << (int)c.kind;
    }
}

TEST_F(Scoring, ANegativeBonusSumKeepsTheKillButNotThePoints)
{
    for (int8_t points : {-2, 2}) {
        FlightGroupGoal *goal = &g_missionFlightGroups[VICTIM_GROUP].goals[0];
        goal->category = 2;
        goal->conditionKind = 2;
        goal->amount = 18;
        goal->points = points;
        goal->enabledForTeam[0] = 1;
        PlayerRecord *p = &g_players[0];
        p->score = p->goalBonusPoints = 0;
        p->killsByFlightGroup[VICTIM_GROUP] = 0;
        Mission_CreditPlayerKillContribution(VICTIM, 0, MISSION_CREDIT_KILL, 0, -1, 0);
        EXPECT_EQ(+(p->killsByFlightGroup[VICTIM_GROUP]), 1) << (int)points;
        EXPECT_EQ(p->goalBonusPoints, points * 250) << (int)points;
        EXPECT_EQ(p->score, points < 0 ? 0 : 200) << (int)points;
    }
}

TEST_F(Scoring, VictimsOutsideTheTablesCountNoPerGroupTallyAndClampTheirRating)
{
    table[VICTIM].flightGroup = 255;
    g_players[1].participation = 1;
    Mission_CreditPlayerKillContribution(VICTIM, 0, MISSION_CREDIT_KILL, 0, -1, 9);
    Mission_CreditPlayerKillContribution(VICTIM, 0, MISSION_CREDIT_KILL, 0, 1, 40);
    Mission_CreditPlayerKillContribution(VICTIM, 0, MISSION_CREDIT_ASSIST, 0, 1, -3);
    EXPECT_EQ(+(g_players[0].aiKillsBySkill[5]), 1);
    EXPECT_EQ(+(g_players[0].playerKillsByRating[24]), 1);
    EXPECT_EQ(+(g_players[0].playerAssistsByRating[0]), 1);
    EXPECT_EQ(+(g_players[1].killedByPlayer[0]), 1);
    EXPECT_EQ(g_players[0].score, 200 + 200 + 20) << "the value still counts";
}

TEST_F(Scoring, AnOutrightDestructionCreditsTheKiller)
{
    victim->totalDamage = 0;
    Mission_CreditDestructionDamageContributors(KILLER, VICTIM);
    EXPECT_EQ(+(g_players[0].killsByFlightGroup[VICTIM_GROUP]), 1);
    EXPECT_EQ(+(g_players[0].aiKillsBySkill[0]), 1);
    EXPECT_EQ(g_players[0].score, 200);
    EXPECT_EQ(+(g_missionFlightRuntimeState.teamKills[0]), 1);
    EXPECT_EQ(g_missionFlightRuntimeState.teamKillPoints[0], 200);
}

TEST_F(Scoring, RatingPointsNeedTheKillersModelWeight)
{
    struct Case {
        uint16_t killer_weight, victim_weight;
        int32_t better, worse;
    } cases[] = {
        {5, 10, 2 * 6 * 10 / 5, 0},  // A 2 (skill 0), B 0: C = 6
        {0, 10, 0, 0},               // no weight to divide by: no rating points
        {5, 0, 0, 1},                // a victim without weight is passive
    };
    for (const Case &c : cases) {
        g_players[0].ratingPointsBetter = g_players[0].ratingPointsWorse = 0;
        g_players[0].killsByFlightGroup[VICTIM_GROUP] = 0;
        g_modelDefs[1].rating_weight = c.killer_weight;
        g_modelDefs[2].rating_weight = c.victim_weight;
        victim->totalDamage = 100;
        victim->damageByPlayer[0] = 100;
        Mission_CreditDestructionDamageContributors(KILLER, VICTIM);
        EXPECT_EQ(g_players[0].ratingPointsBetter, c.better) << c.killer_weight << " " << c.victim_weight;
        EXPECT_EQ(g_players[0].ratingPointsWorse, c.worse) << c.killer_weight << " " << c.victim_weight;
        EXPECT_EQ(+(g_players[0].killsByFlightGroup[VICTIM_GROUP]), 1) << "the kill counts";
    }
}

TEST_F(Scoring, ALostPlayerCraftNamesTheCauseOrThePlayerAhead)
{
    mission_group(VICTIM_GROUP, 2, 1)->boundPlayer = 1;
    g_players[1].participation = 1;
    g_players[1].team = 1;
    struct Case {
        int32_t causes[3], by_player[2], other;
        int32_t result, loss_cause;
    } cases[] = {
        {{50, 10, 0}, {20, 0}, 0, -1, 0}, {{0, 0, 60}, {20, 0}, 0, -1, 2}, {{10, 0, 0}, {20, 30}, 0, 1, -1},
        {{0, 0, 0}, {0, 0}, 0, -1, -1},   {{0, 0, 0}, {5, 0}, 40, -1, -1},
    };
    for (const Case &c : cases) {
        memset(g_players[1].lossesByCause, 0, sizeof g_players[1].lossesByCause);
        g_players[1].craftLosses = 0;
        memcpy(victim->damageByCause, c.causes, sizeof c.causes);
        memset(victim->damageByPlayer, 0, sizeof victim->damageByPlayer);
        victim->damageByPlayer[0] = c.by_player[0];
        victim->damageByPlayer[1] = c.by_player[1];
        victim->otherDamage[0] = c.other;
        victim->totalDamage = victim->playerDamage = 100;
        EXPECT_EQ(Mission_RecordPlayerCraftLoss(VICTIM, 0), c.result) << c.causes[0] << " " << c.by_player[1];
        EXPECT_EQ(+(g_players[1].craftLosses), 1);
        for (int k = 0; k < 3; k++) EXPECT_EQ(+(g_players[1].lossesByCause[k]), k == c.loss_cause ? 1 : 0) << k;
    }
    g_players[1].participation = 0;
    EXPECT_EQ(Mission_RecordPlayerCraftLoss(VICTIM, 0), 0) << "nobody flew it";
}

TEST_F(Scoring, SessionPlayersTakeTheirNetworkIdsFromThePilotRoster)
{
    NetRosterEntry *roster = NetSession_GetPlayerRoster(nullptr);
    memset(roster, 0, sizeof(NetRosterEntry) * NET_SESSION_ROSTER_ENTRIES);
    roster[0].networkPlayerId = 7;
    roster[2].networkPlayerId = 9;
    roster[3].networkPlayerId = 11;  // not in the pilot's roster
    Pilot_SetInt(&g_pilotData, 69470 + 8, 9);
    Pilot_SetInt(&g_pilotData, 69470 + 100 + 8, 7);
    EXPECT_EQ(Mission_SyncPilotNetworkPlayersToSessionSlots(), 1);
    EXPECT_EQ(g_players[0].networkPlayerId, 7);
    EXPECT_EQ(g_players[2].networkPlayerId, 9);
    EXPECT_EQ(g_players[3].networkPlayerId, 0);
    memset(roster, 0, sizeof(NetRosterEntry) * NET_SESSION_ROSTER_ENTRIES);
}

}  // namespace
