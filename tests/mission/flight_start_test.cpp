// The flight start: participation by difficulty, the groups present at the start, hyperspace
// points, roles by scope, the statistics and the single-player options.
#include <string.h>

#include "gamedata/model/model_mesh.h"
#include "hud/hud.h"
#include "options/game_config.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// The first three are craft types, the numbers a mission group carries. FIGHTER is the object type
// that craft type 1 is mapped to, which is what the object table holds once a craft exists.
enum { FIGHTER_TYPE = 1, GRID_TYPE = 2, CHAIN_TYPE = 3, FIGHTER = 10 };

// Each test starts from a fresh mission world with three craft types, difficulty 1 and player 0
// taking part, and then calls Mission_InitFlightRuntimeState itself after setting up its groups.
// The tables and settings are globals, so TearDown puts them back for the tests that follow.
class FlightStart : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        open_mission_world(3);
        memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
        mission_type(FIGHTER_TYPE, FIGHTER, 0);
        mission_type(GRID_TYPE, 60, 8, 0x80);
        mission_type(CHAIN_TYPE, 105, 0);
        memset(g_flightGlobalCountdownTimers, 0, sizeof g_flightGlobalCountdownTimers);
        g_flightDifficulty = 1;
        g_players[0].participation = 1;
    }
    void TearDown() override
    {
        memset(g_objectTypeTables, 0, sizeof g_objectTypeTables);
        memset(&g_gameConfig, 0, sizeof g_gameConfig);
        g_flightDifficulty = 0;
        Hud_SetHudViewState(18, 0);  // the flight projection's offset back to 0
        World::TearDown();
    }
    // A group with no extras. The value 255 leaves it without a special craft and without a role
    // in either scope; 0 would not do for the scopes, since scope 0 is a real one that the
    // hyperspace test uses.
    static FlightGroup *Group(int32_t i, uint8_t craft_type = FIGHTER_TYPE, uint8_t team = 0)
    {
        FlightGroup *g = mission_group(i, craft_type, team);
        g->specialCraft = 255;
        g->roleScope1 = g->roleScope2 = 255;
        return g;
    }
    // Counts craft by scanning the object table. Only objects of type FIGHTER count, so a grid or
    // chain group would give 0 here.
    static int32_t LiveOfGroup(int32_t fg)
    {
        int32_t n = 0;
        for (int32_t s = 0; s < g_objectTableSlotCount; s++)
            n += table[s].objectType == FIGHTER && table[s].flightGroup == fg;
        return n;
    }
};

TEST_F(FlightStart, DifficultyMasksDecideWhoTakesPart)
{
    // Code 1 admits difficulty 0 alone, code 4 admits 1 and 2 but not 0, and code 0 admits the
    // difficulty tried with it.
    struct Case {
        uint8_t arrival_difficulty, difficulty, in_play;
    } cases[] = {
        {1, 0, 1}, {1, 1, 0}, {1, 2, 0}, {4, 0, 0}, {4, 1, 1},
        {4, 2, 1}, {0, 2, 1}, {5, 2, 0}, {6, 0, 0}, {3, 3, 1},  // difficulty 3 takes part with the bit of difficulty 2
        {1, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << +c.arrival_difficulty << " difficulty " << +c.difficulty);
        Group(0)->arrivalDifficulty = c.arrival_difficulty;
        g_flightDifficulty = c.difficulty;
        EXPECT_EQ(Mission_InitFlightRuntimeState(), 1);
        EXPECT_EQ(g_missionFgStats[0].inPlay, c.in_play);
        // The group has no delay or condition, so taking part means arriving at once, and the
        // planned count is 1 for its single craft or 0 when it is left out.
        EXPECT_EQ(g_missionFgStats[0].arrived, c.in_play);
        EXPECT_EQ(g_missionFgStats[0].outcomeCount[0], c.in_play);
        EXPECT_EQ(g_missionFlightRuntimeState.teamInPlay[0], c.in_play);
        // Each row's flag must come from its own start. A 1 left here could reach a row that
        // expects 0, such as {1, 1, 0} right after {1, 0, 1}.
        memset(g_missionFlightRuntimeState.teamInPlay, 0, sizeof g_missionFlightRuntimeState.teamInPlay);
        // Emptying the slots takes this row's craft away, so the next start does not find it in
        // the table.
        for (int32_t s = 0; s < g_objectTableSlotCount; s++) table[s].objectType = 0;
    }
}

