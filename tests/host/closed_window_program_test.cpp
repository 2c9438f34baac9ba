// Closing the window, or a SIGTERM, once a new pilot is made keeps what the datapad's "Exit The
// Game" keeps: config.cfg names the pilot, and the next start goes straight into the concourse
// with that pilot instead of asking for a name again (which would make a second pilot file).
#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/events.h"
#include "support/program_walk.h"

namespace {

namespace fs = std::filesystem;

enum { MAX_FRAMES = 4000, CONCOURSE_FRAMES = 10 };
enum How { WINDOW_CLOSED, SIGTERM_SENT };

struct CloseWalk {
    velmora_test::WalkSteps steps;
    How how;
    int closed;  // the first start was ended from outside
    int asked;   // the second start asked for a pilot's name
    std::string pilot;
};
CloseWalk walk;

bool InConcourse()
{
    return g_pilotData.bytes[0] && !FrontendScreen_IsModalActive() &&
           g_screenStates[g_screenStackTop].update == Concourse_Update;
}

// A new user: the intro, the name, a few concourse frames, then the window is closed (SDL's quit
// event, as the window manager's close sends) or the process gets a SIGTERM.
void FirstStart(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&walk.steps, in) || walk.closed) return;
    if (velmora_test::WalkIntroAndPilotName(in, &walk.steps.skip_pressed, &walk.steps.name_frames)) return;
    if (!InConcourse() || ++walk.steps.concourse_frames < CONCOURSE_FRAMES) return;
    walk.closed = 1;
    if (walk.how == SIGTERM_SENT)
        raise(SIGTERM);
    else
        Kelvo_PushQuitFromAnyThread();
    // The walk's frame stands in for the platform's, which takes the waiting events: the quit
    // goes to the platform's handler as its own frame would hand it.
    SDL_PumpEvents();
    SDL_Event quit;
    while (SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_EVENT_QUIT, SDL_EVENT_QUIT) == 1) Kelvo_HandleEvent(&quit);
}

// The start after it: a name prompt is the fault; the concourse with the pilot is the way.
void SecondStart(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&walk.steps, in)) return;
    if (velmora_test::PilotNamePromptOpen()) {
        walk.asked = 1;
        Kelvo_RequestQuit();
        return;
    }
    if (velmora_test::WalkIntroAndPilotName(in, &walk.steps.skip_pressed, &walk.steps.name_frames)) return;
    if (!InConcourse()) return;
    walk.pilot = (const char *)g_pilotData.bytes;
    if (++walk.steps.concourse_frames >= CONCOURSE_FRAMES) Kelvo_RequestQuit();
}

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ClosedWindowProgram, ClosingTheWindowOrASigtermKeepsTheNewPilotForTheNextStart)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    const struct {
        const char *what;
        How how;
    } ways[] = {{"the window closed", WINDOW_CLOSED}, {"a SIGTERM", SIGTERM_SENT}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        velmora_test::FreshUserData user;
        const std::string folder = std::string(getenv("XDG_DATA_HOME")) + "/Ostrevan/Velmora";
        walk = CloseWalk{};
        walk.how = way.how;
        EXPECT_EQ(run.Run(FirstStart, &walk.steps, MAX_FRAMES), 0) << run.errors();
        ASSERT_TRUE(run.EndedWithinFrames(
            walk.steps, "the first start, " + std::to_string(walk.steps.name_frames) + " name frames"));
        ASSERT_EQ(walk.closed, 1) << "the first start never reached the concourse";
        EXPECT_NE(ReadText(folder + "/config.cfg").find("lastpilot Nova\n"), std::string::npos)
            << "config.cfg names the pilot";

        const How how = walk.how;
        walk = CloseWalk{};
        walk.how = how;
        EXPECT_EQ(run.Run(SecondStart, &walk.steps, MAX_FRAMES), 0) << run.errors();
        ASSERT_TRUE(run.EndedWithinFrames(walk.steps, "the second start"));
        EXPECT_EQ(walk.asked, 0) << "the second start asked for a name again";
        EXPECT_EQ(walk.pilot, "Nova") << "it goes into the concourse with the pilot";
        std::string pilots;
        for (const auto &e : fs::directory_iterator(folder))
            if (e.path().extension() == ".plt") pilots += e.path().filename().string() + " ";
        EXPECT_EQ(pilots, "Nova0.plt ") << "one pilot file, no second one of the same name";
    }
}

}  // namespace
