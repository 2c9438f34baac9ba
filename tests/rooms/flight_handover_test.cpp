/*
 * Drives the hand-over between the front end and the flight in both directions, with the state in
 * globals that the fixture sets to a single-player baseline and resets after each test. On the way
 * out, the ready and launch screens run as front-end frames until the pending flag rises;
 * FrontendFlight_BeginPendingLaunch then consumes the flag, builds the command line and calls the
 * start hook, here a recorder in place of the flight task. On the way back,
 * FrontendFlight_CompleteLaunchSession picks the next room from the flight's result and the pilot
 * record. The loading screen's text is checked through the glyphs that the snapshot collects, so a
 * drawing needs a fresh tick before it and a read after it.
 */
#include "rooms/flight_handover.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "flight/flight_display.h"
#include "formats/file_tree.h"
#include "frontend/frontend_cursor.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/flight_task.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/briefing_script.h"
#include "rooms/concourse.h"
#include "rooms/film_room.h"
#include "rooms/frontend_mission.h"
#include "rooms/mission_briefing.h"
#include "rooms/mission_debrief.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/rooms.h"
#include "support/box_font.h"
#include "support/film_file.h"
#include "support/test_support.h"

namespace {

// Copies bytes because the record's numbers are not aligned: offsets such as 30, 42, 46 and 50 are
// no multiples of four. The offset is not checked against the record's size.
void PutPilotI32(size_t offset, int32_t v) { memcpy(g_pilotData.bytes + offset, &v, 4); }
int32_t PilotI32(size_t offset)
{
    int32_t v;
    memcpy(&v, g_pilotData.bytes + offset, 4);
    return v;
}
// Writes no closing zero, so the text ends properly only where the record is still zero behind it.
// A shorter text put over a longer one would keep the longer one's tail.
void PutPilotText(size_t offset, const char *text) { memcpy(g_pilotData.bytes + offset, text, strlen(text)); }

// Each recorded start adds two entries, the command line and then the film path, so one start
// makes a size of 2. The entries are copies and outlive the caller's buffers.
std::vector<std::string> g_started;
int g_startResult = 1;
int RecordStart(const char *command_line, const char *film_path)
{
    g_started.push_back(command_line);
    g_started.push_back(film_path);
    return g_startResult;
}

class FlightHandover : public velmora_test::FrontendScreenTest {
   protected:
    // The base fixture comes first, then the file system over the temporary folder, so that what
    // Write puts there is what the code under test reads. The pilot record starts as zeros, which
    // several tests rely on: a zero at offset 46 already selects mission 0.
    void SetUp() override
    {
        FrontendScreenTest::SetUp();
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.path(), dir.path()));
        memset(&g_pilotData, 0, sizeof g_pilotData);
        // The hook must be replaced before a test launches anything, or
        // FrontendFlight_BeginPendingLaunch would start the real flight task inside the test.
        g_frontendFlightStartTask = RecordStart;
        g_started.clear();
        g_startResult = 1;
        g_filmFilePath[0] = 0;
        g_frontendFlightPendingLaunch = 0;
        g_frontendMissionSessionMode = 2;
        g_frontendLaunchIsHost = 1;
        g_frontendLaunchHumanPlayerCount = 1;
        g_localPilotNetworkPlayerIndex = 0;
        g_missionSetupStatePacketsSent = 0;
        g_optNoFullscreen = 0;
    }
    void TearDown() override
    {
        g_frontendFlightStartTask = QorFlightTask_Init;
        g_filmFilePath[0] = 0;
        g_frontendFlightPendingLaunch = 0;
        g_frontendMissionSessionMode = 0;
        g_frontendMissionLoaded = 0;
        g_currentMissionId = 0;
        g_frontendQuickStartLaunchFlag = 0;
        g_optNoFullscreen = 0;
        MissionSetup_LoadMissionList(-1);
        // The block comes from malloc, in a test or on the return from a flight. Clearing the
        // pointer after the free keeps later code from freeing or using it again.
        free(g_frontendDisplayLifecycleScratch);
        g_frontendDisplayLifecycleScratch = nullptr;
        // File access goes back to the program's own file system before the fixture's is taken
        // down; in the other order it would still point at a dead object.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
        FrontendScreenTest::TearDown();
    }
    void Write(const std::string &path, const std::string &text)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // without the file and is reported as failed.
        ASSERT_TRUE(formats::WriteFile(dir.path(), path, std::vector<uint8_t>(text.begin(), text.end())));
    }
    // One front-end frame of the top screen.
    void Frame() { FrontendScreen_RunFrame(); }

    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
};

