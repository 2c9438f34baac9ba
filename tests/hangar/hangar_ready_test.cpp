// The ready screen's panes through a recording character callback on the hangar test world: the
// menu columns with their scroll marks, blinking selection and dimmed rows, the command pane's
// loadout and carrier lines, the course panel's best times, when the panels are hidden, and the
// HUD capture's panes.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "flight/flight.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "gamedata/model/model_def.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "hangar/yard.h"
#include "hangar/yard_scores.h"
#include "host/capture/snapshot_hud.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "support/flight_world.h"
#include "support/input_devices.h"

using namespace flight_world;

namespace {

// Swaps the flight text's character callback for one that files the drawn characters by pane and
// cursor row, so a test can call a hangar drawing function and compare plain strings and colour
// indices. The fixture builds a hangar world with known names and pane sizes and opens a HUD
// capture frame; the tests then set the menu, craft, carrier or score globals, draw, and look the
// rows up. The record is static and grows with every character, so a test that draws repeatedly
// clears it before each drawing it checks. Text, table and mode globals outlive a test, hence the
// saving and resetting around them.
enum { DEF_ROW = 30 };

// One row as drawn. `text` and `colours` grow together, so the same index gives a character and
// its colour; `colour` keeps the first character's.
struct Line {
    std::string text;
    uint8_t colour;
    std::vector<uint8_t> colours;  // of every character
};

// The record, the line height and their readers are static because the draw callback is a plain
// function pointer with no object to reach them through.
class HangarReady : public World {
   protected:
    // The text of each line by its pane and cursor row, with the colour of its first character.
    static inline std::map<std::pair<int32_t, int32_t>, Line> lines;
    int32_t (*savedDraw)(uint8_t) = nullptr;
    int32_t savedHardware = 0;
    uint8_t savedScale = 0;
    static inline int32_t LINE_H = 0;

    // Appends in drawing order and ignores the horizontal position, so two columns that share a
    // pane and row come out as one joined string. Characters drawn outside any pane scope go to
    // pane 0.
    static int32_t Record(uint8_t c)
    {
        const int32_t pane = g_hud_pane_scope_depth ? g_hud_pane_scopes[g_hud_pane_scope_depth - 1].pane_id : 0;
        Line &l = lines[{pane, g_flightCursorY}];
        // Must come before the append: the text is empty just for the first character of a row.
        if (l.text.empty()) l.colour = g_flightTextColorIndex;
        l.text += (char)c;
        l.colours.push_back(g_flightTextColorIndex);
        return 1;
    }
    void SetUp() override
    {
        World::SetUp();
        open_hangar_world(4);
        // Points craft type 4 at a zeroed definition row, so the name below and the launcher
        // ranges a test fills in are all it holds.
        g_modelTypeTable[4].model_def = DEF_ROW;
        memset(&g_modelDefs[DEF_ROW], 0, sizeof g_modelDefs[DEF_ROW]);
        g_modelDefs[DEF_ROW].short_name = "Fang";
        // Each string spells its own index, so a drawn "m37" shows which entry the code picked. A
        // separate loop then publishes the pointers.
        for (int32_t k = 0; k < 46; k++) misc[k] = "m" + std::to_string(k);
        for (int32_t k = 0; k < 46; k++) g_strHangarMiscStrings[k] = misc[k].c_str();
        // Saved before the font tier is set below, since that call changes the scale.
        savedDraw = g_flightDrawCharFn, savedHardware = g_useHardware3D, savedScale = g_flightFontScale;
        g_flightDrawCharFn = Record;
        g_useHardware3D = 1;
        // The hardware path's line: the scale of the first font tier and one more.
        FlightText_SetFontTier(0);
        LINE_H = g_flightFontScale + 1;
        // The sizes go in before the command pane is placed, because its origin follows from them:
        // x (640 - 240) / 2 = 200 and y 480 - 80 = 400.
        g_screenWidth = 640, g_screenHeight = 480;
        g_hudMfdPaneWidth = 200, g_hudMfdPaneHeight = 120;
        g_hudCmdPanelWidth = 240, g_hudCmdPanelHeight = 80;
        g_inHangarReady = 1;
        Hangar_PlaceCommandPane();
        lines.clear();
        // The panes name the lines only inside a HUD capture frame, as every drawn frame is.
        QorSnapshotHud_BeginClassicFrame();
    }
    void TearDown() override
    {
        QorSnapshotHud_EndClassicFrame();
        // The images are vectors local to a test body and are already destroyed here, so the
        // pointers are dropped before the world closes.
        g_hudCmdTexPixels = g_hudMfdLeftTexPixels = g_hudMfdRightTexPixels = nullptr;  // a test's own images
        g_flightDrawCharFn = savedDraw, g_useHardware3D = savedHardware, g_flightFontScale = savedScale;
        close_hangar_world();
        World::TearDown();
    }
    std::string misc[46];

