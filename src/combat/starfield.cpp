#include "combat/starfield.h"
#include "flight/flight_trace.h"

HyperspaceStreak g_hyperspaceStarStreaks[HYPERSPACE_STREAK_CAPACITY];
int32_t g_hyperspaceStarStreakCount;

// Does nothing until the star field is built.
void FlightStarfield_Init(void) {}
// Does nothing until the star field is built.
void FlightStarfield_Shutdown(void) {}

int32_t g_starDensity = 2;
// Starts no streaks until the hyperspace streaks are built; notes the call for tests.
void Flight_InitInboundHyperspaceStreaks(void) { FlightTrace_Note("Flight_InitInboundHyperspaceStreaks"); }
// Draws nothing until hyperspace streaks are built; notes the call for tests.
void Flight_InitOutboundHyperspaceStreaks(void) { FlightTrace_Note("Flight_InitOutboundHyperspaceStreaks"); }
