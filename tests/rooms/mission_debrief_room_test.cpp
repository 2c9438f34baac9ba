/*
 * Checks the debrief first as page functions called directly and then as a room run frame by
 * frame. The page tests build a DebriefWorld, set session, mode and outcome in globals and read
 * back places, tabs or row counts. The room tests install the callbacks with Enter(), feed input
 * through Frame() and wait for the right bar before they click its buttons. Most state is global,
 * so the fixtures and some tests put it back by hand. Pilot values written before and after
 * g_pilotDataSnapshot is taken show whether a record was restored.
 */
#include "rooms/mission_debrief_room.h"
#include "rooms/concourse.h"
#include "rooms/frontend_email.h"
#include "rooms/frontend_sidebar.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/frontend_file_stream.h"
#include "audio/frontend_sound.h"
#include "audio/frontend_wave_stream.h"
#include "combat_sim/mission_setup.h"
#include "formats/file_tree.h"
#include "formats/wav_writer.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_scrollbar.h"
#include "gamedata/cutscene.h"
#include "host/cutscene_player.h"
#include "host/runtime/file_io.h"
#include "host/snapshot/snapshot.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/audio.h"
#include "rooms/debrief_fixture.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/mission_debrief.h"
#include "rooms/mission_debrief_pages.h"
#include "rooms/rooms.h"
#include "support/net_world.h"

