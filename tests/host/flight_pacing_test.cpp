#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_view.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "host/flight_task.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/time.h"
#include "mission/player.h"
#include "net/flight_net.h"
#include "net/net_session.h"
#include "options/dinput.h"
#include "platform/vfs.h"
#include "support/flight_world.h"
#include "support/input_devices.h"
#include "support/net_world.h"

namespace {

class FlightPacing : public ::testing::Test {
   protected:
    void SetUp() override
    {
        flight_world::open_world();    // an empty world: the phase steps the clocks and the input alone
        g_flightRenderToFrontend = 0;  // the flight's own (absent) surfaces, not a front end's that ended
        QorTime_Reset();
        Time_ResetFrameDeltaClocks();
        QorFlightTask_ResetPacing();
        NetSession_ResetSession();  // no session: the local machine is the host
        memset(&g_flightTask, 0, sizeof g_flightTask);
        g_flightTask.phase = QOR_FLIGHT_PHASE_FLIGHT;
        g_gameTime = g_inputTimestamp = g_serverTickTime = 0;
        g_flightNetClockLeadAllowanceMs = 0;
        g_flightNetClockAdjustAccumTicks = 0;
        g_flightNetHostTimeoutElapsedMs = 0;
        g_inHangarReady = 0;
        g_flightMissionEndPending = 0;
        g_flightExitRequest = 0;
        g_filmPlaybackMode = 0;
        // The local player flies: a flight with no one flying ends at its next mission check.
        for (PlayerRecord &p : g_players) p.participation = 0;
        g_players[g_localPlayer & 7].participation = 1;
        StepTicks(8);
    }
    void TearDown() override
    {
        QorModernFlightTiming_EndSession();
        flight_world::reset_globals();  // the flight that runs next allocates its own table
    }
    static void StepTicks(int32_t ticks)
    {
        QorModernFlightTiming_Configure(ticks);
        QorModernFlightTiming_BeginSession(1);
    }
};

TEST_F(FlightPacing, SmoothedTargetFollowsThePredictionAndKeepsFourTicks)
{
    const struct {
        uint32_t last, delta, raw, game, expected;
    } cases[] = {
        {0, 0, 37, 20, 37},       // no previous step: the raw target
        {100, 8, 110, 90, 109},   // a correction of delta / 8
        {100, 7, 110, 90, 108},   // correction 0 still moves by one tick
        {100, 80, 200, 90, 200},  // a correction of 5 or more jumps to real time
        {100, 32, 140, 90, 136},  // a correction of 4 stays smoothed
        {100, 32, 120, 90, 128},  // behind the prediction: pulled in by 4
        {100, 8, 100, 90, 107},   // behind with correction 1
        {100, 8, 108, 90, 108},   // on the prediction
        {0, 0, 22, 20, 24},       // two ticks ahead is stepped as four
        {100, 8, 50, 106, 110},   // a smoothed target too close to the game time
    };
    for (const auto &c : cases) {
        g_flightPacing.last_step_target = c.last;
        g_flightPacing.predicted_frame_delta = c.delta;
        EXPECT_EQ(QorFlightTask_SmoothedStepTarget(c.raw, c.game), c.expected)
            << c.last << " " << c.delta << " " << c.raw;
    }
    StepTicks(1);
    g_flightPacing.last_step_target = 0;
    EXPECT_EQ(QorFlightTask_SmoothedStepTarget(22, 20), 22u);  // no minimum at a one-tick step
}

// Runs 60 frames of 16.7 ms and counts those that stepped the simulation.
int CountSteppingFrames(void)
{
    int steps = 0;
    for (int frame = 0; frame < 60; ++frame) {
        QorTime_AdvanceHostClock(16667);
        uint32_t before = g_gameTime;
        QorFlightTask_RunFlightPhase();
        if (g_gameTime != before) ++steps;
    }
    return steps;
}

TEST_F(FlightPacing, EightTickStepRunsEveryOtherFrameAndOneTickEveryFrame)
{
    Time_GetFrameDelta();
    int steps = CountSteppingFrames();
    EXPECT_GE(steps, 28);
    EXPECT_LE(steps, 32);
    EXPECT_NEAR((double)g_gameTime / steps, 8.3, 1.0);
    EXPECT_EQ(g_serverTickTime, g_gameTime);  // single player: the server time is the last step

    SetUp();
    StepTicks(1);
    Time_GetFrameDelta();
    EXPECT_GE(CountSteppingFrames(), 59);
}

TEST_F(FlightPacing, MissionEndInSinglePlayerEndsTheFlightAtOnce)
{
    Time_GetFrameDelta();
    CountSteppingFrames();
    g_flightMissionEndPending = 1;
    for (int i = 0; i < 4 && g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT; ++i) {
        QorTime_AdvanceHostClock(16667);
        QorFlightTask_RunFlightPhase();
    }
    EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_END);
}

