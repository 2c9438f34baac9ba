// The program on the demo data with its carrier hangar, as a new user flies the tour: the tour's
// flight opens in the hangar, in a window on a private display and on scripted input frame by
// frame. The robots walk (the crane's and the shuttle's first waits are longer than the walk stays:
// tests/hangar covers them); the keys choose camera shots (an external one hides the HUD, 0 is the
// cockpit); the ready screen shows the command pane with the Kestrel's missiles and chaff and both
// menu columns, Down moves the menu's cursor, on to the warheads, whose alternatives the right
// column lists, and on to the beam, whose alternatives it lists too: Right, Down and Enter fit the
// tractor beam, which the command pane then shows; Space launches the craft into the mission,
// where the wings close and the first press of the trigger fires the lasers. A craft lost on the
// tour comes back by shuttle, and the ready screen's goals page names the loss.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "combat/collision.h"
#include "flight/flight.h"
#include "hangar/hangar.h"
#include "host/capture/snapshot_hud.h"
#include "host/flight_task.h"
#include "mission/object.h"
#include "mission/player.h"
#include "platform/input.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum {
    MAX_FRAMES = 40000,
    CLICK_EVERY = 90,
    SHOT_3 = 60,          // hangar frames: '3' chooses an external shot
    SHOT_8 = 120,         // '8' follows the roof crane
    COCKPIT = 180,        // '0' is the cockpit again
    MENU = 220,           // Down moves the ready menu's cursor
    WARHEADS = 260,       // two more Downs reach the warheads row (the craft row offers no choice)
    BEAM = 280,           // one more the beam row
    FIT_BEAM = 320,       // Right into the beam column, Down to the tractor beam, Enter fits it
    FITTED = 400,         // the command pane shows the beam
    LAUNCH_BY = 60 * 40,  // Space once a robot has walked, or by then
    FIRE = 60,            // flight frames after the launch: the trigger pressed
    FIRE_HELD = 4,        // for these frames
    FLOWN = 240,          // flight frames after the launch: the walk leaves
};

// The ready screen's text as the HUD capture drew it, spaces and shadow copies dropped.
struct ReadyScreen {
    std::string command, left, right;  // the command pane's and the two MFD panes' glyphs
};

struct HangarWalk {
    velmora_test::WalkSteps steps;
    int hangar_frames, flight_frames, launch_pressed;
    int shot_3, hud_off_outside, shot_8_follows_crane, cockpit_again, hud_on_inside;
    int robot_walked;
    int cursor_moved, panes_shown;  // the ready screen's menu and its panes
    ReadyScreen at_warheads, at_beam, fitted;
    int warhead_row, beam_row;  // the left column's cursor on the warheads row, the beam row
    uint8_t beam_kind;          // the hangar craft's beam once fitted
    // In flight: the wings when the trigger is pressed, the shots the player fired, and a laser
    // of the player's craft seen in the projectile slots.
    int wing_state_at_fire = -1, shots_before_fire, shots_after_fire, laser_seen;
    std::vector<uint32_t> picture;
    int width, height;
    int32_t robot_x[2], robot_y[2];
    int hangar_type;
};
HangarWalk walk;
velmora_test::PrivateDisplay *display;

// The ready screen's last published HUD frame: the command pane and both MFD panes, with text
// drawn into the command pane.
void LookAtTheReadyScreen(ReadyScreen *screen)
{
    const QorSnapshotHud *h = &g_hud_capture.published;
    int panes = 0;
    for (uint16_t i = 0; i < h->pane_count; i++)
        panes += h->panes[i].pane_id == 10 || h->panes[i].pane_id == 13 || h->panes[i].pane_id == 15;
    walk.panes_shown = panes == 3;
    screen->command.clear(), screen->left.clear(), screen->right.clear();
    const QorSnapshotHudGlyph *last[16] = {};
    for (uint16_t i = 0; i < h->glyph_count; i++) {
        const QorSnapshotHudGlyph *g = &h->glyphs[i];
        const QorSnapshotHudGlyph *before = g->pane_id < 16 ? last[g->pane_id] : nullptr;
        if (g->pane_id < 16) last[g->pane_id] = g;
        // A shadowed column draws each glyph twice, a pixel apart.
        if (before && before->character == g->character && abs(before->x - g->x) <= 1 && abs(before->y - g->y) <= 1)
            continue;
        if (g->character == ' ') continue;
        if (g->pane_id == 10) screen->command += (char)g->character;
        if (g->pane_id == 13) screen->left += (char)g->character;
        if (g->pane_id == 15) screen->right += (char)g->character;
    }
    if (display && display->CaptureWindow(&walk.picture, &walk.width, &walk.height))
        velmora_test::KeepWalkPicture("VELMORA_HANGAR_SHOT", 0, walk.picture, walk.width, walk.height);
}

