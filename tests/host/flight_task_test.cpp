#include <SDL3/SDL_scancode.h>
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/paifight.h"
#include "audio/fsfx.h"
#include "audio/music.h"
#include "classic_render/glow_mark.h"
#include "classic_render/renderer.h"
#include "classic_render/std3d.h"
#include "classic_render/std3d_recorder.h"
#include "classic_render/sw3d.h"
#include "classic_render/transfm2.h"
#include "combat/collision.h"
#include "combat/laser.h"
#include "combat/starfield.h"
#include "flight/film.h"
#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "flight/flight_display.h"
#include "flight/flight_input.h"
#include "flight/flight_map.h"
#include "flight/flight_object.h"
#include "flight/flight_render.h"
#include "flight/flight_text.h"
#include "flight/flight_trace.h"
#include "flight/flight_view.h"
#include "formats/mission_writer.h"
#include "frontend/frontend_display.h"
#include "frontend/frontend_screen.h"
#include "frontend/pilot_session.h"
#include "gamedata/model/model_mesh.h"
#include "gamedata/model/model_type.h"
#include "gamedata/pilot.h"
#include "gamedata/sprite_resource.h"
#include "gamedata/sprite_texture.h"
#include "gamedata/string_table.h"
#include "hangar/hangar.h"
#include "hangar/yard.h"
#include "host/capture/snapshot_flight.h"
#include "host/flight_task.h"
#include "host/modern_flight_timing.h"
#include "host/movie_task.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "host/runtime/random.h"
#include "host/snapshot/snapshot.h"
#include "hud/hud.h"
#include "hud/hud_instruments.h"
#include "hud/hud_message.h"
#include "legacy_api/config.h"
#include "legacy_api/ddraw.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "mission/player.h"
#include "mission/tarnhold.h"
#include "net/flight_net.h"
#include "net/flight_sync.h"
#include "net/net_session.h"
#include "net/world_state.h"
#include "options/controller_mapping.h"
#include "options/game_config.h"
#include "options/joystick.h"
#include "platform/time.h"
#include "platform/vfs.h"
#include "remaster/flight/flight_pose.h"
#include "rooms/flight_handover.h"
#include "rooms/rooms.h"
#include "support/datapad_script.h"
#include "support/film_file.h"
#include "support/input_devices.h"
#include "support/net_world.h"
#include "support/rubble_watch.h"
#include "support/shipped_type_data.h"
#include "support/station_pilot.h"
#include "support/test_support.h"

namespace {

using velmora_test::LogCapture;
using velmora_test::TempDir;

void WriteHostFile(const std::string &path, const std::string &data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

uint8_t *LivePilot() { return reinterpret_cast<uint8_t *>(&g_pilotData); }

void PutI32(uint8_t *record, int offset, int32_t value) { memcpy(record + offset, &value, 4); }

// A film of the empty mission "missions\\m1.tie", as the recorder's header writes it.
std::string FilmBytes(uint16_t version, uint8_t pilot_fill, uint8_t difficulty = 2)
{
    return velmora_test::FilmHeaderAndMission(version, "missions\\m1.tie", pilot_fill, difficulty,
                                              formats::MissionBytes(formats::MissionEmpty(18)));
}

// The mission the commands name: an empty mission of the kind, on a pilot with one region.
void WriteMission(const std::string &game, int kind)
{
    formats::MissionFile m = formats::MissionEmpty(18);
    formats::Put8(m.header, offsetof(MissionHeader, missionKind), kind);
    const std::vector<uint8_t> bytes = formats::MissionBytes(m);
    WriteHostFile(game + "/missions/m1.tie", std::string(bytes.begin(), bytes.end()));
}

void SetPilotRegions(int32_t regions) { PutI32(LivePilot(), 151803, regions); }

const char *const kCommand = "~missions\\m1.tie~ ~Session~ ~Bob~ 0 ~Game~ 0 1 pageflip fullscreen";
const char *const kDemoCommand = "~missions\\demo1.vyx~ ~Session~ ~Bob~ 0 ~Game~ 0 1 pageflip fullscreen";
const char *const kStationCommand = "~missions\\station.vyx~ ~Session~ ~Bob~ 0 ~Game~ 0 1 pageflip fullscreen";

// The other machine of a two-player flight, as the server hears it over the loopback: its
// options, then its taunts once the options table went out, then (unless it never gets ready)
// its ready and, once the start went out, its acknowledgement.
struct ScriptedPeer {
    int never_ready;
    int step;
};
ScriptedPeer peer;
int32_t PeerAnswers()
{
    const net_world::Loopback &wire = net_world::g_loopback;
    uint8_t packet[288] = {};
    switch (peer.step) {
        case 0:
            packet[0] = 17;
            return peer.step += net_world::deliver(2, packet, 56);
        case 1:
            if (!wire.count_type(18)) return 0;
            packet[0] = 32, packet[4] = 1;
            return peer.step += net_world::deliver(2, packet, 288);
        case 2:
            if (peer.never_ready) return 0;
            packet[0] = 20;
            return peer.step += net_world::deliver(2, packet, 4);
        case 3:
            if (!wire.count_type(19)) return 0;
            packet[0] = 27;
            return peer.step += net_world::deliver(2, packet, 4);
        default:
            return 0;
    }
}
net_world::Loopback *InstallPeer(int never_ready)
{
    net_world::Loopback *wire = net_world::install_loopback();
    wire->on_pump = PeerAnswers;
    peer = {never_ready, 0};
    return wire;
}

// The wall clock running 5 s a reading, so the start's 60-second waits end at once.
uint64_t fast_now_us;
uint64_t FastNow(void *) { return fast_now_us += 5000000; }
void FastSleep(void *, uint64_t) {}
const KelvoClockOps kFastClock = {FastNow, FastSleep, nullptr};

// The roster as the set-up writes it for the station's mission: Alpha's fighter with its
// heavy warheads.
void RosterForTheStation()
{
    PutI32(LivePilot(), 69470 + 44, 8);
    PutI32(LivePilot(), 69470 + 48, 3);
}
// Frame `frame` of firing on the core's mesh from `side` beside it (along its side axis), the
// warhead fired as the pilot fires it, every second. The chain's followers gather where the pilot
// waits: it waits 2,000 above the line of fire and comes down to fire.
void FireAtTheCore(int32_t mesh, int32_t side, int frame)
{
    velmora_test::HoldBesideStationCore(mesh, side, frame % 60 >= 40 ? 0 : 2000);
    if (frame % 60 == 40) {
        g_players[g_localPlayer].warheadMode = 1;
        laser_fireplayerweapon(g_localPlayer);
    }
}
// The shell from one side, then the heart from the far side, clear of the room's own middle
// (a wingman in the way takes a shot); 0 once the destruction has begun.
int FireOnTheCore(int frame)
{
    const CraftRecord *c = Object_LiveCraft(g_tarnholdReactorCoreObjIdx);
    if (!c || g_tarnholdReactorDestructionTimer) return 0;
    const int32_t mesh = c->componentHp[1] ? 1 : 2;
    FireAtTheCore(mesh, mesh == 1 ? 2500 : -2500, frame);
    return 1;
}
// One of the pilot's heavy warheads on the core's mesh, handed to the station's hit handler the
// moment it is fired, as the collision reports a hit on that mesh: no wingman can come between.
// 1 when the warhead went out.
int HitTheCoreWithAWarhead(int32_t mesh)
{
    std::vector<uint32_t> before((size_t)g_objectTableSlotCount);
    for (int32_t s = 0; s < g_objectTableSlotCount; ++s)
        before[(size_t)s] = g_objectTable[s].objectType | (uint32_t)g_objectTable[s].signature << 16;
    g_players[g_localPlayer].warheadMode = 1;
    laser_fireplayerweapon(g_localPlayer);
    for (int32_t s = 0; s < g_objectTableSlotCount; ++s) {
        const ObjectSlot *o = Object_LiveSlot(s);
        const uint32_t now = g_objectTable[s].objectType | (uint32_t)g_objectTable[s].signature << 16;
        if (!o || now == before[(size_t)s] || (o->genus != 6 && o->genus != 7)) continue;
        Tarnhold_HandleReactorHit(s, g_tarnholdReactorCoreObjIdx, mesh);
        return 1;
    }
    return 0;
}
// The pilot 3,000 above the explosions' origin, facing it, in the core room.
void HoldAboveTheExplosions()
{
    const int32_t hold[3] = {g_tarnholdReactorExplosionOriginX, g_tarnholdReactorExplosionOriginY + 3000,
                             g_tarnholdReactorExplosionOriginZ};
    const int32_t origin[3] = {g_tarnholdReactorExplosionOriginX, g_tarnholdReactorExplosionOriginY,
                               g_tarnholdReactorExplosionOriginZ};
    velmora_test::HoldLocalCraftAt(hold, origin)->mobileObject->containingObject = g_tarnholdReactorCoreRoomObjIdx;
}
// With `live_only` the free slots are left out: a slot freed before a film began holds what that
// flight left in it, which no film carries.
uint64_t WorldChecksum(int live_only = 0)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void *p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ ((const uint8_t *)p)[i]) * 1099511628211ull;
    };
    mix(&g_gameTime, 4);
    mix(&g_randSeed, 2);
    const int32_t end = std::min(g_regionObjectSlotEnd, g_objectTableSlotCount);
    for (int32_t s = 0; g_objectTable && s < end; ++s) {
        const ObjectSlot *o = &g_objectTable[s];
        if (live_only && !o->objectType) continue;
        mix(&s, 4);
        mix(&o->signature, 4);
        mix(&o->genus, 3);
        mix(&o->worldX, 24);  // position, angles, strength and looks
        mix(&o->ownerPlayer, 4);
        if (const MobileObject *m = o->mobileObject) {
            mix(&m->speed, 2);
            mix(&m->rollRate, 4);
            mix(&m->lastUpdateTime, 4);
            if (m->craft) mix(&m->craft->state, 1), mix(&m->craft->hullDamage, 4);
        }
    }
    for (const PlayerRecord &p : g_players) mix(&p.inputClock, 4);
    return h;
}

// The core room as a step leaves it: the destruction's clock and count, the wave, the core's place
// and pitch, the cylinder's heading and ring 0's strength (0 for what is not there).
struct CoreRoom {
    uint32_t time, timer, explosions;
    float wave;
    int32_t core[3];
    uint16_t pitch, cylinder_yaw, ring_strength;
    uint64_t world;
    bool operator==(const CoreRoom &o) const { return memcmp(this, &o, sizeof *this) == 0; }
};
CoreRoom CoreRoomNow()
{
    CoreRoom r;
    memset(&r, 0, sizeof r);  // padding too: the rows compare by their bytes
    r.time = g_gameTime, r.timer = g_tarnholdReactorDestructionTimer,
    r.explosions = g_tarnholdReactorExplosionSpawnCount;
    r.wave = g_tarnholdReactorShockwaveDistance;
    if (const ObjectSlot *c = Object_LiveSlot(g_tarnholdReactorCoreObjIdx))
        r.core[0] = c->worldX, r.core[1] = c->worldY, r.core[2] = c->worldZ, r.pitch = c->pitch;
    if (const ObjectSlot *y = Object_LiveSlot(g_tarnholdReactorCylinderObjIdx)) r.cylinder_yaw = y->yaw;
    if (const ObjectSlot *ring = Object_LiveSlot(g_tarnholdReactorShockwaveObjIdx[0])) r.ring_strength = ring->strength;
    r.world = WorldChecksum(1);
    return r;
}
std::ostream &operator<<(std::ostream &out, const CoreRoom &r)
{
    return out << "time " << r.time << " timer " << r.timer << " explosions " << r.explosions << " wave " << r.wave
               << " core " << r.core[0] << "," << r.core[1] << "," << r.core[2] << " pitch " << r.pitch << " cylinder "
               << r.cylinder_yaw << " ring 0 " << r.ring_strength;
}

// The station's pilot acts once a step, at the end of the step's work, so that the playback of a
// film, whose steps come when the film says, has the same hands at the same steps: a segment a step
// to the core room, its shell and heart brought down there, then held above the explosions.
// The core room is noted after each step's hands.
struct StationPilot {
    int steps = 0, room_steps = 0, next_shot = 30, hold_only = 0;
    std::vector<CoreRoom> noted;
};
StationPilot g_stationPilot;
void StationPilotStep(const char *name)
{
    if (strcmp(name, "Hud_UpdateFlightMessagePanes") != 0) return;
    StationPilot &p = g_stationPilot;
    ++p.steps;
    if (g_tarnholdReactorDestructionTimer) {
        HoldAboveTheExplosions();
    } else if (!p.hold_only && velmora_test::FlyOnTowardStationCoreRoom() && ++p.room_steps >= p.next_shot) {
        // A warhead a second at most; at the high step rate weapons fire at the classic cadence.
        const CraftRecord *c = Object_LiveCraft(g_tarnholdReactorCoreObjIdx);
        if (c && HitTheCoreWithAWarhead(c->componentHp[1] ? 1 : 2)) p.next_shot = p.room_steps + 60;
    }
    p.noted.push_back(CoreRoomNow());
}

// The films run up to destruction tick 3,200: the core is gone, the wave's rings are on their way
// and have not passed the pilot yet.
constexpr uint32_t kRecordedUntil = 3200;

// The step a played film came to first past destruction tick `timer`, null when none.
const CoreRoom *FirstPast(const std::vector<CoreRoom> &rows, uint32_t timer)
{
    for (const CoreRoom &r : rows)
        if (r.timer >= timer) return &r;
    return nullptr;
}

class FlightTask : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // A flight left by an earlier case may have left its datapad's modal open.
        FrontendScreen_ResetModals();
        std::string game = dir.Join("game"), user = dir.Join("user"), res = dir.Join("res");
        WriteHostFile(game + "/newpal.act", std::string(768, '\x40'));
        // The flight loads its model lists; these list no models.
        std::filesystem::create_directories(game + "/FlightModels");
        WriteHostFile(game + "/FlightModels/Spacecraft0.LST", "");
        WriteHostFile(game + "/FlightModels/Equipment0.LST", "");
        WriteMission(game, 0);
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(res);
        KelvoVfsDesc desc = {};
        desc.asset_root = game.c_str();
        desc.resource_root = res.c_str();
        desc.user_root = user.c_str();
        desc.spare_root = user.c_str();
        ASSERT_TRUE(KelvoVfs_Init(&vfs, &desc));
        File_SetVfs(&vfs);
        File_ClearFatalError();
        QorTime_Reset();
        QorModernFlightTiming_Reset();  // the step length a fresh program asks for
        // The flight takes a joystick an earlier case detected (the detection is cached) and
        // reads its axes: these flights are flown by the cases alone.
        Joystick_ReinitializeDevices();
        Mission_ResetLoadedMission();
        memset(LivePilot(), 0, PILOT_RECORD_BYTES);
        SetPilotRegions(1);
        g_flightMissionEndPending = 0;
        g_flightExitRequest = 0;
        g_inHangarReady = 0;
        g_launchAnimDone = 0;
        g_yardSelectedCraftType = 0;
        // The flight display sets itself up on the front end's DirectDraw object, whose Direct3D
        // side is the recording stand-in: its device opens without a GPU.
        ASSERT_EQ(DirectDrawCreate(nullptr, &g_directDraw, nullptr), DD_OK);
        std3d_recorder::install_tables();
        g_directDraw->vtbl = &std3d_recorder::dd_vtbl;
    }
    void TearDown() override
    {
        net_world::remove_loopback();
        QorFlightTask_Shutdown();
        QorMovieTask_Shutdown();  // the datapad a flight opened plays its movies
        if (demo_types) {
            memset(g_modelTypeTable, 0, sizeof g_modelTypeTable);
            SpriteResource_FreeGroups();
        }
        FlightDisplay_FreeSurfaces();
        if (g_directDraw) g_directDraw->vtbl->Release(g_directDraw);
        g_directDraw = nullptr;
        KelvoDx5_Shutdown();
        File_SetVfs(nullptr);
        KelvoVfs_DeinitInternal(&vfs);
    }

    // One tick at 60 frames a second (or `frame_us`); a tick that changes the phase is noted with
    // the host time.
    void Step()
    {
        QorTime_AdvanceHostClock(frame_us);
        int32_t before = g_flightTask.phase;
        QorFlightTask_Tick();
        phases.insert(before);
        phases.insert(g_flightTask.phase);
        if (g_flightTask.phase != before) {
            changes.push_back({before, g_flightTask.phase});
            if (before == QOR_FLIGHT_PHASE_LOADING && loading_end_ms == 0) loading_end_ms = QorTime_GetElapsedTicks();
        }
        if (before == QOR_FLIGHT_PHASE_LOADING && loading_ms == 0) loading_ms = QorTime_GetElapsedTicks();
    }

    // Ticks until the phase is `phase` (or the deadline of frames passes).
    bool StepUntil(int32_t phase, int frames = 600)
    {
        for (int i = 0; i < frames && g_flightTask.phase != phase && !QorFlightTask_IsComplete(); ++i) Step();
        return g_flightTask.phase == phase;
    }

    bool Changed(int32_t from, int32_t to) const
    {
        for (const auto &c : changes)
            if (c.first == from && c.second == to) return true;
        return false;
    }

    // Ticks until the task completes; `in_flight` runs on each flight tick.
    int32_t Fly(void (*in_flight)(int frame), int max_frames = 2000)
    {
        int flight_frames = 0;
        for (int frame = 0; frame < max_frames && !QorFlightTask_IsComplete(); ++frame) {
            Step();
            if (g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT && in_flight) in_flight(flight_frames++);
        }
        EXPECT_TRUE(QorFlightTask_IsComplete()) << "the flight did not end within " << max_frames << " frames";
        return QorFlightTask_Shutdown();
    }

    // The demo data's course in the pilot's mode, flown until the flight proper: no mode asked
    // for, so the pilot's own, and the demo data has no hangar, so it starts in space.
    bool StartDemoCourse(int32_t mode)
    {
        if (!UseDemoData()) return false;
        PutI32(LivePilot(), PILOT_OFFSET_CURRENT_MODE, 1);
        PutI32(LivePilot(), PILOT_OFFSET_BATTLE_OFFSET, -1);
        LivePilot()[PILOT_OFFSET_YARD_CHALLENGE_MODE] = (uint8_t)mode;
        SetPilotRegions(2);  // the course's region and the hangar's, as the front end counts them
        if (QorFlightTask_Init("~melee\\course1.vyx~ ~Session~ ~Bob~ 0 ~Game~ 0 1 pageflip fullscreen", nullptr) != 1)
            return false;
        const bool flying = StepUntil(QOR_FLIGHT_PHASE_FLIGHT);
        EXPECT_TRUE(flying) << "phase " << g_flightTask.phase;
        return flying;
    }

    // The game folder holds the program's demo data, read as the program reads it, with the
    // shipped type data and the roster the mission set-up would write: the local player flies
    // two of the first group's craft.
    bool UseDemoData(int with_hangar = 0)
    {
        const std::string game = dir.Join("game");
        for (const char *own : {"newpal.act", "FlightModels", "missions"})
            std::filesystem::remove_all(game + "/" + own);
        if (!velmora_test::WriteDemoData(game, with_hangar)) return false;
        if (!KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1)) return false;
        char error[256] = "";
        if (!velmora_test::LoadShippedTypeData(error, sizeof error)) {
            ADD_FAILURE() << error;
            return false;
        }
        demo_types = true;
        // The front end's boot has read the sprite catalog before any flight.
        if (SpriteResource_LoadCatalog("Resdata.txt") != 0) return false;
        const int roster = 69470;
        PutI32(LivePilot(), roster + 0, 0);
        PutI32(LivePilot(), roster + 8, 1);  // any player id: a single-player session has one slot
        PutI32(LivePilot(), roster + 44, 1);
        PutI32(LivePilot(), roster + 60, 2);
        return true;
    }

    // The demo data's battle station in flight, the pilot invulnerable (a pilot held by hand
    // meets the walls).
    bool FlyDemoStation()
    {
        SetPilotRegions(2);  // the station's region and the hangar's, as the front end counts them
        if (QorFlightTask_Init(kStationCommand, nullptr) != 1 || !StepUntil(QOR_FLIGHT_PHASE_FLIGHT) ||
            g_tarnholdActive != 1)
            return false;
        GameConfig cheat = g_gameConfig;
        cheat.invulnerable = 1;
        Flight_ApplyConfigToRuntime(&g_gameConfig, &cheat);
        return true;
    }
    // A film recorded from the next step under the station's pilot (as it stands) up to
    // destruction tick 3,200, the flight then left: the steps noted, the film's version in
    // `version`.
    std::vector<CoreRoom> RecordTheStationFilm(int *version)
    {
        EXPECT_EQ(Film_ArmRecording(), 1);
        g_stationPilot.noted.clear();
        g_flightTraceHook = StationPilotStep;
        for (int frame = 0; frame < 12000 && g_tarnholdReactorDestructionTimer < kRecordedUntil; ++frame) {
            Step();
            if (g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT) break;
        }
        g_flightTraceHook = nullptr;
        EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT);
        EXPECT_EQ(Film_EndRecording(), 1);
        const std::vector<CoreRoom> recorded = g_stationPilot.noted;
        EXPECT_FALSE(recorded.empty());
        EXPECT_EQ(recorded.empty() ? 0u : recorded.back().explosions, 36u) << "the core fell";
        EXPECT_NE(recorded.empty() ? 0 : recorded.back().ring_strength, 0) << "the wave runs";
        LeaveToTheFrontEnd();
        std::ifstream in(dir.Join("user/film/tempfilm.tmp"), std::ios::binary);
        char words[4] = {};
        in.read(words, 4);
        *version = words[2] | words[3] << 8;
        return recorded;
    }
    // The film just recorded, played under the station's pilot until it has noted `steps` steps
    // (or the flight ends), then left.
    void PlayTheStationFilm(size_t steps)
    {
        g_flightTraceHook = StationPilotStep;
        SetPilotRegions(2);
        ASSERT_EQ(QorFlightTask_Init(kStationCommand, FILM_TEMP_PATH), 1);
        for (int frame = 0; frame < 24000 && g_stationPilot.noted.size() < steps && !QorFlightTask_IsComplete();
             ++frame)
            Step();
        g_flightTraceHook = nullptr;
        // A played film takes the leave request only as the player gives it: each frame.
        Fly([](int) { g_flightReturnToFrontendRequested = 1, g_flightExitRequest = 1; });
        g_flightReturnToFrontendRequested = 0;
    }
    void LeaveToTheFrontEnd()
    {
        g_flightReturnToFrontendRequested = 1;
        g_flightExitRequest = 1;
        Fly(nullptr);
        g_flightReturnToFrontendRequested = 0;
    }

    TempDir dir;
    KelvoVfs vfs = {};
    uint64_t frame_us = 16667;
    bool demo_types = false;
    std::set<int32_t> phases;
    std::vector<std::pair<int32_t, int32_t>> changes;  // phase before and after each changing tick
    uint32_t loading_ms = 0, loading_end_ms = 0;
};

