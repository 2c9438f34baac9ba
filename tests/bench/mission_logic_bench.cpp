// Cost of the once-a-second mission passes at their worst: a goal pass over 192 groups of 8 goals
// enabled for all 10 teams, on live-craft and proximity conditions that stay pending, over a full
// 1,664-slot table (4 regions, 2 players); and an arrival pass in which every group waits for its
// next wave and searches the full table.
#include <benchmark/benchmark.h>

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

namespace {

enum { REGIONS = 4, PLAYERS = 2, GROUPS = 192, FIGHTER_TYPE = 1, FIGHTER = 10 };

// Every slot of the table live; the craft slots hold flying craft of no mission group.
void fill_table()
{
    open_mission_world(REGIONS, PLAYERS);
    mission_type(FIGHTER_TYPE, FIGHTER, 0);
    for (int32_t s = 0; s < g_regionObjectSlotEnd; s++) {
        const int32_t k = s % g_objectSlotsPerRegion;
        if (k < g_craftObjectSlotsPerRegion) {
            group_craft(s, 255, FIGHTER);
        } else {
            place(s, (uint16_t)(100 + k % 50), (uint8_t)(k % 22), s * 4096, -s * 4096, s * 1024);
            table[s].region = (uint8_t)(s / g_objectSlotsPerRegion);
        }
    }
}

void set_up_groups()
{
    for (int32_t i = 0; i < GROUPS; i++) {
        FlightGroup *g = mission_group(i, FIGHTER_TYPE, (uint8_t)(i % 10));
        g->craftCount = 3;
        g->waveCount = 5;
        g_missionFgStats[i].outcomeCount[0] = 18;
        g_missionFgStats[i].outcomeCount[1] = 3;
        for (int32_t k = 0; k < MISSION_GROUP_GOALS; k++) {
            FlightGroupGoal *goal = &g->goals[k];
            goal->category = (uint8_t)(k % 3);
            // Live craft of the group (none: pending) and nearness to a genus no object has.
            goal->conditionKind = k % 2 ? 21 : 49;
            goal->amount = 0;
            goal->timeLimit = k % 2 ? 0 : 30;  // names no region for the proximity kinds
            memset(goal->enabledForTeam, 1, sizeof goal->enabledForTeam);
        }
    }
}

void BM_GoalPassWorstCase(benchmark::State &state)
{
    fill_table();
    set_up_groups();
    for (auto _ : state) {
        for (int32_t i = 0; i < GROUPS; i++)
            memset(g_missionFgStats[i].goalState, 4, sizeof g_missionFgStats[i].goalState);
        g_flightGlobalCountdownTimers[1] = 0;
        Mission_UpdateLogic();
    }
    state.SetItemsProcessed(state.iterations() * GROUPS * MISSION_GROUP_GOALS * MISSION_TEAMS);
    reset_globals();
}

void BM_ArrivalPassFullTable(benchmark::State &state)
{
    fill_table();
    set_up_groups();
    for (int32_t i = 0; i < GROUPS; i++) {
        g_missionFgStats[i].arrived = 1;
        g_missionFgStats[i].wavesRemaining = 5;
        g_missionFlightGroups[i].waveStopTrigger1 = {21, 1, (uint8_t)i, 0, 0};
    }
    for (auto _ : state) {
        g_flightGlobalCountdownTimers[3] = g_flightGlobalCountdownTimers[4] = 0;
        Mission_UpdateFlightGroupArrivals();
    }
    if (g_missionFgStats[0].wavesRemaining != 5) state.SkipWithError("a wave came into a full table");
    state.SetItemsProcessed(state.iterations() * GROUPS);
    reset_globals();
}

BENCHMARK(BM_GoalPassWorstCase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrivalPassFullTable)->Unit(benchmark::kMicrosecond);

}  // namespace