TEST_F(FlightStart, ABoundGroupArrivesEvenWhenItsMaskLeavesItOut)
{
    FlightGroup *g = Group(0);
    // Code 1 at the fixture's difficulty 1 is the {1, 1, 0} row of the test above: the group is
    // out.
    g->arrivalDifficulty = 1;
    g->boundPlayer = 0;
    Mission_InitFlightRuntimeState();
    // The two statistics part ways here: the group is not in play, yet it counts as arrived
    // because a player is bound to it and needs the craft.
    EXPECT_EQ(g_missionFgStats[0].inPlay, 0);
    EXPECT_EQ(g_missionFgStats[0].arrived, 1);
    EXPECT_EQ(LiveOfGroup(0), 1);
    EXPECT_EQ(g_players[0].craftSlot, 0) << "the initial spawn binds the player";
    EXPECT_EQ(g_initialSpawnBindPlayerCraftSlots, 0);
}

TEST_F(FlightStart, OnlyGroupsWithoutDelayOrConditionArriveAtTheStart)
{
    // The last two rows differ only in the player number: with the human-only option set, number 1
    // holds the group back and number 0 lets it arrive. One second of delay is already enough to
    // keep a group out of the start.
    struct Case {
        uint8_t minutes, seconds, first_kind, only_if_human, player_number;
        int arrives;
    } cases[] = {{0, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0},
                 {0, 0, 2, 0, 0, 0}, {0, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << +c.minutes << ":" << +c.seconds << " kind " << +c.first_kind);
        FlightGroup *g = Group(0);
        g->arrivalDelayMinutes = c.minutes, g->arrivalDelaySeconds = c.seconds;
        g->arrivalTriggers12[0].kind = c.first_kind;
        g->arriveOnlyIfHuman = c.only_if_human;
        g->playerNumber = c.player_number;
        Mission_InitFlightRuntimeState();
        EXPECT_EQ(g_missionFgStats[0].arrived, c.arrives);
        // The statistic and the object table must agree: a group marked as arrived has its craft,
        // and one held back has none.
        EXPECT_EQ(LiveOfGroup(0), c.arrives);
        for (int32_t s = 0; s < g_objectTableSlotCount; s++) table[s].objectType = 0;
    }
}

TEST_F(FlightStart, APlayerConditionPairTestedAtTheStartTakesTheGroupOutOfPlay)
{
    // pair_or joins the two triggers of the first pair, and pairs_or joins that pair with the
    // second. The start drops a group only when its conditions can no longer come true, so a
    // failed pair is harmless while the other pair can still bring the group in.
    struct Case {
        uint8_t second_kind, pair_or, pairs_or, in_play;
    } cases[] = {
        {38, 0, 0, 0},  // presence and failed, by AND: out
        {38, 0, 1, 1},  // the pairs by OR: stays
        {38, 1, 0, 1},  // the pair by OR is not tested at the start
        {0, 0, 0, 1},   // both satisfied
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "second " << +c.second_kind << " or " << +c.pair_or << "/" << +c.pairs_or);
        FlightGroup *g = Group(0);
        g->arrivalTriggers12[0] = {41, 0, 0, 0, 0};
        g->arrivalTriggers12[1].kind = c.second_kind;
        g->arrivalPair1Or = c.pair_or;
        g->arrivalPairsOr = c.pairs_or;
        // The delay keeps the group from arriving during the start, so the row is about inPlay
        // alone.
        g->arrivalDelaySeconds = 5;
        Mission_InitFlightRuntimeState();
        EXPECT_EQ(g_missionFgStats[0].inPlay, c.in_play);
    }
}

