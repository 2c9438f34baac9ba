// The battle station's tunnel: the frame that switches sets at set 0's link (every child of the
// window removed and respawned), and the set-up whose layout never comes in order, so that it
// is built again up to its limit. Compare instruction counts with a plain flight step
// (bench_flight_step_bench) under callgrind. The follow chain's frame with ten followers and a
// full ring reports its instructions per follower beside one AI step of a free craft. The
// accelerator's frame pulls every container of a full range: its instructions per container.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "ai/pai.h"
#include "ai/paiman.h"
#include "bench/bench_models.h"
#include "bench/bench_plans.h"
#include "gamedata/model/model_mesh.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/tarnhold.h"
#include "support/instruction_counter.h"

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

enum { FOLLOWERS = 10, FREE_CRAFT = 20 };

// The leader in slot 0 flies a curve until the ring is full; ten followers of both teams ride in
// the chain close behind one another, and a free craft of the other side waits for its step.
void open_follow_chain()
{
    open_world(64);
    BenchLoadBuiltinPlans("benchfollow",
                          "NULLTARGET ATTACKMANR SCANFORTARGETORDR nullpln FIGHTERSHOOTORDR nullpln NULLORDR");
    Tarnhold_ResetState();
    for (int32_t g = 0; g < 2; ++g) mission_group(g, 1, (uint8_t)g);
    g_missionTeams[0].relation[1] = g_missionTeams[1].relation[0] = 0;
    g_modelTypeTable[4].value = 500;
    g_flightDifficulty = 1;
    ai_craft(0, g_builtinPlanIdByNameIndex[1]);
    table[0].ownerPlayer = 0;
    g_players[0].craftSlot = 0;
    g_localPlayer = 0;
    g_tarnholdPlayerObjIdx = 0;
    Tarnhold_InitFollowOverrideState();
    const uint8_t follow = pai_findplanbyname("tarnholdfollowpln");
    for (int32_t s = 1; s <= FOLLOWERS + 1; ++s) {
        const int32_t slot = s == FOLLOWERS + 1 ? FREE_CRAFT : s;
        CraftRecord *c = ai_craft(slot, slot == FREE_CRAFT ? g_builtinPlanIdByNameIndex[69] : follow);
        table[slot].flightGroup = (uint8_t)(s % 2);
        mobiles[slot].team = (uint8_t)(s % 2);
        c->systemFlags = c->systemFlagsWorking = 0x3FF;
        c->hullStrength = 100;
        c->ignoredTarget = -1, c->lastAttacker = -1, c->lastHitBySlot = OBJECT_SLOT_NONE;
        c->modelDefIndex = 0xFFFF;
        c->carriedObject = c->linkParent = c->linkNext = OBJECT_SLOT_NONE;
        if (slot != FREE_CRAFT) Tarnhold_AddFollowChainSlot(slot);
    }
    g_elapsedTicks = 8;
    for (int32_t f = 0; f < 2000; ++f) {
        table[0].worldX += trig2_sinedwordmult(300, (uint16_t)(f * 97));
        table[0].worldY += 600;
        table[0].yaw = (uint16_t)(f * 97);
        g_tarnholdTunnelTimer += 8;
        TarnholdTunnel_RecordLeaderPath();
    }
    for (int32_t b = 0; b < FOLLOWERS; ++b) g_tarnholdFollowChainSlots[b].lag = g_tarnholdFollowChainSlots[b].spacing;
}

void BM_FollowChainFrame(benchmark::State &state)
{
    open_follow_chain();
    velmora_test::InstructionCounter counter;
    int64_t chain = 0, free_step = 0, frames = 0;
    double chain_ns = 0, free_ns = 0;  // where the machine has no instruction counter
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const clock::time_point t0 = clock::now();
        counter.start();
        g_tarnholdTunnelTimer += 8;
        TarnholdTunnel_RecordLeaderPath();
        for (int32_t s = 1; s <= FOLLOWERS; ++s) {
            pai_setupcraftcontext(s);
            paiman_tarnholdfollowmaneuver();
        }
        chain += counter.stop();
        const clock::time_point t1 = clock::now();
        state.PauseTiming();
        for (int32_t s = 1; s <= FOLLOWERS; ++s) crafts[s].ai.thinkCountdown = 1 << 30;  // only the free craft thinks
        crafts[FREE_CRAFT].ai.thinkCountdown = 0;
        crafts[FREE_CRAFT].ai.target = OBJECT_SLOT_NONE;
        const clock::time_point t2 = clock::now();
        counter.start();
        pai_UpdateAllCraftAI();
        free_step += counter.stop();
        const clock::time_point t3 = clock::now();
        chain_ns += std::chrono::duration<double, std::nano>(t1 - t0).count();
        free_ns += std::chrono::duration<double, std::nano>(t3 - t2).count();
        state.ResumeTiming();
        ++frames;
    }
    const int64_t n = frames ? frames : 1;
    state.counters["instructions_per_follower"] = (double)chain / (double)n / (double)FOLLOWERS;
    state.counters["instructions_free_craft_ai_step"] = (double)free_step / (double)n;
    state.counters["ns_per_follower"] = chain_ns / (double)n / (double)FOLLOWERS;
    state.counters["ns_free_craft_ai_step"] = free_ns / (double)n;
    Tarnhold_ResetState();
    reset_globals();
}
BENCHMARK(BM_FollowChainFrame);

