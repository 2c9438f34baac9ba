// The flight timers, the mission clock and countdown, repairs, and the mission-end decision.
#include <algorithm>
#include <vector>

#include "hangar/hangar.h"
#include "support/flight_world.h"
#include "support/game_strings.h"

using namespace flight_world;

namespace {

// The tests set the clocks and counters, call Flight_UpdateTimers directly without the step
// driver, and read back the globals, the emitted messages and the sounds played. SetUp puts the
// player into a type 1 craft in slot 3 with mission kind 0, and the tests change from there what
// their rule depends on.
class FlightTimers : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        g_missionHeader.missionKind = 0;
        fly_craft();
    }
    void fly_craft()
    {
        craft_with_def(3, 1);
        fly(3);
    }
    // Steps of `ticks` each until `seconds` mission seconds have passed.
    void run_seconds(int32_t seconds)
    {
        // A mission second is 236 ticks, so each call passes exactly one, whatever part of a
        // second was left: from 8 ticks left, 8 - 236 + 236 leaves 8 again. The value stays set
        // afterwards, so a test that needs a shorter step sets its own.
        g_elapsedTicks = 236;
        for (int32_t i = 0; i < seconds; i++) Flight_UpdateTimers();
    }
    static std::vector<int> messages()
    {
        // The message count may run past the length of the log, and the smaller of the two keeps
        // the copied range inside the array.
        int32_t n = std::min<int32_t>(g_hudEmittedMessages.count, HUD_EMITTED_LOG);
        return {g_hudEmittedMessages.log, g_hudEmittedMessages.log + n};
    }
    // Pointers do not convert to int, so the braces here choose the vector's range constructor and
    // not a list of two numbers.
    static std::vector<int> sounds() { return {sounds_played, sounds_played + sounds_played_count}; }
    static bool has(const std::vector<int> &v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
};

TEST_F(FlightTimers, AStepPassesAtMostOneMissionSecondAndCarriesTheRest)
{
    // The sub-second counter runs down from 236. 236 - 300 = -64, and adding 236 leaves 172 with
    // one second passed. 236 - 700 = -464 is still -228 after that, so it is held at 1, and the
    // next step of any length passes another second.
    struct Case {
        uint16_t sub, ticks, seconds_after, sub_after;
    } cases[] = {
        {236, 300, 1, 172},  // 64 ticks past the second carry into the next
        {236, 8, 0, 228},
        {8, 8, 1, 236},    // reaching 0 passes the second
        {236, 700, 1, 1},  // far beyond two seconds: still one, the next step passes the next
    };
    for (const Case &c : cases) {
        // Cleared for each case, because the seconds would otherwise add up from one case to the
        // next.
        memset(&g_missionElapsedClock, 0, sizeof g_missionElapsedClock);
        g_missionElapsedClock.subSecond = c.sub;
        g_elapsedTicks = c.ticks;
        Flight_UpdateTimers();
        EXPECT_EQ(g_missionElapsedClock.seconds, c.seconds_after) << c.sub << "/" << c.ticks;
        EXPECT_EQ(g_missionElapsedClock.subSecond, c.sub_after) << c.sub << "/" << c.ticks;
    }
}

TEST_F(FlightTimers, TheClockRollsOverSecondsMinutesAndHours)
{
    // There is nothing above the hours to carry into: one second after 23:59:59 all three fields
    // are 0.
    g_missionElapsedClock.hours = 23, g_missionElapsedClock.minutes = 59, g_missionElapsedClock.seconds = 59;
    run_seconds(1);
    EXPECT_EQ(g_missionElapsedClock.hours, 0);
    EXPECT_EQ(g_missionElapsedClock.minutes, 0);
    EXPECT_EQ(g_missionElapsedClock.seconds, 0);
}

