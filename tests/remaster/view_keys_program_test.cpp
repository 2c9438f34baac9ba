// The program on demo data, as a new user starts it: the front end shows the classic frame, and
// F5 and F2 switch the view mode, each switch logged once.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include "host/main.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::TempDir;

// Frames of the script, and the key pressed in each (0 none); the program is asked to quit at
// the end, so the run ends by itself.
const SDL_Scancode keys[] = {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F5, SDL_SCANCODE_UNKNOWN,
                             SDL_SCANCODE_F5,      SDL_SCANCODE_F2,      SDL_SCANCODE_F2, SDL_SCANCODE_UNKNOWN};
size_t frame;

uint64_t ScriptedBeginFrame()
{
    Kelvo_ClearRenderSubmissions();
    KelvoInputState *in = &g_kelvo.input;
    memset(in->key_held, 0, sizeof in->key_held);
    memset(in->key_pressed, 0, sizeof in->key_pressed);
    in->focused = 1;
    in->window_width = 1920;
    in->window_height = 1080;
    if (frame < sizeof keys / sizeof keys[0]) {
        if (keys[frame]) in->key_pressed[keys[frame]] = in->key_held[keys[frame]] = 1;
    } else {
        Kelvo_RequestQuit();
    }
    ++frame;
    return 16667;
}
KelvoInputState *ScriptedInput() { return &g_kelvo.input; }
int ScriptedPresent() { return Kelvo_Present(); }
void ScriptedWait(uint64_t) {}
const QorFrameOps scripted_frame_ops = {ScriptedBeginFrame, ScriptedInput, ScriptedPresent, ScriptedWait, ScriptedWait};

TEST(ViewKeysProgram, F5AndF2SwitchTheViewOnDemoData)
{
    TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    velmora_test::PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    frame = 0;
    QorEntry_SetFrameOps(&scripted_frame_ops);
    LogCapture log;
    int code = velmora_test::RunMain({"--game-data", data.path(), "skipintro"});
    QorEntry_SetFrameOps(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_GE(frame, sizeof keys / sizeof keys[0]) << "the script ran to its end";
    EXPECT_EQ(log.Count("view mode: CLASSIC"), 1);
    EXPECT_EQ(log.Count("view mode: HD"), 2);
    EXPECT_EQ(log.Count("view mode: SPLIT"), 1);
    EXPECT_EQ(log.Count("fatal"), 0);
}

}  // namespace
