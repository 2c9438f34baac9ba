// The set-up room's panels run on scripted input over fixture slots: the settings strip's tiles
// and slide, the teams' blocks, points and drag and drop, the slot editor with its craft list,
// the goal rows, the connection meter and the players without a slot; and a fresh skirmish set
// up by its craft and launched on the demo data.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "combat_sim/craft_stats_cache.h"
#include "combat_sim/mission_setup.h"
#include "formats/file_tree.h"
#include "frontend/frontend_color.h"
#include "frontend/frontend_input.h"
#include "frontend/frontend_resources.h"
#include "frontend/frontend_screen.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/ship_list.h"
#include "gamedata/string_table.h"
#include "host/snapshot/snapshot.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"
#include "rooms/frontend_sidebar.h"
#include "rooms/mission_briefing.h"
#include "support/net_world.h"
#include "support/setup_room.h"

namespace {

using velmora_test::At;
using velmora_test::InputFrame;
using velmora_test::MOUSE_LEFT;
using velmora_test::MOUSE_RIGHT;

// Drives the set-up room's panels with mouse and key input and checks the globals they change, the
// glyphs they draw and the packets they send. A test opens the whole room with OpenSkirmish, runs
// one panel alone with RunAlone, or calls a rule's function directly. A click takes two frames,
// one with the button down and one with it released. The room's state lives in globals, so a case
// sets what it depends on, and a loop that opens the room closes it before the next round. The
// constants mix mission types with session modes, so 3 is SKIRMISH or CLIENT and 4 is BATTLE or
// HOST, depending on the variable.
enum { MELEE = 1, SKIRMISH = 3, BATTLE = 4, SINGLE = 2, CLIENT = 3, HOST = 4 };
// The fixture's craft types.
enum { KESTREL = 1, CORSAIR = 2, TUG = 3, WARDEN = 4, BASTION = 5, LANCER = 6, MULE = 7 };

// The panel a test runs alone, called with a frame counter of its own.
int (*g_panel)(int32_t);
// Runs on from test to test unless RunAlone is given a frame of 0 or more. Only the blink test
// depends on the exact number and passes it each time.
int32_t g_panelFrame;
// The screen goes on whatever the panel gives (a screen's 1 would end it).
int run_panel(int32_t)
{
    // The panel gets the count as it stood before the increment, so RunAlone with frame 5 draws
    // frame 5 and leaves 6 for the next one. g_panel must be set by then, which is why RunAlone
    // stores it before it installs run_panel.
    g_panel(g_panelFrame++);
    return 0;
}
// The two panels take no frame number, so these adapters give them the signature that g_panel
// needs.
int strip_panel(int32_t) { return MissionSetup_DrawGameSettingsPanel(); }
int goal_panel(int32_t) { return MissionSetup_DrawSkirmishGoalTypePanel(); }
// The meter of the player the test names through the dragged id, in a box at (560, 200).
int meter_panel(int32_t)
{
    // The meter test puts the pointer at (565, 207), the middle of this box, so moving the box
    // means moving the pointer there too.
    const FrontendRect box = {560, 200, 570, 214};
    // A panel run through g_panel receives nothing but a frame number, so the player to show
    // travels in a global. TearDown sets it back to 0, or the next test would start with a player
    // in the middle of a drag.
    return MissionSetup_DrawPlayerConnectionStats(&box, g_missionSetupDraggedPlayerId);
}

// Adds to the shared room fixture a small ship list with known figures, a way to open a skirmish,
// and helpers that turn slots, categories and craft into screen positions. The positions repeat
// the panels' layout, so a layout change has to be made here as well.
class MissionSetupPanels : public velmora_test::SetupRoomTest {
   protected:
    // GoogleTest runs this after a fatal assertion too, so a test that stops halfway through a
    // drag or inside a joined session still leaves the globals below clean for the next one. The
    // base class is torn down last.
    void TearDown() override
    {
        g_panel = nullptr;
        FrontendMouse_ClearInputGate();
        g_missionSetupDraggedPlayerId = 0;
        g_missionSetupSlotEditBackupValid = 0;
        CraftStatsCache_Free();
        net_world::remove_loopback();
        net_world::reset();
        SetupRoomTest::TearDown();
    }
    // Seven craft of the categories the editor tells apart, all open to the simulator, with
    // their figures in "spec.rci": the Kestrel carries eight warheads, the others none.
    void UseFixtureCraft()
    {
        // The order matters: the first line becomes craft type 1, the second type 2 and so on,
        // matching the fixture's constants. A line inserted in the middle would shift each type
        // after it and the ratings below. Of the seven, the Kestrel and the Lancer are the ones
        // not marked "No" for flying.
        const char *const lines[] = {
            "Kestrel,Fighter,Flyable,Known,Skirmish,-,-,-,-,0,0,0,0",
            "Corsair,Fighter,No,Known,Skirmish,-,-,-,-,0,0,0,0",
            "Tug,Utility Craft,No,Known,Skirmish,-,-,-,-,0,0,0,0",
            "Warden,Starship,No,Known,Skirmish,-,-,-,-,0,0,0,0",
            "Bastion,Station,No,Known,Skirmish,-,-,-,-,0,0,0,0",
            "Lancer,Shuttle/Light Transport,GunnerFlyable,Known,Skirmish,-,-,-,-,0,0,0,0",
            "Mule,Freighter/Heavy Transport,No,Known,Skirmish,-,-,-,-,0,0,0,0",
        };
        std::string list;
        for (const char *l : lines) list += std::string(l) + "\n";
        ASSERT_TRUE(formats::WriteText(dir_.Join("game"), "SHIPLIST.TXT", list));
        // A list loaded earlier has to go first, so that the load takes its craft from the file
        // just written.
        ShipList_Free();
        ASSERT_EQ(ShipList_Load(), 1);
        // Index 0 is padding so that a craft type indexes its rating directly: type 4, the Warden,
        // gets 900 and type 5, the Bastion, 2000. The points test counts on the 900.
        const int32_t ratings[8] = {0, 100, 150, 50, 900, 2000, 120, 300};
        std::vector<CraftTechStats> figures;
        for (int32_t type = 1; type <= 7; type++) {
            CraftTechStats s = {};
            s.craftType = type;
            s.warheads = type == KESTREL ? 8 : 0;
            s.combatRating = ratings[type];
            figures.push_back(s);
        }
        // A fatal assertion inside a helper only returns from that helper. The wrapper makes this
        // method stop as well, and callers wrap UseFixtureCraft and OpenSkirmish for the same
        // reason.
        ASSERT_NO_FATAL_FAILURE(WriteCraftFigures(figures));
        ASSERT_EQ(CraftStatsCache_Load(), 1);
    }
    // A fresh single-player skirmish opened, its working file gone.
    void OpenSkirmish(int32_t teams = 2)
    {
        // A working file left by an earlier opening would bring its own teams and slots back, and
        // the team count set below would not decide the split.
        std::remove((dir_.path() + "/skirmish/temp/temp6753908.skm").c_str());
        g_gameConfig.number_of_teams = (uint8_t)teams;
        g_gameConfig.goaltype = 0;
        // Block 0 of the pilot record belongs to the single-player session. The room reads its
        // mission type from there when it opens, so this has to come before Open.
        StoreBlock(0, SKIRMISH);
        Open();
        ASSERT_EQ(MissionSetup_CurrentType(), SKIRMISH);
        ASSERT_EQ(g_missionSetupActivePanel, MISSION_SETUP_PANEL_TEAMS);
    }
    // Swaps the screen's update for run_panel, so nothing but the given panel draws or reacts. The
    // swap lasts after the call: a following plain Frame still runs the same panel, which the
    // arrow and strip tests use for their release frames. A negative frame lets the counter run
    // on.
    static void RunAlone(int (*panel)(int32_t), const InputFrame &input, int32_t frame = -1)
    {
        g_panel = panel;
        if (frame >= 0) g_panelFrame = frame;
        g_screenStates[0].update = run_panel;
        Frame(input);
    }
    // The press and the release are separate frames, with the button in At's third argument while
    // it is down and in the fourth when it comes up.
    void RightClickAt(int32_t x, int32_t y)
    {
        Frame(At(x, y, MOUSE_RIGHT));
        Frame(At(x, y, 0, MOUSE_RIGHT));
    }
    // The glyphs drawn between two x, row by row: y -> the row's text in x order.
    static std::map<int, std::string> Rows(int32_t x0, int32_t x1)
    {
        // Glyphs are grouped by their exact y, so text drawn one pixel lower makes a row of its
        // own. The x range includes x0 and leaves out x1; two columns inside it at the same height
        // run together into one string, so callers choose a range that covers one column.
        std::map<int, std::vector<std::pair<int, char>>> by_y;
        const QorSnapshot *s = QorSnapshot_Current();
        for (uint32_t i = 0; i < s->glyph_count; i++) {
            const QorSnapshotGlyph &g = s->glyphs[i];
            if (g.x >= x0 && g.x < x1) by_y[g.y].push_back({g.x, (char)g.character});
        }
        std::map<int, std::string> out;
        for (auto &[y, glyphs] : by_y) {
            // The snapshot holds glyphs in drawing order, which need not be reading order. Pairs
            // sort by x first, which puts each row's text from left to right.
            std::sort(glyphs.begin(), glyphs.end());
            for (const auto &g : glyphs) out[y] += g.second;
        }
        return out;
    }
    // The y of the first row between x0 and x1 whose text starts with `text`; -1 when none.
    static int RowOf(const std::string &text, int32_t x0, int32_t x1)
    {
        // The map is ordered by y, so the first match is the topmost one. Only the start of the
        // row is compared, so "Raider 2" finds a row reading "Raider 200".
        for (const auto &[y, row] : Rows(x0, x1))
            if (row.compare(0, text.size(), text) == 0) return y;
        return -1;
    }
    // Compares with the current value of g_colorRed, so the count is 0 whenever nothing in the
    // last committed frame was drawn in exactly that colour.
    static int RedGlyphs()
    {
        const QorSnapshot *s = QorSnapshot_Current();
        int n = 0;
        for (uint32_t i = 0; i < s->glyph_count; i++) n += s->glyphs[i].colour == g_colorRed;
        return n;
    }
    // The craft list's row of a craft type under the selected category (or the flyable list).
    static int32_t CraftRowY(int32_t craft_type, int manned)
    {
        // Counts only the entries the list would show, since hidden ones take up no row. Rows are
        // 15 pixels high from y 90: with fighters selected the Kestrel is row 0 at y 98 and the
        // Corsair row 1 at y 113. It assumes an unscrolled list and gives -1 for a craft that is
        // not shown.
        int32_t row = 0;
        for (int32_t i = 0; i < g_shipCount; i++) {
            const ShipListEntry &e = g_shipList[i];
            const int listed =
                e.skirmish && (manned ? e.flyable != 0 : e.category == g_missionSetupSelectedCraftCategory && e.type);
            if (!listed) continue;
            if (e.type == craft_type) return 90 + 15 * row + 3 + 5;
            row++;
        }
        return -1;
    }
    // Slot s's summary cell in the team column of a fresh two-team skirmish.
    static int32_t SummaryY(int32_t s) { return 93 + 14 * s + (s >= 8 ? 24 : 0) + 5; }
    // Opens slot s's craft list from its summary and picks the craft of the category's row.
    void PickCraft(int32_t s, int32_t category, int32_t craft_type)
    {
        ClickAt(330, SummaryY(s));
        ASSERT_EQ(g_missionSetupActivePanel, MISSION_SETUP_PANEL_SLOT_EDITOR);
        Frame(At(600, 300));  // the list opens on the editor's next frame
        ASSERT_EQ(g_missionSetupSubpanelMode, 1) << "an unmanned slot lists by category";
        // Category rows are 20 pixels high from y 90, so the fighters, category 1, are clicked at
        // y 115.
        ClickAt(85, 90 + 20 * category + 5);
        ASSERT_EQ(g_missionSetupSelectedCraftCategory, category);
        // Must follow the category click, because CraftRowY filters by the category selected at
        // that moment.
        const int32_t y = CraftRowY(craft_type, 0);
        ASSERT_GE(y, 0);
        ClickAt(290, y);
        ASSERT_EQ(g_missionSetupSubpanelMode, 0) << "the pick closes the list";
        // The pick changes the editor's copy of the slot. The slot itself keeps its old craft
        // until PressDone.
        ASSERT_EQ(g_selectedCombatSimSlot.craftType, craft_type);
    }
    void PressDone()
    {
        // Once a loadout has been copied, the paste button joins the row and the whole row moves
        // left to stay centred, which takes done from x 220 to x 170.
        ClickAt(g_missionSetupSlotEditBackupValid ? 170 : 220, 390);
        ASSERT_EQ(g_missionSetupActivePanel, MISSION_SETUP_PANEL_TEAMS);
    }
    // The pilot carried from the players without a slot onto slot s's pilot cell.
    void DragPilotTo(int32_t s)
    {
        // Four frames make the drag: the press on the pilot's entry, a move away from it, a move
        // onto the slot's pilot cell at x 200, and the release there. The pilot must be without a
        // slot beforehand, or there is no entry to pick up.
        Frame(At(500, 120, MOUSE_LEFT));
        Frame(At(300, 110, MOUSE_LEFT));
        Frame(At(200, SummaryY(s), MOUSE_LEFT));
        Frame(At(200, SummaryY(s), 0, MOUSE_LEFT));
    }
};

TEST_F(MissionSetupPanels, TheStripLaysOutItsTilesBySessionTypeAndGoalType)
{
    // In these cases a row of up to five tiles is fixed and one of six or more scrolls. A
    // single-player skirmish goes from four tiles to six when the goal type is 1.
    struct {
        int32_t session, type, goaltype;
        int32_t tiles;
        int scrolls;  // the position is kept (a fixed row resets it)
    } cases[] = {
        {SINGLE, BATTLE, 0, 4, 0},   {SINGLE, SKIRMISH, 1, 6, 1}, {SINGLE, SKIRMISH, 0, 4, 0}, {SINGLE, MELEE, 0, 3, 0},
        {CLIENT, SKIRMISH, 0, 8, 1}, {HOST, SKIRMISH, 0, 9, 1},   {HOST, MELEE, 0, 6, 1},      {CLIENT, MELEE, 0, 5, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "session " << c.session << " type " << c.type << " goal type "
                                        << c.goaltype);
        if (c.session != SINGLE) net_world::join(c.session == HOST ? 1 : 2, c.session == HOST);
        g_frontendMissionSessionMode = c.session;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, c.type);
        g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
        g_gameConfig.goaltype = (uint8_t)c.goaltype;
        g_gameConfig.environment = 0;
        // Starts away from 0 so that the two kinds of row can be told apart afterwards: a
        // scrolling row leaves 3 alone and a fixed one puts it back to 0.
        g_missionSetupBattleSelectedMissionOrdinal = 3;
        RunAlone(strip_panel, At(300, 300));
        EXPECT_EQ(g_missionSetupTileCount, c.tiles);
        EXPECT_EQ(g_missionSetupBattleSelectedMissionOrdinal, c.scrolls ? 3 : 0);
        if (c.session == CLIENT) {
            // The whole configuration is compared byte by byte after clicks at x 80, 180, 280, 380
            // and 480, so a change to any setting shows, not just to the one under the pointer.
            const GameConfig before = g_gameConfig;
            for (int32_t x = 80; x < 570; x += 100) {
                Frame(At(x, 390, MOUSE_LEFT));
                Frame(At(x, 390, 0, MOUSE_LEFT));
            }
            EXPECT_EQ(memcmp(&before, &g_gameConfig, sizeof before), 0) << "a client's tiles are read-only";
        }
        // Leaves the session before the next case, which may be a single-player one that must not
        // find itself joined.
        net_world::reset();
    }
}