void EndMissionAfterAWhile(int frame)
{
    if (frame == 20) g_flightMissionEndPending = 1;
}

void LeaveToFrontend(int frame)
{
    if (frame == 5) {
        g_flightReturnToFrontendRequested = 1;
        g_flightExitRequest = 1;
    }
}

TEST_F(FlightTask, HangarMissionRunsEveryPhaseAndEndsNormally)
{
    WriteMission(dir.Join("game"), 6);  // flown alone it starts in the hangar
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    EXPECT_TRUE(QorFlightTask_IsActive());
    EXPECT_EQ(QorFlightTask_GetResult(), 1);
    EXPECT_EQ(Fly(EndMissionAfterAWhile), 1);
    // Mission entry runs in the tick that ends loading, so no tick ever starts in it.
    for (int phase = 1; phase <= 9; ++phase) {
        if (phase != QOR_FLIGHT_PHASE_ENTRY) {
            EXPECT_TRUE(phases.count(phase)) << "phase " << phase;
        }
    }
    EXPECT_FALSE(phases.count(QOR_FLIGHT_PHASE_ENTRY));
    EXPECT_TRUE(Changed(QOR_FLIGHT_PHASE_LOADING, QOR_FLIGHT_PHASE_HANGAR));
    EXPECT_EQ(g_hangarInitialReadyEntryPending, 1);
    // Loading never takes less than three seconds of host time, however fast its stages are.
    EXPECT_GE(loading_end_ms - loading_ms, (uint32_t)QOR_FLIGHT_LOADING_MIN_MS - 20);
    EXPECT_FALSE(QorFlightTask_IsActive());
    EXPECT_EQ(g_flightRenderToFrontend, 1);
    EXPECT_EQ(g_useHardware3D, 0);
}

// Session set-up, loading and entry leave the state their later readers start from.
TEST_F(FlightTask, SetUpLoadingAndEntryLeaveTheFlightState)
{
    g_activeFlightPlayerCount = g_connectedPlayerCount = g_maxConnectedPlayerCountThisMission = 0;
    memset(g_replayInputs, 0x5A, sizeof g_replayInputs);
    g_currentInputFrame.action_key = 9;
    memset(g_flightNetWorldChecksumPeerStatus, 0xFF, sizeof g_flightNetWorldChecksumPeerStatus);
    memset(g_playerConnected, 0, sizeof g_playerConnected);
    for (int32_t &count : g_inputFrameCount) count = 12;
    g_singleObjectUpdateOverrideIdx = 3;
    g_worldMessageBufferedCount = 4;
    g_messageLogWriteIndex = 7;
    g_messageLogTotalCount = 7;
    g_flightSystemMessagesEnabled = 0;
    g_currentQuadTexCoords = nullptr;
    g_collisionHitNormal = g_collisionHitFaceVertex = nullptr;
    g_hangarInitialReadyEntryPending = 0;
    g_collideSweepAllowUnownedTargets = 1;
    g_collideRicochetDamageScale = 1.5f;
    SetPilotRegions(3);
    g_hangarSceneRegionIdx = 0;
    g_renderFlags = 0;
    g_surfaceWidth = g_surfaceHeight = g_renderTargetWidth = 0;
    g_gameConfig.screenres[1] = 5;  // not in config.cfg: the flight start reloads the defaults
    QorControllerOptions controller = {};
    controller.gamepad.actions[3] = 42;
    QorControllerMapping_SetOptions(&controller);
    ASSERT_EQ(QorFlightTask_Init("~missions\\m1.tie~ ~S~ ~Bob~ 0 ~G~ 0 2", nullptr), 1);
    net_world::Loopback *wire = InstallPeer(0);
    QorControllerMapping_SetOptions(nullptr);
    EXPECT_EQ(g_gameConfig.button_actions[3], 42) << "the reloaded record takes the controller's actions";
    EXPECT_EQ(g_gameConfig.screenres[1], 2);
    EXPECT_EQ(g_surfaceWidth, 1024);
    EXPECT_EQ(g_surfaceHeight, 768);
    EXPECT_EQ(g_renderTargetWidth, 1024);
    Step();  // session set-up
    EXPECT_EQ(g_activeFlightPlayerCount, 2);
    EXPECT_EQ(g_flightPlayerCount, 2);
    EXPECT_EQ(g_connectedPlayerCount, 2);
    EXPECT_EQ(g_maxConnectedPlayerCountThisMission, 2);
    EXPECT_EQ(g_replayInputs[7][7], 0);
    EXPECT_EQ(g_currentInputFrame.action_key, 0);
    for (int i = 0; i < MISSION_MAX_PLAYERS; ++i) {
        EXPECT_EQ(g_flightNetWorldChecksumPeerStatus[i], 0) << i;
        EXPECT_EQ(g_playerConnected[i], 1) << i;
        EXPECT_EQ(g_inputFrameCount[i], 0) << i;
    }
    EXPECT_EQ(g_singleObjectUpdateOverrideIdx, -1);
    EXPECT_EQ(g_worldMessageBufferedCount, 0);
    EXPECT_EQ(g_messageLogWriteIndex, 0xFFFF);
    EXPECT_EQ(g_messageLogTotalCount, 0);
    EXPECT_EQ(g_flightSystemMessagesEnabled, 1);
    ASSERT_TRUE(StepUntil(QOR_FLIGHT_PHASE_SYNC));
    EXPECT_EQ(g_currentQuadTexCoords, g_defaultQuadTexCoords);
    EXPECT_EQ(g_collisionHitNormal, &g_collisionHitPlane[3]);
    EXPECT_EQ(g_collisionHitFaceVertex, &g_collisionHitPlane[6]);
    EXPECT_EQ(g_hangarInitialReadyEntryPending, 1);
    EXPECT_EQ(g_collideSweepAllowUnownedTargets, 0);
    EXPECT_EQ(g_collideRicochetDamageScale, 1.0f);
    EXPECT_EQ(g_hangarSceneRegionIdx, 2) << "the last region holds the hangar";
    ASSERT_NE(g_objectTable, nullptr) << "the mission's object table";
    const int32_t last = g_regionObjectSlotEnd - 1;  // a static slot of the last region: no mobile object
    ASSERT_EQ(g_objectTable[last].mobileObject, nullptr);
    g_objectTable[0].mobileObject->orientDirty = 1;
    g_objectTable[g_objectSlotsPerRegion * 2].mobileObject->orientDirty = 1;
    ASSERT_TRUE(StepUntil(QOR_FLIGHT_PHASE_FLIGHT));
    EXPECT_EQ(g_objectTable[0].mobileObject->orientDirty, 0) << "synchronisation clears the flag";
    EXPECT_EQ(g_objectTable[g_objectSlotsPerRegion * 2].mobileObject->orientDirty, 0);
    EXPECT_EQ(g_renderFlags, 0x1F);
    EXPECT_EQ(wire->count_type(19), 1) << "the start went out";
    EXPECT_EQ(g_flightNetPendingAckCount, 0);
    EXPECT_GE(g_flightNetClockLeadAllowanceMs, 35u);
    EXPECT_NE(g_worldStateBuffer, nullptr) << "a session keeps the world state for its peers";
    QorFlightTask_Shutdown();
    EXPECT_EQ(g_worldStateBuffer, nullptr) << "a session quit before its clean-up gives its world state back";
    memset(&g_gameConfig, 0, sizeof g_gameConfig);
    net_world::remove_loopback();
}

// A mission of kind 6 flown alone starts in the hangar; in a two-player session it starts in
// space. Either way the entry runs in the tick that ends loading.
TEST_F(FlightTask, HangarOnlyWhenFlownAlone)
{
    WriteMission(dir.Join("game"), 6);
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    ASSERT_TRUE(StepUntil(QOR_FLIGHT_PHASE_HANGAR));
    EXPECT_TRUE(Changed(QOR_FLIGHT_PHASE_LOADING, QOR_FLIGHT_PHASE_HANGAR));
    QorFlightTask_Shutdown();
    changes.clear();
    phases.clear();
    WriteMission(dir.Join("game"), 6);
    ASSERT_EQ(QorFlightTask_Init("~missions\\m1.tie~ ~S~ ~Bob~ 0 ~G~ 0 2", nullptr), 1);
    ASSERT_TRUE(StepUntil(QOR_FLIGHT_PHASE_SYNC));
    EXPECT_TRUE(Changed(QOR_FLIGHT_PHASE_LOADING, QOR_FLIGHT_PHASE_SYNC));
    EXPECT_FALSE(phases.count(QOR_FLIGHT_PHASE_HANGAR));
}

// The hangar animates the crew of the local player's craft, not of the player's index.
TEST_F(FlightTask, HangarAnimatesTheLocalCraftsCrew)
{
    WriteMission(dir.Join("game"), 6);
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    ASSERT_TRUE(StepUntil(QOR_FLIGHT_PHASE_HANGAR));
    // Slot 17 holds a craft of type 1, whose swing mesh is 6; the local player's index is not 17.
    ObjectSlot *o = g_objectTable ? &g_objectTable[17] : nullptr;
    ASSERT_TRUE(o && o->mobileObject && o->mobileObject->craft);
    o->objectType = 1;
    CraftRecord *c = o->mobileObject->craft;
    *FlightObject_MeshAnimationByte(c, 6) = 0;
    g_players[g_localPlayer & 7].craftSlot = 17;
    g_players[g_localPlayer & 7].crewAnimation = 1;
    StepUntil(QOR_FLIGHT_PHASE_SYNC);
    EXPECT_NE(*FlightObject_MeshAnimationByte(c, 6), 0) << "the local craft's crew swayed";
}

// A session whose peer never gets ready ends the flight in the same tick: back to set-up.
TEST_F(FlightTask, RefusedStartEndsInTheSameTick)
{
    ASSERT_EQ(QorFlightTask_Init("~missions\\m1.tie~ ~Session~ ~Bob~ 0 ~Game~ 0 2 pageflip fullscreen", nullptr), 1);
    net_world::Loopback *wire = InstallPeer(1);
    const KelvoClockOps *kept = Kelvo_SetClockOps(&kFastClock);
    EXPECT_EQ(Fly(nullptr), 3);
    Kelvo_SetClockOps(kept);
    EXPECT_TRUE(Changed(QOR_FLIGHT_PHASE_SYNC, QOR_FLIGHT_PHASE_CLEANUP));
    EXPECT_FALSE(phases.count(QOR_FLIGHT_PHASE_FLIGHT));
    EXPECT_FALSE(phases.count(QOR_FLIGHT_PHASE_END));
    EXPECT_EQ(wire->count_type(18), 1) << "the options went round";
    EXPECT_EQ(wire->count_type(19), 0) << "no start without the peer's ready";
    EXPECT_EQ(g_playerTauntText[1][0], 0);
    net_world::remove_loopback();
}

// Without host time loading waits, as it does while the game is paused (no port ticks advance
// the clock then).
TEST_F(FlightTask, LoadingWaitsWhileTheHostClockStands)
{
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    for (int i = 0; i < 10; ++i) Step();
    ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_LOADING);
    int32_t stage = g_flightTask.loading_stage;
    for (int i = 0; i < 500; ++i) QorFlightTask_Tick();
    EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_LOADING);
    EXPECT_EQ(g_flightTask.loading_stage, stage);
    EXPECT_TRUE(StepUntil(QOR_FLIGHT_PHASE_FLIGHT)) << "loading goes on once time moves again";
}

int restarts_asked;
void RestartOnceThenEnd(int frame)
{
    if (frame == 3 && restarts_asked == 0) {
        restarts_asked = 1;
        g_flightExitRequest = 2;
        // What the first run left in the synchronisation state; the reload starts it afresh.
        g_playerConnected[5] = 0;
        g_inputFrameCount[2] = 9;
        g_flightNetWorldChecksumPeerStatus[1] = 2;
    } else if (frame > 10) {
        g_flightMissionEndPending = 1;
    }
}

// Exit request 2 flies the mission again through mission entry, without the loading screen. On
// a tour the pilot record goes back to its launch copy, except the one counter.
TEST_F(FlightTask, RestartReloadsTheMissionAndRollsATourBack)
{
    const int counter = 93130 + 4 * (12 * 2 + 29);
    uint8_t *launch = reinterpret_cast<uint8_t *>(&g_pilotDataSnapshot);
    memset(launch, 0x22, PILOT_RECORD_BYTES);
    PutI32(launch, 42, 0);
    PutI32(launch, 62, 2);
    PutI32(launch, 151795, 1);
    PutI32(launch, counter, 555);
    PutI32(LivePilot(), 62, 2);
    PutI32(LivePilot(), 151795, 1);
    PutI32(LivePilot(), counter, 777);
    LivePilot()[1000] = 0x44;
    restarts_asked = 0;
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    EXPECT_EQ(Fly(RestartOnceThenEnd), 1);
    EXPECT_EQ(restarts_asked, 1);
    EXPECT_TRUE(Changed(QOR_FLIGHT_PHASE_END, QOR_FLIGHT_PHASE_ENTRY)) << "the restart goes through mission entry";
    int loadings = 0;
    for (const auto &c : changes) loadings += c.second == QOR_FLIGHT_PHASE_LOADING;
    EXPECT_EQ(loadings, 1) << "no second loading screen";
    EXPECT_EQ(LivePilot()[1000], 0x22) << "the tour pilot is its launch copy again";
    int32_t kept;
    memcpy(&kept, LivePilot() + counter, 4);
    EXPECT_EQ(kept, 777) << "except the one counter";
    EXPECT_EQ(g_playerConnected[5], 1);
    EXPECT_EQ(g_inputFrameCount[2], 0);
    EXPECT_EQ(g_flightNetWorldChecksumPeerStatus[1], 0);

    // Off a tour the restart only clears the flight's own ranges of the record.
    memset(LivePilot(), 0, PILOT_RECORD_BYTES);
    SetPilotRegions(1);
    LivePilot()[1000] = 0x44;
    LivePilot()[20238] = 0x44;
    restarts_asked = 0;
    g_flightMissionEndPending = 0;
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    EXPECT_EQ(Fly(RestartOnceThenEnd), 1);
    EXPECT_EQ(LivePilot()[1000], 0x44);
    EXPECT_EQ(LivePilot()[20238], 0);
}

