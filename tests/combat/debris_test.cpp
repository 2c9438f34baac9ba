// Rubble: the tables measured from twelve writer-made boxes, break-ups by density, the volume
// budget, the primary generator's draw order, the placement of a piece, and pieces that break up
// again at the end of their life.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <vector>

#include "combat/collision_support.h"
#include "combat/debris.h"
#include "flight/flight.h"
#include "flight/flight_view.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "options/game_config.h"
#include "support/shipped_type_data.h"
#include "support/test_support.h"

namespace {

using namespace combat_world;

// BROKEN is the model type and OBJECT the table slot of the thing that breaks up; WORLD_SLOTS is
// both the size of the opened world and the limit of the scan in pieces().
enum { BROKEN = 10, OBJECT = 1, WORLD_SLOTS = 256 };

// The rubble boxes' edges (cubes), smallest first; volumes 1,000 to 125,000.
const int32_t k_edges[RUBBLE_MODELS] = {10, 12, 14, 16, 20, 24, 30, 36, 40, 44, 48, 50};

// One box of a test model; size holds full edges, so broken_model() halves it on either side of
// the centre.
struct MeshSpec {
    float centre[3];
    float size[3];
};

// Fixture that opens a world, empties the rubble tables and writes the template row before each
// test. Tests then call rubble() to fill the tables, broken_model() or row_of_meshes() for the
// hull, object() for the slot that breaks up, and read the outcome through pieces().
class Debris : public ModelSlotsTest {
   protected:
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        open_world(WORLD_SLOTS);
        link_free_pools(WORLD_SLOTS / 2, WORLD_SLOTS * 3 / 4);
        Debris_ResetRubbleTables();
        rubble_template();
        // A set flag makes Debris_SpawnObjectFragments produce nothing, so every test has to start
        // with it cleared.
        g_flightSimSideEffectsSuppressed = 0;
        g_useHardware3D = 0;
    }
    void TearDown() override
    {
        g_flightSimSideEffectsSuppressed = 0;
        // The tables are globals, so volumes and classes measured in one test would otherwise
        // reach the next.
        Debris_ResetRubbleTables();
        reset_globals();
        ModelSlotsTest::TearDown();
    }
    // Type 407: the genus, mode and radius of every piece.
    static void rubble_template()
    {
        ModelTypeEntry *e = &g_modelTypeTable[RUBBLE_TEMPLATE_TYPE];
        e->type_class = OBJECT_GENUS_BATTLE_STATION;
        // Pieces show this field as their motionClass, and the value below as their modelSize.
        e->reserved = 3;
        e->value = 50;
    }
    // No model loaded, type 407 as at the start.
    void reload()
    {
        // The calls are qualified, so only the base fixture restarts: the world is not opened
        // again and the rubble tables keep their contents. Callers therefore run rubble() or
        // Debris_ResetRubbleTables() afterwards.
        ModelSlotsTest::TearDown();
        ModelSlotsTest::SetUp();
        rubble_template();
    }
    // The twelve rubble boxes, but for `missing`, then the tables.
    int32_t rubble(int32_t missing = -1)
    {
        // The default of -1 equals no n, so all twelve boxes are placed.
        for (int32_t n = 0; n < RUBBLE_MODELS; n++) {
            if (n == missing) continue;
            formats::OptWriter w;
            // BoxMesh takes half extents: edge 10 gives h = 5, and the tables then measure 10 on
            // each axis.
            const float h = (float)k_edges[n] / 2;
            BoxMesh(w, h, h, h, 0);
            Place(RUBBLE_FIRST_TYPE + n, w);
        }
        // The result is 1 when all twelve models were measured and 0 when one is absent.
        return Debris_InitRubbleModelTables();
    }
    // A model of the meshes, each a textured main-hull box at its centre.
    void broken_model(const std::vector<MeshSpec> &meshes, uint16_t type = BROKEN)
    {
        formats::OptWriter w;
        const std::vector<uint8_t> pixels(64, 3);
        for (size_t i = 0; i < meshes.size(); i++) {
            const MeshSpec &s = meshes[i];
            OptMeshDescriptor d = {};
            d.mesh_type = 1;
            for (int k = 0; k < 3; k++) {
                d.centre[k] = s.centre[k];
                // A centre of 1,000 with size 100 gives bounds of 950 to 1,050. The same numbers
                // go into the descriptor and the mesh's vertices, so the two agree.
                d.bounds_min[k] = s.centre[k] - s.size[k] / 2, d.bounds_max[k] = s.centre[k] + s.size[k] / 2;
            }
            const int root = Mesh(
                w, d,
                {d.bounds_min[0], d.bounds_min[1], d.bounds_min[2], d.bounds_max[0], d.bounds_max[1], d.bounds_max[2]});
            // Each mesh gets its own texture name and number (Hull0 with 700, Hull1 with 701),
            // while the 64 pixels and the palette are shared.
            OptAddChild(w, root,
                        OptAddTextureWithPixels(w, "Hull" + std::to_string(i), 700 + (uint32_t)i, 8, 8, pixels,
                                                formats::OptFlatPalette(0x7BEF)));
        }
        Place(type, w);
    }
    // `count` meshes of edge `edge`, 1,000 apart along x.
    void row_of_meshes(int32_t count, float edge)
    {
        std::vector<MeshSpec> meshes;
        // The wide spacing is what lets the tests tell from a piece's x which mesh it came from.
        for (int32_t i = 0; i < count; i++) meshes.push_back({{1000.0f * (float)i, 0, 0}, {edge, edge, edge}});
        broken_model(meshes);
    }
    // The object that breaks up: a craft of the type at the origin, facing along +y.
    ObjectSlot *object(uint16_t type = BROKEN)
    {
        ObjectSlot *o = place(OBJECT, type, OBJECT_GENUS_LARGE_CRAFT, 0, 0, 0);
        o->yaw = 0, o->pitch = 0x4000, o->roll = 0, o->spin = 0;
        give_craft(OBJECT);
        // The angles were written directly, so the object is marked for its axes to be worked out
        // again. Tests that change the angles after this call rely on the mark still being set.
        mobiles[OBJECT].orientDirty = 1;
        return o;
    }
    // The rubble pieces in the table, but for the broken object.
    static std::vector<int32_t> pieces()
    {
        // Slots come out in ascending order, which the same-seed test needs to pair its runs.
        // OBJECT is left out because some tests give the broken object itself a rubble type.
        std::vector<int32_t> out;
        for (int32_t s = 0; s < WORLD_SLOTS; s++)
            if (s != OBJECT && table[s].objectType >= RUBBLE_FIRST_TYPE &&
                table[s].objectType < RUBBLE_FIRST_TYPE + RUBBLE_MODELS)
                out.push_back(s);
        return out;
    }
    static void clear_pieces()
    {
        // pieces() returns a finished list, so zeroing types here does not disturb the walk. Type
        // 0 marks a slot as empty; the mobile records keep their old contents.
        for (int32_t s : pieces()) table[s].objectType = 0;
        table[OBJECT].objectType = 0;
    }
};