const CraftRecord *LocalCraft(int32_t *slot = nullptr)
{
    const int32_t s = g_players[g_localPlayer & 7].craftSlot & 0xFFFF;
    if (slot) *slot = s;
    if (!g_objectTable || s >= g_objectTableSlotCount || !g_objectTable[s].objectType) return nullptr;
    const MobileObject *m = g_objectTable[s].mobileObject;
    return m ? m->craft : nullptr;
}

const ObjectSlot *Live(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return nullptr;
    return g_objectTable[slot].objectType ? &g_objectTable[slot] : nullptr;
}

void HangarFrame(KelvoInputState *in)
{
    const int f = walk.hangar_frames++;
    const PlayerRecord *p = &g_players[g_localPlayer & 7];
    walk.hangar_type = g_hangarBackdropObjectType;
    // Either robot: the first turns on the spot before it walks.
    for (int i = 0; i < 2 && i < g_hangarSceneObjectCount; i++) {
        const ObjectSlot *robot = Live(g_hangarSceneObjects[i].slot);
        if (!robot) continue;
        if (f == 0) walk.robot_x[i] = robot->worldX, walk.robot_y[i] = robot->worldY;
        if (robot->worldX != walk.robot_x[i] || robot->worldY != walk.robot_y[i]) walk.robot_walked = 1;
    }
    if (f == SHOT_3) velmora_test::PressKey(in, SDL_SCANCODE_3);
    if (f == SHOT_3 + 20)
        walk.shot_3 = g_hangarCameraShot == 3 && g_hangarAutoCam, walk.hud_off_outside = !p->hud.hudOn;
    if (f == SHOT_8) velmora_test::PressKey(in, SDL_SCANCODE_8);
    if (f == SHOT_8 + 20)
        walk.shot_8_follows_crane = g_hangarCameraShot == 8 && g_hangarCamFocusObj == g_hangarRoofCraneState.slot;
    if (f == COCKPIT) velmora_test::PressKey(in, SDL_SCANCODE_0);
    if (f == COCKPIT + 20)
        walk.cockpit_again = g_hangarCameraShot == 0 && !g_hangarAutoCam, walk.hud_on_inside = p->hud.hudOn;
    if (f == MENU) velmora_test::PressKey(in, SDL_SCANCODE_DOWN);
    if (f == MENU + 20) walk.cursor_moved = g_hangarMenuCursor[0] != 0;
    if (f == MENU + 20 || f == MENU + 30) velmora_test::PressKey(in, SDL_SCANCODE_DOWN);
    if (f == WARHEADS) {
        walk.warhead_row = g_hangarMenuCursor[0] == 4;
        LookAtTheReadyScreen(&walk.at_warheads);
    }
    if (f == BEAM) velmora_test::PressKey(in, SDL_SCANCODE_DOWN);
    if (f == BEAM + 20) {
        walk.beam_row = g_hangarMenuCursor[0] == 5;
        LookAtTheReadyScreen(&walk.at_beam);
    }
    if (f == FIT_BEAM) velmora_test::PressKey(in, SDL_SCANCODE_RIGHT);
    if (f == FIT_BEAM + 20) velmora_test::PressKey(in, SDL_SCANCODE_DOWN);
    if (f == FIT_BEAM + 40) velmora_test::PressKey(in, SDL_SCANCODE_RETURN);
    if (f == FITTED) {
        const CraftRecord *c = LocalCraft();
        walk.beam_kind = c ? c->beamKind : 0;
        LookAtTheReadyScreen(&walk.fitted);
    }
    const int done = walk.robot_walked && f > FITTED;
    if (!walk.launch_pressed && (done || f >= LAUNCH_BY) && (f & 31) == 0) {
        velmora_test::PressKey(in, SDL_SCANCODE_SPACE);
        if (g_launchTriggered) walk.launch_pressed = 1;
    }
}

