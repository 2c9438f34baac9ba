/*
 * Runs the combat simulator menu and the multiplayer set-up behind it one front-end frame at a
 * time, on scripted mouse and keyboard input. The fixtures install a screen's update and exit
 * callbacks, feed input, and then look at which update sits in g_screenStates[0]. A click on a pod
 * starts a hatch animation, and the next screen is installed only when that ends or a key cuts it
 * short, so the tests run further frames before they look. Session mode, roster, pilot data and
 * the callbacks are globals, which the fixtures set to known values around each test.
 */
#include "rooms/combat_sim_menu.h"

#include <gtest/gtest.h>

#include <string.h>
#include <algorithm>
#include <string>

#include "combat_sim/mission_setup.h"
#include "flight/flight_actions.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen_support.h"
#include "frontend/frontend_text.h"
#include "gamedata/pilot.h"
#include "gamedata/string_table.h"
#include "host/runtime/host_clock.h"
#include "host/snapshot/snapshot.h"
#include "options/game_config.h"
#include "options/options_datapad.h"
#include "rooms/concourse.h"
#include "rooms/film_room.h"
#include "rooms/frontend_net.h"
#include "rooms/rooms.h"
#include "support/datapad_script.h"
#include "support/net_world.h"

namespace {

using velmora_test::At;
using velmora_test::MOUSE_LEFT;
using velmora_test::MOUSE_RIGHT;

// Starts each test with no tour mission, films off, session mode 0 and blank pilot data. Tests
// that need something else set it through Enter or write the globals after SetUp.
class CombatSimMenu : public velmora_test::DemoScreenTest {
   protected:
    void SetUp() override
    {
        DemoScreenTest::SetUp();
        films_before_ = g_filmFeatureEnabled;
        g_frontendMissionLoaded = 0;
        g_currentMissionId = 0;
        g_filmFeatureEnabled = 0;
        g_frontendMissionSessionMode = 0;
        memset(&g_pilotData, 0, sizeof g_pilotData);
    }
    void TearDown() override
    {
        // The screen a test ends on still holds what it loaded, such as the menu's pictures, so
        // its exit runs before the base fixture is torn down. The pointer is null when a test has
        // removed the callbacks itself.
        if (g_screenStates[0].exit) g_screenStates[0].exit(0);
        g_frontendMissionLoaded = 0;
        g_currentMissionId = 0;
        // The program's setting comes back for the tests that follow (the concourse's film door).
        g_filmFeatureEnabled = films_before_;
        g_frontendMissionSessionMode = 0;
        DemoScreenTest::TearDown();
    }
    // The menu as the concourse's door installs it, its next update frame 0; `tour` the loaded
    // tour mission's id, 0 none.
    static void Enter(int32_t tour, int films)
    {
        g_frontendMissionLoaded = tour != 0;
        g_currentMissionId = tour;
        g_filmFeatureEnabled = films;
        FrontendScreen_SetCallbacks(CombatSimMenu_Update, CombatSimMenu_Exit);
        g_screenCallbacksDirty = 0;
        // The update at frame 0 loads the pictures and places the cursor, so tests spend one idle
        // frame on it before they click.
        g_frameCounter = 0;
    }
    // The input is fed before the frame runs, so a click passed here acts in this same frame. The
    // result is the screen's own: 0 to go on, 1 to end the front end.
    static int Frame(const velmora_test::InputFrame &in)
    {
        velmora_test::FeedInput(in);
        return FrontendScreen_RunFrame();
    }
    int32_t films_before_ = 1;
    // Slot 0 is the screen itself. A modal sits higher, at g_screenStackTop, so this value doesn't
    // change while the datapad is open.
    static FrontendScreenUpdateFn Top() { return g_screenStates[0].update; }
    // The translucent boxes of the last frame (buttons and hover labels).
    static int BoxesOfTheFrame(const velmora_test::InputFrame &in)
    {
        // Opens a new snapshot before the frame runs, so that paints of earlier frames are not
        // counted.
        QorSnapshot_BeginTick();
        Frame(in);
        const QorSnapshot *s = QorSnapshot_WriteCopy();
        int boxes = 0;
        for (uint32_t i = 0; i < s->paint_count; i++) boxes += s->paints[i].kind == 4;
        return boxes;
    }
};

TEST_F(CombatSimMenu, TheLookFollowsTheTourMissionAndTheFilms)
{
    // Tours 3 and 6 get the family look, while tour 8 and no tour get the pods. Films add one
    // button to the family look, 4 instead of 3, and move the cursor's start from y 160 up to 100.
    struct {
        int32_t tour;
        int films;
        int32_t cursor_x, cursor_y;
        int boxes;  // the family look's buttons; the normal look shows none away from its spots
    } cases[] = {
        {3, 1, 320, 100, 4}, {3, 0, 320, 160, 3}, {6, 0, 320, 160, 3}, {8, 1, 360, 260, 0}, {0, 0, 360, 260, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "tour " << c.tour << " films " << c.films);
        Enter(c.tour, c.films);
        // The point (5, 470) is clear of every button, pod and door, and serves as the idle mouse
        // position throughout. Here it also differs from each expected cursor position, so the
        // check below sees that the menu moved it.
        EXPECT_EQ(Frame(At(5, 470)), 0);
        EXPECT_EQ(Top(), CombatSimMenu_Update);
        int32_t x = 0, y = 0;
        FrontendCursor_GetPos(&x, &y);
        EXPECT_EQ(x, c.cursor_x);
        EXPECT_EQ(y, c.cursor_y);
        EXPECT_EQ(FrontImage_ResourceExists("background"), 1);
        if (c.boxes == 0) {
            EXPECT_EQ(FrontImage_GetImage("single")->frameCount, 36) << "the pods' pictures";
            EXPECT_EQ(FrontImage_GetImage("multi")->frameCount, 35);
        }
        EXPECT_EQ(BoxesOfTheFrame(At(5, 470)), c.boxes);
        CombatSimMenu_Exit(0);
        EXPECT_EQ(FrontImage_ResourceExists("background"), 0);
        EXPECT_EQ(FrontImage_ResourceExists("single"), 0);
        EXPECT_EQ(FrontImage_ResourceExists("doors"), 0);
    }
}

TEST_F(CombatSimMenu, TheSinglePodPlaysItsHatchOpenBeforeTheSetUpUnlessAKeyCutsItShort)
{
    for (int cut_short : {0, 1}) {
        SCOPED_TRACE(cut_short);
        // A roster entry that is in use, so that the check after the click can see it cleared.
        g_mpRoster[3].networkPlayerId = 9;
        Enter(0, 0);
        Frame(At(5, 470));
        velmora_test::SoundCount sounds;
        Frame(At(500, 330, 0, MOUSE_LEFT));
        EXPECT_EQ(g_combatSimMenuPendingTransition, COMBAT_SIM_MENU_SINGLE_ANIMATING);
        EXPECT_EQ(g_frontendMissionSessionMode, 2);
        const int32_t cleared = g_mpRoster[3].networkPlayerId;
        EXPECT_EQ(cleared, 0) << "the roster is cleared";
        if (cut_short) {
            // Two idle frames put the animation under way, well short of its 36 frames, before the
            // key arrives.
            Frame(At(5, 470));
            Frame(At(5, 470));
            velmora_test::InputFrame key = At(5, 470);
            key.text = " ";
            Frame(key);
            EXPECT_EQ(Top(), MissionSetup_Update) << "a key opens the set-up at once";
            EXPECT_EQ(Keyboard_PeekChar(), 0) << "and the buffer is empty";
            Frame(At(5, 470));
            continue;
        }
        int frames = 0;
        // The bound of 60 lets a hatch that never finishes fail the checks instead of hanging the
        // test.
        for (; frames < 60 && Top() == CombatSimMenu_Update; frames++) Frame(At(5, 470));
        EXPECT_EQ(Top(), MissionSetup_Update);
        EXPECT_EQ(frames, 36) << "frames 0 to 35 are shown first";
        EXPECT_EQ(sounds.played, 1) << "the hatch sound at frame 0";
        Frame(At(5, 470));
    }
}

TEST_F(CombatSimMenu, TheMultiplayerPodRunsBackFromItsLastFrameToTheEmptySetUp)
{
    Enter(0, 0);
    Frame(At(5, 470));
    velmora_test::SoundCount sounds;
    Frame(At(150, 200, 0, MOUSE_LEFT));
    EXPECT_EQ(g_combatSimMenuPendingTransition, COMBAT_SIM_MENU_MULTI_ANIMATING);
    // The picture has 35 frames, so the last is 34, and this pod starts there and counts down.
    EXPECT_EQ(FrontImage_GetSpriteFrame("multi"), 34);
    int32_t expected = 34;
    // Thirty-four frames take the picture from 33 to 0. The menu is still on top while frame 0
    // shows, and it takes one more frame to open the set-up.
    for (int i = 0; i < 34; i++) {
        Frame(At(5, 470));
        EXPECT_EQ(FrontImage_GetSpriteFrame("multi"), --expected) << i;
    }
    EXPECT_EQ(Top(), CombatSimMenu_Update);
    Frame(At(5, 470));
    EXPECT_EQ(Top(), MultiplayerSetup_Update) << "at frame 0 the set-up opens";
    EXPECT_EQ(sounds.played, 1) << "the hatch sound once, at frame 34";
    for (int i = 0; i < 10; i++) Frame(At(5, 470));
    EXPECT_EQ(Top(), MultiplayerSetup_Update) << "without input the screen stays";
    // The click is answered in one frame, and the menu is back on top after the next.
    Frame(At(150, 200, 0, MOUSE_LEFT));
    Frame(At(5, 470));
    EXPECT_EQ(Top(), CombatSimMenu_Update) << "a click leads back to the menu";
}

// The multiplayer set-up screen, reached through the pod (a key cuts its animation short), run
// frame by frame: it stays without input, Escape opens the datapad over it, and Space, Enter,
// Backspace or a click lead back to the menu through its exit.
class MultiplayerSetUp : public CombatSimMenu {
   protected:
    void SetUp() override
    {
        CombatSimMenu::SetUp();
        // The network state is cleared before the loopback goes in, and the teardown undoes the
        // two in the opposite order.
        net_world::reset();
        net_world::install_loopback(0);
        // Twelve bytes are the eleven characters and the terminator. The set-up's exit copies this
        // title to a second field, which ExitRan reads to tell whether the exit has run.
        memcpy(g_pilotData.bytes + PILOT_OFFSET_TITLE, "Ace's Game.", 12);
        Enter(0, 0);
        Frame(At(5, 470));
        Frame(At(150, 200, 0, MOUSE_LEFT));
        Keyboard_EnqueueChar(' ');
        Frame(At(5, 470));
        ASSERT_EQ(Top(), MultiplayerSetup_Update);
        ASSERT_EQ(Keyboard_PeekChar(), 0) << "the pod's key is used up";
    }
    void TearDown() override
    {
        net_world::remove_loopback();
        net_world::reset();
        // A test that quits or fails inside the datapad may leave this flag set, and the next test
        // would then start as if the datapad were open.
        g_frontendEscapeConfigModalActive = 0;
        Config_ResetOptionsDatapad();
        CombatSimMenu::TearDown();
    }
    // One frame as the front-end task runs it: the open modal's, else the screen's, whose result
    // it gives (0 for a modal's frame).
    static int TaskFrame(const velmora_test::InputFrame &in)
    {
        velmora_test::FeedInput(in);
        // With a modal open the screen beneath gets no frame, so its update can't react to input
        // meant for the modal.
        if (!FrontendScreen_IsModalActive()) return FrontendScreen_RunFrame();
        // A modal reports with 1 that it is finished, and it leaves the stack in that same frame.
        if (FrontendScreen_TickModal() == 1) FrontendScreen_EndModal();
        return 0;
    }
    // The player's frames in the datapad Escape opened; the last result of the screen's frames.
    static int LeaveDatapad(velmora_test::DatapadLeave leave)
    {
        const std::vector<velmora_test::InputFrame> frames = velmora_test::DatapadLeaveFrames(leave);
        int result = 0;
        // Runs the scripted frames and then idle ones, 20 at most. It stops at a result of 1,
        // which is a quit, or once both the modal and its flag are gone, which is a plain close.
        for (size_t i = 0; i < 20 && result != 1; i++) {
            QorTime_AdvanceHostClock(150000);
            result = TaskFrame(i < frames.size() ? frames[i] : At(5, 470));
            if (!FrontendScreen_IsModalActive() && !g_frontendEscapeConfigModalActive) break;
        }
        return result;
    }
    static bool ExitRan() { return memcmp(g_pilotData.bytes + PILOT_OFFSET_TITLE_COPY, "Ace's Game.", 12) == 0; }
};

TEST_F(MultiplayerSetUp, WithoutInputTheScreenStaysAndShowsItsWayBack)
{
    for (int i = 0; i < 120; i++) ASSERT_EQ(TaskFrame(At(5, 470)), 0) << i;
    EXPECT_EQ(Top(), MultiplayerSetup_Update);
    EXPECT_FALSE(ExitRan());
    // Its one line, in font 12 and centred on the screen.
    QorSnapshot_BeginTick();
    Frame(At(5, 470));
    const QorSnapshot *shot = QorSnapshot_WriteCopy();
    std::string shown, expected;
    // Both start at the far side, so the first glyph sets them. Were no glyph drawn, the
    // comparison of the texts would fail.
    int32_t left = 640, right = 0;
    for (uint32_t i = 0; i < shot->glyph_count; i++) {
        const QorSnapshotGlyph &g = shot->glyphs[i];
        if (g.character == ' ') continue;
        EXPECT_EQ(g.font, 12);
        EXPECT_GE(g.y, 440);
        shown += (char)g.character;
        left = std::min<int32_t>(left, g.x), right = std::max<int32_t>(right, g.x);
    }
    // Spaces are left out here as they are in the glyph loop, so the two strings compare by
    // visible characters alone.
    for (const char *c = FrontendString_Get(FRONTEND_STRING_WAY_BACK); *c; c++)
        if (*c != ' ') expected += *c;
    ASSERT_FALSE(expected.empty()) << "the demo's front-end strings hold the line";
    EXPECT_EQ(shown, expected);
    // A line centred on x 320 has edges that add up to 640, such as 200 and 440. The tolerance
    // allows for glyph positions that don't mark the outer edge of the last letter.
    EXPECT_NEAR(left + right, 640, 40) << "centred: " << left << " to " << right;
}

TEST_F(MultiplayerSetUp, SpaceEnterBackspaceOrAClickLeadBackToTheMenu)
{
    struct Case {
        const char *what;
        uint8_t key;
        uint32_t click;
    } cases[] = {{"Space", ' ', 0},
                 {"Enter", 13, 0},
                 {"Backspace", 8, 0},
                 {"left click", 0, MOUSE_LEFT},
                 {"right click", 0, MOUSE_RIGHT}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the copy left by the case before, so that ExitRan answers for this case alone.
        memset(g_pilotData.bytes + PILOT_OFFSET_TITLE_COPY, 0, PILOT_TITLE_BYTES);
        FrontendScreen_SetCallbacks(MultiplayerSetup_Update, MultiplayerSetup_Exit);
        g_screenCallbacksDirty = 0;
        TaskFrame(At(5, 470));
        if (c.key) Keyboard_EnqueueChar(c.key);
        Keyboard_EnqueueChar('a');  // a key the screen does not answer, emptied by its exit
        // The click is held for the first frame only, and the two idle frames after it let the
        // change of screen finish.
        for (int i = 0; i < 3; i++) TaskFrame(i == 0 ? At(5, 470, 0, c.click) : At(5, 470));
        EXPECT_EQ(Top(), CombatSimMenu_Update);
        EXPECT_TRUE(ExitRan()) << "the session name is copied";
        EXPECT_EQ(Keyboard_PeekChar(), 0) << "the keyboard buffer is emptied";
        // With the copy blank again, a second run of the exit would write the name back and be
        // noticed.
        memset(g_pilotData.bytes + PILOT_OFFSET_TITLE_COPY, 0, PILOT_TITLE_BYTES);
        TaskFrame(At(5, 470));
        EXPECT_FALSE(ExitRan()) << "the exit ran once";
    }
}

TEST_F(MultiplayerSetUp, EscapeOpensTheDatapadOverTheScreenAndClosingItLeavesTheScreen)
{
    Keyboard_EnqueueChar(27);
    EXPECT_EQ(TaskFrame(At(5, 470)), 0);
    ASSERT_TRUE(FrontendScreen_IsModalActive()) << "Escape is no way back: it opens the datapad";
    // The datapad is on top of the stack while slot 0 keeps the set-up, which is why closing it
    // needs no reinstalling of the screen.
    EXPECT_EQ(g_screenStates[g_screenStackTop].update, Config_OptionsDatapadUpdate);
    EXPECT_EQ(g_screenStates[0].update, MultiplayerSetup_Update) << "over the screen";
    EXPECT_EQ(LeaveDatapad(velmora_test::DATAPAD_CLOSES), 0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(TaskFrame(At(5, 470)), 0);
    EXPECT_FALSE(FrontendScreen_IsModalActive());
    EXPECT_EQ(g_frontendEscapeConfigModalActive, 0);
    EXPECT_EQ(Top(), MultiplayerSetup_Update) << "closing it leaves the same screen";
    EXPECT_FALSE(ExitRan());
}

TEST_F(MultiplayerSetUp, AQuitConfirmedInASinglePlayerSessionEndsTheFrontEndTellingNobody)
{
    g_frontendMissionSessionMode = SESSION_SINGLE;
    g_directDrawPrimary = g_directDraw;  // the quit goes back to the primary display object
    Keyboard_EnqueueChar(27);
    EXPECT_EQ(TaskFrame(At(5, 470)), 0);
    ASSERT_EQ(g_frontendEscapeConfigModalActive, 1);
    EXPECT_EQ(LeaveDatapad(velmora_test::DATAPAD_QUITS), 1) << "the update returns 1";
    // SetUp installed the loopback, so a packet sent during the quit would show up in this list.
    EXPECT_TRUE(net_world::g_loopback.sent.empty()) << "no packet in a single-player session";
    g_directDrawPrimary = nullptr;
}

TEST_F(CombatSimMenu, TheDoorSoundsOnceEachWayAndLeadsBackToTheConcourse)
{
    Enter(0, 0);
    Frame(At(5, 470));
    velmora_test::SoundCount sounds;
    // The rows read by column: mouse on the door, door picture, sounds so far. The door moves one
    // picture a frame and sounds as it leaves 0 and as it comes back to 0, so frames 1, 2, 3, 2,
    // 1, 0 make two sounds. Staying shut adds none.
    const int in[] = {1, 1, 1, 0, 0, 0, 0, 1, 0};
    const int32_t frames[] = {1, 2, 3, 2, 1, 0, 0, 1, 0};
    const int played[] = {1, 1, 1, 1, 1, 2, 2, 3, 4};
    for (int i = 0; i < 9; i++) {
        Frame(in[i] ? At(370, 80) : At(5, 470));
        EXPECT_EQ(FrontImage_GetSpriteFrame("doors"), frames[i]) << i;
        EXPECT_EQ(sounds.played, played[i]) << i;
    }
    EXPECT_EQ(BoxesOfTheFrame(At(370, 80)), 1) << "the hovered door's label";
    Frame(At(370, 80, 0, MOUSE_LEFT));
    EXPECT_EQ(Top(), Concourse_Update);
}

TEST_F(CombatSimMenu, TheFamilyButtonsChooseTheirWays)
{
    const int32_t w = FrontendText_MeasureWidth(FrontendString_Get(884), 15);
    ASSERT_GT(w, 0);
    // The buttons are 80 apart, starting at y 120 with films and at y 160 without. The third is
    // the film room with films and the way back to the concourse without.
    struct {
        int films;
        int32_t y;
        FrontendScreenUpdateFn room;
        int32_t session_mode;
    } cases[] = {
        {1, 120, MissionSetup_Update, 2},     {0, 160, MissionSetup_Update, 2}, {1, 200, MultiplayerSetup_Update, 0},
        {0, 240, MultiplayerSetup_Update, 0}, {1, 280, FilmRoom_Update, 0},     {1, 360, Concourse_Update, 0},
        {0, 320, Concourse_Update, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "films " << c.films << " y " << c.y);
        g_frontendMissionSessionMode = 0;
        // An occupied slot shows whether the single-player way, session mode 2, clears the roster.
        // The other ways are not checked for it.
        g_mpRoster[0].networkPlayerId = 4;
        Enter(2, c.films);
        Frame(At(5, 470));
        // The button's text is centred on x 300, so half its width to the left, plus 10, lands
        // just inside its left end.
        Frame(At(300 - w / 2 + 10, c.y, 0, MOUSE_LEFT));
        if (Top() == CombatSimMenu_Update) Frame(At(5, 470));  // states 3 and 4 install a frame later
        EXPECT_EQ(Top(), c.room);
        EXPECT_EQ(g_frontendMissionSessionMode, c.session_mode);
        if (c.session_mode) {
            const int32_t id = g_mpRoster[0].networkPlayerId;
            EXPECT_EQ(id, 0);
        }
        // Each case leaves a different room installed. Its exit runs and the callbacks are
        // removed, so that the next Enter starts from an empty slot.
        if (g_screenStates[0].exit) g_screenStates[0].exit(0);
        FrontendScreen_SetCallbacks(nullptr, nullptr);
        g_screenCallbacksDirty = 0;
    }
}

TEST_F(CombatSimMenu, TheEmptyMultiplayerSetUpCopiesTheSessionNameOnItsWayOut)
{
    memcpy(g_pilotData.bytes + PILOT_OFFSET_TITLE, "Night game", 11);
    // These 23 bytes are longer than the new name and carry no terminator, so the comparison holds
    // only if the exit copies the name's own end as well.
    memcpy(g_pilotData.bytes + PILOT_OFFSET_TITLE_COPY, "old text that is longer", 23);
    Keyboard_EnqueueChar('x');
    // Update and exit are called directly, without the screen stack, to show that the copy and the
    // emptied keyboard buffer are the exit's own work.
    EXPECT_EQ(MultiplayerSetup_Update(0), 0);
    MultiplayerSetup_Exit(0);
    EXPECT_STREQ((const char *)g_pilotData.bytes + PILOT_OFFSET_TITLE_COPY, "Night game");
    EXPECT_EQ(Keyboard_PeekChar(), 0);
}

}  // namespace
