// How many game ticks one flight simulation step takes (1, 4 or 8; always 8 in multiplayer),
// and the gates through which logic written for the classic 8-tick step asks whether it is due.
#pragma once

#include <stdint.h>

enum QorFlightTimingReason { QOR_FLIGHT_TIMING_CONFIGURED = 0, QOR_FLIGHT_TIMING_MULTIPLAYER = 1 };

// Bit of QorModernFlightTiming_BeginAiAdvance's result that says the AI is due.
#define QOR_FLIGHT_TIMING_AI_DUE 0x10000u

extern int32_t g_requestedStepTicks;
extern int32_t g_effectiveStepTicks;
extern int32_t g_timingReason;
extern int32_t g_legacyCadenceDue;
extern uint16_t g_pendingLegacyCadenceTicks;
extern uint16_t g_pendingAiTicks;
extern uint16_t g_pendingTransientAnimationTicks;
extern uint16_t g_pendingGlowMarkAnimationTicks;

void QorModernFlightTiming_Configure(int32_t simulation_step_ticks);
// Back to the program's start: the default 1-tick request and no session.
void QorModernFlightTiming_Reset(void);
void QorModernFlightTiming_BeginSession(int32_t player_count);
void QorModernFlightTiming_EndSession(void);
int32_t QorModernFlightTiming_StepTicks(void);
int32_t QorModernFlightTiming_HangarStepTicks(void);
int32_t QorModernFlightTiming_IsHighRate(void);
void QorModernFlightTiming_BeginAdvance(uint16_t ticks);
int32_t QorModernFlightTiming_IsLegacyCadenceDue(void);
// Bit 16 when the AI is due, the ticks it is to advance in the low 16 bits.
uint32_t QorModernFlightTiming_BeginAiAdvance(uint16_t ticks);
int32_t QorModernFlightTiming_AdvanceTransientAnimation(uint16_t ticks);
int32_t QorModernFlightTiming_AdvanceGlowMarkAnimation(uint16_t ticks);

// The gates' counters as the current step found them (the classic cadence's before this step's
// BeginAdvance, the AI's, the transient and the glow-mark animations'), so that a film begun in
// the middle of a high-rate flight opens them at the same steps; at most QOR_FLIGHT_TIMING_GATE_MAX.
enum { QOR_FLIGHT_TIMING_GATES = 4, QOR_FLIGHT_TIMING_GATE_MAX = 0xFFFF - 8 };
void QorModernFlightTiming_GetStepStartGates(uint16_t gates[QOR_FLIGHT_TIMING_GATES]);
// Sets them before the step's BeginAdvance.
void QorModernFlightTiming_SetStepStartGates(const uint16_t gates[QOR_FLIGHT_TIMING_GATES]);
