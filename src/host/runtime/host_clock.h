// The host clock: microseconds of host frames in which the game ran. Only the port advances it,
// so a paused host or a front end without focus stops every game timer with it.
#pragma once

#include <stdint.h>

extern uint64_t g_qorElapsedUs;
// The game clock in ticks; the flight task advances it, QorTime_Reset clears it.
extern uint32_t g_gameTime;

// Clock and the flight's game time back to 0.
void QorTime_Reset(void);
// Adds a positive frame time; 0 and negative values are ignored.
void QorTime_AdvanceHostClock(int32_t microseconds);
uint64_t QorTime_GetElapsedUs(void);
// The clock in whole milliseconds, wrapping at 32 bits.
uint32_t QorTime_GetElapsedTicks(void);
// Milliseconds stretched to whole periods of the classic 64 Hz timer, in microseconds.
uint64_t QorTime_GetLegacyTimerIntervalUs(uint32_t milliseconds);
