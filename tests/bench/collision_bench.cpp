// The collision pass on a busy region (50 fighters, 3 capital ships of about 5,000 faces each,
// 300 bolts), and the faces per second the model sweep walks on one capital ship.
#include <benchmark/benchmark.h>

#define FLIGHT_WORLD_NO_GTEST
#include <vector>

#include "bench/bench_models.h"
#include "combat/collision.h"
#include "gamedata/model/model_mesh.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

// CAPITAL, FIGHTER and BOLT are indexes into the model type table; the plural names are counts.
// Slots 0 to 2 hold the capital ships, 3 to 52 the fighters and 64 to 363 the bolts, so CAPITALS +
// FIGHTERS must not pass 64.
enum { CAPITAL = 200, FIGHTER = 10, BOLT = 280, FIGHTERS = 50, CAPITALS = 3, BOLTS = 300 };
constexpr int32_t GRID = 50, MESHES = 1;  // 2 x 50 x 50 = 5,000 faces a ship

// A capital ship: one mesh of two facing grids of quads (y = +-400), 1,000 by 1,000 units.
int32_t capital_model()
{
    std::vector<float> v;
    std::vector<int32_t> quads;
    std::vector<float> normals;
    for (int side = 0; side < 2; ++side) {
        const float y = side ? 400.0f : -400.0f;
        // Index of this side's first vertex: 0 for the first grid, 51 x 51 = 2,601 for the second.
        const int base = (int)(v.size() / 3);
        // The bounds are inclusive because 50 cells need 51 points an edge, 20 units apart.
        for (int j = 0; j <= GRID; ++j)
            for (int i = 0; i <= GRID; ++i)
                v.insert(v.end(), {-500.0f + 1000.0f * i / GRID, y, -500.0f + 1000.0f * j / GRID});
        for (int j = 0; j < GRID; ++j)
            for (int i = 0; i < GRID; ++i) {
                // Corner of cell (i, j); adding GRID + 1 moves to the next row. On the first side
                // i = 2, j = 1 gives a = 53 and the quad 53, 54, 105, 104.
                const int a = base + j * (GRID + 1) + i;
                quads.insert(quads.end(), {a, a + 1, a + GRID + 2, a + GRID + 1});
                normals.insert(normals.end(), {0.0f, side ? 1.0f : -1.0f, 0.0f});
            }
    }
    // Two extra corner vertices after both grids; no quad refers to them.
    v.insert(v.end(), {-500, -400, -500, 500, 400, 500});
    OptMeshDescriptor d = {};
    for (int k = 0; k < 3; ++k) d.bounds_min[k] = -500, d.bounds_max[k] = 500;
    return LoadOneMeshModel("bench_capital.opt", d, v, quads, normals);
}

// Handle of the loaded ship, 0 until the first lay_region(). Later calls reuse it instead of
// building the model again.
int32_t g_model;

void lay_region()
{
    open_world(SLOTS);
    g_activeRegionObjectSlotStart = 0;
    g_activeRegionCraftObjectSlotEnd = 64;
    g_projectileObjectSlotStart = 64;
    g_projectileObjectSlotEnd = 64 + BOLTS;
    // These ranges start and end at 364, right after the last bolt, so they are empty.
    g_salvageJunkObjectSlotStart = g_salvageJunkObjectSlotEnd = g_debrisObjectSlotStart = 64 + BOLTS;
    g_objScanStart = g_regionStaticObjectSlotEnd = 64 + BOLTS;
    if (!g_model) g_model = capital_model();
    g_loadedModels[CAPITAL] = (uint16_t)g_model;
    g_modelTypeTable[CAPITAL].kind_flags = MODEL_KIND_OPT;
    g_modelTypeTable[CAPITAL].value = 1200;
    g_modelTypeTable[CAPITAL].model_def = 0xFFFF;
    g_modelTypeTable[FIGHTER].value = 40;
    g_modelTypeTable[FIGHTER].model_def = 0xFFFF;
    g_modelTypeTable[BOLT].value = 4;
    g_elapsedTicks = 8;
    for (int32_t s = 0; s < CAPITALS; ++s) {
        place(s, CAPITAL, 3, s * 20000, 0, 0);
        give_craft(s)->hullStrength = 1 << 30;
        for (int k = 0; k < 48; ++k) crafts[s].componentHp[k] = 255;
    }
    for (int32_t s = CAPITALS; s < CAPITALS + FIGHTERS; ++s) {
        // Slot 10, for example, lands at x = 20,000 + 300 - 300, y = -2,000, z = 100 - 400 = -300,
        // in front of the second ship.
        place(s, FIGHTER, 0, (s % CAPITALS) * 20000 + (s % 7) * 100 - 300, -2000 + (s % 5) * 50, (s % 9) * 100 - 400);
        give_craft(s)->hullStrength = 1 << 30;
        mobiles[s].prevWorldPos[1] -= 600;
    }
    for (int32_t s = 64; s < 64 + BOLTS; ++s) {
        place(s, BOLT, 6, (s % CAPITALS) * 20000 + (s % 11) * 80 - 400, -1500, (s % 13) * 70 - 420);
        MobileObject *m = give_mobile(s);
        m->motionClass = 1, m->speed = 2000, m->strength = 0, m->ownerSlot = OBJECT_SLOT_NONE;
        m->prevWorldPos[1] -= 1500;
    }
}

// Every list expired: each step tests every pair the rebuild found.
void expire_all()
{
    for (int32_t s = 0; s < 64 + BOLTS; ++s) {
        MobileObject *m = table[s].mobileObject;
        // Slots 53 to 63 lie between the fighters and the bolts and are never filled here.
        if (!m) continue;
        // Only the times are cleared; the counts and the pairs stay for the next pass to test.
        for (int i = 0; i < m->proximity.count; ++i) m->proximity.contactTicks[i] = 0;
    }
}

void BM_CollisionPass(benchmark::State &state)
{
    lay_region();
    collide_collisions();  // builds the lists
    for (auto _ : state) {
        expire_all();
        collide_collisions();
    }
    state.counters["objects"] = CAPITALS + FIGHTERS + BOLTS;
    reset_globals();
}
BENCHMARK(BM_CollisionPass);

void BM_SweptModelFaces(benchmark::State &state)
{
    lay_region();
    // A segment through the ship's middle: both grids' faces are tested.
    g_collisionSegmentStartWorldX = 10, g_collisionSegmentStartWorldY = -3000, g_collisionSegmentStartWorldZ = 10;
    // Grid vertices sit at multiples of 20, so x = z = 10 passes through the middle of a quad and
    // not along a shared edge.
    g_collisionProbeWorldX = 10, g_collisionProbeWorldY = 3000, g_collisionProbeWorldZ = 10;
    int64_t faces = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(collide_CheckSweptModelCollision(CAPITALS, 0));
        // The face count comes from the model's size, 2 x 50 x 50; the sweep itself reports none.
        faces += 2 * GRID * GRID;
    }
    state.counters["faces/s"] = benchmark::Counter((double)faces, benchmark::Counter::kIsRate);
    reset_globals();
}
BENCHMARK(BM_SweptModelFaces);

}  // namespace
