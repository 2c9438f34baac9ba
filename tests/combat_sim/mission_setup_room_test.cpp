// The combat-simulator set-up room run frame by frame on scripted input over the demo data: its
// opening by session and stored type, the skirmish teams, the right bar's launch and back, the
// launch into the briefing, the exit, the list, the arrows, the clear and the ship picture.
#include <gtest/gtest.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "combat_sim/mission_setup.h"
#include "formats/file_tree.h"
#include "formats/tiny_movie_writer.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/string_table.h"
#include "host/movie_task.h"
#include "host/runtime/memory.h"
#include "host/snapshot/snapshot.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "options/options_datapad.h"
#include "platform/vfs.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_mission_list.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_briefing.h"
#include "rooms/rooms.h"
#include "support/datapad_script.h"
#include "support/net_world.h"
#include "support/setup_room.h"

namespace {

using velmora_test::At;
using velmora_test::InputFrame;
using velmora_test::MOUSE_LEFT;

// Runs the whole set-up room on scripted frames: how it opens, what its buttons and arrows do, and
// how it hands over to the briefing or the concourse. A test writes the pilot record,
// configuration and files first, then opens the room, since the opening reads them. Install
// followed by a frame is used where the opening itself is checked, and Open where the room only
// has to be ready. Loops that open the room end with its exit and with the callbacks removed, and
// delete the working skirmish where it would shape the next case. The constants mix mission types
// with session modes, so BATTLE and HOST are both 4.
enum { SKIRMISH = 3, BATTLE = 4, MELEE = 1, SINGLE = 2, HOST = 4, FIRST_TOUR_ID = 7 };

// The resource hooks are plain function pointers that cannot carry a test's state, so the calls
// are logged here. The log outlives a test, so the picture test clears it before use.
std::vector<std::string> g_groupEvents;
void note_load(int16_t group) { g_groupEvents.push_back("load " + std::to_string(group)); }
void note_free(int16_t group) { g_groupEvents.push_back("free " + std::to_string(group)); }

class MissionSetupRoom : public velmora_test::SetupRoomTest {};

TEST_F(MissionSetupRoom, TheOpeningPlaysThePodMovieFirstOnlyOnAFreshSinglePlayerEntry)
{
    // The movie holds the opening back only when its file is there and the entry does not follow a
    // flight. Either condition alone is not enough to make the room wait.
    struct {
        int movie_file, after_flight;
        int waits;  // the opening waits for the movie
    } cases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "movie " << c.movie_file << " after a flight " << c.after_flight);
        if (c.movie_file) WritePodMovie();
        g_skipFrontendEntryMovie = c.after_flight;
        // Set to closed so that the first frame shows the difference: the bar stays closed behind
        // a movie and starts to open without one.
        g_frontendLeftBarAnimState = SIDEBAR_CLOSED;
        Install();
        Frame(At(300, 300));
        EXPECT_EQ(g_frontendLeftBarAnimState, c.waits ? SIDEBAR_CLOSED : SIDEBAR_OPENING);
        EXPECT_EQ(QorMovieTask_IsActive(), c.waits);
        // Ending the movie task by hand stands in for the movie running out, so the next frame
        // must carry on with the opening.
        QorMovieTask_Shutdown();
        Frame(At(300, 300));
        EXPECT_NE(g_frontendLeftBarAnimState, SIDEBAR_CLOSED) << "opened on the call after the movie";
        EXPECT_NE(g_briefingText, nullptr);
        // The opening uses the flag up. A later entry plays the movie again unless the flag is set
        // anew, which is why each case sets it.
        EXPECT_EQ(g_skipFrontendEntryMovie, 0);
        MissionSetup_Exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
        // Removed after each round, because the second case needs the room to find no movie file.
        std::remove((dir_.Join("game") + "/MOVIES/pod.SNM").c_str());
    }
}