// Checks the measured sizes, the volume limits and the split into three classes. A model belongs
// to the highest class whose threshold it reaches: 46,656 is under 50,000 and stays in class 0,
// 64,000 to 110,592 fall in class 1, and only 125,000 passes 112,500.
TEST_F(Debris, TablesMeasureClassifyAndFlagTheTwelveModels)
{
    EXPECT_EQ(rubble(), 1);
    const int32_t volumes[RUBBLE_MODELS] = {1000,  1728,  2744,  4096,  8000,   13824,
                                            27000, 46656, 64000, 85184, 110592, 125000};
    const uint8_t small[RUBBLE_MODELS] = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t n = 0; n < RUBBLE_MODELS; n++) {
        for (int k = 0; k < 3; k++) EXPECT_EQ(g_rubbleModelBoundsSize[n][k], k_edges[n]) << n;
        EXPECT_EQ(g_rubbleModelVolume[n], volumes[n]) << n;
        EXPECT_EQ(g_rubbleModelIsSmall[n], small[n]) << n;
    }
    EXPECT_EQ(g_rubbleModelMinVolume, 1000u);
    EXPECT_EQ(g_rubbleModelMaxVolume, 125000u);
    EXPECT_EQ(g_rubbleVolumeClassThresholds[0], 0u);
    EXPECT_EQ(g_rubbleVolumeClassThresholds[1], 50000u);   // (max / 5) x 2
    EXPECT_EQ(g_rubbleVolumeClassThresholds[2], 112500u);  // max - max / 10
    const std::vector<uint16_t> classes[3] = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10}, {11}};
    for (int c = 0; c < 3; c++) {
        ASSERT_EQ(g_rubbleModelClassCounts[c], classes[c].size()) << c;
        for (size_t i = 0; i < classes[c].size(); i++) EXPECT_EQ(g_rubbleModelClassIndices[c][i], classes[c][i]);
    }

    // One model missing: false, zeros, class 0; the others as before.
    reload();
    EXPECT_EQ(rubble(9), 0);
    for (int k = 0; k < 3; k++) EXPECT_EQ(g_rubbleModelBoundsSize[9][k], 0);
    EXPECT_EQ(g_rubbleModelVolume[9], 0);
    // Classes are filled in model order, so with volume 0 model 9 follows 0 to 7 as the last entry
    // of class 0. Class 1 is left with 8 and 10, and the maximum stands because model 11 is still
    // there.
    EXPECT_EQ(g_rubbleModelClassIndices[0][g_rubbleModelClassCounts[0] - 1], 9);
    EXPECT_EQ(g_rubbleModelClassCounts[1], 2);
    EXPECT_EQ(g_rubbleModelMaxVolume, 125000u);
}

TEST_F(Debris, DensityLevelFromTheSettingsLimitedAndZeroWithSeveralPlayers)
{
    // The level is the setting held to at most 7, so 9 gives 7; with more than one player it is 0
    // whatever the setting.
    const struct {
        uint8_t setting;
        int32_t players, level;
    } cases[] = {{4, 1, 4}, {7, 1, 7}, {9, 1, 7}, {0, 1, 0}, {6, 2, 0}, {6, 4, 0}};
    for (const auto &c : cases) {
        g_gameConfig.debris_density[0] = c.setting;
        // A different value in the second element shows that the level comes from the first one
        // alone.
        g_gameConfig.debris_density[1] = 5;
        g_flightPlayerCount = c.players;
        // No rubble model is loaded in this test, so the level must be set even when there is
        // nothing to measure.
        Debris_InitRubbleModelTables();
        EXPECT_EQ(g_debrisDensityLevel, c.level) << (int)c.setting << " with " << c.players;
    }
    g_flightPlayerCount = 1;
}

