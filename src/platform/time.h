// The microsecond clock and frame pacing. Only for pacing and profiling: the game reads the
// host clock that the port advances, never this one.
#pragma once

#include <stdint.h>

uint64_t Kelvo_NowUs(void);
uint64_t Kelvo_TimeFrameStartUs(void);
int Kelvo_SetPresentationVsyncDivisor(int divisor);
int Kelvo_PresentationVsyncDivisor(void);
double Kelvo_DisplayRefreshRate(void);
void Kelvo_RefreshPresentationTiming(void);
void Kelvo_WaitForNextFrame(uint64_t delay_us);