TEST_F(MissionSetupRoom, TheStoredTypeTurnsByTheSessionAndAClosedFirstBattleFallsBackToSkirmish)
{
    // A single player's stored melee turns into a battle, and a battle whose first mission is not
    // open turns into a skirmish, as does a stored 0. A host's battle turns into a skirmish even
    // with the tour mission completed.
    struct {
        int32_t session, stored;
        int battle_open;
        int32_t type, panel, tour_button;
    } cases[] = {
        {SINGLE, MELEE, 1, BATTLE, MISSION_SETUP_PANEL_BATTLE, 1},
        {SINGLE, BATTLE, 1, BATTLE, MISSION_SETUP_PANEL_BATTLE, 1},
        {SINGLE, BATTLE, 0, SKIRMISH, MISSION_SETUP_PANEL_TEAMS, 0},
        {SINGLE, SKIRMISH, 0, SKIRMISH, MISSION_SETUP_PANEL_TEAMS, 0},
        {SINGLE, 0, 0, SKIRMISH, MISSION_SETUP_PANEL_TEAMS, 0},
        // The skirmish list's first entry is the fresh skirmish, which is never completed.
        {HOST, BATTLE, 1, SKIRMISH, MISSION_SETUP_PANEL_TEAMS, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "session " << c.session << " stored " << c.stored);
        // Clears missions completed by an earlier case, which would otherwise keep the first
        // battle open. It comes before StoreBlock and CompleteMission because both write to the
        // record it resets.
        Pilot_ResetRecord();
        g_frontendMissionSessionMode = c.session;
        StoreBlock(c.session == SINGLE ? 0 : 2, c.stored);
        if (c.battle_open) CompleteMission(FIRST_TOUR_ID);
        g_skipFrontendEntryMovie = 1;
        Install();
        Frame(At(300, 300));
        EXPECT_EQ(MissionSetup_CurrentType(), c.type);
        EXPECT_EQ(g_missionSetupActivePanel, c.panel);
        EXPECT_EQ(g_missionSetupTourButtonEnabled, c.tour_button);
        EXPECT_EQ(g_missionSetupUseCombatSimPilotState, c.session != SINGLE);
        if (c.type == BATTLE) {
            EXPECT_EQ(g_missionSetupBattleFirstMissionIdx, 0);
            EXPECT_EQ(g_missionSetupBattleLastMissionIdx, 0) << "only the completed mission is open";
            EXPECT_STREQ(g_missionSetupCurrentBattleSectionName, "Demo tour");
        }
        MissionSetup_Exit(0);
        // The pilot record holds one context per kind of session, each of
        // PILOT_SESSION_CONTEXT_BYTES: the single-player one is block 0 and the host's is block 2.
        // The type in use has to be back in the same block that it was read from.
        const int32_t block =
            PILOT_OFFSET_SESSION_CONTEXTS + (c.session == SINGLE ? 0 : 2) * PILOT_SESSION_CONTEXT_BYTES;
        EXPECT_EQ(Pilot_GetInt(&g_pilotData, block + PILOT_CONTEXT_MODE), c.type) << "written back at the exit";
        FrontendScreen_SetCallbacks(nullptr, nullptr);
    }
}

