// Every wait of the tests ends by itself: a wait for something that never happens fails within
// its deadline, with a message that says what it waited for.
#include <SDL3/SDL_timer.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/test_support.h"

namespace {

double seconds_since(uint64_t start_ns) { return (double)(SDL_GetTicksNS() - start_ns) / 1e9; }

TEST(WaitDeadline, ConditionThatNeverHoldsFailsInTime)
{
    uint64_t start = SDL_GetTicksNS();
    ::testing::AssertionResult result = velmora_test::WaitUntil("a frame that never comes", 0.2, [] { return false; });
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("s waiting for a frame that never comes"), std::string::npos)
        << result.message();
    EXPECT_LT(seconds_since(start), velmora_test::ScaledSeconds(0.2) + 2);
}

TEST(WaitDeadline, CommandAndChildThatNeverEndAreKilled)
{
    uint64_t start = SDL_GetTicksNS();
    int code = 0;
    EXPECT_NONFATAL_FAILURE(code = velmora_test::RunCommand({"/bin/sleep", "60"}, nullptr, 0.2),
                            "the command /bin/sleep did not end within");
    EXPECT_EQ(code, -1);
    EXPECT_NONFATAL_FAILURE(code = velmora_test::RunInChild("a child that sleeps", 0.2,
                                                            [] {
                                                                SDL_Delay(60000);
                                                                return 0;
                                                            }),
                            "a child that sleeps did not end within");
    EXPECT_EQ(code, -1);
    EXPECT_LT(seconds_since(start), velmora_test::ScaledSeconds(0.4) + 4);
}

// The closer of an in-process program: a start that never becomes ready fails the test, and a
// program that does not end after the quit ends the process with a message.
TEST(WaitDeadline, ProgramThatNeverGetsReadyOrNeverEnds)
{
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        {
            velmora_test::ProgramCloser closer(
                "frames that never come", [] { return false; }, 0.2);
            SDL_Delay((uint32_t)(velmora_test::ScaledSeconds(0.2) * 1000) + 300);
            EXPECT_FALSE(closer.was_ready());
        },
        "waiting for frames that never come");

    std::string output;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    uint64_t start = SDL_GetTicksNS();
    int code = velmora_test::RunInChild("a program that never ends", 20, [&] {
        dup2(out[1], 2);
        velmora_test::ProgramCloser closer(
            "a ready program", [] { return true; }, 1, 0.2);
        SDL_Delay(60000);  // no loop takes the quit here
        return 0;
    });
    close(out[1]);
    velmora_test::ReadUntil(out[0], &output, "", 5);
    close(out[0]);
    EXPECT_EQ(code, 1);
    EXPECT_NE(output.find("the program did not end within"), std::string::npos) << output;
    EXPECT_LT(seconds_since(start), velmora_test::ScaledSeconds(0.2) + 5);
}

}  // namespace
