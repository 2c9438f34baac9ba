// Weapon fire of players, computer pilots and starships, and the projectiles it makes: the
// projectile table, slots, launch points and aim, static launchers and countermeasures.
#pragma once

#include <stdint.h>

struct ObjectSlot;
struct CraftRecord;
struct PlayerRecord;

// The fire step of the active region: energy once a second, lock-on, beams, bursts, batteries.
void laser_weaponsfire(void);
// Fires the player's selected lasers or warheads.
void laser_fireplayerweapon(int32_t player);
// The warhead lock counter (lockTimer) at which the craft holds its lock: 354 for a craft of
// object type 12's model definition, else 708.
int32_t laser_FullLockTicks(const CraftRecord *c);
// Fires the racks of laser system `system` (0-2) of the craft; `player` -1 for a computer pilot.
void laser_firelasersystem(int32_t craft, int32_t system, int32_t player, int32_t with_cooldown);
// Fires one warhead or a pair of the warhead system (0-1) and sets its cool-down.
void laser_firerocketsystem(int32_t craft, int32_t system);
// Launches one warhead from the rack; its slot or 0xFFFF.
uint16_t laser_firemissile(int32_t craft, int32_t rack, int32_t type, int32_t system);
// Fires a battery or launcher rack (kind 4 or 5) at its target when reloaded, in range and clear.
void laser_firewarheadlauncher(int32_t craft, int32_t rack, int32_t target);
// A large object's launch point for the rack, facing the rack's target: 1 with the world offset
// from the object in g_rotatedX/Y/Z and the mesh and vertex (or float hardpoint) chosen; 0, with
// both 255, when no live point remains.
int32_t laser_GetLargeObjectLauncherPoint(int32_t slot, int32_t def_row, int32_t rack, uint8_t *out_mesh,
                                          uint8_t *out_vertex);
// Reloads an armed mine and, every 472 ticks, fires at the nearest target of its group's order.
void laser_UpdateMineWeaponFire(int32_t slot);
// Lifetime of a projectile type in ticks.
int32_t laser_GetProjectileLifetimeTicks(int32_t type);

// The projectile of one rack shot; its slot or 0xFFFF when none is free.
uint16_t laser_createprojectile(int32_t shooter, int32_t rack, int32_t type, int32_t player);
// A warhead from a static launcher at the target; 0xFFFF without warhead type or slot.
uint16_t laser_createprojectilefromstatic(int32_t launcher, int32_t target);
// Ejects a countermeasure of the type (298 the decoy) behind the craft; its slot or 0xFFFF.
uint16_t laser_createcountermeasureprojectile(int32_t craft, int32_t type);
// The incoming-warhead warning for a player-flown target.
void laser_WarnIncomingWarhead(int32_t target, int32_t warhead);
// 1 when the object's flight group (status 21) spends no charge, warheads or countermeasures.
int32_t laser_FlightGroupSparesAmmunition(int32_t slot);

// The projectile table by type - 280 (32 rows, 27-31 zero).
enum { PROJECTILE_TABLE_FIRST_TYPE = 280, PROJECTILE_TABLE_ENTRIES = 32 };
extern const int8_t g_projectileRequiredIffByType[PROJECTILE_TABLE_ENTRIES];  // -1 any side
extern const int16_t g_projectileAlternateIffTypeByType[PROJECTILE_TABLE_ENTRIES];
extern const uint8_t g_projectileWarheadClassByType[PROJECTILE_TABLE_ENTRIES];  // 0 a bolt
extern const uint16_t g_projectileSpeedByType[PROJECTILE_TABLE_ENTRIES];
extern const int32_t g_projectileDamageByType[PROJECTILE_TABLE_ENTRIES];
extern const int16_t g_projectileLifetimeSecondsByType[PROJECTILE_TABLE_ENTRIES];
extern const uint16_t g_projectileLifetimeFracQ16ByType[PROJECTILE_TABLE_ENTRIES];
extern const int16_t g_projectileLaunchOffsetByType[PROJECTILE_TABLE_ENTRIES];
// Class, speed, damage and launch offset of any object type: 0 outside 280-306.
int32_t Projectile_WarheadClass(int32_t object_type);
int32_t Projectile_Speed(int32_t type);
int32_t Projectile_Damage(int32_t type);
int32_t Projectile_LaunchOffset(int32_t type);
// The side (0 or 1) whose laser colour a shooter of the IFF takes; IFFs above 7 are side 0.
int32_t Projectile_ShooterSide(int32_t iff);
// The type, or its other-side counterpart when the type needs a side the IFF does not have.
int32_t Projectile_TypeForSide(int32_t type, int32_t iff);
// The warhead type of a static launcher's flight-group code (0-10); 0 none.
int32_t Projectile_StaticLauncherWarheadType(int32_t code);

// The convergence distances of levels 1 to 3, at index level - 1.
extern const int32_t g_laserConvergenceDistanceByLevel_BiasedBase[3];
// Where the shooter's lasers converge for the mode: levels 1-3 their distance, 4 the target's (to
// the mesh's centre for genus 3 and 4 with a mesh), clamped to 4,096..65,536; 0 parallel.
int32_t Projectile_ConvergenceDistance(int32_t shooter, int32_t mode, int32_t target, int32_t mesh);
// The point `distance` along the shooter's forward row.
void Projectile_AimPointOnForwardAxis(const ObjectSlot *s, int32_t distance, int32_t out[3]);
// The Q15 direction from one point to another; 0 when they coincide.
int Projectile_DirectionQ15(const int32_t from[3], const int32_t to[3], int16_t out[3]);
// A turret hardpoint (x, vertical, y) of turret 0 or 1 turned by the turret's two angles when its
// model has the launcher and beam-system meshes; a player in seat 2 sees it mirrored about his eye.
void Projectile_TurnTurretPoint(int32_t turret_type, const CraftRecord *c, int32_t turret, const PlayerRecord *p,
                                int32_t out[3]);

// The module's state: the local player's beam target (-1 none) and the incoming-warhead
// warning flash; the spoken enemy-fighter callout is the sound slots' (audio/fsfx.h).
extern int32_t g_localBeamTargetObjIdx;
extern int32_t g_incomingMissileWarningFlashActive;
