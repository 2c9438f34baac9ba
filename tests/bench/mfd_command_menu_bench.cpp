// The command menu's per-step slot placement for eight flying players over a full craft range:
// every player's unit spread through the region's craft slots, half of them computer-flown, with
// renumbered waves and open sub-menus to check.
#include <benchmark/benchmark.h>

#include "hud/mfd.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { SLOTS = 512, PLAYERS = 8 };

void build(int32_t craft)
{
    open_world(SLOTS);
    Mission_SetActiveRegionObjectRanges(0);
    for (int32_t g = 0; g < PLAYERS; ++g) {
        FlightGroup *fg = mission_group(g, 1, (uint8_t)(g & 1));
        fg->craftCount = 4, fg->waveCount = (uint8_t)(g & 1), fg->unitTag = (uint8_t)(1 + g);
        g_missionGlobalUnitCraftCount[1 + g] = 8;
    }
    for (int32_t s = 0; s < craft; ++s) {
        CraftRecord *c = group_craft(s, (uint8_t)(s % PLAYERS));
        c->craftNumber = (uint8_t)(1 + (s / PLAYERS) % 8);
    }
    for (int32_t p = 0; p < PLAYERS; ++p) {
        g_players[p].craftSlot = p;
        g_players[p].participation = 1;
        g_players[p].flightGroup = (uint16_t)p;
        table[p].ownerPlayer = p;
        PlayerCommandMenu *m = Mfd_CommandMenu(p);
        m->row = (uint8_t)(p % 2 ? 10 : 0), m->targetIndex = (uint8_t)(1 + p % 7);
    }
}

void BM_UpdateCommandMenuTargets(benchmark::State &state)
{
    build((int32_t)state.range(0));
    for (auto _ : state) {
        Mfd_UpdateCommandMenuTargets();
        benchmark::DoNotOptimize(g_players[0].commandMenuState[0]);
    }
    state.SetItemsProcessed(state.iterations() * PLAYERS);
    reset_globals();
}

}  // namespace

BENCHMARK(BM_UpdateCommandMenuTargets)->Arg(64)->Arg(256);
