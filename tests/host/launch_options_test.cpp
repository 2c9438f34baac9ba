/*
 * Checks how the launch arguments are split between the program's own options and the command line
 * handed on to the game. The tests go through one helper that builds an argument array and returns
 * the parser's result and error text, except the last, which calls the parser directly to pass no
 * record. Tables cover the accepted forms, the help request and the refusals, and the length
 * limits are tried at the last size that fits and one character more.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/main.h"

namespace {

// One row of the grammar table. The text members are plain pointers, so a string they point into,
// such as long_path, must outlive the table.
struct LaunchCase {
    const char *name;
    std::vector<std::string> args;  // after the program name
    int ok;
    const char *game_data;
    const char *resource_root;
    const char *command_line;  // or the error when !ok
};

// Puts a program name in front, as the parser expects, and returns its result unchanged. The error
// text is empty when the parser wrote none.
int parse(const std::vector<std::string> &args, QorLaunchOptions *options, std::string *error)
{
    std::vector<char *> argv;
    static char program[] = "velmora";
    argv.push_back(program);
    // Points into the caller's strings without copying them, so args must stay unchanged during
    // the call.
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    char buffer[1024] = "";
    int ok = QorLaunchOptions_Parse((int)argv.size(), argv.data(), options, buffer, sizeof buffer);
    *error = buffer;
    return ok;
}

TEST(LaunchOptions, Grammar)
{
    // 1023 characters is the longest folder accepted; 1024 is refused.
    const std::string long_path(1023, 'p');
    const std::string too_long_path(1024, 'p');
    const LaunchCase cases[] = {
        {"nothing", {}, 1, "", "", ""},
        {"separate value", {"--game-data", "/games/dm"}, 1, "/games/dm", "", ""},
        {"joined value", {"--game-data=/games/dm"}, 1, "/games/dm", "", ""},
        {"resource root both forms", {"--resource-root", "/r1", "--resource-root=/r2"}, 1, "", "/r2", ""},
        {"later replaces earlier", {"--game-data=/a", "--game-data", "/b"}, 1, "/b", "", ""},
        {"next argument taken as is", {"--game-data", "--resource-root"}, 1, "--resource-root", "", ""},
        {"game words joined", {"skipintro", "nofullscreen"}, 1, "", "", "skipintro nofullscreen"},
        {"unknown -- word passed on, options after it still parsed",
         {"--windowed", "--game-data", "/g", "x"},
         1,
         "/g",
         "",
         "--windowed x"},
        {"after -- everything is the game's",
         {"--game-data=/g", "--", "--game-data", "/h", "--"},
         1,
         "/g",
         "",
         "--game-data /h --"},
        {"longest folder", {"--game-data", long_path}, 1, long_path.c_str(), "", ""},
        {"empty joined value", {"--game-data="}, 0, "", "", "--game-data requires a non-empty path"},
        {"empty separate value", {"--resource-root", ""}, 0, "", "", "--resource-root requires a non-empty path"},
        {"option last", {"--resource-root"}, 0, "", "", "--resource-root requires a path"},
        {"folder too long", {"--game-data", too_long_path}, 0, "", "", "--game-data path is too long"},
    };
    for (const LaunchCase &c : cases) {
        SCOPED_TRACE(c.name);
        QorLaunchOptions options;
        std::string error;
        ASSERT_EQ(parse(c.args, &options, &error), c.ok) << error;
        if (c.ok) {
            EXPECT_STREQ(options.game_data, c.game_data);
            EXPECT_STREQ(options.resource_root, c.resource_root);
            EXPECT_STREQ(options.command_line, c.command_line);
        } else {
            // For a refused row the last column holds the expected error, and the options are not
            // looked at.
            EXPECT_EQ(error, c.command_line);
        }
    }
}

// Asking for help still counts as a successful parse. Words around it are handled as usual, and
// only the exact word counts: --helpful is passed on to the game.
TEST(LaunchOptions, HelpAsksForTheUsageButNotAfterTheSeparator)
{
    const struct {
        std::vector<std::string> args;
        int32_t usage;
        const char *command_line;
    } cases[] = {
        {{"--help"}, 1, ""},
        {{"skipintro", "--help", "--game-data", "/g"}, 1, "skipintro"},
        {{"--", "--help"}, 0, "--help"},
        {{"--helpful"}, 0, "--helpful"},
        {{}, 0, ""},
    };
    for (const auto &c : cases) {
        QorLaunchOptions options;
        std::string error;
        ASSERT_EQ(parse(c.args, &options, &error), 1) << error;
        EXPECT_EQ(options.show_usage, c.usage) << c.command_line;
        EXPECT_STREQ(options.command_line, c.command_line);
    }
}

TEST(LaunchOptions, CommandLineLimitIs1023Characters)
{
    QorLaunchOptions options;
    std::string error;
    // Two words and one blank: 1,023 characters in all.
    std::vector<std::string> args = {std::string(500, 'a'), std::string(522, 'b')};
    ASSERT_EQ(parse(args, &options, &error), 1) << error;
    EXPECT_EQ(std::string(options.command_line).size(), 1023u);

    // One more letter makes 500 + 1 + 523 = 1024 characters, so the joining blank counts towards
    // the limit.
    args[1] += "b";
    EXPECT_EQ(parse(args, &options, &error), 0);
    EXPECT_EQ(error, "Velmora command line is too long");
}

TEST(LaunchOptions, NoRecordIsRefused)
{
    char *argv[] = {const_cast<char *>("velmora")};
    char error[64] = "";
    EXPECT_EQ(QorLaunchOptions_Parse(1, argv, nullptr, error, sizeof error), 0);
    EXPECT_STREQ(error, "invalid launch options");
}

}  // namespace