TEST_F(MissionSetupPanels, TheTeamsTileDoublesAndHalvesAndRegroupsTheFlightGroupsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(OpenSkirmish());
    // Left doubles and right halves, wrapping between 2 and 8: 8 goes to 2 on a left click and 2
    // goes to 8 on a right one. Each case sets its own starting count, so none depends on the one
    // before.
    struct {
        int32_t from, button, to;
    } cases[] = {{8, MOUSE_LEFT, 2}, {2, MOUSE_LEFT, 4}, {4, MOUSE_LEFT, 8}, {2, MOUSE_RIGHT, 8}, {8, MOUSE_RIGHT, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.button == MOUSE_LEFT ? " left" : " right"));
        g_gameConfig.number_of_teams = (uint8_t)c.from;
        memset(g_gameConfig.team_goal, 0, sizeof g_gameConfig.team_goal);
        // A goal that exists with two teams but not with more. It must survive the step from 8 to
        // 2 and fall to 0 on the step from 2 to 4.
        g_gameConfig.team_goal[1] = 3;
        Frame(At(170, 390, c.button));  // the teams tile: the fixed row's first, from x 120
        Frame(At(170, 390, 0, c.button));
        EXPECT_EQ(g_gameConfig.number_of_teams, c.to);
        EXPECT_EQ(g_teamCount, c.to);
        // Sixteen flight groups are shared out in equal runs. With four teams each has 16 / 4 = 4,
        // so group 5 belongs to team 1. The team is read from the mission's own bytes, which shows
        // that the click regrouped them without a further step.
        for (int32_t k = 0; k < 16; k++)
            EXPECT_EQ(g_frontendMission[FM_GROUPS + (size_t)k * FM_GROUP_BYTES + FM_GROUP_TEAM], k / (16 / c.to))
                << "flight group " << k;
        EXPECT_EQ(g_gameConfig.team_goal[1], c.to >= 3 ? 0 : 3) << "three teams or more keep two goals";
    }
}

