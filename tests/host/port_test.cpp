// The port's choice of task per frame, the scene kinds it reports and its focus bookkeeping.
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#ifdef __linux__
#endif
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "formats/abp_writer.h"
#include "formats/file_tree.h"
#include "formats/game_text_writer.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "host/frontend_task.h"
#include "host/main.h"
#include "host/port.h"
#include "host/presentation.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot.h"
#include "legacy_api/config.h"
#include "options/controller_mapping.h"
#include "options/game_config.h"
#include "options/mouse_flight.h"
#include "options/winmm_joystick_provider.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/rooms.h"
#include "support/test_support.h"
#include "support/thread_cpu.h"

namespace {

struct FakeTasks {
    int movie_active, movie_ends_in_tick, movie_starts_in_tick;
    int flight_active, flight_complete, flight_result, modal, modal_keeps_frame, loading;
    int movie_ticks, flight_ticks, end_frames, flight_shutdowns;
    int last_suppressed;
};
FakeTasks fake;

QorPortTaskOps fake_ops = {
    [] {},
    [] { return fake.movie_active; },
    [] {
        fake.movie_ticks++;
        if (fake.movie_ends_in_tick) fake.movie_active = 0;
    },
    [] {},
    []() -> uint64_t { return 1111; },
    [] {},
    [] { return fake.flight_active; },
    [] { fake.flight_ticks++; },
    [] { return fake.flight_complete; },
    [] {
        fake.flight_shutdowns++;
        fake.flight_active = 0;
        return fake.flight_result;
    },
    []() -> uint64_t { return 2222; },
    [] { return fake.modal; },
    [] { return fake.modal_keeps_frame ? 0 : 1; },
    []() -> uint64_t { return 3333; },
    [] { return fake.loading; },
    [](int suppressed) { fake.last_suppressed = suppressed; },
    [] { fake.end_frames++; },
};

class Port : public ::testing::Test {
   protected:
    void SetUp() override
    {
        memset(&fake, 0, sizeof fake);
        File_ClearFatalError();
        // A game-data folder with the string table and the font the port needs, and no sprite catalogue.
        ASSERT_TRUE(formats::WriteText(data.path(), "strings.txt",
                                       formats::JoinLines(formats::GameStringsLines(std::string(221, 'm')))));
        ASSERT_TRUE(formats::WriteFile(data.path(), "times20.abp", formats::AbpFont({}, 1, 20)));
        // An empty tour list: without one the concourse would ask whether to look for it again.
        ASSERT_TRUE(formats::WriteText(data.path(), "missions/mission.lst", ""));
        ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, data.path().c_str()));
        QorPort_SetTaskOps(&fake_ops);
        QorPort_SetCommandLine("skipintro");
        ASSERT_EQ(QorPort_Init(nullptr, 0), 1);
        // A named pilot: the concourse runs its frames instead of opening the name prompt.
        memcpy(g_pilotData.bytes, "Ace", 4);
        g_kelvo.input.focused = 1;
    }
    void TearDown() override
    {
        QorPort_Shutdown();
        QorPort_SetTaskOps(nullptr);
        memset(&g_kelvo.input, 0, sizeof g_kelvo.input);
    }
    velmora_test::LogCapture log;
    velmora_test::TempDir data;
};

