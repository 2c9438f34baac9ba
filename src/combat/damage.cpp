#include "combat/damage.h"

#include "flight/flight_trace.h"

// Breaks nothing off until detached parts are built; notes the call for tests.
void Craft_DetachDamageableComponent(int32_t slot, int32_t count, int32_t which)
{
    (void)slot, (void)count, (void)which;
    FlightTrace_Note("Craft_DetachDamageableComponent");
}
// Spawns nothing until explosions are built; notes the call for tests.
void Craft_SpawnMainHullExplosionEffects(int32_t slot)
{
    (void)slot;
    FlightTrace_Note("Craft_SpawnMainHullExplosionEffects");
}