TEST_F(MissionSetupPanels, SettingsWrapInTheirRangesAndTheSkirmishCraftChoiceNeverReachesZero)
{
    // Tile numbers as MissionSetup_StepSettingValue takes them. They name settings and are not
    // positions in the strip, which shows a different selection for each session and mission type.
    enum { LAPS = 0, CRAFT = 1, POINTS = 4, TIME = 5, LAST_TEAM = 7, COLLISIONS = 11 };
    // Stepping past either end comes out at the other. The craft choice runs from 0 to 2 in a
    // melee but from 1 to 2 in a skirmish, so 2 plus 1 gives 0 in the first and 1 in the second.
    // The points run from 1 to 21.
    struct {
        int32_t type, tile, value, direction, expected;
    } cases[] = {
        {SKIRMISH, CRAFT, 1, 1, 2},   {SKIRMISH, CRAFT, 2, 1, 1},    {SKIRMISH, CRAFT, 1, -1, 2},
        {SKIRMISH, CRAFT, 2, -1, 1},  {MELEE, CRAFT, 2, 1, 0},       {MELEE, CRAFT, 0, -1, 2},
        {SKIRMISH, POINTS, 21, 1, 1}, {SKIRMISH, POINTS, 1, -1, 21}, {MELEE, LAPS, 9, 1, 0},
        {SKIRMISH, TIME, 20, 1, 1},   {MELEE, LAST_TEAM, 0, -1, 10}, {MELEE, COLLISIONS, 1, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << c.tile << " from " << c.value << " by " << c.direction);
        // The step takes the mission type from the pilot record and not as an argument, so the
        // record has to be set before each call.
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, c.type);
        EXPECT_EQ(MissionSetup_StepSettingValue(c.tile, c.value, c.direction), c.expected);
    }
}

