// The MFD pages and the wingman command menu over a small world: which craft take which menu
// slots, the orders they receive, the page cycling, and the texts and orders of the goals, log,
// craft list, damage and film pages.
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "flight/flight_input.h"
#include "flight/flight_palette.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "gamedata/model/model_def.h"
#include "gamedata/string_table.h"
#include "hangar/yard.h"
#include "hud/mfd.h"
#include "support/flight_world.h"
#include "support/game_strings.h"

namespace {

using namespace flight_world;

// GROUP is the flight group the player's craft belong to and UNIT the unit tag it carries. UNIT
// also indexes g_missionGlobalUnitCraftCount, and one case uses UNIT + 1 to put a craft outside
// the player's unit.
enum { UNIT = 3, GROUP = 0 };

// Builds the world for player 0's command menu. A case calls Group first, then Own and Craft to
// fill object slots, then Mfd_UpdateCommandMenuTargets, and only after that do Menu and Slots show
// the new placing.
class MfdMenuTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        open_world();
        Mission_SetActiveRegionObjectRanges(0);
        // These two arrays are cleared by hand so that unit counts and formation places set by one
        // case cannot show up in the next.
        memset(g_missionGlobalUnitCraftCount, 0, sizeof g_missionGlobalUnitCraftCount);
        memset(g_mfdCraftCommandExtra, 0, sizeof g_mfdCraftCommandExtra);
    }
    void TearDown() override { reset_globals(); }
    // The player's group: `per_wave` craft a wave, `waves` further waves, `unit` craft in the unit.
    static FlightGroup *Group(int32_t per_wave, int32_t waves, int32_t unit)
    {
        FlightGroup *g = mission_group(GROUP, 1, 0);
        // Four bytes take the terminating zero along with the three letters.
        memcpy(g->name, "Red", 4);
        g->craftCount = (uint8_t)per_wave, g->waveCount = (uint8_t)waves, g->unitTag = UNIT;
        // The unit count is given apart from the craft really placed: a case may claim a unit of
        // eight and put only the four craft of its second wave into the world.
        g_missionGlobalUnitCraftCount[UNIT] = (uint16_t)unit;
        return g;
    }
    // Puts a craft of GROUP into the object slot. The slot and the number are independent, so a
    // case can show that menu places follow the number and not the object order.
    static CraftRecord *Craft(int32_t slot, int32_t number)
    {
        CraftRecord *c = group_craft(slot, GROUP);
        c->craftNumber = (uint8_t)number;
        c->displayNumber = number;
        return c;
    }
    // The local player flies the craft in the slot, numbered `number`.
    static PlayerRecord *Own(int32_t slot, int32_t number)
    {
        // The craft must have its number and group before the menu is updated; ownerPlayer 0 then
        // ties the object to the player whose menu is examined.
        Craft(slot, number);
        PlayerRecord *p = fly(slot);
        table[slot].ownerPlayer = 0;
        p->flightGroup = GROUP;
        return p;
    }
    static PlayerCommandMenu *Menu() { return Mfd_CommandMenu(0); }
    // Reads the menu as object numbers. An unoccupied slot gives -1 whatever its slotObject holds,
    // because 0 or a leftover number there would look like a real craft.
    static std::vector<int32_t> Slots()
    {
        std::vector<int32_t> v;
        for (int32_t k = 0; k < MFD_COMMAND_SLOTS; ++k)
            v.push_back(Menu()->slotOccupied[k] ? Menu()->slotObject[k] : -1);
        return v;
    }
};

// A craft's menu slot comes from its number within its wave: with four craft a wave, number 5 in
// the second wave lands on 5 - 4 = 1. A number already taken moves on to the next free slot, and
// numbers beyond slot 6 are left out.
TEST_F(MfdMenuTest, CraftTakeTheSlotsOfTheirNumbers)
{
    struct Case {
        const char *what;
        int32_t per_wave, waves, unit;
        std::vector<int32_t> numbers;  // of the craft in slots 1, 2, ...; the player flies the first
        std::vector<int32_t> want;     // object per menu slot 0-6, -1 empty
    } cases[] = {
        {"eight craft in one wave leave 7 and 8 out", 8, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8}, {-1, 1, 2, 3, 4, 5, 6}},
        {"the second wave of four in a unit of eight shows as 1-4", 4, 1, 8, {5, 6, 7, 8}, {-1, 1, 2, 3, 4, -1, -1}},
        {"two craft numbered 1 take slots 1 and 2", 4, 0, 4, {1, 1, 3}, {-1, 1, 2, 3, -1, -1, -1}},
        {"number 0 counts as 1", 4, 0, 4, {2, 0}, {-1, 2, 1, -1, -1, -1, -1}},
        {"a first-wave craft renumbered to 0 takes slot 0", 4, 1, 8, {5, 4}, {2, 1, -1, -1, -1, -1, -1}},
    };
    for (const Case &k : cases) {
        // The world is opened anew for each case, since the eight craft of the first would
        // otherwise still compete for slots in the smaller ones.
        SetUp();
        Group(k.per_wave, k.waves, k.unit);
        for (size_t i = 0; i < k.numbers.size(); ++i) {
            // Object slots start at 1, so craft i sits in slot i + 1, and the expected object
            // numbers are counted the same way.
            if (i == 0)
                Own(1, k.numbers[0]);
            else
                Craft((int32_t)i + 1, k.numbers[i]);
        }
        Mfd_UpdateCommandMenuTargets();
        EXPECT_EQ(Slots(), k.want) << k.what;
        int32_t placed = 0;
        // craftCount must equal the occupied slots, not the size of the group: eight craft in one
        // wave give 6. The unary plus here and in later checks promotes narrow fields to int, so
        // that a failure prints a number and not a character.
        for (int32_t s : k.want) placed += s >= 0;
        EXPECT_EQ(+Menu()->craftCount, placed) << k.what;
    }
}

TEST_F(MfdMenuTest, TheOwnCraftRowAndOtherUnitsCraft)
{
    // The player sits in object 5 with number 3 and the wingman in object 6 with number 1, so menu
    // slot 3 holds object 5 and slot 1 holds object 6.
    Group(4, 0, 4);
    Own(5, 3);
    Craft(6, 1);
    // Number 2 is free in the player's own unit, so this craft would fill slot 2 if the menu
    // looked at numbers alone.
    group_craft(7, 1)->craftNumber = 2;  // another group, another unit
    mission_group(1, 1, 0)->unitTag = UNIT + 1;
    Mfd_UpdateCommandMenuTargets();
    EXPECT_EQ(Slots(), (std::vector<int32_t>{-1, 6, -1, 5, -1, -1, -1}));
    EXPECT_EQ(+g_players[0].commandMenuRowItemCount[3], 6) << "the commanding craft's row has six items";
    EXPECT_EQ(+g_players[0].commandMenuRowItemCount[1], 4);
    // The item argument counts from 0 while the lines and their slots count from 1: item 0 asks
    // for slot 1 and item 1 for slot 2.
    EXPECT_TRUE(Mfd_IsCommandMenuItemAvailable(0, 0, 0)) << "line 1 holds a craft";
    EXPECT_FALSE(Mfd_IsCommandMenuItemAvailable(0, 0, 1)) << "line 2 is empty";
    EXPECT_FALSE(Mfd_IsCommandMenuItemAvailable(0, 0, 7));
    // The craft are all still in the world; only the player's participation changes, so the empty
    // menu must come from that.
    g_players[0].participation = 0;
    Mfd_UpdateCommandMenuTargets();
    EXPECT_EQ(+Menu()->craftCount, 0) << "a player not flying commands nobody";
}