TEST_F(MissionSetupRoom, SkirmishSlotsSplitIntoTeamsBySixteenOverTheTeamCount)
{
    // The team is the slot divided by the whole part of 16 over the count. Three teams get 5 slots
    // each, so slot 14 is in team 2 and the left-over slot 15 gets 15 / 5 = 3, one past the last
    // team. Five teams get 3 each, and slot 15 gets 5.
    struct {
        int teams;
        int32_t team_of[4][2];  // slot, team
    } cases[] = {
        {3, {{4, 0}, {5, 1}, {14, 2}, {15, 3}}},
        {5, {{2, 0}, {3, 1}, {14, 4}, {15, 5}}},
        {2, {{7, 0}, {8, 1}, {0, 0}, {15, 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.teams);
        std::remove((dir_.path() + "/skirmish/temp/temp6753908.skm").c_str());  // its teams would hold
        // The split happens during the opening, so the count has to be in place before Install.
        g_gameConfig.number_of_teams = (uint8_t)c.teams;
        StoreBlock(0, SKIRMISH);
        Install();
        Frame(At(300, 300));
        for (const auto &st : c.team_of) {
            EXPECT_EQ(g_combatSimSlots[st[0]].flightGroup, st[0]);
            EXPECT_EQ(g_frontendMission[FM_GROUPS + (size_t)st[0] * FM_GROUP_BYTES + FM_GROUP_TEAM], st[1])
                << "slot " << st[0];
        }
        MissionSetup_Exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
    }
}

TEST_F(MissionSetupRoom, AValidSkirmishGoesBackFromRectangleEightAndAnInvalidOneFromNine)
{
    // Rectangle 9 changes its meaning with the panel: it goes back on panel 1, but on panel 2 it
    // launches and going back moves to 8. The empty rectangle is the one just before the back
    // button in both cases.
    struct {
        int with_craft;  // the demo's saved skirmish, else the fresh one without craft
        int32_t panel, back_rect, empty_rect;
    } cases[] = {{1, 2, 8, 7}, {0, 1, 9, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "craft " << c.with_craft);
        // Going back sets the session mode to 0, so each round has to set it again.
        g_frontendMissionSessionMode = SINGLE;
        StoreBlock(0, SKIRMISH);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH);
        if (c.with_craft) {
            // The skirmish is loaded before the room opens, and the flag set below makes the
            // opening keep it. Without the flag a fresh entry would rebuild the slots and leave no
            // craft to launch with.
            ASSERT_EQ(MissionSetup_LoadSkirmishFile("Raiders.skm", 1), 1);
            MissionSetup_SeatInFirstFlyableSlot(1);  // the pilot flew its first craft
            g_skipFrontendEntryMovie = 1;            // back from a flight: the set-up stays as it is
        }
        Open();
        EXPECT_EQ(g_frontendRightBarPanelIndex, c.panel);
        // Tried first, because the click on the back button starts the way out of the room.
        Click(c.empty_rect);
        EXPECT_EQ(g_missionSetupPendingTransition, MISSION_SETUP_GO_NOWHERE);
        Click(c.back_rect);
        EXPECT_EQ(g_missionSetupPendingTransition, MISSION_SETUP_GO_CONCOURSE);
        EXPECT_EQ(g_frontendMissionSessionMode, 0);
        ASSERT_TRUE(LeaveRoom());
        EXPECT_EQ(Top(), Concourse_Update);
        EXPECT_TRUE(UserFile("skirmish/temp/temp6753908.skm")) << "the exit keeps the working skirmish";
        // The exit has just written this file. Left in place, it would give the second case the
        // first one's craft instead of an empty skirmish.
        std::remove((dir_.path() + "/skirmish/temp/temp6753908.skm").c_str());
        FrontendScreen_SetCallbacks(nullptr, nullptr);
    }
}

TEST_F(MissionSetupRoom, ASkirmishLaunchWritesTheGeneratedMissionAndInstallsTheBriefing)
{
    StoreBlock(0, SKIRMISH);
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH);
    ASSERT_EQ(MissionSetup_LoadSkirmishFile("Raiders.skm", 1), 1);
    MissionSetup_SeatInFirstFlyableSlot(1);  // back from a flight in its first craft
    g_skipFrontendEntryMovie = 1;
    Open();
    ASSERT_EQ(g_frontendRightBarPanelIndex, 2);
    EXPECT_EQ(g_combatSimSlots[0].playerId, 1u) << "the pilot flies the first flyable craft";
    // Read before the launch click, which must carry exactly this pending seed into the
    // configuration.
    const int32_t seed = g_missionSetupPendingRandomSeed;
    Click(9);
    EXPECT_EQ(g_missionSetupPendingTransition, MISSION_SETUP_GO_LAUNCH);
    EXPECT_EQ(g_gameConfig.random_seed, seed);
    // Frames are fed only while the room is on top, so the loop ends with the briefing installed
    // but not yet run. Sixty frames is the limit for a launch that never leaves.
    for (int i = 0; i < 60 && Top() == MissionSetup_Update; i++) {
        FeedInput(At(300, 300));
        FrontendScreen_RunFrame();
    }
    EXPECT_TRUE(UserFile("skirmish/" SKIRMISH_GENERATED_MISSION));
    EXPECT_EQ(Top(), MissionBriefing_Update);
}

