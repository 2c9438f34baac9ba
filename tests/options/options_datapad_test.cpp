/*
 * Drives the options datapad with scripted input frames and checks the globals it works on: the
 * pending screen, the cursor row, the game configuration and the flags of its modals. The
 * OptionsDatapad tests open the datapad, set a row directly and feed keys through Frame, which
 * runs one frame of it; Escape on the main menu closes it and writes the settings. The
 * OptionWidgets tests call single row-drawing functions without opening the datapad. A question
 * such as the exit confirmation takes several frames, so key frames are followed by empty ones
 * that let it open or hand back its answer.
 */
#include "options/options_datapad.h"

#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "audio/music.h"
#include "combat_sim/mission_setup.h"
#include "flight/flight_trace.h"
#include "frontend/frontend_screen_support.h"
#include "gamedata/pilot.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "options/datapad_fixture.h"
#include "options/game_config.h"
#include "support/datapad_script.h"

namespace {

using velmora_test::At;
using velmora_test::FeedInput;
using velmora_test::InputFrame;

// Calls to Music_Stop seen by the trace hook since the counter was last cleared. It is global
// because the hook is a plain function pointer and its lambda can capture nothing.
int g_musicStops;

class OptionsDatapad : public velmora_test::DatapadFixture {
   protected:
    void SetUp() override
    {
        // The base goes first and the hook is installed last, so nothing the base set-up does is
        // counted. TearDown undoes this in reverse order.
        DatapadFixture::SetUp();
        g_musicStops = 0;
        g_flightTraceHook = [](const char *name) { g_musicStops += strcmp(name, "Music_Stop") == 0; };
    }
    void TearDown() override
    {
        g_flightTraceHook = nullptr;
        DatapadFixture::TearDown();
    }
};

TEST_F(OptionsDatapad, TheMainMenuWrapsInBothFormsAndEscapeClosesWritingTheSettingsOnce)
{
    for (int restricted : {0, 1}) {
        // Without the file ConfigSize gives -1, which is how the test sees that nothing has been
        // written yet. The second form must not find the file of the first.
        remove((dir.path() + "/config.cfg").c_str());
        Open(restricted);
        // The restricted menu has eight rows, the full one eleven.
        const int last = restricted ? 7 : 10;
        Frame(Key(SDL_SCANCODE_UP, 1));
        EXPECT_EQ(g_menuCursorRow, last) << "Up on row 0 selects the last row";
        Frame();
        Frame(Key(SDL_SCANCODE_DOWN, 1));
        EXPECT_EQ(g_menuCursorRow, 0) << "Down on the last row selects row 0";
        EXPECT_EQ(ConfigSize(), -1) << "nothing is written while it is open";
        g_gameConfig.music_volume = 7;
        EXPECT_EQ(Frame(Key(SDL_SCANCODE_ESCAPE)), 0) << "Escape closes";
        EXPECT_GT(ConfigSize(), 0);
        EXPECT_EQ(g_configOptionsDatapadInitialized, 0);
        // Overwritten in memory, so that the 7 expected after loading can come only from the file.
        g_gameConfig.music_volume = 1;
        ASSERT_EQ(Config_Load(), 0);
        EXPECT_EQ(g_gameConfig.music_volume, 7) << "the close wrote the setting";
    }
}

// Follows the repeat timing by moving the host clock. Config_GetMenuNavKey reports an arrow at
// once and then again only when more than 100 ms have passed: nothing at 60 and 100 ms, the next
// one at 101 ms.
TEST_F(OptionsDatapad, HeldArrowsRepeatEveryHundredMillisecondsAndQueuedKeysComeBetween)
{
    // Keys still queued from earlier would be returned ahead of the arrows tested here.
    Keyboard_FlushCharBuffer();
    InputFrame down = Key(SDL_SCANCODE_DOWN, 1);
    FeedInput(down);
    EXPECT_EQ(Config_GetMenuNavKey(), NAV_KEY_DOWN);
    QorTime_AdvanceHostClock(60000);
    FeedInput(down);
    EXPECT_EQ(Config_GetMenuNavKey(), 0) << "held, 60 ms later";
    QorTime_AdvanceHostClock(40000);
    EXPECT_EQ(Config_GetMenuNavKey(), 0) << "exactly 100 ms is not more than 100";
    QorTime_AdvanceHostClock(1000);
    EXPECT_EQ(Config_GetMenuNavKey(), NAV_KEY_DOWN);
    InputFrame up_and_down = Key(SDL_SCANCODE_DOWN, 1);
    up_and_down.keys_held.push_back(SDL_SCANCODE_UP);
    // Well past the repeat time, so the result depends only on which of the two held arrows wins.
    QorTime_AdvanceHostClock(200000);
    FeedInput(up_and_down);
    EXPECT_EQ(Config_GetMenuNavKey(), NAV_KEY_UP) << "Up over Down";
    // Return comes through without any advance of the clock, so queued keys do not wait for the
    // arrow repeat. The second call finds the queue empty.
    FeedInput(Key(SDL_SCANCODE_RETURN));
    EXPECT_EQ(Config_GetMenuNavKey(), NAV_KEY_ENTER) << "a press between arrows comes through the queue";
    EXPECT_EQ(Config_GetMenuNavKey(), 0);
}

TEST_F(OptionsDatapad, ExitConfirmedQuitsAndDeclinedStaysOnTheRow)
{
    Open();
    // Row 10, the last of the full menu, is the exit row.
    g_menuCursorRow = 10;
    Frame(Key(SDL_SCANCODE_RETURN));
    ASSERT_EQ(g_configExitConfirmPending, 1);
    // The question needs a frame of its own before it takes a key, and another one after the
    // answer before the menu acts on it.
    Frame();
    Frame(Key(SDL_SCANCODE_ESCAPE));  // no
    Frame();
    EXPECT_EQ(g_configExitConfirmPending, 0);
    EXPECT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_MAIN);
    EXPECT_EQ(g_menuCursorRow, 10) << "declining stays on the exit row";
    EXPECT_EQ(g_configDatapadQuitConfirmed, 0);
    Frame(Key(SDL_SCANCODE_RETURN));
    Frame();
    Frame(Key(SDL_SCANCODE_RETURN));  // yes
    // Gives the question at most four frames to close, so a modal that stays open fails the check
    // below instead of hanging the test.
    for (int i = 0; i < 4 && FrontendScreen_IsModalActive(); i++) Frame();
    EXPECT_FALSE(FrontendScreen_IsModalActive());
    EXPECT_EQ(g_configDatapadQuitConfirmed, 1);
    // Quitting through the question writes the settings too, not just closing by Escape.
    EXPECT_GT(ConfigSize(), 0);
}