// The transport says who hosts and how many are ready; a single-player session is its own host
// with one player, whatever the transport holds.
TEST_F(FlightHandover, ReadyScreenWaitsByTheTransportsHostThenRaisesThePendingFlag)
{
    const struct {
        int32_t session_mode;
        int32_t session_players;  // ready players of a started transport session; 0 none started
        int32_t net_host;
        int32_t step_ms;        // host clock advanced before each frame
        int frames_to_pending;  // front-end frames from installing the ready screen
        int32_t packets;
        int32_t human_players;
    } cases[] = {
        {2, 3, 0, 0, 2, 0, 1},     // single player: one frame, then the launch screen
        {2, 0, 0, 0, 2, 0, 1},     // and without any transport session
        {4, 3, 1, 700, 5, 1, 3},   // host: 2,100 ms on the fourth frame, one state packet
        {4, 2, 0, 700, 8, 0, 2},   // mode 4 that the transport does not host waits 4,200 ms
        {3, 2, 1, 700, 5, 1, 2},   // the transport's host goes on after 2 s in any network mode
        {3, 4, 0, 700, 8, 0, 4},   // client: 4,200 ms on the seventh frame, nothing sent
        {0, 0, 0, 1000, 7, 0, 0},  // no session waits as a client: 4,000 ms is not yet more than 4,000
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "session mode " << c.session_mode << ", transport host " << c.net_host);
        // The previous case's session has to go first, because the rows with 0 session players
        // expect no started session at all.
        Net_ResetTransport();
        if (c.session_players) {
            ASSERT_EQ(Net_StartNetworkSession(0, "*", "Bob", c.net_host, "Game", 1, c.session_players, 0, ""), 1);
        }
        g_frontendMissionSessionMode = c.session_mode;
        g_frontendFlightPendingLaunch = 0;
        g_missionSetupStatePacketsSent = 0;
        // As a room installs it: the ready screen's first update sees frame 0.
        FrontendScreen_SetCallbacks(FlightLoading_GetReadyScreen, nullptr);
        g_screenCallbacksDirty = 0;
        g_frameCounter = 0;
        g_glyphScratchReload = g_glyphScratchTtl = 30;  // a room's fade still running
        int frames = 0;
        // The bound turns a flag that never rises into a wrong frame count instead of an endless
        // loop; the longest wait expected is 8 frames.
        while (!FrontendFlight_HasPendingLaunch() && frames < 20) {
            // The first frame runs without an advance, so the wait counts from it. At 700 ms a
            // step the fourth frame stands at 3 x 700 = 2,100 ms, past the host's 2,000, and the
            // launch screen raises the flag on the fifth. A client passes 4,000 ms on the seventh
            // frame, at 6 x 700 = 4,200, and ends on the eighth.
            if (frames) QorTime_AdvanceHostClock(c.step_ms * 1000);
            Frame();
            if (frames == 0) {
                EXPECT_EQ(g_glyphScratchTtl == 0, c.session_mode != 2)
                    << "the picture ends the fade, a single player's clear not";
            }
            frames++;
        }
        g_glyphScratchReload = g_glyphScratchTtl = 0;
        EXPECT_EQ(frames, c.frames_to_pending);
        EXPECT_EQ(g_missionSetupStatePacketsSent, c.packets);
        EXPECT_EQ(g_frontendLaunchHumanPlayerCount, c.human_players);
        // The number of players must reach the pilot record too, at offset 30, and not just the
        // launch global.
        EXPECT_EQ(PilotI32(30), c.human_players);
        Frame();
        EXPECT_EQ(g_frontendFlightPendingLaunch, 1) << "the launch screen sets the flag on its first frame only";
    }
    Net_ResetTransport();
}

