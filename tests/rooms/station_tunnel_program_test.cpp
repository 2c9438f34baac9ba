// The program on the demo data as a pilot who has flown the tour's three escorts flies its fourth
// mission, "Into the station", in a window on a private display and on scripted input: the intro
// skipped, a pilot named, the tour door, the briefing room and the launch clicked. Nobody steers:
// the craft flies the entrance swing scripted and then straight on into the tunnel, and the
// classic cockpit view read back from the window shows the tunnel's walls all around the player;
// flown on to the fork's stub (set 0's segment 5), where the way on turns off to the right, the
// view ahead is still the station's. Then on, a segment a frame, through the fork to set 3 and
// into set 4 to the core room: the reactor core stands ahead, and the pilot's warheads bring its
// shell and its heart down; the explosions fill the view, then the shock wave's rings race out of
// the core, and the mission ends. The station's sounds are loaded from the flight's start.
// VELMORA_STATION_SHOT=<file> keeps the pictures as PPM files.
#include <SDL3/SDL_timer.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio/fsfx.h"
#include "combat/laser.h"
#include "flight/flight.h"
#include "flight/flight_input.h"
#include "flight/flight_view.h"
#include "frontend/frontend_screen.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/pilot.h"
#include "host/flight_task.h"
#include "host/main.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/tarnhold.h"
#include "options/game_config.h"
#include "platform/kelvo.h"
#include "rooms/concourse.h"
#include "support/program_walk.h"
#include "support/station_pilot.h"
#include "support/test_support.h"