TEST_F(OptionsDatapad, TheDatapadMusicRuleOnClosing)
{
    const struct {
        // With datapad music off, closing the full datapad stops the music; with it on, the music
        // plays on at the datapad's volume, 4 x 127 / 10 = 50. The restricted form leaves both
        // alone.
        int datapad_music, restricted, stops, volume;
    } cases[] = {{0, 0, 1, -5}, {0, 1, 0, -5}, {1, 0, 0, 4 * 127 / 10}, {1, 1, 0, -5}};
    for (const auto &c : cases) {
        Open(c.restricted);
        g_gameConfig.datapad_music = (uint8_t)c.datapad_music;
        g_gameConfig.datapad_music_volume = 4;
        // -5 is a marker no volume setting produces. If it is still there after the close, the
        // volume was not touched.
        Music_SetVolume(-5);
        // Cleared after Open, so that only stops made by the close are counted.
        g_musicStops = 0;
        // The sound screen would switch datapad_music by its volume; Escape on the menu keeps it.
        EXPECT_EQ(Frame(Key(SDL_SCANCODE_ESCAPE)), 0);
        EXPECT_EQ(g_musicStops, c.stops) << c.datapad_music << c.restricted;
        EXPECT_EQ(g_musicVolume, c.volume) << c.datapad_music << c.restricted;
        // Cleared by hand so that a restricted case does not leak into the next one.
        g_configRestrictedOptionsModalActive = 0;
    }
}

