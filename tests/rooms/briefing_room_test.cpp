// The briefing room run frame by frame on written tour missions: the direct launch, the state
// road with its skip keys, the narration and its generic line, the spoken parts, and the order of
// battle with its rows and pages.
#include "rooms/briefing_room.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <cstdio>
#include <string>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "formats/file_tree.h"
#include "formats/mission_writer.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen_support.h"
#include "gamedata/linez.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "host/flight_task.h"
#include "host/runtime/file_io.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_briefing.h"
#include "rooms/rooms.h"
#include "support/datapad_script.h"
#include "support/test_support.h"

namespace {

using formats::Put8;
using formats::PutText;

// The FM_HEADER_ offsets do not count those words, so each header write in Mission() adds this
// shift; without it a value would land four bytes too early.
const size_t kWriterHeaderShift = 4;  // the writer's header starts with the two count words

// The copy through memcpy allows offsets that are not a multiple of four, such as 151795. Nothing
// checks the offset, so the caller keeps offset + 4 within the pilot bytes.
int32_t PilotI32(size_t offset)
{
    int32_t v;
    memcpy(&v, g_pilotData.bytes + offset, 4);
    return v;
}
void PutPilotI32(size_t offset, int32_t v) { memcpy(g_pilotData.bytes + offset, &v, 4); }

// The ship list the tests use: type t at index t.
struct Ship {
    const char *name;
    int32_t category, flyable;
};
// The position of a row is the craft type the tests pass to Group(), so a row put in the middle
// would renumber the types after it.
const Ship kShips[] = {
    {"", 0, 0},      {"Dart", 1, 1},   {"Lancer", 1, 1},  {"Ferry", 2, 1},
    {"Crate", 4, 0}, {"Hauler", 5, 0}, {"Carrier", 6, 0}, {"Mine", 8, 0},
};

// A flight group on side `team` that passes the side test, of the craft type.
std::vector<uint8_t> Group(const formats::MissionFile &m, const char *name, int type, int team, int count = 1,
                           int waves = 0)
{
    std::vector<uint8_t> g = formats::MissionGroupRecord(m);
    PutText(g, 0, name);
    Put8(g, FM_GROUP_CRAFT_TYPE, type);
    Put8(g, 108, count);
    // Waves are counted beyond the first: the order of battle test expects three craft with waves
    // 1 as 3 * (1 + 1) = 6, and two craft with waves 0 as 2.
    Put8(g, 122, waves);
    Put8(g, FM_GROUP_TEAM, team);
    // The order of battle leaves out a group whose byte here is 0, whatever its team; the "Off"
    // group below relies on that.
    Put8(g, 137, 1);
    Put8(g, 143, 1);
    return g;
}

// Runs the room on globals lent by the fixture: SetUp points the mission image, ship list and
// flight start at test data, and TearDown puts them back. A test normally calls Tour() to write
// and load a mission, changes pilot fields after it, then calls Enter() and steps with Frame().
class BriefingRoom : public velmora_test::FrontendScreenTest {
   protected:
    void SetUp() override
    {
        FrontendScreenTest::SetUp();
        // Game folder and user folder are the same temporary folder, so what Write() puts there is
        // what the room finds.
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.path(), dir.path()));
        kept_image = g_frontendMission;
        // g_frontendMission points into this vector, so it must not be resized while a test runs.
        image.assign(FRONTEND_MISSION_BYTES, 0);
        g_frontendMission = image.data();
        // Fields a test does not set therefore read as 0, which also means no comment is pending.
        memset(&g_pilotData, 0, sizeof g_pilotData);
        // Four characters without a terminator; the zeroing just before ends the string.
        memcpy(g_pilotData.bytes, "Kira", 4);
        // The direct launch test expects this 5 back as the pilot's rank in the roster.
        PutPilotI32(69278, 5);
        ships.clear();
        for (size_t t = 0; t < sizeof kShips / sizeof kShips[0]; t++) {
            ShipListEntry e = {};
            snprintf(e.name, sizeof e.name, "%s", kShips[t].name);
            e.type = (int32_t)t;
            e.category = kShips[t].category;
            e.flyable = kShips[t].flyable;
            ships.push_back(e);
        }
        int32_t index[SHIP_LIST_CAPACITY];
        // Types past the table map to -1: type 7 gives index 7, type 8 gives -1.
        for (int32_t t = 0; t < SHIP_LIST_CAPACITY; t++) index[t] = t < (int32_t)ships.size() ? t : -1;
        // The vector has to be complete before its data() is taken, since a push_back may move the
        // storage.
        ShipList_Lend(ships.data(), (int32_t)ships.size(), index, &kept_ships);
        g_frontendFlightPendingLaunch = 0;
        // The stub reports success without starting a flight, so a launch can be seen in the
        // pending flag alone.
        g_frontendFlightStartTask = [](const char *, const char *) { return 1; };
    }
    void TearDown() override
    {
        // The room leaves first, while the image and the ship list it worked on are still in
        // place.
        BriefingRoom_Exit(0);
        ShipList_Restore(&kept_ships);
        g_frontendMission = kept_image;
        g_currentMissionId = 0;
        g_frontendMissionSessionMode = 0;
        g_frontendFlightPendingLaunch = 0;
        g_frontendFlightStartTask = QorFlightTask_Init;
        MissionSetup_LoadMissionList(-1);
        // The file layer goes back to the shared file system before the fixture's own one is torn
        // down.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
        FrontendScreenTest::TearDown();
    }
    void Write(const std::string &path, const std::vector<uint8_t> &bytes)
    {
        // A failed ASSERT in a helper returns from the helper and marks the test failed; the test
        // body itself runs on.
        ASSERT_TRUE(formats::WriteFile(dir.path(), path, bytes));
    }
    void Write(const std::string &path, const std::string &text)
    {
        Write(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    // A tour mission listed as id `id` in file "1b2m3.vyx", loaded into the image.
    void Tour(int id, const formats::MissionFile &m)
    {
        // Two entries name the same file: with id 9 the list holds missions 0 and 9, both in
        // 1b2m3.vyx. List and file must exist before the load at the end.
        Write("missions/mission.lst", "0\n1b2m3.vyx\nThe Long Night (Battle 2)\n" + std::to_string(id) +
                                          "\n1b2m3.vyx\nThe Long Night (Battle 2)\n");
        Write("missions/1b2m3.vyx", formats::MissionBytes(m));
        g_currentMissionId = id;
        // These two pilot fields select the tour and its mission; a test that wants other values
        // has to set them after Tour().
        PutPilotI32(42, 4);
        PutPilotI32(62, id);
        ASSERT_EQ(FrontendMission_LoadCurrent(), 1);
    }
    // The mission has ten team records and no flight groups; a test adds the groups it needs
    // before Tour() turns the mission into bytes.
    static formats::MissionFile Mission(int kind = 0, int voice_set = 1, int squadron = 1)
    {
        formats::MissionFile m = formats::MissionEmpty(18);
        for (int t = 0; t < 10; t++) m.teams[t] = formats::MissionTeamRecord();
        Put8(m.header, kWriterHeaderShift + FM_HEADER_KIND, kind);
        Put8(m.header, kWriterHeaderShift + FM_HEADER_VOICE_SET, voice_set);
        Put8(m.header, kWriterHeaderShift + FM_HEADER_SQUADRON, squadron);
        return m;
    }
    // The room installed as the concourse installs it: its first update sees frame 0.
    void Enter()
    {
        // Tests also call this to start the room over, so the dirty mark and the frame counter are
        // reset on each call.
        FrontendScreen_SetCallbacks(BriefingRoom_Update, BriefingRoom_Exit);
        g_screenCallbacksDirty = 0;
        g_frameCounter = 0;
    }
    void Frame() { FrontendScreen_RunFrame(); }
    // The update function on top of the stack tells whether the room is still shown or another
    // screen has taken over.
    static FrontendScreenUpdateFn Top() { return g_screenStates[g_screenStackTop].update; }
    // Frames until the room reaches the state; -1 after the limit.
    int FramesUntil(int32_t state, int limit)
    {
        // A frame runs before the state is looked at, so the smallest result is 1, even if the
        // room was in that state already.
        for (int n = 1; n <= limit; n++) {
            Frame();
            if (g_briefingRoomState == state) return n;
        }
        return -1;
    }

    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    std::vector<uint8_t> image;
    uint8_t *kept_image = nullptr;
    std::vector<ShipListEntry> ships;
    ShipListSaved kept_ships = {};
};

TEST_F(BriefingRoom, DirectLaunchMissionsReachTheReadyScreenAFrameLater)
{
    formats::MissionFile m = Mission();
    std::vector<uint8_t> player = Group(m, "Red", 1, 3);
    Put8(player, FM_GROUP_PLAYER, 1);
    // The player's group is added second, so its index is 1, the value expected in the simulation
    // slot below.
    m.groups.push_back(Group(m, "Blue", 2, 0));
    m.groups.push_back(player);
    for (int id : {50, 51, 52}) {
        Tour(id, m);
        // Team 7 and a cleared field at 42 differ from the expected 0 and 4, so the checks prove
        // that the room writes both.
        PutPilotI32(38, 7);
        PutPilotI32(42, 0);
        // The pass before left this at 1, which would hide a launch that comes too early or not at
        // all.
        g_frontendFlightPendingLaunch = 0;
        Enter();
        Frame();
        EXPECT_EQ(Top(), FlightLoading_GetReadyScreen) << id << ": the room is not shown";
        EXPECT_EQ(PilotI32(42), 4);
        EXPECT_EQ(PilotI32(62), id);
        EXPECT_EQ(PilotI32(151795), 1) << "tour flag";
        EXPECT_EQ(PilotI32(38), 0) << "team";
        EXPECT_EQ(g_frontendMissionSessionMode, 2);
        EXPECT_STREQ(g_mpRoster[0].pilotName, "Kira");
        const int32_t roster_id = g_mpRoster[0].networkPlayerId, roster_rank = g_mpRoster[0].pilotRank;
        EXPECT_EQ(roster_id, 1);
        EXPECT_EQ(roster_rank, 5);
        EXPECT_EQ(g_combatSimSlots[0].flightGroup, 1);
        EXPECT_EQ(g_combatSimSlots[0].playerId, 1u);
        EXPECT_EQ(g_skipFrontendEntryMovie, 1);
        // The ready screen's first frame does not ask for the launch yet; its second one does.
        Frame();
        EXPECT_EQ(g_frontendFlightPendingLaunch, 0);
        Frame();
        EXPECT_EQ(g_frontendFlightPendingLaunch, 1) << id;
    }
}

TEST_F(BriefingRoom, StateRoadThroughMovieAndPageToTheBriefingScreen)
{
    formats::MissionFile m = Mission();
    std::vector<uint8_t> player = Group(m, "Red", 1, 2);
    Put8(player, FM_GROUP_PLAYER, 1);
    m.groups.push_back(player);
    Tour(9, m);
    Enter();
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_NARRATION_WAIT) << "the narration started in the first frame";
    EXPECT_EQ(PilotI32(38), 2) << "the team of the first slot with a craft";
    EXPECT_EQ(PilotI32(70530), 2) << "session context 0 keeps the team";
    EXPECT_EQ(PilotI32(70530 + 4), 4);
    // The context repeats the spacing of the fields from 38 on: 42 lies 4 bytes further and 62
    // lies 24 further, hence 70530 + 4 and 70530 + 8 + 16.
    EXPECT_EQ(PilotI32(70530 + 8 + 16), 9) << "and the tour mission id";
    EXPECT_NE(g_briefingText, nullptr);
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_MOVIE) << "no narration plays: on at once";
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_PAGE_OPEN) << "no movie either: the background follows";
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_PAGE);
    EXPECT_EQ(g_frontendRightBarAnimState, 0);
    Frame();
    // The queued key is read by the next frame, which changes the state; the briefing screen takes
    // over one frame after that.
    Keyboard_EnqueueChar(' ');
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_TO_BRIEFING_SCREEN);
    Frame();
    EXPECT_EQ(Top(), MissionBriefing_Update);
    EXPECT_EQ(PilotI32(151795), 1);
}

