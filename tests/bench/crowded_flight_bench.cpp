// Cost of whole flight ticks of a crowded mission, run as the program runs them: the flight
// task's tick (mission logic, AI, collision, weapons, effects, sound, HUD and the classic draw
// through the recording Direct3D stand-in) on the demo data, with a mission written by the
// mission writer that fills four regions' craft slots with fighters and turreted corvettes of
// both teams, of every AI level, fighting from the start. Reported per tick of 1/60 s of host
// time, and as a fraction of that tick's game time; under callgrind count `measured_tick()`
// alone, which runs only the timed ticks.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classic_render/std3d_recorder.h"
#include "flight/flight.h"
#include "flight/flight_display.h"
#include "formats/mission_writer.h"
#include "frontend/frontend_display.h"
#include "gamedata/model/model_type.h"
#include "gamedata/pilot.h"
#include "gamedata/sprite_resource.h"
#include "host/flight_task.h"
#include "host/modern_flight_timing.h"
#include "host/runtime/file_io.h"
#include "host/runtime/host_clock.h"
#include "legacy_api/config.h"
#include "legacy_api/ddraw.h"
#include "mission/mission.h"
#include "mission/object.h"
#include "platform/vfs.h"
#include "support/scratch_dir.h"

namespace {

enum { REGIONS = 4, GROUPS_PER_TEAM = 5, CRAFT_PER_GROUP = 9, HOST_TICK_US = 16667 };

std::string bin_dir() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

KelvoVfs vfs;
bool files_ready;
char failure[512];

// Demo data with the crowded mission, once per run, and the shipped type data.
int open_files()
{
    if (files_ready) return 1;
    const std::string game = velmora_test::ScratchFolder("bench"), user = velmora_test::ScratchFolder("bench");
    const std::string tool = bin_dir() + "/velmora_demo_data " + game + " > /dev/null 2>&1";
    if (system(tool.c_str()) != 0) return snprintf(failure, sizeof failure, "%s failed", tool.c_str()), 0;
    std::filesystem::create_directories(user);
    const std::vector<uint8_t> mission = formats::MissionCrowded(REGIONS, GROUPS_PER_TEAM, CRAFT_PER_GROUP);
    std::ofstream(game + "/MISSIONS/DEMO1.VYX", std::ios::binary)
        .write(reinterpret_cast<const char *>(mission.data()), (std::streamsize)mission.size());
    KelvoVfsDesc desc = {};
    desc.asset_root = game.c_str();
    desc.resource_root = user.c_str();
    desc.user_root = user.c_str();
    desc.spare_root = user.c_str();
    if (!KelvoVfs_Init(&vfs, &desc)) return snprintf(failure, sizeof failure, "the file system does not open"), 0;
    File_SetVfs(&vfs);
    KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1);
    std::ifstream in(bin_dir() + "/resources/gamedata/model_types.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::string types = text.str();
    if (!ModelType_LoadTypeDataText("model_types.txt", types.data(), failure, sizeof failure)) return 0;
    if (SpriteResource_LoadCatalog("Resdata.txt") != 0) return snprintf(failure, sizeof failure, "no sprites"), 0;
    files_ready = true;
    return 1;
}

// The flight task at a step of `step_ticks`, up to its flight phase.
int open_flight(int32_t step_ticks)
{
    if (!open_files()) return 0;
    QorTime_Reset();
    Mission_ResetLoadedMission();
    QorModernFlightTiming_Configure(step_ticks);
    uint8_t *pilot = reinterpret_cast<uint8_t *>(&g_pilotData);
    memset(pilot, 0, PILOT_RECORD_BYTES);
    const int32_t regions = REGIONS + 1, roster = 69470, one = 1, two = 2, zero = 0;
    memcpy(pilot + 151803, &regions, 4);  // the mission's regions and the hangar's
    memcpy(pilot + roster + 0, &zero, 4);
    memcpy(pilot + roster + 8, &one, 4);
    memcpy(pilot + roster + 44, &one, 4);
    memcpy(pilot + roster + 60, &two, 4);
    if (DirectDrawCreate(nullptr, &g_directDraw, nullptr) != DD_OK)
        return snprintf(failure, sizeof failure, "no DirectDraw"), 0;
    std3d_recorder::install_tables();
    g_directDraw->vtbl = &std3d_recorder::dd_vtbl;
    const char *command = "~missions\\demo1.vyx~ ~Session~ ~Bob~ 0 ~Game~ 0 1 pageflip fullscreen";
    if (QorFlightTask_Init(command, nullptr) != 1)
        return snprintf(failure, sizeof failure, "the flight does not start"), 0;
    for (int i = 0; i < 2000 && g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT; i++) {
        QorTime_AdvanceHostClock(HOST_TICK_US);
        QorFlightTask_Tick();
    }
    if (g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT)
        return snprintf(failure, sizeof failure, "the flight phase never came (phase %d)", (int)g_flightTask.phase), 0;
    return 1;
}

void close_flight()
{
    QorFlightTask_Shutdown();
    FlightDisplay_FreeSurfaces();
    if (g_directDraw) g_directDraw->vtbl->Release(g_directDraw);
    g_directDraw = nullptr;
    KelvoDx5_Shutdown();
}

int32_t live_craft()
{
    int32_t n = 0;
    for (int32_t i = 0; i < g_regionObjectSlotEnd; i++) n += Object_LiveCraft(i) != nullptr;
    return n;
}

// Half a second in, every group has arrived and the fight has begun; five seconds later the
// crowd has thinned, so the flight starts over (outside the timing) to keep it crowded.
enum { WARM_TICKS = 30, CROWDED_TICKS = 300 };

int open_crowded(int32_t step_ticks)
{
    if (!open_flight(step_ticks)) return 0;
    for (int i = 0; i < WARM_TICKS; i++) QorTime_AdvanceHostClock(HOST_TICK_US), QorFlightTask_Tick();
    return g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT;
}

// The one host tick the benchmark times; the loading and warming ticks of each start run elsewhere.
__attribute__((noinline)) uint32_t measured_tick()
{
    const uint32_t before = g_gameTime;
    QorTime_AdvanceHostClock(HOST_TICK_US);
    QorFlightTask_Tick();
    return g_gameTime - before;
}

int32_t in_flight(int32_t genus_first, int32_t genus_last)
{
    int32_t n = 0;
    for (int32_t i = 0; i < g_objectTableSlotCount; i++) {
        const ObjectSlot *o = &g_objectTable[i];
        n += o->objectType && o->genus >= genus_first && o->genus <= genus_last;
    }
    return n;
}

void BM_CrowdedFlightTick(benchmark::State &state)
{
    const int32_t step_ticks = (int32_t)state.range(0);
    if (!open_crowded(step_ticks)) return state.SkipWithError(failure);
    uint64_t game_ticks = 0, craft_seen = 0, shots_seen = 0, starts = 1;
    int ticks = 0;
    for (auto _ : state) {
        if (ticks == CROWDED_TICKS) {
            state.PauseTiming();
            close_flight();
            if (!open_crowded(step_ticks)) return state.SkipWithError(failure);
            ticks = 0;
            starts++;
            state.ResumeTiming();
        }
        game_ticks += measured_tick();
        ticks++;
        if (g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT) {
            close_flight();
            return state.SkipWithError("the flight ended");
        }
        if (ticks == CROWDED_TICKS / 2) {
            state.PauseTiming();
            craft_seen += (uint64_t)live_craft();
            shots_seen += (uint64_t)in_flight(OBJECT_GENUS_PLAYER_PROJECTILE, OBJECT_GENUS_PROJECTILE);
            state.ResumeTiming();
        }
    }
    // The game time these host ticks ran, 4 ms a game tick; the share of it the ticks took is
    // the real-time budget the flight uses.
    const double game_ms = (double)game_ticks * 4.0 / (double)state.iterations();
    state.counters["objects"] = g_objectTableSlotCount;
    state.counters["regions"] = g_activeMissionRegionCount;
    state.counters["craft_midway"] = (double)craft_seen / (double)starts;
    state.counters["shots_midway"] = (double)shots_seen / (double)starts;
    state.counters["craft_at_end"] = live_craft();
    state.counters["game_ms_per_tick"] = game_ms;
    state.counters["share_of_game_time"] =
        benchmark::Counter((double)game_ticks * 4e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations());
    close_flight();
}
BENCHMARK(BM_CrowdedFlightTick)->Arg(1)->Arg(4)->Arg(8)->ArgName("step_ticks")->Unit(benchmark::kMillisecond);
// The same ticks in a fixed number, one whole start of the flight, so that instruction counts
// under callgrind compare between two builds without depending on the timing.
BENCHMARK(BM_CrowdedFlightTick)
    ->Name("BM_CrowdedFlightFixedTicks")
    ->Arg(1)
    ->ArgName("step_ticks")
    ->Iterations(CROWDED_TICKS)
    ->Unit(benchmark::kMillisecond);

}  // namespace
