/*
 * Log calls are checked through a LogCapture, which collects the lines reaching SDL's log output,
 * and through the log file read back from disk. The first tests cover the line itself: its
 * priority, its channel prefix and its length limit. The later ones start and stop a log file on
 * top of the capture, so the order matters: the capture goes in first, and stopping the file has
 * to hand the output back to it.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "platform/host_file.h"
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
    // Each level gets a fresh capture, so exactly one line is expected. Levels outside 0 to 6,
    // here 9 and -1, fall back to the info priority.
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
    // A null channel is logged under "kelvo".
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
    // The limit covers the message alone; the "c: " prefix comes on top, for 1,026 bytes in all.
    EXPECT_EQ(log.lines[0].text, "c: " + std::string(1023, 'z'));
}

// Read through the platform's opener: the name holds letters outside Windows' code page.
std::string file_text(const std::string &path)
{
    FILE *f = Kelvo_OpenHostFile(path.c_str(), "rb", nullptr, 0);
    // A marker instead of an empty string, so that a file that can't be opened stands out in a
    // failure message.
    if (!f) return "<fail>";
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
    return text;
}

// The run's log file takes every line beside the output the log had, and the next start keeps
// this run's as ".1".
TEST(Log, TheLogFileTakesEveryLineAndKeepsTheLastRuns)
{
    velmora_test::TempDir dir;
    const std::string path = dir.Join("r\xC3\xA9sum\xC3\xA9 \xE6\x98\x9F.log");
    char reason[256];
    for (const char *run : {"first run", "second run"}) {
        // One capture per run, installed before the log file starts, so it is the earlier output
        // that the file must keep feeding.
        LogCapture log;
        ASSERT_EQ(Kelvo_StartLogFile(path.c_str(), reason, sizeof reason), 1) << reason;
        EXPECT_EQ(std::string(Kelvo_LogFilePath()), path);
        Kelvo_LogError("qor.test", "%s", run);
        Kelvo_StopLogFile();
        // Logged after the stop: it must reach the capture but not the file.
        Kelvo_LogInfo("qor.test", "after the file");
        EXPECT_EQ(Kelvo_LogFilePath()[0], 0);
        EXPECT_EQ(log.Count(run), 1) << "the earlier output still gets the line";
        EXPECT_EQ(log.Count("after the file"), 1) << "the earlier output is given back";
    }
    // Finding the second run also proves that the file could be read, which the two "not found"
    // checks after it depend on.
    EXPECT_NE(file_text(path).find("ERROR: qor.test: second run"), std::string::npos) << file_text(path);
    EXPECT_EQ(file_text(path).find("first run"), std::string::npos);
    EXPECT_EQ(file_text(path).find("after the file"), std::string::npos);
    EXPECT_NE(file_text(path + ".1").find("ERROR: qor.test: first run"), std::string::npos);
}

TEST(Log, ALogFileThatCannotBeWrittenSaysWhy)
{
    velmora_test::TempDir dir;
    char reason[256];
    // The path given is the temporary folder itself.
    EXPECT_EQ(Kelvo_StartLogFile(dir.path().c_str(), reason, sizeof reason), 0);
    EXPECT_NE(std::string(reason).find("is a folder, not a file"), std::string::npos) << reason;
    EXPECT_EQ(Kelvo_StartLogFile(nullptr, reason, sizeof reason), 0);
    // A refused start leaves no path behind, the same state as after a stop.
    EXPECT_EQ(Kelvo_LogFilePath()[0], 0);
}

}  // namespace