TEST_F(MissionSetupRoom, EscapeOpensTheDatapadAndOnlyAConfirmedQuitEndsTheRoom)
{
    struct {
        velmora_test::DatapadLeave leave;
        int ends;
    } cases[] = {
        {velmora_test::DATAPAD_CLOSES, 0}, {velmora_test::DATAPAD_DECLINES, 0}, {velmora_test::DATAPAD_QUITS, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.leave);
        StoreBlock(0, SKIRMISH);
        Open();
        Frame(At(300, 300), "\x1b");
        ASSERT_EQ(FrontendScreen_IsModalActive(), 1) << "the datapad";
        EXPECT_EQ(g_screenStates[0].update, MissionSetup_Update) << "under it the room stays";
        int ended = 0;
        // Takes the place of the fixture's Frame because the test needs the value that RunFrame
        // returns. While the datapad is up only the modal is ticked, and a result of 1, 2 or 3
        // ends it; otherwise the room runs. A quit is remembered in `ended` even if later frames
        // give something else.
        const auto frame = [&] {
            QorSnapshot_BeginTick();
            if (FrontendScreen_IsModalActive()) {
                const int r = FrontendScreen_TickModal();
                if (r == 1 || r == 2 || r == 3) FrontendScreen_EndModal();
            } else {
                ended |= FrontendScreen_RunFrame() == 1;
            }
            QorSnapshot_Commit();
        };
        // The modal going away is not enough on its own: the room also has to clear its escape
        // flag, unless the quit has already ended it.
        const auto closed = [&] {
            return ended || (!FrontendScreen_IsModalActive() && !g_frontendEscapeConfigModalActive);
        };
        ASSERT_TRUE(velmora_test::RunDatapad(c.leave, frame, closed));
        // A confirmed quit reaches the room's update only after the datapad has closed, so a few
        // more frames run before the result is judged.
        for (int i = 0; i < 3 && !ended; i++) frame();
        EXPECT_EQ(ended, c.ends) << "the room's update gave 1";
        Config_ResetOptionsDatapad();
        g_frontendEscapeConfigModalActive = 0;
        if (c.ends) {
            EXPECT_TRUE(UserFile("skirmish/temp/temp6753908.skm")) << "the room's exit ran";
            // The quit has already run the room's exit, so the case must not go on to the call
            // below and run it a second time.
            continue;
        }
        MissionSetup_Exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
    }
}

TEST_F(MissionSetupRoom, AnEntryAfterAFlightKeepsTheSetUpAndGivesTheSlotsTheirDefaultListsAgain)
{
    // The same set-up is entered both ways, so the check covers what a return from a flight keeps
    // and also that a fresh entry does not keep it.
    for (int after_flight : {1, 0}) {
        SCOPED_TRACE(after_flight);
        std::remove((dir_.path() + "/skirmish/temp/temp6753908.skm").c_str());
        ASSERT_NO_FATAL_FAILURE(WriteCraftFigures({velmora_test::CraftWithWarheads(1, 4)}));  // the Kestrel
        StoreBlock(0, SKIRMISH);
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH);
        ASSERT_EQ(MissionSetup_LoadSkirmishFile("Raiders.skm", 1), 1);
        // What the flight was flown with: a changed loadout, a renamed slot and a narrowed list.
        g_combatSimSlots[0].playerId = 1;
        g_combatSimSlots[0].warhead = 2, g_combatSimSlots[0].countermeasure = 1, g_combatSimSlots[0].beam = 1;
        snprintf(g_combatSimSlotNames[0], COMBAT_SIM_SLOT_NAME_BYTES, "Flown");
        // Two lists are cut short in different slots. After a flight the slots' values must stay
        // while these lists come back at full length.
        g_combatSimLoadoutOptions[0].warheadOptionCount = 1;
        g_combatSimLoadoutOptions[9].craftOptionCount = 3;
        CombatSimSlot slots[COMBAT_SIM_SLOTS];
        // Taken just before the opening, so that the comparison shows exactly what the opening
        // changed.
        memcpy(slots, g_combatSimSlots, sizeof slots);
        g_skipFrontendEntryMovie = after_flight;
        Open();
        EXPECT_EQ(memcmp(slots, g_combatSimSlots, sizeof slots) == 0, after_flight == 1) << "the slots as flown";
        EXPECT_EQ(strcmp(g_combatSimSlotNames[0], "Flown") == 0, after_flight == 1);
        if (after_flight) {
            CombatSimLoadout defaults;
            MissionSetup_SetSkirmishDefaultLoadout(&defaults);
            // Each choice is the index of the slot's value in its list (warhead 2 is the fourth).
            auto index_of = [](const int32_t *options, int32_t value) {
                // Looks through the first six entries and gives -1 when the value is missing,
                // which makes the comparison below fail.
                for (int32_t i = 0; i < 6; i++)
                    if (options[i] == value) return i;
                return -1;
            };
            EXPECT_EQ(g_combatSimLoadoutOptions[0].warheadChoice, 3);
            for (int s = 0; s < COMBAT_SIM_SLOTS; s++) {
                // Apart from the three choices a slot's options must equal the defaults byte for
                // byte, which covers the shortened counts in slots 0 and 9 as well.
                CombatSimLoadout expected = defaults;
                expected.warheadChoice = index_of(defaults.warheadOptions, slots[s].warhead);
                expected.countermeasureChoice = index_of(defaults.countermeasureOptions, slots[s].countermeasure);
                expected.beamChoice = index_of(defaults.beamOptions, slots[s].beam);
                EXPECT_EQ(memcmp(&expected, &g_combatSimLoadoutOptions[s], sizeof expected), 0) << "slot " << s;
            }
        } else {
            EXPECT_EQ(g_combatSimSlots[0].craftType, 0) << "a fresh entry rebuilds the slots";
        }
        MissionSetup_Exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
    }
}