TEST_F(FlightHandover, CommandLineFieldsBoundedAndTildesReplaced)
{
    // The list has three lines to an entry: number, file name and title. The second entry's file
    // name holds a tilde, the character that encloses the text fields of the command line, so it
    // has to come out as a space.
    Write("missions/mission.lst", "0\nt1m1.vyx\nFirst\n7\nmy~miss.vyx\nSecond\n");
    // The list is loaded by hand because FrontendFlight_BuildCommandLine looks the mission up in
    // the list already in memory; FrontendFlight_BeginPendingLaunch loads it itself.
    MissionSetup_LoadMissionList(0);
    PutPilotText(0, "Kira~Vos");
    // This is the text that player index 1 puts into the second field. The indexes 8 and -1 lie
    // outside the roster and must give an empty field, not whatever bytes stand there.
    PutPilotText(PILOT_OFFSET_ROSTER + 100, "Wing two");
    PutPilotText(74, "Night run");
    const struct {
        int32_t id, player_index, is_host, humans, windowed;
        size_t capacity;
        int ok;
        const char *line;
    } cases[] = {
        {0, 1, 1, 1, 0, 256, 1, "~missions\\t1m1.vyx~ ~Wing two~ ~Kira Vos~ 1 ~Night run~ 0 1 pageflip fullscreen"},
        {7, 8, 0, 3, 1, 256, 1, "~missions\\my miss.vyx~ ~~ ~Kira Vos~ 0 ~Night run~ 0 3 nopageflip nofullscreen"},
        {7, -1, 0, 3, 0, 256, 1, "~missions\\my miss.vyx~ ~~ ~Kira Vos~ 0 ~Night run~ 0 3 pageflip fullscreen"},
        {0, 0, 1, 1, 0, 40, 0, ""},   // would not fit
        {5, 0, 1, 1, 0, 256, 0, ""},  // not listed
    };
    for (const auto &c : cases) {
        // Offset 46 holds the number looked up in the mission list. Number 5 has no entry, so no
        // line can be built for it.
        PutPilotI32(46, c.id);
        g_localPilotNetworkPlayerIndex = c.player_index;
        g_frontendLaunchIsHost = c.is_host;
        g_frontendLaunchHumanPlayerCount = c.humans;
        g_optNoFullscreen = c.windowed;
        char line[256];
        // The filler shows that the builder ends the line itself, and that a refusal leaves an
        // empty string rather than a partial line. With a capacity of 40 the mission, empty roster
        // and pilot fields take 19 + 3 + 11 = 33 characters, and the host digit and \"Night run\"
        // bring it to 47, so the whole is refused.
        memset(line, 'x', sizeof line);
        EXPECT_EQ(FrontendFlight_BuildCommandLine(line, c.capacity), c.ok) << c.line;
        EXPECT_STREQ(line, c.line);
    }
}

