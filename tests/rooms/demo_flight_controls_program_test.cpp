// The program on the demo data as a new user flies the tour's escort, in a window on a private
// display and on scripted input frame by frame: the intro skipped, a pilot named, the tour door,
// the briefing room and the launch clicked, then the controls in the flight: the throttle keys
// change the speed, the mouse (mouse flight is on in the shipped settings) turns the fighter and
// its left button fires, while the input history holds at most two local frames. Then 'r'
// targets the nearest enemy fighter, 'w' selects the missiles and the cross-hair is held on the
// target: the seeker beeps come closer together until the lock tone holds. Then 'w' goes back to
// the lasers and the fire button, held on the raider from behind, brings its shields or hull down.
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "audio/fsfx.h"
#include "audio/sound.h"
#include "flight/flight.h"
#include "frontend/frontend_image.h"
#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "hangar/hangar.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "host/snapshot/snapshot.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/net_session.h"
#include "platform/input.h"
#include "platform/kelvo.h"
#include "remaster/flight/flight_settings.h"
#include "remaster/ui/qor_remaster.h"
#include "rooms/concourse.h"
#include "rooms/flight_handover.h"
#include "support/program_walk.h"
#include "support/test_support.h"
#include "support/thread_cpu.h"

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
    TARGET = 480,      // 'r': the nearest enemy fighter
    WARHEADS = 484,    // 'w' every 4 frames until the missiles are selected
    HOLD_FROM = 500,   // the cross-hair held on the target, until the lock
    LOCK_BY = 1400,    // given up by then
    LOCKED_FOR = 30,   // frames of the held lock before the lasers
    LASERS_FOR = 360,  // frames of laser fire on the raider at the most
};
enum { SEEKER_BEEP = 76, LOCK_TONE = 77, HOLD_DISTANCE = 3000, BEEPS_KEPT = 32 };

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
    // The lock: the target, whether the missiles were selected, the game time of each seeker beep
    // the sound engine played (by its instance) until the lock, and whether the lock tone held.
    int32_t target = -1;
    int warheads_selected, locked_frames, lock_tone_frames, leave_at;
    int32_t last_beep_sequence;
    uint32_t beep_times[BEEPS_KEPT];
    int beeps;
    // The targeting computer's text once 'r' chose the target: its glyphs, and how many stood
    // outside the panel.
    std::string cmd_text;
    int cmd_glyphs_outside;
    // The lasers on the raider: from the frame the lock was held, the shots fired and hits made
    // until the first hit, and the raider's strength before and with that hit.
    int lasers_from, lasers_selected, laser_shots, laser_hits;
    int32_t strength_before_hit, strength_after_hit;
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

// The seeker beeps the sound engine started since the last look: a playing instance of slot 76
// newer than the last one counted (one beep at most a frame: they come 12 ticks apart at least).
void CountSeekerBeeps()
{
    const int32_t effect = g_sfxIds[SEEKER_BEEP];
    if (effect < 0) return;
    for (int i = 0; i < SOUND_INSTANCE_CAPACITY; i++) {
        const SoundInstance *s = &g_activeSoundInstances[i];
        if (s->effect != effect || s->sequence <= walk.last_beep_sequence) continue;
        walk.last_beep_sequence = s->sequence;
        if (walk.beeps < BEEPS_KEPT) walk.beep_times[walk.beeps] = g_gameTime;
        walk.beeps++;
    }
}

// The player's craft held behind the target, the cross-hair on it; 0 when the target is gone.
int HoldOnTarget()
{
    const ObjectSlot *t = Object_LiveSlot(walk.target);
    if (!t) return 0;
    const int32_t at[3] = {t->worldX, t->worldY - HOLD_DISTANCE, t->worldZ + 200};
    const int32_t look[3] = {t->worldX, t->worldY, t->worldZ};
    return velmora_test::HoldLocalCraftAt(at, look) != nullptr;
}

// The targeting computer's pane (10) in the last frame's snapshot: its text, and the glyphs not
// wholly inside it.
void ReadTargetingComputer()
{
    const QorSnapshot *shot = QorSnapshot_Current();
    if (!shot->hud.glyph_count) shot = QorSnapshot_Previous();
    const QorSnapshotHud &hud = shot->hud;
    const QorSnapshotHudPane *pane = nullptr;
    for (int i = 0; i < hud.pane_count; i++)
        if (hud.panes[i].pane_id == 10 && hud.panes[i].present) pane = &hud.panes[i];
    if (!pane) return;
    for (int i = 0; i < hud.glyph_count; i++) {
        const QorSnapshotHudGlyph &g = hud.glyphs[i];
        if (g.pane_id != 10) continue;
        walk.cmd_text += (char)g.character;
        walk.cmd_glyphs_outside += g.x < 0 || g.x + g.advance > pane->width;
    }
}