TEST_F(FlightPacing, MultiplayerClockIsPulledBackBySixteenthsOfTheExcess)
{
    g_serverTickTime = 1000;
    g_inputTimestamp = 1500;  // two seconds ahead of the server
    g_flightPacing.predicted_frame_delta = 800;
    QorFlightTask_DisciplineClock();
    EXPECT_EQ(g_inputTimestamp, 1500u - (500u >> 4));
    EXPECT_EQ(g_flightNetClockAdjustAccumTicks, 31);

    // The pull is never more than the predicted delta / 8.
    g_inputTimestamp = 1500;
    g_flightPacing.predicted_frame_delta = 80;
    QorFlightTask_DisciplineClock();
    EXPECT_EQ(g_inputTimestamp, 1490u);

    // Behind the server it is raised to the limit at once.
    g_flightNetClockLeadAllowanceMs = 20;
    g_flightNetClockAdjustAccumTicks = 0;
    g_inputTimestamp = 900;
    g_flightPacing.predicted_frame_delta = 80;
    QorFlightTask_DisciplineClock();
    EXPECT_EQ(g_inputTimestamp, 1020u);
    EXPECT_EQ(g_flightNetClockAdjustAccumTicks, -10 - 110);
}

TEST_F(FlightPacing, LagIndicatorSteps)
{
    const struct {
        uint32_t lag;
        int32_t indicator;
    } cases[] = {{0, 0}, {471, 0}, {472, 1}, {500, 1}, {943, 1}, {944, 2}, {1415, 2}, {1416, 3}, {0xFFFFFFF0u, 0}};
    for (const auto &c : cases) EXPECT_EQ(QorFlightTask_LagIndicator(c.lag), c.indicator) << c.lag;

    g_serverTickTime = 100;
    g_flightNetClockLeadAllowanceMs = 20;
    g_inputTimestamp = 620;
    uint32_t marks[3] = {0, 0, 0};
    QorFlightTask_RenderFrameAndAudio(marks);
    EXPECT_EQ(g_flightPacing.lag_indicator, 1);
    EXPECT_EQ(g_flightPacing.ping_indicator, 0);
}

TEST_F(FlightPacing, HangarIsFedWholeHangarSteps)
{
    g_flightTask.pending_hangar_ticks = 3;
    EXPECT_EQ(QorFlightTask_UpdateHangarFromFlightFrame(5), 0);
    EXPECT_EQ(g_flightTask.pending_hangar_ticks, 0);  // outside the ready screen nothing gathers
    g_inHangarReady = 1;
    g_launchAnimDone = 0;
    g_simStepScale = 0;
    EXPECT_EQ(QorFlightTask_UpdateHangarFromFlightFrame(5), 0);
    EXPECT_EQ(g_flightTask.pending_hangar_ticks, 5);
    EXPECT_EQ(g_simStepScale, 0) << "no hangar frame yet";
    QorFlightTask_UpdateHangarFromFlightFrame(12);
    EXPECT_EQ(g_flightTask.pending_hangar_ticks, 1);
    EXPECT_EQ(g_simStepScale, 236 / 16) << "the hangar frame got its 16 ticks";
    g_inHangarReady = 0;
}

