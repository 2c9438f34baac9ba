// The world state's save, restore and checksum of a crowded mission (1,600 slots: 800 craft with
// their AI, 400 more movers, 8 players) in bytes a second, each beside a memcpy of the same
// bytes: the ratio counter is the share of memcpy's speed it reaches. The allocations counter
// counts the C++ allocations made while the loops ran (none expected).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <new>
#include <vector>

#include "net/world_state.h"

#define FLIGHT_WORLD_NO_GTEST
#include "support/flight_world.h"

using namespace flight_world;

namespace {

std::atomic<long> allocations{0};

void crowded_world()
{
    open_world(1600);
    Object_UsePools(mobiles, SLOTS, crafts, SLOTS, nullptr, 0);
    g_flightPlayerCount = 8;
    for (int g = 0; g < 40; g++) mission_group(g, 1, (uint8_t)(g % 3));
    for (int32_t s = 0; s < 800; s++) {
        ai_craft(s, (uint8_t)(s % 50))->ai.aimX = s * 13;
        table[s].worldY = s * 977;
        if (s > 0) crafts[s].controllingObject = &table[s - 1];
    }
    for (int32_t s = 800; s < 1200; s++) {
        place(s, 50, OBJECT_GENUS_PROJECTILE, s, -s, 3 * s);
        give_mobile(s)->speed = (uint16_t)s;
    }
    for (int32_t s = 1200; s < 1400; s++) place(s, 20, OBJECT_GENUS_MARKER, s, s, s);
    for (int p = 0; p < 8; p++) g_players[p].participation = 1, g_players[p].craftSlot = p;
    Flight_AllocWorldStateBuffers();
}

// memcpy of `bytes` bytes, the same number of times, timed alone.
double memcpy_seconds(int64_t bytes, int64_t times)
{
    std::vector<uint8_t> from((size_t)bytes, 1), to((size_t)bytes);
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    for (int64_t i = 0; i < times; i++) {
        memcpy(to.data(), from.data(), (size_t)bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    clock_gettime(CLOCK_MONOTONIC, &b);
    return (double)(b.tv_sec - a.tv_sec) + (double)(b.tv_nsec - a.tv_nsec) * 1e-9;
}

template <typename Step>
void run(benchmark::State &state, Step step)
{
    crowded_world();
    const int32_t bytes = Flight_SaveWorldState();
    const long before = allocations.load();
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
    }
    clock_gettime(CLOCK_MONOTONIC, &b);
    const long made = allocations.load() - before;
    const double seconds = (double)(b.tv_sec - a.tv_sec) + (double)(b.tv_nsec - a.tv_nsec) * 1e-9;
    const double copy = memcpy_seconds(bytes, state.iterations());
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes);
    state.counters["bytes"] = bytes;
    state.counters["ratio_to_memcpy"] = seconds > 0 ? copy / seconds : 0.0;
    state.counters["allocations"] = (double)made;
    Flight_FreeWorldStateBuffers();
    reset_globals();
}

void BM_SaveCrowdedWorld(benchmark::State &state)
{
    run(state, [] { Flight_SaveWorldState(); });
}
void BM_RestoreCrowdedWorld(benchmark::State &state)
{
    run(state, [] {
        if (!Flight_RestoreWorldState()) abort();
    });
}
void BM_ChecksumCrowdedWorld(benchmark::State &state)
{
    run(state, [] { benchmark::DoNotOptimize(Flight_ChecksumWorldState(0, 0)); });
}

}  // namespace

BENCHMARK(BM_SaveCrowdedWorld);
BENCHMARK(BM_RestoreCrowdedWorld);
BENCHMARK(BM_ChecksumCrowdedWorld);

void *operator new(size_t size)
{
    allocations++;
    if (void *p = malloc(size ? size : 1)) return p;
    abort();
}
void operator delete(void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