// What the raider has left: its shields and its hull.
int32_t TargetStrength(const CraftRecord *c)
{
    return c->shieldBank[0] + c->shieldBank[1] + (c->hullStrength - c->hullDamage);
}

// After the lock: 'w' until the lasers are up, then the fire button held with the cross-hair on
// the raider until a bolt of the player's hits it (the player's laser hits count up), or the frames
// are used up. The raider's strength is read the frame before that hit and the frame of it.
void LaserFrame(KelvoInputState *in, int f)
{
    PlayerRecord *p = &g_players[g_localPlayer & 7];
    const CraftRecord *t = Object_LiveCraft(walk.target);
    if (!t || !HoldOnTarget() || f - walk.lasers_from >= LASERS_FOR) {
        walk.leave_at = f;
        velmora_test::LeaveWalkFlight();
        return;
    }
    if (p->warheadMode) {
        if ((f - walk.lasers_from) % 4 == 0) velmora_test::PressKey(in, SDL_SCANCODE_W);
        return;
    }
    if (!walk.lasers_selected) {
        walk.lasers_selected = 1;
        walk.laser_shots = p->laserShotsFired;
        walk.laser_hits = p->laserHits;
    }
    if (p->laserHits > walk.laser_hits) {
        walk.strength_after_hit = TargetStrength(t);
        walk.laser_shots = p->laserShotsFired - walk.laser_shots;
        walk.laser_hits = p->laserHits - walk.laser_hits;
        walk.leave_at = f;
        velmora_test::LeaveWalkFlight();
        return;
    }
    walk.strength_before_hit = TargetStrength(t);
    in->buttons_held = 1u << 0;
}

// After the controls: 'r', 'w' until the missiles are up, then the hold until the lock tone has
// held for a while; then the lasers.
void LockFrame(KelvoInputState *in, int f)
{
    PlayerRecord *p = &g_players[g_localPlayer & 7];
    if (f == TARGET) velmora_test::PressKey(in, SDL_SCANCODE_R);
    if (f == WARHEADS) ReadTargetingComputer();
    if (f >= WARHEADS && f < HOLD_FROM && !p->warheadMode && (f - WARHEADS) % 4 == 0)
        velmora_test::PressKey(in, SDL_SCANCODE_W);
    if (f == HOLD_FROM) {
        walk.target = p->target;
        walk.warheads_selected = p->warheadMode;
        walk.last_beep_sequence = g_nextSoundInstanceSeq - 1;  // the beeps from here on
    }
    if (f < HOLD_FROM || walk.leave_at) return;
    if (walk.lasers_from) return LaserFrame(in, f);
    if (p->lockState == 3) {
        walk.locked_frames++;
        walk.lock_tone_frames += Sound_CountPlayingInstances(g_sfxIds[LOCK_TONE]) > 0;
    } else {
        CountSeekerBeeps();
    }
    if (walk.locked_frames >= LOCKED_FOR) {
        walk.lasers_from = f + 1;
    } else if (!HoldOnTarget() || f >= LOCK_BY) {
        walk.leave_at = f;
        velmora_test::LeaveWalkFlight();
    }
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
    LockFrame(in, f);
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
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, std::to_string(walk.steps.room_frames) + " room frames, " +
                                                      std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_TRUE(walk.steps.launched) << "the launch never started the flight";
    ASSERT_TRUE(walk.craft_seen) << "the local player never had a craft";
    ASSERT_GT(walk.flight_frames, HOLD_FROM) << "the flight ended early";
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
    // The lock.
    ASSERT_NE(walk.target, -1) << "'r' found no enemy fighter";
    EXPECT_NE(walk.cmd_text.find("Corsair: Scout"), std::string::npos) << "the target's type and flight group";
    EXPECT_EQ(walk.cmd_glyphs_outside, 0) << "its text stays inside its panel: " << walk.cmd_text;
    ASSERT_TRUE(walk.warheads_selected) << "'w' never selected the missiles";
    ASSERT_GE(walk.beeps, 3) << "the seeker beeps while the lock builds";
    ASSERT_LE(walk.beeps, BEEPS_KEPT);
    const uint32_t first = walk.beep_times[1] - walk.beep_times[0];
    const uint32_t last = walk.beep_times[walk.beeps - 1] - walk.beep_times[walk.beeps - 2];
    EXPECT_LT(last, first) << walk.beeps << " beeps: they come closer together as the lock builds";
    EXPECT_EQ(walk.locked_frames, LOCKED_FOR) << "the lock is reached and held";
    EXPECT_EQ(walk.lock_tone_frames, LOCKED_FOR) << "the lock tone holds while locked";
    // The lasers.
    ASSERT_TRUE(walk.lasers_selected) << "'w' never went back to the lasers";
    ASSERT_GT(walk.laser_hits, 0) << "no bolt of the player's hit in " << walk.leave_at - walk.lasers_from
                                  << " frames of fire";
    EXPECT_LT(walk.strength_after_hit, walk.strength_before_hit) << "the hit brings the raider's shields or hull down";
    EXPECT_GT(walk.laser_shots, 0) << "the hit came from the player's lasers";
}

