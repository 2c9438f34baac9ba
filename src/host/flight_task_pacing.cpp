// The flight phase: when a simulation step is due, the time it steps to, the multiplayer clock
// discipline and the catch-up wait for a server that fell behind.
#include <stdio.h>
#include <string.h>

#include "audio/sound.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_view.h"
#include "frontend/frontend_input.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/flight_task.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/time.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "mission/player.h"
#include "net/flight_net.h"
#include "net/flight_sync.h"
#include "net/net_session.h"
#include "platform/vfs.h"

QorFlightPacingState g_flightPacing;

enum { ALERT_Y = 52, PULSE_TICKS = 236, LAG_STEP = 471 };

// Zero is a working start value here: a last_step_target of 0 makes
// QorFlightTask_SmoothedStepTarget take the raw clock as it stands, and a recovery_active of 0
// means no catch-up wait is open.
void QorFlightTask_ResetPacing(void)
{
    memset(&g_flightPacing, 0, sizeof g_flightPacing);
    g_flightSfxSideEffectGate = 0;
    // A wait left over from an earlier flight must not end this one at its first step.
    g_flightNetHostTimeoutElapsedMs = 0;
}

static int multiplayer(void) { return NetSession_GetPlayerCount() > 1; }
static int film_playing(void) { return g_filmPlaybackMode != 0; }
// Signed distance from b forward to a on the wrapping tick clock.
static int32_t ahead(uint32_t a, uint32_t b) { return (int32_t)(a - b); }
// g_inputTimestamp is the running clock of the flight phase. Whether a step is due, how far the
// server lags and when a wait ends are all judged by its distance from g_gameTime or
// g_serverTickTime.
static void add_frame_delta(void) { g_inputTimestamp += Time_GetFrameDelta(); }

// Evens out step lengths: it expects a step as long as the last one and normally moves from there
// towards the raw clock by at most an eighth of that length. With last 1000 and delta 16,
// predicted is 1016 and the limit 2, so raw 1026 gives 1018 and raw 1010 gives 1014.
uint32_t QorFlightTask_SmoothedStepTarget(uint32_t raw_target, uint32_t game_time)
{
    uint32_t target = raw_target;
    uint32_t last = g_flightPacing.last_step_target;
    if (last != 0) {
        uint32_t delta = g_flightPacing.predicted_frame_delta;
        uint32_t predicted = last + delta;
        uint32_t largest = delta >> 3;
        if (ahead(raw_target, predicted) > 0) {
            uint32_t gap = raw_target - predicted;
            uint32_t c = gap < largest ? gap : largest;
            // A delta under 8 makes the limit 0, and the target then still moves by 1 towards the
            // raw clock. At 5 or more smoothing is given up: with delta 40 a gap of 10 is cut to
            // 5, which selects the raw clock itself.
            target = c == 0 ? predicted + 1 : c >= 5 ? raw_target : predicted + c;
        } else if (ahead(raw_target, predicted) < 0) {
            uint32_t gap = predicted - raw_target;
            uint32_t c = gap < largest ? gap : largest;
            target = c == 0 ? predicted - 1 : c >= 5 ? raw_target : predicted - c;
        } else {
            target = predicted;
        }
    }
    // Unless the step size is 1, a step covers at least 4 ticks, even if that puts the target past
    // the raw clock. The signed distance also catches a target behind game_time.
    if (QorModernFlightTiming_StepTicks() != 1 && ahead(target, game_time) < 4) target = game_time + 4;
    return target;
}

