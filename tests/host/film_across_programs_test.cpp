// Films across programs: the melee at the old buoy on the demo data (two regions; the pilot and a
// wingman against the Crimson flight and its drones, fighting from the start), flown by a scripted
// stick through turns, climbs and rolls with the trigger held part of the time, once at the
// shipped one-tick step and once at the eight-tick step. The recorded film replays into the
// recorded world at every step, and the same stick flying the same start again gives it too.
//
// Run alone the cases record, replay and fly anew in this process. tests/host/film_across_programs.sh
// (the Windows stage of CI) runs them in two programs: with VELMORA_FILM_ACROSS=record:<folder> the
// Linux program records each film and the world's hash at every step into the folder; with
// VELMORA_FILM_ACROSS=check:<folder> the Windows program, under Wine, replays those films and flies
// them anew, and must meet the Linux program's world at every step.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "classic_render/std3d_recorder.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_trace.h"
#include "frontend/frontend_screen.h"
#include "gamedata/model/model_type.h"
#include "gamedata/sprite_resource.h"
#include "host/flight_task.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "legacy_api/ddraw.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/world_state.h"
#include "options/game_config.h"
#include "options/joystick.h"
#include "support/demo_flight.h"
#include "support/input_devices.h"
#include "support/test_support.h"

namespace {

const char *const kMelee = "~melee\\melee1.vyx~ ~Session~ ~Bob~ 0 ~Game~ 0 1 pageflip fullscreen";

// The world after one simulation step: its game time, the hash of its saved world state and the
// state's checksum.
struct StepWorld {
    uint32_t time;
    uint64_t hash;
    uint32_t checksum;
    bool operator==(const StepWorld &o) const { return time == o.time && hash == o.hash && checksum == o.checksum; }
};
std::vector<StepWorld> g_steps;

uint64_t Hash(const uint8_t *bytes, int32_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (int32_t i = 0; i < n; i++) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// Once a step, after its regions and its mission logic: the whole world state, saved (a one-player
// flight keeps no buffers for it; these stay until the flight ends).
void NoteStep(const char *name)
{
    if (strcmp(name, "Hud_UpdateFlightMessagePanes") != 0) return;
    if (!g_worldStateBuffer && !Flight_AllocWorldStateBuffers()) return;
    const int32_t n = Flight_SaveWorldState();
    g_steps.push_back({g_gameTime, Hash(g_worldStateBuffer, n), Flight_ChecksumWorldState(0, 0)});
}

// The pilot's stick at flight frame `frame`: full throttle; in turn a turn to the right, a climb,
// a roll, a dive turning left and a stretch of straight flight, 75 frames each; the trigger held
// two frames in five, in bursts.
void Script(int frame)
{
    input_devices::Stick &s = input_devices::stick;
    const int phase = frame / 75 % 5;
    s.throttle = -100;
    s.x = phase == 0 ? 90 : phase == 3 ? -60 : 0;
    s.y = phase == 1 ? -70 : phase == 3 ? 50 : 0;
    s.r = phase == 2 ? 100 : 0;
    s.buttons = frame / 20 % 5 < 2 ? 1u : 0u;
}

// One film: the step length asked for (1, the shipped one, steps once a frame), the steps to
// record and the stem of its files.
struct Case {
    int32_t step_ticks;
    size_t steps;
    const char *stem;
};
void PrintTo(const Case &c, std::ostream *out) { *out << c.steps << " steps of " << c.step_ticks << " ticks asked"; }

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return (bool)out;
}

std::string StepsText(const std::vector<StepWorld> &steps)
{
    std::string text;
    char line[64];
    for (const StepWorld &s : steps) {
        snprintf(line, sizeof line, "%u %016llx %08x\n", s.time, (unsigned long long)s.hash, s.checksum);
        text += line;
    }
    return text;
}

std::vector<StepWorld> ParseSteps(const std::string &text)
{
    std::vector<StepWorld> steps;
    std::istringstream in(text);
    StepWorld s;
    unsigned long long hash;
    while (in >> std::dec >> s.time >> std::hex >> hash >> s.checksum) {
        s.hash = hash;
        steps.push_back(s);
    }
    return steps;
}

// The first step at which `got` leaves `want` ("" when they agree for all of `want`).
std::string FirstDifference(const std::vector<StepWorld> &want, const std::vector<StepWorld> &got)
{
    for (size_t i = 0; i < want.size(); ++i) {
        if (i >= got.size()) return "the flight ended after " + std::to_string(got.size()) + " steps";
        if (!(got[i] == want[i]))
            return "step " + std::to_string(i) + ": recorded at time " + std::to_string(want[i].time) + " with hash " +
                   StepsText({want[i]}) + "but flown at time " + std::to_string(got[i].time) + " with hash " +
                   StepsText({got[i]});
    }
    return "";
}

class FilmAcrossPrograms : public ::testing::TestWithParam<Case> {
   protected:
    void SetUp() override
    {
        FrontendScreen_ResetModals();
        const char *across = getenv("VELMORA_FILM_ACROSS");
        const std::string mode = across ? across : "";
        if (mode.rfind("record:", 0) == 0) record_only = true, folder = mode.substr(7);
        if (mode.rfind("check:", 0) == 0) check_only = true, folder = mode.substr(6);
        ASSERT_TRUE(mode.empty() || !folder.empty()) << "VELMORA_FILM_ACROSS is record:<folder> or check:<folder>";
    }
    void TearDown() override
    {
        g_flightTraceHook = nullptr;
        input_devices::detach_stick();
        demo_flight::close();
        QorModernFlightTiming_Reset();
    }