TEST_F(FlightPacing, CatchUpWaitRunsOnePassPerTick)
{
    Time_GetFrameDelta();
    g_serverTickTime = 1000;
    g_inputTimestamp = 3000;
    EXPECT_EQ(QorFlightTask_RunMultiplayerAheadRecovery(), 0);
    EXPECT_EQ(g_flightPacing.recovery_active, 1);
    EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT);
    for (int i = 0; i < 10; ++i) {
        QorTime_AdvanceHostClock(16667);
        QorFlightTask_RunFlightPhase();  // the flight phase resumes the wait
    }
    EXPECT_GT(g_flightNetHostTimeoutElapsedMs, 30u);
    EXPECT_EQ(g_inputTimestamp, 3000u);  // the wait never moves the local clock
    g_serverTickTime = 3000;
    EXPECT_EQ(QorFlightTask_RunMultiplayerAheadRecovery(), 1);
    EXPECT_EQ(g_inputTimestamp, 3000u);
    EXPECT_EQ(g_flightPacing.recovery_active, 0);

    // A silent host ends the flight for the local player.
    g_players[g_localPlayer & 7].participation = 1;
    g_serverTickTime = 0;
    EXPECT_EQ(QorFlightTask_RunMultiplayerAheadRecovery(), 0);
    g_flightNetHostTimeoutElapsedMs = QOR_FLIGHT_HOST_TIMEOUT_TICKS + 1;
    EXPECT_EQ(QorFlightTask_RunMultiplayerAheadRecovery(), 0);
    EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_END);
    EXPECT_EQ(g_players[g_localPlayer & 7].participation, 2);  // participation ended
    EXPECT_EQ(g_flightMissionEndPending, 1);
    g_flightMissionEndPending = 0;
}

// What the alert boxes drew, seen through the fill and character callbacks: a box starts with
// the fill of its own rectangle (half the surface wide); its text line follows from the cursor.
struct AlertSeen {
    int32_t boxes, line, colour;
    std::string text;
};
static AlertSeen g_alertSeen;
static int32_t see_fill(void)
{
    if (g_flightClipRight - g_flightClipLeft != g_surfaceWidth / 2) return 0;
    g_alertSeen.boxes++;
    g_alertSeen.colour = g_flightTextBgColor;
    g_alertSeen.text.clear();
    return 0;
}
static int32_t see_char(uint8_t c)
{
    if (g_alertSeen.text.empty()) {
        const int32_t top = (g_surfaceHeight >> 1) - ((5 * g_flightFontLineHeight) >> 1);
        g_alertSeen.line = (g_flightCursorY - top) / g_flightFontLineHeight;
    }
    g_alertSeen.text += (char)c;
    return 0;
}

// The catch-up wait's alert: entry 24 first, then a box 3 whenever the countdown step changes:
// entries 30 and 26 by turns while more than 5,899 ticks remain, then entry 31 with the seconds.
TEST_F(FlightPacing, CatchUpAlertCountsDownWithItsEntries)
{
    int32_t (*saved_fill)(void) = g_flightFillClipRectFn;
    int32_t (*saved_char)(uint8_t) = g_flightDrawCharFn;
    g_flightFillClipRectFn = see_fill;
    g_flightDrawCharFn = see_char;
    g_alertSeen = AlertSeen{};
    const int16_t saved_w = g_screenWidth, saved_h = g_screenHeight;
    const int32_t saved_surface_w = g_surfaceWidth, saved_surface_h = g_surfaceHeight;
    // The box is laid out on the surface and clipped to the screen: both 640 x 480, whatever flew before.
    g_screenWidth = 640, g_screenHeight = 480;
    g_surfaceWidth = 640, g_surfaceHeight = 480;
    const char *saved[32];
    memcpy(saved, g_strDiskIoMessages, sizeof saved);
    g_strDiskIoMessages[24] = "Waiting for host";
    g_strDiskIoMessages[26] = "even step";
    g_strDiskIoMessages[30] = "odd step";
    g_strDiskIoMessages[31] = "Host lost in %d.%d s";
    Time_GetFrameDelta();
    g_serverTickTime = 1000;
    g_inputTimestamp = 3000;
    EXPECT_EQ(QorFlightTask_RunMultiplayerAheadRecovery(), 0);
    EXPECT_EQ(g_alertSeen.boxes, 2) << "the status box and the first countdown box";
    EXPECT_EQ(g_alertSeen.colour, 52);
    const struct {
        uint32_t waited;
        int32_t boxes;
        const char *text;
    } cases[] = {
        {0, 2, "even step"},               // 7,080 left: step 60
        {1, 3, "odd step"},                // step 59
        {118, 3, "odd step"},              // 6,962 left: still step 59, nothing redrawn
        {119, 4, "even step"},             // step 58
        {1200, 5, "Host lost in 24.5 s"},  // 5,880 left: step 49
        {1300, 6, "Host lost in 24.0 s"},  // 5,780 left: step 48
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.waited);
        g_flightNetHostTimeoutElapsedMs = c.waited;
        EXPECT_EQ(QorFlightTask_RunMultiplayerAheadRecovery(), 0);
        EXPECT_EQ(g_alertSeen.boxes, c.boxes);
        EXPECT_EQ(g_alertSeen.line, 3) << "style 3 starts the text on line 3";
        EXPECT_EQ(g_alertSeen.text, c.text);
    }
    g_flightFillClipRectFn = saved_fill;
    g_flightDrawCharFn = saved_char;
    g_screenWidth = saved_w, g_screenHeight = saved_h;
    g_surfaceWidth = saved_surface_w, g_surfaceHeight = saved_surface_h;
    memcpy(g_strDiskIoMessages, saved, sizeof saved);
    g_flightPacing.recovery_active = 0;
}