// Saves up flight ticks and hands them to the hangar in whole steps, keeping the rest for later.
// With a step of 4 and 10 ticks pending, 8 are passed on and 2 stay. A nonzero result makes
// single_player_step end the flight.
int32_t QorFlightTask_UpdateHangarFromFlightFrame(int32_t ticks)
{
    if (!g_inHangarReady) {
        g_flightTask.pending_hangar_ticks = 0;
        return 0;
    }
    if (ticks > 0) g_flightTask.pending_hangar_ticks += ticks;
    int32_t step = QorModernFlightTiming_HangarStepTicks();
    if (step <= 0 || g_flightTask.pending_hangar_ticks < step) return 0;
    int32_t whole = g_flightTask.pending_hangar_ticks / step * step;
    g_flightTask.pending_hangar_ticks -= whole;
    return Hangar_UpdateLaunch(whole);
}

int32_t QorFlightTask_WaitForFrameStepDue(void)
{
    add_frame_delta();
    return ahead(g_inputTimestamp, g_gameTime) >= QorModernFlightTiming_StepTicks();
}

int32_t QorFlightTask_LagIndicator(uint32_t lag)
{
    // The signed cast turns a clock that is behind its allowed lead into a negative lag, which
    // shows as level 0. Otherwise 471 is still level 0, 472 to 943 is 1, 944 to 1415 is 2, and
    // more is 3.
    int32_t value = (int32_t)lag;
    if (value <= LAG_STEP) return 0;
    if (value <= 943) return 1;
    if (value <= 1415) return 2;
    return 3;
}

void QorFlightTask_RenderFrameAndAudio(const uint32_t marks[3])
{
    (void)marks;
    add_frame_delta();
    add_frame_delta();
    g_flightPacing.lag_indicator =
        QorFlightTask_LagIndicator(g_inputTimestamp - g_serverTickTime - g_flightNetClockLeadAllowanceMs);
    g_flightPacing.ping_indicator = 0;
    FlightSync_ApplyRemotePlayerRenderSmoothing();
    // The gate is up just while a multiplayer frame is drawn, and is lowered again before the
    // queued effects are flushed.
    if (multiplayer()) g_flightSfxSideEffectGate = 1;
    if (g_inHangarReady)
        Hangar_RenderReadyScreen();
    else
        FlightView_RenderFrame();
    g_flightSfxSideEffectGate = 0;
    Sound_FlushQueuedEffects();
    // The unsigned difference stays right when the tick clock wraps. The 3D sound update runs once
    // 30 ticks or more have passed since the last one, however often frames are drawn.
    if (g_inputTimestamp - g_flightPacing.last_sound_update > 29) {
        Sound_Update3DListenerAndSources();
        g_flightPacing.last_sound_update = g_inputTimestamp;
    }
    FlightSync_CaptureRemotePlayerRenderSamples();
    add_frame_delta();
}

// Steers the clock gently towards server time plus the allowed lead, by a sixteenth of the error
// and no more than an eighth of the last step. With limit 1000, clock 1080 and delta 40, both come
// to 5 and the clock becomes 1075. The accumulator grows by ticks taken away and shrinks by ticks
// added.
void QorFlightTask_DisciplineClock(void)
{
    uint32_t limit = g_serverTickTime + g_flightNetClockLeadAllowanceMs;
    uint32_t m = g_flightPacing.predicted_frame_delta >> 3;
    if (ahead(g_inputTimestamp, limit) > 0) {
        uint32_t c = (g_inputTimestamp - limit) >> 4;
        if (c < 1) c = 1;
        uint32_t d = m < c ? m : c;
        g_inputTimestamp -= d;
        g_flightNetClockAdjustAccumTicks += (int32_t)d;
    } else if (ahead(g_inputTimestamp, limit) < 0) {
        uint32_t c = (limit - g_inputTimestamp) >> 4;
        if (c < 1) c = 1;
        uint32_t d = m < c ? m : c;
        g_inputTimestamp += d;
        g_flightNetClockAdjustAccumTicks -= (int32_t)d;
    }
    // A clock still behind the server itself is too far off to steer, so it jumps to the limit at
    // once. With server 5000, lead 100 and clock 4905, it is raised by 195 to 5100.
    if (ahead(g_inputTimestamp, g_serverTickTime) < 0) {
        uint32_t raise = limit - g_inputTimestamp;
        g_inputTimestamp = limit;
        g_flightNetClockAdjustAccumTicks -= (int32_t)raise;
    }
}