TEST_F(OptionsDatapad, TheMenuOpensEachScreenAndItsBackReturnsToItsRow)
{
    const struct {
        // The row chosen, the screen it opens and the row the cursor returns to. Rows 8 and 10 are
        // covered elsewhere: the pilot profiles further down and the exit in its own test.
        int row, screen, back_row;
    } cases[] = {{0, DATAPAD_SCREEN_GENERAL, 0},  {1, DATAPAD_SCREEN_PERFORMANCE, 1}, {2, DATAPAD_SCREEN_VIDEO_MENU, 2},
                 {3, DATAPAD_SCREEN_SOUND, 3},    {4, DATAPAD_SCREEN_INPUT, 4},       {5, DATAPAD_SCREEN_NETWORK, 5},
                 {7, DATAPAD_SCREEN_CUTSCENES, 7}};
    Open();
    for (const auto &c : cases) {
        g_menuCursorRow = c.row;
        Frame(Key(SDL_SCANCODE_RETURN));
        EXPECT_EQ(g_pendingMenuScreen, c.screen) << c.row;
        Frame(Key(SDL_SCANCODE_ESCAPE));
        EXPECT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_MAIN) << c.row;
        EXPECT_EQ(g_menuCursorRow, c.back_row) << c.row;
    }
    // The input screen's "Controller Setup" leads on to the controller screen's first row.
    g_pendingMenuScreen = DATAPAD_SCREEN_INPUT;
    // Row 4 of the input screen is also where the cursor has to be when the controller screen is
    // left again.
    g_menuCursorRow = 4;
    Frame(Key(SDL_SCANCODE_RETURN));
    EXPECT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_CONTROLLER);
    EXPECT_EQ(g_menuCursorRow, 0);
    // The controller screen leads to the axes and buttons screens, each back to its own row.
    const struct {
        int row, screen;
    } controller[] = {{5, DATAPAD_SCREEN_CONTROLLER_AXES}, {6, DATAPAD_SCREEN_CONTROLLER_BUTTONS}};
    for (const auto &c : controller) {
        g_menuCursorRow = c.row;
        Frame(Key(SDL_SCANCODE_RETURN));
        EXPECT_EQ(g_pendingMenuScreen, c.screen) << c.row;
        // A frame without input must neither leave the screen nor take the Return of the frame
        // before a second time.
        Frame();
        EXPECT_EQ(g_pendingMenuScreen, c.screen) << "it stays";
        Frame(Key(SDL_SCANCODE_ESCAPE));
        EXPECT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_CONTROLLER) << c.row;
        EXPECT_EQ(g_menuCursorRow, c.row);
    }
    Frame(Key(SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_INPUT);
    EXPECT_EQ(g_menuCursorRow, 4);
    g_pendingMenuScreen = DATAPAD_SCREEN_MAIN;
    // The pilot profiles lead back to the menu's row 8.
    g_menuCursorRow = 8;
    Frame(Key(SDL_SCANCODE_RETURN));
    EXPECT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_PILOT_PROFILES);
    Frame();
    Frame(Key(SDL_SCANCODE_ESCAPE));
    EXPECT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_MAIN);
    EXPECT_EQ(g_menuCursorRow, 8);
}

// ---- Widgets -------------------------------------------------------------------------------------

