// The family room on the demo data, frame by frame on scripted input over writer-made tours and
// pilot records: the robot's remarks, the monitor's pages and the way back, the bare room and its
// door in the first family missions, the trophies' close-ups with their award texts, the
// mission-skip key and what the exit clears.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio/frontend_wave_stream.h"
#include "audio/sound_device_recorder.h"
#include "combat_sim/mission_setup.h"
#include "formats/bmp_writer.h"
#include "formats/file_tree.h"
#include "formats/mission_writer.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/qor_options.h"
#include "host/snapshot/snapshot.h"
#include "rooms/combat_sim_menu.h"
#include "rooms/concourse.h"
#include "rooms/family_transport_room.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_email.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/rooms.h"

namespace {

using velmora_test::MOUSE_LEFT;

// Each mission id has 48 bytes of the pilot data, counted from byte 44286, and field is a byte
// offset inside them. Record(7, 16) reads at 44286 + 336 + 16 = 44638.
int32_t Record(int32_t id, int32_t field) { return Pilot_GetInt(&g_pilotData, 44286 + 48 * id + field); }
// Writes the status at offset 16 and leaves the rest of the mission's record as it was. The tour
// loader skips a completed mission, so a test that wants a later mission loaded calls this before
// Tour.
void Complete(int32_t id) { Pilot_SetInt(&g_pilotData, 44286 + 48 * id + 16, 1); }

// Fixture for whole visits to the room. A test writes a tour, calls Install and runs frames; the
// first frame after Install is the room's entry. The front end keeps its state in globals, so
// SetUp and TearDown both reset the ones these tests change.
class FamilyRoom : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        // The sound pointers are kept before a test can change them, so that TearDown can hand the
        // same ones back.
        kept_buffers = g_frontendSoundBuffers;
        kept_voices = g_frontendSoundVoices;
        ASSERT_EQ(sound_recorder::Install(), 1);
        // A zeroed pilot has no mission flown, no comment and no notice pending. The zero bytes
        // after the four letters also end the name.
        memset(&g_pilotData, 0, sizeof g_pilotData);
        memcpy(g_pilotData.bytes, "Kira", 4);
        g_frontendMissionLoaded = 0;
        g_currentMissionId = 0;
        g_frontendFamilyHasNewEmail = 0;
        g_skipFrontendEntryMovie = 0;
        g_optWkey = 0;
        FrontendMedals_LoadTable();
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, and often after the test has already left the room
        // itself, so the exit has to stand being called twice in a row.
        FamilyTransportRoom_Exit(0);
        FrontendSound_ShutdownDirectSound();
        // Put back only after the shutdown, which must work on the buffers of this test and not on
        // the kept ones.
        g_frontendSoundBuffers = kept_buffers;
        g_frontendSoundVoices = kept_voices;
        g_frontendMissionLoaded = 0;
        g_currentMissionId = 0;
        g_frontendFamilyHasNewEmail = 0;
        g_skipFrontendEntryMovie = 0;
        g_optWkey = 0;
        DemoScreenTest::TearDown();
    }
    FrontendSoundBuffer *kept_buffers = nullptr;
    FrontendSoundVoice *kept_voices = nullptr;

    std::string Game() { return dir_.Join("game"); }
    // A tour of (id, file) entries whose missions are of the kind; the first open one is loaded.
    void Tour(const std::vector<std::pair<int, std::string>> &entries, int kind = 0)
    {
        formats::MissionFile m = formats::MissionEmpty(18);
        // Set once before the loop: the missions of one tour share the same bytes, and so the same
        // kind. Tests that need another kind write a new tour.
        formats::Put8(m.header, 4 + FM_HEADER_KIND, kind);
        m.groups.push_back(formats::MissionGroupRecord(m));
        std::string list = "[Tour]\n";
        for (const auto &e : entries) {
            // Three lines make an entry: id, file name and title. {7, "fam1.vyx"} becomes "7",
            // "fam1.vyx", "Mission 7".
            list += std::to_string(e.first) + "\n" + e.second + "\nMission " + std::to_string(e.first) + "\n";
            // A failed ASSERT in a helper leaves only the helper, not the test. Tests that depend
            // on the loaded mission therefore check it again after calling Tour.
            ASSERT_TRUE(formats::WriteFile(Game(), "MISSIONS/" + e.second, formats::MissionBytes(m)));
        }
        ASSERT_TRUE(formats::WriteText(Game(), "MISSIONS/MISSION.LST", list));
        // Has to come after the list and its mission files are on disk, since it picks the mission
        // from them.
        Concourse_LoadNextTourMission();
    }
    static void Install()
    {
        // Puts the room's callbacks in place without going through another screen. With the frame
        // counter at 0 the next frame does the entry work again, so one test can make several
        // visits.
        FrontendScreen_SetCallbacks(FamilyTransportRoom_Update, FamilyTransportRoom_Exit);
        g_screenCallbacksDirty = 0;
        g_frameCounter = 0;
    }
    // The update callback on top of the screen stack tells which screen is running, and so where a
    // door has led.
    static FrontendScreenUpdateFn Top() { return g_screenStates[g_screenStackTop].update; }
    // The default position is a corner away from the things the tests click, so idle frames
    // trigger nothing. Typed text lasts for this one frame.
    static void Frame(int32_t x = 5, int32_t y = 470, uint32_t released = 0, const std::string &typed = "")
    {
        velmora_test::InputFrame f = velmora_test::At(x, y, 0, released);
        f.text = typed;
        velmora_test::FeedInput(f);
        FrontendScreen_RunFrame();
    }
    // A click is a single frame that reports the left button as released at the point; the checks
    // right after it rely on the room acting in that same frame.
    static void Click(int32_t x, int32_t y) { Frame(x, y, MOUSE_LEFT); }
    static void ClickRect(const FrontendRect &r) { Click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); }
    // Frames with the mouse still until the condition holds; false after the limit.
    template <typename F>
    static bool Until(F done, int limit = 60)
    {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // With the default limit there are at most 60 frames and a last test after the 60th.
        for (int i = 0; i < limit; i++) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    static int AtlasDraws(int32_t first, int32_t last)
    {
        // Reads the committed snapshot, so a tick must be recorded and committed first. Both ends
        // of the index range count. One sprite can count twice, because the room draws it into the
        // back buffer and into its off-screen copy.
        const QorSnapshot *s = QorSnapshot_Current();
        int n = 0;
        for (uint32_t i = 0; i < s->draw_count; i++)
            n +=
                s->draws[i].atlas_group == 15900 && s->draws[i].atlas_index >= first && s->draws[i].atlas_index <= last;
        return n;
    }
    // Frame 0 inside a snapshot tick, so that its draws can be counted.
    static void EnterRecorded()
    {
        // Install comes before the tick begins and the commit after the frame, so the snapshot
        // holds the draws of the entry frame alone.
        Install();
        QorSnapshot_BeginTick();
        Frame();
        QorSnapshot_Commit();
    }
};