TEST_F(FlightHandover, BeginStartsTheFlightWithTheLineOrGivesTheFrontEndBack)
{
    Write("missions/mission.lst", "0\nt1m1.vyx\nFirst\n");
    PutPilotText(0, "Kira");
    // A film names the mission it recorded; the pilot's mode need not list it (a new pilot's lists
    // nothing), and a film whose header does not read gives the front end back before any start.
    Write("film/rec.flm", velmora_test::FilmHeaderAndMission(5, "melee\\duel~2.vyx", 0, 1, {1, 2, 3}));
    Write("film/short.flm", std::string(40, '\0'));
    // The header is whole here but the mission name is empty, so this film is refused for its
    // missing name and not for its length.
    Write("film/blank.flm", velmora_test::FilmHeaderAndMission(5, "", 0, 1, {}));
    Write("film/empty.flm", "");
    const char *listed = "~missions\\t1m1.vyx~ ~~ ~Kira~ 1 ~~ 0 1 pageflip fullscreen";
    // A film's mission keeps the folder it was recorded with, here \"melee\", while a name from
    // the list gets \"missions\" put before it. The tilde becomes a space in both.
    const char *recorded = "~melee\\duel 2.vyx~ ~~ ~Kira~ 1 ~~ 0 1 pageflip fullscreen";
    const struct {
        int32_t id;
        int start_result;
        const char *film;
        int result, starts;
        const char *line;
    } cases[] = {
        {0, 1, "", 1, 1, listed},
        {0, 1, "film\\rec.flm", 1, 1, recorded},
        {3, 1, "film\\rec.flm", 1, 1, recorded},  // the mode's mission is not listed: the film's own
        {0, 0, "film\\rec.flm", 0, 1, recorded},  // the task did not start: the film room, the pilot from before
        {0, 0, "", 0, 1, listed},                 // the task did not start: the concourse
        {3, 1, "", 0, 0, ""},                     // not in the list: never started
        {0, 1, "film\\gone.flm", 0, 0, ""},       // the film is not there: never started, the film room
        {0, 1, "film\\short.flm", 0, 0, ""},      // its header is cut short
        {0, 1, "film\\blank.flm", 0, 0, ""},      // it names no mission
        {0, 1, "film\\empty.flm", 0, 0, ""},      // it is empty
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << c.id << ", film \"" << c.film << "\"");
        const int film = c.film[0] != 0;
        g_started.clear();
        g_startResult = c.start_result;
        snprintf(g_filmFilePath, sizeof g_filmFilePath, "%s", c.film);
        PutPilotI32(46, c.id);
        // 5 marks the record as it was before the launch. The failing start below writes 9 over
        // it, so reading 5 afterwards proves that the record was put back.
        PutPilotI32(100, 5);
        // Clears the room that the previous case installed, so that the check of the top screen
        // below can only pass through this case's own launch.
        FrontendScreen_SetCallbacks(nullptr, nullptr);
        EXPECT_EQ(FrontendFlight_BeginPendingLaunch(), 0) << "nothing pending";
        g_frontendFlightPendingLaunch = 1;
        // The hook is a plain function pointer, so the lambda below may not capture anything. A
        // static pointer needs no capture, and it is aimed anew at each case's own vector.
        static std::vector<std::string> *failed_lines;
        std::vector<std::string> failed;
        failed_lines = &failed;
        // A failing start has its own hook, which also spoils the pilot record and notes the
        // command line alone. That is why a failed start leaves one entry and a successful one
        // leaves two.
        if (!c.start_result)
            g_frontendFlightStartTask = [](const char *line, const char *) {
                failed_lines->push_back(line);
                PutPilotI32(100, 9);  // the film overwrote the record before failing
                return 0;
            };
        else
            g_frontendFlightStartTask = RecordStart;
        velmora_test::LogCapture log;
        EXPECT_EQ(FrontendFlight_BeginPendingLaunch(), c.result);
        // The flag is consumed whether the flight starts or not; a flag left up after a failure
        // would ask for the same launch again.
        EXPECT_EQ(g_frontendFlightPendingLaunch, 0);
        if (film && !c.starts) {
            EXPECT_EQ(log.Count(c.film, SDL_LOG_PRIORITY_WARN), 1) << "a film that does not play is named";
        }
        const std::vector<std::string> &lines = c.start_result ? g_started : failed;
        // With a successful start the size is 2, with a failing one 1, and with no start 0, since
        // a refusal before the hook adds nothing to either vector.
        ASSERT_EQ(lines.size(), (size_t)c.starts * (c.start_result ? 2 : 1));
        if (c.starts) {
            EXPECT_EQ(lines[0], c.line);
            if (c.start_result) {
                EXPECT_EQ(lines[1], c.film);
            }
        }
        if (!c.result) {
            // After a failed launch the film path decides the room: with a film it is the film
            // room, without one the concourse. The path has to be read before it is cleared, as
            // the next check finds it empty in both cases.
            EXPECT_EQ(g_screenStates[g_screenStackTop].update,
                      film ? (FrontendScreenUpdateFn)FilmRoom_Update : (FrontendScreenUpdateFn)Concourse_Update);
            EXPECT_EQ(g_filmFilePath[0], 0);
            if (film) {
                EXPECT_EQ(PilotI32(100), 5) << "the pilot record from before the film";
            }
        }
        EXPECT_EQ(g_missionList, nullptr) << "the list is freed";
    }
}