TEST_F(MissionSetupPanels, TheStripsArrowsOutsideItsClipSlideTheRowByOneTile)
{
    g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH);
    g_gameConfig.goaltype = 1;  // six tiles in a scrolling row
    struct {
        int32_t x, end;
    } cases[] = {{51, 5}, {588, 1}};  // the left arrow ends at x 57, the right one starts at 582
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "arrow at x " << c.x);
        g_missionSetupBattleSelectedMissionOrdinal = 0;
        // Both the running slide and the queued one are cleared, or motion left from the previous
        // arrow would add to this click.
        g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
        RunAlone(strip_panel, At(c.x, 386, MOUSE_LEFT));
        Frame(At(c.x, 386, 0, MOUSE_LEFT));
        int32_t frames = 0;
        // Each frame moves the slide on a little, and it is at rest when both offsets are 0. The
        // pointer waits away from the arrows, and the limit of 200 turns a slide that never ends
        // into a failure instead of a hang.
        for (; frames < 200 && (g_missionSetupCarouselSlideOffset || g_missionSetupCarouselQueuedSlideOffset); frames++)
            Frame(At(300, 300));
        ASSERT_LT(frames, 200) << "the slide never came to rest";
        EXPECT_GT(frames, 0) << "the click queued no slide";
        EXPECT_EQ(g_missionSetupBattleSelectedMissionOrdinal, c.end);
    }
}

TEST_F(MissionSetupPanels, ArrowClicksDuringASlideQueueAtMostThreeMoreSlides)
{
    // One tile is 100 pixels. The first click starts a slide and up to three more wait, so seven
    // clicks move as far as four. Ends wrap by the tile count: four steps back from 0 over six
    // tiles land on 2, and three steps on from 3 over four tiles also land on 2.
    struct {
        int32_t clicks, direction, count, start, end;
    } cases[] = {{1, 1, 6, 0, 1},  {2, 1, 6, 0, 2},  {4, 1, 6, 0, 4}, {7, 1, 6, 0, 4},
                 {4, -1, 6, 0, 2}, {1, -1, 9, 0, 8}, {3, 1, 4, 3, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.clicks << " clicks by " << c.direction << " over " << c.count);
        g_missionSetupBattleSelectedMissionOrdinal = c.start;
        g_missionSetupCarouselSlideOffset = g_missionSetupCarouselQueuedSlideOffset = 0;
        for (int32_t i = 0; i < c.clicks; i++) MissionSetup_QueueCarouselSlide(c.direction);
        EXPECT_LE(g_missionSetupCarouselQueuedSlideOffset, 300);
        EXPECT_GE(g_missionSetupCarouselQueuedSlideOffset, -300);
        int32_t frames = 0;
        for (; frames < 1000 && (g_missionSetupCarouselSlideOffset || g_missionSetupCarouselQueuedSlideOffset);
             frames++)
            MissionSetup_AdvanceCarousel(c.count);
        ASSERT_LT(frames, 1000) << "the slide never came to rest";
        EXPECT_EQ(g_missionSetupBattleSelectedMissionOrdinal, c.end);
    }
    // A position kept from a longer row wraps into the shorter one.
    g_missionSetupBattleSelectedMissionOrdinal = 5;
    // Position 5 in a row of four becomes 5 - 4 = 1. With nothing sliding, the returned x is -30,
    // one tile's width to the left of 70.
    EXPECT_EQ(MissionSetup_AdvanceCarousel(4), 70 - 100);
    EXPECT_EQ(g_missionSetupBattleSelectedMissionOrdinal, 1);
}

