// The program on the demo data as a new user flies the tour's escort, in a window on a private
// display and on scripted input frame by frame: the intro skipped, a pilot named, the tour door,
// the briefing room and the launch clicked, then the controls in the flight: the throttle keys
// change the speed, the mouse (mouse flight is on in the shipped settings) turns the fighter and
// its left button fires, while the input history holds at most two local frames.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <string>

#include "flight/flight.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum { MAX_FRAMES = 30000, CLICK_EVERY = 90 };

// The flight's script, by flight frame: what is pressed, and the checks' frames.
enum {
    STOP = 60,         // the craft is bound and flying: '\' stops the engines
    STOPPED = 180,     // by now the speed has fallen
    FULL = 180,        // Backspace: full throttle
    TWO_THIRDS = 280,  // ']' two thirds
    THIRD = 300,       // '[' one third
    TURN_FROM = 320,   // the mouse moves right, a little each frame
    TURN_TO = 380,     //
    FIRE_FROM = 400,   // the left button held
    FIRE_TO = 460,     //
    LEAVE = 520,       // back to the front end: the program ends
};

struct ControlsWalk {
    velmora_test::WalkSteps steps;
    int flight_frames;
    // What the flight showed.
    int throttle_at_stop, throttle_at_full, throttle_at_two_thirds, throttle_at_third;
    int speed_before_stop, speed_stopped, speed_full;
    uint16_t yaw_before_turn, yaw_after_turn;
    int shots_before_fire, shots_after_fire;
    int most_local_frames;
    int craft_seen;
};
ControlsWalk walk;

const PlayerRecord *LocalPlayer() { return &g_players[g_localPlayer & 7]; }

const ObjectSlot *LocalCraftSlot()
{
    const PlayerRecord *p = LocalPlayer();
    const int32_t slot = p->craftSlot & 0xFFFF;
    if (slot == 0xFFFF || !g_objectTable || slot >= g_objectTableSlotCount) return nullptr;
    const ObjectSlot *o = &g_objectTable[slot];
    return o->objectType && o->mobileObject && o->mobileObject->craft ? o : nullptr;
}

// The flight, frame by frame: the state after the previous frame's step is read, then this
// frame's input is set.
void FlyFrame(KelvoInputState *in)
{
    const int f = walk.flight_frames++;
    if (g_inputFrameCount[g_localPlayer & 7] > walk.most_local_frames)
        walk.most_local_frames = g_inputFrameCount[g_localPlayer & 7];
    const ObjectSlot *o = LocalCraftSlot();
    if (!o) return;
    walk.craft_seen = 1;
    const CraftRecord *c = o->mobileObject->craft;
    const int speed = o->mobileObject->speed;
    if (f == STOP) {
        walk.speed_before_stop = speed;
        velmora_test::PressKey(in, SDL_SCANCODE_BACKSLASH);
    }
    if (f == STOP + 10) walk.throttle_at_stop = c->throttle;
    if (f == STOPPED) walk.speed_stopped = speed;
    if (f == FULL) velmora_test::PressKey(in, SDL_SCANCODE_BACKSPACE);
    if (f == FULL + 10) walk.throttle_at_full = c->throttle;
    if (f == TWO_THIRDS - 1) walk.speed_full = speed;
    if (f == TWO_THIRDS) velmora_test::PressKey(in, SDL_SCANCODE_RIGHTBRACKET);
    if (f == TWO_THIRDS + 10) walk.throttle_at_two_thirds = c->throttle;
    if (f == THIRD) velmora_test::PressKey(in, SDL_SCANCODE_LEFTBRACKET);
    if (f == THIRD + 10) walk.throttle_at_third = c->throttle;
    if (f == TURN_FROM) walk.yaw_before_turn = o->yaw;
    if (f >= TURN_FROM && f < TURN_TO) in->motion_x = 12;
    if (f == TURN_TO + 10) walk.yaw_after_turn = o->yaw;
    if (f == FIRE_FROM) walk.shots_before_fire = LocalPlayer()->laserShotsFired;
    if (f >= FIRE_FROM && f < FIRE_TO) in->buttons_held = 1u << 0;
    if (f == FIRE_TO + 10) walk.shots_after_fire = LocalPlayer()->laserShotsFired;
    if (f == LEAVE) velmora_test::LeaveWalkFlight();
}

void WalkFrame(KelvoInputState *in)
{
    const velmora_test::WalkStage stage = velmora_test::OneFlightWalkStage(&walk.steps, in);
    in->motion_x = in->motion_y = 0;
    in->frame_number++;  // a new platform frame: the emulated devices sample it
    if (stage == velmora_test::WALK_FLIGHT && velmora_test::WalkFlightFlies()) FlyFrame(in);
    if (stage != velmora_test::WALK_FRONT_END) return;
    velmora_test::ChooseClassicView(in, &walk.steps.classic_pressed);
    velmora_test::WalkToTheTourLaunch(in, CLICK_EVERY, &walk.steps);
}

TEST(DemoFlightControlsProgram, ThrottleKeysMouseAndFireButtonReachTheEscortFlight)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    walk = ControlsWalk{};
    const int code = run.Run(WalkFrame, &walk.steps, 200, MAX_FRAMES);
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedInTime(walk.steps, std::to_string(walk.steps.room_frames) + " room frames, " +
                                                std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_TRUE(walk.steps.launched) << "the launch never started the flight";
    ASSERT_TRUE(walk.craft_seen) << "the local player never had a craft";
    ASSERT_GT(walk.flight_frames, FIRE_TO + 10) << "the flight ended early";
    EXPECT_EQ(walk.throttle_at_stop, 0) << "'\\' stops the engines";
    EXPECT_LT(walk.speed_stopped, walk.speed_before_stop) << "and the speed falls";
    EXPECT_EQ(walk.throttle_at_full, 0xFFFF) << "Backspace: full throttle";
    EXPECT_GT(walk.speed_full, walk.speed_stopped) << "and the speed rises";
    EXPECT_EQ(walk.throttle_at_two_thirds, 43690) << "']': two thirds";
    EXPECT_EQ(walk.throttle_at_third, 21845) << "'[': one third";
    EXPECT_NE(walk.yaw_after_turn, walk.yaw_before_turn) << "the mouse turned the fighter";
    EXPECT_GT(walk.shots_after_fire, walk.shots_before_fire) << "the left button fired the lasers";
    EXPECT_GE(walk.most_local_frames, 1);
    EXPECT_LE(walk.most_local_frames, 2) << "the driver drops each local frame once applied";
}

}  // namespace
