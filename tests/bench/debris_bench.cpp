// The break-up of a 50-mesh starship at density 7 (four pieces a mesh from twelve rubble
// models), as time and as counts: object allocations and primary-generator draws per piece.
#include <benchmark/benchmark.h>

#define FLIGHT_WORLD_NO_GTEST
#include <string>
#include <vector>

#include "bench/bench_models.h"
#include "combat/debris.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_mesh.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { STARSHIP = 10, OBJECT = 1, WORLD = 1024, MESHES = 50 };

// Writes the model to the game folder, loads it back by name and registers it for the type. The
// file has to exist before the load. The caller keeps the returned handle, since the World
// destructor frees what is in its list.
int32_t load(uint16_t type, const formats::OptWriter &w, const std::string &name)
{
    const std::vector<uint8_t> bytes = formats::OptWrite(w);
    FuzzWriteFile(FuzzGameFolder() + "/" + name, bytes.data(), bytes.size());
    const int32_t h = OptModel_LoadHandle(name.c_str());
    g_loadedModels[type] = (uint16_t)h;
    g_modelTypeTable[type].kind_flags = MODEL_KIND_OPT;
    return h;
}

// A textured main-hull box of the sizes at the centre.
void box(formats::OptWriter &w, const float centre[3], const float size[3], int textured)
{
    OptMeshDescriptor d = {};
    d.mesh_type = 1;
    for (int k = 0; k < 3; k++)
        d.centre[k] = centre[k], d.bounds_min[k] = centre[k] - size[k] / 2, d.bounds_max[k] = centre[k] + size[k] / 2;
    const int root = OptAddGroup(w, OPT_NODE_GROUP, "");
    OptAddChild(w, root, OptAddMeshDescriptor(w, d));
    OptAddChild(w, root,
                OptAddMeshVertices(w, {d.bounds_min[0], d.bounds_min[1], d.bounds_min[2], d.bounds_max[0],
                                       d.bounds_max[1], d.bounds_max[2]}));
    if (textured)
        OptAddChild(w, root,
                    OptAddTextureWithPixels(w, "Hull" + std::to_string(w.roots.size()), 800 + (uint32_t)w.roots.size(),
                                            8, 8, std::vector<uint8_t>(64, 2), formats::OptFlatPalette(0x7BEF)));
    // Pushed last, because the texture name and number come from the count of roots before this
    // box: the first box gets Hull0 and 800, the second Hull1 and 801.
    w.roots.push_back(root);
}

// Draws of GameRand between the two seeds (the generator walks a cycle of 65,536).
int32_t draws_between(uint16_t from, uint16_t to)
{
    // Replays the generator from the first seed, so the global seed is overwritten. Equal seeds
    // give 0, which a full cycle of draws would also give; -1 means the second seed was never met.
    g_randSeed = from;
    for (int32_t n = 0; n < 65536; n++) {
        if (g_randSeed == to) return n;
        GameRand();
    }
    return -1;
}

// Builds the rubble and starship models once for a benchmark run and undoes it all on leaving
// scope. The static methods work on the shared object table, so they need a live World.
struct World {
    std::vector<int32_t> handles;
    World()
    {
        open_world(WORLD);
        link_free_pools(WORLD / 2, WORLD * 3 / 4);
        g_useHardware3D = 0;
        // Bounds cached for earlier models must not be taken for those loaded below.
        ModelBounds_ClearCache();
        ModelTypeEntry *t = &g_modelTypeTable[RUBBLE_TEMPLATE_TYPE];
        t->type_class = OBJECT_GENUS_BATTLE_STATION, t->reserved = 3, t->value = 60;
        for (int n = 0; n < RUBBLE_MODELS; n++) {
            formats::OptWriter w;
            // Each model is 22 units wider than the one before: n = 0 gives 40 x 56 x 24, n = 1
            // gives 62 x 86.8 x 37.2.
            const float e = 40.0f + 22.0f * (float)n, centre[3] = {0, 0, 0}, size[3] = {e, 1.4f * e, 0.6f * e};
            box(w, centre, size, 1);
            handles.push_back(load((uint16_t)(RUBBLE_FIRST_TYPE + n), w, "bench_rubble" + std::to_string(n) + ".opt"));
        }
        formats::OptWriter ship;
        for (int i = 0; i < MESHES; i++) {
            // Five columns, ten rows. Mesh 7 has its centre at (0, -2,800, 200) and the size 300 x
            // 600 x 290. Rows are 700 apart and boxes 600 long, so neighbours never touch.
            const float centre[3] = {(float)(i % 5) * 900 - 1800, (float)(i / 5) * 700 - 3500, (float)(i % 3) * 200},
                        size[3] = {300.0f + 40 * (float)(i % 7), 600.0f, 200.0f + 30 * (float)(i % 4)};
            box(ship, centre, size, 1);
        }
        handles.push_back(load(STARSHIP, ship, "bench_starship.opt"));
        // Comes after the loads, so that the rubble types already have their models.
        Debris_InitRubbleModelTables();
    }
    ~World()
    {
        for (int32_t h : handles) OptModel_FreeHandle(h);
        if (g_loadOptBufHandle) OptModel_FreeHandle(g_loadOptBufHandle);
        // The table still names the handles just freed, so it is cleared before anything else can
        // look them up.
        memset(g_loadedModels, 0, sizeof g_loadedModels);
        ModelBounds_ClearCache();
        Debris_ResetRubbleTables();
        reset_globals();
    }
    // The starship, and no rubble yet.
    static void stage()
    {
        // Emptying every slot gives each iteration the same room for pieces and removes the last
        // iteration's rubble.
        for (int32_t s = 0; s < WORLD; s++) table[s].objectType = 0;
        ObjectSlot *o = place(OBJECT, STARSHIP, OBJECT_GENUS_STARSHIP, 0, 0, 0);
        o->yaw = 0x1234, o->pitch = 0x3800, o->roll = 0x0800;
        give_craft(OBJECT);
        mobiles[OBJECT].orientDirty = 1;
    }
    static int32_t pieces()
    {
        int32_t n = 0;
        for (int32_t s = 0; s < WORLD; s++)
            n += s != OBJECT && table[s].objectType >= RUBBLE_FIRST_TYPE &&
                 table[s].objectType < RUBBLE_FIRST_TYPE + RUBBLE_MODELS;
        return n;
    }
};

void BM_StarshipBreakUpAtDensity7(benchmark::State &state)
{
    World world;
    g_debrisDensityLevel = 7;
    int32_t pieces = 0, draws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        World::stage();
        const uint16_t seed = 0x4321;
        // The same seed each time makes every break-up draw the same sequence, so the counts of
        // the last iteration stand for all.
        g_randSeed = seed;
        state.ResumeTiming();
        Debris_SpawnObjectFragments(OBJECT, -1);
        state.PauseTiming();
        // Saved first, because draws_between() overwrites the global seed.
        const uint16_t after = g_randSeed;
        pieces = World::pieces();
        draws = draws_between(seed, after);
        state.ResumeTiming();
    }
    state.counters["meshes"] = (double)MESHES;
    state.counters["allocations"] = pieces;
    state.counters["allocations_per_mesh"] = (double)pieces / (double)MESHES;
    state.counters["draws_per_piece"] = pieces ? (double)draws / pieces : 0.0;
    // Fewer or more than 200 pieces means that the timing was of some other work, so the run is
    // reported as an error.
    if (pieces != 4 * MESHES) state.SkipWithError("the starship did not break into four pieces a mesh");
}
BENCHMARK(BM_StarshipBreakUpAtDensity7)->Unit(benchmark::kMicrosecond);

}  // namespace