TEST_F(MissionSetupPanels, APasteKeepsTheSlotsPlayersAndDropsACraftTheyCannotFly)
{
    ASSERT_NO_FATAL_FAILURE(UseFixtureCraft());
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH);
    // The slot needs full option lists before the paste, because the choices checked below are
    // indices into them.
    MissionSetup_SetSkirmishDefaultLoadout(&g_combatSimLoadoutOptions[2]);
    struct {
        uint32_t pilot;
        int32_t copied;
        // A manned slot loses the Corsair, which a pilot cannot fly, yet keeps the pasted count
        // and waves. The unmanned slot accepts it. The Warden, a starship, is cut to one craft and
        // no extra waves although 2 and 1 were copied.
        int32_t craft, count, waves;
    } cases[] = {
        {1, CORSAIR, 0, 2, 1},
        {0, CORSAIR, CORSAIR, 2, 1},
        {1, KESTREL, KESTREL, 2, 1},
        {0, WARDEN, WARDEN, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "pilot " << c.pilot << " craft " << c.copied);
        CombatSimSlot copied = {};
        // Flight group 9 and player 5 differ from what the target slot holds, so the checks below
        // would show either of them being carried over by the paste.
        copied.flightGroup = 9;
        copied.playerId = 5;
        copied.craftType = (uint16_t)c.copied;
        copied.craftCount = 2;
        copied.extraWaves = 1;
        copied.warhead = 3, copied.countermeasure = 2, copied.beam = 1;
        copied.role = 4;
        g_missionSetupSlotEditBackup = copied;
        g_missionSetupSlotEditBackupValid = 1;
        g_selectedCombatSimSlotIdx = 2;
        g_selectedCombatSimSlot = {};
        g_selectedCombatSimSlot.flightGroup = 2;
        g_selectedCombatSimSlot.playerId = c.pilot;
        MissionSetup_PasteSlotEditBackup();
        const CombatSimSlot &s = g_selectedCombatSimSlot;
        EXPECT_EQ(s.flightGroup, 2);
        EXPECT_EQ(s.playerId, c.pilot) << "the slot's own players stay";
        EXPECT_EQ(s.craftType, c.craft);
        EXPECT_EQ(s.craftCount, c.count);
        EXPECT_EQ(s.extraWaves, c.waves);
        EXPECT_EQ(s.warhead, c.copied == KESTREL ? 3 : 0) << "a craft without warheads carries none";
        const CombatSimLoadout &o = g_combatSimLoadoutOptions[2];
        EXPECT_EQ(o.warheadOptions[o.warheadChoice], s.warhead) << "the choice names the pasted warhead";
        EXPECT_EQ(o.countermeasureOptions[o.countermeasureChoice], s.countermeasure);
        EXPECT_EQ(o.beamOptions[o.beamChoice], s.beam);
    }
}

TEST_F(MissionSetupPanels, TheWarheadStepsWalkTheListInItsOrderAndACopyPastesWithItsChoices)
{
    ASSERT_NO_FATAL_FAILURE(UseFixtureCraft());
    ASSERT_NO_FATAL_FAILURE(OpenSkirmish());
    // Comes to y 203, which holds only for an unmanned slot: its waves stand at 183 and the next
    // row is 15 pixels lower.
    enum { WARHEAD_ROW = 183 + 15 + 5 };  // the row under the waves
    // The list runs 0, 3, 4, 2, 1, 5, 6, 7, 8: right takes the next entry, left the one before.
    struct {
        uint8_t warhead, right, left;
    } cases[] = {{3, 4, 0}, {1, 5, 2}, {8, 0, 7}, {0, 3, 8}};
    for (const auto &c : cases) {
        for (int right : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "warhead " << +c.warhead << (right ? " right" : " left"));
            CombatSimSlot &stored = g_combatSimSlots[0];
            // The stored slot is changed before the editor opens, because the editor works on a
            // copy made at the opening.
            stored.craftType = KESTREL, stored.warhead = c.warhead;
            MissionSetup_OpenSlotEditor(0, 0);
            Frame(At(600, 300));
            if (right)
                ClickAt(300, WARHEAD_ROW);
            else
                RightClickAt(300, WARHEAD_ROW);
            const CombatSimLoadout &o = g_combatSimLoadoutOptions[0];
            EXPECT_EQ(+g_selectedCombatSimSlot.warhead, right ? c.right : c.left);
            EXPECT_EQ(o.warheadOptions[o.warheadChoice], g_selectedCombatSimSlot.warhead) << "the choice follows";
            // Leaves the editor without pressing done, so the stepped warhead is not stored and
            // the next case begins from the value it writes itself.
            g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
        }
    }

    // Slot 0's loadout copied by its button and pasted onto slot 1 by its own.
    CombatSimSlot &from = g_combatSimSlots[0];
    from.craftType = KESTREL, from.warhead = 1, from.countermeasure = 2, from.beam = 1;
    MissionSetup_OpenSlotEditor(0, 0);
    Frame(At(600, 300));
    ClickAt(370, 390);  // "copysetting", after done and clear
    // From here on the editor shows four buttons instead of three, which PressDone and the paste
    // click at x 420 both allow for.
    ASSERT_EQ(g_missionSetupSlotEditBackupValid, 1);
    ASSERT_NO_FATAL_FAILURE(PressDone());
    MissionSetup_OpenSlotEditor(1, 0);
    Frame(At(600, 300));
    ClickAt(420, 390);  // "pastesetting", the last of four
    ASSERT_NO_FATAL_FAILURE(PressDone());
    const CombatSimSlot &to = g_combatSimSlots[1];
    const CombatSimLoadout &o = g_combatSimLoadoutOptions[1];
    EXPECT_EQ(to.craftType, KESTREL);
    EXPECT_EQ(+to.warhead, 1);
    EXPECT_EQ(+to.countermeasure, 2);
    EXPECT_EQ(+to.beam, 1);
    // The choice is an index and not the warhead's number: in the list 0, 3, 4, 2, 1 the value 1
    // stands at index 4.
    EXPECT_EQ(o.warheadChoice, 4) << "warhead 1 is the list's fifth entry";
    EXPECT_EQ(o.countermeasureOptions[o.countermeasureChoice], 2);
    EXPECT_EQ(o.beamOptions[o.beamChoice], 1);
}

TEST_F(MissionSetupPanels, TeamBlocksStandApartByTheGapOfTheirCount)
{
    // A block is 14 pixels for each slot, and the name stands 14 above the block's middle. Two
    // teams have 8 slots each, 112 pixels, with a gap of 24, so the names are at 135 and 271.
    // Three teams have 5 slots each, 70 pixels, with a gap of 12, so the names are at 114 and 196.
    // One team's name is at 203.
    struct {
        int32_t teams;
        int32_t second_name_y;  // -1: one team, whose name stands lower
        int32_t first_name_y;
    } cases[] = {
        {2, 93 + 112 + 24 + 56 - 14, 93 + 56 - 14}, {3, 93 + 70 + 12 + 35 - 14, 93 + 35 - 14}, {1, -1, 105 + 112 - 14}};
    ASSERT_NO_FATAL_FAILURE(OpenSkirmish());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.teams);
        g_gameConfig.number_of_teams = (uint8_t)c.teams;
        // The count is written directly and not through the teams tile, so the regrouping that a
        // click on the tile does has to be called by hand.
        MissionSetup_RegroupSkirmishTeams();
        Frame(At(600, 300));
        // The range from 74 to 150 covers the name column alone, so text from the slots' columns
        // at the same height is not joined to the name.
        EXPECT_EQ(RowOf(MissionSetup_TeamName(0), 74, 150), c.first_name_y);
        if (c.second_name_y >= 0) {
            EXPECT_EQ(RowOf(MissionSetup_TeamName(1), 74, 150), c.second_name_y);
        }
    }
}

