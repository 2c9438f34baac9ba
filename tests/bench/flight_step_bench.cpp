// Cost of the step driver: 300 craft in 4 regions, the player's frame applied each step, at step
// lengths of 1, 4 and 8 ticks, and a multiplayer re-simulation of 30 steps from one call; and of
// putting a frame into a full 450-frame input history, in instructions per insert where the
// machine counts them (Linux performance counters), else only in time.
#include <benchmark/benchmark.h>
#include <string.h>

#define FLIGHT_WORLD_NO_GTEST
#include "net/flight_sync.h"
#include "support/flight_world.h"
#include "support/instruction_counter.h"

using namespace flight_world;

namespace {

enum { REGIONS = 4, SLOTS_PER_REGION = 128, CRAFT_PER_REGION = 75 };

void build_world()
{
    open_world(REGIONS * SLOTS_PER_REGION);
    g_missionRegionCount = REGIONS;
    g_activeMissionRegionCount = REGIONS;
    g_objectSlotsPerRegion = SLOTS_PER_REGION;
    g_activeRegionCraftObjectSlotEnd = CRAFT_PER_REGION;
    for (int32_t r = 0; r < REGIONS; r++)
        for (int32_t i = 0; i < CRAFT_PER_REGION; i++) {
            int32_t slot = r * SLOTS_PER_REGION + i;
            CraftRecord *c = craft_with_def(slot, (uint16_t)(10 + i % 8));
            table[slot].region = (uint8_t)r;
            c->maxSpeed = (uint16_t)(800 + i * 7);
            c->throttle = (uint16_t)(i * 800);
            c->headingTurn = 1;
            c->headingAccel = c->headingRamp = c->headingFactor = 0x8000;
            c->ai.goalHeading = (uint16_t)(i * 977);
            c->weaponCount = 4;
        }
    fly(1);
    table[1].ownerPlayer = 0;
}

void run_steps(benchmark::State &state, int32_t step_ticks)
{
    build_world();
    QorModernFlightTiming_Configure(step_ticks);
    QorModernFlightTiming_BeginSession(1);
    for (auto _ : state) {
        uint32_t target = g_gameTime + (uint32_t)(step_ticks < 4 ? 1 : step_ticks);
        if (g_inputFrameCount[0] >= NET_INPUT_HISTORY_FRAMES) g_inputFrameCount[0] = 0;
        push_frame(0, (int32_t)target, 0, 40, -20, 10);
        dtMs = (int32_t)(target - g_gameTime);
        Flight_StepSimToTime(target);
        g_gameTime = target;
    }
    state.SetItemsProcessed(state.iterations() * REGIONS * CRAFT_PER_REGION);
    reset_globals();
}

void BM_StepLength1(benchmark::State &state) { run_steps(state, 1); }
void BM_StepLength4(benchmark::State &state) { run_steps(state, 4); }
void BM_StepLength8(benchmark::State &state) { run_steps(state, 8); }

// The world-message replay: one call, dtMs of one step, 30 steps to the server's time.
void BM_Resimulate30Steps(benchmark::State &state)
{
    build_world();
    g_flightPlayerCount = 2;
    QorModernFlightTiming_BeginSession(2);
    for (auto _ : state) {
        g_gameTime = 0;
        g_players[0].inputClock = 0;
        g_inputFrameCount[0] = 0;
        for (int32_t i = 1; i <= 30; i++) push_frame(0, i * 8, 0, 20, 20, 0);
        dtMs = 8;
        Flight_StepSimToTime(30 * 8);
    }
    state.SetItemsProcessed(state.iterations() * 30);
    reset_globals();
}

using velmora_test::InstructionCounter;

// A full history of sampled frames at the even times 0 .. 898.
void fill_history()
{
    reset_flight_loop();
    const uint8_t input[8] = {0, 0, 0x5B, 0, 0x20, 0xE0, 0x10, 1};
    for (int32_t i = 0; i < NET_INPUT_HISTORY_FRAMES; i++) FlightSync_InsertInputFrame(0, 2 * i, input);
}

// Frames at the argument's place in a full history: a new (odd) time, refused, or the time of a
// sampled frame, overwritten. The search runs from the latest frame back.
void run_inserts(benchmark::State &state, int overwrite)
{
    fill_history();
    if (g_inputFrameCount[0] != NET_INPUT_HISTORY_FRAMES) return state.SkipWithError("the history did not fill");
    const int32_t at = (int32_t)state.range(0);
    const int32_t time = 2 * at + (overwrite ? 0 : 1);
    const uint8_t input[8] = {0, 0, 0x5D, 0, 0x10, 0x10, 0, 0};
    velmora_test::InstructionCounter counter;
    int64_t instructions = 0;
    for (auto _ : state) {
        counter.start();
        InputFrame *f = FlightSync_InsertInputFrame(0, time, input);
        const int64_t n = counter.stop();
        instructions = n < 0 || instructions < 0 ? -1 : instructions + n;
        benchmark::DoNotOptimize(f);
        if ((f != nullptr) != (overwrite != 0))
            return state.SkipWithError("an insert that the full history should refuse");
    }
    if (instructions >= 0)
        state.counters["instructions_per_insert"] = (double)instructions / (double)state.iterations();
    else
        state.SetLabel("no instruction counter on this machine");
    state.SetItemsProcessed(state.iterations());
}

void BM_InsertRefusedByAFullHistory(benchmark::State &state) { run_inserts(state, 0); }
void BM_OverwriteInAFullHistory(benchmark::State &state) { run_inserts(state, 1); }

BENCHMARK(BM_InsertRefusedByAFullHistory)->Arg(0)->Arg(225)->Arg(449);
BENCHMARK(BM_OverwriteInAFullHistory)->Arg(0)->Arg(225)->Arg(449);
BENCHMARK(BM_StepLength1);
BENCHMARK(BM_StepLength4);
BENCHMARK(BM_StepLength8);
BENCHMARK(BM_Resimulate30Steps);

}  // namespace
