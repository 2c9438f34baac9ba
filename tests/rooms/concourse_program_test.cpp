// The program on the demo data as a new user starts it, in a window on a private display and on
// scripted input frame by frame: the intro (a key in the first movie skips all three), the
// pilot-name prompt typed into, then the concourse with its backdrop, doors and stars.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "frontend/frontend_dialog.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "host/main.h"
#include "host/movie.h"
#include "host/movie_task.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "rooms/concourse.h"
#include "rooms/frontend_bootstrap.h"
#include "rooms/rooms.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

struct Walk {
    uint64_t deadline_ns;
    int frames, movie_was_active, movies_started, movie_frames, skip_pressed;
    int name_frames, concourse_frames, concourse_with_backdrop;
    int ended_by_deadline;
    char typed_name[PILOT_NAME_BYTES + 1];
};
Walk walk;

const int kMaxFrames = 20000;

uint64_t WalkBeginFrame()
{
    KelvoInputState *in = &g_kelvo.input;
    velmora_test::ClearWalkInput(in);
    ++walk.frames;
    if (walk.frames > kMaxFrames || SDL_GetTicksNS() > walk.deadline_ns) {
        walk.ended_by_deadline = 1;
        Kelvo_RequestQuit();
        return 16667;
    }
    const int movie = QorMovieTask_IsActive();
    walk.movies_started += movie && !walk.movie_was_active;
    walk.movie_was_active = movie;
    if (movie) {
        // Past the movie's first frames, which ignore keys.
        if (g_movieFrameNumber > 6 && !walk.skip_pressed) {
            velmora_test::PressKey(in, SDL_SCANCODE_SPACE);
            walk.skip_pressed = 1;
        }
        walk.movie_frames++;
        return 16667;
    }
    if (velmora_test::PilotNamePromptOpen()) {
        velmora_test::AnswerPilotNamePrompt(in, &walk.name_frames, "Nova");
        return 16667;
    }
    if (g_screenStates[0].update == Concourse_Update && !FrontendScreen_IsModalActive() && g_pilotData.bytes[0]) {
        walk.concourse_frames++;
        walk.concourse_with_backdrop += FrontImage_ResourceExists("concourse") && FrontImage_ResourceExists("tourdoor");
        if (walk.concourse_frames >= 60) {
            memcpy(walk.typed_name, g_pilotData.bytes, PILOT_NAME_BYTES);
            Kelvo_RequestQuit();
        }
    }
    return 16667;
}
const QorFrameOps walk_frame_ops = {WalkBeginFrame, velmora_test::WalkInput, velmora_test::WalkPresent,
                                    velmora_test::WalkWait, velmora_test::WalkWait};

TEST(ConcourseProgram, NewUserWalksFromTheIntroThroughThePilotNameToTheConcourse)
{
    velmora_test::TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    // A display of the test's own: the GPU device needs a real window surface.
    velmora_test::PrivateDisplay display(VELMORA_WALK_SCREEN);
    ASSERT_TRUE(display.ok()) << display.error();
    memset(&walk, 0, sizeof walk);
    walk.deadline_ns = SDL_GetTicksNS() + (uint64_t)(velmora_test::ScaledSeconds(60) * 1e9);
    QorEntry_SetFrameOps(&walk_frame_ops);
    velmora_test::LogCapture log;
    const int code = velmora_test::RunMain({"--game-data", data.path()});
    QorEntry_SetFrameOps(nullptr);
    std::string errors;
    for (const velmora_test::LogCapture::Line &line : log.lines)
        if (line.priority >= SDL_LOG_PRIORITY_ERROR) errors += line.text + "\n";
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(walk.ended_by_deadline, 0) << "timed out after " << walk.frames << " frames: " << walk.movies_started
                                         << " movies, " << walk.name_frames << " frames of the name prompt, "
                                         << walk.concourse_frames << " of the concourse";
    EXPECT_EQ(walk.movies_started, 1) << "a key in the first intro movie skips all three";
    EXPECT_EQ(walk.skip_pressed, 1);
    EXPECT_GT(walk.name_frames, 200) << "the new pilot was asked for a name";
    EXPECT_STREQ(walk.typed_name, "Nova");
    EXPECT_GE(walk.concourse_frames, 60);
    EXPECT_EQ(walk.concourse_with_backdrop, walk.concourse_frames) << "every concourse frame had its pictures";
    EXPECT_EQ(log.Count("Failed to load selected tour mission"), 0);
    EXPECT_EQ(log.Count("qor.assets", SDL_LOG_PRIORITY_ERROR), 0);
}

}  // namespace