TEST_F(Debris, WholeObjectWalksItsMeshesByDensity)
{
    rubble();
    row_of_meshes(8, 100);
    // Below density 4 some meshes are skipped: 0 takes every fourth (0 and 4), 1 every third (0,
    // 3, 6), 2 and 3 every second, with two pieces each at 3. From 4 on every mesh yields density
    // - 3 pieces, so 7 gives four.
    const struct {
        int32_t density;
        int32_t per_mesh[8];
    } cases[] = {
        {0, {1, 0, 0, 0, 1, 0, 0, 0}}, {1, {1, 0, 0, 1, 0, 0, 1, 0}}, {2, {1, 0, 1, 0, 1, 0, 1, 0}},
        {3, {2, 0, 2, 0, 2, 0, 2, 0}}, {4, {1, 1, 1, 1, 1, 1, 1, 1}}, {5, {2, 2, 2, 2, 2, 2, 2, 2}},
        {7, {4, 4, 4, 4, 4, 4, 4, 4}},
    };
    for (const auto &c : cases) {
        clear_pieces();
        object();
        g_debrisDensityLevel = c.density;
        Debris_SpawnObjectFragments(OBJECT, -1);
        int32_t per_mesh[8] = {};
        for (int32_t s : pieces()) {
            // Adding 500 before the division rounds to the nearest mesh. A piece of mesh 2 pushed
            // back 255 by its jitter lies at 1,745, and 2,245 / 1000 is still 2.
            const int32_t mesh = (table[s].worldX + 500) / 1000;
            ASSERT_TRUE(mesh >= 0 && mesh < 8) << table[s].worldX;
            per_mesh[mesh]++;
        }
        for (int i = 0; i < 8; i++) EXPECT_EQ(per_mesh[i], c.per_mesh[i]) << "density " << c.density << " mesh " << i;
    }
}

// A named mesh is never skipped for low density: it yields density - 3 pieces but at least one, so
// densities 0 and 3 both give one and 7 gives four. Several players or the suppressed flag give
// none, both for one mesh and for the whole object (-1).
TEST_F(Debris, AGivenMeshAndTheFlightsThatSpawnNone)
{
    rubble();
    row_of_meshes(4, 100);
    const struct {
        int32_t density, players, suppressed, mesh, pieces;
    } cases[] = {
        {3, 1, 0, 2, 1},  {5, 1, 0, 2, 2},  {0, 1, 0, 1, 1}, {7, 1, 0, 3, 4}, {7, 2, 0, 2, 0},  // a multiplayer flight
        {7, 1, 1, 2, 0},                                                                        // a predicted step
        {7, 2, 0, -1, 0}, {7, 1, 1, -1, 0}, {7, 1, 0, 4, 0},                                    // past the last mesh
    };
    for (const auto &c : cases) {
        clear_pieces();
        object();
        g_debrisDensityLevel = c.density;
        g_flightPlayerCount = c.players;
        g_flightSimSideEffectsSuppressed = c.suppressed;
        // The counter is read before the call because a break-up that spawns nothing must leave it
        // unmoved.
        const uint16_t next_texture = g_modelTextureOverrideNextSlot;
        Debris_SpawnObjectFragments(OBJECT, c.mesh);
        EXPECT_EQ((int32_t)pieces().size(), c.pieces) << "density " << c.density << " mesh " << c.mesh;
        if (!c.pieces) {
            EXPECT_EQ(g_modelTextureOverrideNextSlot, next_texture) << "a texture slot taken for nothing";
        }
        for (int32_t s : pieces()) EXPECT_EQ((table[s].worldX + 500) / 1000, c.mesh) << "the piece starts at its mesh";
    }
    // Both globals were changed by the cases above and go back to the single-player, unsuppressed
    // state that the other tests count on.
    g_flightPlayerCount = 1;
    g_flightSimSideEffectsSuppressed = 0;
}