TEST_F(MissionSetupRoom, TheListNeedsItsScrollBarPastSeventeenRowsSectionsIncluded)
{
    // Each section adds a heading row. 16 entries with one section fill 17 rows and need no bar,
    // while the same 16 with two sections make 18 and do.
    struct {
        int entries, sections;
        int32_t rows;
    } cases[] = {{17, 0, 17}, {16, 1, 17}, {18, 0, 18}, {16, 2, 18}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries " << c.sections << " sections");
        MissionSetup_LoadMissionList(-1);
        g_missionList = (MissionListEntry *)Mem_Alloc(sizeof(MissionListEntry) * (size_t)c.entries);
        memset(g_missionList, 0, sizeof(MissionListEntry) * (size_t)c.entries);
        for (int i = 0; i < c.entries; i++) {
            g_missionList[i].missionId = i + 1;
            snprintf(g_missionList[i].title, sizeof g_missionList[i].title, "Mission %d", i);
            // Spreads the entries evenly over the sections: with two, entries 0 to 7 get "S0" and
            // 8 to 15 get "S1". With no sections the names stay empty from the memset, and no
            // headings are counted.
            if (c.sections) snprintf(g_missionList[i].section, MISSION_LIST_SECTION_BYTES, "S%d", i * c.sections / 16);
        }
        g_missionCount = c.entries;
        MissionSetup_OpenMissionList();
        EXPECT_EQ(g_missionSetupMissionListRowCount, c.rows);
        // Empties the table of scrollable controls, so that a bar found after the drawing was
        // registered by this drawing.
        Frontend_ResetScrollableControls();
        QorSnapshot_BeginTick();
        MissionSetup_DrawMissionListPanel();
        QorSnapshot_Commit();
        int registered = 0;
        // 8 is the list bar's control id. The whole table is searched, so its position among other
        // controls does not matter.
        for (int i = 0; i < g_scrollableControlCount; i++) registered |= g_scrollableControlIds[i] == 8;
        EXPECT_EQ(registered, c.rows > 17) << "the list's scroll bar";
    }
}

