// The refresh-rate rule, the vsync divisor and its two-refresh deadline on a clock the test
// drives, and the frame wait.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>
#include <string.h>

#include "platform/events.h"
#include "platform/kelvo.h"
#include "platform/time.h"
#include "platform_session.h"
#include "support/test_support.h"

namespace {

using platform_test::FakeClock;
using velmora_test::LogCapture;

SDL_DisplayMode mode(int numerator, int denominator, float rate)
{
    SDL_DisplayMode m = {};
    m.refresh_rate_numerator = numerator;
    m.refresh_rate_denominator = denominator;
    m.refresh_rate = rate;
    return m;
}

TEST(RefreshRate, FromCurrentThenDesktopMode)
{
    struct Case {
        const char *name;
        SDL_DisplayMode current, desktop;
        bool has_current, has_desktop;
        double expected;
    } cases[] = {
        {"NTSC fraction", mode(60000, 1001, 59.94f), mode(0, 0, 0), true, true, 60000.0 / 1001.0},
        {"whole 144", mode(144, 1, 0), mode(60, 1, 60), true, true, 144},
        {"only the float rate", mode(0, 0, 75.0f), mode(60, 1, 60), true, true, 75},
        {"denominator 0: the float rate", mode(120, 0, 120.0f), mode(60, 1, 60), true, true, 120},
        {"nothing current: desktop fraction", mode(0, 1, 0), mode(50, 1, 0), true, true, 50},
        {"nothing current: desktop float", mode(0, 0, 0), mode(0, 0, 85.0f), true, true, 85},
        {"fraction out of range: desktop", mode(2000, 1, 144.0f), mode(60, 1, 60), true, true, 60},
        {"float out of range: desktop", mode(0, 0, 5000.0f), mode(0, 0, 30.0f), true, true, 30},
        {"no current mode", {}, mode(100, 1, 0), false, true, 100},
        {"nothing at all", mode(0, 0, 0), mode(0, 0, 0), true, true, 0},
        {"desktop out of range", mode(0, 0, 0), mode(0, 0, 0.5f), true, true, 0},
        {"no modes", {}, {}, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double rate =
            Kelvo_RefreshRateFromModes(c.has_current ? &c.current : nullptr, c.has_desktop ? &c.desktop : nullptr);
        EXPECT_NEAR(rate, c.expected, 1e-9);
    }
    EXPECT_NEAR(Kelvo_RefreshRateFromModes(&cases[0].current, nullptr), 59.94, 0.0001);
}

TEST(FramePacing, NothingBeforeStartUp)
{
    FakeClock clock;
    clock.Install();
    Kelvo_WaitForNextFrame(5000);
    EXPECT_TRUE(clock.sleeps_ns.empty());
    EXPECT_EQ(Kelvo_SetPresentationVsyncDivisor(2), 0);
    EXPECT_EQ(Kelvo_PresentationVsyncDivisor(), 1);
    EXPECT_EQ(Kelvo_DisplayRefreshRate(), 0.0);
    EXPECT_EQ(Kelvo_NowUs(), clock.now_us);
    clock.Remove();
}

class FramePacingTest : public platform_test::PlatformSession {
   protected:
    void SetUp() override
    {
        PlatformSession::SetUp();
        clock.Install();
        Kelvo_BeginFrame();  // the frame starts on the test's clock
    }
    void TearDown() override
    {
        clock.Remove();
        PlatformSession::TearDown();
    }
    // Divisor 2 on a 60 Hz display, deadline not yet armed.
    void HalfRateAt60Hz()
    {
        ASSERT_EQ(Kelvo_SetPresentationVsyncDivisor(2), 1);
        g_kelvo.refresh_rate_hz = 60.0;
        g_kelvo.next_two_refresh_deadline_us = 0;
    }
    uint64_t LastSleepUs() { return clock.sleeps_ns.empty() ? 0 : clock.sleeps_ns.back() / 1000; }
    FakeClock clock;
};

TEST_F(FramePacingTest, DivisorOneWaitsForTheCallersDelayOnly)
{
    EXPECT_EQ(Kelvo_PresentationVsyncDivisor(), 1);
    EXPECT_EQ(g_kelvo.next_two_refresh_deadline_us, 0u);
    Kelvo_WaitForNextFrame(0);
    EXPECT_TRUE(clock.sleeps_ns.empty()) << "a delay of 0 returns at once";

    uint64_t start = Kelvo_TimeFrameStartUs();
    clock.now_us += 4000;  // the frame's work
    Kelvo_WaitForNextFrame(16667);
    ASSERT_EQ(clock.sleeps_ns.size(), 1u);
    EXPECT_EQ(clock.sleeps_ns[0], 12667000u);
    EXPECT_EQ(clock.now_us, start + 16667);

    clock.now_us += 30000;  // an overrun: the target has passed
    Kelvo_WaitForNextFrame(16667);
    EXPECT_EQ(clock.sleeps_ns.size(), 1u);

    // A delay that would overflow waits for ever rather than wrapping to a short sleep.
    Kelvo_BeginFrame();
    Kelvo_WaitForNextFrame(UINT64_MAX);
    ASSERT_EQ(clock.sleeps_ns.size(), 2u);
    EXPECT_EQ(clock.sleeps_ns[1], UINT64_MAX);
}

TEST_F(FramePacingTest, DivisorTwoHoldsFramesToEverySecondRefresh)
{
    HalfRateAt60Hz();
    EXPECT_EQ(Kelvo_PresentationVsyncDivisor(), 2);
    EXPECT_DOUBLE_EQ(Kelvo_PresentationRate(), 30.0);
    const uint64_t period = 33333;
    uint64_t t0 = clock.now_us;

    // The requested delay ends 10,000 us after the frame start; the armed deadline holds it.
    Kelvo_WaitForNextFrame(10000);
    EXPECT_EQ(g_kelvo.next_two_refresh_deadline_us, t0 + period);
    EXPECT_EQ(LastSleepUs(), period);
    EXPECT_EQ(clock.now_us, t0 + period);

    // The next frame finds the deadline reached and moves it one period on.
    Kelvo_BeginFrame();
    clock.now_us += 5000;
    Kelvo_WaitForNextFrame(10000);
    EXPECT_EQ(g_kelvo.next_two_refresh_deadline_us, t0 + 2 * period);
    EXPECT_EQ(clock.now_us, t0 + 2 * period);

    // A caller's delay beyond the deadline wins.
    Kelvo_BeginFrame();
    Kelvo_WaitForNextFrame(50000);
    EXPECT_EQ(g_kelvo.next_two_refresh_deadline_us, t0 + 3 * period);
    EXPECT_EQ(clock.now_us, t0 + 2 * period + 50000);

    // That deadline is already behind: the next frame skips to the first one after now.
    Kelvo_BeginFrame();
    Kelvo_WaitForNextFrame(0);
    EXPECT_EQ(g_kelvo.next_two_refresh_deadline_us, t0 + 4 * period);
    EXPECT_EQ(clock.now_us, t0 + 4 * period);
}

TEST_F(FramePacingTest, AStallMovesTheDeadlineInOneStep)
{
    HalfRateAt60Hz();
    const uint64_t period = 33333;
    uint64_t t0 = clock.now_us;
    Kelvo_WaitForNextFrame(0);
    ASSERT_EQ(g_kelvo.next_two_refresh_deadline_us, t0 + period);

    Kelvo_BeginFrame();
    clock.now_us += 1000000;  // a stall of a whole second
    uint64_t now = clock.now_us;
    size_t sleeps = clock.sleeps_ns.size();
    Kelvo_WaitForNextFrame(0);
    uint64_t deadline = g_kelvo.next_two_refresh_deadline_us;
    EXPECT_GT(deadline, now);
    EXPECT_LE(deadline - now, period);
    EXPECT_EQ((deadline - t0) % period, 0u) << "still on the grid of periods";
    EXPECT_EQ(clock.sleeps_ns.size(), sleeps + 1);
    EXPECT_EQ(clock.now_us, deadline);

    // The frame after it waits a whole period again: no burst of catch-up frames.
    Kelvo_BeginFrame();
    Kelvo_WaitForNextFrame(0);
    EXPECT_EQ(clock.now_us, deadline + period);
}

TEST_F(FramePacingTest, BadDivisorChangesNothingAndDivisorOneDisarms)
{
    HalfRateAt60Hz();
    Kelvo_WaitForNextFrame(0);
    uint64_t deadline = g_kelvo.next_two_refresh_deadline_us;
    ASSERT_NE(deadline, 0u);
    for (int bad : {0, 3, -2}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Kelvo_SetPresentationVsyncDivisor(bad), 0);
        EXPECT_EQ(Kelvo_PresentationVsyncDivisor(), 2);
        EXPECT_EQ(g_kelvo.next_two_refresh_deadline_us, deadline);
    }
    EXPECT_EQ(Kelvo_SetPresentationVsyncDivisor(1), 1);
    EXPECT_EQ(g_kelvo.next_two_refresh_deadline_us, 0u);
    EXPECT_DOUBLE_EQ(Kelvo_PresentationRate(), Kelvo_DisplayRefreshRate());

    // Re-reading the timing with divisor 2 re-arms the deadline two refreshes from now.
    ASSERT_EQ(Kelvo_SetPresentationVsyncDivisor(2), 1);
    uint64_t period = (uint64_t)(2000000.0 / g_kelvo.refresh_rate_hz + 0.5);
    EXPECT_EQ(g_kelvo.next_two_refresh_deadline_us, clock.now_us + period);
}

TEST_F(FramePacingTest, RefreshRateIsReadFromTheWindowsDisplay)
{
    SDL_DisplayID display = SDL_GetDisplayForWindow(g_kelvo.window);
    double expected =
        Kelvo_RefreshRateFromModes(SDL_GetCurrentDisplayMode(display), SDL_GetDesktopDisplayMode(display));
    LogCapture log;
    Kelvo_RefreshPresentationTiming();
    EXPECT_EQ(g_kelvo.display_id, display);
    EXPECT_DOUBLE_EQ(Kelvo_DisplayRefreshRate(), expected > 0 ? expected : 60.0);
    EXPECT_EQ(
        log.Count("kelvo: display refresh unavailable; using 60 Hz for presentation pacing", SDL_LOG_PRIORITY_WARN),
        expected > 0 ? 0 : 1);

    // A mode change on the window's display re-reads it; one on another display does not.
    SDL_Event e = {};
    e.type = SDL_EVENT_DISPLAY_CURRENT_MODE_CHANGED;
    e.display.displayID = display + 100;
    g_kelvo.refresh_rate_hz = 12.5;
    platform_test::push(e);
    Kelvo_BeginFrame();
    EXPECT_EQ(g_kelvo.refresh_rate_hz, 12.5);
    e.type = SDL_EVENT_DISPLAY_DESKTOP_MODE_CHANGED;
    e.display.displayID = display;
    platform_test::push(e);
    Kelvo_BeginFrame();
    EXPECT_DOUBLE_EQ(g_kelvo.refresh_rate_hz, expected > 0 ? expected : 60.0);
}

}  // namespace