TEST_F(MissionSetupPanels, APointsLineOverItsLimitBlinksRedSevenFramesInSixteen)
{
    ASSERT_NO_FATAL_FAILURE(UseFixtureCraft());
    ASSERT_NO_FATAL_FAILURE(OpenSkirmish());
    g_combatSimSlots[0].craftType = WARDEN;  // 900 points
    g_combatSimSlots[0].isPrimary = 0;
    struct {
        int32_t max_points, red_frames;
    } cases[] = {{1, 7}, {4, 0}, {21, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.max_points);
        g_gameConfig.max_points = (uint8_t)c.max_points;
        int red = 0;
        for (int32_t f = 0; f < 16; f++) {
            // Passing the frame number fixes where in the blink the drawing stands. Frames 0 to 15
            // cover one full period, so the count of red frames does not depend on what ran
            // before.
            RunAlone(MissionSetup_DrawTeamAssignmentPanel, At(600, 300), f);
            // Counts frames that show red, however many glyphs are red in them.
            red += RedGlyphs() > 0;
        }
        EXPECT_EQ(red, c.red_frames);
    }
}

TEST_F(MissionSetupPanels, ADropOnACraftThePilotCannotFlyClearsTheCraft)
{
    ASSERT_NO_FATAL_FAILURE(UseFixtureCraft());
    struct {
        int32_t craft, kept;
    } cases[] = {{CORSAIR, 0}, {KESTREL, KESTREL}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.craft);
        ASSERT_NO_FATAL_FAILURE(OpenSkirmish());
        // Takes the pilot out of whatever slot he may hold, so that he is listed among the players
        // without one and can be dragged from there.
        for (CombatSimSlot &s : g_combatSimSlots) s.playerId = 0;
        g_combatSimSlots[3].craftType = (uint16_t)c.craft;
        DragPilotTo(3);
        EXPECT_EQ(g_combatSimSlots[3].playerId, 1u) << "the pilot sits in the slot he was dropped on";
        EXPECT_EQ(g_combatSimSlots[3].craftType, c.kept);
        EXPECT_EQ(g_mouseInputGate, 0) << "the drop gives the mouse back";
        EXPECT_EQ(g_missionSetupDraggedPlayerId, 0u);
        // The next case opens the room again, so this one has to be closed and its callbacks
        // removed first.
        MissionSetup_Exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
    }
}

TEST_F(MissionSetupPanels, APickedStarshipOrStationIsOneCraftOneWavePrimaryAndLocked)
{
    ASSERT_NO_FATAL_FAILURE(UseFixtureCraft());
    // The counts are what one click on the craft row and one on the waves row leave. The Kestrel
    // goes from 1 craft to 2 and from no extra wave to 1, while the starship and the station stay
    // at 1 and 0.
    struct {
        int32_t category, craft;
        int32_t count_after_click, waves_after_click, primary;
    } cases[] = {{6, WARDEN, 1, 0, 1}, {7, BASTION, 1, 0, 1}, {1, KESTREL, 2, 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.craft);
        ASSERT_NO_FATAL_FAILURE(OpenSkirmish());
        ASSERT_NO_FATAL_FAILURE(PickCraft(0, c.category, c.craft));
        EXPECT_EQ(g_selectedCombatSimSlot.isPrimary, c.primary);
        // Unmanned: name 93, points 108, pilot 138, craft 153, count 168, waves 183.
        ClickAt(230, 172);
        ClickAt(230, 187);
        EXPECT_EQ(g_selectedCombatSimSlot.craftCount, c.count_after_click);
        EXPECT_EQ(g_selectedCombatSimSlot.extraWaves, c.waves_after_click);
        PressDone();
        EXPECT_EQ(g_combatSimSlots[0].craftType, c.craft) << "done stores the copy";
        MissionSetup_Exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
    }
}

TEST_F(MissionSetupPanels, CraftListRowsPastTheButtonTableAreShownWithoutAButton)
{
    // 230 fighters: the rows from the 176th on would take button ids past the table's 256.
    std::string list;
    for (int i = 0; i < 230; i++) {
        char line[96];
        // Three-digit names make the rows recognisable: only entries 200 to 229 start with "Raider
        // 2", so finding that prefix proves that the list was drawn from the scrolled position.
        snprintf(line, sizeof line, "Raider %03d,Fighter,No,Known,Skirmish,-,-,-,-,0,0,0,0\n", i);
        list += line;
    }
    ASSERT_TRUE(formats::WriteText(dir_.Join("game"), "SHIPLIST.TXT", list));
    ShipList_Free();
    ASSERT_EQ(ShipList_Load(), 1);
    ASSERT_NO_FATAL_FAILURE(OpenSkirmish());
    ClickAt(330, SummaryY(0));
    Frame(At(600, 300));
    ClickAt(85, 115);  // the fighters
    ASSERT_EQ(g_missionSetupFilteredCraftCount, 230);
    // Set directly in place of dragging the scroll bar. The first row shown is then entry 200,
    // well past the last one that can have a button.
    g_missionSetupCraftListScrollOffset = 200;
    Frame(At(600, 300));
    EXPECT_EQ(g_missionSetupDisplayedCraftOrdinal, 16);
    EXPECT_NE(RowOf("Raider 2", 280, 500), -1) << "the rows past the table are still shown";
    ClickAt(290, 90 + 3 + 5);
    EXPECT_EQ(g_selectedCombatSimSlot.craftType, 0) << "a row without a button picks nothing";
    EXPECT_EQ(g_missionSetupSubpanelMode, 1);
}