TEST_F(FlightStart, PlannedCraftCountGridsSquaredAndChainsDoubled)
{
    // The count is craft per wave times waves plus one, as the first wave comes on top of
    // waveCount. The fighters give 3 * (2 + 1) = 9, the grid 3 * 3 in a single wave = 9, and the
    // chain 2 * 2 * (1 + 1) = 8.
    struct Case {
        uint8_t craft_type, count, waves, special, random_special;
        uint16_t planned;
        uint8_t special_planned;
    } cases[] = {{FIGHTER_TYPE, 3, 2, 255, 0, 9, 0}, {GRID_TYPE, 3, 0, 1, 0, 9, 1}, {CHAIN_TYPE, 2, 1, 255, 1, 8, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "craft type " << +c.craft_type);
        FlightGroup *g = Group(0, c.craft_type);
        g->craftCount = c.count, g->waveCount = c.waves;
        g->specialCraft = c.special, g->randomSpecialCraft = c.random_special;
        // Held back by the delay, the group has no craft yet; its planned counts are filled in all
        // the same.
        g->arrivalDelaySeconds = 5;
        Mission_InitFlightRuntimeState();
        EXPECT_EQ(g_missionFgStats[0].outcomeCount[0], c.planned);
        EXPECT_EQ(g_missionFgStats[0].specialOutcome[0], c.special_planned);
        // Goal states begin at 4, not 0. The high indexes would catch a start that filled only the
        // first entries.
        EXPECT_EQ(g_missionFgStats[0].goalState[9][7], 4);
    }
}

TEST_F(FlightStart, RolesMarkTheTeamsInScope)
{
    // The relations are those of team 3, which owns the group: 1 is allied, 0 hostile, and 2
    // neither. Teams 1 and 3 are the allied ones and team 5 the only hostile one, so each relation
    // scope marks a different set.
    g_missionTeams[3].relation[1] = 1;  // allied toward team 1
    g_missionTeams[3].relation[3] = 1;
    g_missionTeams[3].relation[5] = 0;
    for (int32_t t = 0; t < MISSION_TEAMS; t++)
        if (t != 1 && t != 3 && t != 5) g_missionTeams[3].relation[t] = 2;
    // Scope 9 marks all teams but the group's own (0x3F7 lacks bit 3), 8 marks all ten, and 4
    // marks team 4 itself. Scope 10 marks the hostile team 5 and 11 the allied teams 1 and 3
    // (0x00A); 12 marks none.
    struct Case {
        uint8_t scope;
        uint16_t marked;  // bit per team
    } cases[] = {{9, 0x3F7}, {8, 0x3FF}, {4, 0x010}, {10, 0x020}, {11, 0x00A}, {12, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "scope " << +c.scope);
        FlightGroup *g = Group(0, 0, 3);
        g->roleScope1 = c.scope, g->roleCode1 = 2;
        Mission_InitFlightRuntimeState();
        for (int32_t t = 0; t < MISSION_TEAMS; t++)
            EXPECT_EQ(g_missionFlightRuntimeState.teamGroupRole[t][0], (c.marked >> t) & 1 ? 3 : 0) << "team " << t;
    }
}

TEST_F(FlightStart, HyperspaceCodesSetTheRegionsPoints)
{
    FlightGroup *g = Group(0, 0);
    g->startRegion = 2;
    g->startPoints[0] = {5, 6, 7, 1};
    // Code 20 fills all five entries of its region from one start point. The group below carries
    // code 17 in its second role instead, which sets a single entry and shows that both role
    // fields are read.
    g->roleScope1 = 0, g->roleCode1 = 20;
    FlightGroup *h = Group(1, 0);
    h->startRegion = 1;
    h->startPoints[0] = {1, 2, 3, 1};
    h->roleScope2 = 0, h->roleCode2 = 17;
    Mission_InitFlightRuntimeState();
    const MissionRegionHyperPoints &p = g_missionRegionHyperPoints;
    for (int32_t k = 0; k < 5; k++) {
        EXPECT_EQ(p.set[0][2][k], 1);
        EXPECT_EQ(p.point[0][2][k][0], 5 * 256);
        // Start points are scaled by 256 and the y axis changes sign, so 6 becomes -1536 while 5
        // and 7 become 1280 and 1792.
        EXPECT_EQ(p.point[0][2][k][1], -6 * 256);
        EXPECT_EQ(p.point[0][2][k][2], 7 * 256);
        EXPECT_EQ(p.set[1][2][k], 0);
        EXPECT_EQ(p.set[0][1][k], 0);
        // Code 17 sets entry 1 of region 1 in the second table and leaves the other four alone.
        EXPECT_EQ(p.set[1][1][k], k == 1);
    }
    EXPECT_EQ(p.point[1][1][1][2], 3 * 256);
}

