// Scripted frames of the real program, for walks through it as a new user would take them:
// every frame starts with no keys, buttons or typed text, the window focused and the mouse over
// the canvas; the pilot-name prompt is answered in the same way on every walk. ProgramWalk runs
// one: the demo data, a private display, a user folder of its own and the walk's frame budget.
//
// A walk is bounded by frames, never by seconds: Run's `max_frames` (or what the walk waits for)
// ends it, and the program's clock is the walk's own (each frame 1/60 s, or the frame time the
// walk asks for), so a movie's length or a fade's milliseconds take the same frames on a slow or
// busy machine. CTest's timeout, set generously for the tests whose suite name ends in "Program"
// (tests/CMakeLists.txt), is the only guard against a hang.
#pragma once

#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "flight/flight.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "host/movie.h"
#include "host/movie_task.h"
#include "host/presentation.h"
#include "host/runtime/trig2.h"
#include "host/snapshot/snapshot.h"
#include "mission/object.h"
#include "mission/player.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "platform/time.h"
#include "platform/window.h"
#include "rooms/concourse.h"
#include "support/test_support.h"

namespace velmora_test {

// The private display's screen for walks: the classic screen's own size, the smallest the
// program's screens take, for every walk that does not look at the output size (each presented
// frame crosses the X socket whole). Its size stands for the window's before there is one.
#define VELMORA_WALK_SCREEN "640x480x24"
enum { WALK_SCREEN_WIDTH = 640, WALK_SCREEN_HEIGHT = 480 };

inline void ClearWalkInput(KelvoInputState *in)
{
    Kelvo_ClearRenderSubmissions();
    memset(in->key_held, 0, sizeof in->key_held);
    memset(in->key_pressed, 0, sizeof in->key_pressed);
    in->text[0] = 0;
    in->text_length = 0;
    in->buttons_held = in->buttons_released = in->buttons_pressed = in->buttons_double_clicked = 0;
    in->focused = 1;
    in->mouse_in_canvas = 1;
    // The window's own size, as the platform's input reports it: a walk on a larger screen has a
    // larger window, and the presentation frame follows its shape.
    if (!Kelvo_GetWindowSize(&in->window_width, &in->window_height)) {
        in->window_width = WALK_SCREEN_WIDTH;
        in->window_height = WALK_SCREEN_HEIGHT;
    }
}

// What every walk counts: its frame budget (set by ProgramWalk::Run), whether a flight task ran,
// and its way through the intro, the name prompt and the concourse.
struct WalkSteps {
    int max_frames;
    int frames, out_of_frames;
    int launched;
    int skip_pressed, name_frames;
    int classic_pressed, concourse_frames, room_frames;
};

// The start of a walk's frame: no input, and one frame more counted. Past the walk's frame budget
// the program is asked to quit, and false tells the walk to stop.
inline bool NewWalkFrame(WalkSteps *s, KelvoInputState *in)
{
    ClearWalkInput(in);
    ++s->frames;
    if (s->frames <= s->max_frames) return true;
    s->out_of_frames = 1;
    Kelvo_RequestQuit();
    return false;
}

inline void PressKey(KelvoInputState *in, SDL_Scancode key) { in->key_pressed[key] = in->key_held[key] = 1; }

inline bool PilotNamePromptOpen()
{
    return FrontendScreen_IsModalActive() && g_screenStackTop > 0 &&
           g_screenStates[g_screenStackTop].update == FrontendDialog_CreatePilotNameCallback;
}

// One frame of the open prompt, counted in `frames`: the name is typed on its 10th frame and
// confirmed on its 200th (the prompt takes one character per front-end frame).
inline void AnswerPilotNamePrompt(KelvoInputState *in, int *frames, const char *name)
{
    ++*frames;
    if (*frames == 10) {
        Kelvo_CopyString(in->text, sizeof in->text, name);
        in->text_length = (uint32_t)strlen(name);
    } else if (*frames == 200) {
        PressKey(in, SDL_SCANCODE_RETURN);
    }
}

// The intro and the name prompt of a new user's start: a key in the first movie skips all three,
// the prompt is answered as above. True when the frame was one of those.
inline bool WalkIntroAndPilotName(KelvoInputState *in, int *skip_pressed, int *name_frames)
{
    if (QorMovieTask_IsActive()) {
        if (g_movieFrameNumber > 6 && !*skip_pressed) {  // past the first frames, which ignore keys
            PressKey(in, SDL_SCANCODE_SPACE);
            *skip_pressed = 1;
        }
        return true;
    }
    if (!PilotNamePromptOpen()) return false;
    AnswerPilotNamePrompt(in, name_frames, "Nova");
    return true;
}

// F5 once, in the front end: the walk flies in the classic view, whose frames a software renderer
// draws far faster than the HD flight's.
inline void ChooseClassicView(KelvoInputState *in, int *pressed)
{
    if (*pressed) return;
    PressKey(in, SDL_SCANCODE_F5);
    *pressed = 1;
}

// The canvas point the front end reads as (x, y) of its 640 x 480 screen.
inline void PointAtClassic(KelvoInputState *in, int32_t x, int32_t y)
{
    const KelvoRect s = QorPresentation_ClassicSafeFrame();
    in->mouse_x = s.x + (int32_t)(((int64_t)x * s.w + 320) / 640);
    in->mouse_y = s.y + (int32_t)(((int64_t)y * s.h + 240) / 480);
}

// One front-end frame of the way to the tour's flight: the concourse's tour door (as the concourse
// places it), then the briefing room's briefing button and the briefing's launch button, which
// both sit at the bottom right of their screens; a click every `click_every` frames of each.
inline void WalkToTheTourLaunch(KelvoInputState *in, int click_every, WalkSteps *s)
{
    if (g_screenStates[g_screenStackTop].update == Concourse_Update) {
        FrontendRect r = {0, 0, 110, 80};
        FrontImage_GetResourceRect("tourdoor", &r);
        PointAtClassic(in, 231 + (r.x0 + r.x1) / 2, 174 + (r.y0 + r.y1) / 2);
        if (++s->concourse_frames % click_every == 40) in->buttons_released = 1u << 0;
        return;
    }
    PointAtClassic(in, 552, 461);
    if (++s->room_frames % click_every == 60) in->buttons_released = 1u << 0;
}

// Starts a frame of a walk that flies once (NewWalkFrame) and says where it stands: WALK_FLIGHT
// while the flight task runs; WALK_FRONT_END with a pilot and no modal open; otherwise WALK_WAIT,
// the frame taken by the clock, the intro, the name prompt or a modal, or the program asked to
// quit once the flight is over.
enum WalkStage { WALK_WAIT, WALK_FLIGHT, WALK_FRONT_END };
inline WalkStage OneFlightWalkStage(WalkSteps *s, KelvoInputState *in)
{
    if (!NewWalkFrame(s, in)) return WALK_WAIT;
    if (QorFlightTask_IsActive()) {
        s->launched = 1;
        return WALK_FLIGHT;
    }
    if (s->launched) {
        Kelvo_RequestQuit();  // back from the flight: done
        return WALK_WAIT;
    }
    if (WalkIntroAndPilotName(in, &s->skip_pressed, &s->name_frames)) return WALK_WAIT;
    if (!g_pilotData.bytes[0] || FrontendScreen_IsModalActive()) return WALK_WAIT;
    return WALK_FRONT_END;
}

// The flight's own flying frames: past the loading screens and the hangar's ready room.
inline bool WalkFlightFlies() { return g_flightTask.phase >= QOR_FLIGHT_PHASE_FLIGHT && !g_inHangarReady; }

// The walk leaves the flight for the front end, as the options dialog's "leave" would.
inline void LeaveWalkFlight()
{
    g_flightReturnToFrontendRequested = 1;
    g_flightExitRequest = 1;
}

// One frame of a walk that flies the tour's escort once, in the classic view: the front end walks
// to the launch (a click every `click_every` frames), and `fly` gets each of the flight's flying
// frames with its number, counted from 1 in `flight_frames`. The mouse stands still unless `fly`
// moves it.
inline void WalkOneTourFlight(KelvoInputState *in, WalkSteps *s, int *flight_frames,
                              void (*fly)(KelvoInputState *in, int frame), int click_every)
{
    const WalkStage stage = OneFlightWalkStage(s, in);
    in->motion_x = in->motion_y = 0;
    in->frame_number++;  // a new platform frame: the emulated devices sample it
    if (stage == WALK_FLIGHT && QorFlightTask_IsActive() && WalkFlightFlies()) fly(in, ++*flight_frames);
    if (stage != WALK_FRONT_END) return;
    ChooseClassicView(in, &s->classic_pressed);
    WalkToTheTourLaunch(in, click_every, s);
}

// The local player's craft held still at a point, looking at another, as if it had just flown
// there; null when the player has no craft.
inline ObjectSlot *HoldLocalCraftAt(const int32_t at[3], const int32_t look[3])
{
    ObjectSlot *craft = Object_LiveSlot(g_players[g_localPlayer].craftSlot);
    if (!craft || !craft->mobileObject) return nullptr;
    craft->worldX = at[0], craft->worldY = at[1], craft->worldZ = at[2];
    memcpy(craft->mobileObject->prevWorldPos, at, sizeof craft->mobileObject->prevWorldPos);
    craft->pitch = trig2_ctop(look[0] - at[0], look[1] - at[1], look[2] - at[2]);
    craft->yaw = trig2_xyangle, craft->roll = 0;
    craft->mobileObject->moveDirDirty = craft->mobileObject->orientDirty = 1;
    craft->mobileObject->speed = 0;
    return craft;
}

// Keeps picture k of a walk as <prefix>_<k>.ppm when the environment variable names a prefix.
inline void KeepWalkPicture(const char *variable, int k, const std::vector<uint32_t> &pixels, int width, int height)
{
    const char *prefix = getenv(variable);
    FILE *f = prefix ? fopen((std::string(prefix) + "_" + std::to_string(k) + ".ppm").c_str(), "wb") : nullptr;
    if (!f) return;
    fprintf(f, "P6 %d %d 255\n", width, height);
    for (uint32_t c : pixels) {
        const uint8_t rgb[3] = {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c};
        fwrite(rgb, 1, 3, f);
    }
    fclose(f);
}

// The text of the last drawn frame, its glyphs in the order drawn.
inline std::string WalkShownText()
{
    const QorSnapshot *shot = QorSnapshot_Current();
    if (!shot->glyph_count) shot = QorSnapshot_Previous();
    std::string text;
    for (uint32_t i = 0; i < shot->glyph_count; i++) text += (char)shot->glyphs[i].character;
    return text;
}

// The fraction of pixels that differ between two pictures of the same size, in the view's middle
// band, clear of the cockpit's clock and messages.
inline double ChangedInViewBand(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int width, int height)
{
    if (a.empty() || a.size() != b.size() || a.size() != (size_t)width * (size_t)height) return 0;
    size_t n = 0;
    const int top = height * 5 / 24, bottom = height * 19 / 24;
    for (size_t i = (size_t)top * width; i < (size_t)bottom * width; i++) n += a[i] != b[i];
    return (double)n / (double)((size_t)(bottom - top) * width);
}

inline KelvoInputState *WalkInput() { return &g_kelvo.input; }
// What a walk looks at in each frame's submissions before they are presented, when it looks.
inline void (*g_walkBeforePresent)(void) = nullptr;
inline int WalkPresent()
{
    if (g_walkBeforePresent) g_walkBeforePresent();
    return Kelvo_Present();
}
inline void WalkWait(uint64_t) {}

// The frame function of the walk that runs now: one at a time, as the program runs in the
// test's own thread.
inline void (*g_walkFrame)(KelvoInputState *in) = nullptr;
// The time the frame takes: a 60 Hz frame, however long the machine took, unless the frame
// function asks for a longer one (a walk waiting for a flight's later events).
inline uint64_t g_walkFrameTimeUs = 16667;

// The program's clock on a walk (Kelvo_NowUs and the mixer's): the walk's frame times added up, so
// that what the program does in a frame is the same on a slow or busy machine as on a fast one.
// Only a wait that spins inside one frame (a network wait's deadline) needs the wall clock to end:
// once the walk's own thread has read the clock `kWalkSpinReads` times in one frame, the clock
// runs on by the wall time since then. It never runs back: a frame after such a spin starts where
// the clock stood. Read from the mixer's and the timers' threads too, which never move it.
inline constexpr uint32_t kWalkSpinReads = 20000;
struct WalkClock {
    std::atomic<uint64_t> frame_us{0}, last_us{0}, spin_started_ns{0};
    std::atomic<uint32_t> reads{0};  // the walk's thread's reads in the frame under way
    std::thread::id walk_thread;
    uint64_t mixed_us;  // how far the mixer has been run (the walk's thread only)
};
inline WalkClock g_walkClock;
inline uint64_t WalkClockNowUs()
{
    uint64_t now = g_walkClock.frame_us.load();
    if (std::this_thread::get_id() == g_walkClock.walk_thread) {
        const uint32_t reads = ++g_walkClock.reads;
        if (reads == kWalkSpinReads) g_walkClock.spin_started_ns = SDL_GetTicksNS();
        if (reads > kWalkSpinReads) now += (SDL_GetTicksNS() - g_walkClock.spin_started_ns.load()) / 1000;
    }
    uint64_t last = g_walkClock.last_us.load();
    while (last < now && !g_walkClock.last_us.compare_exchange_weak(last, now)) {
    }
    return last > now ? last : now;
}
inline uint64_t WalkClockNowOp(void *) { return WalkClockNowUs(); }
// A sleep on the walk's clock moves the clock on instead of waiting.
inline void WalkClockSleepOp(void *, uint64_t ns)
{
    g_walkClock.frame_us += ns / 1000;
    WalkClockNowUs();
}
inline uint64_t WalkClockNowNs() { return WalkClockNowUs() * 1000; }
inline const KelvoClockOps g_walkClockOps = {WalkClockNowOp, WalkClockSleepOp, nullptr};

inline void StartWalkClock()
{
    g_walkClock.frame_us = 0, g_walkClock.last_us = 0, g_walkClock.mixed_us = 0;
    g_walkClock.reads = 0;
    g_walkClock.walk_thread = std::this_thread::get_id();
}

// The next frame on the walk's clock, `frame_time_us` after the last one's start.
inline void AdvanceWalkClock(uint64_t frame_time_us)
{
    const uint64_t next = g_walkClock.frame_us.load() + frame_time_us, shown = g_walkClock.last_us.load();
    g_walkClock.frame_us = next > shown ? next : shown;
    g_walkClock.reads = 0;
}

// The sound of the walk's clock so far, mixed as a device would have taken it: the mixer runs
// without a device on a walk, so a movie whose pictures follow its sound keeps the walk's time.
inline void MixWalkSound()
{
    static int16_t out[KELVO_AUDIO_CHUNK_FRAMES * 2];
    const uint64_t now = WalkClockNowUs();
    uint64_t frames = (now - g_walkClock.mixed_us) * 48000 / 1000000;
    g_walkClock.mixed_us += frames * 1000000 / 48000;
    while (frames > 0) {
        const int32_t n = frames > KELVO_AUDIO_CHUNK_FRAMES ? KELVO_AUDIO_CHUNK_FRAMES : (int32_t)frames;
        Kelvo_AudioMixChunk(out, n);
        frames -= (uint64_t)n;
    }
}

inline uint64_t WalkBeginFrame()
{
    g_walkFrameTimeUs = 16667;
    g_walkFrame(&g_kelvo.input);
    AdvanceWalkClock(g_walkFrameTimeUs);
    MixWalkSound();
    return g_walkFrameTimeUs;
}

// One run of the program as a new user starts it: the demo data written to a folder of its own
// (`with_hangar`: with the carrier hangar), a window on a private display of `screen` ("WxHxD"), a
// user folder of its own (the test may put settings there before Run), and the run's log kept for
// the checks.
class ProgramWalk {
   public:
    explicit ProgramWalk(const char *screen = VELMORA_WALK_SCREEN, int with_hangar = 0)
    {
        if (!WriteDemoData(data_.path(), with_hangar)) {
            error_ = "the demo data could not be written";
            return;
        }
        display_ = std::make_unique<PrivateDisplay>(screen);
        if (!display_->ok()) error_ = display_->error();
    }
    ProgramWalk(const ProgramWalk &) = delete;
    ProgramWalk &operator=(const ProgramWalk &) = delete;
    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    const TempDir &data() const { return data_; }
    PrivateDisplay &display() { return *display_; }
    const LogCapture &log() const { return *log_; }
    std::string errors() const { return log_ ? log_->Errors() : std::string(); }

