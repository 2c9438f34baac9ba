/*
 * Drives the tech library room by feeding mouse input and running frames, and calls its light,
 * search, page and formatting functions directly. The fixture supplies fonts, a globe picture,
 * numbered strings and a small ship list; a test then sets the known flags, enters the room and
 * runs frames. Results are read from the room's globals: selected entry, load countdown, view and
 * page counters. The order matters, since the room chooses its craft on the first frame after
 * entry and shows the model once the countdown has run out.
 */
#include "rooms/tech_library.h"
#include "rooms/concourse.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/abp_writer.h"
#include "formats/bmp_writer.h"
#include "formats/file_tree.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/runtime/file_io.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/model_preview.h"
#include "rooms/rooms.h"
#include "support/box_font.h"
#include "support/test_support.h"

namespace {

using velmora_test::At;
using velmora_test::MOUSE_LEFT;
using velmora_test::MOUSE_RIGHT;

// Box fonts: a line of the description rectangle holds 35 characters.
using velmora_test::BoxFont;

// The room over a ship list of the test's own: entries 1 to 4 with categories 1, 1, 2, 1.
class TechLibrary : public velmora_test::FrontendScreenTest {
   protected:
    void SetUp() override
    {
        FrontendScreenTest::SetUp();
        // The test's DirectDraw object stands as the primary one, which the room's exit returns to.
        saved_primary_ = g_directDrawPrimary;
        g_directDrawPrimary = g_directDraw;
        std::filesystem::create_directories(dir.Join("game"));
        ASSERT_TRUE(formats::WriteFile(dir.Join("game"), "times10.abp", BoxFont(10)));
        ASSERT_TRUE(formats::WriteFile(dir.Join("game"), "times12.abp", BoxFont(12)));
        // A 72 x 100 globe: dragging over it turns the model by 720 / 72 degrees a pixel across.
        const std::vector<uint8_t> rgb(256 * 3, 128);
        ASSERT_TRUE(formats::WriteFile(dir.Join("game"), "frontres/techroom/techglobe.bmp",
                                       formats::BmpFile(72, 100, 8, std::vector<uint8_t>(72 * 100, 3), rgb)));
        ASSERT_TRUE(velmora_test::InitVfsWithUserFolder(&vfs, dir.Join("game"), dir.path()));
        // The fonts are read through the file system set up just before, so their files must
        // already be in the game folder.
        ASSERT_EQ(FrontendText_LoadFont(10), 1);
        ASSERT_EQ(FrontendText_LoadFont(12), 1);
        std::string strings;
        // String n reads "s" followed by n, so an expected text such as "s366" names the very
        // string that was used.
        for (int i = 0; i < 1000; i++) strings += "s" + std::to_string(i) + "\n";
        FrontendString_ParseTable("test", strings.data(), strings.size());
        ASSERT_STREQ(FrontendString_Get(730), "s730");
        Pilot_ResetRecord();
        // No model shown yet: an earlier program run leaves its last preview's size behind.
        ModelPreview_ResetState();
        memset(ships_, 0, sizeof ships_);
        const int32_t categories[5] = {0, 1, 1, 2, 1};
        // The types run from 101 to 104, and Known counts on that. Entry 3 is the one craft of
        // category 2, which the category searches need.
        for (int i = 1; i < 5; i++) ships_[i].type = 100 + i, ships_[i].category = categories[i];
        ShipList_Lend(ships_, 5, nullptr, &saved_list_);
    }
    void TearDown() override
    {
        ShipList_Restore(&saved_list_);
        TechLibrary_FreeSpecTextTable();
        FrontImage_FreeResourceByName("globe");
        FrontendString_UnloadTable();
        FrontendText_FreeAllFonts();
        // File access has to leave the fixture's vfs before that is taken down.
        File_SetVfs(Kelvo_GetVfs());
        KelvoVfs_DeinitInternal(&vfs);
        g_directDrawPrimary = saved_primary_;
        FrontendScreenTest::TearDown();
    }
    // The flags lie by craft type, which is 100 + entry here. A 0 stands for unknown, 1 for known,
    // and 2 for met in a mission but not yet shown.
    static uint8_t &Known(int entry) { return g_pilotData.bytes[PILOT_OFFSET_KNOWN_CRAFT + 100 + entry]; }
    // Installs the room as the concourse does: its first update sees frame 0.
    void Enter()
    {
        FrontendScreen_SetCallbacks(TechLibrary_Update, TechLibrary_Exit);
        g_screenCallbacksDirty = 0;
        // Frame 0 makes the update do its set-up, so a second call of Enter starts the room afresh
        // and the craft is chosen again.
        g_frameCounter = 0;
    }
    // The default input holds no button and keeps the mouse away from the globe, so a plain
    // Frame() lets the room run without a drag.
    void Frame(const velmora_test::InputFrame &in = At(600, 20))
    {
        velmora_test::FeedInput(in);
        FrontendScreen_RunFrame();
    }
    // A click on a sidebar button: pressed on one frame, released on the next.
    void Click(int32_t rect, uint32_t button)
    {
        // Aims at the middle of the button. A click takes two frames, which a test that counts
        // turns or the countdown has to allow for.
        const FrontendRect &r = g_frontendSidebarButtonRects[rect];
        const int32_t x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        Frame(At(x, y, button));
        Frame(At(x, y, 0, button));
    }
    // The figure panel drawn into the back buffer outside a frame.
    static void DrawPanel()
    {
        // The panel draws through g_drawSurfacePtr, so the locked buffer must be set before the
        // call and unlocked after it.
        g_drawSurfacePtr = FrontendDisplay_LockBackBuffer();
        TechLibrary_DrawCraftSpecPanel();
        FrontendDisplay_UnlockBackBuffer();
    }
    // Past the set-up and the countdown, with the bars open as their pictures would leave them.
    void EnterAndOpen()
    {
        Enter();
        for (int i = 0; i < TECH_LIBRARY_MODEL_LOAD_FRAMES; i++) Frame();
        g_frontendLeftBarAnimState = g_frontendRightBarAnimState = SIDEBAR_OPEN;
    }