TEST_F(MissionSetupPanels, RolesStepThroughWhatTheCraftsCategoryAllows)
{
    // Roles are stepped through an allowed set that need not be consecutive: category 3 goes 0, 5,
    // 6 and back to 0. Categories 4 and 10 have only role 0, so a step stays there.
    struct {
        int32_t category, role, direction, expected;
    } cases[] = {
        {3, 0, 1, 5},  {3, 5, 1, 6},  {3, 6, 1, 0}, {3, 0, -1, 6}, {3, 6, -1, 5}, {3, 5, -1, 0},  {1, 6, 1, 0},
        {1, 0, -1, 6}, {5, 0, -1, 4}, {6, 3, 1, 0}, {7, 0, -1, 2}, {4, 0, 1, 0},  {10, 0, -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " role " << c.role << " by " << c.direction);
        EXPECT_EQ(MissionSetup_StepRole(c.category, c.role, c.direction), c.expected);
    }
    // A role the category does not allow falls back to a default, which is 1 for the starships and
    // stations in categories 6 and 7 and 0 for categories 3 and 4. An allowed role is kept.
    struct {
        int32_t category, role, kept;
    } limits[] = {{3, 4, 0}, {3, 6, 6}, {5, 4, 4}, {6, 4, 1}, {7, 3, 1}, {4, 2, 0}, {2, 6, 6}};
    for (const auto &l : limits) EXPECT_EQ(MissionSetup_LimitRoleToCategory(l.category, l.role), l.kept) << l.category;
}

TEST_F(MissionSetupPanels, WithTheMeleeGoalTypeAFlyableCraftShowsUnlimitedWavesAndItsPointsIgnoreThem)
{
    ASSERT_NO_FATAL_FAILURE(UseFixtureCraft());
    ASSERT_NO_FATAL_FAILURE(OpenSkirmish());
    struct {
        int32_t goaltype, craft;
        int unlimited;
    } cases[] = {{1, KESTREL, 1}, {0, KESTREL, 0}, {1, CORSAIR, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "goal type " << c.goaltype << " craft " << c.craft);
        g_gameConfig.goaltype = (uint8_t)c.goaltype;
        CombatSimSlot &s = g_combatSimSlots[0];
        s.craftType = (uint16_t)c.craft;
        s.craftCount = 1;
        s.aiSkill = 2;
        s.role = 1;
        s.extraWaves = 0;
        // The total without extra waves is the measure for the next check. With 3 extra waves it
        // must be 1 + 3 = 4 times as large, or unchanged where the waves are unlimited.
        const int32_t one_wave = MissionSetup_SlotPointTotal(&s);
        EXPECT_GT(one_wave, 0);
        s.extraWaves = 3;
        EXPECT_EQ(MissionSetup_SlotPointTotal(&s), one_wave * (c.unlimited ? 1 : 4));
        MissionSetup_OpenSlotEditor(0, 0);
        Frame(At(600, 300));
        // The waves row of an unmanned slot is at y 183. If nothing is drawn there the lookup
        // gives an empty string, which counts as not unlimited and does not crash.
        const std::string waves = Rows(224, 520)[183];
        EXPECT_EQ(waves.compare(0, 9, "Unlimited") == 0, c.unlimited) << waves;
        g_missionSetupActivePanel = MISSION_SETUP_PANEL_TEAMS;
    }
}

TEST_F(MissionSetupPanels, TheSlotNameTakesNineCharactersAndRefusesItsRejectList)
{
    ASSERT_NO_FATAL_FAILURE(OpenSkirmish());
    g_combatSimSlots[0].craftType = 1;
    MissionSetup_OpenSlotEditor(0, 0);
    // Cleared after the opening, so that a name already in the field does not use up some of the
    // nine characters.
    memset(g_selectedCombatSimSlotNameEditBuffer, 0, sizeof g_selectedCombatSimSlotNameEditBuffer);
    ASSERT_EQ(g_activeTextFieldId, 1) << "the editor gives the name field the keyboard";
    for (char ch : std::string("AB*C?D:EF<GHIJKL")) Frame(At(600, 300), std::string(1, ch));
    EXPECT_STREQ(g_selectedCombatSimSlotNameEditBuffer, "ABCDEFGHI");
}

TEST_F(MissionSetupPanels, GoalsStepByTheTeamCountAndAClientOnlyAsksTheHost)
{
    // Two teams choose among goals 0 to 4, three or more between 0 and 1. That is why a step back
    // from 0 gives 4 in the first case and 1 in the second.
    struct {
        int32_t teams, goal, direction, expected;
    } steps[] = {{3, 0, -1, 1}, {3, 1, 1, 0}, {2, 0, -1, 4}, {2, 4, 1, 0}, {2, 2, 1, 3}, {8, 0, 1, 1}};
    for (const auto &s : steps) {
        g_gameConfig.number_of_teams = (uint8_t)s.teams;
        EXPECT_EQ(MissionSetup_StepTeamGoal(s.goal, s.direction), s.expected) << s.teams << " teams from " << s.goal;
    }
    // A client flying for team 0 while each pilot chooses.
    net_world::join(2, 0);
    net_world::Loopback *loop = net_world::install_loopback();
    g_frontendMissionSessionMode = CLIENT;
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, SKIRMISH);
    g_gameConfig.craft_selection = 1;
    g_gameConfig.number_of_teams = 2;
    g_gameConfig.goaltype = 0;
    memset(g_gameConfig.team_goal, 0, sizeof g_gameConfig.team_goal);
    memset(g_combatSimSlots, 0, sizeof g_combatSimSlots);
    // Clearing the slots also cleared their flight group numbers, and each slot has to carry its
    // own index again before the teams are split.
    for (int32_t s = 0; s < 16; s++) g_combatSimSlots[s].flightGroup = (int16_t)s;
    MissionSetup_RegroupSkirmishTeams();
    // Slot 0 lies in team 0's half of the sixteen, which makes team 0 the client's own and team 1
    // another's.
    g_combatSimSlots[0].playerId = Net_GetLocalPlayerId();
    g_missionSetupRemoteTeamGoalType = 0;
    EXPECT_EQ(MissionSetup_TeamGoalEditRule(0), 2) << "the client's own team: its request copy";
    EXPECT_EQ(MissionSetup_TeamGoalEditRule(1), 0) << "another team: plain text";
    // Two teams: blocks from 120, 3 pixels apart; team 0's goal at (154, 176 - 7).
    RunAlone(goal_panel, At(160, 173, MOUSE_LEFT));
    RunAlone(goal_panel, At(160, 173, 0, MOUSE_LEFT));
    EXPECT_EQ(g_missionSetupRemoteTeamGoalType, 1);
    EXPECT_EQ(g_gameConfig.team_goal[0], 0) << "the stored goal is the host's";
    ASSERT_EQ(loop->sent.size(), 1u);
    const net_world::Sent &p = loop->sent[0];
    ASSERT_EQ(p.bytes.size(), 12u);
    int32_t fields[3];
    // The packet is copied out of a byte buffer into three 32-bit integers. The first is the
    // packet's type, 67, and the last is the goal asked for.
    memcpy(fields, p.bytes.data(), 12);
    EXPECT_EQ(fields[0], 67);
    EXPECT_EQ(fields[1], 0);
    EXPECT_EQ(fields[2], 1);
    EXPECT_EQ(p.to, Net_GetHostPlayerId());
}