// Formation places are dealt out in menu slot order, which differs here from object order, and the
// leader takes no place: slots 1, 3 and 4 get places 1, 2 and 3, not 1, 3 and 4.
TEST_F(MfdMenuTest, FormationPositionsFollowSlotOrderSkippingTheCommandingCraft)
{
    Group(4, 0, 4);
    Own(2, 2);
    Craft(3, 1), Craft(4, 3), Craft(5, 4);
    Mfd_UpdateCommandMenuTargets();
    ASSERT_EQ(Slots(), (std::vector<int32_t>{-1, 3, 2, 4, 5, -1, -1}));
    // The spacing starts at its upper limit, so the step that widens it must leave 10 and the
    // following one that narrows it must give 9.
    crafts[2].formationSpacing = 10;
    PlayerCommandMenu *m = Menu();
    // Items count from 0. Items 1 and 5 choose a formation; 7 and 6 change only the spacing, so
    // the formation stays at the 30 set by item 5. The steps build on one another and their order
    // matters.
    struct Step {
        int32_t item;
        uint8_t formation, spacing;
    } steps[] = {{1, 3, 10}, {5, 30, 10}, {7, 30, 10}, {6, 30, 9}};
    m->row = 7, m->item = 3;
    Mfd_SelectCommandMenuItem(0);
    ASSERT_EQ(+m->row, 30);
    ASSERT_EQ(+m->targetIndex, MFD_COMMAND_ALL_CRAFT);
    for (const Step &s : steps) {
        m->item = (uint8_t)(s.item + 1);
        Mfd_SelectCommandMenuItem(0);
        EXPECT_EQ(+m->row, 30) << "the formation row stays open";
        EXPECT_EQ(+crafts[2].formation, s.formation) << s.item;
        EXPECT_EQ(+crafts[2].formationSpacing, s.spacing) << "spacing stops at 10";
        // The wingman's code is the row plus the item, so the four steps give 31, 35, 37 and 36;
        // the two spacing lines reach the craft as orders too.
        EXPECT_EQ(+crafts[3].playerCommandCode, 30 + s.item);
    }
    EXPECT_EQ(+g_mfdCraftCommandExtra[3].followPlace, 1);
    EXPECT_EQ(+g_mfdCraftCommandExtra[4].followPlace, 2);
    EXPECT_EQ(+g_mfdCraftCommandExtra[5].followPlace, 3);
    EXPECT_EQ(+crafts[2].playerCommandState, 0) << "the commanding craft gets no order";
    EXPECT_EQ(+crafts[4].playerCommandState, 2);
    // The value 0 is the number of the player being followed, not a mark for nobody.
    EXPECT_EQ(+crafts[4].followedPlayer, 0);
    crafts[2].formationSpacing = 0;
    m->item = 7;
    Mfd_SelectCommandMenuItem(0);
    EXPECT_EQ(+crafts[2].formationSpacing, 0) << "spacing stops at 0";
}

// Each row names its craft in its own way: rows 10 and 40 through targetIndex 2, row 2 through the
// row number itself with targetIndex 0. The update has to notice the loss in both forms.
TEST_F(MfdMenuTest, AnOpenRowClosesWhenItsCraftLeaves)
{
    Group(4, 0, 4);
    Own(1, 1);
    Craft(2, 2), Craft(3, 3);
    struct Case {
        uint8_t row, item, target;
        const char *what;
    } cases[] = {{10, 2, 2, "a sub-menu"}, {2, 1, 0, "a craft row"}, {40, 0, 2, "the report-in sub-menu"}};
    for (const Case &k : cases) {
        // The previous case emptied this object, so its type is put back, and the update that
        // follows places the craft in the menu again before a row is opened for it.
        table[2].objectType = 10;
        Mfd_UpdateCommandMenuTargets();
        PlayerCommandMenu *m = Menu();
        m->row = k.row, m->item = k.item, m->targetIndex = k.target;
        // An update with the craft still present comes first; without it, code that closes the row
        // on each update would pass as well.
        Mfd_UpdateCommandMenuTargets();
        EXPECT_EQ(+m->row, k.row) << k.what << " stays while its craft is there";
        // Type 0 marks the object slot as empty, which is how the craft leaves the world here.
        table[2].objectType = 0;
        Mfd_UpdateCommandMenuTargets();
        EXPECT_EQ(+m->row, 0) << k.what;
        EXPECT_EQ(+m->targetIndex, 0) << k.what;
    }
}

TEST_F(MfdMenuTest, TheMainMenuSelectionSkipsEmptyLines)
{
    Group(4, 0, 4);
    Own(1, 1);
    PlayerCommandMenu *m = Menu();
    m->row = 0, m->item = 6;
    Mfd_UpdateCommandMenuTargets();
    EXPECT_EQ(+m->item, 0) << "one craft: the all-craft line gives way to line 1";
    m->item = 6, m->reinforcementsAvailable = 1;
    Mfd_UpdateCommandMenuTargets();
    EXPECT_EQ(+m->item, 8) << "with reinforcements to line 9";
    Craft(2, 4);
    m->item = 1;
    Mfd_UpdateCommandMenuTargets();
    EXPECT_EQ(+m->item, 3) << "from empty line 2 to line 4, the next that holds a craft";
}

// An order to all craft goes through the menu's slots, leaving out the player's own craft and an
// object whose signature no longer matches the one noted when the menu was filled. The radio line
// is logged only if somebody received the order.
TEST_F(MfdMenuTest, AttackOrdersReachValidComputerCraft)
{
    Group(4, 0, 4);
    Own(1, 1);
    Craft(2, 2), Craft(3, 3);
    place(20, 10, 0, 0, 0, 0);
    give_mobile(20)->team = 5;
    PlayerRecord *p = &g_players[0];
    p->target = 20;
    // The menu notes the craft and their signatures here. The signature is changed only
    // afterwards, with no further update, so the order has to find the mismatch itself.
    Mfd_UpdateCommandMenuTargets();
    PlayerCommandMenu *m = Menu();
    m->row = 10, m->targetIndex = MFD_COMMAND_ALL_CRAFT, m->item = 0;
    table[3].signature ^= 1;  // slot reused since it was placed
    g_hudRadioLogCount = 0;
    Mfd_ExecuteCommandMenuSelection(0);
    // Row 10 plus item 0, counted from 0 for this call, gives the code 10.
    EXPECT_EQ(+crafts[2].playerCommandCode, 10);
    EXPECT_EQ(+crafts[2].ai.playerTarget, 20);
    EXPECT_EQ(+crafts[3].playerCommandState, 0) << "a reused slot is skipped";
    EXPECT_EQ(+crafts[1].playerCommandState, 0) << "the player's own craft is not computer-flown";
    ASSERT_EQ(g_hudRadioLogCount, 1);
    EXPECT_EQ(g_hudRadioLog[0].message, 162);
    EXPECT_EQ(g_hudRadioLog[0].plural, 1) << "to all, from the commanding craft";
    EXPECT_EQ(+m->row, 0) << "the menu closes";
    p->target = -1;
    m->row = 10, m->targetIndex = 2, m->item = 0;
    // The order from the first half is wiped, so a state other than 0 afterwards could only come
    // from the second attempt. Craft 2 is a valid receiver, which leaves the missing target as the
    // only reason for silence.
    crafts[2].playerCommandState = 0;
    g_hudRadioLogCount = 0;
    Mfd_ExecuteCommandMenuSelection(0);
    EXPECT_EQ(+crafts[2].playerCommandState, 0) << "no target: nothing";
    EXPECT_EQ(g_hudRadioLogCount, 0) << "nobody ordered: no radio";
}

