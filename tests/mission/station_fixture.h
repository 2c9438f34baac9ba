// The small station of the battle-station tests: every station model a box with connection
// points (hardpoint 24) and mount points (23), a kind-5 mission of 16 groups flown by one player,
// its tunnel built from a seed.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "audio/fsfx.h"
#include "combat/collision_support.h"
#include "flight/flight.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model_fixture.h"
#include "host/runtime/random.h"
#include "host/runtime/trig2.h"
#include "mission/mission.h"
#include "mission/tarnhold.h"

namespace station_fixture {

using namespace flight_world;

enum { PLAYER = 0, GROUPS = 16, SLOTS = 1024 };

// Connection 0 at the origin, 1 a thousand ahead, 2 to the side, 3 above, 4 ahead and to the side;
// six mount points, the even ones above, the odd ones below (model axes: z up, -y forward).
inline void station_model(formats::OptWriter &w)
{
    const int root = combat_world::BoxMesh(w, 400, 400, 400, 0);
    const OptHardpoint points[] = {
        {24, 0, 0, 0},       {24, 0, -1000, 0},   {24, 600, -500, 0},    {24, 0, -400, 300},
        {24, -300, -900, 0}, {23, 100, 0, 200},   {23, -100, 0, -200},   {23, 0, -300, 50},
        {23, 0, -600, -50},  {23, 200, -100, 10}, {23, -200, -200, -10},
    };
    for (const OptHardpoint &p : points) formats::OptAddChild(w, root, formats::OptAddHardpoint(w, p));
}

class Station : public ModelSlotsTest {
   protected:
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        open_world(SLOTS);
        link_free_pools(SLOTS / 2, SLOTS * 3 / 4);
        Tarnhold_ResetState();
        formats::OptWriter w;
        station_model(w);
        for (int32_t t = 323; t <= 375; ++t) {
            Place(t, w);
            ModelMesh_FillObjectTypeMeshCacheRow(t);
            g_modelTypeTable[t].type_class = 15;
            g_modelTypeTable[t].model_def = 0xFFFF;
            g_modelTypeTable[t].value = 600;
        }
        for (int32_t t : {323, 324, 325, 326, 348, 351}) g_modelTypeTable[t].type_class = 3;
        // The laser's beam piece: a projectile 400 units long.
        Place(550, w);
        ModelMesh_FillObjectTypeMeshCacheRow(550);
        g_modelTypeTable[550].type_class = 7;
        g_useHardware3D = 0;
        g_flightDifficulty = 1;
        g_elapsedTicks = 8;
    }
    void TearDown() override
    {
        Tarnhold_Shutdown();
        Tarnhold_ResetState();
        reset_globals();
        ModelSlotsTest::TearDown();
    }
    // A kind-5 mission of 16 groups flown by one player in slot 0, its tunnel from the seed.
    void start(uint8_t seed = 0x34, int32_t groups = GROUPS)
    {
        for (int32_t i = 0; i < groups; ++i) mission_group(i, 1, 1);
        g_missionHeader.missionKind = TARNHOLD_MISSION_KIND;
        g_missionHeader.randomSeed = seed;
        place(PLAYER, 4, 0, 0, 0, 0)->flightGroup = 0;
        g_modelTypeTable[4].value = 600;
        give_craft(PLAYER);
        g_players[0].craftSlot = PLAYER;
        g_localPlayer = 0;
        g_flightPlayerCount = 2;  // seeded from the mission, as every peer is
        Tarnhold_Init();
    }
    static TarnholdSegment *seg(int32_t set, int32_t i) { return Tarnhold_Segment(set, i); }
    // The player enters segment `index` of the current set: inside the window's placeholder that
    // shows it.
    static void enter(int32_t index)
    {
        for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k) {
            if (g_tarnholdActiveSegmentIdx[k] != index) continue;
            mobiles[PLAYER].containingObject = g_tarnholdActiveSegmentObjIdx[k];
            TarnholdTunnel_Update();
            return;
        }
        FAIL() << "segment " << index << " is not in the window";
    }
    // Walks segment by segment to `index` of the current set.
    static void walk_to(int32_t index)
    {
        while (g_tarnholdCurrentSegmentIdx < index) {
            const int32_t before = g_tarnholdCurrentSegmentIdx;
            enter(before + 1);
            ASSERT_NE(g_tarnholdCurrentSegmentIdx, before);
        }
    }
    static std::vector<int32_t> window()
    {
        std::vector<int32_t> v;
        for (int32_t k = 0; k < g_tarnholdActiveSegmentCount; ++k) v.push_back(g_tarnholdActiveSegmentIdx[k]);
        return v;
    }
    static uint64_t digest()
    {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        for (int32_t s = 0; s < TARNHOLD_SEGMENT_SETS; ++s)
            for (int32_t i = 0; i < g_tarnholdSegmentSets[s].segmentCount; ++i) {
                const TarnholdSegment *t = seg(s, i);
                mix(t->objectType), mix(t->flags), mix((uint32_t)t->x), mix((uint32_t)t->y), mix((uint32_t)t->z);
                mix(t->heading), mix(t->pitch), mix(t->linkSet), mix((uint16_t)t->linkSegment), mix(t->windowSize);
                for (const TarnholdSegmentChild &c : t->children) mix(c.objectType), mix(c.orientationOffset);
            }
        return h;
    }
    static void build(uint16_t seed)
    {
        Tarnhold_FreeSegmentSets();
        Tarnhold_FillObjectPointTables();
        g_tarnholdLastGeneratedRandomSegmentType = 0;
        Math_SeedRandom(seed);
        Tarnhold_BuildSegmentSets();
    }
};

}  // namespace station_fixture