// In the obstacle course a restart puts the chosen yard craft into the player's flight group.
TEST_F(FlightTask, ObstacleCourseRestartFliesTheChosenYardCraft)
{
    PutI32(LivePilot(), 42, 1);
    PutI32(LivePilot(), 152071, -1);  // no yard challenge: a restart is allowed
    PutI32(LivePilot(), 69470, 4);
    g_yardSelectedCraftType = 58;
    memset(g_missionFlightGroups, 0, sizeof g_missionFlightGroups);
    restarts_asked = 0;
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    Fly(RestartOnceThenEnd);
    EXPECT_EQ(restarts_asked, 1);
    EXPECT_EQ(g_missionFlightGroups[4].craftType, 58);
    EXPECT_EQ(g_missionFlightGroups[0].craftType, 0);
}

// The demo data's course (melee 66) in the pilot's mode 6: the course is built, the shuttle stays,
// Botrix waits on the smelting room as the racer's first target, and the machinery runs.
TEST_F(FlightTask, TheDemoCourseKeepsItsShuttleAndPerchesBotrix)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(StartDemoCourse(6));
    for (int frame = 0; frame < 30; ++frame) Step();
    EXPECT_EQ(g_yardChallengeMode, 6);
    ASSERT_NE(g_yardBotrixObjIdx, 0xFFFF) << "the mission's Botrix";
    ASSERT_NE(g_yardShuttleObjIdx, 0xFFFF) << "the mission's shuttle";
    EXPECT_EQ(g_objectTable[g_yardBotrixObjIdx].objectType, YARD_BOTRIX);
    EXPECT_EQ(g_objectTable[g_yardShuttleObjIdx].objectType, YARD_SHUTTLE);
    // The whole advanced course fits the training flight's slots, to the container at its end.
    ASSERT_NE(g_yardContext.smeltingRoomSlot, 0xFFFF) << "the advanced course is built";
    EXPECT_NE(g_yardCourseSide2FinalObjIdx, 0xFFFF);
    EXPECT_NE(g_yardContainerGrandeObjIdx, 0xFFFF);
    int32_t centre[3];
    Yard_ObjectPointInWorld(g_yardContext.smeltingRoomSlot, YARD_POINT_CENTRE, centre);
    EXPECT_EQ(g_objectTable[g_yardBotrixObjIdx].worldX, centre[0]) << "on its perch";
    EXPECT_EQ(+g_players[0].target, g_yardBotrixObjIdx);
    // The machinery runs: the compactor's jaws open and the chute's rubble falls.
    const int32_t chunk = g_yardContext.rubble[0].slot;
    ASSERT_NE(chunk, 0xFFFF);
    const int32_t chunk_y = g_objectTable[chunk].worldY;
    for (int frame = 0; frame < 1200 && g_yardContext.compactorState != 2; ++frame) Step();
    ASSERT_EQ(g_yardContext.compactorState, 2) << "the compactor opened";
    EXPECT_EQ(g_objectTable[g_yardContext.compactorSlot].mobileObject->craft->meshRotation[2], 64);
    EXPECT_LT(g_objectTable[chunk].worldY, chunk_y) << "the rubble falls down the chute";
    g_flightReturnToFrontendRequested = 1;
    g_flightExitRequest = 1;
    Fly(nullptr);
    g_flightReturnToFrontendRequested = 0;
}

// The demo data's course in mode 4, the machinery far along it: in the smelting room the turrets
// turn and fire at the racer, the centrifuge's arms spin and drop molten blocks, and a launcher
// ring of each side fires a warhead at a racer at its next checkpoint.
TEST_F(FlightTask, TheDemoCourseMachineryTurnsAndFires)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(StartDemoCourse(4));
    ASSERT_EQ(g_yardChallengeMode, 4);
    const int32_t room = g_yardContext.smeltingRoomSlot;
    ASSERT_NE(room, 0xFFFF);
    ASSERT_NE(g_yardCentrifugeObjIdx, 0xFFFF);
    const CraftRecord *room_craft = g_objectTable[room].mobileObject->craft;
    const CraftRecord *drum = g_objectTable[g_yardCentrifugeObjIdx].mobileObject->craft;
    ASSERT_TRUE(room_craft && drum);
    EXPECT_EQ(ModelMesh_GetObjectTypeMeshCount(YARD_SMELTING_ROOM), 11) << "gates and turrets";
    EXPECT_EQ(ModelMesh_GetObjectTypeMeshCount(YARD_CENTRIFUGE), 14) << "arms and lining";
    EXPECT_EQ(room_craft->componentHp[2], 20) << "the inlet gate stands";
    YardPlayerProgress *me = &g_yardContext.players[0];
    ObjectSlot *craft = &g_objectTable[g_players[0].craftSlot];
    // Flown to the smelting room from the last side-1 ring, held under its turrets.
    auto hold_at = [&](const int32_t at[3], int32_t inside) {
        craft->worldX = at[0], craft->worldY = at[1], craft->worldZ = at[2];
        memcpy(craft->mobileObject->prevWorldPos, at, sizeof craft->mobileObject->prevWorldPos);
        craft->mobileObject->speed = 0;
        craft->mobileObject->containingObject = inside;  // a craft at rest keeps what it is inside
    };
    int32_t below[3];
    Yard_ObjectPointInWorld(room, YARD_POINT_CENTRE, below);
    below[2] -= 600;
    g_yardContext.startCountdown = 0;
    me->stage = 3, me->lastCheckpointIndex = 29, me->lastCheckpointSide = 1;
    me->nextCheckpointIndex = 0, me->nextCheckpointSide = 2;
    const uint8_t turret = room_craft->meshRotation[5], arm = drum->meshRotation[12];
    // Arm 1 drops the first block once it has spun down, some 6,400 ticks in.
    int bolts = 0;
    for (int frame = 0; frame < 2400 && !(bolts && g_yardContext.moltenBlocksInUse); ++frame) {
        hold_at(below, room);
        Step();
        for (int32_t s = 0; s < g_objectTableSlotCount && !bolts; s++) {
            const ObjectSlot *o = &g_objectTable[s];
            if (o->objectType == 301 && o->mobileObject && o->mobileObject->ownerSlot == room) bolts++;
        }
    }
    EXPECT_EQ(me->stage, 4) << "in the smelting room";
    EXPECT_NE(room_craft->meshRotation[5], turret) << "the turrets turn";
    EXPECT_GT(bolts, 0) << "the turrets fire";
    EXPECT_NE(drum->meshRotation[12], arm) << "the centrifuge's arm spins";
    ASSERT_GT(g_yardContext.moltenBlocksInUse, 0) << "a molten block drops";
    EXPECT_EQ(g_objectTable[g_yardContext.moltenBlocks[0].slot].objectType, YARD_MOLTEN_BLOCK);
    // It falls onto the centrifuge's lining, which throws it back up towards the centre.
    const YardTrackedBlock *block = &g_yardContext.moltenBlocks[0];
    for (int frame = 0; frame < 1200 && block->state == 1; ++frame) {
        hold_at(below, room);
        Step();
    }
    EXPECT_GE(block->state, 2) << "the lining catches the molten block";

    // At the checkpoint after a launcher ring of either side, the ring fires a warhead.
    for (int side = 2; side >= 1; side--) {
        int index = -1;
        for (int i = 0; i < 28 && index < 0; i++) {
            const int32_t type = g_objectTable[g_yardContext.checkpoints[side - 1][i].objectSlot].objectType;
            if (type == YARD_ACCEL_RING2 || type == YARD_ACCEL_RING3) index = i;
        }
        ASSERT_GE(index, 0) << "a launcher ring on side " << side;
        const YardCheckpoint *ring = &g_yardContext.checkpoints[side - 1][index];
        const int32_t next[3] = {ring[1].x, ring[1].y, ring[1].z};
        me->stage = side == 2 ? 7 : 2, me->lastCheckpointIndex = index, me->lastCheckpointSide = side;
        me->nextCheckpointIndex = index + 1, me->nextCheckpointSide = side;
        int warheads = 0;
        for (int frame = 0; frame < 120 && !warheads; ++frame) {
            hold_at(next, ring[1].objectSlot);
            Step();
            for (int32_t s = 0; s < g_objectTableSlotCount; s++) {
                const ObjectSlot *o = &g_objectTable[s];
                warheads += o->objectType == 287 && o->mobileObject && o->mobileObject->ownerSlot == ring->objectSlot;
            }
        }
        EXPECT_EQ(ring->launcherTarget, g_players[0].craftSlot) << "side " << side;
        EXPECT_GT(warheads, 0) << "the launcher ring of side " << side << " fires";
    }
    g_flightReturnToFrontendRequested = 1;
    g_flightExitRequest = 1;
    Fly(nullptr);
    g_flightReturnToFrontendRequested = 0;
}

// The demo data's battle station (the tour's fourth mission, kind 5): the tunnel is built from the
// station's pieces, the window's segments stand as the player flies in, and the chain follows the
// player's path: Beta's Kestrels and the raider turn to its tail and join it one behind the other.
TEST_F(FlightTask, TheDemoStationFliesItsTunnelWithTheFollowChain)
{
    ASSERT_TRUE(UseDemoData());
    velmora_test::ScriptedDialogs dialogs;
    SetPilotRegions(2);  // the station's region and the hangar's, as the front end counts them
    ASSERT_EQ(QorFlightTask_Init(kStationCommand, nullptr), 1);
    ASSERT_TRUE(StepUntil(QOR_FLIGHT_PHASE_FLIGHT)) << "phase " << g_flightTask.phase;
    ASSERT_EQ(g_tarnholdActive, 1) << "the station's mission runs";
    for (int32_t t : {322, 323, 349, 350, 351, 352, 375, 550, 556})
        EXPECT_NE(g_loadedModels[t], 0) << "the station's model of type " << t;
    EXPECT_GT(+g_modelTypeTable[321].line, 1) << "the shock wave's rings have their frames";
    EXPECT_EQ(+g_tarnholdObjectPointTables[352 - TARNHOLD_FIRST_POINT_TYPE].connectionCount, 5);
    for (int32_t set = 0; set < TARNHOLD_SEGMENT_SETS; ++set)
        EXPECT_GT(+g_tarnholdSegmentSets[set].segmentCount, 0) << "set " << set;
    ASSERT_EQ(+g_tarnholdActiveSegmentCount, 5);
    for (int32_t k = 0; k < 5; ++k) {
        const ObjectSlot *o = Object_LiveSlot(g_tarnholdActiveSegmentObjIdx[k]);
        ASSERT_NE(o, nullptr) << "window slot " << k;
        EXPECT_EQ(+o->objectType, +Tarnhold_Segment(0, k)->objectType);
    }
    const int32_t player = g_tarnholdPlayerObjIdx;
    ASSERT_NE(Object_LiveCraft(player), nullptr);
    // Nobody steers here, so the pilot's invulnerability keeps the craft alive along the walls.
    GameConfig cheat = g_gameConfig;
    cheat.invulnerable = 1;
    Flight_ApplyConfigToRuntime(&g_gameConfig, &cheat);
    int candidates = 0;
    for (int32_t s = 0; s < g_objectTableSlotCount; ++s)
        candidates += s != player && Object_LiveCraft(s) && g_objectTable[s].genus <= OBJECT_GENUS_SMALL_CRAFT;
    const int32_t start_y = g_objectTable[player].worldY, start_z = g_objectTable[player].worldZ;
    // The ring holds 30 points, so its write index may well come back to where it started.
    int32_t ring_at = g_tarnholdPathHistory.writeIndex, recorded = 0;
    int joined = 0, deepest = 0, window_moved = 0, looked_in = 0, hostile_follower = 0, left_behind = 0;
    // The camera's swing into the cockpit, in game ticks from its first frame to its last.
    int64_t swing_from = g_tarnholdEntranceTransitionState == 0 ? -1 : -2, swing_to = -1;
    for (int frame = 0; frame < 900; ++frame) {
        const uint32_t before = g_gameTime;
        Step();
        if (swing_from == -1 && g_tarnholdEntranceTransitionState == 1) swing_from = before;
        if (swing_to < 0 && g_tarnholdEntranceTransitionState == 2) swing_to = g_gameTime;
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
        recorded += g_tarnholdPathHistory.writeIndex != ring_at;
        ring_at = g_tarnholdPathHistory.writeIndex;
        // On reaching the tunnel the camera has swung into the cockpit, the craft is the pilot's
        // again, and the walls ahead are in the frame's draw list.
        if (!looked_in && g_tarnholdSegmentSetIdx == 0 && g_tarnholdCurrentSegmentIdx >= 1) {
            looked_in = 1;
            EXPECT_EQ(g_tarnholdEntranceTransitionState, 2) << "the entrance camera is done before the tunnel";
            EXPECT_EQ(+g_players[g_localPlayer].camera.camExternal, 0) << "the tunnel is seen from the cockpit";
            EXPECT_EQ(+Object_LiveCraft(player)->state, 0) << "the player flies the craft in the tunnel";
            int listed = 0;
            for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k)
                for (const RenderListEntry *e = g_renderListHead; e; e = e->next)
                    listed += (e->object & 0xFFFF) == g_tarnholdActiveSegmentObjIdx[k];
            EXPECT_GE(listed, 3) << "the segments around the player are drawn";
        }
        if (g_tarnholdSegmentSetIdx == 0 && g_tarnholdCurrentSegmentIdx > deepest)
            deepest = g_tarnholdCurrentSegmentIdx;
        // Segments ahead come into the window and those behind leave it.
        if (g_tarnholdActiveSegmentIdx[0] > 0) {
            const ObjectSlot *last = Object_LiveSlot(g_tarnholdActiveSegmentObjIdx[g_tarnholdActiveSegmentCount - 1]);
            const TarnholdSegment *shown =
                Tarnhold_Segment(g_tarnholdSegmentSetIdx, g_tarnholdActiveSegmentIdx[g_tarnholdActiveSegmentCount - 1]);
            window_moved |= last && shown && last->objectType == shown->objectType && last->worldX == shown->x;
        }
        // And the entrance, behind the player, has left it.
        int entrance_shown = 0;
        for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k) entrance_shown |= g_tarnholdActiveSegmentIdx[k] == 0;
        left_behind |= g_tarnholdSegmentSetIdx == 0 && !entrance_shown;
        int in_chain = 0;
        for (const TarnholdFollowSlot &s : g_tarnholdFollowChainSlots) in_chain += s.objectSlot != 0xFFFF;
        if (in_chain > joined) joined = in_chain;
        // A follower of another side than the craft ahead of it takes that craft as its target.
        for (int32_t i = 0; i < TARNHOLD_FOLLOW_SLOTS; ++i) {
            const ObjectSlot *o = Object_LiveSlot(g_tarnholdFollowChainSlots[i].objectSlot);
            const int32_t ahead = i ? g_tarnholdFollowChainSlots[i - 1].objectSlot : g_tarnholdFollowLeaderObjIdx;
            const ObjectSlot *a = Object_LiveSlot(ahead);
            if (!o || !a || !o->mobileObject || !a->mobileObject || !o->mobileObject->craft) continue;
            if (o->mobileObject->team == a->mobileObject->team) continue;
            hostile_follower |= o->mobileObject->craft->ai.target == ahead;
        }
    }
    EXPECT_NE((g_objectTable[player].worldY - start_y) | (g_objectTable[player].worldZ - start_z), 0)
        << "the leader flies";
    EXPECT_GE(recorded, 10) << "its path is recorded";
    EXPECT_TRUE(looked_in) << "the player reaches the tunnel";
    EXPECT_GE(deepest, 3) << "the player flies into the tunnel";
    EXPECT_TRUE(window_moved) << "the window follows the player";
    EXPECT_TRUE(left_behind) << "the segments behind leave the window";
    ASSERT_GE(swing_from, 0) << "the camera's swing starts in flight";
    ASSERT_GE(swing_to, swing_from) << "and ends";
    EXPECT_NEAR((double)(swing_to - swing_from) / 236.0, 3.4, 0.1) << "the swing into the cockpit takes about 3.4 s";
    EXPECT_GE(joined, 3) << "the wingmen and the raider ride the chain";
    // Every candidate: none is carried off by a station object, whichever slot it has.
    EXPECT_EQ(joined, candidates) << "every fighter but the leader rides the chain";
    EXPECT_TRUE(hostile_follower) << "an enemy rides the chain, targeting the craft of the other side ahead";
    g_flightReturnToFrontendRequested = 1;
    g_flightExitRequest = 1;
    Fly(nullptr);
    g_flightReturnToFrontendRequested = 0;
    EXPECT_FALSE(File_HasFatalError());
}

// The demo station's leader flown straight down set 0's tunnel by hand: the chain behind it lines
// up, and a follower of the other side than the craft ahead of it fires at that craft when its
// shoot order comes, since the craft ahead then stands in its guns' cone.
TEST_F(FlightTask, TheDemoStationsHostileFollowerFiresAtTheCraftAheadOfIt)
{
    ASSERT_TRUE(UseDemoData());
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoStation()) << "phase " << g_flightTask.phase;
    const int32_t last = g_tarnholdSegmentSets[0].segmentCount - 1;
    std::set<int32_t> shots;  // slot | signature << 16 of each bolt a hostile follower fired
    int hostile = 0;
    for (int frame = 0; frame < 3000 && shots.empty(); ++frame) {
        if (g_tarnholdEntranceTransitionState == 2 && g_tarnholdSegmentSetIdx == 0)
            velmora_test::FlyTowardNextStationSegment(last, 300);
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
        std::set<int32_t> firing;  // followers of another side than the craft ahead of them
        for (int32_t i = 0; i < TARNHOLD_FOLLOW_SLOTS; ++i) {
            const int32_t slot = g_tarnholdFollowChainSlots[i].objectSlot;
            const int32_t ahead = i ? g_tarnholdFollowChainSlots[i - 1].objectSlot : g_tarnholdFollowLeaderObjIdx;
            const ObjectSlot *o = Object_LiveSlot(slot), *a = Object_LiveSlot(ahead);
            if (o && a && o->mobileObject && a->mobileObject && o->mobileObject->team != a->mobileObject->team)
                firing.insert(slot);
        }
        hostile |= !firing.empty();
        for (int32_t s = 0; s < g_objectTableSlotCount; ++s) {
            const ObjectSlot *o = Object_LiveSlot(s);
            if (!o || !o->mobileObject ||
                (o->genus != OBJECT_GENUS_PLAYER_PROJECTILE && o->genus != OBJECT_GENUS_PROJECTILE))
                continue;
            if (firing.count(o->mobileObject->ownerSlot)) shots.insert(s | (int32_t)o->signature << 16);
        }
    }
    ASSERT_TRUE(hostile) << "an enemy rides the chain behind a craft of the other side";
    EXPECT_FALSE(shots.empty()) << "the enemy follower fires at the craft ahead of it";
    LeaveToTheFrontEnd();
}

