// Subsystem damage and detached parts of craft.
#pragma once

#include <stdint.h>

// Breaks `count` damageable components off the craft (`which` -1 any). Until detached parts are
// built: breaks nothing and notes the call.
void Craft_DetachDamageableComponent(int32_t slot, int32_t count, int32_t which);
// The burst of a hull without a fuselage mesh. Until explosions are built: notes the call.
void Craft_SpawnMainHullExplosionEffects(int32_t slot);