// The accelerator in window slot 1 with every slot of the containers' range holding a container
// within its pull: one frame of callback 3 (the pull of the player and of each container).
void BM_AcceleratorFrame(benchmark::State &state)
{
    open_station(1);
    Tarnhold_Init();
    ObjectSlot *c = &table[g_tarnholdActiveSegmentObjIdx[1]];
    c->worldX = c->worldY = c->worldZ = 0;
    const ObjectSlotRange r = g_objectSlotRangeByGenus[g_modelTypeTable[322].type_class];
    int32_t containers = 0;
    for (uint32_t s = r.first; s < r.end; ++s) {
        if (table[s].objectType) continue;
        place((int32_t)s, 322, 0, 5000 + 10 * (int32_t)s, 3000, 0);
        give_craft((int32_t)s)->state = 9;
        ++containers;
    }
    velmora_test::InstructionCounter counter;
    int64_t instructions = 0, frames = 0;
    double ns = 0;  // where the machine has no instruction counter
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        state.PauseTiming();
        for (uint32_t s = r.first; s < r.end; ++s)
            if (table[s].objectType == 322) table[s].worldX = 5000 + 10 * (int32_t)s, table[s].worldY = 3000;
        g_tarnholdAccelChamberLastContainerSpawnTime = g_tarnholdTunnelTimer;  // no launch: the range is full
        state.ResumeTiming();
        const clock::time_point t0 = clock::now();
        counter.start();
        Tarnhold_UpdateAccelChamberSegment(1, 0, g_tarnholdActiveSegmentCount);
        instructions += counter.stop();
        ns += std::chrono::duration<double, std::nano>(clock::now() - t0).count();
        ++frames;
    }
    state.counters["containers"] = (double)containers;
    const double per = (double)(frames ? frames : 1) * (double)(containers ? containers : 1);
    state.counters["instructions_per_container"] = (double)instructions / per;
    state.counters["ns_per_container"] = ns / per;
    Tarnhold_Shutdown();
}
BENCHMARK(BM_AcceleratorFrame);

// The reactor's busiest frames: all 36 explosions at once (the frame at 2550 after one without a
// free slot), the five rings spawned with the last, then the frame in which the rings first move
// and apply their falloff damage, with the craft range full of craft around the wave. A fixed
// function so that callgrind's --toggle-collect can name it.
__attribute__((noinline)) void reactor_busiest_frames(void)
{
    g_elapsedTicks = 1;
    TarnholdTunnel_UpdateReactorDestructionSequence(0);
    g_elapsedTicks = 8;
    TarnholdTunnel_UpdateReactorDestructionSequence(0);
}

void BM_ReactorBusiestFrame(benchmark::State &state)
{
    open_station(1);
    for (int32_t t = 264; t <= 270; ++t) g_modelTypeTable[t].value = 400;
    g_modelTypeTable[321].value = 2000;
    Tarnhold_Init();
    table[PLAYER].worldZ = g_tarnholdReactorExplosionOriginZ + 60000;
    const ObjectSlotRange craft = g_objectSlotRangeByGenus[0];
    int32_t crowd = 0;
    for (uint32_t s = craft.first; s < craft.end; ++s) {
        if (table[s].objectType) continue;
        place((int32_t)s, 4, 0, g_tarnholdReactorExplosionOriginX + 40 * (int32_t)(s % 50),
              g_tarnholdReactorExplosionOriginY, g_tarnholdReactorExplosionOriginZ + 200 * (int32_t)(s % 40));
        give_craft((int32_t)s)->hullStrength = 1 << 30;
        ++crowd;
    }
    velmora_test::InstructionCounter counter;
    int64_t instructions = 0, frames = 0;
    double ns = 0;  // where the machine has no instruction counter
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t s = 0; s < g_objectTableSlotCount; ++s)
            if (table[s].genus == 13 && table[s].objectType) Object_ClearSlotState(s);
        g_tarnholdReactorExplosionSpawnCount = 0;
        g_tarnholdReactorDestructionTimer = 2549;
        g_tarnholdReactorShockwaveDistance = 600.0f;
        state.ResumeTiming();
        const clock::time_point t0 = clock::now();
        counter.start();
        reactor_busiest_frames();
        instructions += counter.stop();
        ns += std::chrono::duration<double, std::nano>(clock::now() - t0).count();
        ++frames;
    }
    state.counters["craft_in_range"] = (double)crowd;
    state.counters["explosions"] = (double)g_tarnholdReactorExplosionSpawnCount;
    state.counters["instructions_per_pair_of_frames"] = (double)instructions / (double)(frames ? frames : 1);
    state.counters["ns_per_pair_of_frames"] = ns / (double)(frames ? frames : 1);
    Tarnhold_Shutdown();
}
BENCHMARK(BM_ReactorBusiestFrame);

}  // namespace