TEST_F(FlightTimers, EveryGlobalCountdownRunsDownAndStopsAtZero)
{
    // Start values of 5, 6, 7 and so on against a step of 8 cover both sides of the stop: timers 0
    // to 3 end at 0 and timer 4 goes from 9 to 1. The timers are unsigned, so 5 - 8 without the
    // stop would wrap to 65533.
    for (int32_t i = 0; i < FLIGHT_GLOBAL_COUNTDOWNS; i++) g_flightGlobalCountdownTimers[i] = (uint16_t)(5 + i);
    g_playerFlightTransientTimers[0][12] = 3;
    g_players[0].radioRequestTimer = 4;
    g_elapsedTicks = 8;
    Flight_UpdateTimers();
    for (int32_t i = 0; i < FLIGHT_GLOBAL_COUNTDOWNS; i++)
        EXPECT_EQ(g_flightGlobalCountdownTimers[i], 5 + i > 8 ? 5 + i - 8 : 0) << i;
    EXPECT_EQ(g_flightGlobalCountdownTimers[22], 19);  // the object behaviour's countdown runs too
    EXPECT_EQ(g_playerFlightTransientTimers[0][12], 0);
    EXPECT_EQ(+(g_players[0].radioRequestTimer), 0);
    // An offered action's time runs out; the message panes then drop the offer of a flying player.
    g_players[0].participation = 1, g_players[1].participation = 0;
    // Two functions share this work. The timers count 12 down to 4 and then to 0 but leave the
    // action in place; the message panes remove it once they find no time left.
    for (PlayerRecord *p : {&g_players[0], &g_players[1]}) p->pendingAction = 2, p->pendingActionTimeout = 12;
    Flight_UpdateTimers();
    EXPECT_EQ(+g_players[0].pendingActionTimeout, 4);
    Hud_UpdateFlightMessagePanes();
    EXPECT_EQ(+g_players[0].pendingAction, 2) << "still time to confirm";
    Flight_UpdateTimers();
    EXPECT_EQ(+g_players[0].pendingActionTimeout, 0);
    Hud_UpdateFlightMessagePanes();
    EXPECT_EQ(+g_players[0].pendingAction, 0) << "lapsed";
    EXPECT_EQ(+g_players[1].pendingAction, 2) << "a player out of the flight keeps it";
    g_players[0].participation = 0;
    // A player out of the flight and predicted steps keep the transient timers.
    g_playerFlightTransientTimers[0][0] = 50;
    // The player is out of the flight and the step is a predicted one, and the 50 must come
    // through unchanged.
    g_flightSimSideEffectsSuppressed = 1;
    Flight_UpdateTimers();
    EXPECT_EQ(g_playerFlightTransientTimers[0][0], 50);
}

TEST_F(FlightTimers, ATenSecondCountdownEndsTheMissionWithoutTheMinuteWarnings)
{
    g_missionTimeLimitActive = 1;
    // A warning comes when the countdown passes its mark and not merely for being below it, so a
    // start at 0:10 skips those at 2:00, 1:00 and 0:15 and meets just the one at 0:02.
    g_missionCountdownClock.seconds = 10;
    run_seconds(9);
    EXPECT_FALSE(g_flightMissionEndPending);
    EXPECT_EQ(g_missionCountdownClock.seconds, 1);
    run_seconds(1);
    EXPECT_TRUE(g_flightMissionEndPending);
    // The end also moves the player's participation to 2, which is the finished state that the
    // mission-end check looks for.
    EXPECT_EQ(+(g_players[0].participation), 2);
    EXPECT_EQ(g_missionFlightRuntimeState.goalCategoryState[0][1], 1);  // the local team failed
    EXPECT_FALSE(has(messages(), 266));
    EXPECT_FALSE(has(messages(), 267));
    EXPECT_TRUE(has(messages(), 268));  // at 0:02
    EXPECT_FALSE(has(sounds(), 122));   // 0:15 never showed either
}