// The demo station flown by hand through set 0 and over the link into set 1, up to its first
// accelerator chamber (type 349): there containers are launched through it and the player's
// craft, left to itself, is pulled in and captured.
TEST_F(FlightTask, TheDemoStationsAcceleratorLaunchesContainersAndCapturesTheCraft)
{
    ASSERT_TRUE(UseDemoData());
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoStation()) << "phase " << g_flightTask.phase;
    int32_t accel = -1;
    for (int32_t i = 0; i < g_tarnholdSegmentSets[1].segmentCount && accel < 0; ++i)
        if (Tarnhold_Segment(1, i)->objectType == 349) accel = i;
    ASSERT_GE(accel, 0) << "set 1 has an accelerator";
    const int32_t player = g_tarnholdPlayerObjIdx;
    std::set<int32_t> containers;
    int arrived = -1, captured = 0;
    for (int frame = 0; frame < 2400 && !(captured && containers.size() >= 2); ++frame) {
        const int in_chamber = g_tarnholdSegmentSetIdx == 1 && g_tarnholdCurrentSegmentIdx >= accel;
        if (!in_chamber) {
            const int32_t last = g_tarnholdSegmentSetIdx == 0 ? g_tarnholdSegmentSets[0].segmentCount - 1 : accel;
            velmora_test::FlyTowardNextStationSegment(last, 300);
        } else if (arrived < 0) {
            arrived = frame;
        }
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
        for (int32_t s = 0; s < g_objectTableSlotCount; ++s) {
            const ObjectSlot *o = Object_LiveSlot(s);
            if (o && o->objectType == 322 && o->mobileObject) containers.insert(s | (int32_t)o->signature << 16);
        }
        const CraftRecord *c = Object_LiveCraft(player);
        captured |= arrived >= 0 && c && c->state == 8;
    }
    ASSERT_GE(arrived, 0) << "the pilot reaches set 1's accelerator";
    EXPECT_GE(containers.size(), 2u) << "containers are launched through the accelerator";
    EXPECT_TRUE(captured) << "the accelerator captures the craft";
    LeaveToTheFrontEnd();
}

// Past the accelerator: the captured craft is shot through at 3,000 and let go at the exit
// chamber; flown on by hand from set 1's fork into set 2, at its end the laser chamber pulses down
// its axis: the beam's pieces stand along it while it fires, and a craft held on the axis is hurt.
TEST_F(FlightTask, TheDemoStationShootsTheCraftOutOfTheAcceleratorAndItsLaserPulsesAtTheEndOfSetTwo)
{
    ASSERT_TRUE(UseDemoData());
    velmora_test::ScriptedDialogs dialogs;
    const GameConfig normal = g_gameConfig;
    ASSERT_TRUE(FlyDemoStation()) << "phase " << g_flightTask.phase;
    const int32_t player = g_tarnholdPlayerObjIdx;
    const int32_t fork = g_tarnholdSegmentSets[1].segmentCount - 7, to_set2 = fork + 3;
    int32_t accel = -1;
    for (int32_t i = 0; i < g_tarnholdSegmentSets[1].segmentCount && accel < 0; ++i)
        if (Tarnhold_Segment(1, i)->objectType == 349) accel = i;
    ASSERT_GE(accel, 0);
    // To the accelerator by hand; then the craft is left to the chambers until they let it go.
    int captured = 0, released = 0, shot = 0;
    for (int frame = 0; frame < 3000 && !released; ++frame) {
        const CraftRecord *c = Object_LiveCraft(player);
        ASSERT_NE(c, nullptr);
        const int in_chamber = g_tarnholdSegmentSetIdx == 1 && g_tarnholdCurrentSegmentIdx >= accel;
        if (!in_chamber)
            velmora_test::FlyTowardNextStationSegment(
                g_tarnholdSegmentSetIdx == 0 ? g_tarnholdSegmentSets[0].segmentCount - 1 : accel, 300);
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
        const MobileObject *m = g_objectTable[player].mobileObject;
        captured |= c->state == 8;
        shot |= captured && m->speed >= 2900;
        released = captured && c->state == 0;
    }
    ASSERT_TRUE(captured) << "the accelerator captures the craft";
    EXPECT_TRUE(shot) << "and shoots it through";
    ASSERT_TRUE(released) << "the exit chamber lets it go";
    EXPECT_LE(+g_objectTable[player].mobileObject->speed, 60) << "braked to 60";
    EXPECT_EQ(g_tarnholdSegmentSetIdx, 1);
    EXPECT_GT(g_tarnholdCurrentSegmentIdx, accel) << "out of the accelerator";
    // On by hand to the fork; there the branch to set 2 leaves by the side, just past the way on
    // to set 3, and the pilot turns into it and flies on to set 2's end a segment a frame. Held, a
    // craft counts as inside the segment it was last found in: the one it is put in.
    const int32_t laser = g_tarnholdSegmentSets[2].segmentCount - 1;
    for (int frame = 0; frame < 3000; ++frame) {
        if (g_tarnholdSegmentSetIdx == 2 && g_tarnholdCurrentSegmentIdx == laser) break;
        if (g_tarnholdSegmentSetIdx == 1 && g_tarnholdCurrentSegmentIdx < fork)
            velmora_test::FlyTowardStationSegment(g_tarnholdCurrentSegmentIdx + 1, 300, 0);
        else if (g_tarnholdSegmentSetIdx == 1)
            velmora_test::FlyIntoStationSegment(to_set2);
        else if (g_tarnholdSegmentSetIdx == 2)
            velmora_test::FlyIntoStationSegment(g_tarnholdCurrentSegmentIdx + 1);
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
    }
    ASSERT_EQ(g_tarnholdSegmentSetIdx, 2) << "the fork leads into set 2";
    ASSERT_EQ(g_tarnholdCurrentSegmentIdx, laser) << "the pilot reaches the laser chamber";
    ASSERT_EQ(g_tarnholdLaserChamberSegmentSetIdx, 2);
    // Held on the axis, a few beam pieces down from the chamber, vulnerable again.
    Flight_ApplyConfigToRuntime(&g_gameConfig, &normal);
    const int32_t on_axis[3] = {g_tarnholdLaserChamberX + 3 * g_tarnholdLaserChamberDirX,
                                g_tarnholdLaserChamberY + 3 * g_tarnholdLaserChamberDirY,
                                g_tarnholdLaserChamberZ + 3 * g_tarnholdLaserChamberDirZ};
    const int32_t look[3] = {g_tarnholdLaserChamberX, g_tarnholdLaserChamberY, g_tarnholdLaserChamberZ};
    int pulses = 0, pieces = 0, hurt = 0, was_firing = 0;
    const int64_t first = g_gameTime;
    for (int frame = 0; frame < 6000 && pulses < 2; ++frame) {
        velmora_test::HoldLocalCraftAt(on_axis, look);
        const CraftRecord *c = Object_LiveCraft(player);
        ASSERT_NE(c, nullptr) << "frame " << frame;
        const int32_t before = c->hullDamage - c->shieldBank[0] - c->shieldBank[1];
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
        const int firing = g_tarnholdLaserFireTimer > 944 && g_tarnholdLaserFireTimer < 1416;
        if (firing) {
            int n = 0;
            for (int32_t i = 0; i < g_tarnholdLaserEffectSlotCount; ++i) {
                const ObjectSlot *o = Object_LiveSlot(g_tarnholdLaserEffectSlots[i].objectSlot);
                n += o && o->objectType == 550;
            }
            if (n > pieces) pieces = n;
            hurt |= c->hullDamage - c->shieldBank[0] - c->shieldBank[1] > before;
        }
        pulses += was_firing && !firing;
        was_firing = firing;
    }
    EXPECT_GE(pulses, 2) << "the laser pulses again and again (" << (g_gameTime - first) / 236 << " s)";
    EXPECT_GE(pieces, 3) << "the beam's pieces run down the axis";
    EXPECT_TRUE(hurt) << "and hurt the craft on it";
    LeaveToTheFrontEnd();
}

// The demo station flown to its end: through the fork into set 3 and on into set 4, whose last
// segment holds the core room with the reactor core. There the pilot's heavy warheads bring down
// the core's shell and then its heart: girders drop, explosions spread, the shock wave's rings
// chase the craft and the mission ends.
TEST_F(FlightTask, TheDemoStationsCoreFallsToThePilotsWarheadsAndItsShockWaveEndsTheMission)
{
    ASSERT_TRUE(UseDemoData());
    RosterForTheStation();
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoStation()) << "phase " << g_flightTask.phase;
    const int32_t player = g_tarnholdPlayerObjIdx;
    ObjectSlot *core = Object_LiveSlot(g_tarnholdReactorCoreObjIdx);
    ASSERT_NE(core, nullptr) << "the core stands in the core room";
    ASSERT_NE(g_loadedModels[323], 0);
    ASSERT_EQ(ModelMesh_GetCount(323), 3) << "pedestal, shell and heart";
    const CraftRecord *me = Object_LiveCraft(player);
    int warheads = 0;
    for (const CraftWeapon &w : me->weapon) warheads += w.weaponType == 287 ? w.ammunition : 0;
    EXPECT_GE(warheads, 2) << "Alpha carries heavy warheads";
    for (int frame = 0; frame < 3000 && !velmora_test::FlyOnTowardStationCoreRoom(); ++frame) {
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
    }
    ASSERT_EQ(g_tarnholdSegmentSetIdx, 4) << "set 3 leads into set 4";
    ASSERT_EQ(g_tarnholdCurrentSegmentIdx, g_tarnholdSegmentSets[4].segmentCount - 1)
        << "the pilot reaches the core room";
    core = Object_LiveSlot(g_tarnholdReactorCoreObjIdx);
    ASSERT_NE(core, nullptr);
    auto girders = [] {
        int n = 0;
        for (int32_t s = 0; s < g_objectTableSlotCount; ++s) {
            const ObjectSlot *o = Object_LiveSlot(s);
            n += o && o->objectType == 345 && !o->mobileObject;
        }
        return n;
    };
    const int props = girders();  // the tunnel's own props of the girder's type
    const CraftRecord *c = Object_LiveCraft(g_tarnholdReactorCoreObjIdx);
    ASSERT_NE(c, nullptr);
    for (int frame = 0; frame < 600 && c->componentHp[1]; ++frame) {
        FireAtTheCore(1, 2500, frame);
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
    }
    EXPECT_EQ(+c->componentHp[1], 0) << "the shell falls";
    EXPECT_EQ(g_tarnholdReactorDestructionTimer, 0u) << "the heart still stands";
    for (int frame = 0; frame < 600 && FireOnTheCore(frame); ++frame) {
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
    }
    ASSERT_GT(g_tarnholdReactorDestructionTimer, 0u) << "the heart falls and the destruction begins";
    EXPECT_EQ(girders() - props, 7) << "the girders drop";
    int blasts = 0, rings = 0, ended = 0;
    for (int frame = 0; frame < 3000 && !ended; ++frame) {
        HoldAboveTheExplosions();
        Step();
        ended = g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT || g_flightMissionEndPending;
        int b = 0, r = 0;
        for (int32_t s = 0; s < g_objectTableSlotCount; ++s) {
            const ObjectSlot *o = Object_LiveSlot(s);
            if (!o) continue;
            b += o->genus == 13 && o->objectType >= 264 && o->objectType <= 270;
            r += o->objectType == 321;
        }
        blasts = b > blasts ? b : blasts, rings = r > rings ? r : rings;
    }
    EXPECT_EQ(g_tarnholdReactorExplosionSpawnCount, 36u) << "explosions spread from the core";
    EXPECT_GE(blasts, 2) << "several at once";
    EXPECT_EQ(rings, 5) << "the shock wave's rings chase the craft";
    EXPECT_EQ(g_tarnholdReactorCoreObjIdx, OBJECT_SLOT_NONE) << "the core is gone";
    EXPECT_TRUE(ended) << "and the mission ends once the wave has passed";
    LeaveToTheFrontEnd();
}