TEST_F(FlightStart, TeamPlayerAndTimerStateStartOver)
{
    // The state is made dirty first, at indexes other than 0, so that the checks below prove a
    // reset and not merely untouched memory.
    g_missionFlightRuntimeState.teamGoalPoints[4] = 99;
    g_missionFlightRuntimeState.goalCategoryState[4][0] = 1;
    g_missionFlightRuntimeState.goalSequence[4] = 5;
    ASSERT_EQ(Mission_RecordFlightGroupFinish(3, 140), 1);  // a finish of the last flight
    g_flightGlobalCountdownTimers[3] = 17;
    g_playerFlightTransientTimers[2][10] = 30;
    g_missionMessageTriggered[7] = 1;
    g_missionMessageDelayCountdown[7] = 4;
    g_players[2].target = 12;
    g_players[2].targetMemory[3] = 9;
    g_flightMissionEndPending = 1;
    Mission_InitFlightRuntimeState();
    // A reference, not a copy: groupFinishSeconds below shows what the later finish calls write.
    const MissionRuntimeState &rs = g_missionFlightRuntimeState;
    EXPECT_EQ(rs.teamGoalPoints[4], 0);
    EXPECT_EQ(rs.goalCategoryState[4][0], 0);
    EXPECT_EQ(rs.goalCategoryResult[4][2], 4);
    // The sequence starts over at 1, unlike the points and states around it.
    EXPECT_EQ(rs.goalSequence[4], 1);
    EXPECT_EQ(rs.groupFinishSeconds[3], 0);
    EXPECT_EQ(rs.groupFinished[3], 0);
    EXPECT_EQ(Mission_RecordFlightGroupFinish(3, 150), 1) << "the group may finish again";
    // A second finish is refused with 0 and must not move the time, which stays at 150.
    EXPECT_EQ(Mission_RecordFlightGroupFinish(3, 160), 0) << "once";
    EXPECT_EQ(rs.groupFinishSeconds[3], 150);
    // Group numbers outside the table are refused at either end.
    EXPECT_EQ(Mission_RecordFlightGroupFinish(MISSION_MAX_FLIGHT_GROUPS, 1), 0);
    EXPECT_EQ(Mission_RecordFlightGroupFinish(-1, 1), 0);
    EXPECT_EQ(g_flightGlobalCountdownTimers[3], 0);
    EXPECT_EQ(g_playerFlightTransientTimers[2][10], 0);
    EXPECT_EQ(g_missionMessageTriggered[7], 0);
    EXPECT_EQ(g_missionMessageDelayCountdown[7], 0);
    // The unary plus makes a temporary, which the macro's reference parameters can bind to even
    // where a field is packed.
    EXPECT_EQ(+g_players[2].target, -1);
    EXPECT_EQ(+g_players[2].targetMemory[3], -1);
    EXPECT_EQ(g_players[2].targetingEnabled, 1);
    EXPECT_EQ(g_players[2].hyperspaceKind, 4);
    EXPECT_EQ(g_players[2].camera.hudViewState, g_players[2].camera.savedHudViewState)
        << "its camera is on its (no) craft";
    EXPECT_EQ(g_flightMissionEndPending, 0);
    EXPECT_EQ(g_simStepScale, 15);
    EXPECT_EQ(g_elapsedTicks, 15);
    EXPECT_EQ(g_flightRegionSessionGateMode, 1);
    EXPECT_EQ(regionIdx, g_players[g_localPlayer].region) << "the last player's region is current";
}

