#include "combat/collision.h"
#include "flight/flight_trace.h"

int32_t g_collideSweepAllowUnownedTargets;
float g_collideRicochetDamageScale = 1.0f;

// Finds no contact until collisions are built; notes the call for tests.
void collide_collisions(void) { FlightTrace_Note("collide_collisions"); }

int32_t g_flightCollisionsEnabled = 1;
