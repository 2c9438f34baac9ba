// Weapon fire of players, computer pilots and starships.
#pragma once

#include <stdint.h>

// The fire step of the active region.
void laser_weaponsfire(void);
// Fires the player's selected weapon.
void laser_fireplayerweapon(int32_t player);
