// The battle station's laser in a small world: writer-made cube craft on the line from the dish,
// the projectile range the beam takes its slot from, and region 0's laser record enabled with a
// glow backdrop of six frames.
#pragma once

#include "combat/collision_support.h"
#include "flight/flight_object.h"
#include "mission/mission.h"

class StationLaser : public ModelSlotsTest {
   protected:
    enum { TARGET = 3, CROSSER = 4, ASIDE = 5 };
    void SetUp() override
    {
        ModelSlotsTest::SetUp();
        flight_world::open_world();
        combat_world::lay_ranges();
        g_playerProjectileSlotsTotal = g_sharedPlayerProjectileSlotsPerRegion = 0;
        g_objectSlotRangeByGenus[7] = {32, 40};
        for (int32_t s = 32; s < 40; ++s) flight_world::table[s].mobileObject = &flight_world::mobiles[s];
        cube(10, 100);
        cube(11, 100);
        g_modelTypeTable[10].value = 500;  // the biggest: chosen
        g_modelTypeTable[11].value = 100;
        g_modelTypeTable[488].line = 6;
        craft_at(TARGET, 10, 20000, 0);
        craft_at(CROSSER, 11, 10000, 0);
        craft_at(ASIDE, 11, 10000, 5000);
        Tarnhold_ResetLaserRegions();
        laser = &g_tarnholdTunnelLaserRegions[0];
        laser->enabled = 1;
        laser->beamBackdrop = &glow;
        regionIdx = 0;
    }
    void TearDown() override
    {
        memset(g_objectSlotRangeByGenus, 0, sizeof g_objectSlotRangeByGenus);
        flight_world::reset_globals();
        ModelSlotsTest::TearDown();
    }
    void cube(uint16_t type, float h)
    {
        formats::OptWriter w;
        combat_world::CubeMesh(w, h, 0);
        Place(type, w);
    }
    void craft_at(int32_t slot, uint16_t type, int32_t x, int32_t y)
    {
        flight_world::place(slot, type, 2, x, y, 0);
        flight_world::table[slot].flightGroup = 0;
        CraftRecord *c = flight_world::give_craft(slot);
        c->hullStrength = 0x7FFFFFFF;
        memset(c->componentHp, 255, sizeof c->componentHp);  // meshes intact and solid
    }
    // One step at the game time.
    void step(int32_t time)
    {
        g_gameTime = time;
        g_flightGlobalCountdownTimers[4] = g_flightGlobalCountdownTimers[22] = 5;
        FlightObject_UpdateSpecialBehavior();
    }
    static int32_t damage(int32_t slot) { return flight_world::crafts[slot].totalDamage; }
    TarnholdLaserRegion *laser = nullptr;
    BackdropRecord glow = {};
};