// The flight after the launch: the trigger (the mouse's left button) pressed once the wings have
// had time to close, and the player's shots looked for.
void FlightFrame(KelvoInputState *in)
{
    const int f = walk.flight_frames;
    int32_t slot = 0;
    const CraftRecord *c = LocalCraft(&slot);
    const PlayerRecord *p = &g_players[g_localPlayer & 7];
    if (f == FIRE) {
        walk.wing_state_at_fire = c ? c->wingState : -1;
        walk.shots_before_fire = p->laserShotsFired;
    }
    if (f >= FIRE && f < FIRE + FIRE_HELD) in->buttons_held = 1u << 0;
    if (f == FIRE + 30) walk.shots_after_fire = p->laserShotsFired;
    if (f < FIRE || f > FIRE + 30) return;
    for (int32_t s = g_projectileObjectSlotStart; s < g_projectileObjectSlotEnd && s < g_objectTableSlotCount; s++) {
        const ObjectSlot *o = &g_objectTable[s];
        if (o->objectType >= 280 && o->objectType <= 285 && o->mobileObject && o->mobileObject->ownerSlot == slot)
            walk.laser_seen = 1;
    }
}

void WalkFrame(KelvoInputState *in)
{
    const velmora_test::WalkStage stage = velmora_test::OneFlightWalkStage(&walk.steps, in);
    in->frame_number++;
    if (stage == velmora_test::WALK_FLIGHT && g_inHangarReady && g_flightTask.phase == QOR_FLIGHT_PHASE_HANGAR)
        HangarFrame(in);
    if (stage == velmora_test::WALK_FLIGHT && velmora_test::WalkFlightFlies() && walk.launch_pressed) {
        FlightFrame(in);
        if (++walk.flight_frames == FLOWN) velmora_test::LeaveWalkFlight();
    }
    if (stage != velmora_test::WALK_FRONT_END) return;
    velmora_test::ChooseClassicView(in, &walk.steps.classic_pressed);
    velmora_test::WalkToTheTourLaunch(in, CLICK_EVERY, &walk.steps);
}