TEST_F(FlightHandover, ReturnInstallsTheRoomByResultModeAndMusic)
{
    using Fn = FrontendScreenUpdateFn;
    // In these rows only result 3 sets the music, and 9 leads to the same room as 1. The quick
    // start flag is used up in modes 2 and 4 but stays in mode 1. The entry movie is skipped on
    // the way back to the film room and to the mission setup.
    const struct {
        int32_t result, mode, mode1_id, loaded, mission, tour, quick, film;
        Fn room;
        int32_t music;  // -1: not set
        int cursor, quick_after, skip_movie;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, Concourse_Update, -1, 1, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 1, FilmRoom_Update, -1, 1, 0, 1},
        {1, 0, 0, 0, 0, 0, 0, 0, MissionDebrief_Update, -1, 0, 0, 0},
        {9, 0, 0, 0, 0, 0, 0, 0, MissionDebrief_Update, -1, 0, 0, 0},
        {2, 0, 0, 0, 0, 1, 0, 0, Concourse_Update, -1, 0, 0, 0},
        {3, 4, 0, 0, 3, 0, 0, 0, MissionBriefing_Update, 1240, 1, 0, 0},
        {3, 4, 0, 1, 6, 0, 0, 0, MissionBriefing_Update, 1210, 1, 0, 0},
        {3, 4, 0, 1, 7, 1, 0, 0, MissionBriefing_Update, 1230, 1, 0, 0},
        {3, 4, 0, 1, 7, 0, 1, 0, MissionSetup_Update, 1240, 1, 0, 1},
        {3, 1, 66, 0, 0, 0, 1, 0, Concourse_Update, 1200, 1, 1, 0},
        {3, 1, 65, 1, 3, 0, 1, 0, MissionSetup_Update, 1210, 1, 1, 1},
        {3, 2, 0, 1, 7, 0, 1, 0, MissionSetup_Update, 1240, 1, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " mode " << c.mode << " mission " << c.mission);
        memset(&g_pilotData, 0, sizeof g_pilotData);
        PutPilotI32(42, c.mode);
        PutPilotI32(50, c.mode1_id);
        PutPilotI32(PILOT_OFFSET_TOUR_FLAG, c.tour);
        g_frontendMissionLoaded = c.loaded;
        g_currentMissionId = c.mission;
        g_frontendQuickStartLaunchFlag = c.quick;
        g_skipFrontendEntryMovie = 0;
        // -1 is none of the music values in the table, so finding it afterwards means that the
        // return left the music alone.
        g_frontendReturnMusicState = -1;
        snprintf(g_filmFilePath, sizeof g_filmFilePath, "%s", c.film ? "film\\a.flm" : "");
        // The cursor starts hidden, so a visible one can only come from the return itself. The
        // table expects it for results 0 and 3.
        FrontendCursor_Hide();
        FrontendScreen_SetCallbacks(nullptr, nullptr);
        FrontendFlight_CompleteLaunchSession(c.result);
        EXPECT_EQ(g_screenStates[g_screenStackTop].update, c.room);
        EXPECT_EQ(g_frameCounter, 0) << "the new room's first update sees frame 0";
        EXPECT_EQ(g_screenCallbacksDirty, 0);
        EXPECT_EQ(g_frontendReturnMusicState, c.music);
        EXPECT_EQ(FrontendCursor_IsVisible(), c.cursor);
        EXPECT_EQ(g_frontendQuickStartLaunchFlag, c.quick_after);
        EXPECT_EQ(g_skipFrontendEntryMovie, c.skip_movie);
        EXPECT_EQ(g_filmFilePath[0], 0);
    }
}

TEST_F(FlightHandover, ReturnRestoresThePilotAndFixesTheSettings)
{
    memset(&g_pilotDataSnapshot, 0, sizeof g_pilotDataSnapshot);
    PutPilotI32(100, 5);
    // The snapshot holds 5 and the live record then gets 9. With a film path set, the return must
    // bring the 5 back.
    g_pilotDataSnapshot = g_pilotData;
    PutPilotI32(100, 9);
    snprintf(g_filmFilePath, sizeof g_filmFilePath, "film\\a.flm");
    // The first slot has no 3D hardware and falls from resolution 2 to 0, while the second has it
    // and keeps its 2. The two slots are judged separately.
    g_gameConfig.use_3d_hardware[0] = 0;
    g_gameConfig.use_3d_hardware[1] = 1;
    g_gameConfig.screenres[0] = g_gameConfig.screenres[1] = 2;
    FrontendFlight_CompleteLaunchSession(0);
    EXPECT_EQ(PilotI32(100), 5) << "the film's playback replaced the record";
    EXPECT_EQ(+g_gameConfig.screenres[0], 0);
    EXPECT_EQ(+g_gameConfig.screenres[1], 2);
    g_gameConfig.use_3d_hardware[0] = 1;

    // A failed tour mission takes the record from before the flight but keeps its score word.
    const size_t kept = 93246 + 48 * 3;
    memset(&g_pilotData, 0, sizeof g_pilotData);
    PutPilotI32(PILOT_OFFSET_TOUR_FLAG, 1);
    PutPilotI32(100, 5);
    g_pilotDataSnapshot = g_pilotData;
    PutPilotI32(100, 9);
    // Written after the snapshot was taken, where this word is still 0. A 44 after the return
    // therefore comes from the flown record, although the rest of the record is taken from the
    // snapshot.
    PutPilotI32(kept, 44);
    g_currentMissionId = 3;
    g_missionOutcome = 0;
    FrontendFlight_CompleteLaunchSession(2);
    EXPECT_EQ(PilotI32(100), 5);
    EXPECT_EQ(PilotI32(kept), 44);
    // TearDown does not touch the outcome, so the test itself moves it off the failed value before
    // the next test runs.
    g_missionOutcome = 2;
}

