// One weapon step of a region with 20 starships of 16 battery racks each, every rack due and
// aimed at a fighter, so each step runs the energy pass and 320 line-of-fire sweeps against the
// shooters' own cube models; the projectiles are freed again between steps.
#include <benchmark/benchmark.h>

#define FLIGHT_WORLD_NO_GTEST
#include <vector>

#include "bench/bench_models.h"
#include "combat/collision.h"
#include "combat/laser.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// STARSHIP and FIGHTER are object types, the rest are counts and slot bounds. Slots 0-19 hold the
// starships, 20-39 their fighters, and shots get 64-1023, so the craft must stay below
// SHOTS_START.
enum { STARSHIP = 200, FIGHTER = 10, STARSHIPS = 20, RACKS = 16, SHOTS_START = 64, SHOTS_END = 1024 };

// One record per slot, with static storage because the projectiles' mobile records keep pointers
// into it between steps.
WarheadGuidance guidance[SLOTS];

int32_t starship_model()
{
    // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 is (300, -300,
    // 300). The quads below rely on this numbering.
    std::vector<float> v;
    for (int i = 0; i < 8; ++i)
        v.insert(v.end(), {i & 1 ? 300.0f : -300.0f, i & 2 ? 300.0f : -300.0f, i & 4 ? 300.0f : -300.0f});
    // Two more vertices follow the eight corners: the low and the high corner of the bounds. No
    // quad refers to them.
    v.insert(v.end(), {-300, -300, -300, 300, 300, 300});
    // Four corner numbers per face, in the same order as the normals: the first face 0, 2, 6, 4
    // has x = -300 and the normal (-1, 0, 0).
    const std::vector<int32_t> quads = {0, 2, 6, 4, 1, 5, 7, 3, 0, 4, 5, 1, 2, 3, 7, 6, 0, 1, 3, 2, 4, 6, 7, 5};
    const std::vector<float> normals = {-1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -1, 0, 0, 1};
    OptMeshDescriptor d = {};
    d.mesh_type = 1;
    for (int k = 0; k < 3; ++k) d.bounds_min[k] = -300, d.bounds_max[k] = 300;
    return LoadOneMeshModel("bench_starship.opt", d, v, quads, normals);
}

// Kept across calls, since the benchmark library may run the function several times; 0 means not
// loaded yet.
int32_t g_model;

void lay_region()
{
    open_world(SLOTS);
    g_activeRegionObjectSlotStart = 0;
    g_activeRegionCraftObjectSlotEnd = SHOTS_START;
    g_projectileObjectSlotStart = SHOTS_START;
    g_projectileObjectSlotEnd = SHOTS_END;
    g_objectSlotRangeByGenus[7] = {SHOTS_START, SHOTS_END};
    g_objScanStart = g_regionStaticObjectSlotEnd = SHOTS_END;
    // The shot slots get their mobile records and guidance once, here; the loop later frees a shot
    // by its type alone and leaves both in place.
    for (int32_t s = SHOTS_START; s < SHOTS_END; ++s) give_mobile(s)->warheadGuidance = &guidance[s];
    if (!g_model) g_model = starship_model();
    g_loadedModels[STARSHIP] = (uint16_t)g_model;
    g_modelTypeTable[STARSHIP].kind_flags = MODEL_KIND_OPT;
    g_modelTypeTable[STARSHIP].value = 600;
    g_elapsedTicks = 8;
    g_simStepScale = 29;
    ModelDef *d = &g_modelDefs[1];
    memset(d, 0, sizeof *d);
    d->shield_strength = 1000;
    // The racks stand at x = -240 to 210 in steps of 30, at y = 310, ten units outside the cube's
    // face at 300.
    for (int r = 0; r < RACKS; ++r) d->rackHardpoints[r] = {(int16_t)(r * 30 - 240), 310, 0, 255, 0};
    g_modelTypeTable[STARSHIP].model_def = 1;
    for (int32_t s = 0; s < STARSHIPS; ++s) {
        place(s, STARSHIP, 4, s * 5000, 0, 0);
        CraftRecord *c = give_craft(s);
        c->modelDefIndex = 1;
        c->hullStrength = 1 << 30;
        c->systemFlagsWorking = 0x3FF;
        c->shieldRate = c->laserRate = c->beamRate = 2;
        c->weaponCount = RACKS;
        c->componentHp[0] = 255;
        // Each rack of ship s names slot 20 + s as its target: ship 3 aims at slot 23, which
        // stands at the same x = 15,000.
        for (int r = 0; r < RACKS; ++r) c->weapon[r] = {280, 4, 0, 100, 0, 0, 0, 0, (int16_t)(STARSHIPS + s), 0};
    }
    for (int32_t s = STARSHIPS; s < 2 * STARSHIPS; ++s) {
        place(s, FIGHTER, 0, (s - STARSHIPS) * 5000, 4000, 0);  // above the racks: a clear line
        give_craft(s)->hullStrength = 1 << 30;
    }
}

void BM_WeaponStep(benchmark::State &state)
{
    lay_region();
    int64_t shots = 0;
    for (auto _ : state) {
        g_flightGlobalCountdownTimers[10] = 0;  // every step an energy step
        // Firing leaves the racks reloading, so each is made due again; otherwise later iterations
        // would time fewer shots than the first.
        for (int32_t s = 0; s < STARSHIPS; ++s)
            for (int r = 0; r < RACKS; ++r) crafts[s].weapon[r].rackReload = 0;
        laser_weaponsfire();
        state.PauseTiming();
        // Emptying the slots outside the timed part keeps the shot range from filling up over the
        // iterations, and counts what was fired.
        for (int32_t s = SHOTS_START; s < SHOTS_END; ++s)
            if (table[s].objectType) table[s].objectType = 0, ++shots;
        state.ResumeTiming();
    }
    // The library divides the total by the iteration count; a value that changes between builds
    // means that the instruction counts compare different work.
    state.counters["shots/step"] = benchmark::Counter((double)shots, benchmark::Counter::kAvgIterations);
    reset_globals();
}
BENCHMARK(BM_WeaponStep);

}  // namespace
