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

// Damage by projectile type - 280 (types 280-306), and the class, speed and damage of any object
// type: 0 outside 280-306.
extern const int32_t g_projectileDamageByType[PROJECTILE_TABLE_ENTRIES];
int32_t Projectile_Damage(int32_t object_type);
int32_t Projectile_Speed(int32_t object_type);

// The launches the craft AI asks for. Until weapon fire is built each notes the call in
// g_laserLaunchStandInLog (the first 16 since tests last cleared the count) and launches nothing:
// laser_firemissile takes one warhead from the mount and answers 0xFFFF, laser_firerocketsystem
// adds the system's reload (472 ticks, 118 for object type 20), laser_createcountermeasureprojectile
// answers 0xFFFF.
uint16_t laser_firemissile(int32_t slot, int32_t mount, int32_t weapon_type, int32_t system);
void laser_firerocketsystem(int32_t slot, int32_t system);
uint16_t laser_createcountermeasureprojectile(int32_t slot, int32_t object_type);
struct LaserLaunchStandInCall {
    char kind;  // 'm' missile, 'r' rocket system, 'c' countermeasure
    int32_t slot, mount_or_system, type;
    uint16_t target;  // the controller's target at the call
};
enum { LASER_LAUNCH_STAND_IN_LOG = 16 };
extern LaserLaunchStandInCall g_laserLaunchStandInLog[LASER_LAUNCH_STAND_IN_LOG];
extern int32_t g_laserLaunchStandInCount;