TEST_F(BriefingRoom, SpokenPartsPlayInTurnThenThePageCloses)
{
    formats::MissionFile m = Mission();
    m.groups.push_back(Group(m, "Red", 1, 0));
    const struct {
        std::vector<std::string> parts;
        // The pending name ends one past the last part tried. Parts 01 to 03 move it on three
        // times, to 04; a missing part 01 still moves it on once, to 02. Those two extra steps
        // match the two extra frames, 204 against 202.
        const char *last;
        int closing_frame;  // page frames until the closing effect starts
    } cases[] = {
        {{"01", "02", "03"}, "S020304.wav", 204},
        {{}, "S020302.wav", 202},  // part 1 missing: the page closes after 200 frames
    };
    int n = 0;
    for (const auto &c : cases) {
        // Four bytes make the file exist but hold no sound, so the frame counts contain no playing
        // time.
        for (const std::string &p : c.parts) Write("wave/frontend/B2M3/S0203" + p + ".wav", std::string("RIFF"));
        Tour(20 + n++, m);
        Enter();
        ASSERT_GT(FramesUntil(BRIEFING_STATE_PAGE, 10), 0);
        // The count starts with the frame after the one that opened the page.
        const int frames = FramesUntil(BRIEFING_STATE_PAGE_CLOSING, 400);
        EXPECT_EQ(frames, c.closing_frame);
        // Just the file name at the end is compared, so the folder part of the path does not
        // matter here.
        const std::string pending = g_pendingVoiceWav;
        EXPECT_EQ(pending.substr(pending.size() - strlen(c.last)), c.last);
        // Space during the closing effect goes to the briefing screen at once.
        Keyboard_EnqueueChar(' ');
        Frame();
        EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_TO_BRIEFING_SCREEN);
        // Without a key the effect ends by itself: its line reaches the top after 30 steps.
        Enter();
        ASSERT_GT(FramesUntil(BRIEFING_STATE_PAGE_CLOSING, 400), 0);
        EXPECT_EQ(FramesUntil(BRIEFING_STATE_TO_BRIEFING_SCREEN, 40), 30);
        // The next case needs part 01 to be missing, and the folder lasts for the whole test, so
        // the files must go now.
        for (const std::string &p : c.parts)
            std::remove((dir.path() + "/wave/frontend/B2M3/S0203" + p + ".wav").c_str());
    }
}