TEST_F(Port, OneTaskPerFrameWithItsSceneKind)
{
    struct Case {
        const char *what;
        int movie, flight, modal, modal_keeps, loading;
        int scene, movie_ticks, flight_ticks, frontend_ran;
    } cases[] = {
        {"front end", 0, 0, 0, 0, 0, QOR_SCENE_FRONTEND, 0, 0, 1},
        {"movie over the front end", 1, 0, 0, 0, 0, QOR_SCENE_MOVIE, 1, 0, 0},
        {"movie over a flight", 1, 1, 0, 0, 0, QOR_SCENE_MOVIE, 1, 0, 0},
        {"flight", 0, 1, 0, 0, 0, QOR_SCENE_FLIGHT, 0, 1, 0},
        {"flight loading screen", 0, 1, 0, 0, 1, QOR_SCENE_FLIGHT_LOADING, 0, 1, 0},
        {"modal that keeps the frame", 0, 1, 1, 1, 0, QOR_SCENE_FLIGHT_MODAL, 0, 0, 0},
        {"modal that lets the flight tick", 0, 1, 1, 0, 0, QOR_SCENE_FLIGHT_MODAL, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        memset(&fake, 0, sizeof fake);
        fake.movie_active = c.movie;
        fake.flight_active = c.flight;
        fake.modal = c.modal;
        fake.modal_keeps_frame = c.modal_keeps;
        fake.loading = c.loading;
        g_qorFrontendNextFrameElapsedUs = 0;
        int32_t frames_before = g_frameCounter;
        QorPort_Tick(50000);
        EXPECT_EQ(QorSnapshot_Current()->scene_kind, c.scene);
        EXPECT_EQ(fake.movie_ticks, c.movie_ticks);
        EXPECT_EQ(fake.flight_ticks, c.flight_ticks);
        EXPECT_EQ(g_frameCounter - frames_before, c.frontend_ran);
        EXPECT_EQ(fake.end_frames, c.movie ? 0 : 1) << "a movie frame closes no classic frame";
    }
}

TEST_F(Port, FrontEndFramesFeedTheBridgeAndFlightFramesPumpTheMouse)
{
    g_kelvo.input.key_held[SDL_SCANCODE_A] = 1;
    QorPort_Tick(16000);
    EXPECT_EQ(KeyState[65], 0x80) << "the front end's key state comes from the snapshot";
    g_kelvo.input.key_held[SDL_SCANCODE_A] = 0;

    QorModernInputOptions o = {};
    o.mouse_flight = 1;
    o.mouse_sensitivity = 5;
    QorMouseFlight_SetOptions(&o);
    g_kelvo.relative_mouse_mode = 1;
    g_kelvo.input.mouse_in_canvas = 1;
    g_kelvo.input.frame_number = 77;
    fake.flight_active = 1;
    QorPort_Tick(16000);
    EXPECT_EQ(g_mouseFlight.last_frame, 77u) << "the flight frame pumps the mouse once";
    EXPECT_EQ(g_mouseFlight.active, 1);
    o.mouse_flight = 0;
    QorMouseFlight_SetOptions(&o);
    g_kelvo.relative_mouse_mode = 0;
}

// A change of the selected controller is noticed at the start of the tick and brings that
// controller's profile actions into the settings record; no change, no copy.
TEST_F(Port, ControllerChangeCopiesTheSelectedProfilesActions)
{
    EXPECT_EQ(g_joystick_source, QorWinmmJoystick_Source);
    EXPECT_EQ(g_rumble_provider_set, 1);
    QorControllerOptions options = {};
    options.joystick.pov = -1;
    options.joystick.actions[5] = 555;
    options.gamepad.actions[5] = 11;
    QorControllerMapping_SetOptions(&options);
    QorControllerMapping_ConsumeSelectionChange();
    KelvoControllerState &slot = g_kelvo.input.controllers[0];
    slot.connected = 1;
    slot.kind = KELVO_CONTROLLER_JOYSTICK;
    slot.instance_id = 4001;
    slot.axis_count = 4;
    slot.button_count = 8;

    QorPort_Tick(10000);
    EXPECT_EQ(g_gameConfig.button_actions[5], 555);
    g_gameConfig.button_actions[5] = 0;
    QorPort_Tick(10000);
    EXPECT_EQ(g_gameConfig.button_actions[5], 0) << "the same controller: nothing copied";
    slot.kind = KELVO_CONTROLLER_GAMEPAD;
    slot.instance_id = 4002;
    QorPort_Tick(10000);
    EXPECT_EQ(g_gameConfig.button_actions[5], 11);
    EXPECT_EQ(log.Count("qor.input: Active controller changed from 4001 to 4002"), 1);
    QorControllerMapping_SetOptions(nullptr);
    memset(&slot, 0, sizeof slot);
    QorControllerMapping_ConsumeSelectionChange();
}

// A front-end screen on the flight's larger surfaces (the loading screen) is shown as large as
// the front end's own screens: its 640 x 480 picture in their middle lands on the 4:3 frame.
TEST_F(Port, FrontEndScreensOnFlightSurfacesFillTheClassicFrame)
{
    const KelvoRect s = QorPresentation_ClassicSafeFrame();
    const struct {
        int32_t width, height;
    } sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1600, 1200}};
    for (const auto &z : sizes) {
        g_presentBlitX = (z.width - 640) >> 1, g_presentBlitY = (z.height - 480) >> 1;
        const KelvoRect r = QorPort_Dx5PresentationRect(nullptr, z.width, z.height);
        // Where the picture's corners land, in the frame's units.
        const int64_t x0 = r.x + (int64_t)r.w * g_presentBlitX / z.width;
        const int64_t y0 = r.y + (int64_t)r.h * g_presentBlitY / z.height;
        const int64_t x1 = r.x + (int64_t)r.w * (g_presentBlitX + 640) / z.width;
        const int64_t y1 = r.y + (int64_t)r.h * (g_presentBlitY + 480) / z.height;
        EXPECT_NEAR((double)x0, s.x, 1.0) << z.width;
        EXPECT_NEAR((double)y0, s.y, 1.0) << z.width;
        EXPECT_NEAR((double)x1, s.x + s.w, 2.0) << z.width;
        EXPECT_NEAR((double)y1, s.y + s.h, 2.0) << z.width;
    }
    g_presentBlitX = g_presentBlitY = 0;
    const KelvoRect flight = QorPort_Dx5PresentationRect(nullptr, 1024, 768);
    EXPECT_EQ(flight.w, s.w) << "the flight's own frame fills the frame whole";
    EXPECT_EQ(flight.x, s.x);
}