TEST_F(FlightTimers, CountdownWarningsComeAtTheirMarks)
{
    // Each case starts one second above its mark: 2:01 becomes 2:00, 1:01 becomes 1:00 and 0:03
    // becomes 0:02. A sound of -1 means that the case checks no sound.
    struct Case {
        uint8_t minutes, seconds;  // before the second passes
        int message, sound;
    } cases[] = {{2, 1, 266, 59}, {1, 1, 267, 128}, {0, 3, 268, -1}};
    for (const Case &c : cases) {
        // Both logs are emptied for each case, so that a match belongs to the second that has just
        // passed.
        msg_resetEmittedMessages();
        sounds_played_count = 0;
        g_missionTimeLimitActive = 1;
        g_missionCountdownClock.minutes = c.minutes, g_missionCountdownClock.seconds = c.seconds;
        run_seconds(1);
        EXPECT_TRUE(has(messages(), c.message)) << c.message;
        if (c.sound >= 0) {
            EXPECT_TRUE(has(sounds(), c.sound)) << c.message;
        }
    }
    // Fifteen seconds left: sound 122 in a fighter (type 1), sound 128 twice in anything else.
    sounds_played_count = 0;
    g_missionCountdownClock.minutes = 0, g_missionCountdownClock.seconds = 16;
    run_seconds(1);
    EXPECT_EQ(sounds(), std::vector<int>({122}));
    // Changing the object type turns the player's craft into something other than a fighter. The
    // sound lists are compared whole here, so a missing or extra sound fails.
    table[3].objectType = 40;
    sounds_played_count = 0;
    g_missionCountdownClock.seconds = 16;
    run_seconds(1);
    EXPECT_EQ(sounds(), std::vector<int>({128, 128}));
}

TEST_F(FlightTimers, ACountdownWithoutTheLimitOnlyStops)
{
    // Two seconds are counted over three, so the last one finds the countdown at 0 and has to
    // leave it there without wrapping or ending the mission.
    g_missionCountdownClock.seconds = 2;
    run_seconds(3);
    EXPECT_EQ(g_missionCountdownClock.seconds, 0);
    EXPECT_FALSE(g_flightMissionEndPending);
}

// The team's victory replaces the 5 minutes left with 0:10. It may do so once: were the delay set
// again in each second, the countdown would stay at ten seconds and the ten further seconds below
// would not end the mission.
TEST_F(FlightTimers, VictoryStartsTheEndOfBattleDelayOnce)
{
    g_missionHeader.missionKind = 3;
    g_missionHeader.timerFlag = 1;
    g_missionFlightRuntimeState.goalCategoryState[0][0] = 1;
    g_missionCountdownClock.minutes = 5;
    run_seconds(1);
    EXPECT_EQ(g_missionCountdownClock.minutes, 0);
    EXPECT_EQ(g_missionCountdownClock.seconds, 10);
    EXPECT_TRUE(g_teamVictoryTimeLimitStarted);
    EXPECT_TRUE(g_missionTimeLimitActive);
    run_seconds(10);
    EXPECT_TRUE(g_flightMissionEndPending);
}

TEST_F(FlightTimers, TheLastTeamFlyingStartsTheEndOfBattleLimit)
{
    g_missionHeader.missionKind = 4;
    g_teamVictoryTimeLimitMinutes = 3;
    g_players[0].team = 2;
    g_missionFlightRuntimeState.goalCategoryState[2][0] = 1;
    run_seconds(1);
    // The minutes still read 3 in the second that starts the limit; had the countdown also run in
    // that second, they would read 2.
    EXPECT_EQ(g_missionCountdownClock.minutes, 3);
    EXPECT_TRUE(g_teamVictoryTimeLimitStarted);
    EXPECT_TRUE(has(messages(), 270));
    // Two teams still flying: no limit.
    g_teamVictoryTimeLimitStarted = 0;
    memset(&g_missionCountdownClock, 0, sizeof g_missionCountdownClock);
    g_players[1].participation = 1, g_players[1].team = 4;
    run_seconds(1);
    EXPECT_FALSE(g_teamVictoryTimeLimitStarted);
}