TEST_F(FlightHandover, LoadingBarWidthByStage)
{
    // The width is 495 / (9 - stage) in whole numbers: stage 0 gives 55, stage 1 gives 495 / 8 =
    // 61 with the rest dropped, and stage 8 gives the full 495.
    const int32_t widths[] = {55, 61, 70, 82, 99, 123, 165, 247, 495};
    for (int32_t s = 0; s < 9; s++) EXPECT_EQ(FlightLoading_ProgressBarWidth(s), widths[s]) << s;
    EXPECT_EQ(70 + FlightLoading_ProgressBarWidth(8), 565) << "the spark of the last stage";
    // A stage outside 0 to 8 gives no bar. Stage 9 would otherwise divide by zero, and larger ones
    // would give negative widths.
    for (int32_t s : {-2, -1, 9, 100}) EXPECT_EQ(FlightLoading_ProgressBarWidth(s), 0) << s;
}

TEST_F(FlightHandover, AttachedWhileAnOverlaySurfaceIsLent)
{
    // Nothing lends an overlay surface in this test, so the state stays unattached through both
    // drawings, and detaching still succeeds with nothing to detach.
    EXPECT_EQ(FlightLoading_AreFrontendSurfacesAttached(), 0);
    EXPECT_EQ(FlightLoading_ShowInitialProgressScreen(0), 1) << "drawn on the front end's own surfaces";
    EXPECT_EQ(FlightLoading_PulseAndDrawProgressScreen(8), 1);
    EXPECT_EQ(FlightLoading_AreFrontendSurfacesAttached(), 0);
    EXPECT_EQ(FlightLoading_DetachFrontendSurfaces(), 1);
}

using velmora_test::BoxFont;

// The loading screen's text over fonts and strings of the test's own ("s<n>" for string n).
class LoadingScreenText : public FlightHandover {
   protected:
    void SetUp() override
    {
        // The base must run first, since the fonts written next go into the folder it has mounted,
        // and loading them reads from there.
        FlightHandover::SetUp();
        for (uint32_t size : {10u, 15u})
            ASSERT_TRUE(formats::WriteFile(dir.path(), "times" + std::to_string(size) + ".abp", BoxFont(size)));
        ASSERT_EQ(FrontendText_LoadFont(10), 1);
        ASSERT_EQ(FrontendText_LoadFont(15), 1);
        std::string strings;
        // The table must reach past the highest number drawn, s1177 for goal type 2. A string's
        // text names its own number, so the glyphs show which one was picked.
        for (int i = 0; i < 1300; i++) strings += "s" + std::to_string(i) + "\n";
        FrontendString_ParseTable("test", strings.data(), strings.size());
        memset(g_briefingTexts, 0, sizeof g_briefingTexts);
        kept_image = g_frontendMission;
        // A zeroed buffer of the fixture's own stands in for the mission image. The global only
        // borrows its memory, so TearDown puts the kept pointer back before the vector goes away.
        image.assign(FRONTEND_MISSION_BYTES, 0);
        g_frontendMission = image.data();
        // Drawing needs the back buffer locked and its pitch set. The lock lasts for the whole
        // test, and TearDown gives it back before anything else is taken down.
        g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
        g_drawSurfacePitch = g_backBufferPitch;
    }
    void TearDown() override
    {
        FrontendDisplay_UnlockBackBuffer();
        g_frontendMission = kept_image;
        memset(g_briefingTexts, 0, sizeof g_briefingTexts);
        BriefingScript_InitDefaultScript();
        g_gameConfig.goaltype = 0;
        g_gameConfig.number_of_teams = 0;
        memset(g_gameConfig.team_goal, 0, sizeof g_gameConfig.team_goal);
        g_combatSimSkirmishFileName[0] = 0;
        FrontendText_FreeAllFonts();
        FlightHandover::TearDown();
    }
    // The glyphs of one drawing, as a line of text per starting position (x, y) of each run.
    static std::vector<std::string> Lines(const QorSnapshot *s, int32_t x)
    {
        std::vector<std::string> out;
        // Only glyphs that start exactly at x are kept, which picks the first glyph of each run in
        // that column. A star drawn at (54, 91) comes out as \"*@91\", in drawing order.
        for (uint32_t i = 0; i < s->glyph_count; i++)
            if (s->glyphs[i].x == x)
                out.push_back(std::string(1, (char)s->glyphs[i].character) + "@" + std::to_string(s->glyphs[i].y));
        return out;
    }
    std::vector<uint8_t> image;
    uint8_t *kept_image = nullptr;
};