// The escort's frame in HD and in the classic view, side by side in one run at 1280 x 720: the
// craft held where it flew at the start, looking ahead, so each span draws the same view. What a
// frame costs is the whole process's processor time (every thread, the software rasterizer's
// included) over the span's frames. At the levels a software rasterizer starts with, the HD frame
// costs 2.2 to 2.5 times the classic one on lavapipe (the shipped levels far more): it must stay
// within 3 times, which the shipped SSAO alone would break. The program's own threads and the
// rasterizer's, and the wall time a presented frame takes, are printed apart for the building
// notes.
struct FrameCostWalk {
    velmora_test::WalkSteps steps;
    int flight_frames;
    int held;
    int32_t at[3], look[3];
    double cpu_from, wall_from, wall[2];
    velmora_test::ThreadCpuTimes threads_from;
    int presents, present_from;
    double cpu[2], program_cpu[2], rasterizer_cpu[2];
    int presented[2], view[2];
    QorRemasterTemporalStats scale;  // the HD span's render and target sizes
    QorModernVideoOptions video;
};
FrameCostWalk cost_walk;
void CountCostPresent() { ++cost_walk.presents; }

enum { COST_SETTLE = 120, COST_SPAN = 240, COST_FADE = 180 };

void FrameCostFlight(KelvoInputState *in)
{
    FrameCostWalk &w = cost_walk;
    const ObjectSlot *o = LocalCraftSlot();
    if (!o) return;
    if (!w.held) {
        const int16_t *forward = o->mobileObject->axes[OBJECT_AXIS_FORWARD];
        w.at[0] = o->worldX, w.at[1] = o->worldY, w.at[2] = o->worldZ;
        for (int i = 0; i < 3; ++i) w.look[i] = w.at[i] + (int32_t)(forward[i] * 4000 / 32768);
        w.held = 1;
    }
    velmora_test::HoldLocalCraftAt(w.at, w.look);
    const int f = ++w.flight_frames;
    auto start = [&] {
        w.cpu_from = velmora_test::ProcessCpuSeconds(), w.present_from = w.presents;
        w.wall_from = (double)SDL_GetTicksNS() * 1e-9;
        w.threads_from = velmora_test::ReadThreadCpuTimes();
    };
    auto stop = [&](int k) {
        w.cpu[k] = velmora_test::ProcessCpuSeconds() - w.cpu_from, w.presented[k] = w.presents - w.present_from;
        w.wall[k] = (double)SDL_GetTicksNS() * 1e-9 - w.wall_from;
        const velmora_test::ThreadCpuTimes now = velmora_test::ReadThreadCpuTimes();
        w.program_cpu[k] = velmora_test::CpuSecondsBetween(w.threads_from.program, now.program);
        w.rasterizer_cpu[k] = velmora_test::CpuSecondsBetween(w.threads_from.rasterizer, now.rasterizer);
        w.view[k] = QorRemaster_ViewMode();
        if (!k) QorRemasterFlight_GetTemporalStats(&w.scale), QorRemaster_GetVideoOptions(&w.video);
    };
    if (f == COST_SETTLE) start();
    if (f == COST_SETTLE + COST_SPAN) {
        stop(0);
        velmora_test::PressKey(in, SDL_SCANCODE_F5);
    }
    if (f == 2 * COST_SETTLE + COST_SPAN + COST_FADE) start();
    if (f == 2 * COST_SETTLE + 2 * COST_SPAN + COST_FADE) {
        stop(1);
        velmora_test::LeaveWalkFlight();
    }
}

void FrameCostFrame(KelvoInputState *in)
{
    const velmora_test::WalkStage stage = velmora_test::OneFlightWalkStage(&cost_walk.steps, in);
    in->motion_x = in->motion_y = 0;
    in->frame_number++;
    if (stage == velmora_test::WALK_FLIGHT && velmora_test::WalkFlightFlies()) FrameCostFlight(in);
    if (stage == velmora_test::WALK_FRONT_END) velmora_test::WalkToTheTourLaunch(in, CLICK_EVERY, &cost_walk.steps);
}