// The announcement's template shows the limit's minutes, never a number the message before left.
TEST_F(FlightTimers, TheEndOfBattleLimitAnnouncesItsMinutes)
{
    velmora_test::GameStrings strings(
        {{"InFlightMessages", 269, "&\\01 minute left"}, {"InFlightMessages", 270, "&\\02 minutes left"}});
    ASSERT_TRUE(strings.loaded);
    const struct {
        uint8_t minutes;
        int32_t message;
        const char *shown;
    } cases[] = {{1, 269, "1 minute left"}, {12, 270, "12 minutes left"}};
    for (const auto &k : cases) {
        // Opens a fresh world for each case, so the limit that the first case started does not
        // hold back the second.
        SetUp();
        g_missionHeader.missionKind = 4;
        g_teamVictoryTimeLimitMinutes = k.minutes;
        g_players[0].team = 2;
        g_missionFlightRuntimeState.goalCategoryState[2][0] = 1;
        // A stale argument of 7 would show up as 7 minutes left if the announcement did not write
        // its own number first.
        g_msgArgTable[0] = 7;  // what a message before left behind
        run_seconds(1);
        EXPECT_EQ(shown_text(k.message), k.shown);
    }
}

// The repair goes to the damaged system with the lowest order value, one system per second.
// Systems 0 and 1 have lower values but full health and are passed over; 2 and 7 tie at 5, so 2 is
// served until its two seconds are up, while 7 keeps its one second.
TEST_F(FlightTimers, RepairsWorkOnTheFirstSystemInTheRepairOrder)
{
    CraftRecord *c = &crafts[3];
    for (int s = 0; s < CRAFT_DAMAGE_SYSTEMS; s++) c->systemHealth[s] = 100, c->systemRepairOrder[s] = (uint8_t)s;
    c->systemFlags = 0x0001;
    c->systemHealth[2] = 0, c->systemRepairTime[2] = 2, c->systemRepairOrder[2] = 5;  // lasers
    c->systemHealth[7] = 0, c->systemRepairTime[7] = 1, c->systemRepairOrder[7] = 5;
    c->systemHealth[9] = 0, c->systemRepairTime[9] = 1, c->systemRepairOrder[9] = 9;
    run_seconds(1);
    EXPECT_EQ(+(c->systemRepairTime[2]), 1);  // equal order: the lower system goes first
    EXPECT_EQ(+(c->systemRepairTime[7]), 1);
    run_seconds(1);
    EXPECT_EQ(+(c->systemHealth[2]), 100);
    // A finished repair restores the health and also sets the system's bit in the flags, and the
    // message carries its argument in the first slot of the table.
    EXPECT_EQ(+(c->systemFlags & 0x010), 0x010);
    EXPECT_TRUE(has(messages(), 93));
    EXPECT_EQ(g_msgArgTable[0], 99);
    EXPECT_TRUE(has(sounds(), 125));
    // A disabled craft (no system bit) is not repaired.
    c->systemFlags = 0;
    // System 7 has one second of repair left, so three seconds would have finished it if the craft
    // were still being repaired.
    run_seconds(3);
    EXPECT_EQ(+(c->systemHealth[7]), 0);
}

TEST_F(FlightTimers, OneSecondAgesObjectsAndCountsTheTargetTime)
{
    // With a target set, its timer counts the seconds it has been held. The link of the flying
    // object goes up by one in each second too, from 7 to 9 here.
    g_players[0].target = 5;
    mobiles[3].link = 7;
    run_seconds(2);
    EXPECT_EQ(+(mobiles[3].link), 9);
    EXPECT_EQ(+(g_players[0].targetTimer), 2);
}

TEST_F(FlightTimers, TheHyperspaceCooldownCountsSecondsDownToZero)
{
    // The case of 2 for three seconds asks for one more than is left, and the byte has to stop at
    // 0 and not wrap to 255.
    struct Case {
        uint8_t start;
        int32_t seconds;
        uint8_t left;
    } cases[] = {{25, 1, 24}, {25, 3, 22}, {2, 3, 0}, {0, 1, 0}};
    for (const Case &k : cases) {
        g_players[0].hyperspaceCooldown = k.start;
        run_seconds(k.seconds);
        EXPECT_EQ(+g_players[0].hyperspaceCooldown, +k.left) << "from " << +k.start << " for " << k.seconds;
    }
    // A step shorter than the rest of the second leaves it alone.
    g_players[0].hyperspaceCooldown = 5;
    // 100 - 10 leaves 90 ticks, so no second passes in this step.
    g_missionElapsedClock.subSecond = 100;
    g_elapsedTicks = 10;
    Flight_UpdateTimers();
    EXPECT_EQ(+g_players[0].hyperspaceCooldown, 5);
}