// The demo station's flight left while its core goes down (the explosions spreading and the core
// shaking; the core gone and the rings racing out with the wave's sound) and then flown again:
// the new flight has nothing of that destruction under way, and a minute of it starts none.
TEST_F(FlightTask, TheDemoStationFlownAgainAfterALeftDestructionHasNothingOfItUnderWay)
{
    ASSERT_TRUE(UseDemoData());
    RosterForTheStation();
    velmora_test::ScriptedDialogs dialogs;
    auto count = [](auto keep) {
        int n = 0;
        for (int32_t s = 0; s < g_objectTableSlotCount; ++s) {
            const ObjectSlot *o = Object_LiveSlot(s);
            n += o && keep(o);
        }
        return n;
    };
    auto blasts = [&] {
        return count(
            [](const ObjectSlot *o) { return o->genus == 13 && o->objectType >= 264 && o->objectType <= 270; });
    };
    auto rings = [&] { return count([](const ObjectSlot *o) { return o->objectType == 321; }); };
    const struct {
        const char *what;
        uint32_t left_at;
        bool rings;
    } cases[] = {{"explosions and the shake", 1000, false}, {"the rings on their way", 2700, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(FlyDemoStation()) << "phase " << g_flightTask.phase;
        g_stationPilot = StationPilot{};
        g_flightTraceHook = StationPilotStep;
        for (int frame = 0; frame < 12000 && g_tarnholdReactorDestructionTimer < c.left_at; ++frame) {
            Step();
            ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
        }
        g_flightTraceHook = nullptr;
        ASSERT_GE(g_tarnholdReactorDestructionTimer, c.left_at) << "the core never fell";
        ASSERT_GT(g_tarnholdReactorExplosionSpawnCount, 0u);
        if (c.rings) {
            ASSERT_EQ(g_tarnholdReactorExplosionSpawnCount, 36u);
            ASSERT_EQ(rings(), 5);
            ASSERT_EQ(g_tarnholdLoopSfxActive[1], 1) << "the wave sounds";
        } else {
            ASSERT_NE(g_modernTarnholdReactorRandomDriftX | g_modernTarnholdReactorRandomDriftY |
                          g_modernTarnholdReactorRandomDriftZ | (int32_t)g_tarnholdReactorExplosionSpawnCount,
                      0);
        }
        LeaveToTheFrontEnd();
        ASSERT_TRUE(FlyDemoStation()) << "phase " << g_flightTask.phase;
        const ObjectSlot *core = Object_LiveSlot(g_tarnholdReactorCoreObjIdx);
        ASSERT_NE(core, nullptr) << "the core stands again";
        const int32_t at[3] = {core->worldX, core->worldY, core->worldZ};
        EXPECT_EQ(blasts(), 0) << "a world of its own";
        for (int frame = 0; frame < 60 * 60 / 4; ++frame) {
            Step();
            ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
        }
        EXPECT_EQ(g_tarnholdReactorDestructionTimer, 0u);
        EXPECT_EQ(g_tarnholdReactorExplosionSpawnCount, 0u);
        for (int32_t r : g_tarnholdReactorShockwaveObjIdx) EXPECT_EQ(r, OBJECT_SLOT_NONE);
        EXPECT_EQ(rings(), 0);
        EXPECT_EQ(g_tarnholdReactorCoreDriftSpeed, 0);
        EXPECT_EQ(g_modernTarnholdReactorRandomDriftX | g_modernTarnholdReactorRandomDriftY |
                      g_modernTarnholdReactorRandomDriftZ,
                  0)
            << "no shake held";
        EXPECT_EQ(g_tarnholdLoopSfxActive[1], 0) << "no wave sound";
        EXPECT_EQ(g_tarnholdLoopSfxVolume[1], 0);
        core = Object_LiveSlot(g_tarnholdReactorCoreObjIdx);
        ASSERT_NE(core, nullptr) << "the core still stands";
        EXPECT_EQ(core->worldX, at[0]);
        EXPECT_EQ(core->worldY, at[1]);
        EXPECT_EQ(core->worldZ, at[2]);
        LeaveToTheFrontEnd();
    }
}

TEST_F(FlightTask, ResultsHandedBackToTheFrontEnd)
{
    // A mission that starts in space skips the hangar; a leave request gives 2.
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    EXPECT_EQ(Fly(LeaveToFrontend), 2);
    EXPECT_FALSE(phases.count(QOR_FLIGHT_PHASE_HANGAR));
    EXPECT_TRUE(Changed(QOR_FLIGHT_PHASE_LOADING, QOR_FLIGHT_PHASE_SYNC)) << "entry enters synchronisation at once";
    g_flightReturnToFrontendRequested = 0;

    // A mission file that does not load ends during loading: back to mission set-up.
    phases.clear();
    changes.clear();
    ASSERT_EQ(QorFlightTask_Init("~missions\\gone.tie~ ~S~ ~Bob~ 0 ~G~ 0 1", nullptr), 1);
    EXPECT_EQ(Fly(nullptr), 3);
    EXPECT_FALSE(Changed(QOR_FLIGHT_PHASE_LOADING, QOR_FLIGHT_PHASE_SYNC));
    EXPECT_FALSE(FlightLoading_AreFrontendSurfacesAttached());

    // An obstacle-course session of the special mission 66 gives 0.
    PutI32(LivePilot(), 42, 1);
    PutI32(LivePilot(), 50, 66);
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    EXPECT_EQ(Fly(EndMissionAfterAWhile), 0);
}

TEST_F(FlightTask, FilmPlaysWithItsOwnPilotAndEndsWithZero)
{
    WriteHostFile(dir.Join("user/old.flm"), FilmBytes(4, 0x5A));
    memset(LivePilot(), 0x11, PILOT_RECORD_BYTES);
    PutI32(LivePilot(), 151795, 0);
    ASSERT_EQ(QorFlightTask_Init(kCommand, "old.flm"), 1);
    EXPECT_EQ(g_filmHeaderDifficulty, 1);  // films before version 5 carry none
    EXPECT_EQ(g_filmHeaderCollisionsEnabled, 1);
    EXPECT_EQ(LivePilot()[1000], 0x5A) << "the flight flies the film's pilot";
    EXPECT_EQ(Fly(EndMissionAfterAWhile), 0);
    EXPECT_EQ(LivePilot()[1000], 0x11) << "the live pilot is back once the flight has ended";

    // A quit during the film's flight shuts the task down before its clean-up.
    ASSERT_EQ(QorFlightTask_Init(kCommand, "old.flm"), 1);
    EXPECT_EQ(LivePilot()[1000], 0x5A);
    EXPECT_EQ(QorFlightTask_Shutdown(), 0);
    EXPECT_EQ(LivePilot()[1000], 0x11) << "nothing may save the film's pilot as the player's";

    // A film that does not open leaves the live pilot in place.
    ASSERT_EQ(QorFlightTask_Init(kCommand, "missing.flm"), 0);
    EXPECT_EQ(LivePilot()[1000], 0x11);
    QorFlightTask_Shutdown();

    WriteHostFile(dir.Join("user/new.flm"), FilmBytes(5, 0));
    ASSERT_EQ(QorFlightTask_Init(kCommand, "new.flm"), 1);
    EXPECT_EQ(g_filmHeaderDifficulty, 2);
    EXPECT_EQ(g_filmHeaderCollisionsEnabled, 0);
}

void ReplayAFilmThatNoLongerReads(int frame)
{
    if (frame == 5) {
        g_filmPlaybackMode = 2;  // the player asked to watch it again
        g_filmFile = nullptr;    // and the film can no longer be read
        g_flightMissionEndPending = 1;
    }
}

// What a replay must give back: the game time and the world at the end of every step's work.
struct StepSum {
    uint32_t time;
    uint64_t sum;
    bool operator==(const StepSum &o) const { return time == o.time && sum == o.sum; }
};
std::vector<StepSum> g_stepSums;

// Once per step, after its regions and mission logic.
void NoteStepSum(const char *name)
{
    if (strcmp(name, "Hud_UpdateFlightMessagePanes") == 0) g_stepSums.push_back({g_gameTime, WorldChecksum()});
}

// A flight of the demo escort recorded from its first step, with keys pressed on the way, plays
// back into the same world at every step; out of film it rewinds and plays again from its start
// until the pilot leaves, and once the film has its end marker the marker ends it for good. (The
// marker is added between the two playbacks: Windows lets nobody write to a file the program
// holds open for reading.)
TEST_F(FlightTask, ARecordedDemoFlightPlaysBackIntoTheSameWorld)
{
    QorModernFlightTiming_Configure(1);  // the shipped step of one tick, whatever ran before
    ASSERT_TRUE(UseDemoData());
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_EQ(QorFlightTask_Init(kDemoCommand, nullptr), 1);
    ASSERT_TRUE(StepUntil(QOR_FLIGHT_PHASE_FLIGHT)) << "phase " << g_flightTask.phase;
    ASSERT_EQ(Film_ArmRecording(), 1);
    g_stepSums.clear();
    g_flightTraceHook = NoteStepSum;
    for (int frame = 0; frame < 240; ++frame) {
        static const int keys[] = {SDL_SCANCODE_T, SDL_SCANCODE_9, SDL_SCANCODE_SPACE, SDL_SCANCODE_RIGHTBRACKET};
        if (frame % 40 == 10) input_devices::press_keys({keys[(frame / 40) % 4]});
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
    }
    input_devices::release_keys();
    EXPECT_EQ(g_filmRecording, 2);
    ASSERT_EQ(Film_EndRecording(), 1);
    const std::vector<StepSum> recorded = g_stepSums;
    ASSERT_GT(recorded.size(), 200u);
    g_flightReturnToFrontendRequested = 1;
    g_flightExitRequest = 1;
    Fly(nullptr);
    g_flightReturnToFrontendRequested = 0;

    g_stepSums.clear();
    static size_t steps;
    steps = recorded.size();
    ASSERT_EQ(QorFlightTask_Init(kDemoCommand, FILM_TEMP_PATH), 1);
    Fly([](int) {
        // Twice through the film, then the pilot leaves.
        if (g_stepSums.size() >= 2 * steps) {
            g_flightReturnToFrontendRequested = 1;
            g_flightExitRequest = 1;
        }
    });
    g_flightReturnToFrontendRequested = 0;
    ASSERT_GE(g_stepSums.size(), 2 * steps) << "the film played twice, step for step";
    for (size_t i = 0; i < 2 * steps; ++i)
        ASSERT_TRUE(g_stepSums[i] == recorded[i % steps])
            << "step " << i % steps << " of run " << i / steps + 1 << " at time " << g_stepSums[i].time
            << ", recorded at " << recorded[i % steps].time;

    // The end marker: a step of length 0.
    std::ofstream(dir.Join("user/film/tempfilm.tmp"), std::ios::binary | std::ios::app)
        << std::string(FILM_STEP_HEADER_BYTES, '\0');
    g_stepSums.clear();
    ASSERT_EQ(QorFlightTask_Init(kDemoCommand, FILM_TEMP_PATH), 1);
    EXPECT_EQ(Fly(nullptr), 0);
    g_flightTraceHook = nullptr;
    ASSERT_EQ(g_stepSums.size(), steps) << "the film played once and ended at its marker";
    for (size_t i = 0; i < steps; ++i)
        ASSERT_TRUE(g_stepSums[i] == recorded[i]) << "step " << i << " at time " << g_stepSums[i].time;
    EXPECT_FALSE(File_HasFatalError());
    EXPECT_TRUE(dialogs.boxes.empty()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].message);
}

// A battle-station flight recorded at the classic step rate from its first step, its pilot flying
// to the core room and bringing the core down on the way, plays back under the same hands into the
// same core room, step for step, to the shock wave's end; the film is of the classic version.
TEST_F(FlightTask, AStationFilmOfTheClassicStepRatePlaysBackIntoTheSameCoreRoom)
{
    QorModernFlightTiming_Configure(8);
    ASSERT_TRUE(UseDemoData());
    RosterForTheStation();
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoStation()) << "phase " << g_flightTask.phase;
    ASSERT_EQ(QorModernFlightTiming_IsHighRate(), 0);
    g_stationPilot = StationPilot{};
    int version = 0;
    const std::vector<CoreRoom> recorded = RecordTheStationFilm(&version);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(version, FILM_VERSION) << "a classic film";

    g_stationPilot = StationPilot{};
    PlayTheStationFilm(recorded.size());
    ASSERT_GE(g_stationPilot.noted.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i)
        ASSERT_EQ(g_stationPilot.noted[i], recorded[i]) << "step " << i << " of " << recorded.size();
    EXPECT_FALSE(File_HasFatalError());
}

// Recorded at one tick a step from destruction tick 1,000 on, a film of the station plays back the
// core's drift and tilt, the cylinder's spin and the wave's ring step for step, with the step
// rate's held values (the random drift drawn at the cadence, the remainders) where it began; the
// film is of the high-rate version.
TEST_F(FlightTask, AStationFilmOfTheHighStepRateStartedInTheDestructionReplaysItStepForStep)
{
    QorModernFlightTiming_Configure(1);
    ASSERT_TRUE(UseDemoData());
    RosterForTheStation();
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoStation()) << "phase " << g_flightTask.phase;
    ASSERT_EQ(QorModernFlightTiming_IsHighRate(), 1);
    g_stationPilot = StationPilot{};
    g_flightTraceHook = StationPilotStep;
    for (int frame = 0; frame < 12000 && g_tarnholdReactorDestructionTimer < 1000; ++frame) {
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
    }
    ASSERT_GE(g_tarnholdReactorDestructionTimer, 1000u) << "the core never fell";
    int version = 0;
    const std::vector<CoreRoom> recorded = RecordTheStationFilm(&version);
    ASSERT_FALSE(recorded.empty());
    EXPECT_LE(recorded.front().timer, 1010u) << "recorded from tick 1,000";
    EXPECT_EQ(version, FILM_VERSION_HIGH_RATE);

    g_stationPilot = StationPilot{};
    g_stationPilot.hold_only = 1;
    PlayTheStationFilm(recorded.size());
    const std::vector<CoreRoom> &played = g_stationPilot.noted;
    // The random shake (until 2,100), the fall (from 2,100), the tilt (from 1,900), the core's end
    // (past 2,550) with the rings on their way, and the wave further on.
    for (uint32_t timer : {1100u, 1950u, 2300u, 2560u, 3000u}) {
        SCOPED_TRACE(testing::Message() << "past destruction tick " << timer);
        const CoreRoom *a = FirstPast(recorded, timer), *b = FirstPast(played, timer);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr) << "the playback came that far";
        EXPECT_EQ(a->time, b->time);
        EXPECT_EQ(a->core[0], b->core[0]);
        EXPECT_EQ(a->core[1], b->core[1]);
        EXPECT_EQ(a->core[2], b->core[2]);
        EXPECT_EQ(a->pitch, b->pitch);
        EXPECT_EQ(a->cylinder_yaw, b->cylinder_yaw);
        EXPECT_EQ(a->ring_strength, b->ring_strength);
        EXPECT_EQ(a->world, b->world) << *a << " played as " << *b;
    }
    ASSERT_GE(played.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i)
        ASSERT_EQ(played[i], recorded[i]) << "step " << i << " of " << recorded.size();
    EXPECT_FALSE(File_HasFatalError());
}

// The demo flight's world saved at the start of its flight comes back whole after ten seconds of
// flight: the restored world saves the same bytes and the same checksum as the fresh one.
TEST_F(FlightTask, TheDemoWorldSavedAtTheStartComesBackAfterTenSecondsOfFlight)
{
    QorModernFlightTiming_Configure(1);
    ASSERT_TRUE(UseDemoData());
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_EQ(QorFlightTask_Init(kDemoCommand, nullptr), 1);
    ASSERT_TRUE(StepUntil(QOR_FLIGHT_PHASE_FLIGHT)) << "phase " << g_flightTask.phase;
    EXPECT_EQ(g_worldStateBuffer, nullptr) << "a solo flight keeps no world-state buffers";
    ASSERT_NE(Flight_AllocWorldStateBuffers(), nullptr);
    const int32_t n = Flight_SaveWorldState();
    ASSERT_GT(n, 11570 + 22086);
    const std::vector<uint8_t> start(g_worldStateBuffer, g_worldStateBuffer + n);
    const uint32_t fresh = Flight_ChecksumWorldState(0, 0);
    int live = 0;
    for (int32_t s = 0; s < g_regionObjectSlotEnd; s++) live += g_objectTable[s].objectType != 0;
    EXPECT_GT(live, 3) << "the demo world has its craft";
    for (int frame = 0; frame < 600; ++frame) {
        Step();
        ASSERT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_FLIGHT) << "frame " << frame;
    }
    Flight_SaveWorldState();
    EXPECT_NE(Flight_ChecksumWorldState(0, 0), fresh) << "ten seconds moved the world";
    memcpy(g_worldStateBuffer, start.data(), start.size());
    g_worldStateSize = n;
    ASSERT_EQ(Flight_RestoreWorldState(), 1);
    ASSERT_EQ(Flight_SaveWorldState(), n);
    EXPECT_EQ(Flight_ChecksumWorldState(0, 0), fresh);
    EXPECT_TRUE(std::equal(start.begin(), start.end(), g_worldStateBuffer)) << "byte for byte";
    Flight_FreeWorldStateBuffers();
    g_flightReturnToFrontendRequested = 1;
    g_flightExitRequest = 1;
    Fly(nullptr);
    g_flightReturnToFrontendRequested = 0;
    EXPECT_FALSE(File_HasFatalError());
}

TEST_F(FlightTask, FilmThatFailsToReadEndsInsteadOfReplaying)
{
    WriteHostFile(dir.Join("user/old.flm"), FilmBytes(4, 0));
    ASSERT_EQ(QorFlightTask_Init(kCommand, "old.flm"), 1);
    EXPECT_EQ(QorFlightTask_NextWakeDelayUs(), 0u);
    QorTime_AdvanceHostClock(16667);
    QorFlightTask_Tick();
    EXPECT_EQ(g_flightTask.phase, QOR_FLIGHT_PHASE_LOADING);
    EXPECT_EQ(QorFlightTask_NextWakeDelayUs(), (uint64_t)QOR_FLIGHT_TICK_US);
    EXPECT_EQ(Fly(ReplayAFilmThatNoLongerReads), 0);
    EXPECT_TRUE(phases.count(QOR_FLIGHT_PHASE_CLEANUP));
}

TEST_F(FlightTask, StartFailuresLeaveNothingRunning)
{
    LogCapture log;
    EXPECT_EQ(QorFlightTask_Init("~m.tie~ ~S~ ~Bob~ 0 ~G~ 0", nullptr), 0);
    EXPECT_EQ(log.Count("flight command line has fewer than seven words"), 1);
    EXPECT_FALSE(QorFlightTask_IsActive());
    EXPECT_EQ(g_flightRenderToFrontend, 1);

    EXPECT_EQ(QorFlightTask_Init(nullptr, nullptr), 0);
    WriteHostFile(dir.Join("user/short.flm"), std::string(200, '\0'));
    EXPECT_EQ(QorFlightTask_Init(kCommand, "missing.flm"), 0);
    EXPECT_EQ(QorFlightTask_Init(kCommand, "short.flm"), 0);
    WriteHostFile(dir.Join("user/hard.flm"), FilmBytes(5, 0, 3));
    EXPECT_EQ(QorFlightTask_Init(kCommand, "hard.flm"), 0) << "difficulty 3 is not one of the game's";
    EXPECT_EQ(g_filmPlaybackMode, 0);
    EXPECT_EQ(g_filmFile, nullptr);
    EXPECT_EQ(g_useHardware3D, 0);
    EXPECT_EQ(g_std3DStartupDone, 0) << "the display's 3D device is closed again";
    EXPECT_EQ(g_std3DDeviceOpen, 0);
    EXPECT_EQ(g_flightRenderToFrontend, 1);
    EXPECT_FALSE(QorFlightTask_IsActive());
    EXPECT_EQ(log.Count("the film does not open"), 1);
    EXPECT_EQ(log.Count("the film header does not read"), 1);
    EXPECT_EQ(log.Count("the film is damaged: difficulty 3"), 1);
}

// The program's demo data flies: its first mission loads with the shipped type data, the
// player's craft carries the demo fighter, and a few seconds of flight pass without a fatal
// error until the player leaves.
TEST_F(FlightTask, DemoMissionFliesOnTheDemoData)
{
    ASSERT_TRUE(UseDemoData());
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_EQ(QorFlightTask_Init(kDemoCommand, nullptr), 1);
    ASSERT_TRUE(StepUntil(QOR_FLIGHT_PHASE_FLIGHT)) << "phase " << g_flightTask.phase;
    EXPECT_NE(g_loadedModels[1], 0) << "the player's craft model";
    const PlayerRecord *p = Player_Local();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(Object_LiveCraft(p->craftSlot), nullptr) << "slot " << p->craftSlot << " player " << g_localPlayer;
    EXPECT_EQ(g_objectTable[p->craftSlot].objectType, 1);
    EXPECT_EQ(QorModernFlightTiming_StepTicks(), 1) << "a single-player flight steps as the program asks by default";
    // The projection of the display's mode: at scale 0 every model would shrink to a point.
    EXPECT_EQ(g_projScaleInt, (uint32_t)g_flightProjection.scale);
    EXPECT_FLOAT_EQ(g_projScale, g_flightProjection.scale_f);
    EXPECT_GE(g_projScaleInt, 512u);
    // The hardware HUD's sheet frames it draws each have their texture; the software HUD (the
    // display falls back to it without a 3D device) draws sprites of its group.
    const int hardware = g_useHardware3D;
    static std::set<int32_t> sheet_frames;
    static int untextured, sprites;
    sheet_frames.clear();
    untextured = sprites = 0;
    g_hudArtObserver = [](const HudArtDrawn *art) {
        if (art->how == HUD_ART_SPRITE) sprites++;
        if (art->how != HUD_ART_QUAD || art->type != HUD_TEXTURE_SHEET_TYPE) return;
        sheet_frames.insert(art->frame);
        if (art->frame > g_modelTypeTable[HUD_TEXTURE_SHEET_TYPE].line) untextured++;
    };
    // Glyphs draw from the demo's font textures: a drawn glyph writes its colour into the colour
    // field of the texture it reads, so a marked field that changes shows the text reached them.
    static int frames, font_widths, glyphs_drawn;
    frames = font_widths = glyphs_drawn = 0;
    EXPECT_EQ(Fly([](int frame) {
                  frames = frame;
                  if (frame == 100 && g_flightFontTextures) {
                      font_widths = g_font1Widths['M'] > g_font1Widths[' '];
                      for (int t = 0; t < FLIGHT_FONT_TEXTURES; ++t) g_flightFontTextures[t].unused = 1;
                  }
                  if (frame > 100 && g_flightFontTextures)
                      for (int t = 0; t < FLIGHT_FONT_TEXTURES; ++t)
                          if (g_flightFontTextures[t].unused != 1) glyphs_drawn = 1;
                  if (frame == 300) {
                      g_flightReturnToFrontendRequested = 1;
                      g_flightExitRequest = 1;
                  }
              }),
              2);
    g_flightReturnToFrontendRequested = 0;
    g_hudArtObserver = nullptr;
    EXPECT_GE(frames, 300);
    if (hardware) {
        EXPECT_TRUE(sheet_frames.count(27) && sheet_frames.count(28)) << "the radar frames";
        EXPECT_GT(sheet_frames.size(), 4u);
        EXPECT_EQ(untextured, 0);
        EXPECT_TRUE(font_widths) << "the font's widths come from its glyphs";
        EXPECT_TRUE(glyphs_drawn) << "the flight text drew from the font textures";
    } else {
        EXPECT_GT(sprites, 0);
    }
    EXPECT_FALSE(File_HasFatalError());
    EXPECT_TRUE(dialogs.boxes.empty()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].message);
}