    velmora_test::TempDir dir;
    KelvoVfs vfs = {};
    ShipListEntry ships_[5];
    ShipListSaved saved_list_ = {};
    DDDevice *saved_primary_ = nullptr;
};

TEST_F(TechLibrary, EntryPrefersAMetCraftAndMarksItOnceShown)
{
    // Flags are indexed by entry and element 0 is unused. In the second case entry 2 is known and
    // comes first, yet entry 3 wins with its 2.
    const struct {
        uint8_t flags[5];
        int32_t selected;
    } cases[] = {
        {{0, 0, 0, 0, 0}, 1},  // nothing known: entry 1
        {{0, 0, 1, 2, 1}, 3},  // the craft met in a mission first
        {{0, 0, 0, 1, 1}, 3},  // else the first known one
    };
    for (const auto &c : cases) {
        for (int i = 1; i < 5; i++) Known(i) = c.flags[i];
        Enter();
        Frame();
        EXPECT_EQ(g_techLibrarySelectedShipListIdx, c.selected);
        EXPECT_EQ(g_techLibraryModelLoadCountdown, TECH_LIBRARY_MODEL_LOAD_FRAMES - 1);
        // One frame has run already, so these 38 make 39 and leave the countdown at 1. The mark
        // must not change before the next frame takes it to 0.
        for (int i = 1; i < TECH_LIBRARY_MODEL_LOAD_FRAMES - 1; i++) Frame();
        EXPECT_EQ(Known(c.selected), c.flags[c.selected]) << "not yet shown after 39 frames";
        Frame();
        EXPECT_EQ(g_techLibraryModelLoadCountdown, 0);
        EXPECT_EQ(Known(c.selected), 1) << "shown after the countdown";
        EXPECT_EQ(g_techLibrarySpecPageAnimCounter, 0);
        Frame();
        EXPECT_EQ(g_techLibrarySpecPageAnimCounter, 1) << "the pages run once the model shows";
    }
}

TEST_F(TechLibrary, LightRunsThroughAllTwentySevenDirections)
{
    for (int forward = 0; forward < 2; forward++) {
        // The start is (1, 1, 1), the last combination. Going forward it wraps to (-1, -1, -1),
        // and after 27 steps either way the light is back where it began.
        g_techLibraryView.lightX = g_techLibraryView.lightY = g_techLibraryView.lightZ = 1;
        std::vector<int> seen;
        for (int i = 0; i < 27; i++) {
            TechLibrary_StepLight(forward);
            // Numbers a direction in base 3, each axis moved from -1..1 to 0..2: (1, 1, 1) gives
            // 18 + 6 + 2 = 26. Equal codes mean equal directions, so a repeat within the 27 steps
            // is found.
            const int code = (g_techLibraryView.lightX + 1) * 9 + (g_techLibraryView.lightY + 1) * 3 +
                             (g_techLibraryView.lightZ + 1);
            EXPECT_GE(code, 0);
            EXPECT_LT(code, 27);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), code), 0) << "step " << i;
            seen.push_back(code);
        }
        EXPECT_EQ(g_techLibraryView.lightX, 1);
        EXPECT_EQ(g_techLibraryView.lightY, 1);
        EXPECT_EQ(g_techLibraryView.lightZ, 1);
    }
    g_techLibraryView.lightX = g_techLibraryView.lightY = g_techLibraryView.lightZ = 1;
    TechLibrary_StepLight(1);
    EXPECT_EQ(g_techLibraryView.lightX, -1);
    EXPECT_EQ(g_techLibraryView.lightY, -1);
    EXPECT_EQ(g_techLibraryView.lightZ, -1) << "the carry runs through all three";
}

