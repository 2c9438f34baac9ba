// The support of the program walks: a walk is bounded by its frames and runs on a clock of its own
// frames, which the mixer follows too; the demo data is made once for each build of its tool.
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/presentation.h"
#include "platform/audio.h"
#include "platform/time.h"
#include "platform/window.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

using velmora_test::g_walkClock;

// The walk's clock in place of the platform's while it lives.
struct WalkClockInPlace {
    const KelvoClockOps *kept;
    WalkClockInPlace()
    {
        velmora_test::StartWalkClock();
        kept = Kelvo_SetClockOps(&velmora_test::g_walkClockOps);
    }
    ~WalkClockInPlace() { Kelvo_SetClockOps(kept); }
};

TEST(WalkClock, FramesSetThePaceSleepsPassAtOnceAndItNeverRunsBack)
{
    WalkClockInPlace clock;
    // The clock starts at 0 with the walk. Ten seconds of frames, however little wall time they
    // took.
    for (int i = 0; i < 600; ++i) velmora_test::AdvanceWalkClock(16667);
    EXPECT_GE(Kelvo_NowUs(), 600u * 16667u);
    EXPECT_LT(Kelvo_NowUs(), 600u * 16667u + 2000000u);

    // A slow frame reads the same time as a fast one: the machine's speed does not reach the
    // program.
    const uint64_t frame_start = Kelvo_NowUs();
    SDL_Delay(60);
    EXPECT_EQ(Kelvo_NowUs(), frame_start);

    // A wait that spins inside one frame still sees time pass, and ends.
    const uint64_t spun_from = Kelvo_NowUs(), wall_from = SDL_GetTicksNS();
    while (Kelvo_NowUs() - spun_from < 15000u && SDL_GetTicksNS() - wall_from < 5000000000ull) {
    }
    EXPECT_GE(Kelvo_NowUs() - spun_from, 15000u) << "the spin ended by the wall clock's guard";

    // The next frame starts where the spin left the clock: it never runs back.
    const uint64_t seen = Kelvo_NowUs();
    velmora_test::AdvanceWalkClock(16667);
    EXPECT_GE(Kelvo_NowUs(), seen);
    EXPECT_LE(Kelvo_NowUs(), seen + 16667u);

    // A sleep on the clock moves it on without waiting.
    const uint64_t before_ns = SDL_GetTicksNS(), before = Kelvo_NowUs();
    velmora_test::g_walkClockOps.sleep_ns(nullptr, 5000000000ull);
    EXPECT_GE(Kelvo_NowUs() - before, 5000000u);
    EXPECT_LT(SDL_GetTicksNS() - before_ns, 1000000000ull);
}

// The mixer without a device takes a stream's sound as the walk's frames go by: a second of
// frames hears a second of sound, whatever the wall clock did meanwhile.
TEST(WalkClock, TheMixerTakesTheSoundOfTheWalksFrames)
{
    WalkClockInPlace clock;
    Kelvo_AudioSetClock(velmora_test::WalkClockNowNs);
    ASSERT_EQ(Kelvo_AudioInitWithoutDevice(1024), 1);
    const std::vector<int16_t> silence(2 * 96000, 0);
    KelvoAudioHandle stream = Kelvo_AudioStreamOpen(48000, 2, KELVO_AUDIO_FORMAT_S16, 96000, 1.0f);
    ASSERT_NE(stream, 0u);
    ASSERT_EQ(Kelvo_AudioStreamWrite(stream, silence.data(), 96000), 96000u);
    Kelvo_AudioStreamPlay(stream);
    for (int i = 0; i < 60; ++i) {
        velmora_test::AdvanceWalkClock(16667);
        velmora_test::MixWalkSound();
    }
    const uint64_t consumed = Kelvo_AudioStreamConsumedFrames(stream);
    EXPECT_GE(consumed, 47000u) << "a second of frames took a second of sound";
    EXPECT_LE(consumed, 56000u);
    EXPECT_GE(Kelvo_AudioStreamAudibleFrames(stream), 45000u);
    Kelvo_AudioStreamClose(stream);
    Kelvo_AudioShutdown();
    Kelvo_AudioSetClock(nullptr);
}

velmora_test::WalkSteps idle;
uint64_t last_frame_us;
void IdleFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&idle, in)) return;
    last_frame_us = Kelvo_NowUs();
    velmora_test::g_walkFrameTimeUs = 1000000;
}

// A walk that does not get where it goes ends when its frames are used up, and says so. Its
// program's clock is the walk's (frames of a second each pass a second each, however little wall
// time they take), and its mixer has no device.
TEST(WalkBudget, AWalkEndsWhenItsFramesAreUsedUp)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    idle = {};
    EXPECT_EQ(run.Run(IdleFrame, &idle, 30), 0) << run.errors();
    EXPECT_EQ(idle.out_of_frames, 1);
    EXPECT_EQ(idle.frames, 31);
    EXPECT_GE(last_frame_us, 29000000u) << "the 30th frame starts 29 frames of a second in";
    EXPECT_EQ(run.log().Count("audio device opened"), 0);
    const ::testing::AssertionResult ended = run.EndedWithinFrames(idle, "in the intro");
    EXPECT_FALSE(ended);
    EXPECT_NE(std::string(ended.message()).find("ran out of its 30 frames (in the intro)"), std::string::npos)
        << ended.message();
}