TEST_F(Port, MovieChangesDuringTheFrameSuppressEndFrame)
{
    fake.movie_active = 1;
    fake.movie_ends_in_tick = 1;
    QorPort_Tick(16000);
    EXPECT_EQ(fake.end_frames, 0);
    QorPort_Tick(16000);
    EXPECT_EQ(fake.end_frames, 1);
}

TEST_F(Port, FlightResultTwoEndsTheGameWithExitCode0)
{
    fake.flight_active = 1;
    fake.flight_complete = 1;
    fake.flight_result = 2;
    EXPECT_EQ(QorPort_ShouldQuit(), 0);
    QorPort_Tick(16000);
    EXPECT_EQ(fake.flight_shutdowns, 1);
    EXPECT_EQ(QorPort_ShouldQuit(), 1);
    EXPECT_EQ(QorPort_GetExitCode(), 0);
}

TEST_F(Port, WakeDelayFollowsTheActiveTask)
{
    fake.movie_active = 1;
    EXPECT_EQ(QorPort_NextWakeDelayUs(), 1111u);
    fake.movie_active = 0;
    fake.flight_active = 1;
    EXPECT_EQ(QorPort_NextWakeDelayUs(), 2222u);
    fake.modal = 1;
    EXPECT_EQ(QorPort_NextWakeDelayUs(), 3333u);
}

TEST_F(Port, LosingFocusStopsTheFrontEndAndTheClock)
{
    QorPort_Tick(50000);
    uint64_t clock = QorTime_GetElapsedUs();
    int32_t frames = g_frameCounter;
    g_kelvo.input.focused = 0;
    QorPort_Tick(50000);
    QorPort_Tick(50000);
    EXPECT_EQ(QorTime_GetElapsedUs(), clock);
    EXPECT_EQ(g_frameCounter, frames);
    g_kelvo.input.focused = 1;
    QorPort_Tick(50000);
    EXPECT_EQ(g_frameCounter, frames + 1) << "the first frame after focus returns runs at once";
}