// ---- The robot

TEST_F(FamilyRoom, PendingRemarkPlaysFirstAndTheSecondFollowsOnceItEnds)
{
    // The loaded tour mission gives the robot something to say the second time; without one the
    // later remark is dropped.
    Tour({{7, "fam1.vyx"}});
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_LAST_COMMENT, 5);
    Install();
    Frame();
    ASSERT_EQ(FrontendWaveStream_IsPlaying(), 1) << "the narrator's pending comment";
    EXPECT_EQ(g_frontendFamilyMekeyeVoiceTimer, 1);
    for (int i = 0; i < 100; i++) Frame();
    EXPECT_EQ(g_frontendFamilyMekeyeVoiceTimer, 1) << "the timer waits while the remark plays";
    FrontendWaveStream_Shutdown();  // the remark ends
    int frames = 0;
    // The limit of 100 frames keeps a timer that never finishes from hanging the test.
    while (g_frontendFamilyMekeyeVoiceTimer != FAMILY_NO_MORE_REMARKS && frames < 100) {
        Frame();
        frames++;
    }
    // The timer already stands at 1 from the entry, so the wait may come out a frame or two
    // shorter than the full delay.
    EXPECT_GE(frames, FAMILY_REMARK_DELAY - 2);
    EXPECT_LE(frames, FAMILY_REMARK_DELAY);
    // Ends the second remark by hand. Otherwise a clip still playing after the 120 frames could
    // not be told from a third remark.
    FrontendWaveStream_Shutdown();
    for (int i = 0; i < 120; i++) Frame();
    EXPECT_EQ(FrontendWaveStream_IsPlaying(), 0) << "only one second remark";
}