TEST_F(MissionSetupPanels, TheConnectionMeterReadsQualityAndLinesAndShowsItsFigures)
{
    // Loss is given in hundredths of a percent and cut to whole ones, so 150 shows as 1% and 10000
    // as 100%. Latency is shown as 749 ms at most, even for 1000. The meter has one line at its
    // best and six at its worst.
    struct {
        int32_t latency, loss, quality, lines;
        const char *shows;
    } cases[] = {
        {100, 100, 100, 1, "Latency: 100 ms"}, {250, 0, 94, 2, "Quality: 94%"}, {1000, 0, 75, 5, "Latency: 749 ms"},
        {0, 150, 95, 1, "Loss: 1%"},           {0, 10000, 0, 6, "Loss: 100%"},  {0, 10000, 0, 6, "Quality: 0%"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.latency << " ms " << c.loss << " bp");
        char text[256];
        const int32_t q = MissionSetup_FormatConnectionStats(c.latency, c.loss, text, sizeof text);
        EXPECT_EQ(q, c.quality);
        EXPECT_EQ(MissionSetup_ConnectionMeterLines(q), c.lines);
        EXPECT_NE(strstr(text, c.shows), nullptr) << text;
    }
    // The host's own entry has no meter.
    g_mpRoster[0].networkPlayerId = 7;
    for (uint32_t player : {7u, 8u}) {
        g_missionSetupConnectionStatsHoverActive = 0;
        g_missionSetupDraggedPlayerId = player;
        RunAlone(meter_panel, At(565, 207));
        EXPECT_EQ(g_missionSetupConnectionStatsHoverActive, player == 7u ? 0 : 1) << player;
    }
    // TearDown does not name this entry, so the test puts it back itself.
    g_mpRoster[0].networkPlayerId = 0;
}

TEST_F(MissionSetupPanels, ThePlayersPanelAppliesOnlyWhereAPlayerCanBePlaced)
{
    // Of these cases only a skirmish on panel 1 gives 1, whether alone or as host. Another panel
    // or another mission type gives 0, which tells that there is nobody to place.
    struct {
        int32_t session, type, panel, result;
    } cases[] = {{SINGLE, SKIRMISH, 1, 1}, {SINGLE, MELEE, 1, 0}, {SINGLE, BATTLE, 1, 0},
                 {SINGLE, SKIRMISH, 2, 0}, {HOST, MELEE, 1, 0},   {HOST, SKIRMISH, 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.session << " " << c.type << " " << c.panel);
        if (c.session != SINGLE) net_world::join(1, 1);
        g_frontendMissionSessionMode = c.session;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_CURRENT_MODE, c.type);
        g_missionSetupActivePanel = c.panel;
        EXPECT_EQ(MissionSetup_DrawUnassignedPlayersPanel(0), c.result);
        net_world::reset();
    }
}

TEST_F(MissionSetupPanels, AFreshSkirmishIsGivenItsCraftAndItsPilotAndLaunches)
{
    ASSERT_NO_FATAL_FAILURE(OpenSkirmish());
    EXPECT_EQ(g_frontendRightBarPanelIndex, 1) << "no craft yet: nothing to launch";
    // The demo's craft: the Kestrel for the pilot's team, a Corsair for the raiders.
    ASSERT_NO_FATAL_FAILURE(PickCraft(0, 1, 1));
    ASSERT_NO_FATAL_FAILURE(PressDone());
    // With two teams slot 8 is the first of the second team, since each has 16 / 2 = 8 slots.
    ASSERT_NO_FATAL_FAILURE(PickCraft(8, 1, 2));
    ASSERT_NO_FATAL_FAILURE(PressDone());
    // The drag comes after both picks, because a slot with a pilot lists flyable craft and
    // PickCraft expects the list by category. The Kestrel can be flown, so the drop keeps it.
    DragPilotTo(0);
    ASSERT_EQ(g_combatSimSlots[0].playerId, 1u);
    EXPECT_EQ(MissionSetup_IsSkirmishSetupValid(), 1);
    // The right bar has to change to the launch panel and finish its movement before its
    // rectangles can be clicked. The loop waits for both and gives up after 80 frames.
    for (int i = 0; i < 80 && (g_frontendRightBarPanelIndex != 2 || g_frontendRightBarAnimState != SIDEBAR_OPEN); i++)
        Frame(At(300, 300));
    ASSERT_EQ(g_frontendRightBarPanelIndex, 2) << "the launch button's panel";
    Click(9);
    ASSERT_EQ(g_missionSetupPendingTransition, MISSION_SETUP_GO_LAUNCH);
    // The launch takes several frames. The loop stops as soon as another screen is on top, so the
    // briefing is found installed and is not run any further.
    for (int i = 0; i < 60 && Top() == MissionSetup_Update; i++) {
        velmora_test::FeedInput(At(300, 300));
        FrontendScreen_RunFrame();
    }
    EXPECT_TRUE(UserFile("skirmish/" SKIRMISH_GENERATED_MISSION));
    EXPECT_EQ(Top(), MissionBriefing_Update);
}

}  // namespace
