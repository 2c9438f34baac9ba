/*
 * Pins down how host microseconds become game time and how flight steps are gated to the classic
 * rate. The clock adds up microseconds in one global counter; millisecond readings drop the
 * remainder, and the frame and step deltas count ticks of 4 ms, each against its own mark. In a
 * high-rate flight session ticks pile up in pending counters, and classic logic is due once 8 have
 * gathered. A flight test configures the step first, then begins a session, then advances. This
 * state outlives a test, so the fixtures reset it in TearDown.
 */
#include <gtest/gtest.h>

#include "flight/flight.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/time.h"
#include "support/test_support.h"

namespace {

class HostClock : public ::testing::Test {
   protected:
    void SetUp() override
    {
        QorTime_Reset();
        Time_ResetFrameDeltaClocks();
    }
    void TearDown() override
    {
        QorTime_Reset();
        Time_ResetFrameDeltaClocks();
    }
};

TEST_F(HostClock, AdvancesOnlyByPositiveTimes)
{
    g_gameTime = 77;
    QorTime_Reset();
    EXPECT_EQ(g_gameTime, 0u);
    QorTime_AdvanceHostClock(0);
    QorTime_AdvanceHostClock(-5000);
    EXPECT_EQ(QorTime_GetElapsedUs(), 0u);
    // 999 us still reads as 0 ms, but it is kept: one more microsecond makes 1.
    QorTime_AdvanceHostClock(999);
    EXPECT_EQ(timeGetTime(), 0u);
    EXPECT_EQ(GetTickCount(), 0u);
    QorTime_AdvanceHostClock(1);
    EXPECT_EQ(QorTime_GetElapsedTicks(), 1u);
    EXPECT_EQ(timeGetTime(), 1u);
    EXPECT_EQ(QorTime_GetElapsedUs(), 1000u);
}

TEST_F(HostClock, MillisecondsWrapAt32Bits)
{
    // 2^32 + 5 ms: the 32-bit reading keeps the low bits, 5, while the microsecond counter has 64
    // bits and loses nothing.
    g_qorElapsedUs = (uint64_t)0x100000005 * 1000;
    EXPECT_EQ(timeGetTime(), 5u);
    EXPECT_EQ(QorTime_GetElapsedUs(), (uint64_t)0x100000005 * 1000);
}

TEST_F(HostClock, LegacyIntervalsAreWhole64HzPeriods)
{
    // Rounded up to whole periods of 15625 us: 16 ms is 16000 us, just over one period, so it
    // takes two, 31250. 1000 ms is exactly 64 periods and gets no extra one. The last row needs
    // 64-bit arithmetic, as its product overflows 32 bits.
    const struct {
        uint32_t ms;
        uint64_t us;
    } cases[] = {{0, 0},
                 {1, 15625},
                 {15, 15625},
                 {16, 31250},
                 {41, 46875},
                 {1000, 1000000},
                 {0xFFFFFFFF, ((uint64_t)0xFFFFFFFF * 1000 + 15624) / 15625 * 15625}};
    for (const auto &c : cases) EXPECT_EQ(QorTime_GetLegacyTimerIntervalUs(c.ms), c.us) << c.ms;
}

TEST_F(HostClock, TickDeltaCarriesTheRemainder)
{
    // Below one millisecond the mark stays unset.
    QorTime_AdvanceHostClock(500);
    EXPECT_EQ(Time_GetFrameDelta(), 0u);
    EXPECT_EQ(g_lastTickTime, 0u);
    QorTime_AdvanceHostClock(500);
    EXPECT_EQ(Time_GetFrameDelta(), 0u);  // first call: the mark starts
    EXPECT_EQ(g_lastTickTime, 1u);
    QorTime_AdvanceHostClock(7000);
    EXPECT_EQ(Time_GetFrameDelta(), 1u);  // 7 ms: one tick, 3 ms kept
    QorTime_AdvanceHostClock(1000);
    // The mark moved only to 5 ms, so at 9 ms the 3 kept and 1 new make a full tick.
    EXPECT_EQ(Time_GetFrameDelta(), 1u);
    EXPECT_EQ(Time_GetFrameDelta(), 0u);
    // The flight step's delta keeps its own mark.
    EXPECT_EQ(Time_GetSimStepDelta(), 0u);
    QorTime_AdvanceHostClock(40000);
    EXPECT_EQ(Time_GetSimStepDelta(), 10u);
    EXPECT_EQ(Time_GetFrameDelta(), 10u);
    // Both marks are unset again, so the first calls after the next 40 ms only restart them.
    Time_ResetFrameDeltaClocks();
    QorTime_AdvanceHostClock(40000);
    EXPECT_EQ(Time_GetFrameDelta(), 0u);
    EXPECT_EQ(Time_GetSimStepDelta(), 0u);
}

class FlightTiming : public ::testing::Test {
   protected:
    void TearDown() override
    {
        QorModernFlightTiming_EndSession();
        QorModernFlightTiming_Configure(1);
    }
};

TEST_F(FlightTiming, SessionLogsItsStep)
{
    QorModernFlightTiming_Configure(1);
    {
        velmora_test::LogCapture log;
        QorModernFlightTiming_BeginSession(1);
        EXPECT_EQ(
            log.Count("qor.flight.timing: session requested=1 effective=1 reason=configured", SDL_LOG_PRIORITY_INFO),
            1);
    }
    EXPECT_EQ(QorModernFlightTiming_StepTicks(), 1);
    EXPECT_EQ(QorModernFlightTiming_IsHighRate(), 1);
    EXPECT_EQ(QorModernFlightTiming_HangarStepTicks(), 4);
    {
        velmora_test::LogCapture log;
        // A second session replaces the first without an EndSession between. The argument 2
        // overrides the configured step of 1 with 8.
        QorModernFlightTiming_BeginSession(2);
        EXPECT_EQ(log.Count("qor.flight.timing: session requested=1 effective=8 reason=multiplayer"), 1);
    }
    EXPECT_EQ(QorModernFlightTiming_StepTicks(), 8);
    EXPECT_EQ(g_timingReason, QOR_FLIGHT_TIMING_MULTIPLAYER);
    QorModernFlightTiming_EndSession();
    // Without a session the step reads 8, although 1 was the last value configured.
    EXPECT_EQ(QorModernFlightTiming_StepTicks(), 8);
    EXPECT_EQ(QorModernFlightTiming_IsHighRate(), 0);
    EXPECT_EQ(QorModernFlightTiming_HangarStepTicks(), 8);
    EXPECT_EQ(g_timingReason, QOR_FLIGHT_TIMING_CONFIGURED);
}

TEST_F(FlightTiming, OneTickSessionRunsClassicLogicEveryEighthStep)
{
    QorModernFlightTiming_Configure(1);
    QorModernFlightTiming_BeginSession(1);
    for (int step = 1; step <= 16; ++step) {
        uint32_t ai = QorModernFlightTiming_BeginAiAdvance(1);
        QorModernFlightTiming_BeginAdvance(1);
        int due = step % 8 == 0;
        // The result joins the due flag with the number of ticks to run, so steps 8 and 16 report
        // 8 ticks and the others plain 0.
        EXPECT_EQ(ai, due ? QOR_FLIGHT_TIMING_AI_DUE + 8 : 0u) << step;
        EXPECT_EQ(QorModernFlightTiming_IsLegacyCadenceDue(), due) << step;
        EXPECT_EQ(QorModernFlightTiming_AdvanceTransientAnimation(1), due) << step;
        EXPECT_EQ(QorModernFlightTiming_AdvanceGlowMarkAnimation(1), due) << step;
    }
}

TEST_F(FlightTiming, FourTickSessionRunsClassicLogicEverySecondStep)
{
    QorModernFlightTiming_Configure(4);
    QorModernFlightTiming_BeginSession(1);
    for (int step = 1; step <= 6; ++step) {
        QorModernFlightTiming_BeginAdvance(4);
        EXPECT_EQ(QorModernFlightTiming_IsLegacyCadenceDue(), step % 2 == 0) << step;
    }
}

TEST_F(FlightTiming, OnlyOneChunkOfEightIsTakenPerCall)
{
    QorModernFlightTiming_Configure(1);
    QorModernFlightTiming_BeginSession(1);
    // 20 less 8 leaves 12. Passing 0 adds nothing and takes the next 8; the 4 left are too few for
    // a third chunk.
    EXPECT_EQ(QorModernFlightTiming_BeginAiAdvance(20), QOR_FLIGHT_TIMING_AI_DUE + 8);
    EXPECT_EQ(g_pendingAiTicks, 12);
    EXPECT_EQ(QorModernFlightTiming_BeginAiAdvance(0), QOR_FLIGHT_TIMING_AI_DUE + 8);
    EXPECT_EQ(QorModernFlightTiming_BeginAiAdvance(0), 0u);
    EXPECT_EQ(g_pendingAiTicks, 4);
    // 65530 + 10 is held at 65535, and less 8 gives 65527. A 16-bit wrap would leave 4 and no
    // chunk to take.
    g_pendingAiTicks = 65530;
    EXPECT_EQ(QorModernFlightTiming_BeginAiAdvance(10), QOR_FLIGHT_TIMING_AI_DUE + 8);
    EXPECT_EQ(g_pendingAiTicks, 65527);
    g_pendingGlowMarkAnimationTicks = 65530;
    EXPECT_EQ(QorModernFlightTiming_AdvanceGlowMarkAnimation(10), 1);
    EXPECT_EQ(g_pendingGlowMarkAnimationTicks, 65527);
}

TEST_F(FlightTiming, ClassicSessionIsDueOnEveryStep)
{
    QorModernFlightTiming_Configure(8);
    QorModernFlightTiming_BeginSession(1);
    EXPECT_EQ(QorModernFlightTiming_IsHighRate(), 0);
    for (int step = 0; step < 3; ++step) {
        QorModernFlightTiming_BeginAdvance(8);
        EXPECT_EQ(QorModernFlightTiming_IsLegacyCadenceDue(), 1);
        EXPECT_EQ(g_pendingLegacyCadenceTicks, 0);
        EXPECT_EQ(QorModernFlightTiming_BeginAiAdvance(8), QOR_FLIGHT_TIMING_AI_DUE + 8);
        EXPECT_EQ(QorModernFlightTiming_AdvanceTransientAnimation(8), 1);
    }
    // Outside a session the timing answers as classic too.
    QorModernFlightTiming_EndSession();
    // Without a session the 3 ticks come straight back as due, with no waiting for 8.
    EXPECT_EQ(QorModernFlightTiming_BeginAiAdvance(3), QOR_FLIGHT_TIMING_AI_DUE + 3);
    EXPECT_EQ(QorModernFlightTiming_IsLegacyCadenceDue(), 0);
}

TEST_F(FlightTiming, BeginSessionClearsTheGates)
{
    QorModernFlightTiming_Configure(1);
    QorModernFlightTiming_BeginSession(1);
    QorModernFlightTiming_BeginAiAdvance(5);
    QorModernFlightTiming_BeginAdvance(5);
    QorModernFlightTiming_BeginSession(1);
    EXPECT_EQ(g_pendingAiTicks, 0);
    EXPECT_EQ(g_pendingLegacyCadenceTicks, 0);
    // Had the 5 old ticks survived, 5 + 7 = 12 would make this call due.
    EXPECT_EQ(QorModernFlightTiming_BeginAiAdvance(7), 0u);
}

}  // namespace
