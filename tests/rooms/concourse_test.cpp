// The concourse on the demo data: the next tour mission, the entry steps and their hand-overs,
// the planet, the stars, the doors and labels, the name prompt, and the intro boot before it.
#include "rooms/concourse.h"

#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio/sound_device_recorder.h"
#include "combat_sim/mission_setup.h"
#include "flight/flight_trace.h"
#include "formats/file_tree.h"
#include "formats/mission_writer.h"
#include "frontend/frontend_dialog.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/string_table.h"
#include "host/movie.h"
#include "host/qor_options.h"
#include "host/runtime/file_io.h"
#include "host/runtime/random.h"
#include "host/snapshot/snapshot.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/briefing_room.h"
#include "rooms/combat_sim_menu.h"
#include "rooms/family_transport_room.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_bootstrap.h"
#include "rooms/frontend_email.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/mission_briefing.h"
#include "rooms/rooms.h"
#include "rooms/tech_library.h"
#include "support/test_support.h"

namespace {

// Pilot data is addressed by byte offset all through these tests, so the offset passed here must
// match the layout the rooms read; this pair goes through the same accessors for writing and
// checking.
void PutPilotI32(int32_t offset, int32_t v) { Pilot_SetInt(&g_pilotData, offset, v); }
int32_t PilotI32(int32_t offset) { return Pilot_GetInt(&g_pilotData, offset); }
// Progress records start at byte 44286 and take 48 bytes each, with the completed mark 16 bytes
// in. Mission 7 is therefore marked at 44286 + 336 + 16 = 44638.
void Complete(int32_t id) { PutPilotI32(44286 + 48 * id + 16, 1); }

// A flight group of the writer's layout.
struct Group {
    int craft_type, player, region, planet;
};

// Builds a whole mission file in memory with one record for each Group, in the order given. That
// order matters to the planet test, where the first fitting group has to win.
std::vector<uint8_t> MissionWith(const std::vector<Group> &groups, int kind = 0)
{
    formats::MissionFile m = formats::MissionEmpty(18);
    formats::Put8(m.header, 4 + FM_HEADER_KIND, kind);  // the file's header is 4 bytes longer in front
    for (const Group &g : groups) {
        // Each group starts from the writer's own blank record, so only the four fields a test
        // cares about are overwritten at their offsets.
        std::vector<uint8_t> record = formats::MissionGroupRecord(m);
        formats::Put8(record, 107, g.craft_type);
        formats::Put8(record, 125, g.player);
        formats::Put8(record, 3498, g.region);
        formats::Put32(record, 3602, g.planet);
        m.groups.push_back(record);
    }
    return formats::MissionBytes(m);
}

// Raised by the trace hook, which captures nothing and so needs a variable outside the fixture.
// Tests set it back to 0 after the entry frame when they count only what follows.
int sounds_played;

// Gives each test a fresh copy of the demo data in its own folder, with a file system opened over
// it. The rooms work on globals, so whatever a test changes there has to be put back between
// cases.
class Concourse : public velmora_test::FrontendScreenTest {
   protected:
    // The order is fixed: the data must be on disk before the file system opens over it, and that
    // must stand before the sprite catalog and the front-end resources are read through it.
    void SetUp() override
    {
        FrontendScreenTest::SetUp();
        ASSERT_EQ(velmora_test::WriteDemoData(dir.Join("game")), 1);
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.Join("game"), dir.path()));
        KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);
        ASSERT_EQ(SpriteResource_LoadCatalog("Resdata.txt"), 0);
        ASSERT_EQ(Frontend_LoadResources(), 0);
        FrontendCursor_Hide();
        g_offscreenRestoreEnabled = 0;
        memset(&g_pilotData, 0, sizeof g_pilotData);
        // Copies three letters without a terminator; the memset just before supplies the zero that
        // ends the name. An empty name would bring up the name prompt in place of the entry steps.
        memcpy(g_pilotData.bytes, "Ace", 3);
        g_optSkipIntro = g_optIsHost = g_optIsClient = 0;
        g_frontendMissionLoaded = 0;
        g_currentMissionId = 0;
        sounds_played = 0;
        // The comparison yields 0 or 1, so only the trace name of a played interface sound raises
        // the count.
        g_flightTraceHook = [](const char *name) { sounds_played += strcmp(name, "FrontendSound_PlayUISound") == 0; };
    }
    // The hook goes first, so nothing the exit plays is counted. The shared file system is put
    // back before the test's own is closed, so file access is not left pointing at a closed one.
    void TearDown() override
    {
        g_flightTraceHook = nullptr;
        Concourse_Exit(0);
        NetSession_ResetSession();  // a hosted game's session ends with the case
        FrontendCursor_FreeResources();
        FrontImage_FreeAtlasResources();
        FrontImage_FreeAllResources();
        FrontendText_FreeAllFonts();
        SpriteResource_FreeGroups();
        MissionSetup_FreeMissionList();
        g_optSkipIntro = g_optIsHost = g_optIsClient = 0;
        g_frontendMissionLoaded = 0;
        g_currentMissionId = 0;
        g_frontendMissionSessionMode = 0;
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
        FrontendScreenTest::TearDown();
    }
    // The tour list of (id, file) entries with a mission file for each.
    void WriteTour(const std::vector<std::pair<int, std::string>> &entries, const std::vector<uint8_t> &mission)
    {
        // Each entry takes three lines: id, file name and title. The pair (7, "a.vyx") gives "7",
        // "a.vyx" and "Mission 7", and the tour door test relies on that title.
        std::string list = "[Tour]\n";
        for (const auto &e : entries) {
            list += std::to_string(e.first) + "\n" + e.second + "\nMission " + std::to_string(e.first) + "\n";
            // An empty mission writes the list alone. Files from earlier cases of the same test
            // stay in the folder, so a case about a file that does not load needs a name no other
            // case has written.
            if (!mission.empty()) {
                ASSERT_TRUE(formats::WriteFile(dir.Join("game"), "MISSIONS/" + e.second, mission));
            }
        }
        ASSERT_TRUE(formats::WriteText(dir.Join("game"), "MISSIONS/MISSION.LST", list));
    }
    // The concourse on the top level as a room installs it, its next update frame 0.
    static void Install()
    {
        // The two globals are set after the install, so whatever it leaves in them is overwritten
        // and the entry steps, which belong to frame 0, run on the next frame.
        FrontendScreen_SetCallbacks(Concourse_Update, Concourse_Exit);
        g_screenCallbacksDirty = 0;
        g_frameCounter = 0;
    }
    // One front-end frame with the hot spot at (x, y).
    static int Frame(int32_t x, int32_t y, uint32_t released = 0)
    {
        // Input is fed before the frame runs, so this frame sees it. With no released buttons the
        // call is a plain hover; the tests use (320, 300) as a spot away from the doors and the
        // robot.
        velmora_test::FeedInput(velmora_test::At(x, y, 0, released));
        return FrontendScreen_RunFrame();
    }
    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
};

