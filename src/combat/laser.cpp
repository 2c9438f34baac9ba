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

const uint8_t g_projectileWarheadClassByType[PROJECTILE_TABLE_ENTRIES] = {
    0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 2, 1, 2, 2, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0,
};

const uint16_t g_projectileSpeedByType[PROJECTILE_TABLE_ENTRIES] = {
    2000, 2000, 1800, 1800, 1400, 1600, 250, 500,  1000, 900,  400,  300, 600, 50,
    100,  600,  300,  1400, 500,  225,  0,   1200, 1000, 1250, 1100, 900, 0,
};
const int16_t g_projectileLifetimeSecondsByType[PROJECTILE_TABLE_ENTRIES] = {
    1, 1, 1, 1, 1, 2, 40, 25, 3, 3, 5, 45, 25, 120, 90, 25, 40, 3, 5, 10, 0, 3, 4, 3, 3, 4, 10,
};
const uint16_t g_projectileLifetimeFracQ16ByType[PROJECTILE_TABLE_ENTRIES] = {
    0, 32768, 0, 32768, 32768, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32768, 0, 0, 32768, 0,
};

int32_t Projectile_WarheadClass(int32_t object_type)
{
    if (object_type < PROJECTILE_TABLE_FIRST_TYPE || object_type > 306) return 0;
    return g_projectileWarheadClassByType[object_type - PROJECTILE_TABLE_FIRST_TYPE];
}
