#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "flight/flight.h"
#include "host/file_io.h"
#include "host/flight_task.h"
#include "host/flight_task_pending.h"
#include "host/host_clock.h"
#include "mission/mission.h"
#include "options/game_config.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::TempDir;

void WriteHostFile(const std::string &path, const std::string &data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

uint8_t *LivePilot() { return reinterpret_cast<uint8_t *>(&g_pilotData); }

void PutI32(uint8_t *record, int offset, int32_t value) { memcpy(record + offset, &value, 4); }

// A film in the recorded layout: two skipped words, the version, the mission path, and the
// pilot record right after the 4-byte header and 128-byte mission name.
std::string FilmBytes(uint16_t version, uint8_t pilot_fill)
{
    std::string data(6, '\0');
    data[4] = (char)(version & 0xFF);
    data[5] = (char)(version >> 8);
    data.resize(4 + 128, '\0');
    data += std::string(PILOT_RECORD_SIZE, (char)pilot_fill);
    data += std::string("\x03\x00", 2);
    return data;
}

const char *const kCommand = "~missions\\m1.tie~ ~Session~ ~Bob~ 0 ~Game~ 0 1 pageflip fullscreen";

class FlightTask : public ::testing::Test {
   protected:
    void SetUp() override
    {
        std::string game = dir.Join("game"), user = dir.Join("user"), res = dir.Join("res");
        WriteHostFile(game + "/newpal.act", std::string(768, '\x40'));
        WriteHostFile(game + "/missions/m1.tie", "mission");
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(res);
        KelvoVfsDesc desc = {};
        desc.asset_root = game.c_str();
        desc.resource_root = res.c_str();
        desc.user_root = user.c_str();
        desc.spare_root = user.c_str();
        ASSERT_TRUE(KelvoVfs_Init(&vfs, &desc));
        File_SetVfs(&vfs);
        g_fileState.fatal = 0;
        g_fileState.fatal_exit_code = 0;
        QorTime_Reset();
        memset(&g_missionHeader, 0, sizeof g_missionHeader);
        memset(LivePilot(), 0, PILOT_RECORD_SIZE);
        g_flightMissionEndPending = 0;
        g_flightExitRequest = 0;
        g_inHangarReady = 0;
        g_launchAnimDone = 0;
    }
    void TearDown() override
    {
        QorFlightTask_Shutdown();
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
    }

    // Ticks at 60 frames a second until the task completes; `in_flight` runs on each flight tick.
    int32_t Fly(void (*in_flight)(int frame))
    {
        int flight_frames = 0;
        for (int frame = 0; frame < 2000 && !QorFlightTask_IsComplete(); ++frame) {
            QorTime_AdvanceHostClock(16667);
            int32_t before = g_flightTask.phase;
            QorFlightTask_Tick();
            phases.insert(before);
            if (before == QOR_FLIGHT_PHASE_LOADING && loading_ms == 0) loading_ms = QorTime_GetElapsedTicks();
            if (g_flightTask.phase == QOR_FLIGHT_PHASE_ENTRY && entry_ms == 0) entry_ms = QorTime_GetElapsedTicks();
            if (g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT && in_flight) in_flight(flight_frames++);
        }
        phases.insert(g_flightTask.phase);
        EXPECT_TRUE(QorFlightTask_IsComplete());
        return QorFlightTask_Shutdown();
    }

    TempDir dir;
    KelvoVfs vfs = {};
    std::set<int32_t> phases;
    uint32_t loading_ms = 0, entry_ms = 0;
};

void EndMissionAfterAWhile(int frame)
{
    if (frame == 20) g_flightMissionEndPending = 1;
}

void LeaveToFrontend(int frame)
{
    if (frame == 5) {
        g_flightReturnToFrontendRequested = 1;
        g_flightExitRequest = 1;
    }
}

TEST_F(FlightTask, HangarMissionRunsEveryPhaseAndEndsNormally)
{
    g_missionHeader.missionKind = 6;  // flown alone it starts in the hangar
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    EXPECT_TRUE(QorFlightTask_IsActive());
    EXPECT_EQ(QorFlightTask_GetResult(), 1);
    EXPECT_EQ(Fly(EndMissionAfterAWhile), 1);
    for (int phase = 1; phase <= 9; ++phase) EXPECT_TRUE(phases.count(phase)) << "phase " << phase;
    // Loading never takes less than three seconds of host time, however fast its stages are.
    EXPECT_GE(entry_ms - loading_ms, (uint32_t)QOR_FLIGHT_LOADING_MIN_MS - 20);
    EXPECT_FALSE(QorFlightTask_IsActive());
    EXPECT_EQ(g_flightRenderToFrontend, 1);
    EXPECT_EQ(g_useHardware3D, 0);
}

TEST_F(FlightTask, ResultsHandedBackToTheFrontEnd)
{
    // A mission that starts in space skips the hangar; a leave request gives 2.
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    EXPECT_EQ(Fly(LeaveToFrontend), 2);
    EXPECT_FALSE(phases.count(QOR_FLIGHT_PHASE_HANGAR));
    g_flightReturnToFrontendRequested = 0;

    // A mission file that does not load ends during loading: back to mission set-up.
    phases.clear();
    ASSERT_EQ(QorFlightTask_Init("~missions\\gone.tie~ ~S~ ~Bob~ 0 ~G~ 0 1", nullptr), 1);
    EXPECT_EQ(Fly(nullptr), 3);
    EXPECT_FALSE(phases.count(QOR_FLIGHT_PHASE_ENTRY));
    EXPECT_FALSE(FlightLoading_AreFrontendSurfacesAttached());

    // An obstacle-course session of the special mission 66 gives 0.
    PutI32(LivePilot(), 42, 1);
    PutI32(LivePilot(), 50, 66);
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    EXPECT_EQ(Fly(EndMissionAfterAWhile), 0);
}

TEST_F(FlightTask, FilmPlaysWithItsOwnPilotAndEndsWithZero)
{
    WriteHostFile(dir.Join("user/old.flm"), FilmBytes(4, 0x5A));
    memset(LivePilot(), 0x11, PILOT_RECORD_SIZE);
    PutI32(LivePilot(), 151795, 0);
    ASSERT_EQ(QorFlightTask_Init(kCommand, "old.flm"), 1);
    EXPECT_EQ(g_flightTask.film_difficulty, 1);  // films before version 5 carry none
    EXPECT_EQ(g_flightTask.film_collisions, 1);
    EXPECT_EQ(g_filmPilotScratch[1000], 0x5A);
    EXPECT_EQ(Fly(EndMissionAfterAWhile), 0);
    EXPECT_EQ(LivePilot()[1000], 0x11);  // the live pilot is never overwritten

    WriteHostFile(dir.Join("user/new.flm"), FilmBytes(5, 0));
    ASSERT_EQ(QorFlightTask_Init(kCommand, "new.flm"), 1);
    EXPECT_EQ(g_flightTask.film_difficulty, 3);
    EXPECT_EQ(g_flightTask.film_collisions, 0);
}

void ReplayAFilmThatNoLongerReads(int frame)
{
    if (frame == 5) {
        g_filmPlaybackMode = 2;  // the player asked to watch it again
        g_filmFile = nullptr;    // and the film can no longer be read
        g_flightMissionEndPending = 1;
    }
}

TEST_F(FlightTask, FilmThatFailsToReadEndsInsteadOfReplaying)
{
    WriteHostFile(dir.Join("user/old.flm"), FilmBytes(4, 0));
    ASSERT_EQ(QorFlightTask_Init(kCommand, "old.flm"), 1);
    EXPECT_EQ(QorFlightTask_NextWakeDelayUs(), 0u);
    QorTime_AdvanceHostClock(16667);
    QorFlightTask_Tick();
    EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_LOADING);
    EXPECT_EQ(QorFlightTask_NextWakeDelayUs(), (uint64_t)QOR_FLIGHT_TICK_US);
    EXPECT_EQ(Fly(ReplayAFilmThatNoLongerReads), 0);
    EXPECT_TRUE(phases.count(QOR_FLIGHT_PHASE_CLEANUP));
}