TEST_F(TechLibrary, NextCraftAndCategorySkipUnknownAndSameCategory)
{
    // A step of 1 or -1 sets the way round the list, and entry 0 is passed over when it wraps.
    // With other set, a craft of the start's category is skipped as well: from entry 1 over entry
    // 2 to entry 3.
    const struct {
        uint8_t flags[5];
        int32_t start, step, other, found;
    } cases[] = {
        {{0, 1, 0, 0, 0}, 1, 1, 0, 1},   // the only known craft comes back to itself
        {{0, 1, 0, 1, 1}, 1, 1, 0, 3},   // entry 2 is unknown
        {{0, 1, 0, 1, 1}, 4, 1, 0, 1},   // wraps past the last entry
        {{0, 1, 0, 1, 1}, 1, -1, 0, 4},  // and back past the first
        {{0, 1, 1, 1, 1}, 1, 1, 1, 3},   // another category: entry 2 is a fighter as entry 1
        {{0, 1, 1, 0, 1}, 1, 1, 1, 1},   // no other category known: the start
        {{0, 0, 1, 1, 1}, 3, -1, 1, 2},
    };
    for (const auto &c : cases) {
        for (int i = 1; i < 5; i++) Known(i) = c.flags[i];
        EXPECT_EQ(TechLibrary_FindCraft(c.start, c.step, c.other), c.found)
            << "start " << c.start << " step " << c.step << " other " << c.other;
    }
}

TEST_F(TechLibrary, ButtonsStepCraftZoomAndPause)
{
    Known(1) = 1;
    EnterAndOpen();
    EXPECT_EQ(g_techLibraryView.zoom, 1);
    // Ten clicks are enough to reach either end of the zoom range, so the value also shows that it
    // stops there.
    for (int i = 0; i < 10; i++) Click(2, MOUSE_LEFT);
    EXPECT_EQ(g_techLibraryView.zoom, TECH_LIBRARY_MAX_ZOOM);
    for (int i = 0; i < 10; i++) Click(2, MOUSE_RIGHT);
    EXPECT_EQ(g_techLibraryView.zoom, 1);

    const float yaw = g_techLibraryView.yaw;
    Click(3, MOUSE_LEFT);
    EXPECT_EQ(g_techLibraryView.rotationPaused, 1);
    Frame();
    Frame();
    // The steady turn is 5 degrees a frame, and the click took two frames, the press and the
    // release: 2 x 5 = 10. The two frames after it add nothing.
    EXPECT_EQ(g_techLibraryView.yaw, yaw + 5 * 2) << "it turned until the click, not after";

    // The only known craft: the next one is itself, loaded again after a new countdown.
    Click(1, MOUSE_LEFT);
    EXPECT_EQ(g_techLibrarySelectedShipListIdx, 1);
    // Still the full count after the release frame; it begins to fall with the next one.
    EXPECT_EQ(g_techLibraryModelLoadCountdown, TECH_LIBRARY_MODEL_LOAD_FRAMES);
    // Entry 3 becomes known as the one craft of category 2, so the category button has somewhere
    // to go from entry 1.
    Known(3) = 1;
    for (int i = 0; i < TECH_LIBRARY_MODEL_LOAD_FRAMES; i++) Frame();
    Click(0, MOUSE_LEFT);
    EXPECT_EQ(g_techLibrarySelectedShipListIdx, 3) << "the next craft of another category";
}