TEST(HangarProgram, TheToursFlightOpensInTheLivingHangarAndLaunchesFromIt)
{
    velmora_test::ProgramWalk run(VELMORA_WALK_SCREEN, 1);
    ASSERT_TRUE(run.ok()) << run.error();
    walk = HangarWalk{};
    display = &run.display();
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    display = nullptr;
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, std::to_string(walk.hangar_frames) + " hangar frames, " +
                                                      std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_GT(walk.hangar_frames, COCKPIT + 20) << "the flight did not open in the hangar";
    EXPECT_EQ(walk.hangar_type, 308) << "the carrier hangar";
    EXPECT_TRUE(walk.robot_walked) << "the robots walk";
    EXPECT_TRUE(walk.shot_3) << "'3' chooses shot 3";
    EXPECT_TRUE(walk.hud_off_outside) << "outside the HUD is off";
    EXPECT_TRUE(walk.shot_8_follows_crane) << "'8' follows the crane";
    EXPECT_TRUE(walk.cockpit_again) << "'0' is the cockpit";
    EXPECT_TRUE(walk.hud_on_inside) << "with the HUD";
    EXPECT_TRUE(walk.cursor_moved) << "Down moves the ready menu's cursor";
    EXPECT_TRUE(walk.panes_shown) << "the command pane and both MFD panes";
    // The name, the summed missiles of the launcher pair (two each) and the chaff; no beam yet.
    const std::string &pane = walk.at_warheads.command;
    EXPECT_NE(pane.find("Kestrel"), std::string::npos) << pane;
    EXPECT_NE(pane.find("Missile:4"), std::string::npos) << pane;
    EXPECT_NE(pane.find("Countermeasures:Chaff"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Beam:"), std::string::npos) << pane;
    EXPECT_TRUE(walk.warhead_row) << "Down reaches the warheads row";
    for (const char *alternative : {"None", "Missile", "Torpedo", "Heavyrocket"})
        EXPECT_NE(walk.at_warheads.right.find(alternative), std::string::npos)
            << alternative << " in " << walk.at_warheads.right;
    EXPECT_TRUE(walk.beam_row) << "Down reaches the beam row";
    for (const char *alternative : {"None", "Tractorbeam", "Jammingbeam"})
        EXPECT_NE(walk.at_beam.right.find(alternative), std::string::npos)
            << alternative << " in " << walk.at_beam.right;
    EXPECT_EQ(walk.beam_kind, 1) << "Right, Down and Enter fit the tractor beam";
    EXPECT_NE(walk.fitted.command.find("Beam:Tractorbeam"), std::string::npos) << walk.fitted.command;
    EXPECT_TRUE(walk.launch_pressed) << "Space launched";
    EXPECT_GE(walk.flight_frames, FLOWN) << "the craft flew into the mission";
    EXPECT_EQ(walk.wing_state_at_fire, 0) << "the launch closed the wings";
    EXPECT_GT(walk.shots_after_fire, walk.shots_before_fire) << "the first trigger press fired";
    EXPECT_TRUE(walk.laser_seen) << "a laser of the Kestrel in the projectile slots";
}

// The tour's first flight once more, its craft lost soon after the launch: the shuttle brings the
// player back into the hangar, and once it has landed the ready screen tells of the loss.
enum {
    LOST_LAUNCH = 120,   // hangar frames before Space
    LOST_HIT = 90,       // flight frames after the launch: the craft is destroyed
    LOST_LOOK = 60 * 6,  // hangar frames after the shuttle landed: the ready screen is read
    LOST_MAX_FRAMES = 20000,
};
struct LostWalk {
    velmora_test::WalkSteps steps;
    int hangar_frames, flight_frames, launch_pressed, hit, arrived, landed_frames, looked;
    int on_shuttle, left_row;
    ReadyScreen seen;
};
LostWalk lost;

void LostFrame(KelvoInputState *in)
{
    const velmora_test::WalkStage stage = velmora_test::OneFlightWalkStage(&lost.steps, in);
    in->frame_number++;
    if (stage == velmora_test::WALK_FRONT_END) {
        velmora_test::ChooseClassicView(in, &lost.steps.classic_pressed);
        velmora_test::WalkToTheTourLaunch(in, CLICK_EVERY, &lost.steps);
        return;
    }
    if (stage != velmora_test::WALK_FLIGHT) return;
    const int in_hangar = g_inHangarReady && g_flightTask.phase == QOR_FLIGHT_PHASE_HANGAR;
    if (in_hangar && !lost.hit) {
        if (++lost.hangar_frames >= LOST_LAUNCH && (lost.hangar_frames & 31) == 0 && !g_launchTriggered)
            velmora_test::PressKey(in, SDL_SCANCODE_SPACE);
        lost.launch_pressed |= g_launchTriggered;
        return;
    }
    if (!lost.hit && velmora_test::WalkFlightFlies() && lost.launch_pressed) {
        int32_t slot = 0;
        if (++lost.flight_frames >= LOST_HIT && LocalCraft(&slot)) {
            // Far more than its shields and hull hold, as a rammed starship would give.
            collide_damagecraft(slot, 0xFFFF, DAMAGE_SOURCE_NONE, 200000, 0);
            lost.hit = g_players[g_localPlayer & 7].craftLost || !LocalCraft();
        }
        return;
    }
    if (!lost.hit || !in_hangar) return;
    if (g_launchSeqPhase == 9) lost.arrived = 1;
    // The shuttle has set down on its pad.
    if (!lost.arrived || g_hangarShuttleState.state != 0) return;
    if (++lost.landed_frames == LOST_LOOK) {
        lost.on_shuttle = g_players[g_localPlayer & 7].craftSlot == g_hangarShuttleState.slot;
        lost.left_row = g_hangarMenuCursor[0];
        LookAtTheReadyScreen(&lost.seen);
        lost.looked = 1;
        velmora_test::LeaveWalkFlight();
    }
}

TEST(HangarProgram, ACraftLostOnTheTourComesBackByShuttleAndTheReadyScreenTellsOfTheLoss)
{
    velmora_test::ProgramWalk run(VELMORA_WALK_SCREEN, 1);
    ASSERT_TRUE(run.ok()) << run.error();
    lost = LostWalk{};
    walk = HangarWalk{};
    display = &run.display();
    const int code = run.Run(LostFrame, &lost.steps, LOST_MAX_FRAMES);
    display = nullptr;
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(lost.steps, std::to_string(lost.flight_frames) + " flight frames, " +
                                                      std::to_string(lost.landed_frames) + " frames landed"));
    ASSERT_TRUE(lost.launch_pressed) << "Space launched";
    ASSERT_TRUE(lost.hit) << "the craft was destroyed";
    ASSERT_TRUE(lost.arrived) << "the shuttle brought the player";
    ASSERT_TRUE(lost.looked) << "the shuttle landed";
    EXPECT_TRUE(lost.on_shuttle) << "the shuttle is the player's craft";
    // The three-item menu on the left, the cursor on flying it again; on the right the goals page,
    // whose failed goals name the loss and its penalty.
    EXPECT_NE(lost.seen.left.find("Debriefing"), std::string::npos) << lost.seen.left;
    EXPECT_NE(lost.seen.left.find(">Flyitagain<"), std::string::npos) << lost.seen.left;
    EXPECT_EQ(lost.left_row, 2);
    const std::string &goals = lost.seen.right;
    const size_t failed = goals.find("Failed");
    EXPECT_NE(failed, std::string::npos) << goals;
    EXPECT_NE(goals.find("(Penalty-25)YourKestrelwaslost", failed == std::string::npos ? 0 : failed), std::string::npos)
        << goals;
}

}  // namespace
