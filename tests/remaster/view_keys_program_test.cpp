// The program on demo data, as a new user starts it: the front end shows the classic frame, and
// F5 and F2 switch the view mode, each switch logged once.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform/input.h"
#include "platform/kelvo.h"
#include "support/program_walk.h"

namespace {

// Frames of the script, and the key pressed in each (0 none); the program is asked to quit at
// the end, so the run ends by itself.
const SDL_Scancode keys[] = {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F5, SDL_SCANCODE_UNKNOWN,
                             SDL_SCANCODE_F5,      SDL_SCANCODE_F2,      SDL_SCANCODE_F2, SDL_SCANCODE_UNKNOWN};
struct {
    velmora_test::WalkSteps steps;
    size_t frame;
} walk;

void ViewKeysFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&walk.steps, in)) return;
    if (walk.frame < sizeof keys / sizeof keys[0]) {
        if (keys[walk.frame]) velmora_test::PressKey(in, keys[walk.frame]);
    } else {
        Kelvo_RequestQuit();
    }
    ++walk.frame;
}

TEST(ViewKeysProgram, F5AndF2SwitchTheViewOnDemoData)
{
    velmora_test::ProgramWalk program;
    ASSERT_TRUE(program.ok()) << program.error();
    walk = {};
    const int code = program.Run(ViewKeysFrame, &walk.steps, 600, {"skipintro"});
    ASSERT_TRUE(program.EndedWithinFrames(walk.steps, "frame " + std::to_string(walk.frame) + " of the script"));
    EXPECT_EQ(code, 0);
    EXPECT_GE(walk.frame, sizeof keys / sizeof keys[0]) << "the script ran to its end";
    EXPECT_EQ(program.log().Count("view mode: CLASSIC"), 1);
    EXPECT_EQ(program.log().Count("view mode: HD"), 2);
    EXPECT_EQ(program.log().Count("view mode: SPLIT"), 1);
    EXPECT_EQ(program.log().Count("fatal"), 0);
}

}  // namespace
