#include "combat/laser.h"

#include "ai/pai.h"
#include "flight/flight_trace.h"
#include "mission/object.h"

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

const int32_t g_projectileDamageByType[PROJECTILE_TABLE_ENTRIES] = {
    250,   500,  200,  400, 200, 400,  10000, 3000, 1500, 1600, 800,  15000, 6000,    65000,
    35000, 3000, 6000, 600, 500, 2000, 0,     750,  1000, 750,  1000, 1200,  1000000,
};

static int projectile_type(int32_t object_type)
{
    return object_type >= PROJECTILE_TABLE_FIRST_TYPE && object_type <= 306;
}

int32_t Projectile_Damage(int32_t object_type)
{
    return projectile_type(object_type) ? g_projectileDamageByType[object_type - PROJECTILE_TABLE_FIRST_TYPE] : 0;
}

int32_t Projectile_Speed(int32_t object_type)
{
    return projectile_type(object_type) ? g_projectileSpeedByType[object_type - PROJECTILE_TABLE_FIRST_TYPE] : 0;
}

LaserLaunchStandInCall g_laserLaunchStandInLog[LASER_LAUNCH_STAND_IN_LOG];
int32_t g_laserLaunchStandInCount;

static void note_launch(char kind, int32_t slot, int32_t which, int32_t type)
{
    FlightTrace_Note(kind == 'm'   ? "laser_firemissile"
                     : kind == 'r' ? "laser_firerocketsystem"
                                   : "laser_createcountermeasureprojectile");
    if (g_laserLaunchStandInCount >= LASER_LAUNCH_STAND_IN_LOG) return;
    const AiController *ai = g_paiContext.controller;
    g_laserLaunchStandInLog[g_laserLaunchStandInCount++] = {kind, slot, which, type,
                                                            ai ? ai->target : (uint16_t)OBJECT_SLOT_NONE};
}

uint16_t laser_firemissile(int32_t slot, int32_t mount, int32_t weapon_type, int32_t system)
{
    (void)system;
    note_launch('m', slot, mount, weapon_type);
    CraftRecord *c = Object_LiveCraft(slot);
    if (c && mount >= 0 && mount < CRAFT_WEAPONS && c->weapon[mount].ammunition) c->weapon[mount].ammunition--;
    return OBJECT_SLOT_NONE;
}

void laser_firerocketsystem(int32_t slot, int32_t system)
{
    CraftRecord *c = Object_LiveCraft(slot);
    note_launch('r', slot, system, c && system >= 0 && system < 2 ? c->warheadTypes[system] : 0);
    if (!c) return;
    const ObjectSlot *o = Object_LiveSlot(slot);
    const int16_t reload = (int16_t)(Craft_GetWarheadReload(c, system) + (o->objectType == 20 ? 118 : 472));
    Craft_SetWarheadReload(c, system, reload);
}

uint16_t laser_createcountermeasureprojectile(int32_t slot, int32_t object_type)
{
    note_launch('c', slot, 0, object_type);
    return OBJECT_SLOT_NONE;
}
