/*
 * Keeps one running microsecond total from which the millisecond ticks are derived on demand.
 */
#include "host/runtime/host_clock.h"

uint64_t g_qorElapsedUs;
uint32_t g_gameTime;

void QorTime_Reset(void)
{
    g_qorElapsedUs = 0;
    g_gameTime = 0;
}

void QorTime_AdvanceHostClock(int32_t microseconds)
{
    if (microseconds > 0) g_qorElapsedUs += (uint64_t)microseconds;
}

uint64_t QorTime_GetElapsedUs(void) { return g_qorElapsedUs; }
uint32_t QorTime_GetElapsedTicks(void) { return (uint32_t)(g_qorElapsedUs / 1000); }

uint64_t QorTime_GetLegacyTimerIntervalUs(uint32_t milliseconds)
{
    // Rounds up to multiples of 15,625: 15 ms gives 15,625, 20 ms gives 31,250 and 0 stays 0.
    return ((uint64_t)milliseconds * 1000 + 15624) / 15625 * 15625;
}
