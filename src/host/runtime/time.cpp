/*
 * Measures elapsed 4-millisecond ticks against two independent marks that share one clock.
 */
#include "host/runtime/time.h"

#include "host/runtime/host_clock.h"

uint32_t g_lastTickTime;
uint32_t g_simStepLastTickTime;

uint32_t timeGetTime(void) { return QorTime_GetElapsedTicks(); }
uint32_t GetTickCount(void) { return QorTime_GetElapsedTicks(); }

static uint32_t tick_delta(uint32_t *mark)
{
    uint32_t now = timeGetTime();
    // 0 means unset, so the first call after a reset starts the mark.
    if (*mark == 0) {
        *mark = now;
        return 0;
    }
    // Unsigned, so a wrapped clock still gives the right difference. Mark 100 and now 111 return 2
    // and leave the mark at 108.
    uint32_t difference = now - *mark;
    *mark += difference & ~3u;
    return difference >> 2;
}

uint32_t Time_GetFrameDelta(void) { return tick_delta(&g_lastTickTime); }
uint32_t Time_GetSimStepDelta(void) { return tick_delta(&g_simStepLastTickTime); }

void Time_ResetFrameDeltaClocks(void)
{
    g_lastTickTime = 0;
    g_simStepLastTickTime = 0;
}