class MissionEnd : public FlightTimers {};

// The count alone does not tell whether anybody still flies: a participation of 2 is counted just
// as 1 is, so two finished players give a count of 2 together with a pending end.
TEST_F(MissionEnd, ParticipationDecides)
{
    EXPECT_EQ(Flight_CheckMissionEndAndExitRequest(), 0);
    EXPECT_EQ(g_activeFlightPlayerCount, 1);
    // Every player finished but still counted: active, but the mission ends.
    g_players[0].participation = 2;
    g_players[1].participation = 2;
    Flight_CheckMissionEndAndExitRequest();
    EXPECT_EQ(g_activeFlightPlayerCount, 2);
    EXPECT_TRUE(g_flightMissionEndPending);
    Flight_UpdateActivePlayerCount();
    EXPECT_EQ(g_activeFlightPlayerCount, 2);
}

TEST_F(MissionEnd, TheHangarReadyScreenWithdrawsTheEnd)
{
    // The ready screen wins over an end that is already pending: the call returns 0 and also
    // clears the flag, so the end does not come back on the next call.
    g_flightMissionEndPending = 1;
    g_inHangarReady = 1;
    EXPECT_EQ(Flight_CheckMissionEndAndExitRequest(), 0);
    EXPECT_FALSE(g_flightMissionEndPending);
}

TEST_F(MissionEnd, TheWayTheFlightEnds)
{
    // All cases end the flight and differ in the exit request that they leave. Playback mode 4
    // gives 1 and mode 3 gives 2; a backdrop of 179 gives 1 when won and 2 when lost; a team game
    // leaves 0.
    struct Case {
        const char *name;
        int film_mode, kind, backdrop, won, campaign, side;
        int result, exit_request;
    } cases[] = {
        {"film ended", 4, 0, 0, 0, 0, 0, 1, 1},
        {"film read error", 3, 0, 0, 0, 0, 0, 1, 2},
        {"hangar backdrop, won", 0, 0, 179, 1, 0, 0, 1, 1},
        {"hangar backdrop, lost", 0, 0, 179, 0, 0, 0, 1, 2},
        {"team game", 0, 2, 0, 0, 0, 0, 1, 0},
        {"battle station lost", 0, 5, 0, 0, 0, 0, 1, 2},
        {"campaign finale", 0, 0, 0, 0, 50, 1, 1, 1},
        {"back into the hangar", 0, 0, 0, 0, 0, 0, 1, 0},
    };
    for (const Case &c : cases) {
        // Reset along with the pending flag for each case, so that an expected 0 is not hidden by
        // the 2 of an earlier row.
        g_flightExitRequest = 0;
        g_flightMissionEndPending = 1;
        g_filmPlaybackMode = c.film_mode;
        g_missionHeader.missionKind = (uint8_t)c.kind;
        g_hangarBackdropObjectType = c.backdrop;
        g_missionFlightRuntimeState.goalCategoryState[0][0] = (uint8_t)c.won;
        Pilot_SetInt(&g_pilotData, 62, c.campaign);
        Pilot_SetInt(&g_pilotData, 151795, c.side);
        EXPECT_EQ(Flight_CheckMissionEndAndExitRequest(), c.result) << c.name;
        EXPECT_EQ(g_flightExitRequest, c.exit_request) << c.name;
    }
}