TEST_F(TechLibrary, DraggingTurnsByTheGlobesWidth)
{
    Known(1) = 1;
    EnterAndOpen();
    // Pitch starts near 360 so that the downward drag passes it: 350 + 17 = 367, which is kept as
    // 7.
    g_techLibraryView.yaw = 100, g_techLibraryView.pitch = 350;
    Frame(At(40, 50, MOUSE_LEFT));
    EXPECT_EQ(g_techLibraryView.dragActive, 1);
    EXPECT_EQ(g_techLibraryView.yaw, 100) << "the first frame only remembers the mouse";
    // 10 pixels left: 10 x 720 / 72 = 100 degrees; 10 down with the craft turned away: 10 x 720 / 421 = 17.
    Frame(At(30, 60, MOUSE_LEFT));
    EXPECT_EQ(g_techLibraryView.yaw, 200);
    EXPECT_EQ(g_techLibraryView.pitch, 7) << "brought back into 0 to 360";
    // A yaw of 10 faces the viewer, where 200 was turned away. The same 10 pixels down now
    // subtract: 7 - 17 = -10, kept as 350.
    g_techLibraryView.yaw = 10;
    Frame(At(30, 70, MOUSE_RIGHT));
    EXPECT_EQ(g_techLibraryView.pitch, 350) << "facing the viewer the vertical drag turns the other way";
    Frame(At(300, 300));
    EXPECT_EQ(g_techLibraryView.dragActive, 0);
    // The last drag moved straight down and left the yaw at 10, so one steady step of 5 gives 15.
    EXPECT_EQ(g_techLibraryView.yaw, 15) << "let go: the steady turn again";
}