// Without a 3D device the display falls back to the software path at 640 x 480 in mode 0; the
// screen the flight draws follows it, so clearing and drawing stay inside the surface.
TEST_F(FlightTask, WithoutA3DDeviceTheScreenIsTheFallbackDisplay)
{
    const DDDeviceVtbl saved = std3d_recorder::dd_vtbl;
    std3d_recorder::dd_vtbl.QueryInterface = [](DDDevice *, REFIID, void **out) -> HRESULT {
        *out = nullptr;
        return DDERR_GENERIC;
    };
    g_gameConfig.screenres[0] = 2;  // asks for 1,024 x 768
    ASSERT_TRUE(UseDemoData());
    ASSERT_EQ(QorFlightTask_Init(kDemoCommand, nullptr), 1);
    const bool flying = StepUntil(QOR_FLIGHT_PHASE_SYNC);
    std3d_recorder::dd_vtbl = saved;
    ASSERT_TRUE(flying) << "phase " << g_flightTask.phase;
    EXPECT_EQ(g_useHardware3D, 0);
    EXPECT_EQ(g_flightDisplayWidth, 640);
    EXPECT_EQ(g_screenWidth, 640);
    EXPECT_EQ(g_screenHeight, 480);
    EXPECT_EQ(g_flightProjection.width, 640) << "the projection of mode 0";
    EXPECT_EQ(g_projScaleInt, 512u);
    EXPECT_FLOAT_EQ(g_projScale, 512.0f);
    memset(&g_gameConfig, 0, sizeof g_gameConfig);
}

// The flight projects with its resolution's own scale, whether a room's model preview ran
// before it (which leaves its own) or nothing did (which leaves none): the stars spread over the
// screen instead of all falling on its centre.
TEST_F(FlightTask, TheFlightProjectsWithItsOwnScaleWhateverRanBefore)
{
    const struct {
        uint32_t left_scale;
        uint16_t left_aspect;
    } cases[] = {{0, 0}, {512, 9}};
    for (const auto &c : cases) {
        g_projScaleInt = c.left_scale;
        g_projScale = (float)c.left_scale;
        g_projAspectY = c.left_aspect;
        g_gameConfig.screenres[0] = 2;
        ASSERT_TRUE(UseDemoData());
        velmora_test::ScriptedDialogs dialogs;
        ASSERT_EQ(QorFlightTask_Init(kDemoCommand, nullptr), 1);
        ASSERT_TRUE(StepUntil(QOR_FLIGHT_PHASE_FLIGHT)) << "phase " << g_flightTask.phase;
        Step();
        const QorFlightProjection *want = QorFlightTask_ProjectionForMode(g_flightResolutionMode);
        EXPECT_EQ(g_projScaleInt, (uint32_t)want->scale) << c.left_scale;
        EXPECT_EQ(g_projScale, want->scale_f);
        EXPECT_EQ(g_projAspectY, 0);
        std::set<int32_t> columns;
        const int32_t visible = FlightStarfield_BuildHyperspaceStreaks();
        for (int32_t i = 0; i < visible; ++i) columns.insert(g_hyperspaceStarStreaks[i].screenX / 16);
        EXPECT_GT(columns.size(), 20u) << "the visible stars spread over the screen";
        g_flightReturnToFrontendRequested = 1;
        g_flightExitRequest = 1;
        Fly(nullptr);
        g_flightReturnToFrontendRequested = 0;
        memset(&g_gameConfig, 0, sizeof g_gameConfig);
    }
}

TEST_F(FlightTask, MissingPaletteIsFatalAndEndsTheTask)
{
    std::filesystem::remove(dir.Join("game/newpal.act"));
    ASSERT_EQ(QorFlightTask_Init(kCommand, nullptr), 1);
    velmora_test::ScriptedDialogs dialogs;
    dialogs.PushButton(0);
    QorTime_AdvanceHostClock(16667);
    QorFlightTask_Tick();
    EXPECT_TRUE(File_HasFatalError());
    EXPECT_TRUE(QorFlightTask_IsComplete());
    EXPECT_NE(File_ExitCodeForFatal(File_GetFatalExitCode()) & 0xFF, 0);
}

// Where a flight starts, by the sentence that rules it: in space with more than one player; for
// a briefing-room mission when the current mission is 50 or 51; in the obstacle course with a
// fixed challenge; in any other single-player mission unless its kind is 5, 6 or 7; in kind 5;
// during film playback. Everything else begins in the hangar loop. Per row the kinds 0 to 7,
// S space and H hangar.
TEST(FlightTaskStart, SpaceOrTheHangarLoop)
{
    struct Case {
        int32_t players;
        int briefing_room;
        int32_t mission;
        int course, fixed_challenge, film;
        const char *kinds;
    } cases[] = {
        {1, 0, 7, 0, 0, 0, "SSSSSSHH"},  {2, 0, 7, 0, 0, 0, "SSSSSSSS"},  {1, 1, 7, 0, 0, 0, "HHHHHSHH"},
        {2, 1, 7, 0, 0, 0, "SSSSSSSS"},  {1, 1, 50, 0, 0, 0, "SSSSSSSS"}, {1, 1, 51, 0, 0, 0, "SSSSSSSS"},
        {1, 0, 50, 0, 0, 0, "SSSSSSHH"}, {1, 0, 51, 0, 0, 0, "SSSSSSHH"}, {1, 0, 7, 1, 0, 0, "HHHHHSHH"},
        {1, 0, 7, 1, 1, 0, "SSSSSSSS"},  {2, 0, 7, 1, 0, 0, "SSSSSSSS"},  {1, 0, 7, 0, 1, 0, "SSSSSSHH"},
        {1, 1, 7, 1, 0, 0, "HHHHHSHH"},  {1, 1, 50, 1, 0, 0, "SSSSSSSS"}, {1, 0, 7, 0, 0, 1, "SSSSSSSS"},
        {1, 1, 7, 0, 0, 1, "SSSSSSSS"},  {1, 0, 7, 1, 0, 1, "SSSSSSSS"},
    };
    static PilotRecord pilot;
    for (const Case &c : cases) {
        memset(&pilot, 0, sizeof pilot);
        const int32_t mode = c.course ? 1 : 0;  // the obstacle course is mission mode 1
        Pilot_SetInt(&pilot, PILOT_OFFSET_CURRENT_MODE, mode);
        Pilot_SetInt(&pilot, PILOT_OFFSET_MODE_MISSIONS + 4 * mode, c.mission);
        Pilot_SetInt(&pilot, PILOT_OFFSET_TOUR_FLAG, c.briefing_room);
        Pilot_SetInt(&pilot, PILOT_OFFSET_BATTLE_OFFSET, c.fixed_challenge ? 3 : -1);
        std::string got;
        for (int32_t kind = 0; kind < 8; kind++)
            got += QorFlightTask_StartsInSpace(c.players, &pilot, c.course, kind, c.film ? 2 : 0) ? 'S' : 'H';
        EXPECT_EQ(got, c.kinds) << "players " << c.players << " briefing room " << c.briefing_room << " mission "
                                << c.mission << " course " << c.course << " fixed " << c.fixed_challenge << " film "
                                << c.film;
    }
}

TEST(FlightTaskExitCode, FatalCodesNeverReadAsSuccess)
{
    const struct {
        int32_t code, expected;
    } cases[] = {{3, 3}, {-1, -1}, {255, 255}, {0, 1}, {-256, 1}, {512, 1}};
    for (const auto &c : cases) EXPECT_EQ(File_ExitCodeForFatal(c.code), c.expected) << c.code;
}

TEST(FlightCommandLine, WordsQuotingAndSwitches)
{
    QorFlightCommand cmd;
    char error[128];
    ASSERT_TRUE(QorFlightTask_ParseCommandLine("~missions\\a b.tie~ ~My Game~ ~nosfx~ 2 ~G~ 0 4 nopageflip", &cmd,
                                               error, sizeof error));
    EXPECT_STREQ(cmd.mission_path, "missions\\a b.tie");
    EXPECT_STREQ(cmd.session_name, "My Game");
    EXPECT_STREQ(cmd.pilot_name, "nosfx");
    EXPECT_STREQ(cmd.local_player, "2");
    EXPECT_STREQ(cmd.player_count, "4");
    EXPECT_EQ(cmd.no_sfx, 0);  // a pilot named like a switch turns nothing off
    EXPECT_EQ(cmd.page_flip, 0);
    EXPECT_EQ(cmd.fullscreen, -1);

    ASSERT_TRUE(QorFlightTask_ParseCommandLine("m  p 0 g 0 1 nosfx novoice nodinput fullscreen pageflip", &cmd, error,
                                               sizeof error));
    EXPECT_STREQ(cmd.session_name, "");  // two blanks give an empty word
    EXPECT_STREQ(cmd.pilot_name, "p");
    EXPECT_EQ(cmd.no_sfx, 1);
    EXPECT_EQ(cmd.no_voice, 1);
    EXPECT_EQ(cmd.no_dinput, 1);
    EXPECT_EQ(cmd.no_music, 0);
    EXPECT_EQ(cmd.fullscreen, 1);
    EXPECT_EQ(cmd.page_flip, 1);

    EXPECT_FALSE(QorFlightTask_ParseCommandLine("~a b c d e f g~", &cmd, error, sizeof error));
    EXPECT_STREQ(error, "flight command line has fewer than seven words");
    EXPECT_FALSE(QorFlightTask_ParseCommandLine(std::string(300, 'x').append(" s p 0 g 0 1").c_str(), &cmd, error,
                                                sizeof error));
}

TEST(FlightSettings, GameSettingsMapToTheFlight)
{
    memset(&g_gameConfig, 0, sizeof g_gameConfig);
    g_gameConfig.brightness[1] = 3;
    g_gameConfig.lod[1] = 20;
    g_gameConfig.mipmap[1] = 19;
    g_gameConfig.stardensity[1] = 1;
    g_gameConfig.textureres[1] = 7;
    g_gameConfig.explosion_res[1] = 1;
    g_gameConfig.screenres[1] = 9;
    QorFlightTask_ApplySettings(1);
    EXPECT_EQ(g_flightSettings.brightness_q8, 448);
    EXPECT_FLOAT_EQ(g_flightSettings.lod_scale, 0.4f);
    EXPECT_NEAR(g_flightSettings.mip_lod_scale, 2.0f - 19 * 0.052631579f * 2, 1e-5);
    EXPECT_EQ(g_flightSettings.star_divisor, 2);
    EXPECT_EQ(g_flightSettings.texture_res, 2);
    EXPECT_EQ(g_flightSettings.explosion_res, 1);
    EXPECT_EQ(g_flightSettings.resolution_mode, 0);

    g_gameConfig.brightness[0] = 9;
    g_gameConfig.lod[0] = 0;
    g_gameConfig.stardensity[0] = 5;  // other values leave it as it was
    g_gameConfig.screenres[0] = 2;
    QorFlightTask_ApplySettings(0);
    EXPECT_EQ(g_flightSettings.brightness_q8, 704);
    EXPECT_NEAR(g_flightSettings.lod_scale, 1.0f / (5 * 0.039999999f * 2), 1e-5);
    EXPECT_TRUE(isinf(g_flightSettings.mip_lod_scale));
    EXPECT_EQ(g_flightSettings.star_divisor, 2);
    EXPECT_EQ(g_flightSettings.resolution_mode, 2);
    const QorFlightProjection *p = QorFlightTask_ProjectionForMode(2);
    EXPECT_EQ(p->width, 1024);
    EXPECT_EQ(p->scale, 819);
    EXPECT_EQ(p->half_scale, 409);
    EXPECT_FLOAT_EQ(p->hud_scale, 1.28f);
    EXPECT_EQ(QorFlightTask_ProjectionForMode(6)->width, 640);
}

}  // namespace

namespace {
// The demo tour's first mission, on a pilot set up as the front end sets it up (one mission region
// and the hangar's), up to the flight.
class DemoTour : public FlightTask {
   protected:
    bool FlyDemoTour()
    {
        // The shipped flight step of one tick, whatever an earlier test configured.
        QorModernFlightTiming_Configure(1);
        if (!UseDemoData()) return false;
        SetPilotRegions(3);  // the convoy's region, Kessin depot's and the hangar's, as the front end counts them
        if (QorFlightTask_Init(kDemoCommand, nullptr) != 1) return false;
        return StepUntil(QOR_FLIGHT_PHASE_FLIGHT);
    }
    // The tour flown for a second; the slot of its corvette, the Vigil, or -1 without one.
    int32_t FlyDemoTourToTheVigil()
    {
        if (!FlyDemoTour()) return -1;
        for (int frame = 0; frame < 60; ++frame) Step();
        return velmora_test::FindFlyingCraftOfType(7);
    }
    static int Seconds(void) { return g_missionElapsedClock.minutes * 60 + g_missionElapsedClock.seconds; }
    // Whether a raider of the waves flies, out of its hyperspace arrival.
    static bool RaidersFly(void)
    {
        for (int32_t i = g_activeRegionObjectSlotStart; i < g_activeRegionCraftObjectSlotEnd; ++i) {
            const CraftRecord *c = Object_LiveCraft(i);
            if (c && g_objectTable[i].flightGroup == 2 && c->state == 0) return true;
        }
        return false;
    }
    // Asks the flight back to the front end and runs it out.
    void EndFlight()
    {
        g_flightReturnToFrontendRequested = 1;
        g_flightExitRequest = 1;
        for (int frame = 0; frame < 600 && !QorFlightTask_IsComplete(); ++frame) Step();
        QorFlightTask_Shutdown();
        g_flightReturnToFrontendRequested = 0;
    }
};

// The raiders come out of hyperspace on their arrival delay, while the special
// object behaviour keeps its own countdown running, and fly on from there; the arrival reports
// count each wave's craft.
TEST_F(DemoTour, TheRaidersComeOnTime)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoTour());
    ASSERT_GE(g_missionHeader.flightGroupCount, 3) << "Alpha, the Mule and the raiders";
    const int raiders = 2;
    // The arrival reports, as the ready pane queues them: each counts the craft of its wave.
    char reason[256] = "";
    ASSERT_EQ(StringTable_LoadGameStrings(reason, sizeof reason), 0) << reason;
    std::set<std::string> reports;
    for (int frame = 0; frame < 60 * 60 && Seconds() < 30 && !QorFlightTask_IsComplete(); ++frame) {
        Step();
        for (int32_t k = 0; k <= g_readyMessageQueueCount && k < READY_QUEUE_RECORDS; ++k) {
            std::string text;
            for (const char *c = g_readyMessagePaneQueue[k].text; *c; ++c)
                if ((unsigned char)*c >= ' ') text += *c;
            if (text.find("arriving") != std::string::npos) reports.insert(text);
        }
    }
    ASSERT_GE(Seconds(), 30) << "the mission clock did not reach 30 seconds";
    EXPECT_EQ(g_missionFgStats[raiders].arrived, 1) << "the raiders' 20-second delay had not run out at 30 s";
    StringTable_FreeGameStrings();
    std::string seen;
    for (const std::string &r : reports) seen += "'" + r + "' ";
    EXPECT_NE(seen.find("'2 Corsair raiders arriving at "), std::string::npos) << seen;
    EXPECT_NE(seen.find("'Friendly 2 Kestrel fighter Beta arriving at "), std::string::npos) << seen;
    int32_t slot = -1;
    for (int32_t i = 0; i < g_regionObjectSlotEnd && slot < 0; ++i)
        if (g_objectTable[i].objectType && g_objectTable[i].flightGroup == raiders && g_objectTable[i].mobileObject)
            slot = i;
    ASSERT_GE(slot, 0) << "no raider in the object table";
    const int32_t x = g_objectTable[slot].worldX, y = g_objectTable[slot].worldY;
    for (int frame = 0; frame < 60; ++frame) Step();
    EXPECT_TRUE(g_objectTable[slot].worldX != x || g_objectTable[slot].worldY != y) << "the raider stands still";
    EXPECT_EQ(g_missionFlightRuntimeState.goalCategoryState[0][0], 0) << "the fleet has not won yet";
    EndFlight();
}
}  // namespace

namespace {
// With the raiders in, the target keys step through every craft of the flight in both
// directions, and the radar shows them with the target's marker.
TEST_F(DemoTour, TheTargetKeysAndTheRadarFindTheFleetAndTheRaiders)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoTour());
    // Until the raiders fly out of their hyperspace arrival, which is over some 24 seconds in.
    for (int frame = 0; frame < 60 * 60 && Seconds() < 40 && !RaidersFly() && !QorFlightTask_IsComplete(); ++frame)
        Step();
    ASSERT_TRUE(RaidersFly()) << "no raider flew out of hyperspace within 40 seconds";
    char reason[256] = "";
    ASSERT_EQ(StringTable_LoadGameStrings(reason, sizeof reason), 0) << reason;
    PlayerRecord *p = &g_players[0];
    std::string description, wingman;
    for (const uint16_t key : {(uint16_t)'t', (uint16_t)'y'}) {
        std::set<int> groups;
        p->target = -1;
        // Enough presses to pass every craft of the convoy's region once, buoys and wingmen included.
        for (int press = 0; press < 24; ++press) {
            g_currentActionKey = key;
            Flight_ProcessPlayerActions(0);
            g_currentActionKey = 0;
            ASSERT_GE(+p->target, 0) << "key " << (char)key << " press " << press << " found no target";
            const ObjectSlot *o = &g_objectTable[+p->target];
            ASSERT_NE(o->objectType, 0) << (char)key;
            groups.insert(o->flightGroup);
            if (o->flightGroup == 2 && description.empty()) {
                msg_BuildTargetDescription(+p->target, 0, 1, 0);
                description = g_flightGroupMessagePane.text;
            }
            if (o->flightGroup == 0 && +p->target != p->craftSlot && wingman.empty()) {
                msg_BuildTargetDescription(+p->target, 0, 1, 0);
                wingman = g_flightGroupMessagePane.text;
            }
        }
        for (const int group : {0, 1, 2})
            EXPECT_TRUE(groups.count(group)) << (char)key << " never reached group " << group;
    }
    Step();
    EXPECT_GT(g_radarForeBlipCount + g_radarAftBlipCount, 1) << "the radar shows no craft";
    EXPECT_NE(g_radarTargetMarkerDrawX, 0xFFFF) << "no target marker on the radar";
    // The description of a raider says what it is and what the mission wants of it.
    EXPECT_NE(description.find("Corsair Raider hostile: an enemy craft [a mission target"), std::string::npos)
        << description;
    // A craft of the player's own group has no relation word, and no gap where it would be.
    EXPECT_NE(wingman.find("Kestrel Alpha 1: a wingman"), std::string::npos) << wingman;
    StringTable_FreeGameStrings();
    EndFlight();
}
}  // namespace