TEST_F(Debris, PiecesAreDrawnInTheBrokenHullsTexture)
{
    rubble();
    row_of_meshes(2, 100);
    object();
    g_debrisDensityLevel = 7;
    // The counter runs on past the number of slots, so the remainder gives the slot this break-up
    // will use. It must be read before the spawn, which advances it.
    const int32_t slot = g_modelTextureOverrideNextSlot % MODEL_TEXTURE_OVERRIDE_SLOTS;
    Debris_SpawnObjectFragments(OBJECT, -1);
    ASSERT_EQ(pieces().size(), 8u);
    EXPECT_EQ(g_modelTextureOverrideSlots[slot].object_type, BROKEN);
    EXPECT_NE(g_modelTextureOverrideSlots[slot].texture, nullptr);
    for (int32_t s : pieces()) {
        // A signature names its override slot as -2 - slot: slot 0 is 0xFFFE and slot 3 is 0xFFFB.
        // All eight pieces share the one slot taken by the break-up.
        EXPECT_EQ(table[s].signature, (uint16_t)(-2 - slot));
        EXPECT_EQ(table[s].genus, OBJECT_GENUS_BATTLE_STATION) << "type 407's genus";
        EXPECT_EQ(mobiles[s].motionClass, 3) << "type 407's mode";
        EXPECT_EQ(mobiles[s].modelSize, 50) << "type 407's radius";
        EXPECT_EQ(mobiles[s].strength, 50u);
        EXPECT_EQ(mobiles[s].ownerSlot, OBJECT);
        EXPECT_EQ(mobiles[s].originType, BROKEN);
        EXPECT_GE(mobiles[s].lifetime, 1888u);
        EXPECT_LT(mobiles[s].lifetime, 1888u + 7552u);
        EXPECT_GE(mobiles[s].speed, 96);
        EXPECT_LT(mobiles[s].speed, 96 + 64);
        EXPECT_TRUE(mobiles[s].orientDirty && mobiles[s].moveDirDirty);
    }
}

TEST_F(Debris, TheBudgetLimitsWhatABreakUpYields)
{
    g_debrisDensityLevel = 7;
    // A model must fit on each axis and within the volume left. A 9 cube holds 729, less than the
    // smallest model's 1,000. A 12 x 12 x 10 box has room for 1,440, but its short side admits
    // edge 10 only. The flat mesh has volume to spare, yet its thickness of 21 stops at edge 20.
    const struct {
        const char *what;
        MeshSpec mesh;
        int32_t most_pieces;
        int32_t largest_edge;
    } cases[] = {
        {"below the smallest volume", {{0, 0, 0}, {9, 9, 9}}, 0, 0},
        {"room for the smallest only", {{0, 0, 0}, {12, 12, 10}}, 1, 10},
        {"a flat mesh fits only flat pieces", {{0, 0, 0}, {400, 400, 21}}, 4, 20},
        {"a long thin mesh", {{0, 0, 0}, {13, 900, 13}}, 4, 12},
        {"a huge mesh", {{0, 0, 0}, {2000, 2000, 2000}}, 4, 50},
    };
    for (const auto &c : cases) {
        // Models from the previous case are dropped first, and the tables are then measured afresh
        // without model 5.
        reload();
        rubble(5);  // model 5 missing: never chosen
        clear_pieces();
        broken_model({c.mesh});
        object();
        Debris_SpawnObjectFragments(OBJECT, 0);
        const std::vector<int32_t> got = pieces();
        EXPECT_LE((int32_t)got.size(), c.most_pieces) << c.what;
        if (c.most_pieces) {
            EXPECT_GE(got.size(), 1u) << c.what;
        }
        std::set<int32_t> types;
        int64_t spent = 0;
        for (int32_t s : got) {
            const int32_t n = table[s].objectType - RUBBLE_FIRST_TYPE;
            EXPECT_NE(n, 5) << c.what << ": a missing model";
            EXPECT_LE(k_edges[n], c.largest_edge) << c.what << ": fits on each axis";
            EXPECT_TRUE(types.insert(n).second) << c.what << ": model " << n << " twice";
            spent += g_rubbleModelVolume[n];
        }
        // The product needs 64 bits: the huge mesh comes to 8,000,000,000, beyond a 32-bit
        // integer.
        const int64_t budget = (int64_t)c.mesh.size[0] * (int64_t)c.mesh.size[1] * (int64_t)c.mesh.size[2];
        EXPECT_LE(spent, budget) << c.what;
    }
}

TEST_F(Debris, AnyDensityUsesEachModelAtMostOnce)
{
    rubble();
    broken_model({{{0, 0, 0}, {3000, 3000, 3000}}});
    object();
    // The 37 is 40 - 3. All twelve models together come to 489,824, far below this mesh's volume,
    // so the spawn ends because every model has been used and not because the budget ran out.
    g_debrisDensityLevel = 40;  // a film may carry any level: 37 pieces asked of one mesh
    Debris_SpawnObjectFragments(OBJECT, 0);
    std::set<int32_t> types;
    for (int32_t s : pieces()) EXPECT_TRUE(types.insert(table[s].objectType).second) << table[s].objectType;
    EXPECT_EQ(types.size(), (size_t)RUBBLE_MODELS);
}

