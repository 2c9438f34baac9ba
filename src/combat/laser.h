// Weapon fire of players, computer pilots and starships.
#pragma once

#include <stdint.h>

// The fire step of the active region.
void laser_weaponsfire(void);
// Fires the player's selected weapon.
void laser_fireplayerweapon(int32_t player);

// Warhead class by projectile object type - 280 (0 a plain laser), 32 entries.
enum { PROJECTILE_TABLE_FIRST_TYPE = 280, PROJECTILE_TABLE_ENTRIES = 32 };
extern const uint8_t g_projectileWarheadClassByType[PROJECTILE_TABLE_ENTRIES];
// Speed (object speed units) and lifetime (whole seconds and a Q16 fraction) by type - 280.
extern const uint16_t g_projectileSpeedByType[PROJECTILE_TABLE_ENTRIES];
extern const int16_t g_projectileLifetimeSecondsByType[PROJECTILE_TABLE_ENTRIES];
extern const uint16_t g_projectileLifetimeFracQ16ByType[PROJECTILE_TABLE_ENTRIES];
// The warhead class of any object type: 0 outside 280-306.
int32_t Projectile_WarheadClass(int32_t object_type);
