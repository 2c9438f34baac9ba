// The battle station's tunnel: the frame that switches sets at set 0's link (every child of the
// window removed and respawned), and the set-up whose layout never comes in order, so that it
// is built again up to its limit. Compare instruction counts with a plain flight step
// (bench_flight_step_bench) under callgrind.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_models.h"
#include "gamedata/model/model_mesh.h"
#include "host/runtime/random.h"
#include "mission/tarnhold.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { SLOTS = 1024, GROUPS = 16, PLAYER = 0 };

// Every station model a box with five connection points ahead and aside and six mount points
// (or none); loaded once, its model handle.
int32_t station_model(int with_points)
{
    static int32_t handles[2];
    if (handles[with_points]) return handles[with_points];
    formats::OptWriter w;
    const int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptMeshDescriptor d = {};
    d.mesh_type = 1;
    for (int k = 0; k < 3; ++k) d.bounds_min[k] = -400, d.bounds_max[k] = 400;
    OptAddChild(w, root, OptAddMeshDescriptor(w, d));
    const OptHardpoint points[] = {
        {24, 0, 0, 0},       {24, 0, -1000, 0},   {24, 600, -500, 0},    {24, 0, -400, 300},
        {24, -300, -900, 0}, {23, 100, 0, 200},   {23, -100, 0, -200},   {23, 0, -300, 50},
        {23, 0, -600, -50},  {23, 200, -100, 10}, {23, -200, -200, -10},
    };
    if (with_points)
        for (const OptHardpoint &p : points) OptAddChild(w, root, OptAddHardpoint(w, p));
    w.roots.push_back(root);
    const std::vector<uint8_t> bytes = formats::OptWrite(w);
    const char *name = with_points ? "station.opt" : "station_bare.opt";
    FuzzWriteFile(FuzzGameFolder() + "/" + name, bytes.data(), bytes.size());
    return handles[with_points] = OptModel_LoadHandle(name);
}

// The station's types on the model, in the type tables as a world's reset leaves them.
void use_station_models(int with_points)
{
    const int32_t h = station_model(with_points);
    for (int32_t t = 323; t <= 375; ++t) {
        g_loadedModels[t] = (uint16_t)h;
        g_modelTypeTable[t].kind_flags = MODEL_KIND_OPT;
        g_modelTypeTable[t].type_class = 15;
        g_modelTypeTable[t].model_def = 0xFFFF;
        g_modelTypeTable[t].value = 600;
        ModelMesh_FillObjectTypeMeshCacheRow(t);
    }
    for (int32_t t : {323, 324, 325, 326, 348, 351}) g_modelTypeTable[t].type_class = 3;
}

// A kind-5 mission of 16 groups in a fresh world, its player in slot 0.
void open_station(int with_points)
{
    open_world(SLOTS);
    link_free_pools(SLOTS / 2, SLOTS * 3 / 4);
    Tarnhold_ResetState();
    use_station_models(with_points);
    for (int32_t i = 0; i < GROUPS; ++i) mission_group(i, 1, 1);
    g_missionHeader.missionKind = TARNHOLD_MISSION_KIND;
    g_missionHeader.randomSeed = 0x34;
    place(PLAYER, 4, 0, 0, 0, 0)->flightGroup = 0;
    give_craft(PLAYER);
    g_players[0].craftSlot = PLAYER;
    g_localPlayer = 0;
    g_flightPlayerCount = 2;
    g_flightDifficulty = 3;
    g_elapsedTicks = 8;
}

void enter(int32_t index)
{
    for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k)
        if (g_tarnholdActiveSegmentIdx[k] == index) {
            mobiles[PLAYER].containingObject = g_tarnholdActiveSegmentObjIdx[k];
            TarnholdTunnel_Update();
            return;
        }
}

// Set 0 at segment 16, the step into 17 then switches to set 1; each iteration goes back.
void BM_TunnelSetSwitch(benchmark::State &state)
{
    open_station(1);
    Tarnhold_Init();
    for (int32_t s = 1; s <= 16; ++s) enter(s);
    int32_t switches = 0;
    for (auto _ : state) {
        enter(17);
        switches += g_tarnholdSegmentSetIdx == 1;
        state.PauseTiming();
        enter(2);  // set 1's link back to set 0's segment 16
        state.ResumeTiming();
    }
    state.counters["switches"] = benchmark::Counter((double)switches, benchmark::Counter::kAvgIterations);
    Tarnhold_Shutdown();
}
BENCHMARK(BM_TunnelSetSwitch);

// Without connection points every segment stands at the origin: the layout is built 64 times.
void BM_SetUpWithForcedRegeneration(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        open_station(0);
        state.ResumeTiming();
        Tarnhold_Init();
        Tarnhold_Shutdown();
    }
}
BENCHMARK(BM_SetUpWithForcedRegeneration);

}  // namespace
