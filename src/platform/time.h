// The microsecond clock and frame pacing. Only for pacing and profiling: the game reads the
// host clock that the port advances, never this one.
#pragma once

#include <stdint.h>

struct SDL_DisplayMode;

// Where time comes from. The real one reads SDL's nanosecond ticks and sleeps through SDL;
// tests put in a clock they drive themselves.
struct KelvoClockOps {
    uint64_t (*now_us)(void *context);
    void (*sleep_ns)(void *context, uint64_t ns);
    void *context;
};

// Replaces the time source; null restores SDL's. Returns the previous table.
const KelvoClockOps *Kelvo_SetClockOps(const KelvoClockOps *ops);

// Callable from any thread.
uint64_t Kelvo_NowUs(void);
uint64_t Kelvo_TimeFrameStartUs(void);
// Re-reads the window's display and its refresh rate; re-arms the two-refresh deadline.
void Kelvo_RefreshPresentationTiming(void);
// 1 or 2; 0 without a window or for any other value (nothing changes then).
int Kelvo_SetPresentationVsyncDivisor(int divisor);
int Kelvo_PresentationVsyncDivisor(void);
double Kelvo_DisplayRefreshRate(void);
// Frames per second actually presented: the refresh rate, halved with divisor 2.
double Kelvo_PresentationRate(void);
// Sleeps until frame start + delay and, with divisor 2, until the next two-refresh deadline.
void Kelvo_WaitForNextFrame(uint64_t delay_us);
// Microseconds between two presented frames (one presentation interval; 60 Hz when unknown).
uint64_t Kelvo_PresentationIntervalUs(void);
// For a program with nothing to do: sleeps until an event arrives (focus, input, quit, or one
// pushed from another thread) or frame start + `delay_us` passes. The event stays queued for the
// next frame.
void Kelvo_WaitForEvent(uint64_t delay_us);
// The refresh rate a display's current and desktop modes give, 1 ... 1,000 Hz, or 0 when
// neither says anything usable (either mode may be null).
double Kelvo_RefreshRateFromModes(const SDL_DisplayMode *current, const SDL_DisplayMode *desktop);