static void update_countdown_alert(void)
{
    int32_t remaining = QOR_FLIGHT_HOST_TIMEOUT_TICKS - (int32_t)g_flightNetHostTimeoutElapsedMs;
    // The box is redrawn when this half-count changes, and its parity swaps between two forms of
    // the text. With 7080 left the step is 60 and message 26 shows; at 7079 it is 59 and message
    // 30 shows.
    int32_t step = remaining / 118;
    if (step == g_flightPacing.recovery_countdown_state) return;
    g_flightPacing.recovery_countdown_state = step;
    int odd = step & 1;
    if (remaining > 5899) {
        FlightAlert_DrawBox(3, FlightNet_DiskMessage(odd ? 30 : 26), nullptr, ALERT_Y);
    } else {
        char text[160];
        FlightNet_FormatCountdown(text, (int32_t)sizeof text, remaining / 236, odd ? 5 : 0);
        FlightAlert_DrawBox(3, text, nullptr, ALERT_Y);
    }
}

static void leave_flight_for_local_player(void)
{
    int32_t local = g_localPlayer & 7;
    g_players[local].participation = 2;
    FlightNet_MarkPilotNetworkPlayerLeft(g_localPlayer);
    g_flightTask.phase = QOR_FLIGHT_PHASE_END;
}

// The simulation may have run ahead of the server on predicted input, so a mission end counts here
// only once both stand at the same time.
static int mission_over_at_server_time(void)
{
    return Flight_CheckMissionEndAndExitRequest() && g_gameTime == g_serverTickTime;
}

// The wait is spread over many ticks, with its state kept in g_flightPacing. It closes when the
// player gives up or time runs out, when the mission ends at server time, or when the lead is back
// within the allowance.
int32_t QorFlightTask_RunMultiplayerAheadRecovery(void)
{
    if (!g_flightPacing.recovery_active) {
        g_flightPacing.recovery_active = 1;
        g_flightPacing.recovery_pulse_sum = 0;
        // No countdown step equals -1 at the start of the wait, so the first pass draws the text.
        g_flightPacing.recovery_countdown_state = -1;
        FlightNet_BroadcastPlayerDisconnected(g_localPlayer);
        add_frame_delta();
        g_flightNetHostTimeoutElapsedMs = 0;
        FlightAlert_SaveBoxBackground();
        char text[160];
        const char *name = FlightNet_GetStatusPlayerName();
        snprintf(text, sizeof text, "%s%s", FlightNet_DiskMessage(24), name ? name : "");
        FlightAlert_DrawBox(1, text, nullptr, ALERT_Y);
    }
    // One pass of the wait per tick, so the host clock and the packets can move between passes.
    int mission_over = 0;
    if (ahead(g_inputTimestamp, g_serverTickTime) > (int32_t)g_flightNetClockLeadAllowanceMs) {
        if ((FlightInput_HasKeyReady() && FlightInput_GetNextKey() == GAME_KEY_ESCAPE) ||
            g_flightNetHostTimeoutElapsedMs > QOR_FLIGHT_HOST_TIMEOUT_TICKS) {
            g_flightPacing.recovery_active = 0;
            g_flightMissionEndPending = 1;
            FlightNet_BroadcastPlayerAbort(g_localPlayer);
            g_playerAbortFlags[g_localPlayer & 7] = 1;
            leave_flight_for_local_player();
            return 0;
        }
        FlightNet_ProcessIncomingPackets();
        uint32_t delta = Time_GetFrameDelta();
        g_flightNetHostTimeoutElapsedMs += delta;
        g_flightPacing.recovery_pulse_sum += delta;
        // Sends a pulse once more than 236 ticks have gathered. With deltas of 100 that is at 300,
        // and the excess is dropped, not carried over.
        if (g_flightPacing.recovery_pulse_sum > PULSE_TICKS) {
            FlightNet_SendStillLoadingPulse();
            g_flightPacing.recovery_pulse_sum = 0;
        }
        update_countdown_alert();
        mission_over = mission_over_at_server_time();
        if (!mission_over) return 0;
    }
    g_flightPacing.recovery_active = 0;
    FlightAlert_RestoreBoxBackground();
    // The delta is read and dropped, because the clock is set outright below and must not gain
    // this time as well.
    Time_GetFrameDelta();
    if (mission_over || mission_over_at_server_time()) {
        g_flightTask.phase = QOR_FLIGHT_PHASE_END;
        return 0;
    }
    g_inputTimestamp = g_serverTickTime + g_flightNetClockLeadAllowanceMs;
    return 1;
}