// One command to all craft must produce a report for each valid wingman and no repeats: object 1
// is the player, object 4 has a changed signature, so 2 and 3 remain.
TEST_F(MfdMenuTest, ReportInForAllCraftRunsOncePerValidSlot)
{
    Group(4, 0, 4);
    Own(1, 1);
    Craft(2, 2), Craft(3, 3), Craft(4, 4);
    crafts[1].systemFlagsWorking = 0xFFFF;  // the radio works
    crafts[1].systemFlags = 0xFFFF;
    Mfd_UpdateCommandMenuTargets();
    table[4].signature ^= 1;
    PlayerCommandMenu *m = Menu();
    m->row = 40, m->targetIndex = MFD_COMMAND_ALL_CRAFT, m->item = 0;
    g_hudRadioLogCount = 0;
    Mfd_ExecuteCommandMenuSelection(0);
    std::vector<int32_t> reported;
    // Reports are the log entries of kind -1. Other entries may be logged by the same command and
    // are passed over, so the check covers just who reported and in what order.
    for (int32_t i = 0; i < g_hudRadioLogCount; ++i)
        if (g_hudRadioLog[i].kind == -1) reported.push_back(g_hudRadioLog[i].slot);
    EXPECT_EQ(reported, (std::vector<int32_t>{2, 3}));
}

// 65536 units of distance make 161 on the display. 62 times that is 9982 and still fits four
// digits; 63 times is 10143 and is held at 9999. The limit must be applied while the value is
// still wide.
TEST_F(MfdMenuTest, OrderLineDistanceIsCappedBeforeTheCut)
{
    EXPECT_EQ(Mfd_OrderLineDistance(0), 0);
    EXPECT_EQ(Mfd_OrderLineDistance(65536), 161);
    EXPECT_EQ(Mfd_OrderLineDistance(65536u * 62), 9982);
    EXPECT_EQ(Mfd_OrderLineDistance(65536u * 63), 9999);
    EXPECT_EQ(Mfd_OrderLineDistance(0xFFFFFFFFu), 9999) << "a far craft does not wrap to a small figure";
    // Cut to 16 bits first, 65688 would become 152, and a very distant craft would read as a near
    // one.
    EXPECT_EQ(Mfd_OrderLineDistance(65536u * 408), 9999) << "408 x 161 = 65,688 would wrap 16 bits";
}

// The same menu line is chosen twice, and only bit 0x200 of the working systems differs. Without
// it the player gets a message and no request; with it the request is left pending.
TEST_F(MfdMenuTest, ReinforcementRequestNeedsAWorkingCraft)
{
    Group(4, 0, 4);
    PlayerRecord *p = Own(1, 1);
    PlayerCommandMenu *m = Menu();
    m->row = 0, m->item = 9;
    g_hudMessageLogCount = 0;
    Mfd_SelectCommandMenuItem(0);
    ASSERT_GE(g_hudMessageLogCount, 1);
    EXPECT_EQ(g_hudMessageLog[0].message, 93);
    EXPECT_EQ(g_hudMessageLog[0].arg[0], 108);
    EXPECT_EQ(g_hudMessageLog[0].arg[1], 94);
    crafts[1].systemFlagsWorking = 0x200;
    g_hudMessageLogCount = 0;
    // Row and item are set again because the first selection may have moved them.
    m->row = 0, m->item = 9;
    Mfd_SelectCommandMenuItem(0);
    EXPECT_EQ(+p->pendingAction, 3);
    EXPECT_EQ(+p->pendingActionTimeout, 1888);
    ASSERT_GE(g_hudMessageLogCount, 1);
    EXPECT_EQ(g_hudMessageLog[0].message, 298);
}

// ---------------------------------------------------------------- pages

TEST_F(MfdMenuTest, PageCyclingSkipsUnavailablePages)
{
    // Cycling steps through the page numbers, wraps at the ends and passes over pages not offered
    // at the moment. Normally that leaves out 0 and 8; the course offers 0 but not 6, and the map
    // view offers 8.
    PlayerRecord *p = &g_players[0];
    p->hud.activeMfdSide = 1;
    struct Case {
        const char *what;
        int course, map;
        int32_t from, direction;
        std::vector<int32_t> want;
    } cases[] = {
        {"forward from 5", 0, 0, 5, 1, {6, 1, 2}},
        {"backward from 1", 0, 0, 1, -1, {6, 5, 4}},
        {"the course skips 6", 1, 0, 5, 1, {0, 1}},
        {"the map view offers 8", 0, 1, 6, 1, {8, 1}},
    };
    for (const Case &k : cases) {
        g_obstacleCourseModeActive = (uint8_t)k.course;
        p->mapViewMode = (uint8_t)k.map;
        p->hud.mfdPageBySide[1] = (uint8_t)k.from;
        // Page 2 is a marker for the saved page. In the map view it must survive the cycling; in
        // the other cases the last page reached replaces it.
        p->hud.savedMfdPageBySide[1] = 2;
        std::vector<int32_t> got;
        for (size_t i = 0; i < k.want.size(); ++i) {
            // Called once for each expected page, so every stop on the way is compared and not
            // just the last.
            Hud_CycleActiveMfdPage(0, k.direction);
            got.push_back(p->hud.mfdPageBySide[1]);
        }
        EXPECT_EQ(got, k.want) << k.what;
        EXPECT_EQ(+p->hud.savedMfdPageBySide[1], k.map ? 2 : k.want.back()) << k.what << ": the saved page";
        EXPECT_EQ(+g_mfdLeftNeedsRedraw, 1);
    }
    g_obstacleCourseModeActive = 0;
    p->mapViewMode = 0;
    p->hud.activeMfdSide = 2;
    // Both flags are cleared because the loop left the left one set, which would hide whether this
    // step on side 2 touches it.
    g_mfdLeftNeedsRedraw = g_mfdRightNeedsRedraw = 0;
    p->hud.mfdPageBySide[2] = 3;
    Hud_CycleActiveMfdPage(0, 1);
    EXPECT_EQ(+p->hud.mfdPageBySide[2], 4);
    EXPECT_EQ(+g_mfdLeftNeedsRedraw, 0) << "only the active side";
    EXPECT_EQ(+g_mfdRightNeedsRedraw, 1);
    EXPECT_FALSE(Hud_IsMfdPageAvailable(0, 9));
}