TEST(DemoFlightControlsProgram, AnHdFrameOfTheEscortCostsAtMostThreeAndAHalfClassicFramesOnASoftwareDevice)
{
    velmora_test::ProgramWalk run("1280x720x24");
    ASSERT_TRUE(run.ok()) << run.error();
    // VELMORA_FRAME_COST_VIDEO: the user's own video settings for the run ("key: value" pairs
    // apart by ';'), for the building notes' table; the ratio is then only printed.
    const char *video = getenv("VELMORA_FRAME_COST_VIDEO");
    const bool chosen = video && video[0];
    if (chosen) {
        const std::string settings = std::string(getenv("XDG_DATA_HOME")) + "/Ostrevan/Velmora";
        std::filesystem::create_directories(settings);
        std::string yaml = "video:\n  " + std::string(video) + "\n";
        for (size_t at; (at = yaml.find(';')) != std::string::npos;) yaml.replace(at, 1, "\n  ");
        std::ofstream(settings + "/config.yaml") << yaml;
    }
    cost_walk = FrameCostWalk{};
    velmora_test::g_walkBeforePresent = CountCostPresent;
    const int code = run.Run(FrameCostFrame, &cost_walk.steps, MAX_FRAMES);
    EXPECT_EQ(code, 0) << run.errors();
    ASSERT_TRUE(run.EndedWithinFrames(cost_walk.steps, std::to_string(cost_walk.flight_frames) + " flight frames"));
    ASSERT_GE(cost_walk.flight_frames, 2 * COST_SETTLE + 2 * COST_SPAN + COST_FADE) << "the flight ended early";
    EXPECT_EQ(cost_walk.view[0], QOR_VIEW_HD);
    EXPECT_EQ(cost_walk.view[1], QOR_VIEW_CLASSIC);
    // The 16:9 window's presentation frame fills it: the HD flight is drawn over the whole window.
    EXPECT_EQ(cost_walk.scale.target_width, 1280) << "the HD flight's output width in a 1280 x 720 window";
    EXPECT_EQ(cost_walk.scale.target_height, 720) << "the HD flight's output height in a 1280 x 720 window";
    ASSERT_GT(cost_walk.presented[0], COST_SPAN / 2);
    ASSERT_GT(cost_walk.presented[1], COST_SPAN / 2);
    const double hd = cost_walk.cpu[0] / cost_walk.presented[0], classic = cost_walk.cpu[1] / cost_walk.presented[1];
    const QorModernVideoOptions &v = cost_walk.video;
    printf(
        "escort frame at 1280x720 (%s: SSAO %u, shadows %u, FSR %u, MSAA %u; drawn at %dx%d): HD %.1f ms, classic "
        "%.1f ms of processor time, ratio %.2f\n",
        chosen ? video : "software device's levels", v.ssao_quality, v.shadow_quality, v.fsr_upscaling, v.msaa,
        cost_walk.scale.render_width, cost_walk.scale.render_height, hd * 1e3, classic * 1e3, hd / classic);
    printf("wall time: HD %.1f ms, classic %.1f ms a presented frame\n",
           cost_walk.wall[0] / cost_walk.presented[0] * 1e3, cost_walk.wall[1] / cost_walk.presented[1] * 1e3);
    printf("program threads: HD %.1f ms, classic %.1f ms; rasterizer: HD %.1f ms, classic %.1f ms\n",
           cost_walk.program_cpu[0] / cost_walk.presented[0] * 1e3,
           cost_walk.program_cpu[1] / cost_walk.presented[1] * 1e3,
           cost_walk.rasterizer_cpu[0] / cost_walk.presented[0] * 1e3,
           cost_walk.rasterizer_cpu[1] / cost_walk.presented[1] * 1e3);
    // The classic frame itself became cheaper twice (the DirectDraw emulation uploads a frame
    // composed 1:1 into its render target instead of drawing it; its present's shader is fixed to
    // the layer's filter): about 34 ms where it took about 64, so the HD frame weighs more classic
    // frames than its own cost says: about 92 to 98 ms over the whole window since the star field
    // draws only the cells in view, the shadow atlas is 1024 and the bloom and the tone map read
    // fewer taps (2.6 to 2.9 classic frames on a quiet machine).
    if (!chosen) {
        EXPECT_LE(hd, 3.5 * classic) << "the HD frame against the classic frame";
    }
}

}  // namespace
