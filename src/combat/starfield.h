// The star field and the hyperspace streaks.
#pragma once

#include <stdint.h>

enum { HYPERSPACE_STREAK_CAPACITY = 2048 };

// A projected hyperspace streak.
struct HyperspaceStreak {
    int32_t offset[3];
    int32_t half_length;
    uint16_t roll;
};

extern HyperspaceStreak g_hyperspaceStarStreaks[HYPERSPACE_STREAK_CAPACITY];
extern int32_t g_hyperspaceStarStreakCount;

void FlightStarfield_Init(void);
void FlightStarfield_Shutdown(void);
// Starts the streaks of the local player's arrival from hyperspace.
void Flight_InitInboundHyperspaceStreaks(void);

extern int32_t g_starDensity;  // 1 fewest stars, 2 medium, 4 most
// Starts the local player's outbound hyperspace streaks. Until streaks are drawn: notes the call.
void Flight_InitOutboundHyperspaceStreaks(void);