class OptionWidgets : public OptionsDatapad {
   protected:
    // Sets up what a row reads besides its arguments: the centre the columns are laid out from,
    // and the cursor on row 0, so that the row drawn by Row is the selected one.
    void SetUp() override
    {
        OptionsDatapad::SetUp();
        g_configMenuCenterX = 320;
        g_menuCursorRow = 0;
    }
    // One frame of a row drawn at y 100 as row 0 with this input and key.
    template <class Draw>
    int32_t Row(const InputFrame &in, uint8_t key, Draw draw, uint8_t *key_after = nullptr)
    {
        // The row functions share y, row and key by pointer. Each moves y down by 20 and row on by
        // one, and sets the key to 0 when it uses it. Row checks the first two for every widget
        // and passes the key back on request.
        FeedInput(in);
        int32_t y = 100, row = 0;
        const int32_t r = draw(&y, &row, &key);
        EXPECT_EQ(y, 120);
        EXPECT_EQ(row, 1);
        if (key_after) *key_after = key;
        // A click lasts until it is cleared; left in place, the next Row would act on it again.
        FrontendMouse_ClearAllClicks();
        return r;
    }
};

TEST_F(OptionWidgets, CycleStepsByClickAndKeyAndADisabledRowLeavesTheKey)
{
    uint8_t value = 2, left = 0;
    // The result tells the direction: 1 for a step to the next choice, 2 for one to the previous.
    auto cycle = [&](int32_t *y, int32_t *row, uint8_t *key) {
        return Config_DrawOptionCycle(&value, 316, 316, 3, y, row, key, 20);
    };
    // Without fonts every text is 0 wide: the value's button is (328, 99)-(332, 116).
    EXPECT_EQ(Row(At(330, 105, 0, velmora_test::MOUSE_LEFT), 0, cycle), 1);
    EXPECT_EQ(value, 0) << "a left click steps to the next, wrapping";
    value = 2;
    EXPECT_EQ(Row(InputFrame{}, NAV_KEY_LEFT, cycle, &left), 2);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(left, 0) << "the key is taken";
    // Simply taking one off would give 6, still outside the three choices, so the result has to be
    // brought down to the last one, 2.
    value = 7;  // a stored value past the range
    Row(InputFrame{}, NAV_KEY_LEFT, cycle);
    EXPECT_EQ(value, 2) << "stepping it back brings it into the range";
    uint8_t kept = 0;
    Row(
        InputFrame{}, NAV_KEY_RIGHT,
        [&](int32_t *y, int32_t *row, uint8_t *key) {
            // The disabled form is given no key pointer and so cannot take the key. It still
            // advances y and row, or the rows after it would be misplaced.
            return Config_DrawOptionCycleDisabled(&value, 316, 316, 3, y, row) + (*key == NAV_KEY_RIGHT ? 0 : 100);
        },
        &kept);
    EXPECT_EQ(kept, NAV_KEY_RIGHT) << "a disabled row leaves the key to the rows after it";
    EXPECT_EQ(value, 2);
}

TEST_F(OptionWidgets, SliderSegmentsFollowTheirCountAndTheEndLabelsSetTheEnds)
{
    // s = 120 / n + 1; the first segment starts at centre + 16 (the end label is 0 wide here).
    const struct {
        int n, segment;
        int32_t step;
    } cases[] = {{10, 3, 13}, {20, 5, 7}, {4, 1, 31}};
    for (const auto &c : cases) {
        uint8_t value = 0;
        auto slider = [&](int32_t *y, int32_t *row, uint8_t *key) {
            return Config_DrawOptionSlider(&value, 776, 774, c.n, y, row, key);
        };
        // The middle of the segment. With 10 segments the step is 120 / 10 + 1 = 13, so segment 3
        // has its middle at 336 + 39 + 6 = 381. Segments count from 0 and a click sets the number
        // filled, here 4.
        const int32_t x = 336 + c.step * c.segment + c.step / 2;
        Row(At(x, 110, velmora_test::MOUSE_LEFT), 0, slider);
        EXPECT_EQ(value, c.segment + 1) << c.n;
        // The segments end here, at 466 for 10 of them, and the right label's area follows.
        const int32_t end = 336 + c.n * c.step;
        Row(At(end + 15, 105, velmora_test::MOUSE_LEFT), 0, slider);
        EXPECT_EQ(value, c.n) << "the right end label sets the top";
        // The direction is returned even when the value is already at its end and does not move.
        EXPECT_EQ(Row(InputFrame{}, NAV_KEY_RIGHT, slider), 1);
        EXPECT_EQ(value, c.n) << "Right at the top stays";
        Row(At(330, 105, velmora_test::MOUSE_LEFT), 0, slider);
        EXPECT_EQ(value, 0) << "the left end label sets 0";
        EXPECT_EQ(Row(InputFrame{}, NAV_KEY_LEFT, slider), 2);
        EXPECT_EQ(value, 0) << "Left at 0 stays";
    }
}