TEST_F(Concourse, NextTourMissionIsTheFirstNotCompletedAndThePilotKeepsItsPlace)
{
    struct Case {
        const char *what;
        std::vector<std::pair<int, std::string>> list;
        std::vector<int> completed;
        int write_files;
        // The expected id is checked even when nothing loads: a missing file still leaves its
        // mission's id behind, while a tour with nothing open leaves the old id alone.
        int loaded, id;
    } cases[] = {
        {"the first open one", {{7, "a.vyx"}, {8, "b.vyx"}, {9, "c.vyx"}}, {7}, 1, 1, 8},
        {"all completed", {{7, "a.vyx"}, {8, "b.vyx"}}, {7, 8}, 1, 0, -5},
        {"an id without a progress record is passed over",
         {{-1, "a.vyx"}, {509, "b.vyx"}, {508, "c.vyx"}},
         {},
         1,
         1,
         508},
        {"a file that does not load", {{8, "gone.vyx"}}, {}, 0, 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears from byte 40 through progress record 519, which drops the completed marks of the
        // case before. The name at the front stays, and the session contexts from 70522 on lie
        // past the end.
        memset(g_pilotData.bytes + 40, 0, 44286 + 48 * 520 - 40);
        PutPilotI32(42, 2);
        PutPilotI32(62, 77);
        for (int id : c.completed) Complete(id);
        WriteTour(c.list, c.write_files ? MissionWith({{1, 1, 0, 0}}) : std::vector<uint8_t>{});
        // A value no list entry uses, so the "all completed" case can tell an untouched id from
        // one that was set.
        g_currentMissionId = -5;
        velmora_test::LogCapture log;
        // The result is 1 in all four cases, even with no open mission or a failed load, so the
        // outcome has to be read from the globals.
        EXPECT_EQ(Concourse_LoadNextTourMission(), 1);
        EXPECT_EQ(g_frontendMissionLoaded, c.loaded);
        EXPECT_EQ(g_currentMissionId, c.id);
        EXPECT_EQ(PilotI32(42), 2) << "the mode is put back";
        EXPECT_EQ(PilotI32(62), 77) << "the tour mission id is put back";
        EXPECT_EQ(log.Count("Failed to load selected tour mission 8"), c.write_files ? 0 : 1);
    }
}

TEST_F(Concourse, EarlyTourMissionsSendTheConcourseToTheFamilyRoom)
{
    // Ids 6 and 7 sit on either side of the limit: 6 still goes to the family room, 7 stays in the
    // concourse.
    struct Case {
        int id;
        FrontendScreenUpdateFn room;
    } cases[] = {{3, FamilyTransportRoom_Update}, {6, FamilyTransportRoom_Update}, {7, Concourse_Update}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        WriteTour({{c.id, "m.vyx"}}, MissionWith({{1, 1, 0, 0}}));
        Install();
        EXPECT_EQ(Frame(320, 300), 0);
        EXPECT_EQ(g_frontendMissionLoaded, 1);
        EXPECT_EQ(g_currentMissionId, c.id);
        // One frame is enough for the hand-over, since the entry steps of frame 0 install the
        // other room themselves.
        EXPECT_EQ(g_screenStates[0].update, c.room);
        EXPECT_EQ(FrontImage_ResourceExists("concourse"), c.room == Concourse_Update) << "the backdrop of a visit";
        Concourse_Exit(0);
    }
}

TEST_F(Concourse, PlanetOfTheTourMissionComesFromThePlayersRegion)
{
    // Groups of craft type 183 carry the planet. In the first case the player's group sets region
    // 1, so planet 5 in region 0 is ignored, 55 is skipped and 12 wins over the later 13, giving
    // 15021. In the second no group has a player, so region 0 counts, 61 is passed over and 60
    // gives 15069. In the third the player is in region 2, which has no planet group, so the
    // result is 0.
    struct Case {
        const char *what;
        std::vector<Group> groups;
        int group;
    } cases[] = {
        {"the player's region, not 55",
         {{183, 0, 0, 5}, {1, 1, 1, 0}, {183, 0, 1, 55}, {183, 0, 1, 12}, {183, 0, 1, 13}},
         15009 + 12},
        {"region 0 without a player group", {{183, 0, 1, 4}, {183, 0, 0, 61}, {183, 0, 0, 60}}, 15009 + 60},
        {"no planet group in the region", {{1, 1, 2, 0}, {183, 0, 0, 9}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteTour({{9, "m.vyx"}}, MissionWith(c.groups));
        Install();
        Frame(320, 300);
        ASSERT_EQ(g_frontendMissionLoaded, 1);
        EXPECT_EQ(g_concoursePlanetGroupId, c.group);
        // A group id of 0 means no planet, and then no image may be loaded for it either.
        EXPECT_EQ(FrontImage_ResourceExists("planet"), c.group != 0);
        Concourse_Exit(0);
        EXPECT_EQ(g_concoursePlanetGroupId, 0) << "the exit forgets the planet";
    }
}

TEST_F(Concourse, WithoutATourMissionThePlanetIsSeededByTheModeAndNeverPlanet55)
{
    WriteTour({{7, "m.vyx"}}, MissionWith({{1, 1, 0, 0}}));
    // With its only mission completed the tour has nothing to load, which is what sends the
    // concourse to the seeded planet.
    Complete(7);
    // A mission id whose seed draws 54 first: the planet must come from the next draw.
    int32_t id = 0, next = -1;
    for (int32_t candidate = 0; candidate < 100000 && next < 0; candidate++) {
        // The seed is the mode times 58758 plus the mission id, so mode 2 with id 10 gives 117526.
        // This must match the concourse's own sum, or the draws predicted here are not the ones it
        // makes.
        CRand_Seed((uint32_t)(2 * 58758 + candidate));
        // A draw counts from 0 and the planet from 1, so 54 stands for planet 55, the one that has
        // to be drawn again.
        if (CRand() % 60 != 54) continue;
        const int32_t second = CRand() % 60;
        // Setting next ends the search. A candidate that draws 54 twice is dropped, so a single
        // redraw is enough to predict the planet.
        if (second != 54) id = candidate, next = second;
    }
    ASSERT_GE(next, 0);
    PutPilotI32(42, 2);
    // Stores the id found above where the seed for mode 2 is taken from, at byte 54; the mode
    // itself was just set to 2 at byte 42.
    PutPilotI32(46 + 8, id);
    Install();
    Frame(320, 300);
    EXPECT_EQ(g_frontendMissionLoaded, 0);
    EXPECT_EQ(g_concoursePlanetGroupId, 15010 + next);
    EXPECT_NE(g_concoursePlanetGroupId, 15009 + 55);
}

TEST_F(Concourse, SkipIntroTakesBackTheSessionContextAndAnIndexOutsideCountsAsTheFirst)
{
    // There are four contexts, 0 to 3. Index 3 is the last one accepted, while 4 and -1 both fall
    // back to context 0.
    struct Case {
        int32_t index, used;
    } cases[] = {{2, 2}, {3, 3}, {4, 0}, {-1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        WriteTour({{7, "m.vyx"}}, MissionWith({{1, 1, 0, 0}}));
        PutPilotI32(70522, c.index);
        for (int k = 0; k < 4; k++) {
            const int32_t context = 70530 + 20292 * k;
            // Each context gets its own byte pattern: context 0 starts at 1, context 1 at 41, and
            // the largest value is 3 * 40 + 36 = 156, which fits a byte. A copy from the wrong
            // context therefore shows up in the comparison.
            for (int i = 0; i < 36; i++) g_pilotData.bytes[context + i] = (uint8_t)(k * 40 + i + 1);
            // Overwrites four bytes of the pattern, because they land on the mode at byte 42 when
            // the block is copied to byte 38.
            PutPilotI32(context + 4, 0);  // mode 0
            PutPilotI32(context + 68, 1000 + k);
        }
        g_optSkipIntro = 1;
        Install();
        Frame(320, 300);
        // Index 2 gives 70530 + 40584 = 111114. The first 36 bytes of that context must reappear
        // at byte 38, and the value 68 bytes in at byte 138.
        const int32_t used = 70530 + 20292 * c.used;
        EXPECT_EQ(memcmp(g_pilotData.bytes + 38, g_pilotData.bytes + used, 36), 0);
        EXPECT_EQ(PilotI32(138), 1000 + c.used);
        Concourse_Exit(0);
    }
}

TEST_F(Concourse, EntryClearsTheLaunchFlagsOfTheLastFlight)
{
    WriteTour({{7, "m.vyx"}}, MissionWith({{1, 1, 0, 0}}));
    // All three start at 1, so an entry that leaves one of them alone fails the checks below.
    g_skipFrontendEntryMovie = g_frontendQuickStartLaunchFlag = g_frontendSinglePlayerFlight = 1;
    Install();
    Frame(320, 300);
    EXPECT_EQ(g_skipFrontendEntryMovie, 0);
    EXPECT_EQ(g_frontendQuickStartLaunchFlag, 0);
    EXPECT_EQ(g_frontendSinglePlayerFlight, 0);
    Concourse_Exit(0);
}

TEST_F(Concourse, CommandLineHostAndClientSwitchesOpenTheirScreensOnce)
{
    // No tour is written here, so the demo's own stays in place with an open mission. That gives
    // the later check for no loaded mission its meaning: the switch has to bypass the tour.
    struct Case {
        int host, client;
        FrontendScreenUpdateFn room;
        int32_t session_mode;
    } cases[] = {{1, 0, MissionSetup_Update, 4}, {0, 1, FrontendNet_JoinGameScreen, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host ? "ishost" : "isclient");
        g_optIsHost = c.host;
        g_optIsClient = c.client;
        // Starts from 0 in both cases, so the second cannot pass on the value the first one left.
        g_gameConfig.networktype = 0;
        Install();
        EXPECT_EQ(Frame(320, 300), 0);
        EXPECT_EQ(g_screenStates[0].update, c.room);
        EXPECT_EQ(g_frontendMissionSessionMode, c.session_mode);
        EXPECT_EQ(g_gameConfig.networktype, 1);
        EXPECT_EQ(g_optIsHost + g_optIsClient, 0) << "the switch is used once";
        EXPECT_EQ(g_frontendMissionLoaded, 0) << "no tour mission for a network game";
        if (c.host) {
            EXPECT_STREQ((const char *)g_pilotData.bytes + 74, "Internet game.");
            EXPECT_STREQ(g_mpRoster[0].pilotName, "Ace");
            const int32_t id = g_mpRoster[0].networkPlayerId;  // a packed field, read by value
            EXPECT_EQ(id, (int32_t)Net_GetLocalPlayerId());
        }
    }
}

TEST_F(Concourse, StarsLandOnBlackWithAtMost64TriesAndStepByTheirPeriod)
{
    // Black only in columns 100-199 of the sky.
    FillBack(0x1234);
    uint8_t *back = FrontendDisplay_LockBackBuffer();
    ASSERT_NE(back, nullptr);
    // Pixels are two bytes wide, so byte 200 is column 100 and 200 bytes cover 100 columns. Rows
    // 25 to 124 are cleared, which gives the limits checked below.
    for (int y = 25; y < 125; y++) memset(back + (size_t)y * g_backBufferPitch + 200, 0, 200);
    // The star code works on the draw surface, so this points it at the locked back buffer. The
    // lock is held to the end of the test because the pixels are read back through the same
    // pointer.
    g_drawSurfacePtr = back;
    g_drawSurfacePitch = g_backBufferPitch;
    CRand_Seed(11);
    Concourse_InitStarfield();
    for (int s = 0; s < CONCOURSE_STARS; s++) {
        EXPECT_GE(g_concourseStarX[s], 100) << s;
        EXPECT_LT(g_concourseStarX[s], 200) << s;
        EXPECT_GE(g_concourseStarY[s], 25) << s;
        EXPECT_LT(g_concourseStarY[s], 125) << s;
        EXPECT_GE(g_concourseStarPeriod[s], 2);
        EXPECT_LE(g_concourseStarPeriod[s], 9);
    }
    // The palette is mirrored around entry 15, so a star brightens and fades along the same
    // colours, and entry 30 equals entry 0 where the index wraps.
    EXPECT_EQ(g_concourseStarPalette[16], g_concourseStarPalette[14]);
    EXPECT_EQ(g_concourseStarPalette[30], g_concourseStarPalette[0]);

    // No black at all: each star takes 64 places and its two figures, and keeps the last place.
    memset(back, 0x55, (size_t)g_backBufferPitch * 480);
    CRand_Seed(11);
    Concourse_InitStarfield();
    // The next random number stands for how many were used. Each star should take 64 * 2 draws for
    // its places and 2 for its figures, 130 in all; one draw more or less would shift the sequence
    // and break the match.
    const int32_t after = CRand();
    CRand_Seed(11);
    for (int i = 0; i < CONCOURSE_STARS * (CONCOURSE_STAR_TRIES * 2 + 2); i++) CRand();
    EXPECT_EQ(after, CRand());

    g_concourseStarPeriod[0] = 9;
    g_concourseStarColorIdx[0] = 4;
    g_concourseStarPeriod[1] = 2;
    g_concourseStarColorIdx[1] = 30;
    g_concourseStarPeriod[2] = 5;
    g_concourseStarColorIdx[2] = 0;
    const int32_t star1[] = {0, 0, 0, 0, 0, 0, 0, 1, 1};  // after frames 0-8
    // The figures fit a step whenever the frame modulo 7 equals the period less 2. Period 2 steps
    // on frames 0 and 7, going from 30 round to 0 and then to 1; period 5 steps on frame 3; period
    // 9 would need a remainder of 7, which cannot occur.
    const int32_t star2[] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2};
    for (int f = 0; f < 9; f++) {
        // Starts a new tick for each frame, so the paint count below covers the stars of this
        // frame only.
        QorSnapshot_BeginTick();
        Concourse_DrawStarfield(f);
        EXPECT_EQ(g_concourseStarColorIdx[0], 4) << "period 9 never steps";
        EXPECT_EQ(g_concourseStarColorIdx[1], star1[f]) << f;
        EXPECT_EQ(g_concourseStarColorIdx[2], star2[f]) << f;
        const QorSnapshot *s = QorSnapshot_WriteCopy();
        ASSERT_EQ(s->paint_count, (uint32_t)CONCOURSE_STARS);
        // A star is recorded as a single point, so both x values are the same.
        EXPECT_EQ(s->paints[3].kind, 7);
        EXPECT_EQ(s->paints[3].x0, g_concourseStarX[3]);
        EXPECT_EQ(s->paints[3].x1, g_concourseStarX[3]);
        EXPECT_EQ(s->paints[3].y1, g_concourseStarY[3]);
    }
    // The pitch is in bytes, so the row address is worked out before the cast to 16-bit pixels.
    // Star 0 is used because its colour index stayed at 4 throughout.
    const uint16_t *row = (const uint16_t *)(back + (size_t)g_concourseStarY[0] * g_backBufferPitch);
    EXPECT_EQ(row[g_concourseStarX[0]], (uint16_t)g_concourseStarPalette[4]);
    FrontendDisplay_UnlockBackBuffer();
}

TEST_F(Concourse, DoorSoundsPlayOnlyWhenTheDoorLeavesAndRegainsItsFirstFrame)
{
    WriteTour({{9, "m.vyx"}}, MissionWith({{1, 1, 0, 0}}));
    Install();
    Frame(320, 300);
    ASSERT_EQ(g_screenStates[0].update, Concourse_Update);
    // Drops the sounds of the entry frame, so the table below starts from zero.
    sounds_played = 0;
    // A 1 puts the cursor on the door. Four frames open it to frame 4 and four more close it; the
    // second sound comes at step 7, when frame 0 is reached again, and resting there is silent.
    // Steps 10 and 11 show that one frame open and one closed still give a sound each.
    const int32_t in[] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0};
    const int32_t frames[] = {1, 2, 3, 4, 3, 2, 1, 0, 0, 0, 1, 0};
    const int32_t sounds[] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 4};
    for (int i = 0; i < 12; i++) {
        Frame(in[i] ? 570 : 320, in[i] ? 200 : 300);
        EXPECT_EQ(FrontImage_GetSpriteFrame("traindoor"), frames[i]) << i;
        EXPECT_EQ(sounds_played, sounds[i]) << i;
    }
}

TEST_F(Concourse, RobotRunsToFrame20UnderTheCursorAndOnToFrame0AfterAndTheTechDoorTurnsEveryThirdFrame)
{
    WriteTour({{9, "m.vyx"}}, MissionWith({{1, 1, 0, 0}}));
    Install();
    Frame(320, 300);
    ASSERT_EQ(FrontImage_GetImage("mqoanim")->frameCount, 24) << "the demo robot";
    sounds_played = 0;
    // The robot reaches frame 20 on the twentieth pass and holds it for the other five, so the run
    // under the cursor stops there instead of looping.
    for (int i = 0; i < 25; i++) {
        Frame(150, 370);
        EXPECT_EQ(FrontImage_GetSpriteFrame("mqoanim"), i < 20 ? i + 1 : 20) << i;
    }
    EXPECT_EQ(sounds_played, 1) << "the Tavren clip plays once on entering";
    EXPECT_EQ(g_concourseTavrenHovered, 1);
    // On leaving, the animation goes on forwards through 21 to 23 and wraps to 0, where it rests;
    // it does not run back the way it came.
    const int32_t after[] = {21, 22, 23, 0, 0};
    for (int i = 0; i < 5; i++) {
        Frame(320, 300);
        EXPECT_EQ(FrontImage_GetSpriteFrame("mqoanim"), after[i]) << i;
    }
    EXPECT_EQ(g_concourseTavrenHovered, 0);
    Frame(150, 370);
    EXPECT_EQ(sounds_played, 2) << "entering again plays it again";
    // Frames 0-31 have run: the tech door stepped on frames 0, 3, ... 30, wrapping at its six frames.
    EXPECT_EQ(FrontImage_GetSpriteFrame("techdoor"), 11 % 6);
}

// The label box of the tour door: its width from the list title for battle missions 50-52.
TEST_F(Concourse, TourDoorLabelIsTheListTitleOfBattleMissions)
{
    struct Case {
        int id;
        const char *label;
    } cases[] = {{51, "Mission 51"}, {50, "Mission 50"}, {53, nullptr}, {9, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        WriteTour({{c.id, "m.vyx"}}, MissionWith({{1, 1, 0, 0}}));
        Install();
        Frame(320, 300);
        // Begun after the entry frame, so the paints examined below come from the hover frame.
        QorSnapshot_BeginTick();
        Frame(250, 190);
        // Missions without their own label fall back to string 881. The expected width is measured
        // from the same text and font, so the check does not depend on the demo font's sizes.
        const char *label = c.label ? c.label : FrontendString_Get(881);
        const int32_t w = FrontendText_MeasureWidth(label, 15);
        const QorSnapshot *s = QorSnapshot_WriteCopy();
        int boxes = 0;
        for (uint32_t i = 0; i < s->paint_count; i++) {
            const QorSnapshotPaint &p = s->paints[i];
            if (p.kind != 4) continue;
            boxes++;
            // The text is centred on column 320 with 20 pixels to spare on each side, and an odd
            // width puts its extra pixel on the right. A width of 101 gives 300 - 50 = 250 and 101
            // - 50 + 340 = 391.
            EXPECT_EQ(p.x0, 300 - w / 2);
            EXPECT_EQ(p.x1, w - w / 2 + 340);
            EXPECT_EQ(p.y0, 400);
            EXPECT_EQ(p.y1, 440);
        }
        EXPECT_EQ(boxes, 1);
        Concourse_Exit(0);
    }
}

// The tour's mail arrives as the concourse opens: messages up to the loaded mission are marked
// delivered and raise the new-mail flag; a family mission raises the flag and marks nothing.
TEST_F(Concourse, EntryDeliversTheMailUpToTheTourMission)
{
    // One message each for missions 7, 8 and 9, closed by a star line. The tour stands at 8, so
    // the third must stay out of the list and keep status 0.
    ASSERT_TRUE(formats::WriteText(dir.Join("game"), "MISSIONS/EMAIL.TXT",
                                   "7\r\nA\r\nOne\r\n*\r\n8\r\nB\r\nTwo\r\n*\r\n9\r\nC\r\nThree\r\n*\r\n"));
    // A first message already at status 2 must keep it rather than drop back to 1. Kind 7 is the
    // family mission, which leaves all the statuses alone.
    struct {
        int kind;
        int32_t read_flag_of_first;
        int32_t statuses[3];
        int flag;
    } cases[] = {{0, 0, {1, 1, 0}, 1}, {0, 2, {2, 1, 0}, 1}, {7, 0, {0, 0, 0}, 1}, {0, 1, {1, 1, 0}, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " first flag " << c.read_flag_of_first);
        WriteTour({{8, "m.vyx"}}, MissionWith({{1, 1, 0, 0}}, c.kind));
        for (int i = 0; i < 3; i++) FrontendEmail_SetStatus(i, i == 0 ? c.read_flag_of_first : 0);
        // Makes the fourth case one in which both messages up to mission 8 were delivered earlier,
        // so the entry finds nothing new and the flag is expected to be 0.
        if (c.read_flag_of_first == 1) FrontendEmail_SetStatus(1, 1);
        Install();
        Frame(320, 300);
        ASSERT_EQ(g_screenStates[0].update, Concourse_Update);
        EXPECT_EQ(g_frontendEmailCount, 2) << "the list is read up to mission 8";
        for (int i = 0; i < 3; i++) EXPECT_EQ(FrontendEmail_GetStatus(i), c.statuses[i]) << i;
        // Everything already delivered raises no flag.
        EXPECT_EQ(g_frontendFamilyHasNewEmail, c.read_flag_of_first == 1 ? 0 : c.flag);
        Concourse_Exit(0);
        EXPECT_EQ(g_frontendEmailEntries, nullptr) << "the exit frees the list";
    }
}

TEST_F(Concourse, ClicksInstallTheirRoomsAndTheLastClickWins)
{
    struct Case {
        int32_t x, y;
        FrontendScreenUpdateFn room;
    } cases[] = {
        {60, 200, CombatSimMenu_Update},          {250, 190, BriefingRoom_Update},
        {150, 370, FamilyTransportRoom_Update},   {440, 230, TechLibrary_Update},
        {570, 200, FlightLoading_GetReadyScreen},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        WriteTour({{9, "m.vyx"}}, MissionWith({{1, 1, 0, 0}}));
        Install();
        // The entry steps need a frame of their own before the click, so that the doors are there
        // to be hit.
        Frame(320, 300);
        // A click is the release of the left button over the hot spot, and it changes the room
        // within the same frame.
        Frame(c.x, c.y, velmora_test::MOUSE_LEFT);
        EXPECT_EQ(g_screenStates[0].update, c.room);
        EXPECT_EQ(FrontImage_ResourceExists("concourse"), 0) << "the concourse's exit ran";
    }
}

TEST_F(Concourse, APilotWithoutANameIsAskedForOneAndThenEntersOnFrameZero)
{
    // An empty name is what brings up the prompt, so the name the fixture put in is wiped.
    memset(g_pilotData.bytes, 0, PILOT_NAME_BYTES);
    Install();
    Frame(320, 300);
    ASSERT_EQ(FrontendScreen_IsModalActive(), 1) << "the name prompt";
    EXPECT_EQ(g_frontendMissionLoaded, 0) << "no entry steps before a name";
    velmora_test::FeedInput(velmora_test::At(320, 300));
    EXPECT_EQ(FrontendScreen_TickModal(), 0) << "the prompt's first frame";
    velmora_test::InputFrame typed = velmora_test::At(320, 300);
    // The text is fed once and the prompt takes one character from it on each tick, so "Nova"
    // needs the four ticks below before Return is pressed.
    typed.text = "Nova";
    velmora_test::FeedInput(typed);
    for (int i = 0; i < 4; i++) EXPECT_EQ(FrontendScreen_TickModal(), 0) << "one character a frame";
    velmora_test::InputFrame enter = velmora_test::At(320, 300);
    enter.keys_pressed = {SDL_SCANCODE_RETURN};
    enter.keys_held = {SDL_SCANCODE_RETURN};
    velmora_test::FeedInput(enter);
    ASSERT_EQ(FrontendScreen_TickModal(), 1);
    // The test drives the prompt by hand: a tick result of 1 says it is finished, and this call
    // then closes its level and lets the concourse run again.
    FrontendScreen_EndModal();
    EXPECT_EQ(g_frameCounter, 0) << "the concourse's frame comes back as the prompt took it";
    Frame(320, 300);
    EXPECT_STREQ((const char *)g_pilotData.bytes, "Nova");
    EXPECT_EQ(g_frontendMissionLoaded, 1) << "the entry steps ran";
    // No tour is written in this test, so the id comes from the list in the demo data.
    EXPECT_EQ(g_currentMissionId, 7) << "the demo tour's first mission";
    EXPECT_EQ(FrontImage_ResourceExists("concourse"), 1);
}

// A prompt that could not open at once hands back a later frame number: the new pilot still gets
// the entry steps.
TEST_F(Concourse, APilotNamedOnALaterFrameStillEntersTheConcourse)
{
    memset(g_pilotData.bytes, 0, PILOT_NAME_BYTES);
    Install();
    // With the modal stack marked full, the next three frames cannot open the prompt but still
    // advance the frame counter from 0 to 3.
    g_modalScreenDepth = FRONTEND_MODAL_DEPTH;  // no room for the prompt's level
    for (int i = 0; i < 3; i++) Frame(320, 300);
    // Frees the stack again, so the next frame can open the prompt, this time with the counter at
    // 3.
    g_modalScreenDepth = 0;
    Frame(320, 300);
    ASSERT_EQ(FrontendScreen_IsModalActive(), 1) << "the name prompt";
    velmora_test::FeedInput(velmora_test::At(320, 300));
    FrontendScreen_TickModal();
    velmora_test::InputFrame typed = velmora_test::At(320, 300);
    typed.text = "Vega";
    velmora_test::FeedInput(typed);
    for (int i = 0; i < 4; i++) FrontendScreen_TickModal();
    velmora_test::InputFrame enter = velmora_test::At(320, 300);
    enter.keys_pressed = enter.keys_held = {SDL_SCANCODE_RETURN};
    velmora_test::FeedInput(enter);
    ASSERT_EQ(FrontendScreen_TickModal(), 1);
    FrontendScreen_EndModal();
    // The prompt hands back the frame it opened on, so the concourse resumes at 3. The entry steps
    // must therefore not depend on frame 0 alone, or the new pilot would get no mission and no
    // backdrop.
    EXPECT_EQ(g_frameCounter, 3);
    Frame(320, 300);
    EXPECT_STREQ((const char *)g_pilotData.bytes, "Vega");
    EXPECT_EQ(g_frontendMissionLoaded, 1) << "the entry steps ran for the new pilot";
    EXPECT_EQ(FrontImage_ResourceExists("concourse"), 1);
}

// Without movie files the three are passed over; the boot loading runs as the entry screen's exit,
// after the frame that installs the concourse and before the concourse's first frame.
TEST_F(Concourse, IntroWithoutMoviesEntersTheConcourseAfterTheBootLoading)
{
    FrontendBootstrap_InitMode();
    g_movieSkipRequested = 0;  // no movie of an earlier test counts as skipped
    // Installed by hand in the same way as Install does, but with the intro as the running screen
    // and no exit of its own.
    FrontendScreen_SetCallbacks(FrontendBootstrap_RunIntroAndEnterConcourse, nullptr);
    g_screenCallbacksDirty = 0;
    g_frameCounter = 0;
    velmora_test::LogCapture log;
    std::vector<std::string> notes;
    // The hook captures nothing, so it reaches the local list through a static pointer. That
    // pointer is good only while this test runs; TearDown removes the hook before anything else.
    static std::vector<std::string> *seen;
    seen = &notes;
    g_flightTraceHook = [](const char *name) { seen->push_back(name); };
    // The demo's intro movies taken away.
    for (const char *movie : {"LOGOFINAL", "WPINTRO", "INTRO_FINAL"})
        remove((dir.Join("game") + "/MOVIES/" + movie + ".SNM").c_str());
    // One frame gets through all the missing movies and installs the entry screen; the frame after
    // it installs the concourse.
    Frame(320, 300);
    EXPECT_EQ(g_screenStates[0].update, FrontendBootstrap_EnterConcourse);
    EXPECT_EQ(log.Count("Movie asset 'logofinal' was not found"), 1);
    EXPECT_EQ(log.Count("Movie asset 'intro_final' was not found"), 1);
    Frame(320, 300);
    EXPECT_EQ(g_screenStates[0].update, Concourse_Update);
    EXPECT_EQ(g_frameCounter, 0) << "the concourse starts with frame 0";
    // Counts a call made during the boot loading. Two would mean the loading ran again, and none
    // that the entry screen's exit was skipped.
    int boot_loads = 0;
    for (const std::string &n : notes) boot_loads += n == "FrontendSound_LoadList";
    EXPECT_EQ(boot_loads, 1) << "the boot loading ran once, as the entry screen's exit";
    EXPECT_EQ(g_medalCount, 1) << "and read the demo's medal table";
    EXPECT_EQ(FrontImage_ResourceExists("concourse"), 0) << "the concourse has not had a frame yet";
}

// The clips on a recording sound device: the idle voice tries the mission's own clip first (its
// battle and mission numbers from the list file name), the robot's clip follows the family rules.
class ConcourseVoices : public Concourse {
   protected:
    // The base goes first because the clips can only be removed once the demo data is written. The
    // sound pointers are saved before the recorder is installed, so that TearDown can put them
    // back.
    void SetUp() override
    {
        Concourse::SetUp();
        // The demo's idle remarks taken away, so the first clip asked for shows as missing.
        for (int n = 1; n <= 37; n++) {
            char clip[64];
            snprintf(clip, sizeof clip, "/WAVE/FRONTEND/T01PA%02d.WAV", n);
            remove((dir.Join("game") + clip).c_str());
        }
        kept_buffers = g_frontendSoundBuffers;
        kept_voices = g_frontendSoundVoices;
        ASSERT_EQ(sound_recorder::Install(), 1);
    }
    // The sound side shuts down while the globals still point at this test's blocks. Restoring the
    // saved pointers first would make the shutdown work on the blocks that were there before.
    void TearDown() override
    {
        FrontendSound_ShutdownDirectSound();
        // The blocks a program run of this process made stay its own.
        g_frontendSoundBuffers = kept_buffers;
        g_frontendSoundVoices = kept_voices;
        Concourse::TearDown();
    }
    FrontendSoundBuffer *kept_buffers = nullptr;
    FrontendSoundVoice *kept_voices = nullptr;
    // Mission 12 is past the early missions that send the pilot to the family room, so the
    // concourse stays up and its voices can be tried for any kind of mission.
    void Enter(const std::string &file, int kind)
    {
        WriteTour({{12, file}}, MissionWith({{1, 1, 0, 0}}, kind));
        Install();
        Frame(320, 300);
        ASSERT_EQ(g_frontendMissionLoaded, 1);
    }
    // The first clip the wave stream was asked for that the game data does not hold.
    static std::string FirstMissing(const velmora_test::LogCapture &log)
    {
        for (const velmora_test::LogCapture::Line &line : log.lines) {
            // The offset 28 is the length of the searched text, so what remains is the path alone;
            // the two have to change together.
            const size_t at = line.text.find("wave stream file not found: ");
            if (at != std::string::npos) return line.text.substr(at + 28);
        }
        // An empty result contains none of the expected names, so a clip that was never asked for
        // fails the check.
        return "";
    }
    static std::string TavrenClip()
    {
        const int32_t index = FrontendSound_FindBufferByName("tavrenvoice");
        // A negative index means no such buffer, so an unloaded clip gives an empty name instead
        // of a read before the array.
        return index >= 0 ? g_frontendSoundBuffers[index].file : "";
    }
};

TEST_F(ConcourseVoices, IdleVoiceTriesTheMissionsOwnClipFirst)
{
    // Battle and mission become two digits each, followed by 01: "1b2m3" gives T020301 and
    // "1b12m3" gives T120301. Mission 100 does not fit, "t1m9" has no battle number, and a family
    // mission of kind 7 skips its own clip, so these three go straight to the T01PA remarks.
    struct Case {
        const char *file;
        int kind;
        const char *first;
    } cases[] = {
        {"1b2m3.vyx", 0, "wave\\frontend\\T020301.wav"},
        {"1b12m3.vyx", 0, "wave\\frontend\\T120301.wav"},
        {"1b2m100.vyx", 0, "T01PA"},
        {"t1m9.vyx", 0, "T01PA"},
        {"1b2m3.vyx", 7, "T01PA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Enter(c.file, c.kind);
        // The capture starts after the entry, so clips that were missed while the concourse opened
        // are not taken for the first one of this call.
        velmora_test::LogCapture log;
        EXPECT_EQ(Concourse_PlayIdleVoice(0), 1);
        EXPECT_NE(FirstMissing(log).find(c.first), std::string::npos) << FirstMissing(log);
        Concourse_Exit(0);
    }
}

TEST_F(ConcourseVoices, TavrenClipOfAFamilyMissionFollowsItsPairAndFlights)
{
    // Writes short silent clips so that these names can be found. The sample vector is a
    // temporary, but it lives until the whole statement ends, so its data is still there when the
    // file is built.
    for (const char *clip : {"T01MC08", "T01MC09", "T01MC10", "T01MC11", "T050301"})
        ASSERT_TRUE(formats::WriteFile(dir.Join("game"), std::string("WAVE/FRONTEND/") + clip + ".WAV",
                                       formats::WavPcm16(std::vector<int16_t>(64, 0).data(), 64, 1, 22050)));
    // The pair is the battle and mission number in the file name. 0 and 6 give T01MC08 before any
    // flight, but with two flights the clip may be T01MC10 or T01MC11, so only the common start
    // T01MC1 is compared.
    struct Case {
        const char *file;
        int32_t flights;
        const char *clip;
    } cases[] = {
        {"1b0m6.vyx", 0, "T01MC08"}, {"1b5m3.vyx", 0, "T050301"}, {"1b3m2.vyx", 0, "T01MC09"},
        {"1b0m6.vyx", 2, "T01MC1"},  {"1b4m4.vyx", 0, "T01MC07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The flight count is the first field of record 12, at 44286 + 576 = 44862. The completed
        // mark is left alone, so the mission stays open and is still loaded after two flights.
        PutPilotI32(44286 + 48 * 12, c.flights);
        Enter(c.file, 7);
        EXPECT_EQ(Concourse_LoadTavrenVoiceClip(), 1);
        EXPECT_NE(TavrenClip().find(c.clip), std::string::npos) << TavrenClip();
        Concourse_Exit(0);
        EXPECT_EQ(FrontendSound_FindBufferByName("tavrenvoice"), -1) << "the exit unloads the clip";
    }
}

}  // namespace