// Here the broken object is itself a rubble piece. It yields up to density - 3 pieces with a floor
// of two, so densities 0 and 3 both allow two, while the three small models yield none.
TEST_F(Debris, RubbleBreaksIntoSmallerPiecesAndSmallPiecesNever)
{
    rubble();
    const struct {
        int32_t number, density, most;
    } cases[] = {{11, 7, 4}, {11, 3, 2}, {11, 0, 2}, {8, 6, 3}, {3, 7, 4}, {2, 7, 0}, {0, 7, 0}};
    for (const auto &c : cases) {
        clear_pieces();
        ObjectSlot *o = object((uint16_t)(RUBBLE_FIRST_TYPE + c.number));
        o->worldX = 5000, o->worldY = -7000, o->worldZ = 300;
        mobiles[OBJECT].speed = 100;
        g_debrisDensityLevel = c.density;
        Debris_SpawnObjectFragments(OBJECT, -1);
        const std::vector<int32_t> got = pieces();
        int32_t spent = 0;
        for (int32_t s : got) {
            const int32_t n = table[s].objectType - RUBBLE_FIRST_TYPE;
            EXPECT_NE(n, c.number) << "never a piece of its own size";
            spent += g_rubbleModelVolume[n];
            EXPECT_EQ(table[s].worldX, 5000) << "pieces keep the broken piece's place";
            EXPECT_EQ(table[s].worldY, -7000);
            // Both ends of the range lie 32 above those for pieces thrown off a hull.
            EXPECT_GE(mobiles[s].speed, 96 + 32);
            EXPECT_LT(mobiles[s].speed, 96 + 64 + 32);
            // These lives are shorter than those of hull pieces: the base of 472 is a quarter of
            // 1,888, and the random part of 944 an eighth of 7,552.
            EXPECT_GE(mobiles[s].lifetime, 472u);
            EXPECT_LT(mobiles[s].lifetime, 472u + 944u);
        }
        EXPECT_LE((int32_t)got.size(), c.most) << "rubble " << c.number << " at density " << c.density;
        if (!g_rubbleModelIsSmall[c.number]) {
            EXPECT_GE(got.size(), 1u) << c.number;
        }
        // The pieces together stay below their parent's volume. Model 3 has 4,096, so models 0 and
        // 2 (3,744) can both appear, but 0, 1 and 2 (5,472) cannot, whatever the density asks.
        EXPECT_LT(spent, g_rubbleModelVolume[c.number]);
    }
}

// The Part's draw order for one piece of a mesh centred at the origin, against a turned object.
TEST_F(Debris, ASpawnDrawsThePartsSequence)
{
    rubble();
    broken_model({{{0, 0, 0}, {12, 12, 12}}});  // rubble 0 and 1 fit: one class-0 scan
    const uint16_t seeds[] = {1, 0x1234, 0xBEEF, 0xFFFF};
    // For each seed the raw values are drawn first, then the generator is seeded again and the
    // spawn consumes the same sequence. Each expectation below names the draw it depends on, so
    // adding, dropping or reordering a draw in the spawn shows up here.
    for (uint16_t seed : seeds) {
        clear_pieces();
        ObjectSlot *o = object();
        o->worldX = 10000, o->worldY = 20000, o->worldZ = -3000;
        o->yaw = 0x2345, o->pitch = 0x3456, o->roll = 0x1111, o->spin = 0x0800;
        g_debrisDensityLevel = 3;
        Math_SeedRandom(seed);
        uint32_t r[24];
        for (uint32_t &v : r) v = GameRand();
        Math_SeedRandom(seed);
        Debris_SpawnObjectFragments(OBJECT, 0);
        // The next value after the spawn is the twenty-fourth only if exactly 23 were used.
        EXPECT_EQ(GameRand(), r[23]) << "23 draws for one piece";
        const std::vector<int32_t> got = pieces();
        ASSERT_EQ(got.size(), 1u);
        const ObjectSlot *p = &table[got[0]];
        const MobileObject *m = &mobiles[got[0]];
        // Class 0 has eight members and the scan starts at r[0] % 8, wrapping at the end. Start 1
        // takes model 1 at once; start 5 passes 5, 6 and 7, which are too large, and wraps to
        // model 0.
        EXPECT_EQ(p->objectType, RUBBLE_FIRST_TYPE + (r[0] % 8 == 1)) << "the scan's first fit from its start";
        EXPECT_EQ(m->lifetime, 1888 + r[1] % 7552);
        EXPECT_EQ(m->spinRate, (int16_t)(r[2] & 0x1FFF));
        const int16_t axis[3] = {(int16_t)r[3], (int16_t)r[4], (int16_t)r[5]};
        float unit[3];
        Object_UnitSpinAxis(axis, unit);
        for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(m->spinAxis[k], unit[k]);
        EXPECT_EQ(m->speed, 96 + (r[6] & 0x3F));
        // r[7..10] turned the piece from the object's angles, which the placement then replaced.
        auto low = [](uint32_t v, int minus_on_set) {
            const int32_t a = (int32_t)(v & 0xFF);
            return ((v & 0x8000) != 0) == (minus_on_set != 0) ? -a : a;
        };
        // The middle offset takes the opposite sign rule because the mesh's y is negated in the
        // placement.
        const int32_t offset[3] = {low(r[11], 1), low(r[12], 0), low(r[13], 1)};
        const int32_t jitter[3] = {low(r[14], 1), low(r[15], 1), low(r[16], 1)};
        // The offset turned as (x, z, y) by the object's side, up and forward rows.
        const int16_t(*axes)[3] = mobiles[OBJECT].axes;
        const int32_t local[3] = {offset[0], offset[2], offset[1]};
        int32_t world[3];
        // Each product is shifted before the sum, and the order matters for exact equality: three
        // products of 16,384 give 0 this way, but 1 if added first and then shifted.
        for (int i = 0; i < 3; i++)
            world[i] = ((local[0] * axes[OBJECT_AXIS_SIDE][i]) >> 15) + ((local[1] * axes[OBJECT_AXIS_UP][i]) >> 15) +
                       ((local[2] * axes[OBJECT_AXIS_FORWARD][i]) >> 15);
        EXPECT_EQ(p->worldX, 10000 + world[0] + jitter[0]) << seed;
        EXPECT_EQ(p->worldY, 20000 + world[1] + jitter[1]) << seed;
        EXPECT_EQ(p->worldZ, -3000 + world[2] + jitter[2]) << seed;
        EXPECT_EQ(m->prevWorldPos[0], p->worldX);
        // The heading comes from the jitter alone, not from the mesh offset. The call leaves its
        // results in trig2_xyangle and targetPitch, which the lines below read.
        trig2_ctop(jitter[0], jitter[1], jitter[2]);
        // The deflection is at least 0x400 and at most 0xFFF to either side. On the minus side
        // 0xFC00 is -0x400, and taking off up to 0xBFF reaches 0xF001, which is -0xFFF.
        auto turn = [](uint32_t amount, uint32_t sign) {
            return (uint16_t)(sign & 0x1000 ? 0xFC00 - (amount & 0xBFF) : (amount & 0xFFF) | 0x400);
        };
        uint16_t heading = (uint16_t)(trig2_xyangle + turn(r[17], r[19]));
        uint16_t pitch = (uint16_t)(targetPitch + turn(r[18], r[20]));
        // A pitch that went below zero is mirrored and the heading turned by half a circle: pitch
        // 0xFF00 with heading 0x2000 becomes 0x0100 with 0xA000.
        if (pitch & 0x8000) pitch = (uint16_t)-pitch, heading = (uint16_t)(heading + 0x8000);
        EXPECT_EQ(p->yaw, heading) << seed;
        EXPECT_EQ(p->pitch, pitch) << seed;
        EXPECT_EQ(p->roll, (uint16_t)r[21]);
        EXPECT_EQ(p->spin, (uint16_t)r[22]);
    }
}