    // The melee up to its flight, on a fresh file system, or the film of it; the steps are noted
    // from the film's first, or from the flight's start on.
    bool Start(bool film)
    {
        demo_flight::close();  // the earlier flight's task, display, DirectDraw and file system
        char error[256] = "";
        const demo_flight::RosterEntry roster[1] = {{0, 1, 1, 2}};  // the pilot and a wingman
        if (!demo_flight::open(roster, 1, 2, error, sizeof error)) {
            ADD_FAILURE() << error;
            return false;
        }
        QorModernFlightTiming_Configure(GetParam().step_ticks);
        Joystick_ReinitializeDevices();
        Mission_ResetLoadedMission();
        input_devices::attach_stick();
        g_flightMissionEndPending = 0;
        g_flightExitRequest = 0;
        g_flightReturnToFrontendRequested = 0;
        if (film) {
            const std::string films = std::string(demo_flight::g_vfs.user_root) + "/film";
            std::filesystem::create_directories(films);
            if (!WriteFile(films + "/tempfilm.tmp", film_bytes)) return false;
        }
        g_steps.clear();
        g_flightTraceHook = NoteStep;
        if (QorFlightTask_Init(kMelee, film ? FILM_TEMP_PATH : nullptr) != 1) {
            ADD_FAILURE() << "the melee did not start";
            return false;
        }
        for (int frame = 0; frame < 600 && g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT; ++frame) Tick();
        if (g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT) {
            ADD_FAILURE() << "the melee did not reach its flight, phase " << g_flightTask.phase;
            return false;
        }
        // The flight has read the settings: the stick's first button fires and its twist rolls.
        g_gameConfig.button_actions[0] = 0x9C;
        g_gameConfig.rudder_enabled = 1;
        if (!film) {
            // The pilot's flight cannot be destroyed (the film holds the flight group's status
            // that says so): the melee lasts as long as the steps take.
            GameConfig invulnerable = g_gameConfig;
            invulnerable.invulnerable = 1;
            Flight_ApplyConfigToRuntime(&g_gameConfig, &invulnerable);
            g_steps.clear();
        }
        return true;
    }

    static void Tick()
    {
        QorTime_AdvanceHostClock(16667);
        QorFlightTask_Tick();
    }

    // Flies the stick until the steps are in (or the flight ends); the steps seen.
    std::vector<StepWorld> FlyTheScript(bool record)
    {
        if (record && Film_ArmRecording() != 1) ADD_FAILURE() << "recording did not arm";
        for (int frame = 0; g_steps.size() < GetParam().steps && frame < 40000; ++frame) {
            Script(frame);
            Tick();
            if (g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT) break;
        }
        std::vector<StepWorld> steps(g_steps.begin(), g_steps.begin() + std::min(g_steps.size(), GetParam().steps));
        if (record) {
            const PlayerRecord &p = g_players[g_localPlayer];
            shots = p.laserShotsFired;
            EXPECT_EQ(g_filmRecording, 2);
            EXPECT_EQ(Film_EndRecording(), 1);
            film_bytes = ReadFile(std::string(demo_flight::g_vfs.user_root) + "/film/tempfilm.tmp");
        }
        Leave();
        return steps;
    }

