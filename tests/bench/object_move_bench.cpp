// Cost per object of the movement pass on a full region (craft turning and working off their
// displacement, homing projectiles on live targets, drifting bodies) at the 8- and 1-tick
// steps, and of picking the target in sight over the same region; both run every step.
#include <benchmark/benchmark.h>

#define FLIGHT_WORLD_NO_GTEST
#include "mission/targeting.h"
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { FIGHTER_TYPE = 1, FIGHTER = 10, WARHEAD = 286, BODY = 405 };

WarheadGuidance guidance[SLOTS];

// Every main slot of region 0 live: craft in the craft range, homing warheads on the craft in
// the projectile range, drifting bodies in the rest.
int32_t fill_region()
{
    open_mission_world(1, 1);
    mission_type(FIGHTER_TYPE, FIGHTER, 0, 0x01);
    g_modelTypeTable[WARHEAD].type_flags = 0x01;
    g_modelTypeTable[BODY].type_flags = 0x01;
    int32_t objects = 0;
    for (int32_t s = g_activeRegionObjectSlotStart; s < g_regionMainObjectSlotEnd; s++, objects++) {
        const int32_t spread = (s % 37) * 4096;
        if (s < g_activeRegionCraftObjectSlotEnd) {
            CraftRecord *c = group_craft(s, 255, FIGHTER);
            table[s].worldX = spread, table[s].worldZ = 8192 + (s % 11) * 2048;
            mobiles[s].speed = 120;
            c->yawRate = (int16_t)(s * 97);
            c->pitchRate = (int16_t)(s * 31);
            c->systemFlagsWorking = 0xFFFF;
            c->displacement[0] = 4000;
            c->modelDefIndex = 0xFFFF;
        } else if (s < g_projectileObjectSlotEnd) {
            place(s, WARHEAD, 6, spread, 0, 0);
            mobiles[s].speed = 400;
            WarheadGuidance *g = &guidance[s];
            const int32_t target = g_activeRegionObjectSlotStart + s % 32;
            *g = {0, 3, OBJECT_SLOT_NONE, (uint16_t)target, table[target].signature, 600};
            mobiles[s].warheadGuidance = g;
        } else {
            place(s, BODY, 21, spread, spread, 0);
            mobiles[s].driftActive = 1;
            mobiles[s].driftSpeed = 300;
            mobiles[s].driftDecay = 1;
            mobiles[s].driftDir[0] = 23170, mobiles[s].driftDir[2] = 23170;
            mobiles[s].rollRate = 900;
        }
    }
    return objects;
}

void BM_MovementPass(benchmark::State &state)
{
    const int32_t objects = fill_region();
    const uint16_t ticks = (uint16_t)state.range(0);
    for (auto _ : state) {
        g_elapsedTicks = ticks;
        g_simStepScale = (uint16_t)(236 / ticks);
        Object_UpdateLifetimeAndMovement();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_MovementPass)->Arg(8)->Arg(1);

void BM_PickTargetInSight(benchmark::State &state)
{
    fill_region();
    fly(g_activeRegionObjectSlotStart);
    for (auto _ : state) benchmark::DoNotOptimize(Player_PickTargetInSight(0));
    state.SetItemsProcessed(state.iterations() * (g_regionStaticObjectSlotEnd - g_regionMainObjectSlotStart));
}
BENCHMARK(BM_PickTargetInSight);

}  // namespace
