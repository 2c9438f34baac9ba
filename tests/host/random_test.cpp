/*
 * Pins the exact sequences of the game's two 16-bit generators and of the runtime-style CRand. The
 * primary and secondary generators share the step seed * 9421 + 1, cut to 16 bits, but keep
 * separate seeds. Those seeds are globals, so each test plants its own before drawing.
 */
#include <gtest/gtest.h>

#include "host/runtime/host_clock.h"
#include "host/runtime/random.h"

namespace {

TEST(Random, PrimarySequenceFromSeedZero)
{
    Math_SeedRandom(0);
    EXPECT_EQ(GameRand(), 1u);
    EXPECT_EQ(GameRand(), 9422u);
    EXPECT_EQ(GameRand(), 28919u);  // 88,764,663 cut to 16 bits
    EXPECT_EQ(GameRand_GetPrimarySeed(), 28919u);
}

TEST(Random, SecondaryGeneratorStepsAlikeOnItsOwnSeed)
{
    GameRand_SetSecondarySeed(0);
    g_randSeed = 500;
    EXPECT_EQ(GameRand2(), 1u);
    EXPECT_EQ(GameRand2(), 9422u);
    EXPECT_EQ(g_randSeed, 500);
    GameRand_SetSecondarySeed(0x12345);
    EXPECT_EQ(GameRand_GetSecondarySeed(), 0x2345u);
}

TEST(Random, RangeDraws)
{
    Math_SeedRandom(0);
    EXPECT_EQ(GameRandRange(10), 1u);
    EXPECT_EQ(GameRandRange(10), 9422u % 10);
    uint32_t seed = GameRand_GetPrimarySeed();
    // A range of 0 returns 0 without a draw, so the seed compared below stays put.
    EXPECT_EQ(GameRandRange(0), 0u);
    EXPECT_EQ(GameRandRange(0x30000), 0x30000u);  // low 16 bits 0: the argument, no draw
    EXPECT_EQ(GameRand_GetPrimarySeed(), seed);
    Math_SeedRandom(7);
    uint32_t next = (7 * 9421 + 1) & 0xFFFF;
    // The draw is 65948 cut to 412, and 412 % 3 = 1; a modulus of 0x10003 would give 412.
    EXPECT_EQ(GameRandRange(0x10003), next % 3);  // only the low 16 bits count
}

TEST(Random, SeedingAddsTheGameClockToTheSecondarySeed)
{
    QorTime_Reset();
    QorTime_AdvanceHostClock(1234567);  // 1,234 ms
    Math_SeedRandom(0x1FFFF);
    // The primary seed ignores the clock. The secondary is 131071 + 1234 = 132305, cut to 1233.
    EXPECT_EQ(g_randSeed, 0xFFFF);
    EXPECT_EQ(g_randSeed2, (uint16_t)(0x1FFFF + 1234));
    QorTime_Reset();
}

TEST(Random, SavedSeeds)
{
    Math_SeedRandom(42);
    GameRand_SavePrimarySeed();
    GameRand();
    GameRand();
    EXPECT_EQ(GameRand_RestorePrimarySeed(), 42u);
    EXPECT_EQ(GameRand_GetPrimarySeed(), 42u);
    // This writes the asteroid field's seed, not the one that GameRand_SavePrimarySeed fills,
    // which stays 42.
    GameRand_SetSavedSeed(0x18888);
    EXPECT_EQ(GameRand_GetSavedSeed(), 0x8888u);
    EXPECT_EQ(g_asteroidFieldRandSeed, 0x8888);
    EXPECT_EQ(g_savedRandSeed, 42);
}

TEST(Random, RuntimeRandSequenceIsSeededAndFifteenBits)
{
    // The runtime library's known sequence after srand(1) and srand(0).
    CRand_Seed(1);
    const int32_t after_one[] = {41, 18467, 6334, 26500, 19169};
    for (int32_t v : after_one) EXPECT_EQ(CRand(), v);
    CRand_Seed(0);
    EXPECT_EQ(CRand(), 38);
    EXPECT_EQ(CRand(), 7719);
    // Results never leave 15 bits, and the game's own generators are untouched.
    Math_SeedRandom(5);
    uint16_t primary = g_randSeed, secondary = g_randSeed2;
    CRand_Seed(0xDEADBEEF);
    int32_t high = 0;
    for (int i = 0; i < 100000; i++) high |= CRand();
    // Equality proves two things: no result had a bit above the mask, and each bit within it
    // turned up at least once.
    EXPECT_EQ(high, CRAND_MAX);
    EXPECT_EQ(g_randSeed, primary);
    EXPECT_EQ(g_randSeed2, secondary);
    CRand_Seed(1);
}

}  // namespace
