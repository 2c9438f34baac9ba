/*
 * Steps two 16-bit sequences and a separate 32-bit one, each from its own global state. A draw
 * changes that state, so the number and order of draws are part of the result; saving and
 * restoring the primary seed replays them.
 */
#include "host/runtime/random.h"

#include "host/runtime/time.h"

uint16_t g_randSeed;
uint16_t g_randSeed2;
uint16_t g_savedRandSeed;
uint16_t g_asteroidFieldRandSeed;

// The multiplier is 1 modulo 4 and the increment is odd, so a seed passes through all 65536 values
// before repeating: 0 gives 1, then 9422.
static uint32_t step(uint16_t *seed)
{
    *seed = (uint16_t)(*seed * 9421u + 1u);
    return *seed;
}

uint32_t GameRand(void) { return step(&g_randSeed); }
uint32_t GameRand2(void) { return step(&g_randSeed2); }

uint32_t GameRandRange(uint32_t n)
{
    uint16_t k = (uint16_t)n;
    if (k == 0) return n;
    return (uint16_t)GameRand() % k;
}

void Math_SeedRandom(uint32_t seed)
{
    g_randSeed = (uint16_t)seed;
    // The clock varies this sequence between runs, while the primary one repeats for an equal
    // seed.
    g_randSeed2 = (uint16_t)(seed + timeGetTime());
}

void GameRand_SetSecondarySeed(uint32_t seed) { g_randSeed2 = (uint16_t)seed; }
uint32_t GameRand_GetPrimarySeed(void) { return g_randSeed; }
uint32_t GameRand_GetSecondarySeed(void) { return g_randSeed2; }
void GameRand_SavePrimarySeed(void) { g_savedRandSeed = g_randSeed; }

uint32_t GameRand_RestorePrimarySeed(void)
{
    g_randSeed = g_savedRandSeed;
    return g_randSeed;
}

void GameRand_SetSavedSeed(uint32_t seed) { g_asteroidFieldRandSeed = (uint16_t)seed; }
uint32_t GameRand_GetSavedSeed(void) { return g_asteroidFieldRandSeed; }

// The state of the runtime's rand is a full 32-bit word; only bits 16..30 are handed out.
static uint32_t g_crandState = 1;

void CRand_Seed(uint32_t seed) { g_crandState = seed; }

int32_t CRand(void)
{
    // State 1 becomes 2745024, whose bits 16..30 give 41.
    g_crandState = g_crandState * 214013u + 2531011u;
    return (int32_t)((g_crandState >> 16) & CRAND_MAX);
}

void GameRand_Reset(void)
{
    g_randSeed = g_randSeed2 = g_savedRandSeed = g_asteroidFieldRandSeed = 0;
    g_crandState = 1;
}