static void take_hangar_request(void)
{
    g_flightTask.hangar_continuation = 1;
    g_flightTask.pending_hangar_ticks = 0;
    g_flightTask.phase = QOR_FLIGHT_PHASE_HANGAR;
}

// Ends the phase at once when the simulation stands at server time, and only then writes a
// requested message log. Otherwise it waits, without stepping the simulation, until the clock is
// more than 1180 ticks past g_gameTime: from 10000, at 11181.
static void mission_end(void)
{
    if (g_gameTime == g_serverTickTime) {
        if (g_messageLogFileWriteRequested) {
            msg_writeMessageLogFile();
            g_messageLogFileWriteRequested = 0;
        }
        g_flightTask.phase = QOR_FLIGHT_PHASE_END;
    } else if (ahead(g_inputTimestamp, g_gameTime) > QOR_FLIGHT_MISSION_END_SLACK) {
        g_flightTask.phase = QOR_FLIGHT_PHASE_END;
    } else if (!film_playing()) {
        add_frame_delta();
    }
}

static void single_player_step(const uint32_t marks[3])
{
    add_frame_delta();
    // The step runs with the input clock set to the smoothed target. The real clock is put back
    // afterwards, so the difference is carried into the next step and not lost.
    uint32_t real = g_inputTimestamp;
    uint32_t target = QorFlightTask_SmoothedStepTarget(g_inputTimestamp, g_gameTime);
    // If last_step_target is still 0, this delta is the whole target, say 5000. The next limit is
    // then 625, well over 5, so the next step takes the raw clock and the delta becomes normal
    // again.
    g_flightPacing.predicted_frame_delta = target - g_flightPacing.last_step_target;
    g_inputTimestamp = target;
    FlightNet_SampleAndSendInput();
    g_flightSimSideEffectsSuppressed = 0;
    dtMs = (int32_t)(target - g_gameTime);
    Flight_StepSimToTime(target);
    if (Hangar_TakeReadyLoopRequest()) take_hangar_request();
    // In film playback the clock may tick without a simulation step, so the hangar and course
    // updates wait for the flag that one ran.
    if (!(film_playing() && !g_flightStepRanThisFrame)) {
        if (g_inHangarReady) {
            if (QorFlightTask_UpdateHangarFromFlightFrame(dtMs)) {
                g_flightTask.phase = QOR_FLIGHT_PHASE_END;
                return;
            }
        } else {
            g_flightTask.pending_hangar_ticks = 0;
            if (g_obstacleCourseModeActive && !g_flightMissionEndPending) Yard_UpdateChallengeTick(dtMs);
        }
        // The hangar's ready screen is no part of the tunnel.
        if (g_missionHeader.missionKind == 5 && !g_inHangarReady) TarnholdTunnel_Update();
        g_flightStepRanThisFrame = 0;
    }
    // Must come before g_gameTime is overwritten with the target, since it measures the step by
    // the time the film set.
    if (g_filmPlaybackTimestampOverrideApplied)
        g_flightPacing.predicted_frame_delta = g_gameTime - g_flightPacing.last_step_target;
    g_gameTime = target;
    g_flightPacing.last_step_target = target;
    // With no server to wait for, server time follows the simulation, which lets mission_end
    // finish without its delay.
    g_serverTickTime = target;
    g_inputTimestamp = real;
    if (!FlightDisplay_IsFrontendModalActive()) QorFlightTask_RenderFrameAndAudio(marks);
}