// The pages drawn on the hardware path through a recording character callback: the text of
// each line by its cursor row, with the colour and background of its first character.
class MfdPageTest : public MfdMenuTest {
   protected:
    // What was drawn on one cursor row. The first character's colours stand for the line; the full
    // list is for texts that change colour midway.
    struct Line {
        std::string text;
        uint8_t colour, background;
        std::vector<uint8_t> colours;  // of every character
    };
    // Static because the drawing callback is a plain function without an object. The map is
    // ordered by cursor row, so walking it reads the pane from top to bottom, and text of both
    // panes at the same height runs together into one line.
    static inline std::map<int32_t, Line> lines;
    int32_t (*savedDraw)(uint8_t) = nullptr;
    int32_t savedHardware = 0;
    int16_t savedPane[2] = {};
    uint8_t savedLineHeight = 0;
    float savedScale = 0;
    int32_t savedScreen[2] = {};
    // Stands in for the character drawing: it reads the cursor row and current colours from the
    // text globals and appends to that row.
    static int32_t Record(uint8_t c)
    {
        Line &l = lines[g_flightCursorY];
        if (l.text.empty()) l.colour = g_flightTextColorIndex, l.background = g_flightTextBgColor;
        l.text += (char)c;
        l.colours.push_back(g_flightTextColorIndex);
        return 1;
    }
    // Runs the base set-up first, then saves each global before replacing it, so that TearDown can
    // put back the same values. The fixed pane and font sizes make row positions and line counts
    // predictable.
    void SetUp() override
    {
        MfdMenuTest::SetUp();
        savedDraw = g_flightDrawCharFn, savedHardware = g_useHardware3D;
        savedPane[0] = g_hudMfdPaneWidth, savedPane[1] = g_hudMfdPaneHeight;
        savedLineHeight = g_flightFontLineHeight, savedScale = g_flightHudScaleFactor;
        g_flightDrawCharFn = Record;
        g_useHardware3D = 1;
        g_hudMfdPaneWidth = 400, g_hudMfdPaneHeight = 120;
        g_flightFontLineHeight = 8, g_flightHudScaleFactor = 1.0f;
        savedScreen[0] = g_screenWidth, savedScreen[1] = g_screenHeight;
        g_screenWidth = 640, g_screenHeight = 480;  // the clip rectangle stays inside the screen
        lines.clear();
    }
    void TearDown() override
    {
        g_flightDrawCharFn = savedDraw, g_useHardware3D = savedHardware;
        g_hudMfdPaneWidth = savedPane[0], g_hudMfdPaneHeight = savedPane[1];
        g_flightFontLineHeight = savedLineHeight, g_flightHudScaleFactor = savedScale;
        g_screenWidth = savedScreen[0], g_screenHeight = savedScreen[1];
        // A key or text mode left set would act on the next page drawn, so they are cleared before
        // the base fixture resets the world.
        g_currentActionKey = 0;
        FlightText_SetWordWrap(0);
        FlightText_SetClearLineBackground(0);
        MfdMenuTest::TearDown();
    }
    static std::vector<std::string> Texts()
    {
        std::vector<std::string> v;
        for (const auto &l : lines) v.push_back(l.second.text);
        return v;
    }
    // Turns a colour code letter into the palette index that Record stores, so expectations can be
    // written as letters.
    static uint8_t Colour(char code) { return FlightText_ColorIndexForCode((uint8_t)code); }
};

// A string table entry replaced for one test and put back after it.
struct TextSwap {
    // The old text is read in the initialiser list, before the body overwrites the entry. The
    // struct has no copy protection: destroying a copy would put the old text back while the
    // original is still in use.
    const char **at, *saved;
    TextSwap(const char **entry, const char *text) : at(entry), saved(*entry) { *entry = text; }
    ~TextSwap() { *at = saved; }
};

// ---------------------------------------------------------------- damage page

TEST_F(MfdPageTest, DamagePageListsDamagedSystemsInQueueOrderAndStepsTheHighlight)
{
    // One craft with ten systems carries the whole sequence; highlight and repair order pass from
    // step to step, so the steps cannot be reordered or run alone.
    Group(4, 0, 4);
    Own(1, 1);
    CraftRecord *c = &crafts[1];
    c->systemFlags = 0xFFFF;
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; ++s) {
        const int16_t full = 100;
        // The value is copied as bytes, which works whatever alignment the record gives the field.
        memcpy(&c->systemHealth[s], &full, sizeof full);
        // System s starts at place s, so the damaged ones are first listed by ascending number.
        c->systemRepairOrder[s] = (uint8_t)s;
    }
    static const char *names[] = {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "Damage"};
    std::vector<TextSwap> swaps;
    // Space for all twelve swaps is reserved up front. If the vector had to grow, it would copy
    // the elements and destroy the old ones, and their destructors would restore the original
    // texts too early.
    swaps.reserve(12);
    for (int32_t i = 0; i < 11; ++i) swaps.emplace_back(&g_strDamageSystemNames[i], names[i]);
    swaps.emplace_back(&g_strMfdStrings[17], "All systems go");
    g_players[0].hud.activeMfdSide = 1;
    // With -1 nothing is highlighted, so the first draw with damage has to choose the head of the
    // queue itself.
    g_damageMfdSelectedSystemId = -1, g_damageMfdDamagedSystemCountCached = 0;
    Damage_DisplayMfdPage(1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"All systems go"})) << "nothing damaged";
    const int16_t out = 0;
    // The countdowns are in seconds: 65 shows as 01:05 and 10 as 00:10. System 7 is damaged like
    // the others but loses its fitted flag below, so its 125 must not appear.
    const struct {
        int32_t system;
        uint16_t countdown;
    } hits[] = {{2, 65}, {5, 10}, {7, 125}};
    for (const auto &h : hits) {
        memcpy(&c->systemHealth[h.system], &out, sizeof out);
        memcpy(&c->systemRepairTime[h.system], &h.countdown, sizeof h.countdown);
    }
    c->systemFlags = (uint16_t)(0xFFFF & ~g_subsystemIdToFlag[7]);  // 7 not fitted: not listed
    // Key 167 moves to the next system, 166 to the previous one and 193 puts the highlighted one
    // first. From 2, previous wraps to 7, which is not fitted, and goes on to 5; next from 5 meets
    // 7 and stays. Moving 5 to the front then lists S5 before S2.
    struct Step {
        const char *what;
        uint16_t key;
        int32_t players, select;  // select: the highlight set before the draw, -1 left
        int32_t selected;
        std::vector<std::string> want;
    } steps[] = {
        {"first draw: the head takes the highlight", 0, 1, -1, 2, {"Damage", "S201:05", "S500:10"}},
        {"next", 167, 1, -1, 5, {"Damage", "S201:05", "S500:10"}},
        {"next tries once: the answer 7 is not fitted", 167, 1, -1, 5, {"Damage", "S201:05", "S500:10"}},
        {"previous", 166, 1, -1, 2, {"Damage", "S201:05", "S500:10"}},
        {"previous asks on past the unfitted 7", 166, 1, -1, 5, {"Damage", "S201:05", "S500:10"}},
        {"repair first", 193, 1, -1, 5, {"Damage", "S500:10", "S201:05"}},
        {"next does nothing in multiplayer", 167, 2, -1, 5, {"Damage", "S500:10", "S201:05"}},
        {"repair first neither", 193, 2, 2, 2, {"Damage", "S500:10", "S201:05"}},
        {"nor on the side without the keys", 193, 1, 2, 2, {"Damage", "S500:10", "S201:05"}},
    };
    g_mfdLeftNeedsRedraw = 1;
    for (const Step &k : steps) {
        lines.clear();
        g_currentActionKey = k.key;
        g_flightPlayerCount = k.players;
        // The label decides the active side: a text starting with "nor" makes side 2 active while
        // page 1 is drawn. Rewording that label would change what the step checks.
        g_players[0].hud.activeMfdSide = strncmp(k.what, "nor", 3) ? 1 : 2;
        if (k.select >= 0) g_damageMfdSelectedSystemId = (int16_t)k.select;
        Damage_DisplayMfdPage(1);
        EXPECT_EQ(Texts(), k.want) << k.what;
        EXPECT_EQ(+g_damageMfdSelectedSystemId, k.selected) << k.what;
        for (const auto &l : lines) {
            if (l.second.text == "Damage") continue;
            // The first two characters of a row are the system's name, S and one digit, so
            // "S500:10" belongs to system 5.
            const int selected = l.second.text.compare(0, 2, "S" + std::to_string(k.selected)) == 0;
            EXPECT_EQ(+l.second.background, selected ? 51 : +g_flightColorEscapeBypassChar)
                << k.what << ": " << l.second.text;
            EXPECT_EQ(+l.second.colour, +Colour(selected ? 'F' : 'J')) << k.what << ": the hardware highlight";
        }
    }
    g_flightPlayerCount = 1;
    EXPECT_EQ(+lines.begin()->second.colour, +Colour('F')) << "the title";
}

