/*
 * Drives the debriefing from built flight results to what the player sees. A DebriefWorld fills
 * the global flight records, a MissionDebrief function runs, and the checks read back the global
 * rankings, outcome and pilot data or the text buffers. The ranking tests need no files, while the
 * text tests write a mission list and mission file into a temporary directory and load the list
 * before asking for text. The last tests cover restoring the pilot record and the answers to two
 * dialogs. Because nearly all of this state is global, the fixtures and some tests put it back at
 * the end.
 */
#include "rooms/mission_debrief.h"
#include "rooms/concourse.h"
#include "rooms/frontend_sidebar.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio/frontend_wave_stream.h"
#include "combat_sim/mission_setup.h"
#include "formats/file_tree.h"
#include "formats/game_text_writer.h"
#include "formats/mission_writer.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_screen_support.h"
#include "gamedata/linez.h"
#include "host/runtime/file_io.h"
#include "net/net_session.h"
#include "options/game_config.h"
#include "rooms/debrief_fixture.h"
#include "rooms/flight_handover.h"
#include "rooms/mission_debrief_room.h"
#include "rooms/rooms.h"
#include "support/net_world.h"
#include "support/test_support.h"

namespace {

using velmora_test::DebriefWorld;
using velmora_test::GetI32;
using velmora_test::Listed;
using velmora_test::PutI32;

class DebriefPrepare : public ::testing::Test {
   protected:
    // A DebriefWorld lives only inside one case, but the session, the goal type and the team
    // counts are process-wide. A value left here would change the outcome or the ranking mode seen
    // by a later test.
    void TearDown() override
    {
        net_world::reset();
        g_gameConfig.goaltype = 0;
        g_teamCount = 0;
        memset(g_teamFgCountScratch, 0, sizeof g_teamFgCountScratch);
    }
};

// Each case builds the flight's results and says what the debriefing makes of them.
TEST_F(DebriefPrepare, OutcomeAndPlacingsByKind)
{
    // The fields after `players_in_session` are expectations. `teams` and `players` are in placing
    // order, and the length of `teams` doubles as the expected active team count. `local_rank` is
    // an index into `teams`, not a team number.
    struct Case {
        const char *name;
        void (*build)(DebriefWorld &);
        int32_t players_in_session;
        std::vector<int32_t> teams, players;
        int32_t local_rank, outcome, rank_by_pilot;
    };
    const Case cases[] = {
        {"kind 0: two winners placed by finish time",
         [](DebriefWorld &w) {
             // Team takes number, score, win flag and time. Both teams won, so time 200 beats 300
             // and team 1 leads although its score is 10 against 50. That puts local team 0 at
             // index 1, with outcome 0.
             w.Kind(0);
             w.Group(0, 0), w.Group(1, 1);
             w.Player(0, 11, 0), w.Player(1, 12, 1);
             w.Team(0, 50, 1, 300), w.Team(1, 10, 1, 200);
             w.LocalTeam(0);
         },
         1,
         {1, 0},
         {1, 0},
         1,
         0,
         1},
        {"kind 0: a winner goes before an earlier loser",
         [](DebriefWorld &w) {
             // The win flag is compared before the time: team 1 won at 400 and is placed ahead of
             // team 0, which has the earlier time 100 but no win.
             w.Kind(0);
             w.Group(0, 0), w.Group(1, 1);
             w.Player(0, 11, 0), w.Player(1, 12, 1);
             w.Team(0, 0, 0, 100), w.Team(1, 0, 1, 400);
             w.LocalTeam(1);
         },
         1,
         {1, 0},
         {1, 0},
         0,
         1,
         1},
        {"other kind: the local team placed third, whatever its number",
         [](DebriefWorld &w) {
             // Outside kind 0 the scores order the teams: 30, 20, 10 gives teams 4, 6, 1. Team
             // numbers have gaps here, so local team 1 must be found at index 2 rather than taken
             // as an index itself.
             w.Kind(1);
             w.Group(0, 1), w.Group(1, 4), w.Group(2, 6);
             w.Player(0, 11, 0, 5), w.Player(1, 12, 1, 9), w.Player(2, 13, 2, 7);
             w.Team(1, 10, 0, 0), w.Team(4, 30, 0, 0), w.Team(6, 20, 0, 0);
             w.LocalTeam(1);
         },
         1,
         {4, 6, 1},
         {1, 2, 0},
         2,
         0,
         0},
        {"single player without a winner fails",
         [](DebriefWorld &w) {
             // No Team call, so no team has a win, and with one player in the session that alone
             // gives outcome 0.
             w.Kind(3);
             w.Group(0, 0);
             w.Player(0, 11, 0);
         },
         1,
         {0},
         {0},
         0,
         0,
         0},
        {"networked kind 4 with two winners is undecided",
         [](DebriefWorld &w) {
             // Score 6 beats 5, so team 1 is placed first, yet with both teams marked as winners
             // the outcome is 2, neither the 1 of a success nor the 0 of a failure.
             w.Kind(4);
             w.Group(0, 0, 1), w.Group(1, 1, 1);
             w.Player(0, 11, 0), w.Player(1, 12, 1);
             w.Team(0, 5, 1, 0), w.Team(1, 6, 1, 0);
         },
         2,
         {1, 0},
         {0, 1},
         1,
         2,
         0},  // players by their own scores, equal: index order
        {"networked kind 0 with no single winner: the first team's time decides",
         [](DebriefWorld &w) {
             // Two winners do not leave kind 0 undecided as they do kind 4: time 90 beats 120, so
             // team 0 is first and the outcome is 1.
             w.Kind(0);
             w.Group(0, 0), w.Group(1, 1);
             w.Player(0, 11, 0), w.Player(1, 12, 1);
             w.Team(0, 0, 1, 90), w.Team(1, 0, 1, 120);
         },
         2,
         {0, 1},
         {0, 1},
         0,
         1,
         1},
        {"one winner decides alone: the local team lost",
         [](DebriefWorld &w) {
             // Two players are in the session as in the cases above, but exactly one team has won,
             // so neither times nor an undecided result come into it.
             w.Kind(1);
             w.Group(0, 0), w.Group(1, 1);
             w.Player(0, 11, 0), w.Player(1, 12, 1);
             w.Team(1, 1, 1, 0);
             w.LocalTeam(0);
         },
         2,
         {1, 0},
         {1, 0},
         1,
         0,
         0},
        {"goal mode always succeeds",
         [](DebriefWorld &w) {
             // No team has a win here either. The second argument of Kind is what turns the
             // failure of the single-player case above into outcome 1.
             w.Kind(1, 1);
             w.Group(0, 0);
             w.Player(0, 11, 0);
         },
         1,
         {0},
         {0},
         0,
         1,
         0},
        {"a record on a flight group the mission lacks is unused",
         [](DebriefWorld &w) {
             // Groups 40 and -3 lie on either side of the valid range, so players 1 and 2 drop
             // out. Team 1 goes with them: its flight group exists, but no listed player flies in
             // it.
             w.Kind(1);
             w.Group(0, 0), w.Group(1, 1);
             w.Player(0, 11, 0), w.Player(1, 12, 40), w.Player(2, 13, -3);
         },
         1,
         {0},
         {0},
         0,
         0,
         0},
    };
    for (const Case &c : cases) {
        DebriefWorld w;
        c.build(w);
        // The session size is set apart from the world and stays until it is set again, so every
        // case states its own.
        net_world::players(c.players_in_session);
        EXPECT_EQ(MissionDebrief_Prepare(), 1);
        // The expected lists are shorter than the 10 and 8 slots, so unused slots must be marked
        // as such by the preparation and not keep an id from the previous case.
        EXPECT_EQ(Listed(g_debriefSortedTeamIds, 10), c.teams) << c.name;
        EXPECT_EQ(Listed(g_debriefSortedPlayerIds, 8), c.players) << c.name;
        EXPECT_EQ(g_debriefActiveTeamCount, (int32_t)c.teams.size()) << c.name;
        EXPECT_EQ(g_debriefLocalTeamRankIndex, c.local_rank) << c.name;
        EXPECT_EQ(g_missionOutcome, c.outcome) << c.name;
        EXPECT_EQ(g_debriefRankByPilot, c.rank_by_pilot) << c.name;
    }
}

TEST_F(DebriefPrepare, UnfinishedTeamsGetPlacingTimes)
{
    // The expected times equal 215999 minus h. With h at 8 that is 215991, at 7 it is 215992 and
    // at 6 it is 215993, so scores 5, 9, 12 give three rising times while all-zero scores share
    // the first one.
    const struct {
        int32_t scores[3];
        int32_t times[3];  // as placed
    } cases[] = {
        {{5, 3, 0}, {215991, 215992, 0}},        // first scored, second not more: h stays 7
        {{0, 0, 0}, {215991, 215991, 0}},        // nobody scored: h 8
        {{5, 9, 12}, {215991, 215992, 215993}},  // each scoring more steps h down
    };
    for (const auto &c : cases) {
        DebriefWorld w;
        w.Kind(0);
        for (int t = 0; t < 3; t++) w.Group(t, t);
        w.Player(0, 11, 0), w.Player(1, 12, 1);
        // Team 2 gets a player only where a time is expected for it. Without one its time must
        // stay 0, even though its flight group and team record exist.
        if (c.times[2]) w.Player(2, 13, 2);
        // No win and a time of 0 is what makes a team unfinished.
        for (int t = 0; t < 3; t++) w.Team(t, c.scores[t], 0, 0);
        MissionDebrief_Prepare();
        for (int t = 0; t < 3; t++) EXPECT_EQ(w.TeamTime(t), c.times[t]) << "team " << t << " score " << c.scores[t];
    }
}

TEST_F(DebriefPrepare, KillRankingsHoldEightAndFlightGroupsOnlyInKind2)
{
    // The same kills are ranked under both kinds, so the flight group's entry can only come from
    // the kind.
    for (int kind : {1, 2}) {
        DebriefWorld w;
        w.Kind(kind);
        for (int p = 0; p < 8; p++) {
            w.Group(p, p, 1);
            w.Player(p, 100 + p, p);
            // Full credits run 10, 9, 8 down to 3, so the players alone would rank in index order
            // and fill all eight places.
            w.KillsOnPlayer(p, 10 - p, 0);
        }
        w.Group(9, 0, 1);  // a computer-flown player craft
        // Five full credits and one half. In the ranking a flight group's id is 8 plus its number,
        // above the player ids 0 to 7, so group 9 appears as 17.
        w.KillsOnGroup(9, 5, 1);
        w.KillsOnPlayer(5, 5, 0);  // ties the flight group on full credits, fewer halves
        // Eight teams with one flight group each is the condition for ranking by pilot that the
        // kind 2 branch checks. Both values must be in place before the preparation runs.
        g_teamCount = 8;
        for (int t = 0; t < 8; t++) g_teamFgCountScratch[t] = 1;
        MissionDebrief_Prepare();
        if (kind == 1) {
            EXPECT_EQ(Listed(g_debriefKillsOnRankIds, 8), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        } else {
            EXPECT_EQ(Listed(g_debriefKillsOnRankIds, 8), (std::vector<int32_t>{0, 1, 2, 3, 4, 8 + 9, 5, 6}))
                << "the flight group wins on half credits and pushes the last player out";
            EXPECT_EQ(g_debriefRankByPilot, 1) << "one flight group per team";
            EXPECT_EQ(g_missionOutcome, 1) << "kind 2 is decided by ranking";
        }
    }
}

TEST_F(DebriefPrepare, AwardNoticeAfterAWonKind7)
{
    // The notice is a field of the pilot data and must follow the win flag, so the lost flight is
    // checked as well as the won one.
    for (int won : {0, 1}) {
        DebriefWorld w;
        w.Kind(7);
        w.Group(0, 0);
        w.Player(0, 11, 0);
        w.Team(0, 0, won, 0);
        MissionDebrief_Prepare();
        EXPECT_EQ(GetI32(PILOT_OFFSET_AWARD_NOTICE), won);
    }
}

// ---- Texts

class DebriefText : public ::testing::Test {
   protected:
    // Mission files are read from the temporary directory, and the dictionary starts empty so that
    // text without an entry of its own comes through unchanged. A failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
        Linez_FreeDict();
    }
    // The file layer is pointed back at the shared VFS before this fixture's own one is shut down,
    // so it does not keep a pointer to a dead object.
    void TearDown() override
    {
        Linez_FreeDict();
        MissionSetup_LoadMissionList(-1);
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
    }
    // A mission list of mode 0 naming the file, and the file with that tail.
    void Mission(const std::string &file, const std::vector<uint8_t> &bytes)
    {
        // An entry is a number, a file name and a title. The number has to match the pilot's
        // current mission for the mode, which is set to 0 below.
        const std::string list = "0\n" + file + "\nTitle\n";
        ASSERT_TRUE(
            formats::WriteFile(dir.path(), "missions/mission.lst", std::vector<uint8_t>(list.begin(), list.end())));
        ASSERT_TRUE(formats::WriteFile(dir.path(), "missions/" + file, bytes));
        // The list is read from disk, so it can be loaded only after it has been written.
        MissionSetup_LoadMissionList(0);
        PutI32(PILOT_OFFSET_CURRENT_MODE, 0);
        PutI32(PILOT_OFFSET_MODE_MISSIONS, 0);
    }
    // Format 18 carries the debriefing texts; with format 17 the same tail yields nothing, as a
    // later test shows.
    std::vector<uint8_t> WithTail(const std::string &success, const std::string &failure)
    {
        formats::MissionFile m = formats::MissionEmpty(18);
        m.textTail = formats::MissionTextTail(success, failure);
        return formats::MissionBytes(m);
    }
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    char text[DEBRIEF_TEXT_BYTES], hints[DEBRIEF_TEXT_BYTES];
};

TEST_F(DebriefText, BlocksSplitIntoKeyedParagraphs)
{
    DebriefWorld w;
    // A key is W for success or L for failure, then two digits each for the 1 and the 3 of `0b1m3`
    // and for the paragraph, counted from 01. W010302 is therefore the second success paragraph.
    const std::string dict = formats::DictText({{"W010302", "Second, localised"}, {"L010301", "Lost, localised"}});
    ASSERT_EQ(Linez_LoadDictFromMemory(dict.data(), dict.size()), 1);
    // `flag` selects the block: 1 success, 0 failure. In the results `$$` separates paragraphs
    // whether the source had one `$` or three, `#` moves on to the hints, and \6 and \1 switch
    // highlighting on and off.
    const struct {
        const char *name;
        std::string success, failure;
        int32_t flag;
        const char *text, *hints;
    } cases[] = {
        {"a block starting with NUL", std::string("\0First", 6), "", 1, "", ""},
        {"three '$' join two paragraphs; the second has a dictionary text", "One$$$Two", "", 1,
         "One$$Second, localised", ""},
        {"a '$' then NUL ends with an empty paragraph, looked up by its key alone", "Alone$", "", 1,
         "Alone$$Second, localised", ""},
        {"leading '$' are skipped", "$$Start", "", 1, "Start", ""},
        {"failure: paragraph, '#', '$$', hint", "", "Try again$More#$$Use the ions", 0, "Lost, localised$$More",
         "Use the ions"},
        {"failure keyed by its own letter", "", "Lost#", 0, "Lost, localised", ""},
        {"highlights: '[' opens, ']' closes one character later", "A [red] word", "", 1, "A \6red \1word", ""},
        {"a ']' at the very end closes and keeps the end", "[end]", "", 1, "\6end\1", ""},
    };
    for (const auto &c : cases) {
        // The file is rewritten for each case under the same name, because the dictionary keys
        // above are derived from that name.
        Mission("0b1m3.vyx", WithTail(c.success, c.failure));
        MissionDebrief_BuildText(text, hints, c.flag);
        EXPECT_EQ(std::string(text), c.text) << c.name;
        EXPECT_EQ(std::string(hints), c.hints) << c.name;
    }
}

TEST_F(DebriefText, HintsResolveUnderTheBaseName)
{
    DebriefWorld w;
    // Hint keys differ from paragraph keys: they use the file name without its extension, then
    // `_L` and a number that starts at 00, not 01.
    const std::string dict = formats::DictText({{"0b1m3_L00", "Fly low"}});
    ASSERT_EQ(Linez_LoadDictFromMemory(dict.data(), dict.size()), 1);
    Mission("0b1m3.vyx", WithTail("", "Text#Hint"));
    MissionDebrief_BuildText(text, hints, 0);
    EXPECT_STREQ(hints, "Fly low");
}

TEST_F(DebriefText, NothingAppliesLeavesBothEmpty)
{
    // Every row departs from a working setup (mode 0, kind 0, format 18, full file, listed) in a
    // single respect, so an empty result can be put down to that one cause.
    const struct {
        const char *name;
        int mode, kind, format;
        bool short_file, listed;
    } cases[] = {
        {"format 17", 0, 0, 17, false, true},      {"kind 4", 0, 4, 18, false, true},
        {"mode 2", 2, 0, 18, false, true},         {"a file shorter than its tail", 0, 0, 18, true, true},
        {"no list entry", 0, 0, 18, false, false},
    };
    for (const auto &c : cases) {
        DebriefWorld w;
        w.Kind(c.kind);
        formats::MissionFile m = formats::MissionEmpty(18);
        std::vector<uint8_t> bytes = formats::MissionBytes(m);
        // The format number sits in the first byte. Overwriting it leaves the rest of the file and
        // the appended texts as they would be for format 18.
        bytes[0] = (uint8_t)c.format;
        const std::vector<uint8_t> tail = formats::MissionTextTail("Won", "Lost");
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        // The whole file is replaced by the tail less its first two bytes, so it is two bytes too
        // short to hold even the tail.
        if (c.short_file) bytes.assign(tail.begin() + 2, tail.end());
        const std::string folder = c.mode == 2 ? "combat" : "missions";
        // Entry number 5 does not match the pilot's mission 0, so the lookup finds no file name.
        const std::string list = std::string(c.listed ? "0" : "5") + "\nb1m1.vyx\nTitle\n";
        ASSERT_TRUE(
            formats::WriteFile(dir.path(), folder + "/mission.lst", std::vector<uint8_t>(list.begin(), list.end())));
        ASSERT_TRUE(formats::WriteFile(dir.path(), folder + "/b1m1.vyx", bytes));
        MissionSetup_LoadMissionList(c.mode);
        PutI32(PILOT_OFFSET_CURRENT_MODE, c.mode);
        // Mission numbers are stored per mode as consecutive 4-byte values, so mode 2 lies 8 bytes
        // in.
        PutI32(PILOT_OFFSET_MODE_MISSIONS + 4 * c.mode, 0);
        // The fill proves that both buffers are really emptied on these paths, not just left
        // alone.
        memset(text, 'x', sizeof text);
        memset(hints, 'x', sizeof hints);
        MissionDebrief_BuildText(text, hints, 1);
        EXPECT_STREQ(text, "") << c.name;
        EXPECT_STREQ(hints, "") << c.name;
    }
    MissionDebrief_BuildText(nullptr, hints, 1);  // a null buffer does nothing
}

TEST(DebriefTextBlock, LongTextsStopAtTheBuffer)
{
    // The text takes bytes 0 to 9 and the hint starts at 11, after the `#`. With the NUL forced
    // into the last byte, the hint is DEBRIEF_TEXT_BYTES - 1 - 11 characters long, the 12 less
    // checked below.
    std::vector<uint8_t> block(DEBRIEF_TEXT_BYTES, 'a');  // no NUL anywhere
    block[10] = '#';
    char text[DEBRIEF_TEXT_BYTES], hints[DEBRIEF_TEXT_BYTES];
    MissionDebrief_ReadTextBlock(block.data(), block.size(), 0, 1, 1, "b1m1", text, hints);
    EXPECT_EQ(strlen(text), 10u);
    EXPECT_EQ(strlen(hints), DEBRIEF_TEXT_BYTES - 12u) << "the hint runs to the forced NUL";
    // Nothing but paragraph marks: there is neither text nor an end mark to stop at, and the
    // result must still end within the buffer.
    std::vector<uint8_t> dollars(DEBRIEF_TEXT_BYTES, '$');
    MissionDebrief_ReadTextBlock(dollars.data(), dollars.size(), 1, 1, 1, "b1m1", text, hints);
    EXPECT_LT(strlen(text), (size_t)DEBRIEF_TEXT_BYTES);
}

// ---- Restore and the dialogs

TEST(DebriefRestore, KeepsTheTourCounterInsideTheRecordOnly)
{
    // Valid ids run from 0 to DEBRIEF_MISSION_IDS - 1. The rows take the last valid id, the first
    // one past it and a negative one; a refused id must leave the pilot data untouched.
    const struct {
        int32_t id;
        int restored;
    } cases[] = {{3, 1}, {DEBRIEF_MISSION_IDS - 1, 1}, {DEBRIEF_MISSION_IDS, 0}, {-1, 0}};
    for (const auto &c : cases) {
        memset(&g_pilotDataSnapshot, 0, sizeof g_pilotDataSnapshot);
        memset(&g_pilotData, 0, sizeof g_pilotData);
        // Offset 100 stands for ordinary pilot data: 5 in the snapshot, then 9 in the live record.
        // Reading 5 afterwards means the snapshot was restored, 9 that it was not.
        PutI32(100, 5);
        g_pilotDataSnapshot = g_pilotData;
        PutI32(100, 9);
        // Counters are 48 bytes apart, so id 3 is 144 bytes in. A negative id is replaced by 0 to
        // keep the unsigned product from wrapping.
        const size_t kept = PILOT_OFFSET_TOUR_COUNTERS + 48 * (size_t)(c.id < 0 ? 0 : c.id);
        // The snapshot holds 0 here, so 44 can survive only if it is carried across the restore.
        // Refused ids are skipped because their offset would not belong to a counter.
        if (c.restored) PutI32(kept, 44);
        g_currentMissionId = c.id;
        EXPECT_EQ(MissionDebrief_RestorePilotKeepingTourCounter(), c.restored) << c.id;
        EXPECT_EQ(GetI32(100), c.restored ? 5 : 9) << c.id;
        if (c.restored) {
            EXPECT_EQ(GetI32(kept), 44) << c.id;
        }
    }
    g_currentMissionId = 0;
}

class DebriefDialogs : public velmora_test::FrontendScreenTest {};

TEST_F(DebriefDialogs, TourOutcomeAnswers)
{
    DebriefWorld w;
    // Result -1 is handled but keeps the question pending. 0 leads to the concourse, 2 flies again
    // through the loading screen, and both clear the pending flag. 3 is no known answer and
    // changes nothing.
    const struct {
        int32_t result;
        int handled, pending;
        FrontendScreenUpdateFn room;
        int32_t action;
    } cases[] = {
        {-1, 1, 1, nullptr, 0},
        {0, 1, 0, Concourse_Update, 0},
        {2, 1, 0, FlightLoading_GetReadyScreen, DEBRIEF_ACTION_FLY_AGAIN},
        {3, 0, 1, nullptr, 0},
    };
    for (const auto &c : cases) {
        // Answers 0 and 2 clear the flag and switch rooms, so the flag, the action and the screen
        // stack are set up anew for each row.
        g_debriefTarnholdTourOutcomePending = 1;
        g_debriefAction = 0;
        ResetStack();
        EXPECT_EQ(MissionDebrief_HandleTarnholdTourOutcomeResult(c.result), c.handled) << c.result;
        EXPECT_EQ(g_debriefTarnholdTourOutcomePending, c.pending) << c.result;
        EXPECT_EQ(g_screenStates[0].update, c.room) << c.result;
        EXPECT_EQ(g_debriefAction, c.action) << c.result;
    }
    EXPECT_EQ(g_frontendLeftBarAnimState, 2);
    EXPECT_EQ(g_frontendRightBarAnimState, 2);
    g_debriefAction = 0;
    g_debriefTarnholdTourOutcomePending = 0;
}

TEST_F(DebriefDialogs, SkipConfirmationOpensThenAnswers)
{
    DebriefWorld w;
    // The function is called repeatedly: the first call opens the dialog, and 0 means no positive
    // answer yet, so a caller has to keep asking until the dialog has closed.
    EXPECT_EQ(MissionDebrief_ConfirmSkipMission(), 0) << "the opening call";
    EXPECT_TRUE(FrontendScreen_IsModalActive());
    EXPECT_EQ(MissionDebrief_ConfirmSkipMission(), 0) << "still open";
    // These three steps play the player's part by hand: the chosen result, the dialog's own
    // finish, then the end of the modal state that the call before still found active.
    g_dialogResult = 1;
    FrontendDialog_FinishConfirmDialog();
    FrontendScreen_EndModal();
    int32_t answer = MissionDebrief_ConfirmSkipMission();
    EXPECT_EQ(answer, 1) << "the call after the answer";
}

}  // namespace