TEST_F(BriefingRoom, PendingCommentRunsBeforeTheNarration)
{
    formats::MissionFile m = Mission();
    Tour(9, m);
    // A value other than 0 here makes the room start with the comment; it must follow Tour() and
    // precede Enter().
    PutPilotI32(69438, 3);
    Enter();
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_COMMENT_WAIT);
    EXPECT_EQ(PilotI32(69430), 3) << "the last comment";
    EXPECT_EQ(PilotI32(69438), 0) << "the pending one cleared";
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_FOLLOW_UP);
    // The follow-up state lasts 25 frames before its wait begins, and one more frame leads to the
    // narration.
    EXPECT_EQ(FramesUntil(BRIEFING_STATE_FOLLOW_UP_WAIT, 40), 25);
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_NARRATION);
    // A skip key while a comment plays goes straight to the narration.
    PutPilotI32(69438, 2);
    Enter();
    Frame();
    // Character 13 is the Enter key. Without it the way from the comment to the narration takes 1
    // + 25 + 1 = 27 frames; with it, one.
    Keyboard_EnqueueChar(13);
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_NARRATION);
}

TEST_F(BriefingRoom, NarrationFallsBackToAGenericLineOfTheVoiceSet)
{
    const struct {
        int voice_set;
        bool own_file;
        const char *prefix;
    } cases[] = {
        {0, false, "wave\\frontend\\N01DE"},
        {1, false, "wave\\frontend\\N01KU"},
        {5, false, "wave\\frontend\\N01ZL"},
        {1, true, "wave\\frontend\\B2M3\\N020301.wav"},
    };
    // The case with its own file has to stay last: the file remains in the folder, and a later
    // case would find it instead of falling back to a generic line.
    for (const auto &c : cases) {
        if (c.own_file) Write("wave/frontend/B2M3/N020301.wav", std::string("RIFF"));
        Tour(9, Mission(0, c.voice_set));
        BriefingRoom_PrepareTourBriefing();
        const std::string path = g_briefingNarrationWav;
        ASSERT_EQ(path.compare(0, strlen(c.prefix), c.prefix), 0) << path;
        if (!c.own_file) {
            // After the prefix come two digits and ".wav", six characters. This check also guards
            // the substr and stoi that follow.
            ASSERT_EQ(path.size(), strlen(c.prefix) + 6) << path;
            // The number of the generic line is not fixed, so the test accepts the range 0 to 12
            // rather than one name.
            const int k = std::stoi(path.substr(strlen(c.prefix), 2));
            EXPECT_TRUE(k >= 0 && k <= 12) << path;
        }
        // The spoken part's path does not depend on the narration: it is the mission's own even
        // when the narration is generic.
        EXPECT_STREQ(g_pendingVoiceWav, "wave\\frontend\\B2M3\\S020301.wav");
    }
}