// ---------------------------------------------------------------- goals page

// The software path keeps the drawn pane and draws again only when something forces it: a
// scroll key, the page switch, a changed count, status or score, or the 472-tick refresh.
TEST_F(MfdPageTest, GoalsPageRedrawsOnKeysChangesAndTheRefreshTimer)
{
    // Holds one 16-bit value per pixel and is sized before the pane height is lowered to 30, so it
    // is larger than the drawing needs. The global points into this local vector and has to be put
    // back before the test ends.
    std::vector<uint16_t> pane((size_t)g_hudMfdPaneWidth * g_hudMfdPaneHeight);
    uint8_t *saved_pixels = g_hudMfdLeftTexPixels;
    g_hudMfdLeftTexPixels = (uint8_t *)pane.data();
    g_useHardware3D = 0;
    g_hudMfdPaneHeight = 30;  // three lines of 10
    PlayerRecord *p = fly(1);
    p->team = 0, p->hud.activeMfdSide = 1;
    g_missionHeader.flightGroupCount = 4;
    for (int32_t fg = 0; fg < 4; ++fg) {  // four failed primary goals: a title and four lines
        FlightGroupGoal *goal = &g_missionFlightGroups[fg].goals[0];
        memset(goal, 0, sizeof *goal);
        goal->conditionKind = 2, goal->enabledForTeam[0] = 1;
        g_missionFgStats[fg].inPlay = 1;
        g_missionFgStats[fg].goalState[0][0] = 2;
    }
    // Timer 7 of player 0 counts down to the next forced redraw. The steps set it by hand, as
    // nothing here lets time pass.
    uint16_t *timer = &g_playerFlightTransientTimers[0][7];
    // Each step sets its inputs, but the scroll position and the remembered score carry over. With
    // five lines and three visible, scrolling down is allowed while top is at most 2, so it ends
    // at 3. Once the score is 10 the later steps keep it, because going back would count as a
    // change and force a draw.
    struct Step {
        const char *what;
        uint16_t key, timer;
        int32_t switched, score;
        int drawn;
        int32_t top;
        uint16_t timer_after;
    } steps[] = {
        {"the page switch draws", 0, 100, 1, 0, 1, 0, 100},
        {"nothing changed: only the kept pane", 0, 100, 0, 0, 0, 0, 100},
        {"the refresh timer ran out", 0, 0, 0, 0, 1, 0, 472},
        {"kept again", 0, 472, 0, 0, 0, 0, 472},
        {"scroll down", 167, 472, 0, 0, 1, 1, 472},
        {"scroll down", 167, 472, 0, 0, 1, 2, 472},
        {"scroll down while top <= 5 - 3", 167, 472, 0, 0, 1, 3, 472},
        {"scroll down stops", 167, 472, 0, 0, 0, 3, 472},
        {"scroll up", 166, 472, 0, 0, 1, 2, 472},
        {"a score change", 0, 472, 0, 10, 1, 2, 472},
        {"the page switch starts at the top", 0, 472, 1, 10, 1, 0, 472},
        {"scroll up stops at 0", 166, 472, 0, 10, 0, 0, 472},
    };
    for (const Step &k : steps) {
        lines.clear();
        g_currentActionKey = k.key;
        *timer = k.timer;
        g_mfdLeftNeedsRedraw = (uint8_t)k.switched;
        p->score = k.score;
        Mfd_DrawMissionGoalsPage(1);
        // Characters reach the recorder only when the page is really redrawn, so an empty map
        // means the kept pane was used.
        EXPECT_EQ(!lines.empty(), k.drawn) << k.what;
        EXPECT_EQ(g_mfdGoalsLeftScrollTop, k.top) << k.what;
        EXPECT_EQ(+*timer, k.timer_after) << k.what;
    }
    // The last step left the timer at 472, the score at 10 and the redraw flag at 0, so the key is
    // the only thing that could cause a draw.
    p->hud.activeMfdSide = 2;
    g_currentActionKey = 166;
    lines.clear();
    Mfd_DrawMissionGoalsPage(1);
    EXPECT_TRUE(lines.empty()) << "a key on the other side neither scrolls nor draws";
    g_hudMfdLeftTexPixels = saved_pixels;
    // The goals sit in mission globals, so they are taken out again along with the group count.
    for (int32_t fg = 0; fg < 4; ++fg) {
        memset(&g_missionFlightGroups[fg].goals[0], 0, sizeof(FlightGroupGoal));
        g_missionFgStats[fg].inPlay = 0, g_missionFgStats[fg].goalState[0][0] = 0;
    }
    g_missionHeader.flightGroupCount = 0;
    *timer = 0;
}

