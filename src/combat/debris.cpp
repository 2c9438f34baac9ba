#include "combat/debris.h"

#include "flight/flight_trace.h"

// Spawns nothing until debris is built; notes the call for tests.
void Debris_SpawnObjectFragments(int32_t slot, int32_t count)
{
    (void)slot, (void)count;
    FlightTrace_Note("Debris_SpawnObjectFragments");
}
