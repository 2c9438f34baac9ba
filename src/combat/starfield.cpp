#include "combat/starfield.h"

HyperspaceStreak g_hyperspaceStarStreaks[HYPERSPACE_STREAK_CAPACITY];
int32_t g_hyperspaceStarStreakCount;

// Does nothing until the star field is built.
void FlightStarfield_Init(void) {}
// Does nothing until the star field is built.
void FlightStarfield_Shutdown(void) {}

int32_t g_starDensity = 2;