// A genus or family subject names its converted entry of the string file's tables; a subject
// beyond the conversions, or a genus the file has no name for, writes no subject text.
TEST_F(MfdPageTest, GenusAndFamilySubjectsNameTheirConvertedEntries)
{
    // The loaded strings read as their table name and index, so the text drawn shows which entry
    // was looked up.
    velmora_test::GameStrings strings({});
    ASSERT_TRUE(strings.loaded);
    // The subject is not the table index: genus subject 2 names entry 3, 4 names entry 2 and 7
    // names entry 9. An empty text stands for a subject without a name.
    const struct {
        int16_t type;
        uint16_t subject;
        const char *subject_text;  // the line's start
    } cases[] = {
        {3, 0, "ShipGenus 0: "},
        {3, 2, "ShipGenus 3: "},
        {3, 4, "ShipGenus 2: "},
        {3, 7, "ShipGenus 9: "},
        {3, 8, ""},  // genus 17: beyond the file's seventeen names
        {3, 10, ""},
        {3, 11, ""},
        {3, 255, ""},
        {4, 0, "ShipFamily 0: "},
        {4, 1, "ShipFamily 1: "},
        {4, 2, "ShipFamily 2: "},
        {4, 3, ""},
    };
    for (const auto &k : cases) {
        lines.clear();
        // The goal line is written directly and not through its page, so the clip rectangle and
        // cursor are set here; the cursor at 0 is why the text is found in lines[0].
        FlightText_SetClipRect(0, 0, 400, 120);
        FlightText_SetCursor(0, 0);
        goals_outputgoal(k.subject, 2, k.type, 4, 0, 0, nullptr, -1, 1);
        const std::string text = lines[0].text;
        EXPECT_EQ(text.substr(0, strlen(k.subject_text)), k.subject_text)
            << "type " << k.type << " subject " << k.subject;
        // Comparing with an empty start succeeds for any text, so the unnamed subjects need these
        // two checks to show that neither a name nor a lone separator was written.
        if (!k.subject_text[0]) {
            EXPECT_EQ(text.find("Ship"), std::string::npos) << "type " << k.type << " subject " << k.subject;
            EXPECT_NE(text.substr(0, 2), ": ") << "no separator without a name";
        }
    }
}

// In the obstacle course page 1 of each MFD is the course menu column of its side, filled and
// drawn by the hangar's routines: the descriptions' title and the mode's eight lines, no goals.
TEST_F(MfdPageTest, TheCourseShowsItsMenuColumnInPlaceOfTheGoals)
{
    velmora_test::GameStrings strings({});
    ASSERT_TRUE(strings.loaded);
    PlayerRecord *p = fly(1);
    // Both panes are shown on page 1, so one update draws both columns.
    p->hud.leftMfdShown = p->hud.rightMfdShown = 1;
    p->hud.mfdPageBySide[1] = p->hud.mfdPageBySide[2] = 1;
    // With eight descriptions per mode, mode 2 begins at entry 2 x 8 = 16, the text looked for
    // below.
    g_yardChallengeMode = 2;
    // The run outside the course comes first with the same set-up, showing that the goals text
    // would appear if the course did not replace it.
    for (int course : {0, 1}) {
        lines.clear();
        g_obstacleCourseModeActive = (uint8_t)course;
        Hud_UpdateMfdPages();
        int goals_text = 0, title = 0, descriptions = 0;
        // The counts are of rows, not of occurrences: a title drawn by both columns at the same
        // height merges into one row and counts once.
        for (const auto &l : lines) {
            goals_text += l.second.text.find("GoalTitles") != std::string::npos;
            title += l.second.text.find("HangarMenuTitles 9") != std::string::npos;
            descriptions += l.second.text.find("ObstacleCourseDescs 16") != std::string::npos;
        }
        if (course) {
            EXPECT_EQ(goals_text, 0) << "no goals text in the course";
            EXPECT_EQ(title, 1) << "both columns' titles on the same line";
            EXPECT_EQ(descriptions, 1) << "mode 2's first description";
            EXPECT_EQ(g_hangarMenuItemCount[0], 8);
            EXPECT_EQ(g_hangarMenuItemCount[1], 8);
        } else {
            EXPECT_EQ(title, 0);
            EXPECT_GT(goals_text, 0) << "outside the course the goals page shows its status line";
        }
    }
    g_obstacleCourseModeActive = 0;
    g_yardChallengeMode = 0;
}

// ---------------------------------------------------------------- message log page

TEST_F(MfdPageTest, LogPageBracketsStepTheColourAndAPeriodEndsTheText)
{
    // The records are static and keep their contents between runs, hence the clearing before the
    // page is pointed at them.
    static FlightMessage log[MESSAGE_LOG_RECORDS];
    memset(log, 0, sizeof log);
    FlightMessage *saved = g_messageLogRecords;
    g_messageLogRecords = log;
    fly(1)->hud.activeMfdSide = 1;
    g_missionHeader.missionKind = 0;
    const uint8_t B = Colour('B'), J = Colour('J'), N = Colour('N');
    // The first byte, if it is a low code, picks the colour and is not drawn. An opening bracket
    // lowers the colour by one, a closing one restores it, and neither is drawn. A period is added
    // unless the text already ends in one or in a question mark, so "Go[" gets its period in the
    // lowered colour. In the literals, the letter after \x01 must not be a hex digit, or it would
    // join the escape.
    struct Case {
        const char *text;
        uint16_t side;
        const char *drawn;             // after the stamp
        std::vector<uint8_t> colours;  // of the drawn text
    } cases[] = {
        {"\x01Hold [on]", 1, "Hold on.", {J, J, J, J, J, (uint8_t)(J - 1), (uint8_t)(J - 1), J}},
        {"\x03Ready?", 0, "Ready?", std::vector<uint8_t>(6, N)},
        {"\x06Hm.]", 0, "Hm.", {B, B, B}},
        {"Plain", 0, "Plain.", std::vector<uint8_t>(6, B)},
        {"\x02", 9, ".", {B}},
        {"\x01Go[", 5, "Go.", {Colour('V'), Colour('V'), (uint8_t)(Colour('V') - 1)}},
    };
    const int32_t n = (int32_t)(sizeof cases / sizeof cases[0]);
    for (int32_t i = 0; i < n; ++i) {  // the newest first: record n - 1 - i holds case i
        FlightMessage *m = &log[n - 1 - i];
        snprintf(m->text, sizeof m->text, "%s", cases[i].text);
        m->senderSide = cases[i].side;
        // Seconds fall from 10 with each older message, so the stamp identifies the record that
        // row i came from.
        m->seconds = (uint8_t)(10 - i);
    }
    // The write index names the newest record, n - 1, and the page walks back from there.
    g_messageLogWriteIndex = (uint16_t)(n - 1);
    g_messageLogTotalCount = (uint16_t)n;
    g_mfdMessageLogLeftScrollOffset = 0;
    Mfd_DrawMessageLogPage(1);
    ASSERT_EQ(lines.size(), (size_t)n) << testing::PrintToString(Texts());
    int32_t i = 0;
    for (const auto &l : lines) {
        const Case &k = cases[i];
        char stamp[8];
        // The case was fetched before this line advances i, so stamp and case belong to the same
        // row.
        snprintf(stamp, sizeof stamp, "0:%02d", 10 - i++);
        EXPECT_EQ(l.second.text, stamp + std::string(k.drawn)) << k.text;
        // The stamp has four characters, such as 0:10, in the plain colour B whatever the
        // message's own colour.
        std::vector<uint8_t> want(4, B);
        for (uint8_t c : k.colours) want.push_back(c);
        EXPECT_EQ(l.second.colours, want) << k.text;
    }
    g_messageLogRecords = saved;
    g_messageLogWriteIndex = 0xFFFF;
    g_messageLogTotalCount = 0;
}

// ---------------------------------------------------------------- craft lists