// What a run's window and canvas were a few frames in.
struct WindowLook {
    velmora_test::WalkSteps steps;
    int32_t window[2], pixels[2], logical[2];
    KelvoRect frame;
};
WindowLook window_look;
void LookAtTheWindow(KelvoInputState *in)
{
    WindowLook &w = window_look;
    if (!velmora_test::NewWalkFrame(&w.steps, in) || w.steps.frames != 20) return;
    Kelvo_GetWindowSize(&w.window[0], &w.window[1]);
    Kelvo_GetPresentationPixelSize(&w.pixels[0], &w.pixels[1]);
    Kelvo_GetLogicalSize(&w.logical[0], &w.logical[1]);
    w.frame = QorPresentation_Frame();
}

// Each run's canvas follows its own window, whatever window the run before had: the walk's input
// reports the window's size, and the presentation frame starts anew with each run. A 4:3 and a
// 16:9 window are both filled, without bars.
TEST(WalkWindow, EachRunsCanvasFollowsTheShapeOfItsOwnWindow)
{
    const struct {
        const char *screen;
        int32_t frame_width;
    } cases[] = {{"640x480x24", 1440}, {"640x480x24", 1440}, {"1280x720x24", 1920}, {"1280x720x24", 1920}};
    for (const auto &c : cases) {
        velmora_test::ProgramWalk run(c.screen);
        ASSERT_TRUE(run.ok()) << run.error();
        window_look = {};
        EXPECT_EQ(run.Run(LookAtTheWindow, &window_look.steps, 30), 0) << run.errors();
        const WindowLook &w = window_look;
        SCOPED_TRACE(std::string(c.screen) + ": window " + std::to_string(w.window[0]) + "x" +
                     std::to_string(w.window[1]));
        EXPECT_EQ(w.frame.w, c.frame_width);
        EXPECT_EQ(w.logical[0], w.frame.w) << "the canvas is the presentation frame";
        EXPECT_EQ(w.logical[1], w.frame.h);
        EXPECT_EQ(w.pixels[0], w.window[0]) << "the picture fills the window";
        EXPECT_EQ(w.pixels[1], w.window[1]);
    }
}

// A tool that writes one file and counts its runs, put where VELMORA_DEMO_TOOL looks.
struct CountingTool {
    velmora_test::TempDir dir;
    std::string path = dir.Join("tool"), runs = dir.Join("runs");
    std::string kept;
    bool had = false;
    CountingTool()
    {
        Write("one");
        const char *tool = getenv("VELMORA_DEMO_TOOL");
        had = tool != nullptr;
        if (tool) kept = tool;
        setenv("VELMORA_DEMO_TOOL", path.c_str(), 1);
    }
    ~CountingTool()
    {
        if (had)
            setenv("VELMORA_DEMO_TOOL", kept.c_str(), 1);
        else
            unsetenv("VELMORA_DEMO_TOOL");
    }
    // The tool's script; its words differ in length, so each version has a size of its own.
    void Write(const std::string &words)
    {
        std::ofstream(path) << "#!/bin/sh\necho run >> '" << runs << "'\nfor a; do out=$a; done\necho " << words
                            << " > \"$out/demo.txt\"\n";
        chmod(path.c_str(), 0755);
    }
    int Runs() const
    {
        std::ifstream in(runs);
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
};

std::string Read(const std::string &file)
{
    std::ifstream in(file);
    std::string text;
    std::getline(in, text);
    return text;
}

TEST(DemoDataCache, TheToolRunsOnceForEachBuildOfItAndEveryFolderGetsACopy)
{
    CountingTool tool;
    velmora_test::TempDir a, b, c;
    ASSERT_EQ(velmora_test::WriteDemoData(a.path()), 1);
    ASSERT_EQ(velmora_test::WriteDemoData(b.path()), 1);
    EXPECT_EQ(tool.Runs(), 1) << "the second folder is a copy";
    EXPECT_EQ(Read(a.Join("demo.txt")), "one");
    EXPECT_EQ(Read(b.Join("demo.txt")), "one");
    // A folder's copy is its own: a test that changes its data changes no other test's.
    std::ofstream(a.Join("demo.txt")) << "changed\n";
    ASSERT_EQ(velmora_test::WriteDemoData(c.path()), 1);
    EXPECT_EQ(Read(c.Join("demo.txt")), "one");
    // The hangar's data is made apart.
    velmora_test::TempDir hangar;
    ASSERT_EQ(velmora_test::WriteDemoData(hangar.path(), 1), 1);
    EXPECT_EQ(tool.Runs(), 2);

    // A new build of the tool makes its data again, and the earlier build's goes.
    tool.Write("three");
    velmora_test::TempDir d;
    ASSERT_EQ(velmora_test::WriteDemoData(d.path()), 1);
    EXPECT_EQ(tool.Runs(), 3);
    EXPECT_EQ(Read(d.Join("demo.txt")), "three");
    int plain = 0, with_hangar = 0;
    for (const auto &e : std::filesystem::directory_iterator(tool.dir.Join("demo_data_cache"))) {
        const std::string name = e.path().filename().string();
        (name.size() > 7 && name.compare(name.size() - 7, 7, "-hangar") == 0 ? with_hangar : plain)++;
    }
    EXPECT_EQ(plain, 1) << "one folder of plain data is kept";
    EXPECT_EQ(with_hangar, 1) << "the hangar's stays";
}

}  // namespace
