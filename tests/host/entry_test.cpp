// The program's entry end to end: start-up, the frame loop, shutdown and exit codes.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "formats/file_tree.h"
#include "frontend/frontend_screen.h"
#include "host/main.h"
#include "platform/kelvo.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::RunCommand;
using velmora_test::TempDir;

using velmora_test::RunMain;

TEST(Entry, BadOptionEndsWithExitCode2BeforeAnyWindow)
{
    LogCapture log;
    EXPECT_EQ(RunMain({"--game-data="}), 2);
    EXPECT_EQ(log.Count("qor.config: --game-data requires a non-empty path", SDL_LOG_PRIORITY_ERROR), 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the platform must not have started";
    EXPECT_EQ(log.Count("kelvo:"), 0);
}

TEST(Entry, ProgramBinaryExitsWith2OnBadOption)
{
    std::string output;
    EXPECT_EQ(RunCommand({velmora_test::BinaryDir() + "/velmora", "--resource-root"}, &output), 2);
    EXPECT_NE(output.find("--resource-root requires a path"), std::string::npos) << output;
}

// A quit event (the window's close button) ends the loop, and the program exits with 0 after
// shutting everything down.
TEST(Entry, QuitEventEndsWithExitCode0)
{
    TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    velmora_test::PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    g_frameCounter = 0;
    velmora_test::ProgramCloser closer("two front-end frames",
                                       [] { return __atomic_load_n(&g_frameCounter, __ATOMIC_ACQUIRE) >= 2; });
    LogCapture log;
    int code = RunMain({"--game-data", data.path(), "skipintro"});
    closer.Finish();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(log.Count(("qor.config: game data: " + data.path()).c_str()), 1);
    EXPECT_EQ(g_kelvo.initialised, 0);
    EXPECT_EQ(g_kelvo.quit_requested, 0);
}

// A broken object-type data file in the resource folder stops start-up with exit code 1, and the
// message names the file and the line.
TEST(Entry, BrokenTypeDataStopsStartUp)
{
    TempDir data, resources;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    std::filesystem::copy(velmora_test::BinaryDir() + "/resources", resources.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(formats::WriteText(resources.path(), "gamedata/model_types.txt", "not the type data\n"));
    velmora_test::ScriptedDialogs dialogs;
    LogCapture log;
    EXPECT_EQ(RunMain({"--game-data", data.path(), "--resource-root", resources.path()}), 1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Velmora");
    EXPECT_NE(dialogs.boxes[0].message.find("gamedata/model_types.txt:1:"), std::string::npos)
        << dialogs.boxes[0].message;
    EXPECT_EQ(log.Count("qor.config: gamedata/model_types.txt:1:", SDL_LOG_PRIORITY_ERROR), 1);
}

// The real program on the demo data: SDL turns SIGTERM into a quit event, which must end the
// frame loop and the process with exit code 0.
TEST(Entry, ProgramBinaryQuitsCleanlyOnQuitEvent)
{
    TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    std::string binary = velmora_test::BinaryDir() + "/velmora";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        execl(binary.c_str(), binary.c_str(), "--game-data", data.path().c_str(), (char *)nullptr);
        _exit(127);
    }
    close(out[1]);
    // The last start-up line comes just before the frame loop; quit once it is there.
    std::string output;
    EXPECT_TRUE(velmora_test::ReadUntil(out[0], &output, "mouse flight control", 20))
        << "the program's last start-up line did not come within its deadline: " << output;
    SDL_Delay(200);
    kill(pid, SIGTERM);
    velmora_test::ReadUntil(out[0], &output, "", 20);
    close(out[0]);
    EXPECT_EQ(velmora_test::WaitForChild(pid, "the program after SIGTERM", 20), 0) << output;
}

}  // namespace
