#include "combat/laser.h"

#include "flight/flight_trace.h"

// Fires nothing until weapon fire is built; notes the call for tests.
void laser_weaponsfire(void) { FlightTrace_Note("laser_weaponsfire"); }
// Fires nothing until weapon fire is built; notes the call for tests.
void laser_fireplayerweapon(int32_t player)
{
    (void)player;
    FlightTrace_Note("laser_fireplayerweapon");
}