TEST_F(BriefingRoom, VoicePathsAndTheirParts)
{
    char n[BRIEFING_WAV_PATH_BYTES], s[BRIEFING_WAV_PATH_BYTES];
    // Battle and mission may each be 0 to 99. The folder uses the plain numbers and the file name
    // two digits each plus part 01, so 12 and 5 give B12M5 and N120501. Outside that range both
    // paths come back empty.
    const struct {
        int battle, mission;
        const char *narration;
    } paths[] = {
        {2, 3, "wave\\frontend\\B2M3\\N020301.wav"},
        {12, 5, "wave\\frontend\\B12M5\\N120501.wav"},
        {0, 99, "wave\\frontend\\B0M99\\N009901.wav"},
        {100, 1, ""},
        {1, 100, ""},
        {-1, 1, ""},
    };
    for (const auto &c : paths) {
        // One size serves both buffers, so they must stay equally long.
        BriefingRoom_BuildVoicePaths(c.battle, c.mission, n, s, sizeof n);
        EXPECT_STREQ(n, c.narration);
        EXPECT_EQ(strlen(s), strlen(n));
    }
    // The digits before the extension count up as one number, so a carry runs on to the left:
    // 020399 becomes 020400. A name without digits there, or without an extension, returns 0 and
    // stays as it was.
    const struct {
        const char *before, *after;
        int ok;
    } parts[] = {
        {"a\\S020301.wav", "a\\S020302.wav", 1},
        {"a\\S020309.wav", "a\\S020310.wav", 1},
        {"a\\S020399.wav", "a\\S020400.wav", 1},
        {"a\\S.wav", "a\\S.wav", 0},
        {"noext", "noext", 0},
    };
    for (const auto &c : parts) {
        // The next part's name is written over the old one, so the path needs a writable buffer.
        char path[64];
        snprintf(path, sizeof path, "%s", c.before);
        EXPECT_EQ(BriefingRoom_NextVoicePart(path), c.ok) << c.before;
        EXPECT_STREQ(path, c.after);
    }
}