TEST_F(MissionSetupRoom, DoubleClickingAListEntryPicksItAndTheFreshSkirmishReadsNoFile)
{
    StoreBlock(0, SKIRMISH);
    Open();
    struct {
        const char *entry;  // the title picked
        int craft;          // slot 0 has a craft after it
    } cases[] = {{"Raiders", 1}, {nullptr, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry ? c.entry : "fresh");
        Click(2);  // load: the list opens
        ASSERT_EQ(g_missionSetupActivePanel, MISSION_SETUP_PANEL_LIST);
        ASSERT_EQ(g_missionList[0].missionId, 0) << "the fresh skirmish first";
        // The row of the entry: the walk's rows, a section heading taking one of its own.
        int32_t row = 0, found = -1;
        const char *previous = "";
        for (int32_t i = 0; i < g_missionCount && found < 0; i++) {
            // A heading takes a row wherever the section differs from the entry before. Starting
            // from an empty name, an entry without a section adds none: it is row 0 if it comes
            // first, while a first entry with a section is row 1.
            if (strcmp(g_missionList[i].section, previous) != 0) row++, previous = g_missionList[i].section;
            if (c.entry ? strcmp(g_missionList[i].title, c.entry) == 0 : i == 0) found = row;
            row++;
        }
        ASSERT_GE(found, 0);
        // No slot should hold craft 99 after a pick, so the marker shows whether the slots were
        // really rewritten. An empty slot alone would not prove that for the fresh skirmish.
        for (CombatSimSlot &s : g_combatSimSlots) s.craftType = 99;
        const int32_t y = 90 + 15 * found + 7;
        Frame(At(200, y, MOUSE_LEFT));
        // The double click is reported on the release frame, together with the button coming up.
        InputFrame pick = At(200, y, 0, MOUSE_LEFT);
        pick.double_clicked = MOUSE_LEFT;
        Frame(pick);
        EXPECT_EQ(g_missionSetupActivePanel, MISSION_SETUP_PANEL_TEAMS) << "the pick closes the list";
        EXPECT_NE(g_combatSimSlots[0].craftType, 99);
        EXPECT_EQ(g_combatSimSlots[0].craftType != 0, c.craft == 1);
        EXPECT_STREQ(g_combatSimSkirmishFileName, c.entry ? c.entry : "");
        // Closing the list sets the right bar moving. The next round's click on load needs it open
        // again.
        for (int i = 0; i < 40 && g_frontendRightBarAnimState != SIDEBAR_OPEN; i++) Frame(At(300, 300));
    }
}

TEST_F(MissionSetupRoom, TheClearAsksFirstAndOnlyYesEmptiesTheSlots)
{
    StoreBlock(0, SKIRMISH);
    Open();
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        // A marker value in each slot: as long as it is there, nothing has been cleared.
        for (CombatSimSlot &s : g_combatSimSlots) s.aiSkill = 77;
        Click(4);
        ASSERT_EQ(FrontendScreen_IsModalActive(), 1) << "the confirmation";
        EXPECT_EQ(g_combatSimSlots[3].aiSkill, 77);
        Frame(At(300, 300), answer ? "y" : "n");
        // The letter may already have closed the question. If not, Enter confirms or Escape
        // declines, for five frames at most.
        for (int i = 0; i < 5 && FrontendScreen_IsModalActive(); i++) Frame(At(300, 300), answer ? "\r" : "\x1b");
        // Two more frames let the room act on the answer once the question has gone.
        Frame(At(300, 300));
        Frame(At(300, 300));
        EXPECT_EQ(g_combatSimSlots[3].aiSkill == 77, answer == 0);
    }
}