TEST_F(FamilyRoom, EntryRemarkFollowsTheAwardNoticeAndTheSkipFlagSilencesTheRobot)
{
    // No tour is loaded here, so a case in which nothing plays at the door ends at once with
    // FAMILY_NO_MORE_REMARKS. The order matters: the removed clip stays removed, so the case that
    // plays it comes before the one that misses it.
    struct Case {
        const char *what;
        int comment, notice, skip;
        int plays;
        int32_t timer;
        const char *missing;  // the clip removed, which the log then names
    } cases[] = {
        {"the narrator's comment", 3, 0, 0, 1, 1, nullptr},
        {"a won family mission", 0, 1, 0, 1, 1, nullptr},
        {"an award ceremony", 0, 2, 0, 1, 1, nullptr},
        // With nothing said at the door the later remark is tried on the same frame; without a
        // tour mission it has nothing to say either.
        {"an award ceremony's clip missing", 0, 2, 0, 0, FAMILY_NO_MORE_REMARKS, "wave\\frontend\\N01MC07.wav"},
        {"nothing to say", 0, 0, 0, 0, FAMILY_NO_MORE_REMARKS, nullptr},
        {"the skip flag", 3, 1, 1, 0, FAMILY_NO_MORE_REMARKS, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.missing) remove((Game() + "/WAVE/FRONTEND/N01MC07.WAV").c_str());
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_LAST_COMMENT, c.comment);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_AWARD_NOTICE, c.notice);
        g_skipFrontendEntryMovie = c.skip;
        // The capture starts before the entry frame, because that frame tries the clip and logs
        // its name.
        velmora_test::LogCapture log;
        Install();
        Frame();
        EXPECT_EQ(FrontendWaveStream_IsPlaying(), c.plays);
        EXPECT_EQ(g_frontendFamilyMekeyeVoiceTimer, c.timer);
        EXPECT_EQ(g_skipFrontendEntryMovie, 0) << "the flag is used once";
        if (c.missing) {
            EXPECT_EQ(log.Count(c.missing), 1);
        }
        if (c.skip) {
            for (int i = 0; i < 60; i++) Frame();
            EXPECT_EQ(FrontendWaveStream_IsPlaying(), 0) << "silent all visit";
        }
        FamilyTransportRoom_Exit(0);
    }
}

// ---- The monitor

TEST_F(FamilyRoom, MonitorOpensOnTheMailWhenNewElseOnTheTourRecordAndBackReturns)
{
    for (int mail : {1, 0}) {
        SCOPED_TRACE(mail ? "new mail" : "no new mail");
        // Leaving the room drops the mission list, so each pass writes and loads the tour anew.
        Tour({{7, "fam1.vyx"}});
        // Status 0 leaves the message new, while 2 makes it count as no new mail.
        FrontendEmail_SetStatus(0, mail ? 0 : 2);  // the tour's first message, delivered on entry
        // Cleared so that the value checked after the entry frame is the one the room itself has
        // worked out.
        g_frontendFamilyHasNewEmail = 0;
        Install();
        Frame();
        ASSERT_EQ(g_frontendFamilyHasNewEmail, mail);
        Click(450, 270);
        EXPECT_EQ(g_frontendFamilyDetailMode, FAMILY_MODE_MONITOR);
        EXPECT_EQ(g_familyTransportRoomPageOrRevealCounter, mail ? FAMILY_PAGE_EMAIL : FAMILY_PAGE_TOUR);
        // The bars slide in over several frames; the page buttons are clicked once the left one is
        // fully open.
        ASSERT_TRUE(Until([] { return g_frontendLeftBarAnimState == SIDEBAR_OPEN; }));
        ClickRect(g_frontendSidebarButtonRects[1]);
        EXPECT_EQ(g_familyTransportRoomPageOrRevealCounter, FAMILY_PAGE_FAMILY);
        EXPECT_EQ(g_frontendFamilyHasNewEmail, mail) << "another page leaves the flag";
        ClickRect(g_frontendSidebarButtonRects[3]);
        EXPECT_EQ(g_familyTransportRoomPageOrRevealCounter, FAMILY_PAGE_EMAIL);
        EXPECT_EQ(g_frontendFamilyHasNewEmail, 0) << "the mail page clears it";
        // The click's frame raises the request and the frame after it uses it up. A request that
        // stayed up would put the page back to its top on each frame and make scrolling
        // impossible.
        EXPECT_EQ(g_frontendFamilyPageResetPending, 1) << "the page starts at its top";
        Frame();
        EXPECT_EQ(g_frontendFamilyPageResetPending, 0) << "once, not every frame";
        // Button 9 is "back". The room returns only when the bars have slid shut, hence the wait,
        // and both must read closed by then.
        ClickRect(g_frontendSidebarButtonRects[9]);
        ASSERT_TRUE(Until([] { return g_frontendFamilyDetailMode == FAMILY_MODE_ROOM; }));
        EXPECT_EQ(g_frontendLeftBarAnimState, SIDEBAR_CLOSED);
        EXPECT_EQ(g_frontendRightBarAnimState, SIDEBAR_CLOSED);
        FamilyTransportRoom_Exit(0);
    }
}