TEST_F(BriefingRoom, OrderOfBattleCountsCraftAndNamesShips)
{
    formats::MissionFile m = Mission();
    m.groups.push_back(Group(m, "Red", 1, 0, 3, 1));        // 6 Darts
    m.groups.push_back(Group(m, "Gold", 1, 0, 2));          // 2 more
    m.groups.push_back(Group(m, "Hammer", 6, 0));           // a starship by name
    std::vector<uint8_t> hidden = Group(m, "Ghost", 6, 0);  // counted as a row, not drawn
    Put8(hidden, 138, 1);
    m.groups.push_back(hidden);
    m.groups.push_back(Group(m, "Enemy", 2, 1, 4));  // another team
    m.groups.push_back(Group(m, "Box", 4, 0, 5));    // containers are not listed
    m.groups.push_back(Group(m, "Tug", 3, 0));       // a flyable shuttle by name
    m.groups.push_back(Group(m, "Haul", 5, 0, 2));   // a freighter nobody flies: counted
    std::vector<uint8_t> off = Group(m, "Off", 2, 0, 9);
    Put8(off, 137, 0);  // not of the player's side
    m.groups.push_back(off);
    Tour(9, m);
    // This is the team whose groups are listed; it must be set before the computation.
    PutPilotI32(38, 0);
    ASSERT_EQ(BriefingRoom_ComputeOrderOfBattle(), 1);
    EXPECT_EQ(g_oobCraftCounts[1], 8);
    // Both Lancer groups stay out: "Enemy" is on team 1, and "Off" has its side byte cleared.
    EXPECT_EQ(g_oobCraftCounts[2], 0);
    EXPECT_EQ(g_oobCraftCounts[5], 2);
    EXPECT_EQ(g_oobCraftCounts[4], 0);
    // The five entries are Carrier Hammer, the hidden Carrier Ghost, Ferry Tug, and one counted
    // row each for Dart and Hauler.
    EXPECT_EQ(g_oobEntryCount, 5);
    EXPECT_EQ(g_oobMaxWidth, (int32_t)strlen("Carrier Hammer"));
    const FrontendRect rect = {70, 90, 570, 420};
    OobShownRow rows[16];
    const int32_t n = BriefingRoom_LayoutOrderOfBattle(&rect, 1000, rows, 16);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < n; i++) texts.push_back(rows[i].text);
    // Named craft come before counted ones. The hidden entry leaves no gap: Ferry Tug stands at
    // 125, directly 15 below Carrier Hammer at 110.
    EXPECT_EQ(texts, (std::vector<std::string>{"Carrier Hammer", "Ferry Tug", "8 Dart", "2 Hauler"}));
    EXPECT_EQ(rows[0].y, 110);
    EXPECT_EQ(rows[1].y, 125);
    EXPECT_EQ(rows[3].shown, 1000) << "every row fits: all revealed alike";
}

