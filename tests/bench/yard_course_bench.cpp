// The obstacle course on its full advanced course with eight racers: the pair hook (every racer
// against every course part, as the proximity sweep asks it), the draw hook (every slot, as the
// object pass asks it) and the race over a 450-step re-simulation restored from a saved record;
// and one machinery step of mode 4 with the chute full and junk blocks on their way.
// Compare instruction counts with a plain flight step (bench_flight_step_bench) under callgrind.
#include <benchmark/benchmark.h>
#include <string.h>

#include <string>

#include "bench/bench_models.h"
#include "flight/fe_disk_io.h"
#include "gamedata/model/model_bounds.h"
#include "gamedata/model/model_def.h"
#include "gamedata/model/model_mesh.h"
#include "hangar/yard.h"
#include "host/runtime/random.h"
#include "support/course_part.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"
// after flight_world.h
#include "support/course_world.h"

using namespace flight_world;

namespace {

enum { SLOTS = 512, RACERS = 8, PART_HALF = 500, COURSE_GENUS = 18, STEPS = 450 };

// Mode 4's course for the racers, each in its own craft at the start.
void open_course(int32_t racers = RACERS)
{
    CourseWorld_Open(racers, 4, 77);
    g_yardContext.startCountdown = 0;
}

// The parts of the built course; a benchmark over a course that did not build reports an error.
int32_t course_parts(benchmark::State &state)
{
    int32_t n = 0;
    for (int32_t s = RACERS; s < SLOTS; s++) n += table[s].objectType >= YARD_CHUTE_MOUTH;
    if (g_yardContainerGrandeObjIdx == 0xFFFF) state.SkipWithError("the advanced course did not build");
    state.counters["parts"] = n;
    return n;
}

void BM_PairHookEightRacersFullCourse(benchmark::State &state)
{
    open_course();
    course_parts(state);
    int32_t suppressed = 0;
    for (auto _ : state)
        for (int32_t p = 0; p < RACERS; p++)
            for (int32_t s = RACERS; s < SLOTS; s++)
                if (table[s].objectType) suppressed += Yard_ShouldSuppressProximityPair(p, s);
    benchmark::DoNotOptimize(suppressed);
}
BENCHMARK(BM_PairHookEightRacersFullCourse);

void BM_DrawHookFullCourse(benchmark::State &state)
{
    open_course();
    course_parts(state);
    int32_t drawn = 0;
    for (auto _ : state)
        for (int32_t s = 0; s < SLOTS; s++)
            if (table[s].objectType) drawn += Yard_ShouldRenderChallengeObject(s);
    benchmark::DoNotOptimize(drawn);
}
BENCHMARK(BM_DrawHookFullCourse);

// A rollback's worth of race steps: the record and the random state put back, then 450 steps with
// the side effects suppressed, each racer moving through its side's rings.
void BM_RaceOver450StepResimulation(benchmark::State &state)
{
    open_course();
    course_parts(state);
    const YardContext saved = g_yardContext;
    const uint32_t seed = GameRand_GetPrimarySeed(), seed2 = GameRand_GetSecondarySeed();
    g_flightSimSideEffectsSuppressed = 1;
    for (auto _ : state) {
        g_yardContext = saved;
        Math_SeedRandom(seed);
        GameRand_SetSecondarySeed(seed2);
        for (int32_t k = 0; k < STEPS; k++) {
            for (int32_t p = 0; p < RACERS; p++)
                table[p].mobileObject->containingObject =
                    g_yardContext.checkpoints[p & 1][(k / 15 + p) % 30].objectSlot;
            Yard_UpdateChallengeTick(8);
        }
    }
    g_flightSimSideEffectsSuppressed = 0;
    benchmark::DoNotOptimize(g_yardContext.players[0].checkpointsRemaining);
}
BENCHMARK(BM_RaceOver450StepResimulation);

// One machinery step of mode 4 alone with the chute full (20 chunks), nine junk blocks and 19
// molten blocks on their way, the compactor open, the racer in the smelting room under its
// turrets, every arm and launcher due, restored before each step.
void BM_MachineryStepMode4(benchmark::State &state)
{
    open_course(1);
    course_parts(state);
    YardContext *y = &g_yardContext;
    while (y->junkBlocksInUse < 9 && Yard_SpawnJunkBlockAtChamberDock() != 0xFFFF) {
    }
    for (int32_t k = 0; k < y->junkBlocksInUse; k++) y->junkBlocks[k].state = 2 + (k % 3) * 2;  // 2, 4->5, 6
    for (int32_t k = 0; k < 19; k++) {
        const int32_t s = Yard_SpawnObjectAtWorldPos(YARD_MOLTEN_BLOCK, g_yardCentrifugeMoltenBlockSpawnWorldX[k % 3],
                                                     g_yardCentrifugeMoltenBlockSpawnWorldY[k % 3],
                                                     g_yardCentrifugeMoltenBlockSpawnWorldZ[k % 3], 0xC000, 0x4000);
        if (s == 0xFFFF) break;
        static const int32_t states[4] = {1, 2, 3, 4};
        y->moltenBlocks[k] = {s, states[k % 4], (uint16_t)(k % 30)};
        y->moltenBlocksInUse = k + 1;
    }
    y->compactorState = 2;
    y->players[0].stage = 4;
    y->smeltingAccumulator = 39, y->centrifugeAccumulator = 9;
    for (YardCheckpoint *k = &y->checkpoints[0][0]; k < &y->checkpoints[2][0]; k++) k->launcherCooldown = 0;
    table[0].worldX = y->checkpoints[1][1].x, table[0].worldY = y->checkpoints[1][1].y;
    table[0].worldZ = y->checkpoints[1][1].z;
    table[0].mobileObject->containingObject = y->smeltingRoomSlot;
    state.counters["chunks"] = y->rubbleInUse;
    state.counters["junk"] = y->junkBlocksInUse;
    state.counters["molten"] = y->moltenBlocksInUse;
    const YardContext saved = y[0];
    static CourseWorldCopy world;
    world.Keep();
    g_flightSimSideEffectsSuppressed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        g_yardContext = saved;
        world.PutBack();
        state.ResumeTiming();
        Yard_UpdateChallengeTick(8);
    }
    g_flightSimSideEffectsSuppressed = 0;
}
BENCHMARK(BM_MachineryStepMode4);

}  // namespace