namespace {

enum { MAX_FRAMES = 30000, CLICK_EVERY = 90, TOUR_FIRST_ID = 7, ESCORTS = 3, PROGRESS_STATUS = 16 };
enum { STUB = velmora_test::STATION_FORK_STUB };
// The flight's frames the walk stays at most: the way to the core room and the core's fall mostly
// take 1,650 to 2,450, but the warheads do not always bring the heart down soon (once not in 4,000
// frames in the core room).
enum { FLIGHT_FRAMES = 12000 };

struct StationWalk {
    velmora_test::WalkSteps steps;
    int flight_frames;
    int tour_moved_on, invulnerable;
    int inside_frames;  // flight frames that began with the player inside a window segment past the first
    int pictured, cockpit, turned, segment;
    std::vector<uint32_t> picture;
    int width, height;
    int stub_frames, stub_pictured, stub_segment;  // the second picture, from the fork's stub
    std::vector<uint32_t> stub_picture;
    int in_room, room_frames, core_pictured, heart_down, blast_pictured, shots, ended;
    std::vector<uint32_t> core_picture, blast_picture;
    int ring_frames, ring_pictured;  // the third destruction picture, once the rings are out
    std::vector<uint32_t> ring_picture;
    int held;  // where the pilot waits for the end, facing the explosions' origin
    int32_t hold[3];
    int sounds_checked;
    std::vector<int32_t> station_sounds_missing;
    int clock_seconds, clock_went_back;  // a run ended without the win is flown again from 0:00
};
StationWalk walk;
velmora_test::PrivateDisplay *display;

// The pilot's record says the three escorts are flown, so the concourse's next tour mission is the
// station.
void FlyTheEscortsOnRecord()
{
    for (int32_t id = TOUR_FIRST_ID; id < TOUR_FIRST_ID + ESCORTS; ++id) {
        uint8_t *progress = Pilot_MissionProgressRecord(&g_pilotData, id);
        const int32_t done = 1;
        if (progress) memcpy(progress + PROGRESS_STATUS, &done, sizeof done);
    }
    Concourse_LoadNextTourMission();
    walk.tour_moved_on = 1;
}

// The window slot whose placeholder holds the player's craft, -1 none.
int32_t PlayersWindowSlot(const ObjectSlot *craft)
{
    if (!craft || !craft->mobileObject || craft->mobileObject->containingObject == OBJECT_SLOT_NONE) return -1;
    for (int32_t k = 0; k < g_tarnholdActiveSegmentCount && k < TARNHOLD_WINDOW_SLOTS; ++k)
        if (g_tarnholdActiveSegmentObjIdx[k] == craft->mobileObject->containingObject) return k;
    return -1;
}

// The frame the window showed last: the player was inside the tunnel when it was drawn.
void Look(const PlayerRecord *p, const ObjectSlot *craft)
{
    walk.pictured = 1;
    walk.cockpit = !p->camera.camExternal;
    walk.segment = g_tarnholdCurrentSegmentIdx;
    const ObjectSlot *piece = Object_LiveSlot(g_tarnholdActiveSegmentObjIdx[PlayersWindowSlot(craft)]);
    walk.turned = piece && (craft->roll != 0 || craft->yaw != piece->yaw || craft->pitch != piece->pitch);
    if (!display->CaptureWindow(&walk.picture, &walk.width, &walk.height)) return;
    velmora_test::KeepWalkPicture("VELMORA_STATION_SHOT", 0, walk.picture, walk.width, walk.height);
}

// Beside the core's mesh (2,500 along its side axis, `side` the sign), facing it, inside the core
// room; `wait` 2,000 above that, clear of the line of fire, where the chain's followers gather.
void HoldBesideTheCore(int32_t mesh, int32_t side, int wait)
{
    velmora_test::HoldBesideStationCore(mesh, side * 2500, wait ? 2000 : 0);
}

void TakePicture(std::vector<uint32_t> *picture, int k)
{
    int w = 0, h = 0;
    if (display->CaptureWindow(picture, &w, &h) && w == walk.width && h == walk.height)
        velmora_test::KeepWalkPicture("VELMORA_STATION_SHOT", k, *picture, w, h);
    else
        picture->clear();
}

// In the core room: a look at the core, then the shell and the heart fired on in turn, a warhead
// every second from beside them; once the heart is down the pilot waits by the core for the end.
void BringDownTheCore()
{
    ++walk.room_frames;
    const CraftRecord *c = Object_LiveCraft(g_tarnholdReactorCoreObjIdx);
    if (g_tarnholdReactorDestructionTimer) {
        walk.heart_down = 1;
        // Beside the core where the heart fell, facing the explosions' origin (the core dies there).
        const ObjectSlot *craft = Object_LiveSlot(g_players[g_localPlayer].craftSlot);
        if (!walk.held && craft) {
            HoldBesideTheCore(0, -1, 1);
            walk.hold[0] = craft->worldX, walk.hold[1] = craft->worldY, walk.hold[2] = craft->worldZ;
            walk.held = 1;
        }
        const int32_t origin[3] = {g_tarnholdReactorExplosionOriginX, g_tarnholdReactorExplosionOriginY,
                                   g_tarnholdReactorExplosionOriginZ};
        if (ObjectSlot *held = velmora_test::HoldLocalCraftAt(walk.hold, origin))
            held->mobileObject->containingObject = g_tarnholdReactorCoreRoomObjIdx;
        if (g_tarnholdReactorExplosionSpawnCount >= 20 && !walk.blast_pictured) {
            TakePicture(&walk.blast_picture, 3);
            walk.blast_pictured = !walk.blast_picture.empty();
        }
        // Half a second after the 36th explosion the first ring to show (ring 1) comes through the
        // core room's far wall toward the pilot.
        walk.ring_frames = Object_LiveSlot(g_tarnholdReactorShockwaveObjIdx[1]) ? walk.ring_frames + 1 : 0;
        if (walk.ring_frames == 30 && walk.blast_pictured && !walk.ring_pictured) {
            TakePicture(&walk.ring_picture, 4);
            walk.ring_pictured = !walk.ring_picture.empty();
        }
        walk.ended |= g_flightMissionEndPending;
        return;
    }
    if (!c) return;
    const int32_t mesh = c->componentHp[1] ? 1 : 2;
    const int firing = walk.room_frames % 60 >= 40;
    HoldBesideTheCore(mesh, mesh == 1 ? 1 : -1, !firing);
    if (walk.room_frames == 30 && !walk.core_pictured) {
        TakePicture(&walk.core_picture, 2);
        walk.core_pictured = !walk.core_picture.empty();
    }
    if (walk.room_frames % 60 == 40 && walk.core_pictured) {
        if (PlayerRecord *p = Player_Local()) {
            p->warheadMode = 1;  // the warhead key's choice
            laser_fireplayerweapon(g_localPlayer);
            ++walk.shots;
        }
    }
}

void Fly()
{
    ++walk.flight_frames;
    if (!walk.sounds_checked) {
        // The station's list from the flight's start: the accelerator's catch and the exit's rush,
        // the core room's and the accelerator's loops, the explosions, the core's hit and fall and
        // the laser chamber's beam (163 the station does not play).
        for (int32_t slot : {161, 162, 164, 165, 166, 167, 168, 169, 170, 171})
            if (g_sfxIds[slot] < 0) walk.station_sounds_missing.push_back(slot);
        walk.sounds_checked = 1;
    }
    if (!walk.invulnerable) {
        // Nobody steers, so the pilot's invulnerability keeps the craft alive along the walls: the
        // tour's own setting, which a tour's flight reads. The run is flown once: it is never lost.
        GameConfig cheat = g_gameConfig;
        cheat.tour_invulnerable = 1;
        Flight_ApplyConfigToRuntime(&g_gameConfig, &cheat);
        walk.invulnerable = 1;
    }
    const MissionClock &mission_clock = g_missionElapsedClock;
    const int seconds = (mission_clock.hours * 60 + mission_clock.minutes) * 60 + mission_clock.seconds;
    if (seconds < walk.clock_seconds) walk.clock_went_back = walk.flight_frames;
    walk.clock_seconds = seconds;
    const PlayerRecord *p = Player_Local();
    const ObjectSlot *craft = p && Object_LiveCraft(p->craftSlot) ? Object_LiveSlot(p->craftSlot) : nullptr;
    const int inside = g_tarnholdActive && craft && g_tarnholdSegmentSetIdx == 0 && g_tarnholdCurrentSegmentIdx >= 1 &&
                       PlayersWindowSlot(craft) >= 0;
    walk.inside_frames = inside ? walk.inside_frames + 1 : 0;
    // A few frames in, so the frame last shown was drawn from inside as well.
    if (walk.inside_frames == 3 && !walk.pictured) Look(p, craft);
    // After the first picture the pilot flies on by hand up to the fork's stub.
    if (walk.pictured && !walk.stub_pictured && g_tarnholdSegmentSetIdx == 0)
        velmora_test::FlyTowardNextStationSegment(STUB, 300);
    walk.stub_frames = inside && g_tarnholdCurrentSegmentIdx >= STUB ? walk.stub_frames + 1 : 0;
    if (walk.pictured && walk.stub_frames == 3 && !walk.stub_pictured) {
        int w = 0, h = 0;
        walk.stub_pictured = display->CaptureWindow(&walk.stub_picture, &w, &h) && w == walk.width && h == walk.height;
        walk.stub_segment = g_tarnholdCurrentSegmentIdx;
        velmora_test::KeepWalkPicture("VELMORA_STATION_SHOT", 1, walk.stub_picture, w, h);
    }
    if (walk.stub_pictured && !walk.in_room) walk.in_room = velmora_test::FlyOnTowardStationCoreRoom();
    if (walk.in_room) BringDownTheCore();
    if (walk.ended || walk.flight_frames > FLIGHT_FRAMES) velmora_test::LeaveWalkFlight();
}

void WalkFrame(KelvoInputState *in)
{
    switch (velmora_test::OneFlightWalkStage(&walk.steps, in)) {
        case velmora_test::WALK_FLIGHT:
            if (g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT) Fly();
            break;
        case velmora_test::WALK_FRONT_END:
            if (!walk.tour_moved_on) {
                if (g_screenStates[g_screenStackTop].update == Concourse_Update) FlyTheEscortsOnRecord();
                break;
            }
            velmora_test::ChooseClassicView(in, &walk.steps.classic_pressed);
            velmora_test::WalkToTheTourLaunch(in, CLICK_EVERY, &walk.steps);
            break;
        case velmora_test::WALK_WAIT:
            break;
    }
}

static int Lit(uint32_t c) { return ((c >> 16) & 255) > 40 || ((c >> 8) & 255) > 40 || (c & 255) > 40; }

// The share of lit pixels in a box given in hundredths of the frame, which is where the lit
// pixels lie in the window (the cockpit's panes reach its edges; the window may place it anywhere).
double LitShare(int x0, int x1, int y0, int y1, const std::vector<uint32_t> &picture = walk.picture)
{
    const int w = walk.width, h = walk.height;
    int left = w, right = 0, top = h, bottom = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Lit(picture[(size_t)y * w + x]))
                left = x < left ? x : left, right = x > right ? x : right, top = y < top ? y : top,
                bottom = y > bottom ? y : bottom;
    const int fw = right - left + 1, fh = bottom - top + 1;
    size_t lit = 0, all = 0;
    for (int y = top + fh * y0 / 100; y < top + fh * y1 / 100; ++y)
        for (int x = left + fw * x0 / 100; x < left + fw * x1 / 100; ++x, ++all) lit += Lit(picture[(size_t)y * w + x]);
    return all ? (double)lit / (double)all : 0;
}

