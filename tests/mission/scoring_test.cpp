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

// Checks how destroyed craft, projectile hits, loadouts and an ended mission turn into scores,
// tallies, rating points and penalties, by calling the mission functions on a small world with one
// killer and one victim. The fixture puts player 0 in slot 2 on team 0 and the victim in slot 5 on
// team 1. Most tests walk a table of cases, write the inputs straight into the global mission,
// model and player tables, make one call and read the totals back. Those totals add up from call
// to call, so a loop has to clear the counters it checks before each case.
enum { VICTIM = 5, KILLER = 2, VICTIM_GROUP = 1, KILLER_GROUP = 0, VICTIM_TYPE = 20, KILLER_TYPE = 10 };

// Shared setup for the tests below. A kill of the victim at skill 0 without extras is worth 200 to
// player 0, and the tests change single fields from that baseline.
class Scoring : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        open_mission_world(1);
        mission_type(1, KILLER_TYPE, 0);
        mission_type(2, VICTIM_TYPE, 0);
        // Links the victim's object type to definition 2, where its point value and weight are set
        // below. Without the link the value would not come from the 200.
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
        // Has to follow the loop above, whose memset would overwrite it. Relation 0 is the one
        // that pays for a kill; 1 and 2 both make it cost points.
        g_missionTeams[0].relation[1] = 0;
        g_missionTeams[1].relation[0] = 0;
    }
    // Set again by each SetUp, so a test that rebuilds the world midway gets the new record here.
    CraftRecord *victim = nullptr;
};