// ---- The first family missions

TEST_F(FamilyRoom, EarlyFamilyMissionKeepsTheRoomBareAndItsDoorLeadsToTheCombatSimulator)
{
    // The bare room needs both a family mission (kind 7) and an early id. The second case keeps
    // the kind and raises the id, the third keeps the id and changes the kind; either change alone
    // brings the furnished room.
    struct Case {
        const char *what;
        int id, kind;
        int bare;
        FrontendScreenUpdateFn next;
    } cases[] = {
        {"family mission 3", 3, 7, 1, CombatSimMenu_Update},
        {"family mission 9", 9, 7, 0, Concourse_Update},
        {"tour mission 3", 3, 0, 0, Concourse_Update},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tour({{c.id, "fam.vyx"}}, c.kind);
        ASSERT_EQ(g_frontendMissionLoaded, 1);
        EnterRecorded();
        // Both sides are truth values: a bare room must have no such draw at all, and a furnished
        // one at least one.
        EXPECT_EQ(AtlasDraws(700, 700) == 0, c.bare == 1) << "helmet";
        EXPECT_EQ(AtlasDraws(400, 400) == 0, c.bare == 1) << "jacket";
        EXPECT_EQ(AtlasDraws(300, 369) == 0, c.bare == 1) << "rating";
        EXPECT_GT(AtlasDraws(1000, 1000), 0) << "the medal case always";
        // The click on the door only notes where to go. The change of screen happens in the next
        // frame, so the pending transition is checked first and the screen on top after it.
        Click(60, 220);
        EXPECT_EQ(g_familyTransportRoomPendingTransition, c.bare ? FAMILY_GO_COMBAT_SIM : FAMILY_GO_CONCOURSE);
        Frame();
        EXPECT_EQ(Top(), c.next);
        g_screenCallbacksDirty = 0;
        if (c.next == CombatSimMenu_Update) CombatSimMenu_Exit(0);
        FamilyTransportRoom_Exit(0);
    }
}

TEST_F(FamilyRoom, CrescentLevelShowsAtMostSixVantrelSprites)
{
    // Names past the sixth, so that a level above six would find something to draw.
    for (const char *name : {"vantrel6", "vantrel7", "vantrel8"})
        ASSERT_EQ(FrontImage_RegisterAtlasSprite(name, 15900, 605, 1), 1);
    const struct {
        int level, shown;
    } cases[] = {{0, 0}, {2, 2}, {6, 6}, {9, 6}, {-1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CRESCENT_LEVEL, c.level);
        Tour({{7, "fam1.vyx"}});
        EnterRecorded();
        // The range takes in the extra sprites registered above at index 605, so a level that was
        // not held to six would raise the count. Level 9 must give 2 * 6 = 12 draws, and -1 gives
        // none.
        EXPECT_EQ(AtlasDraws(600, 699), 2 * c.shown) << "in the back buffer and the off-screen copy";
        FamilyTransportRoom_Exit(0);
    }
}