TEST(StationTunnelProgram, ThePilotFliesIntoTheStationAndSeesTheTunnelsWallsAllAround)
{
    velmora_test::ProgramWalk run;
    ASSERT_TRUE(run.ok()) << run.error();
    display = &run.display();
    walk = StationWalk{};
    const int code = run.Run(WalkFrame, &walk.steps, MAX_FRAMES);
    display = nullptr;
    const std::string errors = run.errors();
    EXPECT_EQ(code, 0) << errors;
    ASSERT_TRUE(run.EndedWithinFrames(walk.steps, std::to_string(walk.flight_frames) + " flight frames"));
    ASSERT_TRUE(walk.steps.launched) << "the station's flight started";
    EXPECT_EQ(walk.clock_went_back, 0) << "the run was flown again from its start at flight frame "
                                       << walk.clock_went_back;
    ASSERT_TRUE(walk.pictured) << "the craft never flew into the tunnel past its entrance in " << walk.flight_frames
                               << " flight frames";
    EXPECT_TRUE(walk.cockpit) << "seen from the cockpit";
    EXPECT_TRUE(walk.turned) << "the craft's frame is not the segment's";
    ASSERT_EQ(walk.picture.size(), (size_t)walk.width * (size_t)walk.height);
    // Around the view's middle, clear of the cockpit's gauges and panes: wall on every side.
    const struct {
        const char *side;
        int x0, x1, y0, y1;
    } sides[] = {
        {"left", 2, 15, 35, 70}, {"right", 86, 98, 35, 70}, {"above", 35, 65, 6, 20}, {"below", 35, 65, 62, 76}};
    for (const auto &s : sides)
        EXPECT_GT(LitShare(s.x0, s.x1, s.y0, s.y1), 0.6)
            << "wall " << s.side << " the player in segment " << walk.segment;
    // Deeper in, at the fork's stub: the station ahead and around, not open space.
    ASSERT_TRUE(walk.stub_pictured) << "the craft never reached set 0's segment " << STUB << " in "
                                    << walk.flight_frames << " flight frames";
    EXPECT_GT(LitShare(20, 80, 20, 70, walk.stub_picture), 0.6) << "the view ahead in segment " << walk.stub_segment;
    // The core room: the core ahead, then brought down.
    ASSERT_TRUE(walk.in_room) << "the pilot never reached the core room in " << walk.flight_frames << " flight frames";
    ASSERT_TRUE(walk.core_pictured) << "no picture of the core";
    EXPECT_GT(LitShare(35, 65, 25, 60, walk.core_picture), 0.3) << "the core stands ahead";
    EXPECT_TRUE(walk.heart_down) << "the core's heart never fell to " << walk.shots << " warheads";
    ASSERT_TRUE(walk.blast_pictured) << "no picture of the destruction in " << walk.flight_frames << " flight frames ("
                                     << walk.room_frames << " in the core room)";
    EXPECT_GT(velmora_test::ChangedInViewBand(walk.core_picture, walk.blast_picture, walk.width, walk.height), 0.05)
        << "the explosions change the view";
    ASSERT_TRUE(walk.ring_pictured) << "no picture of the shock wave's rings in " << walk.flight_frames
                                    << " flight frames";
    EXPECT_GT(velmora_test::ChangedInViewBand(walk.blast_picture, walk.ring_picture, walk.width, walk.height), 0.05)
        << "the rings change the view beyond the explosions";
    EXPECT_TRUE(walk.station_sounds_missing.empty())
        << "station sound slot " << (walk.station_sounds_missing.empty() ? 0 : walk.station_sounds_missing[0])
        << " is silent";
    EXPECT_TRUE(walk.ended) << "the shock wave ends the mission";
    EXPECT_EQ(run.log().Count("fatal"), 0) << errors;
}

}  // namespace
