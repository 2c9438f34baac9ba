// Collision against model geometry and the impact response.
#pragma once

#include <stdint.h>

// Whether a swept test may hit targets that no one owns; a flight start turns it off.
extern int32_t g_collideSweepAllowUnownedTargets;
// Scale of the damage a ricochet does; a flight start sets 1.0.
extern float g_collideRicochetDamageScale;

// The collision pass of the active region.
void collide_collisions(void);

extern int32_t g_flightCollisionsEnabled;
