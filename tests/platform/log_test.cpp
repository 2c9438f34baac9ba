#include <gtest/gtest.h>

#include <string>

#include "platform/log.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;

TEST(Log, LevelsMapToSdlPriorities)
{
    const struct {
        int level;
        SDL_LogPriority priority;
    } cases[] = {
        {0, SDL_LOG_PRIORITY_TRACE},    {1, SDL_LOG_PRIORITY_VERBOSE}, {2, SDL_LOG_PRIORITY_DEBUG},
        {3, SDL_LOG_PRIORITY_INFO},     {4, SDL_LOG_PRIORITY_WARN},    {5, SDL_LOG_PRIORITY_ERROR},
        {6, SDL_LOG_PRIORITY_CRITICAL}, {9, SDL_LOG_PRIORITY_INFO},    {-1, SDL_LOG_PRIORITY_INFO},
    };
    for (const auto &c : cases) {
        LogCapture log;
        Kelvo_LogMessage(c.level, "qor.test", "level %d", c.level);
        ASSERT_EQ(log.lines.size(), 1u) << c.level;
        EXPECT_EQ(log.lines[0].priority, c.priority) << c.level;
        EXPECT_EQ(log.lines[0].text, "qor.test: level " + std::to_string(c.level));
    }
}

TEST(Log, ChannelDefaultAndFixedLevelForms)
{
    LogCapture log;
    Kelvo_LogMessage(3, nullptr, "no channel");
    Kelvo_LogWarn("kelvo.audio", "%s", "w");
    Kelvo_LogCritical("qor", "c");
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0].text, "kelvo: no channel");
    EXPECT_EQ(log.lines[1].priority, SDL_LOG_PRIORITY_WARN);
    EXPECT_EQ(log.lines[1].text, "kelvo.audio: w");
    EXPECT_EQ(log.lines[2].priority, SDL_LOG_PRIORITY_CRITICAL);
}

TEST(Log, LongTextIsCutAt1023Bytes)
{
    LogCapture log;
    std::string text(3000, 'z');
    Kelvo_LogInfo("c", "%s", text.c_str());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "c: " + std::string(1023, 'z'));
}

}  // namespace