    // Runs the program on the demo data (and `extra` arguments) until it ends or has run
    // `max_frames` frames, calling `frame` at the start of each of its frames. Answers the
    // program's exit code.
    int Run(void (*frame)(KelvoInputState *in), WalkSteps *steps, int max_frames,
            const std::vector<std::string> &extra = {})
    {
        steps->max_frames = max_frames;
        static const QorFrameOps ops = {WalkBeginFrame, WalkInput, WalkPresent, WalkWait, WalkWait};
        g_walkFrame = frame;
        QorEntry_SetFrameOps(&ops);
        StartWalkClock();
        const KelvoClockOps *kept_clock = Kelvo_SetClockOps(&g_walkClockOps);
        Kelvo_AudioSetClock(WalkClockNowNs);
        // The mixer is started here without a device (the program's start finds it started) and
        // MixWalkSound takes its sound.
        Kelvo_AudioInitWithoutDevice(1024);
        // The last run's capture lets go of the log first: a walk may start the program again.
        log_.reset();
        log_ = std::make_unique<LogCapture>();
        std::vector<std::string> args = {"--game-data", data_.path()};
        args.insert(args.end(), extra.begin(), extra.end());
        const int code = RunMain(args);
        Kelvo_AudioShutdown();  // when the program ended before its platform started
        Kelvo_AudioSetClock(nullptr);
        Kelvo_SetClockOps(kept_clock);
        QorEntry_SetFrameOps(nullptr);
        g_walkFrame = nullptr;
        g_walkBeforePresent = nullptr;
        // A walk that left its flight from outside leaves no request for the next flight's tests.
        g_flightReturnToFrontendRequested = 0;
        return code;
    }
    // The earlier form, whose seconds are no longer read: a walk is bounded by its frames.
    int Run(void (*frame)(KelvoInputState *in), WalkSteps *steps, double /*seconds*/, int max_frames,
            const std::vector<std::string> &extra = {})
    {
        return Run(frame, steps, max_frames, extra);
    }

    // Success unless the walk used up its frames: then how far it came (`where`) and the run's
    // errors.
    ::testing::AssertionResult EndedWithinFrames(const WalkSteps &steps, const std::string &where) const
    {
        if (!steps.out_of_frames) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "ran out of its " << steps.max_frames << " frames (" << where << ")\n"
                                             << errors();
    }
    // The earlier name of EndedWithinFrames.
    ::testing::AssertionResult EndedInTime(const WalkSteps &steps, const std::string &where) const
    {
        return EndedWithinFrames(steps, where);
    }

   private:
    TempDir data_;
    FreshUserData user_;  // a new user: no pilot or settings of an earlier run are found
    std::unique_ptr<PrivateDisplay> display_;
    std::unique_ptr<LogCapture> log_;
    std::string error_;
};

}  // namespace velmora_test