TEST_F(MissionEnd, AReturnToTheFrontEndEndsAtOnceWhenOutOfTheFlight)
{
    // The request waits as long as the player takes part. Once participation is 0 the check ends
    // the flight and raises the pending flag itself.
    g_flightReturnToFrontendRequested = 1;
    EXPECT_EQ(Flight_CheckMissionEndAndExitRequest(), 0);  // still flying, nothing pending
    g_players[0].participation = 0;
    EXPECT_EQ(Flight_CheckMissionEndAndExitRequest(), 1);
    EXPECT_TRUE(g_flightMissionEndPending);
}

TEST_F(FlightTimers, TheSecondTargetClearsWhenItsCountdownRunsOut)
{
    CraftRecord *c = &crafts[3];
    // The target goes in the same second in which its time reaches 0, so 3 lasts through two
    // seconds and clears on the third. A start at 0 clears at the first second and must not wrap,
    // as the field is unsigned.
    const struct {
        uint16_t target, seconds;
        int32_t run;
        uint16_t target_after, seconds_after;
    } cases[] = {
        {7, 3, 1, 7, 2},                                // one second gone
        {7, 3, 2, 7, 1},                                //
        {7, 3, 3, OBJECT_SLOT_NONE, 0},                 // run out: cleared
        {7, 0, 1, OBJECT_SLOT_NONE, 0},                 // no time left: cleared at once
        {OBJECT_SLOT_NONE, 5, 2, OBJECT_SLOT_NONE, 5},  // no second target: nothing counts
    };
    for (const auto &k : cases) {
        c->ai.secondTarget = k.target, c->ai.secondTargetSeconds = k.seconds;
        run_seconds(k.run);
        EXPECT_EQ(+c->ai.secondTarget, +k.target_after) << k.target << " " << k.seconds << " " << k.run;
        EXPECT_EQ(+c->ai.secondTargetSeconds, +k.seconds_after) << k.target << " " << k.seconds << " " << k.run;
    }
    // Between the seconds nothing counts.
    c->ai.secondTarget = 7, c->ai.secondTargetSeconds = 2;
    g_missionElapsedClock.subSecond = 100;
    g_elapsedTicks = 10;
    Flight_UpdateTimers();
    EXPECT_EQ(+c->ai.secondTargetSeconds, 2);
}

// In a melee (mission kind 2) the computer pilots of player slots still fight for their team:
// the end-of-battle limit waits while such a group of another team has a live craft.
TEST_F(FlightTimers, InAMeleeComputerFlownPlayerSlotsKeepTheirTeamInTheBattle)
{
    // Two groups make index 1 a valid one. The craft in slot 4 belongs to it, and its team 5 is
    // the possible opponent of the player's team 2.
    g_missionHeader.flightGroupCount = 2;
    g_missionFlightGroups[1].team = 5;
    craft_with_def(4, 1);
    table[4].flightGroup = 1;
    // The first row holds the limit back, and each of the others changes one condition from it:
    // the craft is dying, its group is not a player slot, or the mission kind is 4. Any one of
    // these is enough for the limit to start.
    const struct {
        const char *what;
        uint8_t kind, player_slot, state;
        bool started;
    } cases[] = {
        {"kind 2, a live player-slot craft of team 5", 2, 1, 0, false},
        {"kind 2, its craft dying", 2, 1, 3, true},
        {"kind 2, not a player slot", 2, 0, 0, true},
        {"kind 4 counts players only", 4, 1, 0, true},
    };
    for (const auto &k : cases) {
        // Cleared for each case, as a limit started by the row before would otherwise look like
        // one started by this row.
        g_teamVictoryTimeLimitStarted = 0;
        memset(&g_missionCountdownClock, 0, sizeof g_missionCountdownClock);
        g_obstacleCourseModeActive = 1;
        g_missionHeader.missionKind = k.kind;
        g_teamVictoryTimeLimitMinutes = 2;
        g_players[0].team = 2;
        g_missionFlightRuntimeState.goalCategoryState[2][0] = 1;
        g_missionFlightGroups[1].playerNumber = k.player_slot;
        crafts[4].state = k.state;
        run_seconds(1);
        EXPECT_EQ(g_teamVictoryTimeLimitStarted != 0, k.started) << k.what;
    }
    g_obstacleCourseModeActive = 0;
}

}  // namespace