static void multiplayer_step(const uint32_t marks[3])
{
    add_frame_delta();
    QorFlightTask_DisciplineClock();
    // The wait opens at 1652 ticks beyond the allowed lead but closes at the allowed lead itself,
    // so a small change in lag can't switch it on and off.
    if (ahead(g_inputTimestamp, g_serverTickTime) >
            (int32_t)(g_flightNetClockLeadAllowanceMs + QOR_FLIGHT_AHEAD_RECOVERY_TICKS) &&
        NetSession_GetLocalPlayerId() == 0) {
        if (!QorFlightTask_RunMultiplayerAheadRecovery()) return;
    }
    // Steering can pull the clock back to or behind g_gameTime. No step is run then, but a frame
    // is still drawn.
    if (ahead(g_inputTimestamp, g_gameTime) > 0) {
        uint32_t target = QorFlightTask_SmoothedStepTarget(g_inputTimestamp, g_gameTime);
        g_flightPacing.predicted_frame_delta = target - g_flightPacing.last_step_target;
        FlightNet_SampleAndSendInput();
        FlightSync_QueuePredictedRemoteInputFrames((int32_t)g_flightPacing.predicted_frame_delta);
        g_flightSimSideEffectsSuppressed = 1;
        // dtMs stays the world-message interval: every machine then re-simulates a confirmed
        // interval in the same steps, and predicts in steps no longer.
        Flight_StepSimToTime(target);
        if (Hangar_TakeReadyLoopRequest()) take_hangar_request();
        // The hangar's share is the distance from the old g_gameTime, so this has to run before
        // that is moved to the target.
        if (g_inHangarReady)
            QorFlightTask_UpdateHangarFromFlightFrame((int32_t)(target - g_gameTime));
        else
            g_flightTask.pending_hangar_ticks = 0;
        g_gameTime = target;
        g_flightPacing.last_step_target = target;
    }
    if (!FlightDisplay_IsFrontendModalActive()) QorFlightTask_RenderFrameAndAudio(marks);
}

void QorFlightTask_RunFlightPhase(void)
{
    // An open wait takes over the whole tick. Even when it closes here, the next step is left to
    // the following tick.
    if (g_flightPacing.recovery_active) {
        QorFlightTask_RunMultiplayerAheadRecovery();
        return;
    }
    uint32_t marks[3] = {0, 0, 0};
    add_frame_delta();
    marks[0] = g_inputTimestamp;
    // Film playback skips the test for a due step and goes on at each tick.
    if (!film_playing()) {
        add_frame_delta();
        if (ahead(g_inputTimestamp, g_gameTime) < QorModernFlightTiming_StepTicks()) return;
    }
    marks[1] = g_inputTimestamp;
    FlightNet_ProcessIncomingPackets();
    if (NetSession_GetLocalPlayerId() == 0 && g_flightNetHostTimeoutElapsedMs > QOR_FLIGHT_HOST_TIMEOUT_TICKS) {
        leave_flight_for_local_player();
        return;
    }
    add_frame_delta();
    marks[2] = g_inputTimestamp - marks[1];
    int ended = Flight_CheckMissionEndAndExitRequest();
    // Tested before the mission end, so a hangar request wins when both come up in the same tick.
    if (Hangar_TakeReadyLoopRequest()) {
        take_hangar_request();
        return;
    }
    if (ended) {
        mission_end();
        return;
    }
    if (g_flightExitRequest) {
        g_flightTask.phase = QOR_FLIGHT_PHASE_END;
        return;
    }
    if (multiplayer())
        multiplayer_step(marks);
    else
        single_player_step(marks);
}
