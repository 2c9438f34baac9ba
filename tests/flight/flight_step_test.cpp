// The step driver: call order, cut-short points, cadences and the input merge.
#include <algorithm>
#include <string>
#include <vector>

#include "support/flight_world.h"

using namespace flight_world;

namespace {

// The trace hook is a plain function with no fixture to write into, so what it sees goes into
// these file-level variables. SetUp empties them before each test, and a test that steps twice
// clears this list in between, so that its later counts cover the second step alone.
std::vector<std::string> calls;
std::vector<std::pair<int, int>> ai_steps;  // ticks and scale the AI saw
std::vector<int> action_keys;               // the codes that reached the action keys, in order
// At -1 no region is picked out and a step runs its full course; a test sets a region number to
// have the mission end raised in the middle of that region's work.
int end_mission_in_region = -1;

// Samples the globals at the moment the hook fires. That matters for the AI entry: the step driver
// lends the AI a length of its own and puts the step's length back afterwards, so a test reading
// g_elapsedTicks after the step could not see it.
void record(const char *name)
{
    std::string n = name;
    // Raising the flag from inside the hook puts the mission end between two calls of one step, a
    // point that a test cannot reach from outside the driver.
    if (n == "collide_collisions" && regionIdx == end_mission_in_region) g_flightMissionEndPending = 1;
    if (n == "pai_UpdateAllCraftAI") ai_steps.push_back({g_elapsedTicks, g_simStepScale});
    if (n == "Flight_ProcessPlayerActions") action_keys.push_back(g_currentActionKey);
    calls.push_back(n);
}

int count(const std::string &name) { return (int)std::count(calls.begin(), calls.end(), name); }

// Gives the index of the first call of that name, or -1 when it was not called, so a check for 0
// or more means that it ran at least once.
int position(const std::string &name)
{
    auto it = std::find(calls.begin(), calls.end(), name);
    return it == calls.end() ? -1 : (int)(it - calls.begin());
}

// Keeps dtMs in line with the interval asked for, as the driver is handed an absolute time. From
// game time 8 to a target of 16 it is 8; for a target equal to the game time it is 0.
void step_to(uint32_t target)
{
    dtMs = (int32_t)(target - g_gameTime);
    Flight_StepSimToTime(target);
}

class FlightStep : public World {
   protected:
    void SetUp() override
    {
        World::SetUp();
        calls.clear();
        ai_steps.clear();
        action_keys.clear();
        end_mission_in_region = -1;
        g_flightTraceHook = record;
        craft_with_def(1, 10);
        fly(1);
    }
};

// Comparing the whole list makes an added, dropped or moved call fail the test.
// Object_UpdateLifetimeAndMovement stands in it twice: first from the input pass, which moves the
// player's craft up to the frame at 8, and then after the collisions as part of the step proper.
TEST_F(FlightStep, OneStepCallsItsNeighboursInTheFixedOrder)
{
    push_frame(0, 8);
    step_to(8);
    const std::vector<std::string> expected = {
        "Object_UpdateLifetimeAndMovement",  // the craft alone, to the frame's time
        "Flight_ProcessPlayerActions",
        "Mission_UpdateFlightGroupArrivals",
        "Flight_UpdateTimers",
        "pai_UpdateAllCraftAI",
        "Flight_UpdateFighterWarnings",
        "fsfx_UpdateNearbyWeaponLoop",
        "collide_collisions",
        "Object_UpdateLifetimeAndMovement",
        "laser_weaponsfire",
        "FlightObject_UpdateSpecialBehavior",
        "FlightObject_UpdateDebrisAndTransientAnimations",
        "Player_ValidateAllCurrentTargets",
        "Player_UpdateParticipationState",
        "Mission_UpdateLogic",
        "Mfd_UpdateCommandMenuTargets",
        "Hud_UpdateFlightMessagePanes",
        "Flight_UpdateDynamicMusicState",
        "ForceFeedback_UpdateActiveEffects",
        "fsfx_UpdateVoiceQueue",
        "fsfx_UpdatePlayerEngineLoop",
        "fsfx_UpdateFlightSfx",
        "fsfx_UpdateMissileThreatWarning",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(g_gameTime, 8u);
    EXPECT_EQ(g_flightStepRanThisFrame, 1);
    // The unary plus hands the macro a promoted copy of the field, so no reference to the record's
    // member is bound and a byte-wide field prints as a number.
    EXPECT_EQ(+(g_players[0].inputClock), 8);
    EXPECT_EQ(+(mobiles[1].lastUpdateTime), 8) << "the craft was brought to the frame's time alone";
}

TEST_F(FlightStep, MissionEndInRegionZerosCollisionsCutsTheStepShort)
{
    // Two regions are needed for the counts of 1 below to mean something: with a single region the
    // AI would run once even if the driver went on after the mission end.
    g_activeMissionRegionCount = 2;
    g_missionRegionCount = 2;
    end_mission_in_region = 0;
    step_to(8);
    EXPECT_EQ(count("collide_collisions"), 1);
    EXPECT_EQ(count("laser_weaponsfire"), 0);
    EXPECT_EQ(count("FlightObject_UpdateSpecialBehavior"), 0);
    EXPECT_EQ(count("pai_UpdateAllCraftAI"), 1) << "later regions are skipped";
    // These three still run after the cut, so they have to stay outside the part of the step that
    // a mission end skips, while the mission logic and the message panes belong inside it.
    EXPECT_GE(position("FlightObject_UpdateDebrisAndTransientAnimations"), 0);
    EXPECT_GE(position("Player_ValidateAllCurrentTargets"), 0);
    EXPECT_GE(position("Player_UpdateParticipationState"), 0);
    EXPECT_EQ(count("Mission_UpdateLogic"), 0);
    EXPECT_EQ(count("Hud_UpdateFlightMessagePanes"), 0);
    EXPECT_EQ(g_gameTime, 0u) << "a cut-short step does not advance the game time";
}

TEST_F(FlightStep, PredictingStepsAreNeverCutShort)
{
    // With side effects suppressed the same mission end in region 0 is raised, yet the weapons and
    // the mission logic still get their turn.
    g_flightSimSideEffectsSuppressed = 1;
    end_mission_in_region = 0;
    step_to(8);
    EXPECT_EQ(count("laser_weaponsfire"), 1);
    EXPECT_EQ(count("Mission_UpdateLogic"), 1);
}

TEST_F(FlightStep, ZeroLengthCallRunsOnlyTheInputPass)
{
    // Target and game time are both 40, so there is no interval to simulate, but the call still
    // marks the frame as one in which a step ran.
    g_gameTime = 40;
    step_to(40);
    EXPECT_EQ(count("Mission_UpdateFlightGroupArrivals"), 0);
    EXPECT_EQ(g_gameTime, 40u);
    EXPECT_EQ(g_flightStepRanThisFrame, 1);

    calls.clear();
    // The same zero-length request now moves the time from 40 to 41, one tick past the target, so
    // a caller cannot take the target for the time reached while a film records.
    g_filmRecording = 2;
    step_to(40);
    EXPECT_EQ(count("Mission_UpdateFlightGroupArrivals"), 1) << "a recording film still runs a 1-tick step";
    EXPECT_EQ(g_gameTime, 41u);
}

TEST_F(FlightStep, PauseRequestedDuringAStepTakesEffectAfterIt)
{
    // State 2 is a request and state 1 the pause itself: the call that finds 2 simulates all 16
    // ticks and then leaves 1, and the next call handles pause input instead of simulating.
    g_pauseState = 2;
    step_to(16);
    EXPECT_EQ(g_pauseState, 1);
    EXPECT_EQ(count("Mission_UpdateFlightGroupArrivals"), 1) << "the step that sees 2 still runs";
    EXPECT_EQ(g_gameTime, 16u) << "one step covers the whole interval asked for";
    dtMs = 8;
    calls.clear();
    Flight_StepSimToTime(24);
    EXPECT_EQ(count("Pause_ProcessInput"), 1);
    EXPECT_EQ(count("Music_Update"), 1) << "the paused tail pumps the music";
    EXPECT_EQ(count("Mission_UpdateFlightGroupArrivals"), 0);
}

// Both step lengths must show the AI the same pair, with 8 elapsed ticks. Steps of 4 ticks reach
// that length on the second and fourth step, steps of 8 ticks on each one.
TEST_F(FlightStep, AiCadenceFollowsTheStepLength)
{
    struct Case {
        int step_ticks;
        std::vector<std::pair<int, int>> expected;  // over four steps of that length
    };
    const Case cases[] = {
        {4, {{8, 29}, {8, 29}}},
        {8, {{8, 29}, {8, 29}, {8, 29}, {8, 29}}},
    };
    for (const Case &c : cases) {
        QorModernFlightTiming_Configure(c.step_ticks);
        QorModernFlightTiming_BeginSession(1);
        // The targets count up from 0 in each case. The first case ends at 4 * 4 = 16, so without
        // this reset the second would start by asking for time 8, which is already past.
        g_gameTime = 0;
        ai_steps.clear();
        std::vector<int> ran_at;
        for (int i = 1; i <= 4; i++) {
            // A growth of ai_steps across one step tells whether that step called the AI, which
            // gives the step numbers as well as the number of runs.
            size_t before = ai_steps.size();
            step_to((uint32_t)(i * c.step_ticks));
            if (ai_steps.size() > before) ran_at.push_back(i);
        }
        EXPECT_EQ(ai_steps, c.expected) << "step " << c.step_ticks;
        if (c.step_ticks == 4) {
            EXPECT_EQ(ran_at, (std::vector<int>{2, 4})) << "every second step";
        }
        EXPECT_EQ(g_elapsedTicks, c.step_ticks) << "the step's own length is restored";
    }
}

// Two clocks are at work. The craft's own countdowns lose 4 in the first step, so 3 and 2 stop at
// 0 and the rack's 2 goes to -2. The AI's timers wait until 8 ticks have gathered and then lose
// all 8 at once: 3 becomes -5, 5 stops at 0 and 20 becomes 12.
TEST_F(FlightStep, CraftCountdownsRunByTheStep)
{
    QorModernFlightTiming_Configure(4);
    QorModernFlightTiming_BeginSession(1);
    CraftRecord *c = &crafts[1];
    c->pulseDisabledTicks = 3;
    c->countermeasureCooldown = 2;
    c->weaponCount = 1;
    c->weapon[0].rackReload = 2;
    c->weapon[0].rackTargetTime = 0;
    c->ai.thinkCountdown = 3;
    c->ai.maneuverTimer = 5;
    c->ai.maneuverTicks = 20;
    step_to(4);
    EXPECT_EQ(+(c->pulseDisabledTicks), 0) << "a length above the countdown ends it";
    EXPECT_EQ(+(c->countermeasureCooldown), 0);
    EXPECT_EQ(+(c->weapon[0].rackReload), -2) << "rack countdowns may end below zero";
    EXPECT_EQ(+(c->weapon[0].rackTargetTime), 0) << "only positive rack countdowns run";
    EXPECT_EQ(+(c->ai.thinkCountdown), 3) << "the AI is not due after 4 ticks";
    step_to(8);
    EXPECT_EQ(+(c->ai.thinkCountdown), -5) << "the think countdown may go negative";
    EXPECT_EQ(+(c->ai.maneuverTimer), 0) << "the manoeuvre timers stop at 0";
    EXPECT_EQ(+(c->ai.maneuverTicks), 12);
}

// Frames merge by time first and by player number second. Player 1's frame at 6 leads, then at
// time 8 player 0 goes before player 1, although player 1's frame was pushed first.
TEST_F(FlightStep, EqualTimeFramesApplyLowerPlayerFirst)
{
    g_flightPlayerCount = 2;
    craft_with_def(2, 10);
    g_players[1].craftSlot = 2;
    g_players[1].participation = 1;
    // Each frame carries a throttle detent of its own, which names it when it reaches the keys.
    push_frame(1, 8, 0xDB);
    push_frame(0, 8, 0xDC);
    push_frame(1, 6, 0xDD);  // an earlier frame of player 1 comes first whatever its place in the history
    // Player 1's frames were pushed as 8 and then 6; the sort covers exactly those two entries and
    // leaves them as 6, 8.
    std::sort(&g_inputHistory[1][0], &g_inputHistory[1][2],
              [](const InputFrame &a, const InputFrame &b) { return a.time < b.time; });
    step_to(8);
    EXPECT_EQ(action_keys, (std::vector<int>{0xDD, 0xDC, 0xDB}));
}

TEST_F(FlightStep, StaleFramesAreDroppedOnlyWhenNotKept)
{
    // Game time and input clock both stand at 16, which makes 12 and 14 stale. Of the two later
    // frames, 20 lies within the target of 24 and 40 does not.
    g_gameTime = 16;
    g_players[0].inputClock = 16;
    push_frame(0, 12, 0, 0, 0, 0, 0, 0);  // stale, not kept: removed
    push_frame(0, 14, 0, 0, 0, 0, 0, 1);  // stale, kept: skipped
    push_frame(0, 20);
    push_frame(0, 40);  // beyond the target: stays for a later step
    step_to(24);
    // The applied frame at 20 stays in the history along with the kept one at 14. The input clock
    // ends at 20, the time of the last frame applied, and not at the target of 24.
    ASSERT_EQ(g_inputFrameCount[0], 3);
    EXPECT_EQ(+(g_inputHistory[0][0].time), 14);
    EXPECT_EQ(+(g_inputHistory[0][1].time), 20);
    EXPECT_EQ(+(g_inputHistory[0][2].time), 40);
    EXPECT_EQ(+(g_players[0].inputClock), 20);
}

TEST_F(FlightStep, OldFramesReplayAxesWithoutKeys)
{
    g_gameTime = 16;
    // The player's input clock is behind the game time, so the frame at 12 is new to the player
    // (after 8) but old to the game (before 16). Such a frame is replayed for steering and not
    // dropped as stale.
    g_players[0].inputClock = 8;
    mobiles[1].lastUpdateTime = 16;
    g_players[0].craftSnapshot.syncWord = table[1].signature;
    push_frame(0, 12, 'x', 20, -30, 40, 1);
    g_activeMissionRegionCount = 0;  // only the input pass matters here
    step_to(24);
    // The key is put together from two bytes, the low one first. The signed casts below matter
    // because -30 held in an unsigned byte would read as 226.
    EXPECT_EQ(g_replayInputs[0][2] | g_replayInputs[0][3] << 8, 0) << "the key of an old frame is dropped";
    EXPECT_EQ(g_replayInputs[0][7], 0);
    EXPECT_EQ((int8_t)g_replayInputs[0][4], 20) << "its axes replay";
    EXPECT_EQ((int8_t)g_replayInputs[0][5], -30);
    EXPECT_EQ(+(mobiles[1].lastUpdateTime), 12) << "the craft was rewound to its last input and brought to 12";
}

TEST_F(FlightStep, RewindRestoresTheSnapshotPose)
{
    ObjectSlot *o = &table[1];
    g_gameTime = 16;
    // The craft's clock of 16 is past the last input at 8, which is what calls for a rewind before
    // the frame at 12 can be applied.
    g_players[0].inputClock = 8;
    PlayerCraftSnapshot *s = &g_players[0].craftSnapshot;
    s->pos[0] = 111, s->pos[1] = 222, s->pos[2] = 333;
    s->angles[0] = 0x1234;
    s->speed = 77;
    s->syncWord = o->signature;
    // The live pose differs from the snapshot's on purpose: a craft that was not rewound would
    // still be near 999 and not at 111.
    o->worldX = 999;
    mobiles[1].lastUpdateTime = 16;
    mobiles[1].speed = 500;
    push_frame(0, 8 + 4);
    g_activeMissionRegionCount = 0;
    step_to(24);
    EXPECT_EQ(+(o->worldX), 111) << "the craft's clock was later than its last input: rewound";
    EXPECT_EQ(+(o->yaw), 0x1234);
    EXPECT_EQ(+(mobiles[1].lastUpdateTime), 12) << "then brought to the frame's time";
}

TEST_F(FlightStep, GunnerFrameLeavesThePoseAndClockAlone)
{
    // The pass without sharing is the control. It sends the same frame and must turn the craft,
    // which shows that the unchanged pose in the first pass comes from sharing and not from input
    // too weak to matter.
    for (int shares = 1; shares >= 0; shares--) {
        open_world();
        // Each pass opens a new world, so the hook is set again after open_world.
        g_flightTraceHook = record;
        g_flightPlayerCount = 2;
        craft_with_def(1, 10);
        crafts[1].turnRateYaw = crafts[1].turnRatePitch = 0x4000;
        crafts[1].equipmentFlags = 1;
        fly(1);
        PlayerRecord *gunner = &g_players[1];
        gunner->craftSlot = 1;
        gunner->participation = 1;
        gunner->seat = 1;
        gunner->sharesCraft = (uint8_t)shares;
        gunner->modHoldTicks = 100;  // the second button held long: the gunner steers the craft
        gunner->steerMode = 1;
        g_players[0].participation = 1;
        table[1].worldX = 500;
        mobiles[1].lastUpdateTime = 0;
        const uint16_t heading = table[1].yaw, pitch = table[1].pitch, roll = table[1].roll;
        push_frame(1, 8, 0, 126, 126, 0, 2);
        // Without an active region any change of pose must come from the input pass, which is the
        // part under test.
        g_activeMissionRegionCount = 0;
        step_to(8);
        if (shares) {
            EXPECT_EQ(+(table[1].yaw), heading) << "the gunner's input never moves the craft";
            EXPECT_EQ(+(table[1].pitch), pitch);
            EXPECT_EQ(+(table[1].roll), roll);
            EXPECT_EQ(+(table[1].worldX), 500);
            EXPECT_EQ(+(mobiles[1].lastUpdateTime), 0);
        } else {
            EXPECT_TRUE(table[1].pitch != pitch || table[1].roll != roll)
                << "the same frame of a player not sharing the craft turns it";
        }
    }
}

}  // namespace