    static CraftRecord *Craft() { return table[3].mobileObject->craft; }
    // Finds a row by line number, for panes whose rows sit on whole multiples of LINE_H. Null
    // means nothing was drawn there, which the tests use to count rows and to prove a mark absent.
    static const Line *At(int32_t pane, int32_t line)
    {
        auto it = lines.find({pane, line * LINE_H});
        return it == lines.end() ? nullptr : &it->second;
    }
    // Takes a pixel y instead, for rows off the line grid such as 16 or 18 + h. An undrawn row
    // reads as "", and the lookup adds no entry, so `lines.size()` stays a true count of the drawn
    // rows.
    static std::string Text(int32_t pane, int32_t y)
    {
        auto it = lines.find({pane, y});
        return it == lines.end() ? "" : it->second.text;
    }
    // A column of `rows` labelled r0, r1, ...
    static void Column(int32_t column, int32_t rows)
    {
        // Sets the count, title and labels; cursor, scroll and disabled flags are left to the
        // test. Labels lie in one flat array, HANGAR_MENU_ROWS to a column.
        g_hangarMenuItemCount[column] = rows;
        snprintf(g_hangarMenuColTitle[column], HANGAR_MENU_LABEL, "T%d", (int)column);
        for (int32_t r = 0; r < rows; r++)
            snprintf(g_hangarMenuItemLabels[column * HANGAR_MENU_ROWS + r], HANGAR_MENU_LABEL, "r%d", (int)r);
    }
};

TEST_F(HangarReady, AColumnShowsEightRowsWithItsScrollMarks)
{
    struct Case {
        const char *what;
        int32_t rows, scroll;
        const char *first;  // on line 2
        int up, down;       // "^" on line 1, "v" on line 10
    } cases[] = {
        {"nine rows", 9, 0, "r0", 0, 1},
        {"scrolled to the end", 9, 1, "r1", 1, 0},
        {"scrolled within", 12, 2, "r2", 1, 1},
        {"eight fit", 8, 0, "r0", 0, 0},
    };
    for (const Case &c : cases) {
        lines.clear();
        Column(0, c.rows);
        g_hangarMenuScroll[0] = c.scroll;
        g_hangarMenuCursor[0] = 99;  // none of the shown
        Hangar_DrawMenuColumn(0, 1);
        int32_t shown = 0;
        for (int32_t line = 2; line < 10; line++) shown += At(13, line) != nullptr;
        // What is left after the scroll, capped at eight: 9 - 1 gives 8, and 12 - 2 = 10 is cut to
        // 8.
        EXPECT_EQ(shown, c.rows - c.scroll < 8 ? c.rows - c.scroll : 8) << c.what;
        ASSERT_NE(At(13, 2), nullptr) << c.what;
        EXPECT_EQ(At(13, 2)->text, c.first) << c.what;
        // The null test comes first because an absent mark has no entry to read.
        EXPECT_EQ(At(13, 1) && At(13, 1)->text == "^", c.up != 0) << c.what;
        EXPECT_EQ(At(13, 10) && At(13, 10)->text == "v", c.down != 0) << c.what;
        EXPECT_EQ(At(13, 0)->text, "T0");
    }
}

TEST_F(HangarReady, TheFocusedSelectionBlinksAndDisabledRowsAreDimmed)
{
    Column(1, 4);
    g_hangarMenuCursor[1] = 1;
    g_hangarMenuItemDisabled[1][2] = 1;
    // The wide form goes with bit 0x20 of the time: set in 0x20 and 0x60, clear in 0x1F and 0x40.
    // At level 0 this column has no focus, so its selection stays wide even at time 0 and its
    // title falls back to 54.
    struct Case {
        int32_t level;
        uint32_t time;
        const char *selected;
        uint8_t title;
    } cases[] = {
        {1, 0x20, "> r1 <", 58}, {1, 0x1F, ">r1<", 58},   {1, 0x40, ">r1<", 58},
        {1, 0x60, "> r1 <", 58}, {0, 0x00, "> r1 <", 54},
    };
    for (const Case &c : cases) {
        lines.clear();
        g_hangarMenuLevel = c.level;
        g_gameTime = c.time;
        Hangar_DrawMenuColumn(1, 2);
        EXPECT_EQ(At(15, 3)->text, c.selected) << "time " << c.time << " level " << c.level;
        EXPECT_EQ(At(15, 3)->colour, 58);
        EXPECT_EQ(At(15, 0)->colour, c.title);
        EXPECT_EQ(At(15, 4)->colour, 45) << "a disabled row";
        EXPECT_EQ(At(15, 2)->colour, 54);
    }
    g_inHangarReady = 0;  // the HUD's MFD pages in flight mark no selection
    lines.clear();
    Hangar_DrawMenuColumn(1, 2);
    EXPECT_EQ(At(15, 3)->text, "r1");
    EXPECT_EQ(At(15, 0)->colour, 54);
    g_hangarMenuItemDisabled[1][2] = 0;
}

// The course's columns: the right one marks its selection only for the mode and craft rows and
// shows the descriptions unmarked; the left one is unmarked while the modes are being chosen.
TEST_F(HangarReady, TheCourseColumnsMarkOnlyTheirChoices)
{
    g_obstacleCourseModeActive = 1;
    Column(0, 7);
    Column(1, 8);
    g_hangarMenuCursor[1] = 2;
    // Left row 0 takes the mark off the right column. At level 1, row 3 loses the left mark while
    // row 5 keeps it.
    struct Case {
        int32_t left_row, level;
        int left_marked, right_marked;
    } cases[] = {{3, 0, 1, 1}, {5, 1, 1, 1}, {0, 0, 1, 0}, {3, 1, 0, 1}};
    for (const Case &c : cases) {
        lines.clear();
        g_hangarMenuCursor[0] = c.left_row, g_hangarMenuLevel = c.level;
        g_gameTime = 0x20;
        Hangar_DrawMenuColumn(0, 1);
        Hangar_DrawMenuColumn(1, 2);
        // Both blink forms begin with '>', so the first character tells marked from unmarked
        // whatever the phase.
        EXPECT_EQ(At(13, 2 + c.left_row)->text[0] == '>', c.left_marked) << c.left_row << "/" << c.level;
        EXPECT_EQ(At(15, 4)->text[0] == '>', c.right_marked) << c.left_row << "/" << c.level;
    }
    g_obstacleCourseModeActive = 0;
}

TEST_F(HangarReady, TheCommandPaneShowsTheNameAndLoadout)
{
    // Static, so the pointers placed in the global name table stay valid until the old ones are
    // put back.
    static std::string names[16];
    const char *saved[16];
    for (int32_t i = 0; i < 16; i++) {
        saved[i] = g_strWarheadNames[i];
        names[i] = "W" + std::to_string(i);
        g_strWarheadNames[i] = names[i].c_str();
    }
    ModelDef *d = &g_modelDefs[DEF_ROW];
    d->launcher_first[0] = 2, d->launcher_last[0] = 3;
    d->launcher_first[1] = 4, d->launcher_last[1] = 40;  // past the hardpoints: stops at the 16th
    // Launcher 0 sums hardpoints 2 and 3, so counts 3 and 4 print as 7, padded to four places.
    // Type 293 takes name 7 and 294 name 8, while 400 falls back to string 16. With both systems
    // loaded, the second prints above the first, and its 9 rounds on hardpoint 15 show that the
    // last hardpoint is counted.
    struct Case {
        const char *what;
        uint16_t warheads[2];
        uint8_t counts[3];  // in launchers 2, 3 and 15
        uint8_t beam, countermeasures;
        std::vector<std::string> want;  // the lines at y 16, ph - 2h and ph - h
    } cases[] = {
        {"no beam and no countermeasures", {293, 0}, {3, 4, 0}, 0, 0, {"m37Fang", "", "W7:   7"}},
        {"an object type outside the names", {400, 0}, {1, 0, 0}, 0, 0, {"m37Fang", "", "m16:   1"}},
        {"beam and countermeasures", {0, 0}, {0, 0, 0}, 2, 3, {"m37Fang", "m0m13", "m1item"}},
        {"both systems", {293, 294}, {5, 6, 9}, 0, 0, {"m37Fang", "W8:   9", "W7:  11"}},
    };
    for (const Case &c : cases) {
        lines.clear();
        CraftRecord *k = Craft();
        // Clears every hardpoint, so rounds from the case before cannot enter the sums.
        memset(k->weapon, 0, sizeof k->weapon);
        k->warheadTypes[0] = c.warheads[0], k->warheadTypes[1] = c.warheads[1];
        k->weapon[2].ammunition = c.counts[0], k->weapon[3].ammunition = c.counts[1];
        k->weapon[15].ammunition = c.counts[2];
        k->beamKind = c.beam, k->countermeasureType = c.countermeasures;
        Hangar_DrawReadyCommandPanel();
        const int32_t ph = g_hudCmdPanelHeight;
        EXPECT_EQ(Text(10, 16), c.want[0]) << c.what;
        EXPECT_EQ(Text(10, ph - 2 * LINE_H), c.want[1]) << c.what;
        EXPECT_EQ(Text(10, ph - LINE_H), c.want[2]) << c.what;
        EXPECT_EQ(Text(10, 0), "") << "no carrier line without a carrier";
        // The name, the bottom line and, when wanted, the one above it: a row drawn anywhere else
        // in the panes would raise the count.
        EXPECT_EQ(lines.size(), 1 + (c.want[1].empty() ? 0u : 1u) + 1) << c.what;
    }
    for (int32_t i = 0; i < 16; i++) g_strWarheadNames[i] = saved[i];
}

// The carrier's warnings speak once an entry however many frames show them.
TEST_F(HangarReady, TheCarrierLineWarnsOnce)
{
    mission_group(1, 1, 0);
    CraftRecord *carrier = group_craft(5, 1, 135);
    // Four bytes take in the terminating zero.
    memcpy(g_missionFlightGroups[1].name, "Ark", 4);
    table[5].flightGroup = 1;
    g_hangarSourceObjIdx = 5;
    // Damage of 50 out of 100 is enough for the hull warning and 49 is not. Leaving and arriving
    // change the line but speak nothing.
    struct Case {
        const char *what;
        int32_t damage, strength, shields;
        uint8_t state;
        const char *line;
        int32_t voice;
    } cases[] = {
        {"at exactly half its hull", 50, 100, 100, 0, "m8", 2640},
        {"both shields down", 10, 100, 0, 0, "Ark m9 m10", 2639},
        {"leaving", 10, 100, 100, 5, "Ark m2", 0},
        {"arriving", 10, 100, 100, 7, "Ark m3", 0},
        {"hull below half and shields up", 49, 100, 100, 0, "", 0},
    };
    for (const Case &c : cases) {
        // Both flags are cleared to make each case a fresh entry; a flag left set would keep its
        // warning silent.
        g_hangarEvacuateWarningPlayed = g_hangarHullDamageWarningPlayed = 0;
        carrier->hullDamage = c.damage, carrier->hullStrength = c.strength;
        carrier->shieldBank[0] = carrier->shieldBank[1] = c.shields;
        carrier->state = c.state;
        sounds_played_count = 0;
        for (int frame = 0; frame < 20; frame++) {
            // The text is cleared every frame or it would pile up twenty times over, while the
            // sound count runs on through all the frames so that a repeated warning shows.
            lines.clear();
            Hangar_DrawReadyCommandPanel();
        }
        EXPECT_EQ(Text(10, 0), c.line) << c.what;
        if (c.line[0]) {
            const Line &carrier_line = lines[std::make_pair(10, 0)];
            EXPECT_EQ(carrier_line.colour, 74) << c.what;
        }
        int32_t spoken = 0;
        // Counts just the two warning voices, so another sound would not pass for a repeat.
        for (int32_t k = 0; k < sounds_played_count; k++)
            spoken += sounds_played[k] == 2639 || sounds_played[k] == 2640;
        EXPECT_EQ(spoken, c.voice ? 1 : 0) << c.what;
        if (c.voice) {
            EXPECT_EQ(sounds_played[0], c.voice) << c.what;
        }
    }
}

TEST_F(HangarReady, TheCoursePanelListsTenBestTimesInTwoColumns)
{
    // Static because the global tables keep pointing at these strings after the test ends.
    static std::string items[50], titles[12];
    for (int32_t k = 0; k < 50; k++) items[k] = "i" + std::to_string(k), g_strHangarMenuItems[k] = items[k].c_str();
    for (int32_t k = 0; k < 12; k++) titles[k] = "t" + std::to_string(k), g_strHangarMenuTitles[k] = titles[k].c_str();
    static YardHighScoreTable t;
    memset(&t, 0, sizeof t);
    for (int32_t e = 0; e < 10; e++) {
        // Entry 5 gives 60 * 6 + 5 = 365 seconds, shown as 6:05 for place 6 at the head of the
        // second column.
        t.times[2][e] = 60 * (e + 1) + e;  // 1:00, 2:01, ..., 10:09
        snprintf(t.names[2][e], YARD_SCORE_NAME_BYTES, "P%d", (int)e);
    }
    g_yardCurrentCraftScoreTable = &t;
    g_yardChallengeMode = 2;
    g_yardFinishPlacementResultCode = 7;
    g_flightFontLineHeight = 8;  // the panel's line: the font's height + 1 on this path
    Hangar_DrawObstacleCourseStatusPanel();
    const int32_t h = 9;
    EXPECT_EQ(Text(10, 18), "i42") << "mode 2's name";
    EXPECT_EQ(Text(10, 18 + h), "Fang");
    EXPECT_EQ(Text(10, 18 + 3 * h), "t10");
    // The two columns share their rows: place, time and name of each in turn.
    EXPECT_EQ(Text(10, 18 + 4 * h), "1 1:00P06 6:05P5");
    // Place 10 fills its two-character field, so its time follows with no gap: "10" and "10:09".
    EXPECT_EQ(Text(10, 18 + 8 * h), "5 5:04P41010:09P9");
    // Place 7 shares this row with place 2. The first eight characters, "2 2:01P1", belong to
    // place 2 and keep colour 54; the rest take 58.
    const Line &row = lines[{10, 18 + 5 * h}];
    ASSERT_EQ(row.text, "2 2:01P17 7:06P6");
    for (size_t i = 0; i < row.text.size(); i++)
        EXPECT_EQ(row.colours[i], i < 8 ? 54 : 58) << "place 7 alone is highlighted, character " << i;
    g_yardCurrentCraftScoreTable = nullptr;
    g_yardChallengeMode = 0, g_yardFinishPlacementResultCode = 0;
}

// A whole ready-screen frame on the software path: with the HUD on in the cockpit the capture holds
// the command pane and both MFD panes at their origins and the columns are drawn; with the HUD
// switched off (Ctrl+End) or the external view only the scene is.
TEST_F(HangarReady, TheFrameDrawsThePanesOnlyWithTheHudOnInTheCockpit)
{
    // Closes the capture frame SetUp opened, so that the captures below come from the ready
    // screen's own frames. One is opened again at the end because TearDown closes one.
    QorSnapshotHud_EndClassicFrame();
    g_useHardware3D = 0;
    ASSERT_EQ(open_flight_display(), 1);
    // One 16-bit pixel for each pane pixel, passed on as byte pointers; the vectors must outlive
    // the rendering loop.
    std::vector<uint16_t> command((size_t)g_hudCmdPanelWidth * g_hudCmdPanelHeight);
    std::vector<uint16_t> left((size_t)g_hudMfdPaneWidth * g_hudMfdPaneHeight), right(left.size());
    g_hudCmdTexPixels = (uint8_t *)command.data();
    g_hudMfdLeftTexPixels = (uint8_t *)left.data(), g_hudMfdRightTexPixels = (uint8_t *)right.data();
    Hangar_SetupReadyScene();
    ASSERT_EQ(Hangar_BeginEnterCraft(0xFFFF), 0);
    g_hangarMenuCursor[0] = 3;  // the craft row: the right pane shows the alternatives
    Hangar_BuildMenu(0);
    PlayerRecord *p = &g_players[0];
    struct Case {
        const char *what;
        int hud, external, toggle;
        int panes;
    } cases[] = {
        {"the cockpit", 1, 0, 0, 1},
        {"the HUD switched off", 1, 0, 1, 0},
        {"the external view", 1, 1, 0, 0},
        {"no HUD", 0, 0, 0, 0},
    };
    static QorSnapshotHud hud;
    for (const Case &c : cases) {
        p->hud.hudOn = (uint8_t)c.hud;
        // This case starts with the HUD on and turns it off through the key handler. The keys are
        // released afterwards so that the chord does not carry into the next case.
        if (c.toggle) {
            input_devices::hold_keys({SDL_SCANCODE_LCTRL});
            input_devices::press_keys({SDL_SCANCODE_LCTRL, SDL_SCANCODE_END});
            Hangar_HandleInput();
            input_devices::release_keys();
            ASSERT_EQ(+p->hud.hudOn, 0) << "Ctrl+End switches the HUD off";
        }
        p->camera.camExternal = (int16_t)c.external;
        lines.clear();
        // Read before drawing, because the capture below overwrites it; `hud` is static and keeps
        // the previous case's value.
        const uint32_t epoch = hud.epoch;
        Hangar_RenderReadyScreen();
        QorSnapshotHud_Capture(&hud);
        // Indexes the captured panes by id. The pointers lead into `hud`, so they hold until the
        // next capture.
        std::map<int32_t, const QorSnapshotHudPane *> panes;
        for (uint16_t i = 0; i < hud.pane_count; i++) panes[hud.panes[i].pane_id] = &hud.panes[i];
        EXPECT_EQ(hud.frame_captured, 1) << c.what << ": the frame is drawn and published";
        EXPECT_GT(hud.epoch, epoch) << c.what;
        EXPECT_EQ(panes.count(10), (size_t)c.panes) << c.what;
        EXPECT_EQ(panes.count(13), (size_t)c.panes) << c.what;
        EXPECT_EQ(panes.count(15), (size_t)c.panes) << c.what;
        EXPECT_EQ(!lines.empty(), c.panes != 0) << c.what;
        // Without panes the lookups below would insert null pointers and read through them.
        if (!c.panes) continue;
        // The origin is checked against the placed globals and against the plain arithmetic: the
        // command pane at (200, 400), the left pane at (0, 360) and the right at (440, 360).
        EXPECT_EQ(panes[10]->x, g_hudCmdPanelOriginX);
        EXPECT_EQ(panes[10]->x, (640 - 240) / 2);
        EXPECT_EQ(panes[10]->y, 480 - 80);
        EXPECT_EQ(panes[13]->x, 0);
        EXPECT_EQ(panes[13]->y, 480 - 120);
        EXPECT_EQ(panes[15]->x, 640 - 200);
        EXPECT_EQ(panes[15]->y, 480 - 120);
        EXPECT_EQ(panes[15]->width, 200);
        EXPECT_EQ(Text(10, 16), "m37Fang");
    }
    close_flight_display();
    QorSnapshotHud_BeginClassicFrame();
}

}  // namespace