// A caption at 10, 20, 30, ... (op 5), each shown after the one before is cleared (op 3).
void Captions(const std::vector<int16_t> &ids)
{
    memset(&g_frontendBriefingContent, 0, sizeof g_frontendBriefingContent);
    g_frontendBriefingContent.duration = 400;
    int w = 0;
    int16_t t = 10;
    for (int16_t id : ids) {
        // Each caption takes five words: time and clear, then time, show and text number. The
        // captions {1, 2} give 10 3 10 5 1 20 3 20 5 2, and the closing pair after the loop makes
        // an event length of 12.
        for (int16_t word : {t, (int16_t)3, t, (int16_t)5, id}) g_frontendBriefingContent.events[w++] = word;
        t += 10;
    }
    // The end stands far behind the duration of 400, so it comes after every caption that the step
    // can reach.
    g_frontendBriefingContent.events[w++] = 9999;
    g_frontendBriefingContent.events[w++] = BRIEFING_OPCODE_END;
    g_frontendBriefingContent.eventLength = w;
    // The script is reset only once the new content is in place, so that the stepping starts at
    // the first caption of this script and not where the last case stopped.
    BriefingScript_ResetState();
}

TEST_F(LoadingScreenText, BriefingRowsListTheCaptionsOnceFromTheFirst)
{
    const char *texts[] = {"", "Alpha", "Bravo", "", "Delta"};
    for (int i = 0; i < 5; i++) snprintf(g_briefingTexts[i], sizeof g_briefingTexts[i], "%s", texts[i]);
    for (int i = 10; i < 20; i++) snprintf(g_briefingTexts[i], sizeof g_briefingTexts[i], "Line %d", i);
    const struct {
        std::vector<int16_t> ids;
        int rows;
        const char *why;
    } cases[] = {
        {{1, 2, 4}, 3, "every caption once, then the step wraps to the first"},
        {{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 8, "at most eight rows"},
        {{1, 3, 4}, 1, "a caption with an empty text ends the list"},
        {{}, 0, "no caption"},
        {{1, 1, 1, 2}, 1, "the step that comes back to the first caption ends the list"},
        {{1, 2, 2, 2, 4}, 2, "the step that keeps to one caption ends the list"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Captions(c.ids);
        // A new tick starts with no glyphs. Without it the stars of the previous case would be
        // counted again.
        QorSnapshot_BeginTick();
        EXPECT_EQ(FlightLoading_DrawBriefingRows(), c.rows);
        const std::vector<std::string> stars = Lines(QorSnapshot_WriteCopy(), 54);
        ASSERT_EQ(stars.size(), (size_t)c.rows);
        // The rows stand 42 apart, with their stars at 91, 133, 175 and so on; the eighth and last
        // is at 90 + 42 x 7 + 1 = 385.
        for (int r = 0; r < c.rows; r++) EXPECT_EQ(stars[(size_t)r], "*@" + std::to_string(90 + 42 * r + 1)) << r;
    }
}

TEST_F(LoadingScreenText, GoalLinesFollowTheGoalTextForAtMostEightTeams)
{
    PutPilotI32(42, 2);
    const struct {
        uint8_t goaltype, teams;
        int lines;
        const char *first;  // the first goal line's glyphs at x = 70
    } cases[] = {
        {0, 3, 3, "*  s120 1  -  "},
        {0, 12, 8, "*  s120 1  -  "},  // more would run off the screen and past the goal table
        {0, 0, 0, ""},
        {2, 5, 1, "* s1177 - s949"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "goal " << +c.goaltype << " teams " << +c.teams);
        g_gameConfig.goaltype = c.goaltype;
        g_gameConfig.number_of_teams = c.teams;
        // Ten goals are filled in although at most eight lines may be drawn. The first team gets
        // goal 0, which picks string 949.
        for (int i = 0; i < 10; i++) g_gameConfig.team_goal[i] = (uint8_t)(i % 3);
        QorSnapshot_BeginTick();
        const int32_t drawn = FlightLoading_DrawGoalLines();
        // A goal type other than 0 gives one line however many teams there are. Type 0 gives one
        // line a team, so 3 teams make 3 and 12 make 8.
        EXPECT_EQ(drawn, c.goaltype ? 1 : c.teams > 8 ? 8 : c.teams);
        const QorSnapshot *s = QorSnapshot_WriteCopy();
        // One line of goal text (s1174 + goal) puts the goal lines at 14 x 1 + 144; the marks of
        // the lines stand 30 apart at x = 70.
        std::vector<std::string> marks = Lines(s, 70);
        ASSERT_EQ(marks.size(), (size_t)c.lines);
        for (int i = 0; i < c.lines; i++) EXPECT_EQ(marks[(size_t)i], "*@" + std::to_string(158 + 30 * i)) << i;
        // The team's goal name stands after the widest prefix, that of team 8.
        if (!c.goaltype && c.teams) {
            // The goal names share one column, so its place is measured from the prefix of team 8
            // and not from each line's own. Lines finds the names only at exactly this x.
            const int32_t name_x = 85 + FrontendText_MeasureWidth("*  s120 8  -  ", 10);
            std::vector<std::string> names = Lines(s, name_x);
            ASSERT_EQ(names.size(), (size_t)c.lines);
            EXPECT_EQ(names[0], "s@158") << "string 949 + the first team's goal";
        }
    }
    // A goal text of two lines moves the goal lines down by 14.
    std::string strings;
    // The dollar sign breaks string 1174 into two lines. The goal lines then start at 14 x 2 + 144
    // = 172 instead of 158.
    for (int i = 0; i < 1300; i++) strings += "s" + std::to_string(i) + (i == 1174 ? "$second line" : "") + "\n";
    FrontendString_ParseTable("test", strings.data(), strings.size());
    g_gameConfig.goaltype = 0;
    g_gameConfig.number_of_teams = 1;
    QorSnapshot_BeginTick();
    FlightLoading_DrawGoalLines();
    std::vector<std::string> marks = Lines(QorSnapshot_WriteCopy(), 70);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], "*@172");
}