TEST_F(OptionWidgets, StepperWrapsAroundItsMaximumAndRepeatsFastWhenHeld)
{
    uint8_t value = 98;
    // The maximum of 100 is itself a value, so the stepper runs through 101 values and wraps from
    // 100 to 0.
    auto stepper = [&](int32_t *y, int32_t *row, uint8_t *key) {
        return Config_DrawOptionNumericStepper(&value, 998, 15, 100, y, row, key, 26);
    };
    for (int expected : {99, 100, 0}) {
        Row(InputFrame{}, NAV_KEY_RIGHT, stepper);
        EXPECT_EQ(value, expected);
    }
    Row(InputFrame{}, NAV_KEY_LEFT, stepper);
    EXPECT_EQ(value, 100) << "down from 0 is the maximum";
    // The left arrow's box is (330, 103)-(340, 115); held past 23 frames it steps by five.
    value = 2;
    int singles = 0;
    for (int frame = 1; frame <= 24; frame++) {
        const uint8_t before = value;
        // The button is held in each of these frames without a break. The stepper counts them, so
        // an empty frame in between would start the count again.
        Row(At(335, 110, velmora_test::MOUSE_LEFT), 0, stepper);
        if (frame < 24) singles += before != value;
        if (frame == 23) {
            // Taken modulo 101, since the single steps have already gone down from 2 through 0 to
            // 100 and on. This last one goes from 98 to 97.
            EXPECT_EQ((before + 101 - value) % 101, 1) << "23 frames held still step once";
            // Set back so that the step of five at frame 24 has to wrap: 2 - 5 + 101 = 98.
            value = 2;
        }
    }
    EXPECT_EQ(singles, 6) << "single steps at 3, 7, 11, 15, 19 and 23 frames held";
    EXPECT_EQ(value, 98) << "five down from 2, round 0 to 100";
}

TEST_F(OptionWidgets, EnterOnATextFieldOpensItsEditorAndLeavesTheRowBelow)
{
    // One byte more than the 15 characters the field is allowed, for the terminator.
    char text[16] = "abc";
    uint8_t below = 0;
    g_menuCursorRow = 0;
    FeedInput(InputFrame{});
    uint8_t key = NAV_KEY_ENTER;
    int32_t y = 100, row = 0;
    Config_DrawOptionTextEdit(text, 15, "Password", &y, &row, &key, 21, 1);
    // Drawn with the same key variable, as the next row of a screen would be. The text field must
    // have set it to 0 by now, or one Enter could act on two rows.
    Config_DrawOptionCycle(&below, 1161, 764, 2, &y, &row, &key, 20);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(below, 0) << "the row below keeps its value";
    EXPECT_EQ(g_configTextEditRunActive, 1);
    EXPECT_TRUE(FrontendScreen_IsModalActive()) << "the editor is open";
}

// ---- Presets and screens -------------------------------------------------------------------------