// The room sees the flag in its frame; the frame clears it.
int32_t g_reactivatedSeen;

TEST_F(Port, RegainingFocusMarksTheFrontEndReactivated)
{
    g_screenStates[0].update = [](int32_t) {
        g_reactivatedSeen = g_frontendDisplayReactivated;
        return 0;
    };
    QorPort_Tick(50000);
    g_reactivatedSeen = 0;
    g_kelvo.input.focused = 0;
    QorPort_Tick(50000);
    EXPECT_EQ(g_reactivatedSeen, 0) << "losing focus reactivates nothing";
    g_kelvo.input.focused = 1;
    QorPort_Tick(50000);
    EXPECT_EQ(g_reactivatedSeen, 1);
    EXPECT_EQ(g_frontendDisplayReactivated, 0) << "the frame clears the flag";
    g_reactivatedSeen = -1;
    QorPort_Tick(50000);
    EXPECT_EQ(g_reactivatedSeen, 0) << "only the first frame back is a reactivation";
}

TEST_F(Port, PendingLaunchWakesTheNextFrameAtOnce)
{
    g_qorFrontendNextFrameElapsedUs = QorTime_GetElapsedUs() + 30000;
    EXPECT_EQ(QorPort_NextWakeDelayUs(), 30000u);
    g_frontendFlightPendingLaunch = 1;
    EXPECT_EQ(QorPort_NextWakeDelayUs(), 0u);
    // The front end's tick hands the launch over; the wait is the front end's again.
    QorPort_Tick(50000);
    EXPECT_EQ(g_frontendFlightPendingLaunch, 0);
    g_frontendFlightPendingLaunch = 0;
}

TEST_F(Port, FocusLostBeforeTheWindowEverHadItDoesNotPause)
{
    QorPort_Shutdown();
    ASSERT_EQ(QorPort_Init(nullptr, 0), 1);
    memcpy(g_pilotData.bytes, "Ace", 4);
    g_kelvo.input.focused = 0;
    int32_t frames = g_frameCounter;
    QorPort_Tick(50000);
    EXPECT_EQ(QorPort_EverHadFocus(), 0);
    EXPECT_EQ(g_frameCounter, frames + 1);
}

TEST_F(Port, ClassicFlightFrameSuppressedOnlyWhileTheHdViewShowsTheFlight)
{
    fake.flight_active = 1;
    QorPort_SetClassicFlightRenderingEnabled(0);
    QorPort_PausedFrame();
    EXPECT_EQ(fake.last_suppressed, 1);
    fake.modal = 1;
    QorPort_PausedFrame();
    EXPECT_EQ(fake.last_suppressed, 0);
    fake.modal = 0;
    QorPort_SetClassicFlightRenderingEnabled(1);
    QorPort_PausedFrame();
    EXPECT_EQ(fake.last_suppressed, 0);
}

TEST_F(Port, MouseLookToggleQueuesKey175UntilTheStackIsFull)
{
    EXPECT_EQ(QorPort_QueueMouseLookToggle(), 0) << "no flight";
    fake.flight_active = 1;
    g_injectedKeyCount = 0;
    EXPECT_EQ(QorPort_QueueMouseLookToggle(), 1);
    EXPECT_EQ(g_injectedKeyStack[0], 175);
    g_injectedKeyCount = FLIGHT_INJECTED_KEY_STACK;
    EXPECT_EQ(QorPort_QueueMouseLookToggle(), 1);
    EXPECT_EQ(g_injectedKeyCount, FLIGHT_INJECTED_KEY_STACK);
    EXPECT_EQ(log.Count("could not queue cockpit mouse-look toggle: flight key stack is full"), 1);
    g_injectedKeyCount = 0;
}

