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
// Blast damage of `amount` around the object from `source` (0xFFFF none). Until blast damage is
// built: counts the call and keeps its figures for tests.
void collide_ApplyDefaultProximityDamage(int32_t slot, int32_t amount, int32_t source);
struct ProximityDamageStandIn {
    int32_t count;
    int32_t slot, amount, source;  // of the last call
};
extern ProximityDamageStandIn g_proximityDamageStandIn;
// Turns the object into the explosion type; `flag` 1 for a projectile's burst. Until explosions are
// built: the object takes the type, keeps no life and notes the call.
void collide_ConvertObjectToExplosion(int32_t slot, int32_t explosion_type, int32_t flag);
// Empties the slot's collision-candidate list (its mobile object's proximity entries); a slot
// without a mobile object has none.
void collide_ResetObjectProximityForSlot(int32_t slot);
// Removes the slot from its neighbours' candidate lists. Until neighbour lists are kept: nothing.
void collide_ResetNeighborProximityLists(int32_t slot);
// Non-zero when the staged segment (start to probe) hits the object's model; the hit point is then
// the start plus the hit offset. Until model sweeps are built: never a hit.
extern int32_t g_collisionSegmentStartWorldX, g_collisionSegmentStartWorldY, g_collisionSegmentStartWorldZ;
extern int32_t g_collisionProbeWorldX, g_collisionProbeWorldY, g_collisionProbeWorldZ;
int32_t collide_CheckSweptModelCollision(int32_t moving_slot, int32_t slot);
// The hit mesh number of a segment given in the target's model frame. Until model sweeps are
// built: g_localSweepStandInHit, with the last arguments kept for tests.
int32_t collide_CheckLocalSweepAgainstObjectModel(int32_t viewer, int32_t target, const float end[3],
                                                  const float start[3], int32_t skipped_node, int32_t strict);
extern int32_t g_localSweepStandInHit;
extern float g_localSweepStandInEnd[3], g_localSweepStandInStart[3];

// Damages a craft (attacker 0xFFFF none). Until damage is built it only destroys the craft
// outright: hull damage at its strength, and the slot noted for tests.
void collide_damagecraft(int32_t slot, int32_t attacker, int32_t kind, int32_t amount, int32_t flag);
extern int32_t g_collideDamageStandInSlot;  // the last slot given, -1 none