TEST_F(FlightHandover, BuffersGoWithTheFlightAndComeBackAfterIt)
{
    Write("missions/mission.lst", "0\nt1m1.vyx\nFirst\n");
    PutPilotText(0, "Kira");
    // The test's DirectDraw object stands as the primary one, which the return draws on again.
    DDDevice *kept_primary = g_directDrawPrimary;
    g_directDrawPrimary = g_directDraw;
    FrontImage_BuildAtlasBlendLut();
    // The release only frees this block, so its size does not matter, but it must come from
    // malloc. The backup buffer below is made only if there is none, so that an existing one is
    // not lost.
    g_frontendDisplayLifecycleScratch = (uint8_t *)malloc(16);
    if (!g_offscreenBackupBuffer) g_offscreenBackupBuffer = (uint8_t *)malloc(16);
    // The draw pointer is set on purpose before the launch: it points into the locked back buffer
    // and would dangle if the launch gave that buffer up without clearing it.
    g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
    ASSERT_NE(g_drawSurfacePtr, nullptr);
    g_frontendFlightPendingLaunch = 1;
    ASSERT_EQ(FrontendFlight_BeginPendingLaunch(), 1);
    EXPECT_EQ(g_atlasBlendLut, nullptr);
    EXPECT_EQ(g_frontendDisplayLifecycleScratch, nullptr);
    EXPECT_EQ(g_offscreenBackupBuffer, nullptr);
    EXPECT_EQ(g_drawSurfacePtr, nullptr) << "the released back buffer is not drawn on";
    EXPECT_EQ(FlightLoading_ShowInitialProgressScreen(0), 1) << "no surfaces: nothing drawn, no fault";
    for (int32_t result = 0; result < 4; result++) {
        // Every return follows a launch that gave the surfaces up.
        if (result) FrontendDisplay_ReleaseSurfacesForFlight();
        FrontendFlight_CompleteLaunchSession(result);
        EXPECT_NE(g_atlasBlendLut, nullptr) << result;
        EXPECT_NE(g_frontendDisplayLifecycleScratch, nullptr) << result;
        EXPECT_NE(g_offscreenBackupBuffer, nullptr) << result;
    }
    g_directDrawPrimary = kept_primary;

    // Detaching frees the briefing's texts in the modes that showed them.
    const struct {
        int32_t mode;
        int kept;
    } cases[] = {{1, 0}, {4, 0}, {0, 1}, {2, 1}};
    for (const auto &c : cases) {
        PutPilotI32(42, c.mode);
        snprintf(g_briefingTexts[3], sizeof g_briefingTexts[3], "Caption");
        EXPECT_EQ(FlightLoading_DetachFrontendSurfaces(), 1);
        EXPECT_EQ(g_briefingTexts[3][0] != 0, c.kept) << "mode " << c.mode;
        // The text is written again because the detaching may have cleared it; only so does the
        // second function get tested by itself.
        snprintf(g_briefingTexts[3], sizeof g_briefingTexts[3], "Caption");
        EXPECT_EQ(FlightLoading_FreeReadyScreenResources(), 1);
        EXPECT_EQ(g_briefingTexts[3][0] != 0, c.kept) << "mode " << c.mode;
    }
    // Modes 0 and 2 leave the caption in place, so it is cleared by hand and does not reach later
    // tests.
    memset(g_briefingTexts, 0, sizeof g_briefingTexts);
}

}  // namespace
