// One frame of the carrier hangar: the traffic (robots, shuttle, crane) and its view, a render list
// of the hangar's props (about 40 objects with the lod at 9), and the four warm-up frames an entry
// draws on the hardware path. Models count as loaded through their handles, so the drawing itself
// is the renderer's benchmark; these are the hangar's own work.
#include <benchmark/benchmark.h>

#include "classic_render/renderer.h"
#include "flight/fe_disk_io.h"
#include "flight/flight_map.h"
#include "hangar/hangar.h"
#include "hangar/hangar_internal.h"
#include "host/runtime/random.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

namespace {

RenderListEntry g_entries[RENDER_LIST_CAPACITY];

// The hangar built and entered, every prop placed, seen from the mouth.
void open_hangar(int32_t shot)
{
    reset_globals();
    open_hangar_world(4);
    g_renderObjectListEntries = g_entries;
    SetFlightViewport(640, 480, 1, 0);
    g_projScaleInt = 512;
    for (uint16_t t : hangar_model_types) g_modelTypeTable[t].value = t == 308 ? 4000 : 300;
    g_gameConfig.lod[0] = 9;
    Math_SeedRandom(5);
    Hangar_SetupReadyScene();
    Hangar_BeginEnterCraft(0xFFFF);
    Hangar_SetCameraShot(shot);
}

void close_hangar()
{
    g_renderObjectListEntries = nullptr;
    close_hangar_world();
    reset_globals();
}

void BM_HangarFrameTrafficAndView(benchmark::State &state)
{
    open_hangar(9);
    g_useHardware3D = 1;
    int32_t listed = 0;
    for (auto _ : state) {
        g_gameTime += 8;
        g_modernHangarLegacyCadenceDue = 1;
        Hangar_UpdateHangarRobotTraffic(2);
        Hangar_UpdateShuttleTrafficCycle(2);
        Hangar_UpdateRoofCraneMotion(2);
        Mission_SetActiveRegionObjectRanges(g_players[0].region);
        Hangar_UpdateReadyCamera();
        Hangar_RenderScene();
        listed = g_renderObjectListCount;
    }
    state.counters["listed"] = listed;
    g_useHardware3D = 0;
    close_hangar();
}
BENCHMARK(BM_HangarFrameTrafficAndView);

void BM_HangarWarmUpFrames(benchmark::State &state)
{
    open_hangar(0);
    g_useHardware3D = 1;
    for (auto _ : state) Hangar_RenderFourStepCameraTransition();
    g_useHardware3D = 0;
    close_hangar();
}
BENCHMARK(BM_HangarWarmUpFrames);

}  // namespace