TEST_F(OptionsDatapad, PresetsWriteTheirGroupsAndTheSoundResetTakesThePresetsSound)
{
    const struct {
        int32_t (*apply)(int32_t);
        int performance, sfx, lod_sp, mipmap_mp;
    } cases[] = {{Config_SetDetailDefaultsLow, 0, 21, 5, 5},
                 {Config_SetDetailDefaultsMedium, 1, 12, 10, 5},
                 {Config_SetDetailDefaultsHigh, 2, 16, 15, 10}};
    for (const auto &c : cases) {
        g_gameConfig.number_of_sfx = 21;
        // A marker outside the presets' values: it must survive while only the sound group is
        // applied and be replaced once all groups are.
        g_gameConfig.lod[0] = 99;
        EXPECT_EQ(c.apply(DETAIL_GROUP_SOUND), 1);
        EXPECT_EQ(g_gameConfig.number_of_sfx, c.sfx) << c.performance;
        EXPECT_EQ(g_gameConfig.lod[0], 99) << "only the groups asked for";
        // The chosen preset is recorded even when only one of its groups was asked for.
        EXPECT_EQ(g_gameConfig.performance, c.performance);
        c.apply(DETAIL_GROUP_ALL);
        EXPECT_EQ(g_gameConfig.lod[0], c.lod_sp);
        EXPECT_EQ(g_gameConfig.mipmap[1], c.mipmap_mp);
    }
    // The sound screen's reset, confirmed, with the low preset chosen.
    g_gameConfig.performance = 0;
    Open();
    g_menuCursorRow = 3;
    Frame(Key(SDL_SCANCODE_RETURN));
    ASSERT_EQ(g_pendingMenuScreen, DATAPAD_SCREEN_SOUND);
    g_menuCursorRow = 13;
    // The first Return on row 13 only asks for confirmation. The empty frame lets the question
    // open, and the second Return answers yes.
    Frame(Key(SDL_SCANCODE_RETURN));
    Frame();
    Frame(Key(SDL_SCANCODE_RETURN));
    Frame();
    const GameConfig &s = g_gameConfig;
    EXPECT_EQ(s.music, 0);
    EXPECT_EQ(s.music_volume, 0);
    EXPECT_EQ(s.voice_pilot + s.voice_tactical_officer + s.voice_commander, 0);
    EXPECT_EQ(s.voice_special, 1);
    EXPECT_EQ(s.number_of_sfx, 12);
    EXPECT_EQ(s.sfx_engine_volume, 5);
}