// The local player flies the bound group's craft, which the start creates in slot 0 with a
// cockpit whose projection sits 37 rows low.
static void BoundLocalCraft()
{
    // Sets the same 255 values as FlightStart::Group, which is protected and cannot be called from
    // a function outside the fixture.
    FlightGroup *g = mission_group(0, FIGHTER_TYPE, 0);
    g->specialCraft = 255;
    g->roleScope1 = g->roleScope2 = 255;
    g->boundPlayer = 0;
    g_modelDefs[1].cockpitViewOffset = 37;
}

TEST_F(FlightStart, EveryPlayersViewStateGoesThroughTheHud)
{
    BoundLocalCraft();
    // The current view, 7, differs from the saved one, 19, so finding 19 afterwards proves that
    // the saved view was brought back for each player, with or without a craft.
    for (PlayerRecord &p : g_players) p.camera.hudViewState = p.camera.hudByte2941 = 7, p.camera.savedHudViewState = 19;
    Mission_InitFlightRuntimeState();
    ASSERT_EQ(g_players[0].craftSlot, 0);
    for (int32_t i = 0; i < MISSION_MAX_PLAYERS; i++) {
        EXPECT_EQ(g_players[i].camera.hudViewState, 19) << "player " << i;
        EXPECT_EQ(g_players[i].camera.hudByte2941, g_players[i].camera.hudViewState) << "player " << i;
    }
    EXPECT_EQ(g_projOffsetY, 37) << "the local cockpit's projection";
    EXPECT_EQ(g_projOffsetYf, 37.0f);
}