TEST_F(MissionSetupRoom, TheSideArrowsStepTheEditedSlotAndWrapAtBothEnds)
{
    StoreBlock(0, SKIRMISH);
    Open();
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_SLOT_EDITOR;
    g_missionSetupSubpanelMode = 0;
    FrontendRect left, right;
    FrontImage_GetResourceRect("lsettingleftu", &left);
    FrontImage_GetResourceRect("lsettingrightu", &right);
    // The arrows are centred in the 274 pixels below y 75: a picture 34 high would get (274 - 34)
    // / 2 = 120 and stand at y 195. The left one is shifted by its own width so that it ends at x
    // 57, and the right one starts at 582. Working from the pictures' sizes keeps the clicks on
    // target if the art changes.
    const int32_t dy_l = 75 + ((274 + left.y0 - left.y1) >> 1), dx_l = 57 + left.x0 - left.x1;
    const int32_t dy_r = 75 + ((274 + right.y0 - right.y1) >> 1);
    struct {
        int32_t from, step, to;
    } cases[] = {{0, -1, 15}, {15, 1, 0}, {4, 1, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        g_selectedCombatSimSlotIdx = c.from;
        // The index and the edited copy are set together, because the editor treats the copy as
        // the contents of the slot with that index.
        g_selectedCombatSimSlot = g_combatSimSlots[c.from];
        if (c.step < 0)
            ClickAt(left.x0 + dx_l + (left.x1 - left.x0) / 2, left.y0 + dy_l + (left.y1 - left.y0) / 2);
        else
            ClickAt(right.x0 + 582 + (right.x1 - right.x0) / 2, right.y0 + dy_r + (right.y1 - right.y0) / 2);
        EXPECT_EQ(g_selectedCombatSimSlotIdx, c.to);
    }
}

// Used as the screen's whole update in the client test, so that a packet sent there can only come
// from the arrows and not from another panel.
int arrows_only(int32_t frame) { return MissionSetup_DrawMissionNavigationPanel(frame); }

TEST_F(MissionSetupRoom, ALobbyClientsSlotStepSendsItsEditToTheHostAndKeepsTheSlot)
{
    enum { LOCAL = 2 };
    // The craft and the name go to the host in separate packets, 76 for the craft and then 72 for
    // the name, and only for what differs from the stored slot. A step without changes sends
    // nothing.
    struct {
        int craft_changed, name_changed;
        std::vector<int32_t> types;  // the packets sent, in order
    } cases[] = {{1, 1, {76, 72}}, {0, 1, {72}}, {1, 0, {76}}, {0, 0, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.craft_changed << c.name_changed);
        net_world::join(LOCAL, 0);
        net_world::Loopback *loop = net_world::install_loopback();
        g_frontendMissionSessionMode = 3;
        g_gameConfig.craft_selection = 1;  // each pilot chooses the craft of the slot they fly
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH);
        g_missionSetupActivePanel = MISSION_SETUP_PANEL_SLOT_EDITOR;
        g_missionSetupSubpanelMode = 0;
        memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
        const uint32_t me = Net_GetLocalPlayerId();
        ASSERT_NE(me, 0u) << "the session's local player";
        g_combatSimSlots[4].playerId = me;  // the client's own slot: its craft is the client's to choose
        g_combatSimSlots[4].craftType = 1;
        snprintf(g_combatSimSlotNames[4], COMBAT_SIM_SLOT_NAME_BYTES, "Red one");
        g_selectedCombatSimSlotIdx = 4;
        // The copy starts equal to the stored slot, and only then gets the case's change. Any
        // other difference would be sent as an edit and spoil the expected list.
        g_selectedCombatSimSlot = g_combatSimSlots[4];
        if (c.craft_changed) g_selectedCombatSimSlot.craftType = 6;
        snprintf(g_selectedCombatSimSlotNameEditBuffer, COMBAT_SIM_SLOT_NAME_BYTES, "%s",
                 c.name_changed ? "Blue one" : "Red one");
        g_screenStates[0].update = arrows_only;
        FrontendRect right;
        FrontImage_GetResourceRect("lsettingrightu", &right);
        ClickAt(right.x0 + 582 + (right.x1 - right.x0) / 2,
                right.y0 + 75 + ((274 + right.y0 - right.y1) >> 1) + (right.y1 - right.y0) / 2);
        EXPECT_EQ(g_selectedCombatSimSlotIdx, 5);
        std::vector<int32_t> types;
        for (const net_world::Sent &p : loop->sent) {
            int32_t type = 0, slot = 0;
            memcpy(&type, p.bytes.data(), 4);
            memcpy(&slot, p.bytes.data() + 4, 4);
            types.push_back(type);
            // Both kinds of packet are 28 bytes long and start with the type and the slot. The
            // slot is 4, the one left, although the editor already shows 5.
            EXPECT_EQ(p.bytes.size(), 28u);
            EXPECT_EQ(slot, 4);
        }
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(g_combatSimSlots[4].craftType, 1) << "the host's state changes the slot, not the step";
        EXPECT_STREQ(g_combatSimSlotNames[4], "Red one");
        // The room is not opened in this test, so the update is taken off by hand. The loopback
        // goes too, so that the next case starts with no packets sent.
        g_screenStates[0].update = nullptr;
        net_world::remove_loopback();
        net_world::reset();
    }
}