TEST_F(Debris, TheSameSeedGivesTheSamePieces)
{
    rubble();
    row_of_meshes(6, 120);
    std::vector<ObjectSlot> runs[2];
    std::vector<MobileObject> mobile_runs[2];
    for (int run = 0; run < 2; run++) {
        clear_pieces();
        ObjectSlot *o = object();
        o->yaw = 0x6000, o->pitch = 0x2000, o->roll = 0x4000;
        g_debrisDensityLevel = 7;
        Math_SeedRandom(0x5A5A);
        Debris_SpawnObjectFragments(OBJECT, -1);
        for (int32_t s : pieces()) {
            runs[run].push_back(table[s]);
            MobileObject m = mobiles[s];
            // The proximity data is cleared in the copy, which keeps it out of the byte
            // comparison; the live record is untouched.
            memset(&m.proximity, 0, sizeof m.proximity);
            mobile_runs[run].push_back(m);
        }
    }
    // Six meshes at density 7 give four pieces each.
    ASSERT_EQ(runs[0].size(), 24u);
    ASSERT_EQ(runs[1].size(), runs[0].size());
    for (size_t i = 0; i < runs[0].size(); i++) {
        // Each break-up takes the next texture-override slot.
        EXPECT_EQ((uint16_t)(runs[1][i].signature + 1), runs[0][i].signature);
        // With the one expected difference evened out, the comparison below can cover every byte
        // of the slot.
        runs[1][i].signature = runs[0][i].signature;
        EXPECT_EQ(memcmp(&runs[0][i], &runs[1][i], sizeof(ObjectSlot)), 0) << i;
        EXPECT_EQ(memcmp(&mobile_runs[0][i], &mobile_runs[1][i], sizeof(MobileObject)), 0) << i;
    }
}

