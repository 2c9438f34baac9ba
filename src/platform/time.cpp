#include "platform/time.h"

#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include "platform/kelvo.h"

uint64_t Kelvo_NowUs(void) { return SDL_GetTicksNS() / 1000; }
uint64_t Kelvo_TimeFrameStartUs(void) { return g_kelvo.frame_start_us; }

void Kelvo_RefreshPresentationTiming(void)
{
    if (!g_kelvo.window) return;
    g_kelvo.display_id = SDL_GetDisplayForWindow(g_kelvo.window);
    const SDL_DisplayMode *mode = g_kelvo.display_id ? SDL_GetCurrentDisplayMode(g_kelvo.display_id) : nullptr;
    g_kelvo.refresh_rate_hz = mode && mode->refresh_rate > 0 ? mode->refresh_rate : 60.0;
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
    if (g_kelvo.refresh_rate_hz <= 0 && g_kelvo.window) Kelvo_RefreshPresentationTiming();
    return g_kelvo.refresh_rate_hz;
}

void Kelvo_WaitForNextFrame(uint64_t delay_us)
{
    if (delay_us == 0) return;
    uint64_t due = g_kelvo.frame_start_us + delay_us;
    uint64_t now = Kelvo_NowUs();
    if (due > now) SDL_DelayNS((due - now) * 1000);
}