namespace {
std::vector<int32_t> g_demoFighterCalls;  // the fighter warnings' calls the radio was asked for
void NoteFighterCall(int32_t, int32_t, int32_t category, int32_t variant, int32_t, int32_t)
{
    if (category == 25) g_demoFighterCalls.push_back(variant);
}

// The music follows the raiders: once the scout, which Alpha's wingmen leave to the player, is
// shot the music waits, until the raiders come out of hyperspace; then it fights as they close. The radio calls out a
// raider on the player's tail. The music engine is not started here, so the choice is read from its state.
TEST_F(DemoTour, TheMusicAndTheRadioFollowTheRaiders)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoTour());
    g_musicInitialized = 1;
    g_gameConfig.music = 1;
    g_demoFighterCalls.clear();
    g_fsfxSpeakOrderAckObserver = NoteFighterCall;
    const int raiders = 2;
    std::vector<int32_t> states;
    int32_t at_arrival = -1;
    bool fight_after = false;
    for (int frame = 0; frame < 60 * 60 && Seconds() < 45 && !QorFlightTask_IsComplete(); ++frame) {
        Step();
        if (frame == 2 * 60) {
            // The scout shot once the music has seen it close.
            int32_t scout = -1;
            for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd && scout < 0; ++s)
                if (g_objectTable[s].objectType && g_objectTable[s].mobileObject && g_objectTable[s].flightGroup == 7)
                    scout = s;
            ASSERT_GE(scout, 0) << "no scout in the flight";
            ASSERT_TRUE(velmora_test::DestroyCraft(scout)) << "the scout outlived every hit";
        }
        int32_t flying = -1;
        for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd && flying < 0; ++s) {
            const ObjectSlot *o = &g_objectTable[s];
            const CraftRecord *c = o->objectType && o->mobileObject ? o->mobileObject->craft : nullptr;
            if (o->flightGroup == raiders && c && c->state == 0 && o->mobileObject->motionClass == 0) flying = s;
        }
        if (at_arrival < 0 && flying >= 0) {
            // The first raider out of hyperspace comes up on the player's tail, nose on it, hunting it.
            const int32_t own = g_players[0].craftSlot & 0xFFFF;
            ObjectSlot *me = &g_objectTable[own], *r = &g_objectTable[flying];
            FVIEW_RefreshObjectFrame(own);
            const int16_t *ahead = me->mobileObject->axes[OBJECT_AXIS_FORWARD];
            r->worldX = me->worldX - ahead[0] / 8, r->worldY = me->worldY - ahead[1] / 8;
            r->worldZ = me->worldZ - ahead[2] / 8;
            r->yaw = me->yaw, r->pitch = me->pitch, r->roll = me->roll;
            r->mobileObject->orientDirty = r->mobileObject->moveDirDirty = 1;
            r->mobileObject->craft->ai.target = (uint16_t)own;
        }
        if (at_arrival < 0 && flying >= 0) at_arrival = g_currentMusicState;
        if (at_arrival >= 0)
            for (int32_t st : {1110, 1125, 1130, 1135, 1145}) fight_after |= g_currentMusicState == st;
        if (states.empty() || states.back() != g_currentMusicState) states.push_back(g_currentMusicState);
    }
    g_fsfxSpeakOrderAckObserver = nullptr;
    g_musicInitialized = 0;
    std::string seen;
    for (int32_t st : states) seen += std::to_string(st) + " ";
    EXPECT_EQ(at_arrival, 1106) << "the wait piece as the raiders come: " << seen;
    EXPECT_TRUE(fight_after) << "conflict, panic or climax as they close: " << seen;
    std::string calls;
    for (int32_t c : g_demoFighterCalls) calls += std::to_string(c) + " ";
    EXPECT_NE(std::find(g_demoFighterCalls.begin(), g_demoFighterCalls.end(), 1), g_demoFighterCalls.end())
        << "no raider called on the player's tail; calls: " << calls;
    EndFlight();
}

// While the options dialog stays open over the flight no key reaches it and no step runs: the
// game time and every craft stand still. Closing it goes back to the flight.
TEST_F(DemoTour, AnOpenOptionsDialogHoldsTheWorld)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoTour());
    for (int frame = 0; frame < 60 * 15 && Seconds() < 12 && !QorFlightTask_IsComplete(); ++frame) Step();
    ASSERT_GE(Seconds(), 12);
    int32_t mover = -1;
    for (int32_t s = 0; s < g_regionObjectSlotEnd && mover < 0; ++s)
        if (g_objectTable[s].objectType && g_objectTable[s].flightGroup == 2 && g_objectTable[s].mobileObject)
            mover = s;
    ASSERT_GE(mover, 0) << "no raider in the world";
    const uint32_t time = g_gameTime;
    const int32_t x = g_objectTable[mover].worldX, y = g_objectTable[mover].worldY;
    g_flightOptionsModalOldConfig = g_gameConfig;
    g_flightOptionsModalPending = 1;
    g_flightOptionsModalPlayerIdx = g_localPlayer;
    int open_frames = 0;
    EXPECT_TRUE(velmora_test::RunDatapad(
        velmora_test::DATAPAD_CLOSES,
        [&] {
            g_actionKey = 'q';
            Step();
            if (!g_flightOptionsModalPending) return;
            ++open_frames;
            EXPECT_EQ(g_actionKey, 0) << "no key reaches the flight";
            EXPECT_EQ(g_gameTime, time) << "no step runs";
            EXPECT_EQ(g_objectTable[mover].worldX, x);
            EXPECT_EQ(g_objectTable[mover].worldY, y);
        },
        [] { return !g_flightOptionsModalPending; }))
        << "Escape closes the datapad";
    EXPECT_GT(open_frames, 0);
    EXPECT_EQ(g_flightReturnToFrontendRequested, 0) << "back to the flight";
    for (int frame = 0; frame < 30; ++frame) Step();
    EXPECT_GT(g_gameTime, time) << "the flight goes on";
    EndFlight();
}
}  // namespace

namespace {
// The escort is won once both raider waves and their Marauder are destroyed; ten seconds later
// the flight ends by itself.
TEST_F(DemoTour, TheFlightEndsTenSecondsAfterTheLastRaiderIsDestroyed)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoTour());
    int won_at = -1, ended_at = -1;
    for (int frame = 0; frame < 60 * 240 && ended_at < 0; ++frame) {
        Step();
        if (QorFlightTask_IsComplete() || g_flightMissionEndPending) ended_at = Seconds();
        if (frame % 30) continue;
        // The raiders fall as soon as they are in the world.
        for (int32_t s = 0; s < g_regionObjectSlotEnd; ++s) {
            ObjectSlot *o = &g_objectTable[s];
            if (!o->objectType || !o->mobileObject || !o->mobileObject->craft) continue;
            if (o->flightGroup != 2 && o->flightGroup != 3) continue;
            Mission_RecordCraftOutcome(s, o->flightGroup, 2);
            o->objectType = 0;
        }
        if (won_at < 0 && g_missionFlightRuntimeState.goalCategoryState[0][0] == 1) won_at = Seconds();
    }
    ASSERT_GE(won_at, 0) << "the fleet never won";
    EXPECT_GT(won_at, 28) << "the Marauder comes 20 seconds after the first raiders, who come 8 seconds in";
    ASSERT_GE(ended_at, 0) << "the flight did not end after the win";
    EXPECT_LE(ended_at - won_at, 12);
    EXPECT_EQ(g_missionFlightRuntimeState.goalCategoryState[0][1], 0) << "the Mule was never lost";
    for (int frame = 0; frame < 2000 && !QorFlightTask_IsComplete(); ++frame) Step();
    QorFlightTask_Shutdown();
}
}  // namespace

namespace {
// What a flight of the demo escort shows of its fight, gathered step by step.
struct EscortFight {
    int wingman_shots = 0, raider_shots = 0;
    double wingman_closest = 1e18, raider_closest = 1e18;
    int mule_waypoint = 0, mule_slot = -1;
    int32_t mule_start[3] = {};
    double mule_travel = 0;
};

double Distance(const ObjectSlot *a, const ObjectSlot *b)
{
    const double dx = (double)a->worldX - b->worldX, dy = (double)a->worldY - b->worldY,
                 dz = (double)a->worldZ - b->worldZ;
    return sqrt(dx * dx + dy * dy + dz * dz);
}

const CraftRecord *FlyingCraft(const ObjectSlot *o)
{
    const CraftRecord *c = o->objectType && o->mobileObject ? o->mobileObject->craft : nullptr;
    return c && c->state == 0 && o->mobileObject->motionClass == 0 ? c : nullptr;
}

void WatchEscort(EscortFight *f)
{
    const int alpha = 0, mule = 1, raiders = 2, marauder = 3, beta = 8;
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s) {
        const ObjectSlot *o = &g_objectTable[s];
        const CraftRecord *c = FlyingCraft(o);
        if (!c) continue;
        const int raider = o->flightGroup == raiders || o->flightGroup == marauder;
        const int wingman = (o->flightGroup == alpha || o->flightGroup == beta) && o->ownerPlayer == -1;
        if (o->flightGroup == mule) {
            if (f->mule_slot < 0) {
                f->mule_slot = s;
                f->mule_start[0] = o->worldX, f->mule_start[1] = o->worldY, f->mule_start[2] = o->worldZ;
            }
            if (c->ai.waypointIndex > f->mule_waypoint) f->mule_waypoint = c->ai.waypointIndex;
            const double dx = (double)o->worldX - f->mule_start[0], dy = (double)o->worldY - f->mule_start[1];
            f->mule_travel = sqrt(dx * dx + dy * dy);
        }
        if (!raider && !wingman) continue;
        if (wingman && c->laserShots > f->wingman_shots) f->wingman_shots = c->laserShots;
        if (raider) f->raider_shots = c->laserShots > f->raider_shots ? c->laserShots : f->raider_shots;
        // The nearest enemy craft in flight.
        for (int32_t e = g_activeRegionObjectSlotStart; e < g_activeRegionCraftObjectSlotEnd; ++e) {
            const ObjectSlot *other = &g_objectTable[e];
            // The fleet's fighters and the Mule against the waves' raiders.
            if (e == s || !FlyingCraft(other) || (other->flightGroup > 3 && other->flightGroup != beta)) continue;
            const int fleet = other->flightGroup < raiders || other->flightGroup == beta;
            const int enemy = raider ? fleet : !fleet;
            if (!enemy) continue;
            double &closest = raider ? f->raider_closest : f->wingman_closest;
            const double d = Distance(o, other);
            if (d < closest) closest = d;
        }
    }
}

// Nobody touches the controls: Beta's computer wingmen, the Warden and the raiders fight it out
// on their own while the Mule flies its course, and the goals end it. Five minutes of the
// mission clock are the deadline.
TEST_F(DemoTour, TheEscortIsFoughtToItsEndWithoutThePlayer)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(FlyDemoTour());
    EscortFight f;
    int won_at = -1, lost_at = -1, ended_at = -1;
    bool bursts_checked = false;
    for (int frame = 0; frame < 60 * 330 && Seconds() < 300 && ended_at < 0; ++frame) {
        Step();
        if (QorFlightTask_IsComplete() || g_flightMissionEndPending) {
            ended_at = Seconds();
            break;
        }
        if (g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT) continue;
        if (!bursts_checked) {
            // A destroyed craft's burst has frames to show.
            for (int type = 264; type <= 269; ++type)
                EXPECT_TRUE(g_modelTypeTable[type].frames && g_modelTypeTable[type].line >= 4) << type;
            bursts_checked = true;
        }
        WatchEscort(&f);
        if (won_at < 0 && g_missionFlightRuntimeState.goalCategoryState[0][0] == 1) won_at = Seconds();
        if (lost_at < 0 && g_missionFlightRuntimeState.goalCategoryState[0][1] != 0) lost_at = Seconds();
    }
    EXPECT_GT(f.wingman_shots, 0) << "no wingman ever fired";
    EXPECT_GT(f.raider_shots, 0) << "no raider ever fired";
    // Beta's veterans fire from 9,000 to 15,000 units, well inside their guns' reach.
    EXPECT_LT(f.wingman_closest, 16384.0) << "no wingman ever closed in on a raider";
    EXPECT_LT(f.raider_closest, 16384.0) << "no raider ever closed in on the fleet";
    ASSERT_GE(f.mule_slot, 0) << "no Mule in the world";
    // The fight is over in well under a minute, while the Mule makes for its second waypoint.
    EXPECT_GE(f.mule_waypoint, 1) << "the Mule did not fly on past its first waypoint";
    EXPECT_GT(f.mule_travel, 40000.0) << "the Mule stayed near its start";
    const int destroyed = g_missionFgStats[2].outcomeCount[CRAFT_OUTCOME_DESTROYED] +
                          g_missionFgStats[3].outcomeCount[CRAFT_OUTCOME_DESTROYED];
    EXPECT_GE(destroyed, 1) << "no raider was destroyed";
    ASSERT_TRUE(won_at >= 0 || lost_at >= 0) << "neither won nor lost within five minutes of the mission clock";
    printf("the escort: won at %d s, lost at %d s of the mission clock\n", won_at, lost_at);
    if (won_at >= 0) {
        EXPECT_EQ(destroyed, 3) << "the fleet won with raiders left";
        // Beta and the Vigil take the waves and the Marauder (who comes 28 s in) within a minute
        // when they go for the raiders their orders name.
        EXPECT_LE(won_at, 60) << "the fight went on past a minute of the mission clock";
        for (int frame = 0; frame < 60 * 15 && ended_at < 0; ++frame) {
            Step();
            if (QorFlightTask_IsComplete() || g_flightMissionEndPending) ended_at = Seconds();
        }
        ASSERT_GE(ended_at, 0) << "the flight did not end after the win";
        EXPECT_LE(ended_at - won_at, 12);
        // The bursts of the destroyed raiders have burnt out and left their craft slots.
        ASSERT_FALSE(QorFlightTask_IsComplete());
        int bursts = 0;
        for (int32_t s = g_activeRegionObjectSlotStart; s < g_activeRegionCraftObjectSlotEnd; ++s)
            bursts += g_objectTable[s].objectType >= 264 && g_objectTable[s].objectType <= 269;
        EXPECT_EQ(bursts, 0) << "explosions that never end";
    }
    for (int frame = 0; frame < 2000 && !QorFlightTask_IsComplete(); ++frame) Step();
    QorFlightTask_Shutdown();
}
}  // namespace

namespace {
// The Vigil, the escort's corvette, destroyed a second into the flight: at the end of its death
// throes it breaks into rubble drawn in its own hull texture; the pieces fly off tumbling, and at
// the end of their lives every large piece breaks up again into pieces of its own and every small
// one is gone.
TEST_F(DemoTour, ADestroyedCorvetteBreaksIntoRubbleThatTumblesAndBreaksUpAgain)
{
    enum { CORVETTE = 7 };
    velmora_test::ScriptedDialogs dialogs;
    const int32_t vigil = FlyDemoTourToTheVigil();
    ASSERT_GE(vigil, 0) << "no corvette in the escort";
    const int32_t density = std::min<int32_t>(g_gameConfig.debris_density[0], RUBBLE_DENSITY_MAX);
    EXPECT_EQ(g_debrisDensityLevel, density) << "the settings' one-player density";
    ASSERT_GT(density, 3) << "these settings throw a piece or more from every mesh";
    ASSERT_TRUE(velmora_test::DestroyCraft(vigil)) << "the corvette outlived every hit";
    std::vector<int32_t> first;
    // Its death throes last 5 to 12 seconds.
    for (int frame = 0; frame < 60 * 15 && first.empty() && g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT; ++frame) {
        Step();
        first = velmora_test::RubbleSlots();
    }
    ASSERT_FALSE(first.empty()) << "the corvette never broke up";
    EXPECT_NE(g_objectTable[vigil].objectType, CORVETTE) << "the hull itself went up";
    EXPECT_GE(first.size(), (size_t)ModelMesh_GetCount(CORVETTE)) << "pieces of every mesh";
    struct Seen {
        int32_t x, y, z;
        int16_t spin;
        uint16_t type;
    };
    std::map<int32_t, Seen> seen;
    for (int32_t s : first) {
        const ObjectSlot *o = &g_objectTable[s];
        EXPECT_EQ(o->mobileObject->ownerSlot, vigil);
        EXPECT_EQ(o->mobileObject->originType, CORVETTE);
        const int32_t t = -2 - (int16_t)o->signature;
        ASSERT_TRUE(t >= 0 && t < MODEL_TEXTURE_OVERRIDE_SLOTS) << "piece " << s << " has no texture slot";
        EXPECT_EQ(g_modelTextureOverrideSlots[t].object_type, CORVETTE) << "drawn in the corvette's hull texture";
        EXPECT_NE(g_modelTextureOverrideSlots[t].texture, nullptr);
        seen[s] = {o->worldX, o->worldY, o->worldZ, o->mobileObject->spinAngle, o->objectType};
    }
    for (int frame = 0; frame < 30; ++frame) Step();
    size_t tumbling = 0;
    for (const auto &[s, was] : seen) {
        const ObjectSlot *o = &g_objectTable[s];
        ASSERT_EQ(o->objectType, was.type) << "piece " << s << " ended within half a second";
        EXPECT_TRUE(o->worldX != was.x || o->worldY != was.y || o->worldZ != was.z) << "piece " << s << " stands still";
        // The spin turns a piece by its rate per game second, cut to whole units each step: a
        // rate too slow to give one unit in a step keeps the piece's angle.
        const MobileObject *m = o->mobileObject;
        tumbling += m->spinAngle != was.spin;
        if (abs(m->spinRate) * (int32_t)g_elapsedTicks >= 236) {
            EXPECT_NE(m->spinAngle, was.spin) << "piece " << s << " does not tumble at rate " << m->spinRate;
        }
    }
    EXPECT_GT(tumbling, seen.size() / 2) << "most pieces tumble";
    // Each piece lives 8 to 40 seconds.
    int broke = 0, vanished = 0;
    for (int frame = 0; frame < 60 * 45 && !seen.empty() && g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT; ++frame) {
        Step();
        for (auto it = seen.begin(); it != seen.end();) {
            const ObjectSlot *o = &g_objectTable[it->first];
            if (velmora_test::IsRubble(o) && o->mobileObject->ownerSlot == vigil) {
                ++it;
                continue;
            }
            int children = 0;
            for (int32_t c : velmora_test::RubbleSlots()) {
                const MobileObject *m = g_objectTable[c].mobileObject;
                if (m->ownerSlot != it->first || m->originType != it->second.type) continue;
                ++children;
                EXPECT_LT(m->lifetime, 472u + 944u) << "a piece of a piece lives 2 to 6 seconds";
                EXPECT_GE(m->speed, 96 + 32) << "and flies faster";
            }
            const int small = g_rubbleModelIsSmall[it->second.type - RUBBLE_FIRST_TYPE];
            EXPECT_EQ(children > 0, !small) << "rubble type " << it->second.type << " gave " << children;
            (children ? broke : vanished)++;
            it = seen.erase(it);
        }
    }
    EXPECT_TRUE(seen.empty()) << seen.size() << " pieces still flying after 45 seconds";
    EXPECT_GT(broke, 0) << "no piece broke up again";
    printf("the corvette: %zu pieces, %d broke up again, %d vanished\n", first.size(), broke, vanished);
    EndFlight();
}
}  // namespace