namespace {

using velmora_test::At;
using velmora_test::DebriefWorld;
using velmora_test::GetI32;
using velmora_test::MOUSE_LEFT;
using velmora_test::PutI32;

// ---- Page arithmetic

TEST(DebriefPages, EqualKeysShareAPlace)
{
    DebriefWorld w;
    w.Kind(1);
    // A place is the number of teams strictly ahead: both teams with 20 have only the 30 before
    // them and get 1, and the team with 10 has three ahead and gets 3, not 2.
    const int32_t scores[] = {30, 20, 20, 10};
    for (int t = 0; t < 4; t++) {
        w.Team(t, scores[t], 0, 0);
        // MissionDebrief_TeamPlace takes a position in this sorted table, not a team id. The test
        // fills the table itself, in an order that already fits the scores, and ends it with -1.
        g_debriefSortedTeamIds[t] = t;
    }
    g_debriefSortedTeamIds[4] = -1;
    const int32_t places[] = {0, 1, 1, 3};
    for (int i = 0; i < 4; i++) EXPECT_EQ(MissionDebrief_TeamPlace(i), places[i]) << i;
    w.Kind(0);  // kind 0 places by finish time: all 0, all first
    for (int i = 0; i < 4; i++) EXPECT_EQ(MissionDebrief_TeamPlace(i), 0) << i;
}

// Two halves make a full logo: 3 full and 3 halves are 4.5, so four logos and one half. Logos
// start at x 313 and step by the width plus 2, which puts that half at 313 + 88 = 401.
TEST(DebriefPages, LogoTallies)
{
    const struct {
        // A half_x of -1 means that no half is drawn. With width 20 the eleventh logo starts at
        // 533 and its step ends at 555, still before 556; a twelfth would end at 577. With width
        // 242 the first step already reaches 557.
        int32_t full, half, w;
        int32_t logos, half_x;
    } cases[] = {
        {3, 3, 20, 4, 313 + 4 * 22},  // "3(3)": four full logos and a half
        {0, 1, 20, 0, 313},           // a half alone sits at the start
        {2, 0, 20, 2, -1},           {0, 0, 20, 0, -1},
        {50, 1, 20, 11, -1},  // stops before x 556; no room for the half
        {1, 1, 242, 0, -1},   // a sprite too wide draws nothing
    };
    for (const auto &c : cases) {
        // half_x starts at 0, so the expected -1 has to be written by the function and cannot be a
        // leftover.
        int32_t xs[DEBRIEF_LOGO_MAX], half_x = 0;
        EXPECT_EQ(MissionDebrief_LayoutLogoTally(c.full, c.half, c.w, xs, &half_x), c.logos) << c.full << "," << c.half;
        EXPECT_EQ(half_x, c.half_x) << c.full << "," << c.half;
        // The spacing can only be read when two logos were placed; otherwise xs[1] holds nothing.
        if (c.logos > 1) {
            EXPECT_EQ(xs[1] - xs[0], c.w + 2);
        }
    }
}

// With session 2, modes 4 and 5 pair the statistics with the results on outcome 1 and with the
// hints on outcome 0. A networked session or mode 1 shows the overview instead, and kind 2 shows
// the overview alone.
TEST(DebriefPages, ShownTabsBySessionModeAndOutcome)
{
    const struct {
        int session, mode, kind, outcome;
        // The expected pages in the order the function returns them, from the bottom tab upwards.
        std::vector<int32_t> bottom_first;
    } cases[] = {
        {2, 0, 2, 1, {DEBRIEF_PAGE_OVERVIEW}},  // kind 2: the overview is the only tab
        {2, 4, 1, 1, {DEBRIEF_PAGE_RESULTS, DEBRIEF_PAGE_STATISTICS}},
        {2, 5, 1, 0, {DEBRIEF_PAGE_STATISTICS, DEBRIEF_PAGE_HINTS}},
        {3, 4, 1, 0, {DEBRIEF_PAGE_STATISTICS, DEBRIEF_PAGE_OVERVIEW}},
        {2, 1, 4, 2, {DEBRIEF_PAGE_STATISTICS, DEBRIEF_PAGE_OVERVIEW}},
    };
    for (const auto &c : cases) {
        DebriefWorld w;
        w.Kind(c.kind);
        PutI32(PILOT_OFFSET_CURRENT_MODE, c.mode);
        g_frontendMissionSessionMode = c.session;
        g_missionOutcome = c.outcome;
        int32_t pages[DEBRIEF_PAGES];
        const int32_t n = MissionDebrief_ShownTabs(pages);
        // Only the first n entries of pages are filled, so the comparison stops there and also
        // checks the count.
        EXPECT_EQ(std::vector<int32_t>(pages, pages + n), c.bottom_first)
            << c.session << " " << c.mode << " " << c.kind;
    }
    // This test has no fixture to clean up after it, so the globals go back to their resting
    // values here.
    g_frontendMissionSessionMode = 0;
    g_missionOutcome = 2;
}

// Lets the page functions draw on the demo data without the room running. DebriefRoom adds the
// audio device and the frame loop on top.
class DebriefScreen : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        NetSession_ResetSession();  // the room asks the transport whether this side hosts
        g_frontendMissionSessionMode = 2;
    }
    void TearDown() override
    {
        // The exit runs even when the test never entered the room, and a second time after
        // DebriefRoom's own TearDown, so it must cope with having nothing to release.
        MissionDebrief_Exit(0);
        g_frontendMissionSessionMode = 0;
        g_missionOutcome = 2;
        g_currentMissionId = 0;
        g_debriefAction = 0;
        g_pendingAward = 0;
        g_frontendEscapeConfigModalActive = 0;
        g_configDatapadQuitConfirmed = 0;
        DemoScreenTest::TearDown();
    }
    // Looks for the id among the scrollable controls registered so far. The list keeps earlier
    // entries, so a test resets it before the drawing it wants to check.
    static int ScrollBarDrawn(int32_t id)
    {
        for (int32_t i = 0; i < g_scrollableControlCount; i++)
            if (g_scrollableControlIds[i] == id) return 1;
        return 0;
    }
    void Write(const std::string &path, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(formats::WriteFile(dir_.Join("game"), path, bytes));
    }
    // Text goes out byte for byte with no terminating zero. The explicit vector selects the other
    // overload.
    void Write(const std::string &path, const std::string &text)
    {
        Write(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
};

TEST_F(DebriefScreen, ResultsTextScrollsFrom19Lines)
{
    static char text[DEBRIEF_TEXT_BYTES];
    // The page reads its text through this global, so the test lends it a static array. The old
    // pointer is put back at the end, before TearDown runs the room's exit, which must not get
    // hold of the array.
    char *kept = g_briefingText;
    g_briefingText = text;
    for (int lines : {18, 19}) {
        std::string t = "Line";
        // A dollar sign separates lines, so 19 lines are 19 words with 18 separators. Eighteen
        // lines still fit the page; the nineteenth brings in the scroll bar with id 9.
        for (int i = 1; i < lines; i++) t += "$Line";
        snprintf(text, sizeof text, "%s", t.c_str());
        Frontend_ResetScrollableControls();
        EXPECT_EQ(MissionDebrief_DrawMissionResultsPage(), 1);
        EXPECT_EQ(ScrollBarDrawn(9), lines >= 19) << lines << " lines";
    }
    text[0] = 0;
    EXPECT_EQ(MissionDebrief_DrawMissionResultsPage(), 0) << "no text, no page";
    char *kept_hints = g_hintsText;
    g_hintsText = nullptr;
    EXPECT_EQ(MissionDebrief_DrawMissionHintsPage(), 0) << "no buffer, no page";
    g_hintsText = kept_hints;
    g_briefingText = kept;
}

// The plain page has 6 rows. A rank adds one for 7, kills on a player add an empty row, a heading
// and the player's row for 9, and a networked session adds two kill rows for 8.
TEST_F(DebriefScreen, StatisticsRowsFollowTheirSections)
{
    DebriefWorld w;
    w.Kind(1);
    w.Group(0, 0), w.Group(1, 1);
    w.Player(0, 11, 0, 0, "Kira");
    w.Player(1, 12, 1, 0, "Vos");
    const struct {
        const char *name;
        int session;
        int32_t pair_full, pair_half, rank_selector;
        int32_t rows;
    } cases[] = {
        {"result, score, empty, heading, totals, assists", 2, 0, 0, 0, 6},
        {"a rank row", 2, 0, 0, 1, 7},
        {"kills on a player: empty, heading, its row", 2, 3, 3, 0, 9},
        {"networked: player and computer kills", 3, 0, 0, 0, 8},
    };
    for (const auto &c : cases) {
        g_frontendMissionSessionMode = c.session;
        // Makes player 11, Kira, the local one, so the page shows her record and the kills counted
        // against player 1 are kills on Vos.
        net_world::join(11, 0);
        w.KillsOnPlayer(1, c.pair_full, c.pair_half);
        PutI32(150, c.rank_selector);
        MissionDebrief_Prepare();
        // The rows are built only on request. The flag is raised for each case so that the count
        // belongs to this case, and the drawing must lower it again.
        g_debriefStatsPageNeedsRebuild = 1;
        EXPECT_EQ(MissionDebrief_DrawPlayerStatisticsPage(), 1) << c.name;
        EXPECT_EQ(g_debriefStatsTotalRows, c.rows) << c.name;
        EXPECT_EQ(g_debriefStatsPageNeedsRebuild, 0);
    }
    // No player record carries the id 99, so the page has nobody to report on and draws nothing.
    net_world::join(99, 0);
    g_frontendMissionSessionMode = 3;
    EXPECT_EQ(MissionDebrief_DrawPlayerStatisticsPage(), 0) << "no record of the local player";
    net_world::reset();
}

TEST_F(DebriefScreen, OverviewRowsAndKillRankingsOnlyInNetworkedSessions)
{
    DebriefWorld w;
    w.Kind(1);
    w.Group(0, 0), w.Group(1, 1);
    w.Player(0, 11, 0, 0, "Kira");
    w.Player(1, 12, 1, 0, "Vos");
    w.KillsOnPlayer(0, 1, 0);  // on the local player: not listed
    // The one pair that may appear in the rankings: Vos is the only player here besides the local
    // one.
    w.KillsOnPlayer(1, 2, 1);
    net_world::join(11, 0);
    const struct {
        int session, mode;
        int32_t rows;
    } cases[] = {
        {2, 0, 5},          // header, two teams with a player each
        {3, 0, 5 + 2 + 1},  // then an empty row, the titles and the one listed pilot
        {3, 1, 5},          // mode 1 shows no rankings
    };
    for (const auto &c : cases) {
        g_frontendMissionSessionMode = c.session;
        PutI32(PILOT_OFFSET_CURRENT_MODE, c.mode);
        // Prepared again for each case, after the session and the mode have been set.
        MissionDebrief_Prepare();
        EXPECT_EQ(MissionDebrief_DrawMissionOverviewPage(0), 1);
        EXPECT_EQ(g_debriefMissionOverviewRowCount, c.rows) << c.session << " " << c.mode;
    }
    net_world::reset();
}

// ---- The room

class DebriefRoom : public DebriefScreen {
   protected:
    // Adds to the page fixture what the room itself needs: a wave stream without a sound card, a
    // mission list on disk and a world with one player, Kira, on team 0.
    void SetUp() override
    {
        DebriefScreen::SetUp();
        ASSERT_EQ(Kelvo_AudioInitWithoutDevice(1024), 1);
        ASSERT_EQ(DirectSoundCreate(nullptr, &device_, nullptr), DS_OK);
        g_frontendDirectSound = device_;
        ASSERT_EQ(FrontendFileStream_InitSlotBuffer(1, 1024000, 512000), 1);
        // The entry is an id, a file name and a title. The id 3 matches g_currentMissionId, and
        // the file name 0b1m2 is where the narration folder B1M2 in the tests comes from.
        Write("missions/mission.lst", "3\n0b1m2.vyx\nPatrol (demo)\n");
        g_currentMissionId = 3;
        // After the resources: their load replaces the mission image and empties the pilot.
        world_.reset(new DebriefWorld);
        world_->Group(0, 0);
        world_->Player(0, 11, 0, 0, "Kira");
        PutI32(PILOT_OFFSET_CURRENT_MODE, 0);
        PutI32(PILOT_OFFSET_MODE_MISSIONS, 3);
    }
    void TearDown() override
    {
        // The room leaves while its world and the audio still exist. Then come the stream, its
        // slot and the device, in that order, so nothing is released while something above it
        // still uses it.
        MissionDebrief_Exit(0);
        FrontendWaveStream_Shutdown();
        FrontendFileStream_FreeSlot(1);
        g_frontendDirectSound = nullptr;
        device_->vtbl->Release(device_);
        Kelvo_AudioShutdown();
        world_.reset();
        DebriefScreen::TearDown();
    }
    void Wav(const std::string &path)
    {
        std::vector<int16_t> samples(64, 100);
        Write(path, formats::WavPcm16(samples.data(), samples.size(), 1, 22050));
    }
    // Puts the pilot on the tour with the given skips and sets whether team 0 won. Call it before
    // Enter(), which decides the panel, the award and the narration from these values.
    void Tour(int skips, int won)
    {
        PutI32(PILOT_OFFSET_TOUR_FLAG, 1);
        PutI32(PILOT_OFFSET_SKIPS_LEFT, skips);
        world().Team(0, 0, won, 0);
    }
    void Enter()
    {
        // Installs the room with the frame counter at 0 and runs the first update, so the opening
        // has already happened when Enter() returns.
        FrontendScreen_SetCallbacks(MissionDebrief_Update, MissionDebrief_Exit);
        g_screenCallbacksDirty = 0;
        g_frameCounter = 0;
        Frame();
    }
    // One screen step inside a snapshot tick. A modal takes the frame when one is open, and the
    // room does not run until it has gone.
    static void Frame(const velmora_test::InputFrame &input = velmora_test::InputFrame())
    {
        velmora_test::FeedInput(input);
        QorSnapshot_BeginTick();
        if (FrontendScreen_IsModalActive()) {
            const int r = FrontendScreen_TickModal();
            // Results 1, 2 and 3 all close the modal; any other value keeps it for the next frame.
            if (r == 1 || r == 2 || r == 3) FrontendScreen_EndModal();
        } else {
            FrontendScreen_RunFrame();
        }
        QorSnapshot_Commit();
    }
    // Frames until the right bar is open and its buttons are drawn.
    static void OpenBars()
    {
        for (int i = 0; i < 20 && g_frontendRightBarAnimState != 1; i++) Frame();
        // A failed ASSERT leaves only OpenBars(), so the test that called it goes on and may fail
        // again at its click.
        ASSERT_EQ(g_frontendRightBarAnimState, 1);
    }
    // Takes two frames, the press and then the release at the centre of the button. The buttons
    // have to be on screen, so OpenBars() comes first.
    static void Click(int32_t rect)
    {
        const FrontendRect &r = g_frontendSidebarButtonRects[rect];
        const int32_t x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        Frame(At(x, y, MOUSE_LEFT));
        Frame(At(x, y, 0, MOUSE_LEFT));
    }
    // Held by pointer because it must be built after the base SetUp and destroyed before the base
    // TearDown, which a plain member could not do.
    std::unique_ptr<DebriefWorld> world_;
    DebriefWorld &world() { return *world_; }
    DSoundDevice *device_ = nullptr;
};

// Panel 3, with the offer to skip, needs everything at once: the tour flag, a skip left, a failed
// mission and a mission other than the battle-station one. Each of the next three cases breaks one
// of these and falls back to panel 2; a network client gets panel 1.
TEST_F(DebriefRoom, RightBarPanelAndTheLeaveButton)
{
    const struct {
        const char *name;
        int tour, skips, won, mission, session;
        int32_t panel;
    } cases[] = {
        {"failed tour mission with skips left", 1, 2, 0, 3, 2, 3},
        {"no skips left", 1, 0, 0, 3, 2, 2},
        {"won", 1, 2, 1, 3, 2, 2},
        {"battle-station mission", 1, 2, 0, 50, 2, 2},
        {"single player off the tour", 0, 2, 0, 3, 2, 2},
        {"network client", 0, 2, 0, 3, 3, 1},
    };
    for (const auto &c : cases) {
        PutI32(PILOT_OFFSET_TOUR_FLAG, c.tour);
        PutI32(PILOT_OFFSET_SKIPS_LEFT, c.skips);
        world().Team(0, 0, c.won, 0);
        g_currentMissionId = c.mission;
        g_frontendMissionSessionMode = c.session;
        Enter();
        EXPECT_EQ(g_frontendRightBarPanelIndex, c.panel) << c.name;
        OpenBars();
        Click(7);
        EXPECT_EQ(FrontendScreen_IsModalActive(), c.panel == 3) << c.name << ": the leave button asks to skip";
        if (FrontendScreen_IsModalActive()) FrontendScreen_EndModal();
        // Drops any answer still waiting in the dialog, so the next case does not take it for its
        // own.
        FrontendDialog_TakeConfirmDialogResult(nullptr);
        MissionDebrief_Exit(0);
    }
}

TEST_F(DebriefRoom, SkippingAFailedTourMission)
{
    Tour(2, 0);
    // Both tables are indexed by mission id with 48 bytes to an entry, so mission 3 starts 144
    // bytes in.
    const size_t counter = PILOT_OFFSET_TOUR_COUNTERS + 48 * 3;
    const size_t status = PILOT_OFFSET_MISSION_RECORDS + 48 * 3 + PILOT_MISSION_RECORD_STATUS;
    // Byte 100 serves as a marker: 5 goes into the snapshot and 9 stands for what the flight
    // changed. Reading 5 later proves that the snapshot was copied back.
    PutI32(100, 5);
    g_pilotDataSnapshot = g_pilotData;
    PutI32(100, 9);
    // Written after the snapshot was taken, so a plain copy back would lose the 44. The skip has
    // to carry it over.
    PutI32(counter, 44);
    Enter();
    g_debriefAction = DEBRIEF_ACTION_SKIP;
    // Both bars are set to their closed state by hand, so the pending action runs in the very next
    // frame without the animation.
    g_frontendLeftBarAnimState = g_frontendRightBarAnimState = 3;
    Frame();
    EXPECT_EQ(GetI32(100), 5) << "the record from before the flight";
    EXPECT_EQ(GetI32(counter), 44) << "its tour counter kept";
    // The restored record held 2 skips, and this skip is charged after the restore. Charged before
    // it, the count would be back at 2.
    EXPECT_EQ(GetI32(PILOT_OFFSET_SKIPS_LEFT), 1);
    EXPECT_EQ(GetI32(status), 2) << "marked skipped";
    EXPECT_EQ(g_screenStates[0].update, Concourse_Update);
}

TEST_F(DebriefRoom, EscapeAfterAFailedTourRestoresTheRecordFirst)
{
    // Both outcomes are run, because only a failed mission may lose its record; after a win the 9
    // must survive.
    for (int won : {0, 1}) {
        Tour(0, won);
        PutI32(100, 5);
        g_pilotDataSnapshot = g_pilotData;
        Enter();
        Frame();
        PutI32(100, 9);
        // These two flags stand for a player who opened the Escape datapad and confirmed the quit
        // there, without playing the dialog through.
        g_frontendEscapeConfigModalActive = 1;
        g_configDatapadQuitConfirmed = 1;
        Frame();
        EXPECT_EQ(GetI32(100), won ? 9 : 5) << (won ? "won: kept" : "failed: restored");
        // Puts the screen stack back so that the second pass can enter the room again.
        ResetStack();
    }
}

TEST_F(DebriefRoom, AClickEndsTheCeremonyAndStartsTheNarration)
{
    // The prefix W marks the narration of a success; a failure uses L. The digits are battle 01,
    // mission 02 and part 01.
    Wav("wave/frontend/B1M2/W010201.wav");
    Tour(0, 1);
    // The medal table names mission 3 for the first battle medal.
    Write("FRONTRES/MEDALS/MEDALS.TXT", "3\r\n");
    ASSERT_EQ(FrontendMedals_LoadTable(), 0);
    Enter();
    EXPECT_EQ(g_pendingAward, 1) << "medal 1 for mission 3";
    EXPECT_EQ(g_pendingVoiceWav[0], 0) << "the narration waits for the ceremony";
    // The ceremony gets a few frames to reach state 1 before the click that is to end it.
    for (int i = 0; i < 3; i++) Frame();
    EXPECT_EQ(g_awardCeremonyState, 1);
    EXPECT_EQ(GetI32(PILOT_OFFSET_AWARD_NOTICE), 2);
    // The click is in the middle of the screen, away from any button: during the ceremony the
    // place does not matter.
    Frame(At(320, 240, MOUSE_LEFT));
    Frame(At(320, 240, 0, MOUSE_LEFT));
    EXPECT_EQ(g_pendingAward, 0);
    EXPECT_EQ(g_awardCeremonyState, 2);
    EXPECT_STREQ(g_pendingVoiceWav, "wave\\frontend\\B1M2\\W010201.wav");
    // The medal table outlives the test, so an empty file is loaded over it to keep mission 3 from
    // earning a medal in later tests.
    Write("FRONTRES/MEDALS/MEDALS.TXT", "");
    EXPECT_EQ(FrontendMedals_LoadTable(), 0);
}

// Three parts exist, so asking for the fourth leaves the pending name empty, which marks the end.
// Shutting the stream down stands for a part that has finished playing.
TEST_F(DebriefRoom, NarrationPlaysPartAfterPart)
{
    for (int part = 1; part <= 3; part++) Wav("wave/frontend/B1M2/L01020" + std::to_string(part) + ".wav");
    Enter();
    EXPECT_STREQ(g_pendingVoiceWav, "wave\\frontend\\B1M2\\L010201.wav") << "a failure's narration";
    for (const char *next : {"wave\\frontend\\B1M2\\L010202.wav", "wave\\frontend\\B1M2\\L010203.wav", ""}) {
        FrontendWaveStream_Shutdown();
        MissionDebrief_ContinueNarration();
        EXPECT_STREQ(g_pendingVoiceWav, next);
    }
}

// The statistics are cleared at the click itself, while the room changes only after the bars have
// closed.
TEST_F(DebriefRoom, FlyingAgainClearsTheStatisticsAndLeavesForTheReadyScreen)
{
    PutI32(PILOT_OFFSET_KILLS_ON_PLAYER, 4);
    Enter();
    OpenBars();
    Click(9);
    EXPECT_EQ(g_debriefAction, DEBRIEF_ACTION_FLY_AGAIN);
    EXPECT_EQ(GetI32(PILOT_OFFSET_KILLS_ON_PLAYER), 0);
    EXPECT_EQ(GetI32(34), 2) << "the session mode kept for the flight";
    for (int i = 0; i < 12 && g_screenStates[0].update == MissionDebrief_Update; i++) Frame();
    EXPECT_EQ(g_screenStates[0].update, FlightLoading_GetReadyScreen);
}

TEST_F(DebriefRoom, AMedalAndACrescentTogetherEndAfterAbout120Frames)
{
    Tour(0, 1);
    // The medal table names mission 3 for the first battle medal.
    Write("FRONTRES/MEDALS/MEDALS.TXT", "3\r\n");
    ASSERT_EQ(FrontendMedals_LoadTable(), 0);
    PutI32(69434, 1);  // a pending crescent level
    PutI32(69286, 2);
    Enter();
    // The medal sits in the low bit and the crescent in the top bit. As a signed value the pair is
    // negative, so the loop below tests for non-zero and not for greater than zero.
    EXPECT_EQ(g_pendingAward, (int32_t)(1u | 0x80000000u));
    int frames = 0;
    // The limit of 400 frames ends the loop if the award never clears; the range check after it
    // then reports the failure.
    while (g_pendingAward && frames < 400) {
        Frame();
        frames++;
    }
    // At two counts a frame, 120 frames are about 240 counts. The range leaves a few frames for
    // the start and the end.
    EXPECT_GE(frames, 118);
    EXPECT_LE(frames, 125) << "the side-by-side layout counts two a frame";
    Write("FRONTRES/MEDALS/MEDALS.TXT", "");
    EXPECT_EQ(FrontendMedals_LoadTable(), 0);
}

TEST_F(DebriefRoom, TextsAndPageWaitForTheOpeningCutscenes)
{
    static CutsceneEntry none;
    CutsceneEntry *kept = g_cutsceneTable;
    const int32_t kept_count = g_cutsceneCount;
    // An empty table gives the opening phase nothing to play, so the wait ends as soon as the
    // other run is over.
    g_cutsceneTable = &none;
    g_cutsceneCount = 0;
    // Another phase's run under way keeps phase 0 waiting.
    g_cutscenePlaybackActive = 1;
    g_cutscenePlaybackPhase = 5;
    Tour(0, 1);
    Enter();
    EXPECT_EQ(g_debriefPreCutscenePending, 1);
    EXPECT_EQ(g_briefingText, nullptr);
    // Ends the foreign run. One frame is then enough for the room to finish its own phase, read
    // the texts and choose the first tab.
    g_cutscenePlaybackActive = 0;
    Frame();
    EXPECT_EQ(g_debriefPreCutscenePending, 0);
    EXPECT_NE(g_briefingText, nullptr) << "the texts are read once the cutscenes are over";
    EXPECT_EQ(g_briefingTab, DEBRIEF_PAGE_RESULTS);
    g_cutsceneTable = kept;
    g_cutsceneCount = kept_count;
}

// Destination and type of each packet sent. It is a global because the recording lambda captures
// nothing.
std::vector<std::pair<uint32_t, int32_t>> g_sent;

TEST_F(DebriefRoom, ADisconnectedClientSeesTheNoticeThenASingleBackButton)
{
    g_frontendMissionSessionMode = 3;
    net_world::join(11, 0);
    g_mpRoster[0].networkPlayerId = 20;  // the front end's host
    // Marks the first roster entry as having left, which is how the room learns at its entry that
    // the connection is gone.
    PutI32(PILOT_OFFSET_ROSTER + PILOT_ROSTER_LEFT, 1);
    g_sent.clear();
    net_world::install_loopback(0)->on_send = [](uint32_t to, const void *packet, int32_t) {
        int32_t type;
        memcpy(&type, packet, 4);
        g_sent.push_back({to, type});
    };
    Enter();
    EXPECT_EQ(g_debriefDisconnectedFromNetGame, 1);
    EXPECT_EQ(g_frontendRightBarPanelIndex, 1);
    g_sent.clear();  // the entry's state packet
    Frame();
    EXPECT_TRUE(FrontendScreen_IsModalActive()) << "the second frame tells why";
    // The notice is closed by hand and its answer dropped, so the click below meets neither an
    // open modal nor an old result.
    FrontendScreen_EndModal();
    FrontendDialog_TakeConfirmDialogResult(nullptr);
    OpenBars();
    // The same button that flies the mission again elsewhere leads back to the concourse here, and
    // it acts at once.
    Click(9);
    EXPECT_FALSE(FrontendScreen_IsModalActive()) << "no confirmation once disconnected";
    EXPECT_EQ(g_debriefAction, DEBRIEF_ACTION_CONCOURSE);
    ASSERT_EQ(g_sent.size(), 1u);
    // Exactly one packet leaves with the click, of type 71 and addressed to player 20, the host in
    // the roster.
    EXPECT_EQ(g_sent[0], (std::pair<uint32_t, int32_t>(20, 71)));
    net_world::reset();
}

// Flying again would throw away a won mission, so it takes two clicks: the first opens the
// question and sets no action, the second finds the stored answer and acts on it.
TEST_F(DebriefRoom, FlyingATourMissionAgainAfterASuccessConfirmsThenRestores)
{
    Tour(0, 1);
    PutI32(100, 5);
    g_pilotDataSnapshot = g_pilotData;
    PutI32(100, 9);
    Enter();
    OpenBars();
    Click(9);
    ASSERT_TRUE(FrontendScreen_IsModalActive()) << "the click asks first";
    EXPECT_EQ(g_debriefAction, 0);
    // The yes is stored directly and the modal is closed without a click on its button.
    g_dialogResult = 1;
    FrontendScreen_EndModal();
    Click(9);
    EXPECT_EQ(g_debriefAction, DEBRIEF_ACTION_FLY_AGAIN) << "the next click takes the yes";
    for (int i = 0; i < 20 && g_screenStates[0].update == MissionDebrief_Update; i++) Frame();
    EXPECT_EQ(g_screenStates[0].update, FlightLoading_GetReadyScreen);
    // The 9 written after the snapshot is gone although the mission was won: flying it again
    // starts from the earlier record.
    EXPECT_EQ(GetI32(100), 5) << "the record from before the flight";
}

}  // namespace