// A piece of a mesh away from the origin sits at the mesh centre (y negated) turned as (x, z, y)
// by the object, plus the jitter; one at the origin takes random offsets within +-255.
TEST_F(Debris, PlacementTurnsTheMeshCentreWithTheObject)
{
    rubble();
    broken_model({{{300, -200, 100}, {60, 60, 60}}, {{0, 0, 0}, {60, 60, 60}}});
    const struct {
        uint16_t yaw, pitch, roll;
    } poses[] = {{0, 0x4000, 0}, {0x4000, 0x4000, 0}, {0x2000, 0x3000, 0x5000}, {0xC000, 0x6000, 0x1234}};
    for (const auto &pose : poses) {
        ObjectSlot *o = object();
        o->worldX = -4000, o->worldY = 900, o->worldZ = 12000;
        o->yaw = pose.yaw, o->pitch = pose.pitch, o->roll = pose.roll;
        // The angles were just set by hand, and the expected positions below are computed from the
        // axes, so these have to be refreshed first.
        FVIEW_RefreshObjectFrame(OBJECT);
        const int16_t(*axes)[3] = mobiles[OBJECT].axes;
        for (int32_t mesh = 0; mesh < 2; mesh++) {
            for (uint16_t seed = 1; seed < 200; seed += 37) {
                // The piece is set up again for every seed, at the object's own position, so that
                // no earlier placement carries over.
                ObjectSlot *p =
                    place(20, RUBBLE_FIRST_TYPE, OBJECT_GENUS_BATTLE_STATION, o->worldX, o->worldY, o->worldZ);
                give_mobile(20);
                Math_SeedRandom(seed);
                // Placement is called without the spawn around it, so its draws are the first ones
                // after the seed.
                Debris_PositionFragment(20, OBJECT, mesh);
                Math_SeedRandom(seed);
                // The first mesh's centre (300, -200, 100) becomes (300, 100, 200): x, then z,
                // then y with its sign changed.
                int32_t local[3] = {300, 100, 200};  // x, z and the negated y
                if (mesh == 1) {
                    // The draws come in the order x, y, z although y is stored last. Only y
                    // becomes negative when bit 15 is clear.
                    const uint32_t a = GameRand(), b = GameRand(), c = GameRand();
                    local[0] = (int32_t)(a & 0xFF) * (a & 0x8000 ? -1 : 1);
                    local[2] = (int32_t)(b & 0xFF) * (b & 0x8000 ? 1 : -1);
                    local[1] = (int32_t)(c & 0xFF) * (c & 0x8000 ? -1 : 1);
                    for (int32_t v : local) EXPECT_LE(v < 0 ? -v : v, 255);
                }
                int32_t j[3];
                for (int32_t &v : j) {
                    const uint32_t r = GameRand();
                    v = (int32_t)(r & 0xFF) * (r & 0x8000 ? -1 : 1);
                }
                const int32_t start[3] = {-4000, 900, 12000}, got[3] = {p->worldX, p->worldY, p->worldZ};
                for (int i = 0; i < 3; i++) {
                    const int32_t turned = ((local[0] * axes[OBJECT_AXIS_SIDE][i]) >> 15) +
                                           ((local[1] * axes[OBJECT_AXIS_UP][i]) >> 15) +
                                           ((local[2] * axes[OBJECT_AXIS_FORWARD][i]) >> 15);
                    EXPECT_EQ(got[i], start[i] + turned + j[i]) << "mesh " << mesh << " axis " << i;
                }
                trig2_ctop(j[0], j[1], j[2]);
                // Placement by itself points the piece exactly along its jitter; the extra
                // deflection seen in ASpawnDrawsThePartsSequence is added by the spawn afterwards.
                EXPECT_EQ(p->yaw, trig2_xyangle);
                EXPECT_EQ(p->pitch, targetPitch);
            }
        }
    }
}

TEST_F(Debris, ObjectsWithoutModelsOrRubbleModelsSpawnNothing)
{
    rubble();
    object(BROKEN);  // no model in the type's slot
    g_debrisDensityLevel = 7;
    const uint16_t next_texture = g_modelTextureOverrideNextSlot;
    // Both ways in, the whole object and a single mesh, must cope with a type that has no model.
    Debris_SpawnObjectFragments(OBJECT, -1);
    Debris_SpawnObjectFragments(OBJECT, 0);
    EXPECT_TRUE(pieces().empty());
    EXPECT_EQ(g_modelTextureOverrideNextSlot, next_texture);

    // No rubble models at all: a break-up takes its texture slot but spawns nothing.
    reload();
    // reload() leaves the measured tables alone, so they are emptied by hand before being built
    // from no models.
    Debris_ResetRubbleTables();
    EXPECT_EQ(Debris_InitRubbleModelTables(), 0);
    row_of_meshes(3, 100);
    object();
    Debris_SpawnObjectFragments(OBJECT, -1);
    EXPECT_TRUE(pieces().empty());
}

TEST_F(Debris, AFullRangeEndsTheSpawn)
{
    rubble();
    row_of_meshes(8, 100);
    object();
    // Every craft slot but a few taken: the spawn stops at the first that cannot be made.
    for (int32_t s = 2; s < WORLD_SLOTS / 2 - 3; s++) place(s, 1, 0, 0, 0, 0);
    g_debrisDensityLevel = 7;
    Debris_SpawnObjectFragments(OBJECT, -1);
    EXPECT_EQ(pieces().size(), 4u);
    EXPECT_EQ(Debris_AllocRubbleObject(OBJECT), OBJECT_SLOT_NONE);
}