TEST_F(Scoring, DamageSharesGiveKillSharedKillAssistOrNothing)
{
    // The rows sit on the edges between credits. A kill needs two thirds: 43690 of 65535 is
    // exactly that, 43689 falls one short and is shared. Sharing starts above 34 percent and by
    // 35, an assist by 5 percent, while 1 of 21 (about 4.8 percent) earns nothing.
    struct Case {
        int32_t damage, total, credit;
    } cases[] = {
        {2, 3, MISSION_CREDIT_KILL},      {35, 100, MISSION_CREDIT_SHARED},      {5, 100, MISSION_CREDIT_ASSIST},
        {1, 21, MISSION_CREDIT_NONE},     {0, 100, MISSION_CREDIT_NONE},         {100, 100, MISSION_CREDIT_KILL},
        {34, 100, MISSION_CREDIT_ASSIST}, {43689, 65535, MISSION_CREDIT_SHARED}, {43690, 65535, MISSION_CREDIT_KILL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Mission_CreditTypeForShare(c.damage, c.total), c.credit) << c.damage << "/" << c.total;
}

TEST_F(Scoring, PointValuesFollowSkillWarheadsAndExtras)
{
    // Skill scales the model's 200 by 1, 1.5, 2 and 3. The last row adds 350 for the
    // countermeasure and beam after that scaling, so the extras are not multiplied: 600 + 350 =
    // 950.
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
    // 0xFFFF stands for no definition. The victim still carries skill 3 and both extras from the
    // last case, so the 0 shows that extras alone are worth nothing.
    g_modelTypeTable[VICTIM_TYPE].model_def = 0xFFFF;
    EXPECT_EQ(Mission_ComputeCraftPointValue(VICTIM), 0) << "no model definition";
}

TEST_F(Scoring, FriendlyKillsCostTheValueAndRatingAndAssistsCostNothing)
{
    // With a value of 200, a hostile kill pays 200, a shared kill half and an assist a tenth. On a
    // friendly victim a shared kill costs as much as a full one, and neither enters the per-group
    // kill tally.
    struct Case {
        uint8_t relation;
        int32_t credit, score, friendly, rating, kills;
    } cases[] = {
        {1, MISSION_CREDIT_KILL, -200, 1, -500, 0}, {2, MISSION_CREDIT_SHARED, -200, 1, -500, 0},
        {1, MISSION_CREDIT_ASSIST, 0, 0, 0, 0},     {0, MISSION_CREDIT_KILL, 200, 0, 0, 1},
        {0, MISSION_CREDIT_SHARED, 100, 0, 0, 0},   {0, MISSION_CREDIT_ASSIST, 20, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Clears score and the 12 bytes after it, so it depends on the order of the fields in
        // PlayerRecord. The second row expects -500 again right after the first, which holds only
        // if the rating was reset in between.
        memset(&g_players[0].score, 0, sizeof(int32_t) * 4);
        g_players[0].friendlyKills = 0;
        g_players[0].killsByFlightGroup[VICTIM_GROUP] = 0;
        g_missionTeams[0].relation[1] = c.relation;
        Mission_CreditPlayerKillContribution(VICTIM, 0, c.credit, 0, -1, 0);
        // The unary plus hands over a promoted value instead of a reference to the field, so
        // byte-sized counters print as numbers rather than characters.
        EXPECT_EQ(+(g_players[0].score), c.score) << (int)c.relation << " " << c.credit;
        EXPECT_EQ(+(g_players[0].friendlyKills), c.friendly) << (int)c.relation << " " << c.credit;
        EXPECT_EQ(+(g_players[0].ratingPointsBetter), c.rating) << (int)c.relation << " " << c.credit;
        EXPECT_EQ(+(g_players[0].killsByFlightGroup[VICTIM_GROUP]), c.kills) << (int)c.relation << " " << c.credit;
    }
}

TEST_F(Scoring, FixedValueTypesAreWorthTheirFixedValue)
{
    // A nonzero mark here replaces the model's 200 by a fixed value, which depends on the mission
    // kind: 10 for kind 0, 30 for kinds 2 and 4.
    g_modelTypeTable[VICTIM_TYPE].reserved = 1;
    struct Case {
        uint8_t kind;
        int32_t score;
    } cases[] = {{0, 10}, {2, 30}, {4, 30}};
    for (const Case &c : cases) {
        g_missionHeader.missionKind = c.kind;
        g_players[0].score = 0;
        Mission_CreditPlayerKillContribution(VICTIM, 0, MISSION_CREDIT_KILL, 0, -1, 0);
        EXPECT_EQ(+(g_players[0].score), c.score) << (int)c.kind;
    }
}

TEST_F(Scoring, ANegativeBonusSumKeepsTheKillButNotThePoints)
{
    for (int8_t points : {-2, 2}) {
        // The goal belongs to the victim's group and is enabled for team 0, the killer's team.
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
        EXPECT_EQ(+(p->goalBonusPoints), points * 250) << (int)points;
        // With -2 the bonus is -500 and the score stays 0, neither 200 nor -300: a negative sum
        // withholds the kill's value and is recorded in goalBonusPoints alone. With 2 the value is
        // paid and the 500 stays out of score.
        EXPECT_EQ(+(p->score), points < 0 ? 0 : 200) << (int)points;
    }
}

TEST_F(Scoring, VictimsOutsideTheTablesCountNoPerGroupTallyAndClampTheirRating)
{
    table[VICTIM].flightGroup = 255;
    g_players[1].participation = 1;
    // The fifth argument is the victim's player, -1 for none, and selects which table is counted.
    // The sixth is the index into it, clamped at both ends: 9 becomes skill 5, 40 becomes rating
    // 24 and -3 becomes rating 0.
    Mission_CreditPlayerKillContribution(VICTIM, 0, MISSION_CREDIT_KILL, 0, -1, 9);
    Mission_CreditPlayerKillContribution(VICTIM, 0, MISSION_CREDIT_KILL, 0, 1, 40);
    Mission_CreditPlayerKillContribution(VICTIM, 0, MISSION_CREDIT_ASSIST, 0, 1, -3);
    EXPECT_EQ(+(g_players[0].aiKillsBySkill[5]), 1);
    EXPECT_EQ(+(g_players[0].playerKillsByRating[24]), 1);
    EXPECT_EQ(+(g_players[0].playerAssistsByRating[0]), 1);
    EXPECT_EQ(+(g_players[1].killedByPlayer[0]), 1);
    // Index 255 counted from the start of the kill tally would land here if
    // sharedKillsByFlightGroup begins 192 entries later, so a missing range check would show up as
    // a nonzero entry.
    EXPECT_EQ(+(g_players[0].sharedKillsByFlightGroup[255 - 192]), 0) << "nothing written past the group tallies";
    EXPECT_EQ(+(g_players[0].score), 200 + 200 + 20) << "the value still counts";
}

TEST_F(Scoring, AnOutrightDestructionCreditsTheKiller)
{
    // With no recorded damage there are no shares to divide, so the whole kill goes to the killer
    // passed in, and the team totals rise along with the player's.
    victim->totalDamage = 0;
    Mission_CreditDestructionDamageContributors(KILLER, VICTIM);
    EXPECT_EQ(+(g_players[0].killsByFlightGroup[VICTIM_GROUP]), 1);
    EXPECT_EQ(+(g_players[0].aiKillsBySkill[0]), 1);
    EXPECT_EQ(+(g_players[0].score), 200);
    EXPECT_EQ(+(g_missionFlightRuntimeState.teamKills[0]), 1);
    EXPECT_EQ(g_missionFlightRuntimeState.teamKillPoints[0], 200);
}

TEST_F(Scoring, RatingPointsNeedTheKillersModelWeight)
{
    // The first row works out to 2 * 6 * 10 / 5 = 24. The kill itself is tallied in all three
    // rows, whatever the weights do to the rating.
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
        // Player 0 holds 100 of 100 damage, a full share, so credit is a kill in each row and the
        // weights alone make the difference.
        victim->totalDamage = 100;
        victim->damageByPlayer[0] = 100;
        Mission_CreditDestructionDamageContributors(KILLER, VICTIM);
        EXPECT_EQ(+(g_players[0].ratingPointsBetter), c.better) << c.killer_weight << " " << c.victim_weight;
        EXPECT_EQ(+(g_players[0].ratingPointsWorse), c.worse) << c.killer_weight << " " << c.victim_weight;
        EXPECT_EQ(+(g_players[0].killsByFlightGroup[VICTIM_GROUP]), 1) << "the kill counts";
    }
}

TEST_F(Scoring, ALostPlayerCraftNamesTheCauseOrThePlayerAhead)
{
    // Ties the victim's group to player 1, whose craftLosses the call raises.
    mission_group(VICTIM_GROUP, 2, 1)->boundPlayer = 1;
    g_players[1].participation = 1;
    g_players[1].team = 1;
    // The largest source wins. Cause 0 with 50 beats a player's 20, so the result is -1 and that
    // cause is counted; player 1 with 30 beats cause 0 with 10 and is returned instead. When other
    // damage leads, 40 against 5, or nothing did damage, the result is -1 and no cause is counted.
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
    // The pilot data below lists 9 before 7, while the session has 7 in slot 0 and 9 in slot 2.
    // Ids are therefore matched by value, and each player keeps the session slot, not the pilot's
    // position.
    roster[0].networkPlayerId = 7;
    roster[2].networkPlayerId = 9;
    roster[3].networkPlayerId = 11;  // not in the pilot's roster
    Pilot_SetInt(&g_pilotData, 69470 + 8, 9);
    Pilot_SetInt(&g_pilotData, 69470 + 100 + 8, 7);
    EXPECT_EQ(Mission_SyncPilotNetworkPlayersToSessionSlots(), 1);
    EXPECT_EQ(+(g_players[0].networkPlayerId), 7);
    EXPECT_EQ(+(g_players[2].networkPlayerId), 9);
    EXPECT_EQ(+(g_players[3].networkPlayerId), 0);
    // EXPECT failures do not end the test, so this also runs after a mismatch and keeps the ids
    // out of later tests.
    memset(roster, 0, sizeof(NetRosterEntry) * NET_SESSION_ROSTER_ENTRIES);
}

TEST_F(Scoring, ProjectileHitsCountForTheFiringPlayerAndTheWarheadsValue)
{
    // Player slots run from 40 to 43, which makes 44 the first shared one.
    g_projectileObjectSlotStart = 40;
    g_playerProjectileSlotsTotal = 4;
    g_sharedPlayerProjectileSlotsPerRegion = 0;
    // The same warhead 293 pays 45 to player and team when score_warhead is 1, and counts as a hit
    // without points when it is 0. From shared slot 44, the 287 gives its 6 to the team alone.
    struct Case {
        uint16_t type;
        int32_t slot, score_warhead;
        int laser, ion, warhead, score, team_points;
    } cases[] = {
        {280, 40, 0, 1, 0, 0, 0, 0}, {284, 41, 0, 0, 1, 0, 0, 0}, {293, 42, 1, 0, 0, 1, 45, 45},
        {293, 42, 0, 0, 0, 1, 0, 0}, {287, 44, 1, 0, 0, 0, 0, 6},  // a shared slot: no player hit
    };
    for (const Case &c : cases) {
        PlayerRecord *p = &g_players[0];
        p->laserHits = p->ionHits = p->warheadHits = 0;
        p->score = 0;
        g_missionFlightRuntimeState.teamKillPoints[0] = 0;
        place(c.slot, c.type, 6, 0, 0, 0);
        table[c.slot].mobileObject = &mobiles[c.slot];
        mobiles[c.slot].ownerSlot = KILLER;
        Mission_RecordProjectileHitStats(c.slot, c.score_warhead);
        EXPECT_EQ(+(p->laserHits), c.laser) << c.type;
        EXPECT_EQ(+(p->ionHits), c.ion) << c.type;
        EXPECT_EQ(+(p->warheadHits), c.warhead) << c.type;
        EXPECT_EQ(+(p->score), c.score) << c.type;
        EXPECT_EQ(g_missionFlightRuntimeState.teamKillPoints[0], c.team_points) << c.type;
    }
    // The last case left the team at 6, and a projectile without an owner must leave that
    // unchanged.
    mobiles[44].ownerSlot = OBJECT_SLOT_NONE;  // no firing craft
    Mission_RecordProjectileHitStats(44, 1);
    EXPECT_EQ(g_missionFlightRuntimeState.teamKillPoints[0], 6);
}

TEST_F(Scoring, LoadoutValuesCountLaunchersWarheadsAndExtras)
{
    ModelDef *d = &g_modelDefs[2];
    d->launcher_first[0] = 0, d->launcher_last[0] = 1, d->launcher_capacity[0] = 8;
    d->launcher_first[1] = 2, d->launcher_last[1] = 2, d->launcher_capacity[1] = 4;
    // With fixed at 1, one launcher holds 287 worth 6 * 8 = 48 even for warhead 0, and a chosen
    // warhead fills one launcher instead of two: 48 + 24 * 2 = 96.
    struct Case {
        uint16_t fixed;
        int32_t warhead, beam, countermeasure, value;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {0, 1, 0, 0, 2 * 45 * 2},             // two launchers of 293, a quarter of 8 each
        {0, 3, 1, 2, 2 * 6 * 8 + 100 + 100},  // 287 at a full load of 8
        {1, 0, 0, 0, 6 * 8},                  // the fixed launcher's 287
        {1, 2, 0, 0, 6 * 8 + 1 * 24 * 2},
    };
    for (const Case &c : cases) {
        d->fixed_first_launcher = c.fixed;
        // The first argument is a mission craft type, which SetUp maps to VICTIM_TYPE and so to
        // definition 2; it is not the definition's index.
        EXPECT_EQ(Mission_ComputeCraftLoadoutPointValue(2, c.warhead, c.beam, c.countermeasure), c.value)
            << c.fixed << " " << c.warhead;
    }
    g_modelTypeTable[VICTIM_TYPE].reserved = 1;
    EXPECT_EQ(Mission_ComputeCraftLoadoutPointValue(2, 1, 0, 0), 30) << "fixed values as in team games";
    EXPECT_EQ(Mission_ComputeCraftLoadoutPointValue(200, 0, 0, 0), 0) << "a craft type without a model";
}

TEST_F(Scoring, EndingTheMissionCostsWhenOutnumberedOrNearerAFoe)
{
    // With a craft, 0 friends against 2 foes and 2 against 3 cost, while equal numbers or a single
    // foe do not. Without one, distance decides: a foe at 3000 with the friend at 9000 costs, the
    // reverse does not.
    struct Case {
        int32_t friends, foes;
        int craft;
        int32_t friend_z, foe_z;
        int penalty;
    } cases[] = {
        {0, 2, 1, 0, 0, 1}, {1, 1, 1, 0, 0, 0},       {2, 3, 1, 0, 0, 1},
        {0, 1, 1, 0, 0, 0}, {0, 0, 0, 9000, 3000, 1}, {0, 0, 0, 3000, 9000, 0},
    };
    for (const Case &c : cases) {
        // Rebuilds the world for each row; craft placed for an earlier row would otherwise be
        // counted again, and the player would stay without a craft.
        SetUp();
        // Takes the fixture's own victim out, so the foes counted are those the row asks for.
        table[VICTIM].objectType = 0;
        // Starts above the fixture's slots 2 and 5, and runs on into the second loop so that no
        // craft overwrites another.
        int32_t slot = 10;
        for (int32_t k = 0; k < c.friends + c.foes; k++, slot++) {
            group_craft(slot, k < c.friends ? KILLER_GROUP : VICTIM_GROUP, VICTIM_TYPE)->systemFlagsWorking = 1;
            mobiles[slot].team = k < c.friends ? 0 : 1;
        }
        if (!c.craft) {
            g_players[0].craftSlot = PLAYER_NO_CRAFT;
            for (int32_t side = 0; side < 2; side++, slot++) {
                group_craft(slot, side ? VICTIM_GROUP : KILLER_GROUP, VICTIM_TYPE)->systemFlagsWorking = 1;
                table[slot].genus = 4;
                table[slot].worldZ = side ? c.foe_z : c.friend_z;
                mobiles[slot].team = (uint8_t)side;
            }
        }
        EXPECT_EQ(Mission_ShouldApplyEndMissionPenalty(0), c.penalty) << c.friends << " " << c.foes << " " << c.craft;
    }
}

TEST_F(Scoring, InTheFriendlyFireCampaignAMarkedKillFailsTheVictimsTeam)
{
    g_missionTeams[0].relation[1] = 1;
    // The group's tag and the value in the pilot data are both 3; this match marks the kill.
    g_missionFlightGroups[VICTIM_GROUP].groupTag = 3;
    Pilot_SetInt(&g_pilotData, 42, 3);
    uint8_t *config = (uint8_t *)&g_gameConfig;
    config[323 + 0] = 2;
    Mission_CreditPlayerKillContribution(VICTIM, 0, MISSION_CREDIT_KILL, 0, -1, 0);
    EXPECT_EQ(+(g_missionFlightRuntimeState.goalCategoryState[1][0]), 2);
    EXPECT_EQ(+(g_missionFlightRuntimeState.goalCategoryState[1][1]), 1);
    EXPECT_EQ(+(g_playerFlightTransientTimers[0][11]), 2478);
    // The configuration is global, so the byte is put back to 0 to keep this campaign from
    // affecting later tests.
    config[323 + 0] = 0;
}

}  // namespace
