/*
 * Decides how many ticks a flight step covers and, when steps are shorter than 8 ticks, holds
 * slower work back until 8 ticks have gathered. A session begin picks the step length and clears
 * the counters; after that each step's advance calls feed one counter each through the same gate.
 * The counters are file-wide state that can be read out and put back to repeat a step from the
 * same point.
 */
#include "host/modern_flight_timing.h"

#include "platform/log.h"

enum { DEFAULT_REQUESTED_TICKS = 1, SESSIONLESS_TICKS = 8 };

int32_t g_requestedStepTicks = DEFAULT_REQUESTED_TICKS;
int32_t g_effectiveStepTicks = SESSIONLESS_TICKS;
int32_t g_timingReason;
int32_t g_legacyCadenceDue;
uint16_t g_pendingLegacyCadenceTicks;
uint16_t g_pendingAiTicks;
uint16_t g_pendingTransientAnimationTicks;
uint16_t g_pendingGlowMarkAnimationTicks;
static uint16_t s_legacyCadenceTicksAtStepStart;

void QorModernFlightTiming_Configure(int32_t simulation_step_ticks)
{
    // Only 1, 4 and 8 can result; any other number becomes 1. The effective step does not change
    // until the next session begins.
    g_requestedStepTicks = simulation_step_ticks == 4 || simulation_step_ticks == 8 ? simulation_step_ticks : 1;
}

static void clear_gates(void)
{
    g_legacyCadenceDue = 0;
    g_pendingLegacyCadenceTicks = 0;
    s_legacyCadenceTicksAtStepStart = 0;
    g_pendingAiTicks = 0;
    g_pendingTransientAnimationTicks = 0;
    g_pendingGlowMarkAnimationTicks = 0;
}

void QorModernFlightTiming_BeginSession(int32_t player_count)
{
    clear_gates();
    // A count other than 1, including 0, gets the fixed 8-tick step, whatever was requested.
    if (player_count == 1) {
        g_effectiveStepTicks = g_requestedStepTicks;
        g_timingReason = QOR_FLIGHT_TIMING_CONFIGURED;
    } else {
        g_effectiveStepTicks = 8;
        g_timingReason = QOR_FLIGHT_TIMING_MULTIPLAYER;
    }
    Kelvo_LogInfo("qor.flight.timing", "session requested=%d effective=%d reason=%s", g_requestedStepTicks,
                  g_effectiveStepTicks, g_timingReason == QOR_FLIGHT_TIMING_CONFIGURED ? "configured" : "multiplayer");
}

void QorModernFlightTiming_EndSession(void)
{
    // The requested step is kept for the next session; only Reset puts that back to its default.
    clear_gates();
    g_timingReason = QOR_FLIGHT_TIMING_CONFIGURED;
    g_effectiveStepTicks = SESSIONLESS_TICKS;
}

void QorModernFlightTiming_Reset(void)
{
    g_requestedStepTicks = DEFAULT_REQUESTED_TICKS;
    QorModernFlightTiming_EndSession();
}

int32_t QorModernFlightTiming_StepTicks(void) { return g_effectiveStepTicks; }
int32_t QorModernFlightTiming_IsHighRate(void) { return g_effectiveStepTicks < 8; }
int32_t QorModernFlightTiming_HangarStepTicks(void)
{
    // Gives 4 for a step of 1 or 4, and 8 otherwise.
    return QorModernFlightTiming_IsHighRate() ? 4 : g_effectiveStepTicks;
}

// One 8-tick chunk at most per call; the rest waits for the next. Only for high-rate sessions.
static int gate_due(uint16_t *counter, uint16_t ticks)
{
    // Summed in 32 bits so that passing 65535 shows instead of wrapping. With 6 pending and 4
    // added the sum is 10: the gate is due and 2 remain. Beyond 65535 the counter is held at
    // 65527.
    uint32_t sum = (uint32_t)*counter + ticks;
    if (sum > 0xFFFF) {
        *counter = 0xFFFF - 8;
        return 1;
    }
    if (sum >= 8) {
        *counter = (uint16_t)(sum - 8);
        return 1;
    }
    *counter = (uint16_t)sum;
    return 0;
}

void QorModernFlightTiming_BeginAdvance(uint16_t ticks)
{
    // Taken before the ticks are added, because GetStepStartGates must report the count from
    // before this step.
    s_legacyCadenceTicksAtStepStart = g_pendingLegacyCadenceTicks;
    if (!QorModernFlightTiming_IsHighRate()) {
        g_pendingLegacyCadenceTicks = 0;
        g_legacyCadenceDue = 1;
        return;
    }
    g_legacyCadenceDue = gate_due(&g_pendingLegacyCadenceTicks, ticks);
}

int32_t QorModernFlightTiming_IsLegacyCadenceDue(void) { return g_legacyCadenceDue; }

uint32_t QorModernFlightTiming_BeginAiAdvance(uint16_t ticks)
{
    // The result combines the due flag with the ticks to run: the whole step at the 8-tick rate,
    // exactly 8 when the gate opens, and 0 when nothing is due.
    if (!QorModernFlightTiming_IsHighRate()) return QOR_FLIGHT_TIMING_AI_DUE + ticks;
    return gate_due(&g_pendingAiTicks, ticks) ? QOR_FLIGHT_TIMING_AI_DUE + 8 : 0;
}

int32_t QorModernFlightTiming_AdvanceTransientAnimation(uint16_t ticks)
{
    return !QorModernFlightTiming_IsHighRate() || gate_due(&g_pendingTransientAnimationTicks, ticks);
}

int32_t QorModernFlightTiming_AdvanceGlowMarkAnimation(uint16_t ticks)
{
    return !QorModernFlightTiming_IsHighRate() || gate_due(&g_pendingGlowMarkAnimationTicks, ticks);
}

void QorModernFlightTiming_GetStepStartGates(uint16_t gates[QOR_FLIGHT_TIMING_GATES])
{
    // Only this entry has a saved copy. The other three are read live, so they match the step's
    // start only until their own advance calls run.
    gates[0] = s_legacyCadenceTicksAtStepStart;
    gates[1] = g_pendingAiTicks;
    gates[2] = g_pendingTransientAnimationTicks;
    gates[3] = g_pendingGlowMarkAnimationTicks;
}

void QorModernFlightTiming_SetStepStartGates(const uint16_t gates[QOR_FLIGHT_TIMING_GATES])
{
    // Must keep the order used by GetStepStartGates, or counts would land in the wrong counters.
    uint16_t *const to[QOR_FLIGHT_TIMING_GATES] = {&g_pendingLegacyCadenceTicks, &g_pendingAiTicks,
                                                   &g_pendingTransientAnimationTicks, &g_pendingGlowMarkAnimationTicks};
    for (int i = 0; i < QOR_FLIGHT_TIMING_GATES; ++i)
        *to[i] = gates[i] > QOR_FLIGHT_TIMING_GATE_MAX ? (uint16_t)QOR_FLIGHT_TIMING_GATE_MAX : gates[i];
    // Brings the saved copy into line, so reading the gates straight back returns the values just
    // set, after limiting.
    s_legacyCadenceTicksAtStepStart = g_pendingLegacyCadenceTicks;
}
