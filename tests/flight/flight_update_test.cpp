// The per-player update: axes into turns, the second button, power rates, chat and lost craft.
#include <SDL3/SDL_scancode.h>
#include <math.h>
#include <string>
#include <vector>

#include "classic_render/sw3d.h"
#include "flight/flight_actions.h"
#include "flight/flight_display.h"
#include "flight/flight_map.h"
#include "flight/flight_render.h"
#include "host/console.h"
#include "hud/hud.h"
#include "net/net_session.h"
#include "options/dinput.h"
#include "options/force_feedback.h"
#include "options/input_bridge.h"
#include "support/datapad_script.h"
#include "support/flight_world.h"
#include "support/game_strings.h"
#include "support/input_devices.h"

using namespace flight_world;

namespace {

// Names reported through the trace hook, in call order and with repeats kept. The tests read how
// often a routine ran from here, so one that checks several cases clears the list between them.
std::vector<std::string> calls;
void record(const char *name) { calls.push_back(name); }

// Fixture for driving Flight_UpdateEntity on player 0, who flies craft 1. A test sets up the world
// and player record, feeds raw input bytes through update, then reads the records back or counts
// the traced calls. State lives in globals shared with other tests, so a test that changes more
// than the base fixture sets up puts it back itself.
class FlightUpdate : public World {
   protected:
    PlayerRecord *p = nullptr;
    CraftRecord *c = nullptr;
    void SetUp() override
    {
        World::SetUp();
        calls.clear();
        // The hook goes in after World::SetUp and after the list is cleared, so a test starts with
        // an empty trace.
        g_flightTraceHook = record;
        c = craft_with_def(1, 10);
        c->turnRateYaw = c->turnRatePitch = 0x4000;
        c->equipmentFlags = 1;
        p = fly(1);
        table[1].ownerPlayer = 0;
    }
    // One update of the local player with these input bytes and this step length.
    void update(int8_t x, int8_t y, int8_t r, uint8_t mods = 0, uint16_t key = 0, uint16_t ticks = 8)
    {
        uint8_t *in = g_replayInputs[0];
        // The key code is split low byte first across bytes 2 and 3, so codes above 255 would also
        // fit. The signed axes follow in bytes 4 to 6 and the button bits in byte 7.
        in[2] = (uint8_t)key, in[3] = (uint8_t)(key >> 8);
        in[4] = (uint8_t)x, in[5] = (uint8_t)y, in[6] = (uint8_t)r, in[7] = mods;
        g_elapsedTicks = ticks;
        // The step scale is the whole number of such steps in 236 ticks: 8 ticks give 29, 59 give
        // 4 and 236 give 1. A step longer than 236 would divide to 0, so it is held at 1.
        g_simStepScale = (uint16_t)(236 / ticks ? 236 / ticks : 1);
        Flight_UpdateEntity(0);
    }
    // Exact, case-sensitive match on the traced name. A name that was never recorded gives 0, so a
    // misspelt one would make a check for 0 pass without testing anything.
    int count(const std::string &name)
    {
        int n = 0;
        for (const std::string &s : calls) n += s == name;
        return n;
    }
};

TEST_F(FlightUpdate, SmallestAxisValuesPassTheDeadZones)
{
    // One whole 236-tick step makes the scale 1, so even this tiny deflection has room to show up
    // in the craft's yaw.
    update(1, 1, 0, 0, 0, 236);
    EXPECT_EQ(g_scaledInputYaw, 120) << "a yaw of 1 scales above the dead zone of 64";
    EXPECT_EQ(g_scaledInputPitch, 100) << "a pitch of 1 scales to 50 and doubles above 24";
    EXPECT_NE(+(table[1].yaw), 0) << "and turns the craft";
}

// The balanced setting 2, 2 must stay first in the table, because its result becomes the base the
// other rows are measured against. Both rates at 0 turn the craft 3/16 faster, both at 4 turn it
// 3/16 slower.
TEST_F(FlightUpdate, PowerBalanceScalesTheTurnRate)
{
    const struct {
        uint8_t laser, shield;
        double factor;
    } cases[] = {{2, 2, 1.0}, {0, 0, 1.1875}, {4, 4, 0.8125}};
    int32_t base = 0;
    for (const auto &k : cases) {
        c->laserRate = k.laser, c->shieldRate = k.shield;
        // Clearing the smoothed rate keeps one row's result from carrying into the next. The
        // tolerance of 2 below allows for whole-number rounding in the scaling.
        p->smoothYaw = 0;
        p->steerMode = 0;
        update(100, 0, 0, 0, 0, 236);  // scale 1: the smoothed rate jumps to the target
        if (k.laser == 2) base = p->smoothYaw;
        EXPECT_NEAR(p->smoothYaw, base * k.factor, 2) << int(k.laser) << "," << int(k.shield);
    }
    EXPECT_GT(base, 0);
}

TEST_F(FlightUpdate, LongStepsJumpShortStepsSmooth)
{
    // 59 ticks give a scale of 236 / 59 = 4, at which the smoothed rate still takes its target at
    // once. That makes the result usable as the target for the 8-tick step, whose scale is 29.
    update(100, 0, 0, 0, 0, 59);
    int32_t target = p->smoothYaw;
    EXPECT_GT(target, 0) << "scale 4: the smoothed rate takes the target at once";
    p->smoothYaw = 0;
    update(100, 0, 0, 0, 0, 8);
    EXPECT_GT(+(p->smoothYaw), 0);
    EXPECT_LT(+(p->smoothYaw), target) << "scale 29 moves only part of the way";
}

TEST_F(FlightUpdate, SecondButtonTapPicksHoldSwaps)
{
    // 500 is a marker: the switch to steering mode 1 sets the smoothed roll to 0, so any value
    // left over shows that the switch has not happened.
    p->smoothRoll = 500;
    update(0, 0, 0, 2, 0, 8);
    EXPECT_EQ(+(p->steerMode), 0) << "during the first 59 ticks the second button is not yet held";
    EXPECT_NE(+(p->smoothRoll), 0) << "so the smoothed roll is not reset";
    update(0, 0, 0, 0, 0, 8);  // released after 8 ticks
    EXPECT_EQ(count("Player_PickTargetInSight"), 1) << "a short press picks a target";
    EXPECT_EQ(+(p->steerMode), 0) << "and never swaps yaw and roll";

    p->smoothRoll = 500;
    // Eight updates of 8 ticks make 64 and pass the 59-tick limit; seven would make 56 and still
    // count as a tap.
    for (int i = 0; i < 8; i++) update(0, 0, 0, 2, 0, 8);  // held 64 ticks
    EXPECT_EQ(+(p->steerMode), 1) << "a long hold selects steering mode 1";
    EXPECT_EQ(+(p->smoothRoll), 0) << "resetting the smoothed roll once";
    calls.clear();
    update(0, 0, 0, 0, 0, 8);
    EXPECT_EQ(count("Player_PickTargetInSight"), 0) << "releasing a long hold picks nothing";
}

// On the map a tap must not go through Player_PickTargetInSight. It picks by the map camera
// instead, and a detached camera outside the map picks nothing at all.
TEST_F(FlightUpdate, SecondButtonTapOnTheMapPicksTheCentreObject)
{
    g_screenWidth = 640, g_screenHeight = 480;
    c->systemFlagsWorking = 0xFFFF;  // the targeting system works
    // Object 2 sits at x 0, y 0 and far below z 0, so a map camera placed at the origin has it
    // right under the centre of the view.
    place(2, 4, 4, 0, 0, -200000);
    give_craft(2);
    // view, target after a tap
    const struct {
        const char *what;
        uint8_t map_view, detached;
        int32_t target;
    } cases[] = {
        {"the map view picks the object below its centre", 255, 0, 2},
        {"a detached camera outside the map picks nothing", 0, 1, -1},
    };
    for (const auto &k : cases) {
        p->target = -1;
        PlayerCameraBlock b;
        // The camera block is loaded, changed and stored whole, so its other fields keep their
        // values. 0xFFFF in both object fields frees the camera from any object, and its place
        // then comes from camX, camY and camZ. This is redone for each case because an update can
        // move the camera.
        FlightView_LoadCameraBlock(0, &b);
        b.camObject = b.camLookAtObject = 0xFFFF;
        b.camX = b.camY = b.camZ = 0;
        FlightView_StoreCameraBlock(0, &b);
        p->mapViewMode = k.map_view;
        p->camera.camDetached = k.detached;
        calls.clear();
        // A tap needs two updates: one with the button down and one with it up, since the pick
        // happens on release.
        update(0, 0, 0, 2, 0, 8);
        update(0, 0, 0, 0, 0, 8);
        EXPECT_EQ(count("Player_PickTargetInSight"), 0) << k.what;
        EXPECT_EQ(+p->target, k.target) << k.what;
    }
    p->mapViewMode = 0, p->camera.camDetached = 0;
}

// While a film plays with its overlay open, the overlay's view object must exist and not be a
// transient effect; otherwise the view goes to the player's craft, 1. The second object is checked
// separately and becomes 0xFFFF when it is gone.
TEST_F(FlightUpdate, TheFilmOverlaysViewFallsBackToTheLocalCraftWhenItsObjectIsGone)
{
    place(5, 270, 13, 0, 0, 0);  // a transient effect
    place(6, 10, 4, 0, 0, 0);    // a live craft
    // overlay open, view object, second object -> view object, second object after the update
    const struct {
        const char *what;
        int open;
        // Slots 7 and 9 are never filled, so they stand for freed objects. In the second row the
        // view falls back from 5 to 1, and the second object, already 1, is cleared because it
        // would name the same object as the view. The last row shows that stale numbers stay
        // untouched while the overlay is closed.
        int32_t view, second, view_after, second_after;
    } cases[] = {
        {"a free view object", 1, 7, 6, 1, 6},
        {"a transient view object; the second object was the craft", 1, 5, 1, 1, 0xFFFF},
        {"a live view object; a freed second object", 1, 6, 9, 6, 0xFFFF},
        {"the overlay closed: nothing", 0, 7, 9, 7, 9},
    };
    for (const auto &k : cases) {
        g_filmPlaybackMode = 2;
        g_filmOverlayActive = (uint8_t)k.open;
        g_filmOverlayViewState.camObject = k.view;
        g_filmOverlayViewState.camLookAtObject = k.second;
        update(0, 0, 0);
        EXPECT_EQ(g_filmOverlayViewState.camObject, k.view_after) << k.what;
        EXPECT_EQ(g_filmOverlayViewState.camLookAtObject, k.second_after) << k.what;
        EXPECT_EQ(+g_filmOverlayActive, k.open) << k.what;
    }
    // The player's own camera object gone: both go back to the craft.
    g_filmOverlayActive = 1;
    // Object 6 is live, so the overlay's view would have stayed on it by the rule above. It moves
    // to the craft here because the player's own camera object, 7, is gone and both are reset
    // together.
    g_filmOverlayViewState.camObject = 6;
    p->camera.camObject = 7;
    update(0, 0, 0);
    EXPECT_EQ(+p->camera.camObject, 1);
    EXPECT_EQ(g_filmOverlayViewState.camObject, 1);
    g_filmPlaybackMode = 0, g_filmOverlayActive = 0;
    // The overlay state is global and outlives the fixture, so it is cleared for the tests that
    // follow.
    memset(&g_filmOverlayViewState, 0, sizeof g_filmOverlayViewState);
}

TEST_F(FlightUpdate, ChatLineEditing)
{
    p->chatMode = 1;
    update(0, 0, 0, 0, 8);
    EXPECT_EQ(+(p->chatLength), 0) << "Backspace on an empty line does nothing";
    // Sixty letters are offered and 48 kept. The cursor is written into chatText behind them
    // without being counted in chatLength, so the buffer needs room for the text, the cursor and
    // the terminator.
    for (int i = 0; i < 60; i++) update(0, 0, 0, 0, (uint16_t)('a' + i % 26));
    EXPECT_EQ(+(p->chatLength), 48) << "the line stops at 48 characters";
    EXPECT_EQ(std::string(p->chatText).back(), '_') << "and ends in the cursor";
    // The first two codes lie just outside the printable range 0x20 to 0x7E, one on each side, and
    // the other two lie well above it. A length of 3 leaves plenty of room, so a refused key is
    // refused for its code and not for the 48-character limit.
    const uint16_t unprintable[] = {0x1F, 0x7F, 0x80, 200};
    p->chatLength = 3;
    for (uint16_t key : unprintable) update(0, 0, 0, 0, key);
    EXPECT_EQ(+(p->chatLength), 3) << "only printable codes join the line";
    // Tab moves an open chat line from mode 1 to mode 2 without closing it. Enter then closes it
    // from mode 2 as well.
    update(0, 0, 0, 0, 9);
    EXPECT_EQ(+(p->chatMode), 2);
    update(0, 0, 0, 0, 13);
    EXPECT_EQ(+(p->chatMode), 0) << "Enter sends and closes";
    EXPECT_EQ(count("Flight_ProcessPlayerActions"), 0) << "keys went to the chat line, not the action keys";
}

// The messages of the update carry their own arguments to the templates, never what the message
// before left: the strength steps, the chat prompt with its line, the line sent with its sender,
// a taunt sent from the chat line, and the name of a player who left through the dialog.
TEST_F(FlightUpdate, MessagesCarryTheirArgumentsToTheTemplates)
{
    // Own templates stand in for the game's texts, so the expected strings below can be exact. In
    // them * takes a text argument and the & form takes a number.
    velmora_test::GameStrings strings({{"InFlightMessages", 376, "Force &\\02 of &\\02"},
                                       {"InFlightMessages", 377, "Centring &\\02 of &\\02"},
                                       {"InFlightMessages", 468, "*: *"},
                                       {"InFlightMessages", 469, "To your team: *"},
                                       {"InFlightMessages", 474, "* has left"}});
    ASSERT_TRUE(strings.loaded);
    NetSession_InitGameSession("s", "Vega", 0, "g", nullptr, 1);
    ASSERT_EQ(open_flight_display(), 1) << "the dialog runs on the flight's surfaces";
    // Both strengths are settings outside the fixture, so they are saved here and put back at the
    // end.
    const int32_t saved_strength = ForceFeedback_GetStrength(), saved_centring = ForceFeedback_GetCenteringStrength();
    // The strengths run to 10000 in 8 steps. 2500 is step 2, so stepping up must show 3 of 8;
    // 10000 is step 8, so stepping up must wrap to 0 of 8.
    ForceFeedback_SetStrength(2500);
    ForceFeedback_SetCenteringStrength(10000);
    // Nine bytes copy the eight letters and the terminator into the second taunt of player 0,
    // which starts FLIGHT_TAUNT_BYTES into that player's text. Key 156 sends this one.
    memcpy(&g_playerTauntText[0][FLIGHT_TAUNT_BYTES], "Catch me", 9);
    const struct {
        const char *what;
        int32_t message;
        const char *shown;
        uint16_t key;
        uint8_t chat_mode;
        const char *line;  // the chat line before the key
        int leave_for_remote;
    } cases[] = {
        {"the strength steps up", 376, "Force 3 of 8", 133, 0, "", 0},
        {"the centring wraps to 0", 377, "Centring 0 of 8", 134, 0, "", 0},
        {"the prompt shows the line", 469, "To your team: ab_", 'b', 1, "a", 0},
        {"the line goes out with its sender", 468, "Vega: hi", 13, 1, "hi", 0},
        {"a taunt goes out in place of the line", 468, "Vega: Catch me", 156, 1, "hi", 0},
        {"a player left through the dialog", 474, "Vega has left", 0, 0, "", 1},
    };
    for (const auto &k : cases) {
        msg_resetEmittedMessages();
        p->participation = 1, p->team = 0;
        p->chatMode = k.chat_mode;
        // snprintf returns the number of characters, so text and length stay in step. The line is
        // stored without a cursor: "a" with length 1 and the key b must become "ab" followed by
        // the cursor.
        p->chatLength = (uint8_t)snprintf(p->chatText, sizeof p->chatText, "%s", k.line);
        // Both text arguments and both numbers are filled with values no expected string contains.
        // A message that forgot to set its own argument would show "stale" or 99 and fail the
        // comparison.
        msg_addMessagePtr(0, "stale");  // what a message before left behind
        msg_addMessagePtr(1, "stale");
        g_msgArgTable[0] = g_msgArgTable[1] = 99;
        if (k.leave_for_remote) {
            // The remote player's dialog: the datapad from flight, where the player chooses to exit.
            g_players[1].participation = 1;
            // The pending flag and the player index start the dialog directly, without a key. The
            // first lambda runs one flight update for each frame, and the second ends the run once
            // the dialog is no longer pending.
            g_flightOptionsModalPending = 1, g_flightOptionsModalPlayerIdx = 1;
            EXPECT_TRUE(velmora_test::RunDatapad(
                velmora_test::DATAPAD_QUITS, [&] { update(0, 0, 0, 0, 0); },
                [] { return !g_flightOptionsModalPending; }))
                << k.what;
        } else {
            update(0, 0, 0, 0, k.key);
        }
        EXPECT_EQ(shown_text(k.message), k.shown) << k.what;
        g_flightReturnToFrontendRequested = 0;
        // Leaving through the dialog can end the mission, and a pending end makes the update
        // return early, so a later case would see no message.
        g_flightMissionEndPending = 0;
    }
    EXPECT_EQ(+g_msgSenderIff, 3) << "a chat line in the chat colour";
    close_flight_display();
    ForceFeedback_SetStrength(saved_strength);
    ForceFeedback_SetCenteringStrength(saved_centring);
    memset(g_playerTauntText, 0, sizeof g_playerTauntText);
    NetSession_Shutdown();
}

TEST_F(FlightUpdate, AltIToggleSkipsOddScanlines)
{
    // The same key code switches the setting on and off, and the second press also leaves the
    // global at 0 for later tests.
    update(0, 0, 0, 0, 136);
    EXPECT_EQ(g_sw3dSkipOddScanlines, 1);
    update(0, 0, 0, 0, 136);
    EXPECT_EQ(g_sw3dSkipOddScanlines, 0);
}

TEST_F(FlightUpdate, BlockingPauseHoldsTheWorldUntilAKey)
{
    update(0, 0, 0, 0, 143);
    EXPECT_EQ(g_flightBlockingPauseActive, 1);
    // Three calls aim for the same time, 8. The first is held by the pause, the second uses up the
    // key and ends the pause, and the third at last lets the clock reach 8.
    dtMs = 8;
    Flight_StepSimToTime(8);
    EXPECT_EQ(g_gameTime, 0u) << "no step while the pause holds";
    EXPECT_EQ(g_flightStepRanThisFrame, 0);
    input_devices::press_keys({SDL_SCANCODE_Q});
    Flight_StepSimToTime(8);
    EXPECT_EQ(g_flightBlockingPauseActive, 0) << "a key ends the pause";
    // The key that ends the pause must not stay in the queue, or the flight would also act on it
    // as a command.
    EXPECT_EQ(DInput_HasKeyReady(), 0) << "and is taken";
    Flight_StepSimToTime(8);
    EXPECT_EQ(g_gameTime, 8u);
}

TEST_F(FlightUpdate, TheBlockingPauseDrawsTheSoftwareFrameOnceMore)
{
    // The counter is static so that the lambda needs no capture, which is what lets it convert to
    // a plain function pointer. A static keeps its value between runs of the test, hence the reset
    // on the next line.
    static int fills;
    fills = 0;
    int32_t (*saved)(void) = g_flightFillClipRectFn;
    g_flightFillClipRectFn = []() -> int32_t {
        ++fills;
        return 0;
    };
    g_useHardware3D = 0;
    update(0, 0, 0, 0, 143);
    EXPECT_EQ(g_flightBlockingPauseActive, 1);
    EXPECT_EQ(fills, 1) << "the frame under the pause message is filled once";
    // The pause and the fill routine are both global, so they are restored for the tests that
    // follow.
    g_flightBlockingPauseActive = 0;
    g_flightFillClipRectFn = saved;
}

TEST_F(FlightUpdate, LostCraftIsReplacedOnlyInMissionKindFour)
{
    for (int kind : {4, 0}) {
        // Two regions to search, another craft of the player's group waiting in slot 2.
        open_mission_world(3);
        // The world is opened anew for each kind, so the craft and player pointers from SetUp are
        // fetched again, and the trace hook is set again below.
        c = craft_with_def(1, 10);
        p = fly(1);
        table[1].flightGroup = 3;  // the craft flying still belongs to another group
        // Group 0 is bound to player 0 and craft 2 joins it. With craft 1 in group 3, slot 2 is
        // the one the search should find.
        mission_group(0, 1, 0)->boundPlayer = 0;
        group_craft(2, 0);
        calls.clear();
        g_flightTraceHook = record;
        msg_resetEmittedMessages();
        p->craftLost = 1;
        // The lost flag and an empty slot go together: the player's craft is marked lost and
        // nothing is left in slot 5 to fly. In kind 4 the player moves to slot 2 and stays in the
        // flight with participation 1; in kind 0 participation becomes 2.
        p->craftSlot = 5;  // a free slot: the craft is gone
        g_missionHeader.missionKind = (uint8_t)kind;
        update(0, 0, 0);
        EXPECT_EQ(count("Mission_ProcessFlightGroupWaveCompletion"), 1);
        if (kind == 4) {
            EXPECT_EQ(p->craftSlot, 2) << "the next craft of the group";
        }
        EXPECT_EQ(+(p->participation), kind == 4 ? 1 : 2) << "other kinds end the flight";
        EXPECT_EQ(g_hudEmittedMessages.message == 382, kind == 4) << "the new craft is announced";
    }
}

TEST_F(FlightUpdate, AutopilotByModeAndCarriedObjectFollows)
{
    const struct {
        uint8_t mode;
        const char *autopilot;
    } cases[] = {{4, "paiman_UpdatePlayerDeliveryAutopilot"},
                 {5, "paiman_UpdatePlayerTargetTrackingAutopilot"},
                 {7, "paiman_UpdateBoardOrPickupAutopilot"}};
    for (const auto &k : cases) {
        calls.clear();
        // The mode alone selects the routine, and each row expects one call to it. Mode 5 survives
        // the update, while 4 and 7 fall to 0 in this bare world because their work is finished at
        // once.
        p->autopilotMode = k.mode;
        update(0, 0, 0);
        EXPECT_EQ(count(k.autopilot), 1) << int(k.mode);
        // Keeping station on the target never finishes by itself; the others hand back at once here.
        EXPECT_EQ(+(p->autopilotMode), k.mode == 5 ? 5 : 0) << "a finished autopilot clears the mode";
    }
    place(7, 20, 5, 0, 0, 0);
    give_mobile(7);
    // The carried object takes the carrier's yaw and roll. orientDirty must be set with them, so
    // that the object's axes are rebuilt from the new angles before anything reads them.
    c->carriedObject = 7;
    table[1].yaw = 0x1234, table[1].roll = 0x0100;
    update(0, 0, 0);
    EXPECT_EQ(+(table[7].yaw), 0x1234);
    EXPECT_EQ(+(table[7].roll), 0x0100);
    EXPECT_EQ(+(mobiles[7].orientDirty), 1);
}

TEST_F(FlightUpdate, MissionEndPendingSkipsTheUpdate)
{
    // The full yaw and the key would each leave a trace in a normal update: a turned craft and a
    // call to Flight_ProcessPlayerActions. Neither may appear once the end of the mission is
    // pending.
    g_flightMissionEndPending = 1;
    update(100, 0, 0, 0, 'a');
    EXPECT_EQ(count("Flight_ProcessPlayerActions"), 0);
    EXPECT_EQ(+(table[1].yaw), 0);
}

// A camera whose object is freed or is a transient effect goes back to the player's craft,
// restores the HUD and clears the flyby count. In the map it becomes free instead, and while side
// effects are suppressed nothing changes.
TEST_F(FlightUpdate, CameraOnAGoneObjectReturnsToTheCraft)
{
    place(9, 270, 13, 0, 0, 0);  // a transient effect
    place(10, 10, 0, 0, 0, 0);   // a live craft
    const struct {
        int32_t focus;
        uint8_t map;
        int32_t suppressed;
        int32_t expected;
        int steps_view;
    } cases[] = {
        {5, 0, 0, 1, 1},                             // a free slot: back to the craft
        {9, 0, 0, 1, 1},                             // a transient effect type
        {10, 0, 0, 10, 0},                           // a live object stays
        {5, 1, 0, PLAYER_NO_CRAFT, 0},               // in the map the camera becomes free
        {5, 0, 1, 5, 0},                             // nothing while predicting
        {PLAYER_NO_CRAFT, 0, 0, PLAYER_NO_CRAFT, 0}  // a free camera has no object to lose
    };
    for (const auto &k : cases) {
        calls.clear();
        p->camera.camObject = k.focus;
        p->mapViewMode = k.map;
        p->hudRestore = 1;
        // 7 is a marker that must survive whenever the camera is left alone. It and hudRestore are
        // set again for each case because a return to the craft uses them up.
        p->camera.flybyTicks = 7;
        g_flightSimSideEffectsSuppressed = k.suppressed;
        update(0, 0, 0);
        EXPECT_EQ(+(p->camera.camObject), k.expected) << "focus " << k.focus << " map " << int(k.map);
        EXPECT_EQ(count("Player_StepExtView"), k.steps_view) << "focus " << k.focus;
        EXPECT_EQ(count("Hud_SetHudEnabled"), k.steps_view) << "the HUD comes back when it is to be restored";
        EXPECT_EQ(+(p->camera.flybyTicks), k.steps_view ? 0 : 7);
    }
    g_flightSimSideEffectsSuppressed = 0;
    p->mapViewMode = 1;
    p->camera.camObject = PLAYER_NO_CRAFT;
    // For a free map camera the look-at object gets the same check: slot 5 is empty and is
    // dropped, while object 10 is live and stays.
    for (int32_t look_at : {5, 10}) {
        p->camera.camLookAtObject = look_at;
        update(0, 0, 0);
        EXPECT_EQ(+(p->camera.camLookAtObject), look_at == 5 ? PLAYER_NO_CRAFT : 10)
            << "a freed look-at object is dropped";
    }
}

TEST_F(FlightUpdate, AutomaticSeatChangeEightSecondsIntoTheFirstMission)
{
    const struct {
        int32_t mission;
        uint8_t seconds;
        int16_t seat;
        // All three conditions must hold: mission 1, second 8 and seat 0. Each later row breaks
        // one of them, and 7 and 9 seconds show that the second is matched exactly, not as a lower
        // limit.
        uint16_t key;
    } cases[] = {{1, 8, 0, 103}, {1, 7, 0, 0}, {1, 9, 0, 0}, {2, 8, 0, 0}, {1, 8, 1, 0}};
    for (const auto &k : cases) {
        pilot_mode(2, k.mission);
        g_missionElapsedClock = {};
        // The whole clock is cleared first, so the seconds field is the one part that differs
        // between the cases.
        g_missionElapsedClock.seconds = k.seconds;
        p->seat = k.seat;
        update(0, 0, 0);
        EXPECT_EQ(g_currentActionKey, k.key)
            << "mission " << k.mission << " at " << int(k.seconds) << "s, seat " << k.seat;
    }
    g_missionElapsedClock = {};
}

TEST_F(FlightUpdate, MouseLookTurnsTheCockpitView)
{
    p->lookEnabled = p->lookPilotAllowed = 1;
    g_padlockMouseLookEnabled = 1;
    const struct {
        int32_t dx, dy;
        uint8_t button;
        int32_t invert;
        // A move of 10 gives 10 * 15 = 150 and one of 86 gives 86 * 40 = 3440. A positive dy
        // lowers the pitch, 4 * -15 = -60, unless inverted: 90 * 40 = 3600. With the first button
        // down the motion is ignored and the look returns to 0.
        int16_t yaw, pitch;
    } cases[] = {
        {10, 4, 0, 0, 150, -60},  // small moves at 15
        {86, 0, 0, 0, 3440, 0},   // a move above 85 at 40
        {0, 90, 0, 1, 0, 3600},   // pitch inverted
        {50, 50, 0x80, 0, 0, 0},  // the first button centres the look
    };
    for (const auto &k : cases) {
        p->headYaw = p->headPitch = 0;
        g_padlockMouseLookInvertPitch = k.invert;
        input_devices::move_mouse(k.dx, k.dy, k.button != 0);
        update(0, 0, 0);
        EXPECT_EQ(+(p->headYaw), k.yaw) << k.dx << "," << k.dy;
        EXPECT_EQ(+(p->headPitch), k.pitch) << k.dx << "," << k.dy;
    }
    g_padlockMouseLookInvertPitch = 0;
    p->headYaw = 500;
    // The motion gathered before the look came on is not meant as a turn, so one poll is thrown
    // away. The flag clears itself, and the next motion counts again.
    g_padlockMouseLookIgnoreNextDelta = 1;
    input_devices::move_mouse(40, 0, 0);
    update(0, 0, 0);
    EXPECT_EQ(+(p->headYaw), 500) << "the first poll after the look turns on ignores the motion";
    EXPECT_EQ(g_padlockMouseLookIgnoreNextDelta, 0);
    g_padlockMouseLookEnabled = 0;
    // Mouse look is off and the motion is zero, so the change from 500 to -700 can come from the
    // held key alone.
    input_devices::move_mouse(0, 0, 0);
    input_devices::hold_keys({SDL_SCANCODE_KP_4});
    update(0, 0, 0);
    EXPECT_EQ(+(p->headYaw), 500 - 1200) << "a held keypad key turns the look";
}

// Leaving costs the team 2000 points when the mission kind is 2, the game mode is 1 and the goals
// are not met; changing any one of these removes the penalty. In the first row 5000 becomes 3000.
TEST_F(FlightUpdate, LeavingTheFlightFromTheOptionsDialog)
{
    const struct {
        uint8_t kind;
        int32_t game_mode;
        uint8_t goals_met;
        int32_t penalty;
    } cases[] = {{2, 1, 0, 2000}, {2, 1, 1, 0}, {2, 0, 0, 0}, {0, 1, 0, 0}};
    ASSERT_EQ(open_flight_display(), 1) << "the dialog runs on the flight's surfaces";
    for (const auto &k : cases) {
        calls.clear();
        g_flightMissionEndPending = 0;  // the last player leaving ends the mission
        g_flightReturnToFrontendRequested = 0;
        p->participation = 1;
        p->team = 1;
        g_missionHeader.missionKind = k.kind;
        Pilot_SetInt(&g_pilotData, 30, k.game_mode);
        // The points and the goal state are set again for each case, since the penalty is taken
        // from the stored total and would otherwise add up.
        g_missionFlightRuntimeState.teamGoalPoints[1] = 5000;
        g_missionFlightRuntimeState.goalCategoryState[1][0] = k.goals_met;
        int frames = 0;
        // Esc is sent in the first frame and no key afterwards, because a second Esc could act on
        // the dialog again. frames also counts the updates, to compare with the number of times
        // the dialog ran.
        EXPECT_TRUE(velmora_test::RunDatapad(
            velmora_test::DATAPAD_QUITS, [&] { update(0, 0, 0, 0, frames++ ? 0 : 27); },
            [] { return !g_flightOptionsModalPending; }))
            << "Esc opens the datapad, whose exit closes it";
        EXPECT_EQ(count("FlightDisplay_RunRestrictedOptionsModal"), frames) << "it runs in every frame until it closed";
        EXPECT_EQ(g_configDatapadQuitConfirmed, 1);
        EXPECT_EQ(g_configRestrictedOptionsModalActive, 0) << "the restricted form ends with it";
        EXPECT_EQ(g_flightReturnToFrontendRequested, 1);
        EXPECT_EQ(+(p->participation), 2) << "the player's flight ends";
        EXPECT_EQ(g_missionFlightRuntimeState.teamGoalPoints[1], 5000 - k.penalty)
            << "kind " << int(k.kind) << " game mode " << k.game_mode << " goals " << int(k.goals_met);
    }
    close_flight_display();
    g_flightReturnToFrontendRequested = 0;
    g_flightMissionEndPending = 0;
    p->participation = 1;
    calls.clear();
    // With the flight display closed, the same Esc comes back within one update and the player
    // flies on. Only the software path draws its HUD frame again after the dialog.
    for (int32_t hardware : {0, 1}) {
        calls.clear();
        g_useHardware3D = hardware;
        update(0, 0, 0, 0, 27);
        EXPECT_EQ(g_flightReturnToFrontendRequested, 0) << "back to the flight";
        EXPECT_EQ(+(p->participation), 1);
        EXPECT_EQ(+(g_hudEmittedMessages.message), 2);
        EXPECT_EQ(count("Hud_RedrawSoftwareHudFrame"), hardware ? 0 : 1) << "the software path redraws its HUD";
    }
    g_useHardware3D = 0;
}

TEST_F(FlightUpdate, ScreenshotKeyOutsidePlayback)
{
    update(0, 0, 0, 0, 232);
    EXPECT_EQ(count("FlightScreenshot_Capture"), 1);
    g_filmPlaybackMode = 2;
    // The count is not cleared between the two presses, so a total that stays at 1 shows that the
    // second one was ignored.
    update(0, 0, 0, 0, 232);
    EXPECT_EQ(count("FlightScreenshot_Capture"), 1) << "no screenshot of a film being played";
}

TEST_F(FlightUpdate, RemotePlayerLostTellsTheLocalPlayerWhoStillFlies)
{
    const struct {
        int others_flying;
        int32_t message;
    } cases[] = {{0, 477}, {2, 476}};
    for (const auto &k : cases) {
        // All players but the local one are wiped, since the case before left some of them with
        // their flight ended or still flying.
        for (int32_t i = 1; i < MISSION_MAX_PLAYERS; i++) g_players[i] = {};
        PlayerRecord *remote = &g_players[1];
        remote->craftSlot = 5, remote->craftLost = 1, remote->participation = 1, remote->flightGroup = 2;
        PlayerRecord *gunner = &g_players[3];
        // The gunner is a separate player in the same group and the same empty slot, so losing
        // that craft must end both flights. That gives two leavers with two messages each, four in
        // all.
        gunner->sharesCraft = 1, gunner->participation = 1, gunner->flightGroup = 2, gunner->craftSlot = 5;
        // Players 4 and 5 belong to no one's craft here. They exist to change the second message:
        // 477 when no other remote player flies on, 476 when some do.
        for (int i = 0; i < k.others_flying; i++) g_players[4 + i].participation = 1;
        g_missionHeader.missionKind = 0;
        msg_resetEmittedMessages();
        uint8_t *in = g_replayInputs[1];
        memset(in, 0, 8);
        Flight_UpdateEntity(1);
        EXPECT_EQ(+(remote->participation), 2);
        EXPECT_EQ(+(gunner->participation), 2) << "the group's gunner leaves with the craft";
        EXPECT_EQ(+(g_hudEmittedMessages.count), 4) << "who left and who still flies, for the pilot and the gunner";
        EXPECT_EQ(+(g_hudEmittedMessages.message), k.message);
        EXPECT_EQ(+(g_hudEmittedMessages.player), g_localPlayer);
    }
}

TEST_F(FlightUpdate, MapCameraOpensOverTheCraftAndMoves)
{
    table[1].worldX = 1000, table[1].worldY = 2000, table[1].worldZ = 300;
    g_modelTypeTable[10].value = 100;
    p->camera.camObject = 1;
    p->camera.camDistance = 4000;
    // The top bit marks an opening map and the low seven bits count ticks. 0x70 + 8 gives 0x78;
    // another 8 would pass 0x7F, so the mode settles at 0xFF and the camera is set free above the
    // craft, at 300 + 4000 = 4300.
    p->mapViewMode = 0x80 | 0x70;
    update(0, 0, 0, 0, 0, 8);
    EXPECT_EQ(+(p->mapViewMode), 0x80 | 0x78) << "the opening map counts the elapsed ticks";
    EXPECT_EQ(+(p->camera.camObject), 1);
    update(0, 0, 0, 0, 0, 8);
    EXPECT_EQ(+(p->mapViewMode), 0xFF) << "past 0x7F it holds at 0xFF";
    EXPECT_EQ(+(p->camera.camObject), PLAYER_NO_CRAFT) << "and the camera leaves its object";
    EXPECT_EQ(+(p->camera.camX), 1000);
    EXPECT_EQ(+(p->camera.camY), 2000);
    EXPECT_EQ(+(p->camera.camZ), 4300) << "over the object at the camera distance";

    // Without the top bit the map is closing. Taking 8 ticks from 5 would go below zero, so the
    // count is held at 1.
    p->mapViewMode = 5;
    update(0, 0, 0, 0, 0, 8);
    EXPECT_EQ(+(p->mapViewMode), 1) << "a closing map counts down to 1";

    // Speed and move of a free camera in the steady map.
    const struct {
        uint8_t mods;
        int32_t speed_before, speed_after;
    } speeds[] = {{1, 32, 32 + (32 + 32) / 8 + 32}, {1, 16380, 16384}, {0, 1000, 1000 - (1000 / 8 + 32)}, {0, 200, 32}};
    for (const auto &k : speeds) {
        p->camera.camSpeed = k.speed_before;
        update(0, 0, 0, k.mods, 0, 8);
        EXPECT_EQ(+(p->camera.camSpeed), k.speed_after) << "mods " << int(k.mods) << " from " << k.speed_before;
    }
    // The height starts 216 units below the limit of 16777216, and a whole 236-tick step at top
    // speed follows, so a drift upwards would run into the limit.
    p->camera.camX = p->camera.camY = 0, p->camera.camZ = 16777000;
    p->camera.camHeading = 0, p->camera.camPitch = 0x4000;  // level, heading 0
    p->camera.camSpeed = 16384;
    update(0, 0, 0, 1, 0, 236);
    EXPECT_NE(+(p->camera.camY), 0) << "forward moves along the camera's forward row";
    EXPECT_LE(+(p->camera.camZ), 16777216) << "coordinates stay inside the world";

    // A map camera on an object moves its distance, not its place; the detached camera too.
    const struct {
        uint8_t map;
        uint8_t mods;
        int32_t distance, expected;
    } distances[] = {{1, 1, 615, 612}, {1, 2, 700, 711}, {0, 1, 85, 80}, {0, 2, 8190, 8192}};
    for (const auto &k : distances) {
        p->mapViewMode = k.map;
        p->camera.camDetached = 1;
        p->camera.camObject = 1;
        p->camera.camDistance = k.distance;
        p->camera.camSpeed = 1024;
        // 100 is past the 59 ticks below which a press counts as a tap, so one update is enough
        // for the second button to act.
        p->modHoldTicks = 100;  // the second button counts only once held past its first ticks
        update(0, 0, 0, k.mods, 0, 8);
        EXPECT_EQ(+(p->camera.camDistance), k.expected) << "map " << int(k.map) << " mods " << int(k.mods);
    }
}

TEST_F(FlightUpdate, MapCameraRampsAtHighRateAddUpLikeEightTickSteps)
{
    // High-rate timing is switched on before the loop, because steps of 1 tick must share out the
    // gain of an 8-tick step without losing it to whole-number division.
    QorModernFlightTiming_Configure(1);
    QorModernFlightTiming_BeginSession(1);
    p->camera.camDetached = 1;
    // The camera is tied to an object, so this is not the free ramp, which takes 32 to 72 in 8
    // ticks. Here the gain is 32, and the speed ends at 64.
    p->camera.camObject = 1;
    p->camera.camDistance = 4000;
    p->camera.camSpeed = 32;
    for (int i = 0; i < 8; i++) update(0, 0, 0, 1, 0, 1);
    EXPECT_EQ(+(p->camera.camSpeed), 64) << "eight 1-tick steps ramp as one 8-tick step";
}

TEST_F(FlightUpdate, MapCameraAimedAtAnObjectMovesAtItsRoughDistance)
{
    place(9, 10, 0, 0, 0, 0);
    p->camera.camDetached = 1;
    p->mapViewMode = 1;
    p->camera.camObject = PLAYER_NO_CRAFT;
    p->camera.camLookAtObject = 9;
    // The largest offset plus a quarter of each of the others, held to 1,024 ... 28,672.
    const struct {
        int32_t x, y, z;
        int32_t speed;
    } cases[] = {
        {4000, 2000, -1000, 4000 + 500 + 250},
        {-100, 200, 300, 1024},
        {0, 0, -28000, 28000},
        {20000, 0, 0, 20000},
        {-30000, 0, 0, 28672},
        {0x7FFFFFFF, 0x7FFFFFFF, 0, 28672},
    };
    for (const auto &k : cases) {
        p->camera.camX = k.x, p->camera.camY = k.y, p->camera.camZ = k.z;
        // Starting from the lowest speed shows that the distance sets the speed at once, with no
        // ramp towards it.
        p->camera.camSpeed = 32;
        update(0, 0, 0, 1, 0, 8);
        EXPECT_EQ(+(p->camera.camSpeed), k.speed) << k.x << " " << k.y << " " << k.z;
    }
    p->camera.camLookAtObject = PLAYER_NO_CRAFT;
    p->camera.camX = 4000, p->camera.camY = 0, p->camera.camZ = 0;
    p->camera.camSpeed = 32;
    update(0, 0, 0, 1, 0, 8);
    EXPECT_EQ(+(p->camera.camSpeed), 32 + (32 + 32) / 8 + 32) << "nothing aimed at: the free ramp";
}

TEST_F(FlightUpdate, FreeMapCameraKeepsClearOfTheLookedAtObjectAndAboveTheFloor)
{
    // The object lies 2000 units along y, straight ahead of a level camera with heading 0, and its
    // type has the value 100.
    place(9, 10, 0, 0, 2000, 0);
    g_modelTypeTable[10].value = 100;
    p->camera.camDetached = 1;
    p->camera.camHeading = 0, p->camera.camPitch = 0x4000;  // level, heading 0
    const struct {
        uint8_t map;
        int32_t look_at;
        int32_t z;
        int32_t speed;
        int moves;
        int32_t z_after;
        uint16_t ticks;
    } cases[] = {
        {1, 9, 0, 1800, 0, 0, 236},                 // the step would end 61 units from it: held
        {1, PLAYER_NO_CRAFT, 0, 1800, 1, 0, 236},   // nothing looked at: it moves
        {0x7F, PLAYER_NO_CRAFT, 40, 32, 1, 80, 8},  // a closing map keeps the camera at 80 or above
    };
    for (const auto &k : cases) {
        p->mapViewMode = k.map;
        p->camera.camObject = PLAYER_NO_CRAFT;
        p->camera.camLookAtObject = k.look_at;
        p->camera.camX = 0, p->camera.camY = 0, p->camera.camZ = k.z;
        p->camera.camSpeed = k.speed;
        update(0, 0, 0, 1, 0, k.ticks);
        EXPECT_EQ(+(p->camera.camY != 0), k.moves) << "map " << int(k.map) << " look-at " << k.look_at;
        EXPECT_EQ(+(p->camera.camZ), k.z_after);
    }
}

// The tracking look turns towards the target in the camera object's own frame, however the craft
// is turned; the cockpit camera built from it then looks at the target.
TEST_F(FlightUpdate, TheTrackingLookFollowsTheTargetInTheCraftsFrame)
{
    table[1].worldX = 5000, table[1].worldY = -3000, table[1].worldZ = 800;
    // Yaw, pitch and roll are all changed from their plain values, so a look worked out in world
    // axes instead of the craft's would miss the expected angles.
    table[1].yaw = 0x3000, table[1].pitch = 0x4800, table[1].roll = 0x0900;
    table[1].mobileObject->orientDirty = 1;
    g_modelTypeTable[10].model_def = 0xFFFF;  // the eye at the craft's centre
    p->camera.camObject = 1;
    p->lookEnabled = p->lookPilotAllowed = p->lookTrackTarget = 1;
    place(2, 10, 0, 0, 0, 0);
    p->target = 2;
    FVIEW_RefreshObjectFrame(1);
    const int16_t(*axes)[3] = table[1].mobileObject->axes;
    enum { D = 20000 };
    const struct {
        const char *where;
        int fwd, side, up;  // the target's offset in units of D along the craft's axes
        // A full turn is 0x10000, so 0x4000 is a right angle. Straight ahead comes out as -8 and
        // -4 rather than 0, because the look is measured from 0x7FF8 and 0x3FFC. Equal parts ahead
        // and above make 45 degrees, 0x2000, which gives a pitch of 0x1FFC.
        int16_t yaw, pitch;
    } cases[] = {
        {"ahead", 1, 0, 0, 0x7FF8 - 0x8000, 0x3FFC - 0x4000},
        {"abeam to the right", 0, 1, 0, 0x7FF8 - 0x4000, 0x3FFC - 0x4000},
        {"behind", -1, 0, 0, 0x7FF8, 0x3FFC - 0x4000},
        {"ahead and above", 1, 0, 1, 0x7FF8 - 0x8000, 0x3FFC - 0x2000},
    };
    for (const auto &k : cases) {
        int32_t at[3];
        for (int i = 0; i < 3; i++)
            at[i] = (int32_t)(((int64_t)D * (k.fwd * axes[OBJECT_AXIS_FORWARD][i] + k.side * axes[OBJECT_AXIS_SIDE][i] +
                                             k.up * axes[OBJECT_AXIS_UP][i])) >>
                              15);
        table[2].worldX = table[1].worldX + at[0], table[2].worldY = table[1].worldY + at[1];
        table[2].worldZ = table[1].worldZ + at[2];
        table[1].mobileObject->orientDirty = 1;  // refreshed before it is read
        update(0, 0, 0);
        // 24 units are about 0.13 degrees, enough to cover the rounding of the stored axes and the
        // angles.
        EXPECT_NEAR(p->headYaw, k.yaw, 24) << k.where;
        EXPECT_NEAR(p->headPitch, k.pitch, 24) << k.where;
        // The camera matrix is built from the head angles, so this has to follow the update that
        // sets them.
        FlightView_UpdatePlayerCamera(0);
        double dot = 0, len = 0;
        // Row 2 of the matrix is the view's forward direction. Its product with the offset,
        // divided by the offset's length, is the cosine of the angle between them; 0.995 allows a
        // little under 6 degrees.
        for (int i = 0; i < 3; i++) dot += g_camMat[2][i] / 32767.0 * at[i], len += (double)at[i] * at[i];
        EXPECT_GT(dot / sqrt(len), 0.995) << k.where << ": the view points at the target";
    }
}

// No target, no camera object, a target freed since it was chosen (whose slot is never read), a
// seat that may not look, the external view, and l switching the look off.
TEST_F(FlightUpdate, TheTrackingLookWithoutATargetCentres)
{
    p->camera.camObject = 1;
    p->lookEnabled = p->lookPilotAllowed = p->lookTrackTarget = 1;
    place(2, 10, 0, 0, 30000, 0);
    const struct {
        const char *what;
        int16_t target;
        int freed, seat, gunner_allowed, external, no_camera;
        // Two outcomes must be kept apart. When the look may turn but has nothing to follow, it
        // goes to 0, 0. When it does not apply, in a turret without leave or in the external view,
        // it stays at 500, 600. The turret that may look tracks the target ahead, at -8, -4.
        int16_t yaw, pitch;
    } cases[] = {
        {"no target", -1, 0, 0, 0, 0, 0, 0, 0},          {"a freed target", 2, 1, 0, 0, 0, 0, 0, 0},
        {"no camera object", 2, 0, 0, 0, 0, 1, 0, 0},    {"a turret that may not look", 2, 0, 1, 0, 0, 0, 500, 600},
        {"a turret that may", 2, 0, 1, 1, 0, 0, -8, -4}, {"the external view", 2, 0, 0, 0, 1, 0, 500, 600},
    };
    for (const auto &k : cases) {
        table[2].objectType = k.freed ? 0 : 10;
        // Reading the freed slot would turn the look behind the craft, to a yaw near 0x7FF8, which
        // is far outside the tolerance around 0.
        table[2].worldY = k.freed ? -30000 : 30000;  // a freed slot's leftovers point behind
        p->target = k.target;
        p->seat = (int16_t)k.seat;
        p->lookGunnerAllowed = (uint8_t)k.gunner_allowed;
        p->camera.camExternal = (int16_t)k.external;
        p->camera.camObject = k.no_camera ? 0xFFFF : 1;
        p->headYaw = 500, p->headPitch = 600;
        update(0, 0, 0);
        EXPECT_NEAR(p->headYaw, k.yaw, 2) << k.what;
        EXPECT_NEAR(p->headPitch, k.pitch, 2) << k.what;
    }
    // l with the tracking look on switches it off and centres the look.
    p->seat = 0, p->camera.camExternal = 0, p->camera.camObject = 1, p->target = 2;
    table[2].objectType = 10;
    p->headYaw = 500, p->headPitch = 600;
    // The action routine is called directly with its key set, not through an update, so the
    // centring checked here comes from the key alone.
    g_currentActionKey = 0x6C;
    Flight_ProcessPlayerActions(0);
    EXPECT_EQ(+p->lookTrackTarget, 0);
    EXPECT_EQ(+p->headYaw, 0);
    EXPECT_EQ(+p->headPitch, 0);
    // The target is moved off to one side, where a look still tracking it would turn away from 0.
    table[2].worldX = 20000;
    update(0, 0, 0);
    EXPECT_EQ(+p->headYaw, 0) << "off, the look no longer follows";
}

}  // namespace