TEST_F(FlightPacing, CatchUpWaitSendsStillLoadingPulsesAndEndsOnEscape)
{
    QorTime_AdvanceHostClock(16000);
    Time_GetFrameDelta();
    g_serverTickTime = 1000;
    g_inputTimestamp = 3000;
    // The catch-up wait is a client's: this machine joined host 1 as player 2.
    NetSession_JoinGameSession("Session", "Pilot", 2, 1, 2);
    net_world::Loopback *wire = net_world::install_loopback();
    g_players[g_localPlayer & 7].participation = 1;
    EXPECT_EQ(QorFlightTask_RunMultiplayerAheadRecovery(), 0);
    for (int i = 0; i < 4; ++i) {
        QorTime_AdvanceHostClock(500000);  // 125 ticks a pass
        EXPECT_EQ(QorFlightTask_RunMultiplayerAheadRecovery(), 0);
    }
    EXPECT_EQ(wire->count_type(29), 2) << "one pulse whenever more than 236 ticks gathered";
    EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT);

    input_devices::press_keys({SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(QorFlightTask_RunMultiplayerAheadRecovery(), 0);
    EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_END);
    EXPECT_EQ(g_flightPacing.recovery_active, 0);
    EXPECT_EQ(g_playerAbortFlags[g_localPlayer & 7], 1);
    EXPECT_EQ(g_players[g_localPlayer & 7].participation, 2);  // left the flight
    EXPECT_EQ(g_flightMissionEndPending, 1);
    g_playerAbortFlags[g_localPlayer & 7] = 0;
    g_flightMissionEndPending = 0;
    net_world::remove_loopback();
    NetSession_ResetSession();
}

// Any flight tick ends the flight for the local player once the host has been silent for more
// than 7,080 ticks.
TEST_F(FlightPacing, SilentHostEndsTheFlightAtTheCommonStart)
{
    g_players[g_localPlayer & 7].participation = 1;
    g_flightNetHostTimeoutElapsedMs = QOR_FLIGHT_HOST_TIMEOUT_TICKS;
    QorTime_AdvanceHostClock(100000);
    QorFlightTask_RunFlightPhase();
    EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "7,080 ticks are still waited for";
    EXPECT_EQ(g_players[g_localPlayer & 7].participation, 1);
    g_flightNetHostTimeoutElapsedMs = QOR_FLIGHT_HOST_TIMEOUT_TICKS + 1;
    QorTime_AdvanceHostClock(100000);
    QorFlightTask_RunFlightPhase();
    EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_END);
    EXPECT_EQ(g_players[g_localPlayer & 7].participation, 2);  // left the flight
    g_flightNetHostTimeoutElapsedMs = 0;
}

}  // namespace
