// Timers on SDL's timer thread, atomics and threads.
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <atomic>

#include "platform/sync.h"
#include "support/test_support.h"

namespace {

void count_tick(void *user) { Kelvo_AtomicAdd((int32_t *)user, 1); }

// Waits up to two seconds for the counter to reach `at_least`.
int wait_for(int32_t *counter, int32_t at_least)
{
    for (int waited = 0; waited < 2000; waited += 2) {
        if (Kelvo_AtomicLoad(counter) >= at_least) return 1;
        SDL_Delay(2);
    }
    return 0;
}

// The timers start SDL's timer thread; SDL is quit at the end, else a child process a later case
// forks would quit SDL and join a thread that is not in it (it died of SIGSEGV).
class Timers : public ::testing::Test {
   protected:
    void TearDown() override { SDL_Quit(); }
};

TEST_F(Timers, FourSlotsThenAWarning)
{
    int32_t counters[5] = {};
    uint32_t handles[4];
    for (int i = 0; i < 4; ++i) {
        handles[i] = Kelvo_TimerCreate(1, count_tick, &counters[i]);
        EXPECT_EQ(handles[i], (uint32_t)i + 1);
    }
    {
        velmora_test::LogCapture log;
        EXPECT_EQ(Kelvo_TimerCreate(1, count_tick, &counters[4]), 0u);
        EXPECT_EQ(log.Count("kelvo.sync: no free timer slot (max 4)", SDL_LOG_PRIORITY_WARN), 1);
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(wait_for(&counters[i], 3)) << i;

    // A freed slot goes to the next create, with the same handle; the old callback stays quiet.
    Kelvo_TimerDestroy(handles[2]);
    int32_t stopped_at = Kelvo_AtomicLoad(&counters[2]);
    EXPECT_EQ(Kelvo_TimerCreate(1, count_tick, &counters[4]), handles[2]);
    EXPECT_TRUE(wait_for(&counters[4], 3));
    EXPECT_EQ(Kelvo_AtomicLoad(&counters[2]), stopped_at);

    // Handles outside 1 ... 4 or of a free slot do nothing.
    Kelvo_TimerDestroy(0);
    Kelvo_TimerDestroy(5);
    for (uint32_t handle : handles) Kelvo_TimerDestroy(handle);
    Kelvo_TimerDestroy(handles[0]);
    EXPECT_EQ(Kelvo_TimerCreate(0, count_tick, nullptr), 0u);
    EXPECT_EQ(Kelvo_TimerCreate(10, nullptr, nullptr), 0u);
}

struct SlowTick {
    std::atomic<int> entered{0};
    std::atomic<int> left{0};
};

void slow_tick(void *user)
{
    SlowTick *tick = (SlowTick *)user;
    if (tick->entered.exchange(1)) return;
    SDL_Delay(200);
    tick->left = 1;
}

TEST_F(Timers, DestroyWaitsForARunningCallback)
{
    SlowTick tick;
    uint32_t handle = Kelvo_TimerCreate(1, slow_tick, &tick);
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(velmora_test::WaitUntil("the timer callback to start", 5, [&] { return tick.entered.load() == 1; }));
    Kelvo_TimerDestroy(handle);
    EXPECT_EQ(tick.left.load(), 1);  // the callback had ended when destroy returned
    EXPECT_EQ(g_timers[handle - 1].in_use, 0);
    EXPECT_EQ(g_timers[handle - 1].timer_id, 0u);
}

TEST(Atomics, LoadStoreAdd)
{
    int32_t counter = 3;
    EXPECT_EQ(Kelvo_AtomicAdd(&counter, -1), 3);
    EXPECT_EQ(Kelvo_AtomicLoad(&counter), 2);
    Kelvo_AtomicStore(&counter, 40);
    EXPECT_EQ(counter, 40);
}

int32_t add_many(void *user)
{
    for (int i = 0; i < 100000; ++i) Kelvo_AtomicAdd((int32_t *)user, 1);
    return 7;
}

TEST(Threads, RunAndJoin)
{
    int32_t counter = 0;
    KelvoThread *a = Kelvo_ThreadCreate("kelvo-test-a", add_many, &counter);
    KelvoThread *b = Kelvo_ThreadCreate("kelvo-test-b", add_many, &counter);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Kelvo_ThreadJoin(a), 7);
    EXPECT_EQ(Kelvo_ThreadJoin(b), 7);
    EXPECT_EQ(counter, 200000);
    EXPECT_EQ(Kelvo_ThreadJoin(nullptr), 0);
    EXPECT_EQ(Kelvo_ThreadCreate("", add_many, &counter), nullptr);
    EXPECT_EQ(Kelvo_ThreadCreate(nullptr, add_many, &counter), nullptr);
    EXPECT_EQ(Kelvo_ThreadCreate("kelvo-test", nullptr, &counter), nullptr);

    SDL_Mutex *mutex = Kelvo_MutexCreate();
    ASSERT_NE(mutex, nullptr);
    Kelvo_MutexLock(mutex);
    Kelvo_MutexUnlock(mutex);
    Kelvo_MutexDestroy(mutex);
}

}  // namespace