// ---- Award texts and the trophies

TEST_F(FamilyRoom, AwardTextsKeepTheSecondLineOfEachPairAndAtMostAHundredEntries)
{
    // After the id, lines go in pairs of title and text, and the texts are joined as they stand.
    // In the second case "first " and "second" give "first second", with the gap coming from the
    // file's own trailing space. A comment line is not counted as a title, so "Kept" is still the
    // second line of its pair.
    struct Case {
        const char *what, *file;
        int count;
        int32_t id0;
        const char *text0;
    } cases[] = {
        {"id, title, text, star", "4\r\nThe title\r\nThe text\r\n*\r\n", 1, 4, "The text"},
        {"two pairs join", "5\nT1\nfirst \nT2\nsecond\n*\n", 1, 5, "first second"},
        {"a comment restarts the pairing", "// head\n6\n// between\nTitle\nKept\n*\n", 1, 6, "Kept"},
        {"cut after a title", "7\nTitle\n", 1, 7, ""},
        {"no star at the end", "8\nTitle\nText\n", 1, 8, "Text"},
        {"only comments", "// nothing\n", 0, 0, ""},
        {"empty", "", 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(formats::WriteText(Game(), "FRONTRES/MEDALS/FAMILYAWARDS.TXT", c.file));
        // The result is 0 for filled and empty files alike, so only the count tells whether
        // something was loaded.
        EXPECT_EQ(FrontendFamily_LoadAwardTextList(), 0);
        EXPECT_EQ(g_frontendFamilyAwardTextCount, c.count);
        // With a count of 0 the first entry has no meaning and may still hold the text of an
        // earlier case.
        if (c.count) {
            EXPECT_EQ(g_frontendFamilyAwardTexts[0].awardId, c.id0);
            EXPECT_STREQ(g_frontendFamilyAwardTexts[0].text, c.text0);
        }
    }
    // Ids run from 0 to 100, which is one entry more than the table takes. The first text is 3000
    // characters long, to go past the room for one text.
    std::string many, longline(3000, 'x');
    for (int i = 0; i < 101; i++) many += std::to_string(i) + "\nTitle\n" + (i == 0 ? longline : "Text") + "\n*\n";
    ASSERT_TRUE(formats::WriteText(Game(), "FRONTRES/MEDALS/FAMILYAWARDS.TXT", many));
    FrontendFamily_LoadAwardTextList();
    EXPECT_EQ(g_frontendFamilyAwardTextCount, FAMILY_AWARD_TEXTS) << "the 101st is ignored";
    // The text is cut one byte short of its field, which leaves space for the ending zero.
    EXPECT_EQ(strlen(g_frontendFamilyAwardTexts[0].text), (size_t)FAMILY_AWARD_TEXT_BYTES - 1);
    // If the rest of the long line were read as further lines, the pairing would shift and the
    // second entry would not get id 1.
    EXPECT_EQ(g_frontendFamilyAwardTexts[1].awardId, 1) << "an over-long line is still one line";
    EXPECT_EQ(g_frontendFamilyAwardTexts[99].awardId, 99);
    // A missing file must empty the list and not leave the hundred entries of the last load.
    remove((Game() + "/FRONTRES/MEDALS/FAMILYAWARDS.TXT").c_str());
    FrontendFamily_LoadAwardTextList();
    EXPECT_EQ(g_frontendFamilyAwardTextCount, 0);
}

TEST_F(FamilyRoom, ClickingTheMedalOfMissionThreeShowsItsPictureTitleAndAwardText)
{
    // Award ids are one above the mission id: mission 3 uses the texts of id 4. The entry with id
    // 3 would show an off-by-one lookup, and the second 4 shows that the first match wins.
    ASSERT_TRUE(formats::WriteText(Game(), "FRONTRES/MEDALS/FAMILYAWARDS.TXT",
                                   "3\nT\nNot this one\n*\n4\nT\nFor mission three\n*\n4\nT\nA second four\n*\n"));
    const std::vector<uint8_t> grey(8 * 8, 7), ramp(256 * 3, 90);
    ASSERT_TRUE(formats::WriteFile(Game(), "FRONTRES/MEDALS/TROPHY03.BMP", formats::BmpFile(8, 8, 8, grey, ramp)));
    // Completed before the tour is loaded, so the loader passes over mission 3 and opens 9.
    Complete(3);
    Tour({{3, "m3.vyx"}, {9, "m9.vyx"}});
    ASSERT_EQ(g_currentMissionId, 9);
    Install();
    Frame();
    FrontendRect medal;
    ASSERT_EQ(FrontImage_GetResourceRect("medal3", &medal), 1);
    ClickRect(medal);
    EXPECT_EQ(g_frontendFamilyDetailMode, FAMILY_MODE_TROPHY);
    EXPECT_STREQ(g_frontendFamilyDetailImagePath, "frontres\\medals\\trophy03.bmp");
    EXPECT_STREQ(g_frontendFamilyDetailTitle, FrontendString_Get(1029));
    EXPECT_STREQ(g_frontendFamilyAwardTexts[g_frontendFamilySelectedAwardTextIdx].text, "For mission three");
    EXPECT_EQ(g_frontendRightBarAnimState, SIDEBAR_OPENING);
    // The title is typed out one character a frame; "back" brings the room again.
    ASSERT_TRUE(Until([] { return g_frontendRightBarAnimState == SIDEBAR_OPEN; }));
    // In the trophy view this counter holds the number of title characters shown; on the monitor
    // the same variable is the page number.
    EXPECT_GT(g_familyTransportRoomPageOrRevealCounter, 5);
    ClickRect(g_frontendSidebarButtonRects[9]);
    ASSERT_TRUE(Until([] { return g_frontendFamilyDetailMode == FAMILY_MODE_ROOM; }));
    // A mission whose medal is not clickable (9 is not in the trophy table) opens nothing.
    Complete(9);
    // Draws the room again so that the medal of the mission completed a moment ago is there to be
    // clicked.
    FrontendFamily_DrawRoomBackground();
    // The medal has a place on the screen, so the click does land on it, and the unchanged mode
    // shows that the trophy table decides.
    ASSERT_EQ(FrontImage_GetResourceRect("medal9", &medal), 1);
    ClickRect(medal);
    EXPECT_EQ(g_frontendFamilyDetailMode, FAMILY_MODE_ROOM);
}

// A mission the pilot skipped (status 2) is not a completed one: neither its medal nor its
// trophy shows, in the room or in the medal case, and its medal's place opens nothing. Missions
// 3 (a trophy of its own), 8 (the cologne and battle medal 0) and 22 (the ambervane).
TEST_F(FamilyRoom, OnlyACompletedMissionShowsItsMedalAndTrophyNeverASkippedOne)
{
    // Only a status of exactly 1 counts. 2 and 3 are there to catch a test for "not zero".
    const struct {
        const char *what;
        int32_t status;
        bool shown;
    } cases[] = {{"not flown", 0, false}, {"completed", 1, true}, {"skipped", 2, false}, {"status 3", 3, false}};
    const std::vector<uint8_t> grey(8 * 8, 7), ramp(256 * 3, 90);
    for (const char *picture : {"TROPHY03.BMP", "COLOGNE.BMP", "AMBERVANE.BMP"})
        ASSERT_TRUE(formats::WriteFile(Game(), std::string("FRONTRES/MEDALS/") + picture,
                                       formats::BmpFile(8, 8, 8, grey, ramp)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t id : {3, 8, 22}) Pilot_SetInt(&g_pilotData, 44286 + 48 * id + 16, c.status);
        // Mission 30 is never given a status, so the tour keeps an open mission even when the
        // other three are completed.
        Tour({{3, "m3.vyx"}, {8, "m8.vyx"}, {22, "m22.vyx"}, {30, "m30.vyx"}});
        EnterRecorded();
        // A mission's medal has the atlas index 100 plus its id: 103, 108 and 122 for missions 3,
        // 8 and 22.
        EXPECT_EQ(AtlasDraws(103, 103) > 0, c.shown) << "mission 3's medal";
        EXPECT_EQ(AtlasDraws(108, 108) > 0, c.shown) << "mission 8's medal";
        EXPECT_EQ(AtlasDraws(122, 122) > 0, c.shown) << "mission 22's medal";
        EXPECT_EQ(AtlasDraws(200, 200) > 0, c.shown) << "battle medal 0, mission 8's";
        EXPECT_EQ(AtlasDraws(800, 800) > 0, c.shown) << "the cologne";
        EXPECT_EQ(AtlasDraws(900, 900) > 0, c.shown) << "the ambervane";
        EXPECT_GT(AtlasDraws(1000, 1000), 0) << "the medal case always";
        FamilyTransportRoom_Exit(0);
        const struct {
            const char *sprite, *picture;
        } trophies[] = {{"medal3", "frontres\\medals\\trophy03.bmp"},
                        {"cologne", "frontres\\medals\\cologne.bmp"},
                        {"ambervane", "frontres\\medals\\ambervane.bmp"}};
        for (const auto &t : trophies) {
            SCOPED_TRACE(t.sprite);
            Install();
            Frame();
            FrontendRect rect;
            // The place is known even when the trophy is not drawn, so the click falls on the
            // empty spot and must leave the room view as it is.
            ASSERT_EQ(FrontImage_GetResourceRect(t.sprite, &rect), 1);
            ClickRect(rect);
            EXPECT_EQ(g_frontendFamilyDetailMode, c.shown ? FAMILY_MODE_TROPHY : FAMILY_MODE_ROOM);
            if (c.shown) {
                EXPECT_STREQ(g_frontendFamilyDetailImagePath, t.picture);
            }
            FamilyTransportRoom_Exit(0);
        }
        // The medal case's close-up of battle medal 0.
        Install();
        Frame();
        FrontendRect medal_case;
        ASSERT_EQ(FrontImage_GetResourceRect("medalcase", &medal_case), 1);
        // Only the click's frame is recorded. It both switches to the close-up and draws it, so
        // the enlarged medal must already be in this snapshot.
        QorSnapshot_BeginTick();
        ClickRect(medal_case);
        QorSnapshot_Commit();
        ASSERT_EQ(g_frontendFamilyDetailMode, FAMILY_MODE_MEDAL_CASE);
        EXPECT_EQ(DrawsOf("battlezoom0") > 0, c.shown);
        FamilyTransportRoom_Exit(0);
    }
}

// ---- The skip key and the exit

TEST_F(FamilyRoom, SkipKeyMarksTheMissionFlownAndLoadsTheNextAndExitClearsTheNotices)
{
    Tour({{7, "a.vyx"}, {8, "b.vyx"}});
    ASSERT_EQ(g_currentMissionId, 7);
    Install();
    Frame();
    // The same key is typed twice, first without the option and then with it, so the option is the
    // only difference between the two frames.
    Frame(5, 470, 0, "w");
    EXPECT_EQ(g_currentMissionId, 7) << "only with the command line's wkey";
    g_optWkey = 1;
    Frame(5, 470, 0, "w");
    // The skip key writes two fields of the record, the one at offset 0 and the status at 16,
    // which then reads as completed. That is why the loader moves on to mission 8.
    EXPECT_EQ(Record(7, 0), 1);
    EXPECT_EQ(Record(7, 16), 1);
    EXPECT_EQ(g_currentMissionId, 8);
    // Set after the last frame of the visit, so that only the exit can have cleared them.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_AWARD_NOTICE, 2);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_LAST_COMMENT, 4);
    FamilyTransportRoom_Exit(0);
    EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_AWARD_NOTICE), 0);
    EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_LAST_COMMENT), 0);
    EXPECT_EQ(g_frontendFamilyAwardTextCount, 0);
    EXPECT_EQ(g_missionList, nullptr);
}

TEST_F(FamilyRoom, SkipKeyWritesNoRecordForAMissionOutsideTheTables)
{
    // An id of 120 can be loaded from a tour, but it has no record of its own. One counted out
    // like the others would begin at 44286 + 48 * 120 = 50046. SetUp zeroed the pilot, so a value
    // other than 0 there would mean the key had written.
    Tour({{120, "far.vyx"}});
    ASSERT_EQ(g_currentMissionId, 120);
    g_optWkey = 1;
    Install();
    Frame();
    Frame(5, 470, 0, "w");
    EXPECT_EQ(Record(120, 0), 0);
    EXPECT_EQ(Record(120, 16), 0);
}

}  // namespace