TEST_F(BriefingRoom, OrderOfBattlePagesTypeInAndErase)
{
    formats::MissionFile m = Mission();
    // Each group is a starship and so gets a named row of its own; the names S100 to S124 are
    // equally long, which keeps the width constant.
    for (int i = 0; i < 25; i++) m.groups.push_back(Group(m, ("S" + std::to_string(100 + i)).c_str(), 6, 0));
    Tour(9, m);
    ASSERT_EQ(BriefingRoom_ComputeOrderOfBattle(), 1);
    ASSERT_EQ(g_oobEntryCount, 25);
    // One page takes width + 100 reveal steps. Here the width is 12, so a page takes 112.
    const int32_t width = g_oobMaxWidth, page = width + 100;
    ASSERT_EQ(width, (int32_t)strlen("Carrier S100"));
    // Room for 10 rows: (169 - 19) / 15.
    const FrontendRect rect = {70, 90, 570, 90 + 169};
    EXPECT_EQ(BriefingRoom_OrderOfBattlePageCount(25, 169), 3);
    EXPECT_EQ(BriefingRoom_OrderOfBattlePageCount(10, 169), 1);
    // (20 - 19) / 15 gives 0 rows, which is raised to one, so 25 entries need 25 pages.
    EXPECT_EQ(BriefingRoom_OrderOfBattlePageCount(25, 20), 25) << "a rectangle too low still shows one row";
    const struct {
        // Within a page the shown count grows with the reveal up to step 100, then shrinks from
        // the full width: step 103 shows 12 - 3 = 9. Step 2 * 112 + 7 = 231 is step 7 of the third
        // page, with the last five entries. Step 3 * 112 = 336 starts again at the first page.
        int32_t reveal, first, count, shown;
    } cases[] = {
        {0, 100, 10, 0},    {50, 100, 10, 50},         {100, 100, 10, width},  {103, 100, 10, width - 3},
        {page, 110, 10, 0}, {2 * page + 7, 120, 5, 7}, {3 * page, 100, 10, 0},
    };
    for (const auto &c : cases) {
        OobShownRow rows[32];
        const int32_t n = BriefingRoom_LayoutOrderOfBattle(&rect, c.reveal, rows, 32);
        ASSERT_EQ(n, c.count) << c.reveal;
        EXPECT_EQ(std::string(rows[0].text), "Carrier S" + std::to_string(c.first)) << c.reveal;
        EXPECT_EQ(rows[0].shown, c.shown) << c.reveal;
        // The first row lies 20 below the top and the others follow 15 apart: ten rows end at 90 +
        // 20 + 135 = 245, five at 170.
        EXPECT_EQ(rows[n - 1].y, rect.y0 + 20 + 15 * (n - 1));
    }
    const FrontendRect low = {70, 90, 570, 110};
    OobShownRow one[4];
    // With one row per page, step 24 * 112 begins the 25th page, which holds the last entry, S124.
    EXPECT_EQ(BriefingRoom_LayoutOrderOfBattle(&low, 24 * page, one, 4), 1);
    EXPECT_STREQ(one[0].text, "Carrier S124");
}