TEST_F(FlightTask, StartFailuresLeaveNothingRunning)
{
    LogCapture log;
    EXPECT_EQ(QorFlightTask_Init("~m.tie~ ~S~ ~Bob~ 0 ~G~ 0", nullptr), 0);
    EXPECT_EQ(log.Count("flight command line has fewer than seven words"), 1);
    EXPECT_FALSE(QorFlightTask_IsActive());
    EXPECT_EQ(g_flightRenderToFrontend, 1);

    EXPECT_EQ(QorFlightTask_Init(nullptr, nullptr), 0);
    WriteHostFile(dir.Join("user/short.flm"), std::string(200, '\0'));
    EXPECT_EQ(QorFlightTask_Init(kCommand, "missing.flm"), 0);
    EXPECT_EQ(QorFlightTask_Init(kCommand, "short.flm"), 0);
    EXPECT_EQ(g_filmPlaybackMode, 0);
    EXPECT_EQ(g_flightTask.film, nullptr);
    EXPECT_EQ(g_useHardware3D, 0);
    EXPECT_EQ(g_flightRenderToFrontend, 1);
    EXPECT_FALSE(QorFlightTask_IsActive());
    EXPECT_EQ(log.Count("the film does not open"), 1);
}

TEST_F(FlightTask, MissingPaletteIsFatalAndEndsTheTask)
{
    std::filesystem::remove(dir.Join("game/newpal.act"));
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    velmora_test::ScriptedDialogs dialogs;
    dialogs.PushButton(0);
    QorTime_AdvanceHostClock(16667);
    QorFlightTask_Tick();
    EXPECT_TRUE(File_HasFatalError());
    EXPECT_TRUE(QorFlightTask_IsComplete());
    EXPECT_NE(QorFlightTask_ExitCodeForFatal(File_GetFatalExitCode()) & 0xFF, 0);
}