TEST_F(TechLibrary, PagesCycleByModelClass)
{
    const struct {
        int32_t cls, pages;
    } cases[] = {{0, 4}, {1, 3}, {3, 3}, {5, 3}, {17, 3}, {6, 2}, {8, 2}, {21, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(TechLibrary_PageCount(c.cls), c.pages) << "class " << c.cls;
        g_techLibraryCraftStats.modelClass = c.cls;
        // The last frame of the last page. Drawing keeps that value, and one more is past the end
        // and goes back to 0; the panel itself does not advance the counter.
        g_techLibrarySpecPageAnimCounter = c.pages * TECH_LIBRARY_PAGE_FRAMES - 1;
        DrawPanel();
        EXPECT_EQ(g_techLibrarySpecPageAnimCounter, c.pages * TECH_LIBRARY_PAGE_FRAMES - 1);
        g_techLibrarySpecPageAnimCounter++;
        DrawPanel();
        EXPECT_EQ(g_techLibrarySpecPageAnimCounter, 0) << "class " << c.cls;
    }
}

TEST_F(TechLibrary, PageLinesShowTheFigures)
{
    memset(&g_techLibraryCraftStats, 0, sizeof g_techLibraryCraftStats);
    CraftTechStats &st = g_techLibraryCraftStats;
    // The size is left at 0 by the memset, hence the "0.0" in the size lines below.
    st.speed = 44, st.acceleration = 4, st.turnRate = 10, st.shield = 20, st.hull = 0, st.warheads = 8;
    st.primaryGuns = 2, st.secondaryGuns = 2;
    const struct {
        int32_t cls, page, line;
        const char *text;  // null: the page has no such line
    } cases[] = {
        {0, 0, 0, "\4s366 \1s379"},
        {3, 0, 0, "\4s366 \1s382"},
        {0, 1, 0,
         "\4s377 \1"
         "20 s595"},
        {0, 1, 1,
         "\4s378 \1"
         "1 s593"},  // a hull of 0 shows as 1
        {0, 1, 2, nullptr},
        {0, 2, 0,
         "\4s370 \1"
         "44 s400"},
        {0, 2, 2,
         "\4s372 \1"
         "10 s594"},
        {0, 3, 0, "\4s373 \1s406 s403 s402 s406 s404"},
        {0, 3, 1,
         "\4s374 \1"
         "8"},
        {3, 2, 0,
         "\4s375 \1"
         "0.0 s592"},
        {3, 2, 1, "\4s376 \1"},
        {17, 2, 0,
         "\4s375 \1"
         "0.0 s592"},
        {17, 2, 1, nullptr},  // the size line alone
        {8, 2, 0, nullptr},
    };
    for (const auto &c : cases) {
        st.modelClass = c.cls;
        char out[256];
        const int has = TechLibrary_FormatSpecLine(c.page, c.line, out, sizeof out);
        EXPECT_EQ(has, c.text != nullptr) << "class " << c.cls << " page " << c.page << " line " << c.line;
        if (c.text) {
            EXPECT_STREQ(out, c.text);
        }
    }
    st.modelClass = 0;
    char out[256];
    // A gun count n is shown with string 404 + n: 3 gives s407 and 4 gives s408. String 402 joins
    // the two groups, so it appears just when both counts are above zero.
    st.primaryGuns = 0, st.secondaryGuns = 3;
    TechLibrary_FormatSpecLine(3, 0, out, sizeof out);
    EXPECT_STREQ(out, "\4s373 \1s407 s404");
    st.secondaryGuns = 0;
    TechLibrary_FormatSpecLine(3, 0, out, sizeof out);
    EXPECT_STREQ(out, "\4s373 \1");
    st.primaryGuns = 4;
    TechLibrary_FormatSpecLine(3, 0, out, sizeof out);
    EXPECT_STREQ(out, "\4s373 \1s408 s403");
}

TEST_F(TechLibrary, SizeIsShownInMetresOrKilometres)
{
    // The switch comes at 1000: 999 stays as it is with string 592, while 1500 is divided by 1000
    // and shown as 1.5 with string 409.
    const struct {
        int32_t meters;
        const char *shown;
        int32_t unit;
    } cases[] = {{950, "950.0", 592}, {999, "999.0", 592}, {1000, "1.0", 409}, {1500, "1.5", 409}, {0, "0.0", 592}};
    for (const auto &c : cases) {
        double value;
        int32_t unit;
        TechLibrary_SizeFigure(c.meters, &value, &unit);
        char shown[32];
        snprintf(shown, sizeof shown, "%.1f", value);
        EXPECT_STREQ(shown, c.shown);
        EXPECT_EQ(unit, c.unit);
    }
}

TEST_F(TechLibrary, DescriptionPagesFiveLinesAtATime)
{
    // 34-character words: one a line.
    const std::string word(34, 'w');
    const struct {
        int lines;
        int32_t counter, after;  // the counter before and after a frame's panel
    } cases[] = {
        {7, 399, 399},  // lines 5 and 6 show on the second page
        {7, 400, 0},    // no third page: back to the start
        {5, 200, 200},  // exactly five lines: an empty second page
        {5, 400, 0},   {3, 200, 0},
    };
    for (const auto &c : cases) {
        TechLibrary_LoadSpecTextTable();  // no file: no table
        ASSERT_EQ(g_techLibrarySpecTextTable, nullptr);
        std::string text;
        // Seven words with six spaces make 244 characters, within the 255 that a description
        // keeps. An eighth word would be cut.
        for (int i = 0; i < c.lines; i++) text += (i ? " " : "") + word;
        std::string file;
        // All 256 entries carry the same text, so it does not matter which row the craft type
        // selects.
        for (int e = 0; e < 256; e++) file += "t\nd\nd\n" + text + "\nc\n";
        ASSERT_TRUE(
            formats::WriteFile(dir.Join("game"), "specdesc.txt", std::vector<uint8_t>(file.begin(), file.end())));
        TechLibrary_LoadSpecTextTable();
        ASSERT_NE(g_techLibrarySpecTextTable, nullptr);
        g_techLibraryCraftStats.craftType = 1;
        g_techLibraryCraftStats.modelClass = 8;
        g_techLibraryDescriptionScrollCounter = c.counter;
        DrawPanel();
        EXPECT_EQ(g_techLibraryDescriptionScrollCounter, c.after) << c.lines << " lines at " << c.counter;
        // File and table both go, because the next pass begins by expecting a load without a file
        // to leave no table.
        File_Remove(0, "specdesc.txt");
        TechLibrary_FreeSpecTextTable();
    }
}

TEST_F(TechLibrary, LeavingClosesTheBarsAndClearsTheIdleVoice)
{
    Known(2) = 1;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_IDLE_VOICE, 1);
    EnterAndOpen();
    Frame(At(20, 200, MOUSE_LEFT));
    Frame(At(20, 200, 0, MOUSE_LEFT));
    EXPECT_EQ(g_techLibraryView.exitTransition, 1);
    // Runs until the exit has replaced the room's update function. The limit of 30 frames keeps
    // the test from hanging if that does not happen.
    for (int i = 0; i < 30 && g_screenStates[g_screenStackTop].update == TechLibrary_Update; i++) Frame();
    EXPECT_EQ(g_screenStates[g_screenStackTop].update, (FrontendScreenUpdateFn)Concourse_Update);
    EXPECT_EQ(Pilot_GetInt(&g_pilotData, PILOT_OFFSET_IDLE_VOICE), 0);
    EXPECT_EQ(g_techLibrarySpecTextTable, nullptr) << "the exit frees the texts";
}

TEST_F(TechLibrary, WithoutCraftTheRoomShowsNone)
{
    // A count of 1 leaves just entry 0, which is not a craft to select, so the search has nothing
    // to find and must still come to an end.
    g_shipCount = 1;
    Enter();
    // More frames than the countdown takes, so a load that had been started would have run its
    // course.
    for (int i = 0; i < 60; i++) Frame();
    EXPECT_EQ(g_techLibrarySelectedShipListIdx, 0);
    EXPECT_EQ(g_techLibraryModelLoadCountdown, 0);
    EXPECT_EQ(TechLibrary_FindCraft(0, 1, 0), 0);
}

}  // namespace