// The same over the demo data, whose pictures the room shows.
using BriefingRoomDemo = BriefingRoom;

TEST_F(BriefingRoomDemo, DemoTourMissionOpensWithItsPictures)
{
    // The pictures' caches go to a user folder of their own, as at a real start.
    const std::string game = dir.Join("game");
    ASSERT_EQ(velmora_test::WriteDemoData(game), 1);
    // SetUp already opened this file system on the empty folder, so it is closed before it is
    // opened again on the demo data. TearDown closes the second one.
    KelvoVfs_DeinitInternal(&vfs);
    ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, game, dir.path()));
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);  // the game data's names in any case
    g_currentMissionId = 8;                                      // the demo tour's second mission
    // The pilot fields are set by hand because Tour() would write its own mission list and file.
    PutPilotI32(42, 4);
    PutPilotI32(62, 8);
    ASSERT_EQ(FrontendMission_LoadCurrent(), 1);
    // The capture begins after the load, so it counts the errors logged from the room's start on.
    velmora_test::LogCapture log;
    Enter();
    ASSERT_GT(FramesUntil(BRIEFING_STATE_PAGE, 10), 0);
    for (int i = 0; i < 5; i++) Frame();
    EXPECT_EQ(log.Count("qor.assets", SDL_LOG_PRIORITY_ERROR), 0);
    EXPECT_EQ(FrontImage_ResourceExists("briefstart"), 1);
    EXPECT_EQ(FrontImage_ResourceExists("squadlogo"), 1);
    EXPECT_EQ(FrontImage_ResourceExists("background"), 1);
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_PAGE);
    // The page's written briefing: the mission file's items, the first from the dictionary, with
    // the bracketed word highlighted.
    ASSERT_EQ(Linez_LoadDict("qor.tab"), 1);
    // The room starts again so that its text is prepared anew, now with the dictionary loaded.
    Enter();
    ASSERT_GT(FramesUntil(BRIEFING_STATE_PAGE, 10), 0);
    ASSERT_NE(g_briefingText, nullptr);
    // "$$" separates the items, and \x06 and \x01 enclose the highlighted word. The escapes end at
    // "G" and "t" because these are not hex digits; a word beginning with a to f would need the
    // literal split there.
    EXPECT_STREQ(
        g_briefingText,
        "Alpha flight escorts the freighter Mule$$\x06Guard \x01the Mule$$The raiders came back with a Marauder");
    // The dictionary is global, so it is released before other tests run.
    Linez_FreeDict();
}