TEST(FlightTaskExitCode, FatalCodesNeverReadAsSuccess)
{
    const struct {
        int32_t code, expected;
    } cases[] = {{3, 3}, {-1, -1}, {255, 255}, {0, 1}, {-256, 1}, {512, 1}};
    for (const auto &c : cases) EXPECT_EQ(QorFlightTask_ExitCodeForFatal(c.code), c.expected) << c.code;
}

TEST(FlightCommandLine, WordsQuotingAndSwitches)
{
    QorFlightCommand cmd;
    char error[128];
    ASSERT_TRUE(QorFlightTask_ParseCommandLine("~missions\\a b.tie~ ~My Game~ ~nosfx~ 2 ~G~ 0 4 nopageflip", &cmd,
                                               error, sizeof error));
    EXPECT_STREQ(cmd.mission_path, "missions\\a b.tie");
    EXPECT_STREQ(cmd.session_name, "My Game");
    EXPECT_STREQ(cmd.pilot_name, "nosfx");
    EXPECT_STREQ(cmd.local_player, "2");
    EXPECT_STREQ(cmd.player_count, "4");
    EXPECT_EQ(cmd.no_sfx, 0);  // a pilot named like a switch turns nothing off
    EXPECT_EQ(cmd.page_flip, 0);
    EXPECT_EQ(cmd.fullscreen, -1);

    ASSERT_TRUE(QorFlightTask_ParseCommandLine("m  p 0 g 0 1 nosfx novoice nodinput fullscreen pageflip", &cmd, error,
                                               sizeof error));
    EXPECT_STREQ(cmd.session_name, "");  // two blanks give an empty word
    EXPECT_STREQ(cmd.pilot_name, "p");
    EXPECT_EQ(cmd.no_sfx, 1);
    EXPECT_EQ(cmd.no_voice, 1);
    EXPECT_EQ(cmd.no_dinput, 1);
    EXPECT_EQ(cmd.no_music, 0);
    EXPECT_EQ(cmd.fullscreen, 1);
    EXPECT_EQ(cmd.page_flip, 1);

    EXPECT_FALSE(QorFlightTask_ParseCommandLine("~a b c d e f g~", &cmd, error, sizeof error));
    EXPECT_STREQ(error, "flight command line has fewer than seven words");
    EXPECT_FALSE(QorFlightTask_ParseCommandLine(std::string(300, 'x').append(" s p 0 g 0 1").c_str(), &cmd, error,
                                                sizeof error));
}

TEST(FlightSettings, GameSettingsMapToTheFlight)
{
    memset(&g_gameConfig, 0, sizeof g_gameConfig);
    g_gameConfig.brightness[1] = 3;
    g_gameConfig.lod[1] = 20;
    g_gameConfig.mipmap[1] = 19;
    g_gameConfig.stardensity[1] = 1;
    g_gameConfig.textureres[1] = 7;
    g_gameConfig.explosion_res[1] = 1;
    g_gameConfig.screenres[1] = 9;
    QorFlightTask_ApplySettings(1);
    EXPECT_EQ(g_flightSettings.brightness_q8, 448);
    EXPECT_FLOAT_EQ(g_flightSettings.lod_scale, 0.4f);
    EXPECT_NEAR(g_flightSettings.mip_lod_scale, 2.0f - 19 * 0.052631579f * 2, 1e-5);
    EXPECT_EQ(g_flightSettings.star_divisor, 2);
    EXPECT_EQ(g_flightSettings.texture_res, 2);
    EXPECT_EQ(g_flightSettings.explosion_res, 1);
    EXPECT_EQ(g_flightSettings.resolution_mode, 0);

    g_gameConfig.brightness[0] = 9;
    g_gameConfig.lod[0] = 0;
    g_gameConfig.stardensity[0] = 5;  // other values leave it as it was
    g_gameConfig.screenres[0] = 2;
    QorFlightTask_ApplySettings(0);
    EXPECT_EQ(g_flightSettings.brightness_q8, 704);
    EXPECT_NEAR(g_flightSettings.lod_scale, 1.0f / (5 * 0.039999999f * 2), 1e-5);
    EXPECT_TRUE(isinf(g_flightSettings.mip_lod_scale));
    EXPECT_EQ(g_flightSettings.star_divisor, 2);
    EXPECT_EQ(g_flightSettings.resolution_mode, 2);
    const QorFlightProjection *p = QorFlightTask_ProjectionForMode(2);
    EXPECT_EQ(p->width, 1024);
    EXPECT_EQ(p->scale, 819);
    EXPECT_EQ(p->half_scale, 409);
    EXPECT_FLOAT_EQ(p->hud_scale, 1.28f);
    EXPECT_EQ(QorFlightTask_ProjectionForMode(6)->width, 640);
}

}  // namespace
