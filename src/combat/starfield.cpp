#include "combat/starfield.h"

HyperspaceStreak g_hyperspaceStarStreaks[HYPERSPACE_STREAK_CAPACITY];
int32_t g_hyperspaceStarStreakCount;