// The local player either flies the bound group's craft, which puts the camera on it, or has no
// craft and watches another object.
TEST_F(FlightStart, TheHudViewFollowsTheCameraFocus)
{
    // focus, view, external and offset are the values expected after the start; flies selects
    // whether the player is bound to the group.
    struct Case {
        const char *what;
        int flies;
        int32_t focus;
        uint8_t view;
        int16_t external;
        int32_t offset;
    } cases[] = {
        {"on the own craft: its saved view", 1, 0, 8, 0, 37},
        {"on another object: external", 0, 5, 18, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open_mission_world(3);
        mission_type(FIGHTER_TYPE, FIGHTER, 0);
        BoundLocalCraft();
        if (!c.flies) g_missionFlightGroups[0].boundPlayer = -1, g_missionFgStats[0].inPlay = 0;
        place(5, FIGHTER, 0, 0, 0, 0);
        // The flying row starts without a camera object, so focus 0 has to come from the start
        // itself. The watching row is already on slot 5 and has to stay there.
        g_players[0].camera.camObject = c.flies ? PLAYER_NO_CRAFT : 5;
        // Both rows save view 8, but only the player on the own craft gets it back; the watcher is
        // given view 18, with the external flag raised and no projection offset.
        g_players[0].camera.savedHudViewState = 8;
        g_players[0].camera.camExternal = 0;
        Mission_InitFlightRuntimeState();
        EXPECT_EQ(+g_players[0].craftSlot, c.flies ? 0 : PLAYER_NO_CRAFT);
        EXPECT_EQ(+g_players[0].camera.camObject, c.focus);
        EXPECT_EQ(+g_players[0].camera.hudViewState, c.view);
        EXPECT_EQ(+g_players[0].camera.hudByte2941, c.view);
        EXPECT_EQ(+g_players[0].camera.camExternal, c.external);
        EXPECT_EQ(g_projOffsetY, c.offset);
    }
}

TEST_F(FlightStart, AReadyMessageOfTheLastFlightIsGone)
{
    enum { RADIO = 10 };
    const char *saved = g_strInFlightMessages[RADIO];
    // Two literals are needed: a hex escape takes in every hex digit that follows, so the C and
    // the a of the text would become part of it.
    g_strInFlightMessages[RADIO] =
        "\x01"
        "Call";
    Hud_ResetFlightMessagePanes(0);
    msg_emitInFlightMessage(RADIO, 0);
    // The two calls together leave one message waiting in the queue, as the checks below confirm
    // before the start has to remove it.
    msg_emitInFlightMessage(RADIO, 0);
    ASSERT_EQ(+g_readyMessagePaneQueue[0].id, RADIO);
    ASSERT_EQ(g_readyMessageQueueCount, 1);
    g_localPlayer = -1;  // the session gave this machine no player slot: no pane reset clears it
    Mission_InitFlightRuntimeState();
    EXPECT_EQ(g_readyMessageQueueCount, 0);
    EXPECT_EQ(+g_readyMessagePaneQueue[0].id, FLIGHT_MESSAGE_EMPTY);
    g_strInFlightMessages[RADIO] = saved;
}

TEST_F(FlightStart, SinglePlayerOptionsSetTheStatusOfTheLocalPlayersGroup)
{
    // The first option gives status 20 and the second gives status2 21. In the last row the
    // pilot's flag cancels both although both options are on.
    struct Case {
        uint8_t first, second, alt_flag;
        uint8_t status, status2;
    } cases[] = {{1, 0, 0, 20, 0}, {0, 1, 0, 0, 21}, {1, 1, 1, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << +c.first << "/" << +c.second << " alt " << +c.alt_flag);
        open_mission_world(3);
        mission_type(FIGHTER_TYPE, FIGHTER, 0);
        FlightGroup *g = Group(0);
        g->boundPlayer = 0;
        memset(&g_gameConfig, 0, sizeof g_gameConfig);
        ((uint8_t *)&g_gameConfig)[307] = c.first;
        ((uint8_t *)&g_gameConfig)[308] = c.second;
        // Written in every row, zero included, so that no row depends on the pilot data another
        // test left.
        Pilot_SetInt(&g_pilotData, 151795, c.alt_flag);
        Mission_InitFlightRuntimeState();
        EXPECT_EQ(g->status, c.status);
        EXPECT_EQ(g->status2, c.status2);
    }
}

TEST_F(FlightStart, DockedChainsHangAtTheirCarriersAttachPoints)
{
    // One model serves as both carrier and car: its attach point lies 100 along the third axis and
    // its own docking point at -40.
    g_modelTypeTable[FIGHTER].model_def = 1;
    g_modelDefs[1].carrierAttachPoint[2] = 100;
    g_modelDefs[1].attachedOwnPoint[2] = -40;
    CraftRecord *carrier = group_craft(0, 0);
    CraftRecord *car = group_craft(1, 0);
    carrier->modelDefIndex = car->modelDefIndex = 1;
    // The chain is linked both ways, carrier slot 0 to car slot 1 and back, and the car's -1 ends
    // it.
    carrier->attachedSlot = 1;
    car->attachedSlot = -1;
    car->carrierSlot = 0;
    table[0].worldX = 1000;
    Mission_InitFlightRuntimeState();
    pai_RotateLocalVectorToWorldScratch(0, 0, 0, 100);
    // Both calls write the same scratch globals, so the carrier's result is saved before the
    // second call overwrites it.
    const int32_t ax = g_rotatedX, az = g_rotatedZ;
    pai_RotateLocalVectorToWorldScratch(1, 0, 0, -40);
    // The car's docking point must meet the carrier's attach point: carrier position plus one
    // rotated vector minus the other. Without rotation that would put the car 100 - (-40) = 140
    // along the axis.
    EXPECT_EQ(table[1].worldX, 1000 + ax - g_rotatedX);
    EXPECT_EQ(table[1].worldZ, az - g_rotatedZ);
    // Guards the check above, which would mean little if the car had simply stayed at its starting
    // 0.
    EXPECT_NE(table[1].worldZ, 0);
    // The previous position is moved as well, so the docking does not look like a flight step.
    EXPECT_EQ(mobiles[1].prevWorldPos[2], table[1].worldZ);
}

}  // namespace