TEST_F(MfdPageTest, FriendlyListShowsShieldAndHullOrUnknownForUnidentifiedCraft)
{
    Group(8, 0, 8);
    Own(1, 1);
    const int32_t saved_shield = g_modelDefs[1].shield_strength;
    // The maximum is twice the model's strength because there are two banks: 50 + 50 is 100
    // percent, and banks of 100 each give 200.
    g_modelDefs[1].shield_strength = 50;  // a maximum of 100
    TextSwap none(&g_strComponentStrings[32], "-");
    // The hull is strength less damage in percent: 10 left of 100 shows 10, and damage beyond the
    // strength shows 1. Of 1000 with 999 lost, 0.1 percent is left and 100 is shown. The backslash
    // in the last text keeps two question marks and a slash from being read as a trigraph.
    struct Case {
        const char *what;
        int32_t bank, strength, damage;
        int8_t inspection;
        const char *want;  // shield "/" hull target
        char shield_colour, hull_colour;
    } cases[] = {
        {"full shields", 50, 100, 0, 0, "100/100-", 'F', 'F'},
        {"shields at twice their strength", 100, 100, 0, 0, "200/100-", 'F', 'F'},
        {"hull below 1% shows 100", 10, 1000, 999, 0, "20/100-", 'J', 'N'},
        {"more damage than strength", 0, 100, 120, 0, "0/1-", 'J', 'J'},
        {"a tenth of the hull", 20, 100, 90, 0, "40/10-", 'N', 'J'},
        {"not identified", 50, 100, 0, -1, "??\?/????????", 'F', 'F'},
    };
    const int32_t n = (int32_t)(sizeof cases / sizeof cases[0]);
    for (int32_t i = 0; i < n; ++i) {
        // Craft i takes both slot and number 2 + i, after the player's own craft in 1, so the rows
        // come in the order of the cases.
        CraftRecord *c = Craft(2 + i, 2 + i);
        c->modelDefIndex = 1;
        c->shieldBank[0] = c->shieldBank[1] = cases[i].bank;
        c->hullStrength = cases[i].strength, c->hullDamage = cases[i].damage;
        c->teamInspection[0] = cases[i].inspection;
        table[2 + i].ownerPlayer = 1;  // flown by a player without a target
    }
    // The owner of the listed craft has no target, so the last column shows the swapped text "-".
    g_players[1].target = -1;
    g_mfdLeftNeedsRedraw = 1;
    Mfd_DrawFriendlyCraftPage(1);
    ASSERT_EQ(lines.size(), (size_t)n + 1) << testing::PrintToString(Texts());
    int32_t i = 0;
    // The first row is not one of the cases and is stepped over.
    for (auto l = std::next(lines.begin()); l != lines.end(); ++l, ++i) {
        const Case &k = cases[i];
        const std::string &text = l->second.text;
        // Only the end of the row is compared, as it begins with text these cases do not set.
        const size_t tail = strlen(k.want);
        ASSERT_GE(text.size(), tail) << k.what;
        EXPECT_EQ(text.substr(text.size() - tail), k.want) << k.what;
        // The shield figure begins where the tail does and the hull figure just after the slash,
        // which gives the characters whose colours are checked.
        const size_t at = text.size() - tail, slash = text.find('/', at);
        EXPECT_EQ(+l->second.colours[at], +Colour(k.shield_colour)) << k.what << ": shield colour";
        EXPECT_EQ(+l->second.colours[slash + 1], +Colour(k.hull_colour)) << k.what << ": hull colour";
    }
    g_modelDefs[1].shield_strength = saved_shield;
}

// ---------------------------------------------------------------- texts

TEST(MfdText, GoalBonusTimeAndPercent)
{
    // These tests run without the fixture, so each saves the table entries it replaces and puts
    // them back at its end.
    const char *saved[2] = {g_strOverlayStrings[22], g_strOverlayStrings[23]};
    const char *conj = g_strConjunctions[7];
    g_strOverlayStrings[22] = "Bonus", g_strOverlayStrings[23] = "Penalty", g_strConjunctions[7] = "in";
    char out[64];
    // The stored value is ten times the points shown: -500 becomes -50 and 250 becomes 25. The
    // returned letter is the colour code, J for a penalty and R for a bonus.
    EXPECT_EQ(Mfd_FormatGoalBonusPrefix(-2 * 250, out, sizeof out), 'J');
    EXPECT_STREQ(out, "(Penalty -50) ");
    EXPECT_EQ(Mfd_FormatGoalBonusPrefix(250, out, sizeof out), 'R');
    EXPECT_STREQ(out, "(Bonus 25) ");
    struct {
        int32_t value;
        const char *want;
    } times[] = {{13, " (in 1:05)"}, {12, " (in 1:00)"}, {14, " (in 1:10)"}, {1, " (in 0:05)"}};
    // Goal times are stored in steps of five seconds: 12 x 5 is 60, shown as 1:00, and 13 gives
    // 1:05.
    for (const auto &t : times) {
        Mfd_FormatGoalTime(t.value, out, sizeof out);
        EXPECT_STREQ(out, t.want) << t.value;
    }
    Mfd_FormatGoalPercent(3, 4, out, sizeof out);
    EXPECT_STREQ(out, " (75%)");
    // A total of 0 leaves the text empty, since no percentage can be formed from it.
    Mfd_FormatGoalPercent(3, 0, out, sizeof out);
    EXPECT_STREQ(out, "");
    g_strOverlayStrings[22] = saved[0], g_strOverlayStrings[23] = saved[1], g_strConjunctions[7] = conj;
}

TEST(MfdText, ConditionTextsOutsideTheirTablesAreNone)
{
    const int32_t index = (3 + 2 * 47) * 15;        // kind 3, state 1 (row block 2), variant 0
    // (47 + 94) x 15 is the same place as kind 0 of the next row block. A check of the table's
    // size alone would accept it and return another kind's text, so a text is put there to expose
    // that.
    const int32_t past_kinds = (47 + 2 * 47) * 15;  // kind 47 would still index the table
    const char *saved = g_strGoalCondFeminine[index], *saved_past = g_strGoalCondFeminine[past_kinds];
    g_strGoalCondFeminine[index] = "destroyed";
    g_strGoalCondFeminine[past_kinds] = "past the kinds";
    EXPECT_STREQ(goals_ConditionText(3, 0, 1, 1), "destroyed");
    EXPECT_EQ(goals_ConditionText(3, 0, 1, 3), nullptr) << "no such gender";
    EXPECT_EQ(goals_ConditionText(47, 0, 1, 1), nullptr) << "condition kind";
    EXPECT_EQ(goals_ConditionText(3, 20, 1, 1), nullptr) << "amount";
    EXPECT_EQ(goals_ConditionText(3, 0, 6, 1), nullptr) << "state";
    EXPECT_EQ(goals_ConditionText(-1, 0, 1, 1), nullptr);
    g_strGoalCondFeminine[index] = saved, g_strGoalCondFeminine[past_kinds] = saved_past;
    memset(&g_missionHeader, 0, sizeof g_missionHeader);
    memcpy(g_missionHeader.names[1], "1Rebels", 8);
    // Team 3 reads names[1], so team 6 would read names[4], one past the last. Text placed there
    // would come back if the index were not checked.
    memcpy(g_missionHeader.textRecords[0], "Briefing", 9);  // the bytes after the four names
    EXPECT_STREQ(goals_TeamSubjectName(3), "Rebels") << "the leading 1 is skipped";
    EXPECT_STREQ(goals_TeamSubjectName(6), "") << "beyond the header's names";
    EXPECT_STREQ(goals_TeamSubjectName(200), "");
    memset(&g_missionHeader, 0, sizeof g_missionHeader);
}

