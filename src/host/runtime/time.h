// The game's own millisecond clock and its 4-millisecond tick deltas, all read from the host
// clock. timeGetTime and GetTickCount keep the names the game's code calls them by.
#pragma once

#include <stdint.h>

extern uint32_t g_lastTickTime;
extern uint32_t g_simStepLastTickTime;

uint32_t timeGetTime(void);
uint32_t GetTickCount(void);
// Ticks since anybody last asked (0 the first time), the remainder below a tick carried on.
uint32_t Time_GetFrameDelta(void);
// The same on the flight step's own mark.
uint32_t Time_GetSimStepDelta(void);
void Time_ResetFrameDeltaClocks(void);

// Whether game time a comes after b, for clocks that wrap: the difference decides, not the values.
static inline int32_t Time_IsLater(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b) > 0; }
