// The program's entry end to end: start-up, the frame loop, shutdown and exit codes.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "formats/file_tree.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "host/frontend_task.h"
#include "host/main.h"
#include "host/port.h"
#include "host/presentation.h"
#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/render_backend.h"
#include "platform/time.h"
#include "platform/window.h"
#include "remaster/flight/flight.h"
#include "remaster/ui/frontend.h"
#include "remaster/ui/qor_remaster.h"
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

TEST(Entry, ProgramBinaryPrintsItsUsageForHelpAndStartsNothing)
{
    std::string output;
    EXPECT_EQ(RunCommand({velmora_test::BinaryDir() + "/velmora", "--help"}, &output), 0);
    EXPECT_EQ(output.rfind("usage: velmora", 0), 0u) << output;
    EXPECT_NE(output.find("--game-data"), std::string::npos) << output;
    EXPECT_EQ(output.find("kelvo:"), std::string::npos) << "the platform must not have started: " << output;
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

// The front end boots straight into the concourse on the demo data, in a real window, with every
// boot resource of the demo found: no image list, font, picture or table fails to load.
TEST(Entry, FrontEndBootsOnTheDemoDataWithEveryBootResource)
{
    TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    velmora_test::PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    g_frameCounter = 0;
    // A generous deadline: the boot loads every list, picture and table of the demo.
    velmora_test::ProgramCloser closer(
        "three front-end frames", [] { return __atomic_load_n(&g_frameCounter, __ATOMIC_ACQUIRE) >= 3; }, 60, 60);
    LogCapture log;
    int code = RunMain({"--game-data", data.path(), "skipintro"});
    closer.Finish();
    EXPECT_TRUE(closer.was_ready());
    EXPECT_EQ(code, 0);
    EXPECT_EQ(log.Count("qor.assets", SDL_LOG_PRIORITY_ERROR), 0);
    std::string failed;
    for (const LogCapture::Line &l : log.lines)
        if (l.text.find("Failed") != std::string::npos) failed += l.text + "\n";
    EXPECT_EQ(log.Count("Failed"), 0) << failed;
    EXPECT_NE(g_frontendMission, nullptr) << "the boot loading ran";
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
    int out = -1;
    int pid = velmora_test::StartProgram({"--game-data", data.path()}, &out);
    ASSERT_GT(pid, 0);
    // The last start-up line comes just before the frame loop; quit once it is there.
    std::string output;
    EXPECT_TRUE(velmora_test::ReadUntil(out, &output, "mouse flight control", 20))
        << "the program's last start-up line did not come within its deadline: " << output;
    SDL_Delay(200);
    kill(pid, SIGTERM);
    velmora_test::ReadUntil(out, &output, "", 20);
    close(out);
    EXPECT_EQ(velmora_test::WaitForChild(pid, "the program after SIGTERM", 20), 0) << output;
}

// The frame loop on scripted frames: which keys each frame holds and presses, and whether the
// previous frame ran the game's tick (the host clock moved) or was a paused frame.
struct ScriptedFrame {
    const char *what;
    std::vector<SDL_Scancode> held, pressed;
    bool ticks;  // this frame runs the game's tick
};

struct FrameScript {
    std::vector<ScriptedFrame> frames;
    size_t frame = 0;            // frames begun so far
    size_t fail_present_at = 0;  // presents from this frame on fail; 0 never
    std::vector<uint64_t> clock_at_begin;
    std::vector<uint32_t> window_mode_after;
    bool deadline_hit = false;
};
FrameScript script;

uint64_t ScriptedBeginFrame()
{
    script.clock_at_begin.push_back(QorTime_GetElapsedUs());
    // As the platform's own frame start does: the layers of the last frame are gone.
    Kelvo_ClearRenderSubmissions();
    KelvoInputState *in = &g_kelvo.input;
    memset(in->key_held, 0, sizeof in->key_held);
    memset(in->key_pressed, 0, sizeof in->key_pressed);
    in->focused = 1;
    in->window_width = 640;
    in->window_height = 480;
    // A loop that never stops on its own ends here instead of hanging the test.
    if (script.frame >= script.frames.size() + 50) {
        script.deadline_hit = true;
        Kelvo_RequestQuit();
    } else if (script.frame < script.frames.size()) {
        for (SDL_Scancode key : script.frames[script.frame].held) in->key_held[key] = 1;
        for (SDL_Scancode key : script.frames[script.frame].pressed) {
            in->key_held[key] = 1;
            in->key_pressed[key] = 1;
        }
    }
    ++script.frame;
    return 10000;
}

KelvoInputState *ScriptedInput() { return &g_kelvo.input; }

// From that frame on every present fails (a frame that draws nothing new presents nothing).
int ScriptedPresent() { return !script.fail_present_at || script.frame < script.fail_present_at; }

void ScriptedWait(uint64_t) {}

const QorFrameOps scripted_frame_ops = {ScriptedBeginFrame, ScriptedInput, ScriptedPresent, ScriptedWait, ScriptedWait};

// The front end runs 24 frames a second; a loop that comes round sooner (a short sleep, an
// event) finds its next frame not due and draws and presents nothing until it is.
struct WaitCount {
    int iterations, frames_ran, presents;
};
WaitCount wait_count;

uint64_t ShortBeginFrame()
{
    Kelvo_ClearRenderSubmissions();
    KelvoInputState *in = &g_kelvo.input;
    in->focused = 1;
    in->window_width = 640;
    in->window_height = 480;
    wait_count.frames_ran += g_qorFrontendFrameRan;
    if (++wait_count.iterations > 400) Kelvo_RequestQuit();
    return 4000;  // a tenth of the front end's frame
}
int CountedPresent() { return ++wait_count.presents, 1; }
const QorFrameOps short_frame_ops = {ShortBeginFrame, ScriptedInput, CountedPresent, ScriptedWait, ScriptedWait};

TEST(Entry, AFrontEndWaitingForItsNextFrameIsNotDrawnAgain)
{
    TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    wait_count = WaitCount{};
    QorEntry_SetFrameOps(&short_frame_ops);
    const int code = velmora_test::RunMain({"--game-data", data.path(), "skipintro"});
    QorEntry_SetFrameOps(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_GE(wait_count.frames_ran, 20) << "the front end ran its frames";
    EXPECT_LE(wait_count.presents, wait_count.frames_ran + 1)
        << wait_count.presents << " presents for " << wait_count.frames_ran << " front-end frames in "
        << wait_count.iterations << " rounds of the loop";
}

// A front end that lost the focus shows a still picture: once the paused frame is on screen,
// the loop neither presents again nor draws another HD front-end picture until the focus returns.
struct FocusLoss {
    int iterations, unfocused_iterations, frames_ran, hd_renders, presents;
    int hd_renders_while_unfocused, presents_while_unfocused, frames_after_focus_returned;
    bool unfocused;
};
FocusLoss focus_loss;
const int UNFOCUSED_ROUNDS = 40;

uint64_t FocusLossBeginFrame()
{
    Kelvo_ClearRenderSubmissions();
    KelvoInputState *in = &g_kelvo.input;
    in->window_width = 640;
    in->window_height = 480;
    FocusLoss *f = &focus_loss;
    f->frames_ran += g_qorFrontendFrameRan;
    if (!f->unfocused && f->unfocused_iterations == 0 && f->frames_ran >= 3 && QorPort_EverHadFocus())
        f->unfocused = true;
    else if (f->unfocused && ++f->unfocused_iterations >= UNFOCUSED_ROUNDS)
        f->unfocused = false;
    else if (!f->unfocused && f->unfocused_iterations > 0 && g_qorFrontendFrameRan)
        ++f->frames_after_focus_returned;
    in->focused = f->unfocused ? 0 : 1;
    if (++f->iterations > 600 || f->frames_after_focus_returned >= 3) Kelvo_RequestQuit();
    return 10000;
}
int FocusLossPresent()
{
    ++focus_loss.presents;
    if (focus_loss.unfocused) ++focus_loss.presents_while_unfocused;
    return 1;
}
const QorFrameOps focus_loss_frame_ops = {FocusLossBeginFrame, ScriptedInput, FocusLossPresent, ScriptedWait,
                                          ScriptedWait};

KelvoTexture *CountedFrontendRender(KelvoCommandBuffer *cb, const QorSnapshot *snapshot, QorRemasterAssets *assets,
                                    int32_t width, int32_t height)
{
    ++focus_loss.hd_renders;
    if (focus_loss.unfocused) ++focus_loss.hd_renders_while_unfocused;
    return QorRemasterFrontend_Render(cb, snapshot, assets, width, height);
}

TEST(Entry, AFrontEndWithoutTheFocusKeepsItsStillPictureWithoutDrawingIt)
{
    TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    focus_loss = FocusLoss{};
    QorEntry_SetFrameOps(&focus_loss_frame_ops);
    // The real services with the front end's picture counted.
    QorRemasterHostOps counted_remaster_ops = *QorRemaster_RealHostOps();
    counted_remaster_ops.render_frontend = CountedFrontendRender;
    QorRemaster_SetHostOps(&counted_remaster_ops);
    const int code = velmora_test::RunMain({"--game-data", data.path(), "skipintro"});
    QorRemaster_SetHostOps(nullptr);
    QorEntry_SetFrameOps(nullptr);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(focus_loss.unfocused_iterations, UNFOCUSED_ROUNDS) << "the window never lost the focus";
    EXPECT_GE(focus_loss.frames_after_focus_returned, 3) << "the front end did not run again with the focus back";
    EXPECT_GE(focus_loss.hd_renders, 3) << "the HD front end drew no pictures at all";
    EXPECT_LE(focus_loss.presents_while_unfocused, 1)
        << "presents in " << UNFOCUSED_ROUNDS << " rounds without the focus";
    EXPECT_LE(focus_loss.hd_renders_while_unfocused, 1)
        << "HD front-end pictures drawn in " << UNFOCUSED_ROUNDS << " rounds without the focus";
}

// The four window-level toggles make their frame a paused frame, so their keys never reach the
// game; the pause holds the host clock until it is toggled off. A failed present ends the
// program with exit code 1.
TEST(Entry, WindowTogglesSkipTheGameTickAndAFailedPresentEndsWith1)
{
    TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    const SDL_Scancode alt = SDL_SCANCODE_LALT, ctrl = SDL_SCANCODE_RCTRL, gui = SDL_SCANCODE_LGUI;
    script = FrameScript{};
    script.frames = {
        {"plain frame", {}, {}, true},
        {"Alt+Return toggles full screen", {alt}, {SDL_SCANCODE_RETURN}, false},
        {"Alt+keypad Enter toggles it back", {SDL_SCANCODE_RALT}, {SDL_SCANCODE_KP_ENTER}, false},
        {"Return without Alt reaches the game", {}, {SDL_SCANCODE_RETURN}, true},
        {"GUI+P pauses", {gui}, {SDL_SCANCODE_P}, false},
        {"paused", {}, {}, false},
        {"still paused", {}, {SDL_SCANCODE_SPACE}, false},
        {"GUI+P resumes", {SDL_SCANCODE_RGUI}, {SDL_SCANCODE_P}, false},
        {"running again", {}, {}, true},
        {"Ctrl+Alt+M toggles the mouse capture", {ctrl, alt}, {SDL_SCANCODE_M}, false},
        {"Ctrl+Alt+L outside a flight is an ordinary frame", {ctrl, alt}, {SDL_SCANCODE_L}, true},
        {"M without Ctrl+Alt reaches the game", {alt}, {SDL_SCANCODE_M}, true},
        {"last frame", {}, {}, true},
    };
    script.fail_present_at = script.frames.size() + 1;  // the frame after the script
    QorEntry_SetFrameOps(&scripted_frame_ops);
    velmora_test::ScriptedDialogs dialogs;
    dialogs.PushButton(0);  // the renderer error's box
    LogCapture log;
    int code = velmora_test::RunMain({"--game-data", data.path(), "skipintro"});
    QorEntry_SetFrameOps(nullptr);
    ASSERT_FALSE(script.deadline_hit) << "the failed present did not end the frame loop";
    EXPECT_EQ(code, 1) << "a failed present ends the program with exit code 1";
    // The first frame after the script that presents (one that draws something new) ends it.
    ASSERT_GE(script.clock_at_begin.size(), script.frames.size() + 1);
    for (size_t i = 0; i < script.frames.size(); ++i) {
        bool ticked = script.clock_at_begin[i + 1] != script.clock_at_begin[i];
        EXPECT_EQ(ticked, script.frames[i].ticks) << script.frames[i].what;
    }
    EXPECT_EQ(log.Count("qor: paused"), 1);
    EXPECT_EQ(log.Count("qor: resumed"), 1);
    EXPECT_EQ(log.Count("qor: mouse released to OS"), 1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.boxes[0].message.find("frame presentation"), std::string::npos) << dialogs.boxes[0].message;
}

}  // namespace
