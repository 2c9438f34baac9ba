#include "combat/collision.h"
#include "flight/flight_trace.h"

#include <string.h>

#include "mission/object.h"

int32_t g_collideSweepAllowUnownedTargets;
float g_collideRicochetDamageScale = 1.0f;

// Finds no contact until collisions are built; notes the call for tests.
void collide_collisions(void) { FlightTrace_Note("collide_collisions"); }

int32_t g_flightCollisionsEnabled = 1;

int32_t g_approxDist;

uint32_t collide_roughdistance3d(int32_t dx, int32_t dy, int32_t dz)
{
    uint32_t a[3] = {dx < 0 ? 0u - (uint32_t)dx : (uint32_t)dx, dy < 0 ? 0u - (uint32_t)dy : (uint32_t)dy,
                     dz < 0 ? 0u - (uint32_t)dz : (uint32_t)dz};
    int big = a[0] >= a[1] ? (a[0] >= a[2] ? 0 : 2) : (a[1] >= a[2] ? 1 : 2);
    uint32_t sum = a[big];
    for (int i = 0; i < 3; i++)
        if (i != big) sum += a[i] >> 2;
    g_approxDist = (int32_t)sum;
    return sum;
}

void collide_ResetObjectProximityForSlot(int32_t slot)
{
    if (!g_objectTable || slot < 0 || slot >= g_objectTableSlotCount) return;
    MobileObject *m = g_objectTable[slot].mobileObject;
    if (!m) return;
    m->proximityCount = 0;
    memset(m->proximityKey, 0, sizeof m->proximityKey);
    memset(m->proximitySlot, 0, sizeof m->proximitySlot);
    m->proximityWord = 0;
}

ProximityDamageStandIn g_proximityDamageStandIn;

void collide_ApplyDefaultProximityDamage(int32_t slot, int32_t amount, int32_t source)
{
    g_proximityDamageStandIn.count++;
    g_proximityDamageStandIn.slot = slot;
    g_proximityDamageStandIn.amount = amount;
    g_proximityDamageStandIn.source = source;
    FlightTrace_Note("collide_ApplyDefaultProximityDamage");
}

void collide_ConvertObjectToExplosion(int32_t slot, int32_t explosion_type, int32_t flag)
{
    (void)flag;
    if (g_objectTable && slot >= 0 && slot < g_objectTableSlotCount && g_objectTable[slot].objectType) {
        g_objectTable[slot].objectType = (uint16_t)explosion_type;
        if (g_objectTable[slot].mobileObject) g_objectTable[slot].mobileObject->lifetime = 0;
    }
    FlightTrace_Note("collide_ConvertObjectToExplosion");
}

// Nothing to remove until neighbour lists are kept.
void collide_ResetNeighborProximityLists(int32_t slot) { (void)slot; }
int32_t g_collisionSegmentStartWorldX, g_collisionSegmentStartWorldY, g_collisionSegmentStartWorldZ;
int32_t g_collisionProbeWorldX, g_collisionProbeWorldY, g_collisionProbeWorldZ;
// Hits nothing until model sweeps are built.
int32_t collide_CheckSweptModelCollision(int32_t moving_slot, int32_t slot) { return (void)moving_slot, (void)slot, 0; }
int32_t g_localSweepStandInHit;
float g_localSweepStandInEnd[3], g_localSweepStandInStart[3];
// Walks no model until model sweeps are built: the stand-in answer, arguments kept for tests.
int32_t collide_CheckLocalSweepAgainstObjectModel(int32_t viewer, int32_t target, const float end[3],
                                                  const float start[3], int32_t skipped_node, int32_t strict)
{
    (void)viewer, (void)target, (void)skipped_node, (void)strict;
    memcpy(g_localSweepStandInEnd, end, sizeof g_localSweepStandInEnd);
    memcpy(g_localSweepStandInStart, start, sizeof g_localSweepStandInStart);
    return g_localSweepStandInHit;
}
int32_t g_collideDamageStandInSlot = -1;
void collide_damagecraft(int32_t slot, int32_t attacker, int32_t kind, int32_t amount, int32_t flag)
{
    (void)attacker, (void)kind, (void)amount, (void)flag;
    g_collideDamageStandInSlot = slot;
    CraftRecord *c = Object_LiveCraft(slot);
    if (c && c->hullDamage < c->hullStrength) c->hullDamage = c->hullStrength;
}
