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

// The octagonal length of (dx, dy, dz): the largest absolute component plus a quarter of each
// of the other two. The last result also stands in g_approxDist.
uint32_t collide_roughdistance3d(int32_t dx, int32_t dy, int32_t dz);
extern int32_t g_approxDist;
// Empties the slot's collision-candidate list (its mobile object's proximity entries); a slot
// without a mobile object has none.
void collide_ResetObjectProximityForSlot(int32_t slot);

// Damages a craft (attacker 0xFFFF none). Until damage is built it only destroys the craft
// outright: hull damage at its strength, and the slot noted for tests.
void collide_damagecraft(int32_t slot, int32_t attacker, int32_t kind, int32_t amount, int32_t flag);
extern int32_t g_collideDamageStandInSlot;  // the last slot given, -1 none