TEST_F(Port, ClickInsideThePictureRecapturesTheMouse)
{
    fake.flight_active = 1;
    QorPort_ToggleMouseCapture();
    EXPECT_EQ(log.Count("mouse released to OS"), 1);
    g_kelvo.input.buttons_pressed = 1;
    g_kelvo.input.mouse_in_canvas = 0;
    QorPort_Tick(16000);
    EXPECT_EQ(QorPort_IsMouseCaptureSuspended(), 1);
    g_kelvo.input.mouse_in_canvas = 1;
    QorPort_Tick(16000);
    EXPECT_EQ(QorPort_IsMouseCaptureSuspended(), 0);
    EXPECT_EQ(log.Count("mouse captured"), 1);
}

TEST_F(Port, MissingSpriteCatalogueOnlyWarns)
{
    // The test's game-data folder holds no "Resdata.txt"; start-up still succeeded in SetUp.
    int before = log.Count("Failed to load required sprite catalog 'Resdata.txt'");
    EXPECT_EQ(before, 1);
    QorPort_Shutdown();
    ASSERT_EQ(QorPort_Init(nullptr, 0), 1);
    EXPECT_EQ(log.Count("Failed to load required sprite catalog 'Resdata.txt'"), before + 1);
}

// A string table the game cannot read stops start-up with its message (the entry then exits 1).
TEST(PortStrings, BrokenStringTableFailsStartUp)
{
    velmora_test::TempDir data;
    velmora_test::LogCapture log;
    std::vector<std::string> lines = formats::GameStringsLines(std::string(221, 'm'));
    lines.resize(lines.size() / 2);
    ASSERT_TRUE(formats::WriteText(data.path(), "strings.txt", formats::JoinLines(lines)));
    ASSERT_TRUE(KelvoVfs_SetRoot(Kelvo_GetVfs(), KELVO_VFS_ROOT_GAME_DATA, data.path().c_str()));
    QorPort_SetTaskOps(&fake_ops);
    char error[1024] = "";
    EXPECT_EQ(QorPort_Init(error, sizeof error), 0);
    EXPECT_EQ(log.Count("qor.assets: Failed to load game string table 'strings.txt'", SDL_LOG_PRIORITY_ERROR), 1);
    EXPECT_EQ(std::string(error).rfind("The game file \"strings.txt\" is incomplete or damaged: it ends after ", 0), 0u)
        << error;
    EXPECT_NE(std::string(error).find(data.path()), std::string::npos) << "the folder is named: " << error;
    QorPort_SetTaskOps(nullptr);
}

TEST(PortCommandLine, CopiedAndCutToFit)
{
    std::string long_line(2000, 'x');
    QorPort_SetCommandLine(long_line.c_str());
    EXPECT_EQ(strlen(g_cmdLine), 1023u);
    QorPort_SetCommandLine(nullptr);
    EXPECT_STREQ(g_cmdLine, "");
}

TEST(PortUninitialised, TickRunsNoTaskButClosesTheClassicFrame)
{
    memset(&fake, 0, sizeof fake);
    QorPort_SetTaskOps(&fake_ops);
    QorPort_Tick(16000);
    EXPECT_EQ(fake.end_frames, 1);
    EXPECT_EQ(fake.movie_ticks + fake.flight_ticks, 0);
    QorPort_SetTaskOps(nullptr);
}

}  // namespace

// The program on the demo data reaches the front end and runs its frames until the window closes.
namespace {

TEST(PortOnDemoData, FrontEndRunsUntilTheWindowCloses)
{
    velmora_test::PrivateDisplay display;  // the front end pauses while another window has the focus
    ASSERT_TRUE(display.ok()) << display.error();
    velmora_test::TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    g_frameCounter = 0;
    // The intro movies play first; then the concourse (asking the new pilot's name) runs its frames.
    velmora_test::ProgramCloser closer("the concourse and three front-end frames", [] {
        return __atomic_load_n(&g_screenStates[0].update, __ATOMIC_ACQUIRE) == Concourse_Update &&
               __atomic_load_n(&g_frameCounter, __ATOMIC_ACQUIRE) >= 3;
    });
    int code = velmora_test::RunMain({"--game-data", data.path()});
    closer.Finish();
    EXPECT_EQ(code, 0);
    EXPECT_GE(g_frameCounter, 3) << "front-end frames ran";
    EXPECT_EQ(g_screenStates[0].update, Concourse_Update) << "the intro boot handed over to the concourse";
}

}  // namespace

