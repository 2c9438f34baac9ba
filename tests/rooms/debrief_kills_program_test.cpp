// The program on the demo data as a new user flies the tour's escort, in a window on a private
// display and on scripted input: the intro skipped, a pilot named, the tour door, the briefing
// room and the launch clicked. In the flight 'r' and 't' target the raiders' scout, which waits
// alone off the convoy's course, and the fire button is held on it from behind until it goes
// down; 'q' and Space end the flight. The kills three places give then agree: the frame
// snapshot's count of the craft it showed destroyed in a frame in which a bolt of the player's
// hit, the debriefing's flight statistics ("Kills:") and the last mission's kills in the pilot
// file the flight's end wrote to disk.
#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>
#include <string>

#include "frontend/frontend_screen.h"
#include "gamedata/pilot.h"
#include "host/flight_task.h"
#include "host/snapshot/snapshot.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "platform/kelvo.h"
#include "rooms/mission_debrief_room.h"
#include "support/program_walk.h"
#include "support/test_support.h"

namespace {

enum { MAX_FRAMES = 40000, CLICK_EVERY = 90 };
// The flight's script, by flight frame, and what the snapshot's craft states mean.
enum {
    TARGET_FROM = 30,    // 'r', then 't' every few frames, until the scout is the target
    TARGET_BY = 400,     //
    FIRE_FOR = 60 * 90,  // frames of fire on the scout at the most
    END_AFTER = 90,      // frames from the kill to 'q'
    CONFIRM_AFTER = 30,  // and from 'q' to Space
    END_AGAIN = 240,     // 'q' and Space again after that many frames, should the first be lost
    HOLD_DISTANCE = 1800,
    CRAFT_DYING = 3,  // the death throes
    CRAFT_GONE = 4,   // blown apart
};
// The debriefing's statistics tab, on the left bar, and how often the walk clicks it.
enum { STATISTICS_X = 116, STATISTICS_Y = 461, STATISTICS_EVERY = 90, DEBRIEF_FRAMES = 60 * 40 };

struct KillsWalk {
    velmora_test::WalkSteps steps;
    int flight_frames, debrief_frames;
    // The scout as the snapshot shows it: its slot and signature once targeted, the frame it went
    // down, and the frames of fire and the player's hits until then.
    int scout_group = -1;
    int32_t scout_key = -1;
    int targeted_at, killed_at, end_pressed_at, fire_frames;
    int hits_at_fire, hits_at_kill;
    // Every craft of the snapshot by slot and signature, with its state at the last look; the
    // player's hits at the last look; the craft seen destroyed in all and in a frame of a hit of
    // the player's.
    std::map<int32_t, uint8_t> craft;
    int last_hits;
    int destroyed, destroyed_by_player;
    // The debriefing's text with the kills and the figure, and the pilot file's.
    std::string debrief_text;
    int debrief_kills = -1, pilot_kills = -1, pilot_read;
};
KillsWalk walk;

PlayerRecord *LocalPlayer() { return &g_players[g_localPlayer & 7]; }

int PlayerHits()
{
    const PlayerRecord *p = LocalPlayer();
    return p->laserHits + p->ionHits + p->warheadHits;
}

int32_t KeyOf(const QorSnapshotFlightObject &o) { return (int32_t)o.slot | (int32_t)o.signature << 16; }

// The flight group the mission calls "Scout" (the demo's other helpers may add groups before it).
int ScoutGroup()
{
    for (int32_t g = 0; g < g_missionHeader.flightGroupCount && g < MISSION_MAX_FLIGHT_GROUPS; g++)
        if (strcmp(g_missionFlightGroups[g].name, "Scout") == 0) return g;
    return -1;
}

const QorSnapshotFlightObject *SnapshotObject(const QorSnapshot *shot, int32_t key)
{
    for (uint32_t i = 0; i < shot->flight_object_count; i++)
        if (KeyOf(shot->flight_objects[i]) == key) return &shot->flight_objects[i];
    return nullptr;
}

// The snapshot's destroyed craft since the last look: a craft last seen flying that is now in
// its death throes, blown apart or gone from the world. When the player's hits rose since then,
// the destruction is the player's.
void CountDestroyed(const QorSnapshot *shot)
{
    const int hits = PlayerHits(), hit = hits > walk.last_hits;
    walk.last_hits = hits;
    std::map<int32_t, uint8_t> now;
    for (uint32_t i = 0; i < shot->flight_object_count; i++) {
        const QorSnapshotFlightObject &o = shot->flight_objects[i];
        if (o.has_craft) now[KeyOf(o)] = o.craft_state;
    }
    for (const auto &[key, state] : walk.craft) {
        if (state == CRAFT_DYING || state == CRAFT_GONE) continue;
        const auto seen = now.find(key);
        if (seen != now.end() && seen->second != CRAFT_DYING && seen->second != CRAFT_GONE) continue;
        walk.destroyed++;
        walk.destroyed_by_player += hit;
    }
    // A craft that is gone stays counted once: it keeps the state it was last seen in.
    for (const auto &[key, state] : walk.craft)
        if (!now.count(key) && (state == CRAFT_DYING || state == CRAFT_GONE)) now[key] = state;
    walk.craft = now;
}

// 'r' (the nearest enemy fighter: the scout, before the raiders come) and 't' until the HUD's
// target is a craft of the scout's group.
void TargetTheScout(KelvoInputState *in, const QorSnapshot *shot, int f)
{
    const QorSnapshotHud &hud = shot->hud;
    const int32_t key = hud.target_valid ? (int32_t)hud.target_slot | (int32_t)hud.target_signature << 16 : -1;
    const QorSnapshotFlightObject *t = key >= 0 ? SnapshotObject(shot, key) : nullptr;
    if (t && t->flight_group == walk.scout_group && t->has_craft && t->craft_state == 0) {
        walk.scout_key = key, walk.targeted_at = f;
        walk.hits_at_fire = PlayerHits();
        return;
    }
    if (f == TARGET_FROM) velmora_test::PressKey(in, SDL_SCANCODE_R);
    if (f > TARGET_FROM && (f - TARGET_FROM) % 8 == 0) velmora_test::PressKey(in, SDL_SCANCODE_T);
}

// The craft held behind the scout, looking at it, and the fire button held until the snapshot
// shows the scout destroyed.
void FireOnTheScout(KelvoInputState *in, const QorSnapshot *shot, int f)
{
    const QorSnapshotFlightObject *t = SnapshotObject(shot, walk.scout_key);
    if (!t || t->craft_state == CRAFT_DYING || t->craft_state == CRAFT_GONE) {
        walk.killed_at = f, walk.hits_at_kill = PlayerHits();
        return;
    }
    if (++walk.fire_frames > FIRE_FOR) return;
    const int32_t at[3] = {t->position[0], t->position[1] - HOLD_DISTANCE, t->position[2] + 150};
    const int32_t look[3] = {t->position[0], t->position[1], t->position[2]};
    if (velmora_test::HoldLocalCraftAt(at, look)) in->buttons_held = 1u << 0;
}

// 'q' and Space: the player ends the flight, as the leave prompt asks.
void EndTheFlight(KelvoInputState *in, int f)
{
    const int since = (f - walk.killed_at - END_AFTER) % END_AGAIN;
    if (f < walk.killed_at + END_AFTER) return;
    if (since == 0) velmora_test::PressKey(in, SDL_SCANCODE_Q), walk.end_pressed_at = f;
    if (since == CONFIRM_AFTER) velmora_test::PressKey(in, SDL_SCANCODE_SPACE);
}

void FlyFrame(KelvoInputState *in, int f)
{
    const QorSnapshot *shot = QorSnapshot_Current();
    if (!shot || shot->scene_kind != QOR_SCENE_FLIGHT) return;
    if (walk.scout_group < 0) walk.scout_group = ScoutGroup();
    CountDestroyed(shot);
    if (walk.killed_at) return EndTheFlight(in, f);
    if (walk.scout_key >= 0) return FireOnTheScout(in, shot, f);
    if (f >= TARGET_FROM && f < TARGET_BY) TargetTheScout(in, shot, f);
    if (f >= TARGET_BY) walk.killed_at = f;  // no scout: the flight is ended, the checks say why
}

// The number after "Kills:" in the debriefing's text, -1 when it shows none.
int KillsIn(const std::string &text)
{
    const size_t at = text.find("Kills:");
    return at == std::string::npos ? -1 : atoi(text.c_str() + at + 6);
}

// The pilot file the flight's end saved, read from the user folder as the next start reads it.
void ReadPilotFile()
{
    const char *home = getenv("XDG_DATA_HOME");
    std::ifstream in(std::string(home ? home : "") + "/Ostrevan/Velmora/Nova0.plt", std::ios::binary);
    static PilotRecord pilot;
    in.read((char *)pilot.bytes, sizeof pilot.bytes);
    walk.pilot_read = in.gcount() == (std::streamsize)sizeof pilot.bytes;
    if (walk.pilot_read) walk.pilot_kills = Pilot_GetInt(&pilot, PILOT_OFFSET_LAST_KILLS);
}

// The debriefing: its statistics tab clicked until the page shows the kills; then the pilot file
// is read and the program asked to quit.
void DebriefFrame(KelvoInputState *in)
{
    if (g_screenStates[g_screenStackTop].update != MissionDebrief_Update || FrontendScreen_IsModalActive()) return;
    const std::string text = velmora_test::WalkShownText();
    if (KillsIn(text) >= 0) {
        walk.debrief_text = text, walk.debrief_kills = KillsIn(text);
        ReadPilotFile();
        Kelvo_RequestQuit();
        return;
    }
    velmora_test::PointAtClassic(in, STATISTICS_X, STATISTICS_Y);
    if (++walk.debrief_frames % STATISTICS_EVERY == 0) in->buttons_released = 1u << 0;
    if (walk.debrief_frames >= DEBRIEF_FRAMES) Kelvo_RequestQuit();
}

void WalkFrame(KelvoInputState *in)
{
    if (!velmora_test::NewWalkFrame(&walk.steps, in)) return;
    in->frame_number++;
    if (QorFlightTask_IsActive()) {
        walk.steps.launched = 1;
        if (velmora_test::WalkFlightFlies()) FlyFrame(in, ++walk.flight_frames);
        return;
    }
    if (walk.steps.launched) return DebriefFrame(in);
    if (velmora_test::WalkIntroAndPilotName(in, &walk.steps.skip_pressed, &walk.steps.name_frames)) return;
    if (!g_pilotData.bytes[0] || FrontendScreen_IsModalActive()) return;
    velmora_test::ChooseClassicView(in, &walk.steps.classic_pressed);
    velmora_test::WalkToTheTourLaunch(in, CLICK_EVERY, &walk.steps);
}

TEST(DebriefKillsProgram, TheDebriefingThePilotFileAndTheSnapshotCountTheSameKills)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    walk = KillsWalk{};
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, std::to_string(walk.flight_frames) + " flight frames, " +
                                                      std::to_string(walk.debrief_frames) + " debriefing frames"));
    ASSERT_TRUE(walk.steps.launched) << "the launch never started the flight";
    printf(
        "the scout targeted at flight frame %d, down at %d after %d hits; %d craft destroyed, %d by the "
        "player's hits; the debriefing's kills %d, the pilot file's %d\n",
        walk.targeted_at, walk.killed_at, walk.hits_at_kill - walk.hits_at_fire, walk.destroyed,
        walk.destroyed_by_player, walk.debrief_kills, walk.pilot_kills);
    ASSERT_GE(walk.scout_group, 0) << "the escort has no scout";
    ASSERT_GT(walk.targeted_at, 0) << "'r' and 't' never targeted the scout";
    ASSERT_GT(walk.killed_at, walk.targeted_at) << "the scout survived " << walk.fire_frames << " frames of fire";
    EXPECT_GT(walk.hits_at_kill, walk.hits_at_fire) << "the player's bolts hit the scout";
    ASSERT_GE(walk.destroyed_by_player, 1) << "the snapshot showed no craft destroyed by a hit of the player's ("
                                           << walk.destroyed << " destroyed in all)";
    ASSERT_GE(walk.debrief_kills, 0) << "the debriefing never showed the kills: " << walk.debrief_text;
    ASSERT_TRUE(walk.pilot_read) << "no whole pilot file Nova0.plt";
    EXPECT_EQ(walk.debrief_kills, walk.destroyed_by_player) << "the debriefing shows " << walk.debrief_text;
    EXPECT_EQ(walk.pilot_kills, walk.debrief_kills) << "the pilot file's kills against the debriefing's";
}

}  // namespace