TEST_F(OptionsDatapad, NetworkRateEffectCountAndTourDifficultyRows)
{
    // The update rate: shown as a choice and stored as 6 or 8; a client only clears its low bit.
    const struct {
        int session, rate, stored;
    } rates[] = {{0, 7, 6}, {0, 9, 8}, {0, 40, 6}, {3, 9, 8}, {3, 40, 6}};
    for (const auto &r : rates) {
        g_frontendMissionSessionMode = r.session;
        g_gameConfig.server_update_rate = (uint8_t)r.rate;
        g_menuCursorRow = 0;
        // No key and no click: drawing the screen is enough to rewrite a stored rate that is not
        // one of the choices.
        FeedInput(InputFrame{});
        Config_NetworkOptionsScreen();
        EXPECT_EQ(g_gameConfig.server_update_rate, r.stored) << r.session << " " << r.rate;
    }
    g_frontendMissionSessionMode = 0;
    Open();
    g_pendingMenuScreen = DATAPAD_SCREEN_SOUND;
    g_menuCursorRow = 4;
    // 32 is the last choice and 6 the first, so both steps cross the wrap.
    g_gameConfig.number_of_sfx = 32;
    Frame(Key(SDL_SCANCODE_RIGHT, 1));
    EXPECT_EQ(g_gameConfig.number_of_sfx, 6) << "32 steps up to 6";
    Frame();
    Frame(Key(SDL_SCANCODE_LEFT, 1));
    EXPECT_EQ(g_gameConfig.number_of_sfx, 32) << "6 steps down to 32";
    g_menuCursorRow = 2;
    // One step above silence. The step to 0 also switches the music flag off, and the step back up
    // switches it on again.
    g_gameConfig.music_volume = 1;
    g_gameConfig.music = 1;
    Frame(Key(SDL_SCANCODE_LEFT, 1));
    EXPECT_EQ(g_gameConfig.music, 0) << "the music goes off with its volume";
    Frame();
    Frame(Key(SDL_SCANCODE_RIGHT, 1));
    EXPECT_EQ(g_gameConfig.music, 1);
    // In flight the general screen edits the difficulty of the mission flown.
    for (int tour : {1, 0}) {
        g_configRestrictedOptionsModalActive = 1;
        Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, tour);
        g_pendingMenuScreen = DATAPAD_SCREEN_GENERAL;
        g_menuCursorRow = 0;
        // Both start at 0, so the single step to the right shows which of the two the row edits.
        // The tour flag of the pilot decides.
        g_gameConfig.tour_difficulty = g_gameConfig.difficulty = 0;
        Frame();
        Frame(Key(SDL_SCANCODE_RIGHT, 1));
        EXPECT_EQ(g_gameConfig.tour_difficulty, tour ? 1 : 0) << tour;
        EXPECT_EQ(g_gameConfig.difficulty, tour ? 0 : 1) << tour;
    }
    // The pilot data is global, so the flag is put back for whatever uses it next.
    Pilot_SetInt(&g_pilotData, PILOT_OFFSET_TOUR_FLAG, 0);
}

TEST_F(OptionsDatapad, TheRestrictedModalRunsTheDatapadAndHandsOverTheExit)
{
    // Leaves the datapad once by closing and once by confirming the exit. The modal tells its
    // caller which it was: 0 for closed, 1 for the exit.
    for (auto leave : {velmora_test::DATAPAD_CLOSES, velmora_test::DATAPAD_QUITS}) {
        int32_t result = -1;
        EXPECT_TRUE(velmora_test::RunDatapad(
            leave,
            [&] {
                // Stands in for the frontend's own frame: tick the open modal, end it when it
                // reports that it is done, then call the function again. Ending comes first, so
                // the call below sees the finished modal within the same frame.
                if (FrontendScreen_IsModalActive()) {
                    const int status = FrontendScreen_TickModal();
                    if (status == 1 || status == 2) FrontendScreen_EndModal();
                }
                FrontendMouse_ClearAllClicks();
                // Called in every frame until the run flag falls. The first call opens the
                // datapad, and the value that counts is that of the last one.
                result = Config_RunRestrictedOptionsModal();
            },
            [] { return !g_configRestrictedOptionsModalRunActive; }));
        EXPECT_EQ(result, leave == velmora_test::DATAPAD_QUITS ? 1 : 0);
        EXPECT_EQ(g_configRestrictedOptionsModalActive, 0);
        EXPECT_FALSE(FrontendScreen_IsModalActive());
    }
    // With every modal level taken the datapad cannot open: everything is undone at once.
    FrontendRect whole = {0, 0, 639, 479};
    // Takes one modal level after another with a handler that does nothing, until BeginModal
    // refuses.
    while (FrontendScreen_BeginModal([](int32_t) { return 0; }, &whole)) {
    }
    // A failed opening returns 0, the same as an ordinary close, so the caller does not take it
    // for an exit. The flags set on the way in must be back at 0.
    EXPECT_EQ(Config_RunRestrictedOptionsModal(), 0);
    EXPECT_EQ(g_configRestrictedOptionsModalRunActive, 0);
    EXPECT_EQ(g_configRestrictedOptionsModalActive, 0) << "the restricted form is undone";
    EXPECT_EQ(g_configOptionsDatapadInitialized, 0);
}

}  // namespace