    // Plays the film until it has played the recorded steps; the steps seen.
    std::vector<StepWorld> Replay()
    {
        for (int frame = 0; g_steps.size() < recorded.size() && frame < 40000; ++frame) {
            Tick();
            if (g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT) break;
        }
        EXPECT_EQ(g_filmPlaybackMode, 2) << "the film plays on";
        std::vector<StepWorld> steps(g_steps.begin(), g_steps.begin() + std::min(g_steps.size(), recorded.size()));
        Leave();
        return steps;
    }

    // The pilot leaves for the front end (asked again each frame: a film's end plays it again).
    void Leave()
    {
        g_flightTraceHook = nullptr;
        input_devices::stick = input_devices::Stick{};
        for (int frame = 0; frame < 600 && !QorFlightTask_IsComplete(); ++frame) {
            g_flightReturnToFrontendRequested = 1;
            g_flightExitRequest = 1;
            Tick();
        }
        EXPECT_TRUE(QorFlightTask_IsComplete()) << "the flight did not end";
        QorFlightTask_Shutdown();
        g_flightReturnToFrontendRequested = 0;
        g_flightExitRequest = 0;
    }

    std::string Path(const char *extension) const { return folder + "/" + GetParam().stem + extension; }

    bool record_only = false, check_only = false;
    std::string folder;
    std::string film_bytes;
    std::vector<StepWorld> recorded;
    int32_t shots = 0;
};

TEST_P(FilmAcrossPrograms, TheReplayAndANewFlightMeetTheRecordedWorldAtEveryStep)
{
    ASSERT_FALSE(demo_flight::data_folder().empty());
    velmora_test::ScriptedDialogs dialogs;
    const Case &c = GetParam();
    if (check_only) {
        film_bytes = ReadFile(Path(".flm"));
        recorded = ParseSteps(ReadFile(Path(".steps")));
        ASSERT_FALSE(film_bytes.empty()) << "no film at " << Path(".flm");
        ASSERT_EQ(recorded.size(), c.steps) << "the recorded steps at " << Path(".steps");
    } else {
        ASSERT_TRUE(Start(false));
        recorded = FlyTheScript(true);
        ASSERT_EQ(recorded.size(), c.steps) << "the melee flew its steps";
        EXPECT_GT(shots, 50) << "the trigger fired the lasers";
        EXPECT_GT(recorded.back().time, (uint32_t)(c.steps * c.step_ticks) - 1) << "one step a step length";
        ASSERT_GT(film_bytes.size(), 152210u + c.steps * 14) << "the film holds every step";
        if (record_only) {
            ASSERT_TRUE(WriteFile(Path(".flm"), film_bytes)) << Path(".flm");
            ASSERT_TRUE(WriteFile(Path(".steps"), StepsText(recorded))) << Path(".steps");
            return;
        }
    }

    // Flown anew from the same start, and recorded again: a recording marks the new shots for
    // films (their signature), so both flights are recorded ones.
    const std::string film = film_bytes;
    ASSERT_TRUE(Start(false));
    const std::vector<StepWorld> anew = FlyTheScript(true);
    EXPECT_EQ(FirstDifference(recorded, anew), "") << "the same stick from the same start";
    // The start block keeps the collision staging values the last flight of the process left;
    // only the first flight of each program starts from the same ones.
    if (check_only) {
        EXPECT_TRUE(film_bytes == film) << "the new flight's film is the recorded one, byte for byte";
    }

    film_bytes = film;
    ASSERT_TRUE(Start(true));
    const std::vector<StepWorld> replayed = Replay();
    EXPECT_EQ(FirstDifference(recorded, replayed), "") << "the film's replay";
    EXPECT_TRUE(dialogs.boxes.empty()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].message);
}

INSTANTIATE_TEST_SUITE_P(StepLengths, FilmAcrossPrograms,
                         ::testing::Values(Case{1, 6000, "melee-1-tick"}, Case{8, 5000, "melee-8-ticks"}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::to_string(info.param.step_ticks) + "Ticks";
                         });

}  // namespace