namespace {
// The crowded fight of the whole-step benchmark flies the same with the AI's fast target searches
// as with their straightforward walks: every object's place and type, every craft's target, hull
// and throttle, and the simulation's random seed agree after each of many ticks.
class CrowdedFlight : public DemoTour {
   protected:
    std::vector<int32_t> Fly(int reference, int ticks)
    {
        paifight_UseReferenceSearches(reference);
        QorTime_Reset();
        GameRand_Reset();
        Mission_ResetLoadedMission();
        std::vector<int32_t> world;
        QorModernFlightTiming_Configure(1);
        SetPilotRegions(5);  // the crowd's four regions and the hangar's
        if (QorFlightTask_Init(kDemoCommand, nullptr) != 1 || !StepUntil(QOR_FLIGHT_PHASE_FLIGHT)) return world;
        for (int tick = 0; tick < ticks && g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT; ++tick) {
            Step();
            world.push_back((int32_t)g_randSeed);
            world.push_back((int32_t)g_gameTime);
            for (int32_t i = 0; i < g_regionObjectSlotEnd; ++i) {
                const ObjectSlot *o = &g_objectTable[i];
                world.insert(world.end(), {o->objectType, o->worldX, o->worldY, o->worldZ});
                if (const CraftRecord *c = Object_LiveCraft(i))
                    world.insert(world.end(), {c->ai.target, c->hullStrength, c->throttle});
            }
        }
        for (int32_t i = 0; i < g_regionObjectSlotEnd; ++i)
            if (const CraftRecord *c = Object_LiveCraft(i)) {
                craft++;
                targets += c->ai.target != OBJECT_SLOT_NONE;
            }
        EndFlight();
        paifight_UseReferenceSearches(0);
        return world;
    }
    void TearDown() override
    {
        paifight_UseReferenceSearches(0);
        DemoTour::TearDown();
    }
    int craft = 0, targets = 0;
};

TEST_F(CrowdedFlight, FastSearchesFlyTheSameFightAsTheStraightforwardOnes)
{
    velmora_test::ScriptedDialogs dialogs;
    ASSERT_TRUE(UseDemoData());
    const std::vector<uint8_t> mission = formats::MissionCrowded(4, 5, 9);
    // The demo tour's mission name: the crowd takes its place.
    WriteHostFile(dir.Join("game") + "/MISSIONS/DEMO1.VYX", std::string(mission.begin(), mission.end()));
    const std::vector<int32_t> reference = Fly(1, 240);
    ASSERT_FALSE(reference.empty()) << "the crowded flight did not start";
    const int reference_craft = craft;
    craft = targets = 0;
    const std::vector<int32_t> fast = Fly(0, 240);
    EXPECT_GT(reference_craft, 60) << "the crowd did not arrive";
    EXPECT_GT(targets, craft / 4) << "too few craft found a target to tell anything";
    ASSERT_EQ(reference.size(), fast.size());
    const size_t at =
        (size_t)(std::mismatch(reference.begin(), reference.end(), fast.begin()).first - reference.begin());
    EXPECT_EQ(at, reference.size()) << "the flights part at word " << at;
}
}  // namespace

namespace {
// Every object of the demo flight is captured with a frame the HD scene can draw by: unit rows,
// square to each other, and the frame its own angles give (the Mule flies turned, Alpha level
// beside it; the cargo drums' followers never had their axes built).
TEST_F(DemoTour, EveryCapturedObjectHasAFrameToDrawBy)
{
    ASSERT_TRUE(FlyDemoTour());
    for (int frame = 0; frame < 30; ++frame) Step();
    QorSnapshot_BeginTick();
    QorSnapshot_SetSceneKind(QOR_SCENE_FLIGHT);
    QorSnapshot_CaptureFlight();
    QorSnapshot_Commit();
    const QorSnapshot *s = QorSnapshot_Current();
    ASSERT_NE(s, nullptr);
    int drums = 0, turned = 0;
    for (uint32_t i = 0; i < s->flight_object_count; ++i) {
        const QorSnapshotFlightObject *o = &s->flight_objects[i];
        if (!o->has_mobile) continue;
        FlRows rows, euler;
        fl_object_rows(o, &rows);
        fl_curmat_from_euler(o, &euler);
        drums += o->type == 4 && o->render_region == s->camera.region;  // Kessin depot's are elsewhere
        turned += o->yaw != 0;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                const float dot =
                    rows.r[a][0] * rows.r[b][0] + rows.r[a][1] * rows.r[b][1] + rows.r[a][2] * rows.r[b][2];
                EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-3f) << "slot " << o->slot << " type " << o->type;
                if (o->spin_angle) continue;
                EXPECT_NEAR(rows.r[a][b], euler.r[a][b], 2e-3f)
                    << "slot " << o->slot << " type " << o->type << " row " << a;
            }
    }
    EXPECT_EQ(drums, 3) << "the Mule's three cargo drums";
    EXPECT_GE(turned, 1) << "the Mule flies turned";
    EndFlight();
}
}  // namespace

namespace {
// The front end's screen stack full: no modal can open over the flight until it is emptied.
int FillScreenStack()
{
    int levels = 0;
    while (FrontendScreen_PushState(nullptr, nullptr)) levels++;
    return levels;
}

// Five seconds pass while the prompt loads its sounds, as on a slow disk.
int g_slowSoundLists;
void SlowSoundList(const char *name)
{
    if (strcmp(name, "FrontendSound_LoadList") != 0) return;
    QorTime_AdvanceHostClock(5000000);
    g_slowSoundLists++;
}

// The film-name prompt over the demo tour, as the pilot ends a recording: by the film key
// (Shift+F) in space, or by the mission's end, which takes the craft into the carrier's hangar
// (the demo data with its hangar) and flies on there.
class FilmPrompt : public DemoTour {
   protected:
    enum Caller { FILM_KEY, MISSION_END };
    enum Ending { NAMED, ESCAPED, CANNOT_OPEN };
    void ExpectThePromptsTimeIsNeverFlown(Caller caller);
    void SetUp() override
    {
        DemoTour::SetUp();
        g_filmFeatureEnabled = 1;
    }
    void TearDown() override
    {
        g_filmFeatureEnabled = 0;
        g_flightTraceHook = nullptr;
        input_devices::release_keys();
        DemoTour::TearDown();
    }
    // Shift goes down a frame before F, as the keyboard reads the modifier from its own events.
    void ShiftF()
    {
        input_devices::hold_keys({SDL_SCANCODE_LSHIFT});
        Step();
        input_devices::press_keys({SDL_SCANCODE_LSHIFT, SDL_SCANCODE_F});
        Step();
        input_devices::release_keys();
    }
    // The tour flown out of its hangar: Space on the ready screen launches the craft.
    bool FlyDemoTourFromTheHangar()
    {
        QorModernFlightTiming_Configure(1);
        if (!UseDemoData(1)) return false;
        SetPilotRegions(3);  // the convoy's region, Kessin depot's and the hangar's
        if (QorFlightTask_Init(kDemoCommand, nullptr) != 1) return false;
        for (int frame = 0; frame < 3000 && g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT; frame++) {
            if (g_inHangarReady && frame % 60 == 30) input_devices::press_keys({SDL_SCANCODE_SPACE});
            Step();
        }
        input_devices::release_keys();
        return g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT;
    }
    // A second of flight recorded, then the recording ended by the caller.
    bool RecordAndEnd(Caller caller)
    {
        if (!(caller == FILM_KEY ? FlyDemoTour() : FlyDemoTourFromTheHangar())) return false;
        for (int frame = 0; frame < 60; ++frame) Step();
        if (caller == FILM_KEY)
            ShiftF();
        else
            Film_ArmRecording();
        for (int frame = 0; frame < 60; ++frame) Step();
        EXPECT_EQ(g_filmRecording, 2) << "recording";
        if (caller == FILM_KEY) {
            ShiftF();
        } else {
            g_flightMissionEndPending = 1;
            Step();
        }
        EXPECT_EQ(g_filmRecording, 0) << "the recording ended";
        return true;
    }
};

// While the prompt is open the world stands still; the time it was open is never flown: the first
// flight frame after it moves the game time by one frame's length (16,667 us at 4 ms a tick), and
// no frame of the next second moves it by more, however the prompt ended. The mission end's own
// frame takes the craft into the hangar without a step, so where no prompt held the flight the
// hangar's first frame flies that frame too.
void FilmPrompt::ExpectThePromptsTimeIsNeverFlown(Caller caller)
{
    const struct {
        const char *what;
        Ending ending;
    } rows[] = {{"a name", NAMED}, {"Esc", ESCAPED}, {"the prompt cannot open", CANNOT_OPEN}};
    const uint32_t frame_ticks = (16667 + 3999) / 4000;
    velmora_test::ScriptedDialogs dialogs;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(dir.Join("user/film"));  // no film of an earlier row asks to be replaced
        int levels = 0;
        if (row.ending == CANNOT_OPEN) {
            levels = FillScreenStack();
            g_slowSoundLists = 0;
            g_flightTraceHook = SlowSoundList;
        }
        ASSERT_TRUE(RecordAndEnd(caller));
        g_flightTraceHook = nullptr;
        uint32_t before = g_gameTime;
        if (row.ending == CANNOT_OPEN) {
            EXPECT_EQ(g_slowSoundLists, 1) << "the prompt tried to open";
            EXPECT_EQ(FlightDisplay_IsFrontendModalActive(), 0) << "no prompt";
            for (int i = 0; i < levels; i++) FrontendScreen_PopState();
        } else {
            ASSERT_EQ(FlightDisplay_IsFrontendModalActive(), 1) << "the prompt is open";
            for (int frame = 0; frame < 300; ++frame) Step();
            EXPECT_EQ(FlightDisplay_IsFrontendModalActive(), 1) << "still open after 5 s";
            EXPECT_EQ(g_gameTime, before) << "the world stands still under the prompt";
            Keyboard_EnqueueChar(row.ending == NAMED ? 13 : 27);
        }
        // The frame that closes the prompt flies on at once.
        for (int frame = 0; frame < 20 && g_gameTime == before; ++frame) Step();
        ASSERT_EQ(FlightDisplay_IsFrontendModalActive(), 0) << "the prompt closed";
        const uint32_t first_frames = caller == MISSION_END && row.ending == CANNOT_OPEN ? 2 : 1;
        EXPECT_GT(g_gameTime - before, 0u) << "the flight goes on";
        EXPECT_LE(g_gameTime - before, first_frames * frame_ticks) << "the first frame after the prompt";
        uint32_t most = 0;
        for (int frame = 0; frame < 60; ++frame) {
            before = g_gameTime;
            Step();
            most = std::max(most, g_gameTime - before);
        }
        EXPECT_LE(most, frame_ticks) << "the frames of the next second";
        EXPECT_EQ(g_flightTask.phase, caller == MISSION_END ? QOR_FLIGHT_PHASE_HANGAR : QOR_FLIGHT_PHASE_FLIGHT);
        EndFlight();
    }
}

TEST_F(FilmPrompt, TheTimeTheNamePromptWasOpenIsNeverFlownAfterTheFilmKey)
{
    ExpectThePromptsTimeIsNeverFlown(FILM_KEY);
}

// (Each caller in a test of its own: the demo data with its hangar is written into a fresh folder.)
TEST_F(FilmPrompt, TheTimeTheNamePromptWasOpenIsNeverFlownAfterTheMissionEnd)
{
    ExpectThePromptsTimeIsNeverFlown(MISSION_END);
}

// A piece of rubble as a film must give it back: its slot, type and place.
struct RubblePiece {
    int32_t slot;
    uint16_t type;
    int32_t x, y, z;
    bool operator==(const RubblePiece &o) const
    {
        return slot == o.slot && type == o.type && x == o.x && y == o.y && z == o.z;
    }
};
std::vector<std::vector<RubblePiece>> g_stepRubble;

// Once per step of a film being recorded or played: the world's sum with the timing gates the
// step passed (logic of the classic step waits on them), and its rubble.
void NoteFilmStep(const char *name)
{
    if (strcmp(name, "Hud_UpdateFlightMessagePanes") != 0) return;
    if (g_filmRecording != 2 && g_filmPlaybackMode != 2) return;
    const uint64_t gates = (uint64_t)g_pendingLegacyCadenceTicks | (uint64_t)g_pendingAiTicks << 16 |
                           (uint64_t)g_pendingTransientAnimationTicks << 32 | (uint64_t)g_legacyCadenceDue << 48;
    g_stepSums.push_back({g_gameTime, WorldChecksum() * 31 + gates});
    std::vector<RubblePiece> pieces;
    for (int32_t s : velmora_test::RubbleSlots()) {
        const ObjectSlot *o = &g_objectTable[s];
        pieces.push_back({s, o->objectType, o->worldX, o->worldY, o->worldZ});
    }
    g_stepRubble.push_back(pieces);
}

// The escort recorded with the film key while the destroyed corvette, the Vigil, goes through its
// death throes and breaks up, and the recording's end offered for saving (Esc keeps the
// temporary film): played back, every step gives the same world and the same rubble.
TEST_F(FilmPrompt, AFilmOfTheCorvettesBreakUpPlaysBackIntoTheSameWorldAndRubble)
{
    velmora_test::ScriptedDialogs dialogs;
    const int32_t vigil = FlyDemoTourToTheVigil();
    ASSERT_GE(vigil, 0) << "no corvette in the escort";
    ASSERT_TRUE(velmora_test::DestroyCraft(vigil)) << "the corvette outlived every hit";
    g_stepSums.clear();
    g_stepRubble.clear();
    g_flightTraceHook = NoteFilmStep;
    ShiftF();
    // Its death throes last 5 to 12 seconds; the film goes on two seconds past the break-up.
    int broke_at = -1;
    for (int frame = 0; frame < 60 * 15 && g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT; ++frame) {
        Step();
        if (broke_at < 0 && !velmora_test::RubbleSlots().empty()) broke_at = frame;
        if (broke_at >= 0 && frame == broke_at + 120) break;
    }
    ASSERT_EQ(g_filmRecording, 2) << "Shift+F recorded the flight";
    ASSERT_GE(broke_at, 0) << "the corvette never broke up";
    ShiftF();
    ASSERT_EQ(FlightDisplay_IsFrontendModalActive(), 1) << "the name prompt";
    for (int frame = 0; frame < 10; ++frame) Step();  // past its first frame, which empties the queue
    Keyboard_EnqueueChar(27);
    for (int frame = 0; frame < 10 && FlightDisplay_IsFrontendModalActive(); ++frame) Step();
    ASSERT_EQ(FlightDisplay_IsFrontendModalActive(), 0);
    const std::vector<StepSum> recorded = g_stepSums;
    const std::vector<std::vector<RubblePiece>> rubble = g_stepRubble;
    size_t first_rubble = 0;
    while (first_rubble < rubble.size() && rubble[first_rubble].empty()) first_rubble++;
    ASSERT_LT(first_rubble, rubble.size()) << "the film's steps saw no rubble";
    EndFlight();
    if (const char *keep = getenv("VELMORA_BREAKUP_FILM"))
        std::filesystem::copy_file(dir.Join("user/film/tempfilm.tmp"), keep,
                                   std::filesystem::copy_options::overwrite_existing);

    // Played at the recording's 60 frames a second, and at 144, where a step often waits for its
    // time over several frames.
    static size_t steps;
    steps = recorded.size();
    for (const uint64_t us : {16667u, 6944u}) {
        SCOPED_TRACE(us == 16667u ? "60 frames a second" : "144 frames a second");
        frame_us = us;
        g_stepSums.clear();
        g_stepRubble.clear();
        g_flightTraceHook = NoteFilmStep;
        ASSERT_EQ(QorFlightTask_Init(kDemoCommand, FILM_TEMP_PATH), 1);
        Fly(
            [](int) {
                if (g_stepSums.size() >= steps) {
                    g_flightReturnToFrontendRequested = 1;
                    g_flightExitRequest = 1;
                }
            },
            6000);
        g_flightReturnToFrontendRequested = 0;
        g_flightTraceHook = nullptr;
        ASSERT_GE(g_stepSums.size(), steps) << "the film played through";
        for (size_t i = 0; i < steps; ++i) {
            ASSERT_TRUE(g_stepSums[i] == recorded[i])
                << "step " << i << " at time " << g_stepSums[i].time << ", recorded at " << recorded[i].time << "; "
                << g_stepRubble[i].size() << " pieces of rubble, recorded " << rubble[i].size();
            ASSERT_TRUE(g_stepRubble[i] == rubble[i]) << "step " << i << ": the rubble differs";
        }
    }
    frame_us = 16667;
    printf("the film: %zu steps, rubble from step %zu, %zu pieces then\n", steps, first_rubble,
           rubble[first_rubble].size());
    for (const RubblePiece &p : rubble[first_rubble]) {
        EXPECT_GE(p.type, RUBBLE_FIRST_TYPE);
        EXPECT_LT(p.type, RUBBLE_FIRST_TYPE + RUBBLE_MODELS);
    }
    EXPECT_TRUE(dialogs.boxes.empty()) << (dialogs.boxes.empty() ? "" : dialogs.boxes[0].message);
}
}  // namespace