namespace {

int32_t front_end_frames() { return __atomic_load_n(&g_frameCounter, __ATOMIC_ACQUIRE); }

// A second's processor time of the program's own threads since `before`, the software
// rasterizer's workers left out: while nothing is submitted they still wake a few times a second,
// taking up to a quarter of a second in all on a loaded machine. The whole process's time when
// there are no per-thread times.
double program_cpu_seconds_since(const velmora_test::ThreadCpuTimes &before, double process_before)
{
    const velmora_test::ThreadCpuTimes now = velmora_test::ReadThreadCpuTimes();
    if (before.program.empty() || now.program.empty()) return velmora_test::ProcessCpuSeconds() - process_before;
    return velmora_test::CpuSecondsBetween(before.program, now.program);
}

// Once the window has had the focus and loses it, the front end pauses and the program sleeps
// instead of running empty frames; the focus coming back resumes it at once.
TEST(PortOnDemoData, PausedFrontEndSleepsUntilTheFocusReturns)
{
    velmora_test::PrivateDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    velmora_test::TempDir data;
    ASSERT_TRUE(velmora_test::WriteDemoData(data.path()));
    g_frameCounter = 0;
    double cpu_seconds = -1, resume_ms = -1;
    int32_t frames_while_paused = -1;
    std::atomic<bool> scenario_done{false};
    std::thread scenario([&] {
        bool focused = velmora_test::WaitUntil("three front-end frames", 30, [] { return front_end_frames() >= 3; }) &&
                       display.Focus(true) &&
                       velmora_test::WaitUntil("the window's first focus", 5, [] { return QorPort_EverHadFocus(); });
        EXPECT_TRUE(focused) << "the program did not reach the front end with the focus";
        bool paused = focused && display.Focus(false);
        EXPECT_TRUE(paused = paused && velmora_test::WaitUntil("the front end to pause after the focus went", 5,
                                                               [] { return QorPort_IsPaused(); }));
        if (paused) {
            int32_t before = front_end_frames();
            const double cpu_before = velmora_test::ProcessCpuSeconds();
            const velmora_test::ThreadCpuTimes threads_before = velmora_test::ReadThreadCpuTimes();
            SDL_Delay(1000);
            cpu_seconds = program_cpu_seconds_since(threads_before, cpu_before);
            frames_while_paused = front_end_frames() - before;
            uint64_t asked = SDL_GetTicksNS();
            EXPECT_TRUE(display.Focus(true));
            EXPECT_TRUE(velmora_test::WaitUntil("a front-end frame after the focus returned", 1,
                                                [&] { return front_end_frames() > before + frames_while_paused; }));
            resume_ms = (double)(SDL_GetTicksNS() - asked) / 1e6;
        }
        scenario_done = true;
    });
    velmora_test::ProgramCloser closer(
        "the pause and the resume", [&] { return scenario_done.load(); }, 30);
    // Straight to the front end's frames: a movie would keep them from coming back at once.
    int code = velmora_test::RunMain({"--game-data", data.path(), "skipintro"});
    closer.Finish();
    scenario.join();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(frames_while_paused, 0) << "the paused front end ran frames";
    EXPECT_GE(cpu_seconds, 0.0);
    // Waking once a presentation interval takes about 0.04 s a second; a loop that wakes every
    // millisecond takes about 0.12 s, one that spins a whole second.
    EXPECT_LT(cpu_seconds, 0.1) << "a second of pause used this much processor time";
    printf("paused second: %.3f s of processor time; resumed %.1f ms after the focus returned\n", cpu_seconds,
           resume_ms);
}

}  // namespace