TEST_F(BriefingRoom, FamilyMissionsStartWithTheirMovieAndSquadronsPlaceTheirLogo)
{
    Tour(9, Mission(MISSION_KIND_FAMILY));
    PutPilotI32(69438, 4);  // a pending comment waits: the family narrator goes first
    Enter();
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_PAGE_OPEN) << "state 1, no movie, the background at once";
    // The family road leaves the pending comment alone, neither playing nor clearing it.
    EXPECT_EQ(PilotI32(69438), 4);
    Frame();
    EXPECT_EQ(g_briefingRoomState, BRIEFING_STATE_PAGE);
    const struct {
        int squadron, x, y;
    } logos[] = {{0, 71, 140}, {2, 71, 140}, {4, 71, 140}, {5, 71, 157}, {6, 70, 155}, {9, 71, 157}};
    for (const auto &c : logos) {
        Tour(9, Mission(0, 1, c.squadron));
        // The 4 from the family run is still pending and would send these rooms to the comment
        // first.
        PutPilotI32(69438, 0);
        Enter();
        Frame();
        EXPECT_EQ(g_briefingRoomSquadLogoX, c.x) << c.squadron;
        EXPECT_EQ(g_briefingRoomSquadLogoY, c.y) << c.squadron;
    }
}

TEST_F(BriefingRoom, EscapeOutsideTheSkipStatesOpensTheDatapadAndAQuitEndsTheFrontEnd)
{
    Tour(9, Mission());
    PutPilotI32(69438, 3);
    Enter();
    Frame();
    Frame();
    ASSERT_EQ(g_briefingRoomState, BRIEFING_STATE_FOLLOW_UP) << "a state without skip keys";
    g_directDrawPrimary = g_directDraw;  // the quit goes back to the primary display object
    // Character 27 is Escape. The frame that reads it returns 0, so the front end goes on, and the
    // datapad is marked active.
    Keyboard_EnqueueChar(27);
    EXPECT_EQ(FrontendScreen_RunFrame(), 0);
    ASSERT_EQ(g_frontendEscapeConfigModalActive, 1);
    int result = 0;
    const std::vector<velmora_test::InputFrame> quit = velmora_test::DatapadLeaveFrames(velmora_test::DATAPAD_QUITS);
    // The limit of 12 rounds ends the loop with a failed check if the quit does not come through.
    for (size_t i = 0; i < 12 && result != 1; i++) {
        QorTime_AdvanceHostClock(150000);
        // Once the script is used up, empty input follows, so the room can still run the frame
        // that sees the result.
        velmora_test::FeedInput(i < quit.size() ? quit[i] : velmora_test::InputFrame{});
        // While the datapad is open it gets the tick instead of the room. After it ends, the next
        // room frame picks up the answer and returns 1.
        if (FrontendScreen_IsModalActive()) {
            if (FrontendScreen_TickModal() == 1) FrontendScreen_EndModal();
        } else {
            result = FrontendScreen_RunFrame();
        }
    }
    EXPECT_EQ(result, 1) << "the confirmed quit ends the room";
    EXPECT_EQ(g_directDraw, g_directDrawPrimary);
    // TearDown does not reset these two globals, so the test does it for the ones that follow.
    g_frontendEscapeConfigModalActive = 0;
    g_directDrawPrimary = nullptr;
}

}  // namespace
