// Subsystem damage, detached parts and explosions of craft, and the damage page's system walk.
#pragma once

#include <stdint.h>

// Damages the component mesh (`mesh_plus_one` 1 the first) of the craft; g_curCraft must be the
// victim's record. The damage left for the hull: 0 when the component took it all.
int32_t Craft_DamageComponent(int32_t slot, int32_t mesh_plus_one, int32_t damage, int32_t attacker);
// Throws damageable components off the craft: `mode` 0 one part, any other all parts; `mesh` -1
// the first (or every) eligible one.
void Craft_DetachDamageableComponent(int32_t slot, int32_t mode, int32_t mesh);
// An explosion object at a random vertex of the mesh (`at_vertex` 1) or at its centre; its slot
// or 0xFFFF.
uint16_t Craft_SpawnExplosionObjectAtMesh(int32_t slot, int32_t mesh, int32_t size, int32_t at_vertex);
// Explosions on the main hull of a dying craft: `forced` 1 one burst at its centre with a blast,
// else now and then at a random hull vertex.
void Craft_SpawnMainHullExplosionEffects(int32_t slot, int32_t forced);
// The damaged system before (-1) or after (anything else) `current` in the local craft's repair
// order, wrapping; 0 when `current` is no damaged system.
int32_t Damage_FindAdjacentDamagedSystem(int32_t current, int32_t direction);