TEST_F(MissionSetupRoom, TheArrowsPulseThroughFiveFramesAndBack)
{
    // Each entry lasts four frames, so the cycle is 32 frames long: frame 18 falls in 18 / 4 = 4
    // and shows picture 4, frame 22 in 5 and shows 3. The loop covers 64 frames to see the cycle
    // repeat.
    const int32_t expected[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int32_t frame = 0; frame < 64; frame++) {
        MissionSetup_DrawMissionNavigationPanel(frame);
        EXPECT_EQ(FrontImage_GetSpriteFrame("settingleftup"), expected[(frame % 32) / 4]) << frame;
    }
}

TEST_F(MissionSetupRoom, TheShipPictureChangesOnlyWithTheCraft)
{
    static const SpriteResourceSnapshotHooks hooks = {nullptr, note_load, note_free};
    SpriteResource_SetSnapshotHooks(&hooks);
    g_groupEvents.clear();
    MissionSetup_LoadShipBmpForCraftType(2);
    // The picture's resource group is 20000 plus the craft type, so craft 2 loads group 20002.
    EXPECT_EQ(g_missionSetupShipBmpGroupId, 20002);
    EXPECT_EQ(FrontImage_ResourceExists("shipbmp"), 1);
    g_groupEvents.clear();
    MissionSetup_LoadShipBmpForCraftType(2);
    EXPECT_TRUE(g_groupEvents.empty()) << "the craft shown already";
    MissionSetup_LoadShipBmpForCraftType(5);
    // The old group must be freed before the new one is loaded, and the log checks that order.
    EXPECT_EQ(g_groupEvents, (std::vector<std::string>{"free 20002", "load 20005"}));
    EXPECT_EQ(g_missionSetupShipBmpGroupId, 20005);
    MissionSetup_UnloadShipBmp();
    EXPECT_EQ(g_missionSetupShipBmpGroupId, 0);
    EXPECT_EQ(FrontImage_ResourceExists("shipbmp"), 0);
}

TEST_F(MissionSetupRoom, TheBattleTitleShowsBattleZeroMissionsAboveSevenLessSeven)
{
    MissionSetup_LoadMissionList(-1);
    g_missionList = (MissionListEntry *)Mem_Alloc(sizeof(MissionListEntry) * 2);
    memset(g_missionList, 0, sizeof(MissionListEntry) * 2);
    // Both files are mission 9 and differ only in the battle number in the name. For battle 0 the
    // shown number is 9 - 7 = 2, while the other keeps its 9.
    snprintf(g_missionList[0].fileName, MISSION_LIST_FILE_NAME_BYTES, "1b0m9.vyx");
    snprintf(g_missionList[1].fileName, MISSION_LIST_FILE_NAME_BYTES, "1b2m9.vyx");
    for (int i = 0; i < 2; i++) {
        snprintf(g_missionList[i].section, MISSION_LIST_SECTION_BYTES, "Battle %d: the front", i);
        snprintf(g_missionList[i].title, MISSION_LIST_TITLE_BYTES, "Patrol");
    }
    g_missionCount = 2;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, BATTLE);
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_DESCRIPTION;
    // The word comes from the string table, so the expected titles follow the game's text instead
    // of a fixed wording.
    const std::string mission = FrontendString_Get(234);
    char title[400];
    struct {
        int32_t index;
        // The title takes the section only up to its colon, so "Battle 0: the front" gives "Battle
        // 0". Index 2 equals the number of missions, is outside the list and gives an empty title.
        std::string expected;
    } cases[] = {{0, "Battle 0, " + mission + " 2: Patrol"}, {1, "Battle 1, " + mission + " 9: Patrol"}, {2, ""}};
    for (const auto &c : cases) {
        g_selectedMissionListIndex = c.index;
        MissionSetup_ComposeTitle(title, sizeof title);
        EXPECT_EQ(std::string(title), c.expected);
    }
    // The loop left the index at 2, so this call also shows that a small buffer gets a proper
    // empty string.
    MissionSetup_ComposeTitle(title, 8);
    EXPECT_EQ(strlen(title), 0u) << "no entry selected";
    g_selectedMissionListIndex = 0;
    MissionSetup_ComposeTitle(title, 8);
    // A buffer of 8 holds seven characters and the terminating zero.
    EXPECT_EQ(strlen(title), 7u) << "cut to its buffer";
}

}  // namespace