TEST(MfdText, LogColoursAndListOrder)
{
    EXPECT_EQ(Mfd_MessageLogTextColour('H', 0), 'B');
    EXPECT_EQ(Mfd_MessageLogTextColour(3, 0), 'N');
    EXPECT_EQ(Mfd_MessageLogTextColour(1, 5), 'V');
    EXPECT_EQ(Mfd_MessageLogTextColour(2, 1), 'J');
    EXPECT_EQ(Mfd_MessageLogTextColour(1, 6), 'B') << "a sender side outside 0-5";
    EXPECT_EQ(Mfd_MessageLogTextColour(2, 0xFFFF), 'B');
    // The team is in the top byte and the craft in the bits below.
    uint32_t entries[] = {10u | 3u << 24, 11u | 1u << 24, 12u | 2u << 24, 13u | 1u << 24};
    Mfd_OrderCraftListByTeam(entries, 4);
    std::vector<uint32_t> teams;
    // Only the teams are compared, so the order of the two entries of team 1 is left open.
    for (uint32_t e : entries) teams.push_back(e >> 24);
    EXPECT_EQ(teams, (std::vector<uint32_t>{1, 1, 2, 3}));
    int32_t rows[] = {0, 1, 2, 3};
    const int32_t scores[] = {5, 9, 5, 9};
    // Rows are ordered by falling score and hold indices into scores, which itself stays as it is.
    // Rows 1 and 3 have 9 each, rows 0 and 2 have 5.
    Mfd_SortScoreRows(rows, scores, 4);
    EXPECT_EQ(std::vector<int32_t>(rows, rows + 4), (std::vector<int32_t>{1, 3, 0, 2})) << "ties keep their order";
}

TEST(MfdText, DamageValuesAndRepairFirst)
{
    // A system that is not fitted shows N/A. At state 0 the repair countdown is shown, 65 as
    // 01:05; above 0 the state is shown as a percentage with at least two digits.
    struct {
        int32_t fitted, state, countdown;
        const char *want;
        char colour;
    } cases[] = {{0, 0, 0, "N/A", 'A'},    {1, 0, 65, "01:05", 'J'}, {1, 0, 125, "02:05", 'J'},
                 {1, 100, 0, "100%", 'R'}, {1, 5, 0, "05%", 'N'},    {1, 7, 0, "07%", 'N'}};
    for (const auto &k : cases) {
        char out[16];
        EXPECT_EQ(Damage_FormatSystemValue(k.fitted, k.state, k.countdown, out, sizeof out), k.colour) << k.want;
        EXPECT_STREQ(out, k.want);
    }
    CraftRecord c = {};
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; ++s) c.systemRepairOrder[s] = (uint8_t)s;
    Damage_RepairFirst(&c, 2);  // the third in the queue
    std::vector<int32_t> order;
    for (int32_t s = 0; s < CRAFT_DAMAGE_SYSTEMS; ++s) order.push_back(c.systemRepairOrder[s]);
    // The array is indexed by system and holds its place in the queue, not the other way round:
    // system 2 gets place 0, while 0 and 1 move back to places 1 and 2 and those behind are
    // unchanged.
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0, 3, 4, 5, 6, 7, 8, 9}));
    Damage_RepairFirst(&c, -1);
    // With ten systems, 10 is the first number past the end, as -1 is the one before the start.
    Damage_RepairFirst(&c, 10);
    EXPECT_EQ(+c.systemRepairOrder[2], 0) << "no selection changes nothing";
}

TEST_F(MfdMenuTest, MessagesBehindAnUnshownHeadStayOutOfTheLog)
{
    static FlightMessage log[MESSAGE_LOG_RECORDS];
    memset(log, 0, sizeof log);
    FlightMessage *saved = g_messageLogRecords;
    g_messageLogRecords = log;
    // The four records lie at 0:03, 0:04, 0:06 and 0:07, on either side of the waiting message at
    // 0:05, so the two earlier ones are counted and the two later ones held back.
    const uint8_t seconds[] = {3, 4, 6, 7};
    for (int32_t i = 0; i < 4; ++i) log[i].seconds = seconds[i];
    g_messageLogWriteIndex = 3;
    g_messageLogTotalCount = 4;
    g_missionHeader.missionKind = 1;
    g_readyMessageQueueCount = 1;
    g_readyMessagePaneQueue[0].id = 12;
    g_readyMessagePaneQueue[0].seconds = 5, g_readyMessagePaneQueue[0].minutes = 0;
    EXPECT_EQ(Mfd_MessageLogEntriesShown(), 2) << "00:06 and 00:07 hide behind the waiting 00:05";
    // From here one condition at a time is changed and then set back, so each full count of 4 is
    // due to that condition alone.
    g_missionHeader.missionKind = 2;
    EXPECT_EQ(Mfd_MessageLogEntriesShown(), 4) << "not in a team mission";
    g_missionHeader.missionKind = 1;
    g_readyMessageQueueCount = 0;
    EXPECT_EQ(Mfd_MessageLogEntriesShown(), 4) << "nothing waits";
    g_readyMessageQueueCount = 1;
    g_missionTimeLimitActive = 1;
    EXPECT_EQ(Mfd_MessageLogEntriesShown(), 4) << "a countdown clock: later means smaller";
    g_missionTimeLimitActive = 0;
    // Queue, record pointer and counters are put back, as the log they refer to belongs to this
    // test.
    g_readyMessageQueueCount = 0;
    g_messageLogRecords = saved;
    g_messageLogWriteIndex = 0xFFFF;
    g_messageLogTotalCount = 0;
}

TEST_F(MfdMenuTest, FilmClockShowsCountdownOrElapsedTime)
{
    char out[16];
    // The clocks hold different times, 5:07 left and 6:53 elapsed, so the text shows which one was
    // read.
    g_missionCountdownClock.minutes = 5, g_missionCountdownClock.seconds = 7;
    g_missionElapsedClock.minutes = 6, g_missionElapsedClock.seconds = 53;
    g_missionTimeLimitActive = 12;
    Mfd_FormatFilmClock(out, sizeof out);
    EXPECT_STREQ(out, "05:07");
    g_missionTimeLimitActive = 0;
    // The elapsed clock now has the same 5:07, so the only difference left is the form: the
    // countdown pads its minutes to two digits, the elapsed time does not.
    g_missionElapsedClock.minutes = 5, g_missionElapsedClock.seconds = 7;
    Mfd_FormatFilmClock(out, sizeof out);
    EXPECT_STREQ(out, "5:07");
    // The time limit is on again, which alone would choose the padded countdown; the course mode
    // with an unfinished player 0 has to take precedence.
    g_missionTimeLimitActive = 12;
    g_obstacleCourseModeActive = 1;
    g_yardContext.players[0].finished = 0;
    Mfd_FormatFilmClock(out, sizeof out);
    EXPECT_STREQ(out, "5:07") << "an untimed course record shows the elapsed clock";
    g_obstacleCourseModeActive = 0;
}

}  // namespace
