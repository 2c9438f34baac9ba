// The game's two 16-bit linear congruential generators. The primary seed decides simulation
// outcomes and is recorded by films and network play; the secondary one only appearances.
#pragma once

#include <stdint.h>

extern uint16_t g_randSeed;
extern uint16_t g_randSeed2;
extern uint16_t g_savedRandSeed;
extern uint16_t g_asteroidFieldRandSeed;

uint32_t GameRand(void);
uint32_t GameRand2(void);
// GameRand modulo the low 16 bits of n; n itself (and no draw) when those bits are 0.
uint32_t GameRandRange(uint32_t n);
void Math_SeedRandom(uint32_t seed);
void GameRand_SetSecondarySeed(uint32_t seed);
uint32_t GameRand_GetPrimarySeed(void);
uint32_t GameRand_GetSecondarySeed(void);
void GameRand_SavePrimarySeed(void);
uint32_t GameRand_RestorePrimarySeed(void);
void GameRand_SetSavedSeed(uint32_t seed);
uint32_t GameRand_GetSavedSeed(void);
// Every seed of this file (both generators, the saved ones, the C runtime's) as at program start.
void GameRand_Reset(void);

// The C runtime's rand, reproduced so that its sequence is the same on every machine: results
// 0..CRAND_MAX (15 bits), started by CRand_Seed (seed 1 before any call, as the C library does).
// Cosmetic and set-up draws that the game takes from rand use it; it touches neither seed above.
enum { CRAND_MAX = 0x7FFF };
void CRand_Seed(uint32_t seed);
int32_t CRand(void);