// The object update breaks a dying craft up; its pieces tumble, and at the end of their life the
// larger ones break up again and every one becomes an explosion.
TEST_F(Debris, TheObjectUpdateBreaksUpCraftAndThenTheirRubble)
{
    rubble();
    row_of_meshes(4, 100);
    object();
    g_debrisDensityLevel = 5;
    // The life left equals the ticks of one step, so a single update ends it and breaks the craft
    // up. Four meshes at density 5 then give two pieces each.
    mobiles[OBJECT].lifetime = 8;
    g_elapsedTicks = 8;
    g_simStepScale = 236 / 8;
    Object_UpdateLifetimeAndMovement();
    std::vector<int32_t> first = pieces();
    ASSERT_EQ(first.size(), 8u);
    int32_t largest = first[0];
    for (int32_t s : first)
        if (table[s].objectType > table[largest].objectType) largest = s;
    const int32_t x0 = table[largest].worldX, y0 = table[largest].worldY, z0 = table[largest].worldZ;
    const int16_t spin0 = mobiles[largest].spinAngle;
    // Sixteen ticks last for two steps of eight: in the first update the piece must still turn and
    // move, and in the second its life ends.
    mobiles[largest].lifetime = 16;
    Object_UpdateLifetimeAndMovement();
    EXPECT_NE(mobiles[largest].spinAngle, spin0) << "it tumbles";
    EXPECT_TRUE(table[largest].worldX != x0 || table[largest].worldY != y0 || table[largest].worldZ != z0)
        << "it flies on";
    Object_UpdateLifetimeAndMovement();
    const std::vector<int32_t> after = pieces();
    // The large piece leaves the list, so seven remain from the first break-up. Their lives
    // started at 1,888 or more and outlast these steps, so an eighth piece has to be a new one.
    EXPECT_GT(after.size(), first.size() - 1) << "the large piece broke up";
    EXPECT_FALSE(table[largest].objectType >= RUBBLE_FIRST_TYPE &&
                 table[largest].objectType < RUBBLE_FIRST_TYPE + RUBBLE_MODELS)
        << "and became an explosion";
    for (int32_t s : after) {
        // A slot that was not in the first list holds a piece of the second break-up, which has
        // the shorter life given to pieces of rubble.
        if (std::find(first.begin(), first.end(), s) == first.end()) {
            EXPECT_LT(mobiles[s].lifetime, 472u + 944u);
        }
    }
}

// The demo data's twelve rubble models and its corvette: the shipped type rows make every piece
// of type 407's genus and mode, and the corvette breaks into pieces in its own hull texture.
TEST_F(Debris, TheDemoDataThrowsRubbleOffItsCorvette)
{
    ASSERT_EQ(velmora_test::WriteDemoData(dir.path()), 1);
    KelvoVfs_DeinitInternal(&vfs);  // the folder is listed again with the demo data in it
    ASSERT_TRUE(velmora_test::InitVfsAt(&vfs, dir.path()));
    ASSERT_TRUE(KelvoVfs_SetRootOptions(&vfs, KELVO_VFS_ROOT_GAME_DATA, 1));  // as the program reads game data
    char error[256] = "";
    ASSERT_EQ(velmora_test::LoadShippedTypeData(error, sizeof error), 1) << error;
    EXPECT_EQ(g_modelTypeTable[RUBBLE_TEMPLATE_TYPE].type_class, OBJECT_GENUS_BATTLE_STATION);
    auto load = [&](uint16_t type, const char *file) {
        const int32_t h = OptModel_LoadHandle(file);
        ASSERT_NE(h, 0) << file;
        loaded.push_back(h);
        g_loadedModels[type] = (uint16_t)h;
    };
    for (int n = 0; n < RUBBLE_MODELS; n++) {
        // File numbers start at 1 and have two digits: n = 0 loads Rubble01.opt and n = 9 loads
        // Rubble10.opt.
        const std::string file =
            "FlightModels\\Rubble" + std::string(n < 9 ? "0" : "") + std::to_string(n + 1) + ".opt";
        load((uint16_t)(RUBBLE_FIRST_TYPE + n), file.c_str());
    }
    enum { WARDEN = 7 };
    load(WARDEN, "FlightModels\\Warden.opt");
    // The setting goes in before the tables are built, because that call turns it into the density
    // level used by the spawn.
    g_gameConfig.debris_density[0] = 4;
    ASSERT_EQ(Debris_InitRubbleModelTables(), 1);
    // Model numbers have to follow rising volume in the real data too, as they do for the boxes.
    for (int n = 1; n < RUBBLE_MODELS; n++) EXPECT_GT(g_rubbleModelVolume[n], g_rubbleModelVolume[n - 1]) << n;
    for (int c = 0; c < RUBBLE_CLASSES; c++) EXPECT_GT(g_rubbleModelClassCounts[c], 0) << "class " << c;
    EXPECT_EQ(g_rubbleModelIsSmall[0], 1);
    EXPECT_EQ(g_rubbleModelIsSmall[RUBBLE_MODELS - 1], 0);

    ObjectSlot *o = object(WARDEN);
    o->yaw = 0x3000, o->pitch = 0x4400;
    Debris_SpawnObjectFragments(OBJECT, -1);
    const std::vector<int32_t> got = pieces();
    EXPECT_GE(got.size(), (size_t)ModelMesh_GetCount(WARDEN) - 1) << "about a piece from each mesh at density 4";
    for (int32_t s : got) {
        EXPECT_EQ(table[s].genus, OBJECT_GENUS_BATTLE_STATION);
        EXPECT_EQ(mobiles[s].motionClass, 3);
        // 0xFFFF would decode to slot -1, so 0xFFFE, slot 0, is the highest signature allowed.
        EXPECT_LE((uint16_t)table[s].signature, 0xFFFE) << "drawn in an override slot";
        // Undoes the -2 - slot coding: 0xFFFD is -3 as a signed value and gives slot 1.
        const int32_t slot = -2 - (int16_t)table[s].signature;
        ASSERT_TRUE(slot >= 0 && slot < MODEL_TEXTURE_OVERRIDE_SLOTS);
        EXPECT_EQ(g_modelTextureOverrideSlots[slot].object_type, WARDEN);
    }
}

}  // namespace
