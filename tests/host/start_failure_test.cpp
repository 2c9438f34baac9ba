// A start that fails before the game runs shows the program's message box with the reason and
// ends with exit code 1, on every system; on Windows the box names the log file of the run.
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_stdinc.h>
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <fstream>
#include <sstream>
#endif

#include <string>

#include "platform/log.h"
#include "support/test_support.h"

namespace {

using velmora_test::RunMain;
using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

// A variable of SDL's environment planted for the life of the object. SDL reads its hints from
// there too, and a failed start's retries, which reset the hints set in code, keep it.
class PlantedVariable {
   public:
    PlantedVariable(const char *name, const char *value) : name_(name)
    {
        const char *previous = SDL_getenv(name);
        had_ = previous != nullptr;
        if (had_) previous_ = previous;
        SDL_setenv_unsafe(name, value, 1);
    }
    ~PlantedVariable()
    {
        if (had_)
            SDL_setenv_unsafe(name_, previous_.c_str(), 1);
        else
            SDL_unsetenv_unsafe(name_);
    }

   private:
    const char *name_;
    bool had_;
    std::string previous_;
};

struct Failure {
    const char *name;
    const char *variable;
    const char *value;
    const char *reason;
};

#if defined(_WIN32)
std::string read_text(const std::string &path);
#endif

const Failure kFailures[] = {
    {"no GPU driver", SDL_HINT_GPU_DRIVER, "nonesuch", "no GPU driver could be started"},
    {"no window", SDL_HINT_VIDEO_DRIVER, "nonesuch", "no window can be opened"},
};

TEST(StartFailure, EachFailureShowsItsReasonBeforeExitCode1)
{
    for (const Failure &failure : kFailures) {
        TempDir data;
        ScriptedDialogs dialogs;
        int code;
        {
            PlantedVariable planted(failure.variable, failure.value);
            code = RunMain({"--game-data", data.path()});
        }
        EXPECT_EQ(code, 1) << failure.name;
        ASSERT_EQ(dialogs.boxes.size(), 1u) << failure.name;
        const ScriptedDialogs::Box &box = dialogs.boxes[0];
        EXPECT_EQ(box.kind, (uint32_t)KELVO_MESSAGEBOX_ERROR) << failure.name;
        EXPECT_EQ(box.title, "Velmora") << failure.name;
        EXPECT_EQ(box.message.rfind("Velmora could not start: ", 0), 0u) << failure.name << ": " << box.message;
        EXPECT_NE(box.message.find(failure.reason), std::string::npos) << failure.name << ": " << box.message;
        EXPECT_EQ(Kelvo_LogFilePath()[0], 0) << "the log file is closed when the program ends";
#if defined(_WIN32)
        // The box names the run's log, in the user folder, which holds the reason.
        char *folder = SDL_GetPrefPath("Ostrevan", "Velmora");
        ASSERT_NE(folder, nullptr);
        const std::string log = std::string(folder) + "velmora.log";
        SDL_free(folder);
        EXPECT_NE(box.message.find("The log of this run is " + log), std::string::npos) << box.message;
        EXPECT_NE(read_text(log).find(failure.reason), std::string::npos) << failure.name;
#else
        EXPECT_EQ(box.message.find("The log of this run"), std::string::npos) << box.message;
#endif
    }
}

#if defined(_WIN32)
std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The last run's log is kept as velmora.log.1 when the next run starts.
TEST(StartFailure, TheLastRunsLogIsKept)
{
    char *folder = SDL_GetPrefPath("Ostrevan", "Velmora");
    ASSERT_NE(folder, nullptr);
    const std::string log = std::string(folder) + "velmora.log";
    SDL_free(folder);
    TempDir data;
    ScriptedDialogs dialogs;
    {
        PlantedVariable planted(SDL_HINT_GPU_DRIVER, "nonesuch");
        EXPECT_EQ(RunMain({"--game-data", data.path()}), 1);
    }
    {
        PlantedVariable planted(SDL_HINT_VIDEO_DRIVER, "nonesuch");
        EXPECT_EQ(RunMain({"--game-data", data.path()}), 1);
    }
    EXPECT_NE(read_text(log + ".1").find("no GPU driver"), std::string::npos);
    EXPECT_EQ(read_text(log + ".1").find("no window can be opened"), std::string::npos);
    EXPECT_NE(read_text(log).find("no window can be opened"), std::string::npos);
}
#endif

}  // namespace
