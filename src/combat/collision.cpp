#include "combat/collision.h"
#include "flight/flight_trace.h"

#include <string.h>

#include "mission/object.h"

int32_t g_collideSweepAllowUnownedTargets;
float g_collideRicochetDamageScale = 1.0f;

// Finds no contact until collisions are built; notes the call for tests.
void collide_collisions(void) { FlightTrace_Note("collide_collisions"); }

int32_t g_flightCollisionsEnabled = 1;

static uint32_t magnitude(int32_t v) { return v < 0 ? 0u - (uint32_t)v : (uint32_t)v; }

uint32_t collide_roughdistance3d(int32_t dx, int32_t dy, int32_t dz)
{
    const uint32_t a = magnitude(dx), b = magnitude(dy), c = magnitude(dz);
    if (a >= b && a >= c) return a + (b >> 2) + (c >> 2);
    if (b >= c) return b + (a >> 2) + (c >> 2);
    return c + (a >> 2) + (b >> 2);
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
