/*
 * Reads a replaceable microsecond clock and paces frames with it. The display's refresh rate is
 * read into g_kelvo and, with a divisor of 2, gives deadlines two refreshes apart. The frame wait
 * takes the later of the caller's delay and that deadline, then sleeps through the clock table;
 * the event wait uses the delay alone and sleeps inside SDL's event queue.
 */
#include "platform/time.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include "platform/kelvo.h"
#include "platform/log.h"

static uint64_t sdl_now_us(void *) { return SDL_GetTicksNS() / 1000; }
static void sdl_sleep_ns(void *, uint64_t ns) { SDL_DelayNS(ns); }

static const KelvoClockOps sdl_clock_ops = {sdl_now_us, sdl_sleep_ns, nullptr};
static const KelvoClockOps *clock_ops = &sdl_clock_ops;

// The table is kept by pointer, not copied, so it must stay alive until it is replaced.
const KelvoClockOps *Kelvo_SetClockOps(const KelvoClockOps *ops)
{
    const KelvoClockOps *previous = clock_ops;
    clock_ops = ops ? ops : &sdl_clock_ops;
    return previous;
}

uint64_t Kelvo_NowUs(void) { return clock_ops->now_us(clock_ops->context); }
uint64_t Kelvo_TimeFrameStartUs(void) { return g_kelvo.frame_start_us; }

// A NaN fails both comparisons and so counts as unusable.
static int usable_rate(double rate) { return rate >= 1.0 && rate <= 1000.0; }

// The exact ratio is preferred to the rounded float: 60000/1001 gives 59.94. When the current mode
// yields nothing, the desktop mode is tried, and the last line applies the range test to its
// result.
double Kelvo_RefreshRateFromModes(const SDL_DisplayMode *current, const SDL_DisplayMode *desktop)
{
    double rate = 0;
    if (current) {
        if (current->refresh_rate_numerator >= 1 && current->refresh_rate_denominator >= 1) {
            double r = (double)current->refresh_rate_numerator / current->refresh_rate_denominator;
            if (usable_rate(r)) rate = r;
        } else if (usable_rate(current->refresh_rate)) {
            rate = current->refresh_rate;
        }
    }
    if (rate == 0 && desktop) {
        if (desktop->refresh_rate_numerator >= 1 && desktop->refresh_rate_denominator > 0)
            rate = (double)desktop->refresh_rate_numerator / desktop->refresh_rate_denominator;
        else
            rate = desktop->refresh_rate;
    }
    return usable_rate(rate) ? rate : 0;
}

// Two refreshes, rounded to whole microseconds.
static uint64_t two_refresh_period_us(void)
{
    // At 60 Hz this gives 33,333 and at 60000/1001 Hz 33,367.
    double rate = g_kelvo.refresh_rate_hz > 0 ? g_kelvo.refresh_rate_hz : 60.0;
    return (uint64_t)(2000000.0 / rate + 0.5);
}

void Kelvo_RefreshPresentationTiming(void)
{
    if (!g_kelvo.window) return;
    SDL_DisplayID display = SDL_GetDisplayForWindow(g_kelvo.window);
    double rate = 0;
    if (display)
        rate = Kelvo_RefreshRateFromModes(SDL_GetCurrentDisplayMode(display), SDL_GetDesktopDisplayMode(display));
    if (rate == 0) {
        Kelvo_LogWarn("kelvo", "display refresh unavailable; using 60 Hz for presentation pacing");
        rate = 60.0;
    }
    g_kelvo.display_id = display;
    g_kelvo.refresh_rate_hz = rate;
    // Counts from now, because a deadline made with the old rate would no longer fit. 0 means no
    // deadline is set.
    g_kelvo.next_two_refresh_deadline_us = g_kelvo.vsync_divisor == 2 ? Kelvo_NowUs() + two_refresh_period_us() : 0;
}

int Kelvo_SetPresentationVsyncDivisor(int divisor)
{
    if (!g_kelvo.window || (divisor != 1 && divisor != 2)) return 0;
    g_kelvo.vsync_divisor = divisor;
    Kelvo_RefreshPresentationTiming();
    return 1;
}

int Kelvo_PresentationVsyncDivisor(void) { return g_kelvo.vsync_divisor == 2 ? 2 : 1; }

double Kelvo_DisplayRefreshRate(void)
{
    // Reads the display on first use, when no rate has been stored yet.
    if (g_kelvo.refresh_rate_hz <= 0 && g_kelvo.window) Kelvo_RefreshPresentationTiming();
    return g_kelvo.refresh_rate_hz;
}

double Kelvo_PresentationRate(void)
{
    double rate = Kelvo_DisplayRefreshRate();
    return Kelvo_PresentationVsyncDivisor() == 2 ? rate / 2.0 : rate;
}

// With divisor 2: the deadline this frame must wait for. A passed deadline moves to the first
// one after now in one step, so a long stall does not release a burst of frames.
static uint64_t two_refresh_deadline(void)
{
    uint64_t period = two_refresh_period_us();
    uint64_t now = Kelvo_NowUs();
    uint64_t deadline = g_kelvo.next_two_refresh_deadline_us;
    if (deadline == 0)
        deadline = now + period;
    else if (now >= deadline)
        deadline += period * ((now - deadline) / period + 1);
    g_kelvo.next_two_refresh_deadline_us = deadline;
    return deadline;
}

void Kelvo_WaitForNextFrame(uint64_t delay_us)
{
    if (!g_kelvo.initialised) return;
    uint64_t target = g_kelvo.frame_start_us + delay_us;
    // The sum wrapped around, so a huge delay becomes the latest possible time instead of an early
    // one.
    if (target < g_kelvo.frame_start_us) target = UINT64_MAX;
    if (g_kelvo.vsync_divisor == 2) {
        uint64_t deadline = two_refresh_deadline();
        if (deadline > target) target = deadline;
    }
    uint64_t now = Kelvo_NowUs();
    if (now >= target) return;
    uint64_t wait_us = target - now;
    // Microseconds become nanoseconds; a product that would overflow is held at the maximum.
    clock_ops->sleep_ns(clock_ops->context, wait_us > UINT64_MAX / 1000 ? UINT64_MAX : wait_us * 1000);
}

uint64_t Kelvo_PresentationIntervalUs(void)
{
    double rate = Kelvo_PresentationRate();
    // 60 Hz gives 16,667 with divisor 1 and 33,333 with divisor 2.
    return (uint64_t)(1000000.0 / (rate > 0 ? rate : 60.0) + 0.5);
}

void Kelvo_WaitForEvent(uint64_t delay_us)
{
    if (!g_kelvo.initialised) return;
    uint64_t target = g_kelvo.frame_start_us + delay_us;
    if (target < g_kelvo.frame_start_us) target = UINT64_MAX;
    uint64_t now = Kelvo_NowUs();
    if (now >= target) return;
    // Rounded up, so 1,500 µs waits 2 ms and a remainder under 1 ms does not become a timeout of
    // 0, which would return at once.
    uint64_t wait_ms = (target - now + 999) / 1000;
    SDL_WaitEventTimeout(nullptr, wait_ms > 0x7FFFFFFF ? 0x7FFFFFFF : (Sint32)wait_ms);
}
